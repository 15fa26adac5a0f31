/*
 * Draws sprites and ray fans over lights and decides how strongly to show them from depth reads at
 * screen points around the light. Both flare types go through EffectFlare_Render, which tests the
 * light, advances f_Fade and ends in DrawFlareSprite. The sun glow records its test in ul_Mask,
 * eases the sector visibilities towards it in GlowSmooth and colours the rays
 * EffectSunGlow_BuildRays laid out beforehand. Fade, last position and mask stay in the effect's
 * record between calls, so rendering a fading effect twice advances it twice. Everything works
 * from the camera of GFX_gpst_CurrentDisplay and fills the one scratch mesh, which is reserved,
 * written and submitted before the next use.
 */
#include "graphics/effects/effect_flare.h"

#include <algorithm>
#include <cmath>

#include "graphics/camera.h"
#include "graphics/color.h"
#include "graphics/depth_list.h"
#include "graphics/display.h"
#include "graphics/effects/effect.h"
#include "graphics/effects/effect_draw.h"
#include "graphics/engine_links.h"
#include "graphics/geometry.h"
#include "sdk/MATHs/MATHmatrix.h"
#include "sdk/MATHs/MATHscalar.h"

float Effect_gf_DepthReference = 0.0f;

// The entries are steps from the previous sample, not offsets from the light, so their order
// matters: after (-1, -1) the sums run (0, -1), (1, -1), (1, 0), and the fifth sample lands on the
// light itself.
const float FlareSamplePattern[9][2] = {{-1, -1}, {1, 0}, {1, 0}, {0, 1}, {-1, 0}, {-1, 0}, {0, 1}, {1, 0}, {1, 0}};
// These are running steps too: the sums are (1, 0), (0.7, 0.7), (0, 1), (-0.7, 0.7) and so on. The
// order ties sample k to mask bit k and to ray sector k, so reordering the steps would dim the
// wrong rays.
const float SunGlowSamplePattern[8][2] = {{1, 0},      {-0.3f, 0.7f}, {-0.7f, 0.3f}, {-0.7f, -0.3f},
                                          {-0.3f, -0.7f}, {0.3f, -0.7f}, {0.7f, -0.3f}, {0.7f, 0.3f}};

namespace {

// The four-sample walk: the corners of a square around the light.
constexpr float kFlareSquarePattern[4][2] = {{-0.5f, -0.5f}, {1, 0}, {0, 1}, {-1, 0}};
// A light that moves farther than this (squared) in one frame jumped.
constexpr float kFlareJump2 = 0.2f;
// The sprites and the glow lose these render flags and gain 0x800.
constexpr uint32_t kGlowDrawClear = 0x1000000u | Effect_C_DrawClear;
constexpr float kQuarterTurn = 0.7853982f; // pi / 4, one sector

// The screen rectangle samples must fall in: the viewport inside the back buffer.
struct GlowBounds {
    float left, right, top, bottom;
};

// Intersects the viewport with the back buffer. A viewport at x = -10 with width 100 on a 640-wide
// display gives left 0 and right 90. Without any overlap, left or top reaches right or bottom and
// no point passes the test.
GlowBounds GlowScreenBounds() {
    const DisplayData *display = GFX_gpst_CurrentDisplay;
    const DisplayCamera &camera = display->st_Camera;
    const float x = float(camera.l_VpPixelX), y = float(camera.l_VpPixelY);
    return {std::max(x, 0.0f), std::min(x + camera.f_ViewWidth, float(display->l_Width)), std::max(y, 0.0f),
            std::min(y + camera.f_ViewHeight, float(display->l_Height))};
}

// The light's point through the display's current matrix: in camera space
// (the samples are built around it) and on screen.
struct GlowCentre {
    MATH_tdst_Vector camera;
    CAM_tdst_ScreenPoint screen;
};

GlowCentre GlowCentreOf(const MATH_tdst_Vector &world) {
    DisplayData *display = GFX_gpst_CurrentDisplay;
    GlowCentre centre;
    // One call yields both forms of the point. The camera-space one is what the sample steps are
    // added to, so samples need only the projection and not the current matrix again.
    Camera_TransformAndProjectPoints(&centre.screen, &world, 1, &display->st_Camera, display->pst_CurrentMatrix,
                                     &centre.camera);
    return centre;
}

// A screen point is visible when it lies inside the bounds and the depth the
// driver reads there is not nearer than the light.
bool GlowScreenPointVisible(CAM_tdst_ScreenPoint screen, float lightDepth, const GlowBounds &bounds) {
    DisplayData *display = GFX_gpst_CurrentDisplay;
    // Left and top are inclusive, right and bottom exclusive, so a point on the far edge never
    // reaches the depth read. Writing the condition as a negation also rejects NaN coordinates.
    if (!(screen.x >= bounds.left && screen.x < bounds.right && screen.y >= bounds.top && screen.y < bounds.bottom))
        return false;
    // The answer comes back through Effect_gf_DepthReference, not through the call, so it has to
    // be read before the next request. A light exactly at the depth read counts as visible.
    if (display->st_Driver.Request) display->st_Driver.Request(DRV_C_Request_DepthAt, reinterpret_cast<intptr_t>(&screen));
    return !(lightDepth > Effect_gf_DepthReference);
}

bool GlowSampleVisible(const MATH_tdst_Vector &sample, float lightDepth, const GlowBounds &bounds) {
    CAM_tdst_ScreenPoint screen;
    Camera_ProjectPoints(&screen, &sample, 1, &GFX_gpst_CurrentDisplay->st_Camera);
    return GlowScreenPointVisible(screen, lightDepth, bounds);
}

MATH_tdst_Vector CameraAxis(int row) { return Matrix_GetRow(&GFX_gpst_CurrentDisplay->st_Camera.st_Matrix, row); }

// Draws one screen-facing quad around Q of half-size s along the camera's axes.
void DrawFlareSprite(const MATH_tdst_Vector &q, float s, uint32_t colour, int32_t material) {
    const MATH_tdst_Vector a = Effect_VecScale(CameraAxis(0), s), b = Effect_VecScale(CameraAxis(1), s);
    const MATH_tdst_Vector sum = Effect_VecAdd(a, b), difference = Effect_VecSub(a, b);
    // With a and b as half-axes the corners run q - a - b, q + a - b, q + a + b, q - a + b, which
    // goes round the square without crossing.
    const MATH_tdst_Vector corners[4] = {Effect_VecSub(q, sum), Effect_VecAdd(q, difference), Effect_VecAdd(q, sum),
                                         Effect_VecSub(q, difference)};
    Effect_ReserveScratchMesh(4, 4, 2, 1);
    Effect_PutQuad(0, corners, colour);
    Effect_gpst_ScratchGeometry->dst_Element[0].l_MaterialId = material;
    DepthList_SelectBucket(1);
    Effect_DrawScratchFlagged(kGlowDrawClear, Effect_C_DrawSet);
}

// Sets only the defaults both forms share. f_Fade is not among them: the caller's flags include
// Fading, so the first test that finds the light visible sets it to 1.
EffectFlareCore *NewFlareCore(EffectFlareCore *flare, uint32_t flags) {
    flare->f_Size = 0.5f;
    flare->ul_Flags = flags;
    flare->f_FadeTime = 3.0f;
    return flare;
}

// Jumped or behind the camera: hidden, and any fade starts from nothing.
int FlareCut(EffectFlareCore *flare) {
    // With Fading set and f_Fade at 0, a hidden result makes EffectFlare_Render stop in the same
    // call instead of starting a fade from 1. A later visible test brings the flare back at full
    // strength. The 1 returned is the "hidden" result of EffectFlare_TestVisibility.
    flare->ul_Flags |= EffectFlare_C_Fading;
    flare->f_Fade = 0.0f;
    return 1;
}

// A uniform share of [low, high] from the engine generator.
float GlowRandomIn(float low, float high) { return low + Effect_Random() * (high - low); }

// Expects a non-negative angle, since the cast to int rounds towards zero. An angle of 1.0 gives r
// = 1.273: sector 1, next sector 2, fraction 0.273. An angle of 6.4 gives r = 8.149, which wraps
// to sector 0 with fraction 0.149.
void GlowFinishRay(EffectSunGlowRay *ray, float angle) {
    const float r = angle / kQuarterTurn;
    const int whole = int(r);
    ray->uc_Sector = uint8_t(whole & 7);
    ray->uc_NextSector = uint8_t((whole + 1) & 7);
    // The share past the sector's start, also for an angle jittered past a full turn.
    ray->f_Fraction = r - float(whole);
    ray->f_Cos = Math_FastCos(angle);
    ray->f_Sin = Math_FastSin(angle);
}

void GlowMakeRay(EffectSunGlowRay *ray, float base, float jitter, float lengthMin, float lengthMax, float widthMin,
                 float widthMax) {
    float angle = base + GlowRandomIn(-jitter, jitter);
    // Lifts a negative angle by one turn, enough for a jitter below a full turn. Base 0 with an
    // offset of -0.1 becomes 6.183, so the ray lies between sectors 7 and 0 with fraction 0.873.
    if (angle < 0.0f) angle += Effect_TwoPi;
    ray->f_Length = GlowRandomIn(lengthMin, lengthMax);
    ray->f_Width = GlowRandomIn(widthMin, widthMax);
    GlowFinishRay(ray, angle);
}

// Moves the sector visibilities towards what the mask shows; K steps close
// the gap, K measured in light movement or in frames.
void GlowSmooth(EffectSunGlow *glow) {
    const uint32_t mask = glow->ul_Mask;
    // A hidden centre halves every sector's target, so the whole fan dims even when the outer
    // samples are all visible.
    const float centre = (mask & EffectSunGlow_C_Centre) ? 0.5f : 1.0f;
    float shown[EffectSunGlow_C_Sectors];
    for (int k = 0; k < EffectSunGlow_C_Sectors; ++k) shown[k] = (mask & (1u << k)) ? 0.0f : 1.0f;
    const MATH_tdst_Vector step = Effect_VecSub(glow->st_Position, glow->st_LastPosition);
    const float moved = Vec3_Length(&step);
    glow->st_LastPosition = glow->st_Position;
    const uint32_t outer = mask & 0xFF;
    // Each call closes 1/k of the remaining gap. While the light moves and is partly covered, k
    // follows distance: radius 1 and a move of 0.25 give k = 4. Otherwise it follows time: 0.1 s
    // at a 0.02 s frame gives k = 5, so a light that is still or fully covered keeps converging.
    float k = moved != 0.0f && outer != 0 && outer != 0xFF ? glow->f_SampleRadius / moved
                                                           : glow->f_SmoothingTime / Effect_FrameDelta();
    // A zero radius or a still frame with no smoothing time: the targets at once, never NaN.
    if (!(k > 0.0f && std::isfinite(k))) k = 1.0f;
    for (int s = 0; s < EffectSunGlow_C_Sectors; ++s) {
        // Blends a sector with its two neighbours in the ratio 2:1:1, wrapping round the circle.
        // If only sector 3 is hidden, its target is 0.5 and those of sectors 2 and 4 are 0.75; a
        // hidden centre halves these again.
        const float target = (2.0f * shown[s] + shown[(s + 7) & 7] + shown[(s + 1) & 7]) / 4.0f * centre;
        float &v = glow->af_SectorVisibility[s];
        v = std::clamp(v + (target - v) / k, 0.0f, 1.0f);
    }
}

} // namespace

void *EffectFlare_Create() {
    auto *flare = Effect_NewRecord<EffectFlare>();
    NewFlareCore(&flare->st_Core, 0x0100000E);
    flare->ul_Color = 0xFFFFFFFF;
    return flare;
}

void *EffectMultiFlare_Create() {
    static constexpr float kPositions[9] = {-0.15f, 0.0f, 0.25f, 0.4f, 0.5f, 0.625f, 0.7f, 0.8f, 1.0f};
    static constexpr float kSizes[9] = {0.06f, 0.15f, 0.3f, 0.07f, 0.06f, 0.11f, 0.03f, 0.06f, 0.04f};
    static constexpr int32_t kMaterials[9] = {3, 2, 1, 3, 0, 4, 4, 4, 4};
    static constexpr uint32_t kColors[9] = {0xFF009999, 0xFF006666, 0xFF005050, 0xFF005050, 0xFF005050,
                                            0xFF008080, 0xFF009999, 0xFF006666, 0xFF003333};
    auto *flare = Effect_NewRecord<EffectMultiFlare>();
    // These flags are the single flare's plus NineElements, which EffectFlare_Render requires
    // along with type 5 before it reads the element arrays.
    NewFlareCore(&flare->st_Core, 0x0300000E);
    for (int i = 0; i < EffectMultiFlare_C_Elements; ++i) {
        flare->af_ElementPosition[i] = kPositions[i];
        flare->af_ElementSize[i] = kSizes[i];
        flare->al_ElementMaterial[i] = kMaterials[i];
        flare->aul_ElementColor[i] = kColors[i];
    }
    return flare;
}

int EffectFlare_TestVisibility(EffectFlareCore *flare, const MATH_tdst_Vector &light) {
    if (!(flare->ul_Flags & EffectFlare_C_NoJumpCheck)) {
        const MATH_tdst_Vector d = Effect_VecSub(flare->st_LastPosition, light);
        // The new position is stored before the comparison, so a single jump hides the flare for
        // one test only. The limit is on the squared distance, so it is about 0.45 units.
        flare->st_LastPosition = light;
        if (Vec3_SquaredLength(&d) > kFlareJump2) return FlareCut(flare);
    }
    const GlowCentre point = GlowCentreOf(Effect_VecAdd(light, flare->st_SpriteOffset));
    const MATH_tdst_Vector &centre = point.camera;
    if (centre.z <= 0.0f) return FlareCut(flare);
    const GlowBounds bounds = GlowScreenBounds();
    const uint32_t pattern = flare->ul_Flags & (EffectFlare_C_FourSamples | EffectFlare_C_NineSamples);
    if (!pattern) {
        if (!GlowScreenPointVisible(point.screen, centre.z, bounds)) return 1;
        flare->f_Visibility = 1.0f;
        return 0;
    }
    // The nine-sample bit wins when both are set, because only an exact match with the four-sample
    // bit chooses the square.
    const bool four = pattern == EffectFlare_C_FourSamples;
    const float(*steps)[2] = four ? kFlareSquarePattern : FlareSamplePattern;
    const int count = four ? 4 : 9;
    const float share = four ? 0.25f : 0.1111f;
    MATH_tdst_Vector sample = centre;
    flare->f_Visibility = 0.0f;
    for (int i = 0; i < count; ++i) {
        // The sample walks on from where the last one ended, and its depth stays that of the
        // centre, so every sample is compared at the same depth.
        sample.x += steps[i][0] * flare->f_SampleRadius;
        sample.y += steps[i][1] * flare->f_SampleRadius;
        if (GlowSampleVisible(sample, centre.z, bounds)) flare->f_Visibility += share;
    }
    // One visible sample is enough to count as visible; a partly covered light does not start a
    // fade. Nine visible samples add up to 0.9999, so f_Visibility should not be compared with
    // exactly 1.
    return flare->f_Visibility == 0.0f ? 1 : 0;
}

bool EffectFlare_DeferDestroy(SpecialEffect *effect) {
    if (effect->c_Type != 4 || !effect->p_Data) return false;
    auto *flare = static_cast<EffectFlareCore *>(effect->p_Data);
    if (!(flare->ul_Flags & EffectFlare_C_FadeOnDestroy)) return false;
    // A true result means the effect has to stay in its list: EffectFlare_Render acts on this mark
    // and removes it once the fade of a hidden light has run out.
    flare->ul_Flags |= EffectFlare_C_RemoveWhenFaded;
    return true;
}

int EffectFlare_Render(SpecialEffect *effect) {
    auto *flare = static_cast<EffectFlareCore *>(effect->p_Data);
    if (!Effect_OwnerShown(effect)) {
        FlareCut(flare);
        return 1;
    }
    MATH_tdst_Vector light = flare->st_Position;
    // Only the owner's translation is added; its rotation does not turn the offset. Without a
    // matrix the position is used as it stands.
    if ((effect->uw_State & Effect_State_OwnerRelative) && effect->pst_Owner)
        if (const MATH_tdst_Matrix *matrix = GFX_gst_EngineLinks.pfnpst_ObjectMatrix(effect->pst_Owner, -1))
            light = Effect_VecAdd(light, matrix->T);
    uint32_t &flags = flare->ul_Flags;
    if (!(flags & EffectFlare_C_TestVisibility)) {
        flags &= ~EffectFlare_C_Fading;
        flare->f_Fade = 1.0f;
    } else if (EffectFlare_TestVisibility(flare, light)) {
        // A fade time of 0 (or less) fades at once rather than dividing by it.
        const bool timed = flare->f_FadeTime > 0.0f;
        // The first hidden frame still draws at full strength and the decrease starts on the next.
        // With a fade time of 3 s and 0.02 s frames, each further frame takes off about 0.0067, so
        // the fade lasts about 150 frames.
        if (!(flags & EffectFlare_C_Fading)) {
            flags |= EffectFlare_C_Fading;
            flare->f_Fade = timed ? 1.0f : 0.0f;
        } else {
            flare->f_Fade = timed ? flare->f_Fade - Effect_FrameDelta() / flare->f_FadeTime : 0.0f;
        }
        // Fading stays set here, so further hidden frames end at this point too. After the removal
        // the record must not be touched again, flags included since it refers into it, hence the
        // immediate return.
        if (flare->f_Fade <= 0.0f) {
            // The list being drawn remembered its next effect: removing this one is safe.
            if (flags & EffectFlare_C_RemoveWhenFaded) Effect_RemoveByKey(Effect_gppst_RenderedList, effect->uw_Key);
            return 1;
        }
    } else if (flags & EffectFlare_C_Fading) {
        // A light that reappears is shown at full strength at once; there is no fade-in.
        flags &= ~EffectFlare_C_Fading;
        flare->f_Fade = 1.0f;
    }

    const float fade = flare->f_Fade;
    float s = 0.2f * flare->f_Size;
    if (flags & EffectFlare_C_SizeFades) s *= fade;
    const MATH_tdst_Vector eye = GFX_gpst_CurrentDisplay->st_Camera.st_Matrix.T;
    const MATH_tdst_Vector v = Effect_VecSub(Effect_VecAdd(light, flare->st_SpriteOffset), eye);
    const MATH_tdst_Vector forward = CameraAxis(2);
    const float depth = Vec3_Dot(&v, &forward);
    // A light at or behind the eye has no point on the screen (untested flares included).
    if (!(depth > 0.0f)) return 1;
    // Moves the sprite along the line of sight to depth 1, so it covers the same screen point
    // whatever the light's distance.
    const MATH_tdst_Vector q = Effect_VecAdd(eye, Effect_VecScale(v, 1.0f / depth));
    // Makes up for that move: a half-size of 0.1 at depth 10 becomes 0.01 at depth 1 and looks
    // equally large. Without this flag the sprite keeps one size on screen at any distance.
    if (flags & EffectFlare_C_WorldSize) s /= depth;
    const bool lerp = fade != 1.0f && (flags & EffectFlare_C_ColorFades);
    if (effect->c_Type == 5 && (flags & EffectFlare_C_NineElements)) {
        const auto *multi = static_cast<const EffectMultiFlare *>(effect->p_Data);
        for (int i = 0; i < EffectMultiFlare_C_Elements; ++i) {
            const uint32_t colour = multi->aul_ElementColor[i];
            DrawFlareSprite(q, s * multi->af_ElementSize[i], lerp ? Color_Lerp(0, colour, fade) : colour,
                            multi->al_ElementMaterial[i]);
        }
        return 1;
    }
    const auto *single = static_cast<const EffectFlare *>(effect->p_Data);
    const uint32_t colour = lerp ? Color_Lerp(single->ul_Color2, single->ul_Color, fade) : single->ul_Color;
    DrawFlareSprite(q, s, colour, flare->l_MaterialIndex);
    return 1;
}

void *EffectSunGlow_Create() {
    auto *glow = Effect_NewRecord<EffectSunGlow>();
    glow->f_LongJitter = 0.2f;
    glow->f_LongMin = 10.0f;
    glow->f_LongMax = 15.0f;
    glow->f_LongWidthMin = 1.0f;
    glow->f_LongWidthMax = 2.0f;
    glow->f_ShortJitter = 0.2f;
    glow->f_ShortMin = 2.0f;
    glow->f_ShortMax = 4.0f;
    glow->f_ShortWidthMin = 2.0f;
    glow->f_ShortWidthMax = 3.0f;
    glow->f_TipExtension = 3.0f;
    glow->f_SampleRadius = 1.0f;
    glow->f_SmoothingTime = 0.1f;
    glow->f_DisplayDistance = 10.0f;
    // The count and the ranges above are read by EffectSunGlow_BuildRays below, so they have to be
    // set before that call.
    glow->l_RayCount = 32;
    // Tested from the start: the sector visibilities start at 0 and grow as
    // samples find the light.
    glow->l_Flags = EffectSunGlow_C_AtLight | EffectSunGlow_C_TestVisibility;
    // A glow that is never sent the rebuild still has its default fan.
    EffectSunGlow_BuildRays(glow);
    return glow;
}

void EffectSunGlow_BuildRays(EffectSunGlow *glow) {
    // Rays come in pairs, so an odd count is rounded down (33 becomes 32), and the result is
    // written back for EffectSunGlow_Render to use.
    int count = glow->l_RayCount & ~1;
    if (count > EffectSunGlow_C_MaxRays) count = EffectSunGlow_C_MaxRays;
    glow->l_RayCount = count;
    if (count < 1) return;
    // 32 rays make 16 pairs, 22.5 degrees apart. In each pair the even slot takes the long ranges
    // and the odd slot the short ones, with separate jitter around the same base angle.
    const float step = Effect_TwoPi / float(count / 2);
    float base = 0.0f;
    for (int pair = 0; pair < count / 2; ++pair, base += step) {
        GlowMakeRay(&glow->ast_Rays[2 * pair], base, glow->f_LongJitter, glow->f_LongMin, glow->f_LongMax,
                    glow->f_LongWidthMin, glow->f_LongWidthMax);
        GlowMakeRay(&glow->ast_Rays[2 * pair + 1], base, glow->f_ShortJitter, glow->f_ShortMin, glow->f_ShortMax,
                    glow->f_ShortWidthMin, glow->f_ShortWidthMax);
    }
}

void EffectSunGlow_TestVisibility(EffectSunGlow *glow) {
    // Moves the previous result into the upper half and clears the low bits, on which the
    // additions below rely: a set bit means hidden, so bits left over would keep samples hidden.
    glow->ul_Mask <<= 16;
    const GlowCentre point = GlowCentreOf(glow->st_Position);
    const MATH_tdst_Vector &centre = point.camera;
    if (centre.z <= 0.0f) {
        glow->l_Flags |= EffectSunGlow_C_Behind;
        glow->ul_Mask += EffectSunGlow_C_AllHidden;
        return;
    }
    glow->l_Flags &= ~EffectSunGlow_C_Behind;
    const GlowBounds bounds = GlowScreenBounds();
    if (!GlowScreenPointVisible(point.screen, centre.z, bounds)) glow->ul_Mask |= EffectSunGlow_C_Centre;
    MATH_tdst_Vector sample = centre;
    for (int k = 0; k < 8; ++k) {
        sample.x += SunGlowSamplePattern[k][0] * glow->f_SampleRadius;
        sample.y += SunGlowSamplePattern[k][1] * glow->f_SampleRadius;
        if (!GlowSampleVisible(sample, centre.z, bounds)) glow->ul_Mask |= 1u << k;
    }
}

void EffectSunGlow_IntHook(void *data, int number, int32_t) {
    // Lengths, widths and angles are fixed into the rays when they are built, so changed ranges
    // show only after this rebuild, which also draws new random values.
    if (number == 18100) EffectSunGlow_BuildRays(static_cast<EffectSunGlow *>(data));
}

int EffectSunGlow_Render(SpecialEffect *effect) {
    auto *glow = static_cast<EffectSunGlow *>(effect->p_Data);
    // Hiding goes through the mask, so the rays fade out in GlowSmooth instead of vanishing. The
    // position is not tested in this case, and the Behind flag keeps its last value.
    if (glow->c_Hidden) glow->ul_Mask = (glow->ul_Mask << 16) | EffectSunGlow_C_AllHidden;
    else if (glow->l_Flags & EffectSunGlow_C_TestVisibility) EffectSunGlow_TestVisibility(glow);
    if (glow->l_Flags & EffectSunGlow_C_Behind) return 1;
    const MATH_tdst_Vector eye = GFX_gpst_CurrentDisplay->st_Camera.st_Matrix.T;
    MATH_tdst_Vector centre = glow->st_Position;
    if (!(glow->l_Flags & EffectSunGlow_C_AtLight)) {
        MATH_tdst_Vector toward = Effect_VecSub(glow->st_Position, eye);
        // Places the fan at a fixed distance in the light's direction: a light 500 units away is
        // drawn 10 units from the eye at the same screen position, which keeps the rays' apparent
        // size independent of the light's distance.
        Vec3_SetLength(&toward, &toward, glow->f_DisplayDistance);
        centre = Effect_VecAdd(eye, toward);
    }
    GlowSmooth(glow);
    uint32_t sectorColour[EffectSunGlow_C_Sectors];
    bool any = false;
    for (int k = 0; k < EffectSunGlow_C_Sectors; ++k) {
        sectorColour[k] = Color_Lerp(0, glow->ul_Color, glow->af_SectorVisibility[k]);
        any = any || sectorColour[k] != 0;
    }
    // A count set past the built rays without the rebuild draws only the rays there are.
    const int count = std::clamp(glow->l_RayCount, 0, EffectSunGlow_C_MaxRays);
    // This comes after GlowSmooth on purpose: a fully dark glow must keep easing, or it could
    // never become visible again.
    if (!any || count == 0) return 1;
    Effect_ReserveScratchMesh(3 * count, 3, count, 1);
    Geometry *g = Effect_gpst_ScratchGeometry;
    g->dst_UV[0] = {0.5f, 0.0f};
    g->dst_UV[1] = {0.0f, 1.0f};
    g->dst_UV[2] = {1.0f, 1.0f};
    const MATH_tdst_Vector x = CameraAxis(0), y = CameraAxis(1);
    int drawn = 0;
    for (int r = 0; r < count; ++r) {
        const EffectSunGlowRay &ray = glow->ast_Rays[r];
        const uint32_t colour = Color_Lerp(sectorColour[ray.uc_Sector], sectorColour[ray.uc_NextSector], ray.f_Fraction);
        // Dark rays are skipped without advancing drawn, so the written triangles stay packed at
        // the front of the mesh.
        if (colour == 0) continue;
        const MATH_tdst_Vector d = Effect_VecAdd(Effect_VecScale(x, ray.f_Cos), Effect_VecScale(y, ray.f_Sin));
        const MATH_tdst_Vector along = Effect_VecScale(d, ray.f_Length);
        // This is d turned by a quarter turn in the screen plane, scaled to half the width of the
        // ray's far end.
        const MATH_tdst_Vector p = Effect_VecScale(Effect_VecSub(Effect_VecScale(x, ray.f_Sin), Effect_VecScale(y, ray.f_Cos)),
                                                   ray.f_Width);
        const MATH_tdst_Vector tip = Effect_VecAdd(centre, Effect_VecScale(along, glow->f_TipExtension));
        const int v = 3 * drawn;
        // The ray is a triangle with its point behind the light and its wide end beyond it. Length
        // 10 with extension 3 runs from -10 to +30, so at the light it has a quarter of its final
        // width.
        g->dst_Point[v] = Effect_VecSub(centre, along);
        g->dst_Point[v + 1] = Effect_VecSub(tip, p);
        g->dst_Point[v + 2] = Effect_VecAdd(tip, p);
        // Colours sit one slot after their points: the colour of point v is at 1 + v.
        for (int i = 0; i < 3; ++i) Effect_gpul_ScratchColors[1 + v + i] = colour;
        const uint16_t a = uint16_t(v);
        g->dst_Element[0].dst_Triangle[drawn] = {{a, uint16_t(a + 1), uint16_t(a + 2)}, {0, 1, 2}, 0};
        ++drawn;
    }
    // Reachable even though some sector has colour, since no ray need lie beside that sector;
    // nothing is submitted then.
    if (drawn == 0) return 1;
    // Shrinking keeps what was written: the skipped rays leave no triangle.
    Effect_ReserveScratchMesh(3 * drawn, 3, drawn, 1);
    g->dst_Element[0].l_MaterialId = 0;
    DepthList_SelectBucket(1);
    Effect_DrawScratchFlagged(kGlowDrawClear, Effect_C_DrawSet);
    return 1;
}

/*
 * Creates and renders five small effects whose record hangs on the effect's p_Data. A create
 * function fills in the defaults, or returns null when the owner cannot serve; the render function
 * then reads the record each frame, draws, and returns 1 to go on or, in the timed ones, 0 at the
 * end. The timed effects keep their clock in the record and move it by Effect_FrameDelta inside
 * the render call, so a second call in one frame would advance them twice.
 */
#include "graphics/effects/effect_small_types.h"

#include <algorithm>
#include <cstring>

#include "graphics/camera.h"
#include "graphics/color.h"
#include "graphics/display.h"
#include "graphics/effects/effect.h"
#include "graphics/effects/effect_draw.h"
#include "graphics/engine_links.h"
#include "sdk/MATHs/MATHmatrix.h"

namespace {

void FillScreen(uint32_t colour, uint32_t blend) {
    DisplayData *display = GFX_gpst_CurrentDisplay;
    if (display->st_Driver.DrawRect) display->st_Driver.DrawRect(0.0f, 0.0f, 1.0f, 1.0f, colour, blend);
}

// Lets the caller compare bits, not floats: as a float the all-ones mark is a NaN, which equals
// nothing, itself included.
uint32_t FirstWord(const MATH_tdst_Vector *v) {
    uint32_t word;
    std::memcpy(&word, v, 4);
    return word;
}

} // namespace

void *EffectMotionStreak_Create() {
    auto *streak = Effect_NewRecord<EffectMotionStreak>();
    streak->f_Life = 1.0f;
    streak->f_Width = 1.0f;
    streak->ul_Color = 0xFFFFFFFF;
    const uint32_t none = EffectMotionStreak_C_NoPoint;
    std::memcpy(&streak->st_LastCameraPoint, &none, 4);
    return streak;
}

int EffectMotionStreak_Render(SpecialEffect *effect) {
    auto *streak = static_cast<EffectMotionStreak *>(effect->p_Data);
    streak->f_Life -= Effect_FrameDelta();
    if (streak->f_Life < 0.0f) return 0;
    const DisplayCamera &camera = GFX_gpst_CurrentDisplay->st_Camera;
    if (FirstWord(&streak->st_LastCameraPoint) == EffectMotionStreak_C_NoPoint) {
        // With no earlier point there is no tail yet, so the first frame only stores the head in
        // camera space.
        Matrix_TransformVertex(&streak->st_LastCameraPoint, &camera.st_InverseMatrix, &streak->st_Position);
        return 1;
    }
    if (streak->st_LastCameraPoint.z < 0.0f) return 0;
    // Where the head was relative to the camera one frame ago.
    MATH_tdst_Vector tail;
    Matrix_TransformVertex(&tail, &camera.st_Matrix, &streak->st_LastCameraPoint);
    // Comes after the tail is worked out, since it overwrites the point the tail was made from.
    Matrix_TransformVertex(&streak->st_LastCameraPoint, &camera.st_InverseMatrix, &streak->st_Position);
    const MATH_tdst_Vector &head = streak->st_Position;
    MATH_tdst_Vector toHead = Effect_VecSub(head, camera.st_Matrix.T), along = Effect_VecSub(head, tail), side;
    // At right angles to both the line of sight and the motion, so the strip faces the camera;
    // half the width goes to either side.
    Vec3_Cross(&side, &toHead, &along);
    Vec3_SetLength(&side, &side, streak->f_Width * 0.5f);
    const MATH_tdst_Vector corners[4] = {Effect_VecAdd(head, side), Effect_VecAdd(tail, side), Effect_VecSub(tail, side), Effect_VecSub(head, side)};
    Effect_DrawQuad(corners, streak->ul_Color);
    return 1;
}

void *EffectScreenTint_Create() {
    auto *tint = Effect_NewRecord<EffectScreenTint>();
    tint->f_Extra = 0.055f;
    return tint;
}

int EffectScreenTint_Render(SpecialEffect *effect) {
    auto *tint = static_cast<EffectScreenTint *>(effect->p_Data);
    // The loop takes off finished phases: with lengths 1, 2, 3 and 2.5 s elapsed, phase 0 uses 1
    // s, leaving t = 1.5 in phase 1 and a factor of 0.75. The strict test skips a phase of length
    // 0, since t is above 0 on entering it, so neither division below meets a zero.
    float t = tint->f_Elapsed;
    int phase = 0;
    while (phase < 5 && t > tint->af_Duration[phase]) t -= tint->af_Duration[phase++];
    if (phase == 5) return 0;
    // Stays 0 in phases 0 and 4, so ul_ColorA fills the screen through the delay and the
    // after-time.
    float factor = 0.0f;
    if (phase == 1) factor = t / tint->af_Duration[1];
    else if (phase == 2) factor = 1.0f;
    else if (phase == 3) factor = 1.0f - t / tint->af_Duration[3];
    const uint32_t colour = Color_Lerp(tint->ul_ColorA, tint->ul_ColorB, factor);
    tint->f_Elapsed += Effect_FrameDelta();
    FillScreen(colour, 0);
    return 1;
}

void *EffectObjectRedraw_Create(OBJ_tdst_GameObject *owner) {
    if (!owner || !GFX_gst_EngineLinks.pfnb_HasBaseVisual(owner)) return nullptr;
    auto *redraw = Effect_NewRecord<EffectObjectRedraw>();
    redraw->pst_Object = owner;
    redraw->st_Placement = {1.0f, 1.0f, 1.0f};
    return redraw;
}

int EffectObjectRedraw_Render(SpecialEffect *effect) {
    auto *redraw = static_cast<EffectObjectRedraw *>(effect->p_Data);
    auto draw = GFX_gst_EngineLinks.pfnv_RedrawObjectAt;
    // The object left the world: the engine cleared the owner; the record's copy is not followed.
    if (!effect->pst_Owner) return 1;
    const uint16_t state = effect->uw_State;
    // Tested first, so it wins when both bits are set.
    if (state & Effect_State_OwnerRelative) {
        draw(redraw->pst_Object, &redraw->st_Placement, true);
    } else if (state & Effect_State_ScreenPosition) {
        const DisplayCamera &camera = GFX_gpst_CurrentDisplay->st_Camera;
        const MATH_tdst_Vector screen = {float(camera.l_VpPixelX) + redraw->st_Placement.x * camera.f_ViewWidth,
                                         float(camera.l_VpPixelY) + redraw->st_Placement.y * camera.f_ViewHeight,
                                         redraw->st_Placement.z};
        MATH_tdst_Vector world;
        Camera_ScreenToWorld(&camera, &world, &screen);
        draw(redraw->pst_Object, &world, false);
    } else {
        draw(redraw->pst_Object, &redraw->st_Placement, false);
    }
    return 1;
}

void *EffectAxialGlow_Create(OBJ_tdst_GameObject *owner) {
    const MATH_tdst_Matrix *matrix = owner ? GFX_gst_EngineLinks.pfnpst_ObjectMatrix(owner, -1) : nullptr;
    if (!matrix) return nullptr;
    auto *glow = Effect_NewRecord<EffectAxialGlow>();
    glow->st_Position = matrix->T;
    glow->st_Axis = {-matrix->Jx, -matrix->Jy, -matrix->Jz};
    glow->f_Width = 1.0f;
    glow->f_StretchLimit = 0.8f;
    glow->ul_Color = 0xFFFFFFFF;
    return glow;
}

int EffectAxialGlow_Render(SpecialEffect *effect) {
    auto *glow = static_cast<EffectAxialGlow *>(effect->p_Data);
    if (!effect->pst_Owner || GFX_gst_EngineLinks.pfnuc_ObjectVisibility(effect->pst_Owner) == 0) return 1;
    const DisplayCamera &camera = GFX_gpst_CurrentDisplay->st_Camera;
    const MATH_tdst_Vector &axis = glow->st_Axis;
    MATH_tdst_Vector n = Effect_VecSub(glow->st_Position, camera.st_Matrix.T), s;
    Vec3_Normalize(&n, &n);
    Vec3_Cross(&s, &axis, &n);
    // Seen exactly along the axis the cross product vanishes: any side at
    // right angles to the axis gives the square the glow shows there.
    if (Vec3_IsNull(&s)) {
        const MATH_tdst_Vector x{1.0f, 0.0f, 0.0f}, y{0.0f, 1.0f, 0.0f};
        Vec3_Cross(&s, &axis, &x);
        if (Vec3_IsParallel(&axis, &x)) Vec3_Cross(&s, &axis, &y);
    }
    Vec3_SetLength(&s, &s, glow->f_Width);
    // n points from the camera to the glow. With a unit axis the sum runs from 0, the axis
    // pointing at the camera, to 2, and is then capped: a dot of -0.5 gives 0.5, a side view gives
    // 1, cut to the default 0.8.
    const float g = std::min(Vec3_Dot(&n, &axis) + 1.0f, glow->f_StretchLimit);
    const MATH_tdst_Vector forward = Effect_VecScale(axis, g * glow->f_Length), back = Effect_VecScale(axis, g * glow->f_Width);
    MATH_tdst_Vector e;
    Vec3_Cross(&e, &axis, &s);
    const MATH_tdst_Vector front = Vec3_Dot(&e, &n) > 0.0f ? e : Effect_VecScale(e, -1.0f);
    const MATH_tdst_Vector e1 = Effect_VecAdd(front, back), e2 = Effect_VecSub(Effect_VecScale(front, -1.0f), forward);
    const MATH_tdst_Vector centre = Effect_VecAdd(glow->st_Position, forward);
    // The last corner works out to st_Position - front whatever the stretch, while the second
    // moves out along the axis by g * (f_Length + f_Width). At g = 0 the four corners form the
    // square seen along the axis.
    const MATH_tdst_Vector corners[4] = {Effect_VecAdd(centre, s), Effect_VecAdd(centre, e1), Effect_VecSub(centre, s), Effect_VecAdd(centre, e2)};
    Effect_DrawQuad(corners, glow->ul_Color);
    return 1;
}

void *EffectScreenFade_Create() { return Effect_NewRecord<EffectScreenFade>(); }

int EffectScreenFade_Render(SpecialEffect *effect) {
    auto *fade = static_cast<EffectScreenFade *>(effect->p_Data);
    const float t = fade->f_Elapsed, in = fade->f_FadeIn, hold = fade->f_Hold, out = fade->f_FadeOut;
    uint32_t alpha;
    // With f_FadeIn at 0 this test fails from the start, so nothing is divided by zero; the
    // fade-out test guards its own division the same way. Halfway in, 0.5 * 255 is cut to 127.
    if (t < in) alpha = uint32_t(t / in * 255.0f);
    else if (t <= in + hold) alpha = 255;
    else if (t < in + hold + out) alpha = uint32_t((1.0f - (t - in - hold) / out) * 255.0f);
    else return 0;
    fade->ul_Color = (fade->ul_Color & 0x00FFFFFF) | (alpha << 24);
    FillScreen(fade->ul_Color, 1);
    fade->f_Elapsed += Effect_FrameDelta();
    return 1;
}

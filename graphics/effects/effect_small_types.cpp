#include "graphics/effects/effect_small_types.h"

#include <algorithm>
#include <cstring>

#include "base/memory/allocator.h"
#include "graphics/camera.h"
#include "graphics/color.h"
#include "graphics/display.h"
#include "graphics/effects/effect.h"
#include "graphics/engine_links.h"
#include "graphics/geometry.h"
#include "sdk/MATHs/MATHmatrix.h"

namespace {

template <class T> T *NewRecord() {
    return static_cast<T *>(Mem_AllocZeroed(sizeof(T)));
}

float FrameDelta() { return GFX_gst_EngineLinks.pfnf_FrameDelta(); }

// One quad in the scratch mesh: the four corners in order, texture
// coordinates (0,0), (1,0), (1,1), (0,1), triangles (0,1,2) and (2,3,0),
// drawn with the effect's render flags (0x100 and 0x20 off, 0x800 on).
void DrawQuad(const MATH_tdst_Vector corners[4], uint32_t colour) {
    Effect_ReserveScratchMesh(4, 4, 2, 1);
    Geometry *geometry = Effect_gpst_ScratchGeometry;
    static constexpr GEO_tdst_UV kUV[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        geometry->dst_Point[i] = corners[i];
        geometry->dst_UV[i] = kUV[i];
        Effect_gpul_ScratchColors[1 + i] = colour;
    }
    GeometryElement &element = geometry->dst_Element[0];
    element.l_MaterialId = 0;
    element.dst_Triangle[0] = {{0, 1, 2}, {0, 1, 2}, 0};
    element.dst_Triangle[1] = {{2, 3, 0}, {2, 3, 0}, 0};
    DisplayData *display = GFX_gpst_CurrentDisplay;
    const uint32_t saved = display->ul_RenderFlags;
    display->ul_RenderFlags = (saved & ~0x120u) | 0x800u;
    Effect_DrawScratch();
    display->ul_RenderFlags = saved;
}

void FillScreen(uint32_t colour, uint32_t blend) {
    DisplayData *display = GFX_gpst_CurrentDisplay;
    if (display->st_Driver.DrawRect) display->st_Driver.DrawRect(0.0f, 0.0f, 1.0f, 1.0f, colour, blend);
}

uint32_t FirstWord(const MATH_tdst_Vector *v) {
    uint32_t word;
    std::memcpy(&word, v, 4);
    return word;
}

MATH_tdst_Vector Plus(const MATH_tdst_Vector &a, const MATH_tdst_Vector &b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
MATH_tdst_Vector Minus(const MATH_tdst_Vector &a, const MATH_tdst_Vector &b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
MATH_tdst_Vector Times(const MATH_tdst_Vector &a, float s) { return {a.x * s, a.y * s, a.z * s}; }

} // namespace

void *EffectMotionStreak_Create() {
    auto *streak = NewRecord<EffectMotionStreak>();
    streak->f_Life = 1.0f;
    streak->f_Width = 1.0f;
    streak->ul_Color = 0xFFFFFFFF;
    const uint32_t none = EffectMotionStreak_C_NoPoint;
    std::memcpy(&streak->st_LastCameraPoint, &none, 4);
    return streak;
}

int EffectMotionStreak_Render(SpecialEffect *effect) {
    auto *streak = static_cast<EffectMotionStreak *>(effect->p_Data);
    streak->f_Life -= FrameDelta();
    if (streak->f_Life < 0.0f) return 0;
    const DisplayCamera &camera = GFX_gpst_CurrentDisplay->st_Camera;
    if (FirstWord(&streak->st_LastCameraPoint) == EffectMotionStreak_C_NoPoint) {
        Matrix_TransformVertex(&streak->st_LastCameraPoint, &camera.st_InverseMatrix, &streak->st_Position);
        return 1;
    }
    if (streak->st_LastCameraPoint.z < 0.0f) return 0;
    // Where the head was relative to the camera one frame ago.
    MATH_tdst_Vector tail;
    Matrix_TransformVertex(&tail, &camera.st_Matrix, &streak->st_LastCameraPoint);
    Matrix_TransformVertex(&streak->st_LastCameraPoint, &camera.st_InverseMatrix, &streak->st_Position);
    const MATH_tdst_Vector &head = streak->st_Position;
    MATH_tdst_Vector toHead = Minus(head, camera.st_Matrix.T), along = Minus(head, tail), side;
    Vec3_Cross(&side, &toHead, &along);
    Vec3_SetLength(&side, &side, streak->f_Width * 0.5f);
    const MATH_tdst_Vector corners[4] = {Plus(head, side), Plus(tail, side), Minus(tail, side), Minus(head, side)};
    DrawQuad(corners, streak->ul_Color);
    return 1;
}

void *EffectScreenTint_Create() {
    auto *tint = NewRecord<EffectScreenTint>();
    tint->f_Extra = 0.055f;
    return tint;
}

int EffectScreenTint_Render(SpecialEffect *effect) {
    auto *tint = static_cast<EffectScreenTint *>(effect->p_Data);
    float t = tint->f_Elapsed;
    int phase = 0;
    while (phase < 5 && t > tint->af_Duration[phase]) t -= tint->af_Duration[phase++];
    if (phase == 5) return 0;
    float factor = 0.0f;
    if (phase == 1) factor = t / tint->af_Duration[1];
    else if (phase == 2) factor = 1.0f;
    else if (phase == 3) factor = 1.0f - t / tint->af_Duration[3];
    const uint32_t colour = Color_Lerp(tint->ul_ColorA, tint->ul_ColorB, factor);
    tint->f_Elapsed += FrameDelta();
    FillScreen(colour, 0);
    return 1;
}

void *EffectObjectRedraw_Create(OBJ_tdst_GameObject *owner) {
    if (!owner || !GFX_gst_EngineLinks.pfnpst_ObjectVisual(owner)) return nullptr;
    auto *redraw = NewRecord<EffectObjectRedraw>();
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
    auto *glow = NewRecord<EffectAxialGlow>();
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
    MATH_tdst_Vector n = Minus(glow->st_Position, camera.st_Matrix.T), s;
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
    const float g = std::min(Vec3_Dot(&n, &axis) + 1.0f, glow->f_StretchLimit);
    const MATH_tdst_Vector forward = Times(axis, g * glow->f_Length), back = Times(axis, g * glow->f_Width);
    MATH_tdst_Vector e;
    Vec3_Cross(&e, &axis, &s);
    const MATH_tdst_Vector front = Vec3_Dot(&e, &n) > 0.0f ? e : Times(e, -1.0f);
    const MATH_tdst_Vector e1 = Plus(front, back), e2 = Minus(Times(front, -1.0f), forward);
    const MATH_tdst_Vector centre = Plus(glow->st_Position, forward);
    const MATH_tdst_Vector corners[4] = {Plus(centre, s), Plus(centre, e1), Minus(centre, s), Plus(centre, e2)};
    DrawQuad(corners, glow->ul_Color);
    return 1;
}

void *EffectScreenFade_Create() { return NewRecord<EffectScreenFade>(); }

int EffectScreenFade_Render(SpecialEffect *effect) {
    auto *fade = static_cast<EffectScreenFade *>(effect->p_Data);
    const float t = fade->f_Elapsed, in = fade->f_FadeIn, hold = fade->f_Hold, out = fade->f_FadeOut;
    uint32_t alpha;
    if (t < in) alpha = uint32_t(t / in * 255.0f);
    else if (t <= in + hold) alpha = 255;
    else if (t < in + hold + out) alpha = uint32_t((1.0f - (t - in - hold) / out) * 255.0f);
    else return 0;
    fade->ul_Color = (fade->ul_Color & 0x00FFFFFF) | (alpha << 24);
    FillScreen(fade->ul_Color, 1);
    fade->f_Elapsed += FrameDelta();
    return 1;
}

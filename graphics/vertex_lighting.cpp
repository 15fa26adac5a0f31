// Processor vertex lighting and the finish of the work colours; see
// vertex_lighting.h.
#include "graphics/vertex_lighting.h"

#include <cmath>

#include "engine/OBJects/OBJstruct.h"
#include "engine/animation/ANIstruct.h"
#include "graphics/color.h"
#include "graphics/display.h"
#include "graphics/geometry.h"
#include "graphics/light.h"
#include "graphics/pc/pc_shader_state.h"
#include "sdk/MATHs/MATHscalar.h"

LightingState Light_gst_Lighting;

namespace {

constexpr int32_t kMaxFinishedColors = 15000;
constexpr uint32_t kRenderFlag_ObjectLight = 0x100;
constexpr uint32_t kRenderFlag_NoLight = 0x40;
constexpr uint32_t kMask_NoGeometryColors = 0x40;
constexpr float kSkyRotation = 3.1415927f;
constexpr float kSkyElevation = 0.3f;
constexpr uint32_t kSkyColor = 0x40404040;

LightingState &S = Light_gst_Lighting;

// The contribution of one vertex, added or, for a subtractive light, removed.
void Apply(uint32_t *colour, float factor) {
    const uint32_t part = Color_Scale(S.ul_Color, factor);
    if (S.pst_Light->ul_Flags & LIGHT_C_Subtractive) Color_SubSaturate(colour, part);
    else Color_AddSaturate(colour, part);
}

float MeanScale(const MATH_tdst_Matrix *m) {
    MATH_tdst_Vector scale;
    Matrix_GetScale(&scale, m);
    return (scale.x + scale.y + scale.z) / 3.0f;
}

// The light in the object's space: position and second axis.
void EnterLight(const OBJ_tdst_GameObject *lightObject, const Light *light) {
    MATH_tdst_Matrix inObject;
    Matrix_Mul(&inObject, lightObject->pst_Matrices, &S.st_InverseObject);
    S.pst_Light = light;
    S.ul_Color = light->ul_Color;
    S.st_Position = inObject.T;
    S.st_Axis = Matrix_GetRow(&inObject, 1);
}

// Kind 1: false when the light is left out for an object in shadow.
bool DirectionalColour() {
    if (!S.b_InShadow && !S.b_Blending) return true;
    if (S.b_Blending) {
        S.ul_Color = S.b_WasInShadow ? Color_Lerp(0, S.ul_Color, S.f_BlendFactor)
                                     : Color_Lerp(S.ul_Color, 0, S.f_BlendFactor);
        return true;
    }
    return S.pst_Light->ul_Flags & LIGHT_C_LightsShadow;
}

// Kind 0 with 0x2000: the colour by the distance to the object; false beyond far.
bool WholeObjectColour(const OBJ_tdst_GameObject *lightObject, const OBJ_tdst_GameObject *object) {
    const Light *light = S.pst_Light;
    if (S.b_InShadow && !(light->ul_Flags & LIGHT_C_LightsShadow)) return false;
    const float distance = Vec3_Distance(&lightObject->pst_Matrices->T, &object->pst_Matrices->T);
    if (distance > light->f_Far) return false;
    if (distance > light->f_Near)
        S.ul_Color = Color_Scale(S.ul_Color, (light->f_Far - distance) / (light->f_Far - light->f_Near));
    return true;
}

// The sky light of fade mode: a directional light from the camera's side of
// the lighting object.
void SkyLight(const DisplayData *display) {
    static Light sky;
    sky.ul_Flags = LIGHT_C_Kind_Directional;
    MATH_tdst_Vector view, direction;
    Vec3_Sub(&view, &display->pst_LightingObject->pst_Matrices->T, &display->st_Camera.st_Matrix.T);
    Vec3_NormalizeIfNotNull(&view);
    Light_SkyDirection(nullptr, &view, &direction, &sky.ul_Color);
    S.pst_Light = &sky;
    S.ul_Color = sky.ul_Color;
    Matrix_TransformDirection(&S.st_Axis, &S.st_InverseObject, &direction);
}

} // namespace

void Geometry_FinishColors(int32_t n) {
    S.b_InShadow = false;
    if (n < 1) return;
    DisplayData *display = GFX_gpst_CurrentDisplay;
    DisplayWorkBuffer *work = display->pst_WorkBuffer;
    uint32_t *colours = work->pul_DrawColors = work->pul_ColorSource;
    if (n > kMaxFinishedColors) n = kMaxFinishedColors;
    if ((display->ul_RenderFlags & kRenderFlag_ObjectLight) && !(display->ul_RenderFlags & kRenderFlag_NoLight))
        Color_AddArray(display->ul_LightColor | 0xFF000000, colours, n, colours);
    if (!(display->ul_RenderMask & kMask_NoGeometryColors) && display->pul_GeometryColors)
        Color_MulArray(colours, display->pul_GeometryColors, n, colours);
}

void Light_Directional(uint32_t *colours, const MATH_tdst_Vector *normals) {
    const bool flat = S.pst_Light->ul_Flags & LIGHT_C_IgnoreNormals;
    for (int32_t i = 0; i < S.l_VertexCount; ++i)
        Apply(&colours[i], flat ? 1.0f : Math_FMax(0.0f, Vec3_Dot(&S.st_Axis, &normals[i])));
}

void Light_Omni(uint32_t *colours, const MATH_tdst_Vector *normals) {
    const Light *light = S.pst_Light;
    const float scale = MeanScale(&S.st_InverseObject);
    const float far = light->f_Far * scale, nearDistance = light->f_Near * scale;
    const float far2 = far * far, near2 = nearDistance * nearDistance;
    const uint32_t flags = light->ul_Flags;
    if (flags & LIGHT_C_Distant && !(flags & LIGHT_C_Subtractive)) {
        MATH_tdst_Vector v;
        Vec3_Neg(&v, &S.st_Position);
        const float distance = Vec3_Length(&v);
        if (distance > far) return;
        Vec3_NormalizeInPlace(&v);
        const float g = distance <= nearDistance ? 1.0f : (far2 - distance * distance) / (far2 - near2);
        for (int32_t i = 0; i < S.l_VertexCount; ++i) {
            const float facing = -Vec3_Dot(&v, &normals[i]);
            if (facing > 0.0f) Apply(&colours[i], g * facing);
        }
        return;
    }
    for (int32_t i = 0; i < S.l_VertexCount; ++i) {
        MATH_tdst_Vector d;
        Vec3_Sub(&d, &S.pst_Positions[i], &S.st_Position);
        const float q = Vec3_SquaredLength(&d);
        if (q > far2) continue;
        float f;
        if (flags & LIGHT_C_IgnoreNormals) {
            f = q <= near2 ? 1.0f : (far - Math_FastSqrt(q)) / (far - nearDistance);
        } else if (flags & LIGHT_C_Subtractive) {
            const float c = -Vec3_Dot(&d, &normals[i]);
            if (c < 0.0f) continue;
            const float length = Math_FastSqrt(q);
            f = c * Math_FastInverse(length);
            if (q > near2) f *= (far - length) / (far - nearDistance);
        } else {
            const float c = -Vec3_Dot(&d, &normals[i]);
            if (c <= 0.0f) continue;
            f = c * Math_FastInvSqrt(q);
            if (q > near2) f *= (far2 - q) / (far2 - near2);
        }
        Apply(&colours[i], f);
    }
}

void Light_Spot(uint32_t *colours, const MATH_tdst_Vector *normals) {
    const Light *light = S.pst_Light;
    const float n2 = light->f_Near * light->f_Near, f2 = light->f_Far * light->f_Far;
    const float s1 = Math_FastSin(light->f_Inner), s2 = Math_FastSin(light->f_Outer);
    const bool flat = light->ul_Flags & LIGHT_C_IgnoreNormals;
    for (int32_t i = 0; i < S.l_VertexCount; ++i) {
        MATH_tdst_Vector d;
        Vec3_Sub(&d, &S.pst_Positions[i], &S.st_Position);
        const float q = Vec3_SquaredLength(&d);
        if (Vec3_Dot(&d, &S.st_Axis) > 0.0f || q > f2) continue;
        const float inverseLength = Math_FastInvSqrt(q);
        float f = 1.0f;
        if (!flat) {
            const float c = -Vec3_Dot(&d, &normals[i]);
            if (c <= 0.0f) continue;
            f = c * inverseLength;
        }
        if (q > n2) f *= 1.0f - (q - n2) / (f2 - n2);
        MATH_tdst_Vector cross;
        Vec3_Cross(&cross, &d, &S.st_Axis);
        const float t = Math_FastSqrt(Vec3_SquaredLength(&cross)) * inverseLength;
        if (t > s2) continue;
        if (t > s1) f *= (s2 - t) / (s2 - s1);
        Apply(&colours[i], f);
    }
}

void Light_SkyDirection(const void *, const MATH_tdst_Vector *view, MATH_tdst_Vector *out, uint32_t *colour) {
    const float x = view->x == 0.0f ? 1e-7f : view->x;
    float angle = std::atan(view->y / x);
    if (x < 0.0f) angle += 3.1415927f;
    angle += kSkyRotation;
    out->x = std::cos(angle);
    out->y = std::sin(angle);
    const float h = std::cos(kSkyElevation), r = h * h;
    out->z = std::sqrt((out->x * out->x + out->y * out->y) / (1.0f / r - 1.0f));
    Vec3_NormalizeInPlace(out);
    *colour = kSkyColor;
}

void Light_LightVertices(const ObjectLights *lights, OBJ_tdst_GameObject *object) {
    DisplayData *display = GFX_gpst_CurrentDisplay;
    const ANI_tdst_Anim *lightingAnim = ANI_ObjectAnim(display->pst_LightingObject);
    const LIGHT_tdst_Fading *fading = lightingAnim ? lightingAnim->pst_Fading : nullptr;
    if (!fading && (!lights || lights->l_Count <= 0)) return;
    DisplayWorkBuffer *work = display->pst_WorkBuffer;
    work->ul_Color = 0;
    const OBJ_tdst_Visual *visual = OBJ_pst_GetVisual(object);
    const auto *geometry = visual ? static_cast<const GraphicObject *>(visual->pst_GraphicObject) : nullptr;
    const MATH_tdst_Vector *normals = geometry ? GEO_GetNormals(geometry) : nullptr;
    if (!normals) return;
    S.pst_Positions = display->pst_Vertices;
    S.l_VertexCount = GEO_GetVertexCount(geometry);
    if (S.l_VertexCount > GFX_C_WorkVertices) S.l_VertexCount = GFX_C_WorkVertices;
    Matrix_Invert(&S.st_InverseObject, object->pst_Matrices);
    uint32_t *colours = work->pul_ColorSource;
    const bool inShader = g_PCShaderState.IsLighting();
    const bool fadeMode = fading && (fading->uc_Flags & LIGHT_C_Fading_FadeMode);
    const int count = fading ? fading->uw_Count : lights->l_Count;
    for (int32_t i = 0; i < count; ++i) {
        const OBJ_tdst_GameObject *lightObject = fading ? fading->apst_Lights[i] : lights->dpst_Lights[i];
        const Light *light = Light_OfObject(lightObject);
        if (!light || (light->ul_Flags & LIGHT_C_KindMask) == LIGHT_C_Kind_Unlit) continue;
        EnterLight(lightObject, light);
        if (fadeMode) S.ul_Color = Color_ScaleFast(S.ul_Color, fading->af_Fade[i]);
        Light_gpuc_Attenuation = Light_gauc_LinearAttenuation.data();
        switch (light->ul_Flags & LIGHT_C_KindMask) {
        case LIGHT_C_Kind_Directional:
            if (!DirectionalColour()) break;
            inShader ? PCGraphics_AddLight(LIGHT_C_Shader_Directional) : Light_Directional(colours, normals);
            break;
        case LIGHT_C_Kind_Spot:
            inShader ? PCGraphics_AddLight(LIGHT_C_Shader_Spot) : Light_Spot(colours, normals);
            break;
        case LIGHT_C_Kind_Omni:
            if (!(light->ul_Flags & LIGHT_C_WholeObject)) {
                inShader ? PCGraphics_AddLight(LIGHT_C_Shader_Omni) : Light_Omni(colours, normals);
            } else if (WholeObjectColour(lightObject, object)) {
                inShader ? PCGraphics_AddLight(LIGHT_C_Shader_WholeObjectOmni) : Light_Directional(colours, normals);
            }
            break;
        default: break;
        }
    }
    if (fadeMode) {
        SkyLight(display);
        inShader ? PCGraphics_AddLight(LIGHT_C_Shader_Directional) : Light_Directional(colours, normals);
    }
}

// Processor vertex lighting and the finish of the work colours; see
// vertex_lighting.h.
#include "graphics/vertex_lighting.h"

#include <cmath>

#include "graphics/color.h"
#include "graphics/display.h"
#include "graphics/light.h"
#include "sdk/MATHs/MATHscalar.h"

// Accumulates light into a vertex colour array on the processor. The directional, omni and spot
// functions take the light, its colour, the vertex count and the geometry from this shared state,
// which must be filled for the current light before each call. Geometry_FinishColors then applies
// the display's light colour and the geometry's own colours in place. Light_SkyDirection stands
// apart and derives a direction and colour from a view vector alone.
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

// Reduces a possibly uneven scale to one factor for radii: axes of 2, 2 and 5 give 3.
float MeanScale(const MATH_tdst_Matrix *m) {
    MATH_tdst_Vector scale;
    Matrix_GetScale(&scale, m);
    return (scale.x + scale.y + scale.z) / 3.0f;
}

} // namespace

void Geometry_FinishColors(int32_t n) {
    // Cleared even when there are no vertices to finish.
    S.b_InShadow = false;
    if (n < 1) return;
    DisplayData *display = GFX_gpst_CurrentDisplay;
    DisplayWorkBuffer *work = display->pst_WorkBuffer;
    // Both pointers name the same array, so what is drawn is the lit source itself, modified
    // below.
    uint32_t *colours = work->pul_DrawColors = work->pul_ColorSource;
    // Vertices past the limit keep their accumulated colours without this finish.
    if (n > kMaxFinishedColors) n = kMaxFinishedColors;
    // The addition precedes the multiplication, so the geometry colours also tint the added light.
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
    // Positions are compared in the object's space, so the radii are scaled to match: a mean scale
    // of 0.5 turns a far radius of 10 into 5.
    const float scale = MeanScale(&S.st_InverseObject);
    const float far = light->f_Far * scale, nearDistance = light->f_Near * scale;
    const float far2 = far * far, near2 = nearDistance * nearDistance;
    const uint32_t flags = light->ul_Flags;
    // A distant light is treated as parallel, along the line from its position to the object's
    // origin. One attenuation serves all vertices, and the ignore-normals flag has no effect on
    // this path.
    if (flags & LIGHT_C_Distant && !(flags & LIGHT_C_Subtractive)) {
        MATH_tdst_Vector v;
        Vec3_Neg(&v, &S.st_Position);
        const float distance = Vec3_Length(&v);
        if (distance > far) return;
        Vec3_NormalizeInPlace(&v);
        // Falls off with squared distance: near 2, far 4 and distance 3 give (16 - 9) / (16 - 4),
        // about 0.58.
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
            // Linear in distance, unlike the squared falloff of the ordinary case: near 2, far 4
            // and distance 3 give 0.5.
            f = q <= near2 ? 1.0f : (far - Math_FastSqrt(q)) / (far - nearDistance);
        } else if (flags & LIGHT_C_Subtractive) {
            const float c = -Vec3_Dot(&d, &normals[i]);
            if (c < 0.0f) continue;
            const float length = Math_FastSqrt(q);
            f = c * Math_FastInverse(length);
            if (q > near2) f *= (far - length) / (far - nearDistance);
        } else {
            const float c = -Vec3_Dot(&d, &normals[i]);
            // Drops vertices facing away, and also one exactly at the light, whose zero length
            // could not be inverted.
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
    // Cone limits are kept as sines so that each vertex can be compared through a cross product,
    // without an inverse trigonometric call.
    const float s1 = Math_FastSin(light->f_Inner), s2 = Math_FastSin(light->f_Outer);
    const bool flat = light->ul_Flags & LIGHT_C_IgnoreNormals;
    for (int32_t i = 0; i < S.l_VertexCount; ++i) {
        MATH_tdst_Vector d;
        Vec3_Sub(&d, &S.pst_Positions[i], &S.st_Position);
        const float q = Vec3_SquaredLength(&d);
        // The axis points against the beam, so a positive dot product means behind the light. The
        // sine test needs this, since 30 and 150 degrees have the same sine.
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
        // With a unit axis this is the sine of the angle between the vertex direction and the
        // axis.
        const float t = Math_FastSqrt(Vec3_SquaredLength(&cross)) * inverseLength;
        if (t > s2) continue;
        // Fades between the cones: limits 0.5 and 0.7 with t at 0.6 give half strength. Equal
        // limits never reach this division, as the previous test has skipped the vertex.
        if (t > s1) f *= (s2 - t) / (s2 - s1);
        Apply(&colours[i], f);
    }
}

void Light_SkyDirection(const void *, const MATH_tdst_Vector *view, MATH_tdst_Vector *out, uint32_t *colour) {
    // Avoids dividing by zero when the view has no x part.
    const float x = view->x == 0.0f ? 1e-7f : view->x;
    float angle = std::atan(view->y / x);
    // The arctangent covers only the right half-plane; for (-1, 1) it gives -45 degrees, corrected
    // here to 135. The half turn added next points the result horizontally opposite the view.
    if (x < 0.0f) angle += 3.1415927f;
    angle += kSkyRotation;
    out->x = std::cos(angle);
    out->y = std::sin(angle);
    const float h = std::cos(kSkyElevation), r = h * h;
    // The divisor is the squared tangent of 0.3, so z is about 3.23 for a horizontal length of 1.
    // The direction therefore lies 0.3 radians from the vertical, not from the horizon.
    out->z = std::sqrt((out->x * out->x + out->y * out->y) / (1.0f / r - 1.0f));
    Vec3_NormalizeInPlace(out);
    *colour = kSkyColor;
}

/*
 * Draws flat bands between two world points that keep their width turned to the camera: a straight
 * one of two or six triangles, and a jagged one built on a chain of displaced points. Both render
 * functions first reserve room in the shared scratch geometry, then fill positions, texture
 * coordinates, colours and triangles, and draw before returning, because the next effect
 * overwrites the same arrays. The straight band is rebuilt from its record alone. The jagged one
 * also keeps its points from frame to frame, so a changed point count is applied at the next
 * render, before the points are shaken and turned into vertex pairs.
 */
#include "graphics/effects/effect_beams.h"

#include <algorithm>
#include <cmath>

#include "base/log.h"
#include "graphics/camera.h"
#include "graphics/display.h"
#include "graphics/effects/effect.h"
#include "graphics/effects/effect_draw.h"
#include "graphics/engine_links.h"
#include "graphics/geometry.h"
#include "graphics/visual.h"
#include "sdk/MATHs/MATHmatrix.h"

namespace {

// The half-width vector across the band from a to b, at right angles to the
// band and to the view of its point nearest the camera; the fallback axis
// when the camera looks along the band. A band of no length takes its start.
MATH_tdst_Vector SideVector(const MATH_tdst_Vector &a, const MATH_tdst_Vector &b, const MATH_tdst_Vector &fallback,
                            float halfWidth) {
    const MATH_tdst_Vector &eye = GFX_gpst_CurrentDisplay->st_Camera.st_Matrix.T;
    const MATH_tdst_Vector d = Effect_VecSub(b, a), toEye = Effect_VecSub(eye, a);
    const float length2 = Vec3_SquaredLength(&d);
    // The clamp keeps the nearest point on the band. From x = 0 to x = 10, an eye at x = 4 gives
    // 0.4, while one at x = -5 gives 0, the start.
    const float t = length2 > 0.0f ? std::clamp(Vec3_Dot(&toEye, &d) / length2, 0.0f, 1.0f) : 0.0f;
    const MATH_tdst_Vector nearest = Effect_VecAdd(a, Effect_VecScale(d, t)), fromEye = Effect_VecSub(nearest, eye);
    MATH_tdst_Vector s;
    Vec3_Cross(&s, &d, &fromEye);
    // The cross product is also null for a band of no length. The fallback is scaled without being
    // normalised, so it must be a unit vector for the half width to hold.
    if (Vec3_IsNull(&s)) return Effect_VecScale(fallback, halfWidth);
    Vec3_SetLength(&s, &s, halfWidth);
    return s;
}

// Draws the scratch mesh with the scratch colours as the object's vertex colours.
void DrawWithObjectColours() {
    // The colour table of the scratch object's visual is borrowed for this one draw and put back
    // afterwards, so the visual does not keep pointing at the scratch colours. Without an object
    // or a visual the mesh is still drawn.
    OBJ_tdst_Visual *visual = Effect_gpst_ScratchObject
                                  ? GFX_gst_EngineLinks.pfnpst_ObjectVisual(Effect_gpst_ScratchObject)
                                  : nullptr;
    uint32_t *saved = visual ? visual->pul_Table : nullptr;
    if (visual) visual->pul_Table = Effect_gpul_ScratchColors;
    // The geometry is shared, so the sub-material is set again before the draw instead of relying
    // on what an earlier user left.
    Effect_gpst_ScratchGeometry->dst_Element[0].l_MaterialId = 0;
    Effect_DrawScratchFlagged(Effect_C_DrawClear, Effect_C_DrawSet);
    if (visual) visual->pul_Table = saved;
}

// Indices are cut to 16 bits. The longest bolt has 16383 points, so its highest vertex index is 2
// * 16383 + 3 = 32769, which fits.
void SetTriangle(GeometryTriangle *t, int a, int b, int c, int ua, int ub, int uc) {
    *t = {{uint16_t(a), uint16_t(b), uint16_t(c)}, {uint16_t(ua), uint16_t(ub), uint16_t(uc)}, 0};
}

// Splits the band into three quads: a middle in the full colour and a cap at each end whose outer
// edge has zero alpha, so interpolation makes the fade. The caps lie inside the given length and
// do not extend it.
void RenderCapped(const EffectBeam *beam) {
    const MATH_tdst_Vector d = Effect_VecSub(beam->st_End, beam->st_Start);
    // A null direction cannot be given the cap's length below, so such a beam draws nothing.
    if (Vec3_IsNull(&d)) return;
    Effect_ReserveScratchMesh(8, 8, 6, 1);
    const MATH_tdst_Vector s = SideVector(beam->st_Start, beam->st_End, beam->st_SideAxis, beam->f_HalfWidth);
    const float length = Vec3_Length(&d);
    float cap = beam->f_CapLength, inner = length - 2.0f * cap;
    // Caps that would overlap are shortened to meet in the middle. Length 10 with caps of 3 leaves
    // an inner part of 4; with caps of 8 the inner part is 0 and each cap becomes 5.
    if (inner < 0.0f) {
        inner = 0.0f;
        cap = length / 2.0f;
    }
    MATH_tdst_Vector u;
    Vec3_SetLength(&u, &d, cap);
    const MATH_tdst_Vector i0 = Effect_VecAdd(beam->st_Start, u), i1 = Effect_VecSub(beam->st_End, u);
    Geometry *g = Effect_gpst_ScratchGeometry;
    // Corners 0-3 bound the middle part and 4-7 are the outer ends of the caps; the colour loop
    // and the triangle table both depend on this order.
    const MATH_tdst_Vector points[8] = {Effect_VecAdd(i0, s), Effect_VecSub(i0, s), Effect_VecSub(i1, s),
                                        Effect_VecAdd(i1, s), Effect_VecAdd(beam->st_Start, s),
                                        Effect_VecSub(beam->st_Start, s), Effect_VecSub(beam->st_End, s),
                                        Effect_VecAdd(beam->st_End, s)};
    // One texture unit per 10 world units along the beam.
    const float in = inner / 10.0f, c = cap / 10.0f;
    // The coordinate is 0 where the middle part begins, so the start cap runs into negative
    // values. With length 10 and caps of 3 it goes from -0.3 through 0 and 0.4 to 0.7.
    const GEO_tdst_UV uvs[8] = {{0, 0}, {0, 1}, {in, 1}, {in, 0}, {-c, 0}, {-c, 1}, {in + c, 1}, {in + c, 0}};
    for (int i = 0; i < 8; ++i) {
        g->dst_Point[i] = points[i];
        g->dst_UV[i] = uvs[i];
        // Slot 0 of the colour array is the count word, hence the offset of 1. The mask clears the
        // top byte, the alpha, and keeps the rest of the colour.
        Effect_gpul_ScratchColors[1 + i] = i < 4 ? beam->ul_Color : beam->ul_Color & 0x00FFFFFF;
    }
    // Two triangles each for the middle, the start cap and the end cap. The caps reuse the
    // middle's corners, so no seam can open between the parts.
    static constexpr int kTriangles[6][3] = {{0, 1, 2}, {2, 3, 0}, {4, 5, 1}, {1, 0, 4}, {3, 2, 6}, {6, 7, 3}};
    for (int t = 0; t < 6; ++t) {
        const int *v = kTriangles[t];
        SetTriangle(&g->dst_Element[0].dst_Triangle[t], v[0], v[1], v[2], v[0], v[1], v[2]);
    }
    DrawWithObjectColours();
}

// Fraction of the way from a to b, 1 when they meet.
float Fraction(float value, float a, float b) { return b > a ? (value - a) / (b - a) : 1.0f; }

// The first point whose position is at least s (n when none), and the share of
// s between that point's lower and upper neighbours (the start at 0, the end at 1).
int FindSegment(const EffectLightning *bolt, float s, float *fraction) {
    // With points at 0.25, 0.5 and 0.75, s = 0.6 stops at index 2 with a fraction of (0.6 - 0.5) /
    // 0.25 = 0.4. The result is also a segment number: segment b joins vertex pairs b and b + 1,
    // because pair 0 is the bolt's start and point b sits in pair b + 1.
    const int n = bolt->l_Allocated;
    int b = 0;
    while (b < n && bolt->dst_Points[b].f_Position < s) ++b;
    const float low = b == 0 ? 0.0f : bolt->dst_Points[b - 1].f_Position;
    const float high = b == n ? 1.0f : bolt->dst_Points[b].f_Position;
    *fraction = Fraction(s, low, high);
    return b;
}

// Both vertices of pair `to` moved to the share f from pair `from` to pair `from + 1`.
void MovePair(MATH_tdst_Vector *points, int pair, int from, float f) {
    // Both callers move a pair that is itself one of the two being mixed, so the lerp has to work
    // in place.
    for (int side = 0; side < 2; ++side)
        Vec3_Lerp(&points[2 * pair + side], &points[2 * from + side], &points[2 * (from + 1) + side], f);
}

// Both end points behind the camera or outside the same side plane.
bool OutOfView(const EffectLightning *bolt) {
    const DisplayCamera &camera = GFX_gpst_CurrentDisplay->st_Camera;
    MATH_tdst_Vector a, b;
    Matrix_TransformVertex(&a, &camera.st_InverseMatrix, &bolt->st_Start);
    Matrix_TransformVertex(&b, &camera.st_InverseMatrix, &bolt->st_End);
    // Camera-space z is the depth in front of the eye. One end in front is enough to keep the
    // bolt.
    if (a.z < 0.01f && b.z < 0.01f) return true;
    for (const MATH_tdst_Vector *plane : {&camera.st_PlaneLeft, &camera.st_PlaneRight}) {
        const auto side = [plane](const MATH_tdst_Vector &p) { return p.x * plane->x + p.z * plane->z; };
        // Ends outside different planes do not reject the bolt, since the line between them may
        // still cross the view.
        if (side(a) < 0.0f && side(b) < 0.0f) return true;
    }
    return false;
}

void ResetPoints(EffectLightning *bolt) {
    const int n = bolt->l_Allocated;
    // Dividing by n + 1 leaves room for the two ends, which are not stored: three points land at
    // 0.25, 0.5 and 0.75.
    for (int i = 0; i < n; ++i) bolt->dst_Points[i] = {0.0f, 0.0f, float(i + 1) / float(n + 1)};
}

// The nearer of 2^k - 1 and 2^(k+1) - 1, 2^k the largest power of two not above m (ties go up).
int RoundPointCount(int m) {
    // Needs m of at least 1, and then never returns 0. For 10 the choices are 7 and 15 and 7 is
    // nearer; 11 is a tie and gives 15. The limit 16383 is itself 2^14 - 1, so rounding cannot
    // exceed it.
    int power = 1;
    while (power * 2 <= m) power *= 2;
    const int below = power - 1, above = 2 * power - 1;
    return m - below < above - m ? below : above;
}

} // namespace

void *EffectBeam_Create() {
    auto *beam = Effect_NewRecord<EffectBeam>();
    beam->st_Start = {-10, 0, 0};
    beam->st_End = {10, 10, 0};
    beam->st_SideAxis = {0, 0, 1};
    beam->f_HalfWidth = 0.1f;
    beam->ul_Color = 0xFFFFFFFF;
    return beam;
}

int EffectBeam_Render(SpecialEffect *effect) {
    const auto *beam = static_cast<const EffectBeam *>(effect->p_Data);
    if (beam->f_CapLength > 0.0f) {
        RenderCapped(beam);
        return 1;
    }
    Effect_ReserveScratchMesh(4, 4, 2, 1);
    const MATH_tdst_Vector s = SideVector(beam->st_Start, beam->st_End, beam->st_SideAxis, beam->f_HalfWidth);
    Geometry *g = Effect_gpst_ScratchGeometry;
    const MATH_tdst_Vector points[4] = {Effect_VecAdd(beam->st_Start, s), Effect_VecSub(beam->st_Start, s),
                                        Effect_VecSub(beam->st_End, s), Effect_VecAdd(beam->st_End, s)};
    // The texture is stretched once over the whole beam whatever its length, unlike the capped
    // form, which repeats it by distance.
    static constexpr GEO_tdst_UV kUV[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int i = 0; i < 4; ++i) {
        g->dst_Point[i] = points[i];
        g->dst_UV[i] = kUV[i];
        Effect_gpul_ScratchColors[1 + i] = beam->ul_Color;
    }
    SetTriangle(&g->dst_Element[0].dst_Triangle[0], 0, 1, 2, 0, 1, 2);
    SetTriangle(&g->dst_Element[0].dst_Triangle[1], 2, 3, 0, 2, 3, 0);
    DrawWithObjectColours();
    return 1;
}

void *EffectLightning_Create() {
    auto *bolt = Effect_NewRecord<EffectLightning>();
    bolt->st_Start = {-10, -10, 3};
    bolt->st_End = {10, 10, 3};
    bolt->st_Up = {0, 0, 1};
    bolt->f_HalfWidth = 0.1f;
    bolt->f_Amplitude = 2.0f;
    bolt->f_FadeStart = Effect_C_Unlimited;
    bolt->f_EndTime = Effect_C_Unlimited;
    // Only the wanted count is set here; EffectLightning_Render builds the array when it finds
    // that the allocated count differs.
    bolt->l_PointCount = 15;
    bolt->ul_Color = 0xFFFFFFFF;
    return bolt;
}

// Releases just the point array, not the record that holds it.
void EffectLightning_Destroy(void *data) { Mem_Free(static_cast<EffectLightning *>(data)->dst_Points); }

void EffectLightning_Resize(EffectLightning *bolt) {
    const int c = bolt->l_Allocated;
    int m = bolt->l_PointCount;
    // A refused count is set back to the allocated one, so the two agree again and the message is
    // not repeated at every frame.
    if (m > EffectLightning_C_MaxPoints) {
        LOG_Printf("effect: lightning of %d points refused, kept at %d\n", m, c);
        bolt->l_PointCount = c;
        return;
    }
    if (m <= 0) {
        Mem_Free(bolt->dst_Points);
        bolt->dst_Points = nullptr;
        bolt->l_Allocated = bolt->l_PointCount = 0;
        return;
    }
    // The rounded value is written back, so reading the parameter afterwards gives the count
    // really used: asking for 10 leaves 7.
    m = bolt->l_PointCount = RoundPointCount(m);
    if (m == c) return;
    EffectLightningPoint *points = Effect_NewArray<EffectLightningPoint>(m);
    if (c == 0) {
        bolt->dst_Points = points;
        bolt->l_Allocated = m;
        ResetPoints(bolt);
        return;
    }
    // Both counts are one less than a power of two, so the step divides exactly and kept points
    // stay at their place along the bolt. Going from 15 to 7 the step is 2 and the old points 1,
    // 3, 5 up to 13 survive.
    if (m < c) {
        const int step = (c + 1) / (m + 1);
        for (int i = 0; i < m; ++i) points[i] = bolt->dst_Points[step * (i + 1) - 1];
    } else {
        // The reverse mapping: from 7 to 15, the old points go to 1, 3, 5 up to 13.
        // EffectLightning_Randomize computes the positions of the points in between.
        const int step = (m + 1) / (c + 1);
        for (int i = 0; i < c; ++i) points[step * (i + 1) - 1] = bolt->dst_Points[i];
    }
    Mem_Free(bolt->dst_Points);
    bolt->dst_Points = points;
    bolt->l_Allocated = m;
}

// Works from the middle point outwards to the finest level, so both neighbours of a point are
// already updated when it is placed between them. The count must be of the form 2^k - 1: with 5
// points the last level would reach index 6, past the array.
void EffectLightning_Randomize(EffectLightning *bolt) {
    const int n = bolt->l_Allocated;
    int levels = 0;
    while ((n >> levels) != 0) ++levels;
    const EffectLightningPoint start{0.0f, 0.0f, 0.0f}, end{0.0f, 0.0f, 1.0f};
    for (int i = 0; i < levels; ++i) {
        // For 15 points there are 4 levels with strides 8, 4, 2 and 1. The first touches only
        // index 7, the second 3 and 11, the last every even index.
        const int stride = 1 << (levels - 1 - i), count = 1 << i;
        // m is how far a point moves towards its new target and t scales the random offset. With
        // 15 points the middle one moves 1/8 of the way to a target using the full amplitude,
        // while the finest are replaced outright with offsets scaled by 1/8.
        const float m = 1.0f / float(stride), t = 1.0f / float(count);
        const EffectLightningPoint *left = &start;
        for (int j = 0; j < count; ++j) {
            const int index = (2 * j + 1) * stride - 1, rightIndex = (2 * j + 2) * stride - 1;
            // A right neighbour past the array is the bolt's fixed end, just as the first left
            // neighbour is its fixed start.
            const EffectLightningPoint *right = rightIndex >= n ? &end : &bolt->dst_Points[rightIndex];
            EffectLightningPoint &p = bolt->dst_Points[index];
            p.f_Position = (left->f_Position + right->f_Position) / 2.0f;
            const float r = Effect_Random(), r2 = Effect_Random();
            p.f_Angle = (1.0f - m) * p.f_Angle + m * ((left->f_Angle + right->f_Angle) / 2.0f + Effect_TwoPi * t * (2.0f * r - 1.0f));
            p.f_Radius = (1.0f - m) * p.f_Radius +
                         m * ((left->f_Radius + right->f_Radius) / 2.0f + bolt->f_Amplitude * t * r2);
            left = right;
        }
    }
}

// Returns 0 once the end time has passed and 1 otherwise, including when nothing is drawn.
int EffectLightning_Render(SpecialEffect *effect) {
    auto *bolt = static_cast<EffectLightning *>(effect->p_Data);
    const float delta = Effect_FrameDelta();
    bolt->f_Time += delta;
    if (bolt->f_Time > bolt->f_EndTime) return 0;
    if (bolt->l_Allocated != bolt->l_PointCount) EffectLightning_Resize(bolt);
    const int n = bolt->l_Allocated;
    if (n == 0) return 1;
    if (!Effect_OwnerShown(effect) || OutOfView(bolt)) return 1;
    // While the loop is stopped the points are left alone, so the bolt holds its shape.
    if (Effect_LoopRunning()) EffectLightning_Randomize(bolt);
    const bool oneTexture = bolt->l_Options & EffectLightning_C_OneTexture;
    const int pairs = n + 2;
    // n points plus the two ends give n + 2 pairs and n + 1 segments of two triangles. Without the
    // single-texture option, four texture coordinates serve all segments.
    Effect_ReserveScratchMesh(2 * pairs, oneTexture ? 2 * pairs : 4, 2 * n + 2, 1);
    Geometry *g = Effect_gpst_ScratchGeometry;
    const MATH_tdst_Vector d = Effect_VecSub(bolt->st_End, bolt->st_Start);
    MATH_tdst_Vector f;
    // Angles are measured from this axis towards st_Up. st_Up is used at its own length, so it
    // must be a unit vector for the offset to equal the radius.
    Vec3_Cross(&f, &bolt->st_Up, &d);
    Vec3_Normalize(&f, &f);
    // One side vector, taken from the straight axis, serves every pair, so neighbouring segments
    // share their edges exactly.
    const MATH_tdst_Vector s = SideVector(bolt->st_Start, bolt->st_End, bolt->st_Up, bolt->f_HalfWidth);
    for (int k = 0; k < pairs; ++k) {
        MATH_tdst_Vector q = k == 0 ? bolt->st_Start : bolt->st_End;
        float along = k == 0 ? 0.0f : 1.0f;
        if (k > 0 && k <= n) {
            const EffectLightningPoint &p = bolt->dst_Points[k - 1];
            along = p.f_Position;
            q = Effect_VecAdd(bolt->st_Start, Effect_VecScale(d, p.f_Position));
            q = Effect_VecAdd(q, Effect_VecScale(f, std::cos(p.f_Angle) * p.f_Radius));
            q = Effect_VecAdd(q, Effect_VecScale(bolt->st_Up, std::sin(p.f_Angle) * p.f_Radius));
        }
        g->dst_Point[2 * k] = Effect_VecAdd(q, s);
        g->dst_Point[2 * k + 1] = Effect_VecSub(q, s);
        // The two end pairs get colour 0, so the bolt fades in over its first segment and out over
        // its last.
        const uint32_t colour = k == 0 || k == n + 1 ? 0 : bolt->ul_Color;
        Effect_gpul_ScratchColors[1 + 2 * k] = Effect_gpul_ScratchColors[2 + 2 * k] = colour;
        if (oneTexture) {
            g->dst_UV[2 * k] = {along, 0.0f};
            g->dst_UV[2 * k + 1] = {along, 1.0f};
        }
    }
    if (!oneTexture) {
        static constexpr GEO_tdst_UV kUV[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (int i = 0; i < 4; ++i) g->dst_UV[i] = kUV[i];
    }
    bolt->f_Time += delta;
    int first = 0, last = n; // drawn segments first..last
    float fraction;
    // The segment holding the growing tip becomes the last one, and its far pair is pulled back to
    // the tip. At time 1 of 2 with 15 points the tip is at 0.5, exactly on point 7, so segments 0
    // to 7 are drawn.
    if (bolt->f_Time < bolt->f_GrowTime) {
        last = FindSegment(bolt, bolt->f_Time / bolt->f_GrowTime, &fraction);
        MovePair(g->dst_Point, last + 1, last, fraction);
    }
    if (bolt->f_Time > bolt->f_FadeStart) {
        // A fade that ends where it starts leaves nothing to draw.
        if (bolt->f_EndTime <= bolt->f_FadeStart) return 1;
        // The start is eaten away in the same manner: with a fade from 2 to 4, time 3 puts the new
        // start halfway along, and the near pair of that segment moves there.
        first = FindSegment(bolt, (bolt->f_Time - bolt->f_FadeStart) / (bolt->f_EndTime - bolt->f_FadeStart), &fraction);
        MovePair(g->dst_Point, first, first, fraction);
    }
    // When the vanishing start has overtaken the growing tip the count is zero or negative, and
    // nothing is left to draw.
    const int segments = last - first + 1;
    if (segments <= 0) return 1;
    Effect_ReserveElementTriangles(0, 2 * segments);
    // Read after the reservation, which may have had to grow the triangle array.
    GeometryTriangle *t = g->dst_Element[0].dst_Triangle;
    for (int k = first; k <= last; ++k, t += 2) {
        const int u = 2 * k;
        if (oneTexture) {
            SetTriangle(&t[0], u, u + 1, u + 3, u, u + 1, u + 3);
            SetTriangle(&t[1], u + 3, u + 2, u, u + 3, u + 2, u);
        } else {
            // The four shared coordinates put the whole texture on each segment.
            SetTriangle(&t[0], u, u + 1, u + 3, 2, 0, 1);
            SetTriangle(&t[1], u + 3, u + 2, u, 1, 3, 2);
        }
    }
    g->dst_Element[0].l_MaterialId = 0;
    Effect_DrawScratchFlagged(Effect_C_DrawClear, Effect_C_DrawSet);
    return 1;
}

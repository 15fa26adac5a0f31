/*
 * Simulates and draws four small particle effects: puffs, streak particles, spark triangles and
 * wake rings. Each record owns an array whose live elements are packed at the front; hooks or the
 * render append to it, and the render drops expired ones by moving the last into the gap, so the
 * order is not kept. A render ages and moves the elements, reserves the shared scratch mesh for
 * them, writes corners and colours into it and draws it in one call. The mesh belongs to no single
 * effect, so every draw has to fill it anew.
 */
#include "graphics/effects/effect_small_particles.h"

#include <cmath>
#include <cstring>

#include "graphics/camera.h"
#include "graphics/color.h"
#include "graphics/display.h"
#include "graphics/effects/effect.h"
#include "graphics/effects/effect_draw.h"
#include "graphics/engine_links.h"
#include "graphics/geometry.h"
#include "sdk/MATHs/MATHmatrix.h"
#include "sdk/MATHs/MATHscalar.h"

namespace {

// Resizes an owned array to n (n <= 0 frees it), keeping what fits and the
// live count within it; false, with the old size kept, when n particles of
// perItem vertices would not fit the scratch geometry.
template <class T> bool Resize(T **array, int32_t *size, int32_t *count, int n, int perItem, const char *what) {
    const int fitted = Effect_FitCount(n, perItem, what);
    if (fitted < 0) return false;
    *array = Effect_ResizeArray(*array, *size, fitted);
    *size = fitted;
    // Shrinking drops the elements past the new end. Removals reorder the array, so these need not
    // be the youngest.
    if (*count > fitted) *count = fitted;
    return true;
}

// Removes element i by moving the last one into its place.
template <class T> void RemoveAt(T *array, int32_t *count, int i) { array[i] = array[--*count]; }

void DrawQuads(int count) {
    // Other effects build in the same element, so the material is set again for each draw.
    Effect_gpst_ScratchGeometry->dst_Element[0].l_MaterialId = 0;
    if (count > 0) Effect_DrawScratchFlagged(Effect_C_DrawClear, Effect_C_DrawSet);
}

// The square of edge s at p in the plane of a and b: p - a/2 + b/2, p + a/2 + b/2,
// p + a/2 - b/2, p - a/2 - b/2.
void PutSquare(int q, const MATH_tdst_Vector &p, const MATH_tdst_Vector &a, const MATH_tdst_Vector &b,
               uint32_t colour) {
    // With p at the origin, a = (2, 0, 0) and b = (0, 2, 0), the corners are (-1, 1), (1, 1), (1,
    // -1) and (-1, -1) in x and y.
    const MATH_tdst_Vector ha = Effect_VecScale(a, 0.5f), hb = Effect_VecScale(b, 0.5f);
    const MATH_tdst_Vector corners[4] = {Effect_VecAdd(Effect_VecSub(p, ha), hb), Effect_VecAdd(Effect_VecAdd(p, ha), hb),
                                         Effect_VecSub(Effect_VecAdd(p, ha), hb), Effect_VecSub(Effect_VecSub(p, ha), hb)};
    Effect_PutQuad(q, corners, colour);
}

} // namespace

// Puffs ----------------------------------------------------------------------

void *EffectPuffs_Create() {
    auto *puffs = Effect_NewRecord<EffectPuffs>();
    puffs->f_Life = 2.0f;
    puffs->f_Damping = 0.9f;
    puffs->f_StartSize = 0.5f;
    puffs->f_EndSize = 2.0f;
    puffs->ul_StartColor = 0xFFFFFFFF;
    return puffs;
}

void EffectPuffs_Destroy(void *data) { Mem_Free(static_cast<EffectPuffs *>(data)->dst_Puffs); }

int EffectPuffs_Render(SpecialEffect *effect) {
    auto *r = static_cast<EffectPuffs *>(effect->p_Data);
    const float total = Effect_FrameDelta() + r->f_Carry;
    // Time is spent in whole steps of 1/60 second and the rest is carried over. A total of 0.04
    // gives n = 2, 0.0333 seconds stepped and about 0.0067 kept for the next frame.
    const int n = int(total * 60.0f);
    const float stepped = float(n) / 60.0f;
    r->f_Carry = total - stepped;
    if (n > 0) {
        for (int i = 0; i < r->l_Count;) {
            EffectPuff &puff = r->dst_Puffs[i];
            puff.f_Age += stepped;
            if (puff.f_Age >= r->f_Life) {
                // The index stays where it is, because the element moved into this place has not
                // been stepped yet.
                RemoveAt(r->dst_Puffs, &r->l_Count, i);
                continue;
            }
            for (int k = 0; k < n; ++k) {
                Vec3_AddScaled(&puff.st_Position, &puff.st_Position, &puff.st_Velocity, 1.0f / 60.0f);
                // The damping factor applies per 1/60 second step, so the slowdown does not depend
                // on the frame rate.
                Vec3_Scale(&puff.st_Velocity, r->f_Damping);
            }
            ++i;
        }
    }
    // Hidden puffs have still aged and moved by now; only the drawing is left out. The effect
    // never ends by itself.
    if (!Effect_OwnerShown(effect) || r->l_Count == 0) return 1;
    const MATH_tdst_Matrix &camera = GFX_gpst_CurrentDisplay->st_Camera.st_Matrix;
    // The squares are spanned by two axes of the camera matrix, so they turn with the view.
    const MATH_tdst_Vector x{camera.Ix, camera.Iy, camera.Iz}, y{camera.Jx, camera.Jy, camera.Jz};
    Effect_ReserveScratchMesh(4 * r->l_Count, 4 * r->l_Count, 2 * r->l_Count, 1);
    for (int i = 0; i < r->l_Count; ++i) {
        const EffectPuff &puff = r->dst_Puffs[i];
        // With the default sizes and a life of 2, an age of 0.5 gives f = 0.25 and a size of 0.5 +
        // 1.5 * 0.25 = 0.875. A life of 0 would divide by zero, hence the test.
        const float f = r->f_Life != 0.0f ? puff.f_Age / r->f_Life : 0.0f;
        const float size = r->f_StartSize + (r->f_EndSize - r->f_StartSize) * f;
        PutSquare(i, puff.st_Position, Effect_VecScale(x, size), Effect_VecScale(y, size),
                  Color_Lerp(r->ul_StartColor, r->ul_EndColor, f));
    }
    DrawQuads(r->l_Count);
    return 1;
}

void EffectPuffs_IntHook(void *data, int number, int32_t value) {
    auto *r = static_cast<EffectPuffs *>(data);
    if (number == 6100) {
        Resize(&r->dst_Puffs, &r->l_Capacity, &r->l_Count, value, 4, "puff capacity");
    } else if (number == 6103 && r->l_Count < r->l_Capacity) {
        // The new puff copies the position and velocity the record holds at this moment, so they
        // have to be written before 6103. A full array ignores the request.
        r->dst_Puffs[r->l_Count++] = {r->st_Position, r->st_Velocity, 0.0f};
    }
}

// Streak particles -------------------------------------------------------------

void *EffectStreakParticles_Create() {
    auto *r = Effect_NewRecord<EffectStreakParticles>();
    r->st_Direction = {0, 0, 1};
    r->st_Acceleration = {0, 0, -2};
    r->f_SpeedMin = 2.0f;
    r->f_SpeedMax = 4.0f;
    r->f_Damping = 0.9f;
    r->f_MaxWidth = 2.0f;
    r->f_LifeMin = 1.0f;
    r->f_LifeMax = 2.0f;
    r->f_Stretch = 1.0f;
    r->f_Interval = 0.1f;
    r->ul_Color = 0xFFFFFFFF;
    return r;
}

void EffectStreakParticles_Destroy(void *data) { Mem_Free(static_cast<EffectStreakParticles *>(data)->dst_Particles); }

namespace {

void EmitStreaks(EffectStreakParticles *r) {
    r->f_Timer -= Effect_FrameDelta();
    // A long frame emits several particles: with an interval of 0.1, a timer of 0.02 and a delta
    // of 0.25 it runs -0.23, -0.13, -0.03, 0.07 and emits three. While the array is full the timer
    // keeps falling, so the backlog comes out as places free up. With an interval of 0 or less
    // only the count test ends the loop.
    while (r->f_Timer < 0.0f && r->l_Count < r->l_Allocated) {
        r->f_Timer += r->f_Interval;
        const MATH_tdst_Vector z{0, 0, 1}, y{0, 1, 0};
        MATH_tdst_Vector p, q;
        Vec3_Cross(&p, &z, &r->st_Direction);
        // A direction along z has no cross product with z; y is perpendicular to it and serves
        // instead.
        if (Vec3_IsNull(&p)) p = y;
        Vec3_Normalize(&p, &p);
        Vec3_Cross(&q, &p, &r->st_Direction);
        Vec3_Normalize(&q, &q);
        const float theta = Math_RandomFloat(-r->f_ConeAngle, r->f_ConeAngle);
        const float phi = Effect_Random() * Effect_TwoPi;
        const float speed = Math_RandomFloat(r->f_SpeedMin, r->f_SpeedMax);
        const float st = Math_FastSin(theta), ct = Math_FastCos(theta);
        // p and q span the plane across the direction: theta tilts the velocity away from the
        // direction and phi turns it around. The direction is used at its own length, so the speed
        // comes out as drawn only for a unit vector.
        MATH_tdst_Vector v = Effect_VecScale(p, st * Math_FastCos(phi));
        Vec3_AddScaled(&v, &v, &q, st * Math_FastSin(phi));
        Vec3_AddScaled(&v, &v, &r->st_Direction, ct);
        EffectStreakParticle &particle = r->dst_Particles[r->l_Count++];
        particle = {0, r->st_Position, Effect_VecScale(v, speed), Math_RandomFloat(r->f_LifeMin, r->f_LifeMax), 0.0f};
    }
}

// One frame of the particle: false when it is removed; otherwise its strip's
// start and end, width and colour.
bool StepStreak(EffectStreakParticles *r, EffectStreakParticle &p, MATH_tdst_Vector *start, MATH_tdst_Vector *end,
                float *width, uint32_t *colour) {
    const float delta = Effect_FrameDelta();
    p.f_Life -= delta;
    if (p.f_Life < 0.0f) {
        // The first expiry can start a fade, which is a second life of random length; expiry
        // during the fade, or without the option, removes the particle.
        if ((p.ul_Flags & EffectStreak_C_Fading) || !(r->l_Options & EffectStreak_C_FadeOut)) return false;
        const float d = Math_RandomFloat(r->f_FadeMin, r->f_FadeMax);
        if (d <= 0.0f) return false;
        // Added rather than assigned, so the time overshot counts towards the fade: a life of
        // -0.01 and a fade of 0.5 leave 0.49, and a rate of 2 scales the colour by 0.98.
        p.f_Life += d;
        p.f_FadeRate = 1.0f / d;
        p.ul_Flags |= EffectStreak_C_Fading;
    }
    float t = delta;
    // Stops while up to 1/30 second is left, so that the last move, which becomes the strip, is
    // not a tiny remainder. A delta of 0.06 takes two steps and leaves about 0.027; a delta below
    // 1/30 is left whole.
    while (t >= 1.0f / 30.0f) {
        Vec3_AddScaled(&p.st_Position, &p.st_Position, &p.st_Velocity, 1.0f / 60.0f);
        Vec3_AddScaled(&p.st_Velocity, &p.st_Velocity, &r->st_Acceleration, 1.0f / 60.0f);
        Vec3_Scale(&p.st_Velocity, r->f_Damping);
        t -= 1.0f / 60.0f;
    }
    *start = p.st_Position;
    Vec3_AddScaled(&p.st_Position, &p.st_Position, &p.st_Velocity, t);
    *end = p.st_Position;
    Vec3_AddScaled(&p.st_Velocity, &p.st_Velocity, &r->st_Acceleration, t);
    Vec3_Scale(&p.st_Velocity, r->f_Damping);
    const float s = r->f_Stretch;
    // Points from the end back to the start, which fixes the signs in the stretch modes below.
    const MATH_tdst_Vector d = Effect_VecSub(*start, *end);
    float length2 = Vec3_SquaredLength(&d);
    switch (r->l_Options & EffectStreak_C_StretchMode) {
    // Mode 0 keeps the start and moves the end: with s = 2 the end goes one more d forward and the
    // strip doubles. Mode 1 stretches both ways about the middle, mode 2 keeps the end, and mode 3
    // leaves the strip as it is.
    case 0: *end = Effect_VecAdd(*end, Effect_VecScale(d, 1.0f - s)); break;
    case 1:
        *start = Effect_VecAdd(*start, Effect_VecScale(d, (s - 1.0f) / 2.0f));
        *end = Effect_VecSub(*end, Effect_VecScale(d, (s - 1.0f) / 2.0f));
        break;
    case 2: *start = Effect_VecAdd(*start, Effect_VecScale(d, s - 1.0f)); break;
    default: break;
    }
    if ((r->l_Options & EffectStreak_C_StretchMode) != 3) length2 *= s;
    *width = length2 < r->f_MaxWidth * r->f_MaxWidth ? std::sqrt(length2) : r->f_MaxWidth;
    *colour = (p.ul_Flags & EffectStreak_C_Fading) ? Color_Scale(r->ul_Color, p.f_Life * p.f_FadeRate) : r->ul_Color;
    Vec3_AddScaled(&p.st_Velocity, &p.st_Velocity, &r->st_Acceleration, delta);
    Vec3_Scale(&p.st_Velocity, r->f_Damping);
    return true;
}

} // namespace

int EffectStreakParticles_Render(SpecialEffect *effect) {
    auto *r = static_cast<EffectStreakParticles *>(effect->p_Data);
    // l_Capacity is only a request until here. When it cannot be met it is set back to the size in
    // use, so the resize is not tried again each frame.
    if (r->l_Allocated != r->l_Capacity &&
        !Resize(&r->dst_Particles, &r->l_Allocated, &r->l_Count, r->l_Capacity, 4, "streak particle capacity"))
        r->l_Capacity = r->l_Allocated;
    if (r->l_Allocated == 0) return 1;
    // Read before emission, so the render that fills the array and sets the flag still goes on;
    // only a later one can end the effect.
    const bool over = r->l_Options & EffectStreak_C_EmissionOver;
    if (!over) {
        EmitStreaks(r);
        if (r->l_Count >= r->l_Allocated && (r->l_Options & EffectStreak_C_StopWhenFull))
            r->l_Options |= EffectStreak_C_EmissionOver;
    }
    // The strips' start and end points, widths and colours wait in the
    // scratch vertices (4 per particle) until the camera-facing strips are built.
    Effect_ReserveScratchMesh(4 * r->l_Count, 4 * r->l_Count, 2 * r->l_Count, 1);
    MATH_tdst_Vector *point = Effect_gpst_ScratchGeometry ? Effect_gpst_ScratchGeometry->dst_Point : nullptr;
    for (int i = 0; i < r->l_Count;) {
        float width;
        uint32_t colour;
        if (!StepStreak(r, r->dst_Particles[i], &point[4 * i], &point[4 * i + 1], &width, &colour)) {
            // The particle moved into place i is stepped next and writes the same four vertices,
            // so particles and waiting strips keep the same index.
            RemoveAt(r->dst_Particles, &r->l_Count, i);
            continue;
        }
        point[4 * i + 2].x = width;
        // Colours start at index 1, because entry 0 of the scratch colours holds the vertex count.
        Effect_gpul_ScratchColors[1 + 4 * i] = colour;
        ++i;
    }
    if (over && r->l_Count == 0) return 0;
    if (!Effect_OwnerShown(effect) || r->l_Count == 0) return 1;
    // Brings the mesh's counts down to the particles left. The count can only have fallen since
    // the first reserve, so no array is replaced and the waiting values survive.
    Effect_ReserveScratchMesh(4 * r->l_Count, 4 * r->l_Count, 2 * r->l_Count, 1);
    point = Effect_gpst_ScratchGeometry->dst_Point;
    const MATH_tdst_Vector &eye = GFX_gpst_CurrentDisplay->st_Camera.st_Matrix.T;
    for (int i = 0; i < r->l_Count; ++i) {
        // Copied out first, because the finished corners go into the same vertices that hold these
        // values.
        const MATH_tdst_Vector start = point[4 * i], end = point[4 * i + 1];
        const float width = point[4 * i + 2].x;
        const uint32_t colour = Effect_gpul_ScratchColors[1 + 4 * i];
        const MATH_tdst_Vector a = Effect_VecSub(end, eye), b = Effect_VecSub(end, start);
        MATH_tdst_Vector h;
        // Perpendicular to both the strip and the line from the eye, so the strip shows its full
        // width to the camera, half on each side.
        Vec3_Cross(&h, &b, &a);
        Vec3_SetLength(&h, &h, width / 2.0f);
        const MATH_tdst_Vector corners[4] = {Effect_VecAdd(start, h), Effect_VecAdd(end, h), Effect_VecSub(end, h),
                                             Effect_VecSub(start, h)};
        Effect_PutQuad(i, corners, colour);
    }
    DrawQuads(r->l_Count);
    return 1;
}

// Spark triangles ----------------------------------------------------------------

void *EffectSparkTriangles_Create() { return Effect_NewRecord<EffectSparkTriangles>(); }

void EffectSparkTriangles_Destroy(void *data) { Mem_Free(static_cast<EffectSparkTriangles *>(data)->dst_Sparks); }

int EffectSparkTriangles_Render(SpecialEffect *effect) {
    auto *r = static_cast<EffectSparkTriangles *>(effect->p_Data);
    if (r->l_Count == 0) return 1;
    // Fixed before the loop, because removals lower l_Count while the mesh still needs a triangle
    // for every spark met.
    const int drawn = r->l_Count;
    Effect_ReserveScratchMesh(3 * drawn, 3, drawn, 1);
    Geometry *geometry = Effect_gpst_ScratchGeometry;
    static constexpr GEO_tdst_UV kUV[3] = {{0, 0}, {1, 0}, {1, 1}};
    for (int i = 0; i < 3; ++i) geometry->dst_UV[i] = kUV[i];
    const float delta = Effect_FrameDelta();
    const MATH_tdst_Vector z{0, 0, 1};
    // A removed spark is still drawn: the output runs over every spark met.
    int i = 0;
    // Each pass either removes spark i, which brings in one not yet met, or steps past it, so all
    // the sparks are visited exactly once.
    for (int out = 0; out < drawn; ++out) {
        EffectSpark &spark = r->dst_Sparks[i];
        // A spark of no life is drawn at its start, then removed.
        const float f = spark.f_Life != 0.0f ? spark.f_Age / spark.f_Life : 0.0f;
        const uint32_t colour = Color_Lerp(spark.ul_Color, 0, f);
        const float size = spark.f_StartSize + (spark.f_EndSize - spark.f_StartSize) * f;
        // Only x and y are moved; a spark keeps its height whatever the z of its velocity.
        spark.st_Position.x += delta * spark.st_Velocity.x;
        spark.st_Position.y += delta * spark.st_Velocity.y;
        MATH_tdst_Vector a, c;
        Vec3_Normalize(&a, &spark.st_Velocity);
        // a points backwards along the flight with the spark's current size as its length, and c
        // goes sideways. For a velocity along x, size 2 and width 0.5, a is (-2, 0, 0) and c has
        // length 1.
        Vec3_Scale(&a, -size);
        Vec3_Cross(&c, &a, &z);
        Vec3_Scale(&c, spark.f_Width);
        const MATH_tdst_Vector &p = spark.st_Position, half = Effect_VecScale(a, 0.5f);
        MATH_tdst_Vector *corner = geometry->dst_Point + 3 * out;
        corner[0] = Effect_VecAdd(Effect_VecSub(p, half), c);
        corner[1] = Effect_VecAdd(Effect_VecAdd(p, half), c);
        corner[2] = Effect_VecAdd(p, half);
        for (int k = 0; k < 3; ++k) Effect_gpul_ScratchColors[1 + 3 * out + k] = colour;
        const uint16_t v = uint16_t(3 * out);
        // Every triangle has its own three vertices but shares the three UVs written above.
        geometry->dst_Element[0].dst_Triangle[out] = {{v, uint16_t(v + 1), uint16_t(v + 2)}, {0, 1, 2}, 0};
        spark.f_Age += delta;
        // Tested after drawing and ageing, so the spark gets a last triangle in the frame in which
        // its life runs out.
        if (spark.f_Age > spark.f_Life) RemoveAt(r->dst_Sparks, &r->l_Count, i);
        else ++i;
    }
    geometry->dst_Element[0].l_MaterialId = 0;
    Effect_DrawScratchFlagged(0, Effect_C_DrawSet);
    return 1;
}

void EffectSparkTriangles_IntHook(void *data, int number, int field, int32_t value) {
    auto *r = static_cast<EffectSparkTriangles *>(data);
    if (number != 10102) {
        // field is a byte offset into EffectSpark and is not checked here: the caller must pass
        // one with room for four bytes. Without a spark the value is dropped.
        if (r->l_Count > 0) std::memcpy(reinterpret_cast<uint8_t *>(&r->dst_Sparks[r->l_Count - 1]) + field, &value, 4);
        return;
    }
    // The array follows the capacity, also when it changed after the first spark.
    if (r->l_Allocated != r->l_Capacity &&
        !Resize(&r->dst_Sparks, &r->l_Allocated, &r->l_Count, r->l_Capacity, 3, "spark capacity"))
        r->l_Capacity = r->l_Allocated;
    if (r->l_Count < r->l_Allocated) r->dst_Sparks[r->l_Count++] = {};
    // Also reached when the array is full: no spark is added then, and the last one starts its
    // life again and takes the field writes that follow.
    if (r->l_Count > 0) r->dst_Sparks[r->l_Count - 1].f_Age = 0.0f;
}

// Writes to the last spark in the array. That is the newest one only until a render removes a
// spark and reorders them, so a new spark's fields belong directly after its 10102.
void EffectSparkTriangles_FloatHook(void *data, int field, float value) {
    auto *r = static_cast<EffectSparkTriangles *>(data);
    if (r->l_Count > 0) std::memcpy(reinterpret_cast<uint8_t *>(&r->dst_Sparks[r->l_Count - 1]) + field, &value, 4);
}

void EffectSparkTriangles_VectorHook(void *data, int field, const MATH_tdst_Vector *value) {
    auto *r = static_cast<EffectSparkTriangles *>(data);
    if (r->l_Count > 0)
        std::memcpy(reinterpret_cast<uint8_t *>(&r->dst_Sparks[r->l_Count - 1]) + field, value, sizeof *value);
}

// Wake rings ---------------------------------------------------------------------

void *EffectWakeRings_Create(OBJ_tdst_GameObject *owner) {
    const MATH_tdst_Matrix *matrix = owner ? GFX_gst_EngineLinks.pfnpst_ObjectMatrix(owner, -1) : nullptr;
    // No record is made without an owner matrix, so callers have to expect null.
    if (!matrix) return nullptr;
    auto *r = Effect_NewRecord<EffectWakeRings>();
    r->st_Position = matrix->T;
    r->st_AxisA = {-matrix->Jx, -matrix->Jy, -matrix->Jz};
    r->st_AxisB = {matrix->Kx, matrix->Ky, matrix->Kz};
    r->f_Life = 5.0f;
    r->f_Growth = 1.0f;
    r->f_Interval = 0.2f;
    r->f_DriftSpeed = 1.0f;
    r->ul_YoungColor = 0xFFFFFFFF;
    return r;
}

void EffectWakeRings_Destroy(void *data) { Mem_Free(static_cast<EffectWakeRings *>(data)->dst_Rings); }

int EffectWakeRings_Render(SpecialEffect *effect) {
    auto *r = static_cast<EffectWakeRings *>(effect->p_Data);
    const float delta = Effect_FrameDelta();
    const MATH_tdst_Matrix *owner =
        effect->pst_Owner ? GFX_gst_EngineLinks.pfnpst_ObjectMatrix(effect->pst_Owner, -1) : nullptr;
    // A negative interval, the stop flag or a missing owner matrix holds back new rings, while
    // those already dropped go on below.
    if (r->f_Interval >= 0.0f && !(r->ul_Flags & EffectWake_C_Stopped) && owner) {
        r->f_Timer += delta;
        // With an interval of 0.2 a timer of 0.45 drops two rings and keeps 0.05. Rings dropped in
        // one frame share the owner's current place. While the array is full the timer keeps
        // growing.
        while (r->f_Timer > r->f_Interval && r->l_Count < r->l_Capacity) {
            r->dst_Rings[r->l_Count++] = {owner->T, {-owner->Jx, -owner->Jy, -owner->Jz},
                                          {owner->Kx, owner->Ky, owner->Kz}, r->f_Life};
            const float step = r->f_Interval;
            r->f_Timer -= step;
            // An interval of 0 drops a single ring.
            if (step == 0.0f) {
                // A negative interval fails the test above on later frames, so no more rings
                // follow until a new interval is written.
                r->f_Interval = -1.0f;
                break;
            }
        }
    }
    for (int i = 0; i < r->l_Count;) {
        EffectWakeRing &ring = r->dst_Rings[i];
        // Rings dropped in this frame are aged and moved too, so a ring is never drawn at size 0
        // unless the delta or the growth is 0.
        ring.f_LifeLeft -= delta;
        if (ring.f_LifeLeft < 0.0f) {
            RemoveAt(r->dst_Rings, &r->l_Count, i);
            continue;
        }
        Vec3_AddScaled(&ring.st_Position, &ring.st_Position, &ring.st_AxisA, delta * r->f_DriftSpeed);
        ++i;
    }
    // Only a stopped effect whose last ring has gone reports its end; otherwise an empty one waits
    // for new rings.
    if (r->l_Count == 0) return (r->ul_Flags & EffectWake_C_Stopped) ? 0 : 1;
    if (!Effect_OwnerShown(effect)) return 1;
    Effect_ReserveScratchMesh(4 * r->l_Count, 4 * r->l_Count, 2 * r->l_Count, 1);
    for (int i = 0; i < r->l_Count; ++i) {
        const EffectWakeRing &ring = r->dst_Rings[i];
        // The edge length grows with the ring's age: a life of 5 with 3 left and a growth of 1
        // gives 2.
        const float size = (r->f_Life - ring.f_LifeLeft) * r->f_Growth;
        MATH_tdst_Vector e1 = Effect_VecScale(ring.st_AxisB, size), e2;
        // Crossing with the drift axis puts the square across the direction in which the ring
        // drifts.
        Vec3_Cross(&e2, &ring.st_AxisA, &e1);
        // This is the share of life left, running from 1 to 0, the reverse of the puffs' f, which
        // is why the old colour is passed first.
        const float f = r->f_Life != 0.0f ? ring.f_LifeLeft / r->f_Life : 0.0f;
        PutSquare(i, ring.st_Position, e1, e2, Color_Lerp(r->ul_OldColor, r->ul_YoungColor, f));
    }
    DrawQuads(r->l_Count);
    return 1;
}

void EffectWakeRings_IntHook(void *data, int number, int32_t value) {
    auto *r = static_cast<EffectWakeRings *>(data);
    if (number != 20100) return;
    // -1 is kept apart from the capacities: it stops new rings but leaves the array alone, so the
    // rings present can live out. Another value of 0 or less frees the array at once.
    if (value == -1) r->ul_Flags |= EffectWake_C_Stopped;
    else Resize(&r->dst_Rings, &r->l_Capacity, &r->l_Count, value, 4, "wake ring capacity");
}

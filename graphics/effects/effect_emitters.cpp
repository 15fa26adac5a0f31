/*
 * Simulates and draws two kinds of camera-facing particle effect: an emitter with a colour ramp,
 * wind and damping, and a plainer debris shower. Numbered hooks fill each record, and setting the
 * capacity allocates its particle slots. Each render call emits into free slots, counts the live
 * ones, writes their quads into the shared scratch mesh, draws them, and then advances the motion.
 * The last function combines four emitters into one explosion by sending parameters under the same
 * hook numbers.
 */
#include "graphics/effects/effect_emitters.h"

#include "base/log.h"
#include "graphics/camera.h"
#include "graphics/color.h"
#include "graphics/display.h"
#include "graphics/effects/effect.h"
#include "graphics/effects/effect_draw.h"
#include "graphics/engine_links.h"
#include "graphics/geometry.h"
#include "sdk/MATHs/MATHmatrix.h"
#include "sdk/MATHs/MATHscalar.h"

// One table shared by all the emitters and indexed by particle slot modulo 256. Creating an
// emitter refills it, so the ageing rates of emitters already running change as well.
float Effect_gaf_RandomFactors[256];

namespace {

constexpr float kEmitterSubStep = 0.02f;

// Runs step(dt) in sub-steps of 0.02 s and one of the remainder.
template <class Step> void StepFrame(float delta, Step step) {
    // A delta of 0.05 runs as 0.02, 0.02 and 0.01. The test is strict, so a delta of exactly 0.02
    // is a single step. A delta of 0 still calls step once, with 0.
    while (delta > kEmitterSubStep) {
        step(kEmitterSubStep);
        delta -= kEmitterSubStep;
    }
    step(delta);
}

// Draws each component on its own, so results fill the box between the two corners rather than the
// line joining them.
MATH_tdst_Vector RandomIn(const MATH_tdst_Vector &low, const MATH_tdst_Vector &high) {
    MATH_tdst_Vector v;
    v.x = Math_RandomFloat(low.x, high.x);
    v.y = Math_RandomFloat(low.y, high.y);
    v.z = Math_RandomFloat(low.z, high.z);
    return v;
}

// Turns a loss per sub-step into the fraction that is kept: (0.1, 0.1, 0.5) becomes (0.9, 0.9,
// 0.5), ready for MultiplyEach.
MATH_tdst_Vector OneMinus(const MATH_tdst_Vector &v) { return {1.0f - v.x, 1.0f - v.y, 1.0f - v.z}; }

void MultiplyEach(MATH_tdst_Vector *v, const MATH_tdst_Vector &k) {
    v->x *= k.x;
    v->y *= k.y;
    v->z *= k.z;
}

// Where particles start: the emitter position, plus the owner's translation
// for owner-relative effects.
MATH_tdst_Vector EmitPoint(const SpecialEffect *effect, const MATH_tdst_Vector &position) {
    if (!(effect->uw_State & Effect_State_OwnerRelative) || !effect->pst_Owner) return position;
    const MATH_tdst_Matrix *matrix = GFX_gst_EngineLinks.pfnpst_ObjectMatrix(effect->pst_Owner, -1);
    // Only the translation is added; the owner's rotation does not turn the offset. Without a
    // matrix the position is used unchanged.
    return matrix ? Effect_VecAdd(position, matrix->T) : position;
}

// The scratch mesh for count particle quads sharing four texture coordinates,
// in the type's sub-material.
void ReserveParticles(int count, int materialIndex) {
    // Each particle takes four points and two triangles, while the four texture coordinates and
    // the single element serve them all. This must run before PutParticle, with a count equal to
    // the number of quads that will be written.
    Effect_ReserveScratchMesh(4 * count, 4, 2 * count, 1);
    static constexpr GEO_tdst_UV kUV[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    Geometry *geometry = Effect_gpst_ScratchGeometry;
    for (int i = 0; i < 4; ++i) geometry->dst_UV[i] = kUV[i];
    geometry->dst_Element[0].l_MaterialId = materialIndex;
}

// Quad k at p with half-size s along (u, v): corners p + su + sv, p + su - sv,
// p - su - sv, p - su + sv; triangles (0,1,2) and (0,2,3).
void PutParticle(int k, const MATH_tdst_Vector &p, float s, const MATH_tdst_Vector &u, const MATH_tdst_Vector &v,
                 uint32_t colour) {
    Geometry *geometry = Effect_gpst_ScratchGeometry;
    const MATH_tdst_Vector su = Effect_VecScale(u, s), sv = Effect_VecScale(v, s);
    MATH_tdst_Vector *corner = geometry->dst_Point + 4 * k;
    corner[0] = Effect_VecAdd(Effect_VecAdd(p, su), sv);
    corner[1] = Effect_VecSub(Effect_VecAdd(p, su), sv);
    corner[2] = Effect_VecSub(Effect_VecSub(p, su), sv);
    corner[3] = Effect_VecAdd(Effect_VecSub(p, su), sv);
    // Point colours start at index 1 of the scratch array, one past the point index. For k = 2 the
    // points are 8 to 11, the colours 9 to 12 and the triangles 4 and 5.
    for (int i = 0; i < 4; ++i) Effect_gpul_ScratchColors[1 + 4 * k + i] = colour;
    // Point indices are 16 bits wide, so 4 * k + 3 must stay within 65535; SetCapacity's check on
    // the quad count bounds k.
    const uint16_t a = uint16_t(4 * k);
    GeometryTriangle *triangles = geometry->dst_Element[0].dst_Triangle;
    triangles[2 * k] = {{a, uint16_t(a + 1), uint16_t(a + 2)}, {0, 1, 2}, 0};
    triangles[2 * k + 1] = {{a, uint16_t(a + 2), uint16_t(a + 3)}, {0, 2, 3}, 0};
}

// Every slot starts out free, because the emit functions only take slots marked so.
template <class Particle> Particle *NewParticles(int capacity) {
    Particle *particles = Effect_NewArray<Particle>(capacity);
    for (int i = 0; i < capacity; ++i) particles[i].uw_Free = 1;
    return particles;
}

// A new capacity discards every particle; a capacity whose quads would pass
// the scratch geometry's limit is refused.
template <class Record, class Particle> void SetCapacity(Record *record, int32_t value, const char *what) {
    const int capacity = Effect_FitCount(value, 4, what);
    // A negative count means refusal: the old particles, capacity and floor all stay as they were.
    if (capacity < 0) return;
    Mem_Free(record->dst_Particles);
    record->dst_Particles = NewParticles<Particle>(capacity);
    record->l_Capacity = capacity;
    // The floor is reset too, so a floor must be set after the capacity or it is lost.
    record->f_Floor = EffectEmitter_C_NoFloor;
}

// Emits every particle that has fallen due since the last call, one per free slot, all from the
// same origin. With an interval of 0.01 and the clock 0.035 past the next emission, four particles
// start. When no slot is free the due time does not advance, so the emission stays owed until
// slots free up.
void Emit13(SpecialEffect *effect, EffectParticleEmitter *e) {
    e->f_Clock += Effect_FrameDelta();
    // A budget of 0 stops emission. A negative budget is never counted down and so sets no limit.
    if (e->f_NextEmission > e->f_Clock || e->l_Budget == 0) return;
    const MATH_tdst_Vector origin = EmitPoint(effect, e->st_Position);
    for (int i = 0; i < e->l_Capacity; ++i) {
        EffectEmitterParticle &p = e->dst_Particles[i];
        if (!p.uw_Free) continue;
        p.st_Position = origin;
        p.ul_Color = e->ul_ColorStart;
        p.f_Growth = Math_RandomFloat(e->f_GrowthMin, e->f_GrowthMax);
        // The emitter's own velocity only tilts the direction: after normalising, the speed comes
        // from the speed range alone.
        MATH_tdst_Vector d = Effect_VecAdd(RandomIn(e->st_DirectionMin, e->st_DirectionMax), e->st_Velocity);
        Vec3_Normalize(&d, &d);
        p.st_Velocity = Effect_VecScale(d, Math_RandomFloat(e->f_SpeedMin, e->f_SpeedMax));
        p.uw_Orientation = uint16_t(Effect_Random() * 255.0f);
        p.f_FallSpeed = 0.0f;
        p.f_Age = 0.0f;
        p.uw_Free = 0;
        p.f_Size = Math_RandomFloat(e->f_SizeMin, e->f_SizeMax);
        if (e->l_Budget > 0) --e->l_Budget;
        e->f_NextEmission += e->f_Interval;
        if (e->f_NextEmission > e->f_Clock || e->l_Budget == 0) break;
    }
}

void Step13(EffectParticleEmitter *e, float dt) {
    for (int i = 0; i < e->l_Capacity; ++i) {
        EffectEmitterParticle &p = e->dst_Particles[i];
        if (p.uw_Free) continue;
        const float age = p.f_Age;
        // Age picks the colour phase: start to middle during the first time, middle to end during
        // the second, and after both the slot is freed. With times 0.3 and 1.4, age 1.0 lies
        // halfway through the second phase.
        if (age <= e->f_Time1) {
            p.ul_Color = Color_Lerp(e->ul_ColorStart, e->ul_ColorMiddle, age * e->f_InverseTime1);
        } else if (age <= e->f_Time1 + e->f_Time2) {
            p.ul_Color = Color_Lerp(e->ul_ColorMiddle, e->ul_ColorEnd, (age - e->f_Time1) * e->f_InverseTime2);
        } else {
            p.uw_Free = 1;
            // Live13 also counts a free slot whose colour is not 0, so clearing the colour is what
            // removes the particle from the next count and draw.
            p.ul_Color = 0;
        }
        // Wind shifts the position without entering the particle's velocity, so damping never
        // reduces it. Fall speed is also held apart, which leaves gravity undamped.
        p.st_Position.x += dt * (e->st_Wind.x + p.st_Velocity.x);
        p.st_Position.y += dt * (e->st_Wind.y + p.st_Velocity.y);
        p.st_Position.z += dt * (e->st_Wind.z + p.st_Velocity.z + p.f_FallSpeed);
        // On reaching the floor the particle is put back on it, a tenth of the fall speed is
        // returned upwards and the rest of the velocity is halved. A fall speed of -2 becomes 0.2.
        if (e->f_Floor >= p.st_Position.z) {
            p.st_Position.z = e->f_Floor;
            p.f_FallSpeed *= -0.1f;
            Vec3_Scale(&p.st_Velocity, 0.5f);
        }
        p.f_Size += dt * p.f_Growth;
        // The keep factors apply once per sub-step and are not scaled by dt, so changing
        // kEmitterSubStep also changes how strongly motion and growth are damped.
        MultiplyEach(&p.st_Velocity, e->st_ParticleKeep);
        p.f_FallSpeed += dt * e->f_Gravity;
        p.f_Growth *= e->f_GrowthKeep;
        // Each slot ages at its own rate. With a factor of 0.5 and a spread of 2 the particle ages
        // twice as fast as the clock; with no spread all slots age alike.
        p.f_Age += dt * (1.0f + Effect_gaf_RandomFactors[i & 255] * e->f_AgeSpread);
    }
    // The emitter itself drifts and slows here, after its particles, so the new position affects
    // only later emissions.
    Vec3_AddScaled(&e->st_Position, &e->st_Position, &e->st_Velocity, dt);
    MultiplyEach(&e->st_Velocity, e->st_Keep);
}

bool Live13(const EffectEmitterParticle &p) { return !p.uw_Free || p.ul_Color != 0; }

// Works like Emit13 but has no budget, and the velocity is drawn directly from its box, without
// normalising or a separate speed.
void Emit22(SpecialEffect *effect, EffectDebris *d) {
    d->f_Clock += Effect_FrameDelta();
    const MATH_tdst_Vector origin = EmitPoint(effect, d->st_Position);
    for (int i = 0; i < d->l_Capacity && d->f_NextEmission <= d->f_Clock; ++i) {
        EffectDebrisParticle &p = d->dst_Particles[i];
        if (!p.uw_Free) continue;
        p.st_Position = origin;
        p.st_Velocity = RandomIn(d->st_VelocityMin, d->st_VelocityMax);
        p.f_Size = Math_RandomFloat(d->f_SizeMin, d->f_SizeMax);
        p.uw_Orientation = 0;
        p.f_Age = 0.0f;
        p.f_FallSpeed = 0.0f;
        p.uw_Free = 0;
        d->f_NextEmission += d->f_Interval;
    }
}

void Step22(EffectDebris *d, float dt) {
    for (int i = 0; i < d->l_Capacity; ++i) {
        EffectDebrisParticle &p = d->dst_Particles[i];
        if (p.uw_Free) continue;
        // Debris has no colour ramp, so age alone ends it. The slot is skipped at once and can be
        // reused by the next emission.
        if (p.f_Age > d->f_MaxAge) {
            p.uw_Free = 1;
            continue;
        }
        // The position uses the fall speed from before this step's gravity, while a bounce
        // reverses the updated one. In Step13 gravity is added after the bounce instead.
        const float fall = p.f_FallSpeed;
        p.f_FallSpeed = fall + dt * d->f_Gravity;
        p.st_Position.x += dt * p.st_Velocity.x;
        p.st_Position.y += dt * p.st_Velocity.y;
        p.st_Position.z += dt * (p.st_Velocity.z + fall);
        if (d->f_Floor >= p.st_Position.z) {
            p.st_Position.z = d->f_Floor;
            p.f_FallSpeed *= -0.1f;
            Vec3_Scale(&p.st_Velocity, 0.5f);
        }
        p.f_Age += dt;
    }
}

} // namespace

void Effect_OrientedQuadAxes(MATH_tdst_Vector u[8], MATH_tdst_Vector v[8]) {
    const MATH_tdst_Matrix &m = GFX_gpst_CurrentDisplay->st_Camera.st_Matrix;
    const MATH_tdst_Vector x{m.Ix, m.Iy, m.Iz}, y{m.Jx, m.Jy, m.Jz};
    // One over the square root of two, which brings the sum and difference of two perpendicular
    // unit axes back to unit length.
    const float k = 0.70710677f;
    const MATH_tdst_Vector nx = Effect_VecScale(x, -1.0f), ny = Effect_VecScale(y, -1.0f);
    const MATH_tdst_Vector yMinusX = Effect_VecScale(Effect_VecSub(y, x), k);
    const MATH_tdst_Vector xPlusY = Effect_VecScale(Effect_VecAdd(x, y), k);
    const MATH_tdst_Vector xMinusY = Effect_VecScale(yMinusX, -1.0f), minusBoth = Effect_VecScale(xPlusY, -1.0f);
    const MATH_tdst_Vector us[8] = {x, yMinusX, y, minusBoth, nx, xMinusY, ny, xPlusY};
    const MATH_tdst_Vector vs[8] = {y, xPlusY, nx, yMinusX, ny, minusBoth, x, xMinusY};
    for (int i = 0; i < 8; ++i) {
        u[i] = us[i];
        v[i] = vs[i];
    }
}

void *EffectParticleEmitter_Create() {
    for (float &factor : Effect_gaf_RandomFactors) factor = Effect_Random();
    return Effect_NewRecord<EffectParticleEmitter>();
}

// Releases the particle array that SetCapacity allocated; the record itself is not freed here.
void EffectParticleEmitter_Destroy(void *data) { Mem_Free(static_cast<EffectParticleEmitter *>(data)->dst_Particles); }

int EffectParticleEmitter_Render(SpecialEffect *effect) {
    auto *e = static_cast<EffectParticleEmitter *>(effect->p_Data);
    Emit13(effect, e);
    int live = 0;
    for (int i = 0; i < e->l_Capacity; ++i) live += Live13(e->dst_Particles[i]);
    e->l_LiveCount = live;
    // With nothing live the result is 0 only once the budget is used up. An emitter that can still
    // emit returns 1, but it skips the motion step, so its own position does not move either.
    if (live == 0) return e->l_Budget != 0;
    ReserveParticles(live, e->l_MaterialIndex);
    MATH_tdst_Vector u[8], v[8];
    Effect_OrientedQuadAxes(u, v);
    int k = 0;
    for (int i = 0; i < e->l_Capacity; ++i) {
        const EffectEmitterParticle &p = e->dst_Particles[i];
        if (!Live13(p)) continue;
        // Eight bands of 32 select the axis pair: an orientation of 100 gives 100 / 32 = 3. The
        // value is fixed at emission, so a particle never spins.
        const int pair = p.uw_Orientation / 32 & 7;
        PutParticle(k++, p.st_Position, p.f_Size, u[pair], v[pair], p.ul_Color);
    }
    // A hidden owner suppresses only the drawing; the particles still move and age below.
    if (Effect_OwnerShown(effect)) Effect_DrawScratchFlagged(Effect_C_DrawClear, Effect_C_DrawSet);
    // Stepping comes after drawing, so a new particle is shown once at its starting point before
    // it moves.
    if (Effect_LoopRunning()) StepFrame(Effect_FrameDelta(), [e](float dt) { Step13(e, dt); });
    return 1;
}

// In both hook families the hundreds digit tells the kind of value: 0 for floats, 1 for integers,
// 2 for vectors. Unknown numbers are ignored.
void EffectParticleEmitter_IntHook(void *data, int number, int32_t value) {
    auto *e = static_cast<EffectParticleEmitter *>(data);
    switch (number) {
    case 13100: return SetCapacity<EffectParticleEmitter, EffectEmitterParticle>(e, value, "particle emitter capacity");
    case 13101: e->l_MaterialIndex = value; break;
    case 13102: e->l_Unused = value; break;
    case 13103: e->ul_ColorStart = uint32_t(value); break;
    case 13104: e->ul_ColorMiddle = uint32_t(value); break;
    case 13105: e->ul_ColorEnd = uint32_t(value); break;
    case 13106: e->l_Budget = value; break;
    default: break;
    }
}

void EffectParticleEmitter_FloatHook(void *data, int number, float value) {
    auto *e = static_cast<EffectParticleEmitter *>(data);
    // A colour time of 0 keeps its inverse 0: the ramp passes that phase.
    const float inverse = value != 0.0f ? 1.0f / value : 0.0f;
    switch (number) {
    case 13000: e->f_GrowthMin = value; break;
    case 13001: e->f_GrowthMax = value; break;
    // Stored as the part kept per sub-step, so a decay of 0.1 multiplies growth by 0.9 each time.
    case 13002: e->f_GrowthKeep = 1.0f - value; break;
    case 13003: e->f_Time1 = value, e->f_InverseTime1 = inverse; break;
    case 13004: e->f_Time2 = value, e->f_InverseTime2 = inverse; break;
    case 13005: e->f_SizeMin = value; break;
    case 13006: e->f_SizeMax = value; break;
    case 13007: e->f_Gravity = value; break;
    case 13008: e->f_Interval = value; break;
    case 13009: e->f_SpeedMin = value; break;
    case 13010: e->f_SpeedMax = value; break;
    case 13011: e->f_Floor = value; break;
    case 13012: e->f_AgeSpread = value; break;
    default: break;
    }
}

void EffectParticleEmitter_VectorHook(void *data, int number, const MATH_tdst_Vector *value) {
    auto *e = static_cast<EffectParticleEmitter *>(data);
    switch (number) {
    case 13200: e->st_Position = *value; break;
    case 13201: e->st_DirectionMin = *value; break;
    case 13202: e->st_DirectionMax = *value; break;
    case 13203: e->st_ParticleKeep = OneMinus(*value); break;
    case 13204: e->st_Wind = *value; break;
    case 13205: e->st_Velocity = *value; break;
    case 13206: e->st_Keep = OneMinus(*value); break;
    default: break;
    }
}

void *EffectDebris_Create() { return Effect_NewRecord<EffectDebris>(); }

void EffectDebris_Destroy(void *data) { Mem_Free(static_cast<EffectDebris *>(data)->dst_Particles); }

// Returns 1 in every case, even with no live particles, because debris has no budget that could
// run out.
int EffectDebris_Render(SpecialEffect *effect) {
    auto *d = static_cast<EffectDebris *>(effect->p_Data);
    Emit22(effect, d);
    int live = 0;
    for (int i = 0; i < d->l_Capacity; ++i) live += !d->dst_Particles[i].uw_Free;
    d->l_LiveCount = live;
    if (live == 0) return 1;
    if (Effect_OwnerShown(effect)) {
        ReserveParticles(live, d->l_MaterialIndex);
        MATH_tdst_Vector u[8], v[8];
        Effect_OrientedQuadAxes(u, v);
        int k = 0;
        // Debris has no colour of its own: opaque white, never what earlier drawing left.
        for (int i = 0; i < d->l_Capacity; ++i)
            if (!d->dst_Particles[i].uw_Free)
                PutParticle(k++, d->dst_Particles[i].st_Position, d->dst_Particles[i].f_Size, u[0], v[0], 0xFFFFFFFF);
        Effect_DrawScratchFlagged(Effect_C_DrawClear, Effect_C_DrawSet);
    }
    if (Effect_LoopRunning()) StepFrame(Effect_FrameDelta(), [d](float dt) { Step22(d, dt); });
    return 1;
}

void EffectDebris_IntHook(void *data, int number, int32_t value) {
    auto *d = static_cast<EffectDebris *>(data);
    switch (number) {
    case 22100: return SetCapacity<EffectDebris, EffectDebrisParticle>(d, value, "debris capacity");
    case 22101: d->l_MaterialIndex = value; break;
    case 22102: d->l_Unused = value; break;
    default: break;
    }
}

void EffectDebris_FloatHook(void *data, int number, float value) {
    auto *d = static_cast<EffectDebris *>(data);
    switch (number) {
    case 22000: d->f_SizeMin = value; break;
    case 22001: d->f_SizeMax = value; break;
    case 22002: d->f_Gravity = value; break;
    case 22003: d->f_Interval = value; break;
    case 22004: d->f_Floor = value; break;
    case 22005: d->f_MaxAge = value; break;
    default: break;
    }
}

void EffectDebris_VectorHook(void *data, int number, const MATH_tdst_Vector *value) {
    auto *d = static_cast<EffectDebris *>(data);
    switch (number) {
    case 22200: d->st_Position = *value; break;
    case 22201: d->st_VelocityMin = *value; break;
    case 22202: d->st_VelocityMax = *value; break;
    default: break;
    }
}

namespace {

// One layer of the explosion in relative units, scaled to a concrete size and duration when
// spawned. Gravity is added to the z speed, so a negative value pulls down.
struct ExplosionPart {
    int32_t capacity, material;
    uint32_t colours[3];
    float growth[2], growthDecay, times[2], sizes[2], gravity, interval, speed[2];
    float floorBelow; // below the raised P.z; negative: no floor
    float ageSpread;
    MATH_tdst_Vector directionMin, directionMax, damping;
};

// Factors of a (sizes), g = a / b (growth, speed), r = 1 / b (decay, gravity
// as r², damping, age spread) and b (times, interval).
constexpr ExplosionPart kExplosion[4] = {
    // core
    {10, 1, {0, 0x00FFFFFF, 0}, {0.8f, 0.9f}, 0.1f, {0.03f, 0.03f}, {0.04f, 0.04f}, 0.15f, 0.00005f, {0.5f, 0.6f},
     0.1f, 0.0f, {1, 1, 1}, {-1, -1, 0}, {0.1f, 0.1f, 0.5f}},
    // smoke
    {80, 2, {0xFFFFFFFF, 0xFFFFFFFF, 0}, {0, 0}, 0.1f, {2, 2}, {0.002f, 0.005f}, -2.5f, 0.001f, {0.2f, 0.5f}, 0.5f,
     0.0f, {-1, -1, 0}, {1, 1, 2}, {0.01f, 0.01f, 0.0001f}},
    // sparks
    {30, 1, {0, 0xFF000000, 0}, {0.1f, 0.13f}, 0.02f, {0.3f, 1.4f}, {0.05f, 0.06f}, 0.005f, 0.005f, {0.3f, 0.6f},
     -1.0f, 0.0f, {1, 1, 0}, {-1, -1, 0}, {0.05f, 0.05f, 0}},
    // embers
    {50, 0, {0x00FFFFFF, 0xFF080808, 0}, {0.15f, 0.2f}, 0.03f, {1.2f, 2.2f}, {0.02f, 0.022f}, 0.02f, 0.004f,
     {0.2f, 0.5f}, -1.0f, 2.0f, {1, 1, 1.2f}, {-1, -1, 0}, {0.05f, 0.05f, 0.03f}},
};

} // namespace

void Effect_SpawnExplosion(SpecialEffect **list, float a, float b, MATH_tdst_Vector position,
                           OBJ_tdst_GameObject *owner, GraphicObject *material) {
    // The duration is a divisor below, so zero and negative values are refused before any effect
    // is created.
    if (b <= 0.0f) {
        LOG_Printf("effect: explosion of duration %g refused\n", double(b));
        return;
    }
    // For a = 4 and b = 2, g is 2 and r is 0.5. A core particle then grows from a size of 0.16,
    // lives 0.06 * 2 = 0.12 and has gravity 0.15 * 0.25 = 0.0375.
    const float g = a / b, r = 1.0f / b;
    position.z += 0.1f;
    for (const ExplosionPart &part : kExplosion) {
        const int key = Effect_CreateAutoKey(list, 13, owner);
        // Parts created before a failed key stay in the list, so an explosion may end up with
        // fewer than four layers.
        if (key < 0) return;
        Effect_SetMaterial(list, key, material);
        // Capacity goes first because setting it resets the floor.
        Effect_SetIntParam(list, key, 13100, part.capacity);
        // A budget equal to the capacity makes this a single burst: the core emits 10 particles in
        // total, and its render returns 0 once they have died.
        Effect_SetIntParam(list, key, 13106, part.capacity);
        Effect_SetIntParam(list, key, 13101, part.material);
        for (int i = 0; i < 3; ++i) Effect_SetIntParam(list, key, 13103 + i, int32_t(part.colours[i]));
        const float floats[][2] = {{13000, part.growth[0] * g},
                                   {13001, part.growth[1] * g},
                                   {13002, part.growthDecay * r},
                                   {13003, part.times[0] * b},
                                   {13004, part.times[1] * b},
                                   {13005, part.sizes[0] * a},
                                   {13006, part.sizes[1] * a},
                                   {13007, part.gravity * r * r},
                                   {13008, part.interval * b},
                                   {13009, part.speed[0] * g},
                                   {13010, part.speed[1] * g}};
        // The numbers travel as floats next to their values; integers of this size are exact in a
        // float, so the cast back gives the same number.
        for (const auto &f : floats) Effect_SetFloatParam(list, key, int(f[0]), f[1]);
        // Measured from the raised position: the core's 0.1 puts its floor back at the height
        // passed in, and the smoke's 0.5 puts it 0.4 below that. The other two parts keep the
        // no-floor value.
        if (part.floorBelow >= 0.0f) Effect_SetFloatParam(list, key, 13011, position.z - part.floorBelow);
        if (part.ageSpread > 0.0f) Effect_SetFloatParam(list, key, 13012, part.ageSpread * r);
        const MATH_tdst_Vector damping = Effect_VecScale(part.damping, r);
        Effect_SetVectorParam(list, key, 13200, &position);
        Effect_SetVectorParam(list, key, 13201, &part.directionMin);
        Effect_SetVectorParam(list, key, 13202, &part.directionMax);
        Effect_SetVectorParam(list, key, 13203, &damping);
        // These bits are set last, when all the parameters of the part are in place.
        Effect_SetActiveBit(list, key, 0, 1);
        Effect_SetActiveBit(list, key, 2, 1);
    }
}

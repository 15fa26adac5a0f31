// The gravity particle emitters: the general emitter (type 13) with its
// three-colour ramp, growth, keep factors, wind, floor bounce and moving
// emitter, and the plain debris emitter (type 22). Both draw each live
// particle as a camera-facing quad of the effect's material in one of eight
// orientations and step their simulation after drawing, in sub-steps of at
// most 0.02 s, only while the main loop turns. Every parameter goes through
// the types' hooks. Effect_SpawnExplosion builds the four-emitter explosion.
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHvector.h"

struct GraphicObject;
struct OBJ_tdst_GameObject;
struct SpecialEffect;

struct EffectEmitterParticle {
    uint32_t ul_Color;
    uint16_t uw_Orientation; // 0-255; the quad axes are pair uw_Orientation / 32
    uint16_t uw_Free;        // 1: the slot holds no live particle
    float f_Size;            // half the quad's edge
    float f_Growth;          // size added per second
    float f_FallSpeed;       // vertical speed gravity has built up
    MATH_tdst_Vector st_Position, st_Velocity;
    float f_Age;
};

struct EffectParticleEmitter {
    int32_t l_Capacity;                        // 13100
    EffectEmitterParticle *dst_Particles;
    MATH_tdst_Vector st_Position;              // 13200
    MATH_tdst_Vector st_Velocity;              // 13205, added to the position every step
    MATH_tdst_Vector st_Keep;                  // 13206 stores 1 - each component
    float f_Gravity;                           // 13007
    float f_Floor;                             // 13011; -1e11 after a new capacity
    MATH_tdst_Vector st_Wind;                  // 13204
    float f_GrowthMin, f_GrowthMax;            // 13000, 13001
    float f_SpeedMin, f_SpeedMax;              // 13009, 13010
    MATH_tdst_Vector st_DirectionMin;          // 13201
    MATH_tdst_Vector st_DirectionMax;          // 13202
    float f_SizeMin, f_SizeMax;                // 13005, 13006
    MATH_tdst_Vector st_ParticleKeep;          // 13203 stores 1 - each component
    float f_GrowthKeep;                        // 13002 stores 1 - value
    float f_Time1, f_InverseTime1;             // 13003
    float f_Time2, f_InverseTime2;             // 13004
    float f_AgeSpread;                         // 13012
    int32_t l_MaterialIndex;                   // 13101
    int32_t l_Unused;                          // 13102
    uint32_t ul_ColorStart, ul_ColorMiddle, ul_ColorEnd; // 13103-13105
    int32_t l_Budget;                          // 13106; negative: never runs out
    int32_t l_LiveCount;
    float f_Interval;                          // 13008
    float f_NextEmission, f_Clock;
};

struct EffectDebrisParticle {
    uint16_t uw_Orientation; // always 0
    uint16_t uw_Free;
    float f_Size;
    MATH_tdst_Vector st_Position, st_Velocity;
    float f_Age;
    float f_FallSpeed;
};

struct EffectDebris {
    int32_t l_Capacity;              // 22100
    int32_t l_MaterialIndex;         // 22101
    int32_t l_Unused;                // 22102
    float f_SizeMin, f_SizeMax;      // 22000, 22001
    float f_Gravity;                 // 22002
    float f_Interval;                // 22003
    float f_Floor;                   // 22004; -1e11 after a new capacity
    float f_MaxAge;                  // 22005
    MATH_tdst_Vector st_Position;    // 22200
    MATH_tdst_Vector st_VelocityMin; // 22201
    MATH_tdst_Vector st_VelocityMax; // 22202
    int32_t l_LiveCount;
    EffectDebrisParticle *dst_Particles;
    float f_NextEmission, f_Clock;
};

// The floor a new capacity sets.
constexpr float EffectEmitter_C_NoFloor = -1e11f;

// The eight (U, V) half-axis pairs of the particle quads, from the display
// camera's X and Y axes.
void Effect_OrientedQuadAxes(MATH_tdst_Vector u[8], MATH_tdst_Vector v[8]);
// The 256 random factors of the type-13 ageing, refilled at every creation.
extern float Effect_gaf_RandomFactors[256];

void *EffectParticleEmitter_Create();
void EffectParticleEmitter_Destroy(void *data);
int EffectParticleEmitter_Render(SpecialEffect *effect);
void EffectParticleEmitter_IntHook(void *data, int number, int32_t value);
void EffectParticleEmitter_FloatHook(void *data, int number, float value);
void EffectParticleEmitter_VectorHook(void *data, int number, const MATH_tdst_Vector *value);

void *EffectDebris_Create();
void EffectDebris_Destroy(void *data);
int EffectDebris_Render(SpecialEffect *effect);
void EffectDebris_IntHook(void *data, int number, int32_t value);
void EffectDebris_FloatHook(void *data, int number, float value);
void EffectDebris_VectorHook(void *data, int number, const MATH_tdst_Vector *value);

// The four emitters of an explosion of size a lasting b seconds at P (its z
// raised by 0.1) in the list, each with the owner and the material, made
// active and drawn transparently. Nothing, and a logged line, for b <= 0.
void Effect_SpawnExplosion(SpecialEffect **list, float a, float b, MATH_tdst_Vector position,
                           OBJ_tdst_GameObject *owner, GraphicObject *material);

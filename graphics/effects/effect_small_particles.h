// Effects that keep a small array of simple particles and draw them through
// the scratch geometry: puffs (type 6), camera-facing squares added one by one
// that grow and change colour; streak particles (type 9), emitted in a cone
// and drawn as strips along their motion; spark triangles (type 10), pointing
// along their velocity while they shrink and fade; and wake rings (type 20),
// squares dropped at the owner's place that drift back along its axis.
// Lowering a capacity drops the particles past it.
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHvector.h"

struct OBJ_tdst_GameObject;
struct SpecialEffect;

struct EffectPuff {
    MATH_tdst_Vector st_Position, st_Velocity;
    float f_Age;
};

struct EffectPuffs {
    MATH_tdst_Vector st_Position;          // 6200: where the next puff starts
    MATH_tdst_Vector st_Velocity;          // 6201
    float f_Life;                          // 6000: 2.0
    float f_Damping;                       // 6001: 0.9 per 1/60 s
    float f_StartSize, f_EndSize;          // 6002, 6003: 0.5, 2.0
    uint32_t ul_StartColor, ul_EndColor;   // 6101, 6102: -1, 0
    int32_t l_Capacity;                    // 6100 (hook)
    int32_t l_Count;
    EffectPuff *dst_Puffs;
    float f_Carry;                         // frame time not stepped yet
};

// Type-9 particle flag.
constexpr uint32_t EffectStreak_C_Fading = 0x1;
// Type-9 options.
constexpr int32_t EffectStreak_C_StretchMode = 0x3, EffectStreak_C_EmissionOver = 0x4,
                  EffectStreak_C_StopWhenFull = 0x8, EffectStreak_C_FadeOut = 0x10;

struct EffectStreakParticle {
    uint32_t ul_Flags;
    MATH_tdst_Vector st_Position, st_Velocity;
    float f_Life;     // seconds left
    float f_FadeRate; // 1 / fade time
};

struct EffectStreakParticles {
    MATH_tdst_Vector st_Position;      // 9200
    MATH_tdst_Vector st_Direction;     // 9201: (0, 0, 1)
    MATH_tdst_Vector st_Acceleration;  // 9202: (0, 0, -2)
    float f_ConeAngle;                 // 9000
    float f_SpeedMin, f_SpeedMax;      // 9001, 9002: 2, 4
    float f_Damping;                   // 9003: 0.9 per step
    float f_MaxWidth;                  // 9004: 2
    float f_LifeMin, f_LifeMax;        // 9005, 9006: 1, 2
    float f_Stretch;                   // 9007: 1
    float f_Interval;                  // 9008: 0.1
    float f_FadeMin, f_FadeMax;        // 9009, 9010
    int32_t l_Capacity;                // 9100
    uint32_t ul_Color;                 // 9101: -1
    int32_t l_Options;                 // 9102
    int32_t l_Allocated;
    int32_t l_Count;
    float f_Timer;
    EffectStreakParticle *dst_Particles;
};

struct EffectSpark {
    MATH_tdst_Vector st_Position, st_Velocity; // 10200, 10201
    float f_Life, f_StartSize, f_EndSize, f_Width; // 10000-10003
    float f_Age;
    uint32_t ul_Color; // 10103
};

struct EffectSparkTriangles {
    int32_t l_Capacity; // 10100
    int32_t l_Unused;   // 10101
    int32_t l_Count;
    int32_t l_Allocated; // the array's length: a capacity changed later resizes it at the next add
    EffectSpark *dst_Sparks;
};

struct EffectWakeRing {
    MATH_tdst_Vector st_Position, st_AxisA, st_AxisB;
    float f_LifeLeft;
};

// Type-20 flag word.
constexpr uint32_t EffectWake_C_Stopped = 0x1;

struct EffectWakeRings {
    MATH_tdst_Vector st_Position, st_AxisA, st_AxisB; // 20200-20202: kept, not read
    float f_Life;                                     // 20000: 5
    float f_Growth;                                   // 20001: 1 per second
    float f_Interval;                                 // 20002: 0.2; negative: no dropping
    float f_DriftSpeed;                               // 20003: 1
    int32_t l_Capacity;                               // 20100 (hook); -1 stops dropping
    uint32_t ul_YoungColor, ul_OldColor;              // 20101, 20102: -1, 0
    int32_t l_Count;
    uint32_t ul_Flags;
    EffectWakeRing *dst_Rings;
    float f_Timer;
};

void *EffectPuffs_Create();
void EffectPuffs_Destroy(void *data);
int EffectPuffs_Render(SpecialEffect *effect);
void EffectPuffs_IntHook(void *data, int number, int32_t value);

void *EffectStreakParticles_Create();
void EffectStreakParticles_Destroy(void *data);
int EffectStreakParticles_Render(SpecialEffect *effect);

void *EffectSparkTriangles_Create();
void EffectSparkTriangles_Destroy(void *data);
int EffectSparkTriangles_Render(SpecialEffect *effect);
// Every hook gets the field's position in a spark (the descriptor without its hook bit).
void EffectSparkTriangles_IntHook(void *data, int number, int field, int32_t value);
void EffectSparkTriangles_FloatHook(void *data, int field, float value);
void EffectSparkTriangles_VectorHook(void *data, int field, const MATH_tdst_Vector *value);

// Null without an owner matrix.
void *EffectWakeRings_Create(OBJ_tdst_GameObject *owner);
void EffectWakeRings_Destroy(void *data);
int EffectWakeRings_Render(SpecialEffect *effect);
void EffectWakeRings_IntHook(void *data, int number, int32_t value);

// The effect types small enough to share one header: the motion streak
// (8), the screen tint (11), the object redraw (17), the axial glow (21) and
// the screen fade (25); type 3 has no record and is always refused. Records
// in field order; the parameter numbers that write each field are in
// effect_types.cpp.
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHvector.h"

struct OBJ_tdst_GameObject;
struct SpecialEffect;

// The first word of st_LastCameraPoint when there is no point yet.
constexpr uint32_t EffectMotionStreak_C_NoPoint = 0xFFFFFFFF;

struct EffectMotionStreak {
    MATH_tdst_Vector st_Position; // 8000-8002 (8200): the head, world coordinates
    float f_Life;                 // 8003: seconds left, 1.0
    float f_Width;                // 8004: 1.0
    uint32_t ul_Color;            // 8100: -1
    MATH_tdst_Vector st_LastCameraPoint;
};

struct EffectScreenTint {
    uint32_t ul_ColorA;     // 11100: at factor 0
    uint32_t ul_ColorB;     // 11101: at factor 1
    float af_Duration[5];   // 11000-11004: delay, fade-in, hold, fade-out, after-time
    float f_Elapsed;
    float f_Extra;          // 11005: 0.055, kept and not read
};

struct EffectObjectRedraw {
    OBJ_tdst_GameObject *pst_Object;
    float f_Unused;                // 17000
    MATH_tdst_Vector st_Placement; // 17200: (1, 1, 1)
};

struct EffectAxialGlow {
    MATH_tdst_Vector st_Position; // 21200: the owner's translation at creation
    MATH_tdst_Vector st_Axis;     // 21201: the owner's second rotation row, negated
    float f_Width;                // 21000: 1.0
    float f_StretchLimit;         // 21001: 0.8
    float f_Length;               // 21002: 0
    int32_t l_Unused1;            // 21100
    uint32_t ul_Color;            // 21101: -1
    int32_t l_Unused2;            // 21102
};

struct EffectScreenFade {
    uint32_t ul_Color; // 25100: the fade writes its top byte every frame
    float f_FadeIn, f_Hold, f_FadeOut; // 25000-25002
    float f_Elapsed;
};

void *EffectMotionStreak_Create();
int EffectMotionStreak_Render(SpecialEffect *effect);
void *EffectScreenTint_Create();
int EffectScreenTint_Render(SpecialEffect *effect);
// Null when the owner is missing or has no visual.
void *EffectObjectRedraw_Create(OBJ_tdst_GameObject *owner);
int EffectObjectRedraw_Render(SpecialEffect *effect);
// Null when the owner is missing or has no matrix.
void *EffectAxialGlow_Create(OBJ_tdst_GameObject *owner);
int EffectAxialGlow_Render(SpecialEffect *effect);
void *EffectScreenFade_Create();
int EffectScreenFade_Render(SpecialEffect *effect);

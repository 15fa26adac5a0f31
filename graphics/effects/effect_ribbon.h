// The ribbon trail (type 12): every frame it records the positions of its
// emitter points as a new slice in a ring, lets the recorded points fly on
// under gravity, damping and a floor, fades the oldest slices and draws
// strips between consecutive slices, each strip joining two emitter points.
// Scripts drive it through parameter hooks only: the three counts (fixed once
// all are set), two cursors that pick the point and strip the other numbers
// write, the emitter frame and the head slice switch.
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHvector.h"

struct SpecialEffect;

struct EffectRibbonPoint {
    MATH_tdst_Vector st_Offset;         // 12200, emitter-frame coordinates
    MATH_tdst_Vector st_Velocity;       // 12201, emitter-frame coordinates
    MATH_tdst_Vector st_OffsetSpread;   // 12207: a random share of each component is added
    MATH_tdst_Vector st_VelocitySpread; // 12208
    MATH_tdst_Vector st_Unused;
    float f_Floor;    // 12003
    uint32_t ul_Color; // 12109; slices take it with the low five bits of alpha cleared
    int32_t l_Unused;  // 12110
};

struct EffectRibbonStrip {
    uint16_t uw_PointA, uw_PointB; // 12106, 12107
    int32_t l_Unused;              // 12108
    float f_VA, f_VB;              // 12001, 12002: texture v at each point
};

struct EffectRibbonSlicePoint {
    MATH_tdst_Vector st_Position, st_Velocity, st_Normal;
    uint32_t ul_Color;
    float f_Floor;
};

struct EffectRibbonTrail {
    float f_Gravity;              // 12000
    MATH_tdst_Vector st_Damping;  // 12202
    int32_t l_Initialised;
    float f_MinSpacing;           // 12004
    int32_t l_TextureRows;        // 12111: 4 once initialised
    int32_t l_PointCount;         // 12100
    EffectRibbonPoint *dst_Points;
    int32_t l_StripCount;         // 12101
    EffectRibbonStrip *dst_Strips;
    int32_t l_RingLength;         // 12102
    int32_t l_Head;
    uint32_t *dul_SliceFlags;     // 0: inactive; while drawing 2 x first vertex + 1
    EffectRibbonSlicePoint *dst_SlicePoints; // ring length x point count
    int32_t l_Triangles, l_Vertices, l_UVs;
    MATH_tdst_Vector st_AxisX, st_AxisY, st_AxisZ, st_Origin; // 12203-12206
    int32_t l_PointCursor;        // 12104
    int32_t l_StripCursor;        // 12105
    int32_t l_ColorStep;          // 255 / ring length within 1-127, kept and not read
    int32_t l_Replace;            // the next slice overwrites the newest
};

void *EffectRibbonTrail_Create();
void EffectRibbonTrail_Destroy(void *data);
int EffectRibbonTrail_Render(SpecialEffect *effect);
void EffectRibbonTrail_IntHook(void *data, int number, int32_t value);
void EffectRibbonTrail_FloatHook(void *data, int number, float value);
void EffectRibbonTrail_VectorHook(void *data, int number, const MATH_tdst_Vector *value);

// Bands between two points that turn their face to the camera: the textured
// beam (type 1), plain or with end caps fading out, and the lightning bolt
// (type 2), whose points are displaced around the axis by midpoint
// subdivision, re-randomised every frame while the main loop turns (coarse
// levels drift, fine ones jump), and which grows from its start and vanishes
// from it over timed phases. Both draw in sub-material 0 of the effect's
// material and are set only through direct parameter fields.
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHvector.h"

struct SpecialEffect;

struct EffectBeam {
    MATH_tdst_Vector st_Start;    // 1200: (-10, 0, 0)
    MATH_tdst_Vector st_End;      // 1201: (10, 10, 0)
    MATH_tdst_Vector st_SideAxis; // 1202: (0, 0, 1), when the camera looks along the beam
    float f_HalfWidth;            // 1000: 0.1
    uint32_t ul_Color;            // 1100: -1
    float f_CapLength;            // 1001: above 0 the beam has end caps
};

struct EffectLightningPoint {
    float f_Angle;    // radians around the axis
    float f_Radius;   // distance from the axis
    float f_Position; // along the axis, 0 to 1
};

// Lightning option: the texture once along the whole bolt.
constexpr int32_t EffectLightning_C_OneTexture = 0x2;
// The largest point count: the bolt's 2n + 4 vertices stay in 16-bit indices.
constexpr int32_t EffectLightning_C_MaxPoints = 16383;

struct EffectLightning {
    MATH_tdst_Vector st_Start; // 2200: (-10, -10, 3)
    MATH_tdst_Vector st_End;   // 2201: (10, 10, 3)
    MATH_tdst_Vector st_Up;    // 2202: (0, 0, 1)
    float f_HalfWidth;         // 2000: 0.1
    float f_Amplitude;         // 2001: 2
    float f_Time;              // 2002
    float f_GrowTime;          // 2003
    float f_FadeStart;         // 2004: unlimited
    float f_EndTime;           // 2005: unlimited
    int32_t l_PointCount;      // 2100: 15, kept of the form 2^k - 1
    int32_t l_Options;         // 2101
    int32_t l_Allocated;
    uint32_t ul_Color;         // 2102: -1
    EffectLightningPoint *dst_Points;
};

void *EffectBeam_Create();
int EffectBeam_Render(SpecialEffect *effect);

void *EffectLightning_Create();
void EffectLightning_Destroy(void *data);
int EffectLightning_Render(SpecialEffect *effect);
// Makes the point array follow the point count (rounded to 2^k - 1).
void EffectLightning_Resize(EffectLightning *bolt);
// One re-randomisation of the points.
void EffectLightning_Randomize(EffectLightning *bolt);

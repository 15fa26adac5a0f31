// Glows at a light that fade while the light is hidden: the flare (type 4),
// one screen-facing sprite; the multi-flare (type 5), nine concentric sprites
// on the flare's record in a longer form; and the sun glow (type 18), a fan
// of thin rays whose eight sectors fade on their own after which of nine
// samples around the light are hidden. Hidden means the depth the driver
// reads at the sample's screen point (request 27, into
// Effect_gf_DepthReference) is nearer than the light; a driver that does not
// answer the request leaves the reference at 0, so every tested light counts
// as hidden there. Types 4 and 5 share the parameter numbers 4000 and up.
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHvector.h"

struct SpecialEffect;

// What the driver's depth read (DRV_C_Request_DepthAt) leaves: the scene's
// camera-space depth at the point asked for; 0 until a driver answers.
extern float Effect_gf_DepthReference;

// Flare flags (the low 16 bits are parameter 4100).
constexpr uint32_t EffectFlare_C_SizeFades = 0x1;
constexpr uint32_t EffectFlare_C_ColorFades = 0x2;
constexpr uint32_t EffectFlare_C_WorldSize = 0x4;
constexpr uint32_t EffectFlare_C_TestVisibility = 0x8;
constexpr uint32_t EffectFlare_C_NoJumpCheck = 0x10;
constexpr uint32_t EffectFlare_C_FadeOnDestroy = 0x20;
constexpr uint32_t EffectFlare_C_FourSamples = 0x100;
constexpr uint32_t EffectFlare_C_NineSamples = 0x200; // with or without 0x100
constexpr uint32_t EffectFlare_C_Fading = 0x1000000;
constexpr uint32_t EffectFlare_C_NineElements = 0x2000000;
constexpr uint32_t EffectFlare_C_RemoveWhenFaded = 0x4000000;

// The part of the record both forms share.
struct EffectFlareCore {
    MATH_tdst_Vector st_Position;     // 4200: the light; with state bit 8 an offset from the owner
    MATH_tdst_Vector st_SpriteOffset; // 4201: added where the sprite is drawn and tested
    float f_Size;                     // 4000: 0.5; the sprite's half-size is 0.2 x size
    uint32_t ul_Flags;                // 4100 (low 16 bits): 0x0100000E, type 5 0x0300000E
    float f_Fade;                     // 1: fully shown
    float f_FadeTime;                 // 4001: 3.0 s for a full fade-out
    float f_SampleRadius;             // 4002: camera-space spacing of the samples
    float f_Visibility;               // share of samples found visible by the last test
    MATH_tdst_Vector st_LastPosition; // the light at the last test
    int32_t l_MaterialIndex;          // 4101: type 5 does not read it
};

struct EffectFlare {
    EffectFlareCore st_Core;
    uint32_t ul_Color;  // 4102: -1
    uint32_t ul_Color2; // 4103: shown as the flare fades (flag 0x2)
};

constexpr int EffectMultiFlare_C_Elements = 9;

struct EffectMultiFlare {
    EffectFlareCore st_Core;
    float af_ElementPosition[EffectMultiFlare_C_Elements]; // 4003-4011: kept, not read
    float af_ElementSize[EffectMultiFlare_C_Elements];     // 4012-4020: factors of the sprite size
    int32_t al_ElementMaterial[EffectMultiFlare_C_Elements]; // 4102-4110
    uint32_t aul_ElementColor[EffectMultiFlare_C_Elements];  // 4111-4118; the ninth has no number
};

// Sun-glow flags (parameter 18103).
constexpr int32_t EffectSunGlow_C_AtLight = 0x4;
constexpr int32_t EffectSunGlow_C_TestVisibility = 0x8;
constexpr int32_t EffectSunGlow_C_Behind = 0x1000000; // set by the test
constexpr int EffectSunGlow_C_MaxRays = 128;
constexpr int EffectSunGlow_C_Sectors = 8;
// Occlusion-mask bits: 0 to 7 the outer samples, 8 the centre (set: hidden).
constexpr uint32_t EffectSunGlow_C_Centre = 0x100;
constexpr uint32_t EffectSunGlow_C_AllHidden = 0x1FF;

struct EffectSunGlowRay {
    float f_Cos, f_Sin;
    float f_Spare;
    float f_Length, f_Width;
    float f_Fraction; // share of the way to the next sector
    uint8_t uc_Sector, uc_NextSector;
};

struct EffectSunGlow {
    MATH_tdst_Vector st_Position; // 18200
    float f_LongJitter;           // 18000: 0.2 rad
    float f_LongMin, f_LongMax;   // 18001, 18002: 10, 15
    float f_LongWidthMin, f_LongWidthMax;   // 18003, 18004: 1, 2
    float f_ShortJitter;          // 18005: 0.2 rad
    float f_ShortMin, f_ShortMax; // 18006, 18007: 2, 4
    float f_ShortWidthMin, f_ShortWidthMax; // 18008, 18009: 2, 3
    float f_TipExtension;         // 18010: 3.0
    float f_SampleRadius;         // 18011: 1.0, also the smoothing's distance while the light moves
    float f_SmoothingTime;        // 18012: 0.1 s
    float f_DisplayDistance;      // 18013: 10.0, unless flag 0x4
    int32_t l_RayCount;           // 18101: 32
    uint32_t ul_Color;            // 18102
    int32_t l_Flags;              // 18103: 12
    int8_t c_Hidden;              // 18104: non-zero counts every sample hidden
    EffectSunGlowRay ast_Rays[EffectSunGlow_C_MaxRays];
    float af_SectorVisibility[EffectSunGlow_C_Sectors];
    uint32_t ul_Mask; // this test's bits low, the previous test's in the upper 16 bits
    MATH_tdst_Vector st_LastPosition;
};

// The nine-sample walk (units of the sample radius, camera x and y): a 3 x 3
// grid row by row, alternating direction.
extern const float FlareSamplePattern[9][2];
// The sun glow's eight steps: sample k at about k x 45 degrees around the light.
extern const float SunGlowSamplePattern[8][2];

void *EffectFlare_Create();
void *EffectMultiFlare_Create();
// Types 4 and 5.
int EffectFlare_Render(SpecialEffect *effect);
// 1 when the flare counts as hidden, 0 when visible; light is the light's
// world position (the owner's translation added for owner-relative flares).
int EffectFlare_TestVisibility(EffectFlareCore *flare, const MATH_tdst_Vector &light);
// A type-4 flare with the fade-on-destroy option is only marked to remove
// itself once faded out: true then.
bool EffectFlare_DeferDestroy(SpecialEffect *effect);

void *EffectSunGlow_Create();
int EffectSunGlow_Render(SpecialEffect *effect);
void EffectSunGlow_BuildRays(EffectSunGlow *glow);
void EffectSunGlow_TestVisibility(EffectSunGlow *glow);
// 18100 rebuilds the rays.
void EffectSunGlow_IntHook(void *data, int number, int32_t value);

// The screen effect (type 26): draws nothing itself but ramps the renderer's
// post-processing effects up, holds and animates them and ramps them down on
// commands that scripts write into its integer parameter 26100. Variant 0
// drives the distortion (17), the glow (21) and slot 24; variant 1 the trail
// (1); variant 2 slot 5, with pulses added to it and one-frame glow flashes.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct SpecialEffect;

struct ScreenEffect {
    float f_Intensity;   // 26000: variant 0 shifts its levels by (intensity - 0.5)
    int32_t l_Command;   // 26100: 1 start, 2 stop, 3 pulse, 4 flash, 5 burst; cleared by every render
    int32_t l_Variant;   // 26101: 0, 1 or 2
    float f_LevelA;      // variant 0: last level sent to the distortion's parameter 5
    float f_LevelB;      // variant 0: last level sent to the glow's parameter 5
    float f_Swirl;       // variant 0: last angle sent to slot 24's parameter 7
    float f_StageTime;   // seconds in the current stage
    int32_t l_Stage;     // ScreenEffect_Stage
    uint32_t ul_PulseFlags; // variant 2: ScreenEffect_C_Pulse, ScreenEffect_C_Flash
    float f_PulseTime;   // variant 2: seconds since the pulse started
    float f_FlashTime;   // variant 2: 0 when a flash is requested
    // 26300 and 26301: kept for scripts to write and never read here; pointer
    // wide, so they cannot share the pulse words.
    OBJ_tdst_GameObject *apst_Objects[2];
};

enum ScreenEffect_Stage : int32_t {
    ScreenEffect_Rising = 0,
    ScreenEffect_Holding = 1,
    ScreenEffect_Falling = 2,
    ScreenEffect_Burst = 3,
};
constexpr uint32_t ScreenEffect_C_Pulse = 0x1, ScreenEffect_C_Flash = 0x2;

// The post-processing operations the type drives: the renderer's entry
// points, replaced by tests that watch what is sent.
struct ScreenEffect_tdst_PostFX {
    void (*pfn_SetEnabled)(uint32_t number, int32_t on);
    void (*pfn_SetParam)(uint32_t number, uint32_t parameter, float value);
    float (*pfn_GetValue)(uint32_t number, uint32_t parameter);
};
extern ScreenEffect_tdst_PostFX ScreenEffect_gst_PostFX;

void *ScreenEffect_Create();
// The command, then the variant's step, then the stage time; 0 when finished.
int ScreenEffect_Render(SpecialEffect *effect);
// Gives back the post-processing effects the variant used.
void ScreenEffect_Destroy(void *data);
// The distortion on at its base settings.
void ScreenEffect_SetupA();
void ScreenEffect_ClearSwirl();
// The distortion and slot 24 off, the glow back at its defaults.
void ScreenEffect_ResetA();

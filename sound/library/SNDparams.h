// The parameter records every voice play and update receives: the four
// roll-off distances and the sound parameters of one playing sound. Words are
// 16.16; a roll-off word of -2 takes the library default, -1 disables it.
#pragma once

#include "sound/library/SNDmaths.h"
#include "sound/library/SNDtool.h"

#include <cstdint>

struct RollOffParams {
    SND_tdstReal DistSatur;
    SND_tdstReal DistMax;
    SND_tdstReal TransitLinear;
    SND_tdstReal DistInaudible;
};

constexpr SND_tdstReal SND_C_RollOffDefault = -2;
constexpr SND_tdstReal SND_C_RollOffNone = -1;

// Flag bits of SoundPlayParams::ul_Flags.
constexpr uint32_t SND_C_ParamNot3D = 1;
constexpr uint32_t SND_C_ParamNoDoppler = 2;
constexpr uint32_t SND_C_ParamOwnRollOff = 4;

struct SoundPlayMicrophone {
    SND_tdhMicrophone h_Microphone;
    SND_tdstReal r_Audibility;
};

struct SoundPlayParams {
    SND_tdstReal r_Pitch;
    SND_tdstReal r_Volume;
    uint8_t uc_Pan;
    SND_tdstReal ar_Position[3];
    SND_tdstReal ar_Speed[3];
    uint32_t ul_Flags;
    int32_t l_MicrophoneCount;
    SoundPlayMicrophone ast_Microphones[2];
    RollOffParams st_RollOff;
    int32_t l_VariablesRead;
    SND_tdstReal ar_Variables[2];
};

// The library's default roll-off: DistSatur 0.5, the others -1 at start.
// Setting maps -2 to 0.5 for DistSatur and to -1 for the others, and a
// DistMax below DistSatur becomes -1.
void SND_fn_vSetDefaultRollOff(const RollOffParams *rollOff);
void SND_fn_vGetDefaultRollOff(RollOffParams *rollOff);
// The checked setter over floats: a DistSatur not above 0, or a DistInaudible
// below TransitLinear (neither -1.0), is reported and changes nothing.
void SND_fn_vSetDefaultRollOffParamSnd(float distSatur, float distMax, float transitLinear, float distInaudible);

// The layer values of a sound (its 32 signed game parameters) and the word of
// 32 layer switches that follows them; multilayers read both.
struct SND_tdstLayerValues {
    int32_t al_Values[32];
    uint32_t ul_Switches;
};

// The morph modifier (type 4): morph targets added to the owner's geometry
// each time it is drawn.
//
// A target is a set of vertex offsets; a channel an ordered list of targets
// with a weight and a position from 0 to its entry count, which blends from
// one target to the next. Scripts set the channels (MDF_GetType4ModifierData);
// the modifier can drive them itself with a wave that runs through the
// channels one after another and with an automatic sequence for channel 0
// whose duration noise picks anew after each run. Apply works on the
// display's deformation buffer (MDF_DeformationBuffer), so the geometry
// itself never changes. A target vertex at or past the stored vertex count
// refuses the payload; one at or past the drawn geometry's count is skipped.
// The record owns every array; a copy owns its own. Main thread.
#pragma once

#include <cstdint>

#include "engine/modifiers/MDFstruct.h"
#include "sdk/MATHs/MATHvector.h"

constexpr uint32_t MDF_C_TypeMorph = 4;

struct MDF_tdst_MorphTarget {
    int32_t ul_NbVertices;
    uint32_t *dul_Vertices;
    MATH_tdst_Vector *dst_Offsets;
};

struct MDF_tdst_MorphChannel {
    int32_t l_NbEntries;
    int32_t *dl_Targets; // an entry not below the target count (as unsigned) is empty: -1 marks one
    float f_Weight;
    float f_Position; // 0 to the entry count
};

struct MDF_tdst_MorphData {
    uint32_t ul_Mode; // 2 or 3 store the wave, 3 also the sequence
    uint32_t ul_Reserved;
    int32_t l_NbTargets;
    MDF_tdst_MorphTarget *dst_Targets;
    int32_t l_NbChannels;
    MDF_tdst_MorphChannel *dst_Channels;
    uint32_t ul_NbVertices; // of the geometry the targets were made for; 0 switches it off
    float f_WavePeriod;     // above 0 the wave runs
    float f_WaveWidth;
    float f_MinDuration; // above 0 the sequence of channel 0 runs
    float f_MaxDuration;
    float f_NoiseFrequency;
    float f_NoiseAmplitude;
    float f_Time;
    float f_Duration; // of the sequence's current run; 0 not chosen yet
};

void MDF_Morph_Create(OBJ_tdst_GameObject *owner, MDF_tdst_Modifier *modifier, void *source);
void MDF_Morph_Destroy(MDF_tdst_Modifier *modifier);
void MDF_Morph_Apply(MDF_tdst_Modifier *modifier, void *geometry);
uint32_t MDF_Morph_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor);

// The record of the object's first morph modifier, null without one.
MDF_tdst_MorphData *MDF_GetType4ModifierData(OBJ_tdst_GameObject *object);

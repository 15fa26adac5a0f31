// The hero model's rows of the compiled-function table and its name map:
// each row's table number (0 for a track the table numbers not), its
// script-function key, the name the track families give it, the name the
// behaviour families give it, and its native body. A key is the one the
// families state, or the one matched by the state, action, class or
// registration both give; rows of no stated key take 0xBB000100 + row. A
// behaviour known by neither row nor key has key 0 and never reaches the
// compiled table. Rows with a null native stay out of the compiled table
// (their functions run as loaded scripts); a native goes into its name's
// row, never into a second row. Rows 354 and 355 are the expanding
// sphere's wait and expansion: that effect object is a model of its own
// (ShockSphere), which registers them with its own block.
//
// Procedures the two families name differently are one function under one
// of the names, with an inline forward under the other name beside its
// declaration (the Vantor*.h headers of this folder).
// Built-ins the behaviour families name otherwise are called under the
// engine's names: AI_EvalFunc_COLReportPosAverage_C is
// AI_EvalFunc_COLReportNormalAverage_C, AI_EvalFunc_COLWorldQuery_C
// AI_EvalFunc_COLReportExists_C, AI_EvalFunc_COLLineEvtOrientLike_C
// AI_EvalFunc_COLLineEvtChainOrient_C, AI_EvalFunc_COLLineEvtTestSegment_C
// AI_EvalFunc_COLLineEvtTestBoxLocal_C, AI_EvalFunc_COLLineEvtVectorGet_C
// AI_EvalFunc_COLLineEvtUpGet_C, MDFEnable AI_EvalFunc_MDFDisable_C (under
// its compiled name AI_EvalFunc_MDFEnable_C).
#pragma once

#include <cstdint>

#include "ai/AIcompiled.h"
#include "logic/shared/AIModel.h"

struct Vantor_tdst_Row {
    int16_t w_Row;
    uint32_t ul_Key;
    const char *psz_TrackName;     // null when the track families name it not
    const char *psz_BehaviourName; // null when the behaviour families name it not
    AI_tdpfn_Native pfn_Native;    // null: kept out of the compiled table
};

extern const Vantor_tdst_Row Vantor_gast_Rows[];
extern const int32_t Vantor_gi_RowCount;

// The tracks the hero's model data starts his instance with: set-up on
// track 0, initialisation on track 2 (which then puts frame control on 0,
// movement on 2 and upkeep on 3) and the frame effects on track 4.
struct Vantor_tdst_StartTrack {
    int32_t i_Track;
    uint32_t ul_Key;
};
extern const Vantor_tdst_StartTrack Vantor_gast_StartTracks[3];

// The row that has the name under either family's name, or null.
const Vantor_tdst_Row *Vantor_FindRow(const char *name);
// The key of a row without a stated key.
constexpr uint32_t Vantor_RowKey(int16_t row) { return AIModel_RowKey(row); }
// The walks on the two line kinds, by the keys the short tracks state: the
// beam walk (row 387, lines 0x80400) and the balance walk (row 378, lines 0xA).
constexpr uint32_t Vantor_C_BeamWalkKey = 0x057cca46, Vantor_C_BalanceWalkKey = 0x4e000910;
// The track a cinematic puts on track 2, not one of the table's rows.
constexpr uint32_t Vantor_C_CinematicTrackKey = 0x33000819;
// The state restore, the model's rewind-playback callback: a key no row
// takes (rows of no stated key stay below 0xBB000100 + 0x1000).
constexpr uint32_t Vantor_C_RestoreStateKey = 0xBB001100;
// Adds the rows whose native is built to the compiled-function table; at start.
void Vantor_RegisterRows();

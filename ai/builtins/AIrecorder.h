// Time-recorder built-ins: recording, playback (the rewind), the rewind
// budget, the playback speed and an object's entry, on the one recorder of
// the engine; and the extended-flag test that shares their ID range. The
// evaluators that address the called object reset the called pair; the
// others leave it.
#pragma once

#include <cstdint>

#include "ai/AIinterp.h"

struct OBJ_tdst_GameObject;

// Name map: AI_EvalFunc_RECPlayStart_C = AI_EvalFunc_RECPlaybackStart_C.
void AI_EvalFunc_RECPlaybackStart_C();
// Empties the history and the budget (the recorder's ClearHistory).
void AI_EvalFunc_RECHistoryClear_C();
// A playing recorder (state 3) is asked to end at the next slot boundary.
void AI_EvalFunc_RECPlaybackFinish_C();
int32_t AI_EvalFunc_RECIsPlayingBack_C();
void AI_EvalFunc_RECMarkObject_C(OBJ_tdst_GameObject *object);
// Name map: AI_EvalFunc_RECObjectSet_C = AI_EvalFunc_RECSpeedSet_C.
void AI_EvalFunc_RECSpeedSet_C(float factor);
// The budget as a fraction of the full 9 s.
float AI_EvalFunc_RECAvailableGet_C();
void AI_EvalFunc_RECStop_C();
void AI_EvalFunc_RECStart_C();
// Name map: AI_EvalFunc_RECRecordPause_C = AI_EvalFunc_RECCheckEntries_C.
// Pauses the recorder (idle without entries).
void AI_EvalFunc_RECCheckEntries_C();
// Name map: AI_EvalFunc_RECRecordRestart_C = AI_EvalFunc_RECRestart_C.
// Resumes a paused recorder, its stamps moved by the pause.
void AI_EvalFunc_RECRestart_C();
void AI_EvalFunc_RECAvailableReset_C();
// Spends seconds of the budget, never below 0; always 1.
int32_t AI_EvalFunc_RECConsume_C(float seconds);
void AI_EvalFunc_RECRemoveObject_C(OBJ_tdst_GameObject *object);
int32_t AI_EvalFunc_RECIsRecording_C();
int32_t AI_EvalFunc_RECStateIs5_C();
// 1 when every bit of the mask is set in the extended record's flag word.
int32_t AI_EvalFunc_OBJExtFlagsTest_C(OBJ_tdst_GameObject *object, uint32_t mask);
// The extended record's flag word masked (0 without an extended record).
uint32_t OBJ_ExtFlagsMask(const OBJ_tdst_GameObject *object, uint32_t mask);

AI_tdst_Node *AI_EvalFunc_RECPlaybackStart(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_RECHistoryClear(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_RECPlaybackFinish(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_RECIsPlayingBack(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_RECMarkObject(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_RECSpeedGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_RECSpeedSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_RECAvailableGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_RECStop(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_RECStart(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_RECCheckEntries(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_RECRestart(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJExtFlagsTest(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_RECAvailableReset(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_RECConsume(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_RECRemoveObject(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_RECIsRecording(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_RECStateIs5(AI_tdst_Node *node);

// The script clock: game time minus an offset that grows by every period in
// which scripts paused time, so the AI clock stands still across pauses once
// they end; play time stops while a pause holds. Time built-ins 7099-7110 and
// their C twins. The frame clock is reached through ENG_gst_AppLinks
// (engine/world_change.h); until it is filled game time reads 0. Main thread.
#pragma once

#include <cstdint>

#include "ai/AIstruct.h"

extern uint64_t AI_gull_ClockOffset;
extern float AI_gf_ClockOffset;
extern int AI_gi_TimePauseCount;
extern uint64_t AI_gull_PausedAt; // all ones when not paused
extern float AI_gf_PausedAt;      // -1 when not paused

uint64_t AI_GetClockMicroseconds();
float AI_EvalFunc_TIMEGet_C();
int AI_EvalFunc_TIMEElapsed_C(float start, float delay);
void AI_EvalFunc_TIMEFactorSet_C(float factor);
float AI_EvalFunc_TIMEFactorGet_C();
int AI_EvalFunc_TIMEPause_C();
// A resume without a pause leaves the count at 0.
int AI_EvalFunc_TIMEResume_C();
void AI_EvalFunc_TIMEWait_C(float seconds);
float AI_EvalFunc_TIMEGetDt_C();

AI_tdst_Node *AI_EvalFunc_TIMEIsPaused(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_TIMEWait(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_TIMEGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_TIMEElapsed(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_TIMEGetDt(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_TIMEFactorSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_TIMEPause(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_TIMEResume(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_TIMEGetMicroseconds(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_TIMEElapsedInt(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_TIMEFactorGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_TIMEPlayTimeReset(AI_tdst_Node *node);

/*
 * Keeps the script clock and offers it to scripts as node evaluators over plain C functions. The
 * clock reads, in microseconds and in float seconds, subtract an offset from the frame clock. The
 * first pause records the moment in both units, and the resume that brings the count back to 0
 * adds the pause's length to both offsets, so nested pauses need matching resumes. A wait is a
 * timer on the instance's track, and its evaluator suspends that track.
 */
#include "ai/AItime.h"

#include "ai/AIinterp.h"
#include "ai/builtins/AIevaluator.h"
#include "ai/builtins/AIfrontend.h"
#include "engine/frame_time.h"
#include "engine/time_recorder.h"
#include "engine/world_change.h"

uint64_t AI_gull_ClockOffset = 0;
float AI_gf_ClockOffset = 0.0f;
int AI_gi_TimePauseCount = 0;
uint64_t AI_gull_PausedAt = ~uint64_t(0);
float AI_gf_PausedAt = -1.0f;

namespace {

uint64_t GameMicroseconds() { return ENG_gst_AppLinks.pull_GameTime ? *ENG_gst_AppLinks.pull_GameTime : 0; }
float GameSeconds() { return ENG_gst_AppLinks.pf_GameTime ? *ENG_gst_AppLinks.pf_GameTime : 0.0f; }

int ElapsedInt(uint32_t start, uint32_t delay) { return AI_EvalFunc_TIMEElapsed_C(float(start), float(delay)); }

} // namespace

uint64_t AI_GetClockMicroseconds() { return GameMicroseconds() - AI_gull_ClockOffset; }
float AI_EvalFunc_TIMEGet_C() { return GameSeconds() - AI_gf_ClockOffset; }
// The test is inclusive: with start 5 and delay 2 it gives 1 as soon as the clock reads 7.
int AI_EvalFunc_TIMEElapsed_C(float start, float delay) { return AI_EvalFunc_TIMEGet_C() - start >= delay ? 1 : 0; }

void AI_EvalFunc_TIMEFactorSet_C(float factor) { TIM_gf_ScriptTimeFactor = factor; }
float AI_EvalFunc_TIMEFactorGet_C() { return TIM_gf_ScriptTimeFactor; }

int AI_EvalFunc_TIMEPause_C() {
    // Only the outermost pause takes the time marks; a nested one just raises the count, so the
    // first marks survive until the last resume.
    if (AI_gi_TimePauseCount == 0) {
        AI_gull_PausedAt = GameMicroseconds();
        AI_gf_PausedAt = GameSeconds();
        if (ENG_gst_AppLinks.pull_PlayTimeStop) *ENG_gst_AppLinks.pull_PlayTimeStop = AI_gull_PausedAt;
    }
    return ++AI_gi_TimePauseCount;
}

int AI_EvalFunc_TIMEResume_C() {
    // Only the resume that ends the last pause settles the clocks. Paused at 10 s and resumed at
    // 14 s, an offset of 0 becomes 4, so at 15 s of game time scripts read 11.
    if (AI_gi_TimePauseCount == 1) {
        uint64_t d = GameMicroseconds() - AI_gull_PausedAt;
        AI_gull_ClockOffset += d;
        AI_gf_ClockOffset += GameSeconds() - AI_gf_PausedAt;
        if (ENG_gst_AppLinks.pull_PlayTimeStart) *ENG_gst_AppLinks.pull_PlayTimeStart += d;
        if (ENG_gst_AppLinks.pull_PlayTimeStop) *ENG_gst_AppLinks.pull_PlayTimeStop = ~uint64_t(0);
        // The playback clock does not count the pause either.
        if (g_pTimeRecorder && g_pTimeRecorder->IsPlayingBack()) g_pTimeRecorder->ll_SlotStart += int64_t(d);
        AI_gull_PausedAt = ~uint64_t(0);
        AI_gf_PausedAt = -1.0f;
    }
    if (AI_gi_TimePauseCount > 0) --AI_gi_TimePauseCount;
    return AI_gi_TimePauseCount;
}

void AI_EvalFunc_TIMEWait_C(float seconds) {
    // Outside a valid track there is no timer to set, and the wait time is dropped.
    if (AI_gpst_CalledInstance && AI_gi_CurrentTrackIndex >= 0 && AI_gi_CurrentTrackIndex < AI_C_NbTracks)
        AI_gpst_CalledInstance->af_TrackTimer[AI_gi_CurrentTrackIndex] = seconds;
}

float AI_EvalFunc_TIMEGetDt_C() {
    float delta = TIM_gf_FrameDelta;
    // The scale is the current object's, not the called one's: a delta of 0.02 with a factor of
    // 0.5 gives 0.01.
    const OBJ_tdst_GameObject *object = AI_gpst_CurrentGameObject;
    return object && object->pst_Extended ? delta * object->pst_Extended->f_TimeFactor : delta;
}

AI_tdst_Node *AI_EvalFunc_TIMEIsPaused(AI_tdst_Node *node) {
    AI_PushInt(AI_gi_TimePauseCount != 0 ? 1 : 0);
    return node + 1;
}

AI_tdst_Node *AI_EvalFunc_TIMEWait(AI_tdst_Node *node) {
    // This writes to the called instance, so it must come before the called pair is reset.
    AI_EvalFunc_TIMEWait_C(AI_StackGetFloat());
    AI_ResetCalledPair();
    // The track continues after this node; left on it, the wait would start over.
    if (AI_gpul_CurrentTrack) *AI_gpul_CurrentTrack = node + 1;
    return AI_Code(AI_C_Code_Suspend);
}

AI_tdst_Node *AI_EvalFunc_TIMEGet(AI_tdst_Node *node) { return MakeEvaluator<&AI_EvalFunc_TIMEGet_C>(node); }
AI_tdst_Node *AI_EvalFunc_TIMEElapsed(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_TIMEElapsed_C, AI_ArgFloat, AI_ArgFloat>(node);
}
AI_tdst_Node *AI_EvalFunc_TIMEGetDt(AI_tdst_Node *node) { return MakeEvaluator<&AI_EvalFunc_TIMEGetDt_C>(node); }
AI_tdst_Node *AI_EvalFunc_TIMEFactorSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_TIMEFactorSet_C, AI_ArgFloat>(node);
}
AI_tdst_Node *AI_EvalFunc_TIMEPause(AI_tdst_Node *node) { return MakeEvaluator<&AI_EvalFunc_TIMEPause_C>(node); }
AI_tdst_Node *AI_EvalFunc_TIMEResume(AI_tdst_Node *node) { return MakeEvaluator<&AI_EvalFunc_TIMEResume_C>(node); }

AI_tdst_Node *AI_EvalFunc_TIMEGetMicroseconds(AI_tdst_Node *node) {
    // Only the low 32 bits are kept, so the value wraps about every 71.6 minutes.
    uint32_t low = uint32_t(AI_GetClockMicroseconds());
    AI_ResetCalledPair();
    AI_PushValue(&low, int16_t(AI_IdToRow(39)));
    return node + 1;
}

AI_tdst_Node *AI_EvalFunc_TIMEElapsedInt(AI_tdst_Node *node) {
    return MakeEvaluator<&ElapsedInt, AI_ArgInt, AI_ArgInt>(node);
}
AI_tdst_Node *AI_EvalFunc_TIMEFactorGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_TIMEFactorGet_C>(node);
}

AI_tdst_Node *AI_EvalFunc_TIMEPlayTimeReset(AI_tdst_Node *node) {
    AI_EvalFunc_TIMEPlayTimeReset_C();
    AI_ResetCalledPair();
    return node + 1;
}

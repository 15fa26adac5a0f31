// Time-recorder built-ins; see AIrecorder.h. Without a recorder (before the
// engine starts) they do nothing and read as idle.
#include "ai/builtins/AIrecorder.h"

#include "ai/builtins/AIevaluator.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/time_recorder.h"

namespace {

using Obj = AI_ArgCalledObject;
using Int = AI_ArgInt;
using Float = AI_ArgFloat;

// Runs the operation on the recorder when there is one.
template <class Op> void OnRecorder(Op op) {
    // The pointer is tested again on each call, so the same built-in does nothing before the
    // recorder exists and works once it is set. The operation receives a reference and needs no
    // null test of its own.
    if (g_pTimeRecorder) op(*g_pTimeRecorder);
}

// Reads back the factor that RECSpeedSet_C stores. Without a recorder the answer is 0.0, which a
// caller cannot tell from a stored factor of 0.0.
float SpeedGet() { return g_pTimeRecorder ? g_pTimeRecorder->f_PlaybackSpeed : 0.0f; }
// The evaluator of 15791 pushes nothing.
void Consume(float seconds) { AI_EvalFunc_RECConsume_C(seconds); }
// Adapts the signed script integer to the unsigned mask. The cast keeps the bit pattern, so a mask
// of -1 becomes 0xFFFFFFFF and asks for all 32 bits.
int32_t ExtFlagsTest(OBJ_tdst_GameObject *object, int32_t mask) {
    return AI_EvalFunc_OBJExtFlagsTest_C(object, uint32_t(mask));
}

} // namespace

// Returns the flag bits that lie inside the mask, not a yes or no. A null object or one without
// extended data yields 0, the same as an object with none of the bits set.
uint32_t OBJ_ExtFlagsMask(const OBJ_tdst_GameObject *object, uint32_t mask) {
    return object && object->pst_Extended ? object->pst_Extended->uw_Flags & mask : 0;
}

void AI_EvalFunc_RECPlaybackStart_C() {
    OnRecorder([](CTimeRecorder &r) { r.StartPlayback(); });
}
void AI_EvalFunc_RECHistoryClear_C() {
    OnRecorder([](CTimeRecorder &r) { r.ClearHistory(); });
}
void AI_EvalFunc_RECPlaybackFinish_C() {
    OnRecorder([](CTimeRecorder &r) { r.RequestPlaybackEnd(); });
}
// Needs both a recorder and an active playback; the pointer is tested first because the call goes
// through it.
int32_t AI_EvalFunc_RECIsPlayingBack_C() { return g_pTimeRecorder && g_pTimeRecorder->IsPlayingBack() ? 1 : 0; }
void AI_EvalFunc_RECMarkObject_C(OBJ_tdst_GameObject *object) {
    OnRecorder([object](CTimeRecorder &r) { r.MarkObject(object); });
}
// The factor is written straight into the recorder's field with no range check here, so zero and
// negative values are stored as given.
void AI_EvalFunc_RECSpeedSet_C(float factor) {
    OnRecorder([factor](CTimeRecorder &r) { r.f_PlaybackSpeed = factor; });
}
// Without a recorder the fraction is 0.0, so scripts see nothing left to spend.
float AI_EvalFunc_RECAvailableGet_C() { return g_pTimeRecorder ? g_pTimeRecorder->BudgetFraction() : 0.0f; }
void AI_EvalFunc_RECStop_C() {
    OnRecorder([](CTimeRecorder &r) { r.Stop(); });
}
void AI_EvalFunc_RECStart_C() {
    OnRecorder([](CTimeRecorder &r) { r.StartRecording(); });
}
// Calls Pause on the recorder and checks no entries itself. RECRestart_C is the other half of the
// pair.
void AI_EvalFunc_RECCheckEntries_C() {
    OnRecorder([](CTimeRecorder &r) { r.Pause(); });
}
// Calls Resume, not StartRecording, so it continues after RECCheckEntries_C; a new recording goes
// through RECStart_C.
void AI_EvalFunc_RECRestart_C() {
    OnRecorder([](CTimeRecorder &r) { r.Resume(); });
}
void AI_EvalFunc_RECAvailableReset_C() {
    OnRecorder([](CTimeRecorder &r) { r.ResetBudget(); });
}
// Returns 1 in every case, also without a recorder, so the result does not tell whether anything
// was consumed.
int32_t AI_EvalFunc_RECConsume_C(float seconds) {
    // Turns seconds into whole microseconds: 0.5 gives 500000. The product is formed in double
    // because a float holds whole numbers exactly only up to 16777216, which is under 17 seconds
    // in this unit. The cast drops the fraction toward zero.
    OnRecorder([seconds](CTimeRecorder &r) { r.ConsumeBudget(int64_t(double(seconds) * 1000000.0)); });
    return 1;
}
void AI_EvalFunc_RECRemoveObject_C(OBJ_tdst_GameObject *object) {
    OnRecorder([object](CTimeRecorder &r) { r.RemoveObject(object); });
}
int32_t AI_EvalFunc_RECIsRecording_C() { return g_pTimeRecorder && g_pTimeRecorder->IsRecording() ? 1 : 0; }
// True in the single state REC_C_LastFrame; the state field is compared directly instead of going
// through a recorder method.
int32_t AI_EvalFunc_RECStateIs5_C() { return g_pTimeRecorder && g_pTimeRecorder->i_State == REC_C_LastFrame ? 1 : 0; }
// Every bit of the mask must be set, not just one. With flags 6, mask 2 gives 1, but mask 3 leaves
// 2 after masking, which differs from 3, and gives 0. A mask of 0 gives 1 even for a null object,
// as both sides are then 0.
int32_t AI_EvalFunc_OBJExtFlagsTest_C(OBJ_tdst_GameObject *object, uint32_t mask) {
    return OBJ_ExtFlagsMask(object, mask) == mask ? 1 : 0;
}

// The node functions from here on bind a C function to its script form; the template arguments
// list the script arguments in the order of the C parameters. Functions that begin with the called
// object use MakeEvaluator, the others MakePlainEvaluator.
AI_tdst_Node *AI_EvalFunc_RECPlaybackStart(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_RECPlaybackStart_C>(node);
}
AI_tdst_Node *AI_EvalFunc_RECHistoryClear(AI_tdst_Node *node) { return MakePlainEvaluator<&AI_EvalFunc_RECHistoryClear_C>(node); }
AI_tdst_Node *AI_EvalFunc_RECPlaybackFinish(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_RECPlaybackFinish_C>(node);
}
AI_tdst_Node *AI_EvalFunc_RECIsPlayingBack(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_RECIsPlayingBack_C>(node);
}
AI_tdst_Node *AI_EvalFunc_RECMarkObject(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_RECMarkObject_C, Obj>(node);
}
AI_tdst_Node *AI_EvalFunc_RECSpeedGet(AI_tdst_Node *node) { return MakePlainEvaluator<&SpeedGet>(node); }
AI_tdst_Node *AI_EvalFunc_RECSpeedSet(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_RECSpeedSet_C, Float>(node);
}
AI_tdst_Node *AI_EvalFunc_RECAvailableGet(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_RECAvailableGet_C>(node);
}
AI_tdst_Node *AI_EvalFunc_RECStop(AI_tdst_Node *node) { return MakePlainEvaluator<&AI_EvalFunc_RECStop_C>(node); }
AI_tdst_Node *AI_EvalFunc_RECStart(AI_tdst_Node *node) { return MakePlainEvaluator<&AI_EvalFunc_RECStart_C>(node); }
AI_tdst_Node *AI_EvalFunc_RECCheckEntries(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_RECCheckEntries_C>(node);
}
AI_tdst_Node *AI_EvalFunc_RECRestart(AI_tdst_Node *node) { return MakePlainEvaluator<&AI_EvalFunc_RECRestart_C>(node); }
// Bound to the local adapter, not to the C function, because the script argument is a signed
// integer.
AI_tdst_Node *AI_EvalFunc_OBJExtFlagsTest(AI_tdst_Node *node) { return MakeEvaluator<&ExtFlagsTest, Obj, Int>(node); }
AI_tdst_Node *AI_EvalFunc_RECAvailableReset(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_RECAvailableReset_C>(node);
}
// Bound to the void adapter so that the constant 1 returned by RECConsume_C does not reach the
// script.
AI_tdst_Node *AI_EvalFunc_RECConsume(AI_tdst_Node *node) { return MakePlainEvaluator<&Consume, Float>(node); }
AI_tdst_Node *AI_EvalFunc_RECRemoveObject(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_RECRemoveObject_C, Obj>(node);
}
AI_tdst_Node *AI_EvalFunc_RECIsRecording(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_RECIsRecording_C>(node);
}
AI_tdst_Node *AI_EvalFunc_RECStateIs5(AI_tdst_Node *node) { return MakePlainEvaluator<&AI_EvalFunc_RECStateIs5_C>(node); }

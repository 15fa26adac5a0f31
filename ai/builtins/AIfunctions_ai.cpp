// Track and execution built-ins: read and replace the function of a track,
// restart a track at once, run another function as a sub-routine, reset an
// instance. Track numbers outside 0-4 and a target without an instance are
// script errors with no effect.
#include <cstdio>

#include "ai/AIerror.h"
#include "ai/AIrun.h"
#include "ai/ai.h"
#include "ai/ai_objects.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIevaluator.h"
#include "base/log.h"

namespace {

// The instance and track a track built-in acts on, or null (a script error).
AI_tdst_Instance *TrackOwner(AI_tdst_Instance *instance, int32_t track) {
    if (!instance) {
        AI_ScriptError("track built-in on an object without AI");
        return nullptr;
    }
    if (track < 0 || track >= AI_C_NbTracks) {
        AI_ScriptError("track number outside 0-4");
        return nullptr;
    }
    return instance;
}

void SetTrackFunction(AI_tdst_Instance *instance, int32_t track, AI_tdst_Function *function) {
    if (instance->apst_TrackFunction[track] == function) return;
    instance->apst_TrackFunction[track] = function;
    instance->apst_TrackNode[track] = AI_StartNode(function);
}

void ClearTrack(AI_tdst_Instance *instance, int32_t track) {
    instance->apst_TrackFunction[track] = nullptr;
    instance->apst_TrackNode[track] = nullptr;
}

void RefuseInsideFunction(const char *name) {
    if (AI_gi_FunctionStackLevel == 0) return;
    char message[96];
    snprintf(message, sizeof message, "The function [%s] cannot be use inside a function", name);
    ERR_AssertFailed(0, "Libraries\\AIinterp\\Sources\\Functions\\AIfunctions_ai", __LINE__,
                     "AI_gi_FunctionStackLevel == 0", message, nullptr, 1);
}

// A script function value that names no function: none, or the word -1.
bool NoFunction(const AI_tdst_Function *function) {
    return !function || function == Mem_WordTo<AI_tdst_Function>(0xFFFFFFFFu);
}

} // namespace

int AI_EvalFunc_AITrackIs_C(int32_t track, AI_tdst_Function *function) {
    AI_tdst_Instance *instance = TrackOwner(AI_gpst_CalledInstance, track);
    AI_ResetCalledPair();
    return instance && instance->apst_TrackFunction[track] == function ? 1 : 0;
}

void AI_EvalFunc_AITrackChange_C(int32_t track, AI_tdst_Function *function) {
    if (AI_tdst_Instance *instance = TrackOwner(AI_gpst_CalledInstance, track))
        SetTrackFunction(instance, track, function);
}

void AI_EvalFunc_AITrackClear_C(int32_t track) {
    if (AI_tdst_Instance *instance = TrackOwner(AI_gpst_CalledInstance, track)) ClearTrack(instance, track);
}

void AI_EvalFunc_AITrackCurChange_C(AI_tdst_Function *function) {
    if (AI_tdst_Instance *instance = TrackOwner(AI_gpst_CurrentInstance, AI_gi_CurrentTrackIndex))
        SetTrackFunction(instance, AI_gi_CurrentTrackIndex, function);
}

int AI_EvalFunc_AITrackCurClear_C() {
    if (AI_tdst_Instance *instance = TrackOwner(AI_gpst_CurrentInstance, AI_gi_CurrentTrackIndex))
        ClearTrack(instance, AI_gi_CurrentTrackIndex);
    return 0;
}

int AI_EvalFunc_AITrackCurChangeNow_C(AI_tdst_Function *function) {
    if (function == AI_gpst_CurrentFunction) return AI_C_Native_Done;
    AI_tdst_Instance *instance = TrackOwner(AI_gpst_CurrentInstance, AI_gi_CurrentTrackIndex);
    if (!instance) return AI_C_Native_Done;
    AI_gpst_CurrentFunction = function;
    instance->apst_TrackFunction[AI_gi_CurrentTrackIndex] = function;
    instance->apst_TrackNode[AI_gi_CurrentTrackIndex] = AI_StartNode(function);
    return int(AI_C_Code_Rerun);
}

AI_tdst_Function *AI_EvalFunc_AITrackGet_C(int32_t track) {
    AI_tdst_Instance *instance = TrackOwner(AI_gpst_CurrentInstance, track);
    return instance ? instance->apst_TrackFunction[track] : nullptr;
}

int AI_EvalFunc_AIExecute_C(AI_tdst_Function *function) {
    AI_tdst_Function *caller = AI_gpst_CurrentFunction;
    AI_tdst_Node **track = AI_gpul_CurrentTrack;
    uint32_t base = AI_gul_SizeLocalStack;
    uintptr_t result = AI_C_Code_Suspend;
    if (!NoFunction(function)) {
        AI_tdst_Node *slot = AI_StartNode(function);
        AI_gi_ExecuteDepth += 1;
        // The executed function's locals lie after the caller's; the caller's values stay on the stack.
        uint32_t frame = base + (caller ? caller->ul_LocalSize : 0);
        result = reinterpret_cast<uintptr_t>(AI_RunFunction(function, &slot, frame, AI_gul_StackOffset));
        AI_gi_ExecuteDepth -= 1;
    }
    AI_gpst_CurrentFunction = caller;
    AI_gpul_CurrentTrack = track;
    AI_gul_SizeLocalStack = base;
    switch (result) {
    case AI_C_Code_Stop:
    case AI_C_Code_Destroyed:
    case AI_C_Code_ReturnTrack:
    case AI_C_Code_Rerun: return int(result);
    default: return AI_C_Native_Done;
    }
}

AI_tdst_Node *AI_EvalFunc_AITrackIs(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_AITrackIs_C, AI_ArgInt, AI_ArgFunction>(node);
}
AI_tdst_Node *AI_EvalFunc_AITrackChange(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_AITrackChange_C, AI_ArgInt, AI_ArgFunction>(node);
}
AI_tdst_Node *AI_EvalFunc_AITrackClear(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_AITrackClear_C, AI_ArgInt>(node);
}
AI_tdst_Node *AI_EvalFunc_AITrackCurChange(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_AITrackCurChange_C, AI_ArgFunction>(node);
}
AI_tdst_Node *AI_EvalFunc_AITrackGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_AITrackGet_C, AI_ArgInt>(node);
}

// Hand-written: its result is no value but a track code or the next node.
AI_tdst_Node *AI_EvalFunc_AITrackCurClear(AI_tdst_Node *node) {
    AI_EvalFunc_AITrackCurClear_C();
    return node + 1;
}

// Hand-written: refused inside a called function; a code 5 reruns the track.
AI_tdst_Node *AI_EvalFunc_AITrackCurChangeNow(AI_tdst_Node *node) {
    RefuseInsideFunction("AITrackCurChangeNow");
    int result = AI_EvalFunc_AITrackCurChangeNow_C(AI_ArgFunction::Take());
    return result == AI_C_Native_Done ? node + 1 : AI_Code(AI_C_Code_Rerun);
}

// Hand-written: refused inside a called function; a stop, destruction,
// ReturnTrack or rerun of the executed function acts on the caller's track.
AI_tdst_Node *AI_EvalFunc_AIExecute(AI_tdst_Node *node) {
    RefuseInsideFunction("AIExecute");
    int result = AI_EvalFunc_AIExecute_C(AI_ArgFunction::Take());
    return result == AI_C_Native_Done ? node + 1 : AI_Code(uintptr_t(result));
}

AI_tdst_Node *AI_EvalFunc_AITrackCurGet(AI_tdst_Node *node) {
    AI_PushResult(AI_gpst_CurrentFunction);
    return node + 1;
}

AI_tdst_Node *AI_EvalFunc_AITrackCurIndexGet(AI_tdst_Node *node) {
    AI_PushInt(AI_gi_CurrentTrackIndex);
    return node + 1;
}

AI_tdst_Node *AI_EvalFunc_AIWorldReinit(AI_tdst_Node *node) {
    AI_ReinitWorldInstance();
    return node + 1;
}

AI_tdst_Node *AI_EvalFunc_AIReinit(AI_tdst_Node *node) {
    AI_tdst_Instance *instance = AI_gpst_CalledInstance;
    AI_ResetCalledPair();
    if (!instance) AI_ScriptError("reinitialisation of an object without AI");
    AI_ReinitInstance(instance, 0);
    return node + 1;
}

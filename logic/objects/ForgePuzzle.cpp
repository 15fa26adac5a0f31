#include "logic/objects/ForgePuzzle.h"

#include <iterator>

#include "ForgePuzzleLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIparticles.h"
#include "logic/shared/AIModel.h"

namespace forge_puzzle {

using S = SlotsForgePuzzle;

constexpr int32_t kActive = 0x40, kSuspended = 0x40000, kTimedPipes = 10;
constexpr float kPipeTime = 1.0f;
constexpr int32_t kSettings[4] = {3, 3, 2, 2}, kInitValues[4] = {2, 4, 3, 1};

void EmitterOff(uint32_t ref) {
    if (OBJ_tdst_GameObject *emitter = AIModel_ResolveRef(ref))
        AI_EvalFunc_GFXParticleFlagsSetMask_C(emitter, kSuspended, 0);
}

int Init() {
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self))
        return AIModel_C_TrackDone;
    S::mi_PendingTurns(self) = 0;
    S::mi_FlowPosition(self) = 1;
    for (int32_t i = 0; i < 4; ++i) {
        S::mi_ValveSetting(self, i) = S::mi_PreviousSetting(self, i) = kSettings[i];
        S::mi_InitValues(self, i) = kInitValues[i];
    }
    const uint32_t positions[] = {
        S::mo_Position0Emitter(self), S::mo_Position1Emitter(self), S::mo_Position2Emitter(self),
        S::mo_Position3Emitter(self), S::mo_Position4Emitter(self), S::mo_Position5Emitter(self),
        S::mo_Position6Emitter(self), S::mo_Position7Emitter(self), S::mo_Position8Emitter(self)};
    // Flow position n's emitter, for the message track to switch.
    for (int32_t i = 0; i < 9; ++i)
        S::mo_FlowEmitters(self, i) = positions[i];
    const uint32_t network[] = {
        S::mo_Position0Emitter(self), S::mo_Position1Emitter(self), S::mo_Valve0PipeA(self), S::mo_Valve0PipeB(self),
        S::mo_Position2Emitter(self), S::mo_Position3Emitter(self), S::mo_Valve1PipeA(self), S::mo_Valve1PipeB(self),
        S::mo_Position4Emitter(self), S::mo_Position5Emitter(self), S::mo_Valve2PipeA(self), S::mo_Valve2PipeB(self),
        S::mo_Position6Emitter(self), S::mo_Position7Emitter(self), S::mo_Valve3PipeA(self), S::mo_Valve3PipeB(self),
        S::mo_Position8Emitter(self)};
    for (uint32_t ref : network)
        EmitterOff(ref);
    if (OBJ_tdst_GameObject *first = AIModel_ResolveRef(S::mo_Position1Emitter(self)))
        AI_EvalFunc_GFXParticleFlagsSetMask_C(first, kActive, kSuspended);
    AI_EvalFunc_MSGEnable_C(AI_gpst_CurrentGameObject);
    return AIModel_C_TrackDone;
}

int TimedPipes() {
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self))
        return AIModel_C_TrackDone;
    if (!(AI_EvalFunc_TIMEGet_C() > S::mf_LastTurn(self) + kPipeTime))
        return AIModel_C_TrackDone;
    for (int32_t i = 0; i < kTimedPipes && S::mo_TimedPipes(self, i); ++i)
        EmitterOff(S::mo_TimedPipes(self, i));
    AI_EvalFunc_AITrackCurClear_C();
    return AIModel_C_TrackDone;
}

const AI_tdst_CompiledRow kRows[] = {
    {ForgePuzzle_C_InitKey, ::ForgePuzzle_InitTrack},
    {ForgePuzzle_C_TimedPipesKey, ::ForgePuzzle_TimedPipesTrack},
};
AI_tdst_CompiledList g_list{kRows, int32_t(std::size(kRows)), nullptr, S::Info().ul_Words};

} // namespace forge_puzzle

// The model keeps its code in a namespace of its own; its entry points forward.
int ForgePuzzle_InitTrack() { return forge_puzzle::Init(); }
int ForgePuzzle_TimedPipesTrack() { return forge_puzzle::TimedPipes(); }
void ForgePuzzle_RegisterTracks() { AI_RegisterCompiledList(&forge_puzzle::g_list); }

/*
 * Works as a gate between up to two sources and two targets. Init sets the source states and the
 * gate to off, so it must run before the first message is read; start then installs the message
 * row, which does the rest. For each message that row updates the slots whose source sent it, asks
 * RelayAgree whether the listed sources now hold the state opposite to the gate, and if so flips
 * the gate and has RelayForward tell the targets. States and gate live in the instance, so they
 * last from one run of the row to the next.
 */
#include "logic/objects/Relay.h"

#include <iterator>

#include "IO_RelayLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjflags.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/objects/LevelEvents.h"
#include "logic/objects/SavedState.h"

namespace {

using RL = SlotsIO_Relay;

// The order must match the initialiser of g_relayRefs below, because Function is called with these
// values.
enum { kRelayMessageRow, kRelayRemovalRow, kRelayKeys };
RefCache<kRelayKeys> g_relayRefs({{{'\'', IO_Relay_C_MessageKey}, {'\'', IO_Relay_C_RemovalKey}}});

constexpr const char *kRelayKeyNotSet = "The owner key is not set for this object [IO_Relay]";
constexpr const char *kRelaySaving = "Saving Memory Data";
constexpr int32_t kRelayOn = 8, kRelayOff = 1, kRelaySources = 2, kRelayRemovalCallback = 6;
constexpr int32_t kRelayStart = 110, kRelayStop = 111, kRelayEvent = 2, kRelaySave = 7, kRelayPressed = 206,
                  kRelayReleased = 207;

OBJ_tdst_GameObject *RelayMe() { return AI_gpst_CurrentGameObject; }

// Every listed source at the state; a relay that lists none never agrees.
bool RelayAgree(int32_t state) {
    AI_tdst_Instance *self = Self();
    bool listed = false;
    for (int32_t s = 0; s < kRelaySources; ++s) {
        if (!AIModel_ResolveRef(RL::mo_Source(self, s))) continue;
        listed = true;
        if (RL::mi_SourceState(self, s) != state) return false;
    }
    return listed;
}

// A target that does not resolve is skipped. Each slot has one kind for opening and one for
// closing: with an on kind of 2 and an off kind of 1, that target gets event 206 when the gate
// opens and message 111 when it closes.
void RelayForward(bool on) {
    AI_tdst_Instance *self = Self();
    for (int32_t t = 0; t < kRelaySources; ++t) {
        OBJ_tdst_GameObject *target = AIModel_ResolveRef(RL::mo_Target(self, t));
        if (!target) continue;
        switch (on ? RL::mi_OnKind(self, t) : RL::mi_OffKind(self, t)) {
        case 0: AI_EvalFunc_MSGSendSimple_C(target, kRelayStart, 0); break;
        case 1: AI_EvalFunc_MSGSendSimple_C(target, kRelayStop, 0); break;
        case 2: IO_SendEvent(target, RelayMe(), kRelayPressed, 0.0f); break;
        case 3: IO_SendEvent(target, RelayMe(), kRelayReleased, 0.0f); break;
        default: AIModel_Trace("IO_Relay : unknown message kind"); break;
        }
    }
}

} // namespace

int IO_Relay_InitTrack() {
    AI_tdst_Instance *self = Self();
    if (!RL::Fits(self)) return AIModel_C_TrackDone;
    AI_EvalFunc_MSGEnable_C(RelayMe());
    if (RL::OwnerKey(self) == IO_C_OwnerKeyNotSet) AIModel_Trace(kRelayKeyNotSet);
    for (int32_t s = 0; s < kRelaySources; ++s) RL::mi_SourceState(self, s) = kRelayOff;
    // With the gate and both sources off, the first forward can only be an opening one.
    RL::mi_GateOn(self) = 0;
    AI_EvalFunc_AITrackCurClear_C();
    return AIModel_C_TrackDone;
}

int IO_Relay_StartTrack() {
    OBJ_tdst_GameObject *me = RelayMe();
    if (!RL::Fits(Self())) return AIModel_C_TrackDone;
    g_relayRefs.Refresh();
    AI_EvalFunc_AITrackChange_C(0, g_relayRefs.Function(kRelayMessageRow));
    AI_EvalFunc_AIKeyedEntryAdd_C(me, me, kRelayRemovalCallback, g_relayRefs.Function(kRelayRemovalRow));
    AI_EvalFunc_OBJFlagsSetMask_C(me, 0x4000, 0);
    return AIModel_C_TrackDone;
}

int IO_Relay_MessageTrack() {
    OBJ_tdst_GameObject *me = RelayMe();
    AI_tdst_Instance *self = Self();
    if (!RL::Fits(self)) return AIModel_C_TrackDone;
    g_relayRefs.Refresh();
    while (AI_EvalFunc_MSGCount_C(me) > 0) {
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(me);
        const bool on = message.i_Id == kRelayStart || (message.i_Id == kRelayEvent && message.i_Int1 == kRelayPressed);
        const bool off = message.i_Id == kRelayEvent && message.i_Int1 == kRelayReleased;
        if (on || off) {
            OBJ_tdst_GameObject *sender = AIModel_ResolveRef(message.st_Sender.ul_Word);
            // There is no break, so a source listed in both slots sets both states. A message from
            // an object in neither slot changes nothing here.
            for (int32_t s = 0; s < kRelaySources; ++s)
                if (sender && AIModel_ResolveRef(RL::mo_Source(self, s)) == sender)
                    RL::mi_SourceState(self, s) = on ? kRelayOn : kRelayOff;
        }
        // A reference, so the flip below is stored in the instance. With two listed sources at 8
        // and 1 neither test passes, and the gate keeps the position it last had.
        int32_t &gate = RL::mi_GateOn(self);
        if ((!gate && RelayAgree(kRelayOn)) || (gate && RelayAgree(kRelayOff))) {
            gate = gate ? 0 : 1;
            RelayForward(gate != 0);
            if (RL::mi_OneShot(self)) {
                AIModel_Trace(kRelaySaving);
                AI_EvalFunc_AITrackCurClear_C();
                return AIModel_C_TrackDone;
            }
            continue;
        }
        if (message.i_Id != kRelaySave) continue;
        if (message.i_Int1 == 1 && RL::OwnerKey(self) == IO_C_OwnerKeyNotSet) AIModel_Trace(kRelayKeyNotSet);
        if (message.i_Int1 == 5) {
            AIModel_Trace("IO_Relay : final save");
            // The entry is removed before the row is run directly, so the callback no longer
            // stands to run the same row again.
            AI_EvalFunc_AIKeyedEntryRemove_C(me, me, kRelayRemovalCallback, g_relayRefs.Function(kRelayRemovalRow));
            const int result = AI_EvalFunc_AIExecute_C(g_relayRefs.Function(kRelayRemovalRow));
            if (result != AIModel_C_TrackDone) return result;
        }
    }
    return AIModel_C_TrackDone;
}

int IO_Relay_RemovalTrack() {
    AIModel_Trace(kRelaySaving);
    return AIModel_C_TrackDone;
}

namespace {

const AI_tdst_CompiledRow kRelayRows[] = {
    {IO_Relay_C_MessageKey, IO_Relay_MessageTrack},
    {IO_Relay_C_InitKey, IO_Relay_InitTrack},
    {IO_Relay_C_StartKey, IO_Relay_StartTrack},
    {IO_Relay_C_RemovalKey, IO_Relay_RemovalTrack},
};
AI_tdst_CompiledList g_relayList{kRelayRows, int32_t(std::size(kRelayRows)), nullptr, RL::Info().ul_Words};

} // namespace

void IO_Relay_RegisterTracks() { AI_RegisterCompiledList(&g_relayList); }

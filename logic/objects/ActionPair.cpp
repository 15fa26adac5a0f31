/*
 * Keeps two objects playing the same action, driven by three tracks on a third object. The start
 * track installs the message track on track 0 and may begin at once; messages otherwise begin the
 * play or ask for its stop. The play track on track 2 follows the first object alone, draws the
 * next action when that one finishes, and carries out the stop. The running, stop and finished
 * flags in the slot block are how the message and play tracks talk to each other.
 */
#include "logic/objects/ActionPair.h"

#include <iterator>

#include "IO_ActionPairLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjflags.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/shared/AIModel.h"

namespace action_pair {

using S = SlotsIO_ActionPair;

constexpr int32_t kStart = 110, kStop = 111, kCommand = 7, kDropA = 2, kDropB = 3;
constexpr int32_t kFirstAction = 0, kLastRandom = 3, kEndAction = 4, kPlayTrack = 2, kMessageTrack = 0;
constexpr int32_t kIdentityMessages = 0x8000;

// Indexes into g_pairRefs, in the order of its keys.
enum { kKeyMessages, kKeyPlay, kKeys };
RefCache<kKeys> g_pairRefs(std::array<AIModel_tdst_Key, kKeys>{
    {{'\'', IO_ActionPair_C_MessageKey}, {'\'', IO_ActionPair_C_PlayKey}}});

OBJ_tdst_GameObject *Me() { return AI_gpst_CurrentGameObject; }

// An empty reference is skipped, so one object can play alone. The action is recorded either way,
// because the next draw has to exclude it.
void PlayBoth(AI_tdst_Instance *self, int32_t action) {
    for (uint32_t ref : {S::mo_PairFirst(self), S::mo_PairSecond(self)})
        if (OBJ_tdst_GameObject *object = AIModel_ResolveRef(ref)) AI_EvalFunc_ACTActionSet_C(object, action);
    S::mi_PairAction(self) = action;
}

// Play opens with action 0, not a random one. The caller must have refreshed g_pairRefs, since
// this does not.
void Begin(AI_tdst_Instance *self) {
    PlayBoth(self, kFirstAction);
    S::mi_PairRunning(self) = 1;
    AI_EvalFunc_AITrackChange_C(kPlayTrack, g_pairRefs.Function(kKeyPlay));
}

int Start() {
    g_pairRefs.Refresh();
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    if (S::mi_PairStartAtOnce(self)) Begin(self);
    AI_EvalFunc_AITrackChange_C(kMessageTrack, g_pairRefs.Function(kKeyMessages));
    return AIModel_C_TrackDone;
}

int Messages() {
    g_pairRefs.Refresh();
    OBJ_tdst_GameObject *me = Me();
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    while (AI_EvalFunc_MSGCount_C(me) > 0) {
        const AI_tdst_Message m = *AI_EvalFunc_MSGGetLast_C(me);
        // A start counts only once: a running pair would jump back to action 0, and a finished one
        // stays ended.
        if (m.i_Id == kStart && !S::mi_PairRunning(self) && !S::mi_PairFinished(self)) {
            Begin(self);
        } else if (m.i_Id == kStop && S::mi_PairRunning(self)) {
            // Only raises the flag; the play track ends the pair later, at an item change.
            S::mi_PairStop(self) = 1;
        } else if (m.i_Id == kCommand && (m.i_Int1 == kDropA || m.i_Int1 == kDropB)) {
            // Drops whatever else is waiting too, including a start or stop still in the queue.
            AI_EvalFunc_MSGClearAll_C(me);
        }
    }
    return AIModel_C_TrackDone;
}

int Play() {
    OBJ_tdst_GameObject *me = Me();
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    OBJ_tdst_GameObject *first = AIModel_ResolveRef(S::mo_PairFirst(self));
    if (!first || !AIModel_ResolveRef(S::mo_PairSecond(self))) {
        AIModel_Trace("IO_ActionPair: an object of the pair is missing");
        // Without the first object there is no item or finish to follow. A missing second one is
        // only traced, and the first plays on.
        if (!first) return AIModel_C_TrackDone;
    }
    const int32_t item = AI_EvalFunc_ACTItemGet_C(first);
    // A last item of -1 means none has been recorded, so no change can be seen. With a last item
    // of 3 and a current one of 4, the pair ends if the stop flag is up and otherwise plays on.
    if (S::mi_PairLastItem(self) != -1 && item != S::mi_PairLastItem(self) && S::mi_PairStop(self)) {
        PlayBoth(self, kEndAction);
        AI_EvalFunc_AITrackClear_C(kPlayTrack);
        AI_EvalFunc_AITrackClear_C(kMessageTrack);
        AI_EvalFunc_OBJIdentityFlagsSetMask_C(me, 0, kIdentityMessages);
        S::mi_PairRunning(self) = 0;
        S::mi_PairStop(self) = 0;
        S::mi_PairFinished(self) = 1;
        return AIModel_C_TrackDone;
    }
    if (AI_EvalFunc_ACTActionFinished_C(first)) {
        // One of the three others (the draw excludes its upper bound): the one played is skipped over.
        int32_t action = AI_EvalFunc_MATHRandInt_C(kFirstAction, kLastRandom);
        // With action 1 playing, the draws 0, 1 and 2 become 0, 2 and 3; with 3 playing they stay
        // as drawn. Action 4 cannot come up.
        if (action >= S::mi_PairAction(self)) ++action;
        PlayBoth(self, action);
    }
    // Read again rather than taken from item, since a new action may just have been set.
    S::mi_PairLastItem(self) = AI_EvalFunc_ACTItemGet_C(first);
    return AIModel_C_TrackDone;
}

const AI_tdst_CompiledRow kRows[] = {
    {IO_ActionPair_C_StartKey, ::IO_ActionPair_StartTrack},
    {IO_ActionPair_C_MessageKey, ::IO_ActionPair_MessageTrack},
    {IO_ActionPair_C_PlayKey, ::IO_ActionPair_PlayTrack},
};
AI_tdst_CompiledList g_list{kRows, int32_t(std::size(kRows)), nullptr, S::Info().ul_Words};

} // namespace action_pair

int IO_ActionPair_StartTrack() { return action_pair::Start(); }
int IO_ActionPair_MessageTrack() { return action_pair::Messages(); }
int IO_ActionPair_PlayTrack() { return action_pair::Play(); }
void IO_ActionPair_RegisterTracks() { AI_RegisterCompiledList(&action_pair::g_list); }

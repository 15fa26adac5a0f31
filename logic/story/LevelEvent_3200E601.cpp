/*
 * Opens and closes a gate on two messages, in either direction and as often as asked. The message
 * track compares each message with the state slot and calls Move, which changes slot and action
 * together. The start track restores the action before it installs the message track; saving
 * settles the state and writes it to the owner's record.
 */
#include "logic/story/LevelEvent_3200E601.h"

#include <array>

#include "LevelEvent_3200E601Layout.h"
#include "ai/AIfactory.h"
#include "ai/AIinterp.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIbuiltins.h"
#include "logic/objects/MessageSelector.h"
#include "logic/objects/SavedState.h"
#include "logic/shared/AIModel.h"
#include "logic/story/LevelEventModel.h"

namespace two_way_gate {

using S = SlotsLevelEvent_3200E601;

enum { kMessageTrack, kKeys };
RefCache<kKeys> g_twoWayGateRefs(std::array<AIModel_tdst_Key, kKeys>{{{'\'', LevelEvent_3200E601_C_MessageKey}}});

// The values double as action numbers, because Move passes the state straight to the action call.
enum : int32_t { kClosed = 0, kOpening = 1, kClosing = 2, kOpen = 3 };

OBJ_tdst_GameObject *Me() { return AI_gpst_CurrentGameObject; }

void Move(int32_t state) {
    S::mi_State(Self()) = state;
    AI_EvalFunc_ACTActionSet_C(Me(), state);
}

} // namespace two_way_gate

using namespace two_way_gate;

int LevelEvent_3200E601_StartTrack() {
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    g_twoWayGateRefs.Refresh();
    AI_EvalFunc_ACTActionSet_C(Me(), 0);
    LevelEvent_3200E601_fn_RestoreAction(Me());
    AI_EvalFunc_AITrackChange_C(0, g_twoWayGateRefs.Function(kMessageTrack));
    return AIModel_C_TrackDone;
}

int LevelEvent_3200E601_MessageTrack() {
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    while (AI_EvalFunc_MSGCount_C(Me()) > 0) {
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(Me());
        // Read again for each message, so an open followed by a close in one run takes a closed
        // gate from 0 to 1 and then to 2.
        const int32_t state = S::mi_State(self);
        // The low 16 bits are the id. A message with this id goes no further, neither to the open
        // test nor to the save test.
        if (message.i_Id == int32_t(uint32_t(S::mi_CloseMessage(self)) & 0xFFFF)) {
            if (IO_SelectorMatches(S::mi_CloseMessage(self), message) && state != kClosing && state != kClosed)
                Move(kClosing);
        } else if (IO_SelectorMatches(S::mi_OpenMessage(self), message)) {
            if (state != kOpening && state != kOpen) Move(kOpening);
        } else if (message.i_Id == LevelEvent_C_SaveId && message.i_Int1 == 1) {
            LevelEvent_3200E601_fn_SaveState(Me());
        }
    }
    return AIModel_C_TrackDone;
}

void LevelEvent_3200E601_fn_SaveState(OBJ_tdst_GameObject *object) {
    S::Procedure scope(object);
    AI_tdst_Instance *self = Self();
    // A reference, so the settled state is written back into the slot, and this happens even when
    // no owner key is set. The action is not touched, and the message tests treat opening like
    // open and closing like closed.
    int32_t &state = S::mi_State(self);
    if (state == kOpening) state = kOpen;
    if (state == kClosing) state = kClosed;
    const int32_t key = S::mi_OwnerKey(self);
    if (key == IO_C_OwnerKeyNotSet) return;
    IO_SelectRecord(key);
    AI_EvalFunc_FACTIntegerSet_C(state);
}

int LevelEvent_3200E601_SaveTrack() {
    if (S::Fits(Self())) LevelEvent_3200E601_fn_SaveState(Me());
    return AIModel_C_TrackDone;
}

/*
 * Drives a gate through the states 0 to 4, where 0, 2 and 4 are rests and 1 and 3 are movements.
 * The message track puts the run track on track 2 when the wake selector matches; the run advances
 * the state slot and takes itself off at a rest. State and action share one number, which Act
 * keeps equal. Saving goes through SaveState, from a message or from the save track.
 */
#include "logic/story/LevelEvent_3200E5DC.h"

#include <array>

#include "LevelEvent_3200E5DCLayout.h"
#include "ai/AIfactory.h"
#include "ai/AIinterp.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIbuiltins.h"
#include "logic/objects/MessageSelector.h"
#include "logic/objects/SavedState.h"
#include "logic/shared/AIModel.h"
#include "logic/story/LevelEventModel.h"

namespace wake_gate {

using S = SlotsLevelEvent_3200E5DC;

enum { kMessageTrack, kRunTrack, kKeys };
RefCache<kKeys> g_wakeGateRefs(std::array<AIModel_tdst_Key, kKeys>{
    {{'\'', LevelEvent_3200E5DC_C_MessageKey}, {'\'', LevelEvent_3200E5DC_C_RunKey}}});

constexpr int32_t kRunTrackIndex = 2;

OBJ_tdst_GameObject *Me() { return AI_gpst_CurrentGameObject; }

void Act(int32_t state) {
    S::mi_State(Self()) = state;
    AI_EvalFunc_ACTActionSet_C(Me(), state);
}

} // namespace wake_gate

using namespace wake_gate;

int LevelEvent_3200E5DC_StartTrack() {
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    g_wakeGateRefs.Refresh();
    AI_EvalFunc_ACTActionSet_C(Me(), 0);
    // Must follow the setting of action 0, which would otherwise overwrite a restored action.
    LevelEvent_3200E5DC_fn_RestoreAction(Me());
    AI_EvalFunc_AITrackChange_C(0, g_wakeGateRefs.Function(kMessageTrack));
    return AIModel_C_TrackDone;
}

int LevelEvent_3200E5DC_MessageTrack() {
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    g_wakeGateRefs.Refresh();
    while (AI_EvalFunc_MSGCount_C(Me()) > 0) {
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(Me());
        // The wake test comes first, so a message that matches it is never taken as a save.
        if (IO_SelectorMatches(S::mi_WakeMessage(Self()), message))
            AI_EvalFunc_AITrackChange_C(kRunTrackIndex, g_wakeGateRefs.Function(kRunTrack));
        else if (message.i_Id == LevelEvent_C_SaveId && message.i_Int1 == 1)
            LevelEvent_3200E5DC_fn_SaveState(Me());
    }
    return AIModel_C_TrackDone;
}

int LevelEvent_3200E5DC_RunTrack() {
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    // The position lives in the state slot, not in the track. A wake during state 1 therefore
    // skips nothing: the run still waits for the action, goes to 2 and stops.
    switch (S::mi_State(Self())) {
    case 0: Act(1); break;
    case 1:
        if (!AI_EvalFunc_ACTActionFinished_C(Me())) break;
        Act(2);
        AI_EvalFunc_AITrackClear_C(kRunTrackIndex);
        break;
    case 2: Act(3); break;
    case 3:
        if (AI_EvalFunc_ACTActionFinished_C(Me())) Act(4);
        break;
    // State 4 ends up here on the run after it was reached, and so does any later wake.
    default: AI_EvalFunc_AITrackClear_C(kRunTrackIndex); break;
    }
    return AIModel_C_TrackDone;
}

// A moving state is saved as the state it runs to. The running gate keeps
// its own state: written back, the run would take the reached state as its
// start and run on to 4 at once.
void LevelEvent_3200E5DC_fn_SaveState(OBJ_tdst_GameObject *object) {
    S::Procedure scope(object);
    AI_tdst_Instance *self = Self();
    const int32_t state = S::mi_State(self);
    const int32_t key = S::mi_OwnerKey(self);
    if (key == IO_C_OwnerKeyNotSet) return;
    // Selects the record that the next call writes to, so it has to come first. State 1 is written
    // as 2 and 3 as 4, while 0, 2 and 4 stay as they are.
    IO_SelectRecord(key);
    AI_EvalFunc_FACTIntegerSet_C(state == 1 || state == 3 ? state + 1 : state);
}

int LevelEvent_3200E5DC_SaveTrack() {
    if (S::Fits(Self())) LevelEvent_3200E5DC_fn_SaveState(Me());
    return AIModel_C_TrackDone;
}

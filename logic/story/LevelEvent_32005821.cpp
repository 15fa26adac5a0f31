/*
 * Switches an object between two configurations of modifier, visibility and collision. The set-up
 * applies the one named by the initial state and then installs the message track, which applies A
 * or B as messages arrive. No current state is kept, so a repeated message applies its state
 * again, and of several messages handled in one run the last match decides.
 */
#include "logic/story/LevelEvent_32005821.h"

#include <array>

#include "LevelEvent_32005821Layout.h"
#include "ai/AIinterp.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIobjflags.h"
#include "engine/OBJects/OBJstruct.h"
#include "logic/objects/MessageSelector.h"
#include "logic/shared/AIModel.h"

namespace two_state_switch {

using S = SlotsLevelEvent_32005821;

enum { kMessage, kKeys };
RefCache<kKeys> g_twoStateRefs(std::array<AIModel_tdst_Key, kKeys>{{{'\'', LevelEvent_32005821_C_MessageKey}}});

OBJ_tdst_GameObject *Me() { return AI_gpst_CurrentGameObject; }

// The values come from the caller, but the modifier type is read through Self(), so this must run
// inside the caller's Procedure scope.
void Apply(OBJ_tdst_GameObject *object, int32_t modifier, int32_t visible) {
    AI_EvalFunc_MDFEnable_C(object, S::mi_ModifierType(Self()), -1, modifier);
    AI_EvalFunc_OBJHiddenSet_C(object, visible == 0);
    // The two masks are opposites: a visible state passes -1 (all bits) to set and 0 to clear, a
    // hidden one 0 and -1.
    if (object->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtendedObject)
        AI_EvalFunc_COLInstanceFlags_C(object, visible ? -1 : 0, visible ? 0 : -1);
}

} // namespace two_state_switch

using namespace two_state_switch;

void LevelEvent_32005821_fn_ApplyStateA(OBJ_tdst_GameObject *object) {
    S::Procedure scope(object);
    Apply(object, S::mi_ModifierA(Self()), S::mi_VisibleA(Self()));
}

void LevelEvent_32005821_fn_ApplyStateB(OBJ_tdst_GameObject *object) {
    S::Procedure scope(object);
    Apply(object, S::mi_ModifierB(Self()), S::mi_VisibleB(Self()));
}

int LevelEvent_32005821_SetUpTrack() {
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    g_twoStateRefs.Refresh();
    if (S::mi_InitialState(Self()))
        LevelEvent_32005821_fn_ApplyStateB(Me());
    else
        LevelEvent_32005821_fn_ApplyStateA(Me());
    AI_EvalFunc_AITrackChange_C(0, g_twoStateRefs.Function(kMessage));
    return AIModel_C_TrackDone;
}

int LevelEvent_32005821_MessageTrack() {
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    while (AI_EvalFunc_MSGCount_C(Me()) > 0) {
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(Me());
        const int32_t a = S::mi_SelectorA(Self());
        // Selector B is tried only for other ids. If A is 0x00050008, a message of id 8 with first
        // integer 6 does not match A and is dropped, even if B would accept it.
        if (message.i_Id == IO_SelectorId(a)) {
            if (IO_SelectorMatches(a, message)) LevelEvent_32005821_fn_ApplyStateA(Me());
        } else if (IO_SelectorMatches(S::mi_SelectorB(Self()), message)) {
            LevelEvent_32005821_fn_ApplyStateB(Me());
        }
    }
    return AIModel_C_TrackDone;
}

// Letting go of a hang: the drop into a fall with the action the hold calls
// for, and the test of a support that moves the hero along.
#include <array>

#include "ai/AItime.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/hero/VantorHealth.h"
#include "logic/hero/VantorLines.h"
#include "logic/hero/VantorRig.h"
#include "logic/hero/VantorShared.h"
#include "logic/hero/VantorSwitching.h"
#include "logic/hero/VantorZones.h"
#include "logic/objects/SwingPole.h"
#include "logic/shared/AIModel.h"

using namespace Vantor;

namespace {

constexpr int32_t kBarHold = 0x1000, kFirstHangIdle = 123, kDropAction = 160;
constexpr uint32_t kDropLines = 0x8005, kBalanceLines = 0x1000a, kSwingPoleModel = 0x33000f88;

} // namespace

// Passing C_NoAction lets the procedure choose the action from the hands and the lines below;
// another value is played as given. The link is dropped in either case.
void Vantor_fn_DropFromHang(OBJ_tdst_GameObject *hero, int32_t action) {
    static RefCache<1> refs(std::array<AIModel_tdst_Key, 1>{{{'*', kSwingPoleModel}}});
    S::Procedure scope(hero);
    refs.Refresh();
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *pole = AIModel_ResolveRef(S::o_LinkedObject(self));
    const auto *swingPole = Mem_WordTo<AI_tdst_Model>(refs.Value(0));
    // The pole has to be told before the link is cleared, and only objects with the swing pole's
    // model are.
    if (pole && swingPole && AI_EvalFunc_AIModelIs_C(pole, swingPole)) SwingPole_fn_StartSwing(pole);
    S::o_LinkedObject(self) = 0;
    const MATH_tdst_Vector zero{0.0f, 0.0f, 0.0f};
    Vantor_fn_StoreReferenceVectors(hero, &zero, 0.2f);
    if (action == C_NoAction) {
        // The whole hand word must equal 0x1000; further bits lead to the choice by lines below.
        if (S::i_HandFlags(self) == kBarHold) {
            Vantor_fn_iGetLeanAction(hero, &action);
        } else {
            int32_t below = 0;
            Vantor_fn_iGetLineFlagsBelow(hero, &below);
            const uint32_t flags = uint32_t(below);
            // With i_HangAction1 at 123 and some line below, i_HangAction7 is taken directly.
            // Otherwise the bits decide: 0x4 gives the drop 160, 0x2 gives i_HangAction7, and 0x10
            // or no line at all gives i_HangAction6.
            if (S::i_HangAction1(self) != kFirstHangIdle || flags == 0)
                action = (flags & kDropLines) ? kDropAction
                         : !(flags & kBalanceLines) ? S::i_HangAction6(self)
                                                    : S::i_HangAction7(self);
            else
                action = S::i_HangAction7(self);
        }
    }
    S::f_HangReleaseTime(self) = AI_EvalFunc_TIMEGet_C();
    S::v_TargetSight(self) = zero;
    AI_EvalFunc_COLZoneActiveMaskSetMask_C(hero, 19, 0);
    MATH_tdst_Vector sight;
    AI_EvalFunc_OBJSightGet_C(hero, &sight);
    // Moves him a hundredth of a unit back against his sight before the fall begins.
    const MATH_tdst_Vector back = Plus(Position(hero), sight, -0.01f);
    AI_EvalFunc_OBJPosSet_C(hero, &back);
    Vantor_fn_SetBehaviour(hero, action, 0, 0, C_NoAction, 0, 0, 0);
    S::b_FallStarted(self) = 1;
    // Taken after the step back, with the hang offset added, so the fall is measured from the
    // shifted place.
    const MATH_tdst_Vector start = Plus(Position(hero), S::v_HangOffset(self));
    S::v_BehaviourStartPos(self) = start;
    S::f_FallStartZ(self) = start.z;
    Vantor_fn_SetCameraHint(hero, &zero);
    Vantor_fn_StartHandBlend(hero, 0, 5.0f);
}

// The answer is 1 when the hero is attached to a father whose flag 1 is set; without a father it
// is 0 and no flag is tested.
void Vantor_fn_bOnMovingSupport(OBJ_tdst_GameObject *hero, int32_t *out) {
    S::Procedure scope(hero);
    OBJ_tdst_GameObject *father = AI_EvalFunc_OBJFatherGet_C(hero);
    *out = father && AI_EvalFunc_OBJFlagsTest_C(father, 1) ? 1 : 0;
}

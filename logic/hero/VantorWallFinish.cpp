// The rest of the wall attack (row 412, class 22): the jump at the wall,
// the push-off, then one of three endings chosen by the presses: a blow in
// the air (an attack press late in the push-off), a leap onto an enemy that
// lands as the walling attack's blow (the jump button during the wall
// phase), or a plain drop.
#include "logic/hero/VantorWallFinish.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/combat/ActorManager.h"
#include "logic/combat/ActorModel.h"
#include "logic/hero/VantorCombat.h"
#include "logic/hero/VantorHits.h"
#include "logic/hero/VantorPad.h"
#include "logic/hero/VantorShared.h"
#include "logic/hero/VantorSwitching.h"
#include "logic/shared/Global.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"

using namespace Vantor;

namespace {

// Drives the hero from the jump at a wall to one of its endings, one state handler per call. The
// state lives in mi_BhvId on the hero's instance: a handler writes the next state there, and the
// matching handler runs on the following call. Jumping leads to PushOff, which picks the blow, the
// leap or the drop. The blow and the leap share SearchTarget, which leaves the chosen enemy in
// mo_CombatTarget. Leaping ends by giving the hero to the walling attack's track, the other
// endings by Vantor_fn_SetBehaviour.
constexpr int WallFinishDone = AIModel_C_TrackDone;
constexpr int32_t kWallFinishGroundReports = 64, kWallFinishWallReports = 128;
constexpr int32_t kJumping = 2201, kPushOff = 2202, kLeaping = 2203, kFollowUp = 2204;
constexpr int32_t kJumpButton = 0, kWallFinishSwordButton = 2, kWallFinishSecondButton = 3;
constexpr int32_t kWallFinishFall = 59, kDrop = 520, kWallFinishLeap = 521, kLanding = 522, kSwordBlow = 523, kSecondBlow = 524;
constexpr int32_t kWallingClass = 16, kWallingLanding = 1603, kRefusedKind = 3;
constexpr int32_t kEnemies = 1, kSelection = 1;
constexpr uint32_t kAirAttackDynamics = 0x40000;
constexpr float kPressAge = 0.3f, kCone = 3.141593f, kRange = 6.0f, kRiseRate = 3.0f, kBlowFrame = 6.0f;
constexpr float kLeapAbove = 0.5f, kNearest = 1.27f, kFarthest = 4.67f, kSpan = 3.4f, kNoWeight = 0.5f;

// The enumerators index the key array below, so both must keep the same order; R_WallFinishCount
// sizes the cache.
enum WallFinishRef { R_Global, R_WallFinishActorManager, R_WallFinishCombatManager, R_Walling, R_WallFinishCount };
RefCache<R_WallFinishCount> g_wallFinishRefs(std::array<AIModel_tdst_Key, R_WallFinishCount>{{{'(', AIModel_C_Key_Global},
                                                                {'(', AIModel_C_Key_ActorManager},
                                                                {'(', AIModel_C_Key_CombatManager},
                                                                {'\'', 0x33000166}}});

bool WallFinishPressedWithin(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self, int32_t button) {
    int32_t out = 0;
    Vantor_fn_bButtonPressedRecently(hero, &out, S::mi_PadIndex(self), button, kPressAge);
    return out != 0;
}

// The enemy for the blow or the leap, stored even when there is none.
OBJ_tdst_GameObject *SearchTarget(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self) {
    const MATH_tdst_Vector sight = Sight(hero);
    OBJ_tdst_GameObject *best = nullptr;
    Actor_Manager_fno_GetBestActorForMultiTarget(g_wallFinishRefs.Object(R_WallFinishActorManager), &best, kEnemies, hero, nullptr, &sight,
                                                 kCone, kRange, kSelection);
    // Written on a failed search too, so an enemy from an earlier attack can't remain as the
    // target.
    S::mo_CombatTarget(self) = best ? AIModel_Ref(best) : 0;
    return best;
}

// Faces the horizontal direction; a zero one keeps the facing.
void FaceFlat(OBJ_tdst_GameObject *hero, const MATH_tdst_Vector &to) {
    const MATH_tdst_Vector h{to.x, to.y, 0.0f};
    if (h.x == 0.0f && h.y == 0.0f) return;
    AI_EvalFunc_OBJRotationSet_C(hero, &h, &C_Up);
}

// The two report tests are independent. If wall and ground are both reported in one call, the
// push-off is set first and the fall is requested after it.
void Jumping(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self) {
    if (AI_EvalFunc_COLReportExists_C(hero, kWallFinishWallReports)) {
        const int32_t surface = AI_EvalFunc_COLReportSurfaceTypeGet_C(hero, kWallFinishWallReports);
        // A surface type of -1 only skips the particles; the push-off starts either way.
        if (surface != -1) {
            const MATH_tdst_Vector at = Position(hero), axis = FirstAxis(hero);
            Global::fn_GenerateFootStepParticles(g_wallFinishRefs.Object(R_Global), 0, surface, &at, &axis);
        }
        // The first index, 1, selects the push-off's set of actions, the second the quarter stored
        // for this wall attack.
        AI_EvalFunc_ACTActionSet_C(hero, S::mt_WallAttackActions(self, 1, S::mi_WallAttackQuarter(self)));
        S::mi_BhvId(self) = kPushOff;
    }
    if (AI_EvalFunc_COLReportExists_C(hero, kWallFinishGroundReports)) Vantor_fn_SetBehaviour(hero, kWallFinishFall, 0, 0, kWallFinishFall, 16, 10, 1);
}

void FollowUpBlow(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self) {
    if (OBJ_tdst_GameObject *target = SearchTarget(hero, self)) FaceFlat(hero, Minus(Position(target), Position(hero)));
    MATH_tdst_Vector forward{0.0f, -0.1f, 0.0f}; // the sight is the negated second axis
    AI_EvalFunc_OBJTranslateLocal_C(hero, &forward);
    // PushOff comes here only after a recent press of one of the two attack buttons, so failing
    // the sword test means the second button. When both were pressed the sword wins.
    AI_EvalFunc_ACTActionSet_C(hero, WallFinishPressedWithin(hero, self, kWallFinishSwordButton) ? kSwordBlow : kSecondBlow);
    S::mi_BhvId(self) = kFollowUp;
}

// Height and progress are zeroed and the weight set to 0.5 before the search, so a leap with no
// enemy, or with a refused one, still plays but neither climbs nor turns.
void WallFinishLeap(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self) {
    S::mf_WallLeapHeight(self) = 0.0f;
    S::mf_WallLeapDone(self) = 0.0f;
    float weight = kNoWeight;
    if (OBJ_tdst_GameObject *target = SearchTarget(hero, self)) {
        int32_t kind = 0;
        ActorModel_fn_Dispatch5(g_wallFinishRefs.Object(R_WallFinishCombatManager), &kind, AIModel_Ref(target));
        // A target of this kind is dropped from the instance as well, so later steps don't find it
        // there; the leap goes on as if the search had failed.
        if (kind == kRefusedKind) {
            S::mo_CombatTarget(self) = 0;
        } else {
            const MATH_tdst_Vector p = Position(hero), t = Position(target);
            const MATH_tdst_Vector h{t.x - p.x, t.y - p.y, 0.0f};
            S::mf_WallLeapHeight(self) = t.z - p.z + kLeapAbove;
            // Maps the flat distance to a channel weight from 0 to 1. An enemy 4.0 away gives 3.5
            // after the 0.5 is taken off, then (3.5 - 1.27) / 3.4, about 0.66. At 1.77 or nearer
            // the weight is 0, at 5.17 or farther it is 1. kSpan has to stay equal to kFarthest
            // minus kNearest.
            weight = (std::clamp(std::hypot(h.x, h.y) - kLeapAbove, kNearest, kFarthest) - kNearest) / kSpan;
            FaceFlat(hero, h);
            int32_t answer = 0;
            ActorModel_fn_Dispatch3(g_wallFinishRefs.Object(R_WallFinishCombatManager), &answer, AIModel_Ref(target),
                                    C_ActorInteraction_Interrupt, int32_t(AIModel_Ref(hero)));
        }
    }
    AI_EvalFunc_ACTActionSet_C(hero, kWallFinishLeap);
    AI_EvalFunc_ANIPlayerReset_C(hero);
    SetChannelWeight(hero, 1, weight);
    if (AI_EvalFunc_ANIPlayerIsMultiChannel_C(hero)) AI_EvalFunc_ANIChannelFlagsSet_C(hero, 1, 1, 0);
    // Clears both queue slots before Leaping starts to queue presses, so only presses made during
    // the leap count.
    S::mt_QueuedButtons(self, 0) = S::mt_QueuedButtons(self, 1) = -1;
    S::mv_FallStartPos(self) = Position(hero);
    S::mi_BhvId(self) = kLeaping;
}

void PushOff(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self) {
    if (!AI_EvalFunc_ACTActionFinished_C(hero)) return;
    if (WallFinishPressedWithin(hero, self, kWallFinishSwordButton) || (S::mb_SecondWeapon(self) && WallFinishPressedWithin(hero, self, kWallFinishSecondButton))) {
        FollowUpBlow(hero, self);
        return;
    }
    if (S::mb_AttackButtonSeen(self)) {
        WallFinishLeap(hero, self);
        return;
    }
    S::mv_WantedDir(self) = {0.0f, 0.0f, 0.0f};
    Vantor_fn_SetBehaviour(hero, kDrop, 0, 0, C_NoAction, 0, 0, 0);
}

// Moves the hero towards the stored height at 3.0 per second while the leap plays, upwards or
// downwards by the sign. With 1.5 wanted, 1.4 done and a time step of 0.05, the sum 1.55 is held
// to 1.5 and he rises 0.1. A wanted height of 0 gives no movement.
void Leaping(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self) {
    Vantor_fn_QueueAttackInput(hero);
    const float wanted = S::mf_WallLeapHeight(self), done = S::mf_WallLeapDone(self);
    const int32_t s = int32_t(AI_EvalFunc_MATHSign_C(wanted));
    const float e = float(s) * AI_EvalFunc_TIMEGetDt_C() * kRiseRate + done;
    const float g = s == 1 ? std::fmin(e, wanted) : std::fmax(e, wanted);
    const float delta = g - done;
    S::mf_WallLeapDone(self) = done + delta;
    if (delta != 0.0f) {
        const MATH_tdst_Vector raised = Plus(Position(hero), {0.0f, 0.0f, delta});
        AI_EvalFunc_OBJPosSet_C(hero, &raised);
    }
    if (!AI_EvalFunc_ACTActionFinished_C(hero)) return;
    // Hand-over to the walling attack: class 16 and state 1603 are written before the track
    // changes, so that track takes up at its coming-down state and not at the leap.
    S::mi_WallAttackQuarter(self) = 0;
    AI_EvalFunc_ACTActionSet_C(hero, kLanding);
    S::mi_BhvClass(self) = kWallingClass;
    S::mi_BhvId(self) = kWallingLanding;
    AI_EvalFunc_AITrackCurChange_C(g_wallFinishRefs.Function(R_Walling));
}

// Holds the hero in the blow until its animation is past frame 6. Only then is the fall's start
// recorded, so the fall is measured from where the blow left him and not from the push-off.
void FollowingUp(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self) {
    if (!(AI_EvalFunc_ANIPlayerFrameGet_C(hero, 0) > kBlowFrame)) return;
    const MATH_tdst_Vector at = Position(hero);
    S::mv_FallStartPos(self) = at;
    S::mb_FallStarted(self) = 1;
    S::mf_FallStartHeight(self) = at.z;
    AI_EvalFunc_DYNFlagsSetMask_C(hero, 0, kAirAttackDynamics);
    S::mv_WantedDir(self) = {0.0f, 0.0f, 0.0f};
    Vantor_fn_SetBehaviour(hero, C_NoAction, 0, 0, C_NoAction, 0, 0, 1);
}

} // namespace

int Vantor_bhv_WallAttackFinish() {
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return WallFinishDone;
    g_wallFinishRefs.Refresh();
    int32_t jump = 0;
    Vantor_fn_bJoyButton(hero, &jump, S::mi_PadIndex(self), kJumpButton);
    // Latched before the state is dispatched, so a press in the very call that ends the push-off
    // still brings the leap. It is only ever set here, which lets a short press survive until
    // PushOff looks at it.
    if (jump) S::mb_AttackButtonSeen(self) = 1;
    switch (S::mi_BhvId(self)) {
    case kJumping: Jumping(hero, self); break;
    case kPushOff: PushOff(hero, self); break;
    case kLeaping: Leaping(hero, self); break;
    case kFollowUp: FollowingUp(hero, self); break;
    default: break;
    }
    return WallFinishDone;
}

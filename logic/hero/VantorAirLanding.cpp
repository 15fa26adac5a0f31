// The airborne behaviours' shared steps and the landing by the fall height.
#include "logic/hero/VantorAirLanding.h"

#include <array>
#include <cmath>

#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIsound.h"
#include "logic/combat/ActorManager.h"
#include "logic/combat/ActorModel.h"
#include "logic/hero/VantorIdle.h"
#include "logic/hero/VantorMessages.h"
#include "logic/hero/VantorPad.h"
#include "logic/hero/VantorShared.h"
#include "logic/hero/VantorSwitching.h"
#include "logic/hero/VantorZones.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"
#include "logic/story/TimedEvents.h"

using namespace Vantor;

namespace {

// The per-frame steps and the landing meet in the hero's block: the apex step records where the
// fall began and sets b_FallStarted, the caller passes the resulting height to the landing, and
// the landing picks one way out. Each way ends in the death state, a landing track on track 2, a
// state reset or the transition to movement. The file-local helpers read the block and the
// reference cache that VantorAir_Land has set up, so they rely on its scope and refresh.
constexpr int32_t kNoTouchActions = 8, kGroundReports = 64, kReachOut = 222, kJumpButton = 0;
constexpr uint32_t kNoGroundProbe = 0x40000000;
// The heights are compared with a strict greater-than, so a drop of exactly 6.25 is still an
// ordinary one. The angles are radians: 60 and 125 degrees.
constexpr float kDeadlyDrop = 8.75f, kHardDrop = 6.25f, kRollCone = 1.0472f, kTurnBack = 2.181662f;

// Indexes the key array below, so both have to keep the same order.
enum AirLandingRef { R_Feedback, R_DeadlySound, R_StunnedTrack, R_AirAttackLanding, R_CombatManager, R_AirLandingCount };
RefCache<R_AirLandingCount> g_airLandingRefs(std::array<AIModel_tdst_Key, R_AirLandingCount>{{{'(', 0x320031fa},
                                                                 {'/', 0xf00f0043},
                                                                 {'\'', 0x330008d9},
                                                                 {'\'', 0x0a000529},
                                                                 {'(', AIModel_C_Key_CombatManager}}});

// Takes the pad index from the current instance, so the hero's block has to be in scope.
bool AirLandingPressed(OBJ_tdst_GameObject *hero, int32_t button, float within) {
    int32_t out = 0;
    Vantor_fn_bButtonPressedWithin(hero, &out, S::i_PadIndex(Self()), button, within);
    return out != 0;
}

void Still(OBJ_tdst_GameObject *hero) {
    const MATH_tdst_Vector none{0.0f, 0.0f, 0.0f};
    AI_EvalFunc_DYNSpeedSet_C(hero, &none);
}

void BankToGround(OBJ_tdst_GameObject *hero) {
    MATH_tdst_Vector normal;
    // Without a ground contact there is no average normal, and the banking stays as it was.
    if (AI_EvalFunc_COLReportNormalAverage_C(hero, kGroundReports, &normal)) AI_EvalFunc_OBJBankingSet_C(hero, &normal);
}

// The deadly landing's death entry: 62 (lying 64, final 65) or, without the
// stick or after a landing item, 63 (429, 430).
void DeathEntry(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self, bool control, bool alt) {
    S::i_Var3608(self) = 1;
    S::i_DeathLieAction(self) = control ? 64 : 429;
    S::i_DeathEndAction(self) = control ? 65 : 430;
    // In this case action 426 is started here, and the state entry below gets C_NoAction in place
    // of an action of its own.
    const bool throughItem = alt && !control;
    if (throughItem) AI_EvalFunc_ACTActionSetEx_C(hero, 426, 400, 16, 2);
    VantorAI_EnterState21(hero, throughItem ? C_NoAction : control ? 62 : 63, C_NoAction, 0, 0, 3.0f, 0);
}

// Hands track 2 to a landing track with the action, class and state.
void LandingTrack(AI_tdst_Instance *self, int ref, int32_t mode, int32_t state) {
    // The mode and state are stored along with the track change, so the new track finds the words
    // that belong to it.
    S::i_BehaviourMode(self) = mode;
    S::i_BehaviourState(self) = state;
    AI_EvalFunc_AITrackChange_C(2, g_airLandingRefs.Function(ref));
}

// Ends on the stunned track and sends its own pulse, so callers return right after it and do not
// go through Tail.
void Stunned(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self) {
    Vantor_fn_PlayRandomReaction(hero, 3, 1.5f);
    Vantor_SetupZde(hero, 5);
    AI_EvalFunc_ACTActionSet_C(hero, 400);
    LandingTrack(self, R_StunnedTrack, 18, 1804);
    VantorAir_Pulse(hero, 0.2f, 140.0f);
}

// The downward air attacks land into the air-attack landing track.
void AirAttackLanding(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self, bool second) {
    AI_EvalFunc_DYNFlagsSetMask_C(hero, kNoGroundProbe, 0);
    const MATH_tdst_Vector down{0.0f, 0.0f, -1.0f};
    AI_EvalFunc_DYNVectorSet_C(hero, &down);
    const MATH_tdst_Vector none{0.0f, 0.0f, 0.0f};
    AI_EvalFunc_DYNForcesVec2Set_C(hero, &none);
    if (second)
        AI_EvalFunc_ACTActionSetEx_C(hero, 591, 504, 16, 4);
    else
        AI_EvalFunc_ACTActionSet_C(hero, 509);
    LandingTrack(self, R_AirAttackLanding, 10, 1143);
}

// The landings of an ordinary drop by the action that lands; true when one took over.
bool AttackLanding(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self, int32_t action, bool alt) {
    // Tested before the combat check, so action 508 lands the same way in and out of air combat.
    if (action == 508) {
        AirAttackLanding(hero, self, false);
        VantorAir_Pulse(hero, 0.1f, 140.0f);
        return true;
    }
    if (!S::b_InAirCombat(self)) {
        if (AI_EvalFunc_ACTActionFlagTest_C(hero, kNoTouchActions)) {
            // A press up to half a second before the touch still counts. Button 2 is asked first
            // and wins when both were pressed; button 3 counts only with the second attack
            // unlocked.
            Vantor_fn_ResetState(hero, AirLandingPressed(hero, 2, 0.5f)                                        ? 500
                                       : S::b_SecondAttackUnlocked(self) && AirLandingPressed(hero, 3, 0.5f) ? 501
                                                                                                    : 510);
            VantorAir_Pulse(hero, 0.1f, 140.0f);
            return true;
        }
        // These two actions carry on through the landing: the reset gets the same action back.
        if (action == 523 || action == 524) {
            Vantor_fn_ResetState(hero, action);
            if (alt) VantorAir_Pulse(hero, 0.1f, 140.0f);
            return true;
        }
        // False leaves the landing to the caller, which goes on to Tail.
        return false;
    }
    if (action != 506 && action != 507) return false;
    const int32_t queued = S::ai_QueuedAttacks(self, 1);
    OBJ_tdst_GameObject *manager = g_airLandingRefs.Object(R_CombatManager);
    const uint32_t target = S::o_CombatTarget(self);
    if (action == 506) {
        int32_t answer = 0;
        // The manager is asked only when its answer can matter; otherwise answer stays 0, and the
        // checks below decide by the queued attack alone.
        if (queued == 3 && S::b_SecondAttackUnlocked(self)) ActorModel_fn_Dispatch2(manager, &answer, target);
        if (queued == 2)
            Vantor_fn_ResetState(hero, 502);
        else if (queued == 3 && S::b_SecondAttackUnlocked(self) && answer != 2)
            AirAttackLanding(hero, self, true);
        else
            Vantor_fn_ResetState(hero, 510);
    } else {
        int32_t accepts = 0;
        // With no target accepts stays 0, so a queued 2 falls back to 502; 503 needs a target for
        // which the manager answers nonzero.
        if (queued == 2 && target) ActorModel_fn_Dispatch3(manager, &accepts, target, 6, 0);
        Vantor_fn_ResetState(hero, queued == 2 ? (accepts ? 503 : 502) : queued == 3 ? 501 : 510);
    }
    VantorAir_Pulse(hero, 0.1f, 140.0f);
    return true;
}

// Back to movement, or into combat with the sword drawn at a target.
void Tail(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self, bool alt) {
    VantorAir_Pulse(hero, 0.1f, 140.0f);
    // Both are needed: a combat stance without a target goes back to movement like any other
    // landing.
    if (S::b_CombatStance(self) && S::o_CombatTarget(self)) {
        Vantor_fn_ResetState(hero, 450);
        return;
    }
    // Only a landing move still at -1 is replaced, so a move set by the apex step survives. The
    // remainder brings the angle into -pi..pi first: 4.0 becomes about -2.28, beyond 125 degrees,
    // and gives 0, while 5.0 becomes about -1.28 and leaves -1.
    if (!alt && S::i_LandingMove(self) == -1 && std::fabs(std::remainder(S::f_Stick2Angle(self), 6.2831853f)) > kTurnBack)
        S::i_LandingMove(self) = 0;
    Vantor_fn_TransitionToMovement(hero, S::i_LandingMove(self), C_NoAction, 0, 0);
}

} // namespace

// Opens its own scope and refreshes the cache itself, so it does not depend on the caller having
// done so; without the feedback object it does nothing.
void VantorAir_Pulse(OBJ_tdst_GameObject *hero, float duration, float strength) {
    S::Procedure scope(hero);
    g_airLandingRefs.Refresh();
    if (OBJ_tdst_GameObject *feedback = g_airLandingRefs.Object(R_Feedback))
        LevelEvent_fn_PushTimedEvent(feedback, 1, duration, strength, strength);
}

// Opens no scope, so the caller has to have the hero's instance current.
void VantorAir_RepulseAndBank(OBJ_tdst_GameObject *hero, OBJ_tdst_GameObject *manager, OBJ_tdst_GameObject *centre) {
    AI_tdst_Instance *self = Self();
    const int32_t action = S::i_CurrentAction(self);
    if (!AI_EvalFunc_ACTActionFlagTest_C(hero, kNoTouchActions) && action != 48 && action != 479) {
        const MATH_tdst_Vector at = Position(hero);
        fn_Repulse_At(manager, centre, &at, 1.3f, 0.1f, 100.0f, -3.0f, 3.0f);
    }
    if (action == 259 || action == 268) {
        MATH_tdst_Vector first, up, sight;
        AI_EvalFunc_OBJAxisGetA_C(hero, &first);
        // The weight follows the frame time so that the righting speed does not hang on the frame
        // rate: a frame of 0.02 s gives 0.1.
        AI_EvalFunc_MATHVecBlend_C(&first, &C_Up, 5.0f * AI_EvalFunc_TIMEGetDt_C(), &up);
        AI_EvalFunc_OBJSightGet_C(hero, &sight);
        AI_EvalFunc_OBJSightBankingSet_C(hero, &sight, &up);
    }
}

void VantorAir_ReachOutProbe(OBJ_tdst_GameObject *hero) {
    AI_tdst_Instance *self = Self();
    const int32_t action = S::i_CurrentAction(self);
    if (action == 48 || action == 333 || action == 479 || S::b_WallProbeDone(self)) return;
    int32_t jump = 0;
    Vantor_fn_bJoyButton(hero, &jump, S::i_PadIndex(self), kJumpButton);
    if (!jump) return;
    MATH_tdst_Vector sight;
    AI_EvalFunc_OBJSightGet_C(hero, &sight);
    const MATH_tdst_Vector from = Plus(Position(hero), C_Up);
    const MATH_tdst_Vector reach{4.0f * sight.x, 4.0f * sight.y, 4.0f * sight.z};
    // Any of the low 16 surface flags rejects the hit. The probe is not marked done then, nor
    // after a miss, so a later frame can try again.
    if (!WorldRayHits(hero, from, reach) || (AI_EvalFunc_COLReportSurfaceFlagsGet_C(hero, 0xffff) & 0xffff) != 0)
        return;
    // Set before the distance is tested, so a hit too close for the reach-out also uses up this
    // probe.
    S::b_WallProbeDone(self) = 1;
    MATH_tdst_Vector hit;
    AI_EvalFunc_COLRayHitPointGet_C(hero, &hit);
    const MATH_tdst_Vector gap = Minus(hit, from);
    // Compares the squared distance with 1 squared: a hit 0.8 away gives 0.64 and plays nothing.
    if (gap.x * gap.x + gap.y * gap.y + gap.z * gap.z > 1.0f) AI_EvalFunc_ACTPlayerActionSet_C(hero, kReachOut);
}

float VantorAir_Apex(OBJ_tdst_GameObject *hero, bool strict) {
    AI_tdst_Instance *self = Self();
    MATH_tdst_Vector speed;
    AI_EvalFunc_DYNSpeedGet_C(hero, &speed);
    const float z = Position(hero).z;
    // b_FallStarted lets this happen once per fall, which keeps the start height fixed while the
    // hero drops. A speed of exactly 0 counts as the apex only when not strict.
    if (!S::b_FallStarted(self) && (strict ? speed.z < 0.0f : !(speed.z > 0.0f))) {
        S::i_LandingMove(self) = 2;
        S::b_FallStarted(self) = 1;
        S::f_FallStartZ(self) = z;
    }
    // With the apex at 14 and the hero now at 6 the answer is 8, which the landing treats as a
    // hard drop.
    return S::f_FallStartZ(self) - z;
}

// Tests the drop from the highest limit down, and each branch returns, so exactly one landing is
// carried out. The action is read once at the top, before the helpers start other actions.
void VantorAir_Land(OBJ_tdst_GameObject *hero, float drop, bool control, bool alt) {
    S::Procedure scope(hero);
    g_airLandingRefs.Refresh();
    AI_tdst_Instance *self = Self();
    const int32_t action = S::i_CurrentAction(self);
    if (drop > kDeadlyDrop) {
        DeathEntry(hero, self, control, alt);
        if (!alt) AI_EvalFunc_SNDCall_C(hero, 2, g_airLandingRefs.Value(R_DeadlySound));
        VantorAir_Pulse(hero, 0.2f, 180.0f);
        BankToGround(hero);
        if (!alt) Still(hero);
        return;
    }
    // A roll needs both control and the stick held forward; it is decided before the health is
    // touched, so a rolled landing costs nothing.
    if (drop > kHardDrop) {
        int32_t forward = 0;
        Vantor_fn_bStickForward(hero, &forward, kRollCone, C_StickDeadZone, 0);
        if (forward && control) {
            AI_EvalFunc_ACTActionSet_C(hero, 60);
            Tail(hero, self, alt);
            return;
        }
        // Stops at 0 instead of going negative: 14 becomes 4, while 10 or less becomes 0 and leads
        // to the death entry below.
        S::i_Health(self) = S::i_Health(self) > 10 ? S::i_Health(self) - 10 : 0;
        if (S::i_Health(self) == 0) {
            DeathEntry(hero, self, control, alt);
            VantorAir_Pulse(hero, 0.2f, 180.0f);
            return;
        }
        // Sent only after the death check, so a hero killed by the drop does not send message 340
        // from here.
        Vantor_fn_NotifyGlobalActor(hero, 340, nullptr);
        if (!control) {
            Stunned(hero, self);
            return;
        }
        AI_EvalFunc_ACTActionSet_C(hero, 61);
        VantorAir_Pulse(hero, 0.2f, 140.0f);
        Tail(hero, self, alt);
        return;
    }
    // Reached with a drop of 6.25 or less: the hero is stunned as after a hard one, but loses no
    // health.
    if (!control) {
        Stunned(hero, self);
        return;
    }
    if (AttackLanding(hero, self, action, alt)) return;
    // Has to be stored before Tail, which reads it: -1 leaves the choice to the stick unless alt
    // is set, and 0 after action 86 is passed on unchanged.
    S::i_LandingMove(self) = action == 86 ? 0 : -1;
    Tail(hero, self, alt);
}

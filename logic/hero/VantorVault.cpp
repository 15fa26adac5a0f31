// The leap onto an enemy and over it (the walling attack's track, states
// 1601 to 1603) with the air attacks that may follow, and the downward
// strike that lands on the enemy (1143, 1144, then the stance). Both tell
// the enemy's model what happens through the combat manager's interaction
// kinds: 2 contact, 3 and 7 strike started, 5 and 8 missed, 10 and 11
// completed, 12 under way.
#include "logic/hero/VantorVault.h"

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
#include "ai/builtins/AIsound.h"
#include "logic/combat/ActorManager.h"
#include "logic/combat/ActorModel.h"
#include "logic/hero/VantorCombat.h"
#include "logic/hero/VantorEffects.h"
#include "logic/hero/VantorHealth.h"
#include "logic/hero/VantorHits.h"
#include "logic/hero/VantorIdle.h"
#include "logic/hero/VantorLines.h"
#include "logic/hero/VantorPad.h"
#include "logic/hero/VantorShared.h"
#include "logic/hero/VantorSwitching.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"
#include "logic/story/TimedEvents.h"

using namespace Vantor;

namespace {

constexpr int VaultDone = AIModel_C_TrackDone;
constexpr int32_t kGroundReports = 64, kWallReports = 128;
// Values of mi_BhvId. The first three belong to the vault track, the next two to the strike's
// track, and 1106 is the one handed to the combat track.
constexpr int32_t kLeap = 1601, kOverTheTop = 1602, kComingDown = 1603, kStrikeStarts = 1143, kStriking = 1144,
                  kGuarding = 1106;
constexpr int32_t kVaultLanding = 522, kAirAttack = 506, kSecondAirAttack = 507, kStrongAirAttack = 508,
                  kSecondStrike = 591, kRefusedStrike = 594, kGuard = 450, kFall = 59;
// The shared names on the right do not match their use here; the names on the left tell what each
// event means in this code.
constexpr int32_t kContact = C_ActorInteraction_WallingAttack, kStarted = C_ActorInteraction_Retrieve,
                  kMissed = C_ActorInteraction_Retrieve_Cancel, kSecondStarted = C_ActorInteraction_RetrieveStanding,
                  kSecondMissed = C_ActorInteraction_RetrieveStanding_Cancel,
                  kSecondCompleted = C_ActorInteraction_RetrieveStanding_Done,
                  kCompleted = C_ActorInteraction_Retrieve_Done, kUnderWay = C_ActorInteraction_Retrieve_End;
constexpr int32_t kVaultSwordButton = 2, kSecondButton = 3, kStrongAnswer = 2, kNoTurnFlag = 4;
constexpr float kBehind = 1.25f, kAbove = 1.62f, kSecondPressAge = 0.3f, kSightBlend = 0.3f;
// kNoStrike marks a strike time whose message has already been sent.
constexpr float kHoldReach = 2.0f, kHoldHeight = 1.0f, kUnderWayDelay = 0.3f, kNoStrike = -1.0f;

// The rows follow the order of the keys below, which mix kinds: objects are read with Object,
// sounds with Value and the track with Function.
enum VaultRef { R_VaultCombatManager, R_ActorManager, R_Feedback, R_StrikeSound, R_MissSound, R_Combat, R_VaultCount };
RefCache<R_VaultCount> g_vaultRefs(std::array<AIModel_tdst_Key, R_VaultCount>{{{'(', AIModel_C_Key_CombatManager},
                                                                {'(', AIModel_C_Key_ActorManager},
                                                                {'(', AIModel_C_Key_FeedbackRelay},
                                                                {'/', 0xf00300ed},
                                                                {'/', 0xf003010a},
                                                                {'\'', 0x057ccb4d}}});

// The hero and his instance, gathered at the start of a track call and valid for that call only.
// It owns neither.
struct Frame {
    OBJ_tdst_GameObject *hero;
    AI_tdst_Instance *self;
};

// Resolved anew at each use, since the target can be gone from one frame to the next. The callers
// test for 0.
OBJ_tdst_GameObject *VaultTarget(const Frame &f) { return AIModel_ResolveRef(S::o_CombatTarget(f.self)); }

// Tells the target's model of the event; its answer.
int32_t Tell(const Frame &f, int32_t event) {
    // Starts at 0, so a dispatch that writes no answer reads as a refusal. The stored reference is
    // passed on unresolved, which is why a miss can be reported even when VaultTarget gives 0.
    int32_t answer = 0;
    ActorModel_fn_Dispatch3(g_vaultRefs.Object(R_VaultCombatManager), &answer, S::o_CombatTarget(f.self), event,
                            int32_t(AIModel_Ref(f.hero)));
    return answer;
}

// The frame's share of the action (0 frames counts as the end).
float Played(const Frame &f) {
    // Frame 15 of 30 gives 0.5. Returning 1 for an empty count avoids the division by zero and
    // puts a blend at its end point.
    const int32_t count = AI_EvalFunc_ANIPlayerFrameCountGet_C(f.hero, 0);
    return count > 0 ? std::clamp(AI_EvalFunc_ANIPlayerFrameGet_C(f.hero, 0) / float(count), 0.0f, 1.0f) : 1.0f;
}

// Out of the vault into the air with the action.
void AirAction(const Frame &f, int32_t action) {
    // A zero target sight is what the take-off track reads as no turn to make.
    S::v_TargetSight(f.self) = {0.0f, 0.0f, 0.0f};
    Vantor_fn_SetBehaviour(f.hero, action, 0, 0, C_NoAction, 0, 0, 0);
}

// Waits for a contact. A wall report, here the enemy, starts the climb; a ground report ends the
// leap in a fall. Both tests run in one frame, so with both contacts the fall is set last.
void Leap(const Frame &f) {
    AI_tdst_Instance *self = f.self;
    if (AI_EvalFunc_COLReportExists_C(f.hero, kWallReports)) {
        Tell(f, kContact);
        // OverTheTop blends from this point, so it has to be recorded at the moment of contact.
        S::v_VaultStartPos(self) = Position(f.hero);
        AI_EvalFunc_ACTActionSet_C(f.hero, S::ai_VaultActions(self, 1, S::i_VaultSet(self)));
        S::mi_BhvId(self) = kOverTheTop;
    }
    if (AI_EvalFunc_COLReportExists_C(f.hero, kGroundReports))
        Vantor_fn_SetBehaviour(f.hero, kFall, 0, 0, kFall, 16, 10, 1);
}

// Carries the hero by position, not by speed, from the contact point to a place above and beside
// the target, in step with the action. The end point is worked out anew in each frame and so
// follows a moving target. Without a target he stays put until the action ends.
void OverTheTop(const Frame &f) {
    AI_tdst_Instance *self = f.self;
    if (OBJ_tdst_GameObject *target = VaultTarget(f)) {
        MATH_tdst_Vector up = C_Up, side;
        const MATH_tdst_Vector sight = Sight(f.hero), at = Position(target);
        AI_EvalFunc_MATHVecRotate_C(&sight, &up, -S::f_VaultAngle(self), &side);
        // With side (1, 0, 0) and the target at (10, 0, 0) the end is (8.75, 0, 1.62). From a
        // start at (6, 0, 0), half the action played puts the hero at (7.375, 0, 0.81).
        const MATH_tdst_Vector end{at.x - kBehind * side.x, at.y - kBehind * side.y, at.z + kAbove};
        MATH_tdst_Vector position;
        const MATH_tdst_Vector start = S::v_VaultStartPos(self);
        AI_EvalFunc_MATHVecBlend_C(&start, &end, Played(f), &position);
        AI_EvalFunc_OBJPosSet_C(f.hero, &position);
    }
    if (!AI_EvalFunc_ACTActionFinished_C(f.hero)) return;
    AI_EvalFunc_ACTActionSet_C(f.hero, S::ai_VaultActions(self, 2, S::i_VaultSet(self)));
    const MATH_tdst_Vector still{0.0f, 0.0f, 0.0f};
    // The positions were set directly, so speed left from the leap would otherwise carry into the
    // descent.
    AI_EvalFunc_DYNSpeedSet_C(f.hero, &still);
    S::mi_BhvId(self) = kComingDown;
}

// Repulses at the hero's position while he touches the enemy, then looks for a way out: the queued
// sword attack first, the second attack next, and the set's last action once the animation has
// ended.
void ComingDown(const Frame &f) {
    AI_tdst_Instance *self = f.self;
    if (AI_EvalFunc_COLReportExists_C(f.hero, kWallReports)) {
        const MATH_tdst_Vector at = Position(f.hero);
        fn_Repulse_At(g_vaultRefs.Object(R_ActorManager), f.hero, &at, 1.3f, 0.1f, 100.0f, -3.0f, 3.0f);
    }
    // The follow-up attacks open only at item 1 of the action or during the landing action; before
    // that a press has no effect here.
    if (AI_EvalFunc_ACTItemGet_C(f.hero) == 1 || S::mi_CurrentAction(self) == kVaultLanding) {
        if (S::ai_QueuedAttacks(self, 0) == kVaultSwordButton) {
            AirAction(f, kAirAttack);
            return;
        }
        int32_t pressed = 0;
        Vantor_fn_bButtonPressedRecently(f.hero, &pressed, S::i_PadIndex(self), kSecondButton, kSecondPressAge);
        if (S::b_SecondAttackUnlocked(self) && pressed) {
            int32_t answer = 0;
            // The target's model is asked only once the attack is unlocked and was pressed within
            // 0.3 s. An answer of 2 picks action 508, any other, also the initial 0, picks 507.
            ActorModel_fn_Dispatch2(g_vaultRefs.Object(R_VaultCombatManager), &answer, S::o_CombatTarget(self));
            AirAction(f, answer == kStrongAnswer ? kStrongAirAttack : kSecondAirAttack);
            return;
        }
    }
    if (AI_EvalFunc_ACTActionFinished_C(f.hero)) AirAction(f, S::ai_VaultActions(self, 3, S::i_VaultSet(self)));
}

void Pulse(float duration, float strength) {
    if (OBJ_tdst_GameObject *feedback = g_vaultRefs.Object(R_Feedback))
        LevelEvent_fn_PushTimedEvent(feedback, 0, duration, strength, strength);
}

// Step 5's end: the highlight off, the guard and the stance's entry values.
void VaultIntoStance(const Frame &f) {
    AI_tdst_Instance *self = f.self;
    Vantor_fn_SetHighlight(f.hero, 0, -1.0f);
    Vantor_fn_PlayRandomReactionTimed(f.hero, 6, 1, 5.0f);
    AI_EvalFunc_ACTActionSet_C(f.hero, kGuard);
    S::i_CombatValue300(self) = -1;
    S::i_CombatTargetSlot(self) = -1;
    S::f_CombatValue1504(self) = 0.3f;
    S::f_CombatEntryValue(self) = 15.0f;
    S::f_CombatStartTime480(self) = AI_EvalFunc_TIMEGet_C();
    // Set before the track changes, so the combat track finds its own state and not the strike's.
    S::mi_BhvId(self) = kGuarding;
    AI_EvalFunc_AITrackCurChange_C(g_vaultRefs.Function(R_Combat));
}

// Runs the strike while the hero stays within 2.0 flat and 1.0 in height of the target, both
// limits included. Losing the hold ends it at once as a miss, even in mid-action; a hold that
// lasts to the action's end completes it. Both ways lead into the stance.
void Striking(const Frame &f, bool second) {
    AI_tdst_Instance *self = f.self;
    OBJ_tdst_GameObject *target = VaultTarget(f);
    bool held = false;
    if (target) {
        const MATH_tdst_Vector d = Minus(Position(target), Position(f.hero));
        held = !(std::hypot(d.x, d.y) > kHoldReach) && !(std::fabs(d.z) > kHoldHeight);
    }
    if (target) {
        // The strength grows from 80 to 160 with the action, 120 at its middle. Each pulse is
        // short and is sent again in every frame with a target.
        const float v = 80.0f + 80.0f * Played(f);
        Pulse(0.05f, v);
        // Sent once, 0.3 s after the strike began; the mark then keeps it from being repeated.
        if (S::f_StrikeTime(self) != kNoStrike && AI_EvalFunc_TIMEElapsed_C(S::f_StrikeTime(self), kUnderWayDelay)) {
            Tell(f, kUnderWay);
            S::f_StrikeTime(self) = kNoStrike;
        }
    }
    const bool finished = AI_EvalFunc_ACTActionFinished_C(f.hero) != 0;
    if (held && !finished) return;
    if (held) {
        Vantor_fn_AddPowerCloud(f.hero);
        Tell(f, second ? kSecondCompleted : kCompleted);
    } else {
        Tell(f, second ? kSecondMissed : kMissed);
        AI_EvalFunc_SNDCall_C(f.hero, 2, g_vaultRefs.Value(R_MissSound));
    }
    VaultIntoStance(f);
}

} // namespace

// Runs one state's step per call. A step that changes mi_BhvId takes effect in the next call,
// since the switch has already chosen.
int Vantor_trk_EnemyVault() {
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return VaultDone;
    g_vaultRefs.Refresh();
    const Frame f{hero, self};
    Vantor_fn_RecordAttackButton(hero);
    switch (S::mi_BhvId(self)) {
    case kLeap: Leap(f); break;
    case kOverTheTop: OverTheTop(f); break;
    case kComingDown: ComingDown(f); break;
    default: break;
    }
    return VaultDone;
}

// Turns the hero to the target, checks that he has not slid off, waits for the action, then runs
// the strike's state. Which strike it is comes from the current action in each call and picks the
// matching set of events.
int Vantor_trk_AirAttackLanding() {
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return VaultDone;
    g_vaultRefs.Refresh();
    const Frame f{hero, self};
    const bool second = S::mi_CurrentAction(self) == kSecondStrike;
    if (OBJ_tdst_GameObject *target = VaultTarget(f); target && !AI_EvalFunc_ACTActionFlagTest_C(hero, kNoTurnFlag)) {
        const MATH_tdst_Vector sight = Sight(hero);
        const MATH_tdst_Vector towards = FlatDirection(Position(hero), Position(target), sight);
        S::v_TargetSight(self) = towards;
        MATH_tdst_Vector blended;
        // Covers 0.3 of the remaining angle per call, so the turn slows as it closes: 60 degrees
        // off becomes 42, then 29.4.
        AI_EvalFunc_MATHVecSlerp_C(&sight, &towards, kSightBlend, &blended);
        S::v_BlendStartSight(self) = blended;
        AI_EvalFunc_OBJRotationSet_C(hero, &blended, &C_Up);
    }
    int32_t slid = 0;
    Vantor_fn_bSlideOffUnsupported(hero, &slid, 1);
    if (slid) {
        Tell(f, second ? kSecondMissed : kMissed);
        return VaultDone;
    }
    // Goes on when the action has finished or its flag 1 has gone, so Striking can also be reached
    // before the action's end.
    if (!AI_EvalFunc_ACTActionFinished_C(hero) && AI_EvalFunc_ACTActionFlagTest_C(hero, 1)) return VaultDone;
    S::b_Var1236(self) = 1;
    S::b_Var620(self) = 1;
    switch (S::mi_BhvId(self)) {
    case kStrikeStarts:
        S::f_StrikeTime(self) = AI_EvalFunc_TIMEGet_C();
        if (second) {
            // Only the second strike can be refused. The return comes before the sound and the
            // highlight, so a refused strike shows neither.
            if (!Tell(f, kSecondStarted)) {
                Vantor_fn_ResetState(hero, kRefusedStrike);
                return VaultDone;
            }
        } else {
            Tell(f, kStarted);
        }
        AI_EvalFunc_SNDCall_C(hero, 2, g_vaultRefs.Value(R_StrikeSound));
        // The -1 gives the highlight no time limit; VaultIntoStance switches it off.
        Vantor_fn_SetHighlight(hero, 1, -1.0f);
        Vantor_fn_PlayRandomReaction(hero, 1, 0.0f);
        Pulse(0.1f, 0.0f);
        S::mi_BhvId(self) = kStriking;
        return VaultDone;
    case kStriking: Striking(f, second); return VaultDone;
    default: return VaultDone;
    }
}

// The soldier's action tracks on track 3: each says through the replaceable
// word when the running action may give way, and some chain the next action
// or clear track 3 at the action's end. The dead track (track 2) lets the
// body crumble and destroys it once nothing can bring it back.
#include "logic/combat/VellManActionTracks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

#include "CombatActorLayout.h"
#include "VantorLayout.h"
#include "VellManLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjlife.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIrecorder.h"
#include "logic/combat/ActorModel.h"
#include "logic/combat/CombatMgr.h"
#include "logic/combat/Enemy.h"
#include "logic/combat/EnemyBehaviour.h"
#include "logic/combat/EnemyModifier.h"
#include "logic/combat/VellMan.h"
#include "logic/combat/VellManChoice.h"
#include "logic/combat/VellManDamage.h"
#include "logic/combat/VellManDefence.h"
#include "logic/combat/VellManPath.h"
#include "logic/combat/VellManPlacement.h"
#include "logic/combat/VellManPredicates.h"
#include "logic/combat/VellManQueries.h"
#include "logic/combat/VellManSupport.h"
#include "logic/combat/VellManVisuals.h"
#include "logic/objects/VCRManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/CombatActor.h"
#include "logic/shared/CombatDecisions.h"
#include "logic/shared/CombatOrders.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"

namespace {

using S = SlotsVellMan;

// The enumerators index the key list of the cache below, so both must keep the same order; the
// last one is the count that sizes the cache.
enum { kActionTracksKeyCombat, kKeyRewind, kKeyHero, kActionTracksKeys };
// A track that reads an object from this cache, itself or through a helper, calls Refresh earlier
// in the same run. The combat and rewind managers may resolve to null, so they are tested before
// each use.
RefCache<kActionTracksKeys> g_actionTracksRefs(std::array<AIModel_tdst_Key, kActionTracksKeys>{{{'(', AIModel_C_Key_CombatManager},
                                                            {'(', AIModel_C_Key_RewindManager},
                                                            {'(', AIModel_C_Key_Hero}}});

constexpr int32_t kWeapons = 3, kWeaponZone = 0;
// Except for kDetached below, these are bits of the combat flags. kDownBits covers four of them
// (0x100 to 0x800) and kOffWorldHeld two (0x10000 and 0x20000); neither overlaps kOffWorld or
// kOffWorldFalling, so each group can be cleared alone.
constexpr int32_t kAttackingFlag = 0x1000, kHurtFlag = 0x2000, kDownBits = 0xf00, kOffWorld = 0x40000,
                  kOffWorldHeld = 0x30000, kOffWorldFalling = 0x80000;
constexpr int32_t kDetached = 0x40000000;
constexpr int32_t kBlock = 30, kStillBlockClass = 0x8010000, kActionTracksGuardStance = 16, kFall = 88, kLanding = 43,
                  kLanded = 6, kFalling = 7, kGetUp = 89, kFatalFall90 = 90, kFatalFall97 = 97;
constexpr int32_t kFallAfterBlock = 121, kTurnTowards = 39, kLongTimed = 128, kTurningEvasion = 19;
constexpr int32_t kSpecialFallOff = 8, kSpecialFallOff96 = 11, kSwinging = 50, kFrozenMode = 3;
constexpr float kTurnFor = 0.5f, kLongTimedFor = 1.25f, kHalfTurn = 0.707107f, kReactFrom = 0.35f,
                kFreeToAct = 100.0f, kLandingWindow = 0.02f, kFatalHeight = 5.0f, kLandingHeight = 0.2f,
                kFatalFallTime = 10.0f, kLandingStrength = 1.0f, kHeroHeldFor = 25.0f, kHeroLayoutHold = 2.5f,
                kOffWorldDrain = 2.0f, kCrumbled = 0.75f, kActionTracksBodyGoesAfter = 15.0f;
constexpr int32_t kLandingDust = 4;

OBJ_tdst_GameObject *ActionTracksSoldier() { return AI_gpst_CurrentGameObject; }

bool ActionTracksFinished(OBJ_tdst_GameObject *soldier) { return AI_EvalFunc_ACTActionFinished_C(soldier) != 0; }

// The playing action comes without its alternate-stance offset, so a and b are plain action
// numbers that match in either stance.
bool PlaysEither(OBJ_tdst_GameObject *soldier, int32_t a, int32_t b) {
    const int32_t action = VellMan_PlayingAction(soldier);
    return action == a || action == b;
}

OBJ_tdst_GameObject *ActionTracksTarget() { return AIModel_ResolveRef(S::mo_Target(Self())); }

// Tracks usually write 0 near their start and raise it to 1 where the action may give way, so the
// word is settled afresh on each run and no early return leaves an old 1 behind.
void Replaceable(int32_t on) { S::mi_ActionReplaceable(Self()) = on; }

// Starts the soldier's registered action through the behaviour switch.
void ActionTracksStart(OBJ_tdst_GameObject *soldier, int32_t action) { Enemy_fn_StartAction(soldier, action, 0, 1); }

// The slot is found by the pair of target and soldier. Without a combat manager nothing is marked.
void MarkSlotAttacking(OBJ_tdst_GameObject *soldier, int32_t value) {
    if (OBJ_tdst_GameObject *combat = g_actionTracksRefs.Object(kActionTracksKeyCombat))
        CombatMgr_fn_SetSlotAttackState(combat, S::mo_Target(Self()), AIModel_Ref(soldier), value);
}

// A soldier that can block its target (with the margin), is not guarding and whose flags allow it marks its
// layout slot attacking.
void MarkAttackingWhenReady(OBJ_tdst_GameObject *soldier) {
    if (!ActionTracksTarget()) return;
    // Starts at 0 so that the soldier counts as unable unless the procedure writes an answer.
    int32_t can = 0;
    Enemy_fn_CanBlock(soldier, &can, 1);
    if (can && !S::mi_Guarding(Self()) && (S::mi_CombatFlags(Self()) & kAttackingFlag)) MarkSlotAttacking(soldier, 1);
}

void StampTargetIfNear(OBJ_tdst_GameObject *soldier) {
    const MATH_tdst_Vector at = VectorOps::PositionOf(soldier);
    if (OBJ_tdst_GameObject *combat = g_actionTracksRefs.Object(kActionTracksKeyCombat))
        CombatMgr_fn_StampEngagementIfNear(combat, S::mo_Target(Self()), &at);
}

// The path to the best place against the target, then the order track by the order's kind.
void SetUpPath(OBJ_tdst_GameObject *soldier) {
    VellMan_PathToBestPosition(soldier);
    CombatActor::fn_SwitchToOrderTrack(soldier);
}

// Moves the weight by at most the step towards the goal, kept in [0, 1].
float ActionTracksTowards(float weight, float goal, float step) {
    // With a step of 0.1, a weight of 0.4 and a goal of 1 give 0.5, while 0.95 stops at 1 instead
    // of overshooting. The clamp then catches a goal outside the range.
    const float moved = weight < goal ? std::min(weight + step, goal) : std::max(weight - step, goal);
    return std::clamp(moved, 0.0f, 1.0f);
}

// The flags of the item playing and of the next one, which the blow the strike sends is described by.
void StoreItemFlags(OBJ_tdst_GameObject *soldier) {
    S::mi_ItemFlags(Self()) = AI_EvalFunc_ACTItemFlagsGet_C(soldier);
    S::mi_NextItemFlags(Self()) = AI_EvalFunc_ACTNextItemGet_C(soldier);
}

void LandingEffect(OBJ_tdst_GameObject *soldier) { Enemy_fn_RaiseDust(soldier, kLandingDust, kLandingStrength); }

} // namespace

// In the alternate stance an action is played under its number plus a fixed offset. Taking the
// offset off lets the tracks compare with one set of numbers: offset + 30 is reported as 30, the
// block. A number below the offset is returned unchanged even in that stance.
int32_t VellMan_PlayingAction(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    const int32_t action = AI_EvalFunc_ACTCurrentActionGet_C(soldier);
    return S::mi_AltStance(Self()) && action >= CombatActor::C_AltStanceOffset
               ? action - CombatActor::C_AltStanceOffset
               : action;
}

// Asks for the best position with the zone reference as the object to place against, then checks
// the path to it. The answer left in path is not read; the call is made for what it does to the
// soldier.
void VellMan_PathToBestPosition(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    MATH_tdst_Vector best{};
    Enemy_fn_GetBestTargetPosition(soldier, AIModel_ResolveRef(S::mo_ZoneReference(Self())), &best);
    int32_t path = -1;
    Enemy_fn_CheckPathTo(soldier, &path, &best);
}

void VellMan_fn_WeaponStep(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    // The hit flags must be brought up to date first, because the loop below uses them to choose
    // which weapons scan.
    CombatActor::fn_UpdateWeaponHitFlags(soldier);
    for (int32_t w = 0; w < kWeapons; ++w) {
        OBJ_tdst_GameObject *weapon = AIModel_ResolveRef(S::mo_Weapons(Self(), w));
        // An empty weapon reference or a weapon whose hit is not active is skipped, so only blades
        // in the striking part of a swing look for targets. The result in met is not needed here.
        if (!weapon || !SlotsCombatActor::mi_WeaponHitActive(Self(), w)) continue;
        int32_t met = 0;
        CombatActor::fn_ScanTargets(soldier, &met, weapon, kWeaponZone);
    }
}

// Closes an attack that is still open as a success: landed set and parried clear is the pair that
// the combat manager's success query looks for.
void Enemy_fn_CompletePendingStrike(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    S::mi_Attacking(Self()) = 0;
    S::mi_AttackParried(Self()) = 0;
    S::mi_AttackLanded(Self()) = 1;
}

// While the combo plays, each run stores the item flags and then scans with the weapons, in that
// order, because the blow is described by those flags. The run that finds it finished settles the
// attack, gives the attack token back and clears the track.
int VellMan_Track577() {
    OBJ_tdst_GameObject *soldier = ActionTracksSoldier();
    // The tracks in this file make this test before touching a slot: an instance whose variables
    // do not fit the soldier's layout would be read at the wrong places.
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    AI_tdst_Instance *self = Self();
    g_actionTracksRefs.Refresh();
    CombatActor::fn_UpdateAnimRate(soldier);
    Replaceable(0);
    if (!ActionTracksFinished(soldier)) {
        StoreItemFlags(soldier);
        VellMan_fn_WeaponStep(soldier);
        return AIModel_C_TrackDone;
    }
    Replaceable(1);
    CombatActor::fn_ClearCombatSlots(soldier);
    // The attacking flag still being set at the end means nothing has closed the attack yet, so it
    // is counted as landed. An attack already closed keeps the result it has.
    if (S::mi_Attacking(self)) Enemy_fn_CompletePendingStrike(soldier);
    // Marking the slot, stamping the engagement and releasing the token all name the target, so
    // they are skipped when its reference does not resolve.
    if (ActionTracksTarget()) {
        if (S::mi_CombatFlags(self) & kAttackingFlag) MarkSlotAttacking(soldier, 1);
        StampTargetIfNear(soldier);
        if (OBJ_tdst_GameObject *combat = g_actionTracksRefs.Object(kActionTracksKeyCombat))
            CombatMgr_fn_ReleaseAttackToken(combat, AIModel_Ref(soldier), S::mo_Target(self));
    }
    AI_EvalFunc_AITrackClear_C(3);
    return AIModel_C_TrackDone;
}

// Starts from replaceable and takes that back only during the hold window tested below. Whatever
// action brought the soldier into the block is followed by the standing block, 30, when it
// finishes.
int VellMan_Track578() {
    OBJ_tdst_GameObject *soldier = ActionTracksSoldier();
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    AI_tdst_Instance *self = Self();
    g_actionTracksRefs.Refresh();
    Enemy_fn_CheckGuardZone(soldier);
    Replaceable(1);
    if (ActionTracksFinished(soldier) && VellMan_PlayingAction(soldier) != kBlock) CombatActor::fn_SetAction(soldier, kBlock);
    const float now = AI_EvalFunc_TIMEGet_C();
    // The block may not give way while its hold has not run out and more than the lead has passed
    // since its timer. With both stamps at 10, a hold of 2 and a lead of 0.5, it is replaceable at
    // 10.3, held at 11 and replaceable again at 12.5.
    if (now - S::mf_BlockStart(self) <= S::mf_BlockHold(self) && now - S::mf_BlockTimer(self) > S::mf_BlockLead(self)) {
        Replaceable(0);
    } else if (VellMan_PlayingAction(soldier) == kBlock) {
        // Outside the window a standing block takes this class, and a soldier that is ready may
        // have its slot marked attacking, which lets it go from defence to attack.
        S::mi_ActionFlags(self) = kStillBlockClass;
        CombatActor::fn_UpdateActionTimer(soldier);
        MarkAttackingWhenReady(soldier);
    }
    return AIModel_C_TrackDone;
}

// Serves several timed actions. At the end, 121 chains into the fall, 88, without raising the
// replaceable word; the others simply give way. Before the end, 39 turns the sight and 128 gives
// way early.
int VellMan_Track580() {
    OBJ_tdst_GameObject *soldier = ActionTracksSoldier();
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    AI_tdst_Instance *self = Self();
    const int32_t action = VellMan_PlayingAction(soldier);
    if (ActionTracksFinished(soldier)) {
        if (action == kFallAfterBlock)
            Enemy_fn_StartFall(soldier, kFall);
        else
            Replaceable(1);
        return AIModel_C_TrackDone;
    }
    Replaceable(0);
    VellEnemy_fn_SetValue(soldier, 0.0f);
    const float since = AI_EvalFunc_TIMEGet_C() - S::mf_TimedActionTime(self);
    // The sight weight grows linearly over the first 0.5 of the action: 0.25 after its start the
    // weight is 0.5. Later runs leave the sight alone.
    if (action == kTurnTowards && since <= kTurnFor)
        VellEnemy_fn_SetSight(soldier, ActionTracksTarget(), std::clamp(since / kTurnFor, 0.0f, 1.0f), 0);
    if (action == kLongTimed && since > kLongTimedFor) {
        // With the stamp at zero, the elapsed time on later runs is the whole clock value. That
        // still passes the test above once the clock is beyond 1.25, so the action stays
        // replaceable until it ends.
        S::mf_TimedActionTime(self) = 0.0f;
        Replaceable(1);
    }
    return AIModel_C_TrackDone;
}

// An evasion holds the track until it finishes, and then also drops a destination that is still
// pending. The channel blending below is only for action 19 with its turn blend set.
int VellMan_Track581() {
    OBJ_tdst_GameObject *soldier = ActionTracksSoldier();
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    AI_tdst_Instance *self = Self();
    Replaceable(0);
    Enemy_fn_CheckGuardZone(soldier);
    if (ActionTracksFinished(soldier)) {
        if (S::mi_DestinationPending(self)) VellMan_fn_ClearDestination(soldier);
        Replaceable(1);
        AI_EvalFunc_AITrackClear_C(3);
        return AIModel_C_TrackDone;
    }
    if (VellMan_PlayingAction(soldier) != kTurningEvasion || !S::mi_TurnBlend(self)) return AIModel_C_TrackDone;
    // The turn's side picks the channel that takes the turn; the other one fades out.
    const float angle = S::mf_WantedAngle(self), step = AI_EvalFunc_TIMEGetDt_C();
    const float goal = std::min(angle, kHalfTurn) / kHalfTurn;
    const int32_t fading = angle < 0.0f ? 1 : 2, turning = angle < 0.0f ? 2 : 1;
    // The step is the frame time, so a channel needs one full unit of time to fade from 1 to 0,
    // whatever the frame rate.
    const float faded = std::max(AI_EvalFunc_ANIChannelWeightGet_C(soldier, fading) - step, 0.0f);
    AI_EvalFunc_ANIChannelWeightSet_C(soldier, fading, faded);
    const float turned = ActionTracksTowards(AI_EvalFunc_ANIChannelWeightGet_C(soldier, turning), goal, step);
    // Capping at what the fading channel leaves keeps the two weights from adding up to more than
    // 1. If the fading one has come down to 0.5 and the turning one has reached 0.55, the latter
    // is set to 0.5.
    AI_EvalFunc_ANIChannelWeightSet_C(soldier, turning, std::min(turned, 1.0f - faded));
    return AIModel_C_TrackDone;
}

// A hurt soldier normally cannot be interrupted. It gives way when the reaction finishes or when
// it is free to act; otherwise, late in the reaction, it can go straight into a block if the
// target is swinging and its blade touches the soldier.
int VellMan_Track582() {
    OBJ_tdst_GameObject *soldier = ActionTracksSoldier();
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    AI_tdst_Instance *self = Self();
    g_actionTracksRefs.Refresh();
    Replaceable(0);
    if (ActionTracksFinished(soldier)) {
        // The block counters and the hurt flag belong to the reaction just ended, so they are
        // reset before the end is stamped and the next exchange starts from zero.
        S::mi_BlockCount(self) = 0;
        S::mi_BlockHits(self) = 0;
        Replaceable(1);
        S::mi_CombatFlags(self) &= ~kHurtFlag;
        CombatActor::VellEnemy_fn_StampReactionEnd(soldier);
        return AIModel_C_TrackDone;
    }
    int32_t free = 0;
    Enemy_fn_IsFreeToAct(soldier, &free, kFreeToAct);
    if (free) {
        Replaceable(1);
        return AIModel_C_TrackDone;
    }
    OBJ_tdst_GameObject *target = ActionTracksTarget(), *combat = g_actionTracksRefs.Object(kActionTracksKeyCombat);
    const int32_t frames = AI_EvalFunc_ANIPlayerFrameCountGet_C(soldier, 0);
    // Testing the frame count first keeps the division from being by zero. The reaction must be
    // past 0.35 of its length: of 40 frames, frame 14 is still too early and frame 15 (0.375) is
    // enough.
    if (!target || frames <= 0 || AI_EvalFunc_ANIPlayerFrameGet_C(soldier, 0) / float(frames) <= kReactFrom)
        return AIModel_C_TrackDone;
    int32_t code = 0;
    // Asks the combat manager for the target's behaviour code. Without a manager the code stays 0,
    // which is stored as such and ends the run at the test below.
    if (combat) ActorModel_fn_Dispatch(combat, &code, S::mo_Target(self));
    S::mi_TargetBehaviour(self) = code;
    if (code != kSwinging) return AIModel_C_TrackDone;
    int32_t ready = 0;
    Enemy_fn_bIsReadyToParry(soldier, &ready);
    const AI_tdst_Instance *held = AIModel_GetRefInstance(S::mo_Target(self));
    // The blade is read through another model's layout, so the target's instance must fit that
    // layout first. Any other kind of target yields no blade, and so no block.
    OBJ_tdst_GameObject *blade =
        held && SlotsVantor::Fits(held) ? AIModel_ResolveRef(SlotsVantor::mt_WeaponCob(held, 0)) : nullptr;
    if (!ready || !blade || !AI_EvalFunc_COLBVTest_C(blade, soldier)) return AIModel_C_TrackDone;
    int32_t word = 0, changed = 0, block = 0;
    CombatActor::fni_GetRegisteredAction(soldier, &word, kBlock);
    fn_ChangeBehavior(soldier, &changed, word);
    // The class is the top byte of the registered word. The unsigned cast keeps the shift from
    // copying the sign bit: 0x8100001E gives 0x81, not a negative number.
    S::mi_ActionFlags(self) = int32_t(uint32_t(word) >> 24);
    VellMan_fn_GetBlockAction(soldier, &block, S::mi_BlendKind(self));
    // Keeps the low 16 bits, the action number, and sets bit 31, the continuation flag. Block
    // action 30 becomes 0x8000001E.
    CombatActor::fn_SetAction(soldier, int32_t(uint32_t(block & 0xffff) | 0x80000000u));
    VellEnemy_fn_SetSight(soldier, target, 1.0f, 0);
    return AIModel_C_TrackDone;
}

int VellMan_Track584() {
    OBJ_tdst_GameObject *soldier = ActionTracksSoldier();
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    g_actionTracksRefs.Refresh();
    // Both tests must answer yes in the same run, which makes the pelvis reset rarer than either
    // test alone would.
    if (AI_EvalFunc_AIEvery5Frames_C(soldier) && AI_EvalFunc_AIEvery11Frames_C(soldier))
        Enemy_fn_ResetPelvisChannels(soldier);
    Enemy_fn_CheckGuardZone(soldier);
    Replaceable(0);
    constexpr int32_t kHeldA = 113, kHeldB = 114;
    if (!PlaysEither(soldier, kHeldA, kHeldB)) {
        // Any action but the two held ones may give way, except while it is unfinished and its
        // next item passes the test. The held ones, 113 and 114, keep the word at 0 and move on to
        // the guard stance when finished.
        if (!(AI_EvalFunc_ACTNextItemTest_C(soldier, 1) && !ActionTracksFinished(soldier))) Replaceable(1);
    } else if (ActionTracksFinished(soldier)) {
        CombatActor::fn_SetAction(soldier, kActionTracksGuardStance);
    }
    MarkAttackingWhenReady(soldier);
    StoreItemFlags(soldier);
    VellMan_fn_WeaponStep(soldier);
    return AIModel_C_TrackDone;
}

// Holds the track until the action ends. It refreshes the action timer before clearing the track,
// which is its only difference from the track for action 41.
int VellMan_Track585() {
    OBJ_tdst_GameObject *soldier = ActionTracksSoldier();
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    Replaceable(0);
    if (!ActionTracksFinished(soldier)) return AIModel_C_TrackDone;
    Replaceable(1);
    CombatActor::fn_UpdateActionTimer(soldier);
    AI_EvalFunc_AITrackClear_C(3);
    return AIModel_C_TrackDone;
}

int VellMan_Track587() {
    if (S::Fits(Self())) Replaceable(1);
    return AIModel_C_TrackDone;
}

// Walks through three actions: falling (7), landing (43) and landed (6). Only the end of the last
// one makes the soldier replaceable; each run handles the action it finds playing.
int VellMan_Track592() {
    OBJ_tdst_GameObject *soldier = ActionTracksSoldier();
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    AI_tdst_Instance *self = Self();
    Replaceable(0);
    AI_EvalFunc_DYNFlagsSetMask_C(soldier, 0, kDetached);
    const float now = AI_EvalFunc_TIMEGet_C();
    const float since = now - S::mf_LandingTime(self);
    switch (VellMan_PlayingAction(soldier)) {
    case kFalling: {
        bool fatal = since > kFatalFallTime;
        if (since <= kLandingWindow) {
            // The height is compared only within 0.02 of the landing time. From a stored height of
            // 12, coming down at 9 is a drop of 3 and plays the landing; at 6 the drop is 6, over
            // the limit of 5, and is fatal. A fall lasting more than 10 is fatal whatever the
            // height.
            const float drop = std::fabs(S::mv_StoredPoint(self).z - VectorOps::PositionOf(soldier).z);
            if (drop > kFatalHeight) {
                fatal = true;
            } else if (drop > kLandingHeight) {
                LandingEffect(soldier);
                CombatActor::fn_SetAction(soldier, kLanding);
            }
        }
        if (!fatal) break;
        S::mi_TurnReactions(self) = 0;
        S::mi_Life(self) = 0;
        LandingEffect(soldier);
        // The fatal landing goes through the behaviour switch, while the ordinary one above only
        // changes the action.
        ActionTracksStart(soldier, kLanding);
        break;
    }
    case kLanding:
        if (!ActionTracksFinished(soldier)) break;
        LandingEffect(soldier);
        CombatActor::fn_SetAction(soldier, kLanded);
        break;
    case kLanded:
        if (!ActionTracksFinished(soldier)) break;
        AI_EvalFunc_DYNFlagsSetMask_C(soldier, 0, kDetached);
        S::mi_Strafing(self) = 0;
        S::mf_LandingTime(self) = now;
        Replaceable(1);
        break;
    default:
        break;
    }
    return AIModel_C_TrackDone;
}

// The attack track without its weapon step: it gives way unless 113 or 114 is playing, and still
// marks the slot of a soldier that is ready to attack.
int VellMan_Track595() {
    OBJ_tdst_GameObject *soldier = ActionTracksSoldier();
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    g_actionTracksRefs.Refresh();
    Enemy_fn_CheckGuardZone(soldier);
    Replaceable(0);
    constexpr int32_t kHeldA = 113, kHeldB = 114;
    if (!PlaysEither(soldier, kHeldA, kHeldB)) Replaceable(1);
    MarkAttackingWhenReady(soldier);
    return AIModel_C_TrackDone;
}

int VellMan_Track602() {
    OBJ_tdst_GameObject *soldier = ActionTracksSoldier();
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    Replaceable(0);
    if (!ActionTracksFinished(soldier)) return AIModel_C_TrackDone;
    Replaceable(1);
    AI_EvalFunc_AITrackClear_C(3);
    return AIModel_C_TrackDone;
}

// Only adds the stance drift. The replaceable word is left as it was, so this track has no say in
// whether the action gives way.
int VellMan_Track603() {
    if (S::Fits(Self())) Enemy_fn_ApplyStanceDrift(ActionTracksSoldier());
    return AIModel_C_TrackDone;
}

// Keeps a downed soldier out of action until it is up. The knocked actions, 124 and 125, lead to
// the get-up, 89, and only when an action other than those two finishes does the recovery below
// restore its fighting state.
int VellMan_Track605() {
    OBJ_tdst_GameObject *soldier = ActionTracksSoldier();
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    AI_tdst_Instance *self = Self();
    g_actionTracksRefs.Refresh();
    VellEnemy_fn_SetValue2(soldier, 0.0f);
    VellEnemy_fn_SetValue(soldier, 0.0f);
    Replaceable(0);
    constexpr int32_t kKnockedA = 124, kKnockedB = 125;
    const bool knocked = PlaysEither(soldier, kKnockedA, kKnockedB);
    if (ActionTracksFinished(soldier)) {
        if (knocked) {
            CombatActor::fn_SetAction(soldier, kGetUp);
            return AIModel_C_TrackDone;
        }
        Replaceable(1);
        S::mi_SpecialState(self) = 0;
        S::mi_Strafing(self) = 0;
        S::mi_CombatFlags(self) &= ~kDownBits;
        OBJ_tdst_GameObject *combat = g_actionTracksRefs.Object(kActionTracksKeyCombat);
        if (OBJ_tdst_GameObject *target = ActionTracksTarget()) {
            if (target == AI_EvalFunc_AIGlobalGet_C(1)) StampTargetIfNear(soldier);
            SetUpPath(soldier);
        } else {
            int32_t available = 0;
            // Without a target, a new one is asked for only if the combat manager says it is
            // available. With no manager the answer stays 0, and the soldier gets up without a
            // path.
            if (combat) CombatActor_fn_bIsAvailable(combat, &available);
            if (available) {
                CombatActor::fn_UpdateTargetMessage(soldier, 1, 0);
                SetUpPath(soldier);
            }
        }
        CombatActor::fn_UpdateActionTimer(soldier);
        Enemy_fn_ResetPelvisModes(soldier);
        S::mi_ReservePoints(self) = S::mi_ReserveMax(self);
        // Integer division: a maximum of 100 gives 33, but a maximum below 3 gives 0, which the
        // trace below reports. The reserve, in contrast, is refilled completely.
        S::mi_Life(self) = S::mi_LifeMax(self) / 3;
        if (S::mi_Life(self) < 1) AIModel_Trace("AI Error: The soldier gets up without life");
        ActionTracksStart(soldier, kActionTracksGuardStance);
    } else {
        int32_t free = 0;
        Enemy_fn_IsFreeToAct(soldier, &free, kFreeToAct);
        if (free) {
            int32_t word = 0;
            CombatActor::fni_GetRegisteredAction(soldier, &word, kFalling);
            // The word has already been looked up, so the look-up flag is 0 here, whereas
            // ActionTracksStart passes a plain number and 1.
            Enemy_fn_StartAction(soldier, word, 0, 0);
            return AIModel_C_TrackDone;
        }
    }
    constexpr int32_t kPinnedA = 450, kPinnedB = 451;
    OBJ_tdst_GameObject *target = ActionTracksTarget();
    const int32_t theirs = target ? AI_EvalFunc_ACTCurrentActionGet_C(target) : 0;
    // The recovery above falls through to this point and may have started another action, so the
    // playing action is read again instead of relying on knocked. While the target plays 450 or
    // 451, a soldier still knocked down is stopped and its animation player put in mode 3.
    if ((theirs == kPinnedA || theirs == kPinnedB) && PlaysEither(soldier, kKnockedA, kKnockedB)) {
        const MATH_tdst_Vector still{};
        AI_EvalFunc_DYNSpeedSet_C(soldier, &still);
        AI_EvalFunc_ANIPlayerModeSet_C(soldier, 0, kFrozenMode);
    }
    return AIModel_C_TrackDone;
}

// For up to 25 after the fall time the soldier only waits, renewing the attack timers on each run.
// After that the fall bits are cleared and it is taken out of the recorder, the dynamics and
// collision, before its special state picks the final action.
int VellMan_Track607() {
    OBJ_tdst_GameObject *soldier = ActionTracksSoldier();
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    AI_tdst_Instance *self = Self();
    g_actionTracksRefs.Refresh();
    Replaceable(0);
    if (S::mi_CombatFlags(self) & kOffWorld) {
        if (AI_EvalFunc_TIMEGet_C() - S::mf_FallTime(self) <= kHeroHeldFor) {
            if (OBJ_tdst_GameObject *combat = g_actionTracksRefs.Object(kActionTracksKeyCombat))
                CombatActor::fn_SetAttackTimers(combat, AIModel_Ref(g_actionTracksRefs.Object(kKeyHero)), kHeroLayoutHold);
            return AIModel_C_TrackDone;
        }
        Enemy_fn_ClearFallBits(soldier);
    }
    // The flags are read again because the branch above may just have changed them. An unfinished
    // action holds the track only while the off-world bit is still set.
    if (!ActionTracksFinished(soldier) && (S::mi_CombatFlags(self) & kOffWorld)) return AIModel_C_TrackDone;
    if (OBJ_tdst_GameObject *rewind = g_actionTracksRefs.Object(kKeyRewind)) VCR_Manager_fn_DrainRewindBudget(rewind, kOffWorldDrain);
    AI_EvalFunc_RECRemoveObject_C(soldier);
    S::mi_OutOfWorld(self) = 1;
    const MATH_tdst_Vector still{};
    AI_EvalFunc_DYNSpeedSet_C(soldier, &still);
    AI_EvalFunc_DYNHighFlagClear_C(soldier);
    AI_EvalFunc_COLCobFlagsSetMask_C(soldier, 0, -1);
    AI_EvalFunc_COLInstanceFlags_C(soldier, 0, -1);
    if (S::mi_SpecialState(self) == kSpecialFallOff) {
        // If either held bit is set, this run only clears them; the fatal action 90 starts on a
        // later run that finds both clear.
        if (S::mi_CombatFlags(self) & kOffWorldHeld) {
            S::mi_CombatFlags(self) &= ~kOffWorldHeld;
        } else {
            Replaceable(1);
            ActionTracksStart(soldier, kFatalFall90);
        }
    } else if (S::mi_SpecialState(self) == kSpecialFallOff96) {
        ActionTracksStart(soldier, kFatalFall97);
        S::mi_CombatFlags(self) &= ~kOffWorldFalling;
        // Written after the start, so action 97 begins as one that cannot be replaced.
        Replaceable(0);
    }
    return AIModel_C_TrackDone;
}

// The end of the action is the soldier's death, not an immediate one. The word stays 0 throughout,
// so nothing is invited to replace the action on the way.
int VellMan_Track608() {
    OBJ_tdst_GameObject *soldier = ActionTracksSoldier();
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    Replaceable(0);
    if (!ActionTracksFinished(soldier)) return AIModel_C_TrackDone;
    CombatActor::fn_UpdateActionTimer(soldier);
    VellEnemy_fn_Die(soldier, 0);
    return AIModel_C_TrackDone;
}

// Unlike the fatal track above, the end leads into the fall, 88, and not directly to death.
int VellMan_Track609() {
    OBJ_tdst_GameObject *soldier = ActionTracksSoldier();
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    Replaceable(0);
    if (!ActionTracksFinished(soldier)) return AIModel_C_TrackDone;
    CombatActor::fn_UpdateActionTimer(soldier);
    ActionTracksStart(soldier, kFall);
    return AIModel_C_TrackDone;
}

int VellMan_Track611() {
    OBJ_tdst_GameObject *soldier = ActionTracksSoldier();
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    AI_tdst_Instance *self = Self();
    g_actionTracksRefs.Refresh();
    // Once the effect has reached 0.75 the body is stopped, and clearing the flag makes this
    // happen a single time. With no effect object the flag stays set and the test is repeated on
    // the next run.
    if (S::mi_Crumbling(self)) {
        OBJ_tdst_GameObject *effect = AIModel_ResolveRef(S::mo_EffectObject(self));
        if (effect && Enemy_EffectModifierRatio(effect) >= kCrumbled) {
            Enemy_fn_StopAndIdle(soldier);
            S::mi_Crumbling(self) = 0;
        }
    }
    // Messages are emptied on each run, so a dead soldier does not gather orders while its body
    // remains.
    AI_EvalFunc_MSGClearAll_C(soldier);
    int32_t stored = 0;
    if (OBJ_tdst_GameObject *rewind = g_actionTracksRefs.Object(kKeyRewind)) VCR_Manager_fn_bIsRewindAvailable(rewind, &stored);
    // Two separate ways to the end: the action is finished and the rewind manager answers yes, or
    // the body is not meant to stay and more than 15 has passed since death. A body that stays can
    // still go by the first way; without a rewind manager only the second is left.
    const bool rewound = ActionTracksFinished(soldier) && stored;
    const bool forgotten =
        !S::mi_BodyStays(self) && AI_EvalFunc_TIMEGet_C() - S::mf_DeathTime(self) > kActionTracksBodyGoesAfter;
    if (!rewound && !forgotten) return AIModel_C_TrackDone;
    // The weapons are separate objects, so they are detached while the soldier still exists to
    // name them.
    CombatActor::VellEnemy_fn_DetachWeapons(soldier, 1);
    // The object and its variables are gone: nothing of it may be touched after this.
    return OBJ_Destroy_C(soldier);
}

namespace {

// Ties each track key to the function that runs for it; a new track needs its row here. Two keys
// share VellMan_Track587, since both need nothing but a replaceable action.
const AI_tdst_CompiledRow kActionTracksRows[] = {{VellMan_C_ComboTrackKey, VellMan_Track577},
                                     {VellMan_C_BlockTrackKey, VellMan_Track578},
                                     {VellMan_C_TimedTrackKey, VellMan_Track580},
                                     {VellMan_C_EvasionTrackKey, VellMan_Track581},
                                     {VellMan_C_HurtTrackKey, VellMan_Track582},
                                     {VellMan_C_AttackTrackKey, VellMan_Track584},
                                     {VellMan_C_WaitClearTrackKey, VellMan_Track585},
                                     {VellMan_C_ReplaceableTrackKey, VellMan_Track587},
                                     {VellMan_C_ReplaceableTrackKey2, VellMan_Track587},
                                     {VellMan_C_LandingTrackKey, VellMan_Track592},
                                     {VellMan_C_IdleTrackKey, VellMan_Track595},
                                     {VellMan_C_ReturnToFightKey, VellMan_Track598},
                                     {VellMan_C_ReturnToApproachKey, VellMan_Track599},
                                     {VellMan_C_Action41TrackKey, VellMan_Track602},
                                     {VellMan_C_SwayTrackKey, VellMan_Track603},
                                     {VellMan_C_KnockedDownTrackKey, VellMan_Track605},
                                     {VellMan_C_FallOffTrackKey, VellMan_Track607},
                                     {VellMan_C_FatalTrackKey, VellMan_Track608},
                                     {VellMan_C_FatalFallTrackKey, VellMan_Track609},
                                     {VellMan_C_DeadTrackKey, VellMan_Track611}};
// The row count is taken from the table, so it follows when rows are added. The list is registered
// by address and therefore has static storage.
AI_tdst_CompiledList g_actionTracksList{kActionTracksRows, int32_t(std::size(kActionTracksRows)), nullptr, SlotsVellMan::Info().ul_Words};

} // namespace

void VellManActionTracks_Register() { AI_RegisterCompiledList(&g_actionTracksList); }

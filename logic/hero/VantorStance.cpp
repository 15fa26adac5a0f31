// The sword stance, one frame in a fixed order: the fall and ledge checks,
// keeping or replacing the target and its marker, the attack endings, the
// lock-on, the special moves and combat input, the strafe blend from the
// stick, the time power's start, the guard's slowing idle, the facing and
// the way back to movement. A step that hands the hero over ends the frame.
#include "logic/hero/VantorStance.h"

#include <array>
#include <cmath>

#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIgfxeffects.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjlife.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIsound.h"
#include "engine/OBJects/OBJmessages.h"
#include "engine/collision/COLreportquery.h"
#include "logic/combat/ActorManager.h"
#include "logic/combat/ActorModel.h"
#include "logic/combat/CombatManager.h"
#include "logic/hero/Vantor.h"
#include "logic/hero/VantorCombat.h"
#include "logic/hero/VantorControl.h"
#include "logic/hero/VantorGrabs.h"
#include "logic/hero/VantorHits.h"
#include "logic/hero/VantorIdle.h"
#include "logic/hero/VantorLines.h"
#include "logic/hero/VantorMessages.h"
#include "logic/hero/VantorPad.h"
#include "logic/hero/VantorRig.h"
#include "logic/hero/VantorRows.h"
#include "logic/hero/VantorShared.h"
#include "logic/hero/VantorSwitching.h"
#include "logic/interface/GameInterfaceManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"

using namespace Vantor;

namespace {

// Each exit of the frame returns this same value, so an early return differs from a full frame
// only in the steps it skips.
constexpr int StanceDone = AIModel_C_TrackDone;

constexpr int32_t kJumpButton = 0, kSheatheButton = 1, kSwordButton = 2, kSecondButton = 3, kPowerButton = 4,
                  kLockButton = 5;
constexpr int32_t kEnemies = 1, kMultiTargetKind = 1, kRayCheck = 2;
constexpr int32_t kStanceGroundReports = 64, kHeldSurface = 54;
// The two masks share 0x04 and 0x40, and the unseen one adds 0x02. An actor with only 0x02 set is
// therefore kept as the present target, but is refused when the ray meets it in front of another
// one.
constexpr int32_t kDroppedStates = 0x44, kUnseenStates = 0x46;
// Action flags.
constexpr int32_t kFlagPlaying = 1, kFlagBusy = 2, kFlagNoTurn = 4, kFlagKeepTarget = 16, kFlagLockedMove = 32,
                  kFlagRecover = 64;
constexpr uint32_t kAirAttackDynamics = 0x40000;
// Actions.
constexpr int32_t kGuard = 450, kLockedGuard = 451, kStrafe = 452, kLockedStrafe = 453, kChainSword = 462,
                  kChainSecond = 463, kLandA = 465, kLandB = 466, kRecover = 577, kFall = 59, kSheathe = 437,
                  kDrawA = 439, kDrawB = 440, kPowerStart = 526, kFollowBlowA = 523, kFollowBlowB = 524;
// Entries of the stance and the power.
constexpr int32_t kEntry = 1101, kStrafing = 1102, kLockedStrafing = 1103, kGuarding = 1106, kLockedGuarding = 1107,
                  kQuarterLeft = 1110, kQuarterRight = 1111, kAirEnding = 1112, kChainStart = 1131, kChained = 1132,
                  kSpeedCarried = 1136;
constexpr int32_t kPowerClass = 23, kPowerEntry = 2301;
constexpr int32_t kPowerEffect = 26, kEffectPhase = 26100, kEffectKind = 26101, kPhaseRunning = 1, kKindPower = 2;
constexpr int32_t kPowerSoundGroup = 2;
constexpr int32_t kPowerMessage = 1, kPowerMessageInt = 0x200012;
constexpr int32_t kSheatheNotice = 341;

constexpr float kPi = 3.141593f, kHalfPi = 1.570796f, kTwoPi = 6.283185f;
constexpr float kRange = 6.0f, kEyeHeight = 1.2f, kMarkerHeight = 2.0f, kActionObjectRange = 2.0f;
constexpr float kGroundCheckDelay = 0.3f, kActionObjectLife = 0.5f, kToggleGap = 0.5f, kComboWindow = 0.5f;
constexpr float kDrawnInputGap = 0.3f, kSheatheWindow = 0.2f, kGuardPatience = 4.0f;
constexpr float kWalkSpeed = 1.0f, kStrafeRate = 10.0f, kGuardRateMax = 15.0f, kGuardRateMin = 5.0f,
                kGuardSlowing = 3.0f;
constexpr float kAirModeBlend = 5.0f;

// The names index the key list below, so both must keep the same order, and R_StanceCount gives
// the array its size. The two sounds are read with Value, the power's track with Function and the
// rest with Object.
enum StanceRef { R_ActorManager, R_CombatManager, R_Marker, R_Hud, R_Decoy, R_PowerSound, R_StartSound, R_PowerTrack, R_StanceCount };
RefCache<R_StanceCount> g_stanceRefs(std::array<AIModel_tdst_Key, R_StanceCount>{{{'(', AIModel_C_Key_ActorManager},
                                                                {'(', AIModel_C_Key_CombatManager},
                                                                {'(', 0xbb0000dd},
                                                                {'(', 0x0e00027f},
                                                                {'(', 0x057ccbb3},
                                                                {'/', 0xf00e0000},
                                                                {'/', 0xf00e0008},
                                                                {'\'', Vantor_RowKey(415)}}});

// The clock and the time step are read once at the top of the frame, so each timer test of that
// frame compares against the same moment.
struct Frame {
    OBJ_tdst_GameObject *hero;
    AI_tdst_Instance *self;
    float dt, now;
};

bool StancePressed(const Frame &f, int32_t button) {
    int32_t out = 0;
    Vantor_fn_bJoyButton(f.hero, &out, S::mi_PadIndex(f.self), button);
    return out != 0;
}
bool StanceHeld(const Frame &f, int32_t button) {
    int32_t out = 0;
    Vantor_fn_iJoyButtonValue(f.hero, &out, S::mi_PadIndex(f.self), button);
    return out != 0;
}
// Accepts a press made up to the given number of seconds ago, so a button hit shortly before a
// blow ends still counts when the blow does end.
bool StancePressedWithin(const Frame &f, int32_t button, float seconds) {
    int32_t out = 0;
    Vantor_fn_bButtonPressedRecently(f.hero, &out, S::mi_PadIndex(f.self), button, seconds);
    return out != 0;
}
bool StanceFlag(const Frame &f, int32_t mask) { return AI_EvalFunc_ACTActionFlagTest_C(f.hero, mask) != 0; }
bool StanceFinished(const Frame &f) { return AI_EvalFunc_ACTActionFinished_C(f.hero) != 0; }
// The limit itself counts as elapsed: with since at 10.0 and a gap of 0.5, the test first holds at
// 10.5.
bool Elapsed(const Frame &f, float since, float seconds) { return f.now - since >= seconds; }
bool StanceOnGround(const Frame &f) { return AI_EvalFunc_COLReportExists_C(f.hero, kStanceGroundReports) != 0; }

MATH_tdst_Vector StanceTurned(const MATH_tdst_Vector &v, float angle) {
    MATH_tdst_Vector up = C_Up, out;
    AI_EvalFunc_MATHVecRotate_C(&v, &up, angle, &out);
    return out;
}
// Measured about the up axis, so the sign tells the side. StrafeWeights takes a negative angle as
// left and a positive one as right.
float SignedAngle(const MATH_tdst_Vector &from, const MATH_tdst_Vector &to) {
    return AI_EvalFunc_MATHVecAngle_C(&from, &to, &C_Up);
}
float StanceDistance(OBJ_tdst_GameObject *a, OBJ_tdst_GameObject *b) {
    return VectorOps::Distance(Position(b), Position(a));
}

// Takes the stored reference of an actor, not its pointer. The result starts at 0, which passes
// both state masks, so a dispatch that writes nothing leaves the actor acceptable.
int32_t StanceStateOf(uint32_t actor) {
    int32_t state = 0;
    ActorModel_fn_Dispatch2(g_stanceRefs.Object(R_CombatManager), &state, actor);
    return state;
}

// The instance keeps a reference and not a pointer, so it is resolved again at each use and
// callers test the result before they touch it.
OBJ_tdst_GameObject *StanceTarget(const Frame &f) { return AIModel_ResolveRef(S::mo_CombatTarget(f.self)); }
// A null target is stored as 0, the value the frame compares with to tell whether there was a
// target before the upkeep.
void SetTarget(const Frame &f, OBJ_tdst_GameObject *target) {
    S::mo_CombatTarget(f.self) = target ? AIModel_Ref(target) : 0;
}

// The actor a multi-target blow would take, around the sight.
OBJ_tdst_GameObject *BestTarget(const Frame &f, OBJ_tdst_GameObject *excluded) {
    // TargetUpkeep passes the blocked target as the excluded one. The answer starts as null, so a
    // search that finds nobody ends up clearing the target.
    const MATH_tdst_Vector sight = Sight(f.hero);
    OBJ_tdst_GameObject *best = nullptr;
    Actor_Manager_fno_GetBestActorForMultiTarget(g_stanceRefs.Object(R_ActorManager), &best, kEnemies, f.hero, excluded,
                                                 &sight, kPi, kRange, kMultiTargetKind);
    return best;
}

// Step 6: a target in reach and in sight is kept; a ray that meets anything
// but an available actor's held surface retargets.
void TargetUpkeep(const Frame &f) {
    if (OBJ_tdst_GameObject *target = StanceTarget(f)) {
        const int32_t state = StanceStateOf(S::mo_CombatTarget(f.self));
        // The hold only overrides the state bits. A target more than 6 units away is dropped even
        // while the hold is set.
        if (((state & kDroppedStates) && !S::mb_CombatHold(f.self)) || StanceDistance(f.hero, target) > kRange)
            SetTarget(f, nullptr);
    }
    // The target is resolved again because the block above may have cleared it. In that case the
    // code goes on to the nearest-actor search, so a replacement can be found in the same frame.
    if (OBJ_tdst_GameObject *target = StanceTarget(f)) {
        const MATH_tdst_Vector position = Position(f.hero), at = Position(target);
        const MATH_tdst_Vector origin{position.x, position.y, position.z + kEyeHeight};
        // The height is left out, so the ray stays level at eye height whatever the target stands
        // on. With the hero at (0,0,0) and the target at (3,4,2), the origin is (0,0,1.2) and the
        // reach is (3,4,0).
        const MATH_tdst_Vector reach{at.x - position.x, at.y - position.y, 0.0f};
        OBJ_tdst_GameObject *hit = WorldRayObject(f.hero, origin, reach);
        // Nothing in the way means the target stays as it is.
        if (!hit) return;
        // The surface is that of the last cast, so this query must stay right after the ray;
        // another cast in between would change the answer.
        bool retarget = AI_EvalFunc_COLReportSurfaceTypeGet_C(f.hero, COL_C_LastCastMaterial) != kHeldSurface;
        // Meeting the target itself on the held surface needs no more questions. Another object
        // there has to be an actor with none of the unseen states set and has to be accepted by
        // the combat manager.
        if (!retarget && hit != target) {
            int32_t accepts = 0;
            ActorModel_fn_Dispatch4(g_stanceRefs.Object(R_CombatManager), &accepts, AIModel_Ref(hit), kRayCheck);
            retarget = (StanceStateOf(AIModel_Ref(hit)) & kUnseenStates) || !accepts;
        }
        // Without a retarget, whatever the ray met becomes the target. An acceptable enemy who
        // steps between the hero and his target therefore takes the target over, while a wall
        // leads to BestTarget.
        SetTarget(f, retarget ? BestTarget(f, target) : hit);
        return;
    }
    // Reached only without a target. When no actor is visible within range, nearest stays null and
    // the target stays empty.
    OBJ_tdst_GameObject *nearest = nullptr;
    Actor_Manager_fno_GetNearestVisibleActor(g_stanceRefs.Object(R_ActorManager), &nearest, kEnemies, f.hero, kRange);
    SetTarget(f, nearest);
}

// Step 7: the marker over the target, parked far away without one.
void Marker(const Frame &f, bool hadTarget) {
    OBJ_tdst_GameObject *marker = g_stanceRefs.Object(R_Marker);
    if (OBJ_tdst_GameObject *target = StanceTarget(f)) {
        S::mb_HasTarget(f.self) = 1;
        const MATH_tdst_Vector above = Plus(Position(target), {0.0f, 0.0f, kMarkerHeight});
        if (marker) AI_EvalFunc_OBJPosSet_C(marker, &above);
        return;
    }
    if (marker) AI_EvalFunc_OBJPosSet_C(marker, &C_NoPositionVector);
    // hadTarget was sampled before the upkeep, so the loss is stamped only in the frame that goes
    // from a target to none. Later frames without a target leave the time alone.
    if (hadTarget) S::mf_TargetLostTime(f.self) = f.now;
}

// Step 8: an attack that ends in the air; true when the frame ends.
bool AirEnding(const Frame &f) {
    const float frame = AI_EvalFunc_ANIPlayerFrameGet_C(f.hero, 0);
    // While the hero is off the ground, the flag is cleared between frames 4 and 6 of the
    // animation and again after 8.7. At frame 5 in the air it is cleared, at frame 7 it is left as
    // it is.
    if (((frame > 4.0f && frame < 6.0f) || frame > 8.7f) && !StanceOnGround(f))
        AI_EvalFunc_DYNFlagsSetMask_C(f.hero, 0, kAirAttackDynamics);
    // An attack still running returns false, so the rest of the stance frame goes on around it.
    if (!StanceFinished(f)) return false;
    if (!StanceOnGround(f)) {
        Vantor_fn_SetBehaviour(f.hero, kFall, 0, 0, C_NoAction, 0, 0, 0);
        return true;
    }
    // Jump held at the landing goes straight into one of two landing actions, picked at random.
    // The frame skips its ledge check while either of them is the current action.
    if (StanceHeld(f, kJumpButton)) {
        AI_EvalFunc_ACTActionSet_C(f.hero, AI_EvalFunc_MATHRandInt_C(0, 10) > 4 ? kLandA : kLandB);
        return true;
    }
    // On the ground without jump, only the blend is started. The false return lets this same frame
    // go on, and since the action is finished, StanceAnimation may pick a strafe or a guard at
    // once.
    Vantor_fn_StartModeBlend(f.hero, 1, kAirModeBlend, 0.0f);
    return false;
}

// Step 10: the chained blow after a follow-up blow; true when it starts.
bool Chain(const Frame &f) {
    const int32_t action = S::mi_CurrentAction(f.self);
    const bool item1 = AI_EvalFunc_ACTItemGet_C(f.hero) == 1;
    int32_t chained = 0;
    // The sword can chain in two ways, after a finished follow-up blow or while the item reads 1.
    // The second weapon needs the item, and it is asked last, so the sword wins when both buttons
    // were pressed within the window.
    if ((((action == kFollowBlowA || action == kFollowBlowB) && StanceFinished(f)) || item1) &&
        StancePressedWithin(f, kSwordButton, kComboWindow))
        chained = kChainSword;
    else if (S::mb_SecondWeapon(f.self) && item1 && StancePressedWithin(f, kSecondButton, kComboWindow))
        chained = kChainSecond;
    if (!chained) return false;
    // The new entry is no longer kChainStart, so the frame does not call Chain again while this
    // blow plays. The attack step goes back to 0 for the new blow.
    S::mi_AttackStep(f.self) = 0;
    AI_EvalFunc_ACTActionSet_C(f.hero, chained);
    S::mi_BhvId(f.self) = kChained;
    return true;
}

// Step 13's combat input; true when it started a move.
bool CombatInput(const Frame &f) {
    int32_t started = 0;
    // The angle goes in without its sign, so the combat input cannot tell left from right by it,
    // only how far the stick points away from the front.
    Vantor_fn_bProcessCombatInput(f.hero, &started, S::mf_StickRawMagnitude(f.self),
                                  std::fabs(S::mf_StickAngle(f.self)));
    if (!started) return false;
    // These effects follow only a started move. A refused input leaves the weapons and the evade
    // time untouched, and the frame carries on.
    Vantor_fn_PlayRandomReaction(f.hero, 1, 0.5f);
    WeaponsOff(f.hero);
    S::mf_EvadeTime(f.self) = f.now;
    return true;
}

// Step 13: the object use and the combat input; true when the frame ends.
bool SpecialMoves(const Frame &f, bool locked) {
    const int32_t drawing = AI_EvalFunc_ACTPlayerActionGet_C(f.hero);
    // While one of the two draw actions plays, the object use is skipped altogether, and combat
    // input waits until 0.3 seconds after the weapon toggle. A lock-on rules out combat input on
    // this path and on the one below.
    if (drawing == kDrawA || drawing == kDrawB)
        return !locked && Elapsed(f, S::mf_WeaponToggleTime(f.self), kDrawnInputGap) && CombatInput(f);
    if (!S::mb_CombatHold(f.self) && !locked && StancePressed(f, kSecondButton)) {
        int32_t used = 0;
        Vantor_fn_bTryUseNearbyObject(f.hero, &used);
        // The frame ends only if an object was really used; otherwise the same press is still open
        // to the combat input below. The target is dropped because Facing looks at an action
        // object only when there is no target.
        if (used) {
            SetTarget(f, nullptr);
            return true;
        }
    }
    return !locked && CombatInput(f);
}

// The weights of the strafe channels for the angle S from the sight and the
// stick's weight w: 2 left, 3 right, 1 behind, 4 standing.
void StrafeWeights(const Frame &f, float s, float w) {
    // Starts at zero, so channels the angle does not concern are written as 0 and not left with
    // last frame's weight.
    float weights[5] = {};
    const float a = std::fabs(s);
    const int32_t side = s < 0.0f ? 2 : 3;
    if (a <= kHalfPi) {
        // Up to a quarter turn the side grows with the angle. With s at minus 45 degrees and w at
        // 0.8, the left gets 0.5 * 0.8 = 0.4 and standing gets 0.2.
        weights[side] = a / kHalfPi * w;
    } else {
        // Past a quarter turn the side fades as the back comes in. At 135 degrees to the right
        // with w at 1, back is 0.5, so right and behind get 0.5 each. At exactly 90 degrees both
        // branches give the side the full w, so the blend does not jump.
        const float back = (a - kHalfPi) / kHalfPi;
        weights[side] = (1.0f - back) * w;
        weights[1] = back * w;
    }
    weights[4] = 1.0f - w;
    // The reset comes before the new weights. The loop starts at 1, so channel 0 gets no weight
    // from here.
    AI_EvalFunc_ANIPlayerReset_C(f.hero);
    for (int32_t channel = 1; channel <= 4; ++channel) SetChannelWeight(f.hero, channel, weights[channel]);
    AI_EvalFunc_ANIPlayerFlagSet_C(f.hero, 1);
}

// Weapons, their trails and the combat state off.
void Disarm(const Frame &f) {
    // The stance calls this on entering a locked strafe or a locked guard. The unlocked entries
    // only reset the combat state and do not switch the weapons off here.
    WeaponsOff(f.hero);
    Vantor_fn_ResetCombatState(f.hero);
}

void Strafe(const Frame &f, bool locked) {
    AI_tdst_Instance *self = f.self;
    const MATH_tdst_Vector stick = LevelledStick(f.hero);
    // For half a second after the weapon toggle a lock-on does not yet count, and the unlocked
    // strafe is used instead.
    const bool settled = Elapsed(f, S::mf_WeaponToggleTime(self), kToggleGap);
    if (settled && locked) {
        if (S::mi_BhvId(self) != kLockedStrafing) {
            Disarm(f);
            // A locked strafe starts from zero, so the blend below builds it up from standing. The
            // unlocked one starts from the stick itself and has its full weight at once.
            S::mv_StrafeDir(self) = {0.0f, 0.0f, 0.0f};
            S::mi_BhvId(self) = kLockedStrafing;
            Vantor_fn_PlayRandomReactionTimed(f.hero, 7, 1, 2.0f);
            AI_EvalFunc_ACTActionSet_C(f.hero, kLockedStrafe);
        }
    } else if (!settled || S::mi_BhvId(self) != kStrafing) {
        // Before the toggle has settled, this branch runs on each strafing frame and keeps the
        // direction equal to the stick. After that it runs only on entry, and the blend below does
        // the smoothing.
        Vantor_fn_ResetCombatState(f.hero);
        S::mv_StrafeDir(self) = stick;
        S::mi_BhvId(self) = kStrafing;
        AI_EvalFunc_ACTActionSet_C(f.hero, kStrafe);
        Vantor_fn_PlayRandomReactionTimed(f.hero, 6, 1, 2.0f);
    }
    MATH_tdst_Vector blended;
    const MATH_tdst_Vector current = S::mv_StrafeDir(self);
    // The share of the stick taken in grows with the frame time: a frame of 0.02 seconds passes 10
    // * 0.02 = 0.2.
    AI_EvalFunc_MATHVecBlend_C(&current, &stick, kStrafeRate * f.dt, &blended);
    S::mv_StrafeDir(self) = blended;
    // The length of the blended direction serves as the stick's weight. The cap at 1 keeps the
    // standing weight, 1 - w, from going negative.
    const float w = std::fmin(1.0f, std::sqrt(blended.x * blended.x + blended.y * blended.y + blended.z * blended.z));
    StrafeWeights(f, SignedAngle(Sight(f.hero), blended), w);
    // Maps weights from 0.25 to 1 onto 0 to 1, so 0.55 aims at 0.4. Below 0.25 the aim is
    // negative. The frame time is the blend share, so the value follows much more slowly than the
    // strafe direction.
    S::mf_WalkBlend(self) = AI_EvalFunc_MATHLerp_C(S::mf_WalkBlend(self), (w - 0.25f) / 0.75f, f.dt);
}

// Step 14: the strafe and guard animations.
void StanceAnimation(const Frame &f, bool locked) {
    AI_tdst_Instance *self = f.self;
    // A playing action is left alone unless it is finished, has the busy flag, or has the
    // locked-move flag during a lock-on. With no action playing, the stance is free to choose.
    if (!((StanceFlag(f, kFlagLockedMove) && locked) || !StanceFlag(f, kFlagPlaying) || StanceFlag(f, kFlagBusy) || StanceFinished(f)))
        return;
    // Once past the check above, a stick outside the dead zone wins over both guards.
    if (S::mf_StickRawMagnitude(self) > C_StickDeadZone) {
        Strafe(f, locked);
    } else if (locked && Elapsed(f, S::mf_WeaponToggleTime(self), kToggleGap)) {
        // The action is set only when the entry changes, so holding the guard does not restart its
        // animation each frame.
        if (S::mi_BhvId(self) != kLockedGuarding) {
            Disarm(f);
            S::mi_BhvId(self) = kLockedGuarding;
            Vantor_fn_PlayRandomReactionTimed(f.hero, 7, 1, 2.0f);
            AI_EvalFunc_ACTActionSet_C(f.hero, kLockedGuard);
        }
    } else if ((!StanceFlag(f, kFlagBusy) || StanceFinished(f)) && S::mi_BhvId(self) != kGuarding) {
        Vantor_fn_ResetCombatState(f.hero);
        // The guard starts at its fastest rate, and the frame slows it from here. The start time
        // set below is what StanceLeave measures its four seconds of patience against.
        S::mf_AnimBlendValue(self) = kGuardRateMax;
        S::mi_BhvId(self) = kGuarding;
        AI_EvalFunc_ACTActionSet_C(f.hero, kGuard);
        S::mf_GuardStartTime(self) = f.now;
        Vantor_fn_PlayRandomReactionTimed(f.hero, 6, 1, 2.0f);
    }
    // Half a second after the last attack a pending attack is forgotten, with -1 as the mark for
    // none. A busy action postpones this.
    if (!StanceFlag(f, kFlagBusy) && Elapsed(f, S::mf_AttackTime(self), 0.5f)) S::mi_PendingAttack(self) = -1;
}

// Step 15: the time power with the tanks and the Vell exactly full, else
// the refusal; true when it started.
bool StartTimePower(const Frame &f) {
    AI_tdst_Instance *self = f.self;
    const int32_t tanks = S::mi_MaxRewindTanks(self);
    // Both tests ask for equality. With a maximum of 4 tanks the power needs 4 tanks and a Vell of
    // 8; the refusal returns before anything is spent.
    if (S::mi_RewindTanks(self) != tanks || S::mi_Vell(self) != 2 * tanks) {
        RefusePower(f.hero, kKindPower);
        return false;
    }
    // Only the Vell is spent here; the tank count is left as it is.
    S::mi_Vell(self) = 0;
    // The braces zero the whole message, so the fields not set below go out as 0.
    AI_tdst_Message message{};
    message.st_Sender = Ref32::Of(f.hero);
    message.i_Id = kPowerMessage;
    message.i_Int1 = kPowerMessageInt;
    message.f_Float1 = 0.0f;
    AI_EvalFunc_MSGSendAll_C(&message);
    CombatMgr_fn_SetTimeFreeze(g_stanceRefs.Object(R_CombatManager), 1);
    GameInterfaceManager_fn_SetGaugeMode(g_stanceRefs.Object(R_Hud), 3);
    AI_EvalFunc_SNDCall_C(f.hero, kPowerSoundGroup, g_stanceRefs.Value(R_PowerSound));
    AI_EvalFunc_SNDCall_C(f.hero, kPowerSoundGroup, g_stanceRefs.Value(R_StartSound));
    // Class and entry are set before the track changes, so the power's behaviour already finds
    // them in place on its first frame.
    S::mi_BhvClass(self) = kPowerClass;
    S::mi_BhvId(self) = kPowerEntry;
    S::mi_AttackStep(self) = 0;
    // Stored in whole seconds, rounded to the nearest: a start at 12.6 is kept as 13, so the
    // stored time can be up to half a second off in either direction.
    S::mi_PowerStartTime(self) = int32_t(std::lrintf(f.now));
    const MATH_tdst_Vector position = Position(f.hero);
    S::mv_PowerStartPos(self) = position;
    S::mi_PowerHits(self) = 0;
    // The decoy is optional. Without the object, or when the copy fails, the power starts all the
    // same.
    if (OBJ_tdst_GameObject *decoy = g_stanceRefs.Object(R_Decoy))
        if (OBJ_tdst_GameObject *copy = AI_EvalFunc_OBJDuplicate_C(decoy, &position, f.hero))
            AI_EvalFunc_OBJWorldReset_C(copy);
    const int32_t key = AI_EvalFunc_GFXEffectCreateAuto_C(f.hero, kPowerEffect);
    // The key is kept on the instance so that the effect can still be reached after this call. The
    // kind and the phase are set through the same key.
    S::mi_CombatPowerEffectKey(self) = key;
    AI_EvalFunc_GFXEffectIntSet_C(f.hero, key, kEffectKind, kKindPower);
    AI_EvalFunc_GFXEffectIntSet_C(f.hero, key, kEffectPhase, kPhaseRunning);
    AI_EvalFunc_ACTActionSet_C(f.hero, kPowerStart);
    // Track 2 is handed to the power's behaviour as the last step, and the true return makes the
    // frame stop, so no later stance step overwrites the power's state.
    AI_EvalFunc_AITrackChange_C(2, g_stanceRefs.Function(R_PowerTrack));
    return true;
}

// Step 17: the wanted facing, the turn's rate and its minimum step.
void Facing(const Frame &f, OBJ_tdst_GameObject *aim, float aimDistance) {
    AI_tdst_Instance *self = f.self;
    const MATH_tdst_Vector sight = Sight(f.hero);
    const int32_t entry = S::mi_BhvId(self);
    // A zero vector means no wish to turn. Each path that should leave the facing alone relies on
    // this start value or sets it back to zero.
    MATH_tdst_Vector wanted{0.0f, 0.0f, 0.0f};
    float rate = 0.0f, step = 0.0f;
    // Without anything to face, or when the action forbids aiming, the stick may steer. Only
    // certain entries let it do so.
    if (!aim || StanceFlag(f, kFlagNoTurn)) {
        if (S::mf_StickMagnitude(self) > C_StickDeadZone) {
            // The filtered stick angle runs against the sense of the rotation, hence the minus
            // sign.
            wanted = StanceTurned(sight, -S::mf_StickAngleFiltered(self));
            const int32_t action = S::mi_CurrentAction(self);
            if (entry == kAirEnding)
                wanted = {-wanted.x, -wanted.y, -wanted.z};
            else if (entry == kQuarterLeft)
                wanted = StanceTurned(wanted, -kHalfPi);
            else if (entry == kQuarterRight)
                wanted = StanceTurned(wanted, kHalfPi);
            else if (!(entry == kEntry && action >= 598 && action <= 602))
                wanted = {0.0f, 0.0f, 0.0f};
            rate = step = 2.0f * f.dt;
        }
    } else if (aimDistance < kRange) {
        wanted = FlatDirection(Position(f.hero), Position(aim), sight);
        if (entry == kQuarterLeft || entry == kQuarterRight) {
            // The quarter entries turn in a single frame. A step of a full circle is larger than
            // the angle can be, so the minimum-step rule below always ends at the wanted
            // direction.
            rate = 1.0f;
            step = kTwoPi;
        } else {
            rate = kStrafeRate * f.dt;
            step = 4.0f * f.dt;
            // Keeps the length of the speed but points it at the aim. A speed of (3,4,0) has
            // length 5, so with (1,0,0) wanted it becomes (5,0,0).
            if (entry == kSpeedCarried) {
                const MATH_tdst_Vector speed = Speed(f.hero);
                const float length = std::sqrt(speed.x * speed.x + speed.y * speed.y + speed.z * speed.z);
                const MATH_tdst_Vector carried{wanted.x * length, wanted.y * length, wanted.z * length};
                AI_EvalFunc_DYNSpeedSet_C(f.hero, &carried);
            }
        }
    }
    MATH_tdst_Vector facing = sight;
    if (!VectorOps::IsZero(wanted)) {
        MATH_tdst_Vector d;
        // The cap at 1 keeps a long frame from turning past the wanted direction.
        AI_EvalFunc_MATHVecSlerp_C(&sight, &wanted, std::fmin(rate, 1.0f), &d);
        const float a = SignedAngle(sight, d);
        facing = d;
        // Near the goal the proportional turn would become ever smaller, so a minimum step takes
        // over. With dt at 0.02 while facing a target, the rate is 0.2 and the step 0.08 radians.
        // A gap of 1.0 turns by 0.2, a gap of 0.2 turns by 0.08 instead of 0.04, and a gap of 0.05
        // goes straight to the wanted direction.
        if (step > 0.0f && std::fabs(a) < step)
            facing = AI_EvalFunc_MATHVecAngle_C(&sight, &wanted, nullptr) > step
                         ? StanceTurned(sight, (a < 0.0f ? -1.0f : 1.0f) * step)
                         : wanted;
    }
    // The stored sight and the object's rotation get the same vector, so they agree even in a
    // frame without a turn.
    S::mv_Sight(self) = facing;
    AI_EvalFunc_OBJRotationSet_C(f.hero, &facing, &C_Up);
}

// Step 18: back to movement after the fight or on the sheathe button; true when left.
bool StanceLeave(const Frame &f) {
    AI_tdst_Instance *self = f.self;
    // For half a second after the weapon toggle nothing leaves the stance, so a fresh draw cannot
    // be undone at once.
    if (!Elapsed(f, S::mf_WeaponToggleTime(self), kToggleGap)) return false;
    const int32_t entry = S::mi_BhvId(self);
    // Only the unlocked entries count as idle, and only without a target: a plain strafe at once,
    // a plain guard after four seconds.
    const bool idle = !StanceTarget(f) && ((entry == kGuarding && Elapsed(f, S::mf_GuardStartTime(self), kGuardPatience)) ||
                                     entry == kStrafing);
    const bool sheathe = StancePressedWithin(f, kSheatheButton, kSheatheWindow);
    // The wish to leave is not enough. The hero must also have no action playing, or one with the
    // busy flag.
    if (!(idle || S::mb_MoveToActive(self) || sheathe) || !(!StanceFlag(f, kFlagPlaying) || StanceFlag(f, kFlagBusy)))
        return false;
    if (sheathe) {
        AI_EvalFunc_ACTPlayerActionSet_C(f.hero, kSheathe);
        S::mb_WeaponDrawn(self) = 0;
        // The target's kind decides about the notice, so it is asked before the reference is
        // cleared at the end. Kinds 2 and 3 get no notice; without a target there is none either.
        if (const uint32_t target = S::mo_CombatTarget(self)) {
            int32_t kind = 0;
            ActorModel_fn_Dispatch5(g_stanceRefs.Object(R_CombatManager), &kind, target);
            if (kind != 2 && kind != 3) Vantor_fn_NotifyGlobalActor(f.hero, kSheatheNotice, nullptr);
        }
    }
    int32_t within = 0;
    Vantor_fn_bStickWithin(f.hero, &within, kHalfPi, C_StickDeadZone, 0);
    int32_t moveClass = 0;
    // The push of the stick counts only if the check above accepts its direction. Otherwise 0 is
    // passed, and the movement class is chosen as if the stick were at rest.
    Vantor_fn_iGetMovementActionBasedOnJoy(f.hero, &moveClass, within ? S::mf_StickRawMagnitude(self) : 0.0f);
    S::mi_MoveClass(self) = moveClass;
    Vantor_fn_TransitionToMovement(f.hero, moveClass, C_NoAction, 0, 0);
    S::mo_CombatTarget(self) = 0;
    S::mo_ActionObject(self) = 0;
    return true;
}

} // namespace

int Vantor_bhv_Combat() {
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    // The layout check comes before the first field access, because the helpers below read and
    // write the instance without checking it again.
    if (!S::Fits(self)) return StanceDone;
    g_stanceRefs.Refresh();
    const Frame f{hero, self, AI_EvalFunc_TIMEGetDt_C(), AI_EvalFunc_TIMEGet_C()};

    MATH_tdst_Vector down;
    AI_EvalFunc_DYNVectorGet_C(hero, &down);
    // The vector is written only when it differs from straight down, so most frames need just the
    // read.
    if (down.x != 0.0f || down.y != 0.0f || down.z != -1.0f) {
        const MATH_tdst_Vector wanted{0.0f, 0.0f, -1.0f};
        AI_EvalFunc_DYNVectorSet_C(hero, &wanted);
    }
    int32_t handed = 0;
    // No fall is tried in the first 0.3 seconds of the combat. The handed value is shared by the
    // calls below and is still 0 at each of them, because a nonzero value returns at once.
    if (Elapsed(f, S::mf_CombatStartTime(self), kGroundCheckDelay)) {
        Vantor_fn_bStartFallIfNoGround(hero, &handed, 1);
        if (handed) return StanceDone;
    }
    const MATH_tdst_Vector speed = Speed(hero);
    // Only the horizontal speed counts, so falling does not raise the class. A level speed of 0.9
    // gives 1, and one of 5 gives 2.
    S::mi_MoveClass(self) = std::hypot(speed.x, speed.y) > kWalkSpeed ? 2 : 1;
    const int32_t action = S::mi_CurrentAction(self);
    if (action != kLandA && action != kLandB) {
        Vantor_fn_bTryEdgeEntry(hero, &handed, 0);
        if (handed) return StanceDone;
    }
    // The action object is forgotten after half a second, which also stops Facing from turning the
    // hero towards it.
    if (S::mo_ActionObject(self) && Elapsed(f, S::mf_ActionObjectTime(self), kActionObjectLife))
        S::mo_ActionObject(self) = 0;
    // Must be read before TargetUpkeep, which may clear the reference; Marker uses it to notice
    // the loss.
    const bool hadTarget = S::mo_CombatTarget(self) != 0;
    // An action with this flag keeps its target through the frame, even one that has moved out of
    // reach or behind a wall.
    if (!StanceFlag(f, kFlagKeepTarget)) TargetUpkeep(f);
    Marker(f, hadTarget);

    if (S::mi_BhvId(self) == kAirEnding && AirEnding(f)) return StanceDone;
    // The block comes before the chain and the other moves, so a successful block wins over a blow
    // asked for in the same frame.
    Vantor_fn_bTryBlockAttack(hero, &handed);
    if (handed) return StanceDone;
    if (S::mi_BhvId(self) == kChainStart && Chain(f)) return StanceDone;
    if (StanceFlag(f, kFlagRecover) && !S::mb_NoRecoverAction(self)) AI_EvalFunc_ACTActionSet_C(hero, kRecover);

    // A lock-on exists only while the button is held and there is a target, and it is worked out
    // after the upkeep so that it rests on this frame's target.
    const bool locked = StanceTarget(f) && StanceHeld(f, kLockButton);
    S::mb_LockOn(self) = locked ? 1 : 0;
    if (locked) S::mf_Button3Charge(self) = 0.0f;
    if (StancePressed(f, kSecondButton)) S::mi_Button3Latch(self) = 0;
    // The charge is cleared by releasing the button and also by a lock-on, but only a release
    // clears the charged mark.
    if (!StanceHeld(f, kSecondButton)) {
        S::mf_Button3Charge(self) = 0.0f;
        S::mb_Button3Charged(self) = 0;
    }
    if (SpecialMoves(f, locked)) return StanceDone;
    StanceAnimation(f, locked);

    // Read after StanceAnimation, which may have changed the entry, so a locked guard begun in
    // this frame can already start the power.
    const int32_t entry = S::mi_BhvId(self);
    if ((entry == kLockedGuarding || entry == kLockedStrafing) && S::mb_SecondWeapon(self) && StancePressed(f, kPowerButton) &&
        StartTimePower(f))
        return StanceDone;
    if (entry == kGuarding) {
        // The reference writes the slowed rate back for the next frame. From 15 at 3 per second it
        // reaches the floor of 5 after about 3.3 seconds.
        float &rate = S::mf_AnimBlendValue(self);
        rate = std::fmin(kGuardRateMax, std::fmax(kGuardRateMin, rate - kGuardSlowing * f.dt));
        AI_EvalFunc_ANIPlayerRateSet_C(hero, 0, rate);
    }

    OBJ_tdst_GameObject *aim = StanceTarget(f);
    float aimDistance = aim ? StanceDistance(hero, aim) : 0.0f;
    // A combat target comes first, and the action object is only the fallback. Its distance is not
    // measured: the fixed 2 lies inside the range of 6, so Facing always accepts it.
    if (!aim) {
        aim = AIModel_ResolveRef(S::mo_ActionObject(self));
        aimDistance = kActionObjectRange;
    }
    Facing(f, aim, aimDistance);
    StanceLeave(f);
    return StanceDone;
}

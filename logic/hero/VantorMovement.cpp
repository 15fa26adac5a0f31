// The hero on the ground (row 360). Each frame: the ground contact and the
// fall when it is lost, the wanted direction from the stick (or towards the
// target of a scripted walk), the movement class (wait, walk, run) from the
// stick's deflection with its action by posture (plain, sword, water), the
// running U-turns, the push into a wall and the slide along it, the walk
// blend and the run's rate and lean, the facing, and what the buttons start:
// jumps (to a hang point, a long jump to a landing edge, a standing jump, a
// run up to a wall, or a roll), push and pull, the health sources, walling,
// and drawing and sheathing the sword. Every path returns 1000; a step that
// hands over ends the frame at once.
#include "logic/hero/VantorMovement.h"

#include <cmath>

#include "GlobalLayout.h"
#include "GlobalStateLayout.h"
#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjlife.h"
#include "ai/builtins/AIobjmove.h"
#include "base/memory/address32.h"
#include "logic/combat/ActorManager.h"
#include "logic/combat/CombatManager.h"
#include "logic/hero/Vantor.h"
#include "logic/hero/VantorCombat.h"
#include "logic/hero/VantorEffects.h"
#include "logic/hero/VantorGrabs.h"
#include "logic/hero/VantorIdle.h"
#include "logic/hero/VantorLines.h"
#include "logic/hero/VantorMessages.h"
#include "logic/hero/VantorOrient.h"
#include "logic/hero/VantorPad.h"
#include "logic/hero/VantorProbes.h"
#include "logic/hero/VantorRows.h"
#include "logic/hero/VantorShared.h"
#include "logic/hero/VantorSwitching.h"
#include "logic/hero/VantorSwords.h"
#include "logic/hero/VantorZones.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"

using namespace Vantor;

namespace {

constexpr int MovementDone = AIModel_C_TrackDone;

// Classes, postures and the actions this behaviour plays.
constexpr int32_t kWait = 0, kWalk = 1, kRun = 2, kUndecided = -2;
// The class is the first index into mt_MoveActions and the posture the second, so both run from 0
// to 2. kUndecided lies outside that range on purpose: PlayMove plays nothing for it, and no class
// from the stick equals it, so the next decision counts as a change.
constexpr int32_t kPlain = 0, kSword = 1, kWater = 2;
constexpr int32_t kMovementStand = 1, kStandSwordInWater = 2, kQuickUTurn = 14, kRoll = 42, kStandingJump = 48;
constexpr int32_t kLongJump = 54, kLowHangJump = 121, kHighHangJump = 150;
constexpr int32_t kSheathe = 437, kSheatheForHang = 438, kDraw = 440, kEnterCombat = 450;
constexpr int32_t kWalkingStopAction = 9;

// MovementButtons of the hero's pad.
constexpr int32_t kMovementJumpButton = 0, kDropButton = 1, kMovementSwordButton = 2, kMovementSecondButton = 3, kUseButton = 5;

// Report kinds.
constexpr int32_t kMovementGroundReports = 64, kMovementWallReports = 128, kPushReports = 0x100000, kBoxKinds = 192;
// A wall report whose surface flags hold either of these two bits (0x200 or 0x20) is passed over
// by AgainstWall: no slowing down and no slide.
constexpr int32_t kSlidingWalls = 0x220;

// All angles here are in radians.
constexpr float kMovementPi = 3.14159265f, kMovementHalfPi = 1.570796f;
// 2.181662 is 125 degrees. The run speed is compared with the smoothed speed and the gap with the
// seconds since the last running U-turn.
constexpr float kUTurnAngle = 2.181662f, kUTurnRunSpeed = 3.3f, kQuickUTurnGap = 0.7f;
// 0.785398 is 45 degrees either side of straight into the wall. The other two are seconds of
// steady pushing: after the first a run drops to a walk, after the second the hero stands.
constexpr float kWallPushAngle = 0.785398f, kWallWalk = 1.0f, kWallStop = 2.0f;
constexpr float kArrival = 0.4f, kScriptedInput = 0.7f, kScriptedTurn = 0.3f;
// The slope limit is 30 degrees; steeper ground changes the run's rate no further.
constexpr float kRunRate = 12.0f, kRunRateMax = 16.0f, kSlopeLimit = 0.523599f;
constexpr float kLeanDeadZone = 0.174533f;
constexpr float kWeaponToggleGap = 0.2f;
constexpr float kCombatRadius = 15.0f, kTargetRange = 6.0f;
constexpr int32_t kMovementEnemies = 1;
constexpr uint32_t kNoSwordMap = 0x0b0044c9;

// Scripted-walk arrival flags.
constexpr int32_t kArriveOrient = 1, kArriveClearTrack = 2, kArrivePlace = 8, kArriveSheathe = 0x10;

// The jump's searches.
constexpr float kScanAngle = 0.523599f;
constexpr uint32_t kMovementJumpMarker = 0xbb0000dd, kSplash = 0x33000d47, kApproachWall = 0x33000f20;
constexpr uint32_t kEndScriptedWalk = Vantor_RowKey(414);
constexpr int32_t kClimbLines = 0x40103, kWallLines = 0x40101;
constexpr int32_t kRollZoneMode = 4;
constexpr int32_t kDirtLevels[] = {2, 0, 1, 4, 3, 5};
constexpr float kCleaning = 50.0f;

// These are positions in the key list of g_movementRefs below, so an entry added or moved here
// needs the same change there. R_MovementCount has to stay last, as it gives the list its size.
enum MovementRef {
    R_JumpMarker,
    R_MovementActorManager,
    R_MovementCombatManager,
    R_Global,
    R_MovementGlobalState,
    R_Splash,
    R_ApproachWall,
    R_EndScriptedWalk,
    R_MovementCount
};
// The keys stand in MovementRef's order. The second list names variables read by position: Var(0)
// is the global's input wait, used by KeepClass, and Var(1) the current map, used by SwordButtons.
// Swapping the two would compile and read the wrong words.
RefCache<R_MovementCount, 2> g_movementRefs(std::array<AIModel_tdst_Key, R_MovementCount>{{{'(', kMovementJumpMarker},
                                                                   {'(', 0x080003b6},
                                                                   {'(', 0x08002717},
                                                                   {'(', AIModel_C_Key_Global},
                                                                   {'(', AIModel_C_Key_GlobalState},
                                                                   {'(', kSplash},
                                                                   {'\'', kApproachWall},
                                                                   {'\'', kEndScriptedWalk}}},
                            {{{R_Global, GlobalLayout::mi_InputWait}, {R_MovementGlobalState, GlobalStateLayout::mi_CurrentMap}}});

float MovementClamp(float x, float lo, float hi) { return x < lo ? lo : x > hi ? hi : x; }
// Callers pass a rate times dt as t, which makes values glide: with rate 5 and dt 0.02 a tenth of
// the remaining gap is closed in that frame.
float MovementLerp(float a, float b, float t) { return AI_EvalFunc_MATHLerp_C(a, b, t); }

// What one frame of the behaviour works with.
struct MovementFrame {
    // Position and sight are a snapshot from the start of the frame. Steps that turn or move the
    // hero do not update it, so later steps still measure from where the frame began, while the
    // values behind S:: change as they are written.
    OBJ_tdst_GameObject *hero;
    AI_tdst_Instance *self;
    float dt, now;
    MATH_tdst_Vector position, sight;
};

// The answer starts at 0, so a button counts as up unless the pad call writes something else.
bool MovementPressed(const MovementFrame &f, int32_t button) {
    int32_t out = 0;
    Vantor_fn_bJoyButton(f.hero, &out, S::mi_PadIndex(f.self), button);
    return out != 0;
}

// The movement action of the class in the posture (nothing for values outside the table).
void PlayMove(const MovementFrame &f, int32_t moveClass, int32_t posture, int32_t item = C_NoAction, int32_t v1 = 0,
              int32_t v2 = 0) {
    // SwordButtons and MovementButtons can arrive here with kUndecided, since a U-turn leaves that
    // class behind and a busy action then skips the decision that would replace it. Without this
    // test -2 would be used as a table index.
    if (moveClass < 0 || moveClass > 2 || posture < 0 || posture > 2) return;
    const int32_t action = S::mt_MoveActions(f.self, moveClass, posture);
    // C_NoAction as the item means a plain start of the action. Otherwise the item is cut to 16
    // bits and v1 and v2 to 8, so values above 255 in those two would wrap.
    if (item == C_NoAction)
        AI_EvalFunc_ACTActionSet_C(f.hero, action);
    else
        AI_EvalFunc_ACTActionSetEx_C(f.hero, action, uint16_t(item), uint8_t(v1), uint8_t(v2));
}

// Goes through the player action call, not the ACTActionSet one that PlayMove uses. mb_WeaponDrawn
// is not touched here; MovementButtons clears it itself when the drop button puts the sword away.
void Sheathe(const MovementFrame &f, int32_t action = kSheathe) { AI_EvalFunc_ACTPlayerActionSet_C(f.hero, action); }

int32_t PostureNow(const MovementFrame &f) {
    // Water wins over the sword, so a hero in water with the sword drawn is kWater. That is why
    // the code that picks a waiting action also tests mb_WeaponDrawn for kStandSwordInWater.
    return S::mb_InWater(f.self) ? kWater : S::mb_WeaponDrawn(f.self) ? kSword : kPlain;
}

// Drops the height and normalises what is left: (3, 4, 9) is reduced to (3, 4, 0) first. A vector
// with no horizontal part gives the fallback exactly as passed, neither flattened nor normalised,
// so the caller must supply a usable one.
MATH_tdst_Vector MovementFlat(MATH_tdst_Vector v, const MATH_tdst_Vector &fallback) {
    v.z = 0.0f;
    if (AI_EvalFunc_MATHVecIsNull_C(&v)) return fallback;
    AI_EvalFunc_MATHVecHorizNormalize_C(&v);
    return v;
}

// The angle is signed about C_Up: callers take its absolute value for the size of the turn and its
// sign for the side. MovementTurned rotates about the same axis.
float TurnAngle(const MATH_tdst_Vector &from, const MATH_tdst_Vector &to) {
    MATH_tdst_Vector up = C_Up;
    return AI_EvalFunc_MATHVecAngle_C(&from, &to, &up);
}

MATH_tdst_Vector MovementTurned(const MATH_tdst_Vector &v, float angle) {
    MATH_tdst_Vector up = C_Up, out;
    AI_EvalFunc_MATHVecRotate_C(&v, &up, angle, &out);
    return out;
}

void SetSpeed(OBJ_tdst_GameObject *hero, const MATH_tdst_Vector &speed) { AI_EvalFunc_DYNSpeedSet_C(hero, &speed); }

// Ends the scripted walk: those who started it wait for mb_MoveToDone.
void EndScriptedWalk(const MovementFrame &f) {
    // Clearing the active flag gives the direction back to the stick from the next frame, since
    // WantedDirection tests it first.
    S::mb_MoveToActive(f.self) = 0;
    S::mb_MoveToDone(f.self) = 1;
    S::mo_LinkObject(f.self) = 0;
}

// MovementStep 4: a touching pusher turns the hero away along its own axis.
void PushedAside(const MovementFrame &f) {
    OBJ_tdst_GameObject *other = AI_EvalFunc_COLReportOtherGet_C(f.hero, kPushReports);
    if (!other) return;
    MATH_tdst_Vector axis;
    AI_EvalFunc_OBJSightGet_C(other, &axis);
    axis = {-axis.x, -axis.y, -axis.z};
    // d points from the hero to the pusher. When the two differ only in height, the axis stands
    // in, so the sign below still has a value to work on.
    const MATH_tdst_Vector d = MovementFlat(Minus(Position(other), f.position), axis);
    // The sign picks the way along the axis that leads away from the pusher. With axis (0, 1, 0)
    // and the pusher at +y, d is (0, 1, 0), the dot product 1 and s -1, so the hero gets speed
    // towards -y.
    const float s = AI_EvalFunc_MATHSign_C(-(axis.x * d.x + axis.y * d.y));
    MATH_tdst_Vector speed;
    AI_EvalFunc_DYNSpeedGet_C(f.hero, &speed);
    SetSpeed(f.hero, Plus(speed, axis, s));
}

// MovementStep 7.2: walks to mo_LinkObject; true when the frame ends.
bool ScriptedWalk(const MovementFrame &f) {
    // The link is resolved again each frame. If the target is gone, the walk ends as done and not
    // as failed, so whoever waits for mb_MoveToDone is not left waiting.
    OBJ_tdst_GameObject *target = AIModel_ResolveRef(S::mo_LinkObject(f.self));
    if (!target) {
        EndScriptedWalk(f);
        return true;
    }
    const MATH_tdst_Vector to = Minus(Position(target), f.position);
    S::mv_WantedDir(f.self) = MovementFlat(to, f.sight);
    // The result in pushed is not looked at; the walk goes on whether or not a box moved.
    if (AI_EvalFunc_COLReportExists_C(f.hero, kMovementWallReports)) {
        int32_t pushed = 0;
        Vantor_fn_PushBoxes(f.hero, &pushed, kBoxKinds);
    }
    const int32_t flags = S::mi_MoveToFlags(f.self);
    // Stands before the distance test, so the sword can be put away on the way and not just at the
    // target.
    if (S::mb_WeaponDrawn(f.self) && (flags & kArriveSheathe) && S::mi_MoveClass(f.self) == kWalk) Sheathe(f);
    // Only the horizontal distance counts. A target 0.3 and 0.2 away is 0.36 off and reached,
    // whatever its height.
    if (std::hypot(to.x, to.y) >= kArrival) {
        // Stands in for the stick's deflection, so a scripted walk takes its class through the
        // same decision as the player's own movement.
        S::mf_MoveInput(f.self) = kScriptedInput;
        return false;
    }
    Vantor_fn_ResetInputState(f.hero);
    AI_EvalFunc_OBJBankingSet_C(f.hero, &C_Up);
    const MATH_tdst_Vector place = Position(target), facing = S::mv_MoveToSight(f.self);
    // Without kArriveOrient the arrival is finished within this frame: the walk is ended, the
    // sword and place flags are carried out, and the hero is put into the standing action with no
    // speed.
    if (!(flags & kArriveOrient)) {
        EndScriptedWalk(f);
        if (flags & kArriveSheathe) {
            AI_EvalFunc_ACTPlayerStop_C(f.hero, 0);
            Vantor_fn_SnapSword(f.hero, 0, 3);
        }
        if (flags & kArrivePlace) {
            AI_EvalFunc_OBJPosSet_C(f.hero, &place);
            AI_EvalFunc_OBJRotationSet_C(f.hero, &facing, &C_Up);
            // Kept equal to the rotation just set. UTurn measures from mv_Sight, so an old value
            // could make the placement look like a reversal.
            S::mv_Sight(f.self) = facing;
        }
        // Both classes become kWait together with the standing action below, so a next decision
        // that also gives kWait sees no change and does not start the action again.
        S::mi_PrevMoveClass(f.self) = kWait;
        S::mi_MoveClass(f.self) = kWait;
        AI_EvalFunc_ACTActionSet_C(f.hero, kMovementStand);
        SetSpeed(f.hero, {0.0f, 0.0f, 0.0f});
        if (flags & kArriveClearTrack) AI_EvalFunc_AITrackCurChange_C(nullptr);
        return true;
    }
    // Brought onto the target and turned to its facing before the walk's end behaviour.
    Vantor_fn_SetNbBhv_OrientToObjectTransitions(f.hero, 1);
    // Here EndScriptedWalk is not called; the behaviour under R_EndScriptedWalk is handed over as
    // the one to follow the turn. The walk therefore still counts as active while the hero is
    // being turned.
    Vantor_fn_TransitionToBhv_OrientToObject(f.hero, 0, &place, &facing, &C_Up, kScriptedTurn, C_NoAction, 0,
                                             g_movementRefs.Value(R_EndScriptedWalk), C_NoAction);
    Vantor_fn_StartOrientToTarget(f.hero, 0, 0);
    return true;
}

// MovementStep 7: the wanted direction; true when the frame ends.
bool WantedDirection(const MovementFrame &f) {
    // An active scripted walk takes the place of the stick altogether; nothing below is read while
    // it runs.
    if (S::mb_MoveToActive(f.self)) return ScriptedWalk(f);
    AI_tdst_Instance *self = f.self;
    // The steering share grows by 2 a second, so it goes from 0 to 1 in half a second. It stands
    // still while the stick frame is held.
    if (!S::mb_StickFrameHeld(self) && S::mf_StickSteerBlend(self) < 1.0f)
        S::mf_StickSteerBlend(self) = std::fmin(S::mf_StickSteerBlend(self) + 2.0f * f.dt, 1.0f);
    if (S::mf_StickMagnitude(self) > C_StickDeadZone) {
        // The stick's angle is relative to the hero's present sight and is scaled by the steering
        // share: an angle of 1.0 with a share of 0.5 turns the wanted direction by 0.5 radians.
        // While the frame is held the direction of an earlier frame stays, though the deflection
        // is still updated.
        if (!S::mb_StickFrameHeld(self)) {
            const MATH_tdst_Vector wanted =
                MovementTurned(f.sight, -(S::mf_StickAngleFiltered(self) * S::mf_StickSteerBlend(self)));
            S::mv_WantedDir(self) = MovementFlat(wanted, f.sight);
        }
        S::mf_MoveInput(self) = S::mf_StickMagnitude(self);
    } else {
        // A zero direction is the sign for no wish: UTurn leaves at once and Face keeps the
        // present sight.
        S::mv_WantedDir(self) = {0.0f, 0.0f, 0.0f};
        S::mf_MoveInput(self) = 0.0f;
    }
    return false;
}

// MovementStep 10.1: a reversal of more than 125 degrees turns round at once.
bool UTurn(const MovementFrame &f) {
    AI_tdst_Instance *self = f.self;
    const MATH_tdst_Vector sight = S::mv_Sight(self), wanted = S::mv_WantedDir(self);
    // A zero vector has no angle, so a stick at rest or an unset sight cannot start a turn. The
    // sight tested is the stored one, not the frame's snapshot.
    if (VectorOps::IsZero(sight) || VectorOps::IsZero(wanted) || std::fabs(TurnAngle(sight, wanted)) <= kUTurnAngle) return false;
    // Taken over at once, so that while mv_Sight stays there the same stick direction does not
    // read as a second reversal.
    S::mv_Sight(self) = wanted;
    int32_t &moveClass = S::mi_MoveClass(self);
    if (S::mb_UTurnReset(self)) {
        S::mb_UTurnReset(self) = 0;
        moveClass = kWait;
    }
    // Comes after the reset so that real speed overrules it: a hero still moving faster than 3.3
    // gets the running turn even if the class was just set to kWait.
    if (S::mf_SmoothedSpeed(self) > kUTurnRunSpeed) moveClass = kRun;
    if (moveClass == kUndecided) moveClass = kWait;
    // Each running turn stamps the time again, so quick turns can follow one another. With turns
    // at 10.0, 10.5 and 11.0 seconds the second and third are quick; one at 11.8 comes 0.8 seconds
    // later and uses the table, unless action 11 is playing.
    if (moveClass == kRun &&
        (S::mi_CurrentAction(self) == 11 || f.now - S::mf_UTurnTime(self) < kQuickUTurnGap)) {
        S::mf_UTurnTime(self) = f.now;
        AI_EvalFunc_ACTActionSet_C(f.hero, kQuickUTurn);
    } else {
        if (moveClass == kRun) S::mf_UTurnTime(self) = f.now;
        if (moveClass >= 0 && moveClass <= 2) AI_EvalFunc_ACTActionSet_C(f.hero, S::mt_UTurnActions(self, moveClass));
    }
    // With both classes undecided, the next decision sees a change whichever class the stick
    // gives, and so replaces the turn's action.
    moveClass = kUndecided;
    S::mi_PrevMoveClass(self) = kUndecided;
    return true;
}

// MovementStep 10.7: pushing into a wall slows the hero down; touching it at an angle slides along it.
void AgainstWall(const MovementFrame &f, int32_t &moveClass) {
    AI_tdst_Instance *self = f.self;
    if (!AI_EvalFunc_COLReportExists_C(f.hero, kMovementWallReports) ||
        (AI_EvalFunc_COLReportSurfaceFlagsGet_C(f.hero, kMovementWallReports) & kSlidingWalls))
        return;
    MATH_tdst_Vector normal;
    AI_EvalFunc_COLReportNormalAverage_C(f.hero, kMovementWallReports, &normal);
    // A normal that is purely vertical has no side to push against; the wall is then taken to
    // stand straight ahead of the hero.
    normal = MovementFlat(normal, {-f.sight.x, -f.sight.y, 0.0f});
    const MATH_tdst_Vector into{-normal.x, -normal.y, 0.0f};
    // With no wanted direction the hero counts as pressing the way he faces.
    const MATH_tdst_Vector wanted = VectorOps::IsZero(S::mv_WantedDir(self)) ? f.sight : S::mv_WantedDir(self);
    const float alpha = TurnAngle(into, wanted);
    if (std::fabs(alpha) < kWallPushAngle) {
        // The start time is stamped only when pushing begins, so the time below adds up over the
        // frames of one push.
        if (!S::mb_PushingWall(self)) {
            S::mb_PushingWall(self) = 1;
            S::mf_PushWallTime(self) = f.now;
        }
        // A run into a wall stays a run for the first second, is a walk after 1.5 seconds and a
        // wait after 2.5. A walk goes on until the two seconds are over.
        const float pushed = f.now - S::mf_PushWallTime(self);
        if (pushed > kWallStop)
            moveClass = kWait;
        else if (pushed > kWallWalk && moveClass > kWalk)
            moveClass = kWalk;
        return;
    }
    S::mb_PushingWall(self) = 0;
    // Between 45 and 90 degrees the direction is replaced by one along the wall. The normal points
    // opposite to into, so turning it 90 degrees against alpha's sign ends on the side the stick
    // leans to: into (0, 1) with the stick 60 degrees towards -x gives (-1, 0). Beyond 90 degrees
    // the hero is leaving and keeps his direction.
    if (std::fabs(alpha) < kMovementHalfPi) S::mv_WantedDir(self) = MovementTurned(normal, -AI_EvalFunc_MATHSign_C(alpha) * kMovementHalfPi);
}

// MovementStep 10.11: the action of a new class.
void ClassChange(const MovementFrame &f, int32_t moveClass) {
    AI_tdst_Instance *self = f.self;
    // mi_PrevMoveClass may be kUndecided here; then neither stopping case applies and the new
    // class's action starts plainly.
    const int32_t previous = S::mi_PrevMoveClass(self);
    int32_t &posture = S::mi_Posture(self);
    if (moveClass == kRun) S::mf_RunAnimRate(self) = kRunRate;
    // KeepClass aims a walk's blend at 0.5 at most, while a run sets it to 1. A walk above 0.55 is
    // therefore one still slowing down from a run, and its stop starts at another item than a stop
    // from a plain walk.
    if (previous == kWalk && moveClass == kWait && S::mf_WalkBlend(self) > 0.55f) {
        if (posture == kWater && S::mb_WeaponDrawn(self))
            AI_EvalFunc_ACTActionSetEx_C(f.hero, kStandSwordInWater, 18, 8, 10);
        else if (posture == kSword)
            PlayMove(f, kWait, kSword, 18, 8, 10);
        else
            PlayMove(f, kWait, posture, 17, 8, 10);
    } else {
        S::mf_MoveClassTime(self) = f.now;
        if (previous == kWalk && moveClass == kWait && S::mi_CurrentAction(self) == kWalkingStopAction &&
            AI_EvalFunc_ACTItemGet_C(f.hero) == 0) {
            PlayMove(f, kWait, posture, 8, 81, 0);
        } else {
            // The posture is read afresh because the sword may have changed since it was stored.
            // Waiting in water with the sword drawn has no place in the class and posture table,
            // hence its own action.
            posture = PostureNow(f);
            if (posture == kWater && S::mb_WeaponDrawn(self) && moveClass == kWait)
                AI_EvalFunc_ACTActionSet_C(f.hero, kStandSwordInWater);
            else
                PlayMove(f, moveClass, posture);
        }
    }
    if (moveClass == kWait) {
        S::mf_IdleDelay(self) = 10.0f;
        if (S::mb_WeaponDrawn(self)) S::mf_IdleStartTime(self) = f.now;
        Vantor_fn_ResetIdle(f.hero);
    }
}

// MovementStep 10.13: the class's own upkeep.
void KeepClass(const MovementFrame &f, int32_t moveClass) {
    AI_tdst_Instance *self = f.self;
    if (moveClass == kWait) {
        // With the controls off the idle behaviour is not run; the stand is merely set again
        // whenever the current action has finished.
        if (!S::mb_ControlsEnabled(self)) {
            if (AI_EvalFunc_ACTActionFinished_C(f.hero)) AI_EvalFunc_ACTActionSet_C(f.hero, int32_t(0x80000000u | kMovementStand));
        } else {
            Vantor_fn_UpdateIdle(f.hero);
        }
        S::mf_WalkBlend(self) = 0.0f;
    } else if (moveClass == kWalk) {
        // While a transition is pending or channel 1 is unused there is nothing to weight, so the
        // blend keeps its value until the walk is really playing.
        if (AI_EvalFunc_ACTTransitionPending_C(f.hero) || !AI_EvalFunc_ANIChannelIsUsed_C(f.hero, 1)) return;
        const float threshold = S::mt_MoveThresholds(self, 1);
        // Maps the deflection above the walk threshold to a blend of at most 0.5. With a threshold
        // of 0.2, an input of 0.4 gives 1.2 * 0.2 / 0.8 = 0.3, and 0.6 would give 0.6 and is cut
        // to 0.5. The threshold must stay below 1, or the division fails.
        float target = std::fmin(1.2f * (S::mf_MoveInput(self) - threshold) / (1.0f - threshold), 0.5f);
        if (S::mb_InWater(self)) target = 0.0f;
        float &blend = S::mf_WalkBlend(self);
        const int32_t *inputWait = g_movementRefs.Var<int32_t>(0);
        // A missing variable counts as no input wait. Above 0.5 the blend moves more slowly, which
        // draws out the change from run to walk; during an input wait it falls quickly to 0.
        if (!inputWait || *inputWait == 0)
            blend = MovementLerp(blend, target, (blend > 0.5f ? 3.0f : 5.0f) * f.dt);
        else
            blend = MovementLerp(blend, 0.0f, 15.0f * f.dt);
        // Channel 1 reaches full weight at a blend of 0.5, the most a walk aims for; the rate is
        // then 20 + 27.5 = 47.5. The cap matters just after a run, when the blend is still above
        // that.
        AI_EvalFunc_ANIChannelWeightSet_C(f.hero, 1, std::fmin(2.0f * blend, 1.0f));
        AI_EvalFunc_ANIPlayerFlagSet_C(f.hero, 1);
        AI_EvalFunc_ANIPlayerRateSet_C(f.hero, 0, 20.0f + 55.0f * blend);
        if (AI_EvalFunc_ANIChannelFlagGet_C(f.hero, 1)) AI_EvalFunc_ANIPoseApply_C(f.hero);
    } else if (moveClass == kRun) {
        const int32_t action = S::mi_CurrentAction(self);
        if (action == 4 || action == 5) {
            float slope = 0.0f;
            if (AI_EvalFunc_COLReportExists_C(f.hero, kMovementGroundReports)) {
                MATH_tdst_Vector contact, axis;
                AI_EvalFunc_COLReportFacingNormalGet_C(f.hero, kMovementGroundReports, &contact);
                AI_EvalFunc_OBJSightGet_C(f.hero, &axis);
                axis = {-axis.x, -axis.y, -axis.z};
                MATH_tdst_Vector side;
                AI_EvalFunc_OBJAxisGetB_C(f.hero, &side);
                // On level ground the angle between sight and normal is a quarter turn, which the
                // added half pi brings to 0. The result is cut to 30 degrees either way and scaled
                // to -1 to 1, so 15 degrees gives a half. Without a ground report it stays 0.
                slope = MovementClamp(AI_EvalFunc_MATHVecAngle_C(&f.sight, &contact, &side) + kMovementHalfPi, -kSlopeLimit,
                              kSlopeLimit) /
                        kSlopeLimit;
            }
            float &rate = S::mf_RunAnimRate(self);
            // The clamp is applied before the slope's share is added, so the rate given to the
            // animation can lie from 10 to 18, not just from 12 to 16.
            rate = MovementClamp(rate + 2.0f * f.dt, kRunRate, kRunRateMax) + 2.0f * slope;
            AI_EvalFunc_ANIPlayerRateSet_C(f.hero, 0, rate);
        }
        // Leaves a full blend behind, from which a following walk sinks and by which ClassChange
        // knows a stop out of a run.
        S::mf_WalkBlend(self) = 1.0f;
    }
}

// MovementStep 10: the movement decision; true when the frame ends.
bool MovementDecide(const MovementFrame &f) {
    AI_tdst_Instance *self = f.self;
    // Stands before everything else, because a reversal replaces the action and makes the rest of
    // the decision pointless for this frame.
    if (UTurn(f)) return true;
    // The reset request holds for one decision only; if no U-turn used it, it lapses here.
    S::mb_UTurnReset(self) = 0;
    int32_t started = 0;
    // mb_FrameToggle flips each frame, so the search for climbing lines runs at most every second
    // frame, and then only with the stick pushed almost fully.
    if (S::mb_FrameToggle(self) && S::mf_StickMagnitude(self) > 0.99f) {
        Vantor_fn_bTryClimbUp(f.hero, &started, kClimbLines);
        if (started) return true;
    }
    if (S::mf_StickMagnitude(self) > C_StickDeadZone) {
        Vantor_fn_bTryGrabColumn(f.hero, &started, -1);
        if (started) {
            Sheathe(f);
            return true;
        }
    }
    // The automatic action has first claim on the jump button. If it starts nothing, the same
    // press still reaches StartJump through MovementButtons later in the frame.
    if (MovementPressed(f, kMovementJumpButton)) {
        Vantor_fn_TryAutoAction(f.hero, &started, -2);
        if (started) {
            Sheathe(f);
            return true;
        }
    }
    int32_t moveClass = S::mi_MoveClass(self);
    // At this point mi_MoveClass is still the last decision's class, which becomes the previous
    // one. An undecided value is kept, as it has to reach the comparison further down to force a
    // new action.
    if (S::mi_PrevMoveClass(self) != kUndecided) S::mi_PrevMoveClass(self) = moveClass;
    Vantor_fn_iGetMovementActionBasedOnJoy(f.hero, &moveClass, S::mf_MoveInput(self));
    // Has to come after the stick's class, which it may lower, and before the comparison, so that
    // the lowered class is the one whose action is played.
    AgainstWall(f, moveClass);
    Vantor_fn_bTryEdgeEntry(f.hero, &started, MovementPressed(f, kDropButton) ? 1 : 0);
    if (started) return true;
    int32_t &posture = S::mi_Posture(self);
    // Entering or leaving water changes the action even if the class stays the same; setting the
    // previous class to undecided forces that change.
    if (!S::mb_InWater(self) && posture == kWater) {
        posture = S::mb_WeaponDrawn(self) ? kSword : kPlain;
        S::mi_PrevMoveClass(self) = kUndecided;
    } else if (S::mb_InWater(self) && posture != kWater) {
        posture = kWater;
        S::mi_PrevMoveClass(self) = kUndecided;
    }
    // An action with flag 8 is broken off for the plain stand when a fight is on and an enemy is
    // visible within 15. Without a combat manager the count stays 0 and no search is made.
    if (AI_EvalFunc_ACTActionFlagTest_C(f.hero, 8)) {
        int32_t fighting = 0;
        if (OBJ_tdst_GameObject *manager = g_movementRefs.Object(R_MovementCombatManager)) CombatMgr_fn_iGetVar300(manager, &fighting);
        OBJ_tdst_GameObject *enemy = nullptr;
        if (fighting > 0)
            Actor_Manager_fno_GetNearestVisibleActor(g_movementRefs.Object(R_MovementActorManager), &enemy, kMovementEnemies, f.hero, kCombatRadius);
        if (enemy) {
            AI_EvalFunc_ACTActionSet_C(f.hero, kMovementStand);
            Vantor_fn_ResetIdle(f.hero);
        }
    }
    if (moveClass != S::mi_PrevMoveClass(self)) ClassChange(f, moveClass);
    // Settled only after ClassChange has seen the undecided value; done earlier, the forced change
    // would be lost.
    if (S::mi_PrevMoveClass(self) == kUndecided) S::mi_PrevMoveClass(self) = moveClass;
    S::mi_MoveClass(self) = moveClass;
    KeepClass(f, moveClass);
    return false;
}

// MovementStep 11: the facing follows the wanted direction.
void Face(const MovementFrame &f) {
    AI_tdst_Instance *self = f.self;
    // Such an item keeps its own facing. mv_Sight is left alone too, so the direction a U-turn
    // stored there survives.
    if (AI_EvalFunc_ACTItemFlagsGet_C(f.hero) & 4) return;
    const MATH_tdst_Vector wanted = S::mv_WantedDir(self);
    if (!VectorOps::IsZero(wanted)) {
        const float rate = S::mb_MoveToActive(self) ? 10.0f : S::mi_CurrentAction(self) == kRoll ? 3.0f : 5.0f;
        MATH_tdst_Vector blended;
        // The share is capped at 1, so a long frame ends exactly on the wanted direction and not
        // past it. At rate 5 and dt 0.02 a tenth of the turn is made.
        AI_EvalFunc_MATHVecSlerp_C(&f.sight, &wanted, std::fmin(rate * f.dt, 1.0f), &blended);
        S::mv_Sight(self) = blended;
    } else {
        S::mv_Sight(self) = f.sight;
    }
    AI_EvalFunc_OBJRotationSet_C(f.hero, &S::mv_Sight(self), &C_Up);
}

// The jump start of button 0 (step 12.3); it always ends the frame.
void StartJump(const MovementFrame &f) {
    AI_tdst_Instance *self = f.self;
    // Cleared first, because the value left by an earlier jump is passed to SetBehaviour below and
    // picks the sheathing action.
    S::mb_JumpToHang(self) = 0;
    S::mi_JumpParam(self) = 0;
    int32_t action = C_NoAction;
    MATH_tdst_Vector landing = C_NoPositionVector;
    float distance = 0.0f;
    // With the sword out and the stick pushed, an attack off a wall is tried before any jump.
    if (S::mb_WeaponDrawn(self) && S::mf_StickMagnitude(self) > C_StickDeadZone) {
        int32_t attacked = 0;
        Vantor_fn_bTryWallAttack(f.hero, &attacked);
        if (attacked) return;
    }
    MATH_tdst_Vector hang;
    // The answer C_NoPositionVector means there is no hang point. A hang has priority over the
    // other jumps, even for a standing hero.
    Vantor_fn_vFindJumpHangPoint(f.hero, &hang, -0.5f, 1.5f, 2.5f, 3.2f);
    if (!AIModel_VecEqual(&hang, &C_NoPositionVector)) {
        S::mb_JumpToHang(self) = 1;
        S::mb_JumpHangPending(self) = 1;
        S::mv_HangOffset(self) = {0.0f, -0.5f, 1.4f};
        S::mv_JumpTarget(self) = hang;
        S::mv_WantedDir(self) = {0.0f, 0.0f, 0.0f};
        Vantor_fn_SetHangActions(f.hero, S::mi_HangType(self));
        action = (S::mi_HangType(self) & (1 | 4)) ? kLowHangJump : kHighHangJump;
        if (OBJ_tdst_GameObject *marker = g_movementRefs.Object(R_JumpMarker)) AI_EvalFunc_OBJPosSet_C(marker, &hang);
        const MATH_tdst_Vector offset = S::mv_HangOffset(self);
        // The offset's y and z place the body relative to the hang point: 0.5 along the line
        // vector and 1.4 below. A hang point at height 3.0 puts the body at 1.6.
        MATH_tdst_Vector body = Plus(hang, S::mv_JumpLineVector(self), -offset.y);
        body.z = hang.z - offset.z;
        S::mv_JumpLandPos(self) = body;
    } else if (S::mi_MoveClass(self) == kWait) {
        action = kStandingJump;
    } else {
        MATH_tdst_Vector toward{0.0f, 0.0f, 0.0f};
        fn_vScanForNearbyAutoOrientObject(f.hero, &toward, &f.sight, 1.0f, 6.0f, kScanAngle, 0x270);
        // The second scan, with other limits and another mask, is made only if the first left the
        // direction at zero.
        if (VectorOps::IsZero(toward)) fn_vScanForNearbyAutoOrientObject(f.hero, &toward, &f.sight, 2.0f, 8.0f, kScanAngle, 0x40);
        if (!VectorOps::IsZero(toward)) {
            // The landing lies a fixed 6 units along the direction found, not at the object
            // itself.
            S::mv_JumpLandPos(self) = Plus(f.position, toward, 6.0f);
            S::mv_WantedDir(self) = toward;
        } else {
            Vantor_bhv_FindJumpLanding(); // always goes on (1000)
        }
        landing = S::mv_JumpLandPos(self);
        if (!AIModel_VecEqual(&landing, &C_NoPositionVector)) {
            // Only this local copy is brought to the hero's height; mv_JumpLandPos keeps its own.
            // The distance below is horizontal.
            landing.z = f.position.z;
            S::mi_JumpParam(self) = S::mi_JumpParamSource(self); // the word as it is, not a conversion
            distance = std::sqrt((landing.x - f.position.x) * (landing.x - f.position.x) +
                                 (landing.y - f.position.y) * (landing.y - f.position.y));
            action = kLongJump;
        }
    }
    if (action != C_NoAction) {
        Vantor_fn_SetBehaviour(f.hero, action, 1, S::mb_JumpToHang(self), C_NoAction, 0, 0, 2);
        Sheathe(f, S::mb_JumpToHang(self) ? kSheatheForHang : kSheathe);
        if (action == kLongJump) {
            const float least = S::mf_LongJumpMinDist(self), most = S::mf_LongJumpMaxDist(self);
            // The share of the allowed distance range decides how strongly channel 1 plays. With
            // limits 2 and 6, a jump of 4 gives 0.5 and a weight of 0.6; full weight is reached
            // five sixths of the way. Equal or reversed limits give 1 and so avoid dividing by
            // zero.
            const float run = most > least ? (MovementClamp(distance, least, most) - least) / (most - least) : 1.0f;
            AI_EvalFunc_ANIChannelFlagsSet_C(f.hero, 1, 1, 0);
            AI_EvalFunc_ANIChannelWeightSet_C(f.hero, 1, std::fmin(1.0f, 1.2f * run));
        }
        return;
    }
    // Moving with no landing: a wall ahead is run up to, open ground rolled over.
    const MATH_tdst_Vector eye = Plus(f.position, {0.0f, 0.0f, 0.9f});
    OBJ_tdst_GameObject *ahead = WorldRayObject(f.hero, eye, {1.5f * f.sight.x, 1.5f * f.sight.y, 1.5f * f.sight.z});
    // An object with flag 4 does not count as a wall, so the hero rolls as on open ground.
    if (ahead && !AI_EvalFunc_OBJFlagsTest_C(ahead, 4)) {
        const MATH_tdst_Vector start{0.0f, 0.0f, 0.0f};
        AI_EvalFunc_COLLineEvtTestAxes_C(f.hero, 0, &start, 2.0f, 2.5f);
        // A negative answer means no wall line was found; the hero then jumps on the spot.
        // Otherwise the run-up takes over, with its start time and direction stored before the
        // track is changed.
        if (AI_EvalFunc_COLLineEvtNearestGet_C(0, &f.position, 1, kWallLines) < 0) {
            Vantor_fn_SetBehaviour(f.hero, kStandingJump, 1, 0, C_NoAction, 0, 0, 2);
            Sheathe(f);
        } else {
            S::f_DashTime(self) = f.now;
            S::mv_WantedDir(self) = f.sight;
            AI_EvalFunc_AITrackCurChange_C(g_movementRefs.Function(R_ApproachWall));
        }
        return;
    }
    // The roll turns zone 0 on and the head and chest zones (1 and 4) off, as
    // the hang does: the collision-element flags are the zones' active mask.
    AI_EvalFunc_COLZoneActiveMaskSetMask_C(f.hero, 1, 18);
    Vantor_SetupZde(f.hero, kRollZoneMode);
    // A roll on dry ground dirties the clothes; one in water throws up a splash a little ahead and
    // cleans each of the six levels.
    if (!S::mb_InWater(self)) {
        Vantor_fn_SoilClothes(f.hero, 1);
    } else {
        if (OBJ_tdst_GameObject *splash = g_movementRefs.Object(R_Splash)) {
            const MATH_tdst_Vector at = Plus(Plus(f.position, f.sight), {0.0f, 0.0f, 0.25f});
            AI_EvalFunc_OBJDuplicate_C(splash, &at, f.hero);
        }
        for (int32_t level : kDirtLevels) Vantor_fn_CleanClothes(f.hero, level, kCleaning);
    }
    // The undecided previous class makes the first decision after the roll start a fresh movement
    // action, even if the hero goes on running.
    S::mi_PrevMoveClass(self) = kUndecided;
    S::mi_MoveClass(self) = kRun;
    AI_EvalFunc_ACTActionSet_C(f.hero, kRoll);
}

// What a button step did: nothing (the next step is tried), its work (the
// later steps are not), or a hand-over that ends the frame.
enum class MovementStep { NotTaken, Taken, EndFrame };

// MovementStep 12.4: buttons 2 and 3 draw the sword or go into combat.
MovementStep SwordButtons(const MovementFrame &f) {
    AI_tdst_Instance *self = f.self;
    // If the map cannot be read, the sword is allowed.
    const int32_t *map = g_movementRefs.Var<int32_t>(1);
    if (map && uint32_t(*map) == kNoSwordMap) return MovementStep::NotTaken;
    // Drawing and sheathing stamp the same time, so one press cannot do both in quick succession.
    if (f.now - S::mf_WeaponToggleTime(self) < kWeaponToggleGap) return MovementStep::NotTaken;
    const bool second = MovementPressed(f, kMovementSecondButton) && S::mb_SecondWeapon(self);
    if (!(MovementPressed(f, kMovementSwordButton) && S::mb_SwordShown(self)) && !second) return MovementStep::NotTaken;
    int32_t used = 0;
    // With the sword already out, either button leads into combat whether or not a target is
    // found. The target only decides if the second button may first try a nearby object.
    if (S::mb_WeaponDrawn(self)) {
        OBJ_tdst_GameObject *best = nullptr;
        Actor_Manager_fno_GetBestActorForMultiTarget(g_movementRefs.Object(R_MovementActorManager), &best, kMovementEnemies, f.hero,
                                                     AIModel_ResolveRef(S::mo_CombatTarget(self)), &f.sight, kMovementPi,
                                                     kTargetRange, 1);
        if (!best && second) {
            Vantor_fn_bTryUseNearbyObject(f.hero, &used);
            if (used) return MovementStep::EndFrame;
        }
        Vantor_fn_ResetState(f.hero, kEnterCombat);
        return MovementStep::EndFrame;
    }
    Vantor_fn_NotifyGlobalActor(f.hero, 330, nullptr);
    AI_EvalFunc_ACTPlayerActionSet_C(f.hero, kDraw);
    S::mb_WeaponDrawn(self) = 1;
    S::mf_WeaponToggleTime(self) = f.now;
    Vantor_fn_ResetIdle(f.hero);
    // The posture is stored before the action is chosen, so the next decision finds it up to date
    // and does not restart the movement.
    const int32_t posture = S::mi_Posture(self) = S::mb_InWater(self) ? kWater : kSword;
    const int32_t moveClass = S::mi_MoveClass(self);
    if (posture == kWater && moveClass == kWait)
        AI_EvalFunc_ACTActionSet_C(f.hero, kStandSwordInWater);
    else
        PlayMove(f, moveClass, posture);
    if (second) {
        Vantor_fn_bTryUseNearbyObject(f.hero, &used);
        if (used) return MovementStep::EndFrame;
    }
    return MovementStep::Taken;
}

// MovementStep 12: the buttons' actions, the first that applies taken; true when the frame ends.
bool MovementButtons(const MovementFrame &f) {
    AI_tdst_Instance *self = f.self;
    // An action with flag 2 shuts out all the button steps, the automatic entry into combat
    // included.
    if (AI_EvalFunc_ACTActionFlagTest_C(f.hero, 2)) return false;
    int32_t started = 0;
    if (S::mb_ActionsAllowed(self)) {
        // Walling needs no button: it is tried in each frame that allows it, ahead of the buttons.
        if (S::mb_WallingAllowed(self)) {
            Vantor_fn_GotoWallingEntry(f.hero, &started);
            if (started) {
                Sheathe(f);
                S::mv_WantedDir(self) = {0.0f, 0.0f, 0.0f};
                return true;
            }
        }
        if (MovementPressed(f, kUseButton)) {
            Vantor_fn_bTryPushPull(f.hero, &started);
            if (started) {
                Sheathe(f);
                return true;
            }
            Vantor_fn_bTryRestoreHealth(f.hero, &started);
            // The use button claims the frame's button step even when nothing started, so a jump
            // or sword press in the same frame is ignored.
            return started != 0;
        }
        if (MovementPressed(f, kMovementJumpButton)) {
            StartJump(f);
            return true;
        }
        const MovementStep sword = SwordButtons(f);
        if (sword != MovementStep::NotTaken) return sword == MovementStep::EndFrame;
    }
    // Reached even when mb_ActionsAllowed is off: a drawn sword can still be put away, and a near
    // enemy still leads into combat.
    if (!S::mb_WeaponDrawn(self)) return false;
    if (AI_EvalFunc_AIEvery5Frames_C(f.hero)) {
        OBJ_tdst_GameObject *enemy = nullptr;
        Actor_Manager_fno_GetNearestVisibleActor(g_movementRefs.Object(R_MovementActorManager), &enemy, kMovementEnemies, f.hero, kTargetRange);
        // Written on each search, so the stored target is cleared once no enemy is visible in
        // range.
        S::mo_CombatTarget(self) = enemy ? AIModel_Ref(enemy) : 0;
        if (enemy) {
            Vantor_fn_ResetState(f.hero, kEnterCombat);
            return true;
        }
    }
    if (f.now - S::mf_WeaponToggleTime(self) >= kWeaponToggleGap && MovementPressed(f, kDropButton)) {
        AI_EvalFunc_ACTPlayerActionSet_C(f.hero, kSheathe);
        S::mb_WeaponDrawn(self) = 0;
        S::mf_WeaponToggleTime(self) = f.now;
        Vantor_fn_ResetIdle(f.hero);
        // Dated back by the whole delay, so the idle wait counts as already over: at time 50 with
        // a delay of 10 the start becomes 40. It is written after ResetIdle so that this value
        // stands.
        S::mf_IdleStartTime(self) = f.now - S::mf_IdleDelay(self);
        const int32_t posture = S::mi_Posture(self) = S::mb_InWater(self) ? kWater : kPlain;
        PlayMove(f, S::mi_MoveClass(self), posture);
    }
    return false;
}

// MovementStep 13: leaning into the run's curves.
void RunLean(const MovementFrame &f) {
    AI_tdst_Instance *self = f.self;
    float &lean = S::mf_RunLean(self);
    // The lean starts again from 0 at each run and is not carried over from the last one.
    if (S::mi_MoveClass(self) != kRun || !AI_EvalFunc_ANIChannelIsUsed_C(f.hero, 1)) {
        lean = 0.0f;
        return;
    }
    // The turn since the last frame is enlarged 15 times and cut to 90 degrees. A turn of 0.02
    // radians becomes 0.3, past the dead zone of 10 degrees, and gives a target of about 0.19, of
    // which the lean aims at 0.7.
    const float turn = MovementClamp(15.0f * TurnAngle(S::mv_PrevSight(self), S::mv_Sight(self)), -kMovementHalfPi, kMovementHalfPi);
    const float target = std::fabs(turn) < kLeanDeadZone ? 0.0f : turn / kMovementHalfPi;
    lean = MovementLerp(lean, 0.7f * target, 5.0f * f.dt);
    AI_EvalFunc_ANIPlayerReset_C(f.hero);
    // The sign picks the channel, 1 for negative and 2 for positive, and the weight itself is
    // never below 0.
    if (lean < 0.0f)
        AI_EvalFunc_ANIChannelWeightSet_C(f.hero, 1, -lean);
    else
        AI_EvalFunc_ANIChannelWeightSet_C(f.hero, 2, lean);
    AI_EvalFunc_ANIPlayerFlagSet_C(f.hero, 1);
    if (AI_EvalFunc_ANIChannelFlagGet_C(f.hero, 1)) AI_EvalFunc_ANIPoseApply_C(f.hero);
}

} // namespace

int Vantor_bhv_Movement() {
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    // Nothing may be read or written through S:: before this test has passed.
    if (!S::Fits(self)) return MovementDone;
    // Has to run before the steps below, which take their objects, functions and variables from
    // this cache.
    g_movementRefs.Refresh();
    S::mb_FrameToggle(self) = !S::mb_FrameToggle(self);
    const MATH_tdst_Vector down{0.0f, 0.0f, -1.0f};
    MATH_tdst_Vector probe;
    AI_EvalFunc_DYNVectorGet_C(hero, &probe);
    // The vector is written only when it differs from straight down.
    if (!AIModel_VecEqual(&probe, &down)) AI_EvalFunc_DYNVectorSet_C(hero, &down);
    // dt is scaled by the hero's own time factor, but now is plain time. Blends therefore slow
    // down with the hero, while waits such as the wall push do not.
    MovementFrame f{hero, self, AI_EvalFunc_TIMEGetDt_C() * AI_EvalFunc_OBJTimeFactorGet_C(hero), AI_EvalFunc_TIMEGet_C(),
            Position(hero), {}};
    AI_EvalFunc_OBJSightGet_C(hero, &f.sight);

    PushedAside(f);
    int32_t out = 0;
    Vantor_fn_NotifyContactObjects(hero, &out, kMovementGroundReports, 0);
    // Tested before any movement is decided, so a hero who has lost the ground does not start a
    // walk or a jump from it.
    Vantor_fn_bStartFallIfNoGround(hero, &out, 1);
    if (out) return MovementDone;
    if (WantedDirection(f)) return MovementDone;
    const int32_t current = S::mi_CurrentAction(self);
    // These actions may still be busy, in which case the decision and its edge test are skipped
    // below; testing here lets them reach an edge all the same.
    if (current == 11 || current == kRoll || current == 60) {
        Vantor_fn_bTryEdgeEntry(hero, &out, 0);
        if (out) return MovementDone;
    }
    // A busy item holds back only the class decision. Facing, buttons and lean still run, which is
    // why they must cope with an undecided class.
    const bool busy = (AI_EvalFunc_ACTItemFlagsGet_C(hero) & 1) && !AI_EvalFunc_ACTActionFinished_C(hero);
    if (!busy && MovementDecide(f)) return MovementDone;
    Face(f);
    if (MovementButtons(f)) return MovementDone;
    RunLean(f);
    if (OBJ_tdst_GameObject *ground = AI_EvalFunc_COLReportOtherGet_C(hero, kMovementGroundReports))
        Vantor_fn_AttachToGround(hero, ground);
    // Stored after RunLean, which needs the previous frame's sight to measure the turn.
    S::mv_PrevSight(self) = S::mv_Sight(self);
    MATH_tdst_Vector speed;
    AI_EvalFunc_DYNSpeedGet_C(hero, &speed);
    const float horizontal = std::hypot(speed.x, speed.y);
    float &smoothed = S::mf_SmoothedSpeed(self);
    // A rise in speed is taken at once, a fall only gradually: from 5 to a standstill at dt 0.02
    // gives 4.0, then 3.2. A hero who brakes to turn round thus still counts as running for a
    // moment in UTurn.
    smoothed = horizontal >= smoothed ? horizontal : MovementLerp(smoothed, horizontal, 10.0f * f.dt);
    return MovementDone;
}

// The hero on beams and hanging from lines: the beam walk, the junction of
// two lines of a walk and the sword strikes where he cannot move freely.
#include "logic/hero/VantorBeam.h"

#include <array>
#include <cmath>

#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AImaths.h"
#include "logic/hero/Vantor.h"
#include "logic/hero/VantorCombat.h"
#include "logic/hero/VantorIdle.h"
#include "logic/hero/VantorLines.h"
#include "logic/hero/VantorPad.h"
#include "logic/hero/VantorProbes.h"
#include "logic/hero/VantorRig.h"
#include "logic/hero/VantorOrient.h"
#include "logic/hero/VantorRows.h"
#include "logic/hero/VantorSwitching.h"
#include "logic/hero/VantorShared.h"
#include "logic/shared/AIModel.h"
#include "sound/sound_interface.h"

using namespace Vantor;

namespace {

// In radians: about 30 degrees of slope, 90.6 degrees of turn and 45 degrees of turn, the limits
// used by the junction classes.
constexpr float kSteepLine = 0.52369905f, kSquareTurn = 1.580796f, kWideTurn = 0.785398f;

RefCache<4> g_jointMarkers(std::array<AIModel_tdst_Key, 4>{
    {{'(', 0xbb0000d9}, {'(', 0xbb0000da}, {'(', 0xbb0000db}, {'(', 0xbb0000dc}}});

void MarkEnds(int first, int32_t set, int32_t line) {
    g_jointMarkers.Refresh();
    for (int end = 0; end < 2; ++end) {
        const MATH_tdst_Vector at = End(set, line, end);
        if (OBJ_tdst_GameObject *marker = g_jointMarkers.Object(first + end)) AI_EvalFunc_OBJPosSet_C(marker, &at);
    }
}

constexpr int Done = AIModel_C_TrackDone;
constexpr int32_t kStrikeButton = 2, kDropButton = 1, kJumpButton = 0, kGroundReports = 64, kWallReports = 128;
// Direction codes handed to the two stick helpers; the same numbers serve for held and tapped.
constexpr int32_t kNoDirection = 0, kBack = 2, kSideA = 3, kSideB = 4, kAnyDirection = 5;
constexpr int32_t kRopeHang = 372, kBeamStandArmed = 339, kBeamStrike = 340, kBeamStrikeBack = 341,
                  kBeamStrikeSideA = 342, kBeamStrikeSideB = 343;
// The top bit lies above every action number used here, so it can be ORed in without changing the
// number: 340 stays 340 in the low bits.
constexpr int32_t kRestart = int32_t(0x80000000u);
constexpr float kRecentPress = 0.2f, kRecentTap = 0.01f;

// Must keep the order of the keys in g_strikeRefs below, as each name is used as an index into
// them.
enum StrikeRef { R_StrikeHang, R_StrikeBeamWalk, R_StrikeBeamAttack, R_StrikeMovement, R_StrikeBalanceWalk,
                 R_StrikeWalkTarget, R_StrikeJumpMarker, R_StrikeCount };
RefCache<R_StrikeCount> g_strikeRefs(std::array<AIModel_tdst_Key, R_StrikeCount>{{{'\'', 0xbb000019},
                                                                             {'\'', Vantor_C_BeamWalkKey},
                                                                             {'\'', Vantor_RowKey(408)},
                                                                             {'\'', 0xbb000013},
                                                                             {'\'', Vantor_C_BalanceWalkKey},
                                                                             {'(', 0xbb0000dc},
                                                                             {'(', 0xbb0000dd}}});

bool StickHeld(OBJ_tdst_GameObject *hero, int32_t direction) {
    int32_t held = 0;
    Vantor_fn_bStickDirection(hero, &held, direction);
    return held != 0;
}
bool StickTapped(OBJ_tdst_GameObject *hero, int32_t direction) {
    int32_t tapped = 0;
    Vantor_fn_bStickTappedRecently(hero, &tapped, kRecentTap, direction);
    return tapped != 0;
}
// Takes the test as a parameter so that held and tapped share one definition of a side push.
bool ToASide(OBJ_tdst_GameObject *hero, bool (*test)(OBJ_tdst_GameObject *, int32_t)) {
    return test(hero, kSideA) || test(hero, kSideB);
}

} // namespace

// Strikes while hanging. Each chance to change action goes first to another strike, then to the
// return to the hang, then to the waiting pose; the checks that let go of the line run on frames
// where none of the first two returned.
int Vantor_bhv_HangAttack() {
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return Done;
    g_strikeRefs.Refresh();
    // A latch: once direction 0 or a side tap has been seen it stays set over the following
    // frames. The return to the hang asks for it together with a side held now, so holding a side
    // does not by itself end the attack.
    if (StickHeld(hero, kNoDirection) || ToASide(hero, StickTapped)) S::mb_StickTapped(self) = 1;
    const int32_t action = AI_EvalFunc_ACTCurrentActionGet_C(hero);
    const bool finished = AI_EvalFunc_ACTActionFinished_C(hero) != 0;
    // The chance comes when the action has ended, when it lacks flag 1, or once i_HangAction12 is
    // past frame 8, which lets the next strike cut off its tail.
    if (finished || !AI_EvalFunc_ACTActionFlagTest_C(hero, 1) ||
        (action == S::i_HangAction12(self) && AI_EvalFunc_ANIPlayerFrameGet_C(hero, 0) > 8.0f)) {
        if (S::mb_HangAttackQueued(self) || ButtonPressedWithin(hero, kStrikeButton, kRecentPress)) {
            // Consumed here, so one queued strike gives one strike. Without a queue, a press up to
            // 0.2 s old chains the next.
            S::mb_HangAttackQueued(self) = 0;
            S::mi_AttackCount(self) = 0;
            Vantor_fn_ClearHistory(hero);
            AI_EvalFunc_ACTActionSet_C(hero, S::i_HangAction15(self) | kRestart);
            return Done;
        }
        if ((S::mb_StickTapped(self) && ToASide(hero, StickHeld)) || ButtonPressedWithin(hero, kDropButton, kRecentPress) ||
            ButtonPressedWithin(hero, kJumpButton, kRecentPress)) {
            S::mb_HangAttackQueued(self) = 0;
            // Going back to the hang marks the sword as put away, unlike the beam attack, which
            // returns to an armed stand.
            S::mb_WeaponDrawn(self) = 0;
            AI_EvalFunc_ACTActionSetEx_C(hero, S::i_HangAction1(self), uint16_t(S::i_HangAction13(self)), 16, 4);
            AI_EvalFunc_AITrackCurChange_C(g_strikeRefs.Function(R_StrikeHang));
            return Done;
        }
        // An action that may be interrupted but has not ended keeps playing; the waiting pose is
        // set only at its end.
        if (finished) AI_EvalFunc_ACTActionSet_C(hero, S::i_HangAction14(self));
    }
    // A hang reaching the ground, or a moving support carrying the hero into a wall, lets go.
    if (AI_EvalFunc_TIMEElapsed_C(S::mf_HangStartTime(self), 0.5f) &&
        AI_EvalFunc_COLReportExists_C(hero, kGroundReports) && action != kRopeHang) {
        Vantor_fn_LetGo(hero, C_NoAction);
        return Done;
    }
    OBJ_tdst_GameObject *wall = AI_EvalFunc_COLReportOtherGet_C(hero, kWallReports);
    int32_t moving = 0;
    Vantor_fn_bOnMovableFather(hero, &moving);
    // The object he is attached to may itself be reported as the wall; it is excluded so that the
    // support does not knock him off.
    if (wall && moving && wall != AI_EvalFunc_OBJFatherGet_C(hero)) Vantor_fn_LetGo(hero, C_NoAction);
    return Done;
}

// Shares its shape with the hang attack: an action with flag 1 runs to its end, then a queued or
// recent press strikes again, and otherwise the walk takes over.
int Vantor_bhv_BeamAttack() {
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return Done;
    g_strikeRefs.Refresh();
    if (StickTapped(hero, kAnyDirection)) S::mb_StickTapped(self) = 1;
    const bool finished = AI_EvalFunc_ACTActionFinished_C(hero) != 0;
    if (!finished && AI_EvalFunc_ACTActionFlagTest_C(hero, 1)) return Done;
    if (S::mb_HangAttackQueued(self) || ButtonPressedWithin(hero, kStrikeButton, kRecentPress)) {
        S::mb_HangAttackQueued(self) = 0;
        Vantor_fn_ClearHistory(hero);
        S::mi_AttackCount(self) = 0;
        // The first matching direction wins, in the order back, side A, side B; with none of them
        // the forward strike 340 is used. Back held gives 341.
        const int32_t strike = StickHeld(hero, kBack)    ? kBeamStrikeBack
                               : StickHeld(hero, kSideA) ? kBeamStrikeSideA
                               : StickHeld(hero, kSideB) ? kBeamStrikeSideB
                                                         : kBeamStrike;
        AI_EvalFunc_ACTActionSet_C(hero, strike | kRestart);
        Vantor_fn_PlayRandomReaction(hero, 1, 0.5f);
        return Done;
    }
    // An action that may be interrupted is left early when the stick moves; otherwise the end of
    // the action brings him back. The sword stays drawn, hence the armed stand 339.
    if (finished || S::mf_StickRawMagnitude(self) > C_StickDeadZone) {
        S::mb_HangAttackQueued(self) = 0;
        AI_EvalFunc_ACTActionSet_C(hero, kBeamStandArmed);
        // Id and track change together: 1501 goes with the beam walk, 1502 with the beam attack.
        S::mi_BhvId(self) = 1501;
        AI_EvalFunc_AITrackCurChange_C(g_strikeRefs.Function(R_StrikeBeamWalk));
    }
    return Done;
}

// Writes 0 when there is no next line or it has no horizontal direction, 1 for a steep line or a
// turn beyond about 90 degrees, 2 for a turn between 45 and 90, and 3 for a gentler one.
void Vantor_fn_iClassifyBeamJunction(OBJ_tdst_GameObject *hero, int32_t *out, int32_t set, int32_t lineM,
                                     int32_t lineN) {
    S::Procedure scope(hero);
    *out = 0;
    if (lineN == -1) return;
    MarkEnds(0, set, lineM);
    MarkEnds(2, set, lineN);
    const MATH_tdst_Vector next = Minus(End(set, lineN, 1), End(set, lineN, 0)), flatNext = VectorOps::Flat(next);
    // The slope is the angle between the next line and its own flat projection. It is tested
    // first, so a steep line is class 1 however it turns.
    if (AI_EvalFunc_MATHVecAngleAbs_C(&next, &flatNext) > kSteepLine) {
        *out = 1;
        return;
    }
    MATH_tdst_Vector horizontal;
    Vantor_fn_vFlattenOnPlane(hero, &horizontal, &next, &C_Up, &C_Up);
    int32_t null = 0;
    const MATH_tdst_Vector zero{0.0f, 0.0f, 0.0f};
    // A direction this short has no usable angle, so the result stays 0 and a trace is left.
    Vantor_fn_bVecNear(hero, &null, &horizontal, &zero, 0.0001f);
    if (null) {
        AIModel_Trace("Vantor->fn_iClassifyBeamJunction : the next line has no horizontal direction.");
        return;
    }
    const MATH_tdst_Vector current = VectorOps::Flat(Minus(End(set, lineM, 1), End(set, lineM, 0)));
    MATH_tdst_Vector up = C_Up;
    // The sign is dropped because a left and a right turn count the same. A turn of 1.7 gives 1,
    // 1.2 gives 2 and 0.5 gives 3.
    const float size = std::fabs(AI_EvalFunc_MATHVecAngle_C(&current, &horizontal, &up));
    *out = size > kSquareTurn ? 1 : size < kWideTurn ? 3 : 2;
}

// Stops at classes 1 and 2. Class 3 is walked through, and class 0 does not stop either, so a
// caller must find a missing next line by itself.
void Vantor_fn_bStopAtLineJoint(OBJ_tdst_GameObject *hero, int32_t *out, int32_t set, int32_t line, int32_t nextLine) {
    S::Procedure scope(hero);
    int32_t junction = 0;
    Vantor_fn_iClassifyBeamJunction(hero, &junction, set, line, nextLine);
    *out = junction == 1 || junction == 2;
}

namespace {

constexpr int32_t kBeamStand = 323, kBeamWalk = 324, kBeamWalkArmed = 325, kBeamTurn = 326, kBeamTurnArmed = 327,
                  kStepOffGround = 330, kStepOffBalance = 331, kBeamJumpUp = 333, kBeamDraw = 338, kJumpAway = 54,
                  kBeamFall = 59, kSheatheOnBeam = 437, kLowHangJump = 121, kHighHangJump = 150;
// The beam bits and the step-off bits share none, so a step-off search cannot return another beam.
// The balance bits all lie within the step-off bits, which lets StepOff tell the two kinds apart
// afterwards.
constexpr uint32_t kPlainBeam = 0x400, kBeamLines = 0x80400, kStepOffLines = 0x43e00f, kBalanceLines = 0x1000a;
// Stick angles off the facing: 45 and 135 degrees bound a sideways push, 80 is where walking gives
// way to standing, and 15 and 165 bound the band near the beam's line.
constexpr float kSideFrom = 0.785385f, kSideTo = 2.356155f, kStandFrom = 1.39624f, kLevelBand = 0.261795f,
                kLevelBack = 2.879745f;
constexpr int32_t kBeamBodyZones = 19;

// State gathered at the start of a beam walk frame. angle is signed and a is its size; both stay 0
// with the stick at rest, so pushed must be checked where rest and straight ahead differ. beam is
// -1 until a line is found, and p1 is then the end in front of the hero.
struct BeamFrame {
    OBJ_tdst_GameObject *hero;
    AI_tdst_Instance *self;
    int32_t action;
    float dt, angle, a;
    bool pushed, armed;
    MATH_tdst_Vector position, facing;
    int32_t beam = -1;
    MATH_tdst_Vector p0{}, p1{};
};

void Sheathe(const BeamFrame &f) { Vantor_fn_SheatheSword(f.hero, kSheatheOnBeam); }
// Clears what the walk has built up, lean included, before the attack track takes over.
void ClearWalk(const BeamFrame &f) {
    S::mb_StickTapped(f.self) = 0;
    S::mi_ShimmyDir(f.self) = 0;
    S::mf_WalkBlend(f.self) = 0.0f;
    S::mf_Balance(f.self) = 0.0f;
}
void Stand(const BeamFrame &f) {
    const int32_t stand = f.armed ? kBeamStandArmed : kBeamStand;
    // The blend is reset only on entering the stand, since this runs every frame while he stands.
    if (f.action != stand) S::mf_WalkBlend(f.self) = 0.0f;
    AI_EvalFunc_ACTActionSet_C(f.hero, stand);
}

// Step 3.2's walk target: a point of the beam ahead within 0.4 m, or of the next beam.
void AimAlongBeam(const BeamFrame &f, int32_t next) {
    int32_t indices[10];
    MATH_tdst_Vector points[10];
    // The last argument is the size of both arrays and must follow them if they grow.
    const int32_t n = AI_EvalFunc_COLLineEvtSphereHits_C(0, &f.position, 0.4f, 1, int32_t(kBeamLines),
                                                         reinterpret_cast<uint32_t *>(indices),
                                                         reinterpret_cast<uint32_t *>(points), 10);
    const MATH_tdst_Vector along = Minus(f.p1, f.p0);
    for (int32_t i = 0; i < n; ++i) {
        // On the current beam a hit counts if it does not lie behind him; on the next beam any hit
        // counts. The first hit accepted settles the direction.
        const bool ahead = indices[i] == f.beam && VectorOps::Dot(Minus(points[i], f.position), along) >= 0.0f;
        if (!ahead && !(next >= 0 && indices[i] == next)) continue;
        if (OBJ_tdst_GameObject *marker = g_strikeRefs.Object(R_StrikeWalkTarget))
            AI_EvalFunc_OBJPosSet_C(marker, &points[i]);
        MATH_tdst_Vector to = VectorOps::Flat(Minus(points[i], f.position));
        // A point right above or below him gives no horizontal direction, so the wanted direction
        // found earlier is kept.
        if (AI_EvalFunc_MATHVecIsNull_C(&to)) return;
        AI_EvalFunc_MATHVecHorizNormalize_C(&to);
        S::mv_WantedDir(f.self) = to;
        return;
    }
}

// Step 3.3: off the end of the beam onto what follows it.
void StepOff(const BeamFrame &f, int32_t line) {
    AI_EvalFunc_COLZoneActiveMaskSetMask_C(f.hero, kBeamBodyZones, 0);
    S::mv_Sight(f.self) = f.facing;
    S::mi_PrevMoveClass(f.self) = C_NoAction;
    S::mi_MoveClass(f.self) = 0;
    S::mf_SmoothedSpeed(f.self) = 0.0f;
    // Without a balance bit the line is the edge of ordinary ground: action 330 carries him over
    // and normal movement takes control.
    if (!(Flags(0, line) & kBalanceLines)) {
        Vantor_fn_ResetIdleSequence(f.hero);
        Vantor_fn_SetAnimAndTrack(f.hero, g_strikeRefs.Value(R_StrikeMovement), kStepOffGround, 3, 1031);
        Vantor_fn_PlayRandomReaction(f.hero, 0, 0.5f);
        return;
    }
    // On a balance line he is turned against the line's vector while being brought to p1, over the
    // length of action 331, and the balance walk follows. The sword is put away on this branch,
    // not on the one above.
    const MATH_tdst_Vector against = VectorOps::Scale(VectorOps::Flat(LineVector(0, line)), -1.0f);
    Vantor_fn_SetNbBhv_OrientToObjectTransitions(f.hero, 1);
    Vantor_fn_TransitionToBhv_OrientToObject(f.hero, 0, &f.p1, &against, &C_Up,
                                             AI_EvalFunc_ACTActionDurationGet_C(f.hero, kStepOffBalance),
                                             kStepOffBalance, 0, g_strikeRefs.Value(R_StrikeBalanceWalk), 197);
    Vantor_fn_StartOrientToTarget(f.hero, 1, 0);
    Vantor_fn_PlayRandomReactionTimed(f.hero, 4, 1, 3.0f);
    Sheathe(f);
    S::mi_MoveClass(f.self) = 197;
    S::mi_BhvClass(f.self) = 8;
    S::mi_BhvId(f.self) = 1081;
}

// Step 3.5: button 0, off sideways or ahead, else up (to a hang point when one is there).
void Jump(const BeamFrame &f) {
    Sheathe(f);
    // A push between 45 and 135 degrees jumps off the side, with 336 for a negative angle and 337
    // for a positive one.
    if (f.pushed && f.a > kSideFrom && f.a < kSideTo) {
        S::mf_Balance(f.self) = 0.0f;
        AI_EvalFunc_COLZoneActiveMaskSetMask_C(f.hero, kBeamBodyZones, 0);
        Vantor_fn_SetBehaviour(f.hero, kJumpAway, 1, 0, f.angle < 0.0f ? 336 : 337, 0, 4, 0);
        SetChannelWeight(f.hero, 1, 1.0f);
        AI_EvalFunc_ANIPoseApply_C(f.hero);
        return;
    }
    if (f.pushed && f.a < kSideFrom) {
        // Looks 1.2 ahead at 1 above his position. If something is in the way, the jump ahead is
        // given up and the jump straight up below is used.
        const MATH_tdst_Vector from = Plus(f.position, C_Up), reach = VectorOps::Scale(f.facing, 1.2f);
        if (!WorldRayHits(f.hero, from, reach)) {
            MATH_tdst_Vector along = VectorOps::Flat(Minus(f.p1, f.p0));
            if (!AI_EvalFunc_MATHVecIsNull_C(&along)) {
                AI_EvalFunc_MATHVecHorizNormalize_C(&along);
                // Lined up with the beam rather than the stick, so the leap ahead follows the line
                // he stands on.
                AI_EvalFunc_OBJRotationSet_C(f.hero, &along, &C_Up);
            }
            Vantor_fn_SetBehaviour(f.hero, kJumpAway, 1, 0, C_NoAction, 0, 0, 0);
            SetChannelWeight(f.hero, 1, 1.0f);
            return;
        }
    }
    S::mb_JumpToHang(f.self) = 0;
    AI_EvalFunc_ACTActionSet_C(f.hero, kBeamJumpUp);
    int32_t automatic = 0;
    Vantor_fn_TryAutoAction(f.hero, &automatic, -1);
    // An automatic action has taken over, so nothing after this may set another behaviour.
    if (automatic) return;
    MATH_tdst_Vector hang;
    Vantor_fn_vFindJumpHangPoint(f.hero, &hang, -0.5f, 1.5f, 1.5f, 3.2f);
    int32_t action = kBeamJumpUp;
    // C_NoPositionVector stands for no hang point found; the plain jump up 333 is kept then.
    if (!AIModel_VecEqual(&hang, &C_NoPositionVector)) {
        S::mb_JumpToHang(f.self) = 1;
        S::mb_JumpHangPending(f.self) = 1;
        S::mv_HangOffset(f.self) = {0.0f, -0.5f, 1.4f};
        S::mv_JumpTarget(f.self) = hang;
        Vantor_fn_SetHangActions(f.hero, S::mi_HangType(f.self));
        // The type bits pick the jump: type 4 gives 121, type 8 gives 150.
        action = (S::mi_HangType(f.self) & (1 | 4)) ? kLowHangJump : kHighHangJump;
        if (OBJ_tdst_GameObject *marker = g_strikeRefs.Object(R_StrikeJumpMarker)) AI_EvalFunc_OBJPosSet_C(marker, &hang);
        const MATH_tdst_Vector offset = S::mv_HangOffset(f.self);
        // Works back from the hands to the body: half a vector length out from the line, because
        // offset.y is -0.5, and 1.4 below it. A hang point at height 5 puts the body at 3.6.
        MATH_tdst_Vector body = Plus(hang, S::mv_JumpLineVector(f.self), -offset.y);
        body.z = hang.z - offset.z;
        S::mv_JumpLandPos(f.self) = body;
    }
    Vantor_fn_SetBehaviour(f.hero, action, 1, S::mb_JumpToHang(f.self), C_NoAction, 0, 0, 0);
}

// Step 8: the balance lost or button 1 with the balance under a half: the hands grab the beam.
void GrabBeam(const BeamFrame &f, bool lost) {
    const uint32_t flags = Flags(0, f.beam);
    AI_EvalFunc_COLZoneActiveMaskSetMask_C(f.hero, 0, kBeamBodyZones);
    // Hang type 4 for a plain beam, 8 for the other kind; the action below follows the same split.
    Vantor_fn_SetHangActions(f.hero, (flags & kPlainBeam) ? 4 : 8);
    MATH_tdst_Vector point;
    AI_EvalFunc_MATHSegClosestPointInset_C(&f.position, &f.p0, &f.p1, 0.7f, &point);
    const float side = S::mf_StickAngleFiltered(f.self) < 0.0f ? -1.0f : 1.0f;
    // Losing balance gives 142 or 143, dropping on purpose 144 or 145, the higher one for the
    // non-negative side. A beam that is not plain adds 32: a drop to the positive side becomes
    // 177.
    int32_t action = (lost ? 142 : 144) + (side < 0.0f ? 0 : 1);
    if (!(flags & kPlainBeam)) action += 32;
    MATH_tdst_Vector along = VectorOps::Flat(Minus(f.p1, f.p0)), across, up = C_Up;
    AI_EvalFunc_MATHVecHorizNormalize_C(&along);
    // A quarter turn from the beam's direction, signed by the stick, gives the side on which he
    // goes down.
    AI_EvalFunc_MATHVecRotate_C(&along, &up, side * 1.570796f, &across);
    // Starts 1 below the beam and half a unit to the far side, so the query runs across underneath
    // it.
    const MATH_tdst_Vector from = Plus(Minus(point, C_Up), across, -0.5f);
    Vantor_fn_QueryBetween(f.hero, &from, &across, 1);
    Vantor_fn_StartModeBlend(f.hero, 0, 5.0f, 0.0f);
    Vantor_fn_SetNbBhv_OrientToObjectTransitions(f.hero, 1);
    Vantor_fn_TransitionToBhv_OrientToObject(f.hero, 0, &point, &along, &C_Up, 0.1f, action, 0,
                                             g_strikeRefs.Value(R_StrikeHang), C_NoAction);
    Vantor_fn_StartOrientToTarget(f.hero, 1, 0);
    // The hang attack measures its half second of ignored ground contact from this time.
    S::mf_HangStartTime(f.self) = AI_EvalFunc_TIMEGet_C();
    S::mi_ShimmyDir(f.self) = 0;
    S::mb_HangReady(f.self) = 0;
    S::mi_BhvClass(f.self) = 7;
    S::mi_BhvId(f.self) = 1073;
}

// Step 9: a wobble of its own while the stick is near the beam's line, else the lean it pushes.
void KeepBalance(const BeamFrame &f) {
    float &balance = S::mf_Balance(f.self);
    // With the stick at rest a is 0, so standing still wobbles too.
    if (f.a <= kLevelBand || f.a >= kLevelBack) {
        if (AI_EvalFunc_TIMEElapsed_C(S::mf_BalanceTime(f.self), S::mf_BalancePeriod(f.self))) {
            S::mf_BalanceTime(f.self) = AI_EvalFunc_TIMEGet_C();
            S::mf_BalancePeriod(f.self) = AI_EvalFunc_MATHRandFloat_C(0.2f, 1.5f);
            // Targets stay within a half either way, so the wobble draws the balance back towards
            // the middle and cannot by itself carry it to a fall at 1.
            S::mf_BalanceTarget(f.self) = AI_EvalFunc_MATHRandFloat_C(-0.5f, 0.5f);
        }
        // At 1/30 s a tenth of the remaining gap is closed each frame; the cap keeps a long frame
        // from passing the target.
        balance = AI_EvalFunc_MATHLerp_C(balance, S::mf_BalanceTarget(f.self), std::fmin(3.0f * f.dt, 1.0f));
    } else {
        const float lean = S::mf_StickAngleFiltered(f.self) < 0.0f ? 1.0f : -1.0f;
        // The lean grows by 1 per second, so from an even balance a steady push takes one second
        // to reach the limit. The clamp lets it land on exactly 1, which the fall test accepts.
        balance = std::fmax(-1.0f, std::fmin(1.0f, balance + lean * f.dt));
    }
    if (!AI_EvalFunc_ANIPlayerIsMultiChannel_C(f.hero)) return;
    AI_EvalFunc_ANIPlayerReset_C(f.hero);
    // The sign selects the channel and the size is its weight: 0.3 puts 0.3 on channel 1, -0.3
    // puts 0.3 on channel 2.
    if (balance > 0.0f) SetChannelWeight(f.hero, 1, balance);
    else SetChannelWeight(f.hero, 2, -balance);
    AI_EvalFunc_ANIPlayerFlagSet_C(f.hero, 1);
}

// Step 3.6 and 7, the walk itself.
void WalkOrStand(const BeamFrame &f, bool nextBeam) {
    const MATH_tdst_Vector toEnd = Minus(f.p1, f.position);
    const float toEndDistance = std::sqrt(VectorOps::Dot(toEnd, toEnd));
    if (f.a > kStandFrom && f.a < kSideTo) {
        Stand(f);
    } else if (toEndDistance >= 0.5f || nextBeam) {
        if (f.pushed) {
            if (!f.armed) AI_EvalFunc_ACTActionSet_C(f.hero, kBeamWalk);
            else if (f.action != kBeamWalk) AI_EvalFunc_ACTActionSet_C(f.hero, kBeamWalkArmed);
            float &blend = S::mf_WalkBlend(f.self);
            const bool nearEnd = toEndDistance < 1.2f && VectorOps::Dot(toEnd, f.facing) > 0.0f;
            // Past the 0.25 threshold the stick maps onto 0 to 1: 0.625 gives 0.5. Close to an end
            // he is heading for, the target drops to 0.2 and is approached three times as fast,
            // slowing him in time.
            const float target = nearEnd ? 0.2f : (S::mf_StickMagnitude(f.self) - 0.25f) / 0.75f;
            blend = AI_EvalFunc_MATHLerp_C(blend, target, std::fmin((nearEnd ? 3.0f : 1.0f) * f.dt, 1.0f));
            const bool armedWalk = AI_EvalFunc_ACTCurrentActionGet_C(f.hero) == kBeamWalkArmed;
            // A full blend plays 324 at 60 and 325 at 45; the slow-down value 0.2 gives 24 and 21.
            AI_EvalFunc_ANIPlayerRateSet_C(f.hero, 0, 15.0f + (armedWalk ? 30.0f : 45.0f) * blend);
        } else if (!AI_EvalFunc_ACTActionFlagTest_C(f.hero, 2) || AI_EvalFunc_ACTActionFinished_C(f.hero)) {
            Stand(f);
        }
    } else {
        Stand(f);
    }
    MATH_tdst_Vector sight;
    // Turns a fifth of the way towards the wanted direction per frame, whatever the frame time.
    AI_EvalFunc_MATHVecSlerp_C(&f.facing, &S::mv_WantedDir(f.self), 0.2f, &sight);
    sight = VectorOps::Flat(sight);
    if (AI_EvalFunc_MATHVecIsNull_C(&sight)) return;
    AI_EvalFunc_MATHVecHorizNormalize_C(&sight);
    S::mv_Sight(f.self) = sight;
    AI_EvalFunc_OBJRotationSet_C(f.hero, &sight, &C_Up);
}

} // namespace

// Finds the beam underfoot, then tries in turn the step off its end, the strike, the jump and the
// turn round; each of these returns. What is left is the walk with its balance, whose loss is
// judged before it is updated.
int Vantor_bhv_BeamWalk() {
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return Done;
    g_strikeRefs.Refresh();
    if (S::mo_LinkObject(self)) AIModel_Trace("Vantor->bhv_BeamWalk : a linked object on a beam.");
    BeamFrame f{hero, self, AI_EvalFunc_ACTCurrentActionGet_C(hero), AI_EvalFunc_TIMEGetDt_C(), 0.0f, 0.0f,
                S::mf_StickMagnitude(self) > C_StickDeadZone, S::mb_WeaponDrawn(self) != 0, Position(hero),
                VectorOps::Flat(Sight(hero))};
    AI_EvalFunc_MATHVecHorizNormalize_C(&f.facing);
    AI_EvalFunc_COLZoneActiveMaskSetMask_C(hero, kBeamBodyZones, 0);
    S::mv_Sight(self) = f.facing;
    // The facing is the default, so that a stick at rest still leaves a valid direction for the
    // search of the next beam.
    S::mv_WantedDir(self) = f.facing;
    if (f.pushed) {
        f.angle = S::mf_StickAngleFiltered(self);
        f.a = std::fabs(f.angle);
        MATH_tdst_Vector up = C_Up;
        AI_EvalFunc_MATHVecRotate_C(&f.facing, &up, -f.angle, &S::mv_WantedDir(self));
    }
    // Has to come before the flag 1 test below, which could otherwise end the frame first. A
    // strike in the first two frames of an armed turn becomes the strike to the back.
    if (f.action == kBeamTurnArmed && AI_EvalFunc_ANIPlayerFrameGet_C(hero, 0) < 2.0f &&
        ButtonPressedWithin(hero, kStrikeButton, kRecentPress)) {
        ClearWalk(f);
        AI_EvalFunc_ACTActionSetEx_C(hero, kBeamStrikeBack, kBeamStrikeBack, 17, 6);
        S::mi_BhvId(self) = 1502;
        AI_EvalFunc_AITrackCurChange_C(g_strikeRefs.Function(R_StrikeBeamAttack));
        return Done;
    }
    // While such an action plays, neither the beam nor the buttons are looked at.
    if (AI_EvalFunc_ACTActionFlagTest_C(hero, 1) && !AI_EvalFunc_ACTActionFinished_C(hero)) return Done;
    const MATH_tdst_Vector centre{0.0f, 0.0f, 0.0f};
    AI_EvalFunc_COLLineEvtTest_C(hero, 0, &f.position, 1.0f);
    f.beam = AI_EvalFunc_COLLineEvtCountGet_C(0) ? AI_EvalFunc_COLLineEvtNearestGet_C(0, &f.position, 1, int32_t(kBeamLines)) : -1;
    // With no beam within reach the walk cannot go on, and he falls with action 59.
    if (f.beam < 0) {
        S::mv_WantedDir(self) = centre;
        Vantor_fn_SetBehaviour(hero, kBeamFall, 0, 0, kBeamFall, 16, 10, 0);
        return Done;
    }
    SNDITF_SetSoundParamValue(hero, AI_EvalFunc_COLLineEvtValueGet_C(0, f.beam));
    // Must precede the reading of the ends: it orders them by the facing, and everything after
    // relies on p1 being ahead.
    AI_EvalFunc_COLLineEvtOrientSet_C(0, f.beam, &f.facing);
    f.p0 = End(0, f.beam, 0);
    f.p1 = End(0, f.beam, 1);
    MarkEnds(0, 0, f.beam);
    // Uses the wanted direction while it still follows the stick; AimAlongBeam then overwrites it
    // with the way to the target point.
    const int32_t nextBeam = AI_EvalFunc_COLLineEvtNextInDirGet_C(0, f.beam, 1, int32_t(kBeamLines),
                                                                 &S::mv_WantedDir(self), 0);
    AimAlongBeam(f, nextBeam);
    const MATH_tdst_Vector toEnd = Minus(f.p1, f.position);
    if (std::sqrt(VectorOps::Dot(toEnd, toEnd)) < 0.5f) {
        const int32_t beyond = AI_EvalFunc_COLLineEvtNextInDirGet_C(0, f.beam, 1, int32_t(kStepOffLines), &f.facing, 0);
        if (beyond >= 0) {
            StepOff(f, beyond);
            return Done;
        }
    }
    int32_t strike = 0, jump = 0, drop = 0;
    Vantor_fn_bJoyButton(hero, &strike, S::mi_PadIndex(self), kStrikeButton);
    Vantor_fn_bJoyButton(hero, &jump, S::mi_PadIndex(self), kJumpButton);
    Vantor_fn_bJoyButton(hero, &drop, S::mi_PadIndex(self), kDropButton);
    if (strike) {
        ClearWalk(f);
        // Unarmed, the draw 338 plays first and the strike is queued for the attack track to
        // release afterwards. Armed, no queue is needed, as that track picks up the recent press
        // itself.
        if (!f.armed) {
            S::mb_HangAttackQueued(self) = 1;
            AI_EvalFunc_ACTActionSet_C(hero, kBeamDraw);
        }
        S::mb_WeaponDrawn(self) = 1;
        Vantor_fn_PlayRandomReaction(hero, 1, 0.5f);
        S::mi_BhvId(self) = 1502;
        AI_EvalFunc_AITrackCurChange_C(g_strikeRefs.Function(R_StrikeBeamAttack));
        return Done;
    }
    if (jump) {
        Jump(f);
        return Done;
    }
    // More than 135 degrees off the facing is a turn round, armed or not, and the walk blend
    // starts again from 0.
    if (f.a > kSideTo) {
        S::mv_Sight(self) = S::mv_WantedDir(self);
        S::mf_WalkBlend(self) = 0.0f;
        AI_EvalFunc_ACTActionSet_C(hero, (f.armed ? kBeamTurnArmed : kBeamTurn) | kRestart);
        return Done;
    }
    WalkOrStand(f, nextBeam >= 0);
    const float balance = std::fabs(S::mf_Balance(self));
    // Two ways down: the balance reaching 1 either way, or button 1 while it is under a half. At
    // 0.7 the button does nothing.
    if (balance >= 1.0f || (drop && balance < 0.5f)) {
        // With the sword out this frame just sheathes it and does not grab. Returning before
        // KeepBalance leaves the balance at its value for the next frame.
        if (f.armed) {
            S::mf_WalkBlend(self) = 0.0f;
            Sheathe(f);
            Vantor_fn_PlayRandomReaction(hero, 0, 0.5f);
        } else {
            GrabBeam(f, balance >= 1.0f);
        }
        return Done;
    }
    KeepBalance(f);
    return Done;
}

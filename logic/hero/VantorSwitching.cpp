/*
 * Moves the hero between falling, taking off, ground movement, sword combat and a scripted
 * sequence, and fills the action slots for hanging and climbing. A switch writes mode, state and
 * its own fields into the hero's instance before it changes the track function, so the new
 * function finds them ready. The order of steps matters: the old mode, the old function of track 2
 * and the combat stance are tested before they are overwritten. Self() is taken after S::Procedure
 * opens for the hero, and cached keys are refreshed before use.
 */
#include "logic/hero/VantorSwitching.h"

#include <iterator>

#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIsound.h"
#include "base/memory/address32.h"
#include "logic/combat/ActorManager.h"
#include "logic/hero/VantorCombat.h"
#include "logic/hero/VantorIdle.h"
#include "logic/hero/VantorLines.h"
#include "logic/hero/VantorMessages.h"
#include "logic/hero/VantorPad.h"
#include "logic/hero/VantorShared.h"
#include "logic/hero/VantorZones.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/Global.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"

using namespace Vantor;

namespace {

using L = VantorLayout;

constexpr uint32_t kMovementTrack = 0xbb000013, kAirborneTrack = 0xbb000016, kTakeOffTrack = 0xbb000028;
constexpr uint32_t kScriptedTrack = 0x33001341, kCombatTrack = 0x057ccb4d;
constexpr uint32_t kActorManager = 0x080003b6, kDrawSound = 0xf0030024;

constexpr int32_t kAirborneMode = 4, kFallState = 1042, kTakeOffState = 1041;
constexpr int32_t kMovementMode = 3, kMovementState = 1031;
constexpr int32_t kScriptedMode = 24, kScriptedState = 2401;
constexpr int32_t kCombatMode = 10;
constexpr int32_t kActionKeptAirborne = 42; // no leaving the ground replaces it
constexpr int32_t kLeaveAction = 222;
constexpr int32_t kPlainItem = 23; // an item that keeps the plain movement style
constexpr int32_t kMoveKinds = 3;  // wait, walk, run
constexpr int32_t kStyleSword = 1, kStyleWater = 2;
constexpr int32_t kGroundProbeFlag = 0x40000000;

// Zones 0, 1 and 4 active; the take-off's sight blend; the auto-orient scan.
constexpr int32_t kBodyZones = 0x13, kWallZoneFlag = 0x20, kMovementZoneFlags = 0x220;
constexpr float kTakeOffBlendTime = 0.1f;
constexpr float kScanHalfWidth = 3.0f, kScanRange = 8.0f, kScanCone = 0.52359f;
constexpr int32_t kScanFilter = 624;

// Hang action slots, in slot order, and what the low (types 1, 4, 32) and
// high (2, 8, 16) hangs put in them.
constexpr uint32_t kHangSlots[] = {L::i_HangAction1,  L::i_HangAction2,  L::i_HangAction3,  L::i_HangAction4,
                                   L::i_HangAction5,  L::i_HangAction6,  L::i_HangAction7,  L::i_HangAction8,
                                   L::i_HangAction9,  L::i_HangAction10, L::i_HangAction11, L::i_HangAction12,
                                   L::i_HangAction13, L::i_HangAction14, L::i_HangAction15};
constexpr int32_t kLowHang[] = {123, 124, 125, 128, 129, 130, 131, 134, 135, 136, 137, 138, 141, 139, 140};
constexpr int32_t kHighHang[] = {152, 153, 154, 157, 158, 159, 161, 166, 167, 168, 169, 170, 173, 171, 172};
constexpr int32_t kLowHangBits = 0x25, kHighHangBits = 0x1a;
struct Grip {
    int32_t type;
    MATH_tdst_Vector offset;
};
constexpr Grip kGrips[] = {{1, {0.0f, -0.5f, 1.4f}}, {4, {0.0f, -0.65f, 1.4f}}, {32, {0.0f, -0.5f, 1.4f}},
                           {2, {0.0f, 0.0f, 2.4f}},  {8, {0.0f, -0.15f, 2.4f}}, {16, {0.0f, -0.05f, 2.4f}}};

// Climb action slots and what the pole (0x20) and rope (0x40) put in them;
// kKeep leaves a slot as it is.
constexpr int32_t kKeep = -1000;
constexpr uint32_t kClimbSlots[] = {L::i_ClimbAction1, L::i_ClimbAction2,  L::i_ClimbAction3,  L::i_ClimbAction4,
                                    L::i_ClimbAction5, L::i_ClimbAction6,  L::i_ClimbAction7,  L::i_ClimbAction8,
                                    L::i_ClimbAction9, L::i_ClimbAction10, L::i_ClimbAction11, L::i_ClimbAction12};
constexpr int32_t kPoleClimb[] = {228, 231, 232, 229, 230, 236, 234, 235, 238, 239, 241, 243};
constexpr int32_t kRopeClimb[] = {253, 256, 257, 254, 255, 59, kKeep, kKeep, 272, 273, 274, 275};
constexpr int32_t kPoleSubtype = 0x20, kRopeSubtype = 0x40;
// SetHangType and SetClimbSubtype index their action lists by the size of the slot list; unequal
// lengths would read past a list or leave slots unfilled, so they stop the build here.
static_assert(std::size(kHangSlots) == std::size(kLowHang) && std::size(kLowHang) == std::size(kHighHang));
static_assert(std::size(kClimbSlots) == std::size(kPoleClimb) && std::size(kPoleClimb) == std::size(kRopeClimb));

// Drawing the sword: a target found within 4 m (squared 16, horizontally)
// turns the draw into a running (above 3 m/s) or standing draw at it.
constexpr int32_t kPlainDraw = 450, kKind451Draw = 451, kStandingDraw = 454, kRunningDraw = 455, kDraw598 = 598;
constexpr int32_t kDrawSword = 593, kDrawSecondItem = 594;
constexpr float kDrawReach2 = 16.0f, kRunningDrawSpeed = 3.0f;
constexpr float kTargetCone = 3.141593f, kTargetRange = 6.0f;
constexpr int32_t kTargetList = 1, kTargetSelection = 1;
constexpr int32_t kStanceAction = 439, kSheatheAction = 437, kHurtAction = 420;
constexpr int32_t kEnterCombatEvent = 330;
constexpr int32_t kDrawParticles = 1, kDrawSurface = 64, kDrawSoundGroup = 2;

constexpr float kLeanLimit = 0.523599f;
constexpr int32_t kUpright = 362, kLeanForward = 363, kLeanBack = 364;

// The action through the item transition, or plainly for item -2.
void PlayAction(OBJ_tdst_GameObject *hero, int32_t action, int32_t item, int32_t value1, int32_t value2) {
    // The test comes before the cast, since -2 as uint16_t would become item 65534. value1 and
    // value2 are cut to 8 bits, so only 0 to 255 arrive unchanged, and a plain action drops them.
    if (item == C_NoAction)
        AI_EvalFunc_ACTActionSet_C(hero, action);
    else
        AI_EvalFunc_ACTActionSetEx_C(hero, action, uint16_t(item), uint8_t(value1), uint8_t(value2));
}

// Ground probe on, probing straight down, no friction: the grounded behaviours' dynamics.
void KeepOnGround(OBJ_tdst_GameObject *hero) {
    const MATH_tdst_Vector down{0.0f, 0.0f, -1.0f}, none{0.0f, 0.0f, 0.0f};
    AI_EvalFunc_DYNFlagsSetMask_C(hero, kGroundProbeFlag, 0);
    AI_EvalFunc_DYNVectorSet_C(hero, &down);
    AI_EvalFunc_DYNForcesVec2Set_C(hero, &none);
}

} // namespace

void Vantor_fn_SetBehaviour(OBJ_tdst_GameObject *hero, int32_t action, int32_t takeOff, int32_t jump, int32_t item,
                            int32_t value1, int32_t value2, int32_t flags) {
    static RefCache<3> refs(
        std::array<AIModel_tdst_Key, 3>{{{'\'', kAirborneTrack}, {'\'', kTakeOffTrack}, {'\'', kMovementTrack}}});
    S::Procedure scope(hero);
    refs.Refresh();
    AI_tdst_Instance *self = Self();
    Vantor_SetupZde(hero, 0);
    AI_EvalFunc_COLZoneActiveMaskSetMask_C(hero, kBodyZones, 0);
    AI_EvalFunc_COLZoneFlagsSetMask_C(hero, 0, kWallZoneFlag);
    S::b_WallProbeDone(self) = 0;
    // With bit 0 set the whole block is skipped, so bit 1 counts only when bit 0 is clear: flags 2
    // records a new start and marks the fall as started, flags 3 leaves position, height and
    // b_FallStarted as they were.
    if (!(flags & 1)) {
        const MATH_tdst_Vector position = Position(hero);
        S::v_BehaviourStartPos(self) = position;
        S::f_FallStartZ(self) = position.z;
        S::b_FallStarted(self) = (flags & 2) ? 1 : 0;
    }
    S::b_FallCryPlayed(self) = 0;
    S::b_TakeOffJump(self) = jump;
    S::i_StuckFrames(self) = 0;
    S::i_BehaviourMode(self) = kAirborneMode;
    if (takeOff == 0) {
        S::f_BehaviourStartTime(self) = AI_EvalFunc_TIMEGet_C();
        if (!S::b_KeepFather(self))
            AI_EvalFunc_OBJHierarchyDetach_C(hero);
        AI_EvalFunc_DYNFlagsSetMask_C(hero, 0, kGroundProbeFlag);
        S::i_BehaviourState(self) = kFallState;
        AI_EvalFunc_AITrackChange_C(2, refs.Function(0));
    } else {
        MATH_tdst_Vector &target = S::v_TargetSight(self);
        // Track 2 must still run the movement function for the turn to apply, so this test has to
        // stay ahead of the track change below. From another behaviour the target is cleared,
        // which also discards a value left by an earlier take-off.
        if (!AI_EvalFunc_AITrackIs_C(2, refs.Function(2))) {
            target = {0.0f, 0.0f, 0.0f}; // the take-off does not turn the hero
        } else if (VectorOps::IsZero(target)) {
            // Only a zero target is worked out here; a direction already stored in v_TargetSight
            // is kept.
            MATH_tdst_Vector sight, up = C_Up;
            AI_EvalFunc_OBJSightGet_C(hero, &sight);
            S::v_BlendStartSight(self) = sight;
            // Turns the present sight about the vertical by the negated stick angle, so angle 0
            // leaves it as it is. The result is handed to the scan and stays the target when the
            // scan leaves object at zero.
            AI_EvalFunc_MATHVecRotate_C(&sight, &up, -S::f_StickAngle(self), &target);
            S::f_BlendStartTime(self) = AI_EvalFunc_TIMEGet_C();
            MATH_tdst_Vector object{0.0f, 0.0f, 0.0f};
            fn_vScanForNearbyAutoOrientObject(hero, &object, &target, kScanHalfWidth, kScanRange, kScanCone,
                                              kScanFilter);
            if (!VectorOps::IsZero(object))
                target = object;
        }
        S::i_BehaviourState(self) = kTakeOffState;
        AI_EvalFunc_AITrackChange_C(2, refs.Function(1));
    }
    if (action != C_NoAction && AI_EvalFunc_ACTCurrentActionGet_C(hero) != kActionKeptAirborne)
        PlayAction(hero, action, item, value1, value2);
    // Read after PlayAction, since the action just set can be the one that opens a transition.
    if (AI_EvalFunc_ACTTransitionPending_C(hero))
        S::af_OrientTime(self, 0) = kTakeOffBlendTime;
}

void Vantor_fn_TransitionToMovement(OBJ_tdst_GameObject *hero, int32_t kind, int32_t item, int32_t value1,
                                    int32_t value2) {
    static RefCache<1> refs(std::array<AIModel_tdst_Key, 1>{{{'\'', kMovementTrack}}});
    S::Procedure scope(hero);
    refs.Refresh();
    AI_tdst_Instance *self = Self();
    Vantor_fn_LeaveAction222(hero);
    // Water wins over the stance. Out of water the sword style needs the stance and an item other
    // than 23: in the stance, item 23 gives style 0 and item -2 gives style 1.
    if (S::b_InWater(self))
        S::i_MoveStyle(self) = kStyleWater;
    else
        S::i_MoveStyle(self) = !S::b_CombatStance(self) || item == kPlainItem ? 0 : kStyleSword;
    if (kind == -1) {
        Vantor_fn_iGetMovementActionBasedOnJoy(hero, &S::i_LandingMove(self), S::f_StickAmount(self));
    } else {
        S::i_LandingMove(self) = kind;
        if (kind > 2)
            AIModel_Trace("Vantor->fn_TransitionToMovement : Action is not wait walk or run");
    }
    S::i_MoveItem(self) = item == kPlainItem ? 0 : C_NoAction;
    AI_EvalFunc_OBJSightGet_C(hero, &S::v_BlendStartSight(self));
    S::i_MoveValue812(self) = 0;
    S::i_MoveValue912(self) = 0.0f;
    S::i_MoveValue1196(self) = 0.0f;
    if (S::i_MoveStyle(self) == kStyleSword) {
        S::f_IdleTime(self) = AI_EvalFunc_TIMEGet_C();
        S::f_IdleWait(self) = 10.0f;
    }
    S::i_IdleStep(self) = 0;
    S::i_IdleRepeat(self) = 0;
    S::b_IdleLowHealthChecked(self) = 0;
    // A kind outside the table (traced above) plays nothing rather than read past it.
    const int32_t move = S::i_LandingMove(self);
    if (move >= 0 && move < kMoveKinds)
        PlayAction(hero, S::ai_MoveActions(self, move, S::i_MoveStyle(self)), item, value1, value2);
    // The mode still names the behaviour being left, so this must run before the assignment below;
    // afterwards a landing could no longer be told from a change on the ground.
    if (S::i_BehaviourMode(self) == kAirborneMode) {
        Vantor_fn_PlayRandomReactionTimed(hero, 0, 0, -1.0f);
        Vantor_fn_PlayRandomReaction(hero, 0, 0.5f);
    } else {
        Vantor_fn_PlayRandomReactionTimed(hero, 0, 1, 1.0f);
    }
    S::i_BehaviourMode(self) = kMovementMode;
    S::i_BehaviourState(self) = kMovementState;
    Vantor_SetupZde(hero, 0);
    AI_EvalFunc_COLZoneFlagsSetMask_C(hero, 0, kMovementZoneFlags);
    KeepOnGround(hero);
    AI_EvalFunc_AITrackChange_C(2, refs.Function(0));
}

// Settles the draw action first, then the state for it, then the entry into the stance. The
// parameter action may be replaced by 454 or 455 on the way, so the later tests see the
// replacement, not the action asked for.
void Vantor_fn_ResetState(OBJ_tdst_GameObject *hero, int32_t action) {
    static RefCache<4> refs(std::array<AIModel_tdst_Key, 4>{
        {{'(', kActorManager}, {'(', AIModel_C_Key_Global}, {'/', kDrawSound}, {'\'', kCombatTrack}}});
    S::Procedure scope(hero);
    refs.Refresh();
    AI_tdst_Instance *self = Self();
    Vantor_fn_ResetCombatState(hero);
    S::i_CombatTargetSlot(self) = -1;
    S::f_CombatEntryValue(self) = 15.0f;
    S::b_RunningDraw(self) = 0;
    S::i_CombatValue396(self) = 0;
    if (!S::b_CombatStance(self) && action != kKind451Draw) {
        if (!S::o_CombatTarget(self)) {
            MATH_tdst_Vector sight;
            AI_EvalFunc_OBJSightGet_C(hero, &sight);
            OBJ_tdst_GameObject *best = nullptr;
            Actor_Manager_fno_GetBestActorForMultiTarget(refs.Object(0), &best, kTargetList, hero, nullptr, &sight,
                                                         kTargetCone, kTargetRange, kTargetSelection);
            S::o_CombatTarget(self) = best ? AIModel_Ref(best) : 0;
        }
        OBJ_tdst_GameObject *target = AIModel_ResolveRef(S::o_CombatTarget(self));
        // The reach is shorter than the search range: a target 5 m away is stored, but 25 is not
        // below 16, so the requested action stays.
        if (target && AI_EvalFunc_OBJDistSquared2D_C(hero, target) < kDrawReach2) {
            MATH_tdst_Vector speed;
            AI_EvalFunc_DYNSpeedGet_C(hero, &speed);
            // Vertical speed is left out and squares are compared: a speed of (2, 2.5) gives
            // 10.25, above 9, so the running draw 455 is chosen, while (2, 2) gives 8 and the
            // standing draw 454.
            const float horizontal2 = speed.x * speed.x + speed.y * speed.y;
            action = horizontal2 > kRunningDrawSpeed * kRunningDrawSpeed ? kRunningDraw : kStandingDraw;
            S::b_RunningDraw(self) = 1;
        }
    }
    S::i_BehaviourMode(self) = kCombatMode;
    S::b_DrawKind451(self) = 0;
    // Sets a state for some actions only. 454, 455 and 598 get theirs further down, and for 451 or
    // another unlisted action the old state stays unless the test for action 420 changes it.
    switch (action) {
    case kPlainDraw:
        S::i_BehaviourState(self) = 1106;
        break;
    case kKind451Draw:
        S::b_DrawKind451(self) = 1;
        break;
    case 523:
    case 524:
        S::i_BehaviourState(self) = 1131;
        break;
    case kDrawSword:
    case kDrawSecondItem: {
        const uint32_t itemRef = action == kDrawSword ? S::o_Sword(self) : S::o_SecondItem(self);
        if (OBJ_tdst_GameObject *item = AIModel_ResolveRef(itemRef)) {
            MATH_tdst_Vector side, sight;
            AI_EvalFunc_OBJAxisGetB_C(item, &side);
            AI_EvalFunc_OBJSightGet_C(item, &sight);
            // The effect starts 0.5 along the item's side axis and points against its sight. When
            // the item does not resolve, just the particles are left out; the sound, state 1139
            // and the time still follow.
            const MATH_tdst_Vector point = Plus(Position(item), side, 0.5f);
            const MATH_tdst_Vector back{-sight.x, -sight.y, -sight.z};
            if (OBJ_tdst_GameObject *global = refs.Object(1))
                Global::fn_GenerateFootStepParticles(global, kDrawParticles, kDrawSurface, &point, &back);
        }
        AI_EvalFunc_SNDCall_C(hero, kDrawSoundGroup, refs.Value(2));
        S::i_BehaviourState(self) = 1139;
        S::f_DrawEffectTime(self) = AI_EvalFunc_TIMEGet_C();
        break;
    }
    default:
        break;
    }
    S::i_CombatValue1108(self) = 0.0f;
    AI_EvalFunc_ACTActionSet_C(hero, action);
    // The stance still tells whether combat is being entered, so the notification has to come
    // before the branches below set it. A hero already in the stance sends no second event.
    if (!S::b_CombatStance(self)) {
        Vantor_fn_NotifyGlobalActor(hero, kEnterCombatEvent, nullptr);
        S::f_CombatNotifyTime(self) = AI_EvalFunc_TIMEGet_C();
    }
    if (action == kStandingDraw || action == kRunningDraw || action == kDraw598) {
        if (!AI_EvalFunc_ACTPlayerIsIdle_C(hero) && AI_EvalFunc_ACTPlayerActionGet_C(hero) == kSheatheAction)
            AI_EvalFunc_ACTPlayerStop_C(hero, 3);
        Vantor_fn_ClearHistory(hero);
        S::i_BehaviourState(self) = 1101;
        S::i_CombatValue304(self) = 1;
        S::i_CombatValue300(self) = 0;
        S::i_CombatTargetSlot(self) = 0;
        S::b_CombatStance(self) = 1;
    } else if (!S::b_CombatStance(self)) {
        AI_EvalFunc_ACTPlayerActionSet_C(hero, kStanceAction);
        S::b_CombatStance(self) = 1;
    }
    Vantor_fn_PlayRandomReactionTimed(hero, 6, 1, 5.0f);
    // Has to follow the state choices above: when 420 is the current action, 1807 replaces
    // whichever state was picked.
    if (AI_EvalFunc_ACTCurrentActionGet_C(hero) == kHurtAction)
        S::i_BehaviourState(self) = 1807;
    KeepOnGround(hero);
    AI_EvalFunc_AITrackChange_C(2, refs.Function(3));
}

// Works on the current track, while the other switches here name track 2, and takes the function
// as a word, so it needs no key cache.
void Vantor_fn_SetAnimAndTrack(OBJ_tdst_GameObject *hero, uint32_t function, int32_t action, int32_t mode,
                               int32_t state) {
    S::Procedure scope(hero);
    AI_EvalFunc_ACTActionSet_C(hero, action);
    S::i_BehaviourMode(Self()) = mode;
    S::i_BehaviourState(Self()) = state;
    AI_EvalFunc_AITrackCurChange_C(Mem_WordTo<AI_tdst_Function>(function));
}

void Vantor_fn_StartScriptedBehaviour(OBJ_tdst_GameObject *hero) {
    static RefCache<1> refs(std::array<AIModel_tdst_Key, 1>{{{'\'', kScriptedTrack}}});
    if (!hero) return;
    S::Procedure scope(hero);
    refs.Refresh();
    AI_tdst_Instance *self = Self();
    S::b_ControlsEnabled(self) = 0;
    S::f_ScriptedTime(self) = AI_EvalFunc_TIMEGet_C();
    S::i_BehaviourMode(self) = kScriptedMode;
    S::i_BehaviourState(self) = kScriptedState;
    AI_EvalFunc_AITrackChange_C(2, refs.Function(0));
}

// Reads the type in two ways: by bits for the action list, by exact value for the offset. Type 4
// gets the low list and offset (0, -0.65, 1.4); type 5 also gets the low list, but matches no grip
// and keeps the previous offset.
void Vantor_fn_SetHangType(OBJ_tdst_GameObject *hero, int32_t type) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    const int32_t *actions = type & kLowHangBits ? kLowHang : type & kHighHangBits ? kHighHang : nullptr;
    if (actions)
        for (size_t i = 0; i < std::size(kHangSlots); ++i)
            S::i32(self, kHangSlots[i]) = actions[i];
    else
        AIModel_Trace("Invalid hang type");
    for (const Grip &grip : kGrips)
        if (grip.type == type)
            S::v_HangOffset(self) = grip.offset;
    S::i_HangType(self) = type;
}

// The subtype must match exactly, unlike the bit test for hangs. A value that is neither pole nor
// rope leaves the slots alone, yet is still stored.
void Vantor_fn_SetClimbSubtype(OBJ_tdst_GameObject *hero, int32_t subtype) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    const int32_t *actions = subtype == kPoleSubtype ? kPoleClimb : subtype == kRopeSubtype ? kRopeClimb : nullptr;
    if (actions) {
        // Slots 7 and 8 depend on what was set before: a switch from pole to rope leaves them at
        // 234 and 235, since the rope list holds kKeep there.
        for (size_t i = 0; i < std::size(kClimbSlots); ++i)
            if (actions[i] != kKeep)
                S::i32(self, kClimbSlots[i]) = actions[i];
    } else {
        AIModel_Trace("Bad climb subtype");
    }
    S::i_ClimbSubtype(self) = subtype;
}

void Vantor_fn_LeaveAction222(OBJ_tdst_GameObject *hero) {
    S::Procedure scope(hero);
    if (AI_EvalFunc_ACTPlayerActionGet_C(hero) == kLeaveAction)
        AI_EvalFunc_ACTPlayerStop_C(hero, 2);
}

// The stance doubles as a guard: clearing it makes a second call do nothing until the stance is
// entered again.
void Vantor_fn_FlushPendingAction(OBJ_tdst_GameObject *hero, int32_t action) {
    S::Procedure scope(hero);
    if (!S::b_CombatStance(Self()))
        return;
    AI_EvalFunc_ACTPlayerActionSet_C(hero, action);
    S::b_CombatStance(Self()) = 0;
}

void Vantor_fn_iGetLeanAction(OBJ_tdst_GameObject *hero, int32_t *out) {
    S::Procedure scope(hero);
    *out = kUpright;
    // The default is written before the body is looked up, so the early return still hands back an
    // action.
    OBJ_tdst_GameObject *body = AIModel_ResolveRef(S::o_Body(Self()));
    if (!body)
        return; // no body leans
    MATH_tdst_Vector bodySide, side;
    AI_EvalFunc_OBJAxisGetB_C(body, &bodySide);
    AI_EvalFunc_OBJAxisGetB_C(hero, &side);
    // The body's negated side axis is measured against straight down, about the hero's side axis,
    // and the sign of the angle gives the direction of the lean. The limit is about 30 degrees:
    // 0.6 gives 363, -0.6 gives 364, and 0.5 either way stays 362.
    const MATH_tdst_Vector a{-bodySide.x, -bodySide.y, -bodySide.z}, down{0.0f, 0.0f, -1.0f};
    const float angle = AI_EvalFunc_MATHVecAngle_C(&a, &down, &side);
    if (angle > kLeanLimit)
        *out = kLeanForward;
    else if (angle < -kLeanLimit)
        *out = kLeanBack;
}

// The soldier's targeting: the vectors to and from its target, the point it
// faces and its turn towards it, its place in the layout round the target,
// its attack permission, the state word's clearing and the walk along a line
// of grid cells.
#include <array>
#include <cmath>

#include "GlobalStateLayout.h"
#include "VellManLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIgrid.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/combat/CombatMgrWords.h"
#include "logic/combat/Enemy.h"
#include "logic/combat/EnemyBehaviour.h"
#include "logic/combat/EnemyState.h"
#include "logic/combat/MatrixLayout.h"
#include "logic/combat/VellManDecisions.h"
#include "logic/combat/VellManFrame.h"
#include "logic/combat/VellManQueries.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/Global.h"
#include "logic/shared/CombatActor.h"
#include "logic/shared/CombatDecisions.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"

namespace {

using S = SlotsVellMan;
using V = MATH_tdst_Vector;

// Keeps the soldier's relation to its target in its own slots and turns it towards what it should
// face. VellEnemy_fn_UpdateTargetVectors stores the target, the vectors both ways and the grid
// cells; the layout, permission and state word procedures then start from that stored target.
// VellEnemy_fn_SetAttackSource leaves a wanted direction that VellMan_fn_TurnTowardsFacing
// approaches a fraction at a time. VellMan_fn_UpdateLayoutPoint stores the layout row, which both
// the turn factor and the attack permission read, so a stale row changes both. The grid walk
// stands apart and works from its arguments alone.
constexpr V kUp{0.0f, 0.0f, 1.0f};
constexpr int32_t kPlaceEverything = 63, kNoSlot = -1;
constexpr float kLayoutNudge = 0.0001f;
// The turn: factors in motion and standing, the fall of the turn speed per second.
constexpr float kComboTurn = 2.0f, kSlotTurnMoving = 1.5f, kReactionTurn = 1.2f, kMovingTurn = 1.3f,
                kSlotTurnStanding = 1.1f, kStandingTurn = 1.0f, kTurnFall = 90.0f;
constexpr int32_t kReactionBit = 0x1000000, kScriptMessage = 7, kScriptStop = 10, kScriptStart = 2;
constexpr int32_t kStoppedDecision = 110, kStoppedStance = 16;
// The permission: the gauge wraps at 100.
constexpr float kGaugeWrap = 100.0f;
// The state word: how long it lasts, the contact filter and the bits that keep it on contact.
constexpr float kStateWordLife = 3.0f;
constexpr int32_t kContactFilter = 64, kStateOpen = 0x40000000, kStateClosed = 0x8000000;
// The walk along the grid.
constexpr float kWalkFirst = 1.5f, kWalkStep = 0.75f;
constexpr V kWalkAside{5.0f, 5.0f, 0.0f};
constexpr int32_t kCellLocked = 0x20, kCellBlocked = 0x18;

enum { kTargetingKeyCombat, kKeyGlobalState, kKeyFighting, kTargetingKeys };
// The rows must stay in the order of the enum above, since lookups go by index.
RefCache<kTargetingKeys> g_targetingRefs(std::array<AIModel_tdst_Key, kTargetingKeys>{{{'(', AIModel_C_Key_CombatManager},
                                                            {'(', AIModel_C_Key_GlobalState},
                                                            {'\'', VellMan_C_MeleeDecisionKey}}});

V TargetingSub(const V &a, const V &b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V TargetingUnit(const V &v) {
    V out{};
    Vec3_Normalize(&out, &v);
    return out;
}
V TargetingFlatUnit(const V &v) { return TargetingUnit({v.x, v.y, 0.0f}); }
// The sign is dropped, so the result tells how far apart two directions are but not to which side.
float AngleAboutUp(const V &from, const V &to) { return std::fabs(AI_EvalFunc_MATHVecAngle_C(&from, &to, &kUp)); }

OBJ_tdst_GameObject *TargetingCombat() {
    g_targetingRefs.Refresh();
    return g_targetingRefs.Object(kTargetingKeyCombat);
}

// The target's position lies in three words the combat actor names one by one.
void StoreTargetPosition(AI_tdst_Instance *self, const V &p) {
    S::mf_TargetPosX(self) = p.x;
    S::mf_TargetPosY(self) = p.y;
    S::mf_ReferenceHeight(self) = p.z;
}

// The turn factor by the motion, the action, the layout slot and the reaction.
float TurnFactor(OBJ_tdst_GameObject *soldier, AI_tdst_Instance *self) {
    // Without a combat manager the slot test stays 0, and the factor falls back to the plain
    // moving or standing one.
    int32_t moving = 0, combo = 0, slotTest = 0;
    CombatActor_fn_bIsInMotion(soldier, &moving);
    CombatActor::fni_IsActionInList(soldier, &combo, AI_EvalFunc_ACTCurrentActionGet_C(soldier));
    if (OBJ_tdst_GameObject *combat = TargetingCombat())
        CombatMgr_fn_bTestLayoutSlot(combat, &slotTest, S::mo_Target(self), S::mi_LayoutRow(self));
    // A side effect of asking for the factor: the slot records whether this turn happens in
    // motion.
    S::mi_TurningInMotion(self) = moving ? 1 : 0;
    // A listed action wins over motion and slot, so the factor is 2.0 even for a soldier standing
    // still.
    if (combo) return kComboTurn;
    if (!moving) return slotTest ? kSlotTurnStanding : kStandingTurn;
    if (slotTest) return kSlotTurnMoving;
    // The lower 1.2 needs both a hit reaction and its state bit; with just one of them the soldier
    // turns at 1.3.
    return S::mi_HitReaction(self) && (S::mi_StateBits(self) & kReactionBit) ? kReactionTurn : kMovingTurn;
}

bool AskedToStop(OBJ_tdst_GameObject *soldier) {
    return AI_EvalFunc_MSGFind_C(soldier, kScriptMessage, kScriptStop) >= 0 ||
           AI_EvalFunc_MSGFind_C(soldier, kScriptMessage, kScriptStart) >= 0;
}

bool TargetingWalkable(const V &p) {
    // Tested first, so that no cell is read for a point outside the grid.
    if (!AI_EvalFunc_GRIDPosIsOnGrid_C(&p)) return false;
    const int32_t cell = AI_EvalFunc_GRIDCellGet_C(&p);
    // The locked bit alone refuses a cell, but the blocked mask needs both its bits: 0x08 or 0x10
    // alone can be walked on, 0x18 cannot.
    return !(cell & kCellLocked) && (cell & kCellBlocked) != kCellBlocked;
}

} // namespace

// A null target clears the vectors, the cells and the attack zone. The target slot still holds the
// previous target until the last line, and both branches depend on that.
void VellEnemy_fn_UpdateTargetVectors(OBJ_tdst_GameObject *soldier, OBJ_tdst_GameObject *target) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    if (target) {
        const V at = VectorOps::PositionOf(target), own = S::mv_Position(self);
        V sight{};
        AI_EvalFunc_OBJSightGet_C(target, &sight);
        StoreTargetPosition(self, at);
        S::mv_TargetSight(self) = sight;
        const V to = TargetingSub(at, own), away = TargetingSub(own, at);
        S::mv_ToTarget(self) = to;
        S::mv_ToTargetFlat(self) = TargetingFlatUnit(to);
        S::mv_ToTargetDir(self) = TargetingUnit(to);
        S::mv_AwayFromTarget(self) = away;
        // Must be filled before the zone test below, which receives this slot by pointer.
        S::mv_OtherSight(self) = TargetingFlatUnit(away);
        S::mv_FromTarget(self) = TargetingUnit(away);
        int32_t zone = 0;
        CombatActor::fn_ClassifyAttackZone(soldier, &zone, &sight, &S::mv_OtherSight(self));
        // A new target makes the old place meaningless, so point and row are reset; the same
        // target keeps both from call to call.
        if (AIModel_ResolveRef(S::mo_Target(self)) != target) {
            S::mv_LayoutPoint(self) = {};
            S::mi_LayoutRow(self) = kNoSlot;
        }
        // Copied before the snap overwrites the cell, otherwise the previous and the present cell
        // would always be equal.
        S::mv_PreviousTargetCell(self) = S::mv_TargetCell(self);
        AI_EvalFunc_GRIDPosSnap_C(&at, &S::mv_TargetCell(self));
    } else {
        g_targetingRefs.Refresh();
        OBJ_tdst_GameObject *state = g_targetingRefs.Object(kKeyGlobalState);
        AI_tdst_Instance *stateVars = state ? AI_InstanceOf(state) : nullptr;
        OBJ_tdst_GameObject *combat = g_targetingRefs.Object(kTargetingKeyCombat);
        // The layout is left on behalf of the old target, so this has to run while the slot still
        // names it.
        if (stateVars && SlotsGlobalState::mi_CompanionFights(stateVars) && combat &&
            AIModel_ResolveRef(S::mo_Target(self)))
            CombatMgr_fn_LeaveLayout(combat, S::mo_Target(self), AIModel_Ref(soldier));
        StoreTargetPosition(self, {});
        S::mv_TargetSight(self) = S::mv_ToTarget(self) = S::mv_ToTargetFlat(self) = S::mv_ToTargetDir(self) = {};
        S::mv_AwayFromTarget(self) = S::mv_OtherSight(self) = S::mv_FromTarget(self) = {};
        S::mv_PreviousTargetCell(self) = S::mv_TargetCell(self) = {};
        S::mi_AttackZone(self) = 0;
    }
    // Stored last: the change test and the leaving of the layout above both need the former value.
    S::mo_Target(self) = AIModel_Ref(target);
}

void VellEnemy_fn_SetAttackSource(OBJ_tdst_GameObject *soldier, const MATH_tdst_Vector *point) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    S::mv_FacePoint(self) = *point;
    // The height difference is dropped, so a point straight above or below the soldier counts as
    // no direction at all.
    const V own = S::mv_Position(self), v{point->x - own.x, point->y - own.y, 0.0f};
    if (!Vec3_IsNull(&v)) {
        S::mv_WantedDirection(self) = TargetingUnit(v);
        S::mf_WantedAngle(self) = AngleAboutUp(S::mv_Facing(self), v);
    } else {
        // With no usable direction the soldier takes the vector away from its target, or without a
        // target its present facing, and the wanted angle keeps its old value. The away vector is
        // not of unit length; the turn normalises it.
        S::mv_WantedDirection(self) = S::mo_Target(self) ? S::mv_AwayFromTarget(self) : S::mv_Facing(self);
    }
}

// Raises or lowers a turn speed, then moves the facing by the fraction dt times speed of the
// remaining arc. With a move speed of 4 and a factor of 1.3 the speed tops out at 5.2, so a frame
// of 0.02 s covers about a tenth of what is left.
void VellMan_fn_TurnTowardsFacing(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    int32_t hits = 0;
    Enemy_fn_HasHits(soldier, &hits);
    // Leaves before anything is written, so turn speed, boost and wanted angle stay frozen
    // meanwhile.
    if (Global::fn_IsPaused() || AskedToStop(soldier) || hits) return;
    const float h = TurnFactor(soldier, self), dt = AI_EvalFunc_TIMEGetDt_C();
    S::mf_TurnFactor(self) = h;
    // The factor scales both the top speed and the gain per second, so a higher one also reaches
    // its top sooner in proportion to the gain.
    const float most = S::mf_MoveSpeed(self) * h, gain = S::mf_SpeedFactor2(self) * h;
    float &boost = S::mf_TurnBoost(self);
    if (S::mi_DecisionCode(self) == kStoppedDecision && S::mi_Stance(self) == kStoppedStance) boost = 0.0f;
    boost = std::fmax(boost - dt, 0.0f);
    float &speed = S::mf_TurnSpeed(self);
    const V sight = S::mv_Facing(self);
    const bool toDestination = S::mi_DestinationPending(self) == 1;
    V s = sight;
    bool turns = true;
    // The change value is rounded first, so 0.4 counts as none and 0.6 as a drive. Without a drive
    // the speed falls by 90 per second while the turn goes on: from 5.2 with frames of 0.02 s it
    // goes to 3.4, 1.6 and 0. Once at 0, just a pending destination still enters the turn below.
    if (std::nearbyint(S::mf_ChangeValue(self)) != 0.0f || boost != 0.0f)
        speed = std::fmin(speed + dt * gain, most);
    else if (speed > 0.0f)
        speed = std::fmax(speed - kTurnFall * dt, 0.0f);
    else
        turns = toDestination;
    if (turns) {
        // Held at 1 so that a long frame ends on the goal instead of passing it.
        const float f = std::fmin(dt * speed, 1.0f);
        S::mf_TurnStep(self) = f;
        const AI_tdst_Message &destination = S::mm_Destination(self);
        // A pending destination takes precedence over the wanted direction; its message carries a
        // point, so the soldier's position is subtracted to get a direction.
        const V goal = toDestination ? TargetingFlatUnit(TargetingSub({destination.af_Vector1[0], destination.af_Vector1[1],
                                                      destination.af_Vector1[2]},
                                                     S::mv_Position(self)))
                                     : TargetingUnit(S::mv_WantedDirection(self));
        AI_EvalFunc_MATHVecSlerp_C(&sight, &goal, f, &s);
        // A null result has no direction to face, so the old facing is kept.
        if (!Vec3_IsNull(&s)) {
            const V flat = TargetingFlatUnit(s);
            Enemy_TurnSightKeepingSpeed(soldier, TargetingFlatUnit(sight), flat);
            S::mv_Facing(self) = flat;
        }
    }
    const V wanted = S::mv_WantedDirection(self);
    // Measured after the turn and against the wanted direction, even when the turn went towards a
    // destination. A null vector on either side gives 0.
    S::mf_WantedAngle(self) = Vec3_IsNull(&s) || Vec3_IsNull(&wanted) ? 0.0f : AngleAboutUp(s, wanted);
}

void VellMan_fn_UpdateLayoutPoint(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *combat = TargetingCombat();
    if (!AIModel_ResolveRef(S::mo_Target(self)) || !combat) return;
    // The manager keeps the result of this placement, and the getters below name no soldier.
    // Another placement in between would give them someone else's answer.
    MatrixLayout_fn_PlaceActor(combat, S::mo_Target(self), AIModel_Ref(soldier), kPlaceEverything);
    int32_t slot = kNoSlot;
    MatrixLayout_fn_GetPlacedSlotIndex(combat, &slot);
    S::mi_LayoutRow(self) = slot;
    const V own = S::mv_Position(self);
    if (slot == kNoSlot) {
        const V away = S::mv_AwayFromTarget(self);
        // Without a slot the point is practically where the soldier stands, shifted from its
        // target by 0.0001 of the away vector.
        Vec3_AddScaled(&S::mv_LayoutPoint(self), &own, &away, kLayoutNudge);
        return;
    }
    V first{}, second{};
    CombatMgr_fn_GetLayoutPoint1(combat, &first);
    CombatMgr_fn_GetLayoutPoint2(combat, &second);
    // The middle between the slot's two points.
    const V point{(first.x + second.x) * 0.5f, (first.y + second.y) * 0.5f, (first.z + second.z) * 0.5f};
    S::mv_LayoutPoint(self) = point;
    MatrixLayout_fn_GetPlacedValue(combat, &S::mf_Distance2(self));
    float ratio = 0.0f;
    MatrixLayout_fn_GetPlacedRatio(combat, &ratio);
    // Centres the ratio on 0, and its sign becomes the sign of the layout distance: 0.75 gives
    // 0.25 and a positive distance, 0.2 gives -0.3 and a negative one. Exactly 0.5 counts as
    // positive.
    S::mf_Distance1(self) = ratio - 0.5f;
    const float side = S::mf_Distance1(self) < 0.0f ? -1.0f : 1.0f;
    S::mf_LayoutDistance(self) = side * Vec3_Distance(&own, &point);
    MatrixLayout_fn_GetPlacedSide(combat, &S::mf_SidePreference(self));
    CombatActor::VellEnemy_fn_UpdateLayoutBands(soldier);
}

void VellMan_fn_UpdateAttackPermission(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    // This lookup also refreshes the reference table, which the function lookup on the next line
    // relies on.
    OBJ_tdst_GameObject *combat = TargetingCombat();
    const bool fighting = self->apst_TrackFunction[2] && self->apst_TrackFunction[2] == g_targetingRefs.Function(kKeyFighting);
    // A failed condition withdraws the permission at once, without waiting for the period. The row
    // must be exactly 0, so a soldier without a slot (-1) is refused too.
    if (!S::mi_CanStrikeFromPlace(self) || !AIModel_ResolveRef(S::mo_Target(self)) || S::mi_SpecialState(self) ||
        S::mi_LayoutRow(self) != 0 || !fighting ||
        !AI_EvalFunc_TIMEElapsed_C(S::mf_BlockStart(self), S::mf_BlockHold(self))) {
        S::mi_AttackPermission(self) = 0;
        return;
    }
    // Between two evaluations the last answer stands.
    if (!AI_EvalFunc_TIMEElapsed_C(S::mf_PermissionTime(self), S::mf_PermissionPeriod(self))) return;
    float r = S::mf_Gauge2(self);
    if (r >= kGaugeWrap) r = AI_EvalFunc_MATHFloatMod_C(r, kGaugeWrap);
    CombatActor::VellEnemy_fn_AddAggression(soldier);
    float pressure = 0.0f;
    if (combat) CombatMgr_fn_GetTargetPressure(combat, &pressure, S::mo_Target(self), S::mi_TargetBehaviour(self));
    const float base = S::mf_PermissionBase(self);
    // The seconds that must have passed since the last combo; a fuller gauge and more pressure
    // shorten them. With a base of 3, a gauge of 50 and a pressure of 0.25 it is 3 - 1 - 0.75 =
    // 1.25 s.
    const float limit = std::fmax(base - 2.0f * r / kGaugeWrap - pressure * base, 0.0f);
    S::mi_AttackPermission(self) = AI_EvalFunc_TIMEElapsed_C(S::mf_LastComboTime(self), limit) ? 1 : 0;
    S::mf_PermissionTime(self) = AI_EvalFunc_TIMEGet_C();
}

void VellMan_fn_ClearStateWord(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *target = AIModel_ResolveRef(S::mo_Target(self));
    // Without a target, or once the three seconds are over, the word is cleared whatever its bits
    // say.
    if (target && !AI_EvalFunc_TIMEElapsed_C(S::mf_StateWordTime(self), kStateWordLife)) {
        const uint32_t word = uint32_t(S::mi_ComboState(self));
        const bool touched = AI_EvalFunc_COLReportExists_C(target, kContactFilter) != 0;
        // Within its life the word goes early just when the target reports contact, the open bit
        // is set and the closed bit is not; otherwise it stays.
        if (!(touched && (word & kStateOpen) && !(word & kStateClosed))) return;
    }
    S::mf_StateWordTime(self) = AI_EvalFunc_TIMEGet_C();
    S::mi_ComboState(self) = 0;
    S::mi_CountersInRow(self) = 0;
}

// Samples the line from 1.5 units on in steps of 0.75 and answers with the last walkable sample
// before the first refused one. A free line of length 4 is tested at 1.5, 2.25, 3 and 3.75 and
// gives the point at 3.75. If the first sample is refused, or the line is no longer than 1.5, the
// answer is the start, which is itself not tested.
void VellMan_fn_WalkLineOnGrid(OBJ_tdst_GameObject *soldier, MATH_tdst_Vector *out, int32_t, int32_t,
                               const MATH_tdst_Vector *start, const MATH_tdst_Vector *end) {
    S::Procedure scope(soldier);
    const V from = *start;
    V to = *end;
    // Equal ends would leave no line to walk, so the end is moved 5 units along x and y, giving a
    // length of about 7.07.
    if (AIModel_VecEqual(&from, &to)) Vec3_AddInPlace(&to, &kWalkAside);
    const float length = Vec3_Distance(&from, &to);
    V answer = from;
    for (float t = kWalkFirst; t < length; t += kWalkStep) {
        V p{};
        Vec3_Lerp(&p, &from, &to, t / length);
        // Stops here rather than skipping the sample, so the answer never lies beyond an obstacle
        // that was found.
        if (!TargetingWalkable(p)) break;
        answer = p;
    }
    *out = answer;
}

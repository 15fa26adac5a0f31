/*
 * Decides, for one enemy at a time, whether it may attack, which distance class and attack zone
 * apply, whether it strafes or moves, and when it changes stance. The answers stay in the actor's
 * slots, where other procedures read them: fn_ClassifyAttackZone loads the zone's bonuses and sets
 * the gauge rates, and fn_UpdateMayAttack steps the gauge at that rate. fn_FollowPathStep sets
 * mi_NoStrafe, which fn_DecideStrafe and fn_KeepOnFreeCell obey. Those two restore the actor's
 * grid cell before their grid tests and mark it again afterwards.
 */
#include "logic/combat/VellManPath.h"
#include "logic/combat/VellManPlacement.h"
#include "logic/shared/CombatDecisions.h"

#include <cmath>

#include "CombatActorLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIgrid.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AInetwork.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/combat/CombatManager.h"
#include "logic/combat/CombatMgr.h"
#include "logic/combat/CombatOrder.h"
#include "logic/combat/Enemy.h"
#include "logic/combat/VellManDefence.h"
#include "logic/combat/VellManFrame.h"
#include "logic/combat/VellManPredicates.h"
#include "logic/combat/VellManQueries.h"
#include "logic/combat/VellManVisuals.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/CombatActor.h"
#include "logic/shared/Global.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"

namespace CombatActor {

namespace {

using S = SlotsCombatActor;
using Vec = MATH_tdst_Vector;

constexpr float kNear = 0.2f, kMid = 0.35f, kFar = 9999.0f, kNone = -1.0f;
constexpr float kFrontDot = 0.707107f, kZoneCross = 0.785398f;
// For cells one unit wide the first is just over half a side (0.5) and the last just over half a
// diagonal (0.7071), so a move or search of that length from the centre gets past the cell's edge.
constexpr float kBeyondHalfCell = 0.50005f, kSearchStep = 0.01f, kSearchReach = 0.7073f;
// kBlockedFlag and kBlocked are the same number used in two ways: Blocked tests it as a bit among
// others, while comparisons with kBlocked need the whole cell value to be 32.
constexpr int32_t kBlockedFlag = 0x20, kBlocked = 32, kStance = 512, kForcedAttack = 0x20000;
constexpr int32_t kNoPath = 0x800000, kStrafeEnabled = 0x20, kMayStrafeBack = 0x1000;
constexpr int32_t kLeaveStanceAction = 113, kEnterStanceAction = 114;
constexpr float kStrafeReach = 3.0f, kLevel = 0.3f;

enum { kCombatDecisionsKeyGlobal, kKeyCombat, kKeyBlockedTrack };
RefCache<3> g_combatDecisionsRefs({{{'(', AIModel_C_Key_Global},
                     {'(', AIModel_C_Key_CombatManager},
                     {'\'', C_AttackBlockedTrackKey}}});

bool CombatDecisionsCinematicRuns() {
    g_combatDecisionsRefs.Refresh();
    int32_t positive = 0;
    if (OBJ_tdst_GameObject *global = g_combatDecisionsRefs.Object(kCombatDecisionsKeyGlobal)) Global::fni_IsCounterPositive(global, &positive);
    return positive != 0;
}

int32_t Ask(void (*query)(OBJ_tdst_GameObject *, int32_t *), OBJ_tdst_GameObject *object) {
    int32_t out = 0;
    if (object) query(object, &out);
    return out;
}

// The soldier's block test without its margin.
bool CanBlock(OBJ_tdst_GameObject *actor) {
    int32_t out = 0;
    Enemy_fn_CanBlock(actor, &out, 0);
    return out != 0;
}

float CrossZ(const Vec &a, const Vec &b) { return a.x * b.y - a.y * b.x; }

// The horizontal direction from a to b, normalised; zero when b stands over a.
Vec CombatDecisionsFlat(const Vec &a, const Vec &b) {
    const float dx = b.x - a.x, dy = b.y - a.y, length = std::sqrt(dx * dx + dy * dy);
    return length > 0.0f ? Vec{dx / length, dy / length, 0.0f} : Vec{};
}

Vec Snap(const Vec &p) {
    Vec c{};
    AI_EvalFunc_GRIDPosSnap_C(&p, &c);
    return c;
}

bool Blocked(const Vec &p) { return (AI_EvalFunc_GRIDCellGet_C(&p) & kBlockedFlag) != 0; }

// Moves the actor just beyond half a cell from the centre c, on the line from
// c through the point; false (and no move) when the point is the centre.
bool CombatDecisionsPushOff(OBJ_tdst_GameObject *actor, const Vec &c, const Vec &point, float z) {
    const float dx = c.x - point.x, dy = c.y - point.y;
    // Scaling by the larger axis offset puts that axis at 0.50005 and so crosses the nearest side
    // of the cell: centre (2, 3) and point (2.2, 3.1) give k = 2.50025 and a new position of
    // (2.50005, 3.250025).
    const float reach = std::fmax(std::fabs(dx), std::fabs(dy));
    if (reach == 0.0f) return false;
    const float k = kBeyondHalfCell / reach;
    const Vec moved{c.x - k * dx, c.y - k * dy, z};
    AI_EvalFunc_OBJPosSet_C(actor, &moved);
    return true;
}

void LoadZone(int32_t zone) {
    AI_tdst_Instance *self = Self();
    struct Params {
        float bonus, gauge, gaugeBonus;
    } p{};
    if (zone == 1) p = {S::mf_FrontBonus(self), S::mf_FrontGauge(self), S::mf_FrontGaugeBonus(self)};
    if (zone == 2) p = {S::mf_SideBonus(self), S::mf_SideGauge(self), S::mf_SideGaugeBonus(self)};
    if (zone == 3) p = {S::mf_BackBonus(self), S::mf_BackGauge(self), S::mf_BackGaugeBonus(self)};
    // The zone's bonus counts only if the stance is 512 at the moment the zone is loaded; the
    // other two values apply in any stance.
    S::mf_GaugeBonus(self) = S::mi_Stance(self) == kStance ? p.bonus : 0.0f;
    S::mf_ZoneGauge(self) = p.gauge;
    S::mf_ZoneGaugeBonus(self) = p.gaugeBonus;
}

void CombatDecisionsStrafe(OBJ_tdst_GameObject *actor, bool left, const Vec &p, const Vec &f) {
    AIModel_Trace(left ? "AI Action Request: Strafe Left" : "AI Action Request: Strafe Right");
    const Vec local{left ? 1.0f : -1.0f, 0.0f, 0.0f};
    Vec world{};
    AI_EvalFunc_MATHVecTransform_C(actor, &local, &world);
    const Vec point = VectorOps::Add(p, world);
    if (OBJ_tdst_GameObject *combat = g_combatDecisionsRefs.Object(kKeyCombat))
        fn_SendMessage9345(combat, S::mo_WeaponOwner(Self()), &point, &f);
    S::mi_Strafing(Self()) = 1;
}

void Move(OBJ_tdst_GameObject *actor, const Vec &target) {
    OBJ_tdst_GameObject *combat = g_combatDecisionsRefs.Object(kKeyCombat);
    if (!AI_EvalFunc_AIEvery5Frames_C(actor) || !combat || !Ask(CombatActor_fn_bIsAvailable, combat)) return;
    int32_t path = -1;
    Enemy_fn_CheckPathTo(actor, &path, &target);
    if (path != -1) S::mi_Strafing(Self()) = 1;
}

// The rays behind the actor: the wall every fifth frame, the floor every tenth.
void ProbeBehind(OBJ_tdst_GameObject *actor, const Vec &p, const Vec &f) {
    // Frames that do not probe keep the earlier results. The point and distance are written only
    // on a hit, so they describe the latest probe only while the matching flag is set.
    if (!AI_EvalFunc_AIEvery5Frames_C(actor)) return;
    AI_tdst_Instance *self = Self();
    const Vec wallFrom = VectorOps::Add(p, {0.0f, 0.0f, 0.2f}), wallReach{-4.0f * f.x, -4.0f * f.y, -4.0f * f.z};
    S::mi_WallBehind(self) = AI_EvalFunc_COLRayCast_C(actor, &wallFrom, &wallReach, -1, 0, 0, 1) != nullptr;
    if (S::mi_WallBehind(self)) {
        AI_EvalFunc_COLRayHitPointGet_C(actor, &S::mv_WallBehindPoint(self));
        S::mf_WallBehindDistance(self) = VectorOps::Distance(S::mv_WallBehindPoint(self), p);
    }
    if (!AI_EvalFunc_AIEveryOtherFrame_C(actor)) return;
    const Vec floorFrom = VectorOps::AddScaled(p, f, -2.0f), floorReach{0.0f, 0.0f, -4.0f};
    S::mi_FloorBehind(self) = AI_EvalFunc_COLRayCast_C(actor, &floorFrom, &floorReach, -1, 0, 0, 1) != nullptr;
    if (S::mi_FloorBehind(self)) {
        AI_EvalFunc_COLRayHitPointGet_C(actor, &S::mv_FloorBehindPoint(self));
        S::mf_FloorBehindDistance(self) = VectorOps::Distance(S::mv_FloorBehindPoint(self), p);
    }
}

enum class Choice { Nothing, Move, Left, Right };

// The strafe decision; target is the best target position it was taken towards.
Choice ChooseStrafe(OBJ_tdst_GameObject *actor, const Vec &p, const Vec &f, Vec &target) {
    AI_tdst_Instance *self = Self();
    const float side = CrossZ(f, S::mv_SideAxis(self));
    const Vec aheadDirection = CombatDecisionsFlat(p, Snap(VectorOps::Add(p, f)));
    const float aheadSign = CrossZ(f, aheadDirection);
    const Vec two = VectorOps::AddScaled(p, f, 2.0f), three = VectorOps::AddScaled(p, f, 3.0f);
    const int32_t c2 = AI_EvalFunc_GRIDCellGet_C(&two), c3 = AI_EvalFunc_GRIDCellGet_C(&three);
    Enemy_fn_GetBestTargetPosition(actor, AIModel_ResolveRef(S::mo_ZoneReference(self)), &target);
    ProbeBehind(actor, p, f);
    const float h = S::mf_ReferenceHeight(self) - p.z;

    if (VectorOps::Distance(target, p) > kStrafeReach) return Choice::Move;
    const bool canBlock = CanBlock(actor);
    if (canBlock && (S::mi_BehaviourFlags(self) & kMayStrafeBack)) {
        // Within 0.3 of the same height nothing is done, a reference higher than that calls for a
        // move, and only one lower by more than 0.3 reaches the floor and wall tests.
        if (h > kLevel) return Choice::Move;
        if (h >= -kLevel) return Choice::Nothing;
        if (S::mi_FloorBehind(self) == 0 || c3 == kBlocked) return Choice::Move;
        // A blocked cell two units ahead raises the room needed behind: with a wall 2.5 units back
        // the choice is Move if that cell is blocked and Nothing if it is not.
        const float wallRoom = c2 == kBlocked ? 3.0f : 2.0f;
        if (S::mi_WallBehind(self) == 0 || S::mf_WallBehindDistance(self) > wallRoom) {
            AIModel_Trace("AI Action Request: Jump Foward");
            return Choice::Nothing;
        }
        return Choice::Move;
    }
    if (canBlock) {
        const bool leftBlocked = S::mi_LeftCell(self) == kBlocked, rightBlocked = S::mi_RightCell(self) == kBlocked;
        if (!leftBlocked && !rightBlocked) return side < 0.0f ? Choice::Left : Choice::Right;
        if (leftBlocked && !rightBlocked) return Choice::Right;
        if (!leftBlocked && rightBlocked) return Choice::Left;
        return Choice::Move;
    }
    const int32_t index = S::mi_PathIndex(self);
    if (index == -1) return Choice::Move;
    const Vec toPath = CombatDecisionsFlat(p, S::av_PathPoints(self, index));
    if (toPath.x == 0.0f && toPath.y == 0.0f) return Choice::Nothing;
    // Moves only when the path point and the cell ahead lie on opposite sides of the facing: -0.3
    // against 0.2 gives Move, -0.3 against -0.1 gives Nothing. A cross product of 0 counts as the
    // positive side.
    return (CrossZ(f, toPath) < 0.0f) != (aheadSign < 0.0f) ? Choice::Move : Choice::Nothing;
}

} // namespace

// The tests run in order of rank and the first that settles the matter returns. An open attack
// window therefore wins even over a script, while the forced-attack flag wins over the blocked
// track and the timers but not over a script or a gauge base of 0.
void fn_UpdateMayAttack(OBJ_tdst_GameObject *actor) {
    S::Procedure scope(actor);
    g_combatDecisionsRefs.Refresh();
    AI_tdst_Instance *self = Self();
    int32_t &may = S::mi_MayAttack(self);
    // The soldier's attack test is asked without a blow: a damage of 0.
    int32_t window = 0;
    Enemy_fn_TestAttackWindow(actor, &window, 0.0f);
    if (window) {
        may = 1;
        return;
    }
    OBJ_tdst_GameObject *target = AIModel_ResolveRef(S::mo_Target(self));
    if (target && target == AI_EvalFunc_AIGlobalGet_C(1)) {
        may = 0;
        return;
    }
    OBJ_tdst_GameObject *combat = g_combatDecisionsRefs.Object(kKeyCombat);
    if (S::mi_Scripted(self) || Ask(CombatManager_fn_bIsOwnerGlobalActor, combat) ||
        Ask(CombatManager_fn_GetState, combat) || S::mf_GaugeBase(self) == 0.0f) {
        may = 0;
        return;
    }
    if (S::mi_ActorFlags(self) & kForcedAttack) {
        may = 1;
        return;
    }
    AI_tdst_Function *blockedTrack = g_combatDecisionsRefs.Function(kKeyBlockedTrack);
    if (blockedTrack && AI_EvalFunc_AITrackIs_C(3, blockedTrack)) {
        may = 0;
        return;
    }
    if (AI_EvalFunc_ACTNextItemTest_C(actor, 0x8000)) {
        may = 1;
        return;
    }
    if (Ask(Enemy_fn_IsTimeScaled, actor) ||
        !AI_EvalFunc_TIMEElapsed_C(S::mf_AttackWindowStart(self), S::mf_WindowDelayB(self))) {
        may = 0;
        return;
    }
    // Cleared once its delay has passed. The slot read next, mf_AttackWindowLength, is used as a
    // start time in spite of its name: while its own delay still runs, attacking is allowed
    // without the gauge.
    S::mf_AttackWindowStart(self) = 0.0f;
    if (!AI_EvalFunc_TIMEElapsed_C(S::mf_AttackWindowLength(self), S::mf_WindowDelayA(self))) {
        may = 1;
        return;
    }
    // The gauge decides: an attack is due each time it passes 100.
    may = 0;
    if (!AI_EvalFunc_TIMEElapsed_C(S::mf_GaugeStepTime(self), S::mf_GaugePeriod(self))) return;
    float &gauge = S::mf_Gauge(self);
    // Wrapped just before the next step, not when it fills, so the excess carries over: at a rate
    // of 30, 90 becomes 120 and allows the attack, then the next step takes 20 to 50 and does not.
    if (gauge >= 100.0f) gauge = std::fmod(gauge, 100.0f);
    fn_StepGauge(actor);
    if (gauge >= 100.0f) may = 1;
    S::mf_GaugeStepTime(self) = AI_EvalFunc_TIMEGet_C();
}

void fn_ClassifyDistances(OBJ_tdst_GameObject *actor) {
    S::Procedure scope(actor);
    AI_tdst_Instance *self = Self();
    const float a = std::fabs(S::mf_Distance1(self)), b = std::fabs(S::mf_Distance2(self));
    const float first = a < kNear ? kNear : a < kMid ? kMid : a < kFar ? kFar : kNone;
    S::mf_DistanceClass(self) = first;
    auto draw = [] { return AI_EvalFunc_MATHRandInt_C(0, 3) != 0; };
    float second = kNone;
    // draw is reached only when the class tests before it hold, so no random number is spent
    // otherwise. If it fails with both distances near, the second class is 0.35; with a first
    // class of 0.35 it falls to 9999.
    if (b < kNear && first == kNear && draw())
        second = kNear;
    else if (b < kMid && ((first == kMid && draw()) || first == kNear))
        second = kMid;
    else if (b < kFar)
        second = kFar;
    S::mf_SecondDistanceClass(self) = second;
}

void fn_ClassifyAttackZone(OBJ_tdst_GameObject *actor, int32_t *out, const Vec *a, const Vec *b) {
    S::Procedure scope(actor);
    *out = 0;
    const float d = a->x * b->x + a->y * b->y + a->z * b->z, c = CrossZ(*a, *b);
    const bool level = c >= -kZoneCross && c <= kZoneCross;
    // For flat unit vectors this means front within 45 degrees, side from 45 to 135 and back
    // beyond that; a pair that fits none gives 0 and the old zone stays.
    const int32_t zone = d >= kFrontDot && level ? 1 : (d >= -kFrontDot && d <= kFrontDot) ? 2 : d < -kFrontDot && level ? 3 : 0;
    if (zone == 0 || zone == S::mi_AttackZone(Self())) return;
    S::mi_AttackZone(Self()) = zone;
    // Must come before the two rate calls, which add the bonuses written here. All three run only
    // on a change of zone, and out is 0 while the actor stays in the same one.
    LoadZone(zone);
    fn_SetGaugeRate(actor);
    fn_SetGauge2Rate(actor);
    *out = zone;
}

void fn_FollowPathStep(OBJ_tdst_GameObject *actor, OBJ_tdst_GameObject *from, OBJ_tdst_GameObject *to) {
    S::Procedure scope(actor);
    AI_tdst_Instance *self = Self();
    if (!to) {
        AIModel_Trace("AI Error: Cannout use an Empty Node");
        return;
    }
    if ((S::mi_ActorFlags(self) & kNoPath) || from == to) return;
    NET_tdst_Network *network = AI_EvalFunc_NETFirstGet_C(to);
    if (!network) return;
    OBJ_tdst_GameObject *root = Network_fn_Root(network);
    // Without a start node the step is taken to begin at to and lead to the next node of its
    // network.
    if (!from) {
        OBJ_tdst_GameObject *next = nullptr;
        if (root) Network_fn_GetNextNode(root, &next, to);
        if (!next) {
            AIModel_Trace("AI Error: Bad Node. Need a Valid Net Node");
            return;
        }
        from = to;
        to = next;
    }
    S::mf_PathStepTime(self) = AI_EvalFunc_TIMEGet_C();
    int32_t flags = 0;
    if (root) Network_fn_GetLinkFlags(root, &flags, from, to);
    S::mi_PathStepFlags(self) = flags;
    // The lowest link bit turns strafing off in fn_DecideStrafe and the blocked-cell handling off
    // in fn_KeepOnFreeCell; without a network root the flags are 0.
    S::mi_NoStrafe(self) = flags & 1;
    if (flags & 4) return;
    if (flags & 2)
        AIModel_Trace("AI DEVELOPMENT ERROR: Presentation Wait - In Construction. Talk to an engeneer");
    else if (flags & 0x10)
        AIModel_Trace("AI DEVELOPMENT ERROR: Presentation Wait Fight - In Construction. Talk to an engeneer");
}

void fn_KeepOnFreeCell(OBJ_tdst_GameObject *actor) {
    S::Procedure scope(actor);
    AI_tdst_Instance *self = Self();
    // This restore and the mark at the end form a pair round the grid tests, so a new early return
    // must not be placed between them.
    Enemy_fn_RestoreGridCell(actor);
    const int32_t behaviour = S::mi_BehaviourNumber(self);
    const Vec p = VectorOps::PositionOf(actor);
    if (behaviour != 13 && behaviour != 14 && !S::mi_NoStrafe(self) && Blocked(p)) {
        const Vec c = Snap(p);
        // Each step that cannot move (the actor stands on the line's end) gives way to the next.
        bool freed = CombatDecisionsPushOff(actor, c, p, p.z) && !Blocked(VectorOps::PositionOf(actor));
        if (!freed) {
            // The second try works from the midpoint of the old cell and the one the actor was
            // pushed into, which turns the move to the other axis: with c (2, 3), here (2.50005,
            // 3.25) and next (3, 3), k is 2.0002 and the actor goes to about (2.0001, 3.50005).
            const Vec here = VectorOps::PositionOf(actor), next = Snap(here);
            const Vec mid{(c.x + next.x) * 0.5f, (c.y + next.y) * 0.5f, 0.0f};
            const float dx = mid.x - here.x, dy = mid.y - here.y, reach = std::fmax(std::fabs(dx), std::fabs(dy));
            if (reach > 0.0f) {
                const float k = kBeyondHalfCell / reach;
                const Vec moved{c.x - k * dx, c.y - k * dy, p.z};
                AI_EvalFunc_OBJPosSet_C(actor, &moved);
                freed = !Blocked(moved);
            }
        }
        if (freed) {
            S::mv_LastFreePosition(self) = VectorOps::PositionOf(actor);
        } else {
            const Vec from = VectorOps::PositionOf(actor), direction = CombatDecisionsFlat(c, from);
            // The last free position is the fallback if the search finds nothing. The search goes
            // on from the actor's place, away from the centre, in steps of 0.01, about 70 at most.
            Vec found = S::mv_LastFreePosition(self);
            for (float length = kSearchStep; length < kSearchReach; length += kSearchStep) {
                const Vec tried = VectorOps::AddScaled(from, direction, length);
                if (AI_EvalFunc_GRIDCellGet_C(&tried) != kBlocked) {
                    found = tried;
                    break;
                }
            }
            AI_EvalFunc_OBJPosSet_C(actor, &found);
        }
        VellEnemy_fn_StorePlacement(actor);
    }
    Enemy_fn_MarkGridCell(actor);
}

void fn_DecideStrafe(OBJ_tdst_GameObject *actor) {
    S::Procedure scope(actor);
    g_combatDecisionsRefs.Refresh();
    AI_tdst_Instance *self = Self();
    const int32_t requested = S::mi_RequestedAction(self) & 0xffff;
    int32_t listed = 0;
    fni_IsActionInList(actor, &listed, requested);
    if (CombatDecisionsCinematicRuns() || S::mi_NoStrafe(self) == 1 || S::mi_Scripted(self) ||
        !AIModel_ResolveRef(S::mo_Target(self)) || requested == 23 || requested == 24 || requested == 27 ||
        requested == 28 || listed) {
        S::mi_Strafing(self) = 0;
        return;
    }
    Enemy_fn_RestoreGridCell(actor);
    if (S::mi_Strafing(self)) {
        if (S::mi_PathIndex(self) == -1) S::mi_Strafing(self) = 0;
    } else if ((S::mi_StrafeFlagsB(self) & kStrafeEnabled) || (S::mi_StrafeFlagsA(self) & kStrafeEnabled)) {
        const Vec p = S::mv_Position(self), f = S::mv_Facing(self);
        Vec target{};
        switch (ChooseStrafe(actor, p, f, target)) {
        case Choice::Left: CombatDecisionsStrafe(actor, true, p, f); break;
        case Choice::Right: CombatDecisionsStrafe(actor, false, p, f); break;
        case Choice::Move: Move(actor, target); break;
        case Choice::Nothing: break;
        }
    }
    Enemy_fn_MarkGridCell(actor);
}

void fn_UpdateAttackTimer(OBJ_tdst_GameObject *actor, int32_t flags, int32_t mode) {
    S::Procedure scope(actor);
    if (CombatDecisionsCinematicRuns()) return;
    AI_tdst_Instance *self = Self();
    if (!S::mi_AttackTimerEnabled(self) || S::mi_AttackTimerSuspended(self) ||
        !AI_EvalFunc_TIMEElapsed_C(S::mf_AttackDecisionTime(self), S::mf_AttackDelay(self)))
        return;
    // Mode 1 leaves the alternate stance and mode 0 enters it. Mode 2 becomes 1 for a scripted
    // actor; for others it becomes 1 if the actor cannot block, except that mi_SkipBlockTest at 1
    // makes it 0.
    if (mode == 2) {
        if (S::mi_Scripted(self))
            mode = 1;
        else
            mode = S::mi_SkipBlockTest(self) != 1 && !CanBlock(actor) ? 1 : 0;
    }
    if (S::mi_AltStance(self) && mode == 1) {
        // fn_SetAction adds 150 while mi_AltStance is set, so the flag is cleared before action
        // 113 and, in the other branch, set after action 114; both are played without the offset.
        S::mi_AltStance(self) = 0;
        if (flags) fn_SetAction(actor, kLeaveStanceAction);
        VellEnemy_fn_ChangeStance(actor);
    } else if (!S::mi_AltStance(self) && mode == 0) {
        if (flags) fn_SetAction(actor, kEnterStanceAction);
        S::mi_AltStance(self) = 1;
        VellEnemy_fn_ChangeStance(actor);
    }
    // Runs after the stance change because the range drawn depends on the stance, and also when
    // the stance stayed as it was.
    fn_RandomAttackDelay(actor, &S::mf_AttackDelay(self));
    S::mf_AttackDecisionTime(self) = AI_EvalFunc_TIMEGet_C();
}

void fn_UpdateActionTimer(OBJ_tdst_GameObject *actor) {
    S::Procedure scope(actor);
    AI_tdst_Instance *self = Self();
    if (!S::mi_AttackTimerEnabled(self)) return;
    if (S::mi_AltStance(self)) {
        // The zero delay takes away the wait so that the call can act now; mode 1 leaves the
        // stance and flags of 0 skip the transition action. During a cinematic the call returns
        // early and the alternate stance stays.
        S::mf_AttackDelay(self) = 0.0f;
        fn_UpdateAttackTimer(actor, 0, 1);
    } else {
        S::mf_AttackDecisionTime(self) = AI_EvalFunc_TIMEGet_C();
    }
    fn_RandomAttackDelay(actor, &S::mf_AttackDelay(self));
}

} // namespace CombatActor

// The companion's edge and wall procedures and her ride on carriers.
#include "logic/companion/TaliseEdges.h"

#include <cmath>

#include "TaliseLayout.h"
#include "ai/AIinterp.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIrecorder.h"
#include "logic/companion/IntersectLinePlane.h"
#include "logic/companion/TaliseEntry.h"
#include "logic/companion/TaliseOrient.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"

namespace {

using S = SlotsTalise;
using VectorOps::Add;
using VectorOps::Dot;
using VectorOps::Length;
using VectorOps::Scale;
using VectorOps::Sub;
using VectorOps::Unit;

// Finds edges near the companion, pushes her off walls and ties her to carriers. Both searches run
// a collision test into result set 0, then read the hits by index and keep the nearest, so no
// other test may use that set in between. The first search leaves its point in mv_EdgePoint, while
// the second reads mv_EdgeProbe, which has to be filled before the call. Each procedure returns
// early without the companion and opens a Procedure scope before it uses the current object and
// instance.
constexpr uint32_t kApproachableA = 0x080015ab, kApproachableB = 0x32002572;
constexpr uint32_t kEdgeFlagMask = 0x4ff40f;
constexpr int32_t kGroundReport = 64, kCarrierFlag = 0x2, kNoGravityFlag = 0x40000000, kPushAction = 3;
constexpr float kProbeRadius = 0.2f, kProbeHold = 0.1f;
constexpr int kMostEdges = 16;

enum { kKeyApproachA, kKeyApproachB };
RefCache<2> g_edgesRefs({{{'*', kApproachableA}, {'*', kApproachableB}}});

const MATH_tdst_Vector kNone{Talise_C_Keep, Talise_C_Keep, Talise_C_Keep};

// A key that did not resolve matches no object, and a null model is not handed to the engine's
// test.
bool EdgesIsModel(OBJ_tdst_GameObject *object, int row) {
    const auto *model = Mem_WordTo<AI_tdst_Model>(g_edgesRefs.Value(row));
    return model && object && AI_EvalFunc_AIModelIs_C(object, model);
}

} // namespace

void Talise_fn_FindLadderEdge(OBJ_tdst_GameObject *companion, MATH_tdst_Vector *out, float offset, int32_t type,
                              float low, float high, int32_t useTarget) {
    *out = kNone;
    if (Talise_IsAbsent(companion)) return;
    S::Procedure scope(companion);
    g_edgesRefs.Refresh();
    AI_tdst_Instance *self = AI_gpst_CurrentInstance;
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    // Cleared before the test, so that a search without a hit leaves no point from an earlier one.
    S::mv_EdgePoint(self) = kNone;
    // Her own frame looks along -y: ahead is negative.
    const MATH_tdst_Vector boxMin{-0.05f, -0.3f, low}, boxMax{0.05f, 0.2f, high};
    const int32_t count = AI_EvalFunc_COLLineEvtTestBoxLocal_C(me, 0, &boxMin, &boxMax);
    if (count <= 0) return;
    OBJ_tdst_GameObject *target = useTarget ? AIModel_ResolveRef(S::mo_InteractionTarget(self)) : nullptr;
    MATH_tdst_Vector position{}, sight{};
    AI_EvalFunc_OBJPosGet_C(me, &position);
    AI_EvalFunc_OBJSightGet_C(me, &sight);
    int32_t best = -1;
    float nearest = 0.0f;
    MATH_tdst_Vector bestPoint{};
    for (int32_t m = 0; m < count; ++m) {
        OBJ_tdst_GameObject *owner = AI_EvalFunc_COLLineEvtOwnerGet_C(0, m);
        // The owner is tested first: with useTarget off the target is null, and an event without
        // an owner would otherwise count as its match.
        if (!owner || !(EdgesIsModel(owner, kKeyApproachA) || EdgesIsModel(owner, kKeyApproachB) || owner == target)) continue;
        if (AI_EvalFunc_COLLineEvtTypeGet_C(0, m) != type) continue;
        if (!(AI_EvalFunc_COLLineEvtFlagsGet_C(0, m) & int32_t(kEdgeFlagMask))) continue;
        MATH_tdst_Vector point{};
        AI_EvalFunc_COLLineEvtClosestPointGet_C(0, m, &position, &point);
        const float distance = Length(Sub(point, position));
        // Only a strictly nearer event wins; at equal distance the one met first stays.
        if (best >= 0 && distance >= nearest) continue;
        best = m;
        nearest = distance;
        bestPoint = point;
    }
    if (best < 0) return;
    // Straight ahead of her, on the plane of the edge's face, at the edge's height.
    MATH_tdst_Vector face{}, refined{};
    AI_EvalFunc_COLLineEvtUpGet_C(0, best, &face);
    // Starting at the edge's height keeps a level sight from meeting the plane down at the height
    // of her own position.
    const MATH_tdst_Vector from{position.x, position.y, bestPoint.z};
    fn_IntersectLinePlane(me, &refined, &from, &bestPoint, &face, &sight);
    // Stored without the offset; Talise_OrientBehaviourTrack later probes this very point for the
    // edge's owner.
    S::mv_EdgePoint(self) = refined;
    *out = Add(refined, Scale(sight, offset));
}

void Talise_fn_EdgeOwnerAt(OBJ_tdst_GameObject *companion, OBJ_tdst_GameObject **out) {
    *out = nullptr;
    if (Talise_IsAbsent(companion)) return;
    S::Procedure scope(companion);
    const MATH_tdst_Vector probe = S::mv_EdgeProbe(AI_gpst_CurrentInstance);
    if (AI_EvalFunc_COLLineEvtTest_C(AI_gpst_CurrentGameObject, 0, &probe, kProbeRadius) <= 0) return;
    uint32_t found[kMostEdges];
    const int32_t count = AI_EvalFunc_COLLineEvtClosestFind_C(0, &probe, kProbeRadius, 0, 0, found, kMostEdges);
    int32_t best = -1;
    float nearest = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        MATH_tdst_Vector point{};
        // The list found holds event indices, so its entry, not i, addresses the result set.
        AI_EvalFunc_COLLineEvtClosestPointGet_C(0, int32_t(found[i]), &probe, &point);
        const float distance = Length(Sub(point, probe));
        if (best >= 0 && distance >= nearest) continue;
        best = int32_t(found[i]);
        nearest = distance;
    }
    // The search gathers within 0.2 but accepts up to 0.1: a nearest edge at 0.15 is found and
    // still gives no owner.
    if (best >= 0 && nearest <= kProbeHold) *out = AI_EvalFunc_COLLineEvtOwnerGet_C(0, best);
}

void Talise_fn_PushOffWall(OBJ_tdst_GameObject *companion) {
    if (Talise_IsAbsent(companion)) return;
    S::Procedure scope(companion);
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    AI_EvalFunc_OBJHierarchyDetach_C(me);
    MATH_tdst_Vector contact{}, away{}, speed{};
    AI_EvalFunc_COLReportContactGet_C(me, kGroundReport, &contact);
    away = Sub(S::mv_LastPosition(AI_gpst_CurrentInstance), contact);
    away.z = 0.0f;
    // Below 0.01 on both axes the contact gives no usable direction for Unit, so her flattened
    // sight stands in for it.
    if (std::fabs(away.x) < 0.01f && std::fabs(away.y) < 0.01f) {
        AI_EvalFunc_OBJSightGet_C(me, &away);
        away.z = 0.0f;
    }
    AI_EvalFunc_DYNSpeedGet_C(me, &speed);
    speed = Add(speed, Scale(Unit(away), 0.2f));
    // The scaling follows the push, so outside action 3 the added 0.2 counts as 0.14 and her
    // former speed as 70 percent.
    if (AI_EvalFunc_ACTCurrentActionGet_C(me) != kPushAction) speed = Scale(speed, 0.7f);
    AI_EvalFunc_DYNSpeedSet_C(me, &speed);
    AI_EvalFunc_DYNFlagsSetMask_C(me, 0, kNoGravityFlag);
    const MATH_tdst_Vector friction{3.0f, 3.0f, 0.0f};
    AI_EvalFunc_DYNForcesVec2Set_C(me, &friction);
}

void Talise_fn_RideCarrier(OBJ_tdst_GameObject *companion, OBJ_tdst_GameObject *carrier) {
    if (Talise_IsAbsent(companion)) return;
    S::Procedure scope(companion);
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    if (carrier && AI_EvalFunc_OBJExtFlagsTest_C(carrier, kCarrierFlag)) {
        // Attaching only on a change of father lets this run again on the same carrier without
        // effect.
        if (AI_EvalFunc_OBJFatherGet_C(me) != carrier) AI_EvalFunc_OBJHierarchyAttach_C(me, carrier);
        return;
    }
    // Reached for a null carrier or one without the flag, and drops whichever father she has.
    if (AI_EvalFunc_OBJFatherGet_C(me)) AI_EvalFunc_OBJHierarchyDetach_C(me);
}

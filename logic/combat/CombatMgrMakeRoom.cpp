// The combat manager's crowd placement: the fighters of a target's ring
// standing within the radius of a point are each sent (id-9345 message) to a
// spot on the circle round the point, on their side of it and away from the
// target. A spot on an unusable grid cell is moved one unit along the
// fighter's own axes, towards the point's side of the target, and snapped.
#include <cmath>

#include "ai/builtins/AIgrid.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/combat/CombatManager.h"
#include "logic/combat/CombatMgr.h"
#include "logic/combat/CombatMgrWords.h"
#include "logic/combat/CombatOrder.h"
#include "logic/shared/AIModel.h"

namespace {

using namespace CombatMgrWords;

constexpr int32_t kMostMoved = 10;
constexpr float kQuarterPi = 0.785398f, kHalfRoot2 = 0.707107f;
constexpr int32_t kLocked = 0x20, kSpecialBits = 0x18;

MATH_tdst_Vector MakeRoomFlat(MATH_tdst_Vector v, float length) {
    const float norm = std::sqrt(v.x * v.x + v.y * v.y);
    return norm > 0.0f ? MATH_tdst_Vector{v.x * length / norm, v.y * length / norm, 0.0f} : MATH_tdst_Vector{};
}

bool Usable(const MATH_tdst_Vector &spot) {
    if (!AI_EvalFunc_GRIDPosIsOnGrid_C(&spot)) return false;
    const int32_t cell = AI_EvalFunc_GRIDCellGet_C(&spot);
    return !(cell & kLocked) && (cell & kSpecialBits) != kSpecialBits;
}

// The spot on the grid: one unit along the fighter's side axis for a move ahead or back, along its sight for a
// move to a side, towards the point's side of the target, when the spot's cell is unusable; then snapped.
MATH_tdst_Vector OnGrid(MATH_tdst_Vector spot, const MATH_tdst_Vector &sight, const MATH_tdst_Vector &move,
                        float pointSide) {
    const float height = spot.z;
    if (Usable(spot)) {
        AI_EvalFunc_GRIDPosSnap_C(&spot, &spot);
        spot.z = height;
        return spot;
    }
    const float sideways = sight.x * move.y - sight.y * move.x, forward = sight.x * move.x + sight.y * move.y;
    const bool toSide = std::fabs(sideways) > kQuarterPi && std::fabs(forward) <= kHalfRoot2;
    const float towards = pointSide < 0.0f ? -1.0f : 1.0f;
    const MATH_tdst_Vector axis = toSide ? MakeRoomFlat(sight, towards) : MakeRoomFlat({-sight.y, sight.x, 0.0f}, towards);
    spot = {spot.x + axis.x, spot.y + axis.y, height};
    if (!Usable(spot)) AIModel_Trace("AI Debug: No place Available to move the actor to");
    AI_EvalFunc_GRIDPosSnap_C(&spot, &spot);
    spot.z = height;
    return spot;
}

} // namespace

void CombatManager_fn_MakeRoom(OBJ_tdst_GameObject *manager, uint32_t target, const MATH_tdst_Vector *point,
                               float radius, uint32_t excluded) {
    OBJ_tdst_GameObject *targetObject = AIModel_ResolveRef(target);
    if (!targetObject) return;
    SlotsCombatMgr::Procedure scope(manager);
    const bool grids = AI_EvalFunc_GRIDCountGet_C() > 0;
    const int32_t index = TargetIndex(target);
    if (index < 0) return;
    OBJ_tdst_GameObject *moved[kMostMoved];
    int32_t count = 0;
    OBJ_tdst_GameObject *skip = AIModel_ResolveRef(excluded);
    for (int32_t slot = 0; slot < BuiltSlots(index); ++slot) {
        const uint32_t occupant = Occupant(index, slot);
        OBJ_tdst_GameObject *actor = AIModel_ResolveRef(occupant);
        if (!occupant || occupant == SlotsCombatMgr::mo_BlockedSlotMarker(Self()) || !Active(actor) || actor == skip) continue;
        const MATH_tdst_Vector p = PositionOf(actor);
        const float dx = p.x - point->x, dy = p.y - point->y, dz = p.z - point->z;
        if (dx * dx + dy * dy + dz * dz >= radius * radius) continue;
        if (count == kMostMoved) {
            AIModel_Trace("AI Error: Bust of the array of actor. Too many are bunch together");
            break;
        }
        moved[count++] = actor;
    }
    const MATH_tdst_Vector fromTarget = PositionOf(targetObject);
    const MATH_tdst_Vector away = MakeRoomFlat({point->x - fromTarget.x, point->y - fromTarget.y, 0.0f}, radius);
    for (int32_t i = 0; i < count; ++i) {
        const MATH_tdst_Vector p = PositionOf(moved[i]);
        const MATH_tdst_Vector side = MakeRoomFlat({p.x - point->x, p.y - point->y, 0.0f}, radius);
        const MATH_tdst_Vector offset = MakeRoomFlat({side.x + away.x, side.y + away.y, 0.0f}, radius);
        MATH_tdst_Vector spot{point->x + offset.x, point->y + offset.y, point->z};
        if (grids) {
            MATH_tdst_Vector sight{};
            AI_EvalFunc_OBJSightGet_C(moved[i], &sight);
            const MATH_tdst_Vector move = MakeRoomFlat({spot.x - p.x, spot.y - p.y, 0.0f}, 1.0f);
            const float pointSide = sight.x * away.y - sight.y * away.x;
            spot = OnGrid(spot, sight, move, pointSide);
        }
        const MATH_tdst_Vector facing = MakeRoomFlat({point->x - spot.x, point->y - spot.y, 0.0f}, 1.0f);
        fn_SendMessage9345(manager, AIModel_Ref(moved[i]), &spot, &facing);
    }
}

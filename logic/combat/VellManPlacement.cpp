// The soldier's placement. Its mark is 32 in the cell of its stored
// position; the cell's previous value is saved and given back when the
// soldier leaves it. A cell another soldier marked (0x20) stays theirs: the
// soldier stands unmarked there until it reaches another cell. Cells with
// both 0x08 and 0x10 set, and 16 (a gap), block a walk as 0x20 does. The
// side cells are the four neighbours the placement store reads; a cell of
// any kind there counts as a blocked side.
#include "logic/combat/VellManFrame.h"
#include "logic/combat/VellManPlacement.h"

#include <array>
#include <cmath>

#include "VellManLayout.h"
#include "base/memory/address32.h"
#include "ai/AIinterp.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIgrid.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AInetwork.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIsound.h"
#include "logic/combat/ActorManager.h"
#include "logic/combat/CombatManager.h"
#include "logic/combat/Enemy.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"
#include "sdk/MATHs/MATHvector.h"

namespace {

using S = SlotsVellMan;
using Vec = MATH_tdst_Vector;

// kMark and kPlacementTaken are the same bit 32: the value one soldier writes into a cell is what
// another soldier's test finds there. The two must change together.
constexpr int32_t kMark = 32, kPlacementTaken = 0x20, kPlacementSoldierBits = 0x18, kGap = 16;
constexpr int32_t kPlacementMoveTarget = 0x2, kAllies = 0, kPlacementFighters = 1, kBlockerTrack = 4;
constexpr float kInRange = 0.5f, kProximity = 0.35f, kProximityScale = 50.0f, kDropRaise = 3.0f, kWalkStep = 0.9f;
constexpr int32_t kFreeCells[][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}, {1, 1}, {-1, -1}, {-1, 1}, {1, -1}};

// The voices by kind 0, 2, 3 and any other, each the companion's then the others'.
enum { kKeyGuide, kKeyBlockerTrack, kKeyActors, kPlacementKeyCombat, kKeyVoice, kPlacementKeys = kKeyVoice + 8 };
// The entries stand in the order of the enum above, four single keys and then four pairs of
// voices. A key added before kKeyVoice has to be put at the same place in both, or PlayVoice's
// index arithmetic picks the wrong entries.
RefCache<kPlacementKeys> g_placementRefs(std::array<AIModel_tdst_Key, kPlacementKeys>{{{'*', 0x08002881},
                                                            {'\'', 0x320007d6},
                                                            {'(', AIModel_C_Key_ActorManager},
                                                            {'(', AIModel_C_Key_CombatManager},
                                                            {'/', 0xf0120014},
                                                            {'/', 0xf0030024},
                                                            {'/', 0xf0120016},
                                                            {'/', 0xf0030025},
                                                            {'/', 0xf0120014},
                                                            {'/', 0xf0030041},
                                                            {'/', 0xf0120015},
                                                            {'/', 0xf0030024}}});

// Exact comparison is enough here, because UpdateGridMark compares a snapped centre with one it
// stored earlier from the same snapping.
bool PlacementSame(const Vec &a, const Vec &b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The cell centre; the point itself in a world without grids.
Vec PlacementSnapped(const Vec &p) {
    if (AI_EvalFunc_GRIDCountGet_C() == 0) return p;
    Vec c{};
    AI_EvalFunc_GRIDPosSnap_C(&p, &c);
    return c;
}

int32_t CellAt(const Vec &p) { return AI_EvalFunc_GRIDCellGet_C(&p); }

// The gap is matched by the whole value, the other two by their bits: 0x18 and 0x20 block, 0x08
// alone does not, and 16 blocks only when no other bit is set with it.
bool PlacementBlocking(int32_t cell) { return (cell & kPlacementTaken) || (cell & kPlacementSoldierBits) == kPlacementSoldierBits || cell == kGap; }

bool MarksOnGrid() { return S::mi_GridUse(Self()) && AI_EvalFunc_GRIDCountGet_C() > 0; }

// Restoring a cell does not clear mi_GridMarked, so this still answers yes between RestoreGridCell
// and MarkGridCell, and the pair can lift the mark and put it back.
bool MarkStands() { return S::mi_GridMarked(Self()) && MarksOnGrid(); }

// The first free cell round the position, the position itself when its cell is not taken or none is free.
Vec OnFreeCell(const Vec &p) {
    if (AI_EvalFunc_GRIDCountGet_C() == 0 || !(CellAt(p) & kPlacementTaken)) return p;
    for (const auto &d : kFreeCells) {
        const Vec tried{p.x + float(d[0]), p.y + float(d[1]), p.z};
        if (!(CellAt(tried) & kPlacementTaken)) return tried;
    }
    AIModel_Trace("AI Error: Cannot find anyplace Where to place the actor");
    return p;
}

// Any value other than zero blocks a side, so a neighbour holding 8 counts here although
// PlacementBlocking would let a walk through it. mi_CellFlags is the cell ahead, as the steps in
// DropToGround show.
bool SideBlocked() {
    AI_tdst_Instance *self = Self();
    return S::mi_CellFlags(self) || S::mi_CellBehind(self) || S::mi_LeftCell(self) || S::mi_RightCell(self);
}

} // namespace

void Enemy_fn_UpdateGridMark(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    if (!MarksOnGrid()) return;
    const Vec cell = PlacementSnapped(S::mv_Position(self));
    if (PlacementSame(cell, S::mv_MarkedCell(self))) return;
    // The old cell gets its value back before the new one is read. This happens only if the
    // soldier really marked it; otherwise the mark standing there is another soldier's and must
    // stay.
    if (S::mi_GridMarked(self)) AI_EvalFunc_GRIDCellSet_C(&S::mv_MarkedCell(self), S::mi_SavedCellValue(self));
    // The value has to be read before the mark is written, because kMark is written as the cell's
    // whole value and the other bits would then be known nowhere.
    const int32_t value = CellAt(cell);
    if (value & kPlacementTaken) {
        S::mi_GridMarked(self) = 0;
    } else {
        AI_EvalFunc_GRIDCellSet_C(&cell, kMark);
        S::mi_SavedCellValue(self) = value;
        S::mi_GridMarked(self) = 1;
    }
    // The cell is remembered even when it was taken. The comparison above then returns early on
    // later calls, which keeps the soldier unmarked until its snapped position changes.
    S::mv_MarkedCell(self) = cell;
}

void Enemy_fn_RestoreGridCell(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    if (MarkStands()) AI_EvalFunc_GRIDCellSet_C(&S::mv_MarkedCell(Self()), S::mi_SavedCellValue(Self()));
}

void Enemy_fn_MarkGridCell(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    if (MarkStands()) AI_EvalFunc_GRIDCellSet_C(&S::mv_MarkedCell(Self()), kMark);
}

// With a target the answer is the layout point, or the target's x and y at the reference height
// when that point is null, and it is not moved off a taken cell. Only the answer without a target
// goes through OnFreeCell. A null result is traced but still returned, so callers get a written
// vector in every case.
void Enemy_fn_GetBestTargetPosition(OBJ_tdst_GameObject *soldier, OBJ_tdst_GameObject *reference, Vec *out) {
    S::Procedure scope(soldier);
    g_placementRefs.Refresh();
    AI_tdst_Instance *self = Self();
    constexpr const char *kNullBest = "AI Error: Cannot have a NullVector as The Best Target Position";
    if (AIModel_ResolveRef(S::mo_Target(self))) {
        const Vec layout = S::mv_LayoutPoint(self);
        *out = Vec3_IsNull(&layout) ? Vec{S::mf_TargetPosX(self), S::mf_TargetPosY(self), S::mf_ReferenceHeight(self)}
                                    : layout;
    } else {
        const auto *guide = Mem_WordTo<AI_tdst_Model>(g_placementRefs.Value(kKeyGuide));
        // A null reference, one on a network or one of the guide model leads to the home position.
        // If the guide key does not resolve, the model test is skipped and an off-network
        // reference is accepted.
        const bool free = reference && !AI_EvalFunc_NETFirstGet_C(reference) &&
                          !(guide && AI_EvalFunc_AIModelIs_C(reference, guide));
        Vec p = free ? VectorOps::PositionOf(reference) : S::mv_HomePosition(self);
        if (!free && Vec3_IsNull(&p)) AIModel_Trace(kNullBest);
        *out = OnFreeCell(p);
    }
    if (Vec3_IsNull(out)) AIModel_Trace(kNullBest);
}

// Index -1 means there is no path, which counts as having arrived. Otherwise both ends are snapped
// first, so where the soldier stands within its cell does not matter. Without grids the raw points
// are compared: an offset of (0.4, 0.3, 0) is in range, (0.6, 0, 0) is not.
void Enemy_fn_IsInRange(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    if (S::mi_PathIndex(self) == -1) {
        *out = 1;
        return;
    }
    const Vec a = PlacementSnapped(S::mv_Position(self)), b = PlacementSnapped(S::av_PathPoints(self, 0));
    *out = std::fabs(a.x - b.x) <= kInRange && std::fabs(a.y - b.y) <= kInRange && std::fabs(a.z - b.z) <= kInRange;
}

void Enemy_fn_HasPathTarget(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    // The path is questioned only when flag 0x2 is set. Without that flag the answer is 1 even if
    // the index is -1 or the destination is null.
    const Vec first = S::av_PathPoints(self, 0);
    *out = !((S::mi_PathFlags(self) & kPlacementMoveTarget) && (Vec3_IsNull(&first) || S::mi_PathIndex(self) == -1));
}

// Compacts the path in place. Slot 0, the destination, and the last point are kept, and kept is
// never greater than i, so a write cannot destroy a point still to be read. With three points in a
// line the middle one is dropped, the third moves to slot 1 and the result is 1.
void Enemy_fn_SimplifyPath(OBJ_tdst_GameObject *soldier, int32_t *out, int32_t count) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    if (count <= 1) {
        *out = 0;
        return;
    }
    int32_t kept = 1;
    for (int32_t i = 1; i < count - 1; ++i) {
        // The incoming direction is taken from the last point kept, not from the point just
        // before, since that one may have been dropped.
        const Vec &before = S::av_PathPoints(self, kept - 1), &at = S::av_PathPoints(self, i),
                  &after = S::av_PathPoints(self, i + 1);
        Vec in{}, outgoing{}, cross{}, d{};
        Vec3_Sub(&d, &at, &before);
        Vec3_Normalize(&in, &d);
        Vec3_Sub(&d, &after, &at);
        Vec3_Normalize(&outgoing, &d);
        Vec3_Cross(&cross, &in, &outgoing);
        const bool straight = Vec3_IsNull(&cross);
        // A point on a cell with both 0x08 and 0x10 stays even on a straight stretch, so the path
        // still names that cell as a point of its own.
        if (!straight || (CellAt(at) & kPlacementSoldierBits) == kPlacementSoldierBits) S::av_PathPoints(self, kept++) = at;
    }
    S::av_PathPoints(self, kept) = S::av_PathPoints(self, count - 1);
    *out = kept;
}

void Enemy_fn_IsWayBlocked(OBJ_tdst_GameObject *soldier, int32_t *out, const Vec *point, float height, float length) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    Vec from = S::mv_Position(self);
    from.z += height;
    Vec towards{}, reach{};
    Vec3_Sub(&towards, point, &from);
    // The difference is not normalised, so the length is a factor of the distance and its sign is
    // turned: for a point 4 units away, -1 gives a reach of 4 units towards it and -0.5 gives 2.
    Vec3_ScaledCopy(&reach, &towards, -length);
    *out = AI_EvalFunc_COLRayCast_C(soldier, &from, &reach, -1, 0, 0, 1) != nullptr;
    if (S::mi_DebugDraw(self)) AIModel_Trace(*out ? "AI DEBUG: Way blocked" : "AI DEBUG: Way free");
}

void Enemy_fn_DropToGround(OBJ_tdst_GameObject *soldier, int32_t *out, OBJ_tdst_GameObject *object, const Vec *point,
                           float length) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    const Vec from{point->x, point->y, point->z + kDropRaise}, reach{0.0f, 0.0f, -length};
    *out = AI_EvalFunc_COLRayCast_C(soldier, &from, &reach, -1, 0, 0, 1) != nullptr;
    // The result is already set here, so a call with a null object only asks whether there is
    // ground. It also stays 1 further down when no side is free to step to.
    if (!*out || !object) return;
    Vec ground{};
    AI_EvalFunc_COLRayHitPointGet_C(soldier, &ground);
    AI_EvalFunc_OBJPosSet_C(object, &ground);
    // When the object is the soldier itself, this store refreshes the neighbour cells that choose
    // the step below, so it has to follow the move and come before the tests.
    VellEnemy_fn_StorePlacement(object);
    if (!(S::mi_CellValue(self) & kPlacementTaken)) return;
    // The start cell is another soldier's: one step off it, sideways unless that side is taken, else along
    // the facing, forwards or backwards by which way is free.
    Vec step{};
    if (!S::mi_RightCell(self)) {
        AI_EvalFunc_OBJAxisGetA_C(object, &step);
    } else if (!S::mi_CellFlags(self)) {
        step = S::mv_PushDirection(self);
    } else if (!S::mi_CellBehind(self)) {
        Vec3_ScaledCopy(&step, &S::mv_PushDirection(self), -1.0f);
    } else {
        return;
    }
    Vec moved{};
    Vec3_Add(&moved, &S::mv_Position(self), &step);
    AI_EvalFunc_OBJPosSet_C(object, &moved);
    VellEnemy_fn_StorePlacement(object);
}

// Walks from one point towards the other and, if something stops it, searches rows of points near
// the end. The soldier's own mark is lifted for the whole search, since its 0x20 would otherwise
// block its own cell. A return added in between would have to put the mark back first.
void Enemy_fn_FindFreeSpot(OBJ_tdst_GameObject *soldier, Vec *out, int32_t rings, const Vec *from, const Vec *to) {
    S::Procedure scope(soldier);
    Enemy_fn_RestoreGridCell(soldier);
    Vec way{};
    Vec3_Sub(&way, to, from);
    const float distance = Vec3_Length(&way);
    Vec last = *from;
    bool stopped = false;
    if (distance > 0.0f) {
        // The step is a fraction of the way, worth 0.9 units: over a distance of 3 it is 0.3,
        // giving points at 0.9, 1.8 and 2.7. The end itself is not tested, so a free walk stops a
        // little short of it. With distance 0 the division is skipped and the start is returned.
        const float step = kWalkStep / distance;
        for (float t = step; t < 1.0f; t += step) {
            Vec p{};
            Vec3_AddScaled(&p, from, &way, t);
            if (!AI_EvalFunc_GRIDPosIsOnGrid_C(&p) || PlacementBlocking(CellAt(p))) {
                stopped = true;
                break;
            }
            last = p;
        }
    }
    *out = last;
    if (stopped) {
        Vec along{}, side{};
        Vec3_Normalize(&along, &way);
        side = {-along.y, along.x, 0.0f};
        // Row r lies r units before the end and spreads from -r to r sideways, so row 0 is the end
        // itself. If no row has a free point, or rings is 0, the last free point of the walk
        // stands as the result.
        for (int32_t r = 0; r < rings; ++r) {
            float farthest = -1.0f;
            for (int32_t j = -r; j <= r; ++j) {
                Vec p{};
                Vec3_AddScaled(&p, to, &along, -float(r));
                Vec3_AddScaled(&p, &p, &side, -float(j));
                const float d = Vec3_Distance(&p, to);
                // The strict comparison keeps the first of two equally distant points. In a free,
                // level row 2 the corners are both about 2.83 from the end, and the one for j = -2
                // is tried first.
                if (AI_EvalFunc_GRIDPosIsOnGrid_C(&p) && !PlacementBlocking(CellAt(p)) && d > farthest) {
                    farthest = d;
                    *out = p;
                }
            }
            if (farthest >= 0.0f) break;
        }
    }
    Enemy_fn_MarkGridCell(soldier);
}

void Enemy_fn_IsCellBlocked(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    // The own cell is tested for 0x20 and for the pair 0x18 only; the gap value 16, which stops a
    // walk, does not count here.
    const int32_t own = S::mi_OwnCell(Self());
    *out = SideBlocked() || (own & kPlacementTaken) || (own & kPlacementSoldierBits) == kPlacementSoldierBits;
}

void Enemy_fn_JoinAttackers(OBJ_tdst_GameObject *soldier, int32_t *out, uint32_t) {
    S::Procedure scope(soldier);
    g_placementRefs.Refresh();
    AI_tdst_Instance *self = Self();
    *out = 0;
    OBJ_tdst_GameObject *opponent = nullptr;
    if (OBJ_tdst_GameObject *actors = g_placementRefs.Object(kKeyActors))
        Actor_Manager_fno_GetNearestActor(actors, &opponent, kAllies, soldier);
    // Only the single nearest actor is considered. If it is the companion or out of the engage
    // radius, the function gives up without looking for the next one.
    if (!opponent || opponent == AI_EvalFunc_AIGlobalGet_C(1)) return;
    const Vec at = VectorOps::PositionOf(opponent);
    if (Vec3_Distance(&at, &S::mv_Position(self)) > S::mf_EngageRadius(self)) return;
    S::mo_Blocker(self) = AIModel_Ref(opponent);
    int32_t added = 0;
    if (OBJ_tdst_GameObject *combat = g_placementRefs.Object(kPlacementKeyCombat))
        CombatMgr_fn_bAddActor(combat, &added, kPlacementFighters, soldier);
    // The track changes only when the manager reports that it added the soldier. The result is 1
    // in either case, because the blocker has been taken by then.
    if (added) AI_EvalFunc_AITrackChange_C(kBlockerTrack, g_placementRefs.Function(kKeyBlockerTrack));
    *out = 1;
}

void Enemy_fn_SetProximity(OBJ_tdst_GameObject *soldier, const Vec *point) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    const Vec p = S::mv_Position(self);
    const float dx = point->x - p.x, dy = point->y - p.y, dz = point->z - p.z;
    // The squared distance is used as it is: at 3 units 9 / 50 = 0.18 is taken off, leaving 0.17.
    // From a squared distance of 17.5, about 4.2 units, the value is 0.
    S::mf_Proximity(self) = std::fmax(kProximity - (dx * dx + dy * dy + dz * dz) / kProximityScale, 0.0f);
}

void Enemy_fn_PlayVoice(OBJ_tdst_GameObject *soldier, OBJ_tdst_GameObject *actor, int32_t kind) {
    // Any combat actor's blow sounds with these voices; no word of the soldier's block is read.
    ContextScope scope(soldier);
    g_placementRefs.Refresh();
    // Kind 1 has no row of its own and falls into the last one with all other kinds. Kind 2 with
    // an actor who is not the companion gives row 1 and other 1, which is the key at kKeyVoice +
    // 3. A null actor counts as not the companion.
    const int32_t row = kind == 0 ? 0 : kind == 2 ? 1 : kind == 3 ? 2 : 3;
    const int32_t other = actor && actor == AI_EvalFunc_AIGlobalGet_C(1) ? 0 : 1;
    AI_EvalFunc_SNDCall_C(soldier, 2, g_placementRefs.Value(kKeyVoice + 2 * row + other));
}

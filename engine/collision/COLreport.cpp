// The report table's writers, reduction and application; see COLreport.h.
//
// The reduction and the transfer visit, for each row, the other rows of the
// same A. They follow a chain of each A's rows of the pass, in row order
// (built when the reduction starts, extended by each mirrored row), so that a
// pass costs the rows times the rows of one object, not the square of the pass.
#include "engine/collision/COLreport.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/memory/allocator.h"
#include "engine/OBJects/OBJhierarchy.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORstruct.h"
#include "engine/WORld/WORview.h"
#include "engine/WORld/WORworld.h"
#include "engine/animation/ANIobject.h"
#include "engine/collision/COLcob.h"
#include "engine/collision/COLreportindex.h"
#include "engine/collision/COLutil.h"
#include "engine/collision/DYNspeed.h"

// Turns the contacts of a collision pass into moves of the objects. COL_AddReport appends rows to
// the world's table, then COL_ApplyReports reduces the rows of the pass, where losing rows are
// flagged as duplicates and stay in place, and adds the remaining corrections to the objects.
// Objects touched on the way are listed in the context; sliding and restoring wait until that list
// is empty or the last iteration is reached. Row counts in the world and the context rise
// together, and the row chains are one global shared by the reduction and the transfer.
COL_tdst_Context COL_gst_Context;
// Nonzero lets COL_ApplyReports go on to slide and restore even when objects are still listed for
// another iteration.
int COL_gi_LastIteration = 0;

namespace {

// Rows the reduction and the application leave alone.
constexpr uint32_t kFirstWalkSkip = 0x801F3080;
constexpr uint32_t kSecondWalkSkip = 0x800F3040;
// The bits common to both walk masks (0x801F3080 & 0x800F3040 = 0x800F3000), so a row barred from
// being applied is barred from both walks as well.
constexpr uint32_t kReportApplySkip = 0x800F3000;
constexpr uint32_t kSlideSkip = 0x80043850;
constexpr uint32_t kRestoreSkip = 0x80043000;
constexpr uint32_t kWallOrCeiling = COL_C_ReportWall | COL_C_ReportCeiling;
constexpr float kSlideStep = 0.005f;

uint16_t ExtendedFlags(const OBJ_tdst_GameObject *object) {
    return object->pst_Extended ? object->pst_Extended->uw_Flags : 0;
}

// The object the current world's first view follows.
OBJ_tdst_GameObject *FollowedObject() {
    WOR_tdst_World *world = WOR_gpst_CurrentWorld;
    return world && world->ul_NbViews && world->pst_View ? world->pst_View[0].pst_Father : nullptr;
}

// The sum of the absolute x and y speeds, not a length: (3, -4, 9) gives 7. The object must have
// dynamics; COL_TransferReport tests both objects before it compares them.
float HorizontalSpeed(OBJ_tdst_GameObject *object) {
    MATH_tdst_Vector speed;
    AI_DYNSpeedVectorGet(AI_EvalFunc_DYNGet_C(object), &speed);
    return std::fabs(speed.x) + std::fabs(speed.y);
}

// Different records with equal flags count as one surface, and so do two nulls; a null never
// matches a record.
bool SameSurface(const COL_tdst_Material *a, const COL_tdst_Material *b) {
    return a == b || (a && b && a->ul_Flags == b->ul_Flags);
}

bool IsLonger(const MATH_tdst_Vector &a, const MATH_tdst_Vector &b) {
    return Vec3_SquaredLength(&a) > Vec3_SquaredLength(&b);
}

// The row after the last, counted in the world's table and the context; null when full.
COL_tdst_Report *NextRow(COL_tdst_Context *context) {
    WOR_tdst_World *world = context->pst_World;
    if (!world || !world->dst_Reports || world->l_NbReports >= COL_C_MaxReports) return nullptr;
    return &world->dst_Reports[world->l_NbReports];
}

// Separate from NextRow so that a row can be filled and compared with earlier ones before loops
// bounded by l_NbReports can see it.
void CountRow(COL_tdst_Context *context) {
    ++context->pst_World->l_NbReports;
    ++context->l_NbReports;
}

void SetDynFlags(OBJ_tdst_GameObject *object, uint32_t flags) {
    if (DYN_tdst_Dynamics *dyn = AI_EvalFunc_DYNGet_C(object)) dyn->ul_DynFlags |= flags;
}

// The material of the first cob of the object's map, as a transferred row's surface.
COL_tdst_Material *FirstCobMaterial(OBJ_tdst_GameObject *object) {
    COL_tdst_ColMap *map = COL_MapOf(object);
    if (!map || !map->uc_NbCobs || !map->dpst_Cob) return nullptr;
    COL_tdst_Cob *cob = map->dpst_Cob[0];
    if (!cob || cob->uc_Type == COL_C_CobTriangles || !cob->p_Geometry) return nullptr;
    return COL_GetMaterialRecord(cob, nullptr);
}

// Both alternatives need dynamics on B; A needs dynamics of its own or extended flag 0x0010. This
// is only the first gate, as COL_TransferReport can still refuse the row.
bool Transferable(const COL_tdst_Report &row) {
    OBJ_tdst_GameObject *a = row.pst_A, *b = row.pst_B;
    if (!b) return false;
    DYN_tdst_Dynamics *dynA = AI_EvalFunc_DYNGet_C(a), *dynB = AI_EvalFunc_DYNGet_C(b);
    return ((ExtendedFlags(a) & 0x0010) && dynB) || (dynA && dynB);
}

// Moves the object's position (its local translation under a father) and its
// extra matrix and pose.
void MoveObject(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *move) {
    OBJ_tdst_Hierarchy *hierarchy = (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy)
                                        ? OBJ_pst_GetHierarchy(object)
                                        : nullptr;
    Vec3_AddInPlace(hierarchy ? &hierarchy->st_LocalMatrix.T : &object->pst_Matrices[0].T, move);
    OBJ_MoveExtraAndPose(object, move, OBJ_C_MoveExtraAndPose);
}

void ApplyRow(const COL_tdst_Report &row) {
    OBJ_tdst_GameObject *a = row.pst_A;
    if (row.ul_Flags & COL_C_ReportGround) SetDynFlags(a, DYN_C_OnGround);
    if (row.ul_Flags & kWallOrCeiling) SetDynFlags(a, DYN_C_WallContact);
    Vec3_AddInPlace(&a->pst_Matrices[0].T, &row.st_Correction);
    OBJ_MoveExtraAndPose(a, &row.st_Correction, OBJ_C_MoveExtraAndPose);
}

// A child moves in the world; its local matrix follows and the change of the
// local translation moves its extra matrix and pose.
void ApplyChildRow(const COL_tdst_Report &row) {
    OBJ_tdst_GameObject *a = row.pst_A;
    if (row.pst_B && AI_EvalFunc_DYNGet_C(a) && AI_EvalFunc_DYNGet_C(row.pst_B)) {
        SetDynFlags(a, DYN_C_WallContact);
        SetDynFlags(row.pst_B, DYN_C_WallContact);
    }
    if (row.ul_Flags & kWallOrCeiling) SetDynFlags(a, DYN_C_WallContact);
    Vec3_AddInPlace(&a->pst_Matrices[0].T, &row.st_Correction);
    OBJ_tdst_Hierarchy *hierarchy = OBJ_pst_GetHierarchy(a);
    if (!hierarchy) return;
    // The old translation must be copied before the local matrix is recomputed. The difference is
    // in the father's frame: under a father turned 90 degrees about z, a world push along x
    // becomes a local change along y, so st_Correction itself would move the pose the wrong way.
    MATH_tdst_Vector before = hierarchy->st_LocalMatrix.T, change;
    OBJ_HierarchyComputeLocal(a);
    Vec3_Sub(&change, &hierarchy->st_LocalMatrix.T, &before);
    OBJ_MoveExtraAndPose(a, &change, OBJ_C_MoveExtraAndPose);
}

void SlideAlongWalls(WOR_tdst_World *world) {
    OBJ_tdst_GameObject *followed = FollowedObject();
    for (int i = 0; i < world->l_NbReports; ++i) {
        const COL_tdst_Report &row = world->dst_Reports[i];
        if ((row.ul_Flags & kSlideSkip) || row.pst_A == followed) continue;
        const COL_tdst_ZoneSet *zoneSet = COL_ZoneSetOf(row.pst_A);
        if (!zoneSet || !zoneSet->l_State || (zoneSet->uw_PassFlags & COL_C_PassStill)) continue;
        if ((zoneSet->uw_PassFlags & COL_C_PassNoSlide) && !(row.ul_Flags & COL_C_ReportForceSlide)) continue;
        // Only the horizontal part of the normal counts: (0.6, 0, 0.8) gives a move of (-0.003, 0,
        // 0). An object with several rows gets one such move for each.
        MATH_tdst_Vector move{-kSlideStep * row.st_Normal.x, -kSlideStep * row.st_Normal.y, 0.0f};
        MoveObject(row.pst_A, &move);
    }
}

void RestoreBlocked(WOR_tdst_World *world) {
    for (int i = 0; i < world->l_NbReports; ++i) {
        const COL_tdst_Report &row = world->dst_Reports[i];
        if (row.ul_Flags & kRestoreSkip) continue;
        OBJ_tdst_GameObject *a = row.pst_A;
        COL_tdst_ZoneSet *zoneSet = COL_ZoneSetOf(a);
        if (!AI_EvalFunc_DYNGet_C(a) || !zoneSet || !(zoneSet->uw_PassFlags & COL_C_PassStill)) continue;
        // Clearing the flag makes the first suitable row do the restore; further rows of the same
        // object then fail the test above.
        zoneSet->uw_PassFlags &= ~COL_C_PassStill;
        if (!zoneSet->pst_MatrixCopy) continue;
        MATH_tdst_Vector back;
        // Taken before the matrix is overwritten, so that the extra matrix and pose go back by the
        // same distance: a copy at x = 2 and an object at x = 5 give -3.
        Vec3_Sub(&back, &zoneSet->pst_MatrixCopy->T, &a->pst_Matrices[0].T);
        a->pst_Matrices[0].T = zoneSet->pst_MatrixCopy->T;
        OBJ_MoveExtraAndPose(a, &back, OBJ_C_MoveExtraAndPose);
    }
}

// Each A's rows of the pass, in row order: the first and last row of each
// object (an open hash table stamped per pass, so a new pass clears nothing)
// and each row's next row of its A.
constexpr uint32_t kChainSlots = 2048;
// A pass chains at most COL_C_MaxReports objects, so at least half the slots stay free and the
// probing in ChainOf always ends.
static_assert(kChainSlots >= 2 * COL_C_MaxReports);

// The other fields mean something only while ul_Stamp equals the stamp in g_chains; otherwise the
// slot counts as free. Rows are table indices, -1 for none.
struct ChainSlot {
    const OBJ_tdst_GameObject *pst_Object;
    int32_t l_First, l_Last;
    uint32_t ul_Stamp;
};

struct RowChains {
    uint32_t ul_Stamp;
    int32_t i_Live; // the reduction runs and keeps the chains up to date
    // Valid only for rows chained under the current stamp; entries left by earlier passes are
    // stale until ChainRow rewrites them.
    int32_t al_Next[COL_C_MaxReports];
    ChainSlot ast_Slots[kChainSlots];
};

RowChains g_chains; // main thread only

ChainSlot *ChainOf(const OBJ_tdst_GameObject *object, bool insert) {
    const uint64_t h = uint64_t(reinterpret_cast<uintptr_t>(object)) * 0x9E3779B97F4A7C15ull;
    // The top 11 bits of the product pick one of the 2048 slots, and a collision steps to the
    // next, wrapping from 2047 to 0. Slots are not freed within a pass, so the first free one
    // proves that the object is absent.
    for (uint32_t i = uint32_t(h >> 53) & (kChainSlots - 1);; i = (i + 1) & (kChainSlots - 1)) {
        ChainSlot &slot = g_chains.ast_Slots[i];
        if (slot.ul_Stamp != g_chains.ul_Stamp) {
            if (!insert) return nullptr;
            slot = {object, -1, -1, g_chains.ul_Stamp};
            return &slot;
        }
        if (slot.pst_Object == object) return &slot;
    }
}

// Appends at the tail, so rows must come in rising order for the chain to be in row order. Rows 4,
// 7 and 9 of one A give l_First 4, links 4 to 7 and 7 to 9, and -1 after 9.
void ChainRow(const COL_tdst_Report *rows, int row) {
    ChainSlot *slot = ChainOf(rows[row].pst_A, true);
    g_chains.al_Next[row] = -1;
    if (slot->l_Last >= 0)
        g_chains.al_Next[slot->l_Last] = row;
    else
        slot->l_First = row;
    slot->l_Last = row;
}

// Chains the rows of the pass afresh.
void ChainPass(const COL_tdst_Report *rows, int first, int end) {
    // Stamp 0 is never used, so that the zeroed slots start free.
    if (++g_chains.ul_Stamp == 0) {
        // When the 32-bit stamp wraps, slots from old passes could match again, so they are all
        // cleared once and counting restarts at 1.
        for (ChainSlot &slot : g_chains.ast_Slots) slot.ul_Stamp = 0;
        g_chains.ul_Stamp = 1;
    }
    for (int row = std::max(first, 0); row < end && row < COL_C_MaxReports; ++row) ChainRow(rows, row);
}

int FirstRowOf(const OBJ_tdst_GameObject *object) {
    const ChainSlot *slot = ChainOf(object, false);
    return slot ? slot->l_First : -1;
}

// -1 past the last, and for a row outside the table (a damaged pass start).
int NextRowOfA(int row) { return row >= 0 && row < COL_C_MaxReports ? g_chains.al_Next[row] : -1; }

// Second step of the reduction for row index: of the later rows of the same
// A, one deciding contact stays in index's place, the others are duplicates.
void KeepOneWallContact(COL_tdst_Report *rows, int index) {
    // A contact without the sphere flag beats one with it, and among those without it the longest
    // correction stays. Among sphere contacts one flagged NoSlide beats a plain one; the longest
    // NoSlide stays, but of plain ones the shortest: squared lengths 4, 1, 9 leave 1.
    COL_tdst_Report *r = &rows[index];
    float smallest = Vec3_SquaredLength(&r->st_Correction);
    for (int j = NextRowOfA(index); j >= 0; j = NextRowOfA(j)) {
        COL_tdst_Report *q = &rows[j];
        if (q->ul_Flags & kSecondWalkSkip) continue;
        float e = Vec3_SquaredLength(&r->st_Correction), o = Vec3_SquaredLength(&q->st_Correction);
        bool take;
        if (!(r->ul_Flags & COL_C_ReportSphere))
            take = !((q->ul_Flags & COL_C_ReportSphere) || o <= e);
        else if (r->ul_Flags & COL_C_ReportNoSlide)
            take = !(!(q->ul_Flags & COL_C_ReportNoSlide) || o <= e);
        else
            take = !(q->ul_Flags & COL_C_ReportSphere) || (q->ul_Flags & COL_C_ReportNoSlide) || o < smallest;
        if (take) {
            // Swapping whole rows leaves the loser in q, so the duplicate flag below falls on the
            // right one. Both rows have the same A, so the chains still hold.
            std::swap(*r, *q);
            if (o < smallest) smallest = o;
        }
        q->ul_Flags |= COL_C_ReportDuplicate;
    }
}

} // namespace

COL_tdst_Report *COL_CreateReportTable() {
    return static_cast<COL_tdst_Report *>(Mem_AllocateArray(COL_C_MaxReports, sizeof(COL_tdst_Report)));
}

// Leaves a null table and a zero count, which NextRow treats as no room, so later reports are
// dropped.
void COL_FreeReportTable(WOR_tdst_World *world) {
    COL_FreeReportIndex(world);
    Mem_Free(world->dst_Reports);
    world->dst_Reports = nullptr;
    world->l_NbReports = 0;
}

void COL_AddReport(const MATH_tdst_Vector *point, const MATH_tdst_Vector *normal, const MATH_tdst_Vector *correction,
                   float fraction, uint32_t flags, int32_t triangle, int32_t element, COL_tdst_Context *context) {
    COL_tdst_Report *row = NextRow(context);
    // A full table drops the contact silently.
    if (!row) return;
    COL_tdst_Material *material = COL_ContextMaterial(context, flags);
    if (material && context->pst_ZoneSet && (material->ul_Flags & context->pst_ZoneSet->uw_ZoneFlags & 0xFFFF))
        flags |= COL_C_ReportMaterialMatch;
    *row = {context->pst_ZoneObject, context->pst_CobObject, *point, *correction, *normal, material, flags,
            triangle, element, fraction};
    constexpr uint32_t kSphereWall = COL_C_ReportSphere | COL_C_ReportWall;
    if ((flags & kSphereWall) == kSphereWall) {
        COL_tdst_Report *rows = context->pst_World->dst_Reports;
        // Several sphere wall contacts of one A on the same surface, with normals within about 11
        // degrees (cosine above 0.98), count as one. The longer correction stays, the earlier row
        // on a tie, and the search ends at the first match.
        for (COL_tdst_Report *earlier = rows + COL_PassFirstReport(context); earlier < row; ++earlier) {
            if (earlier->pst_A != row->pst_A || (earlier->ul_Flags & kSphereWall) != kSphereWall ||
                !SameSurface(earlier->pst_Material, material) || Vec3_Dot(&earlier->st_Normal, normal) <= 0.98f)
                continue;
            (IsLonger(row->st_Correction, earlier->st_Correction) ? earlier : row)->ul_Flags |= COL_C_ReportDuplicate;
            break;
        }
    }
    CountRow(context);
}

int COL_TransferReport(int index, COL_tdst_Context *context) {
    COL_tdst_Report *rows = context->pst_World->dst_Reports;
    // Called by the reduction, the chains are its own; else chain the pass.
    if (!g_chains.i_Live) ChainPass(rows, COL_PassFirstReport(context), context->pst_World->l_NbReports);
    COL_tdst_Report *row = &rows[index];
    OBJ_tdst_GameObject *a = row->pst_A, *b = row->pst_B;
    if (!b) return 0;
    DYN_tdst_Dynamics *dynA = AI_EvalFunc_DYNGet_C(a), *dynB = AI_EvalFunc_DYNGet_C(b);
    COL_tdst_ZoneSet *zoneA = COL_ZoneSetOf(a), *zoneB = COL_ZoneSetOf(b);
    // Two TwoBody objects pass on only wall or ceiling rows, and only while A is not marked as
    // transferred. Otherwise extended flag 0x0010 on A is enough; without it A's uc_Byte must be
    // at least B's and A must be strictly slower, so speeds 1 and 3 transfer but 2 and 2 do not.
    if (dynA && dynB && (dynA->ul_DynFlags & DYN_C_TwoBody) && (dynB->ul_DynFlags & DYN_C_TwoBody)) {
        if (!(row->ul_Flags & kWallOrCeiling)) return 0;
        if (zoneA && (zoneA->uw_PassFlags & COL_C_PassTransferred)) return 0;
    } else if (!(ExtendedFlags(a) & 0x0010)) {
        if (!zoneB || !zoneA || zoneA->uc_Byte < zoneB->uc_Byte) return 0;
        if (!dynA || !dynB || !(HorizontalSpeed(a) < HorizontalSpeed(b))) return 0;
    }
    COL_tdst_Report *mirror = NextRow(context);
    if (!mirror) return 0;
    *mirror = *row;
    // The mirror is B's view of the contact: roles swapped and vectors negated, so a correction of
    // (0.1, 0, 0) for A becomes (-0.1, 0, 0) for B.
    mirror->pst_A = b;
    mirror->pst_B = a;
    Vec3_Neg(&mirror->st_Correction, &row->st_Correction);
    Vec3_Neg(&mirror->st_Normal, &row->st_Normal);
    mirror->pst_Material = FirstCobMaterial(a);
    // Set after the copy, so the mirror does not inherit the flag; the original is retired so that
    // the push is not applied to both objects.
    row->ul_Flags |= COL_C_ReportDuplicate;
    // If B already has a live row against A, only the longer of that row and the mirror stays, the
    // mirror on a tie.
    for (int j = FirstRowOf(b); j >= 0; j = NextRowOfA(j)) {
        COL_tdst_Report *earlier = &rows[j];
        if (earlier->pst_B != a || (earlier->ul_Flags & kReportApplySkip)) continue;
        (IsLonger(earlier->st_Correction, row->st_Correction) ? mirror : earlier)->ul_Flags |= COL_C_ReportDuplicate;
        break;
    }
    // Chained only after the search above, which would otherwise meet the mirror itself as a row
    // of B against A.
    ChainRow(rows, int(mirror - rows));
    CountRow(context);
    return 1;
}

void COL_MarkTouchedObject(COL_tdst_Context *context, OBJ_tdst_GameObject *object, uint16_t bits) {
    if (!object) return;
    // The bits are set even when the list below is full; an object is listed at most once.
    if (COL_tdst_ZoneSet *zoneSet = COL_ZoneSetOf(object)) zoneSet->uw_PassFlags |= bits;
    for (int i = 0; i < context->uc_NbIterate; ++i)
        if (context->apst_Iterate[i] == object) return;
    if (context->uc_NbIterate < COL_C_MaxIterate) context->apst_Iterate[context->uc_NbIterate++] = object;
}

void COL_ReduceReports(COL_tdst_Context *context) {
    WOR_tdst_World *world = context->pst_World;
    COL_tdst_Report *rows = world->dst_Reports;
    const int first = COL_PassFirstReport(context);
    OBJ_tdst_GameObject *followed = FollowedObject();
    ChainPass(rows, first, world->l_NbReports);
    g_chains.i_Live = 1;

    // The row count is read again on each turn, so mirrored rows appended by a transfer are
    // visited by this same walk.
    for (int i = first; i < world->l_NbReports; ++i) {
        COL_tdst_Report *r = &rows[i];
        if (r->ul_Flags & kFirstWalkSkip) continue;
        OBJ_tdst_GameObject *a = r->pst_A;
        if (Transferable(*r) && COL_TransferReport(i, context)) {
            COL_MarkTouchedObject(context, r->pst_B, 256);
            continue;
        }
        COL_tdst_ZoneSet *zoneSet = COL_ZoneSetOf(a);
        if (a == followed && zoneSet) zoneSet->uw_PassFlags |= COL_C_PassFollowed;
        // A ground contact decides: the object's wall and ceiling contacts go.
        bool dropped = false;
        // Starts at the object's first row of the pass, not after i, so wall and ceiling rows
        // written before the ground contact are dropped too.
        for (int j = FirstRowOf(a); j >= 0; j = NextRowOfA(j)) {
            COL_tdst_Report *q = &rows[j];
            if (j == i || !(q->ul_Flags & kWallOrCeiling) || (q->ul_Flags & 0xF0000) ||
                (q->ul_Flags & COL_C_ReportDuplicate))
                continue;
            q->ul_Flags |= COL_C_ReportDuplicate;
            dropped = true;
        }
        if (dropped) COL_MarkTouchedObject(context, a, 16);
        // Of the object's other contacts, the one pushing highest is kept.
        for (int j = NextRowOfA(i); j >= 0; j = NextRowOfA(j)) {
            COL_tdst_Report *q = &rows[j];
            if (q->ul_Flags & 0x103080) continue;
            // With upward corrections 0.1, 0.3 and 0.2, r ends up holding 0.3. The flags are
            // copied before q is marked, so r does not take over the duplicate bit.
            if (q->st_Correction.z > r->st_Correction.z) {
                r->st_Correction = q->st_Correction;
                r->st_Normal = q->st_Normal;
                r->pst_B = q->pst_B;
                r->ul_Flags = q->ul_Flags;
            }
            q->ul_Flags |= COL_C_ReportDuplicate;
        }
        if (zoneSet && (zoneSet->uw_PassFlags & COL_C_PassFollowed))
            COL_MarkTouchedObject(context, a, 512);
        else if (!(r->ul_Flags & COL_C_ReportSphere))
            COL_MarkTouchedObject(context, a, 128);
    }

    for (int i = first; i < world->l_NbReports; ++i) {
        COL_tdst_Report *r = &rows[i];
        if (r->ul_Flags & kSecondWalkSkip) continue;
        OBJ_tdst_GameObject *a = r->pst_A;
        if (COL_tdst_ZoneSet *zoneSet = COL_ZoneSetOf(a)) zoneSet->uw_PassFlags |= COL_C_PassFollowed;
        if (Transferable(*r) && COL_TransferReport(i, context)) {
            COL_MarkTouchedObject(context, r->pst_B, 256);
            continue;
        }
        if (!(r->ul_Flags & COL_C_ReportSingleStep)) KeepOneWallContact(rows, i);
        COL_MarkTouchedObject(context, a, 64);
    }
    // From here a direct call to COL_TransferReport chains the pass itself again.
    g_chains.i_Live = 0;
    COL_ReportRowsRewritten(world, first);
}

void COL_ApplyReports(COL_tdst_Context *context) {
    WOR_tdst_World *world = context->pst_World;
    if (!world || !world->dst_Reports) return;
    const int first = COL_PassFirstReport(context);
    if (world->l_NbReports > first) {
        COL_ReduceReports(context);
        // Objects without a father move first, so that the local matrix of a child in the next
        // loop is computed against a father already in place.
        for (int i = first; i < world->l_NbReports; ++i) {
            const COL_tdst_Report &row = world->dst_Reports[i];
            if (!(row.ul_Flags & kReportApplySkip) && !(row.pst_A->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy))
                ApplyRow(row);
        }
        for (int i = first; i < world->l_NbReports; ++i) {
            const COL_tdst_Report &row = world->dst_Reports[i];
            if (!(row.ul_Flags & kReportApplySkip) && (row.pst_A->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy))
                ApplyChildRow(row);
        }
    }
    // Both steps below scan the table from row 0, not from this pass, so running them on every
    // iteration would slide the same rows again and again.
    if (context->uc_NbIterate && !COL_gi_LastIteration) return;
    // Must come before RestoreBlocked, which clears COL_C_PassStill: in the other order an object
    // just put back would no longer be skipped here and could be slid.
    SlideAlongWalls(world);
    RestoreBlocked(world);
}

void COL_RemoveObjectReports(OBJ_tdst_GameObject *object, WOR_tdst_World *world) {
    if (!object || !world || !world->dst_Reports) return;
    if (!(object->ul_IdentityFlags & (OBJ_C_IdentityFlag_ColMap | OBJ_C_IdentityFlag_ZoneSetA))) return;
    // The last row fills the gap, and i stays put because that row needs testing too: removing row
    // 1 of 5 moves row 4 into its place and leaves 4 rows. Row order is not kept.
    for (int i = 0; i < world->l_NbReports;) {
        COL_tdst_Report &row = world->dst_Reports[i];
        if (row.pst_A == object || row.pst_B == object)
            row = world->dst_Reports[--world->l_NbReports];
        else
            ++i;
    }
    COL_ReportRowsRewritten(world, 0);
    // A later pass of the frame writes after the rows that remain.
    if (COL_gst_Context.pst_World == world && COL_gst_Context.l_NbReports > world->l_NbReports)
        COL_gst_Context.l_NbReports = world->l_NbReports;
}

// The collision pass of a world frame; see COLpass.h.
#include "engine/collision/COLpass.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/OBJects/OBJBoundingvolume.h"
#include "engine/OBJects/OBJhierarchy.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORstruct.h"
#include "engine/WORld/WORworld.h"
#include "engine/animation/ANIobject.h"
#include "engine/collision/COLbroadphase.h"
#include "engine/collision/COLreport.h"
#include "engine/collision/COLreportquery.h"
#include "engine/collision/COLspherecob.h"
#include "engine/collision/COLzone.h"
#include "engine/collision/DYNspeed.h"
#include "sdk/MATHs/MATHtables.h"

namespace {

// Together with the first test, an object is thus tested at most seven times. The sixth retest
// raises COL_gi_LastIteration, and objects that still ask for another after it are put back to
// their matrix copy.
constexpr int kExtraIterations = 6;
constexpr uint16_t kIterationBits = 0x03F4; // 0x04 and 0x10..0x200: working bits of the contact step
// The tight tolerance tells whether an object moved at all, the looser kStill whether a body
// passes as standing. A drift of 0.0005 along x is motion for MovedSinceCopy but still counts as
// still in PrepareDynamics.
constexpr float kMoved = 0.00001f;
constexpr float kStill = 0.001f;

// True when some axis of the translation differs from the matrix copy's by at least the tolerance.
bool MovedSinceCopy(const OBJ_tdst_GameObject *object, const COL_tdst_ZoneSet *zoneSet) {
    // Only translations are compared, so an object that turned on the spot has not moved here. The
    // caller must already have checked pst_MatrixCopy, as TestableZoneSet does.
    const MATH_tdst_Vector &now = object->pst_Matrices[0].T, &then = zoneSet->pst_MatrixCopy->T;
    return std::fabs(now.x - then.x) >= kMoved || std::fabs(now.y - then.y) >= kMoved ||
           std::fabs(now.z - then.z) >= kMoved;
}

bool HorizontallyStill(const DYN_tdst_Dynamics *dyn, float tolerance) {
    MATH_tdst_Vector speed;
    AI_DYNSpeedVectorGet(dyn, &speed);
    return std::fabs(speed.x) < tolerance && std::fabs(speed.y) < tolerance;
}

// An object with a zone set that can take part: listed, enabled, with zones and a matrix copy.
COL_tdst_ZoneSet *TestableZoneSet(OBJ_tdst_GameObject *object) {
    if (!(object->ul_ControlFlags & OBJ_C_ControlFlag_InActiveList) ||
        (object->ul_ControlFlags & OBJ_C_ControlFlag_ForceInactive))
        return nullptr;
    COL_tdst_ZoneSet *zoneSet = COL_ZoneSetOf(object);
    if (!zoneSet || !zoneSet->uc_NbSlots || !zoneSet->dpst_Slot || !zoneSet->pst_MatrixCopy) return nullptr;
    return zoneSet;
}

bool OverlapListEmpty(OBJ_tdst_GameObject *object) {
    const OBJ_tdst_Collision *collision = COL_CollisionOf(object);
    return !collision || !collision->pst_Detection || !collision->pst_Detection->ul_Count;
}

// Bit 0x8000 of the pass flags: a body standing on ground that neither moves
// nor was moved horizontally. Then the flags the corrections set are cleared.
void PrepareDynamics(OBJ_tdst_GameObject *object, COL_tdst_ZoneSet *zoneSet) {
    DYN_tdst_Dynamics *dyn = AI_EvalFunc_DYNGet_C(object);
    if (!COL_DynActive(dyn)) return;
    const MATH_tdst_Vector &now = object->pst_Matrices[0].T, &then = zoneSet->pst_MatrixCopy->T;
    // The ground flag is the one left from before this test, so it has to be read before it is
    // cleared below; the other way round, no body would ever count as still.
    const bool still = (dyn->ul_DynFlags & DYN_C_OnGround) && HorizontallyStill(dyn, kStill) &&
                       std::fabs(then.x - now.x) < kStill && std::fabs(then.y - now.y) < kStill;
    if (still)
        zoneSet->uw_PassFlags |= COL_C_PassStill;
    else
        zoneSet->uw_PassFlags &= ~COL_C_PassStill;
    // Cleared before the contacts are tested, so that a contact of the frame before does not carry
    // over.
    dyn->ul_DynFlags &= ~(DYN_C_WallContact | DYN_C_OnGround);
}

void TestAgainstOverlaps(COL_tdst_Context *context, OBJ_tdst_GameObject *a) {
    COL_ForEachCobOwner(a, [&](OBJ_tdst_GameObject *b) {
        COL_ContextSetPair(context, a, b);
        COL_ContextTestPair(context);
    });
}

// A listed cob owner with dynamics in the overlap list: A cannot rest on it.
bool HasDynamicNeighbour(OBJ_tdst_GameObject *a) {
    const OBJ_tdst_Collision *collision = COL_CollisionOf(a);
    const OBJ_tdst_DetectionList *list = collision ? collision->pst_Detection : nullptr;
    constexpr uint32_t kDynamicCobOwner = OBJ_C_IdentityFlag_ColMap | OBJ_C_IdentityFlag_Dyna;
    for (uint32_t k = 0; list && k < list->ul_Count; ++k) {
        const OBJ_tdst_GameObject *b = Mem_WordTo<OBJ_tdst_GameObject>(list->pul_Entries[k]);
        if ((b->ul_IdentityFlags & kDynamicCobOwner) == kDynamicCobOwner &&
            (b->ul_ControlFlags & OBJ_C_ControlFlag_InActiveList))
            return true;
    }
    return false;
}

// Uses the wall-contact flag as a request for a test. With active dynamics PrepareDynamics clears
// it again before the contacts are tested; with inactive ones it stays set.
void MarkTested(OBJ_tdst_GameObject *object) {
    if (DYN_tdst_Dynamics *dyn = AI_EvalFunc_DYNGet_C(object)) dyn->ul_DynFlags |= DYN_C_WallContact;
}

// In the first iteration: whether A must be tested this frame. A body
// at rest goes back to its matrix copy with zero speed instead.
bool NeedsTest(OBJ_tdst_GameObject *a, COL_tdst_ZoneSet *zoneSet) {
    DYN_tdst_Dynamics *dyn = AI_EvalFunc_DYNGet_C(a);
    // A child without dynamics is tested all the same; only dynamics carry the mark.
    if (COL_IsChild(a)) {
        MarkTested(a);
        return true;
    }
    // A turning body can come into contact without its translation changing, and a dynamic
    // neighbour can move into a resting one, so neither case may reach the resting test below.
    if ((dyn && (dyn->ul_DynFlags & DYN_C_HasRotation)) || HasDynamicNeighbour(a)) {
        MarkTested(a);
        return true;
    }
    if (!COL_DynActive(dyn)) return MovedSinceCopy(a, zoneSet);
    if (dyn->ul_DynFlags & DYN_C_WallContact) return true;
    const MATH_tdst_Vector &f = dyn->st_Force;
    const bool pushed = std::fabs(f.x) >= kStill || std::fabs(f.y) >= kStill || std::fabs(f.z) >= kStill;
    const bool standing = (dyn->ul_DynFlags & DYN_C_OnGround) && HorizontallyStill(dyn, kMoved);
    // Standing outweighs both force and drift. Force (0, 0, -9.8) with the ground flag and speed
    // (0, 0, -0.2) makes pushed and standing both true, so the test is skipped; a speed of 0.01
    // along x ends the standing and the body is tested.
    if ((pushed || MovedSinceCopy(a, zoneSet)) && !standing) return true;
    // Dropping the small move and the speed together keeps a resting body from creeping or sinking
    // over the frames in which it is not tested.
    COL_MoveBackTo(a, &zoneSet->pst_MatrixCopy->T, false);
    AI_DYNSpeedVectorSet(dyn, &MATH_gst_ZeroVector);
    return false;
}

// After the first iteration: the extra iterations over the objects that asked
// for one, then the fall-back of those still in contact.
void IterateAndFallBack(COL_tdst_Context *context, bool keepHeightOnWalls) {
    int iteration = 0;
    while (context->uc_NbIterate && iteration < kExtraIterations) {
        ++iteration;
        // Rows before this index belong to earlier rounds, whose contacts must not be corrected a
        // second time.
        context->l_IterFirstReport = context->l_NbReports;
        COL_gi_LastIteration = iteration == kExtraIterations;
        context->l_InIteration = 1;
        OBJ_tdst_GameObject *marked[COL_C_MaxIterate];
        const int count = context->uc_NbIterate;
        // The list is copied and its count reset before the tests, because the same array takes
        // the requests for the next round.
        std::copy_n(context->apst_Iterate, count, marked);
        context->uc_NbIterate = 0;
        for (int i = 0; i < count; ++i) {
            OBJ_tdst_GameObject *a = marked[i];
            // COL_C_PassStill (0x8000) lies outside the mask 0x03F4, so the verdict of
            // PrepareDynamics survives into the retests.
            if (COL_tdst_ZoneSet *zoneSet = COL_ZoneSetOf(a)) zoneSet->uw_PassFlags &= ~kIterationBits;
            TestAgainstOverlaps(context, a);
        }
        COL_ApplyReports(context);
    }
    COL_gi_LastIteration = 0;
    // Fewer than six rounds means that the loop stopped on an empty list, so nobody is left to put
    // back.
    if (iteration < kExtraIterations) return;
    WOR_tdst_World *world = context->pst_World;
    for (int i = 0; i < context->uc_NbIterate; ++i) {
        OBJ_tdst_GameObject *a = context->apst_Iterate[i];
        COL_tdst_ZoneSet *zoneSet = COL_ZoneSetOf(a);
        if (!zoneSet || !zoneSet->pst_MatrixCopy) continue;
        // An object with wall reports but no ground report is set back only horizontally, so a
        // body falling along a wall goes on falling. COL_CollideObjectNow passes false for
        // keepHeightOnWalls and restores the height too.
        const bool wallsOnly = keepHeightOnWalls && !COL_ReportExists(a, world, COL_C_ReportGround) &&
                               COL_ReportExists(a, world, COL_C_ReportWall);
        COL_MoveBackTo(a, &zoneSet->pst_MatrixCopy->T, wallsOnly);
        zoneSet->uw_PassFlags |= COL_C_PassNoSlide; // the fall-back moved it
    }
}

void CopyTableMatrices(const PtrTable *table, uint32_t identity) {
    WOR_ForEachListed(table, [&](OBJ_tdst_GameObject *o) {
        if (!(o->ul_IdentityFlags & identity)) return;
        // The whole matrix is copied, not just the translation the motion tests compare, because
        // the zone sweep also turns the zone's centre by the old rotation.
        COL_tdst_ZoneSet *zoneSet = COL_ZoneSetOf(o);
        if (zoneSet && zoneSet->pst_MatrixCopy) *zoneSet->pst_MatrixCopy = o->pst_Matrices[0];
    });
}

void SweepBV(OBJ_tdst_GameObject *object) {
    float *bv = object->pst_BV;
    COL_tdst_ZoneSet *zoneSet = COL_ZoneSetOf(object);
    if (!bv || !zoneSet || !zoneSet->pst_MatrixCopy || OBJ_BV_GetType(bv) != 0) return;
    // The first six floats are the working box, the next six the reference box. Starting from the
    // reference each time keeps the growth of earlier frames from adding up.
    std::memmove(bv, bv + 6, 6 * sizeof(float));
    const MATH_tdst_Vector &now = object->pst_Matrices[0].T, &then = zoneSet->pst_MatrixCopy->T;
    const float d[3] = {now.x - then.x, now.y - then.y, now.z - then.z};
    // The box grows on the side the object came from. With x from -1 to 1 and a move from 2 to 5,
    // d is 3 and the box becomes -4 to 1, reaching back over the old place; a move of -3 gives -1
    // to 4.
    for (int axis = 0; axis < 3; ++axis) {
        if (d[axis] > 0.0f)
            bv[axis] -= d[axis];
        else
            bv[3 + axis] -= d[axis];
    }
}

// The largest of the matrix's scales, or 1 without scale.
float LargestScale(const MATH_tdst_Matrix *m) {
    // A sphere has a single radius, so uneven scales are reduced to the largest: scales (1, 3, 2)
    // triple it. The scale fields are read only when the type bit says they are in use.
    return (m->lType & MATH_Ci_Scale) ? std::max({m->Sx, m->Sy, m->Sz}) : 1.0f;
}

} // namespace

bool COL_SlotCollides(const COL_tdst_ZoneSet *zoneSet, int slot) {
    const COL_tdst_Zone *zone = zoneSet->dpst_Slot[slot];
    return zone && (zone->uc_Flags & COL_C_ZoneCollides) && COL_ZoneIsActive(zoneSet, slot);
}

int COL_FirstCollidingSlot(const COL_tdst_ZoneSet *zoneSet) {
    // Null is accepted, so a caller may pass the result of COL_ZoneSetOf unchecked and need only
    // look for a negative answer.
    if (!zoneSet || !zoneSet->dpst_Slot) return -1;
    for (int slot = 0; slot < zoneSet->uc_NbSlots; ++slot)
        if (COL_SlotCollides(zoneSet, slot)) return slot;
    return -1;
}

bool COL_IsCobOwnerOf(OBJ_tdst_GameObject *a, OBJ_tdst_GameObject *b) {
    if (!b || b == a || !(b->ul_IdentityFlags & OBJ_C_IdentityFlag_ColMap)) return false;
    if (!(b->ul_ControlFlags & OBJ_C_ControlFlag_InActiveList)) return false;
    // Only A's own children are turned away; another object's child, or a child without hierarchy
    // data, remains a valid neighbour.
    const OBJ_tdst_Hierarchy *hierarchy = COL_IsChild(b) ? OBJ_pst_GetHierarchy(b) : nullptr;
    return !hierarchy || hierarchy->pst_Father != a;
}

void COL_MoveBackTo(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *position, bool keepHeight) {
    MATH_tdst_Vector delta;
    // The move is taken before the translation changes, because the extra matrix and the pose have
    // to shift by the same amount.
    Vec3_Sub(&delta, position, &object->pst_Matrices[0].T);
    if (keepHeight) delta.z = 0.0f;
    Vec3_AddInPlace(&object->pst_Matrices[0].T, &delta);
    OBJ_MoveExtraAndPose(object, &delta, OBJ_C_MoveExtraAndPose);
}

void COL_InvertCobMatrix(COL_tdst_Context *context) {
    const MATH_tdst_Matrix unscaled = COL_MatrixWithoutScale(context->pst_CobMatrix);
    Matrix_Invert(&context->st_InvCobMatrix, &unscaled);
}

void COL_SweepZoneBVs(const PtrTable *table) { WOR_ForEachListed(table, SweepBV); }

// Belongs after the corrections and the fall-back, which still need the previous matrices; once it
// has run, the motion since the copy reads as zero.
void COL_StoreOldMatrices(WOR_tdst_World *world) {
    CopyTableMatrices(&world->st_ZoneSetAList, OBJ_C_IdentityFlag_ZoneSetA);
    CopyTableMatrices(&world->st_ZoneSetBList, OBJ_C_IdentityFlag_ZoneSetB);
}

void COL_ContextSetPair(COL_tdst_Context *context, OBJ_tdst_GameObject *a, OBJ_tdst_GameObject *b) {
    context->pst_ZoneObject = a;
    COL_tdst_ZoneSet *zoneSet = COL_ZoneSetOf(a);
    context->pst_Matrix = &a->pst_Matrices[0];
    // Without a matrix copy the old matrix is the current one, and the sweep has no length.
    context->pst_OldMatrix = zoneSet && zoneSet->pst_MatrixCopy ? zoneSet->pst_MatrixCopy : context->pst_Matrix;
    context->pst_CobObject = b;
    context->pst_CobMatrix = &b->pst_Matrices[0];
    context->pv_Up = &MATH_gst_BaseVectorK;
}

void COL_ContextTestPair(COL_tdst_Context *context) {
    COL_ForEachZoneCob(context, [&] { COL_ContextPrepareZone(context); }, [&] { COL_SphereCobTest(context); });
}

void COL_PrepareZoneSweep(COL_tdst_Context *context, const MATH_tdst_Matrix *from, const MATH_tdst_Matrix *to) {
    const auto *sphere = static_cast<const COL_tdst_SphereShape *>(context->pst_Zone->p_Shape);
    const bool noScale = context->pst_Zone->uc_Flags & COL_C_ZoneNoScale;
    // The centre goes through m into the world and from there into B's frame. COL_InvertCobMatrix
    // must have run for this pair, or the centre lands in another object's frame.
    auto centreThrough = [&](const MATH_tdst_Matrix *m, MATH_tdst_Vector *out) {
        MATH_tdst_Vector world;
        if (noScale)
            Matrix_TransformVertexNoScale(&world, m, &sphere->st_Center);
        else
            Matrix_TransformVertex(&world, m, &sphere->st_Center);
        // B's frame carries no scale, so lengths match those of the world and the zone's radius
        // needs no conversion.
        Matrix_TransformVertexNoScale(out, &context->st_InvCobMatrix, &world);
    };
    const float scale = LargestScale(context->pst_Matrix);
    context->f_Radius = noScale ? sphere->f_Radius : sphere->f_Radius * scale;
    centreThrough(to, &context->st_Center);
    centreThrough(from, &context->st_OldCenter);
    Vec3_Sub(&context->st_Move, &context->st_Center, &context->st_OldCenter);
    Vec3_Normalize(&context->st_MoveDir, &context->st_Move);
    // The sweep sphere encloses the whole motion: the midpoint is its centre, half the path plus
    // the zone's radius its radius. At scale 1, a sphere of radius 1 going from x 0 to x 4 gives
    // centre 2 and radius 3, covering -1 to 5.
    Vec3_Lerp(&context->st_SweepCenter, &context->st_OldCenter, &context->st_Center, 0.5f);
    context->f_SweepRadius = (0.5f * Vec3_Length(&context->st_Move) + sphere->f_Radius) * scale;
}

void COL_ContextPrepareZone(COL_tdst_Context *context) {
    COL_PrepareZoneSweep(context, context->pst_OldMatrix, context->pst_Matrix);
}

void COL_CollidePass(WOR_tdst_World *world) {
    COL_tdst_Context *context = &COL_gst_Context;
    context->pst_World = world;
    context->l_NbReports = 0;
    context->uc_NbIterate = 0;
    context->l_IterFirstReport = 0;
    context->l_InIteration = 0;
    world->l_NbReports = 0;
    WOR_ForEachListed(&world->st_ZoneSetAList, [&](OBJ_tdst_GameObject *a) {
        constexpr uint32_t kEligible = OBJ_C_ControlFlag_ActiveThisFrame | OBJ_C_ControlFlag_InActiveList;
        if ((a->ul_ControlFlags & kEligible) != kEligible || !(a->ul_ControlFlags & OBJ_C_ControlFlag_HasDetection))
            return;
        const DYN_tdst_Dynamics *dyn = AI_EvalFunc_DYNGet_C(a);
        if (dyn && (dyn->ul_DynFlags & DYN_C_Frozen)) return;
        COL_tdst_ZoneSet *zoneSet = TestableZoneSet(a);
        if (!zoneSet || COL_FirstCollidingSlot(zoneSet) < 0) return;
        if (!(a->ul_ControlFlags & OBJ_C_ControlFlag_HasCobMap) && world->pst_BroadPhase) {
            // The broad phase is updated before the overlap list is read below, and the flag keeps
            // the update from being repeated while it stays set.
            a->ul_ControlFlags |= OBJ_C_ControlFlag_HasCobMap;
            COL_BroadPhaseUpdateObject(a, world->pst_BroadPhase);
            COL_BroadPhaseSortAxes(world->pst_BroadPhase, 0);
        }
        if (OverlapListEmpty(a)) return;
        zoneSet->uw_PassFlags = 0;
        if (!NeedsTest(a, zoneSet)) return;
        // Has to follow NeedsTest, which still reads the ground and wall flags that are cleared
        // here.
        PrepareDynamics(a, zoneSet);
        if (COL_IsChild(a)) OBJ_HierarchyUpdateGlobal(a);
        TestAgainstOverlaps(context, a);
    });
}

void COL_WorldCollision(WOR_tdst_World *world) {
    if (!world || !world->dst_Reports) return;
    COL_SweepZoneBVs(&world->st_ZoneSetAList);
    if (world->pst_BroadPhase) COL_BroadPhaseSortAxes(world->pst_BroadPhase, 0);
    COL_CollidePass(world);
    COL_tdst_Context *context = &COL_gst_Context;
    // The corrections wait until the first iteration has tested its objects. They may ask for
    // retests, which the next call runs; without a request it does nothing.
    if (context->l_NbReports) COL_ApplyReports(context);
    IterateAndFallBack(context, true);
    COL_StoreOldMatrices(world);
}

void COL_CollideObjectNow(OBJ_tdst_GameObject *object) {
    WOR_tdst_World *world = WOR_gpst_CurrentWorld;
    if (!object || !world || !world->dst_Reports) return;
    SweepBV(object);
    COL_tdst_Context *context = &COL_gst_Context;
    // The reports of the frame's pass stay; the duplicate marking and the
    // corrections look only at the ones written from here on.
    context->pst_World = world;
    context->l_NbReports = world->l_NbReports;
    context->l_IterFirstReport = context->l_NbReports;
    COL_gi_LastIteration = 0;
    context->l_InIteration = 1;
    context->uc_NbIterate = 0;
    if (!(object->ul_ControlFlags & OBJ_C_ControlFlag_InActiveList) ||
        (object->ul_ControlFlags & OBJ_C_ControlFlag_ForceInactive))
        return;
    if (world->pst_BroadPhase) COL_BroadPhaseSortAxes(world->pst_BroadPhase, 0);
    if (!(object->ul_ControlFlags & OBJ_C_ControlFlag_HasDetection)) return;
    COL_tdst_ZoneSet *zoneSet = TestableZoneSet(object);
    if (!zoneSet || COL_FirstCollidingSlot(zoneSet) < 0) return;
    // NeedsTest is not asked here, so an object with neighbours is tested even when it stands at
    // rest.
    if (!OverlapListEmpty(object)) {
        zoneSet->uw_PassFlags = 0;
        PrepareDynamics(object, zoneSet);
        if (COL_IsChild(object)) OBJ_HierarchyUpdateGlobal(object);
        TestAgainstOverlaps(context, object);
        COL_ApplyReports(context);
        IterateAndFallBack(context, false);
    }
    // Refreshes the copies of both world tables, not just this object's; the early returns above
    // leave them untouched.
    COL_StoreOldMatrices(world);
}

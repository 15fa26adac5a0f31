// The cloth modifier; see MDFcloth.h.
#include "engine/modifiers/MDFcloth.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/memory/address32.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJBoundingvolume.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/animation/GRPgroup.h"
#include "engine/collision/COLstruct.h"
#include "engine/collision/DYNspeed.h"
#include "engine/collision/GEOprimitives.h"
#include "engine/frame_time.h"
#include "engine/modifiers/MDFnoise.h"
#include "engine/modifiers/MDFtypehelp.h"
#include "graphics/geometry.h"
#include "graphics/graphic_object.h"
#include "graphics/visual.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"

namespace {

// Lower bound on the frame delta, so a frame of zero length still advances the cloth by 0.005 s.
constexpr float kShortestStep = 0.005f;
constexpr float kLongestDelta = 0.0333333f;
constexpr float kClothLongestStep = 0.033333335f;
constexpr float kPhaseWrap = 512.0f;
// Compared with a squared displacement per step, not with a speed: a point counts as sliding once
// it moves more than 0.01 units along the surface in one step.
constexpr float kSlideSpeed2 = 0.0001f;
// How far along a face normal a point may be from a triangle and still be put back on it. A point
// deeper than this is left alone.
constexpr float kTriangleReach = 0.2f;
constexpr uint16_t kClothCollides = 0x8000;
// Value of the two low bits of a detection word that marks the entry as unused; object addresses
// are aligned, so a real one does not end this way.
constexpr uint32_t kClothFreeEntry = 1;
constexpr uint32_t kTranslationBit = 0x2;

MDF_tdst_ClothData *Cloth(const MDF_tdst_Modifier *m) { return static_cast<MDF_tdst_ClothData *>(m->p_Data); }

// A point whose position pointer is unresolved is skipped along with the pinned ones, so the
// callbacks given to EachFree can dereference pst_Pos without a test.
bool IsFreePoint(const MDF_tdst_ClothPoint &p) { return p.pst_Pos && !(p.ul_Flags & MDF_C_ClothPoint_Pinned); }

// Runs f on each free point and ORs the results. The collision callbacks return 1 when they moved
// their point, so the total says whether anything was touched; the others return 0. The OR does
// not short-circuit, so one hit does not stop the remaining points from being handled.
template <class F> int EachFree(MDF_tdst_ClothData *c, F f) {
    int moved = 0;
    for (uint32_t i = 0; i < c->ul_NbPoints; ++i)
        if (IsFreePoint(c->dst_Points[i])) moved |= f(c->dst_Points[i]);
    return moved;
}

void ClothDefaults(MDF_tdst_ClothData *c) {
    *c = {};
    c->ul_NbIterations = 2;
    c->ul_NbLinkIterations = 2;
    c->st_Gravity = {0, 0, -5.0f};
    // With a weight of 1 the smoothed step equals the clamped frame delta, so no earlier frame has
    // any influence.
    c->f_TimeSmoothing = 1.0f;
    c->f_NoiseScaleU = c->f_NoiseScaleV = 0.8f;
    c->f_NoiseSpeedU = c->f_NoiseSpeedV = 1.2f;
    c->f_RestFriction = 0.5f;
    c->f_SlideFriction = 0.95f;
    c->f_SmoothedDt = kClothLongestStep;
}

// Copies the bytes as they are, so pointers inside the elements still refer to the source's
// targets and the caller must deal with them. A null source or zero count gives null.
template <class T> T *CopyArray(const T *from, uint32_t count) {
    if (!from || !count) return nullptr;
    auto *to = static_cast<T *>(Mem_AllocZeroed(count * uint32_t(sizeof(T))));
    std::memcpy(to, from, count * sizeof(T));
    return to;
}

template <class T> T *NewClothArray(uint32_t count) {
    return count ? static_cast<T *>(Mem_AllocZeroed(count * uint32_t(sizeof(T)))) : nullptr;
}

// The owner's attachment matrices when they are plain ones; their count in count.
MATH_tdst_Matrix *PlainAttachments(const OBJ_tdst_GameObject *owner, uint32_t *count) {
    if (!(owner->ul_IdentityFlags & OBJ_C_IdentityFlag_AdditionalMatrix) || (owner->ul_IdentityFlags & 0x1000000) ||
        !owner->pst_Base || !owner->pst_Base->pst_AddMatrices || !owner->pst_Base->pst_AddMatrices->p_Entries)
        return nullptr;
    *count = uint32_t(std::max(owner->pst_Base->pst_AddMatrices->l_Count, 0));
    return static_cast<MATH_tdst_Matrix *>(owner->pst_Base->pst_AddMatrices->p_Entries);
}

const GEO_tdst_Skin *SkinOf(const OBJ_tdst_GameObject *owner) {
    const OBJ_tdst_Visual *visual = OBJ_pst_GetVisual(owner);
    const auto *object = visual ? static_cast<const GraphicObject *>(visual->pst_GraphicObject) : nullptr;
    // The type tag must be tested before the cast below, since a graphic object of another type
    // has no skin field to read.
    if (!object || !object->pst_Type || object->pst_Type->l_Type != GRO_C_TypeGeometry) return nullptr;
    return reinterpret_cast<const Geometry *>(object)->pst_Skin;
}

// Velocity is not stored but implied by the gap between the current and previous position, so
// making the two equal brings a point to rest. Pending accelerations are dropped too.
void RestartPoints(MDF_tdst_ClothData *c) {
    for (uint32_t i = 0; i < c->ul_NbPoints; ++i) {
        MDF_tdst_ClothPoint &p = c->dst_Points[i];
        if (p.pst_Pos) p.st_PrevPos = *p.pst_Pos;
        p.st_Accel = p.st_WindAccel = {0, 0, 0};
    }
}

// Moves the noise value from -1..1 to 0..1: -1 gives 0, 0 gives 0.5 and 1 gives 1. Each point
// samples at its own noise coordinates plus the shared phase, so neighbours with close coordinates
// get similar wind that drifts as the phase advances.
float NoiseFactor(const MDF_tdst_ClothData *c, const MDF_tdst_ClothPoint &p) {
    return (MDF_Noise2D(p.f_NoiseU * c->f_NoiseScaleU + c->f_NoisePhaseU,
                        p.f_NoiseV * c->f_NoiseScaleV + c->f_NoisePhaseV) +
            1.0f) *
           0.5f;
}

// Subtracts the wrap length rather than resetting to zero, which keeps the remainder: 511.9 plus
// 0.2 becomes 0.1. The bound keeps the phase small enough for float steps to remain precise.
float AdvancePhase(float phase, float step) {
    phase += step;
    return phase > kPhaseWrap ? phase - kPhaseWrap : phase;
}

bool IsZero(const MATH_tdst_Vector &v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// The owner's bounding sphere in world space against the object's volume.
bool NearOwner(const MDF_tdst_ClothData *c, const OBJ_tdst_GameObject *object) {
    const OBJ_tdst_GameObject *owner = c->pst_Owner;
    if (!owner->pst_BV || !object->pst_BV) return true;
    const MATH_tdst_Vector local{owner->pst_BV[0], owner->pst_BV[1], owner->pst_BV[2]};
    MATH_tdst_Vector centre;
    Matrix_TransformVertex(&centre, owner->pst_Matrices, &local);
    const float radius = Matrix_GetMaxScale(owner->pst_Matrices) * owner->pst_BV[3];
    const float *bv = object->pst_BV;
    const MATH_tdst_Vector &at = object->pst_Matrices->T;
    switch (OBJ_BV_GetType(bv)) {
    case OBJ_C_BV_AABBox: {
        // A box volume is stored as its low corner followed by its high corner; a sphere is stored
        // as its centre followed by its radius in the fourth float.
        const MATH_tdst_Vector lo{bv[0] + at.x, bv[1] + at.y, bv[2] + at.z}, hi{bv[3] + at.x, bv[4] + at.y, bv[5] + at.z};
        return GEO_AABBNearPoint(&centre, radius, &lo, &hi);
    }
    case OBJ_C_BV_Sphere: {
        const MATH_tdst_Vector own{bv[0], bv[1], bv[2]};
        MATH_tdst_Vector other;
        Matrix_TransformVertex(&other, object->pst_Matrices, &own);
        return GEO_SphereIntersectSphere(&centre, radius, &other, bv[3] * Matrix_GetMaxScale(object->pst_Matrices));
    }
    default: return true;
    }
}

// The face normals of an element follow those of the elements before it.
const MATH_tdst_Vector *ElementNormals(const COL_tdst_IndexedTriangles *mesh, uint32_t element) {
    uint32_t first = 0;
    for (uint32_t e = 0; e < element; ++e) first += mesh->dst_Element[e].uw_NbTriangles;
    return mesh->dst_FaceNormal + first;
}

// With a partition, the triangles come from the boxes' index lists, each naming an element and
// some of its triangles. Without one, each element is tested whole. Returns nonzero if any point
// moved, and 0 when the mesh lacks elements, normals or vertices.
int CollideMesh(MDF_tdst_ClothData *c, const MATH_tdst_Matrix *matrix, const COL_tdst_IndexedTriangles *mesh) {
    if (!mesh->dst_Element || !mesh->dst_FaceNormal || !mesh->dst_Point) return 0;
    int moved = 0;
    const COL_tdst_Partition *partition = mesh->pst_Partition;
    if (partition && partition->dst_Boxes) {
        for (int32_t b = 0; b < partition->l_NbBoxes; ++b) {
            const COL_tdst_PartitionBox &box = partition->dst_Boxes[b];
            for (int32_t r = 0; r < box.l_NbEntries; ++r) {
                const COL_tdst_PartitionEntry &run = box.dst_Entries[r];
                // The element number comes from the partition data, so it is checked against the
                // mesh before it is used as an index.
                if (run.uw_Element >= mesh->ul_NbElements || !run.puw_Triangles) continue;
                const COL_tdst_Element &el = mesh->dst_Element[run.uw_Element];
                if (el.dst_Triangle)
                    moved |= MDF_Cloth_CollideTriangles(c, matrix, run.uw_NbTriangles, run.puw_Triangles,
                                                        el.dst_Triangle, mesh->dst_Point,
                                                        ElementNormals(mesh, run.uw_Element));
            }
        }
        return moved;
    }
    for (uint32_t e = 0; e < mesh->ul_NbElements; ++e) {
        const COL_tdst_Element &el = mesh->dst_Element[e];
        // A null list tells the callee to take triangles 0 to count - 1 in order.
        if (el.dst_Triangle)
            moved |= MDF_Cloth_CollideTriangles(c, matrix, el.uw_NbTriangles, nullptr, el.dst_Triangle,
                                                mesh->dst_Point, ElementNormals(mesh, e));
    }
    return moved;
}

} // namespace

MDF_tdst_ClothData *MDF_Cloth_Find(OBJ_tdst_GameObject *object) {
    if (!object || !(object->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtendedObject) || !object->pst_Extended)
        return nullptr;
    MDF_tdst_Modifier *m = MDF_FindModifier(object, 18, 1, 0);
    return m ? Cloth(m) : nullptr;
}

// The value is cleared at the start of each step that runs and set again on contact, so it
// describes the latest step. With several contacts, the last object in the detection list that
// moved a point in the last colliding pass is the one reported.
OBJ_tdst_GameObject *MDF_Cloth_GetLastCollider(OBJ_tdst_GameObject *object) {
    const MDF_tdst_ClothData *c = MDF_Cloth_Find(object);
    return c ? c->pst_LastCollider : nullptr;
}

// Averages the distance between current and previous position over the free points and divides by
// the squared frame delta. A mean of 0.01 at a delta of 0.02 gives 25. Returns 0 without a cloth,
// without free points, or when the delta is zero and the division would fail.
float MDF_Type18MeanOffset(OBJ_tdst_GameObject *object) {
    MDF_tdst_ClothData *c = MDF_Cloth_Find(object);
    const float delta = TIM_gf_FrameDelta;
    if (!c || delta == 0.0f) return 0.0f;
    float sum = 0.0f;
    uint32_t free = 0;
    EachFree(c, [&](MDF_tdst_ClothPoint &p) {
        MATH_tdst_Vector d;
        Vec3_Sub(&d, p.pst_Pos, &p.st_PrevPos);
        sum += Vec3_Length(&d);
        ++free;
        return 0;
    });
    return free ? sum / float(free) / (delta * delta) : 0.0f;
}

// The two vectors have two uses in MDF_Cloth_ApplyWind: when a wind acts on the owner, a is a
// per-axis multiplier and b is ignored; otherwise they are the two ends between which the noise
// picks each point's wind.
void MDF_Cloth_SetWind(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *a, const MATH_tdst_Vector *b) {
    if (MDF_tdst_ClothData *c = MDF_Cloth_Find(object)) {
        c->st_WindA = *a;
        c->st_WindB = *b;
    }
}

// The lookup only settles whether there is a cloth at all; the loop then restarts each cloth
// modifier in the owner's chain, since an object may carry more than one.
void MDF_Cloth_ResetAll(OBJ_tdst_GameObject *object) {
    if (!MDF_Cloth_Find(object)) return;
    for (MDF_tdst_Modifier *m = MDF_GetChain(object); m; m = m->pst_Next)
        if (m->pst_Type == &MDF_gast_Types[18]) MDF_Cloth_Reinit(m);
}

// Binds each point to the translation it drives: that of a group object's matrix if the modifier
// has a group, otherwise that of one of the owner's attachment matrices. The solver then writes
// straight into those matrices, which it does not own. Returns 0 when there is neither source,
// leaving the pointers as they were.
int MDF_Cloth_ResolvePoints(MDF_tdst_Modifier *modifier) {
    MDF_tdst_ClothData *c = Cloth(modifier);
    // Set before the sources are tried, so the next integration starts from rest whichever of them
    // is used.
    c->ul_Flags |= MDF_C_Cloth_ResetVelocities;
    if (GRP_tdst_Group *group = MDF_GetGroup(modifier)) {
        for (uint32_t i = 0; i < c->ul_NbPoints; ++i) {
            MDF_tdst_ClothPoint &p = c->dst_Points[i];
            if (OBJ_tdst_GameObject *o = GRP_GetObject(group, p.ul_Index)) p.pst_Pos = &o->pst_Matrices->T;
        }
        RestartPoints(c);
        return 1;
    }
    uint32_t count = 0;
    MATH_tdst_Matrix *matrices = PlainAttachments(c->pst_Owner, &count);
    if (!matrices) return 0;
    for (uint32_t i = 0; i < c->ul_NbPoints; ++i) {
        MDF_tdst_ClothPoint &p = c->dst_Points[i];
        // An index past the attachments yields null, which takes the point out of the simulation
        // instead of reading beyond the array.
        p.pst_Pos = p.ul_Index < count ? &matrices[p.ul_Index].T : nullptr;
    }
    RestartPoints(c);
    return 1;
}

void MDF_Cloth_Create(OBJ_tdst_GameObject *owner, MDF_tdst_Modifier *modifier, void *source) {
    auto *c = static_cast<MDF_tdst_ClothData *>(Mem_AllocZeroed(sizeof(MDF_tdst_ClothData)));
    modifier->p_Data = c;
    modifier->ul_Flags = MDF_C_Flag_ApplyAtDraw;
    if (const auto *from = static_cast<const MDF_tdst_ClothData *>(source)) {
        *c = *from;
        // The struct copy above also took the source's array pointers. Each must be replaced by a
        // private copy, or destroying both cloths would free the same block twice.
        c->dst_Points = CopyArray(from->dst_Points, from->ul_NbPoints);
        c->dst_Links = CopyArray(from->dst_Links, from->ul_NbLinks);
        c->dst_Planes = CopyArray(from->dst_Planes, from->ul_NbPlanes);
        // The copied pointers lead into the source's matrices. Cleared, they keep the points inert
        // until MDF_Cloth_ResolvePoints binds them to this owner.
        for (uint32_t i = 0; c->dst_Points && i < c->ul_NbPoints; ++i) c->dst_Points[i].pst_Pos = nullptr;
    } else {
        ClothDefaults(c);
        c->pst_Owner = owner;
        MDF_Cloth_ResolvePoints(modifier);
    }
    c->pst_LastCollider = nullptr;
    c->pst_Owner = owner;
}

void MDF_Cloth_Destroy(MDF_tdst_Modifier *modifier) {
    MDF_tdst_ClothData *c = Cloth(modifier);
    Mem_Free(c->dst_Points);
    Mem_Free(c->dst_Links);
    Mem_Free(c->dst_Planes);
    Mem_Free(c);
}

// The returned 16 is the size in the stream, not the size of the struct, which also holds run-time
// fields. The byte check in MDF_Cloth_Load uses the same number, so a change to the fields read
// here must be made there as well.
uint32_t MDF_Cloth_LoadPoint(MDF_tdst_ClothPoint *p, LOA_tdst_Cursor *cursor) {
    p->ul_Flags = LOA_ReadULong(cursor, 0);
    p->ul_Index = LOA_ReadULong(cursor, 0);
    p->f_NoiseU = LOA_ReadFloat(cursor, 0);
    p->f_NoiseV = LOA_ReadFloat(cursor, 0);
    return 16;
}

uint32_t MDF_Cloth_LoadLink(MDF_tdst_ClothLink *l, LOA_tdst_Cursor *cursor) {
    l->ul_PointA = LOA_ReadULong(cursor, 0);
    l->ul_PointB = LOA_ReadULong(cursor, 0);
    l->f_Length = LOA_ReadFloat(cursor, 0);
    return 12;
}

uint32_t MDF_Cloth_LoadPlane(MDF_tdst_ClothPlane *q, LOA_tdst_Cursor *cursor) {
    LOA_ReadVector(cursor, &q->st_Normal, 0);
    q->f_Dist = LOA_ReadFloat(cursor, 0);
    return 16;
}

// Reads the settings, then the three counts' worth of points, links and planes, and returns the
// bytes consumed. The layout depends on the version: 0 ends right after the number, 2 and up add
// the friction pair, and 3 alone has the flags word. Fields absent from a version keep the values
// the data already holds.
uint32_t MDF_Cloth_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor) {
    const uint8_t *start = cursor->pc_Pos;
    MDF_tdst_ClothData *c = Cloth(modifier);
    c->pst_Owner = modifier->pst_GO;
    LOA_ReadULong(cursor, LOA_C_NotInStream);
    const uint32_t version = LOA_ReadULong(cursor, 0);
    if (version == 0 || cursor->b_Failed) return MDF_Consumed(cursor, start);
    if (version == 3) c->ul_Flags = LOA_ReadULong(cursor, 0);
    c->ul_NbIterations = LOA_ReadULong(cursor, 0);
    c->ul_NbLinkIterations = LOA_ReadULong(cursor, 0);
    const uint32_t points = LOA_ReadULong(cursor, 0), links = LOA_ReadULong(cursor, 0),
                   planes = LOA_ReadULong(cursor, 0);
    LOA_ReadVector(cursor, &c->st_Gravity, 0);
    c->f_TimeSmoothing = LOA_ReadFloat(cursor, 0);
    LOA_ReadVector(cursor, &c->st_WindA, 0);
    LOA_ReadVector(cursor, &c->st_WindB, 0);
    c->f_NoiseScaleU = LOA_ReadFloat(cursor, 0);
    c->f_NoiseScaleV = LOA_ReadFloat(cursor, 0);
    c->f_NoiseSpeedU = LOA_ReadFloat(cursor, 0);
    c->f_NoiseSpeedV = LOA_ReadFloat(cursor, 0);
    if (version >= 2) {
        c->f_RestFriction = LOA_ReadFloat(cursor, 0);
        c->f_SlideFriction = LOA_ReadFloat(cursor, 0);
    }
    if (cursor->b_Failed) return MDF_Consumed(cursor, start);
    // Worked out in 64 bits because the counts come from the stream and could overflow 32. For 10
    // points, 12 links and 1 plane it needs 160 + 144 + 16 = 320 bytes. Testing before the
    // allocations keeps a corrupt count from requesting a huge block.
    const uint64_t bytes = uint64_t(points) * 16 + uint64_t(links) * 12 + uint64_t(planes) * 16;
    if (bytes > LOA_Remaining(cursor)) {
        MDF_RefusePayload(cursor, "cloth arrays past the data");
        return MDF_Consumed(cursor, start);
    }
    c->dst_Points = NewClothArray<MDF_tdst_ClothPoint>(points);
    c->ul_NbPoints = points;
    for (uint32_t i = 0; i < points; ++i) MDF_Cloth_LoadPoint(&c->dst_Points[i], cursor);
    c->dst_Links = NewClothArray<MDF_tdst_ClothLink>(links);
    c->ul_NbLinks = links;
    for (uint32_t i = 0; i < links; ++i) {
        MDF_Cloth_LoadLink(&c->dst_Links[i], cursor);
        // MDF_Cloth_SolveLinks indexes the points with these numbers unchecked, so both ends must
        // be in range here.
        if (c->dst_Links[i].ul_PointA >= points || c->dst_Links[i].ul_PointB >= points) {
            MDF_RefusePayload(cursor, "cloth link naming a point past the points");
            return MDF_Consumed(cursor, start);
        }
    }
    c->dst_Planes = NewClothArray<MDF_tdst_ClothPlane>(planes);
    c->ul_NbPlanes = planes;
    for (uint32_t i = 0; i < planes; ++i) {
        c->dst_Planes[i] = {{0, 0, 1}, 0};
        MDF_Cloth_LoadPlane(&c->dst_Planes[i], cursor);
    }
    return MDF_Consumed(cursor, start);
}

void MDF_Cloth_Reinit(MDF_tdst_Modifier *modifier) {
    MDF_tdst_ClothData *c = Cloth(modifier);
    // Must come before the attachment loop below: it raises the reset flag, and the loop then
    // changes translations that points may be bound to. Because of the flag, the next integration
    // takes the new positions as previous ones too; otherwise the jump would turn into velocity.
    MDF_Cloth_ResolvePoints(modifier);
    c->f_NoisePhaseU = c->f_NoisePhaseV = 0.0f;
    c->f_SmoothedDt = kClothLongestStep;
    // From here on each step goes halfway from the old smoothed value to the new delta, whatever
    // weight was set before.
    c->f_TimeSmoothing = 0.5f;
    const GEO_tdst_Skin *skin = SkinOf(c->pst_Owner);
    uint32_t count = 0;
    MATH_tdst_Matrix *matrices = PlainAttachments(c->pst_Owner, &count);
    if (!skin || !skin->dpst_Bones || !matrices) return;
    // Each attachment starts at the inverse of its bone's bind translation.
    for (uint32_t i = 0; i < count && i < skin->uw_NumberOfBones; ++i) {
        const GEO_tdst_Bone *bone = skin->dpst_Bones[i];
        if (!bone) continue;
        Vec3_ScaledCopy(&matrices[i].T, &bone->st_BindMatrix.T, -1.0f);
        // lType records which parts of the matrix are in use, so the bit has to accompany the new
        // translation.
        matrices[i].lType |= kTranslationBit;
    }
}

// Adds to each free point's wind acceleration, which MDF_Cloth_AccumulateForces consumes, so this
// has to run first. A wind acting on the owner is turned into owner space and scaled per axis;
// otherwise each point gets a value between st_WindA and st_WindB.
void MDF_Cloth_ApplyWind(MDF_tdst_ClothData *c, float h) {
    MATH_tdst_Vector w;
    if (MDF_WindOn(c->pst_Owner, &w)) {
        Matrix_TransformVector(&w, &c->st_InvOwnerMatrix, &w);
        const MATH_tdst_Vector scaled{w.x * c->st_WindA.x, w.y * c->st_WindA.y, w.z * c->st_WindA.z};
        EachFree(c, [&](MDF_tdst_ClothPoint &p) {
            Vec3_AddScaled(&p.st_WindAccel, &p.st_WindAccel, &scaled, NoiseFactor(c, p));
            return 0;
        });
    } else {
        MATH_tdst_Vector d;
        Vec3_Sub(&d, &c->st_WindB, &c->st_WindA);
        // Equal ends mean no wind from the cloth's own settings, even if they are not zero, and
        // the noise phase then stands still.
        if (IsZero(d)) return;
        EachFree(c, [&](MDF_tdst_ClothPoint &p) {
            Vec3_Add(&p.st_WindAccel, &p.st_WindAccel, &c->st_WindA);
            // The result is A + (B - A) * noise: with A.x = 1, B.x = 3 and a noise factor of 0.25,
            // the point receives 1.5.
            Vec3_AddScaled(&p.st_WindAccel, &p.st_WindAccel, &d, NoiseFactor(c, p));
            return 0;
        });
    }
    c->f_NoisePhaseU = AdvancePhase(c->f_NoisePhaseU, h * c->f_NoiseSpeedU);
    c->f_NoisePhaseV = AdvancePhase(c->f_NoisePhaseV, h * c->f_NoiseSpeedV);
}

// Gravity is given in world axes while the points are solved in the owner's space, so it is
// rotated by the inverse owner matrix. The acceleration is overwritten, not added to, and the wind
// is zeroed so that it counts for one step.
void MDF_Cloth_AccumulateForces(MDF_tdst_ClothData *c) {
    MATH_tdst_Vector g;
    Matrix_TransformVector(&g, &c->st_InvOwnerMatrix, &c->st_Gravity);
    EachFree(c, [&](MDF_tdst_ClothPoint &p) {
        Vec3_Add(&p.st_Accel, &g, &p.st_WindAccel);
        p.st_WindAccel = {0, 0, 0};
        return 0;
    });
}

// Verlet step: the next position is twice the current minus the previous, plus acceleration times
// the squared step. From 0.9 to 1.0 without forces, a point goes on to 1.1. Pinned points are not
// integrated but, when following is on, placed rigidly from where the owner would sit under its
// initial father.
void MDF_Cloth_Integrate(MDF_tdst_ClothData *c, float h) {
    OBJ_tdst_GameObject *owner = c->pst_Owner;
    const bool reset = c->ul_Flags & MDF_C_Cloth_ResetVelocities;
    OBJ_tdst_Hierarchy *hierarchy = (owner->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy)
                                        ? OBJ_pst_GetHierarchy(owner)
                                        : nullptr;
    const bool follow = !(c->ul_Flags & MDF_C_Cloth_NoFollow) && hierarchy &&
                        OBJ_IsObjectAddress(hierarchy->pst_InitialFather);
    MATH_tdst_Matrix carry;
    if (follow) {
        MATH_tdst_Matrix world;
        Matrix_Mul(&world, &hierarchy->st_LocalMatrix, hierarchy->pst_InitialFather->pst_Matrices);
        // Matrix products apply the left factor first, so carry goes from the owner's frame under
        // its father, through world space, into the owner's current space. Orthonormalizing then
        // strips scale, leaving a pure rotation and translation for the pinned points.
        Matrix_Mul(&carry, &world, &c->st_InvOwnerMatrix);
        Matrix_Orthonormalize(&carry);
        // pst_InitialFather is left in place, and it is the field this function reads to find the
        // father again on the next step.
        hierarchy->pst_Father = nullptr;
    }
    for (uint32_t i = 0; i < c->ul_NbPoints; ++i) {
        MDF_tdst_ClothPoint &p = c->dst_Points[i];
        if (!p.pst_Pos) continue;
        if (!(p.ul_Flags & MDF_C_ClothPoint_Pinned)) {
            // With previous equal to current, the velocity term vanishes and the first step after
            // a reset moves the point by acceleration alone.
            if (reset) p.st_PrevPos = *p.pst_Pos;
            MATH_tdst_Vector next;
            Vec3_ScaledCopy(&next, p.pst_Pos, 2.0f);
            Vec3_Sub(&next, &next, &p.st_PrevPos);
            Vec3_AddScaled(&next, &next, &p.st_Accel, h * h);
            p.st_PrevPos = *p.pst_Pos;
            *p.pst_Pos = next;
        } else if (follow) {
            if (reset) p.st_PrevPos = *p.pst_Pos;
            // For a pinned point the previous position serves as its fixed rest place: it is
            // rewritten only on a reset and transformed afresh each step, so the placement does
            // not accumulate error.
            Matrix_TransformVertex(p.pst_Pos, &carry, &p.st_PrevPos);
        }
    }
    c->ul_Flags &= ~MDF_C_Cloth_ResetVelocities;
}

// Corrects the links one after another, each seeing the moves made by those before it, so one pass
// only approaches the wanted lengths and more passes make the cloth stiffer. Links that are too
// short push their ends apart, as the factor turns negative.
void MDF_Cloth_SolveLinks(MDF_tdst_ClothData *c) {
    for (uint32_t pass = 0; pass < c->ul_NbLinkIterations; ++pass)
        for (uint32_t i = 0; i < c->ul_NbLinks; ++i) {
            const MDF_tdst_ClothLink &l = c->dst_Links[i];
            MDF_tdst_ClothPoint &a = c->dst_Points[l.ul_PointA], &b = c->dst_Points[l.ul_PointB];
            if (!a.pst_Pos || !b.pst_Pos) continue;
            MATH_tdst_Vector d;
            Vec3_Sub(&d, b.pst_Pos, a.pst_Pos);
            const float s = Vec3_Dot(&d, &d);
            // Coinciding points give no direction to correct along and would divide by zero.
            // Written as a negated test, it also skips a NaN.
            if (!(s > 0.0f)) continue;
            const float length = std::sqrt(s);
            if (!(length > 0.0f)) continue;
            const bool aPinned = a.ul_Flags & MDF_C_ClothPoint_Pinned, bPinned = b.ul_Flags & MDF_C_ClothPoint_Pinned;
            if (!aPinned && !bPinned) {
                // Each end takes half the error. At length 2 with a wanted length of 1 the factor
                // is 0.25, so each end moves 0.5 along the link and the length becomes 1. With one
                // end pinned, the full error goes to the other end.
                const float k = (length - l.f_Length) * 0.5f / length;
                Vec3_AddScaled(a.pst_Pos, a.pst_Pos, &d, k);
                Vec3_AddScaled(b.pst_Pos, b.pst_Pos, &d, -k);
                continue;
            }
            const float k = (length - l.f_Length) / length;
            if (aPinned)
                Vec3_AddScaled(b.pst_Pos, b.pst_Pos, &d, -k);
            else
                Vec3_AddScaled(a.pst_Pos, a.pst_Pos, &d, k);
        }
}

// Call it after the point has been pushed out, since it reads the displacement from the corrected
// position. The part along the surface picks the slide or the rest factor, but the whole
// displacement is scaled by it. Only the previous position changes: with a factor of 0.5, the
// point keeps half its velocity. A point hit in several passes is damped each time.
void MDF_Cloth_Friction(MDF_tdst_ClothData *c, MDF_tdst_ClothPoint *p, const MATH_tdst_Vector *n) {
    MATH_tdst_Vector v, along;
    Vec3_Sub(&v, p->pst_Pos, &p->st_PrevPos);
    Vec3_AddScaled(&along, &v, n, -Vec3_Dot(&v, n));
    const float k = std::clamp(Vec3_Dot(&along, &along) > kSlideSpeed2 ? c->f_SlideFriction : c->f_RestFriction,
                               0.0f, 1.0f);
    MATH_tdst_Vector back;
    Vec3_Sub(&back, &p->st_PrevPos, p->pst_Pos);
    Vec3_AddScaled(&p->st_PrevPos, p->pst_Pos, &back, k);
}

void MDF_Cloth_CollidePlanes(MDF_tdst_ClothData *c) {
    for (uint32_t q = 0; q < c->ul_NbPlanes; ++q) {
        const MDF_tdst_ClothPlane &plane = c->dst_Planes[q];
        EachFree(c, [&](MDF_tdst_ClothPoint &p) {
            // Signed distance to the plane, assuming a unit normal. With normal (0, 0, 1),
            // distance 1 and a point at z 0.7 this is -0.3, and the point is raised by 0.3 onto
            // the plane.
            const float s = Vec3_Dot(&plane.st_Normal, p.pst_Pos) - plane.f_Dist;
            if (s < 0.0f) {
                Vec3_AddScaled(p.pst_Pos, p.pst_Pos, &plane.st_Normal, -s);
                MDF_Cloth_Friction(c, &p, &plane.st_Normal);
            }
            return 0;
        });
    }
}

// Takes each free point into the box's space, and if it is strictly inside, moves it to the
// nearest of the six faces and back through m. On a tie the face tested first wins. A point lying
// on a face is already outside and is left alone.
int MDF_Cloth_CollideBox(MDF_tdst_ClothData *c, const MATH_tdst_Matrix *m, const MATH_tdst_Vector *lo,
                         const MATH_tdst_Vector *hi) {
    MATH_tdst_Matrix inverse;
    Matrix_Invert(&inverse, m);
    return EachFree(c, [&](MDF_tdst_ClothPoint &pt) {
        MATH_tdst_Vector p;
        Matrix_TransformVertex(&p, &inverse, pt.pst_Pos);
        if (!(lo->x < p.x && p.x < hi->x && lo->y < p.y && p.y < hi->y && lo->z < p.z && p.z < hi->z)) return 0;
        float best = p.x - lo->x;
        MATH_tdst_Vector target{lo->x, p.y, p.z}, normal{-1, 0, 0};
        const struct {
            float distance;
            MATH_tdst_Vector target, normal;
        } faces[] = {{hi->x - p.x, {hi->x, p.y, p.z}, {1, 0, 0}},  {p.y - lo->y, {p.x, lo->y, p.z}, {0, -1, 0}},
                     {hi->y - p.y, {p.x, hi->y, p.z}, {0, 1, 0}},  {p.z - lo->z, {p.x, p.y, lo->z}, {0, 0, -1}},
                     {hi->z - p.z, {p.x, p.y, hi->z}, {0, 0, 1}}};
        for (const auto &f : faces)
            if (f.distance < best) {
                best = f.distance;
                target = f.target;
                normal = f.normal;
            }
        Matrix_TransformVertex(pt.pst_Pos, m, &target);
        MATH_tdst_Vector n;
        Matrix_TransformVector(&n, m, &normal);
        MDF_Cloth_Friction(c, &pt, &n);
        return 1;
    });
}

// Puts a point inside the sphere on its surface along the line from the centre: at distance 1 in a
// radius of 2, the offset is doubled. A point exactly at the centre has no such line and is
// skipped.
int MDF_Cloth_CollideSphere(MDF_tdst_ClothData *c, const MATH_tdst_Vector *centre, float radius) {
    return EachFree(c, [&](MDF_tdst_ClothPoint &p) {
        MATH_tdst_Vector v;
        Vec3_Sub(&v, p.pst_Pos, centre);
        const float d = Vec3_Length(&v);
        if (!(d < radius && d > 0.0f)) return 0;
        Vec3_AddScaled(p.pst_Pos, centre, &v, radius / d);
        // Equal positions stop the point dead, so no friction is applied here, unlike in the other
        // shapes.
        p.st_PrevPos = *p.pst_Pos;
        return 1;
    });
}

// The cylinder stands along z in the points' space. A point inside leaves by the shortest way out,
// through the top, the bottom or the side, and friction then uses the normal of that exit.
int MDF_Cloth_CollideCylinder(MDF_tdst_ClothData *c, const MATH_tdst_Vector *centre, float radius,
                              float halfHeight) {
    const float top = centre->z + halfHeight, bottom = centre->z - halfHeight;
    return EachFree(c, [&](MDF_tdst_ClothPoint &p) {
        MATH_tdst_Vector &at = *p.pst_Pos;
        if (!(bottom < at.z && at.z < top)) return 0;
        MATH_tdst_Vector w{at.x - centre->x, at.y - centre->y, 0.0f};
        const float d = Vec3_Length(&w);
        if (!(d < radius)) return 0;
        const float pen = radius - d, up = top - at.z, down = at.z - bottom;
        MATH_tdst_Vector n;
        // With half height 1, radius 1 and a point 0.9 above the centre and 0.5 off the axis, the
        // top is 0.1 away and the side 0.5, so the point goes up.
        if (up < pen && up < down) {
            at.z += up;
            n = {0, 0, 1};
        } else if (down < pen && down < up) {
            at.z -= down;
            n = {0, 0, -1};
        } else {
            Vec3_NormalizeOrZero(&w, &w);
            Vec3_AddScaled(&at, &at, &w, pen);
            n = w;
        }
        MDF_Cloth_Friction(c, &p, &n);
        return 1;
    });
}

// Casts a ray from each point along each face normal, in the object's space. A hit ahead of the
// point means it lies behind that face, and the nearest one within kTriangleReach takes it: of
// hits at 0.3, 0.15 and 0.05 the last is kept. The point moves once, after all triangles have been
// compared.
int MDF_Cloth_CollideTriangles(MDF_tdst_ClothData *c, const MATH_tdst_Matrix *objectMatrix, uint32_t count,
                               const uint16_t *list, const COL_tdst_Triangle *triangles,
                               const MATH_tdst_Vector *vertices, const MATH_tdst_Vector *normals) {
    MATH_tdst_Matrix q, inverse;
    // Carries the object's space through world into the owner's; its inverse brings the points to
    // the triangles, which is cheaper than transforming the whole mesh.
    Matrix_Mul(&q, objectMatrix, &c->st_InvOwnerMatrix);
    Matrix_Invert(&inverse, &q);
    return EachFree(c, [&](MDF_tdst_ClothPoint &pt) {
        MATH_tdst_Vector p;
        Matrix_TransformVertex(&p, &inverse, pt.pst_Pos);
        float best = kTriangleReach;
        MATH_tdst_Vector kept{};
        const MATH_tdst_Vector *keptNormal = nullptr;
        for (uint32_t k = 0; k < count; ++k) {
            const uint32_t t = list ? list[k] : k;
            const uint16_t *v = triangles[t].auw_Index;
            float s = 0.0f;
            MATH_tdst_Vector hit;
            if (!GEO_RayIntersectTriangle(&p, &normals[t], &vertices[v[0]], &vertices[v[1]], &vertices[v[2]], &s,
                                          &hit, 0))
                continue;
            if (s > 0.0f && s < best) {
                best = s;
                kept = hit;
                keptNormal = &normals[t];
            }
        }
        if (!keptNormal) return 0;
        Matrix_TransformVertex(pt.pst_Pos, &q, &kept);
        MATH_tdst_Vector n;
        Matrix_TransformVector(&n, &q, keptNormal);
        MDF_Cloth_Friction(c, &pt, &n);
        return 1;
    });
}

// Objects take part only if they have a collision map and the custom bit for cloth, and pass the
// volume test. Each active shape is then brought into the owner's space and handed to its solver.
// Shapes act in turn, so a later one sees the points as moved by the earlier ones.
int MDF_Cloth_CollideObject(MDF_tdst_ClothData *c, OBJ_tdst_GameObject *object) {
    if (!(object->ul_IdentityFlags & OBJ_C_IdentityFlag_ColMap) || !object->pst_Extended ||
        !object->pst_Extended->pst_Collision || !(object->pst_Extended->uw_CustomBits & kClothCollides))
        return 0;
    const COL_tdst_ColMap *map = object->pst_Extended->pst_Collision->pst_CobMap;
    if (!map || !map->dpst_Cob || !NearOwner(c, object)) return 0;
    const MATH_tdst_Matrix *matrix = object->pst_Matrices;
    int moved = 0;
    for (uint32_t i = 0; i < map->uc_NbCobs; ++i) {
        const COL_tdst_Cob *cob = map->dpst_Cob[i];
        // Bit i of uc_Active switches shape i on.
        if (!cob || !(map->uc_Active & (1u << i)) || !cob->p_Geometry) continue;
        if (cob->uc_Type == COL_C_CobTriangles) {
            // For triangles the geometry pointer is the mesh itself; the other types reach their
            // shape through one more pointer, read below.
            moved |= CollideMesh(c, matrix, static_cast<const COL_tdst_IndexedTriangles *>(cob->p_Geometry));
            continue;
        }
        const void *shape = static_cast<const COL_tdst_Shape *>(cob->p_Geometry)->p_Data;
        if (!shape) continue;
        if (cob->uc_Type == COL_C_CobBox) {
            const auto *box = static_cast<const COL_tdst_BoxShape *>(shape);
            MATH_tdst_Matrix m;
            Matrix_Mul(&m, matrix, &c->st_InvOwnerMatrix);
            moved |= MDF_Cloth_CollideBox(c, &m, &box->st_Min, &box->st_Max);
        } else if (cob->uc_Type == COL_C_CobSphere) {
            const auto *sphere = static_cast<const COL_tdst_SphereShape *>(shape);
            MATH_tdst_Vector centre;
            Matrix_TransformVertex(&centre, matrix, &sphere->st_Center);
            Matrix_TransformVertex(&centre, &c->st_InvOwnerMatrix, &centre);
            const float radius =
                (matrix->lType & MATH_Ci_Scale) ? sphere->f_Radius * Matrix_GetMaxScale(matrix) : sphere->f_Radius;
            moved |= MDF_Cloth_CollideSphere(c, &centre, radius);
        } else if (cob->uc_Type == COL_C_CobCylinder) {
            const auto *cylinder = static_cast<const COL_tdst_CylinderShape *>(shape);
            MATH_tdst_Vector centre;
            Matrix_TransformVertex(&centre, matrix, &cylinder->st_Center);
            float radius = cylinder->f_Radius;
            if ((object->ul_IdentityFlags & OBJ_C_IdentityFlag_Dyna) && object->pst_Base &&
                object->pst_Base->pst_Dynamics) {
                // A moving cylinder sweeps back over where it came from.
                MATH_tdst_Vector motion;
                AI_DYNSpeedVectorGet(object->pst_Base->pst_Dynamics, &motion);
                Vec3_Scale(&motion, TIM_gf_FrameDelta);
                Vec3_Sub(&centre, &centre, &motion);
                // The centre goes back by the whole motion and the radius grows by its length. At
                // speed 3 and a delta of 1/30 that is 0.1, so a radius of 0.5 becomes 0.6, enough
                // for level motion to cover both the old and the current disc.
                radius += Vec3_Length(&motion);
            }
            Matrix_TransformVertex(&centre, &c->st_InvOwnerMatrix, &centre);
            moved |= MDF_Cloth_CollideCylinder(c, &centre, radius, cylinder->f_HalfHeight);
        }
    }
    return moved;
}

// Goes through the objects detected around the owner. Entries are 32-bit words that hold an
// address; zero words and those marked free are passed over, and so is the owner itself. The count
// is capped at the table's capacity.
void MDF_Cloth_CollideContacts(MDF_tdst_ClothData *c) {
    const OBJ_tdst_Extended *ext = c->pst_Owner->pst_Extended;
    const OBJ_tdst_DetectionList *list = ext && ext->pst_Collision ? ext->pst_Collision->pst_Detection : nullptr;
    if (!list || !list->pul_Entries) return;
    for (uint32_t e = 0; e < list->ul_Count && e < uint32_t(OBJ_C_DetectionEntries); ++e) {
        const uint32_t word = list->pul_Entries[e];
        if (!word || (word & 3) == kClothFreeEntry) continue;
        auto *object = Mem_WordTo<OBJ_tdst_GameObject>(word);
        if (object != c->pst_Owner && MDF_Cloth_CollideObject(c, object)) c->pst_LastCollider = object;
    }
}

// Collisions and links disturb each other, so they alternate for the set number of rounds.
void MDF_Cloth_Solve(MDF_tdst_ClothData *c) {
    const bool contacts = !(c->ul_Flags & MDF_C_Cloth_NoContacts);
    for (uint32_t i = 0; i < c->ul_NbIterations; ++i) {
        MDF_Cloth_CollidePlanes(c);
        if (contacts) MDF_Cloth_CollideContacts(c);
        MDF_Cloth_SolveLinks(c);
    }
    // The link solver ran last and may have pulled points back into an obstacle, hence one more
    // collision pass. The planes come at the very end, so they win over the contacts.
    if (contacts) MDF_Cloth_CollideContacts(c);
    MDF_Cloth_CollidePlanes(c);
}

// One step. The order matters: the inverse owner matrix is used by all that follows, wind must be
// gathered before the forces are summed, and the solver corrects what integration produced. A
// disabled owner leaves everything untouched, the last collider included.
void MDF_Cloth_Apply(MDF_tdst_Modifier *modifier, void *) {
    if (modifier->ul_Flags & MDF_C_Flag_OwnerDisabled) return;
    MDF_tdst_ClothData *c = Cloth(modifier);
    c->pst_LastCollider = nullptr;
    const float dt = std::clamp(TIM_gf_FrameDelta, kShortestStep, kLongestDelta);
    // Blends the old step with the new to even out frame-time spikes, as Verlet velocity depends
    // on the step staying steady. With a weight of 0.5, an old value of 0.033 and a delta of
    // 0.017, the result is 0.025.
    c->f_SmoothedDt = (1.0f - c->f_TimeSmoothing) * c->f_SmoothedDt + c->f_TimeSmoothing * dt;
    const float h = std::min(c->f_SmoothedDt, kClothLongestStep);
    Matrix_Invert(&c->st_InvOwnerMatrix, c->pst_Owner->pst_Matrices);
    MDF_Cloth_ApplyWind(c, h);
    MDF_Cloth_AccumulateForces(c);
    MDF_Cloth_Integrate(c, h);
    MDF_Cloth_Solve(c);
}

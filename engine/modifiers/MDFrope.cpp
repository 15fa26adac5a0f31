// The rope modifier's record, stored form and frame step; see MDFrope.h.
#include "engine/modifiers/MDFrope.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/memory/address32.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJhierarchy.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/animation/GRPgroup.h"
#include "engine/collision/COLcob.h"
#include "engine/collision/COLstruct.h"
#include "engine/collision/GEOprimitives.h"
#include "engine/frame_time.h"
#include "engine/modifiers/MDFnoise.h"
#include "engine/modifiers/MDFrecorder.h"
#include "engine/recorder_playback.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"
#include "sound/sound_interface.h"

namespace {

// Integrate cuts longer frames to this step, in seconds, so a slow frame makes the rope move more
// slowly instead of adding an oversized force term, which grows with the square of the step.
constexpr float kRopeLongestStep = 0.033333335f;
// Each pass runs once from the owner to the last point. Correcting one link disturbs the link
// before it, so the lengths are approached over several passes.
constexpr int kRopeLengthPasses = 3;
// The swing sound starts as the swing passes the bottom.
constexpr float kBottomAngle = 0.08f;
// The drop sound fades to this level once the dropped rope has settled.
constexpr float kSettledLevel = 0.1f;
// Weight of the push that keeps the points below a held point down.
constexpr float kHoldPush = 960.0f;
// Share of the rope length between a held point and a later one that the later one must hang below
// it before the push stops.
constexpr float kHoldDepth = 0.85f;
// Collision material bit that makes the rope pass through a mesh.
constexpr uint32_t kMaterialNoRope = 0x10;
// Value of the low two bits that marks a detection list word as holding no object.
constexpr uint32_t kRopeFreeEntry = 1;

MDF_tdst_RopeData *Rope(const MDF_tdst_Modifier *modifier) { return static_cast<MDF_tdst_RopeData *>(modifier->p_Data); }

bool IsStoredKind(uint32_t kind) { return kind == MDF_C_RopeKind_OldStored || kind == MDF_C_RopeKind_Stored; }
bool Released(const MDF_tdst_RopeData *rope) { return rope->ul_Flags & MDF_C_Rope_Released; }

// Fixed for the integration and the length passes: fixed points, and held ones unless the rope was dropped.
bool Pinned(const MDF_tdst_RopeData *rope, const MDF_tdst_RopePoint &p) {
    // The contact pass uses this test too, so a held point starts to collide once the rope is
    // released.
    return p.ul_Kind == MDF_C_RopeKind_Fixed || (p.ul_Kind == MDF_C_RopeKind_Held && !Released(rope));
}

// Clears the record first, so fields not set here start at zero. The sound handle needs its own
// start value because -1, not 0, means that no sound is tracked.
void RopeDefaults(MDF_tdst_RopeData *rope) {
    *rope = {};
    rope->f_StoredA = 10.0f;
    rope->f_StoredB = 0.5f;
    rope->f_Damping = 0.05f;
    rope->f_Stiffness = 10.0f;
    rope->l_SoundHandle = -1;
    rope->st_Swing.Reset();
    rope->st_Swing.m_fAmplitude = 0.7853982f;
    rope->st_Swing.m_fTimeScale = 0.75f;
}

// Zeroed memory matters here: a point without a resolved object or pivot must read as null, which
// the other methods test for.
MDF_tdst_RopePoint *NewRopePoints(uint32_t count) {
    return static_cast<MDF_tdst_RopePoint *>(Mem_AllocZeroed(count * sizeof(MDF_tdst_RopePoint)));
}

// Tests bits and not equality, so held points become free together with points of a kind that
// shares a bit with Held.
void ClearFollowerKinds(MDF_tdst_RopeData *rope) {
    for (uint32_t i = 0; i < rope->ul_NbPoints; ++i)
        if (rope->dst_Points[i].ul_Kind & MDF_C_RopeKind_Held) rope->dst_Points[i].ul_Kind = MDF_C_RopeKind_Free;
}

} // namespace

// Null for a null object as well as for an object without a rope, so callers can test the result
// alone.
MDF_tdst_RopeData *MDF_Rope_Find(OBJ_tdst_GameObject *object) {
    MDF_tdst_Modifier *m = object ? MDF_FindModifier(object, 20, 1, 0) : nullptr;
    return m ? Rope(m) : nullptr;
}

// Gives a writable pointer, either into the point itself or into its object's matrix, so writing
// through it moves the object at once. Null when a point that needs an object has none; callers
// that may meet such a point have to skip it.
MATH_tdst_Vector *MDF_Rope_PointPosition(MDF_tdst_RopePoint *point) {
    if (IsStoredKind(point->ul_Kind)) return &point->st_Stored;
    return point->pst_Object ? &point->pst_Object->pst_Matrices->T : nullptr;
}

// Turns group indices into objects and brings the old stored kind to the current one. Without a
// group the points keep the kinds and objects they had.
void MDF_Rope_ResolvePoints(MDF_tdst_Modifier *modifier) {
    MDF_tdst_RopeData *rope = Rope(modifier);
    // Set before the group test, so the next Integrate starts from rest even when nothing could be
    // resolved.
    rope->ul_Flags |= MDF_C_Rope_ResetVelocities;
    GRP_tdst_Group *group = MDF_GetGroup(modifier);
    if (!group) return;
    for (uint32_t i = 0; i < rope->ul_NbPoints; ++i) {
        MDF_tdst_RopePoint &p = rope->dst_Points[i];
        if (p.ul_Kind == MDF_C_RopeKind_OldStored) p.ul_Kind = MDF_C_RopeKind_Stored;
        if (p.ul_Kind == MDF_C_RopeKind_Stored) continue;
        // An index that gives no object leaves the point without a position, and the steps then
        // pass over it.
        p.pst_Object = GRP_GetObject(group, p.ul_GroupIndex);
        if (p.pst_Object) p.st_PrevPos = p.pst_Object->pst_Matrices->T;
    }
}

// Reads one point and returns its stored size: 4 bytes for the stored kind, which is the kind word
// alone, and 8 for the others. In the old stored form the second word holds the bits of a float,
// the x of the position; y and z keep the zeros of the new array.
uint32_t MDF_Rope_LoadPoint(MDF_tdst_RopePoint *point, LOA_tdst_Cursor *cursor) {
    point->ul_Kind = LOA_ReadULong(cursor, 0);
    if (point->ul_Kind == MDF_C_RopeKind_Stored) return 4;
    const uint32_t word = LOA_ReadULong(cursor, 0);
    if (point->ul_Kind == MDF_C_RopeKind_OldStored)
        std::memcpy(&point->st_Stored.x, &word, sizeof word);
    else
        point->ul_GroupIndex = word;
    return 8;
}

// Straight distance from the pivot, not the length along the rope. 0 also stands for a point
// without a pivot or position.
float MDF_Rope_GetPivotDistance(MDF_tdst_RopeData *rope, uint32_t index) {
    MDF_tdst_RopePoint &p = rope->dst_Points[index];
    const MATH_tdst_Vector *at = MDF_Rope_PointPosition(&p);
    if (!p.pst_Pivot || !at) return 0.0f;
    MATH_tdst_Vector d;
    Vec3_Sub(&d, at, &p.pst_Pivot->pst_Matrices->T);
    return Vec3_Length(&d);
}

// Velocity is not stored but is the difference between the position and st_PrevPos, so making the
// two equal brings the points to rest where they are.
void MDF_Rope_FreezeVelocities(MDF_tdst_RopeData *rope) {
    for (uint32_t i = 0; i < rope->ul_NbPoints; ++i)
        if (const MATH_tdst_Vector *at = MDF_Rope_PointPosition(&rope->dst_Points[i]))
            rope->dst_Points[i].st_PrevPos = *at;
}

// Exchanging the two positions turns the motion round. A point at 5 that came from 3 goes back to
// 3 with 5 as its previous position, and without forces the next step takes it to 1.
void MDF_Rope_ResumeAfterPlayback(MDF_tdst_RopeData *rope) {
    // The frame's delta over itself: the exchange of current and previous values.
    Rope2D &s = rope->st_Swing;
    std::swap(s.m_fAngle, s.m_fPrevAngle);
    // Must follow the swap, so that it works from the exchanged angles.
    s.SyncFromValues();
    for (uint32_t i = 0; i < rope->ul_NbPoints; ++i)
        if (MATH_tdst_Vector *at = MDF_Rope_PointPosition(&rope->dst_Points[i]))
            std::swap(*at, rope->dst_Points[i].st_PrevPos);
}

// Shifts the points by the reverse of the owner's move since st_LastOwnerPos was written.
// st_PrevPos is left alone, so for points that are not pinned the shift also counts as motion in
// the next Integrate, unless velocities are being reset.
void MDF_Rope_CancelOwnerMotion(MDF_tdst_RopeData *rope) {
    MATH_tdst_Vector d;
    Vec3_Sub(&d, &rope->pst_Owner->pst_Matrices->T, &rope->st_LastOwnerPos);
    if (!(Vec3_Length(&d) > 0.0f)) return;
    for (uint32_t i = 0; i < rope->ul_NbPoints; ++i)
        if (MATH_tdst_Vector *at = MDF_Rope_PointPosition(&rope->dst_Points[i])) Vec3_Sub(at, at, &d);
}

// Sets the forces that Integrate uses, walking from first in steps of step up to but not including
// end, which the walk must hit exactly. A released rope is pulled towards hanging straight down;
// otherwise points get gravity, plus a push after a held point or a pull along the line to it
// before one.
void MDF_Rope_AccumulateForces(MDF_tdst_RopeData *rope, uint32_t first, uint32_t end, int step) {
    const MDF_tdst_RopePoint *firstHeld = nullptr;
    uint32_t firstHeldIndex = 0;
    // Searches the whole rope and not just the range, since points before the held one need its
    // position before the walk reaches it.
    for (uint32_t i = 0; i < rope->ul_NbPoints; ++i)
        if (rope->dst_Points[i].ul_Kind == MDF_C_RopeKind_Held) {
            firstHeld = &rope->dst_Points[i];
            firstHeldIndex = i;
            break;
        }
    const MATH_tdst_Vector *h0 = firstHeld ? MDF_Rope_PointPosition(const_cast<MDF_tdst_RopePoint *>(firstHeld)) : nullptr;
    MDF_tdst_RopePoint *held = nullptr;
    uint32_t heldIndex = 0;
    float weight = 0.0f;
    const float delta = TIM_gf_FrameDelta;
    for (uint32_t i = first; i != end; i += step) {
        MDF_tdst_RopePoint &p = rope->dst_Points[i];
        MATH_tdst_Vector *at = MDF_Rope_PointPosition(&p);
        if (p.ul_Kind == MDF_C_RopeKind_Fixed || !at) continue;
        // Points left in the walk, this one included.
        const uint32_t remaining = step > 0 ? end - i : i - end;
        if (Released(rope)) {
            if (!p.pst_Pivot) continue;
            const MATH_tdst_Vector &top = p.pst_Pivot->pst_Matrices->T;
            MATH_tdst_Vector d;
            Vec3_Sub(&d, &top, at);
            // The goal is the spot straight below the pivot at the point's present distance from
            // it. With the pivot at (0, 0, 10) and the point at (3, 0, 6) the distance is 5 and
            // the goal (0, 0, 5), so a stiffness of 10 gives a pull of (-30, 0, -10) before
            // gravity.
            const MATH_tdst_Vector hanging{top.x, top.y, top.z - Vec3_Length(&d)};
            Vec3_Sub(&d, &hanging, at);
            Vec3_AddScaled(&p.st_Force, &p.st_Force, &d, rope->f_Stiffness);
            Vec3_Add(&p.st_Force, &p.st_Force, &rope->st_Gravity);
            // Moving the previous position towards the current one takes away that share of the
            // velocity; the default 0.05 removes a twentieth per step.
            Vec3_Lerp(&p.st_PrevPos, &p.st_PrevPos, at, rope->f_Damping);
            continue;
        }
        if (p.ul_Kind == MDF_C_RopeKind_Held) {
            // The push grows with the number of points after the held one and with the frame time.
            // Held at index 3 of 10, six points follow, so a frame of 1/30 s gives 0.2 and a full
            // push of 192. A held last point gives 0.
            weight = float(remaining - 1) * delta;
            held = &p;
            heldIndex = i;
            continue;
        }
        // Assigned, not added, so anything left in the force is dropped here, unlike in the
        // released branch.
        p.st_Force = rope->st_Gravity;
        if (held) {
            const MATH_tdst_Vector *hz = MDF_Rope_PointPosition(held);
            const float dz = at->z - hz->z;
            const float gap = float(step > 0 ? i - heldIndex : heldIndex - i);
            const float depth = gap * rope->f_SegmentLength * kHoldDepth;
            // The push is full at or above the held point's height and fades to nothing at depth.
            // With segments of length 1, a point two places on has a depth of 1.7, and hanging
            // 0.85 below the held point it gets half the push.
            if (dz > -depth) {
                const float w = dz <= 0.0f && depth != 0.0f ? kHoldPush * weight * (1.0f + dz / depth)
                                                             : kHoldPush * weight;
                p.st_Force.z -= w;
            }
        } else if (h0 && i < firstHeldIndex && p.pst_Pivot) {
            MATH_tdst_Vector toward;
            Vec3_Sub(&toward, &p.pst_Pivot->pst_Matrices->T, h0);
            Vec3_NormalizeOrZero(&toward, &toward);
            // The direction runs from the held point to the pivot, so a negative gravity.z turns
            // it into a pull from the pivot towards the held point. With the held point straight
            // below the pivot and gravity.z at -10, this adds another 10 downwards.
            Vec3_AddScaled(&p.st_Force, &p.st_Force, &toward, rope->st_Gravity.z);
        }
    }
}

// Position step without a stored velocity: the new position is twice the current one minus the
// previous one, plus force times the step squared. A point at 5 that came from 4 goes to 6 when no
// force acts. Pinned points keep both positions.
void MDF_Rope_Integrate(MDF_tdst_RopeData *rope, float dt) {
    const float h = dt > kRopeLongestStep ? kRopeLongestStep : dt;
    for (uint32_t i = 0; i < rope->ul_NbPoints; ++i) {
        MDF_tdst_RopePoint &p = rope->dst_Points[i];
        MATH_tdst_Vector *at = MDF_Rope_PointPosition(&p);
        if (Pinned(rope, p) || !at) continue;
        // Must come before the previous position is used below, so the step starts with no
        // velocity.
        if (rope->ul_Flags & MDF_C_Rope_ResetVelocities) p.st_PrevPos = *at;
        MATH_tdst_Vector next;
        Vec3_ScaledCopy(&next, at, 2.0f);
        Vec3_Sub(&next, &next, &p.st_PrevPos);
        Vec3_AddScaled(&next, &next, &p.st_Force, h * h);
        p.st_PrevPos = *at;
        *at = next;
        // The released branch of AccumulateForces adds to this field, so a force left here would
        // build up from step to step.
        p.st_Force = {0, 0, 0};
    }
    // Cleared after the loop, so that the reset reaches the whole rope.
    rope->ul_Flags &= ~MDF_C_Rope_ResetVelocities;
}

// Brings each link back to f_SegmentLength, starting at the owner. A link with one pinned end
// moves the other end by the whole error, one with two loose ends moves each by half, and one with
// two pinned ends stays as it is. For a segment length of 2, two loose points 3 apart each move
// 0.5 towards each other.
void MDF_Rope_SolveLengths(MDF_tdst_RopeData *rope) {
    MATH_tdst_Vector owner = rope->pst_Owner->pst_Matrices->T;
    MATH_tdst_Vector *a = &owner; // the owner is never moved: corrections go to this copy
    const MDF_tdst_RopePoint *previous = nullptr;
    for (uint32_t i = 0; i < rope->ul_NbPoints; ++i) {
        MDF_tdst_RopePoint &p = rope->dst_Points[i];
        MATH_tdst_Vector *at = MDF_Rope_PointPosition(&p);
        // The chain closes over a point without a position: the next one is held one segment from
        // the last point that had one.
        if (!at) continue;
        MATH_tdst_Vector d, n;
        Vec3_Sub(&d, a, at);
        const float len = Vec3_Length(&d);
        const float err = len - rope->f_SegmentLength;
        // Points that coincide give no direction; the zero vector avoids a division by zero and
        // leaves the link uncorrected.
        n = len > 0.0f ? MATH_tdst_Vector{d.x / len, d.y / len, d.z / len} : MATH_tdst_Vector{0, 0, 0};
        // The first link starts at the owner, which counts as pinned.
        const bool endFixed = !previous || Pinned(rope, *previous);
        const bool pointFixed = Pinned(rope, p);
        if (endFixed && !pointFixed)
            Vec3_AddScaled(at, at, &n, err);
        else if (!endFixed && pointFixed)
            Vec3_AddScaled(a, a, &n, -err);
        else if (!endFixed && !pointFixed) {
            Vec3_AddScaled(a, a, &n, -err * 0.5f);
            Vec3_AddScaled(at, at, &n, err * 0.5f);
        }
        a = at;
        previous = &p;
    }
}

// Tests the path from the previous position to the current one, so a sphere crossed within one
// step is still met. The point must have a position; one that has not moved is left alone, which
// also keeps the division below from zero.
void MDF_Rope_CollideSphere(MDF_tdst_RopePoint *point, const MATH_tdst_Vector *centre, float radius) {
    MATH_tdst_Vector *at = MDF_Rope_PointPosition(point);
    MATH_tdst_Vector m;
    Vec3_Sub(&m, at, &point->st_PrevPos);
    const float length = Vec3_Length(&m);
    if (!(length > 0.0f)) return;
    Vec3_Scale(&m, 1.0f / length);
    const float sphere[4] = {centre->x, centre->y, centre->z, radius};
    MATH_tdst_Vector hit;
    float distance = 0.0f;
    if (!GEO_RayIntersectSphere(&point->st_PrevPos, &m, sphere, &hit, length, &distance)) return;
    if (distance < 0.0f) {
        MATH_tdst_Vector out;
        Vec3_Sub(&out, &point->st_PrevPos, centre);
        const float from = Vec3_Length(&out);
        Vec3_NormalizeOrZero(&out, &out);
        // Goes outwards from the previous position to the surface: with radius 2 and a previous
        // position 1.5 from the centre, the point lands 0.5 further out.
        Vec3_AddScaled(at, &point->st_PrevPos, &out, radius - from);
    } else if (distance > 0.0f && distance < length) {
        *at = hit;
    }
}

// Works in the object's own space and casts from the current position along each triangle's
// normal, not along the motion. The motion only limits how far away a surface may be. On a hit the
// point is put on the surface and stopped, and 1 is returned. Null indices mean the first count
// triangles in order.
int MDF_Rope_CollideTriangles(MDF_tdst_RopePoint *point, const MATH_tdst_Matrix *matrix,
                              const COL_tdst_Triangle *triangles, const uint16_t *indices, uint32_t count,
                              const MATH_tdst_Vector *vertices, const MATH_tdst_Vector *normals) {
    MATH_tdst_Vector *at = MDF_Rope_PointPosition(point);
    MATH_tdst_Matrix inverse;
    Matrix_Invert(&inverse, matrix);
    MATH_tdst_Vector local, motion;
    Matrix_TransformVertex(&local, &inverse, at);
    Vec3_Sub(&motion, at, &point->st_PrevPos);
    Matrix_TransformVector(&motion, &inverse, &motion);
    const float reach = Vec3_Length(&motion);
    // A point stopped by an earlier hit has no motion left and returns here, so within one step
    // the first group of triangles that catches it wins.
    if (reach < 0.0001f) return 0;
    float best = reach;
    MATH_tdst_Vector bestHit{};
    bool found = false;
    for (uint32_t n = 0; n < count; ++n) {
        const uint32_t t = indices ? indices[n] : n;
        const uint16_t *v = triangles[t].auw_Index;
        float distance = 0.0f;
        MATH_tdst_Vector hit;
        if (!GEO_RayIntersectTriangle(&local, &normals[t], &vertices[v[0]], &vertices[v[1]], &vertices[v[2]],
                                      &distance, &hit, 0))
            continue;
        // A point that moved 0.3 is caught by a face 0.1 along the normal but not by one 0.4 along
        // it. The small negative limit also takes a point that lies just on the other side of the
        // face.
        if (distance > -0.05f && distance < best) {
            best = distance;
            bestHit = hit;
            found = true;
        }
    }
    if (!found) return 0;
    Matrix_TransformVertex(at, matrix, &bestHit);
    point->st_PrevPos = *at;
    return 1;
}

// Tests the point against the object's active collision parts, spheres and triangle meshes; other
// types are passed over. An object without the collision map flag or without a map has no effect.
void MDF_Rope_CollideObject(MDF_tdst_RopePoint *point, OBJ_tdst_GameObject *other) {
    if (!(other->ul_IdentityFlags & OBJ_C_IdentityFlag_ColMap) || !other->pst_Extended ||
        !other->pst_Extended->pst_Collision)
        return;
    const COL_tdst_ColMap *map = other->pst_Extended->pst_Collision->pst_CobMap;
    if (!map || !map->dpst_Cob) return;
    const MATH_tdst_Matrix *matrix = other->pst_Matrices;
    for (uint32_t c = 0; c < map->uc_NbCobs; ++c) {
        COL_tdst_Cob *cob = map->dpst_Cob[c];
        // Bit c of uc_Active switches part c on.
        if (!cob || !(map->uc_Active & (1u << c)) || !cob->p_Geometry) continue;
        if (cob->uc_Type == COL_C_CobSphere) {
            const auto *shape = static_cast<const COL_tdst_Shape *>(cob->p_Geometry);
            const auto *sphere = static_cast<const COL_tdst_SphereShape *>(shape->p_Data);
            if (!sphere) continue;
            MATH_tdst_Vector centre;
            Matrix_TransformVertex(&centre, matrix, &sphere->st_Center);
            float radius = sphere->f_Radius;
            // A sphere has one radius, so under uneven scaling the largest axis is used and the
            // sphere covers the stretched shape.
            if (matrix->lType & MATH_Ci_Scale) radius *= Matrix_GetMaxScale(matrix);
            MDF_Rope_CollideSphere(point, &centre, radius);
        } else if (cob->uc_Type == COL_C_CobTriangles) {
            const auto *mesh = static_cast<const COL_tdst_IndexedTriangles *>(cob->p_Geometry);
            if (!mesh->dst_Element || !mesh->dst_FaceNormal) continue;
            // An element's face normals follow those of the elements before it.
            auto normalsOf = [mesh](uint32_t element) {
                uint32_t first = 0;
                // After elements of 4 and 6 triangles, the normals of element 2 start at 10.
                for (uint32_t e = 0; e < element; ++e) first += mesh->dst_Element[e].uw_NbTriangles;
                return mesh->dst_FaceNormal + first;
            };
            const COL_tdst_Partition *partition = mesh->pst_Partition;
            if (!partition || !partition->dst_Boxes) {
                // On this path the material of element 0 decides for the whole mesh.
                const COL_tdst_Material *material = mesh->ul_NbElements
                                                        ? COL_GetMaterialRecord(cob, &mesh->dst_Element[0])
                                                        : nullptr;
                if (material && (material->ul_Flags & kMaterialNoRope)) continue;
                for (uint32_t e = 0; e < mesh->ul_NbElements; ++e) {
                    const COL_tdst_Element &el = mesh->dst_Element[e];
                    if (el.dst_Triangle)
                        MDF_Rope_CollideTriangles(point, matrix, el.dst_Triangle, nullptr, el.uw_NbTriangles,
                                                  mesh->dst_Point, normalsOf(e));
                }
                continue;
            }
            // The boxes are walked without a test against the point's place. A run's triangle
            // numbers count within its element, so they are paired with that element's triangles
            // and normals.
            for (int32_t b = 0; b < partition->l_NbBoxes; ++b) {
                const COL_tdst_PartitionBox &box = partition->dst_Boxes[b];
                for (int32_t r = 0; r < box.l_NbEntries; ++r) {
                    const COL_tdst_PartitionEntry &run = box.dst_Entries[r];
                    if (run.uw_Element >= mesh->ul_NbElements || !run.puw_Triangles) continue;
                    const COL_tdst_Element &el = mesh->dst_Element[run.uw_Element];
                    if (el.dst_Triangle)
                        MDF_Rope_CollideTriangles(point, matrix, el.dst_Triangle, run.puw_Triangles,
                                                  run.uw_NbTriangles, mesh->dst_Point, normalsOf(run.uw_Element));
                }
            }
        }
    }
}

// Takes the obstacles from each point object's own detection list, so stored points, which have no
// object there, do not collide. The owner is left out because the rope hangs from it.
void MDF_Rope_CollideContacts(MDF_tdst_RopeData *rope) {
    for (uint32_t i = 0; i < rope->ul_NbPoints; ++i) {
        MDF_tdst_RopePoint &p = rope->dst_Points[i];
        if (IsStoredKind(p.ul_Kind) || !p.pst_Object || Pinned(rope, p)) continue;
        const OBJ_tdst_Extended *ext = p.pst_Object->pst_Extended;
        const OBJ_tdst_DetectionList *list = ext && ext->pst_Collision ? ext->pst_Collision->pst_Detection : nullptr;
        if (!list || !list->pul_Entries) continue;
        // The count is also held to the fixed list size, so a larger count cannot read past the
        // entries.
        for (uint32_t e = 0; e < list->ul_Count && e < uint32_t(OBJ_C_DetectionEntries); ++e) {
            const uint32_t word = list->pul_Entries[e];
            if (!word || (word & 3) == kRopeFreeEntry) continue;
            auto *other = Mem_WordTo<OBJ_tdst_GameObject>(word);
            if (other != rope->pst_Owner) MDF_Rope_CollideObject(&p, other);
        }
    }
}

// Halves the distance to the target once per step whatever the frame time: 8 away becomes 4, then
// 2. Running after the length passes, it may leave links off length until the next step.
void MDF_Rope_FollowTargets(MDF_tdst_RopeData *rope) {
    if (Released(rope)) return;
    for (uint32_t i = 0; i < rope->ul_NbPoints; ++i) {
        MDF_tdst_RopePoint &p = rope->dst_Points[i];
        if (p.ul_Kind != MDF_C_RopeKind_Follower || !p.pst_Object) continue;
        MATH_tdst_Vector &at = p.pst_Object->pst_Matrices->T;
        Vec3_Lerp(&at, &at, &p.st_Target, 0.5f);
    }
}

// Points each object's third axis along the rope, away from the point before it or from the owner
// for the first. The owner's first axis is the shared reference that keeps the objects from
// twisting about the rope. For an unturned owner and a rope hanging straight down, the rows are
// (1, 0, 0), (0, -1, 0) and (0, 0, -1).
void MDF_Rope_OrientObjects(MDF_tdst_RopeData *rope) {
    MATH_tdst_Vector r = rope->pst_Owner->pst_Matrices->T;
    const MATH_tdst_Vector x0 = Matrix_GetRow(rope->pst_Owner->pst_Matrices, 0);
    for (uint32_t i = 0; i < rope->ul_NbPoints; ++i) {
        MDF_tdst_RopePoint &p = rope->dst_Points[i];
        const MATH_tdst_Vector *at = MDF_Rope_PointPosition(&p);
        if (!at) continue;
        MATH_tdst_Vector x, y, z;
        Vec3_Sub(&z, at, &r);
        Vec3_NormalizeOrZero(&z, &z);
        if (z.x == 0.0f && z.y == 0.0f && z.z == 0.0f) Vec3_Sub(&z, at, &r);
        Vec3_Cross(&y, &z, &x0);
        Vec3_NormalizeOrZero(&y, &y);
        Vec3_Cross(&x, &y, &z);
        // Stored points have no matrix to turn, but still serve as the start of the next
        // direction.
        if (p.pst_Object && !IsStoredKind(p.ul_Kind)) {
            MATH_tdst_Matrix *m = p.pst_Object->pst_Matrices;
            Matrix_SetRow(m, 0, &x);
            Matrix_SetRow(m, 1, &y);
            Matrix_SetRow(m, 2, &z);
            m->lType |= MATH_Ci_Rotation;
        }
        r = *at;
    }
}

// Judged by the first held point alone, as distance moved in a step and not per second. 0 while
// the rope is not released or when no point is held.
int MDF_Rope_IsHeldPointSettled(MDF_tdst_RopeData *rope, float tolerance) {
    if (!Released(rope)) return 0;
    for (uint32_t i = 0; i < rope->ul_NbPoints; ++i) {
        MDF_tdst_RopePoint &p = rope->dst_Points[i];
        if (p.ul_Kind != MDF_C_RopeKind_Held) continue;
        const MATH_tdst_Vector *at = MDF_Rope_PointPosition(&p);
        if (!at) return 0;
        MATH_tdst_Vector d;
        Vec3_Sub(&d, at, &p.st_PrevPos);
        return Vec3_Length(&d) < tolerance;
    }
    return 0;
}

// Makes a record with default values, or a copy of source with its own point array. Pivots are not
// copied; Reinit sets them.
void MDF_Rope_Create(OBJ_tdst_GameObject *owner, MDF_tdst_Modifier *modifier, void *source) {
    auto *rope = static_cast<MDF_tdst_RopeData *>(Mem_AllocZeroed(sizeof(MDF_tdst_RopeData)));
    modifier->p_Data = rope;
    modifier->ul_Flags = MDF_C_Flag_WorldPass;
    const auto *from = static_cast<const MDF_tdst_RopeData *>(source);
    if (!from) {
        RopeDefaults(rope);
    } else {
        *rope = *from;
        // Drops the pointer copied from the source at once, since each record frees its own array
        // in Destroy.
        rope->dst_Points = nullptr;
        if (from->ul_NbPoints && from->dst_Points) {
            rope->dst_Points = NewRopePoints(from->ul_NbPoints);
            for (uint32_t i = 0; i < from->ul_NbPoints; ++i) {
                const MDF_tdst_RopePoint &s = from->dst_Points[i];
                MDF_tdst_RopePoint &d = rope->dst_Points[i];
                d.ul_Kind = s.ul_Kind;
                d.ul_GroupIndex = s.ul_GroupIndex;
                d.pst_Object = s.pst_Object;
                d.st_Stored = s.st_Stored;
                d.st_PrevPos = s.st_PrevPos;
                d.st_Force = s.st_Force;
            }
        } else {
            // The loops trust the count, so it must be 0 when there is no array.
            rope->ul_NbPoints = 0;
        }
    }
    // Needs p_Data, set above, because it finds the record through the modifier.
    MDF_Rope_ResolvePoints(modifier);
    rope->pst_Owner = owner;
    rope->st_LastOwnerPos = owner->pst_Matrices->T;
}

void MDF_Rope_Destroy(MDF_tdst_Modifier *modifier) {
    MDF_tdst_RopeData *rope = Rope(modifier);
    // Freed before the record, which holds the pointer to it.
    Mem_Free(rope->dst_Points);
    Mem_Free(rope);
}

// Reads the versioned form, in which the fields of later versions come first. Fields missing from
// an older version keep their present values, and version 0 has no points. Returns the bytes
// consumed on each path, also after a failure.
uint32_t MDF_Rope_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor) {
    const uint8_t *start = cursor->pc_Pos;
    MDF_tdst_RopeData *rope = Rope(modifier);
    const uint32_t version = LOA_ReadULong(cursor, 0);
    if (version >= 4) {
        rope->st_Swing.m_fAmplitude = LOA_ReadFloat(cursor, 0);
        const float timeScale = LOA_ReadFloat(cursor, 0);
        // Version 4 stores a time scale that is read to keep the cursor in step and then replaced
        // by 0.75.
        rope->st_Swing.m_fTimeScale = version == 4 ? 0.75f : timeScale;
    }
    if (version >= 3) {
        rope->f_Damping = LOA_ReadFloat(cursor, 0);
        rope->f_Stiffness = LOA_ReadFloat(cursor, 0);
    }
    if (version >= 2) {
        rope->f_StoredA = LOA_ReadFloat(cursor, 0);
        rope->f_StoredB = LOA_ReadFloat(cursor, 0);
    }
    rope->pst_Owner = modifier->pst_GO;
    if (version < 1) return MDF_Consumed(cursor, start);
    rope->f_SegmentLength = LOA_ReadFloat(cursor, 0);
    LOA_ReadVector(cursor, &rope->st_Gravity, 0);
    rope->f_StoredC = LOA_ReadFloat(cursor, 0);
    rope->f_StoredD = LOA_ReadFloat(cursor, 0);
    rope->ul_Flags = LOA_ReadULong(cursor, 0);
    const uint32_t count = LOA_ReadULong(cursor, 0);
    // Checked before the count is used, since a failed read gives no usable number.
    if (cursor->b_Failed) return MDF_Consumed(cursor, start);
    // 4 bytes is the smallest stored point, so a count that fails this cannot be genuine and is
    // refused before memory is allocated for it.
    if (!Fits(cursor, count, 4)) {
        MDF_RefusePayload(cursor, "rope points past the data");
        return MDF_Consumed(cursor, start);
    }
    if (count) {
        rope->dst_Points = NewRopePoints(count);
        rope->ul_NbPoints = count;
    }
    for (uint32_t i = 0; i < count && !cursor->b_Failed; ++i) MDF_Rope_LoadPoint(&rope->dst_Points[i], cursor);
    return MDF_Consumed(cursor, start);
}

// Puts the rope back to its starting state: objects looked up again, no velocity or force, nothing
// held and the swing reset. Points that are not fixed get the owner as their pivot.
void MDF_Rope_Reinit(MDF_tdst_Modifier *modifier) {
    MDF_Rope_ResolvePoints(modifier);
    MDF_tdst_RopeData *rope = Rope(modifier);
    for (uint32_t i = 0; i < rope->ul_NbPoints; ++i) {
        MDF_tdst_RopePoint &p = rope->dst_Points[i];
        if (p.ul_Kind == MDF_C_RopeKind_OldStored) p.ul_Kind = MDF_C_RopeKind_Stored;
        else if (p.ul_Kind != MDF_C_RopeKind_Stored && p.pst_Object) p.st_PrevPos = p.pst_Object->pst_Matrices->T;
        p.st_Force = {0, 0, 0};
        p.pst_Pivot = p.ul_Kind == MDF_C_RopeKind_Fixed ? nullptr : rope->pst_Owner;
    }
    ClearFollowerKinds(rope);
    rope->st_LastOwnerPos = rope->pst_Owner->pst_Matrices->T;
    // FirstStep makes the next Apply cut the point objects from their fathers. Other flags,
    // Released among them, are kept.
    rope->ul_Flags = (rope->ul_Flags & ~(MDF_C_Rope_Turning | MDF_C_Rope_Paused)) | MDF_C_Rope_FirstStep;
    rope->b_Playback = 0;
    rope->st_Swing.Reset();
}

// One frame of the rope. The order matters: the held point is placed before the forces that read
// its position, lengths are corrected after the points have moved, contacts act on the corrected
// points, and the objects are turned last. While a recording plays, the points are just kept at
// rest; the first live frame after it skips the swing's turn and the turning of objects, and ends
// by reversing the motion.
void MDF_Rope_Apply(MDF_tdst_Modifier *modifier, void *) {
    if (modifier->ul_Flags & MDF_C_Flag_OwnerDisabled) return;
    MDF_tdst_RopeData *rope = Rope(modifier);
    const float dt = TIM_gf_FrameDelta;
    if (REC_IsPlayingBack()) {
        rope->b_Playback = 1;
        MDF_Rope_FreezeVelocities(rope);
        return;
    }
    // b_Playback still set here means that playback has just ended, so the swing is matched to
    // where the points were left.
    if (rope->b_Playback && !Released(rope)) MDF_Rope_SyncSwingFromPoints(rope);
    MDF_Rope_CancelOwnerMotion(rope);

    Rope2D &swing = rope->st_Swing;
    if (Released(rope)) {
        // The constant serves twice: as the distance per step below which the point counts as
        // settled, and as the level the sound is set to.
        if (rope->l_SoundHandle != -1 && MDF_Rope_IsHeldPointSettled(rope, kSettledLevel)) {
            SNDITF_SetEventLevel(rope->l_SoundHandle, kSettledLevel);
            rope->l_SoundHandle = -1;
        }
    } else if (rope->l_SoundHandle == -1) {
        // Needs a moving swing near the bottom: an angle of 0.05 coming from 0.12 starts the
        // sound, one of 0.3 does not. The stored handle keeps it from starting again on the next
        // frame.
        if (!(rope->ul_Flags & MDF_C_Rope_Paused) && swing.m_fAngle != swing.m_fPrevAngle &&
            std::fabs(swing.m_fAngle) < kBottomAngle)
            rope->l_SoundHandle = SNDITF_PlayEventAt(rope->pst_Owner, SNDITF_C_Effects, MDF_C_RopeSound_Swing, 0);
    } else if (swing.m_bTurned) {
        // Forgets the handle without stopping the sound, so the next pass through the bottom can
        // start a new one.
        rope->l_SoundHandle = -1;
    }

    if (rope->ul_Flags & MDF_C_Rope_FirstStep) {
        for (uint32_t i = 0; i < rope->ul_NbPoints; ++i) {
            const MDF_tdst_RopePoint &p = rope->dst_Points[i];
            if (IsStoredKind(p.ul_Kind)) continue;
            // The rope writes these objects' matrices itself, so the tie to a father is cut, once
            // after each Reinit.
            if (OBJ_tdst_Hierarchy *h = OBJ_HierarchyOf(p.pst_Object)) h->pst_Father = nullptr;
        }
        rope->ul_Flags &= ~MDF_C_Rope_FirstStep;
    }
    MDF_Rope_PlaceHeldPoint(rope, dt);
    if (!rope->b_Playback) MDF_Rope_StepTurn(rope, dt);
    MDF_Rope_AccumulateForces(rope, 0, rope->ul_NbPoints, 1);
    MDF_Rope_Integrate(rope, dt);
    for (int pass = 0; pass < kRopeLengthPasses; ++pass) MDF_Rope_SolveLengths(rope);
    if (rope->ul_Flags & MDF_C_Rope_Collide) MDF_Rope_CollideContacts(rope);
    MDF_Rope_FollowTargets(rope);
    if (!rope->b_Playback) MDF_Rope_OrientObjects(rope);
    // Written last, as the base from which the next frame's CancelOwnerMotion measures. Playback
    // frames return before this, so the first live frame takes in the owner's whole move since the
    // last step.
    rope->st_LastOwnerPos = rope->pst_Owner->pst_Matrices->T;
    if (rope->b_Playback) {
        rope->b_Playback = 0;
        MDF_Rope_ResumeAfterPlayback(rope);
    }
}

// The same lookup with an untyped result, for callers that do not know the rope's record.
void *MDF_FindType20(OBJ_tdst_GameObject *object) { return MDF_Rope_Find(object); }

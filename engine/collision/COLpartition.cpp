// Box partition of triangle cobs; see COLpartition.h.
#include "engine/collision/COLpartition.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/memory/allocator.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/collision/COLfree.h"
#include "engine/collision/COLutil.h"
#include "engine/collision/GEOprimitives.h"

namespace {

constexpr int kBoxStep = 50;
// Start value for running minima and maxima, so bounds come out right only for coordinates within
// plus or minus this size. MakeGrid also uses it as the upper limit of an inverse cell size.
constexpr float kPartitionFar = 1000000.0f;


// Lets loops run over the axes by number; a number other than 0 or 1 gives z. The second form
// returns a reference, so it can be assigned through.
float Axis(const MATH_tdst_Vector &v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
float &Axis(MATH_tdst_Vector &v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// Picks the axes to halve, as bits 1 for z, 2 for y and 4 for x. An axis is taken when it is over
// 1.5 times one of the others and above its least length (2 for z, 1 for x and y). Sides of 10, 4
// and 3 give 4, a cut across x only.
int Pattern(const COL_tdst_PartitionBox &box) {
    const float dx = box.st_Max.x - box.st_Min.x, dy = box.st_Max.y - box.st_Min.y, dz = box.st_Max.z - box.st_Min.z;
    int pattern = 0;
    if ((dz > 1.5f * dx || dz > 1.5f * dy) && dz > 2.0f) pattern |= 1;
    if ((dy > 1.5f * dx || dy > 1.5f * dz) && dy > 1.0f) pattern |= 2;
    if ((dx > 1.5f * dy || dx > 1.5f * dz) && dx > 1.0f) pattern |= 4;
    // A box of nearly even sides has no long axis, so each axis above its least length is cut: a
    // cube of side 4 gives 7, eight boxes. A result of 0 means the box is too small to split,
    // which is what ends the splitting in COL_PartitionBuild.
    if (!pattern) pattern = (dz > 2.0f ? 1 : 0) | (dy > 1.0f ? 2 : 0) | (dx > 1.0f ? 4 : 0);
    return pattern;
}

// Bit of the new box's number that picks the lower half of z, y and x (-1: axis kept), by pattern.
constexpr int kHalfBit[8][3] = {{-1, -1, -1}, {0, -1, -1}, {-1, 0, -1}, {0, 1, -1},
                                {-1, -1, 0},  {1, -1, 0},  {-1, 0, 1},  {2, 1, 0}};

// Each entry owns its triangle list, so the lists go before the array that points at them.
void FreeEntries(COL_tdst_PartitionBox &box) {
    for (int e = 0; e < box.l_NbEntries; ++e) Mem_Free(box.dst_Entries[e].puw_Triangles);
    Mem_Free(box.dst_Entries);
    box.dst_Entries = nullptr;
    box.l_NbEntries = 0;
}

} // namespace

// The results point into the geometry's own points, so they last only as long as those do. No
// index is checked here: element, triangle and vertex numbers must already be in range.
void COL_GetTriangleVertices(const COL_tdst_IndexedTriangles *geometry, int element, int triangle,
                             const MATH_tdst_Vector **a, const MATH_tdst_Vector **b, const MATH_tdst_Vector **c) {
    const uint16_t *i = geometry->dst_Element[element].dst_Triangle[triangle].auw_Index;
    *a = &geometry->dst_Point[i[0]];
    *b = &geometry->dst_Point[i[1]];
    *c = &geometry->dst_Point[i[2]];
}

// Two bits per axis, the even one for beyond max and the odd one for below min;
// COL_SegmentCrossesBoxFace relies on this order. The comparisons are strict, so a point exactly
// on a face counts as inside.
uint32_t COL_BoxOutcode(const MATH_tdst_Vector *p, const MATH_tdst_Vector *min, const MATH_tdst_Vector *max) {
    uint32_t code = 0;
    if (p->x > max->x) code |= 0x01;
    if (p->x < min->x) code |= 0x02;
    if (p->y > max->y) code |= 0x04;
    if (p->y < min->y) code |= 0x08;
    if (p->z > max->z) code |= 0x10;
    if (p->z < min->z) code |= 0x20;
    return code;
}

// Tests an offset d from the box centre against the twelve planes that touch the box along one
// edge at 45 degrees; h holds the half sides. With h = (1, 1, 1), d = (1.5, 0.8, 0) gives 2.3 > 2
// and sets bit 0x001.
uint32_t COL_BevelOutcode2D(const MATH_tdst_Vector *d, const MATH_tdst_Vector *h) {
    uint32_t code = 0;
    const float xy = h->x + h->y, xz = h->x + h->z, yz = h->y + h->z;
    if (d->x + d->y > xy) code |= 0x001;
    if (d->x - d->y > xy) code |= 0x002;
    if (d->y - d->x > xy) code |= 0x004;
    if (-d->x - d->y > xy) code |= 0x008;
    if (d->x + d->z > xz) code |= 0x010;
    if (d->x - d->z > xz) code |= 0x020;
    if (d->z - d->x > xz) code |= 0x040;
    if (-d->x - d->z > xz) code |= 0x080;
    if (d->y + d->z > yz) code |= 0x100;
    if (d->y - d->z > yz) code |= 0x200;
    if (d->z - d->y > yz) code |= 0x400;
    if (-d->y - d->z > yz) code |= 0x800;
    return code;
}

// Does the same for the eight planes that touch the box at one corner only. For k = 5 the sum is
// -x + y - z, held against the sum of the half sides.
uint32_t COL_BevelOutcode3D(const MATH_tdst_Vector *d, const MATH_tdst_Vector *h) {
    const float s = h->x + h->y + h->z;
    uint32_t code = 0;
    for (int k = 0; k < 8; ++k) {
        // Bit k: signs of x, y, z are those of bits 2, 1, 0 of k (set: minus).
        const float v = ((k & 4) ? -d->x : d->x) + ((k & 2) ? -d->y : d->y) + ((k & 1) ? -d->z : d->z);
        if (v > s) code |= 1u << k;
    }
    return code;
}

// Outcode of the point at fraction t from p to q, limited to the faces in faceMask.
uint32_t COL_SegmentPointOutcode(const MATH_tdst_Vector *p, const MATH_tdst_Vector *q, float t, uint32_t faceMask,
                                 const MATH_tdst_Vector *min, const MATH_tdst_Vector *max) {
    MATH_tdst_Vector d, at;
    Vec3_Sub(&d, q, p);
    Vec3_AddScaled(&at, p, &d, t);
    return COL_BoxOutcode(&at, min, max) & faceMask;
}

// Finds where the segment meets the plane of each face in the mask and checks that point against
// the other faces. t is not checked, so a face may be passed only when the two ends lie on
// different sides of its plane; the mask made in COL_TriangleIntersectsBox ensures that.
int COL_SegmentCrossesBoxFace(const MATH_tdst_Vector *p, const MATH_tdst_Vector *q, uint32_t faces,
                              const MATH_tdst_Vector *min, const MATH_tdst_Vector *max) {
    for (int bit = 0; bit < 6; ++bit) {
        if (!(faces & (1u << bit))) continue;
        // Bits 0 and 1 are x, 2 and 3 are y, 4 and 5 are z, with max on the even bit. Bit 3 thus
        // gives axis 1 and the min plane.
        const int axis = bit / 2;
        const float plane = (bit & 1) ? Axis(*min, axis) : Axis(*max, axis);
        const float start = Axis(*p, axis), end = Axis(*q, axis);
        // A segment parallel to the face never crosses its plane, and the division below would be
        // by zero.
        if (start == end) continue;
        // With start 3, end 1 and the plane at 2, t is (3 - 2) / (3 - 1) = 0.5.
        const float t = (start - plane) / (start - end);
        // The face's own bit is masked out, because rounding may leave the computed point slightly
        // beyond the plane it was placed on.
        if (COL_SegmentPointOutcode(p, q, t, 0x3f & ~(1u << bit), min, max) == 0) return 1;
    }
    return 0;
}

// Goes from cheap tests to costly ones: a corner inside the box accepts, three corners beyond one
// common plane reject, and only what is left gets its edges and then its inside tested. Touching
// the box counts as meeting it.
int COL_TriangleIntersectsBox(const MATH_tdst_Vector *a, const MATH_tdst_Vector *b, const MATH_tdst_Vector *c,
                              const MATH_tdst_Vector *min, const MATH_tdst_Vector *max) {
    const MATH_tdst_Vector *v[3] = {a, b, c};
    uint32_t code[3];
    for (int i = 0; i < 3; ++i) {
        code[i] = COL_BoxOutcode(v[i], min, max);
        if (!code[i]) return 1;
    }
    // A bit set in all three codes means the whole triangle lies beyond that one face.
    if (code[0] & code[1] & code[2]) return 0;
    MATH_tdst_Vector centre, half;
    Vec3_Add(&centre, min, max);
    Vec3_Scale(&centre, 0.5f);
    Vec3_Sub(&half, max, &centre);
    for (int i = 0; i < 3; ++i) {
        MATH_tdst_Vector d;
        Vec3_Sub(&d, v[i], &centre);
        // The face bits stay in 0 to 5, the twelve edge bits go to 8 to 19 and the eight corner
        // bits later to 24 to 31. One AND over the codes can then test every plane gathered so
        // far.
        code[i] |= COL_BevelOutcode2D(&d, &half) << 8;
    }
    if (code[0] & code[1] & code[2]) return 0;
    for (int i = 0; i < 3; ++i) {
        MATH_tdst_Vector d;
        Vec3_Sub(&d, v[i], &centre);
        code[i] |= COL_BevelOutcode3D(&d, &half) << 24;
    }
    if (code[0] & code[1] & code[2]) return 0;
    static constexpr int kEdges[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    // An edge whose ends share a bit lies wholly beyond that plane and is skipped. For the others
    // the OR of the two codes, cut to the face bits, names just the faces whose planes the edge
    // passes through.
    for (const auto &e : kEdges)
        if (!(code[e[0]] & code[e[1]]) &&
            COL_SegmentCrossesBoxFace(v[e[0]], v[e[1]], (code[e[0]] | code[e[1]]) & 0x3f, min, max))
            return 1;
    const MATH_tdst_Vector diagonals[4][2] = {
        {{min->x, min->y, min->z}, {max->x, max->y, max->z}},
        {{min->x, max->y, min->z}, {max->x, min->y, max->z}},
        {{max->x, max->y, min->z}, {min->x, min->y, max->z}},
        {{max->x, min->y, min->z}, {min->x, max->y, max->z}},
    };
    MATH_tdst_Vector ab, ac, n;
    Vec3_Sub(&ab, b, a);
    Vec3_Sub(&ac, c, a);
    Vec3_Cross(&n, &ab, &ac);
    for (const auto &diagonal : diagonals) {
        MATH_tdst_Vector e, ap, q;
        Vec3_Sub(&e, &diagonal[1], &diagonal[0]);
        const float along = Vec3_Dot(&n, &e);
        // The diagonal runs parallel to the triangle's plane, or the triangle has no area and n is
        // zero. Neither gives a single crossing point to divide for.
        if (along == 0) continue;
        Vec3_Sub(&ap, a, &diagonal[0]);
        Vec3_AddScaled(&q, &diagonal[0], &e, Vec3_Dot(&n, &ap) / along);
        if (GEO_TriangleContainsPoint(&q, a, b, c, &n, nullptr)) return 1;
    }
    return 0;
}

// Replaces box index by 2, 4 or 8 halves and gives each the parent's triangles that meet it. A
// null pattern lets Pattern choose; a pattern outside 1 to 7 changes nothing and returns 0. The
// box array may move, so pointers and references to boxes taken before the call are dead after it.
int COL_PartitionSplitBox(COL_tdst_IndexedTriangles *geometry, int index, const int *pattern, int kind) {
    COL_tdst_Partition *partition = geometry->pst_Partition;
    const int p = pattern ? *pattern : Pattern(partition->dst_Boxes[index]);
    if (p <= 0 || p > 7) return 0;
    // Two to the power of the number of axes cut: pattern 5 cuts z and x and makes 4 boxes.
    const int made = p == 7 ? 8 : (p == 3 || p == 5 || p == 6) ? 4 : 2;
    const int count = partition->l_NbBoxes + made;
    if (count > partition->l_Capacity) {
        // Grown 50 boxes at a time past what is needed.
        partition->l_Capacity = count + kBoxStep;
        auto *grown = COL_NewZeroed<COL_tdst_PartitionBox>(size_t(partition->l_Capacity));
        std::memcpy(grown, partition->dst_Boxes, size_t(partition->l_NbBoxes) * sizeof(COL_tdst_PartitionBox));
        Mem_Free(partition->dst_Boxes);
        partition->dst_Boxes = grown;
    }
    // A copy, since the parent's slot is overwritten later. Its entry pointers are still those of
    // the array, so they may be freed once only.
    const COL_tdst_PartitionBox parent = partition->dst_Boxes[index];
    COL_tdst_PartitionBox *boxes = partition->dst_Boxes + partition->l_NbBoxes; // the new ones, at the end
    // One scratch list, as long as the parent's longest entry, serves every child: filtering an
    // entry can only shorten it.
    size_t widest = 0;
    for (int e = 0; e < parent.l_NbEntries; ++e) widest = std::max<size_t>(widest, parent.dst_Entries[e].uw_NbTriangles);
    auto *gathered = COL_NewZeroed<uint16_t>(std::max<size_t>(widest, 1));
    for (int k = 0; k < made; ++k) {
        COL_tdst_PartitionBox &box = boxes[k];
        box.st_Min = parent.st_Min;
        box.st_Max = parent.st_Max;
        for (int axis = 0; axis < 3; ++axis) {
            const int bit = kHalfBit[p][2 - axis]; // the table runs z, y, x
            if (bit < 0) continue;
            const float middle = Axis(parent.st_Min, axis) + (Axis(parent.st_Max, axis) - Axis(parent.st_Min, axis)) / 2;
            // With pattern 6 the table gives bit 0 to y and bit 1 to x, so k = 2 takes the lower
            // half of x and the upper half of y. Each k from 0 to made - 1 names a different part.
            if (k & (1 << bit))
                Axis(box.st_Max, axis) = middle;
            else
                Axis(box.st_Min, axis) = middle;
        }
        // Every parent entry is kept in each child, even with no triangles left in it;
        // COL_PartitionShrinkBoxes drops the empty ones at the end.
        box.l_NbEntries = parent.l_NbEntries;
        box.dst_Entries = COL_NewZeroed<COL_tdst_PartitionEntry>(size_t(parent.l_NbEntries));
        for (int e = 0; e < parent.l_NbEntries; ++e) {
            const COL_tdst_PartitionEntry &from = parent.dst_Entries[e];
            COL_tdst_PartitionEntry &to = box.dst_Entries[e];
            to.uw_Element = from.uw_Element;
            int n = 0;
            for (int t = 0; t < from.uw_NbTriangles; ++t) {
                const MATH_tdst_Vector *a, *b, *c;
                COL_GetTriangleVertices(geometry, from.uw_Element, from.puw_Triangles[t], &a, &b, &c);
                // A triangle that crosses or touches the middle plane goes into the boxes on both
                // sides. The children together can therefore list more triangles than the parent
                // did.
                if (COL_TriangleIntersectsBox(a, b, c, &box.st_Min, &box.st_Max)) gathered[n++] = from.puw_Triangles[t];
            }
            to.uw_NbTriangles = uint16_t(n);
            to.puw_Triangles = COL_NewZeroed<uint16_t>(size_t(n));
            if (n) std::memcpy(to.puw_Triangles, gathered, size_t(n) * sizeof(uint16_t));
        }
    }
    Mem_Free(gathered);
    (void)kind;
    // The new boxes take the parent's place; the array's last slot becomes an empty box.
    COL_tdst_PartitionBox *all = partition->dst_Boxes;
    COL_tdst_PartitionBox old = all[index];
    // Frees the parent's lists through the copy; the children hold lists of their own.
    FreeEntries(old);
    const int total = partition->l_NbBoxes + made;
    // The move below can overwrite the new boxes, so they are set aside first. With 3 boxes, index
    // 0 and 2 made, the new ones sit in slots 3 and 4, and moving slots 1 and 2 up by one lands on
    // slot 3.
    COL_tdst_PartitionBox *fresh = COL_NewZeroed<COL_tdst_PartitionBox>(size_t(made));
    std::memcpy(fresh, all + partition->l_NbBoxes, size_t(made) * sizeof(COL_tdst_PartitionBox));
    std::memmove(all + index + made, all + index + 1, size_t(partition->l_NbBoxes - index - 1) * sizeof(COL_tdst_PartitionBox));
    std::memcpy(all + index, fresh, size_t(made) * sizeof(COL_tdst_PartitionBox));
    Mem_Free(fresh);
    // One parent went and made boxes came, so the last of the counted slots is spare and may still
    // hold a stale copy of a box. Clearing it keeps two boxes from owning the same lists. It stays
    // in the count, with no entries, until COL_PartitionShrinkBoxes removes it.
    COL_tdst_PartitionBox &last = all[total - 1];
    last = {};
    last.st_Min = all[index].st_Min;
    last.st_Max = all[index].st_Max;
    partition->l_NbBoxes = total;
    return 1;
}

// Cuts the box down to the part its triangles' corners span. The box must list at least one
// triangle: with none, the starting values would turn it inside out.
void COL_PartitionShrinkBox(COL_tdst_PartitionBox *box, const COL_tdst_IndexedTriangles *geometry, int) {
    MATH_tdst_Vector low{kPartitionFar, kPartitionFar, kPartitionFar}, high{-kPartitionFar, -kPartitionFar, -kPartitionFar};
    for (int e = 0; e < box->l_NbEntries; ++e) {
        const COL_tdst_PartitionEntry &entry = box->dst_Entries[e];
        for (int t = 0; t < entry.uw_NbTriangles; ++t) {
            const MATH_tdst_Vector *v[3];
            COL_GetTriangleVertices(geometry, entry.uw_Element, entry.puw_Triangles[t], &v[0], &v[1], &v[2]);
            for (const MATH_tdst_Vector *p : v)
                for (int axis = 0; axis < 3; ++axis) {
                    Axis(low, axis) = std::min(Axis(low, axis), Axis(*p, axis));
                    Axis(high, axis) = std::max(Axis(high, axis), Axis(*p, axis));
                }
        }
    }
    // Triangles may reach out of the box, so each side only ever moves inwards. A box from 0 to 10
    // whose triangles span -5 to 7 becomes 0 to 7.
    for (int axis = 0; axis < 3; ++axis) {
        Axis(box->st_Min, axis) = std::max(Axis(box->st_Min, axis), Axis(low, axis));
        Axis(box->st_Max, axis) = std::min(Axis(box->st_Max, axis), Axis(high, axis));
    }
}

// Packs the arrays in place: entries without triangles go first, then boxes without entries, then
// the kept boxes are tightened. Box numbers change here, so whatever refers to boxes by number has
// to be made afterwards.
void COL_PartitionShrinkBoxes(COL_tdst_Partition *partition, const COL_tdst_IndexedTriangles *geometry, int kind) {
    int kept = 0;
    for (int b = 0; b < partition->l_NbBoxes; ++b) {
        COL_tdst_PartitionBox &box = partition->dst_Boxes[b];
        int entries = 0;
        for (int e = 0; e < box.l_NbEntries; ++e) {
            // A kept entry is moved by plain copy and its triangle list goes with it. The slot it
            // leaves lies past the new count or is overwritten, so the list keeps one owner.
            if (box.dst_Entries[e].uw_NbTriangles)
                box.dst_Entries[entries++] = box.dst_Entries[e];
            else
                Mem_Free(box.dst_Entries[e].puw_Triangles);
        }
        box.l_NbEntries = entries;
        // Only the entry array is left to free, as the loop above has freed the lists.
        if (!entries) {
            Mem_Free(box.dst_Entries);
            continue;
        }
        partition->dst_Boxes[kept++] = box;
    }
    partition->l_NbBoxes = kept;
    for (int b = 0; b < kept; ++b) COL_PartitionShrinkBox(&partition->dst_Boxes[b], geometry, kind);
}

// Builds the partition of an object's first collision object, when that is a triangle cob. It
// starts from one box holding every triangle, splits while boxes are too full, then shrinks them.
// The flag on the cob is set only when a partition stands, and is cleared on the paths that leave
// without one.
void COL_PartitionBuild(OBJ_tdst_GameObject *object, int kind, int rebuild) {
    if (!object || kind != COL_C_PartitionAttach || !(object->ul_IdentityFlags & OBJ_C_IdentityFlag_ColMap)) return;
    OBJ_tdst_Collision *collision = object->pst_Extended ? object->pst_Extended->pst_Collision : nullptr;
    COL_tdst_ColMap *map = collision ? collision->pst_CobMap : nullptr;
    if (!map || !map->dpst_Cob || !map->uc_NbCobs) return;
    COL_tdst_Cob *cob = map->dpst_Cob[0];
    if (!cob || cob->uc_Type != COL_C_CobTriangles || !cob->p_Geometry) return;
    auto *tri = static_cast<COL_tdst_IndexedTriangles *>(cob->p_Geometry);
    cob->uc_Flags &= ~COL_C_CobFlag_Partition;
    // An existing partition is kept as it is unless a rebuild is asked for. On a rebuild the
    // pointer is cleared at once, because the size tests below may return without making a new
    // one.
    if (tri->pst_Partition) {
        if (!rebuild) {
            cob->uc_Flags |= COL_C_CobFlag_Partition;
            return;
        }
        COL_FreePartition(tri->pst_Partition);
        tri->pst_Partition = nullptr;
    }
    // Small meshes get no partition. The vertex test also guards the read of point 0, which starts
    // the bounds.
    if (tri->ul_NbTriangles < COL_C_PartitionMaxReferences || !tri->ul_NbVertices) return;
    MATH_tdst_Vector low = tri->dst_Point[0], high = tri->dst_Point[0];
    for (uint32_t i = 1; i < tri->ul_NbVertices; ++i)
        for (int axis = 0; axis < 3; ++axis) {
            Axis(low, axis) = std::min(Axis(low, axis), Axis(tri->dst_Point[i], axis));
            Axis(high, axis) = std::max(Axis(high, axis), Axis(tri->dst_Point[i], axis));
        }
    // All three sides must be under 2 to give up here; a long thin mesh is still split.
    if (high.x - low.x < 2.0f && high.y - low.y < 2.0f && high.z - low.z < 2.0f) return;
    auto *partition = COL_NewZeroed<COL_tdst_Partition>(1);
    tri->pst_Partition = partition;
    partition->dst_Boxes = COL_NewZeroed<COL_tdst_PartitionBox>(kBoxStep);
    partition->l_Capacity = kBoxStep;
    partition->l_NbBoxes = 1;
    COL_tdst_PartitionBox &first = partition->dst_Boxes[0];
    first.st_Min = low;
    first.st_Max = high;
    first.l_NbEntries = int32_t(tri->ul_NbElements);
    first.dst_Entries = COL_NewZeroed<COL_tdst_PartitionEntry>(tri->ul_NbElements);
    for (uint32_t e = 0; e < tri->ul_NbElements; ++e) {
        COL_tdst_PartitionEntry &entry = first.dst_Entries[e];
        // Elements and triangles are listed by 16-bit number, the triangle number counting within
        // its element.
        entry.uw_Element = uint16_t(e);
        entry.uw_NbTriangles = tri->dst_Element[e].uw_NbTriangles;
        entry.puw_Triangles = COL_NewZeroed<uint16_t>(entry.uw_NbTriangles);
        for (int t = 0; t < entry.uw_NbTriangles; ++t) entry.puw_Triangles[t] = uint16_t(t);
    }
    // The first split does not wait for the reference count to pass the limit, as the splits in
    // the loop below do.
    COL_PartitionSplitBox(tri, 0, nullptr, kind);
    // After a split b stays put, as the first child now stands there and may need splitting again.
    // The box is fetched afresh on each pass because a split can move the array. Each cut axis is
    // longer than its least length and gets halved, so a crowded box in the end refuses to split
    // and b moves on.
    for (int b = 0; b < partition->l_NbBoxes;) {
        const COL_tdst_PartitionBox &box = partition->dst_Boxes[b];
        int references = 0;
        for (int e = 0; e < box.l_NbEntries; ++e) references += box.dst_Entries[e].uw_NbTriangles;
        if (references > COL_C_PartitionMaxReferences && COL_PartitionSplitBox(tri, b, nullptr, kind)) continue;
        ++b;
    }
    cob->uc_Flags |= COL_C_CobFlag_Partition;
    // Shrinking comes last: the splits halve the full boxes, and they leave behind the empty
    // entries and boxes that are dropped here.
    COL_PartitionShrinkBoxes(partition, tri, kind);
}

namespace {

// Bounds the grid to 64 * 64 * 64 = 262144 cells.
constexpr int kMaxCellsPerAxis = 64;

// The cell range on each axis that [min, max] covers, clamped to the grid; a
// coordinate that is not a number widens the range to the grid's end.
void CellRange(const COL_tdst_PartitionGrid *grid, const MATH_tdst_Vector *min, const MATH_tdst_Vector *max, int lo[3],
               int hi[3]) {
    for (int axis = 0; axis < 3; ++axis) {
        const float from = (Axis(*min, axis) - Axis(grid->st_Min, axis)) * Axis(grid->st_InvCell, axis);
        const float to = (Axis(*max, axis) - Axis(grid->st_Min, axis)) * Axis(grid->st_InvCell, axis);
        const int last = grid->al_Cells[axis] - 1;
        // The limits are compared as floats before the conversion, since a float too large for an
        // int has no defined result. An area outside the grid is clamped to the end cells, so a
        // range is never empty, and the boxes found through it are only candidates.
        lo[axis] = from > 0 ? (from < float(last) ? int(from) : last) : 0;
        hi[axis] = to < float(last) ? (to > 0 ? int(to) : 0) : last;
        if (from != from) lo[axis] = 0;
        if (to != to) hi[axis] = last;
    }
}

// Sorts the boxes into a uniform grid over their common bounds. Cell c owns the box numbers in
// pul_Boxes from pul_Start[c] up to pul_Start[c + 1], and a box is listed in every cell it covers.
// The partition must have at least one box, as its count divides the average.
COL_tdst_PartitionGrid *MakeGrid(const COL_tdst_Partition *partition) {
    auto *grid = COL_NewZeroed<COL_tdst_PartitionGrid>(1);
    MATH_tdst_Vector low{kPartitionFar, kPartitionFar, kPartitionFar}, high{-kPartitionFar, -kPartitionFar, -kPartitionFar}, total{0, 0, 0};
    for (int b = 0; b < partition->l_NbBoxes; ++b) {
        const COL_tdst_PartitionBox &box = partition->dst_Boxes[b];
        for (int axis = 0; axis < 3; ++axis) {
            Axis(low, axis) = std::min(Axis(low, axis), Axis(box.st_Min, axis));
            Axis(high, axis) = std::max(Axis(high, axis), Axis(box.st_Max, axis));
            Axis(total, axis) += Axis(box.st_Max, axis) - Axis(box.st_Min, axis);
        }
    }
    grid->st_Min = low;
    int cells = 1;
    for (int axis = 0; axis < 3; ++axis) {
        // About one cell per average box size along the axis.
        const float extent = Axis(high, axis) - Axis(low, axis);
        const float average = Axis(total, axis) / float(partition->l_NbBoxes);
        const float ratio = extent / average; // not a number or infinite for odd bounds: one cell
        // An extent of 30 with boxes averaging 10 gives a ratio of 3 and so 4 cells.
        int n = 1;
        if (ratio >= float(kMaxCellsPerAxis))
            n = kMaxCellsPerAxis;
        else if (ratio > 0)
            n = int(ratio) + 1;
        grid->al_Cells[axis] = n;
        const float inverse = float(n) / extent;
        // An inverse of 0 sends every finite coordinate to cell 0 of this axis, which suits a
        // single cell and extents too small to divide.
        Axis(grid->st_InvCell, axis) = n > 1 && inverse > 0 && inverse < kPartitionFar ? inverse : 0.0f;
        cells *= n;
    }
    grid->pul_Start = COL_NewZeroed<uint32_t>(size_t(cells) + 1);
    // Two passes: count each cell's boxes, then fill the lists in box order.
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<uint32_t, MemAllocator<uint32_t>> fill;
        // The cursors are a copy of the starts, so filling advances them and leaves pul_Start
        // intact for the lookups.
        if (pass) fill.assign(grid->pul_Start, grid->pul_Start + cells);
        for (int b = 0; b < partition->l_NbBoxes; ++b) {
            int lo[3], hi[3];
            CellRange(grid, &partition->dst_Boxes[b].st_Min, &partition->dst_Boxes[b].st_Max, lo, hi);
            for (int z = lo[2]; z <= hi[2]; ++z)
                for (int y = lo[1]; y <= hi[1]; ++y)
                    for (int x = lo[0]; x <= hi[0]; ++x) {
                        // x runs fastest, then y, then z; COL_PartitionBoxesNear has to number the
                        // cells in the same way.
                        const int c = (z * grid->al_Cells[1] + y) * grid->al_Cells[0] + x;
                        if (pass)
                            grid->pul_Boxes[fill[c]++] = uint32_t(b);
                        else
                            ++grid->pul_Start[c + 1];
                    }
        }
        if (!pass) {
            // The counts were stored one slot up, so a running sum turns them into starts: counts
            // 2, 0, 3 become 0, 2, 2, 5. The last value is the length of the whole list.
            for (int c = 0; c < cells; ++c) grid->pul_Start[c + 1] += grid->pul_Start[c];
            grid->pul_Boxes = COL_NewZeroed<uint32_t>(std::max<size_t>(grid->pul_Start[cells], 1));
        }
    }
    return grid;
}

} // namespace

// Writes the numbers of the boxes whose cells the area touches, each once and in rising order, and
// returns how many. The caller's array needs room for the bits behind the numbers: with 70 boxes
// that is 70 + 3 ints.
int COL_PartitionBoxesNear(COL_tdst_Partition *partition, const MATH_tdst_Vector *min, const MATH_tdst_Vector *max,
                           int *out) {
    if (!partition->l_NbBoxes) return 0;
    // Made on the first lookup and kept, so the boxes must be final by then: splitting and
    // shrinking do not touch the grid. This first call writes to the partition.
    if (!partition->pst_Grid) partition->pst_Grid = MakeGrid(partition);
    const COL_tdst_PartitionGrid *grid = partition->pst_Grid;
    int lo[3], hi[3];
    CellRange(grid, min, max, lo, hi);
    // One bit per box in the caller's room: repeats fall together and the walk is in box order.
    const int words = (partition->l_NbBoxes + 31) / 32;
    auto *bits = reinterpret_cast<uint32_t *>(out + partition->l_NbBoxes);
    std::fill(bits, bits + words, 0u);
    for (int z = lo[2]; z <= hi[2]; ++z)
        for (int y = lo[1]; y <= hi[1]; ++y)
            for (int x = lo[0]; x <= hi[0]; ++x) {
                const int c = (z * grid->al_Cells[1] + y) * grid->al_Cells[0] + x;
                for (uint32_t i = grid->pul_Start[c]; i < grid->pul_Start[c + 1]; ++i)
                    bits[grid->pul_Boxes[i] / 32] |= 1u << (grid->pul_Boxes[i] % 32);
            }
    int count = 0;
    // Each round takes the lowest set bit and clears it. Bits 1 and 4 of word 1 give boxes 33 and
    // 36.
    for (int w = 0; w < words; ++w)
        for (uint32_t word = bits[w]; word; word &= word - 1) out[count++] = w * 32 + __builtin_ctz(word);
    return count;
}

namespace {

// An axis-aligned box as two corners.
struct Bounds {
    float af_Lo[3], af_Hi[3];
};

constexpr int kLeafMost = 2;      // triangles a leaf may hold
constexpr int kBins = 16;         // candidate splits on an axis
// An int32_t count halved at each level is down to a leaf's size within about 30 more levels, so
// the depth stays near 70 at most.
constexpr int kBalancedFrom = 40; // from this depth on, splits halve the count (the casts' stack holds 128)

// Pads a node's box for rounding, by its size and by its distance from the origin. A size of 10 at
// coordinates up to 100 gets 0.01 + 0.01 = 0.02 on each side. As far starts at 1, even a flat box
// at the origin gains some thickness.
void Widen(Bounds &b) {
    float size = 0.0f, far = 1.0f;
    for (int axis = 0; axis < 3; ++axis) {
        size = std::max(size, b.af_Hi[axis] - b.af_Lo[axis]);
        far = std::max({far, std::fabs(b.af_Lo[axis]), std::fabs(b.af_Hi[axis])});
    }
    const float margin = 1e-3f * size + 1e-4f * far;
    for (int axis = 0; axis < 3; ++axis) {
        b.af_Lo[axis] -= margin;
        b.af_Hi[axis] += margin;
    }
}

constexpr float kHuge = 3.0e38f;
// The neutral start for Grow: the first bounds grown into it replace it whole. Its low above its
// high is also how HalfArea knows it.
constexpr Bounds kEmpty{{kHuge, kHuge, kHuge}, {-kHuge, -kHuge, -kHuge}};

void Grow(Bounds &b, const Bounds &other) {
    for (int axis = 0; axis < 3; ++axis) {
        b.af_Lo[axis] = std::min(b.af_Lo[axis], other.af_Lo[axis]);
        b.af_Hi[axis] = std::max(b.af_Hi[axis], other.af_Hi[axis]);
    }
}

// Half the surface of the bounds: what the heuristic weighs a node by.
float HalfArea(const Bounds &b) {
    // Empty bounds must weigh nothing; their sides would overflow to infinity, and a count of 0
    // times that is not a number.
    if (b.af_Lo[0] > b.af_Hi[0]) return 0.0f;
    const float x = b.af_Hi[0] - b.af_Lo[0], y = b.af_Hi[1] - b.af_Lo[1], z = b.af_Hi[2] - b.af_Lo[2];
    return x * y + y * z + z * x;
}

// A triangle while the tree is built: its bounds and its centre, doubled.
struct Piece {
    Bounds bounds;
    // Low plus high without the halving. Centres are only compared with each other or scaled by
    // their own spread, so the factor of two drops out.
    float centre[3];
};

using Nodes = std::vector<COL_tdst_CastNode, MemAllocator<COL_tdst_CastNode>>;

// Makes node `node` over pieces order[from, to): a leaf, or two children split
// where the heuristic finds them cheapest (halving the count past
// kBalancedFrom or when the centres give no split).
void BuildNode(Nodes &nodes, int32_t node, const std::vector<Piece, MemAllocator<Piece>> &pieces, int32_t *order,
               int32_t from, int32_t to, int depth) {
    // Two bounds are gathered: the triangles' own, which become the node's box, and those of the
    // centres, which show where a split can separate anything.
    Bounds all = kEmpty, centres = kEmpty;
    for (int32_t i = from; i < to; ++i) {
        const Piece &p = pieces[size_t(order[i])];
        Grow(all, p.bounds);
        Grow(centres, {{p.centre[0], p.centre[1], p.centre[2]}, {p.centre[0], p.centre[1], p.centre[2]}});
    }
    Widen(all);
    COL_tdst_CastNode &made = nodes[size_t(node)];
    std::copy(all.af_Lo, all.af_Lo + 3, made.af_Lo);
    std::copy(all.af_Hi, all.af_Hi + 3, made.af_Hi);
    // The node starts as a leaf, with l_Data its first place in order and l_Count its triangles,
    // so each early return below leaves a finished leaf.
    made.l_Data = from;
    made.l_Count = to - from;
    const int32_t count = to - from;
    if (count <= 1) return;
    // Splits along the axis on which the centres are spread widest.
    int axis = 0;
    for (int a = 1; a < 3; ++a)
        if (centres.af_Hi[a] - centres.af_Lo[a] > centres.af_Hi[axis] - centres.af_Lo[axis]) axis = a;
    const float low = centres.af_Lo[axis], extent = centres.af_Hi[axis] - low;
    int32_t middle = -1;
    // With all centres at one spot the extent is 0 and the scale would be infinite, so such nodes
    // go to the halving below.
    if (depth < kBalancedFrom && extent > 0.0f) {
        const float scale = float(kBins) / extent;
        auto binOf = [&](int32_t i) {
            // The highest centre comes out as 16, one past the last bin, and is held to 15.
            return std::min(kBins - 1, int((pieces[size_t(order[i])].centre[axis] - low) * scale));
        };
        int counts[kBins] = {};
        Bounds bins[kBins];
        std::fill(bins, bins + kBins, kEmpty);
        for (int32_t i = from; i < to; ++i) {
            const int bin = binOf(i);
            ++counts[bin];
            Grow(bins[bin], pieces[size_t(order[i])].bounds);
        }
        // The cost of each split between bins: each side's count by its surface.
        float below[kBins];
        Bounds grown = kEmpty;
        int seen = 0;
        // below[b] is the cost of putting bins 0 to b on the left. The loop after it comes down
        // from the top and adds the right side's cost, so two sweeps price every split.
        for (int b = 0; b < kBins - 1; ++b) {
            Grow(grown, bins[b]);
            seen += counts[b];
            below[b] = float(seen) * HalfArea(grown);
        }
        grown = kEmpty;
        seen = 0;
        // A split must cost less than a leaf (a node's own test counted as one triangle's), unless the
        // leaf would hold too many.
        float cheapest = count <= kLeafMost ? float(count - 1) * HalfArea(all) : kHuge;
        int split = -1;
        for (int b = kBins - 1; b > 0; --b) {
            Grow(grown, bins[b]);
            seen += counts[b];
            const float cost = below[b - 1] + float(seen) * HalfArea(grown);
            // Splits that leave one side without triangles are passed over, as a child with the
            // whole range would get no nearer to a leaf.
            if (seen < count && seen > 0 && cost < cheapest) cheapest = cost, split = b;
        }
        if (split < 0 && count <= kLeafMost) return;
        if (split > 0)
            middle = int32_t(std::partition(order + from, order + to, [&](int32_t p) {
                                 // Must bin exactly as binOf does, or the sides would not hold the
                                 // triangles that were priced.
                                 return std::min(kBins - 1, int((pieces[size_t(p)].centre[axis] - low) * scale)) < split;
                             }) -
                             order);
    } else if (count <= kLeafMost) {
        return;
    }
    // Reached with middle still -1 when no split was chosen. Here count is at least 2, so halving
    // leaves both sides filled: 7 triangles from place 10 give middle 13, with 3 on the left and 4
    // on the right.
    if (middle <= from || middle >= to) {
        middle = from + count / 2;
        std::nth_element(order + from, order + middle, order + to, [&](int32_t x, int32_t y) {
            return pieces[size_t(x)].centre[axis] < pieces[size_t(y)].centre[axis];
        });
    }
    // The children are added as a pair, so storing the left one's number is enough and the right
    // one follows it. The resize may move the nodes, which is why the parent is reached by its
    // number again and no longer through made.
    const int32_t left = int32_t(nodes.size());
    nodes.resize(nodes.size() + 2);
    nodes[size_t(node)].l_Data = left;
    // A count of 0 marks an inner node, whose l_Data is then a node number instead of a place in
    // order.
    nodes[size_t(node)].l_Count = 0;
    BuildNode(nodes, left, pieces, order, from, middle, depth + 1);
    BuildNode(nodes, left + 1, pieces, order, middle, to, depth + 1);
}

} // namespace

// Gathers the triangles the boxes list, builds a tree of bounds over them and keeps it on the
// partition, so later calls return the same tree. It copies corners and normals, and must
// therefore come after the boxes and the geometry have their final form.
const COL_tdst_CastTree *COL_PartitionCastTree(COL_tdst_Partition *partition, const COL_tdst_IndexedTriangles *geometry) {
    if (partition->pst_CastTree) return partition->pst_CastTree;
    // Each element's first triangle number.
    std::vector<uint32_t, MemAllocator<uint32_t>> firstOf(geometry->ul_NbElements + 1, 0);
    // Elements of 3 and 5 triangles give firsts 0, 3 and 8, so triangle 2 of element 1 has number
    // 5.
    for (uint32_t e = 0; e < geometry->ul_NbElements; ++e)
        firstOf[e + 1] = firstOf[e] + (geometry->dst_Element ? geometry->dst_Element[e].uw_NbTriangles : 0u);
    // The listed triangles, each once, in box order; by number, where each one is.
    std::vector<COL_tdst_CastTriangle, MemAllocator<COL_tdst_CastTriangle>> triangles;
    std::vector<COL_tdst_CastRecord, MemAllocator<COL_tdst_CastRecord>> records;
    // Marks by number which triangles are in already. One that spans several boxes is listed in
    // each, and only its first mention is kept.
    std::vector<int32_t, MemAllocator<int32_t>> taken(geometry->ul_NbTriangles, -1);
    for (int b = 0; b < partition->l_NbBoxes; ++b) {
        const COL_tdst_PartitionBox &box = partition->dst_Boxes[b];
        for (int e = 0; e < box.l_NbEntries; ++e) {
            const COL_tdst_PartitionEntry &entry = box.dst_Entries[e];
            if (entry.uw_Element >= geometry->ul_NbElements || !geometry->dst_Element || !entry.puw_Triangles) continue;
            const COL_tdst_Element &element = geometry->dst_Element[entry.uw_Element];
            for (uint32_t t = 0; t < entry.uw_NbTriangles; ++t) {
                const uint16_t k = entry.puw_Triangles[t];
                const uint32_t number = firstOf[entry.uw_Element] + k;
                if (!element.dst_Triangle || k >= element.uw_NbTriangles || number >= geometry->ul_NbTriangles ||
                    taken[number] >= 0)
                    continue;
                const uint16_t *i = element.dst_Triangle[k].auw_Index;
                if (i[0] >= geometry->ul_NbVertices || i[1] >= geometry->ul_NbVertices ||
                    i[2] >= geometry->ul_NbVertices)
                    continue;
                const MATH_tdst_Vector &a = geometry->dst_Point[i[0]], &bb = geometry->dst_Point[i[1]],
                                       &c = geometry->dst_Point[i[2]];
                COL_tdst_CastTriangle triangle{a, {}, {}};
                Vec3_Sub(&triangle.st_AB, &bb, &a);
                Vec3_Sub(&triangle.st_AC, &c, &a);
                taken[number] = int32_t(triangles.size());
                triangles.push_back(triangle);
                // The packed key sorts by box, then entry, then place in the entry, so comparing
                // two keys tells which triangle the boxes list first. This order would otherwise
                // be lost when the tree rearranges the triangles.
                records.push_back({bb, c, geometry->dst_FaceNormal[number], uint64_t(b) << 32 | uint64_t(e) << 16 | t,
                                   entry.uw_Element, k, int32_t(number)});
            }
        }
    }
    // The tree's triangles (finite corners) first, the loose ones after them.
    const int32_t total = int32_t(triangles.size());
    std::vector<Piece, MemAllocator<Piece>> pieces(size_t(total) + 1);
    std::vector<int32_t, MemAllocator<int32_t>> order(size_t(total) + 1);
    int32_t held = 0, loose = total;
    for (int32_t i = 0; i < total; ++i) {
        const COL_tdst_CastTriangle &t = triangles[size_t(i)];
        const COL_tdst_CastRecord &r = records[size_t(i)];
        const MATH_tdst_Vector *corners[3] = {&t.st_A, &r.st_B, &r.st_C};
        Piece &p = pieces[size_t(i)];
        bool finite = true;
        for (int axis = 0; axis < 3; ++axis) {
            float lo = Axis(*corners[0], axis), hi = lo;
            for (const MATH_tdst_Vector *corner : corners) {
                lo = std::min(lo, Axis(*corner, axis));
                hi = std::max(hi, Axis(*corner, axis));
                // One infinite or undefined coordinate is enough to keep a triangle out of the
                // tree, where it would spoil the bounds of every node above it.
                finite &= std::isfinite(Axis(*corner, axis));
            }
            p.bounds.af_Lo[axis] = lo;
            p.bounds.af_Hi[axis] = hi;
            p.centre[axis] = lo + hi;
        }
        // Finite triangles fill order from the front and loose ones from the back. With 5
        // triangles of which number 1 is loose, order becomes 0, 2, 3, 4, 1.
        order[size_t(finite ? held++ : --loose)] = i;
    }
    std::reverse(order.begin() + held, order.begin() + total); // the loose ones in box order
    Nodes nodes;
    // Without a finite triangle there is no root, and the tree is stored with 0 nodes.
    if (held) {
        nodes.resize(1);
        BuildNode(nodes, 0, pieces, order.data(), 0, held, 0);
    }
    auto *tree = COL_NewZeroed<COL_tdst_CastTree>(1);
    tree->l_NbNodes = int32_t(nodes.size());
    tree->dst_Nodes = COL_NewZeroed<COL_tdst_CastNode>(std::max<size_t>(nodes.size(), 1));
    std::copy(nodes.begin(), nodes.end(), tree->dst_Nodes);
    // The triangles from l_TreeTriangles up to l_NbTriangles are in no leaf, so a walk of the
    // nodes alone does not reach them.
    tree->l_TreeTriangles = held;
    tree->l_NbTriangles = total;
    tree->dst_Triangles = COL_NewZeroed<COL_tdst_CastTriangle>(std::max<size_t>(size_t(total), 1));
    tree->dst_Records = COL_NewZeroed<COL_tdst_CastRecord>(std::max<size_t>(size_t(total), 1));
    // Copying in the final order lets a leaf's l_Data index the triangles directly. Triangles and
    // records are moved alike, so one index serves both arrays.
    for (int32_t i = 0; i < total; ++i) {
        tree->dst_Triangles[i] = triangles[size_t(order[size_t(i)])];
        tree->dst_Records[i] = records[size_t(order[size_t(i)])];
    }
    partition->pst_CastTree = tree;
    return tree;
}

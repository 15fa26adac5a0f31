// Collision objects at run time; see COLcob.h.
#include "engine/collision/COLcob.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/log.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORworld.h"
#include "engine/collision/COLreportquery.h"
#include "engine/collision/COLobject.h"
#include "engine/collision/COLutil.h"
#include "graphics/geometry.h"

namespace {


// Triangle numbers over all elements in order.
struct TriangleRef {
    COL_tdst_Triangle *triangle;
    uint32_t element;
};

// A triangle's number is its place in this list, counted straight on from one element to the next:
// with elements of 4 and 3 triangles, the second element's first triangle is number 4.
// COL_CobCreateTriangles fills the face normals in the same order, so one number serves both. The
// entries point into the cob's own arrays and last only as long as those do.
std::vector<TriangleRef, MemAllocator<TriangleRef>> Triangles(const COL_tdst_IndexedTriangles *tri) {
    std::vector<TriangleRef, MemAllocator<TriangleRef>> out;
    for (uint32_t e = 0; e < tri->ul_NbElements; ++e)
        for (int k = 0; k < tri->dst_Element[e].uw_NbTriangles; ++k) out.push_back({&tri->dst_Element[e].dst_Triangle[k], e});
    return out;
}

// The smaller index goes in the high word, so both directions of an edge give one key: (7, 3) and
// (3, 7) both become 0x00030007.
uint32_t EdgeKey(uint16_t a, uint16_t b) { return a < b ? (uint32_t(a) << 16) | b : (uint32_t(b) << 16) | a; }

// The edge (0: points 0-1, 1: 0-2, 2: 1-2) that u shares with t when it shares
// exactly two of t's points, else -1.
int SharedEdge(const COL_tdst_Triangle &t, const COL_tdst_Triangle &u) {
    // With two points shared, exactly one point of t is left over, and the edge is the one
    // opposite it: point 2 missing gives edge 0 (points 0-1), point 1 gives edge 1, point 0 gives
    // edge 2. A triangle on the same three points shares all of them and gives -1.
    int missing = -1, shared = 0;
    for (int i = 0; i < 3; ++i) {
        const uint16_t p = t.auw_Index[i];
        if (p == u.auw_Index[0] || p == u.auw_Index[1] || p == u.auw_Index[2])
            ++shared;
        else
            missing = i;
    }
    return shared == 2 ? 2 - missing : -1;
}

// A cob element counts its triangles in 16 bits: a larger drawn element keeps
// its first 65535. An element drawn as strips has no triangles.
uint16_t CobTriangleCount(const GeometryElement &element) {
    if (!element.dst_Triangle || element.l_NbTriangles <= 0) return 0;
    if (element.l_NbTriangles <= 0xFFFF) return uint16_t(element.l_NbTriangles);
    LOG_Printf("COL: a drawn element of %d triangles gives its collision object the first 65535\n",
               element.l_NbTriangles);
    return 0xFFFF;
}

} // namespace

// An explicit centre wins over the source's; with neither, the sphere has radius 1 and sits at the
// origin. A source that has geometry must itself be a sphere cob, since its shape data is read as
// a sphere without a look at its type.
void COL_CobCreateSphere(COL_tdst_Cob *cob, const COL_tdst_Cob *source, const MATH_tdst_Vector *centre) {
    auto *shape = COL_NewZeroed<COL_tdst_Shape>();
    auto *sphere = COL_NewZeroed<COL_tdst_SphereShape>();
    shape->p_Data = sphere;
    cob->p_Geometry = shape;
    cob->uc_Type = COL_C_CobSphere;
    const auto *from = source && source->p_Geometry
                           ? static_cast<const COL_tdst_SphereShape *>(static_cast<const COL_tdst_Shape *>(source->p_Geometry)->p_Data)
                           : nullptr;
    sphere->f_Radius = from ? from->f_Radius : 1.0f;
    sphere->st_Center = centre ? *centre : from ? from->st_Center : MATH_tdst_Vector{0, 0, 0};
    if (source) cob->uc_Flags = source->uc_Flags;
}

// Builds the cob's own copy of the drawn geometry, falling back to the object's visual when none
// is passed. With no points or no elements it returns before touching the cob, which then has no
// geometry. Neighbours are left empty here, and COL_CobComputeNeighbours must run afterwards to
// fill them.
void COL_CobCreateTriangles(COL_tdst_Cob *cob, const Geometry *geometry, OBJ_tdst_GameObject *object) {
    if (!geometry) geometry = COL_VisualGeometry(object);
    if (!geometry || geometry->l_NbPoints <= 0 || geometry->l_NbElements <= 0) return;
    cob->uc_Type = COL_C_CobTriangles;
    auto *tri = COL_NewZeroed<COL_tdst_IndexedTriangles>();
    cob->p_Geometry = tri;
    tri->ul_NbVertices = uint32_t(geometry->l_NbPoints);
    tri->dst_Point = COL_NewZeroed<MATH_tdst_Vector>(tri->ul_NbVertices);
    MATH_tdst_Vector scale{1, 1, 1};
    // The object's scale is multiplied into the stored points, so x = 2 under a scale of 3 is kept
    // as 6. Whoever places these points in the world must leave the scale out, as COL_FollowEdge
    // does, or it would count twice.
    if (object) Matrix_GetScale(&scale, OBJ_pst_GetAbsoluteMatrix(object));
    for (uint32_t i = 0; i < tri->ul_NbVertices; ++i) {
        const MATH_tdst_Vector &p = geometry->dst_Point[i];
        tri->dst_Point[i] = {p.x * scale.x, p.y * scale.y, p.z * scale.z};
    }
    tri->ul_NbElements = uint32_t(geometry->l_NbElements);
    tri->dst_Element = COL_NewZeroed<COL_tdst_Element>(tri->ul_NbElements);
    for (uint32_t e = 0; e < tri->ul_NbElements; ++e) {
        // Counting comes first because the face normals are one array over all elements, sized by
        // the total.
        tri->dst_Element[e].uw_NbTriangles = CobTriangleCount(geometry->dst_Element[e]);
        tri->ul_NbTriangles += tri->dst_Element[e].uw_NbTriangles;
    }
    tri->dst_FaceNormal = COL_NewZeroed<MATH_tdst_Vector>(tri->ul_NbTriangles);
    // Runs on across elements and is not reset for each one, which keeps the normals in step with
    // the numbering of Triangles.
    uint32_t number = 0;
    for (uint32_t e = 0; e < tri->ul_NbElements; ++e) {
        const GeometryElement &from = geometry->dst_Element[e];
        COL_tdst_Element &to = tri->dst_Element[e];
        to.ul_MaterialId = uint32_t(from.l_MaterialId);
        to.dst_Triangle = COL_NewZeroed<COL_tdst_Triangle>(to.uw_NbTriangles);
        for (int k = 0; k < to.uw_NbTriangles; ++k, ++number) {
            COL_tdst_Triangle &t = to.dst_Triangle[k];
            std::memcpy(t.auw_Index, from.dst_Triangle[k].auw_Index, sizeof t.auw_Index);
            std::fill(std::begin(t.auw_Neighbour), std::end(t.auw_Neighbour), COL_C_NoNeighbour);
            const MATH_tdst_Vector *p = tri->dst_Point;
            MATH_tdst_Vector u, v, n;
            Vec3_Sub(&u, &p[t.auw_Index[1]], &p[t.auw_Index[0]]);
            Vec3_Sub(&v, &p[t.auw_Index[2]], &p[t.auw_Index[0]]);
            Vec3_Cross(&n, &u, &v);
            // A triangle with no area has a zero cross product; it keeps that zero normal, as
            // normalizing would divide by zero.
            if (Vec3_SquaredLength(&n) > 0) Vec3_NormalizeInPlace(&n);
            tri->dst_FaceNormal[number] = n;
        }
    }
}

const Geometry *COL_VisualGeometry(const OBJ_tdst_GameObject *object) {
    return GEO_AsGeometry(static_cast<const GraphicObject *>(OBJ_GetVisualObject(object)));
}

// Finds neighbours by sorted lookup instead of comparing every pair of triangles. Only triangle
// cobs with geometry are handled; others return unchanged, so it may be called after a creation
// that produced nothing. Each run resets the neighbour slots before filling them.
void COL_CobComputeNeighbours(COL_tdst_Cob *cob) {
    if (!cob || cob->uc_Type != COL_C_CobTriangles || !cob->p_Geometry) return;
    const auto all = Triangles(static_cast<COL_tdst_IndexedTriangles *>(cob->p_Geometry));
    // Every edge and every point of every triangle, sorted by key then triangle
    // number. A triangle shares two of t's points through one of t's edges;
    // when t repeats a point, one shared point may count twice, so such a
    // triangle looks through its points instead.
    struct Key {
        uint32_t key, triangle;
        bool operator<(const Key &o) const { return key != o.key ? key < o.key : triangle < o.triangle; }
    };
    // Shifted left by 16 this leaves 0xffff above the point index, so point 5 has the key
    // 0xffff0005.
    constexpr uint32_t kPoint = 0xffffffffu; // high word of a point's key: no edge has it
    std::vector<Key, MemAllocator<Key>> keys;
    keys.reserve(all.size() * 6);
    for (uint32_t n = 0; n < all.size(); ++n) {
        const uint16_t *i = all[n].triangle->auw_Index;
        keys.push_back({EdgeKey(i[0], i[1]), n});
        keys.push_back({EdgeKey(i[0], i[2]), n});
        keys.push_back({EdgeKey(i[1], i[2]), n});
        for (int k = 0; k < 3; ++k) keys.push_back({(kPoint << 16) | i[k], n});
    }
    std::sort(keys.begin(), keys.end());
    std::vector<uint32_t, MemAllocator<uint32_t>> candidates;
    for (uint32_t n = 0; n < all.size(); ++n) {
        COL_tdst_Triangle &t = *all[n].triangle;
        const uint16_t *i = t.auw_Index;
        // Take t = (4, 4, 9) and u = (4, 1, 2): SharedEdge counts point 4 twice and reports edge
        // 0, yet u has no edge 4-4 to be found by. Looking up points finds it.
        const bool repeats = i[0] == i[1] || i[0] == i[2] || i[1] == i[2];
        const uint32_t lookups[3] = {repeats ? (kPoint << 16) | i[0] : EdgeKey(i[0], i[1]),
                                     repeats ? (kPoint << 16) | i[1] : EdgeKey(i[0], i[2]),
                                     repeats ? (kPoint << 16) | i[2] : EdgeKey(i[1], i[2])};
        candidates.clear();
        for (uint32_t key : lookups)
            for (auto it = std::lower_bound(keys.begin(), keys.end(), Key{key, 0}); it != keys.end() && it->key == key; ++it)
                if (it->triangle != n) candidates.push_back(it->triangle);
        // One triangle can turn up under several keys. Sorting also fixes the order in which
        // neighbours are written below, which decides the winner when an edge has more than two
        // triangles.
        std::sort(candidates.begin(), candidates.end());
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
        std::fill(std::begin(t.auw_Neighbour), std::end(t.auw_Neighbour), COL_C_NoNeighbour);
        int matched = 0;
        for (uint32_t u : candidates) {
            const int edge = SharedEdge(t, *all[u].triangle);
            if (edge < 0) continue;
            // The value is the number over all elements, not the index within one. A later
            // candidate on the same edge overwrites an earlier one: if triangles 3 and 8 both
            // share edge 0, 8 stays, unless all three edges were matched before it was reached.
            t.auw_Neighbour[edge] = uint16_t(u);
            matched |= 1 << edge;
            // Bits 1, 2 and 4 stand for edges 0, 1 and 2, so 7 means each has a neighbour.
            if (matched == 7) break;
        }
    }
}

// The id comes from the element when one is given, otherwise from the shape of a cob that is not
// made of triangles; a triangle cob without an element has no single id and gives null. The result
// points into the cob's material list, so changes to it affect each user of that list.
COL_tdst_Material *COL_GetMaterialRecord(COL_tdst_Cob *cob, const COL_tdst_Element *element) {
    COL_tdst_MaterialList *list = cob ? cob->pst_MaterialList : nullptr;
    if (!list || !list->ul_Count || !list->dst_Materials) return nullptr;
    uint32_t id;
    if (element)
        id = element->ul_MaterialId;
    else if (cob->uc_Type != COL_C_CobTriangles && cob->p_Geometry)
        id = static_cast<const COL_tdst_Shape *>(cob->p_Geometry)->ul_MaterialId;
    else
        return nullptr;
    int found = -1;
    // Up to 10 ids are scanned in turn and may be in any order. From 11 on the ids must be
    // ascending, or the halving can miss one that is present.
    if (list->ul_Count < 11) {
        for (uint32_t i = 0; i < list->ul_Count && found < 0; ++i)
            if (list->pul_Ids[i] == id) found = int(i);
    } else {
        // Halving over [low, high): every id, the lowest included, can be found.
        uint32_t low = 0, high = list->ul_Count;
        // With 12 ids the first probe is index 6; a smaller id continues in [0, 6), a larger one
        // in [7, 12). The range shrinks at each step, so an absent id ends with low equal to high.
        while (low < high && found < 0) {
            const uint32_t middle = (low + high) / 2;
            if (list->pul_Ids[middle] == id)
                found = int(middle);
            else if (list->pul_Ids[middle] < id)
                low = middle + 1;
            else
                high = middle;
        }
    }
    if (found < 0) return nullptr;
    COL_tdst_Material *material = &list->dst_Materials[found];
    // The lookup writes to the record: it stores the low 16 bits of the id it was found by.
    material->uw_Id = uint16_t(id);
    return material;
}

void COL_CobSavePoints(COL_tdst_Cob *cob) {
    if (!cob || cob->uc_Type != COL_C_CobTriangles || !cob->p_Geometry) return;
    auto *tri = static_cast<COL_tdst_IndexedTriangles *>(cob->p_Geometry);
    // Only the first save takes a copy. Later calls leave it alone, so a restore goes back to the
    // points as they were at the first save, even if they have been moved since.
    if (tri->dst_PointCopy || !tri->ul_NbVertices) return;
    tri->dst_PointCopy = COL_NewZeroed<MATH_tdst_Vector>(tri->ul_NbVertices);
    std::memcpy(tri->dst_PointCopy, tri->dst_Point, tri->ul_NbVertices * sizeof(MATH_tdst_Vector));
}

void COL_CobRestorePoints(COL_tdst_Cob *cob) {
    if (!cob || cob->uc_Type != COL_C_CobTriangles || !cob->p_Geometry) return;
    auto *tri = static_cast<COL_tdst_IndexedTriangles *>(cob->p_Geometry);
    // The copy is kept, so points can be restored repeatedly. Only points are written back; face
    // normals stay as they are.
    if (tri->dst_PointCopy)
        std::memcpy(tri->dst_Point, tri->dst_PointCopy, tri->ul_NbVertices * sizeof(MATH_tdst_Vector));
}

// Points are matched by address, not position: a and b must point into this geometry's point
// array, and two vertices at the same place with different indices do not match. Only the given
// element is searched, so an edge on its border gives null even if another element continues
// there.
COL_tdst_Triangle *COL_CobFindTriangleByEdge(const MATH_tdst_Vector *a, const MATH_tdst_Vector *b,
                                             const COL_tdst_IndexedTriangles *geometry, const COL_tdst_Element *element,
                                             const COL_tdst_Triangle *excluded) {
    for (int k = 0; k < element->uw_NbTriangles; ++k) {
        COL_tdst_Triangle *t = &element->dst_Triangle[k];
        if (t == excluded) continue;
        bool hasA = false, hasB = false;
        for (uint16_t i : t->auw_Index) {
            hasA |= &geometry->dst_Point[i] == a;
            hasB |= &geometry->dst_Point[i] == b;
        }
        if (hasA && hasB) return t;
    }
    return nullptr;
}

void COL_CobPickEdge(const MATH_tdst_Vector *point, const MATH_tdst_Vector v[3], const MATH_tdst_Vector *side, int mode,
                     int *first, int *second) {
    // l is the lowest vertex in mode 1 and the highest in any other mode; on equal heights the
    // lower index stays.
    int l = 0;
    for (int i = 1; i < 3; ++i)
        if (mode == 1 ? v[i].z < v[l].z : v[i].z > v[l].z) l = i;
    MATH_tdst_Vector d;
    Vec3_Sub(&d, &v[l], point);
    // Tells on which side of the vertical plane through the point the extreme vertex lies, and so
    // which of its two edges that plane leaves by.
    const bool s = Vec3_Dot(&d, side) > 0;
    // Rows A, B, C; columns mode 1 with s, mode 1 without, mode 0 with, mode 0 without.
    static constexpr int kEdge[3][4][2] = {
        {{0, 2}, {0, 1}, {0, 1}, {0, 2}},
        {{0, 1}, {2, 1}, {2, 1}, {0, 1}},
        {{2, 1}, {0, 2}, {0, 2}, {2, 1}},
    };
    // Each table entry is an edge that contains vertex l, and the other mode swaps the two
    // choices. In mode 1 with l = 1 and s false, column 1 of row B gives first = 2 and second = 1.
    const int column = (mode == 1 ? 0 : 2) + (s ? 0 : 1);
    *first = kEdge[l][column][0];
    *second = kEdge[l][column][1];
}

// Walks from a contact point across the triangles of a wall, towards its lower border in mode 1
// and its upper one otherwise, and returns the point reached. The start is the world's last cast
// when fromRay is set, else an edge report of the object. The result is the origin when there is
// no world or no report. With fromRay the last cast's normal is overwritten too, so callers
// needing the original must read it first.
void COL_FollowEdge(OBJ_tdst_GameObject *object, MATH_tdst_Vector *out, float distance, int mode, int fromRay) {
    constexpr int kMaxTriangles = 15;
    *out = {0, 0, 0};
    WOR_tdst_World *world = WOR_gpst_CurrentWorld;
    if (!world) return;
    COL_tdst_LastCast *cast = &world->st_LastCast;
    MATH_tdst_Vector p;
    OBJ_tdst_GameObject *s = nullptr;
    int element = -1, triangle = -1;
    if (fromRay) {
        p = cast->st_HitPoint;
        s = cast->pst_HitObject;
        element = cast->l_Element;
        triangle = cast->l_Triangle;
    } else if (!COL_FindEdgeReport(world, object, &p, &s, &element, &triangle)) {
        return;
    }
    // The contact itself when there is no wall of triangles to walk.
    *out = p;
    OBJ_tdst_Collision *collision = s && (s->ul_IdentityFlags & OBJ_C_IdentityFlag_ColMap) && s->pst_Extended
                                        ? s->pst_Extended->pst_Collision
                                        : nullptr;
    COL_tdst_ColMap *map = collision ? collision->pst_CobMap : nullptr;
    // Only the map's first cob is walked.
    COL_tdst_Cob *cob = map && map->uc_NbCobs ? map->dpst_Cob[0] : nullptr;
    if (!cob || cob->uc_Type != COL_C_CobTriangles || !cob->p_Geometry) return;
    auto *tri = static_cast<COL_tdst_IndexedTriangles *>(cob->p_Geometry);
    // The indices were recorded by an earlier query, so they are checked against the geometry as
    // it stands now before use.
    if (element < 0 || uint32_t(element) >= tri->ul_NbElements) return;
    const COL_tdst_Element *el = &tri->dst_Element[element];
    if (triangle < 0 || triangle >= el->uw_NbTriangles) return;
    const MATH_tdst_Matrix *m = OBJ_pst_GetAbsoluteMatrix(s);
    const COL_tdst_Triangle *t = &el->dst_Triangle[triangle];
    const COL_tdst_Triangle *last = t;
    for (int walked = 0; t; ++walked) {
        // A walk that still has a triangle ahead after 15 stops where it is, and a zero normal
        // marks that no border was reached. This also ends walks that go round a closed surface.
        if (walked == kMaxTriangles) {
            if (fromRay) cast->st_HitNormal = {0, 0, 0};
            *out = p;
            return;
        }
        MATH_tdst_Vector v[3], e1, e2, w, side, o, hp;
        for (int i = 0; i < 3; ++i) Matrix_TransformVertexNoScale(&v[i], m, &tri->dst_Point[t->auw_Index[i]]);
        Vec3_Sub(&e1, &v[1], &v[0]);
        Vec3_Sub(&e2, &v[2], &v[0]);
        Vec3_Cross(&w, &e1, &e2);
        const MATH_tdst_Vector up{0, 0, 1};
        // side is horizontal and lies in the triangle's plane, so the plane through p with side as
        // its normal is vertical and follows the steepest slope. For a level triangle side is
        // zero.
        Vec3_Cross(&side, &up, &w);
        int h, g;
        COL_CobPickEdge(&p, v, &side, mode, &h, &g);
        Vec3_Sub(&o, &v[g], &v[h]);
        Vec3_Sub(&hp, &v[h], &p);
        const float along = Vec3_Dot(&side, &o);
        // Solves for where the edge from h to g crosses that plane: with side·hp = -2 and along =
        // 8, tt is 0.25, a quarter of the way along. An edge parallel to the plane has no single
        // crossing and uses its middle.
        float tt = along != 0 ? -Vec3_Dot(&side, &hp) / along : 0.5f;
        const float length = Vec3_Length(&o);
        // Keeps the point at least distance from both ends. With length 10 and distance 2, a tt of
        // 0.05 becomes 0.2 and 0.9 becomes 0.8; values outside 0 to 1 are pulled in the same way.
        // An edge too short for both margins uses its middle.
        if (length > 2 * distance) {
            if (length * tt < distance || length * (1 - tt) < distance)
                tt = tt < 0.5f ? distance / length : 1 - distance / length;
        } else {
            tt = 0.5f;
        }
        Vec3_AddScaled(&p, &v[h], &o, tt);
        // t becomes null at the border, so the triangle just crossed is remembered for the normal.
        last = t;
        // Excluding the current triangle stops the search from returning it, since it contains the
        // same edge.
        t = COL_CobFindTriangleByEdge(&tri->dst_Point[t->auw_Index[h]], &tri->dst_Point[t->auw_Index[g]], tri, el, t);
    }
    *out = p;
    if (!fromRay) return;
    MATH_tdst_Vector e1, e2, n;
    const MATH_tdst_Vector *q = tri->dst_Point;
    Vec3_Sub(&e1, &q[last->auw_Index[1]], &q[last->auw_Index[0]]);
    Vec3_Sub(&e2, &q[last->auw_Index[2]], &q[last->auw_Index[0]]);
    Vec3_Cross(&n, &e1, &e2);
    if (Vec3_SquaredLength(&n) > 0) Vec3_NormalizeInPlace(&n);
    // The normal was computed from the cob's local points and is turned into world space by the
    // object's matrix.
    Matrix_TransformDirection(&cast->st_HitNormal, m, &n);
}

// Adds a cob at the end of the object's collision map, creating the collision block and the map
// when missing. Types other than sphere and triangles get an empty cob, whose shape the caller has
// to supply.
COL_tdst_Cob *COL_CobAdd(OBJ_tdst_GameObject *object, uint8_t type, const COL_tdst_Cob *sourceCob,
                         const Geometry *sourceGeometry, const MATH_tdst_Vector *centre) {
    OBJ_tdst_Collision *collision = OBJ_EnsureCollision(object);
    if (!collision->pst_CobMap) collision->pst_CobMap = COL_CreateCobMap();
    COL_tdst_ColMap *map = collision->pst_CobMap;
    if (map->uc_NbCobs >= COL_C_MaxCobs)
        ERR_AssertFailed(0, "COLcob", __LINE__, "", "Sorry, Max number of Cobs reached", nullptr, 1);
    // The pointer array is reallocated one longer on each call, so a held copy of dpst_Cob goes
    // stale, while pointers to the cobs themselves stay valid.
    auto **grown = static_cast<COL_tdst_Cob **>(Mem_AllocateArray(map->uc_NbCobs + 1u, sizeof(COL_tdst_Cob *)));
    if (map->uc_NbCobs) std::memcpy(grown, map->dpst_Cob, map->uc_NbCobs * sizeof(COL_tdst_Cob *));
    Mem_Free(map->dpst_Cob);
    map->dpst_Cob = grown;
    auto *cob = COL_NewZeroed<COL_tdst_Cob>();
    grown[map->uc_NbCobs] = cob;
    if (type == COL_C_CobSphere) {
        COL_CobCreateSphere(cob, sourceCob, centre);
    } else if (type == COL_C_CobTriangles) {
        COL_CobCreateTriangles(cob, sourceGeometry, object);
        COL_CobComputeNeighbours(cob);
    }
    // The count rises only after the slot is filled and the shape is built.
    ++map->uc_NbCobs;
    // This use belongs to the map that now holds the cob.
    ++cob->uw_UseCount;
    return cob;
}

// Collision objects at run time and the box partition of triangle cobs:
// creation with the scale baked in, neighbours against the scan they replace,
// material lookup, saved points, the edge walk, the partition's build, split
// patterns, clean-up and the triangle-against-box test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "base/memory/allocator.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJidentity.h"
#include "engine/collision/COLcob.h"
#include "engine/collision/COLfree.h"
#include "engine/collision/COLpartition.h"
#include "engine/collision/COLreinit.h"
#include "tests/engine/collision/col_fixture.h"
#include "tests/engine/collision/geo_test_util.h"
#include "support/log_capture.h"
#include "tests/support/mesh_geometry.h"

namespace {

// A triangle mesh the test owns, handed to collision as a geometry record
// whose element e has sub-material e + 1.
struct Mesh {
    // Tests fill the points and elements directly, with each element's indexes pointing into the
    // one shared list of points.
    std::vector<MATH_tdst_Vector> points;
    std::vector<MeshTriangles> elements;
    std::unique_ptr<MeshGeometry> geometry;
    const Geometry *Source() {
        std::vector<int32_t> materials;
        // Gives each element an id of its own, so elements stay distinct once they become part of
        // a cob.
        for (size_t e = 0; e < elements.size(); ++e) materials.push_back(int32_t(e + 1));
        // Replaces the record from any earlier call, and the Mesh must outlive the pointer
        // returned on the next line.
        geometry = std::make_unique<MeshGeometry>(points, elements, materials);
        return geometry->get();
    }
};

// A zigzag strip of n triangles along x over length, one unit wide in y.
Mesh Strip(int n, float length) {
    // Strip(2, 3) gives points (0, 0), (1, 1), (2, 0) and (3, 1) with triangles 0-1-2 and 1-2-3.
    // The winding flips from one triangle to the next, so the normals alternate between -z and +z.
    Mesh m;
    for (int i = 0; i < n + 2; ++i) m.points.push_back({length * i / (n + 1), float(i % 2), 0});
    m.elements.emplace_back();
    for (int i = 0; i < n; ++i) m.elements[0].push_back({uint16_t(i), uint16_t(i + 1), uint16_t(i + 2)});
    return m;
}

// Valid for triangle cobs only; the other types keep a COL_tdst_Shape behind the same pointer, and
// the cast does not check.
COL_tdst_IndexedTriangles *Geometry(COL_tdst_Cob *cob) { return static_cast<COL_tdst_IndexedTriangles *>(cob->p_Geometry); }

// Keeps track of the objects a test creates and removes them at the end, so tests can return early
// on a failed assertion without leaking them.
struct CobTest : WorldFixture {
    // Extra identity flags, such as the visual one, have to be given here, at creation.
    OBJ_tdst_GameObject *Owner(uint32_t identity = 0) {
        OBJ_tdst_GameObject *o = OBJ_GameObject_Create(0x2000 | 0x1000 | 0x100 | identity);
        owners.push_back(o);
        return o;
    }
    std::vector<OBJ_tdst_GameObject *> owners;
    void TearDown() override {
        // The objects go before the base class takes down its world.
        for (OBJ_tdst_GameObject *o : owners) OBJ_GameObject_Remove(o);
        WorldFixture::TearDown();
    }
    static COL_tdst_ColMap *Map(OBJ_tdst_GameObject *o) { return o->pst_Extended->pst_Collision->pst_CobMap; }
};

// The scan the neighbour table replaces: every other triangle in number order,
// a later match of an edge replacing an earlier one, stopping once all three match.
std::vector<std::array<uint16_t, 3>> ScanNeighbours(const std::vector<std::array<uint16_t, 3>> &t) {
    // A slot of 0xffff means that no triangle lies across that edge.
    std::vector<std::array<uint16_t, 3>> out(t.size(), {0xffff, 0xffff, 0xffff});
    for (size_t a = 0; a < t.size(); ++a) {
        int matched = 0;
        // Bits 0 to 2 of matched stand for the three slots, so 7 means all are found. Matches
        // after that point no longer replace earlier ones, which decides the result on crowded
        // edges.
        for (size_t b = 0; b < t.size() && matched != 7; ++b) {
            if (a == b) continue;
            // Counts how many of a's corners occur in b. Corners are tested one by one, so a
            // triangle that repeats a point counts it twice: (1, 1, 2) shares two corners with (1,
            // 3, 4).
            int shared = 0, missing = -1;
            for (int i = 0; i < 3; ++i) {
                bool in = t[a][i] == t[b][0] || t[a][i] == t[b][1] || t[a][i] == t[b][2];
                shared += in;
                if (!in) missing = i;
            }
            // Exactly two shared corners make an edge; three mean the same points again, which is
            // not a neighbour.
            if (shared != 2) continue;
            // The slot follows from the corner left over: corner 2 gives slot 0 (edge 0-1), corner
            // 1 gives slot 1 (edge 0-2) and corner 0 gives slot 2 (edge 1-2).
            out[a][2 - missing] = uint16_t(b);
            matched |= 1 << (2 - missing);
        }
    }
    return out;
}

TEST_F(CobTest, neighboursMatchTheScanOnSharedAndCrowdedEdges) {
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        Mesh m;
        // Rounds go through 4 to 9 points and one to three elements of twelve triangles, so up to
        // 36 triangles compete for the few edges there are.
        const int points = 4 + round % 6; // few points: edges shared by many triangles
        for (int i = 0; i < points; ++i) m.points.push_back({float(i), float(i * i % 5), float(i % 3)});
        std::uniform_int_distribution<int> pick(0, points - 1);
        m.elements.resize(1 + round % 3);
        std::vector<std::array<uint16_t, 3>> all;
        for (auto &e : m.elements)
            for (int k = 0; k < 12; ++k) {
                // The three picks are independent, so triangles that repeat a point occur and have
                // to match the scan as well.
                std::array<uint16_t, 3> t{uint16_t(pick(random)), uint16_t(pick(random)), uint16_t(pick(random))};
                e.push_back(t);
                // The scan sees one list over all elements, because neighbours are numbered across
                // the whole mesh.
                all.push_back(t);
            }
        OBJ_tdst_GameObject *o = Owner();
        COL_tdst_Cob *cob = COL_CobAdd(o, COL_C_CobTriangles, nullptr, m.Source(), nullptr);
        const auto want = ScanNeighbours(all);
        // Runs on from one element to the next, matching the numbering of the list given to the
        // scan.
        size_t n = 0;
        for (uint32_t e = 0; e < Geometry(cob)->ul_NbElements; ++e)
            for (int k = 0; k < Geometry(cob)->dst_Element[e].uw_NbTriangles; ++k, ++n)
                for (int j = 0; j < 3; ++j)
                    EXPECT_EQ(Geometry(cob)->dst_Element[e].dst_Triangle[k].auw_Neighbour[j], want[n][j]) << n << " " << j;
    }
}

TEST_F(CobTest, trianglesTakeTheScaleAndSpheresTheirSource) {
    OBJ_tdst_GameObject *o = Owner();
    MATH_tdst_Vector scale{2, 1, 1};
    // Set before the cob is created, since that is when the scale is taken into the points.
    Matrix_SetScale(OBJ_pst_GetAbsoluteMatrix(o), &scale);
    Mesh m = Strip(2, 3);
    COL_tdst_Cob *tri = COL_CobAdd(o, COL_C_CobTriangles, nullptr, m.Source(), nullptr);
    ASSERT_EQ(tri->uc_Type, COL_C_CobTriangles);
    EXPECT_EQ(tri->uw_UseCount, 1);
    // The strip's point 1 is (1, 1, 0), and doubling x gives (2, 1, 0). The normal below stays at
    // unit length in spite of the scale.
    EXPECT_VEC_NEAR(Geometry(tri)->dst_Point[1], V(2, 1, 0), 1e-6);
    EXPECT_VEC_NEAR(Geometry(tri)->dst_FaceNormal[0], V(0, 0, -1), 1e-6);
    EXPECT_EQ(Geometry(tri)->ul_NbTriangles, 2u);
    scale = {3, 3, 3};
    Matrix_SetScale(OBJ_pst_GetAbsoluteMatrix(o), &scale);
    {
        SCOPED_TRACE("later scale changes do not reach it");
        EXPECT_VEC_NEAR(Geometry(tri)->dst_Point[1], V(2, 1, 0), 1e-6);
    }

    MATH_tdst_Vector centre{1, 2, 3};
    // Without a source or a centre the sphere is the default one: radius 1 at the origin.
    COL_tdst_Cob *unit = COL_CobAdd(o, COL_C_CobSphere, nullptr, nullptr, nullptr);
    // Set on the first sphere so the second, which takes that cob as its source, can be seen to
    // inherit it while still using its own centre.
    unit->uc_Flags = 0x40;
    COL_tdst_Cob *moved = COL_CobAdd(o, COL_C_CobSphere, unit, nullptr, &centre);
    auto sphere = [](COL_tdst_Cob *c) {
        return static_cast<COL_tdst_SphereShape *>(static_cast<COL_tdst_Shape *>(c->p_Geometry)->p_Data);
    };
    EXPECT_EQ(sphere(unit)->f_Radius, 1.0f);
    EXPECT_VEC_NEAR(sphere(unit)->st_Center, V(0, 0, 0), 0);
    EXPECT_VEC_NEAR(sphere(moved)->st_Center, centre, 0);
    EXPECT_EQ(moved->uc_Flags, 0x40);
    // One triangle cob and two spheres so far; each call added to the map and replaced nothing.
    EXPECT_EQ(Map(o)->uc_NbCobs, 3);

    Mesh empty;
    COL_tdst_Cob *none = COL_CobAdd(o, COL_C_CobTriangles, nullptr, empty.Source(), nullptr);
    EXPECT_EQ(none->uc_Type, 0) << "no points: the cob stays empty";
    EXPECT_EQ(none->p_Geometry, nullptr);
}

// Without a given geometry the cob comes from the geometry record the
// object's visual draws: its points with the scale baked in, each element's
// triangles and sub-material (an element without triangles, as one drawn in
// strips, keeps none), a face normal each and the neighbours across elements.
TEST_F(CobTest, withoutASourceTheTrianglesComeFromTheVisualsGeometry) {
    // Four corners of a unit square, with an element that has no triangles between the two that
    // do. This shows that an empty element keeps its place and id without shifting the numbers
    // after it.
    MeshGeometry drawn({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{{0, 1, 2}}, {}, {{1, 3, 2}}}, {4, 5, 6});
    OBJ_tdst_GameObject *o = Owner(OBJ_C_IdentityFlag_Visu);
    const MATH_tdst_Vector scale{2, 1, 1};
    Matrix_SetScale(OBJ_pst_GetAbsoluteMatrix(o), &scale);
    drawn.DrawOn(o);
    COL_tdst_Cob *cob = COL_CobAdd(o, COL_C_CobTriangles, nullptr, nullptr, nullptr);
    ASSERT_EQ(cob->uc_Type, COL_C_CobTriangles);
    const COL_tdst_IndexedTriangles *tri = Geometry(cob);
    ASSERT_EQ(tri->ul_NbVertices, 4u);
    // The drawn point (1, 1, 0) with x doubled. The comparison is exact, as these values have no
    // rounding.
    EXPECT_VEC_NEAR(tri->dst_Point[3], V(2, 1, 0), 0);
    EXPECT_VEC_NEAR(drawn.get()->dst_Point[3], V(1, 1, 0), 0); // the drawn record is left as it was
    ASSERT_EQ(tri->ul_NbElements, 3u);
    EXPECT_EQ(tri->ul_NbTriangles, 2u);
    const int counts[3] = {1, 0, 1};
    for (uint32_t e = 0; e < 3; ++e) {
        EXPECT_EQ(tri->dst_Element[e].uw_NbTriangles, counts[e]) << e;
        EXPECT_EQ(tri->dst_Element[e].ul_MaterialId, 4 + e);
        EXPECT_EQ(tri->dst_Element[e].uw_Word, 0);
    }
    // An element without triangles has no array at all, so its count must be checked before the
    // pointer is used.
    EXPECT_EQ(tri->dst_Element[1].dst_Triangle, nullptr);
    const COL_tdst_Triangle &first = tri->dst_Element[0].dst_Triangle[0], &last = tri->dst_Element[2].dst_Triangle[0];
    EXPECT_EQ(std::vector<uint16_t>(last.auw_Index, last.auw_Index + 3), (std::vector<uint16_t>{1, 3, 2}));
    // Neighbours use numbers over the whole mesh: triangle 1 is the first one of element 2, since
    // element 1 adds none.
    EXPECT_EQ(first.auw_Neighbour[2], 1) << "across its points 1-2";
    EXPECT_EQ(last.auw_Neighbour[1], 0) << "across its points 0-2";
    // Normals are numbered over the whole mesh too, so index 1 belongs to element 2.
    for (uint32_t t = 0; t < 2; ++t) EXPECT_VEC_NEAR(tri->dst_FaceNormal[t], V(0, 0, 1), 1e-6);
    EXPECT_EQ(tri->pst_Partition, nullptr);
    EXPECT_EQ(tri->dst_PointCopy, nullptr);

    // Nothing to build from: no visual, a visual drawing nothing, or one drawing another kind.
    OBJ_tdst_GameObject *blind = Owner(), *empty = Owner(OBJ_C_IdentityFlag_Visu), *bare = Owner(OBJ_C_IdentityFlag_Visu);
    GraphicObject *other = GraphicObject_CreateByType(GRO_C_TypeBare);
    // The visual is about to hold this object, so it is given a reference of its own.
    GRO_AddRef(other);
    static_cast<OBJ_tdst_Visual *>(bare->pst_Base->pst_Visual)->pst_GraphicObject = other;
    for (OBJ_tdst_GameObject *none : {blind, empty, bare}) {
        // The call still returns a cob, so callers must look at its type or geometry, not at the
        // pointer, to learn whether anything was built.
        COL_tdst_Cob *left = COL_CobAdd(none, COL_C_CobTriangles, nullptr, nullptr, nullptr);
        EXPECT_EQ(left->uc_Type, 0);
        EXPECT_EQ(left->p_Geometry, nullptr);
    }
}

// A cob element counts its triangles in 16 bits: a drawn element of more keeps
// its first 65535 and says so in the log, rather than wrapping round.
TEST_F(CobTest, aDrawnElementOfMoreThan65535TrianglesKeepsItsFirst) {
    LogCapture log;
    // The 189 * 189 = 35721 points still fit 16-bit indexes, so the triangle count is the only
    // thing that goes over the limit. Wrapped to 16 bits, that count would read 5152.
    constexpr int kSide = 189; // points a side: 2 x 188 x 188 = 70688 triangles
    Mesh grid;
    grid.elements.emplace_back();
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) grid.points.push_back({float(x), float(y), 0});
    for (int y = 0; y + 1 < kSide; ++y)
        for (int x = 0; x + 1 < kSide; ++x) {
            const uint16_t a = uint16_t(y * kSide + x), b = uint16_t(a + 1), c = uint16_t(a + kSide);
            grid.elements[0].push_back({a, b, c});
            grid.elements[0].push_back({b, uint16_t(c + 1), c});
        }
    ASSERT_GT(grid.elements[0].size(), 65535u);
    // A bare cob on the stack, with no object owning it, which is why its geometry is freed by
    // hand at the end.
    COL_tdst_Cob cob{};
    COL_CobCreateTriangles(&cob, grid.Source(), nullptr);
    const COL_tdst_IndexedTriangles *tri = Geometry(&cob);
    ASSERT_EQ(tri->dst_Element[0].uw_NbTriangles, 65535);
    EXPECT_EQ(tri->ul_NbTriangles, 65535u);
    // Comparing the last kept triangle with number 65534 of the source shows that the list was cut
    // at its end, with order and positions kept.
    const COL_tdst_Triangle &last = tri->dst_Element[0].dst_Triangle[65534];
    EXPECT_EQ(std::vector<uint16_t>(last.auw_Index, last.auw_Index + 3),
              std::vector<uint16_t>(grid.elements[0][65534].begin(), grid.elements[0][65534].end()));
    EXPECT_NE(log.Text().find("the first 65535"), std::string::npos) << log.Text();
    COL_FreeCobTriangles(&cob);
}

TEST_F(CobTest, materialLookupFindsEveryIdLinearlyAndByHalving) {
    // Sizes on either side of a small limit and one well above it, so that both ways of searching
    // are used.
    for (uint32_t count : {10u, 11u, 12u, 40u}) {
        SCOPED_TRACE(count);
        COL_tdst_Cob cob{};
        cob.uc_Type = COL_C_CobTriangles;
        COL_tdst_MaterialList list{};
        std::vector<uint32_t> ids;
        std::vector<COL_tdst_Material> records(count);
        // Ids run 5, 8, 11 and so on. They ascend, as a search by halving needs, and the gaps of
        // three mean that an id plus one is not in the list.
        for (uint32_t i = 0; i < count; ++i) ids.push_back(3 * i + 5);
        // The list only points at the two vectors, so they must stay alive and unchanged in size
        // while it is in use.
        list = {count, ids.data(), records.data(), 1};
        cob.pst_MaterialList = &list;
        for (uint32_t i = 0; i < count; ++i) {
            COL_tdst_Element element{};
            element.ul_MaterialId = ids[i];
            EXPECT_EQ(COL_GetMaterialRecord(&cob, &element), &records[i]) << "id " << ids[i];
            // The records start zeroed and the ids start at 5, so this shows that the lookup
            // itself writes the id into the record it finds.
            EXPECT_EQ(records[i].uw_Id, ids[i]);
            element.ul_MaterialId = ids[i] + 1;
            EXPECT_EQ(COL_GetMaterialRecord(&cob, &element), nullptr);
        }
        EXPECT_EQ(COL_GetMaterialRecord(&cob, nullptr), nullptr) << "a triangle cob has no shape id";
    }
}

TEST_F(CobTest, reinitPutsSavedPointsBackAndActivatesEveryCob) {
    OBJ_tdst_GameObject *o = Owner();
    Mesh m = Strip(3, 4);
    COL_tdst_Cob *cob = COL_CobAdd(o, COL_C_CobTriangles, nullptr, m.Source(), nullptr);
    // Takes the copy that the reinit later restores from.
    COL_CobSavePoints(cob);
    Geometry(cob)->dst_Point[2] = {9, 9, 9};
    // Runs after the point was moved. If it took a new copy, the reinit would bring back (9, 9, 9)
    // and the check below would fail.
    COL_CobSavePoints(cob); // a second save keeps the first copy
    // Cleared so that the 0xff below can only come from the reinit.
    Map(o)->uc_Active = 0;
    COL_ObjectReinit(o);
    EXPECT_VEC_NEAR(Geometry(cob)->dst_Point[2], m.points[2], 0);
    EXPECT_EQ(Map(o)->uc_Active, 0xff);
}

TEST(CobEdges, pickEdgeFollowsTheTable) {
    // Left and right are judged along this direction, so only x matters for the side; the z values
    // decide which vertex is low or high.
    const MATH_tdst_Vector side{1, 0, 0};
    // In the first triangle A is lowest and C highest; in the second B is lowest.
    const MATH_tdst_Vector first[3] = {{0, 0, 0}, {2, 0, 1}, {1, 0, 2}};
    const MATH_tdst_Vector second[3] = {{0, 0, 1}, {1, 0, 0}, {2, 0, 2}};
    struct Case {
        const MATH_tdst_Vector *v;
        float x; // the point's x: left or right of the chosen vertex picks s
        int mode, first, second;
    };
    // The wanted edges fit this reading: mode 1 starts from the lowest vertex, mode 0 from the
    // highest. In the first triangle with mode 0 that is C at x = 1, so x = -1 picks the edge A-C
    // and x = 3 the edge C-B, given as 2 and 1.
    const Case cases[] = {{first, -1, 1, 0, 2}, {first, 1, 1, 0, 1},  {first, -1, 0, 0, 2},
                          {first, 3, 0, 2, 1},  {second, 0, 1, 0, 1}, {second, 2, 1, 2, 1}};
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << "x " << k.x << " mode " << k.mode);
        const MATH_tdst_Vector point{k.x, 0, 0};
        int a, b;
        COL_CobPickEdge(&point, k.v, &side, k.mode, &a, &b);
        EXPECT_EQ(a, k.first);
        EXPECT_EQ(b, k.second);
    }
}

// A wall in the plane y = 0 of two triangles; the ray hit (1, 0, 0.5) on the first.
TEST_F(CobTest, followEdgeWalksAlongTheLowEdgeKeepingItsDistance) {
    OBJ_tdst_GameObject *wall = Owner();
    Mesh m;
    // The two triangles share the edge between points 1 and 2, the wall's diagonal.
    m.points = {{0, 0, 0}, {4, 0, 0}, {0, 0, 2}, {4, 0, 2}};
    m.elements = {{{0, 1, 2}, {1, 3, 2}}};
    COL_tdst_Cob *cob = COL_CobAdd(wall, COL_C_CobTriangles, nullptr, m.Source(), nullptr);
    const COL_tdst_IndexedTriangles *g = Geometry(cob);
    // Without a triangle to leave out, the search gives the first one that has the edge. Passing
    // that one as the exception, as below, gives its neighbour on the other side.
    EXPECT_EQ(COL_CobFindTriangleByEdge(&g->dst_Point[1], &g->dst_Point[2], g, &g->dst_Element[0], nullptr),
              &g->dst_Element[0].dst_Triangle[0]);
    EXPECT_EQ(COL_CobFindTriangleByEdge(&g->dst_Point[1], &g->dst_Point[2], g, &g->dst_Element[0],
                                        &g->dst_Element[0].dst_Triangle[0]),
              &g->dst_Element[0].dst_Triangle[1]);
    // Points 0 and 3 are both in the mesh, but they are the diagonal that no triangle uses.
    EXPECT_EQ(COL_CobFindTriangleByEdge(&g->dst_Point[0], &g->dst_Point[3], g, &g->dst_Element[0], nullptr), nullptr);

    struct Case {
        float distance;
        MATH_tdst_Vector want;
    };
    // The hit lies above x = 1 on the bottom edge, which runs from 0 to 4. A distance of 0.5 is
    // already kept there; 1.5 moves the point to x = 1.5; 3 cannot be kept from both ends, and the
    // middle, x = 2, is wanted.
    for (const Case &k : {Case{3, {2, 0, 0}}, Case{0.5f, {1, 0, 0}}, Case{1.5f, {1.5f, 0, 0}}}) {
        SCOPED_TRACE(k.distance);
        COL_tdst_LastCast &cast = world->st_LastCast;
        // The edge walk starts from the last-cast block, so it is filled in by hand as a cast
        // would leave it. Clearing it first also resets the normal, so the one checked below was
        // written by the walk.
        cast = {};
        cast.pst_HitObject = wall;
        cast.st_HitPoint = {1, 0, 0.5f};
        cast.l_Element = 0;
        cast.l_Triangle = 0;
        MATH_tdst_Vector out;
        COL_FollowEdge(wall, &out, k.distance, 1, 1);
        EXPECT_VEC_NEAR(out, k.want, 1e-5);
        {
        SCOPED_TRACE("the last triangle's normal");
        EXPECT_VEC_NEAR(cast.st_HitNormal, V(0, -1, 0), 1e-6);
    }
    }
    // Starts at a value other than zero, so the zeros below show that the vector was written and
    // not just left alone.
    MATH_tdst_Vector out{5, 5, 5};
    COL_FollowEdge(wall, &out, 1, 1, 0);
    {
        SCOPED_TRACE("no report to start from");
        EXPECT_VEC_NEAR(out, V(0, 0, 0), 0);
    }
}

// Partition build: enough triangles over a wide enough mesh, or nothing.
TEST_F(CobTest, partitionIsBuiltFromSeventyFiveTrianglesOverTwoUnits) {
    struct Case {
        int triangles;
        float length;
        bool partition;
    };
    // The cases sit on either side of both limits: 75 triangles against 74, and lengths of 10 and
    // 1.9 against the two units needed.
    for (const Case &k : {Case{75, 10, true}, Case{74, 10, false}, Case{75, 1.9f, false}, Case{600, 40, true}}) {
        SCOPED_TRACE(testing::Message() << k.triangles << " over " << k.length);
        OBJ_tdst_GameObject *o = Owner();
        Mesh m = Strip(k.triangles, k.length);
        COL_tdst_Cob *cob = COL_CobAdd(o, COL_C_CobTriangles, nullptr, m.Source(), nullptr);
        COL_PartitionBuild(o, COL_C_PartitionAttach);
        const COL_tdst_Partition *p = Geometry(cob)->pst_Partition;
        ASSERT_EQ(p != nullptr, k.partition);
        EXPECT_EQ((cob->uc_Flags & COL_C_CobFlag_Partition) != 0, k.partition);
        if (!p) continue;
        EXPECT_GT(p->l_NbBoxes, 1) << "box 0 is split whatever its count";
        // A triangle that crosses from one box into another is listed in both, so this counts
        // listings and the check further down asks for at least one.
        std::vector<int> listed(k.triangles);
        for (int b = 0; b < p->l_NbBoxes; ++b) {
            const COL_tdst_PartitionBox &box = p->dst_Boxes[b];
            ASSERT_GT(box.l_NbEntries, 0) << "no empty box";
            int references = 0;
            for (int e = 0; e < box.l_NbEntries; ++e) {
                ASSERT_GT(box.dst_Entries[e].uw_NbTriangles, 0) << "no empty entry";
                references += box.dst_Entries[e].uw_NbTriangles;
                for (int t = 0; t < box.dst_Entries[e].uw_NbTriangles; ++t) {
                    // The strip has a single element, so this number can index the whole-mesh
                    // counts directly.
                    const int n = box.dst_Entries[e].puw_Triangles[t];
                    ++listed[n];
                    // Shrunk onto its triangles: every listed triangle still meets it.
                    const MATH_tdst_Vector *a, *b2, *c;
                    COL_GetTriangleVertices(Geometry(cob), box.dst_Entries[e].uw_Element, n, &a, &b2, &c);
                    EXPECT_TRUE(COL_TriangleIntersectsBox(a, b2, c, &box.st_Min, &box.st_Max));
                }
            }
            // Counted over all the entries of a box, since the limit applies to the box and not to
            // one entry.
            EXPECT_LE(references, 75);
        }
        for (int t = 0; t < k.triangles; ++t) EXPECT_GT(listed[t], 0) << "triangle " << t << " in some box";
        // The grid finds, in box order, every box that meets a query box.
        COL_tdst_Partition *grid = Geometry(cob)->pst_Partition;
        // The query gets room for twice the number of boxes, more than it can return, so shrinking
        // this buffer to the box count is not a harmless change.
        std::vector<int> near(size_t(grid->l_NbBoxes) * 2);
        // The query boxes slide along the strip, from before its start to past its end.
        for (float x = -1; x < k.length + 1; x += k.length / 7) {
            const MATH_tdst_Vector lo{x, 0.2f, -1}, hi{x + 1.5f, 0.4f, 1};
            const int n = COL_PartitionBoxesNear(grid, &lo, &hi, near.data());
            EXPECT_TRUE(std::is_sorted(near.begin(), near.begin() + n));
            for (int b = 0; b < grid->l_NbBoxes; ++b) {
                const COL_tdst_PartitionBox &box = grid->dst_Boxes[b];
                // Touching counts as meeting, hence the comparisons that allow equality. The check
                // runs one way: the query may also return boxes that do not meet, but must not
                // leave out one that does.
                const bool meets = box.st_Min.x <= hi.x && lo.x <= box.st_Max.x && box.st_Min.y <= hi.y &&
                                   lo.y <= box.st_Max.y && box.st_Min.z <= hi.z && lo.z <= box.st_Max.z;
                if (meets) {
                    EXPECT_NE(std::find(near.begin(), near.begin() + n, b), near.begin() + n) << "box " << b;
                }
            }
        }
        const COL_tdst_Partition *kept = p;
        COL_PartitionBuild(o, COL_C_PartitionAttach);
        EXPECT_EQ(Geometry(cob)->pst_Partition, kept) << "kept without rebuild";
        COL_PartitionBuild(o, COL_C_PartitionAttach, 1);
        // With the extra argument the partition is built anew. The new one may land at the old
        // address, so comparing pointers would prove nothing, and the test asks only that there is
        // one.
        EXPECT_NE(Geometry(cob)->pst_Partition, nullptr);
    }
}

TEST(Partition, splitPatternsFollowTheExtents) {
    struct Case {
        MATH_tdst_Vector extent;
        int boxes;    // made by the split
        int halvedXYZ; // bit 0 x, 1 y, 2 z: axes halved in the new boxes
    };
    // Two halved axes give four boxes and one gives two. The mask 5 means x and z, 3 means x and
    // y. A box of 0.8 a side is too small to be split at all.
    const Case cases[] = {{{10, 1.5f, 1.5f}, 2, 1}, {{10, 1.5f, 3}, 4, 5}, {{1.5f, 1.5f, 1.5f}, 4, 3}, {{0.8f, 0.8f, 0.8f}, 0, 0}};
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.extent.x << " " << k.extent.y << " " << k.extent.z);
        // A mesh without elements, so that the split shows only how the box is cut, with no
        // triangles to hand out.
        COL_tdst_IndexedTriangles tri{};
        COL_tdst_Partition partition{};
        tri.pst_Partition = &partition;
        partition.l_NbBoxes = partition.l_Capacity = 1;
        // Taken from the engine's allocator, not the stack, because the single slot has to grow
        // when the box is split. The array is read again from the partition afterwards for the
        // same reason.
        partition.dst_Boxes = static_cast<COL_tdst_PartitionBox *>(Mem_AllocateArray(1, sizeof(COL_tdst_PartitionBox)));
        partition.dst_Boxes[0] = {{0, 0, 0}, k.extent, 0, nullptr};
        EXPECT_EQ(COL_PartitionSplitBox(&tri, 0, nullptr, COL_C_PartitionAttach), k.boxes ? 1 : 0);
        ASSERT_EQ(partition.l_NbBoxes, 1 + k.boxes) << "the parent's slot stays counted";
        // The new boxes are in the first slots; the one extra slot that the count still covers is
        // not looked at.
        for (int b = 0; b < k.boxes; ++b) {
            const COL_tdst_PartitionBox &box = partition.dst_Boxes[b];
            const float size[3] = {box.st_Max.x - box.st_Min.x, box.st_Max.y - box.st_Min.y, box.st_Max.z - box.st_Min.z};
            const float full[3] = {k.extent.x, k.extent.y, k.extent.z};
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_FLOAT_EQ(size[axis], (k.halvedXYZ >> axis & 1) ? full[axis] / 2 : full[axis]) << "axis " << axis;
        }
        // With no triangles all the boxes are without entries, so the clean-up has to remove every
        // one and bring the count to zero.
        COL_PartitionShrinkBoxes(&partition, &tri, COL_C_PartitionAttach);
        EXPECT_EQ(partition.l_NbBoxes, 0) << "boxes without entries go";
        Mem_Free(partition.dst_Boxes);
    }
}

TEST(Partition, triangleAgainstBoxByOutcodesEdgesAndDiagonals) {
    const MATH_tdst_Vector min{0, 0, 0}, max{1, 1, 1};
    struct Case {
        const char *name;
        MATH_tdst_Vector a, b, c;
        int want;
    };
    // The covering triangle has no vertex in the box and no edge through it, so only a test of the
    // box's diagonals can find it. In the bevel case x + y is at least 2.7 on the whole triangle,
    // while the box reaches 2, yet no single face separates them.
    const Case cases[] = {
        {"vertex inside", {0.5f, 0.5f, 0.5f}, {5, 5, 5}, {6, 5, 5}, 1},
        {"all beyond one face", {2, 0, 0}, {3, 1, 0}, {2, 1, 1}, 0},
        {"in a face's plane, crossing it", {-1, 0.5f, 1}, {2, 0.5f, 1}, {0.5f, 3, 1}, 1},
        {"covering the box", {-10, -10, 0.5f}, {10, -10, 0.5f}, {0, 10, 0.5f}, 1},
        {"past a corner, cut off by a bevel", {1.8f, 0.9f, 0.5f}, {0.9f, 1.8f, 0.5f}, {1.8f, 1.8f, 0.6f}, 0},
        {"corner touched", {1, 1, 1}, {2, 1, 1}, {1, 2, 1}, 1},
    };
    for (const Case &k : cases) EXPECT_EQ(COL_TriangleIntersectsBox(&k.a, &k.b, &k.c, &min, &max), k.want) << k.name;
}

} // namespace

namespace {

// A stored partition may carry bounds that are not numbers: the grid keeps
// such a box among the candidates of every query instead of misplacing it.
TEST(Partition, boxesWithOddBoundsStayCandidates) {
    // Box 0 is ordinary, box 1 has a minimum that is not a number, and box 2 has no upper end in
    // x. Comparisons with NAN are false, so a plain overlap test would drop box 1.
    COL_tdst_PartitionBox boxes[3] = {{{0, 0, 0}, {1, 1, 1}, 0, nullptr},
                                      {{NAN, 0, 0}, {3, 1, 1}, 0, nullptr},
                                      {{8, 0, 0}, {INFINITY, 1, 1}, 0, nullptr}};
    // No grid is given; the first query builds it, and the clean-up below relies on that.
    COL_tdst_Partition partition{3, boxes, 3, nullptr};
    int near[6];
    const MATH_tdst_Vector lo{0.2f, 0.2f, 0.2f}, hi{0.4f, 0.4f, 0.4f}, farLo{50, 0, 0}, farHi{51, 1, 1};
    const int n = COL_PartitionBoxesNear(&partition, &lo, &hi, near);
    // Box 2 starts at x = 8, away from this query, but may still be among the candidates, so the
    // test asks for at least two and checks just the first two.
    ASSERT_GE(n, 2);
    EXPECT_EQ(near[0], 0);
    EXPECT_EQ(near[1], 1);
    // Box 0 is far from this query, while box 2 really does cover it, so leaving it out would lose
    // hits.
    const int m = COL_PartitionBoxesNear(&partition, &farLo, &farHi, near);
    EXPECT_NE(std::find(near, near + m, 2), near + m) << "the box reaching to infinity";
    // The boxes are on the stack and must not be freed, so the partition lets go of them. The grid
    // came from the engine's allocator and is freed piece by piece.
    partition.dst_Boxes = nullptr;
    // The two arrays go before the grid, which holds the only pointers to them.
    Mem_Free(partition.pst_Grid->pul_Start);
    Mem_Free(partition.pst_Grid->pul_Boxes);
    Mem_Free(partition.pst_Grid);
}

} // namespace

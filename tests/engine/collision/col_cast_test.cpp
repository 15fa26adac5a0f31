// Ray and sphere casts: the bounding-volume pre-tests, the three casters over
// box, sphere, cylinder and triangle cobs (partitioned or not), occlusion,
// gathering, material filters, the first object by volume and the sphere
// collection, each against the world's last-cast block.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "base/memory/allocator.h"
#include "engine/OBJects/OBJBoundingvolume.h"
#include "engine/collision/COLcast.h"
#include "engine/collision/COLcob.h"
#include "engine/collision/COLpartition.h"
#include "engine/collision/GEOprimitives.h"
#include "tests/engine/collision/col_fixture.h"
#include "tests/engine/collision/geo_test_util.h"
#include "tests/support/mesh_geometry.h"

namespace {

// Carries a generated mesh from Terrain to the fixture's Mesh builder. A test may still edit
// points, for example to flatten the heights, as long as it does so before Source turns the lists
// into a record. The Grid owns that record, so it must outlive each use of the pointer that Source
// returns.
struct Grid {
    std::vector<MATH_tdst_Vector> points;
    MeshTriangles triangles;
    std::unique_ptr<MeshGeometry> geometry;
    // The grid as a geometry record: one element of sub-material 9.
    const Geometry *Source() {
        // Assigning the new record destroys the one from an earlier call, so a pointer got from an
        // earlier Source must not be used after this.
        geometry = std::make_unique<MeshGeometry>(points, std::vector<MeshTriangles>{triangles}, std::vector<int32_t>{9});
        return geometry->get();
    }
};

// An n x n grid of unit quads over (0..n, 0..n) with bumpy heights, facing up.
Grid Terrain(int n, unsigned seed) {
    // Points are stored row by row, n + 1 to a row, so point (x, y) has index y * (n + 1) + x.
    // Indexes are 16 bits wide, which limits n to 255, where the grid has 65536 points.
    Grid g;
    // A given seed repeats the same heights from run to run, but the standard leaves the
    // distribution's algorithm to the library, so tests on bumpy terrain compare casts with each
    // other and not with fixed heights.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> height(-0.5f, 0.5f);
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x <= n; ++x) g.points.push_back({float(x), float(y), height(random)});
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // The quad's corners: a at its origin, b one step along x, c one step along y, d
            // opposite a. With n = 4, quad (1, 0) gets a = 1, b = 2, c = 6, d = 7.
            const uint16_t a = uint16_t(y * (n + 1) + x), b = uint16_t(a + 1), c = uint16_t(a + n + 1), d = uint16_t(c + 1);
            // Both triangles run counter-clockwise seen from above, which makes their normals
            // point to +z. Quad (x, y) owns triangles 2 * (y * n + x) and the one after it, split
            // along the diagonal a-d.
            g.triangles.push_back({a, b, d});
            g.triangles.push_back({a, d, c});
        }
    return g;
}

// Builds objects with known bounds and shapes in the fixture's world and wraps the casters, so
// that a test states just the ray and the options it is about. Hits are read back through Block.
struct CastTest : WorldFixture {
    // An object at `at` with a box volume [lo, hi] and a collision map.
    OBJ_tdst_GameObject *Mapped(MATH_tdst_Vector at, MATH_tdst_Vector lo, MATH_tdst_Vector hi) {
        // The 0x100 bit is also the mask that Maps hands to the caster, so objects made here take
        // part in its casts.
        OBJ_tdst_GameObject *o = OBJ_GameObject_Create(0x2000 | 0x1000 | 0x100);
        o->pst_Matrices[0].T = at;
        // The translation is written straight into the matrix, so its type has to be marked by
        // hand as holding one.
        o->pst_Matrices[0].lType |= MATH_Ci_Translation;
        std::memcpy(o->pst_BV, &lo, sizeof lo);
        // The volume is six floats, minimum corner first; + 3 steps over that corner to the
        // maximum.
        std::memcpy(o->pst_BV + 3, &hi, sizeof hi);
        Add(o);
        return o;
    }
    // Makes an object with one box (1), sphere (2) or cylinder (3) cob whose raw shape data is
    // given by the test. A sphere's floats are its centre and then its radius; a cylinder's also
    // start with centre and radius. The volume of +-3 leaves room around these small shapes.
    OBJ_tdst_GameObject *Shape(MATH_tdst_Vector at, uint8_t type, std::vector<float> data) {
        OBJ_tdst_GameObject *o = Mapped(at, {-3, -3, -3}, {3, 3, 3});
        // Types 1 and 3 are both created as type 1 and given their real type on the next line, so
        // the data set up by COL_CobAdd may not fit and is replaced below.
        COL_tdst_Cob *cob = COL_CobAdd(o, type == 2 ? 2 : 1, nullptr, nullptr, nullptr);
        cob->uc_Type = type;
        auto *shape = static_cast<COL_tdst_Shape *>(cob->p_Geometry);
        // When the cob came without a shape, an empty one is attached first, so the code below can
        // replace its data in either case.
        if (!shape) {
            shape = static_cast<COL_tdst_Shape *>(Mem_AllocateArray(1, sizeof(COL_tdst_Shape)));
            *shape = {nullptr, 0};
            cob->p_Geometry = shape;
        }
        // The data block is exchanged and not overwritten in place, because its size depends on
        // the type: four floats for the sphere, five for the cylinder and six for the box in these
        // tests.
        Mem_Free(shape->p_Data);
        shape->p_Data = Mem_AllocateArray(data.size(), sizeof(float));
        std::memcpy(shape->p_Data, data.data(), data.size() * sizeof(float));
        return o;
    }
    // Adds a triangle cob, and its partition when asked for. The default volume fits a 30 x 30
    // Terrain, whose heights stay within +-0.5; smaller grids pass their own upper corner.
    OBJ_tdst_GameObject *Mesh(MATH_tdst_Vector at, const Geometry *source, bool partition,
                              MATH_tdst_Vector hi = {30, 30, 1}) {
        OBJ_tdst_GameObject *o = Mapped(at, {0, 0, -1}, hi);
        COL_CobAdd(o, COL_C_CobTriangles, nullptr, source, nullptr);
        if (partition) COL_PartitionBuild(o, COL_C_PartitionAttach);
        return o;
    }
    // Casts against collision maps with the optional filters at zero. Without occlusion the
    // nearest object is returned and Block describes the hit; with it the answer comes back
    // through the integer.
    OBJ_tdst_GameObject *Maps(const MATH_tdst_Vector &o, const MATH_tdst_Vector &d, float max, int *occlusion = nullptr,
                              OBJ_tdst_GameObject *caster = nullptr) {
        return COL_RayCastCollisionMaps(world, caster, &o, &d, max, 0x100, 0, 0, occlusion, 0, 0, 0, 0);
    }
    // Returned by reference, so a test can clear the block before a cast. The next cast may
    // overwrite it, so results to be compared later must be copied out.
    COL_tdst_LastCast &Block() { return world->st_LastCast; }
    // An object at `at` whose visual draws the record, with the box volume +-reach and no collision map.
    OBJ_tdst_GameObject *Drawn(const MeshGeometry &drawn, MATH_tdst_Vector at, float reach = 3) {
        // The visual flag gives the object the visual that DrawOn fills. The 0x100 bit is left out
        // here, unlike in Mapped.
        OBJ_tdst_GameObject *o = OBJ_GameObject_Create(0x2000 | 0x1000 | OBJ_C_IdentityFlag_Visu);
        o->pst_Matrices[0].T = at;
        o->pst_Matrices[0].lType |= MATH_Ci_Translation;
        const float volume[6] = {-reach, -reach, -reach, reach, reach, reach};
        std::memcpy(o->pst_BV, volume, sizeof volume);
        drawn.DrawOn(o);
        return Add(o);
    }
    // The first caster over every object.
    OBJ_tdst_GameObject *Objects(const MATH_tdst_Vector &o, const MATH_tdst_Vector &d, float max,
                                 int *occlusion = nullptr, OBJ_tdst_GameObject *caster = nullptr, int skip = 0,
                                 uint32_t setMask = 0xFFFFFFFFu) {
        // The default mask has all its bits set. A test narrows it to a flag the object lacks to
        // have the object filtered out.
        return COL_RayCastObjects(world, caster, &o, &d, max, setMask, 0, 0, occlusion, skip);
    }
};

// Unit length, so that distances along the ray are world units.
const MATH_tdst_Vector kDown{0, 0, -1};

// The same terrain stands twice, 100 apart in x, once plain and once partitioned. Each random ray
// is cast at both, and the partition may change neither whether it hits nor what it reports.
TEST_F(CastTest, partitionedAndPlainMeshesGiveTheSameHits) {
    Grid g = Terrain(30, 3);
    OBJ_tdst_GameObject *plain = Mesh({0, 0, 0}, g.Source(), false);
    OBJ_tdst_GameObject *split = Mesh({100, 0, 0}, g.Source(), true);
    // Without this check a partition that failed to build would leave two plain meshes being
    // compared, and the test would pass without testing anything.
    ASSERT_NE(static_cast<COL_tdst_IndexedTriangles *>(
                  split->pst_Extended->pst_Collision->pst_CobMap->dpst_Cob[0]->p_Geometry)->pst_Partition, nullptr);
    std::mt19937 random(11);
    // Origins reach 2 units past the grid's edges on each side, so some rays start outside it and
    // misses are compared too.
    std::uniform_real_distribution<float> where(-2, 32), tilt(-1, 1);
    int hits = 0;
    for (int i = 0; i < 400; ++i) {
        SCOPED_TRACE(i);
        // Values in braces are evaluated from left to right, so the random draws happen in a fixed
        // order and trace number i names the same ray in each run.
        MATH_tdst_Vector o{where(random), where(random), 3}, d{tilt(random), tilt(random), -1};
        Vec3_NormalizeInPlace(&d);
        // Ranges run from 2 to 12. From height 3 the surface lies at least 2.5 below, so a range
        // near 2 ends before reaching it.
        const float max = 2 + 10 * (tilt(random) + 1);
        OBJ_tdst_GameObject *a = Maps(o, d, max);
        // Copied by value, since the second cast writes to the same block.
        const COL_tdst_LastCast first = Block();
        MATH_tdst_Vector shifted = o;
        shifted.x += 100;
        // Cleared so that nothing left by the first cast can pass for a result of the second.
        Block() = {};
        OBJ_tdst_GameObject *b = Maps(shifted, d, max);
        // Both casts hit their own mesh or both miss; a hit on just one side fails here, before
        // any fields are compared.
        ASSERT_EQ(a == plain, b == split);
        if (!a) continue;
        ++hits;
        EXPECT_EQ(first.l_TriangleNumber, Block().l_TriangleNumber);
        EXPECT_EQ(first.l_Triangle, Block().l_Triangle);
        EXPECT_VEC_NEAR(first.st_HitNormal, Block().st_HitNormal, 1e-6);
        // The x tolerance is wider than the one for z, because floats around 100 are spaced more
        // coarsely than those near zero.
        EXPECT_NEAR(first.st_HitPoint.x + 100, Block().st_HitPoint.x, 1e-3);
        EXPECT_NEAR(first.st_HitPoint.z, Block().st_HitPoint.z, 1e-4);
    }
    // Guards against a run in which nearly all rays miss and the comparisons above are hardly
    // reached.
    EXPECT_GT(hits, 100);
}

// Through the partition, of the triangles a ray meets at the nearest
// distance (at corners and edges shared by several, listed by several boxes
// where the boxes meet) the one first in box order (box, entry, position) is
// kept, however the casts' tree meets them; listings of a triangle or an
// element the cob does not hold are passed over.
TEST_F(CastTest, aPartitionKeepsTheFirstInBoxOrderOfEqualDistancesAndPassesOverDamagedListings) {
    Grid g = Terrain(30, 3);
    // With the heights at zero, all triangles meeting at a corner are hit at exactly the same
    // distance, which makes the choice between them visible. It must happen before Source builds
    // the record.
    for (MATH_tdst_Vector &p : g.points) p.z = 0;
    OBJ_tdst_GameObject *split = Mesh({0, 0, 0}, g.Source(), true);
    const auto *tri = static_cast<COL_tdst_IndexedTriangles *>(
        split->pst_Extended->pst_Collision->pst_CobMap->dpst_Cob[0]->p_Geometry);
    COL_tdst_Partition *partition = tri->pst_Partition;
    ASSERT_NE(partition, nullptr);
    // The next two lines damage one listing in each of the first two boxes, so both must exist.
    ASSERT_GE(partition->l_NbBoxes, 2);
    // The mesh has 30 * 30 * 2 = 1800 triangles in a single element, so triangle 60000 and element
    // 7 do not exist. The triangles these listings named before are no longer found through them.
    partition->dst_Boxes[0].dst_Entries[0].puw_Triangles[0] = 60000;
    partition->dst_Boxes[1].dst_Entries[0].uw_Element = 7;
    // The rule, walked over the listings in box order: the first nearest front-face hit.
    auto expected = [&](const MATH_tdst_Vector &o) {
        int kept = -1;
        // Starts at the range given to Maps below, so a hit at or beyond that distance is not
        // kept.
        float best = 10;
        for (int b = 0; b < partition->l_NbBoxes; ++b)
            for (int e = 0; e < partition->dst_Boxes[b].l_NbEntries; ++e) {
                const COL_tdst_PartitionEntry &entry = partition->dst_Boxes[b].dst_Entries[e];
                // Must come before the entry's triangles are looked up, as the element number is
                // one of the damaged values.
                if (entry.uw_Element >= tri->ul_NbElements) continue;
                for (int t = 0; t < entry.uw_NbTriangles; ++t) {
                    const int k = entry.puw_Triangles[t];
                    // The range test stands first, so the normal is not read for triangle 60000. A
                    // positive dot product means the face looks away from the ray.
                    if (k >= tri->dst_Element[0].uw_NbTriangles || Vec3_Dot(&tri->dst_FaceNormal[k], &kDown) > 0) continue;
                    const uint16_t *i = tri->dst_Element[0].dst_Triangle[k].auw_Index;
                    float d;
                    // The distance is written by the intersection test, so it is compared only
                    // after a hit. The strict comparison keeps the earlier of two equal hits.
                    if (GEO_RayIntersectTriangle(&o, &kDown, &tri->dst_Point[i[0]], &tri->dst_Point[i[1]],
                                                 &tri->dst_Point[i[2]], &d, nullptr, 0) &&
                        d < best)
                        best = d, kept = k;
                }
            }
        return kept;
    };
    int shared = 0;
    // Whole numbers in both coordinates fall on grid corners, where six triangles meet. Pairs such
    // as (1, 7.5) fall on an edge and (7.5, 7.5) on a quad's diagonal, each shared by two.
    for (float x : {1.0f, 7.5f, 15.0f, 15.5f, 22.5f, 23.0f})
        for (float y : {1.0f, 7.5f, 15.0f, 15.5f, 22.5f, 29.0f}) {
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            const MATH_tdst_Vector o{x, y, 2};
            const int k = expected(o);
            Block() = {};
            // Damaged listings can leave a point without any triangle, in which case the cast has
            // to miss as well.
            EXPECT_EQ(Maps(o, kDown, 10), k < 0 ? nullptr : split);
            if (k < 0) continue;
            // The mesh has one element, so the number within the element and the number over the
            // whole mesh are the same.
            EXPECT_EQ(Block().l_Triangle, k);
            EXPECT_EQ(Block().l_TriangleNumber, k);
            EXPECT_VEC_NEAR(Block().st_HitPoint, V(x, y, 0), 1e-5);
            // Counts hits at true corners. The lists hold three whole x values and three whole y
            // values, so the check after the loops needs all nine of them to hit.
            shared += x != std::floor(x) || y != std::floor(y) ? 0 : 1;
        }
    EXPECT_GT(shared, 8) << "corners met by several triangles";
}

TEST_F(CastTest, triangleHitsFillTheBlockAndKeepTheFirstOfEqualDistances) {
    Grid g = Terrain(4, 5);
    for (MATH_tdst_Vector &p : g.points) p.z = 0;
    OBJ_tdst_GameObject *first = Mesh({0, 0, 0}, g.Source(), false, {4, 4, 1});
    // An identical mesh in the same place, added second: each ray that meets the first meets this
    // one at the same distance.
    Mesh({0, 0, 0}, g.Source(), false, {4, 4, 1});
    // In quad (1, 0) this is the local point (0.25, 0.5), on the c side of the diagonal. That is
    // the quad's second triangle, 2 * 1 + 1 = 3.
    const MATH_tdst_Vector o{1.25f, 0.5f, 2};
    EXPECT_EQ(Maps(o, kDown, 10), first) << "same distance: the first walked stays";
    EXPECT_VEC_NEAR(Block().st_HitPoint, V(1.25f, 0.5f, 0), 1e-6);
    EXPECT_VEC_NEAR(Block().st_HitNormal, V(0, 0, 1), 1e-6);
    EXPECT_EQ(Block().l_Element, 0);
    EXPECT_EQ(Block().l_Triangle, 3) << "the upper triangle of the second quad";
    EXPECT_EQ(Block().l_TriangleNumber, 3);
    const MATH_tdst_Vector up{0, 0, 1}, below{1.25f, 0.5f, -2}, flat{1, 0, 0}, side{-1, 0.5f, 0};
    // Cleared here and not again, so that the check after the three misses shows that none of them
    // wrote to the block.
    Block() = {};
    EXPECT_EQ(Maps(below, up, 10), nullptr) << "back faces are skipped";
    EXPECT_EQ(Maps(side, flat, 10), nullptr) << "a ray in the plane";
    // The plane lies 2 below the origin, half a unit past this range.
    EXPECT_EQ(Maps(o, kDown, 1.5f), nullptr) << "beyond the maximum distance";
    EXPECT_EQ(Block().pst_HitObject, nullptr) << "a miss leaves the block";
    // Starts at 7, a value neither outcome gives, so a 0 or 1 afterwards shows that the caster
    // wrote it.
    int occlusion = 7;
    EXPECT_EQ(Maps(o, kDown, 10, &occlusion), nullptr);
    EXPECT_EQ(occlusion, 0) << "an occlusion cast stops at the triangle";
}

TEST_F(CastTest, shapeCobsAndTheirNormals) {
    OBJ_tdst_GameObject *box = Shape({0, 0, 0}, 1, {1, 1, 1, -1, -1, -1});
    // After a quarter turn the cube fills the same space, but the world's -x face is now its local
    // +y face. The expected (-1, 0, 0) comes out only if the normal is turned back into the world.
    Matrix_SetRotationZ(OBJ_pst_GetAbsoluteMatrix(box), 1.5707964f, false);
    OBJ_tdst_GameObject *ball = Shape({10, 0, 0}, 2, {0, 0, 0, 1});
    OBJ_tdst_GameObject *post = Shape({20, 0, 0}, 3, {0, 0, 0, 1, 2});
    const MATH_tdst_Vector east{1, 0, 0};
    struct Case {
        MATH_tdst_Vector origin;
        OBJ_tdst_GameObject *want;
        MATH_tdst_Vector point, normal;
    };
    // Each ray meets its shape after 4 units, within the range of 4.5. The sphere is expected to
    // report the normal (0, 0, 1), even though the ray meets its -x side.
    const Case cases[] = {{{-5, 0, 0}, box, {-1, 0, 0}, {-1, 0, 0}},
                          {{5, 0, 0}, ball, {9, 0, 0}, {0, 0, 1}},
                          {{15, 0, 0}, post, {19, 0, 0}, {-1, 0, 0}}};
    for (const Case &k : cases) {
        int occlusion = 7;
        EXPECT_EQ(Maps(k.origin, east, 4.5f, &occlusion), k.want);
        EXPECT_EQ(occlusion, 1) << "shape cobs do not end an occlusion cast";
        EXPECT_VEC_NEAR(Block().st_HitPoint, k.point, 1e-5);
        EXPECT_VEC_NEAR(Block().st_HitNormal, k.normal, 1e-5);
        // A shape has no elements or triangles, which the block shows as -1.
        EXPECT_EQ(Block().l_Element, -1);
        EXPECT_EQ(Block().l_TriangleNumber, -1);
    }
}

TEST_F(CastTest, materialFiltersSkipCobs) {
    OBJ_tdst_GameObject *o = Shape({0, 0, 0}, 2, {0, 0, 0, 1});
    COL_tdst_Cob *cob = o->pst_Extended->pst_Collision->pst_CobMap->dpst_Cob[0];
    uint32_t id = 4;
    COL_tdst_Material record{0x1000 | 0x2, 0, 0, 0, 0, 0};
    COL_tdst_MaterialList list{1, &id, &record, 2};
    // The shape's id matches the single id in the list, which is how the cob gets the record that
    // the filters look at.
    static_cast<COL_tdst_Shape *>(cob->p_Geometry)->ul_MaterialId = 4;
    cob->pst_MaterialList = &list;
    const MATH_tdst_Vector from{-5, 0, 0}, east{1, 0, 0};
    EXPECT_EQ(COL_RayCastCollisionMaps(world, nullptr, &from, &east, 10, 0x100, 0, 0, nullptr, 0, 0, 0, 0), o);
    EXPECT_EQ(Block().pst_Material, &record);
    // The last two arguments are the material filters. With this record the first one rejects the
    // cob and the second one lets it through.
    EXPECT_EQ(COL_RayCastCollisionMaps(world, nullptr, &from, &east, 10, 0x100, 0, 0, nullptr, 0, 0, 1, 0), nullptr);
    EXPECT_EQ(COL_RayCastCollisionMaps(world, nullptr, &from, &east, 10, 0x100, 0, 0, nullptr, 0, 0, 0, 1), o);
    // The list lives on this function's stack while the object outlives it, so the cob must not
    // keep the pointer.
    cob->pst_MaterialList = nullptr;
}

TEST_F(CastTest, gatheringKeepsSixteenAndReplacesTheLast) {
    std::vector<OBJ_tdst_GameObject *> crossed;
    // Eighteen unit spheres at x = 3, 6, up to 54, all within the range of 100 and two more than
    // the block has room for.
    for (int i = 0; i < 18; ++i) {
        OBJ_tdst_GameObject *o = Shape({float(i) * 3 + 3, 0, 0}, 2, {0, 0, 0, 1});
        o->ul_ControlFlags |= COL_C_ControlFlag_CastSkip;
        crossed.push_back(o);
    }
    const MATH_tdst_Vector from{0, 0, 0}, east{1, 0, 0};
    // The first argument after the occlusion pointer turns gathering on: flagged objects are then
    // noted as crossed and do not count as the hit.
    EXPECT_EQ(COL_RayCastCollisionMaps(world, nullptr, &from, &east, 100, 0x100, 0, 0, nullptr, 1, 0, 0, 0), nullptr);
    EXPECT_EQ(Block().l_NbCrossed, 16);
    // Slots 0 to 14 keep the first fifteen objects. The later ones all land in slot 15, each
    // replacing the one before, so it ends up holding the eighteenth.
    EXPECT_EQ(Block().apst_Crossed[14], crossed[14]);
    EXPECT_EQ(Block().apst_Crossed[15], crossed[17]);
    EXPECT_NE(COL_RayCastCollisionMaps(world, nullptr, &from, &east, 100, 0x100, 0, 0, nullptr, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(Block().l_NbCrossed, 0) << "every cast starts the count again";
}

TEST_F(CastTest, overlapListCasterWalksItsListOnly) {
    OBJ_tdst_GameObject *caster = Mapped({0, 0, 0}, {-1, -1, -1}, {1, 1, 1});
    OBJ_CreateDetectionList(caster);
    OBJ_tdst_GameObject *near = Shape({5, 0, 0}, 2, {0, 0, 0, 1});
    OBJ_tdst_GameObject *far = Shape({10, 0, 0}, 2, {0, 0, 0, 1});
    OBJ_tdst_DetectionList *list = caster->pst_Extended->pst_Collision->pst_Detection;
    // Only the farther sphere is listed. The nearer one stands in the ray's way, so getting the
    // farther one back proves that the world is not searched. The count must grow along with the
    // entry.
    list->pul_Entries[list->ul_Count++] = Mem_PtrToWord(far);
    const MATH_tdst_Vector from{0, 0, 0}, east{1, 0, 0};
    EXPECT_EQ(COL_RayCastOverlapList(world, caster, &from, &east, 20, 0x100, 0, 0, 0, nullptr, nullptr, 0, 0, 0, 0), far);
    // Here the only listed object is passed as the one to leave out, so nothing remains to be hit.
    EXPECT_EQ(COL_RayCastOverlapList(world, caster, &from, &east, 20, 0x100, 0, 0, 0, far, nullptr, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(COL_RayCastOverlapList(world, near, &from, &east, 20, 0x100, 0, 0, 0, nullptr, nullptr, 0, 0, 0, 0), nullptr)
        << "a caster without an overlap list";
}

TEST_F(CastTest, firstObjectByVolumeAndSphereCollection) {
    OBJ_tdst_GameObject *around = Mapped({0, 0, 0}, {-1, -1, -1}, {1, 1, 1});
    OBJ_tdst_GameObject *near = Mapped({5, 0, 0}, {-1, -1, -1}, {1, 1, 1});
    Mapped({9, 0, 0}, {-1, -1, -1}, {1, 1, 1});
    const MATH_tdst_Vector from{0, 0, 0}, east{1, 0, 0};
    // The ray starts inside the first volume, then enters the others at x = 4 and x = 8.
    EXPECT_EQ(COL_RayFirstObjectByBV(&world->st_AllWorldObjects, &from, &east, 20, 0x100, 0, 0, 0), near)
        << "the volume the ray starts in is ignored";
    float d;
    // Called directly, the volume test does count a start inside as a hit and gives -1 as its
    // distance, so a caller can tell this case from a volume ahead of the ray.
    EXPECT_EQ(COL_RayHitsBoxBV(&from, &east, around, &d, 20), 1);
    EXPECT_EQ(d, -1);

    OBJ_tdst_GameObject *ball = Shape({20, 0, 0}, 2, {0, 0, 0, 1});
    OBJ_tdst_GameObject *block = Shape({23, 0, 0}, 1, {1, 1, 1, -1, -1, -1});
    const MATH_tdst_Vector above{0, 0, 3};
    // A second cob on the same object: a unit sphere centred at (23, 0, 3), above the box that
    // fills x from 22 to 24.
    COL_CobAdd(block, COL_C_CobSphere, nullptr, nullptr, &above);
    const MATH_tdst_Vector centre{21.5f, 0, 0};
    OBJ_tdst_GameObject *out[2] = {};
    // The ball ends at x = 21 and the box begins at x = 22, both 0.5 from the centre. The raised
    // sphere is about 2.35 away, so a radius of 0.8 misses it and one of 2.5 reaches it.
    EXPECT_EQ(COL_SphereCollectObjects(world, nullptr, &centre, 0.8f, 0x100, 0, 0, 0, out, 2), 2);
    EXPECT_EQ(out[0], ball);
    EXPECT_EQ(out[1], block);
    // The count is of touching cobs and may exceed the room passed in, so a caller has to limit it
    // before walking the array.
    EXPECT_EQ(COL_SphereCollectObjects(world, nullptr, &centre, 2.5f, 0x100, 0, 0, 0, out, 2), 3)
        << "the block's box and sphere both touch: counted beyond the room";
}

// The first caster tests the triangles of what objects draw. A ray at a drawn
// box without any cob hits the face it meets: point, outward normal, element,
// triangle and its number, no material; the distance is the world's, through
// a turned matrix scaled twice as through a plain one.
TEST_F(CastTest, aRayAtADrawnBoxHitsTheFaceItMeets) {
    const MeshGeometry box = MeshGeometry::Box({-1, -1, -1}, {1, 1, 1});
    OBJ_tdst_GameObject *plain = Drawn(box, {10, 0, 0});
    OBJ_tdst_GameObject *turned = Drawn(box, {30, 0, 0});
    MATH_tdst_Matrix *m = OBJ_pst_GetAbsoluteMatrix(turned);
    Matrix_SetRotationZ(m, 1.5707964f, false); // local x along world y, local y along world -x
    const MATH_tdst_Vector twice{2, 2, 2};
    // At twice the size the turned box covers x from 28 to 32, so a ray from x = 25 travels 3
    // world units but only 1.5 of the box's own.
    Matrix_SetScale(m, &twice);
    struct Case {
        const char *name;
        MATH_tdst_Vector origin, direction;
        OBJ_tdst_GameObject *want;
        MATH_tdst_Vector point, normal;
        int triangle;
    };
    // Triangle k of the box: 0-1 its -z face, 2-3 +z, 4-5 -y, 6-7 +y, 8-9 -x, 10-11 +x.
    const Case cases[] = {
        {"-x face", {5, -0.5f, -0.25f}, {1, 0, 0}, plain, {9, -0.5f, -0.25f}, {-1, 0, 0}, 8},
        {"+z face", {10, 0.3f, 5}, {0, 0, -1}, plain, {10, 0.3f, 1}, {0, 0, 1}, 3},
        {"+y face", {10.5f, 4, 0.5f}, {0, -1, 0}, plain, {10.5f, 1, 0.5f}, {0, 1, 0}, 7},
        {"turned: its local +y face", {25, 0.25f, 0.5f}, {1, 0, 0}, turned, {28, 0.25f, 0.5f}, {-1, 0, 0}, 7},
        {"turned: its local -x face", {30.5f, -5, 0.25f}, {0, 1, 0}, turned, {30.5f, -2, 0.25f}, {0, -1, 0}, 8},
    };
    COL_tdst_Material older{};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        Block() = {};
        // A leftover material is planted so that the null expected below shows that the cast
        // cleared the field itself.
        Block().pst_Material = &older;
        EXPECT_EQ(Objects(k.origin, k.direction, 20), k.want);
        EXPECT_EQ(Block().pst_HitObject, k.want);
        EXPECT_VEC_NEAR(Block().st_HitPoint, k.point, 1e-5);
        EXPECT_VEC_NEAR(Block().st_HitNormal, k.normal, 1e-5);
        EXPECT_EQ(Block().l_Element, 0);
        EXPECT_EQ(Block().l_Triangle, k.triangle);
        EXPECT_EQ(Block().l_TriangleNumber, k.triangle);
        EXPECT_EQ(Block().pst_Material, nullptr) << "drawn triangles have no collision material";
        // The face lies exactly at the hit's distance: a ray that stops short of it misses.
        MATH_tdst_Vector along;
        Vec3_Sub(&along, &k.point, &k.origin);
        // For the ray from x = 25 this is 3: a range of 2.997 must miss and one of 3.003 must hit.
        // A range measured in the box's own units would fail one of the two.
        const float distance = Vec3_Length(&along);
        EXPECT_EQ(Objects(k.origin, k.direction, distance * 0.999f), nullptr);
        EXPECT_EQ(Objects(k.origin, k.direction, distance * 1.001f), k.want);
    }
}

// Drawn objects are ordered by world distance: a box drawn at half size is met
// first even though, in its own space, its face lies farther than the other's.
TEST_F(CastTest, theNearestDrawnFaceWinsByWorldDistance) {
    const MeshGeometry box = MeshGeometry::Box({-1, -1, -1}, {1, 1, 1});
    OBJ_tdst_GameObject *small = Drawn(box, {10, 0, 0});
    const MATH_tdst_Vector half{0.5f, 0.5f, 0.5f};
    Matrix_SetScale(OBJ_pst_GetAbsoluteMatrix(small), &half);
    OBJ_tdst_GameObject *behind = Drawn(box, {12, 0, 0});
    // Going east, the small box's face is 9.5 away and the other's 11. Measured in the small box's
    // own space the 9.5 becomes 19, so comparing unscaled distances would pick the wrong box.
    const MATH_tdst_Vector from{0, 0.1f, 0.2f}, east{1, 0, 0}, west{-1, 0, 0};
    EXPECT_EQ(Objects(from, east, 30), small);
    EXPECT_VEC_NEAR(Block().st_HitPoint, V(9.5f, 0.1f, 0.2f), 1e-5);
    // From x = 20 going west, the unscaled box's face at 13 is 7 away and the small one's at 10.5
    // is 9.5 away.
    const MATH_tdst_Vector beyond{20, 0.1f, 0.2f};
    EXPECT_EQ(Objects(beyond, west, 30), behind) << "from the other side the unscaled box is nearer";
    EXPECT_VEC_NEAR(Block().st_HitPoint, V(13, 0.1f, 0.2f), 1e-5);

    int occlusion = 7;
    Block() = {};
    EXPECT_EQ(Objects(from, east, 30, &occlusion), nullptr);
    EXPECT_EQ(occlusion, 0) << "an occlusion cast ends at the first drawn triangle";
    EXPECT_EQ(Block().pst_HitObject, nullptr) << "and writes no hit";
    occlusion = 7;
    EXPECT_EQ(Objects(from, west, 30, &occlusion), nullptr);
    EXPECT_EQ(occlusion, 1) << "nothing met";
}

// Which objects the first caster tests and how: the same drawn box is left
// out as the caster, when inactive, skipped, filtered, or with visual flag
// bit 3 clear; from inside it every face looks away. An object that draws is
// tested on what it draws only, never on its cobs; an animated one on its
// box, sphere and cylinder cobs (with no material), not on a triangle cob.
TEST_F(CastTest, theFirstCasterTestsDrawnTrianglesAndTheShapeCobsOfAnimatedObjects) {
    const MeshGeometry box = MeshGeometry::Box({-1, -1, -1}, {1, 1, 1});
    const MATH_tdst_Vector from{0, 0.1f, 0.2f}, east{1, 0, 0};
    OBJ_tdst_GameObject *o = Drawn(box, {10, 0, 0});
    auto *visual = static_cast<OBJ_tdst_Visual *>(o->pst_Base->pst_Visual);
    // One reason for leaving the box out: a change to the object with its undo, or just different
    // arguments to the cast. A change must be undone fully, as all cases share the object.
    struct Case {
        const char *name;
        std::function<void()> change, undo;
        OBJ_tdst_GameObject *caster;
        int skip;
        uint32_t setMask;
    };
    const Case cases[] = {
        {"the caster", [] {}, [] {}, o, 0, 0xFFFFFFFFu},
        {"inactive", [&] { o->ul_ControlFlags &= ~OBJ_C_ControlFlag_ActiveThisFrame; },
         [&] { o->ul_ControlFlags |= OBJ_C_ControlFlag_ActiveThisFrame; }, nullptr, 0, 0xFFFFFFFFu},
        {"skipped", [&] { o->ul_ControlFlags |= COL_C_ControlFlag_CastSkip; },
         [&] { o->ul_ControlFlags &= ~COL_C_ControlFlag_CastSkip; }, nullptr, 1, 0xFFFFFFFFu},
        {"filtered", [] {}, [] {}, nullptr, 0, OBJ_C_IdentityFlag_Anims},
        {"visual flag bit 3 clear", [&] { visual->ul_VisualFlags &= ~0x08u; }, [&] { visual->ul_VisualFlags |= 0x08u; },
         nullptr, 0, 0xFFFFFFFFu},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        k.change();
        EXPECT_EQ(Objects(from, east, 30, nullptr, k.caster, k.skip, k.setMask), nullptr);
        k.undo();
        // A hit with the change gone, and with no caster or mask given, shows that the miss above
        // came from this case's reason and not from the ray.
        EXPECT_EQ(Objects(from, east, 30, nullptr, nullptr, k.skip), o) << "tested again once undone";
    }
    o->ul_ControlFlags |= COL_C_ControlFlag_CastSkip;
    EXPECT_EQ(Objects(from, east, 30), o) << "the skip flag only counts when asked";
    o->ul_ControlFlags &= ~COL_C_ControlFlag_CastSkip;
    const MATH_tdst_Vector inside{10, 0.1f, 0.2f};
    EXPECT_EQ(Objects(inside, east, 30), nullptr) << "from inside, every face is a back face";

    // A sphere cob beside the drawn box is not tested: only what it draws.
    const MATH_tdst_Vector beside{0, 2.5f, 0};
    // Drawn makes objects without this flag, so it is added before the object is given a cob.
    o->ul_IdentityFlags |= OBJ_C_IdentityFlag_ColMap;
    COL_CobAdd(o, COL_C_CobSphere, nullptr, nullptr, &beside);
    // At y = 2.5 the ray passes above the drawn box, which ends at y = 1, and straight through the
    // sphere centred at (10, 2.5, 0). That point is inside the +-3 volume, so the volume does not
    // explain the miss.
    const MATH_tdst_Vector level{0, 2.5f, 0};
    EXPECT_EQ(Objects(level, east, 30), nullptr);

    // An animated object: its sphere cob is hit, with no material though it has one.
    OBJ_tdst_GameObject *animated = Shape({20, 0, 0}, 2, {0, 0, 0, 1});
    animated->ul_IdentityFlags |= OBJ_C_IdentityFlag_Anims;
    COL_tdst_Cob *cob = animated->pst_Extended->pst_Collision->pst_CobMap->dpst_Cob[0];
    uint32_t id = 0;
    COL_tdst_Material record{};
    COL_tdst_MaterialList list{1, &id, &record, 1};
    cob->pst_MaterialList = &list;
    // Starts beyond the drawn box, which ends at x = 11, so that the sphere at x = 20 is the first
    // thing ahead.
    const MATH_tdst_Vector past{15, 0, 0};
    EXPECT_EQ(Objects(past, east, 30), animated);
    EXPECT_VEC_NEAR(Block().st_HitPoint, V(19, 0, 0), 1e-5);
    EXPECT_VEC_NEAR(Block().st_HitNormal, V(0, 0, 1), 0);
    EXPECT_EQ(Block().l_Triangle, -1);
    EXPECT_EQ(Block().pst_Material, nullptr);
    // The list is a local variable, so it is taken off the cob before it goes out of scope.
    cob->pst_MaterialList = nullptr;
    // One whose map starts with a triangle cob is passed over.
    Grid g = Terrain(2, 1);
    OBJ_tdst_GameObject *ground = Mesh({40, -1, -1}, g.Source(), false, {3, 3, 1});
    ground->ul_IdentityFlags |= OBJ_C_IdentityFlag_Anims;
    const MATH_tdst_Vector over{41, 0, 5}, down{0, 0, -1};
    // Run first with the other caster to show that the ray does reach the mesh, so that the null
    // on the next line comes from the first caster's rule for triangle cobs.
    EXPECT_EQ(Maps(over, down, 10), ground) << "the collision-map caster meets it";
    EXPECT_EQ(Objects(over, down, 10), nullptr);
}

} // namespace

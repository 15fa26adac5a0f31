// The report table: the writer's duplicate marking and limit, the filters and
// queries, the reduction to one deciding contact, transfers between bodies,
// the application with wall slide and restore, and removal of an object's rows.
#include <vector>

#include "engine/WORld/WORview.h"
#include "engine/collision/COLreport.h"
#include "engine/collision/COLreportindex.h"
#include "engine/collision/COLreportquery.h"
#include "engine/collision/DYNrecord.h"
#include "engine/collision/DYNspeed.h"
#include "sdk/MATHs/MATHtables.h"
#include "tests/engine/collision/col_contact_fixture.h"
#include "tests/engine/collision/col_report_rows.h"

namespace {

// Rows with both bits are the ones COL_AddReport compares for repeats; the tests below expect a
// wall row without the sphere bit to stay unmarked.
constexpr uint32_t kSphereWall = COL_C_ReportSphere | COL_C_ReportWall;

// There are two ways in: Add goes through COL_AddReport with its duplicate marking and limit,
// while Put writes the table directly so that a test controls every flag.
struct Reports : ContactFixture {
    int Count() const { return world->l_NbReports; }
    COL_tdst_Report &Row(int i) { return world->dst_Reports[i]; }
    // A row written as the context's pair (A and B) would be.
    int Add(MATH_tdst_Vector normal, uint32_t flags, MATH_tdst_Vector correction = {0, 0, 0},
            MATH_tdst_Vector point = {1, 2, 3}) {
        COL_AddReport(&point, &normal, &correction, 0.0f, flags, 0, 0, &context);
        // On a full table nothing is appended and the answer is the last old row, so the index
        // means a new row only below COL_C_MaxReports.
        return Count() - 1;
    }
    // A row put straight into the table.
    int Put(OBJ_tdst_GameObject *rowA, OBJ_tdst_GameObject *rowB, MATH_tdst_Vector normal, uint32_t flags,
            MATH_tdst_Vector correction = {0, 0, 0}) {
        const int row = PutReportRow(world, rowA, rowB, normal, flags, {1, 2, 3}, correction);
        // The writer keeps the count in the world and in the context; a direct write has to bring
        // the second into line itself.
        context.l_NbReports = world->l_NbReports;
        return row;
    }
    // A body with dynamics of mass 1 and a zone set.
    OBJ_tdst_GameObject *Body(float x, MATH_tdst_Vector speed = {0, 0, 0}) {
        OBJ_tdst_GameObject *o = Zoned(x, 0, 0, OBJ_C_IdentityFlag_ZoneSetA | OBJ_C_IdentityFlag_Dyna);
        DYN_tdst_Dynamics *dyn = AI_EvalFunc_DYNGet_C(o);
        DYN_Init(dyn, DYN_C_DefaultFlags, 1.0f, DYN_C_NoLimit, DYN_C_NoLimit, &MATH_gst_ZeroVector,
                 &o->pst_Matrices[0].T);
        AI_DYNSpeedVectorSet(dyn, &speed);
        return o;
    }
    static uint32_t DynFlags(OBJ_tdst_GameObject *o) { return AI_EvalFunc_DYNGet_C(o)->ul_DynFlags; }
};

TEST_F(Reports, theFilterLeavesOutExcludedRowsUnlessItNamesThem) {
    struct Case {
        uint32_t flags;
        int32_t filter;
        int matches;
    } cases[] = {
        {0x40, 0, 1},
        {0x40 | 0x1000, 0, 0},     {0x40 | 0x1000, 0x1000, 1},
        {0x80000040, 0, 0},        {0x40 | 0x800, 0, 0},
        {0x40 | 0x2000, 0, 0},     {0x40 | 0x2000, 0x2000, 1},
        {0x40 | 0x20000, 0, 0},    {0x40 | 0x40000, 0, 0},
        {0x40 | 0x40000, 0x40040, 1},
        {0x40, 0x80, 0},           // every named bit must be there
        {0xC0, 0x80 | 0x40, 1},
    };
    // Each case leaves one row between a and b, so the expected answer is 0 or 1. A filter lifts
    // an exclusion only by naming that bit: a row with 0x1040 is missed by 0 and found by 0x1000.
    for (const Case &c : cases) {
        world->l_NbReports = 0;
        Put(a, b, {0, 0, 1}, c.flags);
        EXPECT_EQ(COL_ReportExists(a, world, c.filter), c.matches) << std::hex << c.flags << " " << c.filter;
        EXPECT_EQ(COL_ReportExists(b, world, c.filter), c.matches) << "B is named too";
        OBJ_tdst_GameObject *other = Zoned(5, 0, 0);
        EXPECT_EQ(COL_ReportExists(other, world, c.filter), 0);
    }
    // With bit 0x10000 the answer is the fall-back bit of the zone set.
    ZoneSet(a)->uw_PassFlags = COL_C_PassNoSlide;
    // This bit asks about the zone set instead of the rows, and the yes is 2, not 1.
    EXPECT_EQ(COL_ReportExists(a, world, 0x10000), 2);
    ZoneSet(a)->uw_PassFlags = 0;
    EXPECT_EQ(COL_ReportExists(a, world, 0x10000), 0);
}

TEST_F(Reports, normalsAreTurnedToTheObjectsSideAndAveraged) {
    Put(a, b, {0, 0, 1}, 0x40);
    MATH_tdst_Vector n;
    COL_GetReportNormal(a, world, &n, 0);
    EXPECT_EQ(n.z, 1.0f);
    COL_GetReportNormal(b, world, &n, 0);
    EXPECT_EQ(n.z, -1.0f) << "B sees the normal negated";
    // With the top bit set the filter is a row reference, the low bits being the index: here row
    // 0, and below row 5 of a table that holds one.
    COL_GetReportNormal(b, world, &n, int32_t(0x80000000u));
    EXPECT_EQ(n.z, 1.0f) << "a referenced row's normal as stored";
    COL_GetReportNormal(b, world, &n, int32_t(0x80000005u));
    EXPECT_TRUE(Vec3_IsNull(&n)) << "a reference past the count names nothing";

    // Opposite normals sum to zero: the first row's normal on the object's side.
    Put(a, b, {0, 0, -1}, 0x40);
    EXPECT_EQ(COL_AverageReportNormal(b, world, 0, &n), 1);
    EXPECT_EQ(n.z, -1.0f);
    // The three normals sum to (1, 0, 0). An x of 1 rather than 1/3 shows the sum being
    // normalised, not divided by the row count.
    Put(a, b, {1, 0, 0}, 0x40);
    EXPECT_EQ(COL_AverageReportNormal(a, world, 0, &n), 1);
    EXPECT_EQ(n.x, 1.0f);
    OBJ_tdst_GameObject *none = Zoned(5, 0, 0);
    // No row names this object, so the call reports 0 and still writes the output, as a null
    // vector.
    EXPECT_EQ(COL_AverageReportNormal(none, world, 0, &n), 0);
    EXPECT_TRUE(Vec3_IsNull(&n));
}

TEST_F(Reports, distinctNormalsDifferByAThousandthOnSomeAxis) {
    // The second normal is 0.0005 off the first and merges into it; the fourth is 0.002 off on y
    // and counts on its own, which gives three.
    const MATH_tdst_Vector ns[] = {{0, 0, 1}, {0, 0, 1.0005f}, {1, 0, 0}, {0, 0.002f, 1}};
    for (const MATH_tdst_Vector &n : ns) Put(a, b, n, 0x40);
    MATH_tdst_Vector out[COL_C_MaxReports];
    EXPECT_EQ(COL_CollectReportNormals(a, world, out, 0), 3);
    EXPECT_EQ(out[0].z, 1.0f);
    EXPECT_EQ(out[1].x, 1.0f);
    EXPECT_EQ(out[2].y, 0.002f);
    EXPECT_EQ(COL_CountReportNormals(a, world, 0), 3);
    world->l_NbReports = 3;
    EXPECT_EQ(COL_CountReportNormals(a, world, 0), 2);
}

TEST_F(Reports, theWriterStopsAtAThousandRowsAndMarksTheMatchingSurface) {
    WithMaterial(true);
    int first = Add({0, 0, 1}, COL_C_ReportFace | COL_C_ReportGround);
    EXPECT_EQ(Row(first).pst_A, a);
    EXPECT_EQ(Row(first).pst_B, b);
    EXPECT_EQ(Row(first).pst_Material, &materials[0]);
    EXPECT_TRUE(Row(first).ul_Flags & COL_C_ReportMaterialMatch);
    // The material no longer shares a bit with the zone's flags, so the next row is written
    // without the match mark.
    materials[0].ul_Flags = 0x0002;
    int second = Add({0, 0, 1}, COL_C_ReportFace | COL_C_ReportGround);
    EXPECT_FALSE(Row(second).ul_Flags & COL_C_ReportMaterialMatch);
    while (Count() < COL_C_MaxReports) Add({0, 0, 1}, COL_C_ReportGround);
    // Copied by value, because a reference would follow any overwrite and the comparison could not
    // fail.
    const COL_tdst_Report last = Row(COL_C_MaxReports - 1);
    Add({1, 0, 0}, COL_C_ReportWall, {5, 5, 5});
    EXPECT_EQ(Count(), COL_C_MaxReports);
    EXPECT_EQ(context.l_NbReports, COL_C_MaxReports);
    EXPECT_EQ(std::memcmp(&Row(COL_C_MaxReports - 1), &last, sizeof last), 0);
}

TEST_F(Reports, aRepeatedSphereWallContactMarksTheShorterCorrection) {
    // Against the wall normal, near has a cosine of about 0.995 and apart about 0.894; the first
    // counts as the same wall, the second does not.
    const MATH_tdst_Vector wall{1, 0, 0}, near = Unit(1, 0.1f, 0), apart = Unit(1, 0.5f, 0);
    int longer = Add(wall, kSphereWall, {0.2f, 0, 0});
    int shorter = Add(near, kSphereWall, {0.1f, 0, 0});
    EXPECT_TRUE(Row(shorter).ul_Flags & COL_C_ReportDuplicate);
    EXPECT_FALSE(Row(longer).ul_Flags & COL_C_ReportDuplicate);
    // At 0.3 the new row beats the 0.2 one, so this time the mark goes back to a row already in
    // the table.
    int third = Add(near, kSphereWall, {0.3f, 0, 0});
    EXPECT_TRUE(Row(longer).ul_Flags & COL_C_ReportDuplicate) << "the earlier, shorter one goes";
    EXPECT_FALSE(Row(third).ul_Flags & COL_C_ReportDuplicate);
    // Not near-parallel, not a sphere wall, or another surface: kept.
    EXPECT_FALSE(Row(Add(apart, kSphereWall, {0.01f, 0, 0})).ul_Flags & COL_C_ReportDuplicate);
    EXPECT_FALSE(Row(Add(wall, COL_C_ReportWall, {0.01f, 0, 0})).ul_Flags & COL_C_ReportDuplicate);
    WithMaterial(true);
    EXPECT_FALSE(Row(Add(wall, kSphereWall | COL_C_ReportFace, {0.01f, 0, 0})).ul_Flags & COL_C_ReportDuplicate);
    // During an extra iteration only its own rows are compared.
    context.l_InIteration = 1;
    // The iteration starts at the current count, so the row added next has no earlier row of its
    // own iteration to repeat.
    context.l_IterFirstReport = Count();
    WithMaterial(false);
    EXPECT_FALSE(Row(Add(wall, kSphereWall, {0.01f, 0, 0})).ul_Flags & COL_C_ReportDuplicate);
}

TEST_F(Reports, partnersPointsAndMaterialsOfTheRows) {
    OBJ_tdst_GameObject *c = Zoned(3, 0, 0);
    // Row 0 has no partner, row 1 pairs a with b, and row 2 names a as its B, so the queries on a
    // have to look at both sides of a row.
    Put(a, nullptr, {0, 0, 1}, 0x40);
    Put(a, b, {0, 0, 1}, 0x40 | 0x1);
    Put(c, a, {-1, 0, 0}, 0x80);
    Row(1).st_Point = {0, 0, 0};
    EXPECT_EQ(COL_GetReportOther(a, world, 0), b) << "the first row with another object";
    EXPECT_EQ(COL_GetReportOther(a, world, 0x80), c);
    EXPECT_EQ(COL_GetReportOther(a, world, int32_t(0x80000002u)), c);
    EXPECT_EQ(COL_FindReportPoint(a, world, 0x1), nullptr) << "a null point does not count";
    EXPECT_EQ(COL_FindReportPoint(a, world, 0), &Row(0).st_Point);
    MATH_tdst_Vector mean;
    EXPECT_EQ(COL_AverageReportPoint(a, world, 0, &mean), 1);
    // The points are (1, 2, 3), (0, 0, 0) and (1, 2, 3), so y is 4/3: the null point that
    // COL_FindReportPoint passes over does count in the mean.
    EXPECT_NEAR(mean.y, 4.0f / 3.0f, 1e-6f);

    OBJ_tdst_GameObject *others[4] = {};
    EXPECT_EQ(COL_CollectReportPartners(world, a, 0, others, 4), 3);
    EXPECT_EQ(others[0], nullptr);
    EXPECT_EQ(COL_CollectReportPartners(world, a, 0x80 | 0x1, others, 4), 2) << "any of the bits";
    // The array must have room for at least one entry even when the limit passed is 0.
    EXPECT_EQ(COL_CollectReportPartners(world, a, 0, others, 0), 1) << "0 still gives one";
    MATH_tdst_Vector points[4];
    EXPECT_EQ(COL_CollectReportPoints(world, a, points, 2, 0), 2);
    EXPECT_EQ(COL_FindReportPartner(a, world, 0x80, 0x40), c);
    // No row has 0x100, so the second mask decides; rows 0 and 1 both have 0x40 and the later one
    // answers.
    EXPECT_EQ(COL_FindReportPartner(a, world, 0x100, 0x40), b) << "the last row having Fb";
    EXPECT_EQ(COL_FindReportPartner(a, world, 0x100, 0x200), nullptr);

    // Surfaces: the first matching row that has one; 0xFFFF the last ray cast's.
    Row(2).pst_Material = &materials[0];
    EXPECT_EQ(COL_GetReportSurfaceWord(a, world, 0), 0x0001u);
    EXPECT_EQ(COL_ReportMaterialValue1(a, world, 0), 0.5f);
    EXPECT_EQ(COL_ReportMaterialValue2(a, world, 0), 0.25f);
    EXPECT_EQ(COL_GetReportMaterialType(a, world, 0), 11);
    EXPECT_EQ(COL_ReportMaterialByte(a, world, 0), 7);
    EXPECT_EQ(COL_ReportMaterialId(a, world, 0), 42);
    EXPECT_EQ(COL_ReportMaterialId(a, world, 0x1), -1);
    // The result is a row reference, top bit plus index 2, in the form the queries above accept as
    // a filter. One shared bit of 0x3 is enough for a match.
    EXPECT_EQ(COL_FindReportBySurfaceFlags(a, world, 0, 0x3), int32_t(0x80000002u));
    EXPECT_EQ(COL_FindReportBySurfaceId(a, world, 0, 41), -1);
    int32_t index = 7;
    MATH_tdst_Vector p = COL_FindReportPointBySurface(c, world, 0x1, &index);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(p.x, 1.0f);
    world->st_LastCast.pst_Material = &materials[0];
    // An id of 0xFFFF means none and is answered as -1, while the byte of the same material is
    // still read.
    materials[0].uw_Id = 0xFFFF;
    EXPECT_EQ(COL_ReportMaterialId(nullptr, world, COL_C_LastCastMaterial), -1);
    EXPECT_EQ(COL_ReportMaterialByte(nullptr, world, COL_C_LastCastMaterial), 7);
    world->st_LastCast.pst_Material = nullptr;
}

TEST_F(Reports, opposingWallsAndHitters) {
    const MATH_tdst_Vector forward{1, 0, 0};
    // Starts at 9 to show that the index is written as 0 even when nothing is found.
    int32_t index = 9;
    EXPECT_EQ(COL_FindOpposedReportObject(a, world, &forward, 0.0f, &index), nullptr);
    EXPECT_EQ(index, 0);
    OBJ_tdst_GameObject *c = Zoned(3, 0, 0);
    // Against forward the three normals give about -0.707, -1 and -1. The second row wins over the
    // diagonal one, and the third, equally opposed, does not replace it.
    Put(a, b, Unit(-1, 1, 0), 0x80);
    Put(a, c, {-1, 0, 0}, 0x80);
    Put(a, b, {-1, 0, 0}, 0x80 | 0x2000);
    EXPECT_EQ(COL_FindOpposedReportObject(a, world, &forward, 0.0f, &index), c);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(COL_FindOpposedReportObject(a, world, &forward, 0.8f, &index), c) << "below 0.001 - 0.8";
    // The limit becomes 0.001 - 1.5 = -1.499, which no two unit vectors reach.
    EXPECT_EQ(COL_FindOpposedReportObject(a, world, &forward, 1.5f, &index), nullptr);
    EXPECT_EQ(COL_FindOpposedReportObjectEx(a, world, &forward, 0.0f, &index), c) << "0x2000 is left out";
    Row(2).ul_Flags = 0x80 | 0x1000;
    EXPECT_EQ(COL_FindOpposedReportObjectEx(a, world, &forward, 0.0f, &index), c);
    EXPECT_EQ(index, 1);

    OBJ_tdst_GameObject *hitters[4];
    EXPECT_EQ(COL_FindPushingObjects(c, world, hitters, nullptr, 0x80), 0) << "c has no collision map";
    c->ul_IdentityFlags |= OBJ_C_IdentityFlag_ColMap;
    // Row 1 has a as its A and c as its B, so a is the one pushing c.
    EXPECT_EQ(COL_FindPushingObjects(c, world, hitters, nullptr, 0x80), 1);
    EXPECT_EQ(hitters[0], a);
    EXPECT_EQ(COL_FindPushingObjects(c, world, hitters, &forward, 0x80), 0) << "its normal goes against forward";
    c->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_ColMap;
}

TEST_F(Reports, removingAnObjectDropsItsRowsOnly) {
    OBJ_tdst_GameObject *c = Zoned(3, 0, 0);
    // Removing a moves the last row, 0x43, into slot 0 and then cuts off row 2, which leaves 0x43
    // and 0x41. Order is not kept, so a row index held across a removal may name another row.
    Put(a, b, {0, 0, 1}, 0x40);
    Put(c, b, {0, 0, 1}, 0x41);
    Put(b, a, {0, 0, 1}, 0x42);
    Put(c, c, {0, 0, 1}, 0x43);
    COL_RemoveObjectReports(b, world);
    EXPECT_EQ(Count(), 4) << "b has neither a map nor zones";
    COL_RemoveObjectReports(a, world);
    ASSERT_EQ(Count(), 2);
    EXPECT_EQ(context.l_NbReports, 2);
    EXPECT_EQ(Row(0).ul_Flags, 0x43u);
    EXPECT_EQ(Row(1).ul_Flags, 0x41u);
}

// While the index by object is open, each writer's rows (appended, moved by a
// removal, rewritten by the reduction, cleared between frames) are found, in
// row order, exactly as a walk of the whole table finds them.
TEST_F(Reports, theIndexByObjectFindsTheRowsEveryWriterLeaves) {
    // The x of each point the object's rows hold, in row order.
    auto seen = [&](OBJ_tdst_GameObject *o) {
        // Filter 0 leaves out rows marked as duplicates, so seen shows what an ordinary query
        // sees.
        MATH_tdst_Vector points[COL_C_MaxReports];
        const int n = COL_CollectReportPoints(world, o, points, COL_C_MaxReports, 0);
        std::vector<float> xs;
        for (int i = 0; i < n; ++i) xs.push_back(points[i].x);
        return xs;
    };
    // The x coordinate serves as the row's tag and survives when a removal moves the row to
    // another slot.
    auto put = [&](OBJ_tdst_GameObject *rowA, OBJ_tdst_GameObject *rowB, uint32_t flags, float x,
                   MATH_tdst_Vector correction = {0, 0, 0}) {
        PutReportRow(world, rowA, rowB, {0, 0, 1}, flags, {x, 0, 0}, correction);
        context.l_NbReports = world->l_NbReports;
    };
    using Xs = std::vector<float>;
    OBJ_tdst_GameObject *c = Zoned(3, 0, 0);
    COL_OpenReportIndex(world);
    put(a, b, 0x40, 1);
    put(c, b, 0x40, 2);
    EXPECT_EQ(seen(a), Xs({1}));
    EXPECT_EQ(seen(b), Xs({1, 2}));
    // The writer takes A from pst_ZoneObject and B from pst_CobObject, so this row pairs c with a.
    context.pst_ZoneObject = c;
    context.pst_CobObject = a;
    MATH_tdst_Vector point{3, 0, 0}, normal{0, 0, 1}, none{0, 0, 0};
    COL_AddReport(&point, &normal, &none, 0.0f, 0x40, -1, -1, &context);
    EXPECT_EQ(seen(a), Xs({1, 3})) << "a row the writer appends";
    EXPECT_EQ(seen(c), Xs({2, 3}));
    put(b, c, 0x40, 4);
    EXPECT_EQ(seen(b), Xs({1, 2, 4}));
    // The removal moves the last rows into the freed places; the rows written
    // next bring the count back to what was indexed.
    COL_RemoveObjectReports(a, world);
    put(c, nullptr, 0x40, 5);
    // b stands on both sides of this row and must still be listed once for it.
    put(b, b, 0x40, 6);
    // Four rows were indexed before the removal and four are present now, so an unchanged count
    // does not prove the index current.
    ASSERT_EQ(Count(), 4);
    EXPECT_EQ(seen(a), Xs());
    EXPECT_EQ(seen(b), Xs({4, 2, 6}));
    EXPECT_EQ(seen(c), Xs({4, 2, 5}));
    EXPECT_EQ(seen(nullptr), Xs({5})) << "a surface without an owner";
    // The reduction gives the kept ground row the B of the higher push.
    OBJ_tdst_GameObject *body = Body(6);
    context.pst_ZoneObject = body;
    context.pst_ZoneSet = ZoneSet(body);
    put(body, b, COL_C_ReportGround, 7, {0, 0, 0.1f});
    put(body, c, COL_C_ReportGround, 8, {0, 0, 0.2f});
    EXPECT_EQ(seen(b), Xs({4, 2, 6, 7}));
    // Of each object's ground rows one stays: 6, 5 and 8 become duplicates.
    COL_ReduceReports(&context);
    // The kept row takes c as its B from the higher push but keeps its own point, so c now finds x
    // = 7 and b no longer does.
    ASSERT_EQ(Row(4).pst_B, c);
    EXPECT_EQ(seen(b), Xs({4, 2}));
    EXPECT_EQ(seen(c), Xs({4, 2, 7}));
    // The next frame's table, written while the index is closed.
    COL_CloseReportIndex(world);
    world->l_NbReports = 0;
    put(c, a, 0x40, 9);
    // Reopening has to index the new table; an entry left from the last one would show up in b's
    // rows.
    COL_OpenReportIndex(world);
    EXPECT_EQ(seen(c), Xs({9}));
    EXPECT_EQ(seen(b), Xs());
    // Many objects, each named by two neighbouring rows.
    std::vector<OBJ_tdst_GameObject> many(COL_C_MaxReports);
    COL_CloseReportIndex(world);
    world->l_NbReports = 0;
    // Row i joins objects i and i + 1, so object i is B in row i - 1 and A in row i. The first
    // object has one row only, which is why the check starts at 1.
    for (int i = 0; i + 1 < COL_C_MaxReports; ++i) put(&many[size_t(i)], &many[size_t(i) + 1], 0x40, float(i));
    COL_OpenReportIndex(world);
    for (int i = 1; i + 1 < COL_C_MaxReports; ++i)
        ASSERT_EQ(seen(&many[size_t(i)]), Xs({float(i - 1), float(i)})) << i;
    world->l_NbReports = -1;
    EXPECT_EQ(seen(&many[1]), Xs()) << "a damaged count names no row";
    world->l_NbReports = COL_C_MaxReports - 1;
    EXPECT_EQ(seen(&many[1]), Xs({0, 1}));
    COL_CloseReportIndex(world);
}

TEST_F(Reports, aGroundContactDecidesAndMovesTheObject) {
    OBJ_tdst_GameObject *body = Body(0);
    context.pst_ZoneObject = body;
    context.pst_ZoneSet = ZoneSet(body);
    int wall = Add({1, 0, 0}, COL_C_ReportWall, {0.3f, 0, 0});
    int low = Add({0, 0, 1}, COL_C_ReportGround, {0, 0, 0.1f});
    int high = Add({0, 0, 1}, COL_C_ReportGround, {0.05f, 0, 0.2f});
    COL_ApplyReports(&context);
    EXPECT_TRUE(Row(wall).ul_Flags & COL_C_ReportDuplicate);
    EXPECT_FALSE(Row(low).ul_Flags & COL_C_ReportDuplicate);
    // The higher push wins by being copied into the earlier ground row, so its own row is the one
    // marked.
    EXPECT_TRUE(Row(high).ul_Flags & COL_C_ReportDuplicate);
    EXPECT_EQ(Row(low).st_Correction.z, 0.2f) << "the highest push is kept";
    EXPECT_EQ(body->pst_Matrices[0].T.z, 0.2f);
    EXPECT_EQ(body->pst_Matrices[0].T.x, 0.05f);
    EXPECT_TRUE(DynFlags(body) & DYN_C_OnGround);
    EXPECT_FALSE(DynFlags(body) & DYN_C_WallContact);
    // Passes if either bit is set; the reference reduction uses 16 for dropped walls and 128 for a
    // ground contact without the sphere bit.
    EXPECT_TRUE(ZoneSet(body)->uw_PassFlags & (16 | 128));
    ASSERT_EQ(context.uc_NbIterate, 1);
    EXPECT_EQ(context.apst_Iterate[0], body);
}

TEST_F(Reports, ofSeveralWallsTheLongestSweptOrShortestStaticPushIsKept) {
    OBJ_tdst_GameObject *body = Body(0);
    context.pst_ZoneObject = body;
    context.pst_ZoneSet = ZoneSet(body);
    // Swept contacts (no 0x20): the longer correction wins.
    int first = Add({1, 0, 0}, COL_C_ReportWall, {0.1f, 0, 0});
    Add({0, 1, 0}, COL_C_ReportWall, {0, 0.3f, 0});
    COL_ReduceReports(&context);
    EXPECT_EQ(Row(first).st_Correction.y, 0.3f);
    EXPECT_TRUE(Row(1).ul_Flags & COL_C_ReportDuplicate);
    EXPECT_TRUE(ZoneSet(body)->uw_PassFlags & 64);
    // Static sphere contacts: the shortest wins, a swept one before any.
    context.l_InIteration = 1;
    // Without a new iteration the swept row above would take part and win over the sphere rows.
    context.l_IterFirstReport = Count();
    int s = Add({1, 0, 0}, kSphereWall, {0.3f, 0, 0});
    Add({0, 1, 0}, kSphereWall, {0, 0.1f, 0});
    Add({0, -1, 0}, kSphereWall, {0, -0.2f, 0});
    COL_ReduceReports(&context);
    EXPECT_EQ(Row(s).st_Correction.y, 0.1f);
    EXPECT_TRUE(Row(s + 1).ul_Flags & COL_C_ReportDuplicate);
    EXPECT_TRUE(Row(s + 2).ul_Flags & COL_C_ReportDuplicate);
    EXPECT_FALSE(Row(s).ul_Flags & COL_C_ReportDuplicate);
}

TEST_F(Reports, aFastWallContactGoesToTheSlowerBody) {
    // a runs into a slower body of no higher rank: the body takes the push.
    OBJ_tdst_GameObject *mover = Body(0, {0.5f, 0, 0}), *other = Body(1, {3, 0, 0});
    ZoneSet(mover)->uc_Byte = 1;
    context.pst_ZoneObject = mover;
    context.pst_ZoneSet = ZoneSet(mover);
    context.pst_CobObject = other;
    int row = Add({-1, 0, 0}, COL_C_ReportWall, {-0.2f, 0, 0});
    COL_ApplyReports(&context);
    ASSERT_EQ(Count(), 2);
    EXPECT_TRUE(Row(row).ul_Flags & COL_C_ReportDuplicate);
    const COL_tdst_Report &mirror = Row(1);
    // The mirrored row swaps A and B and negates normal and correction, so other moves from 1 to
    // 1.2 and the mover stays.
    EXPECT_EQ(mirror.pst_A, other);
    EXPECT_EQ(mirror.pst_B, mover);
    EXPECT_EQ(mirror.st_Normal.x, 1.0f);
    EXPECT_EQ(mirror.st_Correction.x, 0.2f);
    EXPECT_EQ(other->pst_Matrices[0].T.x, 1.2f);
    EXPECT_EQ(mover->pst_Matrices[0].T.x, 0.0f);
    EXPECT_TRUE(ZoneSet(other)->uw_PassFlags & COL_C_PassTransferred);
    EXPECT_TRUE(DynFlags(other) & DYN_C_WallContact);

    // A faster body, or one of lower rank, keeps its own contact.
    const MATH_tdst_Vector fast{5, 0, 0};
    for (int lowRank : {0, 1}) {
        world->l_NbReports = 0;
        context.l_NbReports = 0;
        // Each round blocks the transfer by one condition: first speed, 5 against 3 with rank 1
        // against 0, then rank, 0 against 1 with the mover at rest.
        ZoneSet(mover)->uc_Byte = lowRank ? 0 : 1;
        ZoneSet(other)->uc_Byte = lowRank ? 1 : 0;
        AI_DYNSpeedVectorSet(AI_EvalFunc_DYNGet_C(mover), lowRank ? &MATH_gst_ZeroVector : &fast);
        Add({-1, 0, 0}, COL_C_ReportWall, {-0.2f, 0, 0});
        COL_ReduceReports(&context);
        EXPECT_EQ(Count(), 1) << lowRank;
    }
}

TEST_F(Reports, afterTheLastIterationWallsSlideAndBlockedBodiesGoBack) {
    OBJ_tdst_GameObject *body = Body(0);
    context.pst_ZoneObject = body;
    context.pst_ZoneSet = ZoneSet(body);
    // The correction is left null so that the slide is the only thing that can move the body.
    Put(body, b, Unit(1, 0, 1), kSphereWall);
    // Touched objects wait for the next iteration unless it is the last.
    context.uc_NbIterate = 1;
    COL_ApplyReports(&context);
    EXPECT_EQ(body->pst_Matrices[0].T.x, 0.0f);
    // A global that outlives the test, so it has to be set back to 0 at the end.
    COL_gi_LastIteration = 1;
    COL_ApplyReports(&context);
    // The slide is 0.005 against the normal: about -0.0035 in x here, with z unchanged although
    // the normal has a z part.
    EXPECT_NEAR(body->pst_Matrices[0].T.x, -0.005f * Unit(1, 0, 1).x, 1e-7f);
    EXPECT_EQ(body->pst_Matrices[0].T.z, 0.0f);
    // No slide: a zone set without a slide word, with 0x0002, or the first view's object.
    context.uc_NbIterate = 0;
    struct Case {
        int32_t state;
        uint16_t pass;
        bool followed;
    } cases[] = {{0, 0, false}, {1, COL_C_PassNoSlide, false}, {1, 0, true}};
    for (const Case &c : cases) {
        MoveTo(body, 0, 0, 0);
        ZoneSet(body)->l_State = c.state;
        ZoneSet(body)->uw_PassFlags = c.pass;
        world->pst_View[0].pst_Father = c.followed ? body : nullptr;
        COL_ApplyReports(&context);
        EXPECT_EQ(body->pst_Matrices[0].T.x, 0.0f) << c.state << " " << c.pass;
    }
    world->pst_View[0].pst_Father = nullptr;
    // A blocked body is put back on its saved matrix, once.
    ZoneSet(body)->l_State = 0;
    ZoneSet(body)->uw_PassFlags = COL_C_PassStill;
    ZoneSet(body)->pst_MatrixCopy->T = {4, 5, 6};
    MoveTo(body, 1, 1, 1);
    COL_ApplyReports(&context);
    EXPECT_EQ(body->pst_Matrices[0].T.y, 5.0f);
    // The bit is cleared with the restore; left set, the next application would put the body back
    // again.
    EXPECT_FALSE(ZoneSet(body)->uw_PassFlags & COL_C_PassStill);
    COL_gi_LastIteration = 0;
}

TEST_F(Reports, aChildMovesInTheWorldAndItsLocalMatrixFollows) {
    // The child hangs 1 to the right of a father at x = 10; both have dynamics.
    OBJ_tdst_GameObject *father = Body(10);
    OBJ_tdst_GameObject *child = Body(11);
    child->ul_IdentityFlags |= OBJ_C_IdentityFlag_Hierarchy;
    child->pst_Base->pst_Hierarchy = static_cast<OBJ_tdst_Hierarchy *>(Mem_AllocateArray(1, sizeof(OBJ_tdst_Hierarchy)));
    OBJ_tdst_Hierarchy *h = child->pst_Base->pst_Hierarchy;
    h->pst_Father = h->pst_InitialFather = father;
    h->st_LocalMatrix = MATH_IdentityMatrix;
    h->st_LocalMatrix.T = {1, 0, 0};
    h->st_LocalMatrix.lType = MATH_Ci_Translation;
    context.pst_ZoneObject = child;
    context.pst_ZoneSet = ZoneSet(child);
    context.pst_CobObject = father;
    ZoneSet(father)->uc_Byte = 1; // the father outranks the child: no transfer
    Add({0, 0, 1}, COL_C_ReportGround, {0, 0, 0.5f});
    Add({-1, 0, 0}, COL_C_ReportWall, {-0.25f, 0, 0});
    COL_ApplyReports(&context);
    EXPECT_EQ(child->pst_Matrices[0].T.z, 0.5f);
    // The father is not moved, so the world push of 0.5 appears unchanged in the local z, and x
    // stays 1 because the ground row dropped the wall push of -0.25.
    EXPECT_NEAR(h->st_LocalMatrix.T.z, 0.5f, 1e-6f);
    EXPECT_NEAR(h->st_LocalMatrix.T.x, 1.0f, 1e-6f);
    // A child's contact with another body marks both as touching a wall, not the ground.
    EXPECT_TRUE(DynFlags(child) & DYN_C_WallContact);
    EXPECT_TRUE(DynFlags(father) & DYN_C_WallContact);
    EXPECT_FALSE(DynFlags(child) & DYN_C_OnGround);
    // The wall slide moves a child's local translation (a ground row would drop the wall).
    world->l_NbReports = context.l_NbReports = 0;
    COL_gi_LastIteration = 1;
    const float before = h->st_LocalMatrix.T.x;
    // With a null correction and a normal x of 1, the full slide step of 0.005 goes into the local
    // x.
    Put(child, father, {1, 0, 0}, kSphereWall);
    COL_ApplyReports(&context);
    COL_gi_LastIteration = 0;
    EXPECT_NEAR(h->st_LocalMatrix.T.x, before - 0.005f, 1e-6f);
}

} // namespace

// Collision built-ins of event lines: the queries made by the addressed
// object, and the hits read, searched and turned by number without touching
// the called pair.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>

#include "ai/AIref32.h"
#include "ai/builtins/AIcollision.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORstruct.h"
#include "engine/WORld/WORworld.h"
#include "engine/collision/DYNrecord.h"
#include "engine/collision/DYNstruct.h"
#include "collision_script_fixture.h"
#include "tests/engine/collision/col_event_lines.h"

namespace {


// Fixture for the event lines. A query built-in stores its hits in one of the world's numbered
// queries, and the others then read, search or turn them by query number and hit number. Hits last
// until the next query under that number, so a test has to query before it reads. Two script
// arrays in the local stack receive the crossings.
class CollisionEvents : public CollisionScript {
protected:
    // The index array takes a length word and four integers, 20 bytes from its start, so points
    // placed at 64 do not overlap it. Check this again before raising the lengths set in SetUp.
    static constexpr int32_t kIndices = 0, kPoints = 64; // arrays: length word, then elements

    void SetUp() override {
        CollisionScript::SetUp();
        SetArrayLength(4, kIndices);
        SetArrayLength(4, kPoints);
        Asker = ScriptObject(Instance());
    }
    // The fixture hands out elements as unsigned words; the view as signed integers fits the hit
    // numbers stored there.
    static int32_t *Indices() { return reinterpret_cast<int32_t *>(Elements(kIndices)); }
    static Vec *Points() { return reinterpret_cast<Vec *>(Elements(kPoints)); }
    // A reference into the world, used to seed and alter hits as well as to read them. The number
    // is not checked here.
    COL_tdst_EventLineQuery &Query(int n) { return World->ast_EventLineQueries[n]; }

    // An object at `at` whose first cob carries the lines.
    OBJ_tdst_GameObject *Owner(Vec at, const std::vector<Line> &lines) {
        OBJ_tdst_GameObject *o = ScriptObject(Instance(), OBJ_C_IdentityFlag_ColMap);
        o->pst_Matrices[0].T = at;
        o->pst_Matrices[0].lType |= MATH_Ci_Translation;
        // Reaches 10 units each way, more than any line given to an owner in these tests, so the
        // box does not cut a line off from a query.
        const float box[6] = {-10, -10, -10, 10, 10, 10};
        std::memcpy(o->pst_BV, box, sizeof box);
        // The extra braces make a list holding one group of lines, hence a single cob.
        AddLineCobs(o, {lines});
        return o;
    }
    // The hit built-ins run on the asker and leave the called pair.
    int32_t Int(const std::function<void(Builder &)> &build) { return IntOn(Asker, build, false); }
    Vec VectorOf(const std::function<void(Builder &)> &build) { return VectorOn(Asker, build, false); }
    // 11169 by the asker: query n, sphere at the centre.
    int32_t Sphere(int n, Vec centre, float radius) {
        // Answers 1 when some line was hit and 0 when none was, not the number of hits; 11162
        // gives that. Unlike the readers above it resets the called pair, so the last argument of
        // IntOn keeps its default.
        return IntOn(Asker, [&](Builder &l) {
            l.Int(n);
            Vector(l, centre);
            l.Float(radius).Call(11169);
        });
    }

    OBJ_tdst_GameObject *Asker = nullptr;
};

TEST_F(CollisionEvents, aQueryKeepsTenHitsAndReadsFailAtTheCount) {
    std::vector<Line> lines;
    // Line i carries the value 4 + i, so 11170 on hit 3 answers 7.
    for (int i = 0; i < 12; ++i) lines.push_back({{float(i) * 0.1f, 0, 0}, {float(i) * 0.1f, 1, 0}, uint32_t(4 + i)});
    OBJ_tdst_GameObject *owner = Owner({0, 0, 0}, lines);
    EXPECT_EQ(Sphere(0, {0.5f, 0.5f, 0}, 3), 1);
    EXPECT_EQ(Query(0).pst_Object, Asker);
    EXPECT_EQ(Int([](Builder &l) { l.Int(0).Call(11162); }), 10);
    EXPECT_EQ(Int([](Builder &l) { l.Int(1).Call(11162); }), 0) << "the other query";
    // With ten hits the last valid number is 9; 10 is the first to fail.
    EXPECT_EQ(Int([](Builder &l) { l.Int(0).Int(9).Call(11163); }), 1);
    EXPECT_EQ(Int([](Builder &l) { l.Int(0).Int(10).Call(11163); }), 0);
    EXPECT_EQ(Int([](Builder &l) { l.Int(0).Int(2).Call(11168); }), Word(owner));
    EXPECT_EQ(StackRow(), AI_C_Row_Object);
    EXPECT_EQ(Int([](Builder &l) { l.Int(0).Int(10).Call(11168); }), 0);
    EXPECT_EQ(Int([](Builder &l) { l.Int(0).Int(3).Call(11170); }), 7);
    EXPECT_EQ(Int([](Builder &l) { l.Int(0).Int(3).Call(11184); }), 3);
    On(Asker, [](Builder &l) { l.Int(0).Int(1).Call(11167); }, false);
    EXPECT_FLOAT_EQ(StackFloat(), 1.0f);
    // The last argument picks the end of the segment: 1 the end point, here (0.2, 1, 0), and 0 the
    // start.
    ExpectVec(VectorOf([](Builder &l) { l.Int(0).Int(2).Int(1).Call(11165); }), {0.2f, 1, 0});
    ExpectVec(VectorOf([](Builder &l) { l.Int(0).Int(2).Call(11166); }), {0, 0, 1});
    // The point of the hit closest to the one given: (5, 0.5, 0) dropped onto the upright line at
    // x = 0.2 gives (0.2, 0.5, 0).
    ExpectVec(VectorOf([&](Builder &l) {
                  l.Int(0).Int(2);
                  Vector(l, {5, 0.5f, 0});
                  l.Call(11175);
              }),
              {0.2f, 0.5f, 0});
    // Failed reads push the null vector.
    ExpectVec(VectorOf([](Builder &l) { l.Int(0).Int(10).Int(1).Call(11165); }), {0, 0, 0});
    ExpectVec(VectorOf([](Builder &l) { l.Int(0).Int(10).Call(11166); }), {0, 0, 0});
    ExpectVec(VectorOf([&](Builder &l) {
                  l.Int(0).Int(10);
                  Vector(l, {5, 0, 0});
                  l.Call(11175);
              }),
              {0, 0, 0});
    ExpectVec(VectorOf([](Builder &l) { l.Int(0).Int(10).Call(11164); }), {0, 0, 0});
    // A sphere with nothing in reach must also empty the query, or the ten old hits would still be
    // readable.
    EXPECT_EQ(Sphere(0, {50, 50, 50}, 1), 0);
    EXPECT_EQ(Int([](Builder &l) { l.Int(0).Call(11162); }), 0) << "the query was reset";
}

// Follows a path through hits that share an end point, then checks that hits are turned so that
// they run on from one another. Lines again become hits in the order given.
TEST_F(CollisionEvents, searchesJoinHitsAndTurnThem) {
    // Three segments of a path: 0 (2 -> 4), 1 (2 -> 0), 2 (4 -> 4,3) with flags 2.
    Owner({0, 0, 0}, {{{2, 0, 0}, {4, 0, 0}, 1}, {{2, 0, 0}, {0, 0, 0}, 1}, {{4, 0, 0}, {4, 3, 0}, 2}});
    ASSERT_EQ(Sphere(0, {2, 0, 0}, 5), 1);
    auto next = [&](int m, int type, int mask, int selector) {
        return Int([&](Builder &l) { l.Int(0).Int(m).Int(type).Int(mask).Int(selector).Call(11172); });
    };
    // Hit 0 ends at (4, 0, 0), where hit 2 starts. Hit 1 touches the other end of hit 0 and is not
    // a continuation.
    EXPECT_EQ(next(0, 1, 0, 0), 2);
    EXPECT_EQ(next(0, 0, 0, 0), -1) << "only type 1 joins";
    // Hit 2 has flags 2, which share no bit with the mask 1, so the only continuation is ruled
    // out. A mask of 0 above lets it through.
    EXPECT_EQ(next(0, 1, 1, 0), -1) << "the flag mask";
    // 11171 finds the hit nearest to a point: (0.5, 0.2, 0) is 0.2 from hit 1 but over 1.5 from
    // hit 0, which begins at x = 2.
    EXPECT_EQ(Int([&](Builder &l) {
                  l.Int(0);
                  Vector(l, {0.5f, 0.2f, 0});
                  l.Int(0).Int(0).Call(11171);
              }),
              1);
    // A search can turn hits, so the flags are cleared to start the next one from the segments as
    // stored.
    for (COL_tdst_EventLineHit &hit : Query(0).ast_Hits) hit.ul_Flags = 0;
    // 11182 chooses among joined hits by direction. Its last argument picks the end of the given
    // hit to leave from: 1 the start, 0 the end.
    EXPECT_EQ(Int([&](Builder &l) {
                  l.Int(0).Int(2).Int(1).Int(0);
                  Vector(l, {1, 0, 0});
                  l.Int(1).Call(11182);
              }),
              0)
        << "from hit 2's start (4, 0, 0) hit 0 runs along +x";

    // Orienting: hit 1 (2 -> 0) along +x is reversed, its start becomes (0, 0, 0).
    On(Asker, [&](Builder &l) {
        l.Int(0).Int(1);
        Vector(l, {1, 0, 0});
        l.Call(11174);
    }, false);
    // Turning a hit answers nothing, so the stack must be empty; the effect is read back through
    // 11165.
    EXPECT_EQ(AI_gi_StackLevel, 0);
    ExpectVec(VectorOf([](Builder &l) { l.Int(0).Int(1).Int(0).Call(11165); }), {0, 0, 0});
    On(Asker, [](Builder &l) { l.Int(0).Int(1).Int(0).Call(11173); }, false);
    EXPECT_EQ(AI_gi_StackLevel, 0);

    // Two hits join hit 0 at its end (2, 0, 0): hit 1 ends there, hit 2 starts there.
    Owner({60, 0, 0}, {{{0, 0, 0}, {2, 0, 0}, 1}, {{4, 0, 0}, {2, 0, 0}, 1}, {{2, 0, 0}, {2, 3, 0}, 1}});
    ASSERT_EQ(Sphere(1, {61, 0, 0}, 4), 1);
    ASSERT_EQ(Int([](Builder &l) { l.Int(1).Call(11162); }), 3);
    // Both flags are set the wrong way round on purpose, so the search has to set one and clear
    // the other.
    Query(1).ast_Hits[1].ul_Flags = 0;
    Query(1).ast_Hits[2].ul_Flags = COL_C_HitReversed;
    // From the joint hit 2 runs along +y, the direction asked for, and hit 1 once turned runs
    // along +x, so 2 is the answer.
    EXPECT_EQ(Int([&](Builder &l) {
                  l.Int(1).Int(0).Int(1).Int(0);
                  Vector(l, {0, 1, 0});
                  l.Int(0).Call(11182);
              }),
              2);
    // Hit 1 is turned although it was not chosen: every candidate is made to start at the joint
    // before the directions are compared.
    EXPECT_EQ(Query(1).ast_Hits[1].ul_Flags & COL_C_HitReversed, COL_C_HitReversed) << "turned to continue hit 0";
    EXPECT_EQ(Query(1).ast_Hits[2].ul_Flags & COL_C_HitReversed, 0u);

    Owner({40, 0, 0}, {{{0, 0, 0}, {1, 0, 0}, 1}});
    ASSERT_EQ(Sphere(1, {40, 0, 0}, 2), 1);
    // The type matches and the mask is open, but no second hit exists to join.
    EXPECT_EQ(Int([](Builder &l) { l.Int(1).Int(0).Int(1).Int(0).Int(0).Call(11172); }), -1)
        << "a query with one hit";
}

// The edges (2, 0, 0) and (1, 1, 0) are not perpendicular. The second becomes (0, 1.4142, 0):
// turned at right angles to the first within the same plane, with its length, the root of 2, kept.
// Merely removing its x part would have left a length of 1.
TEST_F(CollisionEvents, rectangleQueryTurnsTheSecondEdgePerpendicular) {
    // Passes through the rectangle's plane z = 0 at (1, 0.5), inside both edges, so the query has
    // a hit.
    Owner({0, 0, 0}, {{{1, 0.5f, -1}, {1, 0.5f, 1}, 1}});
    On(Asker, [&](Builder &l) {
        l.Int(0);
        Vector(l, {0, 0, 0});
        Vector(l, {2, 0, 0});
        Vector(l, {1, 1, 0});
        l.Call(11179);
    }, true);
    EXPECT_EQ(StackInt(), 1);
    // Of the shape, 3 to 5 hold the normal, 6 to 8 the first edge and 9 to 11 the second.
    const float *shape = Query(0).af_Shape;
    EXPECT_NEAR(shape[5], 1.0f, 1e-6f) << "normal (0, 0, 1)";
    EXPECT_NEAR(shape[6], 2.0f, 1e-6f);
    EXPECT_NEAR(shape[9], 0.0f, 1e-6f);
    EXPECT_NEAR(shape[10], 1.4142135f, 1e-6f);
    EXPECT_NEAR(shape[11], 0.0f, 1e-6f);
    // The world box between two corners.
    On(Asker, [&](Builder &l) {
        l.Int(1);
        Vector(l, {0, 0, -2});
        Vector(l, {2, 1, 2});
        l.Call(11177);
    }, true);
    EXPECT_EQ(StackInt(), 1);
    // Centre, three unit axes, then half extents: corners (0, 0, -2) and (2, 1, 2) give centre (1,
    // 0.5, 0) and halves (1, 0.5, 2). These values are exact in a float, so the bytes can be
    // compared; a negative zero would fail.
    const float want[15] = {1, 0.5f, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0.5f, 2};
    EXPECT_EQ(std::memcmp(Query(1).af_Shape, want, sizeof want), 0);
}

// Two lines cross at world (10, 0, 0), and the asker is moved to the same place. A centre of (0,
// 0, 0) then lies on the lines in the asker's space and 10 units away from them in world space,
// which separates the two readings.
TEST_F(CollisionEvents, localCrossingsUseTheQueryingObjectsSpaceAndTheArrays) {
    Owner({10, 0, 0}, {{{-1, 0, 0}, {1, 0, 0}, 1}, {{0, -1, 0}, {0, 1, 0}, 1}});
    Asker->pst_Matrices[0].T = {10, 0, 0};
    Asker->pst_Matrices[0].lType |= MATH_Ci_Translation;
    On(Asker, [&](Builder &l) {
        l.Int(0);
        Vector(l, {0, 0, 0});
        l.Float(3).Call(11161);
    }, true);
    ASSERT_EQ(StackInt(), 1);
    auto crossings = [&](int16_t id, int most) {
        return Int([&](Builder &l) {
            l.Int(0);
            Vector(l, {0, 0, 0});
            // Each array argument is an integer 0 followed by the local variable, so the two zeros
            // before the Local calls belong to the arrays. The last integer caps the number of
            // crossings.
            l.Float(0.5f).Int(1).Int(0).Int(0).Local(kInt, kIndices, 1).Int(0).Local(kVector, kPoints, 1).Int(most);
            l.Call(id);
        });
    };
    // Called on Self: 11181 still works in the asker's space.
    EXPECT_EQ(crossings(11181, 8), 4);
    // Hits 0 and 1 each appear twice, so the sum is 0 + 0 + 1 + 1 = 2 in whatever order they were
    // written.
    EXPECT_EQ(Indices()[0] + Indices()[1] + Indices()[2] + Indices()[3], 2) << "two crossings of each hit";
    // Points come back in world space. Each crossing lies 0.5 from the centre along one axis, so
    // this sum is 0.5 whichever crossing is first.
    EXPECT_NEAR(std::fabs(Points()[0].x - 10) + std::fabs(Points()[0].y), 0.5f, 1e-5f);
    EXPECT_EQ(crossings(11180, 8), 0) << "11180 takes the centre in world space";
    // The index array now holds three while the points hold four and the call allows eight, so the
    // smallest limit decides. The 77 behind it detects a fourth write.
    SetArrayLength(3, kIndices);
    Indices()[3] = 77;
    EXPECT_EQ(crossings(11181, 8), 3) << "bounded by the shorter array";
    EXPECT_EQ(Indices()[3], 77);
}

// Goes through three stages on one object: no dynamics, dynamics without rotation, and dynamics
// with it. Only the last may change the line, so the damaged start point must survive the first
// two.
TEST_F(CollisionEvents, aligningReplacesMovableLinesOnlyForATurningBody) {
    OBJ_tdst_GameObject *o = Owner({0, 0, 0}, {{{1, 0, 0}, {2, 0, 0}, 1, COL_C_MovableEventLine}});
    COL_tdst_EventLine *line = o->pst_Extended->pst_Collision->pst_CobMap->dpst_Cob[0]->pst_EventLines->dpst_Lines[0];
    // Damages the live line so that a restore can be seen. The line was created with its start at
    // (1, 0, 0).
    line->st_A = {9, 9, 9};
    On(o, [](Builder &l) { l.Call(11188); }, true);
    EXPECT_EQ(AI_gi_StackLevel, 0);
    ExpectVec(line->st_A, {9, 9, 9}); // no dynamics: nothing happens
    DYN_tdst_Dynamics *dyn = o->pst_Base->pst_Dynamics = DYN_Create(o); // freed with the object
    On(o, [](Builder &l) { l.Call(11188); }, true);
    ExpectVec(line->st_A, {9, 9, 9}); // dynamics without the rotation sub-record: nothing either
    dyn->pst_Rotation = DYN_RotationAlloc();
    // The new rotation record is initialised before the call because the built-in now reads it.
    DYN_RotationInit(dyn->pst_Rotation);
    On(o, [](Builder &l) { l.Call(11188); }, true);
    ExpectVec(line->st_A, {1, 0, 0}); // upright: the line is restored
}

// Every ID of the family: arguments (q query 0, m hit 0, i 0, t type 1, v the
// null vector, f 1.0, a an array), the row pushed, whether the called pair is
// reset, and the result with no line in reach of the querying object (the
// current world has lines only far away), on object 0 and with no current
// world. A vector is checked by its first component.
TEST_F(CollisionEvents, everyIdTakesItsArgumentsAndAnswersMissingThings) {
    // As well as arguments and expected answers, a row says whether the built-in resets the called
    // pair; that value goes to the helper as its last argument.
    struct Row {
        int16_t id;
        const char *args;
        int16_t row;
        bool resets;
        std::optional<double> plain, none, noWorld;
    };
    const int16_t I = AI_C_Row_Int, F = AI_C_Row_Float, V = AI_C_Row_Vector, O = AI_C_Row_Object;
    const std::nullopt_t any = std::nullopt;
    Owner({100, 0, 0}, {{{0, 0, 0}, {1, 0, 0}, 1}});
    // The searches 11171, 11172 and 11182 answer -1 for nothing found, since 0 is a valid hit
    // number. The remaining checked rows answer 0 or a null vector.
    const Row rows[] = {
        {11161, "qvf", I, true, 0, 0, 0},        {11162, "q", I, false, 0, 0, 0},
        {11163, "qm", I, false, 0, 0, 0},        {11164, "qm", V, false, 0, 0, 0},
        {11165, "qmi", V, false, 0, 0, 0},       {11166, "qm", V, false, 0, 0, 0},
        {11167, "qm", F, false, 0, 0, 0},        {11168, "qm", O, false, 0, 0, 0},
        {11169, "qvf", I, true, 0, 0, 0},        {11170, "qm", I, false, 0, 0, 0},
        {11171, "qvti", I, false, -1, -1, -1},   {11172, "qmtii", I, false, -1, -1, -1},
        {11173, "qmi", 0, false, any, any, any}, {11174, "qmv", 0, false, any, any, any},
        {11175, "qmv", V, false, 0, 0, 0},       {11176, "qvv", I, true, 0, 0, 0},
        {11177, "qvv", I, true, 0, 0, 0},        {11178, "qvff", I, true, 0, 0, 0},
        {11179, "qvvv", I, true, 0, 0, 0},       {11180, "qvftiaai", I, false, 0, 0, 0},
        {11181, "qvftiaai", I, false, 0, 0, 0},  {11182, "qmtivi", I, false, -1, -1, -1},
        {11184, "qm", I, false, 0, 0, 0},        {11188, "", 0, true, any, any, any},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.id);
        for (int c = 0; c < 3; ++c) {
            SCOPED_TRACE(c);
            WOR_gpst_CurrentWorld = c == 2 ? nullptr : World;
            // Emptied for each case so that no hit carries over from an earlier row. The object is
            // filled in by hand because the rows that read a query run without a query call before
            // them.
            World->ast_EventLineQueries[0] = {};
            World->ast_EventLineQueries[0].pst_Object = Asker;
            int vectors = 0;
            OBJ_tdst_GameObject *called = c == 1 ? nullptr : Asker;
            On(called, [&](Builder &l) {
                for (const char *a = r.args; *a; ++a) {
                    if (*a == 'q' || *a == 'm' || *a == 'i') l.Int(0);
                    if (*a == 't') l.Int(1);
                    if (*a == 'f') l.Float(1.0f);
                    // The first vector is the origin and later ones (1, 1, 1), which gives the
                    // two-corner queries a box with some size, still far from the lines at x =
                    // 100.
                    if (*a == 'v') Vector(l, vectors++ == 0 ? Vec{0, 0, 0} : Vec{1, 1, 1});
                    if (*a == 'a') l.Int(0).Local(kInt, kIndices, 1);
                }
                l.Call(r.id);
            }, r.resets);
            ExpectPushed(r.row, c == 0 ? r.plain : c == 1 ? r.none : r.noWorld);
        }
    }
}

} // namespace

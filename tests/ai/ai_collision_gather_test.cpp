// Collision built-ins that gather objects of the current world into script
// arrays, pick one near a point or test a swept segment against zones.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "ai/AIref32.h"
#include "ai/builtins/AIcollision.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORstruct.h"
#include "engine/WORld/WORworld.h"
#include "collision_script_fixture.h"
#include "sdk/containers/list.h"
#include "tests/engine/collision/col_zone_fixture.h"

namespace {


// Runs collision built-ins as small scripts over boxes and spheres placed so that each expected
// answer follows from simple arithmetic. `Object` puts an object into the fixture's world, and
// `Collect` or a lambda of the test builds the node list and runs it. The count or the picked
// object comes back on the script stack, while gathered objects land in the script array, which
// `Written` copies out. Later calls write to that same array, so its elements have to be read
// before the next call. The last test walks a table of ids to pin down argument order and the
// answers when zones, object or world are missing.
class CollisionGather : public CollisionScript {
protected:
    // Copies the first `count` words of the script array without knowing how many were really
    // written, so the returned count has to be checked first or stale words slip into the
    // comparison.
    static std::vector<uint32_t> Written(int count) { return {Elements(), Elements() + count}; }
    static uint32_t WordOf(const OBJ_tdst_GameObject *o) { return uint32_t(Word(o)); }

    // A unit box volume about `at`; with zones, identity flag 0x400 and the zones.
    OBJ_tdst_GameObject *Object(Vec at, const std::vector<ZoneSpec> &zones = {}, bool zoned = true) {
        // Zone owners enter the world's table of identity-0x400 objects.
        OBJ_tdst_GameObject *o = ScriptObject(Instance(), zoned ? OBJ_C_IdentityFlag_ZoneSetB : 0);
        o->pst_Matrices[0].T = at;
        o->pst_Matrices[0].lType |= MATH_Ci_Translation;
        // Minimum corner first, so an object at (1, 0, 0) covers x from 0.5 to 1.5. ZoneSpec boxes
        // go the other way round, with the maximum corner first.
        const float box[6] = {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
        std::memcpy(o->pst_BV, box, sizeof box);
        if (zoned) {
            // The zones have to be given before the matrix copy is written, because the copy is
            // reached through the new zone set. An empty list still creates the set, only with no
            // zone in use.
            ZoneFixture::GiveZones(o, zones);
            *o->pst_Extended->pst_Collision->pst_ZoneSet->pst_MatrixCopy = o->pst_Matrices[0];
        }
        return o;
    }
    // The collector of id with an array and the filter (any object), after the zone number when given.
    int32_t Collect(OBJ_tdst_GameObject *object, int16_t id, std::optional<int> zone = std::nullopt) {
        return IntOn(object, [&](Builder &l) {
            // Nodes go down in the order the built-in takes them. Leaving out the zone number for
            // an id that wants one would shift each later argument by one place.
            Array(l);
            if (zone) l.Int(*zone);
            l.Int(-1).Int(0).Int(0).Call(id);
        });
    }
};

const ZoneSpec kBigBox{1, {2, 2, 2, -2, -2, -2}};

TEST_F(CollisionGather, volumeCollectorsAnswerOppositeQuestionsAndSkipTheObject) {
    OBJ_tdst_GameObject *big = Object({0, 0, 0}, {kBigBox});
    const float bv[6] = {-3, -3, -3, 3, 3, 3};
    std::memcpy(big->pst_BV, bv, sizeof bv);
    OBJ_tdst_GameObject *near = Object({1, 0, 0}), *far = Object({10, 0, 0});
    OBJ_tdst_GameObject *idle = Object({2, 0, 0});
    // At x = 2 this object lies inside big's volume of plus or minus 3, so the count of 1 from
    // 11106 holds only because the cleared flag keeps it out.
    idle->ul_ControlFlags &= ~OBJ_C_ControlFlag_ActiveThisFrame;
    Self->ul_ControlFlags &= ~OBJ_C_ControlFlag_ActiveThisFrame; // the script's own object stays out
    (void)far;

    EXPECT_EQ(Collect(big, 11106), 1) << "translations in big's volume, big's own left out";
    EXPECT_EQ(Written(1), std::vector<uint32_t>{WordOf(near)});
    EXPECT_EQ(Collect(near, 11109), 1) << "volumes holding near's translation";
    EXPECT_EQ(Written(1), std::vector<uint32_t>{WordOf(big)});
    // near's volume spans x from 0.5 to 1.5 and misses big's translation at 0, and big does not
    // count itself, so nothing is left.
    EXPECT_EQ(Collect(big, 11109), 0);

    EXPECT_EQ(Collect(big, 11105, 0), 1) << "translations in big's zone 0";
    EXPECT_EQ(Collect(big, 11105, 3), 0) << "an unused zone";
    EXPECT_EQ(Collect(near, 11108, 0), 1) << "zones holding near's translation";
    EXPECT_EQ(Collect(big, 11101, 0), 1) << "big's zone meets near's volume; far's and idle's are out";
    EXPECT_EQ(Collect(near, 11107, 0), 1);
    EXPECT_EQ(Collect(big, 11113, 0), 1);
    EXPECT_EQ(Collect(near, 11114, 0), 1);

    // Picking near a point takes any object in table order, even one left out above.
    auto pick = [&](Vec at, float radius) {
        return IntOn(nullptr, [&](Builder &l) {
            Vector(l, at);
            l.Float(radius).Int(-1).Int(0).Int(0).Call(11116);
        });
    };
    // idle is 0.5 away from the point and near about 1.12, so a radius of 0.6 admits idle alone.
    EXPECT_EQ(pick({2, 0.5f, 0}, 0.6f), int32_t(WordOf(idle)));
    EXPECT_EQ(StackRow(), AI_C_Row_Object);
    EXPECT_EQ(pick({2, 0.5f, 0}, 0.5f), 0) << "strictly within the radius";
    // The pointer stays null until the test ends, so a check that needs a world belongs above this
    // line.
    WOR_gpst_CurrentWorld = nullptr;
    EXPECT_EQ(pick({2, 0.5f, 0}, 0.6f), 0);
}

TEST_F(CollisionGather, zoneCollectorModesAndArrayBounds) {
    OBJ_tdst_GameObject *o = Object({0, 0, 0}, {kBigBox});
    std::vector<OBJ_tdst_GameObject *> others;
    // The farthest sphere reaches x = 1.75, so all three lie inside o's box of plus or minus 2,
    // and only the mode or the array length can lower the count.
    for (float x : {0.5f, 1.0f, 1.5f}) others.push_back(Object({x, 0, 0}, {ZoneSpec{2, {0, 0, 0, 0.25f}}}));
    auto mode = [&](OBJ_tdst_GameObject *object, int m) {
        return IntOn(object, [&](Builder &l) {
            Array(l);
            l.Int(0).Int(m).Int(-1).Int(0).Int(0).Call(11100);
        });
    };
    EXPECT_EQ(mode(o, 0x100), 3) << "the low byte: zone 0 against the others' zone 0";
    EXPECT_EQ(Written(3), (std::vector<uint32_t>{WordOf(others[0]), WordOf(others[1]), WordOf(others[2])}));
    EXPECT_EQ(mode(o, 5), 0) << "their zone 5 is unused";
    OBJ_tdst_GameObject *unzoned = Object({0, 0, 0}, {}, false);
    // The first call left an object's word here. The marker replaces it, so that a stray write by
    // the failing call would show.
    Elements()[0] = 0xABCDu;
    EXPECT_EQ(mode(unzoned, 5), 0);
    EXPECT_EQ(Elements()[0], 0xABCDu) << "nothing written";

    SetArrayLength(2);
    // Three objects still match. The marker in the third word shows that the length stops the
    // writing itself and not just the returned count.
    Elements()[2] = 0xABCDu;
    EXPECT_EQ(mode(o, 0), 2) << "bounded by the array's length";
    EXPECT_EQ(Elements()[2], 0xABCDu);
}

TEST_F(CollisionGather, sweptSegmentCrossesZonesAndStopsAtMost) {
    OBJ_tdst_GameObject *blade = Object({0, 0, 0}, {kBigBox});
    // Both zones cover x from 1 to 5, and the second, shifted by 1 in z, still spans z = 0. A
    // segment along x to 2 enters both, one to 0.5 stops short, and the object at 30 is out of
    // reach.
    OBJ_tdst_GameObject *first = Object({3, 0, 0}, {kBigBox}), *second = Object({3, 0, 1}, {kBigBox});
    Object({30, 0, 0}, {kBigBox});
    auto crosses = [&](Vec end, OBJ_tdst_GameObject *other) {
        return IntOn(blade, [&](Builder &l) {
            Vector(l, {0, 0, 0});
            Vector(l, end);
            l.Int(int32_t(WordOf(other))).Int(0).Call(11043);
        });
    };
    EXPECT_EQ(crosses({2, 0, 0}, first), 1);
    EXPECT_EQ(crosses({0.5f, 0, 0}, first), 0);
    auto onSegment = [&](int most) {
        return IntOn(blade, [&](Builder &l) {
            Array(l);
            l.Int(most);
            Vector(l, {0, 0, 0});
            Vector(l, {2, 0, 0});
            l.Int(0).Int(-1).Int(0).Int(0).Call(11044);
        });
    };
    // The segment also starts inside blade's own zone, yet the count is 2, so the object running
    // the script is left out.
    EXPECT_EQ(onSegment(5), 2);
    EXPECT_EQ(Written(2), (std::vector<uint32_t>{WordOf(first), WordOf(second)}));
    EXPECT_EQ(onSegment(1), 1) << "stops at the first in table order";
    EXPECT_EQ(Written(1), std::vector<uint32_t>{WordOf(first)});
    // A limit of 0 gives nothing here, unlike 11048 in the report tests, which still writes one
    // entry.
    EXPECT_EQ(onSegment(0), 0);
}

TEST_F(CollisionGather, listedObjectsAreTheDisplayedOnes) {
    OBJ_tdst_GameObject *shown = Object({0, 0, 0}), *hidden = Object({1, 0, 0});
    // Both objects go on the display list but only this one is given a size, so being listed is
    // not enough to be gathered.
    shown->uc_DisplaySize = 4;
    List_Insert(&World->st_DisplayList, shown);
    List_Insert(&World->st_DisplayList, hidden);
    EXPECT_EQ(IntOn(nullptr, [](Builder &l) { Array(l), l.Int(-1).Int(0).Int(0).Call(11132); }), 1);
    EXPECT_EQ(Written(1), std::vector<uint32_t>{WordOf(shown)});
    // The entries were inserted by hand into the fixture's list, so the test takes both out again.
    List_Remove(&World->st_DisplayList, shown);
    List_Remove(&World->st_DisplayList, hidden);
}

// Every ID of the family: arguments (a the array, o another object, i 0, m the
// set mask -1 that any object passes, v the object's place, f 1.0), an integer
// or object result, and the result on an object without zones, on object 0
// and with no current world, beside one zoned object at the same place.
TEST_F(CollisionGather, everyIdTakesItsArgumentsAndAnswersMissingThings) {
    struct Row {
        int16_t id;
        const char *args;
        int16_t row;
        int32_t noZones, none, noWorld;
    };
    const int16_t I = AI_C_Row_Int, O = AI_C_Row_Object;
    // Raised before each use, so 13 rows of three passes stand at x = 100 to 3900, too far apart
    // for their zones and volumes to meet.
    int Placed = 0;
    // With no zones of its own, an object gets 0 from ids that start at its zone, such as 11105,
    // but those using its volume or translation, such as 11106 and 11109, still find the
    // neighbour. The -2 of 11116 stands for any nonzero object.
    const Row rows[] = {
        {11043, "vvoi", I, 0, 0, 0},  {11044, "aivvimii", I, 0, 0, 0}, {11100, "aiimii", I, 0, 0, 0},
        {11101, "aimii", I, 0, 0, 0}, {11105, "aimii", I, 0, 0, 0},    {11106, "amii", I, 1, 0, 0},
        {11107, "aimii", I, 1, 0, 0}, {11108, "aimii", I, 1, 0, 0},    {11109, "amii", I, 1, 0, 0},
        {11113, "aimii", I, 0, 0, 0}, {11114, "aimii", I, 1, 0, 0},    {11116, "vfmii", O, -2, -2, 0},
        {11132, "amii", I, 0, 0, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.id);
        for (int c = 0; c < 3; ++c) {
            SCOPED_TRACE(c);
            const Vec at{100.0f * float(++Placed), 0, 0}; // apart from the objects of other rows
            OBJ_tdst_GameObject *object = Object(at, {}, false);
            OBJ_tdst_GameObject *other = Object(at, {kBigBox});
            // Set on each pass, because the last pass of the row before left it null.
            WOR_gpst_CurrentWorld = c == 2 ? nullptr : World;
            const int32_t got = IntOn(c == 1 ? nullptr : object, [&](Builder &l) {
                for (const char *a = r.args; *a; ++a) {
                    if (*a == 'a') Array(l);
                    if (*a == 'o') l.Int(int32_t(WordOf(other)));
                    if (*a == 'v') Vector(l, at);
                    if (*a == 'f') l.Float(1.0f);
                    if (*a == 'i') l.Int(0);
                    if (*a == 'm') l.Int(-1);
                }
                l.Call(r.id);
            });
            EXPECT_EQ(StackRow(), r.row);
            const int32_t want = c == 0 ? r.noZones : c == 1 ? r.none : r.noWorld;
            if (want == -2) {
                EXPECT_NE(got, 0) << "some object of the world";
            } else {
                EXPECT_EQ(got, want);
            }
        }
    }
}

} // namespace

// Collision built-ins of detection zones, run as node lists on objects of the
// fixture's world given zones in memory.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>

#include "ai/AIref32.h"
#include "ai/builtins/AIcollision.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORworld.h"
#include "engine/collision/COLstruct.h"
#include "collision_script_fixture.h"
#include "tests/engine/collision/col_zone_fixture.h"

namespace {


// Runs the zone built-ins on objects whose zones the test lays out in memory, then checks the
// pushed value or the changed zone data. `Zoned` extends `Plain` with a zone set, and `Set` and
// `Zone` reach into that set so that a test can prepare a state or see what a script stored.
// Getters are often used to confirm what a setter did, so one failing getter can make several
// checks fail. The tests go from single zones to the words of the whole set, then to tests between
// two objects, and end with a table of ids run with zones, object or world missing.
class CollisionZones : public CollisionScript {
protected:
    // An object at `at` with the zones (zone number i on slot i) and a unit box volume.
    OBJ_tdst_GameObject *Zoned(Vec at, const std::vector<ZoneSpec> &zones) {
        // The identity flag and the zones go together, since many zone built-ins answer 0 for an
        // object without the flag even when a zone set is there.
        OBJ_tdst_GameObject *o = Plain(at);
        o->ul_IdentityFlags |= OBJ_C_IdentityFlag_ZoneSetB;
        ZoneFixture::GiveZones(o, zones);
        return o;
    }
    OBJ_tdst_GameObject *Plain(Vec at) {
        OBJ_tdst_GameObject *o = ScriptObject(Instance());
        o->pst_Matrices[0].T = at;
        o->pst_Matrices[0].lType |= MATH_Ci_Translation;
        const float box[6] = {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
        std::memcpy(o->pst_BV, box, sizeof box);
        return o;
    }
    // Follows three pointers without a check, so it is meant for objects made by `Zoned` and not
    // for those of `Plain`.
    static COL_tdst_ZoneSet *Set(OBJ_tdst_GameObject *o) { return o->pst_Extended->pst_Collision->pst_ZoneSet; }
    // Takes a slot and not a zone number. The two agree here because `Zoned` puts zone i on slot
    // i.
    static COL_tdst_Zone *Zone(OBJ_tdst_GameObject *o, int slot) { return Set(o)->dpst_Slot[slot]; }
};

// The centre is (1, 1, 1) and not the origin, so a resize that failed to keep the centre would be
// noticed.
const ZoneSpec kBoxZone{1, {3, 3, 3, -1, -1, -1}};   // (-1,-1,-1)-(3,3,3)
// Three different extents show which axis a built-in reads and that the largest one is chosen.
const ZoneSpec kBox246{1, {1, 2, 3, -1, -2, -3}};    // extents 2, 4, 6
const ZoneSpec kSphereZone{2, {0, 0, 1, 2}};          // centre (0,0,1), radius 2

TEST_F(CollisionZones, shapeQueriesReadTheZoneOfTheNumber) {
    OBJ_tdst_GameObject *o = Zoned({10, 0, 0}, {kBox246, kSphereZone});
    OBJ_tdst_GameObject *plain = Plain({0, 0, 0});
    auto intOf = [&](OBJ_tdst_GameObject *object, int16_t id, int n) {
        return IntOn(object, [&](Builder &l) { l.Int(n).Call(id); });
    };
    auto vecOf = [&](OBJ_tdst_GameObject *object, int16_t id, int n) {
        return VectorOn(object, [&](Builder &l) { l.Int(n).Call(id); });
    };
    EXPECT_EQ(intOf(o, 11160, 1), 1);
    EXPECT_EQ(intOf(o, 11160, 2), 0) << "index-map entry 0xff";
    // 16 is past the last zone number, and this existence test answers it like an unused zone.
    // 11152 tells the two apart, with 0 for number 16 and -1 for an unused zone.
    EXPECT_EQ(intOf(o, 11160, 16), 0);
    EXPECT_EQ(intOf(o, 11154, 0), 1);
    EXPECT_EQ(intOf(o, 11154, 1), 2);
    EXPECT_EQ(intOf(o, 11154, 5), 0);
    // A tag above 127 shows that the byte is read back unsigned.
    Zone(o, 1)->uc_Tag = 200;
    EXPECT_EQ(intOf(o, 11152, 1), 200);
    EXPECT_EQ(intOf(o, 11152, 5), -1) << "an unused zone";
    EXPECT_EQ(intOf(o, 11152, 16), 0);
    EXPECT_EQ(intOf(plain, 11152, 0), 0) << "no zones";
    // Only the low byte of the new tag is kept, so 0x1FF is stored as 0xFF.
    On(o, [](Builder &l) { l.Int(0).Int(0x1FF).Call(11183); });
    EXPECT_EQ(Zone(o, 0)->uc_Tag, 0xFF);

    On(o, [](Builder &l) { l.Int(0).Call(11153); });
    EXPECT_FLOAT_EQ(StackFloat(), 6.0f) << "the full largest extent, not halved";
    On(o, [](Builder &l) { l.Int(1).Call(11153); });
    EXPECT_FLOAT_EQ(StackFloat(), 2.0f);
    On(plain, [](Builder &l) { l.Int(0).Call(11153); });
    EXPECT_EQ(StackRow(), AI_C_Row_Float);
    EXPECT_FLOAT_EQ(StackFloat(), 0.0f);

    ExpectVec(vecOf(o, 11155, 0), {1, 2, 3});
    ExpectVec(vecOf(o, 11156, 0), {-1, -2, -3});
    // A sphere has no corners, so the corner built-ins give the null vector.
    ExpectVec(vecOf(o, 11155, 1), {0, 0, 0});
    ExpectVec(vecOf(plain, 11156, 0), {0, 0, 0});
    // The local centre (0, 0, 1) is added to the object's place (10, 0, 0).
    ExpectVec(vecOf(o, 11157, 1), {10, 0, 1}); // world space
    ExpectVec(vecOf(o, 11157, 0), {10, 0, 0});
    ExpectVec(vecOf(plain, 11157, 0), {0, 0, 0});

    // 11158 sets bit 0x10 in the zone's flags, from 0x05 to 0x15, and 11159 clears it again
    // without touching the others.
    On(o, [](Builder &l) { l.Int(1).Call(11158); });
    EXPECT_EQ(Zone(o, 1)->uc_Flags, 0x15);
    On(o, [](Builder &l) { l.Int(1).Call(11159); });
    EXPECT_EQ(Zone(o, 1)->uc_Flags, 0x05);
    On(o, [](Builder &l) { l.Int(9).Call(11158); });
    EXPECT_EQ(AI_gi_StackLevel, 0);
}

TEST_F(CollisionZones, resizeAndMoveChangeOnlyOwnZones) {
    OBJ_tdst_GameObject *o = Zoned({0, 0, 0}, {kBoxZone, kSphereZone, kBoxZone});
    // Only slots 0 and 1 become the object's own. Slot 2 stays shared, to show that a script
    // cannot change a zone that other objects may use.
    ZoneFixture::MakeOwn(o, 0);
    ZoneFixture::MakeOwn(o, 1);
    auto withVector = [&](int16_t id, int n, Vec v) {
        On(o, [&](Builder &l) {
            l.Int(n);
            Vector(l, v);
            l.Call(id);
        });
        EXPECT_EQ(AI_gi_StackLevel, 0);
    };
    // The box keeps its centre (1, 1, 1) and takes half of each size to either side: 1 - 1 = 0 and
    // 1 + 1 = 2 in x, -1 and 3 in y, -2 and 4 in z.
    withVector(11151, 0, {2, 4, 6});
    ExpectVec(VectorOn(o, [](Builder &l) { l.Int(0).Call(11156); }), {0, -1, -2});
    ExpectVec(VectorOn(o, [](Builder &l) { l.Int(0).Call(11155); }), {2, 3, 4});
    withVector(11151, 2, {2, 4, 6});
    ExpectVec(VectorOn(o, [](Builder &l) { l.Int(2).Call(11155); }), {3, 3, 3}); // a shared zone stays
    withVector(11151, 1, {5, 9, 9});
    On(o, [](Builder &l) { l.Int(1).Call(11153); });
    EXPECT_FLOAT_EQ(StackFloat(), 5.0f) << "a sphere takes the first component";
    // Moving puts the centre at (10, 10, 10) and keeps the half sizes 1, 2 and 3 from the resize
    // above, so these numbers depend on that step.
    withVector(11150, 0, {10, 10, 10});
    ExpectVec(VectorOn(o, [](Builder &l) { l.Int(0).Call(11156); }), {9, 8, 7});
    ExpectVec(VectorOn(o, [](Builder &l) { l.Int(0).Call(11155); }), {11, 12, 13});
    withVector(11150, 1, {4, 5, 6});
    ExpectVec(VectorOn(o, [](Builder &l) { l.Int(1).Call(11157); }), {4, 5, 6});
    withVector(11150, 7, {4, 5, 6}); // unused: nothing to move
}

TEST_F(CollisionZones, setWordsMasksAndBytes) {
    OBJ_tdst_GameObject *o = Zoned({0, 0, 0}, {kBoxZone});
    COL_tdst_ZoneSet *set = Set(o);
    set->uw_ActiveMask = 0x00F0;
    // The first argument is set and the second cleared, in that order of arguments but with the
    // clearing done first, which is why bit 0 survives here.
    On(o, [](Builder &l) { l.Int(0x0001).Int(0x0001).Call(11300); });
    EXPECT_EQ(set->uw_ActiveMask, 0x00F1) << "a bit named in both masks ends set";
    // 0x10000 does not fit in the 16-bit mask and sets nothing, while 0x0030 is cleared: 0xF1
    // becomes 0xC1.
    On(o, [](Builder &l) { l.Int(0x10000).Int(0x0030).Call(11300); });
    EXPECT_EQ(set->uw_ActiveMask, 0x00C1) << "16 bits";
    EXPECT_EQ(IntOn(o, [](Builder &l) { l.Call(11301); }), 0x00C1);

    On(o, [](Builder &l) { l.Int(0x12345).Call(11047); });
    EXPECT_EQ(set->uw_ZoneFlags, 0x2345);
    // Clearing 0x0300 turns 0x2345 into 0x2045, and setting 0x8000 then gives 0xA045.
    On(o, [](Builder &l) { l.Int(0x8000).Int(0x0300).Call(11021); });
    EXPECT_EQ(IntOn(o, [](Builder &l) { l.Call(11046); }), 0xA045);

    On(o, [](Builder &l) { l.Int(0x1FE).Call(11026); });
    EXPECT_EQ(IntOn(o, [](Builder &l) { l.Call(11025); }), 0xFE);

    // The arguments land crosswise: the first goes to uc_Byte2 and the second to uc_Byte1.
    On(o, [](Builder &l) { l.Int(1).Int(2).Call(11304); });
    EXPECT_EQ(set->uc_Byte1, 2);
    EXPECT_EQ(set->uc_Byte2, 1);
    // A nonzero value is stored as 1, whatever its size or sign.
    On(o, [](Builder &l) { l.Int(-7).Call(11305); });
    EXPECT_EQ(set->l_State, 1);
    On(o, [](Builder &l) { l.Int(0).Call(11305); });
    EXPECT_EQ(set->l_State, 0);

    // The old matrix's translation and the rest test that reads it.
    o->pst_Matrices[0].T = {1, 2, 3};
    On(o, [&](Builder &l) {
        Vector(l, {1, 2, 3});
        l.Call(11115);
    });
    ExpectVec(set->pst_MatrixCopy->T, {1, 2, 3});
    EXPECT_EQ(IntOn(o, [](Builder &l) { l.Call(11185); }), 1);
    // A difference of 0.001 on one axis is already enough for 11185 to say that the object is not
    // at rest.
    On(o, [&](Builder &l) {
        Vector(l, {1, 2, 3.001f});
        l.Call(11115);
    });
    EXPECT_EQ(IntOn(o, [](Builder &l) { l.Call(11185); }), 0);

    // A zone set reached through the records alone answers the set built-ins
    // but not those that need the zone identity flags.
    o->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_ZoneSetB;
    EXPECT_EQ(IntOn(o, [](Builder &l) { l.Call(11046); }), 0xA045);
    EXPECT_EQ(IntOn(o, [](Builder &l) { l.Call(11301); }), 0);
    EXPECT_EQ(IntOn(o, [](Builder &l) { l.Int(0).Call(11160); }), 1);
    EXPECT_EQ(IntOn(o, [](Builder &l) { l.Int(0).Call(11154); }), 0);
    o->ul_IdentityFlags |= OBJ_C_IdentityFlag_ZoneSetB;
    // The pointer is kept so the list can be put back at the end, as the object has to own it
    // again when it is freed.
    COL_tdst_ZoneList *list = set->pst_List;
    set->pst_List = nullptr; // an identity change leaves a set without its list
    EXPECT_EQ(IntOn(o, [](Builder &l) { l.Int(0).Call(11152); }), 0);
    EXPECT_EQ(IntOn(o, [](Builder &l) { l.Int(0).Call(11160); }), 0);
    // A marker that differs from both arguments shows that 11304 wrote nothing.
    set->uc_Byte1 = 9;
    On(o, [](Builder &l) { l.Int(1).Int(2).Call(11304); });
    EXPECT_EQ(set->uc_Byte1, 9) << "no list: no zones";
    set->pst_List = list; // freed with the object
}

TEST_F(CollisionZones, zoneTestsBetweenTwoObjects) {
    OBJ_tdst_GameObject *o = Zoned({0, 0, 0}, {kBoxZone, kSphereZone});
    // The other's translation at (2.8, 0, 0) lies in the box zone; its volume's
    // centre, half a unit further, does not.
    OBJ_tdst_GameObject *other = Zoned({2.8f, 0, 0}, {ZoneSpec{2, {0, 0, 0, 0.5f}}});
    // The volume covers x from 2.8 to 3.8 in the world with its centre at 3.3. It therefore
    // overlaps the box zone, which ends at 3, though its centre lies outside.
    const float bv[6] = {0, -0.5f, -0.5f, 1, 0.5f, 0.5f};
    std::memcpy(other->pst_BV, bv, sizeof bv);
    auto test = [&](int16_t id, std::vector<int32_t> ints) {
        return IntOn(o, [&](Builder &l) {
            // The other object comes first as its script word, followed by one zone number, or by
            // mine and then theirs for 11102.
            l.Int(Word(other));
            for (int32_t i : ints) l.Int(i);
            l.Call(id);
        });
    };
    EXPECT_EQ(test(11104, {0}), 1);
    EXPECT_EQ(test(11112, {0}), 0) << "the volume's centre, not the translation";
    EXPECT_EQ(test(11103, {0}), 1);
    EXPECT_EQ(test(11102, {0, 0}), 1) << "my box against their sphere";
    // The centres (0, 0, 1) and (2.8, 0, 0) are about 2.97 apart, more than the two radii 2 and
    // 0.5 together.
    EXPECT_EQ(test(11102, {1, 0}), 0) << "my sphere reaches x = 2";
    EXPECT_EQ(test(11102, {0, 3}), 0) << "their unused zone";
    Zone(o, 0)->uc_Flags = 0x01;
    EXPECT_EQ(test(11104, {0}), 0) << "a zone without flag 0x04 is not tested";
    // The flags are put back first, so the next 0 can only come from the active mask, where 0xFFFE
    // has the bit of zone 0 cleared.
    Zone(o, 0)->uc_Flags = 0x05;
    Set(o)->uw_ActiveMask = 0xFFFE;
    EXPECT_EQ(test(11104, {0}), 0) << "an inactive zone";
}

TEST_F(CollisionZones, builtIn11136LeavesTheCalledPairAlone) {
    OBJ_tdst_GameObject *o = Zoned({0, 0, 0}, {kBoxZone});
    On(o, [](Builder &l) { l.Call(11136); }, false);
    EXPECT_EQ(AI_gi_StackLevel, 0);
    EXPECT_EQ(AI_gpst_CalledGameObject, o);
}

// Every ID of the family: what it takes, the row it pushes, and its result on
// an object without zones, on object 0 and with no current world (an object
// with zone 0 a box of extents 2, 4, 6). Arguments: o another object with
// zones at the same place, i 0, v the null vector. Row 0: nothing pushed; no
// value: not checked; a vector is checked by its first component.
TEST_F(CollisionZones, everyIdTakesItsArgumentsAndAnswersMissingThings) {
    struct Row {
        int16_t id;
        const char *args;
        int16_t row;
        std::optional<double> noZones, none, noWorld;
    };
    const int16_t I = AI_C_Row_Int, F = AI_C_Row_Float, V = AI_C_Row_Vector;
    const std::nullopt_t any = std::nullopt;
    // The last column keeps real answers, because these built-ins work from the objects they are
    // given and need no current world. 0xFFFF from 11301 means that a new zone set starts with all
    // 16 zones active, and 11185 says at rest in all three passes.
    const Row rows[] = {
        {11021, "ii", 0, any, any, any},  {11025, "", I, 0, 0, 0},         {11026, "i", 0, any, any, any},
        {11046, "", I, 0, 0, 0},          {11047, "i", 0, any, any, any},  {11102, "oii", I, 0, 0, 1},
        {11103, "oi", I, 0, 0, 1},        {11104, "oi", I, 0, 0, 1},       {11112, "oi", I, 0, 0, 1},
        {11115, "v", 0, any, any, any},   {11150, "iv", 0, any, any, any}, {11151, "iv", 0, any, any, any},
        {11152, "i", I, 0, 0, 0},         {11153, "i", F, 0, 0, 6},        {11154, "i", I, 0, 0, 1},
        {11155, "i", V, 0, 0, 1},         {11156, "i", V, 0, 0, -1},       {11157, "i", V, 0, 0, 0},
        {11158, "i", 0, any, any, any},   {11159, "i", 0, any, any, any},  {11160, "i", I, 0, 0, 1},
        {11183, "ii", 0, any, any, any},  {11185, "", I, 1, 1, 1},         {11300, "ii", 0, any, any, any},
        {11301, "", I, 0, 0, 0xFFFF},     {11304, "ii", 0, any, any, any}, {11305, "i", 0, any, any, any},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.id);
        for (int c = 0; c < 3; ++c) {
            SCOPED_TRACE(c);
            // Pass 0 takes an object without zones. Pass 1 also creates one but runs the script on
            // none, and pass 2 uses the zoned object.
            OBJ_tdst_GameObject *object = c == 0 ? Plain({0, 0, 0}) : Zoned({0, 0, 0}, {kBox246});
            OBJ_tdst_GameObject *other = Zoned({0, 0, 0}, {kBox246});
            // Assigned on each pass, since pass 2 of the previous id left it null.
            WOR_gpst_CurrentWorld = c == 2 ? nullptr : World;
            On(c == 1 ? nullptr : object, [&](Builder &l) {
                for (const char *a = r.args; *a; ++a) {
                    if (*a == 'o') l.Int(Word(other));
                    if (*a == 'i') l.Int(0);
                    if (*a == 'v') Vector(l, {0, 0, 0});
                }
                l.Call(r.id);
            });
            ExpectPushed(r.row, c == 0 ? r.noZones : c == 1 ? r.none : r.noWorld);
        }
    }
}

} // namespace

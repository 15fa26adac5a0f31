// Collision built-ins of ray, sphere and free-direction casts and the readers
// of the current world's last-cast block, against sphere cobs.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>

#include "ai/AIref32.h"
#include "ai/builtins/AIcollision.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORstruct.h"
#include "engine/WORld/WORworld.h"
#include "engine/collision/COLcob.h"
#include "engine/collision/COLutil.h"
#include "engine/collision/collision.h"
#include "collision_script_fixture.h"
#include "tests/support/mesh_geometry.h"

namespace {

// Offset of the 11023 state variable in the script's local stack. The tests write four bytes here
// before a call and read them back after, and hand the same offset to the call with Local(kInt,
// kState).
constexpr int32_t kState = 96;

// Fixture for the casts. A test places its targets, runs a built-in by number through the script
// builder, then checks both the pushed value and the world's last-cast block, which keeps its
// contents from one call to the next. Tests therefore seed or clear that block themselves before
// they rely on it.
class CollisionCasts : public CollisionScript {
protected:
    // gtest does not chain SetUp, so the base call has to stay. The caster gets no identity flags,
    // hence no collision map, and the cob flag test relies on that.
    void SetUp() override {
        CollisionScript::SetUp();
        Caster = ScriptObject(Instance());
    }
    // Goes through World and not through the current-world pointer, so the block can still be
    // seeded while a test has set that pointer to null. The reference is writable.
    COL_tdst_LastCast &Last() { return World->st_LastCast; }

    // An object at `at` with a collision map of `cobs` unit sphere cobs about its translation.
    // Animated (identity flag anims), the visual caster sees its cobs too.
    OBJ_tdst_GameObject *Target(Vec at, int cobs = 1, uint32_t identity = 0) {
        // The collision map flag is always added, so identity names only the extra flags.
        OBJ_tdst_GameObject *o = ScriptObject(Instance(), OBJ_C_IdentityFlag_ColMap | identity);
        o->pst_Matrices[0].T = at;
        // T is written directly, so the type bit that tells the matrix has a translation must be
        // set by hand.
        o->pst_Matrices[0].lType |= MATH_Ci_Translation;
        // Minimum corner, then maximum corner: exactly the box around a unit sphere at the
        // object's origin. A larger sphere would need a larger box.
        const float bv[6] = {-1, -1, -1, 1, 1, 1};
        std::memcpy(o->pst_BV, bv, sizeof bv);
        const Vec centre{0, 0, 0};
        // The cobs share one centre, so a query that touches one touches all of them. That is how
        // one object yields several touches.
        for (int i = 0; i < cobs; ++i) COL_CobAdd(o, 2, nullptr, nullptr, &centre);
        return o;
    }
    // 11009 from the origin along +x, 10 long, any object.
    int32_t CastDir(int mode) {
        // Arguments are start, direction, length, set mask, two zeros and then the mode. The
        // length of 10 is ample for a target at x = 5, so a result of 0 comes from the mode and
        // not from the distance.
        return IntOn(Caster, [&](Builder &l) {
            Vector(l, {0, 0, 0});
            Vector(l, {1, 0, 0});
            l.Float(10).Int(-1).Int(0).Int(0).Int(mode).Call(11009);
        });
    }

    OBJ_tdst_GameObject *Caster = nullptr;
};

// Runs the same cast in every mode against one target. The order matters: the visual caster must
// first find nothing, and the box is drawn on the target only afterwards.
TEST_F(CollisionCasts, modesChooseTheCasterAndTheBlockKeepsTheLastHit) {
    // It has a visual, drawing nothing until the box below.
    OBJ_tdst_GameObject *target = Target({5, 0, 0}, 1, OBJ_C_IdentityFlag_Visu);
    for (int mode = 1; mode <= 5; ++mode) {
        SCOPED_TRACE(mode);
        // Cleared on each round, since the hit left by the previous mode would otherwise satisfy
        // the check on the block.
        Last().pst_HitObject = nullptr;
        EXPECT_EQ(CastDir(mode), Word(target));
        EXPECT_EQ(StackRow(), AI_C_Row_Object);
        EXPECT_EQ(Last().pst_HitObject, target);
    }
    // The unit sphere at x = 5 is entered at 5 - 1 = 4. The reader runs with no called object, as
    // it needs just the current world.
    ExpectVec(VectorOn(nullptr, [](Builder &l) { l.Call(11011); }), {4, 0, 0});
    ExpectVec(VectorOn(nullptr, [](Builder &l) { l.Call(11012); }), {0, 0, 1}); // as sphere cobs give it

    // Marker values that no cast here produces. They tell a block left alone (7, 7, 7 and 3) from
    // one that was written (count 0).
    Last().st_HitPoint = {7, 7, 7};
    Last().l_NbCrossed = 3;
    EXPECT_EQ(CastDir(6), 0);
    EXPECT_EQ(Last().l_NbCrossed, 3) << "mode 6 casts nothing";
    EXPECT_EQ(CastDir(0), 0) << "the visual caster tests what objects draw, not their cobs";
    EXPECT_EQ(Last().l_NbCrossed, 0) << "and gathers nothing";
    // A missed cast leaves the older hit.
    ExpectVec(VectorOn(nullptr, [](Builder &l) { l.Call(11011); }), {7, 7, 7});
    // Same extent as the sphere, so the near face is also at x = 4. The hit point replaces the 7s,
    // and the normal shows that the mesh was hit and not the cob.
    const MeshGeometry box = MeshGeometry::Box({-1, -1, -1}, {1, 1, 1});
    box.DrawOn(target);
    EXPECT_EQ(CastDir(0), Word(target)) << "the visual caster meets the drawn box";
    ExpectVec(VectorOn(nullptr, [](Builder &l) { l.Call(11011); }), {4, 0, 0});
    ExpectVec(VectorOn(nullptr, [](Builder &l) { l.Call(11012); }), {-1, 0, 0}); // the face's, not the sphere's

    // Casts whose length lies in the vector r, with no separate float. 11050 takes the same
    // arguments and two more integers, which overlapArgs adds. The mode is fixed at 2, one of
    // those that meet cobs.
    auto reach = [&](int16_t id, Vec r, bool overlapArgs) {
        return IntOn(Caster, [&](Builder &l) {
            Vector(l, {0, 0, 0});
            Vector(l, r);
            l.Int(-1).Int(0).Int(0).Int(2);
            if (overlapArgs) l.Int(0).Int(0);
            l.Call(id);
        });
    };
    // Marked again so that a zero-length cast can be seen to leave the block as it was, besides
    // answering 0.
    Last().st_HitPoint = {7, 7, 7};
    EXPECT_EQ(reach(11010, {0, 0, 0}, false), 0);
    EXPECT_EQ(reach(11050, {0, 0, 0}, true), 0);
    ExpectVec(Last().st_HitPoint, {7, 7, 7});
    EXPECT_EQ(reach(11010, {3, 0, 0}, false), 0) << "short of the sphere";
    // The sphere begins at x = 4: a reach of 3 stops before it, 4.5 goes half a unit inside.
    EXPECT_EQ(reach(11010, {4.5f, 0, 0}, false), Word(target));
    ExpectVec(Last().st_HitPoint, {4, 0, 0});
    // The same direction with an even longer reach, so distance cannot explain the 0.
    EXPECT_EQ(reach(11050, {10, 0, 0}, true), 0) << "the caster's overlap list holds nothing";
}

// The third argument is cleared and the second set. First cob: 0x05 without 0x11 is 0x04, with
// 0x08 it is 0x0C. Second cob: 0x30 without 0x11 is 0x20, with 0x08 it is 0x28. The two masks
// share no bit, so the result does not depend on which is applied first.
TEST_F(CollisionCasts, cobFlagsAreSetAndClearedOnEveryCobOfTheMap) {
    OBJ_tdst_GameObject *target = Target({0, 0, 0}, 2);
    COL_tdst_ColMap *map = COL_MapOf(target);
    map->dpst_Cob[0]->uc_Flags = 0x05;
    map->dpst_Cob[1]->uc_Flags = 0x30;
    AI_EvalFunc_COLCobFlagsSetMask_C(target, 0x08, 0x11);
    EXPECT_EQ(map->dpst_Cob[0]->uc_Flags, 0x0C);
    EXPECT_EQ(map->dpst_Cob[1]->uc_Flags, 0x28);
    // These two calls have no expectation; the test passes if they return.
    AI_EvalFunc_COLCobFlagsSetMask_C(Caster, 0x08, 0); // no map: nothing to do
    AI_EvalFunc_COLCobFlagsSetMask_C(nullptr, 0x08, 0);
}

// The start is x = 2 and the near sphere begins at x = 4, so a hit needs a length of 2. Length 10
// runs through both spheres and must answer the nearer; 1.5 ends at x = 3.5 and meets neither.
TEST_F(CollisionCasts, firstObjectByVolume) {
    OBJ_tdst_GameObject *near = Target({5, 0, 0}), *far = Target({8, 0, 0});
    (void)far;
    auto dir = [&](float length) {
        // Called on object 0: this query needs no caster. Its first mask is the collision map
        // flag, which both targets carry.
        return IntOn(nullptr, [&](Builder &l) {
            Vector(l, {2, 0, 0});
            Vector(l, {1, 0, 0});
            l.Float(length).Int(OBJ_C_IdentityFlag_ColMap).Int(0).Int(0).Call(11005);
        });
    };
    EXPECT_EQ(dir(10), Word(near));
    EXPECT_EQ(dir(1.5f), 0);
    EXPECT_EQ(IntOn(Caster, [&](Builder &l) {
                  Vector(l, {2, 0, 0});
                  Vector(l, {10, 0, 0});
                  l.Int(OBJ_C_IdentityFlag_ColMap).Int(0).Int(0).Call(11006);
              }),
              Word(near));
}

// The crossed list is filled by hand and no cast runs, so this covers the readers alone. Valid
// numbers go from 0 to count - 1; the count itself and -1 answer object 0.
TEST_F(CollisionCasts, crossedObjectsOfTheLastCast) {
    OBJ_tdst_GameObject *a = Target({5, 0, 0}), *b = Target({9, 0, 0});
    Last().apst_Crossed[0] = a;
    Last().apst_Crossed[1] = b;
    Last().l_NbCrossed = 2;
    EXPECT_EQ(IntOn(nullptr, [](Builder &l) { l.Call(11028); }), 2);
    EXPECT_EQ(IntOn(nullptr, [](Builder &l) { l.Int(1).Call(11027); }), Word(b));
    EXPECT_EQ(StackRow(), AI_C_Row_Object);
    EXPECT_EQ(IntOn(nullptr, [](Builder &l) { l.Int(2).Call(11027); }), 0) << "at the count";
    EXPECT_EQ(IntOn(nullptr, [](Builder &l) { l.Int(-1).Call(11027); }), 0);
}

// The result counts touches, one per cob, while the number written is bounded by both the capacity
// argument and the array's own length. A caller may thus get a count larger than the entries it
// can read.
TEST_F(CollisionCasts, sphereCountsEveryTouchAndWritesUpToTheCapacity) {
    OBJ_tdst_GameObject *target = Target({5, 0, 0}, 4);
    // Sphere of radius 2 centred on the target, so all four cobs are touched. The capacity is the
    // last argument.
    auto sphere = [&](int capacity) {
        return IntOn(Caster, [&](Builder &l) {
            Array(l);
            Vector(l, {5, 0, 0});
            l.Float(2).Int(-1).Int(0).Int(0).Int(0).Int(capacity).Call(11039);
        });
    };
    // Marker just past a capacity of 2, to catch a third write.
    Elements()[2] = 0xABCDu;
    EXPECT_EQ(sphere(2), 4);
    EXPECT_EQ(Elements()[0], uint32_t(Word(target)));
    EXPECT_EQ(Elements()[1], uint32_t(Word(target)));
    EXPECT_EQ(Elements()[2], 0xABCDu);
    // Now the array is the tighter limit: capacity 3, length 1, so one element may be written.
    SetArrayLength(1);
    EXPECT_EQ(sphere(3), 4);
    EXPECT_EQ(Elements()[1], uint32_t(Word(target))) << "from the earlier call: the array holds one";
    // Element 1 still holds the target from the first call, which would hide a stray write.
    // Zeroed, it shows one.
    Elements()[1] = 0;
    EXPECT_EQ(sphere(3), 4);
    EXPECT_EQ(Elements()[1], 0u);
}

TEST_F(CollisionCasts, freeDirectionWithNothingAroundIsTheWantedOne) {
    // 0x120 is 0x100 with 0x20: one bit that must survive and one that must be cleared.
    const uint32_t before = 0x120;
    std::memcpy(AI_gac_LocalStack + kState, &before, 4);
    Vec got = VectorOn(Caster, [&](Builder &l) {
        Vector(l, {1.04f, 2.06f, 0.25f});
        Vector(l, {0, 3, 0});
        l.Int(-1).Int(0).Int(0).Int(1).Local(kInt, kState).Call(11023);
    });
    ExpectVec(got, {0, 3, 0});
    uint32_t state;
    std::memcpy(&state, AI_gac_LocalStack + kState, 4);
    EXPECT_EQ(state, 0x110u) << "0x10 set, 0x20 cleared, other bits kept";

    // A sphere straight ahead: the first free candidate turns 45 degrees.
    Target({1, 5, 0}, 1, OBJ_C_IdentityFlag_Anims);
    got = VectorOn(Caster, [&](Builder &l) {
        Vector(l, {1, 2, 0});
        Vector(l, {0, 6, 0});
        l.Int(-1).Int(0).Int(0).Int(1).Local(kInt, kState).Call(11023);
    });
    // The answer keeps the wanted length of 6, so each component is 6 * 0.7071 = 4.243. The x
    // component is compared without its sign because either side is acceptable.
    EXPECT_NEAR(got.y, 6 * 0.7071068f, 1e-3f);
    EXPECT_NEAR(std::fabs(got.x), 6 * 0.7071068f, 1e-3f);
}

// Tells rounding from no rounding by the result alone. Unrounded, the ray passes 2.02 - 1.04 =
// 0.98 beside the centre, within the radius of 1, and the wanted direction could not come back
// unchanged.
TEST_F(CollisionCasts, freeDirectionCastsFromTheStartRoundedToTenths) {
    // Along +y from x = 1.0 the ray passes 1.02 from the sphere's centre; from 1.04 it would meet it.
    Target({2.02f, 5, 0.2f}, 1, OBJ_C_IdentityFlag_Anims);
    const uint32_t before = 0;
    std::memcpy(AI_gac_LocalStack + kState, &before, 4);
    Vec got = VectorOn(Caster, [&](Builder &l) {
        Vector(l, {1.04f, 2.06f, 0.25f});
        Vector(l, {0, 5, 0});
        l.Int(-1).Int(0).Int(0).Int(1).Local(kInt, kState).Call(11023);
    });
    ExpectVec(got, {0, 5, 0});
    uint32_t state;
    std::memcpy(&state, AI_gac_LocalStack + kState, 4);
    // The state started at 0, so the wanted direction being free sets 0x10 and nothing else.
    EXPECT_EQ(state, 0x10u);
}

TEST_F(CollisionCasts, globalFloatLeavesTheCalledPair) {
    // The final false tells the helper that this built-in does not reset the called pair. It
    // pushes nothing either, hence the stack level of 0.
    On(Caster, [](Builder &l) { l.Float(0.25f).Call(11018); }, false);
    EXPECT_EQ(COL_gf_GlobalFloat, 0.25f);
    EXPECT_EQ(AI_gpst_CalledGameObject, Caster);
    EXPECT_EQ(AI_gi_StackLevel, 0);
}

// Every ID of the family: arguments (v the origin or a unit reach along +x,
// f 10, m the set mask -1, i 0, o object 0, a the array, c the capacity 4,
// M the set mask of objects with a collision map, s the state variable), the row pushed, and the result on an object without
// zones (the caster), on object 0 and with no current world, a sphere cob at
// x = 5. A vector is checked by its first component; no value: not checked.
TEST_F(CollisionCasts, everyIdTakesItsArgumentsAndAnswersMissingThings) {
    // One letter of args pushes one argument. The three optionals are the answers for the caster,
    // for object 0 and without a current world; an empty one skips the value check.
    struct Row {
        int16_t id;
        const char *args;
        int16_t row;
        std::optional<double> plain, none, noWorld;
    };
    const int16_t I = AI_C_Row_Int, O = AI_C_Row_Object, V = AI_C_Row_Vector;
    const std::nullopt_t any = std::nullopt;
    OBJ_tdst_GameObject *target = Target({5, 0, 0});
    const double hit = Word(target);
    // 11009 answers 0 even for the caster because mode 0 is the visual caster and nothing is drawn
    // here. 11005 and 11006 hit on object 0 too, having no need of a caster, whereas 11039 and
    // 11023 answer 0 there.
    const Row rows[] = {
        {11005, "vvfMii", O, hit, hit, 0},     {11006, "vrMii", O, hit, hit, 0},
        {11009, "vvfmiii", O, 0, 0, 0},        {11010, "vrmiii", O, 0, 0, 0},
        {11011, "", V, 4, 4, 0},               {11012, "", V, -1, -1, 0},
        {11018, "f", 0, any, any, any},        {11023, "vvmiiis", V, 1, 0, 0},
        {11027, "i", O, 0, 0, 0},              {11028, "", I, 0, 0, 0},
        {11039, "avfmiiic", I, 1, 0, 0},       {11049, "vvfmiiiio", O, 0, 0, 0},
        {11050, "vrmiiiio", O, 0, 0, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.id);
        for (int c = 0; c < 3; ++c) {
            SCOPED_TRACE(c);
            WOR_gpst_CurrentWorld = c == 2 ? nullptr : World;
            // Earlier rows may have written the block, so it is rebuilt for each case. The seeded
            // point and normal are what 11011 and 11012 read back: 4 and -1.
            Last() = {};
            Last().st_HitPoint = {4, 0, 0};
            Last().st_HitNormal = {-1, 0, 0};
            int vectors = 0;
            On(c == 1 ? nullptr : Caster, [&](Builder &l) {
                for (const char *a = r.args; *a; ++a) {
                    // The first vector of a call is the start at the origin, a later one the
                    // direction along +x.
                    if (*a == 'v') Vector(l, vectors++ == 0 ? Vec{0, 0, 0} : Vec{1, 0, 0});
                    if (*a == 'r') Vector(l, {10, 0, 0});
                    if (*a == 'f') l.Float(10);
                    if (*a == 'm') l.Int(-1);
                    if (*a == 'M') l.Int(OBJ_C_IdentityFlag_ColMap);
                    if (*a == 'i' || *a == 'o') l.Int(0);
                    if (*a == 'c') l.Int(4);
                    if (*a == 'a') Array(l);
                    if (*a == 's') l.Local(kInt, kState);
                }
                l.Call(r.id);
            }, r.id != 11018);
            ExpectPushed(r.row, c == 0 ? r.plain : c == 1 ? r.none : r.noWorld);
        }
    }
}

} // namespace

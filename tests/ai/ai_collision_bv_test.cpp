// Collision built-ins of bounding volumes, overlap lists, position tests and
// the collision map, run as node lists on objects of the fixture's world.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "ai/AIref32.h"
#include "ai/builtins/AIcollision.h"
#include "engine/OBJects/OBJBoundingvolume.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORstruct.h"
#include "engine/WORld/WORworld.h"
#include "engine/collision/COLstruct.h"
#include "sdk/MATHs/MATHrand.h"
#include "collision_script_fixture.h"

namespace {


class CollisionBV : public CollisionScript {
protected:
    // An object at `at` with the box [min, max] about its translation (both copies kept).
    OBJ_tdst_GameObject *Box(Vec at, Vec min, Vec max) {
        OBJ_tdst_GameObject *o = ScriptObject(Instance());
        o->pst_Matrices[0].T = at;
        o->pst_Matrices[0].lType |= MATH_Ci_Translation;
        const float bv[12] = {min.x, min.y, min.z, max.x, max.y, max.z, min.x, min.y, min.z, max.x, max.y, max.z};
        std::memcpy(o->pst_BV, bv, sizeof bv);
        return o;
    }
    OBJ_tdst_GameObject *Sphere(Vec at, Vec centre, float radius) {
        OBJ_tdst_GameObject *o = Box(at, {0, 0, 0}, {0, 0, 0});
        const float bv[4] = {centre.x, centre.y, centre.z, radius};
        std::memcpy(o->pst_BV, bv, sizeof bv);
        OBJ_BV_SetMarker(o->pst_BV, OBJ_C_BV_Sphere);
        return o;
    }
    float FloatOn(OBJ_tdst_GameObject *object, int16_t id) {
        On(object, [&](Builder &l) { l.Call(id); });
        EXPECT_EQ(StackRow(), AI_C_Row_Float);
        return StackFloat();
    }
};

TEST_F(CollisionBV, halfExtentsAndCornersByVolumeKind) {
    OBJ_tdst_GameObject *box = Box({10, 0, 0}, {-1, -2, -3}, {1, 2, 3});
    OBJ_tdst_GameObject *ball = Sphere({0, 0, 0}, {7, 7, 7}, 5);
    EXPECT_FLOAT_EQ(FloatOn(box, 11201), 3.0f);
    EXPECT_FLOAT_EQ(FloatOn(box, 11207), 1.0f);
    EXPECT_FLOAT_EQ(FloatOn(ball, 11201), 5.0f);
    EXPECT_FLOAT_EQ(FloatOn(ball, 11207), 5.0f);
    ball->pst_BV[3] = 2;
    ExpectVec(VectorOn(ball, [](Builder &l) { l.Call(11203); }), {-2, -2, -2});
    ExpectVec(VectorOn(ball, [](Builder &l) { l.Call(11205); }), {2, 2, 2});
    box->pst_BV[6] = -9; // the getters read the kept copy
    ExpectVec(VectorOn(box, [](Builder &l) { l.Call(11203); }), {-9, -2, -3});
    ExpectVec(VectorOn(box, [](Builder &l) { l.Call(11205); }), {1, 2, 3});
}

TEST_F(CollisionBV, cornerSettersChangeBothCopiesOfABoxOnly) {
    OBJ_tdst_GameObject *box = Box({0, 0, 0}, {-1, -1, -1}, {1, 1, 1});
    const Vec outside{3, 0, 0};
    On(box, [&](Builder &l) {
        Vector(l, outside);
        l.Call(11117);
    });
    EXPECT_EQ(StackInt(), 0);
    On(box, [&](Builder &l) {
        Vector(l, {4, 2, 2});
        l.Call(11206);
    });
    EXPECT_EQ(AI_gi_StackLevel, 0) << "the setters push nothing";
    On(box, [&](Builder &l) {
        Vector(l, {-4, -3, -2});
        l.Call(11204);
    });
    const float want[12] = {-4, -3, -2, 4, 2, 2, -4, -3, -2, 4, 2, 2};
    EXPECT_EQ(std::memcmp(box->pst_BV, want, sizeof want), 0);
    EXPECT_EQ(IntOn(box, [&](Builder &l) {
                  Vector(l, outside);
                  l.Call(11117);
              }),
              1)
        << "the tests use the new corner at once";

    OBJ_tdst_GameObject *ball = Sphere({0, 0, 0}, {1, 2, 3}, 4);
    float before[12];
    std::memcpy(before, ball->pst_BV, sizeof before);
    for (int16_t id : {11204, 11206})
        On(ball, [&](Builder &l) {
            Vector(l, {9, 9, 9});
            l.Call(id);
        });
    EXPECT_EQ(std::memcmp(ball->pst_BV, before, sizeof before), 0);
}

TEST_F(CollisionBV, randomPointDrawsXThenYThenZFromTheEngineGenerator) {
    OBJ_tdst_GameObject *box = Box({10, 20, 30}, {-1, -2, -3}, {1, 2, 3});
    for (int middle : {1, 0}) {
        SCOPED_TRACE(middle);
        MATH_srand(77);
        float c1 = float(MATH_rand()) / 32767.0f, c2 = float(MATH_rand()) / 32767.0f;
        float c3 = middle ? 0.5f : float(MATH_rand()) / 32767.0f;
        const int next = MATH_rand();
        MATH_srand(77);
        Vec p = VectorOn(box, [&](Builder &l) { l.Int(middle).Call(11202); });
        ExpectVec(p, {9 + 2 * c1, 18 + 4 * c2, 27 + 6 * c3});
        EXPECT_EQ(MATH_rand(), next) << "draws made";
    }
    // A sphere's box is about its centre carried into the world.
    OBJ_tdst_GameObject *ball = Sphere({1, 1, 1}, {0, 0, 2}, 1);
    Vec p = VectorOn(ball, [](Builder &l) { l.Int(7).Call(11202); });
    EXPECT_FLOAT_EQ(p.z, 3.0f);
    EXPECT_GE(p.x, 0.0f);
    EXPECT_LE(p.x, 2.0f);
}

TEST_F(CollisionBV, positionTestsPutTheOtherObjectInsideOrTheObjectInsideTheOther) {
    OBJ_tdst_GameObject *big = Box({0, 0, 0}, {-5, -5, -5}, {5, 5, 5});
    OBJ_tdst_GameObject *small = Box({3, 0, 0}, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
    auto test = [&](OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *other, int16_t id) {
        return IntOn(object, [&](Builder &l) { l.Int(Word(other)).Call(id); });
    };
    EXPECT_EQ(test(big, small, 11110), 1) << "small's position in big's volume";
    EXPECT_EQ(test(big, small, 11111), 0) << "big's position in small's volume";
    EXPECT_EQ(test(small, big, 11111), 1);
    EXPECT_EQ(test(big, small, 11004), 1);
    EXPECT_EQ(test(big, nullptr, 11004), 0);
    EXPECT_EQ(test(big, Box({20, 0, 0}, {-1, -1, -1}, {1, 1, 1}), 11004), 0);
    small->ul_ControlFlags &= ~OBJ_C_ControlFlag_InActiveList;
    EXPECT_EQ(test(big, small, 11110), 0) << "both objects must be in the lists";
}

TEST_F(CollisionBV, overlapBuiltInsEnterTheBroadPhaseOnFirstUse) {
    WOR_gpst_CurrentWorld = World;
    ASSERT_NE(World->pst_BroadPhase, nullptr);
    OBJ_tdst_GameObject *a = Box({0, 0, 0}, {-1, -1, -1}, {1, 1, 1});
    OBJ_tdst_GameObject *b = Box({1, 0, 0}, {-1, -1, -1}, {1, 1, 1});
    OBJ_tdst_GameObject *c = Box({-1, 0, 0}, {-1, -1, -1}, {1, 1, 1});
    for (OBJ_tdst_GameObject *o : {a, b, c}) {
        OBJ_CreateDetectionList(o);
        o->ul_ControlFlags &= ~OBJ_C_ControlFlag_HasCobMap;
    }
    c->ul_IdentityFlags |= 0x4000; // the filter's mark
    EXPECT_EQ(IntOn(b, [](Builder &l) { l.Call(11000); }), 0) << "b alone in the broad phase";
    EXPECT_NE(b->ul_ControlFlags & OBJ_C_ControlFlag_HasCobMap, 0u);
    EXPECT_EQ(IntOn(c, [](Builder &l) { l.Call(11000); }), 1);
    EXPECT_EQ(IntOn(a, [](Builder &l) { l.Call(11000); }), 2);

    // Set mask, clear mask, kind (0: identity flags).
    EXPECT_EQ(IntOn(a, [](Builder &l) { l.Int(0x4000).Int(0).Int(0).Call(11001); }), Word(c));
    EXPECT_EQ(StackRow(), AI_C_Row_Object);
    EXPECT_EQ(IntOn(a, [](Builder &l) { l.Int(-1).Int(0x4000).Int(0).Call(11001); }), Word(b));
    EXPECT_EQ(IntOn(a, [](Builder &l) { l.Int(-1).Int(0).Int(0).Call(11001); }),
              int32_t(a->pst_Extended->pst_Collision->pst_Detection->pul_Entries[0]))
        << "the first in list order";
    EXPECT_EQ(IntOn(a, [](Builder &l) { l.Int(0x8000).Int(0).Int(0).Call(11001); }), 0);

    std::fill_n(Elements(), 12, 0xABCDu);
    EXPECT_EQ(IntOn(a, [](Builder &l) { Array(l), l.Int(0x8000).Int(0).Int(0).Call(11002); }), 0);
    EXPECT_EQ(Elements()[0], 0u) << "one closing 0";
    EXPECT_EQ(Elements()[1], 0xABCDu);
    const uint32_t *listed = a->pst_Extended->pst_Collision->pst_Detection->pul_Entries;
    const uint32_t first = listed[0], second = listed[1];
    EXPECT_EQ(IntOn(a, [](Builder &l) { Array(l), l.Int(-1).Int(0).Int(0).Call(11002); }), 2);
    EXPECT_EQ(std::vector<uint32_t>(Elements(), Elements() + 4), (std::vector<uint32_t>{first, second, 0, 0xABCDu}))
        << "in list order";

    // An array of two words holds one object and the closing 0.
    std::fill_n(Elements(), 12, 0xABCDu);
    SetArrayLength(2);
    EXPECT_EQ(IntOn(a, [](Builder &l) { Array(l), l.Int(-1).Int(0).Int(0).Call(11002); }), 1);
    EXPECT_EQ(std::vector<uint32_t>(Elements(), Elements() + 3), (std::vector<uint32_t>{first, 0, 0xABCDu}));
}

TEST_F(CollisionBV, collisionMapFlagsNeedIdentityFlag0x100) {
    OBJ_tdst_GameObject *o = Box({0, 0, 0}, {-1, -1, -1}, {1, 1, 1});
    COL_tdst_ColMap *map = OBJ_CreateCobMap(o);
    ASSERT_NE(map, nullptr);
    map->uc_Active = 0x0F;
    o->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_ColMap;
    EXPECT_EQ(IntOn(o, [](Builder &l) { l.Call(11303); }), 0) << "a map without the flag";
    On(o, [](Builder &l) { l.Int(0xF0).Int(0).Call(11302); });
    EXPECT_EQ(map->uc_Active, 0x0F);
    o->ul_IdentityFlags |= OBJ_C_IdentityFlag_ColMap;
    EXPECT_EQ(IntOn(o, [](Builder &l) { l.Call(11303); }), 0x0F);
    On(o, [](Builder &l) { l.Int(0x101).Int(0x03).Call(11302); });
    EXPECT_EQ(map->uc_Active, 0x0D) << "bit 0 named in both masks ends set; a byte";
    EXPECT_EQ(IntOn(o, [](Builder &l) { l.Call(11190); }), 0) << "no cob";
    COL_tdst_Cob cob{};
    cob.uc_Flags = 0x42;
    COL_tdst_Cob *cobs[1] = {&cob};
    COL_tdst_Cob **kept = map->dpst_Cob;
    const uint8_t keptCount = map->uc_NbCobs;
    map->dpst_Cob = cobs;
    map->uc_NbCobs = 1;
    EXPECT_EQ(IntOn(o, [](Builder &l) { l.Call(11190); }), 0x42);
    map->dpst_Cob = kept;
    map->uc_NbCobs = keptCount;
}

// Every ID of the family: what it takes, the row it pushes, and its result on
// an object without zones or collision record, on object 0 and with no current
// world. The arguments: o another object (at the same place), i 0, v the null
// vector, a the local array. Row 0: nothing pushed. No value: not checked.
TEST_F(CollisionBV, everyIdTakesItsArgumentsAndAnswersMissingThings) {
    struct Row {
        int16_t id;
        const char *args;
        int16_t row;
        std::optional<double> plain, none, noWorld;
    };
    const int16_t I = AI_C_Row_Int, F = AI_C_Row_Float, V = AI_C_Row_Vector, O = AI_C_Row_Object;
    const std::nullopt_t any = std::nullopt;
    const Row rows[] = {
        {11000, "", I, 0, 0, 0},          {11001, "iii", O, 0, 0, 0},     {11002, "aiii", I, 0, 0, 0},
        {11004, "o", I, 1, 0, 1},         {11110, "o", I, 1, 0, 1},       {11111, "o", I, 1, 0, 1},
        {11117, "v", I, 1, 0, 1},         {11190, "", I, 0, 0, 0},        {11201, "", F, 3, 0, 3},
        {11202, "i", V, any, 0, any},     {11203, "", V, -1, 0, -1},      {11204, "v", 0, any, any, any},
        {11205, "", V, 3, 0, 3},          {11206, "v", 0, any, any, any}, {11207, "", F, 1, 0, 1},
        {11302, "ii", 0, any, any, any},  {11303, "", I, 0, 0, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.id);
        for (int c = 0; c < 3; ++c) {
            SCOPED_TRACE(c);
            OBJ_tdst_GameObject *object = Box({0, 0, 0}, {-1, -2, -3}, {1, 2, 3});
            object->pst_BV[6] = object->pst_BV[7] = object->pst_BV[8] = -1;
            object->pst_BV[9] = object->pst_BV[10] = object->pst_BV[11] = 3;
            OBJ_tdst_GameObject *other = Box({0, 0, 0}, {-1, -1, -1}, {1, 1, 1});
            WOR_gpst_CurrentWorld = c == 2 ? nullptr : World;
            SetArrayLength(12);
            Elements()[0] = 0xABCDu;
            On(c == 1 ? nullptr : object, [&](Builder &l) {
                for (const char *a = r.args; *a; ++a) {
                    if (*a == 'o') l.Int(Word(other));
                    if (*a == 'i') l.Int(0);
                    if (*a == 'v') Vector(l, {0, 0, 0});
                    if (*a == 'a') Array(l);
                }
                l.Call(r.id);
            });
            ExpectPushed(r.row, c == 0 ? r.plain : c == 1 ? r.none : r.noWorld);
            if (r.id == 11002) {
                EXPECT_EQ(Elements()[0], 0u) << "the closing 0";
            }
        }
    }
}

} // namespace

// Collision built-ins on bounding volumes run through node lists: one table
// over every ID on a box, a sphere, a cylinder and object 0, then the writes
// and the random point.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "ai/AIref32.h"
#include "ai/builtins/AIcollision.h"
#include "engine/OBJects/OBJBoundingvolume.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/WORld/WORworld.h"
#include "engine/collision/COLstruct.h"
#include "script_fixture.h"
#include "sdk/MATHs/MATHrand.h"

namespace {

using datakit::NodeListBuilder;
using Vec = MATH_tdst_Vector;
using Object = OBJ_tdst_GameObject;
constexpr int16_t kObject = 40;
constexpr Vec kPosition = {10, 20, 30};

void Push(NodeListBuilder &l, Vec v) { l.Float(v.x).Float(v.y).Float(v.z).Call(6000); }

class VolumeBuiltIns : public ScriptFixture {
protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        WOR_gpst_CurrentWorld = World; // destroying the world clears it
        SelfInstance = Instance();
        Self = ScriptObject(SelfInstance);
        // Extents 2, 4 and 6; the copies differ, so a read of the wrong floats shows.
        Box = Placed({-1, -2, -3, 1, 2, 3, -1.5f, -2.5f, -3.5f, 1.5f, 2.5f, 3.5f}, OBJ_C_BV_AABBox);
        Sphere = Placed({0, 0, 1, 5, 0, 0}, OBJ_C_BV_Sphere);
        Cylinder = Placed({0, 1, 0, 2, 3, 0}, OBJ_C_BV_Cylinder);
    }

    Object *Placed(std::vector<float> volume, int type, Vec position = kPosition, uint32_t identity = 0) {
        Object *o = PlacedObject(OBJ_C_IdentityFlag_BaseObject | identity, position);
        std::memcpy(o->pst_BV, volume.data(), volume.size() * sizeof(float));
        if (type != OBJ_C_BV_AABBox) OBJ_BV_SetMarker(o->pst_BV, type);
        return o;
    }

    // Runs the arguments and the call on the target (none: object 0 as current object).
    void RunOn(Object *target, const std::function<void(NodeListBuilder &)> &args, int16_t id) {
        NodeListBuilder list;
        args(list);
        if (target) list.Constant(kObject, int32_t(Ref32::Of(target).ul_Word)).Keyword(2054);
        list.Call(id);
        RunAsTrack(SelfInstance, target ? Self : nullptr, list);
    }
    Vec Floats(const Object *o, int first) const {
        return {o->pst_BV[first], o->pst_BV[first + 1], o->pst_BV[first + 2]};
    }

    AI_tdst_Instance *SelfInstance = nullptr;
    Object *Self = nullptr, *Box = nullptr, *Sphere = nullptr, *Cylinder = nullptr;
};

// Every bounding-volume ID on each kind of volume and on object 0: the
// result pushed (a float, a vector or nothing) and the called pair given back.
TEST_F(VolumeBuiltIns, shouldAnswerForEveryVolumeKind) {
    struct Row {
        int16_t id;
        bool vector;
        Vec box, sphere, cylinder; // a float result in x
    } rows[] = {
        {11201, false, {3, 0, 0}, {5, 0, 0}, {2, 0, 0}},
        {11207, false, {1, 0, 0}, {5, 0, 0}, {2, 0, 0}},
        {11203, true, {-1.5f, -2.5f, -3.5f}, {-5, -5, -5}, {-2, -2, -2}},
        {11205, true, {1.5f, 2.5f, 3.5f}, {5, 5, 5}, {2, 2, 2}},
    };
    auto none = [](NodeListBuilder &) {};
    for (const Row &row : rows) {
        const std::string id = std::to_string(row.id);
        const std::pair<Object *, Vec> cases[] = {{Box, row.box}, {Sphere, row.sphere}, {Cylinder, row.cylinder},
                                                  {nullptr, {0, 0, 0}}};
        for (const auto &[object, want] : cases) {
            RunOn(object, none, row.id);
            ASSERT_EQ(AI_gi_StackLevel, 1) << id;
            EXPECT_EQ(StackRow(), row.vector ? AI_C_Row_Vector : AI_C_Row_Float) << id;
            if (row.vector)
                AI_Test_ExpectVec(StackVector(), want, id, 1e-5f);
            else
                EXPECT_NEAR(StackFloat(), want.x, 1e-6) << id;
            EXPECT_EQ(AI_gpst_CalledGameObject, object ? Self : nullptr) << id;
        }
    }
}

// 11204 and 11206 write both copies of a box's corner, so the tests use the
// new corner at once; a sphere, a cylinder and object 0 take nothing.
TEST_F(VolumeBuiltIns, shouldWriteBothCopiesOfABoxCorner) {
    for (int16_t id : {11204, 11206}) {
        for (Object *object : {Box, Sphere, Cylinder, static_cast<Object *>(nullptr)}) {
            std::vector<float> before = object ? std::vector<float>(object->pst_BV, object->pst_BV + 12)
                                               : std::vector<float>{};
            RunOn(object, [](NodeListBuilder &l) { Push(l, {-7, 8, -9}); }, id);
            EXPECT_EQ(AI_gi_StackLevel, 0) << id;
            if (!object || object == Box) continue;
            EXPECT_EQ(std::memcmp(before.data(), object->pst_BV, 12 * sizeof(float)), 0) << id;
        }
    }
    AI_Test_ExpectVec(Floats(Box, 0), {-7, 8, -9}, "minimum", 1e-5f);
    AI_Test_ExpectVec(Floats(Box, 6), {-7, 8, -9}, "minimum copy", 1e-5f);
    AI_Test_ExpectVec(Floats(Box, 3), {-7, 8, -9}, "maximum", 1e-5f);
    AI_Test_ExpectVec(Floats(Box, 9), {-7, 8, -9}, "maximum copy", 1e-5f);
}

// 11202 draws x, y and z from the shared generator; at middle height the
// point is at the exact middle of the world box and only two draws are made.
TEST_F(VolumeBuiltIns, shouldDrawARandomPointOfTheVolume) {
    auto fraction = [](int draw) { return float(draw) / 32767.0f; };
    struct Case {
        Object *object;
        int32_t middle;
        Vec low, size;
    } cases[] = {
        {Box, 1, {9, 18, 27}, {2, 4, 6}},
        {Box, 0, {9, 18, 27}, {2, 4, 6}},
        {Sphere, 0, {5, 15, 26}, {10, 10, 10}},
        {Cylinder, 1, {8, 19, 28}, {4, 4, 4}},
    };
    for (const Case &c : cases) {
        MATH_srand(7);
        int x = MATH_rand(), y = MATH_rand(), z = MATH_rand(), next = MATH_rand();
        MATH_srand(7);
        RunOn(c.object, [&c](NodeListBuilder &l) { l.Int(c.middle); }, 11202);
        ASSERT_EQ(AI_gi_StackLevel, 1);
        float fz = c.middle ? 0.5f : fraction(z);
        Vec want = {c.low.x + c.size.x * fraction(x), c.low.y + c.size.y * fraction(y), c.low.z + c.size.z * fz};
        AI_Test_ExpectVec(StackVector(), want, std::to_string(c.middle), 1e-5f);
        EXPECT_EQ(MATH_rand(), c.middle ? z : next) << c.middle;
    }
    Vec out;
    AI_EvalFunc_COLBVRandomPointGet_C(Box, 1, &out);
    EXPECT_EQ(out.z, 30.0f);
}

// The position tests and the volume overlap: Near stands inside the box with
// a small sphere that holds none of the box's position; Far stands away.
// 11110 and 11111 answer opposite questions on the same pair.
TEST_F(VolumeBuiltIns, shouldTestPositionsAndOverlapsOfVolumes) {
    Object *near = Placed({0, 0, 0, 0.1f, 0, 0}, OBJ_C_BV_Sphere, {10.5f, 20, 30});
    Object *far = Placed({0, 0, 0, 0.1f, 0, 0}, OBJ_C_BV_Sphere, {100, 20, 30});
    auto other = [](Object *o) {
        return [o](NodeListBuilder &l) { l.Constant(kObject, o ? int32_t(Ref32::Of(o).ul_Word) : 0); };
    };
    auto point = [](Vec p) { return [p](NodeListBuilder &l) { Push(l, p); }; };
    struct Case {
        const char *name;
        int16_t id;
        std::function<void(NodeListBuilder &)> args;
        int32_t onBox;
    } cases[] = {
        {"other's position in the box", 11110, other(near), 1},
        {"the box's position in the other", 11111, other(near), 0},
        {"far position in the box", 11110, other(far), 0},
        {"no other", 11110, other(nullptr), 0},
        {"point inside", 11117, point({10.9f, 21.9f, 32.9f}), 1},
        {"point on the face", 11117, point({11, 20, 30}), 0},
        {"volumes meet", 11004, other(near), 1},
        {"volumes apart", 11004, other(far), 0},
        {"object 0", 11004, other(nullptr), 0},
    };
    for (const Case &c : cases) {
        for (WOR_tdst_World *current : {World, static_cast<WOR_tdst_World *>(nullptr)}) {
            WOR_gpst_CurrentWorld = current;
            RunOn(Box, c.args, c.id);
            WOR_gpst_CurrentWorld = World;
            ASSERT_EQ(AI_gi_StackLevel, 1) << c.name;
            EXPECT_EQ(StackRow(), AI_C_Row_Int) << c.name;
            EXPECT_EQ(StackInt(), c.onBox) << c.name;
            EXPECT_EQ(AI_gpst_CalledGameObject, Self) << c.name;
        }
        RunOn(nullptr, c.args, c.id);
        ASSERT_EQ(AI_gi_StackLevel, 1) << c.name;
        EXPECT_EQ(StackInt(), 0) << c.name << " on object 0";
    }
    // Out of the active list an object holds no position and is in no volume.
    near->ul_ControlFlags &= ~OBJ_C_ControlFlag_InActiveList;
    EXPECT_EQ(AI_EvalFunc_COLBVTest_C(Box, near), 0);
    near->ul_ControlFlags |= OBJ_C_ControlFlag_InActiveList;
    EXPECT_EQ(AI_EvalFunc_COLBVTest_C(Box, near), 1);
}

// The collision map's active mask and first collision object's flags, only
// with identity 0x100.
TEST_F(VolumeBuiltIns, shouldReadAndChangeTheCollisionMapFlags) {
    Object *mapped = Placed({-1, -1, -1, 1, 1, 1}, OBJ_C_BV_AABBox, kPosition,
                            OBJ_C_IdentityFlag_ExtendedObject | OBJ_C_IdentityFlag_ColMap);
    COL_tdst_ColMap *map = OBJ_CreateCobMap(mapped);
    ASSERT_NE(map, nullptr);
    auto none = [](NodeListBuilder &) {};
    RunOn(mapped, [](NodeListBuilder &l) { l.Int(0x100 | 0x3).Int(0xF0); }, 11302);
    EXPECT_EQ(AI_gi_StackLevel, 0);
    EXPECT_EQ(map->uc_Active, 0x0F);
    RunOn(mapped, none, 11303);
    EXPECT_EQ(StackInt(), 0x0F);
    RunOn(mapped, none, 11190);
    EXPECT_EQ(StackInt(), 0) << "no collision object";
    COL_tdst_Cob cob{};
    cob.uc_Flags = 0x24;
    COL_tdst_Cob *cobs[] = {&cob};
    map->dpst_Cob = cobs;
    map->uc_NbCobs = 1;
    RunOn(mapped, none, 11190);
    EXPECT_EQ(StackInt(), 0x24);
    // Without identity 0x100 the map is there but not read or changed.
    mapped->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_ColMap;
    for (int16_t id : {11303, 11190}) {
        RunOn(mapped, none, id);
        EXPECT_EQ(StackInt(), 0) << id;
    }
    AI_EvalFunc_COLInstanceFlags_C(mapped, 0, 0xFF);
    EXPECT_EQ(map->uc_Active, 0x0F);
    AI_EvalFunc_COLInstanceFlags_C(nullptr, 0, 0xFF);
    EXPECT_EQ(AI_EvalFunc_COLInstanceFlagsGet_C(Box), 0);
    mapped->ul_IdentityFlags |= OBJ_C_IdentityFlag_ColMap;
    map->dpst_Cob = nullptr;
    map->uc_NbCobs = 0;
}

} // namespace

// Collision built-ins on bounding volumes run through node lists: one table
// over every ID on a box, a sphere, a cylinder and object 0, then the writes
// and the random point.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "ai/AIref32.h"
#include "ai/AIrun.h"
#include "ai/builtins/AIcollision.h"
#include "engine/OBJects/OBJBoundingvolume.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/WORld/WORworld.h"
#include "script_fixture.h"
#include "sdk/MATHs/MATHrand.h"

namespace {

using datakit::NodeListBuilder;
using Vec = MATH_tdst_Vector;
using Object = OBJ_tdst_GameObject;
constexpr int16_t kObject = 40;
constexpr Vec kPosition = {10, 20, 30};

void Push(NodeListBuilder &l, Vec v) { l.Float(v.x).Float(v.y).Float(v.z).Call(6000); }

void ExpectVec(const Vec &got, const Vec &want, const std::string &what) {
    EXPECT_NEAR(got.x, want.x, 1e-5) << what;
    EXPECT_NEAR(got.y, want.y, 1e-5) << what;
    EXPECT_NEAR(got.z, want.z, 1e-5) << what;
}

class VolumeBuiltIns : public ScriptFixture {
protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        SelfInstance = Instance();
        Self = ScriptObject(SelfInstance);
        // Extents 2, 4 and 6; the copies differ, so a read of the wrong floats shows.
        Box = Placed({-1, -2, -3, 1, 2, 3, -1.5f, -2.5f, -3.5f, 1.5f, 2.5f, 3.5f}, OBJ_C_BV_AABBox);
        Sphere = Placed({0, 0, 1, 5, 0, 0}, OBJ_C_BV_Sphere);
        Cylinder = Placed({0, 1, 0, 2, 3, 0}, OBJ_C_BV_Cylinder);
    }

    Object *Placed(std::vector<float> volume, int type) {
        Object *o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject);
        Matrix_SetIdentity(&o->pst_Matrices[0]);
        o->pst_Matrices[0].T = kPosition;
        o->pst_Matrices[0].lType |= MATH_Ci_Translation;
        std::memcpy(o->pst_BV, volume.data(), volume.size() * sizeof(float));
        if (type != OBJ_C_BV_AABBox) OBJ_BV_SetMarker(o->pst_BV, type);
        WOR_World_AddObject(World, o);
        WOR_AddObjectToLists(World, o);
        return o;
    }

    // Runs the arguments and the call on the target (none: object 0 as current object).
    void RunOn(Object *target, const std::function<void(NodeListBuilder &)> &args, int16_t id) {
        NodeListBuilder list;
        args(list);
        if (target) list.Constant(kObject, int32_t(Ref32::Of(target).ul_Word)).Keyword(2054);
        list.Call(id);
        AI_tdst_Function *function = Function(list);
        AI_gpst_CurrentInstance = AI_gpst_CalledInstance = SelfInstance;
        AI_gpst_CurrentGameObject = AI_gpst_CalledGameObject = target ? Self : nullptr;
        AI_gi_StackLevel = 0;
        SelfInstance->apst_TrackFunction[0] = function;
        SelfInstance->apst_TrackNode[0] = function->pst_Nodes;
        AI_RunFunction(function, &SelfInstance->apst_TrackNode[0], 0, 0);
    }
    Vec StackVector() const {
        Vec v;
        const uint8_t *cells = reinterpret_cast<const uint8_t *>(AI_gast_StackCells);
        std::memcpy(&v, cells + (AI_gi_StackLevel - 1) * AI_C_StackCellSize, 12);
        return v;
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
                ExpectVec(StackVector(), want, id);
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
    ExpectVec(Floats(Box, 0), {-7, 8, -9}, "minimum");
    ExpectVec(Floats(Box, 6), {-7, 8, -9}, "minimum copy");
    ExpectVec(Floats(Box, 3), {-7, 8, -9}, "maximum");
    ExpectVec(Floats(Box, 9), {-7, 8, -9}, "maximum copy");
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
        ExpectVec(StackVector(), want, std::to_string(c.middle));
        EXPECT_EQ(MATH_rand(), c.middle ? z : next) << c.middle;
    }
    Vec out;
    AI_EvalFunc_COLBVRandomPointGet_C(Box, 1, &out);
    EXPECT_EQ(out.z, 30.0f);
}

} // namespace

// Dynamics built-ins run through node lists: one table over every ID (the
// arguments taken, the kind of result, the called pair afterwards and the
// results on an object without dynamics, on object 0 and without a current
// world), then the behaviours the table cannot show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "ai/AIref32.h"
#include "ai/builtins/AIdynamics.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORworld.h"
#include "engine/collision/DYNpass.h"
#include "engine/collision/DYNrecord.h"
#include "engine/collision/DYNspeed.h"
#include "vector_maths_fixture.h"

namespace {

using datakit::NodeListBuilder;
using Vec = MATH_tdst_Vector;
using Object = OBJ_tdst_GameObject;

// The body every table row starts from: all four sub-records, mass 2, speed
// (3, 4, 0), turn smoothing 0x400.
constexpr uint32_t kBodyFlags = DYN_C_Active | DYN_C_Created | DYN_C_HasForces | DYN_C_HasRotation |
                                DYN_C_HasBounce | DYN_C_HasConstraint | 0x400;
static_assert(kBodyFlags == 0x80230444u);
constexpr Vec kBodyPosition = {10, 20, 30};
constexpr Vec kBarePosition = {-1, -2, -3};


DYN_tdst_Dynamics *Dyn(Object *o) { return AI_EvalFunc_DYNGet_C(o); }

Vec Speed(Object *o) {
    Vec v;
    AI_DYNSpeedVectorGet(Dyn(o), &v);
    return v;
}

// A result a row expects: nothing, an integer, a float or a vector.
struct Result {
    enum Kind { None, Int, Float, Vector } kind = None;
    int32_t i = 0;
    Vec v{};
    static Result N() { return {}; }
    static Result I(int64_t n) { return {Int, int32_t(uint32_t(n)), {}}; }
    static Result F(float f) { return {Float, 0, {f, 0, 0}}; }
    static Result V(float x, float y, float z) { return {Vector, 0, {x, y, z}}; }
};
using R = Result;
const R kZero3 = R::V(0, 0, 0);

class DynamicsBuiltIns : public ScriptFixture {
protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        WOR_gpst_CurrentWorld = World; // destroying the world clears it
        SelfInstance = Instance();
        Self = ScriptObject(SelfInstance, OBJ_C_IdentityFlag_Dyna);
        Body = PlacedObject(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Dyna, kBodyPosition);
        Bare = PlacedObject(OBJ_C_IdentityFlag_BaseObject, kBarePosition);
        Prepare(Body, 1.0f);
        Prepare(Self, 10.0f);
    }

    // The standard body; the current object's values are those times ten where
    // it matters, so that a read of the wrong one shows.
    static void Prepare(Object *o, float k) {
        DYN_tdst_Dynamics *dyn = Dyn(o);
        DYN_SetFlags(dyn, kBodyFlags, dyn->ul_DynFlags);
        dyn->f_InvMass = 0.5f;
        dyn->st_Momentum = {6, 8, 0};
        dyn->f_SpeedLimit = 20;
        dyn->f_GravitySpeedLimit = 30;
        dyn->f_CollisionParam = 0;
        dyn->st_StopPoint = {0, 0, 0};
        dyn->f_ProbeLength = 0.3f;
        dyn->st_ProbeDir = {0, 0, -1};
        *dyn->pst_Forces = {{0, 0, -10}, {1, 0, 0}, {0, 2, 0}, {0.5f, 0.25f, 0.125f}, 0};
        DYN_tdst_Rotation *r = dyn->pst_Rotation;
        r->ul_Flags = 0x1;
        r->st_Rotation = {0.1f, 0.2f, 0.3f};
        r->st_RotationAcc = {k, 2 * k, 3 * k};
        r->f_Limit = 5 * k;
        r->st_CentreOfMass = {0, 0, 0.5f};
        *dyn->pst_Bounce = {0.25f, 0.75f, 0.5f, 0.6f, 0};
        DYN_ConstraintInit(dyn->pst_Constraint);
        dyn->pst_Constraint->st_Direction = {0, 1, 0};
        Matrix_SetIdentity(&o->pst_Matrices[0]);
        o->pst_Matrices[0].T = kBodyPosition;
        o->pst_Matrices[0].lType |= MATH_Ci_Translation;
    }

    // Runs the list on the current object (none for object 0).
    void RunOn(Object *current, const std::function<void(NodeListBuilder &)> &build) {
        NodeListBuilder list;
        build(list);
        RunAsTrack(SelfInstance, current, list);
    }
    void RunOnBody(const std::function<void(NodeListBuilder &)> &build) { RunOn(Self, build); }
    // A call of the built-in on the target, named right before the call: the
    // built-ins that make the arguments give the called pair back.
    static void CallOn(NodeListBuilder &l, Object *target, int16_t id) {
        if (target) l.Constant(kObject, int32_t(Ref32::Of(target).ul_Word)).Keyword(2054);
        l.Call(id);
    }
    void On(NodeListBuilder &l, int16_t id) const { CallOn(l, Body, id); }

    int32_t RunInt(const std::function<void(NodeListBuilder &)> &build) {
        RunOnBody(build);
        EXPECT_EQ(AI_gi_StackLevel, 1);
        return StackInt();
    }

    // The stack holds exactly the expected result.
    void ExpectResult(const Result &want, const std::string &what) {
        if (want.kind == R::None) {
            EXPECT_EQ(AI_gi_StackLevel, 0) << what;
            return;
        }
        ASSERT_EQ(AI_gi_StackLevel, 1) << what;
        switch (want.kind) {
        case R::Int:
            EXPECT_EQ(StackRow(), AI_C_Row_Int) << what;
            EXPECT_EQ(StackInt(), want.i) << what;
            break;
        case R::Float:
            EXPECT_EQ(StackRow(), AI_C_Row_Float) << what;
            EXPECT_NEAR(StackFloat(), want.v.x, 1e-4) << what;
            break;
        default:
            EXPECT_EQ(StackRow(), AI_C_Row_Vector) << what;
            AI_Test_ExpectVec(StackVector(), want.v, what);
        }
    }

    AI_tdst_Instance *SelfInstance = nullptr;
    Object *Self = nullptr, *Body = nullptr, *Bare = nullptr;
};

// Every dynamics ID once: its arguments, the result on the standard body (and
// what it changed), without dynamics and on object 0. Each also runs without
// a current world (the same result: none of them looks beyond its object) and
// gives the called pair back to the current pair. 10026, 10027 and 10030 work
// on the current object, so naming another object, or one without dynamics,
// changes nothing of their answer.
TEST_F(DynamicsBuiltIns, shouldTakeTheirArgumentsAndAnswerForEveryId) {
    struct Row {
        int16_t id;
        std::function<void(NodeListBuilder &)> args;
        Result onBody;
        std::function<void(DYN_tdst_Dynamics *body, DYN_tdst_Dynamics *self)> effect;
        Result without, onNone;
    };
    using D = DYN_tdst_Dynamics *;
    auto none = [](NodeListBuilder &) {};
    auto vec = [](Vec v) { return [v](NodeListBuilder &l) { Push(l, v); }; };
    auto num = [](float f) { return [f](NodeListBuilder &l) { l.Float(f); }; };
    auto nothing = [](D, D) {};
    const R n = R::N(), i0 = R::I(0), f0 = R::F(0);
    const Row rows[] = {
        // Main record.
        {10055, none, R::I(kBodyFlags), nothing, i0, i0},
        {10003, [](NodeListBuilder &l) { l.Int(0x8).Float(1024.5f); }, R::I(0x8023004C),
         [](D b, D) { EXPECT_EQ(b->ul_DynFlags, 0x8023004Cu); }, i0, R::I(-1)},
        {10004, none, R::I(1), [](D b, D) { EXPECT_EQ(b->ul_DynFlags, kBodyFlags); }, i0, i0},
        {10005, none, R::I(1), [](D b, D) { EXPECT_EQ(b->ul_DynFlags, kBodyFlags & ~DYN_C_Active); }, R::I(1), R::I(1)},
        {10015, none, R::I(0x400), nothing, i0, i0},
        {10016, [](NodeListBuilder &l) { l.Int(0xFFFFF800); }, n,
         [](D b, D) { EXPECT_EQ(b->ul_DynFlags, (kBodyFlags & ~0xC00u) | 0x800u); }, n, n},
        {10001, vec({1, 2, 3}), R::I(1), [](D b, D) { AI_Test_ExpectVec(b->st_Momentum, {2, 4, 6}, "10001"); }, i0, i0},
        {10002, none, R::V(3, 4, 0), nothing, kZero3, kZero3},
        {10011, none, R::F(5), nothing, f0, f0},
        {10012, num(10), n, [](D b, D) { AI_Test_ExpectVec(b->st_Momentum, {12, 16, 0}, "10012"); }, n, n},
        {10043, vec({1, 2, 3}), n, [](D b, D) { AI_Test_ExpectVec(b->st_Momentum, {2, 4, 0}, "10043"); }, n, n},
        {10049, none, n, [](D b, D) { AI_Test_ExpectVec(b->st_Momentum, {0, -10, 0}, "10049"); }, n, n},
        {10022, [](NodeListBuilder &l) { l.Int(4); }, R::I(1),
         [](D b, D) {
             EXPECT_EQ(b->f_InvMass, 0.25f);
             AI_Test_ExpectVec(b->st_Momentum, {6, 8, 0}, "10022");
         },
         i0, i0},
        {10023, none, R::F(2), nothing, f0, f0},
        {10014, num(7), n,
         [](D b, D) {
             EXPECT_EQ(b->f_SpeedLimit, 7.0f);
             EXPECT_EQ(b->f_GravitySpeedLimit, 7.0f);
         },
         n, n},
        {10040, num(11), n,
         [](D b, D) {
             EXPECT_EQ(b->f_SpeedLimit, 11.0f);
             EXPECT_EQ(b->f_GravitySpeedLimit, 30.0f);
         },
         n, n},
        {10042, num(12), n,
         [](D b, D) {
             EXPECT_EQ(b->f_SpeedLimit, 20.0f);
             EXPECT_EQ(b->f_GravitySpeedLimit, 12.0f);
         },
         n, n},
        {10013, none, R::F(20), nothing, f0, f0},
        {10039, none, R::F(20), nothing, f0, f0},
        {10041, none, R::F(30), nothing, f0, f0},
        {10047, num(0.6f), n, [](D b, D) { EXPECT_EQ(b->f_CollisionParam, 0.6f); }, n, n},
        {10048, vec({1, 2, 3}), n, [](D b, D) { AI_Test_ExpectVec(b->st_StopPoint, {1, 2, 3}, "10048"); }, n, n},
        {10051, num(0.1f), n, [](D b, D) { EXPECT_EQ(b->f_ProbeLength, 0.1f); }, n, n},
        {10053, none, R::F(0.3f), nothing, f0, f0},
        {10052, vec({0, 1, 0}), n, [](D b, D) { AI_Test_ExpectVec(b->st_ProbeDir, {0, 1, 0}, "10052"); }, n, n},
        {10054, none, R::V(0, 0, -1), nothing, kZero3, kZero3},
        // k = -ln(|6 / (5 - 6)| / 11) x mass / time; F = (1, 0, 0) x 6 x k / mass.
        {10000, [](NodeListBuilder &l) { Push(l, {6, 0, 0}); l.Int(1); }, R::I(1),
         [](D b, D) {
             float k = -std::log(6.0f / 11.0f) * 2.0f;
             EXPECT_NEAR(b->pst_Forces->st_Friction.x, k, 1e-5);
             AI_Test_ExpectVec(b->pst_Forces->st_ForceB, {6 * k * 0.5f, 0, 0}, "10000");
         },
         i0, i0},
        {10024, [](NodeListBuilder &l) { Push(l, {10, 20, 30}); l.Float(5); }, n,
         [](D b, D) {
             AI_Test_ExpectVec(b->pst_Forces->st_ForceB, {0, 0, 0}, "10024 force");
             AI_Test_ExpectVec(b->pst_Forces->st_Friction, {0, 0, 0}, "10024 friction");
             EXPECT_EQ(b->f_SpeedLimit, DYN_C_NoLimit);
             // Straight up 5 and back: sqrt(2 x 5 x 10) = 10, times the mass.
             AI_Test_ExpectVec(b->st_Momentum, {0, 0, 20}, "10024 launch");
         },
         n, n},
        // Forces sub-record.
        {10006, vec({0, 0, -20}), n,
         [](D b, D) { AI_Test_ExpectVec(b->pst_Forces->st_Gravity, {0, 0, -20}, "10006"); }, n, n},
        {10057, none, R::V(0, 0, -10), nothing, kZero3, kZero3},
        {10007, vec({5, 0, 0}), n,
         [](D b, D) { AI_Test_ExpectVec(b->pst_Forces->st_ForceB, {5, 0, 0}, "10007"); }, n, n},
        {10008, vec({0, 5, 0}), n,
         [](D b, D) { AI_Test_ExpectVec(b->pst_Forces->st_ForceC, {0, 5, 0}, "10008"); }, n, n},
        {10050, none, R::V(0, 2, 0), nothing, kZero3, kZero3},
        {10010, num(0.7f), R::I(1), [](D b, D) { EXPECT_EQ(b->pst_Forces->st_Friction.x, 0.7f); }, i0, i0},
        {10021, none, R::F(0.5f), nothing, f0, f0},
        {10019, vec({0.1f, 0.2f, 0.3f}), R::I(1),
         [](D b, D) { AI_Test_ExpectVec(b->pst_Forces->st_Friction, {0.1f, 0.2f, 0.3f}, "10019"); }, i0, i0},
        {10020, none, R::V(0.5f, 0.25f, 0.125f), nothing, kZero3, kZero3},
        {10009, num(4), R::I(1), [](D b, D) { EXPECT_EQ(b->pst_Forces->st_Friction.x, 0.25f); }, i0, i0},
        // Rotation sub-record.
        {10058, [](NodeListBuilder &l) { l.Int(0x4).Int(0x1); }, n,
         [](D b, D) { EXPECT_EQ(b->pst_Rotation->ul_Flags, 0x4u); }, n, n},
        {10027, vec({1, 1, 1}), n,
         [](D b, D s) {
             AI_Test_ExpectVec(s->pst_Rotation->st_Rotation, {1, 1, 1}, "10027 current");
             AI_Test_ExpectVec(b->pst_Rotation->st_Rotation, {0.1f, 0.2f, 0.3f}, "10027 called");
         },
         n, n},
        {10028, none, R::V(0.1f, 0.2f, 0.3f), nothing, kZero3, kZero3},
        {10025, vec({4, 5, 6}), n,
         [](D b, D) { AI_Test_ExpectVec(b->pst_Rotation->st_RotationAcc, {4, 5, 6}, "10025"); }, n, n},
        {10026, none, R::V(10, 20, 30), nothing, R::V(10, 20, 30), kZero3},
        {10029, num(9), n, [](D b, D) { EXPECT_EQ(b->pst_Rotation->f_Limit, 9.0f); }, n, n},
        {10030, none, R::F(50), nothing, R::F(50), f0},
        // Arm (1, 0, 0) from the centre of mass, force (0, 1, 0): the rotation grows by (0, 0, 1).
        {10056, [](NodeListBuilder &l) { Push(l, {1, 0, 0.5f}); Push(l, {0, 1, 0}); }, n,
         [](D b, D) { AI_Test_ExpectVec(b->pst_Rotation->st_Rotation, {0.1f, 0.2f, 1.3f}, "10056"); }, n, n},
        // Surface-response sub-record.
        {10033, num(0.9f), n, [](D b, D) { EXPECT_EQ(b->pst_Bounce->f_Bounce, 0.9f); }, n, n},
        {10034, none, R::F(0.25f), nothing, f0, f0},
        {10031, num(0.1f), n, [](D b, D) { EXPECT_EQ(b->pst_Bounce->f_Slide, 0.1f); }, n, n},
        {10032, none, R::F(0.75f), nothing, f0, f0},
        {10037, num(0.3f), n, [](D b, D) { EXPECT_EQ(b->pst_Bounce->f_SlopeLimit, 0.3f); }, n, n},
        {10038, none, R::F(0.5f), nothing, f0, f0},
        {10035, num(0.8f), n, [](D b, D) { EXPECT_EQ(b->pst_Bounce->f_SlopeLimit2, 0.8f); }, n, n},
        {10036, none, R::F(0.6f), nothing, f0, f0},
        {10046, [](NodeListBuilder &l) { l.Int(3); }, n, [](D b, D) { EXPECT_EQ(b->pst_Bounce->f_Spare, 3.0f); }, n, n},
        // Constraint sub-record.
        {10017, [](NodeListBuilder &l) { Push(l, {1, 0, 0}); Push(l, {2, 0, 0}); }, n,
         [](D b, D) {
             DYN_tdst_Constraint *c = b->pst_Constraint;
             EXPECT_EQ(c->uc_Type, DYN_C_ConstraintSegment);
             AI_Test_ExpectVec(c->st_A, {1, 0, 0}, "10017 A");
             AI_Test_ExpectVec(c->st_B, {2, 0, 0}, "10017 B");
             AI_Test_ExpectVec(c->st_C, {0, 0, 0}, "10017 C");
             EXPECT_EQ(c->f_Param, 0.0f);
         },
         n, n},
        {10018, [](NodeListBuilder &l) { Push(l, {1, 0, 0}); Push(l, {2, 0, 0}); Push(l, {3, 0, 0}); l.Int(2); }, n,
         [](D b, D) {
             DYN_tdst_Constraint *c = b->pst_Constraint;
             EXPECT_EQ(c->uc_Type, DYN_C_ConstraintCurve);
             AI_Test_ExpectVec(c->st_A, {1, 0, 0}, "10018 A");
             AI_Test_ExpectVec(c->st_B, {2, 0, 0}, "10018 B");
             AI_Test_ExpectVec(c->st_C, {3, 0, 0}, "10018 C");
             EXPECT_EQ(c->f_Param, 2.0f);
         },
         n, n},
        {10045, none, R::V(0, 1, 0), nothing, kZero3, kZero3},
        // Upright position: the standard body stands upright; the object without
        // dynamics gives its own position.
        {11189, none, R::V(10, 20, 30), nothing, R::V(-1, -2, -3), kZero3},
    };
    std::vector<int16_t> seen;
    for (const Row &row : rows) {
        const std::string id = std::to_string(row.id);
        seen.push_back(row.id);
        Object *target = Body;
        auto call = [&](NodeListBuilder &l) {
            row.args(l);
            CallOn(l, target, row.id);
        };
        Prepare(Body, 1.0f);
        Prepare(Self, 10.0f);
        RunOn(Self, call);
        ExpectResult(row.onBody, id + " on a body");
        EXPECT_EQ(AI_gpst_CalledGameObject, Self) << id;
        EXPECT_EQ(AI_gpst_CalledInstance, SelfInstance) << id;
        row.effect(Dyn(Body), Dyn(Self));

        Prepare(Body, 1.0f);
        Prepare(Self, 10.0f);
        WOR_tdst_World *world = WOR_gpst_CurrentWorld;
        WOR_gpst_CurrentWorld = nullptr;
        RunOn(Self, call);
        WOR_gpst_CurrentWorld = world;
        ExpectResult(row.onBody, id + " without a current world");
        row.effect(Dyn(Body), Dyn(Self));

        Prepare(Self, 10.0f);
        target = Bare;
        RunOn(Self, call);
        ExpectResult(row.without, id + " without dynamics");
        EXPECT_EQ(AI_gpst_CalledGameObject, Self) << id;

        target = nullptr;
        RunOn(nullptr, call);
        ExpectResult(row.onNone, id + " on object 0");
        EXPECT_EQ(AI_gpst_CalledGameObject, nullptr) << id;
    }
    // Every ID of the group but 10044, and 11189.
    std::sort(seen.begin(), seen.end());
    std::vector<int16_t> all;
    for (int16_t id = 10000; id <= 10058; ++id)
        if (id != 10044) all.push_back(id);
    all.push_back(11189);
    EXPECT_EQ(seen, all);
}

TEST_F(DynamicsBuiltIns, shouldChangeOnlyTheTurnSmoothingBits) {
    // Flags 0x1 to 0x4 together, a word DYN_SetFlags would never leave: kept as they are.
    Dyn(Body)->ul_DynFlags = 0x80000800u | 0xF;
    RunOnBody([this](NodeListBuilder &l) { l.Int(0x400); On(l, 10016); });
    EXPECT_EQ(Dyn(Body)->ul_DynFlags, 0x80000400u | 0xF);
    EXPECT_EQ(RunInt([this](NodeListBuilder &l) { On(l, 10015); }), 0x400);
}

TEST_F(DynamicsBuiltIns, shouldAttachForcesAndAnswerTheComputedFlagWord) {
    DYN_tdst_Dynamics *dyn = Dyn(Body);
    DYN_SetFlags(dyn, DYN_C_DefaultFlags, dyn->ul_DynFlags);
    ASSERT_EQ(dyn->pst_Forces, nullptr);
    EXPECT_EQ(RunInt([this](NodeListBuilder &l) {
                  l.Int(0x4).Int(0);
                  On(l, 10003);
              }),
              int32_t(DYN_C_DefaultFlags | 0x4));
    EXPECT_EQ(dyn->ul_DynFlags, (DYN_C_DefaultFlags | 0x4) & ~DYN_C_NoForces);
    ASSERT_NE(dyn->pst_Forces, nullptr);
    AI_Test_ExpectVec(dyn->pst_Forces->st_Friction, {1, 0, 0}, "a new forces sub-record");
    // Clearing the flag frees it; a gravity set then has nowhere to go.
    RunOnBody([this](NodeListBuilder &l) { l.Int(0).Int(0x4); On(l, 10003); });
    EXPECT_EQ(dyn->pst_Forces, nullptr);
    EXPECT_EQ(dyn->ul_DynFlags, DYN_C_DefaultFlags);
    RunOnBody([this](NodeListBuilder &l) {
        Push(l, {0, 0, -9});
        On(l, 10006); On(l, 10057);
    });
    AI_Test_ExpectVec(StackVector(), {0, 0, 0}, "gravity without forces");
    // 10005 then 10004: the switch of the dynamics pass goes off and on again.
    RunOnBody([this](NodeListBuilder &l) { On(l, 10005); });
    EXPECT_FALSE(dyn->ul_DynFlags & DYN_C_Active);
    EXPECT_EQ(RunInt([this](NodeListBuilder &l) { On(l, 10004); }), 1);
    EXPECT_TRUE(dyn->ul_DynFlags & DYN_C_Active);
}

TEST_F(DynamicsBuiltIns, shouldKeepTheMomentumWhenTheMassChanges) {
    DYN_tdst_Dynamics *dyn = Dyn(Body);
    dyn->f_InvMass = 1.0f;
    dyn->st_Momentum = {4, 0, 0};
    EXPECT_EQ(RunInt([this](NodeListBuilder &l) { l.Float(2); On(l, 10022); }), 1);
    AI_Test_ExpectVec(Speed(Body), {2, 0, 0}, "mass 2");
    // No mass without a finite positive inverse is taken: the record stays.
    for (float mass : {0.0f, -1.0f, 1e-40f, NAN}) {
        EXPECT_EQ(RunInt([this, mass](NodeListBuilder &l) { l.Float(mass); On(l, 10022); }), 0) << mass;
        EXPECT_EQ(dyn->f_InvMass, 0.5f) << mass;
    }
    // A resting object stays at rest whatever length its speed is given.
    dyn->st_Momentum = {0, 0, 0};
    RunOnBody([this](NodeListBuilder &l) { l.Float(3); On(l, 10012); });
    AI_Test_ExpectVec(dyn->st_Momentum, {0, 0, 0}, "at rest");
}

TEST_F(DynamicsBuiltIns, shouldSetTheSpeedWithoutItsGravityPartOnlyWhenGravityCounts) {
    DYN_tdst_Dynamics *dyn = Dyn(Body);
    struct Case {
        const char *name;
        uint32_t extraFlags;
        Vec gravity;
        Vec speed;
    } cases[] = {
        {"gravity counted", 0, {0, 0, -10}, {1, 2, 0}},
        {"flag 0x40000", DYN_C_NoGravity, {0, 0, -10}, {1, 2, 3}},
        {"tiny gravity", 0, {0, 0, -0.0001f}, {1, 2, 3}},
        {"sideways gravity", 0, {-4, 0, 0}, {0, 2, 3}},
    };
    for (const Case &c : cases) {
        DYN_SetFlags(dyn, kBodyFlags | c.extraFlags, dyn->ul_DynFlags);
        dyn->pst_Forces->st_Gravity = c.gravity;
        RunOnBody([this](NodeListBuilder &l) {
            Push(l, {1, 2, 3});
            On(l, 10043);
        });
        AI_Test_ExpectVec(Speed(Body), c.speed, c.name);
    }
}

TEST_F(DynamicsBuiltIns, shouldLeaveAGapOfOneEleventhAfterTheApproachTime) {
    DYN_tdst_Dynamics *dyn = Dyn(Body);
    dyn->f_InvMass = 1.0f;
    dyn->pst_Forces->st_Gravity = {0, 0, 0};
    dyn->pst_Forces->st_ForceC = {0, 0, 0};
    dyn->st_Momentum = {1, 0, 0};
    EXPECT_EQ(RunInt([this](NodeListBuilder &l) {
                  Push(l, {5.5f, 0, 0});
                  l.Float(2); On(l, 10000);
              }),
              1);
    // The pass's closed-form friction over the whole time in one step.
    DYN_ApplyForces(dyn, 2.0f, dyn->ul_DynFlags);
    EXPECT_NEAR(5.5f - Speed(Body).x, 0.5f, 1e-4);
    // A target of the current speed's length has no finite answer: the
    // sub-record keeps its values and the result is as usual.
    DYN_tdst_Forces kept = *dyn->pst_Forces;
    dyn->st_Momentum = {3, 4, 0};
    for (float time : {1.0f, 0.0f}) {
        EXPECT_EQ(RunInt([this, time](NodeListBuilder &l) {
                      Push(l, {0, time == 0.0f ? 6.0f : 5.0f, 0});
                      l.Float(time); On(l, 10000);
                  }),
                  1);
        EXPECT_EQ(std::memcmp(dyn->pst_Forces, &kept, sizeof kept), 0) << time;
    }
    // Without flag 0x4 nothing is stored, even while the sub-record stays.
    dyn->ul_DynFlags &= ~DYN_C_HasForces;
    EXPECT_EQ(RunInt([this](NodeListBuilder &l) {
                  Push(l, {9, 0, 0});
                  l.Float(1); On(l, 10000);
              }),
              0);
    EXPECT_EQ(std::memcmp(dyn->pst_Forces, &kept, sizeof kept), 0);
}

// The launch speed of 10024 carries the body from its start to the target
// under its gravity alone, through the apex.
TEST_F(DynamicsBuiltIns, shouldJumpThroughTheApexToTheTarget) {
    DYN_tdst_Dynamics *dyn = Dyn(Body);
    struct Case {
        const char *name;
        Vec gravity, target;
        float apex;
        float top; // height of the apex above the start, along the up direction
    } cases[] = {
        {"higher target, negative apex", {0, 0, -10}, {14, 20, 35}, -3, 5},
        {"higher target", {0, 0, -10}, {14, 20, 35}, 2, 7},
        {"lower target", {0, 0, -10}, {16, 28, 25}, 2, 2},
        {"sideways gravity", {-10, 0, 0}, {13, 24, 30}, 1, 4},
    };
    const Vec start = kBodyPosition;
    for (const Case &c : cases) {
        Prepare(Body, 1.0f);
        dyn->pst_Forces->st_Gravity = c.gravity;
        RunOnBody([this, &c](NodeListBuilder &l) {
            Push(l, c.target);
            l.Float(c.apex); On(l, 10024);
        });
        Vec v = Speed(Body), g = c.gravity, up;
        float G = Vec3_Length(&g);
        Vec3_ScaledCopy(&up, &g, -1.0f / G);
        // The upward speed reaches the apex: v_up^2 = 2 G top.
        float vUp = Vec3_Dot(&v, &up);
        EXPECT_NEAR(vUp * vUp, 2 * G * c.top, 1e-3) << c.name;
        // Rise to the apex, fall to the target; the path then ends on the target.
        Vec d;
        Vec3_Sub(&d, &c.target, &start);
        float fall = c.top - Vec3_Dot(&d, &up);
        float t = (std::sqrt(c.top) + std::sqrt(fall)) * std::sqrt(2.0f / G);
        Vec end;
        Vec3_AddScaled(&end, &start, &v, t);
        Vec3_AddScaled(&end, &end, &g, 0.5f * t * t);
        AI_Test_ExpectVec(end, c.target, c.name, 2e-3f);
    }
    // Without flight time (apex 0, a target level with the start) or without
    // gravity the record stays as it was.
    for (Vec gravity : {Vec{0, 0, -10}, Vec{0, 0, 0}}) {
        Prepare(Body, 1.0f);
        dyn->pst_Forces->st_Gravity = gravity;
        RunOnBody([this](NodeListBuilder &l) {
            Push(l, {15, 20, 30});
            l.Float(0); On(l, 10024);
        });
        AI_Test_ExpectVec(dyn->st_Momentum, {6, 8, 0}, "no jump");
        AI_Test_ExpectVec(dyn->pst_Forces->st_ForceB, {1, 0, 0}, "no jump");
        EXPECT_EQ(dyn->f_SpeedLimit, 20.0f);
    }
}

TEST_F(DynamicsBuiltIns, shouldReadAndWriteTheForcesAsTheirFlagsSay) {
    DYN_tdst_Dynamics *dyn = Dyn(Body);
    // The friction coefficient is the first float of the friction vector.
    RunOnBody([this](NodeListBuilder &l) {
        Push(l, {0.7f, 0.1f, 0.2f});
        On(l, 10019); On(l, 10021);
    });
    ASSERT_EQ(AI_gi_StackLevel, 2);
    EXPECT_EQ(StackInt(2), 1);
    EXPECT_NEAR(StackFloat(1), 0.7f, 1e-6);
    // A record that lost flag 0x4 but kept its sub-record: 10007 still writes
    // ForceB, 10008 and the others leave it alone.
    dyn->ul_DynFlags &= ~DYN_C_HasForces;
    RunOnBody([this](NodeListBuilder &l) {
        Push(l, {5, 0, 0});
        On(l, 10007);
        Push(l, {0, 5, 0});
        On(l, 10008);
        Push(l, {0, 0, -3});
        On(l, 10006);
        l.Float(0.9f); On(l, 10010);
    });
    AI_Test_ExpectVec(dyn->pst_Forces->st_ForceB, {5, 0, 0}, "ForceB");
    AI_Test_ExpectVec(dyn->pst_Forces->st_ForceC, {0, 2, 0}, "ForceC");
    AI_Test_ExpectVec(dyn->pst_Forces->st_Gravity, {0, 0, -10}, "gravity");
    EXPECT_NEAR(dyn->pst_Forces->st_Friction.x, 0.7f, 1e-6);
    ASSERT_EQ(AI_gi_StackLevel, 1);
    EXPECT_EQ(StackInt(), 0);
    // A top speed of 0 has no finite friction: nothing changes.
    dyn->ul_DynFlags |= DYN_C_HasForces;
    EXPECT_EQ(RunInt([this](NodeListBuilder &l) { l.Float(0); On(l, 10009); }), 0);
    EXPECT_NEAR(dyn->pst_Forces->st_Friction.x, 0.7f, 1e-6);
}

TEST_F(DynamicsBuiltIns, shouldTurnTheForceArmIntoWorldAxes) {
    DYN_tdst_Rotation *r = Dyn(Body)->pst_Rotation;
    // At the centre of mass a force turns nothing.
    RunOnBody([this](NodeListBuilder &l) {
        Push(l, {0, 0, 0.5f});
        Push(l, {3, 4, 5});
        On(l, 10056);
    });
    AI_Test_ExpectVec(r->st_Rotation, {0.1f, 0.2f, 0.3f}, "at the centre");
    // A body turned a quarter about z and scaled 2: the local arm (1, 0, 0)
    // becomes (0, 2, 0) in the world; with the force (1, 0, 0) the rotation
    // grows by (0, 2, 0) x (1, 0, 0) = (0, 0, -2).
    MATH_tdst_Matrix &m = Body->pst_Matrices[0];
    Matrix_SetRotationZ(&m, 1.5707964f, false);
    Matrix_SetUniformScale(&m, 2.0f);
    RunOnBody([this](NodeListBuilder &l) {
        Push(l, {1, 0, 0.5f});
        Push(l, {1, 0, 0});
        On(l, 10056);
    });
    AI_Test_ExpectVec(r->st_Rotation, {0.1f, 0.2f, -1.7f}, "turned and scaled");
}

// 11189: the object's origin after the turn that sets it upright about its
// centre of mass (0, 0, 0.5): each case names the turn its branch chooses.
// The turned matrix keeps the centre of mass where it was and, but for the
// tilted case, stands upright.
TEST_F(DynamicsBuiltIns, shouldGiveThePositionAfterTurningUpright) {
    constexpr float kQuarter = 1.5707964f, kHalf = 3.1415927f;
    constexpr Vec kX = {1, 0, 0}, kY = {0, 1, 0};
    // Rows whose vertical components are (0.6, 0.6, 0.529): |xz| equal to |yz|,
    // both above |zz|.
    constexpr float p = 0.6f, q = 0.52915026f, r = 0.70710678f, qr = 0.37416574f, pr = 0.84852814f;
    struct Case {
        const char *name;
        Vec i, j, k;
        Vec axis;
        float angle;
        bool upright;
    } cases[] = {
        {"upright", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, kX, 0, true},
        {"on its back", {1, 0, 0}, {0, -1, 0}, {0, 0, -1}, kX, kHalf, true},
        {"X up", {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}, kY, kQuarter, true},
        {"X down", {0, 0, -1}, {0, 1, 0}, {1, 0, 0}, kY, -kQuarter, true},
        {"Y up", {1, 0, 0}, {0, 0, 1}, {0, -1, 0}, kX, -kQuarter, true},
        {"Y down", {1, 0, 0}, {0, 0, -1}, {0, 1, 0}, kX, kQuarter, true},
        {"X and Y alike", {r, qr, p}, {-r, qr, p}, {0, -pr, q}, kX, -kQuarter, false},
    };
    MATH_tdst_Matrix &m = Body->pst_Matrices[0];
    const Vec centre = {0, 0, 0.5f};
    for (const Case &c : cases) {
        Matrix_SetRow(&m, 0, &c.i);
        Matrix_SetRow(&m, 1, &c.j);
        Matrix_SetRow(&m, 2, &c.k);
        m.lType |= MATH_Ci_Rotation;
        RunOnBody([this](NodeListBuilder &l) { On(l, 11189); });
        ASSERT_EQ(AI_gi_StackLevel, 1) << c.name;
        MATH_tdst_Matrix turn, turned;
        Matrix_SetIdentity(&turn);
        Matrix_RotationAroundPoint(&turn, &centre, &c.axis, c.angle, nullptr, true);
        Matrix_SetIdentity(&turned);
        Matrix_Mul(&turned, &turn, &m);
        AI_Test_ExpectVec(StackVector(), turned.T, c.name);
        Vec worldCentre, turnedCentre;
        Matrix_TransformVertex(&worldCentre, &m, &centre);
        Matrix_TransformVertex(&turnedCentre, &turned, &centre);
        AI_Test_ExpectVec(turnedCentre, worldCentre, std::string(c.name) + " centre");
        if (c.upright) {
            EXPECT_NEAR(turned.Kz, 1.0f, 1e-5) << c.name;
        }
    }
    // Without the rotation sub-record: the position.
    DYN_SetFlags(Dyn(Body), kBodyFlags & ~DYN_C_HasRotation, Dyn(Body)->ul_DynFlags);
    RunOnBody([this](NodeListBuilder &l) { On(l, 11189); });
    AI_Test_ExpectVec(StackVector(), kBodyPosition, "without rotation");
}

// The standard body turns at 0.374 rad/s ({0.1, 0.2, 0.3}) and moves at 5 m/s
// (momentum {6, 8, 0} at inverse mass 0.5).
TEST_F(DynamicsBuiltIns, shouldTellWhetherTheRigidBodyMovesOffItsSupport) {
    struct Case {
        const char *name;
        float turnLimit, speedLimit;
        int32_t unstable;
    } cases[] = {
        {"below both limits", 1.0f, 10.0f, 0},
        {"turning faster", 0.3f, 10.0f, 1},
        {"moving faster", 1.0f, 4.0f, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AI_EvalFunc_DYNBodyUnstable_C(Body, c.turnLimit, c.speedLimit), c.unstable) << c.name;
    EXPECT_EQ(AI_EvalFunc_DYNBodyUnstable_C(Bare, 0.0f, 0.0f), 0);
    EXPECT_EQ(AI_EvalFunc_DYNBodyUnstable_C(nullptr, 0.0f, 0.0f), 0);

    EXPECT_EQ(AI_EvalFunc_DYNBodyAtRest_C(Body), 0);
    Dyn(Body)->pst_Rotation->st_Rotation = {0, 0, 0};
    EXPECT_EQ(AI_EvalFunc_DYNBodyAtRest_C(Body), 0) << "still moving";
    Dyn(Body)->st_Momentum = {0, 0, 0};
    EXPECT_EQ(AI_EvalFunc_DYNBodyAtRest_C(Body), 1);
    Dyn(Body)->pst_Rotation->st_Rotation = {0, 0, 0.01f};
    EXPECT_EQ(AI_EvalFunc_DYNBodyAtRest_C(Body), 0) << "still turning";
    EXPECT_EQ(AI_EvalFunc_DYNBodyAtRest_C(Bare), 1);
}

TEST_F(DynamicsBuiltIns, shouldSettleOnlyABodyOnTheGround) {
    DYN_tdst_Dynamics *dyn = Dyn(Body);
    dyn->ul_DynFlags &= ~(DYN_C_OnGround | DYN_C_Active);
    EXPECT_EQ(AI_EvalFunc_DYNBodySettle_C(Body), 0);
    AI_Test_ExpectVec(dyn->pst_Rotation->st_Rotation, {0.1f, 0.2f, 0.3f}, "in the air");
    EXPECT_FALSE(dyn->ul_DynFlags & DYN_C_Active);
    dyn->ul_DynFlags |= DYN_C_OnGround;
    EXPECT_EQ(AI_EvalFunc_DYNBodySettle_C(Body), 1);
    AI_Test_ExpectVec(dyn->pst_Rotation->st_Rotation, {0, 0, 0}, "on the ground");
    AI_Test_ExpectVec(dyn->pst_Rotation->st_RotationAcc, {0, 0, 0}, "its acceleration");
    EXPECT_TRUE(dyn->ul_DynFlags & DYN_C_Active);
    EXPECT_EQ(AI_EvalFunc_DYNBodySettle_C(Bare), 0);
}

// The snap ends where the upright position query said, upright, its centre of
// mass kept; an upright body and an object without a body stay as they are.
TEST_F(DynamicsBuiltIns, shouldSnapTheBodyUprightWhereTheQuerySays) {
    MATH_tdst_Matrix &m = Body->pst_Matrices[0];
    const Vec i = {0, 0, 1}, j = {0, 1, 0}, k = {-1, 0, 0}, centre = {0, 0, 0.5f};
    Matrix_SetRow(&m, 0, &i);
    Matrix_SetRow(&m, 1, &j);
    Matrix_SetRow(&m, 2, &k);
    m.lType |= MATH_Ci_Rotation;
    Vec expected, worldCentre, snappedCentre;
    AI_EvalFunc_DYNUprightPositionGet_C(Body, &expected);
    Matrix_TransformVertex(&worldCentre, &m, &centre);
    AI_EvalFunc_DYNBodySnapUpright_C(Body);
    AI_Test_ExpectVec(m.T, expected, "position");
    EXPECT_NEAR(m.Kz, 1.0f, 1e-5);
    Matrix_TransformVertex(&snappedCentre, &m, &centre);
    AI_Test_ExpectVec(snappedCentre, worldCentre, "centre of mass");
    const MATH_tdst_Matrix upright = m;
    AI_EvalFunc_DYNBodySnapUpright_C(Body);
    AI_Test_ExpectVec(m.T, upright.T, "already upright");
    EXPECT_FLOAT_EQ(m.Kz, upright.Kz);

    MATH_tdst_Matrix &bare = Bare->pst_Matrices[0];
    Matrix_SetRow(&bare, 2, &k);
    const MATH_tdst_Matrix before = bare;
    AI_EvalFunc_DYNBodySnapUpright_C(Bare);
    EXPECT_EQ(std::memcmp(&bare, &before, sizeof bare), 0) << "without a body";
}

// 10026, 10027 and 10030 and the twins of the first two act on the current
// object whatever object the call or the twin names.
TEST_F(DynamicsBuiltIns, shouldWorkOnTheCurrentObjectForTheContextBuiltIns) {
    RunOnBody([this](NodeListBuilder &l) {
        Push(l, {4, 4, 4});
        On(l, 10027);
    });
    AI_Test_ExpectVec(Dyn(Self)->pst_Rotation->st_Rotation, {4, 4, 4}, "10027 current");
    AI_Test_ExpectVec(Dyn(Body)->pst_Rotation->st_Rotation, {0.1f, 0.2f, 0.3f}, "10027 called");

    AI_gpst_CurrentGameObject = Self;
    AI_gpst_CurrentInstance = SelfInstance;
    AI_gpst_CalledGameObject = Body;
    AI_gpst_CalledInstance = nullptr;
    Vec v = {7, 7, 7};
    AI_EvalFunc_DYNExtVecSet_C(Body, &v);
    AI_Test_ExpectVec(Dyn(Self)->pst_Rotation->st_Rotation, {7, 7, 7}, "twin set");
    EXPECT_EQ(AI_gpst_CalledGameObject, Self);
    EXPECT_EQ(AI_gpst_CalledInstance, SelfInstance);
    AI_gpst_CalledGameObject = Body;
    AI_EvalFunc_DYNExtVec2Get_C(Body, &v);
    AI_Test_ExpectVec(v, {10, 20, 30}, "twin get");
    EXPECT_EQ(AI_gpst_CalledGameObject, Self);
    // The other twins act on their argument and leave the context alone.
    AI_gpst_CalledGameObject = Body;
    AI_EvalFunc_DYNExtVecGet_C(Body, &v);
    AI_Test_ExpectVec(v, {0.1f, 0.2f, 0.3f}, "twin on its argument");
    EXPECT_EQ(AI_gpst_CalledGameObject, Body);
    EXPECT_EQ(AI_EvalFunc_DYNFlagsSetMask_C(nullptr, 1, 0), -1);
    EXPECT_EQ(AI_EvalFunc_DYNFlagsSetMask_C(Bare, 1, 0), 0);
}

} // namespace

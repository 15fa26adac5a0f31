// The object registry's grab and break queries: which edge in front of the
// actor is grabbed and what the registry leaves for the hero, the kinds of
// listed objects, and the breakables a moving segment breaks.
#include "IOListManagerLayout.h"
#include "BreakableLayout.h"
#include "IO_BoxLayout.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/objects/Breakable.h"
#include "logic/objects/IOBox.h"
#include "logic/objects/IOListManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "support/hero_test_world.h"

namespace {

using IOS = SlotsIOListManager;

constexpr uint32_t kRegistryKey = 0xb60024a9, kBoxModelKey = 0xb6002471;
constexpr uint32_t kPushEdge = 0x100, kPullEdge = 0x100000, kLeverEdge = 0x80;
constexpr MATH_tdst_Vector kTowardHero{0.0f, -1.0f, 0.0f};

class RegistryGrab : public HeroTestWorld {
  protected:
    void SetUp() override {
        HeroTestWorld::SetUp();
        registry = ModelObject<SlotsIOListManager>(kRegistryKey);
        // The hero stands at the origin facing +y: the grab box spans 1 m ahead at 0.8-1.2 m up.
        PlaceHero({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    }
    AI_tdst_Instance *List() const { return AI_InstanceOf(registry); }
    OBJ_tdst_GameObject *Find(float standOff = 0.6f) {
        OBJ_tdst_GameObject *found = reinterpret_cast<OBJ_tdst_GameObject *>(1);
        IOList_fn_oFindGrabbable(registry, &found, hero, standOff);
        return found;
    }
    // An edge across the sight at arm height (1 m up), y ahead, from x0 to x1.
    OBJ_tdst_GameObject *Edge(uint32_t flags, float y, float x0, float x1, const MATH_tdst_Vector &v = kTowardHero,
                              AI_tdst_Model *model = nullptr) {
        return EventLine(flags, {x0, y, 1.0f}, {x1, y, 1.0f}, v, model);
    }
    void List(int32_t n, OBJ_tdst_GameObject *object, int32_t kind) {
        IOS::mt_Objects(List(), n) = AIModel_Ref(object);
        IOS::mt_ObjectKinds(List(), n) = kind;
        if (IOS::mi_ObjectCount(List()) <= n) IOS::mi_ObjectCount(List()) = n + 1;
    }

    OBJ_tdst_GameObject *registry = nullptr;
};

TEST_F(RegistryGrab, nearTiesGoToTheNearerMiddleWhoseDistanceIsKept) {
    // a: nearest point 1.118 away, middle 1.346; b: 1.141 (a near tie), middle 1.151;
    // c: 1.05, which is no tie with b's kept middle distance (0.101 apart) and beats it.
    OBJ_tdst_GameObject *a = Edge(kPushEdge, 0.5f, -2.0f, 0.5f);
    OBJ_tdst_GameObject *b = Edge(kPushEdge, 0.55f, 0.0f, 0.3f);
    OBJ_tdst_GameObject *c = Edge(kPullEdge, 0.3202f, 0.0f, -3.0f);
    EXPECT_EQ(Find(), c);
    ASSERT_EQ(AI_EvalFunc_COLLineEvtCountGet_C(1), 3);
    ASSERT_EQ(AI_EvalFunc_COLLineEvtOwnerGet_C(1, 0), a) << "the set keeps the lines' order";
    ASSERT_EQ(AI_EvalFunc_COLLineEvtOwnerGet_C(1, 1), b);
    // The push point stands the stand-off distance out from the edge's middle, at the actor's height.
    AI_Test_ExpectVec(IOS::mv_GrabPoint(List()), {-1.5f, 0.3202f - 0.6f, 0.0f}, "grab point");
    AI_Test_ExpectVec(IOS::mv_GrabDirection(List()), {0.0f, 1.0f, 0.0f}, "grab direction");
    EXPECT_FLOAT_EQ(IOS::mf_GrabLength(List()), 3.0f);
    MATH_tdst_Vector point, direction;
    IOList_fn_vGetGrabPoint(registry, &point);
    IOList_fn_vGetGrabDirection(registry, &direction);
    AI_Test_ExpectVec(point, IOS::mv_GrabPoint(List()), "read back");
    AI_Test_ExpectVec(direction, IOS::mv_GrabDirection(List()), "read back");
}

// A push edge is stood off by the distance the caller gives, whatever its
// length: a 1 m edge stood off by its length would leave the hero out of the
// box hold's 1 m reach, which lets go at once.
TEST_F(RegistryGrab, aPushEdgeIsStoodOffByTheGivenDistanceNotItsLength) {
    OBJ_tdst_GameObject *edge = Edge(kPushEdge, 0.5f, -0.5f, 0.5f);
    for (const float standOff : {0.6f, 0.9f}) {
        EXPECT_EQ(Find(standOff), edge);
        AI_Test_ExpectVec(IOS::mv_GrabPoint(List()), {0.0f, 0.5f - standOff, 0.0f}, "grab point");
        EXPECT_FLOAT_EQ(IOS::mf_GrabLength(List()), 1.0f);
    }
}

TEST_F(RegistryGrab, aNearTieWithAFartherMiddleKeepsTheFirstEdge) {
    OBJ_tdst_GameObject *b = Edge(kPushEdge, 0.55f, 0.0f, 0.3f);
    Edge(kPushEdge, 0.5f, -2.0f, 0.5f); // nearer by 0.023, its middle farther
    EXPECT_EQ(Find(), b);
}

TEST_F(RegistryGrab, anEdgeMustFaceTheSightUnlessItIsALever) {
    const struct {
        uint32_t flags;
        float vy;
        bool taken;
    } cases[] = {{kPushEdge, -0.5f, false}, {kPushEdge, -0.51f, true}, {kLeverEdge, -0.5f, true},
                 {kLeverEdge, 1.0f, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.flags << " " << c.vy);
        OBJ_tdst_GameObject *edge = Edge(c.flags, 0.5f, -0.2f, 0.4f, {-0.8660254f, c.vy, 0.0f});
        EXPECT_EQ(Find(), c.taken ? edge : nullptr);
        const MATH_tdst_Vector far{0.0f, 50.0f, 0.0f}; // out of the next case's box
        AI_EvalFunc_OBJPosSet_C(edge, &far);
    }
}

TEST_F(RegistryGrab, aLeverGrabsAtItsTypeFactorAndKeepsThePreviousLength) {
    IOS::mf_GrabLength(List()) = 7.0f;
    // From (0.5, 0.5) along -x: the grab point 1.2 m on, at x = -0.7, left of the hero.
    OBJ_tdst_GameObject *lever = Edge(kLeverEdge, 0.5f, 0.5f, -1.5f, {1.0f, 0.0f, 0.0f});
    EXPECT_EQ(Find(), lever);
    AI_Test_ExpectVec(IOS::mv_GrabPoint(List()), {-0.7f, 0.5f, 1.0f}, "grab point");
    // The line's vector points away from the grab point's side (H.x < 0): kept.
    AI_Test_ExpectVec(IOS::mv_GrabDirection(List()), {1.0f, 0.0f, 0.0f}, "grab direction");
    EXPECT_FLOAT_EQ(IOS::mf_GrabLength(List()), 7.0f);
}

TEST_F(RegistryGrab, aLeverDirectionTurnsAgainstTheGrabPointsSide) {
    OBJ_tdst_GameObject *lever = Edge(kLeverEdge, 0.5f, -0.5f, 1.5f, {1.0f, 0.0f, 0.0f}); // grab at x = 0.5
    EXPECT_EQ(Find(), lever);
    AI_Test_ExpectVec(IOS::mv_GrabDirection(List()), {-1.0f, 0.0f, 0.0f}, "negated");
}

TEST_F(RegistryGrab, aLeverGrabPointStraightAboveTheActorGrabsNothing) {
    IOS::mv_GrabPoint(List()) = {1.0f, 2.0f, 3.0f};
    IOS::mv_GrabDirection(List()) = {1.0f, 0.0f, 0.0f};
    IOS::mf_GrabLength(List()) = 4.0f;
    // The lever's grab distance of 1.2 along the line: the grab point (0, 0, 1).
    EventLine(kLeverEdge, {0.0f, 1.2f, 1.0f}, {0.0f, -1.0f, 1.0f}, {1.0f, 0.0f, 0.0f});
    EXPECT_EQ(Find(), nullptr);
    AI_Test_ExpectVec(IOS::mv_GrabPoint(List()), {0, 0, 0}, "zeroed");
    AI_Test_ExpectVec(IOS::mv_GrabDirection(List()), {0, 0, 0}, "zeroed");
    EXPECT_EQ(IOS::mf_GrabLength(List()), 0.0f);
}

TEST_F(RegistryGrab, aBoxThatRefusesIsNeverChosen) {
    // A physics box that is sliding refuses; at rest it is taken.
    AI_tdst_Model *boxModel = AI_InstanceOf(ModelObject<SlotsIO_Box>(0))->pst_Model;
    BindModel(kBoxModelKey, boxModel);
    OBJ_tdst_GameObject *box = Edge(kPushEdge, 0.2f, -0.2f, 0.2f, kTowardHero, boxModel);
    OBJ_tdst_GameObject *wall = Edge(kPushEdge, 0.9f, -0.2f, 0.2f);
    SlotsIO_Box::mi_PhysicsBox(AI_InstanceOf(box)) = 1;
    SlotsIO_Box::mi_BoxState(AI_InstanceOf(box)) = IO_Box_C_Sliding;
    EXPECT_EQ(Find(), wall);
    SlotsIO_Box::mi_BoxState(AI_InstanceOf(box)) = IO_Box_C_AtRest;
    EXPECT_EQ(Find(), box);
}

TEST_F(RegistryGrab, noActorOrNoEdgeZeroesTheGrabWords) {
    for (bool actor : {false, true}) {
        SCOPED_TRACE(actor);
        IOS::mv_GrabPoint(List()) = {1.0f, 2.0f, 3.0f};
        IOS::mv_GrabDirection(List()) = {1.0f, 0.0f, 0.0f};
        IOS::mf_GrabLength(List()) = 4.0f;
        const uint32_t traces = AIModel_gul_TraceCount;
        OBJ_tdst_GameObject *found = hero;
        IOList_fn_oFindGrabbable(registry, &found, actor ? hero : nullptr, 0.6f);
        EXPECT_EQ(found, nullptr);
        AI_Test_ExpectVec(IOS::mv_GrabPoint(List()), {0, 0, 0}, "zeroed");
        AI_Test_ExpectVec(IOS::mv_GrabDirection(List()), {0, 0, 0}, "zeroed");
        EXPECT_EQ(IOS::mf_GrabLength(List()), 0.0f);
        EXPECT_EQ(AIModel_gul_TraceCount - traces, actor ? 0u : 1u);
        if (!actor) {
            EXPECT_STREQ(AIModel_LastTrace(), "AI Error: Invalid Actor");
        }
    }
}

TEST_F(RegistryGrab, kindsAreThoseOfListedObjectsOnly) {
    OBJ_tdst_GameObject *a = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0, 0, 0});
    OBJ_tdst_GameObject *b = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0, 0, 0});
    OBJ_tdst_GameObject *stranger = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0, 0, 0});
    List(0, a, 1);
    List(1, b, 14);
    int32_t kind = -1;
    IOList_fn_iGetObjectKind(registry, &kind, b);
    EXPECT_EQ(kind, 14);
    IOList_fn_iGetObjectKind(registry, &kind, stranger);
    EXPECT_EQ(kind, 0);
    IOList_fn_iGetObjectKind(registry, &kind, nullptr);
    EXPECT_EQ(kind, 0);
    IOListManager::IOList_fn_GetObjectType(registry, &kind, AIModel_Ref(a));
    EXPECT_EQ(kind, 1);
}

TEST_F(RegistryGrab, theSegmentBreaksBreakablesStrictlyInsideTheirReach) {
    // Unit-radius breakables at the origin; the segment runs along y at x = a.
    // 1.2 r^2 = 1.2f exactly at a = 1.09544516 (a^2 rounds to it).
    constexpr float kExact = 1.09544516f;
    ASSERT_EQ(kExact * kExact, 1.2f * 1.0f * 1.0f);
    AI_tdst_Model *breakableModel = AI_InstanceOf(ModelObject<SlotsBreakable>(0))->pst_Model;
    const struct {
        float a;
        int32_t kind;
        bool breaks;
    } cases[] = {{kExact, 10, false}, {1.09f, 10, true}, {1.09f, 1, false}, {0.0f, 9, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " kind " << c.kind);
        OBJ_tdst_GameObject *breakable = Obstacle({0.0f, 0.0f, 0.0f}, breakableModel);
        ASSERT_EQ(AI_EvalFunc_COLBVRadiusGet_C(breakable), 1.0f);
        IOS::mi_ObjectCount(List()) = 0;
        List(0, nullptr, 10); // an empty entry is skipped
        List(1, breakable, c.kind);
        const MATH_tdst_Vector from{c.a, -5.0f, 0.0f}, to{c.a, 5.0f, 0.0f};
        IOList_fn_BreakAlongSegment(registry, &from, &to);
        int32_t broken = -1;
        Breakable_fn_bIsBroken(breakable, &broken);
        EXPECT_EQ(broken, c.breaks ? 1 : 0);
    }
}

} // namespace

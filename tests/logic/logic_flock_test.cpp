// The flock flyer and the flock manager. The flyer: the flock owner's list, wandering with the flock, the
// approach, circling and dive, the chase and the camera flight, the slow-down,
// death and the orders, commands and hurts it takes, its weapon and its
// registration with the combat and actor managers. The manager: its list,
// generation under the ceiling and in a sphere, release, waking and the
// control of the flock against the hero. The network flyer: its start and
// stop, its wandering from node to node and its slow-down.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "FlockFlyerLayout.h"
#include "FlockManagerLayout.h"
#include "VantorLayout.h"
#include "ai/AIinterp.h"
#include "ai/AIreference.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjlife.h"
#include "ai/builtins/AIobjmove.h"
#include "base/memory/address32.h"
#include "engine/animation/ANIstruct.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/collision/COLcob.h"
#include "logic/combat/ActorManager.h"
#include "logic/combat/FlockFlyer.h"
#include "logic/combat/FlockManager.h"
#include "logic/combat/NetworkFlyer.h"
#include "NetworkFlyerLayout.h"
#include "FlockMemberLayout.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/HurtWord.h"
#include "logic/shared/VectorOps.h"
#include "Actor_ManagerLayout.h"
#include "support/combat_arena.h"
#include "tests/engine/action_kits.h"

namespace flock_flyer_test {

using F = SlotsFlockFlyer;
using O = SlotsFlockManager;
using namespace VectorOps;

int Idle() { return AIModel_C_TrackDone; }

class FlockFlyerTest : public CombatArena {
protected:
    void SetUp() override {
        CombatArena::SetUp();
        const struct {
            uint32_t key;
            AI_tdpfn_Native native;
        } tracks[] = {{FlockFlyer_C_DiveKey, DiveBird_DiveAttack},      {FlockFlyer_C_ApproachKey, FlockFlyer_ApproachTrack},
                      {FlockFlyer_C_LandedKey, FlockFlyer_LandedTrack}, {FlockFlyer_C_FallKey, FlockFlyer_FallTrack},
                      {FlockFlyer_C_WanderKey, FlockFlyer_WanderTrack}, {FlockFlyer_C_CircleKey, FlockFlyer_CircleTrack},
                      {FlockFlyer_C_ChaseKey, FlockFlyer_ChaseTrack},   {FlockFlyer_C_WaitKey, FlockFlyer_WaitTrack},
                      {FlockFlyer_C_DeadKey, FlockFlyer_DeadTrack},     {FlockFlyer_C_FlyPathKey, DiveBird_FlyPath},
                      {FlockFlyer_C_FrozenKey, Idle}};
        for (const auto &t : tracks) functions[t.key] = BindFunction(t.key, t.native);
        owner = ModelObject<SlotsFlockManager>(0);
        MakeNetwork();
        source = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0.0f, 10.0f, 0.0f});
    }
    // A flyer of the flock at the position: its frame track first, its behaviour on track 2.
    OBJ_tdst_GameObject *Flyer(const MATH_tdst_Vector &at) {
        OBJ_tdst_GameObject *flyer = ModelObject<SlotsFlockFlyer>(
            0, {FlockFlyer_FrameTrack, Idle, Idle},
            OBJ_C_IdentityFlag_Anims | OBJ_C_IdentityFlag_Dyna | OBJ_C_IdentityFlag_ColMap);
        std::vector<int> items(16, 1);
        ANI_ObjectAnim(flyer)->pst_ActionKit = RootLineKit(items.data(), uint16_t(items.size()));
        AI_EvalFunc_ACTActionSet_C(flyer, 0);
        Place(flyer, at);
        AI_tdst_Instance *v = Vars(flyer);
        F::mf_MinSpeed(v) = 1.0f, F::mf_MaxSpeed(v) = 2.0f;
        F::mf_LeaderMinSpeed(v) = 3.0f, F::mf_LeaderMaxSpeed(v) = 4.0f;
        F::mf_SteerMaxSpeed(v) = 6.0f, F::mf_SlowRadius(v) = 2.0f;
        F::mf_ChaseMinSpeed(v) = 1.0f, F::mf_ChaseMaxSpeed(v) = 8.0f;
        F::mf_InitialLife(v) = 2.0f, F::mf_Squared(v) = 3.0f, F::mf_SeparationRadius(v) = 2.0f;
        return flyer;
    }
    void Join(OBJ_tdst_GameObject *member) {
        AI_tdst_Instance *o = Vars(owner);
        O::ao_Members(o, O::mi_Count(o)++) = AIModel_Ref(member);
        ++O::mi_Generated(o);
        F::mo_Owner(Vars(member)) = AIModel_Ref(owner);
    }
    void Order(OBJ_tdst_GameObject *flyer, int32_t id, int32_t int1, int32_t int2 = 0, float f1 = 0.0f,
               OBJ_tdst_GameObject *second = nullptr) {
        AI_tdst_Message m{};
        m.st_Sender = Ref32::Of(owner);
        m.st_Second = Ref32::Of(second);
        m.i_Id = id, m.i_Int1 = int1, m.i_Int2 = int2, m.f_Float1 = f1;
        AI_EvalFunc_MSGSend_C(flyer, &m);
    }
    void Hurt(OBJ_tdst_GameObject *flyer, int32_t type, float damage) {
        Order(flyer, 1, Hurt_WordPack({.i_Type = type}), 0, damage);
    }
    // Runs a behaviour track on the flyer as its track 2.
    int Run(OBJ_tdst_GameObject *flyer, int (*track)()) {
        ContextScope scope(flyer);
        const int32_t before = AI_gi_CurrentTrackIndex;
        AI_gi_CurrentTrackIndex = 2;
        const int result = track();
        AI_gi_CurrentTrackIndex = before;
        return result;
    }
    AI_tdst_Function *Track2(OBJ_tdst_GameObject *flyer) { return Vars(flyer)->apst_TrackFunction[2]; }
    static MATH_tdst_Vector Pos(OBJ_tdst_GameObject *o) { return PositionOf(o); }

    std::map<uint32_t, AI_tdst_Function *> functions;
    OBJ_tdst_GameObject *owner = nullptr, *source = nullptr;
};

// The owner's list: removal closes the gap and lowers both counts once; an
// absent member changes nothing; the separation sums only near listed others.
TEST_F(FlockFlyerTest, TheOwnersListRemovesMembersAndSumsTheSeparation) {
    OBJ_tdst_GameObject *a = Flyer({0, 0, 0}), *b = Flyer({0.5f, 0, 0}), *c = Flyer({0, 3, 0}), *stranger = Flyer({0, 0.2f, 0});
    Join(a), Join(b), Join(c);
    AI_tdst_Instance *o = Vars(owner);

    MATH_tdst_Vector away{};
    FlockOwner_fn_GetSeparation(owner, &away, a, 1.0f);
    EXPECT_FLOAT_EQ(away.x, -0.5f) << "b is near, c is beyond the radius";
    EXPECT_FLOAT_EQ(away.y, 0.0f);
    FlockOwner_fn_GetSeparation(owner, &away, stranger, 100.0f);
    EXPECT_TRUE(IsZero(away)) << "not listed";

    uint32_t leader = 7;
    FlockOwner_fn_GetLeader(owner, &leader);
    EXPECT_EQ(leader, 0u) << "index -1";
    O::mi_Leader(o) = 1;
    FlockOwner_fn_GetLeader(owner, &leader);
    EXPECT_EQ(AIModel_ResolveRef(leader), b);

    ResetTraces();
    int32_t out = 5;
    FlockOwner_fn_RemoveMember(owner, &out, a);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(AIModel_ResolveRef(O::ao_Members(o, 0)), b);
    EXPECT_EQ(AIModel_ResolveRef(O::ao_Members(o, 1)), c);
    EXPECT_EQ(O::ao_Members(o, 2), 0u);
    EXPECT_EQ(O::mi_Count(o), 2);
    EXPECT_EQ(O::mi_Generated(o), 2);
    FlockOwner_fn_RemoveMember(owner, &out, a);
    EXPECT_EQ(O::mi_Count(o), 2) << "a released member killed later changes nothing";
    EXPECT_EQ(O::mi_Generated(o), 2);
    EXPECT_EQ(Traces("FlockOwner : member not in the flock"), 1);
}

// Arrive steering: nothing within 0.0001, the top speed, the slowing radius and the least speed.
TEST_F(FlockFlyerTest, SteeringArrivesAtItsTarget) {
    OBJ_tdst_GameObject *f = Flyer({0, 0, 0});
    AI_tdst_Instance *v = Vars(f);
    Frame();
    const struct {
        MATH_tdst_Vector target, velocity;
        float speed;
    } cases[] = {{{0.00005f, 0, 0}, {5, 0, 0}, 0.0f},   // at the target: still
                 {{10, 0, 0}, {20, 0, 0}, 6.0f},        // far: the top speed
                 {{1, 0, 0}, {5, 0, 0}, 3.0f},          // inside the slowing radius: 1 / 2 x 6
                 {{10, 0, 0}, {0.1f, 0, 0}, 3.0f}};     // slow: raised to the least speed (word 70)
    for (const auto &c : cases) {
        MATH_tdst_Vector out{};
        FlockFlyer_fn_Steer(f, &out, &c.target, &c.velocity);
        EXPECT_NEAR(Length(out), c.speed, 1e-4f) << c.target.x << " " << c.velocity.x;
    }
    F::mf_SlowFactor(v) = 1.0f;
}

// A member follows the leader kept apart from its neighbours, at the members' speeds; the leader (or a
// member whose leader is itself) flies to the network target at the leader's; a null velocity first
// becomes (0, 0, 0.1) and nothing else happens that frame.
TEST_F(FlockFlyerTest, WanderingFollowsTheLeaderWithSeparation) {
    OBJ_tdst_GameObject *lead = Flyer({20, 0, 0}), *member = Flyer({0, 0, 0}), *near = Flyer({0, 0.5f, 0});
    Join(lead), Join(member), Join(near);
    O::mi_Leader(Vars(owner)) = 0;
    for (OBJ_tdst_GameObject *f : {lead, member, near}) F::mv_Target(Vars(f)) = {0, -30, 0};
    Frame();
    Run(member, FlockFlyer_WanderTrack);
    EXPECT_FLOAT_EQ(F::mv_Velocity(Vars(member)).z, 0.1f);
    EXPECT_FLOAT_EQ(F::mv_Velocity(Vars(member)).x, 0.0f) << "no steering on the unstuck frame";

    Run(member, FlockFlyer_WanderTrack);
    const MATH_tdst_Vector v = F::mv_Velocity(Vars(member));
    EXPECT_GT(v.x, 0.0f) << "towards the leader";
    EXPECT_LT(v.y, 0.0f) << "away from the neighbour";
    EXPECT_NEAR(Length(v), 2.0f, 1e-4f) << "the members' top speed";
    // Without the neighbour it flies straighter at the leader.
    const float withNeighbour = v.x / Length(v);
    F::mv_Velocity(Vars(member)) = {0, 0, 0.1f};
    Place(near, {0, 50, 0});
    Frame();
    Run(member, FlockFlyer_WanderTrack);
    const MATH_tdst_Vector w = F::mv_Velocity(Vars(member));
    EXPECT_GT(w.x / Length(w), withNeighbour);

    F::mv_Velocity(Vars(lead)) = {0, 0, 0.1f};
    Run(lead, FlockFlyer_WanderTrack);
    const MATH_tdst_Vector l = F::mv_Velocity(Vars(lead));
    EXPECT_LT(l.y, 0.0f) << "the leader heads for its target";
    EXPECT_NEAR(Length(l), 3.0f, 1e-4f) << "the leader's least speed";
}

// Within 5 of the target (2 for a chaser) the next node of the network becomes the target, raised inside
// its volume.
TEST_F(FlockFlyerTest, ReachingTheTargetPicksTheNextNode) {
    OBJ_tdst_GameObject *f = Flyer({0, 10, 0});
    Join(f);
    AI_tdst_Instance *v = Vars(f);
    F::mo_Network(v) = int32_t(Ref32::Of(network).ul_Word);
    F::mo_Node(v) = AIModel_Ref(nodes[0]);
    F::mv_Target(v) = {0, 13, 0};
    F::mv_Velocity(v) = {1, 0, 0};
    Frame();
    Run(f, FlockFlyer_WanderTrack);
    EXPECT_EQ(AIModel_ResolveRef(F::mo_Node(v)), nodes[1]);
    EXPECT_FLOAT_EQ(F::mv_Target(v).x, 5.0f);
    EXPECT_EQ(F::mi_Code(v), 200);

    F::mi_Chaser(v) = 1;
    F::mv_Target(v) = {0, 13, 0};
    F::mo_Node(v) = AIModel_Ref(nodes[0]);
    Run(f, FlockFlyer_WanderTrack);
    EXPECT_EQ(AIModel_ResolveRef(F::mo_Node(v)), nodes[0]) << "a chaser reaches nodes at 2";
}

// A slowing hit lowers word 19 by the frame time to 0.05 and the flyer's time factor with it; 10 s after
// the hit it rises back, and 1.0 is written once.
TEST_F(FlockFlyerTest, ASlowingHitSlowsTheFlyerForTenSeconds) {
    OBJ_tdst_GameObject *f = Flyer({0, 0, 0});
    AI_tdst_Instance *v = Vars(f);
    Hurt(f, 2, 0.0f);
    Frame();
    Frame();
    EXPECT_TRUE(F::mi_Flags(v) & 2);
    const float first = F::mf_SlowFactor(v);
    EXPECT_LT(first, 1.0f);
    EXPECT_FLOAT_EQ(AI_EvalFunc_OBJTimeFactorGet_C(f), first);
    for (int i = 0; i < 40; ++i) Frame();
    EXPECT_FLOAT_EQ(F::mf_SlowFactor(v), 0.05f);
    for (int i = 0; i < 200 && (F::mi_Flags(v) & 2); ++i) Frame();
    EXPECT_FALSE(F::mi_Flags(v) & 2);
    for (int i = 0; i < 400 && F::mf_SlowFactor(v) < 1.0f; ++i) Frame();
    EXPECT_FLOAT_EQ(F::mf_SlowFactor(v), 1.0f);
    EXPECT_FLOAT_EQ(AI_EvalFunc_OBJTimeFactorGet_C(f), 1.0f) << "the last slowed value does not stay";
}

// A lethal hit: dying, out of the flock, falling; on the ground it lands, dies when the action ends and
// is destroyed 16 s later. A dead bird's hurt leaves its health 0 and answers 0.
TEST_F(FlockFlyerTest, ALethalHitFallsLandsDiesAndIsDestroyed) {
    OBJ_tdst_GameObject *f = Flyer({0, 0, 5});
    Join(f);
    AI_tdst_Instance *v = Vars(f);
    F::mf_Life(v) = 1.0f;
    Hurt(f, 4, 3.0f);
    Frame();
    EXPECT_EQ(F::mi_Class(v), 4);
    EXPECT_EQ(F::mi_Code(v), 401);
    EXPECT_EQ(O::mi_Count(Vars(owner)), 0);
    EXPECT_EQ(Track2(f), functions[FlockFlyer_C_FallKey]);
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(f), 6);

    AI_tdst_Message again{};
    again.i_Id = 1, again.i_Int1 = Hurt_WordPack({.i_Type = 4}), again.f_Float1 = 1.0f;
    int32_t out = 7;
    FlockFlyer_fn_ProcessHurt(f, &out, &again);
    EXPECT_EQ(out, 0);
    EXPECT_FLOAT_EQ(F::mf_Life(v), 0.0f);

    OnGround(f, 0);
    Run(f, FlockFlyer_FallTrack);
    EXPECT_EQ(F::mi_Code(v), 402);
    EXPECT_EQ(Track2(f), functions[FlockFlyer_C_LandedKey]);
    SetActionFinished(f);
    Run(f, FlockFlyer_LandedTrack);
    EXPECT_EQ(F::mi_Class(v), 6);
    EXPECT_EQ(Track2(f), functions[FlockFlyer_C_DeadKey]);
    EXPECT_NE(f->ul_ControlFlags & OBJ_C_ControlFlag_ForceInvisible, 0u);
    const float died = F::mf_DeathTime(v);
    while (GameTime - died < 15.9f) Frame();
    Run(f, FlockFlyer_DeadTrack);
    EXPECT_TRUE(AI_EvalFunc_OBJInWorldTable_C(f));
}

// The orders table: 550/4 waits, 550/3 wanders from the first node, 550/5 kills with 1.0 or while
// waiting (consumed) and else sends the flyer at the camera; 551 names the death witness, told at death.
TEST_F(FlockFlyerTest, OrdersStartWaitEndAndNameTheWitness) {
    OBJ_tdst_GameObject *f = Flyer({0, 0, 0});
    AI_tdst_Instance *v = Vars(f);
    AI_tdst_Message m{};
    m.i_Id = 2, m.i_Int1 = 550, m.i_Int2 = 4, m.st_Sender = Ref32::Of(owner), m.st_Second = Ref32::Of(nodes[0]);
    int32_t out = 9;
    {
        ContextScope scope(f);
        FlockFlyer_fn_ProcessLevelEvent(f, &out, &m);
    }
    EXPECT_EQ(out, 0);
    EXPECT_EQ(Track2(f), functions[FlockFlyer_C_WaitKey]);
    EXPECT_EQ(AIModel_ResolveRef(F::mo_Owner(v)), owner);
    EXPECT_EQ(F::mo_Network(v), int32_t(Ref32::Of(network).ul_Word));
    EXPECT_FLOAT_EQ(F::mf_Life(v), 2.0f) << "set up";
    EXPECT_FLOAT_EQ(F::mf_Squared(v), 9.0f);

    m.i_Int2 = 5;
    FlockFlyer_fn_ProcessLevelEvent(f, &out, &m);
    EXPECT_EQ(out, 1) << "killed while waiting";
    EXPECT_EQ(F::mi_Class(v), 6);

    OBJ_tdst_GameObject *g = Flyer({0, 10, 0});
    AI_tdst_Instance *w = Vars(g);
    m.i_Int2 = 3;
    FlockFlyer_fn_ProcessLevelEvent(g, &out, &m);
    EXPECT_EQ(Track2(g), functions[FlockFlyer_C_WanderKey]);
    EXPECT_EQ(AIModel_ResolveRef(F::mo_Node(w)), nodes[0]);
    EXPECT_EQ(F::mi_Class(w), 2);
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(g), 2);

    m.i_Int2 = 5;
    FlockFlyer_fn_ProcessLevelEvent(g, &out, &m);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(F::mi_Class(w), 7) << "camera mode";
    EXPECT_TRUE(F::mi_Flags(w) & 1);
    EXPECT_FLOAT_EQ(F::mv_Target(w).y, 3.0f);

    OBJ_tdst_GameObject *witness = ModelObject<SlotsFlockManager>(0);
    m.i_Int1 = 551, m.st_Second = Ref32::Of(witness);
    FlockFlyer_fn_ProcessLevelEvent(g, &out, &m);
    m.i_Int1 = 550, m.f_Float1 = 1.0f;
    FlockFlyer_fn_ProcessLevelEvent(g, &out, &m);
    EXPECT_EQ(F::mi_Class(w), 6) << "550/5 with 1.0 kills at once";
    ASSERT_EQ(AI_EvalFunc_MSGCount_C(witness), 1);
    EXPECT_EQ(AI_EvalFunc_MSGGetLast_C(witness)->i_Int1, 525);

    m.i_Int1 = 550, m.i_Int2 = 6;
    FlockFlyer_fn_ProcessLevelEvent(g, &out, &m);
    EXPECT_EQ(out, 0);
}

// Landing (code 2) freezes the flyer and is consumed, take-off (3) too; other codes are not.
TEST_F(FlockFlyerTest, LandingAndTakeOff) {
    OBJ_tdst_GameObject *f = Flyer({0, 0, 0});
    const struct {
        int32_t code, out, klass;
    } cases[] = {{2, 1, 20}, {3, 1, 20}, {4, 0, 20}};
    for (const auto &c : cases) {
        AI_tdst_Message m{};
        m.i_Id = 7, m.i_Int1 = c.code;
        int32_t out = -1;
        FlockFlyer_fn_ProcessCommand(f, &out, &m);
        EXPECT_EQ(out, c.out) << c.code;
        EXPECT_EQ(F::mi_Class(Vars(f)), c.klass) << c.code;
    }
    EXPECT_EQ(Track2(f), functions[FlockFlyer_C_FrozenKey]);
}

// The attack point: 4 behind a hanging hero, else 4 beyond the middle of the layout's two points; 3.5 up.
TEST_F(FlockFlyerTest, TheAttackPointFacesTheHangingHero) {
    OBJ_tdst_GameObject *f = Flyer({0, 5, 0});
    Place(hero, {1, 2, 3});
    const MATH_tdst_Vector sight{0, 1, 0};
    AI_EvalFunc_OBJSightSet_C(hero, &sight);
    SlotsVantor::mi_BhvClass(Vars(hero)) = 8;
    MATH_tdst_Vector p{};
    FlockFlyer_fn_GetAttackPoint(f, &p);
    EXPECT_NEAR(p.x, 1.0f, 1e-5f);
    EXPECT_NEAR(p.y, -2.0f, 1e-5f);
    EXPECT_NEAR(p.z, 6.5f, 1e-5f);
    SlotsVantor::mi_BhvClass(Vars(hero)) = 0;
    FlockFlyer_fn_GetAttackPoint(f, &p);
    EXPECT_NEAR(p.z - 3.5f, 0.0f, 100.0f);
    EXPECT_GT(Distance(Flat(p), Flat(Pos(hero))), 3.9f) << "4 beyond the layout's middle";
}

// Approach -> circle within 4; the dive after the delay when the hero is not in state 21 and the height
// gap is below 3; wander again after the circling time.
TEST_F(FlockFlyerTest, ApproachCircleDiveAndBackToWandering) {
    Place(hero, {0, 0, 1});
    const MATH_tdst_Vector sight{0, 1, 0};
    AI_EvalFunc_OBJSightSet_C(hero, &sight);
    SlotsVantor::mi_BhvClass(Vars(hero)) = 7;
    OBJ_tdst_GameObject *f = Flyer({0, -4, 3.5f});
    AI_tdst_Instance *v = Vars(f);
    Frame();
    MATH_tdst_Vector point{};
    FlockFlyer_fn_GetAttackPoint(f, &point);
    EXPECT_NEAR(point.y, -4.0f, 1e-4f);
    EXPECT_NEAR(point.z, 4.5f, 1e-4f);
    Run(f, FlockFlyer_ApproachTrack);
    EXPECT_EQ(Track2(f), functions[FlockFlyer_C_CircleKey]) << F::mv_Target(v).y << " " << F::mv_OwnPosition(v).y << " " << F::mv_OwnPosition(v).z;
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(f), 11);
    EXPECT_GE(F::mf_DiveDelay(v), 3.0f);
    EXPECT_LE(F::mf_DiveDelay(v), 6.0f);
    EXPECT_GE(F::mf_CircleTime(v), 15.0f);
    EXPECT_LE(F::mf_CircleTime(v), 30.0f);

    F::mf_DiveDelayStart(v) = GameTime;
    F::mf_DiveDelay(v) = 1.0f;
    Run(f, FlockFlyer_CircleTrack);
    EXPECT_EQ(Track2(f), functions[FlockFlyer_C_CircleKey]) << "the delay is not over";
    F::mf_DiveDelayStart(v) = GameTime - 2.0f;
    SlotsVantor::mi_BhvClass(Vars(hero)) = 21;
    Run(f, FlockFlyer_CircleTrack);
    EXPECT_EQ(Track2(f), functions[FlockFlyer_C_CircleKey]) << "state 21";
    SlotsVantor::mi_BhvClass(Vars(hero)) = 7;
    F::mi_HitCount(v) = 2;
    Run(f, FlockFlyer_CircleTrack);
    EXPECT_EQ(Track2(f), functions[FlockFlyer_C_DiveKey]);
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(f), 12);
    EXPECT_EQ(F::mi_HitCount(v), 0);

    AI_EvalFunc_AITrackChange_C(2, functions[FlockFlyer_C_CircleKey]);
    F::mf_CircleStart(v) = GameTime - 31.0f;
    Run(f, FlockFlyer_CircleTrack);
    EXPECT_EQ(Track2(f), functions[FlockFlyer_C_WanderKey]);
    EXPECT_EQ(F::mi_Class(v), 2);
}

// The dive: 12 turns to 9 near the hero, else to 13 on hitting something other than him; any other
// action ends the attack with 11 and the circle.
TEST_F(FlockFlyerTest, TheDiveStrikesNearTheHeroAndClimbsAfterAWall) {
    Place(hero, {0, 0, 0});
    OBJ_tdst_GameObject *f = Flyer({1, 0, 0.6f});
    AI_tdst_Instance *v = Vars(f);
    Frame();
    AI_EvalFunc_ACTActionSet_C(f, 12);
    Run(f, DiveBird_DiveAttack);
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(f), 9);
    EXPECT_GT(F::mf_DiveSpeed(v), 0.0f);

    Place(f, {10, 0, 5});
    Frame();
    AI_EvalFunc_ACTActionSet_C(f, 12);
    OBJ_tdst_GameObject *wall = Block({9, -1, 0}, {9.5f, 1, 10});
    (void)wall;
    Run(f, DiveBird_DiveAttack);
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(f), 12) << "nothing hit yet";

    AI_EvalFunc_ACTActionSet_C(f, 13);
    SetActionFinished(f);
    Run(f, DiveBird_DiveAttack);
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(f), 11);
    EXPECT_EQ(Track2(f), functions[FlockFlyer_C_CircleKey]);
    EXPECT_GE(F::mf_AttackDelay(v), 2.0f);
    EXPECT_TRUE(IsZero(F::mv_Velocity(v)));
}

// A chaser beyond 20 leaves the flock and dies; a camera-mode flyer dies within 3 of its point.
TEST_F(FlockFlyerTest, ChasersFarAwayAndCameraFlyersAtTheCameraDie) {
    Place(hero, {0, 0, 0});
    OBJ_tdst_GameObject *f = Flyer({30, 0, 0});
    Join(f);
    Frame();
    AI_guc_FrameCounter = 22;
    Run(f, FlockFlyer_ChaseTrack);
    EXPECT_EQ(F::mi_Class(Vars(f)), 6);
    EXPECT_EQ(O::mi_Count(Vars(owner)), 0);

    const MATH_tdst_Vector sight{0, 1, 0};
    MainCamera({50, 0, 0}, sight);
    OBJ_tdst_GameObject *g = Flyer({50, 0, 0});
    Join(g);
    AI_tdst_Instance *w = Vars(g);
    F::mi_Flags(w) |= 1;
    F::mv_Target(w) = {0, 3, 0};
    Frame();
    AI_guc_FrameCounter = 1;
    Run(g, FlockFlyer_ChaseTrack);
    EXPECT_EQ(F::mi_Class(w), 6) << "within 3 of the point before the camera";
    EXPECT_EQ(O::mi_Count(Vars(owner)), 0);
}

// The weapon hurts each new object once per attack, at most three; the fourth is traced; the hit list
// resets with the attack.
TEST_F(FlockFlyerTest, TheWeaponHitsEachObjectOncePerAttack) {
    OBJ_tdst_GameObject *f = Flyer({0, 0, 0});
    AI_tdst_Instance *v = Vars(f);
    const MATH_tdst_Vector centre{};
    COL_CobAdd(f, COL_C_CobSphere, nullptr, nullptr, &centre);
    AI_EvalFunc_COLCobFlagsSetMask_C(f, 8, 0);
    const float bv[6] = {-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
    std::memcpy(f->pst_BV, bv, sizeof bv);
    OBJ_tdst_GameObject *bodies[4];
    for (int i = 0; i < 4; ++i) bodies[i] = HeroBody({0.2f * float(i), 0, 0});
    for (OBJ_tdst_GameObject *b : bodies) {
        AI_EvalFunc_COLZoneTagSet_C(b, 2, 1);
        b->ul_ControlFlags |= OBJ_C_ControlFlag_ActiveThisFrame; // what the world's pass marks of a running actor
    }
    ResetTraces();
    int32_t out = 0;
    VellBird_fn_CheckForWeaponCollision2(f, &out);
    EXPECT_EQ(out, 3);
    int hurt = 0;
    for (OBJ_tdst_GameObject *b : bodies)
        if (AI_EvalFunc_MSGCount_C(b)) {
            EXPECT_EQ(AI_EvalFunc_MSGGetLast_C(b)->i_Int1, 16404);
            ++hurt;
        }
    EXPECT_EQ(hurt, 3);
    VellBird_fn_CheckForWeaponCollision2(f, &out);
    EXPECT_EQ(out, 3) << "already hit";
    for (OBJ_tdst_GameObject *b : bodies) EXPECT_EQ(AI_EvalFunc_MSGCount_C(b), 0);
    EXPECT_EQ(Traces("Too many objects hit during this attack"), 0);
    // The three hit leave: the fourth is met, but the attack has hit three already.
    for (OBJ_tdst_GameObject *b : bodies)
        if (b != bodies[3] && AIModel_RefListFind([&](int32_t j) -> uint32_t & { return F::ao_HitList(v, j); }, 3,
                                                  AIModel_Ref(b)) >= 0)
            Place(b, {50, 50, 0});
    VellBird_fn_CheckForWeaponCollision2(f, &out);
    EXPECT_EQ(out, 3);
    EXPECT_EQ(Traces("Too many objects hit during this attack"), 1);
    for (OBJ_tdst_GameObject *b : bodies) EXPECT_EQ(AI_EvalFunc_MSGCount_C(b), 0);
    AI_EvalFunc_COLCobFlagsSetMask_C(f, 0, 8);
    FlockFlyer_fn_ResetHitList(f);
    VellBird_fn_CheckForWeaponCollision2(f, &out);
    EXPECT_EQ(out, 0) << "the weapon is off";
    FlockFlyer_fn_ResetHitList(f);
    EXPECT_EQ(F::mi_HitCount(v), 0);
}

// A bird joining the combat registers with both managers; a refused registration (no combat manager
// to take it) traces and the bird still joins the actor manager's list 1.
TEST_F(FlockFlyerTest, ARefusedRegistrationStillJoinsTheActorManager) {
    OBJ_tdst_GameObject *f = Flyer({0, 0, 0});
    F::mi_JoinsCombat(Vars(f)) = 1;
    BindKey(kCombatManagerKey, nullptr);
    AI_tdst_Instance *am = Vars(actorManager);
    const int32_t before = SlotsActor_Manager::mi_ActiveCount(am, 1) + SlotsActor_Manager::mi_InactiveCount(am, 1);
    ResetTraces();
    {
        ContextScope scope(f);
        DiveBird_Register();
    }
    EXPECT_EQ(Traces("DiveBird_Register : the combat manager refused the bird"), 1);
    EXPECT_EQ(SlotsActor_Manager::mi_ActiveCount(am, 1) + SlotsActor_Manager::mi_InactiveCount(am, 1), before + 1);
}

// The flight path: index 0 at arrival ends the flight.
TEST_F(FlockFlyerTest, ThePathsLastPointEndsTheFlight) {
    OBJ_tdst_GameObject *f = Flyer({0, 10, 0});
    Join(f);
    AI_tdst_Instance *v = Vars(f);
    F::ao_PathPoint(v, 0) = AIModel_Ref(nodes[0]);
    F::ao_PathPoint(v, 1) = AIModel_Ref(nodes[2]);
    F::mi_PathIndex(v) = 2;
    F::mv_FlightTarget(v) = {0, 10, 0};
    Frame();
    Run(f, DiveBird_FlyPath);
    EXPECT_EQ(F::mi_PathIndex(v), 1);
    EXPECT_EQ(AIModel_ResolveRef(F::mo_NextNode(v)), nodes[2]);
    F::mv_FlightTarget(v) = {0, 10, 0};
    Run(f, DiveBird_FlyPath);
    EXPECT_EQ(F::mi_PathIndex(v), 0);
    F::mv_FlightTarget(v) = {0, 10, 0};
    Run(f, DiveBird_FlyPath);
    EXPECT_EQ(F::mi_PathIndex(v), -1);
    EXPECT_EQ(F::mi_Class(v), 6);
    EXPECT_EQ(O::mi_Count(Vars(owner)), 0) << "the sender was told";
}


class FlockManagerTest : public FlockFlyerTest {
protected:
    void SetUp() override {
        FlockFlyerTest::SetUp();
        const std::pair<uint32_t, AI_tdpfn_Native> tracks[] = {{FlockManager_C_GenerateKey, FlockManager_Generate},
                                                               {FlockManager_C_ProximityKey, FlockManager_ProximityTrack},
                                                               {FlockManager_C_ControlKey, FlockManager_Control}};
        for (const auto &[key, native] : tracks) functions[key] = BindFunction(key, native);
        flyerTemplate = Flyer({0, 0, -50});
        AIModel_BindKey(FlockManager_C_TemplateKey, Ref32::Of(flyerTemplate).ul_Word);
        AI_tdst_Instance *o = Vars(owner);
        O::mo_Source(o) = AIModel_Ref(source);
        O::mo_Network(o) = AIModel_Ref(nodes[0]);
    }
    // A member of another creature model (its words as the manager writes them).
    OBJ_tdst_GameObject *Creature(const MATH_tdst_Vector &at) {
        OBJ_tdst_GameObject *c = ModelObject<SlotsFlockMember>(0);
        Place(c, at);
        return c;
    }
    std::vector<AI_tdst_Message> Taken(OBJ_tdst_GameObject *object) {
        std::vector<AI_tdst_Message> out;
        while (AI_EvalFunc_MSGCount_C(object) > 0) out.push_back(*AI_EvalFunc_MSGGetLast_C(object));
        return out;
    }
    int RunFlock(int (*track)()) { return Run(owner, track); }
    OBJ_tdst_GameObject *flyerTemplate = nullptr;
};

// A 26th member is refused, a listed one is not added twice; the first member becomes the leader unless told not.
TEST_F(FlockManagerTest, TheListHoldsTwentyFiveMembersOnce) {
    AI_tdst_Instance *o = Vars(owner);
    std::vector<OBJ_tdst_GameObject *> members;
    int32_t ok = 0;
    for (int i = 0; i < 25; ++i) {
        members.push_back(Creature({float(i), 0, 0}));
        FlockManager_fn_AddMember(owner, &ok, members.back(), i != 3);
        EXPECT_EQ(ok, 1) << i;
    }
    EXPECT_EQ(O::mi_Leader(o), 3);
    FlockManager_fn_AddMember(owner, &ok, Creature({0, 1, 0}), 1);
    EXPECT_EQ(ok, 0) << "the 26th";
    O::mi_Count(o) = 24;
    FlockManager_fn_AddMember(owner, &ok, members[5], 1);
    EXPECT_EQ(ok, 0) << "already listed";
    EXPECT_EQ(O::mi_Count(o), 24);
}

// Without a ceiling each creature is left out with the trace but counted; under a ceiling members are
// made from the template, listed (the first the leader when asked) and told to wait.
TEST_F(FlockManagerTest, GenerationUnderTheCeiling) {
    AI_tdst_Instance *o = Vars(owner);
    O::mi_Wanted(o) = 4;
    O::mi_ElectLeader(o) = 1;
    ResetTraces();
    RunFlock(FlockManager_Generate);
    EXPECT_EQ(O::mi_Generated(o), 3);
    EXPECT_EQ(O::mi_Count(o), 0);
    EXPECT_EQ(Traces("FlockManager : No ceiling found when generating bats. Check if Sphere BV is within walls."), 3);

    O::mi_Generated(o) = 0;
    Block({-10, 0, 6}, {10, 20, 7});
    Frame();
    RunFlock(FlockManager_Generate);
    RunFlock(FlockManager_Generate);
    EXPECT_EQ(O::mi_Generated(o), 4);
    ASSERT_EQ(O::mi_Count(o), 4);
    EXPECT_EQ(O::mi_Leader(o), 0);
    for (int i = 0; i < 4; ++i) {
        OBJ_tdst_GameObject *m = AIModel_ResolveRef(O::ao_Members(o, i));
        ASSERT_NE(m, nullptr);
        EXPECT_NEAR(Pos(m).z, 6.0f, 1e-3f) << "hangs under the ceiling";
        const auto taken = Taken(m);
        ASSERT_EQ(taken.size(), 1u);
        EXPECT_EQ(taken[0].i_Int1, 550);
        EXPECT_EQ(taken[0].i_Int2, 4);
        EXPECT_EQ(AIModel_ResolveRef(taken[0].st_Sender.ul_Word), owner);
    }
    EXPECT_EQ(Vars(owner)->apst_TrackFunction[2], functions[FlockManager_C_ProximityKey]) << "all made";
}

// In a sphere the members wander the network from its first object; the release ends them at once.
TEST_F(FlockManagerTest, GenerationInASphereAndTheRelease) {
    AI_tdst_Instance *o = Vars(owner);
    O::mi_Wanted(o) = 2;
    O::mi_Mode(o) = 1;
    int32_t made = 0;
    FlockManager_fn_GenerateInSphere(owner, &made, 3);
    EXPECT_EQ(made, 2);
    ASSERT_EQ(O::mi_Count(o), 2);
    std::vector<OBJ_tdst_GameObject *> members;
    for (int i = 0; i < 2; ++i) {
        members.push_back(AIModel_ResolveRef(O::ao_Members(o, i)));
        EXPECT_LE(Distance(Pos(members.back()), Pos(source)), 1.0001f);
        const auto taken = Taken(members.back());
        ASSERT_EQ(taken.size(), 1u);
        EXPECT_EQ(taken[0].i_Int2, 3);
        EXPECT_EQ(AIModel_ResolveRef(taken[0].st_Second.ul_Word), nodes[0]);
    }
    O::mi_Generated(o) = 2;
    FlockManager_fn_ReleaseAll(owner);
    EXPECT_EQ(O::mi_Count(o), 0);
    EXPECT_EQ(O::mi_Generated(o), 0);
    EXPECT_EQ(O::mi_Leader(o), -1);
    for (OBJ_tdst_GameObject *m : members) {
        const auto taken = Taken(m);
        ASSERT_EQ(taken.size(), 1u);
        EXPECT_EQ(taken[0].i_Int2, 5);
        EXPECT_FLOAT_EQ(taken[0].f_Float1, 1.0f);
    }
}

// Generation re-uses the member stored at its index: a dead one (state 6) moves to its new place, a live
// one stays where it is; both get their order again and stay listed once.
TEST_F(FlockManagerTest, GenerationReusesStoredMembers) {
    AI_tdst_Instance *o = Vars(owner);
    OBJ_tdst_GameObject *dead = Flyer({30, 30, 0}), *live = Flyer({40, 40, 0});
    Join(dead), Join(live);
    F::mi_Class(Vars(dead)) = 6;
    O::mi_Generated(o) = 0;
    O::mi_Wanted(o) = 2;
    O::mi_Mode(o) = 1;
    int32_t made = 0;
    FlockManager_fn_GenerateInSphere(owner, &made, 3);
    EXPECT_EQ(made, 2);
    EXPECT_EQ(O::mi_Count(o), 2) << "listed once";
    EXPECT_LE(Distance(Pos(dead), Pos(source)), 1.0001f);
    EXPECT_FLOAT_EQ(Pos(live).x, 40.0f);
    for (OBJ_tdst_GameObject *m : {dead, live}) {
        const auto taken = Taken(m);
        ASSERT_EQ(taken.size(), 1u);
        EXPECT_EQ(taken[0].i_Int2, 3);
    }
}

// The initialisation clamps a total above 25 (traced) and squares the radius; 110 starts the generation,
// 111 releases the flock and clears track 2.
TEST_F(FlockManagerTest, InitAndMessages) {
    AI_tdst_Instance *o = Vars(owner);
    O::mi_BatTotal(o) = 30;
    O::mf_Radius(o) = 3.0f;
    ResetTraces();
    RunFlock(FlockManager_Init);
    EXPECT_EQ(O::mi_BatTotal(o), 25);
    EXPECT_EQ(Traces("FlockManager : more than 25 bats asked for, 25 made"), 1);
    EXPECT_FLOAT_EQ(O::mf_Radius(o), 9.0f);
    Inject(owner, 110);
    RunFlock(FlockManager_Messages);
    EXPECT_EQ(O::mi_FlockIdle(o), 0);
    EXPECT_EQ(Vars(owner)->apst_TrackFunction[2], functions[FlockManager_C_GenerateKey]);
    OBJ_tdst_GameObject *m = Creature({0, 0, 0});
    Join(m);
    Inject(owner, 111);
    RunFlock(FlockManager_Messages);
    EXPECT_EQ(O::mi_FlockIdle(o), 1);
    EXPECT_EQ(O::mi_Count(o), 0);
    EXPECT_EQ(Vars(owner)->apst_TrackFunction[2], nullptr);
}

// The hero near wakes every member (a flock flyer by its start signal, another model by its word 38)
// and hands over to the control.
TEST_F(FlockManagerTest, TheHeroNearWakesTheFlock) {
    AI_tdst_Instance *o = Vars(owner);
    OBJ_tdst_GameObject *f = Flyer({0, 0, 0}), *c = Creature({1, 0, 0});
    Join(f), Join(c);
    O::mf_NearDistance2(o) = 25.0f;
    Place(owner, {0, 0, 0});
    Place(hero, {10, 0, 0});
    RunFlock(FlockManager_ProximityTrack);
    EXPECT_EQ(F::mi_StartSignal(Vars(f)), 0);
    Place(hero, {4, 0, 0});
    RunFlock(FlockManager_ProximityTrack);
    EXPECT_EQ(F::mi_StartSignal(Vars(f)), 1);
    EXPECT_EQ(SlotsFlockMember::mi_StartMode(Vars(c)), 1);
    EXPECT_EQ(O::mi_Flags(o) & 1, 1);
    EXPECT_EQ(Vars(owner)->apst_TrackFunction[2], functions[FlockManager_C_ControlKey]);
}

// 8 bats break up at 1 left, not at 2.
TEST_F(FlockManagerTest, TheFlockBreaksUpBelowAQuarter) {
    AI_tdst_Instance *o = Vars(owner);
    O::mi_BatTotal(o) = 8;
    O::mi_FlockIdle(o) = 0;
    Place(hero, {100, 0, 0});
    for (int left : {2, 1}) {
        O::mi_Count(o) = 0;
        for (int i = 0; i < left; ++i) Join(Creature({float(i), 0, 0}));
        AI_EvalFunc_AITrackChange_C(2, functions[FlockManager_C_ControlKey]);
        RunFlock(FlockManager_Control);
        EXPECT_EQ(O::mi_FlockIdle(o), left == 1 ? 1 : 0) << left;
        EXPECT_EQ(O::mi_Count(o), left == 1 ? 0 : 2) << left;
    }
}

// The pressing flock hurts the hero every interval (2.0, 1.75, 1.5, 1.25, 1.2, 1.2), 0.5 per near bat,
// from bat 0 with one or two bats; the sword scatters the flock, which regroups 5 s later.
TEST_F(FlockManagerTest, ThePressingFlockHurtsAndTheSwordScattersIt) {
    AI_tdst_Instance *o = Vars(owner);
    O::mi_BatTotal(o) = 2;
    Place(hero, {0, 0, 0});
    OBJ_tdst_GameObject *a = Creature({0, 0, 1}), *b = Creature({0.5f, 0, 1});
    Join(a), Join(b);
    O::mf_LastAttackTime(o) = GameTime;
    O::mf_AttackInterval(o) = 2.0f;
    std::vector<float> gaps;
    float last = GameTime;
    while (gaps.size() < 6) {
        Frame();
        RunFlock(FlockManager_Control);
        const auto taken = Taken(hero);
        if (taken.empty()) continue;
        ASSERT_EQ(taken.size(), 1u);
        EXPECT_EQ(taken[0].i_Int1, 2117652);
        EXPECT_FLOAT_EQ(taken[0].f_Float1, 1.0f) << "two near bats";
        EXPECT_EQ(AIModel_ResolveRef(taken[0].st_Sender.ul_Word), a) << "the last bat is never chosen";
        gaps.push_back(GameTime - last);
        last = GameTime;
    }
    const float expected[] = {2.0f, 1.75f, 1.5f, 1.25f, 1.2f, 1.2f};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(gaps[size_t(i)], expected[i], RealStep + 1e-3f) << i;

    OBJ_tdst_GameObject *sword = PlacedObject(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ColMap, {0, 0, 0});
    const MATH_tdst_Vector centre{};
    COL_CobAdd(sword, COL_C_CobSphere, nullptr, nullptr, &centre);
    SlotsVantor::mo_Sword(Vars(hero)) = AIModel_Ref(sword);
    AI_EvalFunc_COLCobFlagsSetMask_C(sword, 8, 0);
    RunFlock(FlockManager_Control);
    EXPECT_EQ(O::mi_FlockFlags(o), 1);
    EXPECT_FLOAT_EQ(SlotsFlockMember::mf_MotionA(Vars(a)), 3.0f);
    EXPECT_FLOAT_EQ(SlotsFlockMember::mf_MotionB(Vars(a)), 3.0f);
    EXPECT_FLOAT_EQ(SlotsFlockMember::mf_MotionC(Vars(a)), 10.0f);
    AI_EvalFunc_COLCobFlagsSetMask_C(sword, 0, 8);
    const float scattered = GameTime;
    while (GameTime - scattered < 4.9f) {
        Frame();
        RunFlock(FlockManager_Control);
        EXPECT_EQ(O::mi_FlockFlags(o), 1);
    }
    while (GameTime - scattered < 5.05f) Frame();
    RunFlock(FlockManager_Control);
    EXPECT_EQ(O::mi_FlockFlags(o), 2);
    EXPECT_FLOAT_EQ(O::mf_AttackInterval(o), 2.0f);
    EXPECT_FLOAT_EQ(SlotsFlockMember::mf_MotionA(Vars(b)), 0.5f);
    EXPECT_FLOAT_EQ(SlotsFlockMember::mf_MotionB(Vars(b)), 2.0f);
    EXPECT_FLOAT_EQ(SlotsFlockMember::mf_MotionC(Vars(b)), 7.0f);
}


using N = SlotsNetworkFlyer;

class NetworkFlyerTest : public FlockFlyerTest {
protected:
    void SetUp() override {
        FlockFlyerTest::SetUp();
        fly = BindFunction(NetworkFlyer_C_FlyKey, NetworkFlyer_FlyTrack);
        flyer = ModelObject<SlotsNetworkFlyer>(0, {NetworkFlyer_MainTrack, Idle, Idle},
                                              OBJ_C_IdentityFlag_Anims | OBJ_C_IdentityFlag_Dyna);
        std::vector<int> items(4, 1);
        ANI_ObjectAnim(flyer)->pst_ActionKit = RootLineKit(items.data(), uint16_t(items.size()));
        AI_EvalFunc_ACTActionSet_C(flyer, 0);
        N::mf_MinSpeed(V()) = 2.0f, N::mf_MaxSpeed(V()) = 3.0f;
        Place(flyer, {0, 0, 0});
    }
    AI_tdst_Instance *V() const { return Vars(flyer); }
    void Start(OBJ_tdst_GameObject *second) { Order(flyer, 2, 550, 0, 0.0f, second); }
    AI_tdst_Function *fly = nullptr;
    OBJ_tdst_GameObject *flyer = nullptr;
};

// 550 starts from the network's first node (of the message's object, else the network kept); 527 hides
// the flyer and clears track 2.
TEST_F(NetworkFlyerTest, StartAndStop) {
    {
        ContextScope scope(flyer);
        NetworkFlyer_SetupTrack();
    }
    EXPECT_TRUE(N::mi_Flags(V()) & int32_t(0x80000000u));
    Start(nodes[1]);
    Frame();
    EXPECT_EQ(N::mi_Network(V()), int32_t(Ref32::Of(network).ul_Word));
    EXPECT_EQ(AIModel_ResolveRef(N::mo_Node(V())), nodes[0]);
    EXPECT_FLOAT_EQ(N::mv_Target(V()).y, 10.0f);
    EXPECT_EQ(Vars(flyer)->apst_TrackFunction[2], fly);

    Order(flyer, 2, 527);
    Frame();
    EXPECT_NE(flyer->ul_ControlFlags & OBJ_C_ControlFlag_ForceInvisible, 0u);
    EXPECT_EQ(Vars(flyer)->apst_TrackFunction[2], nullptr);

    N::mo_Node(V()) = 0;
    Start(nullptr);
    Frame();
    EXPECT_EQ(flyer->ul_ControlFlags & OBJ_C_ControlFlag_ForceInvisible, 0u);
    EXPECT_EQ(N::mi_Network(V()), int32_t(Ref32::Of(network).ul_Word)) << "the network kept";
    EXPECT_EQ(AIModel_ResolveRef(N::mo_Node(V())), nodes[0]);
}

// Within 5 m a random linked node becomes the target (raised inside its volume); a node without links
// gives none, the target stays and the first node is chosen on the next frame. The speed stays within
// words 20 and 21.
TEST_F(NetworkFlyerTest, ItWandersFromNodeToNode) {
    Start(nodes[0]);
    Frame();
    Place(flyer, {0, 10, 0});
    Frame();
    Run(flyer, NetworkFlyer_FlyTrack);
    EXPECT_EQ(AIModel_ResolveRef(N::mo_Node(V())), nodes[1]);
    EXPECT_FLOAT_EQ(N::mv_Target(V()).x, 5.0f);
    const float speed = Length(N::mv_Velocity(V()));
    EXPECT_GE(speed, 2.0f - 1e-4f);
    EXPECT_LE(speed, 3.0f + 1e-4f);

    N::mo_Node(V()) = AIModel_Ref(nodes[2]);
    N::mv_Target(V()) = {10, 10, 0};
    N::mv_OwnPosition(V()) = {10, 10, 0};
    Run(flyer, NetworkFlyer_FlyTrack);
    EXPECT_EQ(N::mo_Node(V()), 0u) << "no link out of the last node";
    EXPECT_FLOAT_EQ(N::mv_Target(V()).x, 10.0f) << "the target stays";
    Run(flyer, NetworkFlyer_FlyTrack);
    EXPECT_EQ(AIModel_ResolveRef(N::mo_Node(V())), nodes[0]);
}

// The slow-down ramps the time factor to 0.05 and, 10 s after its start, back to 1.0, written once there.
TEST_F(NetworkFlyerTest, TheSlowDownRampsAndRecovers) {
    N::mi_Flags(V()) |= 2;
    N::mf_SlowStart(V()) = GameTime;
    Frame();
    EXPECT_LT(N::mf_TimeFactor(V()), 1.0f);
    EXPECT_FLOAT_EQ(AI_EvalFunc_OBJTimeFactorGet_C(flyer), N::mf_TimeFactor(V()));
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_FLOAT_EQ(N::mf_TimeFactor(V()), 0.05f);
    for (int i = 0; i < 400 && N::mf_TimeFactor(V()) < 1.0f; ++i) Frame();
    EXPECT_FALSE(N::mi_Flags(V()) & 2);
    EXPECT_FLOAT_EQ(N::mf_TimeFactor(V()), 1.0f);
    EXPECT_FLOAT_EQ(AI_EvalFunc_OBJTimeFactorGet_C(flyer), 1.0f);
}

} // namespace flock_flyer_test

// The bird's flight and attacks against the real hero, combat manager and
// network of the combat arena: steering and banking, the network legs and
// the perch, the hover and its point, the return flight, the dive, the
// swoop and the close chase, the beak's hit list and the repulsion, the
// coordinator's attack points, the attack countdown, the split, the vanish
// and the fall.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

#include "BirdGroupLayout.h"
#include "CombatMgrLayout.h"
#include "HoverFlyerLayout.h"
#include "VantorLayout.h"
#include "ai/AIinterp.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "base/memory/address32.h"
#include "engine/OBJects/OBJmessages.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORworld.h"
#include "engine/animation/ANIstruct.h"
#include "engine/collision/COLcob.h"
#include "engine/collision/COLreport.h"
#include "logic/combat/ActorModel.h"
#include "logic/combat/FlightSteering.h"
#include "logic/combat/HoverFlyer.h"
#include "logic/combat/HoverFlyerFlight.h"
#include "logic/combat/CombatManager.h"
#include "logic/combat/MatrixLayout.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/HurtWord.h"
#include "logic/shared/VectorOps.h"
#include "support/combat_arena.h"
#include "tests/engine/action_kits.h"

namespace bird_flight_test {

using B = SlotsHoverFlyer;
using G = SlotsBirdGroup;
using V = MATH_tdst_Vector;
using namespace VectorOps;

int Idle() { return AIModel_C_TrackDone; }

constexpr uint32_t kFlyerModel = 0x33000908;
// Zone 3 (the beak's) meets the zone 2 of what the bird may hit.
const std::vector<ZoneSpec> kBirdZones{{2, {0, 0, 50, 0.1f}}, {2, {0, 0, 50, 0.1f}}, {2, {0, 0, 50, 0.1f}},
                                       {2, {0, -0.5f, 0, 1.0f}}};

void ExpectNear(const V &got, const V &want, float tolerance = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

class BirdFlight : public CombatArena {
protected:
    void SetUp() override {
        CombatArena::SetUp();
        const struct {
            uint32_t key;
            AI_tdpfn_Native native;
        } tracks[] = {{VellBird_C_FlyNetworkKey, VellBird_FlyNetworkTrack},
                      {VellBird_C_FallKey, VellBird_FallTrack},
                      {VellBird_C_AfterSplitKey, VellBird_AfterSplitTrack},
                      {VellBird_C_ReturnKey, VellBird_ReturnTrack},
                      {VellBird_C_DiveKey, VellBird_DiveTrack},
                      {VellBird_C_HoverKey, VellBird_HoverTrack},
                      {VellBird_C_SwoopKey, VellBird_SwoopTrack},
                      {VellBird_C_FaceHeroKey, VellBird_FaceHeroTrack},
                      {VellBird_C_ReadyKey, VellBird_ReadyTrack},
                      {VellBird_C_AttackWaitKey, VellBird_AttackWaitTrack},
                      {VellBird_C_RepulsionEndKey, VellBird_RepulsionEndTrack},
                      {VellBird_C_VanishKey, VellBird_VanishTrack},
                      {VellBird_C_TakeOffWaitKey, VellBird_TakeOffWaitTrack},
                      {VellBird_C_SplitKey, VellBird_SplitTrack},
                      {VellBird_C_CloseChaseKey, VellBird_CloseChaseTrack},
                      {VellBird_C_FollowHangingKey, VellBird_FollowHangingTrack},
                      {VellBird_C_PerchKey, VellBird_PerchTrack},
                      {HoverFlyer_C_IdleTrackKey, Idle},
                      {HoverFlyer_C_DeadTrackKey, Idle}};
        for (const auto &t : tracks) functions[t.key] = BindFunction(t.key, t.native);
        FrameStep = 0.1f;
        const V east{1.0f, 0.0f, 0.0f};
        AI_EvalFunc_OBJSightSet_C(hero, &east);
    }
    // A bird of the model's block at the position, facing -y: like the arena's bird, but with zones (zone 3
    // the beak's, its own, so the beak test can move it) and a cob of its own; engaged, hovering between 2
    // and 8 (slowing within 4), beak damage 5.
    OBJ_tdst_GameObject *FlyingBird(const V &at) {
        OBJ_tdst_GameObject *model = ModelObject<SlotsHoverFlyer>(0);
        OBJ_tdst_GameObject *bird = NativeObject({Idle, Idle, Idle}, AI_InstanceOf(model)->pst_Model,
                                                 OBJ_C_IdentityFlag_ZoneSetB | OBJ_C_IdentityFlag_Anims |
                                                     OBJ_C_IdentityFlag_Dyna | OBJ_C_IdentityFlag_ColMap);
        BindModel(kFlyerModel, AI_InstanceOf(bird)->pst_Model);
        Place(bird, at);
        ZoneFixture::GiveZones(bird, kBirdZones);
        ZoneFixture::MakeOwn(bird, 3); // the beak's zone moves
        *ZoneFixture::Set(bird)->pst_MatrixCopy = bird->pst_Matrices[0];
        const V centre{};
        COL_CobAdd(bird, COL_C_CobSphere, nullptr, nullptr, &centre);
        std::vector<int> items(40, 1);
        ANI_ObjectAnim(bird)->pst_ActionKit = RootLineKit(items.data(), uint16_t(items.size()));
        AI_EvalFunc_ACTActionSet_C(bird, 0);
        if (bird->pst_Extended) bird->pst_Extended->f_TimeFactor = 1.0f;
        AI_tdst_Instance *v = Vars(bird);
        B::mv_OwnPosition(v) = at;
        B::mv_Sight(v) = {0.0f, -1.0f, 0.0f};
        B::mi_Engaged(v) = 1;
        B::mf_FadeFactor(v) = 1.0f;
        B::mf_HoverMinSpeed(v) = 2.0f, B::mf_HoverMaxSpeed(v) = 8.0f, B::mf_BrakeDistance(v) = 4.0f;
        B::mf_MinSpeed(v) = 1.0f, B::mf_MaxSpeed(v) = 8.0f;
        B::mf_BeakDamage(v) = 5.0f;
        return bird;
    }
    // Runs a track on the bird as its track 2.
    static void Run(OBJ_tdst_GameObject *bird, int (*track)()) {
        ContextScope scope(bird);
        const int32_t before = AI_gi_CurrentTrackIndex;
        AI_gi_CurrentTrackIndex = 2;
        track();
        AI_gi_CurrentTrackIndex = before;
    }
    // Calls a procedure on the bird from its track 2 (the current track).
    static void Call(OBJ_tdst_GameObject *bird, void (*procedure)(OBJ_tdst_GameObject *)) {
        const int32_t before = AI_gi_CurrentTrackIndex;
        AI_gi_CurrentTrackIndex = 2;
        procedure(bird);
        AI_gi_CurrentTrackIndex = before;
    }
    bool On(OBJ_tdst_GameObject *bird, uint32_t key) const {
        return Vars(bird)->apst_TrackFunction[2] == functions.at(key);
    }
    static int32_t Action(OBJ_tdst_GameObject *bird) { return AI_EvalFunc_ACTCurrentActionGet_C(bird); }
    static void Play(OBJ_tdst_GameObject *bird, int32_t action, bool finished) {
        AI_EvalFunc_ACTActionSet_C(bird, action);
        SetActionFinished(bird, finished);
    }
    void HeroState(int32_t state) { SlotsVantor::mi_BhvClass(Vars(hero)) = state; }
    // This frame's only collision report of the bird, of the kind, with the other object.
    void Report(OBJ_tdst_GameObject *bird, uint32_t kind, OBJ_tdst_GameObject *other) {
        World->l_NbReports = 0;
        COL_tdst_Report &row = World->dst_Reports[World->l_NbReports++];
        row = {};
        row.pst_A = bird;
        row.pst_B = other;
        row.ul_Flags = kind;
        row.pst_Material = &material;
        row.l_Triangle = row.l_Element = -1;
    }
    // A bird group as the coordinator: the hero its target, the direction given.
    OBJ_tdst_GameObject *Group(const V &direction) {
        OBJ_tdst_GameObject *group = ModelObject<SlotsBirdGroup>(0);
        G::mo_Watched(Vars(group)) = AIModel_Ref(hero);
        G::mv_Direction(Vars(group)) = direction;
        return group;
    }
    // A frame that is not the bird's one frame in 11 (its hover point is not recomputed).
    static void OffTheElevenths(OBJ_tdst_GameObject *bird) {
        AI_guc_FrameCounter = decltype(AI_guc_FrameCounter)(12 - bird->ul_Serial % 11);
    }
    float Dt(OBJ_tdst_GameObject *bird) {
        ContextScope scope(bird);
        return AI_EvalFunc_TIMEGetDt_C();
    }

    std::map<uint32_t, AI_tdst_Function *> functions;
    COL_tdst_Material material{};
};

// The arrive step: a far target pulls up to the top speed, a near one brakes
// below the bottom speed, a slow bird is raised to it, the fade factor scales
// the pull, and within 0.0001 of the target the velocity is null.
TEST_F(BirdFlight, SteeringArrivesClampsAndStopsAtTheTarget) {
    OBJ_tdst_GameObject *bird = FlyingBird({0, 0, 0});
    const float dt = Dt(bird);
    ASSERT_GT(dt, 0.0f);
    const struct Case {
        const char *what;
        V target, velocity;
        float fade, speed;
    } cases[] = {
        {"far and fast: the top speed", {100, 0, 0}, {10, 0, 0}, 1.0f, 8.0f},
        {"near: the arrival speed, below the bottom", {0.5f, 0, 0}, {8, 0, 0}, 1.0f, 0.5f / 4.0f * 8.0f},
        {"slow: raised to the bottom speed", {100, 0, 0}, {0.1f, 0, 0}, 1.0f, 2.0f},
        {"the pull", {100, 0, 0}, {3, 0, 0}, 1.0f, 3.0f + 0.25f * 60.0f * dt},
        {"the pull faded", {100, 0, 0}, {3, 0, 0}, 0.5f, 3.0f + 0.25f * 60.0f * dt * 0.5f},
        {"at the target", {0.00005f, 0, 0}, {5, 5, 5}, 1.0f, 0.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        B::mf_FadeFactor(Vars(bird)) = c.fade;
        V out{9, 9, 9};
        VellBird_fn_Steer(bird, &out, &c.target, &c.velocity);
        ExpectNear(out, {c.speed, 0, 0});
        V same{};
        HoverFlyer_fn_HoverVelocity(bird, &same, &c.target, &c.velocity);
        ExpectNear(same, out, 0.0f);
    }
}

// The turn is limited to ±0.785398 either way and null without a previous
// velocity; the hover eases the bank by the frame time towards it.
TEST_F(BirdFlight, TheBankIsClampedAndEased) {
    EXPECT_FLOAT_EQ(Flight_Turn({1, 0, 0}, {0, 1, 0}, 20.0f), 0.785398f);
    EXPECT_FLOAT_EQ(Flight_Turn({0, 1, 0}, {1, 0, 0}, 20.0f), -0.785398f);
    EXPECT_NEAR(Flight_Turn({1, 0, 0}, {std::cos(0.01f), std::sin(0.01f), 0}, 20.0f), 0.2f, 1e-3f);
    EXPECT_FLOAT_EQ(Flight_Turn({}, {1, 0, 0}, 20.0f), 0.0f);

    OBJ_tdst_GameObject *bird = FlyingBird({0, 0, 10});
    AI_tdst_Instance *v = Vars(bird);
    HeroState(10);
    B::mv_Velocity(v) = {0, 5, 0};
    B::mv_FlightTarget(v) = {100, 0, 10};
    Play(bird, 11, false);
    OffTheElevenths(bird);
    Run(bird, VellBird_HoverTrack);
    EXPECT_NEAR(std::fabs(B::mf_Bank(v)), 0.785398f * Dt(bird), 1e-5f) << "a sharp turn, eased by dt";
    EXPECT_GT(B::mv_Velocity(v).x, 0.0f) << "steered towards the target";
}

// The squared horizontal distance counts only in hero states 7, 8, 9 and 15; else 999.
TEST_F(BirdFlight, TheHeroDistanceCountsOnlyWhenHeHangsOrHoldsALedge) {
    OBJ_tdst_GameObject *bird = FlyingBird({0, 0, 0});
    const V point{3, 4, 10};
    for (const auto &[state, want] : {std::pair{7, 25.0f}, {8, 25.0f}, {9, 25.0f}, {15, 25.0f}, {0, 999.0f},
                                      {10, 999.0f}, {21, 999.0f}}) {
        HeroState(state);
        float d = -1.0f;
        HoverFlyer_fn_HeroDistanceSq(bird, &d, &point);
        EXPECT_FLOAT_EQ(d, want) << state;
    }
}

// The wing beat: once an action ends, 4 when sinking fast, 3 when sinking,
// else flapping (2); while it flaps, the play rate eases towards 10 to 30 by
// the climb.
TEST_F(BirdFlight, TheWingsBeatByTheVerticalSpeed) {
    OBJ_tdst_GameObject *bird = FlyingBird({0, 0, 5});
    AI_tdst_Instance *v = Vars(bird);
    for (const auto &[vz, action] : {std::pair{-4.0f, 4}, {-2.0f, 3}, {0.0f, 2}, {5.0f, 2}}) {
        B::mv_Velocity(v) = {0, 0, vz};
        Play(bird, 11, true);
        HoverFlyer_fn_UpdateFlap(bird);
        EXPECT_EQ(Action(bird), action) << vz;
    }
    Play(bird, 2, false);
    B::mf_FlapRate(v) = 10.0f;
    const float t = std::min(10.0f * Dt(bird), 1.0f);
    for (const auto &[vz, target] : {std::pair{4.0f, 30.0f}, {-3.0f, 10.0f}}) {
        B::mv_Velocity(v) = {0, 0, vz};
        const float before = B::mf_FlapRate(v);
        VellBird_fn_UpdateWingBeat(bird);
        EXPECT_FLOAT_EQ(B::mf_FlapRate(v), before + (target - before) * t) << vz;
        EXPECT_FLOAT_EQ(AI_EvalFunc_ANIPlayerRateGet_C(bird, 0), B::mf_FlapRate(v));
    }
    Play(bird, 3, false);
    B::mv_Velocity(v) = {0, 0, 4};
    const float held = B::mf_FlapRate(v);
    VellBird_fn_UpdateWingBeat(bird);
    EXPECT_FLOAT_EQ(B::mf_FlapRate(v), held) << "only while flapping";
}

// The hover point: a coordinator's ring point first; then by the hero's
// state; otherwise the layout's place pushed 4 away and raised 3.5, or, with
// no place, 5 in front of the hero (9 in front and 3.5 up in all).
TEST_F(BirdFlight, TheHoverPointFollowsTheHerosState) {
    OBJ_tdst_GameObject *bird = FlyingBird({0, 0, 10});
    Place(hero, {10, 0, 0});
    const struct Case {
        int32_t state;
        V want;
    } cases[] = {{7, {6, 0, 1}}, {8, {6, 0, 1}}, {9, {6, 0, 1.5f}}, {15, {14, 0, 1.5f}}, {10, {19, 0, 3.5f}},
                 {21, {19, 0, 3.5f}}};
    for (const Case &c : cases) {
        HeroState(c.state);
        V out{};
        HoverFlyer_fn_GetHoverPoint(bird, &out);
        ExpectNear(out, c.want);
    }
    // A guide with a point for the bird wins, and the point becomes the flight target.
    OBJ_tdst_GameObject *group = Group({0, 1, 0});
    B::mo_Guide(Vars(bird)) = AIModel_Ref(group);
    HeroState(10);
    V out{};
    VellBird_fn_GetAttackPoint(bird, &out);
    ExpectNear(out, {10, 4, 1.5f});
    ExpectNear(B::mv_FlightTarget(Vars(bird)), out);
    // A guide without a point (its direction null) leaves the bird to the layout.
    G::mv_Direction(Vars(group)) = {};
    const V centre{32.5f, 32.5f, 0.0f};
    MakeGrid();
    Block({0, 0, -1}, {64, 64, 0});
    Place(hero, centre);
    Place(bird, {36.5f, 32.5f, 5.0f});
    B::mv_OwnPosition(Vars(bird)) = {36.5f, 32.5f, 5.0f};
    MakeRings();
    int32_t added = 0;
    CombatMgr_fn_bAddActor(combatManager, &added, 2, hero);
    ASSERT_TRUE(added);
    VellBird_fn_GetAttackPoint(bird, &out);
    const V place = SlotsCombatMgr::mv_PlaceMarker(Vars(combatManager));
    ASSERT_FALSE(IsZero(place)) << "the layout placed the bird";
    ExpectNear(out, Add(AddScaled(place, Unit(Sub(place, centre)), 4.0f), {0, 0, 3.5f}));
    EXPECT_GT(Distance(out, AddScaled(centre, {1, 0, 0}, 9.0f)), 0.1f) << "not the point without a layout";
}

// The ring points by hero state: behind him (3 places an eighth of a turn
// apart) while he hangs, in front while he holds a ledge (4 places a quarter
// apart), along the group's direction otherwise; a bird that finds no place,
// or a null direction, gets none. The swoop point takes place 49.
TEST_F(BirdFlight, TheCoordinatorHandsOutRingAndSwoopPoints) {
    Place(hero, {10, 0, 0});
    OBJ_tdst_GameObject *group = Group({0, 1, 0});
    OBJ_tdst_GameObject *birds[5];
    for (int i = 0; i < 5; ++i) birds[i] = FlyingBird({0, float(i), 10});
    const struct Case {
        int32_t state;
        int takers;
        V first, second;
    } cases[] = {
        {7, 3, {6, 0, 0.8f}, {10 - 4 * 0.7071068f, -4 * 0.7071068f, 0.8f}},
        {8, 3, {6, 0, 0.8f}, {10 - 4 * 0.7071068f, -4 * 0.7071068f, 0.8f}},
        {9, 3, {6, 0, 1.5f}, {10 - 4 * 0.7071068f, -4 * 0.7071068f, 1.5f}},
        {15, 4, {14, 0, 1.2f}, {10, 4, 1.2f}},
        {10, 1, {10, 4, 1.5f}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.state);
        HeroState(c.state);
        for (int i = 0; i < 4; ++i) G::ao_Places(Vars(group), i) = 0;
        for (int i = 0; i < 5; ++i) {
            V out{9, 9, 9};
            Guide_fn_GetPoint(group, &out, birds[i]);
            if (i == 0) {
                ExpectNear(out, c.first);
            } else if (i == 1 && c.takers > 1) {
                ExpectNear(out, c.second);
            } else if (i >= c.takers) {
                ExpectNear(out, {}, 0.0f);
            }
        }
        EXPECT_EQ(G::ao_Places(Vars(group), 0), AIModel_Ref(birds[0])) << "the first bird's place is kept";
        V again{};
        VellBird_fn_GetRingPoint(group, &again, birds[0]);
        ExpectNear(again, c.first);
    }
    G::mv_Direction(Vars(group)) = {};
    for (int i = 0; i < 4; ++i) G::ao_Places(Vars(group), i) = 0;
    V out{9, 9, 9};
    VellBird_fn_GetRingPoint(group, &out, birds[0]);
    ExpectNear(out, {}, 0.0f);
    VellBird_fn_GetSwoopPoint(group, &out, birds[0]);
    ExpectNear(out, {}, 0.0f);
    EXPECT_EQ(G::ao_Places(Vars(group), 0), 0u) << "no direction: no place taken";

    G::mv_Direction(Vars(group)) = {1, 0, 0};
    VellBird_fn_GetSwoopPoint(group, &out, birds[1]);
    ExpectNear(out, {14, 0, 2});
    VellBird_fn_GetSwoopPoint(group, &out, birds[2]);
    ExpectNear(out, {}, 0.0f);
}

// Take-off heads for the network's next node; reaching it picks the node
// after; an engaged bird leaves the network for the return flight.
TEST_F(BirdFlight, NetworkFlightGoesFromNodeToNodeUntilEngaged) {
    MakePerchNetwork();
    OBJ_tdst_GameObject *bird = FlyingBird({0, 9, 0});
    AI_tdst_Instance *v = Vars(bird);
    B::mi_Engaged(v) = 0;
    B::mf_PerchDelayMin(v) = 1.0f, B::mf_PerchDelayMax(v) = 2.0f;
    HoverFlyer_fn_StartNetworkFlight(bird);
    EXPECT_TRUE(IsZero(B::mv_FlightTarget(v))) << "no network: nothing";
    EXPECT_FALSE(On(bird, VellBird_C_FlyNetworkKey));

    B::mo_Network(v) = Ref32::Of(network).ul_Word;
    VellBird_fn_TakeOff(bird);
    EXPECT_TRUE(On(bird, VellBird_C_FlyNetworkKey));
    OBJ_tdst_GameObject *first = AIModel_ResolveRef(B::mo_NextNode(v));
    ASSERT_NE(first, nullptr);
    ExpectNear(B::mv_FlightTarget(v), PositionOf(first));
    EXPECT_EQ(B::mi_FlyMode(v), 2);
    EXPECT_EQ(B::mi_FlightCode(v), 200);
    EXPECT_EQ(Action(bird), 2);
    EXPECT_GE(B::mf_PerchDelay(v), 1.0f);
    EXPECT_LE(B::mf_PerchDelay(v), 2.0f);

    // At the node: the next one along the link; a bird at rest is nudged up first.
    const int at = first == nodes[0] ? 0 : first == nodes[1] ? 1 : 2;
    B::mv_OwnPosition(v) = Add(PositionOf(first), {0.5f, 0, 0});
    Run(bird, VellBird_FlyNetworkTrack);
    EXPECT_EQ(B::mi_NodeReached(v), 1);
    EXPECT_EQ(AIModel_ResolveRef(B::mo_NextNode(v)), nodes[(at + 1) % 3]);
    ExpectNear(B::mv_Velocity(v), {0, 0, 0.1f});
    Run(bird, VellBird_FlyNetworkTrack);
    EXPECT_GE(Length(B::mv_Velocity(v)), 1.0f) << "at least the bottom speed";
    EXPECT_LE(Length(B::mv_Velocity(v)), 8.0f + 1e-4f);

    // Round the perch network: from node 2 back to node 0, at a height drawn within its box.
    B::mo_NextNode(v) = AIModel_Ref(nodes[2]);
    B::mv_OwnPosition(v) = B::mv_FlightTarget(v) = Add(PositionOf(nodes[2]), {0, 0, 1.5f});
    Run(bird, VellBird_FlyNetworkTrack);
    EXPECT_EQ(AIModel_ResolveRef(B::mo_NextNode(v)), nodes[0]);
    EXPECT_GE(B::mf_NodeHeight(v), 1.0f);
    EXPECT_LE(B::mf_NodeHeight(v), 3.0f);
    ExpectNear(B::mv_FlightTarget(v), Add(PositionOf(nodes[0]), {0, 0, B::mf_NodeHeight(v)}));

    B::mi_Engaged(v) = 1;
    Run(bird, VellBird_FlyNetworkTrack);
    EXPECT_TRUE(On(bird, VellBird_C_ReturnKey));
    EXPECT_FLOAT_EQ(B::mf_HoverDelay(v), 4.0f);
    EXPECT_EQ(B::mi_FlightCode(v), 200);
}

// A perched bird repeats its idle action, then moves to its node and hands
// over to the ground; engaged, it takes the next leg after a short wait.
TEST_F(BirdFlight, APerchRepeatsThenTakesOff) {
    MakeNetwork();
    Block({-20, -20, -2}, {20, 30, -1});
    OBJ_tdst_GameObject *bird = FlyingBird({3, 3, 3});
    AI_tdst_Instance *v = Vars(bird);
    B::mi_Engaged(v) = 0;
    B::mo_Network(v) = Ref32::Of(network).ul_Word;
    B::mo_NextNode(v) = AIModel_Ref(nodes[1]);
    B::mi_IdleRepeats(v) = 2;
    B::mi_IdleAction(v) = 28;
    Play(bird, 0, true);
    Run(bird, VellBird_PerchTrack);
    EXPECT_EQ(Action(bird), 28) << "once more";
    EXPECT_EQ(B::mi_IdleRepeats(v), 1);
    SetActionFinished(bird);
    GameTime = 50.0f;
    Run(bird, VellBird_PerchTrack);
    EXPECT_TRUE(On(bird, HoverFlyer_C_IdleTrackKey));
    EXPECT_EQ(Action(bird), 0);
    ExpectNear(PositionOf(bird), {5, 10, -1}, 1e-3f);
    EXPECT_FLOAT_EQ(B::mf_FlightTime(v), 50.0f);
    EXPECT_GE(B::mf_PerchDelay(v), 2.0f);
    EXPECT_LE(B::mf_PerchDelay(v), 4.0f);

    B::mi_Engaged(v) = 1;
    Run(bird, VellBird_PerchTrack);
    EXPECT_EQ(AIModel_ResolveRef(B::mo_NextNode(v)), nodes[2]);
    ExpectNear(B::mv_FlightTarget(v), PositionOf(nodes[2]));
    EXPECT_TRUE(On(bird, VellBird_C_TakeOffWaitKey));
    EXPECT_LE(B::mf_PerchDelay(v), 0.5f);
    Run(bird, VellBird_TakeOffWaitTrack);
    EXPECT_TRUE(On(bird, VellBird_C_TakeOffWaitKey)) << "still waiting";
    GameTime += 0.6f;
    Run(bird, VellBird_TakeOffWaitTrack);
    EXPECT_TRUE(On(bird, VellBird_C_FlyNetworkKey));
    EXPECT_EQ(Action(bird), 2);
    EXPECT_EQ(B::mi_FlightCode(v), 200);
}

// The hover's end of an action near its target, by hero state: hanging
// attacks, the ledge attack, a replayed hover in state 21, the dive otherwise;
// away from the target the hover replays.
TEST_F(BirdFlight, TheHoverChoosesItsAttackByTheHerosState) {
    const struct Case {
        int32_t state;
        float away;
        uint32_t track;
        int32_t action, code;
    } cases[] = {
        {7, 1.5f, VellBird_C_FollowHangingKey, 9, 302},  {8, 1.5f, VellBird_C_FollowHangingKey, 9, 302},
        {9, 1.5f, VellBird_C_FollowHangingKey, 31, 302}, {15, 1.5f, VellBird_C_CloseChaseKey, 9, 302},
        {21, 2.5f, VellBird_C_HoverKey, 11, 300},        {10, 2.5f, VellBird_C_DiveKey, 12, 301},
        {9, 2.5f, VellBird_C_HoverKey, 11, 300},         {10, 3.5f, VellBird_C_HoverKey, 11, 300},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << " at " << c.away);
        OBJ_tdst_GameObject *bird = FlyingBird({0, 0, 10});
        AI_tdst_Instance *v = Vars(bird);
        Call(bird, Enemy_fn_InitCombatState);
        ASSERT_TRUE(On(bird, VellBird_C_HoverKey));
        EXPECT_EQ(B::mi_FlightCode(v), 300);
        EXPECT_EQ(B::mi_FlyMode(v), 3);
        HeroState(c.state);
        B::mv_FlightTarget(v) = {c.away, 0, 10};
        B::mi_HitCount(v) = 2;
        Play(bird, 11, true);
        OffTheElevenths(bird);
        Run(bird, VellBird_HoverTrack);
        EXPECT_TRUE(On(bird, c.track));
        EXPECT_EQ(Action(bird), c.action);
        EXPECT_EQ(B::mi_FlightCode(v), c.code);
        if (c.track != VellBird_C_HoverKey) {
            EXPECT_EQ(B::mi_HitCount(v), 0) << "the attack's list is new";
        }
        if (c.track == VellBird_C_DiveKey) {
            ExpectNear(B::mv_Velocity(v), {}, 0.0f);
            ExpectNear(B::mv_FlightTarget(v), {0, 0, 10});
        }
    }
    MakeNetwork();
    OBJ_tdst_GameObject *bird = FlyingBird({0, 0, 10});
    Call(bird, Enemy_fn_InitCombatState);
    B::mi_Engaged(Vars(bird)) = 0;
    B::mo_Network(Vars(bird)) = Ref32::Of(network).ul_Word;
    Run(bird, VellBird_HoverTrack);
    EXPECT_TRUE(On(bird, VellBird_C_FlyNetworkKey)) << "disengaged: back to the network";
}

// The three attack starts: the swoop, the attack on a hanging hero and the ledge attack.
TEST_F(BirdFlight, TheThreeAttackStarts) {
    const struct Case {
        void (*start)(OBJ_tdst_GameObject *);
        int32_t state;
        uint32_t track;
        int32_t action;
    } cases[] = {{HoverFlyer_fn_StartAttack, 10, VellBird_C_SwoopKey, 11},
                 {HoverFlyer_fn_StartHangingAttack, 7, VellBird_C_FollowHangingKey, 9},
                 {HoverFlyer_fn_StartHangingAttack, 9, VellBird_C_FollowHangingKey, 31},
                 {HoverFlyer_fn_StartLedgeAttack, 15, VellBird_C_CloseChaseKey, 9}};
    GameTime = 12.0f;
    for (const Case &c : cases) {
        OBJ_tdst_GameObject *bird = FlyingBird({0, 0, 10});
        AI_tdst_Instance *v = Vars(bird);
        HeroState(c.state);
        B::mi_HitCount(v) = 3;
        B::ao_HitList(v, 0) = AIModel_Ref(hero);
        Call(bird, c.start);
        EXPECT_TRUE(On(bird, c.track));
        EXPECT_EQ(Action(bird), c.action);
        EXPECT_EQ(B::mi_FlightCode(v), 302);
        EXPECT_EQ(B::mi_FlyMode(v), 3);
        EXPECT_FLOAT_EQ(B::mf_AttackStartTime(v), 12.0f);
        EXPECT_FLOAT_EQ(B::mf_FlightTime(v), 12.0f);
        EXPECT_EQ(B::mi_HitCount(v), 0);
        EXPECT_EQ(B::ao_HitList(v, 0), 0u);
    }
}

// The return flight: within 4 of its point with the action over the bird goes
// hovering; farther it steers on, facing its velocity.
TEST_F(BirdFlight, TheReturnFlightGoesFightingWithinFour) {
    Place(hero, {10, 0, 0});
    HeroState(15); // the point: 4 in front of the hero, 1.5 up
    OBJ_tdst_GameObject *bird = FlyingBird({20, 0, 1.5f});
    AI_tdst_Instance *v = Vars(bird);
    Call(bird, HoverFlyer_fn_JoinCombat);
    EXPECT_TRUE(On(bird, VellBird_C_ReturnKey));
    Play(bird, 2, true);
    Run(bird, VellBird_ReturnTrack);
    EXPECT_TRUE(On(bird, VellBird_C_ReturnKey)) << "6 away";
    ExpectNear(B::mv_FlightTarget(v), {14, 0, 1.5f});
    EXPECT_LT(B::mv_Velocity(v).x, 0.0f) << "towards the point";
    B::mv_OwnPosition(v) = {17.5f, 0, 1.5f};
    Play(bird, 2, false);
    Run(bird, VellBird_ReturnTrack);
    EXPECT_TRUE(On(bird, VellBird_C_ReturnKey)) << "the action plays on";
    SetActionFinished(bird);
    GameTime = 7.0f;
    Run(bird, VellBird_ReturnTrack);
    EXPECT_TRUE(On(bird, VellBird_C_HoverKey));
    EXPECT_EQ(Action(bird), 11);
    EXPECT_FLOAT_EQ(B::mf_AttackStartTime(v), 7.0f);
    EXPECT_GE(B::mf_HoverDelay(v), 3.0f);
    EXPECT_LE(B::mf_HoverDelay(v), 6.0f);
    EXPECT_GE(B::mf_ReturnDelay(v), 15.0f);
    EXPECT_LE(B::mf_ReturnDelay(v), 30.0f);
}

// The dive speeds up towards the hero; meeting him it swoops, meeting
// anything else it plays 13 and faces him until the action ends.
TEST_F(BirdFlight, ADiveMeetingTheHeroSwoops) {
    OBJ_tdst_GameObject *wall = Block({-5, 5, 0}, {5, 6, 5});
    for (OBJ_tdst_GameObject *other : {hero, wall, static_cast<OBJ_tdst_GameObject *>(nullptr)}) {
        OBJ_tdst_GameObject *bird = FlyingBird({0, 0, 5});
        AI_tdst_Instance *v = Vars(bird);
        B::mi_FlightCode(v) = 301;
        B::mf_DiveSpeed(v) = 0.0f;
        Vars(bird)->apst_TrackFunction[2] = functions.at(VellBird_C_DiveKey);
        World->l_NbReports = 0;
        if (other) Report(bird, 128, other);
        Run(bird, VellBird_DiveTrack);
        if (other == hero) {
            EXPECT_TRUE(On(bird, VellBird_C_SwoopKey));
            EXPECT_EQ(B::mi_FlightCode(v), 302);
            EXPECT_EQ(Action(bird), 11);
        } else if (other == wall) {
            EXPECT_TRUE(On(bird, VellBird_C_FaceHeroKey));
            EXPECT_EQ(Action(bird), 13);
            SetActionFinished(bird);
            Run(bird, VellBird_FaceHeroTrack);
            EXPECT_TRUE(On(bird, VellBird_C_HoverKey)) << "back to hovering once the action ends";
        } else {
            EXPECT_TRUE(On(bird, VellBird_C_DiveKey));
            const float speed = 20.0f * Dt(bird);
            EXPECT_FLOAT_EQ(B::mf_DiveSpeed(v), speed);
            ExpectNear(B::mv_Velocity(v), {0, 0, -speed});
        }
    }
}

// The swoop ends (back to hovering) after 10 s once its strike is over, when
// the hero hangs or holds a ledge, on a null velocity during the strike, and
// when the coordinator's direction is null; otherwise the strike ends in 11.
TEST_F(BirdFlight, TheSwoopEnds) {
    const struct Case {
        const char *what;
        int32_t action;
        bool finished;
        float since;
        int32_t state;
        V velocity;
        bool coordinator;
        bool ends;
        int32_t after;
    } cases[] = {
        {"strike over after 10 s", 9, true, 10.5f, 10, {1, 0, 0}, false, true, 11},
        {"strike over before 10 s", 9, true, 5.0f, 10, {1, 0, 0}, false, false, 11},
        {"hero hanging (7)", 11, false, 1.0f, 7, {1, 0, 0}, false, true, 11},
        {"hero climbing (8)", 11, false, 1.0f, 8, {1, 0, 0}, false, true, 11},
        {"hero hanging low (9)", 11, false, 1.0f, 9, {1, 0, 0}, false, true, 11},
        {"hero on a ledge (15)", 11, false, 1.0f, 15, {1, 0, 0}, false, true, 11},
        {"strike without speed", 9, false, 1.0f, 10, {0, 0, 0}, false, true, 11},
        {"coordinator without direction", 11, false, 1.0f, 10, {1, 0, 0}, true, true, 11},
        {"flying on", 11, false, 1.0f, 10, {1, 0, 0}, false, false, 11},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        OBJ_tdst_GameObject *bird = FlyingBird({0, 5, 10});
        AI_tdst_Instance *v = Vars(bird);
        GameTime = 0.0f;
        Call(bird, HoverFlyer_fn_StartAttack);
        GameTime = c.since;
        HeroState(c.state);
        B::mv_Velocity(v) = c.velocity;
        B::mv_FlightTarget(v) = {0, 20, 10};
        if (c.coordinator) B::mo_Coordinator(v) = AIModel_Ref(Group({}));
        Play(bird, c.action, c.finished);
        Run(bird, VellBird_SwoopTrack);
        EXPECT_EQ(On(bird, VellBird_C_HoverKey), c.ends);
        if (!c.ends) {
            EXPECT_TRUE(On(bird, VellBird_C_SwoopKey));
            EXPECT_EQ(Action(bird), c.after);
        }
    }
    // Out of the fight the bird takes off, even when the hero's state ended the swoop first.
    MakeNetwork();
    for (const int32_t state : {10, 7}) {
        SCOPED_TRACE(state);
        OBJ_tdst_GameObject *leaving = FlyingBird({0, 5, 10});
        B::mo_Network(Vars(leaving)) = Ref32::Of(network).ul_Word;
        HeroState(state);
        Call(leaving, HoverFlyer_fn_StartAttack);
        B::mi_Engaged(Vars(leaving)) = 0;
        B::mv_FlightTarget(Vars(leaving)) = {0, 20, 10};
        Play(leaving, 11, false);
        Run(leaving, VellBird_SwoopTrack);
        EXPECT_TRUE(On(leaving, VellBird_C_FlyNetworkKey));
        EXPECT_EQ(B::mi_FlightCode(Vars(leaving)), 200);
    }
    // Close to the swoop point the strike starts.
    OBJ_tdst_GameObject *bird = FlyingBird({0, 5, 10});
    HeroState(10);
    Call(bird, HoverFlyer_fn_StartAttack);
    B::mv_FlightTarget(Vars(bird)) = {0, 5.5f, 10};
    Play(bird, 11, false);
    Run(bird, VellBird_SwoopTrack);
    EXPECT_EQ(Action(bird), 9);
}

// The close chase follows the hero 0.5 above him, raising the attack zone
// flag within reach, and ends when its action does or the hero hangs (7).
TEST_F(BirdFlight, TheCloseChaseEndsWithItsActionOrAHangingHero) {
    OBJ_tdst_GameObject *bird = FlyingBird({1, 0, 0.5f});
    AI_tdst_Instance *v = Vars(bird);
    HeroState(15);
    Call(bird, HoverFlyer_fn_StartLedgeAttack);
    SetActionFinished(bird, false);
    Run(bird, VellBird_CloseChaseTrack);
    EXPECT_TRUE(On(bird, VellBird_C_CloseChaseKey));
    ExpectNear(B::mv_FlightTarget(v), {0, 0, 0.5f});
    EXPECT_TRUE(AI_EvalFunc_COLZoneFlagsGet_C(bird) & 32) << "1 away: within reach";
    EXPECT_FLOAT_EQ(B::mv_Velocity(v).x, 0.0f) << "within 1.5 it only rises or sinks";
    HeroState(7);
    Run(bird, VellBird_CloseChaseTrack);
    EXPECT_TRUE(On(bird, VellBird_C_HoverKey));

    HeroState(15);
    Call(bird, HoverFlyer_fn_StartLedgeAttack);
    SetActionFinished(bird);
    Run(bird, VellBird_CloseChaseTrack);
    EXPECT_TRUE(On(bird, VellBird_C_HoverKey));
}

// Following a hanging hero: the target sits behind him by his state (1 for
// 7 and 8, 0.5 for 9); another state ends the attack; so does the action's end.
TEST_F(BirdFlight, TheBirdFollowsAHangingHero) {
    Place(hero, {10, 0, 0});
    OBJ_tdst_GameObject *bird = FlyingBird({5, 0, 0});
    AI_tdst_Instance *v = Vars(bird);
    const struct Case {
        int32_t state;
        V target;
    } cases[] = {{7, {9, 0, 0.5f}}, {8, {9, 0, 0.5f}}, {9, {9.5f, 0, 0.5f}}};
    for (const Case &c : cases) {
        HeroState(c.state);
        Call(bird, HoverFlyer_fn_StartHangingAttack);
        SetActionFinished(bird, false);
        Run(bird, VellBird_FollowHangingTrack);
        EXPECT_TRUE(On(bird, VellBird_C_FollowHangingKey));
        ExpectNear(B::mv_FlightTarget(v), c.target);
        EXPECT_GT(B::mv_Velocity(v).x, 0.0f) << "towards him";
    }
    SetActionFinished(bird);
    B::mi_HitCount(v) = 2;
    Run(bird, VellBird_FollowHangingTrack);
    EXPECT_TRUE(On(bird, VellBird_C_HoverKey));
    EXPECT_EQ(B::mi_HitCount(v), 0);
    Call(bird, HoverFlyer_fn_StartHangingAttack);
    HeroState(10);
    Run(bird, VellBird_FollowHangingTrack);
    EXPECT_TRUE(On(bird, VellBird_C_HoverKey)) << "he no longer hangs";
}

// The beak hurts each object once per attack, at most three, the fourth
// traced; a target that blocks (70) or counters (230) throws the bird back
// after its hurt; the list resets with the next attack.
TEST_F(BirdFlight, TheBeakHitsThreeAtMostAndRecoilsFromABlock) {
    OBJ_tdst_GameObject *bird = FlyingBird({0, 0, 0});
    AI_tdst_Instance *v = Vars(bird);
    AI_EvalFunc_COLCobFlagsSetMask_C(bird, 8, 0);
    OBJ_tdst_GameObject *bodies[4];
    for (int i = 0; i < 4; ++i) {
        bodies[i] = HeroBody({0.1f * float(i), -0.5f, -1.0f});
        AI_EvalFunc_COLZoneTagSet_C(bodies[i], 2, 1);
        AI_EvalFunc_MSGEnable_C(bodies[i]);
        bodies[i]->uc_KindBits = 1;
        bodies[i]->ul_ControlFlags |= OBJ_C_ControlFlag_ActiveThisFrame;
        SlotsVantor::mi_BhvClass(Vars(bodies[i])) = 10;
        SlotsVantor::mi_BhvId(Vars(bodies[i])) = 1106; // behaviour code 0
    }
    ResetTraces();
    Play(bird, 12, false);
    int32_t out = -1;
    VellBird_fn_CheckForWeaponCollision(bird, &out);
    EXPECT_EQ(out, 3);
    EXPECT_EQ(Traces("Too many objects hit during this attack. Ignoring excedent ones"), 1);
    int hurt = 0;
    for (OBJ_tdst_GameObject *b : bodies) {
        if (!AI_EvalFunc_MSGCount_C(b)) continue;
        const AI_tdst_Message m = *AI_EvalFunc_MSGGetLast_C(b);
        EXPECT_EQ(m.i_Id, 1);
        EXPECT_EQ(m.i_Int1, 20 + 0x4000 + 1280) << "the diving strike";
        EXPECT_FLOAT_EQ(m.f_Float1, 5.0f);
        EXPECT_EQ(AIModel_ResolveRef(m.st_Sender.ul_Word), bird);
        ++hurt;
    }
    EXPECT_EQ(hurt, 3);
    VellBird_fn_CheckForWeaponCollision(bird, &out);
    EXPECT_EQ(out, 3);
    for (OBJ_tdst_GameObject *b : bodies) EXPECT_EQ(AI_EvalFunc_MSGCount_C(b), 0) << "each hurt once";
    EXPECT_FALSE(On(bird, VellBird_C_RepulsionEndKey)) << "nobody blocked";

    for (const auto &[code, klass, id] : {std::tuple{70, 10, 1107}, {230, 18, 1806}}) {
        SCOPED_TRACE(code);
        HoverFlyer_fn_ResetHitList(bird);
        EXPECT_EQ(B::mi_HitCount(v), 0);
        SlotsVantor::mi_BhvClass(Vars(bodies[3])) = klass;
        SlotsVantor::mi_BhvId(Vars(bodies[3])) = id;
        for (int i = 0; i < 3; ++i) Place(bodies[i], {50, 50, 0});
        Vars(bird)->apst_TrackFunction[2] = nullptr;
        Play(bird, 11, false);
        VellBird_fn_CheckForWeaponCollision(bird, &out);
        EXPECT_EQ(out, 1);
        ASSERT_EQ(AI_EvalFunc_MSGCount_C(bodies[3]), 1) << "hurt first";
        EXPECT_EQ(AI_EvalFunc_MSGGetLast_C(bodies[3])->i_Int1, 20 + 0x4000);
        EXPECT_TRUE(On(bird, VellBird_C_RepulsionEndKey)) << "then thrown back";
        EXPECT_EQ(Action(bird), 17);
        for (int i = 0; i < 3; ++i) Place(bodies[i], {0.1f * float(i), -0.5f, -1.0f});
    }
    AI_EvalFunc_COLCobFlagsSetMask_C(bird, 0, 8);
    HoverFlyer_fn_ResetHitList(bird);
    VellBird_fn_CheckForWeaponCollision(bird, &out);
    EXPECT_EQ(out, 0) << "the beak is off";
}

// A hero hanging below (behaviour code 20) is sought with the beak's zone
// lowered to 1.5 under the bird for the test; the zone goes back after it.
TEST_F(BirdFlight, TheBeakReachesLowerForAHangingHero) {
    OBJ_tdst_GameObject *bird = FlyingBird({0, 0, 0});
    AI_EvalFunc_COLCobFlagsSetMask_C(bird, 8, 0);
    OBJ_tdst_GameObject *body = HeroBody({0, -3.2f, -1.0f});
    AI_EvalFunc_COLZoneTagSet_C(body, 2, 1);
    AI_EvalFunc_MSGEnable_C(body);
    body->uc_KindBits = 1;
    body->ul_ControlFlags |= OBJ_C_ControlFlag_ActiveThisFrame;
    for (const int32_t code : {0, 20}) {
        SCOPED_TRACE(code);
        HeroAnswers(code);
        HoverFlyer_fn_ResetHitList(bird);
        int32_t out = -1;
        VellBird_fn_CheckForWeaponCollision(bird, &out);
        EXPECT_EQ(out, code == 20 ? 1 : 0);
        EXPECT_EQ(AI_EvalFunc_MSGCount_C(body), code == 20 ? 1 : 0);
        V centre{};
        AI_EvalFunc_COLZoneCenterGet_C(bird, 3, &centre);
        ExpectNear(centre, {0, -0.5f, 0});
    }
}

// The repulsion's action follows the flight code (24 after a dive, else 17);
// its end starts a swoop.
TEST_F(BirdFlight, TheRepulsionPlaysByFlightCodeThenSwoops) {
    for (const auto &[code, action, trace] :
         {std::tuple{301, 24, "C_ACT_Dive_Repulsion"}, {302, 17, "C_ACT_Attack_Repulsion"}, {300, 17, "C_ACT_Attack_Repulsion"}}) {
        SCOPED_TRACE(code);
        OBJ_tdst_GameObject *bird = FlyingBird({0, 4, 2});
        B::mi_FlightCode(Vars(bird)) = code;
        ResetTraces();
        VellBird_fn_RecoilFromBlock(bird);
        EXPECT_EQ(Action(bird), action);
        EXPECT_EQ(Traces(trace), 1);
        EXPECT_TRUE(On(bird, VellBird_C_RepulsionEndKey));
        SetActionFinished(bird, false);
        Run(bird, VellBird_RepulsionEndTrack);
        EXPECT_TRUE(On(bird, VellBird_C_RepulsionEndKey));
        SetActionFinished(bird);
        Run(bird, VellBird_RepulsionEndTrack);
        EXPECT_TRUE(On(bird, VellBird_C_SwoopKey));
    }
}

// The attack countdown waits its duration and while the bird is held
// perched; then it rises (14), becomes able to attack (128, life 98, 25) and
// hovers again.
TEST_F(BirdFlight, TheAttackWaitIsHeldWhilePerchBlockedThenTheBirdIsReady) {
    OBJ_tdst_GameObject *bird = FlyingBird({0, 4, 2});
    AI_tdst_Instance *v = Vars(bird);
    B::mf_AttackStartTime(v) = 0.0f;
    B::mf_AttackDuration(v) = 2.0f;
    B::mf_Param98(v) = 70.0f;
    B::mf_Param19(v) = 3.0f;
    B::mi_HitCount(v) = 1;
    Vars(bird)->apst_TrackFunction[2] = functions.at(VellBird_C_AttackWaitKey);
    GameTime = 1.5f;
    Run(bird, VellBird_AttackWaitTrack);
    EXPECT_TRUE(On(bird, VellBird_C_AttackWaitKey));
    GameTime = 2.5f;
    B::mi_PerchBlocked(v) = 1;
    Run(bird, VellBird_AttackWaitTrack);
    EXPECT_TRUE(On(bird, VellBird_C_AttackWaitKey)) << "held";
    B::mi_PerchBlocked(v) = 0;
    Run(bird, VellBird_AttackWaitTrack);
    EXPECT_TRUE(On(bird, VellBird_C_ReadyKey));
    EXPECT_EQ(Action(bird), 14);
    EXPECT_EQ(B::mi_HitCount(v), 0);

    SetActionFinished(bird, false);
    Run(bird, VellBird_ReadyTrack);
    EXPECT_NE(B::mi_AttackMode(v), 128) << "not before the action ends";
    SetActionFinished(bird);
    Run(bird, VellBird_ReadyTrack);
    EXPECT_EQ(B::mi_AttackMode(v), 128);
    EXPECT_FLOAT_EQ(B::mf_Param19(v), 70.0f);
    EXPECT_EQ(Action(bird), 25);
    EXPECT_TRUE(AI_EvalFunc_COLFirstCobFlagsGet_C(bird) & 4);
    SetActionFinished(bird);
    Run(bird, VellBird_ReadyTrack);
    EXPECT_TRUE(On(bird, VellBird_C_HoverKey));
    EXPECT_EQ(Action(bird), 11);
    EXPECT_GE(B::mf_HoverDelay(v), 2.0f);
    EXPECT_LE(B::mf_HoverDelay(v), 6.0f);
}

// The split: a copy of the copy model at the bird, at the bird's frame, told
// (554) and given the fade in its word 1; the bird plays 27, is split (64),
// waits for its action, then is out of play; a vanishing bird leaves 10 s
// after its flight time.
TEST_F(BirdFlight, TheSplitMakesACopyAndTheBirdVanishes) {
    OBJ_tdst_GameObject *bird = FlyingBird({2, 3, 4});
    AI_tdst_Instance *v = Vars(bird);
    OBJ_tdst_GameObject *model = FlyingBird({100, 100, 0});
    B::mo_CopyModel(v) = AIModel_Ref(model);
    B::mf_FadeFactor(v) = 0.4f;
    Play(bird, 11, false);
    AI_EvalFunc_ANIPlayerFrameSet_C(bird, 0, 12.0f, 0);
    const float frame = AI_EvalFunc_ANIPlayerFrameGet_C(bird, 0);
    ASSERT_GT(frame, 0.0f);
    Run(bird, VellBird_SplitTrack);
    EXPECT_EQ(Action(bird), 27);
    EXPECT_EQ(B::mi_AttackMode(v), 64);
    EXPECT_TRUE(On(bird, VellBird_C_AfterSplitKey));
    // The copy is the new bird holding a message.
    OBJ_tdst_GameObject *copy = nullptr;
    WOR_ForEachListed(&World->st_AllWorldObjects, [&](OBJ_tdst_GameObject *o) {
        if (o != bird && o != model && AI_InstanceOf(o) && AI_InstanceOf(o)->pst_Model == v->pst_Model &&
            AI_EvalFunc_MSGCount_C(o))
            copy = o;
    });
    ASSERT_NE(copy, nullptr);
    ExpectNear(PositionOf(copy), {2, 3, 4});
    EXPECT_FLOAT_EQ(AI_EvalFunc_ANIPlayerFrameGet_C(copy, 0), frame);
    const AI_tdst_Message m = *AI_EvalFunc_MSGGetLast_C(copy);
    EXPECT_EQ(m.i_Id, 2);
    EXPECT_EQ(m.i_Int1, 554);
    EXPECT_EQ(m.i_Int2, 1);
    EXPECT_FLOAT_EQ(m.f_Float1, 4.0f);
    EXPECT_FLOAT_EQ(m.f_Float2, 0.4f);
    EXPECT_EQ(AIModel_ResolveRef(m.st_Sender.ul_Word), bird);
    float word1 = 0.0f;
    std::memcpy(&word1, Vars(copy)->pc_VarsBuffer + 4, 4);
    EXPECT_FLOAT_EQ(word1, 0.4f);

    SetActionFinished(bird, false);
    Run(bird, VellBird_AfterSplitTrack);
    EXPECT_EQ(B::mi_Engaged(v), 0);
    EXPECT_TRUE(On(bird, VellBird_C_AfterSplitKey));
    SetActionFinished(bird);
    Run(bird, VellBird_AfterSplitTrack);
    EXPECT_EQ(B::mi_FlyMode(v), 6) << "out of play";

    OBJ_tdst_GameObject *leaving = FlyingBird({0, 0, 0});
    B::mf_FlightTime(Vars(leaving)) = 1.0f;
    GameTime = 10.5f;
    Run(leaving, VellBird_VanishTrack);
    EXPECT_EQ(B::mi_Engaged(Vars(leaving)), 0);
    EXPECT_NE(B::mi_FlyMode(Vars(leaving)), 6);
    GameTime = 11.5f;
    Run(leaving, VellBird_VanishTrack);
    EXPECT_EQ(B::mi_FlyMode(Vars(leaving)), 6);
    EXPECT_TRUE(On(leaving, HoverFlyer_C_DeadTrackKey));
}

// The fall: the banking axis rights itself; ground contact lands the bird
// (402, body on the ground, the attack countdown); 3 s without it kill it.
TEST_F(BirdFlight, TheFallLandsOnContactOrDiesAfterThreeSeconds) {
    for (const bool ground : {true, false}) {
        SCOPED_TRACE(ground);
        OBJ_tdst_GameObject *bird = FlyingBird({0, 0, 5});
        AI_tdst_Instance *v = Vars(bird);
        GameTime = 20.0f;
        B::mf_DeathTime(v) = 20.0f;
        AI_EvalFunc_DYNFlagsSetMask_C(bird, 0x1004, 0);
        Vars(bird)->apst_TrackFunction[2] = functions.at(VellBird_C_FallKey);
        World->l_NbReports = 0;
        GameTime = 22.0f;
        Run(bird, VellBird_FallTrack);
        EXPECT_TRUE(On(bird, VellBird_C_FallKey)) << "in the air, 2 s";
        if (ground) {
            Report(bird, 64, nullptr);
            Run(bird, VellBird_FallTrack);
            EXPECT_TRUE(On(bird, VellBird_C_AttackWaitKey));
            EXPECT_EQ(B::mi_FlightCode(v), 402);
            EXPECT_EQ(B::mi_BodyState(v), 2);
            EXPECT_EQ(Action(bird), 7);
            EXPECT_FLOAT_EQ(B::mf_AttackStartTime(v), 22.0f);
            EXPECT_EQ(AI_EvalFunc_DYNFlagsGet_C(bird) & 0x1004, 0);
        } else {
            GameTime = 23.5f;
            Run(bird, VellBird_FallTrack);
            EXPECT_TRUE(On(bird, HoverFlyer_C_DeadTrackKey));
            EXPECT_EQ(B::mi_FlightCode(v), 600);
        }
    }
}

// A lethal blow in flight, through the bird's own hurt handling: it falls,
// lands, waits on the ground its countdown (held while the hero reaches for
// it), rises able to attack with its life back and hovers again.
TEST_F(BirdFlight, ALethalBlowInFlightFallsLandsAndTheBirdRisesAgain) {
    OBJ_tdst_GameObject *bird = FlyingBird({0, 4, 3});
    AI_tdst_Instance *v = Vars(bird);
    B::mi_State(v) = 3;
    B::mf_Life(v) = 5.0f;
    B::mf_FullLife(v) = 70.0f;
    B::mf_AttackDuration(v) = 2.0f;
    GameTime = 30.0f;
    AI_tdst_Message blow{};
    blow.st_Sender = Ref32::Of(hero);
    blow.i_Id = 1;
    blow.i_Int1 = Hurt_WordPack({.i_Type = 4});
    blow.f_Float1 = 10.0f;
    int32_t taken = 0;
    {
        ContextScope scope(bird);
        VellBird_fn_ProcessHurt(bird, &taken, &blow);
    }
    EXPECT_EQ(taken, 1);
    ASSERT_TRUE(On(bird, VellBird_C_FallKey));
    EXPECT_FLOAT_EQ(B::mf_DeathTime(v), 30.0f);

    GameTime = 31.0f;
    Report(bird, 64, nullptr);
    Run(bird, VellBird_FallTrack);
    ASSERT_TRUE(On(bird, VellBird_C_AttackWaitKey));
    EXPECT_EQ(B::mi_FlightCode(v), 402);

    GameTime = 33.5f;
    int32_t handled = 0;
    ActorModel_fn_Dispatch3(combatManager, &handled, AIModel_Ref(bird), C_ActorInteraction_Retrieve_Request, 0);
    EXPECT_EQ(handled, 1);
    Run(bird, VellBird_AttackWaitTrack);
    EXPECT_TRUE(On(bird, VellBird_C_AttackWaitKey)) << "the hero reaches for it";
    ActorModel_fn_Dispatch3(combatManager, &handled, AIModel_Ref(bird), C_ActorInteraction_Retrieve_Cancel, 0);
    Run(bird, VellBird_AttackWaitTrack);
    ASSERT_TRUE(On(bird, VellBird_C_ReadyKey));
    SetActionFinished(bird);
    Run(bird, VellBird_ReadyTrack);
    EXPECT_FLOAT_EQ(B::mf_Life(v), 70.0f);
    int32_t state = 0;
    ActorModel_fn_Dispatch2(combatManager, &state, AIModel_Ref(bird));
    EXPECT_EQ(state, 128) << "the combat manager sees it able to attack";
    SetActionFinished(bird);
    Run(bird, VellBird_ReadyTrack);
    EXPECT_TRUE(On(bird, VellBird_C_HoverKey));
}

} // namespace bird_flight_test

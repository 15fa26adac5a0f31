// The bird: its first set-up and lighting, the spawn orders, the hurt table,
// the withdrawal and death, the fade of its per-frame track, and its ground
// life: the idle choice, the bump that pushes a neighbour, the turn, the
// wound order, the glow timeline and the hit particles' axes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "Actor_ManagerLayout.h"
#include "CombatMgrLayout.h"
#include "HoverFlyerLayout.h"
#include "ai/AIinterp.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjlife.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIparticles.h"
#include "base/memory/address32.h"
#include "engine/OBJects/OBJstruct.h"
#include "logic/combat/HoverFlyer.h"
#include "logic/combat/HoverFlyerFlight.h"
#include "logic/combat/HoverFlyerGround.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/HurtWord.h"
#include "logic/shared/ModelStubs.h"
#include "logic/shared/VectorOps.h"
#include "sdk/MATHs/MATHmatrix.h"
#include "support/blades_modifiers.h"
#include "support/combat_arena.h"
#include "support/material_rig.h"
#include "support/particle_holder.h"

namespace bird_test {

using B = SlotsHoverFlyer;
using namespace VectorOps;

int Idle() { return AIModel_C_TrackDone; }

// The actors on the actor manager's list 1, active or not.
int32_t Actor_ManagerListed(AI_tdst_Instance *manager) {
    return SlotsActor_Manager::mi_ActiveCount(manager, 1) + SlotsActor_Manager::mi_InactiveCount(manager, 1);
}

class BirdTest : public CombatArena {
protected:
    void SetUp() override {
        CombatArena::SetUp();
        const struct {
            uint32_t key;
            AI_tdpfn_Native native;
        } tracks[] = {{HoverFlyer_C_DeadTrackKey, VellBird_DeadTrack},
                      {HoverFlyer_C_MessageTrackKey, HoverFlyer_Messages},
                      {HoverFlyer_C_IdleTrackKey, VellBird_IdleTrack},
                      {HoverFlyer_C_WalkTrackKey, VellBird_WalkTrack},
                      {HoverFlyer_C_AfterBumpTrackKey, VellBird_AfterBumpTrack},
                      {HoverFlyer_C_TurnTrackKey, VellBird_TurnTrack},
                      {HoverFlyer_C_RecoverTrackKey, VellBird_RecoverTrack},
                      {HoverFlyer_C_AbsorbEndTrackKey, VellBird_AbsorbEndTrack},
                      // The flight's tracks the orders and ground tracks hand over to.
                      {VellBird_C_FlyNetworkKey, VellBird_FlyNetworkTrack},
                      {VellBird_C_TakeOffWaitKey, VellBird_TakeOffWaitTrack},
                      {VellBird_C_HoverKey, VellBird_HoverTrack},
                      // The flight's other tracks, entered by key: stand-ins here.
                      {HoverFlyer_C_FallTrackKey, Idle},
                      {HoverFlyer_C_KnockedDownTrackKey, Idle},
                      {HoverFlyer_C_DownedTrackKey, Idle},
                      {HoverFlyer_C_AbsorbedHurtTrackKey, Idle},
                      {HoverFlyer_C_AfterTurnTrackKey, Idle},
                      {HoverFlyer_C_AfterGroundActionKey, Idle}};
        for (const auto &t : tracks) functions[t.key] = BindFunction(t.key, t.native);
        floor = Block({-50, -50, -1}, {50, 50, 0});
    }
    // Runs a track on the bird as its track 2.
    int Run(OBJ_tdst_GameObject *bird, int (*track)()) {
        ContextScope scope(bird);
        const int32_t before = AI_gi_CurrentTrackIndex;
        AI_gi_CurrentTrackIndex = 2;
        const int result = track();
        AI_gi_CurrentTrackIndex = before;
        return result;
    }
    static AI_tdst_Function *Track2(OBJ_tdst_GameObject *bird) { return Vars(bird)->apst_TrackFunction[2]; }
    static int32_t Action(OBJ_tdst_GameObject *bird) { return AI_EvalFunc_ACTCurrentActionGet_C(bird); }
    static void SetAction(OBJ_tdst_GameObject *bird, int32_t action) {
        AI_EvalFunc_ACTActionSet_C(bird, action);
        SetActionFinished(bird, false);
    }
    static AI_tdst_Message Message(int32_t id, int32_t int1, float f1, OBJ_tdst_GameObject *sender,
                                   OBJ_tdst_GameObject *second = nullptr) {
        AI_tdst_Message m{};
        m.i_Id = id, m.i_Int1 = int1, m.f_Float1 = f1;
        m.st_Sender = Ref32::Of(sender);
        m.st_Second = Ref32::Of(second);
        return m;
    }
    int32_t Order(OBJ_tdst_GameObject *bird, float value, OBJ_tdst_GameObject *sender, OBJ_tdst_GameObject *node = nullptr,
                  int32_t code = 550) {
        const AI_tdst_Message m = Message(2, code, value, sender, node);
        int32_t out = -1;
        VellBird_fn_ProcessLevelEvent(bird, &out, &m);
        return out;
    }
    int32_t Hurt(OBJ_tdst_GameObject *bird, const Hurt_tdst_Word &word, float damage, int32_t int2 = 0) {
        AI_tdst_Message m = Message(1, Hurt_WordPack(word), damage, hero);
        m.i_Int2 = int2;
        int32_t out = -1;
        VellBird_fn_ProcessHurt(bird, &out, &m);
        return out;
    }
    static OBJ_tdst_GameObject *Body(OBJ_tdst_GameObject *bird) { return AIModel_ResolveRef(B::mo_Body(Vars(bird))); }
    // A bird past its identity track; its body (entry 3) has eight sub-materials, their layer off.
    OBJ_tdst_GameObject *ReadyBird(const MATH_tdst_Vector &at) {
        OBJ_tdst_GameObject *bird = Bird(at);
        if (OBJ_tdst_GameObject *body = AI_EvalFunc_FindEntry_C(bird, 3)) GiveLayeredMaterial(body, 8, 1, false);
        Run(bird, VellBird_InitTrack);
        return bird;
    }

    std::map<uint32_t, AI_tdst_Function *> functions;
    OBJ_tdst_GameObject *floor = nullptr;
};

// The identity track: the body of entry 3, entry 30, the first set-up's values, lit like the floor; without
// ground the trace "No Ambient Found"; a second set-up changes nothing but showing the bird.
TEST_F(BirdTest, InitialisationSetsTheBirdUpAndLightsItLikeTheGround) {
    OBJ_tdst_GameObject *bird = ReadyBird({0, 0, 2});
    AI_tdst_Instance *v = Vars(bird);
    EXPECT_EQ(Body(bird), AI_EvalFunc_FindEntry_C(bird, 3));
    EXPECT_NE(Body(bird), nullptr);
    EXPECT_EQ(AIModel_ResolveRef(B::mo_Skeleton30(v)), AI_EvalFunc_FindEntry_C(bird, 30));
    EXPECT_EQ(B::mf_Life(v), 70.0f);
    EXPECT_EQ(B::mf_FullLife(v), 70.0f);
    EXPECT_EQ(B::mf_PerchDelayMin(v), 1.0f);
    EXPECT_EQ(B::mf_PerchDelayMax(v), 2.0f);
    EXPECT_EQ(B::mf_MaxSpeed(v), 8.0f);
    EXPECT_NE(B::mi_Flags(v) & int32_t(0x80000000u), 0);
    EXPECT_EQ(AI_EvalFunc_OBJUserBitsGet_C(bird) & 6, 6) << "the track's bit 1, then the set-up's bit 2";
    EXPECT_EQ(Traces("No Ambient Found"), 0);
    const GraphicObject *own = static_cast<GraphicObject *>(OBJ_pst_GetVisual(Body(bird))->pst_Material);
    EXPECT_EQ(own->l_UseCount, 1) << "the body's material made its own";
    EXPECT_EQ(own->pst_Type->l_Type, GRO_C_TypeMultiMaterial);

    OBJ_tdst_GameObject *high = ReadyBird({0, 0, 80});
    EXPECT_EQ(Traces("No Ambient Found"), 1) << "no ground within 50 units";
    B::mf_Life(Vars(high)) = 5.0f;
    AI_EvalFunc_OBJHiddenSet_C(high, 1);
    B::mi_State(Vars(high)) = 2;
    HoverFlyer_fn_Init(high);
    EXPECT_EQ(B::mf_Life(Vars(high)), 5.0f) << "set up once";
    EXPECT_EQ(high->ul_ControlFlags & OBJ_C_ControlFlag_ForceInvisible, 0u) << "but shown";
}

// The spawn orders: 4.0 sets the bird down on the node's ground with its side's actions and idles; 3.0
// takes off from the ground or an empty track (not while dying); 1.0 is network flight on the actor
// manager, taking off with a node on an empty track. The first sender stays the bird's group.
TEST_F(BirdTest, SpawnOrdersSetDownTakeOffAndFlyTheNetwork) {
    MakeNetwork();
    OBJ_tdst_GameObject *sender = NativeObject({}), *other = NativeObject({});
    const struct {
        int32_t side, bump, walk, otherWalk;
    } sides[] = {{1, 30, 32, 33}, {2, 34, 33, 32}};
    for (const auto &c : sides) {
        OBJ_tdst_GameObject *bird = ReadyBird({0, 0, 3});
        AI_tdst_Instance *v = Vars(bird);
        B::mi_Side(v) = c.side;
        OBJ_tdst_GameObject *node = nodes[c.side]; // a node each: no bird stands on another
        EXPECT_EQ(Order(bird, 4.0f, sender, node), 0);
        EXPECT_EQ(B::mi_State(v), 1);
        EXPECT_EQ(AIModel_ResolveRef(B::mo_Group(v)), sender);
        EXPECT_EQ(AIModel_ResolveRef(B::mo_Node(v)), node);
        EXPECT_NE(B::mo_Network(v), 0u);
        const MATH_tdst_Vector at = PositionOf(bird);
        EXPECT_NEAR(at.x, 5.0f * float(c.side), 1e-4f);
        EXPECT_NEAR(at.y, 10.0f, 1e-4f);
        EXPECT_NEAR(at.z, 0.0f, 1e-4f) << "on the floor below the node";
        EXPECT_EQ(B::mi_BumpAction(v), c.bump);
        EXPECT_EQ(B::mi_WalkAction(v), c.walk);
        EXPECT_EQ(B::mi_OtherWalkAction(v), c.otherWalk);
        EXPECT_EQ(Track2(bird), functions[HoverFlyer_C_IdleTrackKey]);

        B::mi_Engaged(v) = 1;
        Order(bird, 3.0f, other);
        EXPECT_EQ(B::mi_Engaged(v), 0);
        EXPECT_EQ(AIModel_ResolveRef(B::mo_Group(v)), sender) << "a second order keeps the first sender";
        EXPECT_EQ(Track2(bird), functions[VellBird_C_FlyNetworkKey]) << "set down: it takes off";
        EXPECT_EQ(B::mi_State(v), 2);
    }

    OBJ_tdst_GameObject *flying = ReadyBird({0, 0, 3});
    AI_tdst_Instance *v = Vars(flying);
    Order(flying, 1.0f, sender);
    EXPECT_EQ(B::mi_Engaged(v), 1);
    EXPECT_EQ(Track2(flying), nullptr) << "no node: no take-off";
    Order(flying, 1.0f, other, nodes[0]);
    EXPECT_EQ(AIModel_ResolveRef(B::mo_Group(v)), sender);
    EXPECT_EQ(Track2(flying), functions[VellBird_C_FlyNetworkKey]);
    EXPECT_EQ(B::mi_FlightCode(v), 200);

    B::mi_State(v) = 4;
    B::mi_Engaged(v) = 1;
    Vars(flying)->apst_TrackFunction[2] = nullptr;
    Order(flying, 3.0f, sender);
    EXPECT_EQ(B::mi_Engaged(v), 0) << "network mode off in any state";
    EXPECT_EQ(Track2(flying), nullptr) << "a dying bird does not take off";
}

// 527 from the bird's own sender hides and kills it; from anyone else it changes nothing. The dead track
// destroys the bird 16 s after its death.
TEST_F(BirdTest, TheWithdrawalFromItsOwnSenderKillsAndTheDeadAreDestroyed) {
    OBJ_tdst_GameObject *sender = NativeObject({}), *other = NativeObject({});
    OBJ_tdst_GameObject *bird = ReadyBird({0, 0, 3});
    AI_tdst_Instance *v = Vars(bird);
    Order(bird, 4.0f, sender);
    Order(bird, 0.0f, other, nullptr, 527);
    EXPECT_EQ(B::mi_State(v), 1) << "not its sender";
    Order(bird, 0.0f, sender, nullptr, 527);
    EXPECT_EQ(B::mi_State(v), 6);
    EXPECT_EQ(B::mi_BehaviourCode(v), 600);
    EXPECT_NE(bird->ul_ControlFlags & OBJ_C_ControlFlag_ForceInvisible, 0u);
    AI_tdst_Function *const *tracks = Vars(bird)->apst_TrackFunction;
    EXPECT_NE(std::find(tracks, tracks + 4, functions[HoverFlyer_C_DeadTrackKey]), tracks + 4) << "its current track";
    const float died = B::mf_DeathTime(v);
    while (GameTime - died < 15.9f) Frame();
    EXPECT_EQ(Run(bird, VellBird_DeadTrack), AIModel_C_TrackDone);
    EXPECT_TRUE(AI_EvalFunc_OBJInWorldTable_C(bird));
    while (GameTime - died <= 16.0f) GameTime += 0.05f;
    EXPECT_EQ(Run(bird, VellBird_DeadTrack), 6) << "destroyed: the destroy's answer for the current object";
}

// The hurt table, one bird a case.
TEST_F(BirdTest, HurtsSlowAbsorbLandKillFallAndFlinch) {
    struct Case {
        const char *what;
        Hurt_tdst_Word word;
        float damage;
        int32_t int2, bodyState, state, absorbable;
        bool heroBehind, ground;
        int32_t out;
        float life;
        int32_t action;
        uint32_t track; // 0: unchanged
        int32_t bodyAfter, stateAfter;
    };
    const Case cases[] = {
        {"second integer 64", {.i_Type = 4}, 10, 64, 0, 3, 0, false, true, 0, 70, -1, 0, 0, 3},
        {"slowing type 2", {.i_Type = 2}, 10, 0, 0, 3, 0, false, true, 0, 70, -1, 0, 0, 3},
        {"absorbing type 6", {.i_Type = 6}, 10, 0, 0, 3, 0, false, true, 1, 70, 16, HoverFlyer_C_AbsorbEndTrackKey, 256, 3},
        {"hurt after absorbing", {.i_Type = 4}, 10, 0, 256, 3, 0, false, true, 0, 70, -1,
         HoverFlyer_C_AbsorbedHurtTrackKey, 256, 3},
        {"body state 8", {.i_Type = 4}, 10, 0, 8, 3, 0, false, true, 1, 70, -1, 0, 8, 3},
        {"knock-down with life", {.i_Type = 4, .i_Strength = 3}, 10, 0, 0, 3, 0, false, true, 1, 60, 18,
         HoverFlyer_C_KnockedDownTrackKey, 2, 4},
        {"knock-down lethal", {.i_Type = 4, .i_Strength = 3}, 80, 0, 0, 3, 0, false, true, 1, 0, 7,
         HoverFlyer_C_DownedTrackKey, 64, 4},
        {"lethal in flight", {.i_Type = 4}, 80, 0, 0, 3, 0, false, false, 1, 0, 26, HoverFlyer_C_FallTrackKey, 0, 4},
        {"lethal, absorbed at once", {.i_Type = 4}, 80, 0, 0, 3, 1, false, false, 0, 0, 26, HoverFlyer_C_DownedTrackKey,
         0, 4},
        {"dying: nothing more", {.i_Type = 4}, 10, 0, 0, 4, 0, false, true, 0, 60, -1, 0, 0, 4},
        {"flinch from behind", {.i_Type = 4}, 10, 0, 0, 3, 0, true, true, 0, 60, 21, HoverFlyer_C_RecoverTrackKey, 0, 3},
        {"flinch on the ground", {.i_Type = 4}, 10, 0, 0, 3, 0, false, true, 0, 60, 22, HoverFlyer_C_RecoverTrackKey, 0,
         3},
        {"flinch in the air", {.i_Type = 4}, 10, 0, 0, 3, 0, false, false, 0, 60, 5, HoverFlyer_C_RecoverTrackKey, 0, 3},
    };
    float x = 0.0f;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        x += 4.0f; // apart: no bird meets another's rays
        OBJ_tdst_GameObject *bird = ReadyBird({x, 0, c.ground ? 1.0f : 60.0f});
        AI_tdst_Instance *v = Vars(bird);
        B::mi_BodyState(v) = c.bodyState;
        B::mi_State(v) = c.state;
        B::mi_Absorbable(v) = c.absorbable;
        B::mv_OwnPosition(v) = PositionOf(bird);
        B::mv_Sight(v) = {0.0f, -1.0f, 0.0f};
        Place(hero, c.heroBehind ? MATH_tdst_Vector{x, 10, 0} : MATH_tdst_Vector{x, -10, 0});
        SetAction(bird, 0);
        Vars(bird)->apst_TrackFunction[2] = nullptr;
        if (c.state == 4) B::mf_Life(v) = 70.0f;
        EXPECT_EQ(Hurt(bird, c.word, c.damage, c.int2), c.out);
        EXPECT_EQ(B::mf_Life(v), c.life);
        if (c.action >= 0) EXPECT_EQ(Action(bird), c.action);
        else EXPECT_EQ(Action(bird), 0);
        EXPECT_EQ(Track2(bird), c.track ? functions[c.track] : nullptr);
        EXPECT_EQ(B::mi_BodyState(v), c.bodyAfter);
        EXPECT_EQ(B::mi_State(v), c.stateAfter);
    }
}

// A lethal hit in the air leaves the fight and the group and falls with gravity -20; the absorbable one is
// slowed and its body goes to the object the hero holds (the type-28 effect's first action).
TEST_F(BirdTest, ALethalHitInTheAirLeavesTheGroupAndFalls) {
    OBJ_tdst_GameObject *bird = ReadyBird({0, 0, 60});
    AI_tdst_Instance *v = Vars(bird);
    OBJ_tdst_GameObject *group = NativeObject({});
    B::mo_Group(v) = AIModel_Ref(group);
    B::mi_Flags(v) |= 2;
    B::mf_TimeFactor(v) = 0.4f;
    Hurt(bird, {.i_Type = 4}, 100.0f);
    EXPECT_EQ(B::mo_Group(v), 0u) << "it left its group";
    EXPECT_EQ(B::mi_BehaviourCode(v), 401);
    EXPECT_EQ(B::mf_TimeFactor(v), 1.0f);
    EXPECT_EQ(B::mi_Flags(v) & 2, 0) << "no longer slowed";
    EXPECT_EQ(B::mf_DeathTime(v), AI_EvalFunc_TIMEGet_C());
}

// The per-frame track: while slowed the fade falls by the frame time to 0.05 and is the time factor; after
// 10 s the flag clears, the fade rises and the frame it reaches 1.0 writes the time factor 1.0.
TEST_F(BirdTest, TheFadeIsTheTimeFactorUntilItIsBackToOne) {
    OBJ_tdst_GameObject *bird = ReadyBird({0, 0, 2});
    AI_tdst_Instance *v = Vars(bird);
    B::mf_FadeFactor(v) = 1.0f;
    B::mi_FlyerFlags(v) |= 2;
    B::mf_FadeTime(v) = AI_EvalFunc_TIMEGet_C();
    float lowest = 1.0f;
    for (int i = 0; i < 4000 && (B::mi_FlyerFlags(v) & 2); ++i) {
        Frame();
        Run(bird, HoverFlyer_Main);
        lowest = std::min(lowest, B::mf_FadeFactor(v));
        ASSERT_EQ(AI_EvalFunc_OBJTimeFactorGet_C(bird), B::mf_FadeFactor(v));
    }
    EXPECT_EQ(lowest, 0.05f);
    EXPECT_EQ(B::mi_FlyerFlags(v) & 2, 0) << "cleared after 10 s";
    for (int i = 0; i < 4000 && B::mf_FadeFactor(v) < 1.0f; ++i) {
        Frame();
        Run(bird, HoverFlyer_Main);
    }
    EXPECT_EQ(B::mf_FadeFactor(v), 1.0f);
    EXPECT_EQ(AI_EvalFunc_OBJTimeFactorGet_C(bird), 1.0f) << "the last slow value does not stay";
    EXPECT_EQ(B::mv_OwnPosition(v).z, PositionOf(bird).z);
}

// The idle choice by the draw (seeded): 0 pecks, 1 looks, 2 stands, 3 and 4 walk on a side (or pause without).
TEST_F(BirdTest, TheIdleChoiceFollowsTheDraw) {
    std::map<int32_t, int> seen;
    for (uint32_t k = 1; k <= 24; ++k) {
        const uint32_t seed = k * 2654435761u; // spread: nearby seeds start alike
        for (const int32_t side : {1, 0}) {
            OBJ_tdst_GameObject *bird = ReadyBird({0, 0, 0});
            AI_tdst_Instance *v = Vars(bird);
            B::mi_Side(v) = side;
            B::mi_WalkAction(v) = 33;
            B::mf_WaitStart(v) = AI_EvalFunc_TIMEGet_C() - 5.0f;
            B::mf_WaitDelay(v) = 1.0f;
            SetAction(bird, 0);
            Vars(bird)->apst_TrackFunction[2] = functions[HoverFlyer_C_IdleTrackKey];
            Seed(seed);
            const int32_t draw = AI_EvalFunc_MATHRandInt_C(0, 5);
            Seed(seed);
            Run(bird, VellBird_IdleTrack);
            ++seen[draw];
            const int32_t expected[] = {28, 29, 0, side ? 33 : 36, side ? 33 : 36};
            EXPECT_EQ(Action(bird), expected[draw]) << "draw " << draw << " side " << side;
            EXPECT_EQ(Track2(bird), functions[draw >= 3 && side ? HoverFlyer_C_WalkTrackKey : HoverFlyer_C_IdleTrackKey]);
            EXPECT_EQ(B::mf_WaitStart(v), AI_EvalFunc_TIMEGet_C());
            EXPECT_GE(B::mf_WaitDelay(v), 2.0f);
            EXPECT_LE(B::mf_WaitDelay(v), 4.0f);
        }
    }
    EXPECT_EQ(seen.size(), 5u) << "every draw met";

    OBJ_tdst_GameObject *pushed = ReadyBird({0, 0, 0});
    SetAction(pushed, 37);
    Run(pushed, VellBird_IdleTrack);
    EXPECT_EQ(Track2(pushed), functions[HoverFlyer_C_TurnTrackKey]);
    MakeNetwork();
    B::mo_Network(Vars(pushed)) = Ref32::Of(network).ul_Word;
    B::mo_Node(Vars(pushed)) = AIModel_Ref(nodes[0]);
    B::mi_Engaged(Vars(pushed)) = 1;
    Run(pushed, VellBird_AfterBumpTrack);
    EXPECT_EQ(Track2(pushed), functions[VellBird_C_TakeOffWaitKey]) << "network flight mode leaves the ground";
    EXPECT_EQ(AIModel_ResolveRef(B::mo_Node(Vars(pushed))), nodes[1]);
}

// A walk into a bird pushes it half a second later: action 37, a wait of 2 s, and the walking side by the
// sights' dot; a walk into a wall plays the bump reaction and pushes nobody.
TEST_F(BirdTest, ABumpPushesABirdAndAWallPushesNobody) {
    for (const bool opposite : {true, false}) {
        const MATH_tdst_Vector from{opposite ? 30.0f : 36.0f, -30.0f, 0.0f}; // away from the hero at the origin
        OBJ_tdst_GameObject *walker = ReadyBird(from);
        AI_tdst_Instance *v = Vars(walker);
        B::mi_Side(v) = 1;
        B::mi_WalkAction(v) = 32;
        B::mi_BumpAction(v) = 30;
        MATH_tdst_Vector side{};
        AI_EvalFunc_OBJAxisGetB_C(walker, &side);
        OBJ_tdst_GameObject *other = ReadyBird(AddScaled(from, side, 1.2f));
        const MATH_tdst_Vector facing = opposite ? MATH_tdst_Vector{0, 1, 0} : MATH_tdst_Vector{0, -1, 0};
        AI_EvalFunc_OBJSightSet_C(other, &facing);
        SetAction(walker, 32);
        Run(walker, VellBird_WalkTrack);
        EXPECT_EQ(AIModel_ResolveRef(B::mo_Bumped(v)), other);
        SetActionFinished(walker);
        Run(walker, VellBird_WalkTrack);
        EXPECT_EQ(Action(walker), 30);
        EXPECT_EQ(Track2(walker), functions[HoverFlyer_C_AfterBumpTrackKey]);
        EXPECT_EQ(B::mi_WalkCount(v), 1);
        SetAction(other, 0);
        Run(walker, VellBird_AfterBumpTrack);
        EXPECT_EQ(Action(other), 0) << "not before half a second";
        GameTime += 0.6f;
        Run(walker, VellBird_AfterBumpTrack);
        AI_tdst_Instance *o = Vars(other);
        EXPECT_EQ(Action(other), 37);
        EXPECT_EQ(B::mf_WaitDelay(o), 2.0f);
        EXPECT_EQ(B::mf_WaitStart(o), AI_EvalFunc_TIMEGet_C());
        EXPECT_EQ(B::mi_WalkAction(o), opposite ? 33 : 32);
        EXPECT_EQ(B::mo_Bumped(v), 0u);
    }

    OBJ_tdst_GameObject *walker = ReadyBird({20, 20, 0});
    AI_tdst_Instance *v = Vars(walker);
    B::mi_Side(v) = 2;
    B::mi_WalkAction(v) = 33;
    B::mi_BumpAction(v) = 34;
    MATH_tdst_Vector side{};
    AI_EvalFunc_OBJAxisGetB_C(walker, &side);
    const MATH_tdst_Vector wall = AddScaled(MATH_tdst_Vector{20, 20, 0}, side, -1.2f);
    Block(Sub(wall, {0.1f, 0.1f, 0.0f}), Add(wall, {0.1f, 0.1f, 3.0f}));
    SetAction(walker, 33);
    SetActionFinished(walker);
    Run(walker, VellBird_WalkTrack);
    EXPECT_EQ(Action(walker), 34) << "the wall's bump reaction";
    EXPECT_EQ(Track2(walker), functions[HoverFlyer_C_AfterBumpTrackKey]);
    EXPECT_EQ(B::mo_Bumped(v), 0u) << "nobody to push";
}

// The turn after a bump, by the finished action.
TEST_F(BirdTest, TheTurnAfterABumpFollowsItsTable) {
    const struct {
        int32_t action, next, walkCount;
        bool handsOver;
    } cases[] = {{37, 32, 0, false}, {32, 35, 0, false}, {35, 33, 1, true}, {28, 28, 0, false}};
    for (const auto &c : cases) {
        OBJ_tdst_GameObject *bird = ReadyBird({0, 0, 0});
        AI_tdst_Instance *v = Vars(bird);
        B::mi_WalkAction(v) = 32;
        Vars(bird)->apst_TrackFunction[2] = functions[HoverFlyer_C_TurnTrackKey];
        SetAction(bird, c.action);
        Run(bird, VellBird_TurnTrack);
        EXPECT_EQ(Action(bird), c.action) << "nothing before the action ends";
        SetActionFinished(bird);
        Run(bird, VellBird_TurnTrack);
        EXPECT_EQ(Action(bird), c.next) << c.action;
        EXPECT_EQ(B::mi_WalkCount(v), c.walkCount);
        EXPECT_EQ(Track2(bird), functions[c.handsOver ? HoverFlyer_C_AfterTurnTrackKey : HoverFlyer_C_TurnTrackKey]);
    }
}

// The wound order: the wound a direction code shows given the wounds already shown (words 30-35 for wounds 2-7).
TEST_F(BirdTest, WoundsFollowTheOrderOfTheDirectionCode) {
    const struct {
        int32_t direction;
        std::vector<int32_t> shown;
        int32_t expected; // 0: none
    } cases[] = {{1, {}, 6},           {1, {6}, 2},           {1, {6, 2, 3, 4, 5}, 0}, {2, {}, 7},
                 {2, {7, 2}, 3},       {5, {}, 2},            {5, {2, 3}, 6},          {5, {2, 3, 6}, 7},
                 {6, {4}, 5},          {6, {4, 5, 6, 7}, 0},  {3, {}, 0},              {0, {}, 0}};
    constexpr int32_t kSetUpWound = 6; // its layer shown by the set-up
    for (const auto &c : cases) {
        OBJ_tdst_GameObject *bird = ReadyBird({0, 0, 0});
        AI_tdst_Instance *v = Vars(bird);
        for (int32_t i = 0; i < 6; ++i) B::ai_Wounds(v, i) = 0;
        for (const int32_t n : c.shown) B::ai_Wounds(v, n - 2) = 5;
        VellBird_fn_ShowWound(bird, c.direction);
        for (int32_t n = 2; n <= 7; ++n) {
            const bool wasShown = std::find(c.shown.begin(), c.shown.end(), n) != c.shown.end();
            EXPECT_EQ(B::ai_Wounds(v, n - 2), wasShown ? 5 : n == c.expected ? 1 : 0)
                << "direction " << c.direction << " wound " << n;
        }
        for (int32_t n = 2; n <= 7; ++n)
            EXPECT_EQ(TestLayerActive(Body(bird), n, 0), n == c.expected || n == kSetUpWound ? 1 : 0)
                << "direction " << c.direction << " wound " << n;
    }
}

// The glow of a shown wound: on and parameter 10 at 1.0 at once, parameter 0 rising over 0.5 s, then from 0.5
// down to 0.1 over 0.2 s, parameter 10 fading over 1 s, then off; a glowing wound holds the later ones back.
// Wound 6 glows from the set-up.
TEST_F(BirdTest, TheGlowRisesFallsFadesAndEnds) {
    OBJ_tdst_GameObject *bird = ReadyBird({0, 0, 0});
    AI_tdst_Instance *v = Vars(bird);
    OBJ_tdst_GameObject *body = Body(bird);
    GiveBlades(body, {6, 7}, true);
    ASSERT_EQ(B::ai_Wounds(v, 4), 1) << "wound 6 shown by the set-up";
    VellBird_fn_ShowWound(bird, 2); // wound 7
    const float start = AI_EvalFunc_TIMEGet_C();
    auto Param = [&](int32_t key, int32_t number) { return BladesValue(body, key, number); };
    auto At = [&](float t) {
        GameTime += start + t - AI_EvalFunc_TIMEGet_C();
        VellBird_fn_UpdateWoundGlow(bird);
    };
    At(0.0f);
    EXPECT_EQ(BladesOn(body, 6), 1);
    EXPECT_EQ(Param(6, 10), 1.0f);
    EXPECT_EQ(B::ai_Wounds(v, 4), 2);
    EXPECT_EQ(B::ai_Wounds(v, 5), 1) << "wound 7 waits";
    At(0.25f);
    EXPECT_NEAR(Param(6, 0), 0.5f, 1e-3f);
    At(0.51f);
    EXPECT_EQ(Param(6, 0), 1.0f);
    EXPECT_EQ(B::ai_Wounds(v, 4), 3);
    EXPECT_EQ(B::ai_Wounds(v, 5), 2) << "wound 6 changed state: wound 7's turn this frame";
    At(0.61f);
    EXPECT_NEAR(Param(6, 0), 0.3f, 1e-3f) << "from 0.5 down";
    EXPECT_EQ(B::ai_Wounds(v, 5), 2) << "held back while wound 6 falls";
    At(0.72f);
    EXPECT_EQ(B::ai_Wounds(v, 4), 4);
    EXPECT_EQ(Param(6, 0), 0.1f);
    EXPECT_EQ(Param(6, 10), 1.0f) << "the fade runs in the same frame";
    At(1.22f);
    EXPECT_NEAR(Param(6, 10), 0.5f, 1e-3f);
    At(1.75f);
    EXPECT_EQ(B::ai_Wounds(v, 4), 5);
    EXPECT_EQ(BladesOn(body, 6), 0);
    EXPECT_EQ(Param(6, 10), 0.0f);

    B::mo_Body(v) = 0;
    VellBird_fn_UpdateWoundGlow(bird);
    EXPECT_EQ(Traces("Graphic object (Pelvis) is invalid"), 1);
}

// The hit particles: one emitter on each of the two particle objects and the bird's own, at the bird one unit
// up, their axes by the direction code.
TEST_F(BirdTest, HitParticlesTurnTheirAxesByTheDirection) {
    OBJ_tdst_GameObject *bird = ReadyBird({1, 2, 0});
    OBJ_tdst_GameObject *sources[3];
    for (OBJ_tdst_GameObject *&source : sources) {
        source = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0, 0, 0});
        GiveParticleGenerator(source);
    }
    AIModel_BindKey(HoverFlyer_C_HitParticlesAKey, AIModel_Ref(sources[0]));
    AIModel_BindKey(HoverFlyer_C_HitParticlesBKey, AIModel_Ref(sources[1]));
    B::mo_HitParticles(Vars(bird)) = AIModel_Ref(sources[2]);
    MATH_tdst_Vector A{}, Bx{}, S{};
    AI_EvalFunc_OBJAxisGetA_C(bird, &A);
    AI_EvalFunc_OBJAxisGetB_C(bird, &Bx);
    AI_EvalFunc_OBJSightGet_C(bird, &S);
    const MATH_tdst_Vector mS = Scale(S, -1.0f), mB = Scale(Bx, -1.0f), at{1, 2, 1};
    const struct {
        int32_t direction;
        MATH_tdst_Vector x, y, z;
    } cases[] = {{1, S, Bx, A}, {2, mS, mB, A}, {6, mB, mS, A}, {5, Bx, S, A}, {0, Bx, S, A}};
    size_t added = 0;
    for (const auto &k : cases) {
        VellBird_fn_PlayHitParticles(bird, k.direction);
        ++added;
        for (OBJ_tdst_GameObject *source : sources) {
            ASSERT_EQ(AddedInstances(source).size(), added) << k.direction;
            const ParticleState *state = Particle_GetState(source);
            const MATH_tdst_Matrix &m = state->pst_Instances[state->l_NumInstances - 1].st_Matrix;
            const MATH_tdst_Vector rows[3] = {Matrix_GetRow(&m, 0), Matrix_GetRow(&m, 1), Matrix_GetRow(&m, 2)};
            EXPECT_TRUE(AIModel_VecEqual(&m.T, &at));
            EXPECT_TRUE(AIModel_VecEqual(&rows[0], &k.x)) << k.direction;
            EXPECT_TRUE(AIModel_VecEqual(&rows[1], &k.y)) << k.direction;
            EXPECT_TRUE(AIModel_VecEqual(&rows[2], &k.z)) << k.direction;
        }
    }
}

// Joining the fight: with word 82 the join track adds the bird to the combat manager's fighters; the leave
// track takes it off them and off the actor manager's list 1, knocks it out (state 4) and leaves its group.
// The message track hands hurts and orders to their handlers; a spawn order of 1.0 puts it on list 1.
TEST_F(BirdTest, TheBirdJoinsAndLeavesTheFightThroughItsManagers) {
    OBJ_tdst_GameObject *bird = ReadyBird({0, 40, 0});
    AI_tdst_Instance *v = Vars(bird);
    auto Fighting = [&] {
        for (int32_t i = 0; i < 20; ++i)
            if (AIModel_ResolveRef(SlotsCombatMgr::mt_Actors(Vars(combatManager), i)) == bird) return true;
        return false;
    };
    auto Listed = [&] {
        AI_tdst_Instance *m = Vars(actorManager);
        return Actor_ManagerListed(m);
    };
    Run(bird, VellBird_JoinTrack);
    EXPECT_FALSE(Fighting()) << "word 82 clear";
    B::mi_JoinsFight(v) = 1;
    Run(bird, VellBird_JoinTrack);
    EXPECT_TRUE(Fighting());
    const int32_t before = Listed();
    Inject(bird, 1, Hurt_WordPack({.i_Type = 2}));
    AI_tdst_Message order = Message(2, 550, 1.0f, hero);
    AI_EvalFunc_MSGSend_C(bird, &order);
    Run(bird, HoverFlyer_Messages);
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(bird), 0);
    EXPECT_NE(B::mi_Flags(v) & 2, 0) << "the hurt was handled";
    EXPECT_EQ(B::mi_Engaged(v), 1) << "the order was handled";
    EXPECT_EQ(Listed(), before + 1);

    OBJ_tdst_GameObject *group = NativeObject({});
    B::mo_Group(v) = AIModel_Ref(group);
    Run(bird, VellBird_LeaveTrack);
    EXPECT_FALSE(Fighting());
    EXPECT_EQ(Listed(), before);
    EXPECT_EQ(B::mi_State(v), 4);
    EXPECT_EQ(B::mo_Group(v), 0u);
}

// The small tracks that end a ground action, an absorbing hit and a landing, and the recovery after a flinch:
// nothing until the action ends.
TEST_F(BirdTest, TheEndsOfGroundActionsWaitForTheAction) {
    BindFunction(HoverFlyer_C_RetrieveTrackKey, VellBird_GroundActionEndTrack);
    OBJ_tdst_GameObject *bird = ReadyBird({0, 40, 0});
    AI_tdst_Instance *v = Vars(bird);
    const struct {
        int (*track)();
        uint32_t next;
        int32_t state, body;
    } cases[] = {{VellBird_GroundActionEndTrack, HoverFlyer_C_AfterGroundActionKey, 4, 7},
                 {VellBird_AbsorbEndTrack, HoverFlyer_C_KnockedDownTrackKey, 1, 2},
                 {VellBird_LandingEndTrack, VellBird_C_HoverKey, 3, 0},
                 {VellBird_RecoverTrack, VellBird_C_HoverKey, 3, 0}};
    for (const auto &c : cases) {
        B::mi_State(v) = 1;
        B::mi_BodyState(v) = 7;
        Vars(bird)->apst_TrackFunction[2] = nullptr;
        SetAction(bird, 5);
        Run(bird, c.track);
        EXPECT_EQ(Track2(bird), nullptr);
        EXPECT_EQ(B::mi_BodyState(v), 7);
        SetActionFinished(bird);
        Run(bird, c.track);
        EXPECT_EQ(Track2(bird), functions[c.next]);
        EXPECT_EQ(B::mi_State(v), c.state);
        EXPECT_EQ(B::mi_BodyState(v), c.body);
    }
    EXPECT_GE(B::mf_WaitDelay(v), 1.0f) << "the recovery's wait between words 76 and 81";
    EXPECT_LE(B::mf_WaitDelay(v), 2.0f);
    EXPECT_GE(Traces("VellBird : the ground action ends with word 14 clear"), 2);
    VellBird_EmptyTrack();
    EXPECT_EQ(Traces("VellBird : empty track"), 1);
}

// Copy_fn_SetFade writes word 1 of the copy's block; an object without one is refused with a trace.
TEST_F(BirdTest, TheCopyKeepsTheFadeInItsWordOne) {
    OBJ_tdst_GameObject *copy = ReadyBird({0, 0, 0});
    Copy_fn_SetFade(copy, 0.3f);
    EXPECT_EQ(*reinterpret_cast<float *>(Vars(copy)->pc_VarsBuffer + 4), 0.3f);
    Copy_fn_SetFade(PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0, 0, 0}), 0.3f);
    EXPECT_EQ(Traces("Copy_fn_SetFade : the copy has no word 1"), 1);
}

} // namespace bird_test

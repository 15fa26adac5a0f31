// The bird group against its neighbours: the spawner that hands it birds,
// the hero in and out of its trigger volumes, the birds it orders; its
// capacity, the engagement table, the recall, the release, the removal with
// the drop, the death chain back through the group, the map change, and the
// combat manager's questions about a bird's group.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "BirdGroupLayout.h"
#include "CombatMgrLayout.h"
#include "HoverFlyerLayout.h"
#include "SpawnerLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIobjflags.h"
#include "base/memory/address32.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/combat/BirdGroup.h"
#include "logic/combat/CombatMgr.h"
#include "logic/combat/Enemy.h"
#include "logic/combat/HoverFlyer.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/HurtWord.h"
#include "logic/shared/WellKnown.h"
#include "logic/story/LevelEventModel.h"
#include "support/combat_arena.h"

namespace bird_group_test {

using G = SlotsBirdGroup;
using B = SlotsHoverFlyer;

int Idle() { return AIModel_C_TrackDone; }

class BirdGroupTest : public CombatArena {
protected:
    void SetUp() override {
        CombatArena::SetUp();
        for (const uint32_t key : {HoverFlyer_C_DownedTrackKey, HoverFlyer_C_FallTrackKey, HoverFlyer_C_IdleTrackKey})
            downed[key] = BindFunction(key, Idle);
        GameTime = 100.0f; // every spawn spot rested
        MainCamera({0, -3, 2}, {0, -1, 0});
        Place(hero, {0, 0, 0});
    }
    static AI_tdst_Instance *V(OBJ_tdst_GameObject *o) { return Vars(o); }
    static uint32_t Ref(OBJ_tdst_GameObject *o) { return AIModel_Ref(o); }
    // A 526 from the sender registering the bird.
    static int32_t Register(OBJ_tdst_GameObject *group, OBJ_tdst_GameObject *bird, OBJ_tdst_GameObject *sender) {
        AI_tdst_Message m{};
        m.i_Id = 2, m.i_Int1 = 526;
        m.st_Sender = Ref32::Of(sender);
        m.st_Second = Ref32::Of(bird);
        int32_t out = -1;
        BirdGroup_fn_HandleEvent(group, &out, &m);
        return out;
    }
    // Members in the group's slots, each in the state given.
    std::vector<OBJ_tdst_GameObject *> Members(OBJ_tdst_GameObject *group, const std::vector<int32_t> &states) {
        std::vector<OBJ_tdst_GameObject *> birds;
        for (const int32_t state : states) {
            OBJ_tdst_GameObject *bird = Bird({0, 30, 0});
            B::mi_State(V(bird)) = state;
            Register(group, bird, nullptr);
            birds.push_back(bird);
        }
        return birds;
    }
    // The spawn orders waiting on the bird: their floats.
    static std::vector<float> Orders(OBJ_tdst_GameObject *bird) {
        std::vector<float> values;
        for (int32_t i = 0; i < AI_EvalFunc_MSGCount_C(bird); ++i) {
            const AI_tdst_Message *m = AI_EvalFunc_MSGGet_C(bird, i);
            if (m->i_Id == 2 && m->i_Int1 == 550) values.push_back(m->f_Float1);
        }
        return values;
    }
    static void ClearOrders(const std::vector<OBJ_tdst_GameObject *> &birds) {
        for (OBJ_tdst_GameObject *bird : birds) AI_EvalFunc_MSGClearAll_C(bird);
    }
    // Eleven frames: the group's track 2 meets one of its every-11th frames.
    void Eleven() {
        for (int i = 0; i < 11; ++i) Frame();
    }
    static AI_tdst_Function *Track2(OBJ_tdst_GameObject *o) { return Vars(o)->apst_TrackFunction[2]; }
    int32_t Remaining() const { return SlotsCombatMgr::mi_Remaining(Vars(combatManager)); }

    std::map<uint32_t, AI_tdst_Function *> downed;
};

// A spawner with the group as parent hands it its birds: each bird is ordered (sender the group), registered
// with the group's value, side and coordinator; a group of capacity 3 makes the fourth bird forget it.
TEST_F(BirdGroupTest, TheSpawnerHandsItsBirdsToTheGroupUpToItsCapacity) {
    OBJ_tdst_GameObject *group = BirdGroup(3, 2);
    G::mi_MemberValue(V(group)) = 1;
    for (int32_t i = 0; i < 3; ++i) G::ai_MemberSides(V(group), i) = 1 + i % 2;
    OBJ_tdst_GameObject *spawner = BirdSpawner(group, 4, 4);
    SlotsSpawner::mi_HandedValue(V(spawner)) = 4;
    for (int i = 0; i < 12; ++i) Frame();
    std::vector<OBJ_tdst_GameObject *> children;
    for (int32_t k = 0; k < 4; ++k) children.push_back(AIModel_ResolveRef(SlotsSpawner::ao_Children(V(spawner), k)));
    for (OBJ_tdst_GameObject *child : children) ASSERT_NE(child, nullptr);
    // The group reads its messages: the spawner's 526 for each child.
    {
        ContextScope scope(group);
        Morrak_Combat_Manager_Messages();
    }
    AI_tdst_Instance *g = V(group);
    EXPECT_EQ(G::mi_MemberCount(g), 3);
    EXPECT_EQ(AIModel_ResolveRef(G::mo_Spawner(g)), spawner);
    EXPECT_EQ(AIModel_ResolveRef(G::mo_Watched(g)), hero);
    EXPECT_NE(Track2(group), nullptr) << "registering started the watch";
    int32_t registered = 0;
    for (OBJ_tdst_GameObject *child : children) {
        AI_tdst_Instance *v = V(child);
        bool member = false;
        for (int32_t i = 0; i < 3; ++i) member = member || AIModel_ResolveRef(G::ao_Members(g, i)) == child;
        if (!member) {
            EXPECT_EQ(B::mo_Coordinator(v), 0u) << "the bird past the capacity keeps no owner";
            EXPECT_EQ(B::mo_Group(v), 0u);
            continue;
        }
        ++registered;
        EXPECT_EQ(AIModel_ResolveRef(B::mo_Coordinator(v)), group);
        EXPECT_EQ(B::mi_Absorbable(v), 1);
        EXPECT_EQ(B::mf_Life(v), 10.0f);
        EXPECT_EQ(B::mf_FullLife(v), 10.0f);
        EXPECT_GE(B::mi_Side(v), 1);
        const AI_tdst_Message *order = AI_EvalFunc_MSGGet_C(child, 0);
        ASSERT_NE(order, nullptr);
        EXPECT_EQ(order->i_Int1, 550);
        EXPECT_EQ(AIModel_ResolveRef(order->st_Sender.ul_Word), group) << "the group sends the spawn order";
    }
    EXPECT_EQ(registered, 3);

    // The release: every member reported to the spawner (its entry freed) and forgotten.
    {
        ContextScope scope(group);
        BirdGroup_ReleaseTrack();
    }
    int32_t held = 0;
    for (int32_t k = 0; k < 4; ++k) held += SlotsSpawner::ao_Children(V(spawner), k) != 0;
    EXPECT_EQ(held, 1) << "only the bird past the capacity is still the spawner's";
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(G::ao_Members(g, i), 0u);
    for (OBJ_tdst_GameObject *child : children) EXPECT_EQ(B::mo_Coordinator(V(child)), 0u);
}

// The engagement, by the wanted number and the members' states: 1.0 to the attackers (at least one), 3.0 to
// the rest, no message to a member already fighting (state 3, still counted), members dying or dead skipped.
TEST_F(BirdGroupTest, EngagingOrdersTheWantedAttackersAndSendsTheRestUp) {
    struct Case {
        const char *what;
        int32_t wanted;
        std::vector<int32_t> states;
        std::vector<std::vector<float>> orders;
        int32_t engaged;
    };
    const std::vector<Case> cases = {
        {"two of five idle", 2, {0, 0, 0, 0, 0}, {{1.0f}, {1.0f}, {3.0f}, {3.0f}, {3.0f}}, 2},
        {"one dying", 2, {0, 4, 0, 0}, {{1.0f}, {}, {1.0f}, {3.0f}}, 2},
        {"one fighting", 2, {3, 0, 6, 0}, {{}, {1.0f}, {}, {3.0f}}, 2},
        {"none wanted", 0, {4, 0, 0}, {{}, {1.0f}, {3.0f}}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        OBJ_tdst_GameObject *group = BirdGroup(10, c.wanted);
        const std::vector<OBJ_tdst_GameObject *> birds = Members(group, c.states);
        int32_t engaged = -1;
        BirdGroup_fn_Engage(group, &engaged);
        EXPECT_EQ(engaged, c.engaged);
        for (size_t i = 0; i < birds.size(); ++i) EXPECT_EQ(Orders(birds[i]), c.orders[i]) << i;
        int32_t attackers = 0;
        for (int32_t i = 0; i < 10; ++i) attackers += G::ao_Attackers(V(group), i) != 0;
        EXPECT_EQ(attackers, c.engaged) << "the attackers packed from word 34";
    }
}

// The watch: an inactive group never engages; active, the hero in a trigger volume engages (the engaged
// track); the hero leaving every volume calls all back (3.0), clears the places and the count, and
// watches again.
TEST_F(BirdGroupTest, TheHeroInAVolumeEngagesAndLeavingEveryVolumeRecallsAll) {
    OBJ_tdst_GameObject *group = BirdGroup(4, 1);
    const std::vector<OBJ_tdst_GameObject *> birds = Members(group, {0, 0, 0});
    AI_tdst_Instance *g = V(group);
    AI_tdst_Function *watch = Track2(group);
    ASSERT_NE(watch, nullptr) << "registering started the watch";
    Place(hero, {12, 12, 1});
    Eleven();
    EXPECT_EQ(G::mi_AttackerCount(g), 0) << "inactive";
    EXPECT_TRUE(Orders(birds[0]).empty());
    int32_t inside = -1;
    BirdGroup_fn_bIsHeroInTrigger(group, &inside);
    EXPECT_EQ(inside, 0) << "an inactive group sees no hero";

    Inject(group, 107);
    {
        ContextScope scope(group);
        Morrak_Combat_Manager_Messages();
    }
    ASSERT_EQ(G::mi_Active(g), 1);
    Place(hero, {30, 30, 0});
    Eleven();
    EXPECT_EQ(G::mi_AttackerCount(g), 0) << "the hero in no volume";
    for (const MATH_tdst_Vector at : {MATH_tdst_Vector{12, 12, 1}, {-12, 12, 1}, {12, -12, 1}, {-12, -12, 1}}) {
        Place(hero, at);
        BirdGroup_fn_bIsHeroInTrigger(group, &inside);
        EXPECT_EQ(inside, 1) << at.x << " " << at.y;
    }
    for (int32_t j = 0; j < 4; ++j) G::ao_Places(g, j) = Ref(birds[0]);
    {
        ContextScope scope(group);
        AI_EvalFunc_AITrackChange_C(2, watch);
    }
    Eleven();
    EXPECT_EQ(G::mi_AttackerCount(g), 1);
    EXPECT_EQ(Orders(birds[0]), std::vector<float>{1.0f});
    EXPECT_EQ(Orders(birds[1]), std::vector<float>{3.0f});
    for (int32_t j = 0; j < 4; ++j) EXPECT_EQ(G::ao_Places(g, j), 0u);
    AI_tdst_Function *engagedTrack = Track2(group);
    EXPECT_NE(engagedTrack, watch);
    ClearOrders(birds);

    G::ao_Places(g, 2) = Ref(birds[1]);
    Place(hero, {30, 30, 0});
    Eleven();
    for (OBJ_tdst_GameObject *bird : birds) EXPECT_EQ(Orders(bird), std::vector<float>{3.0f});
    EXPECT_EQ(G::mi_AttackerCount(g), 0);
    EXPECT_EQ(G::ao_Places(g, 2), 0u);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(G::ao_Attackers(g, i), 0u);
    EXPECT_EQ(Track2(group), watch) << "back to watching";
}

// The release reports every member to the spawner and drops each without drain; 525 removes a member
// with the drop; a bird's death leaves its group with the drop (the chain ends: its group word is clear
// before the drop leaves the group again).
TEST_F(BirdGroupTest, ReleaseRemovalAndDeathDropTheBirdsOutOfTheGroup) {
    OBJ_tdst_GameObject *group = BirdGroup(4, 1);
    G::mi_MemberValue(V(group)) = 1;
    const std::vector<OBJ_tdst_GameObject *> birds = Members(group, {3, 3, 3});
    OBJ_tdst_GameObject *spawner = Spawner({}, {}, 1);
    G::mo_Spawner(V(group)) = Ref(spawner);
    for (OBJ_tdst_GameObject *bird : birds) B::mo_Group(V(bird)) = Ref(group);

    AI_tdst_Message remove{};
    remove.i_Id = 2, remove.i_Int1 = 525;
    remove.st_Second = Ref32::Of(birds[0]);
    int32_t out = -1;
    BirdGroup_fn_HandleEvent(group, &out, &remove);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(G::ao_Members(V(group), 0), 0u);
    EXPECT_EQ(B::mo_Group(V(birds[0])), 0u);
    EXPECT_EQ(B::mo_Coordinator(V(birds[0])), 0u);
    EXPECT_EQ(B::mi_State(V(birds[0])), 4) << "dropped";
    EXPECT_EQ(B::mi_BehaviourCode(V(birds[0])), 401);
    EXPECT_EQ(Track2(birds[0]), downed[HoverFlyer_C_DownedTrackKey]);

    // Death in flight of an absorbable member: the drop through the group, state 4 again.
    Hurt_tdst_Word lethal{.i_Type = 4};
    AI_tdst_Message hurt{};
    hurt.i_Id = 1, hurt.i_Int1 = Hurt_WordPack(lethal), hurt.f_Float1 = 100.0f;
    B::mv_OwnPosition(V(birds[1])) = {0, 30, 0};
    VellBird_fn_ProcessHurt(birds[1], &out, &hurt);
    EXPECT_EQ(G::ao_Members(V(group), 1), 0u) << "it left its group";
    EXPECT_EQ(B::mo_Group(V(birds[1])), 0u);
    EXPECT_EQ(B::mi_State(V(birds[1])), 4);
    EXPECT_EQ(Track2(birds[1]), downed[HoverFlyer_C_DownedTrackKey]);

    B::mi_Absorbable(V(birds[2])) = 0;
    {
        ContextScope scope(group);
        BirdGroup_ReleaseTrack();
    }
    EXPECT_EQ(G::ao_Members(V(group), 2), 0u);
    EXPECT_EQ(B::mo_Coordinator(V(birds[2])), 0u) << "forgot the group";
    EXPECT_EQ(B::mi_State(V(birds[2])), 3) << "not absorbable: the drop leaves it be";
}

// Removing a bird that is in no list answers 0 and still tells the spawner, which frees its entry.
TEST_F(BirdGroupTest, RemovingABirdInNoListStillTellsTheSpawner) {
    OBJ_tdst_GameObject *group = BirdGroup(0, 1);
    OBJ_tdst_GameObject *spawner = BirdSpawner(group, 1, 1);
    for (int i = 0; i < 12; ++i) Frame();
    OBJ_tdst_GameObject *child = AIModel_ResolveRef(SlotsSpawner::ao_Children(V(spawner), 0));
    ASSERT_NE(child, nullptr);
    G::mo_Spawner(V(group)) = Ref(spawner);
    int32_t found = -1;
    BirdGroup_fn_RemoveMember(group, &found, child, 0);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(SlotsSpawner::ao_Children(V(spawner), 0), 0u);
}

// A map change empties the lists and leaves the count at 0, never below; each bird is removed (dropped
// without drain) and the spawner told of every one.
TEST_F(BirdGroupTest, AMapChangeEmptiesEveryList) {
    OBJ_tdst_GameObject *group = BirdGroup(4, 2);
    const std::vector<OBJ_tdst_GameObject *> birds = Members(group, {0, 0, 0});
    AI_tdst_Instance *g = V(group);
    int32_t engaged = 0;
    BirdGroup_fn_Engage(group, &engaged);
    G::mi_AttackerCount(g) = engaged;
    G::ao_Places(g, 1) = Ref(birds[2]);
    Inject(group, 111);
    {
        ContextScope scope(group);
        Morrak_Combat_Manager_Messages();
    }
    EXPECT_EQ(G::mi_AttackerCount(g), 0);
    EXPECT_EQ(G::mi_MemberCount(g), 0);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(G::ao_Members(g, i), 0u);
        EXPECT_EQ(G::ao_Attackers(g, i), 0u);
        EXPECT_EQ(G::ao_Places(g, i), 0u);
    }
    for (OBJ_tdst_GameObject *bird : birds) EXPECT_EQ(B::mo_Coordinator(V(bird)), 0u);
    EXPECT_EQ(Track2(group), nullptr);
}

// A capacity above the block's ten member slots is held to ten after a trace: the attackers and the
// members' values never run into the words after them.
TEST_F(BirdGroupTest, ACapacityPastTheBlockIsHeldToTen) {
    OBJ_tdst_GameObject *group = BirdGroup(12, 12);
    Members(group, std::vector<int32_t>(11, 0));
    AI_tdst_Instance *g = V(group);
    EXPECT_EQ(G::mi_MemberCount(g), 10);
    EXPECT_GE(Traces("BirdGroup : more member slots than the block holds"), 1);
    int32_t engaged = 0;
    BirdGroup_fn_Engage(group, &engaged);
    EXPECT_EQ(engaged, 10);
    EXPECT_EQ(G::mi_AttackerCount(g), 0) << "word 44 untouched by the attackers";
}

// The combat manager's questions: a bird whose group sees the hero in a volume is engaged and its zone
// guard busy; without a group, or with the hero out, neither.
TEST_F(BirdGroupTest, ABirdIsEngagedWhileItsGroupSeesTheHero) {
    OBJ_tdst_GameObject *group = BirdGroup(4, 1);
    G::mi_Active(V(group)) = 1;
    const std::vector<OBJ_tdst_GameObject *> birds = Members(group, {0});
    G::mo_Watched(V(group)) = Ref(hero);
    OBJ_tdst_GameObject *alone = Bird({0, 30, 0});
    for (const bool in : {false, true}) {
        Place(hero, in ? MATH_tdst_Vector{12, 12, 1} : MATH_tdst_Vector{0, 0, 0});
        OBJ_tdst_GameObject *opponent = reinterpret_cast<OBJ_tdst_GameObject *>(1);
        VellBird_fn_GetEngagedOpponent(birds[0], &opponent);
        EXPECT_EQ(opponent, in ? birds[0] : nullptr);
        int32_t busy = -1;
        Enemy_fn_IsZoneGuardBusy(birds[0], &busy);
        EXPECT_EQ(busy, in ? 1 : 0);
        VellBird_fn_GetEngagedOpponent(alone, &opponent);
        EXPECT_EQ(opponent, nullptr);
        Enemy_fn_IsZoneGuardBusy(alone, &busy);
        EXPECT_EQ(busy, 0);
    }
    int32_t busy = -1;
    Enemy_fn_IsZoneGuardBusy(hero, &busy);
    EXPECT_EQ(busy, 0) << "not a bird";
}

// The combat manager's search asks each active bird among its fighters for its engaged opponent: the bird
// itself while its group sees the hero in a volume.
TEST_F(BirdGroupTest, TheManagersSearchFindsABirdWhileItsGroupSeesTheHero) {
    OBJ_tdst_GameObject *group = BirdGroup(4, 1);
    G::mi_Active(V(group)) = 1;
    OBJ_tdst_GameObject *bird = Members(group, {0})[0];
    G::mo_Watched(V(group)) = Ref(hero);
    OBJ_tdst_GameObject *alone = Bird({0, 30, 0});
    SlotsCombatMgr::mt_Actors(V(combatManager), 2) = Ref(alone);
    SlotsCombatMgr::mt_Actors(V(combatManager), 5) = Ref(bird);
    struct Case {
        const char *name;
        bool heroInside, active;
        OBJ_tdst_GameObject *found;
    } cases[] = {
        {"the hero out of the volume", false, true, nullptr},
        {"the hero inside", true, true, bird},
        {"an inactive bird is not asked", true, false, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Place(hero, c.heroInside ? MATH_tdst_Vector{12, 12, 1} : MATH_tdst_Vector{0, 0, 0});
        for (OBJ_tdst_GameObject *o : {bird, alone}) {
            if (c.active)
                o->ul_ControlFlags |= OBJ_C_ControlFlag_ActiveThisFrame;
            else
                o->ul_ControlFlags &= ~OBJ_C_ControlFlag_ActiveThisFrame;
        }
        OBJ_tdst_GameObject *found = reinterpret_cast<OBJ_tdst_GameObject *>(1);
        CombatMgr_fn_FindEngagedActor(combatManager, &found);
        EXPECT_EQ(found, c.found);
    }
}

// The group's tracks are bound to their keys, and every key of the shared message-enable track to the one
// body the level events use.
TEST_F(BirdGroupTest, TheGroupsKeysAndTheMessageEnableKeysAreBound) {
    BirdGroup_RegisterTracks();
    LevelEvent_RegisterTracks();
    const struct {
        uint32_t key;
        AI_tdpfn_Native native;
    } rows[] = {{BirdGroup_C_WatchTrackKey, BirdGroup_WatchTrack},
                {BirdGroup_C_ReleaseTrackKey, BirdGroup_ReleaseTrack},
                {BirdGroup_C_EngageTrackKey, Morrak_Combat_Manager_Engage},
                {BirdGroup_C_MessageTrackKey, Morrak_Combat_Manager_Messages}};
    for (const auto &r : rows) EXPECT_EQ(AI_FindCompiledFunction(r.key), r.native) << std::hex << r.key;
    for (const uint32_t key : {0x0600309cu, 0x33001319u, 0x0b004632u, 0x3200e5dfu, 0x3200e604u, 0x33002802u,
                               0x32005824u, 0x330012d3u, 0x7000047bu, 0x6c000169u, 0x3204b0f0u, 0x70001af3u,
                               0x32002b54u, 0x32002bc5u, 0x700003dau})
        EXPECT_EQ(AI_FindCompiledFunction(key), LevelEvent_MessageEnableTrack) << std::hex << key;
}

} // namespace bird_group_test

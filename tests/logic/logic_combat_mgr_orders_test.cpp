// The combat manager's orders and messages, its housekeeping tracks, its
// list of objects, the music's end on request and the crowd placement.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>

#include "CAM_ManagerLayout.h"
#include "CombatActorLayout.h"
#include "GlobalStateLayout.h"
#include "ai/AItime.h"
#include "ai/ai_frame.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjlife.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/combat/CombatManager.h"
#include "logic/combat/CombatMgr.h"
#include "logic/combat/CombatOrder.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "sound/sound_interface.h"
#include "sound/sound_managers.h"
#include "support/combat_arena.h"

namespace {

using CM = SlotsCombatMgr;

// Fixture for the orders and the manager's tracks. Orders are checked as whole messages, since a
// refused one must come back completely zeroed, and tracks are run directly, without waiting for a
// frame to schedule them.
class CombatMgrOrders : public CombatArena {
protected:
    AI_tdst_Instance *Mgr() const { return Vars(combatManager); }
    static uint32_t Ref(OBJ_tdst_GameObject *o) { return AIModel_Ref(o); }
    // Compares the raw bytes of the whole message, so a single leftover word makes it fail. This
    // is how the tests recognise an order that was refused.
    static bool Zero(const AI_tdst_Message &m) {
        const AI_tdst_Message none{};
        return std::memcmp(&m, &none, sizeof m) == 0;
    }
    // Tracks take no arguments and work on the object whose AI is current. The scope makes that
    // the combat manager for the length of the call, so a track must not be called outside it.
    template <typename Track> void Run(Track track) {
        ContextScope scope(combatManager);
        track();
    }
};

TEST_F(CombatMgrOrders, TheBuildersFillEveryWordOfTheirKind) {
    Frame();
    const float now = AI_EvalFunc_TIMEGet_C();
    const MATH_tdst_Vector a{1, 2, 3}, b{4, 5, 6};
    OBJ_tdst_GameObject *soldier = Enemy({2, 0, 0});
    // The object word is stored as it was given: code 2 in the kind-3 row must still be 2 in the
    // message, not the reference it could be resolved to.
    struct Case {
        int32_t kind;
        uint32_t sender, object;
        bool vectors;
    } cases[] = {{1, Ref(soldier), 0, true}, {2, 0, Ref(hero), false}, {2, 0, 0, false}, {3, 0, 2, false}, {7, 0, 0, false}};
    for (const Case &c : cases) {
        AI_tdst_Message m;
        std::memset(static_cast<void *>(&m), 0xab, sizeof m); // every word dirty
        switch (c.kind) {
        case 1: CombatOrder_fn_BuildKind1(combatManager, &m, &a, &b, c.sender); break;
        case 2: CombatOrder_fn_BuildKind2(combatManager, &m, c.object); break;
        case 3: CombatOrder_fn_BuildKind3(combatManager, &m, c.object); break;
        default: CombatOrder_fn_BuildKind7(combatManager, &m);
        }
        // Starts from all zeros, so each word a kind has no use for must have been cleared by the
        // builder. A forgotten one would still hold the 0xab bytes and fail the comparison.
        AI_tdst_Message expected{};
        expected.st_Sender.ul_Word = c.sender;
        expected.st_Second.ul_Word = c.object;
        if (c.vectors) {
            std::memcpy(expected.af_Vector1, &a, sizeof a);
            std::memcpy(expected.af_Vector2, &b, sizeof b);
        }
        expected.f_Float1 = now;
        expected.i_Int1 = c.kind;
        expected.i_Id = 2048;
        EXPECT_EQ(std::memcmp(&m, &expected, sizeof m), 0) << "kind " << c.kind << ", object " << c.object;
    }

    // Unlike the orders, this message carries no time: f_Float1 is 0. Its sender is the manager
    // itself, and the two vectors are passed on unchanged.
    fn_SendMessage9345(combatManager, 1, &a, &b);
    ASSERT_EQ(AI_EvalFunc_MSGCount_C(hero), 1) << "code 1 reaches the hero";
    const AI_tdst_Message m = *AI_EvalFunc_MSGGetLast_C(hero);
    EXPECT_EQ(m.i_Id, 9345);
    EXPECT_EQ(m.i_Int1, 6235);
    EXPECT_EQ(m.i_Int2, 0);
    EXPECT_EQ(m.af_Vector1[2], 3.0f);
    EXPECT_EQ(m.af_Vector2[0], 4.0f);
    EXPECT_EQ(m.f_Float1, 0.0f);
    EXPECT_EQ(AIModel_ResolveRef(m.st_Sender.ul_Word), combatManager);
}

TEST_F(CombatMgrOrders, TheManagersOrderByKind) {
    OBJ_tdst_GameObject *soldier = Enemy({2, 0, 0});
    OBJ_tdst_GameObject *zone = ModelObject<SlotsCAM_Manager>(0);
    BindModel(0x08002881, AI_InstanceOf(zone)->pst_Model);
    // State 2 is accepted as a zone on a network. Setting it to 0 further down makes the same
    // request fail.
    SlotsCAM_Manager::State(Vars(zone)) = 2;
    // The search for a place is answered by a stub. The manager takes 3, 4, 0 as the place found,
    // while an all-zero answer counts as none and brings the trace about the radius.
    AIModel_FindStub("RadiusZone_fn_FindPlace")->st_Answer = {3, 4, 0};
    auto build = [&](OBJ_tdst_GameObject *actor, uint32_t node, int32_t kind) {
        AI_tdst_Message m;
        std::memset(static_cast<void *>(&m), 0xab, sizeof m); // every word dirty
        fn_BuildCombatOrder(combatManager, &m, Ref(actor), node, 0, kind, 0);
        return m;
    };
    ResetTraces();
    EXPECT_TRUE(Zero(build(soldier, Ref(zone), 5))) << "kind 5";
    EXPECT_EQ(Traces("AI Error: Invalid Order"), 1);
    EXPECT_EQ(build(soldier, 0, 2).i_Int1, 2);
    EXPECT_EQ(build(soldier, 0, 2).st_Second.ul_Word, 0u);
    EXPECT_EQ(build(soldier, 0, 7).i_Int1, 7);

    // The soldier holds no attack slot, so the attack order asked for falls back to kind 1. It
    // then carries the zone as its sender and the found place as its first vector.
    const AI_tdst_Message moved = build(soldier, Ref(zone), 3);
    EXPECT_EQ(moved.i_Int1, 1) << "no attack slot for it: a move";
    EXPECT_EQ(moved.af_Vector1[0], 3.0f) << "to the zone's free place";
    EXPECT_EQ(moved.af_Vector2[0], 1.0f);
    EXPECT_EQ(moved.st_Sender.ul_Word, Ref(zone));
    AIModel_FindStub("RadiusZone_fn_FindPlace")->st_Answer = {};
    EXPECT_EQ(build(soldier, Ref(zone), 1).i_Int1, 1);
    EXPECT_EQ(Traces("AI Error: Cannot find a good Position in the radius for the actor"), 1) << "still built";

    SlotsCAM_Manager::State(Vars(zone)) = 0;
    EXPECT_TRUE(Zero(build(soldier, Ref(zone), 1))) << "not on a network";
    EXPECT_EQ(Traces("AI Error: Invalid Network. Check if the WP is part of a Network, or has it AI"), 1);
    EXPECT_EQ(Traces("AI Error: Cannot find a good node to use"), 1);
    // Kind 2 with no node was built without trouble above. Only the actor's AI flag has changed
    // since, so the zeroed message is due to that.
    soldier->ul_ControlFlags &= ~0x40000u;
    EXPECT_TRUE(Zero(build(soldier, 0, 2))) << "an actor that does not run AI";
}

// A kind-3 order whose actor takes its target's attack slot is an attack on
// that target, whatever node the order was asked with.
TEST_F(CombatMgrOrders, AGrantedAttackOrderNamesTheTargetWhoseSlotWasTaken) {
    MakeRings();
    int32_t added = 0;
    CombatMgr_fn_bAddActor(combatManager, &added, 2, hero);
    ASSERT_EQ(CM::mt_Targets(Mgr(), 0), Ref(hero));
    OBJ_tdst_GameObject *soldier = Enemy({2, 0, 0});
    // Sets up what the attack needs to be granted: the hero as the soldier's target, that target
    // open to attack, and a slot the soldier holds with its flag raised. In TheManagersOrderByKind
    // none of this is prepared and the same kind becomes a move.
    SlotsCombatActor::mo_Target(Vars(soldier)) = Ref(hero);
    CM::mt_MayAttack(Mgr(), 0) = 1;
    CM::mt_Attackers(Mgr(), 0, 0, 0) = Ref(soldier);
    CM::mt_SlotFlag(Mgr(), 0, 0, 0) = 1;
    OBJ_tdst_GameObject *node = Enemy({5, 5, 0});
    AI_tdst_Message m{};
    fn_BuildCombatOrder(combatManager, &m, Ref(soldier), Ref(node), 0, 3, 0);
    EXPECT_EQ(m.i_Id, 2048);
    EXPECT_EQ(m.i_Int1, 3) << "its slot taken";
    EXPECT_EQ(m.st_Second.ul_Word, Ref(hero)) << "the attack is on the hero, not on the node";
}

// An id of 7 is not the 2048 the order builders write. That costs a trace but does not stop the
// delivery; only a missing actor does.
TEST_F(CombatMgrOrders, SendingDeliversEvenAMessageThatIsNoOrder) {
    OBJ_tdst_GameObject *soldier = Enemy({2, 0, 0});
    AI_tdst_Message m{};
    m.i_Id = 7;
    ResetTraces();
    fn_SendCombatOrder(soldier, &m);
    EXPECT_EQ(Traces("Not a valid message"), 1);
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(soldier), 1);
    fn_SendCombatOrder(nullptr, &m);
    EXPECT_EQ(Traces("AI Error: Invalid Actor to give the order to"), 1);
}

TEST_F(CombatMgrOrders, TheObjectListHoldsEachObjectOnceAndTen) {
    CombatManager_fn_AddObject(combatManager, 1);
    CombatManager_fn_AddObject(combatManager, Ref(hero));
    int held = 0;
    for (int i = 0; i < 10; ++i) held += CM::mt_Objects(Mgr(), i) != 0;
    EXPECT_EQ(held, 1) << "code 1 is the hero";
    // The hero already takes one of the ten places, so nine of these enemies fill the list. The
    // tenth is dropped, and so is the late one after it.
    for (int i = 0; i < 10; ++i) CombatManager_fn_AddObject(combatManager, Ref(Enemy({float(i), 5, 0})));
    OBJ_tdst_GameObject *late = Enemy({0, 9, 0});
    CombatManager_fn_AddObject(combatManager, Ref(late));
    for (int i = 0; i < 10; ++i) EXPECT_NE(CM::mt_Objects(Mgr(), i), Ref(late));

    CombatManager_fn_ResetSlot32(hero);
    SlotsVantor::i32(Vars(hero), 32) = 9;
    CombatManager_fn_ResetSlot32(hero);
    EXPECT_EQ(SlotsVantor::i32(Vars(hero), 32), 0);
}

class CombatMgrSound : public CombatMgrOrders {
protected:
    // With one-shot blocking on, a state request stays in m_Pending, where the tests can read it.
    // Sound is off outside these tests, so TearDown has to destroy the event manager and clear the
    // global switch again.
    void SetUp() override {
        CombatMgrOrders::SetUp();
        SNDITF_SoundOn = 1;
        states = CSoundEventManager::Create();
        states->m_OneShotBlocking = 1; // requests wait in m_Pending
    }
    void TearDown() override {
        CSoundEventManager::Destroy();
        SNDITF_SoundOn = 0;
        CombatMgrOrders::TearDown();
    }
    // Reads the pending request and clears it, so each call reports only what was asked for since
    // the one before.
    int32_t Requested() {
        const int32_t state = states->m_Pending;
        states->m_Pending = CSoundEventManager::C_None;
        return state;
    }
    CSoundEventManager *states = nullptr;
};

TEST_F(CombatMgrSound, TheMusicEndsOnlyWhenPlayingAndHeld) {
    int32_t ended = -1;
    CM::mi_MusicHeld(Mgr()) = 1;
    CombatManager_fn_EndMusic(combatManager, &ended);
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(CM::mi_MusicHeld(Mgr()), 1) << "untouched";
    EXPECT_EQ(Requested(), CSoundEventManager::C_None);
    // The held word was already 1 in the refused call, so the playing word is what makes the
    // difference. Ending the music then clears all three words and requests state 5.
    CM::mi_MusicOn(Mgr()) = 1;
    CM::mi_MusicOnMirror(Mgr()) = 1;
    CombatManager_fn_EndMusic(combatManager, &ended);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(Requested(), 5);
    EXPECT_EQ(CM::mi_MusicOn(Mgr()), 0);
    EXPECT_EQ(CM::mi_MusicOnMirror(Mgr()), 0);
    EXPECT_EQ(CM::mi_MusicHeld(Mgr()), 0);
}

TEST_F(CombatMgrSound, TheResetFollowsTheWantedMusicOnce) {
    CM::mt_AttackCount(Mgr(), 3, 0, 1) = 4;
    CM::mt_SlotFlag(Mgr(), 4, 0, 0) = 1;
    CM::mt_SlotFlagTime(Mgr(), 0, 0, 1) = 2.0f;
    // The mirror holds the music that is wanted and mi_MusicOn what was last asked for. The track
    // acts only when they differ: 0 to 1 requests state 3, a second run with both at 1 requests
    // nothing, and dropping the mirror to 0 requests state 0.
    CM::mi_MusicOnMirror(Mgr()) = 1;
    Run(CombatMgr_ResetTrack);
    EXPECT_EQ(Requested(), 3) << "the wanted music starts";
    EXPECT_EQ(CM::mi_MusicOn(Mgr()), 1);
    EXPECT_EQ(CM::mt_AttackCount(Mgr(), 3, 0, 1), 0);
    EXPECT_EQ(CM::mt_SlotFlag(Mgr(), 4, 0, 0), 0);
    EXPECT_EQ(CM::mt_SlotFlagTime(Mgr(), 0, 0, 1), 0.0f);
    EXPECT_EQ(CM::mi_ForceUpdate(Mgr()), 1);
    Run(CombatMgr_ResetTrack);
    EXPECT_EQ(Requested(), CSoundEventManager::C_None) << "the same switch asks for nothing";
    CM::mi_MusicOnMirror(Mgr()) = 0;
    Run(CombatMgr_ResetTrack);
    EXPECT_EQ(Requested(), 0);
}

TEST_F(CombatMgrOrders, TheStartTracksSetUpAndTheCleanUpDestroysTheMarkers) {
    // Leaves old entries at scattered places, including slot 4 of target 1, so that a clearing
    // loop that stops early is noticed.
    CM::mt_ActorList5(Mgr(), 2) = Ref(hero);
    CM::mt_Actors(Mgr(), 19) = Ref(hero);
    CM::mt_Attackers(Mgr(), 4, 0, 1) = Ref(hero);
    CM::mi_AttackLimitInit(Mgr()) = 2;
    CM::mt_Cooldown(Mgr(), 1) = 3.0f;
    AI_tdst_Function *main = BindFunction(CombatMgr_C_MainTrackKey, CombatMgr_MainTrack);
    AI_tdst_Function *start = BindFunction(CombatMgr_C_StartTrackKey, CombatMgr_StartTrack);
    // The start is put in track 0 and the current index is set to match, because the track removes
    // itself from the slot it is running in.
    AI_InstanceOf(combatManager)->apst_TrackFunction[0] = start;
    AI_gi_CurrentTrackIndex = 0;
    Run(CombatMgr_StartTrack);
    EXPECT_EQ(AI_InstanceOf(combatManager)->apst_TrackFunction[0], nullptr)
        << "it runs once: again, it would drop the fighters registered since";
    EXPECT_EQ(SlotsGlobalState::mi_CompanionFights(Vars(globalState)), 1);
    EXPECT_EQ(AIModel_ResolveRef(CM::mo_BlockedSlotMarker(Mgr())), combatManager);
    EXPECT_EQ(CM::mt_ActorList5(Mgr(), 2), 0u);
    EXPECT_EQ(CM::mt_Actors(Mgr(), 19), 0u);
    EXPECT_EQ(CM::mt_Attackers(Mgr(), 4, 0, 1), 0u);
    EXPECT_EQ(CM::mt_AttackLimit(Mgr(), 1), 2);
    EXPECT_EQ(CM::mt_Cooldown(Mgr(), 1), 0.0f);
    EXPECT_EQ(CM::mi_ForceUpdate(Mgr()), 1);

    OBJ_tdst_GameObject *source = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {5, 5, 0});
    CM::mo_Template(Mgr()) = Ref(source);
    CM::mi_StartAtOnce(Mgr()) = 1;
    // This start runs as track 1, so it is slot 1 that must hold the main track afterwards.
    AI_gi_CurrentTrackIndex = 1;
    Run(CombatManager_Start);
    // A set keeps each reference once, so a size of 8 proves that no two places share a marker.
    // The references are kept as words because the objects are gone when they are looked up after
    // the clean-up.
    std::set<uint32_t> made;
    for (int side = 0; side < 2; ++side)
        for (int j = 0; j < 4; ++j) {
            OBJ_tdst_GameObject *marker = AIModel_ResolveRef(CM::mt_Markers(Mgr(), j, side));
            ASSERT_NE(marker, nullptr) << side << ", " << j;
            EXPECT_NE(marker, source);
            made.insert(Ref(marker));
        }
    EXPECT_EQ(made.size(), 8u) << "eight copies";
    EXPECT_EQ(AI_InstanceOf(combatManager)->apst_TrackFunction[1], main);

    Run(CombatMgr_CleanUpTrack);
    EXPECT_EQ(SlotsGlobalState::mi_CompanionFights(Vars(globalState)), 0);
    for (uint32_t marker : made) EXPECT_TRUE(AI_WasDestroyed(Mem_WordTo<OBJ_tdst_GameObject>(marker)));
}

// The registration track adds the clean-up each time it runs (a track of the
// level data run every frame): the holder keeps one entry, and a removal frees it.
TEST_F(CombatMgrOrders, TheCleanUpRegisteredOnEveryRunIsHeldOnce) {
    AI_tdst_Function *cleanUp = BindFunction(CombatMgr_C_CleanUpKey, CombatMgr_CleanUpTrack);
    OBJ_tdst_GameObject *holder = NativeObject({});
    // The clean-up is registered on the object named by the blocked-slot marker. A separate holder
    // is used here so that its entries can be counted apart from the manager's own.
    CM::mo_BlockedSlotMarker(Mgr()) = Ref(holder);
    const auto entries = [&] {
        int n = 0;
        const AI_tdst_Instance *h = AI_InstanceOf(holder);
        // An entry counts only when the function, kind 6 and the manager all match, the same three
        // things the removal below is given.
        for (int32_t i = 0; i < h->i_NbCallbacks; ++i)
            n += h->pst_Callbacks[i].pst_Function == cleanUp && h->pst_Callbacks[i].i_Kind == 6 &&
                 h->pst_Callbacks[i].pst_Object == combatManager;
        return n;
    };
    for (int i = 0; i < 50; ++i) Run(CombatMgr_RegisterCleanUpTrack);
    EXPECT_EQ(entries(), 1);
    const int32_t size = AI_InstanceOf(holder)->i_NbCallbacks;
    for (int i = 0; i < 50; ++i) Run(CombatMgr_RegisterCleanUpTrack);
    EXPECT_EQ(AI_InstanceOf(holder)->i_NbCallbacks, size) << "the array does not grow";
    AI_EvalFunc_AIKeyedEntryRemove_C(combatManager, holder, 6, cleanUp);
    EXPECT_EQ(entries(), 0) << "one removal frees it";
    Run(CombatMgr_RegisterCleanUpTrack);
    EXPECT_EQ(entries(), 1);
    EXPECT_EQ(AI_InstanceOf(holder)->i_NbCallbacks, size) << "the freed entry is used again";
    // The entry stays: the world's close removes the manager before the
    // holder, and the holder's removal must not run it on the removed manager.
}

// As the demo schedules it: the manager is its own holder (the start names
// it), and closing the fight's world runs the registered clean-up as the
// manager goes: GlobalState, which a world that stays holds, gets its fights
// word back to 0, and every ring marker is destroyed.
TEST_F(CombatMgrOrders, ClosingTheFightsWorldRunsTheCleanUpOnTheManager) {
    BindFunction(CombatMgr_C_CleanUpKey, CombatMgr_CleanUpTrack);
    // Taken out of the world so that closing it leaves the object alive to be read afterwards. For
    // the same reason the test has to remove it by hand at the end.
    WOR_DetachObject(World, globalState);
    SlotsGlobalState::mi_CompanionFights(Vars(globalState)) = 1;
    MakeRings();
    Run(CombatMgr_RegisterCleanUpTrack);
    ASSERT_EQ(AI_InstanceOf(combatManager)->i_NbCallbacks, 1) << "held by the manager itself";
    // Empties the record of destroyed objects, so the markers found in it later were destroyed by
    // this closing.
    AI_DestroyedList_Reset();
    WOR_World_Destroy(World);
    World = nullptr;
    EXPECT_EQ(SlotsGlobalState::mi_CompanionFights(Vars(globalState)), 0);
    for (int t = 0; t < 2; ++t)
        for (OBJ_tdst_GameObject *marker : markers[t]) EXPECT_TRUE(AI_WasDestroyed(marker)) << "side " << t;
    OBJ_GameObject_Remove(globalState);
}

TEST_F(CombatMgrOrders, MakingRoomSendsTheRingsFightersNearThePointAway) {
    MakeRings();
    int32_t added = 0;
    CombatMgr_fn_bAddActor(combatManager, &added, 2, hero);
    CM::mt_RingSlotCount(Mgr(), 0, 0) = 4;
    const MATH_tdst_Vector point{0, 3, 0};
    OBJ_tdst_GameObject *near = Enemy({0.5f, 3.5f, 0}), *far = Enemy({3, 3, 0}), *kept = Enemy({-0.5f, 3, 0});
    CM::mt_Attackers(Mgr(), 0, 0, 0) = Ref(near);
    CM::mt_Attackers(Mgr(), 1, 0, 0) = Ref(far);
    CM::mt_Attackers(Mgr(), 2, 0, 0) = Ref(kept);
    // The manager serves as the marker of a blocked slot. It sits in the ring among the fighters
    // but must not be treated as one.
    CM::mt_Attackers(Mgr(), 3, 0, 0) = Ref(combatManager);
    CombatManager_fn_MakeRoom(combatManager, Ref(hero), &point, 2.0f, Ref(kept));
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(far), 0) << "3 m from the point";
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(kept), 0) << "excluded";
    ASSERT_EQ(AI_EvalFunc_MSGCount_C(near), 1);
    const AI_tdst_Message m = *AI_EvalFunc_MSGGetLast_C(near); // taken off the list
    EXPECT_EQ(m.i_Id, 9345);
    // Takes the new place relative to the point. The facing vector is checked by its product with
    // this offset: a unit vector looking straight back along an offset of length 2 gives exactly
    // -2.
    const float sx = m.af_Vector1[0] - point.x, sy = m.af_Vector1[1] - point.y;
    EXPECT_NEAR(std::hypot(sx, sy), 2.0f, 1e-4f) << "on the circle";
    EXPECT_GT(sx, 0.0f) << "on its side";
    EXPECT_GT(sy, 0.0f) << "away from the hero";
    EXPECT_NEAR(m.af_Vector2[0] * sx + m.af_Vector2[1] * sy, -2.0f, 1e-4f) << "facing the point";

    // The fighter near stands half a metre off in x and in y, about 0.71 m from the point, so a
    // radius of 0.5 no longer takes it in.
    CombatManager_fn_MakeRoom(combatManager, Ref(hero), &point, 0.5f, 0);
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(near), 0) << "nobody within 0.5 m: nothing sent";
}

} // namespace

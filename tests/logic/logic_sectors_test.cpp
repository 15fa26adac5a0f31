// The sector manager and sectors in the level-event scene: zones armed with
// the manager, the hero and the companion as its IO actors, watchers told of
// enters and leaves, the sectors' actions and checkpoint, and their saved bits.
#include <algorithm>
#include <cstring>

#include "GlobalLayout.h"
#include "GlobalStateLayout.h"
#include "LevelEvent_8A000256Layout.h"
#include "SectorLayout.h"
#include "TaliseLayout.h"
#include "Sector_ManagerLayout.h"
#include "VCR_ManagerLayout.h"
#include "VantorLayout.h"
#include "ai/AIfactory.h"
#include "ai/ai.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIcollision.h"
#include "engine/OBJects/OBJstruct.h"
#include "logic/companion/Talise.h"
#include "logic/managers/SectorManager.h"
#include "logic/objects/SavedState.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "logic/story/LevelEvent_8A000256.h"
#include "sound/library/SNDevent.h"
#include "sound/library/SNDplatform.h"
#include "sound/sound_interface.h"
#include "sound/sound_managers.h"
#include "support/level_event_scene.h"
#include "support/log_capture.h"
#include "tests/engine/collision/col_zone_fixture.h"
#include "support/world_effects.h"

namespace {

using M = SlotsSector_Manager;
using Z = SlotsSector;
using GSt = SlotsGlobalState;

// The track function below takes no arguments, so its count has to live outside it. SetUp sets it
// back to 0, which keeps one test's messages out of the next.
int g_received = 0;
// A target that counts and drops its messages.
int CountingTrack() {
    // The whole list is emptied in one run, so the count is of messages, not of frames in which
    // some arrived.
    while (AI_EvalFunc_MSGCount_C(AI_gpst_CurrentGameObject) > 0) {
        AI_EvalFunc_MSGGetLast_C(AI_gpst_CurrentGameObject);
        ++g_received;
    }
    return AIModel_C_TrackDone;
}

// Registers the hero and the companion with the manager and keeps both outside the zones near the
// origin. Tests then place an actor, run a frame and read the result from the zone's variables,
// the manager's arrays or the watcher's list.
class Sectors : public LevelEventScene {
protected:
    void SetUp() override {
        LevelEventScene::SetUp();
        g_received = 0;
        // The order matters: the hero becomes entry 0 and the companion entry 1. The tests on a
        // missing companion and on removing an entry count on these places.
        Sector_Manager_fn_AddIO(manager, hero);
        Sector_Manager_fn_AddIO(manager, companion);
        Place(hero, {-10, 0, 0});
        Place(companion, {-10, 5, 0});
        watcher = Box({0, 0, 0}, {0.1f, 0.1f, 0.1f});
        fn_AddWatcher(manager, AIModel_Ref(watcher));
    }
    AI_tdst_Instance *Mgr() const { return Vars(manager); }
    // The watcher's messages, newest first, emptying its list.
    std::vector<AI_tdst_Message> Told() const {
        std::vector<AI_tdst_Message> told;
        while (AI_EvalFunc_MSGCount_C(watcher) > 0) told.push_back(*AI_EvalFunc_MSGGetLast_C(watcher));
        return told;
    }
    static AI_tdst_Function *Track(OBJ_tdst_GameObject *object, int track) {
        return Vars(object)->apst_TrackFunction[track];
    }
    // Turns the key into the function it names, so that a test can compare it with the function
    // standing on a sector's track 4.
    AI_tdst_Function *EnterActions() const { return Mem_WordTo<AI_tdst_Function>(AIModel_ResolveKey('\'', Sector_C_EnterActionsKey)); }
    OBJ_tdst_GameObject *Counter() {
        OBJ_tdst_GameObject *target = NativeObject({CountingTrack});
        return target;
    }
    OBJ_tdst_GameObject *watcher = nullptr;
};

TEST_F(Sectors, theHeroWalkingInAndOutIsToldToTheZoneAndTheWatchers) {
    // The arguments are the place, the kind of action and the event number that watchers receive.
    // A fourth argument of false, used in other tests, gives a sector that is not yet armed.
    OBJ_tdst_GameObject *zone = Sector({0, 0, 0}, 0, 12);
    // One frame runs with both actors outside, so that the enter which follows is a change of the
    // zone's state.
    Frame();
    EXPECT_TRUE(Told().empty());
    Place(hero, {0.5f, 0, 0});
    Frame();
    EXPECT_EQ(M::ai_ZoneState(Mgr(), 0), 1);
    EXPECT_EQ(AIModel_ResolveRef(Z::mo_SecondObject(Vars(zone))), hero) << "110 with the hero as second object";
    EXPECT_TRUE(Z::mi_Flags(Vars(zone)) & Sector_C_Triggered) << "its enter actions ran on track 4";
    EXPECT_EQ(Track(zone, 4), nullptr) << "and ended";
    auto told = Told();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].i_Id, 2);
    // 350 stands for an enter and 351 for a leave. The second integer carries the sector's event
    // number, 12 here, which tells a watcher which sector is meant.
    EXPECT_EQ(told[0].i_Int1, 350);
    EXPECT_EQ(told[0].i_Int2, 12);
    EXPECT_EQ(AIModel_ResolveRef(told[0].st_Sender.ul_Word), manager);
    Frame();
    EXPECT_TRUE(Told().empty()) << "one enter while inside";
    Place(hero, {5, 0, 0});
    Frame();
    EXPECT_EQ(M::ai_ZoneState(Mgr(), 0), 0);
    told = Told();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].i_Int1, 351);
    EXPECT_EQ(told[0].i_Int2, 12);
}

// The zone state still goes to 1 and back to 0, so the event number -1 silences the watchers
// without stopping the test of the zone.
TEST_F(Sectors, eventNumberMinusOneTellsNoWatcher) {
    Sector({0, 0, 0}, 0, -1);
    Frame();
    Place(hero, {0, 0, 0});
    Frame();
    EXPECT_EQ(M::ai_ZoneState(Mgr(), 0), 1);
    Place(hero, {5, 0, 0});
    Frame();
    EXPECT_EQ(M::ai_ZoneState(Mgr(), 0), 0);
    EXPECT_TRUE(Told().empty());
}

TEST_F(Sectors, withoutTheCompanionOnlyTheFirstEntryIsTested) {
    Sector({0, 5, 0}, 0, 3);
    Frame();
    // With no companion among the main actors, the manager stops after its first IO entry. The
    // hero is far away, so the companion standing in the zone goes unseen although it is still
    // registered.
    AI_gpst_MainActors[1] = nullptr;
    Place(companion, {0, 5, 0}); // the second IO entry
    Frame();
    EXPECT_EQ(M::ai_ZoneState(Mgr(), 0), 0);
    // Nobody moves here. Putting the pointer back is enough for the next frame to find the
    // companion inside.
    AI_gpst_MainActors[1] = companion;
    Frame();
    EXPECT_EQ(M::ai_ZoneState(Mgr(), 0), 1);
}

TEST_F(Sectors, twoActorsGiveOneEnterAndTheLeaveWaitsForBoth) {
    Sector({0, 0, 0}, 0, 4);
    Frame();
    Place(hero, {0, 0, 0});
    Place(companion, {0.5f, 0, 0});
    Frame();
    // Both actors come in during the same frame and the watcher gets one message: the state
    // belongs to the zone, not to the actor. It falls back to 0 when the last of them is out.
    EXPECT_EQ(Told().size(), 1u);
    Place(hero, {5, 0, 0});
    Frame();
    EXPECT_TRUE(Told().empty()) << "the companion still meets it";
    Place(companion, {5, 5, 0});
    Frame();
    const auto told = Told();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].i_Int1, 351);
}

TEST_F(Sectors, theFilterIgnoresTheHero) {
    OBJ_tdst_GameObject *zone = Sector({0, 0, 0}, 0, 4);
    // Filter 1 leaves the hero out of the test, so the zone state stays 0 while he stands in the
    // middle of it.
    Z::mi_IOFilter(Vars(zone)) = 1;
    Frame();
    Place(hero, {0, 0, 0});
    Frame();
    EXPECT_EQ(M::ai_ZoneState(Mgr(), 0), 0);
    int32_t filter = 0;
    Z::mi_IOFilter(Vars(zone)) = 4;
    Sector_fni_GetIOFilter(zone, &filter);
    EXPECT_EQ(filter, 0) << "only 1, 2 and 3 are filters";
}

TEST_F(Sectors, aDurationRepeatsTheMessagesEveryFrameThenClearsTrack4) {
    // 1/32 is exact in binary, so 64 steps take 2.0 down to exactly 0. A step such as 0.03 would
    // leave a rounding rest and could shift the count by a frame.
    RealStep = 0.03125f;
    OBJ_tdst_GameObject *zone = Sector({0, 0, 0}, 10, 4);
    OBJ_tdst_GameObject *target = Counter();
    Z::ao_Targets(Vars(zone), 0) = AIModel_Ref(target);
    Z::mf_Duration(Vars(zone)) = 2.0f;
    Frame();
    Place(hero, {0, 0, 0});
    int frames = 0;
    // The first two frames run whatever track 4 holds, since the enter has to put its function
    // there first. The limit of 200 ends the loop if the track is not cleared; 64 frames of
    // messages fit well within it.
    for (; frames < 200 && (frames < 2 || Track(zone, 4)); ++frames) Frame();
    EXPECT_EQ(Track(zone, 4), nullptr) << "cleared";
    EXPECT_EQ(g_received, 64) << "2 s at 1/32 s a frame";
    // The duration slot is itself the countdown, so it is used up at the end and the original 2 s
    // are no longer stored.
    EXPECT_EQ(Z::mf_Duration(Vars(zone)), 0.0f);
    EXPECT_TRUE(Z::mi_Flags(Vars(zone)) & Sector_C_Triggered);
}

TEST_F(Sectors, aOneShotSectorDisablesItself) {
    OBJ_tdst_GameObject *zone = Sector({0, 0, 0}, 1, 4);
    OBJ_tdst_GameObject *target = Counter();
    // The target sits in slot 3 instead of slot 0, so the action has to go on past the first slots
    // to reach it.
    Z::ao_Targets(Vars(zone), 3) = AIModel_Ref(target);
    Z::ai_EnterKind(Vars(zone), 3) = 350;
    Z::mi_OneShot(Vars(zone)) = 1;
    Frame();
    Place(hero, {0, 0, 0});
    // Four frames with the hero inside give a repeated message time to show; the count must still
    // be 1.
    for (int f = 0; f < 4; ++f) Frame();
    EXPECT_EQ(g_received, 1);
    EXPECT_EQ(Z::mi_Flags(Vars(zone)), Sector_C_Disabled | Sector_C_Triggered);
    EXPECT_EQ(Z::mi_Armed(Vars(zone)), 0);
    EXPECT_EQ(Z::mi_Active(Vars(zone)), 0);
    EXPECT_EQ(M::mi_ZoneCount(Mgr()), 0) << "unregistered";
    // 2/206 arms an enabled sector, as the next test shows. Here the Disabled flag left by the
    // one-shot turns it away.
    Inject(zone, 2, 206);
    Frame();
    EXPECT_EQ(Z::mi_Armed(Vars(zone)), 0) << "an enter is ignored while disabled";
    // Clears both flags and puts the enter actions back on track 4. No frame follows, so the
    // function is still found there.
    Sector_fn_Rearm(zone);
    EXPECT_EQ(Z::mi_Flags(Vars(zone)), 0);
    EXPECT_EQ(Track(zone, 4), EnterActions());
}

// Arming and registration go together: message 2/206 sets Armed and adds the zone to the manager,
// message 111 undoes both.
TEST_F(Sectors, anActorsOwnNotificationArmsAndUnarms) {
    OBJ_tdst_GameObject *zone = Sector({0, 0, 0}, 0, 4, false);
    Frame();
    Inject(zone, 2, 206);
    Frame();
    EXPECT_EQ(Z::mi_Armed(Vars(zone)), 1);
    EXPECT_EQ(Z::mi_Active(Vars(zone)), 1);
    EXPECT_EQ(M::mi_ZoneCount(Mgr()), 1);
    Inject(zone, 111);
    Frame();
    EXPECT_EQ(Z::mi_Armed(Vars(zone)), 0);
    EXPECT_EQ(M::mi_ZoneCount(Mgr()), 0);
}

TEST_F(Sectors, theCheckpointSavesEverythingAndWaitsForTheHero) {
    // A level event with its own key stands by as a witness. Its record appears only if the
    // checkpoint's save request is passed on to other script objects.
    OBJ_tdst_GameObject *event = Member(LevelEvent_8A000256_Member, 0x9256);
    OBJ_tdst_GameObject *zone = Sector({0, 0, 0}, 5, 4);
    AI_tdst_Instance *z = Vars(zone);
    Z::mi_CheckpointValue(z) = 17;
    Z::mi_CheckpointMap(z) = 0x0b0000aa;
    Z::mi_StartMode(z) = 3;
    // Behaviour mode 21 holds the checkpoint back. While it lasts, the manager stays in state 2
    // and neither the entry nor a record is written; once it is 0, the same request goes through
    // without a new enter.
    SlotsVantor::i_BehaviourMode(Vars(hero)) = 21;
    Frame();
    Place(hero, {0, 0, 0});
    Frame();
    Frame();
    EXPECT_EQ(M::mi_CheckpointState(Mgr()), 2) << "retrying while the hero is in state 21";
    EXPECT_EQ(M::mi_CheckpointEcho(Mgr()), 2);
    EXPECT_EQ(GSt::mi_CheckpointEntry(Vars(globalState)), -1);
    EXPECT_EQ(AI_Factory_LiveCount(), 0u);
    SlotsVantor::i_BehaviourMode(Vars(hero)) = 0;
    Frame();
    Frame(); // the save request reaches every script object
    EXPECT_EQ(M::mi_CheckpointState(Mgr()), 0);
    EXPECT_EQ(GSt::mi_CheckpointEntry(Vars(globalState)), 17);
    EXPECT_EQ(GSt::mi_CheckpointMap(Vars(globalState)), 0x0b0000aau);
    EXPECT_EQ(SlotsGlobal::mi_FactoryCommitCountdown(Vars(global)), 3) << "the factory commits in three frames";
    // The start mode set on the sector has been copied to the hero.
    EXPECT_EQ(SlotsVantor::mi_StartMode(Vars(hero)), 3);
    EXPECT_EQ(Track(zone, 4), nullptr) << "the checkpoint ended";
    {
        ContextScope scope(event);
        EXPECT_TRUE(AI_EvalFunc_FACTFind_C(0x9256)) << "the level event saved on the broadcast";
    }
}

TEST_F(Sectors, theSavedBitsComeBackByOwnerKey) {
    OBJ_tdst_GameObject *zone = Sector({0, 0, 0}, 0, 4, false);
    AI_tdst_Instance *z = Vars(zone);
    Z::mi_OwnerKey(z) = 0x5ec;
    Z::mi_Active(z) = 1;
    Z::mi_Armed(z) = 1;
    // 0x10 is a flag that the save does not cover. The saved word expected below holds active,
    // armed and the two named flags, with no trace of it.
    Z::mi_Flags(z) = Sector_C_Disabled | Sector_C_Triggered | 0x10;
    Sector_fn_SaveState(zone);
    {
        ContextScope scope(zone);
        ASSERT_TRUE(AI_EvalFunc_FACTFind_C(0x5ec));
        EXPECT_EQ(AI_EvalFunc_FACTIntegerGet_C(), 2 | 0x1000 | 0x2000 | 8);
    }
    // In the saved word 2 stands for active and 0x1000 for armed, while 8 and 0x2000 go back into
    // the flags with the same values. The first row gives 0x2000 | 8 plus the 0x10 that was
    // already there, which makes 0x2018.
    struct Case {
        int32_t saved;
        int32_t active, armed, flags;
    } cases[] = {{2 | 0x1000 | 0x2000 | 8, 1, 1, 0x2018}, {0x1000, 0, 1, 0x10}, {2 | 8, 1, 0, 0x18}, {0, 0, 0, 0x10}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.saved);
        OBJ_tdst_GameObject *again = Sector({3, 0, 0}, 0, 4, false);
        AI_tdst_Instance *a = Vars(again);
        Z::mi_OwnerKey(a) = 0x5ed;
        // Set before the load to show that restoring merges the saved flags into the word and does
        // not replace it.
        Z::mi_Flags(a) = 0x10;
        {
            ContextScope scope(again);
            IO_SaveState(0x5ed, "", c.saved);
        }
        Sector_fn_LoadState(again);
        EXPECT_EQ(Z::mi_Active(a), c.active);
        EXPECT_EQ(Z::mi_Armed(a), c.armed);
        EXPECT_EQ(Z::mi_Registered(a), c.armed);
        EXPECT_EQ(Z::mi_Flags(a), c.flags);
        if (c.armed) {
            // A load that arms the sector also registers it, and a new zone goes to the end of the
            // manager's array, hence count - 1.
            EXPECT_EQ(AIModel_ResolveRef(M::ao_Zones(Mgr(), M::mi_ZoneCount(Mgr()) - 1)), again);
            // Taken out again so that the next row's sector starts from a list without this one.
            Sector_fn_RemoveZone(manager, AIModel_Ref(again));
        }
    }
    OBJ_tdst_GameObject *unkeyed = Sector({6, 0, 0}, 0, 4, false);
    Z::mi_Active(Vars(unkeyed)) = 1;
    Sector_fn_LoadState(unkeyed);
    EXPECT_STREQ(AIModel_LastTrace(),
                 "Sector: The Owner's Key is not set. The sector status will act as if it was the first time");
    EXPECT_EQ(Z::mi_Active(Vars(unkeyed)), 1) << "start values kept";
}

TEST_F(Sectors, fullListsRefuseWithTheirTraces) {
    // A new box for every slot, 75 in all, fills the array. The next one is refused and the count
    // stays put.
    for (int i = 0; i < Sector_Manager_C_MaxZones; ++i) Sector_fn_AddZone(manager, AIModel_Ref(Box({0, 0, 0}, {1, 1, 1})));
    EXPECT_EQ(M::mi_ZoneCount(Mgr()), 75);
    Sector_fn_AddZone(manager, AIModel_Ref(Box({0, 0, 0}, {1, 1, 1})));
    EXPECT_EQ(M::mi_ZoneCount(Mgr()), 75);
    EXPECT_STREQ(AIModel_LastTrace(), "Zone array is full. Resize the array for more zone");
    Sector_Manager_fn_AddIO(manager, hero);
    EXPECT_STREQ(AIModel_LastTrace(), "The object already exist in {Sector_Manager}");
    // SetUp has already added the hero and the companion, so three more reach the limit of five.
    for (int i = 0; i < 3; ++i) Sector_Manager_fn_AddIO(manager, Box({0, 0, 0}, {1, 1, 1}));
    EXPECT_EQ(M::mi_IOCount(Mgr()), 5);
    OBJ_tdst_GameObject *sixth = Box({0, 0, 0}, {1, 1, 1});
    Sector_Manager_fn_AddIO(manager, sixth);
    EXPECT_STREQ(AIModel_LastTrace(), "The {Sector_Manager} is FULL. No more IO can be added");
    EXPECT_EQ(M::mi_IOCount(Mgr()), 5);
    // Kept before the removal, because the entry moves. Removing entry 0 copies entry 4 into its
    // place and clears entry 4, so the order of the list is not preserved.
    const uint32_t last = M::ao_IO(Mgr(), 4);
    Sector_Manager_fn_RemoveIO(manager, hero);
    EXPECT_EQ(M::mi_IOCount(Mgr()), 4);
    EXPECT_EQ(M::ao_IO(Mgr(), 0), last) << "the last entry moved into the hole";
    EXPECT_EQ(M::ao_IO(Mgr(), 4), 0u);
    const uint32_t traces = AIModel_gul_TraceCount;
    // The hero is no longer in the list. Removing him again changes nothing and traces one line,
    // with the same text that a double add gives.
    Sector_Manager_fn_RemoveIO(manager, hero);
    EXPECT_EQ(AIModel_gul_TraceCount, traces + 1);
    EXPECT_STREQ(AIModel_LastTrace(), "The object already exist in {Sector_Manager}");
}

TEST_F(Sectors, theObjectInTheZoneSkipsTags4And8AndLooksAtFive) {
    OBJ_tdst_GameObject *zone = Sector({20, 0, 0}, 0, 4, false);
    auto candidate = [&](int32_t tag) {
        OBJ_tdst_GameObject *object = NativeObject({}, nullptr, OBJ_C_IdentityFlag_ZoneSetB);
        Place(object, {20, 0, 0});
        // Three equal zones are needed because the tag that the search looks at is set on zone
        // index 2.
        ZoneFixture::GiveZones(object, {{1, {1, 1, 1, -1, -1, -1}}, {1, {1, 1, 1, -1, -1, -1}}, {1, {1, 1, 1, -1, -1, -1}}});
        AI_EvalFunc_COLZoneTagSet_C(object, 2, tag);
        return object;
    };
    candidate(4);
    candidate(8);
    OBJ_tdst_GameObject *third = candidate(0);
    uint32_t out = 0;
    Sector_fno_FindObjectInZone(zone, &out);
    EXPECT_EQ(AIModel_ResolveRef(out), third);
    // The third object now has a skipped tag too, and two more follow. That makes five objects to
    // pass over, so the untagged sixth lies just beyond the reach of the search.
    AI_EvalFunc_COLZoneTagSet_C(third, 2, 8);
    candidate(4);
    candidate(8);
    candidate(0); // the sixth
    const uint32_t traces = AIModel_gul_TraceCount;
    // The variable still holds the third object from the first search, so the 0 must come from
    // this call.
    Sector_fno_FindObjectInZone(zone, &out);
    EXPECT_EQ(out, 0u) << "only the first five are looked at";
    EXPECT_EQ(AIModel_gul_TraceCount, traces + 1);
}

// Adds an unarmed checkpoint sector, with a place each for the hero and the companion, to the
// scene. The tests call the restore directly, so nobody has to walk into the zone.
class Checkpoints : public Sectors {
protected:
    void SetUp() override {
        Sectors::SetUp();
        zone = Sector({0, 0, 0}, 5, 4, false);
        AI_tdst_Instance *z = Vars(zone);
        Z::mi_CheckpointValue(z) = 17;
        Z::mi_CheckpointMap(z) = 0x0b0000aa;
        Z::mi_Equipment(z) = 0x23;
        heroPlace = Box({7, 8, 9}, {0.1f, 0.1f, 0.1f});
        companionPlace = Box({1, 2, 3}, {0.1f, 0.1f, 0.1f});
        Z::mo_HeroPlace(z) = AIModel_Ref(heroPlace);
        Z::mo_CompanionPlace(z) = AIModel_Ref(companionPlace);
        // The stored entry equals the sector's own checkpoint value. This match is what lets the
        // restore go ahead; with 16 it does nothing.
        GSt::mi_CheckpointEntry(State()) = 17;
    }
    AI_tdst_Instance *State() const { return Vars(globalState); }
    static MATH_tdst_Vector At(OBJ_tdst_GameObject *o) { return OBJ_pst_GetAbsoluteMatrix(o)->T; }
    OBJ_tdst_GameObject *zone = nullptr, *heroPlace = nullptr, *companionPlace = nullptr;
};

TEST_F(Checkpoints, theRestorePutsTheHeroAndTheCompanionAtTheCheckpoint) {
    WOR_tdst_World *world = hero->pst_World;
    ASSERT_NE(zone->pst_World, nullptr);
    hero->pst_World = nullptr; // so that taking the sector's world shows
    OBJ_tdst_GameObject *holder = NativeObject({}, WordModel(40));
    reinterpret_cast<uint32_t *>(Vars(holder)->pc_VarsBuffer)[7] = 2; // the kind of the set it holds
    Z::mo_TargetListSource(Vars(zone)) = AIModel_Ref(holder);
    Z::mi_TargetListSet(Vars(zone)) = 4;
    Sector_fn_RestoreCheckpoint(zone);
    EXPECT_EQ(GSt::mi_CheckpointStored(State()), 1);
    EXPECT_EQ(GSt::mi_CheckpointFlag2(State()), 1);
    EXPECT_EQ(GSt::mi_CurrentMap(State()), 0x0b0000aau) << "no current map yet: the checkpoint's";
    EXPECT_EQ(GSt::mi_RequestedMap(State()), 0x0b0000aau);
    EXPECT_EQ(GSt::mi_CheckpointMap(State()), 0x0b0000aau);
    EXPECT_EQ(GSt::mi_Equipment(State()), 0x23);
    EXPECT_FLOAT_EQ(At(hero).z, 9.0f) << "the hero takes the placement's matrix";
    // The companion has no saved place of its own here, so it is moved to the sector's spot. The
    // test with a world that is not loaded shows the other case.
    EXPECT_FLOAT_EQ(At(companion).y, 2.0f) << "no saved place: the companion's spot";
    EXPECT_EQ(hero->pst_World, zone->pst_World) << "world -1: the hero takes the sector's linked record";
    hero->pst_World = world;
    EXPECT_FLOAT_EQ(SlotsVCR_Manager::mf_LockOutTime(Vars(rewind)), 3.0f) << "the rewind is locked out";
    EXPECT_EQ(SlotsTalise::mi_Slot408(Vars(companion)), 1);
    EXPECT_EQ(SlotsVantor::i_WeaponKind(Vars(hero)), 2) << "the hero takes the set of the sector's source";
    EXPECT_FLOAT_EQ(SlotsGlobal::mf_ControlsLockTime(Vars(global)), 0.9f);
    ASSERT_NE(WorldEffect(1023), nullptr) << "the screen fade restarts";
    EXPECT_EQ(WorldEffect(1023)->c_Type, 25);
    // A second restore finds the checkpoint taken.
    Place(hero, {0, 0, 0});
    Sector_fn_RestoreCheckpoint(zone);
    EXPECT_FLOAT_EQ(At(hero).z, 0.0f);
}

// The checkpoint's five sound slots: groups 1 and 2 play on the sector (an
// unforced effect is remembered for a rewind), every other group sets that
// music state's event; an empty slot is skipped and a word that names no
// event is refused with the sound library's line.
TEST_F(Checkpoints, theRestorePlaysItsSoundsOrSetsTheirMusicStates) {
    auto *event = static_cast<SoundEvent *>(SND_fn_pvMallocSnd_Real(SND_C_EventSize, nullptr));
    std::memset(event, 0, SND_C_EventSize);
    SND_fn_vSetEventWordSnd(event, SND_C_EventEditorId, 0x60068);
    SND_fn_vSetEventWordSnd(event, SND_C_EventType, EVENT_PLAY);
    SND_fn_vSetEventWordSnd(event, SND_C_EventLoaded, 1);
    // Sound slots hold the event's address as a 32-bit word. The editor id 0x60068 is not such a
    // word, which is why the fourth slot is refused.
    const int32_t word = int32_t(Mem_PtrToWord(event));
    CSoundEventManager *states = CSoundEventManager::Create();
    ASSERT_NE(states, nullptr);
    // Music state 4 is filled beforehand, so that the empty slot aimed at it would be seen if it
    // cleared the state.
    states->m_Events[4] = word;
    struct Slot {
        int32_t i_Sound, i_Group;
    } slots[5] = {{word, 2}, {0, 4}, {word, 1}, {0x60068, 2}, {word, 3}};
    // Slot by slot: the first plays as an effect, the second is empty, the third plays as a voice,
    // the fourth is refused with a log line and the fifth sets music state 3. The refusal does not
    // stop the loop, since the fifth slot still takes effect.
    for (int32_t i = 0; i < 5; ++i) {
        Z::ai_Sound(Vars(zone), i) = slots[i].i_Sound;
        Z::ai_SoundGroup(Vars(zone), i) = slots[i].i_Group;
    }
    const int effects = SNDITF_EffectCount();
    {
        LogCapture log;
        Sector_fn_RestoreCheckpoint(zone);
        EXPECT_NE(log.Text().find("[SND] Error 8: Invalid sound event handle 0x60068."), std::string::npos);
    }
    EXPECT_EQ(SNDITF_EffectCount(), effects + 1) << "the effect is remembered, the refused word is not";
    EXPECT_EQ(states->m_Events[3], word);
    EXPECT_EQ(states->m_Events[4], word) << "an empty slot sets nothing";
    EXPECT_EQ(states->m_Events[1], 0) << "group 1 plays as a voice";
    EXPECT_EQ(states->m_Events[2], 0);
    // Two of its states still hold the event's word, so the manager goes before the event's memory
    // is freed.
    CSoundEventManager::Destroy();
    SND_fn_vFreeSnd(event);
}

TEST_F(Checkpoints, aWorldThatIsNotLoadedIsRefusedWithALine) {
    LogCapture log;
    Z::mi_WorldKey(Vars(zone)) = 0x3300abcd;
    // The owner key has to be set before the save, which files the companion's place under it. She
    // then stands at y = 5 from SetUp, and a restore must leave her there.
    SlotsTalise::mi_OwnerKey(Vars(companion)) = 0x33005a1e;
    Talise_fn_SaveState(companion); // a saved place of her own
    WOR_tdst_World *world = hero->pst_World;
    // The world is cleared so that a restore which took one in spite of the refusal would be seen.
    // It is put back before the positions are read.
    hero->pst_World = nullptr;
    Sector_fn_RestoreCheckpoint(zone);
    EXPECT_NE(log.Text().find("not loaded"), std::string::npos);
    EXPECT_EQ(hero->pst_World, nullptr) << "no world taken";
    hero->pst_World = world;
    EXPECT_FLOAT_EQ(At(hero).z, 9.0f) << "placed all the same";
    EXPECT_FLOAT_EQ(At(companion).y, 5.0f) << "a companion with a saved place stays";
}

TEST_F(Checkpoints, anotherCheckpointsValueRestoresNothing) {
    GSt::mi_CheckpointEntry(State()) = 16;
    Sector_fn_RestoreCheckpoint(zone);
    EXPECT_EQ(GSt::mi_CheckpointStored(State()), 0);
    EXPECT_FLOAT_EQ(At(hero).x, -10.0f);
    // Without a stored checkpoint (-1) the sector's own flag lets it restore.
    GSt::mi_CheckpointEntry(State()) = -1;
    Z::mi_CheckpointAnyway(Vars(zone)) = 1;
    // The current map already equals the checkpoint's, and CheckpointFlag2 stays 0. In the first
    // restore test no map was current, and the flag became 1.
    GSt::mi_CurrentMap(State()) = 0x0b0000aa;
    Sector_fn_RestoreCheckpoint(zone);
    EXPECT_EQ(GSt::mi_CheckpointStored(State()), 1) << "the same map";
    EXPECT_EQ(GSt::mi_CheckpointFlag2(State()), 0);
    // The restore has replaced the -1 with the sector's own value.
    EXPECT_EQ(GSt::mi_CheckpointEntry(State()), 17);
}

TEST_F(Checkpoints, aSectorStartsFromItsSavedStateAndAPendingCheckpoint) {
    Z::mi_Pending(Vars(zone)) = 1;
    Z::mi_OwnerKey(Vars(zone)) = 0x5ee;
    {
        ContextScope scope(zone);
        // Saved as active and armed, while the sector itself was created unarmed. The armed state
        // seen after the init must therefore come from this record.
        IO_SaveState(0x5ee, "", Sector_C_SavedActive | Sector_C_SavedArmed);
    }
    // One run of the init does both jobs: it loads the saved state, which arms and registers the
    // zone, and it restores the pending checkpoint. Stored entry and sector value are both 17
    // here, so the restore is accepted.
    RunOnce(zone, Sector_C_InitKey);
    EXPECT_EQ(Z::mi_Pending(Vars(zone)), 0);
    EXPECT_EQ(GSt::mi_CheckpointStored(State()), 1) << "the pending checkpoint was restored";
    EXPECT_EQ(Z::mi_Armed(Vars(zone)), 1);
    EXPECT_EQ(M::mi_ZoneCount(Mgr()), 1);
    EXPECT_EQ(Track(zone, 4), nullptr) << "the pending flag was spent";
    Sector_fn_SaveState(zone);
    RunOnce(zone, Sector_C_EndKey);
    EXPECT_EQ(M::mi_ZoneCount(Mgr()), 0) << "the end callback unregisters";
}

TEST_F(Sectors, theManagersStartAndEndSwitchTheWatchers) {
    Sector({0, 0, 0}, 0, 4);
    // Cleared first, so that the 1 seen after the init must have been written by it.
    GSt::mi_WatchersEnabled(Vars(globalState)) = 0;
    RunOnce(manager, Sector_Manager_C_InitKey);
    EXPECT_EQ(GSt::mi_WatchersEnabled(Vars(globalState)), 1);
    // A sector and two actors were registered before, so the init empties both lists. Whatever is
    // to be tested has to register after the manager has started.
    EXPECT_EQ(M::mi_ZoneCount(Mgr()), 0);
    EXPECT_EQ(M::mi_IOCount(Mgr()), 0);
    EXPECT_EQ(M::ao_IO(Mgr(), 0), 0u);
    RunOnce(manager, Sector_Manager_C_EndKey);
    EXPECT_EQ(GSt::mi_WatchersEnabled(Vars(globalState)), 0);
}

TEST_F(Sectors, theRegistrationStepFollowsTheArmedWord) {
    OBJ_tdst_GameObject *zone = Sector({0, 0, 0}, 0, 4, false);
    // Written directly, without a message, so the zone is armed but unknown to the manager. The
    // registration step compares the two and brings the manager's list into line, in both
    // directions.
    Z::mi_Armed(Vars(zone)) = 1;
    RunOnce(zone, Sector_C_RegistrationKey);
    EXPECT_EQ(M::mi_ZoneCount(Mgr()), 1);
    EXPECT_EQ(Z::mi_Registered(Vars(zone)), 1);
    Z::mi_Armed(Vars(zone)) = 0;
    RunOnce(zone, Sector_C_RegistrationKey);
    EXPECT_EQ(M::mi_ZoneCount(Mgr()), 0);
    EXPECT_EQ(Z::mi_Registered(Vars(zone)), 0);
}

TEST_F(Sectors, withoutTheHeroTheCheckpointTracesAndStillRuns) {
    OBJ_tdst_GameObject *zone = Sector({0, 0, 0}, 5, 4);
    Z::mi_CheckpointValue(Vars(zone)) = 9;
    Frame();
    // The hero is gone as a main actor, so the companion triggers the zone. There is no behaviour
    // mode to wait for, and the checkpoint value 9 is stored within the same frame.
    AI_gpst_MainActors[0] = nullptr;
    Place(companion, {0, 0, 0});
    Frame();
    EXPECT_STREQ(AIModel_LastTrace(), "AI Error: No Main Actor Available");
    EXPECT_EQ(GSt::mi_CheckpointEntry(Vars(globalState)), 9);
    EXPECT_EQ(Track(zone, 4), nullptr);
}

TEST_F(Sectors, aCheckpointRequestOfAnotherSectorArmsThisOneInstead) {
    OBJ_tdst_GameObject *zone = Sector({0, 0, 0}, 5, 4);
    // A nonzero echo at the time of the enter means that a request is already under way. This
    // sector then drops its own checkpoint, resets state and echo to 0 and stays armed, so the
    // entry remains -1.
    M::mi_CheckpointEcho(Mgr()) = 1; // another sector's request under way
    Frame();
    Place(hero, {0, 0, 0});
    Frame();
    EXPECT_EQ(M::mi_CheckpointState(Mgr()), 0);
    EXPECT_EQ(M::mi_CheckpointEcho(Mgr()), 0);
    EXPECT_EQ(Z::mi_Armed(Vars(zone)), 1);
    EXPECT_EQ(GSt::mi_CheckpointEntry(Vars(globalState)), -1) << "no checkpoint taken";
    EXPECT_EQ(Track(zone, 4), nullptr);
}

} // namespace

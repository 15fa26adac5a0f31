// The Global model's main track and the level flow on Global and GlobalState
// objects of the test world: the fixed-step clock, scripted pads, injected
// messages, maps loaded from a temporary archive and the stub recorders of
// the movies and effects.
#include "GameInterfaceManagerLayout.h"
#include "GlobalLayout.h"
#include "GlobalStateLayout.h"
#include <algorithm>
#include <cstring>
#include <optional>

#include "ai/AIfactory.h"
#include "ai/ai.h"
#include "ai/ai_objects.h"
#include "engine/WORld/WORframe.h"
#include "engine/WORld/WORsuperworld.h"
#include "engine/WORld/WORworld.h"
#include "engine/world_change.h"
#include "graphics/display.h"
#include "logic/interface/GameInterfaceManager.h"
#include "logic/objects/GlobalMain.h"
#include "logic/objects/LevelFlow.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/Global.h"
#include "logic/shared/ModelStubs.h"
#include "logic/shared/WellKnown.h"
#include "sdk/INOut/INOjoystick.h"
#include "support/material_rig.h"
#include "support/movie_links.h"
#include "support/postfx_slots.h"
#include "support/script_world.h"
#include "support/world_effects.h"
#include "tools/datakit/worldlist_writer.h"

namespace {

using S = SlotsGlobal;
using GS = SlotsGlobalState;

// The maps of the archive, each one world of one object: the start map and
// one more are world lists naming their world, the front end is its world.
constexpr uint32_t kStartWorld = 0x51000000, kFrontEndWorld = LevelFlow_C_FrontEndMap, kOtherWorld = 0x53000000;
// The map key differs from its world's key, so a test that mixed up the two would fail; the front
// end is the one map here whose key is also its world's.
constexpr uint32_t kOtherMap = 0x5A000003;
// A map whose list names a world the archive lacks, and a map the archive lacks.
constexpr uint32_t kBrokenMap = 0x5A000004, kAbsentMap = 0x5A000005;

// The value does not fit a positive int32_t, and the integer getter of the effects is compared
// with it as signed, hence the cast.
constexpr int32_t kBlack = int32_t(0xff000000);

class LevelFlow : public ScriptWorld {
protected:
    void SetUp() override {
        ScriptWorld::SetUp();
        movies.emplace(); // after the fixture's links are set
        datakit::ArchiveWriter maps;
        AddMap(maps, LevelFlow_C_DefaultStartMap, kStartWorld, kStartWorld + 0x10);
        AddMap(maps, LevelFlow_C_FrontEndMap, kFrontEndWorld, kFrontEndWorld + 0x10);
        AddMap(maps, kOtherMap, kOtherWorld, kOtherWorld + 0x10);
        // The list itself is in the archive, but no AddMap call adds world 0x5E000000. This gives
        // a map that is found and still has nothing to load.
        maps.AddFile(kBrokenMap, datakit::WriteWorldList({{0x5E000000, ".wow"}}));
        OpenArchive(maps);
        // The request is a global of the engine, so it is cleared here and again in TearDown to
        // keep one test's reset from showing up in the next.
        ENG_gi_ResetRequest = 0;
        state = ModelObject<SlotsGlobalState>(AIModel_C_Key_GlobalState);
        global = ModelObject<SlotsGlobal>(AIModel_C_Key_Global);
        // The code under test starts these two tracks by key on track 2 of an object, so the keys
        // must lead to the native functions before a test runs.
        BindFunction(LevelFlow_C_DeathTrackKey, Global_DeathTrack);
        BindFunction(LevelFlow_C_CheckpointZoneKey, LevelFlow_CheckpointZoneTrack);
    }
    // Undoes SetUp in reverse: the movie links go before the fixture whose links they were set
    // over.
    void TearDown() override {
        ENG_gi_ResetRequest = 0;
        movies.reset();
        ScriptWorld::TearDown();
    }
    AI_tdst_Instance *G() const { return AI_InstanceOf(global); }
    AI_tdst_Instance *St() const { return AI_InstanceOf(state); }
    const AIModel_tdst_Stub &Stub(AIModel_tdeStub s) const { return AIModel_gast_Stubs[s]; }
    // The worlds the map loads made resident.
    static WOR_tdst_KeySet Resident() { return WOR_GetResidentKeys(); }
    static bool WorldZeroActive() { return WOR_gst_Universe.ast_Entries[0].ul_Flags & WOR_C_EntryActive; }
    // Replaces whatever the track held and puts its position back to the native start. The tests
    // therefore also use it to install a track again after AI_ReinitInstance.
    void RunTrack(OBJ_tdst_GameObject *object, int track, AI_tdpfn_Native native) {
        AI_tdst_Instance *instance = AI_InstanceOf(object);
        instance->apst_TrackFunction[track] = NativeFunction(native);
        instance->apst_TrackNode[track] = AI_NativePosition();
    }

    OBJ_tdst_GameObject *state = nullptr;
    OBJ_tdst_GameObject *global = nullptr;
    std::optional<MovieLinks> movies;
};

int g_after = 0;
// Put on an object made after the fixture's own, this shows whether a pass went on past them: the
// count stays 0 when an earlier track stops the pass. Tests zero g_after first.
int CountAfter() { return ++g_after, AIModel_C_TrackDone; }

TEST_F(LevelFlow, theFirstMapIsTheDefaultStartWithoutMovieOrStoppingThePass) {
    RunTrack(state, 0, GlobalState_MapChangeTrack);
    g_after = 0;
    NativeObject({CountAfter});
    // Taken before the pass, so that a changed generation proves a load took place and an equal
    // one, further down, proves none did.
    const uint32_t generation = ENG_gul_ReferenceGeneration;
    ASSERT_FALSE(WorldZeroActive());
    Pass();
    EXPECT_EQ(GS::mi_CurrentMap(St()), LevelFlow_C_DefaultStartMap);
    EXPECT_EQ(Resident(), (WOR_tdst_KeySet{kStartWorld})) << "the start map's world is loaded";
    EXPECT_TRUE(WorldZeroActive());
    EXPECT_NE(ENG_gul_ReferenceGeneration, generation) << "the load starts a new reference generation";
    EXPECT_EQ(MovieLinks::threadStarts, 0) << "no loading movie for the start map";
    EXPECT_EQ(MovieLinks::threadEnds, 1) << "a map load ends the movie thread";
    EXPECT_EQ(g_after, 1) << "the first entry does not stop the pass";
    EXPECT_EQ(ENG_gi_ResetRequest, 0);
    const uint32_t loaded = ENG_gul_ReferenceGeneration;
    Pass();
    EXPECT_EQ(ENG_gul_ReferenceGeneration, loaded) << "nothing more is loaded while the maps agree";
}

// The countdown goes 1, 2, 3 over three passes and the load comes on the fourth. Until then the
// old world, the factory entry and the current map must all stay as they are.
TEST_F(LevelFlow, aRequestChangesTheMapOnTheFourthFrameAndTheFrontEndClearsTheKeyMapFirst) {
    RunTrack(state, 0, GlobalState_MapChangeTrack);
    Pass(); // the start map
    AI_tdst_FactoryData *data = nullptr;
    // This entry is a probe: the live count stays above 0 during the countdown and falls to 0 with
    // the load, which dates the clearing of the key map.
    AI_Factory_Create(0x99, &data);
    GS::mi_RequestedMap(St()) = LevelFlow_C_FrontEndMap;
    // The pending cinematic travels with the change: it is handed to the movies as the second half
    // of the pair (1, 7), requested once, and its word then goes back to -1.
    GS::mi_PendingCinematic(St()) = 7;
    for (int frame = 0; frame < 3; ++frame) {
        Pass();
        EXPECT_EQ(GS::mi_ChangeCountdown(St()), frame + 1);
        EXPECT_GT(AI_Factory_LiveCount(), 0u) << "not before the load";
    }
    EXPECT_EQ(MovieLinks::threadStarts, 3) << "the loading movie is started on every frame of a change";
    EXPECT_EQ(MovieLinks::nextMovies.back(), std::make_pair(1, 7));
    EXPECT_EQ(Resident(), (WOR_tdst_KeySet{kStartWorld})) << "the start map stays until the change";
    EXPECT_EQ(MovieLinks::threadEnds, 1) << "the loading movie plays until the load";
    Pass();
    EXPECT_EQ(MovieLinks::threadEnds, 2);
    EXPECT_EQ(AI_Factory_LiveCount(), 0u);
    EXPECT_EQ(GS::mi_CurrentMap(St()), LevelFlow_C_FrontEndMap);
    EXPECT_EQ(Resident(), (WOR_tdst_KeySet{kFrontEndWorld})) << "the front end's world replaces the start map's";
    EXPECT_EQ(ENG_gi_ResetRequest, 1) << "a change resets the worlds";
    EXPECT_EQ(MovieLinks::requests.size(), 1u);
    EXPECT_EQ(GS::mi_PendingCinematic(St()), -1);
    GS::mi_RequestedMap(St()) = kOtherMap;
    // A countdown of 3 stands for the three waiting frames already passed, so the next pass is the
    // one that changes the map. Other tests use the same shortcut.
    GS::mi_ChangeCountdown(St()) = 3;
    Pass();
    EXPECT_EQ(GS::mi_CurrentMap(St()), kOtherMap);
    EXPECT_EQ(Resident(), (WOR_tdst_KeySet{kOtherWorld}));
    EXPECT_EQ(MovieLinks::requests.size(), 1u) << "the cinematic is consumed by one change";
}

// The loader refuses a map none of whose worlds loads, and the worlds there
// stay: the flow stays on its map and reloads it, as a checkpoint at the
// current map does, and its words outlive that reload.
TEST_F(LevelFlow, aMapThatCannotBeEnteredLeavesTheFlowOnItsMapWhichReloads) {
    RunTrack(state, 0, GlobalState_MapChangeTrack);
    Pass(); // the start map
    // Both failures must end alike, whether the map's list is found without a loadable world or
    // the map is not in the archive at all.
    for (uint32_t map : {kBrokenMap, kAbsentMap}) {
        SCOPED_TRACE(testing::Message() << std::hex << map);
        GS::mi_RequestedMap(St()) = map;
        GS::mi_ChangeCountdown(St()) = 3;
        const uint32_t generation = ENG_gul_ReferenceGeneration;
        Pass();
        EXPECT_EQ(GS::mi_CurrentMap(St()), LevelFlow_C_DefaultStartMap);
        EXPECT_EQ(GS::mi_RequestedMap(St()), LevelFlow_C_DefaultStartMap) << "the request is dropped";
        EXPECT_EQ(GS::mi_ReloadRequest(St()), 1);
        EXPECT_EQ(ENG_gi_ResetRequest, 0) << "no map change";
        EXPECT_EQ(ENG_gul_ReferenceGeneration, generation) << "nothing was loaded";
        EXPECT_EQ(Resident(), (WOR_tdst_KeySet{kStartWorld}));
        // Stands in for the reset that a reload brings: the instance takes its initial words
        // again, and the current and requested maps must still name the start map afterwards.
        AI_ReinitInstance(St(), 0); // the reload
        RunTrack(state, 0, GlobalState_MapChangeTrack);
        EXPECT_EQ(GS::mi_CurrentMap(St()), LevelFlow_C_DefaultStartMap);
        EXPECT_EQ(GS::mi_RequestedMap(St()), LevelFlow_C_DefaultStartMap);
        // Cleared by hand because Global_MainTrack, which takes up this request in the game, is
        // not running in this test.
        GS::mi_ReloadRequest(St()) = 0;
        Pass();
        EXPECT_EQ(ENG_gul_ReferenceGeneration, generation) << "and is not tried again";
    }
}

// Every world reset puts every object back, GlobalState too (its instance
// takes its initial words again, as an object reset does): the level flow's
// words must outlive the resets it asks for, or the start map comes back.
TEST_F(LevelFlow, theLevelFlowsWordsOutliveTheResetsItAsksFor) {
    RunTrack(state, 0, GlobalState_MapChangeTrack);
    Pass(); // the start map
    // First reset, right after the first entry. Were the current map lost here, the track would
    // take the next pass for a first entry and load the start map again.
    AI_ReinitInstance(St(), 0);
    RunTrack(state, 0, GlobalState_MapChangeTrack); // the model's own track, in the game
    EXPECT_EQ(GS::mi_CurrentMap(St()), LevelFlow_C_DefaultStartMap) << "a reset after the first entry";
    GS::mi_RequestedMap(St()) = LevelFlow_C_FrontEndMap;
    GS::mi_ChangeCountdown(St()) = 3;
    Pass();
    ASSERT_EQ(ENG_gi_ResetRequest, 1);
    AI_ReinitInstance(St(), 0);
    RunTrack(state, 0, GlobalState_MapChangeTrack);
    EXPECT_EQ(GS::mi_CurrentMap(St()), LevelFlow_C_FrontEndMap);
    EXPECT_EQ(GS::mi_RequestedMap(St()), LevelFlow_C_FrontEndMap);
    // Cleared so that a 0 after the pass means no second change was asked for, and not that the
    // old request was merely overlooked.
    ENG_gi_ResetRequest = 0;
    Pass();
    EXPECT_EQ(ENG_gi_ResetRequest, 0) << "no further change";
    EXPECT_EQ(Resident(), (WOR_tdst_KeySet{kFrontEndWorld})) << "the start map is not entered again";
}

// The checkpoint map decides the restart. One equal to the current map, or 0xFFFFFFFF for none,
// asks for a reload; another map becomes the request with the countdown already at 3, so the
// change needs no further waiting frames.
TEST_F(LevelFlow, aDeathRestartReloadsTheCurrentMapOrChangesToTheCheckpoint) {
    GS::mi_CurrentMap(St()) = 0x500;
    struct Case {
        uint32_t checkpoint;
        int32_t reload;
        uint32_t requested;
    } cases[] = {{0x500, 1, 0}, {0xFFFFFFFF, 1, 0}, {0x600, 0, 0x600}};
    // The case that changes maps has to come last. The loop does not reset mi_ChangeCountdown, so
    // its 3 would carry over into the cases that expect 0.
    for (const Case &c : cases) {
        GS::mi_ReloadRequest(St()) = 0;
        GS::mi_RequestedMap(St()) = 0;
        GS::mi_CheckpointMap(St()) = c.checkpoint;
        Global::fn_ActorDeathCheckpoint(global);
        EXPECT_EQ(GS::mi_ReloadRequest(St()), c.reload) << std::hex << c.checkpoint;
        EXPECT_EQ(GS::mi_RequestedMap(St()), c.requested) << std::hex << c.checkpoint;
        EXPECT_EQ(GS::mi_ChangeCountdown(St()), c.requested ? 3 : 0) << std::hex << c.checkpoint;
    }
}

TEST_F(LevelFlow, changeMapFadesAndTheRestartFollowsHalfASecondLater) {
    RealStep = 0.1f;
    OBJ_tdst_GameObject *hud = ModelObject<SlotsGameInterfaceManager>(GameInterfaceManager_C_ObjectKey);
    // The current map is also the target, so the restart shows up as a reload request, which the
    // loop below polls, and not as a requested map.
    GS::mi_CurrentMap(St()) = 0x500;
    // The call does not restart anything itself. It notes the checkpoint, hides the HUD, starts
    // the black effect and puts the death track on track 2; that track asks for the restart once
    // its wait is over.
    Global::Global_fn_ChangeMap(global, 0x500, 4);
    EXPECT_EQ(GS::mi_CheckpointMap(St()), 0x500u);
    EXPECT_EQ(GS::mi_CheckpointEntry(St()), 4);
    EXPECT_EQ(SlotsGameInterfaceManager::mi_Deactivations(AI_InstanceOf(hud)), 1) << "the HUD is hidden";
    ASSERT_NE(RestartFade(), nullptr) << "the black effect";
    EXPECT_EQ(AI_EvalFunc_GFXEffectIntGet_C(global, 13, 25100), kBlack);
    EXPECT_FLOAT_EQ(AI_EvalFunc_GFXEffectFloatGet_C(global, 13, 25000), 0.5f) << "fade-in";
    EXPECT_FLOAT_EQ(AI_EvalFunc_GFXEffectFloatGet_C(global, 13, 25002), 0.0f) << "fade-out";
    // The hold is far longer than the wait for the restart, so the screen stays black until
    // something takes the effect away.
    EXPECT_FLOAT_EQ(AI_EvalFunc_GFXEffectFloatGet_C(global, 13, 25001), 1000000.0f) << "hold";
    ASSERT_NE(G()->apst_TrackFunction[2], nullptr) << "the death track is on track 2";
    const float start = GameTime;
    // -1 means no restart seen yet. If ten frames pass without one it stays -1, and the lower
    // bound below fails.
    float restart = -1.0f;
    for (int frame = 0; frame < 10 && restart < 0.0f; ++frame) {
        Frame();
        if (GS::mi_ReloadRequest(St())) restart = GameTime - start;
    }
    EXPECT_GE(restart, 0.5f - 1e-4f) << "not before the fade has run";
    // The track first runs on the next frame, its timer counts down in frame
    // steps, and the restart follows the frame that sees the marker.
    EXPECT_LE(restart, 0.5f + 3 * FrameStep + 1e-4f) << "soon after it";
    EXPECT_STREQ(AIModel_LastTrace(), "Actor Death. Go to the latest checkpoint");
}

TEST_F(LevelFlow, aCheckpointTriggerArmedAndDisarmedDoesNothing) {
    OBJ_tdst_GameObject *trigger = NativeObject({LevelFlow_CheckpointMessagesTrack});
    AI_tdst_Instance *own = AI_InstanceOf(trigger);
    // Word 1 of the trigger holds the map to go to and word 0 the armed flag, which messages 110
    // and 111 set and clear.
    Slots<struct Own>::ref(own, 1) = 0x700;
    Inject(trigger, 110);
    Pass();
    EXPECT_EQ(Slots<struct Own>::i32(own, 0), 1);
    EXPECT_NE(own->apst_TrackFunction[2], nullptr) << "armed: the zone track runs";
    Inject(trigger, 111);
    Pass();
    EXPECT_EQ(Slots<struct Own>::i32(own, 0), 0);
    EXPECT_EQ(own->apst_TrackFunction[2], nullptr);
    EXPECT_EQ(GS::mi_CheckpointMap(St()), 0xFFFFFFFFu) << "no map change";
    // The trigger is disarmed at this point, with word 0 at 0 and no zone track, so the change
    // shows that code 206 depends on neither.
    Inject(trigger, 2, 206);
    Pass();
    EXPECT_EQ(GS::mi_CheckpointMap(St()), 0x700u) << "code 206 fires at once";
}

// Zones: the trigger's unit box around the origin and the hero placed far
// off, then inside it.
class Zones : public LevelFlow {
protected:
    void SetUp() override {
        LevelFlow::SetUp();
        // At x = 5 the hero's box spans 4.9 to 5.1, well clear of a zone's box, which ends at 1.
        hero = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {5, 0, 0});
        SetBox(hero, 0.1f);
        BindKey(AIModel_C_Key_Hero, hero);
    }
    // Writes the lowest corner and then the highest over the start of the bounding volume, in the
    // object's own space; the matrix places it in the world.
    static void SetBox(OBJ_tdst_GameObject *object, float half) {
        const float box[6] = {-half, -half, -half, half, half, half};
        std::memcpy(object->pst_BV, box, sizeof box);
    }
    OBJ_tdst_GameObject *Zone(std::vector<AI_tdpfn_Native> tracks) {
        OBJ_tdst_GameObject *zone = NativeObject(std::move(tracks));
        // The identity matrix puts the zone at the origin, so its box covers -1 to 1 on each axis
        // and the distances in the tests can be read directly.
        Matrix_SetIdentity(&zone->pst_Matrices[0]);
        SetBox(zone, 1.0f);
        return zone;
    }
    void HeroAt(float x) { hero->pst_Matrices[0].T = {x, 0, 0}; }
    OBJ_tdst_GameObject *hero = nullptr;
};

TEST_F(Zones, theMapChangeZoneRequestsItsMapOnceTheHeroTouchesIt) {
    OBJ_tdst_GameObject *zone = Zone({LevelFlow_MapChangeZoneTrack});
    AI_tdst_Instance *own = AI_InstanceOf(zone);
    Slots<struct Own>::ref(own, 1) = kOtherMap;
    Pass();
    EXPECT_EQ(GS::mi_RequestedMap(St()), 0u) << "the hero is far";
    EXPECT_NE(own->apst_TrackFunction[0], nullptr);
    // The hero's box now spans 0.95 to 1.15 and so reaches 0.05 into the zone. This kind of zone
    // asks for overlapping boxes, unlike the checkpoint zone in the next test.
    HeroAt(1.05f); // the boxes overlap, the position is outside
    Pass();
    EXPECT_EQ(GS::mi_RequestedMap(St()), kOtherMap);
    EXPECT_EQ(own->apst_TrackFunction[0], nullptr) << "the zone's track is cleared";
}

// The same walk is made with the trigger unarmed and then armed. The first round shows that the
// hero's position alone does nothing; the second that the armed zone waits for the hero's
// position, and not just his box, to be inside.
TEST_F(Zones, anArmedCheckpointChangesMapWhenTheHeroIsInside) {
    for (int32_t armed : {0, 1}) {
        SCOPED_TRACE(armed);
        GS::mi_CheckpointMap(St()) = 0xFFFFFFFFu;
        GS::mi_CheckpointEntry(St()) = -1;
        HeroAt(5.0f);
        OBJ_tdst_GameObject *trigger = Zone({LevelFlow_CheckpointStartTrack});
        AI_tdst_Instance *own = AI_InstanceOf(trigger);
        Slots<struct Own>::i32(own, 0) = armed;
        Slots<struct Own>::ref(own, 1) = kOtherMap;
        Slots<struct Own>::i32(own, 2) = 6;
        // The first pass runs the start track, which looks at the armed flag and puts the zone
        // track on track 2. The second pass runs with the hero still far off.
        Pass();
        EXPECT_EQ(own->apst_TrackFunction[2] != nullptr, armed == 1) << "the zone track runs only when armed";
        Pass();
        EXPECT_EQ(GS::mi_CheckpointMap(St()), 0xFFFFFFFFu) << "the hero is outside";
        // The same 1.05 that sets off a map change zone must leave the checkpoint alone, because
        // the hero's position is still outside the box.
        HeroAt(1.05f);
        Pass();
        EXPECT_EQ(GS::mi_CheckpointMap(St()), 0xFFFFFFFFu) << "touching is not being inside";
        HeroAt(0.5f);
        Pass();
        EXPECT_EQ(GS::mi_CheckpointMap(St()), armed ? kOtherMap : 0xFFFFFFFFu);
        EXPECT_EQ(GS::mi_CheckpointEntry(St()), armed ? 6 : -1);
        EXPECT_EQ(own->apst_TrackFunction[2], nullptr) << "the zone track clears itself";
        own->apst_TrackFunction[0] = nullptr; // the next case's trigger alone
        // The armed change goes through the map change and leaves the death track on the Global
        // object; left there, it would run on in later passes.
        G()->apst_TrackFunction[2] = nullptr; // no death track from the change
    }
}

TEST_F(LevelFlow, smallTriggersWriteTheirWords) {
    // Set to 1 beforehand, so that the 0 checked below must have been written by the reset track.
    GS::mi_RewindPresent(St()) = 1;
    NativeObject({LevelFlow_FrontEndReturnTrack, LevelFlow_RewindResetTrack});
    Pass();
    EXPECT_EQ(GS::mi_RequestedMap(St()), LevelFlow_C_FrontEndMap);
    EXPECT_EQ(GS::mi_RewindPresent(St()), 0);
}

TEST_F(LevelFlow, aKindThreeLevelEndRunsItsTimelineAndSetsEndDone) {
    // This test makes no passes: it calls LevelFlow_StepLevelEnd itself, so it also has to set the
    // frame step and move GameTime on by hand.
    FrameStep = 0.1f;
    S::mi_EndKind(G()) = 3;
    S::mi_EndCount(G()) = 3;
    S::mf_EndStart(G()) = GameTime;
    int frames = 0;
    // The step function sets the kind to -1 when the timeline is over; the limit of 100 keeps a
    // timeline that does not end from hanging the test.
    while (S::mi_EndKind(G()) != -1 && frames < 100) {
        GameTime += FrameStep;
        LevelFlow_StepLevelEnd(global);
        ++frames;
    }
    EXPECT_EQ(S::mi_EndDone(G()), 1);
    EXPECT_EQ(S::mi_EndKind(G()), -1);
    // 2.4 s and 0.5 s make 2.9 s, or about 29 steps of 0.1 s. With the upper bound of 40 steps,
    // the end has to fall between 2.9 s and 4 s.
    EXPECT_GE(float(frames) * FrameStep, 2.4f + 0.5f) << "the flash, the hold and the fade-out run first";
    EXPECT_LT(frames, 40);
    EXPECT_EQ(S::mi_InputWait(G()), 1) << "input is reset while the end runs";
}

TEST_F(LevelFlow, levelEndsOfKindsOneAndTwoChangeToTheEndMap) {
    FrameStep = 0.1f;
    struct Case {
        int32_t kind;
        uint32_t movies;     // the end movie requested
        int32_t kindAfter;   // kind 2 finishes with its fade-out; kind 1 leaves the rest to the change
        int32_t fadeEffects; // black effect 13 created for the fade-out
    } cases[] = {{1, 0, 1, 0}, {2, 1, -1, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        // The recorders and the end words keep their state between cases, so they are put back
        // here; otherwise the second case would count the first one's movies and checkpoint.
        AIModel_ResetStubs();
        MovieLinks::Reset();
        GS::mi_CheckpointMap(St()) = 0xFFFFFFFFu;
        S::mi_EndKind(G()) = c.kind;
        S::mi_EndMap(G()) = kOtherMap;
        S::mi_EndCount(G()) = 1;
        S::mf_EndStart(G()) = GameTime;
        // Put back to -1 so that a fade-out begun in one case does not count as under way in the
        // next.
        S::mf_FadeOutStart(G()) = -1.0f;
        // Each black effect 13 is counted and taken away again, so a later one is made anew.
        int32_t fades = 0;
        // Runs a fixed 40 steps, 4 s of game time, instead of waiting for the kind to turn -1,
        // because kind 1 keeps its value after the change.
        for (int frame = 0; frame < 40; ++frame) {
            GameTime += FrameStep;
            LevelFlow_StepLevelEnd(global);
            if (RestartFade()) {
                ++fades;
                // Destroying the effect at once lets the next creation be seen as a new one. Kind
                // 1 thus counts 1, the map change's own fade, and kind 2 counts 2, its fade-out
                // and that fade.
                AI_EvalFunc_GFXEffectDestroy_C(nullptr, WorldEffects_C_RestartFade);
            }
        }
        EXPECT_EQ(GS::mi_CheckpointMap(St()), kOtherMap) << "the change to the end map";
        EXPECT_EQ(GS::mi_CheckpointEntry(St()), -1) << "with the default entry";
        EXPECT_EQ(S::mi_EndKind(G()), c.kindAfter);
        EXPECT_EQ(S::mi_EndDone(G()), 0);
        EXPECT_EQ(MovieLinks::requests.size(), c.movies);
        if (!MovieLinks::requests.empty()) {
            const MovieRequest &end = MovieLinks::requests[0];
            EXPECT_EQ(end.name, "e3_end.int");
            EXPECT_TRUE(end.skippable);
            EXPECT_FALSE(end.loop);
        }
        // Global_fn_ChangeMap makes one more black effect 13 for its own fade.
        EXPECT_EQ(fades, c.fadeEffects + 1);
        G()->apst_TrackFunction[2] = nullptr; // the change's death track
    }
}

// The Global model's screen effects as the tracks leave them.

// An overlay of the Global object: state bits 0, 2 and 3 on, 4 off, the
// Global object's material and owner.
void ExpectOverlay(int32_t key, int type, OBJ_tdst_GameObject *global, const char *what) {
    const SpecialEffect *effect = WorldEffect(key);
    // A fatal assertion leaves just this helper, and the calling test goes on; the check still
    // keeps the lines below from reading through a null effect.
    ASSERT_NE(effect, nullptr) << what;
    EXPECT_EQ(effect->c_Type, type) << what;
    EXPECT_EQ(effect->pst_Owner, global) << what;
    for (int bit : {0, 2, 3}) EXPECT_TRUE(WorldEffectBit(key, bit)) << what << " bit " << bit;
    EXPECT_FALSE(WorldEffectBit(key, 4)) << what;
    ASSERT_NE(effect->pst_Material, nullptr) << what;
    EXPECT_EQ(effect->pst_Material, OBJ_pst_GetVisual(global)->pst_Material) << what << ": the Global object's material";
}

TEST_F(LevelFlow, theTintTrackReplacesItsEffectAndKeepsTheNewKey) {
    // The overlay takes over the Global object's material, so the object needs one before the
    // track runs, or the material checks would meet a null pointer.
    GiveLayeredMaterial(global, 1, 1);
    EXPECT_EQ(S::mi_TintEffect(G()), -1) << "none at start";
    RunTrack(global, 1, Global_TintEffectTrack);
    Pass();
    EXPECT_EQ(S::mi_TintEffect(G()), 1024);
    ExpectOverlay(1024, LevelFlow_C_TintType, global, "the first tint");
    const int32_t ints[] = {kBlack, 0};
    for (int32_t i = 0; i < 2; ++i) EXPECT_EQ(AI_EvalFunc_GFXEffectIntGet_C(global, 1024, 11100 + i), ints[i]) << i;
    const float floats[] = {0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f};
    // The float parameters are numbered from 11000 and the integer ones from 11100, so the index
    // in each table is the offset from its base.
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(AI_EvalFunc_GFXEffectFloatGet_C(global, 1024, 11000 + i), floats[i]) << i;
    // The track stays installed and runs again: it destroys the effect whose key it stored, 1024,
    // and stores the key of the new one, 1025, instead of using the old key again.
    Pass();
    EXPECT_EQ(WorldEffect(1024), nullptr) << "the second tint destroys the first";
    EXPECT_EQ(S::mi_TintEffect(G()), 1025);
    ExpectOverlay(1025, LevelFlow_C_TintType, global, "the second tint");
}

TEST_F(LevelFlow, theWindowTrackMakesEffectOneOfTypeFourteen) {
    GiveLayeredMaterial(global, 1, 1);
    // Unlike the tint, the window has a fixed key, so the test looks it up directly and needs no
    // stored word.
    RunTrack(global, 1, Global_WindowEffectTrack);
    Pass();
    ASSERT_NE(WorldEffect(LevelFlow_C_WindowKey), nullptr);
    ExpectOverlay(LevelFlow_C_WindowKey, LevelFlow_C_WindowType, global, "the window");
}

TEST_F(LevelFlow, thePostProcessingResetRestsTheGlowAndSwitchesTheOthersOff) {
    PostFXSlots postFX;
    // Everything starts away from its expected end: effects 17 and 4 on with parameter 0 at 9, the
    // glow's parameters 0 and 5 at 0, and the display's strength at 0.7. A reset that skipped one
    // of them would show.
    for (uint32_t n : {17u, 4u}) PostFX_EnableAndSetParam(n, 1, 0, 9.0f);
    for (uint32_t parameter : {0u, 5u}) PostFX_SetEffectParam(21, parameter, 0.0f);
    DisplayData *display = Display_Create();
    GFX_gpst_CurrentDisplay = display;
    display->f_EffectStrength = 0.7f;
    RunTrack(global, 1, Global_PostEffectsResetTrack);
    Pass();
    EXPECT_FLOAT_EQ(display->f_EffectStrength, 0.0f) << "the camera's effect strength";
    // The global pointer is cleared before the display is destroyed, so nothing is left pointing
    // at freed memory.
    GFX_gpst_CurrentDisplay = nullptr;
    Display_Destroy(display);
    // The glow at rest (its parameter 7 reads back only).
    EXPECT_EQ(PostFX_IsEffectEnabled(21), 1);
    EXPECT_FLOAT_EQ(PostFX_GetEffectValue(21, 0), 1.0f);
    EXPECT_FLOAT_EQ(PostFX_GetEffectValue(21, 5), 128.0f);
    EXPECT_EQ(PostFX_IsEffectEnabled(17), 0);
    EXPECT_FLOAT_EQ(PostFX_GetEffectValue(17, 0), 0.0f) << "switching off sets parameter 0 to 0 too";
    EXPECT_EQ(PostFX_IsEffectEnabled(4), 0);
}

TEST_F(LevelFlow, aShortGlobalStateBlockIsRefused) {
    uint32_t &size = St()->pst_Model->pst_VarsDesc->ul_Size;
    // The size is in bytes, four to a word, so the block is exactly one word too short for the
    // layout.
    size = GlobalStateLayout::Words * 4 - 4;
    RunTrack(state, 0, GlobalState_MapChangeTrack);
    Pass();
    EXPECT_EQ(GS::mi_CurrentMap(St()), 0u) << "the map-change track does nothing on a short block";
    EXPECT_TRUE(Resident().empty()) << "and loads no map";
    // The size belongs to the model's description and not to this one pass, so it is put back. The
    // checks above do not stop the test when they fail, so this line is still reached.
    size = GlobalStateLayout::Words * 4;
}

// The main track.

class GlobalMainTrack : public LevelFlow {
protected:
    void SetUp() override {
        LevelFlow::SetUp();
        // Runs on track 0, so it takes part in each Pass or Frame of these tests, next to whatever
        // the test itself injects or sets.
        RunTrack(global, 0, Global_MainTrack);
    }
};

TEST_F(GlobalMainTrack, aStickSettlesFiftyMillisecondsAfterItBeganToMove) {
    RealStep = 1.0f / 64; // exact steps: 0.05 s lies between the fourth and fifth after a start
    struct Reading {
        float x;             // the first stick of pad 1 as the device gives it
        int32_t moving;      // mi_Stick1Moving after the frame
        float settledAfter;  // the settled x after the frame (the reading negated)
    } readings[] = {
        {0.0f, 0, 0.0f},
        {0.5f, 1, 0.0f},  // moves: the movement begins here
        {0.3f, 1, 0.0f},  // and stops one frame later, well within 0.05 s
        {0.3f, 1, 0.0f},
        {0.3f, 1, 0.0f},  // 3/64 s after the beginning
        {0.3f, 0, -0.3f}, // 4/64 s: settled, on the value of that frame
        {0.3f, 0, -0.3f},
    };
    for (const Reading &r : readings) {
        SetStick(1, 0, {r.x, 0, 0});
        Frame();
        EXPECT_EQ(S::mi_Stick1Moving(G(), 1), r.moving) << "at " << GameTime;
        EXPECT_FLOAT_EQ(S::mv_Stick1Settled(G(), 1).x, r.settledAfter) << "at " << GameTime;
        EXPECT_FLOAT_EQ(S::mv_Stick1Settled(G(), 0).x, 0.0f) << "pad 0 stays still";
    }
    // Two frames have ended with -0.3 settled, so a copy made on each frame would read -0.3 here.
    // The previous value moves on only when a new one settles.
    EXPECT_FLOAT_EQ(S::mv_Stick1SettledPrev(G(), 1).x, 0.0f) << "the value settled before";
}

TEST_F(GlobalMainTrack, sticksAreNegatedAndOnlyTheFirstIsClamped) {
    // The squares add up to 1.44 + 0.25 = 1.69, hence the length 1.3. Scaled back to length 1 and
    // negated, the first stick reads about -0.923 and -0.385.
    SetStick(1, 0, {1.2f, 0.5f, 0}); // length 1.3
    SetStick(1, 1, {1.2f, 0.5f, 0});
    SetStick(0, 0, {0.3f, 0.4f, 0});
    Pass();
    EXPECT_NEAR(S::mv_Stick1(G(), 1).x, -1.2f / 1.3f, 1e-6f);
    EXPECT_NEAR(S::mv_Stick1(G(), 1).y, -0.5f / 1.3f, 1e-6f);
    EXPECT_FLOAT_EQ(S::mf_Stick1Norm(G(), 1), 1.0f);
    EXPECT_FLOAT_EQ(S::mv_Stick2(G(), 1).x, -1.2f);
    EXPECT_FLOAT_EQ(S::mv_Stick2(G(), 1).y, -0.5f);
    EXPECT_FLOAT_EQ(S::mf_Stick2Norm(G(), 1), 1.3f) << "the second stick keeps its length";
    EXPECT_FLOAT_EQ(S::mv_Stick1(G(), 0).y, -0.4f) << "pad 0 keeps a reading below 1";
    EXPECT_FLOAT_EQ(S::mf_Stick1Norm(G(), 0), 0.5f);
    // Centring the stick makes the new reading differ from the old one, so the previous fields
    // must hold the clamped values of the last pass and not the raw 1.2.
    SetStick(1, 0, {0.0f, 0.0f, 0});
    Pass();
    EXPECT_NEAR(S::mv_Stick1Prev(G(), 1).x, -1.2f / 1.3f, 1e-6f) << "the previous reading";
    EXPECT_FLOAT_EQ(S::mf_Stick1NormPrev(G(), 1), 1.0f);
}

TEST_F(GlobalMainTrack, pressTimesArePerPadAndAHeldButtonFlushesUntilReleased) {
    GameTime = 2.0f;
    // The first mask is this frame's and the second the frame before's, so bit 3 counts as newly
    // pressed; the times are filed under that bit number and the pad.
    INO_ButtonMask = {0x8, 0x0};
    Pass();
    EXPECT_FLOAT_EQ(S::mf_ButtonPressTime(G(), 3, 0), 2.0f);
    EXPECT_FLOAT_EQ(S::mf_ButtonPressTime(G(), 3, 1), 0.0f) << "pad 1's times do not follow pad 0";
    GameTime = 3.0f;
    // Both masks hold bit 3, so on pad 0 it is held and not pressed anew, and its time must stay
    // at 2 while pad 1 gets 3.
    INO_ButtonMask = {0x8, 0x8};
    SetPad1Buttons(0x8);
    Pass();
    EXPECT_FLOAT_EQ(S::mf_ButtonPressTime(G(), 3, 1), 3.0f);
    EXPECT_FLOAT_EQ(S::mf_ButtonPressTime(G(), 3, 0), 2.0f) << "a press on pad 1 leaves pad 0's time";
    GameTime = 4.0f;
    SetPad1Buttons(0);
    Pass();
    EXPECT_FLOAT_EQ(S::mf_ButtonReleaseTime(G(), 3, 1), 4.0f);
    EXPECT_FLOAT_EQ(S::mf_ButtonReleaseTime(G(), 3, 0), 0.0f);
    Global::Global_fn_ResetInputData(global);
    for (int frame = 0; frame < 3; ++frame) {
        // The flush sets the mask to 0, so the test writes the held button again before each pass,
        // as a device still reporting it would.
        INO_ButtonMask = {0x8, 0x8}; // still held
        Pass();
        EXPECT_EQ(INO_ButtonMask.current, 0u) << "flushed on frame " << frame;
        EXPECT_EQ(S::mi_InputWait(G()), 1);
    }
    INO_ButtonMask = {0, 0};
    Pass();
    EXPECT_EQ(S::mi_InputWait(G()), 0) << "the frame after the release";
}

TEST_F(GlobalMainTrack, debugChordsToggleTheirBitsOnEitherPadWhileTheSwitchIsOn) {
    // The two hold buttons that must be down for a chord to count; the third button of the chord
    // then picks the bit to toggle.
    const uint32_t held = 1u << Global_C_ChordHold1 | 1u << Global_C_ChordHold2;
    struct Case {
        int32_t debugSwitch;
        int pad;
        uint32_t buttons; // pressed this frame beside the two held
        int32_t want;     // mi_DebugFlags after the frame, from 0
    } cases[] = {
        {1, 0, 1u << Global_C_ChordButtons[0], 0x08},
        {1, 1, 1u << Global_C_ChordButtons[1], 0x20},
        {1, 0, 1u << Global_C_ChordButtons[2], 0x00}, // no combat: the combat manager answers 0
        {0, 0, 1u << Global_C_ChordButtons[0], 0x00}, // the debug switch is off
        {1, 1, 1u << Global_C_ChordButtons[0] | 1u << Global_C_ChordButtons[1], 0x28},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "pad " << c.pad << " buttons " << c.buttons);
        // The bits toggle, so each case starts from 0; the wait word is cleared too, so that an
        // earlier input reset cannot flush this case's buttons.
        S::mi_DebugFlags(G()) = 0;
        S::mi_InputWait(G()) = 0;
        GS::mi_DebugSwitch(St()) = c.debugSwitch;
        if (c.pad == 0) {
            // The held pair is in both masks, so the chord button is the one new press of the
            // frame.
            INO_ButtonMask = {held | c.buttons, held};
        } else {
            // Pad 1 is set in two steps for the same reason: the first call puts the held pair
            // down, and the second adds the chord buttons as new presses.
            SetPad1Buttons(held);
            SetPad1Buttons(held | c.buttons);
        }
        Pass();
        EXPECT_EQ(S::mi_DebugFlags(G()), c.want);
        INO_ButtonMask = {0, 0};
        Pads.st_Pad1 = {0, 0};
    }
    S::mi_DebugFlags(G()) = 0;
    S::mi_InputWait(G()) = 0;
    GS::mi_DebugSwitch(St()) = 1;
    // The chord button is newly pressed and the switch is on, so the missing held pair is all that
    // stands in the way of the toggle.
    INO_ButtonMask = {1u << Global_C_ChordButtons[0], 0};
    Pass();
    EXPECT_EQ(S::mi_DebugFlags(G()), 0) << "no toggle without the two held buttons";
}

TEST_F(GlobalMainTrack, mapSyncAndReloadRequests) {
    // Both messages are handled in one pass, and both map words end up as 0x4242; the 0x1111 sent
    // with code 207 reaches neither of them.
    Inject(global, 2, 206, 0x4242);
    Inject(global, 2, 207, 0x1111);
    Pass();
    EXPECT_EQ(GS::mi_RequestedMap(St()), 0x4242u);
    EXPECT_EQ(GS::mi_CurrentMap(St()), 0x4242u);
    g_after = 0;
    NativeObject({CountAfter});
    GS::mi_ReloadRequest(St()) = 1;
    Pass();
    EXPECT_EQ(GS::mi_ReloadRequest(St()), 0);
    EXPECT_EQ(ENG_gi_ResetRequest, 1);
    EXPECT_EQ(g_after, 0) << "the reload stops the pass";
    // Plays the reset just asked for. The map set by the messages must survive it, or the reload
    // would not come back to the same map.
    AI_ReinitInstance(St(), 0);
    EXPECT_EQ(GS::mi_CurrentMap(St()), 0x4242u) << "the reload's reset keeps the map";
}

} // namespace

// The Global model's main track and the level flow on Global and GlobalState
// objects of the test world: the fixed-step clock, scripted pads, injected
// messages, maps loaded from a temporary archive and the stub recorders of
// the movies and effects.
#include "GlobalLayout.h"
#include "GlobalStateLayout.h"
#include "ai/AIfactory.h"
#include "ai/ai.h"
#include "engine/WORld/WORframe.h"
#include "engine/WORld/WORsuperworld.h"
#include "engine/WORld/WORworld.h"
#include "engine/world_change.h"
#include "logic/objects/GlobalMain.h"
#include "logic/objects/LevelFlow.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/Global.h"
#include "logic/shared/ModelStubs.h"
#include "logic/shared/WellKnown.h"
#include "sdk/INOut/INOjoystick.h"
#include "support/script_world.h"

namespace {

using S = SlotsGlobal;
using GS = SlotsGlobalState;

// The maps of the archive: the start map, the front end and one more, each a
// world list naming one world of one object.
constexpr uint32_t kStartWorld = 0x51000000, kFrontEndWorld = 0x52000000, kOtherWorld = 0x53000000;
constexpr uint32_t kOtherMap = 0x5A000003;

class LevelFlow : public ScriptWorld {
protected:
    void SetUp() override {
        ScriptWorld::SetUp();
        datakit::ArchiveWriter maps;
        AddMap(maps, LevelFlow_C_DefaultStartMap, kStartWorld, kStartWorld + 0x10);
        AddMap(maps, LevelFlow_C_FrontEndMap, kFrontEndWorld, kFrontEndWorld + 0x10);
        AddMap(maps, kOtherMap, kOtherWorld, kOtherWorld + 0x10);
        OpenArchive(maps);
        ENG_gi_ResetRequest = 0;
        AI_Factory_ClearKeyMap(1);
        state = ModelObject<SlotsGlobalState>(AIModel_C_Key_GlobalState);
        global = ModelObject<SlotsGlobal>(AIModel_C_Key_Global);
        BindFunction(LevelFlow_C_DeathTrackKey, Global_DeathTrack);
        BindFunction(LevelFlow_C_CheckpointZoneKey, LevelFlow_CheckpointZoneTrack);
    }
    void TearDown() override {
        ENG_gi_ResetRequest = 0;
        AI_Factory_ClearKeyMap(1);
        ScriptWorld::TearDown();
    }
    AI_tdst_Instance *G() const { return AI_InstanceOf(global); }
    AI_tdst_Instance *St() const { return AI_InstanceOf(state); }
    const AIModel_tdst_Stub &Stub(AIModel_tdeStub s) const { return AIModel_gast_Stubs[s]; }
    // The worlds the map loads made resident.
    static WOR_tdst_KeySet Resident() { return WOR_GetResidentKeys(); }
    static bool WorldZeroActive() { return WOR_gst_Universe.ast_Entries[0].ul_Flags & WOR_C_EntryActive; }
    void RunTrack(OBJ_tdst_GameObject *object, int track, AI_tdpfn_Native native) {
        AI_tdst_Instance *instance = AI_InstanceOf(object);
        instance->apst_TrackFunction[track] = NativeFunction(native);
        instance->apst_TrackNode[track] = AI_NativePosition();
    }

    OBJ_tdst_GameObject *state = nullptr;
    OBJ_tdst_GameObject *global = nullptr;
};

int g_after = 0;
int CountAfter() { return ++g_after, AIModel_C_TrackDone; }

TEST_F(LevelFlow, theFirstMapIsTheDefaultStartWithoutMovieOrStoppingThePass) {
    RunTrack(state, 0, GlobalState_MapChangeTrack);
    g_after = 0;
    NativeObject({CountAfter});
    const uint32_t generation = ENG_gul_ReferenceGeneration;
    ASSERT_FALSE(WorldZeroActive());
    Pass();
    EXPECT_EQ(GS::mi_CurrentMap(St()), LevelFlow_C_DefaultStartMap);
    EXPECT_EQ(Resident(), (WOR_tdst_KeySet{kStartWorld})) << "the start map's world is loaded";
    EXPECT_TRUE(WorldZeroActive());
    EXPECT_NE(ENG_gul_ReferenceGeneration, generation) << "the load starts a new reference generation";
    EXPECT_EQ(Stub(AIModel_Stub_LoadingMovie).ul_Calls, 0u) << "no loading movie for the start map";
    EXPECT_EQ(g_after, 1) << "the first entry does not stop the pass";
    EXPECT_EQ(ENG_gi_ResetRequest, 0);
    const uint32_t loaded = ENG_gul_ReferenceGeneration;
    Pass();
    EXPECT_EQ(ENG_gul_ReferenceGeneration, loaded) << "nothing more is loaded while the maps agree";
}

TEST_F(LevelFlow, aRequestChangesTheMapOnTheFourthFrameAndTheFrontEndClearsTheKeyMapFirst) {
    RunTrack(state, 0, GlobalState_MapChangeTrack);
    Pass(); // the start map
    AI_tdst_FactoryData *data = nullptr;
    AI_Factory_Create(0x99, &data);
    GS::mi_RequestedMap(St()) = LevelFlow_C_FrontEndMap;
    GS::mi_PendingCinematic(St()) = 7;
    for (int frame = 0; frame < 3; ++frame) {
        Pass();
        EXPECT_EQ(GS::mi_ChangeCountdown(St()), frame + 1);
        EXPECT_GT(AI_Factory_LiveCount(), 0u) << "not before the load";
    }
    EXPECT_EQ(Stub(AIModel_Stub_LoadingMovie).ul_Calls, 3u) << "the loading movie is started on every frame of a change";
    EXPECT_EQ(Stub(AIModel_Stub_ClosingMovie).i_LastInt, 7);
    EXPECT_EQ(Resident(), (WOR_tdst_KeySet{kStartWorld})) << "the start map stays until the change";
    Pass();
    EXPECT_EQ(AI_Factory_LiveCount(), 0u);
    EXPECT_EQ(GS::mi_CurrentMap(St()), LevelFlow_C_FrontEndMap);
    EXPECT_EQ(Resident(), (WOR_tdst_KeySet{kFrontEndWorld})) << "the front end's world replaces the start map's";
    EXPECT_EQ(ENG_gi_ResetRequest, 1) << "a change resets the worlds";
    EXPECT_EQ(Stub(AIModel_Stub_CinematicRequest).ul_Calls, 1u);
    EXPECT_EQ(GS::mi_PendingCinematic(St()), -1);
    GS::mi_RequestedMap(St()) = kOtherMap;
    GS::mi_ChangeCountdown(St()) = 3;
    Pass();
    EXPECT_EQ(GS::mi_CurrentMap(St()), kOtherMap);
    EXPECT_EQ(Resident(), (WOR_tdst_KeySet{kOtherWorld}));
    EXPECT_EQ(Stub(AIModel_Stub_CinematicRequest).ul_Calls, 1u) << "the cinematic is consumed by one change";
}

TEST_F(LevelFlow, aDeathRestartReloadsTheCurrentMapOrChangesToTheCheckpoint) {
    GS::mi_CurrentMap(St()) = 0x500;
    struct Case {
        uint32_t checkpoint;
        int32_t reload;
        uint32_t requested;
    } cases[] = {{0x500, 1, 0}, {0xFFFFFFFF, 1, 0}, {0x600, 0, 0x600}};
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
    FrameStep = 0.1f;
    GS::mi_CurrentMap(St()) = 0x500;
    Global::Global_fn_ChangeMap(global, 0x500, 4);
    EXPECT_EQ(GS::mi_CheckpointMap(St()), 0x500u);
    EXPECT_EQ(GS::mi_CheckpointEntry(St()), 4);
    EXPECT_EQ(Stub(AIModel_Stub_HudDeactivate).ul_Calls, 1u);
    EXPECT_EQ(Stub(AIModel_Stub_ScreenEffect).ul_Calls, 5u) << "the black effect and its four settings";
    ASSERT_NE(G()->apst_TrackFunction[2], nullptr) << "the death track is on track 2";
    const float start = GameTime;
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
    Inject(trigger, 2, 206);
    Pass();
    EXPECT_EQ(GS::mi_CheckpointMap(St()), 0x700u) << "code 206 fires at once";
}

TEST_F(LevelFlow, smallTriggersWriteTheirWords) {
    GS::mi_RewindPresent(St()) = 1;
    NativeObject({LevelFlow_FrontEndReturnTrack, LevelFlow_RewindResetTrack});
    Pass();
    EXPECT_EQ(GS::mi_RequestedMap(St()), LevelFlow_C_FrontEndMap);
    EXPECT_EQ(GS::mi_RewindPresent(St()), 0);
}

TEST_F(LevelFlow, aKindThreeLevelEndRunsItsTimelineAndSetsEndDone) {
    FrameStep = 0.1f;
    S::mi_EndKind(G()) = 3;
    S::mi_EndCount(G()) = 3;
    S::mf_EndStart(G()) = GameTime;
    int frames = 0;
    while (S::mi_EndKind(G()) != -1 && frames < 100) {
        GameTime += FrameStep;
        LevelFlow_StepLevelEnd(global);
        ++frames;
    }
    EXPECT_EQ(S::mi_EndDone(G()), 1);
    EXPECT_EQ(S::mi_EndKind(G()), -1);
    EXPECT_GE(float(frames) * FrameStep, 2.4f + 0.5f) << "the flash, the hold and the fade-out run first";
    EXPECT_LT(frames, 40);
    EXPECT_EQ(S::mi_InputWait(G()), 1) << "input is reset while the end runs";
}

TEST_F(LevelFlow, aShortGlobalStateBlockIsRefused) {
    Model->pst_VarsDesc->ul_Size = GlobalStateLayout::Words * 4 - 4;
    RunTrack(state, 0, GlobalState_MapChangeTrack);
    Pass();
    EXPECT_EQ(GS::mi_CurrentMap(St()), 0u) << "the map-change track does nothing on a short block";
    EXPECT_TRUE(Resident().empty()) << "and loads no map";
    Model->pst_VarsDesc->ul_Size = VarsSize;
}

// The main track.

class GlobalMainTrack : public LevelFlow {
protected:
    void SetUp() override {
        LevelFlow::SetUp();
        RunTrack(global, 0, Global_MainTrack);
    }
};

TEST_F(GlobalMainTrack, aStickSettlesFiftyMillisecondsAfterItBeganToMove) {
    const float step = 0.02f;
    struct Reading {
        float x;
        float settledAfter; // the settled x after this frame (negated reading)
    } readings[] = {{0.0f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.0f}, {0.5f, -0.5f}, {0.5f, -0.5f}};
    float now = 0.0f;
    for (const Reading &r : readings) {
        Global_StepSticks(G(), 0, {r.x, 0, 0}, {0, 0, 0}, now);
        EXPECT_FLOAT_EQ(S::mv_Stick1Settled(G(), 0).x, r.settledAfter) << "at " << now;
        now += step;
    }
}

TEST_F(GlobalMainTrack, sticksAreNegatedAndOnlyTheFirstIsClamped) {
    Global_StepSticks(G(), 1, {1.3f, 0, 0}, {1.3f, 0, 0}, 0.0f);
    EXPECT_FLOAT_EQ(S::mv_Stick1(G(), 1).x, -1.0f);
    EXPECT_FLOAT_EQ(S::mf_Stick1Norm(G(), 1), 1.0f);
    EXPECT_FLOAT_EQ(S::mv_Stick2(G(), 1).x, -1.3f);
    EXPECT_FLOAT_EQ(S::mf_Stick2Norm(G(), 1), 1.3f);
    EXPECT_FLOAT_EQ(S::mv_Stick1(G(), 0).x, 0.0f) << "the other pad is untouched";
}

TEST_F(GlobalMainTrack, pressTimesArePerPadAndAHeldButtonFlushesUntilReleased) {
    GameTime = 2.0f;
    INO_ButtonMask = {0x8, 0x0};
    Pass();
    EXPECT_FLOAT_EQ(S::mf_ButtonPressTime(G(), 3, 0), 2.0f);
    EXPECT_FLOAT_EQ(S::mf_ButtonPressTime(G(), 3, 1), 0.0f) << "pad 1's times do not follow pad 0";
    Global::Global_fn_ResetInputData(global);
    for (int frame = 0; frame < 3; ++frame) {
        INO_ButtonMask = {0x8, 0x8}; // still held
        Pass();
        EXPECT_EQ(INO_ButtonMask.current, 0u) << "flushed on frame " << frame;
        EXPECT_EQ(S::mi_InputWait(G()), 1);
    }
    INO_ButtonMask = {0, 0};
    Pass();
    EXPECT_EQ(S::mi_InputWait(G()), 0) << "the frame after the release";
}

TEST_F(GlobalMainTrack, mapSyncAndReloadRequests) {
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
}

} // namespace

// The world loader: lists streamed on its thread in turns handed to and from
// the main thread, activation, synchronous switches and shutdown, on an
// archive of four worlds in two lists, in the normal layout and as stream
// groups. Built for the ThreadSanitizer leg too.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/file/diskcache.h"
#include "base/file/readahead.h"
#include "engine/DynamicLoading/cLoader.h"
#include "engine/WORld/WORframe.h"
#include "engine/WORld/WORsuperworld.h"
#include "engine/WORld/WORworld.h"
#include "engine/world.h"
#include "sdk/BIGfiles/BIGio.h"
#include "sdk/BIGfiles/BIGopen.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "tests/sdk/big_test_support.h"
#include "tools/datakit/world_archive.h"

namespace {

using Keys = std::vector<uint32_t>;
using States = std::vector<std::pair<uint32_t, int32_t>>;

// The top byte tells the worlds apart, and these values ascend from A to D, the order in which the
// expected lists below are written.
constexpr uint32_t A = 0x61000000, B = 0x62000000, C = 0x63000000, D = 0x64000000;
constexpr uint32_t Shared = 0x60000001; // held by B and C
constexpr uint32_t L1 = 0x6A000001, L2 = 0x6A000002, OnlyB = 0x6A0000B0;
// Lists none of whose worlds loads: none named, an absent key and an object's key.
constexpr uint32_t NoWorld = 0x6A0000E0, NoneLoads = 0x6A0000E1;
// A bound on the frame loop, so that a pass that does not finish fails an assertion and does not
// hang the test.
constexpr uint32_t kMaxFrames = 100000;

// The key of the object that belongs to one world alone, for example 0x61000010 for A. The archive
// is written with these keys and the tests look objects up by them.
uint32_t Own(uint32_t world) { return world + 0x10; }

// What the hand-off looked like: the most sides ever running at a checkpoint
// or a frame, and the checkpoints passed on the loader thread.
int g_mostSides = 0;
// A plain int written on the loader thread and read on the main one: it relies on the turns
// keeping one side running at a time.
int g_loaderCheckpoints = 0;
// The check that was in the hook before the fixture's own. ObservedCheckpoint must pass its calls
// on, or the loader would not get to yield at them.
void (*g_loaderCheck)(const char *, uint32_t) = nullptr;

void NoteSides() { g_mostSides = std::max(g_mostSides, cLoader::RunningSides()); }

// Counting comes before the forwarded call, since that call may hand the turn to the other thread
// and return much later.
void ObservedCheckpoint(const char *label, uint32_t step) {
    NoteSides();
    if (g_pLoader && g_pLoader->IsLoaderThread()) ++g_loaderCheckpoints;
    g_loaderCheck(label, step);
}

// Starts every test with list L1 (worlds A and B) merged and live and the counters at zero. The
// parameter picks the archive layout: true for stream groups, false for the normal one.
class LoaderTest : public bigtest::KeyLoaderArchiveTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        KeyLoaderArchiveTest::SetUp();
        // Parameterised names hold a '/'.
        std::string name = path.string().substr(std::filesystem::temp_directory_path().string().size());
        // Left in, a '/' would name directories that do not exist, and a leading one would make
        // the name an absolute path, which replaces the temporary directory when joined to it.
        std::replace(name.begin(), name.end(), '/', '_');
        path = std::filesystem::temp_directory_path() / name;
        WOR_InitModule();
        datakit::ArchiveWriter writer;
        // B is in both L1 and L2 and Shared is held by both B and C, so a switch from L1 to L2 has
        // to keep a world and an object that are already there. D comes last in L2 and is the main
        // world the tests expect.
        datakit::AddWorlds(writer,
                           {{A, {Own(A)}}, {B, {Own(B), Shared}}, {C, {Shared, Own(C)}}, {D, {Own(D)}}},
                           {{L1, {{A, ".wow"}, {B, ".wow"}}},
                            {L2, {{B, ".wow"}, {C, ".wow"}, {D, ".wow"}}},
                            {OnlyB, {{B, ".wow"}}},
                            {NoWorld, {}},
                            {NoneLoads, {{0x6E000000, ".wow"}, {Own(A), ".wow"}}}},
                           Streamed());
        Open(writer);
        // The speed mode has to match the layout just written, and it is set before the first load
        // reads the archive.
        LOA_gb_SpeedMode = Streamed();
        WOR_SetSuperWorld(WOR_CreateSuperWorld());
        loader = g_pLoader;
        ASSERT_NE(loader, nullptr) << "the SuperWorld of the game comes with its loader";
        // Loaded before the hook is replaced and the counters are cleared, so that what the tests
        // count belongs to their own switches.
        WOR_LoadWOL(L1, 0);
        // A slice of 0 yields at every checkpoint: the most turns a pass can take.
        loader->SetSliceLength(0);
        // The current check is saved first; in the other order ObservedCheckpoint would end up
        // forwarding to itself.
        g_loaderCheck = BIG_gst_Links.pfnv_CheckTimeSlice;
        BIG_gst_Links.pfnv_CheckTimeSlice = ObservedCheckpoint;
        g_mostSides = 0;
        g_loaderCheckpoints = 0;
    }
    void TearDown() override {
        // The loader's own check goes back before the module closes. A test that closed the loader
        // itself leaves the hook null, and writing the saved check then would fail the null test
        // below.
        if (BIG_gst_Links.pfnv_CheckTimeSlice == ObservedCheckpoint) BIG_gst_Links.pfnv_CheckTimeSlice = g_loaderCheck;
        WOR_CloseModule();
        EXPECT_EQ(g_pLoader, nullptr);
        EXPECT_EQ(BIG_gst_Links.pfnv_CheckTimeSlice, nullptr) << "the loader takes its check with it";
        KeyLoaderArchiveTest::TearDown();
    }
    static bool Streamed() { return GetParam(); }

    // One Kick a frame until the loader is idle with the list merged; the frames it took.
    uint32_t KickUntilMerged(uint32_t list) {
        uint32_t frames = 0;
        // Both conditions are needed: the loader is also idle while an older list is the merged
        // one, as it is after SetUp. On a timeout the result equals kMaxFrames, which callers rule
        // out with ASSERT_LT.
        while (frames < kMaxFrames && !(loader->IsIdle() && loader->MergedKey() == list)) {
            loader->Kick();
            NoteSides();
            ++frames;
        }
        return frames;
    }
    States MapStates() const {
        return States(loader->LoadedWorlds().begin(), loader->LoadedWorlds().end());
    }
    Keys Resident() const { return Keys(loader->ResidentSet().begin(), loader->ResidentSet().end()); }
    static bool Loaded(uint32_t world) { return WOR_FindLoadedWorld(world) != nullptr; }
    // The keys of the objects in the SuperWorld, sorted so that the order of the walk does not
    // matter. An object entered twice would show up as a repeated key.
    static Keys SuperObjects() {
        Keys keys;
        WOR_ForEachObject(WOR_GetSuperWorld(), [&](OBJ_tdst_GameObject *o) { keys.push_back(LOA_FindKeyOfAddress(o)); });
        std::sort(keys.begin(), keys.end());
        return keys;
    }
    // Turns keys into what SuperObjects gives in the current layout: the keys themselves when
    // streamed, otherwise their index in the archive. Sorting comes after the conversion, as
    // indices need not follow the order of the keys.
    static Keys Positions(Keys keys) {
        for (uint32_t &key : keys) key = Streamed() ? key : BIG_FindKeyIndex(key);
        std::sort(keys.begin(), keys.end());
        return keys;
    }

    cLoader *loader = nullptr;
};

TEST_P(LoaderTest, theFirstListIsMergedOnTheMainThreadAndRecorded) {
    // SetUp loaded L1 without any turn going to the loader thread, hence the zero count below.
    EXPECT_EQ(MapStates(), (States{{A, cLoader::kMerged}, {B, cLoader::kMerged}}));
    EXPECT_EQ(Resident(), (Keys{A, B}));
    EXPECT_TRUE(loader->IsIdle());
    EXPECT_EQ(loader->TurnsGiven(), 0u);
}

TEST_P(LoaderTest, aSwitchDrivenByOneKickAFrameCompletesWithOneSideRunningAtATime) {
    // The 7 has no effect on the loading checked here; it must come back from PassLoaderValue
    // after the pass.
    loader->SetWanted(L2, 7);
    uint32_t frames = KickUntilMerged(L2);
    ASSERT_LT(frames, kMaxFrames);
    EXPECT_GT(frames, 3u) << "the pass ran in turns";
    EXPECT_GT(loader->Yields(), 3u);
    if (Streamed()) {
        EXPECT_GT(g_loaderCheckpoints, 3) << "reads and the key loader yield too";
        zyl::ReadAheadSet *streams = zyl::ReadAheadSet::GetInstance();
        ASSERT_NE(BIG_GetReadAheadStream(), nullptr) << "groups are fetched through the read-ahead stream";
        EXPECT_FALSE(streams->IsStreamOpen(BIG_GetReadAheadStream())) << "closed with its group's load";
        // The budget is back at the full cache size, so no block is still held for a stream.
        EXPECT_EQ(streams->GetBudget(), zyl::DiskCache::GetInstance()->GetTotalSize()) << "every block handed back";
    }
    // Exactly 1 is expected: 2 would mean both threads ran at once, and 0 that no sample was
    // taken.
    EXPECT_EQ(g_mostSides, 1) << "the two threads never ran together";
    EXPECT_EQ(loader->PassLoaderValue(), 7);
    EXPECT_EQ(loader->MainWorldKey(), D);

    // Merged but not live: the dropped world A stays until the list is activated.
    EXPECT_EQ(MapStates(), (States{{A, 1}, {B, 1}, {C, 1}, {D, 1}}));
    EXPECT_EQ(Resident(), (Keys{A, B}));
    EXPECT_TRUE(Loaded(A));
    // Shared is listed once although B and C both hold it, and B's objects are not entered a
    // second time.
    EXPECT_EQ(SuperObjects(), Positions({Own(A), Shared, Own(B), Own(C), Own(D)}));

    // Cleared so that the 1 checked below can come from nothing but this activation.
    ENG_gi_WorldListChangeRequest = 0;
    // With 0 as the second argument the worlds left out of the list are purged during the call;
    // with 1, as in the next test, they stay loaded.
    loader->ActivateWOL(L2, 0);
    EXPECT_EQ(Resident(), (Keys{B, C, D}));
    EXPECT_EQ(MapStates(), (States{{B, 1}, {C, 1}, {D, 1}}));
    EXPECT_FALSE(Loaded(A)) << "purged once activation marked it";
    EXPECT_EQ(SuperObjects(), Positions({Shared, Own(B), Own(C), Own(D)}));
    EXPECT_EQ(ENG_gi_WorldListChangeRequest, 1);
    WOR_ForEachObject(WOR_GetSuperWorld(), [](OBJ_tdst_GameObject *o) {
        EXPECT_TRUE(o->ul_ControlFlags & OBJ_C_ControlFlag_ActiveThisFrame);
    });
}

TEST_P(LoaderTest, keepingOnActivationDeactivatesTheDroppedWorldAndTheNextPassPurgesIt) {
    loader->SetWanted(L2, 1);
    ASSERT_LT(KickUntilMerged(L2), kMaxFrames);
    // Fetched while A is live. The pointer is still good after the activation because that one
    // keeps A, and it lets the test read the flag of an object whose world has been dropped.
    OBJ_tdst_GameObject *ownA = static_cast<OBJ_tdst_GameObject *>(
        LOA_FindAddress(Streamed() ? Own(A) : BIG_FindKeyIndex(Own(A))));
    ASSERT_NE(ownA, nullptr);
    loader->ActivateWOL(L2, 1);
    EXPECT_TRUE(Loaded(A)) << "kept";
    EXPECT_FALSE(ownA->ul_ControlFlags & OBJ_C_ControlFlag_ActiveThisFrame);
    EXPECT_EQ(Resident(), (Keys{B, C, D}));
    // After the activation the resident set is B, C, D, so A is protected by neither set and goes
    // in this pass. C and D are not wanted either, but they stay as residents until OnlyB is
    // activated.
    loader->SetWanted(OnlyB, 1);
    ASSERT_LT(KickUntilMerged(OnlyB), kMaxFrames);
    EXPECT_FALSE(Loaded(A)) << "neither wanted nor resident any more";
    EXPECT_TRUE(Loaded(C)) << "resident worlds wait for the activation";
    EXPECT_EQ(MapStates(), (States{{B, 1}, {C, 1}, {D, 1}}));
}

TEST_P(LoaderTest, nothingWantedGivesNoTurnAndResidentWorldsLoadNothing) {
    loader->Kick();
    EXPECT_EQ(loader->TurnsGiven(), 0u) << "idle with the wanted key current";
    // Kept to compare addresses: a world that had been loaded again would be expected at another
    // one.
    WOR_tdst_World *b = WOR_FindLoadedWorld(B);
    loader->SetWanted(OnlyB, 1);
    ASSERT_LT(KickUntilMerged(OnlyB), kMaxFrames);
    EXPECT_EQ(loader->MergedKey(), OnlyB);
    EXPECT_EQ(WOR_FindLoadedWorld(B), b) << "nothing loaded again";
    EXPECT_EQ(MapStates(), (States{{A, 1}, {B, 1}}));
    // With OnlyB merged and still the wanted list, one more Kick must not start a pass.
    uint32_t turns = loader->TurnsGiven();
    loader->Kick();
    EXPECT_EQ(loader->TurnsGiven(), turns);
}

TEST_P(LoaderTest, finishRunsAWholePassInOneTurnWithoutYielding) {
    loader->SetWanted(L2, 1);
    // The slice length is still 0, which makes a kicked pass yield at its checkpoints. Finish has
    // to override that, so checkpoints are passed while the yield count stays 0.
    loader->Finish();
    EXPECT_EQ(loader->TurnsGiven(), 1u);
    EXPECT_TRUE(loader->IsIdle());
    EXPECT_EQ(loader->MergedKey(), L2);
    EXPECT_GT(loader->CheckpointsPassed(), 3u);
    EXPECT_EQ(loader->Yields(), 0u) << "checkpoints were passed, none yielded";
}

TEST_P(LoaderTest, aSynchronousSwitchLoadsActivatesAndGivesTheMainWorld) {
    WOR_tdst_World *main = WOR_SwitchWOL(L2);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main, WOR_FindLoadedWorld(D));
    EXPECT_EQ(Resident(), (Keys{B, C, D}));
    EXPECT_FALSE(Loaded(A));
    EXPECT_EQ(WOR_GetMainWorldKey(), D);
    // A repeated switch returns the same world pointer, and the object list below shows that
    // nothing was added twice.
    EXPECT_EQ(WOR_SwitchWOL(L2), main) << "switching to the live list keeps its worlds";
    EXPECT_EQ(Resident(), (Keys{B, C, D}));
    EXPECT_EQ(SuperObjects(), Positions({Shared, Own(B), Own(C), Own(D)}));
}

// The switch would purge every world for none: the loader is not asked, the
// worlds it has stay merged, and it switches to a good list afterwards.
TEST_P(LoaderTest, aSwitchToAListNoneOfWhoseWorldsLoadsIsRefusedWithNothingPurged) {
    // Taken before the loop, so that both refused lists are compared with the state SetUp left.
    const Keys objects = SuperObjects();
    for (uint32_t list : {NoWorld, NoneLoads}) {
        SCOPED_TRACE(testing::Message() << std::hex << list);
        // Both ways in must refuse: the switch and the plain load. The zero turn count shows that
        // the loader thread was not involved in either.
        EXPECT_EQ(WOR_SwitchWOL(list), nullptr);
        EXPECT_EQ(WOR_LoadWOL(list, 0), nullptr);
        EXPECT_EQ(loader->TurnsGiven(), 0u);
        EXPECT_EQ(MapStates(), (States{{A, cLoader::kMerged}, {B, cLoader::kMerged}}));
        EXPECT_EQ(Resident(), (Keys{A, B}));
        EXPECT_EQ(SuperObjects(), objects);
    }
    WOR_tdst_World *main = WOR_SwitchWOL(L2);
    EXPECT_NE(main, nullptr);
    EXPECT_EQ(main, WOR_FindLoadedWorld(D));
    EXPECT_EQ(Resident(), (Keys{B, C, D}));
}

TEST_P(LoaderTest, shutdownInTheMiddleOfAPassEndsTheThreadAndFreesTheWorlds) {
    loader->SetWanted(L2, 1);
    // Three kicks leave the pass open, as the switch to L2 takes more than three frames with a
    // slice of 0.
    for (int i = 0; i < 3; ++i) loader->Kick();
    ASSERT_FALSE(loader->IsIdle());
    // The loader's own check is put back before the close, as in TearDown, so that the hook can be
    // checked for null afterwards.
    BIG_gst_Links.pfnv_CheckTimeSlice = g_loaderCheck;
    WOR_DynamicLoadingClose();
    EXPECT_EQ(g_pLoader, nullptr);
    EXPECT_EQ(BIG_gst_Links.pfnv_CheckTimeSlice, nullptr);
    EXPECT_EQ(WOR_GetSuperWorld(), nullptr);
    for (uint32_t world : {A, B, C, D}) EXPECT_FALSE(Loaded(world)) << std::hex << world;
    // Just the main thread is left running.
    EXPECT_EQ(cLoader::RunningSides(), 1);
}

INSTANTIATE_TEST_SUITE_P(Layouts, LoaderTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "Streamed" : "Normal"; });

} // namespace

#include "engine/OBJects/OBJBoundingvolume.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/WORld/WORportal.h"

namespace {

// Portals of world B (normal Y, box of +-1 around the owner, Y up to 2) and
// the hero's portal pass with world B's own object as the actor. Only the
// streamed layout (speed mode) preloads through the loader.
class PortalTest : public LoaderTest {
protected:
    void TearDown() override {
        // Portals go before their owners, and both before the base class closes the worlds that
        // hold the portal arrays. A test may already have removed a portal, so the removal has to
        // accept an owner without one.
        for (OBJ_tdst_GameObject *owner : owners) {
            WOR_RemovePortal(owner);
            OBJ_GameObject_Remove(owner);
        }
        LoaderTest::TearDown();
    }
    OBJ_tdst_GameObject *Object(uint32_t key) {
        return static_cast<OBJ_tdst_GameObject *>(LOA_FindAddress(Streamed() ? key : BIG_FindKeyIndex(key)));
    }
    // A portal at (x, 0, 0) of the radius in the world of B.
    const WOR_tdst_Portal *AddPortal(float x, float radius, uint32_t list, uint32_t world, int32_t value) {
        OBJ_tdst_GameObject *owner = OBJ_GameObject_Create(0);
        owners.push_back(owner);
        // The world is set before the portal is added, because the portal goes into the array of
        // its owner's world.
        owner->pst_World = WOR_FindLoadedWorld(B);
        owner->pst_Matrices->T = {x, 0, 0};
        float *bv = owner->pst_BV;
        // Sphere centre, then the radius in the fourth place; the box minimum starts at index 6
        // and its maximum at index 9.
        const float sphereAndBox[12] = {0, 0, 0, radius, 0, 0, -1, -1, -1, 1, 1, 1};
        std::copy(sphereAndBox, sphereAndBox + 12, bv);
        OBJ_BV_SetMarker(bv, OBJ_C_BV_Sphere);
        int index = WOR_AddPortal(owner, int32_t(world), int32_t(list), nullptr, 0, value);
        // Adding to an object that already has a portal returns the existing index, and the zeros
        // passed here must not replace its list or world.
        EXPECT_EQ(WOR_AddPortal(owner, 0, 0, nullptr, 0, 0), index) << "one portal an object";
        return owner->pst_World->dpst_Portals[index];
    }
    OBJ_tdst_GameObject *Actor(float x, float y) {
        OBJ_tdst_GameObject *actor = Object(Own(B));
        actor->pst_Matrices->T = {x, y, 0};
        return actor;
    }
    std::vector<OBJ_tdst_GameObject *> owners;
};

TEST_P(PortalTest, theNearerOfTwoPortalsInRangeIsPreloaded) {
    AddPortal(10, 5, L2, D, 3);
    const WOR_tdst_Portal *nearer = AddPortal(12, 5, OnlyB, B, 4);
    // Both portals are in range: the actor is 1.80 from the one at 10 and 1.12 from the one at 12.
    // At y = -1 it has not passed through either opening.
    WOR_PortalCrossing(Actor(11.5f, -1), 1);
    EXPECT_EQ(WOR_GetCrossedPortal(), nearer) << "remembered, not crossed";
    if (!Streamed()) {
        EXPECT_EQ(loader->TurnsGiven(), 0u) << "only streaming preloads";
        return;
    }
    EXPECT_EQ(loader->WantedKey(), OnlyB);
    // The portal pass gave this turn itself; the test has not kicked yet.
    EXPECT_EQ(loader->TurnsGiven(), 1u) << "kicked";
    ASSERT_LT(KickUntilMerged(OnlyB), kMaxFrames);
    EXPECT_EQ(loader->PassLoaderValue(), 4);
}

TEST_P(PortalTest, aPortalLeftWithoutCrossingIsRememberedUntilNeitherInRangeNorCrossed) {
    const WOR_tdst_Portal *portal = AddPortal(10, 2, L2, D, 1);
    // The distances to the portal are 1.12 here, 1.80 at the second place and about 10 at the
    // third, against a radius of 2.
    WOR_PortalCrossing(Actor(10.5f, -1), 1);
    EXPECT_EQ(WOR_GetCrossedPortal(), portal);
    WOR_PortalCrossing(Actor(11, -1.5f), 1);
    EXPECT_EQ(WOR_GetCrossedPortal(), portal) << "still in range";
    WOR_PortalCrossing(Actor(20, -1), 1);
    EXPECT_EQ(WOR_GetCrossedPortal(), nullptr) << "turned back";
    EXPECT_EQ(Object(Own(B))->pst_World, WOR_FindLoadedWorld(B));
}

TEST_P(PortalTest, crossingActivatesThePreloadedListAndMovesTheActor) {
    AddPortal(10, 5, L2, D, 1);
    ENG_gi_WorldListChangeRequest = 0;
    // y = 0.5 is past the portal's plane and inside its box, so this counts as a crossing. No
    // earlier pass preloaded L2, so the one call has to complete the load as well.
    OBJ_tdst_GameObject *actor = Actor(10, 0.5f);
    WOR_PortalCrossing(actor, 1);
    EXPECT_EQ(WOR_GetCrossedPortal(), nullptr);
    EXPECT_EQ(loader->MergedKey(), L2);
    EXPECT_EQ(Resident(), (Keys{B, C, D}));
    // Streaming activates the list keeping the dropped worlds (deactivated);
    // otherwise the list loads at once.
    EXPECT_EQ(Loaded(A), Streamed());
    EXPECT_EQ(actor->pst_World, WOR_FindLoadedWorld(D));
    EXPECT_EQ(ENG_gi_WorldListChangeRequest, 1);
}

TEST_P(PortalTest, withoutALoaderACrossingLoadsTheListAtOnce) {
    BIG_gst_Links.pfnv_CheckTimeSlice = g_loaderCheck;
    WOR_DynamicLoadingClose();
    // Game mode is off while the SuperWorld is created, which keeps it from getting a loader, and
    // on again for the portal pass.
    WOR_gb_GameMode = false;
    WOR_SetSuperWorld(WOR_CreateSuperWorld());
    WOR_gb_GameMode = true;
    ASSERT_EQ(g_pLoader, nullptr);
    WOR_LoadWOL(L1, 0);
    AddPortal(10, 5, L2, D, 1);
    OBJ_tdst_GameObject *actor = Actor(10, 0.5f);
    WOR_PortalCrossing(actor, 1);
    // Read through the module and not through Resident(), because the fixture's loader pointer is
    // stale once the loader has been closed.
    EXPECT_EQ(WOR_GetResidentKeys(), (WOR_tdst_KeySet{B, C, D}));
    EXPECT_FALSE(Loaded(A));
    EXPECT_EQ(actor->pst_World, WOR_FindLoadedWorld(D));
}

TEST_P(PortalTest, portalsLeaveWithTheirObjectAndTheLastFreesTheArray) {
    AddPortal(10, 5, L2, D, 1);
    AddPortal(20, 5, L1, A, 1);
    WOR_tdst_World *world = WOR_FindLoadedWorld(B);
    ASSERT_EQ(world->ul_NbPortals, 2u);
    // Removal moves the last portal into the gap, so an index held from before can name another
    // portal or lie past the end.
    WOR_RemovePortal(owners[0]);
    ASSERT_EQ(world->ul_NbPortals, 1u);
    EXPECT_EQ(world->dpst_Portals[0]->pst_Owner, owners[1]) << "the last took the free place";
    EXPECT_FLOAT_EQ(world->dpst_Portals[0]->st_BoxMin.y, -1.0f);
    // The owner's box ends at y = 1, and the portal raises that to 2.
    EXPECT_FLOAT_EQ(world->dpst_Portals[0]->st_BoxMax.y, 2.0f) << "the opening is at least 2 high";
    WOR_RemovePortal(owners[1]);
    EXPECT_EQ(world->ul_NbPortals, 0u);
    EXPECT_EQ(world->dpst_Portals, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Layouts, PortalTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "Streamed" : "Normal"; });

} // namespace

// The engine and world frames with recording stand-ins of the passes that
// other subsystems provide: each stand-in records its name and the world's
// hierarchy counter, so the hierarchy passes show between them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/OBJects/OBJcreate.h"
#include "engine/WORld/WORframe.h"
#include "engine/WORld/WORworld.h"
#include "engine/animation/ANIpose.h"
#include "engine/animation/ANIstep.h"
#include "engine/collision/COLbroadphase.h"
#include "engine/collision/COLframe.h"
#include "engine/collision/DYNpass.h"
#include "engine/events/EVEpass.h"
#include "engine/modifiers/MDFframe.h"
#include "engine/recorder_playback.h"
#include "engine/script_links.h"
#include "engine/world.h"
#include "engine/world_change.h"

namespace {
std::vector<std::string> g_trace;
bool g_playingBack = false;
// The answer of the kind-2 callbacks; a nonzero one makes the frame run the hierarchy once more
// before the modifiers.
int g_kind2Answer = 0;
// Starts at -1, which is neither flag value, so an event pass that never ran cannot be taken for
// one that saw 0 or 1.
int g_eventFlagSeen = -1;
std::vector<int> g_aiOrder; // the AI list's priorities when the script pass ran

// Appends the hierarchy counter when a world is given: "scripts:0" followed by "dynamics:1" means
// one hierarchy pass ran between the two.
void Trace(const char *name, WOR_tdst_World *world) {
    g_trace.push_back(std::string(name) + (world ? ":" + std::to_string(world->ul_HierarchyCounter) : ""));
}
} // namespace

void EVE_PlayWorldTracks(WOR_tdst_World *w) {
    // The flag is sampled inside the pass; the test expects 1 here and 0 once the frame is over.
    g_eventFlagSeen = WOR_gi_EventPassRunning;
    Trace("events", w);
}
void ANI_WorldAnimationPass(WOR_tdst_World *w) { Trace("animation", w); }
void ANI_WorldPosePass(WOR_tdst_World *w) { Trace("animation upkeep", w); }
// The broad phase stand-ins see the world being run as the current world.
int COL_BroadPhaseSortAxes(COL_tdst_BroadPhase *, int) {
    Trace("sort axes", WOR_gpst_CurrentWorld);
    return 0;
}
void COL_BroadPhaseRebuild(COL_tdst_BroadPhase *, const PtrTable *) {
    Trace("rebuild broad phase", WOR_gpst_CurrentWorld);
}
void DYN_WorldPass(WOR_tdst_World *w) { Trace("dynamics", w); }
void COL_WorldCollision(WOR_tdst_World *w) { Trace("collision", w); }
void COL_ProbePass(WOR_tdst_World *w) { Trace("probe", w); }
void COL_ApplyReportResponses(WOR_tdst_World *w, int) { Trace("responses", w); }
void MDF_WorldFrameBegin(WOR_tdst_World *w) { Trace("modifiers begin", w); }
void MDF_ApplyWorld(WOR_tdst_World *w) { Trace("modifiers", w); }
void MDF_WorldFrameEnd(WOR_tdst_World *w) { Trace("modifiers end", w); }
bool REC_IsPlayingBack() { return g_playingBack; }
void REC_PlaybackStep(WOR_tdst_World *w) { Trace("playback", w); }
void ENG_ResetWorlds() { Trace("reset", nullptr); }
void ENG_ApplyWorldChange() { Trace("world change", nullptr); }

namespace {

// The script engine's passes, through the engine's script links.
int RunWorldInstance() {
    Trace("world instance", nullptr);
    return 0;
}
uint32_t MainCall(WOR_tdst_World *w) {
    Trace("scripts", w);
    g_aiOrder.clear();
    // The order is copied while the script pass runs, so it is the order scripts would see. Each
    // listed object must have its extended part, since the priority is read from there.
    WOR_ForEachListed(&w->st_AIList, [](OBJ_tdst_GameObject *o) { g_aiOrder.push_back(o->pst_Extended->uc_AIPriority); });
    return 0;
}
int RunCallbacksOfWorld(WOR_tdst_World *w, int) {
    Trace("kind 2 callbacks", w);
    return g_kind2Answer;
}

// The world is added as active, so a plain engine frame runs it. The script links are global, so
// they are saved before three of them are replaced.
struct FrameFixture : testing::Test {
    WOR_tdst_World *world = nullptr;
    ENG_tdst_ScriptLinks savedScriptLinks{};
    void SetUp() override {
        savedScriptLinks = ENG_gst_ScriptLinks;
        ENG_gst_ScriptLinks.pfni_RunWorldInstance = RunWorldInstance;
        ENG_gst_ScriptLinks.pfnul_MainCall = MainCall;
        ENG_gst_ScriptLinks.pfni_RunCallbacksOfWorld = RunCallbacksOfWorld;
        WOR_InitModule();
        g_trace.clear();
        g_playingBack = false;
        g_kind2Answer = 0;
        world = WOR_World_Create("frame", 8, true);
        WOR_Universe_Add(world, true);
    }
    void TearDown() override {
        WOR_CloseModule();
        ENG_gst_ScriptLinks = savedScriptLinks;
    }
};

using Trace_t = std::vector<std::string>;

// The counter shows two hierarchy passes in a normal frame: one between the scripts and the
// dynamics, and one between the collision responses and the kind-2 callbacks.
TEST_F(FrameFixture, normalFramePassesInOrder) {
    // This request is what brings "sort axes" into the trace; the frame uses it up, so the second
    // frame has no such entry.
    ENG_gi_FullResortRequest = 1;
    ENG_OneFrame(nullptr);
    const Trace_t expected = {
        "world instance",      "sort axes:0",     "modifiers begin:0", "rebuild broad phase:0",
        "events:0",            "animation:0",     "scripts:0",         "dynamics:1",
        "collision:1",         "probe:1",         "responses:1",     "kind 2 callbacks:2", "modifiers:2",
        "animation upkeep:2",  "modifiers end:2",
    };
    EXPECT_EQ(g_trace, expected);
    EXPECT_EQ(g_eventFlagSeen, 1);
    EXPECT_EQ(WOR_gi_EventPassRunning, 0);
    EXPECT_EQ(ENG_gi_FullResortRequest, 0);
    EXPECT_EQ(WOR_gpst_CurrentWorld, world);

    // The rebuild request is consumed; a kind-2 callback asks for a third hierarchy pass.
    g_trace.clear();
    g_kind2Answer = 1;
    ENG_OneFrame(nullptr);
    // Without the sort and the rebuild, the modifiers begin directly after the world instance. The
    // counter goes on from 2 to 4 by the kind-2 callbacks, and their answer of 1 adds the pass
    // that makes it 5.
    EXPECT_EQ(g_trace[1], "modifiers begin:2");
    EXPECT_EQ(g_trace[9], "kind 2 callbacks:4");
    EXPECT_EQ(g_trace[10], "modifiers:5");
}

TEST_F(FrameFixture, anObjectEnteringTheAIListIsInItsSortedPlaceForTheScriptPass) {
    auto add = [&](uint8_t priority) {
        // The extended part is needed to hold the priority, and the script flag to enter the AI
        // list.
        OBJ_tdst_GameObject *o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_ExtendedObject | OBJ_C_IdentityFlag_AI);
        o->pst_Extended->uc_AIPriority = priority;
        WOR_World_AddObject(world, o);
        WOR_AddObjectToLists(world, o);
    };
    // Added with the higher number first, so the expected order 1, 5 can only come from sorting.
    add(5), add(1);
    ENG_OneFrame(nullptr);
    EXPECT_EQ(g_aiOrder, (std::vector<int>{1, 5}));
    EXPECT_EQ(world->i_AISortRequest, 0);
    add(0);
    // The first frame used up the request, so this 1 comes from the new object. Its priority 0 has
    // to move it to the front before the scripts run.
    ASSERT_EQ(world->i_AISortRequest, 1);
    ENG_OneFrame(nullptr);
    EXPECT_EQ(g_aiOrder, (std::vector<int>{0, 1, 5})) << "sorted at the start of the frame it entered";
}

TEST_F(FrameFixture, playbackReplacesTheSimulationPasses) {
    // Cleared so that no broad phase rebuild appears in the playback trace.
    world->i_BroadPhaseRebuild = 0;
    g_playingBack = true;
    ENG_OneFrame(nullptr);
    // Everything from the events to the kind-2 callbacks is left out, and the counter shows a
    // single hierarchy pass, between the playback step and the modifiers.
    const Trace_t expected = {"world instance", "modifiers begin:0", "playback:0", "modifiers:1",
                              "animation upkeep:1", "modifiers end:1"};
    EXPECT_EQ(g_trace, expected);
}

TEST_F(FrameFixture, changeAndResetInOneFrameOnlyReset) {
    struct {
        int change, reset;
        const char *expected;
    } cases[] = {{1, 1, "reset"}, {1, 0, "world change"}, {0, 1, "reset"}, {0, 0, nullptr}};
    for (const auto &c : cases) {
        g_trace.clear();
        ENG_gi_WorldListChangeRequest = c.change;
        ENG_gi_ResetRequest = c.reset;
        // With its entry no longer active, the world runs none of its passes, and the trace is
        // left with the world instance and the request.
        WOR_gst_Universe.ast_Entries[0].ul_Flags &= ~WOR_C_EntryActive;
        ENG_OneFrame(nullptr);
        Trace_t expected = {"world instance"};
        if (c.expected) expected.push_back(c.expected);
        EXPECT_EQ(g_trace, expected);
        // Both requests are cleared even when only the reset was called, so the change does not
        // come up again in the next frame.
        EXPECT_EQ(ENG_gi_WorldListChangeRequest, 0);
        EXPECT_EQ(ENG_gi_ResetRequest, 0);
    }
}

TEST_F(FrameFixture, inactiveAndFreedEntriesRunNoFrame) {
    WOR_tdst_World *idle = WOR_World_Create("idle", 8, true);
    WOR_Universe_Add(idle, false);
    // The world leaves the table before it is destroyed, so the frame meets a freed entry and not
    // a pointer to a destroyed world.
    WOR_Universe_Remove(world);
    WOR_World_Destroy(world);
    ENG_OneFrame(nullptr);
    // The world instance runs once per engine frame, even when no world in the table is active.
    EXPECT_EQ(g_trace, Trace_t{"world instance"});
}

} // namespace

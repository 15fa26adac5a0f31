// The world reset and the world change over every world of the table, with a
// recording stand-in of the application's one-world reset and of the script
// callbacks.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/memory/address32.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/WORld/WORframe.h"
#include "engine/WORld/WORworld.h"
#include "engine/world.h"
#include "engine/script_links.h"
#include "engine/world_change.h"
#include "menus/ingame/CGameMenuManager.h"

namespace {
std::vector<std::string> g_trace;
// Stands for the application's loop flag: SetUp links its address, and the callbacks record the
// value they see while they run.
int32_t g_loopRunning = 0;
// A kind-5 callback on the object named here adds a new script object to its world.
OBJ_tdst_GameObject *g_grower = nullptr;

std::map<const OBJ_tdst_GameObject *, std::string> g_names;
std::string Name(const OBJ_tdst_GameObject *o) { return g_names.count(o) ? g_names[o] : "?"; }

void ResolveDynamicCalls() { g_trace.push_back("resolve"); }
// Records the callback kind, the object and the loop flag at the moment of the call, so a flag set
// too late or restored too early shows in the trace.
int RunCallback(OBJ_tdst_GameObject *o, int kind) {
    g_trace.push_back("callback " + std::to_string(kind) + " " + Name(o) + " loop " + std::to_string(g_loopRunning));
    if (o == g_grower && kind == 5) {
        // Cleared before the add, so that only one object is added however often this one is
        // visited.
        g_grower = nullptr;
        OBJ_tdst_GameObject *added = OBJ_GameObject_Create(OBJ_C_IdentityFlag_AI);
        g_names[added] = "added";
        // The object joins the world while the world change is still walking that world's objects.
        WOR_World_AddObject(o->pst_World, added);
    }
    return 0;
}

void RecordReset(WOR_tdst_World *world, int mode) {
    g_trace.push_back(std::string("reset ") + world->sz_Name + " " + std::to_string(mode));
}

using Trace = std::vector<std::string>;

// Two worlds are in the table, one active and one idle, so the tests can show that resets and
// changes do not stop at the active one.
class WorldChangeTest : public testing::Test {
protected:
    void SetUp() override {
        WOR_InitModule();
        g_trace.clear();
        g_names.clear();
        ENG_gst_AppLinks = {};
        ENG_gst_AppLinks.pfnv_ResetWorld = RecordReset;
        ENG_gst_AppLinks.pi_LoopRunning = &g_loopRunning;
        // Only two of the script links are replaced, so the whole set is saved here and put back
        // in TearDown.
        savedScriptLinks = ENG_gst_ScriptLinks;
        ENG_gst_ScriptLinks.pfnv_ResolveDynamicCalls = ResolveDynamicCalls;
        ENG_gst_ScriptLinks.pfni_RunCallback = RunCallback;
        // The world has room for two objects, which "s1" and "plain" fill; a later test relies on
        // the next add having to grow the table.
        running = WOR_World_Create("running", 2, true);
        idle = WOR_World_Create("idle", 2, false);
        WOR_Universe_Add(running, true);
        WOR_Universe_Add(idle, false);
        Add(running, "s1", OBJ_C_IdentityFlag_AI);
        // This object has no script flag and is in none of the expected traces: the callbacks go
        // to script objects only.
        Add(running, "plain", 0);
        Add(idle, "s2", OBJ_C_IdentityFlag_AI);
    }
    void TearDown() override {
        ENG_gst_ScriptLinks = savedScriptLinks;
        ENG_gst_AppLinks = {};
        g_loopRunning = 0;
        WOR_CloseModule();
    }
    OBJ_tdst_GameObject *Add(WOR_tdst_World *world, const char *name, uint32_t identity) {
        OBJ_tdst_GameObject *o = OBJ_GameObject_Create(identity);
        g_names[o] = name;
        WOR_World_AddObject(world, o);
        return o;
    }
    WOR_tdst_World *running = nullptr, *idle = nullptr;
    ENG_tdst_ScriptLinks savedScriptLinks{};
};

const Trace kResets = {"reset running 15", "reset idle 15"};
// The kind-5 round finishes over both worlds before the first kind-4 callback, and dynamic calls
// are resolved once before either.
const Trace kChange = {"resolve",           "callback 5 s1 loop 1", "callback 5 s2 loop 1",
                       "callback 4 s1 loop 1", "callback 4 s2 loop 1"};

Trace Join(const Trace &a, const Trace &b) {
    Trace all = a;
    all.insert(all.end(), b.begin(), b.end());
    return all;
}

TEST_F(WorldChangeTest, requestsOfOneFrameApplyOnceAndResetWins) {
    struct {
        int change, reset;
        Trace expected;
    } cases[] = {
        {1, 1, Join(kResets, kChange)},
        {0, 1, Join(kResets, kChange)},
        {1, 0, kChange},
        {0, 0, {}},
    };
    // With the loop running, a reset also applies the world change. Asking for both therefore
    // gives the same trace as the reset alone, with the change applied once.
    g_loopRunning = 1;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "change " << c.change << " reset " << c.reset);
        g_trace.clear();
        uint32_t generation = ENG_gul_ReferenceGeneration;
        ENG_gi_WorldListChangeRequest = c.change;
        ENG_gi_ResetRequest = c.reset;
        ENG_OneFrame(nullptr);
        EXPECT_EQ(g_trace, c.expected);
        // A frame with a reset moves the generation on by 2, and a change alone leaves it as it
        // was. The unsigned difference holds even if the counter wraps.
        EXPECT_EQ(ENG_gul_ReferenceGeneration - generation, c.reset ? 2u : 0u);
        EXPECT_EQ(ENG_gi_WorldListChangeRequest, 0);
        EXPECT_EQ(ENG_gi_ResetRequest, 0);
        EXPECT_EQ(g_loopRunning, 1);
    }
}

TEST_F(WorldChangeTest, resetOutsideTheLoopAppliesNoChangeAndTheLoopFlagIsRestored) {
    ENG_gi_ResetRequest = 1;
    // Called directly and with the loop flag at 0, the reset stops after the two worlds and does
    // not go on to the change.
    ENG_ResetWorlds();
    EXPECT_EQ(g_trace, kResets) << "the loop is not running";
    g_trace.clear();
    ENG_ApplyWorldChange();
    EXPECT_EQ(g_trace, kChange) << "the callbacks run as if the loop ran";
    // The callbacks saw the flag as 1, so the change raised it for their duration and then put
    // back the 0 it found.
    EXPECT_EQ(g_loopRunning, 0);
    // SetUp does not clear the requests, so the test takes its own back before the next one runs.
    ENG_gi_ResetRequest = 0;
}

TEST_F(WorldChangeTest, resettingTheWorldsEmptiesTheInGameMenus) {
    g_pGameMenuManager = CGameMenuManager::Create();
    // An item and a page are created first, so the empty lists below are the work of the reset.
    OVL_CreateItem(5);
    OVL_CreatePage(6);
    ENG_ResetWorlds();
    EXPECT_TRUE(g_pGameMenuManager->m_items.empty());
    EXPECT_TRUE(g_pGameMenuManager->m_pages.empty());
    OVL_Destroy();
}

TEST_F(WorldChangeTest, objectsAddedByACallbackAreVisitedToo) {
    // The table of "running" is full: the new object moves it.
    g_grower = Add(running, "grower", OBJ_C_IdentityFlag_AI);
    ENG_gi_WorldListChangeRequest = 1;
    ENG_ApplyWorldChange();
    ENG_gi_WorldListChangeRequest = 0;
    // The new object stands behind "grower" in its world, so the kind-5 round reaches it before
    // moving on to "s2", and the kind-4 round meets it at the same place.
    const Trace expected = {"resolve",
                            "callback 5 s1 loop 1",
                            "callback 5 grower loop 1",
                            "callback 5 added loop 1",
                            "callback 5 s2 loop 1",
                            "callback 4 s1 loop 1",
                            "callback 4 grower loop 1",
                            "callback 4 added loop 1",
                            "callback 4 s2 loop 1"};
    EXPECT_EQ(g_trace, expected);
}

} // namespace

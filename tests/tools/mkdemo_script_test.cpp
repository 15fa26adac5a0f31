// The demo's scripts, run by the engine on the demo's start world: as node
// lists in the ordinary layout and as their compiled twins in the speed
// layout the game reads (where no node list is kept).
#include "ai/AIerror.h"
#include "ai/AIinterp.h"
#include "ai/AIsave.h"
#include "ai/ai_module.h"
#include "app/saves.h"
#include "engine/WORld/WORsuperworld.h"
#include "engine/WORld/WORworld.h"
#include "engine/world.h"
#include "engine/world_change.h"
#include "graphics/display.h"
#include "graphics/text/text_object.h"
#include "graphics/text/text_ops.h"
#include "tests/sdk/big_test_support.h"
#include "engine/collision/DYNspeed.h"
#include "engine/frame_time.h"
#include "engine/modifiers/MDFstruct.h"
#include "GlobalLayout.h"
#include "CamZoneLayout.h"
#include "GlobalStateLayout.h"
#include "CombatActorLayout.h"
#include "CombatMgrLayout.h"
#include "NetworkUserLayout.h"
#include "SpawnerLayout.h"
#include "TaliseLayout.h"
#include "VellManLayout.h"
#include "ai/AIreference.h"
#include "ai/AIstruct.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "base/memory/address32.h"
#include "logic/demo/demo_scripts.h"
#include "logic/logic.h"
#include "logic/shared/AIModel.h"
#include "logic/objects/GlobalMain.h"
#include "logic/objects/LevelFlow.h"
#include "logic/shared/WellKnown.h"
#include "menus/binding/MNU_EngineLinks.h"
#include "menus/frontend/PCMenuManager.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "tools/mkdemo/demo_arena.h"
#include "tools/mkdemo/demo_collision.h"
#include "tools/mkdemo/demo_combat.h"
#include "tools/mkdemo/demo_companion.h"
#include "tools/mkdemo/demo_folder.h"
#include "tools/mkdemo/demo_hero.h"
#include "VantorLayout.h"
#include "VellManLayout.h"
#include "ai/builtins/AIcollision.h"
#include "logic/combat/EnemyBehaviour.h"
#include "logic/combat/VellManDamage.h"
#include "logic/combat/VellManPredicates.h"
#include "logic/combat/VellManQueries.h"
#include "ai/builtins/AInetwork.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/CombatDecisions.h"
#include "logic/shared/CombatOrders.h"
#include "logic/hero/VantorRows.h"
#include "tools/mkdemo/demo_level_flow.h"
#include "tools/mkdemo/demo_profiles.h"
#include "tools/mkdemo/demo_script.h"
#include "tools/mkdemo/demo_soldier_actions.h"
#include "tools/mkdemo/demo_soldier_body.h"
#include "tools/mkdemo/demo_soldiers.h"
#include "tools/mkdemo/demo_text.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIview.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIcollision.h"
#include "engine/animation/ACTset.h"
#include "engine/animation/ANIbones.h"
#include "engine/collision/COLcob.h"
#include "engine/collision/COLutil.h"
#include "engine/collision/COLzone.h"
#include "engine/GRId/GRI_compute.h"
#include "logic/camera/CamZone.h"
#include "tools/mkdemo/demo_camera.h"
#include "engine/collision/DYNstruct.h"
#include "engine/events/EVEstruct.h"
#include "sdk/INOut/INOjoystick.h"
#include "tools/datakit/wow_start_world.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace {

class DemoScript : public bigtest::KeyLoaderArchiveTest {
protected:
    void SetUp() override {
        KeyLoaderArchiveTest::SetUp();
        GFX_Init(); // the demo's visuals load through the graphic-object rows (the text object's too)
        MDF_InitTypes(); // and its modifiers (the box's shadow, the lantern's pendulum) through the type table
        ENG_gst_AppLinks = {};
        ENG_gst_AppLinks.pi_LoopRunning = &m_loopRunning;
        PCHD_LinkScriptSaves(); // the scripts' saves reach the shell as in the game
        AI_InitModule();
        WOR_InitModule();
        PCHD_ResetOperationResults();
    }
    void TearDown() override {
        WOR_CloseModule();
        AI_CloseModule();
        DEMO_UnregisterCompiledScripts();
        LOA_gb_SpeedMode = false;
        ENG_gst_AppLinks = {};
        MDF_CloseTypes();
        GFX_Close();
        KeyLoaderArchiveTest::TearDown();
    }
    // Starts the demo's start world (or the archive's start key, the
    // persistent world) from the archive in a layout (the speed layout
    // runs the compiled twins), afresh after an earlier case; answers the SuperWorld.
    WOR_tdst_World *StartDemo(datakit::ScriptLayout layout, bool afresh, uint32_t key = datakit::kStartWorldKey) {
        if (afresh) {
            TearDown();
            SetUp();
        }
        Open(mkdemo::DemoArchive(layout));
        LOA_gb_SpeedMode = layout == datakit::ScriptLayout::Speed;
        if (LOA_gb_SpeedMode) DEMO_RegisterCompiledScripts();
        WOR_StartFromKey(key == kArchiveStartKey ? BIG_gst.st_ToSave.ul_StartKey : key);
        return WOR_GetSuperWorld();
    }
    int32_t m_loopRunning = 1;
    static constexpr uint32_t kArchiveStartKey = 0;
};

constexpr struct {
    const char *name;
    datakit::ScriptLayout layout;
} kLayouts[] = {{"interpreted, ordinary layout", datakit::ScriptLayout::Normal},
                {"compiled twins, speed layout", datakit::ScriptLayout::Speed}};

// The demo object of the key and its instance, or null.
OBJ_tdst_GameObject *ObjectOfKey(uint32_t key) {
    const uint32_t word = AI_ResolveReference('(', key);
    return word == key || word == AI_C_RefNotLoaded ? nullptr : Mem_WordTo<OBJ_tdst_GameObject>(word);
}
AI_tdst_Instance *InstanceOfKey(uint32_t key) {
    OBJ_tdst_GameObject *object = ObjectOfKey(key);
    return object ? AI_InstanceOf(object) : nullptr;
}

// Each action of the list is in the kit, with the items, each one's first event list moving the object itself.
void ExpectRootTrackActions(const ANI_tdst_Anim *anim, std::initializer_list<int> actions, int items) {
    for (int action : actions) {
        const ACT_tdst_Action *a = ACT_KitAction(anim, uint32_t(action));
        ASSERT_NE(a, nullptr) << "action " << action;
        ASSERT_EQ(a->uc_NbItems, items) << "action " << action;
        for (int i = 0; i < items; ++i) {
            const EVE_tdst_ListTracks *list = a->dst_Items[i].apst_Lists[0];
            ASSERT_NE(list, nullptr) << "action " << action << " item " << i;
            EXPECT_EQ(list->pst_AllTracks[0].uw_Gizmo, EVE_C_Gizmo_Object)
                << "a root track, action " << action << " item " << i;
        }
    }
}
void ExpectOneItemRootTrackActions(const ANI_tdst_Anim *anim, std::initializer_list<int> actions) {
    ExpectRootTrackActions(anim, actions, 1);
}

TEST_F(DemoScript, theRootCountsItsRunsAndSavesAtTheSixtieth) {
    for (const auto &c : kLayouts) {
        SCOPED_TRACE(c.name);
        WOR_tdst_World *super = StartDemo(c.layout, &c != kLayouts);
        ASSERT_NE(super, nullptr);
        // The one object with a script instance: the root.
        AI_tdst_Instance *instance = nullptr;
        WOR_ForEachObject(super, [&](OBJ_tdst_GameObject *object) {
            if (!instance) instance = AI_InstanceOf(object);
        });
        ASSERT_NE(instance, nullptr) << "the root carries the demo's instance";
        auto count = [&] {
            int32_t value;
            std::memcpy(&value, instance->pc_VarsBuffer, 4);
            return value;
        };
        uint32_t errors = AI_gul_ScriptErrorCount;
        for (int frame = 1; frame < mkdemo::kDemoSaveRun; ++frame) ENG_OneFrame(nullptr);
        EXPECT_EQ(count(), mkdemo::kDemoSaveRun - 1);
        EXPECT_EQ(AI_gst_SaveBlock.ul_SavePoint, 0u) << "nothing saved before the 60th run";
        ENG_OneFrame(nullptr);
        EXPECT_EQ(count(), mkdemo::kDemoSaveRun);
        EXPECT_EQ(AI_gst_SaveBlock.ul_SavePoint, uint32_t(mkdemo::kDemoSavePoint));
        EXPECT_EQ(AI_gst_SaveBlock.ul_CallerValue, uint32_t(mkdemo::kDemoSaveRun));
        EXPECT_EQ(AI_gst_SaveBlock.ul_Version, AI_C_SaveVersion);
        EXPECT_EQ(PCHD_GetOperationResult(AI_C_SaveResult_Save), 2) << "no profile is selected: the shell refuses the save";
        // Past the effect's run: its sound call (as the music's at the first
        // run) evaluates cleanly, here with sound off.
        for (int frame = mkdemo::kDemoSaveRun; frame <= DEMO_C_EffectRun; ++frame) ENG_OneFrame(nullptr);
        EXPECT_EQ(count(), DEMO_C_EffectRun + 1);
        EXPECT_EQ(AI_gul_ScriptErrorCount, errors);
    }
}

// What the profile chooser asked of the shell through the menus' links.
struct ShellCalls {
    std::vector<std::u16string> loaded, selected;
    int safeModeLeft = 0;
} g_shell;

// The profile chooser, compiled only, stands at its first run for the profile
// pages a run that entered the start world without them has not passed: it
// chooses the folder's profile as the list's Select does, once; after the
// pages chose one (a run from the title) it leaves the choice alone.
TEST_F(DemoScript, theProfileChooserChoosesTheFoldersProfileOnceUnlessThePagesChoseOne) {
    MNU_gst_EngineLinks = {};
    MNU_gst_EngineLinks.pfnb_LoadProfile = [](const char16_t *name) {
        g_shell.loaded.push_back(name);
        return true;
    };
    MNU_gst_EngineLinks.pfnb_SelectProfile = [](const char16_t *name) {
        g_shell.selected.push_back(name ? name : u"");
        return true;
    };
    MNU_gst_EngineLinks.pfnv_LeaveSafeMode = [] { ++g_shell.safeModeLeft; };
    for (bool chosenOnThePages : {false, true}) {
        SCOPED_TRACE(chosenOnThePages ? "chosen on the pages" : "no pages passed");
        g_shell = {};
        ASSERT_NE(StartDemo(datakit::ScriptLayout::Speed, true), nullptr);
        ASSERT_NE(ObjectOfKey(mkdemo::kDemoProfileChooserKey), nullptr) << "the chooser is in the start world";
        PCMenuManager manager;
        manager.m_bProfileSelected = chosenOnThePages;
        g_pPCMenuManager = &manager;
        for (int frame = 0; frame < 3; ++frame) ENG_OneFrame(nullptr);
        g_pPCMenuManager = nullptr;
        const std::vector<std::u16string> expected =
            chosenOnThePages ? std::vector<std::u16string>{} : std::vector<std::u16string>{mkdemo::kDemoProfile};
        EXPECT_EQ(g_shell.loaded, expected);
        EXPECT_EQ(g_shell.selected, expected);
        EXPECT_EQ(g_shell.safeModeLeft, int(expected.size()));
        EXPECT_TRUE(manager.m_bProfileSelected);
    }
    MNU_gst_EngineLinks = {};
}

// The box's script gives it gravity at its first run: it falls onto the
// floor and comes to rest there, its sphere zone touching the floor.
TEST_F(DemoScript, theBoxFallsOntoTheFloorAndRests) {
    for (const auto &c : kLayouts) {
        SCOPED_TRACE(c.name);
        WOR_tdst_World *super = StartDemo(c.layout, &c != kLayouts);
        ASSERT_NE(super, nullptr);
        OBJ_tdst_GameObject *box = ObjectOfKey(mkdemo::kDemoBoxKey);
        ASSERT_NE(box, nullptr);
        const uint32_t errors = AI_gul_ScriptErrorCount;
        TIM_gf_FrameDelta = 1.0f / 60.0f;
        std::vector<float> heights;
        for (int frame = 0; frame < 120; ++frame) {
            ENG_OneFrame(nullptr);
            heights.push_back(box->pst_Matrices->T.z);
        }
        TIM_gf_FrameDelta = 0.0f;
        EXPECT_LT(heights[20], mkdemo::kDemoBoxStartHeight - 0.5f) << "it falls";
        EXPECT_GT(*std::min_element(heights.begin(), heights.end()), mkdemo::kDemoBoxZoneRadius - 0.01f)
            << "never into the floor";
        EXPECT_NEAR(heights.back(), mkdemo::kDemoBoxZoneRadius, 0.01f);
        EXPECT_EQ(heights.back(), heights[100]) << "at rest";
        const DYN_tdst_Dynamics *dyn = AI_EvalFunc_DYNGet_C(box);
        ASSERT_NE(dyn, nullptr);
        EXPECT_TRUE(dyn->ul_DynFlags & DYN_C_HasForces);
        EXPECT_EQ(dyn->pst_Forces->st_Gravity.z, mkdemo::kDemoGravity);
        EXPECT_EQ(AI_gul_ScriptErrorCount, errors);
    }
}


// The text object's script writes the demo's string into string 0 at its
// first run: the letters after the markup, sized and placed by it at the
// 640 x 480 reference size; later runs leave the string as it is.
TEST_F(DemoScript, theTextObjectsScriptWritesItsStringAtItsFirstRun) {
    const std::string shown = std::strrchr(DEMO_C_TextString, '\\') + 1;
    for (const auto &c : kLayouts) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(StartDemo(c.layout, &c != kLayouts), nullptr);
        OBJ_tdst_GameObject *object = ObjectOfKey(mkdemo::kDemoTextKey);
        TextObj_tdst_Data *text = TextObj_GetData(object);
        ASSERT_NE(text, nullptr) << "the object's visual holds a text";
        const TextObj_tdst_String &s = text->dst_String[0];
        EXPECT_EQ(s.uw_Count, 0) << "empty before the script runs";
        const uint32_t errors = AI_gul_ScriptErrorCount;
        auto letters = [&] {
            std::string out;
            for (int i = 0; i < s.uw_Count; ++i)
                out += char(text->dst_Letter[s.uw_First + i].ul_Flags & TextObj_C_CodeMask);
            return out;
        };
        ENG_OneFrame(nullptr);
        ASSERT_EQ(letters(), shown);
        EXPECT_EQ(s.w_VisibleCount, int16_t(shown.size())) << "all drawn";
        const TextObj_tdst_Letter *first = &text->dst_Letter[s.uw_First];
        EXPECT_EQ(first[0].w_W, 25) << "0.04 of 640";
        EXPECT_EQ(first[0].w_H, 43) << "0.09 of 480";
        EXPECT_EQ(first[0].w_Y, 19) << "0.04 of 480 down";
        EXPECT_EQ(first[1].w_X, first[0].w_X + first[0].w_W) << "side by side";
        EXPECT_EQ(first[0].ul_Color, 0xFFFFFFFFu);

        TextObj_SetString(object, 0, "x");
        ENG_OneFrame(nullptr);
        EXPECT_EQ(letters(), "x") << "written once";
        EXPECT_EQ(AI_gul_ScriptErrorCount, errors);
    }
}

// The start key names the persistent world, with GlobalState and Global,
// their blocks at the layout defaults. At the first frame the level flow
// enters the default start map: the persistent world stays and the start
// world, the list's main world, joins it; the front-end trigger's script (its node list, or its twin) hands
// over to the front-end return function at its 1000th run, and the change to
// the front-end map follows on the countdown's frames.
TEST_F(DemoScript, theLevelFlowEntersTheStartMapAndTheTriggerAsksForTheFrontEndMap) {
    using GS = SlotsGlobalState;
    for (const auto &c : kLayouts) {
        SCOPED_TRACE(c.name);
        Global_RegisterTracks();
        ASSERT_NE(StartDemo(c.layout, &c != kLayouts, kArchiveStartKey), nullptr);
        EXPECT_EQ(WOR_GetResidentKeys(), (WOR_tdst_KeySet{mkdemo::kDemoPersistentWorldKey})) << "the start key's world";
        ENG_OneFrame(nullptr);
        AI_tdst_Instance *state = InstanceOfKey(AIModel_C_Key_GlobalState);
        AI_tdst_Instance *global = InstanceOfKey(AIModel_C_Key_Global);
        AI_tdst_Instance *trigger = InstanceOfKey(mkdemo::kDemoFrontEndTriggerKey);
        ASSERT_TRUE(state && global && trigger);
        ASSERT_TRUE(GS::Fits(state) && SlotsGlobal::Fits(global)) << "the blocks hold the layouts' words";
        EXPECT_EQ(GS::mi_CheckpointMap(state), 0xFFFFFFFFu);
        EXPECT_EQ(GS::mi_PendingCinematic(state), -1);
        EXPECT_EQ(GS::mi_CheckpointEntry(state), -1);
        EXPECT_EQ(SlotsGlobal::mf_DeathFadeStart(global), -1.0f);
        EXPECT_EQ(SlotsGlobal::mi_FactoryCommitCountdown(global), -1);

        EXPECT_EQ(GS::mi_CurrentMap(state), mkdemo::kDemoStartMapKey) << "entered on the first frame";
        EXPECT_EQ(WOR_GetResidentKeys(), (WOR_tdst_KeySet{datakit::kStartWorldKey, mkdemo::kDemoPersistentWorldKey}));
        EXPECT_EQ(WOR_GetMainWorldKey(), datakit::kStartWorldKey);
        EXPECT_EQ(WOR_FindActiveWorld(0), WOR_GetSuperWorld()) << "the SuperWorld runs frames";
        const uint32_t errors = AI_gul_ScriptErrorCount;
        EXPECT_EQ(global->apst_TrackFunction[0],
                  Mem_WordTo<AI_tdst_Function>(AI_ResolveReference('\'', Global_C_MainTrackKey)))
            << "Global's start track handed over to its main track";
        AI_tdst_Function *counting = trigger->apst_TrackFunction[0];
        for (int frame = 1; frame < DEMO_C_FrontEndTriggerRun - 1; ++frame) ENG_OneFrame(nullptr);
        EXPECT_EQ(trigger->apst_TrackFunction[0], counting) << "still counting before its last run";
        ENG_OneFrame(nullptr);
        EXPECT_EQ(trigger->apst_TrackFunction[0],
                  Mem_WordTo<AI_tdst_Function>(AI_ResolveReference('\'', LevelFlow_C_FrontEndReturnKey)))
            << "handed over at its last run";
        EXPECT_EQ(GS::mi_RequestedMap(state), mkdemo::kDemoStartMapKey) << "the new function runs from the next frame";
        ENG_OneFrame(nullptr);
        EXPECT_EQ(GS::mi_RequestedMap(state), mkdemo::kDemoFrontEndMapKey);
        int frames = 0;
        while (GS::mi_CurrentMap(state) != mkdemo::kDemoFrontEndMapKey && frames < 10) {
            ENG_OneFrame(nullptr);
            ++frames;
        }
        EXPECT_EQ(GS::mi_CurrentMap(state), mkdemo::kDemoFrontEndMapKey);
        EXPECT_GE(frames, 3) << "after the change's countdown";
        EXPECT_EQ(WOR_GetResidentKeys(), (WOR_tdst_KeySet{mkdemo::kDemoPersistentWorldKey, mkdemo::kDemoFrontEndWorldKey}))
            << "the front-end map's worlds; GlobalState stays";
        EXPECT_EQ(AI_gul_ScriptErrorCount, errors);
    }
}

// GlobalState marks what a reload needs saved: with no world-level instance
// (the start key names a world) a save carries its checkpoint entry and map
// and its options word, and nothing else.
TEST_F(DemoScript, aSaveCarriesGlobalStatesCheckpointAndOptionsWords) {
    using GS = SlotsGlobalState;
    Global_RegisterTracks();
    ASSERT_NE(StartDemo(kLayouts[0].layout, false, kArchiveStartKey), nullptr);
    ENG_OneFrame(nullptr);
    ASSERT_EQ(WOR_gpst_WorldAIInstance, nullptr);
    AI_tdst_Instance *state = InstanceOfKey(AIModel_C_Key_GlobalState);
    ASSERT_TRUE(state && GS::Fits(state));
    GS::mi_CheckpointEntry(state) = 7;
    GS::mi_CheckpointMap(state) = 0x0b00a848;
    GS::mi_OptionsWord(state) = 0x1234;
    GS::mi_Equipment(state) = 3;
    ASSERT_TRUE(AI_StoreSaveBlock(LevelFlow_SavedInstance()));
    std::vector<uint32_t> stored(4);
    std::memcpy(stored.data(), AI_gst_SaveBlock.auc_Vars, 16);
    std::sort(stored.begin(), stored.begin() + 3);
    EXPECT_EQ(stored, (std::vector<uint32_t>{7u, 0x1234u, 0x0b00a848u, 0u}));
}

// The start world's hero carries the hero model: his block at the layout's
// defaults and the start tracks on tracks 0, 2 and 4. Run by the hero's
// compiled rows (or by the empty files where no row is registered), his
// first frames raise no script error.
TEST_F(DemoScript, theHeroStartsWithTheHeroModelAndRunsWithoutScriptErrors) {
    for (const auto &c : kLayouts) {
        SCOPED_TRACE(c.name);
        if (c.layout == datakit::ScriptLayout::Speed) Vantor_RegisterRows();
        ASSERT_NE(StartDemo(c.layout, &c != kLayouts), nullptr);
        AI_tdst_Instance *hero = InstanceOfKey(mkdemo::kDemoHeroKey);
        ASSERT_NE(hero, nullptr) << "the start world holds the hero with his instance";
        ASSERT_TRUE(SlotsVantor::Fits(hero));
        std::vector<uint32_t> defaults(VantorLayout::Words);
        AIModel_tdst_LooseBlock loose(defaults.data(), VantorLayout::Words * 4);
        SlotsVantor::Defaults(&loose.st_Instance);
        // Every variable's element words (array header words stay 0: the compiled rows never read them).
        for (const AIModel_tdst_LayoutRow &row : kVantorLayoutRows)
            EXPECT_EQ(std::memcmp(hero->pc_VarsBuffer + 4 * row.ul_Word, &defaults[row.ul_Word], 4 * row.ul_Words), 0)
                << row.psz_Name;
        for (const Vantor_tdst_StartTrack &start : Vantor_gast_StartTracks)
            EXPECT_EQ(hero->apst_TrackFunction[start.i_Track],
                      Mem_WordTo<AI_tdst_Function>(AI_ResolveReference('\'', start.ul_Key)))
                << "track " << start.i_Track;
        const uint32_t errors = AI_gul_ScriptErrorCount;
        for (int frame = 0; frame < 30; ++frame) ENG_OneFrame(nullptr);
        EXPECT_EQ(AI_gul_ScriptErrorCount, errors);
    }
}

// Each of the hero's sword events, run on him as his actions' event tracks
// run it (the execute built-in, no instance of its own), sends him its event
// message (id 2, the code and parameter of its row), in both layouts.
TEST_F(DemoScript, theSwordEventsSendTheHeroTheirEventMessages) {
    for (const auto &c : kLayouts) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(StartDemo(c.layout, &c != kLayouts), nullptr);
        OBJ_tdst_GameObject *hero = ObjectOfKey(mkdemo::kDemoHeroKey);
        ASSERT_NE(hero, nullptr);
        AI_EvalFunc_MSGEnable_C(hero);
        for (const DEMO_tdst_HeroEvent &event : DEMO_C_HeroEvents) {
            SCOPED_TRACE(event.i_Code);
            auto *function = Mem_WordTo<AI_tdst_Function>(AI_ResolveReference('\'', event.ul_Key));
            ASSERT_NE(function, nullptr);
            const uint32_t errors = AI_gul_ScriptErrorCount;
            {
                ContextScope onHero(hero);
                AI_gpst_CurrentInstance = AI_gpst_CalledInstance = nullptr;
                EXPECT_EQ(AI_EvalFunc_AIExecute_C(function), AI_C_Native_Done);
            }
            EXPECT_EQ(AI_gul_ScriptErrorCount, errors);
            ASSERT_EQ(AI_EvalFunc_MSGCount_C(hero), 1) << "one message a run";
            const AI_tdst_Message *message = AI_EvalFunc_MSGTakeAt_C(hero, 0);
            ASSERT_NE(message, nullptr);
            EXPECT_EQ(message->i_Id, DEMO_C_HeroEventId);
            EXPECT_EQ(message->i_Int1, event.i_Code);
            EXPECT_EQ(message->i_Int2, event.i_Param);
        }
    }
}

// What set-up, initialisation and the ground movement reach on the hero:
// the skeleton entries they look up, the actions the walk plays (each one
// item whose first track is a root track), his zones with the colliding body
// sphere first, and dynamics. Run by his compiled rows, he stands on his
// strip with the ray caster hung on him, whether his world is started alone
// or the level flow brings it in during a frame (the overlap object then
// links his strip in the ray caster's list before his first ground probe).
TEST_F(DemoScript, theHeroHasWhatHisGroundMovementReachesAndStandsOnHisStrip) {
    Vantor_RegisterRows();
    Global_RegisterTracks(); // the level flow's
    for (bool levelFlow : {false, true}) {
        SCOPED_TRACE(levelFlow ? "through the level flow" : "his world alone");
        ASSERT_NE(StartDemo(datakit::ScriptLayout::Speed, levelFlow, levelFlow ? kArchiveStartKey : datakit::kStartWorldKey),
                  nullptr);
        const uint32_t errors = AI_gul_ScriptErrorCount;
        TIM_gf_FrameDelta = 1.0f / 60.0f;
        if (levelFlow) ENG_OneFrame(nullptr); // the start map comes in
        OBJ_tdst_GameObject *hero = ObjectOfKey(mkdemo::kDemoHeroKey);
        ASSERT_NE(hero, nullptr);
        for (int entry : {1, 2, 3, 4, 5, 6, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23})
            EXPECT_NE(ANI_FindSkeletonEntry(hero, uint8_t(entry)), nullptr) << "entry " << entry;
        const ANI_tdst_Anim *anim = ANI_ObjectAnim(hero);
        ExpectOneItemRootTrackActions(anim, {1, 2, 3, 4, 5, 6, 7, 11, 14});
        const COL_tdst_ZoneSet *zones = COL_ZoneSetOf(hero);
        ASSERT_NE(zones, nullptr);
        ASSERT_EQ(zones->uc_NbSlots, 5);
        EXPECT_TRUE(zones->dpst_Slot[0]->uc_Flags & COL_C_ZoneCollides);
        for (int slot = 1; slot < 5; ++slot) EXPECT_FALSE(zones->dpst_Slot[slot]->uc_Flags & COL_C_ZoneCollides);
        ASSERT_NE(AI_EvalFunc_DYNGet_C(hero), nullptr);

        for (int frame = 0; frame < 60; ++frame) ENG_OneFrame(nullptr);
        TIM_gf_FrameDelta = 0.0f;
        EXPECT_EQ(AI_gul_ScriptErrorCount, errors);
        EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(ObjectOfKey(mkdemo::kDemoRayCasterKey)), hero);
        EXPECT_EQ(SlotsVantor::mi_MoveClass(AI_InstanceOf(hero)), 0) << "standing";
        const MATH_tdst_Vector at = hero->pst_Matrices->T;
        EXPECT_NEAR(at.x, mkdemo::kDemoHeroStart.x, 1e-3f);
        EXPECT_NEAR(at.y, mkdemo::kDemoHeroStart.y, 1e-3f);
        EXPECT_NEAR(at.z, mkdemo::kDemoHeroStart.z, 0.05f) << "on his strip";
    }
}

// With the hero behind her the companion turns in place to face him, her
// turn weighted on channel 1 of her player: the player has the channels her
// turns, jumps and aim weigh, and the turn raises no script error.
TEST_F(DemoScript, theCompanionTurnsInPlaceToTheHeroBehindHerWithoutScriptErrors) {
    LOGIC_RegisterModels();
    ASSERT_NE(StartDemo(datakit::ScriptLayout::Speed, false), nullptr);
    TIM_gf_FrameDelta = 1.0f / 60.0f;
    OBJ_tdst_GameObject *hero = ObjectOfKey(mkdemo::kDemoHeroKey), *companion = ObjectOfKey(mkdemo::kDemoCompanionKey);
    ASSERT_TRUE(hero && companion);
    AI_tdst_Instance *vars = AI_InstanceOf(companion);
    ASSERT_TRUE(vars && SlotsTalise::Fits(vars));
    EXPECT_NE(AI_EvalFunc_ANIPlayerIsMultiChannel_C(companion), 0);
    for (int frame = 0; frame < 30; ++frame) ENG_OneFrame(nullptr);
    const uint32_t errors = AI_gul_ScriptErrorCount;
    const MATH_tdst_Vector sight = SlotsTalise::mv_Sight(vars), at = companion->pst_Matrices->T;
    hero->pst_Matrices->T = {at.x - 2.0f * sight.x, at.y - 2.0f * sight.y, hero->pst_Matrices->T.z};
    bool turned = false;
    for (int frame = 0; frame < 60 && !turned; ++frame) {
        ENG_OneFrame(nullptr);
        const int32_t action = AI_EvalFunc_ACTCurrentActionGet_C(companion);
        turned = action == 102 || action == 103 || action == 107 || action == 108;
    }
    TIM_gf_FrameDelta = 0.0f;
    EXPECT_TRUE(turned) << "a turn in place";
    EXPECT_EQ(AI_gul_ScriptErrorCount, errors);
}

// The arena's watcher holds each soldier the spawner makes as it appears (once
// it has taken its spawn order and so has its event number): by the next
// frame the soldier keeps out of the fight. The trigger releases them when the
// hero comes within 10 m of the arena's centre, and not at 10.1 m. The
// scripts run as node lists and as their twins; the spawner and the soldiers
// run their compiled models in both layouts.
TEST_F(DemoScript, theArenaHoldsEachSoldierAsItAppearsUntilTheHeroComesWithinReach) {
    LOGIC_RegisterModels();
    DEMO_UnregisterCompiledScripts(); // the ordinary layout runs the node lists; StartDemo registers the twins for the speed layout
    const struct {
        const char *name;
        float distance;
        bool released;
    } cases[] = {{"the hero at 10 m", 10.0f, true}, {"the hero at 10.1 m", 10.1f, false}};
    bool afresh = false;
    for (const auto &layout : kLayouts) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(layout.name) + ", " + c.name);
            ASSERT_NE(StartDemo(layout.layout, afresh), nullptr);
            afresh = true;
            TIM_gf_FrameDelta = 1.0f / 60.0f;
            OBJ_tdst_GameObject *hero = ObjectOfKey(mkdemo::kDemoHeroKey);
            AI_tdst_Instance *spawner = InstanceOfKey(mkdemo::kDemoSpawnerKey);
            AI_tdst_Instance *watcher = InstanceOfKey(mkdemo::kDemoArenaWatcherKey);
            AI_tdst_Instance *trigger = InstanceOfKey(mkdemo::kDemoArenaTriggerKey);
            ASSERT_TRUE(hero && spawner && watcher && trigger);
            ASSERT_TRUE(SlotsSpawner::Fits(spawner));
            auto soldier = [&](int i) {
                AI_tdst_Instance *vars = AI_InstanceOf(AIModel_ResolveRef(SlotsSpawner::ao_Children(spawner, i)));
                return vars && SlotsVellMan::Fits(vars) ? vars : nullptr;
            };
            auto word = [](const AI_tdst_Instance *instance, int i) {
                int32_t value;
                std::memcpy(&value, instance->pc_VarsBuffer + 4 * i, 4);
                return value;
            };
            // Each soldier, from the frame after its number is set, is held.
            int numbered = 0;
            for (int frame = 0; frame < 600 && numbered < mkdemo::kDemoSoldiers; ++frame) {
                bool before[mkdemo::kDemoSoldiers];
                for (int i = 0; i < mkdemo::kDemoSoldiers; ++i)
                    before[i] = soldier(i) && SlotsVellMan::mi_EventNumber(soldier(i)) != 0;
                ENG_OneFrame(nullptr);
                for (int i = 0; i < mkdemo::kDemoSoldiers; ++i) {
                    if (!before[i]) continue;
                    EXPECT_EQ(SlotsVellMan::mi_EventNumber(soldier(i)), int32_t(mkdemo::kDemoSpawnerKey));
                    EXPECT_EQ(SlotsVellMan::mi_Disengaged(soldier(i)), 1) << "soldier " << i << ", frame " << frame;
                    EXPECT_EQ(uint32_t(word(watcher, i)), SlotsSpawner::ao_Children(spawner, i)) << "seen";
                }
                numbered = 0;
                for (int i = 0; i < mkdemo::kDemoSoldiers; ++i) numbered += before[i];
            }
            ASSERT_EQ(numbered, mkdemo::kDemoSoldiers) << "both soldiers came and took their spawn orders";
            EXPECT_EQ(word(trigger, 0), 0) << "the hero is far";
            for (int frame = 0; frame < 2; ++frame) {
                hero->pst_Matrices->T = {mkdemo::kDemoArenaCenter.x + c.distance, mkdemo::kDemoArenaCenter.y,
                                         mkdemo::kDemoArenaCenter.z};
                ENG_OneFrame(nullptr);
            }
            EXPECT_EQ(word(trigger, 0), c.released ? 1 : 0);
            for (int i = 0; i < mkdemo::kDemoSoldiers; ++i)
                EXPECT_EQ(SlotsVellMan::mi_Disengaged(soldier(i)), c.released ? 0 : 1) << "soldier " << i;
            TIM_gf_FrameDelta = 0.0f;
        }
    }
}

// The arena in the start world the archive holds: the grid's row of blocked
// cells (free cells at both its ends, before and after it and under the
// centre), the floor (a collision object over the centre) and the Freecam
// zone over it, whose near edge lies past the camera's start.
TEST_F(DemoScript, theStartWorldHoldsTheArenasFloorBlockedRowAndZone) {
    ASSERT_NE(StartDemo(datakit::ScriptLayout::Speed, false), nullptr);
    const MATH_tdst_Vector centre = mkdemo::kDemoArenaCenter;
    GRI_tdst_Grid *grid = GRI_GetGridAtPos(&centre);
    ASSERT_NE(grid, nullptr) << "the start world's grid reaches the arena";
    auto blocked = [&](int32_t x, int32_t y) {
        const MATH_tdst_Vector at{float(x) + 0.5f, float(y) + 0.5f, 0.0f};
        return (GRI_GetCellAtPos(grid, &at) & GRI_C_Blocked) != 0;
    };
    const int32_t from = mkdemo::kDemoArenaRowFrom, to = from + mkdemo::kDemoArenaRowCells, y = mkdemo::kDemoArenaRowY;
    for (int32_t x = from; x < to; ++x) EXPECT_TRUE(blocked(x, y)) << "x " << x;
    EXPECT_FALSE(blocked(from - 1, y));
    EXPECT_FALSE(blocked(to, y));
    EXPECT_FALSE(blocked(from, y - 1));
    EXPECT_FALSE(blocked(from, y + 1));
    EXPECT_FALSE(blocked(int32_t(centre.x), int32_t(centre.y)));

    OBJ_tdst_GameObject *floor = ObjectOfKey(mkdemo::kDemoArenaFloorKey);
    ASSERT_NE(floor, nullptr);
    EXPECT_TRUE(floor->ul_IdentityFlags & OBJ_C_IdentityFlag_ColMap);
    EXPECT_EQ(AI_EvalFunc_COLBVPointTest_C(floor, &centre), 1);

    OBJ_tdst_GameObject *zone = ObjectOfKey(mkdemo::kDemoArenaZoneKey);
    ASSERT_NE(zone, nullptr);
    AI_tdst_Instance *vars = AI_InstanceOf(zone);
    ASSERT_TRUE(vars && SlotsCamZone::Fits(vars));
    EXPECT_EQ(SlotsCamZone::mi_ZoneType(vars), CamZone_C_TypeFreecam);
    const MATH_tdst_Vector reached{centre.x, centre.y - mkdemo::kDemoArenaReach, centre.z + 1.0f};
    EXPECT_EQ(AI_EvalFunc_COLBVPointTest_C(zone, &centre), 1);
    EXPECT_EQ(AI_EvalFunc_COLBVPointTest_C(zone, &reached), 1) << "the hero reaches the arena in the zone";
    EXPECT_EQ(AI_EvalFunc_COLBVPointTest_C(zone, &mkdemo::kDemoCameraStart), 0);
}

// The arena's waypoint network: every spawn spot is a node of it whose next
// node is the root at the centre; the root's start track gives it its
// network. Each soldier the spawner makes takes its spawn order, a move to
// the root: the root becomes the node it keeps (its zone reference), with no
// hit reaction from the passage it took, and the root's height bounds its band.
TEST_F(DemoScript, theArenasNetworkLeadsEverySoldierFromItsSpotToTheCentre) {
    LOGIC_RegisterModels();
    ASSERT_NE(StartDemo(datakit::ScriptLayout::Speed, false), nullptr);
    TIM_gf_FrameDelta = 1.0f / 60.0f;
    OBJ_tdst_GameObject *root = ObjectOfKey(mkdemo::kDemoArenaRootKey);
    ASSERT_NE(root, nullptr);
    NET_tdst_Network *network = AI_EvalFunc_NETFirstGet_C(root);
    ASSERT_NE(network, nullptr) << "the root is in the network";
    EXPECT_EQ(AI_EvalFunc_NETRootGet_C(network), root);
    MATH_tdst_Vector at{};
    AI_EvalFunc_OBJPosGet_C(root, &at);
    EXPECT_FLOAT_EQ(at.x, mkdemo::kDemoArenaCenter.x);
    EXPECT_FLOAT_EQ(at.y, mkdemo::kDemoArenaCenter.y);
    ENG_OneFrame(nullptr);
    EXPECT_EQ(SlotsNetworkUser::mi_Network(AI_InstanceOf(root)), Mem_PtrToWord(network)) << "its start track ran";
    for (uint32_t key : mkdemo::kDemoSpawnSpotKeys) {
        SCOPED_TRACE(key);
        OBJ_tdst_GameObject *spot = ObjectOfKey(key);
        ASSERT_NE(spot, nullptr);
        EXPECT_EQ(AI_EvalFunc_NETFirstGet_C(spot), network);
        OBJ_tdst_GameObject *next = nullptr;
        Network_fn_GetNextNode(root, &next, spot);
        EXPECT_EQ(next, root);
    }
    AI_tdst_Instance *spawner = InstanceOfKey(mkdemo::kDemoSpawnerKey);
    ASSERT_TRUE(spawner && SlotsSpawner::Fits(spawner));
    int moved = 0;
    for (int frame = 0; frame < 300 && moved < mkdemo::kDemoSoldiers; ++frame) {
        ENG_OneFrame(nullptr);
        moved = 0;
        for (int i = 0; i < mkdemo::kDemoSoldiers; ++i) {
            AI_tdst_Instance *vars = AI_InstanceOf(AIModel_ResolveRef(SlotsSpawner::ao_Children(spawner, i)));
            moved += vars && SlotsVellMan::Fits(vars) && AIModel_ResolveRef(SlotsVellMan::mo_ZoneReference(vars)) == root;
        }
    }
    ASSERT_EQ(moved, mkdemo::kDemoSoldiers) << "both soldiers took their move to the centre";
    for (int i = 0; i < mkdemo::kDemoSoldiers; ++i) {
        AI_tdst_Instance *vars = AI_InstanceOf(AIModel_ResolveRef(SlotsSpawner::ao_Children(spawner, i)));
        EXPECT_EQ(SlotsVellMan::mi_HitReaction(vars), 0) << "soldier " << i;
        EXPECT_EQ(SlotsCombatActor::mm_CurrentOrder(vars).i_Int1, 1) << "soldier " << i << ": the move";
    }
    TIM_gf_FrameDelta = 0.0f;
}

// Both soldier templates carry what a fight reaches on a soldier: the
// skeleton entries its start-up and its weapons look up, the zones the
// hero's blade meets, the kit's actions (moves with a root track, the
// attacks' and combos' three items whose strike arms the sword and gives
// the blow's fields), the sword on the hand's channel (its zone 3 the
// blade's segment), a player with the channels its turns weigh, and the
// words that choose its blows and its reach; its
// model names every track its behaviour switch and its orders put on
// tracks 3 and 4, each a row of the soldier's compiled model. The hero's kit holds the throws a soldier's blow plays on
// him, and his sword has the zone set whose kept matrix his blade search
// sweeps it from.
constexpr int32_t kBladeTargetTags = 0x43; // the zone tags the hero's blade search strikes
TEST_F(DemoScript, theSoldierTemplatesHaveWhatAFightNeeds) {
    LOGIC_RegisterModels();
    ASSERT_NE(StartDemo(datakit::ScriptLayout::Speed, false), nullptr);
    for (uint32_t key : mkdemo::kDemoSoldierTemplateKeys) {
        SCOPED_TRACE(key);
        OBJ_tdst_GameObject *soldier = ObjectOfKey(key);
        ASSERT_NE(soldier, nullptr);
        for (int entry : {int(mkdemo::kDemoSoldierPelvisEntry), 2, int(mkdemo::kDemoSoldierSwordHandEntry), 30})
            EXPECT_NE(ANI_FindSkeletonEntry(soldier, uint8_t(entry)), nullptr) << "entry " << entry;
        EXPECT_TRUE(soldier->uc_KindBits & mkdemo::kDemoSoldierKindBits) << "an enemy to the hero's blade";
        EXPECT_NE(AI_EvalFunc_ANIPlayerIsMultiChannel_C(soldier), 0) << "the channels a turning evasion weighs";
        const COL_tdst_ZoneSet *zones = COL_ZoneSetOf(soldier);
        ASSERT_NE(zones, nullptr);
        ASSERT_EQ(zones->uc_NbSlots, 3);
        EXPECT_TRUE(zones->dpst_Slot[0]->uc_Flags & COL_C_ZoneCollides);
        EXPECT_TRUE(AI_EvalFunc_COLZoneTagGet_C(soldier, 2) & kBladeTargetTags) << "a target of the hero's blade";

        const ANI_tdst_Anim *anim = ANI_ObjectAnim(soldier);
        ExpectOneItemRootTrackActions(anim, {0, 1, 3, 19, 20, 21, 30, 58, 59, 60, 23, 24, 27, 28, 87, 121});
        // A bone track names the bone's slot in the bone list: the hand the sword hangs on.
        const uint8_t hand = ANI_FindSkeletonEntryIndex(soldier, mkdemo::kDemoSoldierSwordHandEntry);
        auto movesTheHand = [hand](const EVE_tdst_ListTracks *list) {
            for (uint16_t t = 0; list && t < list->uw_NumTracks; ++t)
                if (list->pst_AllTracks[t].uw_Gizmo == hand) return true;
            return false;
        };
        for (int action : {0, 3, 30})
            EXPECT_TRUE(movesTheHand(ACT_KitAction(anim, uint32_t(action))->dst_Items[0].apst_Lists[0]))
                << "the hand held up, action " << action;
        // He turns only while his action's item carries the turn flag: standing, walking and winding up, never
        // taunting, downed, stepping, blocking, hurt or falling.
        auto turns = [anim](int action, int item) {
            const uint8_t flags = ACT_KitAction(anim, uint32_t(action))->dst_Items[item].uc_ItemFlags;
            return (flags & mkdemo::kDemoSoldierTurns) != 0;
        };
        for (int action : {0, 1, 2, 16, 50, 3, 94}) EXPECT_TRUE(turns(action, 0)) << "turns in action " << action;
        for (int action : {41, 88, 19, 18, 30, 58, 23, 87, 89, 121})
            EXPECT_FALSE(turns(action, 0)) << "holds its sight in action " << action;
        // His attacks are the ready stances he holds while the turn is not his: they strike nothing, or he
        // would strike whenever his combos are barred. His combos are his blows.
        for (int number : mkdemo::kDemoSoldierAttacks) {
            const ACT_tdst_Action *a = ACT_KitAction(anim, uint32_t(number));
            ASSERT_NE(a, nullptr) << "stance " << number;
            ASSERT_EQ(a->uc_NbItems, 1) << "stance " << number;
            EXPECT_EQ(a->uc_LoopItem, 0) << "stance " << number << " loops";
            EXPECT_EQ(a->dst_Items[0].uc_ItemFlags & 0x80, 0) << "stance " << number << " strikes nothing";
            EXPECT_TRUE(movesTheHand(a->dst_Items[0].apst_Lists[0])) << "stance " << number << " holds the sword up";
            EXPECT_TRUE(turns(number, 0)) << "stance " << number << " faces the hero";
        }
        for (int number : mkdemo::kDemoSoldierCombos) {
            const ACT_tdst_Action *a = ACT_KitAction(anim, uint32_t(number));
            ASSERT_NE(a, nullptr) << "blow " << number;
            ASSERT_EQ(a->uc_NbItems, 3) << "wind-up, strike, recovery";
            EXPECT_TRUE(movesTheHand(a->dst_Items[1].apst_Lists[0])) << "the strike holds the sword up";
            EXPECT_EQ(a->dst_Items[0].uc_ItemFlags & 0x80, 0) << "the wind-up does not strike";
            EXPECT_TRUE(turns(number, 0)) << "the wind-up turns him to the hero";
            EXPECT_FALSE(turns(number, 1) || turns(number, 2)) << "the strike and the recovery keep his sight";
            EXPECT_EQ(a->dst_Items[1].uc_ItemFlags, mkdemo::kDemoSoldierStrikeFlags);
            EXPECT_EQ((a->dst_Items[1].uc_ItemFlags >> 3) & 7, 3) << "a blow from ahead";
            EXPECT_EQ(a->dst_Items[1].uw_ItemWord & 0xc00, 0) << "the strike's own word lets the blade send";
            EXPECT_EQ(a->dst_Items[2].uw_ItemWord, mkdemo::kDemoSoldierBlowWord | mkdemo::kDemoSoldierUnblockable)
                << "the strike's fields, through the guard";
        }

        AI_tdst_Instance *vars = AI_InstanceOf(soldier);
        ASSERT_TRUE(vars && SlotsVellMan::Fits(vars));
        EXPECT_EQ(SlotsVellMan::ai_WeaponChannels(vars, 0), mkdemo::kDemoSoldierSwordHandEntry);
        OBJ_tdst_GameObject *sword = AIModel_ResolveRef(SlotsVellMan::mo_WeaponTemplates(vars, 0));
        ASSERT_EQ(sword, ObjectOfKey(mkdemo::kDemoSoldierSwordKey));
        MATH_tdst_Vector tip{}, grip{};
        AI_EvalFunc_COLZoneBoxMinGet_C(sword, 3, &tip);
        AI_EvalFunc_COLZoneBoxMaxGet_C(sword, 3, &grip);
        EXPECT_NEAR(tip.y, mkdemo::kDemoSoldierBladeTip.y, 1e-4f) << "the blade reaches ahead";
        EXPECT_NEAR(grip.y, mkdemo::kDemoSoldierBladeGrip.y, 1e-4f);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(SlotsVellMan::ai_AllowedActions(vars, i), mkdemo::kDemoSoldierAttacks[i]);
            EXPECT_EQ(SlotsVellMan::ai_ListedActions(vars, i), mkdemo::kDemoSoldierCombos[i]);
            EXPECT_EQ(SlotsVellMan::mi_StrikeSlot(vars, i), mkdemo::kDemoSoldierCombos[i]) << "its alias row agrees";
        }
        // What spaces his combos: his turn in the layout, the pause after his last combo, his chance, the
        // height band and his reach, each a word the soldier of this kind needs set.
        struct Word {
            const char *what;
            float value, want;
        } const words[] = {
            {"combo 0's reach (586)", SlotsVellMan::af_ComboDistance(vars, 0), 3.8f},
            {"combo 1's reach (587)", SlotsVellMan::af_ComboDistance(vars, 1), 3.8f},
            {"combo 0 qualifies for both masks (658)", float(SlotsVellMan::ai_ListedActionValue(vars, 0) & 3), 3.0f},
            {"combo 1 qualifies for both masks (659)", float(SlotsVellMan::ai_ListedActionValue(vars, 1) & 3), 3.0f},
            {"the pause after his combo, s (692)", SlotsVellMan::mf_PermissionBase(vars), 3.0f},
            {"his combo chance, above every draw (1458)", SlotsVellMan::mf_LevelValue(vars), 101.0f},
            {"the band's floor below his target (1344)", SlotsVellMan::mf_ValueLow(vars), -1.0f},
            {"the band's top above his target (501)", SlotsVellMan::mf_ValueHigh(vars), 1.0f},
            {"his combos turn him as fast as he turns engaged", SlotsVellMan::mf_SpeedCombo(vars),
             SlotsVellMan::mf_SpeedEngaged(vars)},
        };
        for (const Word &w : words) EXPECT_FLOAT_EQ(w.value, w.want) << w.what;
        // His places in the fight's layout lie up to 2.8 m from the hero: his attack reach (the reach less the
        // start-up's 0.5) takes them in, and with the stance's margin of another 0.5 he marks his place for a turn.
        constexpr float kPlaceFromHero = 2.8f;
        for (int i = 0; i < 2; ++i) EXPECT_GE(SlotsVellMan::af_ComboDistance(vars, i) - 1.0f, kPlaceFromHero) << i;
        EXPECT_EQ(SlotsVellMan::mi_LifeMax(vars), mkdemo::kDemoSoldierLife);
        // His blows' damage is loaded from the side he strikes from, each time the side changes.
        const MATH_tdst_Vector ahead{0.0f, -1.0f, 0.0f};
        const struct {
            MATH_tdst_Vector toward;
            int32_t zone;
        } sides[] = {{{0.0f, -1.0f, 0.0f}, 1}, {{1.0f, 0.0f, 0.0f}, 2}, {{0.0f, 1.0f, 0.0f}, 3}};
        for (const auto &side : sides) {
            SlotsVellMan::mi_AttackZone(vars) = 0;
            SlotsVellMan::mf_AttackDamage(vars) = 0.0f;
            int32_t zone = 0;
            CombatActor::fn_ClassifyAttackZone(soldier, &zone, &ahead, &side.toward);
            EXPECT_EQ(zone, side.zone);
            EXPECT_GT(SlotsVellMan::mf_AttackDamage(vars), 0.0f) << "a blow from side " << side.zone << " hurts";
        }
    }
    // One combo at a time against a target: the combat manager's attack tokens per target.
    OBJ_tdst_GameObject *combat = ObjectOfKey(mkdemo::kDemoCombatManagerKey);
    ASSERT_NE(combat, nullptr);
    ASSERT_TRUE(SlotsCombatMgr::Fits(AI_InstanceOf(combat)));
    EXPECT_EQ(SlotsCombatMgr::mi_AttackLimitInit(AI_InstanceOf(combat)), 1);
    // A soldier's blow that hurts the hero throws him by the side it comes from, each throw with its landing.
    // The thrown hero lands only once a throw's second item plays: a throw of one item holds him thrown.
    OBJ_tdst_GameObject *hero = ObjectOfKey(mkdemo::kDemoHeroKey);
    ASSERT_NE(hero, nullptr);
    ExpectRootTrackActions(ANI_ObjectAnim(hero), {409, 411, 413, 415}, 2);
    ExpectOneItemRootTrackActions(ANI_ObjectAnim(hero), {410, 412, 414, 416});
    // The soldiers' sight rays meet the hero's body (the test that lets them take turns).
    MATH_tdst_Vector heroAt{};
    AI_EvalFunc_OBJPosGet_C(hero, &heroAt);
    const MATH_tdst_Vector eye{heroAt.x + 2.5f, heroAt.y, heroAt.z + 0.5f}, toHim{-2.5f, 0.0f, 0.5f};
    OBJ_tdst_GameObject *looker = ObjectOfKey(mkdemo::kDemoSoldierTemplateKeys[0]);
    EXPECT_EQ(AI_EvalFunc_COLRayCast_C(looker, &eye, &toHim, -1, 0, 0, 1), hero) << "a ray meets his body";
    // The camera probes its way out from 1.5 m above him: from there nothing of his body is in the way.
    const MATH_tdst_Vector probe{heroAt.x + 0.1f, heroAt.y, heroAt.z + 1.5f}, outward{0.9f, 0.0f, 0.0f};
    EXPECT_EQ(AI_EvalFunc_COLRayCast_C(looker, &probe, &outward, -1, 0, 0, 1), nullptr) << "the camera's probe";
    // The hero's blade search sweeps his sword from the matrix its zone set kept.
    OBJ_tdst_GameObject *blade = ObjectOfKey(mkdemo::kDemoHeroSwordKey);
    ASSERT_NE(blade, nullptr);
    EXPECT_TRUE(blade->ul_IdentityFlags & OBJ_C_IdentityFlag_ZoneSetB);
    const COL_tdst_ZoneSet *kept = COL_ZoneSetOf(blade);
    ASSERT_NE(kept, nullptr);
    EXPECT_NE(kept->pst_MatrixCopy, nullptr);
    std::vector<uint32_t> tracks(std::begin(Enemy_C_ActionTrackKeys), std::end(Enemy_C_ActionTrackKeys));
    tracks.insert(tracks.end(), {CombatActor::C_OrderTrackKind1, CombatActor::C_OrderTrackKind2,
                                 CombatActor::C_OrderTrackKind3});
    for (uint32_t track : tracks) {
        const uint32_t word = AI_ResolveReference('\'', track);
        ASSERT_TRUE(word != track && word != AI_C_RefNotLoaded) << std::hex << "track 0x" << track;
        EXPECT_NE(Mem_WordTo<AI_tdst_Function>(word)->pfn_Native, nullptr) << std::hex << "track 0x" << track;
    }
}

// The soldiers' side of the hero's blows. His sight ray holds a target whose
// body's surface is an actor's (54): on any other it turns to another target
// every frame, and his blows go wide. A blow takes life (without the keep-life
// word it restores it), and the blow that empties it is fatal (without the
// window check he would go on without life); a soldier blocks again only
// after two hits, and after two blocks in a row he is open (without these
// limits he blocks every blow). Every blow the hero's sword button chooses at
// a target in reach is in his kit, the one at a staggered target too, which
// every landed blow leaves.
constexpr uint8_t kActorBodySurface = 54;
TEST_F(DemoScript, theHerosBlowsFindTheSoldiersAndTheirGuardLetsSomeThrough) {
    ASSERT_NE(StartDemo(datakit::ScriptLayout::Speed, false), nullptr);
    for (uint32_t key : mkdemo::kDemoSoldierTemplateKeys) {
        SCOPED_TRACE(key);
        OBJ_tdst_GameObject *soldier = ObjectOfKey(key);
        ASSERT_NE(soldier, nullptr);
        const COL_tdst_ColMap *map = COL_MapOf(soldier);
        ASSERT_TRUE(map && map->uc_NbCobs == 1);
        const COL_tdst_Material *body = COL_GetMaterialRecord(map->dpst_Cob[0], nullptr);
        ASSERT_NE(body, nullptr) << "the body's box has a surface";
        EXPECT_EQ(body->uc_Type, kActorBodySurface) << "what the hero's sight ray holds";
        EXPECT_EQ(body->uw_Id, kActorBodySurface) << "what his wall contacts tell an actor by";

        AI_tdst_Instance *vars = AI_InstanceOf(soldier);
        ASSERT_TRUE(vars && SlotsVellMan::Fits(vars));
        auto ask = [soldier](void (*test)(OBJ_tdst_GameObject *, int32_t *)) {
            int32_t yes = -1;
            test(soldier, &yes);
            return yes;
        };
        struct Case {
            const char *what;
            int32_t hits, blocks;
            bool blocksAgain, open;
        } cases[] = {{"fresh from a block", 0, 1, false, false},
                     {"one hit since", 1, 1, false, false},
                     {"two hits since", 2, 1, true, false},
                     {"two blocks in a row", 2, 2, false, true}};
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            SlotsVellMan::mi_BlockHits(vars) = c.hits;
            SlotsVellMan::mi_BlockCount(vars) = c.blocks;
            EXPECT_EQ(ask(Enemy_fn_MayBlockAgain), c.blocksAgain);
            EXPECT_EQ(ask(Enemy_fn_HasBlockedEnough), c.open);
        }
        constexpr float kBlow = 3.0f;
        SlotsVellMan::mi_Life(vars) = SlotsVellMan::mi_LifeMax(vars);
        SlotsVellMan::mi_DamageMode(vars) = 4;
        SlotsVellMan::mf_DamageAmount(vars) = kBlow;
        Enemy_fn_ApplyDamageMode(soldier);
        EXPECT_EQ(SlotsVellMan::mi_Life(vars), mkdemo::kDemoSoldierLife - int32_t(kBlow)) << "the blow took life";
        struct Fatal {
            int32_t life;
            bool fatal;
        } fatal[] = {{int32_t(kBlow), true}, {0, true}, {mkdemo::kDemoSoldierLife, false}};
        for (const Fatal &f : fatal) {
            SlotsVellMan::mi_Life(vars) = f.life;
            int32_t yes = -1;
            Enemy_fn_TestAttackWindow(soldier, &yes, kBlow);
            EXPECT_EQ(yes, f.fatal) << "a blow of " << kBlow << " at a life of " << f.life;
        }
    }
    OBJ_tdst_GameObject *hero = ObjectOfKey(mkdemo::kDemoHeroKey);
    ASSERT_NE(hero, nullptr);
    const ANI_tdst_Anim *anim = ANI_ObjectAnim(hero);
    ASSERT_NE(anim, nullptr);
    std::vector<int32_t> blows = {597, 604}; // beyond the combo's reach, and at a staggered target
    for (int32_t i = 0; i < 6; ++i) blows.push_back(SlotsVantor::mt_ComboActions(AI_InstanceOf(hero), i));
    for (int32_t blow : blows) EXPECT_NE(ACT_KitAction(anim, uint32_t(blow)), nullptr) << "blow " << blow;
}

} // namespace

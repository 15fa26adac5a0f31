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
#include "GlobalStateLayout.h"
#include "ai/AIreference.h"
#include "ai/AIstruct.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "base/memory/address32.h"
#include "logic/demo/demo_scripts.h"
#include "logic/objects/GlobalMain.h"
#include "logic/objects/LevelFlow.h"
#include "logic/shared/WellKnown.h"
#include "menus/binding/MNU_EngineLinks.h"
#include "menus/frontend/PCMenuManager.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "tools/mkdemo/demo_collision.h"
#include "tools/mkdemo/demo_folder.h"
#include "tools/mkdemo/demo_hero.h"
#include "VantorLayout.h"
#include "logic/hero/VantorRows.h"
#include "tools/mkdemo/demo_level_flow.h"
#include "tools/mkdemo/demo_profiles.h"
#include "tools/mkdemo/demo_script.h"
#include "tools/mkdemo/demo_text.h"
#include "tools/mkdemo/demo_view.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIview.h"
#include "engine/animation/ACTset.h"
#include "engine/animation/ANIbones.h"
#include "engine/collision/COLutil.h"
#include "engine/collision/COLzone.h"
#include "engine/collision/DYNstruct.h"
#include "engine/events/EVEstruct.h"
#include "sdk/INOut/INOjoystick.h"
#include "tools/datakit/wow_start_world.h"

#include <algorithm>
#include <cstring>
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

// Pad 0's first stick scripted for a case, and read (its enable bit set).
class ScriptedStick {
public:
    ScriptedStick() : m_mask(INO_gl_EnableMask) {
        INO_gpst_ScriptedPads = &m_pads;
        INO_gl_EnableMask |= 1 << kStickEnableBit;
    }
    ~ScriptedStick() {
        INO_gpst_ScriptedPads = nullptr;
        INO_gl_EnableMask = m_mask;
    }
    void Set(float x, float y) { m_pads.af_Stick[0][0][0] = x, m_pads.af_Stick[0][0][1] = y; }

private:
    static constexpr int kStickEnableBit = 24;
    INO_tdst_ScriptedPads m_pads{};
    int32_t m_mask;
};

// The view switch leaves view 0 without an object while pad 0's first stick
// rests and, at the first frame that finds it moved, makes the camera view
// 0's object, once, in both layouts.
TEST_F(DemoScript, theViewSwitchHandsViewZeroToTheCameraAtTheFirstStickInput) {
    for (const auto &c : kLayouts) {
        SCOPED_TRACE(c.name);
        ScriptedStick stick;
        ASSERT_NE(StartDemo(c.layout, &c != kLayouts), nullptr);
        OBJ_tdst_GameObject *camera = ObjectOfKey(DEMO_C_ViewCameraKey), *other = ObjectOfKey(mkdemo::kDemoViewKey);
        ASSERT_NE(camera, nullptr);
        ASSERT_NE(other, nullptr);
        const uint32_t errors = AI_gul_ScriptErrorCount;
        for (int frame = 0; frame < 3; ++frame) ENG_OneFrame(nullptr);
        EXPECT_EQ(AI_EvalFunc_VIEWObjectGet_C(DEMO_C_View), nullptr) << "the stick at rest: view 0's own camera";
        stick.Set(0.0f, 0.4f);
        ENG_OneFrame(nullptr);
        EXPECT_EQ(AI_EvalFunc_VIEWObjectGet_C(DEMO_C_View), camera) << "the first stick input";
        AI_EvalFunc_VIEWObjectSet_C(other, DEMO_C_View);
        stick.Set(-0.4f, 0.0f);
        ENG_OneFrame(nullptr);
        EXPECT_EQ(AI_EvalFunc_VIEWObjectGet_C(DEMO_C_View), other) << "only once";
        EXPECT_EQ(AI_gul_ScriptErrorCount, errors);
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
        for (int action : {1, 2, 3, 4, 5, 6, 7, 11, 14}) {
            const ACT_tdst_Action *a = ACT_KitAction(anim, uint32_t(action));
            ASSERT_NE(a, nullptr) << "action " << action;
            ASSERT_EQ(a->uc_NbItems, 1) << "action " << action;
            const EVE_tdst_ListTracks *list = a->dst_Items[0].apst_Lists[0];
            ASSERT_NE(list, nullptr) << "action " << action;
            EXPECT_EQ(list->pst_AllTracks[0].uw_Gizmo, EVE_C_Gizmo_Object) << "a root track, action " << action;
        }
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

} // namespace

// The title map's front page on the menus world: the new-game reset that
// keeps GlobalState's listed words, the pages it owns, the title scene and
// its hand-over to the fade-in, idle and message tracks, the commands (new
// game, level entries, loading, the load list's arrows) and the button
// sequence, and the shutdown that removes what it made.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>

#include "GameInterfaceManagerLayout.h"
#include "GlobalStateLayout.h"
#include "MainMenuPageLayout.h"
#include "MenusLayout.h"
#include "ai/AIfactory.h"
#include "ai/AIinterp.h"
#include "ai/AIsave.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIgfxeffects.h"
#include "ai/builtins/AIobjflags.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORstruct.h"
#include "engine/WORld/WORworld.h"
#include "engine/world_change.h"
#include "logic/interface/MainMenuPage.h"
#include "logic/interface/Menus.h"
#include "logic/shared/AIModel.h"
#include "menus/frontend/PCMenuManager.h"
#include "menus/ingame/CGameMenuManager.h"
#include "menus/ingame/CGameMenuPage.h"
#include "sdk/INOut/INOjoystick.h"
#include "support/log_capture.h"
#include "support/menus_world.h"
#include "support/world_effects.h"

namespace title_page_test {

using T = SlotsMainMenuPage;
using S = SlotsMenus;
using GS = SlotsGlobalState;

// Runs the title page object through its start-ups, start track and commands, with the
// application's links replaced by functions that read these globals. Start must come before any
// command, since it puts the message track on track 0. The start, fade-in and idle tracks follow
// one another on track 1, and waiting for a load takes place on track 3. Results reach the tests
// through GlobalState's words, the page words, the menu manager and the track slots. The fixture
// puts the original links back at the end.
int g_results[6];
int g_playTimeResets;
// The link functions are lambdas without captures, so the clock has to be reached through a
// global. It points at the game time, so real time moves with it in these tests.
const float *g_clock;

// The tracks the tested ones change to, bound by key.
const struct {
    // A track change names its target by key, so each target has to be bound before the change
    // happens.
    uint32_t key;
    AI_tdpfn_Native native;
} kTracks[] = {
    {MainMenuPage_C_FadeInKey, MainMenuPage_FadeInTrack},
    {MainMenuPage_C_MessageTrackKey, MainMenuPage_MessageTrack},
    {MainMenuPage_C_IdleKey, MainMenuPage_IdleTrack},
    {MainMenuPage_C_LoadListKey, MainMenuPage_LoadListTrack},
    {MainMenuPage_C_LoadWaitKey, MainMenuPage_LoadWaitTrack},
};

class TitlePage : public MenusWorld {
protected:
    void SetUp() override {
        MenusWorld::SetUp();
        m_links = ENG_gst_AppLinks;
        for (int &r : g_results) r = 0;
        g_playTimeResets = 0;
        g_clock = &GameTime;
        // Entries outside the six read as 0, which the load track takes as no result yet.
        ENG_gst_AppLinks.pfni_GetOperationResult = [](int entry) { return entry >= 0 && entry < 6 ? g_results[entry] : 0; };
        ENG_gst_AppLinks.pfnv_ResetPlayTime = [] { ++g_playTimeResets; };
        ENG_gst_AppLinks.pfnf_GetRealTimeSeconds = [] { return *g_clock; };
        for (const auto &track : kTracks) BindFunction(track.key, track.native);
        // The menus model's own construction first: its conditions, sounds and back action.
        M()->apst_TrackFunction[1] = Bound(Menus_C_StartUpTrackKey);
        M()->apst_TrackNode[1] = AI_NativePosition();
        Frame();
        page = ModelObject<T>(0);
        Frame(); // the new object's first pass starts its instance
        S::mi_StorageReady(M()) = 1;
    }
    void TearDown() override {
        // Some tests point this at a manager on their own stack, so it must not outlast them.
        g_pPCMenuManager = nullptr;
        ENG_gst_AppLinks = m_links;
        MenusWorld::TearDown();
    }
    AI_tdst_Instance *P() const { return AI_InstanceOf(page); }
    AI_tdst_Function *PageTrack(int track) const { return P()->apst_TrackFunction[track]; }
    void RunOnce(AI_tdpfn_Native native, int track = 1) {
        P()->apst_TrackFunction[track] = NativeFunction(native);
        // Function and node are set together, so the track starts at the beginning of the native
        // function. By the time this returns, that function has run once and may already have put
        // another one in its place.
        P()->apst_TrackNode[track] = AI_NativePosition();
        Frame();
    }
    // The start-ups, then the start track on track 1 and the message track it puts on track 0.
    void Start() {
        RunOnce(MainMenuPage_StartUp1);
        RunOnce(MainMenuPage_StartUp2);
        RunOnce(MainMenuPage_StartTrack);
    }
    void Command(int32_t kind, int32_t parameter) {
        // The message is taken in the frame that follows, by the message track on track 0.
        Inject(page, Menus_C_CommandMessage, kind, parameter);
        Frame();
    }

    OBJ_tdst_GameObject *page = nullptr;

private:
    ENG_tdst_AppLinks m_links{};
};

TEST_F(TitlePage, theNewGameResetKeepsTheListedWordsAndFillsTheLevelTable) {
    // The reset works on the world's AI instance, so GlobalState's is put there for the start-up
    // and taken out again below.
    WOR_gpst_WorldAIInstance = G();
    // Each kept word gets its own value, so a word restored into another's place would be noticed
    // as well as one that is lost.
    for (int32_t word : MainMenuPage_C_KeptWords) GS::i32(G(), uint32_t(word)) = 100 + word;
    GS::mi_Equipment(G()) = 5;
    AI_tdst_FactoryData *record = nullptr;
    AI_Factory_Create(77, &record);
    // Finding the record first gives the later check its meaning: its absence can then only come
    // from the start-up.
    ASSERT_EQ(AI_Factory_Find(77, &record), 1);
    RunOnce(MainMenuPage_StartUp1);
    EXPECT_EQ(AI_Factory_Find(77, &record), 0) << "the factory's key map is cleared";
    WOR_gpst_WorldAIInstance = nullptr;
    // The options word (63) is packed before the reset and unpacked after it.
    for (int32_t word : MainMenuPage_C_KeptWords) {
        if (word == 63) continue;
        EXPECT_EQ(GS::i32(G(), uint32_t(word)), 100 + word) << word;
    }
    EXPECT_EQ(GS::mi_Equipment(G()), 0) << "a word not kept starts afresh";
    EXPECT_EQ(T::ai_MapKeys(P(), 125), int32_t(MainMenuPage_C_NewGameMap));
    EXPECT_EQ(T::ai_EntryKeys(P(), 125), -1);
    EXPECT_EQ(T::ai_MapKeys(P(), 1), int32_t(0x2200b528));
    EXPECT_EQ(T::ai_EntryKeys(P(), 2), int32_t(0x2200cb5b));
    EXPECT_EQ(T::ai_MapKeys(P(), 40), 0) << "entries the data does not give have no map";
    EXPECT_EQ(T::mi_TextsFile(P()), int32_t(0x0b0041d2));
    EXPECT_EQ(PageTrack(1), nullptr);
}

TEST_F(TitlePage, theStartSetsTheSceneAndHandsOverToTheFadeInAndMessageTracks) {
    OBJ_tdst_GameObject *viewpoint = NativeObject({});
    T::mo_Viewpoint(P()) = AIModel_Ref(viewpoint);
    Start();
    Frame(); // the menus object takes message 111
    EXPECT_EQ(S::mo_PageOwner(M()), AIModel_Ref(page));
    EXPECT_EQ(PageTrack(0), Bound(MainMenuPage_C_MessageTrackKey));
    EXPECT_EQ(PageTrack(1), Bound(MainMenuPage_C_FadeInKey));
    EXPECT_EQ(SlotsGameInterfaceManager::mi_Deactivations(AI_InstanceOf(hud)), 1);
    // This camera flag is set for as long as the title scene lasts; the new game command clears it
    // again.
    EXPECT_NE(AI_EvalFunc_OBJControlFlagsGet_C(camera) & 0x400000, 0);
    EXPECT_EQ(Track(2), Bound(Menus_C_FrameTrackNoPauseKey)) << "message 111 reached the menus object";
    const int32_t owner = int32_t(AIModel_Ref(page));
    // The pages sample what the start built. Each must carry the page object's reference as owner,
    // which is also how the shutdown finds what to remove.
    for (int32_t handle : {T::mi_MainPage(P()), T::mi_LoadPage(P()), T::mi_IdlePage(P()), T::mi_FirstMapPage(P())}) {
        const CGameMenuPage *built = Manager().Page(handle, "test");
        ASSERT_NE(built, nullptr);
        EXPECT_EQ(built->m_owner, owner) << "the front end's commands come to the page object";
    }
}

TEST_F(TitlePage, afterTheFadeInTheIdleTrackOpensItsPage) {
    Start();
    for (int i = 0; i < 7; ++i) Frame();
    EXPECT_EQ(PageTrack(1), Bound(MainMenuPage_C_IdleKey));
    // The idle track has only been put in place so far. It needs a frame of its own to open the
    // page.
    Frame();
    EXPECT_EQ(Manager().Top(), Manager().Page(T::mi_IdlePage(P()), "test"));
    EXPECT_EQ(S::mi_TitleIdle(M()), 1);
}

TEST_F(TitlePage, afterQuittingALevelTheFadeInOpensTheMainPageAndClearsTheFlag) {
    // This flag alone decides the outcome: with it the fade-in opens the main page and track 1
    // ends, without it the idle track follows.
    GS::mi_QuitToTitle(G()) = 1;
    Start();
    for (int i = 0; i < 8; ++i) Frame();
    EXPECT_EQ(GS::mi_QuitToTitle(G()), 0);
    EXPECT_EQ(Manager().Top(), Manager().Page(T::mi_MainPage(P()), "test"));
    EXPECT_EQ(PageTrack(1), nullptr);
}

TEST_F(TitlePage, theFrontEndsNewGameBringsTheCameraBackAndTellsTheObjects) {
    OBJ_tdst_GameObject *a = NativeObject({}), *b = NativeObject({});
    T::mo_NewGameTargetA(P()) = AIModel_Ref(a);
    T::mo_NewGameTargetB(P()) = AIModel_Ref(b);
    Start();
    ASSERT_NE(AI_EvalFunc_OBJControlFlagsGet_C(camera) & 0x400000, 0);
    Command(999, 0);
    Frame(); // the menus object takes message 110
    EXPECT_EQ(AI_EvalFunc_OBJControlFlagsGet_C(camera) & 0x400000, 0);
    // The search gives the message's position in the queue, or a negative number when it is not
    // there.
    EXPECT_GE(AI_EvalFunc_MSGFind_C(a, Menus_C_InterfaceOnMessage, -1), 0);
    EXPECT_GE(AI_EvalFunc_MSGFind_C(b, Menus_C_InterfaceOnMessage, -1), 0);
    EXPECT_EQ(Track(2), Bound(Menus_C_FrameTrackKey)) << "message 110 reached the menus object";
    EXPECT_EQ(g_playTimeResets, 1);
    EXPECT_EQ(S::mi_TitleIdle(M()), 0);
}

TEST_F(TitlePage, levelEntriesChangeToTheirMapOrAreTraced) {
    Start();
    Command(1001, 125);
    EXPECT_EQ(GS::mi_CheckpointMap(G()), MainMenuPage_C_NewGameMap);
    EXPECT_EQ(GS::mi_CheckpointEntry(G()), -1);
    EXPECT_EQ(g_playTimeResets, 1);

    // The value 7 is a marker: a rejected entry must leave it alone, and command 32 below must
    // replace it.
    GS::mi_CheckpointMap(G()) = 7;
    // Entry 60 has no map in the table, so the command ends with a trace, and neither the
    // checkpoint nor the play time is touched.
    Command(1001, 60);
    EXPECT_STREQ(AIModel_LastTrace(), "MainMenuPage: no map for this level entry");
    EXPECT_EQ(GS::mi_CheckpointMap(G()), 7u);
    EXPECT_EQ(g_playTimeResets, 1);

    Command(32, 0);
    EXPECT_EQ(GS::mi_CheckpointMap(G()), MainMenuPage_C_NewGameMap);
    EXPECT_NE(GS::mi_StartFlags(G()) & 0x10000000, 0);
}

// The arrows the load list track shows (rows display slots 0 and 1): it ran.
bool ListShown() {
    uint32_t flags = 0;
    for (int32_t slot : {0, 1})
        if (const EffectAnimator *object = WorldEffectSlot(82, slot)) flags |= object->ul_Flags;
    return flags != 0;
}
void HideList(OBJ_tdst_GameObject *page) {
    // No flag is set and all are cleared, so a flag found later must come from a new run of the
    // list track.
    for (int32_t slot : {0, 1}) AI_EvalFunc_GFXAnimatorFlagsSetMask_C(page, 82, slot, 0, ~0u);
}

TEST_F(TitlePage, theLoadListsArrowsMoveTheCursorWithinTheTenSlots) {
    Start();
    const int32_t list = T::mi_LoadListElement(P());
    struct Case {
        int32_t cursor, parameter, after;
    } cases[] = {{0, list, 1}, {9, list, 9}, {5, -list, 4}, {0, -list, 0}, {3, 77, 3}};
    // The list element as parameter moves the cursor down and its negative moves it up. The cursor
    // stays within 0 to 9, and a parameter that is neither, such as 77, does nothing.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.cursor << " " << c.parameter);
        T::mi_Cursor(P()) = c.cursor;
        HideList(page);
        Command(2, c.parameter);
        // The list track shows its arrows a frame after the command, so one more frame is needed
        // before looking.
        Frame();
        EXPECT_EQ(T::mi_Cursor(P()), c.after);
        EXPECT_EQ(ListShown(), c.after != c.cursor) << "the list is shown again only when the cursor moved";
    }
    // With the element 0 both arrows match: down and back up, no change.
    T::mi_LoadListElement(P()) = 0;
    T::mi_Cursor(P()) = 4;
    HideList(page);
    Command(2, 0);
    Frame();
    EXPECT_EQ(T::mi_Cursor(P()), 4);
    EXPECT_FALSE(ListShown());
}

TEST_F(TitlePage, aLoadRestoresAndChangesToTheSavedMapOrWaitsForTheFailureBox) {
    Start();
    Command(21, 6);
    EXPECT_EQ(T::mi_Cursor(P()), 6);
    EXPECT_EQ(PageTrack(3), Bound(MainMenuPage_C_LoadWaitKey));
    // The result for the load is still 0 here, so the wait track has to stay.
    Frame();
    EXPECT_EQ(PageTrack(3), Bound(MainMenuPage_C_LoadWaitKey)) << "no result yet: waits";
    GS::mi_CheckpointMap(G()) = 0x0b00a848;
    AI_gst_SaveBlock.ul_PlayTime = 0;
    AI_gst_SaveBlock.ul_PoolBytes = 0;
    // GlobalState's first word (the checkpoint entry) marked saved: the load puts it back.
    AI_tdst_VarDescriptor &first = AI_InstanceOf(state)->pst_Model->pst_VarsDesc->pst_Descriptors[0];
    // Marking just this word as a single saved value makes the first four bytes of the saved
    // variables belong to it.
    first.ul_Shape = 1;
    first.uw_Flags |= AI_C_VarFlag_Saved;
    const int32_t savedEntry = 12;
    std::memcpy(AI_gst_SaveBlock.auc_Vars, &savedEntry, sizeof savedEntry);
    // The current entry differs from the saved 12, so reading 12 afterwards proves that the load
    // wrote it.
    GS::mi_CheckpointEntry(G()) = 5;
    // Result 1 means the load succeeded; the 2 used further down means it failed.
    g_results[3] = 1;
    Frame();
    EXPECT_EQ(PageTrack(3), Bound(MainMenuPage_C_LoadWaitKey)) << "half a second first";
    for (int i = 0; i < 10 && PageTrack(3); ++i) Frame();
    EXPECT_EQ(PageTrack(3), nullptr);
    EXPECT_EQ(GS::mi_CheckpointMap(G()), 0x0b00a848u);
    EXPECT_EQ(GS::mi_CheckpointEntry(G()), 12);

    PCMenuManager frontEnd;
    g_pPCMenuManager = &frontEnd;
    g_results[3] = 2;
    Command(21, 1);
    Frame();
    EXPECT_TRUE(frontEnd.m_bMessageBoxOpen) << "the front end's failure box";
    EXPECT_EQ(PageTrack(3), Bound(MainMenuPage_C_LoadWaitKey));
    // The manager is a local of this test, so the global must let go of it before it is destroyed.
    g_pPCMenuManager = nullptr;
}

// A save that loads whole but whose map key is a "none" word leaves nowhere
// to go on: it is refused as damaged, in the log and with the failure box,
// and no map change starts.
TEST_F(TitlePage, aLoadedGameWhoseMapKeyNamesNoMapIsRefusedWithTheFailureBox) {
    Start();
    // The refusal is written back as result 2, the same as a failed load. The wait track then
    // opens the box by its usual failure path in the next frame.
    ENG_gst_AppLinks.pfnv_RefuseLoadedGame = [] { g_results[3] = 2; };
    Command(21, 6);
    GS::mi_CheckpointMap(G()) = -1;
    AI_gst_SaveBlock.ul_PoolBytes = 0;
    // The result is set only after the command and the bad map key, so the first frame that sees a
    // finished load also sees the key.
    g_results[3] = 1;
    LogCapture log;
    Frame();
    EXPECT_NE(log.Text().find("[Error] The loaded game is refused: its map key FFFFFFFF names no map"),
              std::string::npos)
        << log.Text();
    EXPECT_EQ(g_results[3], 2) << "recorded as a failed load";
    PCMenuManager frontEnd;
    g_pPCMenuManager = &frontEnd;
    Frame();
    EXPECT_TRUE(frontEnd.m_bMessageBoxOpen) << "the front end's failure box";
    g_pPCMenuManager = nullptr;
    // Ten frames go past the half second a good load waits, so a map change that was merely
    // delayed would show up too.
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(GS::mi_CheckpointMap(G()), -1) << "no map change";
}

TEST_F(TitlePage, eightSequencePressesWithButtonTenHeldChangeMapAndAGapRestarts) {
    Start();
    P()->apst_TrackFunction[1] = nullptr; // no page opens: the sequence is watched only without one
    const auto press = [&](int32_t step) {
        // Button 10 is held in both words and through both frames, while the step's button is down
        // for the first frame only. Letting it go in between makes the same button twice in a row
        // count as two presses.
        INO_ButtonMask = {(1u << 10) | (1u << uint32_t(T::ai_SequenceButtons(P(), step))), 1u << 10};
        Frame();
        INO_ButtonMask = {1u << 10, 1u << 10};
        Frame();
    };
    for (int32_t step = 0; step < 4; ++step) press(step);
    EXPECT_EQ(T::mi_SequencePosition(P()), 4);
    // The four steps made so far are lost, since 1.6 s is more than the 1.5 s allowed. All eight
    // must then be pressed again from the first.
    GameTime += 1.6f;
    Frame();
    EXPECT_EQ(T::mi_SequencePosition(P()), 0) << "a gap of more than 1.5 s starts again";
    for (int32_t step = 0; step < 8; ++step) press(step);
    EXPECT_EQ(GS::mi_CheckpointMap(G()), MainMenuPage_C_SequenceMap);
    EXPECT_EQ(GS::mi_CheckpointEntry(G()), MainMenuPage_C_SequenceEntry);
    EXPECT_EQ(T::mi_SequencePosition(P()), 0);
}

TEST_F(TitlePage, theShutdownLeavesNothingOfTheObject) {
    Start();
    const int32_t owner = int32_t(AIModel_Ref(page));
    size_t built = 0;
    // The list can hold null entries, so these are skipped before the owner is read.
    for (const CGameMenuPage *made : Manager().m_pages) built += made && made->m_owner == owner;
    // Without pages to begin with, the zero counts after the shutdown would prove nothing.
    ASSERT_GT(built, 5u);
    RunOnce(MainMenuPage_Shutdown);
    size_t pages = 0, items = 0;
    for (const CGameMenuPage *left : Manager().m_pages) pages += left && left->m_owner == owner;
    for (const CGameMenuItem *left : Manager().m_items) items += left && left->m_owner == owner;
    EXPECT_EQ(pages, 0u);
    EXPECT_EQ(items, 0u);
    // The page object itself is still there with its old handle, but the handle no longer leads to
    // a page.
    EXPECT_EQ(Manager().Page(T::mi_MainPage(P()), "test"), nullptr);
}

} // namespace title_page_test

// The interface's save-point, save and quit flows on the menus world, with
// a front-end manager whose answer the test sets and shell links that record
// the save: opening the box, its buttons, the confirmation, the save and its
// result, the console save list, and the quit box.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "GlobalLayout.h"
#include "GlobalStateLayout.h"
#include "MenusLayout.h"
#include "ai/AIsave.h"
#include "ai/AItime.h"
#include "ai/builtins/AIoverlay.h"
#include "engine/WORld/WORworld.h"
#include "engine/world_change.h"
#include "logic/interface/Menus.h"
#include "logic/interface/MenusSaveFlows.h"
#include "logic/shared/AIModel.h"
#include "menus/frontend/PCMenuManager.h"
#include "menus/ingame/CGameMenuManager.h"
#include "support/menus_world.h"
#include "support/world_effects.h"

namespace menus_save_flows_test {

using S = SlotsMenus;
using GS = SlotsGlobalState;

// One recorded write to a save slot. The code and the value are copied out of the save block
// during the call, so the checks do not depend on what the block holds later.
struct SaveCall {
    int slot;
    uint32_t position, code, value;
};
// The link functions are lambdas without captures and cannot reach the fixture's members, so the
// state they share with the tests lives at namespace scope. SetUp resets it, or one test's saves
// would count in the next.
std::vector<SaveCall> g_saves;
bool g_saveOk = true;
// One result per operation entry: 0 means none yet, 1 success and 2 failure. Code that polls an
// entry keeps waiting while it reads 0.
int g_results[6];

class MenusSaveFlows : public MenusWorld {
protected:
    void SetUp() override {
        // The base set-up comes first because the menus object and its instance, used further
        // down, belong to that world. The real links are then kept aside before any of them is
        // replaced.
        MenusWorld::SetUp();
        m_links = ENG_gst_AppLinks;
        g_saves.clear();
        g_saveOk = true;
        for (int &r : g_results) r = 0;
        g_results[4] = g_results[5] = 1; // the storage is ready, as the shell always says
        ENG_tdst_AppLinks &links = ENG_gst_AppLinks;
        links.pfnb_SaveGame = [](int slot, uint32_t position, const void *block, uint32_t) {
            const auto *save = static_cast<const AI_tdst_SaveBlock *>(block);
            g_saves.push_back({slot, position, save->ul_SavePoint, save->ul_CallerValue});
            return g_saveOk;
        };
        links.pfnv_SetOperationResult = [](int entry, bool ok) { g_results[entry] = ok ? 1 : 2; };
        // An entry outside 0 to 5 reads as having no result, which keeps a stray index from
        // reading past the array.
        links.pfni_GetOperationResult = [](int entry) { return entry >= 0 && entry < 6 ? g_results[entry] : 0; };
        g_pPCMenuManager = &m_frontEnd;
        S::mi_SavePage(M()) = NewPage();
    }
    void TearDown() override {
        // The global pointer refers to a member of this fixture and would dangle once the fixture
        // is destroyed, so it is cleared here. The links are restored before the base world is
        // taken down.
        g_pPCMenuManager = nullptr;
        ENG_gst_AppLinks = m_links;
        MenusWorld::TearDown();
    }
    // The front end's answer to the box on screen.
    void Answer(int answer) {
        m_frontEnd.SetResultKind(E_RESULT_VALUE);
        m_frontEnd.SetResultValue(answer);
    }
    // Frames until the box state leaves its negative steps (at most two seconds).
    void RunBoxSteps() {
        // The loop ends at 0, when no box is left, as well as at a positive id, when a box shows.
        // If the limit is reached the state is still negative, and the caller's own check reports
        // it.
        for (int frames = 0; S::mi_BoxState(M()) < 0 && frames < 40; ++frames) Frame();
    }
    int Paused() const { return AI_gi_TimePauseCount; }
    static int32_t MessageSlot() { return Manager().m_currentSlot; }
    static uint16_t MessageId() { return Manager().m_currentMessageId; }
    // Opens the box for the id and runs the sequence until it shows.
    void ShowBox(int32_t a, int32_t b) {
        SaveGameMessageBox_fn_Open(menus, a, b);
        RunBoxSteps();
        // A failed ASSERT in a helper leaves just the helper; the calling test goes on, so its
        // later checks may fail as well.
        ASSERT_GT(S::mi_BoxState(M()), 0) << "the box shows";
    }

    // Saving through the box and the save page with the save's outcome: the
    // stage it ends on, and the game resumed.
    void SaveThroughTheBox(bool ok) {
        AI_tdst_Instance *m = M();
        GS::mi_OptionsWord(G()) = 0x1234;
        g_saveOk = ok;
        // The count is taken before the box opens, since opening adds a pause of its own that the
        // end of the flow must release.
        const int paused = Paused();
        ShowBox(24, 4);
        // Answer 1 is the save button. The next frame reads it, clears the box state and opens the
        // save page, with the pause menu marked open.
        Answer(1);
        Frame();
        EXPECT_EQ(S::mi_BoxState(m), 0);
        EXPECT_EQ(Manager().Top(), Manager().Page(S::mi_SavePage(m), "test")) << "the save page";
        EXPECT_EQ(S::mi_PauseMenuOpen(m), 1);
        g_pPCMenuManager = nullptr; // the result box closes at once
        // The 3 sent with the command is the slot picked on the save page; it must arrive
        // unchanged in the recorded save.
        Send(20, 3);
        for (int frames = 0; Track(3) && frames < 5; ++frames) Frame();
        ASSERT_EQ(g_saves.size(), 1u);
        EXPECT_EQ(g_saves[0].slot, 3);
        // The save point's id is built from the two numbers given to the box: 24 * 10 + 4 = 244.
        EXPECT_EQ(g_saves[0].code, 244u);
        EXPECT_EQ(g_saves[0].value, uint32_t(GS::mi_OptionsWord(G()))) << "the options word rides along";
        EXPECT_EQ(S::mi_SaveStage(m), ok ? 2 : 3) << "a failed save is no save made";
        EXPECT_EQ(Track(3), nullptr);
        RunBoxSteps();
        EXPECT_EQ(S::mi_BoxState(m), 0);
        EXPECT_EQ(Paused(), paused) << "the game resumed";
    }

    PCMenuManager m_frontEnd;

private:
    ENG_tdst_AppLinks m_links{};
};

TEST_F(MenusSaveFlows, openingWhileAMessageShowsIsRefusedWithoutAPause) {
    // An open page is enough to make the box refuse. The refusal has to come before the pause and
    // the stage change, since nothing would undo them later.
    AI_EvalFunc_OVLPageOpen_C(NewPage(), 0, 1);
    const int paused = Paused();
    SaveGameMessageBox_fn_Open(menus, 5, 7);
    EXPECT_STREQ(AIModel_LastTrace(), "SaveGameMessageBox cannot open if menu is already on");
    EXPECT_EQ(Paused(), paused);
    EXPECT_EQ(S::mi_SaveStage(M()), 0);
    EXPECT_EQ(S::mi_BoxState(M()), 0);
}

TEST_F(MenusSaveFlows, plainIdsFadeOutFirstAndOfferTwoButtonsVisionIdsAThird) {
    // The id is a * 10 + b, so 5 and 7 give 57, and 10 and 0 give 100. Id 100 starts at step -3
    // with its fade already made and gets the three-button box; the others start at -7 and get two
    // buttons.
    struct Case {
        int32_t a, b, id, firstState, fadeAtOnce, messageSlot;
    } cases[] = {{5, 7, 57, -7, 0, 2}, {24, 4, 244, -7, 0, 2}, {10, 0, 100, -3, 1, 3}, {0, 0, 0, -7, 0, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        AI_EvalFunc_GFXEffectDestroy_C(nullptr, 14); // the last case's fade
        const int paused = Paused();
        SaveGameMessageBox_fn_Open(menus, c.a, c.b);
        EXPECT_EQ(Paused(), paused + 1);
        EXPECT_EQ(S::mi_SavePointId(M()), c.id);
        EXPECT_EQ(S::mi_SaveStage(M()), 1);
        EXPECT_EQ(S::mi_BoxState(M()), c.firstState);
        EXPECT_EQ(WorldEffect(14) != nullptr, c.fadeAtOnce == 1) << "the fade of key 14 at once";
        RunBoxSteps();
        EXPECT_EQ(S::mi_BoxState(M()), MessageId()) << "the box's message id";
        EXPECT_EQ(MessageSlot(), c.messageSlot) << "slot 3 holds the three-button box";
        // The box is taken down by hand: the pause is released, the state cleared and the message
        // closed. Without that the next case would be refused, because a message would still be
        // showing.
        Interface_fn_ResumeGame(menus);
        S::mi_BoxState(M()) = 0;
        OVL_CloseMessage();
    }
}

TEST_F(MenusSaveFlows, savingOpensTheSavePageWritesTheSlotAndEndsOnTheResultBox) { SaveThroughTheBox(true); }

TEST_F(MenusSaveFlows, aFailedSaveEndsTheSameWayButIsNoSaveMade) { SaveThroughTheBox(false); }

TEST_F(MenusSaveFlows, replayingTheVisionPlaysItsMovieAndShowsTheBoxAgain) {
    ShowBox(12, 3);
    // The third button exists just on the three-button box. It moves the state to -1, so the same
    // box returns after a short step and the id 123 is kept.
    Answer(3);
    Frame();
    EXPECT_EQ(S::mi_BoxState(M()), -1);
    RunBoxSteps();
    EXPECT_GT(S::mi_BoxState(M()), 0) << "the box again";
    EXPECT_EQ(MessageSlot(), 3);
    EXPECT_EQ(S::mi_SavePointId(M()), 123);
}

TEST_F(MenusSaveFlows, notSavingAsksAndBackShowsTheSameBoxAgain) {
    ShowBox(5, 7);
    const uint16_t first = MessageId();
    Answer(2);
    Frame();
    // While the confirmation is up, the box state is 0 and the other field holds its message id.
    // The two fields tell which of the boxes the next answer belongs to.
    EXPECT_EQ(S::mi_BoxState(M()), 0);
    EXPECT_EQ(S::mi_NoSaveBox(M()), MessageId()) << "the confirmation box";
    EXPECT_NE(MessageId(), first);
    // The same answer has another meaning now: 2 declined the save on the first box, and on the
    // confirmation it goes back.
    Answer(2);
    Frame();
    EXPECT_EQ(S::mi_NoSaveBox(M()), 0);
    EXPECT_GT(S::mi_BoxState(M()), 0) << "the save-point box again";
    EXPECT_EQ(S::mi_SavePointId(M()), 57);
    EXPECT_EQ(MessageSlot(), 2);

    // This count includes the pause held by the box on screen. Declining with 2 and confirming
    // with 1 must release it, but not before the closing steps that start at -5 have run.
    const int paused = Paused();
    Answer(2);
    Frame();
    Answer(1);
    Frame();
    EXPECT_EQ(S::mi_SaveStage(M()), 0);
    EXPECT_EQ(S::mi_BoxState(M()), -5);
    RunBoxSteps();
    EXPECT_EQ(Paused(), paused - 1) << "left without saving: resumed";
}

TEST_F(MenusSaveFlows, answersThatAreNoButtonAreTracedAndTakenAsTheSecond) {
    struct Case {
        int answer;
        const char *save, *confirm, *quit;
    } cases[] = {
        {0x10000, "fn_SaveGameProcess: No MessageBox", "fn_ConfirmNoSaveMBProcess: No MessageBox",
         "fn_ConfirmQuitMBProcess: No MessageBox"},
        {0x20000, "fn_SaveGameProcess: Wrong MessageBox", "fn_ConfirmNoSaveMBProcess: Wrong MessageBox",
         "fn_ConfirmQuitMBProcess: Wrong MessageBox"},
        {7, "fn_SaveGameProcess: Error", "fn_ConfirmNoSaveMBProcess: Error", "fn_ConfirmQuitMBProcess: Error"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        // The id is set and the box shown directly, without the opening sequence, so the process
        // functions can be called one after another with no frames between them.
        S::mi_SavePointId(M()) = 57;
        SaveGameMessageBox_fn_Show(menus);
        Answer(c.answer);
        fn_SaveGameProcess(menus);
        EXPECT_STREQ(AIModel_LastTrace(), c.save);
        EXPECT_NE(S::mi_NoSaveBox(M()), 0) << "as do not save: the confirmation";
        Answer(c.answer);
        fn_ConfirmNoSaveMBProcess(menus);
        EXPECT_STREQ(AIModel_LastTrace(), c.confirm);
        EXPECT_EQ(S::mi_NoSaveBox(M()), 0);
        EXPECT_GT(S::mi_BoxState(M()), 0) << "as back: the box again";
        // Any value other than 0 marks the quit box as open. Its second button is the refusal, so
        // a stray answer closes the box and never quits the game.
        S::mi_QuitBox(M()) = 9;
        Answer(c.answer);
        fn_ConfirmQuitMBProcess(menus);
        EXPECT_STREQ(AIModel_LastTrace(), c.quit);
        EXPECT_EQ(S::mi_QuitBox(M()), 0);
        EXPECT_EQ(GS::mi_QuitToTitle(G()), 0) << "the quit box ignores them";
    }
    // An answer of 0 means that the player has not chosen yet. It must leave the box open, unlike
    // the stray values above, which close it.
    Answer(0);
    S::mi_QuitBox(M()) = 9;
    fn_ConfirmQuitMBProcess(menus);
    EXPECT_EQ(S::mi_QuitBox(M()), 9) << "no answer yet";
}

TEST_F(MenusSaveFlows, quittingSetsTheFlagAbortsThePauseAndGoesToTheTitle) {
    Interface_fn_PauseGame(menus);
    S::mi_PauseMenuOpen(M()) = 1; // the quit box is asked from the pause menu
    const int paused = Paused();
    S::mi_QuitBox(M()) = 4;
    Answer(2);
    fn_ConfirmQuitMBProcess(menus);
    EXPECT_EQ(GS::mi_QuitToTitle(G()), 0) << "no: nothing";
    EXPECT_EQ(Paused(), paused);
    // The refused box has been dealt with, so the field is set again before the second answer is
    // tried.
    S::mi_QuitBox(M()) = 4;
    Answer(1);
    fn_ConfirmQuitMBProcess(menus);
    EXPECT_EQ(GS::mi_QuitToTitle(G()), 1);
    EXPECT_EQ(S::mi_PauseMenuOpen(M()), 0) << "the pause aborted";
    EXPECT_EQ(GS::mi_CheckpointMap(G()), 0x0e00016cu) << "the title map";
}

TEST_F(MenusSaveFlows, theConsoleSaveListResetsTheInputFillsEmptyRowsAndOpensTheSavePage) {
    for (int row = 0; row < 10; ++row) S::ai_SaveRows(M(), row) = OVL_CreateElement(int32_t(AIModel_Ref(menus)));
    M()->apst_TrackFunction[3] = Bound(Menus_C_SaveListTrackKey);
    Frame();
    EXPECT_EQ(Track(3), Bound(Menus_C_SaveListTrackKey)) << "waits for the storage";
    // The test plays the shell here: entry 2 turning from 0 to 1 lets the waiting track go on. The
    // next frame moves to the fill, and the one after opens the page and starts the watch.
    g_results[2] = 1;
    Frame();
    EXPECT_EQ(Track(3), Bound(Menus_C_SaveListFillTrackKey));
    Frame();
    EXPECT_EQ(Manager().Top(), Manager().Page(S::mi_SavePage(M()), "test"));
    EXPECT_EQ(S::mi_PauseMenuOpen(M()), 1);
    EXPECT_EQ(Track(3), Bound(Menus_C_SaveListWatchTrackKey));
    Frame();
    EXPECT_EQ(Track(3), Bound(Menus_C_SaveListWatchTrackKey)) << "the save page's commands replace it";
}

// No world-level instance loads when the start key names a world: a save
// then carries GlobalState's saved words (its first word marked saved here).
TEST_F(MenusSaveFlows, withoutAWorldInstanceTheSaveCarriesGlobalStatesSavedWords) {
    // This is the condition the test rests on: with a world instance loaded, the save's words
    // would not have to come from GlobalState.
    ASSERT_EQ(WOR_gpst_WorldAIInstance, nullptr);
    AI_tdst_VarDescriptor &first = AI_InstanceOf(state)->pst_Model->pst_VarsDesc->pst_Descriptors[0];
    // The model's first variable is marked as saved, so its value should land at the very start of
    // the block's variable area. The 31 stored next is looked for there.
    first.ul_Shape = 1;
    first.uw_Flags |= AI_C_VarFlag_Saved;
    GS::mi_CheckpointEntry(G()) = 31;
    Menus_fn_StoreOptionsForSave(menus);
    int32_t stored = 0;
    // The area is a plain byte array, so the word is copied out and not read through a cast
    // pointer, which could break alignment or aliasing rules.
    std::memcpy(&stored, AI_gst_SaveBlock.auc_Vars, sizeof stored);
    EXPECT_EQ(stored, 31);
}

} // namespace menus_save_flows_test

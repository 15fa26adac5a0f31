// The in-game pages on pages of the test's own: the pause and the way back
// to the game, quitting to the main menu, the save-point question, the save
// page and the game-over page.
#include "frontend_fixture.h"

#include "menus/library/MNU_List.h"
#include "menus/library/MNU_Text.h"
#include "menus/library/MNU_Util.h"
#include "menus/menus.h"
#include "sdk/INOut/INOjoystick.h"

using namespace frontendtest;

namespace {

constexpr int32_t kGameOwner = 0x3000;

class InGamePages : public FrontEndTest {
protected:
    // Messages go to the owner of the current in-game page, so without this page Sent would stay
    // empty. The text is the title that marks an overlay message as the save question.
    void SetUp() override {
        UsePagePackages();
        OwnedPage(kGameOwner);
        m_game.texts[{MENU_C_OverlayTexts, 8}] = "SAVE?";
    }
    std::vector<MenuMessage> &Sent() { return m_game.objects[kGameOwner].messages; }
    MNU_CFocusable *FocusableOf(const char *name) { return MNU_CUtil::AsFocusable(Find(name)); }
    void Answer(int answer) { m_manager.AnswerMessageBox(answer); }
    // Searches all sounds recorded since the list was last cleared, so a test clears it before
    // asking about a new one.
    bool Played(uint32_t editorId) {
        return std::any_of(m_game.sounds.begin(), m_game.sounds.end(),
                           [&](const PlayedSound &sound) { return sound.editorId == editorId; });
    }
    // The pre-in-game page, then the in-game menu above it once the pause began.
    void Pause() {
        // Two steps of 0.6 s make 1.2 s, which passes the one second the first page waits.
        m_manager.m_bPreInGameMenuDue = true;
        m_manager.ShowPage(P_PreInGameMenu, true, true);
        MNU_PageStack_Update(0.6f);
        MNU_PageStack_Update(0.6f);
    }
};

TEST_F(InGamePages, ThePausePageOpensTheMenuAfterASecondAndContinueResumes) {
    m_manager.m_bPreInGameMenuDue = true;
    m_manager.ShowPage(P_PreInGameMenu, true, true);
    EXPECT_TRUE(m_manager.m_bInGameMenuActive);
    // At 0.9 s the game still runs. The next step brings the total to 1.1 s, and the menu and the
    // pause arrive together.
    MNU_PageStack_Update(0.9f);
    EXPECT_EQ(TopName(), "P_PreInGameMenu");
    EXPECT_EQ(m_engine.pause, 0);
    MNU_PageStack_Update(0.2f);
    EXPECT_EQ(TopName(), "P_InGameMenu");
    EXPECT_EQ(m_engine.pause, 1);
    EXPECT_FALSE(m_manager.m_bPreInGameMenuDue);

    Press("Continue");
    EXPECT_EQ(PageCount(), 0);
    EXPECT_EQ(m_engine.pause, 0);
    EXPECT_FALSE(m_manager.m_bInGameMenuActive);
    EXPECT_TRUE(m_manager.m_bReleaseInGameMenu);
    // The press shows only after a button update, so the update has to come before the check.
    INO_UpdateButtons();
    EXPECT_TRUE(INO_IsButtonJustPressed(0, 9)) << "the resume press reaches the game";
}

TEST_F(InGamePages, QuittingToTheMainMenuWaitsASecondAndSwallowsButtons) {
    Pause();
    Press("MainMenu");
    EXPECT_EQ(m_manager.m_MessageKey, "ConfirmInGameQuit");
    EXPECT_TRUE(Played(0xF00A0003u)) << "quit asked";
    // The voice asking the question counts as sounding until its handle goes, and it would hold
    // back the confirming voice. Clearing the sounds keeps the next check from finding old plays.
    m_game.playing.clear();
    m_game.sounds.clear();
    Answer(E_ANSWER_YES);
    EXPECT_TRUE(Played(0xF00A0004u)) << "quit confirmed";
    EXPECT_EQ(TopName(), "P_InGameMenu");
    EXPECT_EQ(Top()->RemoveCursor(), nullptr) << "the cursor is hidden";
    Press("Continue");
    EXPECT_EQ(TopName(), "P_InGameMenu") << "buttons do nothing meanwhile";
    // The wait is counted from the answer: nothing is sent at 0.5 s, and at 1.1 s the message goes
    // out and the pages close.
    MNU_PageStack_Update(0.5f);
    EXPECT_TRUE(Sent().empty());
    MNU_PageStack_Update(0.6f);
    EXPECT_EQ(Sent(), (std::vector<MenuMessage>{{kGameOwner, 0, 0x0E00016C, 50}}));
    EXPECT_EQ(PageCount(), 0);
    EXPECT_TRUE(m_manager.m_bReleaseInGameMenu);
}

// The last argument of the overlay message decides the course. With 3, ReplayVision is enabled and
// No answers at once; with 1 it is disabled and No asks for confirmation first.
TEST_F(InGamePages, NoOnTheSaveQuestionAnswersTwoAtOnceOnlyWithAllThreeTexts) {
    m_engine.pause = 1;
    MENU_OnOverlayMessage(1, "SAVE?", 3);
    ASSERT_EQ(TopName(), "P_SaveConfirmation");
    EXPECT_TRUE(FocusableOf("ReplayVision")->IsEnabled());
    Press("No");
    EXPECT_EQ(m_manager.GetFrontEndResult(), 2);
    EXPECT_EQ(PageCount(), 0);
    EXPECT_EQ(m_engine.pause, 0);

    // Cleared so that the check after the confirmed No shows that this answer sets it.
    m_manager.m_bReleaseInGameMenu = false;
    MENU_OnOverlayMessage(2, "SAVE?", 1);
    EXPECT_FALSE(FocusableOf("ReplayVision")->IsEnabled());
    Press("No");
    EXPECT_EQ(m_manager.m_MessageKey, "SaveAbortConfirm");
    // Declining the abort leaves the question open and the result at 0, so the polling scripts see
    // no answer yet.
    Answer(E_ANSWER_NO);
    EXPECT_EQ(TopName(), "P_SaveConfirmation");
    EXPECT_EQ(m_manager.GetFrontEndResult(), 0);
    Press("No");
    Answer(E_ANSWER_YES);
    EXPECT_EQ(m_manager.GetFrontEndResult(), 2);
    EXPECT_TRUE(m_manager.m_bReleaseInGameMenu);

    MENU_OnOverlayMessage(3, "SAVE?", 3);
    Press("Yes");
    EXPECT_EQ(m_manager.GetFrontEndResult(), 1);
}

TEST_F(InGamePages, TheSavePageOffersANewSaveAndAsksBeforeOverwriting) {
    m_game.savePoint = 5;
    // 7260 seconds are 121 minutes, which the "%uh%02u" format below shows as 2h01.
    m_game.playTime = 7260;
    m_game.texts[{MENU_C_SavePointNames, 5}] = "Tower";
    m_game.texts[{MENU_C_SavePointNames, 3}] = "Cave";
    m_engine.SetText("P_SaveGame", "EmptySlot", "New save");
    m_engine.SetText("P_SaveGame", "SaveTime", "%uh%02u");
    m_game.saves = {{3, 60, {2026, 1, 0, 1, 0, 0, 0, 0}}};
    m_manager.ShowPage(P_SaveGame, true, true);
    MNU_CList *list = WidgetOf<MNU_CList>("SaveList");
    ASSERT_EQ(list->m_Items.size(), 2u);
    EXPECT_EQ(list->m_Items[0].label, u"New save");
    EXPECT_EQ(list->m_Items[0].value, -1);
    // The page has already made and filled both columns, so AddColumn serves as a lookup here and
    // gives back the index of the existing one.
    const int time = list->AddColumn("Time"), pct = list->AddColumn("Pct");
    EXPECT_EQ(list->m_Items[0].m_Columns.at(size_t(time)).text, u"2h01");
    // The fake answers row + 10, so 14% means that save point 5 was looked up as row 4.
    EXPECT_EQ(list->m_Items[0].m_Columns.at(size_t(pct)).text, u"14%");
    EXPECT_EQ(list->m_Items[1].label, u"Cave");
    EXPECT_EQ(WidgetOf<MNU_CText>("SaveGameDesc")->GetText(), u"Tower");
    EXPECT_FALSE(FocusableOf("Delete")->IsEnabled()) << "row 0 is the new save";

    list->m_iCurrentItem = 1;
    // Setting the current item directly does not touch the buttons or the description. They follow
    // at the next update, which is why a tiny step is enough.
    MNU_PageStack_Update(0.01f);
    EXPECT_TRUE(FocusableOf("Delete")->IsEnabled());
    EXPECT_EQ(WidgetOf<MNU_CText>("SaveGameDesc")->GetText(), u" ");
    Press("Save");
    EXPECT_EQ(m_manager.m_MessageKey, "SaveOverwriteConfirm");
    Answer(E_ANSWER_NO);
    EXPECT_EQ(TopName(), "P_SaveGame");
    EXPECT_EQ(list->m_iCurrentItem, 1) << "the list stays as it was";
    EXPECT_TRUE(Sent().empty());

    list->m_iCurrentItem = 0;
    Press("Save");
    // The parameter is the -1 held by the new-save row as its value, not the row number.
    EXPECT_EQ(Sent(), (std::vector<MenuMessage>{{kGameOwner, 20, -1, 50}}));
    EXPECT_TRUE(m_manager.m_bSaveStarted);
    EXPECT_EQ(PageCount(), 0);
    EXPECT_TRUE(m_game.saveListBuilt) << "the save still needs the list";
}

TEST_F(InGamePages, OverwritingAndBackSendTheirCodes) {
    m_game.saves = {{3, 60, {2026, 1, 0, 1, 0, 0, 0, 0}}, {4, 60, {2026, 1, 0, 2, 0, 0, 0, 0}}};
    MENU_gi_LastOverlayPage = 12;
    m_manager.ShowPage(P_SaveGame, true, true);
    // Row 0 is the new save and the others follow with the latest first, so of two saves row 2 is
    // index 0. The message carries the index in the game's list.
    WidgetOf<MNU_CList>("SaveList")->m_iCurrentItem = 2;
    Press("Save");
    Answer(E_ANSWER_YES);
    EXPECT_EQ(Sent(), (std::vector<MenuMessage>{{kGameOwner, 20, 0, 50}})) << "the older save, index 0";

    Sent().clear();
    m_manager.ShowPage(P_SaveGame, true, true);
    Press("Back");
    // Back reports the last overlay page, here the 12 set at the start, as its parameter.
    EXPECT_EQ(Sent(), (std::vector<MenuMessage>{{kGameOwner, 7, 12, 50}}));
    EXPECT_EQ(PageCount(), 0);
}

TEST_F(InGamePages, GameOverRetriesOrQuitsWithoutReleasingTheMenu) {
    m_manager.ShowPage(P_GameOver, true, true);
    Press("Retry");
    EXPECT_EQ(Sent(), (std::vector<MenuMessage>{{kGameOwner, 6, 0, 50}}));
    Sent().clear();

    m_manager.ShowPage(P_GameOver, true, true);
    Press("Quit");
    EXPECT_EQ(m_manager.m_MessageKey, "ConfirmGameOverQuit");
    Answer(E_ANSWER_YES);
    // This is the same message that quitting from the pause menu sends, but here it goes out with
    // no wait and leaves the release flag unset.
    EXPECT_EQ(Sent(), (std::vector<MenuMessage>{{kGameOwner, 0, 0x0E00016C, 50}}));
    EXPECT_EQ(PageCount(), 0);
    EXPECT_FALSE(m_manager.m_bReleaseInGameMenu);
}

} // namespace

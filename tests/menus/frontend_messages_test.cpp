// The front end's messages to the game, the overlay pages and messages that
// stand for front-end pages, the result the scripts poll, the load and save
// outcomes and the menu sounds.
#include "frontend_fixture.h"

#include "menus/menus.h"

using namespace frontendtest;

namespace {

// Two owners, so a test can show that removing one leaves messages to the other alone.
constexpr int32_t kOwner = 0x1000, kOther = 0x2000;

class FrontEndMessages : public FrontEndTest {
protected:
    // Returns the object's own list, so tests can clear it between steps. Asking for an unknown
    // owner creates an empty object.
    std::vector<MenuMessage> &Sent(int32_t owner) { return m_game.objects[owner].messages; }
    // The overlay texts the titles are compared with.
    void UseOverlayTexts() {
        // Titles are compared as text with these table entries, so the index matters as much as
        // the wording.
        m_game.texts[{MENU_C_OverlayTexts, 0}] = "PAUSE";
        m_game.texts[{MENU_C_OverlayTexts, 4}] = "GAME OVER";
        m_game.texts[{MENU_C_OverlayTexts, 8}] = "SAVE?";
        m_game.texts[{MENU_C_OverlayTexts, 10}] = "SAVE";
        m_game.texts[{MENU_C_OverlayTexts, 17}] = "CHECKPOINT";
        m_game.texts[{MENU_C_OverlayTexts, 19}] = "SAVED";
        m_game.texts[{MENU_C_MainMenuTexts, 0}] = "MAIN";
    }
};

TEST_F(FrontEndMessages, EachSenderPostsItsCodeAndParameterToTheOwnerOfTheCurrentPage) {
    OwnedPage(kOwner);
    // Comes back as the parameter of MENU_SendSaveClosedMsg, whose row below reads 7, 7: the first
    // is the message code, the second this handle.
    MENU_gi_LastOverlayPage = 7;
    // Senders with an argument are wrapped in lambdas that capture nothing, so that all rows fit
    // one function pointer type. Code 2000 is given 5 and expects 1, so its argument is not passed
    // through as it is, unlike the 3 of code 2002.
    const struct {
        int (*send)();
        int32_t code, parameter;
    } kCases[] = {
        {MENU_SendNewGameMsg, 999, 0x0B0044C9},
        {[] { return MENU_SendSpecialLoadMsg(125); }, 1001, 125},
        {MENU_SendCreditsMsg, 2007, 0},
        {MENU_SendQuitMsg, 0, 0x0E00016C},
        {MENU_SendRetryMsg, 6, 0},
        {[] { return MENU_SendLoadGameMsg(3); }, 21, 3},
        {[] { return MENU_SendSaveGameMsg(-1); }, 20, -1},
        {MENU_SendSaveClosedMsg, 7, 7},
        {[] { return MENU_SendOptionMsg2000(5); }, 2000, 1},
        {[] { return MENU_SendOptionMsg2001(0); }, 2001, 0},
        {[] { return MENU_SendOptionMsg2002(3); }, 2002, 3},
        {[] { return MENU_SendOptionMsg2006(1); }, 2006, 1},
    };
    for (const auto &each : kCases) {
        SCOPED_TRACE(each.code);
        // Cleared in each round because a list holding five messages takes no more, and there are
        // more cases than that.
        Sent(kOwner).clear();
        EXPECT_EQ(each.send(), 1);
        EXPECT_EQ(Sent(kOwner), (std::vector<MenuMessage>{{kOwner, each.code, each.parameter, 50}}));
    }
}

TEST_F(FrontEndMessages, WithoutATargetNothingIsSentAndARemovedOwnerIsForgotten) {
    EXPECT_EQ(MENU_SendNewGameMsg(), 0) << "no owner ever";

    OwnedPage(kOwner);
    EXPECT_EQ(MENU_SendNewGameMsg(), 1);
    // Emptying the stack takes away the current page but not the remembered target, so the next
    // message still arrives.
    g_pGameMenuManager->ClearStack();
    EXPECT_EQ(MENU_SendCreditsMsg(), 1) << "the owner of the last current page is remembered";
    EXPECT_EQ(Sent(kOwner).size(), 2u);

    OVL_RemoveOwnerElements(kOther);
    EXPECT_EQ(MENU_SendCreditsMsg(), 1) << "another owner's objects leave the target";
    OVL_RemoveOwnerElements(kOwner);
    EXPECT_EQ(MENU_SendCreditsMsg(), 0);
    // Three messages were taken, one new game and two credits. The refused one left nothing
    // behind.
    EXPECT_EQ(Sent(kOwner).size(), 3u);

    OwnedPage(kOther);
    // The fake reports the count alone, so the limit of five is applied by the sender. Of the
    // capacity field the link uses only the sign.
    m_game.objects[kOther].messages.resize(5);
    EXPECT_EQ(MENU_SendRetryMsg(), 0) << "a full message list takes nothing";
    m_game.objects[kOther].capacity = -1;
    m_game.objects[kOther].messages.clear();
    EXPECT_EQ(MENU_SendRetryMsg(), 0) << "an object without a message list";
}

TEST_F(FrontEndMessages, OverlayPageKindsComeFromTheTitles) {
    UseOverlayTexts();
    // A title must match a whole entry: "PAUSE" is kind 1, but with a trailing space it falls to
    // 4, as empty and null titles do.
    const struct {
        const char *title;
        int kind;
    } kCases[] = {{"SAVE", 3}, {"GAME OVER", 2}, {"MAIN", 0}, {"PAUSE", 1}, {"PAUSE ", 4}, {"", 4}, {nullptr, 4}};
    // Each title gets a handle of its own, 0 to 6, so no case can pass on a kind left by the one
    // before.
    int handle = 0;
    for (const auto &each : kCases) {
        SCOPED_TRACE(each.title ? each.title : "(null)");
        MENU_SetOverlayPageKindFromText(each.title, handle);
        EXPECT_EQ(m_manager.GetOverlayPageKind(handle), each.kind);
        ++handle;
    }
    EXPECT_EQ(m_manager.GetOverlayPageKind(99), 4) << "a handle never told";

    m_game.texts.clear(); // the text files are not loaded: every entry reads ""
    // With the texts gone, the link answers "" for every entry, so a plain comparison would take
    // an empty title for a match.
    MENU_SetOverlayPageKindFromText("", 20);
    EXPECT_EQ(m_manager.GetOverlayPageKind(20), 4) << "an empty title matches no absent entry";
}

TEST_F(FrontEndMessages, AMainMenuOverlayOpensThePageOfTheProfileState) {
    UseDemoMenus();
    UseOverlayTexts();
    MENU_SetOverlayPageKindFromText("MAIN", 5);
    // A selected profile leads to the main menu. Without one the number of profiles decides: some
    // lead to the profile menu, none to creating one.
    const struct {
        bool selected;
        int profiles;
        const char *page;
    } kCases[] = {{true, 1, "P_MainMenu"}, {false, 2, "P_ProfileMenu"}, {false, 0, "P_CreateProfile"}};
    for (const auto &each : kCases) {
        SCOPED_TRACE(each.page);
        // An overlay page opens nothing while another page is up, so each round has to start with
        // an empty stack.
        m_manager.CloseAllPages();
        m_manager.m_bProfileSelected = each.selected;
        m_manager.m_bLoadStarted = m_manager.m_bSaveStarted = true;
        // Repeats one name as often as needed, since the choice of page depends on how many
        // profiles there are.
        m_game.profileNames.assign(size_t(each.profiles), u"Someone");
        MENU_OpenOverlayPage(5);
        EXPECT_EQ(TopName(), each.page);
        EXPECT_EQ(PageCount(), 1);
        m_manager.m_bProfileSelected = each.selected; // the profile pages clear it
        EXPECT_FALSE(m_manager.m_bLoadStarted || m_manager.m_bSaveStarted) << "back from a game";
    }

    // The page from the loop's last case is still open here, and the next checks rely on it.
    MENU_SetOverlayPageKindFromText("PAUSE", 6);
    MENU_OpenOverlayPage(6);
    EXPECT_EQ(MENU_gi_LastOverlayPage, 6);
    EXPECT_EQ(TopName(), "P_CreateProfile") << "with a page up only the handle is kept";

    m_manager.CloseAllPages();
    MENU_OpenOverlayPage(6);
    EXPECT_EQ(TopName(), "P_PreInGameMenu");
    m_manager.CloseAllPages();
    MENU_SetOverlayPageKindFromText("GAME OVER", 7);
    MENU_SetOverlayPageKindFromText("SAVE", 8);
    MENU_OpenOverlayPage(7);
    EXPECT_EQ(TopName(), "P_GameOver");
    m_manager.CloseAllPages();
    MENU_OpenOverlayPage(8);
    EXPECT_EQ(TopName(), "P_SaveGame");
    m_manager.CloseAllPages();
    MENU_OpenOverlayPage(42);
    EXPECT_EQ(PageCount(), 0) << "kind 4 shows nothing";
    EXPECT_EQ(MENU_gi_LastOverlayPage, 42);
}

TEST_F(FrontEndMessages, OverlayMessagesSetTheResultTheScriptsPoll) {
    UseDemoMenus();
    UseOverlayTexts();
    MENU_OnOverlayMessage(1, "SAVE?", 3);
    EXPECT_EQ(m_manager.m_iResultKind, E_RESULT_SAVE_QUESTION);
    EXPECT_TRUE(m_manager.m_bSaveConfirmationComplete);
    EXPECT_EQ(TopName(), "P_SaveConfirmation");
    EXPECT_EQ(m_manager.GetFrontEndResult(), 0);
    // A second question replaces the page of the first. With 2 instead of 3 as the last argument
    // the confirmation no longer counts as complete.
    MENU_OnOverlayMessage(2, "SAVE?", 2);
    EXPECT_FALSE(m_manager.m_bSaveConfirmationComplete);
    EXPECT_EQ(PageCount(), 1) << "shown in place of the top page";

    MENU_OnOverlayMessage(3, "SAVED", 0);
    // "SAVED" has a fixed answer of 1 and needs no page or button.
    EXPECT_EQ(m_manager.m_iResultKind, E_RESULT_VALUE);
    EXPECT_EQ(m_manager.GetFrontEndResult(), 1);

    MENU_OnOverlayMessage(4, "CHECKPOINT", 0);
    EXPECT_EQ(m_manager.m_iResultKind, E_RESULT_ALTERNATE);
    // The counter belongs to the process: find the turn, then it alternates.
    if (m_manager.GetFrontEndResult() == 0) {
        EXPECT_EQ(m_manager.GetFrontEndResult(), 1);
    }
    // The read or reads above end on a 1 in either case, so the next four must start with 0.
    std::vector<int> answers;
    for (int i = 0; i < 4; ++i) answers.push_back(m_manager.GetFrontEndResult());
    EXPECT_EQ(answers, (std::vector<int>{0, 1, 0, 1}));

    MENU_OnOverlayMessage(5, "anything else", 3);
    // An unknown title also wipes the kind and value left by the message before, so scripts do not
    // poll an old answer.
    EXPECT_EQ(m_manager.m_iResultKind, E_RESULT_NONE);
    EXPECT_EQ(m_manager.m_iResultValue, 0);
    EXPECT_EQ(m_manager.GetFrontEndResult(), 0);

    m_game.texts.clear();
    MENU_OnOverlayMessage(6, "", 0);
    EXPECT_EQ(m_manager.m_iResultKind, E_RESULT_NONE) << "an untitled message is no save question";
}

TEST_F(FrontEndMessages, TheAnswerIsKeptAndClosesTheShownOverlayMessage) {
    UseOverlayTexts();
    const int page = OwnedPage(kOwner);
    // The slot is given its page before the message is shown in it, and the message then makes
    // slot 0 the current one.
    OVL_SetSlotPage(0, page);
    OVL_ShowMessage("SAVE?", 0, 0, "a", "b", "c");
    ASSERT_EQ(g_pGameMenuManager->m_currentSlot, 0);
    EXPECT_EQ(m_manager.m_iResultKind, E_RESULT_SAVE_QUESTION);
    // One call does two things: it stores 2 for the scripts to poll and it closes the message in
    // the current slot.
    MENU_SetFrontEndAnswer(2);
    EXPECT_EQ(m_manager.GetFrontEndResult(), 2);
    EXPECT_EQ(g_pGameMenuManager->m_currentSlot, OVL_C_NoSlot) << "the message is answered and closed";
}

TEST_F(FrontEndMessages, AFailedLoadShowsItsBoxThenTheLoadPage) {
    UseDemoMenus();
    for (int error : {4, 3}) {
        SCOPED_TRACE(error);
        m_manager.CloseAllPages();
        m_game.saveError = error;
        m_manager.m_bLoadStarted = true;
        // This call is polled: the first one opens the box and answers 0, further ones answer 0
        // while the box is up, and the first after the answer opens the load page and returns 1.
        EXPECT_EQ(MENU_LoadResult(), 0);
        EXPECT_EQ(m_manager.m_MessageKey, error == 4 ? "LoadFailed_InvalidData" : "LoadFailed_ReadFailed");
        EXPECT_EQ(TopName(), "P_MessageBoxOK");
        EXPECT_EQ(MENU_LoadResult(), 0) << "the box is up";
        EXPECT_EQ(MENU_LoadResult(), 0);
        m_manager.AnswerMessageBox(E_ANSWER_OK);
        EXPECT_EQ(MENU_LoadResult(), 1);
        EXPECT_EQ(TopName(), "P_LoadSavedGame");
        // The load page lies above one other page, so there is a page to go back to.
        EXPECT_EQ(PageCount(), 2);
        EXPECT_FALSE(m_manager.m_bLoadStarted) << "the main menu builds its list again";
    }
}

TEST_F(FrontEndMessages, AFailedSaveShowsItsBoxAndASaveTheShortNotice) {
    UseDemoMenus();
    // Error 2 has a text of its own, while 1 and 4 share the general write failure.
    for (int error : {2, 1, 4}) {
        SCOPED_TRACE(error);
        m_game.saveError = error;
        EXPECT_EQ(MENU_SaveResult(false), 0);
        EXPECT_EQ(m_manager.m_MessageKey, error == 2 ? "SaveFailed_ReadOnly" : "SaveFailed_WriteFailed");
        // Cleared before the answer, so the check below shows that neither the box nor the last
        // poll sets it.
        m_manager.m_bReleaseInGameMenu = false;
        m_manager.AnswerMessageBox(E_ANSWER_OK);
        EXPECT_EQ(MENU_SaveResult(false), 1);
        EXPECT_FALSE(m_manager.m_bReleaseInGameMenu) << "a failed save keeps the in-game menu";
    }

    m_manager.m_bInGameMenuActive = true;
    m_manager.m_bSaveStarted = true;
    m_game.sounds.clear();
    // The saveError of 4 from the loop is still set, so the argument alone makes this a success.
    EXPECT_EQ(MENU_SaveResult(true), 0);
    EXPECT_EQ(TopName(), "P_MessageBoxInfo");
    EXPECT_EQ(m_manager.m_MessageKey, "SaveSucceded");
    ASSERT_FALSE(m_game.sounds.empty());
    EXPECT_EQ(m_game.sounds[0].editorId, 0xF00A0008u);
    EXPECT_EQ(m_game.sounds[0].group, 1);
    // 0.6 s is within the notice's one second. The next step makes 1.1 s and the box closes
    // without an answer.
    MNU_PageStack_Update(0.6f);
    EXPECT_EQ(MENU_SaveResult(true), 0) << "shown for 1 s";
    MNU_PageStack_Update(0.5f);
    EXPECT_FALSE(m_manager.m_bMessageBoxOpen);
    // Set by hand so that the 0 below shows the final poll lifting the pause.
    m_engine.pause = 1;
    EXPECT_EQ(MENU_SaveResult(true), 1);
    EXPECT_EQ(m_engine.pause, 0);
    EXPECT_FALSE(m_manager.m_bInGameMenuActive);
    EXPECT_TRUE(m_manager.m_bReleaseInGameMenu);
    EXPECT_FALSE(m_manager.m_bSaveStarted);
}

TEST_F(FrontEndMessages, MenuVoicesNeverTalkOverAVoiceThatStillSounds) {
    // The address stays valid because a std::map does not move its entries, so it can be compared
    // with the object recorded for the sound.
    const FakeScriptObject *owner = &m_game.objects[kOwner];
    OwnedPage(kOwner);
    const int first = MENU_PlaySound(3);
    EXPECT_EQ(MENU_PlaySound(2), first) << "the first voice still sounds";
    EXPECT_NE(MENU_PlaySound(0), MENU_PlaySound(0)) << "effects always start";
    // Sound 3 and the two effects reached the game. Sound 2 was held back and returned the handle
    // of the voice still sounding, without a play.
    ASSERT_EQ(m_game.sounds.size(), 3u);
    EXPECT_EQ(m_game.sounds[0].object, owner);
    EXPECT_EQ(m_game.sounds[0].editorId, 0xF00A0003u);
    EXPECT_EQ(m_game.sounds[1].editorId, 0xF00E0006u);
    EXPECT_EQ(m_game.sounds[1].group, 2);

    // Erasing the handle ends the voice as far as the fake is concerned, so the next voice may
    // start.
    m_game.playing.erase(first);
    const int second = MENU_PlaySound(2);
    EXPECT_NE(second, first);
    EXPECT_EQ(m_game.sounds.back().editorId, 0xF00A0004u);

    // The fake did not hand out 555, so it can pass for a voice that was started outside the
    // menus.
    MENU_SetLastVoiceHandle(555);
    m_game.playing.insert(555);
    EXPECT_EQ(MENU_PlaySound(5), 555) << "a script's voice holds the menu's back";
    m_game.playing.erase(555);
    // An unknown number still plays and is recorded, with event id 0 in group 2.
    MENU_PlaySound(9);
    EXPECT_EQ(m_game.sounds.back().editorId, 0u) << "an unknown sound has no event";
    EXPECT_EQ(m_game.sounds.back().group, 2);

    OVL_RemoveOwnerElements(kOwner);
    MENU_PlaySound(1);
    EXPECT_EQ(m_game.sounds.back().object, nullptr) << "without a target the sound plays on no object";

    const size_t played = m_game.sounds.size();
    m_game.soundOn = false;
    // With sound off the call answers 0 and the game gets no play, which the unchanged count
    // shows.
    EXPECT_EQ(MENU_PlaySound(1), 0);
    EXPECT_EQ(m_game.sounds.size(), played);
}

} // namespace

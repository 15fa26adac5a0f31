// The profile, main-menu, load and special-load pages on pages of the test's
// own, against the fake shell: names refused and accepted, the quit
// question, a damaged profile, the save list's order, columns and picture,
// the list's auto-scroll and the messages the pages send.
#include "frontend_fixture.h"

#include "menus/frontend/MENU_ProfilePages.h"
#include "menus/library/MNU_AreaInstance.h"
#include "menus/library/MNU_EditBox.h"
#include "menus/library/MNU_List.h"
#include "menus/library/MNU_Util.h"
#include "menus/menus.h"

using namespace frontendtest;

namespace {

// The fixture's page belongs to this object id. Messages the pages send are collected under it,
// and the expected messages in the tests carry it as their first field.
constexpr int32_t kPageOwner = 0x1000;

// These tests share one owned page set and drive the real pages through the manager: they show a
// page, press widgets by name, answer the box and then look at the fake game's state.
class FrontEndPages : public FrontEndTest {
protected:
    void SetUp() override {
        UsePagePackages();
        OwnedPage(kPageOwner);
        // One button named Back serves both purposes on the create page, so the two texts have to
        // differ for LabelOf to tell which one the page chose.
        m_engine.SetText("P_CreateProfile", "Back", "Back");
        m_engine.SetText("P_CreateProfile", "Quit", "Quit");
    }
    // A missing button gives "(none)", so the comparison fails with a readable value instead of a
    // null dereference.
    std::u16string LabelOf(const char *name) {
        auto *button = WidgetOf<MNU_CButtonInstance>(name);
        return button ? button->m_Label : u"(none)";
    }
    MNU_CFocusable *FocusableOf(const char *name) { return MNU_CUtil::AsFocusable(Find(name)); }
    std::vector<MenuMessage> &Sent() { return m_game.objects[kPageOwner].messages; }
    // Types the name into the create page and presses Create; the box key shown, "" for none.
    std::string Create(const std::u16string &name) {
        // The name is set without key events, so the page's check of it runs when Create is
        // pressed.
        WidgetOf<MNU_CEditBox>("ProfileName")->SetText(name);
        Press("Create");
        // The key counts only while a box is open, so one remaining from an earlier box cannot
        // pass for a new refusal.
        return m_manager.m_bMessageBoxOpen ? m_manager.m_MessageKey : "";
    }
    void Answer(int answer) { m_manager.AnswerMessageBox(answer); }
    MNU_CList *List(const char *name) { return WidgetOf<MNU_CList>(name); }
    // at() throws on a row or column out of range, so a short list fails the test instead of
    // reading past the end.
    std::u16string Column(MNU_CList *list, int row, int column) {
        return list->m_Items.at(size_t(row)).m_Columns.at(size_t(column)).text;
    }
};

TEST_F(FrontEndPages, ProfileNamesAreLettersAndDigitsAtMostTen) {
    // The stored spelling has a capital, so the refusal of "alice1" below shows that names are
    // compared without regard to case.
    m_game.profileNames = {u"Alice1"};
    m_manager.ShowPage(P_CreateProfile, true, true);
    EXPECT_TRUE(m_game.textEntry);
    // Each entry breaks one rule: empty, a space, a letter outside plain ASCII, eleven characters
    // where ten are allowed, and a duplicate in another case.
    const struct {
        std::u16string name;
        const char *box;
    } kRefused[] = {
        {u"", "ProfileEmptyName"},          {u"Al ice", "ProfileInvalidName"},
        {u"Jos\u00e9", "ProfileInvalidName"}, {u"Abcdefghijk", "ProfileInvalidName"},
        {u"alice1", "ProfileAlreadyExists"},
    };
    for (const auto &each : kRefused) {
        SCOPED_TRACE(each.box);
        EXPECT_EQ(Create(each.name), each.box);
        Answer(E_ANSWER_OK);
        EXPECT_EQ(TopName(), "P_CreateProfile");
        EXPECT_EQ(WidgetOf<MNU_CEditBox>("ProfileName")->GetText(), each.name) << "the typed name stays";
    }
    // This relies on the duplicate being the last entry of the table: the box's argument is the
    // name as typed, not the stored "Alice1".
    EXPECT_EQ(m_manager.m_MessageArgs[0], "alice1");

    // From here the names pass the page's own check and the result of the creation call picks the
    // box: 4 means a reserved name and 5 a failure.
    m_game.newProfileResult = 4;
    EXPECT_EQ(Create(u"Con"), "ProfileReservedName");
    Answer(E_ANSWER_OK);
    m_game.newProfileResult = 5;
    EXPECT_EQ(Create(u"Bob"), "ProfileCreationFailed");
    Answer(E_ANSWER_OK);
    // Neither failed creation added a name; Alice1 is still alone in the list.
    EXPECT_EQ(m_game.profileNames.size(), 1u);

    // Result 0 is success. The new profile becomes the current one and the main menu replaces the
    // create page without a box.
    m_game.newProfileResult = 0;
    EXPECT_EQ(Create(u"Bob2"), "");
    EXPECT_EQ(m_game.current, u"Bob2");
    EXPECT_TRUE(m_manager.m_bProfileSelected);
    EXPECT_EQ(TopName(), "P_MainMenu");
    EXPECT_FALSE(m_game.textEntry) << "the keyboard is taken back";
}

TEST_F(FrontEndPages, EnterOnTheNameCreatesTheProfile) {
    m_manager.ShowPage(P_CreateProfile, true, true);
    WidgetOf<MNU_CEditBox>("ProfileName")->SetText(u"Alice1");
    MNU_CFocusable *field = FocusableOf("ProfileName");
    ASSERT_NE(field, nullptr);
    // Key 13 is Enter. The event goes straight to the edit box's widget, so the Create button
    // takes no part in this path.
    field->GetWidget()->OnKeyUp(field, {13, 0});
    EXPECT_EQ(m_game.profileNames, (std::vector<std::u16string>{u"Alice1"}));
    EXPECT_EQ(TopName(), "P_MainMenu");
}

// The create page looks at the profile list: when it is empty there is no page to go back to, so
// Back carries the Quit text and asks before ending the game.
TEST_F(FrontEndPages, WithoutAProfileBackIsQuitAndAsksFirst) {
    m_manager.ShowPage(P_CreateProfile, true, true);
    EXPECT_EQ(LabelOf("Back"), u"Quit");
    Press("Back");
    EXPECT_EQ(m_manager.m_MessageKey, "ConfirmQuit");
    Answer(E_ANSWER_NO);
    EXPECT_EQ(TopName(), "P_CreateProfile");
    EXPECT_EQ(m_game.quit, 0);
    Press("Back");
    Answer(E_ANSWER_YES);
    EXPECT_EQ(m_game.quit, 1);
    EXPECT_EQ(PageCount(), 0);

    // The count is cleared so that the zero at the end proves that Back no longer quits once a
    // profile exists.
    m_game.quit = 0;
    m_game.profileNames = {u"Alice1"};
    m_manager.ShowPage(P_CreateProfile, true, true);
    EXPECT_EQ(LabelOf("Back"), u"Back");
    Press("Back");
    EXPECT_EQ(TopName(), "P_ProfileMenu");
    EXPECT_EQ(m_game.quit, 0);
}

TEST_F(FrontEndPages, TheProfileMenuSelectsLoadsAndDeletes) {
    m_game.profileNames = {u"Alice1", u"Bob"};
    // Loading Bob fails until this list is cleared further down, so the same row is used for both
    // the failing and the working path.
    m_game.damaged = {u"Bob"};
    m_manager.ShowPage(P_ProfileMenu, true, true);
    MNU_CList *list = List("ProfileList");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->m_Items.size(), 2u);
    EXPECT_EQ(list->m_Items[1].label, u"Bob");
    EXPECT_EQ(list->m_Items[1].value, 1) << "the entry index, the name in the label";
    EXPECT_EQ(list->m_iCurrentItem, 0);

    // Changing the row directly sends no notification; Select takes the row that is current when
    // it is pressed.
    list->m_iCurrentItem = 1;
    Press("Select");
    EXPECT_NE(Log().find("[Error] Profile load failed -> using default options\n"), std::string::npos);
    EXPECT_EQ(m_manager.m_MessageKey, "ProfileLoadError");
    // The failed profile is written under its own name while the error box is still open, yet it
    // does not become the selected profile.
    EXPECT_EQ(m_game.written, (std::vector<std::u16string>{u"Bob"}));
    EXPECT_FALSE(m_manager.m_bProfileSelected);
    Answer(E_ANSWER_OK);
    EXPECT_EQ(m_game.current, u"") << "not selected";

    // The list is looked up again after the box has closed, so the test does not depend on the
    // earlier pointer still being valid.
    list = List("ProfileList");
    list->m_iCurrentItem = 0;
    Press("ProfileList");
    Press("Delete");
    EXPECT_EQ(m_manager.m_MessageKey, "ConfirmProfileDelete");
    EXPECT_EQ(m_manager.m_MessageArgs[0], "Alice1");
    Answer(E_ANSWER_YES);
    // Row 0 is Alice1, so that name is removed and Bob moves up to be the single row left.
    EXPECT_EQ(m_game.removed, (std::vector<std::u16string>{u"Alice1"}));
    ASSERT_EQ(List("ProfileList")->m_Items.size(), 1u);

    m_game.damaged.clear();
    Press("Select");
    // A count of 1 after two attempts shows that the failed load of Bob did not leave safe mode;
    // the successful one did.
    EXPECT_EQ(m_game.safeModeLeft, 1);
    EXPECT_EQ(m_game.current, u"Bob");
    EXPECT_TRUE(m_manager.m_bProfileSelected);
    EXPECT_EQ(TopName(), "P_MainMenu");

    m_manager.ShowPage(P_ProfileMenu, true, true);
    Press("Delete");
    Answer(E_ANSWER_YES);
    EXPECT_EQ(TopName(), "P_CreateProfile") << "the last profile went";
}

// Choosing a profile without the pages (a run that skips them): the same
// load, safe-mode and selection steps as the list's Select, no page shown;
// a profile that does not load is not chosen.
TEST_F(FrontEndPages, ChoosingAProfileLoadsItLeavesSafeModeAndSelectsItWithoutAPage) {
    m_game.profileNames = {u"Alice1", u"Bob"};
    m_game.damaged = {u"Bob"};
    const int pages = PageCount();
    // The damaged profile goes first, while the fake game is still in its starting state, so the
    // checks below show that a failed choice changes nothing.
    EXPECT_FALSE(MENU_ChooseProfile(m_manager, u"Bob"));
    EXPECT_EQ(m_game.current, u"");
    EXPECT_EQ(m_game.safeModeLeft, 0);
    EXPECT_FALSE(m_manager.m_bProfileSelected);
    EXPECT_TRUE(m_game.written.empty()) << "only the page writes a profile that fails to load";

    EXPECT_TRUE(MENU_ChooseProfile(m_manager, u"Alice1"));
    EXPECT_EQ(m_game.current, u"Alice1");
    EXPECT_EQ(m_game.safeModeLeft, 1);
    EXPECT_TRUE(m_manager.m_bProfileSelected);
    EXPECT_EQ(PageCount(), pages) << "no page opened";
}

TEST_F(FrontEndPages, TheMainMenuOffersLoadingOnlyWithSavesAndStartsANewGame) {
    m_manager.ShowPage(P_MainMenu, true, true);
    // With no saves LoadGame is disabled and the focus falls on NewGame; with a save it is enabled
    // and takes the focus.
    EXPECT_FALSE(FocusableOf("LoadGame")->IsEnabled());
    EXPECT_STREQ(Top()->m_pFocused->GetName(), "NewGame");
    EXPECT_FALSE(Find("SpecialLoad")->IsVisible());
    EXPECT_TRUE(m_game.saveListBuilt);

    // A save holds its save point, the play time in seconds and a timestamp that runs from the
    // year down to milliseconds.
    m_game.saves = {{3, 60, {2026, 1, 0, 2, 3, 4, 5, 6}}};
    // The page is shown again so that it picks up the new save.
    m_manager.ShowPage(P_MainMenu, true, true);
    EXPECT_TRUE(FocusableOf("LoadGame")->IsEnabled());
    EXPECT_STREQ(Top()->m_pFocused->GetName(), "LoadGame");

    Press("Quit");
    EXPECT_EQ(m_manager.m_MessageKey, "ConfirmQuit");
    Answer(E_ANSWER_NO);
    EXPECT_EQ(TopName(), "P_MainMenu");
    EXPECT_EQ(m_game.quit, 0);

    Press("NewGame");
    // The whole list is compared, so a missing message and an extra one both fail. The refused
    // quit before this must not have sent one.
    EXPECT_EQ(Sent(), (std::vector<MenuMessage>{{kPageOwner, 999, 0x0B0044C9, 50}}));
    EXPECT_EQ(PageCount(), 0);
    // A new game has no use for the save list, so it is freed here; starting a load keeps it.
    EXPECT_FALSE(m_game.saveListBuilt);
    EXPECT_NE(m_manager.GetPackage(PCMenuManager::E_MAINMENU), nullptr) << "released at the next Update";
    // Closing the pages leaves the package loaded for the moment. Update does the release, after
    // which one package remains.
    m_manager.Update();
    EXPECT_EQ(m_system.GetPackages().size(), 1u);
}

TEST_F(FrontEndPages, TheLoadListIsNewestFirstWithItsNameTimeAndCompletion) {
    m_game.texts[{MENU_C_SavePointNames, 1}] = "Gate";
    m_game.texts[{MENU_C_SavePointNames, 2}] = "Bridge";
    // Point 50 has a name text of its own, so its blank caption below comes from the point lying
    // outside the table, not from a missing text.
    m_game.texts[{MENU_C_SavePointNames, 50}] = "Beyond";
    m_engine.SetText("P_LoadSavedGame", "SaveTime", "%02u:%02u");
    // The first two differ just in the last field, 400 against 401, so a sort that stopped at
    // seconds could not tell them apart.
    m_game.saves = {
        {1, 3900, {2026, 5, 0, 4, 10, 20, 30, 400}},
        {2, 59, {2026, 5, 0, 4, 10, 20, 30, 401}}, // the same second, a millisecond later
        {50, 0, {2025, 12, 0, 31, 23, 59, 59, 999}},
    };
    m_manager.ShowPage(P_MainMenu, true, true);
    Press("LoadGame");
    ASSERT_EQ(TopName(), "P_LoadSavedGame");
    MNU_CList *list = List("SaveLoadList");
    ASSERT_EQ(list->m_Items.size(), 3u);
    // An item's value is the index into the unsorted saves. Save 1 is the newest, then save 0,
    // then save 2 from the year before, hence the values 1, 0, 2.
    EXPECT_EQ(list->m_Items[0].value, 1);
    EXPECT_EQ(list->m_Items[1].value, 0);
    EXPECT_EQ(list->m_Items[2].value, 2);
    // The page has already filled these columns, so AddColumn serves here to look up each index by
    // name.
    const int caption = list->AddColumn("Caption"), time = list->AddColumn("Time"), pct = list->AddColumn("Pct");
    EXPECT_EQ(list->m_Items[1].label, u"Gate");
    EXPECT_EQ(Column(list, 1, caption), u"Gate");
    // 3900 seconds are 1 hour and 5 minutes, which the format turns into 01:05. The 59 seconds of
    // row 0 are cut to 00:00, not rounded up.
    EXPECT_EQ(Column(list, 1, time), u"01:05");
    EXPECT_EQ(Column(list, 0, time), u"00:00");
    EXPECT_EQ(Column(list, 0, pct), u"11%") << "point 2 shares row 1";
    EXPECT_EQ(Column(list, 1, pct), u"11%");
    EXPECT_EQ(Column(list, 2, caption), u"") << "a point past the table";
    EXPECT_EQ(Column(list, 2, pct), u"");

    // The time format comes from a text, so it may hold anything. "%s" and "%n" are copied as they
    // stand and use up no value, so the "%u" after them still gets the hours, 1.
    m_engine.SetText("P_LoadSavedGame", "SaveTime", "%s%n%u");
    m_manager.ShowPage(P_LoadSavedGame, true, true);
    EXPECT_EQ(Column(List("SaveLoadList"), 1, time), u"%s%n1") << "what it cannot take prints as it stands";

    list = List("SaveLoadList");
    list->m_iCurrentItem = 1;
    Press("Load");
    // Row 1 holds value 0, and the message has 0 in its third field: the index of the save goes
    // out, not the row.
    EXPECT_EQ(Sent(), (std::vector<MenuMessage>{{kPageOwner, 21, 0, 50}}));
    EXPECT_TRUE(m_manager.m_bLoadStarted);
    EXPECT_TRUE(m_game.saveListBuilt) << "the game still reads the list";
    EXPECT_EQ(PageCount(), 0);
    // The package is marked for release here and, as with a new game, not dropped during the press
    // itself.
    EXPECT_TRUE(m_manager.m_bReleaseMainMenu);
}

TEST_F(FrontEndPages, TheSelectedSavesPictureIsDrawnAndDeletingTheLastSaveClosesThePage) {
    // The first save is at point 2, which uses the picture of row 1. That is why a file numbered
    // 01 is put in place for it.
    m_engine.pack["menu/texture/savepoints/sp_01.dds"] = {1, 2, 3, 4};
    m_game.saves = {{2, 10, {2026, 1, 0, 1, 0, 0, 0, 0}}, {77, 10, {2025, 1, 0, 1, 0, 0, 0, 0}}};
    m_manager.ShowPage(P_MainMenu, true, true);
    Press("LoadGame");
    // Earlier quads are dropped so that the search sees just this one rendering.
    m_engine.quads.clear();
    MNU_PageStack_Render();
    const auto picture = std::find_if(m_engine.quads.begin(), m_engine.quads.end(), [](const bindingtest::Quad &q) {
        return q.texture && q.texture->name == "sp_01.dds";
    });
    ASSERT_NE(picture, m_engine.quads.end());
    // From 0.125 to 0.875 is the middle three quarters of the picture, with an eighth cut off at
    // either end.
    EXPECT_FLOAT_EQ(picture->uv[1], 0.125f);
    EXPECT_FLOAT_EQ(picture->uv[3], 0.875f);
    EXPECT_FLOAT_EQ(picture->left, 400.0f);
    EXPECT_EQ(picture->colours[0], 0xFFFFFFFFu);

    // The second row is the save at point 77, past the table. Drawing reads the current row, so no
    // event is needed between the two renderings.
    List("SaveLoadList")->m_iCurrentItem = 1;
    m_engine.quads.clear();
    MNU_PageStack_Render();
    // Untextured quads have a null texture, which is tested first; rfind with position 0 then
    // checks that the name starts with "sp_".
    EXPECT_TRUE(std::none_of(m_engine.quads.begin(), m_engine.quads.end(),
                             [](const bindingtest::Quad &q) { return q.texture && q.texture->name.rfind("sp_", 0) == 0; }))
        << "no picture past the table";

    // The loop value is the number of saves that should remain: one after the first deletion, none
    // after the second. Each deletion asks anew.
    for (int left : {1, 0}) {
        Press("Delete");
        EXPECT_EQ(m_manager.m_MessageKey, "SaveDeleteConfirm");
        Answer(E_ANSWER_YES);
        EXPECT_EQ(m_game.saves.size(), size_t(left));
    }
    EXPECT_EQ(TopName(), "P_MainMenu") << "an empty list closes the load page";
    EXPECT_FALSE(FocusableOf("LoadGame")->IsEnabled());
}

TEST_F(FrontEndPages, HoldingTheFooterScrollsAfterAPauseThenEveryFewFrames) {
    // The milliseconds run from 900 down to 893, so newest-first order equals the order of
    // insertion and row i is save i.
    for (int i = 0; i < 8; ++i) m_game.saves.push_back({1, 0, {2026, 1, 0, 1, 0, 0, 0, uint16_t(900 - i)}});
    m_manager.ShowPage(P_MainMenu, true, true);
    Press("LoadGame");
    MNU_CList *list = List("SaveLoadList");
    MNU_CFocusable *element = FocusableOf("SaveLoadList");
    MNU_Rect whole;
    list->GetRect(whole);
    // The footer button's place, wherever the package's areas put it.
    MNU_Point footer{};
    // The scan goes down pixel by pixel and across in steps of five, to 40 below the list. Both
    // loops test for the footer, so the point stays at the first hit.
    for (int y = whole.top; y <= whole.bottom + 40 && list->HitTest(footer) != MNU_CList::kFooter; ++y)
        for (int x = whole.left; x <= whole.right && list->HitTest(footer) != MNU_CList::kFooter; x += 5)
            footer = {int16_t(x), int16_t(y)};
    ASSERT_EQ(list->HitTest(footer), MNU_CList::kFooter);
    // No mouse-up follows, so the button counts as held through the updates below.
    element->GetWidget()->OnMouseDown(element, {1, footer.x, footer.y});
    // The sound of the press itself is dropped, which leaves the sound of the first scroll step to
    // be counted alone.
    m_game.sounds.clear();
    MNU_PageStack_Update(0.3f);
    EXPECT_EQ(list->m_iCurrentItem, 0);
    // 0.3 and 0.11 add up to 0.41 s, just past the first delay of 0.4 s, so exactly one step is
    // taken.
    MNU_PageStack_Update(0.11f);
    EXPECT_EQ(list->m_iCurrentItem, 1) << "after 0.4 s";
    EXPECT_EQ(m_game.sounds.size(), 1u) << "the new row's sound";
    MNU_PageStack_Update(0.1f);
    EXPECT_EQ(list->m_iCurrentItem, 1);
    // 0.1 s since the last step was too short; with another 0.06 s the repeat time of 0.15 s is
    // passed.
    MNU_PageStack_Update(0.06f);
    EXPECT_EQ(list->m_iCurrentItem, 2) << "then every 0.15 s";
    // The pointer moves onto the rows with the button still down. A full second would be long
    // enough for several repeats, so an unchanged row shows that scrolling has stopped.
    element->GetWidget()->OnMouseMove(element, {1, footer.x, int16_t(list->GetItemsRect().top + 2)});
    MNU_PageStack_Update(1.0f);
    EXPECT_EQ(list->m_iCurrentItem, 2) << "the pointer left the footer";
}

TEST_F(FrontEndPages, SpecialLoadPagesThroughTheMapsFifteenAtATime) {
    m_engine.SetText("MapNames", "SL_125", "Last map");
    m_manager.ShowPage(P_SpecialLoad, true, true);
    EXPECT_FALSE(FocusableOf("Prev15")->IsEnabled());
    // Eight steps of fifteen cover 120 maps, enough to reach the end of the list, where Next15 is
    // disabled.
    for (int i = 0; i < 8; ++i) Press("Next15");
    EXPECT_FALSE(FocusableOf("Next15")->IsEnabled());
    EXPECT_TRUE(FocusableOf("Prev15")->IsEnabled());
    EXPECT_EQ(LabelOf("014"), u"Last map");
    Press("014");
    // The button's name is its place on the page, while the message carries the map's number, 125.
    EXPECT_EQ(Sent(), (std::vector<MenuMessage>{{kPageOwner, 1001, 125, 50}}));
    EXPECT_EQ(PageCount(), 0);
    EXPECT_TRUE(m_manager.m_bReleaseMainMenu);
}

} // namespace

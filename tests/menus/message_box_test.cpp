// Message boxes: the box protocol of the manager, the box pages' texts and
// layout, the button answers, the timed box's countdown and the Info box.
#include "binding_fixtures.h"

#include "menus/binding/MNU_LoadVisitorQuarn.h"
#include "menus/frontend/MENU_SharedListeners.h"
#include "menus/library/MNU_AreaInstance.h"
#include "menus/library/MNU_Text.h"
#include "menus/library/MNU_Util.h"
#include "tools/mkdemo/demo_menus.h"

#include <cmath>

using namespace bindingtest;

namespace {

class MessageBox : public MenuSystemTest {
protected:
    // The hook attaches the listeners when a page is built, so it must be in place before a test
    // loads its pages. It is global, and the destructor clears it so that other fixtures start
    // without it.
    MessageBox() { MNU_gpfn_PageBuilt = [](MNU_CPage *page) { g_pPCMenuManager->AttachListeners(page); }; }
    ~MessageBox() override { MNU_gpfn_PageBuilt = nullptr; }
    // Leaves P_Options on the stack, so a box shown next lies over a page and closing it brings
    // the count back to 1.
    void UseDemoMenus() {
        std::string error;
        for (auto &entry : mkdemo::DemoMenuEntries(error)) m_engine.pack[entry.name] = entry.data;
        for (const auto &section : mkdemo::DemoMenuTexts())
            for (const auto &key : section.keys) m_engine.SetText(section.name, key.first, key.second);
        m_manager.Init();
        m_manager.ShowPage(P_Options, false, true);
    }
    MNU_CPageStack &Stack() { return m_system.GetPageStack(); }
    MNU_CPage *Top() { return Stack().GetTopPage(false); }
    std::u16string TextOn(const char *name) {
        return static_cast<MNU_CText *>(MNU_CUtil::FindElement(Top(), name)->GetWidget())->GetText();
    }
    void Press(const char *name) { MNU_CUtil::AsFocusable(MNU_CUtil::FindElement(Top(), name))->Activate(); }
    // Rounds to the nearest number of frames, since a float quotient can fall just short of a
    // whole number and a plain cast would then drop a frame. Frames(0.9f) makes 9 steps of 0.1.
    void Frames(float seconds, float step = 0.1f) {
        for (int i = 0; i < int(std::lround(seconds / step)); ++i) Stack().Update(step);
    }
};

TEST_F(MessageBox, AYesNoBoxShowsItsFormattedTextWithNoPreselected) {
    UseDemoMenus();
    // The bar becomes a line break, {2} has no argument and gives nothing, {3} and {x} are
    // dropped, and the last brace is kept because nothing closes it. That leaves two spaces after
    // "It".
    m_engine.SetText("Ask", "Text", "Save {0} over {1}?|It {2}{3}{x} cannot be undone{");
    m_engine.SetText("Ask", "Yes", "Sure");
    m_engine.SetText("Ask", "No", "Nope");
    m_manager.SetMessageArg(0, "slot 2");
    m_manager.SetMessageArg(1, "slot 1");
    m_manager.SetMessageArg(3, "ignored");
    m_manager.ShowMessageBox(E_BOX_YN, "Ask", E_DEFAULT_NO);
    EXPECT_TRUE(m_manager.IsShowingMessageBox());
    EXPECT_STREQ(m_manager.GetMessageBoxName(), "Ask");
    ASSERT_STREQ(Top()->GetName(), "P_MessageBoxYN");
    EXPECT_EQ(TextOn("Text"), u"Save slot 2 over slot 1?\nIt  cannot be undone{");
    auto label = [&](const char *name) {
        return static_cast<MNU_CButtonInstance *>(MNU_CUtil::FindElement(Top(), name)->GetWidget())->m_Label;
    };
    EXPECT_EQ(label("Yes"), u"Sure");
    EXPECT_EQ(label("No"), u"Nope");
    ASSERT_NE(Top()->m_pFocused, nullptr);
    EXPECT_STREQ(Top()->m_pFocused->GetName(), "No");
    EXPECT_EQ(Stack().GetPageCount(), 2);
}

TEST_F(MessageBox, LaysANarrowBoxOutTwoHundredWideAroundItsText) {
    const char *pkg = "QOR4Common.KQX";
    datakit::MenuMaterialDesc frame;
    frame.name = "Frame";
    frame.file = "\\Frame.tga";
    frame.region = "0 0 8 8";
    datakit::MenuPackageDesc common =
        PackageOf(pkg, {ButtonTemplateOf(),
                        AreaOf("PAGE", "P_MessageBoxOK",
                               {ImageOf("BlackRectangle", "Frame", RectOf(0, 0, 10, 10)),
                                TextOf("Text", 250, 10, 140, 20), ButtonOf(pkg, "OK", 270, 300)}),
                        AreaOf("PAGE", "P_MessageBoxInfo",
                               {ImageOf("BlackRectangle", "Frame", RectOf(0, 0, 10, 10)),
                                TextOf("Text", 250, 10, 300, 60)})});
    common.materials = {frame};
    AddPackage(common);
    m_engine.pack["menu/frame.tga"] = {1};
    m_manager.RegisterListeners();

    m_manager.ShowMessageBox(E_BOX_OK, "Note", E_DEFAULT_OK);
    ASSERT_STREQ(Top()->GetName(), "P_MessageBoxOK") << Log();
    MNU_Rect text, ok;
    MNU_CUtil::FindElement(Top(), "Text")->GetWidget()->GetRect(text);
    MNU_CUtil::FindElement(Top(), "OK")->GetWidget()->GetRect(ok);
    // Width 140 becomes 200 from x 220; height 20 + 50 becomes 100, the
    // text's share raised by 15; the content starts at 240 - 50.
    EXPECT_EQ(text.left, 310);
    EXPECT_EQ(text.top, 190);
    EXPECT_EQ(ok.left, 270);
    // The text's height of 20 grows by 15 to 35, and the button's top lies 30 below that, at 255.
    EXPECT_EQ(ok.top, 190 + 35 + 30);
    m_engine.quads.clear();
    MNU_CUtil::FindElement(Top(), "BlackRectangle")->GetWidget()->Render();
    ASSERT_EQ(m_engine.quads.size(), 1u);
    const Quad &q = m_engine.quads[0];
    // Each edge is a whole number less one half: 220 - 34 = 186 gives 185.5, and 186 + 268 = 454
    // gives 453.5.
    EXPECT_FLOAT_EQ(q.left, 185.5f);  // 220 - 0.17 x 200
    EXPECT_FLOAT_EQ(q.top, 164.5f);   // 190 - 0.25 x 100
    EXPECT_FLOAT_EQ(q.right, 453.5f); // + 1.34 x 200
    EXPECT_FLOAT_EQ(q.bottom, 314.5f); // + 1.5 x 100
    m_manager.AnswerMessageBox(E_ANSWER_OK);

    m_manager.m_fInfoBoxTime = 1;
    m_manager.ShowMessageBox(E_BOX_INFO, "Note", 0);
    MNU_CUtil::FindElement(Top(), "Text")->GetWidget()->GetRect(text);
    EXPECT_EQ(text.left, 250) << "without buttons the text keeps its x";
    // Whole-number division: 60 + 20 - 29 is 51, halved to 25, so the top is 215.
    EXPECT_EQ(text.top, 240 - (60 + 20 - 29) / 2) << "height 60 raised to 100 adds 20 to the text's share";
    m_engine.quads.clear();
    MNU_CUtil::FindElement(Top(), "BlackRectangle")->GetWidget()->Render();
    ASSERT_EQ(m_engine.quads.size(), 1u);
    EXPECT_FLOAT_EQ(m_engine.quads[0].top, std::floor(190 - 25.0f) - 0.5f) << "240 - height / 2 without buttons";
}

TEST_F(MessageBox, EachButtonAnswersOnceAndTheReadClearsIt) {
    UseDemoMenus();
    const struct {
        int type;
        const char *button;
        int answer;
    } cases[] = {{E_BOX_YNC, "Yes", E_ANSWER_YES},
                 {E_BOX_YNC, "No", E_ANSWER_NO},
                 {E_BOX_OK, "OK", E_ANSWER_OK},
                 {E_BOX_YNC, "Cancel", E_ANSWER_CANCEL}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        m_manager.ShowMessageBox(c.type, "SaveOverwriteConfirm", E_DEFAULT_CANCEL);
        EXPECT_TRUE(m_manager.IsShowingMessageBox());
        // Reading while the box is up must also leave the coming answer untouched, which the read
        // after the press confirms.
        EXPECT_EQ(m_manager.ReadAnswer(), E_ANSWER_NONE) << "no answer while the box is up";
        Press(c.button);
        EXPECT_FALSE(m_manager.IsShowingMessageBox());
        EXPECT_EQ(Stack().GetPageCount(), 1);
        EXPECT_STREQ(Top()->GetName(), "P_Options") << "the asking page is shown again";
        EXPECT_EQ(m_manager.ReadAnswer(), c.answer);
        EXPECT_EQ(m_manager.ReadAnswer(), E_ANSWER_NONE) << "a second read gives 0";
    }
}

TEST_F(MessageBox, ASecondBoxReplacesKeyAndDefaultAndTheFirstAnswerClosesOnlyIt) {
    UseDemoMenus();
    m_manager.ShowMessageBox(E_BOX_YN, "ConfirmQuit", E_DEFAULT_NO);
    m_manager.ShowMessageBox(E_BOX_YNC, "SaveOverwriteConfirm", E_DEFAULT_YES);
    EXPECT_STREQ(m_manager.GetMessageBoxName(), "SaveOverwriteConfirm");
    // The manager keeps one key and one default, not one per box, so the second call overwrites
    // those of the first.
    EXPECT_EQ(m_manager.m_iDefaultButton, E_DEFAULT_YES);
    EXPECT_STREQ(Top()->m_pFocused->GetName(), "Yes");
    Press("Cancel");
    EXPECT_EQ(m_manager.ReadAnswer(), E_ANSWER_CANCEL);
    // Three pages were up, the options page and two boxes. The answer takes off the upper box and
    // leaves the first, so 2 remain.
    EXPECT_STREQ(Top()->GetName(), "P_MessageBoxYN");
    EXPECT_EQ(Stack().GetPageCount(), 2);
    m_manager.ShowMessageBox(7, "Unused", 0);
    EXPECT_EQ(Stack().GetPageCount(), 2) << "other types show nothing";
}

TEST_F(MessageBox, TheTimedBoxCountsDownAndAnswersNoAfterFifteenSeconds) {
    UseDemoMenus();
    m_manager.ShowMessageBox(E_BOX_YN_TIMED, "VideoApplyValidation", E_DEFAULT_NO);
    std::vector<std::u16string> shown;
    // Runs 14.9 seconds, one frame short of the limit. A text is stored when it differs from the
    // last one, so 15 entries mean one for each second from 15 down to 1.
    for (int frame = 0; frame < 149; ++frame) {
        Stack().Update(0.1f);
        if (shown.empty() || shown.back() != TextOn("Line4")) shown.push_back(TextOn("Line4"));
    }
    ASSERT_EQ(shown.size(), 15u);
    EXPECT_EQ(shown.front(), u"Reverting in 15 seconds");
    EXPECT_EQ(shown[1], u"Reverting in 14 seconds");
    EXPECT_EQ(shown[13], u"Reverting in 2 seconds");
    EXPECT_EQ(shown.back(), u"Reverting in 1 second");
    EXPECT_TRUE(m_manager.IsShowingMessageBox());
    // Two more frames bring the total to 15.1 seconds; the spare frame absorbs rounding in the sum
    // of the 0.1 steps.
    Frames(0.2f);
    EXPECT_FALSE(m_manager.IsShowingMessageBox());
    EXPECT_EQ(m_manager.ReadAnswer(), E_ANSWER_NO);
    EXPECT_STREQ(Top()->GetName(), "P_Options");
    EXPECT_EQ(MNU_CUtil::FindElement(Top(), "Line4"), nullptr);
}

TEST_F(MessageBox, TheSaveNoticeWaitsWhileTheGameIsPaused) {
    UseDemoMenus();
    m_manager.m_fInfoBoxTime = 1.0f;
    m_engine.pause = 1;
    m_manager.ShowMessageBox(E_BOX_INFO, "SaveSucceded", 0);
    Frames(3);
    EXPECT_TRUE(m_manager.IsShowingMessageBox()) << "no countdown while paused";
    m_engine.pause = 0;
    // The box still has its full second to run: it stays up through 0.9 seconds and is gone at
    // 1.1, so the 3 paused seconds counted for nothing.
    Frames(0.9f);
    EXPECT_TRUE(m_manager.IsShowingMessageBox());
    Frames(0.2f);
    EXPECT_FALSE(m_manager.IsShowingMessageBox());
    EXPECT_EQ(m_manager.ReadAnswer(), E_ANSWER_OK);

    // The pause holds back the save notice by its key; this one, with the same box type and time,
    // runs out within 1.1 seconds.
    m_engine.pause = 1;
    m_manager.ShowMessageBox(E_BOX_INFO, "ProfileLoadError", 0);
    Frames(1.1f);
    EXPECT_FALSE(m_manager.IsShowingMessageBox()) << "other notices count down while paused";
}

TEST(MessageBoxText, FormatMessageTextReplacesTheThreeArguments) {
    PCMenuManager manager;
    manager.SetMessageArg(0, "A");
    manager.SetMessageArg(1, "B");
    manager.SetMessageArg(2, "C");
    // A closed group with anything but 0, 1 or 2 in it vanishes, so "{}" gives nothing; a brace
    // that is not closed is kept. In "{{0}}" the inner group is replaced and the outer braces
    // stay.
    const struct {
        const char *text, *formatted;
    } cases[] = {
        {"{0}{1}{2}", "ABC"},  {"x{3}y{x}z", "xyz"}, {"end {", "end {"},     {"{1", "{1"},
        {"{{0}}", "{A}"}, {"{}}", ""},         {"plain", "plain"}, {"", ""},
    };
    for (const auto &c : cases) {
        std::string out;
        manager.FormatMessageText(c.text, out);
        EXPECT_EQ(out, c.formatted) << c.text;
    }
    // Two copies of 600 characters would make 1200; the output stops at kMaxMessageText.
    manager.SetMessageArg(0, std::string(600, 'a').c_str());
    std::string out;
    manager.FormatMessageText("{0}{0}", out);
    EXPECT_EQ(out.size(), PCMenuManager::kMaxMessageText);
}

TEST(MessageBoxText, CountdownTextsFormatOneIntegerAndPrintTheRestLiterally) {
    // The first %d takes the number, with an optional width and minus sign: "%-3d|" pads 7 to
    // three places. A second %d, %s, %n and an oversized width are printed as they stand, so a
    // menu text cannot make the formatter read an argument that was not passed; %% gives one
    // percent sign.
    const struct {
        const char *format, *text;
    } cases[] = {
        {"In %d seconds", "In 7 seconds"}, {"%3d|", "  7|"},       {"%-3d|", "7  |"},
        {"%s and %d", "%s and 7"},        {"%d %d", "7 %d"},      {"100%% %d", "100% 7"},
        {"%n%d", "%n7"},                  {"%5000d", "%5000d"},   {"no number", "no number"},
        {"%", "%"},
    };
    for (const auto &c : cases) EXPECT_EQ(MENU_FormatCount(c.format, 7), c.text) << c.format;
    // A result is cut to 255 characters, here from 400.
    EXPECT_EQ(MENU_FormatCount(std::string(400, 'x').c_str(), 7).size(), 255u);
}

} // namespace

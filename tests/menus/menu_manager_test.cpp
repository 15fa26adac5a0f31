// The PC menu manager on the demo's three packages and on small packages of
// the test's own: pages by identity, showing pages, listeners, package
// release and the element operations.
#include "binding_fixtures.h"

#include "menus/binding/MNU_LoadVisitorQuarn.h"
#include "menus/library/MNU_AreaInstance.h"
#include "menus/library/MNU_Checkable.h"
#include "menus/library/MNU_List.h"
#include "menus/library/MNU_Slider.h"
#include "menus/library/MNU_Text.h"
#include "menus/library/MNU_Util.h"
#include "tools/mkdemo/demo_menus.h"

using namespace bindingtest;

namespace {

class MenuManager : public MenuSystemTest {
protected:
    // Makes the generated packages available by name in m_engine.pack but loads none of them; that
    // happens in Init or at the first request for a page. DemoMenuEntries runs once, before the
    // first pass of the loop, so error already holds its result when it is checked.
    void UseDemoMenus() {
        std::string error;
        for (auto &entry : mkdemo::DemoMenuEntries(error)) m_engine.pack[entry.name] = entry.data;
        ASSERT_TRUE(error.empty()) << error;
    }
    MNU_CPageStack &Stack() { return m_system.GetPageStack(); }
    MNU_CPage *Top() { return Stack().GetTopPage(false); }
};

TEST_F(MenuManager, FindsThePagesOfAllThreePackagesByName) {
    UseDemoMenus();
    m_manager.Init();
    EXPECT_EQ(m_engine.profileScans, 1);
    EXPECT_NE(m_manager.GetPackage(PCMenuManager::E_COMMON), nullptr);
    EXPECT_NE(m_manager.GetPackage(PCMenuManager::E_MAINMENU), nullptr);
    // Has to stand before the loop below: asking for the first in-game page loads the third
    // package, and the count is then 3.
    EXPECT_EQ(m_system.GetPackages().size(), 2u) << "InGameMenu waits for its first page";
    for (int id = 0; id < C_Default; ++id) {
        SCOPED_TRACE(MENU_GetPageInfo(MENU_PageId(id)).name);
        MNU_CPage *page = m_manager.GetPage(MENU_PageId(id));
        ASSERT_NE(page, nullptr);
        EXPECT_STREQ(page->GetName(), MENU_GetPageInfo(MENU_PageId(id)).name);
        const MNU_CPackage *package = m_manager.GetPackage(MENU_GetPageInfo(MENU_PageId(id)).package);
        // Compares pointers, so GetPage has to hand out the package's own object; a page with the
        // right name from another package would fail.
        EXPECT_EQ(package->LookupArea(page->GetName()), page) << "found in its own package";
    }
    EXPECT_EQ(m_system.GetPackages().size(), 3u);
    EXPECT_TRUE(m_engine.errors.empty());
    EXPECT_EQ(Log().find("[Error]"), std::string::npos) << Log();
}

TEST_F(MenuManager, TheDemoPagesHoldTheWidgetsTheirListenersName) {
    UseDemoMenus();
    m_manager.Init();
    const struct {
        MENU_PageId page;
        const char *element;
        int type;
    } kElements[] = {
        {P_CreateProfile, "ProfileName", E_EDITBOX},    {P_ProfileMenu, "ProfileList", E_LIST},
        {P_LoadSavedGame, "SaveLoadList", E_LIST},      {P_LoadSavedGame, "SPImage", E_IMAGE},
        {P_SaveGame, "SaveList", E_LIST},               {P_SaveGame, "SaveGameDesc", E_TEXT},
        {P_SpecialLoad, "014", E_BUTTONINST},           {P_MainMenu, "SpecialLoad", E_BUTTONINST},
        {P_SoundsMenu, "EffectsSlider", E_SLIDER},      {P_SoundsMenu, "EffectsVal", E_TEXT},
        {P_SoundsMenu, "VirtualizationFull", E_RADIOBUTTONINST},
        {P_GameOptions, "FrequencySlider", E_SLIDER},   {P_ControlsMenu, "Key_6_2", E_RADIOBUTTONINST},
        {P_ControlsMenu, "Action_6", E_TEXT},           {P_ControlsMenu, "MouseSlider", E_SLIDER},
        {P_VideoMenu, "Item4_Choice3", E_RADIOBUTTONINST}, {P_VideoMenu, "ResolutionSlider", E_SLIDER},
        {P_VideoMenu, "GammaVal", E_TEXT},              {P_VideoAdvanced, "HaloOcclusionOff", E_RADIOBUTTONINST},
        {P_SaveConfirmation, "ReplayVision", E_BUTTONINST},
    };
    for (const auto &each : kElements) {
        SCOPED_TRACE(each.element);
        MNU_CElement *element = MNU_CUtil::FindElement(m_manager.GetPage(each.page), each.element);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->GetWidget()->GetType(), each.type);
    }
    // The cast is unchecked. The table row for SaveLoadList has already compared the type with
    // E_LIST, and a missing element would have ended the test there.
    auto *list = static_cast<MNU_CList *>(
        MNU_CUtil::FindElement(m_manager.GetPage(P_LoadSavedGame), "SaveLoadList")->GetWidget());
    ASSERT_NE(list->m_ItemLink.m_pArea, nullptr);
    for (const char *column : {"Caption", "Time", "Pct"})
        EXPECT_NE(MNU_CUtil::FindElement(list->m_ItemLink.m_pArea, column), nullptr) << column;
    EXPECT_EQ(Log().find("[Error]"), std::string::npos) << "every link resolves: " << Log();
}

TEST_F(MenuManager, AMissingPageOrPackageSets302AndPushesNothing) {
    // The package exists but holds another page, so the failure comes from the page lookup. The
    // part after errors.clear() covers the other failure, a package that cannot be opened.
    AddPackage(PackageOf("QOR4Common.KQX", {AreaOf("PAGE", "P_Options", {})}));
    m_manager.ShowPage(P_SoundsMenu, false, true);
    m_manager.ShowPage(P_SoundsMenu, true, true);
    EXPECT_EQ(Stack().GetPageCount(), 0);
    EXPECT_EQ(Count("[Error] PCMenuManager::GetPage() - Unable to find page 'P_SoundsMenu'"), 2u) << "once per attempt";
    EXPECT_EQ(m_engine.errors, (std::vector<int32_t>{302, 302}));

    m_engine.errors.clear();
    EXPECT_EQ(m_manager.GetPage(P_MainMenu), nullptr);
    EXPECT_EQ(Count("[Error] PCMenuManager::GetPackage() - Unable to load package 'QOR4MainMenu.KQX'"), 1u);
    EXPECT_FALSE(m_engine.errors.empty());
    // How many times 302 is set here is left open. The check for a non-empty list before it is
    // needed because all_of is true for an empty one.
    EXPECT_TRUE(std::all_of(m_engine.errors.begin(), m_engine.errors.end(), [](int32_t e) { return e == 302; }));
    AddPackage(PackageOf("QOR4MainMenu.KQX", {AreaOf("PAGE", "P_MainMenu", {})}));
    EXPECT_NE(m_manager.GetPage(P_MainMenu), nullptr) << "the next call tries again";
}

TEST_F(MenuManager, ShowPagePutsThePointerOnTheFocusedElementExceptOnTheMainMenu) {
    UseDemoMenus();
    m_manager.Init();
    m_manager.ShowPage(P_Options, true, true); // closeTopFirst on an empty stack
    ASSERT_EQ(Stack().GetPageCount(), 1);
    MNU_CPage *options = Top();
    ASSERT_NE(options->m_pFocused, nullptr);
    EXPECT_STREQ(options->m_pFocused->GetName(), "Sounds");
    EXPECT_TRUE(options->m_pFocused->IsOver());
    MNU_Point anchor;
    options->m_pFocused->GetWidget()->GetAnchor(anchor);
    EXPECT_EQ(Stack().GetCursorPosition().x, anchor.x);
    EXPECT_EQ(Stack().GetCursorPosition().y, anchor.y);
    // RemoveCursor returns the cursor it takes off. The first call must give C_Default from the
    // common package and the second null, which proves that ShowPage pushed exactly one.
    EXPECT_EQ(options->RemoveCursor(), m_manager.GetPackage(PCMenuManager::E_COMMON)->LookupArea("C_Default"));
    EXPECT_EQ(options->RemoveCursor(), nullptr) << "one cursor pushed";

    // Moves the pointer away from where the options page left it, so the check on x below cannot
    // pass on an old position.
    Stack().SetCursorPosition({1, 1});
    m_manager.ShowPage(P_MainMenu, true, true);
    EXPECT_EQ(Stack().GetPageCount(), 1) << "closeTopFirst replaced the top page";
    ASSERT_STREQ(Top()->m_pFocused->GetName(), "NewGame") << "no saves";
    Top()->m_pFocused->GetWidget()->GetAnchor(anchor);
    EXPECT_EQ(Stack().GetCursorPosition().x, anchor.x) << "the main menu's own listener places the pointer";
    EXPECT_TRUE(Top()->m_pFocused->IsOver());
    m_manager.HideCursor();
    EXPECT_EQ(Top()->RemoveCursor(), nullptr);
    m_manager.CloseAllPages();
    EXPECT_TRUE(MENU_IsPageStackEmpty());
    m_manager.SetCursor(); // nothing up: nothing happens
}

// Listener kinds per page, as the registration table gives them:
// {focusable, page, element}.
TEST_F(MenuManager, RegistersTheSharedBoxAndPageListenersOfTheTable) {
    UseDemoMenus();
    m_manager.Init();
    const struct {
        MENU_PageId page;
        size_t focusable, page0, element;
    } rows[] = {
        {P_ProfileMenu, 1, 1, 0},     {P_CreateProfile, 1, 1, 0},    {P_MainMenu, 3, 1, 0},
        {P_Options, 4, 0, 0},         {P_SoundsMenu, 3, 1, 0},       {P_VideoMenu, 3, 1, 0},
        {P_VideoAdvanced, 4, 1, 0},   {P_ControlsMenu, 3, 1, 0},     {P_GameOptions, 3, 1, 0},
        {P_LoadSavedGame, 2, 1, 1},   {P_SaveGame, 1, 1, 1},         {P_SaveConfirmation, 3, 1, 0},
        {P_InGameMenu, 4, 1, 0},      {P_SpecialLoad, 4, 1, 0},      {P_PreInGameMenu, 0, 1, 0},
        {P_GameOver, 3, 1, 0},        {P_MessageBoxOK, 3, 1, 0},     {P_MessageBoxYN, 3, 1, 0},
        {P_MessageBoxYNC, 3, 1, 0},   {P_MessageBoxYNTimed, 3, 1, 0}, {P_MessageBoxInfo, 0, 1, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(MENU_GetPageInfo(row.page).name);
        EXPECT_EQ(m_manager.GetRegistrationCount(row.page, E_LISTENER_FOCUSABLE), row.focusable);
        EXPECT_EQ(m_manager.GetRegistrationCount(row.page, E_LISTENER_PAGE), row.page0);
        EXPECT_EQ(m_manager.GetRegistrationCount(row.page, E_LISTENER_ELEMENT), row.element);
    }
    // Turns registrations into objects: the built page has one listener for each, 3 focusable + 1
    // page + 0 element = 4.
    MNU_CPage *yn = m_manager.GetPage(P_MessageBoxYN);
    ASSERT_NE(yn, nullptr);
    EXPECT_EQ(m_manager.GetListenerCount(yn), 4u) << "one object per registration";
}

// Counts the key releases and activations of the elements it is attached to.
class CountingListener : public MENU_CListener, public MNU_CFocusableHandler {
public:
    bool OnKeyUp(MNU_CFocusable *, const MNU_KeyEvent &) override { return ++keys, false; }
    bool OnActivate(MNU_CFocusable *element) override {
        activated.push_back(element->GetName());
        // Runs the test's hook from inside the activation, after the name is recorded, so a hook
        // that closes pages cannot lose the record.
        if (onActivate) onActivate();
        return false;
    }
    // Static because the manager creates the listener objects through a factory and the test holds
    // no pointer to them. The values outlive a test, so a test resets what it is going to read.
    static inline int keys = 0;
    static inline std::vector<std::string> activated;
    static inline void (*onActivate)() = nullptr;
};

MENU_CListener *MakeCounting(PCMenuManager &) { return new CountingListener; }

TEST_F(MenuManager, EscapeActivatesBackOrContinueAndOtherwiseLetsOthersRun) {
    const char *pkg = "QOR4Common.KQX";
    AddPackage(PackageOf(pkg, {ButtonTemplateOf(),
                               AreaOf("PAGE", "P_Options", {ButtonOf(pkg, "Other", 0, 0), ButtonOf(pkg, "back", 0, 30)}),
                               AreaOf("PAGE", "P_VideoMenu", {ButtonOf(pkg, "Continue", 0, 0)}),
                               AreaOf("PAGE", "P_SoundsMenu", {ButtonOf(pkg, "Other", 0, 0)})}));
    // Handlers are asked last added first, so registering the counter ahead of RegisterListeners
    // lets the manager's own listeners see a key before it. A key they answer does not reach the
    // counter.
    for (MENU_PageId page : {P_Options, P_VideoMenu, P_SoundsMenu})
        m_manager.RegisterListener(MakeCounting, E_LISTENER_FOCUSABLE, page);
    m_manager.RegisterListeners();
    // Init is not called here, so the test installs the hook that attaches listeners when a page
    // is built. It is a global function pointer and is cleared at the end, or later tests would
    // run it too.
    MNU_gpfn_PageBuilt = [](MNU_CPage *page) { g_pPCMenuManager->AttachListeners(page); };
    // Where the page has "back" or "Continue", Escape activates that element and counts as
    // answered, so keysHeard is 0. P_SoundsMenu has neither: nothing is activated and the counter
    // hears the key once.
    const struct {
        MENU_PageId page;
        const char *activated;
        int keysHeard;
    } cases[] = {{P_Options, "back", 0}, {P_VideoMenu, "Continue", 0}, {P_SoundsMenu, nullptr, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(MENU_GetPageInfo(c.page).name);
        CountingListener::keys = 0;
        CountingListener::activated.clear();
        m_manager.ShowPage(c.page, true, true);
        Stack().OnKeyUp({27, 0});
        EXPECT_EQ(CountingListener::keys, c.keysHeard);
        EXPECT_EQ(CountingListener::activated,
                  c.activated ? std::vector<std::string>{c.activated} : std::vector<std::string>{});
    }
    MNU_gpfn_PageBuilt = nullptr;
}

TEST_F(MenuManager, AReleaseRaisedDuringAPressWaitsForTheNextUpdate) {
    UseDemoMenus();
    m_manager.RegisterListener(MakeCounting, E_LISTENER_FOCUSABLE, P_MainMenu);
    m_manager.Init();
    m_manager.ShowPage(P_MainMenu, false, true);
    MNU_CPage *main = Top();
    const size_t listeners = m_manager.GetListenerCount(main);
    EXPECT_EQ(listeners, 5u) << "the page's own two, hover, click and the test's";
    CountingListener::activated.clear();
    // Asks for the package's release while one of its own buttons is still delivering the press.
    // Freeing the page at once would destroy objects whose methods have yet to return, so the
    // request is a flag that Update acts on.
    CountingListener::onActivate = [] {
        g_pPCMenuManager->m_bReleaseMainMenu = true;
        g_pPCMenuManager->CloseAllPages();
    };
    // An element the page's own listener leaves to the others.
    MNU_CUtil::AsFocusable(MNU_CUtil::FindElement(main, "SpecialLoad"))->Activate();
    CountingListener::onActivate = nullptr;
    EXPECT_EQ(CountingListener::activated, std::vector<std::string>{"SpecialLoad"});
    EXPECT_TRUE(m_manager.HasPendingClose());
    EXPECT_NE(m_manager.GetPackage(PCMenuManager::E_MAINMENU), nullptr) << "still loaded during the press";
    m_manager.Update();
    EXPECT_FALSE(m_manager.HasPendingClose());
    EXPECT_EQ(m_system.GetPackages().size(), 1u) << "MainMenu released";
    // main belonged to the released package, so from here on the pointer is passed as a value and
    // not read through; Top() supplies the new page below.
    EXPECT_EQ(m_manager.GetListenerCount(main), 0u);
    EXPECT_EQ(Log().find("[Error]"), std::string::npos) << Log();

    m_manager.ShowPage(P_MainMenu, false, true);
    EXPECT_EQ(m_system.GetPackages().size(), 2u) << "loaded again";
    EXPECT_EQ(m_manager.GetListenerCount(Top()), listeners) << "with fresh listeners";
}

TEST_F(MenuManager, TheShellReadsTheFlagsAndTheBoxKey) {
    EXPECT_FALSE(m_manager.HasPendingClose());
    m_manager.m_bReleaseInGameMenu = true;
    EXPECT_TRUE(m_manager.HasPendingClose());
    m_manager.m_bInGameMenuActive = true;
    EXPECT_TRUE(m_manager.IsInMenu());
    m_manager.m_bMessageBoxOpen = true;
    m_manager.m_MessageKey = "SaveSucceded";
    EXPECT_TRUE(m_manager.IsShowingMessageBox());
    EXPECT_STREQ(m_manager.GetMessageBoxName(), "SaveSucceded");
}

// Builds one page by hand, without a package, and pushes it, because the MENU_ calls act on the
// top page.
class MenuElementOperations : public MenuManager {
protected:
    void SetUp() override {
        // Six types for the six names below, matched by position. Two buttons differ only in the
        // case of their names, to tell lookups that ignore case from those that do not.
        for (int type : {E_SLIDER, E_CHECKBOXINST, E_TEXT, E_BUTTONINST, E_BUTTONINST, E_IMAGE}) {
            MNU_CElement *element = MNU_CFactory::GetSingleton()->CreateElement(type);
            static const char *const names[] = {"Volume", "Check", "Title", "Yes", "yes", "Picture"};
            // The number of elements already added is the index, 0 for "Volume" up to 5 for
            // "Picture", so the name must be set before AddElement.
            element->SetName(names[m_page.GetElements().size()]);
            m_page.AddElement(element);
        }
        Stack().Push(&m_page, true);
    }
    // m_page is a member of this class and is destroyed before the inherited menu system. It was
    // pushed as exclusive, so Close(true) takes it off and the stack keeps no pointer to it.
    void TearDown() override { Stack().Close(true); }
    template <class Widget>
    Widget *WidgetNamed(const char *name) {
        return static_cast<Widget *>(MNU_CUtil::FindElement(&m_page, name)->GetWidget());
    }
    MNU_CPage m_page;
};

TEST_F(MenuElementOperations, ActOnTheTopPageAndSkipAbsentNames) {
    auto *slider = WidgetNamed<MNU_CSlider>("Volume");
    // Slider value and rounded result. Halves go up, so 2.5 reads as 3 while 2.49 reads as 2.
    const float values[][2] = {{2.5f, 3}, {2.49f, 2}, {0, 0}, {9.6f, 10}};
    for (const auto &v : values) {
        slider->m_fValue = v[0];
        EXPECT_EQ(MENU_GetSliderValue("volume"), int(v[1])) << v[0];
    }
    slider->m_fValue = 2.6f;
    // Setting compares with the rounded value first: 2.6 already reads as 3, so it keeps its
    // fraction, while 5 differs and is written.
    MENU_SetSliderValue("Volume", 3);
    EXPECT_FLOAT_EQ(slider->m_fValue, 2.6f) << "the rounded value is already 3";
    MENU_SetSliderValue("Volume", 5);
    EXPECT_FLOAT_EQ(slider->m_fValue, 5.0f);

    MENU_SetChecked("Check", true);
    EXPECT_TRUE(static_cast<MNU_CCheckable *>(MNU_CUtil::FindElement(&m_page, "Check"))->IsChecked());
    MENU_SetText("Title", u"Hi");
    EXPECT_EQ(WidgetNamed<MNU_CText>("Title")->GetText(), u"Hi");
    MENU_SetLabel("Yes", u"Oui");
    EXPECT_EQ(WidgetNamed<MNU_CButtonInstance>("Yes")->m_Label, u"Oui");
    MENU_SetEnabled("Check", false);
    EXPECT_FALSE(MNU_CUtil::AsFocusable(MNU_CUtil::FindElement(&m_page, "Check"))->IsEnabled());
    MENU_SetVisible("Picture", false);
    EXPECT_FALSE(MNU_CUtil::FindElement(&m_page, "Picture")->IsVisible());

    // The default focus is matched by exact case. A lookup that ignored case would stop at "Yes",
    // element 3, before it reached "yes", element 4.
    MENU_SetDefaultFocus("yes");
    const auto &elements = m_page.GetElements();
    EXPECT_FALSE(MNU_CUtil::AsFocusable(elements[3].get())->IsDefaultFocus()) << "\"Yes\" is not \"yes\"";
    EXPECT_TRUE(MNU_CUtil::AsFocusable(elements[4].get())->IsDefaultFocus());

    // A name that is not on the page, an empty one, and an image, which is found but has no check
    // mark, text, label or value. The setters must pass over all three, and the getter must give
    // 0.
    for (const char *absent : {"Absent", "", "Picture"}) {
        MENU_SetChecked(absent, true);
        MENU_SetEnabled(absent, false);
        MENU_SetText(absent, u"x");
        MENU_SetLabel(absent, u"x");
        MENU_SetSliderValue(absent, 4);
        EXPECT_EQ(MENU_GetSliderValue(absent), 0);
    }
    MENU_SetVisible(nullptr, true);
    EXPECT_FALSE(MNU_CUtil::FindElement(&m_page, "Picture")->IsVisible());
}

} // namespace

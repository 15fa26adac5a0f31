/*
 * Puts a fake game behind the link tables of the in-game overlay and the front-end menus, so tests
 * can drive the menu code and then look up what it asked of the game. The constructor points one
 * file-wide pointer at the fixture's FakeGame and fills the tables with lambdas that go through
 * that pointer. A test then loads page packages, either the demo's or small ones built here, or
 * fills a single page with elements, and presses elements by name. The destructor closes the pages
 * before it takes the overlay links and the pointer away.
 */
#include "frontend_fixture.h"

#include "menus/ingame/OVL_Links.h"
#include "menus/library/MNU_Factory.h"
#include "menus/library/MNU_Page.h"
#include "menus/library/MNU_Util.h"
#include "tools/mkdemo/demo_menus.h"

#include <algorithm>
#include <cstring>

namespace frontendtest {
namespace {

// The link lambdas capture nothing, so they find the running fixture's game here. It is null
// outside a fixture's lifetime, and the lambdas do not test for that.
FakeGame *g_game = nullptr;

// Copies the four bytes out, because a message is a plain byte array and reading it through a cast
// pointer could break alignment or aliasing rules. The caller keeps offset + 4 within the message.
int32_t At(const uint8_t *message, size_t offset) {
    int32_t value;
    std::memcpy(&value, message + offset, sizeof value);
    return value;
}

// The overlay table is built from zero and replaced whole, while the menu table is written field
// by field, so menu entries not named here keep what they held before.
void InstallLinks() {
    OVL_tdst_Links links{};
    // A missing text reads as an empty string, not null. A found one points into the map and lasts
    // until that text is changed or erased.
    links.pfnsz_TextString = [](int32_t file, int32_t index) -> const char * {
        auto found = g_game->texts.find({file, index});
        return found == g_game->texts.end() ? "" : found->second.c_str();
    };
    // The object handed out is really a FakeScriptObject, and the links below cast it back. A
    // std::map does not move its nodes, so the address stays good when more owners are added.
    links.pfnpst_ResolveOwner = [](int32_t owner) {
        auto found = g_game->objects.find(owner);
        return found == g_game->objects.end() ? nullptr : reinterpret_cast<OBJ_tdst_GameObject *>(&found->second);
    };
    // A negative capacity reports -1, which tells an object without a message list from one whose
    // list is empty and reports 0.
    links.pfni_MessageCount = [](OBJ_tdst_GameObject *object) {
        const auto *script = reinterpret_cast<const FakeScriptObject *>(object);
        return script->capacity < 0 ? -1 : int(script->messages.size());
    };
    // Keeps four words of the raw message, in the order of MenuMessage. An expected {0x1000, 6, 0,
    // 50} means 0x1000 at byte 4, 6 at byte 40, 0 at byte 44 and 50 at byte 48.
    links.pfnv_AppendMessage = [](OBJ_tdst_GameObject *object, const uint8_t message[OVL_C_MessageBytes]) {
        reinterpret_cast<FakeScriptObject *>(object)->messages.push_back(
            {At(message, 4), At(message, 40), At(message, 44), At(message, 48)});
    };
    OVL_gst_Links = links;

    MNU_tdst_EngineLinks &menu = MNU_gst_EngineLinks;
    menu.pfni_SaveError = [] { return g_game->saveError; };
    menu.pfnb_SoundEnabled = [] { return g_game->soundOn; };
    menu.pfnb_SoundPlaying = [](int handle) { return g_game->playing.count(handle) != 0; };
    // Handles count up from nextHandle, so no two plays share one. A sound counts as playing until
    // a test erases its handle, since nothing here ends it by itself.
    menu.pfni_PlaySound = [](OBJ_tdst_GameObject *object, int group, uint32_t editorId) {
        const int handle = g_game->nextHandle++;
        g_game->sounds.push_back({object, group, editorId, handle});
        g_game->playing.insert(handle);
        return handle;
    };

    menu.pfni_ProfileCount = [] { return int(g_game->profileNames.size()); };
    menu.pfnsz_ProfileName = [](int index) -> const char16_t * {
        return index >= 0 && size_t(index) < g_game->profileNames.size() ? g_game->profileNames[size_t(index)].c_str()
                                                                         : nullptr;
    };
    // Ignores ASCII case by lowering copies of both names, so "Bob" finds "BOB". Other letters,
    // such as accented ones, must match exactly.
    menu.pfnb_ProfileExists = [](const char16_t *name) {
        auto lower = [](std::u16string text) {
            for (char16_t &c : text)
                if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
            return text;
        };
        for (const std::u16string &each : g_game->profileNames)
            if (lower(each) == lower(name)) return true;
        return false;
    };
    // The name joins the list only when the prepared result is 0, so a test can play a failed
    // creation that leaves the list alone.
    menu.pfni_NewProfile = [](const char16_t *name) {
        if (g_game->newProfileResult == 0) g_game->profileNames.push_back(name);
        return g_game->newProfileResult;
    };
    menu.pfnb_SelectProfile = [](const char16_t *name) {
        g_game->current = name ? name : u"";
        return true;
    };
    // Loading fails for names in damaged, matched with their case, unlike the check for existing
    // names.
    menu.pfnb_LoadProfile = [](const char16_t *name) { return g_game->damaged.count(name) == 0; };
    menu.pfnb_WriteProfile = [](const char16_t *name) {
        g_game->written.push_back(name);
        return true;
    };
    menu.pfnv_RemoveProfile = [](const char16_t *name) {
        g_game->removed.push_back(name);
        auto &names = g_game->profileNames;
        names.erase(std::remove(names.begin(), names.end(), std::u16string(name)), names.end());
    };
    // This link is the address of the flag itself, so a value stored through it lands directly in
    // this fixture's game.
    menu.pi_QuitRequest = &g_game->quit;
    menu.pfnv_LeaveSafeMode = [] { ++g_game->safeModeLeft; };
    menu.pfnv_SetTextEntry = [](bool on) { g_game->textEntry = on; };
    menu.pfnv_BuildSaveList = [] { g_game->saveListBuilt = true; };
    menu.pfnv_FreeSaveList = [] { g_game->saveListBuilt = false; };
    menu.pfni_SaveCount = [] { return int(g_game->saves.size()); };
    // An index outside the list answers false and leaves the three outputs untouched. On success
    // they are written without a null test.
    menu.pfnb_SaveInfo = [](int index, uint32_t *point, uint32_t *playTime, MNU_tdst_SaveTime *time) {
        if (index < 0 || size_t(index) >= g_game->saves.size()) return false;
        const FakeSave &save = g_game->saves[size_t(index)];
        *point = save.point;
        *playTime = save.playTime;
        *time = save.time;
        return true;
    };
    // The index must be in range, as erase does not check it. Later saves move down by one, so
    // deleting 0 twice removes the first two saves.
    menu.pfnv_DeleteSave = [](int index) {
        g_game->deletedSaves.push_back(index);
        g_game->saves.erase(g_game->saves.begin() + index);
    };
    menu.pfnv_ResetSaveResults = [] {};
    // Row r completes r + 10 percent.
    menu.pfni_SavePointPercent = [](int row) { return row >= 0 && row < 42 ? row + 10 : -1; };
    menu.pfnul_PlayTime = [] { return g_game->playTime; };
    menu.pfnul_SavePoint = [] { return g_game->savePoint; };
}

using datakit::MenuAreaDesc;
using datakit::MenuElementDesc;

// The position is stored as text in a single keyframe at time 0: left 100 and top 100 become "100
// 100".
MenuElementDesc Linked(const char *type, const char *name, int left, int top,
                       std::vector<std::pair<std::string, datakit::MenuLinkDesc>> links, datakit::MenuTags widget) {
    MenuElementDesc e;
    e.type = type;
    e.name = name;
    e.keyframes = {{0, "None", {{"POSITION", std::to_string(left) + " " + std::to_string(top)}}, {}}};
    e.widget = std::move(widget);
    e.links = std::move(links);
    e.neighbors = std::vector<std::string>{};
    return e;
}

// A list of three visible rows with the save columns, its header and footer buttons.
MenuElementDesc ListOf(const char *package, const char *name) {
    // The links go by name, so the package must also hold areas called Row, Up and Down.
    return Linked("LIST", name, 100, 100,
                  {{"ITEMLINK", {package, "Row"}}, {"HEADERLINK", {package, "Up"}}, {"FOOTERLINK", {package, "Down"}}},
                  {{"BUTTONCOUNT", "3"}});
}

MenuAreaDesc PageOf(const char *name, std::vector<MenuElementDesc> elements) {
    return bindingtest::AreaOf("PAGE", name, std::move(elements));
}

// Steps 101 across and starts a new row 21 lower once left passes 600. After six buttons left is
// 606, so the seventh sits at left 0 and, with the default top, at 321.
std::vector<MenuElementDesc> Buttons(const char *package, std::vector<const char *> names, int top = 300) {
    std::vector<MenuElementDesc> buttons;
    int left = 0;
    for (const char *name : names) {
        buttons.push_back(bindingtest::ButtonOf(package, name, left, top));
        left += 101;
        if (left > 600) left = 0, top += 21;
    }
    return buttons;
}

} // namespace

FrontEndTest::FrontEndTest() {
    g_game = &m_game;
    // The links are in place before the manager is created, and the values reset below live
    // outside the fixture, so without the reset a test would start with those of the test before
    // it.
    InstallLinks();
    g_pGameMenuManager = CGameMenuManager::Create();
    MENU_ForgetTarget(0);
    MENU_SetLastVoiceHandle(-1);
    MENU_gi_LastOverlayPage = -1;
}

// The base class is destroyed after m_game, so the pages have to be closed here, while the links
// still have a game to reach. The pointer is cleared last for the same reason.
FrontEndTest::~FrontEndTest() {
    m_manager.CloseAllPages(); // the pages' sounds still reach the game
    OVL_Destroy();
    OVL_gst_Links = {};
    g_game = nullptr;
}

void FrontEndTest::UseDemoMenus() {
    std::string error;
    for (auto &entry : mkdemo::DemoMenuEntries(error)) m_engine.pack[entry.name] = entry.data;
    // A failed assertion leaves just this function: Init is skipped, but the calling test runs on.
    ASSERT_TRUE(error.empty()) << error;
    m_manager.Init();
}

void FrontEndTest::UsePagePackages() {
    using namespace bindingtest;
    std::string error;
    // Skips the demo's main menu and in-game menu packages, because the two made below take their
    // place.
    for (auto &entry : mkdemo::DemoMenuEntries(error))
        if (entry.name.find("mainmenu") == std::string::npos && entry.name.find("ingamemenu") == std::string::npos)
            m_engine.pack[entry.name] = entry.data;
    ASSERT_TRUE(error.empty()) << error;
    const char *kMain = "QOR4MainMenu.KQX";
    auto withList = [&](const char *page, const char *list, std::vector<const char *> names) {
        std::vector<MenuElementDesc> elements = Buttons(kMain, names);
        elements.insert(elements.begin(), ListOf(kMain, list));
        return PageOf(page, elements);
    };
    std::vector<MenuElementDesc> create = Buttons(kMain, {"Create", "Back"});
    create.insert(create.begin(), Linked("EDITBOX", "ProfileName", 100, 100,
                                         {{"FIELDLINK", {kMain, "Field"}}, {"CURSORLINK", {kMain, "Caret"}}},
                                         {{"LIMIT", "16"}}));
    MenuAreaDesc load = withList("P_LoadSavedGame", "SaveLoadList", {"Back", "Delete", "Load"});
    load.elements.push_back(ImageOf("SPImage", nullptr, RectOf(400, 100, 200, 150)));
    std::vector<const char *> numbers;
    // Fifteen numbers and three more names make eighteen buttons, which fill three rows of six.
    static const char *const kNumbers[] = {"000", "001", "002", "003", "004", "005", "006", "007",
                                           "008", "009", "010", "011", "012", "013", "014"};
    for (const char *number : kNumbers) numbers.push_back(number);
    for (const char *more : {"Prev15", "Next15", "Back"}) numbers.push_back(more);
    // Both packages use this row. Caption, Time and Pct split the 100 units of Label into 60, 20
    // and 20.
    MenuAreaDesc row = AreaOf("BUTTON", "Row", {TextOf("Label", 0, 0, 100, 20), TextOf("Caption", 0, 0, 60, 20),
                                                TextOf("Time", 60, 0, 20, 20), TextOf("Pct", 80, 0, 20, 20)});
    AddPackage(PackageOf(
        kMain, {ButtonTemplateOf(), row, AreaOf("BUTTON", "Up", {TextOf("Label", 0, 0, 100, 20)}),
                AreaOf("BUTTON", "Down", {TextOf("Label", 0, 0, 100, 20)}),
                AreaOf("AREA", "Field", {TextOf("Text", 0, 0, 100, 20)}), AreaOf("AREA", "Caret", {}),
                PageOf("P_MainMenu", Buttons(kMain, {"NewGame", "LoadGame", "Options", "Credits", "Quit", "Back",
                                                     "SpecialLoad"})),
                PageOf("P_CreateProfile", create),
                withList("P_ProfileMenu", "ProfileList", {"CreateNew", "Select", "Delete", "Quit"}), load,
                PageOf("P_SpecialLoad", Buttons(kMain, numbers))}));
    const char *kInGame = "QOR4InGameMenu.KQX";
    std::vector<MenuElementDesc> save = Buttons(kInGame, {"Back", "Delete", "Save"});
    save.insert(save.begin(), ListOf(kInGame, "SaveList"));
    save.push_back(TextOf("SaveGameDesc", 400, 300, 200, 20));
    save.push_back(ImageOf("SPImage", nullptr, RectOf(400, 100, 200, 150)));
    AddPackage(PackageOf(
        kInGame, {ButtonTemplateOf(), row, AreaOf("BUTTON", "Up", {TextOf("Label", 0, 0, 100, 20)}),
                  AreaOf("BUTTON", "Down", {TextOf("Label", 0, 0, 100, 20)}), PageOf("P_PreInGameMenu", {}),
                  PageOf("P_InGameMenu", Buttons(kInGame, {"Continue", "Back", "Options", "MainMenu"})),
                  PageOf("P_SaveConfirmation", Buttons(kInGame, {"Yes", "No", "ReplayVision"})),
                  PageOf("P_SaveGame", save), PageOf("P_GameOver", Buttons(kInGame, {"Retry", "Quit"}))}));
    m_manager.Init();
}

// The name and elements are set before the listeners are attached, and the push comes last, so the
// page opens complete. The stack gets a pointer to the caller's page, which must live as long as
// it is open.
void FrontEndTest::OpenMade(MNU_CPage &page, const char *name,
                            const std::vector<std::pair<int, std::string>> &elements) {
    page.SetName(name);
    for (const auto &[type, element] : elements) {
        MNU_CElement *made = MNU_CFactory::GetSingleton()->CreateElement(type);
        made->SetName(element.c_str());
        page.AddElement(made);
    }
    m_manager.AttachListeners(&page);
    m_system.GetPageStack().Push(&page, true);
}

MNU_CElement *FrontEndTest::Find(const char *name) { return Top() ? MNU_CUtil::FindElement(Top(), name) : nullptr; }

// Calls Activate directly, without going through input or looking at the enabled state. A missing
// or unfocusable element fails with its name and the top page.
void FrontEndTest::Press(const char *name) {
    MNU_CFocusable *focusable = MNU_CUtil::AsFocusable(Find(name));
    ASSERT_NE(focusable, nullptr) << name << " on " << TopName();
    focusable->Activate();
}

int FrontEndTest::OwnedPage(int32_t owner) {
    // The lookup is made for its side effect: it creates the owner's object if there is none, so
    // the owner can be resolved. An existing object keeps its messages.
    m_game.objects[owner];
    const int handle = OVL_CreatePage(owner);
    g_pGameMenuManager->Push(g_pGameMenuManager->m_pages.at(size_t(handle)));
    return handle;
}

std::string FrontEndTest::TopName() {
    MNU_CPage *top = Top();
    return top ? top->GetName() : "";
}

} // namespace frontendtest

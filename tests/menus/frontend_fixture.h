// The front end on the demo's packages beside the in-game menu manager: a
// game behind the in-game menus' links (game texts, script objects with
// message lists) and the front end's own (profiles on disk, the last save
// error, the sound interface recording its plays and the voices that still
// sound).
#pragma once

#include "binding_fixtures.h"

#include "menus/frontend/MENU_GameMessages.h"
#include "menus/ingame/CGameMenuManager.h"

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace frontendtest {

// A menu message as the scripts read it.
struct MenuMessage {
    int32_t second, code, parameter, id;
    bool operator==(const MenuMessage &) const = default;
};

struct FakeScriptObject {
    int capacity = 5; // -1: no message list
    std::vector<MenuMessage> messages;
};

struct PlayedSound {
    const void *object;
    int group;
    uint32_t editorId;
    int handle;
};

struct FakeSave {
    uint32_t point, playTime;
    MNU_tdst_SaveTime time;
};

struct FakeGame {
    std::map<std::pair<int32_t, int32_t>, std::string> texts;
    std::map<int32_t, FakeScriptObject> objects; // by owner word
    int saveError = 0;
    bool soundOn = true;
    std::vector<PlayedSound> sounds;
    std::set<int> playing; // handles still sounding
    int nextHandle = 100;

    // The shell.
    std::vector<std::u16string> profileNames;
    int newProfileResult = 0; // what creating a profile answers when the name is new
    std::u16string current;
    std::set<std::u16string> damaged; // profiles whose load fails
    std::vector<std::u16string> written, removed;
    int32_t quit = 0;
    int safeModeLeft = 0;
    bool textEntry = false;
    std::vector<FakeSave> saves;
    bool saveListBuilt = false;
    std::vector<int> deletedSaves;
    uint32_t playTime = 0, savePoint = 0; // the game's
};

class FrontEndTest : public bindingtest::MenuSystemTest {
protected:
    FrontEndTest();
    ~FrontEndTest() override;

    void UseDemoMenus();
    // Pages of the test's own with the elements the page listeners use, on
    // the demo's Common package.
    void UsePagePackages();
    // Names the page, gives it elements of those types and names, attaches
    // its listeners and opens it.
    void OpenMade(MNU_CPage &page, const char *name, const std::vector<std::pair<int, std::string>> &elements);
    // Activates the element of the top page.
    void Press(const char *name);
    MNU_CElement *Find(const char *name);
    template <class Widget> Widget *WidgetOf(const char *name) {
        MNU_CElement *element = Find(name);
        return element ? dynamic_cast<Widget *>(element->GetWidget()) : nullptr;
    }
    // An in-game page of the owner, put on top of the in-game page stack; its handle.
    int OwnedPage(int32_t owner);
    MNU_CPage *Top() { return m_system.GetPageStack().GetTopPage(false); }
    std::string TopName();
    int PageCount() { return m_system.GetPageStack().GetPageCount(); }

    FakeGame m_game;
};

} // namespace frontendtest

#include "frontend_fixture.h"

#include "menus/ingame/OVL_Links.h"
#include "menus/library/MNU_Page.h"
#include "tools/mkdemo/demo_menus.h"

#include <cstring>

namespace frontendtest {
namespace {

FakeGame *g_game = nullptr;

int32_t At(const uint8_t *message, size_t offset) {
    int32_t value;
    std::memcpy(&value, message + offset, sizeof value);
    return value;
}

void InstallLinks() {
    OVL_tdst_Links links{};
    links.pfnsz_TextString = [](int32_t file, int32_t index) -> const char * {
        auto found = g_game->texts.find({file, index});
        return found == g_game->texts.end() ? "" : found->second.c_str();
    };
    links.pfnpst_ResolveOwner = [](int32_t owner) {
        auto found = g_game->objects.find(owner);
        return found == g_game->objects.end() ? nullptr : reinterpret_cast<OBJ_tdst_GameObject *>(&found->second);
    };
    links.pfni_MessageCount = [](OBJ_tdst_GameObject *object) {
        const auto *script = reinterpret_cast<const FakeScriptObject *>(object);
        return script->capacity < 0 ? -1 : int(script->messages.size());
    };
    links.pfnv_AppendMessage = [](OBJ_tdst_GameObject *object, const uint8_t message[OVL_C_MessageBytes]) {
        reinterpret_cast<FakeScriptObject *>(object)->messages.push_back(
            {At(message, 4), At(message, 40), At(message, 44), At(message, 48)});
    };
    OVL_gst_Links = links;

    MNU_tdst_EngineLinks &menu = MNU_gst_EngineLinks;
    menu.pfni_ProfileCount = [] { return g_game->profiles; };
    menu.pfni_SaveError = [] { return g_game->saveError; };
    menu.pfnb_SoundEnabled = [] { return g_game->soundOn; };
    menu.pfnb_SoundPlaying = [](int handle) { return g_game->playing.count(handle) != 0; };
    menu.pfni_PlaySound = [](OBJ_tdst_GameObject *object, int group, uint32_t editorId) {
        const int handle = g_game->nextHandle++;
        g_game->sounds.push_back({object, group, editorId, handle});
        g_game->playing.insert(handle);
        return handle;
    };
}

} // namespace

FrontEndTest::FrontEndTest() {
    g_game = &m_game;
    InstallLinks();
    g_pGameMenuManager = CGameMenuManager::Create();
    MENU_ForgetTarget(0);
    MENU_SetLastVoiceHandle(-1);
    MENU_gi_LastOverlayPage = -1;
}

FrontEndTest::~FrontEndTest() {
    m_manager.CloseAllPages(); // the pages' sounds still reach the game
    OVL_Destroy();
    OVL_gst_Links = {};
    g_game = nullptr;
}

void FrontEndTest::UseDemoMenus() {
    std::string error;
    for (auto &entry : mkdemo::DemoMenuEntries(error)) m_engine.pack[entry.name] = entry.data;
    ASSERT_TRUE(error.empty()) << error;
    m_manager.Init();
}

int FrontEndTest::OwnedPage(int32_t owner) {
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

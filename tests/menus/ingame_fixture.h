// The in-game menus against a world of the tests' own behind their links:
// text objects that record what their strings receive, three effect lists
// that record parameters and active bits, owners with message lists and
// sounds, and a menu clock the test steps by hand.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "menus/ingame/CGameMenuManager.h"

namespace ingametest {

struct FakeString {
    // Written by the parts.
    std::string letters;
    uint32_t field = 0;
    bool fieldSet = false;
    float vector[3] = {0, 0, 0};
    uint32_t colour = 0;
    int font = -1;
    float size[2] = {0, 0};
    // Read by the parts: the record and its letter box in pixels.
    bool exists = true;
    int letterCount = 4;
    uint32_t recordFlags = 0;
    float x = 0, y = 0;
    float boxMin[2] = {0, 0}, boxMax[2] = {0, 0};
};

struct FakeText {
    std::map<int, FakeString> strings;
    OBJ_tdst_GameObject *Object() { return reinterpret_cast<OBJ_tdst_GameObject *>(this); }
};

struct FakeOwner {
    int messageCount = 0; // -1: no message list
    std::vector<std::array<uint8_t, OVL_C_MessageBytes>> messages;
    std::vector<std::pair<int, int>> sounds;
};

struct EffectCall {
    int list;
    uint32_t key;
    int parameter;
    float value;
};

struct FakeOverlayWorld {
    bool worldLoaded = true;
    SpecialEffect *heads[3] = {};
    std::map<uint32_t, int> effectKinds;
    std::vector<EffectCall> floats;
    std::vector<EffectCall> activeBits; // parameter: the bit
    std::vector<int> selectedLists;
    std::map<std::pair<int32_t, int32_t>, std::string> texts;
    std::map<int32_t, FakeOwner *> owners;
    bool soundOn = true;
    uint64_t ticks = 0;
    uint64_t ticksPerRead = 0; // added after each read: a clock that runs on its own
};

class IngameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    CGameMenuManager &Manager() { return *g_pGameMenuManager; }
    CGameMenuPage *Page(int handle) { return Manager().m_pages.at(size_t(handle)); }
    CGameMenuItem *Item(int handle) { return Manager().m_items.at(size_t(handle)); }
    CGameMenuElement *Element(int handle) { return Manager().m_elements.at(size_t(handle)); }
    CGameMenuFade *Fade(int handle) { return Manager().m_fades.at(size_t(handle)); }
    CGameMenuAction *Action(int handle) { return Manager().m_actions.at(size_t(handle)); }

    // An element with one string part on string `index` of `text`; its handle.
    int TextElement(int32_t owner, FakeText &text, int index, const char *string = "");
    // An item showing a new text element; its handle.
    int TextItem(int32_t owner, FakeText &text, int index, const char *string = "");
    // Steps the menu clock and runs one frame of the manager.
    void Frame(uint64_t ticks);

    FakeOverlayWorld world;
};

} // namespace ingametest

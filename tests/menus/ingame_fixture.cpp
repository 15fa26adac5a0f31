/*
 * Connects the in-game menus to a world held in memory. SetUp points g_world at the test's world,
 * fills the link table from FakeLinks, sets the tick source and creates the manager; TearDown
 * undoes this. In between, calls the menus make through their links land in lambdas that read the
 * world's settings or record what they were given. Tests prepare those settings first and compare
 * the records afterwards.
 */
#include "ingame_fixture.h"

#include <cstring>

namespace ingametest {

namespace {

// The link lambdas capture nothing, so this pointer is their way to the running test's world. It
// is valid only from SetUp to TearDown.
FakeOverlayWorld *g_world = nullptr;

FakeText *Text(void *pointer) { return static_cast<FakeText *>(pointer); }
// Indexing adds a default entry for a string not seen before, so a string counts as existing until
// a test clears its exists flag.
FakeString &StringOf(void *text, int string) { return Text(text)->strings[string]; }

// Works only for pointers handed out by the effect list link, which are addresses inside heads;
// the distance from its start is the range, 0 to 2.
int ListIndex(SpecialEffect **list) { return int(list - g_world->heads); }

// Returns the time before the advance. With ticksPerRead at 0 the clock stands still until a test
// moves it.
uint64_t ReadTicks() {
    const uint64_t now = g_world->ticks;
    g_world->ticks += g_world->ticksPerRead;
    return now;
}

OVL_tdst_Links FakeLinks() {
    OVL_tdst_Links links{};
    // Data and object are one pointer under two types, so links taking either of them reach the
    // same FakeText.
    links.pfnpst_TextData = [](OBJ_tdst_GameObject *object) { return reinterpret_cast<TextObj_tdst_Data *>(object); };
    links.pfnb_GetString = [](TextObj_tdst_Data *text, int string, OVL_tdst_StringInfo *out) {
        const FakeString &s = StringOf(text, string);
        if (!s.exists) return false;
        *out = {s.recordFlags, s.letterCount, s.x, s.y};
        return true;
    };
    links.pfnv_SetString = [](OBJ_tdst_GameObject *object, int string, const char *letters) {
        StringOf(object, string).letters = letters;
    };
    links.pfnv_SetStringVector = [](TextObj_tdst_Data *text, int string, const float vector[3]) {
        std::memcpy(StringOf(text, string).vector, vector, sizeof(float) * 3);
    };
    links.pfnv_SetStringField = [](TextObj_tdst_Data *text, int string, uint32_t flags) {
        StringOf(text, string).field = flags;
        StringOf(text, string).fieldSet = true;
    };
    links.pfnv_SetLettersColor = [](TextObj_tdst_Data *text, int string, int, int, uint32_t colour) {
        StringOf(text, string).colour = colour;
    };
    links.pfnv_SetLettersFont = [](TextObj_tdst_Data *text, int string, int, int, int font) {
        StringOf(text, string).font = font;
    };
    links.pfnv_SetLettersSize = [](OBJ_tdst_GameObject *object, int string, int, int, float width, float height) {
        StringOf(object, string).size[0] = width;
        StringOf(object, string).size[1] = height;
    };
    links.pfnv_GetLettersBox = [](TextObj_tdst_Data *text, int string, float min[2], float max[2]) {
        const FakeString &s = StringOf(text, string);
        std::memcpy(min, s.boxMin, sizeof(float) * 2);
        std::memcpy(max, s.boxMax, sizeof(float) * 2);
    };
    links.pfnv_ViewportSize = [](float *width, float *height) {
        *width = 640.0f;
        *height = 480.0f;
    };
    // A loaded world gives the address of a head, which is not null even though the head itself
    // is; null means that no world is loaded.
    links.pfnppst_EffectList = [](int range) { return g_world->worldLoaded ? &g_world->heads[range] : nullptr; };
    links.pfni_SelectEffect = [](SpecialEffect **list, uint32_t key) {
        g_world->selectedLists.push_back(ListIndex(list));
        const auto it = g_world->effectKinds.find(key);
        return it == g_world->effectKinds.end() ? -1 : it->second;
    };
    links.pfnv_SetEffectFloat = [](SpecialEffect **list, uint32_t key, int parameter, float value) {
        g_world->floats.push_back({ListIndex(list), key, parameter, value});
    };
    links.pfnv_SetEffectActiveBit = [](SpecialEffect **list, uint32_t key, int bit, int value) {
        g_world->activeBits.push_back({ListIndex(list), key, bit, float(value)});
    };
    links.pfnsz_TextString = [](int32_t key, int32_t index) -> const char * {
        const auto it = g_world->texts.find({key, index});
        // An unknown key gives an empty string and not null. A found one points into the map, so
        // it holds only while that entry is unchanged.
        return it == g_world->texts.end() ? "" : it->second.c_str();
    };
    links.pfnpst_ResolveOwner = [](int32_t owner) {
        const auto it = g_world->owners.find(owner);
        return it == g_world->owners.end() ? nullptr : reinterpret_cast<OBJ_tdst_GameObject *>(it->second);
    };
    links.pfni_MessageCount = [](OBJ_tdst_GameObject *object) {
        return reinterpret_cast<FakeOwner *>(object)->messageCount;
    };
    links.pfnv_AppendMessage = [](OBJ_tdst_GameObject *object, const uint8_t message[OVL_C_MessageBytes]) {
        auto *owner = reinterpret_cast<FakeOwner *>(object);
        std::array<uint8_t, OVL_C_MessageBytes> copy;
        std::memcpy(copy.data(), message, OVL_C_MessageBytes);
        owner->messages.push_back(copy);
        // Raising the count lets a preset list fill up, which is how a test reaches the limit of
        // waiting messages.
        ++owner->messageCount;
    };
    links.pfnb_SoundOn = [] { return g_world->soundOn; };
    links.pfnv_PlaySound = [](OBJ_tdst_GameObject *object, int group, int soundEvent) {
        reinterpret_cast<FakeOwner *>(object)->sounds.push_back({group, soundEvent});
    };
    return links;
}

} // namespace

void IngameTest::SetUp() {
    // Set before the links and the tick source, because both reach through it.
    g_world = &world;
    OVL_gst_Links = FakeLinks();
    // 1000 ticks per second and 1 per millisecond, so test times can be read as milliseconds.
    OVL_SetTickSource(ReadTicks, 1000, 1);
    g_pGameMenuManager = CGameMenuManager::Create();
}

void IngameTest::TearDown() {
    // Destroyed while the links and g_world are still in place, so anything called on the way out
    // finds its world.
    OVL_Destroy();
    OVL_gst_Links = {};
    OVL_SetTickSource(nullptr, 0, 0);
    g_world = nullptr;
}

int IngameTest::TextElement(int32_t owner, FakeText &text, int index, const char *string) {
    const int handle = OVL_CreateElement(owner);
    const float position[3] = {0.5f, 0.5f, 0.0f}, size[3] = {1.0f, 1.0f, 0.0f};
    // No font is chosen (-1), and the two colours are opaque black and opaque white, which the
    // blend tests count on.
    Element(handle)->AddStringPart(text.Object(), string, index, -1, 0, 0xFF000000u, 0xFFFFFFFFu, position, size);
    return handle;
}

int IngameTest::TextItem(int32_t owner, FakeText &text, int index, const char *string) {
    const int handle = OVL_CreateItem(owner);
    Item(handle)->SetElementA(Element(TextElement(owner, text, index, string)));
    return handle;
}

void IngameTest::Frame(uint64_t ticks) {
    // The time moves before the update, so the frame already sees the new clock.
    world.ticks += ticks;
    Manager().Update();
}

} // namespace ingametest

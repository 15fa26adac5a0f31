/*
 * Stands in for the engine behind the menus' link table and builds small package descriptions. A
 * FakeEngine registers itself in g_engine and fills the table with free functions that work on its
 * maps and vectors, so a test sets up pack entries and texts, runs menu code and then inspects
 * quads, errors and textures. The links carry no context argument, which is why the engine is a
 * global and only one may live at a time. MenuSystemTest adds the menu system and manager, and
 * AddPackage writes the described packages into the pack.
 */
#include "binding_fixtures.h"

#include <algorithm>
#include <cctype>

namespace bindingtest {
namespace {

// Null while no FakeEngine lives. The functions below use it unchecked, so they may be called only
// during an engine's life.
FakeEngine *g_engine = nullptr;

bool FakePackIsOpen() { return g_engine->packOpen; }

bool FakeReadEntry(const char *name, std::vector<uint8_t> &bytes) {
    auto found = g_engine->pack.find(name);
    if (found == g_engine->pack.end()) return false;
    bytes = found->second;
    return true;
}

const char *FakeText(const char *section, const char *key) {
    auto found = g_engine->texts.find(std::string(section) + "/" + key);
    // A missing text comes back as one blank, never as null or an empty string.
    return found == g_engine->texts.end() ? " " : found->second.c_str();
}

const char16_t *FakeWideText(const char *section, const char *key) {
    // One buffer serves all calls, so the returned pointer holds its text only until the next
    // call.
    static std::u16string wide;
    wide.clear();
    // Each byte becomes one UTF-16 unit. Reading it as unsigned keeps bytes of 0x80 and above from
    // being sign-extended: 0xE9 becomes U+00E9, not U+FFE9.
    for (unsigned char c : std::string(FakeText(section, key))) wide.push_back(c);
    return wide.c_str();
}

void FakeSetError(int32_t code) { g_engine->errors.push_back(code); }
void FakeScanProfiles() { ++g_engine->profileScans; }

// A TGA gives its size from its header; anything else but kUndecodable is 64 x 32.
PCNamedTexture *FakeCreate(const char *name, const void *data, uint32_t size, uint32_t) {
    g_engine->lastImageSize = size;
    // A known name wins over the data: the new bytes are ignored and the caller gets one more
    // reference to the existing texture.
    if (PCNamedTexture *known = g_engine->Texture(name)) {
        ++known->refCount;
        return known;
    }
    const auto *bytes = static_cast<const uint8_t *>(data);
    // Sizes are compared first, which keeps std::equal from running past the end of kUndecodable.
    if (size == kUndecodable.size() && std::equal(bytes, bytes + size, kUndecodable.begin())) return nullptr;
    uint32_t width = 64, height = 32;
    // A TGA header is 18 bytes, and type 2 is uncompressed true colour. Width and height are
    // little-endian 16-bit values at bytes 12 and 14, so 0x00 0x01 reads as 256.
    if (size >= 18 && bytes[2] == 2) {
        width = bytes[12] | bytes[13] << 8;
        height = bytes[14] | bytes[15] << 8;
    }
    g_engine->created.push_back(name);
    auto &slot = g_engine->textures[name];
    // Starts with one reference, which belongs to the caller; the map owns the object itself.
    slot.reset(new PCNamedTexture{1, name, nullptr, width, height});
    return slot.get();
}

PCNamedTexture *FakeFind(const char *name) {
    PCNamedTexture *found = g_engine->Texture(name);
    // A hit counts as a new reference that the caller has to release. FakeEngine::Texture looks up
    // the same map without counting.
    if (found) ++found->refCount;
    return found;
}

void FakeRelease(PCNamedTexture *texture) {
    // The last release destroys the texture, so an empty map means that all references were given
    // back.
    if (--texture->refCount == 0) g_engine->textures.erase(texture->name);
}

void FakeSize(const PCNamedTexture *texture, uint32_t *width, uint32_t *height) {
    *width = texture->width;
    *height = texture->height;
}

const char *FakeName(const PCNamedTexture *texture) { return texture->name.c_str(); }

void FakeDraw(float left, float top, float right, float bottom, float ua, float va, float ub, float vb, uint32_t c0,
          uint32_t c1, uint32_t c2, uint32_t c3, float angle, uint32_t blend, const PCNamedTexture *texture) {
    // The quad keeps the texture pointer without taking a reference, so it is good only as long as
    // something else holds that texture.
    g_engine->quads.push_back({left, top, right, bottom, {ua, va, ub, vb}, {c0, c1, c2, c3}, angle, blend, texture});
}

uint32_t FakeBackWidth() { return g_engine->backWidth; }
uint32_t FakeBackHeight() { return g_engine->backHeight; }

} // namespace

FakeEngine::FakeEngine() {
    g_engine = this;
    // Clears the whole table first, so links not set below are null and nothing is left from an
    // earlier engine.
    MNU_gst_EngineLinks = {};
    MNU_tdst_EngineLinks &links = MNU_gst_EngineLinks;
    links.pfnb_PackIsOpen = FakePackIsOpen;
    links.pfnb_ReadPackEntry = FakeReadEntry;
    links.pfnsz_GetWideText = FakeWideText;
    links.pfnsz_GetText = FakeText;
    links.pfnv_SetErrorCode = FakeSetError;
    links.pi_PauseFlag = &pause;
    links.pfnv_ScanProfiles = FakeScanProfiles;
    links.pfnp_CreateTexture = FakeCreate;
    links.pfnp_FindTexture = FakeFind;
    links.pfnv_ReleaseTexture = FakeRelease;
    links.pfnv_TextureSize = FakeSize;
    links.pfnsz_TextureName = FakeName;
    links.pfnv_DrawRotatedQuad = FakeDraw;
    links.pfnul_BackBufferWidth = FakeBackWidth;
    links.pfnul_BackBufferHeight = FakeBackHeight;
    // Loading a package can change this global, so each engine starts from 640 x 480 and its
    // destructor puts that back.
    MNU_PageSize = {640, 480};
}

FakeEngine::~FakeEngine() {
    MNU_gst_EngineLinks = {};
    MNU_PageSize = {640, 480};
    g_engine = nullptr;
}

void FakeEngine::SetText(const std::string &section, const std::string &key, const std::string &text) {
    texts[section + "/" + key] = text;
}

PCNamedTexture *FakeEngine::Texture(const std::string &name) const {
    auto found = textures.find(name);
    return found == textures.end() ? nullptr : found->second.get();
}

// The members are built before this body runs, so the engine's links are in place when the system
// and manager are constructed.
MenuSystemTest::MenuSystemTest() { g_pMenuSystem = &m_system, g_pPCMenuManager = &m_manager; }

MenuSystemTest::~MenuSystemTest() {
    // Cleared while both globals still point to live objects. Afterwards the members go in reverse
    // order: manager, system, engine, log.
    m_manager.Clear();
    g_pPCMenuManager = nullptr;
    g_pMenuSystem = nullptr;
}

void MenuSystemTest::AddPackage(const datakit::MenuPackageDesc &package) {
    std::string name = "menu/" + package.name;
    // The loader asks for lower-cased entry names, so the key has to match. Going through unsigned
    // char keeps tolower defined for bytes above 127.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    const std::string text = datakit::WriteMenuPackage(package);
    m_engine.pack[name].assign(text.begin(), text.end());
}

size_t MenuSystemTest::Count(const std::string &text) const {
    const std::string log = Log();
    size_t count = 0;
    // The search resumes one character after each hit, so overlapping matches count too: "aa"
    // occurs twice in "aaa".
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
    return count;
}

datakit::MenuTags RectOf(int left, int top, int width, int height) {
    // Packages store edges, not sizes: RectOf(10, 20, 100, 50) gives RIGHT 110 and BOTTOM 70.
    return {{"LEFT", std::to_string(left)},
            {"RIGHT", std::to_string(left + width)},
            {"TOP", std::to_string(top)},
            {"BOTTOM", std::to_string(top + height)}};
}

datakit::MenuElementDesc ImageOf(const char *name, const char *material, datakit::MenuTags state) {
    datakit::MenuElementDesc e;
    e.type = "IMAGE";
    e.name = name;
    e.keyframes = {{0, "None", std::move(state), {}}};
    // A null material leaves the widget without a MATERIAL tag.
    if (material) e.widget = {{"MATERIAL", material}};
    return e;
}

datakit::MenuElementDesc TextOf(const char *name, int left, int top, int width, int height) {
    datakit::MenuElementDesc e;
    e.type = "TEXT";
    e.name = name;
    datakit::MenuTags state = RectOf(left, top, width, height);
    state.push_back({"COLOR", "255 255 255 255"});
    e.keyframes = {{0, "None", state, {}}};
    return e;
}

datakit::MenuElementDesc ButtonOf(const char *package, const char *name, int left, int top) {
    datakit::MenuElementDesc e;
    e.type = "BUTTONINST";
    e.name = name;
    e.keyframes = {{0, "None", {{"POSITION", std::to_string(left) + " " + std::to_string(top)}}, {}}};
    e.links = {{"LINK", {package, "Btn"}}};
    e.neighbors = std::vector<std::string>{};
    return e;
}

datakit::MenuAreaDesc AreaOf(const char *type, const char *name, std::vector<datakit::MenuElementDesc> elements) {
    datakit::MenuAreaDesc area;
    area.type = type;
    area.name = name;
    area.elements = std::move(elements);
    return area;
}

datakit::MenuAreaDesc ButtonTemplateOf() { return AreaOf("BUTTON", "Btn", {TextOf("Label", 0, 0, 100, 20)}); }

datakit::MenuPackageDesc PackageOf(const char *name, std::vector<datakit::MenuAreaDesc> areas) {
    datakit::MenuPackageDesc package;
    package.name = name;
    package.areas = std::move(areas);
    return package;
}

} // namespace bindingtest

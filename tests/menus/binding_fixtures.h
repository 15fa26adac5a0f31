// Shared fixtures of the menu binding and front-end tests: an engine behind
// the menus' links (a data pack of named entries, local-settings texts, the
// error codes set, a pause flag, named textures counted by reference, and the
// quads drawn), the menu system with the PC menu manager, and a few package
// descriptions made with the data kit's writer.
#pragma once

#include "graphics/pc/texture_mgr.h"
#include "menus/binding/MNU_EngineLinks.h"
#include "menus/binding/MNU_SystemQuarn.h"
#include "menus/frontend/PCMenuManager.h"
#include "menus/library/MNU_Package.h"
#include "support/log_capture.h"
#include "tools/datakit/menu_package_writer.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bindingtest {

struct Quad {
    float left, top, right, bottom;
    float uv[4];
    uint32_t colours[4];
    float angle;
    uint32_t blend;
    const PCNamedTexture *texture;
};

// The engine the links reach while one exists (one at a time).
class FakeEngine {
public:
    FakeEngine();
    ~FakeEngine();
    FakeEngine(const FakeEngine &) = delete;
    FakeEngine &operator=(const FakeEngine &) = delete;

    void SetText(const std::string &section, const std::string &key, const std::string &text);
    // The live entry of that name, null when none.
    PCNamedTexture *Texture(const std::string &name) const;

    bool packOpen = true;
    std::map<std::string, std::vector<uint8_t>> pack;
    std::map<std::string, std::string> texts; // "section/key"
    std::vector<int32_t> errors;
    int32_t pause = 0;
    int profileScans = 0;
    std::vector<Quad> quads;
    uint32_t backWidth = 640, backHeight = 480;
    std::vector<std::string> created; // texture names, each creation
    size_t lastImageSize = 0;
    std::map<std::string, std::unique_ptr<PCNamedTexture>> textures;
};

// Image data the fake texture manager refuses to decode.
inline const std::vector<uint8_t> kUndecodable = {'B', 'A', 'D'};

// The menu system for the test's life, with the PC menu manager global.
class MenuSystemTest : public ::testing::Test {
protected:
    MenuSystemTest();
    ~MenuSystemTest() override;
    // Writes the package into the pack as "menu/<lower-case name>".
    void AddPackage(const datakit::MenuPackageDesc &package);
    std::string Log() const { return m_log.Text(); }
    size_t Count(const std::string &text) const;

    LogCapture m_log;
    FakeEngine m_engine;
    MNU_CSystemQuarn m_system;
    PCMenuManager m_manager;
};

datakit::MenuTags RectOf(int left, int top, int width, int height);
datakit::MenuElementDesc ImageOf(const char *name, const char *material, datakit::MenuTags state);
datakit::MenuElementDesc TextOf(const char *name, int left, int top, int width, int height);
// A button instance at a position, linked to the package's "Btn" template.
datakit::MenuElementDesc ButtonOf(const char *package, const char *name, int left, int top);
datakit::MenuAreaDesc AreaOf(const char *type, const char *name, std::vector<datakit::MenuElementDesc> elements);
// A 100 x 20 button template with one text element "Label".
datakit::MenuAreaDesc ButtonTemplateOf();
datakit::MenuPackageDesc PackageOf(const char *name, std::vector<datakit::MenuAreaDesc> areas);

} // namespace bindingtest

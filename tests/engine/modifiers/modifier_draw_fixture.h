// The golden tests of the modifiers that draw: a display with the default
// callbacks and a 4:3 viewport, the maths, graphic-object and modifier tables
// filled, and Open() for a borderless window of the settings' size with the
// PC renderer on it; everything is closed after each test.
#pragma once

#include "support/render_fixture.h"

#include "engine/modifiers/MDFstruct.h"
#include "graphics/display.h"
#include "graphics/graphic_object.h"
#include "graphics/pc/pc_entry_points.h"
#include "graphics/pc/pc_render.h"
#include "platform/window.h"
#include "sdk/MATHs/MATHtables.h"

namespace rendertest {

class ModifierDrawTest : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        MATH_InitModule();
        GFX_InitTypeTable();
        MDF_InitTypes();
        m_display = Display_Create();
        ASSERT_NE(m_display, nullptr);
        Display_SetDefaultCallbacks(m_display);
        m_display->st_Viewport = {0, 1.0f, 0.75f, 0};
    }
    void TearDown() override {
        if (g_PCRender.Device()) PCGraphics_Close(m_display);
        if (m_window) plat::DestroyWindow(m_window);
        Display_Destroy(m_display);
        GFX_gpst_CurrentDisplay = nullptr;
        RendererTest::TearDown();
    }
    bool Open(const char *title) {
        m_window = plat::CreateWindow(title, plat::WindowStyle::Borderless, int(Settings().width),
                                      int(Settings().height), Proc);
        return m_window && PCGraphics_Init(m_window, m_display) == 0;
    }
    static intptr_t Proc(plat::Window *window, unsigned message, uintptr_t w, intptr_t l) {
        return plat::DefWindowProc(window, message, w, l);
    }
    DisplayData *m_display = nullptr;
    plat::Window *m_window = nullptr;
};

} // namespace rendertest

// The application's page-stack calls against the menu system's stack.
#include "menu_fixtures.h"

#include "menus/binding/MNU_SystemQuarn.h"
#include "menus/menus.h"

#include <gtest/gtest.h>

namespace {

// Packs a position as the stack calls take it, x in the low half and y in the high half. Casting
// through uint16_t first keeps a negative x from spreading its sign bits over y: Word(-1, -2) is
// 0xFFFEFFFF.
uint32_t Word(int16_t x, int16_t y) { return uint32_t(uint16_t(x)) | uint32_t(uint16_t(y)) << 16; }

// With no menu system set, the calls return without effect and both getters give 0.
TEST(MenuPageStackCalls, DoNothingWithoutAMenuSystem) {
    MNU_PageStack_Update(0.1f);
    MNU_PageStack_OnMouseMove({0, Word(5, 5)});
    MNU_PageStack_SetCursor(Word(7, 8));
    EXPECT_EQ(MNU_PageStack_GetPageCount(), 0u);
    EXPECT_EQ(MNU_PageStack_GetCursor(), 0u);
}

TEST(MenuPageStackCalls, ReachTheSystemsStackWithPagePositions) {
    Trace trace;
    MNU_CSystemQuarn system;
    g_pMenuSystem = &system;
    MNU_CPageStack &stack = system.GetPageStack();
    MNU_CPage page;
    // The rectangle is left, right, top, bottom, so (150, 350) is inside and (200, 400) is its far
    // corner.
    MNU_CFocusable *button = AddButton(page, "b", {100, 200, 300, 400}, &trace);
    page.SetTime(0, false);
    stack.Push(&page, true);
    EXPECT_EQ(MNU_PageStack_GetPageCount(), 1u);

    MNU_PageStack_OnMouseMove({0, Word(150, 350)});
    MNU_PageStack_OnMouseDown({1, Word(200, 400)}); // the edges are inside
    EXPECT_EQ(page.m_pFocused, button);
    MNU_PageStack_OnMouseUp({1, Word(150, 350)});
    MNU_PageStack_OnDoubleClick({1, Word(150, 350)});
    MNU_PageStack_OnKeyDown({13, 0});
    MNU_PageStack_OnMouseMove({0, Word(-1, -2)});
    EXPECT_EQ(trace, (Trace{"b.Enter", "b.Move", "b.MouseDown", "b.MouseUp", "b.DoubleClick", "b.KeyDown", "b.Leave"}));
    EXPECT_EQ(stack.GetCursorPosition().x, -1);
    EXPECT_EQ(stack.GetCursorPosition().y, -2);
    EXPECT_EQ(MNU_PageStack_GetCursor(), Word(-1, -2));
    MNU_PageStack_SetCursor(Word(640, 480));
    EXPECT_EQ(MNU_PageStack_GetCursor(), Word(640, 480));

    page.SetPlaying(true);
    MNU_PageStack_Update(0.25f);
    EXPECT_FLOAT_EQ(page.GetTime(), 0.25f);
    trace.clear();
    MNU_PageStack_Render();
    EXPECT_EQ(trace, Trace{"b.Render"});
    // page is declared after system and dies first, so it has to leave the stack here; the global
    // is cleared because system is local too.
    stack.Close(true);
    g_pMenuSystem = nullptr;
}

} // namespace

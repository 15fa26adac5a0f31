/*
 * Stands in for the menus' side of the overlay: pages, page kinds and messages are appended to
 * g_frontEnd in call order, and the result is whatever the test stored.
 */
#include "support/overlay_frontend_fake.h"

#include "menus/menus.h"

namespace overlaytest {
FrontEndRecord g_frontEnd;
} // namespace overlaytest

void MENU_OpenOverlayPage(int page) { overlaytest::g_frontEnd.openedPages.push_back(page); }

void MENU_SetOverlayPageKindFromText(const char *title, int page) {
    // A null title is recorded as an empty string.
    overlaytest::g_frontEnd.pageKinds.push_back({title ? title : "", page});
}

void MENU_OnOverlayMessage(uint16_t id, const char *title, int answers) {
    overlaytest::g_frontEnd.messages.push_back({id, title ? title : "", answers});
}

int PCMenuManager::GetFrontEndResult() const { return overlaytest::g_frontEnd.result; }

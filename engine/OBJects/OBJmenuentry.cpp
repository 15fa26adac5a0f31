// Counters of an in-game list page; see OBJmenuentry.h.
#include "engine/OBJects/OBJmenuentry.h"

#include "menus/ingame/CGameMenuPage.h"

int32_t GameMenuEntry_GetFirstCount(const CGameMenuListPage *entry) { return entry->m_selectedIndex; }

int32_t GameMenuEntry_GetCountLessSecond(const CGameMenuListPage *entry) {
    const int32_t first = GameMenuEntry_GetFirstCount(entry);
    return entry->m_highlightIndex >= 1 ? first - entry->m_highlightIndex : first;
}

int32_t GameMenuEntry_GetThirdCount(const CGameMenuListPage *entry) { return int32_t(entry->m_strings.size()); }

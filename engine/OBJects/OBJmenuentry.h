// Read-only counters of a list page of the in-game menu manager, for the
// scripts' list queries: the selected line, the first visible line (the
// selected line less the focused row) and the number of lines. The entry
// must be a live list page. Main thread only.
#pragma once

#include <cstdint>

class CGameMenuListPage;

// The selected line.
int32_t GameMenuEntry_GetFirstCount(const CGameMenuListPage *entry);
// The selected line less the focused row when that row is 1 or more, else the selected line.
int32_t GameMenuEntry_GetCountLessSecond(const CGameMenuListPage *entry);
// The number of lines.
int32_t GameMenuEntry_GetThirdCount(const CGameMenuListPage *entry);

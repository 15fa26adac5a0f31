// Level event 64007831 (one track, 0x64007831, every frame): watches the
// enemy group whose spawner has the archive key of mi_GroupKey; when one
// member remains it plays sound event 0xf00701ca once, when none remains
// sound event 0xf00701cd once, so the group coming back to one plays the
// first sound again. With more members left it ends its track once the
// hero's counter is 0.
#pragma once

#include <cstdint>

constexpr uint32_t LevelEvent_64007831_C_Key = 0x64007831;
constexpr uint32_t LevelEvent_64007831_C_LastSound = 0xf00701ca;
constexpr uint32_t LevelEvent_64007831_C_NoneSound = 0xf00701cd;

int LevelEvent_64007831_Track();

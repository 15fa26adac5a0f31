// What the script interpreter reads of the event being played: the second
// word of the playing track's run record (the value its last script event
// left).
#pragma once

#include <cstdint>

// The played event's value, or null when no event plays.
const uint32_t *EVE_CurrentPlayValue();

/*
 * Reports that no event is playing, whatever the player does.
 */
#include "engine/events/EVEplay.h"

const uint32_t *EVE_CurrentPlayValue() { return nullptr; }

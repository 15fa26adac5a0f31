// The attachment script (LevelEvent_3200E5AA, one track 0x3200e5aa): every
// frame each of its two objects is attached to its owner's entry of the key
// and given its local matrix (at the entry, with the object's three axes).
#pragma once

#include <cstdint>

constexpr uint32_t LevelEvent_3200E5AA_C_Key = 0x3200e5aa;

int LevelEvent_3200E5AA_Track();

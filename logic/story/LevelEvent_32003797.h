// The type-28 effect of an owner's entry (LevelEvent_32003797: message
// 0x32003797, set-up 0x3200379a): the set-up finds the effect entry and
// sets its effect's parameters, flag and material, and switches on the
// type-23 modifiers of up to three further entries; message 8 with first
// integer 100 starts the effect.
#pragma once

#include <cstdint>

constexpr uint32_t LevelEvent_32003797_C_MessageKey = 0x32003797;
constexpr uint32_t LevelEvent_32003797_C_SetUpKey = 0x3200379a;

int LevelEvent_32003797_MessageTrack();
int LevelEvent_32003797_SetUpTrack();

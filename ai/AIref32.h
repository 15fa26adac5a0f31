// The 32-bit words scripts see for addresses: objects, functions, models,
// loaded files and strings in value cells, variable blocks and node
// constants, as Ref32 (base/memory/address32.h), and the object reference
// codes they hold.
#pragma once

#include <cstdint>

#include "base/memory/address32.h"

struct OBJ_tdst_GameObject;

// Object reference codes: 0 none, 1 and 2 the main actors.
constexpr uint32_t AI_C_Ref_MainActor0 = 1;
constexpr uint32_t AI_C_Ref_MainActor1 = 2;

// The object an object word names: codes 1 and 2 give the main actors. Debug
// and sanitizer builds check that the object is alive; a dead one is a
// script error and gives null.
OBJ_tdst_GameObject *AI_ObjectFromWord(uint32_t word);
// The word after the object copy: codes 1 and 2 replaced by the main actors' words.
uint32_t AI_ResolveObjectWord(uint32_t word);

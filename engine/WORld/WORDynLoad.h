// World lists: archive files naming worlds (".wow") and nested world lists
// (".wol"), 8-byte entries (key, four-character type). Expanding a list
// gathers the world keys it names, through its nested lists, into an ordered
// key set and gives its main world. Engine thread.
#pragma once

#include <cstdint>
#include <vector>

#include "base/memory/allocator.h"

constexpr uint32_t WOR_C_WolType = 0x6C6F772E; // ".wol" as stored
constexpr uint32_t WOR_C_WowType = 0x776F772E; // ".wow" as stored

// Sorted, without duplicates.
using WOR_tdst_KeySet = std::vector<uint32_t, MemAllocator<uint32_t>>;

// The main world key, or 0xFFFFFFFF when there is none (a missing list too,
// which is logged). A nested list already being expanded is refused and logged.
// A world file given as the list (a map named by its world) stands for a list
// of that one world.
uint32_t WOR_ExpandWorldList(uint32_t listKey, WOR_tdst_KeySet *keys);

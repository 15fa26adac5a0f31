// The demo's start world: a ".wow" file, its object list and a small hierarchy
// of game objects (a root, two children, a grandchild), added to an archive
// whose header names the world as the start key.
#pragma once

#include <cstdint>

#include "tools/datakit/archive_writer.h"
#include "tools/datakit/gao_writer.h"

namespace datakit {

constexpr uint32_t kStartWorldKey = 0x3E000000;
constexpr uint32_t kStartWorldObjects = 4;

// With a script instance key, the root object carries that instance.
void AddStartWorld(ArchiveWriter &writer, uint32_t worldKey = kStartWorldKey, uint32_t rootInstanceKey = kNoKey);

} // namespace datakit

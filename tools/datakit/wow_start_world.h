// The demo's start world: a ".wow" file, its object list and a small hierarchy
// of game objects (a root, two children, a grandchild), added to an archive
// whose header names the world as the start key.
#pragma once

#include <cstdint>

#include "tools/datakit/archive_writer.h"

namespace datakit {

constexpr uint32_t kStartWorldKey = 0x3E000000;
constexpr uint32_t kStartWorldObjects = 4;

void AddStartWorld(ArchiveWriter &writer, uint32_t worldKey = kStartWorldKey);

} // namespace datakit

// The demo's start world: a ".wow" file, its object list, a small hierarchy
// of game objects (a root, two children, a grandchild), an omni and a
// directional light in front of view 0's camera and an animated object with
// a three-bone skeleton going round a loop, added to an archive whose header
// names the world as the start key.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/datakit/archive_writer.h"
#include "tools/datakit/gao_writer.h"

namespace datakit {

constexpr uint32_t kStartWorldKey = 0x3E000000;
constexpr uint32_t kStartWorldObjects = 7; // listed in the world before moreObjects; the animated object last
constexpr uint32_t kStartWorldHierarchy = 3; // objects with a father
constexpr uint32_t kStartWorldLights = 2;
constexpr uint32_t kStartWorldBones = 3;   // enter the world with the animated object's skeleton

// With a script instance key, the root object carries that instance; the
// objects of moreObjects (written by the caller) are listed after the others;
// with a grid list key (written by the caller), the world names its grids,
// with a network list key (written by the caller) its networks, and with a
// text list key (written by the caller) its texts, loaded while it is the main world.
void AddStartWorld(ArchiveWriter &writer, uint32_t worldKey = kStartWorldKey, uint32_t rootInstanceKey = kNoKey,
                   const std::vector<uint32_t> &moreObjects = {}, uint32_t gridListKey = 0,
                   uint32_t networkListKey = 0, uint32_t textListKey = kNoKey);

} // namespace datakit

// Builds archives of several worlds and the world lists that name them, in
// the normal layout or as stream groups: each world (and each list) is then
// one stream group of its files in load order, in the compact layout, and the
// archive's world-list index names the worlds of each list's own ".wow"
// entries (nested lists are not followed), its main world last.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/datakit/archive_writer.h"

namespace datakit {

struct ArchiveWorld {
    uint32_t key;                 // the object list is written under key + 1
    std::vector<uint32_t> objects; // each a plain ".gao" object of its key
};

struct ArchiveWorldList {
    uint32_t key;
    std::vector<std::pair<uint32_t, std::string>> entries; // (key, ".wow" or ".wol")
};

void AddWorlds(ArchiveWriter &writer, const std::vector<ArchiveWorld> &worlds,
               const std::vector<ArchiveWorldList> &lists, bool streamed);

} // namespace datakit

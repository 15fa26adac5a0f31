// Archives of worlds and world lists; see world_archive.h.
#include "tools/datakit/world_archive.h"

#include "sdk/BIGfiles/BIGcomp.h"
#include "tools/datakit/gao_writer.h"
#include "tools/datakit/streamgroup_writer.h"
#include "tools/datakit/worldlist_writer.h"
#include "tools/datakit/wow_writer.h"

namespace datakit {

namespace {

using Files = std::vector<std::pair<uint32_t, std::vector<uint8_t>>>;

constexpr uint32_t kGroupBlockSize = 1000;

// Packs the files into one stream group in the order given, so callers must pass them in load
// order. The group's archive key has its top eight bits set.
void AddGroup(ArchiveWriter &writer, uint32_t key, const Files &files) {
    StreamGroupWriter group(ByteOrder::Little, kGroupBlockSize);
    for (const auto &[fileKey, data] : files) group.AddFile(fileKey, data);
    writer.AddFile(0xFF000000u | LOA_CompressKey(key), group.Build());
}

} // namespace

void AddWorlds(ArchiveWriter &writer, const std::vector<ArchiveWorld> &worlds,
               const std::vector<ArchiveWorldList> &lists, bool streamed) {
    for (const ArchiveWorld &world : worlds) {
        WowWorld wow;
        wow.name = "World " + std::to_string(world.key);
        wow.objectCount = uint32_t(world.objects.size());
        wow.objectListKey = world.key + 1;
        // World, object list, then objects is the load order. World 100 takes keys 100 and 101, so
        // another world must not use 101.
        Files files = {{world.key, WriteWow(wow, streamed)}, {world.key + 1, WriteObjectList(world.objects, streamed)}};
        for (uint32_t object : world.objects) files.push_back({object, WriteGao({}, streamed)});
        // Each group carries its own copy of its objects, so sharing between worlds needs no check
        // here.
        if (streamed) {
            AddGroup(writer, world.key, files);
            continue;
        }
        // An object two worlds share is one file.
        for (auto &[key, data] : files) {
            bool known = false;
            for (const ArchiveWorld &earlier : worlds) {
                // Compares addresses to stop at the current world, which works because both loops
                // use references into the same vector. Only earlier worlds are searched, so keys
                // within one world must be distinct.
                if (&earlier == &world) break;
                for (uint32_t object : earlier.objects) known |= object == key;
            }
            if (!known) writer.AddFile(key, std::move(data));
        }
    }
    std::vector<WorldListRecord> index;
    for (const ArchiveWorldList &list : lists) {
        std::vector<uint8_t> data = WriteWorldList(list.entries);
        if (!streamed) {
            writer.AddFile(list.key, data);
            continue;
        }
        AddGroup(writer, list.key, {{list.key, data}});
        WorldListRecord record{list.key, {}};
        // Keeps the entry order, so a main world listed last stays last in the index.
        for (const auto &[key, type] : list.entries)
            if (type == ".wow") record.worldKeys.push_back(key);
        index.push_back(record);
    }
    if (streamed) writer.SetWorldListIndex(index);
}

} // namespace datakit

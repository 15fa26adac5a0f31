// Writes main archives in the engine's BIG format, for tests, tools and the demo.
//
// Files are added in order into FATs; StartFat closes the current FAT and opens
// the next, so an archive can have any number of chained descriptors. The image
// is laid out as header, then per FAT its 24-byte descriptor, its file table and
// the records of its files; each descriptor names the next FAT's table, which
// its own descriptor immediately precedes. The streaming index and world-list
// index, when set, are written as files of their fixed keys in the last FAT.
// Every 32-bit word is written in the chosen byte order.
#pragma once

#include "tools/datakit/archive_byte_order.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace datakit {

struct WorldListRecord {
    uint32_t listKey;
    std::vector<uint32_t> worldKeys;
};

class ArchiveWriter {
public:
    explicit ArchiveWriter(ByteOrder order = ByteOrder::Little) : m_order(order) { StartFat(); }

    void AddFile(uint32_t key, std::vector<uint8_t> data);
    // Gives the file of key (added before, else a new one in this FAT) other
    // bytes: a damaged copy of an archive.
    void ReplaceFile(uint32_t key, std::vector<uint8_t> data);
    // A redirect record: one {key, reserved} entry per version index, entry 0 the default.
    void AddRedirect(uint32_t key, const std::vector<uint32_t> &targets);
    // A file table entry of key 0xFFFFFFFF, which readers skip.
    void AddEmptyEntry();
    // Points the entry of key (added before, else a new one in this FAT) at
    // the record of target, a file of any FAT: a damaged table where two keys
    // reach one record.
    void PointKeyAt(uint32_t key, uint32_t target);
    void StartFat();
    void SetStartKey(uint32_t key) { m_startKey = key; }
    void SetStreamingIndex(std::vector<std::pair<uint32_t, uint32_t>> groups) { m_streamingIndex = std::move(groups); }
    void SetWorldListIndex(std::vector<WorldListRecord> lists) { m_worldLists = std::move(lists); }

    // The files of every FAT in order, empty entries left out (a key added
    // twice comes twice); each names the writer's own bytes.
    struct KeyedFile {
        uint32_t key;
        const std::vector<uint8_t> *data;
    };
    std::vector<KeyedFile> Files() const;

    std::vector<uint8_t> Build() const;
    // Writes the image to a file; false when it cannot be written.
    bool Write(const std::string &path) const;

private:
    struct Entry {
        uint32_t key;
        std::vector<uint8_t> data;
        bool redirect;
        bool empty;
        uint32_t aliasOf = 0;
    };
    // The entry of key, or a new one at the end of the current FAT.
    Entry &EntryOf(uint32_t key);

    ByteOrder m_order;
    std::vector<std::vector<Entry>> m_fats;
    uint32_t m_startKey = 0;
    std::vector<std::pair<uint32_t, uint32_t>> m_streamingIndex;
    std::vector<WorldListRecord> m_worldLists;
};

} // namespace datakit

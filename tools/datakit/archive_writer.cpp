/*
 * Collects keyed files, redirect tables, aliases and empty slots in one or more tables, then lays
 * them out as a single archive image in memory. Additions go to the last table, so the order of
 * calls decides where an entry lands. Build appends the optional index files, writes the header,
 * then each table's descriptor, entries and records in turn. Positions known only later are
 * patched into words already written. Write saves that image to disk.
 */
#include "tools/datakit/archive_writer.h"

#include <cstdio>

namespace datakit {

namespace {

constexpr uint32_t kDescriptorSize = 24;
constexpr uint32_t kEntrySize = 8;
// Serves both as the key of an empty slot and as the end mark in the last descriptor's next-table
// word.
constexpr uint32_t kNoKey = 0xFFFFFFFFu;
constexpr uint32_t kStreamingIndexKey = 0x0D00C9B6;
constexpr uint32_t kWorldListIndexKey = 0x0D0A899F;

} // namespace

void ArchiveWriter::AddFile(uint32_t key, std::vector<uint8_t> data) {
    m_fats.back().push_back({key, std::move(data), false, false});
}

// The table is encoded here with the current m_order, not later in Build. Each target takes 8
// bytes, its key and a zero word.
void ArchiveWriter::AddRedirect(uint32_t key, const std::vector<uint32_t> &targets) {
    std::vector<uint8_t> table;
    for (uint32_t target : targets) {
        PutWord(table, target, m_order);
        PutWord(table, 0, m_order);
    }
    m_fats.back().push_back({key, std::move(table), true, false});
}

void ArchiveWriter::AddEmptyEntry() { m_fats.back().push_back({kNoKey, {}, false, true}); }

// The first match in table order wins; an unknown key gets a new entry in the last table. The
// reference is good only until that table grows, so callers assign to it at once.
ArchiveWriter::Entry &ArchiveWriter::EntryOf(uint32_t key) {
    for (auto &fat : m_fats)
        for (Entry &entry : fat)
            if (entry.key == key) return entry;
    return m_fats.back().emplace_back();
}

void ArchiveWriter::ReplaceFile(uint32_t key, std::vector<uint8_t> data) {
    EntryOf(key) = {key, std::move(data), false, false};
}

void ArchiveWriter::PointKeyAt(uint32_t key, uint32_t target) { EntryOf(key) = {key, {}, false, false, target}; }

void ArchiveWriter::StartFat() { m_fats.emplace_back(); }

// The pointers lead into m_fats and hold only until its entries change. Index files made by Build
// are not among them.
std::vector<ArchiveWriter::KeyedFile> ArchiveWriter::Files() const {
    std::vector<KeyedFile> files;
    for (const auto &fat : m_fats)
        for (const Entry &entry : fat)
            if (!entry.empty) files.push_back({entry.key, &entry.data});
    return files;
}

std::vector<uint8_t> ArchiveWriter::Build() const {
    // The index entries go into a copy, so repeated builds don't accumulate them.
    std::vector<std::vector<Entry>> fats = m_fats;
    if (!m_streamingIndex.empty()) {
        std::vector<uint8_t> data;
        for (auto [group, size] : m_streamingIndex) {
            PutWord(data, group, m_order);
            PutWord(data, size, m_order);
        }
        fats.back().push_back({kStreamingIndexKey, std::move(data), false, false});
    }
    if (!m_worldLists.empty()) {
        std::vector<uint8_t> data;
        PutWord(data, uint32_t(m_worldLists.size()), m_order);
        for (const WorldListRecord &list : m_worldLists) {
            PutWord(data, list.listKey, m_order);
            PutWord(data, uint32_t(list.worldKeys.size()), m_order);
            for (uint32_t key : list.worldKeys) PutWord(data, key, m_order);
        }
        fats.back().push_back({kWorldListIndexKey, std::move(data), false, false});
    }

    uint32_t entryCount = 0;
    for (const auto &fat : fats) entryCount += uint32_t(fat.size());

    // The header takes 44 bytes, which puts the first descriptor at 44 and its table at 68.
    std::vector<uint8_t> out = {'B', 'I', 'G', 0};
    PutWord(out, 0, m_order);
    PutWord(out, entryCount, m_order);
    for (int i = 0; i < 6; ++i) PutWord(out, 0, m_order);
    PutWord(out, uint32_t(fats.size()), m_order);
    PutWord(out, m_startKey, m_order);

    size_t previousNext = 0; // where the previous descriptor's next-table word lies
    std::vector<std::pair<size_t, uint32_t>> aliases; // table word, target key
    std::vector<std::pair<uint32_t, uint32_t>> records; // key, record position
    for (const auto &fat : fats) {
        size_t descriptor = out.size();
        uint32_t table = uint32_t(descriptor + kDescriptorSize);
        // Links to the next table's entries, not to its descriptor. Zero can mean "no previous
        // table" because the header occupies that offset.
        if (previousNext) SetWord(out, previousNext, table, m_order);
        PutWord(out, uint32_t(fat.size()), m_order);
        PutWord(out, 0, m_order);
        PutWord(out, table, m_order);
        PutWord(out, kNoKey, m_order);
        PutWord(out, 0, m_order);
        PutWord(out, 0, m_order);
        previousNext = descriptor + 12;
        // Space for the whole table comes first, since its records follow it. With two entries in
        // the first table, the first record lies at 68 + 16 = 84; 5 bytes of data put the next at
        // 93, without padding.
        out.resize(out.size() + fat.size() * kEntrySize);
        for (size_t i = 0; i < fat.size(); ++i) {
            const Entry &entry = fat[i];
            uint32_t record = entry.empty ? 0 : uint32_t(out.size());
            SetWord(out, table + i * kEntrySize, record, m_order);
            SetWord(out, table + i * kEntrySize + 4, entry.key, m_order);
            if (entry.aliasOf) aliases.push_back({table + i * kEntrySize, entry.aliasOf});
            if (entry.empty || entry.aliasOf) continue;
            records.push_back({entry.key, record});
            // The top bit marks a redirect table, and the length leaves out this word itself: two
            // targets give 0x80000010.
            PutWord(out, uint32_t(entry.data.size()) | (entry.redirect ? 0x80000000u : 0), m_order);
            out.insert(out.end(), entry.data.begin(), entry.data.end());
        }
    }
    // Resolved last because a target may lie in a later table. Aliases have no record of their
    // own, so one can't point at another.
    for (auto [word, target] : aliases)
        for (auto [key, record] : records)
            if (key == target) SetWord(out, word, record, m_order);
    return out;
}

bool ArchiveWriter::Write(const std::string &path) const {
    std::vector<uint8_t> image = Build();
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool written = std::fwrite(image.data(), 1, image.size(), file) == image.size();
    // Closing comes first so that the file is closed even after a short write; a failed close also
    // counts as failure.
    return std::fclose(file) == 0 && written;
}

} // namespace datakit

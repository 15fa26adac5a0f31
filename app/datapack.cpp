/*
 * Loads a pack's directory into a map and serves entries from a data file that stays open until
 * Close. Open first closes the previous pack, then reads the directory, which also settles where
 * the data begins. OpenFile looks a name up, seeks in the shared file and hands back a separate
 * memory copy, so entries already opened outlive the pack.
 */
#include "app/datapack.h"

#include "app/app_state.h"
#include "base/log.h"
#include "platform/files.h"

#include <cstring>
#include <strings.h>

DataPack *g_pDataPack = nullptr;

namespace {

constexpr uint32_t kMaxNameLength = 256;

std::FILE *OpenForReading(const std::string &name) {
    return std::fopen(plat::ResolveGamePath(name.c_str()).c_str(), "rb");
}

// Puts the file position back, so the directory reader can measure the file and go on from where
// it was.
uint64_t FileSize(std::FILE *file) {
    long here = std::ftell(file);
    std::fseek(file, 0, SEEK_END);
    long size = std::ftell(file);
    std::fseek(file, here, SEEK_SET);
    return size < 0 ? 0 : uint64_t(size);
}

// The buffer holds 16 bytes, so count may be at most 4. Assembling by shifts gives the same result
// on any host: bytes 2C 01 00 00 make 300.
bool ReadWords(std::FILE *file, uint32_t *words, size_t count) {
    uint8_t bytes[16];
    if (std::fread(bytes, 4, count, file) != count) return false;
    for (size_t i = 0; i < count; ++i)
        words[i] = uint32_t(bytes[4 * i]) | uint32_t(bytes[4 * i + 1]) << 8 | uint32_t(bytes[4 * i + 2]) << 16 |
                   uint32_t(bytes[4 * i + 3]) << 24;
    return true;
}

} // namespace

bool DataPackFile::Read(uint32_t n, void *destination) {
    // Comparing with what remains avoids an overflowing sum: with 10 bytes and the cursor at 8, a
    // read of 3 fails and the cursor stays.
    if (n > m_bytes.size() - m_position) return false;
    if (n) std::memcpy(destination, m_bytes.data() + m_position, n);
    m_position += n;
    return true;
}

bool DataPack::NoCaseLess::operator()(const std::string &a, const std::string &b) const {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

DataPack *DataPack::GetInstance() { return g_pDataPack; }

bool DataPack::Open(const char *baseName, bool singleFile) {
    Close();
    m_name = baseName;
    ReadDirectory(singleFile);
    m_data = OpenForReading(m_name + (singleFile ? ".BF" : ".BIG"));
    if (!m_data) {
        APP_SetErrorCode(300);
        return false;
    }
    return true;
}

void DataPack::ReadDirectory(bool singleFile) {
    std::FILE *file = OpenForReading(m_name + (singleFile ? ".BF" : ".FAT"));
    if (!file) {
        APP_SetErrorCode(300);
        return;
    }
    uint64_t length = 0;
    if (singleFile) {
        uint32_t word;
        if (!ReadWords(file, &word, 1)) {
            APP_SetErrorCode(301);
            std::fclose(file);
            return;
        }
        length = word;
        // Entry offsets count from the end of the directory: a length of 100 puts the data at 104,
        // and offset 10 at byte 114. With separate files the start stays 0, as Close left it.
        m_dataStart = length + 4;
    } else {
        length = FileSize(file);
    }
    uint64_t consumed = 0;
    while (consumed < length) {
        Record record;
        uint32_t nameLength;
        char name[kMaxNameLength];
        // The four words land in the record's fields in declaration order. A broken record ends
        // the loop, but the entries read before it stay usable.
        if (!ReadWords(file, &record.reserved, 4) || record.zero != 0 || !ReadWords(file, &nameLength, 1) ||
            nameLength >= kMaxNameLength || std::fread(name, 1, nameLength, file) != nameLength) {
            LOG_Printf("[Error] DataPack::ReadDirectory() - %s: broken directory after %zu entries\n", m_name.c_str(),
                       m_directory.size());
            APP_SetErrorCode(301);
            break;
        }
        consumed += nameLength + 20;
        m_directory[std::string(name, nameLength)] = record;
    }
    std::fclose(file);
}

// Null means only that the name is unknown. An entry that cannot be read gives an empty object and
// error 301, so callers must check sizes or reads too. The caller releases the object with Delete.
DataPackFile *DataPack::OpenFile(const char *name) {
    auto found = m_directory.find(name);
    if (found == m_directory.end()) return nullptr;
    const Record &record = found->second;
    std::vector<uint8_t> bytes;
    // The size is checked against the data file before anything is allocated for it.
    uint64_t start = m_dataStart + record.offset;
    bool fits = m_data && start + record.size <= FileSize(m_data);
    if (fits) {
        bytes.resize(record.size);
        fits = bytes.empty() || (std::fseek(m_data, long(start), SEEK_SET) == 0 &&
                                 std::fread(bytes.data(), 1, bytes.size(), m_data) == bytes.size());
    }
    if (!fits) {
        LOG_Printf("[Error] DataPack::OpenFile() - %s: entry '%s' cannot be read\n", m_name.c_str(), name);
        APP_SetErrorCode(301);
        bytes.clear();
    }
    return new DataPackFile(std::move(bytes));
}

void DataPack::Close() {
    if (m_data) std::fclose(m_data);
    m_data = nullptr;
    m_directory.clear();
    m_name.clear();
    m_dataStart = 0;
}

// Writer of data packs: entries (name, bytes) laid out as a directory of
// 20-byte records plus names, followed by the entries' data in order. The
// single-file form (".BF") puts the directory's byte length first; the pair
// form writes the directory as ".FAT" and the data as ".BIG".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datakit {

struct DataPackEntry {
    std::string name; // at most 255 bytes
    std::vector<uint8_t> data;
};

std::vector<uint8_t> BuildDataPackDirectory(const std::vector<DataPackEntry> &entries);
std::vector<uint8_t> BuildDataPackSingle(const std::vector<DataPackEntry> &entries);
// Writes basePath + ".BF"; false when it cannot be written.
bool WriteDataPackSingle(const std::string &basePath, const std::vector<DataPackEntry> &entries);
// Writes basePath + ".FAT" and basePath + ".BIG"; false when either fails.
bool WriteDataPackPair(const std::string &basePath, const std::vector<DataPackEntry> &entries);

} // namespace datakit

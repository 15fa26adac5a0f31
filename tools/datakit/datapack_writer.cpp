#include "tools/datakit/datapack_writer.h"

#include <fstream>
#include <stdexcept>

namespace datakit {

namespace {

void PutWord(std::vector<uint8_t> &out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

std::vector<uint8_t> Data(const std::vector<DataPackEntry> &entries) {
    std::vector<uint8_t> data;
    for (const DataPackEntry &entry : entries) data.insert(data.end(), entry.data.begin(), entry.data.end());
    return data;
}

bool WriteBytes(const std::string &path, const std::vector<uint8_t> &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

} // namespace

std::vector<uint8_t> BuildDataPackDirectory(const std::vector<DataPackEntry> &entries) {
    std::vector<uint8_t> directory;
    uint32_t offset = 0;
    for (const DataPackEntry &entry : entries) {
        if (entry.name.size() >= 256) throw std::invalid_argument("data pack entry name too long: " + entry.name);
        PutWord(directory, 0);
        PutWord(directory, offset);
        PutWord(directory, uint32_t(entry.data.size()));
        PutWord(directory, 0);
        PutWord(directory, uint32_t(entry.name.size()));
        directory.insert(directory.end(), entry.name.begin(), entry.name.end());
        offset += uint32_t(entry.data.size());
    }
    return directory;
}

std::vector<uint8_t> BuildDataPackSingle(const std::vector<DataPackEntry> &entries) {
    std::vector<uint8_t> directory = BuildDataPackDirectory(entries), pack;
    PutWord(pack, uint32_t(directory.size()));
    pack.insert(pack.end(), directory.begin(), directory.end());
    std::vector<uint8_t> data = Data(entries);
    pack.insert(pack.end(), data.begin(), data.end());
    return pack;
}

bool WriteDataPackSingle(const std::string &basePath, const std::vector<DataPackEntry> &entries) {
    return WriteBytes(basePath + ".BF", BuildDataPackSingle(entries));
}

bool WriteDataPackPair(const std::string &basePath, const std::vector<DataPackEntry> &entries) {
    return WriteBytes(basePath + ".FAT", BuildDataPackDirectory(entries)) && WriteBytes(basePath + ".BIG", Data(entries));
}

} // namespace datakit

/*
 * Turns named byte blocks into a directory and one run of data, both made by walking the entries
 * in the same order, which is what keeps the offsets true. The single form joins the two in one
 * buffer behind the directory's length; the pair form writes them as separate files. All words are
 * little-endian.
 */
#include "tools/datakit/datapack_writer.h"

#include "tools/datakit/archive_byte_order.h"
#include "tools/datakit/file_bytes.h"

#include <stdexcept>

namespace datakit {

namespace {

std::vector<uint8_t> Data(const std::vector<DataPackEntry> &entries) {
    std::vector<uint8_t> data;
    for (const DataPackEntry &entry : entries) data.insert(data.end(), entry.data.begin(), entry.data.end());
    return data;
}

} // namespace

std::vector<uint8_t> BuildDataPackDirectory(const std::vector<DataPackEntry> &entries) {
    std::vector<uint8_t> directory;
    // Offsets count from the start of the data, not of the file, so one directory serves both
    // forms. Entries of 10 and 5 bytes get offsets 0 and 10.
    uint32_t offset = 0;
    for (const DataPackEntry &entry : entries) {
        // Throws while the directory is still being built, before either write function has
        // touched a file.
        if (entry.name.size() >= 256) throw std::invalid_argument("data pack entry name too long: " + entry.name);
        PutWord(directory, 0, ByteOrder::Little);
        PutWord(directory, offset, ByteOrder::Little);
        PutWord(directory, uint32_t(entry.data.size()), ByteOrder::Little);
        PutWord(directory, 0, ByteOrder::Little);
        PutWord(directory, uint32_t(entry.name.size()), ByteOrder::Little);
        directory.insert(directory.end(), entry.name.begin(), entry.name.end());
        offset += uint32_t(entry.data.size());
    }
    return directory;
}

std::vector<uint8_t> BuildDataPackSingle(const std::vector<DataPackEntry> &entries) {
    std::vector<uint8_t> directory = BuildDataPackDirectory(entries), pack;
    PutWord(pack, uint32_t(directory.size()), ByteOrder::Little);
    pack.insert(pack.end(), directory.begin(), directory.end());
    std::vector<uint8_t> data = Data(entries);
    pack.insert(pack.end(), data.begin(), data.end());
    return pack;
}

bool WriteDataPackSingle(const std::string &basePath, const std::vector<DataPackEntry> &entries) {
    return WriteFileBytes(basePath + ".BF", BuildDataPackSingle(entries));
}

bool WriteDataPackPair(const std::string &basePath, const std::vector<DataPackEntry> &entries) {
    // If the directory fails, the data is not attempted; if the data fails, the directory file
    // stays behind.
    return WriteFileBytes(basePath + ".FAT", BuildDataPackDirectory(entries)) && WriteFileBytes(basePath + ".BIG", Data(entries));
}

} // namespace datakit

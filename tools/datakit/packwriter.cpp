#include "tools/datakit/packwriter.h"

#include <fstream>

namespace datakit {

namespace {

void PutWord(std::vector<uint8_t> &out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

bool WriteFile(const std::string &path, const std::vector<uint8_t> &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

} // namespace

std::vector<uint8_t> BuildPackFat(const std::vector<PackFileEntry> &entries) {
    std::vector<uint8_t> fat;
    uint32_t offset = 0;
    for (const PackFileEntry &entry : entries) {
        PutWord(fat, 0);
        PutWord(fat, offset);
        PutWord(fat, uint32_t(entry.m_Data.size()));
        PutWord(fat, 0);
        PutWord(fat, uint32_t(entry.m_Name.size() + 1));
        fat.insert(fat.end(), entry.m_Name.begin(), entry.m_Name.end());
        fat.push_back(0);
        offset += uint32_t(entry.m_Data.size());
    }
    return fat;
}

std::vector<uint8_t> BuildPackBig(const std::vector<PackFileEntry> &entries) {
    std::vector<uint8_t> big;
    for (const PackFileEntry &entry : entries) big.insert(big.end(), entry.m_Data.begin(), entry.m_Data.end());
    return big;
}

bool WritePackFile(const std::string &basePath, const std::vector<PackFileEntry> &entries) {
    return WriteFile(basePath + ".big", BuildPackBig(entries)) && WriteFile(basePath + ".fat", BuildPackFat(entries));
}

} // namespace datakit

/*
 * Lays out a two-part pack in memory and writes it to disk. BuildPackBig joins the data of the
 * entries, and BuildPackFat derives the matching offsets from the sizes alone, so both must get
 * the same list in the same order.
 */
#include "tools/datakit/packwriter.h"

#include "tools/datakit/archive_byte_order.h"
#include "tools/datakit/file_bytes.h"

namespace datakit {

std::vector<uint8_t> BuildPackFat(const std::vector<PackFileEntry> &entries) {
    std::vector<uint8_t> fat;
    // Sizes 10 and 5 give offsets 0 and 10. The sum is 32 bits wide, so the data must stay below 4
    // GiB in total.
    uint32_t offset = 0;
    for (const PackFileEntry &entry : entries) {
        PutWord(fat, 0, ByteOrder::Little);
        PutWord(fat, offset, ByteOrder::Little);
        PutWord(fat, uint32_t(entry.m_Data.size()), ByteOrder::Little);
        PutWord(fat, 0, ByteOrder::Little);
        // Counts the closing zero: "a.bin" stores 6, and its whole entry takes 20 + 6 = 26 bytes.
        PutWord(fat, uint32_t(entry.m_Name.size() + 1), ByteOrder::Little);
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
    // If the ".big" fails, the ".fat" is not attempted; if only the ".fat" fails, the new ".big"
    // stays on disk.
    return WriteFileBytes(basePath + ".big", BuildPackBig(entries)) && WriteFileBytes(basePath + ".fat", BuildPackFat(entries));
}

} // namespace datakit

// World-list writer; see worldlist_writer.h.
#include "tools/datakit/worldlist_writer.h"

#include "tools/datakit/archive_byte_order.h"

namespace datakit {

std::vector<uint8_t> WriteWorldList(const std::vector<std::pair<uint32_t, std::string>> &entries) {
    std::vector<uint8_t> out;
    for (const auto &[key, type] : entries) {
        PutWord(out, key, ByteOrder::Little);
        std::string four = type;
        // Cuts or pads the type with spaces to four characters, which keeps each entry at 8 bytes:
        // ".wo" is stored with one space after it.
        four.resize(4, ' ');
        out.insert(out.end(), four.begin(), four.end());
    }
    return out;
}

} // namespace datakit

// Network files; see network_writer.h.
#include "tools/datakit/network_writer.h"

#include "tools/datakit/file_bytes.h"

namespace datakit {

namespace {

// These files take no byte order: the values are little-endian, and bytes gives the stored width.
void Put(std::vector<uint8_t> &out, uint32_t value, int bytes) { PutLittleEndian(out, value, bytes); }

} // namespace

std::vector<uint8_t> WriteNetworkList(const std::vector<uint32_t> &networkKeys, bool compact) {
    std::vector<uint8_t> out;
    for (uint32_t key : networkKeys) {
        Put(out, key, 4);
        // Three networks take 24 bytes with this word and 12 without it, so reader and writer must
        // agree on the layout.
        if (!compact) Put(out, 0, 4);
    }
    return out;
}

std::vector<uint8_t> WriteNetwork(uint32_t rootKey, uint32_t flags) {
    std::vector<uint8_t> out;
    Put(out, rootKey, 4);
    Put(out, flags, 4);
    return out;
}

// Links are packed without padding, hence the explicit widths instead of copying the struct. One
// entry with two links takes 4 + 8 + 2 * 9 = 30 bytes, counting the leading entry count. An entry
// without links still stores its key and a zero count.
std::vector<uint8_t> WriteNetworkLinks(const std::vector<NetworkEntry> &entries) {
    std::vector<uint8_t> out;
    Put(out, uint32_t(entries.size()), 4);
    for (const NetworkEntry &entry : entries) {
        Put(out, entry.networkKey, 4);
        Put(out, uint32_t(entry.links.size()), 4);
        for (const NetworkLink &link : entry.links) {
            Put(out, link.state, 2);
            Put(out, link.targetKey, 4);
            Put(out, link.state2, 1);
            Put(out, link.kept, 2);
        }
    }
    return out;
}

} // namespace datakit

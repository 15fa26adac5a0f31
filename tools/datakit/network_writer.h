// Writes the network files a world names: the network list (a word key per
// network, plus a reserved word in the normal layout), networks (root object
// key, flag word) and an object's network links (entry count, then per entry
// the network key, the link count and links of 9 bytes: state half-word,
// target key, second state byte, a kept half-word).
#pragma once

#include <cstdint>
#include <vector>

namespace datakit {

struct NetworkLink {
    uint16_t state = 0;
    uint32_t targetKey = 0;
    uint8_t state2 = 0;
    uint16_t kept = 0;
};

struct NetworkEntry {
    uint32_t networkKey = 0;
    std::vector<NetworkLink> links;
};

std::vector<uint8_t> WriteNetworkList(const std::vector<uint32_t> &networkKeys, bool compact = false);
std::vector<uint8_t> WriteNetwork(uint32_t rootKey, uint32_t flags);
std::vector<uint8_t> WriteNetworkLinks(const std::vector<NetworkEntry> &entries);

} // namespace datakit

// Writer of the sound table of contents image: 256 buckets in order, each a
// little-endian u32 count followed by its 44-byte entries (a 40-byte name
// field, zero-padded, then a u32 localised flag). Each file goes in the bucket
// of its name's key, as the sound library computes it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datakit {

struct SndTocFile {
    std::string m_Name; // at most 39 characters kept
    bool m_bLocalised;
};

std::vector<uint8_t> BuildSndToc(const std::vector<SndTocFile> &files);

} // namespace datakit

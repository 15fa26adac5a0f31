// Extraction of the video packets (stream 0xE0) of an MPEG program stream,
// MPEG-1 or MPEG-2 packs, fed a chunk at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat::video {

struct ProgramStreamReader {
    std::vector<uint8_t> pending; // bytes not yet forming a whole pack or packet
};

// Appends the chunk and moves the payload of every whole video packet to out.
void ProgramStreamFeed(ProgramStreamReader *reader, const uint8_t *data, size_t size, std::vector<uint8_t> *out);

} // namespace plat::video

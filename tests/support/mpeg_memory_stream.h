// A video-texture stream record reading from bytes in memory, as the graphics
// kit's archive reader does: chunks of at most 2048 bytes.
#pragma once

#include "platform/video/mpeg_texture.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

// The record reaches its bytes through p_User, a plain pointer to this object. Copying is deleted
// because a copied record would still read from the original.
struct MemoryMpegStream {
    std::vector<uint8_t> bytes;
    size_t pos = 0;
    MPEG_tdst_Stream record;

    explicit MemoryMpegStream(std::vector<uint8_t> data, uint32_t flags = 0) : bytes(std::move(data)) {
        record.ul_Flags = flags;
        record.p_User = this;
        record.pfn_Read = [](void *user, uint8_t *buffer) {
            auto *self = static_cast<MemoryMpegStream *>(user);
            // With 5000 bytes the reads return 2048, 2048 and 904, then 0 at the end.
            const size_t count = std::min<size_t>(2048, self->bytes.size() - self->pos);
            if (count)
                std::memcpy(buffer, self->bytes.data() + self->pos, count);
            self->pos += count;
            return int(count);
        };
        record.pfn_Rewind = [](void *user) { static_cast<MemoryMpegStream *>(user)->pos = 0; };
    }
    // The destructor's body runs before the members go, so the record is closed while its bytes
    // still exist.
    ~MemoryMpegStream() { MPEG_Close(&record); }
    MemoryMpegStream(const MemoryMpegStream &) = delete;
    MemoryMpegStream &operator=(const MemoryMpegStream &) = delete;
};

// Writes stream groups: the archive files that serve a whole load in streamed
// mode. Files are appended to a decoded stream as {length, reserved, key} and
// their data (in the compact layout the caller already gives); the stream is cut
// into blocks of at most blockSize decoded bytes, each coded as the next entry
// of the coding list (cycled): LZO1X once, LZO1X twice, or stored. A block that
// LZO does not make smaller than its decoded size is stored instead, since the
// reader tells stored blocks by their size. Build gives the group's data: its
// size word, the blocks and the end marker.
#pragma once

#include "tools/datakit/archive_byte_order.h"

#include <cstdint>
#include <vector>

namespace datakit {

enum class BlockCoding { Lzo, DoubleLzo, Stored };

class StreamGroupWriter {
public:
    explicit StreamGroupWriter(ByteOrder order = ByteOrder::Little, uint32_t blockSize = 0x20000)
        : m_order(order), m_blockSize(blockSize) {}

    void AddFile(uint32_t key, const std::vector<uint8_t> &data);
    void SetCodings(std::vector<BlockCoding> codings) { m_codings = std::move(codings); }

    const std::vector<uint8_t> &Decoded() const { return m_decoded; }
    std::vector<uint8_t> Build() const;

private:
    ByteOrder m_order;
    uint32_t m_blockSize;
    std::vector<BlockCoding> m_codings{BlockCoding::Lzo};
    std::vector<uint8_t> m_decoded;
};

// LZO1X-1 compression of a buffer (the reader decodes it with lzo1x_decompress_safe).
std::vector<uint8_t> LzoCompress(const uint8_t *data, size_t size);

} // namespace datakit

/*
 * Packs files into one decoded stream and codes that stream block by block. AddFile only appends a
 * header and the file's bytes; the coding waits until Build. Build cuts the stream without regard
 * to file borders, so a file or its header may span two blocks. It leaves the writer unchanged, so
 * more files can be added and the group built again.
 */
#include "tools/datakit/streamgroup_writer.h"

#include <lzo/lzo1x.h>

#include <algorithm>
#include <stdexcept>

namespace datakit {

namespace {

constexpr uint32_t kTwiceBit = 0x80000000u;
constexpr size_t kStageLimit = 0x20000; // the reader's room for a first pass

void AppendBlock(std::vector<uint8_t> &out, uint32_t decodedSize, uint32_t storedWord, const uint8_t *data,
                 size_t size, ByteOrder order) {
    PutWord(out, decodedSize, order);
    PutWord(out, storedWord, order);
    out.insert(out.end(), data, data + size);
}

void CodeBlock(std::vector<uint8_t> &out, const uint8_t *data, uint32_t size, BlockCoding coding, ByteOrder order) {
    if (coding != BlockCoding::Stored) {
        std::vector<uint8_t> once = LzoCompress(data, size);
        // Falls through to the single pass when the first pass is over the limit or the second is
        // not smaller than the decoded size.
        if (coding == BlockCoding::DoubleLzo && once.size() <= kStageLimit) {
            std::vector<uint8_t> twice = LzoCompress(once.data(), once.size());
            if (twice.size() < size) {
                AppendBlock(out, size, uint32_t(twice.size()) | kTwiceBit, twice.data(), twice.size(), order);
                return;
            }
        }
        // Strictly smaller, because equal sizes mark a stored block: 100 bytes that code to 100
        // are stored as they are.
        if (once.size() < size) {
            AppendBlock(out, size, uint32_t(once.size()), once.data(), once.size(), order);
            return;
        }
    }
    AppendBlock(out, size, size, data, size, order);
}

} // namespace

std::vector<uint8_t> LzoCompress(const uint8_t *data, size_t size) {
    static const int kInit = lzo_init();
    if (kInit != LZO_E_OK) throw std::runtime_error("lzo_init failed");
    std::vector<uint8_t> work(LZO1X_1_MEM_COMPRESS);
    // Data that cannot be compressed grows, and LZO does not check the output's room: 131072 bytes
    // get a buffer of 139331.
    std::vector<uint8_t> out(size + size / 16 + 64 + 3);
    lzo_uint length = out.size();
    if (lzo1x_1_compress(data, size, out.data(), &length, work.data()) != LZO_E_OK)
        throw std::runtime_error("lzo1x_1_compress failed");
    out.resize(length);
    return out;
}

void StreamGroupWriter::AddFile(uint32_t key, const std::vector<uint8_t> &data) {
    PutWord(m_decoded, uint32_t(data.size()), m_order);
    PutWord(m_decoded, 0, m_order);
    PutWord(m_decoded, key, m_order);
    m_decoded.insert(m_decoded.end(), data.begin(), data.end());
}

std::vector<uint8_t> StreamGroupWriter::Build() const {
    // Room for the size word, set at the end. It counts the blocks and the end marker but not
    // itself, so an empty stream gives the words 4 and 0.
    std::vector<uint8_t> out(4);
    size_t block = 0;
    for (size_t at = 0; at < m_decoded.size(); at += m_blockSize, ++block) {
        uint32_t size = uint32_t(std::min<size_t>(m_blockSize, m_decoded.size() - at));
        CodeBlock(out, m_decoded.data() + at, size, m_codings[block % m_codings.size()], m_order);
    }
    PutWord(out, 0, m_order);
    SetWord(out, 0, uint32_t(out.size() - 4), m_order);
    return out;
}

} // namespace datakit

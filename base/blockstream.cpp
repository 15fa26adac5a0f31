/*
 * Copies bytes between callers and a provider's blocks, taking a block when one is needed and
 * giving it back as soon as its last byte is used. A held block therefore has at least one byte
 * left, and the copy loops rely on this to move forward. The position runs on across blocks and
 * tells the provider which one to hand out.
 */
#include "base/blockstream.h"

#include <cstdio>
#include <cstring>

namespace zyl {

BlockStream::~BlockStream() { Flush(); }

bool BlockStream::TakeBlock() {
    m_pProvider->GetBlock(m_uiPosition, &m_hBlock, &m_pCursor, &m_pEnd);
    if (!m_hBlock) return false;
    // An empty block goes straight back, so that a held block still has bytes left; callers treat
    // it like no block.
    if (m_pCursor >= m_pEnd) {
        ReleaseHeld();
        return false;
    }
    return true;
}

void BlockStream::ReleaseHeld() {
    void *handle = m_hBlock;
    m_hBlock = nullptr;
    m_pCursor = m_pEnd = nullptr;
    m_pProvider->ReleaseBlock(handle);
}

bool BlockStream::ReadByte(uint8_t *out) {
    if (!m_hBlock && !TakeBlock()) return false;
    *out = *m_pCursor++;
    ++m_uiPosition;
    if (m_pCursor == m_pEnd) ReleaseHeld();
    return true;
}

// With 4 bytes left in the block, a read of 10 copies 4, releases the block and takes the next for
// the other 6. If there is none, it returns 4.
uint32_t BlockStream::Read(void *destination, uint32_t length) {
    auto *out = static_cast<uint8_t *>(destination);
    uint32_t start = m_uiPosition;
    while (length) {
        if (!m_hBlock && !TakeBlock()) break;
        uint32_t left = static_cast<uint32_t>(m_pEnd - m_pCursor);
        uint32_t n = length < left ? length : left;
        std::memcpy(out, m_pCursor, n);
        out += n;
        m_pCursor += n;
        m_uiPosition += n;
        length -= n;
        if (n == left) ReleaseHeld();
    }
    return m_uiPosition - start;
}

void BlockStream::ReadValue(void *destination, uint32_t size) {
    if (m_hBlock && static_cast<uint32_t>(m_pEnd - m_pCursor) >= size) {
        std::memcpy(destination, m_pCursor, size);
        m_pCursor += size;
        m_uiPosition += size;
        if (m_pCursor == m_pEnd) ReleaseHeld();
        return;
    }
    // The value crosses the block's end or no block is held, so it is put together byte by byte.
    // If the data ends early, the rest of the destination keeps its old bytes.
    auto *out = static_cast<uint8_t *>(destination);
    for (uint32_t i = 0; i < size && ReadByte(out + i); ++i) {
    }
}

uint32_t BlockStream::ReadElements(void *destination, uint32_t count, uint32_t stride, uint32_t size) {
    if (stride == size) return Read(destination, count * size) / size;
    auto *out = static_cast<uint8_t *>(destination);
    for (uint32_t i = 0; i < count; ++i) {
        if (size == 1) ReadByte(out);
        else ReadValue(out, size);
        out += stride;
    }
    return count;
}

uint32_t BlockStream::Write(const void *data, uint32_t length) {
    auto *in = static_cast<const uint8_t *>(data);
    uint32_t start = m_uiPosition;
    while (length) {
        if (!m_hBlock && !TakeBlock()) break;
        uint32_t room = static_cast<uint32_t>(m_pEnd - m_pCursor);
        uint32_t n = length < room ? length : room;
        std::memcpy(m_pCursor, in, n);
        in += n;
        m_pCursor += n;
        m_uiPosition += n;
        length -= n;
        if (n == room) ReleaseHeld();
    }
    return m_uiPosition - start;
}

void BlockStream::Flush() {
    // The handle is tested first because DebuggerStream's provider is already destroyed when the
    // base destructor gets here, with no block held.
    if (!m_hBlock || !m_pProvider->m_bActive) return;
    m_pProvider->Flush(m_hBlock, m_pCursor);
    m_hBlock = nullptr;
    m_pCursor = m_pEnd = nullptr;
}

int Stream_VPrintf(BlockStream *stream, const char *format, va_list args) {
    char buffer[2048];
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    if (n <= 0) return 0;
    // vsnprintf returns the length the whole text would need, so 3000 must become 2047, the
    // characters really in the buffer.
    if (n > static_cast<int>(sizeof buffer) - 1) n = sizeof buffer - 1;
    return static_cast<int>(stream->Write(buffer, static_cast<uint32_t>(n)));
}

int Stream_Printf(BlockStream *stream, const char *format, ...) {
    va_list args;
    va_start(args, format);
    int n = Stream_VPrintf(stream, format, args);
    va_end(args);
    return n;
}

} // namespace zyl

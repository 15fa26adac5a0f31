// Block streams: byte streams over blocks that a provider hands out.
//
// A stream asks its provider for the block that holds the current position,
// reads or writes inside it with plain copies, and hands the block back with
// ReleaseBlock once it has gone past the block's end. A writer's partly filled
// block goes out through the provider's Flush, only when the provider is
// active. Values are copied byte for byte in stored order; callers convert byte
// order. A stream belongs to one thread at a time; its users hold their locks.
#pragma once

#include <cstdarg>
#include <cstdint>

namespace zyl {

class BlockProvider {
public:
    virtual ~BlockProvider() = default;
    // The block holding the position; handle null means no block.
    virtual void GetBlock(uint32_t position, void **handle, uint8_t **begin, uint8_t **end) = 0;
    // Writes out a partly filled block, ending at endOfData.
    virtual void Flush(void *, uint8_t *) {}
    // Takes back a block the stream has passed (a writer's full block).
    virtual void ReleaseBlock(void *handle) = 0;

    bool m_bActive = false;
};

class BlockStream {
public:
    explicit BlockStream(BlockProvider *provider) : m_pProvider(provider) {}
    virtual ~BlockStream();
    BlockStream(const BlockStream &) = delete;
    BlockStream &operator=(const BlockStream &) = delete;

    // Reading. An empty block from the provider ends the data: the read stops
    // short instead of asking again.
    bool ReadByte(uint8_t *out);
    uint32_t Read(void *destination, uint32_t length);
    void Read16(void *destination) { ReadValue(destination, 2); }
    void Read32(void *destination) { ReadValue(destination, 4); }
    void Read64(void *destination) { ReadValue(destination, 8); }
    // count values of size 1, 2, 4 or 8 bytes, stride bytes apart; returns the
    // number of whole values read.
    uint32_t ReadElements(void *destination, uint32_t count, uint32_t stride, uint32_t size);

    // Writing.
    uint32_t Write(const void *data, uint32_t length);
    // Sends a held block to the provider's Flush when the provider is active;
    // afterwards no block is held.
    void Flush();

    uint32_t GetPosition() const { return m_uiPosition; }
    bool HoldsBlock() const { return m_hBlock != nullptr; }

protected:
    BlockProvider *m_pProvider;
    void *m_hBlock = nullptr;
    uint8_t *m_pCursor = nullptr;
    uint8_t *m_pEnd = nullptr;
    uint32_t m_uiPosition = 0;

private:
    bool TakeBlock();
    void ReleaseHeld();
    void ReadValue(void *destination, uint32_t size);
};

// Formats into a 2048-character buffer and writes the text (cut to 2047
// characters when longer); returns the bytes written.
int Stream_Printf(BlockStream *stream, const char *format, ...) __attribute__((format(printf, 2, 3)));
int Stream_VPrintf(BlockStream *stream, const char *format, va_list args);

} // namespace zyl

#include "sdk/BIGfiles/BIGread.h"

#include "base/memory/allocator.h"
#include "sdk/BIGfiles/BIGcomp.h"
#include "sdk/BIGfiles/BIGio.h"
#include "sdk/BIGfiles/BIGlocal.h"
#include "sdk/BIGfiles/BIGopen.h"

#include <cstring>

namespace {

constexpr uint32_t kRedirectBit = 0x80000000u;
// Longest redirect chain followed; a longer one must come back to a visited record.
constexpr int kMaxRedirects = 16;

uint8_t *g_readBuffer = nullptr;
uint32_t g_readBufferSize = 0;

} // namespace

uint32_t BIG_ReadRecordLength(uint32_t position, bool *redirect) {
    BIG_CheckRange(position, 4, "Error while reading file", "record outside the file");
    uint32_t word;
    BIG_ReadAt(position, &word, 4);
    word = BIG_Order32(word);
    *redirect = (word & kRedirectBit) != 0;
    uint32_t length = word & ~kRedirectBit;
    BIG_CheckRange(uint64_t(position) + 4, length, "Error while reading file", "record longer than the file");
    return length;
}

namespace {

// Where a redirect record leads: the position of the file it names for the
// current version index, or 0xFFFFFFFF when it names none the archive holds.
uint32_t RedirectTarget(const void *table, uint32_t length) {
    uint32_t key = BIG_SelectRedirect(table, length);
    return key == LOA_NotFound ? LOA_NotFound : BIG_FindKeyPosition(key);
}

class VisitedRecords {
public:
    void Visit(uint32_t position) {
        for (int i = 0; i < m_count; ++i)
            if (m_positions[i] == position) BIG_Fatal("Big file corrupt", "redirect loop");
        if (m_count == kMaxRedirects) BIG_Fatal("Big file corrupt", "redirect chain too long");
        m_positions[m_count++] = position;
    }

private:
    uint32_t m_positions[kMaxRedirects];
    int m_count = 0;
};

} // namespace

void *BIG_GetReadBuffer(uint32_t size) {
    if (size > g_readBufferSize) {
        g_readBuffer = static_cast<uint8_t *>(
            g_readBuffer ? Allocator::Reallocate(Mem_GetDefaultAllocator(), g_readBuffer, size)
                         : Allocator::Allocate(Mem_GetDefaultAllocator(), size));
        g_readBufferSize = size;
    }
    return g_readBuffer;
}

void BIG_FreeTempBuffers() {
    if (!BIG_gst_Links.pfnb_QuitRequested || !BIG_gst_Links.pfnb_QuitRequested()) return;
    Mem_Free(g_readBuffer);
    g_readBuffer = nullptr;
    g_readBufferSize = 0;
}

uint32_t BIG_SelectRedirect(const void *table, uint32_t length) {
    if (!table || length == 0) return LOA_NotFound;
    const uint8_t *entries = static_cast<const uint8_t *>(table);
    uint32_t n = length / 8;
    uint32_t i = uint32_t(BIG_GetVersionIndex());
    if (i >= n || BIG_Get32(entries + 8 * i) == 0) i = 0;
    uint32_t key = n ? BIG_Get32(entries + 8 * i) : 0;
    return key ? key : LOA_NotFound;
}

namespace {

// Reads the record at position, following redirects when asked, into blocks
// that take(size) gives (size bytes and the zero behind them); a block passed
// over for the record a redirect names goes back through drop. take gives null
// for a record it does not want, which ends the read.
template <typename Take, typename Drop>
uint8_t *ReadArchiveRecord(uint32_t position, uint32_t *length, int follow, Take take, Drop drop) {
    VisitedRecords visited;
    for (;;) {
        visited.Visit(position);
        bool redirect;
        uint32_t size = BIG_ReadRecordLength(position, &redirect);
        if (length) *length = size;
        uint8_t *block = take(size);
        if (!block) return nullptr;
        if (size) BIG_ReadAt(uint64_t(position) + 4, block, size);
        block[size] = 0;
        if (!redirect || !follow) return block;
        uint32_t target = RedirectTarget(block, size);
        if (target == LOA_NotFound) {
            if (length) *length = 0;
            return block;
        }
        drop(block);
        position = target;
    }
}

} // namespace

void *BIG_ReadFileAtPos(uint32_t position, uint32_t *length, int follow) {
    if (LOA_IsStreaming()) return LOA_FetchFile(length);
    return ReadArchiveRecord(
        position, length, follow, [](uint32_t size) { return static_cast<uint8_t *>(BIG_GetReadBuffer(size + 1)); },
        [](uint8_t *) {});
}

void *BIG_ReadFileAtPosAlloc(uint32_t position, uint32_t *length, int follow) {
    return ReadArchiveRecord(
        position, length, follow,
        [](uint32_t size) {
            return size ? static_cast<uint8_t *>(Allocator::Allocate(Mem_GetDefaultAllocator(), size + 1)) : nullptr;
        },
        [](uint8_t *block) { Mem_Free(block); });
}

uint32_t BIG_ReadLengthAtPos(uint32_t position) {
    if (LOA_IsStreaming()) {
        uint32_t word;
        LOA_CopyFromStream(&word, 4);
        return BIG_Order32(word) & ~kRedirectBit;
    }
    bool redirect;
    return BIG_ReadRecordLength(position, &redirect);
}

void BIG_ReadDataAtPos(uint32_t position, void *buffer, uint32_t length) {
    if (length == 0) return;
    BIG_CheckRange(position, length, "Error while reading file", "read outside the file");
    BIG_ReadAt(position, buffer, length);
}

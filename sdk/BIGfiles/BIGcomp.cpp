/*
 * Turns one compressed group record into decoded bytes and hands out pieces of them in place.
 * LOA_BeginLoadKey finds the record and marks the group open; the first read runs Start, which
 * fetches stored bytes into g_input and decodes whole blocks into g_decoded.
 * BIG_SpeedMode_freadStream serves requests from there, and when too few decoded bytes are left it
 * moves the rest to the front and has DecodeUntil refill and decode more. LOA_FetchFile,
 * LOA_ReadStream and LOA_CopyFromStream are built on that call and share g_stream, so they advance
 * the same position.
 */
#include "sdk/BIGfiles/BIGcomp.h"

#include "sdk/BIGfiles/BIGio.h"
#include "sdk/BIGfiles/BIGlocal.h"
#include "sdk/BIGfiles/BIGopen.h"
#include "sdk/BIGfiles/BIGread.h"
#include "sdk/BIGfiles/BIGindex.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"

#include "base/file/readahead.h"

#include <lzo/lzo1x.h>

#include <algorithm>
#include <cstring>

bool LOA_gb_SpeedMode = false;

namespace {

constexpr uint32_t kInputSize = 0x40000;
constexpr uint32_t kFirstFetch = 0x20000;
constexpr uint32_t kStageSize = 0x20000; // first pass of a twice-compressed block
constexpr uint32_t kRawBlock = 0x20000;
constexpr uint32_t kBlockHeader = 8;
constexpr uint32_t kTwiceBit = 0x80000000u;

struct StreamState {
    int i_State; // 2 while a group is open
    bool b_Raw;
    uint32_t ul_GroupKey;
    uint32_t ul_GroupPos;   // the group's record
    uint32_t ul_GroupBytes; // the record's data length
    // Taken from BIG_StreamIndexSize; negative when the streaming index has no entry, and Start
    // then uses the group's own size word.
    int32_t i_IndexSize;
    bool b_Started; // the first read took the buffers
    // Bytes present in g_decoded. ul_Consumed counts how many of them were handed out, so
    // ul_Consumed <= ul_Decoded <= BIG_gi_ReadSize.
    uint32_t ul_Decoded;
    uint32_t ul_Consumed;
    uint32_t ul_Held;     // stored bytes in the input buffer
    uint32_t ul_Cursor;   // decode cursor in the input buffer
    uint64_t ull_FetchAt; // archive position of the next stored byte to fetch
    uint32_t ul_BinFileSize; // stored bytes still to fetch
};

StreamState g_stream;
// 0xFFFFFFFF means that no key was set, and LOA_FetchFile then asks LOA_GetCurrentRefKey.
uint32_t g_expectedKey = 0xFFFFFFFFu;
uint32_t g_soughtKey = 0xFFFFFFFFu; // the key LOA_FetchFile looks for, while it does
int g_takeNext = 0;
alignas(16) uint8_t g_decoded[BIG_gi_ReadSize];
alignas(16) uint8_t g_input[kInputSize];
alignas(16) uint8_t g_stage[kStageSize];

void CheckTimeSlice(const char *label, uint32_t step) {
    if (LOA_gb_SpeedMode && BIG_gst_Links.pfnv_CheckTimeSlice) BIG_gst_Links.pfnv_CheckTimeSlice(label, step);
}

constexpr uint32_t kWaitMs = 1;

// Takes n bytes of the archive's read-ahead stream, which runs ahead of the
// decoding. A stream that closes before they arrive (a read error, or a file
// shorter than its records) is a read error of the archive.
void GetDataFromStreamingBuffer(zyl::ReadAheadStream *stream, uint8_t *to, uint32_t n) {
    zyl::ReadAheadSet *set = zyl::ReadAheadSet::GetInstance();
    uint32_t got = 0;
    while (got < n) {
        CheckTimeSlice("GetDataFromStreamingBuffer", 0);
        got += set->Read(stream, n - got, to + got);
        set->Update();
        if (got < n && !set->WaitForData(stream, kWaitMs))
            BIG_Fatal("Error while reading file", "the archive's read-ahead stream ended early");
    }
}

void CloseGroupStream() {
    if (zyl::ReadAheadStream *stream = BIG_GetReadAheadStream()) zyl::ReadAheadSet::GetInstance()->CloseStream(stream);
}

// Without a read-ahead stream the group is read from the archive file itself.
void Fetch(uint32_t n) {
    if (zyl::ReadAheadStream *stream = BIG_GetReadAheadStream()) {
        GetDataFromStreamingBuffer(stream, g_input + g_stream.ul_Held, n);
    } else {
        CheckTimeSlice("GetDataFromStreamingBuffer", 0);
        BIG_ReadAt(g_stream.ull_FetchAt, g_input + g_stream.ul_Held, n);
    }
    // The caller keeps n within both ul_BinFileSize and the free room behind ul_Held; nothing is
    // checked here. ull_FetchAt advances on both paths, though only the direct read uses it.
    g_stream.ull_FetchAt += n;
    g_stream.ul_Held += n;
    g_stream.ul_BinFileSize -= n;
}

// Bytes the block at the cursor takes in the input (0 while its header is not in).
uint32_t BlockBytes(const uint8_t *cursor, const uint8_t *end, bool raw) {
    uint32_t available = uint32_t(end - cursor);
    if (raw) return kRawBlock;
    if (available < 4) return 0;
    if (BIG_Get32(cursor) == 0) return 4;
    if (available < kBlockHeader) return 0;
    // Without the mask a twice-compressed block would seem to be over 2 GiB long: a stored word of
    // 0x80000100 gives 8 + 0x100 = 264 bytes.
    return kBlockHeader + (BIG_Get32(cursor + 4) & ~kTwiceBit);
}

void Decompress(const uint8_t *in, uint32_t inSize, uint8_t *out, uint32_t outSize, uint32_t *outLength) {
    // LZO takes the room in out through this variable and replaces it with the number of bytes
    // produced. The safe variant reports an error instead of writing past that room.
    lzo_uint length = outSize;
    int result = lzo1x_decompress_safe(in, inSize, out, &length, nullptr);
    if (result != LZO_E_OK) BIG_Fatal("Decode error", "corrupt LZO block");
    *outLength = uint32_t(length);
}

// The caller has checked that the whole block is in the input and that out has room for the
// decoded size. The stored-as-is test comes first, so bit 31 has no effect on such a block.
void DecodeBlock(const uint8_t *block, uint8_t *out) {
    uint32_t decodedSize = BIG_Get32(block);
    uint32_t stored = BIG_Get32(block + 4);
    uint32_t storedSize = stored & ~kTwiceBit;
    const uint8_t *data = block + kBlockHeader;
    uint32_t length = decodedSize;
    if (storedSize >= decodedSize) {
        // Stored as it is; only U bytes belong to the stream.
        std::memcpy(out, data, decodedSize);
    } else if (stored & kTwiceBit) {
        uint32_t stage;
        Decompress(data, storedSize, g_stage, kStageSize, &stage);
        Decompress(g_stage, stage, out, decodedSize, &length);
    } else {
        Decompress(data, storedSize, out, decodedSize, &length);
    }
    if (length != decodedSize) BIG_Fatal("Decode error");
}

void Start() {
    g_stream.b_Started = true;
    if (g_stream.ul_GroupBytes < 4) BIG_Fatal("Big file corrupt", "stream group without its size word");
    g_stream.ull_FetchAt = uint64_t(g_stream.ul_GroupPos) + 4;
    g_stream.ul_BinFileSize = g_stream.ul_GroupBytes;
    // This fetch may run past the blocks, because their total is known only after the size word is
    // in. The lines below cut ul_Held back: with a 1000-byte record and a size word of 500, total
    // is 504, ul_Held drops from 1000 to 504 and nothing is left to fetch.
    Fetch(std::min(g_stream.ul_GroupBytes, kFirstFetch));
    uint32_t blocks = g_stream.i_IndexSize >= 0 ? uint32_t(g_stream.i_IndexSize) : BIG_Get32(g_input);
    // The group never reaches past its own record, whatever its size words say.
    uint32_t total = std::min(blocks, g_stream.ul_GroupBytes - 4) + 4;
    g_stream.ul_Held = std::min(g_stream.ul_Held, total);
    g_stream.ul_BinFileSize = total - g_stream.ul_Held;
    g_stream.ul_Cursor = 4;
    BIG_tdst_Decoder decoder{g_input + 4, g_decoded, 0, g_stream.b_Raw};
    const uint8_t *cursor = BIGcomp_DecodeAllAvailableBlocks(&decoder, g_input + g_stream.ul_Held, BIG_gi_ReadSize);
    g_stream.ul_Cursor = uint32_t(cursor - g_input);
    g_stream.ul_Decoded = decoder.ul_Decoded;
    g_stream.ul_Consumed = 0;
}

// Moves the unread input to the buffer's start and fetches behind it.
void Refill() {
    // Called when the block at the cursor is incomplete. DecodeUntil has refused blocks larger
    // than the buffer, so unread is below kInputSize and there is room to fetch at least one more
    // byte.
    uint32_t unread = g_stream.ul_Held - g_stream.ul_Cursor;
    std::memmove(g_input, g_input + g_stream.ul_Cursor, unread);
    g_stream.ul_Held = unread;
    g_stream.ul_Cursor = 0;
    Fetch(std::min(g_stream.ul_BinFileSize, kInputSize - unread));
}

void DecodeUntil(uint32_t size) {
    while (g_stream.ul_Decoded < size) {
        const uint8_t *cursor = g_input + g_stream.ul_Cursor;
        const uint8_t *end = g_input + g_stream.ul_Held;
        uint32_t bytes = BlockBytes(cursor, end, g_stream.b_Raw);
        if (bytes > kInputSize) BIG_Fatal("Decode error", "block larger than the input buffer");
        // An incomplete header or block needs more input. With nothing left to fetch the request
        // can't be met, which usually means that LOA_FetchFile passed over every remaining file;
        // hence the key in the message.
        if (bytes == 0 || bytes > uint32_t(end - cursor)) {
            if (g_stream.ul_BinFileSize == 0)
                BIG_FatalF("\nReached End Of Stream. Looks like a key[%08x] was not found in the stream.\n",
                           g_soughtKey != 0xFFFFFFFFu ? g_soughtKey : LOA_GetCurrentRefKey());
            Refill();
            continue;
        }
        uint32_t decodedSize = g_stream.b_Raw ? kRawBlock : BIG_Get32(cursor);
        // A block is decoded whole or not at all, so it must fit behind the bytes already held.
        // With 0xF0000 bytes held, 0x10000 are free and a block of 0x20000 stops the load.
        if (decodedSize > BIG_gi_ReadSize - g_stream.ul_Decoded)
            BIG_FatalF("Read Buffer not big enough. Need %d bytes..", int(decodedSize + g_stream.ul_Decoded));
        BIG_tdst_Decoder decoder{cursor, g_decoded + g_stream.ul_Decoded, g_stream.ul_Decoded, g_stream.b_Raw};
        cursor = BIGcomp_DecodeAllAvailableBlocks(&decoder, end, BIG_gi_ReadSize - g_stream.ul_Decoded);
        g_stream.ul_Cursor = uint32_t(cursor - g_input);
        g_stream.ul_Decoded = decoder.ul_Decoded;
    }
}

} // namespace

const uint8_t *BIGcomp_DecodeAllAvailableBlocks(BIG_tdst_Decoder *decoder, const uint8_t *inputEnd, uint32_t room) {
    if (decoder->b_Raw) BIG_Fatal("Code not done yet!!!!");
    const uint8_t *cursor = decoder->pc_Cursor;
    while (cursor < inputEnd) {
        uint32_t bytes = BlockBytes(cursor, inputEnd, false);
        // A partial block stays at the cursor, and the caller tries again once more input has been
        // fetched behind it.
        if (bytes == 0 || bytes > uint32_t(inputEnd - cursor)) break;
        uint32_t decodedSize = BIG_Get32(cursor);
        // The end mark is only its 4-byte zero word, with no stored word behind it. It is stepped
        // over and adds no decoded bytes.
        if (decodedSize == 0) {
            cursor += 4;
            break;
        }
        // Not an error here: the block stays in the input until earlier decoded bytes have been
        // consumed and room is made.
        if (decodedSize > room) break;
        DecodeBlock(cursor, decoder->pc_Out);
        cursor += bytes;
        decoder->pc_Out += decodedSize;
        decoder->ul_Decoded += decodedSize;
        room -= decodedSize;
        CheckTimeSlice("BIGcomp_DecodeAllAvailableBlocks", 0);
    }
    decoder->pc_Cursor = cursor;
    return cursor;
}

// Packs a key into 20 bits: bits 24-27 move to 16-19 and the low 16 bits stay, so 0x0D00C9B6
// becomes 0xDC9B6. Bits 16-23 and 28-31 are lost, so keys that differ only there give the same
// result.
uint32_t LOA_CompressKey(uint32_t key) { return ((key >> 8) & 0xF0000) | (key & 0xFFFF); }

void LOA_BeginLoadKey(uint32_t key, int variant) {
    if (!LOA_gb_SpeedMode) return;
    static const int kInit = lzo_init();
    (void)kInit;
    // The two special keys derive their group from the one opened before, keeping its low 20 bits.
    // After 0xFF0DC9B6, key 0xFF800000 selects 0xFF8DC9B6; the variant bit 0x100000 is dropped on
    // the way.
    uint32_t current = g_stream.ul_GroupKey;
    uint32_t group;
    bool raw = false;
    bool needsCurrent = true;
    if (key == 0xFF800000u) {
        group = (current & 0xFFFFF) | 0xFF800000u;
    } else if (key == 0xFF400000u) {
        group = (current & 0xFFFFF) | 0xFF400000u;
        raw = true;
    } else if ((key >> 24) == 0xFE) {
        group = key;
    } else {
        needsCurrent = false;
        group = (key >> 24) == 0xFD ? key : 0xFF000000u | LOA_CompressKey(key) | (variant ? 0x100000u : 0);
    }
    // Without an earlier group there is nothing to derive from, and the state is left untouched.
    if (needsCurrent && current == 0) return;
    CloseGroupStream();
    g_stream = StreamState{};
    // Stored before the lookup, so the key serves as the base for a later derived key even when
    // the archive lacks this group. In that case i_State stays 0 and LOA_IsStreaming is false.
    g_stream.ul_GroupKey = group;
    g_stream.b_Raw = raw;
    uint32_t position = BIG_FindKeyPosition(group);
    if (position == LOA_NotFound) return;
    bool redirect;
    g_stream.ul_GroupBytes = BIG_ReadRecordLength(position, &redirect);
    g_stream.ul_GroupPos = position;
    g_stream.i_IndexSize = BIG_StreamIndexSize(group);
    g_stream.i_State = 2;
    if (zyl::ReadAheadStream *stream = BIG_GetReadAheadStream()) {
        zyl::ReadAheadSet *set = zyl::ReadAheadSet::GetInstance();
        // Starts behind the record's 4-byte length word, the same place where Start sets
        // ull_FetchAt, so both ways of fetching deliver the same bytes.
        set->OpenStream(stream, uint64_t(position) + 4, g_stream.ul_GroupBytes);
        set->Update();
    }
    if (BIG_gst_Links.pfnv_StreamOpened) BIG_gst_Links.pfnv_StreamOpened();
}

void LOA_EndLoadKey() {
    CloseGroupStream();
    // The group key outlives the group because the next LOA_BeginLoadKey may derive its key from
    // it. LOA_ResetStream is the call that forgets it.
    uint32_t group = g_stream.ul_GroupKey;
    g_stream = StreamState{};
    g_stream.ul_GroupKey = group;
}

void LOA_ResetStream() {
    CloseGroupStream();
    g_stream = StreamState{};
    g_expectedKey = 0xFFFFFFFFu;
    g_soughtKey = 0xFFFFFFFFu;
    g_takeNext = 0;
}

bool LOA_IsStreaming() { return LOA_gb_SpeedMode && g_stream.i_State == 2; }

uint32_t LOA_GetCurrentGroupKey() { return g_stream.ul_GroupKey; }

// Needs an open group: on a cleared state Start finds a record length of 0 and stops the program.
// Otherwise the result is always 1, as failures are fatal.
int BIG_SpeedMode_freadStream(void **pointer, uint32_t size) {
    if (!g_stream.b_Started) Start();
    // The sum is 64-bit so that a huge size can't wrap round and pass. With 0x100000 bytes
    // decoded, 0xFFFF0 consumed and 0x20 wanted, the last 0x10 bytes move to the front and
    // decoding goes on behind them. This move overwrites data handed out earlier.
    if (g_stream.ul_Consumed + uint64_t(size) > g_stream.ul_Decoded) {
        uint32_t unconsumed = g_stream.ul_Decoded - g_stream.ul_Consumed;
        std::memmove(g_decoded, g_decoded + g_stream.ul_Consumed, unconsumed);
        g_stream.ul_Decoded = unconsumed;
        g_stream.ul_Consumed = 0;
        if (size > BIG_gi_ReadSize)
            BIG_FatalF("Decompression Buffer not big enough. Need %d bytes to go through decompression.", int(size));
        DecodeUntil(size);
    }
    *pointer = g_decoded + g_stream.ul_Consumed;
    g_stream.ul_Consumed += size;
    return 1;
}

void *LOA_ReadStream(uint32_t size) {
    if (!LOA_IsStreaming()) return nullptr;
    void *data;
    BIG_SpeedMode_freadStream(&data, size);
    return data;
}

void LOA_CopyFromStream(void *buffer, uint32_t size) {
    uint8_t *to = static_cast<uint8_t *>(buffer);
    while (size) {
        // A single request above BIG_gi_ReadSize is fatal, so larger copies are split and each
        // piece is copied out before the next request.
        uint32_t n = std::min(size, BIG_gi_ReadSize);
        void *from;
        BIG_SpeedMode_freadStream(&from, n);
        std::memcpy(to, from, n);
        to += n;
        size -= n;
    }
}

void *LOA_FetchFile(uint32_t *length) {
    if (!LOA_IsStreaming()) return nullptr;
    uint32_t expected = g_expectedKey == 0xFFFFFFFFu ? LOA_GetCurrentRefKey() : g_expectedKey;
    g_soughtKey = expected;
    for (;;) {
        void *header;
        BIG_SpeedMode_freadStream(&header, 12);
        // Both fields are taken before the data is requested, because that request may move the
        // decoded buffer and leave header pointing at other bytes.
        uint32_t size = BIG_Get32(header);
        uint32_t key = BIG_Get32(static_cast<uint8_t *>(header) + 8);
        void *data;
        BIG_SpeedMode_freadStream(&data, size);
        CheckTimeSlice("LOA_FetchFile", 0);
        // Files that don't match are consumed and can't be fetched again, so loads must ask for
        // files in stream order. Running out of stream here is fatal, not a null result.
        if (key == expected || g_takeNext) {
            g_soughtKey = 0xFFFFFFFFu;
            if (length) *length = size;
            return data;
        }
    }
}

void LOA_SetExpectedKey(uint32_t key) { g_expectedKey = key; }
void LOA_SetLoadFlag(int flag) { g_takeNext = flag; }

void LOA_SkipToStreamMarker() {
    if (!LOA_IsStreaming()) return;
    // Makes LOA_FetchFile accept whatever file comes next. The flag ends at 0, whatever it was
    // before the call.
    LOA_SetLoadFlag(1);
    for (;;) {
        uint32_t length = 0;
        const void *data = BIG_ReadFileAtPos(0, &length, 1);
        if (!data || (length >= 4 && BIG_Get32(data) == LOA_C_StreamMarker)) break;
    }
    LOA_SetLoadFlag(0);
}

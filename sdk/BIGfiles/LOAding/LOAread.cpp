/*
 * Turns the bytes of a loaded file into values in memory, moving a cursor forward over them.
 * Single values go through ReadScalar and fixed layouts through ReadCursorRecord, which follows a
 * table of fields; both, like the raw reads, first ask TakeBytes whether enough bytes remain. A
 * read that does not fit gives zeros, marks the cursor failed and moves it to the end, so a loader
 * can read a whole series and test the mark once. Reads flagged as not in the stream do nothing to
 * the cursor while streaming.
 */
#include "sdk/BIGfiles/LOAding/LOAread.h"

#include "base/log.h"
#include "sdk/BIGfiles/BIGcomp.h"
#include "sdk/BIGfiles/BIGio.h"
#include "sdk/BIGfiles/BIGread.h"

#include <cstring>

namespace {

// One run of equal fields of a record: count fields of width bytes, stored at
// offset in the destination (-1: not stored), absent in streamed files when
// fileOnly.
struct Field {
    uint8_t width;
    uint16_t count;
    int16_t offset;
    bool fileOnly;
};

// Fields stand in file order, and a change of width needs a new field because bytes are swapped
// per width.
template <size_t N> struct Record {
    Field fields[N];
};

constexpr Record<1> kVector{{{4, 3, 0, false}}};
constexpr Record<1> kQuaternion{{{4, 4, 0, false}}};
constexpr Record<1> kMatrix{{{4, 17, 0, false}}};
constexpr Record<1> kShort3{{{2, 3, 0, false}}};
constexpr Record<1> kShort4{{{2, 4, 0, false}}};
constexpr Record<2> kPacked4{{{2, 1, 0, false}, {1, 2, 2, false}}};
constexpr Record<3> kPacked8{{{4, 1, 0, false}, {2, 1, 4, false}, {1, 2, 6, false}}};
constexpr Record<1> kStreamHeader{{{4, 3, 0, false}}};
// 8 + 30 + 2 = 40 bytes in an archive file, 38 in a streamed one.
constexpr Record<3> kRecord40{{{4, 2, 0, false}, {1, 30, 8, false}, {1, 2, -1, true}}};
// 16 + 4 + 8 + 64 + 136 = 228 bytes in an archive file, 88 in a streamed one. Destination bytes 16
// to 19 are never written, as the second word run is stored from offset 20.
constexpr Record<5> kFunctionRecord{{{4, 4, 0, false},
                                     {1, 4, -1, true},
                                     {4, 2, 20, false},
                                     {4, 16, 28, false},
                                     {1, 136, -1, true}}};

bool Skipped(int flags) { return (flags & LOA_C_NotInStream) && LOA_IsStreaming(); }

// True when size bytes remain; otherwise the cursor fails and goes to the end.
bool TakeBytes(LOA_tdst_Cursor *cursor, uint32_t size) {
    if (size <= LOA_Remaining(cursor)) return true;
    // Logged once per cursor; later reads that fail on it stay quiet.
    if (!cursor->b_Failed)
        LOG_Printf("[Error] LOA: read of %u bytes with %u left in the file\n", size, LOA_Remaining(cursor));
    cursor->b_Failed = true;
    cursor->pc_Pos = cursor->pc_End;
    return false;
}

uint32_t ReadScalar(LOA_tdst_Cursor *cursor, int flags, uint32_t width) {
    if (Skipped(flags) || !TakeBytes(cursor, width)) return 0;
    uint32_t value = width == 4 ? BIG_Get32(cursor->pc_Pos) : width == 2 ? BIG_Get16(cursor->pc_Pos) : *cursor->pc_Pos;
    cursor->pc_Pos += width;
    return value;
}

// Copies first and swaps in place through memcpy, so neither side needs to be aligned.
void CopyField(uint8_t *to, const uint8_t *from, const Field &field) {
    uint32_t bytes = uint32_t(field.width) * field.count;
    std::memcpy(to, from, bytes);
    if (!BIG_gb_SwapBytes || field.width == 1) return;
    for (uint32_t i = 0; i < bytes; i += field.width) {
        if (field.width == 4) {
            uint32_t v;
            std::memcpy(&v, to + i, 4);
            v = BIG_Swap32(v);
            std::memcpy(to + i, &v, 4);
        } else {
            uint16_t v;
            std::memcpy(&v, to + i, 2);
            v = BIG_Swap16(v);
            std::memcpy(to + i, &v, 2);
        }
    }
}

template <size_t N>
void ReadCursorRecord(LOA_tdst_Cursor *cursor, void *destination, int flags, const Record<N> &record) {
    if (Skipped(flags)) return;
    bool streaming = LOA_IsStreaming();
    // The size of the whole record is checked before anything is stored, so a short record never
    // leaves a half-read mix behind.
    uint32_t bytes = 0;
    for (const Field &field : record.fields)
        if (!(field.fileOnly && streaming)) bytes += uint32_t(field.width) * field.count;
    uint8_t *to = static_cast<uint8_t *>(destination);
    if (!TakeBytes(cursor, bytes)) {
        // Only stored fields are zeroed; gaps between them keep what the caller had there.
        for (const Field &field : record.fields)
            if (to && field.offset >= 0) std::memset(to + field.offset, 0, uint32_t(field.width) * field.count);
        return;
    }
    for (const Field &field : record.fields) {
        if (field.fileOnly && streaming) continue;
        // With a null destination the cursor still moves on, which skips the record.
        if (to && field.offset >= 0) CopyField(to + field.offset, cursor->pc_Pos, field);
        cursor->pc_Pos += uint32_t(field.width) * field.count;
    }
}

} // namespace

LOA_tdst_Cursor LOA_Cursor(const void *data, uint32_t length) {
    const uint8_t *begin = static_cast<const uint8_t *>(data);
    // Null data gives an empty cursor whatever length says.
    return {begin, begin + (begin ? length : 0), false};
}

// Outside streaming the cursor points into the shared read buffer, so the caller must finish with
// it before another record is read there. A redirect that leads to no record comes back with
// length 0 and so gives an empty cursor.
LOA_tdst_Cursor LOA_FileCursor(uint32_t position) {
    uint32_t length = 0;
    void *data = BIG_ReadFileAtPos(position, &length, 1);
    return LOA_Cursor(data, data ? length : 0);
}

uint32_t LOA_ReadULong(LOA_tdst_Cursor *cursor, int flags) { return ReadScalar(cursor, flags, 4); }
uint16_t LOA_ReadUShort(LOA_tdst_Cursor *cursor, int flags) { return uint16_t(ReadScalar(cursor, flags, 2)); }
uint8_t LOA_ReadUChar(LOA_tdst_Cursor *cursor, int flags) { return uint8_t(ReadScalar(cursor, flags, 1)); }

float LOA_ReadFloat(LOA_tdst_Cursor *cursor, int flags) {
    // Read as a word so that the byte order is settled before the bits are taken as a float.
    uint32_t bits = ReadScalar(cursor, flags, 4);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

void LOA_ReadVector(LOA_tdst_Cursor *c, void *d, int flags) { ReadCursorRecord(c, d, flags, kVector); }
void LOA_ReadQuaternion(LOA_tdst_Cursor *c, void *d, int flags) { ReadCursorRecord(c, d, flags, kQuaternion); }
void LOA_ReadMatrix(LOA_tdst_Cursor *c, void *d, int flags) { ReadCursorRecord(c, d, flags, kMatrix); }
void LOA_ReadShort3(LOA_tdst_Cursor *c, void *d, int flags) { ReadCursorRecord(c, d, flags, kShort3); }
void LOA_ReadShort4(LOA_tdst_Cursor *c, void *d, int flags) { ReadCursorRecord(c, d, flags, kShort4); }
void LOA_ReadPackedRecord4(LOA_tdst_Cursor *c, void *d, int flags) { ReadCursorRecord(c, d, flags, kPacked4); }
void LOA_ReadPackedRecord8(LOA_tdst_Cursor *c, void *d, int flags) { ReadCursorRecord(c, d, flags, kPacked8); }
void LOA_ReadStreamHeader(LOA_tdst_Cursor *c, void *d, int flags) { ReadCursorRecord(c, d, flags, kStreamHeader); }

// Does store the record when d is given: two words, then 30 bytes. Byte 8 + 29 = 37, the last of
// that run, is forced to zero so that text in it ends.
void LOA_SkipRecord40(LOA_tdst_Cursor *c, void *d, int flags) {
    ReadCursorRecord(c, d, flags, kRecord40);
    if (d && !Skipped(flags)) static_cast<char *>(d)[8 + 29] = 0;
}

// The result is 2 even after a skipped or short read; only the cursor's failed mark tells of a
// short one.
int LOA_ReadFunctionRecord(LOA_tdst_Cursor *c, void *d, int flags) {
    ReadCursorRecord(c, d, flags, kFunctionRecord);
    return 2;
}

// Bytes are copied as they stand, with no swapping; a null destination skips length bytes.
void LOA_ReadData(LOA_tdst_Cursor *cursor, void *destination, uint32_t length, int flags) {
    if (Skipped(flags)) return;
    if (!TakeBytes(cursor, length)) {
        if (destination) std::memset(destination, 0, length);
        return;
    }
    if (destination) std::memcpy(destination, cursor->pc_Pos, length);
    cursor->pc_Pos += length;
}

// Consumes exactly length bytes and keeps at most length - 1 characters: with length 4, "ABCD"
// becomes "ABC".
void LOA_ReadString(LOA_tdst_Cursor *cursor, char *destination, uint32_t length, int flags) {
    // Without this, length - 1 would wrap round and index far outside the destination.
    if (length == 0) return;
    // A read skipped while streaming leaves the destination alone, so this makes it an empty
    // string.
    if (destination) destination[0] = 0;
    LOA_ReadData(cursor, destination, length, flags);
    if (destination) destination[length - 1] = 0;
}

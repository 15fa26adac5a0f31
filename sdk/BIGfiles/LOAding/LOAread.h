// Typed readers: loaders parse a file's data through a bounded cursor.
//
// A cursor covers one file's data (as BIG_ReadFileAtPos or the stream gave it).
// Each reader takes one typed value or record at the cursor, advancing it, and
// swaps 16- and 32-bit fields when BIG_gb_SwapBytes is on. A read that would go
// past the end of the data reads nothing: it logs one error line for the cursor,
// gives 0 (or a zeroed destination), moves the cursor to the end and marks it
// failed, so a loader can test b_Failed once after parsing.
//
// Read flags: only LOA_C_NotInStream (2) matters. While a stream is open, a
// reader given it consumes nothing and a scalar reader gives 0: the compact
// layout of streamed files leaves those fields out. A null destination skips the
// record. Records are stored with their field layout as read; the padding and
// unused bytes some records carry in the archive are absent in streamed files.
#pragma once

#include <cstdint>

constexpr int LOA_C_NotInStream = 2;

struct LOA_tdst_Cursor {
    const uint8_t *pc_Pos;
    const uint8_t *pc_End;
    bool b_Failed;
};

LOA_tdst_Cursor LOA_Cursor(const void *data, uint32_t length);
// A cursor over the archive file at position (BIG_ReadFileAtPos, redirects
// followed, or the stream's next file); empty when there is no data.
LOA_tdst_Cursor LOA_FileCursor(uint32_t position);
inline uint32_t LOA_Remaining(const LOA_tdst_Cursor *cursor) { return uint32_t(cursor->pc_End - cursor->pc_Pos); }

// The bounds check of every loader: true when count records of bytesEach
// bytes fit in what the cursor has left. A negative count never fits, and no
// product is formed, so a huge count read from a file cannot wrap round.
inline bool Fits(const LOA_tdst_Cursor *cursor, int64_t count, uint64_t bytesEach) {
    return count >= 0 && (bytesEach == 0 || uint64_t(count) <= LOA_Remaining(cursor) / bytesEach);
}

uint32_t LOA_ReadULong(LOA_tdst_Cursor *cursor, int flags);
// Name map: LOA_ReadShort = LOA_ReadUShort.
uint16_t LOA_ReadUShort(LOA_tdst_Cursor *cursor, int flags);
uint8_t LOA_ReadUChar(LOA_tdst_Cursor *cursor, int flags);
float LOA_ReadFloat(LOA_tdst_Cursor *cursor, int flags);

// Record readers: destination laid out as the fields listed (null skips).
// Vector: 3 floats. Quaternion: 4 floats. Matrix: 16 floats and a 32-bit type word.
void LOA_ReadVector(LOA_tdst_Cursor *cursor, void *destination, int flags);
void LOA_ReadQuaternion(LOA_tdst_Cursor *cursor, void *destination, int flags);
void LOA_ReadMatrix(LOA_tdst_Cursor *cursor, void *destination, int flags);
void LOA_ReadShort3(LOA_tdst_Cursor *cursor, void *destination, int flags);
void LOA_ReadShort4(LOA_tdst_Cursor *cursor, void *destination, int flags);
// u16, u8, u8.
void LOA_ReadPackedRecord4(LOA_tdst_Cursor *cursor, void *destination, int flags);
// u32, u16, u8, u8.
void LOA_ReadPackedRecord8(LOA_tdst_Cursor *cursor, void *destination, int flags);
// Three u32: length, reserved, key.
void LOA_ReadStreamHeader(LOA_tdst_Cursor *cursor, void *destination, int flags);
// u32, u32, a 30-byte string (zero-terminated in the 40-byte destination), 2
// padding bytes that streamed files leave out.
void LOA_SkipRecord40(LOA_tdst_Cursor *cursor, void *destination, int flags);
// A 25-word entry of the script engine's function table: words 0-3, 4 unused
// bytes, words 5-6, words 7-22, 136 unused bytes; the unused bytes are absent in
// streamed files and words 4, 23 and 24 of the destination are not written.
// Gives 2.
int LOA_ReadFunctionRecord(LOA_tdst_Cursor *cursor, void *destination, int flags);

void LOA_ReadData(LOA_tdst_Cursor *cursor, void *destination, uint32_t length, int flags);
// length bytes; the destination's byte length - 1 is set to 0 (length >= 1).
void LOA_ReadString(LOA_tdst_Cursor *cursor, char *destination, uint32_t length, int flags);

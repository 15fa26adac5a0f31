// Streamed mode: a whole load served from one stream group of the archive.
//
// A stream group is one archive file: a size word (the stored bytes of the
// blocks that follow), then blocks {U decoded size, stored word (bits 0-30 the
// stored size S, bit 31 compressed twice), S bytes}. S < U: LZO1X data (twice
// with bit 31, the first pass giving at most 0x20000 bytes); S >= U: the U bytes
// stored as they are. U = 0 ends the stream. The decoded stream is a sequence of
// files, each a 12-byte header {length, reserved, key} and its data in the
// compact layout (the fields the typed readers mark not-in-stream are absent).
//
// One group is open at a time, between LOA_BeginLoadKey and LOA_EndLoadKey, on
// the thread that loads. Its bytes are fetched from the archive file in pieces
// into a fixed input buffer and decoded with the bounded LZO decompressor into a
// fixed 1 MiB decoded buffer; files are handed out in place in that buffer and
// stay valid until the stream moves on. Every block is checked against the
// buffers before it is decoded, and a block that does not decode to exactly U
// bytes is fatal.
#pragma once

#include <cstdint>

// Speed mode: switched on by start-up; a group opens only while it is on.
extern bool LOA_gb_SpeedMode;
constexpr uint32_t BIG_gi_ReadSize = 0x100000;

uint32_t LOA_CompressKey(uint32_t key);
void LOA_BeginLoadKey(uint32_t key, int variant);
void LOA_EndLoadKey();
// Closes any group and forgets the current group key, the expected key and the
// take-next flag (engine close).
void LOA_ResetStream();
// True while speed mode is on and a group is open.
bool LOA_IsStreaming();
// The key of the open group (0 before any).
uint32_t LOA_GetCurrentGroupKey();
// The next file of the stream whose key is the expected one (or the next file
// with the take-next flag); null when no group is open.
void *LOA_FetchFile(uint32_t *length);
// Makes the next size decoded bytes available in one piece and consumes them.
int BIG_SpeedMode_freadStream(void **pointer, uint32_t size);
// The next size decoded bytes, consumed; null when no group is open.
void *LOA_ReadStream(uint32_t size);
// Copies the next size decoded bytes (any size) into buffer.
void LOA_CopyFromStream(void *buffer, uint32_t size);
// -1: the key of the reference being resolved.
void LOA_SetExpectedKey(uint32_t key);
void LOA_SetLoadFlag(int flag);
// The stream's marker word that ends a world's texture set-up.
constexpr uint32_t LOA_C_StreamMarker = 0x0FF7C0DE;
// While streaming: reads the stream's next files, whatever their keys, up to
// and including the one that starts with the marker word (or its end).
void LOA_SkipToStreamMarker();

struct BIG_tdst_Decoder {
    const uint8_t *pc_Cursor;
    uint8_t *pc_Out; // where the next decoded byte goes
    uint32_t ul_Decoded;
    bool b_Raw;
};
// Decodes every whole block between the cursor and inputEnd that fits into room.
const uint8_t *BIGcomp_DecodeAllAvailableBlocks(BIG_tdst_Decoder *decoder, const uint8_t *inputEnd, uint32_t room);

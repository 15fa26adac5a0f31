// Reading records of the open archive by position.
//
// Records are read into one shared buffer owned by this module; it only grows,
// and a pointer into it stays valid until the next read through it. A record's
// data is always followed by one zero byte. A redirect record, when followed,
// names the file to read for the current version index; chains of redirects are
// followed until a plain record, and a chain that comes back to a record it has
// already visited is "Big file corrupt". While a stream group is open, reads
// take the next file of the stream instead and the position is not used.
#pragma once

#include <cstdint>

void *BIG_ReadFileAtPos(uint32_t position, uint32_t *length, int follow);
// The same into a new block from the default allocator owned by the caller; a
// record of length 0 gives null. Not for use while a stream is open.
void *BIG_ReadFileAtPosAlloc(uint32_t position, uint32_t *length, int follow);
// The record's data length (bit 31 cleared); while streaming, the next 4 stream bytes.
uint32_t BIG_ReadLengthAtPos(uint32_t position);
// Exactly length raw bytes at an absolute position.
void BIG_ReadDataAtPos(uint32_t position, void *buffer, uint32_t length);
// The same as the video textures name it.
inline constexpr auto &BIG_ReadAtPos = BIG_ReadDataAtPos;
void *BIG_GetReadBuffer(uint32_t size);
// Frees the shared buffer when the application's quit request is set.
void BIG_FreeTempBuffers();
// The key the table names for the current version index, or 0xFFFFFFFF.
uint32_t BIG_SelectRedirect(const void *table, uint32_t length);

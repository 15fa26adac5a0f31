// Internals shared by the archive reader's units; no other module includes this.
#pragma once

#include <cstdint>

// Fatal with message (and what as its detail) unless [position, position + size)
// lies inside the archive file.
void BIG_CheckRange(uint64_t position, uint64_t size, const char *message, const char *what);
// Seeks to position and reads size bytes of the archive file itself (never the
// stream); fatal on a failed seek or short read.
void BIG_ReadAt(uint64_t position, void *buffer, uint32_t size);
void BIG_ReadFatTable();
// The data length of the record at position (bit 31 cleared, given in redirect);
// fatal unless the whole record lies inside the file.
uint32_t BIG_ReadRecordLength(uint32_t position, bool *redirect);

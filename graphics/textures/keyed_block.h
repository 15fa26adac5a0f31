// Blocks the tools store next to a geometry or a visual: inline in the
// owner's data in the archive's compact streamed mode, else in an archive
// file of their own named by key. One source gives the cursor to parse either
// way and owns the file's copy while it is read.
#pragma once

#include <cstdint>

#include "sdk/BIGfiles/LOAding/LOAread.h"

struct GEO_tdst_BlockSource {
    LOA_tdst_Cursor st_File; // over p_Buffer when the block is a file
    void *p_Buffer;
    LOA_tdst_Cursor *pst_Cursor; // null: no block (the key has no file)
};

// Inline: the owner's cursor. Else the file of the key; a key the archive
// lacks (or that comes back as itself) gives no block, without a message.
void GEO_OpenBlock(GEO_tdst_BlockSource *source, LOA_tdst_Cursor *owner, uint32_t key);
void GEO_CloseBlock(GEO_tdst_BlockSource *source);
// A 32-bit word stored in the machine's own order, never swapped.
uint32_t GEO_ReadRawWord(LOA_tdst_Cursor *cursor);
// Whether count records of bytesEach bytes fit what is left.
inline bool GEO_Fits(const LOA_tdst_Cursor *cursor, int64_t count, uint64_t bytesEach) {
    return count >= 0 && uint64_t(count) * bytesEach <= LOA_Remaining(cursor);
}

/*
 * Gives a parser one cursor over a block, either the owner's stream or a private copy of an
 * archive file, and frees the copy on close.
 */
#include "graphics/textures/keyed_block.h"

#include <cstring>

#include "base/memory/allocator.h"
#include "sdk/BIGfiles/BIGcomp.h"
#include "sdk/BIGfiles/BIGopen.h"
#include "sdk/BIGfiles/BIGread.h"

void GEO_OpenBlock(GEO_tdst_BlockSource *source, LOA_tdst_Cursor *owner, uint32_t key) {
    *source = {};
    if (LOA_IsStreaming()) {
        source->pst_Cursor = owner;
        return;
    }
    const uint32_t position = BIG_FindKeyIndex(key);
    if (position == 0xFFFFFFFFu || position == key) return;
    uint32_t length = 0;
    // A copy of its own: the owner's cursor may point into the archive's shared read buffer.
    source->p_Buffer = BIG_ReadFileAtPosAlloc(position, &length, 1);
    source->st_File = LOA_Cursor(source->p_Buffer, source->p_Buffer ? length : 0);
    // Points into the source itself, so the struct must not be copied or moved while the block is
    // open.
    source->pst_Cursor = &source->st_File;
}

void GEO_CloseBlock(GEO_tdst_BlockSource *source) {
    Mem_Free(source->p_Buffer);
    *source = {};
}

uint32_t GEO_ReadRawWord(LOA_tdst_Cursor *cursor) {
    uint8_t bytes[4] = {};
    LOA_ReadData(cursor, bytes, 4, 0);
    // Lowest byte first: 2C 01 00 00 gives 300.
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

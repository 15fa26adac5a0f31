// Video textures: an MPEG-2 stream stored as a file of the main archive,
// read in chunks of at most 2048 bytes by the decoder's callbacks; each
// state has its own decoder. The decoded picture is resized into the texture.
#include "graphics/textures/texture_procedural.h"

#include "base/log.h"
#include "base/memory/allocator.h"
#include "sdk/BIGfiles/BIGio.h"
#include "sdk/BIGfiles/BIGopen.h"
#include "sdk/BIGfiles/BIGread.h"

#include <algorithm>
#include <new>

namespace {

constexpr uint32_t kRedirectBit = 0x80000000u;
// Bottom-up rows and red and blue swapped, as the texture's pixels want them.
constexpr uint32_t kDecoderFlags = MPEG_Cte_BottomUp | MPEG_Cte_SwapRedBlue;

} // namespace

void *TEX_Video_Create(const uint8_t *data, uint32_t size, uint16_t, uint16_t) {
    auto *state = new (Mem_AllocZeroed(sizeof(TEX_tdst_VideoState))) TEX_tdst_VideoState{};
    state->l_Key = -1;
    state->l_Position = -1;
    state->st_Stream.ul_Flags = kDecoderFlags;
    state->st_Stream.pfn_Read = TEX_Video_Read;
    state->st_Stream.pfn_Rewind = TEX_Video_Rewind;
    state->st_Stream.p_User = state;
    if (size < 8 || BIG_Get32(data) != size)
        return state;
    const uint32_t key = BIG_Get32(data + 4);
    state->l_Key = int32_t(key);
    const uint32_t position = BIG_FindKeyPosition(key);
    if (position == 0xFFFFFFFFu)
        return state;
    uint32_t word;
    BIG_ReadDataAtPos(position, &word, 4);
    if (BIG_Order32(word) & kRedirectBit) {
        LOG_Printf("[Error] TEX_Video_Create() - The video 0x%08X is a redirect record, not played\n", key);
        return state;
    }
    const uint32_t length = BIG_ReadLengthAtPos(position);
    state->l_Position = int32_t(position);
    state->ul_Cursor = position + 4;
    // The file's bytes end 4 bytes past its length word.
    state->ul_End = position + 4 + length;
    if (!MPEG_OpenStream(&state->st_Stream)) {
        LOG_Printf("[Error] TEX_Video_Create() - The video 0x%08X is no MPEG video stream, not played\n", key);
        state->l_Position = -1;
    }
    return state;
}

int TEX_Video_Read(void *user, uint8_t *buffer) {
    auto *state = static_cast<TEX_tdst_VideoState *>(user);
    if (state->l_Position == -1 || state->ul_Cursor >= state->ul_End)
        return 0;
    const uint32_t count = std::min<uint32_t>(state->ul_End - state->ul_Cursor, 2048);
    BIG_ReadAtPos(state->ul_Cursor, buffer, count);
    state->ul_Cursor += count;
    return int(count);
}

void TEX_Video_Rewind(void *user) {
    auto *state = static_cast<TEX_tdst_VideoState *>(user);
    if (state->l_Position != -1)
        state->ul_Cursor = uint32_t(state->l_Position) + 4;
}

int TEX_Video_Compute(TEX_tdst_Procedural *entry) {
    auto *state = static_cast<TEX_tdst_VideoState *>(entry->p_State);
    if (!state || state->l_Position == -1)
        return 0;
    MPEG_DecodeNextFrame(&state->st_Stream);
    const MPEG_tdst_Stream &stream = state->st_Stream;
    if (stream.p_Pixels && stream.l_Width > 0 && stream.l_Height > 0)
        TEX_ResizeNearest(stream.p_Pixels, stream.l_Width, stream.l_Height, entry->p_Pixels, entry->w_Width,
                          entry->w_Height);
    return 1;
}

void TEX_Video_Free(TEX_tdst_Procedural *entry) {
    auto *state = static_cast<TEX_tdst_VideoState *>(entry->p_State);
    if (!state)
        return;
    MPEG_Close(&state->st_Stream);
    Mem_Free(state);
    entry->p_State = nullptr;
}

// Animated textures: a texture whose frames are other textures of the list.
// Each animated texture has a record in one table that lives for the whole
// run (grown 16 records at a time, free records reused); once a frame
// TEX_Anim_Step moves each record on by the frame time and points the
// texture's w_Param2 at the current frame's texture.
#pragma once

#include <cstdint>

struct TEX_tdst_AnimFrame {
    uint32_t ul_Key;
    uint16_t uw_Duration; // in 1/60 s
    int16_t w_Texture;    // -1 until the world texture set-up registers it
};

struct TEX_tdst_Anim {
    int16_t w_Texture; // -1: a free record
    uint16_t uw_Value; // carried from the file
    uint8_t uc_Count;
    uint8_t uc_Current; // 255 without frames
    int16_t w_TicksLeft;
    TEX_tdst_AnimFrame *dst_Frames; // owned
};

// Takes ownership of frames (from the default allocator).
TEX_tdst_Anim *TEX_Anim_Add(int16_t texture, uint8_t count, uint16_t value, TEX_tdst_AnimFrame *frames);
// -1 finds a free record.
TEX_tdst_Anim *TEX_Anim_Find(int16_t texture);
// Frees the record, releasing every frame's texture.
void TEX_Anim_Free(int16_t texture);
// Name map: GFX_AnimateTextures = TEX_Anim_Step.
void TEX_Anim_Step(float frameSeconds);
// Frees the table (kit close).
void TEX_Anim_Close();

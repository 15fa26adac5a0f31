/*
 * Keeps a growable table of frame lists and writes the current frame's texture index into each
 * animated texture's list entry. Adding claims a free record and shows frame 0 at once; stepping
 * turns elapsed seconds into 60 Hz ticks and counts the records down. Freeing one record also
 * releases its frame textures, while closing frees only memory.
 */
#include "graphics/textures/texture_anim.h"

#include "base/memory/allocator.h"
#include "graphics/textures/texture_list.h"

namespace {

TEX_tdst_Anim *gRecords = nullptr;
uint32_t gCount = 0;
float gAccumulator = 0.0f;

} // namespace

TEX_tdst_Anim *TEX_Anim_Find(int16_t texture) {
    for (uint32_t i = 0; i < gCount; ++i)
        if (gRecords[i].w_Texture == texture) return &gRecords[i];
    return nullptr;
}

TEX_tdst_Anim *TEX_Anim_Add(int16_t texture, uint8_t count, uint16_t value, TEX_tdst_AnimFrame *frames) {
    TEX_tdst_Anim *record = TEX_Anim_Find(-1);
    if (!record) {
        auto *grown = static_cast<TEX_tdst_Anim *>(Mem_AllocZeroed((gCount + 16) * sizeof(TEX_tdst_Anim)));
        for (uint32_t i = 0; i < gCount; ++i) grown[i] = gRecords[i];
        // Zeroed memory would read as records of texture 0, so new slots are marked free
        // explicitly. Growth moves the table, which invalidates record pointers returned earlier.
        for (uint32_t i = gCount; i < gCount + 16; ++i) grown[i].w_Texture = -1;
        Mem_Free(gRecords);
        gRecords = grown;
        record = &gRecords[gCount];
        gCount += 16;
    }
    record->w_Texture = texture;
    record->uw_Value = value;
    record->uc_Count = frames ? count : 0;
    record->dst_Frames = frames;
    record->uc_Current = record->uc_Count ? 0 : 255;
    record->w_TicksLeft = record->uc_Count ? int16_t(frames[0].uw_Duration) : 0;
    if (TEX_tdst_Texture *entry = TEX_List_GetTexture(texture))
        entry->w_Param2 = record->uc_Count ? frames[0].w_Texture : -1;
    return record;
}

void TEX_Anim_Free(int16_t texture) {
    TEX_tdst_Anim *record = TEX_Anim_Find(texture);
    // A search for -1 matches a free record, so that index is refused.
    if (!record || texture == -1) return;
    record->w_Texture = -1;
    for (uint32_t i = 0; i < record->uc_Count; ++i) TEX_List_Release(record->dst_Frames[i].w_Texture);
    Mem_Free(record->dst_Frames);
    record->dst_Frames = nullptr;
    record->uc_Count = 0;
}

void TEX_Anim_Step(float frameSeconds) {
    gAccumulator += frameSeconds;
    int32_t ticks = int32_t(gAccumulator * 60.0f);
    // The fraction of a tick is carried over: 0.02 s makes 1.2 ticks, so one is spent and about
    // 0.0033 s stays.
    gAccumulator -= float(ticks) * 0.016666668f;
    for (uint32_t i = 0; i < gCount; ++i) {
        TEX_tdst_Anim &record = gRecords[i];
        if (record.w_Texture == -1 || !record.uc_Count) continue;
        int32_t left = record.w_TicksLeft - ticks;
        // A call advances a record by one frame at most, however long the step.
        if (left < 0) {
            record.uc_Current = uint8_t((record.uc_Current + 1) % record.uc_Count);
            left = record.dst_Frames[record.uc_Current].uw_Duration;
            if (TEX_tdst_Texture *entry = TEX_List_GetTexture(record.w_Texture))
                entry->w_Param2 = record.dst_Frames[record.uc_Current].w_Texture;
        }
        record.w_TicksLeft = int16_t(left);
    }
}

void TEX_Anim_Close() {
    for (uint32_t i = 0; i < gCount; ++i) Mem_Free(gRecords[i].dst_Frames);
    Mem_Free(gRecords);
    gRecords = nullptr;
    gCount = 0;
    gAccumulator = 0.0f;
}

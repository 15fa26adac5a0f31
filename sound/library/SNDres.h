// Sound resources: the memory records of project resources, their loading
// and unloading by kind, the sub-blocks that carry sample data, the sound
// transfers that copy loaded data into sub-block memory, the fade defaults
// and the project lists the project load installs here. Runs on the game
// thread under the sound lock of its callers.
#pragma once

#include "sound/library/SNDmaths.h"
#include "sound/library/SNDrecords.h"

#include <cstdint>

constexpr uint32_t SND_C_StoredResourceSize = 128;
constexpr uint32_t SND_C_CompositeRecordSize = 128;

// The memory record of a project resource; its address is the resource handle.
// Word 0 editor id, word 1 kind (0 unloaded), word 3 loaded word.
union SoundResource {
    SND_tdstResourceHeader st_Header;
    SND_tdstSampleRecord st_Sample;
    SND_tdstMultiTrackRecord st_MultiTrack;
    SND_tdstSilenceRecord st_Silence;
    uint8_t auc_Composite[SND_C_CompositeRecordSize];
};

// Memory records, zeroed, but for each stored id (arena memory, so events may
// name them in 32-bit words); null when the allocation fails.
SoundResource *SND_fn_pstAllocResourcesSnd(uint32_t count);

// Where a resource's data lies when it is loaded: the stored record (128
// bytes), the sample data handed over (a sub-block's memory and the bytes it
// holds from there; a sample's bytes start at its stored word 16) and the data
// block its arrays lie in.
struct SND_tdstResourceSource {
    const uint8_t *p_Stored;
    const uint8_t *p_SampleData;
    uint32_t ul_SampleDataSize;
    const uint8_t *p_Data;
    uint32_t ul_DataSize;
};

// A load handle or -1; 2 in progress, 3 done (the handle is freed otherwise).
intptr_t SND_fn_lStartLoadResSnd(const SND_tdstResourceSource *source, SoundResource *record);
int32_t SND_fn_eCheckLoadResSnd(intptr_t handle);
int32_t SND_fn_bLoadResSnd(const SND_tdstResourceSource *source, SoundResource *record);
void SND_fn_vUnLoadResBinarySnd(SoundResource *record);

// Sub-blocks: 0 and 1 resident, 2 transient; ids 0..3 have memory.
int32_t SND_fn_lGetResSubBlockIdSnd(const uint8_t *stored);
int32_t SND_fn_bIsSubBlockTransientSnd(int32_t id);
uint8_t *SND_fn_pAllocSubBlockSnd(uint32_t size, int32_t id);
void SND_fn_vFreeSubBlockSnd(uint8_t *memory, int32_t id);
// Reads count bytes of the file into the memory; false on a short read or an id without memory.
bool SND_fn_bReadSubBlockSnd(struct SND_tdst_File *file, uint32_t count, uint8_t *memory, int32_t id);

// Sound transfers: 0 invalid, 1 failed, 2 in progress, 3 done.
struct SND_tdstTransfer;
SND_tdstTransfer *SND_fn_pCreateTransferSnd(const void *source, void *destination, uint32_t size, int32_t kind);
int32_t SND_fn_ePollTransferSnd(SND_tdstTransfer *transfer);

// Fade defaults: 0 resource fade-in, 1 resource fade-out, 2 stored only,
// 3 instance fade-in, 4 instance stop fade, 5 volume-change fade.
constexpr int32_t SND_C_FadeDefaultCount = 6;
void SND_fn_vSetFadeDefaultSnd(int32_t which, SND_tdstReal duration, int32_t curve);
SND_tdstReal SND_fn_rGetFadeDefaultDurationSnd(int32_t which);
int32_t SND_fn_lGetFadeDefaultCurveSnd(int32_t which);

// Voice-layer queries and stops on resources and events.
SND_tdstReal SND_fn_rGetResDurationSnd(const SoundResource *resource);
int32_t SND_fn_lGetResLengthClassSnd(const SoundResource *resource);
void SND_fn_vGetResRendererFlagsSnd(const SoundResource *resource, uint32_t *flags);
int32_t SND_fn_vStopBeforeUnLoadResSnd(SoundResource *resource);
struct SoundEvent;
void SND_fn_vStopEventBeforeUnLoadSnd(SoundEvent *event);
// Fills a composite's memory record (sequence, switch, random, theme, multilayer): its loaded word.
int32_t SND_fn_bLoadCompositeResSnd(const SND_tdstResourceSource *source, SoundResource *record);
void SND_fn_vUnLoadCompositeResSnd(SoundResource *record);

// Loading and unloading resources by kind, sub-blocks, sound transfers and
// the fade defaults.
#include "sound/library/SNDres.h"

#include "sound/library/SNDbytes.h"
#include "sound/library/SNDerror.h"
#include "sound/library/SNDplatform.h"
#include "sound/library/SNDtool.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace {

// Loads project resources into memory records and copies sample data through small transfer
// objects. Starting a load gives a handle that is polled until it stops answering 2: samples are
// prepared by the renderer and may take several polls, while other kinds are finished inside the
// start call. Transfers follow the same create and poll pattern, but their first valid poll does
// the whole copy. The final poll frees the handle in both cases, so it must not be used again. The
// fade defaults are a separate small table, shared by its setter and getters.
struct LoadHandle {
    SoundResource *p_Record;
    int32_t l_Renderer; // 1 while the renderer prepares the sample
    int32_t l_Synchronous;
};

struct FadeDefault {
    SND_tdstReal r_Duration;
    int32_t l_Curve;
};
// Static storage starts at zero, so an entry that was never set reads as duration 0 and curve 0.
FadeDefault g_Fades[SND_C_FadeDefaultCount];

// The bytes of an in-memory sample inside the memory handed over, or false.
bool PlaceSampleData(const SND_tdstResourceSource *source, SND_tdstSampleRecord *sample) {
    const uint8_t *stored = source->p_Stored;
    uint32_t offset = uint32_t(SND_fn_lStoredWordSnd(stored, 16));
    // Held in 64 bits because the second length may be added below, and two 32-bit lengths could
    // wrap and slip past the range check.
    uint64_t length = uint32_t(SND_fn_lStoredWordSnd(stored, 52));
    if (SND_fn_lStoredWordSnd(stored, 40)) length += uint32_t(SND_fn_lStoredWordSnd(stored, 60));
    if (!source->p_SampleData || !SND_fn_bRangeInsideSnd(offset, length, 1, source->ul_SampleDataSize)) {
        SND_fn_vDisplayErrorEx(13, SND_fn_szFormatStringSnd("The data of sample %d lies outside its memory",
                                                            SND_fn_lStoredWordSnd(stored, 0)), 3);
        return false;
    }
    // The record points into the memory handed over and makes no copy, so that memory must outlive
    // the record's use of it.
    sample->st_Part.p_Data = const_cast<uint8_t *>(source->p_SampleData + offset);
    return true;
}

// Returns the loaded word for kinds that need no polling. Samples never come here, and an unlisted
// kind reports error 24 and counts as not loaded.
int32_t LoadAtOnce(const SND_tdstResourceSource *source, SoundResource *record, int32_t kind) {
    switch (kind) {
    case TYPE_MULTITRACK:
        return SND_fn_bFillMultiTrackRecordTool(&record->st_MultiTrack, source->p_Stored, SND_C_StoredResourceSize,
                                                source->p_Data, source->ul_DataSize);
    case TYPE_SILENCE: return SND_fn_bFillSilenceRecordTool(&record->st_Silence, source->p_Stored, SND_C_StoredResourceSize);
    case TYPE_SEQUENCE:
    case TYPE_SWITCH:
    case TYPE_RANDOM:
    case TYPE_THEME:
    case TYPE_MULTILAYER: return SND_fn_bLoadCompositeResSnd(source, record);
    default: SND_fn_vDisplayError(24, ""); return 0;
    }
}

// Each transfer block carries its live word while in use and gets the freed word just before
// release. Only the outer block's word is tested, by SND_fn_ePollTransferSnd.
constexpr uint32_t kMemoryMagic = 0x112233, kMemoryFreed = 0x44556677;
constexpr uint32_t kWrapperMagic = 0x99887766, kWrapperFreed = 0x55443322;
constexpr uint32_t kOuterMagic = 0x11223344, kOuterFreed = 0x55667788;

struct MemoryTransfer {
    uint32_t ul_Magic;
    const void *p_Source;
    void *p_Destination;
    uint32_t ul_Size;
};
struct WrappedTransfer {
    uint32_t ul_Magic;
    MemoryTransfer *p_Memory;
};

// The memory comes back uninitialised; callers assign the whole structure before using it. A
// failure is reported here, so they only pass it on.
template <class T> T *Allocate() {
    auto *block = static_cast<T *>(SND_fn_pvMallocSnd_Real(sizeof(T), nullptr));
    if (!block) SND_fn_vDisplayErrorEx(10, "Problem while Allocating memory.", 3);
    return block;
}

// Copies everything in one call, then frees the transfer block itself, so the caller must drop its
// pointer. Source and destination must stay valid until this poll and must not overlap.
int32_t PollMemory(MemoryTransfer *transfer) {
    std::memcpy(transfer->p_Destination, transfer->p_Source, transfer->ul_Size);
    transfer->ul_Magic = kMemoryFreed;
    SND_fn_vFreeSnd(transfer);
    return 3;
}

} // namespace

// p_Inner is a MemoryTransfer for kind 1 and a WrappedTransfer around one for kinds 0, 2 and 3;
// l_Kind decides the cast when polling.
struct SND_tdstTransfer {
    uint32_t ul_Magic;
    int32_t l_Kind;
    void *p_Inner;
};

SoundResource *SND_fn_pstAllocResourcesSnd(uint32_t count) {
    // The allocation takes a 32-bit byte count, so a larger product would be cut to a block too
    // small for the records.
    if (count == 0 || uint64_t(count) * sizeof(SoundResource) > UINT32_MAX) return nullptr;
    auto *records = static_cast<SoundResource *>(SND_fn_pvMallocSnd_Real(uint32_t(count * sizeof(SoundResource)), nullptr));
    if (records) std::memset(records, 0, count * sizeof(SoundResource));
    return records;
}

intptr_t SND_fn_lStartLoadResSnd(const SND_tdstResourceSource *source, SoundResource *record) {
    auto *handle = Allocate<LoadHandle>();
    if (!handle) return -1;
    *handle = {record, 0, 0};
    int32_t kind = SND_fn_lStoredWordSnd(source->p_Stored, 4);
    if (kind == TYPE_SAMPLE) {
        record->st_Header.l_Kind = TYPE_SAMPLE;
        SND_tdstSampleRecord *sample = &record->st_Sample;
        bool streamed = SND_fn_lStoredWordSnd(source->p_Stored, 36) != 0;
        // The order matters: the renderer is started last, on a record that is filled and, unless
        // streamed, has its bytes placed and range checked. The first failure skips the rest.
        if (SND_fn_bFillSampleRecordTool(sample, source->p_Stored) && (streamed || PlaceSampleData(source, sample)) &&
            SND_fn_bStartResourcePreparationTool(sample, source->p_Stored)) {
            handle->l_Renderer = 1;
            return reinterpret_cast<intptr_t>(handle);
        }
    } else {
        record->st_Header.l_Kind = kind;
        int32_t loaded = LoadAtOnce(source, record, kind);
        record->st_Header.l_Loaded = loaded;
        if (loaded) {
            handle->l_Synchronous = 1;
            return reinterpret_cast<intptr_t>(handle);
        }
    }
    // A record that did not load is an unloaded record.
    record->st_Header.l_Kind = 0;
    record->st_Header.l_Loaded = 0;
    SND_fn_vFreeSnd(handle);
    return -1;
}

// Answers 0 for a null or -1 handle, so the result of a failed start can be passed straight in. On
// 2 the handle stays alive for another poll; on other results it is freed.
int32_t SND_fn_eCheckLoadResSnd(intptr_t value) {
    if (value == 0 || value == -1) return 0;
    auto *handle = reinterpret_cast<LoadHandle *>(value);
    if (handle->l_Synchronous) {
        SND_fn_vFreeSnd(handle);
        return 3;
    }
    int32_t result = SND_fn_bPollResourcePreparationTool(&handle->p_Record->st_Sample);
    if (result == 2) return 2;
    // Only result 3 marks the sample as loaded; a failed preparation leaves the loaded word at 0.
    handle->p_Record->st_Header.l_Loaded = result == 3 ? 1 : 0;
    SND_fn_vFreeSnd(handle);
    return result;
}

// Blocks the calling thread until the load ends. A failed start yields -1, which the check turns
// into 0, so the loop ends at once and the answer is false.
int32_t SND_fn_bLoadResSnd(const SND_tdstResourceSource *source, SoundResource *record) {
    intptr_t handle = SND_fn_lStartLoadResSnd(source, record);
    int32_t result;
    // The renderer prepares the sample on its own thread.
    while ((result = SND_fn_eCheckLoadResSnd(handle)) == 2) std::this_thread::yield();
    return result == 3;
}

void SND_fn_vUnLoadResBinarySnd(SoundResource *record) {
    // Kind 0 means nothing is loaded, so unloading twice releases nothing the second time. The
    // kind is cleared last because it selects the release.
    int32_t kind = record->st_Header.l_Kind;
    if (kind == TYPE_SAMPLE || kind == TYPE_MULTITRACK || kind == TYPE_SILENCE) SND_fn_vReleaseRecordTool(&record->st_Header);
    else if (kind != 0) SND_fn_vUnLoadCompositeResSnd(record);
    record->st_Header.l_Loaded = 0;
    record->st_Header.l_Kind = 0;
}

int32_t SND_fn_lGetResSubBlockIdSnd(const uint8_t *stored) {
    int32_t kind = SND_fn_lStoredWordSnd(stored, 4);
    if (kind == TYPE_SAMPLE) {
        if (SND_fn_lStoredWordSnd(stored, 36) == 0) {
            if (SND_fn_lStoredWordSnd(stored, 44)) return 1;
            int32_t count = SND_fn_lStoredWordSnd(stored, 120), limit = SND_fn_lStoredWordSnd(stored, 124);
            // With a stored count of 5, a limit of 5 or 1 selects the transient sub-block 2, and a
            // limit of 3 the resident sub-block 0.
            return count == limit || limit == 1 ? 2 : 0;
        }
    } else if (kind == TYPE_MULTITRACK) {
        if (SND_fn_lStoredWordSnd(stored, 44) == 0) return 1;
    } else {
        SND_fn_vDisplayError(24, "");
        return -2;
    }
    SND_fn_vDisplayError(24, "\nResource must not be streamed!\n");
    return -2;
}

int32_t SND_fn_bIsSubBlockTransientSnd(int32_t id) {
    if (id < 0 || id > 2) {
        SND_fn_vDisplayError(0, "ERROR: Invalid SubBlock Id.");
        return 0;
    }
    return id == 2;
}

uint8_t *SND_fn_pAllocSubBlockSnd(uint32_t size, int32_t id) {
    if (id < 0 || id > 3) return nullptr;
    // At least one byte is requested, so an empty sub-block still gets memory and null keeps
    // meaning failure.
    return static_cast<uint8_t *>(SND_fn_pvMallocSnd_Real(std::max<uint32_t>(size, 1), nullptr));
}

void SND_fn_vFreeSubBlockSnd(uint8_t *memory, int32_t id) {
    if (id >= 0 && id <= 3) SND_fn_vFreeSnd(memory);
}

bool SND_fn_bReadSubBlockSnd(SND_tdst_File *file, uint32_t count, uint8_t *memory, int32_t id) {
    if (id < 0 || id > 3 || !memory) return false;
    return SND_fn_ulReadFileSnd(file, count, memory) == count;
}

SND_tdstTransfer *SND_fn_pCreateTransferSnd(const void *source, void *destination, uint32_t size, int32_t kind) {
    auto *transfer = Allocate<SND_tdstTransfer>();
    if (!transfer) return nullptr;
    if (kind < 0 || kind > 3) {
        SND_fn_vFreeSnd(transfer);
        return nullptr;
    }
    auto *memory = Allocate<MemoryTransfer>();
    // Kind 1 needs no wrapper, and none is tried once the inner block has failed. The failure
    // branch below therefore never has a wrapper to free.
    WrappedTransfer *wrapper = kind == 1 || !memory ? nullptr : Allocate<WrappedTransfer>();
    if (!memory || (kind != 1 && !wrapper)) {
        SND_fn_vFreeSnd(memory);
        SND_fn_vFreeSnd(transfer);
        return nullptr;
    }
    *memory = {kMemoryMagic, source, destination, size};
    if (wrapper) *wrapper = {kWrapperMagic, memory};
    *transfer = {kOuterMagic, kind, wrapper ? static_cast<void *>(wrapper) : memory};
    return transfer;
}

int32_t SND_fn_ePollTransferSnd(SND_tdstTransfer *transfer) {
    if (!transfer || transfer->ul_Magic != kOuterMagic) {
        SND_fn_vDisplayError(8, "Invalid sound transfer handle.");
        return 0;
    }
    int32_t result;
    if (transfer->l_Kind == 1) {
        result = PollMemory(static_cast<MemoryTransfer *>(transfer->p_Inner));
    } else {
        auto *wrapper = static_cast<WrappedTransfer *>(transfer->p_Inner);
        // The inner block frees itself in PollMemory, then the wrapper goes, then the outer block:
        // each is released only after the pointer it holds has been used.
        result = PollMemory(wrapper->p_Memory);
        wrapper->ul_Magic = kWrapperFreed;
        SND_fn_vFreeSnd(wrapper);
    }
    transfer->ul_Magic = kOuterFreed;
    SND_fn_vFreeSnd(transfer);
    return result;
}

void SND_fn_vSetFadeDefaultSnd(int32_t which, SND_tdstReal duration, int32_t curve) {
    // An index outside 0 to 5 is ignored here, and both getters answer 0 for it.
    if (which >= 0 && which < SND_C_FadeDefaultCount) g_Fades[which] = {duration, curve};
}

SND_tdstReal SND_fn_rGetFadeDefaultDurationSnd(int32_t which) {
    return which >= 0 && which < SND_C_FadeDefaultCount ? g_Fades[which].r_Duration : 0;
}

int32_t SND_fn_lGetFadeDefaultCurveSnd(int32_t which) {
    return which >= 0 && which < SND_C_FadeDefaultCount ? g_Fades[which].l_Curve : 0;
}

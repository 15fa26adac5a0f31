// The bank loader and unloader: step machines the bank layer advances one
// small step per frame. The loader reads a bank file through an asynchronous
// stream (header, the four tables in one request, the sub-block contents in
// another through two 32 KB buffers and sound transfers), loads one resource
// per step and resolves the events; every stored count and size is checked
// against the file before anything is allocated. The unloader stops, unloads
// and frees a bank piece by piece.
#include "sound/library/SNDbank.h"

#include "sound/library/SNDbytes.h"
#include "sound/library/SNDerror.h"
#include "sound/library/SNDevent.h"
#include "sound/library/SNDfiles.h"
#include "sound/library/SNDplatform.h"
#include "sound/library/SNDproject.h"
#include "sound/library/SNDres.h"
#include "sound/library/SNDthread.h"
#include "sound/library/SNDtool.h"

#include "sound/sound_interface.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Contents move in pieces of this size, so a sub-block of any length needs just two fixed work
// buffers.
constexpr uint32_t kBufferSize = 32768;
// Marks the read or the transfer side as having no buffer; it must differ from the buffer indices
// 0 and 1.
constexpr int32_t kIdle = -2;

// A successful load passes through these in order, with kChunk and kChunkWait repeated for the
// pieces of each sub-block. kCheckLoaded must stay first: starting the loader zeroes the whole
// struct and relies on 0 being the entry state. Each name ending in Wait polls a read begun by the
// state before it. kFailure runs the clean-up over several steps, and kFailed and kDone are the
// ends that the state query looks for.
enum State : int32_t {
    kCheckLoaded, kOpen, kHeader, kHeaderWait, kCheckHeader, kEvents, kEventsWait, kRecords, kRecordsWait, kData,
    kDataWait, kTable, kTableWait, kSubBlock, kChunk, kChunkWait, kResources, kEventResolution, kTransient, kFailure,
    kFailed, kDone
};

// Takes a 64-bit size so that callers can pass a product of a stored count without it wrapping;
// more than 32 bits can hold counts as a failed allocation. A size of 0 is raised to 1, so a
// zero-sized request still asks for a real block. Failure is reported here, which is why callers
// just go to Fail.
void *AllocateBankBlock(uint64_t size) {
    void *block = size <= UINT32_MAX ? SND_fn_pvMallocSnd_Real(uint32_t(std::max<uint64_t>(size, 1)), nullptr) : nullptr;
    if (!block) SND_fn_vDisplayErrorEx(10, "Problem while Allocating memory.", 3);
    return block;
}

// Clears the caller's pointer as well, because the state machines test these pointers to learn
// what still exists.
template <class T> void Free(T *&block) {
    SND_fn_vFreeSnd(block);
    block = nullptr;
}

} // namespace

// State of one load. ul_Position is the file offset reached so far, while ul_ReadSize and ul_Done
// describe the current read alone. ul_Read and ul_Transferred count bytes of the current sub-block
// that came from the file and that reached sound memory. l_ResourceLoad is -1 when no resource
// load is running. b_SubBlockStream is set once the sub-block table is in native form and its
// contents are requested. The loader owns the buffers, p_Stored and the stream; what hangs off
// p_Bank belongs to the bank.
struct SND_tdstBankLoader {
    int32_t b_Idle;
    int32_t l_State;
    int32_t l_CleanUp;
    SND_tdstBank *p_Bank;
    uint8_t *p_Stored;
    SND_tdhStreamAsync h_Stream;
    uint32_t ul_FileSize;
    int32_t b_ReadFinished;
    uint32_t ul_Position;
    uint32_t ul_ReadSize;
    uint32_t ul_Done;
    uint8_t *p_Destination;
    uint8_t *p_ReadStart;
    int32_t l_ReadBuffer;
    int32_t l_TransferBuffer;
    uint8_t *ap_Buffers[2];
    uint32_t aul_Fill[2];
    uint32_t ul_Read;
    uint32_t ul_Transferred;
    SND_tdstTransfer *p_Transfer;
    uint32_t ul_NextSubBlock;
    uint32_t ul_NextResource;
    uint32_t ul_CleanResource;
    uint32_t ul_CleanSubBlock;
    intptr_t l_ResourceLoad;
    int32_t b_SubBlockStream;
};

namespace {

// Needs p_Header to be allocated, so it may be used from kHeaderWait on; the clean-up tests the
// pointer first.
const SND_tdstBankHeader &BankHeader(const SND_tdstBankLoader *loader) { return *loader->p_Bank->p_Header; }

// NextSubBlock has already moved ul_NextSubBlock past the entry it opened, hence the minus one.
// Valid only while a sub-block is open, in kChunk and kChunkWait.
SND_tdstSubBlock &CurrentSubBlock(SND_tdstBankLoader *loader) {
    return loader->p_Bank->p_SubBlocks[loader->ul_NextSubBlock - 1];
}

// Only redirects the machine: the releasing is done by CleanUp in later steps, from its first
// piece. Callers must return at once, or a later assignment to l_State would lose the failure.
void Fail(SND_tdstBankLoader *loader) {
    loader->l_State = kFailure;
    loader->l_CleanUp = 0;
}

void FinishRead(SND_tdstBankLoader *loader) {
    loader->b_ReadFinished = 1;
    loader->ul_ReadSize = loader->ul_Done = 0;
    loader->p_Destination = loader->p_ReadStart = nullptr;
}

// Takes whatever the stream has ready for the current read and returns without waiting for the
// rest. If the 28-byte header read gets 20 bytes with answer 0, ul_Done becomes 20, the
// destination moves on by 20 and the next call asks for 8. Does nothing once the read is finished,
// so it can be called again in a wait state.
void Synchronise(SND_tdstBankLoader *loader) {
    if (loader->b_ReadFinished) return;
    uint32_t asked = loader->ul_ReadSize - loader->ul_Done, got = 0;
    int32_t answer = SND_fn_eSynchStreamAsyncSnd(loader->h_Stream, asked, loader->p_Destination, &got);
    switch (answer) {
    case 0:
        loader->ul_Position += got;
        loader->ul_Done += got;
        loader->p_Destination += got;
        if (loader->ul_Done >= loader->ul_ReadSize) FinishRead(loader);
        break;
    // With this answer a read that is still short is treated as a truncated file. For instance, 20
    // of 28 header bytes fail the load here, where answer 0 would have kept the read open.
    case 1:
        loader->ul_Position += got;
        loader->ul_Done += got;
        if (loader->ul_Done < loader->ul_ReadSize) {
            SND_fn_vDisplayErrorEx(13, SND_fn_szFormatStringSnd("The bank %s is cut short.", loader->p_Bank->sz_Name), 3);
            FinishRead(loader);
            Fail(loader);
            return;
        }
        FinishRead(loader);
        break;
    // Counts the bytes but leaves the read open, even if it is now full; a later answer has to
    // finish it.
    case 2:
        loader->ul_Position += got;
        loader->ul_Done += got;
        loader->p_Destination += got;
        break;
    case 4: break;
    default:
        SND_fn_vDisplayErrorEx(13, SND_fn_szFormatStringSnd("Unexpected return value %d of SND_fn_eSynchStreamAsyncSnd.", answer), 3);
        FinishRead(loader);
        Fail(loader);
    }
}

// Reads n bytes into the place; the state moves on to next once the read finished.
void StartRead(SND_tdstBankLoader *loader, uint32_t n, uint8_t *place, int32_t waiting, int32_t next) {
    loader->ul_ReadSize = n;
    loader->ul_Done = 0;
    loader->p_Destination = loader->p_ReadStart = place;
    // An empty read counts as finished at once, so a bank with no events goes from kEvents to
    // kRecords in one step without asking the stream for anything.
    loader->b_ReadFinished = n == 0;
    // Set before the first poll because that poll may call Fail; the test below then sees that the
    // state is no longer the waiting one and leaves the failure alone.
    loader->l_State = waiting;
    Synchronise(loader);
    if (loader->l_State == waiting && loader->b_ReadFinished) loader->l_State = next;
}

// The failure test is needed because Synchronise also marks the read finished when it fails;
// without it, the state would move on to next and skip the clean-up.
void Wait(SND_tdstBankLoader *loader, int32_t next) {
    Synchronise(loader);
    if (loader->l_State != kFailure && loader->b_ReadFinished) loader->l_State = next;
}

// Where the sub-block contents start: 64-bit sums, so no count wraps.
uint64_t TablesEnd(const SND_tdstBankHeader &header) {
    // Adds the header, events, resource records, data and 8 bytes per sub-block entry. With no
    // events or resources, 100 data bytes and 3 sub-blocks, the contents start at 28 + 100 + 24 =
    // 152.
    return SND_C_BankHeaderSize + uint64_t(header.ul_EventCount) * SND_C_EventSize +
           uint64_t(header.ul_ResourceCount) * SND_C_StoredResourceSize + header.ul_DataSize +
           uint64_t(header.ul_SubBlockCount) * 8;
}

void Corrupted(SND_tdstBankLoader *loader) {
    SND_fn_vDisplayErrorEx(13, SND_fn_szFormatStringSnd("The bank %s is corrupted.", loader->p_Bank->sz_Name), 3);
    Fail(loader);
}

// Builds the file name from the bank name plus a four-character extension and opens the stream.
// The file size is noted here because the later checks of stored counts and sizes are made against
// it.
void OpenBank(SND_tdstBankLoader *loader) {
    char fileName[24], path[SND_C_PathSize], extension[] = ".SBX";
    SND_fn_vStrncpy(fileName, loader->p_Bank->sz_Name, 16);
    // Hands over the address of the X, the last character of the extension, so that the platform's
    // own letter can take its place. The array is a writable local copy for this reason.
    SNDITF_GetPlatformCharacter(&extension[3]);
    std::strcat(fileName, extension);
    SND_fn_vResolveFileName(fileName, path, sizeof path);
    loader->h_Stream = SND_fn_hCreateStreamAsyncSnd(path, -2);
    if (loader->h_Stream == SND_C_InvalidStream) {
        SND_fn_vDisplayErrorEx(12, SND_fn_szFormatStringSnd("Problem while opening the bank file %s.", loader->p_Bank->sz_Name), 3);
        Fail(loader);
        return;
    }
    loader->ul_FileSize = SND_fn_ulGetStreamAsyncSizeSnd(loader->h_Stream);
    loader->l_State = kHeader;
}

// Checks the version first, since the counts mean something only in the expected layout. Once the
// tables are known to end within the file, whose size is 32-bit, the byte size of each table fits
// in 32 bits too, and the 32-bit products passed to StartRead later cannot wrap.
void CheckHeader(SND_tdstBankLoader *loader) {
    const SND_tdstBankHeader &header = BankHeader(loader);
    if (header.l_Version != SND_fn_lDataVersionSnd()) {
        SND_fn_vDisplayErrorEx(9, SND_fn_szFormatStringSnd("The version of the bank %s is incorrect.", loader->p_Bank->sz_Name), 3);
        Fail(loader);
    } else if (TablesEnd(header) > loader->ul_FileSize) {
        Corrupted(loader);
    } else {
        loader->l_State = kEvents;
    }
}

void StartEvents(SND_tdstBankLoader *loader) {
    SND_tdstBank *bank = loader->p_Bank;
    const SND_tdstBankHeader &header = BankHeader(loader);
    // The array left by an earlier load is replaced only when it is too small. With room for 10
    // events, a bank of 8 reuses it and the capacity stays 10, while a bank of 12 frees it and
    // allocates 12.
    if (bank->p_Events && bank->ul_EventCapacity < header.ul_EventCount) {
        Free(bank->p_Events);
        bank->ul_EventCapacity = 0;
    }
    if (!bank->p_Events && header.ul_EventCount) {
        bank->p_Events = static_cast<SoundEvent *>(AllocateBankBlock(uint64_t(header.ul_EventCount) * SND_C_EventSize));
        if (!bank->p_Events) return Fail(loader);
        bank->ul_EventCapacity = header.ul_EventCount;
    }
    // One stream request covers events, records, data and sub-block table, from the end of the
    // header to TablesEnd. The reads of the next states must therefore take them in exactly this
    // order and size.
    SND_fn_vStartStreamAsyncSnd(loader->h_Stream, loader->ul_Position, uint32_t(TablesEnd(header) - loader->ul_Position));
    StartRead(loader, header.ul_EventCount * SND_C_EventSize, reinterpret_cast<uint8_t *>(bank->p_Events), kEventsWait, kRecords);
}

// The records are read into p_Stored, a work copy in file layout, while p_Resources receives the
// native records that LoadResources fills from it. With no resources both stay null and the state
// moves straight on.
void StartRecords(SND_tdstBankLoader *loader) {
    uint32_t count = BankHeader(loader).ul_ResourceCount;
    if (count == 0) {
        loader->l_State = kData;
        return;
    }
    loader->p_Bank->p_Resources = SND_fn_pstAllocResourcesSnd(count);
    if (!loader->p_Bank->p_Resources) {
        SND_fn_vDisplayErrorEx(10, "Problem while Allocating memory.", 3);
        return Fail(loader);
    }
    loader->p_Stored = static_cast<uint8_t *>(AllocateBankBlock(uint64_t(count) * SND_C_StoredResourceSize));
    if (!loader->p_Stored) return Fail(loader);
    StartRead(loader, count * SND_C_StoredResourceSize, loader->p_Stored, kRecordsWait, kData);
}

// The data block stays with the bank after the load, since resources and events are set up with a
// pointer to it. An empty block leaves p_Data null.
void StartData(SND_tdstBankLoader *loader) {
    uint32_t size = BankHeader(loader).ul_DataSize;
    if (size == 0) {
        loader->l_State = kTable;
        return;
    }
    loader->p_Bank->p_Data = static_cast<uint8_t *>(AllocateBankBlock(size));
    if (!loader->p_Bank->p_Data) return Fail(loader);
    StartRead(loader, size, loader->p_Bank->p_Data, kDataWait, kTable);
}

// The stored table (id, size) is read over the start of the native one and spread out from its end.
void StartTable(SND_tdstBankLoader *loader) {
    uint32_t count = BankHeader(loader).ul_SubBlockCount;
    if (count == 0) {
        loader->l_State = kSubBlock;
        return;
    }
    // Sized for native entries, which hold a pointer besides the id and size and so take more than
    // the 8 stored bytes; the stored table fits in the front of the block.
    auto *table = static_cast<SND_tdstSubBlock *>(AllocateBankBlock(uint64_t(count) * sizeof(SND_tdstSubBlock)));
    if (!table) return Fail(loader);
    std::memset(table, 0, count * sizeof(SND_tdstSubBlock));
    loader->p_Bank->p_SubBlocks = table;
    StartRead(loader, count * 8, reinterpret_cast<uint8_t *>(table), kTableWait, kSubBlock);
}

// Goes from the last entry to the first, because a native entry is larger than a stored one. With
// 16-byte entries, writing entry 0 first would cover bytes 0 to 15 and destroy the stored pair 1
// at bytes 8 to 15. The pair is copied out first since entry 0 overlaps its own source. Returns
// false when the sizes add up to more than the file holds after the tables; that subtraction
// cannot go below zero after CheckHeader.
bool SpreadTable(SND_tdstBankLoader *loader) {
    uint32_t count = BankHeader(loader).ul_SubBlockCount;
    SND_tdstSubBlock *table = loader->p_Bank->p_SubBlocks;
    const uint8_t *stored = reinterpret_cast<const uint8_t *>(table);
    uint64_t total = 0;
    for (uint32_t i = count; i-- > 0;) {
        int32_t pair[2];
        std::memcpy(pair, stored + size_t(i) * 8, sizeof pair);
        table[i] = {pair[0], uint32_t(pair[1]), nullptr};
        total += uint32_t(pair[1]);
    }
    return total <= loader->ul_FileSize - TablesEnd(BankHeader(loader));
}

// Opens the next sub-block, or moves on to the resources when none is left. It is entered from
// kSubBlock for the first one and directly from ChunkWait for the following ones.
void NextSubBlock(SND_tdstBankLoader *loader) {
    const SND_tdstBankHeader &header = BankHeader(loader);
    // Done once per bank: spreading a table that is already native would read its entries as
    // stored pairs. The contents lie one after another in table order, so a single stream request
    // serves all of them.
    if (!loader->b_SubBlockStream && header.ul_SubBlockCount) {
        if (!SpreadTable(loader)) return Corrupted(loader);
        uint64_t total = loader->ul_FileSize - TablesEnd(header);
        uint64_t sum = 0;
        for (uint32_t i = 0; i < header.ul_SubBlockCount; ++i) sum += loader->p_Bank->p_SubBlocks[i].ul_Size;
        SND_fn_vStartStreamAsyncSnd(loader->h_Stream, loader->ul_Position, uint32_t(std::min(sum, total)));
        loader->b_SubBlockStream = 1;
    }
    // A sub-block begins with a read into buffer 0 and no transfer, as there is nothing to send
    // until a buffer has been filled.
    loader->l_ReadBuffer = 0;
    loader->l_TransferBuffer = kIdle;
    loader->ul_Read = loader->ul_Transferred = 0;
    loader->aul_Fill[0] = loader->aul_Fill[1] = 0;
    if (loader->ul_NextSubBlock >= header.ul_SubBlockCount) {
        loader->l_State = kResources;
        return;
    }
    SND_tdstSubBlock &subBlock = loader->p_Bank->p_SubBlocks[loader->ul_NextSubBlock++];
    subBlock.p_Memory = SND_fn_pAllocSubBlockSnd(subBlock.ul_Size, subBlock.l_Id);
    if (!subBlock.p_Memory) {
        SND_fn_vDisplayErrorEx(10, SND_fn_szFormatStringSnd("Problem while Allocating memory for Bank %s.", loader->p_Bank->sz_Name), 3);
        return Fail(loader);
    }
    loader->l_State = kChunk;
}

// Starts one round: a filled buffer is sent to its place in the sub-block's memory while a read is
// started from the file. The first round of a sub-block only reads.
void Chunk(SND_tdstBankLoader *loader) {
    SND_tdstSubBlock &subBlock = CurrentSubBlock(loader);
    // Set before the work so that Fail, or a read that fails at once, can still replace it.
    loader->l_State = kChunkWait;
    if (loader->l_TransferBuffer != kIdle) {
        int32_t buffer = loader->l_TransferBuffer;
        loader->p_Transfer = SND_fn_pCreateTransferSnd(loader->ap_Buffers[buffer], subBlock.p_Memory + loader->ul_Transferred,
                                                      loader->aul_Fill[buffer], subBlock.l_Id);
        if (!loader->p_Transfer) {
            SND_fn_vDisplayErrorEx(8, "Problem while transfering data to memory.", 3);
            return Fail(loader);
        }
    }
    if (loader->l_ReadBuffer != kIdle) {
        int32_t buffer = loader->l_ReadBuffer;
        // The last piece is cut to what is left: for a sub-block of 70000 bytes with 65536 already
        // read, it is min(32768, 4464) = 4464 bytes.
        loader->aul_Fill[buffer] = std::min(kBufferSize, subBlock.ul_Size - loader->ul_Read);
        StartRead(loader, loader->aul_Fill[buffer], loader->ap_Buffers[buffer], kChunkWait, kChunkWait);
    }
}

void ChunkWait(SND_tdstBankLoader *loader) {
    SND_tdstSubBlock &subBlock = CurrentSubBlock(loader);
    bool pending = false;
    if (loader->l_ReadBuffer != kIdle) {
        Synchronise(loader);
        if (loader->l_State == kFailure) return;
        if (loader->b_ReadFinished) {
            int32_t buffer = loader->l_ReadBuffer;
            loader->ul_Read += loader->aul_Fill[buffer];
            loader->l_ReadBuffer = loader->ul_Read < subBlock.ul_Size ? 1 - buffer : kIdle;
            if (loader->l_TransferBuffer == kIdle) loader->l_TransferBuffer = buffer;
        } else {
            pending = true;
        }
    }
    if (loader->p_Transfer) {
        // Answer 2 means still running and 3 means done; any other answer fails the load. On 3 the
        // buffer's fill count is added to ul_Transferred, which gives the next transfer its place
        // in memory.
        int32_t result = SND_fn_ePollTransferSnd(loader->p_Transfer);
        if (result != 2) loader->p_Transfer = nullptr; // a finished transfer has freed itself
        if (result == 3) {
            int32_t buffer = loader->l_TransferBuffer;
            loader->ul_Transferred += loader->aul_Fill[buffer];
            loader->aul_Fill[buffer] = 0;
            loader->l_TransferBuffer = loader->ul_Transferred < subBlock.ul_Size ? 1 - buffer : kIdle;
        } else if (result != 2) {
            return Fail(loader);
        } else {
            pending = true;
        }
    }
    if (pending) return;
    // With both sides idle the sub-block is complete, and the next one is opened in this same
    // step.
    if (loader->l_ReadBuffer == kIdle && loader->l_TransferBuffer == kIdle) NextSubBlock(loader);
    else loader->l_State = kChunk;
}

// Starts at most one resource per step and waits for it before starting another. Any answer but 2
// ends the wait, and the bank goes on to its next resource without failing. The state changes only
// when no load is running, so the stages after it can rely on the resource loads being over.
void LoadResources(SND_tdstBankLoader *loader) {
    SND_tdstBank *bank = loader->p_Bank;
    const SND_tdstBankHeader &header = BankHeader(loader);
    if (loader->l_ResourceLoad != -1) {
        if (SND_fn_eCheckLoadResSnd(loader->l_ResourceLoad) != 2) loader->l_ResourceLoad = -1;
        return;
    }
    if (loader->ul_NextResource >= header.ul_ResourceCount) {
        loader->l_State = kEventResolution;
        return;
    }
    uint32_t index = loader->ul_NextResource++;
    const uint8_t *stored = loader->p_Stored + size_t(index) * SND_C_StoredResourceSize;
    SND_tdstResourceSource source = {stored, nullptr, 0, bank->p_Data, header.ul_DataSize};
    // A sample that is not streamed finds its contents in the sub-block whose id its record names;
    // the first match is used. For streamed samples, other types or an id with no match, the
    // sample pointer stays null and its size 0.
    if (SND_fn_lStoredWordSnd(stored, 4) == TYPE_SAMPLE && !SND_fn_bIsStoredStreamedTool(stored, SND_C_StoredResourceSize)) {
        int32_t id = SND_fn_lGetResSubBlockIdSnd(stored);
        for (uint32_t i = 0; i < header.ul_SubBlockCount; ++i)
            if (bank->p_SubBlocks[i].l_Id == id) {
                source.p_SampleData = bank->p_SubBlocks[i].p_Memory;
                source.ul_SampleDataSize = bank->p_SubBlocks[i].ul_Size;
                break;
            }
    }
    SoundResource *record = &bank->p_Resources[index];
    // The first word of the stored record is the id; it is put in the native record before the
    // load is started.
    std::memcpy(&record->st_Header.l_Id, stored, sizeof(int32_t));
    intptr_t handle = SND_fn_lStartLoadResSnd(&source, record);
    // The handle is kept only if the load is still running. A load that finished at once leaves
    // -1, so the next step goes straight to the next resource.
    if (SND_fn_eCheckLoadResSnd(handle) == 2) loader->l_ResourceLoad = handle;
}

// Runs after the resources are loaded and handles all events in a single step. The loader still
// counts as busy with this bank, so its event and resource lookups by index answer during the
// calls.
void ResolveEvents(SND_tdstBankLoader *loader) {
    const SND_tdstBankHeader &header = BankHeader(loader);
    for (uint32_t i = 0; i < header.ul_EventCount; ++i)
        SND_fn_bInitBinEventSnd(&loader->p_Bank->p_Events[i], loader->p_Bank->p_Data, header.ul_DataSize);
    loader->l_State = kTransient;
}

// Sub-blocks of id 2 are needed only while resources load, so their memory is given back now. The
// pointer must be cleared: the unloader later walks the whole table and would otherwise free the
// same memory twice.
void FreeTransient(SND_tdstBankLoader *loader) {
    SND_tdstBank *bank = loader->p_Bank;
    for (uint32_t i = 0; i < BankHeader(loader).ul_SubBlockCount; ++i)
        if (bank->p_SubBlocks[i].l_Id == 2) {
            SND_fn_vFreeSubBlockSnd(bank->p_SubBlocks[i].p_Memory, 2);
            bank->p_SubBlocks[i].p_Memory = nullptr;
        }
    loader->l_State = kDone;
}

// The buffers and the stored records serve only during a load, so both the successful and the
// failed end call this.
void ReleaseWorkMemory(SND_tdstBankLoader *loader) {
    Free(loader->ap_Buffers[0]);
    Free(loader->ap_Buffers[1]);
    Free(loader->p_Stored);
}

// One piece of the clean-up per step; ends in the failed state.
void CleanUp(SND_tdstBankLoader *loader) {
    SND_tdstBank *bank = loader->p_Bank;
    // A load can fail before the header is allocated; the counts are then 0 and the pieces below
    // have nothing to walk. After a rejected header the counts may be arbitrary, which is why the
    // resource and sub-block pieces also test their arrays.
    uint32_t resources = bank->p_Header ? BankHeader(loader).ul_ResourceCount : 0;
    uint32_t subBlocks = bank->p_Header ? BankHeader(loader).ul_SubBlockCount : 0;
    switch (loader->l_CleanUp) {
    case 0:
        // The stream goes first, before the blocks its reads write into are freed.
        if (loader->h_Stream != SND_C_InvalidStream) SND_fn_vDestroyStreamAsyncSnd(loader->h_Stream);
        loader->h_Stream = SND_C_InvalidStream;
        loader->l_CleanUp = 1;
        break;
    case 1:
        // Stays in this piece until the transfer and the resource load have both ended, because
        // they may still use the buffers and sub-block memory that later pieces free.
        if (loader->p_Transfer && SND_fn_ePollTransferSnd(loader->p_Transfer) != 2) loader->p_Transfer = nullptr;
        if (loader->l_ResourceLoad != -1 && SND_fn_eCheckLoadResSnd(loader->l_ResourceLoad) != 2) loader->l_ResourceLoad = -1;
        if (!loader->p_Transfer && loader->l_ResourceLoad == -1) loader->l_CleanUp = 2;
        break;
    case 2:
        for (uint32_t i = 0; bank->p_Header && i < BankHeader(loader).ul_EventCount && bank->p_Events; ++i)
            SND_fn_vSetEventWordSnd(&bank->p_Events[i], SND_C_EventLoaded, 0);
        loader->l_CleanUp = 3;
        break;
    case 3:
        if (bank->p_Resources && loader->ul_CleanResource < resources) {
            SoundResource *record = &bank->p_Resources[loader->ul_CleanResource++];
            // Records that were not reached still have no kind set and are passed over.
            if (record->st_Header.l_Kind) SND_fn_vUnLoadResBinarySnd(record);
            break;
        }
        Free(bank->p_Resources);
        loader->l_CleanUp = 4;
        break;
    case 4:
        if (bank->p_SubBlocks && loader->ul_CleanSubBlock < subBlocks) {
            SND_tdstSubBlock &subBlock = bank->p_SubBlocks[loader->ul_CleanSubBlock++];
            // Before the table is spread its entries overlap raw stored pairs, so p_Memory may
            // hold file data instead of a pointer. The flag tells that the entries are native.
            if (loader->b_SubBlockStream) SND_fn_vFreeSubBlockSnd(subBlock.p_Memory, subBlock.l_Id);
            break;
        }
        Free(bank->p_SubBlocks);
        loader->l_CleanUp = 5;
        break;
    default:
        // Last, because the pieces before it still need the counts in the header. The event array
        // is left with the bank together with its capacity, so the next load can reuse it.
        ReleaseWorkMemory(loader);
        Free(bank->p_Header);
        Free(bank->p_Data);
        loader->ul_NextSubBlock = loader->ul_NextResource = loader->ul_CleanResource = loader->ul_CleanSubBlock = 0;
        loader->l_State = kFailed;
    }
}

} // namespace

// The loader starts idle and without buffers; they are allocated when a bank is started.
SND_tdstBankLoader *SND_fn_pCreateBankLoaderSnd() {
    auto *loader = static_cast<SND_tdstBankLoader *>(AllocateBankBlock(sizeof(SND_tdstBankLoader)));
    if (!loader) return nullptr;
    std::memset(loader, 0, sizeof *loader);
    loader->b_Idle = 1;
    loader->h_Stream = SND_C_InvalidStream;
    loader->l_ResourceLoad = -1;
    return loader;
}

void SND_fn_vStartBankLoaderSnd(SND_tdstBankLoader *loader, SND_tdstBank *bank) {
    // Saved across the memset so that buffers still held are reused instead of leaked. The rest
    // must be zeroed, as a new load relies on zero positions and counters and on state 0.
    uint8_t *buffers[2] = {loader->ap_Buffers[0], loader->ap_Buffers[1]};
    std::memset(loader, 0, sizeof *loader);
    loader->h_Stream = SND_C_InvalidStream;
    loader->l_ResourceLoad = -1;
    loader->l_ReadBuffer = loader->l_TransferBuffer = kIdle;
    loader->p_Bank = bank;
    loader->b_Idle = 0;
    for (int i = 0; i < 2; ++i) {
        loader->ap_Buffers[i] = buffers[i] ? buffers[i] : static_cast<uint8_t *>(AllocateBankBlock(kBufferSize));
        // The failure is not returned to the caller: the loader counts as busy, and the following
        // steps run the clean-up and end in kFailed.
        if (!loader->ap_Buffers[i]) Fail(loader);
    }
}

// Runs one state per call, so a load advances only as often as this is called. A call on an idle
// loader does nothing.
void SND_fn_vStepBankLoaderSnd(SND_tdstBankLoader *loader) {
    if (loader->b_Idle) return;
    SND_tdstBank *bank = loader->p_Bank;
    switch (loader->l_State) {
    // A bank that is already loaded goes straight to kDone and reports success without opening its
    // file.
    case kCheckLoaded: loader->l_State = bank->l_Loaded ? kDone : kOpen; break;
    case kOpen: OpenBank(loader); break;
    case kHeader:
        bank->p_Header = static_cast<SND_tdstBankHeader *>(AllocateBankBlock(sizeof(SND_tdstBankHeader)));
        if (!bank->p_Header) return Fail(loader);
        std::memset(bank->p_Header, 0, sizeof(SND_tdstBankHeader));
        // The header needs a request of its own, since the length of the next one depends on its
        // counts. It is read directly into the struct, whose seven 32-bit fields make up the 28
        // bytes.
        SND_fn_vStartStreamAsyncSnd(loader->h_Stream, loader->ul_Position, SND_C_BankHeaderSize);
        StartRead(loader, SND_C_BankHeaderSize, reinterpret_cast<uint8_t *>(bank->p_Header), kHeaderWait, kCheckHeader);
        break;
    case kHeaderWait: Wait(loader, kCheckHeader); break;
    case kCheckHeader: CheckHeader(loader); break;
    case kEvents: StartEvents(loader); break;
    case kEventsWait: Wait(loader, kRecords); break;
    case kRecords: StartRecords(loader); break;
    case kRecordsWait: Wait(loader, kData); break;
    case kData: StartData(loader); break;
    case kDataWait: Wait(loader, kTable); break;
    case kTable: StartTable(loader); break;
    case kTableWait: Wait(loader, kSubBlock); break;
    case kSubBlock: NextSubBlock(loader); break;
    case kChunk: Chunk(loader); break;
    case kChunkWait: ChunkWait(loader); break;
    case kResources: LoadResources(loader); break;
    case kEventResolution: ResolveEvents(loader); break;
    case kTransient: FreeTransient(loader); break;
    case kFailure: CleanUp(loader); break;
    // The null bank pointer is the sign that this last step has run; until then the state query
    // still answers busy. Further steps before the query find nothing left to release.
    case kDone:
        ReleaseWorkMemory(loader);
        if (loader->h_Stream != SND_C_InvalidStream) SND_fn_vDestroyStreamAsyncSnd(loader->h_Stream);
        loader->h_Stream = SND_C_InvalidStream;
        loader->p_Bank = nullptr;
        break;
    default: break;
    }
}

// Asking for the end result also consumes it: the first call after the end returns 2 or 3 and
// makes the loader idle, and the next returns 0. The caller must act on the answer when it gets
// it, and until someone asks, the loader does not become idle.
int32_t SND_fn_eGetBankLoaderStateSnd(SND_tdstBankLoader *loader) {
    if (loader->b_Idle) return 0;
    if (loader->l_State != kFailed && !(loader->l_State == kDone && !loader->p_Bank)) return 1;
    loader->b_Idle = 1;
    return loader->l_State == kFailed ? 2 : 3;
}

int32_t SND_fn_bIsBankLoaderIdleSnd(const SND_tdstBankLoader *loader) { return loader->b_Idle; }

// Also null between the final step of a successful load and the state query, because that step
// drops the bank. A caller that needs the bank then must have kept its own pointer.
SND_tdstBank *SND_fn_pGetBankLoaderBankSnd(const SND_tdstBankLoader *loader) { return loader->b_Idle ? nullptr : loader->p_Bank; }

// A loader that already failed, or finished its bank, runs to its end.
void SND_fn_vAbortBankLoaderSnd(SND_tdstBankLoader *loader) {
    // Fail resets the clean-up to its first piece, so it must not be called while one is under
    // way. In kDone the bank pointer may already be null, and CleanUp would go through it.
    if (!loader->b_Idle && loader->l_State != kFailed && loader->l_State != kFailure && loader->l_State != kDone) Fail(loader);
}

// Releases what the loader itself owns. The header, resources and sub-blocks of an unfinished bank
// are not touched, so a running load should be aborted and stepped to its end first.
void SND_fn_vFreeBankLoaderSnd(SND_tdstBankLoader *loader) {
    if (!loader) return;
    ReleaseWorkMemory(loader);
    if (loader->h_Stream != SND_C_InvalidStream) SND_fn_vDestroyStreamAsyncSnd(loader->h_Stream);
    SND_fn_vFreeSnd(loader);
}

SoundEvent *SND_fn_pGetBankLoaderEventSnd(SND_tdstBankLoader *loader, int32_t index) {
    if (!loader || loader->b_Idle || !loader->p_Bank || !loader->p_Bank->p_Header) return nullptr;
    if (index < 0 || uint32_t(index) >= BankHeader(loader).ul_EventCount) return nullptr;
    return &loader->p_Bank->p_Events[index];
}

SoundResource *SND_fn_pGetBankLoaderResourceSnd(SND_tdstBankLoader *loader, int32_t index) {
    // Testing p_Resources is enough to use the header below: the records are allocated after it
    // and freed before it.
    if (!loader || loader->b_Idle || !loader->p_Bank || !loader->p_Bank->p_Resources) return nullptr;
    if (index < 0 || uint32_t(index) >= BankHeader(loader).ul_ResourceCount) return nullptr;
    return &loader->p_Bank->p_Resources[index];
}

// l_State numbers the stages: 0 marks the bank as not loaded, 1 stops it, 2 unloads resources, 3
// frees sub-blocks, 4 frees the header, 5 is the end. The two counters remember how far stages 2
// and 3 have got between steps.
struct SND_tdstBankUnloader {
    int32_t b_Idle;
    int32_t l_State;
    SND_tdstBank *p_Bank;
    uint32_t ul_SubBlock;
    uint32_t ul_Resource;
};

SND_tdstBankUnloader *SND_fn_pCreateBankUnloaderSnd() {
    auto *unloader = static_cast<SND_tdstBankUnloader *>(AllocateBankBlock(sizeof(SND_tdstBankUnloader)));
    if (unloader) *unloader = {1, 0, nullptr, 0, 0};
    return unloader;
}

// Overwrites all progress, so the previous bank must be finished before a new one is started.
void SND_fn_vStartBankUnloaderSnd(SND_tdstBankUnloader *unloader, SND_tdstBank *bank) { *unloader = {0, 0, bank, 0, 0}; }

void SND_fn_vStepBankUnloaderSnd(SND_tdstBankUnloader *unloader) {
    if (unloader->b_Idle) return;
    SND_tdstBank *bank = unloader->p_Bank;
    // The counts are read again at each step, which is why the header is freed last; without a
    // header they are 0.
    uint32_t events = bank->p_Header ? bank->p_Header->ul_EventCount : 0;
    uint32_t resources = bank->p_Header ? bank->p_Header->ul_ResourceCount : 0;
    uint32_t subBlocks = bank->p_Header ? bank->p_Header->ul_SubBlockCount : 0;
    switch (unloader->l_State) {
    case 0:
        // Cleared one step before anything is stopped or freed, so the bank no longer counts as
        // loaded while it is taken apart.
        bank->l_Loaded = 0;
        unloader->l_State = 1;
        break;
    case 1:
        for (uint32_t i = 0; i < events; ++i) {
            SND_fn_vStopEventBeforeUnLoadSnd(&bank->p_Events[i]);
            SND_fn_vSetEventWordSnd(&bank->p_Events[i], SND_C_EventLoaded, 0);
        }
        for (uint32_t i = 0; bank->p_Resources && i < resources; ++i) SND_fn_vStopBeforeUnLoadResSnd(&bank->p_Resources[i]);
        // Called after all the stop requests and before the later steps free the memory that
        // playing sounds may use.
        SND_fn_vSynchroSound();
        unloader->l_State = 2;
        break;
    case 2:
        // One resource per step. The record array and the data block go only when all of them are
        // unloaded, since the resources were loaded with pointers into that data.
        if (bank->p_Resources && unloader->ul_Resource < resources) {
            SoundResource *record = &bank->p_Resources[unloader->ul_Resource++];
            if (record->st_Header.l_Kind) SND_fn_vUnLoadResBinarySnd(record);
            break;
        }
        Free(bank->p_Resources);
        Free(bank->p_Data);
        unloader->l_State = 3;
        break;
    case 3:
        if (bank->p_SubBlocks && unloader->ul_SubBlock < subBlocks) {
            SND_tdstSubBlock &subBlock = bank->p_SubBlocks[unloader->ul_SubBlock++];
            // Resident sub-blocks, and those of id 3, which have memory but are never transient.
            SND_fn_vFreeSubBlockSnd(subBlock.p_Memory, subBlock.l_Id);
            break;
        }
        Free(bank->p_SubBlocks);
        unloader->l_State = 4;
        break;
    case 4:
        // The event array is not freed along with the header; it stays with the bank for its next
        // load.
        Free(bank->p_Header);
        unloader->p_Bank = nullptr;
        unloader->l_State = 5;
        break;
    default: break;
    }
}

// As with the loader, the end is reported once: the first call after it returns 2 and makes the
// unloader idle, and later calls return 0.
int32_t SND_fn_eGetBankUnloaderStateSnd(SND_tdstBankUnloader *unloader) {
    if (unloader->b_Idle) return 0;
    if (unloader->l_State != 5) return 1;
    unloader->b_Idle = 1;
    return 2;
}

// Frees only the unloader itself; a bank it was still working on keeps whatever has not been
// released yet.
void SND_fn_vFreeBankUnloaderSnd(SND_tdstBankUnloader *unloader) { SND_fn_vFreeSnd(unloader); }

// Sound banks and bank sets (bank projects). A bank is a file of events,
// resources and sample data, loaded and unloaded in the background one step
// per frame through a request queue; bank sets group banks under one name and
// a bank stays loaded while a loaded set uses it. The bank loader and
// unloader step machines that do the reading live in SNDbankload.cpp.
#pragma once

#include <cstdint>

struct SoundEvent;
union SoundResource;
struct SND_tdst_File;

// A sub-block of a bank or submap: its id and its memory (size bytes).
struct SND_tdstSubBlock {
    int32_t l_Id;
    uint32_t ul_Size;
    uint8_t *p_Memory;
};

struct SND_tdstBankHeader {
    int32_t l_Version;
    uint32_t ul_EventCount;
    uint32_t ul_ResourceCount;
    uint32_t ul_SubBlockCount;
    uint32_t ul_DataSize;
    uint32_t aul_Unused[2];
};
constexpr uint32_t SND_C_BankHeaderSize = 28;

// Bank statuses.
enum : int32_t {
    SND_C_BankLoadQueued = 1,
    SND_C_BankLoading = 2,
    SND_C_BankLoaded = 3,
    SND_C_BankLoadFailed = 4,
    SND_C_BankUnloadQueued = 5,
    SND_C_BankUnloading = 6,
    SND_C_BankUnloadingThenLoad = 7,
    SND_C_BankUnloaded = 8,
};

struct SND_tdstBank {
    int32_t l_Loaded;
    int32_t l_PendingChange;
    int32_t l_UserCount;
    char sz_Name[11];
    SND_tdstBankHeader *p_Header;
    SoundEvent *p_Events; // kept after an unload, reused by the next load
    uint32_t ul_EventCapacity;
    SoundResource *p_Resources;
    SND_tdstSubBlock *p_SubBlocks;
    uint8_t *p_Data;
    int32_t l_Status;
    SND_tdstBank *p_Next;
};

// Set statuses: 1 loading, 2 loaded, 3 load failed, 4 unloading, 5 unloaded.
struct SND_tdstBankEntry {
    char sz_Name[12];
    SND_tdstBank *p_Load;
    SND_tdstBank *p_Unload;
};
struct SND_tdstBankSet {
    char sz_Name[36];
    int32_t l_Status;
    SND_tdstBankEntry *p_Entries;
    int32_t l_EntryCount;
    int32_t b_Failed; // its bank failed: the load query answers "failed" until the next load request
};

int32_t SND_fn_bInitBanksSnd();
int32_t SND_fn_bDesInitBanksSnd();
// The stored 48-byte descriptions; each one's entries lie at its word 40 (an
// offset in the block) for its word 44 entries. The project load checks them.
void SND_fn_vSetBankSetListSnd(const uint8_t *descriptions, int32_t count, const uint8_t *block);
void SND_fn_vFreeBankSetListSnd();

SND_tdstBank *SND_fn_hLoadBankSnd(const char *name);
SND_tdstBank *SND_fn_hUnLoadBankSnd(const char *name);
// 2 in progress, 3 loaded, 1 failed, 0 invalid.
int32_t SND_fn_eGetBankLoadStatusSnd(const SND_tdstBank *bank);
// 1 in progress, 2 unloaded, 0 invalid.
int32_t SND_fn_eGetBankUnloadStatusSnd(const SND_tdstBank *bank);
SND_tdstBankSet *SND_fn_hLoadBankSetSnd(const char *name, int32_t deferred);
SND_tdstBankSet *SND_fn_hUnLoadBankSetSnd(const char *name, int32_t deferred);
// 2 in progress, 3 loaded, 1 failed, 0 invalid.
int32_t SND_fn_eGetBankSetLoadStatusSnd(const SND_tdstBankSet *set);
// 1 in progress, 2 unloaded, 0 invalid.
int32_t SND_fn_eGetBankSetUnloadStatusSnd(const SND_tdstBankSet *set);
void SND_fn_vProcessBankRequestsSnd();
void SND_fn_vProcessBankSetRequestsSnd();
void SND_fn_vUpdateBankSetsSnd();
int32_t SND_fn_bIsBankLoadingBusySnd();
// 1 banks driven directly, 2 through bank sets.
int32_t SND_fn_lGetBankModeSnd();

SoundResource *SND_fn_pGetBankResFromIdSnd(uint32_t editorId);
SoundEvent *SND_fn_pGetBankEventFromIdSnd(uint32_t editorId);
// Index n of the bank the loader works on (event resolution), null outside.
SoundEvent *SND_fn_pGetLoaderEventSnd(int32_t index);
SoundResource *SND_fn_pGetLoaderResourceSnd(int32_t index);

// The public bank-set calls.
int32_t SND_fn_bLoadBankSetNowSnd(const char *name);
int32_t SND_fn_bUnLoadBankSetNowSnd(const char *name);
SND_tdstBankSet *SND_fn_hRequestBankSetLoadSnd(const char *name, int32_t deferred);
SND_tdstBankSet *SND_fn_hRequestBankSetUnLoadSnd(const char *name, int32_t deferred);
void SND_fn_vApplyBankSetRequestsSnd();

// The bank loader and unloader (one bank each at a time).
struct SND_tdstBankLoader;
struct SND_tdstBankUnloader;
SND_tdstBankLoader *SND_fn_pCreateBankLoaderSnd();
void SND_fn_vStartBankLoaderSnd(SND_tdstBankLoader *loader, SND_tdstBank *bank);
void SND_fn_vStepBankLoaderSnd(SND_tdstBankLoader *loader);
// 0 idle, 1 busy, 2 failed, 3 done (failed and done make it idle).
int32_t SND_fn_eGetBankLoaderStateSnd(SND_tdstBankLoader *loader);
int32_t SND_fn_bIsBankLoaderIdleSnd(const SND_tdstBankLoader *loader);
SND_tdstBank *SND_fn_pGetBankLoaderBankSnd(const SND_tdstBankLoader *loader);
void SND_fn_vAbortBankLoaderSnd(SND_tdstBankLoader *loader);
void SND_fn_vFreeBankLoaderSnd(SND_tdstBankLoader *loader);
SoundEvent *SND_fn_pGetBankLoaderEventSnd(SND_tdstBankLoader *loader, int32_t index);
SoundResource *SND_fn_pGetBankLoaderResourceSnd(SND_tdstBankLoader *loader, int32_t index);
SND_tdstBankUnloader *SND_fn_pCreateBankUnloaderSnd();
void SND_fn_vStartBankUnloaderSnd(SND_tdstBankUnloader *unloader, SND_tdstBank *bank);
void SND_fn_vStepBankUnloaderSnd(SND_tdstBankUnloader *unloader);
// 0 idle, 1 busy, 2 done (done makes it idle).
int32_t SND_fn_eGetBankUnloaderStateSnd(SND_tdstBankUnloader *unloader);
void SND_fn_vFreeBankUnloaderSnd(SND_tdstBankUnloader *unloader);

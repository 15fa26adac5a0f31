// Bank records and their request queue, bank sets with the netting of a
// batch of set requests, the per-frame steps, the lookups across loaded banks
// and the public bank-set calls.
#include "sound/library/SNDbank.h"

#include "sound/library/SNDerror.h"
#include "sound/library/SNDevent.h"
#include "sound/library/SNDplatform.h"
#include "sound/library/SNDproject.h"
#include "sound/library/SNDres.h"
#include "sound/library/SNDthread.h"

#include "sound/sound_interface.h"

#include <cstring>
#include <thread>

namespace {

// A node of the bank request queue, the set request queue or the pending sets.
template <class Item> struct Node {
    Node *p_Next;
    int32_t l_Kind; // 0 load, 1 unload
    // Not owned: freeing a node leaves the bank or set itself in place.
    Item *p_Item;
};

// A singly linked queue of nodes in the library's memory.
template <class Item> struct Queue {
    Node<Item> *p_Head = nullptr;

    // Appends at the tail, since requests are served in the order they were made. On false nothing
    // was queued, and the caller must not move on to the queued status.
    bool Push(int32_t kind, Item *item) {
        auto *node = static_cast<Node<Item> *>(SND_fn_pvMallocSnd_Real(sizeof(Node<Item>), nullptr));
        if (!node) return false;
        *node = {nullptr, kind, item};
        Node<Item> **end = &p_Head;
        while (*end) end = &(*end)->p_Next;
        *end = node;
        return true;
    }
    // The queue must not be empty. The node is freed here, so take its item out first if it is
    // still needed.
    void PopHead() {
        Node<Item> *node = p_Head;
        p_Head = node->p_Next;
        SND_fn_vFreeSnd(node);
    }
    bool Contains(const Item *item) const {
        for (Node<Item> *node = p_Head; node; node = node->p_Next)
            if (node->p_Item == item) return true;
        return false;
    }
    // Removes the nodes of the kind for the item; only the first when firstOnly.
    void Remove(int32_t kind, const Item *item, bool firstOnly) {
        // Walking the links instead of the nodes lets the head be unlinked like any other node.
        // After a removal the link already points to the next node and must not advance.
        for (Node<Item> **at = &p_Head; *at;) {
            Node<Item> *node = *at;
            if (node->l_Kind == kind && node->p_Item == item) {
                *at = node->p_Next;
                SND_fn_vFreeSnd(node);
                if (firstOnly) return;
            } else {
                at = &node->p_Next;
            }
        }
    }
    void Clear() {
        while (p_Head) PopHead();
    }
};

struct BankLayer {
    int32_t b_Started = 0;
    // 1: banks are requested directly. 2: a bank set list is present and sets drive the banks.
    int32_t l_Mode = 1;
    // Records stay in this list until SND_fn_bDesInitBanksSnd, also while unloaded, so a bank
    // handle remains valid between loads.
    SND_tdstBank *p_Banks = nullptr;
    Queue<SND_tdstBank> st_Requests;
    // Set requests waiting to be netted by SND_fn_vProcessBankSetRequestsSnd.
    Queue<SND_tdstBankSet> st_SetRequests;
    // Sets already applied, watched by SND_fn_vUpdateBankSetsSnd until their banks are done.
    Queue<SND_tdstBankSet> st_Pending;
    SND_tdstBankSet *p_Sets = nullptr; // one block: the sets, then their entries
    int32_t l_SetCount = 0;
    SND_tdstBankLoader *p_Loader = nullptr;
    SND_tdstBankUnloader *p_Unloader = nullptr;
};
BankLayer g_Layer;

SND_tdstBank *FindBank(const char *name) {
    for (SND_tdstBank *bank = g_Layer.p_Banks; bank; bank = bank->p_Next)
        if (SND_fn_lStriCmp(bank->sz_Name, name) == 0) return bank;
    return nullptr;
}

SND_tdstBank *FindOrCreateBank(const char *name) {
    if (SND_tdstBank *bank = FindBank(name)) return bank;
    auto *bank = static_cast<SND_tdstBank *>(SND_fn_pvMallocSnd_Real(sizeof(SND_tdstBank), nullptr));
    if (!bank) {
        SND_fn_vDisplayErrorEx(10, "Problem while Allocating memory.", 3);
        return nullptr;
    }
    // The block comes uninitialised; zero is the needed start for l_UserCount, l_PendingChange and
    // l_Loaded.
    std::memset(bank, 0, sizeof *bank);
    SND_fn_vStrncpy(bank->sz_Name, name, sizeof bank->sz_Name);
    bank->l_Status = SND_C_BankUnloaded;
    SND_tdstBank **end = &g_Layer.p_Banks;
    while (*end) end = &(*end)->p_Next;
    *end = bank;
    return bank;
}

SND_tdstBankSet *FindSet(const char *name) {
    for (int32_t i = 0; i < g_Layer.l_SetCount; ++i)
        if (SND_fn_lStriCmp(g_Layer.p_Sets[i].sz_Name, name) == 0) return &g_Layer.p_Sets[i];
    SND_fn_vDisplayErrorEx(8, "BankSet not found.", 3);
    return nullptr;
}

bool QueueRequest(SND_tdstBank *bank, int32_t kind) {
    if (g_Layer.st_Requests.Push(kind, bank)) return true;
    SND_fn_vDisplayErrorEx(10, "Problem while Allocating memory.", 3);
    return false;
}

void RemoveRequests(SND_tdstBank *bank, int32_t kind) {
    // After an aborted load, two load requests for the bank can be queued: the one still ending
    // and the new one. Removing just the first leaves a node through which the loader's end is
    // still recorded.
    g_Layer.st_Requests.Remove(kind, bank, kind == 0 && bank->l_Status == SND_C_BankUnloadingThenLoad);
}

// One step of a bank load; true when the request is finished.
bool LoadStep(SND_tdstBank *bank) {
    switch (SND_fn_eGetBankLoaderStateSnd(g_Layer.p_Loader)) {
    case 0:
        // The loader serves one bank at a time, so it is started when the request reaches the head
        // of the queue and not when the request is made.
        SND_fn_vStartBankLoaderSnd(g_Layer.p_Loader, bank);
        bank->l_Status = SND_C_BankLoading;
        SND_fn_vStepBankLoaderSnd(g_Layer.p_Loader);
        return false;
    case 1: SND_fn_vStepBankLoaderSnd(g_Layer.p_Loader); return false;
    case 2:
        // The status tells why the load ended. Loading means a real failure, Unloading an unload
        // asked for meanwhile, and UnloadingThenLoad a further load asked for after that, whose
        // own request is still in the queue.
        if (bank->l_Status == SND_C_BankLoading) bank->l_Status = SND_C_BankLoadFailed;
        else if (bank->l_Status == SND_C_BankUnloading) bank->l_Status = SND_C_BankUnloaded;
        else if (bank->l_Status == SND_C_BankUnloadingThenLoad) bank->l_Status = SND_C_BankLoadQueued;
        return true;
    default:
        bank->l_Status = SND_C_BankLoaded;
        bank->l_Loaded = 1;
        return true;
    }
}

bool UnloadStep(SND_tdstBank *bank) {
    switch (SND_fn_eGetBankUnloaderStateSnd(g_Layer.p_Unloader)) {
    case 0:
        SND_fn_vStartBankUnloaderSnd(g_Layer.p_Unloader, bank);
        bank->l_Status = SND_C_BankUnloading;
        SND_fn_vStepBankUnloaderSnd(g_Layer.p_Unloader);
        return false;
    case 1: SND_fn_vStepBankUnloaderSnd(g_Layer.p_Unloader); return false;
    default:
        if (bank->l_Status == SND_C_BankUnloading) bank->l_Status = SND_C_BankUnloaded;
        else if (bank->l_Status == SND_C_BankUnloadingThenLoad) bank->l_Status = SND_C_BankLoadQueued;
        // Cleared at the very end of the unload; until then the lookups by id still consider the
        // bank.
        bank->l_Loaded = 0;
        return true;
    }
}

// Gives up the set's share in each of its banks and unloads those with no other user. A bank with
// a count of 2 just drops to 1 and stays loaded.
void ReleaseSetBanks(SND_tdstBankSet *set) {
    for (int32_t i = 0; i < set->l_EntryCount; ++i) {
        SND_tdstBankEntry &entry = set->p_Entries[i];
        SND_tdstBank *bank = FindBank(entry.sz_Name);
        if (!bank) {
            SND_fn_vDisplayError(8, "Error while loading a bank of a BankSet.");
            continue;
        }
        // Nobody holds the bank, and the count must not go below zero.
        if (bank->l_UserCount == 0) continue;
        if (bank->l_UserCount == 1 && !(entry.p_Unload = SND_fn_hUnLoadBankSnd(entry.sz_Name)))
            SND_fn_vDisplayError(8, "Error while unloading a bank of a BankSet.");
        --bank->l_UserCount;
    }
}

// Returns true when the set needs no more watching, whether loaded or failed.
bool LoadCheck(SND_tdstBankSet *set) {
    for (int32_t i = 0; i < set->l_EntryCount; ++i) {
        SND_tdstBankEntry &entry = set->p_Entries[i];
        if (!entry.p_Load) continue;
        switch (SND_fn_eGetBankLoadStatusSnd(entry.p_Load)) {
        // A finished bank's handle is cleared, so later passes do not ask about it again.
        case 3: entry.p_Load = nullptr; break;
        case 2: return false;
        // One failed bank fails the whole set: the banks that did load are released, and the set
        // leaves the pending list with b_Failed marking the outcome.
        default:
            entry.p_Load = nullptr;
            set->l_Status = 4;
            set->b_Failed = 1;
            ReleaseSetBanks(set);
            return true;
        }
    }
    set->l_Status = 2;
    return true;
}

bool UnloadCheck(SND_tdstBankSet *set) {
    for (int32_t i = 0; i < set->l_EntryCount; ++i) {
        SND_tdstBankEntry &entry = set->p_Entries[i];
        if (!entry.p_Unload) continue;
        // Just the answer 1 means still running. Other answers end the wait, including the one for
        // a bank that another set has loaded again meanwhile.
        if (SND_fn_eGetBankUnloadStatusSnd(entry.p_Unload) == 1) return false;
        entry.p_Unload = nullptr;
    }
    set->l_Status = 5;
    return true;
}

// Ends the load the queue's head has under way: aborted, and run to its
// end, which the head's load step then records.
void StopLoader() {
    Node<SND_tdstBank> *head = g_Layer.st_Requests.p_Head;
    // Nothing to do unless the head is a load the loader has really begun; a queued one is simply
    // removed by the caller.
    if (!head || head->l_Kind != 0 || SND_fn_bIsBankLoaderIdleSnd(g_Layer.p_Loader)) return;
    SND_fn_vAbortBankLoaderSnd(g_Layer.p_Loader);
    while (!LoadStep(head->p_Item)) std::this_thread::yield();
    g_Layer.st_Requests.PopHead();
}

// Queues a set request in the new status; deferral 0 processes it at once.
SND_tdstBankSet *RequestSet(SND_tdstBankSet *set, int32_t kind, int32_t status, int32_t deferred) {
    // The status changes before processing, because the update chooses between the load check and
    // the unload check by it.
    set->l_Status = status;
    if (!g_Layer.st_SetRequests.Push(kind, set)) return nullptr;
    // With deferral 1 the request waits for SND_fn_vProcessBankSetRequestsSnd, so that several
    // requests can be netted against each other.
    if (deferred == 0) SND_fn_vProcessBankSetRequestsSnd();
    return deferred == 0 || deferred == 1 ? set : nullptr;
}

// Runs the set update until the status query leaves the busy answer; yields
// between passes, as the disk reads in the background.
int32_t RunSet(SND_tdstBankSet *set, int32_t (*status)(const SND_tdstBankSet *), int32_t busy, int32_t success) {
    // A refused request arrives here as null and is reported as failure.
    if (!set) return 0;
    int32_t now;
    for (;;) {
        // The update is what moves the loader on; without it in the loop the status would not
        // change.
        SND_fn_vUpdateBankSetsSnd();
        if ((now = status(set)) != busy) break;
        std::this_thread::yield();
    }
    return now == success;
}

} // namespace

// Pointers are reset without freeing what they held, so an earlier session must have been ended
// first. If either worker cannot be created, both are dropped and the layer stays not started.
int32_t SND_fn_bInitBanksSnd() {
    g_Layer.p_Banks = nullptr;
    g_Layer.st_Requests.p_Head = nullptr;
    g_Layer.b_Started = 1;
    g_Layer.p_Loader = SND_fn_pCreateBankLoaderSnd();
    g_Layer.p_Unloader = SND_fn_pCreateBankUnloaderSnd();
    if (g_Layer.p_Loader && g_Layer.p_Unloader) return 1;
    SND_fn_vFreeBankLoaderSnd(g_Layer.p_Loader);
    SND_fn_vFreeBankUnloaderSnd(g_Layer.p_Unloader);
    g_Layer.p_Loader = nullptr;
    g_Layer.p_Unloader = nullptr;
    g_Layer.b_Started = 0;
    SND_fn_vDisplayErrorEx(10, "Problem while Allocating memory.", 3);
    return 0;
}

int32_t SND_fn_bDesInitBanksSnd() {
    // The calls below take the same lock again, so it has to allow nesting on one thread.
    SND_tdstSoundLock hold;
    if (!g_Layer.b_Started) {
        SND_fn_vDisplayError(8, "ERROR: Cannot unload project, project has not been initialized yet.");
        return 0;
    }
    // Loads not yet done are dropped; every loaded bank is unloaded, and
    // unloads under way run to their end, so nothing of a bank stays.
    StopLoader();
    for (SND_tdstBank *bank = g_Layer.p_Banks; bank; bank = bank->p_Next) {
        g_Layer.st_Requests.Remove(0, bank, false);
        // The load that was to follow has just been removed, so the bank must end as unloaded.
        if (bank->l_Status == SND_C_BankUnloadingThenLoad) bank->l_Status = SND_C_BankUnloading;
        if (bank->l_Status == SND_C_BankLoadQueued || bank->l_Status == SND_C_BankLoading) bank->l_Status = SND_C_BankUnloaded;
        // Queues the unload; the loop below carries it out.
        if (bank->l_Status == SND_C_BankLoaded) SND_fn_hUnLoadBankSnd(bank->sz_Name);
    }
    // The records are freed afterwards, so the queue has to run empty while its banks still exist.
    while (g_Layer.st_Requests.p_Head) {
        SND_fn_vProcessBankRequestsSnd();
        std::this_thread::yield();
    }
    int32_t result = 1;
    // A bank still marked as loaded makes the call answer 0, but the teardown goes on.
    for (SND_tdstBank *bank = g_Layer.p_Banks; bank; bank = bank->p_Next)
        if (bank->l_Loaded) result = 0;
    while (SND_tdstBank *bank = g_Layer.p_Banks) {
        g_Layer.p_Banks = bank->p_Next;
        SND_fn_vFreeSnd(bank->p_Events);
        SND_fn_vFreeSnd(bank);
    }
    g_Layer.st_Requests.Clear();
    g_Layer.st_SetRequests.Clear();
    // Pending nodes and set requests point into the set block, so they go before the block is
    // freed.
    g_Layer.st_Pending.Clear();
    SND_fn_vFreeBankSetListSnd();
    SND_fn_vFreeBankLoaderSnd(g_Layer.p_Loader);
    SND_fn_vFreeBankUnloaderSnd(g_Layer.p_Unloader);
    g_Layer.p_Loader = nullptr;
    g_Layer.p_Unloader = nullptr;
    g_Layer.b_Started = 0;
    return result;
}

// Copies the stored sets into one block in two passes: the first adds up the entries to size the
// block, the second fills it. Without a usable list the mode stays 1.
void SND_fn_vSetBankSetListSnd(const uint8_t *descriptions, int32_t count, const uint8_t *block) {
    SND_fn_vFreeBankSetListSnd();
    uint64_t entries = 0;
    for (int32_t i = 0; descriptions && i < count; ++i) {
        int32_t entryCount;
        // The fields are copied bytewise because the stored data need not be aligned for an
        // int32_t.
        std::memcpy(&entryCount, descriptions + size_t(i) * SND_C_BankSetSize + 44, sizeof entryCount);
        // A negative count turns into a huge one here: -1 adds 4294967295 entries, and the size
        // test below then rejects the list.
        entries += uint32_t(entryCount);
    }
    uint64_t size = uint64_t(count > 0 ? count : 0) * sizeof(SND_tdstBankSet) + entries * sizeof(SND_tdstBankEntry);
    if (descriptions && count > 0 && size <= UINT32_MAX) {
        g_Layer.p_Sets = static_cast<SND_tdstBankSet *>(SND_fn_pvMallocSnd_Real(uint32_t(size), nullptr));
        if (g_Layer.p_Sets) {
            // The entries follow directly after the last set, and this pointer runs on from one
            // set to the next.
            auto *entry = reinterpret_cast<SND_tdstBankEntry *>(g_Layer.p_Sets + count);
            for (int32_t i = 0; i < count; ++i) {
                const uint8_t *stored = descriptions + size_t(i) * SND_C_BankSetSize;
                SND_tdstBankSet &set = g_Layer.p_Sets[i];
                std::memcpy(set.sz_Name, stored, sizeof set.sz_Name);
                // A stored name may fill the whole field, so the end is forced.
                set.sz_Name[sizeof set.sz_Name - 1] = 0;
                int32_t offset;
                std::memcpy(&offset, stored + 40, sizeof offset);
                std::memcpy(&set.l_EntryCount, stored + 44, sizeof set.l_EntryCount);
                // Set status: 1 loading, 2 loaded, 4 unloading, 5 unloaded; 3 is answered as a
                // failed load.
                set.l_Status = 5;
                set.b_Failed = 0;
                set.p_Entries = set.l_EntryCount ? entry : nullptr;
                for (int32_t e = 0; e < set.l_EntryCount; ++e, ++entry) {
                    std::memcpy(entry->sz_Name, block + uint32_t(offset) + size_t(e) * SND_C_BankEntrySize, sizeof entry->sz_Name);
                    entry->sz_Name[sizeof entry->sz_Name - 1] = 0;
                    entry->p_Load = entry->p_Unload = nullptr;
                }
            }
            g_Layer.l_SetCount = count;
        }
    }
    g_Layer.l_Mode = g_Layer.l_SetCount > 0 ? 2 : 1;
}

void SND_fn_vFreeBankSetListSnd() {
    // Frees the entries too, as they lie in the same block. Set handles given out earlier are
    // invalid from here on.
    SND_fn_vFreeSnd(g_Layer.p_Sets);
    g_Layer.p_Sets = nullptr;
    g_Layer.l_SetCount = 0;
    g_Layer.l_Mode = 1;
}

int32_t SND_fn_lGetBankModeSnd() { return g_Layer.l_Mode; }

// Asks for a load and returns the bank as the handle to query, or null when the request is
// refused. The work is done later by SND_fn_vProcessBankRequestsSnd.
SND_tdstBank *SND_fn_hLoadBankSnd(const char *name) {
    SND_tdstSoundLock hold;
    SND_tdstBank *bank = FindOrCreateBank(name);
    if (!bank) {
        SND_fn_vDisplayErrorEx(8, "Bank not found.", 3);
        return nullptr;
    }
    switch (bank->l_Status) {
    case SND_C_BankLoadFailed:
    case SND_C_BankUnloaded:
        if (!QueueRequest(bank, 0)) return nullptr;
        // Set after the push, so a failed allocation leaves the bank in its former state.
        bank->l_Status = SND_C_BankLoadQueued;
        return bank;
    case SND_C_BankUnloadQueued:
        // The unload has not begun and the data is still in memory, so cancelling it is enough.
        RemoveRequests(bank, 1);
        bank->l_Status = SND_C_BankLoaded;
        return bank;
    case SND_C_BankUnloading:
        if (!QueueRequest(bank, 0)) return nullptr;
        // The unload cannot be called back; the new request waits behind it.
        bank->l_Status = SND_C_BankUnloadingThenLoad;
        return bank;
    default: SND_fn_vDisplayError(8, "Warning: Bank is already loaded or is being loaded."); return nullptr;
    }
}

// The counterpart of the load call: it cancels a load that has not begun, aborts one under way,
// and queues an unload for a loaded bank.
SND_tdstBank *SND_fn_hUnLoadBankSnd(const char *name) {
    SND_tdstSoundLock hold;
    SND_tdstBank *bank = FindBank(name);
    if (!bank) {
        SND_fn_vDisplayErrorEx(8, "Invalid bank", 3);
        return nullptr;
    }
    switch (bank->l_Status) {
    case SND_C_BankLoadQueued:
        RemoveRequests(bank, 0);
        bank->l_Status = SND_C_BankUnloaded;
        return bank;
    case SND_C_BankLoading:
        if (SND_fn_pGetBankLoaderBankSnd(g_Layer.p_Loader)) {
            // The load request stays at the head of the queue; its next steps run the abort to its
            // end and set the bank to unloaded.
            SND_fn_vAbortBankLoaderSnd(g_Layer.p_Loader);
            bank->l_Status = SND_C_BankUnloading;
            return bank;
        }
        // The loader has no bank in hand, so its outcome is taken now and the load request
        // replaced by an unload.
        LoadStep(bank);
        RemoveRequests(bank, 0);
        if (!QueueRequest(bank, 1)) return nullptr;
        bank->l_Status = SND_C_BankUnloadQueued;
        return bank;
    case SND_C_BankLoaded:
        if (!QueueRequest(bank, 1)) return nullptr;
        bank->l_Status = SND_C_BankUnloadQueued;
        return bank;
    // A failed load needs no unload request; clearing the status is enough.
    case SND_C_BankLoadFailed: bank->l_Status = SND_C_BankUnloaded; return bank;
    case SND_C_BankUnloadingThenLoad:
        RemoveRequests(bank, 0);
        bank->l_Status = SND_C_BankUnloading;
        return bank;
    default: SND_fn_vDisplayError(8, "Warning: Bank is already unloaded or is being unloaded."); return nullptr;
    }
}

// Answers 2 while loading or queued, 3 when loaded, 1 when failed, and 0 for a null handle or a
// bank that is not on its way to being loaded.
int32_t SND_fn_eGetBankLoadStatusSnd(const SND_tdstBank *bank) {
    if (!bank) {
        SND_fn_vDisplayError(8, "Invalid sound bank handle.");
        return 0;
    }
    switch (bank->l_Status) {
    case SND_C_BankLoadQueued:
    case SND_C_BankLoading:
    case SND_C_BankUnloadingThenLoad: return 2;
    case SND_C_BankLoaded: return 3;
    case SND_C_BankLoadFailed: return 1;
    default: SND_fn_vDisplayError(8, "Invalid load status."); return 0;
    }
}

// Answers 1 while unloading or queued, 2 when unloaded, 0 otherwise; unlike the load query, 2 is
// success here.
int32_t SND_fn_eGetBankUnloadStatusSnd(const SND_tdstBank *bank) {
    if (!bank) {
        SND_fn_vDisplayError(8, "Invalid sound bank handle.");
        return 0;
    }
    switch (bank->l_Status) {
    case SND_C_BankUnloadQueued:
    case SND_C_BankUnloading: return 1;
    case SND_C_BankUnloaded: return 2;
    default: SND_fn_vDisplayError(8, "Invalid load status."); return 0;
    }
}

SND_tdstBankSet *SND_fn_hLoadBankSetSnd(const char *name, int32_t deferred) {
    SND_tdstSoundLock hold;
    SND_tdstBankSet *set = FindSet(name);
    if (!set) return nullptr;
    if (set->l_Status == 1 || set->l_Status == 2) {
        SND_fn_vDisplayError(8, "Warning: BankSet already loaded or is being loaded.");
        return nullptr;
    }
    // Statuses 3 to 5 may load, so a failed set, which stands at 4, can be tried again; clearing
    // b_Failed makes its old result disappear.
    if (set->l_Status < 3 || set->l_Status > 5) return nullptr;
    set->b_Failed = 0;
    return RequestSet(set, 0, 1, deferred);
}

SND_tdstBankSet *SND_fn_hUnLoadBankSetSnd(const char *name, int32_t deferred) {
    SND_tdstSoundLock hold;
    SND_tdstBankSet *set = FindSet(name);
    if (!set) return nullptr;
    if (set->l_Status == 4 || set->l_Status == 5) {
        SND_fn_vDisplayError(8, "BankSet not loaded.");
        return nullptr;
    }
    if (set->l_Status < 1 || set->l_Status > 3) return nullptr;
    return RequestSet(set, 1, 4, deferred);
}

int32_t SND_fn_eGetBankSetLoadStatusSnd(const SND_tdstBankSet *set) {
    if (!set) {
        SND_fn_vDisplayError(8, "Invalid sound bank handle.");
        return 0;
    }
    // A set whose bank failed keeps status 4 (so an unload cannot release its banks twice) but answers "failed".
    if (set->b_Failed) return 1;
    switch (set->l_Status) {
    case 1: return 2;
    case 2: return 3;
    case 3: return 1;
    default:
        SND_fn_vDisplayError(8, SND_fn_szFormatStringSnd("Invalid load status for BankSet %s.", set->sz_Name));
        return 0;
    }
}

int32_t SND_fn_eGetBankSetUnloadStatusSnd(const SND_tdstBankSet *set) {
    if (!set) {
        SND_fn_vDisplayError(8, "Invalid sound bank handle.");
        return 0;
    }
    // A failed set stays at 4 for good. Answering 1 for it would keep RunSet waiting without end.
    if (set->l_Status == 4 && !set->b_Failed) return 1;
    if (set->l_Status == 5) return 2;
    SND_fn_vDisplayError(8, "Invalid load status.");
    return 0;
}

void SND_fn_vProcessBankRequestsSnd() {
    SND_tdstSoundLock hold;
    // Several requests may finish in one call, but an unfinished head blocks those behind it. This
    // keeps the loads and unloads of a bank in order.
    while (Node<SND_tdstBank> *head = g_Layer.st_Requests.p_Head) {
        bool finished = head->l_Kind == 0 ? LoadStep(head->p_Item) : head->l_Kind == 1 ? UnloadStep(head->p_Item) : false;
        if (!finished) return;
        g_Layer.st_Requests.PopHead();
    }
}

// Applies the batch in two passes. The first adds up the change for each bank, the second acts on
// the sum. If one set is unloaded and another loaded in the same batch and both name a bank, +1
// and -1 cancel and the bank is not touched.
void SND_fn_vProcessBankSetRequestsSnd() {
    SND_tdstSoundLock hold;
    if (g_Layer.l_Mode != 2) return;
    for (Node<SND_tdstBankSet> *request = g_Layer.st_SetRequests.p_Head; request; request = request->p_Next) {
        SND_tdstBankSet *set = request->p_Item;
        for (int32_t i = 0; i < set->l_EntryCount; ++i) {
            SND_tdstBank *bank = FindOrCreateBank(set->p_Entries[i].sz_Name);
            if (!bank) {
                SND_fn_vDisplayError(8, "Error while loading a bank of a BankSet.");
                return;
            }
            bank->l_PendingChange += request->l_Kind == 0 ? 1 : -1;
        }
    }
    while (Node<SND_tdstBankSet> *request = g_Layer.st_SetRequests.p_Head) {
        SND_tdstBankSet *set = request->p_Item;
        // The set was read out first, because this frees the request.
        g_Layer.st_SetRequests.PopHead();
        for (int32_t i = 0; i < set->l_EntryCount; ++i) {
            SND_tdstBankEntry &entry = set->p_Entries[i];
            SND_tdstBank *bank = FindBank(entry.sz_Name);
            int32_t d = bank->l_PendingChange, u = bank->l_UserCount;
            if (d == 0) continue;
            // More releases than users are cut back: with u = 1 and d = -2, d becomes -1.
            if (d < 0 && -d > u) d = -u;
            if (u < d) {
                entry.p_Unload = nullptr;
                if (!(entry.p_Load = SND_fn_hLoadBankSnd(entry.sz_Name)))
                    SND_fn_vDisplayError(8, "Error while loading a bank of a BankSet.");
            } else if (u + d == 0) {
                // The last user is gone: u = 1 with d = -1 unloads the bank, while u = 2 with d =
                // -1 just lowers the count.
                entry.p_Load = nullptr;
                if (!(entry.p_Unload = SND_fn_hUnLoadBankSnd(entry.sz_Name)))
                    SND_fn_vDisplayError(8, "Error while unloading a bank of a BankSet.");
            }
            bank->l_UserCount = u + d;
            // Marks the bank as settled, so that a later set of the batch naming it does not apply
            // the sum again.
            bank->l_PendingChange = 0;
        }
        // A set requested more than once in the batch is watched once; its current status decides
        // what is checked.
        if (!g_Layer.st_Pending.Contains(set)) g_Layer.st_Pending.Push(0, set);
    }
}

void SND_fn_vUpdateBankSetsSnd() {
    SND_tdstSoundLock hold;
    // The bank requests advance first, so a bank that finishes in this pass already counts for the
    // checks below.
    SND_fn_vProcessBankRequestsSnd();
    for (Node<SND_tdstBankSet> **at = &g_Layer.st_Pending.p_Head; *at;) {
        SND_tdstBankSet *set = (*at)->p_Item;
        bool finished = set->l_Status == 1 ? LoadCheck(set) : set->l_Status == 4 ? UnloadCheck(set) : false;
        if (finished) {
            Node<SND_tdstBankSet> *node = *at;
            *at = node->p_Next;
            SND_fn_vFreeSnd(node);
        } else {
            at = &(*at)->p_Next;
        }
    }
}

int32_t SND_fn_bIsBankLoadingBusySnd() {
    SND_tdstSoundLock hold;
    // In mode 2 a deferred request counts as busy once it has been applied, not while it is still
    // waiting.
    return g_Layer.l_Mode == 1 ? g_Layer.st_Requests.p_Head != nullptr : g_Layer.st_Pending.p_Head != nullptr;
}

SoundResource *SND_fn_pGetBankResFromIdSnd(uint32_t editorId) {
    for (SND_tdstBank *bank = g_Layer.p_Banks; bank; bank = bank->p_Next) {
        // Skips banks that are unloaded or still loading, whose tables must not be read. If
        // several banks hold the id, the bank created first wins.
        if (!bank->l_Loaded || !bank->p_Resources) continue;
        for (uint32_t i = 0; i < bank->p_Header->ul_ResourceCount; ++i)
            if (uint32_t(bank->p_Resources[i].st_Header.l_Id) == editorId) return &bank->p_Resources[i];
    }
    return nullptr;
}

SoundEvent *SND_fn_pGetBankEventFromIdSnd(uint32_t editorId) {
    for (SND_tdstBank *bank = g_Layer.p_Banks; bank; bank = bank->p_Next) {
        if (!bank->l_Loaded || !bank->p_Header) continue;
        for (uint32_t i = 0; i < bank->p_Header->ul_EventCount; ++i)
            if (SND_fn_ulGetEventEditorIdSnd(&bank->p_Events[i]) == editorId) return &bank->p_Events[i];
    }
    return nullptr;
}

// Access by index to the loader's bank, which the lookups above pass over as long as l_Loaded is
// 0.
SoundEvent *SND_fn_pGetLoaderEventSnd(int32_t index) { return SND_fn_pGetBankLoaderEventSnd(g_Layer.p_Loader, index); }
SoundResource *SND_fn_pGetLoaderResourceSnd(int32_t index) { return SND_fn_pGetBankLoaderResourceSnd(g_Layer.p_Loader, index); }

// Blocks until the set is loaded or has failed; 2 is the busy answer and 3 the success of the load
// query.
int32_t SND_fn_bLoadBankSetNowSnd(const char *name) {
    return RunSet(SND_fn_hLoadBankSetSnd(name, 0), SND_fn_eGetBankSetLoadStatusSnd, 2, 3);
}

int32_t SND_fn_bUnLoadBankSetNowSnd(const char *name) {
    // The unload query counts differently: 1 is busy and 2 is success.
    return RunSet(SND_fn_hUnLoadBankSetSnd(name, 0), SND_fn_eGetBankSetUnloadStatusSnd, 1, 2);
}

SND_tdstBankSet *SND_fn_hRequestBankSetLoadSnd(const char *name, int32_t deferred) { return SND_fn_hLoadBankSetSnd(name, deferred); }
SND_tdstBankSet *SND_fn_hRequestBankSetUnLoadSnd(const char *name, int32_t deferred) { return SND_fn_hUnLoadBankSetSnd(name, deferred); }
void SND_fn_vApplyBankSetRequestsSnd() { SND_fn_vProcessBankSetRequestsSnd(); }

// The main loop calls it every frame, also while the library is not started
// (its locks do not exist then): the started flag is read first.
void SND_fn_vUpdateBankLoading() {
    if (!g_Layer.b_Started) return;
    SND_tdstSoundLock hold;
    // In mode 2 the set update also processes the bank requests, so one call is enough in either
    // mode.
    if (g_Layer.l_Mode == 1) SND_fn_vProcessBankRequestsSnd();
    else if (g_Layer.l_Mode == 2) SND_fn_vUpdateBankSetsSnd();
}

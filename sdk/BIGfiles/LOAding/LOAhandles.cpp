// The handle table: 128 counted references to files by key or to objects. A
// free entry has count 0; a released one has object null and key 0xFFFFFFFF.
// Not locked: handles are taken and released on the loading thread.
#include "sdk/BIGfiles/LOAding/LOAdefs.h"

#include "base/log.h"
#include "sdk/BIGfiles/BIGopen.h"

namespace {

constexpr uint32_t kNoKey = 0xFFFFFFFFu;

struct HandleTable {
    int i_InUse = 0;
    int i_Highest = -1;
    LOA_tdst_Handle ast_Entries[LOA_C_MaxHandles] = {};
};

HandleTable g_handles;

// Shares a live entry that matches before it uses up another. The search runs through to i_Highest
// because a match may sit behind a free entry; the last free entry met is reused, and i_Highest
// grows only when there is none. With all 128 entries in use the result is null.
template <typename Match> LOA_tdst_Handle *Acquire(Match matches, uint32_t key, void *object) {
    LOA_tdst_Handle *free = nullptr;
    for (int i = 0; i <= g_handles.i_Highest; ++i) {
        LOA_tdst_Handle &entry = g_handles.ast_Entries[i];
        if (entry.ul_RefCount && matches(entry)) {
            ++entry.ul_RefCount;
            return &entry;
        }
        if (entry.ul_RefCount == 0) free = &entry;
    }
    if (!free) {
        if (g_handles.i_Highest >= LOA_C_MaxHandles - 1) {
            DBG_Printf("Too Many Handles, Cannot Allocate");
            return nullptr;
        }
        free = &g_handles.ast_Entries[++g_handles.i_Highest];
    }
    *free = {1, object, key};
    ++g_handles.i_InUse;
    return free;
}

} // namespace

// A new entry starts with a null object even if the file is already loaded; Handle_ResolveAll
// fills it later.
LOA_tdst_Handle *Handle_AcquireByKey(uint32_t key) {
    return Acquire([key](const LOA_tdst_Handle &e) { return e.ul_Key == key; }, key, nullptr);
}

// Can share an entry taken by key once that has been resolved to the same object. A new entry has
// no key, so Handle_ResolveAll passes it by.
LOA_tdst_Handle *Handle_Acquire(void *object) {
    return Acquire([object](const LOA_tdst_Handle &e) { return e.p_Object == object; }, kNoKey, object);
}

void Handle_Release(LOA_tdst_Handle *handle) {
    if (!handle || handle->ul_RefCount == 0) return;
    if (--handle->ul_RefCount) return;
    --g_handles.i_InUse;
    if (handle == &g_handles.ast_Entries[g_handles.i_Highest]) --g_handles.i_Highest;
    handle->p_Object = nullptr;
    // Handle_ResolveAll tests the key, not the count, so a free entry must not keep its old key.
    handle->ul_Key = kNoKey;
}

void Handle_GetObject(LOA_tdst_Handle *handle, void **object) { *object = handle ? handle->p_Object : nullptr; }

uint32_t Handle_GetKey(LOA_tdst_Handle *handle) { return handle ? handle->ul_Key : kNoKey; }

// Counts and keys stay: an entry with a key is looked up again at the next resolve, one taken by
// object alone stays null.
void Handle_ForgetObject(void *object) {
    for (int i = 0; i <= g_handles.i_Highest; ++i)
        if (g_handles.ast_Entries[i].p_Object == object) g_handles.ast_Entries[i].p_Object = nullptr;
}

void Handle_ResolveAll() {
    for (int i = 0; i <= g_handles.i_Highest; ++i) {
        LOA_tdst_Handle &entry = g_handles.ast_Entries[i];
        if (entry.ul_Key == kNoKey || entry.p_Object) continue;
        // While a stream is open an unknown key comes back as itself, which is the position
        // LOA_Resolve records streamed files under. Nothing is loaded here; a file not yet
        // recorded leaves the object null for a later resolve.
        uint32_t position = BIG_FindKeyIndex(entry.ul_Key);
        if (position != 0xFFFFFFFFu) entry.p_Object = LOA_FindAddress(position);
    }
}

int Handle_CountInUse() { return g_handles.i_InUse; }
int Handle_HighestIndex() { return g_handles.i_Highest; }

#include "sdk/BIGfiles/LOAding/LOAdefs.h"

#include "base/memory/address32.h"
#include "sdk/BIGfiles/BIGcomp.h"
#include "sdk/BIGfiles/BIGio.h"
#include "sdk/BIGfiles/BIGopen.h"
#include "sdk/BIGfiles/BIGread.h"
#include "sdk/BIGfiles/LOAding/LOAtable.h"

#include <mutex>

namespace {

constexpr int kBuckets = 256;
constexpr int32_t kBucketStep = 40;
constexpr int32_t kReverseStep = 10000;

std::recursive_mutex g_section;
LOA_tdst_Ref g_ring[LOA_C_RingSize];
int g_write = 0;
int g_read = 0;
LOA_tdst_Table g_buckets[kBuckets];
LOA_tdst_Table g_reverse;

LOA_tdst_Table *BucketOf(uint32_t position) { return &g_buckets[((position >> 8) + position) & 0xFF]; }

// The table word of an address; false for an address no table can hold.
bool WordOf(const void *address, uint32_t *word) {
    if (reinterpret_cast<uintptr_t>(address) > 0xFFFFFFFFu) return false;
    *word = uint32_t(reinterpret_cast<uintptr_t>(address));
    return true;
}

void StoreWord(void *destination, void *address) { *static_cast<uint32_t *>(destination) = Mem_PtrToWord(address); }

void ResolveOne(const LOA_tdst_Ref &ref) {
    uint32_t position = BIG_FindKeyPosition(ref.ul_Key);
    // While streaming, a file the archive lacks comes from the stream by its key.
    if (position == LOA_NotFound && LOA_IsStreaming()) position = ref.ul_Key;
    if (position == LOA_NotFound) {
        if (ref.uc_Flags & LOA_C_Required) BIG_FatalF("Key does not exists (%x)", ref.ul_Key);
        return;
    }
    void *address = LOA_FindAddress(position);
    if (!address && !(ref.uc_Flags & LOA_C_OnlyIfLoaded) && ref.pfnp_Callback) {
        address = ref.pfnp_Callback(position);
        if (!(ref.uc_Flags & LOA_C_KeepUnrecorded) && position && address) LOA_AddAddress(position, address);
    }
    if (ref.p_Destination) ref.pfnv_Store(ref.p_Destination, address);
}

} // namespace

void LOA_Init() {
    std::lock_guard lock(g_section);
    for (LOA_tdst_Table &bucket : g_buckets) LOA_TableInit(&bucket, kBucketStep);
    LOA_TableInit(&g_reverse, kReverseStep);
    g_write = g_read = 0;
}

void LOA_Close() {
    std::lock_guard lock(g_section);
    for (LOA_tdst_Table &bucket : g_buckets) LOA_TableFree(&bucket);
    LOA_TableFree(&g_reverse);
    g_write = g_read = 0;
    LOA_ResetStream();
}

void LOA_AddPendingRefTo(uint32_t key, void *destination, LOA_tdpfnv_Store store, LOA_tdpfnp_Callback callback,
                         uint8_t flags) {
    std::lock_guard lock(g_section);
    if (key == 0 || key == 0xFFFFFFFFu) {
        if (destination) store(destination, nullptr);
        return;
    }
    int next = (g_write + 1) % LOA_C_RingSize;
    if (next == g_read) BIG_FatalF("Too many pending references (%d)", LOA_C_RingSize - 1);
    g_ring[g_write] = {key, destination, store, callback, flags};
    g_write = next;
}

void LOA_AddPendingRefWord(uint32_t key, uint32_t *destination, LOA_tdpfnp_Callback callback, uint8_t flags) {
    LOA_AddPendingRefTo(key, destination, StoreWord, callback, flags);
}

void LOA_AddPendingRefNoDestination(uint32_t key, LOA_tdpfnp_Callback callback, uint8_t flags) {
    LOA_AddPendingRefTo(key, nullptr, nullptr, callback, flags);
}

void LOA_Resolve() {
    std::lock_guard lock(g_section);
    while (g_read != g_write) {
        const LOA_tdst_Ref ref = g_ring[g_read];
        ResolveOne(ref);
        g_read = (g_read + 1) % LOA_C_RingSize;
        if (LOA_gb_SpeedMode && BIG_gst_Links.pfnv_CheckTimeSlice)
            BIG_gst_Links.pfnv_CheckTimeSlice("LOA_Resolve", ref.ul_Key);
    }
    Handle_ResolveAll();
    BIG_FreeTempBuffers();
}

uint32_t LOA_GetCurrentRefKey() { return g_ring[g_read].ul_Key; }

void *LOA_FindAddress(uint32_t position) {
    uint32_t word = LOA_BinarySearch(position, BucketOf(position));
    return word == LOA_NotFound ? nullptr : Mem_WordToPtr(word);
}

void LOA_AddAddress(uint32_t position, void *address) {
    uint32_t word = Mem_PtrToWord(address);
    LOA_TableInsert(position, word, BucketOf(position));
    LOA_TableInsert(word, position, &g_reverse);
}

void LOA_DeleteAddress(void *address) {
    uint32_t word, position, removed;
    if (!WordOf(address, &word)) return;
    LOA_TableDelete(word, &g_reverse, &position);
    if (position) LOA_TableDelete(position, BucketOf(position), &removed);
}

uint32_t LOA_FindKeyOfAddress(void *address) {
    uint32_t word;
    return WordOf(address, &word) ? LOA_BinarySearch(word, &g_reverse) : LOA_NotFound;
}

#include "sdk/BIGfiles/LOAding/LOAdefs.h"

#include "base/log.h"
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
constexpr int32_t kOriginStep = 1000;

std::recursive_mutex g_section;
LOA_tdst_Ref g_ring[LOA_C_RingSize];
int g_write = 0;
int g_read = 0;
LOA_tdst_Table g_buckets[kBuckets];
LOA_tdst_Table g_reverse;
// Who recorded each position: the key asked for and the loader (an index
// into g_loaders, from 1). A record is shared only with references that ask
// for the same loader: a world record is never handed out as a game object.
constexpr int kMaxLoaders = 64;
LOA_tdpfnp_Callback g_loaders[kMaxLoaders];
int g_loaderCount = 0;
LOA_tdst_Table g_originKey;
LOA_tdst_Table g_originLoader;

// The loader's index from 1; 0 (never compared) when the registry is full.
uint32_t LoaderIndex(LOA_tdpfnp_Callback callback) {
    for (int i = 0; i < g_loaderCount; ++i)
        if (g_loaders[i] == callback) return uint32_t(i + 1);
    if (g_loaderCount == kMaxLoaders) return 0;
    g_loaders[g_loaderCount++] = callback;
    return uint32_t(g_loaderCount);
}

void RecordOrigin(uint32_t position, uint32_t key, LOA_tdpfnp_Callback callback) {
    LOA_TableInsert(position, key, &g_originKey);
    LOA_TableInsert(position, LoaderIndex(callback), &g_originLoader);
}

bool LoadedBy(uint32_t position, LOA_tdpfnp_Callback loader) {
    uint32_t first = LOA_BinarySearch(position, &g_originLoader);
    return !loader || first == LOA_NotFound || first == 0 || first == LoaderIndex(loader);
}

// False, with a logged refusal, when the position's record was loaded by
// another loader than the one this reference asks for.
bool SameLoader(const LOA_tdst_Ref &ref, uint32_t position) {
    if (LoadedBy(position, ref.pfnp_Callback)) return true;
    LOG_Printf("LOA: key 0x%08X reaches the record of key 0x%08X (position 0x%08X), which another loader read: "
               "reference refused\n",
               ref.ul_Key, LOA_BinarySearch(position, &g_originKey), position);
    return false;
}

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
    if (address && !SameLoader(ref, position)) {
        address = nullptr;
    } else if (!address && !(ref.uc_Flags & LOA_C_OnlyIfLoaded) && ref.pfnp_Callback) {
        address = ref.pfnp_Callback(position);
        if (!(ref.uc_Flags & LOA_C_KeepUnrecorded) && position && address) {
            LOA_AddAddress(position, address);
            RecordOrigin(position, ref.ul_Key, ref.pfnp_Callback);
        }
    }
    if (ref.p_Destination) ref.pfnv_Store(ref.p_Destination, address);
}

} // namespace

void LOA_Init() {
    std::lock_guard lock(g_section);
    for (LOA_tdst_Table &bucket : g_buckets) LOA_TableInit(&bucket, kBucketStep);
    LOA_TableInit(&g_reverse, kReverseStep);
    LOA_TableInit(&g_originKey, kOriginStep);
    LOA_TableInit(&g_originLoader, kOriginStep);
    g_write = g_read = 0;
}

void LOA_Close() {
    std::lock_guard lock(g_section);
    for (LOA_tdst_Table &bucket : g_buckets) LOA_TableFree(&bucket);
    LOA_TableFree(&g_reverse);
    LOA_TableFree(&g_originKey);
    LOA_TableFree(&g_originLoader);
    g_write = g_read = 0;
    LOA_ResetStream();
}

// A resolve on the world loader's thread keeps the section across its yields
// (the loader's strict hand-off lets the main thread run meanwhile): a thread
// that queued or resolved then would wait for ever. It stops with a message.
static void CheckNoSuspendedResolve() {
    if (!g_section.try_lock())
        BIG_Fatal("LOA: references queued or resolved while another thread's resolve is suspended");
    g_section.unlock();
}

void LOA_AddPendingRefTo(uint32_t key, void *destination, LOA_tdpfnv_Store store, LOA_tdpfnp_Callback callback,
                         uint8_t flags) {
    CheckNoSuspendedResolve();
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
    CheckNoSuspendedResolve();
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

void *LOA_FindAddressLoadedBy(uint32_t position, LOA_tdpfnp_Callback loader) {
    std::lock_guard lock(g_section);
    return LoadedBy(position, loader) ? LOA_FindAddress(position) : nullptr;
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
    if (!position) return;
    LOA_TableDelete(position, BucketOf(position), &removed);
    LOA_TableDelete(position, &g_originKey, &removed);
    LOA_TableDelete(position, &g_originLoader, &removed);
}

uint32_t LOA_FindKeyOfAddress(void *address) {
    uint32_t word;
    return WordOf(address, &word) ? LOA_BinarySearch(word, &g_reverse) : LOA_NotFound;
}

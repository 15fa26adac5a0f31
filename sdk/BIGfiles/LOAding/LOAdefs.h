// The key loader: turns archive keys stored in data files into addresses.
//
// A loader queues pending references (key, typed destination, callback, flags)
// into a fixed ring of 5000; LOA_Resolve then drains the ring in queue order,
// including references that callbacks queue while it runs. Each key is looked
// up in the archive; the callback gets the file's archive position and gives the
// loaded object's address. Addresses are recorded per position in 256 bucket
// tables (and per address in one reverse table), so a second reference to a file
// gets the same address without loading it again. Addresses live in the tables'
// 32-bit words, converted with Mem_PtrToWord / Mem_WordToPtr; loaded objects
// therefore come from the engine allocators.
//
// Flags: 1 required (a key the archive lacks is fatal, "Key does not exists
// (%x)"), 4 keep unrecorded (load every time, record nothing), 8 only if loaded
// (never call the callback: the destination gets the recorded address or null).
//
// The ring and a resolve are guarded by one recursive critical section; a
// resolve keeps it for the whole drain, callbacks included. Handles are counted
// references to files that stay unresolved until a resolve finds them loaded.
//
// The key loader remembers which loader read each recorded file: a reference
// that reaches the same record (two table entries at one position) asking for
// another loader gets null and a logged "LOA: key ... reaches the record of
// key ..." line, and LOA_FindAddressLoadedBy lets world lookups take only
// worlds; a world's object table keeps an object reached by two keys once.
// ArchiveWriter::PointKeyAt writes such damaged tables for tests.
#pragma once

#include <cstdint>

constexpr uint8_t LOA_C_Required = 1;
constexpr uint8_t LOA_C_KeepUnrecorded = 4;
constexpr uint8_t LOA_C_OnlyIfLoaded = 8;
constexpr int LOA_C_RingSize = 5000;

using LOA_tdpfnp_Callback = void *(*)(uint32_t position);
// Stores a loaded address into a destination of one type.
using LOA_tdpfnv_Store = void (*)(void *destination, void *address);

struct LOA_tdst_Ref {
    uint32_t ul_Key;
    void *p_Destination;
    LOA_tdpfnv_Store pfnv_Store;
    LOA_tdpfnp_Callback pfnp_Callback;
    uint8_t uc_Flags;
};

void LOA_Init();
// Frees the tables, empties the ring and resets the stream state.
void LOA_Close();
void LOA_AddPendingRefTo(uint32_t key, void *destination, LOA_tdpfnv_Store store, LOA_tdpfnp_Callback callback,
                         uint8_t flags);
// A destination that is a pointer field.
template <typename T>
void LOA_AddPendingRef(uint32_t key, T **destination, LOA_tdpfnp_Callback callback, uint8_t flags) {
    LOA_AddPendingRefTo(
        key, destination,
        [](void *to, void *address) { *static_cast<T **>(to) = static_cast<T *>(address); }, callback, flags);
}
// A destination that is a 32-bit word holding an address.
void LOA_AddPendingRefWord(uint32_t key, uint32_t *destination, LOA_tdpfnp_Callback callback, uint8_t flags);
// A reference with no destination (the callback's work is all that is wanted).
void LOA_AddPendingRefNoDestination(uint32_t key, LOA_tdpfnp_Callback callback, uint8_t flags);
void LOA_Resolve();
// During a callback, the key of the reference being resolved.
uint32_t LOA_GetCurrentRefKey();

// The address recorded for a position, or null.
void *LOA_FindAddress(uint32_t position);
// The same, null unless loader (or code outside a resolve) recorded it: a
// record that two keys reach is never taken for another kind of file.
void *LOA_FindAddressLoadedBy(uint32_t position, LOA_tdpfnp_Callback loader);
void LOA_AddAddress(uint32_t position, void *address);
void LOA_DeleteAddress(void *address);
// The position recorded for an address, or 0xFFFFFFFF.
uint32_t LOA_FindKeyOfAddress(void *address);

struct LOA_tdst_Handle {
    uint32_t ul_RefCount;
    void *p_Object;
    uint32_t ul_Key;
};
constexpr int LOA_C_MaxHandles = 128;

LOA_tdst_Handle *Handle_AcquireByKey(uint32_t key);
LOA_tdst_Handle *Handle_Acquire(void *object);
void Handle_Release(LOA_tdst_Handle *handle);
void Handle_GetObject(LOA_tdst_Handle *handle, void **object);
uint32_t Handle_GetKey(LOA_tdst_Handle *handle);
void Handle_ForgetObject(void *object);
void Handle_ResolveAll();
// Entries in use and the highest index in use (-1 when none).
int Handle_CountInUse();
int Handle_HighestIndex();

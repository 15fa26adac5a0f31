// Maps and submaps: the descriptor lists of the two maps files, the two sets
// (the map and the map fix), each with a main and a localised half, their
// submaps and the language reload. A map block is read whole into engine
// memory and checked; its header becomes a native record, its events stay in
// the block (their addresses are event handles).
#include "sound/library/SNDmaps.h"

#include "sound/library/SNDbank.h"
#include "sound/library/SNDbytes.h"
#include "sound/library/SNDerror.h"
#include "sound/library/SNDevent.h"
#include "sound/library/SNDfiles.h"
#include "sound/library/SNDplatform.h"
#include "sound/library/SNDproject.h"
#include "sound/library/SNDres.h"
#include "sound/library/SNDthread.h"

#include "sound/sound_interface.h"

#include <cstring>
#include <initializer_list>

namespace {

// Stands for no map, no submap and an empty resource reference. It must differ from -1, which is a
// real submap id, that of the submap fix.
constexpr int32_t kNone = -2;
constexpr int32_t kSubMapFix = -1;
// The size of the name field in a stored descriptor, terminator included, so a name has at most 35
// characters.
constexpr uint32_t kNameSize = 36;

// Native copy of one stored map descriptor. ReadList has checked that offset and size lie inside
// the maps file and that the name is terminated.
struct Descriptor {
    int32_t l_Fix;
    int32_t l_MapId;
    uint32_t ul_Offset;
    uint32_t ul_Size;
    char sz_Name[kNameSize];
};

// b_Loaded tells a list that was read and is empty from one not read yet; FindDescriptor reads the
// file only for the latter.
struct DescriptorList {
    int32_t b_Loaded;
    Descriptor *p_Descriptors;
    uint32_t ul_Count;
};

// The checked arrays of a map block.
struct MapBlock {
    // These pointers lead into the block and own nothing, so they end with it. The events are not
    // const because loading and unloading change them in place.
    SoundEvent *p_Events;
    uint32_t ul_EventCount;
    const uint8_t *p_Stored;
    uint32_t ul_ResourceCount;
    const uint8_t *p_SubMaps;
    uint32_t ul_SubMapCount;
    const uint8_t *p_Data;
    uint32_t ul_DataSize;
};

// Owns the array and the memory of each sub-block in it; FreeSubBlocks gives both back.
struct SubBlockList {
    SND_tdstSubBlock *p_List;
    uint32_t ul_Count;
};

// One loaded map block with its records and submaps. The submap fix and one ordinary submap can be
// loaded side by side, so each has its own state and its own sub-block list.
struct Half {
    int32_t l_MapId;
    int32_t l_SubMapId;
    int32_t b_SubMapFix;
    uint8_t *p_Block; // null when no map is loaded
    uint32_t ul_BlockSize;
    // Set when the caller supplied the block's memory. It decides, with the keepMemory argument of
    // the unload, whether FreeBlock frees it.
    int32_t b_CallerMemory;
    MapBlock st_Map;
    SoundResource *p_Resources;
    SubBlockList st_FixBlocks;
    SubBlockList st_SubBlocks;
};

struct MapLayer {
    Half ast_Half[2][2]; // [set: 0 map, 1 map fix][half: 0 main, 1 localised]
    DescriptorList ast_Lists[2];
    // Set by LoadMap only after both halves and the submap fix are in, unlike p_Block, which is
    // set as soon as one half is loaded.
    int32_t b_MapLoaded, b_FixLoaded;
    char sz_Map[kNameSize], sz_Fix[kNameSize];
    int32_t b_Started;
    int32_t b_Localised;
};
MapLayer g_Maps;

// Loops over halves use this, so data that is not localised never touches half 1.
int32_t HalfCount() { return g_Maps.b_Localised ? 2 : 1; }

// Returns false so that a caller can report and fail in one statement, as in ok = Fail(...).
bool Fail(int32_t code, const char *text) {
    SND_fn_vDisplayError(code, text);
    return false;
}

uint32_t MapWord(const uint8_t *base, uint32_t offset) { return uint32_t(SND_fn_lStoredWordSnd(base, offset)); }

// Looks for the zero within the field only, so that later string calls on the name cannot run past
// its end.
bool Terminated(const uint8_t *field, uint32_t size) { return std::memchr(field, 0, size) != nullptr; }

// The maps file of a half; its fixed name always fits, so only the open can fail.
SND_tdhFile OpenMaps(int32_t half, bool submap) {
    char path[SND_C_PathSize], name[] = "MAPS.?MX";
    // Position 5 becomes S for the main file or L for the localised one, and the platform
    // character replaces the last letter. The main file is thus MAPS.SM followed by that
    // character.
    name[5] = half ? 'L' : 'S';
    SNDITF_GetPlatformCharacter(&name[7]);
    SND_fn_vResolveFileName(name, path, sizeof path);
    SND_tdhFile file = SND_fn_hOpenFileReadSnd(path);
    if (file == SND_C_InvalidFile)
        SND_fn_vDisplayError(12, submap ? "ERROR: Cannot open maps file." : SND_fn_szFormatStringSnd("ERROR: Cannot open maps file %s.", path));
    return file;
}

// Seeks to the end for the size, then back to the start, where ReadList reads the header next.
uint32_t FileSize(SND_tdhFile file) {
    uint32_t size = SND_fn_ulSeekFileSnd(file, 0, 2);
    SND_fn_ulSeekFileSnd(file, 0, 0);
    return size;
}

bool ReadAt(SND_tdhFile file, uint32_t offset, uint32_t count, void *out) {
    // The seek takes a signed offset, so one above INT32_MAX is refused before the conversion
    // could turn it negative. A short read fails as well.
    return offset <= INT32_MAX && SND_fn_ulSeekFileSnd(file, int32_t(offset), 0) == offset &&
           SND_fn_ulReadFileSnd(file, count, out) == count;
}

// Clearing b_Loaded makes the next FindDescriptor read the file again. Descriptor pointers handed
// out before are invalid from here on.
void FreeList(DescriptorList &list) {
    SND_fn_vFreeSnd(list.p_Descriptors);
    list = {};
}

void FreeLists() {
    FreeList(g_Maps.ast_Lists[0]);
    FreeList(g_Maps.ast_Lists[1]);
}

// Reads and checks the whole descriptor table of one half. Failures end up in the shared clean-up
// below, and the list is filled only when every descriptor passed.
bool ReadList(int32_t half) {
    DescriptorList &list = g_Maps.ast_Lists[half];
    SND_tdhFile file = OpenMaps(half, false);
    if (file == SND_C_InvalidFile) return false;
    uint32_t size = FileSize(file);
    uint8_t header[SND_C_MapsHeaderSize];
    bool ok = false;
    uint8_t *stored = nullptr;
    // The header holds the data version at byte 0, the table's offset at 4 and its count at 8. The
    // table must fit in the file before its count is used for an allocation, so a corrupt count
    // cannot ask for a huge or wrapped size.
    if (SND_fn_ulReadFileSnd(file, sizeof header, header) != sizeof header)
        SND_fn_vDisplayError(13, SND_fn_szFormatStringSnd("ERROR: Error reading, project file is corrupted %s.", "MAPS"));
    else if (int32_t(MapWord(header, 0)) != SND_fn_lDataVersionSnd())
        Fail(13, "ERROR: Invalid Maps BigFile version number.");
    else if (!SND_fn_bRangeInsideSnd(MapWord(header, 4), MapWord(header, 8), SND_C_MapDescriptorSize, size))
        Fail(13, "ERROR: Maps file is corrupted.");
    else if (MapWord(header, 8) && !(stored = static_cast<uint8_t *>(SND_fn_pvMallocSnd_Real(MapWord(header, 8) * SND_C_MapDescriptorSize, nullptr))))
        Fail(10, "ERROR: Cannot get maps descriptors, memory allocation failed.");
    else if (stored && !ReadAt(file, MapWord(header, 4), MapWord(header, 8) * SND_C_MapDescriptorSize, stored))
        Fail(13, "ERROR: Error reading, project file is corrupted.");
    else
        ok = true;
    // After a failure the header may be unread or wrong, so its count is not used.
    uint32_t count = ok ? MapWord(header, 8) : 0;
    auto *descriptors = count ? static_cast<Descriptor *>(SND_fn_pvMallocSnd_Real(count * sizeof(Descriptor), nullptr)) : nullptr;
    if (count && !descriptors) ok = Fail(10, "ERROR: Cannot get maps descriptors, memory allocation failed.");
    for (uint32_t i = 0; ok && i < count; ++i) {
        const uint8_t *at = stored + i * SND_C_MapDescriptorSize;
        // The name follows four 32-bit words, hence byte 16.
        if (!Terminated(at + 16, kNameSize)) {
            ok = Fail(13, "ERROR: Maps file is corrupted.");
            break;
        }
        descriptors[i] = {int32_t(MapWord(at, 0)), int32_t(MapWord(at, 4)), MapWord(at, 8), MapWord(at, 12), {}};
        std::memcpy(descriptors[i].sz_Name, at + 16, kNameSize);
        // The map's block must lie inside the file, so LoadHalf can later trust the size it
        // allocates. A failure clears ok, which also ends the loop.
        if (!SND_fn_bRangeInsideSnd(descriptors[i].ul_Offset, 1, descriptors[i].ul_Size, size))
            ok = Fail(13, "ERROR: Maps file is corrupted.");
    }
    // The stored table is only a source for the native copies and goes in either case.
    SND_fn_vFreeSnd(stored);
    SND_fn_vCloseFileSnd(file);
    if (!ok) {
        SND_fn_vFreeSnd(descriptors);
        // Leaves b_Loaded at 0, so the next lookup tries the file again.
        list = {};
        return false;
    }
    list = {1, descriptors, count};
    return true;
}

// Reads the list on first use, then compares names without regard to case. The result points into
// the list and lasts until FreeLists, which is why LoadMap and SND_fn_bUnLoadMapSnd copy what they
// find.
const Descriptor *FindDescriptor(int32_t half, const char *name) {
    DescriptorList &list = g_Maps.ast_Lists[half];
    if (!list.b_Loaded && !ReadList(half)) {
        SND_fn_vDisplayError(8, "ERROR: Cannot get Map description, Maps description list is invalid.");
        return nullptr;
    }
    for (uint32_t i = 0; i < list.ul_Count; ++i)
        if (SND_fn_lStriCmp(list.p_Descriptors[i].sz_Name, name) == 0) return &list.p_Descriptors[i];
    return nullptr;
}

// The arrays of a block, each inside it; false for a block that lies about them.
bool ParseBlock(uint8_t *block, uint32_t size, MapBlock &out) {
    // The header must be complete before any of its words is read.
    if (size < SND_C_MapBlockHeaderSize) return false;
    out = {};
    // The header stores each array as an offset word followed by a count word. A count below 1
    // becomes an empty array with a null pointer. The pointers made here are unchecked and must
    // not be followed until the tests below have passed.
    auto array = [&](uint32_t byte, uint32_t &count) -> uint8_t * {
        int32_t stored = int32_t(MapWord(block, byte + 4));
        count = stored < 1 ? 0 : uint32_t(stored);
        return count ? block + MapWord(block, byte) : nullptr;
    };
    out.p_Events = reinterpret_cast<SoundEvent *>(array(4, out.ul_EventCount));
    out.p_Stored = array(12, out.ul_ResourceCount);
    out.p_SubMaps = array(20, out.ul_SubMapCount);
    out.ul_DataSize = MapWord(block, 32);
    out.p_Data = out.ul_DataSize ? block + MapWord(block, 28) : nullptr;
    // An empty array passes whatever its offset says. Others must start on a multiple of 4, since
    // the events are used in place as structures, and must end inside the block.
    auto inside = [&](uint32_t byte, uint32_t count, uint32_t recordSize) {
        return count == 0 || (MapWord(block, byte) % 4 == 0 && SND_fn_bRangeInsideSnd(MapWord(block, byte), count, recordSize, size));
    };
    // The data area has a size in bytes instead of a record count, so it is checked as one record
    // of that size.
    if (!inside(4, out.ul_EventCount, SND_C_EventSize) || !inside(12, out.ul_ResourceCount, SND_C_StoredResourceSize) ||
        !inside(20, out.ul_SubMapCount, SND_C_SubMapEntrySize) || !inside(28, out.ul_DataSize ? 1 : 0, out.ul_DataSize))
        return false;
    // Each submap entry has two arrays of its own: resource references at byte 4 and sub-block
    // descriptors at byte 12. Checking them here lets the submap code follow their offsets without
    // testing them again.
    for (uint32_t i = 0; i < out.ul_SubMapCount; ++i) {
        const uint8_t *entry = out.p_SubMaps + i * SND_C_SubMapEntrySize;
        for (uint32_t byte : {4u, 12u}) {
            int32_t count = int32_t(MapWord(entry, byte + 4));
            uint32_t recordSize = byte == 4 ? SND_C_ResourceReferenceSize : SND_C_SubBlockDescriptorSize;
            if (count >= 1 && !SND_fn_bRangeInsideSnd(MapWord(entry, byte), uint32_t(count), recordSize, size)) return false;
        }
    }
    return true;
}

// Bit 31 gives the set, bit 30 the half and the low bits the index: index 5 of the localised map
// fix is 0xC0000005. RecordOf takes such an id apart again.
uint32_t EncodedId(int32_t set, int32_t half, uint32_t index) {
    return (set ? 0x80000000u : 0) | (half ? 0x40000000u : 0) | index;
}

void ResourceError(uint32_t id) {
    // The upper 16 bits, with the set and half bits in them, are shown as the group: 0x40000003 is
    // reported as resource 3 of group 16384.
    SND_fn_vDisplayError(8, SND_fn_szFormatStringSnd("ERROR: Resource %d from the group %d cannot be loaded.", int32_t(id & 0xFFFF),
                                                     int32_t(id >> 16)));
}

// The kinds the map load loads at once: all but in-memory samples.
bool LoadedWithMap(const uint8_t *stored) {
    // Word 4 of a stored resource is its kind. A sample counts as loaded with the map only if word
    // 36 is not zero; the other samples wait for a submap that brings their data.
    int32_t kind = SND_fn_lStoredWordSnd(stored, 4);
    return kind != TYPE_SAMPLE || SND_fn_lStoredWordSnd(stored, 36) != 0;
}

// Frees nothing, so the block and the records must have been given back first. The submap fields
// are not reset here.
void ClearHalf(Half &half) {
    half.p_Block = nullptr;
    half.ul_BlockSize = 0;
    half.b_CallerMemory = 0;
    half.st_Map = {};
    half.p_Resources = nullptr;
    half.l_MapId = kNone;
}

void FreeBlock(Half &half, int32_t keepMemory) {
    // Memory from the caller survives only if the unload asks to keep it; otherwise the library
    // frees it like its own.
    if (!half.b_CallerMemory || !keepMemory) SND_fn_vFreeSnd(half.p_Block);
}

// Works in local variables until the file is read, the block checked and the records allocated,
// and only then fills the half. A failure before that leaves the half as empty as it was.
bool LoadHalf(const Descriptor *descriptor, int32_t halfIndex, uint8_t *memory, uint32_t memorySize) {
    if (!descriptor) return Fail(8, "ERROR: Cannot find map in project.");
    int32_t set = descriptor->l_Fix ? 1 : 0;
    Half &half = g_Maps.ast_Half[set][halfIndex];
    // A set's half holds one block at a time, so another map must be unloaded first.
    if (half.p_Block) return Fail(8, set ? "ERROR: Map fix is already loaded." : "ERROR: A map is already loaded, cannot load more than one map at a time.");
    uint32_t size = descriptor->ul_Size;
    bool caller = memory != nullptr;
    // The caller's buffer must match the block's size exactly; a larger one is refused too.
    if (caller && memorySize != size) return Fail(10, "ERROR: Cannot allocate sufficient memory to load map descriptor.");
    // An empty block still asks for one byte, so that null can only mean a lack of memory.
    // ParseBlock then refuses the block because it is smaller than the header.
    uint8_t *block = caller ? memory : static_cast<uint8_t *>(SND_fn_pvMallocSnd_Real(size ? size : 1, nullptr));
    if (!block) return Fail(10, "ERROR: Cannot allocate sufficient memory to load map descriptor.");
    SND_tdhFile file = OpenMaps(halfIndex, false);
    MapBlock map{};
    SoundResource *resources = nullptr;
    bool ok = file != SND_C_InvalidFile;
    if (ok && (!ReadAt(file, descriptor->ul_Offset, size, block) || !ParseBlock(block, size, map)))
        ok = Fail(13, "ERROR: Maps file is corrupted.");
    // A map without resources keeps a null record array, which RecordOf treats as having no
    // records.
    if (ok && map.ul_ResourceCount && !(resources = SND_fn_pstAllocResourcesSnd(map.ul_ResourceCount)))
        ok = Fail(10, "ERROR: Cannot load map information, memory allocation failed.");
    if (file != SND_C_InvalidFile) SND_fn_vCloseFileSnd(file);
    if (!ok) {
        // On failure a buffer from the caller stays with the caller.
        if (!caller) SND_fn_vFreeSnd(block);
        return false;
    }
    // Every record gets its id now, including the samples whose data comes later with a submap.
    for (uint32_t i = 0; i < map.ul_ResourceCount; ++i)
        resources[i].st_Header.l_Id = SND_fn_lStoredWordSnd(map.p_Stored + i * SND_C_StoredResourceSize, 0);
    half.p_Block = block;
    half.ul_BlockSize = size;
    half.b_CallerMemory = caller;
    half.st_Map = map;
    half.p_Resources = resources;
    // The events are prepared where they lie in the block, with the map's data area at hand.
    for (uint32_t i = 0; i < map.ul_EventCount; ++i) SND_fn_bInitBinEventSnd(&map.p_Events[i], map.p_Data, map.ul_DataSize);
    for (uint32_t i = 0; i < map.ul_ResourceCount; ++i) {
        const uint8_t *stored = map.p_Stored + i * SND_C_StoredResourceSize;
        if (!LoadedWithMap(stored)) continue;
        // No sample data is passed; what these resources need comes from the stored record and the
        // map's data area.
        SND_tdstResourceSource source = {stored, nullptr, 0, map.p_Data, map.ul_DataSize};
        // A resource that fails is reported, but the map still counts as loaded.
        if (!SND_fn_bLoadResSnd(&source, &resources[i])) ResourceError(EncodedId(set, halfIndex, i));
    }
    half.l_MapId = descriptor->l_MapId;
    return true;
}

// With onlyWithMap the samples that belong to submaps are skipped; StopSubMap deals with those.
void StopRecords(Half &half, bool onlyWithMap) {
    for (uint32_t i = 0; i < half.st_Map.ul_ResourceCount; ++i)
        if (half.p_Resources[i].st_Header.l_Loaded &&
            (!onlyWithMap || LoadedWithMap(half.st_Map.p_Stored + i * SND_C_StoredResourceSize)))
            SND_fn_vStopBeforeUnLoadResSnd(&half.p_Resources[i]);
}

bool UnloadHalf(const Descriptor *descriptor, int32_t halfIndex, int32_t keepMemory) {
    if (!descriptor) return Fail(8, "ERROR: Cannot find map in project.");
    int32_t set = descriptor->l_Fix ? 1 : 0;
    Half &half = g_Maps.ast_Half[set][halfIndex];
    // Asking for a map that is not loaded is an error while the map fix is loaded in this half.
    // With nothing loaded in either set the next line treats it as done.
    if (g_Maps.ast_Half[1][halfIndex].p_Block && !half.p_Block) return Fail(8, "ERROR: Can't unload Map, map Id specified is invalid.");
    if (!half.p_Block) return true;
    // Sounds are stopped while their records and the block still exist.
    StopRecords(half, true);
    // The events live in the block, so they are marked as not loaded before its memory is freed or
    // handed back to the caller.
    for (uint32_t i = 0; i < half.st_Map.ul_EventCount; ++i)
        SND_fn_vSetEventWordSnd(&half.st_Map.p_Events[i], SND_C_EventLoaded, 0);
    // Records still loaded give their renderer data back before they go.
    for (uint32_t i = 0; i < half.st_Map.ul_ResourceCount; ++i)
        if (half.p_Resources[i].st_Header.l_Kind) SND_fn_vUnLoadResBinarySnd(&half.p_Resources[i]);
    // Block and records are freed before ClearHalf, which forgets both pointers and the flag that
    // says whose memory the block is.
    FreeBlock(half, keepMemory);
    SND_fn_vFreeSnd(half.p_Resources);
    ClearHalf(half);
    return true;
}

// An unloaded half has a submap count of 0, so the search then ends with null.
const uint8_t *FindSubMap(const Half &half, int32_t id) {
    for (uint32_t i = 0; i < half.st_Map.ul_SubMapCount; ++i) {
        const uint8_t *entry = half.st_Map.p_SubMaps + i * SND_C_SubMapEntrySize;
        if (int32_t(MapWord(entry, 0)) == id) return entry;
    }
    return nullptr;
}

// A negative count means empty, as in ParseBlock.
int32_t ArrayCount(const uint8_t *entry, uint32_t byte) {
    int32_t count = int32_t(MapWord(entry, byte + 4));
    return count < 1 ? 0 : count;
}

// The offset in the entry counts from the start of the block, not from the entry. The caller keeps
// i below ArrayCount(entry, 4).
const uint8_t *Reference(const Half &half, const uint8_t *entry, int32_t i) {
    return half.p_Block + MapWord(entry, 4) + uint32_t(i) * SND_C_ResourceReferenceSize;
}

// The memory record and the stored record an id names; null when there are none.
SoundResource *RecordOf(uint32_t id, const uint8_t **stored) {
    // Undoes EncodedId: 0x80000007 is record 7 of the main half of the map fix. Bits 16 to 29 are
    // ignored. A half that is not loaded has no records and gives null.
    Half &half = g_Maps.ast_Half[id >> 31][(id >> 30) & 1];
    uint32_t index = id & 0xFFFF;
    if (!half.p_Resources || index >= half.st_Map.ul_ResourceCount) return nullptr;
    if (stored) *stored = half.st_Map.p_Stored + index * SND_C_StoredResourceSize;
    return &half.p_Resources[index];
}

// Also used for a list that was only partly read. Entries without memory are passed on with their
// null pointer.
void FreeSubBlocks(SubBlockList &list) {
    for (uint32_t i = 0; list.p_List && i < list.ul_Count; ++i)
        SND_fn_vFreeSubBlockSnd(list.p_List[i].p_Memory, list.p_List[i].l_Id);
    SND_fn_vFreeSnd(list.p_List);
    list = {};
}

// Allocates and reads the sub-blocks of one submap. It gives a complete list or, after freeing
// what it had, an empty one.
bool ReadSubBlocks(Half &half, int32_t halfIndex, const uint8_t *entry, SubBlockList &list) {
    uint32_t count = uint32_t(ArrayCount(entry, 12));
    list = {};
    // A submap without sub-blocks succeeds and never opens the maps file.
    if (count == 0) return true;
    list.p_List = static_cast<SND_tdstSubBlock *>(SND_fn_pvMallocSnd_Real(count * sizeof(SND_tdstSubBlock), nullptr));
    if (!list.p_List) return Fail(10, "ERROR: Allocation problem.");
    // Zeroed because a failure halfway frees the whole list, and the entries not reached yet must
    // then hold null.
    std::memset(list.p_List, 0, count * sizeof(SND_tdstSubBlock));
    list.ul_Count = count;
    SND_tdhFile file = SND_C_InvalidFile;
    uint32_t fileSize = 0;
    bool ok = true;
    for (uint32_t i = 0; ok && i < count; ++i) {
        const uint8_t *descriptor = half.p_Block + MapWord(entry, 12) + i * SND_C_SubBlockDescriptorSize;
        int32_t id = int32_t(MapWord(descriptor, 0));
        uint32_t memorySize = MapWord(descriptor, 4), readCount = MapWord(descriptor, 8), offset = MapWord(descriptor, 12);
        SND_tdstSubBlock &subBlock = list.p_List[i];
        // The id is stored before the allocation because the memory is later freed by pointer and
        // id together.
        subBlock = {id, memorySize, nullptr};
        // Less may be read than is allocated, but reading more would write past the sub-block's
        // memory.
        if (readCount > memorySize) {
            ok = Fail(13, "ERROR: Maps file is corrupted.");
            break;
        }
        if (!(subBlock.p_Memory = SND_fn_pAllocSubBlockSnd(memorySize, id))) {
            ok = Fail(10, "ERROR: Cannot load submap, memory allocation failed.");
            break;
        }
        // Opened at the first sub-block that needs it and shared by the rest of the loop.
        if (file == SND_C_InvalidFile) {
            file = OpenMaps(halfIndex, true);
            if (file == SND_C_InvalidFile) {
                ok = false;
                break;
            }
            fileSize = FileSize(file);
        }
        if (!SND_fn_bRangeInsideSnd(offset, 1, readCount, fileSize) || SND_fn_ulSeekFileSnd(file, int32_t(offset), 0) != offset ||
            !SND_fn_bReadSubBlockSnd(file, readCount, subBlock.p_Memory, id))
            ok = Fail(13, "ERROR: Maps file is corrupted.");
    }
    if (file != SND_C_InvalidFile) SND_fn_vCloseFileSnd(file);
    if (!ok) FreeSubBlocks(list);
    return ok;
}

// Loads the resources a submap refers to, with sample data from its sub-blocks. A faulty reference
// is reported and skipped, so one of them does not fail the submap.
void LoadReferences(Half &half, const uint8_t *entry, const SubBlockList &list) {
    for (int32_t i = 0; i < ArrayCount(entry, 4); ++i) {
        const uint8_t *reference = Reference(half, entry, i);
        uint32_t id = MapWord(reference, 0), offset = MapWord(reference, 4);
        if (int32_t(id) == kNone) continue;
        const uint8_t *stored = nullptr;
        SoundResource *record = RecordOf(id, &stored);
        if (!record) {
            SND_fn_vDisplayError(8, "ERROR: Cannot find block resource memory");
            SND_fn_vDisplayError(8, "ERROR: Cannot find block resource disk");
            continue;
        }
        int32_t kind = SND_fn_lStoredWordSnd(stored, 4);
        // Only samples and multitracks take their data from a sub-block; the other kinds are
        // passed over.
        if (kind != TYPE_SAMPLE && kind != TYPE_MULTITRACK) continue;
        int32_t subBlockId = SND_fn_lGetResSubBlockIdSnd(stored);
        const SND_tdstSubBlock *subBlock = nullptr;
        // The stored record names its sub-block by id, not by position, so the list is searched.
        for (uint32_t b = 0; b < list.ul_Count; ++b)
            if (list.p_List[b].l_Id == subBlockId) {
                subBlock = &list.p_List[b];
                break;
            }
        if (!subBlock) {
            SND_fn_vDisplayError(8, "ERROR: Cannot find SubBlock in SubMap list.");
            continue;
        }
        // The id may name a record of another half or set than the one being loaded, so the data
        // area must come from the half that owns the record.
        Half &owner = g_Maps.ast_Half[id >> 31][(id >> 30) & 1];
        SND_tdstResourceSource source = {stored, nullptr, 0, owner.st_Map.p_Data, owner.st_Map.ul_DataSize};
        // The data runs from the offset to the end of the sub-block: offset 1024 in 4096 bytes
        // leaves 3072. An offset past the end would wrap that subtraction, so the source then
        // keeps its null pointer and size 0.
        if (offset <= subBlock->ul_Size) {
            source.p_SampleData = subBlock->p_Memory + offset;
            source.ul_SampleDataSize = subBlock->ul_Size - offset;
        }
        if (!SND_fn_bLoadResSnd(&source, record)) ResourceError(id);
    }
}

bool LoadSubMapHalf(int32_t id, int32_t set, int32_t halfIndex) {
    Half &half = g_Maps.ast_Half[set][halfIndex];
    if (id == kSubMapFix && half.b_SubMapFix) return Fail(8, "ERROR: Submap fix of map already loaded.");
    // Holds for the submap fix too, so the fix has to be loaded before an ordinary submap.
    if (half.l_SubMapId != kNone) return Fail(8, "ERROR: A SubMap is already loaded.");
    if (!half.p_Block) return Fail(8, "ERROR: Invalid Map header.");
    const uint8_t *entry = FindSubMap(half, id);
    if (!entry) return Fail(8, "ERROR: Cannot find SubMap.");
    SubBlockList &list = id == kSubMapFix ? half.st_FixBlocks : half.st_SubBlocks;
    if (!ReadSubBlocks(half, halfIndex, entry, list)) return false;
    LoadReferences(half, entry, list);
    // Sub-block 2 is needed only while the references are loaded and is freed right after. Its
    // pointer is cleared so that FreeSubBlocks does not free it a second time; the entry itself
    // stays in the list.
    for (uint32_t i = 0; i < list.ul_Count; ++i)
        if (list.p_List[i].l_Id == 2) {
            SND_fn_vFreeSubBlockSnd(list.p_List[i].p_Memory, 2);
            list.p_List[i].p_Memory = nullptr;
        }
    if (id == kSubMapFix) half.b_SubMapFix = 1;
    else half.l_SubMapId = id;
    return true;
}

// Mirrors LoadSubMapHalf. The map's block must still be loaded, because the submap's references
// are read from it.
bool UnloadSubMapHalf(int32_t id, int32_t set, int32_t halfIndex) {
    Half &half = g_Maps.ast_Half[set][halfIndex];
    if (id == kSubMapFix) {
        // The fix is the last submap to go, as it was the first to be loaded.
        if (half.b_SubMapFix && half.l_SubMapId != kNone) return Fail(8, "ERROR: Can't unload SubMapFix because another SubMap is loaded.");
    } else if (id == kNone) {
        return Fail(8, "ERROR: Can't unload SubMap, SubMap Id specified is invalid.");
    } else if (id != half.l_SubMapId) {
        return Fail(8, half.l_SubMapId == kNone ? "ERROR: Can't unload SubMap, there's no SubMap currently loaded."
                                                : "ERROR: Can't unload SubMap, another SubMap is loaded.");
    }
    if (!half.p_Block) return Fail(8, "ERROR: Invalid Map header.");
    const uint8_t *entry = FindSubMap(half, id);
    if (!entry) return Fail(8, "ERROR: Cannot find SubMap.");
    // The sounds that use this memory must have stopped by now; SND_fn_bUnLoadSubMapSnd sees to
    // that before it calls here.
    FreeSubBlocks(id == kSubMapFix ? half.st_FixBlocks : half.st_SubBlocks);
    bool result = true;
    for (int32_t i = 0; i < ArrayCount(entry, 4); ++i) {
        uint32_t resourceId = MapWord(Reference(half, entry, i), 0);
        if (int32_t(resourceId) == kNone) continue;
        const uint8_t *stored = nullptr;
        SoundResource *record = RecordOf(resourceId, &stored);
        if (!record) continue;
        int32_t kind = SND_fn_lStoredWordSnd(stored, 4);
        if (kind != TYPE_SAMPLE && kind != TYPE_MULTITRACK) continue;
        // A record that never loaded, for instance after an error in LoadReferences, is reported
        // and makes the result false, but the loop goes on to unload the others.
        if (record->st_Header.l_Loaded) {
            SND_fn_vUnLoadResBinarySnd(record);
        } else {
            SND_fn_vDisplayError(8, SND_fn_szFormatStringSnd("ERROR: Can't unload resource %d from %d group which is not loaded.",
                                                             int32_t(resourceId & 0xFFFF), int32_t(resourceId >> 16)));
            result = false;
        }
    }
    // The submap counts as unloaded even when the result is false, because its sub-blocks are
    // already gone.
    if (id == kSubMapFix) half.b_SubMapFix = 0;
    else half.l_SubMapId = kNone;
    return result;
}

// Stops the sounds of the loaded records that a submap refers to, without unloading anything.
void StopSubMap(Half &half, int32_t id, bool report) {
    if (!half.p_Block) {
        if (report) SND_fn_vDisplayError(8, "ERROR: Cannot stop sounds of SubMap, invalid Map header.");
        return;
    }
    const uint8_t *entry = FindSubMap(half, id);
    if (!entry) {
        if (report) SND_fn_vDisplayError(8, "ERROR: Cannot stop sounds of SubMap, SubMap not found.");
        return;
    }
    for (int32_t i = 0; i < ArrayCount(entry, 4); ++i) {
        SoundResource *record = RecordOf(MapWord(Reference(half, entry, i), 0), nullptr);
        if (record && record->st_Header.l_Loaded) SND_fn_vStopBeforeUnLoadResSnd(record);
    }
}

// The submaps are stopped first, then the resources loaded with the map, which covers both groups
// that LoadedWithMap separates.
void StopHalf(Half &half) {
    if (!half.p_Block) return;
    if (half.l_SubMapId != kNone) StopSubMap(half, half.l_SubMapId, true);
    if (half.b_SubMapFix) StopSubMap(half, kSubMapFix, true);
    StopRecords(half, true);
}

void StopSet(int32_t set) {
    for (int32_t h = 0; h < HalfCount(); ++h) StopHalf(g_Maps.ast_Half[set][h]);
    // Called once, after the stops of all halves have been issued.
    SND_fn_vSynchroSound();
}

bool Started() {
    if (g_Maps.b_Started) return true;
    return Fail(8, "ERROR: Project has not been initialized yet.");
}

// The descriptors of a name in the main and (localised data) the localised list.
bool FindBoth(const char *name, const Descriptor *found[2]) {
    // Stays null for data that is not localised; the callers then use an empty descriptor for the
    // second half.
    found[1] = nullptr;
    if (!(found[0] = FindDescriptor(0, name))) {
        // Dropping both lists makes the next attempt read the files again instead of searching the
        // same tables.
        FreeLists();
        return Fail(8, "ERROR: Cannot load map, can't find map in Maps BigFile.");
    }
    if (g_Maps.b_Localised && !(found[1] = FindDescriptor(1, name))) {
        FreeLists();
        return Fail(8, "ERROR: Cannot load map, can't find map in localised Maps BigFile.");
    }
    return true;
}

// Finds the map, makes room for it, loads its halves and its submap fix, and undoes the finished
// steps if a later one fails.
bool LoadMap(const char *name, uint8_t *mainMemory, uint32_t mainSize, uint8_t *localMemory, uint32_t localSize) {
    const Descriptor *found[2];
    if (!FindBoth(name, found)) return false;
    // Copied by value because unloading the current map below can free the lists these pointers
    // lead into.
    Descriptor main = *found[0];
    Descriptor local = found[1] ? *found[1] : Descriptor{};
    int32_t set = main.l_Fix ? 1 : 0;
    if (set) {
        // A map fix that is already loaded counts as success, and the caller's memory is not used.
        if (g_Maps.b_FixLoaded) return true;
        // The fix must be loaded before any map and, as SND_fn_bUnLoadMapFixSnd demands, unloaded
        // after it.
        if (g_Maps.b_MapLoaded) return Fail(8, "ERROR: Cannot load Map Fix, another Map is already loaded.");
    } else if (g_Maps.b_MapLoaded) {
        // The current map asked for again is left in place; another one replaces it.
        if (SND_fn_lStriCmp(g_Maps.sz_Map, name) == 0) return true;
        if (!SND_fn_bUnLoadCurrentMapSnd()) return Fail(8, "ERROR: Cannot unload current Map.");
    }
    if (!LoadHalf(&main, 0, mainMemory, mainSize)) return false;
    if (g_Maps.b_Localised && !LoadHalf(&local, 1, localMemory, localSize)) {
        // The last argument keeps a buffer that came from the caller, so after a failure the
        // caller still owns it.
        UnloadHalf(&main, 0, mainMemory != nullptr);
        return false;
    }
    // If the main half has a submap with id -1, it is loaded together with the map, and its
    // failure undoes the map.
    if (FindSubMap(g_Maps.ast_Half[set][0], kSubMapFix) && !SND_fn_bLoadSubMapSnd(kSubMapFix, set)) {
        UnloadHalf(&main, 0, mainMemory != nullptr);
        if (g_Maps.b_Localised) UnloadHalf(&local, 1, localMemory != nullptr);
        return false;
    }
    char *slot = set ? g_Maps.sz_Fix : g_Maps.sz_Map;
    // The name is remembered because the current map is later unloaded by name.
    SND_fn_vStrncpy(slot, name, kNameSize);
    (set ? g_Maps.b_FixLoaded : g_Maps.b_MapLoaded) = 1;
    return true;
}

} // namespace

int32_t SND_fn_bInitMapsSnd() {
    for (auto &set : g_Maps.ast_Half)
        for (Half &half : set) {
            half = {};
            // Zero would pass for a loaded map or submap with id 0, so both ids need the explicit
            // none value.
            half.l_MapId = half.l_SubMapId = kNone;
        }
    g_Maps.ast_Lists[0] = g_Maps.ast_Lists[1] = {};
    g_Maps.b_MapLoaded = g_Maps.b_FixLoaded = 0;
    g_Maps.sz_Map[0] = g_Maps.sz_Fix[0] = 0;
    // Decides for every later call whether there is a second half, so the project must be known
    // before this runs.
    g_Maps.b_Localised = SND_fn_bIsProjectLocalisedSnd();
    g_Maps.b_Started = 1;
    return 1;
}

int32_t SND_fn_bDesInitMapsSnd() {
    if (!g_Maps.b_Started) return Fail(8, "ERROR: Cannot unload project, project has not been initialized yet.");
    int32_t result = 1;
    if (g_Maps.b_MapLoaded && !SND_fn_bUnLoadCurrentMapSnd()) result = Fail(8, "ERROR: Error while unloading current map.");
    // The map fix goes after the map and only if that worked, since it cannot be unloaded while a
    // map is loaded.
    if (result && g_Maps.b_FixLoaded) result = SND_fn_bUnLoadMapFixSnd(0);
    FreeLists();
    // Cleared last, because SND_fn_bUnLoadMapSnd refuses to work once it is 0. It is cleared even
    // when an unload failed.
    g_Maps.b_Started = 0;
    return result;
}

int32_t SND_fn_bLoadMapSnd(const char *name, uint8_t *mainMemory, uint32_t mainSize, uint8_t *localMemory, uint32_t localSize) {
    if (!Started()) return 0;
    // Loading anything but the fix silences the current map first, also when that same map is
    // asked for again.
    if (SND_fn_lStriCmp(name, "Fix") != 0 && g_Maps.b_MapLoaded) StopSet(0);
    if (LoadMap(name, mainMemory, mainSize, localMemory, localSize)) return 1;
    // After a failure the descriptor lists are read afresh at the next attempt.
    FreeLists();
    return 0;
}

int32_t SND_fn_bUnLoadMapSnd(const char *name, int32_t keepMemory) {
    if (!Started()) return 0;
    const Descriptor *found[2];
    if (!FindBoth(name, found)) return 0;
    Descriptor main = *found[0];
    Descriptor local = found[1] ? *found[1] : Descriptor{};
    int32_t set = main.l_Fix ? 1 : 0;
    bool ok = true;
    // The order matters: the ordinary submap, then the submap fix, then the block both are
    // described in. Each step runs even if an earlier one failed, and the result is true only if
    // all succeeded.
    if (g_Maps.ast_Half[set][0].l_SubMapId != kNone) ok &= SND_fn_bUnLoadSubMapSnd(g_Maps.ast_Half[set][0].l_SubMapId, set) != 0;
    if (g_Maps.ast_Half[set][0].b_SubMapFix) ok &= SND_fn_bUnLoadSubMapSnd(kSubMapFix, set) != 0;
    ok &= UnloadHalf(&main, 0, keepMemory);
    if (g_Maps.b_Localised) ok &= UnloadHalf(&local, 1, keepMemory);
    // A map unloaded by name is no longer the current one, so loading it again reads it.
    if (ok) (set ? g_Maps.b_FixLoaded : g_Maps.b_MapLoaded) = 0;
    return ok;
}

int32_t SND_fn_bUnLoadCurrentMapSnd() {
    if (!g_Maps.b_MapLoaded) return 1;
    // Passes 0 for keepMemory, so a block in the caller's memory is freed here as well.
    if (!SND_fn_bUnLoadMapSnd(g_Maps.sz_Map, 0)) return Fail(8, "ERROR: Error while unloading current map.");
    g_Maps.b_MapLoaded = 0;
    return 1;
}

// Having no map fix loaded counts as success, which SND_fn_vReloadMapsSnd relies on.
int32_t SND_fn_bUnLoadMapFixSnd(int32_t keepMemory) {
    if (g_Maps.b_MapLoaded) return Fail(8, "ERROR: Cannot unload Map Fix, Current Map must be unloaded first.");
    if (!g_Maps.b_FixLoaded) return 1;
    if (!SND_fn_bUnLoadMapSnd(g_Maps.sz_Fix, keepMemory)) return Fail(8, "ERROR: Error while unloading map fix.");
    g_Maps.b_FixLoaded = 0;
    return 1;
}

int32_t SND_fn_bLoadSubMapSnd(int32_t id, int32_t set) {
    if (!LoadSubMapHalf(id, set, 0)) return 0;
    if (g_Maps.b_Localised && !LoadSubMapHalf(id, set, 1)) {
        // Both halves must agree on the loaded submap, so the main half is undone when the
        // localised one fails.
        UnloadSubMapHalf(id, set, 0);
        return 0;
    }
    return 1;
}

int32_t SND_fn_bUnLoadSubMapSnd(int32_t id, int32_t set) {
    if (!Started()) return 0;
    // The sounds of both halves are stopped before any memory is freed, since a submap's
    // references may name records of another half.
    for (int32_t h = 0; h < HalfCount(); ++h) StopSubMap(g_Maps.ast_Half[set][h], id, true);
    SND_fn_vSynchroSound();
    // Unloads in the reverse order of the load. The main half is unloaded even if the localised
    // one failed.
    bool ok = !g_Maps.b_Localised || UnloadSubMapHalf(id, set, 1);
    ok &= UnloadSubMapHalf(id, set, 0);
    return ok;
}

int32_t SND_fn_bChangeSubMapSnd(int32_t id) {
    // Held across the whole change, so nothing else that takes the sound lock runs between the
    // unload and the load.
    SND_tdstSoundLock hold;
    int32_t set;
    // The map is preferred; the map fix's submaps can be changed here only while no map is loaded.
    if (g_Maps.b_MapLoaded) set = 0;
    else if (g_Maps.b_FixLoaded) set = 1;
    else return Fail(8, "No map is currenlty loaded; cannot change SubMap.");
    int32_t loaded = g_Maps.ast_Half[set][0].l_SubMapId;
    // Asking for the submap already loaded does nothing, so its sounds play on.
    if (id == loaded && id != kNone) return 1;
    if (loaded != kNone && !SND_fn_bUnLoadSubMapSnd(loaded, set)) return 0;
    return SND_fn_bLoadSubMapSnd(id, set);
}

void SND_fn_vStopAllMapSoundsSnd() {
    StopSet(0);
    StopSet(1);
}

// Unloads everything and loads it again by name, so that the localised half comes from the new
// language's files.
void SND_fn_vReloadMapsSnd() {
    if (!g_Maps.b_Started) return;
    SND_fn_vStopAllMapSoundsSnd();
    // Main blocks the caller gave are handed back; the library's own blocks
    // are freed with the unload and the localised half always gets fresh
    // memory, as the new language's blocks may differ in size.
    struct Remembered {
        int32_t b_Loaded;
        char sz_Name[kNameSize];
        uint8_t *p_Memory;
        uint32_t ul_Size;
        int32_t l_SubMap;
    } remembered[2];
    for (int32_t set = 0; set < 2; ++set) {
        Half &main = g_Maps.ast_Half[set][0];
        // Taken before the unload, which clears all of it. The memory is null for a block the
        // library allocated, so the load then allocates a new one.
        remembered[set] = {set ? g_Maps.b_FixLoaded : g_Maps.b_MapLoaded, {}, main.b_CallerMemory ? main.p_Block : nullptr,
                           main.ul_BlockSize, main.l_SubMapId};
        std::memcpy(remembered[set].sz_Name, set ? g_Maps.sz_Fix : g_Maps.sz_Map, kNameSize);
    }
    // Passes 1 so that a main block in the caller's memory is not freed and can be filled again
    // below.
    bool unloaded = !g_Maps.b_MapLoaded || SND_fn_bUnLoadMapSnd(g_Maps.sz_Map, 1);
    if (unloaded) g_Maps.b_MapLoaded = 0;
    if (!unloaded || !SND_fn_bUnLoadMapFixSnd(1)) {
        SND_fn_vDisplayError(8, "ERROR: Error while unloading current map.");
        return;
    }
    // The lists still describe the old files; dropping them makes the load read the new ones.
    FreeLists();
    // The fix comes first, because LoadMap refuses it once a map is loaded. It also lets
    // SND_fn_bChangeSubMapSnd restore the fix's own submap, as no map is loaded at that point.
    for (int32_t set : {1, 0}) {
        const Remembered &map = remembered[set];
        if (!map.b_Loaded) continue;
        // Only the ordinary submap is restored here; LoadMap has already loaded the submap fix.
        if (SND_fn_bLoadMapSnd(map.sz_Name, map.p_Memory, map.ul_Size, nullptr, 0) && map.l_SubMap != kNone)
            SND_fn_bChangeSubMapSnd(map.l_SubMap);
    }
}

SoundEvent *SND_fn_pGetMapEventFromIdSnd(uint32_t editorId) {
    // Pairs of set and half in search order. The main halves come first, so without localised data
    // the loop covers just the first two pairs. If an id occurs twice, the map wins over the map
    // fix and main over localised.
    static constexpr int32_t kOrder[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int32_t i = 0; i < 2 * HalfCount(); ++i) {
        const MapBlock &map = g_Maps.ast_Half[kOrder[i][0]][kOrder[i][1]].st_Map;
        // A half that is not loaded has an event count of 0 and is passed over.
        for (uint32_t e = 0; e < map.ul_EventCount; ++e)
            if (SND_fn_ulGetEventEditorIdSnd(&map.p_Events[e]) == editorId) return &map.p_Events[e];
    }
    return nullptr;
}

// The id has the same layout as a resource id from EncodedId, but its index counts events:
// 0x40000002 is event 2 of the localised half of the map.
SoundEvent *SND_fn_pGetMapEventFromIndexSnd(int32_t id) {
    const MapBlock &map = g_Maps.ast_Half[uint32_t(id) >> 31][(uint32_t(id) >> 30) & 1].st_Map;
    uint32_t index = uint32_t(id) & 0xFFFF;
    if (!map.p_Events || index >= map.ul_EventCount) {
        SND_fn_vDisplayError(8, "ERROR: Cannot find block event.");
        return nullptr;
    }
    return &map.p_Events[index];
}

SoundResource *SND_fn_pGetMapResFromIdSnd(int32_t id) {
    // An empty reference gives null without an error message, unlike an id that names no record.
    if (id == kNone) return nullptr;
    SoundResource *record = RecordOf(uint32_t(id), nullptr);
    if (!record) SND_fn_vDisplayError(8, "ERROR: Cannot find block resource memory");
    return record;
}

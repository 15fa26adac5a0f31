/*
 * Hands out slots in two fixed tables, one for textures and one for palettes, and tracks the uses,
 * flags and load-list place of their entries. An entry starts with no use counted; IncRef,
 * SetPalette and Link take uses, and the last release frees the slot and lets go of the palette
 * and linked texture. The mark functions record progress in the use word, whose device bit tells a
 * release whether to unload the entry or take it off its load list. Everything shares one global
 * record, so TEX_List_Init must run before anything is added.
 */
#include "graphics/textures/texture_list.h"

#include <cstring>

#include "base/log.h"
#include "base/memory/allocator.h"
#include "graphics/display.h"
#include "graphics/textures/texture_anim.h"
#include "graphics/textures.h"

TEX_tdst_List TEX_gst_GlobalTexList;

namespace {

TEX_tdst_List &L = TEX_gst_GlobalTexList;

constexpr const char *kTooMany = "Too many referenced textures, check your multi-materials for unused textures";

uint32_t UseCount(uint32_t use) { return use & TEX_UseCountMask; }
// Replaces the count and keeps the three state bits above it: 0xA0000001 with count 2 becomes
// 0xA0000002. Masking the count keeps an overflow out of those bits.
uint32_t WithCount(uint32_t use, uint32_t count) { return (use & ~TEX_UseCountMask) | (count & TEX_UseCountMask); }

// The slot with that number when it holds the entry, else a scan by w_Index.
template <typename Entry> Entry *Lookup(Entry *slots, int32_t capacity, int16_t index) {
    if (!slots || index < 0 || index >= capacity) return nullptr;
    Entry &fast = slots[index];
    // AddEntry numbers an entry after its slot, so this test normally hits. A freed slot keeps its
    // old w_Index, which is why the in-use bit must be tested too.
    if (fast.w_Index == index && (fast.ul_Use & TEX_InUse)) return &fast;
    for (int32_t i = 0; i < capacity; ++i)
        if ((slots[i].ul_Use & TEX_InUse) && slots[i].w_Index == index) return &slots[i];
    return nullptr;
}

// A key can sit in several slots, since TEX_List_ClonePaletted adds entries under the key of its
// source; the lowest slot in use wins.
template <typename Entry> Entry *FindKey(Entry *slots, int32_t capacity, uint32_t key) {
    if (!slots) return nullptr;
    for (int32_t i = 0; i < capacity; ++i)
        if ((slots[i].ul_Use & TEX_InUse) && slots[i].ul_Key == key) return &slots[i];
    return nullptr;
}

// Takes the hinted free slot and moves the hint to the next free one.
template <typename Entry> int32_t TakeSlot(Entry *slots, int32_t capacity, int32_t &hint, int32_t &count) {
    int32_t slot = hint;
    ++count;
    // The search looks only above the slot just taken. When nothing there is free, the hint keeps
    // its value.
    for (int32_t i = slot + 1; i < capacity; ++i)
        if (!(slots[i].ul_Use & TEX_InUse)) {
            hint = i;
            break;
        }
    return slot;
}

template <typename Entry> Entry *NextToLoad(List_tdst_List &list, List_tdst_Node **cursor) {
    // The step to the next node happens on the following call, through the node handed out before.
    // At the end the cursor turns null, and one more call would start again from the head, so a
    // loop must stop at the first null.
    if (!*cursor) *cursor = list.pst_Head;
    else if (list.ul_Count) *cursor = (*cursor)->pst_Next;
    return *cursor ? static_cast<Entry *>((*cursor)->p_Data) : nullptr;
}

} // namespace

int TEX_List_CompareKeys(const List_tdst_Node *newNode, const List_tdst_Node *existing) {
    // Both entry kinds start with their key.
    uint32_t a = *static_cast<const uint32_t *>(newNode->p_Data);
    uint32_t b = *static_cast<const uint32_t *>(existing->p_Data);
    // The comparison is unsigned, so 0x80000000 sorts after 0x7FFFFFFF. There is no result for
    // equality.
    return a < b ? -1 : 1;
}

void TEX_List_Init() {
    // The reset puts both free-slot hints at 0, and the zeroed tables have no in-use bits set. It
    // also drops the old table pointers, so a second call needs TEX_List_Close first.
    L = TEX_tdst_List{};
    L.l_NumberMaxOfTextures = TEX_C_MaxTextures;
    L.l_NumberMaxOfPalettes = TEX_C_MaxPalettes;
    L.dst_Texture = static_cast<TEX_tdst_Texture *>(Mem_AllocZeroed(TEX_C_MaxTextures * sizeof(TEX_tdst_Texture)));
    L.dst_Palette = static_cast<TEX_tdst_Palette *>(Mem_AllocZeroed(TEX_C_MaxPalettes * sizeof(TEX_tdst_Palette)));
    List_Init(&L.st_TexturesToLoad, TEX_List_CompareKeys);
    List_Init(&L.st_PalettesToLoad, TEX_List_CompareKeys);
}

void TEX_List_Close() {
    if (L.dst_Texture) Mem_Free(L.dst_Texture);
    if (L.dst_Palette) {
        for (int32_t i = 0; i < L.l_NumberMaxOfPalettes; ++i) {
            TEX_tdst_Palette &palette = L.dst_Palette[i];
            if (!(palette.ul_Use & TEX_InUse)) continue;
            Mem_Free(palette.p_Colors);
            palette.p_Colors = nullptr;
        }
        Mem_Free(L.dst_Palette);
    }
    TEX_Anim_Close();
    List_Clear(&L.st_TexturesToLoad);
    List_Clear(&L.st_PalettesToLoad);
    // With null tables and zero capacities, later lookups return null instead of reading the freed
    // slots.
    L = TEX_tdst_List{};
}

TEX_tdst_Texture *TEX_List_GetTexture(int16_t index) {
    return Lookup(L.dst_Texture, L.l_NumberMaxOfTextures, index);
}
TEX_tdst_Palette *TEX_List_GetPalette(int16_t index) {
    return Lookup(L.dst_Palette, L.l_NumberMaxOfPalettes, index);
}
bool TEX_List_TextureExists(int16_t index) { return TEX_List_GetTexture(index) != nullptr; }
TEX_tdst_Texture *TEX_List_FindByKey(uint32_t key) { return FindKey(L.dst_Texture, L.l_NumberMaxOfTextures, key); }
TEX_tdst_Palette *TEX_List_FindPaletteByKey(uint32_t key) {
    return FindKey(L.dst_Palette, L.l_NumberMaxOfPalettes, key);
}

void TEX_List_ResetIterator(int16_t *cursor) { *cursor = 0; }

// The cursor holds the number of the next slot to look at, not a pointer, so the entry just
// returned may be released during the walk. At the end the cursor is left where it was, so further
// calls keep returning null until a later slot is filled.
TEX_tdst_Texture *TEX_List_NextTexture(int16_t *cursor) {
    for (int32_t i = *cursor; L.dst_Texture && i < L.l_NumberMaxOfTextures; ++i)
        if (L.dst_Texture[i].ul_Use & TEX_InUse) {
            *cursor = int16_t(i + 1);
            return &L.dst_Texture[i];
        }
    return nullptr;
}

TEX_tdst_Texture *TEX_List_NextTextureToLoad(List_tdst_Node **cursor) {
    return NextToLoad<TEX_tdst_Texture>(L.st_TexturesToLoad, cursor);
}
TEX_tdst_Palette *TEX_List_NextPaletteToLoad(List_tdst_Node **cursor) {
    return NextToLoad<TEX_tdst_Palette>(L.st_PalettesToLoad, cursor);
}

int32_t TEX_List_GetMaxTextures() { return L.l_NumberMaxOfTextures; }
int32_t TEX_List_GetMaxPalettes() { return L.l_NumberMaxOfPalettes; }
bool TEX_List_HasNewTextures() { return L.uc_NewTextures != 0; }
void TEX_List_ClearNewTextures() { L.uc_NewTextures = 0; }

namespace {

// One side of the list: its slots, counters and load list, and what the full
// report names.
template <typename Entry> struct Side {
    Entry *slots;
    int32_t capacity;
    // The hint and the count are references because AddEntry takes its Side by value, yet its
    // changes must reach the global list.
    int32_t &hint;
    int32_t &count;
    List_tdst_List &toLoad;
    int line;
    const char *expression;
};

template <typename Entry> int16_t AddEntry(Side<Entry> side, uint32_t key, bool noLoadList) {
    // With noLoadList the search is skipped and the key gets a new entry even when it is known;
    // cloning depends on this to obtain entries of its own.
    if (!noLoadList && side.count)
        if (Entry *known = FindKey(side.slots, side.capacity, key)) return known->w_Index;
    if (side.count >= side.capacity) ERR_AssertFailed(0, "TEXlist", side.line, side.expression, kTooMany, nullptr, 1);
    int32_t slot = TakeSlot(side.slots, side.capacity, side.hint, side.count);
    Entry &entry = side.slots[slot];
    // Clears what the slot's former entry left behind, flags and use count included. The count
    // stays 0 until the caller takes a use, and a release before that does nothing.
    entry = Entry{};
    entry.w_Index = int16_t(slot);
    entry.ul_Key = key;
    entry.ul_Use = TEX_InUse;
    // The key must be set by now, because the insertion sorts by it. The list stores the address
    // of the slot, so the tables must not move while entries wait.
    if (!noLoadList) List_Insert(&side.toLoad, &entry);
    return int16_t(slot);
}

} // namespace

int16_t TEX_List_AddTexture(uint32_t key, bool noLoadList) {
    if (key == 0xFFFFFFFF) return -1;
    // Set before the key is looked up, so asking again for a known texture raises the flag as
    // well.
    if (!noLoadList) L.uc_NewTextures = 1;
    return AddEntry(Side<TEX_tdst_Texture>{
                        L.dst_Texture, L.l_NumberMaxOfTextures, L.l_FirstFreeTexture, L.l_NumberOfTextures,
                        L.st_TexturesToLoad, 218,
                        "(TEX_gst_GlobalTexList.l_NumberOfTextures < TEX_gst_GlobalTexList.l_NumberMaxOfTextures)"},
                    key, noLoadList);
}

int16_t TEX_List_AddPalette(uint32_t key, bool noLoadList) {
    if (key == 0xFFFFFFFF) return -1;
    return AddEntry(Side<TEX_tdst_Palette>{
                        L.dst_Palette, L.l_NumberMaxOfPalettes, L.l_FirstFreePalette, L.l_NumberOfPalettes,
                        L.st_PalettesToLoad, 506,
                        "(TEX_gst_GlobalTexList.l_NumberOfPalettes < TEX_gst_GlobalTexList.l_NumberMaxOfPalettes)"},
                    key, noLoadList);
}

TEX_tdst_Texture *TEX_List_IncRef(int16_t index) {
    TEX_tdst_Texture *texture = TEX_List_GetTexture(index);
    if (texture) texture->ul_Use = WithCount(texture->ul_Use, UseCount(texture->ul_Use) + 1);
    return texture;
}

// The use taken here is given back by TEX_List_Release, but only if the texture has TEX_C_Paletted
// set, which is left to the caller. If either index is unknown, nothing changes.
void TEX_List_SetPalette(int16_t texture, int16_t palette) {
    TEX_tdst_Texture *entry = TEX_List_GetTexture(texture);
    TEX_tdst_Palette *colours = TEX_List_GetPalette(palette);
    if (!entry || !colours) return;
    entry->w_Param1 = palette;
    colours->ul_Use = WithCount(colours->ul_Use, UseCount(colours->ul_Use) + 1);
}

TEX_tdst_Texture *TEX_List_Link(int16_t texture, int16_t linked) {
    TEX_tdst_Texture *entry = TEX_List_GetTexture(texture);
    // Both entries are checked before anything is written, so a failed link leaves no half-set
    // texture. The two indices may be equal, in which case the texture takes a use of itself.
    if (!entry || !TEX_List_GetTexture(linked)) return nullptr;
    entry->w_Param2 = linked;
    return TEX_List_IncRef(linked);
}

void TEX_List_Release(int16_t index) {
    TEX_tdst_Texture *texture = TEX_List_GetTexture(index);
    if (!texture || !UseCount(texture->ul_Use)) return;
    uint32_t count = UseCount(texture->ul_Use) - 1;
    texture->ul_Use = WithCount(texture->ul_Use, count);
    // Example: a self-linked texture with one outside user has count 2. Releasing it gives 1,
    // which is the link's own use, so the entry is taken down now instead of staying for good.
    bool selfLinked = (texture->uw_Flags & TEX_C_Paletted) && texture->w_Param2 == index;
    // A texture linked to itself holds its last use on its own behalf.
    if (count != 0 && !(selfLinked && count == 1)) return;

    int32_t slot = int32_t(texture - L.dst_Texture);
    // Freeing a slot below the hint moves the hint down, so the next add reuses that slot first.
    if (slot < L.l_FirstFreeTexture) L.l_FirstFreeTexture = slot;
    DisplayData *display = GFX_gpst_CurrentDisplay;
    if (texture->ul_Use & TEX_OnDevice) {
        if (display) display->st_Driver.UnloadTexture(display, index);
    } else {
        List_Remove(&L.st_TexturesToLoad, texture);
    }
    // Cleared before the linked release below, so that a self-linked entry, which passes through
    // this function twice, is not unloaded from the device twice.
    texture->ul_Use &= ~TEX_OnDevice;
    if (texture->uw_Flags & TEX_C_Animated) TEX_Anim_Free(index);
    if (texture->uw_Flags & TEX_C_Paletted) {
        TEX_List_ReleasePalette(texture->w_Param1);
        // Dropping the flag first stops the nested release of a self-linked entry from releasing
        // the palette and link again. With 5 textures the count goes to 6, the nested call makes
        // it 5, and the line after this block 4.
        texture->uw_Flags &= uint16_t(~TEX_C_Paletted);
        // The self-link's release counts the entry out a second time.
        if (texture->w_Param2 == index) ++L.l_NumberOfTextures;
        TEX_List_Release(texture->w_Param2);
    }
    --L.l_NumberOfTextures;
    texture->ul_Use &= ~TEX_InUse;
}

void TEX_List_ReleasePalette(int16_t index) {
    TEX_tdst_Palette *palette = TEX_List_GetPalette(index);
    if (!palette || !UseCount(palette->ul_Use)) return;
    uint32_t count = UseCount(palette->ul_Use) - 1;
    palette->ul_Use = WithCount(palette->ul_Use, count);
    if (count) return;
    int32_t slot = int32_t(palette - L.dst_Palette);
    if (slot < L.l_FirstFreePalette) L.l_FirstFreePalette = slot;
    DisplayData *display = GFX_gpst_CurrentDisplay;
    bool onDevice = palette->ul_Use & TEX_OnDevice;
    if (onDevice && display) display->st_Driver.UnloadPalette(display, index);
    // Colours are freed only when the palette is flagged as their owner; otherwise the pointer is
    // left alone.
    if ((palette->uc_Flags & TEX_C_PaletteOwnsColors) && palette->p_Colors) {
        Mem_Free(palette->p_Colors);
        palette->p_Colors = nullptr;
    }
    if (!onDevice) List_Remove(&L.st_PalettesToLoad, palette);
    palette->ul_Use &= ~TEX_InUse;
    --L.l_NumberOfPalettes;
}

void TEX_List_MarkTexturePrepared(int16_t index) {
    if (TEX_tdst_Texture *texture = TEX_List_GetTexture(index)) texture->ul_Use |= TEX_Prepared;
}
void TEX_List_MarkPalettePrepared(int16_t index) {
    if (TEX_tdst_Palette *palette = TEX_List_GetPalette(index)) palette->ul_Use |= TEX_Prepared;
}
// Setting the device bit and leaving the load list belong together: a release looks at that bit
// alone to choose between unloading and removal from the list.
void TEX_List_MarkTextureLoaded(int16_t index) {
    if (TEX_tdst_Texture *texture = TEX_List_GetTexture(index)) {
        texture->ul_Use |= TEX_OnDevice;
        List_Remove(&L.st_TexturesToLoad, texture);
    }
}
void TEX_List_MarkPaletteLoaded(int16_t index) {
    if (TEX_tdst_Palette *palette = TEX_List_GetPalette(index)) {
        palette->ul_Use |= TEX_OnDevice;
        List_Remove(&L.st_PalettesToLoad, palette);
    }
}

uint32_t TEX_List_PaletteDataSize(const TEX_tdst_Palette *palette) {
    // Sizes are in bytes, at 4 bytes a colour: 256 colours take 1024 and 16 take 64. The extended
    // forms hold 128 bytes more, giving 1152 and 192.
    switch (palette->uc_Flags & (TEX_C_PaletteExtended | TEX_C_Palette16)) {
    case TEX_C_PaletteExtended: return 1152;
    case TEX_C_PaletteExtended | TEX_C_Palette16: return 192;
    case TEX_C_Palette16: return 64;
    default: return 1024;
    }
}

int16_t TEX_List_ClonePaletted(int16_t index) {
    TEX_tdst_Texture *source = TEX_List_GetTexture(index);
    if (!source || !(source->uw_Flags & TEX_C_Paletted)) return index;
    // A clone needs two texture slots and one palette slot. With 500 texture slots, 497 in use
    // still passes and 498 does not. Checking first keeps the adds below from reaching the
    // full-list error.
    if (L.l_NumberOfTextures + 2 >= L.l_NumberMaxOfTextures || L.l_NumberOfPalettes + 1 >= L.l_NumberMaxOfPalettes)
        return index;
    TEX_tdst_Palette *sourcePalette = TEX_List_GetPalette(source->w_Param1);
    uint32_t paletteKey = sourcePalette ? sourcePalette->ul_Key : 0xFFFFFFFF;
    int16_t sourcePixels = source->w_Param2;
    uint16_t sourceFlags = source->uw_Flags;

    int16_t e = TEX_List_AddTexture(source->ul_Key, true);
    int16_t f = TEX_List_AddTexture(source->ul_Key, true);
    // The copied flags include TEX_C_Paletted, so releasing the clone also releases its palette
    // and linked entry. The clone itself is returned with no use counted; the caller must take
    // one.
    TEX_List_GetTexture(e)->uw_Flags = sourceFlags | TEX_C_PaletteClone;
    int16_t h = TEX_List_AddPalette(paletteKey, true);
    TEX_List_SetPalette(e, h);
    TEX_List_Link(e, f);

    TEX_tdst_Palette *clone = TEX_List_GetPalette(h);
    if (clone && sourcePalette) {
        clone->uc_Flags = sourcePalette->uc_Flags;
        if (sourcePalette->p_Colors) {
            // The size depends on the flags, so they have to be copied before this call for the
            // buffer to match the source's colours.
            uint32_t size = TEX_List_PaletteDataSize(clone);
            clone->p_Colors = static_cast<uint32_t *>(Mem_AllocZeroed(size));
            std::memcpy(clone->p_Colors, sourcePalette->p_Colors, size);
        }
    }
    if (DisplayData *display = GFX_gpst_CurrentDisplay) {
        if (clone) display->st_Driver.LoadPalette(display, clone, h);
        display->st_Driver.SetTexturePalette(display, e, f, h, sourcePixels);
    }
    // The bits are set directly rather than through the mark functions, since entries added with
    // noLoadList are on no load list to be removed from.
    if (clone) clone->ul_Use |= TEX_OnDevice;
    TEX_List_GetTexture(f)->ul_Use |= TEX_OnDevice;
    return e;
}

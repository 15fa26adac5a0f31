// The type table and the list of procedural entries of the attached world.
#include "graphics/textures/texture_procedural.h"

#include "base/log.h"
#include "base/memory/allocator.h"
#include "graphics/display.h"
#include "graphics/textures.h"
#include "graphics/textures/texture_file.h"
#include "graphics/textures/texture_list.h"
#include "graphics/textures/texture_prepare.h"

#include <cstring>

namespace {

// Keeps one entry per procedural texture and drives it through the operations of its type. A state
// is made by TEX_Proc_CreateState, handed to an entry by TEX_Proc_Add, and given pixels by
// TEX_Proc_AllocPixels. From then on TEX_Proc_UpdateAll advances and computes it until
// TEX_Proc_FreeAll releases everything. The list and its count are shared by these functions, and
// the current display decides whether pixels belong to the device or to the entry.
TEX_tdst_Procedural **g_entries = nullptr;
int g_count = 0;

// Placeholders for table slots without work of their own, so callers can call through the table
// without testing for null pointers.
void *NoState(const uint8_t *, uint32_t, uint16_t, uint16_t) { return nullptr; }
void NoStep(TEX_tdst_Procedural *) {}
int NoChange(TEX_tdst_Procedural *) { return 0; }

// The device gives the entry its pixel memory (texture option 0x200000 and flag bit 0).
bool DeviceOwnsPixels(const TEX_tdst_Procedural *entry) {
    // Read from the current display on each call. Allocation, refresh and release all branch on
    // it, so the option word and the flag must give the same answer at each of those points.
    const DisplayData *display = GFX_gpst_CurrentDisplay;
    return display && (display->st_TextureOptions[0] & TEX_C_OptionSecondary) && (entry->w_Flags & 1);
}

} // namespace

// Filled before any code runs, so texture files read outside a started kit (tools, tests) find it too.
TEX_tdst_ProceduralType TEX_gst_ProceduralTypes[TEX_C_ProceduralTypes] = {
    {0, NoState, NoStep, NoStep, NoChange},
    {1, TEX_Water_Create, TEX_Proc_FreeBuffers, TEX_Water_AddDrops, TEX_Water_Compute},
    {2, TEX_Fire_Create, TEX_Proc_FreeBuffers, NoStep, TEX_Fire_Compute},
    {3, TEX_Video_Create, TEX_Video_Free, NoStep, TEX_Video_Compute},
};

// The type comes from file data, so it is checked before it indexes the table. A null result means
// no state, which the compute operations accept by reporting no change.
void *TEX_Proc_CreateState(uint16_t type, const uint8_t *data, uint32_t size, uint16_t width, uint16_t height) {
    if (type >= TEX_C_ProceduralTypes) {
        LOG_Printf("[Error] TEX_Proc_CreateState() - Unknown procedural texture type %u, none used\n", type);
        return nullptr;
    }
    return TEX_gst_ProceduralTypes[type].pfnp_Create(data, size, width, height);
}

void TEX_Proc_FreeState(uint32_t type, void *state) {
    if (!state || type >= TEX_C_ProceduralTypes)
        return;
    // The free operations take an entry, so a temporary one carries a state that no entry owns.
    // Its other fields stay zero, and the operation clears only this temporary's pointer; the
    // caller's own pointer is left dangling.
    TEX_tdst_Procedural entry{};
    entry.p_State = state;
    TEX_gst_ProceduralTypes[type].pfnv_Free(&entry);
}

// Moves the state out of the descriptor into a new entry. Pixels stay null until
// TEX_Proc_AllocPixels, and updates skip the entry until then.
void TEX_Proc_Add(int16_t texture, TEX_tdst_FileInfo *info) {
    const TEX_tdst_Texture *entry = TEX_List_GetTexture(texture);
    auto *added = static_cast<TEX_tdst_Procedural *>(Mem_AllocZeroed(sizeof(TEX_tdst_Procedural)));
    added->w_Texture = texture;
    added->w_Flags = int16_t(info->ul_Param2);
    added->w_Width = entry->w_Param1;
    added->w_Height = entry->w_Param2;
    // A refused type was read as none (its state is null).
    added->pst_Type = &TEX_gst_ProceduralTypes[info->ul_ProceduralType < TEX_C_ProceduralTypes ? info->ul_ProceduralType : 0];
    added->p_State = info->p_Procedural;
    info->p_Procedural = nullptr; // the entry owns it now
    // The list of entry pointers grows by one; the entries themselves stay put.
    auto **grown = static_cast<TEX_tdst_Procedural **>(Mem_AllocateArray(size_t(g_count) + 1, sizeof(void *)));
    // The first addition has no old list, and memcpy must not be given a null source.
    if (g_count)
        std::memcpy(grown, g_entries, size_t(g_count) * sizeof(void *));
    Mem_Free(g_entries);
    g_entries = grown;
    g_entries[g_count++] = added;
}

// Sizes are taken again from the texture list, so the pixel block matches the texture's size at
// this moment rather than at the time of TEX_Proc_Add. Memory is allocated here only if the entry
// still has no pixels and both sides are positive.
void TEX_Proc_AllocPixels() {
    DisplayData *display = GFX_gpst_CurrentDisplay;
    for (int i = 0; i < g_count; i++) {
        TEX_tdst_Procedural *entry = g_entries[i];
        const TEX_tdst_Texture *texture = TEX_List_GetTexture(entry->w_Texture);
        entry->w_Width = texture->w_Param1;
        entry->w_Height = texture->w_Param2;
        if (DeviceOwnsPixels(entry))
            entry->p_Pixels = reinterpret_cast<uint32_t *>(
                display->st_Driver.Request(TEX_C_RequestProceduralPixels, intptr_t(texture->ul_Key)));
        if (!entry->p_Pixels && entry->w_Width > 0 && entry->w_Height > 0)
            entry->p_Pixels =
                static_cast<uint32_t *>(Mem_AllocateArray(size_t(entry->w_Width) * size_t(entry->w_Height), 4));
    }
}

void TEX_Proc_UpdateAll(DisplayData *display) {
    // Must come first, because DeviceOwnsPixels consults the current display.
    GFX_gpst_CurrentDisplay = display;
    for (int i = 0; i < g_count; i++) {
        TEX_tdst_Procedural *entry = g_entries[i];
        // An entry without pixels (no size) has nothing to compute into.
        if (!entry->p_Pixels)
            continue;
        entry->pst_Type->pfnv_Update(entry);
        // Compute stands on the left of the test so that it runs for device-owned pixels too;
        // those merely need no refresh request. The argument array lives on the stack and is valid
        // only during the request.
        if (entry->pst_Type->pfni_Compute(entry) && !DeviceOwnsPixels(entry)) {
            intptr_t argument[2] = {intptr_t(entry->p_Pixels), entry->w_Texture};
            display->st_Driver.Request(TEX_C_RequestRefreshProcedural, intptr_t(argument));
        }
    }
}

// Releases each state through its type before the entry that points to it. Resetting the list and
// count lets a later TEX_Proc_Add start from empty.
void TEX_Proc_FreeAll() {
    for (int i = 0; i < g_count; i++) {
        TEX_tdst_Procedural *entry = g_entries[i];
        entry->pst_Type->pfnv_Free(entry);
        if (!DeviceOwnsPixels(entry))
            Mem_Free(entry->p_Pixels);
        Mem_Free(entry);
    }
    Mem_Free(g_entries);
    g_entries = nullptr;
    g_count = 0;
}

void GFX_UpdateDynamicTextures(DisplayData *display) { TEX_Proc_UpdateAll(display); }

TEX_tdst_Procedural *TEX_Proc_Find(int16_t texture, int *position) {
    for (int i = 0; i < g_count; i++) {
        if (g_entries[i]->w_Texture != texture) continue;
        if (position) *position = i;
        return g_entries[i];
    }
    return nullptr;
}

int TEX_Proc_Count() { return g_count; }

// Steps through the source by the size ratio and truncates: 4 columns stretched to 8 give a step
// of 0.5 and source columns 0, 0, 1, 1, 2, 2, 3, 3.
void TEX_ResizeNearest(const uint32_t *source, int sourceWidth, int sourceHeight, uint32_t *destination,
                       int destinationWidth, int destinationHeight) {
    constexpr int kMaxColumns = 1024;
    // The column table has a fixed size, so destination columns from 1024 on are left unwritten,
    // while rows still advance by the full destination width.
    const int columns = destinationWidth < kMaxColumns ? destinationWidth : kMaxColumns;
    int sourceColumn[kMaxColumns];
    float sum = 0.0f;
    const float columnStep = float(sourceWidth) / float(destinationWidth);
    for (int i = 0; i < columns; i++, sum += columnStep)
        sourceColumn[i] = int(sum);
    sum = 0.0f;
    const float rowStep = float(sourceHeight) / float(destinationHeight);
    for (int r = 0; r < destinationHeight; r++, sum += rowStep) {
        const uint32_t *from = source + size_t(int(sum)) * size_t(sourceWidth);
        uint32_t *to = destination + size_t(r) * size_t(destinationWidth);
        for (int i = 0; i < columns; i++)
            to[i] = from[sourceColumn[i]];
    }
}

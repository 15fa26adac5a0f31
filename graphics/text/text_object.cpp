// The text type's row, its records, the shared text object and the slots;
// markup in text_markup.cpp, layout in text_layout.cpp, drawing in
// text_render.cpp, the script operations in text_ops.cpp.
#include "graphics/text/text_object.h"

#include <cstring>

#include "base/log.h"
#include "base/memory/allocator.h"
#include "graphics/display.h"
#include "graphics/engine_links.h"
#include "graphics/material.h"
#include "graphics/text/font.h"
#include "graphics/visual.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"

// Null before TextObj_InitModule and after TextObj_CloseModule. All texts borrow it in turn, so
// its material belongs to whichever object last went through TextObj_UseMaterialOf.
OBJ_tdst_GameObject *TextObj_gpst_Shared = nullptr;

namespace {

constexpr uint32_t kSharedVisualFlagsCleared = 0x10000;
constexpr uint32_t kSharedVisualFlagsSet = 0x800;

// The last byte of each slot stays zero, which leaves 31 usable characters and keeps every slot a
// terminated string.
char g_slots[TextObj_C_Slots][TextObj_C_SlotBytes];

OBJ_tdst_Visual *SharedVisual() {
    return TextObj_gpst_Shared ? GFX_gst_EngineLinks.pfnpst_ObjectVisual(TextObj_gpst_Shared) : nullptr;
}

} // namespace

// The engine links must be filled in before this runs, because the shared object is created
// through one of them without a test.
void TextObj_InitModule() {
    GraphicObjectType &row = GFX_gast_TypeTable[GRO_C_TypeText];
    row.pfn_Load = TextObj_Load;
    row.pfn_Release = TextObj_Release;
    row.pfn_MarkTextures = TextObj_MarkTextures;
    row.pfn_Query = TextObj_Query;
    row.pfn_Render = TextObj_Render;
    row.pfn_Reset = TextObj_Reset;
    TextObj_gpst_Shared = GFX_gst_EngineLinks.pfnpst_CreateDrawObject(nullptr);
    if (OBJ_tdst_Visual *visual = SharedVisual())
        visual->ul_VisualFlags = (visual->ul_VisualFlags & ~kSharedVisualFlagsCleared) | kSharedVisualFlagsSet;
    TEX_Font_InitList();
    std::memset(g_slots, 0, sizeof g_slots);
}

// The material on the shared visual is borrowed from another object, so it is taken off before the
// shared object is removed.
void TextObj_CloseModule() {
    if (TextObj_gpst_Shared) {
        if (OBJ_tdst_Visual *visual = SharedVisual()) visual->pst_Material = nullptr;
        GFX_gst_EngineLinks.pfnv_RemoveObject(TextObj_gpst_Shared);
        TextObj_gpst_Shared = nullptr;
    }
    TEX_Font_FreeList();
}

// Makes a text with its string records but no letter array. Until a loader adds one,
// TextObj_GetString answers null for it.
TextObj_tdst_Data *TextObj_Create() {
    auto *text = static_cast<TextObj_tdst_Data *>(Mem_AllocZeroed(sizeof(TextObj_tdst_Data)));
    GraphicObject_Init(&text->st_Header, GRO_C_TypeText);
    text->uc_StringCount = TextObj_C_Strings;
    text->uc_EffectCapacity = TextObj_C_Effects;
    text->uw_RefWidth = 640;
    text->uw_RefHeight = 480;
    // Together with the record of -1 this marks the font cache as empty; a zeroed cache would pass
    // for font 0 with record 0.
    text->w_CurrentFont = -1;
    text->l_FontRecord = -1;
    text->ul_LastFrame = 0xFFFFFFFF; // never drawn
    text->dst_String = static_cast<TextObj_tdst_String *>(Mem_AllocZeroed(sizeof(TextObj_tdst_String) * TextObj_C_Strings));
    return text;
}

// The stored data is just the letter capacity. Both refusals come before anything is allocated, so
// there is nothing to free on failure.
GraphicObject *TextObj_Load(const GraphicObject *, LOA_tdst_Cursor *cursor, OBJ_tdst_GameObject *, uint32_t) {
    if (LOA_Remaining(cursor) < 4) {
        LOG_Printf("GFX: text object without its letter capacity\n");
        return nullptr;
    }
    const int32_t capacity = int32_t(LOA_ReadULong(cursor, 0));
    // A stored value above 0x7FFFFFFF turns negative in the cast and is refused here too.
    if (capacity < 0 || capacity > TextObj_C_MaxLetters) {
        LOG_Printf("GFX: text object of %d letters refused (letters are indexed in 16 bits)\n", capacity);
        return nullptr;
    }
    TextObj_tdst_Data *text = TextObj_Create();
    text->l_LetterCapacity = capacity;
    // A capacity of 0 is accepted and leaves the letter array null.
    if (capacity)
        text->dst_Letter = static_cast<TextObj_tdst_Letter *>(Mem_AllocZeroed(uint32_t(capacity) * sizeof(TextObj_tdst_Letter)));
    return &text->st_Header;
}

// Gives up one use and frees the text when none is left, answering the remaining count. An object
// of another type keeps its count. The effects and the address entry must go before the text
// itself, as both calls still need it.
int TextObj_Release(GraphicObject *object) {
    if (object->pst_Type->l_Type != GRO_C_TypeText) return object->l_UseCount;
    const int count = --object->l_UseCount;
    if (count > 0) return count;
    auto *text = reinterpret_cast<TextObj_tdst_Data *>(object);
    Mem_Free(text->dst_Letter);
    Mem_Free(text->dst_String);
    Mem_Free(text->pl_QuadOfLetter);
    TextObj_RemoveAllLetterEffects(text); // the kit's effect cache may point into it
    LOA_DeleteAddress(object);
    Mem_Free(text);
    return count;
}

void TextObj_MarkTextures(GraphicObject *, uint8_t *usedTextures, GraphicObject *material) {
    if (material) Material_MarkTexturesUsed(material, usedTextures);
}

// Drawn whole by its render: nothing to hand on, always drawn.
int TextObj_Query(OBJ_tdst_Visual *, GraphicObject **out) {
    *out = nullptr;
    return 1;
}

// Empties all the strings by zeroing their records. The letter array keeps its size and its old
// contents, which no string refers to any more.
void TextObj_Reset(GraphicObject *object) {
    auto *text = reinterpret_cast<TextObj_tdst_Data *>(object);
    std::memset(text->dst_String, 0, sizeof(TextObj_tdst_String) * TextObj_C_Strings);
    TextObj_RemoveAllLetterEffects(text);
}

void TextObj_ResetObject(OBJ_tdst_GameObject *object) {
    if (TextObj_tdst_Data *text = TextObj_GetData(object)) TextObj_Reset(&text->st_Header);
}

// The visual may hold another kind of graphic object, so the type is tested before the cast. The
// cast relies on the header being the first member of the text.
TextObj_tdst_Data *TextObj_GetData(OBJ_tdst_GameObject *object) {
    OBJ_tdst_Visual *visual = object ? GFX_gst_EngineLinks.pfnpst_ObjectVisual(object) : nullptr;
    auto *graphic = visual ? static_cast<GraphicObject *>(visual->pst_GraphicObject) : nullptr;
    return graphic && graphic->pst_Type->l_Type == GRO_C_TypeText ? reinterpret_cast<TextObj_tdst_Data *>(graphic)
                                                                   : nullptr;
}

TextObj_tdst_String *TextObj_GetString(TextObj_tdst_Data *text, int index) {
    if (!text || index < 0 || index >= TextObj_C_Strings || !text->dst_Letter) return nullptr;
    return &text->dst_String[index];
}

// Must run before TextObj_Font whenever the text's object may differ from the last one used, since
// the shared visual holds one material at a time.
void TextObj_UseMaterialOf(TextObj_tdst_Data *text, OBJ_tdst_GameObject *object) {
    OBJ_tdst_Visual *shared = SharedVisual();
    OBJ_tdst_Visual *visual = object ? GFX_gst_EngineLinks.pfnpst_ObjectVisual(object) : nullptr;
    if (shared) shared->pst_Material = visual ? visual->pst_Material : nullptr;
    // A font number means something only together with a material, so a record found through the
    // previous one must not be used again.
    text->w_CurrentFont = -1;
    text->l_FontRecord = -1;
}

// A repeated request for the same font is answered from the cache; a font that was not found is
// looked up again on each call. Use the pointer before the next lookup, which may move the
// records.
TEX_tdst_Font *TextObj_Font(TextObj_tdst_Data *text, int font) {
    if (text->w_CurrentFont != font || text->l_FontRecord < 0) {
        OBJ_tdst_Visual *shared = SharedVisual();
        auto *material = shared ? static_cast<GraphicObject *>(shared->pst_Material) : nullptr;
        text->w_CurrentFont = int16_t(font);
        const TEX_tdst_Font *record = TEX_Font_GetForMaterial(material, font);
        // The distance from the start of the record array is the index, which stays right when the
        // array moves.
        text->l_FontRecord = record ? int32_t(record - TEX_gdst_Fonts) : -1;
    }
    return text->l_FontRecord < 0 ? nullptr : &TEX_gdst_Fonts[text->l_FontRecord];
}

// Text beyond 31 characters is cut, and a shorter one clears the rest of the slot. A null string
// leaves the slot as it was.
void TextObj_SetSlotString(int slot, const char *string) {
    if (slot < 0 || slot >= TextObj_C_Slots || !string) return;
    std::strncpy(g_slots[slot], string, TextObj_C_SlotBytes - 1);
    g_slots[slot][TextObj_C_SlotBytes - 1] = 0;
}

// Position 31 is refused, as it holds the terminator. Writing 0 cuts the text there: AB with 0 at
// position 1 becomes A.
void TextObj_SetSlotChar(int slot, int position, int character) {
    if (slot < 0 || slot >= TextObj_C_Slots) return;
    g_slots[slot][TextObj_C_SlotBytes - 1] = 0;
    if (position >= 0 && position < TextObj_C_SlotBytes - 1) g_slots[slot][position] = char(character);
}

int TextObj_GetSlotLength(int slot) {
    return slot >= 0 && slot < TextObj_C_Slots ? int(std::strlen(g_slots[slot])) : 0;
}

// Answers the slot's own storage, so writing through the pointer changes the slot.
char *TextObj_GetSlot(int slot) { return slot >= 0 && slot < TextObj_C_Slots ? g_slots[slot] : nullptr; }

char *GFX_GetTextSlot(uint32_t n) { return n < uint32_t(TextObj_C_Slots) ? TextObj_GetSlot(int(n)) : nullptr; }

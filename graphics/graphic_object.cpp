// The graphic-object type table, use counts, the file loader and the
// visual's copies; see graphic_object.h.
#include "graphics/graphic_object.h"

#include <cstring>

#include "base/log.h"
#include "base/memory/allocator.h"
#include "graphics/visual.h"
#include "sdk/BIGfiles/BIGread.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"
#include "sdk/stubs.h"

// Objects point into this table through pst_Type, so changing a row changes the behaviour of every
// object of that type. Until GFX_InitTypeTable runs, its function pointers are null.
GraphicObjectType GFX_gast_TypeTable[GRO_C_TypeCount];
// Set at the start of each load, so it also holds the length of a file that was then refused.
uint32_t GFX_gul_LastFileSize = 0;

namespace {

constexpr uint32_t kHeaderBytes = 8;

// Ignores the type asked for: a row that keeps this default yields a bare object, not one of its
// own type.
GraphicObject *DefaultCreate(int) {
    return GraphicObject_Init(static_cast<GraphicObject *>(Mem_AllocZeroed(sizeof(GraphicObject))), GRO_C_TypeBare);
}

// Reads nothing past the header, so a file whose type has no loader of its own still gives an
// object, a bare one.
GraphicObject *DefaultLoad(const GraphicObject *, LOA_tdst_Cursor *, OBJ_tdst_GameObject *, uint32_t) {
    return DefaultCreate(GRO_C_TypeBare);
}

// Valid only for records that begin with a GraphicObject, as Geometry does with st_Header.
GraphicObject *Row(const void *object) { return static_cast<GraphicObject *>(const_cast<void *>(object)); }

} // namespace

// Overwrites whole rows, so it has to run before GEO_Register and the like put their own functions
// in. The texture-marking and render entries are left null, not stubbed, and must be tested before
// a call.
void GFX_InitTypeTable() {
    for (int i = 0; i < GRO_C_TypeCount; ++i) {
        GFX_gast_TypeTable[i] = {
            .l_Type = i,
            .pfn_Create = DefaultCreate,
            .pfn_Load = DefaultLoad,
            .pfn_Duplicate = Stub_As<GraphicObject *(*)(GraphicObject *), Stub_ReturnZero>(),
            .pfn_Release = GraphicObject_Release,
            .pfn_MarkTextures = nullptr,
            .pfn_Query = GraphicObject_DefaultQuery,
            .pfn_Render = nullptr,
            .pfn_Retain = GraphicObject_Retain,
            .pfn_Reset = Stub_As<void (*)(GraphicObject *), Stub_Nop>(),
            .pfn_MaterialFlags = Stub_As<uint32_t (*)(GraphicObject *, int), Stub_ReturnZero>(),
        };
    }
}

// The type is used as an index unchecked and must be below GRO_C_TypeCount. The count starts at 0,
// so whoever keeps the object has to retain it.
GraphicObject *GraphicObject_Init(GraphicObject *object, int type) {
    object->pst_Type = &GFX_gast_TypeTable[type];
    object->l_UseCount = 0;
    return object;
}

GraphicObject *GraphicObject_CreateByType(int type) { return GFX_gast_TypeTable[type].pfn_Create(type); }

// Returns the bytes consumed, 8, or 0 for a file too short, in which case header and version are
// left untouched.
uint32_t GraphicObject_ReadHeader(GraphicObject *header, LOA_tdst_Cursor *cursor, uint32_t *version) {
    if (LOA_Remaining(cursor) < kHeaderBytes) {
        LOG_Printf("GFX: graphic object file of %u bytes is shorter than its header\n", LOA_Remaining(cursor));
        return 0;
    }
    uint32_t type = LOA_ReadULong(cursor, 0);
    *version = LOA_ReadULong(cursor, 0);
    // The comparison is unsigned, so a type word of 0xFFFFFFFF becomes the bare type instead of
    // index -1.
    GraphicObject_Init(header, type < uint32_t(GRO_C_TypeCount) ? int(type) : GRO_C_TypeBare);
    return kHeaderBytes;
}

GraphicObject *GraphicObject_Retain(GraphicObject *object) {
    ++object->l_UseCount;
    return object;
}

// Frees the record alone; a type that owns further memory needs its own function in the row. A
// result of 0 or less means the object is gone. That includes -1, from releasing an object that
// was never retained.
int GraphicObject_Release(GraphicObject *object) {
    int count = --object->l_UseCount;
    if (count <= 0) {
        // The address is reported while the object still exists, before its memory can be handed
        // out again.
        LOA_DeleteAddress(object);
        Mem_Free(object);
    }
    return count;
}

// An object of another type keeps its uses, and its count comes back unchanged.
int GraphicObject_ReleaseOfKind(GraphicObject *object, int type) {
    if (object->pst_Type->l_Type != type) return object->l_UseCount;
    return GraphicObject_Release(object);
}

int GraphicObject_DefaultQuery(OBJ_tdst_Visual *, GraphicObject **out) {
    *out = nullptr;
    return 0;
}

// The header on the stack only selects the row and is passed along; the row's loader makes the
// object that is returned. Null comes back for a short file, an empty row or a loader that
// refuses.
GraphicObject *GFX_LoadGraphicObjectData(const void *data, uint32_t length, OBJ_tdst_GameObject *context) {
    GFX_gul_LastFileSize = length;
    LOA_tdst_Cursor cursor = LOA_Cursor(data, length);
    GraphicObject header;
    uint32_t version = 0;
    if (!GraphicObject_ReadHeader(&header, &cursor, &version)) return nullptr;
    // Before the kit's start-up the rows are empty: nothing can load.
    if (!header.pst_Type->pfn_Load) return nullptr;
    return header.pst_Type->pfn_Load(&header, &cursor, context, version);
}

void *GFX_LoadGraphicObject(uint32_t position) {
    uint32_t length = 0;
    const void *data = BIG_ReadFileAtPos(position, &length, 1);
    return GFX_LoadGraphicObjectData(data, length, nullptr);
}

// The table is this visual's own and is freed outright, while the page and the vertex data may be
// shared and only lose one use. Each pointer is cleared so that nothing dangles.
void Visual_ClearLighting(OBJ_tdst_Visual *visual) {
    Mem_Free(visual->pul_Table);
    visual->pul_Table = nullptr;
    LIGHT_ReleasePage(visual->pst_ColourBlock);
    visual->pst_ColourBlock = nullptr;
    GEO_VertexDataRelease(visual->pst_VertexData);
    visual->pst_VertexData = nullptr;
}

// The two visuals must be different, since the destination's lighting is released before the
// source is read. A graphic object or material they share survives the releases through the
// source's own use.
void Visual_Copy(const OBJ_tdst_Visual *source, OBJ_tdst_Visual *destination) {
    Visual_ClearLighting(destination);
    GRO_Release(destination->pst_GraphicObject);
    GRO_Release(destination->pst_Material);
    void *const particles = destination->pst_ParticleData;
    // From the graphic object through the reference block's flags byte; the
    // fields after it (the fading record) stay the destination's.
    std::memcpy(destination, source, offsetof(OBJ_tdst_Visual, st_RefBlock) + sizeof destination->st_RefBlock);
    // The copy takes no use of the source's lightmap page, so it holds none.
    destination->pst_ColourBlock = nullptr;
    // The particles stay the destination's.
    destination->pst_ParticleData = particles;
    // The block copy duplicated bare pointers, so the copy now takes its own use of each.
    GRO_AddRef(destination->pst_GraphicObject);
    GRO_AddRef(destination->pst_Material);
    // Still the source's pointer after the block copy; kept, it would be freed by both visuals.
    destination->pul_Table = nullptr;
    if (source->pul_Table) {
        // Entry 0 holds the number of entries after it: a count of 6 makes 7 words, 28 bytes.
        const uint32_t bytes = (source->pul_Table[0] + 1) * 4u;
        destination->pul_Table = static_cast<uint32_t *>(Mem_AllocZeroed(bytes));
        std::memcpy(destination->pul_Table, source->pul_Table, bytes);
    }
    destination->ap_Lighting[0] = destination->ap_Lighting[1] = nullptr;
    // Shared with the source under one more reference, unlike the table, which is duplicated.
    GEO_VertexDataAddRef(destination->pst_VertexData);
}

// Goes through the row, so a type's own retain function is honoured; null is ignored.
void GRO_AddRef(void *graphicObject) {
    if (graphicObject) Row(graphicObject)->pst_Type->pfn_Retain(Row(graphicObject));
}

void GRO_Release(void *graphicObject) {
    if (graphicObject) Row(graphicObject)->pst_Type->pfn_Release(Row(graphicObject));
}

// Null gives 0, the same number as the table's first row, so the result cannot tell the two apart.
int GRO_GetType(const void *graphicObject) { return graphicObject ? Row(graphicObject)->pst_Type->l_Type : 0; }

void GRO_Reinit(void *graphicObject) {
    if (graphicObject) Row(graphicObject)->pst_Type->pfn_Reset(Row(graphicObject));
}

// Yields a bare object as long as the light row still has the default create function.
void *GRO_CreateLight() { return GraphicObject_CreateByType(GRO_C_TypeLight); }

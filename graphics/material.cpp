// Single and multi-materials: rows 4 and 5, render flags, copies and the
// sub-material queries; see material.h.
#include "graphics/material.h"

#include "base/memory/allocator.h"
#include "graphics/geometry.h"
#include "graphics/textures/texture_list.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"

Material MAT_gst_DefaultMaterial;

namespace {

constexpr uint32_t kNullMaterialFlags = 0x11;
// One bit of each two-bit flag: 0x40 of MAT_C_Render_Transparent (0xC0) and 0x200 of
// MAT_C_Render_NoDepthWrite (0x600). Material_GetRenderFlags keeps these only when all elements
// have them, while the partner bits 0x80 and 0x400 need just one element.
constexpr uint32_t kAndedFlags = 0x240;

bool IsOfType(const GraphicObject *object, int type) { return object && object->pst_Type->l_Type == type; }

Material *AsSingle(GraphicObject *object) {
    return IsOfType(object, GRO_C_TypeMaterial) ? reinterpret_cast<Material *>(object) : nullptr;
}

MultiMaterial *AsMulti(GraphicObject *object) {
    return IsOfType(object, GRO_C_TypeMultiMaterial) ? reinterpret_cast<MultiMaterial *>(object) : nullptr;
}

uint32_t Field(uint32_t flags, int shift, uint32_t mask) { return (flags >> shift) & mask; }

// The sub-material min(index, count - 1); null for an index below 0 or no
// sub-material at all.
GraphicObject *SubMaterial(const MultiMaterial *multi, int index) {
    if (index < 0 || multi->l_NumberOfSubMaterials <= 0) return nullptr;
    const int last = multi->l_NumberOfSubMaterials - 1;
    // With 3 sub-materials, index 7 gives entry 2. The entry itself may be null, so callers check
    // the result.
    return multi->dpst_SubMaterials[index < last ? index : last];
}

// A null sub-material adds no flags here, unlike a null material given to Material_GetRenderFlags,
// which answers 0x11.
uint32_t RowFlags(GraphicObject *object, int index) {
    return object ? object->pst_Type->pfn_MaterialFlags(object, index) : 0;
}

void FreeLayers(Material *material) {
    for (MaterialLayer *layer = material->pst_FirstLayer; layer;) {
        // Read before the layer is freed, since the link lives inside it.
        MaterialLayer *next = layer->pst_Next;
        TEX_List_Release(layer->w_Texture);
        Mem_Free(layer);
        layer = next;
    }
    material->pst_FirstLayer = nullptr;
}

void MarkTexture(uint8_t *used, int16_t index) {
    // -1 means the layer has no texture. Any other index is used directly, so the array needs a
    // byte for every texture list index.
    if (index < 0) return;
    used[index] = 1;
    const TEX_tdst_Texture *texture = TEX_List_GetTexture(index);
    // A paletted texture draws the pixels of the texture it links.
    if (texture && (texture->uw_Flags & TEX_C_Paletted) && texture->w_Param2 >= 0) used[texture->w_Param2] = 1;
}

GraphicObject *CreateSingle(int) { return &Material_Create(GRO_C_TypeMaterial)->st_Header; }
GraphicObject *CreateMulti(int) { return &MultiMaterial_Create(GRO_C_TypeMultiMaterial)->st_Header; }

} // namespace

void MAT_Register() {
    MAT_gst_DefaultMaterial = {};
    GraphicObject_Init(&MAT_gst_DefaultMaterial.st_Header, GRO_C_TypeMaterial);
    MAT_gst_DefaultMaterial.ul_Diffuse = 0xFFFFFFFF;
    Material_ComputeRenderFlags(&MAT_gst_DefaultMaterial);

    GraphicObjectType &multi = GFX_gast_TypeTable[GRO_C_TypeMultiMaterial];
    multi.pfn_Create = CreateMulti;
    multi.pfn_Load = MultiMaterial_Load;
    multi.pfn_Release = MultiMaterial_Release;
    multi.pfn_Retain = MultiMaterial_Retain;
    multi.pfn_MaterialFlags = MultiMaterial_GetFlags;

    // No retain function is set here: a single material has no sub-materials to pass the retain on
    // to.
    GraphicObjectType &single = GFX_gast_TypeTable[GRO_C_TypeMaterial];
    single.pfn_Create = CreateSingle;
    single.pfn_Load = Material_Load;
    single.pfn_Release = Material_Release;
    single.pfn_MaterialFlags = Material_GetFlags;
}

Material *Material_Create(int) {
    auto *material = static_cast<Material *>(Mem_AllocZeroed(sizeof(Material)));
    GraphicObject_Init(&material->st_Header, GRO_C_TypeMaterial);
    // Without layers this gives 0x10; code that adds or changes layers has to compute the flags
    // again.
    Material_ComputeRenderFlags(material);
    return material;
}

int Material_Release(GraphicObject *object) {
    Material *material = AsSingle(object);
    if (!material) return object->l_UseCount;
    const int count = --object->l_UseCount;
    if (count <= 0) {
        FreeLayers(material);
        LOA_DeleteAddress(object);
        Mem_Free(object);
    }
    return count;
}

uint32_t Material_GetFlags(GraphicObject *material, int) { return reinterpret_cast<Material *>(material)->ul_RenderFlags; }

MultiMaterial *MultiMaterial_CreateEmpty() {
    auto *multi = static_cast<MultiMaterial *>(Mem_AllocZeroed(sizeof(MultiMaterial)));
    GraphicObject_Init(&multi->st_Header, GRO_C_TypeMultiMaterial);
    return multi;
}

MultiMaterial *MultiMaterial_Create(int) {
    MultiMaterial *multi = MultiMaterial_CreateEmpty();
    MultiMaterial_SetCount(multi, 1);
    return multi;
}

void MultiMaterial_SetCount(MultiMaterial *multi, int32_t count) {
    if (!IsOfType(&multi->st_Header, GRO_C_TypeMultiMaterial)) return;
    // An out-of-range count is not clamped: 256 leaves the multi-material with no entries, not
    // 255.
    if (count > MAT_C_MaxSubMaterials || count < 0) count = 0;
    // The old entries are dropped without a release, and the new ones all start null.
    Mem_Free(multi->dpst_SubMaterials);
    multi->dpst_SubMaterials =
        count ? static_cast<GraphicObject **>(Mem_AllocZeroed(uint32_t(count) * sizeof(GraphicObject *))) : nullptr;
    multi->l_NumberOfSubMaterials = count;
}

// Each retain adds one use to every sub-material, and MultiMaterial_Release takes one back, so the
// two must stay paired. A material in two slots is counted twice.
GraphicObject *MultiMaterial_Retain(GraphicObject *object) {
    MultiMaterial *multi = AsMulti(object);
    for (int i = 0; multi && i < multi->l_NumberOfSubMaterials; ++i) GRO_AddRef(multi->dpst_SubMaterials[i]);
    ++object->l_UseCount;
    return object;
}

int MultiMaterial_Release(GraphicObject *object) {
    MultiMaterial *multi = AsMulti(object);
    if (!multi) return object->l_UseCount;
    // Runs on every release, not just the last, and before the array can be freed.
    for (int i = 0; i < multi->l_NumberOfSubMaterials; ++i) GRO_Release(multi->dpst_SubMaterials[i]);
    const int count = --object->l_UseCount;
    if (count <= 0) {
        Mem_Free(multi->dpst_SubMaterials);
        LOA_DeleteAddress(object);
        Mem_Free(object);
    }
    return count;
}

uint32_t MultiMaterial_GetFlags(GraphicObject *object, int index) {
    const MultiMaterial *multi = reinterpret_cast<MultiMaterial *>(object);
    // -1 is answered from the multi-material's own word. Any other negative index finds no
    // sub-material and gives 0.
    if (index == -1) return multi->ul_MultiFlags;
    return RowFlags(SubMaterial(multi, index), 0);
}

uint32_t Material_GetRenderFlags(GraphicObject *material, int index, const GraphicObject *geometry) {
    if (!material) return kNullMaterialFlags;
    // Only a multi-material with index -1 and a geometry goes on to the element walk; everything
    // else is a single lookup through the type table.
    if (!IsOfType(material, GRO_C_TypeMultiMaterial) || !geometry || index != -1) return RowFlags(material, index);
    const int32_t elements = GEO_GetTriangleElementCount(geometry);
    // Without this, a geometry with no elements would come out with the untouched start value
    // 0x240.
    if (elements <= 0) return 0;
    // The AND-ed bits start set, and elements can only clear them. Flags 0xC0 and 0x10 combine to
    // 0x90: 0x80 says some element is transparent, and the missing 0x40 that not all are. Two
    // elements of 0xC0 give 0xC0.
    uint32_t ored = 0, anded = kAndedFlags;
    for (int32_t i = 0; i < elements; ++i) {
        const uint32_t flags = MultiMaterial_GetFlags(material, GEO_GetTriangleElementMaterial(geometry, i));
        ored |= flags;
        anded &= flags;
    }
    return (ored & ~kAndedFlags) | anded;
}

int Material_IsTransparent(GraphicObject *material, int index, const GraphicObject *) {
    if (!material) return 0;
    if (!IsOfType(material, GRO_C_TypeMultiMaterial))
        return (RowFlags(material, index) & MAT_C_Render_Transparent) ? 1 : 0;
    // With 0x80 but not 0x40, any element's sub-material or else the index's
    // own flags decide; both already have 0x80, so the answer is 1.
    return (MultiMaterial_GetFlags(material, index) & MAT_C_Render_Transparent) ? 1 : 0;
}

// Works down through sub-materials by calling itself. Null entries stay null in the copy, and an
// object of any other type gives null.
GraphicObject *Material_Duplicate(GraphicObject *object) {
    if (const MultiMaterial *multi = AsMulti(object)) {
        MultiMaterial *copy = MultiMaterial_CreateEmpty();
        MultiMaterial_SetCount(copy, multi->l_NumberOfSubMaterials);
        copy->ul_MultiFlags = multi->ul_MultiFlags;
        for (int i = 0; i < multi->l_NumberOfSubMaterials; ++i)
            copy->dpst_SubMaterials[i] = Material_Duplicate(multi->dpst_SubMaterials[i]);
        return &copy->st_Header;
    }
    const Material *material = AsSingle(object);
    if (!material) return nullptr;
    Material *copy = Material_Copy(material);
    // Set only here; a direct Material_Copy keeps the source's flags as they are.
    copy->ul_Flags |= MAT_C_PrivateCopy;
    return &copy->st_Header;
}

Material *Material_Copy(const Material *material) {
    Material *copy = Material_Create(GRO_C_TypeMaterial);
    copy->ul_Diffuse = material->ul_Diffuse;
    copy->ul_Flags = material->ul_Flags;
    copy->ul_RenderFlags = material->ul_RenderFlags;
    // Points at the link to fill next, so the copied layers keep their order, which matters
    // because the first layer decides transparency.
    MaterialLayer **tail = &copy->pst_FirstLayer;
    for (const MaterialLayer *layer = material->pst_FirstLayer; layer; layer = layer->pst_Next) {
        auto *own = static_cast<MaterialLayer *>(Mem_AllocZeroed(sizeof(MaterialLayer)));
        *own = *layer;
        // Cuts the link copied from the source; otherwise the last copy, or a walk through the
        // list, could reach layers the source owns.
        own->pst_Next = nullptr;
        // Balances the TEX_List_Release that FreeLayers does for each layer.
        TEX_List_IncRef(own->w_Texture);
        *tail = own;
        tail = &own->pst_Next;
    }
    return copy;
}

// Only sets bytes and never clears them, so one array can gather the textures of many materials.
// Multi-materials nested in a multi-material are skipped.
void Material_MarkTexturesUsed(GraphicObject *object, uint8_t *used) {
    if (const Material *material = AsSingle(object)) {
        for (const MaterialLayer *layer = material->pst_FirstLayer; layer; layer = layer->pst_Next)
            MarkTexture(used, layer->w_Texture);
        return;
    }
    if (const MultiMaterial *multi = AsMulti(object))
        for (int i = 0; i < multi->l_NumberOfSubMaterials; ++i)
            if (AsSingle(multi->dpst_SubMaterials[i])) Material_MarkTexturesUsed(multi->dpst_SubMaterials[i], used);
}

Material *Material_GetSubMaterialData(GraphicObject *object, int index) {
    // A single material ignores the index, even a negative one; a null from SubMaterial passes
    // through AsSingle as null.
    if (const MultiMaterial *multi = AsMulti(object)) object = SubMaterial(multi, index);
    return AsSingle(object);
}

MaterialLayer *Material_GetLayer(GraphicObject *object, int index, int number) {
    const Material *material = Material_GetSubMaterialData(object, index);
    if (!material || number < 0) return nullptr;
    MaterialLayer *layer = material->pst_FirstLayer;
    for (int i = 0; layer && i < number; ++i) layer = layer->pst_Next;
    return layer;
}

// Rebuilds the flags from the layers, and may rewrite a layer's U word on the way, so it is more
// than a query.
void Material_ComputeRenderFlags(Material *material) {
    material->ul_RenderFlags = 0;
    const MaterialLayer *first = material->pst_FirstLayer;
    if (!first) {
        material->ul_RenderFlags = MAT_C_Render_VertexColors;
        return;
    }
    uint32_t flags = 0;
    if (material->ul_Flags & MAT_C_NoDepthWrite) flags |= MAT_C_Render_NoDepthWrite;
    // Only the first layer's blending makes the material transparent; later layers just add the
    // vertex data they need.
    if (Field(first->ul_Flags, MAT_C_Layer_BlendModeShift, 0xF) != 0 || (first->ul_Flags & MAT_C_Layer_Transparent))
        flags |= MAT_C_Render_Transparent;
    // Indexed by the 3-bit colour mode, so eight entries cover every value. Mode 1 needs light
    // data and normals (0x22); mode 7 adds nothing.
    static constexpr uint32_t kByColorMode[8] = {0x1, 0x22, 0x4, 0x10, 0x8, 0x1, 0x1, 0};
    for (MaterialLayer *layer = material->pst_FirstLayer; layer; layer = layer->pst_Next) {
        // Scale words of 1.0 in both directions are stored as U word 0, the form
        // MaterialLayer_IsIdentity also counts as trivial.
        if (layer->ul_UWord == MAT_C_UVOne && layer->ul_VWord == MAT_C_UVOne) layer->ul_UWord = MAT_C_UVIdentity;
        const uint32_t layerFlags = layer->ul_Flags;
        const bool ownAlpha = layerFlags & MAT_C_Layer_OwnAlpha;
        flags |= kByColorMode[Field(layerFlags, MAT_C_Layer_ColorModeShift, 0x7)];
        if (Field(layerFlags, MAT_C_Layer_BlendModeShift, 0xF) <= 1 && !ownAlpha) flags |= MAT_C_Render_VertexColors;
        if ((layerFlags & MAT_C_Layer_WritesDepth) && !ownAlpha) flags |= MAT_C_Render_VertexColors;
        // Worked example: a lone layer with flags 0x324000 has colour mode 2 (0x4), blend mode 2
        // (0xC0, no vertex colours) and UV source 3 (0x20), giving 0xE4 if the material writes
        // depth.
        const uint32_t source = Field(layerFlags, MAT_C_Layer_UVSourceShift, 0xF);
        if (source == 3 || source == 4) flags |= MAT_C_Render_Normals;
        if (layerFlags & MAT_C_Layer_RenderFlag100) flags |= MAT_C_Render_Layer8;
    }
    material->ul_RenderFlags = flags;
}

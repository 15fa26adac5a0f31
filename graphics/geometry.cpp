// The geometry object (row 1): creation, copies, freeing (with its skin),
// texture marking and normals; its render is the engine's (see geometry.h).
#include "graphics/geometry.h"

#include <algorithm>
#include <cstring>

#include "base/memory/allocator.h"
#include "graphics/engine_links.h"
#include "graphics/material.h"
#include "graphics/pc/pc_links.h"
#include "graphics/textures/geometry_blocks.h"
#include "graphics/visual.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"

namespace {

// Builds, deep-copies and frees geometry objects with their elements, strips, skins and sprites,
// and fills the type table's geometry row with these functions. Creation, duplication and freeing
// must agree on what a geometry owns: an owned pointer that is added needs a copy in
// Geometry_Duplicate and a free in Geometry_Free. Some arrays are longer than their counts say,
// with a closing triangle or spare words, and the copies keep that excess. The casts between
// Geometry and GraphicObject rely on the header being the first member.
template <typename T> T *AllocArray(int32_t count) {
    return count > 0 ? static_cast<T *>(Mem_AllocZeroed(uint32_t(count) * uint32_t(sizeof(T)))) : nullptr;
}

// Gives null for a null source or a zero count, so optional arrays need no test by the caller. The
// copy is shallow: pointers inside the elements still refer to the source's data until the caller
// replaces them.
template <typename T> T *CopyArray(const T *source, size_t count) {
    if (!source || count == 0) return nullptr;
    auto *copy = static_cast<T *>(Mem_AllocZeroed(uint32_t(count * sizeof(T))));
    std::memcpy(copy, source, count * sizeof(T));
    return copy;
}

GraphicObject *Create(int) { return &Geometry_Create(0, 0, 0, 0)->st_Header; }

GEO_tdst_Skin *CopySkin(const GEO_tdst_Skin *source) {
    if (!source) return nullptr;
    auto *copy = CopyArray(source, 1);
    // Allocates at least one slot, so a skin without bones still has a bone table. Null entries of
    // the source stay null in the copy.
    copy->dpst_Bones = static_cast<GEO_tdst_Bone **>(Mem_AllocZeroed(std::max<uint32_t>(source->uw_NumberOfBones, 1) * sizeof(void *)));
    for (uint32_t b = 0; b < source->uw_NumberOfBones; ++b) {
        if (!source->dpst_Bones[b]) continue;
        GEO_tdst_Bone *bone = copy->dpst_Bones[b] = CopyArray(source->dpst_Bones[b], 1);
        // bone->p_Weights still points at the source's weights here. Four entries beyond the count
        // are copied too, so the source array must be that long.
        bone->p_Weights = bone->uw_NumberOfWeights ? CopyArray(bone->p_Weights, size_t(bone->uw_NumberOfWeights) + 4) : nullptr;
    }
    return copy;
}

// The strips do not own their pairs; they point into the one pst_AllPairs array, whose length is
// the sum of the strips' vertex counts.
GeometryStripData *CopyStrips(const GeometryStripData *source) {
    if (!source) return nullptr;
    auto *copy = CopyArray(source, 1);
    copy->pst_Strips = CopyArray(source->pst_Strips, source->ul_NbStrips);
    size_t pairs = 0;
    for (uint32_t s = 0; s < source->ul_NbStrips; ++s) pairs += source->pst_Strips[s].ul_NbVertices;
    copy->pst_AllPairs = CopyArray(source->pst_AllPairs, pairs);
    // Moves each strip's pointer to the same offset in the new array: a strip starting at pair 12
    // of the source starts at pair 12 of the copy.
    for (uint32_t s = 0; s < source->ul_NbStrips; ++s)
        copy->pst_Strips[s].pst_Pairs = copy->pst_AllPairs + (source->pst_Strips[s].pst_Pairs - source->pst_AllPairs);
    return copy;
}

} // namespace

void GEO_Register() {
    GraphicObjectType &row = GFX_gast_TypeTable[GRO_C_TypeGeometry];
    row.pfn_Create = Create;
    row.pfn_Load = Geometry_Load;
    row.pfn_Duplicate = Geometry_Duplicate;
    row.pfn_Release = Geometry_Release;
    row.pfn_MarkTextures = Geometry_MarkTextures;
    row.pfn_Query = Geometry_Query;
    // The link is copied by value, so the engine has to install its render before this runs; a
    // later change to the link does not reach the row.
    row.pfn_Render = GFX_gst_EngineLinks.pfnv_RenderGeometry;
}

Geometry *Geometry_Create(int32_t vertices, int32_t uvs, int32_t elements, int32_t colors) {
    auto *geometry = static_cast<Geometry *>(Mem_AllocZeroed(sizeof(Geometry)));
    GraphicObject_Init(&geometry->st_Header, GRO_C_TypeGeometry);
    geometry->l_NbPoints = vertices;
    geometry->l_NbUVs = uvs;
    geometry->l_NbElements = elements;
    geometry->l_NoDeviceBuffer = 1;
    Geometry_AllocArrays(geometry, true, colors);
    return geometry;
}

// Sizes the arrays from the counts already stored in the geometry. Existing pointers are
// overwritten without being freed.
void Geometry_AllocArrays(Geometry *geometry, bool withNormals, int32_t colors) {
    geometry->dst_Point = AllocArray<MATH_tdst_Vector>(geometry->l_NbPoints);
    geometry->dst_Normal = withNormals ? AllocArray<MATH_tdst_Vector>(geometry->l_NbPoints) : nullptr;
    // Word 0 holds the count and the colours start at word 1. For 8 colours, 12 words are
    // allocated: the count, 8 set to 0xFFFFFFFF and 3 left at zero.
    geometry->dul_Colors = colors > 0 ? AllocArray<uint32_t>(colors + 4) : nullptr;
    if (geometry->dul_Colors) {
        geometry->dul_Colors[0] = uint32_t(colors);
        for (int32_t i = 1; i <= colors; ++i) geometry->dul_Colors[i] = 0xFFFFFFFF;
    }
    geometry->dst_UV = AllocArray<GEO_tdst_UV>(geometry->l_NbUVs);
    geometry->dst_Element = AllocArray<GeometryElement>(geometry->l_NbElements);
}

// One triangle more than the count is allocated, and its flags of 0xFFFFFFFF mark the end of the
// list. An element with no triangles therefore still gets an array of one.
void Element_AllocTriangles(GeometryElement *element) {
    element->dst_Triangle = AllocArray<GeometryTriangle>(element->l_NbTriangles + 1);
    element->dst_Triangle[element->l_NbTriangles].ul_Flags = 0xFFFFFFFF;
    element->pst_Strips = nullptr;
}

// Frees what the element points to but not the element, which lives inside the geometry's array.
void Element_Free(GeometryElement *element) {
    GEO_FreeElementIndices(element);
    Mem_Free(element->dst_Triangle);
    if (element->pst_Strips) {
        Mem_Free(element->pst_Strips->pst_Strips);
        Mem_Free(element->pst_Strips->pst_AllPairs);
        Mem_Free(element->pst_Strips);
    }
    element->dst_Triangle = nullptr;
    element->pst_Strips = nullptr;
}

void Geometry_Free(Geometry *geometry) {
    GEO_FreeDeviceBuffers(geometry);
    Skin_Free(geometry->pst_Skin);
    Mem_Free(geometry->dst_Point);
    Mem_Free(geometry->dst_Normal);
    Mem_Free(geometry->dul_Colors);
    Mem_Free(geometry->dst_UV);
    // The elements' and sprites' own arrays go before the arrays that hold them, while the counts
    // are still intact.
    for (int32_t e = 0; e < geometry->l_NbElements; ++e) Element_Free(&geometry->dst_Element[e]);
    Mem_Free(geometry->dst_Element);
    for (int32_t s = 0; s < geometry->l_NbSprites; ++s) Mem_Free(geometry->dst_Sprites[s].pul_Sprites);
    Mem_Free(geometry->dst_Sprites);
    // Clears everything after the header, so no freed pointer or old count remains, while the type
    // and use count stay readable.
    std::memset(reinterpret_cast<uint8_t *>(geometry) + sizeof(GraphicObject), 0, sizeof(Geometry) - sizeof(GraphicObject));
}

// Returns the uses left; at zero or below the object is gone and must not be touched. An object
// that is not a geometry is passed on to GraphicObject_ReleaseOfKind.
int Geometry_Release(GraphicObject *object) {
    if (!GEO_AsGeometry(object)) return GraphicObject_ReleaseOfKind(object, GRO_C_TypeGeometry);
    const int count = --object->l_UseCount;
    if (count <= 0) {
        Geometry_Free(reinterpret_cast<Geometry *>(object));
        LOA_DeleteAddress(object);
        Mem_Free(object);
    }
    return count;
}

// Copies the whole record first, then replaces the owned pointers one by one; any left shared
// would be freed twice once both geometries are released.
GraphicObject *Geometry_Duplicate(GraphicObject *object) {
    const Geometry *source = GEO_AsGeometry(object);
    if (!source) return nullptr;
    auto *copy = static_cast<Geometry *>(Mem_AllocZeroed(sizeof(Geometry)));
    *copy = *source;
    // The assignment also copied the source's header, so it is initialised again for the new
    // object.
    GraphicObject_Init(&copy->st_Header, GRO_C_TypeGeometry);
    copy->dst_Point = CopyArray(source->dst_Point, size_t(source->l_NbPoints));
    copy->dst_Normal = CopyArray(source->dst_Normal, size_t(source->l_NbPoints));
    copy->dul_Colors = CopyArray(source->dul_Colors, size_t(Geometry_ColorCount(source)) + 4);
    copy->dst_UV = CopyArray(source->dst_UV, size_t(source->l_NbUVs));
    copy->dst_Element = CopyArray(source->dst_Element, size_t(source->l_NbElements));
    for (int32_t e = 0; e < copy->l_NbElements; ++e) {
        GeometryElement &element = copy->dst_Element[e];
        // The extra triangle is the end marker that Element_AllocTriangles writes.
        element.dst_Triangle = CopyArray(element.dst_Triangle, size_t(element.l_NbTriangles) + 1);
        element.pst_Strips = CopyStrips(element.pst_Strips);
        // The device indices belong to the source, and Element_Free on the copy must not release
        // them.
        element.p_DeviceIndices = nullptr;
    }
    copy->dst_Sprites = CopyArray(source->dst_Sprites, size_t(source->l_NbSprites));
    for (int32_t s = 0; s < copy->l_NbSprites; ++s)
        copy->dst_Sprites[s].pul_Sprites = CopyArray(copy->dst_Sprites[s].pul_Sprites, copy->dst_Sprites[s].ul_NbSprites);
    // The copy draws from its own arrays until it gets buffers of its own.
    copy->pst_Skin = CopySkin(source->pst_Skin);
    copy->p_DeviceBuffers = nullptr;
    copy->l_VertexFormat = 0;
    copy->l_NoDeviceBuffer = 1;
    return &copy->st_Header;
}

int Geometry_Query(OBJ_tdst_Visual *visual, GraphicObject **out) {
    *out = static_cast<GraphicObject *>(visual->pst_GraphicObject);
    return 1;
}

// A single material is marked directly. For a multi-material, the ids used by the elements and
// sprites select which sub-materials are marked; null sub-materials are skipped.
void Geometry_MarkTextures(GraphicObject *object, uint8_t *usedTextures, GraphicObject *material) {
    const Geometry *geometry = GEO_AsGeometry(object);
    if (!geometry || !material) return;
    if (material->pst_Type->l_Type != GRO_C_TypeMultiMaterial) {
        Material_MarkTexturesUsed(material, usedTextures);
        return;
    }
    const auto *multi = reinterpret_cast<const MultiMaterial *>(material);
    const int32_t count = multi->l_NumberOfSubMaterials;
    if (count <= 0) return;
    const auto mark = [&](int32_t index) {
        if (GraphicObject *sub = multi->dpst_SubMaterials[index]) Material_MarkTexturesUsed(sub, usedTextures);
    };
    for (int32_t e = 0; e < geometry->l_NbElements; ++e) {
        const int32_t id = geometry->dst_Element[e].l_MaterialId;
        // An element id out of range falls back to sub-material 0, whereas a sprite's is ignored
        // below. With 3 sub-materials, id 5 marks number 0 for an element and nothing for a
        // sprite.
        mark(id >= 0 && id < count ? id : 0);
    }
    for (int32_t s = 0; s < geometry->l_NbSprites; ++s) {
        const int32_t id = geometry->dst_Sprites[s].l_MaterialId;
        if (id >= 0 && id < count) mark(id);
    }
}

// Folds alternative bits into one result bit and leaves the source bits set. For example 0x2020
// becomes 0x3024: 0x2000 turns on 0x1000, and 0x20 turns on 0x4 because neither 0x10 nor 0x40 is
// present. In 0x280, bit 0x200 cancels 0x80 and leaves 0x200.
uint32_t Geometry_ConvertFlags(uint32_t f) {
    const auto set = [](uint32_t flags, uint32_t bit, bool on) { return on ? flags | bit : flags & ~bit; };
    uint32_t flags = set(f, 0x1000, (f & (0x1000 | 0x2000)) && !(f & 0x4000));
    flags = set(flags, 0x8000, f & (0x8000 | 0x10000));
    flags = set(flags, 0x10, f & (0x10 | 0x40));
    flags = set(flags, 0x4, (flags & (0x4 | 0x20)) && !(f & (0x10 | 0x40)));
    flags = set(flags, 0x80, (flags & 0x80) && !(flags & 0x200));
    return set(flags, 0x100, (flags & 0x100) && !(flags & 0x400));
}

// Sums the face normals at each vertex, then scales the sums to unit length. The positions come
// from p, which may differ from dst_Point but must cover the indices the triangles use. Nothing
// happens without positions or a normal array.
void Geometry_ComputeNormals(Geometry *geometry, const MATH_tdst_Vector *p, bool flipped) {
    if (!p || !geometry->dst_Normal) return;
    MATH_tdst_Vector *normals = geometry->dst_Normal;
    std::memset(normals, 0, sizeof(MATH_tdst_Vector) * size_t(geometry->l_NbPoints));
    const float sign = flipped ? -1.0f : 1.0f;
    for (int32_t e = 0; e < geometry->l_NbElements; ++e) {
        const GeometryElement &element = geometry->dst_Element[e];
        for (int32_t t = 0; t < element.l_NbTriangles && element.dst_Triangle; ++t) {
            const uint16_t *i = element.dst_Triangle[t].auw_Index;
            const MATH_tdst_Vector &a = p[i[0]], &b = p[i[1]], &c = p[i[2]];
            const float dx = sign * (a.x - b.x), dy = sign * (a.y - b.y), dz = sign * (a.z - b.z);
            const float ex = sign * (a.x - c.x), ey = sign * (a.y - c.y), ez = sign * (a.z - c.z);
            // The cross product is not normalised; its length is twice the triangle's area, so
            // larger faces weigh more in the shared normals. For a = (0,0,0), b = (1,0,0), c =
            // (0,1,0) it is (0,0,-1).
            const MATH_tdst_Vector n{dz * ey - dy * ez, dx * ez - dz * ex, dy * ex - dx * ey};
            for (int k = 0; k < 3; ++k) {
                normals[i[k]].x += n.x;
                normals[i[k]].y += n.y;
                normals[i[k]].z += n.z;
            }
        }
    }
    for (int32_t v = 0; v < geometry->l_NbPoints; ++v) {
        const float inverse = Vec3_InverseLength(&normals[v]);
        normals[v].x *= inverse;
        normals[v].y *= inverse;
        normals[v].z *= inverse;
    }
}

// Frees each bone's weights before the bone, and the bones before their table. Null bones are
// skipped, as CopySkin may leave them.
void Skin_Free(GEO_tdst_Skin *skin) {
    if (!skin) return;
    for (uint32_t b = 0; b < skin->uw_NumberOfBones; ++b) {
        if (!skin->dpst_Bones[b]) continue;
        Mem_Free(skin->dpst_Bones[b]->p_Weights);
        Mem_Free(skin->dpst_Bones[b]);
    }
    Mem_Free(skin->dpst_Bones);
    Mem_Free(skin);
}

// Needs the user setting as well as both shader capabilities; the settings are read on each call,
// not kept here.
bool GFX_WaterShaderAvailable() {
    const PCRenderSettings settings = PCRender_ReadSettings();
    return settings.water && (settings.caps & PCCAPS_PixelShader11) && (settings.caps & PCCAPS_VertexShader11);
}

bool GFX_OcclusionTestAvailable() {
    const PCRenderSettings settings = PCRender_ReadSettings();
    return PCRender_Option(settings, PCOPT_Occlusion) && (settings.caps & PCCAPS_OcclusionQueries);
}

// Looks through a level-of-detail set to its first level only. An empty set, or a first level that
// is not itself a geometry, gives null.
Geometry *GraphicObject_GetGeometry(GraphicObject *object) {
    if (GRO_GetType(object) == GRO_C_TypeLOD) {
        const auto *set = reinterpret_cast<const GraphicObjectLOD *>(object);
        object = set->uc_NbLevels > 0 ? set->apst_Level[0] : nullptr;
    }
    return GRO_GetType(object) == GRO_C_TypeGeometry ? reinterpret_cast<Geometry *>(object) : nullptr;
}

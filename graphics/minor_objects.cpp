// Level-of-detail sets, face sets, four-value and two-texture parameter
// objects: their rows, file loaders, counts and draws; see minor_objects.h.
#include "graphics/minor_objects.h"

#include <algorithm>

#include "base/log.h"
#include "base/memory/allocator.h"
#include "graphics/camera.h"
#include "graphics/display.h"
#include "graphics/engine_links.h"
#include "graphics/geometry.h"
#include "graphics/textures/texture_list.h"
#include "graphics/visual.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"
#include "sdk/stubs.h"

namespace {

// Loads, counts and draws four small kinds of graphic object, reached through the rows that the
// register functions fill in the type table. The loaders check the cursor before they build the
// object, and leave references to other objects as queued keys. For a level-of-detail set, the
// query picks the level and stores the detail byte that the later draw uses. The two kinds that
// draw something do so by putting another object in the visual, calling a draw for it and then
// putting themselves back, so the visual is unchanged afterwards.
constexpr uint32_t kMinorNoKey = 0xFFFFFFFF;
constexpr uint32_t kMinorVisible = 0x8; // display render flag: the object is drawn
// The least bytes of one face-set element: its triangle count, and before it
// the sub-material index from version 1.
constexpr uint32_t kFaceSetElementBytes[2] = {4, 8};

// Returns null so that a loader can log and give up in one statement. A loader that has already
// allocated must free its object first.
GraphicObject *RefuseMinorObject(const char *kind, const char *why) {
    LOG_Printf("%s %08X refused: %s\n", kind, LOA_GetCurrentRefKey(), why);
    return nullptr;
}

// Queues a reference to another graphic object; keys 0 and -1 name none.
template <typename T> void QueueGraphicObject(uint32_t key, T **slot) {
    if (key != 0 && key != kMinorNoKey) LOA_AddPendingRef(key, slot, GFX_LoadGraphicObject, 1);
}

template <typename T> T *AllocMinor(int type) {
    auto *object = static_cast<T *>(Mem_AllocZeroed(sizeof(T)));
    GraphicObject_Init(&object->st_Header, type);
    return object;
}

// The cast relies on the header being the first member of each kind; null and other kinds give
// null.
template <typename T> T *AsKind(GraphicObject *object, int type) {
    return object && object->pst_Type->l_Type == type ? reinterpret_cast<T *>(object) : nullptr;
}

// A level that is itself a level-of-detail set is taken as none: a file
// naming the set (or a set naming it) among its levels would otherwise draw,
// retain and release without end.
GraphicObject *LevelAt(const GraphicObjectLOD *set, int level) {
    // A set without levels makes Lod_ChooseLevel return -1, which must not index the array.
    GraphicObject *object = level < 0 ? nullptr : set->apst_Level[level];
    return GRO_GetType(object) == GRO_C_TypeLOD ? nullptr : object;
}

GraphicObject *LevelOf(const GraphicObjectLOD *set, uint8_t detail) {
    return LevelAt(set, Lod_ChooseLevel(set, detail));
}

// Also frees a set whose reading stopped partway: the array came zeroed, so elements not yet
// reached have no triangles. l_NbElements must match the array's length.
void FreeFaceSetElements(GraphicObjectFaceSet *faces) {
    for (int32_t e = 0; e < faces->l_NbElements; ++e) Element_Free(&faces->dst_Element[e]);
    Mem_Free(faces->dst_Element);
}

// With 10 points, index 12 becomes 9 and 9 stays. Without the test for an empty count, count - 1
// would turn into 65535.
uint16_t ClampInto(uint16_t index, int32_t count) { return count > 0 && index >= count ? uint16_t(count - 1) : index; }

// The face set's triangles index the geometry's points and coordinates: a
// file written for another geometry must not reach past them.
void ClampFaceSetInto(GraphicObjectFaceSet *faces, const Geometry *geometry) {
    // A set drawn again over the same geometry skips the walk. Clamping changes the stored indices
    // for good, so a reduced index stays reduced even over a larger geometry.
    if (faces->pst_Clamped == geometry) return;
    for (int32_t e = 0; e < faces->l_NbElements; ++e) {
        GeometryElement &element = faces->dst_Element[e];
        for (int32_t t = 0; t < element.l_NbTriangles; ++t) {
            GeometryTriangle &triangle = element.dst_Triangle[t];
            for (uint16_t &index : triangle.auw_Index) index = ClampInto(index, geometry->l_NbPoints);
            for (uint16_t &uv : triangle.auw_UV) uv = ClampInto(uv, geometry->l_NbUVs);
        }
    }
    faces->pst_Clamped = geometry;
}

bool ReadFaceSetElements(LOA_tdst_Cursor *cursor, GraphicObjectFaceSet *faces, uint32_t version) {
    for (int32_t e = 0; e < faces->l_NbElements; ++e) {
        GeometryElement &element = faces->dst_Element[e];
        if (version > 0) element.l_MaterialId = int32_t(LOA_ReadULong(cursor, 0));
        const uint32_t triangles = LOA_ReadULong(cursor, 0);
        // The triangle count comes from the file, so it is checked before it sizes an allocation.
        if (cursor->b_Failed || !Fits(cursor, triangles, sizeof(GeometryTriangle))) return false;
        element.l_NbTriangles = int32_t(triangles);
        Element_AllocTriangles(&element);
        for (uint32_t t = 0; t < triangles; ++t) {
            GeometryTriangle &triangle = element.dst_Triangle[t];
            for (uint16_t &index : triangle.auw_Index) index = LOA_ReadUShort(cursor, 0);
            for (uint16_t &uv : triangle.auw_UV) uv = LOA_ReadUShort(cursor, 0);
            triangle.ul_Flags = LOA_ReadULong(cursor, 0);
            LOA_ReadULong(cursor, LOA_C_NotInStream);
        }
        if (cursor->b_Failed) return false;
    }
    return true;
}

void ReadWords(LOA_tdst_Cursor *cursor, uint32_t *words, int count) {
    for (int i = 0; i < count; ++i) words[i] = LOA_ReadULong(cursor, 0);
}

void MarkTexture(uint8_t *usedTextures, int16_t texture) {
    // -1 stands for no texture and would write in front of the array.
    if (texture != -1) usedTextures[texture] = 1;
}

} // namespace

void Lod_Register() {
    GraphicObjectType &row = GFX_gast_TypeTable[GRO_C_TypeLOD];
    row.pfn_Load = Lod_Load;
    row.pfn_Release = Lod_Release;
    row.pfn_MarkTextures = Lod_MarkTextures;
    row.pfn_Query = Lod_Query;
    row.pfn_Render = Lod_Render;
    // A use of the set is also a use of its levels, so it needs a retain of its own, matched by
    // Lod_Release.
    row.pfn_Retain = Lod_Retain;
}

void ValueObject_Register() {
    GraphicObjectType &row = GFX_gast_TypeTable[GRO_C_TypeValues];
    row.pfn_Load = ValueObject_Load;
    row.pfn_Release = ValueObject_Release;
    row.pfn_Query = ValueObject_Query;
    // The kit's start sets up the fixed screen camera with this row.
    Camera_InitScreenCamera();
}

void FaceSet_Register() {
    GraphicObjectType &row = GFX_gast_TypeTable[GRO_C_TypeFaceSet];
    row.pfn_Load = FaceSet_Load;
    row.pfn_Release = FaceSet_Release;
    row.pfn_Query = FaceSet_Query;
    row.pfn_Render = FaceSet_Render;
}

void SurfaceParams_Register() {
    GraphicObjectType &row = GFX_gast_TypeTable[GRO_C_TypeSurfaceParams];
    row.pfn_Load = SurfaceParams_Load;
    row.pfn_Release = SurfaceParams_Release;
    row.pfn_MarkTextures = SurfaceParams_MarkTextures;
    row.pfn_Query = SurfaceParams_Query;
    // SurfaceParams_Query answers 1 though there is nothing to draw, so the draw entry is a
    // function that does nothing.
    row.pfn_Render = Stub_As<void (*)(OBJ_tdst_GameObject *), Stub_Nop>();
}

// --- Level-of-detail set (type 8) -----------------------------------------

int Lod_ChooseLevel(const GraphicObjectLOD *set, uint8_t detail) {
    const int count = set->uc_NbLevels;
    // With three levels and thresholds 200, 100 and 50, detail 150 gives level 1. Detail 100 gives
    // level 2, as an equal threshold does not count, and the 50 is never looked at.
    for (int i = 0; i + 1 < count; ++i)
        if (set->auc_Threshold[i] < detail) return i;
    return count - 1;
}

GraphicObject *Lod_Load(const GraphicObject *, LOA_tdst_Cursor *cursor, OBJ_tdst_GameObject *, uint32_t) {
    // A larger count is cut to the array's size, and the keys beyond it are not read.
    const uint8_t count = std::min<uint8_t>(LOA_ReadUChar(cursor, 0), GRO_C_MaxLevels);
    LOA_ReadUChar(cursor, LOA_C_NotInStream);
    uint8_t thresholds[GRO_C_MaxLevels];
    for (uint8_t &threshold : thresholds) threshold = LOA_ReadUChar(cursor, 0);
    if (cursor->b_Failed || !Fits(cursor, count, 4))
        return RefuseMinorObject("Level-of-detail set", "its levels do not fit the file");
    auto *set = AllocMinor<GraphicObjectLOD>(GRO_C_TypeLOD);
    set->uc_NbLevels = count;
    std::copy_n(thresholds, GRO_C_MaxLevels, set->auc_Threshold);
    // The loader fills the slot by its address later, so the set must stay where it is.
    for (uint8_t i = 0; i < count; ++i) QueueGraphicObject(LOA_ReadULong(cursor, 0), &set->apst_Level[i]);
    return &set->st_Header;
}

GraphicObject *Lod_Retain(GraphicObject *object) {
    // Uses LevelAt, as Lod_Release does, so that a nested set neither gains nor loses a use here.
    if (auto *set = AsKind<GraphicObjectLOD>(object, GRO_C_TypeLOD))
        for (int i = 0; i < set->uc_NbLevels; ++i) GRO_AddRef(LevelAt(set, i));
    ++object->l_UseCount;
    return object;
}

int Lod_Release(GraphicObject *object) {
    auto *set = AsKind<GraphicObjectLOD>(object, GRO_C_TypeLOD);
    if (!set) return object->l_UseCount;
    // The levels go first, while the set is certain to exist: the release below can be the set's
    // last.
    for (int i = 0; i < set->uc_NbLevels; ++i) GRO_Release(LevelAt(set, i));
    return GraphicObject_Release(object);
}

int Lod_Query(OBJ_tdst_Visual *visual, GraphicObject **out) {
    DisplayData *display = GFX_gpst_CurrentDisplay;
    auto *set = static_cast<GraphicObjectLOD *>(visual->pst_GraphicObject);
    display->ul_RenderFlags = display->ul_RenderMask & visual->ul_VisualFlags;
    // The detail byte is kept in the set, which several visuals may share, so each draw must
    // follow its own object's query, before another query overwrites it.
    set->uc_CurrentLevel = GFX_gst_EngineLinks.pfnuc_ObjectVisibility(display->pst_Object);
    *out = LevelOf(set, set->uc_CurrentLevel);
    return *out ? int(display->ul_RenderFlags & kMinorVisible) : 0;
}

void Lod_Render(OBJ_tdst_GameObject *object) {
    OBJ_tdst_Visual *visual = GFX_gst_EngineLinks.pfnpst_ObjectVisual(object);
    if (!visual) return;
    auto *set = static_cast<GraphicObjectLOD *>(visual->pst_GraphicObject);
    GraphicObject *level = LevelOf(set, set->uc_CurrentLevel);
    if (!level || !level->pst_Type->pfn_Render) return;
    // A draw entry gets only the game object and finds what to draw through its visual, as
    // FaceSet_Render does; the level must stand there during the call.
    visual->pst_GraphicObject = level;
    level->pst_Type->pfn_Render(object);
    visual->pst_GraphicObject = set;
}

void Lod_MarkTextures(GraphicObject *object, uint8_t *usedTextures, GraphicObject *material) {
    auto *set = AsKind<GraphicObjectLOD>(object, GRO_C_TypeLOD);
    // Marks the textures of all levels, not just the current one, since a later query may choose
    // another.
    for (int i = 0; set && i < set->uc_NbLevels; ++i)
        if (GraphicObject *level = LevelAt(set, i); level && level->pst_Type->pfn_MarkTextures)
            level->pst_Type->pfn_MarkTextures(level, usedTextures, material);
}

// --- Geometry face set (type 12) ------------------------------------------

GraphicObject *FaceSet_Load(const GraphicObject *, LOA_tdst_Cursor *cursor, OBJ_tdst_GameObject *, uint32_t version) {
    LOA_ReadULong(cursor, 0);
    const uint32_t geometryKey = LOA_ReadULong(cursor, 0);
    const uint32_t elements = LOA_ReadULong(cursor, 0);
    // Three elements take at least 12 bytes in version 0 and 24 in later versions.
    if (cursor->b_Failed || !Fits(cursor, elements, kFaceSetElementBytes[version > 0]))
        return RefuseMinorObject("Face set", "its elements do not fit the file");
    auto *faces = AllocMinor<GraphicObjectFaceSet>(GRO_C_TypeFaceSet);
    faces->l_NbElements = int32_t(elements);
    if (elements)
        faces->dst_Element = static_cast<GeometryElement *>(Mem_AllocZeroed(elements * uint32_t(sizeof(GeometryElement))));
    // The count and the array are both in place by now, as the cleanup needs them. The object is
    // freed directly because it has not been handed out yet.
    if (!ReadFaceSetElements(cursor, faces, version)) {
        FreeFaceSetElements(faces);
        Mem_Free(faces);
        return RefuseMinorObject("Face set", "its triangles do not fit the file");
    }
    // Queued only after the last refusal: the queue is given the slot's address, which would point
    // into freed memory if the set were dropped.
    QueueGraphicObject(geometryKey, &faces->pst_Geometry);
    return &faces->st_Header;
}

int FaceSet_Release(GraphicObject *object) {
    auto *faces = AsKind<GraphicObjectFaceSet>(object, GRO_C_TypeFaceSet);
    if (!faces) return object->l_UseCount;
    const int count = --object->l_UseCount;
    if (count <= 0) {
        FreeFaceSetElements(faces);
        // The loader must drop the address before the memory can be used again.
        LOA_DeleteAddress(object);
        Mem_Free(object);
    }
    return count;
}

int FaceSet_Query(OBJ_tdst_Visual *, GraphicObject **out) {
    *out = nullptr;
    return int(GFX_gpst_CurrentDisplay->ul_RenderFlags & kMinorVisible);
}

void FaceSet_Render(OBJ_tdst_GameObject *object) {
    OBJ_tdst_Visual *visual = GFX_gst_EngineLinks.pfnpst_ObjectVisual(object);
    if (!visual) return;
    auto *faces = static_cast<GraphicObjectFaceSet *>(visual->pst_GraphicObject);
    // The key may name another kind of graphic object: only a geometry draws.
    Geometry *geometry = GRO_GetType(faces->pst_Geometry) == GRO_C_TypeGeometry ? faces->pst_Geometry : nullptr;
    if (!faces->l_NbElements || !geometry || !GFX_gst_EngineLinks.pfnv_RenderSharedGeometry) return;
    // The geometry draws its own element count from the lent array.
    if (faces->l_NbElements != geometry->l_NbElements) {
        if (!faces->uc_MismatchLogged)
            LOG_Printf("Face set of %d elements not drawn over a geometry of %d\n", faces->l_NbElements,
                       geometry->l_NbElements);
        faces->uc_MismatchLogged = 1;
        return;
    }
    // Must come before the lending, since the draw uses these indices on the geometry's arrays.
    ClampFaceSetInto(faces, geometry);
    GeometryElement *own = geometry->dst_Element;
    geometry->dst_Element = faces->dst_Element;
    visual->pst_GraphicObject = geometry;
    GFX_gst_EngineLinks.pfnv_RenderSharedGeometry(object);
    visual->pst_GraphicObject = faces;
    // The geometry must get its own array back, or it would go on drawing elements that belong to
    // the face set and are freed with it.
    geometry->dst_Element = own;
}

// --- Four-value object (type 6) -------------------------------------------

GraphicObject *ValueObject_Load(const GraphicObject *, LOA_tdst_Cursor *cursor, OBJ_tdst_GameObject *, uint32_t) {
    uint32_t words[4];
    ReadWords(cursor, words, 4);
    // The words are read into a local array, so a refusal has nothing to free.
    if (cursor->b_Failed) return RefuseMinorObject("Four-value object", "the file ends inside its words");
    auto *values = AllocMinor<GraphicObjectValues>(GRO_C_TypeValues);
    std::copy_n(words, 4, values->aul_Word);
    return &values->st_Header;
}

int ValueObject_Release(GraphicObject *object) { return GraphicObject_ReleaseOfKind(object, GRO_C_TypeValues); }

int ValueObject_Query(OBJ_tdst_Visual *visual, GraphicObject **out) { return GraphicObject_DefaultQuery(visual, out); }

// --- Two-texture parameter object (type 13) -------------------------------

GraphicObject *SurfaceParams_Load(const GraphicObject *, LOA_tdst_Cursor *cursor, OBJ_tdst_GameObject *,
                                  uint32_t version) {
    // A version-0 file holds only five words, aul_First and ul_WordC; what it lacks keeps the
    // values set here.
    GraphicObjectSurfaceParams p{};
    std::fill_n(p.al_Integer, 6, 1);
    p.f_Factor1 = p.f_Factor2 = 0.5f;
    p.af_Scale[0] = p.af_Scale[1] = 1.0f;
    uint32_t keys[2] = {kMinorNoKey, kMinorNoKey};
    // The reads follow the order in the file, which is not that of the struct, so they must not be
    // rearranged. Later versions hold 23 words.
    if (version > 0) p.ul_WordA = LOA_ReadULong(cursor, 0);
    ReadWords(cursor, p.aul_First, 4);
    if (version > 0) {
        ReadWords(cursor, p.aul_Second, 4);
        for (float &scale : p.af_Scale) scale = LOA_ReadFloat(cursor, 0);
        for (int32_t &value : p.al_Integer) value = int32_t(LOA_ReadULong(cursor, 0));
        p.f_Factor1 = LOA_ReadFloat(cursor, 0);
        p.f_Factor2 = LOA_ReadFloat(cursor, 0);
    }
    p.ul_WordC = LOA_ReadULong(cursor, 0);
    if (version > 0) {
        ReadWords(cursor, keys, 2);
        p.ul_WordB = LOA_ReadULong(cursor, 0);
    }
    if (cursor->b_Failed) return RefuseMinorObject("Parameter object", "the file ends inside its fields");
    // Textures join the list only once the whole file has been read.
    p.w_FirstTexture = TEX_List_AddTexture(keys[0], false);
    p.w_SecondTexture = TEX_List_AddTexture(keys[1], false);
    auto *params = AllocMinor<GraphicObjectSurfaceParams>(GRO_C_TypeSurfaceParams);
    // Saves the header that AllocMinor set up, as the assignment of the whole struct would
    // overwrite it with zeros.
    p.st_Header = params->st_Header;
    *params = p;
    return &params->st_Header;
}

int SurfaceParams_Release(GraphicObject *object) {
    return GraphicObject_ReleaseOfKind(object, GRO_C_TypeSurfaceParams);
}

int SurfaceParams_Query(OBJ_tdst_Visual *, GraphicObject **out) {
    *out = nullptr;
    return 1;
}

void SurfaceParams_MarkTextures(GraphicObject *object, uint8_t *usedTextures, GraphicObject *) {
    if (const auto *params = AsKind<GraphicObjectSurfaceParams>(object, GRO_C_TypeSurfaceParams)) {
        MarkTexture(usedTextures, params->w_FirstTexture);
        MarkTexture(usedTextures, params->w_SecondTexture);
    }
}

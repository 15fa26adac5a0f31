// The graphic-object type table, use counts, the file loader and the drawing
// of a game object's visual; see graphic_object.h.
#include "graphics/graphic_object.h"

#include <cstring>

#include "base/log.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJstruct.h"
#include "graphics/depth_list.h"
#include "graphics/display.h"
#include "graphics/script_links.h"
#include "sdk/BIGfiles/BIGread.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"
#include "sdk/stubs.h"

GraphicObjectType GFX_gast_TypeTable[GRO_C_TypeCount];
uint32_t GFX_gul_LastFileSize = 0;

namespace {

constexpr uint32_t kHeaderBytes = 8;
// Render-flag bits that the visual may switch on alone; every other bit
// needs the display's mask too.
constexpr uint32_t kVisualOwnedRenderFlags = 0xF2DDAA00;
constexpr uint32_t kKeptDrawFlags =
    GFX_C_DrawFlag_Transparent | GFX_C_DrawFlag_OverlayPass | GFX_C_DrawFlag_DepthList;
constexpr uint32_t kRenderFlag_CameraAttached = 0x40000000;
constexpr uint32_t kControlFlag_FacesCamera = 0x800000;

GraphicObject *DefaultCreate(int) {
    return GraphicObject_Init(static_cast<GraphicObject *>(Mem_AllocZeroed(sizeof(GraphicObject))), GRO_C_TypeBare);
}

GraphicObject *DefaultLoad(const GraphicObject *, LOA_tdst_Cursor *, OBJ_tdst_GameObject *, uint32_t) {
    return DefaultCreate(GRO_C_TypeBare);
}

GraphicObject *Row(const void *object) { return static_cast<GraphicObject *>(const_cast<void *>(object)); }

// The camera-facing matrix: the third axis points from the camera to the
// object, the second stays in the plane of the camera's vertical.
void FacingMatrix(MATH_tdst_Matrix *out, const OBJ_tdst_GameObject *object, const DisplayCamera *camera) {
    const MATH_tdst_Matrix *own = object->pst_Matrices;
    MATH_tdst_Vector sight, up = Matrix_GetRow(&camera->st_Matrix, 1);
    Vec3_Sub(&sight, &own->T, &camera->st_Matrix.T);
    Vec3_Neg(&up, &up);
    Matrix_SetIdentity(out);
    Matrix_SetSight(out, &sight, &up);
    MATH_tdst_Vector j = Matrix_GetRow(out, 1), k = Matrix_GetRow(out, 2);
    Vec3_Neg(&j, &j);
    Matrix_SetRow(out, 1, &k);
    Matrix_SetRow(out, 2, &j);
    out->T = own->T;
    out->lType |= MATH_Ci_Translation;
    if (own->lType & MATH_Ci_Scale) {
        MATH_tdst_Vector scale;
        Matrix_GetScale(&scale, own);
        Matrix_SetScale(out, &scale);
    }
}

// O's matrix with its scale applied, carried by the camera.
void CameraAttachedMatrix(MATH_tdst_Matrix *out, const OBJ_tdst_GameObject *object, const DisplayCamera *camera) {
    MATH_tdst_Matrix scaled;
    Matrix_ApplyScale(&scaled, object->pst_Matrices);
    scaled.T = object->pst_Matrices->T;
    Matrix_Mul(out, &scaled, &camera->st_Matrix);
}

void PushAndSet(DisplayData *display, const MATH_tdst_Matrix *matrix) {
    MatrixStack_Push(&display->st_MatrixStack, matrix);
    display->pst_CurrentMatrix = display->st_MatrixStack.pst_Top;
    display->st_Driver.SetMatrix(display->pst_CurrentMatrix);
}

} // namespace

void GFX_InitTypeTable() {
    for (int i = 0; i < GRO_C_TypeCount; ++i) {
        GFX_gast_TypeTable[i] = {
            .l_Type = i,
            .pfn_Create = DefaultCreate,
            .pfn_Load = DefaultLoad,
            .pfn_Duplicate = Stub_As<GraphicObject *(*)(GraphicObject *)>(Stub_ReturnZero),
            .pfn_Release = GraphicObject_Release,
            .pfn_MarkTextures = nullptr,
            .pfn_Query = GraphicObject_DefaultQuery,
            .pfn_Render = nullptr,
            .pfn_Retain = GraphicObject_Retain,
            .pfn_Reset = Stub_As<void (*)(GraphicObject *)>(Stub_Nop),
            .pfn_MaterialFlags = Stub_As<uint32_t (*)(GraphicObject *, int)>(Stub_ReturnZero),
        };
    }
}

GraphicObject *GraphicObject_Init(GraphicObject *object, int type) {
    object->pst_Type = &GFX_gast_TypeTable[type];
    object->l_UseCount = 0;
    return object;
}

GraphicObject *GraphicObject_CreateByType(int type) { return GFX_gast_TypeTable[type].pfn_Create(type); }

uint32_t GraphicObject_ReadHeader(GraphicObject *header, LOA_tdst_Cursor *cursor, uint32_t *version) {
    if (LOA_Remaining(cursor) < kHeaderBytes) {
        LOG_Printf("GFX: graphic object file of %u bytes is shorter than its header\n", LOA_Remaining(cursor));
        return 0;
    }
    uint32_t type = LOA_ReadULong(cursor, 0);
    *version = LOA_ReadULong(cursor, 0);
    GraphicObject_Init(header, type < uint32_t(GRO_C_TypeCount) ? int(type) : GRO_C_TypeBare);
    return kHeaderBytes;
}

GraphicObject *GraphicObject_Retain(GraphicObject *object) {
    ++object->l_UseCount;
    return object;
}

int GraphicObject_Release(GraphicObject *object) {
    int count = --object->l_UseCount;
    if (count <= 0) {
        LOA_DeleteAddress(object);
        Mem_Free(object);
    }
    return count;
}

int GraphicObject_ReleaseOfKind(GraphicObject *object, int type) {
    if (object->pst_Type->l_Type != type) return object->l_UseCount;
    return GraphicObject_Release(object);
}

int GraphicObject_DefaultQuery(OBJ_tdst_Visual *, GraphicObject **out) {
    *out = nullptr;
    return 0;
}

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

void GFX_DrawObject(OBJ_tdst_GameObject *object) {
    OBJ_tdst_Visual *visual = OBJ_pst_GetVisual(object);
    if (!visual) return;
    auto *graphic = static_cast<GraphicObject *>(visual->pst_GraphicObject);
    if (!graphic || !graphic->pst_Type->pfn_Render) return;
    DisplayData *display = GFX_gpst_CurrentDisplay;
    DepthList_SelectLayer(visual->c_SortLayer);
    display->ul_DrawFlags &= kKeptDrawFlags;
    const uint32_t flags = visual->ul_VisualFlags;
    display->ul_RenderFlags =
        ((flags | kVisualOwnedRenderFlags) & display->ul_RenderMask) | (flags & kVisualOwnedRenderFlags);
    display->pst_Object = object;
    display->pst_Geometry = nullptr;

    GraphicObject *drawn = nullptr;
    const int draw = graphic->pst_Type->pfn_Query(visual, &drawn);
    if (draw && OBJ_HasAIInstance(object)) GFX_gst_ScriptLinks.pfni_RunCallback(object, 0);
    MATH_tdst_Matrix matrix;
    const MATH_tdst_Matrix *chosen = object->pst_Matrices;
    if (draw && (display->ul_RenderFlags & kRenderFlag_CameraAttached)) {
        CameraAttachedMatrix(&matrix, object, &display->st_Camera);
        chosen = &matrix;
    } else if (object->ul_ControlFlags & kControlFlag_FacesCamera) {
        FacingMatrix(&matrix, object, &display->st_Camera);
        chosen = &matrix;
    }
    PushAndSet(display, chosen);
    if (draw) graphic->pst_Type->pfn_Render(object);

    MatrixStack_Drop(&display->st_MatrixStack);
    display->ul_DrawFlags &= ~GFX_C_DrawFlag_VerticesMoved;
    DepthList_SelectBucket(DL_C_DefaultBucket);
}

void GFX_DrawObjectWrapper(OBJ_tdst_GameObject *object) { GFX_DrawObject(object); }

void Visual_ClearLighting(OBJ_tdst_Visual *visual) {
    Mem_Free(visual->pul_Table);
    visual->pul_Table = nullptr;
    LIGHT_ReleasePage(visual->pst_ColourBlock);
    visual->pst_ColourBlock = nullptr;
    GEO_VertexDataRelease(visual->pst_VertexData);
    visual->pst_VertexData = nullptr;
}

void Visual_Copy(const OBJ_tdst_Visual *source, OBJ_tdst_Visual *destination) {
    Visual_ClearLighting(destination);
    GRO_Release(destination->pst_GraphicObject);
    GRO_Release(destination->pst_Material);
    // From the graphic object through the reference block's flags byte; the
    // fields after it (the fading record) stay the destination's.
    std::memcpy(destination, source, offsetof(OBJ_tdst_Visual, st_RefBlock) + sizeof destination->st_RefBlock);
    // The copy takes no use of the source's lightmap page, so it holds none.
    destination->pst_ColourBlock = nullptr;
    GRO_AddRef(destination->pst_GraphicObject);
    GRO_AddRef(destination->pst_Material);
    destination->pul_Table = nullptr;
    if (source->pul_Table) {
        const uint32_t bytes = (source->pul_Table[0] + 1) * 4u;
        destination->pul_Table = static_cast<uint32_t *>(Mem_AllocZeroed(bytes));
        std::memcpy(destination->pul_Table, source->pul_Table, bytes);
    }
    destination->ap_Lighting[0] = destination->ap_Lighting[1] = nullptr;
    GEO_VertexDataAddRef(destination->pst_VertexData);
}

void GRO_AddRef(void *graphicObject) {
    if (graphicObject) Row(graphicObject)->pst_Type->pfn_Retain(Row(graphicObject));
}

void GRO_Release(void *graphicObject) {
    if (graphicObject) Row(graphicObject)->pst_Type->pfn_Release(Row(graphicObject));
}

int GRO_GetType(const void *graphicObject) { return graphicObject ? Row(graphicObject)->pst_Type->l_Type : 0; }

void GRO_Reinit(void *graphicObject) {
    if (graphicObject) Row(graphicObject)->pst_Type->pfn_Reset(Row(graphicObject));
}

void *GRO_CreateLight() { return GraphicObject_CreateByType(GRO_C_TypeLight); }

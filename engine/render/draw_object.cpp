// A game object's draw: at once through its graphic object's row, or later
// from its entry in the renderer's depth list; see object_draw.h.
#include "engine/OBJects/OBJstruct.h"
#include "engine/render/object_draw.h"
#include "engine/script_links.h"
#include "graphics/depth_list.h"
#include "graphics/display.h"
#include "graphics/graphic_object.h"

namespace {

// Render-flag bits that the visual may switch on alone; every other bit
// needs the display's mask too.
constexpr uint32_t kVisualOwnedRenderFlags = 0xF2DDAA00;
// Draw flags that carry over from one object to the next; GFX_DrawObject clears all the others
// before it starts.
constexpr uint32_t kKeptDrawFlags =
    GFX_C_DrawFlag_Transparent | GFX_C_DrawFlag_OverlayPass | GFX_C_DrawFlag_DepthList;
// This bit lies inside kVisualOwnedRenderFlags, so a visual can ask for it without the display's
// mask.
constexpr uint32_t kRenderFlag_CameraAttached = 0x40000000;
constexpr uint32_t kControlFlag_FacesCamera = 0x800000;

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
    // Both rows were copied out first, so the swap loses nothing. Rows (I, J, K) become (I, K,
    // -J), a quarter turn about the first axis.
    Vec3_Neg(&j, &j);
    Matrix_SetRow(out, 1, &k);
    Matrix_SetRow(out, 2, &j);
    out->T = own->T;
    // T is assigned directly, which leaves lType alone, so the translation bit is added by hand.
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
    // The object's matrix comes first and the camera's second, so the object's position and axes
    // are read as relative to the camera.
    Matrix_Mul(out, &scaled, &camera->st_Matrix);
}

void PushAndSet(DisplayData *display, const MATH_tdst_Matrix *matrix) {
    MatrixStack_Push(&display->st_MatrixStack, matrix);
    // The top is read after the push, because the push is what changes it. The caller must pair
    // this helper with MatrixStack_Drop.
    display->pst_CurrentMatrix = display->st_MatrixStack.pst_Top;
    display->st_Driver.SetMatrix(display->pst_CurrentMatrix);
}

// Decides by type for entries of the depth list, where GFX_DrawObject checks for a render
// operation instead. A visual without a graphic object gives false.
bool HasRenderedKind(const OBJ_tdst_Visual *visual) {
    auto *object = static_cast<GraphicObject *>(visual->pst_GraphicObject);
    if (!object) return false;
    switch (object->pst_Type->l_Type) {
    case GRO_C_TypeGeometry:
    case GRO_C_TypeLOD:
    case GRO_C_TypeParticleGenerator:
    case GRO_C_TypeFaceSet: return true;
    default: return false;
    }
}

} // namespace

// Prepares the display for one object, asks the type's query whether to draw, chooses a matrix and
// renders between a push and a drop. An object without a visual, graphic object or render
// operation leaves before any display state changes.
void GFX_DrawObject(OBJ_tdst_GameObject *object) {
    OBJ_tdst_Visual *visual = OBJ_pst_GetVisual(object);
    if (!visual) return;
    auto *graphic = static_cast<GraphicObject *>(visual->pst_GraphicObject);
    if (!graphic || !graphic->pst_Type->pfn_Render) return;
    DisplayData *display = GFX_gpst_CurrentDisplay;
    DepthList_SelectLayer(visual->c_SortLayer);
    display->ul_DrawFlags &= kKeptDrawFlags;
    const uint32_t flags = visual->ul_VisualFlags;
    // An owned bit is on if either the visual or the mask has it; any other bit needs both. Visual
    // flags 0x28 with mask 0x10008 give 0x10008: 0x20 is missing from the mask, and 0x10000 is an
    // owned bit that the mask supplies.
    display->ul_RenderFlags =
        ((flags | kVisualOwnedRenderFlags) & display->ul_RenderMask) | (flags & kVisualOwnedRenderFlags);
    display->pst_Object = object;
    display->pst_Geometry = nullptr;

    GraphicObject *drawn = nullptr;
    const int draw = graphic->pst_Type->pfn_Query(visual, &drawn);
    // The callback runs before the matrix is read, so a change it makes to the object's matrix
    // shows in this draw.
    if (draw && OBJ_HasAIInstance(object)) ENG_gst_ScriptLinks.pfni_RunCallback(object, 0);
    MATH_tdst_Matrix matrix;
    const MATH_tdst_Matrix *chosen = object->pst_Matrices;
    // Camera attachment wins over facing the camera, but only when the query said to draw.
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

// Draws a queued object with the entry's stored matrix and the caller's render flags; neither the
// query nor the matrix choice of GFX_DrawObject is repeated.
void DepthList_DrawObjectEntry(DisplayData *display, DL_tdst_ObjectEntry *entry, uint32_t renderFlags) {
    OBJ_tdst_GameObject *object = entry->pst_Object;
    if (OBJ_HasAIInstance(object)) {
        ENG_gst_ScriptLinks.pfni_RunCallback(object, 0);
        // The entry is read again because the local pointer would still hold the old object.
        if (!entry->pst_Object) return; // the callback removed it
    }
    MatrixStack *stack = &display->st_MatrixStack;
    display->ul_RenderFlags = renderFlags;
    MatrixStack_Push(stack, &entry->st_Matrix);
    display->pst_CurrentMatrix = stack->pst_Top;
    display->st_Driver.SetMatrix(&entry->st_Matrix);
    display->pst_Object = object;
    if (OBJ_tdst_Visual *visual = OBJ_pst_GetVisual(object)) {
        // Set before the render, since DrawOverlay takes its material from the display.
        display->pst_OverlayMaterial = object->pst_Base->pst_OverlayMaterial;
        if (HasRenderedKind(visual))
            static_cast<GraphicObject *>(visual->pst_GraphicObject)->pst_Type->pfn_Render(object);
    }
    display->ul_DrawFlags &= ~GFX_C_DrawFlag_VerticesMoved;
    MatrixStack_Drop(stack);
}

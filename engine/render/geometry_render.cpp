// The geometry's render operation (row 1): whether an object draws now or
// waits for the depth-sorted list or the water pass, then its modifiers, skin,
// normals, colours and lights, fog and draw mode, and its elements, sprites
// and overlay through the material layers. Everything it computes per draw
// lives in the display's work buffer; the geometry itself is never changed.
// Main thread only. See object_draw.h.
#include <algorithm>

#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORlights.h"
#include "engine/animation/ANIstruct.h"
#include "engine/modifiers/MDFrender.h"
#include "engine/modifiers/MDFripple.h"
#include "engine/render/object_draw.h"
#include "engine/render/object_lights.h"
#include "engine/script_links.h"
#include "graphics/depth_list.h"
#include "graphics/display.h"
#include "graphics/geometry.h"
#include "graphics/layer.h"
#include "graphics/light.h"
#include "graphics/material.h"
#include "graphics/pc/water_pass.h"
#include "graphics/pc/pc_shader_state.h"
#include "graphics/pc/pc_entry_points.h"
#include "graphics/pc/shadow_mgr.h"
#include "graphics/textures/lightmap.h"
#include "graphics/vertex_lighting.h"

namespace {

// ul_RenderFlags.
constexpr uint32_t kRender_Visible = 0x8;
// Geometry_PrepareColors clears this bit when the object's own colours are used, which turns off
// vertex lighting and the overlay too.
constexpr uint32_t kRender_SelectLights = 0x20;
constexpr uint32_t kRender_NoLight = 0x40;
constexpr uint32_t kRender_ObjectLight = 0x100;
constexpr uint32_t kRender_Normals = 0x800000;
constexpr uint32_t kRender_DepthTest = 0x1000000;
constexpr uint32_t kRender_ShadowReceiver = 0x10000;
// Material render flags.
constexpr uint32_t kMat_Lit = 0x1 | 0x2;
// A material with none of these bits (0x13 together) skips colour preparation and lighting
// altogether.
constexpr uint32_t kMat_Colours = kMat_Lit | 0x10;
constexpr uint32_t kMat_Blended = 0x40;
constexpr uint32_t kMat_Transparent = 0x80;
constexpr uint32_t kMat_TwoPass = kMat_Blended | kMat_Transparent;
constexpr uint32_t kMat_AlphaTested = 0x400;
// Visual flags and draw options.
constexpr uint32_t kVisual_ObjectColours = 0x40;
constexpr uint32_t kVisual_AlwaysAtOnce = 0x10000000;
constexpr uint32_t kVisual_Sorted = 0x20000000;
constexpr uint8_t kOption_Water = 0x1;
constexpr uint8_t kOption_AtOnceInPass = 0x2;
constexpr uint8_t kOption_AtOnce = 0x4;

constexpr int kAICallback_Display = 1;

// Whether to draw now, or leave the object to the depth list or the water pass.
bool DrawsNow(const DisplayData *display, OBJ_tdst_GameObject *object, const OBJ_tdst_Visual *visual, uint32_t m) {
    const uint32_t drawFlags = display->ul_DrawFlags;
    // With no flag or option forcing a draw, a blended material (0x40) waits. A merely transparent
    // one (0x80) draws now unless its visual is marked as sorted. An object the water pass already
    // lists draws instead of being added again.
    return (drawFlags & GFX_C_DrawFlag_DrawAtOnce) || !(m & kMat_TwoPass) ||
           (drawFlags & GFX_C_DrawFlag_Transparent) ||
           (!(m & kMat_Blended) && !(visual->ul_VisualFlags & kVisual_Sorted)) ||
           (visual->ul_VisualFlags & kVisual_AlwaysAtOnce) ||
           (visual->uc_DrawOptions & (kOption_AtOnceInPass | kOption_AtOnce)) || PCWaterPass::IsListed(object);
}

// The fading record of precomputed light, when the object is drawn for a
// lighting object whose animation record keeps one (else null).
const LIGHT_tdst_Fading *PrecomputedFading(const DisplayData *display) {
    const ANI_tdst_Anim *anim = ANI_ObjectAnim(display->pst_LightingObject);
    return anim ? anim->pst_Fading : nullptr;
}

// Lighting set-up: the object's light colour, its lights and its fog light. True
// when an animated object's light data made it the lighting object for this
// draw (cleared again after the vertex lighting).
bool ChooseLights(DisplayData *display, OBJ_tdst_GameObject *object, OBJ_tdst_Visual *visual,
                  const LIGHT_tdst_Fading *precomputed, OBJ_tdst_GameObject **fogLight) {
    // The lighting object was set before this draw, so the result is false and RenderGeometry
    // leaves it in place.
    if (precomputed) {
        display->ul_LightColor = precomputed->ul_Ambient;
        *fogLight = ANI_ObjectAnim(display->pst_LightingObject)->pst_FogLight;
        return false;
    }
    // Kept because the visual may borrow another object's mask while its lights are selected; it
    // is put back before returning.
    const uint8_t ownMask = visual->uc_LightExclusionMask;
    bool lighting = false, select = true;
    if (display->ul_RenderFlags & kRender_ObjectLight) {
        // Light_ObjectColor may redirect both pointers; until then the object stands for itself
        // and has no lender.
        OBJ_tdst_GameObject *used = object, *linked = nullptr;
        display->ul_LightColor = Light_ObjectColor(object, &visual->st_RefBlock, visual->pst_RefObject,
                                                   visual->ul_VisualFlags, &used, &linked);
        if (const OBJ_tdst_Visual *lender = linked ? OBJ_pst_GetVisual(linked) : nullptr) {
            visual->uc_LightExclusionMask = lender->uc_LightExclusionMask;
            *fogLight = lender->pst_RefObject2;
        }
        if (ANI_tdst_Anim *anim = ANI_ObjectAnim(used)) {
            // The animation record's fog light takes precedence over the lender's, which itself
            // replaced the visual's own.
            if (anim->pst_FogLight) *fogLight = anim->pst_FogLight;
            if (!display->pst_LightingObject) {
                // The light data is refreshed only when its frame stamp differs from the current
                // frame. The fading record is tested afterwards, so it is read from up-to-date
                // data.
                if (anim->ul_LightFrame != display->ul_FrameCounter) Light_UpdateObjectData(used, fogLight);
                if (anim->pst_Fading) {
                    display->pst_LightingObject = used;
                    display->ul_LightColor = anim->pst_Fading->ul_Ambient;
                    lighting = true;
                    // The fading record supplies the light for this draw, so no lights are
                    // selected for the object.
                    select = false;
                }
            }
        }
    }
    // Must run before the mask is restored below, so that a borrowed exclusion mask is the one in
    // force.
    if (select && (display->ul_RenderFlags & kRender_SelectLights))
        Light_SelectForObject(&display->st_Lights, object, &display->st_ObjectLights, nullptr);
    visual->uc_LightExclusionMask = ownMask;
    return lighting;
}

} // namespace

// Uses the fog light's record if there is a light, otherwise that of the current fog zone. When
// there is no record, no request is sent and the driver's fog stays as it was.
void Geometry_SendFog(DisplayData *display, const OBJ_tdst_GameObject *fogLight) {
    const GFX_tdst_Fog *fog = fogLight ? LIGHT_FogRecordOf(fogLight) : WOR_GetFogRecord(WOR_GetCurrentFogZone());
    if (fog && display->st_Driver.Request)
        display->st_Driver.Request(DRV_C_Request_Fog, reinterpret_cast<intptr_t>(fog));
}

namespace {

// Draws every element in order, or opaque sub-materials first.
void DrawElements(DisplayData *display, Geometry *geometry, GraphicObject *material, uint32_t m) {
    // Drawing an element may alter the render flags, so each element starts again from the saved
    // value.
    const uint32_t renderFlags = display->ul_RenderFlags;
    const auto draw = [&](GeometryElement *element) {
        Layer_DrawElement(geometry, material, element);
        display->ul_RenderFlags = renderFlags;
    };
    if ((display->ul_DrawFlags & GFX_C_DrawFlag_Transparent) || !(m & kMat_TwoPass)) {
        for (int32_t e = 0; e < geometry->l_NbElements; ++e) draw(&geometry->dst_Element[e]);
        return;
    }
    // Opaque elements go in pass 0 and the rest in pass 1, each group in its stored order.
    // Elements that are opaque, blended, opaque are drawn as 0, 2, 1.
    for (int pass = 0; pass < 2; ++pass) {
        for (int32_t e = 0; e < geometry->l_NbElements; ++e) {
            GeometryElement *element = &geometry->dst_Element[e];
            const bool opaque = !(Material_GetRenderFlags(material, element->l_MaterialId, nullptr) & kMat_TwoPass);
            if (opaque == (pass == 0)) draw(element);
        }
    }
}

// Draws every element a second time with the overlay material. The transparent draw flag follows
// the overlay rather than the base material, and both flag words are restored for the caller.
void DrawOverlay(DisplayData *display, Geometry *geometry) {
    auto *overlay = static_cast<GraphicObject *>(display->pst_OverlayMaterial);
    if (!overlay || !(display->ul_RenderFlags & kRender_SelectLights)) return;
    const uint32_t renderFlags = display->ul_RenderFlags, drawFlags = display->ul_DrawFlags;
    if (Material_IsTransparent(overlay, -1, nullptr))
        display->ul_DrawFlags |= GFX_C_DrawFlag_Transparent;
    else
        display->ul_DrawFlags &= ~GFX_C_DrawFlag_Transparent;
    for (int32_t e = 0; e < geometry->l_NbElements; ++e) Layer_DrawElement(geometry, overlay, &geometry->dst_Element[e]);
    display->ul_RenderFlags = renderFlags;
    display->ul_DrawFlags = drawFlags;
}

} // namespace

// Chooses the starting colour of each vertex and clears the light selection bit when the object
// supplies the colours. It must run before the lighting, which depends on that bit and on
// pul_ColorSource.
void Geometry_PrepareColors(DisplayData *display, Geometry *geometry, OBJ_tdst_Visual *visual) {
    DisplayWorkBuffer *work = display->pst_WorkBuffer;
    // Word 0 of the object's table is its number of colours, so the colours themselves start at
    // word 1.
    uint32_t *objectColours = visual->pul_Table ? visual->pul_Table + 1 : nullptr;
    uint32_t *geometryColours = geometry->dul_Colors ? geometry->dul_Colors + 1 : nullptr;
    const bool objectOnly = (visual->ul_VisualFlags & kVisual_ObjectColours) && objectColours;
    display->pul_ObjectColors = objectColours;
    display->pul_GeometryColors = geometryColours;
    // The layers and the lighting read a colour for every vertex of the geometry.
    if (objectOnly && int32_t(visual->pul_Table[0]) >= geometry->l_NbPoints) {
        // The table is long enough to be used in place without a copy. RenderGeometry points the
        // source back at the work buffer when the draw ends.
        work->pul_ColorSource = objectColours;
        display->ul_RenderFlags &= ~kRender_SelectLights;
        return;
    }
    // An unlit draw takes the object's colours even when the visual does not insist on them.
    const bool fromObject = objectColours && (objectOnly || (display->ul_RenderFlags & kRender_NoLight));
    if (fromObject) display->ul_RenderFlags &= ~kRender_SelectLights;
    // The object's table may be shorter than the geometry (one swapped in
    // since it was prepared): the rest starts black.
    const int32_t n = std::min(geometry->l_NbPoints, GFX_C_WorkVertices);
    // With 100 points and a table of 60 colours, 60 are copied and 40 are filled with 0. When the
    // object supplies none, nothing is copied and all 100 start at 0.
    const int32_t copied = fromObject ? std::min(n, int32_t(visual->pul_Table[0])) : 0;
    // Without an object table the count is 0, and the work buffer stands in as the source so that
    // no null pointer is passed.
    std::copy_n(objectColours ? objectColours : work->pul_ColorSource, copied, work->pul_ColorSource);
    std::fill(work->pul_ColorSource + copied, work->pul_ColorSource + n, 0u);
}

namespace {

// Runs one draw from start to finish, or leaves early when there is nothing to draw or the object
// has to wait. A waiting object comes through here again when its list is drawn. With
// recomputeNormals false, the normals are left as they are even if the vertices moved.
void RenderGeometry(OBJ_tdst_GameObject *object, bool recomputeNormals) {
    DisplayData *display = GFX_gpst_CurrentDisplay;
    OBJ_tdst_Visual *visual = OBJ_pst_GetVisual(object);
    Geometry *geometry = visual ? GraphicObject_GetGeometry(static_cast<GraphicObject *>(visual->pst_GraphicObject))
                                : nullptr;
    if (!display || !geometry) return;
    display->pst_Geometry = geometry;
    display->pst_Object = object;
    display->ul_DrawFlags &= ~GFX_C_DrawFlag_Queued;
    // Option 0x4 alone always turns the depth test off; together with 0x2 it does so only until
    // the object pass has started.
    if ((visual->uc_DrawOptions & kOption_AtOnce) &&
        (!(visual->uc_DrawOptions & kOption_AtOnceInPass) || !display->uc_ObjectPassStarted))
        display->ul_RenderFlags &= ~kRender_DepthTest;

    const bool modified = MDF_GetChain(object) != nullptr;
    if (!(display->ul_RenderFlags & kRender_Visible)) {
        // The modifiers of an invisible object are still applied and undone, so their work goes on
        // while nothing is drawn.
        if (modified) {
            MDF_ApplyAll(object);
            MDF_UnapplyAll(object);
        }
        return;
    }
    // This and the shadow receiver step come before the decision to wait, so they also happen in a
    // call that only queues the object.
    if (visual->pst_ColourBlock) LIGHT_QueueDraw(object);
    if (display->ul_RenderFlags & kRender_ShadowReceiver) g_ShadowMgr.AddReceiver(object);

    auto *material = static_cast<GraphicObject *>(visual->pst_Material);
    uint32_t m = Material_GetRenderFlags(material, -1, &geometry->st_Header);
    // An alpha-tested material does not count as blended: 0x440 becomes 0x400 and draws now
    // instead of waiting to be sorted.
    if (m & kMat_AlphaTested) m &= ~kMat_Blended;
    if (!DrawsNow(display, object, visual, m)) {
        // The whole option byte is compared, so only an object with the water option and no other
        // goes to the water pass.
        if (visual->uc_DrawOptions != kOption_Water)
            DepthList_QueueObject(display, object);
        else if (GFX_WaterShaderAvailable())
            PCWaterPass::AddObject(object, display->st_MatrixStack.pst_Top);
        return;
    }
    // Vertices beyond the work buffer cannot be lit or deformed (the loader logged it).
    if (geometry->l_NbPoints > GFX_C_WorkVertices) return;

    // Read before ChooseLights, which may itself set the lighting object; this must reflect only
    // one that was there beforehand.
    const LIGHT_tdst_Fading *precomputed = PrecomputedFading(display);
    display->ul_DrawFlags &= ~GFX_C_DrawFlag_VerticesMoved;
    // Starts from the geometry's own points; Geometry_Deform redirects this pointer to the work
    // buffer when it writes new positions.
    display->pst_Vertices = geometry->dst_Point;
    if (!display->pst_Vertices) return;
    // No path returns early after this line, so the matching MDF_UnapplyAll is always reached.
    if (modified) MDF_ApplyAll(object);
    PCShaderState_ResetKey();

    if (geometry->pst_Skin) {
        // Skinning follows the modifiers, because Geometry_Deform continues from the work buffer's
        // positions when the vertices have already moved.
        Geometry_Deform(object, geometry);
        // For the skinned vertex format the bones go to the shader and no deformed positions are
        // written here, so there is nothing to compute normals from.
        if (recomputeNormals && geometry->l_VertexFormat != GEO_C_VertexFormatSkinned)
            Geometry_ComputeNormals(geometry, display->pst_Vertices, display->ul_RenderFlags & 0x8000);
    } else if (recomputeNormals && (display->ul_RenderFlags & kRender_Normals) &&
               (display->ul_DrawFlags & GFX_C_DrawFlag_VerticesMoved)) {
        Geometry_ComputeNormals(geometry, display->pst_Vertices, display->ul_RenderFlags & 0x8000);
    }

    DisplayWorkBuffer *work = display->pst_WorkBuffer;
    work->pul_DrawColors = nullptr;
    // The visual's own fog light is the default; ChooseLights may replace it.
    OBJ_tdst_GameObject *fogLight = visual->pst_RefObject2;
    if (m & kMat_Colours) {
        Geometry_PrepareColors(display, geometry, visual);
        if (!(display->ul_RenderFlags & kRender_NoLight)) {
            const bool madeLightingObject =
                (m & kMat_Lit) && ChooseLights(display, object, visual, precomputed, &fogLight);
            // Tested again here, since Geometry_PrepareColors may have cleared the bit.
            if (display->ul_RenderFlags & kRender_SelectLights) {
                g_PCShaderState.SetLighting(!geometry->l_NoDeviceBuffer, display->ul_LightColor);
                Light_LightVertices(&display->st_ObjectLights, object);
            }
            // If left set, it would be taken for the shadow caster below and for the lighting
            // object of the next draw.
            if (madeLightingObject) display->pst_LightingObject = nullptr;
            if (geometry->l_NoDeviceBuffer) {
                Geometry_FinishColors(geometry->l_NbPoints);
            } else {
                work->ul_Color = 0;
                work->pul_DrawColors = work->pul_ColorSource;
            }
        }
    }
    // Sent only after the lighting, when the choice of fog light is final.
    Geometry_SendFog(display, fogLight);
    // Elements of a device buffer that no declaration reads are left out.
    const bool elementsDrawn = PCGraphics_BindGeometryStreams(geometry, visual);

    if (elementsDrawn) DrawElements(display, geometry, material, m);
    const uint32_t renderFlags = display->ul_RenderFlags;
    // Sprites are drawn even when the elements are left out.
    for (int32_t s = 0; s < geometry->l_NbSprites; ++s) {
        Layer_DrawSprites(geometry, material, &geometry->dst_Sprites[s]);
        display->ul_RenderFlags = renderFlags;
    }
    if (elementsDrawn) DrawOverlay(display, geometry);

    g_PCShaderState.SetLighting(false, 0);
    // The source may still point at this object's colour table, and the next
    // Geometry_PrepareColors would then write its colours into that table.
    work->pul_ColorSource = work->aul_Colors;
    // The shadow owner comes first, then a lighting object set before this draw, and finally the
    // object itself.
    OBJ_tdst_GameObject *caster = display->pst_ShadowOwner      ? display->pst_ShadowOwner
                                  : display->pst_LightingObject ? display->pst_LightingObject
                                                                : object;
    // Comes before the modifiers are undone, so the shadow is rendered while they still apply.
    g_ShadowMgr.RenderShadowTexture(caster, geometry);
    if (MDF_gpst_RippleTextureList) MDF_RippleTexture_SplashTest(display->pst_Object, geometry);
    if (modified) MDF_UnapplyAll(object);
    // The script is called after the modifiers have been undone.
    if (OBJ_HasAIInstance(object)) ENG_gst_ScriptLinks.pfni_RunCallback(object, kAICallback_Display);
    display->ul_LightColor = 0;
}

} // namespace

void Geometry_Render(OBJ_tdst_GameObject *object) { RenderGeometry(object, true); }

void Geometry_RenderShared(OBJ_tdst_GameObject *object) { RenderGeometry(object, false); }

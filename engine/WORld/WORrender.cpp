// World rendering: every view of the view world that draws on the display,
// one after the other. For each view the display camera takes the view's
// camera; the lights and fog zones are gathered; the visibility pass gives
// every object of the display list its detail byte and decides which are
// drawn; the drawn objects go to the kit with their display modifiers; then
// the effect lists, the depth-sorted list, the renderer's passes, the
// letterbox bars, the overlay effects and the menu pages follow. Main thread.
#include "engine/WORld/WORrender.h"

#include "engine/OBJects/OBJBoundingvolume.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORdisplay.h"
#include "engine/WORld/WORlights.h"
#include "engine/WORld/WORview.h"
#include "engine/animation/ANIdraw.h"
#include "engine/animation/ANIstruct.h"
#include "engine/collision/GEOfrustum.h"
#include "engine/modifiers/MDFblades.h"
#include "engine/modifiers/MDFrender.h"
#include "engine/modifiers/MDFtrail.h"
#include "engine/render/object_draw.h"
#include "engine/render/object_lights.h"
#include "engine/script_links.h"
#include "engine/world.h"
#include "graphics/depth_list.h"
#include "graphics/display.h"
#include "graphics/effects.h"
#include "graphics/graphic_object.h"
#include "graphics/light.h"
#include "graphics/pc/pc_entry_points.h"
#include "menus/menus.h"
#include "sdk/MATHs/MATHscalar.h"

namespace {

// Control flags of the visibility pass.
constexpr uint32_t kControl_NotDrawnThisView = 0x4;
// This bit skips the display-distance, LOD and frustum tests of the visibility pass, but the
// active-this-frame, misc and portal checks come earlier and still hide the object.
constexpr uint32_t kControl_AlwaysDrawn = 0x10000000;
constexpr uint8_t kMisc_NotDrawn = 0x08;
// Draw flags cleared after each object of the display list.
constexpr uint32_t kDrawFlagsPerObject = 0x100 | 0x20000;

constexpr int kEffectsLow = 0, kEffectsMiddle = 1, kEffectsHigh = 2;

// Measured to the object's origin (its matrix translation), not to the centre of its bounding
// volume. It stays squared because the callers compare squares or divide by it.
float SquaredDistanceToCamera(const OBJ_tdst_GameObject *object, const DisplayCamera *camera) {
    MATH_tdst_Vector d;
    Vec3_Sub(&d, &object->pst_Matrices->T, &camera->st_Matrix.T);
    return Vec3_SquaredLength(&d);
}

// The overlay pass of the middle effect list: drawn with the identity camera.
void DrawMiddleEffects(WOR_tdst_World *world, DisplayData *display) {
    // An empty list returns before the first driver request, so Begin and End are issued as a pair
    // or not at all.
    if ((display->ul_State & GFX_C_State_NoMiddleEffects) || Effect_WorldListEmpty(world, kEffectsMiddle)) return;
    DisplayDriver &driver = display->st_Driver;
    driver.Request(DRV_C_Request_MiddleEffectsBegin, 0);
    if (!(display->ul_State & GFX_C_State_NoMiddleEffectsPrepare)) driver.Request(DRV_C_Request_MiddleEffectsPrepare, 0);
    // Both the camera and the current matrix pointer are kept, because the identity set-up below
    // overwrites the camera in place and resets the matrix stack.
    display->st_SavedCamera.st_Camera = display->st_Camera;
    display->st_SavedCamera.pst_CurrentMatrix = display->pst_CurrentMatrix;
    Matrix_SetIdentity(&display->st_Camera.st_Matrix);
    // The inverse has to follow the new matrix before the stack is reset to it.
    Camera_Update(&display->st_Camera);
    MatrixStack_Reset(&display->st_MatrixStack, &display->st_Camera.st_InverseMatrix);
    display->ul_DrawFlags |= GFX_C_DrawFlag_OverlayPass;
    Effect_DrawWorldList(world, kEffectsMiddle);
    display->ul_DrawFlags &= ~GFX_C_DrawFlag_OverlayPass;
    display->st_Camera = display->st_SavedCamera.st_Camera;
    display->pst_CurrentMatrix = display->st_SavedCamera.pst_CurrentMatrix;
    driver.Request(DRV_C_Request_MiddleEffectsEnd, 0);
}

// Name map: Visual_GetLightingHandle = Light_UpdateObjectData, run through RefreshLightData.
// An animated object's precomputed light data, once per display frame.
void RefreshLightData(OBJ_tdst_GameObject *object, const DisplayData *display) {
    // The frame counter is compared, not the view, so an object seen by several views in one frame
    // need not be updated for each of them.
    ANI_tdst_Anim *anim = ANI_ObjectAnim(object);
    if (!anim || anim->ul_LightFrame == display->ul_FrameCounter) return;
    OBJ_tdst_GameObject *fogLight = nullptr;
    Light_UpdateObjectData(object, &fogLight);
    // When the update reports no fog light, the one found earlier stays in place.
    if (fogLight) anim->pst_FogLight = fogLight;
}

// The order of the steps matters: camera first, then the planes derived from it, then the lights
// and zones, then the display list, and last the queued and sorted drawing that the earlier steps
// fill. The middle effects follow the letterbox bars, so they draw over them, and the menu pages
// come last.
void RenderView(WOR_tdst_World *world, DisplayData *display, uint32_t index) {
    WOR_tdst_View *view = &world->pst_View[index];
    // The visibility pass takes its view from here, so this must be set before the display list is
    // drawn.
    world->pst_CurrentView = view;
    WOR_SetViewCamera(view);
    Camera_ComputeFrustumPlanes(&display->st_Camera);
    GEO_Frustum_Setup(&display->st_Camera);
    // Views after the first clear depth and stencil but not colour. The picture of an earlier view
    // stays, while its depth no longer hides this view's objects.
    if (index != 0) display->st_Driver.Clear(DRV_C_Clear_DepthAndStencil, 0);

    // The list belongs to the display and is shared by its views, so it is emptied before each
    // gathering, or the lights of the previous view would add up.
    LightList_Clear(&display->st_Lights);
    WOR_GatherLightsAndZones(world, display);
    MDF_PrepareViewFrame(world);

    display->uc_ObjectPassStarted = 1;
    WOR_DrawDisplayList(world, display);

    PCGraphics_RenderShadowReceivers();
    LIGHT_DrawQueued();
    Effect_DrawWorldList(world, kEffectsLow);
    MDF_Trail_DrawQueued();
    DepthList_DrawAll();
    Effect_DrawWorldList(world, kEffectsHigh);
    PCGraphics_SetDefaultRenderState();
    MDF_Blades_DrawFrame();

    PCShaderState_ResetKey();
    PCGraphics_RenderOptionalPasses();
    PCGraphics_DrawLetterbox(display);
    DrawMiddleEffects(world, display);
    MNU_PageStack_Render();
}

} // namespace

// When false, objects carrying the ShownByReset flag go through the same distance, LOD and frustum
// tests as the others.
bool WOR_gb_PortalSwitch = true;

void WOR_Render(WOR_tdst_World *world, DisplayData *display) {
    // The current display is set only for the length of this call, while the world display keeps
    // its value afterwards.
    GFX_gpst_CurrentDisplay = GFX_gpst_WorldDisplay = display;
    for (uint32_t i = 0; i < world->ul_NbViews; ++i) {
        const WOR_tdst_View &view = world->pst_View[i];
        // The index passed on is the place in the view array, not a count of the views drawn. If
        // view 0 is skipped, view 1 still clears depth and stencil.
        if ((view.uc_Flags & WOR_C_ViewFlag_Used) && view.pst_Display == display) RenderView(world, display, i);
    }
    // The loop leaves the display with the camera of the last view drawn. Setting view 0 again
    // gives later users of the display the main camera.
    if (world->ul_NbViews && world->pst_View[0].pst_Display == display) WOR_SetViewCamera(&world->pst_View[0]);
    // From here until the next render WOR_ComputeDetail finds no display and answers 255.
    GFX_gpst_CurrentDisplay = nullptr;
}

void WOR_SetViewCamera(WOR_tdst_View *view) {
    DisplayData *display = view->pst_Display;
    DisplayCamera *camera = &display->st_Camera;
    Camera_SetMatrix(camera, &view->st_CameraMatrix);
    camera->f_AspectFactor = view->f_Ratio;
    camera->f_VpX = view->af_Viewport[0];
    camera->f_VpY = view->af_Viewport[1];
    camera->f_VpW = view->af_Viewport[2];
    camera->f_VpH = view->af_Viewport[3];
    // The viewport is computed from the ratio and rectangle just stored, so the fields must be
    // filled first.
    Camera_ComputeViewport(&display->st_Viewport, camera, display->l_Width, display->l_Height);
    display->st_Driver.SetCamera(camera);
    Camera_Update(camera);
    MatrixStack_Reset(&display->st_MatrixStack, &camera->st_InverseMatrix);
}

// The result is roughly focal factor times size over distance. With f 1.5, a sphere of radius 20
// and a squared distance of 4, b is 2.25 * 400 = 900, 900 / 4 is 225, and the detail is about 15.
uint8_t WOR_ComputeDetail(const OBJ_tdst_GameObject *object, const WOR_tdst_View *, float squaredDistance) {
    const DisplayData *display = GFX_gpst_CurrentDisplay;
    if (squaredDistance == 0.0f || !display) return 255;
    // Focal factor: the camera's horizontal projection scale; detail scale 1.
    const float f = display->st_Camera.f_ProjX;
    const float *bv = object->pst_BV;
    float b;
    if (OBJ_BV_GetType(bv) == OBJ_C_BV_Sphere) {
        b = f * f * bv[3] * bv[3];
    } else {
        // An object with the large volume flag keeps the box used here 12 floats further on. The
        // full diagonal is taken, not half of it: a 2 x 2 x 2 box gives 12 before the focal
        // factor, a sphere of radius 1 gives 1.
        const float *box = (object->ul_IdentityFlags & OBJ_C_IdentityFlag_LargeBV) ? bv + 12 : bv;
        const MATH_tdst_Vector diagonal = {box[3] - box[0], box[4] - box[1], box[5] - box[2]};
        b = f * f * Vec3_SquaredLength(&diagonal);
    }
    const float detail = Math_FastSqrt(b / squaredDistance);
    // The upper limit is tested before the cast, since converting a float beyond the range of
    // uint8_t is undefined. The lower limit of 1 keeps 0 free for objects the visibility pass has
    // culled.
    if (detail >= 255.0f) return 255;
    return detail < 1.0f ? 1 : uint8_t(detail);
}

void WOR_VisibilityPass(WOR_tdst_World *world, DisplayData *display) {
    const DisplayCamera *camera = &display->st_Camera;
    const WOR_tdst_View *view = world->pst_CurrentView;
    WOR_ForEachDisplayed(world, [&](OBJ_tdst_GameObject *o) {
        // Hidden is the starting state, so each early return below leaves the object undrawn in
        // this view.
        o->ul_ControlFlags |= kControl_NotDrawnThisView;
        // Objects stopped here keep the detail byte of an earlier pass, unlike those hidden by the
        // portals, which get 0.
        if (!(o->ul_ControlFlags & OBJ_C_ControlFlag_ActiveThisFrame) || (o->uc_MiscFlags & kMisc_NotDrawn)) return;
        if (WOR_gb_PortalSwitch && (o->ul_ControlFlags & OBJ_C_ControlFlag_ShownByReset)) {
            o->uc_DisplaySize = 0;
            return;
        }
        const float d2 = SquaredDistanceToCamera(o, camera);
        bool drawn = false;
        // Without extended data the distance is -1, which fails the test for at least 1 and leaves
        // the choice to the LOD and frustum tests.
        const float distance = o->pst_Extended ? o->pst_Extended->f_DisplayDistance : -1.0f;
        if (o->ul_ControlFlags & kControl_AlwaysDrawn) {
            o->uc_DisplaySize = WOR_ComputeDetail(o, view, d2);
            drawn = true;
        } else if (distance >= 1.0f) {
            o->uc_DisplaySize = WOR_ComputeDetail(o, view, d2);
            // A display distance replaces the frustum test, so the object is drawn even outside
            // the frustum. With distance 50 the limit is 2500: a squared distance of 2400 is
            // drawn, 2500 is not.
            drawn = distance * distance > d2;
            if (!drawn) o->uc_DisplaySize = 0;
        } else if (world->i_LODThreshold != -1 && o->uc_DisplaySize < world->i_LODThreshold) {
            // The byte compared is the one left by the previous pass, and the object stays hidden
            // in this one. With threshold 8 and a stored 5, a fresh 9 is only stored now; the next
            // pass sees 9 and goes on to the frustum test. A threshold of -1 turns this off.
            o->uc_DisplaySize = WOR_ComputeDetail(o, view, d2);
        } else if (GEO_Frustum_TestObjectBV(o, camera)) {
            // A true result means the volume is outside the frustum.
            o->uc_DisplaySize = 0;
        } else {
            o->uc_DisplaySize = WOR_ComputeDetail(o, view, d2);
            drawn = true;
        }
        if (drawn) o->ul_ControlFlags &= ~kControl_NotDrawnThisView;
    });
}

void WOR_DrawAnimatedObject(OBJ_tdst_GameObject *object, DisplayData *display) {
    if (!display) return;
    RefreshLightData(object, display);
    // The answer is kept for both calls, so callback 1 follows whenever callback 0 was run.
    const bool scripted = OBJ_HasAIInstance(object);
    if (scripted) ENG_gst_ScriptLinks.pfni_RunCallback(object, 0);
    OBJ_DrawSkeleton(object);
    if (scripted) ENG_gst_ScriptLinks.pfni_RunCallback(object, 1);
}

void WOR_DrawDisplayList(WOR_tdst_World *world, DisplayData *display) {
    WOR_VisibilityPass(world, display);
    WOR_ForEachDisplayed(world, [display](OBJ_tdst_GameObject *o) {
        if (o->ul_ControlFlags & kControl_NotDrawnThisView) return;
        // Applied for this draw and taken back after it, so that the next view does not start from
        // an already modified object.
        MDF_ApplyMasked(o, MDF_C_Flag_ApplyAtDraw);
        // A visual wins over a skeleton. An object with the Visu flag but no visual in its base
        // data still reaches the skeleton branch if it has the Anims flag.
        if ((o->ul_IdentityFlags & OBJ_C_IdentityFlag_Visu) && o->pst_Base && o->pst_Base->pst_Visual) {
            display->pst_OverlayMaterial = o->pst_Base->pst_OverlayMaterial;
            GFX_DrawObject(o);
        } else if (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims) {
            WOR_DrawAnimatedObject(o, display);
        }
        MDF_UnapplyFlagged(o);
        // The material and the flags live in the shared display, so they are reset here or the
        // next object would inherit them.
        display->pst_OverlayMaterial = nullptr;
        display->ul_DrawFlags &= ~kDrawFlagsPerObject;
    });
}

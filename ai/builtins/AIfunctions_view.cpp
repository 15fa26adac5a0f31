// View built-ins: the views of the current world, their attached objects,
// fields of view and rectangles, projection to the screen and back, and the
// view-volume test.
#include "ai/AIerror.h"
#include "ai/builtins/AIevaluator.h"
#include "ai/builtins/AIview.h"
#include "engine/WORld/WORframe.h"
#include "engine/WORld/WORview.h"
#include "engine/WORld/WORworld.h"
#include "engine/collision/GEOfrustum.h"
#include "engine/events/EVEscript.h"
#include "graphics/camera.h"
#include "graphics/display.h"

namespace {

using Obj = AI_ArgCalledObject;
using Int = AI_ArgInt;
using Float = AI_ArgFloat;
using Vector = AI_ArgVector;

// This is 2 to the power 31, which a float holds exactly, so PosToScreen can compare against it
// with ==. It also fills all three components of the answer for such a point.
constexpr float kBehind = 2147483648.0f;
constexpr uint32_t kDrawFlag_SecondCamera = 0x800;

// View n of the current world; null (a logged script error for a bad index) without one.
WOR_tdst_View *ViewAt(int32_t n) {
    WOR_tdst_World *world = WOR_gpst_CurrentWorld;
    if (!world) return nullptr;
    // Valid indices run from 0 to ul_NbViews - 1, so with four views index 4 is refused. Only the
    // index is tested, not the view's flags.
    if (n < 0 || uint32_t(n) >= world->ul_NbViews) {
        AI_ScriptError("no view at this index of the current world");
        return nullptr;
    }
    return &world->pst_View[n];
}

DisplayCamera *ProjectionCamera(DisplayData *display) {
    // Both projection directions choose their camera here, so a point taken to the screen and back
    // goes through the same one.
    return (display->ul_DrawFlags & kDrawFlag_SecondCamera) ? &display->st_SavedCamera.st_Camera : &display->st_Camera;
}

void SetFov(int32_t n, float value) {
    WOR_tdst_View *view = ViewAt(n);
    // An unchanged value ends here, so neither the callback nor the viewport and driver work is
    // repeated.
    if (!view || view->f_Ratio == value) return;
    view->f_Ratio = value;
    // Runs after the new value is stored and before the display test, so a view without a display
    // still gets its callback.
    if (view->pfnv_Callback) view->pfnv_Callback(view);
    DisplayData *display = view->pst_Display;
    if (!display) return;
    // The camera needs the new field of view before the viewport is computed from it.
    display->st_Camera.f_FieldOfView = value;
    Camera_ComputeViewport(&display->st_Viewport, &display->st_Camera, display->l_Width, display->l_Height);
    // The display is made current before its driver is called, and it stays current after the
    // return.
    GFX_gpst_CurrentDisplay = display;
    if (display->st_Driver.SetCamera) display->st_Driver.SetCamera(&display->st_Camera);
}

// The five words are accepted and ignored. The answer is the index of the new view, or -1 without
// a current world.
int32_t ViewAdd(int32_t, int32_t, int32_t, int32_t, int32_t) {
    WOR_tdst_World *world = WOR_gpst_CurrentWorld;
    if (!world) return -1;
    const int index = WOR_View_Add(world);
    // The new view points at the same display as view 0; the display itself is not duplicated.
    world->pst_View[index].pst_Display = world->pst_View[0].pst_Display;
    return index;
}

void ViewClose(int32_t n) {
    if (WOR_tdst_View *view = ViewAt(n)) {
        // The view keeps its place in the array, so the indices of the other views do not shift.
        view->uc_Flags &= uint8_t(~WOR_C_ViewFlag_Used);
        view->pfnv_Callback = nullptr;
    }
}

void OriginGet(int32_t n, MATH_tdst_Vector *out) {
    // The viewport array holds the origin in 0 and 1 and the size in 2 and 3. For a bad index out
    // is left as it was.
    if (const WOR_tdst_View *view = ViewAt(n)) *out = {view->af_Viewport[0], view->af_Viewport[1], 0.0f};
}
void SizeGet(int32_t n, MATH_tdst_Vector *out) {
    if (const WOR_tdst_View *view = ViewAt(n)) *out = {view->af_Viewport[2], view->af_Viewport[3], 0.0f};
}

int32_t DisplayWidth(int32_t n) {
    const WOR_tdst_View *view = ViewAt(n);
    return view && view->pst_Display ? view->pst_Display->l_Width : 0;
}

} // namespace

OBJ_tdst_GameObject *AI_EvalFunc_VIEWObjectSet_C(OBJ_tdst_GameObject *object, int32_t n) {
    WOR_tdst_View *view = ViewAt(n);
    if (!view) return nullptr;
    // The object attached before is handed back, so a script can restore it later. Null means
    // either that none was attached or that there is no such view.
    OBJ_tdst_GameObject *before = view->pst_Father;
    view->pst_Father = object;
    return before;
}

OBJ_tdst_GameObject *AI_EvalFunc_VIEWObjectGet_C(int32_t n) {
    const WOR_tdst_View *view = ViewAt(n);
    return view ? view->pst_Father : nullptr;
}

void AI_EvalFunc_VIEWFovSet_C(int32_t n, float angle) { SetFov(n, angle); }

float AI_EvalFunc_VIEWFovGet_C(int32_t n) {
    const WOR_tdst_View *view = ViewAt(n);
    return view ? view->f_Ratio : 0.0f;
}

void AI_EvalFunc_VIEWFovBlendSet_C(int32_t n, float a, float b) {
    float value = b;
    // The duration counts sixtieths, so dividing by 60 brings it to the unit of the time. A
    // duration of 120 is 2; at time 0.5 with a = 1 and b = 2 the value is 1.25. A duration of 0
    // fails the test, which keeps it out of the division, and outside an interpolation the value
    // is b.
    if (WOR_gi_EventPassRunning && EVE_gb_Interpolating && EVE_guw_InterpolatingDuration)
        value = a + EVE_gf_InterpolatingTime / (float(EVE_guw_InterpolatingDuration) / 60.0f) * (b - a);
    SetFov(n, value);
}

void AI_EvalFunc_VIEWOriginSet_C(int32_t n, const MATH_tdst_Vector *origin) {
    // The rectangle is set as a whole, so the present size is passed along with the new origin.
    if (WOR_tdst_View *view = ViewAt(n)) WOR_View_SetRect(view, origin->x, origin->y, view->af_Viewport[2], view->af_Viewport[3]);
}

void AI_EvalFunc_VIEWSizeSet_C(int32_t n, const MATH_tdst_Vector *size) {
    if (WOR_tdst_View *view = ViewAt(n)) WOR_View_SetRect(view, view->af_Viewport[0], view->af_Viewport[1], size->x, size->y);
}

// The answer is in fractions of the view with the centre at 0.5, 0.5. For a width of 640 centred
// on 320, a projected x of 480 gives 160 / 640 + 0.5 = 0.75. The y difference is reversed, so y
// grows as the projected y falls, and z carries s.w.
void AI_EvalFunc_VIEWPosToScreen_C(int32_t n, const MATH_tdst_Vector *position, MATH_tdst_Vector *out) {
    const WOR_tdst_View *view = ViewAt(n);
    if (!view || !view->pst_Display) return;
    const DisplayCamera *camera = ProjectionCamera(view->pst_Display);
    CAM_tdst_ScreenPoint s;
    Camera_TransformAndProjectPoints(&s, position, 1, camera, &camera->st_InverseMatrix);
    if (s.x == kBehind || s.y == kBehind) {
        *out = {kBehind, kBehind, kBehind};
        return;
    }
    *out = {(s.x - camera->f_CenterX) / camera->f_ViewWidth + 0.5f,
            (camera->f_CenterY - s.y) / camera->f_ViewHeight + 0.5f, s.w};
}

void AI_EvalFunc_VIEWScreenToPos_C(int32_t n, const MATH_tdst_Vector *point, MATH_tdst_Vector *out) {
    const WOR_tdst_View *view = ViewAt(n);
    if (!view || !view->pst_Display) return;
    const DisplayCamera *camera = ProjectionCamera(view->pst_Display);
    // Undoes the scaling of PosToScreen: 0.75 with a width of 640 and a centre of 320 gives 0.25 *
    // 640 + 320 = 480.
    const float x = (point->x - 0.5f) * camera->f_ViewWidth + camera->f_CenterX;
    const float y = camera->f_CenterY - (point->y - 0.5f) * camera->f_ViewHeight;
    MATH_tdst_Vector q;
    // The z of the point serves as the depth, the place where PosToScreen leaves s.w. The
    // unprojected point is then carried on by the camera's own matrix, where PosToScreen used the
    // inverse one.
    Camera_Unproject(camera, &q, x, y, point->z);
    Matrix_TransformVertex(out, &camera->st_Matrix, &q);
}

namespace {

// -1 without a view, a display or an object, else 1 when the object's volume
// lies wholly outside the view's (the view's callback brings its camera up to date first).
int32_t ViewVolumeTest(OBJ_tdst_GameObject *object, int32_t n) {
    WOR_tdst_View *view = ViewAt(n);
    if (!view || !object) return -1;
    if (view->pfnv_Callback) view->pfnv_Callback(view);
    // AI_PrepareViewCamera reads through the display pointer without a test, so a view without one
    // has to leave here.
    if (!view->pst_Display) return -1;
    return GEO_Frustum_TestObjectBV(object, AI_PrepareViewCamera(view)) ? 1 : 0;
}

} // namespace

int32_t AI_EvalFunc_VIEWObjectIsCulled_C(OBJ_tdst_GameObject *object, int32_t n) {
    // Culled needs exactly 1 and visible exactly 0, so the -1 of a failed test answers 0 to both.
    // One is therefore not the negation of the other.
    return ViewVolumeTest(object, n) == 1 ? 1 : 0;
}

int32_t AI_EvalFunc_VIEWObjectIsVisible_C(OBJ_tdst_GameObject *object, int32_t n) {
    return ViewVolumeTest(object, n) == 0 ? 1 : 0;
}

DisplayCamera *AI_PrepareViewCamera(WOR_tdst_View *view) {
    // The display must not be null. The steps build on each other: the view's matrix goes into the
    // camera, the camera is updated, its frustum planes are computed, and only then is the frustum
    // test set up from it.
    DisplayCamera *camera = &view->pst_Display->st_Camera;
    Camera_SetMatrix(camera, &view->st_CameraMatrix);
    Camera_Update(camera);
    Camera_ComputeFrustumPlanes(camera);
    GEO_Frustum_Setup(camera);
    return camera;
}

AI_tdst_Node *AI_EvalFunc_VIEWObjectSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_VIEWObjectSet_C, Obj, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_VIEWAdd(AI_tdst_Node *node) {
    // Five word arguments match the five unnamed parameters of ViewAdd, so the script call keeps
    // its full argument list.
    return MakeEvaluator<&ViewAdd, AI_ArgWord, AI_ArgWord, AI_ArgWord, AI_ArgWord, AI_ArgWord>(node);
}
AI_tdst_Node *AI_EvalFunc_VIEWClose(AI_tdst_Node *node) { return MakeEvaluator<&ViewClose, Int>(node); }
AI_tdst_Node *AI_EvalFunc_VIEWObjectGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_VIEWObjectGet_C, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_VIEWFovSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_VIEWFovSet_C, Int, Float>(node);
}
AI_tdst_Node *AI_EvalFunc_VIEWFovGet(AI_tdst_Node *node) { return MakeEvaluator<&AI_EvalFunc_VIEWFovGet_C, Int>(node); }
AI_tdst_Node *AI_EvalFunc_VIEWOriginSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_VIEWOriginSet_C, Int, Vector>(node);
}
// The vector evaluator is for functions that answer through a last MATH_tdst_Vector pointer, which
// is not listed among the arguments.
AI_tdst_Node *AI_EvalFunc_VIEWOriginGet(AI_tdst_Node *node) { return MakeVectorEvaluator<&OriginGet, Int>(node); }
AI_tdst_Node *AI_EvalFunc_VIEWSizeSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_VIEWSizeSet_C, Int, Vector>(node);
}
AI_tdst_Node *AI_EvalFunc_VIEWSizeGet(AI_tdst_Node *node) { return MakeVectorEvaluator<&SizeGet, Int>(node); }
AI_tdst_Node *AI_EvalFunc_VIEWPosToScreen(AI_tdst_Node *node) {
    return MakeVectorEvaluator<&AI_EvalFunc_VIEWPosToScreen_C, Int, Vector>(node);
}
AI_tdst_Node *AI_EvalFunc_VIEWDisplayWidth(AI_tdst_Node *node) { return MakeEvaluator<&DisplayWidth, Int>(node); }
AI_tdst_Node *AI_EvalFunc_VIEWObjectIsCulled(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_VIEWObjectIsCulled_C, Obj, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_VIEWScreenToPos(AI_tdst_Node *node) {
    return MakeVectorEvaluator<&AI_EvalFunc_VIEWScreenToPos_C, Int, Vector>(node);
}
AI_tdst_Node *AI_EvalFunc_VIEWFovBlendSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_VIEWFovBlendSet_C, Int, Float, Float>(node);
}

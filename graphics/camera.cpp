// The display camera and the matrix stack; see camera.h.
#include "graphics/camera.h"

#include <cstring>

#include "base/log.h"
#include "graphics/display.h"
#include "sdk/MATHs/MATHscalar.h"

namespace {

// Height / width by aspect mode 1..6.
constexpr float kAspectRatios[7] = {0.0f, 1.0f, 0.75f, 0.5625f, 0.875f, 0.81f, 0.7f};

bool IsPerspective(const DisplayCamera *camera) { return camera->ul_Flags & CAM_C_Flag_Perspective; }

// Larger y lands higher on the screen because y is subtracted from the centre. With f_ProjX 400
// and f_CenterX 320, a point at x 2 and z 4 gets w 0.25 and screen x 2 * 400 * 0.25 + 320 = 520;
// an orthographic camera ignores depth for the position and gives 1120.
CAM_tdst_ScreenPoint Project(const DisplayCamera *camera, const MATH_tdst_Vector *p) {
    float w = Math_FastInverse(p->z);
    if (IsPerspective(camera))
        return {p->x * camera->f_ProjX * w + camera->f_CenterX, camera->f_CenterY - w * p->y * camera->f_ProjY, w};
    return {p->x * camera->f_ProjX + camera->f_CenterX, camera->f_CenterY - p->y * camera->f_ProjY, w};
}

} // namespace

// Clearing the struct first leaves the viewport rectangle at 0. The inverse matrix is only set to
// identity here; Camera_Update derives the real one from st_Matrix.
void Camera_Init(DisplayCamera *camera) {
    *camera = {};
    camera->ul_Flags = CAM_C_Flag_Perspective;
    camera->f_Near = 1.0f;
    camera->f_Far = 500000.0f;
    camera->f_FieldOfView = 1.5707964f;
    camera->f_AspectFactor = 1.0f;
    // Half of the 90 degree field of view has a tangent of 1, so both scales start at about 1
    // until Camera_ComputeViewport puts them in pixels.
    camera->f_ProjX = camera->f_ProjY = 1.0f / Math_Tan(0.7853982f);
    camera->f_OrthoSize = 10.0f;
    camera->f_OrthoScale = 1.0f;
    MATH_tdst_Matrix &m = camera->st_Matrix;
    Matrix_SetIdentity(&m);
    // The rows are the camera's axes in world space: y points along world -z (down) and z
    // (forward) along world +y, so from (0, -20, 2) the camera looks towards the origin's side.
    const MATH_tdst_Vector i = {1, 0, 0}, j = {0, 0, -1}, k = {0, 1, 0};
    Matrix_SetRow(&m, 0, &i);
    Matrix_SetRow(&m, 1, &j);
    Matrix_SetRow(&m, 2, &k);
    m.T = {0.0f, -20.0f, 2.0f};
    m.lType = MATH_Ci_Translation | MATH_Ci_Rotation;
    Matrix_SetIdentity(&camera->st_InverseMatrix);
    Camera_ComputeFrustumPlanes(camera);
}

DisplayCamera Camera_gst_ScreenCamera;

void Camera_InitScreenCamera() {
    DisplayCamera *camera = &Camera_gst_ScreenCamera;
    Camera_Init(camera);
    // Replacing the whole word drops the perspective bit that Camera_Init set, which makes this
    // camera orthographic.
    camera->ul_Flags = 2;
    camera->f_Near = 1.0f;
    camera->f_Far = 0.0f;
    camera->f_AspectFactor = 1.0f;
    camera->f_OrthoSize = 80.0f;
    Matrix_SetIdentity(&camera->st_Matrix);
}

// Fits a view of height / width = k into the buffer, then derives the projection from it. For 640
// x 480, mode 3 and zoom and factor 1, k is 0.5625 and the width-driven view is 640 x 360. With
// the grow flag, 360 < 480 refits it to 853 x 480.
void Camera_ComputeViewport(const DisplayViewport *settings, DisplayCamera *camera, int32_t width, int32_t height) {
    const uint32_t flags = settings->ul_Flags;
    float r = 1.0f;
    // An orthographic camera keeps r at 1, so neither the aspect mode nor the custom ratio affects
    // it.
    if (IsPerspective(camera))
        r = (settings->l_AspectMode >= 1 && settings->l_AspectMode <= 6) ? kAspectRatios[settings->l_AspectMode]
                                                                         : settings->f_AspectRatio;
    const float k = settings->f_Zoom * camera->f_AspectFactor * r;

    int32_t w, h;
    if (flags & VP_C_Flag_HeightDriven) {
        w = int32_t(float(height) / k);
        h = height;
        // Shrink reacts to a view larger than the buffer, grow to a smaller one; either way the
        // other dimension takes the lead and this one is recomputed from k.
        if (((flags & VP_C_Flag_ShrinkToFit) && w > width) || ((flags & VP_C_Flag_GrowToFit) && w < width)) {
            w = width;
            h = int32_t(float(width) * k);
        }
    } else {
        w = width;
        h = int32_t(float(width) * k);
        if (((flags & VP_C_Flag_ShrinkToFit) && h > height) || ((flags & VP_C_Flag_GrowToFit) && h < height)) {
            w = int32_t(float(height) / k);
            h = height;
        }
    }

    // The halves are whole pixels, so a fitted view has even sizes: 853 becomes 2 * 426 = 852. A
    // zero f_VpW or f_VpH makes the matching projection scale 0.
    const int32_t hw = int32_t(float(w) * camera->f_VpW) / 2;
    const int32_t hh = int32_t(float(h) * camera->f_VpH) / 2;
    if (flags & (VP_C_Flag_ShrinkToFit | VP_C_Flag_GrowToFit)) {
        camera->f_ViewWidth = float(2 * hw);
        camera->f_ViewHeight = float(2 * hh);
    } else {
        camera->f_ViewWidth = float(width);
        camera->f_ViewHeight = float(height);
    }

    // Perspective: half the view over the tangent of half the field of view;
    // orthographic: over the size of the view in world units.
    const float s = IsPerspective(camera) ? Math_Tan(camera->f_FieldOfView * 0.5f)
                                          : camera->f_OrthoScale * camera->f_OrthoSize;
    // Dividing out r, but not zoom or aspect factor, keeps pixels square when those two are 1. The
    // 640 x 360 view at 90 degrees gives f_ProjX 320 / 1 = 320 and f_ProjY 180 / 0.5625 = 320.
    if (flags & VP_C_Flag_HeightDriven) {
        camera->f_ProjX = r * float(hw) / s;
        camera->f_ProjY = float(hh) / s;
    } else {
        camera->f_ProjX = float(hw) / s;
        camera->f_ProjY = float(hh) / (s * r);
    }
    camera->f_CenterX = float(width / 2);
    camera->f_CenterY = float(height / 2);
}

// Inverts by transposing the rotation and turning the negated position through it, which holds
// only while st_Matrix has no scale. Call it after changing st_Matrix, for example through
// Camera_SetMatrix, or the inverse keeps describing the old view.
void Camera_Update(DisplayCamera *camera) {
    MATH_tdst_Matrix &inv = camera->st_InverseMatrix;
    Matrix_Transpose33(&inv, &camera->st_Matrix);
    inv.Sx = inv.Sy = inv.Sz = 0.0f;
    MATH_tdst_Vector negated;
    Vec3_Neg(&negated, &camera->st_Matrix.T);
    // The rotation is copied because the result is written into inv.T, part of the matrix being
    // applied.
    MATH_tdst_Matrix rotation = inv;
    rotation.lType = MATH_Ci_Rotation;
    Matrix_TransformVectorNoScale(&inv.T, &rotation, &negated);
    inv.w = 1.0f;
    inv.lType = MATH_Ci_Translation | MATH_Ci_Rotation;
}

// A point is inside a plane when its dot product with the normal is not negative. At 90 degrees
// the right normal is about (-0.707, 0, 0.707), so (1, 0, 1) lies exactly on the edge. All four
// planes use the same half angle, without the aspect ratio; run this again when the field of view
// or the perspective flag changes.
void Camera_ComputeFrustumPlanes(DisplayCamera *camera) {
    if (IsPerspective(camera)) {
        const float a = camera->f_FieldOfView * 0.5f;
        const float c = Math_FastCos(a), s = Math_FastSin(a);
        camera->st_PlaneTop = {0.0f, c, s};
        camera->st_PlaneBottom = {0.0f, -c, s};
        camera->st_PlaneRight = {-c, 0.0f, s};
        camera->st_PlaneLeft = {c, 0.0f, s};
    } else {
        camera->st_PlaneTop = {0.0f, 1.0f, 0.0f};
        camera->st_PlaneBottom = {0.0f, -1.0f, 0.0f};
        camera->st_PlaneRight = {-1.0f, 0.0f, 0.0f};
        camera->st_PlaneLeft = {1.0f, 0.0f, 0.0f};
    }
}

uint32_t Camera_SetMatrix(DisplayCamera *camera, const MATH_tdst_Matrix *objectMatrix) {
    MATH_tdst_Matrix &m = camera->st_Matrix;
    Matrix_CopyRotationOnly(&m, objectMatrix);
    m.T = objectMatrix->T;
    // The rotation copy does not cover the position, so the translation bit is added once T is
    // filled in.
    m.lType |= MATH_Ci_Translation;
    // x stays right but flips, y (down) is the object's negated up axis, z
    // (forward) its negated second axis.
    MATH_tdst_Vector i = Matrix_GetRow(&m, 0), j = Matrix_GetRow(&m, 1), k = Matrix_GetRow(&m, 2);
    Vec3_Neg(&i, &i);
    // Rows 1 and 2 trade places, so both are read before either is written. An identity object
    // gives the rows (-1, 0, 0), (0, 0, -1) and (0, -1, 0): a camera looking along world -y.
    MATH_tdst_Vector newJ, newK;
    Vec3_Neg(&newJ, &k);
    Vec3_Neg(&newK, &j);
    Matrix_SetRow(&m, 0, &i);
    Matrix_SetRow(&m, 1, &newJ);
    Matrix_SetRow(&m, 2, &newK);
    return Matrix_ComputeType(&m);
}

MATH_tdst_Vector *Camera_ScreenToWorld(const DisplayCamera *camera, MATH_tdst_Vector *out, const MATH_tdst_Vector *p) {
    const float depth = IsPerspective(camera) ? p->z : 1.0f;
    // Unlike in Camera_Unproject, y is not flipped: it keeps growing downwards, matching the y
    // axis that Camera_SetMatrix gives st_Matrix.
    const MATH_tdst_Vector q = {(p->x - camera->f_CenterX) * depth / camera->f_ProjX,
                                (p->y - camera->f_CenterY) * depth / camera->f_ProjY, p->z};
    Matrix_TransformVertex(out, &camera->st_Matrix, &q);
    return out;
}

// Undoes Project, but takes the depth itself and not w: with f_CenterX 320 and f_ProjX 400, screen
// x 520 at depth 4 gives 200 * 4 / 400 = 2. Both projection scales must be nonzero.
void Camera_Unproject(const DisplayCamera *camera, MATH_tdst_Vector *out, float x, float y, float depth) {
    const float d = IsPerspective(camera) ? depth : 1.0f;
    *out = {(x - camera->f_CenterX) * d / camera->f_ProjX, (camera->f_CenterY - y) * d / camera->f_ProjY, depth};
}

void Camera_ScreenToCamera(const DisplayCamera *camera, MATH_tdst_Vector *out, const MATH_tdst_Vector *p) {
    const float depth = IsPerspective(camera) ? p->z : 1.0f;
    *out = {(p->x - camera->f_CenterX) * (depth / camera->f_ProjX),
            (camera->f_CenterY - p->y) * (depth / camera->f_ProjY), p->z};
}

void Camera_ScreenToCameraInView(const DisplayCamera *camera, MATH_tdst_Vector *out, const MATH_tdst_Vector *p) {
    MATH_tdst_Vector q = *p;
    // Only a perspective camera adds the viewport origin, and the driver must have written
    // l_VpPixelX and l_VpPixelY by then.
    if (IsPerspective(camera)) {
        q.x += float(camera->l_VpPixelX);
        q.y += float(camera->l_VpPixelY);
    }
    Camera_ScreenToCamera(camera, out, &q);
}

CAM_tdst_ScreenPoint *Camera_ProjectPoints(CAM_tdst_ScreenPoint *out, const MATH_tdst_Vector *in, int count,
                                           const DisplayCamera *camera) {
    // Depth is not tested here, so with a perspective camera the caller must keep out points at or
    // behind the eye.
    for (int i = 0; i < count; ++i) *out++ = Project(camera, &in[i]);
    return out;
}

void Camera_TransformAndProjectPoints(CAM_tdst_ScreenPoint *out, const MATH_tdst_Vector *in, int count,
                                      const DisplayCamera *camera, const MATH_tdst_Matrix *matrix,
                                      MATH_tdst_Vector *cameraSpace) {
    for (int i = 0; i < count; ++i) {
        MATH_tdst_Vector p;
        Matrix_TransformVertex(&p, matrix, &in[i]);
        // Stored before the depth test, so points behind the eye are filled in as well.
        if (cameraSpace) cameraSpace[i] = p;
        // The third field tells the cases apart: a rejected point keeps a depth of 0 or less,
        // while a projected one has a positive w.
        if (IsPerspective(camera) && p.z <= 0.0f)
            out[i] = {2147483648.0f, 2147483648.0f, p.z};
        else
            out[i] = Project(camera, &p);
    }
}

MATH_tdst_Vector *GFX_GetSpecularVectors() {
    DBG_Printf("Specular vectors are no longer supported\n");
    return nullptr;
}

int MatrixStack_Init(MatrixStack *stack) {
    // The capacity must be set first, because MatrixStack_Reset does nothing while it is 0.
    stack->uw_Capacity = MATRIXSTACK_C_Capacity;
    MatrixStack_Reset(stack, nullptr);
    return MATRIXSTACK_C_Capacity;
}

void *MatrixStack_Reset(MatrixStack *stack, const MATH_tdst_Matrix *base) {
    if (!stack->uw_Capacity) return nullptr;
    if (base)
        Matrix_Copy(&stack->ast_Matrices[0], base);
    else
        Matrix_SetIdentity(&stack->ast_Matrices[0]);
    stack->uw_Depth = 0;
    stack->uw_RefusedPushes = 0;
    stack->pst_Top = &stack->ast_Matrices[0];
    return nullptr;
}

int MatrixStack_Push(MatrixStack *stack, const MATH_tdst_Matrix *matrix) {
    // With capacity 16, the last accepted push goes from depth 13 to 14; at 14, 14 + 2 >= 16
    // refuses. A freed stack, with capacity 0, refuses every push.
    if (stack->uw_Depth + 2 >= stack->uw_Capacity) {
        ++stack->uw_RefusedPushes;
        return 0;
    }
    MATH_tdst_Matrix *next = stack->pst_Top + 1;
    Matrix_Mul(next, matrix, stack->pst_Top);
    next->w = 1.0f;
    stack->pst_Top = next;
    return ++stack->uw_Depth;
}

int MatrixStack_Drop(MatrixStack *stack) {
    // Once a push is refused, later ones are refused too until a drop lowers the depth, so the
    // refused pushes are the innermost and their drops come first.
    if (stack->uw_RefusedPushes) {
        --stack->uw_RefusedPushes;
        return stack->uw_Depth;
    }
    if (!stack->uw_Depth) return 0;
    --stack->pst_Top;
    // Answers the depth before the drop: at depth 3 it returns 3 and leaves 2.
    return stack->uw_Depth--;
}

// Only the depth is kept, not the matrices: pushes made before MatrixStack_Restore overwrite the
// slots from 1 upwards. There is one saved depth, so a second save replaces the first.
void MatrixStack_Save(MatrixStack *stack) {
    stack->uw_SavedDepth = stack->uw_Depth;
    stack->uw_Depth = 0;
    stack->pst_Top = &stack->ast_Matrices[0];
}

void MatrixStack_Restore(MatrixStack *stack) {
    stack->uw_Depth = stack->uw_SavedDepth;
    stack->pst_Top = &stack->ast_Matrices[stack->uw_Depth];
}

void MatrixStack_Free(MatrixStack *stack) {
    stack->uw_Capacity = 0;
    stack->uw_Depth = 0;
}

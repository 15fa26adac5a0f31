// The display camera and the display's matrix stack.
//
// Each display carries one camera (projection, viewport inside the back
// buffer, the four side planes of the view volume and its two matrices) and
// one stack of object matrices. The world render sets the camera's matrix
// from the view's camera object; the frame begin fits the viewport and
// resets the stack to the camera's world-to-camera matrix; every object draw
// pushes its matrix (multiplied onto the top), hands the top to the driver
// and drops it again. Camera space has x to the right, y down and z forward.
// Main thread only.
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHmatrix.h"

// ul_Flags: perspective (clear: orthographic).
constexpr uint32_t CAM_C_Flag_Perspective = 0x1;

struct DisplayCamera {
    uint32_t ul_Flags;
    float f_Near;
    float f_Far;
    float f_FieldOfView; // radians
    float f_AspectFactor;
    float f_ProjX, f_ProjY;     // pixels per unit at depth 1
    float f_CenterX, f_CenterY; // centre of the back buffer in pixels
    float f_ViewWidth, f_ViewHeight;
    // Normalised viewport rectangle; the driver takes width 0 as the whole target.
    float f_VpX, f_VpY, f_VpW, f_VpH;
    int32_t l_VpPixelX, l_VpPixelY; // viewport origin in pixels, written by the driver
    float f_OrthoSize;
    float f_OrthoScale;
    // Inward normals of the four side planes through the eye, in camera space.
    MATH_tdst_Vector st_PlaneTop, st_PlaneBottom, st_PlaneRight, st_PlaneLeft;
    MATH_tdst_Matrix st_Matrix;        // camera to world
    MATH_tdst_Matrix st_InverseMatrix; // world to camera
};

// ul_Flags of DisplayViewport.
constexpr uint32_t VP_C_Flag_ShrinkToFit = 0x1;
constexpr uint32_t VP_C_Flag_GrowToFit = 0x2;
constexpr uint32_t VP_C_Flag_HeightDriven = 0x4;

// How the camera's view fits the back buffer.
struct DisplayViewport {
    uint32_t ul_Flags;
    float f_Zoom;        // multiplies the aspect ratio
    float f_AspectRatio; // height / width when l_AspectMode is outside 1..6
    int32_t l_AspectMode;
};

constexpr int MATRIXSTACK_C_Capacity = 16;

struct MatrixStack {
    MATH_tdst_Matrix ast_Matrices[MATRIXSTACK_C_Capacity]; // the base and up to 15 products
    MATH_tdst_Matrix *pst_Top;
    uint16_t uw_Capacity; // 16 once initialised, 0 once freed
    uint16_t uw_Depth;    // pushed matrices above the base
    uint16_t uw_SavedDepth;
    // Pushes refused on a full stack whose drops are still to come: those drops
    // leave the stack alone, so a refused push never costs the parent its matrix.
    uint16_t uw_RefusedPushes;
};

void Camera_Init(DisplayCamera *camera);
// The fixed orthographic camera for full-screen 2D drawing (flags 2, near
// 1.0, far 0, aspect factor 1.0, orthographic size 80.0), set up at kit start
// (with the value objects' row, ValueObject_Register)
// and handed to the driver by whoever fills the screen. Not const: the driver
// writes the viewport back into the camera it is given.
extern DisplayCamera Camera_gst_ScreenCamera;
void Camera_InitScreenCamera();
void Camera_ComputeViewport(const DisplayViewport *settings, DisplayCamera *camera, int32_t width, int32_t height);
void Camera_Update(DisplayCamera *camera);
void Camera_ComputeFrustumPlanes(DisplayCamera *camera);
// Returns the type word the new matrix calls for; the stored type stays as set.
uint32_t Camera_SetMatrix(DisplayCamera *camera, const MATH_tdst_Matrix *objectMatrix);
MATH_tdst_Vector *Camera_ScreenToWorld(const DisplayCamera *camera, MATH_tdst_Vector *out, const MATH_tdst_Vector *p);
// A pixel point (x, y down, depth) back into camera space as Camera_ProjectPoints maps it.
void Camera_Unproject(const DisplayCamera *camera, MATH_tdst_Vector *out, float x, float y, float depth);
// Name map: Camera_ScreenToView = Camera_ScreenToCamera.
// Camera space with y up.
void Camera_ScreenToCamera(const DisplayCamera *camera, MATH_tdst_Vector *out, const MATH_tdst_Vector *p);
// The same, the point given relative to the viewport origin.
void Camera_ScreenToCameraInView(const DisplayCamera *camera, MATH_tdst_Vector *out, const MATH_tdst_Vector *p);

// A projected point: screen x and y in pixels (y down) and w = 1 / depth.
struct CAM_tdst_ScreenPoint {
    float x, y, w;
};
// Projects camera-space points; returns the end of the output.
CAM_tdst_ScreenPoint *Camera_ProjectPoints(CAM_tdst_ScreenPoint *out, const MATH_tdst_Vector *in, int count,
                                           const DisplayCamera *camera);
// Transforms points into camera space by matrix (the display's current matrix
// for a drawing, the camera's world-to-camera matrix for a world position),
// then projects them; with a perspective camera a point at or behind the eye
// comes out at (2^31, 2^31) and keeps its depth in place of w. cameraSpace,
// when given, receives the transformed points.
void Camera_TransformAndProjectPoints(CAM_tdst_ScreenPoint *out, const MATH_tdst_Vector *in, int count,
                                      const DisplayCamera *camera, const MATH_tdst_Matrix *matrix,
                                      MATH_tdst_Vector *cameraSpace = nullptr);
// Specular vectors are no longer produced: says so on the debug output and answers null.
MATH_tdst_Vector *GFX_GetSpecularVectors();

int MatrixStack_Init(MatrixStack *stack);
// Nothing on a freed stack; base = the matrix (identity for null).
void *MatrixStack_Reset(MatrixStack *stack, const MATH_tdst_Matrix *base);
// New depth, or 0 when full (the matching drop then leaves the stack alone).
int MatrixStack_Push(MatrixStack *stack, const MATH_tdst_Matrix *matrix);
// Previous depth, or 0 when empty.
int MatrixStack_Drop(MatrixStack *stack);
void MatrixStack_Save(MatrixStack *stack);
void MatrixStack_Restore(MatrixStack *stack);
void MatrixStack_Free(MatrixStack *stack);

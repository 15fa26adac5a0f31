// The display camera (viewport fitting, projection, planes, screen
// conversions), the matrix stack and point projection.
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/camera.h"
#include "graphics/display.h"
#include "sdk/MATHs/MATHtables.h"

namespace {

// The test framework builds a new fixture for each test, so a test may change the camera freely.
// The viewport extents are set after Camera_Init, the same order the table test repeats whenever
// it starts a camera over.
struct CameraFixture : testing::Test {
    DisplayCamera camera;
    DisplayViewport viewport{.ul_Flags = 0, .f_Zoom = 1.0f, .f_AspectRatio = 1.0f, .l_AspectMode = 2};
    CameraFixture() {
        MATH_InitModule();
        Camera_Init(&camera);
        camera.f_VpW = camera.f_VpH = 1.0f;
    }
};

// Each row gives the back buffer size with the view and scales expected from it. Mode 2 fits at
// 0.75, so 1280 wide would need 960 rows; only 720 exist, and the width becomes 720 / 0.75 = 960.
// Mode 3 fits at 0.5625, and mode 7 takes the row's own ratio.
TEST_F(CameraFixture, shouldFitTheViewportByItsFlagsModeAndRatio) {
    struct Case {
        const char *name;
        uint32_t flags;
        int32_t mode;
        float ratio;
        bool perspective;
        int32_t width, height;
        float viewWidth, viewHeight, projX, projY;
    };
    // Field of view 90 degrees: tan(45) = 1, so the scales are the half sizes.
    const Case cases[] = {
        {"shrink: 960 overflows 720, fit the height", 0x1, 2, 1.0f, true, 1280, 720, 960, 720, 480, 480},
        {"no fit flag: the whole back buffer", 0x0, 2, 1.0f, true, 1280, 720, 1280, 720, 640, 640},
        {"mode 7 uses the ratio 0.6", 0x1, 7, 0.6f, true, 1000, 1000, 1000, 600, 500, 500},
        {"orthographic ignores the aspect mode", 0x1, 3, 1.0f, false, 800, 800, 800, 800, 40, 40},
        {"grow to fit a short view", 0x2, 3, 1.0f, true, 800, 600, 1066, 600, 533, 300.0f / 0.5625f},
        {"height-driven", 0x4 | 0x1, 2, 1.0f, true, 1280, 720, 960, 720, 480 * 0.75f, 360},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The camera is started over for each row, otherwise the cleared flags of the orthographic
        // row would carry into the perspective rows after it.
        Camera_Init(&camera);
        camera.f_VpW = camera.f_VpH = 1.0f;
        // With the flags cleared the camera is orthographic, and the scale is the half size over
        // f_OrthoSize: 400 / 10 = 40 pixels per unit.
        if (!c.perspective) {
            camera.ul_Flags = 0;
            camera.f_OrthoSize = 10.0f;
        }
        viewport.ul_Flags = c.flags;
        viewport.l_AspectMode = c.mode;
        viewport.f_AspectRatio = c.ratio;
        Camera_ComputeViewport(&viewport, &camera, c.width, c.height);
        // Exact comparison works because view sizes are cut to whole pixels: 600 / 0.5625 =
        // 1066.67 is expected as 1066.
        EXPECT_EQ(camera.f_ViewWidth, c.viewWidth);
        EXPECT_EQ(camera.f_ViewHeight, c.viewHeight);
        // In the perspective rows driven by width, the vertical scale is the half height over the
        // aspect in use: 360 / 0.75 = 480 in the first row, 360 / 0.5625 = 640 without a fit. The
        // height-driven row has both scales at 360 instead.
        EXPECT_NEAR(camera.f_ProjX, c.projX, 0.01f);
        EXPECT_NEAR(camera.f_ProjY, c.projY, 0.01f);
        // The centre comes from the back buffer, not the fitted view: the first row expects 640
        // although its view is 960 wide.
        EXPECT_EQ(camera.f_CenterX, float(c.width / 2));
        EXPECT_EQ(camera.f_CenterY, float(c.height / 2));
    }
}

TEST_F(CameraFixture, shouldStartLookingAlongYWithPlanesOfTheHalfAngle) {
    EXPECT_EQ(camera.f_Far, 500000.0f);
    EXPECT_NEAR(camera.f_ProjX, 1.0f, 1e-6f);
    EXPECT_EQ(camera.st_Matrix.T.y, -20.0f);
    EXPECT_EQ(camera.st_Matrix.Jz, -1.0f);
    // 0.7853982 is a quarter of pi, half of the 90 degree field of view. The plane normals point
    // into the view, so left and right have opposite signs in x; top is positive in y because
    // camera space has y down.
    const float c = std::cos(0.7853982f);
    EXPECT_NEAR(camera.st_PlaneTop.y, c, 0.01f);
    EXPECT_NEAR(camera.st_PlaneLeft.x, c, 0.01f);
    EXPECT_NEAR(camera.st_PlaneRight.x, -c, 0.01f);
    EXPECT_NEAR(camera.st_PlaneBottom.z, c, 0.01f);
    // The planes are stored in the camera, so they are computed again after the switch to
    // orthographic. The sides are then parallel to the view direction and their normals lie wholly
    // on one axis.
    camera.ul_Flags = 0;
    Camera_ComputeFrustumPlanes(&camera);
    EXPECT_EQ(camera.st_PlaneBottom.y, -1.0f);
    EXPECT_EQ(camera.st_PlaneRight.x, -1.0f);
}

TEST_F(CameraFixture, shouldInvertTheCameraMatrixSoPointsComeBack) {
    MATH_tdst_Matrix object;
    Matrix_SetIdentity(&object);
    Matrix_SetRotationZ(&object, 0.5f, true);
    object.T = {3.0f, -4.0f, 5.0f};
    // T is written directly, so the translation bit has to be added to the type by hand.
    object.lType |= MATH_Ci_Translation;
    Camera_SetMatrix(&camera, &object);
    // The camera looks along the object's negated second axis.
    EXPECT_NEAR(camera.st_Matrix.Kx, -object.Jx, 1e-5f);
    EXPECT_NEAR(camera.st_Matrix.Ky, -object.Jy, 1e-5f);
    EXPECT_NEAR(camera.st_Matrix.Jz, -object.Kz, 1e-5f);
    // Camera_Update runs before the inverse is read. The point then goes from camera space to
    // world space through st_Matrix and back through st_InverseMatrix.
    Camera_Update(&camera);
    const MATH_tdst_Vector p = {1.0f, 2.0f, 3.0f};
    MATH_tdst_Vector world, back;
    Matrix_TransformVertex(&world, &camera.st_Matrix, &p);
    Matrix_TransformVertex(&back, &camera.st_InverseMatrix, &world);
    EXPECT_NEAR(back.x, p.x, 1e-4f);
    EXPECT_NEAR(back.y, p.y, 1e-4f);
    EXPECT_NEAR(back.z, p.z, 1e-4f);
}

TEST_F(CameraFixture, shouldConvertScreenPointsBackToWhereTheyProject) {
    viewport.ul_Flags = 0x1;
    // 800 x 600 already has the 0.75 shape, so both scales are 400 and the centre is (400, 300).
    // The point below lands at x = 400 + 2 * 400 / 4 = 600 and y = 300 + 1.5 * 400 / 4 = 450.
    Camera_ComputeViewport(&viewport, &camera, 800, 600);
    const MATH_tdst_Vector inCamera = {2.0f, -1.5f, 4.0f};
    CAM_tdst_ScreenPoint screen;
    Camera_ProjectPoints(&screen, &inCamera, 1, &camera);
    MATH_tdst_Vector back;
    // A screen point alone fixes just a ray, so z carries the camera-space depth that the
    // conversions need to undo the division.
    const MATH_tdst_Vector p = {screen.x, screen.y, inCamera.z};
    Camera_ScreenToCamera(&camera, &back, &p);
    EXPECT_NEAR(back.x, inCamera.x, 0.01f);
    EXPECT_NEAR(back.y, inCamera.y, 0.01f) << "projection and this conversion both take y up";
    MATH_tdst_Vector world;
    Camera_ScreenToWorld(&camera, &world, &p);
    // The camera matrix takes y down.
    const MATH_tdst_Vector yDown = {inCamera.x, -inCamera.y, inCamera.z};
    MATH_tdst_Vector expected;
    Matrix_TransformVertex(&expected, &camera.st_Matrix, &yDown);
    EXPECT_NEAR(world.x, expected.x, 0.01f);
    EXPECT_NEAR(world.y, expected.y, 0.01f);
    EXPECT_NEAR(world.z, expected.z, 0.01f);
    // The in-view conversion takes x relative to the viewport's left edge. With the edge at 10, x
    // = 590 must give the same camera point as 600 did.
    camera.l_VpPixelX = 10;
    MATH_tdst_Vector inView;
    const MATH_tdst_Vector shifted = {p.x - 10.0f, p.y, p.z};
    Camera_ScreenToCameraInView(&camera, &inView, &shifted);
    EXPECT_NEAR(inView.x, back.x, 1e-4f);
}

TEST_F(CameraFixture, shouldProjectAtDepthOneAndSendPointsBehindTheEyeFarAway) {
    camera.f_ProjX = 300.0f;
    camera.f_ProjY = 200.0f;
    camera.f_CenterX = 400.0f;
    camera.f_CenterY = 300.0f;
    const MATH_tdst_Vector points[2] = {{0.5f, 0.25f, 1.0f}, {1.0f, 1.0f, 2.0f}};
    CAM_tdst_ScreenPoint out[2];
    // The return value points just past the last point written, so calls can be chained into one
    // array.
    EXPECT_EQ(Camera_ProjectPoints(out, points, 2, &camera), out + 2);
    EXPECT_FLOAT_EQ(out[0].x, 400.0f + 0.5f * 300.0f);
    EXPECT_FLOAT_EQ(out[0].y, 300.0f - 0.25f * 200.0f);
    EXPECT_FLOAT_EQ(out[0].w, 1.0f);
    EXPECT_NEAR(out[1].w, 0.5f, 1e-3f);

    // The shift moves the first point from z = -1 to -2, behind the eye, and the second from z = 2
    // to 1, where it projects like the first point above: 400 + 0.5 * 300 = 550.
    MATH_tdst_Matrix shift;
    Matrix_SetIdentity(&shift);
    shift.T = {0.0f, 0.0f, -1.0f};
    shift.lType = MATH_Ci_Translation;
    const MATH_tdst_Vector behind[2] = {{1.0f, 1.0f, -1.0f}, {0.5f, 0.25f, 2.0f}};
    MATH_tdst_Vector moved[2];
    Camera_TransformAndProjectPoints(out, behind, 2, &camera, &shift, moved);
    EXPECT_EQ(out[0].x, 2147483648.0f);
    EXPECT_EQ(out[0].y, 2147483648.0f);
    EXPECT_EQ(out[0].w, -2.0f) << "the depth is kept in place of w";
    EXPECT_FLOAT_EQ(out[1].x, 550.0f) << "projected after the matrix";
    EXPECT_EQ(moved[1].z, 1.0f) << "the camera-space points";
    camera.ul_Flags = 0;
    Camera_ProjectPoints(out, points + 1, 1, &camera);
    // The point has depth 2, so a perspective camera would give 400 + 300 / 2 = 550 here.
    EXPECT_FLOAT_EQ(out[0].x, 700.0f) << "orthographic: no division by depth";
    EXPECT_EQ(GFX_GetSpecularVectors(), nullptr);
}

// Shifts along x add up when matrices are concatenated, so T.x of the stack's top shows which
// matrices went into it.
MATH_tdst_Matrix Translation(float x) {
    MATH_tdst_Matrix m;
    Matrix_SetIdentity(&m);
    m.T = {x, 0.0f, 0.0f};
    m.lType |= MATH_Ci_Translation;
    return m;
}

TEST(MatrixStack, shouldConcatenatePushesAndDropBackToTheParent) {
    MatrixStack stack;
    EXPECT_EQ(MatrixStack_Init(&stack), 16);
    EXPECT_EQ(MatrixStack_Drop(&stack), 0) << "an empty stack";
    MATH_tdst_Matrix base = Translation(100.0f), one = Translation(1.0f);
    MatrixStack_Reset(&stack, &base);
    EXPECT_EQ(MatrixStack_Push(&stack, &one), 1);
    EXPECT_EQ(MatrixStack_Push(&stack, &one), 2);
    EXPECT_FLOAT_EQ(stack.pst_Top->T.x, 102.0f);
    // Drop returns the depth from before the drop, whereas Push returns the depth it reached.
    EXPECT_EQ(MatrixStack_Drop(&stack), 2);
    EXPECT_FLOAT_EQ(stack.pst_Top->T.x, 101.0f);
    // Save puts the top back on the root slot while the nested matrices wait, and Restore returns
    // to the depth that was saved.
    MatrixStack_Save(&stack);
    EXPECT_EQ(stack.pst_Top, &stack.ast_Matrices[0]);
    MatrixStack_Restore(&stack);
    EXPECT_FLOAT_EQ(stack.pst_Top->T.x, 101.0f);
    MatrixStack_Free(&stack);
    EXPECT_EQ(MatrixStack_Reset(&stack, nullptr), nullptr);
    EXPECT_EQ(stack.uw_Capacity, 0) << "a freed stack stays freed";
}

// Init reports 16 slots, yet the limit is 14 pushes above the root. A refused push returns 0 and
// must still be paired with a drop, which the stack absorbs.
TEST(MatrixStack, shouldHonourFourteenNestedMatricesAndKeepParentsThroughRefusedPushes) {
    MatrixStack stack;
    MatrixStack_Init(&stack);
    MATH_tdst_Matrix one = Translation(1.0f);
    int depths[15];
    for (int i = 0; i < 15; ++i) depths[i] = MatrixStack_Push(&stack, &one);
    EXPECT_EQ(depths[13], 14);
    EXPECT_EQ(depths[14], 0) << "the fifteenth push is refused";
    EXPECT_FLOAT_EQ(stack.pst_Top->T.x, 14.0f);
    // Each draw drops what it pushed: the refused push's drop leaves the
    // stack alone, so every parent gets its own matrix back.
    EXPECT_EQ(MatrixStack_Drop(&stack), 14);
    // If the drop above had removed a matrix, the first top seen here would be 13 instead of 14.
    for (int expected = 14; expected >= 1; --expected) {
        EXPECT_FLOAT_EQ(stack.pst_Top->T.x, float(expected));
        MatrixStack_Drop(&stack);
    }
    EXPECT_EQ(stack.uw_Depth, 0);
    // Init alone leaves a root without translation, so the stack works without a Reset.
    EXPECT_FLOAT_EQ(stack.pst_Top->T.x, 0.0f);
}

} // namespace

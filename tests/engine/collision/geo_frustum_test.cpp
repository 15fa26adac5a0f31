// The view-volume test on cameras built from their planes: a perspective
// camera of 90 degrees (half-angle 45, where either way of writing the side
// normals gives the same numbers) and an orthographic one.
#include <cmath>

#include "col_fixture.h"
#include "engine/collision/GEOfrustum.h"
#include "graphics/camera.h"

namespace {

constexpr float kS = 0.70710678f;

// Looking along world +z from the origin unless a matrix is given.
DisplayCamera MakeCamera(bool perspective, const MATH_tdst_Matrix *matrix = nullptr) {
    DisplayCamera camera{};
    camera.ul_Flags = perspective ? CAM_C_Flag_Perspective : 0;
    camera.f_OrthoSize = 10;
    camera.f_OrthoScale = 1;
    float s = perspective ? kS : 1.0f, c = perspective ? kS : 0.0f;
    camera.st_PlaneTop = {0, s, c};
    camera.st_PlaneBottom = {0, -s, c};
    camera.st_PlaneRight = {-s, 0, c};
    camera.st_PlaneLeft = {s, 0, c};
    Matrix_SetIdentity(&camera.st_Matrix);
    if (matrix) camera.st_Matrix = *matrix;
    Matrix_Invert(&camera.st_InverseMatrix, &camera.st_Matrix);
    return camera;
}

struct Box {
    MATH_tdst_Vector min, max;
};

TEST(ViewVolume, perspectiveBoxes) {
    DisplayCamera camera = MakeCamera(true);
    GEO_Frustum_Setup(&camera);
    struct {
        const char *name;
        Box box;
        int culled;
        uint8_t straddle;
    } cases[] = {
        {"in front", {{-1, -1, 5}, {1, 1, 6}}, 0, 0},
        {"behind, wherever it lies sideways", {{100, -1, -5}, {101, 1, -4}}, 1, 0},
        {"positive corner exactly on the +x plane", {{-7, -1, 3}, {-5, 1, 5}}, 0, 2},
        {"just beyond the +x plane", {{-7.01f, -1, 3}, {-5.01f, 1, 5}}, 1, 2},
        {"crossing the eye plane", {{-0.5f, -0.5f, -1}, {0.5f, 0.5f, 1}}, 0, 3},
        {"crossing the +x plane only", {{-7, -1, 5}, {-4, 1, 6}}, 0, 2},
        {"crossing the eye plane only, wide", {{-100, -100, -1}, {100, 100, 1}}, 0, 3},
    };
    for (const auto &c : cases) {
        uint8_t straddle = 0xF0;
        EXPECT_EQ(GEO_Frustum_TestBox(&c.box.min, &c.box.max, &straddle), c.culled) << c.name;
        if (!c.culled) {
            EXPECT_EQ(straddle, c.straddle) << c.name;
        }
        EXPECT_EQ(GEO_Frustum_TestBox(&c.box.min, &c.box.max, nullptr), c.culled) << c.name;
        MATH_tdst_Vector relMin = c.box.min, relMax = c.box.max; // the eye is at the origin
        EXPECT_EQ(GEO_Frustum_TestEyeRelativeBox(&relMin, &relMax), c.culled) << c.name;
    }
}

TEST(ViewVolume, orthographicOffsetAndSpheresWithoutEyePlane) {
    DisplayCamera camera = MakeCamera(false);
    GEO_Frustum_Setup(&camera);
    struct {
        float maxX;
        int culled;
    } boxes[] = {{-9, 0}, {-10, 0}, {-11, 1}};
    for (const auto &c : boxes) {
        MATH_tdst_Vector min = {c.maxX - 1, -1, 5}, max = {c.maxX, 1, 6};
        EXPECT_EQ(GEO_Frustum_TestBox(&min, &max, nullptr), c.culled) << c.maxX;
    }
    // The sphere test has no eye plane and tests the side planes at offset 0.
    MATH_tdst_Vector behind = {0, 0, -50}, beside = {-5, 0, 5};
    EXPECT_EQ(GEO_Frustum_TestSphere(&behind, 1), 0);
    EXPECT_EQ(GEO_Frustum_TestSphere(&beside, 1), 1);
    MATH_tdst_Vector boxMin = {-6, -1, 4}, boxMax = {-4, 1, 6};
    EXPECT_EQ(GEO_Frustum_TestBox(&boxMin, &boxMax, nullptr), 0) << "the box of that sphere is kept";
}

TEST(ViewVolume, setupCarriesTheNormalsAndEyeToTheWorld) {
    // Turned half a turn about y and moved: it looks along world -z from (0, 0, 10).
    MATH_tdst_Matrix m;
    Matrix_SetRotationY(&m, 3.14159265f, true);
    m.T = {0, 0, 10};
    m.lType |= MATH_Ci_Translation;
    DisplayCamera camera = MakeCamera(true, &m);
    GEO_Frustum_Setup(&camera);
    MATH_tdst_Vector frontMin = {-1, -1, 3}, frontMax = {1, 1, 4}, backMin = {-1, -1, 12}, backMax = {1, 1, 13};
    EXPECT_EQ(GEO_Frustum_TestBox(&frontMin, &frontMax, nullptr), 0);
    EXPECT_EQ(GEO_Frustum_TestBox(&backMin, &backMax, nullptr), 1);
    // Depth 7 to 8 and 11 units aside: outside a side plane.
    MATH_tdst_Vector sideMin = {-12, -1, 2}, sideMax = {-11, 1, 3};
    EXPECT_EQ(GEO_Frustum_TestBox(&sideMin, &sideMax, nullptr), 1);
    MATH_tdst_Vector rel1 = {-1, -1, -7}, rel2 = {1, 1, -6};
    EXPECT_EQ(GEO_Frustum_TestEyeRelativeBox(&rel1, &rel2), 0);
}

TEST(ViewVolume, boxInCameraSpace) {
    MATH_tdst_Matrix m;
    Matrix_SetIdentity(&m);
    m.T = {0, 0, -10};
    m.lType |= MATH_Ci_Translation;
    DisplayCamera camera = MakeCamera(true, &m);
    MATH_tdst_Matrix object;
    Matrix_SetIdentity(&object);
    struct {
        MATH_tdst_Vector position;
        int culled;
    } cases[] = {{{0, 0, 0}, 0}, {{0, 0, -20}, 1}, {{-30, 0, 0}, 1}, {{0, 30, 0}, 1}, {{9, 0, 0}, 0}};
    const MATH_tdst_Vector a = {1, 1, 1}, b = {-1, -1, -1};
    for (const auto &c : cases) {
        object.T = c.position;
        object.lType |= MATH_Ci_Translation;
        EXPECT_EQ(GEO_Frustum_TestTransformedBoxInCamera(&a, &b, &object, &camera), c.culled) << c.position.x;
    }
}

using ViewVolumeObjects = WorldFixture;

TEST_F(ViewVolumeObjects, objectVolumesStraddleBytesAndEmptyVolumes) {
    OBJ_tdst_GameObject *o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
    auto *visual = static_cast<OBJ_tdst_Visual *>(o->pst_Base->pst_Visual);
    const float box[6] = {-1, -1, -1, 1, 1, 1};
    std::memcpy(o->pst_BV, box, sizeof box);
    // Orthographic: the eye plane lies at the offset, 10 behind the eye, and
    // the box crosses it alone.
    DisplayCamera ortho = MakeCamera(false);
    GEO_Frustum_Setup(&ortho);
    MoveTo(o, 0, 0, -10);
    visual->uc_Straddle = 0xFF;
    EXPECT_EQ(GEO_Frustum_TestObjectBV(o, &ortho), 0);
    EXPECT_EQ(visual->uc_Straddle, 1) << "crosses the eye plane only";
    // Perspective: a box across the eye crosses the side planes too.
    DisplayCamera camera = MakeCamera(true);
    GEO_Frustum_Setup(&camera);
    MoveTo(o, 0, 0, 0.5f);
    EXPECT_EQ(GEO_Frustum_TestObjectBV(o, &camera), 0);
    EXPECT_EQ(visual->uc_Straddle, 3);
    MoveTo(o, 0, 0, -5);
    EXPECT_EQ(GEO_Frustum_TestObjectBV(o, &camera), 1);
    EXPECT_EQ(GEO_Frustum_TestObjectBVEyeRelative(o, &camera), 1);
    // A box whose maximum corner is zero is never culled.
    const float empty[6] = {-1, -1, -1, 0, 0, 0};
    std::memcpy(o->pst_BV, empty, sizeof empty);
    EXPECT_EQ(GEO_Frustum_TestObjectBV(o, &camera), 0);
    EXPECT_EQ(GEO_Frustum_TestObjectBVEyeRelative(o, &camera), 1) << "the eye-relative test has no empty rule";
    // A sphere goes by its centre carried without scale.
    const float sphere[6] = {0, 0, 12, 1, 0, 0};
    std::memcpy(o->pst_BV, sphere, sizeof sphere);
    OBJ_BV_SetMarker(o->pst_BV, OBJ_C_BV_Sphere);
    MATH_tdst_Vector scale = {0.1f, 0.1f, 0.1f};
    Matrix_SetScale(&o->pst_Matrices[0], &scale);
    EXPECT_EQ(GEO_Frustum_TestObjectBV(o, &camera), 0) << "centre at z 7 with the scale ignored";
    MoveTo(o, 30, 0, -5);
    EXPECT_EQ(GEO_Frustum_TestObjectBV(o, &camera), 1);
    OBJ_GameObject_Remove(o);
}

} // namespace

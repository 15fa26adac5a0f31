// Placement and shape modifiers (types 2, 5, 7 and 26) and the shared noise.
#include <cmath>
#include <cstring>

#include "engine/OBJects/OBJstruct.h"
#include "engine/frame_time.h"
#include "engine/modifiers/MDFnoise.h"
#include "engine/modifiers/MDFobject.h"
#include "engine/modifiers/MDFplacement.h"
#include "sdk/BIGfiles/BIGio.h"
#include "sdk/MATHs/MATHscalar.h"
#include "tests/engine/modifiers/mdf_fixture.h"

namespace {

using datakit::PayloadWriter;
using mdftest::ExpectNear;

struct Placement : mdftest::ModifierTest {};

TEST_F(Placement, noiseIsZeroAtWholeNumbersAndBoundedBetween) {
    for (float x : {-7.0f, -1.0f, 0.0f, 1.0f, 2.0f, 100.0f, 4095.0f}) EXPECT_EQ(MDF_Noise1D(x), 0.0f) << x;
    bool varies = false;
    // The samples run 0.05, 0.42, 0.79 and so on, cutting the cells at shifting fractions. The
    // 36th lands near 13, where zero is right, so one non-zero sample anywhere is enough for
    // varies.
    for (float x = 0.05f; x < 20.0f; x += 0.37f) {
        const float n = MDF_Noise1D(x);
        EXPECT_LE(std::fabs(n), 1.0f) << x;
        varies |= n != 0.0f;
    }
    EXPECT_TRUE(varies);
}

TEST_F(Placement, planeNoiseIsZeroAtWholePointsContinuousAndBounded) {
    for (float x : {-3.0f, 0.0f, 1.0f, 250.0f})
        for (float y : {-1.0f, 0.0f, 7.0f}) EXPECT_EQ(MDF_Noise2D(x, y), 0.0f) << x << ", " << y;
    bool varies = false;
    for (float x = 0.05f; x < 6.0f; x += 0.23f)
        for (float y = -2.95f; y < 3.0f; y += 0.31f) {
            const float n = MDF_Noise2D(x, y);
            EXPECT_LE(std::fabs(n), 1.0f) << x << ", " << y;
            // The tolerance is a bound on the slope: a change of 0.01 over a step of 0.001 would
            // mean about 10 per unit.
            EXPECT_LT(std::fabs(MDF_Noise2D(x + 0.001f, y) - n), 0.01f) << "continuous along x at " << x;
            EXPECT_LT(std::fabs(MDF_Noise2D(x, y + 0.001f) - n), 0.01f) << "continuous along y at " << y;
            varies |= n != 0.0f;
        }
    EXPECT_TRUE(varies);
    // Across the border where the tables' index wraps from 255 to 0 (x + 4096 = 256).
    EXPECT_LT(std::fabs(MDF_Noise2D(-3840.002f, 0.5f) - MDF_Noise2D(-3839.998f, 0.5f)), 0.01f);
}

TEST_F(Placement, normalizeOrZeroLeavesZeroVectorsZero) {
    struct Case {
        MATH_tdst_Vector in, out;
    } cases[] = {{{0, -0.0f, 0}, {0, 0, 0}}, {{-0.0f, -0.0f, -0.0f}, {0, 0, 0}}, {{3, 0, 4}, {0.6f, 0, 0.8f}},
                 {{0, 0, -2}, {0, 0, -1}}};
    for (const Case &c : cases) {
        MATH_tdst_Vector out;
        Vec3_NormalizeOrZero(&out, &c.in);
        ExpectNear(out, c.out);
        // Dividing by a length of zero would give NaN for the first two cases, so that is looked
        // for by itself. The third case has length 5, hence 3 / 5 and 4 / 5.
        EXPECT_FALSE(std::isnan(out.x) || std::isnan(out.y) || std::isnan(out.z));
    }
}

// A geometry of three triangles: two sharing an edge, one whose corners sum to zero.
Geometry *ThreeTriangles() {
    // Seven points shared by two elements. Points 0 to 2 sum to (1, 1, 3), which gives the first
    // triangle a direction to fly in; points 4 to 6 sum to zero and give none. Points 1 and 2
    // serve both triangles of element 0, so pulling these apart needs points of their own. The
    // caller owns the result.
    Geometry *g = Geometry_Create(7, 0, 2, 0);
    const MATH_tdst_Vector points[7] = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}, {1, 0, 0}, {-1, 0, 0}, {0, 0, 0}};
    std::memcpy(g->dst_Point, points, sizeof points);
    g->dst_Element[0].l_NbTriangles = 2;
    g->dst_Element[1].l_NbTriangles = 1;
    Element_AllocTriangles(&g->dst_Element[0]);
    Element_AllocTriangles(&g->dst_Element[1]);
    g->dst_Element[0].dst_Triangle[0] = {{0, 1, 2}, {}, 0};
    g->dst_Element[0].dst_Triangle[1] = {{1, 3, 2}, {}, 0};
    g->dst_Element[1].dst_Triangle[0] = {{4, 5, 6}, {}, 0};
    return g;
}

TEST_F(Placement, explodeFliesTrianglesApartAndResetPutsThemBack) {
    OBJ_tdst_GameObject *o = Owner(mdftest::kOwnerIdentity | OBJ_C_IdentityFlag_Visu);
    Geometry *own = ThreeTriangles();
    auto *visual = static_cast<OBJ_tdst_Visual *>(o->pst_Base->pst_Visual);
    // The geometry has to be in place before Load, which builds the exploded copy from it; without
    // one the modifier gets no record.
    visual->pst_GraphicObject = own;
    uint32_t consumed = 0;
    MDF_tdst_Modifier *m = Load(o, 2, PayloadWriter().Word(0), 0, &consumed);
    EXPECT_EQ(consumed, 4u);
    EXPECT_EQ(m->ul_Flags, MDF_C_Flag_ApplyAtDraw);
    auto *data = static_cast<MDF_tdst_ExplodeData *>(m->p_Data);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->l_NbTriangles, 3);
    // Three corners for each of the three triangles make 9 points where the source has 7.
    EXPECT_EQ(data->l_NbPoints, 9);
    const Geometry *copy = data->pst_Exploded;
    EXPECT_EQ(copy->dst_Element[0].dst_Triangle[1].auw_Index[0], 3) << "renumbered to points of its own";
    ExpectNear(copy->dst_Point[3], own->dst_Point[1]);

    display->pst_Object = o;
    TIM_gf_FrameDelta = 0.5f;
    MDF_ApplyMasked(o, MDF_C_Flag_ApplyAtDraw);
    EXPECT_EQ(visual->pst_GraphicObject, copy) << "drawn in place of the own geometry";
    // t = 0, g = 0.5: along n by 0.5, down by 0.5 x 0.25.
    const float l = std::sqrt(11.0f);
    const MATH_tdst_Vector n{1 / l, 1 / l, 3 / l}; // unit(sum of the corners)
    ExpectNear(copy->dst_Normal[0], n);
    // With n.z = 3 / sqrt(11), about 0.905, point 0 ends near (0.151, 0.151, 1.327): up by 0.452
    // and down by 0.125.
    ExpectNear(copy->dst_Point[0], {0.5f * n.x, 0.5f * n.y, 1 + 0.5f * n.z - 0.125f});
    for (int p = 6; p < 9; ++p) // corners summing to zero only fall
        ExpectNear(copy->dst_Point[p], {own->dst_Point[p - 2].x, 0, -0.125f});
    MDF_UnapplyFlagged(o);
    EXPECT_EQ(visual->pst_GraphicObject, own);

    // Reinit puts the time back to 0, and the apply with a zero frame step then places the points
    // for that time, so they have to match the source corner by corner.
    MDF_ReinitAll(o);
    EXPECT_EQ(data->f_Time, 0.0f);
    TIM_gf_FrameDelta = 0.0f;
    MDF_ApplyMasked(o, MDF_C_Flag_ApplyAtDraw);
    MDF_UnapplyFlagged(o);
    for (int t = 0; t < 3; ++t) {
        // The copy numbers its triangles across the elements: 0 and 1 are element 0's, and 2 is
        // triangle 2 % 2 = 0 of element 1.
        const GeometryElement &e = own->dst_Element[t < 2 ? 0 : 1];
        for (int c = 0; c < 3; ++c)
            ExpectNear(copy->dst_Point[3 * t + c], own->dst_Point[e.dst_Triangle[t % 2].auw_Index[c]]);
    }
    // Detached before the object is removed, since the test frees this geometry itself: first
    // through Geometry_Free, then the block it stands in.
    visual->pst_GraphicObject = nullptr;
    OBJ_GameObject_Remove(o); // frees the exploded copy too
    Geometry_Free(own);
    Mem_Free(own);
}

TEST_F(Placement, explodeWithoutAGeometryHasNoRecordAndDoesNothing) {
    OBJ_tdst_GameObject *o = Owner();
    MDF_tdst_Modifier *m = Load(o, 2, PayloadWriter().Word(0));
    EXPECT_EQ(m->p_Data, nullptr);
    // No expectation follows: the case passes if apply, reinit and removal get along with a null
    // p_Data.
    MDF_ApplyMasked(o, MDF_C_Flag_ApplyAtDraw);
    MDF_ReinitAll(o);
    OBJ_GameObject_Remove(o);
}

TEST_F(Placement, billboardTurnsAboutItsThirdAxisToFaceTheCamera) {
    OBJ_tdst_GameObject *o = Owner();
    o->pst_Matrices[0] = MATH_IdentityMatrix;
    o->pst_Matrices[0].T = {2, 3, 1};
    display->st_Camera.st_Matrix.T = {2, -7, 5};
    MDF_tdst_Modifier *m = Load(o, 5, PayloadWriter().Word(0));
    EXPECT_EQ(m->ul_Flags, MDF_C_Flag_ApplyAtDraw);
    EXPECT_EQ(m->p_Data, nullptr);
    display->pst_Object = o;
    MDF_ApplyMasked(o, MDF_C_Flag_ApplyAtDraw);
    const MATH_tdst_Matrix &r = o->pst_Matrices[0];
    // d = (0, 10, -4), z = (0, 0, 1): x = unit(d x z) = (1, 0, 0), y = z x x = (0, 1, 0).
    ExpectNear(Matrix_GetRow(&r, 0), {1, 0, 0});
    ExpectNear(Matrix_GetRow(&r, 1), {0, 1, 0});
    ExpectNear(Matrix_GetRow(&r, 2), {0, 0, 1});
    ExpectNear(r.T, {2, 3, 1});
    display->st_Camera.st_Matrix.T = {12, 3, 1}; // d = (-10, 0, 0): x = (0, 1, 0), y = (-1, 0, 0)
    // Applied again with no unapply between, so the turn starts from the rows the first one left
    // and must not add up with it.
    MDF_ApplyMasked(o, MDF_C_Flag_ApplyAtDraw);
    ExpectNear(Matrix_GetRow(&r, 0), {0, 1, 0});
    ExpectNear(Matrix_GetRow(&r, 1), {-1, 0, 0});
    OBJ_GameObject_Remove(o);
}

TEST_F(Placement, cameraPlacementPayloadLayouts) {
    // layout is the payload's first word, not its size: 4 goes with 16 bytes and 12 with 24.
    // Layout 28 adds a group number before the key, and 4 ends at the key. group and stored are
    // what the record must hold, with -1 and 1000 where the payload has no such field.
    struct Case {
        uint32_t layout;
        uint32_t bytes;
        int32_t group;
        float stored;
    } cases[] = {{28, 28, 3, 7.5f}, {4, 16, -1, 1000.0f}, {12, 24, -1, 7.5f}};
    for (datakit::ByteOrder order : {datakit::ByteOrder::Little, datakit::ByteOrder::Big}) {
        // The swap flag is global and has to agree with the order the writer uses, so it is put
        // back to false after the loops.
        BIG_gb_SwapBytes = order == datakit::ByteOrder::Big;
        for (const Case &c : cases) {
            SCOPED_TRACE(c.layout);
            PayloadWriter p(order);
            // The mode is the low byte of its word: 0xAB01 must give 1 in both byte orders.
            p.Word(c.layout).Word(0xAB01).Float(9.0f);
            if (c.layout == 28) p.Word(3);
            p.Key(0xFFFFFFFF);
            if (c.layout != 4) p.Float(7.5f).Float(7.5f);
            OBJ_tdst_GameObject *o = Owner();
            uint32_t consumed = 0;
            MDF_tdst_Modifier *m = Load(o, 7, p, MDF_C_Flag_Disabled, &consumed);
            auto *data = static_cast<MDF_tdst_CameraPlacementData *>(m->p_Data);
            EXPECT_EQ(consumed, c.bytes);
            EXPECT_EQ(data->uc_Mode, 1);
            EXPECT_EQ(data->f_Distance, 9.0f);
            EXPECT_EQ(data->l_GroupNumber, c.group);
            EXPECT_EQ(data->af_Stored[0], c.stored);
            EXPECT_EQ(data->af_Stored[1], c.stored);
            EXPECT_EQ(data->pst_Reference, nullptr);
            EXPECT_EQ(m->ul_Flags, MDF_C_Flag_ApplyAtDraw | MDF_C_Flag_Disabled);
            OBJ_GameObject_Remove(o);
        }
    }
    BIG_gb_SwapBytes = false;
}

// An owner for a camera placement modifier and a second object for it to refer to. A case calls
// Make first and, for a mode that needs it, sets data->pst_Reference by hand, since the payload's
// key is 0. data points into the modifier's record, so it is of no use once o is removed.
struct CameraModes : Placement {
    OBJ_tdst_GameObject *o = Owner(mdftest::kOwnerIdentity);
    OBJ_tdst_GameObject *reference = Owner(OBJ_C_IdentityFlag_BaseObject);
    MDF_tdst_CameraPlacementData *data = nullptr;
    void Make(uint8_t mode, float distance) {
        PayloadWriter p;
        p.Word(12).Word(mode).Float(distance).Key(0).Float(0).Float(0);
        data = static_cast<MDF_tdst_CameraPlacementData *>(Load(o, 7, p)->p_Data);
        display->pst_Object = o;
    }
    ~CameraModes() override {
        OBJ_GameObject_Remove(o);
        OBJ_GameObject_Remove(reference);
    }
};

TEST_F(CameraModes, screenPlaneStandsInFrontOfTheCameraScaledToTheView) {
    Make(0, 4.0f);
    o->pst_BV[3] = 2.0f, o->pst_BV[4] = 1.0f, o->pst_BV[5] = 0.5f;
    MDF_ApplyMasked(o, MDF_C_Flag_ApplyAtDraw);
    const MATH_tdst_Matrix &c = display->st_Camera.st_Matrix, &r = o->pst_Matrices[0];
    ExpectNear(r.T, {c.T.x + 4 * c.Kx, c.T.y + 4 * c.Ky, c.T.z + 4 * c.Kz});
    ExpectNear(Matrix_GetRow(&r, 0), Matrix_GetRow(&c, 0));
    ExpectNear(Matrix_GetRow(&r, 1), {-c.Kx, -c.Ky, -c.Kz});
    ExpectNear(Matrix_GetRow(&r, 2), {-c.Jx, -c.Jy, -c.Jz});
    MATH_tdst_Vector view, scale;
    // The screen point (0, 0) at the plane's depth of 4 gives the extent to fill. Its x is divided
    // by the box's half width 2 and its y, sign turned, by the half height 0.5; the axis along the
    // view keeps scale 1.
    const MATH_tdst_Vector screen{0, 0, 4.0f};
    Camera_ScreenToCamera(&display->st_Camera, &view, &screen);
    Matrix_GetScale(&scale, &r);
    ExpectNear(scale, {view.x / 2.0f, 1.0f, -view.y / 0.5f});
}

TEST_F(CameraModes, haloSitsOnTheReferenceSphereFacingTheCamera) {
    Make(1, 3.0f);
    reference->pst_Matrices[0].T = {0, 0, 0};
    display->st_Camera.st_Matrix.T = {0, -6, 0};
    const MATH_tdst_Matrix &r = o->pst_Matrices[0];
    const MATH_tdst_Matrix before = r;
    MDF_ApplyMasked(o, MDF_C_Flag_ApplyAtDraw);
    EXPECT_EQ(std::memcmp(&r, &before, sizeof before), 0) << "nothing without a reference";
    data->pst_Reference = reference;
    MDF_ApplyMasked(o, MDF_C_Flag_ApplyAtDraw);
    // v = (0, -6, 0): position = v x 9 / 36 = (0, -1.5, 0); w = sqrt(9 - 2.25).
    ExpectNear(r.T, {0, -1.5f, 0});
    ExpectNear(Matrix_GetRow(&r, 1), {0, 1, 0});
    MATH_tdst_Vector scale;
    Matrix_GetScale(&scale, &r);
    // The halo is the circle where sight lines from the camera touch a sphere of radius 3. From 6
    // away its plane lies 9 / 6 = 1.5 from the centre and its radius is sqrt(9 - 2.25), about 2.6;
    // the scale is a hundredth of that, 0.026.
    const float w = std::sqrt(9.0f - 2.25f) / 100.0f;
    EXPECT_NEAR(scale.x, w, 1e-3f);
    EXPECT_NEAR(scale.z, w, 1e-3f);
    EXPECT_TRUE(r.lType & MATH_Ci_Scale);
    // Third row = unit(C's first row x second row) with C's first row (1, 0, 0).
    ExpectNear(Matrix_GetRow(&r, 2), {0, 0, 1});
    ExpectNear(Matrix_GetRow(&r, 0), {1, 0, 0});
}

TEST_F(CameraModes, turnedAwayFromTheReferenceKeepsPositionAndScale) {
    Make(2, 3.0f);
    data->pst_Reference = reference;
    reference->pst_Matrices[0].T = {0, 0, 0};
    // The owner sits 5 above the reference, so its second row has to point from the reference to
    // it, (0, 0, 1). The distance of 3 given to Make does not move it in this mode.
    o->pst_Matrices[0].T = {0, 0, 5};
    MDF_ApplyMasked(o, MDF_C_Flag_ApplyAtDraw);
    const MATH_tdst_Matrix &r = o->pst_Matrices[0];
    ExpectNear(r.T, {0, 0, 5});
    ExpectNear(Matrix_GetRow(&r, 1), {0, 0, 1});
    ExpectNear(Matrix_GetRow(&r, 2), {0, -1, 0}); // (1, 0, 0) x (0, 0, 1)
    ExpectNear(Matrix_GetRow(&r, 0), {1, 0, 0});
}

TEST_F(Placement, noiseScaleWithEqualBoundsSetsThatScaleAndUnapplyRestoresTheOldOne) {
    OBJ_tdst_GameObject *o = Owner();
    const MATH_tdst_Vector old{2, 2, 2};
    Matrix_SetScale(&o->pst_Matrices[0], &old);
    PayloadWriter p;
    // One word and three vectors of 12 bytes make the 40 consumed. The first two vectors are the
    // bounds; being equal, they fix the scale whatever the noise returns.
    p.Word(0).Vector({1.5f, 0.5f, 3}).Vector({1.5f, 0.5f, 3}).Vector({7, 11, 13});
    uint32_t consumed = 0;
    MDF_tdst_Modifier *m = Load(o, 26, p, 0xFFFFFFFF, &consumed);
    EXPECT_EQ(consumed, 40u);
    EXPECT_EQ(m->ul_Flags, MDF_C_Flag_ApplyAtDraw) << "the whole word is set: the stored disabled bit is lost";
    display->pst_Object = o;
    // Several rounds of apply and unapply, because a scale saved or restored wrongly could drift
    // from one frame to the next.
    for (int frame = 0; frame < 3; ++frame) {
        MDF_ApplyMasked(o, MDF_C_Flag_ApplyAtDraw);
        MATH_tdst_Vector scale;
        Matrix_GetScale(&scale, &o->pst_Matrices[0]);
        ExpectNear(scale, {1.5f, 0.5f, 3});
        MDF_UnapplyFlagged(o);
        Matrix_GetScale(&scale, &o->pst_Matrices[0]);
        ExpectNear(scale, old);
    }
    OBJ_GameObject_Remove(o);
}

TEST_F(Placement, noiseScaleStaysBetweenItsBounds) {
    OBJ_tdst_GameObject *o = Owner();
    PayloadWriter p;
    // The axes share the lower bound 1 but have upper bounds of their own: 2, 3 and 4.
    p.Word(0).Vector({1, 1, 1}).Vector({2, 3, 4}).Vector({0.37f, 0.61f, 0.83f});
    auto *data = static_cast<MDF_tdst_NoiseScaleData *>(Load(o, 26, p)->p_Data);
    display->pst_Object = o;
    MDF_ApplyMasked(o, MDF_C_Flag_ApplyAtDraw);
    EXPECT_GE(data->st_Current.x, 1.0f);
    EXPECT_LE(data->st_Current.x, 2.0f);
    EXPECT_GE(data->st_Current.z, 1.0f);
    EXPECT_LE(data->st_Current.z, 4.0f);
    MDF_UnapplyFlagged(o);
    OBJ_GameObject_Remove(o);
}

} // namespace

// Matrix helpers against hand-derived reference values and inverse identities.
#include "platform/d3d/d3dx_math.h"

#include <gtest/gtest.h>

namespace {

using d3d::D3DXMATRIX;
using d3d::D3DXVECTOR3;

// Compares matrices element by element within a tolerance, since the results are rounded floats,
// and names the failing element in the message. The tests use the row-vector convention: points
// are multiplied from the left and translation sits in the fourth row. View and projection
// matrices are checked twice, against full expected matrices and by sending points through
// Transform. Multiply, transpose and inverse use the fixed matrices kA and kB, and the inverse
// test relies on multiply being right.
void ExpectMatrix(const D3DXMATRIX &got, const D3DXMATRIX &want, const char *what, float tolerance = 1e-5f) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(got.m[r][c], want.m[r][c], tolerance) << what << " [" << r << "][" << c << "]";
}

// Row vector (x, y, z, 1) times m.
D3DXVECTOR3 Transform(const D3DXVECTOR3 &v, const D3DXMATRIX &m) {
    // The fourth component is not computed, so this fits matrices whose last column is 0, 0, 0, 1,
    // such as the view and orthographic ones here; a perspective matrix would need a division by
    // w.
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + m.m[3][0],
            v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + m.m[3][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + m.m[3][2]};
}

TEST(D3dxMatrix, lookAtMatchesReferenceValues) {
    struct Case {
        const char *name;
        D3DXVECTOR3 eye, at, up;
        D3DXMATRIX expected;
    };
    // The axes stand in the columns: z = normalised (eye - at), x = up x z, y = z x x, and the
    // fourth row holds minus the dot product of each axis with the eye. In the first case z = (0,
    // 0, -1) and x = (-1, 0, 0), so with eye (1, 2, -8) the last row is 1, -2, -8.
    const Case cases[] = {
        {"looking down +z", {1, 2, -8}, {1, 2, 2}, {0, 1, 0},
         {{{-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}, {1, -2, -8, 1}}}},
        // The shadow camera: 10 units behind the object at (3, 4, 5).
        {"shadow camera", {3, 4, -5}, {3, 4, 5}, {0, 1, 0},
         {{{-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}, {3, -4, -5, 1}}}},
        {"looking down -z", {0, 0, 5}, {0, 0, 0}, {0, 1, 0},
         {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, -5, 1}}}},
        {"z up, looking down -x", {5, 0, 0}, {0, 0, 0}, {0, 0, 1},
         {{{0, 0, 1, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -5, 1}}}},
    };
    for (const Case &c : cases) {
        D3DXMATRIX m;
        // The output pointer is also the return value, which lets calls be nested, as the inverse
        // test does.
        EXPECT_EQ(d3d::D3DXMatrixLookAtRH(&m, &c.eye, &c.at, &c.up), &m);
        ExpectMatrix(m, c.expected, c.name);
    }
}

TEST(D3dxMatrix, lookAtPutsTheEyeAtTheOriginAndTheTargetDownMinusZ) {
    // at - eye is (3, 4, 0), of length 5, so the expected distance is a whole number.
    D3DXVECTOR3 eye{1, 2, 3}, at{4, 6, 3}, up{0, 0, 1};
    D3DXMATRIX m;
    d3d::D3DXMatrixLookAtRH(&m, &eye, &at, &up);
    D3DXVECTOR3 e = Transform(eye, m), t = Transform(at, m);
    EXPECT_NEAR(e.x, 0, 1e-5f);
    EXPECT_NEAR(e.y, 0, 1e-5f);
    EXPECT_NEAR(e.z, 0, 1e-5f);
    EXPECT_NEAR(t.x, 0, 1e-5f);
    EXPECT_NEAR(t.y, 0, 1e-5f);
    EXPECT_NEAR(t.z, -5, 1e-5f); // |at - eye| = 5
}

TEST(D3dxMatrix, orthoMatchesReferenceValuesAndMapsNearAndFarToZeroAndOne) {
    struct Case {
        float w, h, zn, zf;
        D3DXMATRIX expected;
    };
    // The diagonal is 2 / w, 2 / h, 1 / (zn - zf) and the z translation is zn / (zn - zf). For 10,
    // 20, 1, 5 that gives 0.2, 0.1, -0.25 and -0.25.
    const Case cases[] = {
        {10, 20, 1, 5, {{{0.2f, 0, 0, 0}, {0, 0.1f, 0, 0}, {0, 0, -0.25f, 0}, {0, 0, -0.25f, 1}}}},
        {2, 2, 0.1f, 2.1f, {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -0.5f, 0}, {0, 0, -0.05f, 1}}}},
    };
    for (const Case &c : cases) {
        D3DXMATRIX m;
        EXPECT_EQ(d3d::D3DXMatrixOrthoRH(&m, c.w, c.h, c.zn, c.zf), &m);
        ExpectMatrix(m, c.expected, "ortho");
        // The view looks down minus z, so the planes lie at -zn and -zf. In the first case -1 *
        // -0.25 - 0.25 = 0 and -5 * -0.25 - 0.25 = 1.
        EXPECT_NEAR(Transform({0, 0, -c.zn}, m).z, 0.0f, 1e-6f);
        EXPECT_NEAR(Transform({0, 0, -c.zf}, m).z, 1.0f, 1e-6f);
        // The lower right corner of the volume must land on (1, -1); for the first case 5 * 0.2 =
        // 1 and -10 * 0.1 = -1.
        EXPECT_NEAR(Transform({c.w / 2, -c.h / 2, -c.zn}, m).x, 1.0f, 1e-6f);
        EXPECT_NEAR(Transform({c.w / 2, -c.h / 2, -c.zn}, m).y, -1.0f, 1e-6f);
    }
}

const D3DXMATRIX kA = {{{1, 2, 3, 4}, {5, 6, 7, 8}, {2, 0, 1, 3}, {4, 1, 0, 2}}};
const D3DXMATRIX kB = {{{0, 1, 0, 0}, {2, 0, 1, 0}, {0, 0, 1, 3}, {1, 1, 1, 1}}};

TEST(D3dxMatrix, multiplyAndTransposeMatchHandComputedProducts) {
    // kA x kB, row by row: e.g. row 0 = 1 (0 1 0 0) + 2 (2 0 1 0) + 3 (0 0 1 3) + 4 (1 1 1 1).
    const D3DXMATRIX product = {{{8, 5, 9, 13}, {20, 13, 21, 29}, {3, 5, 4, 6}, {4, 6, 3, 2}}};
    D3DXMATRIX m;
    EXPECT_EQ(d3d::D3DXMatrixMultiply(&m, &kA, &kB), &m);
    ExpectMatrix(m, product, "a x b");
    // The output may be one of the inputs.
    D3DXMATRIX a = kA;
    // Writing results straight into the output would spoil later elements: with a[0][0] already 8,
    // the next one would be 8 * 1 + 4 * 1 = 12 instead of 5.
    d3d::D3DXMatrixMultiply(&a, &a, &kB);
    ExpectMatrix(a, product, "a = a x b");

    D3DXMATRIX t = kA;
    EXPECT_EQ(d3d::D3DXMatrixTranspose(&t, &t), &t);
    ExpectMatrix(t, {{{1, 5, 2, 4}, {2, 6, 0, 1}, {3, 7, 1, 0}, {4, 8, 3, 2}}}, "transpose");
}

TEST(D3dxMatrix, inverseTimesMatrixIsIdentity) {
    const D3DXMATRIX identity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    D3DXVECTOR3 eye{3, -2, 7}, at{0, 1, 0}, up{0, 1, 0};
    D3DXMATRIX view;
    d3d::D3DXMatrixLookAtRH(&view, &eye, &at, &up);
    // kA is a general matrix and view a rotation with a translation. Both orders of the product
    // are checked, with a wider tolerance because the rounding of two operations adds up.
    for (const D3DXMATRIX &m : {kA, view}) {
        D3DXMATRIX inv, p;
        float det = 0;
        ASSERT_NE(d3d::D3DXMatrixInverse(&inv, &det, &m), nullptr);
        EXPECT_NE(det, 0.0f);
        ExpectMatrix(*d3d::D3DXMatrixMultiply(&p, &m, &inv), identity, "m x inverse", 1e-4f);
        ExpectMatrix(*d3d::D3DXMatrixMultiply(&p, &inv, &m), identity, "inverse x m", 1e-4f);
    }
    float det = 0;
    D3DXMATRIX inv;
    ASSERT_NE(d3d::D3DXMatrixInverse(&inv, &det, &kA), nullptr);
    // The 3 x 3 minors are 25, 34, 49 and 33, so 1 * 25 - 2 * 34 + 3 * 49 - 4 * 33 = -28.
    EXPECT_NEAR(det, -28.0f, 1e-3f); // cofactor expansion along the first row
}

TEST(D3dxMatrix, singularMatrixHasNoInverseAndLeavesTheOutputAlone) {
    // The second row is twice the first, which makes the determinant zero.
    const D3DXMATRIX singular = {{{1, 2, 3, 4}, {2, 4, 6, 8}, {0, 1, 0, 1}, {1, 0, 1, 0}}};
    D3DXMATRIX out = kB;
    // Starting at 5 shows that the determinant is written even when no inverse is returned, while
    // out must keep kB.
    float det = 5;
    EXPECT_EQ(d3d::D3DXMatrixInverse(&out, &det, &singular), nullptr);
    EXPECT_EQ(det, 0.0f);
    ExpectMatrix(out, kB, "untouched");
}

} // namespace

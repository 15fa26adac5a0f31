// Matrix helpers (see d3dx_math.h). Pure functions of their arguments.
#include "platform/d3d/d3dx_math.h"

#include <cmath>

namespace d3d {
namespace {

// Builds and combines 4 x 4 float matrices, with a few vector operations that serve the view
// matrix. Transpose, multiply and inverse finish their result in a local before writing it, so out
// may be the input matrix. The functions return out so that calls can be nested, but the inverse
// can return null and must be checked before its result is passed on.
D3DXVECTOR3 Sub(const D3DXVECTOR3 &a, const D3DXVECTOR3 &b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
// Order matters, as swapping the arguments flips the sign: (1,0,0) with (0,1,0) gives (0,0,1).
D3DXVECTOR3 Cross(const D3DXVECTOR3 &a, const D3DXVECTOR3 &b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(const D3DXVECTOR3 &a, const D3DXVECTOR3 &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
D3DXVECTOR3 Normalize(const D3DXVECTOR3 &v) {
    float length = std::sqrt(Dot(v, v));
    // A zero vector comes back unchanged instead of being divided into NaNs.
    if (length == 0.0f)
        return v;
    return {v.x / length, v.y / length, v.z / length};
}

} // namespace

D3DXMATRIX *D3DXMatrixLookAtRH(D3DXMATRIX *out, const D3DXVECTOR3 *eye, const D3DXVECTOR3 *at, const D3DXVECTOR3 *up) {
    // Right-handed: the camera looks down its -z axis, so z points from the target to the eye.
    D3DXVECTOR3 z = Normalize(Sub(*eye, *at));
    // Needs an up that is not parallel to the view direction; otherwise the product is zero and
    // both x and y collapse.
    D3DXVECTOR3 x = Normalize(Cross(*up, z));
    // Already of unit length, since z and x are perpendicular unit vectors. For an eye at (0,0,5)
    // looking at the origin with up (0,1,0), the axes are the identity and the fourth row is
    // (0,0,-5,1).
    D3DXVECTOR3 y = Cross(z, x);
    *out = {{
        {x.x, y.x, z.x, 0.0f},
        {x.y, y.y, z.y, 0.0f},
        {x.z, y.z, z.z, 0.0f},
        {-Dot(x, *eye), -Dot(y, *eye), -Dot(z, *eye), 1.0f},
    }};
    return out;
}

// View-space z is negative in front of the camera, so -zn maps to 0 and -zf to 1. With zn = 1 and
// zf = 101 both depth terms are -0.01, and z = -101 gives 1.01 - 0.01 = 1. The sides must be
// non-zero and zn must differ from zf.
D3DXMATRIX *D3DXMatrixOrthoRH(D3DXMATRIX *out, float w, float h, float zn, float zf) {
    *out = {{
        {2.0f / w, 0.0f, 0.0f, 0.0f},
        {0.0f, 2.0f / h, 0.0f, 0.0f},
        {0.0f, 0.0f, 1.0f / (zn - zf), 0.0f},
        {0.0f, 0.0f, zn / (zn - zf), 1.0f},
    }};
    return out;
}

D3DXMATRIX *D3DXMatrixTranspose(D3DXMATRIX *out, const D3DXMATRIX *m) {
    D3DXMATRIX t;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            t.m[r][c] = m->m[c][r];
    *out = t;
    return out;
}

// With row vectors the product applies a first, then b.
D3DXMATRIX *D3DXMatrixMultiply(D3DXMATRIX *out, const D3DXMATRIX *a, const D3DXMATRIX *b) {
    D3DXMATRIX p;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            p.m[r][c] = a->m[r][0] * b->m[0][c] + a->m[r][1] * b->m[1][c] + a->m[r][2] * b->m[2][c] +
                        a->m[r][3] * b->m[3][c];
    *out = p;
    return out;
}

D3DXMATRIX *D3DXMatrixInverse(D3DXMATRIX *out, float *determinant, const D3DXMATRIX *m) {
    // Cofactor expansion through the 2 x 2 minors of the top and bottom row pairs.
    const float(*a)[4] = m->m;
    // Both arrays take the column pairs in the order 01, 02, 03, 12, 13, 23, s from rows 0 and 1,
    // c from rows 2 and 3. So s[i] and c[5 - i] cover complementary columns, which is how the
    // determinant pairs them.
    float s[6], c[6];
    s[0] = a[0][0] * a[1][1] - a[1][0] * a[0][1];
    s[1] = a[0][0] * a[1][2] - a[1][0] * a[0][2];
    s[2] = a[0][0] * a[1][3] - a[1][0] * a[0][3];
    s[3] = a[0][1] * a[1][2] - a[1][1] * a[0][2];
    s[4] = a[0][1] * a[1][3] - a[1][1] * a[0][3];
    s[5] = a[0][2] * a[1][3] - a[1][2] * a[0][3];
    c[5] = a[2][2] * a[3][3] - a[3][2] * a[2][3];
    c[4] = a[2][1] * a[3][3] - a[3][1] * a[2][3];
    c[3] = a[2][1] * a[3][2] - a[3][1] * a[2][2];
    c[2] = a[2][0] * a[3][3] - a[3][0] * a[2][3];
    c[1] = a[2][0] * a[3][2] - a[3][0] * a[2][2];
    c[0] = a[2][0] * a[3][1] - a[3][0] * a[2][1];
    float det = s[0] * c[5] - s[1] * c[4] + s[2] * c[3] + s[3] * c[2] - s[4] * c[1] + s[5] * c[0];
    // Stored before the test, so the caller gets the value even when null is returned.
    if (determinant != nullptr)
        *determinant = det;
    // NaN does not compare equal to zero, hence the separate finite test.
    if (det == 0.0f || !std::isfinite(det))
        return nullptr;
    float k = 1.0f / det;
    D3DXMATRIX inv;
    float(*b)[4] = inv.m;
    // Each entry is a cofactor, already transposed, times 1 / det. Columns 0 and 1 draw on c,
    // columns 2 and 3 on s.
    b[0][0] = (a[1][1] * c[5] - a[1][2] * c[4] + a[1][3] * c[3]) * k;
    b[0][1] = (-a[0][1] * c[5] + a[0][2] * c[4] - a[0][3] * c[3]) * k;
    b[0][2] = (a[3][1] * s[5] - a[3][2] * s[4] + a[3][3] * s[3]) * k;
    b[0][3] = (-a[2][1] * s[5] + a[2][2] * s[4] - a[2][3] * s[3]) * k;
    b[1][0] = (-a[1][0] * c[5] + a[1][2] * c[2] - a[1][3] * c[1]) * k;
    b[1][1] = (a[0][0] * c[5] - a[0][2] * c[2] + a[0][3] * c[1]) * k;
    b[1][2] = (-a[3][0] * s[5] + a[3][2] * s[2] - a[3][3] * s[1]) * k;
    b[1][3] = (a[2][0] * s[5] - a[2][2] * s[2] + a[2][3] * s[1]) * k;
    b[2][0] = (a[1][0] * c[4] - a[1][1] * c[2] + a[1][3] * c[0]) * k;
    b[2][1] = (-a[0][0] * c[4] + a[0][1] * c[2] - a[0][3] * c[0]) * k;
    b[2][2] = (a[3][0] * s[4] - a[3][1] * s[2] + a[3][3] * s[0]) * k;
    b[2][3] = (-a[2][0] * s[4] + a[2][1] * s[2] - a[2][3] * s[0]) * k;
    b[3][0] = (-a[1][0] * c[3] + a[1][1] * c[1] - a[1][2] * c[0]) * k;
    b[3][1] = (a[0][0] * c[3] - a[0][1] * c[1] + a[0][2] * c[0]) * k;
    b[3][2] = (-a[3][0] * s[3] + a[3][1] * s[1] - a[3][2] * s[0]) * k;
    b[3][3] = (a[2][0] * s[3] - a[2][1] * s[1] + a[2][2] * s[0]) * k;
    *out = inv;
    return out;
}

} // namespace d3d

// Matrix helpers of the D3DX-shaped utility layer, with Direct3D's
// conventions: row vectors (v' = v x M), translation in the fourth row, and
// right-handed view and projection matrices with depth in [0, 1].
#pragma once

namespace d3d {

struct D3DXVECTOR3 {
    float x, y, z;
};

struct D3DXMATRIX {
    float m[4][4];
};

// View matrix of an eye at `eye` looking at `at`, `up` giving the vertical.
D3DXMATRIX *D3DXMatrixLookAtRH(D3DXMATRIX *out, const D3DXVECTOR3 *eye, const D3DXVECTOR3 *at, const D3DXVECTOR3 *up);
// Orthographic projection of a w x h view volume from depth zn to zf.
D3DXMATRIX *D3DXMatrixOrthoRH(D3DXMATRIX *out, float w, float h, float zn, float zf);
D3DXMATRIX *D3DXMatrixTranspose(D3DXMATRIX *out, const D3DXMATRIX *m);
// a x b; `out` may be a or b.
D3DXMATRIX *D3DXMatrixMultiply(D3DXMATRIX *out, const D3DXMATRIX *a, const D3DXMATRIX *b);
// Answers null (and leaves `out` untouched) when m has no inverse; the
// determinant goes to *determinant when it is given.
D3DXMATRIX *D3DXMatrixInverse(D3DXMATRIX *out, float *determinant, const D3DXMATRIX *m);

} // namespace d3d

// Building, copying, the type word and the scale of MATH_tdst_Matrix.
#include "sdk/MATHs/MATHmatrix.h"

#include "sdk/MATHs/MATHrowscale.h"
#include "sdk/MATHs/MATHscalar.h"

#include <cmath>

namespace {

constexpr float kNoScaleEpsilon = 1e-4f;
constexpr float kNullTranslation = 1e-9f;

bool Near(const MATH_tdst_Vector *a, const MATH_tdst_Vector *b, float bound) {
    return std::fabs(a->x - b->x) < bound && std::fabs(a->y - b->y) < bound && std::fabs(a->z - b->z) < bound;
}

// A scale within 1e-4 of (1, 1, 1) or (0, 0, 0) counts as no scale.
bool IsNoScaleVector(const MATH_tdst_Vector *s) {
    return Near(s, &MATH_gst_IdentityVector, kNoScaleEpsilon) || Near(s, &MATH_gst_ZeroVector, kNoScaleEpsilon);
}

void SetScaleColumn(MATH_tdst_Matrix *m, float x, float y, float z) {
    m->Sx = x;
    m->Sy = y;
    m->Sz = z;
}

} // namespace

// The type word is stored as given, not derived, so the caller must pass flags that match the
// rows, translation and scale.
void Matrix_Build(MATH_tdst_Matrix *m, const MATH_tdst_Vector *i, const MATH_tdst_Vector *j, const MATH_tdst_Vector *k,
                  const MATH_tdst_Vector *t, const MATH_tdst_Vector *scale, uint32_t type) {
    Matrix_SetRow(m, 0, i);
    Matrix_SetRow(m, 1, j);
    Matrix_SetRow(m, 2, k);
    SetScaleColumn(m, scale->x, scale->y, scale->z);
    m->T = *t;
    m->w = 1.0f;
    m->lType = type;
}

void Matrix_Copy(MATH_tdst_Matrix *dst, const MATH_tdst_Matrix *src) {
    if (dst != src) *dst = *src;
}

// The matrix keeps its own type word, less the MATH_Ci_Has33 bits, so a translation flag set
// before the call is still set after it.
MATH_tdst_Matrix *Matrix_SetIdentity(MATH_tdst_Matrix *m) {
    uint32_t type = m->lType & ~MATH_Ci_Has33;
    *m = MATH_IdentityMatrix;
    m->lType = type;
    return m;
}

// Flags are only added: a rotation flag already set in dst stays set even when src has none. Scale
// and translation are left alone.
void Matrix_CopyRotation(MATH_tdst_Matrix *dst, const MATH_tdst_Matrix *src) {
    for (int row = 0; row < 3; row++) {
        MATH_tdst_Vector r = Matrix_GetRow(src, row);
        Matrix_SetRow(dst, row, &r);
    }
    dst->lType |= src->lType & MATH_Ci_Rotation;
}

void Matrix_CopyRotationOnly(MATH_tdst_Matrix *dst, const MATH_tdst_Matrix *src) {
    Matrix_CopyRotation(dst, src);
    dst->Sx = dst->Sy = dst->Sz = 0.0f;
    dst->T = {0.0f, 0.0f, 0.0f};
    dst->lType = (dst->lType & ~(MATH_Ci_Translation | MATH_Ci_Scale)) | MATH_Ci_Rotation;
}

// Returns the word without storing it, but does rewrite the rows: those within 1e-4 of the axes
// are snapped to them exactly, others are orthonormalized. A row of (1, 0.00005, 0) thus becomes
// (1, 0, 0) and counts as no rotation.
uint32_t Matrix_ComputeType(MATH_tdst_Matrix *m) {
    uint32_t type = MATH_Ci_Scale;
    MATH_tdst_Vector scale = {m->Sx, m->Sy, m->Sz};
    if (IsNoScaleVector(&scale)) type = 0;

    static constexpr MATH_tdst_Vector axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    bool identity = true;
    for (int row = 0; row < 3 && identity; row++) {
        MATH_tdst_Vector r = Matrix_GetRow(m, row);
        identity = Near(&r, &axes[row], kNoScaleEpsilon);
    }
    if (identity) {
        for (int row = 0; row < 3; row++) Matrix_SetRow(m, row, &axes[row]);
    } else {
        Matrix_Orthonormalize(m);
        type |= MATH_Ci_Rotation;
    }
    // The bound here is far tighter than for the rows: an offset of 0.00001 still counts as a
    // translation.
    if (!Near(&m->T, &MATH_gst_ZeroVector, kNullTranslation)) type |= MATH_Ci_Translation;
    return type;
}

// Not a pure test, since computing the type may change the rows. The whole word is compared, so a
// flag other than scale, rotation and translation makes it false.
bool Matrix_IsTypeCorrect(MATH_tdst_Matrix *m) { return Matrix_ComputeType(m) == m->lType; }

void Matrix_UpdateType(MATH_tdst_Matrix *m) {
    m->lType = Matrix_ComputeType(m);
    // Keeps the rule that a matrix without the scale flag has a zero scale column.
    if (!(m->lType & MATH_Ci_Scale)) SetScaleColumn(m, 0, 0, 0);
}

// The flag decides, not the column: an unscaled matrix stores zeros there, which must not be taken
// for a scale of 0.
void Matrix_GetScale(MATH_tdst_Vector *out, const MATH_tdst_Matrix *m) {
    if (m->lType & MATH_Ci_Scale) *out = {m->Sx, m->Sy, m->Sz};
    else *out = MATH_gst_IdentityVector;
}

// A scale of (0, 0, 0) is stored as no scale, so Matrix_GetScale then gives
// MATH_gst_IdentityVector, not zeros.
void Matrix_SetScale(MATH_tdst_Matrix *m, const MATH_tdst_Vector *scale) {
    if (IsNoScaleVector(scale)) {
        SetScaleColumn(m, 0, 0, 0);
        m->lType &= ~MATH_Ci_Scale;
    } else {
        SetScaleColumn(m, scale->x, scale->y, scale->z);
        m->lType |= MATH_Ci_Scale;
    }
}

// Only a factor near 1 drops the flag here. A factor of 0 is kept as a real scale, unlike in
// Matrix_SetScale.
void Matrix_SetUniformScale(MATH_tdst_Matrix *m, float scale) {
    if (std::fabs(1.0f - scale) < kNoScaleEpsilon) {
        SetScaleColumn(m, 0, 0, 0);
        m->lType &= ~MATH_Ci_Scale;
    } else {
        SetScaleColumn(m, scale, scale, scale);
        m->lType |= MATH_Ci_Scale;
    }
}

float Matrix_GetMaxScale(const MATH_tdst_Matrix *m) {
    return (m->lType & MATH_Ci_Scale) ? Math_FMax3(m->Sx, m->Sy, m->Sz) : 1.0f;
}

// Moves the scale from its column into the rows. Clearing column and flag afterwards keeps it from
// being applied twice: a second call on the result takes the copy branch.
void Matrix_ApplyScale(MATH_tdst_Matrix *dst, const MATH_tdst_Matrix *src) {
    if (!(src->lType & MATH_Ci_Scale)) {
        Matrix_Copy(dst, src);
        dst->w = 1.0f;
        return;
    }
    MATH_tdst_Vector scale = {src->Sx, src->Sy, src->Sz};
    Matrix_ScaleRows(dst, src, &scale);
    dst->T = src->T;
    SetScaleColumn(dst, 0, 0, 0);
    dst->lType &= ~MATH_Ci_Scale;
    dst->w = 1.0f;
}

// Works in place, as each row is read before it is written and the factors are copied first. Scale
// column, translation and type word are not touched.
void Matrix_ScaleRows(MATH_tdst_Matrix *dst, const MATH_tdst_Matrix *src, const MATH_tdst_Vector *scale) {
    const float factors[3] = {scale->x, scale->y, scale->z};
    for (int row = 0; row < 3; row++) {
        MATH_tdst_Vector r = Matrix_GetRow(src, row);
        Vec3_Scale(&r, factors[row]);
        Matrix_SetRow(dst, row, &r);
    }
}

void Matrix_Scale33(MATH_tdst_Matrix *dst, const MATH_tdst_Matrix *src, float factor) {
    MATH_tdst_Vector scale = {factor, factor, factor};
    Matrix_ScaleRows(dst, src, &scale);
}

// Takes the scale from the rows themselves, ignoring the scale column and its flag. Each load
// reads four floats, so one float must follow each row's three in the matrix; the fourth result is
// dropped.
void Matrix_ExtractScale(MATH_tdst_Vector *out, const MATH_tdst_Matrix *m) {
    const __m128 rows[3] = {_mm_loadu_ps(&m->Ix), _mm_loadu_ps(&m->Jx), _mm_loadu_ps(&m->Kx)};
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, MATH_RowScales(rows));
    *out = {lanes[0], lanes[1], lanes[2]};
}

// The copy lets dst and m be the same matrix: otherwise Jx would be read from an Iy already
// overwritten.
void Matrix_Transpose33(MATH_tdst_Matrix *dst, const MATH_tdst_Matrix *m) {
    const MATH_tdst_Matrix src = *m;
    dst->Ix = src.Ix, dst->Iy = src.Jx, dst->Iz = src.Kx;
    dst->Jx = src.Iy, dst->Jy = src.Jy, dst->Jz = src.Ky;
    dst->Kx = src.Iz, dst->Ky = src.Jz, dst->Kz = src.Kz;
}

void Matrix_Transpose33InPlace(MATH_tdst_Matrix *m) { Matrix_Transpose33(m, m); }

// Divides the transposed cofactors by the determinant, which must not be zero. For a diagonal of
// 2, 4, 5, c0 is 20 and the determinant 40, so Ix becomes 0.5. dst must be a different matrix from
// s, whose elements are still read after dst's first ones are written.
void Matrix_Invert33(MATH_tdst_Matrix *dst, const MATH_tdst_Matrix *s) {
    float c0 = s->Jy * s->Kz - s->Jz * s->Ky;
    float c1 = s->Jz * s->Kx - s->Jx * s->Kz;
    float c2 = s->Jx * s->Ky - s->Jy * s->Kx;
    float inverse = 1.0f / (s->Ix * c0 + s->Iy * c1 + s->Iz * c2);
    dst->Ix = c0 * inverse;
    dst->Iy = (s->Iz * s->Ky - s->Iy * s->Kz) * inverse;
    dst->Iz = (s->Iy * s->Jz - s->Iz * s->Jy) * inverse;
    dst->Jx = c1 * inverse;
    dst->Jy = (s->Ix * s->Kz - s->Iz * s->Kx) * inverse;
    dst->Jz = (s->Iz * s->Jx - s->Ix * s->Jz) * inverse;
    dst->Kx = c2 * inverse;
    dst->Ky = (s->Iy * s->Kx - s->Ix * s->Ky) * inverse;
    dst->Kz = (s->Ix * s->Jy - s->Iy * s->Jx) * inverse;
}

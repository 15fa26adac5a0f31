// Products, transforms and inversions of MATH_tdst_Matrix: the hot paths of
// every frame (objects, bones, collision frames, draws). The products work on
// whole rows with SSE2, the x86-64 baseline.
#include "sdk/MATHs/MATHmatrix.h"

#include <emmintrin.h>

namespace {

struct Rows {
    __m128 r[4]; // I, J, K with their scale lanes, then T with w
};

inline Rows LoadRows(const MATH_tdst_Matrix *m) {
    const float *f = &m->Ix;
    return {{_mm_loadu_ps(f), _mm_loadu_ps(f + 4), _mm_loadu_ps(f + 8), _mm_loadu_ps(f + 12)}};
}

// Whole-vector constants, loaded as one operand rather than built per call.
constexpr __m128 kTenThousand = {10000.0f, 10000.0f, 10000.0f, 10000.0f};
constexpr __m128 kTenThousandth = {0.0001f, 0.0001f, 0.0001f, 0.0001f};
constexpr __m128 kScaleEpsilon = {1e-4f, 1e-4f, 1e-4f, 1e-4f};
constexpr __m128 kOnes = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr __m128 kSignBits = {-0.0f, -0.0f, -0.0f, -0.0f};

template <int lane> inline __m128 Splat(__m128 v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(lane, lane, lane, lane)); }

// Row vector (x, y, z of v) times the 3x3 rows b0, b1, b2.
inline __m128 RowTimes33(__m128 v, __m128 b0, __m128 b1, __m128 b2) {
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(Splat<0>(v), b0), _mm_mul_ps(Splat<1>(v), b1)), _mm_mul_ps(Splat<2>(v), b2));
}

// Each row multiplied by its own scale lane (what Matrix_ApplyScale does to the rows).
inline void ScaleOwnRows(Rows &m) {
    for (int i = 0; i < 3; i++) m.r[i] = _mm_mul_ps(m.r[i], Splat<3>(m.r[i]));
}

// Lane i holds the squared length of the x, y, z lanes of d[i] (lanes 0 to 2),
// summed as x^2 + y^2 + z^2 like Vec3_SquaredLength.
inline __m128 SquaredLengths(const __m128 d[3]) {
    __m128 zero = _mm_setzero_ps();
    __m128 q0 = _mm_mul_ps(d[0], d[0]), q1 = _mm_mul_ps(d[1], d[1]), q2 = _mm_mul_ps(d[2], d[2]);
    __m128 t0 = _mm_unpacklo_ps(q0, q1), t1 = _mm_unpackhi_ps(q0, q1);
    __m128 t2 = _mm_unpacklo_ps(q2, zero), t3 = _mm_unpackhi_ps(q2, zero);
    __m128 x = _mm_movelh_ps(t0, t2), y = _mm_movehl_ps(t2, t0), z = _mm_movelh_ps(t1, t3);
    return _mm_add_ps(_mm_add_ps(x, y), z);
}

// Matrix_ExtractScale's rounding to 4 decimals, four lanes at once.
inline __m128 Round4(__m128 v) {
    __m128i n = _mm_cvtps_epi32(_mm_mul_ps(v, kTenThousand));
    return _mm_mul_ps(_mm_cvtepi32_ps(n), kTenThousandth);
}

// True when lanes 0 to 2 of v are all within 1e-4 of (1, 1, 1) or all within
// 1e-4 of (0, 0, 0): what Matrix_SetScale takes for no scale.
inline bool IsNoScale(__m128 v) {
    __m128 nearOne = _mm_cmplt_ps(_mm_andnot_ps(kSignBits, _mm_sub_ps(v, kOnes)), kScaleEpsilon);
    __m128 nearZero = _mm_cmplt_ps(_mm_andnot_ps(kSignBits, v), kScaleEpsilon);
    int one = _mm_movemask_ps(nearOne) & 7, zero = _mm_movemask_ps(nearZero) & 7;
    return (one == 7) | (zero == 7);
}

} // namespace

void Matrix_Mul(MATH_tdst_Matrix *dst, const MATH_tdst_Matrix *a, const MATH_tdst_Matrix *b) {
    Rows ra = LoadRows(a), rb = LoadRows(b);
    bool scaled = ((a->lType | b->lType) & MATH_Ci_Scale) != 0;
    if (scaled) {
        if (a->lType & MATH_Ci_Scale) ScaleOwnRows(ra);
        if (b->lType & MATH_Ci_Scale) ScaleOwnRows(rb);
    }
    // Lane 3 of the results is left over from the scale lanes; the scale
    // column and w are written separately below.
    __m128 b0 = rb.r[0], b1 = rb.r[1], b2 = rb.r[2];
    __m128 d[3] = {RowTimes33(ra.r[0], b0, b1, b2), RowTimes33(ra.r[1], b0, b1, b2), RowTimes33(ra.r[2], b0, b1, b2)};
    __m128 t = _mm_add_ps(RowTimes33(ra.r[3], b0, b1, b2), rb.r[3]);

    uint32_t type = (a->lType | b->lType) & MATH_Ci_Rotation;
    alignas(16) float scale[4] = {0, 0, 0, 0};
    if (scaled) {
        // Scale survives only as the row lengths rounded to 4 decimals.
        __m128 s = Round4(_mm_sqrt_ps(SquaredLengths(d)));
        if (!IsNoScale(s)) {
            // A row of length 0 stays 0 rather than becoming 0 x infinity.
            __m128 nonZero = _mm_cmpneq_ps(s, _mm_setzero_ps());
            __m128 inverse = _mm_and_ps(_mm_div_ps(kOnes, s), nonZero);
            d[0] = _mm_mul_ps(d[0], Splat<0>(inverse));
            d[1] = _mm_mul_ps(d[1], Splat<1>(inverse));
            d[2] = _mm_mul_ps(d[2], Splat<2>(inverse));
            _mm_store_ps(scale, s);
            type |= MATH_Ci_Scale;
        }
    }
    if (_mm_movemask_ps(_mm_cmpneq_ps(t, _mm_setzero_ps())) & 7) type |= MATH_Ci_Translation;

    float *f = &dst->Ix;
    for (int i = 0; i < 3; i++) {
        _mm_storeu_ps(f + i * 4, d[i]);
        f[i * 4 + 3] = scale[i];
    }
    _mm_storeu_ps(f + 12, t);
    dst->w = 1.0f;
    dst->lType = type;
}

void Matrix_Mul33(MATH_tdst_Matrix *dst, const MATH_tdst_Matrix *a, const MATH_tdst_Matrix *b, bool setFlag) {
    bool aHas33 = (a->lType & MATH_Ci_Has33) != 0, bHas33 = (b->lType & MATH_Ci_Has33) != 0;
    if (!aHas33 || !bHas33) {
        Matrix_CopyRotation(dst, aHas33 ? a : b);
        return;
    }
    Rows ra = LoadRows(a), rb = LoadRows(b);
    alignas(16) float rows[3][4];
    for (int i = 0; i < 3; i++) _mm_store_ps(rows[i], RowTimes33(ra.r[i], rb.r[0], rb.r[1], rb.r[2]));
    for (int i = 0; i < 3; i++) {
        MATH_tdst_Vector r = {rows[i][0], rows[i][1], rows[i][2]};
        Matrix_SetRow(dst, i, &r);
    }
    if (setFlag) dst->lType |= (a->lType | b->lType) & MATH_Ci_Rotation;
}

namespace {

inline void Transform(MATH_tdst_Vector *out, const MATH_tdst_Matrix *m, const MATH_tdst_Vector *v, bool withScale) {
    if (!(m->lType & MATH_Ci_Has33)) {
        *out = *v;
        return;
    }
    float x = v->x, y = v->y, z = v->z;
    if (withScale && (m->lType & MATH_Ci_Scale)) {
        x *= m->Sx;
        y *= m->Sy;
        z *= m->Sz;
    }
    *out = {x * m->Ix + y * m->Jx + z * m->Kx, x * m->Iy + y * m->Jy + z * m->Ky, x * m->Iz + y * m->Jz + z * m->Kz};
}

} // namespace

void Matrix_TransformVector(MATH_tdst_Vector *out, const MATH_tdst_Matrix *m, const MATH_tdst_Vector *v) {
    Transform(out, m, v, true);
}

void Matrix_TransformVectorNoScale(MATH_tdst_Vector *out, const MATH_tdst_Matrix *m, const MATH_tdst_Vector *v) {
    Transform(out, m, v, false);
}

void Matrix_TransformVertex(MATH_tdst_Vector *out, const MATH_tdst_Matrix *m, const MATH_tdst_Vector *p) {
    Transform(out, m, p, true);
    Vec3_AddInPlace(out, &m->T);
}

void Matrix_TransformVertexNoScale(MATH_tdst_Vector *out, const MATH_tdst_Matrix *m, const MATH_tdst_Vector *p) {
    Transform(out, m, p, false);
    Vec3_AddInPlace(out, &m->T);
}

void Matrix_Invert(MATH_tdst_Matrix *dst, const MATH_tdst_Matrix *m) {
    Matrix_Transpose33(dst, m);
    dst->lType = m->lType;
    if (m->lType & MATH_Ci_Scale) {
        dst->Sx = 1.0f / m->Sx;
        dst->Sy = 1.0f / m->Sy;
        dst->Sz = 1.0f / m->Sz;
    } else {
        dst->Sx = dst->Sy = dst->Sz = 0.0f;
    }
    dst->w = 1.0f;
    MATH_tdst_Vector negated;
    Vec3_Neg(&negated, &m->T);
    Matrix_TransformVector(&dst->T, dst, &negated);
}

void Matrix_InvTransformVector(MATH_tdst_Vector *out, const MATH_tdst_Matrix *m, const MATH_tdst_Vector *v) {
    MATH_tdst_Matrix inverse;
    Matrix_Invert(&inverse, m);
    Matrix_TransformVectorNoScale(out, &inverse, v);
}

void Matrix_InvTransformVertex(MATH_tdst_Vector *out, const MATH_tdst_Matrix *m, const MATH_tdst_Vector *p) {
    MATH_tdst_Matrix inverse;
    Matrix_Invert(&inverse, m);
    Matrix_TransformVertex(out, &inverse, p);
}

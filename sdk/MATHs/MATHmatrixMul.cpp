// Products, transforms and inversions of MATH_tdst_Matrix: the hot paths of
// every frame (objects, bones, collision frames, draws). Products and
// transforms work on whole rows with SSE2, the x86-64 baseline.
#include "sdk/MATHs/MATHmatrix.h"
#include "sdk/MATHs/MATHrowscale.h"

#include <emmintrin.h>

// They are also built for AVX2 processors, picked when the program
// starts: there the broadcasts of single numbers are loads rather than shuffles.
// Not under ThreadSanitizer: its instrumented choice runs before the sanitizer
// starts, while the dynamic linker binds it, and crashes.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(VANTOR_TSAN)
#define MATH_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define MATH_VECTOR_CLONES
#endif

namespace {

// Whole-vector constants, loaded as one operand rather than built per call.
constexpr __m128 kNoScaleLaneEpsilon = {1e-4f, 1e-4f, 1e-4f, 1e-4f};
constexpr __m128 kOnes = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr __m128 kSignBits = {-0.0f, -0.0f, -0.0f, -0.0f};
constexpr __m128 kIdentityRows[3] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};

// True when the 3x3 numbers of the matrix at f are those of the identity.
inline bool HoldsIdentity33(const float *f) {
    int equal = _mm_movemask_ps(_mm_cmpeq_ps(_mm_loadu_ps(f), kIdentityRows[0])) &
                _mm_movemask_ps(_mm_cmpeq_ps(_mm_loadu_ps(f + 4), kIdentityRows[1])) &
                _mm_movemask_ps(_mm_cmpeq_ps(_mm_loadu_ps(f + 8), kIdentityRows[2]));
    return (equal & 7) == 7;
}

// The row (x, y, z) times the 3x3 rows b0, b1, b2.
inline __m128 RowTimes33(__m128 x, __m128 y, __m128 z, __m128 b0, __m128 b1, __m128 b2) {
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, b0), _mm_mul_ps(y, b1)), _mm_mul_ps(z, b2));
}

// True when lanes 0 to 2 of v are all within 1e-4 of (1, 1, 1) or all within
// 1e-4 of (0, 0, 0): what Matrix_SetScale takes for no scale.
inline bool IsNoScaleLanes(__m128 v) {
    __m128 nearOne = _mm_cmplt_ps(_mm_andnot_ps(kSignBits, _mm_sub_ps(v, kOnes)), kNoScaleLaneEpsilon);
    __m128 nearZero = _mm_cmplt_ps(_mm_andnot_ps(kSignBits, v), kNoScaleLaneEpsilon);
    int one = _mm_movemask_ps(nearOne) & 7, zero = _mm_movemask_ps(nearZero) & 7;
    return (one == 7) | (zero == 7);
}

} // namespace

MATH_VECTOR_CLONES
void Matrix_Mul(MATH_tdst_Matrix *dst, const MATH_tdst_Matrix *a, const MATH_tdst_Matrix *b) {
    const float *fa = &a->Ix, *fb = &b->Ix;
    if (!((a->lType | b->lType) & MATH_Ci_Has33) && HoldsIdentity33(fa) && HoldsIdentity33(fb)) {
        // Neither side has a 3x3 part and both hold the identity numbers (as
        // Matrix_ComputeType leaves them): the product of the numbers is the
        // identity and the translations add up.
        __m128 t = _mm_add_ps(_mm_loadu_ps(fa + 12), _mm_loadu_ps(fb + 12));
        float *f = &dst->Ix;
        _mm_storeu_ps(f, kIdentityRows[0]);
        _mm_storeu_ps(f + 4, kIdentityRows[1]);
        _mm_storeu_ps(f + 8, kIdentityRows[2]);
        _mm_storeu_ps(f + 12, t);
        dst->w = 1.0f;
        dst->lType = (_mm_movemask_ps(_mm_cmpneq_ps(t, _mm_setzero_ps())) & 7) ? MATH_Ci_Translation : 0;
        return;
    }
    bool scaleA = (a->lType & MATH_Ci_Scale) != 0, scaleB = (b->lType & MATH_Ci_Scale) != 0;
    bool scaled = scaleA || scaleB;

    // With a scale flag both sides first get their scale applied to their rows
    // (Matrix_ApplyScale). Lane 3 of the results is left over from the scale
    // lanes; the scale column and w are written separately below.
    __m128 b0 = _mm_loadu_ps(fb), b1 = _mm_loadu_ps(fb + 4), b2 = _mm_loadu_ps(fb + 8);
    if (scaleB) {
        b0 = _mm_mul_ps(b0, _mm_set1_ps(fb[3]));
        b1 = _mm_mul_ps(b1, _mm_set1_ps(fb[7]));
        b2 = _mm_mul_ps(b2, _mm_set1_ps(fb[11]));
    }
    __m128 d[3];
    for (int i = 0; i < 3; i++) {
        const float *row = fa + i * 4;
        d[i] = RowTimes33(_mm_set1_ps(row[0]), _mm_set1_ps(row[1]), _mm_set1_ps(row[2]), b0, b1, b2);
        // A's scale factor of the row, applied once to the row's product.
        if (scaleA) d[i] = _mm_mul_ps(d[i], _mm_set1_ps(row[3]));
    }
    __m128 t = RowTimes33(_mm_set1_ps(fa[12]), _mm_set1_ps(fa[13]), _mm_set1_ps(fa[14]), b0, b1, b2);
    t = _mm_add_ps(t, _mm_loadu_ps(fb + 12));

    uint32_t type = (a->lType | b->lType) & MATH_Ci_Rotation;
    alignas(16) float scale[4] = {0, 0, 0, 0};
    if (scaled) {
        // Scale survives only as the row lengths rounded to 4 decimals.
        __m128 s = MATH_RowScales(d);
        if (!IsNoScaleLanes(s)) {
            // A row of length 0 stays 0 rather than becoming 0 x infinity.
            __m128 nonZero = _mm_cmpneq_ps(s, _mm_setzero_ps());
            _mm_store_ps(scale, _mm_and_ps(_mm_div_ps(kOnes, s), nonZero));
            for (int i = 0; i < 3; i++) d[i] = _mm_mul_ps(d[i], _mm_set1_ps(scale[i]));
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

MATH_VECTOR_CLONES
void Matrix_Mul33(MATH_tdst_Matrix *dst, const MATH_tdst_Matrix *a, const MATH_tdst_Matrix *b, bool setFlag) {
    bool aHas33 = (a->lType & MATH_Ci_Has33) != 0, bHas33 = (b->lType & MATH_Ci_Has33) != 0;
    if (!aHas33 || !bHas33) {
        Matrix_CopyRotation(dst, aHas33 ? a : b);
        return;
    }
    const float *fa = &a->Ix, *fb = &b->Ix;
    __m128 b0 = _mm_loadu_ps(fb), b1 = _mm_loadu_ps(fb + 4), b2 = _mm_loadu_ps(fb + 8);
    alignas(16) float rows[3][4];
    for (int i = 0; i < 3; i++) {
        const float *row = fa + i * 4;
        _mm_store_ps(rows[i], RowTimes33(_mm_set1_ps(row[0]), _mm_set1_ps(row[1]), _mm_set1_ps(row[2]), b0, b1, b2));
    }
    for (int i = 0; i < 3; i++) {
        MATH_tdst_Vector r = {rows[i][0], rows[i][1], rows[i][2]};
        Matrix_SetRow(dst, i, &r);
    }
    if (setFlag) dst->lType |= (a->lType | b->lType) & MATH_Ci_Rotation;
}

namespace {

// v through m's 3x3 part (with its scale when asked and present), plus m's
// translation for a point. Without a 3x3 part the vector passes unchanged.
inline void Transform(MATH_tdst_Vector *out, const MATH_tdst_Matrix *m, const MATH_tdst_Vector *v, bool withScale,
                      bool point) {
    if (!(m->lType & MATH_Ci_Has33)) {
        *out = *v;
        if (point) Vec3_AddInPlace(out, &m->T);
        return;
    }
    const float *f = &m->Ix;
    __m128 x = _mm_set1_ps(v->x), y = _mm_set1_ps(v->y), z = _mm_set1_ps(v->z);
    if (withScale && (m->lType & MATH_Ci_Scale)) {
        x = _mm_mul_ps(x, _mm_set1_ps(f[3]));
        y = _mm_mul_ps(y, _mm_set1_ps(f[7]));
        z = _mm_mul_ps(z, _mm_set1_ps(f[11]));
    }
    __m128 r = RowTimes33(x, y, z, _mm_loadu_ps(f), _mm_loadu_ps(f + 4), _mm_loadu_ps(f + 8));
    if (point) r = _mm_add_ps(r, _mm_loadu_ps(f + 12));
    _mm_storel_pi(reinterpret_cast<__m64 *>(out), r);
    _mm_store_ss(&out->z, _mm_movehl_ps(r, r));
}

} // namespace

MATH_VECTOR_CLONES
void Matrix_TransformVector(MATH_tdst_Vector *out, const MATH_tdst_Matrix *m, const MATH_tdst_Vector *v) {
    Transform(out, m, v, true, false);
}

MATH_VECTOR_CLONES
void Matrix_TransformVectorNoScale(MATH_tdst_Vector *out, const MATH_tdst_Matrix *m, const MATH_tdst_Vector *v) {
    Transform(out, m, v, false, false);
}

MATH_VECTOR_CLONES
void Matrix_TransformVertex(MATH_tdst_Vector *out, const MATH_tdst_Matrix *m, const MATH_tdst_Vector *p) {
    Transform(out, m, p, true, true);
}

MATH_VECTOR_CLONES
void Matrix_TransformVertexNoScale(MATH_tdst_Vector *out, const MATH_tdst_Matrix *m, const MATH_tdst_Vector *p) {
    Transform(out, m, p, false, true);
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

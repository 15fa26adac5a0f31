// The two-bone reach; see GEOtwospheres.h.
#include "engine/modifiers/GEOtwospheres.h"

#include "sdk/MATHs/MATHmatrix.h"
#include "sdk/MATHs/MATHscalar.h"
#include "sdk/MATHs/MATHvector.h"

namespace {

// Third row along axis, first row = unit(second row x axis), second = third x first;
// a bone whose second row lies along axis keeps its rotation.
void TurnAlong(MATH_tdst_Matrix *bone, const MATH_tdst_Vector *axis) {
    MATH_tdst_Vector j = Matrix_GetRow(bone, 1), i, k;
    Vec3_Cross(&i, &j, axis);
    if (Vec3_IsNull(&i) || Vec3_IsNull(axis)) return;
    Vec3_NormalizeInPlace(&i);
    Vec3_Normalize(&k, axis);
    Vec3_Cross(&j, &k, &i);
    Matrix_SetRow(bone, 0, &i);
    Matrix_SetRow(bone, 1, &j);
    Matrix_SetRow(bone, 2, &k);
}

} // namespace

void GEO_TwoSpheresIntersectPoint(MATH_tdst_Matrix *root, MATH_tdst_Matrix *middle, const MATH_tdst_Matrix *end,
                                  float a, float b) {
    MATH_tdst_Vector toEnd;
    Vec3_Sub(&toEnd, &end->T, &root->T);
    float c = Vec3_Length(&toEnd);
    if (!(c > 0.0f)) return;
    float g = (a * a - b * b + c * c) / (2.0f * c);
    float r2 = a * a - g * g;
    float r = r2 > 0.0f ? Math_FastSqrt(r2) : 0.0f;
    MATH_tdst_Vector q, side, w{0, 0, 0};
    Vec3_ScaledCopy(&q, &toEnd, g / c);
    MATH_tdst_Vector rootK = Matrix_GetRow(root, 2);
    Vec3_Cross(&side, &rootK, &q);
    Vec3_Cross(&w, &q, &side);
    if (r > 0.0f && !Vec3_IsNull(&w))
        Vec3_SetLength(&w, &w, r);
    else
        w = {0, 0, 0};
    Vec3_Add(&middle->T, &root->T, &q);
    Vec3_AddInPlace(&middle->T, &w);
    MATH_tdst_Vector f, k;
    Vec3_Sub(&f, &middle->T, &root->T);
    TurnAlong(root, &f);
    Vec3_Sub(&k, &end->T, &middle->T);
    TurnAlong(middle, &k);
}

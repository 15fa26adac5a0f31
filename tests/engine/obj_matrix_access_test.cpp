// The matrix accessors of game objects: the initial matrix set from a global
// one, the kept-previous pair, the sight-and-banking turn and the matrix copy.
#include <gtest/gtest.h>

#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJorient.h"
#include "tests/engine/translation_matrix.h"

namespace {

constexpr uint32_t kBaseBit = OBJ_C_IdentityFlag_BaseObject, kHierarchyBit = OBJ_C_IdentityFlag_Hierarchy,
                   kInitBit = OBJ_C_IdentityFlag_HasInitialPos, kExtraBit = OBJ_C_IdentityFlag_ExtraMatrix;

// The tolerance is needed because the float 1.5707964 is not exactly a quarter turn, so its cosine
// is a tiny number instead of zero.
void ExpectT(const MATH_tdst_Matrix *m, float x, float y, float z) {
    EXPECT_NEAR(m->T.x, x, 1e-5f);
    EXPECT_NEAR(m->T.y, y, 1e-5f);
    EXPECT_NEAR(m->T.z, z, 1e-5f);
}

TEST(ObjectMatrices, theInitialMatrixIsSetOnlyWithOneAndUnderItsInitialFather) {
    // The initial father stands at (10, 0, 0), turned a quarter about z.
    OBJ_tdst_GameObject *father = OBJ_GameObject_Create(0);
    Matrix_SetRotationZ(father->pst_Matrices, 1.5707964f, false);
    father->pst_Matrices->T = {10.0f, 0.0f, 0.0f};
    enum Father { kNoFather, kFatherObject, kFatherCode };
    struct Case {
        const char *what;
        uint32_t identity;
        Father father;
        MATH_tdst_Vector init; // the initial matrix's translation afterwards
    };
    // With the father at (10, 0, 0), the global point (12, 3, 1) lies (2, 3, 1) away from it.
    // Undoing the quarter turn maps (x, y) to (y, -x), which gives the (3, -2, 1) of the last
    // case. The other initial fathers leave the matrix as it was passed.
    const Case cases[] = {
        {"no initial matrix: nothing changes", 0, kNoFather, {0, 0, 0}},
        {"the initial matrix takes the matrix", kInitBit, kNoFather, {12, 3, 1}},
        {"and so does the extra matrix", kInitBit | kExtraBit, kNoFather, {12, 3, 1}},
        {"a hierarchy without an initial father", kBaseBit | kHierarchyBit | kInitBit | kExtraBit, kNoFather, {12, 3, 1}},
        {"a father code is no father", kBaseBit | kHierarchyBit | kInitBit, kFatherCode, {12, 3, 1}},
        {"relative to the initial father", kBaseBit | kHierarchyBit | kInitBit | kExtraBit, kFatherObject, {3, -2, 1}},
    };
    const MATH_tdst_Matrix global = Translation(12, 3, 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        OBJ_tdst_GameObject *o = OBJ_GameObject_Create(c.identity);
        OBJ_tdst_Hierarchy *h = OBJ_pst_GetHierarchy(o);
        // The value 1 is no address, so this case holds only if the setter recognises it as a code
        // before following the pointer.
        OBJ_tdst_GameObject *code = reinterpret_cast<OBJ_tdst_GameObject *>(uintptr_t(1));
        if (h) h->pst_InitialFather = c.father == kFatherObject ? father : c.father == kFatherCode ? code : nullptr;
        OBJ_SetInitMatrix(o, &global);
        // Without the initial-position bit this accessor gives the global matrix itself, so the
        // zeros of the first case also show that the global matrix was not written.
        ExpectT(OBJ_GetInitMatrix(o), c.init.x, c.init.y, c.init.z);
        if (c.identity & kInitBit) ExpectT(o->pst_Matrices, 0, 0, 0);
        // The extra matrix takes the global matrix unchanged, even where the initial one is made
        // relative to the father.
        if (c.identity & kExtraBit) ExpectT(OBJ_GetExtraMatrix(o), 12, 3, 1);
        if (c.father == kFatherObject) {
            // The reset's composition gives the global matrix back.
            MATH_tdst_Matrix back;
            // The order matters: the local matrix comes first and the father's second. Here (3,
            // -2, 1) turns to (2, 3, 1) and then moves by 10 to (12, 3, 1).
            Matrix_Mul(&back, OBJ_GetInitMatrix(o), father->pst_Matrices);
            ExpectT(&back, 12, 3, 1);
        }
        // The link is cleared first, so removal meets neither the code nor the father that the
        // later cases share.
        if (h) h->pst_InitialFather = nullptr;
        OBJ_GameObject_Remove(o);
    }
    OBJ_GameObject_Remove(father);
}

TEST(ObjectMatrices, aKeptPairMovesTheCurrentMatrixToThePrevious) {
    MATH_tdst_Matrix turned = Translation(1, 2, 3);
    Matrix_SetRotationZ(&turned, 1.5707964f, false);
    const MATH_tdst_Matrix next = Translation(7, 8, 9);
    for (bool translationOnly : {false, true}) {
        SCOPED_TRACE(translationOnly ? "translation only" : "whole matrix");
        MATH_tdst_Matrix pair[2] = {turned, Translation(0, 0, 0)};
        // The type starts as rotation alone, so the last check can tell a type that was added to
        // from one that was replaced.
        pair[0].lType = MATH_Ci_Rotation;
        MATRIX_SetKeepPrevious(pair, &next, translationOnly);
        ExpectT(&pair[1], 1, 2, 3);
        EXPECT_EQ(pair[1].Iy, turned.Iy);
        ExpectT(&pair[0], 7, 8, 9);
        EXPECT_EQ(pair[0].Iy, translationOnly ? turned.Iy : 0.0f) << "the rotation kept with the translation only";
        // Translation only adds its bit to the type already there, while a whole copy takes over
        // the type of the new matrix.
        EXPECT_EQ(pair[0].lType, translationOnly ? MATH_Ci_Rotation | MATH_Ci_Translation : MATH_Ci_Translation);
    }
}

TEST(ObjectMatrices, sightAndBankingTurnTheGlobalMatrixWhichIsCopiedOut) {
    OBJ_tdst_GameObject *o = OBJ_GameObject_Create(kInitBit);
    o->pst_Matrices->T = {4.0f, 5.0f, 6.0f};
    const MATH_tdst_Vector sight{3.0f, 0.0f, 0.0f}, banking{0.0f, 0.0f, 2.0f};
    // The expected frame follows from the inputs: sight (3, 0, 0) gives J = (-1, 0, 0), banking
    // (0, 0, 2) gives K = (0, 0, 1), and I = J x K = (0, 1, 0).
    EXPECT_EQ(OBJ_SetSightBanking(o, &sight, &banking), o->pst_Matrices);
    MATH_tdst_Matrix copy;
    OBJ_GetMatrix(o, &copy);
    EXPECT_FLOAT_EQ(copy.Jx, -1.0f) << "the second axis is minus the normalised sight";
    EXPECT_FLOAT_EQ(copy.Kz, 1.0f) << "the third axis is the banking";
    EXPECT_FLOAT_EQ(copy.Iy, 1.0f);
    ExpectT(&copy, 4, 5, 6);
    ExpectT(OBJ_GetInitMatrix(o), 0, 0, 0);
    // A banking along the sight (looking straight up) still gives a frame.
    const MATH_tdst_Vector up{0.0f, 0.0f, 3.0f};
    OBJ_SetSightBanking(o, &up, &banking);
    // The cross product of parallel vectors is zero and has no direction to normalise, so a first
    // axis of length 1 shows that another one was put in its place.
    MATH_tdst_Vector first = Matrix_GetRow(o->pst_Matrices, 0);
    EXPECT_NEAR(Vec3_Length(&first), 1.0f, 1e-4f);
    OBJ_GameObject_Remove(o);
}

} // namespace

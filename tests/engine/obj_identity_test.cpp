// Identity-flag changes: the resulting word and the sub-records that exist
// afterwards, then the matrix, hierarchy, entry and volume conversions.
#include <gtest/gtest.h>

#include "base/memory/address32.h"
#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJhierarchy.h"
#include "engine/OBJects/OBJidentity.h"
#include "engine/OBJects/OBJreset.h"
#include "engine/WORld/WORworld.h"
#include "engine/collision/DYNpass.h"
#include "engine/collision/DYNspeed.h"
#include "engine/frame_time.h"
#include "tests/engine/translation_matrix.h"

namespace {

// One bit for each sub-record, separate from the identity flags, so a single comparison catches a
// missing record as well as one left behind.
enum Record : uint32_t {
    kBase = 1 << 0,
    kExt = 1 << 1,
    kVisual = 1 << 2,
    kHier = 1 << 3,
    kAddMat = 1 << 4,
    kDesign = 1 << 5,
    kMsg = 1 << 6,
    kLinks = 1 << 7,
    kCollision = 1 << 8,
    kDetect = 1 << 9,
};

// Looks at the pointers and never at the flags, which is what makes the comparison with the flag
// word meaningful. Nested records are reached through their owner, so kDetect cannot appear
// without kCollision and kExt.
uint32_t Records(const OBJ_tdst_GameObject *o) {
    uint32_t r = 0;
    if (const OBJ_tdst_Base *b = o->pst_Base) {
        r |= kBase;
        if (b->pst_Visual) r |= kVisual;
        if (b->pst_Hierarchy) r |= kHier;
        if (b->pst_AddMatrices) r |= kAddMat;
    }
    if (const OBJ_tdst_Extended *e = o->pst_Extended) {
        r |= kExt;
        if (e->pst_Design) r |= kDesign;
        if (e->pst_Messages) r |= kMsg;
        if (e->pst_Links) r |= kLinks;
        if (e->pst_Collision) r |= kCollision;
        if (e->pst_Collision && e->pst_Collision->pst_Detection) r |= kDetect;
    }
    return r;
}

// One flag change: the flags the object is created with, control bits added before the change, and
// the word asked for, followed by everything expected afterwards. The matrix count is one plus one
// each for the initial and the extra matrix; the volume takes 12 floats, or 18 when large.
struct IdentityCase {
    const char *what;
    uint32_t start, startControl, requested;
    uint32_t flags, records, control; // control: bits 0x20 and 0x80 afterwards
    int matrices, bvFloats;
};

constexpr uint32_t B = OBJ_C_IdentityFlag_BaseObject, E = OBJ_C_IdentityFlag_ExtendedObject;

TEST(ObjectIdentity, shouldLeaveFlagsAndSubRecordsInAgreement) {
    // A sub-record's bit brings in the record that holds it: asking for 0x4000 alone ends as B |
    // 0x4000. Some bits never stay in the word. The script bit 0x20, for instance, leaves just E
    // there and shows up as a detection list and as 0x20 in the control word.
    const IdentityCase cases[] = {
        {"visual added forces the base", 0, 0, 0x4000, B | 0x4000, kBase | kVisual, 0, 1, 12},
        {"visual removed", B | 0x4000, 0, B, B, kBase, 0, 1, 12},
        {"vector entries force additional matrices", 0, 0, 0x1000000, B | 0x1200000, kBase | kAddMat, 0, 1, 12},
        {"additional matrices removed", B | 0x200000, 0, B, B, kBase, 0, 1, 12},
        {"hierarchy added", 0, 0, 0x400000, B | 0x400000, kBase | kHier, 0, 1, 12},
        {"hierarchy removed", B | 0x400000, 0, B, B, kBase, 0, 1, 12},
        {"initial and extra matrices added", 0, 0, 0x4010000, 0x4010000, 0, 0, 3, 12},
        {"initial matrix removed, extra kept", 0x4010000, 0, 0x4000000, 0x4000000, 0, 0, 2, 12},
        {"extra matrix removed", 0x4010000, 0, 0x10000, 0x10000, 0, 0, 2, 12},
        {"large volume added", 0, 0, 0x80000, 0x80000, 0, 0, 1, 18},
        {"large volume removed", 0x80000, 0, 0, 0, 0, 0, 1, 12},
        {"design record forces the extended record", 0, 0, 0x40, E | 0x40, kExt | kDesign, 0, 1, 12},
        {"design record removed", E | 0x40, 0, E, E, kExt, 0, 1, 12},
        {"messages added", 0, 0, 0x8000, E | 0x8000, kExt | kMsg, 0, 1, 12},
        {"messages removed", E | 0x8000, 0, E, E, kExt, 0, 1, 12},
        {"links added", 0, 0, 0x40000, E | 0x40000, kExt | kLinks, 0, 1, 12},
        {"links removed", E | 0x40000, 0, E, E, kExt, 0, 1, 12},
        {"script bit gives only a detection list", 0, 0, 0x20, E, kExt | kCollision | kDetect, 0x20, 1, 12},
        {"script bit removed frees the detection list", E | 0x20, 0, E, E, kExt | kCollision, 0, 1, 12},
        {"forced detection list survives the script bit", E | 0x20, 0x100000, E, E, kExt | kCollision | kDetect,
         0x20, 1, 12},
        {"zone set cannot be added", 0, 0, 0x200, E, kExt, 0, 1, 12},
        {"removing one zone set removes both", E | 0x600, 0, E | 0x400, E, kExt | kCollision, 0, 1, 12},
        {"collision map needs a visual", 0, 0, 0x100, E, kExt, 0, 1, 12},
        {"collision map with a visual", B | 0x4000, 0, B | 0x4000 | 0x100, B | E | 0x4100,
         kBase | kExt | kVisual | kCollision, 0x80, 1, 12},
        {"group cannot be added", 0, 0, 0x800000, 0, 0, 0, 1, 12},
        {"file-only bit cannot be added", 0, 0, 0x8000000, E, kExt, 0, 1, 12},
        {"file-only bit can be removed", E | 0x8000000, 0, E, E, kExt, 0, 1, 12},
        // The visual's field then holds the animation record.
        {"animation replaces the visual", B | 0x4000, 0, B | 0x2, B | 0x2, kBase | kVisual, 0, 1, 12},
        {"animation and visual together keep the animation", 0, 0, 0x4002, B | 0x2, kBase | kVisual, 0, 1, 12},
    };
    for (const IdentityCase &c : cases) {
        SCOPED_TRACE(c.what);
        OBJ_tdst_GameObject *o = OBJ_GameObject_Create(c.start);
        // Has to be in place before the change, because the row with 0x100000 expects that bit to
        // keep the detection list alive when the script bit goes.
        o->ul_ControlFlags |= c.startControl;
        // The requested word is the complete wanted set, not a difference. A bit left out is taken
        // away, as in the row that goes from B | 0x4000 to B.
        OBJ_ChangeIdentityFlags(o, c.requested, 0xFFFFFFFFu);
        EXPECT_EQ(o->ul_IdentityFlags, c.flags);
        EXPECT_EQ(Records(o), c.records);
        EXPECT_EQ(o->ul_ControlFlags & 0xA0, c.control);
        EXPECT_EQ(OBJ_MatrixCount(o->ul_IdentityFlags), c.matrices);
        EXPECT_EQ(OBJ_BVFloats(o->ul_IdentityFlags), c.bvFloats);
        // These objects never join a world, so the test has to remove each one itself.
        OBJ_GameObject_Remove(o);
    }
}

TEST(ObjectIdentity, matricesKeepTheirMeaningWhenTheBlockChanges) {
    // With both flags set the block holds the global matrix first, the initial one second and the
    // extra one third.
    OBJ_tdst_GameObject *o = OBJ_GameObject_Create(0x4010000);
    o->pst_Matrices[0] = Translation(1, 0, 0);
    o->pst_Matrices[2] = Translation(7, 8, 9);
    // Dropping the initial matrix shrinks the block from three to two, and the extra matrix moves
    // from index 2 to index 1. Its z of 9 must move with it, which is why code should go through
    // OBJ_GetExtraMatrix and not a fixed index.
    OBJ_ChangeIdentityFlags(o, 0x4000000, 0xFFFFFFFFu);
    EXPECT_EQ(o->pst_Matrices[0].T.x, 1.0f);
    EXPECT_EQ(OBJ_GetExtraMatrix(o)->T.z, 9.0f);
    // A new initial matrix starts where the object stands, and the kept extra
    // matrix, now third, takes the same matrix.
    OBJ_ChangeIdentityFlags(o, 0x4010000, 0xFFFFFFFFu);
    EXPECT_EQ(OBJ_GetInitMatrix(o)->T.x, 1.0f);
    EXPECT_EQ(OBJ_GetExtraMatrix(o), o->pst_Matrices + 2);
    EXPECT_EQ(OBJ_GetExtraMatrix(o)->T.x, 1.0f);
    EXPECT_EQ(OBJ_GetExtraMatrix(o)->T.z, 0.0f);
    OBJ_GameObject_Remove(o);
}

// The dynamics write the object's position through a pointer into the
// matrix block: a block rebuilt for an extra or initial matrix (as the first
// root key of an animation makes one) is where the next step moves it.
TEST(ObjectIdentity, theDynamicsMoveTheObjectAfterItsMatrixBlockChanges) {
    for (uint32_t added : {uint32_t(0x4000000), uint32_t(0x10000)}) {
        SCOPED_TRACE(added);
        OBJ_tdst_GameObject *o = OBJ_GameObject_Create(B | OBJ_C_IdentityFlag_Dyna);
        o->pst_Matrices[0] = Translation(1, 2, 3);
        // Either flag makes the block grow from one matrix to two, so an address taken into the
        // old block no longer serves.
        OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags | added, 0xFFFFFFFFu);
        DYN_tdst_Dynamics *dyn = AI_EvalFunc_DYNGet_C(o);
        ASSERT_NE(dyn, nullptr);
        EXPECT_EQ(dyn->pst_Position, &o->pst_Matrices[0].T);
        const MATH_tdst_Vector speed{0.0f, 6.0f, 0.0f};
        AI_DYNSpeedVectorSet(dyn, &speed);
        // The frame time is a global shared with other tests, so it is put back right after the
        // step.
        const float dt = TIM_gf_FrameDelta;
        TIM_gf_FrameDelta = 0.5f;
        DYN_ObjectStep(o);
        TIM_gf_FrameDelta = dt;
        // 2 + 6 * 0.5 = 5. A step that wrote through an outdated pointer would leave y at 2.
        EXPECT_FLOAT_EQ(o->pst_Matrices[0].T.y, 5.0f) << "half a second at 6 along y";
        EXPECT_EQ(o->pst_Matrices[0].T.x, 1.0f);
        OBJ_GameObject_Remove(o);
    }
}

TEST(ObjectIdentity, droppingTheHierarchyComposesTheInitialMatrixUpTheInitialFathers) {
    // Both bits matter: the hierarchy record gives the object an initial father, and 0x10000 gives
    // it an initial matrix relative to that father.
    constexpr uint32_t kHung = B | 0x400000 | 0x10000;
    OBJ_tdst_GameObject *top = OBJ_GameObject_Create(0x10000);
    OBJ_tdst_GameObject *father = OBJ_GameObject_Create(kHung);
    OBJ_tdst_GameObject *child = OBJ_GameObject_Create(kHung);
    top->pst_Matrices[1] = Translation(0, 0, 3);
    father->pst_Matrices[1] = Translation(0, 2, 0);
    child->pst_Matrices[1] = Translation(1, 0, 0);
    // Only the initial fathers are linked and the current ones are left alone, so the sum below
    // can come from no other chain. The top has no hierarchy record, which ends the climb.
    father->pst_Base->pst_Hierarchy->pst_InitialFather = top;
    child->pst_Base->pst_Hierarchy->pst_InitialFather = father;
    // The request keeps 0x10000 but not 0x400000. With no father left to be relative to, the
    // initial matrix has to become global: (1, 0, 0), (0, 2, 0) and (0, 0, 3) add up to (1, 2, 3).
    OBJ_ChangeIdentityFlags(child, 0x10000 | B, 0xFFFFFFFFu);
    EXPECT_EQ(child->pst_Base->pst_Hierarchy, nullptr);
    MATH_tdst_Vector t = OBJ_GetInitMatrix(child)->T;
    EXPECT_EQ(t.x, 1.0f);
    EXPECT_EQ(t.y, 2.0f);
    EXPECT_EQ(t.z, 3.0f);
    // Children go before their fathers, so no object is removed while another still points to it.
    for (OBJ_tdst_GameObject *o : {child, father, top}) OBJ_GameObject_Remove(o);
}

// The initial matrix a child gains under a father that has moved is kept
// relative to that father, so the reset puts the child back where it stood.
TEST(ObjectIdentity, aChildGainingAnInitialMatrixUnderAMovedFatherIsResetToWhereItStood) {
    OBJ_tdst_GameObject *father = OBJ_GameObject_Create(0);
    OBJ_tdst_GameObject *child = OBJ_GameObject_Create(B | 0x400000 | 0x4000000);
    Matrix_SetRotationZ(father->pst_Matrices, 1.5707964f, false);
    father->pst_Matrices->T = {10.0f, 0.0f, 0.0f};
    OBJ_tdst_Hierarchy *h = child->pst_Base->pst_Hierarchy;
    h->pst_Father = h->pst_InitialFather = father;
    h->st_LocalMatrix = Translation(1, 2, 0);
    // The quarter turn takes the local (1, 2) to (-2, 1), and the father's 10 along x makes it (8,
    // 1).
    OBJ_HierarchyUpdateGlobal(child);
    const MATH_tdst_Vector stood = child->pst_Matrices->T;
    ASSERT_NEAR(stood.x, 8.0f, 1e-5f);
    ASSERT_NEAR(stood.y, 1.0f, 1e-5f);

    // Storing the global (8, 1) as the initial matrix would apply the father twice at the next
    // reset: the turn gives (-1, 8), and adding 10 puts the child at (9, 8) instead of (8, 1).
    OBJ_ChangeIdentityFlags(child, child->ul_IdentityFlags | 0x10000, 0xFFFFFFFFu);
    EXPECT_NEAR(OBJ_GetInitMatrix(child)->T.x, 1.0f, 1e-5f) << "relative to the father";
    EXPECT_NEAR(OBJ_GetInitMatrix(child)->T.y, 2.0f, 1e-5f);
    EXPECT_NEAR(OBJ_GetExtraMatrix(child)->T.x, 8.0f, 1e-5f) << "the kept extra matrix takes the global one";
    child->pst_Matrices[0] = Translation(50, 50, 50);
    // Brings the local matrix in line with the faraway position, so the reset cannot succeed by
    // simply reusing the old local matrix; it has to start from the initial one.
    OBJ_HierarchyComputeLocal(child);

    OBJ_Reinit(child, 15);
    EXPECT_NEAR(child->pst_Matrices->T.x, stood.x, 1e-5f);
    EXPECT_NEAR(child->pst_Matrices->T.y, stood.y, 1e-5f);
    EXPECT_NEAR(child->pst_Matrices->T.z, stood.z, 1e-5f);
    for (OBJ_tdst_GameObject *o : {child, father}) OBJ_GameObject_Remove(o);
}

TEST(ObjectIdentity, aRegisteredObjectJoinsAndLeavesTheHierarchyList) {
    WOR_tdst_World *world = WOR_World_Create("identity", 4, true);
    WOR_gpst_CurrentWorld = world;
    OBJ_tdst_GameObject *o = OBJ_GameObject_Create(0);
    WOR_World_AddObject(world, o);
    // The object is in the world's table and lists before its flags change, so its joining and
    // leaving the hierarchy list are the work of OBJ_ChangeIdentityFlags alone.
    WOR_AddObjectToLists(world, o);
    uint32_t word = Mem_PtrToWord(o);
    OBJ_ChangeIdentityFlags(o, 0x400000, 0xFFFFFFFFu);
    EXPECT_NE(PtrTable_FindWord(&world->st_HierarchyObjects, word), nullptr);
    OBJ_ChangeIdentityFlags(o, B, 0xFFFFFFFFu);
    EXPECT_EQ(PtrTable_FindWord(&world->st_HierarchyObjects, word), nullptr);
    // Cleared first, so that the global does not point to a destroyed world.
    WOR_gpst_CurrentWorld = nullptr;
    WOR_World_Destroy(world);
}

TEST(ObjectIdentity, additionalEntriesChangeKindAndKeepTheirNumber) {
    OBJ_tdst_GameObject *o = OBJ_GameObject_Create(0);
    // The object starts without a base record, yet the next line reads through one: setting a
    // count creates the records it needs.
    OBJ_SetAddMatrixCount(o, 3, 0);
    auto *matrices = static_cast<MATH_tdst_Matrix *>(o->pst_Base->pst_AddMatrices->p_Entries);
    matrices[2] = Translation(5, 5, 5);
    // The same three slots change from matrices to references. The number survives but the
    // contents do not, so the (5, 5, 5) written above is gone for good and each reference starts
    // at zero.
    OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags | 0x1000000, 0xFFFFFFFFu);
    ASSERT_EQ(o->pst_Base->pst_AddMatrices->l_Count, 3);
    auto *refs = static_cast<OBJ_tdst_AddMatrixRef *>(o->pst_Base->pst_AddMatrices->p_Entries);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(refs[i].ul_Matrix, 0u);
    // Puts something other than zero in an entry, so that bytes carried over into the new matrices
    // could show up.
    refs[1].ul_Index = 4;
    OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags & ~0x1000000u, 0xFFFFFFFFu);
    // The entries have changed kind again, so the pointer is read afresh. Each matrix must come
    // back as an identity.
    matrices = static_cast<MATH_tdst_Matrix *>(o->pst_Base->pst_AddMatrices->p_Entries);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(matrices[i].Ix, 1.0f);
        EXPECT_EQ(matrices[i].T.x, 0.0f);
    }
    OBJ_GameObject_Remove(o);
}

TEST(ObjectIdentity, aResizedVolumeKeepsItsBoxAndIsRecomputed) {
    OBJ_tdst_GameObject *o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_UnitVolume);
    o->pst_BV[3] = 2.0f;
    // The unit volume is rebuilt over the kept box: the recomputation reports it.
    EXPECT_EQ(OBJ_ChangeIdentityFlags(o, OBJ_C_IdentityFlag_UnitVolume | 0x80000, 0xFFFFFFFFu), 1);
    // Adding the design record leaves the volume at 18 floats, so nothing is recomputed and the
    // result is 0.
    EXPECT_EQ(OBJ_ChangeIdentityFlags(o, OBJ_C_IdentityFlag_UnitVolume | 0x80000 | 0x40, 0xFFFFFFFFu), 0);
    OBJ_tdst_GameObject *plain = OBJ_GameObject_Create(0);
    plain->pst_BV[3] = 2.0f;
    // Without the unit volume flag the block still grows from 12 to 18 floats, but no
    // recomputation is reported. The old values are kept and the new tail, up to index 17, is
    // zero.
    EXPECT_EQ(OBJ_ChangeIdentityFlags(plain, 0x80000, 0xFFFFFFFFu), 0);
    EXPECT_EQ(plain->pst_BV[3], 2.0f);
    EXPECT_EQ(plain->pst_BV[17], 0.0f);
    OBJ_GameObject_Remove(plain);
    OBJ_GameObject_Remove(o);
}

} // namespace

/*
 * Checks how a game object's identity word decides which records and matrices are built, and how
 * the accessors read them back. The objects are made from raw flag values and removed by a small
 * owning wrapper when a test ends. Creation is tested from a table that follows the pointers from
 * the object to its base and extended records and on to what hangs from those. The later tests
 * change single records or flag words by hand and check the accessors, the status marks and the
 * filter against them. The last two start from an object without flags, so the records they need
 * have to be made on demand.
 */
#include <gtest/gtest.h>

#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJcreate.h"

namespace {

// Owns the object for the length of a scope, so it is removed even when a failed ASSERT leaves the
// test early.
struct ObjectPtr {
    OBJ_tdst_GameObject *o;
    explicit ObjectPtr(uint32_t flags) : o(OBJ_GameObject_Create(flags)) {}
    ~ObjectPtr() { OBJ_GameObject_Remove(o); }
    OBJ_tdst_GameObject *operator->() const { return o; }
};

// One identity word and what creation must make of it. The field bvFloats is how many floats of
// the bounding record are read and expected to be zero, 12 or 18 depending on the flags.
struct CreateCase {
    uint32_t flags;
    int matrices;
    int bvFloats;
    bool visual, hierarchy, addMatrices, extended, collision, detection, messages;
};

TEST(ObjectCreate, shouldBuildTheSubRecordsTheIdentityWordNames) {
    // The matrix block holds the global matrix plus one for each of 0x10000 (initial) and
    // 0x4000000 (extra), hence 3 with both and 2 with one. In the row with 0x20 and 0x8000 a
    // collision record appears although 0x100 is not asked for, because the detection list hangs
    // from it.
    const CreateCase cases[] = {
        {0, 1, 12, false, false, false, false, false, false, false},
        {0x10000 | 0x4000000, 3, 12, false, false, false, false, false, false, false},
        {0x4000000 | 0x80000, 2, 18, false, false, false, false, false, false, false},
        {0x1000 | 0x4000, 1, 12, true, false, false, false, false, false, false},
        {0x1000 | 0x400000 | 0x1000000, 1, 12, false, true, true, false, false, false, false},
        {0x2000 | 0x100, 1, 12, false, false, false, true, true, false, false},
        {0x2000 | 0x20 | 0x8000, 1, 12, false, false, false, true, true, true, true},
        // Without the base bit no base sub-record is made, whatever else is asked.
        {0x4000 | 0x400000, 1, 12, false, false, false, false, false, false, false},
    };
    for (const CreateCase &c : cases) {
        SCOPED_TRACE(c.flags);
        ObjectPtr o(c.flags);
        EXPECT_EQ(o->uw_BroadPhaseIndex, 0xFFFF);
        EXPECT_EQ(o->uc_Param, 16);
        EXPECT_EQ(OBJ_MatrixCount(o->ul_IdentityFlags), c.matrices);
        // A first element of 1 tells an initialised matrix from one that was merely zeroed.
        for (int i = 0; i < c.matrices; ++i) EXPECT_EQ(o->pst_Matrices[i].Ix, 1.0f);
        for (int i = 0; i < c.bvFloats; ++i) EXPECT_EQ(o->pst_BV[i], 0.0f);
        OBJ_tdst_Base *base = o->pst_Base;
        // The base pointer is null without the base bit, so it is tested before the record behind
        // it is read; the same holds for the extended chain below.
        EXPECT_EQ(base && base->pst_Visual, c.visual);
        EXPECT_EQ(base && base->pst_Hierarchy, c.hierarchy);
        EXPECT_EQ(base && base->pst_AddMatrices, c.addMatrices);
        OBJ_tdst_Extended *ext = o->pst_Extended;
        EXPECT_EQ(ext != nullptr, c.extended);
        EXPECT_EQ(ext && ext->pst_Collision, c.collision);
        EXPECT_EQ(ext && ext->pst_Collision && ext->pst_Collision->pst_Detection, c.detection);
        // The control flag and the detection record have to agree, as code may look at the flag
        // without following the pointers.
        EXPECT_EQ((o->ul_ControlFlags & OBJ_C_ControlFlag_HasDetection) != 0, c.detection);
        EXPECT_EQ(ext && ext->pst_Messages, c.messages);
        if (ext) {
            EXPECT_EQ(ext->uc_AIPriority, 127);
            EXPECT_EQ(ext->f_TimeFactor, 1.0f);
        }
        if (c.visual) {
            auto *visual = static_cast<OBJ_tdst_Visual *>(base->pst_Visual);
            EXPECT_EQ(visual->ul_VisualFlags, OBJ_C_VisualFlagsDefault);
            EXPECT_EQ(visual->st_RefBlock.ul_Flags, OBJ_C_RefFlag_Recompute);
        }
        if (c.hierarchy) {
            EXPECT_EQ(base->pst_Hierarchy->st_LocalMatrix.Jy, 1.0f);
        }
    }
}

// Creation may add bits to the word it was given: 0x1000000 alone also sets the additional-matrix
// flag, so the stored identity can differ from the argument.
TEST(ObjectCreate, vectorReferencesImplyAdditionalMatrices) {
    ObjectPtr o(0x1000 | 0x1000000);
    EXPECT_TRUE(o->ul_IdentityFlags & OBJ_C_IdentityFlag_AdditionalMatrix);
}

// The block is ordered global, initial, extra, and a matrix that was not asked for takes no room.
// The extra matrix is therefore at index 2 with both bits and at index 1 without the initial one.
// With no initial matrix its accessor falls back to the global one, whereas the extra accessor
// gives null.
TEST(ObjectAccess, extraMatrixIsTheLastOfTheBlock) {
    ObjectPtr both(0x10000 | 0x4000000), extraOnly(0x4000000), none(0);
    EXPECT_EQ(OBJ_GetExtraMatrix(both.o), both->pst_Matrices + 2);
    EXPECT_EQ(OBJ_GetInitMatrix(both.o), both->pst_Matrices + 1);
    EXPECT_EQ(OBJ_GetExtraMatrix(extraOnly.o), extraOnly->pst_Matrices + 1);
    EXPECT_EQ(OBJ_GetInitMatrix(extraOnly.o), extraOnly->pst_Matrices);
    EXPECT_EQ(OBJ_GetExtraMatrix(none.o), nullptr);
}

TEST(ObjectAccess, fatherAndVisualAccessorsAreNullSafe) {
    ObjectPtr child(0x1000 | 0x400000), father(0), visual(0x1000 | 0x4000);
    // The hierarchy record exists here but its father is still null, which counts as having none.
    EXPECT_EQ(OBJ_HasFather(child.o), 0);
    EXPECT_EQ(OBJ_GetHierarchyFather(nullptr), nullptr);
    EXPECT_EQ(OBJ_GetVisualObject(nullptr), nullptr);
    child->pst_Base->pst_Hierarchy->pst_Father = father.o;
    EXPECT_EQ(OBJ_HasFather(child.o), 1);
    EXPECT_EQ(OBJ_GetHierarchyFather(child.o), father.o);
    // Only the address of this variable is compared, so it needs no value.
    int graphicObject;
    static_cast<OBJ_tdst_Visual *>(visual->pst_Base->pst_Visual)->pst_GraphicObject = &graphicObject;
    EXPECT_EQ(OBJ_GetVisualObject(visual.o), &graphicObject);
    // The record and its graphic pointer stay in place; clearing the identity bit alone must be
    // enough to hide them.
    visual->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Visu;
    EXPECT_EQ(OBJ_GetVisualObject(visual.o), nullptr);
}

// A mark is read against the parity of the pass number, so handling an object in pass 4 makes it
// unhandled in pass 5 without a clearing loop. One even and one odd number cover both readings.
TEST(ObjectStatus, parityMarksFollowThePassCounter) {
    ObjectPtr o(0);
    for (uint32_t n : {4u, 5u}) {
        SCOPED_TRACE(n);
        OBJ_MarkStatusUnhandled(o.o, n, OBJ_C_StatusFlag_HierarchyDone);
        EXPECT_FALSE(OBJ_TestStatusFlags(o.o, n, OBJ_C_StatusFlag_HierarchyDone));
        OBJ_ChangeStatusFlags(o.o, n, OBJ_C_StatusFlag_HierarchyDone);
        EXPECT_TRUE(OBJ_TestStatusFlags(o.o, n, OBJ_C_StatusFlag_HierarchyDone));
        // Handled in frame n means not yet handled in frame n + 1, with no clearing.
        EXPECT_FALSE(OBJ_TestStatusFlags(o.o, n + 1, OBJ_C_StatusFlag_HierarchyDone));
    }
    // Marking one flag must leave the other bits of the status byte alone.
    EXPECT_EQ(o->uc_StatusFlags & ~OBJ_C_StatusFlag_HierarchyDone, 0);
    OBJ_ChangeStatusFlags(o.o, 0, 0x0C);
    // The result is a truth value, not a fixed constant: an even pass gives the masked bit, here
    // 0x04 out of the 0x0C that was marked, while an odd pass gives 1. Callers should compare it
    // with zero.
    EXPECT_EQ(OBJ_TestStatusFlags(o.o, 0, 0x04), 0x04u);
    EXPECT_EQ(OBJ_TestStatusFlags(o.o, 1, 0x04), 0u);
    OBJ_ChangeStatusFlags(o.o, 1, 0x04);
    EXPECT_EQ(OBJ_TestStatusFlags(o.o, 1, 0x04), 1u);
}

// The kind picks the word to test: 2 is the first design word, 3 the custom bits, 4 the design
// word at index 19 and 5 the control flags. Adding 10 asks for all of the set bits instead of one
// of them. With the word 0x6, the mask 0x3 passes as kind 2 but fails as kind 12, since bit 0x1 is
// missing. A bit from the clear mask makes the test fail in either form.
TEST(ObjectFilter, testsTheWordChosenByKind) {
    ObjectPtr plain(0), designed(0x2000 | 0x40);
    // The zeroed record leaves the design words not set below at 0, so each expected match comes
    // from a value written here.
    designed->pst_Extended->pst_Design =
        static_cast<OBJ_tdst_DesignStruct *>(OBJ_AllocZeroed(sizeof(OBJ_tdst_DesignStruct)));
    designed->pst_Extended->pst_Design->aul_Words[0] = 0x6;
    designed->pst_Extended->pst_Design->aul_Words[19] = 0x1;
    designed->pst_Extended->uw_CustomBits = 0x10;
    designed->ul_ControlFlags = 0x400000;
    struct {
        OBJ_tdst_GameObject *o;
        uint32_t set, clear;
        int kind, expected;
    } cases[] = {
        {plain.o, 0xFFFFFFFF, 0, 1, 1},  // zero kind bits pass with setMask -1
        {plain.o, 0xFFFFFFFF, 0, 2, 0},  // no design record
        {plain.o, 0x1, 0, 3, 0},         // no extended record
        {plain.o, 0x1, 0, 6, 0},         // unknown kind
        {designed.o, 0x2, 0, 2, 1},      // any of the set bits
        {designed.o, 0x3, 0, 12, 0},     // all of the set bits
        {designed.o, 0x6, 0, 12, 1},
        {designed.o, 0x2, 0x4, 2, 0},    // a clear bit present
        {designed.o, 0x10, 0, 3, 1},
        {designed.o, 0x1, 0, 4, 1},
        {designed.o, 0x2040, 0, 10, 1},
        {designed.o, 0x400000, 0, 5, 1},
        {designed.o, 0x1, 0x400000, 15, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.set);
        EXPECT_EQ(OBJ_FilterTest(c.o, c.set, c.clear, c.kind), c.expected);
    }
}

TEST(ObjectDetection, recreatingKeepsOneListAndFreesTheOld) {
    ObjectPtr o(0);
    // The object starts without an extended record, so the first call has to make the whole chain
    // and set the identity bit. The second call finds a list already there.
    OBJ_CreateDetectionList(o.o);
    OBJ_CreateDetectionList(o.o);
    ASSERT_TRUE(o->pst_Extended && o->pst_Extended->pst_Collision);
    EXPECT_TRUE(o->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtendedObject);
    EXPECT_EQ(o->pst_Extended->pst_Collision->pst_Detection->ul_Count, 0u);
    OBJ_FreeDetectionList(o.o);
    EXPECT_FALSE(o->ul_ControlFlags & OBJ_C_ControlFlag_HasDetection);
}

TEST(ObjectAddMatrices, countReplacesTheEntries) {
    ObjectPtr o(0);
    OBJ_SetAddMatrixCount(o.o, 3, 0);
    EXPECT_EQ(o->pst_Base->pst_AddMatrices->l_Count, 3);
    EXPECT_FALSE(o->ul_IdentityFlags & OBJ_C_IdentityFlag_AddMatArePointer);
    // The second call changes both the count and the kind of entry. The identity flag records that
    // kind, so it must be read before the entries are cast, as is done here for references.
    OBJ_SetAddMatrixCount(o.o, 2, 1);
    EXPECT_TRUE(o->ul_IdentityFlags & OBJ_C_IdentityFlag_AddMatArePointer);
    auto *refs = static_cast<OBJ_tdst_AddMatrixRef *>(o->pst_Base->pst_AddMatrices->p_Entries);
    EXPECT_EQ(refs[1].ul_Owner, 0u);
}

} // namespace

// Hierarchy, skeleton and type-4 table built-ins on objects of the fixture's
// world. The type-4 tables are morph modifiers given to the objects: the
// bound is the target count, the rows the channels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "ai/AIerror.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIobjlife.h"
#include "base/memory/allocator.h"
#include "collision_script_fixture.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJhierarchy.h"
#include "engine/OBJects/OBJidentity.h"
#include "engine/animation/ACTset.h"
#include "engine/animation/ANIlookat.h"
#include "engine/animation/ANIstruct.h"
#include "engine/animation/GRPgroup.h"
#include "engine/modifiers/MDFik.h"
#include "engine/modifiers/MDFmorph.h"
#include "engine/modifiers/MDFstruct.h"
#include "sdk/MATHs/MATHmatrix.h"
#include "sdk/MATHs/MATHtables.h"
#include "support/matrix_finite.h"
#include "tests/engine/action_kits.h"

namespace {

using testsupport::Finite;

// Builds small families of objects, runs hierarchy built-ins on them by script number or by direct
// C call, and compares local and global matrices with values worked out by hand. Father and child
// positions are chosen so that a local translation is a plain difference unless a test turns the
// father. Some tests hang stack-allocated engine data on an object and must unhook it before they
// end, because the fixture outlives the test body.
class Hierarchies : public CollisionScript {
protected:
    void SetUp() override {
        CollisionScript::SetUp();
        MATH_InitModule();
    }
    // Valid only while the object has a hierarchy; after a detach pst_Hierarchy is null and this
    // would dereference it.
    static Vec LocalT(const OBJ_tdst_GameObject *o) { return o->pst_Base->pst_Hierarchy->st_LocalMatrix.T; }
    // Measures between the global translations, so the result does not depend on which father
    // either object hangs from.
    static float Distance(const OBJ_tdst_GameObject *a, const OBJ_tdst_GameObject *b) {
        return Vec3_Distance(&a->pst_Matrices->T, &b->pst_Matrices->T);
    }
};

TEST_F(Hierarchies, attachingKeepsTheObjectInPlaceAndAnswersThePreviousFather) {
    OBJ_tdst_GameObject *first = ScriptObjectAt({10, 0, 0}), *second = ScriptObjectAt({0, 5, 0});
    OBJ_tdst_GameObject *o = ScriptObjectAt({12, 1, 0});
    // The answer 0 means there was no father before. The local translation is the object's place
    // minus the father's: (12, 1, 0) - (10, 0, 0) = (2, 1, 0), while the global matrix stays as it
    // was.
    EXPECT_EQ(IntOn(o, [&](Builder &l) { l.Int(Word(first)).Call(8156); }), 0);
    ExpectVec(LocalT(o), {2, 1, 0});
    ExpectVec(o->pst_Matrices->T, {12, 1, 0});
    EXPECT_EQ(IntOn(o, [](Builder &l) { l.Call(8150); }), Word(first));
    EXPECT_EQ(IntOn(o, [&](Builder &l) { l.Int(Word(first)).Call(8156); }), Word(first)) << "the same father";
    // Changing fathers needs no detach in between. The local translation is worked out anew
    // against the second father: (12, 1, 0) - (0, 5, 0) = (12, -4, 0).
    EXPECT_EQ(IntOn(o, [&](Builder &l) { l.Int(Word(second)).Call(8156); }), Word(first));
    ExpectVec(LocalT(o), {12, -4, 0});
    ExpectVec(VectorOn(o, [](Builder &l) { l.Call(8182); }), {12, -4, 0});

    // Detaching clears the identity flag and the hierarchy pointer together; code that tests the
    // flag before following the pointer relies on both changing at once.
    On(o, [](Builder &l) { l.Call(8157); });
    EXPECT_FALSE(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy);
    EXPECT_EQ(o->pst_Base->pst_Hierarchy, nullptr);
    SCOPED_TRACE("keeps its place");
    ExpectVec(o->pst_Matrices->T, {12, 1, 0});
    EXPECT_EQ(IntOn(o, [](Builder &l) { l.Call(8150); }), 0);
}

// A father taken at run time is marked as one, so destroying it (a run-time
// copy leaves the world and is freed) cuts its child loose instead of
// leaving it hanging from freed memory.
TEST_F(Hierarchies, aFatherTakenAtRunTimeCutsItsChildLooseWhenItIsDestroyed) {
    OBJ_tdst_GameObject *father = ScriptObjectAt({10, 0, 0}, OBJ_C_IdentityFlag_Generated);
    OBJ_tdst_GameObject *o = ScriptObjectAt({12, 1, 0});
    // Checked first so that the flag seen after the attach can only come from the attach itself.
    ASSERT_FALSE(father->ul_ControlFlags & OBJ_C_ControlFlag_MayBeFather);
    AI_EvalFunc_OBJHierarchyAttach_C(o, father);
    EXPECT_TRUE(father->ul_ControlFlags & OBJ_C_ControlFlag_MayBeFather);
    OBJ_Destroy_C(father);
    EXPECT_FALSE(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy);
    EXPECT_EQ(o->pst_Base->pst_Hierarchy, nullptr);
    ExpectVec(o->pst_Matrices->T, {12, 1, 0});
    EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(o), nullptr);
}

TEST_F(Hierarchies, objectsBelowABoneJoinTheBoneAttachmentList) {
    OBJ_tdst_GameObject *bone = ScriptObjectAt({0, 0, 0}, OBJ_C_IdentityFlag_Bone);
    OBJ_tdst_GameObject *o = ScriptObjectAt({1, 0, 0});
    AI_EvalFunc_OBJHierarchyAttach_C(o, bone);
    // The list is keyed by the child's 32-bit word, not the bone's. Attaching must add the entry
    // and detaching must take it out again, or the world would keep a word for a link that is
    // gone.
    EXPECT_TRUE(PairTable_FindEntry(&World->st_AttachedToBone, Mem_PtrToWord(o)));
    AI_EvalFunc_OBJHierarchyDetach_C(o);
    EXPECT_FALSE(PairTable_FindEntry(&World->st_AttachedToBone, Mem_PtrToWord(o)));
    bone->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Bone; // no skeleton owns it: the world frees it
}

TEST_F(Hierarchies, theLocalMatrixIsSetFromASightAndReadBack) {
    OBJ_tdst_GameObject *father = ScriptObjectAt({10, 0, 0});
    OBJ_tdst_GameObject *o = ScriptObjectAt({0, 0, 0});
    AI_EvalFunc_OBJHierarchyAttach_C(o, father);
    // The vectors are pushed as position first and then three directions. The third vector pushed,
    // (1, 0, 0), is the sight: it lands negated in row 1, and 8183 turns the sign back when it
    // reads it.
    On(o, [this](Builder &l) {
        Vector(l, {1, 2, 3});
        Vector(l, {0, 1, 0});
        Vector(l, {1, 0, 0});
        Vector(l, {0, 0, 1});
        l.Call(8181);
    });
    SCOPED_TRACE("minus the sight");
    ExpectVec(Matrix_GetRow(&o->pst_Base->pst_Hierarchy->st_LocalMatrix, 1), {-1, 0, 0});
    ExpectVec(VectorOn(o, [](Builder &l) { l.Call(8183); }), {1, 0, 0});
    ExpectVec(VectorOn(o, [](Builder &l) { l.Call(8184); }), {0, 1, 0});
    ExpectVec(VectorOn(o, [](Builder &l) { l.Call(8185); }), {0, 0, 1});
    SCOPED_TRACE("the global matrix follows");
    // Setting the local matrix also refreshes the global one. The father is not turned, so the
    // places simply add up: (10, 0, 0) + (1, 2, 3) = (11, 2, 3).
    ExpectVec(o->pst_Matrices->T, {11, 2, 3});
}

// 8172 puts the object back on its initial matrix: under the father the
// level gave it (turned a quarter about z here) the local matrix becomes the
// initial matrix and the global one is composed from that father, whatever
// father holds the object now; without a level father the matrix itself
// becomes the initial matrix.
TEST_F(Hierarchies, restoringTheInitialMatrixComposesItUnderTheLevelFatherOnly) {
    struct Case {
        const char *name;
        bool attached, levelLink;
        Vec global, local;
    };
    // In the first case the quarter turn takes (1, 2, 3) to (-2, 1, 3), and the father's place
    // adds 10 to x, giving (8, 1, 3). In the second, the local (5, -45, 5) is still the difference
    // between (5, 5, 5) and the run-time father at (0, 50, 0), although the global matrix has
    // moved.
    const Case cases[] = {
        {"under its level father", true, true, {8, 1, 3}, {1, 2, 3}},
        {"a link made at run time keeps its local matrix", true, false, {1, 2, 3}, {5, -45, 5}},
        {"no hierarchy", false, false, {1, 2, 3}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OBJ_tdst_GameObject *level = ScriptObjectAt({10, 0, 0});
        Matrix_SetRotationZ(level->pst_Matrices, 1.5707963f, false);
        // The translation is written again after the rotation, so the father's place does not
        // depend on what the rotation call leaves in the matrix.
        level->pst_Matrices->T = {10, 0, 0};
        OBJ_tdst_GameObject *now = ScriptObjectAt({0, 50, 0});
        OBJ_tdst_GameObject *o = ScriptObjectAt({5, 5, 5}, OBJ_C_IdentityFlag_HasInitialPos);
        // The second matrix is the initial one, which the HasInitialPos flag asks for. Writing T
        // directly does not mark the matrix as translated, so the type bit is set by hand.
        Matrix_SetIdentity(&o->pst_Matrices[1]);
        o->pst_Matrices[1].T = {1, 2, 3};
        o->pst_Matrices[1].lType |= MATH_Ci_Translation;
        if (c.attached) AI_EvalFunc_OBJHierarchyAttach_C(o, now);
        // The object now hangs from one father while its level father is another, so a result
        // composed from the wrong one would show.
        if (c.levelLink) o->pst_Base->pst_Hierarchy->pst_InitialFather = level;
        On(o, [](Builder &l) { l.Call(8172); });
        ExpectVec(o->pst_Matrices->T, c.global);
        if (c.attached) ExpectVec(LocalT(o), c.local);
        // The x axis of the initial matrix must come out along +y, which shows that the father's
        // rotation is applied to the axes and not just to the position.
        if (c.levelLink) ExpectVec(Matrix_GetRow(o->pst_Matrices, 0), {0, 1, 0});
    }
}

// 8260 turns the first two skeleton entries (a neck and a head, both looking
// along +y) toward the target. The mode's low bits choose the limits (type 1:
// the neck within 90 degrees, the head within 45; type 0: 120 and 60), bit 31
// looks ahead when the target is past the limits, bit 30 lifts them, bit 29
// gives the head the neck's whole yaw and bit 28 none (else a third of it).
TEST_F(Hierarchies, theLookAtModeChoosesTheLimitsAndTheOptionsBitByBit) {
    constexpr float kDeg = 3.14159265f / 180.0f;
    OBJ_tdst_GameObject *o = ScriptObject(Instance(), OBJ_C_IdentityFlag_Anims);
    ANI_tdst_Anim *anim = ANI_ObjectAnim(o);
    const int items[] = {1};
    anim->pst_ActionKit = RootLineKit(items, 1);
    ACT_SetAction(o, 0, 0, nullptr);
    // The look-at flag is set on the first item of the action just started, so ACT_SetAction has
    // to run before this line.
    anim->pst_CurrentAction->dst_Items[0].uc_ItemFlags |= ACT_C_ItemFlag_LookAt;
    anim->pst_Skeleton = GRP_Create();
    anim->pst_Skeleton->l_NbUsers = 1;
    OBJ_tdst_GameObject *bones[3] = {};
    for (int i = 0; i < 3; ++i) {
        bones[i] = OBJ_GameObject_Create(OBJ_C_IdentityFlag_Bone | OBJ_C_IdentityFlag_BaseObject |
                                         OBJ_C_IdentityFlag_Hierarchy);
        OBJ_tdst_Hierarchy *h = bones[i]->pst_Base->pst_Hierarchy;
        // All three bones hang directly from the object, not from each other, so turning the neck
        // does not carry the head along and each yaw can be checked by itself.
        h->pst_Father = h->pst_InitialFather = o;
        GRP_AddObject(anim->pst_Skeleton, bones[i]);
    }
    ANI_tdst_Shape shape{};
    // Slots left at 0xFF have no part in the look-at. Slots 1 and 2 get the values 0 and 1, which
    // matches the checks below: bones[1] is the neck, bones[2] the head, and bones[0] must not
    // move.
    std::fill(std::begin(shape.auc_TableA), std::end(shape.auc_TableA), uint8_t(0xFF));
    shape.auc_TableA[1] = 0;
    shape.auc_TableA[2] = 1;
    // The shape lives on this function's stack, so the pointer is cleared at the end of the test,
    // before the fixture can reach it.
    anim->pst_CurrentShape = &shape;
    // A bone looks along its J axis. The yaw is the angle from +y, the resting direction, to that
    // axis, turned into degrees.
    const auto yawOf = [&](int bone) {
        const MATH_tdst_Matrix *m = bones[bone]->pst_Matrices;
        const Vec rest{0, 1, 0}, sight{m->Jx, m->Jy, m->Jz};
        return OBJ_YawBetween(&rest, &sight) / kDeg;
    };
    struct Case {
        const char *name;
        uint32_t mode;
        float blend, yaw;       // toward the target, degrees from +y
        float neckYaw, headYaw; // where the two entries end up
    };
    // The head's third is taken from the target's yaw before the neck is limited: at 100 degrees
    // the neck stops at 90 but the head gets 100 / 3 = 33.333, not 30. With bit 29 the head would
    // take 60 and stops at its own limit of 45. A blend of 0.5 halves both results, 60 to 30 and
    // 20 to 10.
    const Case cases[] = {
        {"type 1 stops the neck at 90", 1, 1.0f, 100, 90, 33.333f},
        {"type 0 is wider", 0, 1.0f, 100, 100, 33.333f},
        {"bit 30 lifts the limits", 1 | 0x40000000u, 1.0f, 170, 170, 56.667f},
        {"bit 31 looks ahead past the limits", 1 | 0x80000000u, 1.0f, 150, 0, 0},
        {"bit 29: the head takes the neck's yaw", 1 | 0x20000000u, 1.0f, 60, 60, 45},
        {"bit 28: the head takes none", 1 | 0x10000000u, 1.0f, 60, 60, 0},
        {"the blend takes part of the way", 1, 0.5f, 60, 30, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The call turns the bones themselves, so each case starts again from an unturned pose.
        // The bones stand at heights 0, 1 and 2, and the local matrix is copied from the global
        // one to keep the two in step.
        for (int i = 0; i < 3; ++i) {
            Matrix_SetIdentity(bones[i]->pst_Matrices)->T = {0, 0, float(i)};
            bones[i]->pst_Matrices->lType |= MATH_Ci_Translation;
            bones[i]->pst_Base->pst_Hierarchy->st_LocalMatrix = *bones[i]->pst_Matrices;
        }
        // Yaw counts from +y but cosine and sine count from +x, hence the 90 degrees added: yaw 0
        // gives a target at (0, 5, 1). Its height of 1 is that of the neck, so the neck has no
        // pitch to make.
        const float a = (90.0f + c.yaw) * kDeg;
        const Vec target{5 * std::cos(a), 5 * std::sin(a), 1};
        On(o, [&](Builder &l) {
            Vector(l, target);
            l.Float(c.blend).Int(int32_t(c.mode)).Call(8260);
        });
        EXPECT_NEAR(yawOf(1), c.neckYaw, 0.01f);
        EXPECT_NEAR(yawOf(2), c.headYaw, 0.01f);
        EXPECT_NEAR(yawOf(0), 0.0f, 1e-4f) << "the rest entry stays";
    }
    anim->pst_CurrentShape = nullptr;
}

TEST_F(Hierarchies, aRigTargetsPointIsItsChainEndPoseOrItsOwnPosition) {
    OBJ_tdst_GameObject *target = ScriptObject(Instance());
    target->pst_Matrices[0].T = {1, 2, 3};
    MATH_tdst_Vector at;
    // Without a modifier of type 25 the answer is the object's own global position.
    AI_EvalFunc_MDFType25PointGet_C(target, &at);
    ExpectVec(at, {1, 2, 3});
    MDF_tdst_ModifierType chainType{};
    chainType.ul_Id = 25;
    MDF_tdst_ChainIKData data{};
    data.st_EndPose.T = {4, 5, 6};
    MDF_tdst_Modifier ik{};
    ik.pst_Type = &chainType;
    ik.p_Data = &data;
    // The modifier, its type and its data are locals of this test, so the list is emptied again
    // below before they go out of scope.
    target->pst_Extended->pst_Modifiers = &ik;
    AI_EvalFunc_MDFType25PointGet_C(target, &at);
    ExpectVec(at, {4, 5, 6});
    target->pst_Extended->pst_Modifiers = nullptr;
    // A null target is allowed and writes a zero vector; the variable still held (4, 5, 6), so the
    // zeros must come from this call.
    AI_EvalFunc_MDFType25PointGet_C(nullptr, &at);
    ExpectVec(at, {0, 0, 0});
}

TEST_F(Hierarchies, childrenAreListedUpToTheArraysLength) {
    OBJ_tdst_GameObject *father = ScriptObjectAt({0, 0, 0});
    OBJ_tdst_GameObject *kids[3] = {ScriptObjectAt({1, 0, 0}), ScriptObjectAt({2, 0, 0}), ScriptObjectAt({3, 0, 0})};
    for (OBJ_tdst_GameObject *k : kids) AI_EvalFunc_OBJHierarchyAttach_C(k, father);
    // The middle child is disabled, not the last, so the list must close the gap: the third child
    // has to appear in element 1.
    kids[1]->ul_ControlFlags |= OBJ_C_ControlFlag_ForceInactive;
    SetArrayLength(4);
    auto collect = [&](int32_t count) {
        return IntOn(father, [&](Builder &l) {
            Array(l);
            l.Int(count).Call(8159);
        });
    };
    // A count equal to the array's length of 4 is accepted. The count caps how many children are
    // written, and the answer is the number written, not the number of children.
    EXPECT_EQ(collect(4), 2) << "the disabled child is left out";
    EXPECT_EQ(Elements()[0], uint32_t(Word(kids[0])));
    EXPECT_EQ(Elements()[1], uint32_t(Word(kids[2])));
    EXPECT_EQ(collect(1), 1);
    const uint32_t errors = AI_gul_ScriptErrorCount;
    // 5000 exceeds the 4 elements, so the call is refused as a whole with one script error and
    // answers 0 instead of filling what would fit.
    EXPECT_EQ(collect(5000), 0) << "a count beyond the array";
    EXPECT_EQ(AI_gul_ScriptErrorCount, errors + 1);
}

TEST_F(Hierarchies, theTwoBoneSolveKeepsBoneLengthsAndStaysFiniteOutOfReach) {
    OBJ_tdst_GameObject *root = ScriptObjectAt({0, 0, 0});
    OBJ_tdst_GameObject *middle = ScriptObjectAt({0, 0, 2}, OBJ_C_IdentityFlag_HasInitialPos);
    OBJ_tdst_GameObject *end = ScriptObjectAt({1, 0, 3}, OBJ_C_IdentityFlag_HasInitialPos);
    // The rest lengths come from the translations of the initial matrices, 2 for each bone. The
    // current pose breaks the second one on purpose: from (0, 0, 2) to (1, 0, 3) is only about
    // 1.41.
    middle->pst_Matrices[1].T = {0, 0, 2}; // rest offsets
    end->pst_Matrices[1].T = {0, 0, 2};
    AI_EvalFunc_OBJHierarchyAttach_C(middle, root);
    AI_EvalFunc_OBJHierarchyAttach_C(end, middle);

    On(Self, [](Builder &l) { l.Call(8258); });
    // The end lies about 3.16 from the root, within the combined length of 4, so the solve can
    // keep the end in place and move only the middle to restore both lengths.
    On(end, [](Builder &l) { l.Call(8258); });
    EXPECT_NEAR(Distance(root, middle), 2.0f, 1e-3f) << "lengths 0: the rest lengths";
    EXPECT_NEAR(Distance(middle, end), 2.0f, 1e-3f);
    SCOPED_TRACE("the end keeps its place");
    ExpectVec(end->pst_Matrices->T, {1, 0, 3});

    // At 40 units the end is far beyond the reach of 2 + 2, where no triangle with these sides
    // exists. The local matrix is recomputed because the global translation was written directly.
    end->pst_Matrices->T = {0, 0, 40};
    OBJ_HierarchyComputeLocal(end);
    On(end, [&](Builder &l) {
        l.Int(Word(middle)).Int(Word(root)).Float(2.0f).Float(2.0f).Call(8259);
    });
    for (OBJ_tdst_GameObject *o : {root, middle, end}) {
        EXPECT_TRUE(Finite(*o->pst_Matrices));
        // The root was never attached and has no hierarchy, so its local matrix is skipped.
        EXPECT_TRUE(!o->pst_Base->pst_Hierarchy || Finite(o->pst_Base->pst_Hierarchy->st_LocalMatrix));
    }
}

// Adds a helper that gives an object a morph modifier filled with chosen rows, for the built-ins
// that read, write and copy such tables.
class Type4Tables : public Hierarchies {
protected:
    // The object's morph: bound targets, one channel per row with its entries.
    struct Table {
        // Points into the modifier and does not own it. Table has no destructor, so the morph
        // stays on the object after the Table is gone.
        MDF_tdst_MorphData *data = nullptr;
        Table(OBJ_tdst_GameObject *o, int32_t bound, const std::vector<std::vector<int32_t>> &rows) {
            // The type table is filled only once; an empty create function for morphs tells that
            // this has not happened yet.
            if (!MDF_gast_Types[MDF_C_TypeMorph].pfn_Create) MDF_InitTypes();
            if (!o->pst_Extended)
                OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags | OBJ_C_IdentityFlag_ExtendedObject, o->ul_IdentityFlags);
            MDF_tdst_Modifier *m = MDF_Create(o, MDF_C_TypeMorph, nullptr);
            // The new modifier goes to the head of the object's list and keeps the earlier ones
            // behind it.
            m->pst_Next = static_cast<MDF_tdst_Modifier *>(o->pst_Extended->pst_Modifiers);
            o->pst_Extended->pst_Modifiers = m;
            data = static_cast<MDF_tdst_MorphData *>(m->p_Data);
            data->l_NbTargets = bound;
            data->l_NbChannels = int32_t(rows.size());
            data->dst_Channels = static_cast<MDF_tdst_MorphChannel *>(
                Mem_AllocZeroed(uint32_t(rows.size() * sizeof(MDF_tdst_MorphChannel))));
            for (size_t i = 0; i < rows.size(); ++i) {
                MDF_tdst_MorphChannel &c = data->dst_Channels[i];
                c.l_NbEntries = int32_t(rows[i].size());
                // Each row gets its own block from the engine's allocator, since the morph data
                // goes on pointing to it after the vectors passed in are destroyed.
                c.dl_Targets = static_cast<int32_t *>(Mem_AllocZeroed(uint32_t(rows[i].size() * sizeof(int32_t))));
                std::copy(rows[i].begin(), rows[i].end(), c.dl_Targets);
            }
        }
        // Returns a copy, so a result taken earlier does not follow later writes to the row.
        std::vector<int32_t> Entries(int32_t row) const {
            const MDF_tdst_MorphChannel &c = data->dst_Channels[row];
            return {c.dl_Targets, c.dl_Targets + c.l_NbEntries};
        }
        MDF_tdst_MorphChannel &Row(int32_t row) const { return data->dst_Channels[row]; }
    };
};

TEST_F(Type4Tables, rowsAreReadAndWrittenWithinTheirBounds) {
    OBJ_tdst_GameObject *o = ScriptObjectAt({4, 5, 6});
    Table t(o, 10, {{1, 2, 3}, {4}});
    struct Case {
        const char *name;
        std::function<void(Builder &)> list;
        int16_t row;
        std::optional<double> pushed;
    };
    // The cases run in order on one table, and the readers of x and y rely on the setter before
    // them. An empty optional means the call pushes nothing. The two answers of 3 from 8256 differ
    // in kind: column 2 holds the entry 3, while column 7 is past the end and gives the count of
    // 3.
    const Case cases[] = {
        {"8250 the bound", [](Builder &l) { l.Call(8250); }, AI_C_Row_Int, 10},
        {"8251 the rows", [](Builder &l) { l.Call(8251); }, AI_C_Row_Int, 2},
        {"8253 sets x", [](Builder &l) { l.Int(1).Float(2.5f).Call(8253); }, 0, std::nullopt},
        {"8252 reads it", [](Builder &l) { l.Int(1).Call(8252); }, AI_C_Row_Float, 2.5},
        {"8255 sets y", [](Builder &l) { l.Int(0).Float(-1.0f).Call(8255); }, 0, std::nullopt},
        {"8254 reads it", [](Builder &l) { l.Int(0).Call(8254); }, AI_C_Row_Float, -1.0},
        {"8256 an entry", [](Builder &l) { l.Int(0).Int(2).Call(8256); }, AI_C_Row_Int, 3},
        {"8256 past the entries: their count", [](Builder &l) { l.Int(0).Int(7).Call(8256); }, AI_C_Row_Int, 3},
        {"8256 a row out of range", [](Builder &l) { l.Int(5).Int(0).Call(8256); }, AI_C_Row_Int, 0},
        {"8257 row, value, column", [](Builder &l) { l.Int(0).Int(9).Int(1).Call(8257); }, 0, std::nullopt},
        {"8257 a value at the bound is refused", [](Builder &l) { l.Int(0).Int(10).Int(0).Call(8257); }, 0,
         std::nullopt},
        {"8252 a row out of range", [](Builder &l) { l.Int(-1).Call(8252); }, AI_C_Row_Float, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        On(o, c.list);
        ExpectPushed(c.row, c.pushed);
    }
    // Only the 9 in column 1 was accepted. The write of 10 to column 0 was refused, because with a
    // bound of 10 the highest valid entry is 9.
    EXPECT_EQ(t.Entries(0), (std::vector<int32_t>{1, 9, 3}));

    OBJ_tdst_GameObject *placer = ScriptObjectAt({7, 8, 0});
    // The -1 stands for the object itself instead of one of its skeleton entries. The row's weight
    // takes the placer's x and its position takes the y, and the entry 4 in row 1 becomes 6.
    On(placer, [&](Builder &l) { l.Int(Word(o)).Int(-1).Int(1).Int(6).Int(2).Call(8261); });
    EXPECT_EQ(t.Entries(1)[0], 6);
    EXPECT_FLOAT_EQ(t.Row(1).f_Weight, 7.0f);
    EXPECT_FLOAT_EQ(t.Row(1).f_Position, 8.0f);
    On(placer, [&](Builder &l) { l.Int(Word(o)).Int(-1).Int(0).Call(8262); });
    EXPECT_FLOAT_EQ(t.Row(0).f_Position, 9.0f) << "its y plus 1";
    // 8264 empties a row by setting its entries to -1; the row keeps its length of three.
    On(o, [](Builder &l) { l.Int(-1).Int(0).Call(8264); });
    EXPECT_EQ(t.Entries(0), (std::vector<int32_t>{-1, -1, -1}));
    On(o, [](Builder &l) { l.Int(-1).Int(0).Int(2).Int(5).Call(8263); });
    EXPECT_EQ(t.Entries(0)[2], 5);
    On(o, [](Builder &l) { l.Int(3).Int(0).Int(0).Int(5).Call(8263); });
    EXPECT_EQ(t.Entries(0)[0], -1) << "no skeleton entry 3: nothing";
}

TEST_F(Type4Tables, copyingTakesSharedRowsAndRefusesEntriesBeyondTheBound) {
    OBJ_tdst_GameObject *to = ScriptObjectAt({0, 0, 0}), *from = ScriptObjectAt({0, 0, 0});
    Table dst(to, 5, {{0, 0}, {0, 0, 0}});
    OBJ_tdst_GameObject *none = ScriptObjectAt({0, 0, 0});
    {
        // The source Table goes out of scope before the copy, but the morph it made remains on the
        // object, and the copy reads from there.
        Table src(from, 100, {{1, 7, 3}, {4, 2}, {9}});
        src.Row(0).f_Weight = 3.0f;
    }
    On(to, [&](Builder &l) { l.Int(Word(from)).Call(8265); });
    // Row 0 has room for two entries: 1 is kept, 7 is not below the target's bound of 5 and
    // becomes -1, and the third is dropped. In row 1 the source has only 4 and 2, so the last
    // entry keeps its 0. The source's third row has no counterpart and is ignored.
    EXPECT_EQ(dst.Entries(0), (std::vector<int32_t>{1, -1}));
    EXPECT_EQ(dst.Entries(1), (std::vector<int32_t>{4, 2, 0}));
    EXPECT_FLOAT_EQ(dst.Row(0).f_Weight, 3.0f);
    AI_EvalFunc_MDFType4Copy_C(to, none);
    EXPECT_EQ(dst.Entries(0)[0], 1) << "no source table: nothing";
}

} // namespace

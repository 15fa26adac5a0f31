// Two-bone IK modifiers: type 3 on the middle joint, type 25 on the end bone.
#include <cmath>

#include "ai/AIfactory.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/animation/GRPgroup.h"
#include "engine/modifiers/MDFik.h"
#include "engine/modifiers/MDFobject.h"
#include "support/matrix_finite.h"
#include "tests/engine/modifiers/mdf_fixture.h"

namespace {

using datakit::PayloadWriter;
using mdftest::B;
using mdftest::E;
using mdftest::ExpectNear;
using mdftest::H;
using mdftest::I;

using testsupport::Finite;

struct IK : mdftest::ModifierTest {
    // Builds and loads a type 3 payload of seven words, 28 bytes. The lengths a and b belong to
    // the upper and lower bone. The two references default to 0xFFFFFFFF; tests then set the
    // pointers by hand, or pass group numbers instead.
    MDF_tdst_TwoBoneIKData *TwoBone(OBJ_tdst_GameObject *middle, float a, float b, uint32_t flags = 0,
                                    uint32_t upper = 0xFFFFFFFF, uint32_t target = 0xFFFFFFFF) {
        PayloadWriter p;
        // The taken bit is put into the payload on purpose, to show that loading removes it and
        // the lengths are worked out again at the first use.
        p.Word(0).Word(upper).Word(target).Float(a).Float(b).Word(0xFFFFFFFF).Word(flags | MDF_C_TwoBoneIK_LengthsTaken);
        uint32_t consumed = 0;
        auto *d = static_cast<MDF_tdst_TwoBoneIKData *>(Load(middle, 3, p, 0, &consumed)->p_Data);
        EXPECT_EQ(consumed, 28u);
        EXPECT_FALSE(d->ul_Flags & MDF_C_TwoBoneIK_LengthsTaken) << "cleared on loading";
        return d;
    }
    // An upper bone at the origin, a middle joint at (0, 0, -1) and an end carrying type 25.
    struct Limb {
        OBJ_tdst_GameObject *upper, *middle, *end;
        MDF_tdst_ChainIKData *data;
    };
    // Places the end freely while the bone lengths stay 1 and 1, so the limb reaches 2 at most.
    // The chain is still unbound on return: the first solve, teleport or snapshot fills in its
    // three objects.
    Limb ChainLimb(MATH_tdst_Vector end, float reach) {
        Limb l;
        l.upper = Make(B, {0, 0, 0});
        l.middle = Make(B | H | I, {0, 0, -1}, l.upper);
        l.end = Make(B | E | H | I, end, l.middle);
        // The lower length comes from this second matrix and not from where the end stands now,
        // which may be 2 or more away from the middle joint.
        l.end->pst_Matrices[1].T = {0, 0, -1}; // lower length 1
        PayloadWriter p;
        p.Word(0).Word(0).Word(7).Float(reach);
        uint32_t consumed = 0;
        l.data = static_cast<MDF_tdst_ChainIKData *>(Load(l.end, 25, p, 0, &consumed)->p_Data);
        EXPECT_EQ(consumed, 16u);
        EXPECT_EQ(l.data->ul_Mode, 7u);
        display->pst_Object = l.end;
        return l;
    }
};

// The end is at distance 2, exactly 1 + 1, so the limb is fully stretched: the joint lands halfway
// at (1, 0, 0) and both bones point along x. This limit case must not fail through rounding.
TEST_F(IK, targetAtTheReachLimitPutsTheJointOnTheLine) {
    Limb l = ChainLimb({2, 0, 0}, 1.0f);
    MDF_ApplyMasked(l.end, MDF_C_Flag_ApplyAtDraw);
    EXPECT_EQ(l.data->pst_End, l.end);
    EXPECT_EQ(l.data->pst_Middle, l.middle);
    EXPECT_EQ(l.data->pst_Upper, l.upper);
    EXPECT_EQ(l.data->f_UpperLength, 1.0f);
    EXPECT_EQ(l.data->f_LowerLength, 1.0f);
    ExpectNear(l.middle->pst_Matrices->T, {1, 0, 0}, 1e-5f);
    ExpectNear(l.end->pst_Matrices->T, {2, 0, 0}, 1e-5f);
    ExpectNear(Matrix_GetRow(l.upper->pst_Matrices, 0), {1, 0, 0});
    ExpectNear(Matrix_GetRow(l.middle->pst_Matrices, 0), {1, 0, 0});
}

// The same distance is given to both types: 1.92 is 96 % of the reach of 2. Type 25 with factor
// 1.0 allows the full 2 and leaves the end alone, while type 3 stops at 0.95 * 2 = 1.9.
TEST_F(IK, typeThreePullsATargetBackTo95PercentAndTypeTwentyFiveWithFactorOneDoesNot) {
    // Type 25, reach factor 1.0: the end at 96 % of a + b stays.
    Limb l = ChainLimb({1.92f, 0, 0}, 1.0f);
    MDF_ApplyMasked(l.end, MDF_C_Flag_ApplyAtDraw);
    ExpectNear(l.end->pst_Matrices->T, {1.92f, 0, 0}, 1e-5f);
    EXPECT_NEAR(Vec3_Distance(&l.middle->pst_Matrices->T, &l.upper->pst_Matrices->T), 1.0f, 1e-3f);
    EXPECT_NEAR(Vec3_Distance(&l.middle->pst_Matrices->T, &l.end->pst_Matrices->T), 1.0f, 1e-3f);

    // Type 3: the target is moved to 95 %.
    OBJ_tdst_GameObject *upper = Make(B, {0, 0, 0}), *target = Make(B, {1.92f, 0, 0});
    // Starts about 0.71 from the upper bone, so the unit distances checked below can only come
    // from the solve.
    OBJ_tdst_GameObject *middle = Make(B | E, {0.5f, 0, -0.5f});
    MDF_tdst_TwoBoneIKData *d = TwoBone(middle, 1.0f, 1.0f);
    d->pst_Upper = upper, d->pst_Target = target;
    display->pst_Object = middle;
    MDF_ApplyMasked(middle, MDF_C_Flag_ApplyAtDraw);
    // The target object itself is moved, not just a working copy of its position.
    ExpectNear(target->pst_Matrices->T, {1.9f, 0, 0}, 1e-5f);
    EXPECT_NEAR(Vec3_Distance(&middle->pst_Matrices->T, &upper->pst_Matrices->T), 1.0f, 1e-3f);
    EXPECT_NEAR(Vec3_Distance(&middle->pst_Matrices->T, &target->pst_Matrices->T), 1.0f, 1e-3f);
}

TEST_F(IK, chainOnAnOwnerWithoutFatherStaysUnboundAndDoesNothing) {
    OBJ_tdst_GameObject *o = Make(B | E, {1, 2, 3});
    PayloadWriter p;
    p.Word(0).Word(0).Word(0).Float(1.0f);
    auto *d = static_cast<MDF_tdst_ChainIKData *>(Load(o, 25, p)->p_Data);
    display->pst_Object = o;
    MDF_ApplyMasked(o, MDF_C_Flag_ApplyAtDraw);
    // With no father there is no middle joint, so nothing is bound and, as the zero tolerance
    // below demands, the owner's position does not change at all.
    EXPECT_EQ(d->pst_Middle, nullptr);
    EXPECT_EQ(d->pst_Upper, nullptr);
    ExpectNear(o->pst_Matrices->T, {1, 2, 3}, 0.0f);
    EXPECT_EQ(MDF_Type25Teleported(o), nullptr) << "a chain with data is solved (here: nothing) and null returned";
}

// No draw comes first, so the teleport has to bind the chain on its own. The new place is again 2
// away from the upper bone, which puts the joint at the midpoint (0, 1, 0).
TEST_F(IK, theTeleportBuiltInBindsAndSolvesTheChainAtTheNewPlace) {
    Limb l = ChainLimb({2, 0, 0}, 1.0f);
    const MATH_tdst_Vector to{0, 2, 0};
    EXPECT_EQ(AI_EvalFunc_OBJTeleport_C(l.end, &to), nullptr);
    EXPECT_EQ(l.data->pst_End, l.end) << "bound by the teleport";
    ExpectNear(l.end->pst_Matrices->T, to, 1e-5f);
    ExpectNear(l.middle->pst_Matrices->T, {0, 1, 0}, 1e-5f);
}

// Upper bone to middle joint is sqrt(1.5² + 2²) = 2.5, and middle joint to target is the same. If
// the target has no initial matrix, neither length is measured and the payload's 7 and 9 stay.
TEST_F(IK, initialPoseLengthsOnlyWhenAllThreeKeepAnInitialMatrix) {
    for (bool allInitial : {true, false}) {
        SCOPED_TRACE(allInitial);
        OBJ_tdst_GameObject *upper = Make(B | I, {0, 0, 0}), *target = Make(B | (allInitial ? I : 0), {3, 0, 0});
        OBJ_tdst_GameObject *middle = Make(B | E | I, {1.5f, 0, -2});
        MDF_tdst_TwoBoneIKData *d = TwoBone(middle, 7.0f, 9.0f, MDF_C_TwoBoneIK_InitialLengths);
        d->pst_Upper = upper, d->pst_Target = target;
        display->pst_Object = middle;
        MDF_ApplyMasked(middle, MDF_C_Flag_ApplyAtDraw);
        // Set in both cases, so the choice is made once and stands until a reinit clears the mark.
        EXPECT_TRUE(d->ul_Flags & MDF_C_TwoBoneIK_LengthsTaken);
        EXPECT_FLOAT_EQ(d->f_UpperLength, allInitial ? 2.5f : 7.0f);
        EXPECT_FLOAT_EQ(d->f_LowerLength, allInitial ? 2.5f : 9.0f);
        MDF_ReinitAll(middle);
        EXPECT_FALSE(d->ul_Flags & MDF_C_TwoBoneIK_LengthsTaken);
    }
}

// Numbers are places in the group in the order of adding: the target is 0 and the upper bone 1.
// They are looked up at each apply, so without a group the first call changes nothing, and after
// the second the pointers are null again with the numbers intact.
TEST_F(IK, groupNumbersResolveForTheCallAndArePutBack) {
    GRP_tdst_Group *group = GRP_Create();
    OBJ_tdst_GameObject *upper = Make(B, {0, 0, 0}), *target = Make(B, {1.5f, 0, 0});
    GRP_AddObject(group, target);
    GRP_AddObject(group, upper);
    OBJ_tdst_GameObject *middle = Make(B | E, {0.75f, 0, -1});
    MDF_tdst_TwoBoneIKData *d = TwoBone(middle, 1.0f, 1.0f, MDF_C_TwoBoneIK_GroupNumbers, 1, 0);
    display->pst_Object = middle;
    MDF_ApplyMasked(middle, MDF_C_Flag_ApplyAtDraw);
    ExpectNear(middle->pst_Matrices->T, {0.75f, 0, -1}, 0.0f); // no group: nothing
    middle->pst_Extended->pst_Group = group;
    MDF_ApplyMasked(middle, MDF_C_Flag_ApplyAtDraw);
    EXPECT_NEAR(Vec3_Distance(&middle->pst_Matrices->T, &upper->pst_Matrices->T), 1.0f, 1e-3f);
    EXPECT_EQ(d->pst_Upper, nullptr);
    EXPECT_EQ(d->pst_Target, nullptr);
    EXPECT_EQ(d->ul_UpperNumber, 1u);
    EXPECT_EQ(d->ul_TargetNumber, 0u);
    // Detached before the group is freed, so that the object does not keep a dangling pointer.
    middle->pst_Extended->pst_Group = nullptr;
    GRP_Free(group);
}

// With lengths 2 and 0.5 the joint cannot fold closer than 1.5, and the first target is at 0.5.
// The second leaves no direction from upper bone to target, where normalizing would divide by
// zero. Only finite matrices are required here, not a particular pose.
TEST_F(IK, targetsTooCloseOrOnTheUpperBoneGiveNoNaN) {
    struct Case {
        const char *name;
        MATH_tdst_Vector target;
    } cases[] = {{"closer than |a - b|", {0.5f, 0, 0}}, {"on the upper bone", {0, 0, 0}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OBJ_tdst_GameObject *upper = Make(B, {0, 0, 0}), *target = Make(B, c.target);
        OBJ_tdst_GameObject *middle = Make(B | E, {0.5f, 0, -1});
        MDF_tdst_TwoBoneIKData *d = TwoBone(middle, 2.0f, 0.5f);
        d->pst_Upper = upper, d->pst_Target = target;
        display->pst_Object = middle;
        MDF_ApplyMasked(middle, MDF_C_Flag_ApplyAtDraw);
        EXPECT_TRUE(Finite(*middle->pst_Matrices));
        EXPECT_TRUE(Finite(*upper->pst_Matrices));
        EXPECT_TRUE(Finite(*target->pst_Matrices));
    }
}

// The first snapshot only binds, so the stored end pose is still zero; the second records the
// poses. The middle joint is not in the group and is reached through the end's chain. It is
// recorded at (0, 0, -1), where it was placed, as a snapshot does not solve the limb.
TEST_F(IK, snapshotBindsIncompleteChainsAndKeepsThePoseOfBoundOnes) {
    Limb l = ChainLimb({2, 0, 0}, 1.0f);
    GRP_tdst_Group *skeleton = GRP_Create();
    GRP_AddObject(skeleton, l.upper);
    GRP_AddObject(skeleton, l.end);
    MDF_ChainIK_SnapshotSkeleton(nullptr, skeleton);
    EXPECT_EQ(l.data->pst_End, l.end) << "bound";
    ExpectNear(l.data->st_EndPose.T, {0, 0, 0}, 0.0f); // no pose on the binding pass
    MDF_ChainIK_SnapshotSkeleton(nullptr, skeleton);
    ExpectNear(l.data->st_EndPose.T, {2, 0, 0}, 1e-5f);
    ExpectNear(l.data->st_MiddlePose.T, {0, 0, -1}, 1e-5f);
    GRP_Free(skeleton);
}

} // namespace

// Bone modifiers in the skeleton's pose: which of a bone's modifiers run,
// in what order, before the bone is placed; and the pose hook's snapshot of
// the two-bone chains.
#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/animation/ANIanim.h"
#include "engine/animation/ANIpose.h"
#include "engine/animation/GRPgroup.h"
#include "engine/modifiers/MDFik.h"
#include "engine/modifiers/MDFplacement.h"
#include "tests/engine/modifiers/mdf_fixture.h"
#include "tests/engine/modifiers/mdf_probe.h"

namespace {

using datakit::ModifierListBuilder;
using datakit::PayloadWriter;
using mdftest::B;
using mdftest::E;
using mdftest::ExpectNear;
using mdftest::H;
using mdftest::I;
using mdftest::Probe;
using mdftest::ProbeCalls;

// Poses a small skeleton under one animated owner and reads back what the bones' modifiers did.
// SkeletonPose puts bones in a group with AddBone, gives them modifiers through WithChain or Load,
// and Pose() then sizes the owner's added matrices and calls ANI_ApplyPose. A bone's slot in the
// group is its index in ANI_AddMatrix, so the first bone added is read at 0. Results come from the
// probe's call log, the matrices and the modifiers' own data.
constexpr uint32_t Bone = OBJ_C_IdentityFlag_Bone;

struct SkeletonPose : mdftest::ModifierTest {
    mdftest::ProbeRows probe;
    OBJ_tdst_GameObject *owner = Make(OBJ_C_IdentityFlag_Anims | B, {10, 0, 0});
    ANI_tdst_Anim *anim = ANI_ObjectAnim(owner);

    SkeletonPose() { anim->pst_Skeleton = GRP_Create(); }
    ~SkeletonPose() override {
        GRP_Free(anim->pst_Skeleton); // the bones are the fixture's
        anim->pst_Skeleton = nullptr;
        // Removed while the probe rows still free their records.
        for (OBJ_tdst_GameObject *o : made) OBJ_GameObject_Remove(o);
        // The loop leaves dangling pointers in the list, so it is emptied before the base fixture
        // is torn down.
        made.clear();
    }
    OBJ_tdst_GameObject *AddBone(OBJ_tdst_GameObject *bone) {
        GRP_AddObject(anim->pst_Skeleton, bone);
        return bone;
    }
    OBJ_tdst_GameObject *AddBone(MATH_tdst_Vector at, OBJ_tdst_GameObject *father) {
        return AddBone(Make(Bone | B | E | H, at, father));
    }
    // The bytes live for this call only, so the modifiers must be built completely before it
    // returns. The ASSERT leaves this helper, not the calling test, which goes on after a failed
    // load.
    void WithChain(OBJ_tdst_GameObject *bone, const ModifierListBuilder &list) {
        std::vector<uint8_t> bytes = list.Bytes();
        LOA_tdst_Cursor c = LOA_Cursor(bytes.data(), uint32_t(bytes.size()));
        MDF_LoadList(reinterpret_cast<MDF_tdst_Modifier **>(&bone->pst_Extended->pst_Modifiers), &c, 1, bone);
        ASSERT_FALSE(c.b_Failed);
    }
    void Pose() {
        const int32_t n = int32_t(GRP_SlotCount(anim->pst_Skeleton));
        OBJ_SetAddMatrixCount(owner, n, 0);
        // Identity in every slot gives the pose a known start, with no values left over from an
        // earlier pose.
        for (int32_t i = 0; i < n; ++i) Matrix_SetIdentity(ANI_AddMatrix(owner, i));
        ANI_ApplyPose(owner);
    }
};

// Of the six probes on the first bone, 2, 3 and 6 run: 1 has neither flag, 4 is disabled and 5
// belongs to the frame pass alone. Probe 6 has both flags but is applied once. The undo goes in
// list order, 3 then 6, and is finished before the third bone starts.
TEST_F(SkeletonPose, eachBoneRunsItsWorldPassAndAtDrawModifiersThenUndoesTheAtDrawOnes) {
    OBJ_tdst_GameObject *first = AddBone({10, 0, 1}, owner);
    AddBone({10, 0, 2}, first); // no modifiers
    OBJ_tdst_GameObject *third = AddBone({10, 0, 3}, first);
    WithChain(first, ModifierListBuilder()
                         .Add(0, 0, Probe(0, 1))
                         .Add(0, 0, Probe(MDF_C_Flag_WorldPass, 2))
                         .Add(0, 0, Probe(MDF_C_Flag_ApplyAtDraw, 3))
                         .Add(0, MDF_C_Flag_Disabled, Probe(MDF_C_Flag_ApplyAtDraw, 4))
                         .Add(0, 0, Probe(MDF_C_Flag_FramePass, 5))
                         .Add(0, 0, Probe(MDF_C_Flag_WorldPass | MDF_C_Flag_ApplyAtDraw, 6)));
    WithChain(third, ModifierListBuilder().Add(1, 0, Probe(MDF_C_Flag_ApplyAtDraw, 7)));
    Pose();
    EXPECT_EQ(ProbeCalls(), (std::vector<std::string>{"apply 2", "apply 3", "apply 6", "unapply 3", "unapply 6",
                                                      "apply 7", "unapply 7"}));
    EXPECT_EQ(display->pst_Object, third) << "each bone is the display's current object while its modifiers run";
}

TEST_F(SkeletonPose, aBillboardOnABoneTurnsItBeforeItIsPlaced) {
    OBJ_tdst_GameObject *bone = AddBone({10, 0, 1}, owner);
    Load(bone, 5, PayloadWriter().Word(0));
    // d = bone - camera = (-10, 0, 0), z = (0, 0, 1): x = (0, 1, 0), y = z x x = (-1, 0, 0).
    display->st_Camera.st_Matrix.T = {20, 0, 1};
    Pose();
    const MATH_tdst_Matrix *placed = ANI_AddMatrix(owner, 0);
    ExpectNear(Matrix_GetRow(placed, 0), {0, 1, 0});
    ExpectNear(Matrix_GetRow(placed, 1), {-1, 0, 0});
    // The bone stands at (10, 0, 1) in the world and its owner at (10, 0, 0), so it is placed at
    // (0, 0, 1). Its own matrix keeps the world position.
    ExpectNear(placed->T, {0, 0, 1});
    ExpectNear(Matrix_GetRow(bone->pst_Matrices, 0), {0, 1, 0});
    ExpectNear(bone->pst_Matrices->T, {10, 0, 1});
}

TEST_F(SkeletonPose, aNoiseScaleOnABoneScalesItWhereItIsPlaced) {
    OBJ_tdst_GameObject *bone = AddBone({10, 0, 1}, owner);
    PayloadWriter p;
    // The first two vectors are equal, so the noisy scale can be compared with one fixed value.
    p.Word(0).Vector({1.5f, 0.5f, 3}).Vector({1.5f, 0.5f, 3}).Vector({7, 11, 13});
    auto *data = static_cast<MDF_tdst_NoiseScaleData *>(Load(bone, 26, p)->p_Data);
    Pose();
    ExpectNear(data->st_Current, {1.5f, 0.5f, 3});
    // Its local matrix took the scale, and the bone is placed from it.
    MATH_tdst_Vector scale;
    Matrix_GetScale(&scale, ANI_AddMatrix(owner, 0));
    ExpectNear(scale, {1.5f, 0.5f, 3});
    ExpectNear(ANI_AddMatrix(owner, 0)->T, {0, 0, 1});
}

// The bones form a chain from upper to middle to end, and the modifier sits on the end bone. A
// kept snapshot holds the three world positions.
TEST_F(SkeletonPose, thePoseHookKeepsTheTwoBoneChainsPoseUnlessTheHooksRanOrAreNotWanted) {
    struct Case {
        const char *name;
        uint8_t poseFlags;
        bool kept;
    } cases[] = {{"hooks to run", 0, true}, {"hooks ran", 1, false}, {"hooks not wanted", 2, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with an empty group. The bones of earlier cases stay in the fixture's
        // list and are removed by its destructor.
        GRP_Free(anim->pst_Skeleton);
        anim->pst_Skeleton = GRP_Create();
        OBJ_tdst_GameObject *upper = AddBone({10, 0, 0}, owner);
        OBJ_tdst_GameObject *middle = AddBone(Make(Bone | B | H | I, {10, 0, -1}, upper));
        OBJ_tdst_GameObject *end = AddBone(Make(Bone | B | E | H | I, {12, 0, 0}, middle));
        end->pst_Matrices[1].T = {0, 0, -1};
        PayloadWriter p;
        p.Word(0).Word(0).Word(7).Float(1.0f);
        auto *data = static_cast<MDF_tdst_ChainIKData *>(Load(end, 25, p)->p_Data);
        // Bound after the load and after the fathers are set, as it works on the end bone and its
        // loaded data.
        MDF_ChainIK_Bind(end, data);
        anim->uc_PoseFlags = c.poseFlags;
        Pose();
        EXPECT_EQ(anim->uc_PoseFlags, 0) << "cleared by the pose";
        if (c.kept) {
            ExpectNear(data->st_EndPose.T, {12, 0, 0});
            ExpectNear(data->st_MiddlePose.T, {10, 0, -1});
            ExpectNear(data->st_UpperPose.T, {10, 0, 0});
        } else {
            // The tolerance is zero because an untouched snapshot is exactly zero, while a taken
            // one would show x = 12.
            ExpectNear(data->st_EndPose.T, {0, 0, 0}, 0.0f);
        }
    }
}

} // namespace

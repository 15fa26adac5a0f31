// Rope built-ins: each reaches the rope through a bone's initial father and
// answers 0 or does nothing when a link is missing.
#include <gtest/gtest.h>

#include "ai/builtins/AIropes.h"
#include "collision_script_fixture.h"
#include "engine/frame_time.h"
#include "engine/modifiers/MDFrope.h"
#include "sdk/MATHs/MATHtables.h"
#include "sound/library/SNDinstance.h"
#include "sound/sound_interface.h"
#include "support/rope_rig.h"
#include "support/sound_bank_rig.h"

namespace {

// Each test gets a fresh rope hanging from z = 10, with four bones at z = 9, 8, 7 and 6 and
// segments of length 1. Bone i belongs to rope point i.
class RopeBuiltins : public CollisionScript {
protected:
    void SetUp() override {
        CollisionScript::SetUp();
        MATH_InitModule();
        top = ScriptObjectAt({0, 0, 10});
        for (int i = 0; i < 4; ++i) bones.push_back(ScriptObjectAt({0, 0, 9.0f - float(i)}));
        rope = RigRope(top, bones, 1.0f);
        // One fixed point in the middle makes the grip answers differ along the rope: bones above
        // it report more than the bone below it.
        rope->dst_Points[2].ul_Kind = MDF_C_RopeKind_Fixed;
    }
    OBJ_tdst_GameObject *top = nullptr;
    std::vector<OBJ_tdst_GameObject *> bones;
    MDF_tdst_RopeData *rope = nullptr;
};

TEST_F(RopeBuiltins, aMissingLinkAnswersNothing) {
    OBJ_tdst_GameObject *loose = ScriptObjectAt({5, 5, 5});
    const MATH_tdst_Vector along{1, 0, 0};
    // Two ways to have no rope: no object at all, and an object that is not attached to one. The
    // cast gives both list elements the same type, which the braced list needs.
    for (OBJ_tdst_GameObject *o : {static_cast<OBJ_tdst_GameObject *>(nullptr), loose}) {
        EXPECT_EQ(AI_EvalFunc_MDFRopeLengthGet_C(o), 0.0f);
        EXPECT_EQ(AI_EvalFunc_MDFRopePointPivotGet_C(o), nullptr);
        EXPECT_EQ(AI_EvalFunc_MDFRopeGripState_C(o), 0);
        EXPECT_EQ(AI_EvalFunc_MDFRopeSwingAmplitudeGet_C(o), 0.0f);
        EXPECT_EQ(AI_EvalFunc_MDFRopeIsTurning_C(o), 0);
        AI_EvalFunc_MDFRopeSetDirection_C(o, &along, 2.0f, 0.4f);
        AI_EvalFunc_MDFRopeDrop_C(o);
        EXPECT_EQ(AI_EvalFunc_MDFRopeValueGet_C(o), nullptr);
        EXPECT_EQ(AI_EvalFunc_MDFRopeHoldsObject_C(o), 0);
        EXPECT_EQ(AI_EvalFunc_MDFRopeInMotion_C(o, 0.1f), 0);
        EXPECT_EQ(AI_EvalFunc_MDFRopeAngleGet_C(o), 0.0f);
        AI_EvalFunc_MDFRopeGet_C(o);
        AI_EvalFunc_MDFRopeReset_C(o);
        AI_EvalFunc_MDFRopeSwingDirSet_C(o, &along);
        AI_EvalFunc_MDFRopeForceAdd_C(o, &along);
        AI_EvalFunc_MDFRopeImpulse_C(o, 1, 0.0f, 0.0f, 0.5f);
    }
    // The setters above have no result to check, so the rig's own rope is inspected instead: no
    // direction was chosen on it and it was not dropped.
    EXPECT_EQ(rope->ul_Flags & (MDF_C_Rope_AxisX | MDF_C_Rope_Released), 0u);
}

TEST_F(RopeBuiltins, aBoneReachesItsRope) {
    // Four segments of length 1 give 4, whichever object of the chain is asked.
    EXPECT_EQ(AI_EvalFunc_MDFRopeLengthGet_C(bones[0]), 4.0f);
    EXPECT_EQ(AI_EvalFunc_MDFRopeLengthGet_C(top), 4.0f) << "the rope object's own chain";
    EXPECT_EQ(AI_EvalFunc_MDFRopePointPivotGet_C(bones[1]), top);
    EXPECT_EQ(AI_EvalFunc_MDFRopeGripState_C(bones[1]), 3) << "a fixed point further down";
    EXPECT_EQ(AI_EvalFunc_MDFRopeGripState_C(bones[3]), 1);
    // The rig's amplitude is a quarter of pi, 45 degrees in radians.
    EXPECT_FLOAT_EQ(AI_EvalFunc_MDFRopeSwingAmplitudeGet_C(bones[0]), 0.7853982f);

    AI_EvalFunc_MDFRopeSetSwing_C(bones[0], 1, 2.0f, 0.25f, 0.5f);
    EXPECT_EQ(AI_EvalFunc_MDFRopeSwingRampGet_C(bones[0]), 0.25f);
    // These values are set by hand to make the results below exact. The speed is the angle change
    // over the frame time, (0.2 - 0.1) / 0.05 = 2. The swing value is the angle as a share of the
    // amplitude, 0.2 / 0.7853982, about 0.25.
    rope->st_Swing.m_fAngle = 0.2f;
    rope->st_Swing.m_fPrevAngle = 0.1f;
    rope->st_Swing.m_fRamp = 1.0f;
    TIM_gf_FrameDelta = 0.05f;
    EXPECT_FLOAT_EQ(AI_EvalFunc_MDFRopeSwingSpeedGet_C(bones[0]), 2.0f);
    EXPECT_FLOAT_EQ(AI_EvalFunc_MDFRopeSwingValueGet_C(bones[0]), 0.2f / 0.7853982f);
    // The frame time is a global, so it goes back to zero before the remaining checks and the
    // other tests.
    TIM_gf_FrameDelta = 0.0f;

    const MATH_tdst_Vector alongY{0, 1, 0}, alongX{1, 0, 0};
    // Two calls are needed: the first direction just chooses the swing plane, and the second,
    // crossing it, starts the turn.
    AI_EvalFunc_MDFRopeSetDirection_C(bones[0], &alongY, 2.0f, 0.4f);
    AI_EvalFunc_MDFRopeSetDirection_C(bones[0], &alongX, 2.0f, 0.4f);
    EXPECT_EQ(AI_EvalFunc_MDFRopeIsTurning_C(bones[0]), 16) << "the turning bit as it lies in the flags";
    AI_EvalFunc_MDFRopeTurnGainSet_C(bones[0], 0.5f);
    EXPECT_EQ(rope->f_TurnGain, 0.5f);
    // The turn has been requested, but no rope update has run since, so there is no speed yet.
    EXPECT_EQ(AI_EvalFunc_MDFRopeTurnSpeedGet_C(bones[0]), 0.0f);

    // The rope has to be held before it can be let go, so the grab comes ahead of the pause, drop
    // and release calls.
    MDF_Rope_Grab(rope, bones[1], &alongX);
    AI_EvalFunc_MDFRopeSwingPauseSet_C(bones[0], 1);
    EXPECT_TRUE(rope->ul_Flags & MDF_C_Rope_Paused);
    AI_EvalFunc_MDFRopeDrop_C(bones[0]);
    EXPECT_TRUE(rope->ul_Flags & MDF_C_Rope_Released);
    AI_EvalFunc_MDFRopeRelease_C(bones[0]);
    // The drop marks the rope as released, and the release call then sets the points free: both
    // the grabbed point 1 and point 0 above it end up free.
    EXPECT_EQ(rope->dst_Points[1].ul_Kind, MDF_C_RopeKind_Free);
    EXPECT_EQ(rope->dst_Points[0].ul_Kind, MDF_C_RopeKind_Free);
}

// The operations the hero's line hold calls while it rides a bone.
TEST_F(RopeBuiltins, theLineHoldOperationsReachTheBonesRope) {
    EXPECT_EQ(AI_EvalFunc_MDFRopeValueGet_C(bones[1]), top);
    // The answer is the grip state rather than a plain yes or no: 1 below the fixed point and 3
    // above it.
    EXPECT_EQ(AI_EvalFunc_MDFRopeHoldsObject_C(bones[3]), 1) << "non-zero whenever there is a rope";
    EXPECT_EQ(AI_EvalFunc_MDFRopeHoldsObject_C(bones[0]), 3);

    const MATH_tdst_Vector alongX{1, 0, 0}, alongY{0, 1, 0}, push{0, 20, 0};
    AI_EvalFunc_MDFRopeSwingDirSet_C(bones[1], &alongX);
    EXPECT_EQ(rope->ul_Flags & (MDF_C_Rope_AxisX | MDF_C_Rope_Turning), MDF_C_Rope_AxisX)
        << "the first direction only chooses the plane";
    AI_EvalFunc_MDFRopeSwingDirSet_C(bones[1], &alongY);
    EXPECT_EQ(AI_EvalFunc_MDFRopeIsTurning_C(bones[1]), 16) << "a crossing direction turns the rope";
    // A quarter of the amplitude: 0.7853982 / 4 is about 0.1963495.
    EXPECT_FLOAT_EQ(rope->f_TurnRampAngle, 0.19634953f);

    // The force goes to the point of the bone that was passed, so point 3 receives it and point 1
    // stays at zero.
    AI_EvalFunc_MDFRopeForceAdd_C(bones[3], &push);
    EXPECT_EQ(rope->dst_Points[3].st_Force.y, 20.0f);
    EXPECT_EQ(rope->dst_Points[1].st_Force.y, 0.0f);

    AI_EvalFunc_MDFRopeImpulse_C(bones[1], 1, 0.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(rope->st_Swing.m_fTimeScale, 0.75f) << "a zero time scale changes nothing";
    // The last argument is the time scale. At 0 it left the 0.75 in place; at 0.6 it replaces it.
    AI_EvalFunc_MDFRopeImpulse_C(bones[1], 1, 0.0f, 0.3f, 0.6f);
    EXPECT_FLOAT_EQ(rope->st_Swing.m_fTimeScale, 0.6f);
    EXPECT_EQ(rope->st_Swing.m_fRamp, 1.0f) << "no acceleration time: the ramp is whole";

    rope->st_Swing.m_fAngle = 0.3f;
    EXPECT_FLOAT_EQ(AI_EvalFunc_MDFRopeAngleGet_C(bones[1]), -0.3f) << "the X plane alone turns the sign";
    // Mirroring flips the sign a second time, so the stored 0.3 reads as 0.3 again instead of
    // -0.3.
    rope->ul_Flags |= MDF_C_Rope_Mirrored;
    EXPECT_FLOAT_EQ(AI_EvalFunc_MDFRopeAngleGet_C(bones[1]), 0.3f) << "mirrored on the X plane";

    EXPECT_EQ(AI_EvalFunc_MDFRopeInMotion_C(bones[1], 0.1f), 1) << "a rope not dropped is never settled";
    // The motion test can answer 0 only for a dropped rope, so the rope is grabbed and dropped
    // first.
    MDF_Rope_Grab(rope, bones[1], &alongX);
    MDF_Rope_Drop(rope);
    // With the previous position equal to the present one the point has not moved, which is below
    // the 0.1 limit. Shifting it by 0.5 below exceeds the limit and counts as motion.
    rope->dst_Points[1].st_PrevPos = bones[1]->pst_Matrices->T;
    EXPECT_EQ(AI_EvalFunc_MDFRopeInMotion_C(bones[1], 0.1f), 0);
    rope->dst_Points[1].st_PrevPos.x += 0.5f;
    EXPECT_EQ(AI_EvalFunc_MDFRopeInMotion_C(bones[1], 0.1f), 1);

    AI_EvalFunc_MDFRopeGet_C(bones[1]);
    EXPECT_EQ(rope->ul_Flags & MDF_C_Rope_Released, 0u) << "refreshed, the rope swings again";
}

// The reset is the drop: the swing stops and the rope is released, its hold
// and other bits kept, and the drop sound plays on the rope's object in the
// effects group with its handle kept for the settling.
TEST_F(RopeBuiltins, theResetDropsTheRopeWithItsSoundPlayingInTheEffectsGroup) {
    SoundBankRig sound;
    // The sound rig is started with the drop event before the reset, so the reset has something to
    // play.
    sound.Start({MDF_C_RopeSound_Drop});
    const MATH_tdst_Vector alongX{1, 0, 0};
    MDF_Rope_Grab(rope, bones[1], &alongX);
    // A running swing with a phase other than zero lets the checks tell stopping from starting
    // over: the started mark must clear while the phase stays 2.
    rope->st_Swing.m_bStarted = 1;
    rope->st_Swing.m_fPhase = 2.0f;
    // Both bits are set beforehand to show that the reset adds the released bit without clearing
    // the others.
    rope->ul_Flags |= MDF_C_Rope_Turning | MDF_C_Rope_Paused;
    AI_EvalFunc_MDFRopeReset_C(bones[1]);
    EXPECT_TRUE(rope->ul_Flags & MDF_C_Rope_Released);
    EXPECT_EQ(rope->st_Swing.m_bStarted, 0);
    EXPECT_EQ(rope->st_Swing.m_fPhase, 2.0f) << "stopped where it was, not set back";
    EXPECT_EQ(rope->ul_Flags & (MDF_C_Rope_Turning | MDF_C_Rope_Paused), MDF_C_Rope_Turning | MDF_C_Rope_Paused);
    EXPECT_EQ(rope->dst_Points[1].ul_Kind, MDF_C_RopeKind_Held) << "the held point falls as it is";
    const int handle = rope->l_SoundHandle;
    // An assertion that ends the test, because the lookups below make sense only with a valid
    // handle.
    ASSERT_GT(handle, 0) << "the handle is kept";
    EXPECT_TRUE(SNDITF_IsEventPlaying(handle));
    EXPECT_EQ(sound.Played(MDF_C_RopeSound_Drop), 1);
    EXPECT_EQ(SNDITF_GetLastGroupEvent(SNDITF_C_Effects), int(MDF_C_RopeSound_Drop));
    const SoundInstance *instance = SND_fn_pstFindInstanceSnd(handle);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->l_Group, SNDITF_GroupHandle[SNDITF_C_Effects]);
    // The sound belongs to the rope's top object, although the reset was called through a bone.
    EXPECT_EQ(instance->l_Object, SNDITF_ObjectKey(top));
    sound.Stop();
}

} // namespace

// The creature double: its time-factor ramps (an ended ramp gives its target
// at once, the next continues from there) and its start by a creature's
// message, the time factor taken from the creature's model or kept.
#include <gtest/gtest.h>

#include <vector>

#include "CreatureDoubleLayout.h"
#include "ai/AIinterp.h"
#include "ai/AIreference.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIobjflags.h"
#include "engine/OBJects/OBJmessages.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/animation/ANIbones.h"
#include "engine/animation/ANIstruct.h"
#include "logic/combat/CreatureDouble.h"
#include "logic/shared/AIModel.h"
#include "support/combat_arena.h"
#include "support/material_rig.h"
#include "tests/support/effect_holder.h"
#include "tests/engine/action_kits.h"

namespace {

using CD = SlotsCreatureDouble;

class CreatureDoubleTracks : public CombatArena {
protected:
    void SetUp() override {
        CombatArena::SetUp();
        // The bound function does nothing but report itself done. The tests need only its address,
        // to recognise it in track slot 2.
        playing = BindFunction(CreatureDouble_C_PlayingKey, [] { return AIModel_C_TrackDone; });
        creatureDouble = ModelObject<SlotsCreatureDouble>(0, {CreatureDouble_MessageTrack}, OBJ_C_IdentityFlag_Anims);
        std::vector<int> items(12, 1);
        ANI_ObjectAnim(creatureDouble)->pst_ActionKit = RootLineKit(items.data(), uint16_t(items.size()));
        AI_EvalFunc_ACTActionSet_C(creatureDouble, 0);
    }
    AI_tdst_Instance *Dbl() const { return Vars(creatureDouble); }
    // Fills one entry of the three parallel ramp arrays. It leaves mi_RampCount alone, so the
    // caller must set the count; the entry at count - 1 is the top, which runs first.
    void Ramp(int32_t i, float start, float duration, float target) {
        CD::af_RampStart(Dbl(), i) = start;
        CD::af_RampDuration(Dbl(), i) = duration;
        CD::af_RampTarget(Dbl(), i) = target;
    }
    // Returns the slot's value after the update, so a test can check one moment in a single
    // expression.
    float Update() {
        CreatureDouble_fn_UpdateTimeFactor(creatureDouble);
        return CD::mf_TimeFactor(Dbl());
    }
    // Sends the start message and runs one frame, in which the message track on slot 0 handles it.
    // The results can therefore be read as soon as this returns.
    void Start(OBJ_tdst_GameObject *sender, float factor, int32_t action) {
        AI_tdst_Message message{};
        message.st_Sender = Ref32::Of(sender);
        message.i_Id = 2;
        message.i_Int1 = 554;
        message.f_Float2 = factor;
        // The action number travels as a float in the first component of the vector.
        message.af_Vector1[0] = float(action);
        AI_EvalFunc_MSGSend_C(creatureDouble, &message);
        Frame();
    }
    // Runs one of the double's tracks on it, as its track would.
    void Run(int (*track)()) {
        // Tracks take no parameters and find their object through the current context, which lasts
        // until the end of this scope.
        ContextScope scope(creatureDouble);
        track();
    }
    AI_tdst_Function *playing = nullptr;
    OBJ_tdst_GameObject *creatureDouble = nullptr;
};

TEST_F(CreatureDoubleTracks, TheStartTakesItsBodyWithAMaterialOfItsOwnAndWaitsForMessages) {
    AI_tdst_Function *messages = BindFunction(CreatureDouble_C_MessageKey, [] { return AIModel_C_TrackDone; });
    // Action 5 and time factor 0.5 differ from what the start must set, 0 and 1, so the resets are
    // visible.
    AI_EvalFunc_ACTActionSet_C(creatureDouble, 5);
    AI_EvalFunc_OBJTimeFactorSet_C(creatureDouble, 0.5f);
    ResetTraces();
    // The first run comes before any skeleton exists: the body reference stays 0 and one trace is
    // written.
    Run(CreatureDouble_InitTrack);
    EXPECT_EQ(CD::mo_Body(Dbl()), 0u);
    EXPECT_EQ(Traces("CreatureDouble : no body entry"), 1);

    GiveSkeleton(creatureDouble, {3});
    OBJ_tdst_GameObject *body = ANI_FindSkeletonEntry(creatureDouble, 3);
    ASSERT_NE(body, nullptr);
    MultiMaterial *shared = GiveLayeredMaterial(body, 1, 1);
    // This extra reference keeps the shared material alive once the body lets go of it. The count
    // of 1 read below is this one, so it must be released only after that check.
    GRO_AddRef(shared); // held here as the creature it copies would
    Run(CreatureDouble_InitTrack);
    EXPECT_EQ(AIModel_ResolveRef(CD::mo_Body(Dbl())), body);
    EXPECT_NE(OBJ_pst_GetVisual(body)->pst_Material, shared) << "the body's material is its own";
    EXPECT_EQ(shared->st_Header.l_UseCount, 1) << "the shared one given back";
    GRO_Release(shared);
    // The count is still the 1 from the first run, so the second run found its body without
    // complaint.
    EXPECT_EQ(Traces("CreatureDouble : no body entry"), 1);
    EXPECT_FLOAT_EQ(AI_EvalFunc_OBJTimeFactorGet_C(creatureDouble), 1.0f);
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(creatureDouble), 0);
    EXPECT_EQ(Vars(creatureDouble)->apst_TrackFunction[0], messages);
}

TEST_F(CreatureDoubleTracks, TheRestartPlaysAgainFromActionZero) {
    AI_tdst_Function *messages = BindFunction(CreatureDouble_C_MessageKey, [] { return AIModel_C_TrackDone; });
    // Any action other than 0 would do here; it makes the return to 0 observable.
    AI_EvalFunc_ACTActionSet_C(creatureDouble, 5);
    Run(CreatureDouble_RestartTrack);
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(creatureDouble), 0);
    EXPECT_EQ(Vars(creatureDouble)->apst_TrackFunction[0], messages);
    EXPECT_EQ(Vars(creatureDouble)->apst_TrackFunction[2], playing);
}

// A double kept shown at its end takes its body again at the start and starts the body's effect at full weight.
TEST_F(CreatureDoubleTracks, AKeptDoubleStartsItsBodysEffect) {
    GiveSkeleton(creatureDouble, {3});
    OBJ_tdst_GameObject *body = ANI_FindSkeletonEntry(creatureDouble, 3);
    // A reference rather than a copy, so the checks after each start read the effect's present
    // values.
    const MDF_tdst_EffectDissolve &effect = GiveObjectEffect(body)->st_Dissolve;
    // This start, with mi_KeepShown not yet set, is the control: the same message later starts the
    // effect only because the flag has changed.
    Start(hero, 0.6f, 2);
    EXPECT_EQ(effect.ul_State, 0u) << "not kept: no effect";
    EXPECT_EQ(effect.f_Duration, 0.0f);
    CD::mi_KeepShown(Dbl()) = 1;
    Start(hero, 0.6f, 2);
    EXPECT_EQ(AIModel_ResolveRef(CD::mo_Body(Dbl())), body);
    EXPECT_EQ(effect.ul_State, 1u) << "the dissolve (action 0) started";
    EXPECT_FLOAT_EQ(effect.f_Duration, 1.0f) << "parameter 0";
}

TEST_F(CreatureDoubleTracks, AnEndedRampGivesItsTargetAtOnceAndTheNextContinuesFromThere) {
    Frame();
    const float now = AI_EvalFunc_TIMEGet_C();
    CD::mf_TimeFactor(Dbl()) = 1.0f;
    // The start of 0.0 is deliberately wrong: the update must replace it with the present time
    // while the top ramp runs, as checked below.
    Ramp(0, 0.0f, 1.0f, 0.2f); // below the top: held at its start while the top runs
    Ramp(1, now, 0.5f, 0.5f);  // the top
    CD::mi_RampCount(Dbl()) = 2;
    EXPECT_FLOAT_EQ(Update(), 1.0f) << "the top has just started";
    EXPECT_FLOAT_EQ(CD::af_RampStart(Dbl(), 0), now);
    // Update is not called during these frames, so the next call has to finish the top ramp and
    // carry on with the lower one: 0.5 + (0.2 - 0.5) * 0.5 = 0.35, with the count going from 2 to
    // 1.
    for (int i = 0; i < 5; ++i) Frame();
    // The top ended 0.5 s after now: its target at once, then half of the 1 s ramp below from there.
    EXPECT_NEAR(Update(), 0.5f + (0.2f - 0.5f) * 0.5f, 1e-4f);
    EXPECT_EQ(CD::mi_RampCount(Dbl()), 1);
    // The object's own time factor must follow the slot.
    EXPECT_NEAR(AI_EvalFunc_OBJTimeFactorGet_C(creatureDouble), CD::mf_TimeFactor(Dbl()), 1e-6f);
    // Six more frames take the lower ramp past its second half, which leaves its target 0.2 and no
    // ramps.
    for (int i = 0; i < 6; ++i) Frame();
    EXPECT_FLOAT_EQ(Update(), 0.2f);
    EXPECT_EQ(CD::mi_RampCount(Dbl()), 0);
}

TEST_F(CreatureDoubleTracks, ARampWithoutDurationEndsAtOnce) {
    Frame();
    CD::mf_TimeFactor(Dbl()) = 1.0f;
    // The ramp starts at the present time, so nothing has elapsed. It must end because its
    // duration is zero, not because time has passed.
    Ramp(0, AI_EvalFunc_TIMEGet_C(), 0.0f, 0.3f);
    CD::mi_RampCount(Dbl()) = 1;
    EXPECT_FLOAT_EQ(Update(), 0.3f);
    EXPECT_EQ(CD::mi_RampCount(Dbl()), 0);
}

TEST_F(CreatureDoubleTracks, AStartFromAnUnknownCreatureKeepsTheSecondFloat) {
    // Clears earlier traces so that the count of 1 below belongs to this start alone.
    ResetTraces();
    // The hero is not one of the creatures the double knows, so the message's 0.6 is kept. The
    // action and the playing track are still set.
    Start(hero, 0.6f, 7);
    EXPECT_FLOAT_EQ(CD::mf_TimeFactor(Dbl()), 0.6f);
    EXPECT_FLOAT_EQ(AI_EvalFunc_OBJTimeFactorGet_C(creatureDouble), 0.6f);
    EXPECT_EQ(Traces("CreatureDouble : the start message comes from an unknown creature"), 1);
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(creatureDouble), 7);
    EXPECT_EQ(Vars(creatureDouble)->apst_TrackFunction[2], playing);
}

TEST_F(CreatureDoubleTracks, AStartFromASoldierTakesItsTimeFactor) {
    OBJ_tdst_GameObject *soldier = Enemy({3.0f, 0.0f, 0.0f});
    // Writes the soldier's variable buffer directly, as float number 112, and so depends on the
    // layout of the soldier's model. 0.25 differs from the message's 0.6, which shows which of the
    // two was taken.
    reinterpret_cast<float *>(Vars(soldier)->pc_VarsBuffer)[112] = 0.25f;
    Start(soldier, 0.6f, 3);
    EXPECT_FLOAT_EQ(CD::mf_TimeFactor(Dbl()), 0.25f);
}

} // namespace

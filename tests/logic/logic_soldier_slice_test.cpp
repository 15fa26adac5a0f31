// The soldier cut through: the side of the cut, the split by side (shape
// sets, material layers, falling actions, bone values), the fall that ends
// on the dissolve or on the action's end, the slice beam's glow, the bone
// effect's parameters, the end of a dissolving death, the shape sets and
// the clean-up of the soldier's extra objects.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "VellManLayout.h"
#include "ai/builtins/AIparticles.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AImaterials.h"
#include "ai/builtins/AImodifiers.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjlife.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/animation/ANIstruct.h"
#include "logic/combat/VellManSlice.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/CombatActor.h"
#include "logic/shared/ModelStubs.h"
#include "logic/shared/WellKnown.h"
#include "support/blades_modifiers.h"
#include "support/combat_arena.h"
#include "support/effect_holder.h"
#include "support/material_rig.h"
#include "support/particle_holder.h"

namespace {

using VM = SlotsVellMan;

// SetUp builds the skeleton with this entry and then looks the pelvis up by the same number, so
// the two uses have to agree.
constexpr int32_t kPelvisEntry = 5;
// Shapes of the soldier's skeleton that its sets name: set 1 holds 40, set 3 holds 41.
constexpr int32_t kSideShape = 40, kTopShape = 41;

// The slice runs as a small state machine in mi_SliceStep. One call from step 0 chooses the side,
// makes the hidden duplicate and stops at 2; step 2 splits the soldier and goes to 3; step 3 waits
// for the fall to end and goes to 4; step 4 resets the soldier. Tests either walk through the
// steps with Run or write the step and its inputs by hand to enter in the middle.
class SoldierSlice : public CombatArena {
protected:
    void SetUp() override {
        CombatArena::SetUp();
        // A nonzero clock lets a stamped time be told from a field that was never written or was
        // cleared to 0.
        GameTime = 10.0f;
        soldier = Soldier({2.5f, 1.5f, 0.0f});
        vars = Vars(soldier);
        // The skeleton has to exist before the entry lookups below, which fetch the pelvis and
        // entry 2 from it.
        GiveSkeleton(soldier, {2, kPelvisEntry, 30, kSideShape, kTopShape});
        pelvis = AI_EvalFunc_FindEntry_C(soldier, kPelvisEntry);
        GiveBlades(pelvis, {0}, true); // the dissolve's key, off
        GiveBlades(pelvis, {3, 4, 5}); // wound keys, on
        VM::mo_Pelvis(vars) = AIModel_Ref(pelvis);
        VM::mo_SecondShape(vars) = AIModel_Ref(AI_EvalFunc_FindEntry_C(soldier, 2));
        // The first index is the slot within a set and the second is the set, so sets 1 and 3 each
        // get one shape in slot 0.
        VM::mi_ShapeSets(vars, 0, 1) = kSideShape;
        VM::mi_ShapeSets(vars, 0, 3) = kTopShape;
        VM::mo_SliceModel(vars) = AIModel_Ref(Template());
        effect = GiveObjectEffect(pelvis);
        // The split test reads layers 9, 11 and 12 of this material, and the dissolve test reads
        // layer 1.
        GiveLayeredMaterial(pelvis, 1, 13);
    }
    // VellMan_SliceTrack takes no argument and works on the object of the current context. The
    // scope makes the soldier that object for the length of one call.
    void Run() {
        ContextScope scope(soldier);
        VellMan_SliceTrack();
    }
    // Imitates the end of the current action by changing a single bit of the player's mode and
    // keeping the others. It can clear the bit too, which lets one test go back from a finished
    // action to a falling one.
    void Finish(bool finished) {
        uint16_t &mode = ANI_ActionPlayer(ANI_ObjectAnim(soldier))->uw_Mode;
        mode = finished ? uint16_t(mode | ACT_C_Mode_Finished) : uint16_t(mode & ~ACT_C_Mode_Finished);
    }
    static bool Hidden(const OBJ_tdst_GameObject *object) {
        return (object->ul_ControlFlags & OBJ_C_ControlFlag_ForceInvisible) != 0;
    }
    // A parameter of the pelvis's bone effect (its type-28 modifier).
    float Param(int32_t number) const { return MDF_ObjectEffect_ParamGet(effect, number); }
    OBJ_tdst_GameObject *Shape(int32_t entry) const { return AI_EvalFunc_FindEntry_C(soldier, entry); }
    // Counts are compared with 1 after AIModel_ResetStubs, so a test that loops has to reset the
    // stubs for each case.
    uint32_t Calls(const char *stub) const { return AIModel_FindStub(stub)->ul_Calls; }

    OBJ_tdst_GameObject *soldier = nullptr, *pelvis = nullptr;
    AI_tdst_Instance *vars = nullptr;
    MDF_tdst_ObjectEffectData *effect = nullptr;
};

TEST_F(SoldierSlice, TheSideComesFromABlowFromAboveOrFromThePushAgainstTheTargetLine) {
    struct Case {
        const char *what;
        int32_t action;
        float d;
        int32_t side;
    } const cases[] = {
        {"action 25 cuts from above", 25, 0.0f, 3},
        {"action 121 cuts from above", 121, 0.99f, 3},
        {"|d| exactly 0.866025 is a side cut", 0, 0.866025f, 2},
        {"-0.866025 the other side", 0, -0.866025f, 1},
        {"beyond: along the push", 0, 0.9f, 5},
        {"beyond the other way too", 0, -0.9f, 5},
        {"across", 0, 0.0f, 2},
        {"slightly against", 0, -0.1f, 1},
    };
    for (const Case &c : cases) {
        AIModel_ResetStubs();
        // The track has to start over for each case. A slice object left from the case before
        // would raise the error that the next test provokes on purpose.
        VM::mi_SliceStep(vars) = 0;
        VM::mo_SliceObject(vars) = 0;
        VM::mo_SliceBeam(vars) = 0;
        CombatActor::fn_SetAction(soldier, c.action);
        // The y part completes a unit vector: for d = 0.9 it is the root of 0.19, about 0.436.
        // With the sight along x, the dot product is d itself, so the row at the limit is compared
        // without rounding.
        VM::mv_PushDirection(vars) = {c.d, std::sqrt(1.0f - c.d * c.d), 0.0f};
        VM::mv_OtherSight(vars) = {1.0f, 0.0f, 0.0f};
        Run();
        EXPECT_EQ(VM::mi_BlockSide(vars), c.side) << c.what;
        // A single call passes through the first two steps and stops before the split.
        EXPECT_EQ(VM::mi_SliceStep(vars), 2) << c.what;
        EXPECT_EQ(VM::mi_BehaviourKind(vars), 64) << c.what;
        EXPECT_EQ(Calls("CombatMgr_fn_NoteSliced"), 1u) << c.what;
    }
}

// Key 4 is switched on explicitly first, so finding it off afterwards is the work of the start.
TEST_F(SoldierSlice, TheStartMakesAHiddenDuplicateAndSwitchesThePelvisKeysOff) {
    AI_EvalFunc_MDFType23KeyEnable_C(pelvis, 4, 1);
    Run();
    OBJ_tdst_GameObject *duplicate = AIModel_ResolveRef(VM::mo_SliceObject(vars));
    ASSERT_NE(duplicate, nullptr);
    EXPECT_TRUE(Hidden(duplicate));
    EXPECT_EQ(BladesOn(pelvis, 4), 0);

    ResetTraces();
    // The duplicate from the first run is still referenced. Going back to step 1 makes the track
    // try to create another, which must be traced.
    VM::mi_SliceStep(vars) = 1;
    Run();
    EXPECT_EQ(Traces("AI Error: The soldier already has a slice object"), 1);
}

TEST_F(SoldierSlice, TheSplitHidesEachHalfsShapesAndPlaysItsFallBySide) {
    struct Case {
        int32_t side;
        OBJ_tdst_GameObject *hidden;
        // The layers are those the split must switch off, and boneValue is the mask index it must
        // write into the pelvis's effect.
        int32_t action, layers[2], boneValue;
    };
    // Sides 1 and 2 share every result: shape 40 hidden, action 75, mask 2. Sides 3 and 5 both
    // hide shape 41 with mask 4 and differ only in the action, 76 against 74.
    const Case cases[] = {
        {1, Shape(kSideShape), 75, {11, 12}, 2},
        {2, Shape(kSideShape), 75, {11, 12}, 2},
        {3, Shape(kTopShape), 76, {11, 9}, 4},
        {5, Shape(kTopShape), 74, {11, 9}, 4},
    };
    // The cut's frame, mask and flags are written only with the bone effect on; the test without
    // it below finds them untouched.
    VM::mi_BoneEffect(vars) = 1;
    for (const Case &c : cases) {
        // Effect fields and both shapes go back to their starting state, so each expectation is
        // met by this case and not by the one before.
        effect->st_Dissolve.ul_State = effect->st_Dissolve.ul_MaskIndex = effect->st_Dissolve.ul_Flags = 0;
        effect->st_Dissolve.st_Placement.lType = 0;
        AI_EvalFunc_OBJHiddenSet_C(Shape(kSideShape), 0);
        AI_EvalFunc_OBJHiddenSet_C(Shape(kTopShape), 0);
        // Entering at step 2 lets the side be given directly, without a push vector and an action
        // that lead to it.
        VM::mi_SliceStep(vars) = 2;
        VM::mi_BlockSide(vars) = c.side;
        Run();
        EXPECT_TRUE(Hidden(c.hidden)) << "side " << c.side;
        // The opposite half must stay visible; hiding both would pass the check above but leave
        // nothing of the soldier to see.
        EXPECT_FALSE(Hidden(c.hidden == Shape(kSideShape) ? Shape(kTopShape) : Shape(kSideShape))) << c.side;
        EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(soldier), c.action) << "side " << c.side;
        for (int32_t layer : c.layers) {
            EXPECT_EQ(TestLayerActive(pelvis, 0, layer), 0) << "side " << c.side << " layer " << layer;
            // The layer is switched on again, because cases share layers: layer 11 occurs in all
            // four and has to be seen going off each time.
            AI_EvalFunc_MATLayerActiveSet_C(pelvis, 0, layer, 1);
        }
        // The cut: the effect's frame, its mask (the bone value), flag 2 and action 0.
        EXPECT_EQ(effect->st_Dissolve.ul_MaskIndex, uint32_t(c.boneValue)) << "side " << c.side;
        EXPECT_EQ(effect->st_Dissolve.st_Placement.lType, MATH_Ci_Translation | MATH_Ci_Rotation) << c.side;
        EXPECT_TRUE(effect->st_Dissolve.ul_Flags & MDF_C_Effect_NoPlacement) << "side " << c.side;
        EXPECT_EQ(effect->st_Dissolve.ul_State, 1u) << "the cut starts action 0";
        EXPECT_EQ(VM::mf_SliceTime(vars), GameTime);
        EXPECT_EQ(VM::mi_SliceStep(vars), 3);
    }
    ResetTraces();
    VM::mi_SliceStep(vars) = 2;
    // Side 4 matches no branch of the split. It must be traced, and the mask preset to 3 just
    // below has to come back as 0.
    VM::mi_BlockSide(vars) = 4;
    effect->st_Dissolve.ul_MaskIndex = 3;
    Run();
    EXPECT_EQ(Traces("AI Error: The soldier was cut from no known side"), 1);
    EXPECT_EQ(effect->st_Dissolve.ul_MaskIndex, 0u) << "bone value 0";
}

// With the bone effect the dissolve's progress decides: at 0.75 the effect is switched off and the
// soldier idles, and at 1.0 the step goes on to 4. A jump straight to 1.0 does both in one call.
// Without the bone effect only the finished bit of the action counts.
TEST_F(SoldierSlice, TheFallEndsOnTheDissolveOrOnTheActionsEnd) {
    struct Case {
        const char *what;
        int32_t boneEffect;
        float progress;
        bool finished;
        int32_t step, boneAfter;
        uint32_t idles;
    } const cases[] = {
        {"dissolving", 1, 0.5f, false, 3, 1, 0u},
        {"three quarters: stop and idle", 1, 0.75f, false, 3, 0, 1u},
        {"dissolved", 1, 1.0f, false, 4, 0, 1u},
        {"without the bone effect: on the action's end", 0, 0.0f, true, 4, 0, 0u},
        {"without the bone effect: falling", 0, 0.0f, false, 3, 0, 0u},
    };
    CombatActor::fn_SetAction(soldier, 75);
    for (const Case &c : cases) {
        AIModel_ResetStubs();
        // The count is used as the number of idle entries pushed, so it has to start each case at
        // 0.
        VM::mi_SlowCount(vars) = 0;
        VM::mi_SliceStep(vars) = 3;
        VM::mi_BoneEffect(vars) = c.boneEffect;
        effect->st_Dissolve.f_Duration = 1.0f; // the progress is elapsed / duration
        effect->st_Dissolve.f_Elapsed = c.progress;
        Finish(c.finished);
        Run();
        EXPECT_EQ(VM::mi_SliceStep(vars), c.step) << c.what;
        EXPECT_EQ(VM::mi_BoneEffect(vars), c.boneAfter) << c.what;
        EXPECT_EQ(uint32_t(VM::mi_SlowCount(vars)), c.idles) << c.what << ": stopped with one idle entry";
    }
    // The last case leaves the soldier falling at step 3, so the final step is set by hand.
    VM::mi_SliceStep(vars) = 4;
    Run();
    EXPECT_EQ(VM::mi_SpecialState(vars), 6) << "step 4 resets the soldier: it dies";
    EXPECT_FLOAT_EQ(VM::mf_DeathTime(vars), AI_EvalFunc_TIMEGet_C()) << "not at once: its body stays a while";
}

// Here the steps follow each other as in play. The push is at right angles to the sight, so d is
// 0, the side is 2 and the fall is action 75. The first run ends at step 2 and the second makes
// the split; nothing of it may reach the pelvis's effect.
TEST_F(SoldierSlice, WithoutTheBoneEffectTheSoldierStillSplitsAndFalls) {
    VM::mv_PushDirection(vars) = {0.0f, 1.0f, 0.0f};
    VM::mv_OtherSight(vars) = {1.0f, 0.0f, 0.0f};
    CombatActor::fn_SetAction(soldier, 0);
    Run();
    Run();
    OBJ_tdst_GameObject *duplicate = AIModel_ResolveRef(VM::mo_SliceObject(vars));
    ASSERT_NE(duplicate, nullptr);
    EXPECT_FALSE(Hidden(duplicate)) << "shown at the split";
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(soldier), 75);
    EXPECT_EQ(effect->st_Dissolve.st_Placement.lType, 0u) << "no cut frame";
    EXPECT_EQ(effect->st_Dissolve.ul_State, 0u);
    // The mode bit alone decides from here on, so it is cleared to show the wait at step 3 and
    // then set to show the way out.
    Finish(false);
    Run();
    EXPECT_EQ(VM::mi_SliceStep(vars), 3);
    Finish(true);
    Run();
    EXPECT_EQ(VM::mi_SliceStep(vars), 4);
}

// The beam is a shared object found through its key, and its glow is a function of the time since
// the start. Value 0 is the strength, 10 the intensity and 3 the width.
TEST_F(SoldierSlice, TheBeamGlowsForFortyFiveHundredthsOfASecondAndPeaksAtFour) {
    OBJ_tdst_GameObject *beam = Enemy({5.0f, 5.0f, 0.0f});
    GiveBlades(beam, {0}, true);
    // The start looks the beam up by this key, so the binding must be in place before the first
    // call.
    ASSERT_TRUE(AIModel_BindKey(VellMan_C_SliceBeamKey, AIModel_Ref(beam)));
    Enemy_fn_StartSliceBeam(soldier, 4);
    EXPECT_EQ(VM::mo_SliceBeam(vars), 0u) << "no beam for side 4";
    Enemy_fn_StartSliceBeam(soldier, 1);
    EXPECT_EQ(AIModel_ResolveRef(VM::mo_SliceBeam(vars)), beam);
    EXPECT_EQ(BladesOn(beam, 0), 1);
    EXPECT_FLOAT_EQ(BladesValue(beam, 0, 3), 0.2f);
    // The samples are offsets from this moment. Each update is given an absolute clock, so adding
    // up frame steps cannot shift them.
    const float start = GameTime;
    // The strength climbs to 4 over the samples. The intensity reaches 0.25 and falls back to 0
    // while the width grows from 0.2 to 0.7. At 0.35 s, for example, the strength is 3.5, the
    // intensity is down to 0.125 and the width is 0.45.
    struct Case {
        float x, strength, intensity, width;
    } const cases[] = {
        {0.075f, 1.0f, 0.125f, 0.2f}, {0.175f, 2.0f, 0.25f, 0.2f}, {0.25f, 2.5f, 0.25f, 0.2f},
        {0.35f, 3.5f, 0.125f, 0.45f}, {0.42f, 4.0f, 0.0f, 0.7f},   {0.449f, 4.0f, 0.0f, 0.7f},
    };
    for (const Case &c : cases) {
        GameTime = start + c.x;
        Enemy_fn_UpdateSliceBeam(soldier);
        EXPECT_NEAR(BladesValue(beam, 0, 0), c.strength, 1e-3f) << "at " << c.x;
        EXPECT_NEAR(BladesValue(beam, 0, 10), c.intensity, 1e-3f) << "at " << c.x;
        EXPECT_NEAR(BladesValue(beam, 0, 3), c.width, 1e-3f) << "at " << c.x;
    }
    // The last sample at 0.449 s still glows and this one at 0.451 s does not. The end is
    // bracketed on both sides, which avoids a comparison at exactly 0.45.
    GameTime = start + 0.451f;
    Enemy_fn_UpdateSliceBeam(soldier);
    EXPECT_EQ(BladesOn(beam, 0), 0);
    EXPECT_EQ(VM::mf_SliceBeamTime(vars), 0.0f);

    ResetTraces();
    // Ending the glow switched the key off but did not release the reference, so a new start
    // traces the error. The error is no refusal: the beam is taken all the same.
    Enemy_fn_StartSliceBeam(soldier, 3);
    EXPECT_EQ(Traces("AI Error: Slice Beam already used"), 1);
    EXPECT_EQ(AIModel_ResolveRef(VM::mo_SliceBeam(vars)), beam) << "taken again";
}

// The reach is x less the bone's length and base: 10.2 - 1 - 2 = 7.2. For x = 2 it would be -1,
// which the plain setter raises to 0 and the signed one keeps.
TEST_F(SoldierSlice, TheBoneRangeIsClampedSignedOrClearedAndNeedsTheEffectAndABone) {
    VM::mf_BoneLength(vars) = 1.0f;
    VM::mf_BoneBase(vars) = 2.0f;
    struct Case {
        const char *what;
        // The clearing procedure takes no distance, so a lambda without captures adapts it to this
        // pointer type and drops the float.
        void (*set)(OBJ_tdst_GameObject *, OBJ_tdst_GameObject *, float);
        float x, length, reach, base;
    } const cases[] = {
        {"past the bone", Enemy_fn_SetBoneParams, 10.2f, 1.0f, 7.2f, 2.0f},
        {"short of it: not below 0", Enemy_fn_SetBoneParams, 2.0f, 1.0f, 0.0f, 2.0f},
        {"signed: below 0", Enemy_fn_SetBoneParamsSigned, 2.0f, 1.0f, -1.0f, 2.0f},
        {"cleared", [](OBJ_tdst_GameObject *s, OBJ_tdst_GameObject *o, float) { Enemy_fn_ClearBoneParams(s, o); },
         0.0f, 0.0f, 0.0f, 2.0f},
    };
    // The order of the rows matters. The clear comes after a row that left 1 and -1, so its zeros
    // are new, and the checks at the end of the test rely on those zeros still being there.
    // Clearing leaves the base in parameter 4.
    VM::mi_BoneEffect(vars) = 1;
    for (const Case &c : cases) {
        c.set(soldier, pelvis, c.x);
        EXPECT_NEAR(Param(2), c.length, 1e-5f) << c.what;
        EXPECT_NEAR(Param(3), c.reach, 1e-5f) << c.what;
        EXPECT_NEAR(Param(4), c.base, 1e-5f) << c.what;
    }
    ResetTraces();
    // With the effect on, a null bone is reported by a trace instead of being used.
    Enemy_fn_SetBoneParams(soldier, nullptr, 5.0f);
    EXPECT_EQ(Traces("AI Error: Invalid Bone"), 1);
    // The effect is tested before the bone: with it off, the null call is silent as well. The
    // traces are not reset in between, so the count stays at the 1 from above.
    VM::mi_BoneEffect(vars) = 0;
    Enemy_fn_SetBoneParams(soldier, pelvis, 5.0f);
    Enemy_fn_SetBoneParams(soldier, nullptr, 5.0f);
    EXPECT_EQ(Param(2), 0.0f) << "without the effect nothing is set";
    EXPECT_EQ(Param(3), 0.0f) << "without the effect nothing is set";
    EXPECT_EQ(Traces("AI Error: Invalid Bone"), 1) << "nor traced";
}

// Two switches are checked apart from each other. Wounds on with the bone effect off may touch
// only the wound keys; wounds off with the bone effect on may touch only the effect, its key and
// the bone layer.
TEST_F(SoldierSlice, TheDissolveSwitchesTheWoundKeysOffAndPreparesTheBones) {
    ASSERT_TRUE(AI_EvalFunc_OBJIdentityFlagsTest_C(soldier, OBJ_C_IdentityFlag_ExtendedObject));
    VM::mi_WoundsEnabled(vars) = 1;
    // The range includes both ends: 3, 4 and 5 go off, and key 6 is given below to show where it
    // stops.
    VM::mi_DissolveKeyFirst(vars) = 3;
    VM::mi_DissolveKeyLast(vars) = 5;
    VM::mf_BoneLength(vars) = 1.0f;
    VM::mf_BoneBase(vars) = 2.0f;
    // The soldier stands in for the bone here and gets an effect of its own, in which any
    // parameter written by mistake would show.
    const MDF_tdst_ObjectEffectData *own = GiveObjectEffect(soldier);
    GiveBlades(soldier, {3, 4, 5, 6});
    Enemy_fn_StartBoneDissolve(soldier, soldier);
    for (int32_t key : {3, 4, 5}) EXPECT_EQ(BladesOn(soldier, key), 0) << key;
    EXPECT_EQ(BladesOn(soldier, 6), 1) << "past the last dissolve key";
    EXPECT_EQ(own->st_Dissolve.f_Duration, 0.0f) << "no bone effect: no parameters";
    EXPECT_EQ(own->st_Dissolve.ul_Flags, 0u);

    VM::mi_WoundsEnabled(vars) = 0;
    VM::mi_BoneEffect(vars) = 1;
    // The layer is switched off first, so finding it on at the end is the work of the dissolve.
    AI_EvalFunc_MATLayerActiveSet_C(pelvis, 0, 1, 0);
    Enemy_fn_StartBoneDissolve(soldier, pelvis);
    // Key 3 was on since SetUp and stays on, while key 0 was given off and is now on.
    EXPECT_EQ(BladesOn(pelvis, 3), 1) << "the wound keys only with wounds";
    EXPECT_EQ(BladesOn(pelvis, 0), 1);
    EXPECT_FLOAT_EQ(Param(0), 0.5f);
    EXPECT_FLOAT_EQ(Param(11), 2.5f);
    // Parameter 9 is drawn at random, so only its range from 0 to 2 can be checked.
    const float random = Param(9);
    EXPECT_TRUE(random >= 0.0f && random <= 2.0f) << random;
    // The dissolve starts from a distance of 10.2, which gives 10.2 - 1 - 2 = 7.2 as in the range
    // test.
    EXPECT_NEAR(Param(3), 7.2f, 1e-5f) << "the range for 10.2";
    EXPECT_TRUE(effect->st_Dissolve.ul_Flags & MDF_C_Effect_AlphaThreshold) << "flag 0";
    EXPECT_EQ(TestLayerActive(pelvis, 0, 1), 1) << "the bone texture shows";
}

// Only a dissolve value above 0 starts the effect and changes its target. The weapon glow, the
// life and the reserve points are reset in both cases.
TEST_F(SoldierSlice, ADissolvingDeathEndsOnThePelvisAndLeavesNoLife) {
    for (const float dissolve : {1.0f, 0.0f}) {
        AIModel_ResetStubs();
        effect->st_Dissolve.ul_State = 0;
        // A target that is not null at the start makes the null afterwards a visible write, and
        // its survival in the second case a sign that nothing was written.
        effect->st_Dissolve.pst_Target = soldier; // the end points it at the hero's second weapon: none here
        VM::mf_DissolveDeath(vars) = dissolve;
        VM::mi_BoneEffect(vars) = 1;
        VM::mi_Life(vars) = 4;
        VM::mi_ReservePoints(vars) = 2;
        VM::mi_WeaponGlowEnabled(vars) = 1;
        VM::mi_WeaponGlowMode(vars, 0) = 0;
        Enemy_fn_EndDissolve(soldier);
        EXPECT_EQ(effect->st_Dissolve.ul_State, dissolve > 0.0f ? 1u : 0u);
        EXPECT_EQ(effect->st_Dissolve.pst_Target, dissolve > 0.0f ? nullptr : soldier);
        EXPECT_EQ(VM::mi_WeaponGlowMode(vars, 0), 2) << "the weapons' glow reset";
        EXPECT_EQ(VM::mi_Life(vars), 0);
        EXPECT_EQ(VM::mi_ReservePoints(vars), 0);
    }
}

// The table mixes a shape, an unused slot (-1), an entry the skeleton does not have (99) and
// another shape. The -1 is passed over silently and 99 is traced once. The valid shape after them
// shows that neither stops the loop.
TEST_F(SoldierSlice, ShapesShareTheMaterialAndSetsHideThemWithTracesForWhatIsMissing) {
    VM::mi_ShapeTable(vars, 0) = kSideShape;
    VM::mi_ShapeTable(vars, 1) = -1;
    VM::mi_ShapeTable(vars, 2) = 99;
    VM::mi_ShapeTable(vars, 3) = kTopShape;
    // Each shape first gets a material of its own; equal pointers afterwards can then only come
    // from the sharing.
    for (int32_t entry : {kSideShape, kTopShape}) GiveLayeredMaterial(Shape(entry), 1, 1);
    ResetTraces();
    Enemy_fn_ShareShapeMaterial(soldier, soldier, pelvis);
    for (int32_t entry : {kSideShape, kTopShape})
        EXPECT_EQ(OBJ_pst_GetVisual(Shape(entry))->pst_Material, OBJ_pst_GetVisual(pelvis)->pst_Material) << entry;
    EXPECT_EQ(Traces("AI Error: The Shape doed not owned the channel wanted"), 1) << "entry 99";

    // A bad set number and a null source have separate traces. The null row uses the valid set 1,
    // so the source is the only thing wrong with it.
    struct Case {
        int32_t set;
        OBJ_tdst_GameObject *source;
        const char *trace;
    } const cases[] = {
        {6, soldier, "AI Error: Invalid Shape Selection"},
        {-1, soldier, "AI Error: Invalid Shape Selection"},
        {1, nullptr, "AI Error: Invalid Source Object"},
    };
    for (const Case &c : cases) {
        ResetTraces();
        Enemy_fn_HideShapeSet(soldier, c.set, c.source);
        EXPECT_EQ(Traces(c.trace), 1) << c.set;
    }
    // Shape 40 belongs to set 1, so this also shows that the call with the null source hid
    // nothing.
    EXPECT_FALSE(Hidden(Shape(kSideShape)));
    // The missing entry goes into the second slot of set 1. It is traced, but the shape in the
    // first slot must be hidden all the same.
    VM::mi_ShapeSets(vars, 1, 1) = 99;
    ResetTraces();
    Enemy_fn_HideShapeSet(soldier, 1, soldier);
    EXPECT_TRUE(Hidden(Shape(kSideShape)));
    EXPECT_FALSE(Hidden(Shape(kTopShape)));
    EXPECT_EQ(Traces("AI Error: The Shape doed not owned the channel wanted"), 1);
}

TEST_F(SoldierSlice, TheResetDestroysTheExtraObjectsAndLeavesNoLife) {
    OBJ_tdst_GameObject *spawned = Enemy({6.0f, 6.0f, 0.0f});
    // This local object hides the fixture's member of the same name, which is the pelvis's effect
    // data.
    OBJ_tdst_GameObject *effect = Enemy({7.0f, 6.0f, 0.0f});
    OBJ_tdst_GameObject *slice = Enemy({8.0f, 6.0f, 0.0f});
    VM::mo_SpawnedObject(vars) = AIModel_Ref(spawned);
    VM::mo_EffectObject(vars) = AIModel_Ref(effect);
    // Two fields refer to the same object here. Both references must be cleared, since either one
    // left over would name a destroyed object.
    VM::mo_SliceObject(vars) = AIModel_Ref(slice);
    VM::mo_SliceBones(vars) = AIModel_Ref(slice);
    VM::mi_Life(vars) = 3;
    VM::mi_ReservePoints(vars) = 1;
    Enemy_fn_DestroyExtraObjects(soldier);
    for (OBJ_tdst_GameObject *object : {spawned, effect, slice}) EXPECT_TRUE(AI_WasDestroyed(object));
    EXPECT_EQ(VM::mo_SpawnedObject(vars) + VM::mo_EffectObject(vars) + VM::mo_SliceObject(vars), 0u);
    EXPECT_EQ(VM::mo_SliceBones(vars), 0u);
    EXPECT_EQ(VM::mi_Life(vars), 0);
    EXPECT_EQ(VM::mi_ReservePoints(vars), 0);
}

TEST_F(SoldierSlice, HidingTheEffectObjectsStopsItsFollowerAndParticles) {
    OBJ_tdst_GameObject *effect = Enemy({7.0f, 6.0f, 0.0f});
    // Each entry has its own treatment: 1 and 2 are hidden, 2 also gets three values of its key
    // set to 0, and 3 holds the particle generator whose flag is set.
    GiveSkeleton(effect, {1, 2, 3});
    GiveParticleGenerator(AI_EvalFunc_FindEntry_C(effect, 3));
    OBJ_tdst_GameObject *follow = Enemy({8.0f, 6.0f, 0.0f});
    VM::mo_EffectObject(vars) = AIModel_Ref(effect);
    VM::mo_FollowObject(vars) = AIModel_Ref(follow);
    OBJ_tdst_GameObject *second = AI_EvalFunc_FindEntry_C(effect, 2);
    GiveBlades(second, {0});
    // Value 10 starts at 1, so its zero below has to be written by the call.
    AI_EvalFunc_MDFType23ParamSet_C(second, 0, 10, 1.0f);
    Enemy_fn_HideEffectObjects(soldier);
    EXPECT_TRUE(Hidden(AI_EvalFunc_FindEntry_C(effect, 1)));
    EXPECT_TRUE(Hidden(second));
    for (int32_t number : {10, 0, 3}) EXPECT_EQ(BladesValue(second, 0, number), 0.0f) << number;
    EXPECT_NE(AI_EvalFunc_GFXParticleFlagsGet_C(AI_EvalFunc_FindEntry_C(effect, 3)) & 0x40000, 0);
    const AI_tdst_Message *message = AI_EvalFunc_MSGGetLast_C(follow);
    // The message is dereferenced next, so a missing one has to stop the test here.
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->i_Id, 111);
}

} // namespace

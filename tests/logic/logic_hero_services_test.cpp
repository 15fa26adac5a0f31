// The hero's service procedures: the controls switch and its pad reset,
// placement (zero vectors leave the hero where he stands and as he faces, a
// rope hold lets go of the rope), the checkpoint reset's effect and glow
// ends, and the global progress bits.
#include "CombatMgrLayout.h"
#include "GlobalStateLayout.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AImaterials.h"
#include "ai/builtins/AIparticles.h"
#include "base/memory/address32.h"
#include "engine/animation/ANIstruct.h"
#include "engine/modifiers/MDFrope.h"
#include "logic/hero/Vantor.h"
#include "logic/hero/VantorCombat.h"
#include "logic/hero/VantorShared.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "logic/shared/WellKnown.h"
#include "support/hero_test_world.h"
#include "support/particle_holder.h"
#include "support/rope_rig.h"
#include "support/world_effects.h"

namespace hero_services_test {

using HV = SlotsVantor;

// The body does not matter to these tests, which only compare the function bound in the track
// slot.
int MovementTrack() { return AIModel_C_TrackDone; }

class HeroServices : public HeroTestWorld {
  protected:
    void SetUp() override {
        HeroTestWorld::SetUp();
        GameTime = 20.0f;
        // Code that sends the hero back to ground movement looks the track up by this key, so
        // finding this pointer in slot 2 proves the return.
        movement = BindFunction(0xbb000013, MovementTrack);
        // Neither the position nor the sight is zero, so a zero vector wrongly applied would show.
        PlaceHero({1.0f, 2.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    }
    AI_tdst_Function *Track2() const { return Vars()->apst_TrackFunction[2]; }
    AI_tdst_Function *movement = nullptr;
};

TEST_F(HeroServices, enablingTheControlsResetsThePadStateDisablingKeepsIt) {
    for (int32_t on : {0, 1}) {
        SCOPED_TRACE(on);
        // The switch starts at the opposite value, so the call has to change it in both rounds.
        HV::b_ControlsEnabled(Vars()) = 1 - on;
        HV::v_Stick(Vars()) = {0.5f, 0.5f, 0.0f};
        // The old stamp of 1 differs from the game time of 20, which tells a kept stamp from a new
        // one.
        HV::f_PadResetTime(Vars()) = 1.0f;
        Vantor_fn_EnableControls(hero, on);
        EXPECT_EQ(HV::b_ControlsEnabled(Vars()), on);
        EXPECT_EQ(HV::v_Stick(Vars()).x, on ? 0.0f : 0.5f);
        EXPECT_EQ(HV::f_PadResetTime(Vars()), on ? GameTime : 1.0f);
    }
}

TEST_F(HeroServices, placementWithZeroVectorsMovesAndTurnsNothingButReturnsToMovement) {
    OBJ_tdst_GameObject *father = NativeObject({});
    // Being carried makes the difference visible: a placement without a position keeps the father,
    // one with a position detaches from him.
    AI_EvalFunc_OBJHierarchyAttach_C(hero, father);
    const MATH_tdst_Vector before = Vantor::Position(hero), sight = Vantor::Sight(hero);
    const MATH_tdst_Vector zero{0.0f, 0.0f, 0.0f};
    // The pointers are valid and only the vectors are zero; zero means nothing given, yet the
    // track and the behaviour class are still set to movement.
    Vantor_fn_ApplyPlacement(hero, &zero, &zero);
    EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(hero), father) << "no position: still carried";
    EXPECT_FLOAT_EQ(Vantor::Position(hero).x, before.x);
    EXPECT_FLOAT_EQ(Vantor::Position(hero).y, before.y);
    EXPECT_FLOAT_EQ(Vantor::Sight(hero).y, sight.y);
    EXPECT_EQ(Track2(), movement);
    EXPECT_EQ(HV::mi_BhvClass(Vars()), 3);

    ANI_tdst_Anim *anim = ANI_ObjectAnim(hero);
    ASSERT_NE(anim, nullptr);
    // The flag set here must be gone afterwards and 0x08 set in its place, hence the exact
    // comparison below.
    anim->st_RefBlock.ul_Flags = 0x40;
    // The facing has a height on purpose. Dropping z first gives (3, 0, 0) and so (1, 0, 0);
    // normalising it as it stands would give (0.6, 0, 0.8).
    const MATH_tdst_Vector at{5.0f, -3.0f, 2.0f}, facing{3.0f, 0.0f, 4.0f};
    Vantor_fn_ApplyPlacement(hero, &at, &facing);
    EXPECT_EQ(anim->st_RefBlock.ul_Flags, 0x08u) << "the reference to recompute, its blend ended";
    EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(hero), nullptr) << "placed: detached";
    EXPECT_FLOAT_EQ(Vantor::Position(hero).x, 5.0f);
    EXPECT_FLOAT_EQ(Vantor::Position(hero).z, 2.0f);
    const MATH_tdst_Vector s = Vantor::Sight(hero);
    EXPECT_NEAR(s.x, 1.0f, 1e-5f) << "the sight made horizontal";
    EXPECT_NEAR(s.z, 0.0f, 1e-5f);
    // Both the target and the start of the sight blend take the new sight, so no older direction
    // is left in either.
    EXPECT_NEAR(HV::v_TargetSight(Vars()).x, 1.0f, 1e-5f);
    EXPECT_NEAR(HV::v_BlendStartSight(Vars()).x, 1.0f, 1e-5f);
}

// Mode 9 is what counts as being on a line, and state 1092 within it as holding a rope. State 1090
// clears the references but leaves the rope alone, and 1092 in mode 3 does nothing.
TEST_F(HeroServices, placementOnALineLetsGoAndDropsAndRefreshesOnlyAHeldRope) {
    const struct {
        int32_t mode, state;
        bool reset, cleared;
    } cases[] = {{9, 1092, true, true}, {9, 1090, false, true}, {3, 1092, false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.state);
        // Fresh objects each round keep the rope changed by one case out of the next.
        OBJ_tdst_GameObject *top = NativeObject({}), *bone = NativeObject({}), *held = NativeObject({});
        MDF_tdst_RopeData *rope = RigRope(top, {bone}, 4.0f);
        // The released flag and the started swing are set beforehand, so that the drop and the
        // refresh each have something to clear.
        rope->ul_Flags |= MDF_C_Rope_Released;
        rope->st_Swing.m_bStarted = 1;
        HV::mi_BhvClass(Vars()) = c.mode;
        HV::i_BehaviourState(Vars()) = c.state;
        // The line owner is a bone of the rope and not its top, so the rope has to be found from
        // the bone.
        HV::o_LineOwner(Vars()) = Ref32::Of(bone).ul_Word;
        HV::o_LinkedObject(Vars()) = Ref32::Of(held).ul_Word;
        // Null pointers are accepted here and mean no position and no sight, as zero vectors do.
        Vantor_fn_ApplyPlacement(hero, nullptr, nullptr);
        EXPECT_EQ(rope->st_Swing.m_bStarted == 0, c.reset) << "the held rope dropped: its swing stops";
        EXPECT_EQ((rope->ul_Flags & MDF_C_Rope_Released) == 0, c.reset) << "then refreshed, it swings again";
        EXPECT_EQ(HV::o_LineOwner(Vars()) == 0, c.cleared);
        EXPECT_EQ(HV::o_LinkedObject(Vars()) == 0, c.cleared);
    }
}

TEST_F(HeroServices, theCheckpointResetEndsTheTimePowerEffectAndTheGlow) {
    OBJ_tdst_GameObject *marker = NativeObject({}), *emitter = NativeObject({}), *father = NativeObject({});
    AIModel_BindKey(0xbb0000dd, Ref32::Of(marker).ul_Word);
    // The emitter needs a generator, since its particle flags are read back after the reset.
    GiveParticleGenerator(emitter);
    AIModel_BindKey(0x2e005825, Ref32::Of(emitter).ul_Word);
    AI_EvalFunc_OBJHierarchyAttach_C(hero, father);
    const int32_t effect = AI_EvalFunc_GFXEffectCreateAuto_C(nullptr, 26);
    ASSERT_GE(effect, 1024);
    HV::h_TimePowerEffect(Vars()) = effect;
    // The glow, highlight and push values start non-zero, so each zero found after the reset was
    // written by it.
    HV::f_GlowLevel(Vars()) = 0.7f;
    HV::f_GlowTimer(Vars()) = 2.0f;
    HV::i_HighlightState(Vars()) = 2;
    HV::b_PushForced(Vars()) = 1;
    HV::o_LinkedObject(Vars()) = Ref32::Of(father).ul_Word;
    HV::i_Var1788(Vars()) = 0;
    AIModel_ResetStubs();
    Vantor_fn_Reset(hero);
    EXPECT_EQ(WorldScreenCommand(effect), 2) << "the effect ends";
    EXPECT_EQ(HV::h_TimePowerEffect(Vars()), -1);
    EXPECT_EQ(HV::f_GlowLevel(Vars()), 0.0f);
    EXPECT_EQ(HV::f_GlowTimer(Vars()), 0.0f);
    EXPECT_EQ(HV::i_HighlightState(Vars()), 0) << "the highlight off at once";
    // The bit 0x40000 is set, not cleared, when the particles are off.
    EXPECT_NE(AI_EvalFunc_GFXParticleFlagsGet_C(emitter) & 0x40000, 0) << "the drink particles off";
    EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(hero), nullptr);
    EXPECT_EQ(HV::b_PushForced(Vars()), 0);
    EXPECT_EQ(HV::o_LinkedObject(Vars()), 0u);
    EXPECT_EQ(HV::i_Var1788(Vars()), 1);
    EXPECT_EQ(Track2(), movement);

    // The recorded command is wiped because the handle is now -1: if the second reset still ended
    // an effect, the old record would hide it.
    WorldScreenCommandClear(effect);
    Vantor_fn_ResetForCheckpoint(hero);
    EXPECT_EQ(WorldScreenCommand(effect), 0) << "no effect running: none ended";
}

TEST_F(HeroServices, progressBitKindsSetOneTwoOrFourAndOthersNothing) {
    int32_t &bits = SlotsGlobalState::mi_ProgressBits(AI_InstanceOf(globalState));
    const struct {
        int32_t kind, bits;
    } cases[] = {{0, 1}, {1, 2}, {2, 4}, {3, 0}, {-1, 0}};
    // The bits start from 0x10 each round to show that others are kept: kind 2 gives 0x14. Kind 3
    // must add nothing, where a plain shift by the kind would add 8.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        bits = 0x10;
        Vantor_fn_SetGlobalProgressBit(hero, c.kind);
        EXPECT_EQ(bits, 0x10 | c.bits);
    }
}

TEST_F(HeroServices, theActorTimeStampIsTheCombatManagersEngagementStamp) {
    OBJ_tdst_GameObject *manager = ModelObject<SlotsCombatMgr>(0), *actor = NativeObject({});
    AI_tdst_Instance *m = AI_InstanceOf(manager);
    // The actor sits in target slot 1, not 0, so the stamp has to go to the slot that holds him.
    SlotsCombatMgr::mt_Targets(m, 1) = AIModel_Ref(actor);
    const MATH_tdst_Vector at{0.0f, 0.0f, 0.0f}, near{9.9f, 0.0f, 0.0f}, far{10.1f, 0.0f, 0.0f};
    AI_EvalFunc_OBJPosSet_C(actor, &at);
    // The far point comes first, while the stamp is still 0; after the near one a wrongly written
    // stamp would look the same.
    Vantor_fn_StampActorTime(manager, actor, &far);
    EXPECT_EQ(SlotsCombatMgr::mt_EngageTime(m, 1), 0.0f) << "beyond 10 m";
    Vantor_fn_StampActorTime(manager, actor, &near);
    EXPECT_EQ(SlotsCombatMgr::mt_EngageTime(m, 1), GameTime);
}

TEST_F(HeroServices, theWord463IsTheSwordKind) {
    int32_t answer = -1;
    HV::mi_SwordKind(Vars()) = 2;
    Vantor_fn_GetWord463(hero, &answer);
    EXPECT_EQ(answer, 2);
}

TEST_F(HeroServices, aMissingHeroIsANeutralCall) {
    // Each answer is set to 7 before its call, so a 0 afterwards was really written and not left
    // over.
    int32_t answer = 7;
    Vantor_fn_GetWord463(nullptr, &answer);
    EXPECT_EQ(answer, 0);
    answer = 7;
    MATH_tdst_Vector point{1.0f, 1.0f, 1.0f};
    Vantor_fn_EnableControls(nullptr, 1);
    Vantor_fn_ApplyPlacement(nullptr, &point, &point);
    Vantor_fn_Reset(nullptr);
    // Kind 0 would set bit 1 for a real hero, so the progress bits staying at 0 below show that
    // nothing was written.
    Vantor_fn_SetGlobalProgressBit(nullptr, 0);
    Vantor_fn_ResetBlendState(nullptr, 0);
    Vantor_fn_SetVisible(nullptr, 0);
    EXPECT_EQ(SlotsGlobalState::mi_ProgressBits(AI_InstanceOf(globalState)), 0);
    Vantor_fn_CanTakeSpecialView(nullptr, &answer);
    EXPECT_EQ(answer, 0);
    answer = 7;
    Vantor_fn_CanRecentre(nullptr, &answer);
    EXPECT_EQ(answer, 0);
    answer = 7;
    Vantor_fn_AlignToCameraSight(nullptr, &answer, &point);
    EXPECT_EQ(answer, 0);
    // The point is an output here: without a hero it is overwritten with zero instead of keeping
    // its old value.
    Vantor_fn_GetReferencePoint(nullptr, &point);
    EXPECT_EQ(point.x, 0.0f);
}

} // namespace hero_services_test

// The hero's weapon switches and combat bookkeeping on the hero test world's
// three weapon collision and effect objects.
#include <gtest/gtest.h>

#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AImodifier_builtins.h"
#include "logic/hero/Vantor.h"
#include "logic/hero/VantorCombat.h"
#include "logic/shared/AIModel.h"
#include "sdk/INOut/INOjoystick.h"
#include "support/hero_test_world.h"

namespace {

using HV = SlotsVantor;

// Calls the hero's weapon and combat functions directly and reads the outcome from the hero's
// variable slots, the blade objects' flags and the trails on the effect objects. No frame is run
// here: the game time and the button mask are written by hand before a call. Within a test the
// steps build on one another, since each starts from the slots and flags that the one before it
// left.
class HeroWeapons : public HeroTestWorld {};

TEST_F(HeroWeapons, activationSetsTheBladeFlagAndTheEntryOfTheChosenWeapons) {
    Vantor_fn_SetWeaponActivation(hero, 1, 1);
    EXPECT_EQ(BladeFlags(1) & 8, 8);
    EXPECT_EQ(HV::mt_WeaponActive(Vars(), 1), 1);
    EXPECT_EQ(BladeFlags(0) & 8, 0) << "only the chosen weapon";
    EXPECT_EQ(HV::mt_WeaponActive(Vars(), 0), 0);

    // Index -1 stands for all three weapons. The loop asserts the set bits first, because the
    // clearing below would prove nothing on bits that were never set.
    Vantor_fn_SetWeaponActivation(hero, -1, 1);
    for (int n = 0; n < 3; ++n) ASSERT_EQ(BladeFlags(n) & 8, 8) << n;
    Vantor_fn_SetWeaponActivation(hero, -1, 0);
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(BladeFlags(n) & 8, 0) << "all three cleared, weapon " << n;
        EXPECT_EQ(HV::mt_WeaponActive(Vars(), n), 0) << n;
    }

    // The -1 call above left bit 8 clear on every blade, so a set bit after this activation could
    // only come from the call reaching an object without its reference.
    HV::mt_WeaponCob(Vars(), 2) = 0;
    Vantor_fn_SetWeaponActivation(hero, 2, 1);
    EXPECT_EQ(HV::mt_WeaponActive(Vars(), 2), 1) << "no object: the entry alone";
    EXPECT_EQ(BladeFlags(2) & 8, 0);

    // Accepted indexes run from -1 to 2, so 3 and -2 lie just outside at either end. Each call
    // adds one trace, and the text expected after the modifiers call is the one naming
    // fn_SetWeaponActivation.
    const uint32_t traces = AIModel_gul_TraceCount;
    Vantor_fn_SetWeaponActivation(hero, 3, 1);
    Vantor_fn_SetWeaponModifiers(hero, -2, 1);
    EXPECT_EQ(AIModel_gul_TraceCount, traces + 2);
    EXPECT_STREQ(AIModel_LastTrace(), "Vantor->fn_SetWeaponActivation : Invalid weapon index.");
}

TEST_F(HeroWeapons, modifiersSwitchTheTrailsOfIdentifierZeroOnly) {
    Vantor_fn_SetWeaponModifiers(hero, 0, 1);
    EXPECT_TRUE(TrailOn(0));
    EXPECT_FALSE(TrailOn(1));
    Vantor_fn_SetWeaponModifiers(hero, -1, 1);
    EXPECT_TRUE(TrailOn(1) && TrailOn(2));
    Vantor_fn_SetWeaponModifiers(hero, -1, 0);
    EXPECT_FALSE(TrailOn(0) || TrailOn(1) || TrailOn(2));

    // Another identifier is left alone by the hero but reached by the built-in's -1.
    auto *trail = static_cast<MDF_tdst_TrailData *>(static_cast<MDF_tdst_Modifier *>(weaponFx[0]->pst_Extended->pst_Modifiers)->p_Data);
    // The casts take the first modifier on the effect object to be the trail. If the fixture put
    // another modifier first, this write would land in that one's data.
    trail->ul_Identifier = 4;
    Vantor_fn_SetWeaponModifiers(hero, 0, 1);
    EXPECT_FALSE(TrailOn(0));
    AI_EvalFunc_MDFType9Enable_C(weaponFx[0], -1, 1);
    EXPECT_TRUE(TrailOn(0));
    // A null object only has to be survived; there is no result to compare.
    AI_EvalFunc_MDFType9Enable_C(nullptr, -1, 1);
}

TEST_F(HeroWeapons, historyAndCombatResetForgetTheSwing) {
    // All ten entries get a nonzero reference, so each zero read later must come from the
    // clearing.
    for (int i = 0; i < 10; ++i) HV::mt_HitList(Vars(), i) = AIModel_Ref(hero);
    HV::mi_HitCount(Vars()) = 10;
    Vantor_fn_ClearHistory(hero);
    EXPECT_EQ(HV::mi_HitCount(Vars()), 0);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(HV::mt_HitList(Vars(), i), 0u) << i;

    GameTime = 12.5f;
    HV::mb_CombatHold(Vars()) = HV::i_CombatValue624(Vars()) = HV::mb_AttackJump(Vars()) = 1;
    HV::mb_NoRecoverAction(Vars()) = 2;
    HV::i_CombatValue300(Vars()) = 7;
    HV::mf_AttackPressWindow(Vars()) = 0.8f;
    Vantor_fn_ResetCombatState(hero);
    // The OR is 0 only if all four words are 0, so one check covers them without telling which one
    // failed.
    EXPECT_EQ(HV::mb_CombatHold(Vars()) | HV::i_CombatValue624(Vars()) | HV::mb_AttackJump(Vars()) |
                  HV::mb_NoRecoverAction(Vars()),
              0);
    // The pause time and value 300 are reset to -1, not to 0 like the words above.
    EXPECT_FLOAT_EQ(HV::f_AttackPauseTime(Vars()), -1.0f);
    EXPECT_EQ(HV::i_CombatValue300(Vars()), -1);
    EXPECT_FLOAT_EQ(HV::mf_AttackTime(Vars()), 12.5f);
    EXPECT_FLOAT_EQ(HV::mf_AttackPressWindow(Vars()), 0.3f);
}

TEST_F(HeroWeapons, queuedPressesFillTheFreeSlotsAndAThirdIsLost) {
    HV::mi_PadIndex(Vars()) = 0;
    GameTime = 1.0f;
    // A button's number is its bit in the mask: 0x4 is 1 << 2, 0x8 is 1 << 3, and 0xC holds both.
    INO_ButtonMask = {0x4, 0x0}; // button 2
    Vantor_fn_QueueAttackInput(hero);
    GameTime = 2.0f;
    INO_ButtonMask = {0x8, 0x0}; // button 3 alone
    Vantor_fn_QueueAttackInput(hero);
    EXPECT_EQ(HV::mt_QueuedButtons(Vars(), 0), 2);
    EXPECT_EQ(HV::mt_QueuedButtons(Vars(), 1), 3);
    GameTime = 3.0f;
    INO_ButtonMask = {0xC, 0x0};
    Vantor_fn_QueueAttackInput(hero);
    EXPECT_EQ(HV::mt_QueuedButtons(Vars(), 0), 2);
    EXPECT_EQ(HV::mt_QueuedButtons(Vars(), 1), 3);
    EXPECT_FLOAT_EQ(HV::mt_QueuedButtonTimes(Vars(), 0), 1.0f) << "the first times kept";
    EXPECT_FLOAT_EQ(HV::mt_QueuedButtonTimes(Vars(), 1), 2.0f);

    // A slot holding -1 is free. Slot 1 still holds 3, so just one of the two held buttons can be
    // queued.
    HV::mt_QueuedButtons(Vars(), 0) = -1;
    INO_ButtonMask = {0xC, 0x0};
    Vantor_fn_QueueAttackInput(hero);
    EXPECT_EQ(HV::mt_QueuedButtons(Vars(), 0), 2) << "button 2 before button 3";
    HV::mt_QueuedButtons(Vars(), 0) = -1;
    // Slot 0 is free and both buttons are still held, so only the controls word can keep the slot
    // at -1.
    HV::b_ControlsEnabled(Vars()) = 0;
    Vantor_fn_QueueAttackInput(hero);
    EXPECT_EQ(HV::mt_QueuedButtons(Vars(), 0), -1) << "no controls, no press";
    INO_ButtonMask = {0x0, 0x0};
}

TEST_F(HeroWeapons, aRemovedActorStopsBeingTheTargetOutsideWallingAttacks) {
    OBJ_tdst_GameObject *enemy = NativeObject({}), *other = NativeObject({});
    HV::mo_CombatTarget(Vars()) = AIModel_Ref(enemy);
    Vantor_fn_ForgetTarget(hero, other);
    EXPECT_EQ(HV::mo_CombatTarget(Vars()), AIModel_Ref(enemy));
    // The class is looked at when the call is made: under 16 the call leaves the target, and the
    // same call under 10 sets it to 0.
    HV::mi_BhvClass(Vars()) = 16;
    Vantor_fn_ForgetTarget(hero, enemy);
    EXPECT_EQ(HV::mo_CombatTarget(Vars()), AIModel_Ref(enemy)) << "a walling attack keeps it";
    HV::mi_BhvClass(Vars()) = 10;
    Vantor_fn_ForgetTarget(hero, enemy);
    EXPECT_EQ(HV::mo_CombatTarget(Vars()), 0u);
}

} // namespace

// The compiled models' steps on effect objects: an enemy's effect starts an
// action of its type-28 modifier and reads its progress, a hover flyer's
// carry starts its dissolve pointed at the held object.
#include <gtest/gtest.h>

#include "engine/OBJects/OBJcreate.h"
#include "logic/combat/EnemyModifier.h"
#include "logic/combat/HoverFlyerModifier.h"
#include "sdk/MATHs/MATHtables.h"
#include "support/effect_holder.h"

namespace {

struct EffectSteps : testing::Test {
    EffectSteps() {
        MATH_InitModule();
        effect = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject);
        held = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject);
    }
    ~EffectSteps() override {
        OBJ_GameObject_Remove(effect);
        OBJ_GameObject_Remove(held);
    }
    OBJ_tdst_GameObject *effect = nullptr, *held = nullptr;
};

TEST_F(EffectSteps, AnEnemysEffectStartsItsActionAndReadsItsProgress) {
    EXPECT_EQ(Enemy_EffectModifierRatio(effect), 0.0f) << "no modifier yet";
    Enemy_StartEffectModifier(effect, 1);
    MDF_tdst_EffectDissolve &d = GiveObjectEffect(effect)->st_Dissolve;
    Enemy_StartEffectModifier(effect, 2);
    EXPECT_EQ(d.ul_FadeState, 1u) << "action 2 fades out";
    Enemy_StartEffectModifier(effect, 0);
    EXPECT_EQ(d.ul_State, 1u);
    d.f_Duration = 4.0f;
    d.f_Elapsed = 3.0f;
    EXPECT_FLOAT_EQ(Enemy_EffectModifierRatio(effect), 0.75f);
}

TEST_F(EffectSteps, AHoverFlyersCarryDissolvesTowardsTheHeldObject) {
    HoverFlyer_StartCarryModifier(effect, held); // no modifier: nothing
    MDF_tdst_EffectDissolve &d = GiveObjectEffect(effect)->st_Dissolve;
    HoverFlyer_StartCarryModifier(effect, held);
    EXPECT_EQ(d.ul_State, 1u);
    EXPECT_EQ(d.pst_Target, held);
    HoverFlyer_StartCarryModifier(nullptr, held);
}

} // namespace

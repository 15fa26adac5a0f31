// The blades and object effect built-ins over real type-23 and type-28
// modifiers: a blades one finds the modifier of its key and does nothing
// without one; an effect one finds its key, the last one when no key
// matches, and nothing (readers 0) on an object without one.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "ai/builtins/AImodifiers.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/modifiers/MDFeffect.h"
#include "sdk/MATHs/MATHtables.h"
#include "support/blades_modifiers.h"
#include "support/effect_holder.h"

namespace {

struct ModifierBuiltIns : testing::Test {
    // The tables and modifier types are set up before any object is given a modifier. The bare
    // object gets none and serves for the calls that must find nothing.
    ModifierBuiltIns() {
        MATH_InitModule();
        MDF_InitTypes();
        owner = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject);
        bare = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject);
        // Given in this order, the chain reads 9, 6, 5: the last one is key 5.
        for (uint32_t key : {5u, 6u, 9u}) effects.push_back(GiveObjectEffect(owner, key));
    }
    ~ModifierBuiltIns() override {
        OBJ_GameObject_Remove(owner);
        OBJ_GameObject_Remove(bare);
    }
    // An unknown key gives the first entry, key 5, which is also the last one in the modifier
    // chain. The fallback thus agrees with the one the built-ins are tested for.
    MDF_tdst_EffectDissolve &Of(uint32_t key) {
        for (MDF_tdst_ObjectEffectData *e : effects)
            if (e->ul_Id == key) return e->st_Dissolve;
        return effects[0]->st_Dissolve;
    }
    OBJ_tdst_GameObject *owner = nullptr, *bare = nullptr;
    // These pointers refer to data of the owner's modifiers and are not freed here. The order is
    // 5, 6, 9, the reverse of the chain.
    std::vector<MDF_tdst_ObjectEffectData *> effects;
};

// Compares with the values a reset record has, over fields the calls below can write. A new setter
// that writes another field needs that field added here, or a write to the wrong key goes unseen.
bool Untouched(const MDF_tdst_EffectDissolve &d) {
    return d.ul_State == 0 && d.ul_GlowState == 0 && d.ul_FadeState == 0 && d.ul_Flags == 0 && d.ul_MaskIndex == 0 &&
           d.st_Placement.lType == 0 && d.f_GlowHold == 0.0f && !d.pst_Target;
}

// Every case starts from reset records, makes its call on the owner, then checks that the intended
// record changed and the other two did not. The same call on the bare object must simply return.
TEST_F(ModifierBuiltIns, EachTwinReachesTheModifierOfItsKeyOrTheLastOne) {
    OBJ_tdst_GameObject *target = bare;
    // The calls and checks are plain function pointers, so their lambdas cannot capture. Whatever
    // they need comes in through the parameters.
    struct Case {
        const char *what;
        int32_t key;
        void (*call)(OBJ_tdst_GameObject *, int32_t);
        bool (*check)(const MDF_tdst_EffectDissolve &);
    } const cases[] = {
        {"parameter 3", 6, [](OBJ_tdst_GameObject *o, int32_t key) { AI_EvalFunc_MDFType28ParamSet_C(o, key, 3, 2.5f); },
         [](const MDF_tdst_EffectDissolve &d) { return d.f_GlowHold == 2.5f; }},
        {"parameter 5 has no field", 6,
         [](OBJ_tdst_GameObject *o, int32_t key) { AI_EvalFunc_MDFType28ParamSet_C(o, key, 5, 2.5f); },
         [](const MDF_tdst_EffectDissolve &d) { return d.f_GlowHold == 0.0f && d.f_StoredValue == 0.0f; }},
        {"value with flag 0: the mask", 6,
         [](OBJ_tdst_GameObject *o, int32_t key) { AI_EvalFunc_MDFType28ValueSet_C(o, key, 0, 3); },
         [](const MDF_tdst_EffectDissolve &d) { return d.ul_MaskIndex == 3; }},
        {"value with another flag", 6,
         [](OBJ_tdst_GameObject *o, int32_t key) { AI_EvalFunc_MDFType28ValueSet_C(o, key, 1, 3); },
         [](const MDF_tdst_EffectDissolve &d) { return d.ul_MaskIndex == 0; }},
        {"flag 1 from bit 0 of the value", 9,
         [](OBJ_tdst_GameObject *o, int32_t key) { AI_EvalFunc_MDFType28FlagSet_C(o, key, 1, 3); },
         [](const MDF_tdst_EffectDissolve &d) { return d.ul_Flags == MDF_C_Effect_NoFloor; }},
        {"flag 1 cleared by an even value", 9,
         [](OBJ_tdst_GameObject *o, int32_t key) {
             // The flag is set first, so the case shows that an even value clears it: bit 0 of 1
             // is set, bit 0 of 2 is not.
             AI_EvalFunc_MDFType28FlagSet_C(o, key, 1, 1);
             AI_EvalFunc_MDFType28FlagSet_C(o, key, 1, 2);
         },
         [](const MDF_tdst_EffectDissolve &d) { return d.ul_Flags == 0; }},
        {"start 3: fade in", 5, [](OBJ_tdst_GameObject *o, int32_t key) { AI_EvalFunc_MDFType28Start_C(o, key, 3); },
         [](const MDF_tdst_EffectDissolve &d) { return d.ul_FadeState == 3; }},
        {"an unknown key: the last one", 77,
         [](OBJ_tdst_GameObject *o, int32_t key) { AI_EvalFunc_MDFType28Start_C(o, key, 0); },
         [](const MDF_tdst_EffectDissolve &d) { return d.ul_State == 1; }},
        {"matrix with flag 0", 6,
         [](OBJ_tdst_GameObject *o, int32_t key) {
             // The axes are a quarter turn about z: x goes to (0, 1, 0) and y to (-1, 0, 0). This
             // gives entries that tell rows from columns, which an identity matrix would not.
             const MATH_tdst_Vector p{1, 2, 3}, x{0, 1, 0}, y{-1, 0, 0}, z{0, 0, 1};
             AI_EvalFunc_MDFType28MatrixSet_C(o, key, 0, &p, &x, &y, &z);
         },
         [](const MDF_tdst_EffectDissolve &d) {
             // The type word must name both translation and rotation, besides the numbers being
             // stored.
             return d.st_Placement.T.z == 3.0f && d.st_Placement.Iy == 1.0f && d.st_Placement.Jx == -1.0f &&
                    d.st_Placement.lType == (MATH_Ci_Translation | MATH_Ci_Rotation);
         }},
        {"matrix with another flag", 6,
         [](OBJ_tdst_GameObject *o, int32_t key) {
             const MATH_tdst_Vector p{1, 2, 3};
             AI_EvalFunc_MDFType28MatrixSet_C(o, key, 2, &p, &p, &p, &p);
         },
         [](const MDF_tdst_EffectDissolve &d) { return d.st_Placement.lType == 0; }},
    };
    for (const Case &c : cases) {
        // Without this reset, a value set by one case would show up in the next one's check of the
        // other keys.
        for (MDF_tdst_ObjectEffectData *e : effects) e->st_Dissolve = {};
        c.call(owner, c.key);
        // Key 77 belongs to no modifier, so its call must end up at key 5, the last in the chain.
        const uint32_t reached = c.key == 77 ? 5u : uint32_t(c.key);
        EXPECT_TRUE(c.check(Of(reached))) << c.what;
        for (uint32_t other : {5u, 6u, 9u}) {
            if (other != reached) {
                EXPECT_TRUE(Untouched(Of(other))) << c.what << ": key " << other;
            }
        }
        c.call(bare, c.key); // no modifier: nothing happens
    }
    // Checked outside the table because its function pointers could not capture the local target.
    AI_EvalFunc_MDFType28ObjectSet_C(owner, 9, 0, target);
    EXPECT_EQ(Of(9).pst_Target, target);
    AI_EvalFunc_MDFType28ObjectSet_C(owner, 9, 1, owner);
    EXPECT_EQ(Of(9).pst_Target, target) << "only with flag 0";
    // There is no modifier to write to, so the only thing asked is that the call returns.
    AI_EvalFunc_MDFType28ObjectSet_C(bare, 9, 0, target);
}

TEST_F(ModifierBuiltIns, ReadersAnswerTheParameterOrTheProgressAndZeroWithoutAModifier) {
    // Parameter 6 reads the fade time. Parameter 12 is the elapsed time over the duration, held at
    // 1: 3 / 2 gives 1, and later 0.5 / 2 gives 0.25.
    Of(6).f_FadeTime = 4.0f;
    Of(6).f_Duration = 2.0f;
    Of(6).f_Elapsed = 3.0f;
    EXPECT_EQ(AI_EvalFunc_MDFType28ParamGet_C(owner, 6, 6), 4.0f);
    EXPECT_EQ(AI_EvalFunc_MDFType28ParamGet_C(owner, 6, 12), 1.0f) << "at most 1";
    Of(6).f_Elapsed = 0.5f;
    EXPECT_EQ(AI_EvalFunc_MDFType28ParamGet_C(owner, 6, 12), 0.25f);
    EXPECT_EQ(AI_EvalFunc_MDFType28ParamGet_C(owner, 6, 5), 0.0f) << "no parameter 5";
    EXPECT_EQ(AI_EvalFunc_MDFType28ParamGet_C(owner, 6, 13), 0.0f);
    EXPECT_EQ(AI_EvalFunc_MDFType28ParamGet_C(bare, 6, 6), 0.0f);
    // A null object is answered like one without a modifier.
    EXPECT_EQ(AI_EvalFunc_MDFType28ParamGet_C(nullptr, 6, 12), 0.0f);
}

TEST_F(ModifierBuiltIns, OnlyADissolveTakesParametersAndAnyStartTriggersABurst) {
    MDF_tdst_ObjectEffectData *burst = GiveObjectEffect(bare, 1);
    // Kind 1 is the burst. It refuses the parameter, so reading it back gives 0, and a start sets
    // its trigger to 1 even for number 4.
    burst->ul_Kind = 1;
    AI_EvalFunc_MDFType28ParamSet_C(bare, 1, 0, 9.0f);
    EXPECT_EQ(AI_EvalFunc_MDFType28ParamGet_C(bare, 1, 0), 0.0f);
    AI_EvalFunc_MDFType28Start_C(bare, 1, 4);
    EXPECT_EQ(burst->st_Burst.ul_Trigger, 1u);
    burst->ul_Kind = 2;
    // The start above left the trigger at 1, so it is cleared to show that kind 2 does not set it
    // again.
    burst->st_Burst.ul_Trigger = 0;
    AI_EvalFunc_MDFType28Start_C(bare, 1, 0);
    EXPECT_EQ(burst->st_Burst.ul_Trigger, 0u) << "a marker ignores starts";
}

// The script-set fields of two blades records are equal.
bool SameSettings(const MDF_tdst_BladesData &a, const MDF_tdst_BladesData &b) {
    // Both arrays are compared over their full length, so a write to a wrong index is found too.
    // Fields outside this list may differ without failing the comparison.
    return a.ul_Kind == b.ul_Kind && a.ul_Flags == b.ul_Flags && a.l_A == b.l_A && a.l_B == b.l_B &&
           std::equal(std::begin(a.af_Params), std::end(a.af_Params), std::begin(b.af_Params)) &&
           std::equal(std::begin(a.aul_Colours), std::end(a.aul_Colours), std::begin(b.aul_Colours));
}

// Keys 2 and 7 on the owner; key 4 on none, and the bare object has no blades.
TEST_F(ModifierBuiltIns, TheBladesTwinsSetTheModifierOfTheirKeyOnly) {
    GiveBlades(owner, {2, 7});
    // Looks the record up again at each use and dereferences the result unchecked, so only keys 2
    // and 7 may be asked for.
    auto blades = [this](int32_t key) {
        return static_cast<const MDF_tdst_BladesData *>(MDF_FindModifier(owner, MDF_C_TypeBlades, 0, key)->p_Data);
    };
    struct Case {
        const char *what;
        void (*call)(OBJ_tdst_GameObject *, int32_t key);
        bool (*check)(const MDF_tdst_BladesData &);
    } const cases[] = {
        {"value 3 is the width", [](OBJ_tdst_GameObject *o, int32_t k) { AI_EvalFunc_MDFType23ParamSet_C(o, k, 3, 0.5f); },
         [](const MDF_tdst_BladesData &d) { return d.af_Params[MDF_Blades_Width] == 0.5f; }},
        {"value 12 is the shade noise frequency",
         [](OBJ_tdst_GameObject *o, int32_t k) { AI_EvalFunc_MDFType23ParamSet_C(o, k, 12, 4.0f); },
         [](const MDF_tdst_BladesData &d) { return d.af_Params[MDF_Blades_ShadeNoiseFreq] == 4.0f; }},
        {"value 13 is none", [](OBJ_tdst_GameObject *o, int32_t k) { AI_EvalFunc_MDFType23ParamSet_C(o, k, 13, 4.0f); },
         [](const MDF_tdst_BladesData &d) { return d.af_Params[MDF_Blades_ShadeNoiseFreq] == 0.0f; }},
        {"second value 1 is the tip colour",
         [](OBJ_tdst_GameObject *o, int32_t k) { AI_EvalFunc_MDFType23Param2Set_C(o, k, 1, 0x11223344); },
         [](const MDF_tdst_BladesData &d) { return d.aul_Colours[1] == 0x11223344u; }},
        {"second values 3 to 5 are kind and counts",
         [](OBJ_tdst_GameObject *o, int32_t k) {
             // Three numbers reach three separate fields. The -1 shows that the last one is stored
             // signed.
             AI_EvalFunc_MDFType23Param2Set_C(o, k, 3, 5);
             AI_EvalFunc_MDFType23Param2Set_C(o, k, 4, 6);
             AI_EvalFunc_MDFType23Param2Set_C(o, k, 5, -1);
         },
         [](const MDF_tdst_BladesData &d) { return d.ul_Kind == 5 && d.l_A == 6 && d.l_B == -1; }},
        {"flag bit 11 from bit 0 of the value",
         [](OBJ_tdst_GameObject *o, int32_t k) { AI_EvalFunc_MDFType23FlagSet_C(o, k, 11, 3); },
         [](const MDF_tdst_BladesData &d) { return d.ul_Flags == 0x800u; }},
        {"flag bit 12 is the scripts' no more",
         [](OBJ_tdst_GameObject *o, int32_t k) { AI_EvalFunc_MDFType23FlagSet_C(o, k, 12, 1); },
         [](const MDF_tdst_BladesData &d) { return d.ul_Flags == 0u; }},
    };
    // The call is made once on key 7, then on a missing key, an object without blades and a null
    // object. Only the first may change a record of the owner.
    for (const Case &c : cases) {
        // These are copies, not references. The one of key 2 proves it untouched, and the one of
        // key 7 is written back at the end so that cases do not build on each other.
        MDF_tdst_BladesData saved2 = *blades(2), saved7 = *blades(7);
        c.call(owner, 7);
        EXPECT_TRUE(c.check(*blades(7))) << c.what;
        EXPECT_TRUE(SameSettings(saved2, *blades(2))) << c.what << ": key 2 untouched";
        // Taken after the real call, so the three calls below are measured against the changed
        // record and not the original one.
        const MDF_tdst_BladesData changed = *blades(7);
        c.call(owner, 4);
        c.call(bare, 7);
        c.call(nullptr, 7);
        EXPECT_TRUE(SameSettings(changed, *blades(7))) << c.what << ": no key 4, no blades";
        *const_cast<MDF_tdst_BladesData *>(blades(7)) = saved7;
    }
    // Switching off one key leaves the other on. The special key then reaches the blades that are
    // left.
    AI_EvalFunc_MDFType23KeyEnable_C(owner, 7, 0);
    EXPECT_EQ(BladesOn(owner, 7), 0);
    EXPECT_EQ(BladesOn(owner, 2), 1);
    AI_EvalFunc_MDFType23KeyEnable_C(owner, AI_C_Type23EveryKey, 0);
    EXPECT_EQ(BladesOn(owner, 2), 0) << "every key";
    // Enabling by key brings back key 2 alone, and key 7 stays off from before.
    AI_EvalFunc_MDFType23KeyEnable_C(owner, 2, 1);
    EXPECT_EQ(BladesOn(owner, 2), 1);
    EXPECT_EQ(BladesOn(owner, 7), 0);
    // BladesOn answers -1 when there are no blades, which differs from the 0 of blades that are
    // switched off. The call has therefore not created a modifier.
    AI_EvalFunc_MDFType23KeyEnable_C(bare, 2, 1);
    EXPECT_EQ(BladesOn(bare, 2), -1);
}

} // namespace

// The sweep of the hero's switched-on weapons over enemies whose hurt answers
// come from a model's stub row, and the packed hurt word.
#include <gtest/gtest.h>

#include <vector>

#include "CombatMgrLayout.h"
#include "LevelEvent_320031F3Layout.h"
#include "MorrakLayout.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/combat/Morrak.h"
#include "logic/hero/Vantor.h"
#include "logic/hero/VantorCombat.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/HurtWord.h"
#include "logic/shared/ModelStubs.h"
#include "logic/shared/WellKnown.h"
#include "support/hero_test_world.h"
#include "support/soldier_answers.h"
#include "tests/engine/collision/col_zone_fixture.h"

namespace {

using HV = SlotsVantor;
using Q = SlotsLevelEvent_320031F3;

// The last case shows every field's place: 4 at bit 0 and 1 at bit 4 make 0x14, the strength 3 at
// bit 8 makes 0x300, the direction 2 at bit 12 makes 0x2000 and the block type 1 at bit 20 makes
// 0x100000. The last two values, 2 at bit 15 and 5 at bit 17, add 0x10000 and 0xA0000, which gives
// 0x1B2314 in all.
TEST(HeroHurtWord, fieldsPackIntoTheirBitsAndBackMaskedToTheirWidths) {
    struct Case {
        Hurt_tdst_Word word;
        int32_t packed;
    } cases[] = {
        {{4, 1, 0, 0, 0}, 0x14},
        {{6, 1, 0, 0, 2}, 0x200016},
        {{4, 1, 5, 2, 1}, 0x102514},
        {{4, 1, 7, 7, 3}, 0x307714},
        {{4, 1, 3, 2, 1, 2, 5}, 0x1B2314},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Hurt_WordPack(c.word), c.packed);
        // Unpacking the packed word must give the same fields again, which fails if two fields
        // overlap or one is cut short.
        const Hurt_tdst_Word back = Hurt_WordUnpack(c.packed);
        EXPECT_EQ(back.i_Type, c.word.i_Type);
        EXPECT_EQ(back.i_SubCode, c.word.i_SubCode);
        EXPECT_EQ(back.i_Strength, c.word.i_Strength);
        EXPECT_EQ(back.i_Direction, c.word.i_Direction);
        EXPECT_EQ(back.i_BlockType, c.word.i_BlockType);
        EXPECT_EQ(back.i_ParamB, c.word.i_ParamB);
        EXPECT_EQ(back.i_ParamD, c.word.i_ParamD);
    }
    EXPECT_EQ(Hurt_WordUnpack(int32_t(0xFFFFFFFF)).i_Strength, 7) << "bit 11 is no part of the strength";
    // 9 is 1001 in binary; its low three bits are 001, so 1 is left at bit 8 and the bit above
    // does not spill over.
    EXPECT_EQ(Hurt_WordPack({0, 0, 9, 0, 0}), 0x100) << "a strength of 9 keeps its three bits";
}

class HeroWeaponHits : public HeroTestWorld {
protected:
    // The object made for key 0 serves only to get a model, which is then bound under Morrak's key
    // and given to the enemies. The blade is put in weapon slot 0 and switched on, so a test can
    // call the sweep directly.
    void SetUp() override {
        HeroTestWorld::SetUp();
        WidenActionKit(640);
        ModelObject<SlotsCombatMgr>(AIModel_C_Key_CombatManager);
        feedback = ModelObject<Q>(AIModel_C_Key_FeedbackRelay);
        enemyModel = AI_InstanceOf(ModelObject<SlotsMorrak>(0))->pst_Model;
        BindModel(Morrak_C_ModelKey, enemyModel);
        PlaceHero({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
        blade = Zoned({0.0f, 0.5f, 1.0f}, nullptr);
        HV::mt_WeaponCob(Vars(), 0) = AIModel_Ref(blade);
        HV::mi_BhvClass(Vars()) = 10;
        HV::mt_WeaponActive(Vars(), 0) = 1;
        AIModel_ResetStubs();
    }
    // Makes an object with three zones, of which zone 2 is the large one (1.0 against 0.2). The
    // position is set first, because the zone set's copy of the matrix is taken from the object at
    // the end and has to show where it stands.
    OBJ_tdst_GameObject *Zoned(const MATH_tdst_Vector &at, AI_tdst_Model *model) {
        OBJ_tdst_GameObject *o = NativeObject({}, model, OBJ_C_IdentityFlag_ZoneSetB);
        AI_EvalFunc_OBJPosSet_C(o, &at);
        ZoneFixture::GiveZones(o, {{2, {0, 0, 0, 0.2f}}, {2, {0, 0, 0, 0.2f}}, {2, {0, 0, 0, 1.0f}}});
        *ZoneFixture::Set(o)->pst_MatrixCopy = o->pst_Matrices[0];
        return o;
    }
    // An enemy ahead of the hero, its zone 2 over the blade: the antagonist, vulnerable, so that every blow
    // he takes counts in his word 0 (the hero's handling of each result is what these tests show).
    OBJ_tdst_GameObject *Enemy(float x = 0.0f) {
        // With x at 0 he is 0.4 ahead of the blade and 0.2 above it, about 0.45 away, well inside
        // the reach of his zone 2.
        OBJ_tdst_GameObject *o = Zoned({x, 0.9f, 1.2f}, enemyModel);
        o->uc_KindBits = 1;
        // The sweep goes by this tag: the first test gives one enemy 0x04 instead, and he is
        // passed over.
        AI_EvalFunc_COLZoneTagSet_C(o, 2, 0x01);
        AI_EvalFunc_OBJControlFlagsSetMask_C(o, 0x40000, 0);
        SlotsMorrak::mi_Vulnerable(AI_InstanceOf(o)) = 1;
        // Hurts adds up the blows of those listed here, so an enemy who should not be hurt is
        // counted too and would show in the sum.
        enemies.push_back(o);
        return o;
    }
    // The blows the enemies took.
    uint32_t Hurts() const {
        uint32_t n = 0;
        for (OBJ_tdst_GameObject *o : enemies) n += uint32_t(SlotsMorrak::mi_Blows(AI_InstanceOf(o)));
        return n;
    }
    std::vector<OBJ_tdst_GameObject *> enemies;
    // The relay's queue is not emptied during a test, so the count grows from one blow to the
    // next.
    int32_t Rumbles() const { return Q::mi_QueueCount(AI_InstanceOf(feedback)); }
    OBJ_tdst_GameObject *blade = nullptr, *feedback = nullptr;
    AI_tdst_Model *enemyModel = nullptr;
};

// Eleven enemies within 0.1 of each other are all in the blade's reach, but the sweep stops at
// ten. A second sweep adds nothing, not even the eleventh, because the ten are still in the
// history. Clearing it allows another ten, which makes 20.
TEST_F(HeroWeaponHits, eachObjectIsHurtOncePerSwingAndAtMostTenAreHurt) {
    for (int i = 0; i < 11; ++i) Enemy(0.01f * float(i));
    OBJ_tdst_GameObject *untagged = Enemy();
    AI_EvalFunc_COLZoneTagSet_C(untagged, 2, 0x04);
    Vantor_fn_CheckForWeaponCollision(hero);
    EXPECT_EQ(Hurts(), 10u) << "the eleventh is not hurt, the untagged one never";
    EXPECT_EQ(HV::mi_HitCount(Vars()), 10);
    Vantor_fn_CheckForWeaponCollision(hero);
    EXPECT_EQ(Hurts(), 10u) << "once per swing";
    Vantor_fn_ClearHistory(hero);
    Vantor_fn_CheckForWeaponCollision(hero);
    EXPECT_EQ(Hurts(), 20u) << "a new swing";
}

// Two ways to take no harm are set against each other. An enemy who is not vulnerable only sparks,
// and the weapon stays on. One whose state blocks the blow sends the hero into the recoil, state
// 1139 with action 593, and switches the weapon off.
TEST_F(HeroWeaponHits, aBlowThatOnlySparksNeitherRumblesNorRecoilsABlockedOneRecoils) {
    OBJ_tdst_GameObject *enemy = Enemy();
    SlotsMorrak::mi_Vulnerable(AI_InstanceOf(enemy)) = 0;
    Vantor_fn_CheckForWeaponCollision(hero);
    EXPECT_EQ(SlotsMorrak::mi_EffectK(AI_InstanceOf(enemy)), 1) << "his block sparks";
    EXPECT_EQ(Rumbles(), 1) << "the hit's own rumble only";
    EXPECT_EQ(HV::mt_WeaponActive(Vars(), 0), 1) << "no recoil";

    // The enemy is in the history from the first blow; unless it is cleared the second sweep would
    // pass him over.
    Vantor_fn_ClearHistory(hero);
    SlotsMorrak::mi_MorrakMode(AI_InstanceOf(enemy)) = 128; // his introduction: his state blocks blows
    Vantor_fn_CheckForWeaponCollision(hero);
    EXPECT_EQ(Rumbles(), 2) << "and the recoil's entry rumble (the hold request queues none)";
    EXPECT_EQ(HV::mt_WeaponActive(Vars(), 0), 0);
    EXPECT_EQ(HV::mi_BhvId(Vars()), 1139);
    EXPECT_EQ(HV::mb_ParryRecoil(Vars()), 0) << "no counter, no parry mark";
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(hero), 593) << "the sword's recoil action";
}

// The hero is at the origin, so the target's y is its distance: 3.9 leaves the wall check out and
// 4.1 lets it happen. The ray then runs from x = -0.7 to 0.7 and meets the wall at 0.5, and the
// rebound comes before the enemy in reach is hurt.
TEST_F(HeroWeaponHits, aBladeAgainstASteepWallReboundsUnlessTheTargetIsWithin4m) {
    // The sword's ray runs along the blade's first axis (+x) from 0.7 behind it for 1.4: the wall at
    // x = 0.5 faces it.
    Wall({0.5f, 0.5f, 1.0f}, {-1.0f, 0.0f, 0.0f});
    OBJ_tdst_GameObject *enemy = Enemy(0.3f);
    // The target is an object apart from the enemy who is hit, so its distance can change while
    // the blow stays the same.
    OBJ_tdst_GameObject *target = NativeObject({});
    HV::mo_CombatTarget(Vars()) = AIModel_Ref(target);
    // The cast changes the hero's zone flags for a time; a value other than 0 shows that they are
    // put back and not just cleared.
    const int32_t zones = 0x11;
    AI_EvalFunc_COLZoneFlagsSet_C(hero, zones);
    struct Case {
        const char *what;
        MATH_tdst_Vector target;
        bool rebounds;
    } cases[] = {
        {"a target within 4 m: no wall check, the enemy is hurt", {0.0f, 3.9f, 0.0f}, false},
        {"a target farther: the blade rebounds before it hurts", {0.0f, 4.1f, 0.0f}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        AI_EvalFunc_OBJPosSet_C(target, &c.target);
        // Hurts reads the enemy's running count, so it starts from 0 for each case.
        SlotsMorrak::mi_Blows(AI_InstanceOf(enemy)) = 0;
        Vantor_fn_ClearHistory(hero);
        // A rebound leaves the weapon off and the hero in state 1139 with action 593. Setting all
        // three anew keeps the cases independent of their order and gives the no-rebound case
        // known values to keep.
        HV::mt_WeaponActive(Vars(), 0) = 1;
        HV::mi_BhvId(Vars()) = 1101;
        AI_EvalFunc_ACTActionSet_C(hero, 1);
        Vantor_fn_CheckForWeaponCollision(hero);
        EXPECT_EQ(Hurts(), c.rebounds ? 0u : 1u);
        EXPECT_EQ(HV::mt_WeaponActive(Vars(), 0), c.rebounds ? 0 : 1);
        EXPECT_EQ(HV::mi_BhvId(Vars()), c.rebounds ? 1139 : 1101);
        EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(hero), c.rebounds ? 593 : 1) << "the sword's recoil";
        EXPECT_EQ(AI_EvalFunc_COLZoneFlagsGet_C(hero), zones) << "the hero's zone flags restored after the cast";
    }
}

} // namespace

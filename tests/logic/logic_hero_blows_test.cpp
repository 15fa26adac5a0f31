// The hero's reaction to enemy blows and the two ways a blow is applied.
#include <gtest/gtest.h>
#include <cmath>

#include "VellManLayout.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/OBJects/OBJmessages.h"
#include "engine/collision/DYNspeed.h"
#include "engine/collision/DYNstruct.h"
#include "logic/combat/VellManHurt.h"
#include "logic/hero/VantorCombat.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/HurtWord.h"
#include "sdk/INOut/INOjoystick.h"
#include "support/hero_test_world.h"

namespace {

using HV = SlotsVantor;

class HeroBlows : public HeroTestWorld {
protected:
    void SetUp() override {
        HeroTestWorld::SetUp();
        WidenActionKit(640);
        combat = BindFunction(0x057ccb4d, StayingTrack);
        grab = BindFunction(0x0a000529, StayingTrack);
        Reset(3, 0);
    }
    void Reset(int32_t bhvClass, int32_t id) {
        PlaceHero({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
        HV::mi_BhvClass(Vars()) = bhvClass;
        HV::mi_BhvId(Vars()) = id;
        HV::mi_Health(Vars()) = 100;
        HV::mi_GuardAction(Vars()) = -1;
        HV::mi_CurrentAction(Vars()) = 0;
        HV::mo_CombatTarget(Vars()) = 0;
        AI_EvalFunc_ACTActionSet_C(hero, 0);
    }
    // A soldier 2 m ahead of the hero whose running action strikes in the
    // direction with the damage factor and damage given.
    OBJ_tdst_GameObject *SoldierAhead(int32_t direction, float factor, float damage) {
        OBJ_tdst_GameObject *soldier = ModelObject<SlotsVellMan>(0);
        const MATH_tdst_Vector ahead{0.0f, 2.0f, 0.0f};
        AI_EvalFunc_OBJPosSet_C(soldier, &ahead);
        AI_tdst_Instance *vars = AI_InstanceOf(soldier);
        SlotsVellMan::mo_WeaponOwner(vars) = AIModel_Ref(soldier);
        SlotsVellMan::mi_ItemFlags(vars) = direction << 3;
        SlotsVellMan::mf_DamageFactor(vars) = factor;
        SlotsVellMan::mf_AttackDamage(vars) = damage;
        return soldier;
    }
    // A blow from an attacker at the angle (degrees, anticlockwise from the hero's sight).
    void Blow(float degrees, int32_t strength, int32_t direction, int32_t block = 0, float damage = 10.0f) {
        const float r = degrees * 3.14159265f / 180.0f;
        if (!attacker) attacker = NativeObject({});
        const MATH_tdst_Vector at{-2.0f * std::sin(r), 2.0f * std::cos(r), 0.0f};
        AI_EvalFunc_OBJPosSet_C(attacker, &at);
        AI_tdst_Message m{};
        m.i_Id = 1;
        m.st_Sender = Ref32::Of(attacker);
        m.f_Float1 = damage;
        m.i_Int1 = Hurt_WordPack({4, 1, strength, direction, block});
        Vantor_fn_ProcessMeeleeWeaponHits(hero, &m);
    }
    int32_t Action() const { return AI_EvalFunc_ACTCurrentActionGet_C(hero); }
    OBJ_tdst_GameObject *attacker = nullptr;
    AI_tdst_Function *combat = nullptr, *grab = nullptr;
};

TEST_F(HeroBlows, theHitActionFollowsTheAngleAndTheStrength) {
    struct Case {
        float degrees;
        int32_t strength, direction, action;
    } cases[] = {
        {0.0f, 0, 1, 413},  {0.0f, 0, 2, 411},   {0.0f, 0, 5, 409},  {45.0f, 0, 1, 411}, {-45.0f, 0, 1, 413},
        {135.0f, 0, 0, 415}, {-135.0f, 0, 0, 415}, {90.0f, 0, 0, 411}, {180.0f, 4, 0, 418}, {10.0f, 3, 0, 417},
        {0.0f, 5, 0, 419},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.degrees << " degrees, strength " << c.strength);
        Reset(3, 0);
        Blow(c.degrees, c.strength, c.direction);
        EXPECT_EQ(Action(), c.action);
        EXPECT_EQ(HV::mi_Health(Vars()), 90);
        EXPECT_EQ(HV::mi_BhvClass(Vars()), 18);
        if (c.strength == 4) {
            MATH_tdst_Vector sight;
            AI_EvalFunc_OBJSightGet_C(hero, &sight);
            EXPECT_NEAR(sight.y, -1.0f, 1e-4f) << "a heavy blow turns him to the attacker";
        }
    }
}

// A plain blow from ahead (hit action 409, damage 10) by the hero's
// behaviour class: any other class plays the hit and knocks him back (class
// 18, id 1801); a hang, a balance walk, a hurt fall already running and the
// guard action knock him off his hold into the air (396); on a pole he lets
// go with 396, thrown back at 3 m/s; on a beam he drops to hang from it
// (class 7, id 1073) through the orientation (its action 0x8E, + 1 for a
// blow from ahead, + 0x20 off a plain beam), his body zones off, or, killed
// there, turns a quarter left and falls as id 2101 (346 into 399).
TEST_F(HeroBlows, aBlowsReactionFollowsTheBehaviourClass) {
    AI_tdst_Function *orient = BindFunction(0xbb000014, StayingTrack);
    LineChain(kBeamFlags, {{-3.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}});
    struct Case {
        const char *what;
        int32_t bhvClass, health;
        bool falling, guarding;
        int32_t action, afterClass, afterId, afterHealth;
    } cases[] = {
        {"any other class", 3, 100, false, false, 409, 18, 1801, 90},
        {"a hang", 7, 100, false, false, 396, 4, -1, 90},
        {"a balance walk", 8, 100, false, false, 396, 4, -1, 90},
        {"already falling from a hurt", 3, 100, true, false, 396, 4, -1, 90},
        {"in the guard action", 3, 100, false, true, 396, 4, -1, 90},
        {"on a beam", 15, 100, false, false, 175, 7, 1073, 90},
        {"killed on a beam", 15, 10, false, false, 346, -1, 2101, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Reset(c.bhvClass, 0);
        HV::mi_Health(Vars()) = c.health;
        HV::mb_HurtFalling(Vars()) = c.falling;
        if (c.guarding) HV::mi_GuardAction(Vars()) = 0;
        HV::mi_DeathCause(Vars()) = -1;
        AI_EvalFunc_COLZoneActiveMaskSetMask_C(hero, 0x17, -1);
        Blow(0.0f, 0, 5);
        EXPECT_EQ(Action(), c.action);
        if (c.afterClass >= 0) {
            EXPECT_EQ(HV::mi_BhvClass(Vars()), c.afterClass);
        }
        if (c.afterId >= 0) {
            EXPECT_EQ(HV::mi_BhvId(Vars()), c.afterId);
        }
        EXPECT_EQ(HV::mi_Health(Vars()), c.afterHealth);
        if (c.bhvClass != 3 || c.falling || c.guarding) {
            EXPECT_EQ(HV::mi_DeathCause(Vars()), 0);
        }
        if (c.afterId == 1073) {
            EXPECT_EQ(Vars()->apst_TrackFunction[2], orient) << "into the hang through the orientation";
            EXPECT_EQ(ZoneMask(), 0x04) << "the body zones off";
        }
        if (c.afterId == 2101) {
            MATH_tdst_Vector sight;
            AI_EvalFunc_OBJSightGet_C(hero, &sight);
            EXPECT_NEAR(sight.x, -1.0f, 1e-4f) << "a quarter turn left";
        }
    }
    // On a pole: he lets go with 396, thrown away from the attacker at 3 m/s, the hit playing nothing.
    Reset(9, 0);
    Blow(0.0f, 0, 5);
    EXPECT_EQ(Action(), 396);
    EXPECT_EQ(HV::mi_Health(Vars()), 90);
    MATH_tdst_Vector speed;
    AI_EvalFunc_DYNSpeedGet_C(hero, &speed);
    EXPECT_NEAR(speed.x, 0.0f, 1e-4f);
    EXPECT_NEAR(speed.y, -3.0f, 1e-4f);
}

// A soldier's strike, packed from its running action, is read by the hero as any blow: the side it comes from,
// its direction and strength choose the hit action, its damage the health lost.
TEST_F(HeroBlows, aSoldiersStrikeHurtsHimAsItsActionDescribesIt) {
    OBJ_tdst_GameObject *soldier = SoldierAhead(2, 2.0f, 5.0f);
    VellMan_fn_SendAttackFromAction(soldier, AIModel_Ref(hero));
    ASSERT_EQ(AI_EvalFunc_MSGCount_C(hero), 1);
    const AI_tdst_Message strike = *AI_EvalFunc_MSGGetLast_C(hero);
    Vantor_fn_ProcessMeeleeWeaponHits(hero, &strike);
    EXPECT_EQ(Action(), 411) << "ahead, strength 0, direction 2";
    EXPECT_EQ(HV::mi_Health(Vars()), 90);
}

// The break class a soldier's strike carries, bits 10-11 of the item after
// its strike, decides what the guarding hero does with it: his guard stops a
// class-0 blow and a class-2 blow goes through it.
TEST_F(HeroBlows, theGuardingHeroBlocksASoldiersStrikeUnlessItsNextItemMakesItUnblockable) {
    OBJ_tdst_GameObject *soldier = SoldierAhead(3, 1.0f, 10.0f);
    AI_tdst_Instance *vars = AI_InstanceOf(soldier);
    const struct {
        int32_t breakClass, action, id;
        bool hurt;
    } cases[] = {{0, 446, 1120, false}, {2, 409, 1801, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.breakClass);
        Reset(10, 1107);
        SlotsVellMan::mi_NextItemFlags(vars) = (1 << 4) | (1 << 7) | c.breakClass << 10;
        VellMan_fn_SendAttackFromAction(soldier, AIModel_Ref(hero));
        ASSERT_EQ(AI_EvalFunc_MSGCount_C(hero), 1);
        const AI_tdst_Message strike = *AI_EvalFunc_MSGTakeAt_C(hero, 0);
        Vantor_fn_ProcessMeeleeWeaponHits(hero, &strike);
        EXPECT_EQ(Action(), c.action);
        EXPECT_EQ(HV::mi_BhvId(Vars()), c.id);
        EXPECT_EQ(HV::mi_Health(Vars()), c.hurt ? 90 : 100);
    }
}

TEST_F(HeroBlows, hitStrengthScalesTheDamageBetweenFiveAndTwenty) {
    for (const auto &[damage, strength] : {std::pair{3.0f, 0.0f}, {12.5f, 0.5f}, {30.0f, 1.0f}}) {
        Reset(3, 0);
        Vantor_fn_ApplyMeleeHit(hero, damage, int32_t(0x80000000u | 409), 402);
        EXPECT_FLOAT_EQ(HV::mf_HitStrength(Vars()), strength) << damage;
        EXPECT_EQ(HV::mi_BhvId(Vars()), 1801);
    }
    Reset(3, 0);
    HV::mi_Health(Vars()) = 5;
    Vantor_fn_ApplyMeleeHit(hero, 10.0f, int32_t(0x80000000u | 418), 402);
    EXPECT_EQ(HV::mi_BhvClass(Vars()), 21);
    EXPECT_EQ(HV::mi_DeathLandAction(Vars()), 429) << "a heavy blow's death";
    Reset(3, 0);
    HV::mi_Health(Vars()) = 5;
    Vantor_fn_ApplyMeleeHit(hero, 10.0f, int32_t(0x80000000u | 409), 402);
    EXPECT_EQ(Action(), 402);
    EXPECT_EQ(HV::mi_DeathLandAction(Vars()), 427);
}

TEST_F(HeroBlows, aBlockingHeroBlocksHasHisGuardBrokenOrIsHitByTheBlockType) {
    struct Case {
        const char *what;
        float degrees;
        int32_t direction, block, action, id;
        bool hurt;
    } cases[] = {
        {"blocked in front, direction 1", 0.0f, 1, 0, 448, 1120, false},
        {"blocked in front, direction 4", 0.0f, 4, 0, 445, 1120, false},
        {"blocked in front, direction 3", 0.0f, 3, 0, 446, 1120, false},
        {"blocked on the left", 60.0f, 1, 0, 447, 1120, false},
        {"blocked behind", 170.0f, 1, 0, 449, 1120, false},
        {"guard broken", 0.0f, 1, 1, 444, 1121, false},
        {"unblockable", 0.0f, 5, 2, 409, 1801, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Reset(10, 1103);
        Blow(c.degrees, 0, c.direction, c.block);
        EXPECT_EQ(Action(), c.action);
        EXPECT_EQ(HV::mi_BhvId(Vars()), c.id);
        EXPECT_EQ(HV::mi_Health(Vars()) < 100, c.hurt);
        EXPECT_EQ(HV::mo_CombatTarget(Vars()), c.hurt ? 0u : AIModel_Ref(attacker));
    }
    Reset(10, 1103);
    const uint32_t traces = AIModel_gul_TraceCount;
    Blow(0.0f, 0, 1, 3);
    EXPECT_EQ(AIModel_gul_TraceCount, traces + 1);
    EXPECT_STREQ(AIModel_LastTrace(), "Vantor : Invalid block type");
    EXPECT_EQ(HV::mi_Health(Vars()), 100) << "only traced";
    EXPECT_EQ(Action(), 0);
}

TEST_F(HeroBlows, aCounterNeedsTheWindowAndTheCombatTarget) {
    SetItemWord(580, 0x400);
    Reset(10, 1101);
    attacker = NativeObject({});
    AI_EvalFunc_ACTActionSet_C(hero, 580);
    HV::mo_CombatTarget(Vars()) = AIModel_Ref(NativeObject({}));
    HV::mi_HitCount(Vars()) = 2;
    Blow(0.0f, 0, 2);
    EXPECT_EQ(HV::mi_BhvId(Vars()), 1801) << "another attacker: hit";
    EXPECT_EQ(HV::mi_Health(Vars()), 90);

    Reset(10, 1101);
    AI_EvalFunc_ACTActionSet_C(hero, 580);
    HV::mo_CombatTarget(Vars()) = AIModel_Ref(attacker);
    HV::mi_HitCount(Vars()) = 2;
    Blow(0.0f, 0, 2);
    EXPECT_EQ(HV::mi_BhvId(Vars()), 1124) << "countered out of the block attack";
    EXPECT_EQ(HV::mi_Health(Vars()), 100);
    EXPECT_EQ(HV::mi_HitCount(Vars()), 0);
    EXPECT_NE(Action(), 580);
}

// Hurt (class 18) outside the knock-back: a heavy knock-down (1803, 1804)
// or a recovery (1805) takes the recovering blow 425, a recovery with the
// sword shown and the block button held, or a guarded recovery (1806),
// parries with 423 unhurt (its transition 424 playing first); any other id
// takes the plain hit.
TEST_F(HeroBlows, aBlowWhileHurtIsTakenAsARecoveringBlowOrParriedFromTheGuard) {
    struct Case {
        int32_t id;
        bool swordShown, blockHeld;
        int32_t action, afterId, health;
    } cases[] = {
        {1803, false, false, 425, 1805, 90}, {1804, false, false, 425, 1805, 90},
        {1805, false, false, 425, 1805, 90}, {1805, true, false, 425, 1805, 90},
        {1805, false, true, 425, 1805, 90},  {1805, true, true, 424, 1805, 100},
        {1806, false, false, 424, 1806, 100}, {1807, false, false, 409, 1801, 90},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << (c.swordShown ? " sword shown" : "")
                                        << (c.blockHeld ? " block held" : ""));
        Reset(18, c.id);
        HV::mb_SwordShown(Vars()) = c.swordShown;
        HV::mf_KnockStrafeBlend(Vars()) = 0.5f;
        INO_ButtonMask = c.blockHeld ? INO_tdst_ButtonMask{1u << 5, 1u << 5} : INO_tdst_ButtonMask{0, 0};
        Blow(0.0f, 0, 5);
        EXPECT_EQ(Action(), c.action);
        EXPECT_EQ(HV::mi_BhvId(Vars()), c.afterId);
        EXPECT_EQ(HV::mi_Health(Vars()), c.health);
        EXPECT_EQ(HV::mf_KnockStrafeBlend(Vars()), c.action == 424 ? 0.0f : 0.5f);
    }
    INO_ButtonMask = {0, 0};
}

// A plain hit in combat while holding a switch (1601, 1602) lets the switch
// hold go on: dynamics flag 0x40000000 is set before the knock-back; other
// ids leave it as it was.
TEST_F(HeroBlows, aPlainHitWhileHoldingASwitchKeepsTheHoldFlag) {
    for (const auto &[id, held] : {std::pair{1601, true}, std::pair{1602, true}, std::pair{1101, false}}) {
        SCOPED_TRACE(id);
        Reset(10, id);
        AI_EvalFunc_DYNFlagsSetMask_C(hero, 0, 0x40000000);
        Blow(0.0f, 0, 5);
        EXPECT_EQ(Action(), 409);
        EXPECT_EQ(HV::mi_BhvId(Vars()), 1801);
        EXPECT_EQ((AI_EvalFunc_DYNGet_C(hero)->ul_DynFlags & 0x40000000u) != 0, held);
    }
}

TEST_F(HeroBlows, pendingWeaponOnEventsAreDroppedTheOthersKeepTheirOrder) {
    AI_EvalFunc_MSGClearAll_C(hero);
    AI_EvalFunc_MSGSendInts_C(hero, 2, 213, 0);
    AI_EvalFunc_MSGSendInts_C(hero, 2, 218, 1);
    AI_EvalFunc_MSGSendInts_C(hero, 2, 213, 2);
    AI_EvalFunc_MSGSendInts_C(hero, 7, 213, 3);
    Vantor_fn_DropPendingWeaponEvents(hero);
    ASSERT_EQ(AI_EvalFunc_MSGCount_C(hero), 2);
    EXPECT_EQ(AI_EvalFunc_MSGGet_C(hero, 0)->i_Int2, 1);
    EXPECT_EQ(AI_EvalFunc_MSGGet_C(hero, 1)->i_Id, 7) << "another id stays";
}

} // namespace

// The hero's hurt, trap and cinematic messages and his death state, on the
// hero test world with the behaviours they hand over to bound by key.
#include <gtest/gtest.h>
#include <cmath>

#include "CameraLayout.h"
#include "LevelEvent_320031F3Layout.h"
#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/hero/Vantor.h"
#include "logic/hero/VantorCombat.h"
#include "logic/hero/VantorMessages.h"
#include "logic/hero/VantorRows.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/HurtWord.h"
#include "logic/shared/ModelStubs.h"
#include "logic/shared/WellKnown.h"
#include "support/hero_test_world.h"

namespace {

using HV = SlotsVantor;
using Q = SlotsLevelEvent_320031F3;

// Fixture for the hurt, trap, cinematic and death tests. A test writes the hero's variables
// directly, sends a message through Hurt() or Cinematic() or calls the Vantor function itself,
// then reads back health, behaviour class, action and the function in track slot 2. The variables
// live on in the hero between the rows of a table, so a loop has to put back whatever an earlier
// row may have changed.
class HeroHurt : public HeroTestWorld {
protected:
    void SetUp() override {
        HeroTestWorld::SetUp();
        WidenActionKit(640);
        // The deadly fall asks the main camera for a special view: a camera of the camera's model.
        ModelObject<SlotsCamera>(kCameraKey);
        feedback = ModelObject<Q>(AIModel_C_Key_FeedbackRelay);
        // BindFunction returns the function bound under the key. The tests keep these pointers so
        // that they can tell which behaviour the hero was handed over to by comparing them with
        // track slot 2.
        combat = BindFunction(0x057ccb4d, StayingTrack);
        knockedDown = BindFunction(0x330008d9, StayingTrack);
        hurtRecover = BindFunction(0x33000c23, StayingTrack);
        death = BindFunction(0xbb000017, StayingTrack);
        // Bound to the real hold rather than to StayingTrack, because the nested cinematics test
        // runs a frame and expects the hold to stop the hero.
        cinematic = BindFunction(Vantor_C_CinematicTrackKey, Vantor_trk_CinematicHold);
        lever = BindFunction(0x330009f6, StayingTrack);
        PlaceHero({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
        // Class 3 is the starting point in which the hero takes a hurt in the ordinary way. The -1
        // below matches none of the actions the tests set, so the guard reaction stays out of play
        // until a row asks for it.
        HV::mi_BhvClass(Vars()) = 3;
        HV::mi_GuardAction(Vars()) = -1;
        AIModel_ResetStubs();
    }
    AI_tdst_Function *Track2() const { return Vars()->apst_TrackFunction[2]; }
    int32_t Action() const { return AI_EvalFunc_ACTCurrentActionGet_C(hero); }
    int32_t Rumbles() const { return Q::mi_QueueCount(AI_InstanceOf(feedback)); }
    // Builds a trap message: kind 1 in the first field of the packed word, the trap type in the
    // second, the variant in the second integer and the damage in the float. Trap(5, 10.0f, 3) is
    // thus type 5, variant 3, damage 10. The vectors stay zero until SetVector fills them.
    static AI_tdst_Message Trap(int32_t type, float damage, int32_t variant = 0) {
        AI_tdst_Message m{};
        m.i_Id = 1;
        m.i_Int1 = Hurt_WordPack({1, type, 0, 0, 0});
        m.i_Int2 = variant;
        m.f_Float1 = damage;
        return m;
    }
    static void SetVector(float (&v)[3], const MATH_tdst_Vector &to) { v[0] = to.x, v[1] = to.y, v[2] = to.z; }
    // Sends the message through the general hurt entry, which also looks at the controls, the
    // current action and the class; tests of the trap handler alone call it directly. Starting at
    // -1 keeps an answer that was never written apart from a real 0 or 1.
    int32_t Hurt(const AI_tdst_Message &m) {
        int32_t taken = -1;
        Vantor_fn_bProcessHurtMessages(hero, &taken, &m);
        return taken;
    }
    // Sends message id 7 with the cinematic code in the first integer: 2 starts a cinematic and 3
    // ends it. The answer starts at -1 for the same reason as in Hurt().
    int32_t Cinematic(int32_t code, int32_t second = 0) {
        AI_tdst_Message m{};
        m.i_Id = 7;
        m.i_Int1 = code;
        m.i_Int2 = second;
        int32_t taken = -1;
        Vantor_fn_bProcessCinematicMessages(hero, &taken, &m);
        return taken;
    }
    OBJ_tdst_GameObject *feedback = nullptr;
    AI_tdst_Function *combat = nullptr, *knockedDown = nullptr, *hurtRecover = nullptr, *death = nullptr,
                     *cinematic = nullptr, *lever = nullptr;
};

TEST_F(HeroHurt, eachTrapTypeChoosesItsActionsCauseAndPush) {
    const MATH_tdst_Vector left{-1.0f, 0.0f, 0.0f}, none{0.0f, 0.0f, 0.0f};
    struct Case {
        // The hurt action is expected when the hero survives and the death action when he dies. A
        // -1 in cause, land or pose means that the trap leaves that variable as the loop preset
        // it. Compare the two rows of type 3: variant 1 turns the hero along the vector, variant 3
        // turns him against it.
        int32_t type, variant, hurt, death, cause, land, pose;
        MATH_tdst_Vector second; // the message's second vector
        MATH_tdst_Vector facing; // the hero's sight after the hit (zero: unchanged)
    } cases[] = {
        {3, 1, 391, 393, 3, 397, 398, left, left},
        {3, 3, 391, 393, 3, 397, 398, left, {1.0f, 0.0f, 0.0f}},
        {4, 0, 391, 393, 3, 397, 398, left, left},
        {5, 3, 391, 393, 2, 397, 398, left, left},
        {5, 2, 409, 393, 2, 397, 398, left, none},
        {7, 0, 409, 403, -1, 397, 398, left, none},
        {8, 0, 394, 395, 2, 397, 398, left, left},
        {13, 0, 419, 419, -1, -1, -1, left, none},
    };
    for (const Case &c : cases) {
        for (const bool dies : {false, true}) {
            SCOPED_TRACE(testing::Message() << "trap " << c.type << " variant " << c.variant
                                            << (dies ? " (dies)" : ""));
            // Position and sight are restored because the row before may have turned the hero, and
            // rows with a zero facing expect the original +y sight.
            PlaceHero({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
            HV::mi_BhvClass(Vars()) = 3;
            // With a damage of 10, a health of 5 ends in death and 100 in the hurt action, so a
            // single row covers both outcomes.
            HV::mi_Health(Vars()) = dies ? 5 : 100;
            // Cleared to -1 so that values left by the previous row cannot pass for ones this trap
            // has set.
            HV::mi_DeathCause(Vars()) = HV::mi_DeathLandAction(Vars()) = HV::mi_DeathPoseAction(Vars()) = -1;
            AI_tdst_Message m = Trap(c.type, 10.0f, c.variant);
            SetVector(m.af_Vector2, c.second);
            int32_t applied = 0;
            Vantor_fn_bProcessTrapMessages(hero, &applied, &m);
            EXPECT_EQ(applied, 1);
            EXPECT_EQ(Action(), dies ? c.death : c.hurt);
            EXPECT_EQ(HV::mi_DeathCause(Vars()), c.cause);
            EXPECT_EQ(HV::mi_DeathLandAction(Vars()), c.land);
            EXPECT_EQ(HV::mi_DeathPoseAction(Vars()), c.pose);
            MATH_tdst_Vector sight;
            AI_EvalFunc_OBJSightGet_C(hero, &sight);
            const MATH_tdst_Vector want = AI_EvalFunc_MATHVecIsNull_C(&c.facing)
                                                                    ? MATH_tdst_Vector{0.0f, 1.0f, 0.0f}
                                                                    : c.facing;
            EXPECT_NEAR(sight.x, want.x, 1e-4f);
            EXPECT_NEAR(sight.y, want.y, 1e-4f);
            // Death gives class 21. Among the survivors, action 419 leads to class 18 and the
            // knocked-down behaviour, the other hurt actions to class 19 and the recovery.
            EXPECT_EQ(HV::mi_BhvClass(Vars()), dies ? 21 : c.hurt == 419 ? 18 : 19);
            EXPECT_EQ(Track2(), dies ? death : c.hurt == 419 ? knockedDown : hurtRecover);
        }
    }
}

// A trap (type 4: hurt 391, pushed along its second vector, here -x) by the
// hero's behaviour class: the combat classes and any class ready for it take
// the hurt action; on a pole he is pushed off with 396 at three times the
// push; a hang, a balance walk outside actions 202-205, a hurt fall already
// running and the guard action knock him off his hold into the air (396).
TEST_F(HeroHurt, aTrapsReactionFollowsTheBehaviourClass) {
    const MATH_tdst_Vector left{-1.0f, 0.0f, 0.0f};
    struct Case {
        const char *what;
        // The state before the hit: class, behaviour id and action, then whether a hurt fall is
        // already running and whether the action is also the guard action. The after fields hold
        // what the trap must turn it into.
        int32_t bhvClass, id, action;
        bool falling, guarding;
        int32_t afterAction, afterClass;
        bool knockedOff; // the hold is left: mb_HurtFalling set
    } cases[] = {
        {"combat, id 1142", 10, 1142, 1, false, false, 391, 19, false},
        {"hurt recovery, id 1601", 18, 1601, 1, false, false, 391, 19, false},
        {"a hang", 7, 0, 1, false, false, 396, 4, true},
        {"a balance walk in action 203", 8, 0, 203, false, false, 391, 19, false},
        {"a balance walk in another action", 8, 0, 1, false, false, 396, 4, true},
        {"already falling from a hurt", 3, 0, 1, true, false, 396, 4, true},
        {"in the guard action", 3, 0, 2, false, true, 396, 4, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PlaceHero({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
        HV::mi_BhvClass(Vars()) = c.bhvClass;
        HV::mi_BhvId(Vars()) = c.id;
        HV::mi_Health(Vars()) = 100;
        HV::mb_HurtFalling(Vars()) = c.falling;
        // The guard reaction depends on the current action being equal to this variable. The
        // guarding row sets both to 2, while -1 rules out a match in the others.
        HV::mi_GuardAction(Vars()) = c.guarding ? c.action : -1;
        // The action is set on the object and in the hero's own variable, so the two agree
        // whichever of them the reaction reads.
        AI_EvalFunc_ACTActionSet_C(hero, c.action);
        HV::mi_CurrentAction(Vars()) = c.action;
        AI_tdst_Message m = Trap(4, 10.0f);
        SetVector(m.af_Vector2, left);
        ASSERT_EQ(Hurt(m), 1);
        // The damage of 10 is taken in full in every row, whether the hero keeps his footing or is
        // knocked off his hold.
        EXPECT_EQ(HV::mi_Health(Vars()), 90);
        EXPECT_EQ(Action(), c.afterAction);
        EXPECT_EQ(HV::mi_BhvClass(Vars()), c.afterClass);
        EXPECT_EQ(HV::mb_HurtFalling(Vars()), c.knockedOff ? 1 : 0);
        if (c.afterAction == 391) {
            EXPECT_EQ(Track2(), hurtRecover);
            MATH_tdst_Vector sight;
            AI_EvalFunc_OBJSightGet_C(hero, &sight);
            EXPECT_NEAR(sight.x, -1.0f, 1e-4f) << "turned to the push";
        }
    }
    // On a pole: action 396, the speed three times against the push, the hit without a hurt action.
    PlaceHero({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    // The last row left the guard action at 2 and the hurt fall running. Both are cleared below so
    // that the pole class alone decides the reaction.
    HV::mi_BhvClass(Vars()) = 9;
    HV::mi_Health(Vars()) = 100;
    HV::mb_HurtFalling(Vars()) = 0;
    HV::mi_GuardAction(Vars()) = -1;
    AI_tdst_Message m = Trap(4, 10.0f);
    SetVector(m.af_Vector2, left);
    ASSERT_EQ(Hurt(m), 1);
    EXPECT_EQ(Action(), 396);
    EXPECT_EQ(HV::mi_Health(Vars()), 90);
    EXPECT_FLOAT_EQ(HV::mf_HurtFallTime(Vars()), AI_EvalFunc_TIMEGet_C());
    MATH_tdst_Vector speed;
    AI_EvalFunc_DYNSpeedGet_C(hero, &speed);
    // The push is -1 along x, and three times against it gives -3 * -1 = +3.
    EXPECT_NEAR(speed.x, 3.0f, 1e-4f);
    EXPECT_NEAR(speed.y, 0.0f, 1e-4f);
}

TEST_F(HeroHurt, anUnknownVariantOfTrapFiveIsRefusedAfterTheZonesWereReset) {
    // Raises both flags of 0x208 first. If they are down after the refusal, the zones were reset
    // before the variant was looked at.
    AI_EvalFunc_COLZoneFlagsSetMask_C(hero, 0x208, 0);
    AI_EvalFunc_ACTActionSet_C(hero, 3);
    // The table of trap types above uses variants 2 and 3 for type 5; 7 is neither, so the trap
    // must cost no health and leave action 3 running.
    AI_tdst_Message m = Trap(5, 10.0f, 7);
    int32_t applied = -1;
    Vantor_fn_bProcessTrapMessages(hero, &applied, &m);
    EXPECT_EQ(applied, 0);
    EXPECT_EQ(AI_EvalFunc_COLZoneFlagsGet_C(hero) & 0x208, 0) << "step 2 is done all the same";
    EXPECT_EQ(HV::mi_Health(Vars()), 100);
    EXPECT_EQ(Action(), 3);

    // The count is compared with its value just before the call, so traces from earlier steps do
    // not matter.
    const uint32_t traces = AIModel_gul_TraceCount;
    m = Trap(9, 10.0f);
    Vantor_fn_bProcessTrapMessages(hero, &applied, &m);
    EXPECT_EQ(AIModel_gul_TraceCount, traces + 1);
    EXPECT_STREQ(AIModel_LastTrace(), "Vantor->fn_bProcessTrapMessages() : Unhandled trap type");
}

TEST_F(HeroHurt, hitPointsRoundToTheNearestAndInvulnerabilityKeepsThemButNotTheReaction) {
    struct Case {
        int32_t health;
        float damage;
        int32_t invulnerable, left;
    } cases[] = {{10, 0.4f, 0, 10}, {10, 0.6f, 0, 9}, {10, 25.0f, 0, 0}, {10, 25.0f, 1, 10}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.damage << " on " << c.health << " invulnerable " << c.invulnerable);
        HV::mi_Health(Vars()) = c.health;
        HV::mb_Invulnerable(Vars()) = c.invulnerable;
        HV::mi_BhvClass(Vars()) = 3;
        // Emptied for each row so that the expected count of 1 belongs to this hit alone.
        Q::mi_QueueCount(AI_InstanceOf(feedback)) = 0;
        // The height of 3 is what the hit must record as the start of a fall.
        PlaceHero({1.0f, 2.0f, 3.0f}, {0.0f, 1.0f, 0.0f});
        int32_t died = -1;
        // The hurt action is passed with the top bit set, yet the hero ends up in plain 409: the
        // bit is not part of the action number that gets played.
        Vantor_fn_ApplyTrapHit(hero, &died, c.damage, int32_t(0x80000000u | 409), 393);
        EXPECT_EQ(HV::mi_Health(Vars()), c.left);
        EXPECT_EQ(died, c.left == 0 ? 1 : 0);
        EXPECT_EQ(Rumbles(), 1) << "the rumble in every case";
        EXPECT_FLOAT_EQ(HV::mf_FallStartHeight(Vars()), 3.0f);
        EXPECT_EQ(HV::mb_FallStarted(Vars()), 1);
        EXPECT_EQ(Action(), c.left == 0 ? 393 : 409);
        EXPECT_EQ(HV::mi_BhvId(Vars()), c.left ? 1900 : 2102) << "the reaction or death";
    }
}

TEST_F(HeroHurt, aHurtIsLeftAloneWithoutControlsAndAbsorbedInQuietClasses) {
    AI_tdst_Message m = Trap(3, 30.0f, 1);
    struct Case {
        const char *what;
        int32_t action, controls, bhvClass;
        bool onLever;
        int32_t taken;
        bool hurt;
    } cases[] = {
        {"action 382", 382, 1, 3, false, 0, false}, {"action 383", 383, 1, 3, false, 0, false},
        {"controls off", 0, 0, 3, false, 0, false}, {"turning a lever", 0, 1, 3, true, 0, false},
        {"class 3", 0, 1, 3, false, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        HV::mi_Health(Vars()) = 100;
        HV::mi_CurrentAction(Vars()) = c.action;
        HV::mb_ControlsEnabled(Vars()) = c.controls;
        HV::mi_BhvClass(Vars()) = c.bhvClass;
        // The lever is recognised by its function in track slot 2, not by the class. Writing
        // nullptr in the other rows matters, since the lever would otherwise still be there for
        // the class 3 row and block the hurt.
        Vars()->apst_TrackFunction[2] = c.onLever ? lever : nullptr;
        EXPECT_EQ(Hurt(m), c.taken);
        EXPECT_EQ(HV::mi_Health(Vars()) < 100, c.hurt);
    }
    // Blows in the quiet classes are consumed and do nothing.
    AI_tdst_Message blow{};
    blow.i_Id = 1;
    blow.i_Int1 = Hurt_WordPack({4, 1, 2, 1, 0});
    blow.f_Float1 = 30.0f;
    // The hurt taken in the last row may have changed the action; 0 keeps the refusals for 382 and
    // 383 out of the blows below.
    HV::mi_CurrentAction(Vars()) = 0;
    for (int32_t quiet : {1, 21, 23}) {
        HV::mi_BhvClass(Vars()) = quiet;
        HV::mi_Health(Vars()) = 100;
        // An answer of 1 with full health means the blow was absorbed, unlike the refusals above,
        // which answer 0.
        EXPECT_EQ(Hurt(blow), 1) << quiet;
        EXPECT_EQ(HV::mi_Health(Vars()), 100) << quiet;
    }
    // Back to a class that reacts, so that the refusals below come from the message and not from a
    // quiet class.
    HV::mi_BhvClass(Vars()) = 3;
    const uint32_t traces = AIModel_gul_TraceCount;
    blow.i_Int1 = Hurt_WordPack({5, 1, 0, 0, 0});
    EXPECT_EQ(Hurt(blow), 0) << "type 5 is not handled";
    EXPECT_EQ(AIModel_gul_TraceCount, traces);
    blow.i_Int1 = Hurt_WordPack({9, 0, 0, 0, 0});
    // Both the id and the type are now wrong. The wrong id is traced without ending the handling,
    // so the type is looked at too and a second trace follows.
    blow.i_Id = 4;
    EXPECT_EQ(Hurt(blow), 0);
    EXPECT_EQ(AIModel_gul_TraceCount, traces + 2) << "the wrong id, then the unknown type";
    EXPECT_STREQ(AIModel_LastTrace(), "Vantor->fn_bProcessHurtMessages : Invalid or untreated hurt type.");
}

TEST_F(HeroHurt, theTimeOutTrapKillsOnceAndTheDeadRefuseTheSecond) {
    AI_tdst_Message m = Trap(12, 0.0f, 0);
    int32_t applied = -1;
    HV::mi_BhvClass(Vars()) = 21; // already dead of something else
    Vantor_fn_bProcessTrapMessages(hero, &applied, &m);
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(HV::mb_TimeDeath(Vars()), 1);
    // The same message is sent again below, so its word must still carry type 12 after being
    // handled.
    EXPECT_EQ(Hurt_WordUnpack(m.i_Int1).i_SubCode, 12);
    Vantor_fn_bProcessTrapMessages(hero, &applied, &m);
    EXPECT_EQ(applied, 0) << "the second is refused";

    // Without clearing this flag the next send would be refused like the second one. Class 3 and
    // health 80 then show the whole death: the health drops to 0 although the message carries a
    // damage of 0.
    HV::mb_TimeDeath(Vars()) = 0;
    HV::mi_BhvClass(Vars()) = 3;
    HV::mi_Health(Vars()) = 80;
    Vantor_fn_bProcessTrapMessages(hero, &applied, &m);
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(HV::mi_BhvClass(Vars()), 21);
    EXPECT_EQ(HV::mi_BhvId(Vars()), 2101);
    EXPECT_EQ(HV::mi_DeathCause(Vars()), 1);
    EXPECT_EQ(HV::mi_DeathLandAction(Vars()), 64);
    EXPECT_EQ(HV::mi_DeathPoseAction(Vars()), 65);
    EXPECT_EQ(HV::mi_Health(Vars()), 0);
    EXPECT_EQ(Action(), 59);
    EXPECT_EQ(Track2(), death);

    // A deadly fall is taken by the dead unless they already play its actions.
    AI_tdst_Message fall = Trap(2, 2000.0f);
    HV::mi_CurrentAction(Vars()) = 406;
    Vantor_fn_bProcessTrapMessages(hero, &applied, &fall);
    EXPECT_EQ(applied, 0);
    // The hero is still in class 21, but 64 belongs to the time-out death and not to the fall, so
    // the fall may replace the death that is running.
    HV::mi_CurrentAction(Vars()) = 64;
    SetVector(fall.af_Vector1, {4.0f, 5.0f, 0.0f});
    Vantor_fn_bProcessTrapMessages(hero, &applied, &fall);
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(Action(), 405) << "forced into the fall's death again";
    EXPECT_EQ(HV::mi_DeathPoseAction(Vars()), 407);
    // The fall's first vector is stored as the first orientation position.
    EXPECT_FLOAT_EQ(HV::mt_OrientPositions(Vars(), 0).x, 4.0f);
}

TEST_F(HeroHurt, deathStateIsEnteredOnceUnlessForced) {
    HV::mb_Invulnerable(Vars()) = 1;
    // The action comes first, the waiting time second to last, and the final argument forces the
    // entry. Entering also takes the invulnerability away.
    Vantor_fn_EnterDeathState(hero, 426, 417, 16, 2, 4.0f, 0);
    EXPECT_EQ(HV::mi_BhvClass(Vars()), 21);
    EXPECT_EQ(HV::mi_BhvId(Vars()), 2102);
    EXPECT_EQ(HV::mb_Invulnerable(Vars()), 0);
    EXPECT_FLOAT_EQ(HV::mf_DeathWaitTime(Vars()), 4.0f);
    EXPECT_EQ(Action(), 426);
    EXPECT_EQ(Track2(), death);
    // Class 21 is already set, so without the force flag the call changes nothing; the same call
    // with 1 replaces both the action and the waiting time.
    Vantor_fn_EnterDeathState(hero, 427, -2, 0, 0, 1.0f, 0);
    EXPECT_EQ(Action(), 426) << "already dead";
    Vantor_fn_EnterDeathState(hero, 427, -2, 0, 0, 1.0f, 1);
    EXPECT_EQ(Action(), 427) << "forced";
    EXPECT_FLOAT_EQ(HV::mf_DeathWaitTime(Vars()), 1.0f);
}

TEST_F(HeroHurt, nestedCinematicsNeedAsManyEndsBeforeTheControlsReturn) {
    HV::mi_StartCinematicEquip(Vars()) = 0x3; // both weapons hidden
    HV::mi_EndCinematicEquip(Vars()) = 0x10;  // full health
    HV::mi_Health(Vars()) = 40;
    EXPECT_EQ(Cinematic(2), 1);
    EXPECT_EQ(Cinematic(2), 1);
    EXPECT_EQ(HV::mi_CinematicDepth(Vars()), 2);
    EXPECT_EQ(HV::mb_ControlsEnabled(Vars()), 0);
    EXPECT_EQ(HV::mi_BhvClass(Vars()), 17);
    EXPECT_EQ(HV::mi_BhvId(Vars()), 1700);
    EXPECT_EQ(Track2(), cinematic);
    EXPECT_EQ(HV::mb_SwordShown(Vars()), 0);
    EXPECT_EQ(HV::mb_SecondWeapon(Vars()), 0);

    // The speed is given after the start, so it is the frame of the hold that has to bring it back
    // to zero.
    const MATH_tdst_Vector drift{1.0f, 2.0f, 0.0f};
    AI_EvalFunc_DYNSpeedSet_C(hero, &drift);
    Frame();
    MATH_tdst_Vector speed;
    AI_EvalFunc_DYNSpeedGet_C(hero, &speed);
    EXPECT_TRUE(AI_EvalFunc_MATHVecIsNull_C(&speed)) << "held still";

    // The depth goes from 2 to 1 here and the answer is 0; the next end takes it from 1 to 0,
    // answers 1 and gives the controls back.
    EXPECT_EQ(Cinematic(3), 0) << "the inner end is not the last";
    EXPECT_EQ(HV::mb_ControlsEnabled(Vars()), 0);
    EXPECT_EQ(Cinematic(3), 1);
    EXPECT_EQ(HV::mb_ControlsEnabled(Vars()), 1);
    EXPECT_EQ(HV::mi_Health(Vars()), 100) << "the end's equipment word";
    EXPECT_EQ(HV::mb_SwordShown(Vars()), 1);
    EXPECT_EQ(Cinematic(3), 1) << "an end at depth 0 stays at 0";

    // This form of the start does not count towards the depth, so it needs no matching end.
    EXPECT_EQ(Cinematic(2, 1), 1) << "start with second integer 1: only the controls";
    EXPECT_EQ(HV::mi_CinematicDepth(Vars()), 0);
    EXPECT_EQ(Cinematic(5), 1);
    EXPECT_EQ(Cinematic(9), 0);
}

// A cinematic's start switches the body zones (0x13 of the zones' active
// mask) off, its end and a trap switch them back; the cobs keep their flags.
TEST_F(HeroHurt, cinematicsAndTrapsSwitchTheBodyZonesAndLeaveTheCobsAlone) {
    const COL_tdst_Cob *cob = GiveHeroCob(0x0A);
    // 0x17 is the body zones 0x13 plus the unrelated 0x04. The start must leave 0x04 standing,
    // which shows that it clears its own bits and not the whole mask.
    AI_EvalFunc_COLZoneActiveMaskSetMask_C(hero, 0x17, -1);
    ASSERT_EQ(Cinematic(2), 1);
    EXPECT_EQ(ZoneMask(), 0x04) << "the cinematic's start";
    EXPECT_EQ(cob->uc_Flags, 0x0A);
    ASSERT_EQ(Cinematic(3), 1);
    EXPECT_EQ(ZoneMask(), 0x17) << "the cinematic's end";
    EXPECT_EQ(cob->uc_Flags, 0x0A);
    // Begins with the body zones off, as a cinematic would leave them, so the trap itself has to
    // add 0x13 to reach 0x17.
    AI_EvalFunc_COLZoneActiveMaskSetMask_C(hero, 0x04, -1);
    ASSERT_EQ(Hurt(Trap(3, 10.0f, 1)), 1);
    EXPECT_EQ(ZoneMask(), 0x17) << "a trap";
    EXPECT_EQ(cob->uc_Flags, 0x0A);
}

TEST_F(HeroHurt, knockedOffAHoldCostsNothingWhileProtectedAndKillsAtZero) {
    // While this is not zero the loss of 30 is not charged, but the fall off the hold begins all
    // the same.
    HV::i_HealValue3248(Vars()) = 1;
    HV::mi_Health(Vars()) = 10;
    Vantor_fn_KnockOffHold(hero, 30.0f);
    EXPECT_EQ(HV::mi_Health(Vars()), 10);
    EXPECT_EQ(HV::b_FallStarted(Vars()), 1);
    EXPECT_NE(HV::mi_BhvClass(Vars()), 21);

    HV::i_HealValue3248(Vars()) = 0;
    // The same 30 against 10 points now stops at 0 and leads into the death state, with the
    // landing action 64 that the time-out death also uses.
    Vantor_fn_KnockOffHold(hero, 30.0f);
    EXPECT_EQ(HV::mi_Health(Vars()), 0);
    EXPECT_EQ(HV::mi_BhvClass(Vars()), 21);
    EXPECT_EQ(HV::i_BehaviourState(Vars()), 2101);
    EXPECT_EQ(Track2(), death);
    EXPECT_EQ(HV::mi_DeathLandAction(Vars()), 64);
}

} // namespace

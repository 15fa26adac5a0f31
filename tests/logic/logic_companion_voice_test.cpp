// The companion's voice: the talk action of the object at her head, the
// conversation cycle while the hero stays away, her idle remark, and the
// sidestep when the hero stands on a ledge above her.
#include <gtest/gtest.h>

#include <vector>

#include "GlobalLayout.h"
#include "TaliseLayout.h"
#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/animation/ANIstruct.h"
#include "logic/companion/Talise.h"
#include "logic/companion/TaliseVoice.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"
#include "support/companion_scene.h"
#include "tests/engine/action_kits.h"

namespace {

using TS = SlotsTalise;

class CompanionVoice : public CompanionScene {
protected:
    void SetUp() override {
        CompanionScene::SetUp();
        Still();
        Stand({0.0f, -2.0f, 0.0f});
        head = NativeObject({}, nullptr, OBJ_C_IdentityFlag_Anims);
        // Thirty entries leave room for the highest action the tests read from the head, 22.
        std::vector<int> items(30, 1);
        ANI_ObjectAnim(head)->pst_ActionKit = RootLineKit(items.data(), uint16_t(items.size()));
        // Action 9 is the head's resting value. A later reading of 9 means no talk is on, while 22
        // is the talk action.
        AI_EvalFunc_ACTActionSet_C(head, 9);
        TS::mo_AttachedObject(Her()) = AIModel_Ref(head);
        TS::mi_VoiceBank(Her()) = 1;
    }
    int32_t HeadAction() { return AI_EvalFunc_ACTCurrentActionGet_C(head); }
    // Her remark looks from the hero's eyes, which lie inside the arena hero's test sphere: the look starts from a
    // stand-in without one (the hero stands aside).
    void LookFrom(const MATH_tdst_Vector &at) {
        // The object is made on the first call and only moved by later ones. The hero key then
        // leads to it, while `hero` still names the arena's own object and is placed separately.
        if (!eyes) eyes = NativeObject({});
        Place(eyes, at);
        BindKey(AIModel_C_Key_Hero, eyes);
    }
    // Frames of the seconds, each running her idle behaviour and her head-look track (which ends her talk), as
    // her tracks do.
    void Idle(float seconds) {
        // Adding 0.5 rounds to the nearest frame. Without it, a quotient of 11.9999 would be cut
        // to 11 and the run would end one frame short.
        for (int i = 0; i < int(seconds / RealStep + 0.5f); ++i) {
            Frame();
            Talise_fn_IdleBehaviour(her);
            Run(Talise_HeadLookTrack);
        }
    }
    // `eyes` stays null until LookFrom is called. Tests that don't call it keep the hero key as
    // the scene bound it.
    OBJ_tdst_GameObject *head = nullptr, *eyes = nullptr;
};

TEST_F(CompanionVoice, TalkingPlaysTheTalkActionOnHerHeadUntilItsEnd) {
    Talise_fn_Talk(her, 1.0f);
    EXPECT_EQ(HeadAction(), 22);
    // Set during the talk, action 10 must not replace 22 yet. It takes the place of the 9 from
    // SetUp as the action to return to.
    Talise_fn_SetAttachedAction(her, 10);
    EXPECT_EQ(HeadAction(), 22) << "kept for the end of the talk";
    Idle(0.5f);
    EXPECT_EQ(HeadAction(), 22);
    // 0.5 s and 0.7 s make 1.2 s, past the 1 s talk, so the head-look track run by Idle has ended
    // it.
    Idle(0.7f);
    EXPECT_EQ(HeadAction(), 10) << "the action set meanwhile comes back";
    Talise_fn_SetAttachedAction(her, 0);
    EXPECT_EQ(HeadAction(), 0) << "not talking: at once";
}

TEST_F(CompanionVoice, DuringACinematicSheDoesNotTalk) {
    // A count of one is already enough to keep the talk from starting.
    SlotsGlobal::mi_CinematicCount(Vars(global)) = 1;
    Talise_fn_Talk(her, 1.0f);
    EXPECT_EQ(HeadAction(), 9);
}

TEST_F(CompanionVoice, AHeroOutOfViewOrEightMetresAwayIsAwayAndThirtySecondsAwayRestartTheCycle) {
    Place(hero, {0.0f, -10.0f, 0.0f}); // 8 m from her
    // State 3 and the near flag start non-zero, so that the resets expected below can be seen.
    TS::mi_ChatState(Her()) = 3;
    TS::mi_WasNear(Her()) = 1;
    Idle(29.0f);
    EXPECT_EQ(TS::mi_ChatState(Her()), 3);
    EXPECT_FLOAT_EQ(TS::mf_NearTime(Her()), 0.0f);
    EXPECT_EQ(TS::mi_WasNear(Her()), 0);
    // 29 s and 1.5 s make 30.5 s away. The first check fell just before the 30 s limit, this one
    // just after it.
    Idle(1.5f);
    EXPECT_EQ(TS::mi_ChatState(Her()), 0) << "the cycle starts again";
    EXPECT_EQ(HeadAction(), 9) << "no line while away";
}

TEST_F(CompanionVoice, AnArmedRemarkIsSpokenOnceWhenTheHeroSeesHer) {
    Place(hero, {3.0f, -30.0f, 0.0f});
    // The look covers 28 m, from y = -30 to her at y = -2. The next test looks from 43 m, so the
    // remark range lies between the two.
    LookFrom({0.0f, -30.0f, 0.0f}); // within her remark range, nothing between them
    Idle(6.0f);
    // The trigger track takes no argument, so the scope tells it which object it runs on. The idle
    // behaviour gets her directly.
    ContextScope scope(her);
    Talise_RemarkTriggerTrack();
    Talise_fn_IdleBehaviour(her);
    EXPECT_EQ(HeadAction(), 22) << "line 7";
    // Speaking clears the armed value, so one arming gives one line.
    EXPECT_FLOAT_EQ(TS::mf_RemarkArmed(Her()), 0.0f);
    EXPECT_FLOAT_EQ(TS::mf_LastIdleLine(Her()), AI_EvalFunc_TIMEGet_C());
}

TEST_F(CompanionVoice, AnUnseenOrLateRemarkIsNotSpoken) {
    Place(hero, {3.0f, -45.0f, 0.0f});
    LookFrom({0.0f, -45.0f, 0.0f}); // beyond her remark range
    Idle(6.0f);
    ContextScope scope(her);
    Talise_RemarkTriggerTrack();
    Talise_fn_IdleBehaviour(her);
    EXPECT_EQ(HeadAction(), 9) << "the hero does not see her";
    // A remark that is not spoken stays armed at 1, unlike a spoken one, which goes back to 0.
    EXPECT_EQ(TS::mf_RemarkArmed(Her()), 1.0f);
    Place(hero, {3.0f, -30.0f, 0.0f});
    LookFrom({0.0f, -30.0f, 0.0f});
    Idle(3.1f);
    EXPECT_EQ(HeadAction(), 9) << "armed more than 3 s ago";
}

class CompanionSidestep : public CompanionScene {
protected:
    void SetUp() override {
        CompanionScene::SetUp();
        Still();
        Block({-10.0f, -10.0f, -1.0f}, {10.0f, 10.0f, 0.0f}); // the floor
        TS::mi_DodgeEnabled(Her()) = 1;
        // She starts in action 1 because action 95, the sidestep itself, rules out another one.
        AI_EvalFunc_ACTActionSet_C(her, 1);
        Stand({0.0f, 0.0f, 0.0f});
        Place(hero, {1.0f, 0.0f, 2.0f}); // on a ledge 2 m above, 1 m aside
    }
};

TEST_F(CompanionSidestep, AHeroAboveHerMakesHerStepAwayToTheFirstFreeSide) {
    Talise_fn_IdleBehaviour(her);
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(her), 95);
    EXPECT_EQ(TS::mi_DodgePending(Her()), 1);
    // The hero is at x = 1, so +1 points towards him. This is her facing, while the step itself
    // goes the other way.
    EXPECT_FLOAT_EQ(TS::mv_MoveDirection(Her()).x, 1.0f) << "straight away from him, facing his side";
    EXPECT_FLOAT_EQ(TS::mv_DodgeFromSight(Her()).y, -1.0f);
}

TEST_F(CompanionSidestep, AWallBehindHerSendsHerSideways) {
    // The wall begins 1 m from her on the -x side, closing the way straight back from the hero at
    // x = 1.
    Block({-3.0f, -5.0f, 0.0f}, {-1.0f, 5.0f, 3.0f});
    Talise_fn_IdleBehaviour(her);
    EXPECT_EQ(TS::mi_DodgePending(Her()), 1);
    EXPECT_NEAR(TS::mv_MoveDirection(Her()).x, 0.0f, 1e-5f);
    // With d = (-1, 0, 0), from the hero towards her, the cross product is (0, -1, 0).
    EXPECT_NEAR(TS::mv_MoveDirection(Her()).y, -1.0f, 1e-5f) << "the first side, (0, 0, 1) x d";
}

TEST_F(CompanionSidestep, NoSidestepWhenEverySideIsClosedOrSheMayNot) {
    struct Case {
        const char *what;
        int32_t enabled, mode, action;
        bool walls;
    } cases[] = {
        {"every side walled", 1, 0, 1, true},
        {"not allowed", 0, 0, 1, false},
        {"fallen", 1, 4, 1, false},
        {"already stepping aside", 1, 0, 95, false},
    };
    for (const Case &c : cases) {
        // Rebuilding the scene by hand keeps one case's walls and slots out of the next. The
        // framework's own TearDown then closes the last SetUp.
        TearDown();
        SetUp();
        if (c.walls) {
            // The walls close -x, +y and -y. The +x side stays open, yet as the hero's side it
            // must not be chosen.
            Block({-3.0f, -5.0f, 0.0f}, {-1.0f, 5.0f, 3.0f});
            Block({-5.0f, 1.0f, 0.0f}, {5.0f, 3.0f, 3.0f});
            Block({-5.0f, -3.0f, 0.0f}, {5.0f, -1.0f, 3.0f});
        }
        TS::mi_DodgeEnabled(Her()) = c.enabled;
        TS::mi_Mode(Her()) = c.mode;
        AI_EvalFunc_ACTActionSet_C(her, c.action);
        // Starting at -1 tells a written 0 from a result that was never written.
        int32_t out = -1;
        Talise_fn_TryDodge(her, &out);
        EXPECT_EQ(out, 0) << c.what;
        EXPECT_EQ(TS::mi_DodgePending(Her()), 0) << c.what;
    }
}

} // namespace

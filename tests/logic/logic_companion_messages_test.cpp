// The companion's messages: the order in which a frame's messages act, the
// hits from the hero and from others, her defeat, and the cinematic's hold.
#include <gtest/gtest.h>

#include <algorithm>

#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/OBJects/OBJmessages.h"
#include "engine/OBJects/OBJstruct.h"
#include "logic/companion/Talise.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "support/companion_scene.h"

namespace {

using T = SlotsTalise;

// The low four bits hold 4 and the next four hold 1.
constexpr int32_t kHit = 0x14; // kind 4, sub-kind 1

// With her movement track off, a frame changes her only through the messages she receives and the
// clock. Tests send messages, run a frame and read her variables, her spoken lines and her action.
// She stands at (10.5, 10.5).
class CompanionMessages : public CompanionScene {
protected:
    void SetUp() override {
        CompanionScene::SetUp();
        AI_InstanceOf(her)->apst_TrackFunction[2] = nullptr; // messages alone
        // Each frame lasts one second, so the frame loops below count seconds.
        RealStep = 1.0f;
        // Her facing is fixed along +y, since the hit reactions depend on the side a blow comes
        // from.
        const MATH_tdst_Vector north{0.0f, 1.0f, 0.0f}, up{0.0f, 0.0f, 1.0f};
        AI_EvalFunc_OBJRotationSet_C(her, &north, &up);
    }
    std::vector<int32_t> HerLines() const {
        std::vector<int32_t> lines;
        for (const Line &l : Lines())
            if (l.pst_Speaker == her) lines.push_back(l.i_Line);
        return lines;
    }
};

TEST_F(CompanionMessages, AFramesMessagesActNewestFirst) {
    OBJ_tdst_GameObject *older = Spot({20.5f, 10.5f, 0.0f}), *newer = Spot({10.5f, 20.5f, 0.0f});
    // Both messages are orders that set her goal and her run flag, so whichever acts last decides
    // both. Order 301 would set the run flag and 300 clears it, which is why the flag also tells
    // the order of handling.
    Send(older, 2, 300);
    Send(newer, 2, 301);
    Frame();
    EXPECT_EQ(T::mo_Goal(Her()), AIModel_Ref(older)) << "the older acted last";
    EXPECT_EQ(T::mi_MoveFlags(Her()) & 1, 0) << "a walk";
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(her), 0);
}

TEST_F(CompanionMessages, HitsFromTheHeroBringProtestsAndTheThirdAFight) {
    const int32_t protests[] = {18, 19, 20};
    // The last warning is put well into the past, so that the pause between protests cannot
    // silence the first hit.
    T::mf_LastWarning(Her()) = -10.0f;
    for (int hit = 0; hit < 3; ++hit) {
        // The voices are quieted before each hit, so the lines found afterwards belong to that
        // hit.
        QuietVoices();
        Send(hero, 1, kHit);
        Frame();
        EXPECT_EQ(T::mi_HurtCount(Her()), hit + 1);
        const auto lines = HerLines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), protests[hit]), lines.end()) << "hit " << hit + 1;
        // She starts at level 5, and the three hits take her to 4, 3 and 2.
        EXPECT_EQ(T::mi_LifeLevel(Her()), 4 - hit) << "each hit costs a level";
        // Two truth values are compared, so the mode must be 5 at the third hit and must not be 5
        // at the first two.
        EXPECT_EQ(T::mi_Mode(Her()) == 5, hit == 2) << "hit " << hit + 1 << ": the third joins the fight";
        if (hit == 2) {
            EXPECT_EQ(AIModel_ResolveRef(T::mo_WatchedActor(Her())), hero) << "she fights the hero";
        }
        // These two frames and the next hit's own frame put three seconds between hits.
        Frame();
        Frame(); // past the 2 s between protests
    }
}

TEST_F(CompanionMessages, AHitAtLevelZeroDefeatsHerOnceAndTellsTheCamera) {
    OBJ_tdst_GameObject *enemy = Enemy({10.5f, 14.5f, 0.0f});
    // A hit at level 0 defeats her instead of lowering the level further.
    T::mi_LifeLevel(Her()) = 0;
    Send(enemy, 1, kHit);
    Frame();
    EXPECT_EQ(T::mi_Mode(Her()), 4);
    EXPECT_EQ(Action(), 75);
    ASSERT_EQ(AI_EvalFunc_MSGCount_C(camera), 1);
    // The message is copied out, because the camera's queue is emptied by the later frame and a
    // pointer into it would not last.
    const AI_tdst_Message told = *AI_EvalFunc_MSGGetLast_C(camera);
    EXPECT_EQ(told.i_Id, 120);
    EXPECT_EQ(told.st_Sender.ul_Word, AIModel_Ref(her));
    EXPECT_EQ(told.i_Int1, 0);
    EXPECT_FLOAT_EQ(told.af_Vector1[0], 10.5f);
    // The action is moved off 75, so that a repeated defeat would show by bringing it back.
    AI_EvalFunc_ACTActionSet_C(her, 1);
    // The second defeat is tried both ways, by the direct call and by another hit.
    Talise_fn_StartDefeat(her, 75);
    Send(enemy, 1, kHit);
    Frame();
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(camera), 0) << "a second defeat does nothing";
    EXPECT_EQ(Action(), 1);
}

TEST_F(CompanionMessages, TheHitReactionFollowsTheSideTheBlowCameFrom) {
    // She faces +y, so the blows from y = 15.5 and y = 5.5 come from ahead and behind and share
    // reaction 33. The one from x = 5.5 is on her left (34) and the one from x = 15.5 on her right
    // (35).
    struct Case {
        MATH_tdst_Vector from;
        int32_t reaction;
    } cases[] = {{{10.5f, 15.5f, 0}, 33}, {{10.5f, 5.5f, 0}, 33}, {{5.5f, 10.5f, 0}, 34}, {{15.5f, 10.5f, 0}, 35}};
    for (const Case &c : cases) {
        OBJ_tdst_GameObject *enemy = Enemy(c.from);
        // The level is refilled for each case; otherwise it would drop by one each time and the
        // check for 4 would fail from the second case on.
        T::mi_LifeLevel(Her()) = 5;
        T::mf_LastWarning(Her()) = AI_EvalFunc_TIMEGet_C();
        Send(enemy, 1, kHit);
        Frame();
        EXPECT_EQ(Action(), c.reaction) << c.from.x << ", " << c.from.y;
        EXPECT_EQ(T::mi_LifeLevel(Her()), 4);
        EXPECT_EQ(T::mi_BehaviourCode(Her()), 5006);
    }
}

TEST_F(CompanionMessages, OnlyBothCinematicCodesInOneFrameHoldHerAndThreeLetsHerGo) {
    // Code 2 arrives alone in this frame. It must not be remembered, or the pair sent later would
    // not be what holds her.
    Send(nullptr, 7, 2);
    Frame();
    EXPECT_EQ(T::mi_Mode(Her()), 1) << "code 2 alone";
    EXPECT_EQ(T::mi_Held(Her()), 0);
    // Both codes are queued before the frame runs, so that they are handled together.
    Send(nullptr, 7, 2);
    Send(nullptr, 7, 8);
    Frame();
    EXPECT_EQ(T::mi_Mode(Her()), 6);
    EXPECT_EQ(T::mi_BehaviourCode(Her()), 6000);
    EXPECT_EQ(T::mi_Held(Her()), 1);
    EXPECT_EQ(AI_InstanceOf(her)->apst_TrackFunction[2], nullptr);
    // One release ends the hold although the held count only falls from 2 to 1, so mode and held
    // flag must be read for whether she is held, not the count.
    Send(nullptr, 7, 3);
    Frame();
    EXPECT_EQ(T::mi_Mode(Her()), 1) << "let go";
    EXPECT_EQ(T::mi_Held(Her()), 0);
    EXPECT_EQ(T::mi_HeldCount(Her()), 1) << "two takes, one release";
    EXPECT_NE(AI_InstanceOf(her)->apst_TrackFunction[2], nullptr) << "the movement track again";
}

} // namespace

namespace {

TEST_F(CompanionMessages, TheCommandsSheUnderstandsAreHandledAndOthersAreNot) {
    OBJ_tdst_GameObject *sender = Spot({20.5f, 12.5f, 0.0f});
    struct Case {
        int32_t code, handled;
        uint32_t goal; // 1: the sender, 0: none, 2: unchanged
        int32_t run;
        float x; // her x after
    } cases[] = {{301, 1, 1, 1, 10.5f}, {300, 1, 1, 0, 10.5f}, {303, 1, 1, 1, 20.5f}, {110, 1, 0, 0, 20.5f},
                 {304, 1, 1, 1, 20.5f}, {333, 1, 2, 1, 20.5f}, {999, 0, 2, 1, 20.5f}};
    // The cases share one companion and build on each other. Order 303 puts her at the sender's x
    // = 20.5 and the later ones leave her there, while 333 and 999 keep the goal and run flag that
    // 304 set. Reordering the rows changes the expected values.
    for (const Case &c : cases) {
        const uint32_t before = T::mo_Goal(Her());
        AI_tdst_Message message{};
        message.st_Sender.ul_Word = AIModel_Ref(sender);
        message.i_Id = 2;
        message.i_Int1 = c.code;
        // Starting from -1 shows that the procedure writes 0 for the unknown code 999 instead of
        // leaving the variable alone.
        int32_t handled = -1;
        // The procedure is called directly with a message built by hand, so the queue and the rest
        // of the frame play no part.
        Talise_ProcessEventMessages(her, &handled, &message);
        EXPECT_EQ(handled, c.handled) << c.code;
        // For goal value 2 the goal must equal the one read before the call, whatever the earlier
        // cases made it.
        EXPECT_EQ(T::mo_Goal(Her()), c.goal == 2 ? before : c.goal ? AIModel_Ref(sender) : 0u) << c.code;
        EXPECT_EQ(T::mi_MoveFlags(Her()) & 1, c.run) << c.code;
        MATH_tdst_Vector at{};
        AI_EvalFunc_OBJPosGet_C(her, &at);
        EXPECT_FLOAT_EQ(at.x, c.x) << c.code;
    }
    ResetTraces();
    AI_tdst_Message anonymous{};
    anonymous.i_Id = 2;
    anonymous.i_Int1 = 331;
    int32_t handled = 0;
    // This value differs from the expected 0.5, so the check shows that the order was carried out
    // despite the missing sender.
    T::mf_ArrivalDistance(Her()) = 2.5f;
    Talise_ProcessEventMessages(her, &handled, &anonymous);
    EXPECT_EQ(Traces("Talise : message sender is NULL"), 1);
    EXPECT_EQ(handled, 1) << "handled all the same";
    EXPECT_FLOAT_EQ(T::mf_ArrivalDistance(Her()), 0.5f);
}

TEST_F(CompanionMessages, SwitchedOffSheIsHiddenFrozenAndOffHerTracks) {
    Send(hero, 2, 111);
    Frame();
    EXPECT_NE(her->ul_ControlFlags & OBJ_C_ControlFlag_ForceInvisible, 0u) << "hidden";
    // Her track 3 is emptied too, in addition to the movement track that the fixture already
    // removed.
    EXPECT_EQ(AI_InstanceOf(her)->apst_TrackFunction[3], nullptr);
    EXPECT_EQ(Action(), 1);
}

} // namespace

namespace {

TEST_F(CompanionMessages, TheHeroSeesHerOnlyInRangeAndWithNothingBetween) {
    // The hero stands 6 m from her, so a range of 40 reaches and a range of 5 does not. The third
    // case repeats the first with a wall between them at y = 7.
    struct Case {
        MATH_tdst_Vector hero;
        float range;
        bool wall;
        int32_t sees;
    } cases[] = {{{10.5f, 4.5f, 0.0f}, 40.0f, false, 1}, {{10.5f, 4.5f, 0.0f}, 5.0f, false, 0},
                 {{10.5f, 4.5f, 0.0f}, 40.0f, true, 0}};
    // From 3 m above him: from 1.5 m the ray would start inside his own sphere.
    for (const Case &c : cases) {
        Place(hero, c.hero);
        // Nothing removes the block again, so the walled case has to stay last.
        if (c.wall) Block({8.0f, 7.0f, 0.0f}, {13.0f, 7.5f, 3.0f});
        int32_t sees = -1;
        Talise_fn_CanSeeHero(her, &sees, c.range, 1, 3.0f);
        EXPECT_EQ(sees, c.sees) << c.range << (c.wall ? " wall" : "");
    }
}

TEST_F(CompanionMessages, TheHeroReachingHerIsGreetedAndASecondArrivalSoonAfterResetsTheGreeting) {
    Place(hero, {10.5f, 4.5f, 0.0f});
    Talise_fn_OrderRunToMainActor(her);
    for (int s = 0; s < 31; ++s) Frame();
    Send(hero, 2, 330);
    Frame();
    EXPECT_FLOAT_EQ(T::mf_GreetCooldown(Her()), AI_EvalFunc_TIMEGet_C()) << "greeted";
    EXPECT_FLOAT_EQ(T::mf_GreetTime(Her()), AI_EvalFunc_TIMEGet_C());
    // The first arrival stamps three times at once: cooldown, greeting and arrival.
    EXPECT_FLOAT_EQ(T::mf_HeroArrivalTime(Her()), T::mf_GreetCooldown(Her()));
    QuietVoices();
    for (int s = 0; s < 10; ++s) Frame();
    Send(hero, 2, 330);
    Frame();
    EXPECT_TRUE(HerLines().empty()) << "10 s later";
    // The second arrival brings no line and sets greeting and cooldown back to 0, while the
    // arrival time still moves on to now.
    EXPECT_FLOAT_EQ(T::mf_GreetTime(Her()), 0.0f);
    EXPECT_FLOAT_EQ(T::mf_GreetCooldown(Her()), 0.0f);
    EXPECT_FLOAT_EQ(T::mf_HeroArrivalTime(Her()), AI_EvalFunc_TIMEGet_C()) << "the arrival counts";
    // From here on she watches an actor, and the third arrival must leave even the arrival time
    // untouched.
    T::mo_WatchedActor(Her()) = AIModel_Ref(Enemy({30, 30, 0}));
    const float before = T::mf_HeroArrivalTime(Her());
    Send(hero, 2, 330);
    Frame();
    EXPECT_FLOAT_EQ(T::mf_HeroArrivalTime(Her()), before) << "not while she watches an actor";
}

TEST_F(CompanionMessages, AHitNearbyIsRemarkedOnWhenTheHeroSeesHerAtMostEveryTwentyFiveSeconds) {
    Place(hero, {10.5f, 4.5f, 0.0f});
    // At one second a frame this lets more than 25 s pass, so the limit between remarks cannot
    // silence the first one.
    for (int s = 0; s < 26; ++s) Frame();
    Send(hero, 2, 353);
    Frame();
    EXPECT_EQ(HerLines(), std::vector<int32_t>{5});
    QuietVoices();
    Send(hero, 2, 354);
    Frame();
    EXPECT_TRUE(HerLines().empty()) << "1 s later";
    // The pause since the last remark is over again by the next message, so the silence expected
    // there comes from the distance alone.
    for (int s = 0; s < 25; ++s) Frame();
    // The hero is now 25 m from her at y = 10.5, past the 20 m within which she remarks on a hit.
    Place(hero, {10.5f, -14.5f, 0.0f});
    Send(hero, 2, 354);
    Frame();
    EXPECT_TRUE(HerLines().empty()) << "beyond 20 m";
}

} // namespace

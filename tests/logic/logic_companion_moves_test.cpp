// The companion's special-move and work tracks: the obstacle climb, the
// landing sequence, the arrival, the defeat, the work at an interaction
// target (at once and after a wait), the slow-motion point, the hand-over
// after an orientation behaviour and the slide down a ladder.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "GlobalLayout.h"
#include "InteractionPointLayout.h"
#include "MenusLayout.h"
#include "TaliseLayout.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/script_fixture.h"
#include "logic/companion/Talise.h"
#include "logic/companion/TaliseInteractionTracks.h"
#include "logic/companion/TaliseMoves.h"
#include "logic/companion/TaliseOrient.h"
#include "logic/companion/TaliseTraversal.h"
#include "logic/interface/Menus.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"
#include "sdk/INOut/INOjoystick.h"
#include "support/companion_scene.h"
#include "support/hero_test_world.h"

namespace {

using TS = SlotsTalise;
using PS = SlotsInteractionPoint;

int Idle() { return AIModel_C_TrackDone; }

// Each test puts one real track on her track 2, sets the variables it reads, runs frames and
// checks which function the track slot holds next. The keys a move can hand over to are bound to
// idle functions, so a hand-over shows as a changed pointer without the next track running. A test
// that needs the next track as well binds the real one to its key.
class CompanionMoves : public CompanionScene {
protected:
    void SetUp() override {
        CompanionScene::SetUp();
        Still();
        Stand({0.0f, -2.0f, 0.0f});
        // Her movement and the tracks the moves hand over to stand still, so what they were given stays to be seen.
        movement = BindFunction(Talise_C_MovementKey, Idle);
        fall = BindFunction(Talise_C_FallTrackKey, Idle);
        landing = BindFunction(Talise_C_LandingTrackKey, Idle);
        shortWork = BindFunction(Talise_C_ShortWorkTrackKey, Idle);
        workWait = BindFunction(Talise_C_WorkWaitTrackKey, Idle);
        slide = BindFunction(Talise_C_SlideTrackKey, Idle);
        // The button mask is a global that outlives the fixture, so it is cleared before and after
        // each test.
        INO_ButtonMask = {0, 0};
    }
    void TearDown() override {
        // The time factor is global too, and a slow-motion test that stops early would leave the
        // game slowed for the tests after it.
        AI_EvalFunc_TIMEFactorSet_C(1.0f);
        INO_ButtonMask = {0, 0};
        CompanionScene::TearDown();
    }
    // Puts the track on her track 2 under its key (rebinding the key when it was bound to stand still).
    AI_tdst_Function *OnTrack2(uint32_t key, AI_tdpfn_Native track) {
        AI_tdst_Function *function = BindFunction(key, track);
        Vars(her)->apst_TrackFunction[2] = function;
        return function;
    }
    AI_tdst_Function *Track2() const { return Vars(her)->apst_TrackFunction[2]; }
    // Marks her current action as played out, which the next frame then sees. The tests call it
    // again before each frame in which an action should end.
    void Finish() { HeroTestWorld::SetActionFinished(her, true); }
    // One pass at the game time.
    void At(float seconds) {
        // Seconds and microseconds are set together so that both clocks agree. The product is
        // taken in double, since a float would lose microseconds.
        GameTime = seconds;
        GameMicroseconds = uint64_t(double(seconds) * 1e6);
        Pass();
    }
    MATH_tdst_Vector Sight() const {
        MATH_tdst_Vector sight{};
        AI_EvalFunc_OBJSightGet_C(her, &sight);
        return sight;
    }
    // A work object: its words 0 (a place), 2 (event), 3 (action), 4 (the object told) and 5 (delay).
    OBJ_tdst_GameObject *WorkObject() {
        // The model has room for sixteen 4-byte words. The object also becomes her interaction
        // target, because the work tracks find it there.
        OBJ_tdst_GameObject *object = NativeObject({}, WordModel(16 * 4));
        TS::mo_InteractionTarget(Her()) = AIModel_Ref(object);
        return object;
    }
    // The variables are reached as raw 32-bit words. A word that holds a float, such as the delay
    // in word 5, needs a cast before it is written.
    static int32_t *Words(OBJ_tdst_GameObject *object) {
        return reinterpret_cast<int32_t *>(Vars(object)->pc_VarsBuffer);
    }
    // Serves the point from her slot 0.
    void Serve(OBJ_tdst_GameObject *point) {
        // The slot's entry alone does not make her serve the point; the current slot's index has
        // to name it as well.
        TS::mo_InteractionSlots(Her(), 0) = AIModel_Ref(point);
        TS::mi_CurrentSlot(Her()) = 0;
    }
    AI_tdst_Function *movement = nullptr, *fall = nullptr, *landing = nullptr, *shortWork = nullptr,
                     *workWait = nullptr, *slide = nullptr;
};

TEST_F(CompanionMoves, TheClimbTurnsHerToTheEdgeAndOnlyTheHighClimbGoesOnToTheLanding) {
    struct Case {
        int32_t action;
        bool landing;
    } cases[] = {{86, true}, {84, false}, {85, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        // Rebuilding the scene also binds the idle functions again, so the members compared below
        // belong to the new scene.
        TearDown();
        SetUp();
        AI_tdst_Function *climb = OnTrack2(Talise_C_ClimbTrackKey, Talise_ClimbTrack);
        // The normal points away from the edge along +x, so facing the edge means looking along
        // -x.
        TS::mv_ClimbNormal(Her()) = {1.0f, 0.0f, 0.0f};
        // Her movement action is 5 and the climb's is different, so finding 5 at the end shows
        // that the climb gave it back.
        TS::mi_MoveAction(Her()) = 5;
        AI_EvalFunc_ACTActionSet_C(her, c.action);
        // The action is kept running for the first frame, which separates the turn from the
        // hand-over that waits for the action's end.
        HeroTestWorld::SetActionFinished(her, false);
        Frame();
        AI_Test_ExpectVec(Sight(), {-1.0f, 0.0f, 0.0f}, "facing the edge at 10 a second");
        EXPECT_FLOAT_EQ(TS::mf_AlertTime(Her()), 1.0f);
        EXPECT_EQ(Track2(), climb) << "climbing while the action runs";
        Finish();
        Frame();
        if (c.landing) {
            EXPECT_EQ(Track2(), landing);
            EXPECT_EQ(TS::mi_Mode(Her()), 3);
            EXPECT_EQ(TS::mi_BehaviourCode(Her()), 3003);
        } else {
            EXPECT_EQ(Track2(), movement);
            EXPECT_EQ(TS::mi_Mode(Her()), 1);
            EXPECT_EQ(Action(), 5) << "on with her movement action";
        }
    }
}

TEST_F(CompanionMoves, TheHighLedgeChainPlaysItsActionsByTheEdgeFoundThenLandsByTheGoalsDistance) {
    // The landing action and the pace use different limits. A goal 10 m off gives landing 59 and
    // pace 5, one 4 m off gives the near landing 58 but still pace 5, and one 2 m off gives 58
    // with pace 3, or 4 when she is alert. The actions before the landing depend only on whether
    // an edge was found.
    struct Case {
        const char *what;
        int32_t found;
        float goalAway, alert;
        std::vector<int32_t> actions;
        int32_t pace;
    } cases[] = {
        {"edge found, goal far", 1, 10.0f, 0.0f, {45, 46, 47, 63, 82, 59}, 5},
        {"no edge, goal near", 0, 2.0f, 0.0f, {55, 61, 62, 80, 82, 58}, 3},
        {"goal between 3 and 6", 1, 4.0f, 0.0f, {45, 46, 47, 63, 82, 58}, 5},
        {"goal near, alert", 1, 2.0f, 1.0f, {45, 46, 47, 63, 82, 58}, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        AI_tdst_Function *sequence = OnTrack2(Talise_C_LandingTrackKey, Talise_LandingTrack);
        // The hero is the goal and stands straight ahead of her, so goalAway is the distance the
        // track measures.
        Place(hero, {0.0f, -2.0f - c.goalAway, 0.0f});
        TS::mo_Goal(Her()) = AIModel_Ref(hero);
        TS::mi_ClimbFound(Her()) = c.found;
        TS::mi_BehaviourCode(Her()) = 3003;
        TS::mi_Mode(Her()) = 3;
        AI_EvalFunc_ACTActionSet_C(her, 53);
        // An unfinished action must hold the chain back, whatever the edge and the goal say.
        HeroTestWorld::SetActionFinished(her, false);
        Frame();
        EXPECT_EQ(Action(), 53) << "the climb's action plays out first";
        for (int32_t action : c.actions) {
            Finish();
            // The alert time is set again before each frame, so that the case's value holds when
            // the track reads it.
            TS::mf_AlertTime(Her()) = c.alert;
            Frame();
            EXPECT_EQ(Action(), action);
            EXPECT_EQ(Track2(), sequence);
        }
        EXPECT_FLOAT_EQ(TS::mf_GoalDistance(Her()), c.goalAway);
        // The landing action has to end as well before she goes back to her movement.
        Finish();
        TS::mf_AlertTime(Her()) = c.alert;
        Frame();
        EXPECT_EQ(Track2(), movement);
        EXPECT_EQ(TS::mi_Mode(Her()), 1);
        EXPECT_EQ(TS::mi_MoveAction(Her()), c.pace);
    }
}

TEST_F(CompanionMoves, TheChainWaitsOnTheHeldButtonAndEndsEarlyOnBitSix) {
    OnTrack2(Talise_C_LandingTrackKey, Talise_LandingTrack);
    TS::mi_ClimbFound(Her()) = 1;
    TS::mi_BehaviourCode(Her()) = 3003;
    TS::mi_JoinOnButton(Her()) = 1;
    AI_EvalFunc_ACTActionSet_C(her, 53);
    // Bit 5 in both words stands for the held button. With the bit gone from the first word only,
    // the button has just been let go.
    INO_ButtonMask = {1u << 5, 1u << 5};
    // The action is finished here too, so only the button keeps her at 53.
    Finish();
    Frame();
    EXPECT_EQ(Action(), 53) << "held: she waits";
    INO_ButtonMask = {0, 1u << 5};
    Finish();
    Frame();
    EXPECT_EQ(Action(), 45) << "let go: the chain goes on";
    // After action 45 the chain would go on with 46. The bit skips the rest and takes her to the
    // landing, with 58 since she has no goal.
    TS::mi_MoveFlags(Her()) |= 0x40;
    Finish();
    Frame();
    EXPECT_EQ(Action(), 58) << "bit 6: straight to the landing";
    EXPECT_EQ(TS::mi_BehaviourCode(Her()), 3010);
    EXPECT_FLOAT_EQ(TS::mf_SpecialStartTime(Her()), GameTime) << "the early end's time";
}

TEST_F(CompanionMoves, ALedgeOrEdgeStepLandsAtOnceWhenItsActionEnds) {
    // These codes have no chain: the end of the current action leads straight to the landing,
    // where the code becomes 3010. For code 3003 the same end would start the chain.
    for (int32_t code : {3001, 3002, 3006}) {
        SCOPED_TRACE(code);
        TearDown();
        SetUp();
        OnTrack2(Talise_C_LandingTrackKey, Talise_LandingTrack);
        TS::mi_BehaviourCode(Her()) = code;
        AI_EvalFunc_ACTActionSet_C(her, 50);
        Finish();
        Frame();
        EXPECT_EQ(Action(), 58) << "no goal: near";
        EXPECT_EQ(TS::mi_BehaviourCode(Her()), 3010);
    }
}

TEST_F(CompanionMoves, TheArrivalTurnsHerToHerWayOverTheStepsDurationThenWaitsOnTheFallTrack) {
    OnTrack2(Talise_C_ArrivalTrackKey, Talise_ArrivalTrack);
    TS::mv_MoveDirection(Her()) = {1.0f, 0.0f, 0.0f};
    TS::mf_OrientDuration(Her(), 0) = 1.0f;
    // The turn is measured from this time over the step's duration of 1 s, so after one frame she
    // has turned only a small part of the way.
    TS::mf_SpecialStartTime(Her()) = GameTime;
    Frame();
    const MATH_tdst_Vector early = Sight();
    EXPECT_GT(early.x, 0.0f) << "turning";
    EXPECT_LT(early.y, -0.5f) << "still mostly as she was";
    EXPECT_EQ(TS::mi_Mode(Her()), 1);
    // She is moved during the turn, so the stored start must be read at the end of the turn and
    // not at its beginning.
    Place(her, {1.0f, -2.0f, 0.5f});
    // With the first frame these make eleven, which takes the turn past its full second.
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_GT(Sight().x, 0.99f) << "along her way";
    EXPECT_EQ(TS::mi_Mode(Her()), 4);
    EXPECT_EQ(Track2(), fall);
    AI_Test_ExpectVec(TS::mv_SpecialStart(Her()), {1.0f, -2.0f, 0.5f}, "where she arrived");
}

// Five seconds after her defeat the game-over page opens over the paused game; its Retry (the front end's
// command 6 to the interface) leaves the pause and reloads the checkpoint.
TEST_F(CompanionMoves, DefeatOpensTheGameOverPageWhoseRetryReloadsTheCheckpoint) {
    // The interface object is made under its well-known key, so that the defeat track has menus to
    // open the page on.
    OBJ_tdst_GameObject *menus = ModelObject<SlotsMenus>(AIModel_C_Key_Interface);
    AI_tdst_Function *defeat = OnTrack2(Talise_C_DefeatTrackKey, Talise_DefeatTrack);
    TS::mf_DefeatTime(Her()) = GameTime;
    // The pause count is global, so the test compares it with its value at the start and not with
    // fixed numbers.
    const int pauses = AI_gi_TimePauseCount;
    // 45 frames of 0.1 s are 4.5 s, short of the five seconds. The six below bring it to 5.1 s.
    for (int i = 0; i < 45; ++i) Frame();
    EXPECT_EQ(Track2(), defeat);
    EXPECT_EQ(SlotsMenus::mi_PauseMenuOpen(Vars(menus)), 0) << "not yet";
    for (int i = 0; i < 6; ++i) Frame();
    EXPECT_EQ(Track2(), nullptr);
    EXPECT_EQ(SlotsMenus::mi_PauseDisabled(Vars(menus)), 1) << "the game-over page opens";
    EXPECT_EQ(SlotsMenus::mi_PauseMenuOpen(Vars(menus)), 1);
    EXPECT_EQ(AI_gi_TimePauseCount, pauses + 1) << "the game pauses";
    // A negative fade start means that no reload has begun. The command below turns it to zero or
    // more.
    EXPECT_LT(SlotsGlobal::mf_DeathFadeStart(Vars(global)), 0.0f) << "no reload before the player's choice";

    Inject(menus, Menus_C_CommandMessage, 6);
    {
        // The message track works on the current object, so the menus are made current while it is
        // called directly.
        ContextScope scope(menus);
        Menus_MessageTrack();
    }
    EXPECT_EQ(SlotsMenus::mi_PauseMenuOpen(Vars(menus)), 0);
    EXPECT_EQ(AI_gi_TimePauseCount, pauses) << "Retry leaves the pause";
    EXPECT_GE(SlotsGlobal::mf_DeathFadeStart(Vars(global)), 0.0f) << "the checkpoint's reload began";
}

TEST_F(CompanionMoves, WorkingAnObjectTellsItsObjectMarksThePointAndGoesBackToHerMovement) {
    OnTrack2(Talise_C_ApproachTrackKey, Talise_ApproachTrack);
    OBJ_tdst_GameObject *work = WorkObject();
    OBJ_tdst_GameObject *told = NativeObject({});
    Words(work)[4] = int32_t(AIModel_Ref(told));
    OBJ_tdst_GameObject *point = Point(1, 10, nullptr);
    PS::mo_PointInteraction(Vars(point)) = AIModel_Ref(work);
    Serve(point);
    // Bit 0x4 holds the work back. While it is set the track neither sends the message nor drops
    // the target.
    TS::mi_MoveFlags(Her()) |= 0x4; // the orientation behaviour still carries her
    Frame();
    // The search answers -1 when the message is not in the queue and an index from 0 when it is.
    EXPECT_EQ(AI_EvalFunc_MSGFind_C(told, 2, 206), -1) << "not there yet";
    EXPECT_EQ(TS::mo_InteractionTarget(Her()), AIModel_Ref(work));
    TS::mi_MoveFlags(Her()) &= ~0x4;
    Frame();
    EXPECT_GE(AI_EvalFunc_MSGFind_C(told, 2, 206), 0);
    EXPECT_EQ(PS::mi_PointDone(Vars(point)), 1);
    // The target is dropped once the work is done, so the same object is not worked again on the
    // next frame.
    EXPECT_EQ(TS::mo_InteractionTarget(Her()), 0u);
    EXPECT_EQ(Track2(), movement);
    EXPECT_FLOAT_EQ(TS::mf_AlertTime(Her()), 1.0f);
}

TEST_F(CompanionMoves, AnObjectWithAPlaceMakesHerWaitItsDelayThereFacingIt) {
    OnTrack2(Talise_C_ApproachTrackKey, Talise_ApproachTrack);
    OBJ_tdst_GameObject *work = WorkObject();
    OBJ_tdst_GameObject *place = Spot({5.0f, 5.0f, 0.0f});
    // Word 0 decides the way: with a place set, the approach track hands over to the wait instead
    // of doing the work at once.
    Words(work)[0] = int32_t(AIModel_Ref(place));
    Words(work)[3] = 1;
    reinterpret_cast<float *>(Words(work))[5] = 1.0f;
    Frame();
    EXPECT_EQ(Track2(), workWait);
    EXPECT_FLOAT_EQ(TS::mf_InteractionTime(Her()), GameTime);
    // The real wait track is bound only now. In the frame before, the idle one left the hand-over
    // and its start time to be seen.
    AI_tdst_Function *waiting = OnTrack2(Talise_C_WorkWaitTrackKey, Talise_WorkWaitTrack);
    // Nine frames are 0.9 s of the 1 s delay, and the tenth completes it.
    for (int i = 0; i < 9; ++i) Frame();
    EXPECT_EQ(Track2(), waiting);
    EXPECT_NE(Action(), 25) << "the delay has not passed";
    Frame();
    EXPECT_EQ(Track2(), shortWork);
    EXPECT_EQ(Action(), 25) << "its word 3 picks the action";
    MATH_tdst_Vector at{}, sight{};
    AI_EvalFunc_OBJPosGet_C(her, &at);
    AI_EvalFunc_OBJSightGet_C(place, &sight);
    // The expected place is computed from the sight of the place object: 2 m along it, with her
    // looking the opposite way.
    AI_Test_ExpectVec(at, {5.0f + 2.0f * sight.x, 5.0f + 2.0f * sight.y, 0.0f}, "2 m in front of it");
    AI_Test_ExpectVec(Sight(), {-sight.x, -sight.y, 0.0f}, "facing it");
}

TEST_F(CompanionMoves, TheShortFormWorksAnObjectWithAPlaceWithoutWaiting) {
    OnTrack2(Talise_C_ShortWorkTrackKey, Talise_ShortWorkTrack);
    OBJ_tdst_GameObject *work = WorkObject();
    // The object has a place just as in the test before, but this track does not look for a wait
    // and finishes in its first frame.
    Words(work)[0] = int32_t(AIModel_Ref(Spot({5.0f, 5.0f, 0.0f})));
    Frame();
    EXPECT_EQ(Track2(), movement);
    EXPECT_EQ(TS::mo_InteractionTarget(Her()), 0u);
}

TEST_F(CompanionMoves, ASlowMotionPointSetsTheTimeFactorByItsModeOverItsStay) {
    // The point's factor of 50 means half speed, and its stay is 2 s. Blending from 1 to 0.5 gives
    // 0.75 halfway: after 1 s in mode 2, after 0.25 s of a 0.5 s ramp in, and at 1.5 s in a ramp
    // out covering the last second. A 5 s ramp is cut to 1.98 s, so its half is reached at 0.99 s.
    struct Case {
        const char *what;
        int32_t mode;
        float rampIn, rampOut, elapsed, factor;
    } cases[] = {
        {"held", 1, 0.0f, 0.0f, 1.0f, 0.5f},
        {"blended over the stay", 2, 0.0f, 0.0f, 1.0f, 0.75f},
        {"ramping in", 3, 0.5f, 1.0f, 0.25f, 0.75f},
        {"held between the ramps", 3, 0.5f, 1.0f, 0.8f, 0.5f},
        {"ramping out", 3, 0.5f, 1.0f, 1.5f, 0.75f},
        {"a ramp longer than the stay is cut to 99 %", 3, 5.0f, 0.0f, 0.99f, 0.75f},
        {"no mode leaves the factor", 0, 0.0f, 0.0f, 1.0f, 1.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        AI_tdst_Function *special = OnTrack2(Talise_C_PointSpecialKey, Talise_PointSpecialTrack);
        OBJ_tdst_GameObject *point = Point(7, 10, nullptr);
        AI_tdst_Instance *p = Vars(point);
        PS::mf_PointStay(p) = 2.0f;
        PS::mi_PointSlowMode(p) = c.mode;
        PS::mi_PointTimeFactor(p) = 50;
        PS::mf_PointRampIn(p) = c.rampIn;
        PS::mf_PointRampOut(p) = c.rampOut;
        Serve(point);
        // The first pass starts the stay at 10 s and takes its length from the point, leaving -1
        // there. Elapsed times are counted from this pass.
        At(10.0f);
        EXPECT_FLOAT_EQ(PS::mf_PointStay(p), -1.0f) << "the stay is taken";
        At(10.0f + c.elapsed);
        EXPECT_NEAR(AI_EvalFunc_TIMEFactorGet_C(), c.factor, 1e-4f);
        EXPECT_EQ(Track2(), special);
        // At 12 s the stay of 2 s is over: the factor returns to 1, the point is marked done and
        // her movement takes over.
        At(12.0f);
        EXPECT_EQ(PS::mi_PointDone(p), 1);
        EXPECT_FLOAT_EQ(AI_EvalFunc_TIMEFactorGet_C(), 1.0f);
        EXPECT_EQ(Track2(), movement);
    }
}

TEST_F(CompanionMoves, ASlowMotionPointsWaitComesFirstWithHerStanding) {
    OnTrack2(Talise_C_PointSpecialKey, Talise_PointSpecialTrack);
    OBJ_tdst_GameObject *point = Point(7, 10, nullptr);
    PS::mf_PointWait(Vars(point)) = 0.25f;
    PS::mf_PointStay(Vars(point)) = 2.0f;
    PS::mi_PointSlowMode(Vars(point)) = 1;
    PS::mi_PointTimeFactor(Vars(point)) = 50;
    Serve(point);
    // She starts in action 5, so finding 1 shows that the wait made her stand.
    AI_EvalFunc_ACTActionSet_C(her, 5);
    // The wait begins in the first frame, so the third has seen 0.2 s of the 0.25 s and the fourth
    // sees 0.3 s and starts the slow motion.
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(Action(), 1) << "she stands";
    EXPECT_FLOAT_EQ(AI_EvalFunc_TIMEFactorGet_C(), 1.0f);
    EXPECT_FLOAT_EQ(PS::mf_PointStay(Vars(point)), 2.0f) << "the stay waits too";
    Frame();
    EXPECT_FLOAT_EQ(AI_EvalFunc_TIMEFactorGet_C(), 0.5f);
}

TEST_F(CompanionMoves, AfterTheWalkToAnObjectSheWorksItOnlyWhenItsEdgeIsAtHerApproachPoint) {
    struct Case {
        const char *what;
        int32_t code;
        bool ownEdge;
        bool works;
    } cases[] = {
        {"her target's edge", 7000, true, true},
        {"another object's edge", 7000, false, false},
        {"the hurt use", 7003, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        AI_tdst_Function *wrapper = OnTrack2(Talise_C_OrientBehaviourKey, Talise_OrientBehaviourTrack);
        AI_tdst_Model *crate = WordModel(16 * 4);
        OBJ_tdst_GameObject *edge = EventLine(0x1, {-2.0f, -3.0f, 1.5f}, {2.0f, -3.0f, 1.5f}, {0.0f, 1.0f, 0.0f}, crate);
        // The other target has the same crate model, so only the identity of the edge's owner
        // tells the first two cases apart.
        OBJ_tdst_GameObject *target = c.ownEdge ? edge : NativeObject({}, crate);
        TS::mo_InteractionTarget(Her()) = AIModel_Ref(target);
        // The stored edge point lies 0.02 from the edge at y = -3, close enough for the edge's
        // owner to be found there.
        TS::mv_EdgePoint(Her()) = {0.0f, -3.02f, 1.5f};
        TS::mi_BehaviourCode(Her()) = c.code;
        // Bit 0x4 says that the orientation behaviour still carries her, and 0x10 that she is
        // walking to the object. Only the first is cleared by the test; the second is the track's
        // to clear when she starts to work.
        TS::mi_MoveFlags(Her()) |= 0x4 | 0x10;
        Frame();
        EXPECT_EQ(Track2(), wrapper) << "waiting for the orientation behaviour";
        TS::mi_MoveFlags(Her()) &= ~0x4;
        Frame();
        if (c.works) {
            EXPECT_EQ(Track2(), shortWork);
            EXPECT_EQ(TS::mi_MoveFlags(Her()) & 0x10, 0) << "no longer walking to it";
        } else {
            EXPECT_EQ(Track2(), movement);
            EXPECT_EQ(Action(), 1) << "she stands";
        }
        // The code goes back to 1000 on each way out, also when she does not work the object.
        EXPECT_EQ(TS::mi_BehaviourCode(Her()), 1000) << "her normal code";
    }
}

TEST_F(CompanionMoves, SheWalksToTheApproachPointOfACrateAndWorksIt) {
    // Here the tracks of the walk and of the work are the real ones, so the whole path runs: the
    // start of the interaction, the orientation, the check of the edge and the work. Her movement
    // stays idle and marks the end.
    BindFunction(Talise_C_OrientDriverKey, Talise_OrientDriverTrack);
    BindFunction(Talise_C_OrientBehaviourKey, Talise_OrientBehaviourTrack);
    shortWork = BindFunction(Talise_C_ShortWorkTrackKey, Talise_ShortWorkTrack);
    AI_tdst_Model *crate = WordModel(16 * 4);
    BindModel(0x080015ab, crate);
    // The edge is 0.25 ahead of her at y = -2.25. The approach point lies half a metre back from
    // it, at y = -1.75, so she has to step backwards.
    OBJ_tdst_GameObject *edged = EventLine(0x1, {-2.0f, -2.25f, 1.5f}, {2.0f, -2.25f, 1.5f}, {0.0f, 1.0f, 0.0f}, crate);
    OBJ_tdst_GameObject *told = NativeObject({});
    Words(edged)[4] = int32_t(AIModel_Ref(told));
    TS::mo_InteractionTarget(Her()) = AIModel_Ref(edged);
    TS::mv_PreferredFacing(Her()) = {0.0f, -1.0f, 0.0f};
    int32_t started = 0;
    Talise_fn_StartInteraction(her, &started);
    ASSERT_EQ(started, 1);
    Frame();
    // The object is told only after she has arrived, so nothing may have been sent after the first
    // frame.
    EXPECT_EQ(AI_EvalFunc_MSGFind_C(told, 2, 206), -1) << "on her way";
    for (int i = 0; i < 6; ++i) Frame();
    MATH_tdst_Vector at{};
    AI_EvalFunc_OBJPosGet_C(her, &at);
    AI_Test_ExpectVec(at, {0.0f, -1.75f, 0.0f}, "at the approach point");
    EXPECT_GE(AI_EvalFunc_MSGFind_C(told, 2, 206), 0) << "the crate's object was told";
    EXPECT_EQ(TS::mo_InteractionTarget(Her()), 0u);
    EXPECT_EQ(TS::mi_MoveFlags(Her()) & 0x10, 0);
    EXPECT_EQ(Track2(), movement);
}

TEST_F(CompanionMoves, AtALadderFromItsTopSheSlidesWhenItIsWithinHalfAMetreOfHerReach) {
    // The limit lies between 1.25 and 1.35 m ahead of her. The last case repeats the distance of
    // the first with bit 0x100 set, which alone keeps her from sliding.
    struct Case {
        float ladderAhead;
        int32_t flags;
        bool slides;
    } cases[] = {{0.6f, 0, true}, {1.25f, 0, true}, {1.35f, 0, false}, {0.6f, 0x100, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.ladderAhead << " flags " << c.flags);
        TearDown();
        SetUp();
        AI_tdst_Function *start = OnTrack2(Talise_C_SlideStartTrackKey, Talise_SlideStartTrack);
        TS::mo_Ladder(Her()) = AIModel_Ref(Spot({0.0f, -2.0f - c.ladderAhead, 0.0f}));
        TS::mi_MoveFlags(Her()) |= c.flags;
        Frame();
        // When she may not slide, the start track stays on and can try again in the next frame.
        EXPECT_EQ(Track2(), c.slides ? slide : start);
        if (c.slides) {
            EXPECT_EQ(Action(), Talise_C_SlideAction);
        }
    }
}

TEST_F(CompanionMoves, TheSlideTurnsHerBackAndEndsStandingWithTheLaddersZoneFlagOff) {
    AI_tdst_Function *sliding = OnTrack2(Talise_C_SlideTrackKey, Talise_SlideTrack);
    // The stored sight differs from the way she faces, so the turn back to it can be seen.
    TS::mv_Sight(Her()) = {1.0f, 0.0f, 0.0f};
    // The zone flag is raised first so that its clearing can be checked. The slide clears it in
    // its first frame, before the action ends.
    AI_EvalFunc_COLZoneFlagsSetMask_C(her, 8, 0);
    AI_EvalFunc_ACTActionSet_C(her, Talise_C_SlideAction);
    // The action is kept running, so the sight and the flag are checked apart from the hand-over,
    // which waits for the action's end.
    HeroTestWorld::SetActionFinished(her, false);
    Frame();
    AI_Test_ExpectVec(Sight(), {1.0f, 0.0f, 0.0f}, "her sight back");
    EXPECT_EQ(AI_EvalFunc_COLZoneFlagsGet_C(her) & 8, 0);
    EXPECT_EQ(Track2(), sliding);
    Finish();
    Frame();
    EXPECT_EQ(Track2(), movement);
    EXPECT_EQ(Action(), 1);
}

} // namespace

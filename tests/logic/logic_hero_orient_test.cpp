// The hero's orientation transitions: the step tables, the start record,
// fitting an action item to a time and the slide to the first target.
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/hero/VantorOrient.h"
#include "logic/shared/AIModel.h"
#include "support/hero_test_world.h"

namespace {

using HV = SlotsVantor;

// BindFunction registers the test's function under this key, and the start call then puts that
// function on track 2.
constexpr uint32_t kOrientTrackKey = 0xbb000014;
// A target with this value is stored as given, while an ordinary position is made relative when
// the hero has a father.
const MATH_tdst_Vector kMarker{100000.0f, 100000.0f, 100000.0f};
const MATH_tdst_Vector kUpAxis{0.0f, 0.0f, 1.0f};

// Only its address matters here: no test in this fixture runs a frame, so the function is compared
// and never called.
int OrientTrackForTest() { return AIModel_C_TrackDone; }

class HeroOrient : public HeroTestWorld {
protected:
    // Fills one row of the step tables. Sight, up axis, next track 0x1234 and end value 7 are
    // fixed, so a test varies only what it checks.
    void Step(int32_t step, const MATH_tdst_Vector &position, float time = 0.5f, int32_t action = 2, int32_t fit = 0) {
        const MATH_tdst_Vector sight{1.0f, 0.0f, 0.0f};
        Vantor_fn_TransitionToBhv_OrientToObject(hero, step, &position, &sight, &kUpAxis, time, action, fit, 0x1234u,
                                                 7);
    }
    float Rate() { return AI_EvalFunc_ANIPlayerRateGet_C(hero, 0); }
};

TEST_F(HeroOrient, stepsAreStoredAndCountsOutsideOneToTwoTraced) {
    struct Case {
        int32_t n;
        bool traced;
    } cases[] = {{1, false}, {2, false}, {0, true}, {3, true}};
    for (const Case &c : cases) {
        // Starting from 1 makes the reset to step 0 visible. An invalid count is traced but still
        // stored, and the step is reset all the same.
        HV::i_OrientStep(Vars()) = 1;
        const uint32_t traces = AIModel_gul_TraceCount;
        Vantor_fn_SetNbBhv_OrientToObjectTransitions(hero, c.n);
        EXPECT_EQ(HV::i_OrientStepCount(Vars()), c.n);
        EXPECT_EQ(HV::i_OrientStep(Vars()), 0);
        EXPECT_EQ(AIModel_gul_TraceCount - traces, c.traced ? 1u : 0u) << c.n;
    }
    // Index 1 is the last row. A time of 0 is traced, yet the whole row is written, so each table
    // is read back below.
    Step(1, {1.0f, 2.0f, 3.0f}, 0.0f, 9, 1);
    EXPECT_STREQ(AIModel_LastTrace(), "Vantor->fn_TransitionToBhv_OrientToObject : f_Time <= 0.0.");
    AI_Test_ExpectVec(HV::av_OrientTargetPos(Vars(), 1), {1, 2, 3}, "unattached: the world position");
    AI_Test_ExpectVec(HV::av_OrientSight(Vars(), 1), {1, 0, 0}, "sight");
    EXPECT_EQ(HV::af_OrientTime(Vars(), 1), 0.0f) << "stored all the same";
    EXPECT_EQ(HV::ai_OrientAction(Vars(), 1), 9);
    EXPECT_EQ(HV::ai_OrientFitRate(Vars(), 1), 1);
    EXPECT_EQ(HV::ai_OrientValue(Vars(), 1), 7);
    EXPECT_EQ(HV::afn_OrientNextTrack(Vars(), 1), 0x1234u);
    const uint32_t traces = AIModel_gul_TraceCount;
    // The time of 0.5 is valid, so the single new trace can only come from the step index.
    Step(2, {0, 0, 0});
    EXPECT_EQ(AIModel_gul_TraceCount, traces + 1) << "a third step is refused";
}

TEST_F(HeroOrient, anAttachedHeroStoresRelativeTargetsButTheMarkerUnchanged) {
    OBJ_tdst_GameObject *platform = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {10.0f, 0.0f, 1.0f});
    AI_EvalFunc_OBJHierarchyAttach_C(hero, platform);
    // The father stands at (10, 0, 1), so the stored target is (12, 1, 1) - (10, 0, 1) = (2, 1,
    // 0).
    Step(0, {12.0f, 1.0f, 1.0f});
    AI_Test_ExpectVec(HV::av_OrientTargetPos(Vars(), 0), {2, 1, 0}, "relative to the father");
    Step(1, kMarker);
    AI_Test_ExpectVec(HV::av_OrientTargetPos(Vars(), 1), kMarker, "the marker as given", 0.0f);

    BindFunction(kOrientTrackKey, OrientTrackForTest);
    // Setting the count resets the step index but keeps the rows filled above, so the start still
    // finds action 2 in row 0.
    Vantor_fn_SetNbBhv_OrientToObjectTransitions(hero, 1);
    Vantor_fn_StartOrientToTarget(hero, 0, 42);
    AI_Test_ExpectVec(HV::v_OrientStartPos(Vars()), {-10.0f, 0.0f, -1.0f}, "start relative to the father");
    EXPECT_EQ(HV::i_OrientValue(Vars()), 42);
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(hero), 2) << "the step's action";
    EXPECT_EQ(Vars()->apst_TrackFunction[2]->pfn_Native, &OrientTrackForTest) << "track 2 runs the orientation";
}

TEST_F(HeroOrient, fittingAnItemToATimeSetsTheRateAndClampsAt255) {
    AI_EvalFunc_ACTActionSet_C(hero, 3);
    SetItemLength(3, 1.0f);
    struct Case {
        float rateBefore, seconds, want;
        // The rate is the item's length over the wanted time: 1 / 0.5 = 2 and 1 / 2 = 0.5. 1 /
        // 0.001 = 1000 exceeds the limit, and a time of 0 also ends at 255, whatever the rate was
        // before.
        bool traced;
    } cases[] = {{1.0f, 0.5f, 2.0f, false}, {1.0f, 2.0f, 0.5f, false}, {1.0f, 0.001f, 255.0f, true},
                 {2.0f, 0.0f, 255.0f, true}};
    for (const Case &c : cases) {
        AI_EvalFunc_ANIPlayerRateSet_C(hero, 0, c.rateBefore);
        const uint32_t traces = AIModel_gul_TraceCount;
        Vantor_fn_FitAnimToTime(hero, 0, c.seconds);
        EXPECT_FLOAT_EQ(Rate(), c.want) << c.seconds;
        EXPECT_EQ(AIModel_gul_TraceCount - traces, c.traced ? 1u : 0u) << c.seconds;
    }
    EXPECT_STREQ(AIModel_LastTrace(), "Frequency was too high !!! clamped to 255. Possibly because used in orient "
                                      "behaviour and distance was near 0");
    // An item of no length fitted to no time keeps the rate.
    AI_EvalFunc_ANIPlayerRateSet_C(hero, 0, 3.0f);
    SetItemLength(3, 1.0f);
    // Zeroed after SetItemLength, which would otherwise leave the item with a length and send the
    // rate to 255.
    Item(3).f_Frequency = 0.0f; // no length
    Vantor_fn_FitActionSpeedToTime(hero, 0, 0.0f);
    EXPECT_FLOAT_EQ(Rate(), 3.0f);
}

TEST_F(HeroOrient, theSlideReachesTheTargetInOneFrameAtRateTen) {
    FrameStep = 0.1f;
    // One frame covers FrameStep times rate of the remaining way: 0.1 * 10 = 1, the full distance.
    Step(0, {4.0f, -2.0f, 3.0f});
    AI_EvalFunc_ACTActionSet_C(hero, 1);
    HV::i_CurrentAction(Vars()) = 1;
    Vantor_fn_SlideToOrientTarget(hero, 10.0f);
    MATH_tdst_Vector at;
    AI_EvalFunc_OBJPosGet_C(hero, &at);
    AI_Test_ExpectVec(at, {4.0f, -2.0f, 0.0f}, "x and y reached, z kept");
    // x and y are already reached, so only z can still change, from 0 to 3.
    HV::i_CurrentAction(Vars()) = 405;
    Vantor_fn_SlideToOrientTarget(hero, 10.0f);
    AI_EvalFunc_OBJPosGet_C(hero, &at);
    AI_Test_ExpectVec(at, {4.0f, -2.0f, 3.0f}, "z too in action 405");
    // Back at the origin, the share is 0.1 * 5 = 0.5. Action 405 is still set, so z is halved
    // along with x and y.
    PlaceHero({0, 0, 0}, {0, 1, 0});
    Vantor_fn_SlideToOrientTarget(hero, 5.0f);
    AI_EvalFunc_OBJPosGet_C(hero, &at);
    AI_Test_ExpectVec(at, {2.0f, -1.0f, 1.5f}, "halfway at rate 5");
}

} // namespace

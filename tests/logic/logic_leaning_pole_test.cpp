// The leaning pole in the level-object scene: its initialisation, the
// straightening and the sway by the hold height, the quarter turn to the
// side before, and the lean over to the side's angle (the opposite side's
// for a taker facing against it).
#include <algorithm>
#include <cmath>

#include "LeaningPoleLayout.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/objects/LeaningPole.h"
#include "logic/shared/AIModel.h"
#include "support/level_object_scene.h"

namespace {

using LP = SlotsLeaningPole;

// Puts a pole and an actor in the scene, sends the pole numbered messages in the actor's name and
// steps frames until its state settles. Message 208 takes hold and leads to the swaying state 2,
// 209 starts the turn in state 3 and returns to 2, and 212 leans the pole over and ends in state
// 0. Track slot 0 holds the message track, while slot 2 holds the current movement and is empty
// once the pole has come to rest.
constexpr float kDegree = 57.29578f;

class LeaningPoles : public LevelObjectScene {
protected:
    void SetUp() override {
        LevelObjectScene::SetUp();
        // The rows are bound before NewPole, whose first frames put one of them into a track slot.
        // Only the rows that tests compare with a slot are kept.
        messageRow = BindFunction(LeaningPole_C_MessageKey, LeaningPole_MessageTrack);
        BindFunction(LeaningPole_C_StraightenKey, LeaningPole_StraightenTrack);
        swayRow = BindFunction(LeaningPole_C_SwayKey, LeaningPole_SwayTrack);
        turnRow = BindFunction(LeaningPole_C_TurnKey, LeaningPole_TurnTrack);
        BindFunction(LeaningPole_C_LeanOverKey, LeaningPole_LeanOverTrack);
        actor = NativeObject({}, nullptr, OBJ_C_IdentityFlag_BaseObject);
        NewPole();
    }
    // An upright pole facing +y at the origin with lean angles 10, 20, 30 and 40 degrees, initialised.
    void NewPole() {
        pole = ModelObject<LP>(0, {LeaningPole_InitTrack}, OBJ_C_IdentityFlag_BaseObject);
        const MATH_tdst_Vector at{0.0f, 0.0f, 0.0f}, sight{0.0f, 1.0f, 0.0f}, up{0.0f, 0.0f, 1.0f};
        AI_EvalFunc_OBJPosSet_C(pole, &at);
        AI_EvalFunc_OBJRotationSet_C(pole, &sight, &up);
        // The angles must be in place before the two frames below, as the initialisation swaps the
        // last two: 10, 20, 30, 40 becomes 10, 20, 40, 30.
        for (int32_t s = 0; s < 4; ++s) LP::mf_LeanAngles(P(), s) = 10.0f * float(s + 1);
        Frame();
        Frame();
    }
    AI_tdst_Instance *P() const { return AI_InstanceOf(pole); }
    // The pole's tilt from the vertical, in degrees.
    float Tilt() const {
        MATH_tdst_Vector a{};
        AI_EvalFunc_OBJAxisGetA_C(pole, &a);
        const MATH_tdst_Vector up{0.0f, 0.0f, 1.0f};
        // The angle comes in radians; kDegree is 180 / pi.
        return AI_EvalFunc_MATHVecAngleAbs_C(&a, &up) * kDegree;
    }
    // The actor takes hold at the height, facing along y (or against it).
    void Take(float height, bool against = false) {
        // With the pole at the origin, the actor's z is the hold height itself. Facing against
        // means opposite to the pole's own +y sight.
        const MATH_tdst_Vector at{0.0f, -0.5f, height}, sight{0.0f, against ? -1.0f : 1.0f, 0.0f},
            up{0.0f, 0.0f, 1.0f};
        AI_EvalFunc_OBJPosSet_C(actor, &at);
        AI_EvalFunc_OBJRotationSet_C(actor, &sight, &up);
        // The actor has to be placed first, since Send already runs the frame in which the pole
        // takes its height and facing.
        Send(208);
    }
    void Send(int32_t id) {
        AI_tdst_Message m{};
        m.i_Id = id;
        m.st_Sender.ul_Word = AIModel_Ref(actor);
        AI_EvalFunc_MSGSend_C(pole, &m);
        Frame();
    }
    OBJ_tdst_GameObject *pole = nullptr, *actor = nullptr;
    AI_tdst_Function *messageRow = nullptr, *swayRow = nullptr, *turnRow = nullptr;
};

TEST_F(LeaningPoles, theInitialisationSwapsSides2And3AndListens) {
    EXPECT_FLOAT_EQ(LP::mf_LeanAngles(P(), 2), 40.0f);
    EXPECT_FLOAT_EQ(LP::mf_LeanAngles(P(), 3), 30.0f);
    EXPECT_EQ(LP::mi_PoleState(P()), 0);
    EXPECT_EQ(P()->apst_TrackFunction[0], messageRow);
}

TEST_F(LeaningPoles, anUprightPoleStraightensInOneStepAndSwaysWithinTheRangeOfItsHoldHeight) {
    // Heights 10 and 12 expect the same range, so the sway stops narrowing from 10 upwards.
    const struct {
        float height, low, high;
    } cases[] = {{0.0f, 3.5f, 13.0f}, {10.0f, 0.0f, 1.5f}, {12.0f, 0.0f, 1.5f}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.height);
        NewPole();
        Take(c.height);
        EXPECT_NEAR(LP::mf_HoldHeight(P()), c.height, 1e-4f);
        Frame();
        EXPECT_EQ(LP::mi_PoleState(P()), 2) << "upright already: one step";
        EXPECT_EQ(P()->apst_TrackFunction[2], swayRow);
        float low = 90.0f, high = 0.0f;
        for (int i = 0; i < 200; ++i) {
            Frame();
            // The first 20 frames are left out of all the samples, the tilt check included.
            if (i < 20) continue;
            const float target = LP::mf_SwayTarget(P()) * kDegree;
            low = std::min(low, target);
            high = std::max(high, target);
            // Only the upper bound is checked, because the pole starts upright and can lag behind
            // its target.
            EXPECT_LE(Tilt(), c.high + 0.05f);
        }
        EXPECT_GE(low, c.low - 0.01f);
        EXPECT_LE(high, c.high + 0.01f);
        // The targets must spread over more than a tenth of the range: 0.95 degrees at height 0,
        // 0.15 at height 10.
        EXPECT_GT(high - low, 0.1f * (c.high - c.low)) << "it sways";
    }
}

TEST_F(LeaningPoles, message209TurnsAQuarterToTheSideBefore) {
    Take(0.0f);
    Frame();
    Send(209);
    // Four sides are counted 0 to 3, so one less than 0 wraps to 3.
    EXPECT_EQ(LP::mi_PoleSide(P()), 3) << "side 0 less one";
    EXPECT_EQ(LP::mi_PoleState(P()), 3);
    EXPECT_EQ(P()->apst_TrackFunction[2], turnRow);
    // The limit of 200 frames turns an endless turn into a failed check instead of a hang.
    for (int i = 0; i < 200 && LP::mi_PoleState(P()) == 3; ++i) Frame();
    EXPECT_EQ(LP::mi_PoleState(P()), 2) << "swaying again after the turn";
    MATH_tdst_Vector sight{};
    AI_EvalFunc_OBJSightGet_C(pole, &sight);
    EXPECT_NEAR(sight.x, 1.0f, 0.06f) << "+y turned by -90 degrees about +z";
    // A tolerance of 0.06 here allows about 3.4 degrees of error.
    EXPECT_NEAR(sight.y, 0.0f, 0.06f);
}

TEST_F(LeaningPoles, lettingGoLeansItOverToItsSidesAngleOrTheOppositeSidesForATakerFacingAgainstIt) {
    for (bool against : {false, true}) {
        SCOPED_TRACE(against);
        NewPole();
        Take(2.0f, against);
        EXPECT_EQ(LP::mi_PoleReversed(P()), against ? 1 : 0);
        EXPECT_EQ(LP::mi_SwayDirection(P()), against ? -1 : 1);
        for (int i = 0; i < 100 && LP::mi_PoleState(P()) != 2; ++i) Frame();
        // Stops the test unless the pole sways, as the lean below is meant to start from that
        // state.
        ASSERT_EQ(LP::mi_PoleState(P()), 2);
        Send(212);
        for (int i = 0; i < 400 && LP::mi_PoleState(P()) != 0; ++i) Frame();
        EXPECT_EQ(LP::mi_PoleState(P()), 0);
        EXPECT_EQ(P()->apst_TrackFunction[2], nullptr);
        EXPECT_NEAR(Tilt(), against ? 40.0f : 10.0f, 0.05f) << "side 0, or side 2 (40 after the swap)";
    }
}

} // namespace

// The swing pole in the level-object scene: the grab types, the lean
// towards the hanging point and its limit, the oscillation of grab type 2,
// and the free swing that settles back at the rest sight.
#include <algorithm>
#include <cmath>

#include "SwingPoleLayout.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/objects/SwingPole.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"
#include "support/level_object_scene.h"

namespace {

using SP = SlotsSwingPole;

// Drives one pole standing here, facing along x, and measures how far its sight turns from the
// rest sight. The tests choose a grab type, then feed hanging points through Update, which runs a
// frame and calls the swing update directly; the free swing runs as a track of the pole instead.
// Lean, amplitude and phase are words on the pole's instance, where the tests read them and at
// times set them.
const MATH_tdst_Vector kPoleAt{0.0f, 0.0f, 3.0f};

class SwingPoles : public LevelObjectScene {
protected:
    void SetUp() override {
        LevelObjectScene::SetUp();
        freeSwing = BindFunction(SwingPole_C_FreeSwingKey, SwingPole_FreeSwingTrack);
        pole = ModelObject<SP>(0, {SwingPole_InitTrack}, OBJ_C_IdentityFlag_BaseObject);
        // Position and sight are set before the two frames, because the initialisation track takes
        // the sight it finds as the rest sight.
        AI_EvalFunc_OBJPosSet_C(pole, &kPoleAt);
        const MATH_tdst_Vector sight{1.0f, 0.0f, 0.0f}, up{0.0f, 0.0f, 1.0f};
        AI_EvalFunc_OBJRotationSet_C(pole, &sight, &up);
        Frame();
        Frame();
    }
    AI_tdst_Instance *P() const { return AI_InstanceOf(pole); }
    MATH_tdst_Vector Sight() const {
        MATH_tdst_Vector s{};
        AI_EvalFunc_OBJSightGet_C(pole, &s);
        return s;
    }
    // The angle between the pole's sight and its rest sight, in degrees.
    float Tilt() const {
        const MATH_tdst_Vector s = Sight(), r = SP::mv_RestSight(P());
        const float c = VectorOps::Dot(s, r) / (VectorOps::Length(s) * VectorOps::Length(r));
        // Rounding can push the cosine just past 1, where acos gives NaN, hence the clamp. The
        // largest float below 1 already gives about 0.02 degrees, so a tolerance under that
        // accepts only a cosine that rounds to 1.
        return std::acos(std::clamp(c, -1.0f, 1.0f)) * 57.29578f;
    }
    void Update(const MATH_tdst_Vector &point) {
        Frame();
        SwingPole_fn_UpdateSwing(pole, &point);
    }
    OBJ_tdst_GameObject *pole = nullptr;
    AI_tdst_Function *freeSwing = nullptr;
};

TEST_F(SwingPoles, theInitialisationKeepsTheRestSight) {
    EXPECT_NEAR(SP::mv_RestSight(P()).x, 1.0f, 1e-5f);
    EXPECT_EQ(P()->apst_TrackFunction[0], nullptr) << "it runs once";
}

TEST_F(SwingPoles, grabTypesSetTheSwingValuesAndAStrangeOneKeepsThem) {
    const struct {
        int32_t type;
        float lean, amplitude;
        // Type 2 comes before both 0 and 1, so their zeros must really be written over ones. Type
        // 7 then has to keep the zeros that type 1 left.
        bool traces;
    } cases[] = {{2, 1.0f, 1.0f, false}, {0, 0.0f, 0.0f, false}, {2, 1.0f, 1.0f, false},
                 {1, 0.0f, 0.0f, false}, {7, 0.0f, 0.0f, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        // A phase of 2 tells the outcomes apart: a known type resets it to 0, an unknown one
        // leaves it.
        SP::mf_Phase(P()) = 2.0f;
        const uint32_t traces = AIModel_gul_TraceCount;
        SwingPole_fn_SetGrabType(pole, c.type);
        EXPECT_FLOAT_EQ(SP::mf_Lean(P()), c.lean);
        EXPECT_FLOAT_EQ(SP::mf_Amplitude(P()), c.amplitude);
        EXPECT_FLOAT_EQ(SP::mf_Phase(P()), c.traces ? 2.0f : 0.0f);
        EXPECT_EQ(AIModel_gul_TraceCount - traces, c.traces ? 1u : 0u);
        if (c.traces) {
            EXPECT_STREQ(AIModel_LastTrace(), "SwingPole : Invalid grab type recieved.");
        }
    }
}

TEST_F(SwingPoles, theLeanFollowsTheHangingDistanceAndNeverPassesTenDegrees) {
    const struct {
        // The expected lean is the distance divided by 2.5, held to 1: 1.25 gives 0.5 and 4.0
        // still gives 1.
        float distance, lean;
    } cases[] = {{2.5f, 1.0f}, {4.0f, 1.0f}, {1.25f, 0.5f}, {0.0f, 0.0f}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.distance);
        SwingPole_fn_SetGrabType(pole, 2);
        float most = 0.0f;
        for (int i = 0; i < 40; ++i) {
            Update({kPoleAt.x, kPoleAt.y, kPoleAt.z - c.distance});
            most = std::max(most, Tilt());
        }
        EXPECT_NEAR(SP::mf_Lean(P()), c.lean, 1e-3f);
        EXPECT_LE(most, 10.0f + 1e-3f) << "5 degrees of lean and 5 of oscillation at most";
        if (c.lean == 1.0f) {
            EXPECT_GT(most, 5.0f) << "full lean with the oscillation on top";
        }
    }
}

TEST_F(SwingPoles, onlyGrabType2Oscillates) {
    for (int32_t type : {0, 1, 2}) {
        SCOPED_TRACE(type);
        SwingPole_fn_SetGrabType(pole, type);
        // Types 0 and 1 set the lean to 0, so it is put to full by hand. The point 3.0 below lies
        // beyond the 2.5 at which the lean is full.
        SP::mf_Lean(P()) = 1.0f;
        float low = 90.0f, high = 0.0f;
        for (int i = 0; i < 3; ++i) {
            Update({kPoleAt.x, kPoleAt.y, kPoleAt.z - 3.0f});
            low = std::min(low, Tilt());
            high = std::max(high, Tilt());
        }
        if (type == 2) {
            EXPECT_GT(high - low, 0.5f);
        } else {
            EXPECT_NEAR(high, 5.0f, 1e-2f) << "a still lean of 5 degrees";
            EXPECT_NEAR(low, 5.0f, 1e-2f);
        }
    }
}

TEST_F(SwingPoles, aFreeSwingEndsAfterAboutHalfASecondAtTheRestSight) {
    SwingPole_fn_SetGrabType(pole, 2);
    for (int i = 0; i < 10; ++i) Update({kPoleAt.x, kPoleAt.y + 2.0f, kPoleAt.z - 2.0f});
    SwingPole_fn_StartSwing(pole);
    EXPECT_EQ(P()->apst_TrackFunction[2], freeSwing);
    EXPECT_FLOAT_EQ(SP::mf_Amplitude(P()), 1.0f);
    float seconds = 0.0f;
    // The cap of 50 frames makes a swing that does not end fail the test instead of hanging it.
    for (int i = 0; i < 50 && P()->apst_TrackFunction[2]; ++i) {
        Frame();
        seconds += RealStep;
    }
    EXPECT_NEAR(seconds, 0.5f, RealStep + 1e-4f);
    EXPECT_EQ(P()->apst_TrackFunction[2], nullptr);
    EXPECT_NEAR(Tilt(), 0.0f, 1e-2f) << "back at the rest sight";
}

TEST_F(SwingPoles, aHangingPointAlongTheRestSightLeavesThePoleAtRest) {
    SwingPole_fn_SetGrabType(pole, 2);
    // The point is 3 units along x, parallel to the rest sight, so their cross product is zero and
    // cannot be normalised. At that distance full lean is due, so a short distance does not
    // explain the stillness.
    for (int i = 0; i < 5; ++i) Update({kPoleAt.x + 3.0f, kPoleAt.y, kPoleAt.z});
    const MATH_tdst_Vector s = Sight();
    EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.z));
    EXPECT_NEAR(Tilt(), 0.0f, 1e-3f) << "no axis to lean about";
}

} // namespace

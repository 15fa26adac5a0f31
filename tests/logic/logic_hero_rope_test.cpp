// The hero's orbit about a rope's anchor: the turn's placement and facing
// over time, the release into the air, a start still to come and a turn of
// no time.
#include <cmath>

#include "CameraLayout.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/hero/VantorRope.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"
#include "support/hero_test_world.h"

namespace hero_rope_test {

using HV = SlotsVantor;

int OtherTrack() { return AIModel_C_TrackDone; }

class HeroOrbit : public HeroTestWorld {
  protected:
    void SetUp() override {
        HeroTestWorld::SetUp();
        GameTime = 10.0f;
        RealStep = 0.25f;
        airborne = BindFunction(0xbb000016, OtherTrack);
        cameraModel = ModelObject<SlotsCamera>(0);
        ASSERT_TRUE(AIModel_BindKey(kCameraKey, AIModel_Ref(cameraModel)));
        PlaceHero({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
        father = NativeObject({});
        AI_EvalFunc_OBJHierarchyAttach_C(hero, father);
    }
    // A turn about the anchor from +x to +y over the duration from the start.
    void Orbit(float start, float duration) {
        HV::mf_HangPhaseTime(Vars()) = start;
        HV::mt_OrientTimes(Vars(), 0) = duration;
        HV::mv_OrientStartSight(Vars()) = {1.0f, 0.0f, 0.0f};
        HV::mt_OrientDirs(Vars(), 0) = {0.0f, 1.0f, 0.0f};
        HV::mv_OrientStartPos(Vars()) = kAnchor;
        HV::v_CameraHint(Vars()) = {1.0f, 1.0f, 1.0f};
        orbit = BindFunction(kOrbitKey, Vantor_bhv_OrbitAndRelease);
        Vars()->apst_TrackFunction[2] = orbit;
        Vars()->apst_TrackNode[2] = AI_NativePosition();
    }
    MATH_tdst_Vector Facing() const {
        MATH_tdst_Vector s;
        AI_EvalFunc_OBJSightGet_C(hero, &s);
        return s;
    }
    void ExpectAt(const MATH_tdst_Vector &facing, const char *what) const {
        AI_Test_ExpectVec(Facing(), facing, what);
        AI_Test_ExpectVec(VectorOps::PositionOf(hero), VectorOps::AddScaled(kAnchor, facing, -0.7f), what);
    }
    bool Released() const {
        return Vars()->apst_TrackFunction[2] == airborne &&
               SlotsCamera::SlowMotionRequestA(AI_InstanceOf(cameraModel)) == 1 && !AI_EvalFunc_OBJFatherGet_C(hero) &&
               HV::v_CameraHint(Vars()).x == 0.0f && HV::v_CameraHint(Vars()).y == 0.0f &&
               HV::v_CameraHint(Vars()).z == 0.0f;
    }

    static constexpr uint32_t kOrbitKey = 0xBB000100 + 388;
    static constexpr MATH_tdst_Vector kAnchor{1.0f, 2.0f, 3.0f};
    AI_tdst_Function *airborne = nullptr, *orbit = nullptr;
    OBJ_tdst_GameObject *cameraModel = nullptr, *father = nullptr;
};

TEST_F(HeroOrbit, halfWayTheHeroFacesBetweenAndAtTheEndHeIsLetGo) {
    Orbit(GameTime, 0.5f);
    Frame();
    const float h = std::sqrt(0.5f);
    ExpectAt({h, h, 0.0f}, "a quarter second in");
    EXPECT_EQ(Vars()->apst_TrackFunction[2], orbit);
    EXPECT_FALSE(Released());
    Frame();
    ExpectAt({0.0f, 1.0f, 0.0f}, "at the end");
    EXPECT_TRUE(Released());
}

TEST_F(HeroOrbit, aStartStillToComeKeepsTheStartFacing) {
    Orbit(GameTime + 5.0f, 0.5f);
    Frame();
    ExpectAt({1.0f, 0.0f, 0.0f}, "before the start");
    EXPECT_EQ(Vars()->apst_TrackFunction[2], orbit);
}

TEST_F(HeroOrbit, aTurnOfNoTimeEndsAtOnce) {
    Orbit(GameTime + 0.1f, 0.0f);
    Frame();
    ExpectAt({0.0f, 1.0f, 0.0f}, "the end facing at once");
    EXPECT_TRUE(Released());
}

} // namespace hero_rope_test

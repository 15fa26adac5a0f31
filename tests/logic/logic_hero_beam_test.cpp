// The hero on beams: how two lines of a walk meet (the junction code and the
// stop it makes), and the sword put away before a grab.
#include <cmath>

#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/hero/Vantor.h"
#include "logic/hero/VantorBeam.h"
#include "logic/hero/VantorShared.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"
#include "support/hero_test_world.h"

namespace hero_beam_test {

using HV = SlotsVantor;

constexpr float kDegree = 3.14159265f / 180.0f;

class HeroBeam : public HeroTestWorld {
  protected:
    void SetUp() override {
        HeroTestWorld::SetUp();
        PlaceHero({-1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
        for (int i = 0; i < 4; ++i) {
            markers[i] = NativeObject({});
            ASSERT_TRUE(AIModel_BindKey(0xbb0000d9 + uint32_t(i), AIModel_Ref(markers[i])));
        }
    }
    // The index in set 0 of the line whose end 0 is the point, after a test around the origin.
    static int32_t LineAt(const MATH_tdst_Vector &end0) {
        for (int32_t i = 0; i < AI_EvalFunc_COLLineEvtCountGet_C(0); ++i) {
            const MATH_tdst_Vector p = Vantor::End(0, i, 0);
            if (std::fabs(p.x - end0.x) + std::fabs(p.y - end0.y) + std::fabs(p.z - end0.z) < 1e-4f) return i;
        }
        return -1;
    }
    // A beam from 3 m along -x to the origin and the next one on from the
    // origin, turned by the degrees about +z and rising by the degrees.
    void Junction(float turn, float rise, int32_t *m, int32_t *n) {
        const float length = 2.0f;
        next = {length * std::cos(rise * kDegree) * std::cos(turn * kDegree),
                length * std::cos(rise * kDegree) * std::sin(turn * kDegree), length * std::sin(rise * kDegree)};
        EventLine(0x400, {-3.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
        EventLine(0x400, {0.0f, 0.0f, 0.0f}, next);
        const MATH_tdst_Vector centre{0.0f, 0.0f, 0.0f};
        AI_EvalFunc_COLLineEvtTest_C(hero, 0, &centre, 5.0f);
        *m = LineAt({-3.0f, 0.0f, 0.0f});
        *n = LineAt({0.0f, 0.0f, 0.0f});
    }

    OBJ_tdst_GameObject *markers[4]{};
    MATH_tdst_Vector next{};
};

TEST_F(HeroBeam, theJunctionCodeFollowsTheNextLinesTurnAndRise) {
    const struct {
        float turn, rise;
        int32_t code, stops;
    } cases[] = {
        {0.0f, 0.0f, 3, 0},    {-44.0f, 0.0f, 3, 0}, {46.0f, 0.0f, 2, 1},  {-90.0f, 0.0f, 2, 1},
        {90.5f, 0.0f, 2, 1},   {91.0f, 0.0f, 1, 1},  {180.0f, 0.0f, 1, 1}, {0.0f, 29.0f, 3, 0},
        {0.0f, 31.0f, 1, 1},   {60.0f, -31.0f, 1, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.turn << " deg turn, " << c.rise << " deg rise");
        TearDown();
        SetUp();
        int32_t m = -1, n = -1;
        Junction(c.turn, c.rise, &m, &n);
        ASSERT_GE(m, 0);
        ASSERT_GE(n, 0);
        int32_t code = -1, stops = -1;
        Vantor_fn_iClassifyBeamJunction(hero, &code, 0, m, n);
        EXPECT_EQ(code, c.code);
        Vantor_fn_bStopAtLineJoint(hero, &stops, 0, m, n);
        EXPECT_EQ(stops, c.stops);
        AI_Test_ExpectVec(VectorOps::PositionOf(markers[0]), {-3.0f, 0.0f, 0.0f}, "end 0 of the first line");
        AI_Test_ExpectVec(VectorOps::PositionOf(markers[1]), {0.0f, 0.0f, 0.0f}, "end 1 of the first line");
        AI_Test_ExpectVec(VectorOps::PositionOf(markers[2]), {0.0f, 0.0f, 0.0f}, "end 0 of the next line");
        AI_Test_ExpectVec(VectorOps::PositionOf(markers[3]), next, "end 1 of the next line");
    }
}

TEST_F(HeroBeam, noNextLineIsCodeZeroAndNoStopWithTheMarkersLeft) {
    int32_t m = -1, n = -1;
    Junction(90.0f, 0.0f, &m, &n);
    const MATH_tdst_Vector away{7.0f, 7.0f, 7.0f};
    AI_EvalFunc_OBJPosSet_C(markers[0], &away);
    int32_t code = -1, stops = -1;
    Vantor_fn_iClassifyBeamJunction(hero, &code, 0, m, -1);
    Vantor_fn_bStopAtLineJoint(hero, &stops, 0, m, -1);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(stops, 0);
    AI_Test_ExpectVec(VectorOps::PositionOf(markers[0]), away, "no marker moves");
}

TEST_F(HeroBeam, sheathingPlaysTheActionOnlyWhenTheSwordIsDrawn) {
    for (const int32_t drawn : {1, 0}) {
        SCOPED_TRACE(drawn);
        AI_EvalFunc_ACTPlayerActionSet_C(hero, 3);
        HV::mb_WeaponDrawn(Vars()) = drawn;
        Vantor_fn_SheatheSword(hero, 5);
        EXPECT_EQ(AI_EvalFunc_ACTPlayerActionGet_C(hero), drawn ? 5 : 3);
        EXPECT_EQ(HV::mb_WeaponDrawn(Vars()), 0);
    }
}

} // namespace hero_beam_test

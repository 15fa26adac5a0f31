// The hero's grabs of upright lines through the automatic action: the
// lock-out after a hurt fall, the column's held height in half metres, the
// column just let go, the panic near a blocked top, the rope held through
// its pivot and the pole off the sight. The hero stands at (10, 0, 0) facing
// +y, clear of the line owners' own balls at the origin.
#include <cmath>
#include <cstring>

#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/hero/VantorLines.h"
#include "logic/shared/AIModel.h"
#include "support/hero_test_world.h"
#include "support/rope_rig.h"

namespace hero_line_grabs_test {

using HV = SlotsVantor;

constexpr uint32_t kOrientKey = 0xbb000014, kColumnTrackKey = 0x057cc848, kRopeTrackKey = 0xbb000024;
constexpr float kPi = 3.14159265f;

// Stands in for the tracks a grab starts and finishes at once. The tests look at what the grab
// wrote and which track it chose, not at the motion that follows.
int GrabsOtherTrack() { return AIModel_C_TrackDone; }

class HeroLineGrabs : public HeroTestWorld {
  protected:
    void SetUp() override {
        HeroTestWorld::SetUp();
        WidenActionKit(640); // every action number the hero plays
        orient = BindFunction(kOrientKey, GrabsOtherTrack);
        BindFunction(kColumnTrackKey, GrabsOtherTrack);
        BindFunction(kRopeTrackKey, GrabsOtherTrack);
        // With the hurt fall time set to 0 by Stand, a clock at 8 puts the fall 8 s back, well
        // past the 0.4 s lock-out.
        GameTime = 8.0f;
        Stand(3);
    }
    void TearDown() override {
        HeroTestWorld::TearDown();
    }
    // The hero at (10, 0, 0) facing +y in the class, pushing the stick ahead, the lock-out long past.
    void Stand(int32_t behaviourClass) {
        PlaceHero({10.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
        HV::mi_BhvClass(Vars()) = behaviourClass;
        HV::mf_StickMagnitude(Vars()) = 1.0f;
        HV::mf_StickRawMagnitude(Vars()) = 1.0f;
        HV::mf_StickAngleFiltered(Vars()) = 0.0f;
        HV::mf_HurtFallTime(Vars()) = 0.0f;
        Vars()->apst_TrackFunction[2] = nullptr;
    }
    int32_t Auto() {
        // The result starts at -1, which no test expects, so a call that writes nothing is not
        // taken for a refusal of 0.
        int32_t out = -1;
        Vantor_fn_TryAutoAction(hero, &out, -2);
        return out;
    }
    // An object is moved 500 below the scene instead of being removed, which takes its line or
    // ball out of reach of the hero's queries.
    void Away(OBJ_tdst_GameObject *object) {
        const MATH_tdst_Vector far{0.0f, 0.0f, -500.0f};
        AI_EvalFunc_OBJPosSet_C(object, &far);
    }
    AI_tdst_Function *Track2() const { return Vars()->apst_TrackFunction[2]; }

    AI_tdst_Function *orient = nullptr;
};

TEST_F(HeroLineGrabs, noGrabUntilFourTenthsAfterAHurtFall) {
    OBJ_tdst_GameObject *column = Upright(0x10, {10.0f, 0.6f, -1.26f}, 6.0f);
    // The refused case comes first, because a successful grab makes the hero a child of the
    // column. The two times bracket the limit: 0.375 s is still too soon, 0.4 s is enough.
    const struct {
        float since;
        int32_t out;
    } cases[] = {{0.375f, 0}, {0.4f, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.since << " s after the fall");
        Stand(3);
        HV::mf_HurtFallTime(Vars()) = GameTime - c.since;
        EXPECT_EQ(Auto(), c.out);
        EXPECT_EQ(Track2(), c.out ? orient : nullptr);
    }
    EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(hero), column);
}

TEST_F(HeroLineGrabs, aColumnIsHeldAtTheNearestHalfMetre) {
    // The base lies 1.26 below the hero, just past the midpoint 1.25 between 1.0 and 1.5. Rounding
    // to the nearest half metre gives 1.5 and a held z of 0.24, where rounding down would give
    // 1.0.
    OBJ_tdst_GameObject *column = Upright(0x10, {10.0f, 0.6f, -1.26f}, 6.0f);
    EXPECT_EQ(Auto(), 1);
    EXPECT_EQ(HV::mi_BhvClass(Vars()), 9);
    EXPECT_EQ(HV::mi_BhvId(Vars()), 1093);
    EXPECT_EQ(HV::mo_LinkObject(Vars()), AIModel_Ref(column));
    EXPECT_EQ(HV::mt_OrientActions(Vars(), 0), 305) << "the grab from the ground";
    EXPECT_NEAR(HV::mt_OrientPositions(Vars(), 0).z, -1.26f + 1.5f, 1e-4f) << "1.26 m up held at 1.5";
    EXPECT_FLOAT_EQ(HV::mf_GrabLineLength(Vars()), 6.0f);
}

TEST_F(HeroLineGrabs, inTheAirTheColumnJustLeftIsNotTakenAgain) {
    OBJ_tdst_GameObject *column = Upright(0x10, {10.0f, 0.6f, -3.0f}, 8.0f);
    Stand(4);
    // Class 4 is the airborne one. With the column still stored as the linked object the grab is
    // refused, and clearing that one field is all it takes for the same column to be accepted.
    HV::mo_LinkObject(Vars()) = AIModel_Ref(column);
    EXPECT_EQ(Auto(), 0);
    EXPECT_EQ(Track2(), nullptr);
    HV::mo_LinkObject(Vars()) = 0;
    EXPECT_EQ(Auto(), 1);
    EXPECT_EQ(HV::mt_OrientActions(Vars(), 0), 306);
    EXPECT_FLOAT_EQ(HV::mt_OrientTimes(Vars(), 0), 0.1f);
}

TEST_F(HeroLineGrabs, nearTheTopWithBothSidesBlockedTheGrabPanicsAndFails) {
    Upright(0x10, {10.0f, 0.6f, -2.5f}, 3.0f); // the hero's height is 2.5 of its 3 m
    Stand(4);
    // Under the near (y 0.1) and far (y 1.1) clearance rays, each ball off the other's ray.
    OBJ_tdst_GameObject *nearSide = Obstacle({10.0f, -0.7f, -1.2f});
    OBJ_tdst_GameObject *farSide = Obstacle({10.0f, 1.9f, -1.2f});
    // The count is taken before the call. Checking that it grew shows that the message read
    // afterwards comes from this grab and not from an earlier one.
    const uint32_t traces = AIModel_gul_TraceCount;
    EXPECT_EQ(Auto(), 0);
    EXPECT_EQ(Track2(), nullptr);
    EXPECT_GT(AIModel_gul_TraceCount, traces);
    EXPECT_STREQ(AIModel_LastTrace(), "No room in front or in back... panicking!!!");
    // The far ball stays in place, so this also shows that room on one side is enough. The held
    // height is then 3 - 2 = 1 m above the base, which is z -1.5.
    Away(nearSide);
    Stand(4);
    EXPECT_EQ(Auto(), 1) << "room on the near side";
    EXPECT_EQ(HV::mt_OrientActions(Vars(), 0), 306);
    EXPECT_NEAR(HV::mt_OrientPositions(Vars(), 0).z, -2.5f + 1.0f, 1e-4f) << "2 m below the top";
    Away(farSide);
}

TEST_F(HeroLineGrabs, fromTheHangAColumnInFrontIsTakenWithTheStickTowardsIt) {
    OBJ_tdst_GameObject *column = Upright(0x10, {10.0f, 0.5f, -2.0f}, 6.0f);
    // The two refusals run before the success, since a grab stores the column as the linked
    // object. A raw magnitude of 0.2 counts as released even though the angle points at the
    // column.
    const struct {
        const char *what;
        float stick, angle;
        int32_t out;
    } cases[] = {{"the stick released", 0.2f, 0.0f, 0},
                 {"the stick away from it", 1.0f, kPi, 0},
                 {"the stick towards it", 1.0f, 0.0f, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Stand(7);
        HV::mf_StickRawMagnitude(Vars()) = c.stick;
        // Stand sets only the filtered angle. The grab from the hang is steered through this other
        // angle, so the case has to write it itself.
        HV::mf_StickAngle(Vars()) = c.angle;
        int32_t out = -1;
        Vantor_fn_bTryGrabColumnInFront(hero, &out);
        EXPECT_EQ(out, c.out);
    }
    EXPECT_EQ(HV::mo_LinkObject(Vars()), AIModel_Ref(column));
    EXPECT_EQ(HV::mt_OrientActions(Vars(), 0), 306);
    EXPECT_FLOAT_EQ(HV::mt_OrientTimes(Vars(), 0), 0.1f);
    EXPECT_NEAR(HV::mt_OrientPositions(Vars(), 0).z, 0.0f, 1e-4f) << "2 m up the column, at the hands' height";
}

TEST_F(HeroLineGrabs, aRopeIsHeldThroughItsPivotObject) {
    OBJ_tdst_GameObject *rope = Upright(64, {10.0f, 0.6f, -2.0f}, 6.0f);
    // The rope alone is refused. Once RigRope has tied it to a pivot, the same call succeeds, and
    // the link and the hero's parent are the pivot, not the rope's own object.
    EXPECT_EQ(Auto(), 0) << "no pivot given";
    OBJ_tdst_GameObject *pivot = NativeObject({});
    RigRope(pivot, {rope}, 6.0f);
    Stand(3);
    EXPECT_EQ(Auto(), 1);
    EXPECT_EQ(HV::mo_LinkObject(Vars()), AIModel_Ref(pivot));
    EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(hero), pivot);
    EXPECT_EQ(HV::mi_BhvId(Vars()), 1092);
    EXPECT_EQ(HV::mt_OrientActions(Vars(), 0), 251);
    Stand(3);
    // The link is written again explicitly, so the refusal rests on the pivot being the one last
    // held. Unlike the column test above, this one runs in the ground class.
    HV::mo_LinkObject(Vars()) = AIModel_Ref(pivot);
    EXPECT_EQ(Auto(), 0) << "the pivot just let go";
}

TEST_F(HeroLineGrabs, onTheGroundAPoleMoreThanFortyFiveDegreesOffTheSightIsRefused) {
    const struct {
        float degrees;
        int32_t out;
    } cases[] = {{40.0f, 1}, {50.0f, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.degrees << " degrees off");
        // Both poles stand 0.6 from the hero, so the angle alone separates the cases. At 40
        // degrees the pole is at about (10.39, 0.46) and at 50 degrees at about (10.46, 0.39).
        const float a = c.degrees * kPi / 180.0f;
        OBJ_tdst_GameObject *pole = Upright(32, {10.0f + 0.6f * std::sin(a), 0.6f * std::cos(a), -2.0f}, 6.0f);
        Stand(3);
        EXPECT_EQ(Auto(), c.out);
        if (c.out) {
            EXPECT_EQ(HV::mi_BhvId(Vars()), 1091);
            EXPECT_EQ(HV::mt_OrientActions(Vars(), 0), 226);
            EXPECT_EQ(HV::mo_LinkObject(Vars()), AIModel_Ref(pole));
        }
        // The hero is detached before the pole is moved, so a pole taken in this pass has no hold
        // on him when the next case places him again.
        AI_EvalFunc_OBJHierarchyDetach_C(hero);
        Away(pole);
    }
}

} // namespace hero_line_grabs_test

// The combat camera's automatic framing: the wall tests by bearing, where the
// targets project, and the order of the framing rules.
#include <cmath>
#include <vector>

#include "CameraLayout.h"
#include "VantorLayout.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/WORld/WORstruct.h"
#include "engine/collision/COLreport.h"
#include "engine/collision/COLstruct.h"
#include "logic/camera/Camera.h"
#include "logic/camera/CameraCombat.h"
#include "logic/camera/CameraShared.h"
#include "support/camera_scene.h"

namespace {

using CS = SlotsCamera;
using V = MATH_tdst_Vector;

// Checks how the combat camera frames the fight, by setting walls, targets and collision reports
// by hand and reading the camera's variables after a call. The wall, sector, screen and orbit
// functions are called directly with tables or small scenes. The rule tests go through Frame1,
// which resets the camera state, runs Camera_fn_AutoFrame once and returns the turn of WorkPos
// about the origin. Reset leaves walls, targets, reports and sticks as they are, so these carry
// over from one Frame1 to the next within a test. Angles are in radians, and this factor converts
// the tables' degrees.
constexpr float kDegree = 0.0174533f;

// The hero at the origin, the camera 8.0 behind him on -y, 2.0 up, looking
// along +y; the framing words as the combat track leaves them.
class CombatFraming : public CameraScene {
protected:
    // The base set-up runs first because the lines after it already use the camera and its
    // variables. PlaceCamera comes before Reset, which copies the camera's position into the
    // working variables.
    void SetUp() override {
        CameraScene::SetUp();
        CamVars()->apst_TrackFunction[2] = Bound(Camera_C_CombatTrackKey);
        PlaceCamera({0.0f, -8.0f, 2.0f});
        Reset();
    }
    // Moves the camera object and WorkPos together, with the sight kept along +y wherever the
    // camera stands. TargetPos, the distance and the ray cache stay stale until Reset runs.
    void PlaceCamera(const V &at) {
        AI_EvalFunc_OBJPosSet_C(camera, &at);
        const V sight{0.0f, 1.0f, 0.0f}, up{0.0f, 0.0f, 1.0f};
        AI_EvalFunc_OBJRotationSet_C(camera, &sight, &up);
        CS::WorkPos(CamVars()) = {at.x, at.y, 0.0f};
    }
    // Back to a still camera at shift 0 with fresh rays and no marks.
    void Reset(float shift = 0.0f) {
        // The position is read back from the camera instead of assuming the starting place, so a
        // test that has moved the camera keeps its own bearing after a Reset.
        AI_tdst_Instance *c = CamVars();
        const V at = CameraModel_Position(camera);
        CS::WorkPos(c) = {at.x, at.y, 0.0f};
        // TargetPos keeps the camera's height while WorkPos is flattened to z = 0, since the turn
        // is measured in the horizontal plane.
        CS::TargetPos(c) = at;
        CS::DistanceShift(c) = shift;
        // Distance and shift are kept as a matching pair: a shift of 3.8 gives 11.8, and -4.0
        // gives 4.0.
        CS::Distance(c) = 8.0f + shift;
        CS::TransitionActive(c) = 0;
        CS::OrbitStep(c) = 0.0f;
        CS::ForceOcclusion(c) = 0;
        for (int i = 0; i < 8; ++i) CS::FrameScratch(c, i) = 0;
        // Tests add and move balls between calls, so rays remembered from the earlier scene must
        // not answer for the new one.
        Camera_fn_ResetRayCache(camera);
    }
    // Sets the four wall flags directly, without casting a ray. The order is +x, -y, -x, +y, the
    // same as the columns of the case tables.
    void Walls(int posX, int negY, int negX, int posY) {
        AI_tdst_Instance *c = CamVars();
        CS::WallPosX(c) = posX;
        CS::WallNegY(c) = negY;
        CS::WallNegX(c) = negX;
        CS::WallPosY(c) = posY;
    }
    void Targets(const std::vector<OBJ_tdst_GameObject *> &list) {
        AI_tdst_Instance *c = CamVars();
        // All eight slots are written and the unused ones cleared, so a shorter list leaves no
        // target behind from a longer one. A list may hold at most eight, because the count is
        // taken from its size.
        for (int i = 0; i < 8; ++i) CS::Targets(c, i) = i < int(list.size()) ? Ref(list[size_t(i)]) : 0;
        CS::TargetCount(c) = int32_t(list.size());
    }
    // This frame's only collision report of the camera.
    void Report(uint32_t flags, OBJ_tdst_GameObject *other = nullptr) {
        // Setting the count to zero first makes the new row number 0, so each call replaces the
        // previous report instead of adding to it.
        World->l_NbReports = 0;
        COL_tdst_Report &row = World->dst_Reports[World->l_NbReports++];
        row = {};
        row.pst_A = camera;
        row.pst_B = other;
        // The row keeps a pointer to the fixture's material, which therefore has to be a member
        // and not a local of this method.
        row.pst_Material = &m_material;
        row.ul_Flags = flags;
    }
    // The turn of WorkPos about the hero since `before` (counter-clockwise positive).
    float TurnSince(const V &before) const {
        const V &after = CS::WorkPos(CamVars());
        // The remainder folds the difference into half a circle either way. Going from 3.1 to -3.1
        // gives -6.2, which becomes about +0.083 instead of nearly a full turn back. The angles
        // are about the origin, so the hero has to stand there.
        return std::remainder(std::atan2(after.y, after.x) - std::atan2(before.y, before.x), 6.2831853f);
    }
    // One framing call from the reset state; the turn it made.
    float Frame1(float shift = 0.0f) {
        // The starting WorkPos is taken after Reset, which rewrites it. A caller sets up targets,
        // walls and reports before this call, and can read the shift and the hand-over flag after
        // it as results of this one frame.
        Reset(shift);
        const V before = CS::WorkPos(CamVars());
        Camera_fn_AutoFrame(camera);
        EXPECT_EQ(CS::OrbitStep(CamVars()), 0.0f) << "the step is spent within the call";
        return TurnSince(before);
    }
    // An enemy 3.0 from the hero at the angle from the camera's sight (+y), counter-clockwise positive.
    OBJ_tdst_GameObject *EnemyAtAngle(float a) { return Enemy({-3.0f * std::sin(a), 3.0f * std::cos(a), 0.0f}); }

    COL_tdst_Material m_material{};
};

// The table covers all sixteen wall sets. The two opposite pairs do not behave alike: walls on -y
// and +y give 0 at every bearing tried, while walls on +x and -x still turn the camera, for
// example -1 at 20 degrees and +1 at 340.
TEST_F(CombatFraming, theWallTurnTableGivesEachWallSetItsTurnByBearing) {
    struct Case {
        int posX, negY, negX, posY;
        std::vector<std::pair<float, int>> turns; // bearing in degrees, turn
    } cases[] = {
        {0, 0, 0, 1, {{45, 1}, {89.5f, 1}, {90.5f, -1}, {135, -1}, {179.5f, -1}, {180.5f, 0}, {270, 0}}},
        {0, 0, 1, 0, {{135, 1}, {225, -1}, {45, 0}, {315, 0}}},
        {0, 0, 1, 1, {{100, 1}, {200, -1}, {300, 0}}},
        {0, 1, 0, 0, {{200, 1}, {300, -1}, {90, 0}}},
        {0, 1, 0, 1, {{45, 0}, {135, 0}, {225, 0}, {315, 0}}},
        {0, 1, 1, 0, {{150, 1}, {300, -1}, {45, 0}}},
        {0, 1, 1, 1, {{100, 1}, {250, -1}, {340, 0}, {20, 0}}},
        {1, 0, 0, 0, {{45, -1}, {300, 1}, {180, 0}}},
        {1, 0, 0, 1, {{100, -1}, {300, 1}, {20, 1}, {225, 0}}},
        {1, 0, 1, 0, {{20, -1}, {200, -1}, {340, 1}, {160, 1}, {90, 0}, {270, 0}}},
        {1, 0, 1, 1, {{150, -1}, {330, 1}, {45, 1}, {270, 0}}},
        {1, 1, 0, 0, {{330, -1}, {45, -1}, {250, 1}, {135, 0}}},
        {1, 1, 0, 1, {{100, -1}, {134, -1}, {300, 1}, {180, 0}}},
        {1, 1, 1, 0, {{300, -1}, {20, -1}, {200, 1}, {90, 0}}},
        {1, 1, 1, 1, {{45, 0}, {135, 0}, {225, 0}, {315, 0}}},
        {0, 0, 0, 0, {{45, 0}, {200, 0}}},
    };
    for (const Case &c : cases) {
        Walls(c.posX, c.negY, c.negX, c.posY);
        for (const auto &[degrees, expected] : c.turns) {
            // Bearings count counter-clockwise from +x, so 90 degrees is on +y and 270 is the
            // camera's usual place on -y. The pairs at 89.5 and 90.5 and at 179.5 and 180.5 pin
            // the borders to within a degree.
            const float t = degrees * kDegree;
            PlaceCamera({6.0f * std::cos(t), 6.0f * std::sin(t), 2.0f});
            // 7 is not a possible turn, so a call that leaves the result unwritten fails the
            // check.
            int32_t turn = 7;
            Camera_fn_GetWallTurn(camera, &turn);
            EXPECT_EQ(turn, expected) << "walls X+ " << c.posX << " Y- " << c.negY << " X- " << c.negX << " Y+ "
                                      << c.posY << " at " << degrees << " degrees";
        }
    }
}

TEST_F(CombatFraming, aSectorIsWalledOnlyOnTheSideOfItsWall) {
    struct Case {
        int posX, negY, negX, posY;
        float degrees;
        int32_t free;
    } cases[] = {
        {1, 0, 0, 0, 45, 0},  {1, 0, 0, 0, 300, 0}, {1, 0, 0, 0, 180, 1}, {0, 1, 0, 0, 270, 0},
        {0, 1, 0, 0, 90, 1},  {0, 0, 1, 0, 180, 0}, {0, 0, 1, 0, 10, 1},  {0, 0, 0, 1, 90, 0},
        {0, 0, 0, 1, 270, 1}, {0, 0, 0, 0, 90, 1},  {0, 0, 0, 0, 270, 1},
    };
    for (const Case &c : cases) {
        Walls(c.posX, c.negY, c.negX, c.posY);
        const float t = c.degrees * kDegree;
        // Just TargetPos moves here while the camera stays on -y, so the answer has to follow the
        // destination. With a wall on -y and the destination at 90 degrees the sector is free,
        // although the camera itself stands on the walled side.
        CS::TargetPos(CamVars()) = {6.0f * std::cos(t), 6.0f * std::sin(t), 2.0f};
        int32_t free = 7;
        Camera_fn_IsSectorFree(camera, &free);
        EXPECT_EQ(free, c.free) << "walls X+ " << c.posX << " Y- " << c.negY << " X- " << c.negX << " Y+ " << c.posY
                                << " at " << c.degrees << " degrees";
    }
}

TEST_F(CombatFraming, theTargetsSideFramingAndOffscreenMarksFollowTheirScreenPositions) {
    ShowView();
    // The result is 1 for the right half and 0 for the left. The value -1 stands both for targets
    // in both halves and for an empty list, so a caller cannot tell these two apart.
    auto side = [&](const std::vector<OBJ_tdst_GameObject *> &list) {
        Targets(list);
        int32_t out = 7;
        Camera_fn_GetTargetsSide(camera, &out);
        return out;
    };
    OBJ_tdst_GameObject *ahead = Enemy({0.0f, 4.0f, 2.0f}); // on the view's axis: exactly x = 0.5
    OBJ_tdst_GameObject *offLeft = EnemyOnScreen(-0.2f, 0.5f), *left = EnemyOnScreen(0.25f, 0.5f);
    OBJ_tdst_GameObject *right = EnemyOnScreen(0.75f, 0.5f), *offRight = EnemyOnScreen(1.3f, 0.5f);
    OBJ_tdst_GameObject *above = EnemyOnScreen(0.5f, 1.4f), *nearEdge = EnemyOnScreen(0.95f, 0.5f);
    EXPECT_EQ(side({ahead, right}), 1) << "a first target at 0.5 counts as the right half";
    // Were the target at -0.2 counted as left, the pair would span both halves and give -1.
    EXPECT_EQ(side({offLeft, right}), 1) << "a first target at x <= 0 too";
    EXPECT_EQ(side({ahead, left}), -1) << "both halves";
    EXPECT_EQ(side({left, left}), 0);
    EXPECT_EQ(side({}), -1) << "no target";

    auto framed = [&](const std::vector<OBJ_tdst_GameObject *> &list) {
        Targets(list);
        int32_t out = 7;
        Camera_fn_AreTargetsFramed(camera, &out);
        return out;
    };
    EXPECT_EQ(framed({left, right, ahead}), 1);
    // A target at 0.95 is still on the screen but too near its edge to count as framed. The border
    // lies somewhere between 0.75, which passes above, and 0.95.
    EXPECT_EQ(framed({left, nearEdge}), 0);

    AI_tdst_Instance *c = CamVars();
    Targets({offLeft, offRight, above, right});
    // Marks share their index with the target slots: 1 is off the left, 2 off the right and 3
    // above. The call does not clear the mark of a visible target, so old marks have to be cleared
    // elsewhere, as Reset does here.
    CS::FrameScratch(c, 3) = 2; // an on-screen target keeps an old mark
    int32_t all = 7;
    Camera_fn_MarkOffscreenTargets(camera, &all);
    EXPECT_EQ(all, 0);
    EXPECT_EQ(CS::FrameScratch(c, 0), 1);
    EXPECT_EQ(CS::FrameScratch(c, 1), 2);
    EXPECT_EQ(CS::FrameScratch(c, 2), 3);
    EXPECT_EQ(CS::FrameScratch(c, 3), 2);
    Targets({left, right});
    Camera_fn_MarkOffscreenTargets(camera, &all);
    EXPECT_EQ(all, 1);
}

TEST_F(CombatFraming, theWallRuleActsFirstAndOnlyWithoutContacts) {
    AI_tdst_Instance *c = CamVars();
    ShowView();
    Targets({Enemy({0.0f, 2.0f, 0.0f}), Enemy({0.5f, 2.0f, 0.0f})});
    Walls(0, 0, 0, 1);
    const float t = 45.0f * kDegree; // Y+ at 45 degrees turns by +1
    // The camera stands at about (5.66, 5.66) and still looks along +y, so both enemies are behind
    // it. An unchanged shift then shows that no zoom rule ran after the wall rule.
    PlaceCamera({8.0f * std::cos(t), 8.0f * std::sin(t), 2.0f});
    // A positive orbit step turns WorkPos clockwise, so step and measured turn have opposite signs
    // throughout these tests.
    EXPECT_NEAR(Frame1(), -0.05f, 1e-4f) << "+0.05 applied as a turn by -0.05";
    EXPECT_EQ(CS::DistanceShift(c), 0.0f) << "the wall rule ends the decision";

    Report(64);
    EXPECT_NEAR(Frame1(), 0.0f, 1e-5f) << "a contact keeps the wall rule out";
    // Reset has just cleared this flag, so the 1 comes from this call.
    EXPECT_EQ(CS::ForceOcclusion(c), 1) << "a wall contact alone asks for the occlusion hand-over";
}

TEST_F(CombatFraming, anOffscreenTargetZoomsOutUntilTheTopThenTurns) {
    AI_tdst_Instance *c = CamVars();
    ShowView();
    Targets({EnemyOnScreen(-0.3f, 0.5f)});
    EXPECT_NEAR(Frame1(), 0.0f, 1e-5f);
    EXPECT_NEAR(CS::DistanceShift(c), 0.1f, 1e-6f);
    EXPECT_NEAR(CS::Distance(c), 8.1f, 1e-5f) << "the distance follows the shift";
    // The turn of +0.1 carries the camera from -y toward +x. Looking back at the hero, its sight
    // then swings to the left, where the target is.
    EXPECT_NEAR(Frame1(3.8f), 0.1f, 1e-4f) << "at the top a target off the left turns the camera instead";
    EXPECT_NEAR(CS::DistanceShift(c), 3.8f, 1e-6f);

    Targets({EnemyOnScreen(1.3f, 0.5f)});
    EXPECT_NEAR(Frame1(3.8f), -0.1f, 1e-4f) << "off the right: the other way";

    Targets({EnemyOnScreen(0.5f, 1.4f)});
    Frame1();
    EXPECT_NEAR(CS::DistanceShift(c), 0.25f, 1e-6f) << "above the screen: zoom out by 0.25";
    // The target above the screen is unchanged, so the hero's state alone separates this call from
    // the one that zoomed out by 0.25.
    SlotsVantor::mi_BhvId(Vars(hero)) = 1602;
    Frame1();
    EXPECT_EQ(CS::DistanceShift(c), 0.0f) << "not while the hero walls";
}

// The band has an inner and an outer edge on each side. At 0.2 the camera turns away from the
// target, widening the angle to about 0.3; at 1.0 it turns toward it, narrowing the angle to about
// 0.9; at 0.7 and -0.6 it rests.
TEST_F(CombatFraming, aSingleTargetTurnsTheCameraOutsideItsBand) {
    ShowView();
    struct Case {
        float a, turn;
    } cases[] = {{0.2f, -0.1f}, {-0.2f, 0.1f}, {1.0f, 0.1f}, {-1.0f, -0.1f}, {0.7f, 0.0f}, {-0.6f, 0.0f}};
    for (const Case &k : cases) {
        Targets({EnemyAtAngle(k.a)});
        EXPECT_NEAR(Frame1(), k.turn, 1e-4f) << "target at " << k.a;
    }
    // The first stick vector moves the hero, the second steers the camera. The same target at 0.2
    // turned the camera by -0.1 in the table above, so the stick is what stops it.
    Sticks(0, {0.5f, 0.0f, 0.0f}, {});
    Targets({EnemyAtAngle(0.2f)});
    EXPECT_NEAR(Frame1(), 0.0f, 1e-5f) << "the hero moving keeps the camera";
    EXPECT_EQ(CS::DistanceShift(CamVars()), 0.0f) << "and the rule still ends the decision";
}

TEST_F(CombatFraming, aGroupOfThreeTurnsTowardItsSideAndFramedTargetsZoomIn) {
    AI_tdst_Instance *c = CamVars();
    ShowView();
    OBJ_tdst_GameObject *r1 = EnemyOnScreen(0.6f, 0.4f), *r2 = EnemyOnScreen(0.7f, 0.5f), *r3 = EnemyOnScreen(0.8f, 0.6f);
    OBJ_tdst_GameObject *l1 = EnemyOnScreen(0.3f, 0.4f), *l2 = EnemyOnScreen(0.2f, 0.5f);
    Targets({r1, r2, r3});
    // All three targets are in the right half, and the clockwise turn swings the sight to the
    // right. The left group gives the mirrored turn.
    EXPECT_NEAR(Frame1(), -0.1f, 1e-4f);
    Targets({l1, l2, EnemyOnScreen(0.4f, 0.5f)});
    EXPECT_NEAR(Frame1(), 0.1f, 1e-4f);

    Targets({l1, r1});
    EXPECT_NEAR(Frame1(), 0.0f, 1e-5f) << "two targets: no group rule";
    EXPECT_NEAR(CS::DistanceShift(c), -0.25f, 1e-6f) << "framed: zoom in";
    EXPECT_NEAR(CS::Distance(c), 7.75f, 1e-5f);
    // A shift of -4.0 is the near end of the range, a distance of 4.0. Another step of 0.25 would
    // go beyond it.
    Frame1(-4.0f);
    EXPECT_EQ(CS::DistanceShift(c), -4.0f) << "not below the range";
    // Reset does not touch this flag, so it still holds during Frame1. The two targets remain
    // framed, so the flag alone prevents the zoom of -0.25.
    CS::ManualOrbit(c) = 1;
    Frame1();
    EXPECT_EQ(CS::DistanceShift(c), 0.0f) << "no zoom while the player steers";
}

TEST_F(CombatFraming, contactsTurnTowardRoomZoomOutOrAskForTheHandOver) {
    AI_tdst_Instance *c = CamVars();
    ShowView();
    Targets({EnemyOnScreen(0.3f, 0.5f), EnemyOnScreen(0.95f, 0.5f)}); // not framed: no zoom-in
    // Something close on one side of the camera, far on the other.
    OBJ_tdst_GameObject *nearBall = Ball({2.0f, -8.0f, 2.0f}), *farBall = Ball({-12.0f, -8.0f, 2.0f});
    Report(128);
    const float toFar = Frame1();
    EXPECT_NEAR(std::fabs(toFar), 0.1f, 1e-4f);
    const V moved = CS::WorkPos(c);
    // The check above accepts either direction. This one fixes it: a clockwise turn of 0.1 at
    // radius 8.0 puts x at about -0.8, on the side of the far ball.
    EXPECT_LT(moved.x, 0.0f) << "the camera turns toward the side with room";
    PlaceAt(nearBall, {-2.0f, -8.0f, 2.0f});
    PlaceAt(farBall, {12.0f, -8.0f, 2.0f});
    // Both turns have to start from the same bearing, straight behind the hero, to be compared as
    // mirror images.
    PlaceCamera({0.0f, -8.0f, 2.0f});
    EXPECT_NEAR(Frame1(), -toFar, 1e-4f) << "and the other way with the room on the other side";

    Report(1024, hero);
    Frame1();
    EXPECT_NEAR(CS::DistanceShift(c), 0.25f, 1e-6f) << "touching an object: zoom out";
    EXPECT_EQ(CS::ForceOcclusion(c), 0);
    // From 3.8 a step of 0.25 would pass the top of the range at 4.0, so the contact asks for the
    // hand-over instead of zooming.
    Frame1(3.8f);
    EXPECT_EQ(CS::DistanceShift(c), 3.8f);
    EXPECT_EQ(CS::ForceOcclusion(c), 1) << "no room to zoom out";
    Report(0x100000);
    // This report asks for the hand-over at shift 0, where there would still be room to zoom out.
    Frame1();
    EXPECT_EQ(CS::ForceOcclusion(c), 1);
}

TEST_F(CombatFraming, aBlockedViewOrbitsOneWayOrBackByTheRayAhead) {
    AI_tdst_Instance *c = CamVars();
    ShowView();
    Targets({EnemyOnScreen(0.3f, 0.5f), EnemyOnScreen(0.7f, 0.5f)});
    Ball({0.0f, -4.0f, 2.9f}); // across the view from 2.0 above the hero, above the orbit rays
    EXPECT_NEAR(Frame1(), -0.1f, 1e-4f) << "free ahead: the step of +0.1";
    EXPECT_EQ(CS::mo_LastHitObject(c), 0u);
    // Across the ray toward one orbit step (0.3 rad) ahead.
    OBJ_tdst_GameObject *ahead = Ball({-1.18f, -3.82f, 1.3f});
    // The place 8.0 from the hero and 0.3 rad clockwise from -y is about (-2.36, -7.64). The
    // second ball sits over its midpoint, so the look-ahead ray meets it.
    EXPECT_NEAR(Frame1(), 0.1f, 1e-4f) << "blocked ahead: back by -0.1";
    // The recorded object is the ball that blocks the look-ahead. The ball across the view itself
    // left the record at 0 in the call before.
    EXPECT_EQ(CS::mo_LastHitObject(c), Ref(ahead));
}

TEST_F(CombatFraming, anUndoneMoveKeepsBothPositions) {
    AI_tdst_Instance *c = CamVars();
    // Calls the orbit function directly with a step of 0.5 and returns how far WorkPos turned and
    // how far TargetPos moved. Both copies are taken after Reset, which rewrites the two
    // positions.
    auto orbit = [&](int32_t check) {
        Reset();
        CS::OrbitStep(c) = 0.5f;
        const V work = CS::WorkPos(c), target = CS::TargetPos(c);
        Camera_fn_ApplyOrbit(camera, check);
        return std::pair{TurnSince(work), Vec3_Distance(&target, &CS::TargetPos(c))};
    };
    auto [turn, moved] = orbit(1);
    EXPECT_NEAR(turn, -0.5f, 1e-4f);
    // At radius 8.0 a turn of 0.5 spans a chord of 2 * 8.0 * sin(0.25), about 3.96, so the bound
    // just tells a move from none.
    EXPECT_GT(moved, 1.0f);
    EXPECT_EQ(CS::TransitionActive(c), 1) << "a checked move starts a smoothing";

    Walls(0, 1, 0, 0); // the destination lies on the walled -y side
    std::tie(turn, moved) = orbit(1);
    // The comparison is exact because an undone move must restore the old position, not turn back
    // to nearly the same place.
    EXPECT_EQ(turn, 0.0f);
    EXPECT_EQ(moved, 0.0f);
    EXPECT_EQ(CS::TransitionActive(c), 0);
    std::tie(turn, moved) = orbit(0);
    EXPECT_NEAR(turn, -0.5f, 1e-4f) << "unchecked, the sector does not count";

    // The wall flags are cleared so that the ball is the one thing left that can undo the move.
    Walls(0, 0, 0, 0);
    const V goal = CameraModel_TurnZ({0.0f, -8.0f, 0.0f}, -0.5f);
    Ball({goal.x / 2.0f, goal.y / 2.0f, 1.0f}); // across the ray from 2.0 above the hero to the destination
    std::tie(turn, moved) = orbit(0);
    EXPECT_EQ(turn, 0.0f) << "the rays undo a move whatever the check";
    EXPECT_EQ(moved, 0.0f);
}

} // namespace

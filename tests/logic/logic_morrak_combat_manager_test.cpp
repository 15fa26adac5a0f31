// The antagonist's drone manager: its packed list of up to five doubles and
// their formation points on the ring around the centre.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ai/builtins/AImaths.h"
#include "logic/combat/MorrakBoss.h"
#include "logic/combat/MorrakCombatManager.h"
#include "support/combat_arena.h"

namespace {

using DM = SlotsMorrak_Combat_Manager;

// Each test drives the manager through its native functions and reads or presets its slots
// straight through m. Formation points are recomputed on demand, so a test that wants a new
// formation has to move the centre or clear mi_PointsComputed.
class DroneRing : public CombatArena {
protected:
    void SetUp() override {
        CombatArena::SetUp();
        manager = DroneManager();
        m = Vars(manager);
    }
    // n doubles registered, drone i standing at positions[i] as the manager's track records it.
    std::vector<OBJ_tdst_GameObject *> Drones(const std::vector<MATH_tdst_Vector> &positions) {
        // Slot i gets positions[i], which matches the drone registered in step i provided the list
        // was empty before the call. Tests that call this again therefore unregister the earlier
        // drones or set mi_DroneCount to 0 first.
        std::vector<OBJ_tdst_GameObject *> drones;
        for (size_t i = 0; i < positions.size(); ++i) {
            drones.push_back(Double(positions[i]));
            Morrak_Combat_Manager_fn_RegisterDrone(manager, drones.back());
            DM::av_Positions(m, int32_t(i)) = positions[i];
        }
        return drones;
    }
    MATH_tdst_Vector Point(OBJ_tdst_GameObject *drone) {
        // The 9s make the result tell something: a zero vector coming back was written by the
        // manager and is not left over from here.
        MATH_tdst_Vector out{9, 9, 9};
        const MATH_tdst_Vector previous{};
        Morrak_Combat_Manager_fn_GetDronePoint(manager, &out, drone, &previous);
        return out;
    }
    static float Dist(const MATH_tdst_Vector &a, const MATH_tdst_Vector &b) { return VectorOps::Distance(a, b); }
    OBJ_tdst_GameObject *manager = nullptr;
    AI_tdst_Instance *m = nullptr;
};

TEST_F(DroneRing, theListStaysPackedWithItsVectorsAndRefusesASixth) {
    const std::vector<OBJ_tdst_GameObject *> d = Drones({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    EXPECT_EQ(DM::mi_DroneCount(m), 3);
    ASSERT_NE(m->apst_TrackFunction[3], nullptr) << "the manager's script track runs";
    // Each second vector carries its own index in y, so after a removal the value shows which
    // drone it came with.
    for (int32_t i = 0; i < 3; ++i) DM::av_SecondVectors(m, i) = {0, float(i), 0};
    int32_t index = -1;
    fni_Find_Drone_Index(manager, &index, d[2]);
    EXPECT_EQ(index, 2);

    // Removing the middle entry closes the gap: d[2] moves from slot 2 to slot 1 with position x =
    // 3 and second vector y = 2, and slot 2 is cleared to 0.
    Morrak_Combat_Manager_fn_UnregisterDrone(manager, d[1]);
    EXPECT_EQ(DM::mi_DroneCount(m), 2);
    EXPECT_EQ(AIModel_ResolveRef(DM::ao_Drones(m, 1)), d[2]);
    EXPECT_EQ(DM::ao_Drones(m, 2), 0u);
    EXPECT_EQ(DM::av_Positions(m, 1).x, 3.0f) << "the positions move with the list";
    EXPECT_EQ(DM::av_SecondVectors(m, 1).y, 2.0f) << "and the second vectors";
    Morrak_Combat_Manager_fn_UnregisterDrone(manager, d[1]);
    EXPECT_EQ(DM::mi_DroneCount(m), 2) << "a drone not in the list lowers nothing";
    Morrak_Combat_Manager_fn_UnregisterDrone(manager, d[0]);
    EXPECT_NE(m->apst_TrackFunction[3], nullptr);
    Morrak_Combat_Manager_fn_UnregisterDrone(manager, d[2]);
    EXPECT_EQ(DM::mi_DroneCount(m), 0);
    EXPECT_EQ(m->apst_TrackFunction[3], nullptr) << "the last one out stops the track";

    // The list is empty again here, so the five fill slots 0 to 4 and the positions written by
    // Drones() match them.
    const std::vector<OBJ_tdst_GameObject *> five = Drones({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}});
    ResetTraces();
    OBJ_tdst_GameObject *sixth = Double({6, 0, 0});
    Morrak_Combat_Manager_fn_RegisterDrone(manager, sixth);
    EXPECT_EQ(Traces("Trying to register a Morrak in the combat manager and the list is full."), 1);
    EXPECT_EQ(DM::mi_DroneCount(m), 5);
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(AIModel_ResolveRef(DM::ao_Drones(m, i)), five[size_t(i)]);
    // Starting from 0, a valid index, proves that the -1 for an unlisted drone is written by the
    // search.
    int32_t index6 = 0;
    fni_Find_Drone_Index(manager, &index6, sixth);
    EXPECT_EQ(index6, -1);
}

TEST_F(DroneRing, anAbsentDroneIsTracedAndHasNoPoint) {
    Drones({{3.5f, 0, 0}});
    OBJ_tdst_GameObject *stranger = Double({9, 9, 0});
    ResetTraces();
    const MATH_tdst_Vector p = Point(stranger);
    EXPECT_TRUE(VectorOps::IsZero(p));
    EXPECT_EQ(Traces("Morrak_Combat_Manager : _Morrak_Combat_Manager : fni_Find_Drone_Index(...) : Trying to access a "
                     "drone that is not in the drone list."),
              1);
    // The failed query must not have enrolled the stranger, so the manager still reports one
    // drone.
    int32_t count = 0;
    NavGuide_fn_GetState(manager, &count);
    EXPECT_EQ(count, 1);
}

TEST_F(DroneRing, oneDroneKeepsItsPlaceBetween3And4mElseTakesTheRingAt25) {
    // Distances 3.5 and 3.1 lie in the band and stay as they are. Distances 5, 1, 2.9 and 4.1 fall
    // outside it and are brought to 2.5 along the same direction from the centre, so {0, -1, 0}
    // becomes {0, -2.5, 0}.
    struct Case {
        MATH_tdst_Vector at, expected;
    } cases[] = {
        {{3.5f, 0, 0}, {3.5f, 0, 0}}, {{0, 3.1f, 0}, {0, 3.1f, 0}}, {{5, 0, 0}, {2.5f, 0, 0}},
        {{0, -1, 0}, {0, -2.5f, 0}},  {{2.9f, 0, 0}, {2.5f, 0, 0}}, {{4.1f, 0, 0}, {2.5f, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.at.x + c.at.y);
        // A count of 0 lets the next drone take slot 0, and the cleared flag forces a new
        // computation; the centre has not moved, so the previous case's point would otherwise be
        // returned.
        DM::mi_DroneCount(m) = 0;
        DM::mi_PointsComputed(m) = 0;
        OBJ_tdst_GameObject *drone = Drones({c.at})[0];
        const MATH_tdst_Vector p = Point(drone);
        EXPECT_NEAR(p.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(p.y, c.expected.y, 1e-4f);
        EXPECT_EQ(DM::mi_PointsComputed(m), 1);
    }
}

TEST_F(DroneRing, pointsWaitForTheCentreToMoveSquared2) {
    OBJ_tdst_GameObject *drone = Drones({{5, 0, 0}})[0];
    EXPECT_NEAR(Point(drone).x, 2.5f, 1e-4f);
    // The drone's own movement does not trigger a computation: its new position has no effect
    // until the centre has gone far enough.
    DM::av_Positions(m, 0) = {1, 6, 0};
    DM::mv_Centre(m) = {1.0f, 0.0f, 0.0f};
    EXPECT_NEAR(Point(drone).x, 2.5f, 1e-4f) << "squared 1: the stored point";
    // 1 + 0.99 * 0.99 is about 1.98, just under the limit. The distance counts from the centre
    // stored at the last computation, so small moves add up: the next step is only 0.01 long, yet
    // it reaches 2.
    DM::mv_Centre(m) = {1.0f, 0.99f, 0.0f};
    EXPECT_NEAR(Point(drone).x, 2.5f, 1e-4f) << "squared 1.98 from the last computation's centre";
    DM::mv_Centre(m) = {1.0f, 1.0f, 0.0f};
    // Seen from the centre (1, 1) the drone at (1, 6) is 5 away along +y, outside the band, so its
    // point is (1, 1 + 2.5).
    const MATH_tdst_Vector p = Point(drone);
    EXPECT_NEAR(p.x, 1.0f, 1e-4f) << "squared 2: computed again around the new centre";
    EXPECT_NEAR(p.y, 3.5f, 1e-4f);
    EXPECT_EQ(DM::mv_PointsCentre(m).y, 1.0f);
}

TEST_F(DroneRing, eachCandidatePointGoesToTheNearestDroneLeftEvenInACycle) {
    // The lead (nearest the centre) sets the ring's direction; the candidates 1/3 and 2/3 of a turn on.
    const MATH_tdst_Vector leadAt{0.5f, 0.0f, 0.0f};
    MATH_tdst_Vector r{2.5f, 0.0f, 0.0f}, up{0, 0, 1}, q0{}, q2{};
    AI_EvalFunc_MATHVecRotate_C(&r, &up, 6.283185f / 3.0f, &q0);
    AI_EvalFunc_MATHVecRotate_C(&r, &up, 2.0f * 6.283185f / 3.0f, &q2);
    // Drone 0 stands by candidate 2, drone 2 by the lead's candidate 1, drone 1 (the lead) nearest candidate 0:
    // the matching is the cycle 1 -> 0, 2 -> 1, 0 -> 2.
    const MATH_tdst_Vector at0 = VectorOps::Add(q2, {0.1f, 0.0f, 0.0f}), at2{2.6f, 0.1f, 0.0f};
    const std::vector<OBJ_tdst_GameObject *> d = Drones({at0, leadAt, at2});
    // The centre stays put between the three calls, so they read points of one and the same
    // formation.
    const MATH_tdst_Vector p0 = Point(d[0]), p1 = Point(d[1]), p2 = Point(d[2]);
    EXPECT_LT(Dist(p0, q2), 1e-3f) << "drone 0 takes the candidate beside it";
    EXPECT_LT(Dist(p1, q0), 1e-3f);
    EXPECT_LT(Dist(p2, r), 1e-3f);
}

TEST_F(DroneRing, fourAndFiveDronesAllGetDistinctPointsOnTheRing) {
    for (int n : {4, 5}) {
        SCOPED_TRACE(n);
        DM::mi_DroneCount(m) = 0;
        DM::mi_PointsComputed(m) = 0;
        std::vector<MATH_tdst_Vector> at;
        // The drones stand 6 m out at angles of 0, 1, 2 radians and so on. That is outside the 3
        // to 4 m band, so the lead has no place to keep and its point lies at 2.5 as well.
        for (int i = 0; i < n; ++i) at.push_back({6.0f * std::cos(float(i)), 6.0f * std::sin(float(i)), 0.0f});
        const std::vector<OBJ_tdst_GameObject *> d = Drones(at);
        std::vector<MATH_tdst_Vector> points;
        for (OBJ_tdst_GameObject *drone : d) points.push_back(Point(drone));
        for (int i = 0; i < n; ++i) {
            EXPECT_NEAR(VectorOps::Length(points[size_t(i)]), 2.5f, 1e-3f) << i;
            // Even spacing on a 2.5 m ring gives neighbours about 3.5 m apart for four drones and
            // 2.9 m for five, so a gap under 1 m would mean a shared point.
            for (int j = 0; j < i; ++j) EXPECT_GT(Dist(points[size_t(i)], points[size_t(j)]), 1.0f) << i << " " << j;
        }
    }
}

TEST_F(DroneRing, theDroneTheHeroTargetsLeads) {
    const std::vector<OBJ_tdst_GameObject *> d = Drones({{0.5f, 0, 0}, {0, 3.5f, 0}});
    // The flag lives in the drone's own variables. It outranks distance: drone 0 is nearer the
    // centre at 0.5 m, yet drone 1 leads.
    SlotsMorrak_Boss::mi_HeroTargetsMe(Vars(d[1])) = 1;
    const MATH_tdst_Vector p0 = Point(d[0]);
    EXPECT_NEAR(p0.y, -2.5f, 1e-4f) << "half a turn from the targeted lead";
    EXPECT_NEAR(DM::av_Points(m, 1).y, 3.5f, 1e-4f) << "the targeted lead keeps its place between 3 and 4 m";
    // Computed for the targeted drone itself, the lead is another: the one nearest the centre.
    MATH_tdst_Vector p1{};
    // Called directly, this skips the test of how far the centre has moved. With index 1 asking,
    // drone 0 leads along +x and takes 2.5, and drone 1 goes half a turn on to -2.5.
    Morrak_Combat_Manager_fn_ComputeFormation(manager, &p1, 1);
    EXPECT_NEAR(p1.x, -2.5f, 1e-4f);
    EXPECT_NEAR(DM::av_Points(m, 0).x, 2.5f, 1e-4f);
}

} // namespace

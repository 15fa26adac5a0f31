// The enemies' flee-point search on solid blocks of the combat arena: the
// reachable end of a straight walk (ground under each step, nothing in the
// way), the search's seeded start angle, its early end, and its fallbacks
// when no point lies 2.5 from the threat.
#include <gtest/gtest.h>

#include <cmath>

#include "FleeSearcherLayout.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/combat/FleePoint.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"
#include "support/combat_arena.h"

namespace flee_point_test {

using VectorOps::Distance;

constexpr MATH_tdst_Vector kAt{30.0f, 30.0f, 0.0f};

class FleePoint : public CombatArena {
protected:
    void SetUp() override {
        CombatArena::SetUp();
        searcher = ModelObject<SlotsFleeSearcher>(0);
        Place(searcher, kAt);
        const MATH_tdst_Vector sight{0.0f, 1.0f, 0.0f};
        AI_EvalFunc_OBJSightSet_C(searcher, &sight);
        SlotsFleeSearcher::mf_SearchRadius(Vars(searcher)) = 3.0f;
    }
    // A floor around the searcher, half the side given, its top at height 0.
    void Floor(float half) { Block({kAt.x - half, kAt.y - half, -1.0f}, {kAt.x + half, kAt.y + half, 0.0f}); }
    MATH_tdst_Vector Away(const MATH_tdst_Vector &threat, uint32_t seed = 1) {
        Seed(seed);
        MATH_tdst_Vector out{};
        fnv_FindPositionAwayFrom(searcher, &out, &threat);
        return out;
    }
    static void ExpectNear(const MATH_tdst_Vector &got, const MATH_tdst_Vector &want) {
        EXPECT_NEAR(got.x, want.x, 1e-3f);
        EXPECT_NEAR(got.y, want.y, 1e-3f);
        EXPECT_NEAR(got.z, want.z, 1e-3f);
    }
    OBJ_tdst_GameObject *searcher = nullptr;
};

TEST_F(FleePoint, aWalkEndsAtTheLastStepWithGroundAndAFreeWay) {
    struct Case {
        const char *name;
        MATH_tdst_Vector wallMin, wallMax; // x from the start; a zero box: no wall
        float floorEnd;                    // the floor's far edge along +x from the searcher
        float radius;
        float want;                        // the distance walked along +x
    } cases[] = {
        {"open floor, the steps 1.5, 2.25, 3.0, 3.75 within the radius", {}, {}, 10.0f, 4.0f, 3.75f},
        {"the radius ends the walk", {}, {}, 10.0f, 2.0f, 1.5f},
        {"a wall at 2.5 stops the third step", {2.5f, 25.0f, 0.0f}, {3.0f, 35.0f, 3.0f}, 10.0f, 5.0f, 2.25f},
        {"the floor ends at 2.0", {}, {}, 2.0f, 5.0f, 1.5f},
        {"no ground at the first step: the start", {}, {}, 1.0f, 5.0f, 0.0f},
    };
    float x = kAt.x;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        x += 20.0f; // each case on blocks of its own
        const MATH_tdst_Vector at{x, kAt.y, 0.0f}, wanted{x + 8.0f, kAt.y, 0.0f};
        Block({x - 1.0f, kAt.y - 1.0f, -1.0f}, {x + c.floorEnd, kAt.y + 1.0f, 0.0f});
        if (c.wallMax.z > 0.0f)
            Block({x + c.wallMin.x, c.wallMin.y, c.wallMin.z}, {x + c.wallMax.x, c.wallMax.y, c.wallMax.z});
        MATH_tdst_Vector out{};
        fnv_GetReachablePoint(searcher, &out, c.radius, 0, &at, &wanted);
        ExpectNear(out, {x + c.want, kAt.y, 0.0f});
    }
}

TEST_F(FleePoint, theSearchStartsAtASeededAngle) {
    Floor(10.0f);
    // A threat far below: every candidate is 4 or more from it, so the first
    // direction tried ends the search.
    const MATH_tdst_Vector below{kAt.x, kAt.y, -10.0f};
    const MATH_tdst_Vector first = Away(below, 1), again = Away(below, 1), other = Away(below, 7);
    EXPECT_NEAR(Distance(first, kAt), 3.0f, 1e-3f) << "the walk's end on the floor";
    ExpectNear(again, first);
    EXPECT_NEAR(Distance(other, kAt), 3.0f, 1e-3f);
    EXPECT_GT(Distance(other, first), 0.5f) << "another seed, another start angle";
}

TEST_F(FleePoint, aFirstCandidateFourAwayEndsTheSearch) {
    Floor(10.0f);
    const MATH_tdst_Vector first = Away({kAt.x, kAt.y, -10.0f});
    // A threat 3 m to the side of the first direction: that candidate lies
    // 4.24 from it, the opposite side 6 m; the search keeps the first.
    const MATH_tdst_Vector d{(first.x - kAt.x) / 3.0f, (first.y - kAt.y) / 3.0f, 0.0f};
    const MATH_tdst_Vector threat{kAt.x - 3.0f * d.y, kAt.y + 3.0f * d.x, 0.0f};
    ExpectNear(Away(threat), first);

    // Nearer to the threat the first candidate is under 4: the search goes on to a farther one.
    const MATH_tdst_Vector near{kAt.x - 1.0f * d.y, kAt.y + 1.0f * d.x, 0.0f};
    const MATH_tdst_Vector farther = Away(near);
    EXPECT_GT(Distance(farther, near), Distance(first, near) + 0.1f);
    EXPECT_GE(Distance(farther, near), 2.5f);
}

TEST_F(FleePoint, withoutAPointAwayItStepsTowardsTheThreatOrTracesOverhead) {
    Block({kAt.x - 0.5f, kAt.y - 0.5f, -1.0f}, {kAt.x + 0.5f, kAt.y + 0.5f, 0.0f}); // no ground for a step
    ResetTraces();
    const MATH_tdst_Vector towards = Away({kAt.x + 1.0f, kAt.y + 1.0f, 0.7f});
    const float s = 2.5f / std::sqrt(2.0f);
    ExpectNear(towards, {kAt.x + s, kAt.y + s, 0.0f});
    EXPECT_EQ(Traces("AI Error: Combat Navigation AI - Is Bad"), 0);

    for (float dz : {1.0f, -1.0f}) {
        SCOPED_TRACE(dz);
        ResetTraces();
        ExpectNear(Away({kAt.x, kAt.y, dz}), {kAt.x + 0.1f, kAt.y + 0.1f, 0.0f});
        EXPECT_EQ(Traces("AI Error: Combat Navigation AI - Is Bad"), 1);
    }
}

} // namespace flee_point_test

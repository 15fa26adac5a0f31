// The soldier's placement on the arena's grid: the mark it keeps in its
// cell (moved only when it changes cell, never onto another soldier's),
// its best target position and the free neighbouring cell it falls back to,
// the range and path-target tests, straight path points, the way and ground
// rays, the free spot on a walk, the blocked-cell test, joining the
// attackers, its proximity and its voices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>

#include "CombatMgrLayout.h"
#include "VellManLayout.h"
#include "ai/AIinterp.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIgrid.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjmove.h"
#include "base/memory/address32.h"
#include "engine/world_change.h"
#include "logic/combat/ActorManager.h"
#include "logic/combat/VellManPlacement.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"
#include "sound/library/SNDevent.h"
#include "sound/library/SNDplatform.h"
#include "sound/sound_interface.h"
#include "support/combat_arena.h"

namespace {

using VM = SlotsVellMan;
using Vec = MATH_tdst_Vector;

// Each test gets a new soldier at (10.5, 10.5), the middle of a one-unit cell, with grid use
// switched on. The grid itself exists once a test calls MakeGrid, so the tests of behaviour
// without grids share this fixture simply by not calling it.
class SoldierPlacement : public CombatArena {
protected:
    void SetUp() override {
        CombatArena::SetUp();
        soldier = Soldier({10.5f, 10.5f, 0.0f});
        vars = Vars(soldier);
        VM::mi_GridUse(vars) = 1;
    }
    // The soldier's stored position, then its grid mark's update.
    void StandAt(const Vec &p) {
        // The object is not moved here: the mark's update goes by the stored position, so writing
        // that word is enough to send the mark to another cell.
        VM::mv_Position(vars) = p;
        Enemy_fn_UpdateGridMark(soldier);
    }
    // A point stands for the whole unit cell it lies in: (10.2, 10.7) and (10.5, 10.5) read and
    // write the same value.
    static int32_t CellAt(const Vec &p) { return AI_EvalFunc_GRIDCellGet_C(&p); }
    static void SetCell(const Vec &p, int32_t value) { AI_EvalFunc_GRIDCellSet_C(&p, value); }
    Vec Best(OBJ_tdst_GameObject *reference) {
        Vec out{};
        Enemy_fn_GetBestTargetPosition(soldier, reference, &out);
        return out;
    }
    // The answer starts at -1, neither 0 nor 1, so a test function that writes nothing fails the
    // comparison instead of passing for a "no".
    int32_t Ask(void (*test)(OBJ_tdst_GameObject *, int32_t *)) const {
        int32_t out = -1;
        test(soldier, &out);
        return out;
    }
    OBJ_tdst_GameObject *soldier = nullptr;
    AI_tdst_Instance *vars = nullptr;
};

// The mark is the value 32 written over whatever the cell held, and the overwritten value is kept
// in the soldier's variables until it leaves. The cells start at 3 and 5 rather than 0, so giving
// a value back can be told from merely clearing the cell.
TEST_F(SoldierPlacement, TheMarkFollowsTheSoldierFromCellToCellAndGivesEachCellItsValueBack) {
    MakeGrid();
    const Vec first{10.5f, 10.5f, 1.0f}, second{11.5f, 10.5f, 1.0f};
    SetCell(first, 3);
    SetCell(second, 5);
    StandAt({10.2f, 10.7f, 0.0f});
    EXPECT_EQ(CellAt(first), 32);
    EXPECT_EQ(VM::mi_GridMarked(vars), 1);
    EXPECT_EQ(VM::mi_SavedCellValue(vars), 3);

    // Within the cell the grid is not written again: a value put there meanwhile stays.
    SetCell(first, 7);
    // Both coordinates still fall in cell (10, 10), and the update acts on a change of cell, so
    // the 7 written by hand survives.
    StandAt({10.9f, 10.1f, 0.0f});
    EXPECT_EQ(CellAt(first), 7) << "moving within one cell never rewrites the grid";

    // Crossing from x 10.9 to 11.2 changes the cell. The old one gets the 3 saved on entry, which
    // replaces the 7 it holds by now; then the 5 of the new cell is saved and 32 written over it.
    StandAt({11.2f, 10.5f, 0.0f});
    EXPECT_EQ(CellAt(first), 3) << "the old cell takes its value back";
    EXPECT_EQ(CellAt(second), 32);
    EXPECT_EQ(VM::mi_SavedCellValue(vars), 5);
    // The marked cell is remembered by its middle, not by where the soldier stands: 11.2 is kept
    // as 11.5.
    EXPECT_FLOAT_EQ(VM::mv_MarkedCell(vars).x, 11.5f);

    // Restoring and marking are a pair that lifts the mark and puts it back in the remembered
    // cell, with no position update between them.
    Enemy_fn_RestoreGridCell(soldier);
    EXPECT_EQ(CellAt(second), 5);
    Enemy_fn_MarkGridCell(soldier);
    EXPECT_EQ(CellAt(second), 32);
    VM::mi_GridUse(vars) = 0;
    Enemy_fn_RestoreGridCell(soldier);
    EXPECT_EQ(CellAt(second), 32) << "without grid use the mark is left alone";
}

// A soldier entering a cell that already holds 32 must not take that 32 as its value to give back,
// or it would write a stale mark there on leaving. It therefore gives up its own mark, and stays
// unmarked until it changes cell again.
TEST_F(SoldierPlacement, ACellAnotherSoldierMarkedLeavesThisOneUnmarkedUntilItReachesAFreeCell) {
    MakeGrid();
    const Vec taken{12.5f, 10.5f, 1.0f}, free{13.5f, 10.5f, 1.0f};
    StandAt({10.5f, 10.5f, 0.0f});
    SetCell(taken, 32);
    StandAt({12.5f, 10.5f, 0.0f});
    EXPECT_EQ(VM::mi_GridMarked(vars), 0);
    EXPECT_EQ(CellAt({10.5f, 10.5f, 1.0f}), 0) << "the cell it left is free again";
    SetCell(taken, 0); // the other soldier leaves
    // The cell is free by now, but (12.4, 10.6) is still cell (12, 10). The update does not look
    // at an unchanged cell again, so the soldier stays unmarked.
    StandAt({12.4f, 10.6f, 0.0f});
    EXPECT_EQ(VM::mi_GridMarked(vars), 0) << "still the same cell";
    EXPECT_EQ(CellAt(taken), 0);
    Enemy_fn_MarkGridCell(soldier);
    EXPECT_EQ(CellAt(taken), 0) << "no mark stands: nothing to write";
    StandAt({13.5f, 10.5f, 0.0f});
    EXPECT_EQ(VM::mi_GridMarked(vars), 1);
    EXPECT_EQ(CellAt(free), 32);
}

// Three sources are tried in turn here: the reference's own position or a free cell beside it, the
// soldier's home when the reference is a network node, and the target's words once a target is
// set.
TEST_F(SoldierPlacement, WithoutATargetTheBestPositionTakesTheFirstFreeNeighbourInItsOrder) {
    MakeGrid();
    const Vec at{20.5f, 20.5f, 0.0f};
    OBJ_tdst_GameObject *reference = PlacedObject(0, at);
    // The search order matters to the result: first the four sides, y before x, then the
    // diagonals. Changing the order in the search changes where soldiers end up and must be
    // matched here.
    const int order[8][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}, {1, 1}, {-1, -1}, {-1, 1}, {1, -1}};
    EXPECT_FLOAT_EQ(Best(reference).x, 20.5f) << "a free cell: the reference's own position";
    SetCell(at, 0x20);
    // On each pass the first `taken` neighbours hold 0x20, so the next in the order must be
    // returned. With two taken, (20.5, 21.5) and (20.5, 19.5) are full and the answer is (21.5,
    // 20.5). The neighbour just checked is then filled for the next pass.
    for (int taken = 0; taken < 8; ++taken) {
        const Vec got = Best(reference);
        EXPECT_FLOAT_EQ(got.x, at.x + float(order[taken][0])) << taken << " neighbours taken";
        EXPECT_FLOAT_EQ(got.y, at.y + float(order[taken][1])) << taken << " neighbours taken";
        SetCell({at.x + float(order[taken][0]), at.y + float(order[taken][1]), 1.0f}, 0x20);
    }
    // All nine cells are full now. The traces are cleared first so that the count of 1 belongs to
    // this one call.
    ResetTraces();
    EXPECT_FLOAT_EQ(Best(reference).x, at.x) << "none free: the position stays";
    EXPECT_EQ(Traces("AI Error: Cannot find anyplace Where to place the actor"), 1);

    // On a network the reference gives way to the soldier's home; a null home is traced.
    MakeNetwork();
    ResetTraces();
    VM::mv_HomePosition(vars) = {30.5f, 30.5f, 0.0f};
    EXPECT_FLOAT_EQ(Best(nodes[1]).x, 30.5f);
    VM::mv_HomePosition(vars) = {};
    Best(nodes[1]);
    EXPECT_EQ(Traces("AI Error: Cannot have a NullVector as The Best Target Position"), 2) << "the home, the result";

    // With a target: its layout place, else the target's position.
    VM::mo_Target(vars) = AIModel_Ref(hero);
    VM::mf_TargetPosX(vars) = 4.0f;
    VM::mf_TargetPosY(vars) = 5.0f;
    EXPECT_FLOAT_EQ(Best(reference).x, 4.0f);
    // A layout point that is not null goes before the target's position, so x changes from 4 to 6
    // although the target's words are still set.
    VM::mv_LayoutPoint(vars) = {6.0f, 7.0f, 0.0f};
    EXPECT_FLOAT_EQ(Best(reference).x, 6.0f);
}

// With a grid the cells are compared, not the distance: 10.2 and 10.9 are 0.7 apart but share cell
// 10, so they are in range, while 11.1 lies in cell 11 and is not.
TEST_F(SoldierPlacement, InRangeWithinTheDestinationsCell) {
    MakeGrid();
    EXPECT_EQ(Ask(Enemy_fn_IsInRange), 1) << "no path point";
    VM::mi_PathIndex(vars) = 0;
    VM::mv_Position(vars) = {10.2f, 10.5f, 0.0f};
    VM::av_PathPoints(vars, 0) = {10.9f, 10.5f, 1.0f};
    EXPECT_EQ(Ask(Enemy_fn_IsInRange), 1) << "one cell";
    VM::av_PathPoints(vars, 0) = {11.1f, 10.5f, 1.0f};
    EXPECT_EQ(Ask(Enemy_fn_IsInRange), 0) << "the next cell";
}

TEST_F(SoldierPlacement, RangeWithoutGridsAndThePathTarget) {
    // Without grids the points compare as they are: 0.5 on one axis is in range, 0.51 not.
    VM::mi_PathIndex(vars) = 0;
    VM::mv_Position(vars) = {10.2f, 10.5f, 0.0f};
    // The step is taken on y because 10.5 and 0.5 are exact as floats, so the inclusive limit is
    // tested without rounding; x is equal on both sides.
    for (const auto &c : {std::pair{0.5f, 1}, std::pair{0.51f, 0}}) {
        VM::av_PathPoints(vars, 0) = {10.2f, 10.5f + c.first, 0.0f};
        EXPECT_EQ(Ask(Enemy_fn_IsInRange), c.second) << c.first;
    }

    // Without flag 2 the answer is 1 whatever the index and point. With it, both an index from 0
    // and a first point that is not null are needed: index 0 with (1, 0, 0) gives 1, while a null
    // point or index -1 gives 0.
    struct Case {
        int32_t flags, index;
        Vec first;
        int32_t want;
    } const cases[] = {
        {0, -1, {}, 1}, {2, 0, {1, 0, 0}, 1}, {2, 0, {}, 0}, {2, -1, {1, 0, 0}, 0}, {1, -1, {}, 1},
    };
    for (const Case &c : cases) {
        VM::mi_PathFlags(vars) = c.flags;
        VM::mi_PathIndex(vars) = c.index;
        VM::av_PathPoints(vars, 0) = c.first;
        EXPECT_EQ(Ask(Enemy_fn_HasPathTarget), c.want) << "flags " << c.flags << " index " << c.index;
    }
}

// Points 0 to 3 lie on one line. Point 1 is dropped; point 2 is just as straight but stands on the
// soldier cell (2, 1), so it stays. Point 3 is the corner and point 4 the end.
TEST_F(SoldierPlacement, StraightPointsAreDroppedButNotOnASoldiersCell) {
    MakeGrid(); // its cell (2, 1) has both soldier bits
    const Vec points[] = {{0.5f, 1.5f, 1.0f}, {1.5f, 1.5f, 1.0f}, {2.5f, 1.5f, 1.0f}, {3.5f, 1.5f, 1.0f},
                          {3.5f, 2.5f, 1.0f}};
    for (int i = 0; i < 5; ++i) VM::av_PathPoints(vars, i) = points[i];
    int32_t last = -1;
    // The result is the index of the last point kept, not a count: five go in, four stay, and the
    // answer is 3. The kept points close up in place, so index 1 now holds the old point 2.
    Enemy_fn_SimplifyPath(soldier, &last, 5);
    ASSERT_EQ(last, 3);
    const Vec kept[] = {points[0], points[2], points[3], points[4]};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(VM::av_PathPoints(vars, i).x, kept[i].x) << i;
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(VM::av_PathPoints(vars, i).y, kept[i].y) << i;
    Enemy_fn_SimplifyPath(soldier, &last, 1);
    EXPECT_EQ(last, 0);
}

TEST_F(SoldierPlacement, WayAndGroundRays) {
    Block({0.0f, 0.0f, -1.0f}, {40.0f, 40.0f, 0.0f});  // the floor
    Block({14.0f, 0.0f, 0.0f}, {15.0f, 40.0f, 3.0f}); // a wall across x = 14
    VM::mv_Position(vars) = {10.5f, 10.5f, 0.0f};
    int32_t blocked = -1;
    const Vec beyond{12.5f, 10.5f, 1.0f}, short_{11.5f, 10.5f, 1.0f};
    // From x 10.5 the point at 12.5 is 2 away, and twice that reaches 14.5, beyond the wall's face
    // at 14. The point at 11.5 doubles to 12.5 and stops short of it.
    Enemy_fn_IsWayBlocked(soldier, &blocked, &beyond, 1.0f, -2.0f);
    EXPECT_EQ(blocked, 1) << "twice the way to 12.5 reaches the wall";
    Enemy_fn_IsWayBlocked(soldier, &blocked, &short_, 1.0f, -2.0f);
    EXPECT_EQ(blocked, 0);

    // The soldier drops itself (as its teleport does): moved to the ground, its placement stored.
    int32_t found = -1;
    const Vec above{20.0f, 20.0f, 2.0f};
    Enemy_fn_DropToGround(soldier, &found, soldier, &above, 15.0f);
    EXPECT_EQ(found, 1);
    Vec p{};
    AI_EvalFunc_OBJPosGet_C(soldier, &p);
    EXPECT_NEAR(p.z, 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(p.x, 20.0f);
    EXPECT_FLOAT_EQ(VM::mv_Position(vars).x, 20.0f) << "the placement stored";
    EXPECT_NEAR(VM::mv_Position(vars).z, 0.0f, 1e-4f) << "the placement stored";
    // The floor ends at 40 on both axes, so nothing lies below (60, 60). The failed drop must
    // leave the soldier at x 20, where the drop before put it.
    const Vec outside{60.0f, 60.0f, 2.0f};
    Enemy_fn_DropToGround(soldier, &found, soldier, &outside, 15.0f);
    EXPECT_EQ(found, 0) << "no floor below";
    AI_EvalFunc_OBJPosGet_C(soldier, &p);
    EXPECT_FLOAT_EQ(p.x, 20.0f) << "not moved";
}

// A clear walk gives a spot just short of its end; when cells on the walk and at its end are
// taken, the search goes to rings of cells round the end.
TEST_F(SoldierPlacement, TheFreeSpotOfAWalkOrOfTheRingsRoundItsEnd) {
    MakeGrid();
    const Vec from{10.5f, 20.5f, 1.0f}, to{20.5f, 20.5f, 1.0f};
    Vec out{};
    Enemy_fn_FindFreeSpot(soldier, &out, 3, &from, &to);
    // The walk is 10 long and its last step lies at 9.9, so x is 20.4, still within the end's
    // cell.
    EXPECT_NEAR(out.x, 10.5f + 9.9f, 1e-3f) << "the last step before the end";
    Enemy_fn_FindFreeSpot(soldier, &out, 3, &from, &from);
    EXPECT_FLOAT_EQ(out.x, from.x) << "no walk: where it started";

    struct Case {
        int cell; // the value put in the cells x = 15 of the row and the end's own cell
        const char *what;
    } const cases[] = {{0x20, "a taken cell"}, {0x18, "a soldier's"}, {16, "a gap"}};
    for (const Case &c : cases) {
        // One cell halfway and the end's own cell are filled, which turns the search to the rings.
        // Each of the three values bars a cell here, including 16, which is just one of the two
        // bits in 0x18.
        SetCell({15.5f, 20.5f, 1.0f}, c.cell);
        SetCell(to, c.cell);
        Enemy_fn_FindFreeSpot(soldier, &out, 3, &from, &to);
        // Ring 0 is the end itself (taken); ring 1 lies one cell back, the outer points of it the farthest.
        EXPECT_FLOAT_EQ(out.x, 19.5f) << c.what;
        // The two outer points of the ring are equally far, so the check accepts either side: y
        // 19.5 or 21.5.
        EXPECT_FLOAT_EQ(std::fabs(out.y - 20.5f), 1.0f) << c.what;
        SetCell({15.5f, 20.5f, 1.0f}, 0);
        SetCell(to, 0);
    }
}

// The soldier's own cell blocks with 0x20 or with both bits of 0x18; 0x10 alone does not. For the
// cells around it a single bit is enough, as 16 behind and 8 to the left show.
TEST_F(SoldierPlacement, ABlockedCellBySideOrOwnValue) {
    struct Case {
        int32_t own, ahead, behind, left, right, want;
    } const cases[] = {
        {0, 0, 0, 0, 0, 0}, {0x20, 0, 0, 0, 0, 1}, {0x18, 0, 0, 0, 0, 1}, {0x10, 0, 0, 0, 0, 0},
        {0, 32, 0, 0, 0, 1}, {0, 0, 16, 0, 0, 1},  {0, 0, 0, 8, 0, 1},    {0, 0, 0, 0, 32, 1},
    };
    for (const Case &c : cases) {
        VM::mi_OwnCell(vars) = c.own;
        VM::mi_CellFlags(vars) = c.ahead;
        VM::mi_CellBehind(vars) = c.behind;
        VM::mi_LeftCell(vars) = c.left;
        VM::mi_RightCell(vars) = c.right;
        EXPECT_EQ(Ask(Enemy_fn_IsCellBlocked), c.want)
            << c.own << " " << c.ahead << " " << c.behind << " " << c.left << " " << c.right;
    }
}

TEST_F(SoldierPlacement, TheNearestOpponentWithinTheEngageRadiusBecomesTheBlockerAndTheSoldierJoins) {
    constexpr uint32_t kRow598 = 0x320007d6;
    // The function is bound before the soldier joins, so that the track can find it by its key;
    // its address is compared with track 4 at the end.
    AI_tdst_Function *blocker = BindFunction(kRow598, [] { return 1000; });
    Actor_Manager_AddActor(actorManager, 0, hero);
    Actor_Manager_AddActor(actorManager, 0, companion);
    VM::mf_EngageRadius(vars) = 4.0f;
    // The nearest opponent alone is judged. When that is the companion, no blocker is taken, even
    // though the companion is an actor of the manager just like the hero.
    struct Case {
        Vec at;
        OBJ_tdst_GameObject *blocks;
        const char *what;
    } const cases[] = {
        {{30.0f, 30.0f, 0.0f}, nullptr, "beyond the radius"},
        {{0.0f, -3.0f, 0.0f}, nullptr, "the companion nearest"},
        {{2.0f, 2.0f, 0.0f}, hero, "the hero within 4"},
    };
    for (const Case &c : cases) {
        Place(soldier, c.at);
        VM::mv_Position(vars) = c.at;
        // The blocker is cleared for each case, so an earlier case cannot supply the answer of a
        // later one.
        VM::mo_Blocker(vars) = 0;
        int32_t taken = -1;
        {
            ContextScope scope(soldier);
            Enemy_fn_JoinAttackers(soldier, &taken, AIModel_Ref(hero));
        }
        EXPECT_EQ(taken, c.blocks ? 1 : 0) << c.what;
        EXPECT_EQ(AIModel_ResolveRef(VM::mo_Blocker(vars)), c.blocks) << c.what;
    }
    EXPECT_EQ(SlotsCombatMgr::mt_Actors(Vars(combatManager), 0), AIModel_Ref(soldier)) << "a fighter of the manager";
    EXPECT_EQ(vars->apst_TrackFunction[4], blocker) << "the row-598 track on track 4";
}

// The wanted numbers fit 0.35 less 0.02 times the squared distance, held at 0 from below: (1, 2,
// 0) has the square 5 and gives 0.25, and (3, 4, 0) with 25 would fall to -0.15. The last case
// shows that height counts too.
TEST_F(SoldierPlacement, ProximityFallsWithTheSquaredDistance) {
    VM::mv_Position(vars) = {0.0f, 0.0f, 0.0f};
    struct Case {
        Vec point;
        float want;
    } const cases[] = {{{0, 0, 0}, 0.35f}, {{3, 4, 0}, 0.0f}, {{1, 2, 0}, 0.25f}, {{0, 0, 5}, 0.0f}};
    for (const Case &c : cases) {
        Enemy_fn_SetProximity(soldier, &c.point);
        EXPECT_NEAR(VM::mf_Proximity(vars), c.want, 1e-6f) << c.point.x << " " << c.point.y << " " << c.point.z;
    }
}

// Only the expected voice's key is bound to a playable event; every other voice key names no record, so
// the one effect remembered proves which key was played.
TEST_F(SoldierPlacement, TheVoiceOfTheKindForTheCompanionOrAnyOtherActor) {
    constexpr uint32_t kVoiceKeys[] = {0xf0120014, 0xf0120015, 0xf0120016, 0xf0030024, 0xf0030025, 0xf0030041};
    constexpr uint32_t kNoRecord = 0x60068; // not an aligned arena word: the play is refused
    SoundEvent *event = PlayableSoundEvent();
    const uint32_t word = Mem_PtrToWord(event);
    // Some voices are shared, so both columns matter: kinds 0 and 3 have the same voice for the
    // companion but different ones for another actor, and kinds 0 and 1 share the one for another
    // actor.
    struct Case {
        int32_t kind;
        bool companion;
        uint32_t voice;
    } const cases[] = {
        {0, true, 0xf0120014}, {0, false, 0xf0030024}, {2, true, 0xf0120016}, {2, false, 0xf0030025},
        {3, true, 0xf0120014}, {3, false, 0xf0030041}, {7, true, 0xf0120015}, {1, false, 0xf0030024},
    };
    for (const Case &c : cases) {
        for (uint32_t key : kVoiceKeys) EXPECT_TRUE(AIModel_BindKey(key, key == c.voice ? word : kNoRecord));
        ++ENG_gul_ReferenceGeneration; // as a list load would: the keys resolve again
        // Effects pile up over the cases, so each one is measured by the growth of the count:
        // exactly one more means that the expected key was played.
        const int effects = SNDITF_EffectCount();
        Enemy_fn_PlayVoice(soldier, c.companion ? companion : hero, c.kind);
        EXPECT_EQ(SNDITF_EffectCount(), effects + 1) << "kind " << c.kind << (c.companion ? " companion" : " other");
    }
    // Sound is switched off before the event is freed, since the effects started above were played
    // from it.
    SNDITF_SoundOn = 0;
    SND_fn_vFreeSnd(event);
}

} // namespace

// The rings of slots around the combat manager's targets: the sector a
// fighter gets, how long it keeps it, the slots the probes block, the
// marker's pull onto walkable cells and the spread of the probes.
#include <gtest/gtest.h>

#include <cmath>

#include "ai/AItime.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/combat/CombatManager.h"
#include "logic/combat/CombatMgr.h"
#include "logic/combat/MatrixLayout.h"
#include "logic/shared/AIModel.h"
#include "support/combat_arena.h"

namespace {

using CM = SlotsCombatMgr;

constexpr float kPi = 3.14159265f;

// Each test starts with the hero's ring built and the hero added as a target, so target 0, layout
// 0 in the calls below is his. The helpers read the manager's slots directly rather than through
// its results.
class MatrixLayout : public CombatArena {
protected:
    void SetUp() override {
        CombatArena::SetUp();
        MakeGrid();
        Block({0, 0, -1}, {64, 64, 0}); // the ground the drop probes meet
        Place(hero, centre);
        MakeRings();
        int32_t added = 0;
        CombatMgr_fn_bAddActor(combatManager, &added, 2, hero);
    }
    AI_tdst_Instance *Mgr() const { return Vars(combatManager); }
    static uint32_t Ref(OBJ_tdst_GameObject *o) { return AIModel_Ref(o); }
    // A fighter at the distance from the hero in the direction (radians, counter-clockwise from +x).
    OBJ_tdst_GameObject *At(float angle, float distance = 3.0f) {
        // Rounding helps the edge cases: 3 * cos(0.5 * kPi) is not exactly 0, but adding so tiny a
        // value to 32.5 leaves 32.5, so a fighter meant for a sector's edge stands exactly on it.
        return Enemy({centre.x + distance * std::cos(angle), centre.y + distance * std::sin(angle), 0.0f});
    }
    // Presets the result to -7, which no slot index takes, so -7 coming back proves that the call
    // wrote no slot. This overload would hide the arena's own Place, which moves an object, hence
    // the using declaration after it.
    int32_t Place(OBJ_tdst_GameObject *fighter, int32_t flags = MatrixLayout_C_Slots | MatrixLayout_C_Layout) {
        CM::mi_PlaceSlot(Mgr()) = -7;
        MatrixLayout_fn_PlaceActor(combatManager, 1, Ref(fighter), flags);
        return CM::mi_PlaceSlot(Mgr());
    }
    using CombatArena::Place;
    // The entry is 0 for a free slot, the manager's own reference for a blocked one, and otherwise
    // the reference of the fighter who holds it.
    uint32_t Occupant(int slot) const { return CM::mt_Attackers(Mgr(), slot, 0, 0); }
    void Wait(float seconds) {
        // The millisecond of tolerance in the loop keeps rounding in the summed frame times from
        // costing one frame more.
        const float end = GameTime + seconds;
        while (GameTime < end - 0.001f) Frame();
    }
    void Build() {
        // The phase is read back from the manager, so a test that turns the ring must store
        // mt_Phase before it calls Build.
        MatrixLayout_fn_BuildSlots(combatManager, 0, 0, 4, 2.0f, 4.0f, CM::mt_Phase(Mgr(), 0, 0));
    }
    const MATH_tdst_Vector centre{32.5f, 32.5f, 0.0f};
};

TEST_F(MatrixLayout, AFighterGetsTheSectorItStandsInAndItsStartEdgeBelongsToIt) {
    ASSERT_EQ(CM::mt_RingSlotCount(Mgr(), 0, 0), 4);
    // With phase 0 and four slots a sector is a quarter turn, and the slot is the angle divided by
    // 0.5 pi, rounded down: 1.9 pi gives 3.8, so slot 3, while 0.5 pi gives exactly 1, so slot 1
    // rather than 0.
    struct Case {
        float angle;
        int32_t slot;
    } cases[] = {{0.0f, 0}, {0.25f * kPi, 0}, {0.5f * kPi, 1}, {kPi, 2}, {1.5f * kPi, 3}, {1.9f * kPi, 3}};
    for (const Case &c : cases) {
        OBJ_tdst_GameObject *fighter = At(c.angle);
        EXPECT_EQ(Place(fighter), c.slot) << "at " << c.angle;
        // The neighbour wraps round the ring: slot 3 is followed by slot 0.
        EXPECT_EQ(CM::mi_PlaceNextSlot(Mgr()), (c.slot + 1) % 4);
        EXPECT_EQ(CM::mi_PlaceLayout(Mgr()), 0);
        CM::mt_Attackers(Mgr(), c.slot, 0, 0) = 0; // each case on an empty ring
    }
}

TEST_F(MatrixLayout, AHeldSectorSendsTheFighterToTheSideWithFewerOccupied) {
    // The other fighter stands in sector 1 (2.0 rad is past 1.57) but holds slots 0 and 3. Slot 1
    // still counts as free, since occupancy comes from the attackers table and not from where
    // fighters stand.
    OBJ_tdst_GameObject *other = At(2.0f), *fighter = At(0.25f * kPi);
    Wait(0.5f);
    CM::mt_Attackers(Mgr(), 0, 0, 0) = Ref(other);
    CM::mt_SlotStamp(Mgr(), 0, 0, 0) = AI_EvalFunc_TIMEGet_C();
    CM::mt_Attackers(Mgr(), 3, 0, 0) = Ref(other);
    CM::mt_SlotStamp(Mgr(), 3, 0, 0) = AI_EvalFunc_TIMEGet_C();
    EXPECT_EQ(Place(fighter), 1) << "left walk 0, 3, 2 passes two; right walk 0, 1 passes one";
    EXPECT_EQ(Occupant(1), Ref(fighter));
    EXPECT_NE(CM::mt_EngageTime(Mgr(), 0), 0.0f) << "the first fighter stamps the engagement";
}

TEST_F(MatrixLayout, AFullRingPlacesNobodyAndWritesOnlyTheLayoutResult) {
    // The four stand at 0, 1, 2 and 3 radians, which are only sectors 0 and 1; the ring is full
    // because each of the four entries holds a reference.
    for (int s = 0; s < 4; ++s) CM::mt_Attackers(Mgr(), s, 0, 0) = Ref(At(float(s)));
    OBJ_tdst_GameObject *late = At(0.3f);
    // Starts at a value that is neither a valid answer here nor -1, so the -1 below must have been
    // written by the call.
    int32_t layout = 5;
    GetBestLayoutFromActor(combatManager, 0, Ref(late), &layout);
    EXPECT_EQ(layout, -1);
    CM::mv_PlaceMarker(Mgr()) = {7, 7, 7};
    CM::mf_PlaceRadial(Mgr()) = 7.0f;
    // Sets all six low flag bits instead of the helper's default pair, so the untouched marker and
    // radial value below hold for the wider request too.
    EXPECT_EQ(Place(late, 0x3f), -7) << "no slot written";
    EXPECT_EQ(CM::mi_PlaceLayout(Mgr()), -1);
    EXPECT_EQ(CM::mv_PlaceMarker(Mgr()).x, 7.0f);
    EXPECT_EQ(CM::mf_PlaceRadial(Mgr()), 7.0f);
    for (int s = 0; s < 4; ++s) EXPECT_NE(Occupant(s), Ref(late));
    int32_t full = 0;
    LayoutMatrix_IsFull(combatManager, 0, 0, Occupant(2), &full);
    EXPECT_EQ(full, 0) << "a slot the actor holds counts as free for it";
}

TEST_F(MatrixLayout, AFighterKeepsItsSlotForFiveSeconds) {
    OBJ_tdst_GameObject *fighter = At(0.25f * kPi);
    EXPECT_EQ(Place(fighter), 0);
    // Straight to the left of the centre is an angle of pi, the start edge of sector 2, which
    // belongs to that sector.
    Place(fighter, {centre.x - 3.0f, centre.y, 0.0f}); // now in sector 2
    Wait(4.9f);
    EXPECT_EQ(Place(fighter), 0) << "4.9 s later";
    Wait(0.2f);
    // The placement asked for at 4.9 s did not restart the five seconds: had it renewed the stamp,
    // the slot would be only 0.2 s old here and the fighter would still be in slot 0.
    EXPECT_EQ(Place(fighter), 2) << "5.1 s later";
    EXPECT_EQ(Occupant(0), 0u) << "the old slot was freed";
    EXPECT_EQ(Occupant(2), Ref(fighter));
}

TEST_F(MatrixLayout, ATargetOnASpecialCellBlocksEverySlot) {
    for (int32_t value : {16, 0x18}) {
        CM::mi_TargetCellValue(Mgr(), 0) = value;
        Wait(1.1f);
        Build();
        // Blocking writes the manager's own reference into the slot, so a search for a free slot
        // sees it as taken and the placement below finds no layout.
        for (int s = 0; s < 4; ++s) EXPECT_EQ(Occupant(s), Ref(combatManager)) << "cell " << value << ", slot " << s;
        EXPECT_EQ(Place(At(1.0f), MatrixLayout_C_Layout), -7);
        EXPECT_EQ(CM::mi_PlaceLayout(Mgr()), -1);
    }
}

TEST_F(MatrixLayout, AWallCloseInFrontOfASlotBlocksIt) {
    // Slot 0's middle looks along +x: the ring turned back by half a sector.
    CM::mt_Phase(Mgr(), 0, 0) = 2.0f * kPi - 0.25f * kPi;
    Block({centre.x + 1.5f, centre.y - 3.0f, -1.0f}, {centre.x + 1.7f, centre.y + 3.0f, 5.0f});
    // Probes take turns by frame, so the cycle has to be set to the frame of the wanted probe
    // before the build; on another frame the wall would not be met by it.
    CM::mi_FrameCycle(Mgr()) = 0; // slot 0's first probe is due
    Build();
    EXPECT_EQ(Occupant(0), Ref(combatManager));
    EXPECT_NE(CM::mt_RayHit(Mgr(), 0, 0, 0), 0u);
    MATH_tdst_Vector marker{};
    AI_EvalFunc_OBJPosGet_C(markers[0][0], &marker);
    // The start edge lies at 315 degrees, but atan2 answers between -pi and pi, so it reads as
    // -0.25 pi.
    EXPECT_NEAR(std::atan2(marker.y - centre.y, marker.x - centre.x), -0.25f * kPi, 1e-3f)
        << "a blocked slot's marker stands on its start edge";
    for (int s = 1; s < 4; ++s) EXPECT_EQ(Occupant(s), 0u) << "slot " << s;
}

// The probes meet a body close in front of slot 0 in both cases: a wall
// blocks the slot, while a fighter of the ring, the slot's own or another's,
// is passed over and the slot stays his.
TEST_F(MatrixLayout, AFighterOfTheRingOnTheProbeBlocksNoSlot) {
    CM::mt_Phase(Mgr(), 0, 0) = 2.0f * kPi - 0.25f * kPi; // slot 0's middle along +x
    // One box plays both the wall and the fighter. Its shape and place stay the same through the
    // cases, so only its entry in the attackers table can change the outcome.
    OBJ_tdst_GameObject *body =
        Block({centre.x + 1.5f, centre.y - 0.3f, -1.0f}, {centre.x + 1.9f, centre.y + 0.3f, 2.0f});
    OBJ_tdst_GameObject *other = At(0.75f * kPi);
    const struct {
        int holds;    // the slot the body holds, -1 none
        bool blocked; // slot 0 blocked after the probe
    } cases[] = {{-1, true}, {0, false}, {2, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.holds);
        // The first case leaves the manager's reference in slot 0, so each case has to empty the
        // ring before it fills in its own holders.
        for (int s = 0; s < 4; ++s) {
            CM::mt_Attackers(Mgr(), s, 0, 0) = 0;
            CM::mt_SlotStamp(Mgr(), s, 0, 0) = GameTime;
        }
        CM::mt_Attackers(Mgr(), 1, 0, 0) = Ref(other);
        if (c.holds >= 0) CM::mt_Attackers(Mgr(), c.holds, 0, 0) = Ref(body);
        CM::mi_FrameCycle(Mgr()) = 0; // slot 0's first probe is due
        Build();
        EXPECT_EQ(Occupant(0) == Ref(combatManager), c.blocked);
        // The first case also leaves a stored hit, so the 0 wanted in the next one shows that the
        // new probe replaced it instead of leaving the old result.
        EXPECT_EQ(CM::mt_RayHit(Mgr(), 0, 0, 0) != 0u, c.blocked);
        if (c.holds >= 0) {
            EXPECT_EQ(Occupant(c.holds), Ref(body)) << "he keeps his slot";
        }
        EXPECT_EQ(Occupant(1), Ref(other));
    }
}

TEST_F(MatrixLayout, ADropProbeMeetingGroundPutsTheMarkerThere) {
    CM::mt_Phase(Mgr(), 0, 0) = 0.0f;
    // With one ring of four the first probes take frames 0 to 3 and the drop probes the four after
    // them, so slot 1 drops on frame 1 + 4 = 5.
    CM::mi_FrameCycle(Mgr()) = 1 + 4; // slot 1's drop probe
    Build();
    ASSERT_NE(CM::mt_RayHit(Mgr(), 1, 1, 0), 0u);
    const MATH_tdst_Vector ground = CM::mt_RayPoint(Mgr(), 1, 1, 0);
    EXPECT_NEAR(ground.z, 0.0f, 1e-3f);
    // 3 m out along 135 degrees at the ground; pulled onto the grid 0.5 m short of it from the ring's centre.
    MATH_tdst_Vector marker{};
    AI_EvalFunc_OBJPosGet_C(markers[0][1], &marker);
    const float dx = marker.x - centre.x, dy = marker.y - centre.y;
    EXPECT_NEAR(std::atan2(dy, dx), 0.75f * kPi, 1e-3f);
    // The pull measures from the ring's centre to the ground point with the height included: 3 m
    // across and 1 m of height give the root of 10, about 3.162, and 0.5 m less leaves about
    // 2.662.
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), std::sqrt(10.0f) - 0.5f, 1e-2f);
    EXPECT_EQ(Occupant(1), 0u);
}

TEST_F(MatrixLayout, TheMarkerSnapWalksWalkableCellsFromTheCentre) {
    const MATH_tdst_Vector from{10.5f, 10.5f, 1.0f};
    // Cells are 1 m wide and indexed by the whole part of the position. The walk samples at 1.415
    // m and then every 0.5 m: from x 10.5 the sample at 3.915 lands on 14.415, in cell 14, so the
    // marker ends at 3.415.
    Cell(14, 20) = 5;
    Cell(10, 30) = 5;
    // The last case moves its marker from 1.3 m to 0.8 m out, to x = 17.0 and thus into this cell.
    // The pull is still written although the result is 0.
    Cell(17, 40) = 32;
    struct Case {
        MATH_tdst_Vector centre, marker;
        int32_t ok;
        float expected; // the distance from the centre after the snap, -1 unchanged
        const char *what;
    } cases[] = {
        {from, {11.7f, 10.5f, 1.0f}, 1, 0.7f, "1.2 m out goes to 0.7 m: the walk starts at 1.415"},
        {from, {20.5f, 10.5f, 1.0f}, 1, 3.915f, "a long way: the walk stops at 4.415"},
        {{10.5f, 20.5f, 1.0f}, {20.5f, 20.5f, 1.0f}, 1, 3.415f, "a wall cell 3.915 m out ends the walk"},
        {{10.5f, 29.5f, 1.0f}, {10.5f, 39.5f, 1.0f}, 0, -1.0f, "the first step on a wall cell fails"},
        {{2.5f, 1.5f, 1.0f}, {8.5f, 1.5f, 1.0f}, 0, -1.0f, "a centre on a 0x18 cell"},
        {from, from, 0, -1.0f, "the marker on the centre"},
        {{1.0f, 62.5f, 1.0f}, {-5.0f, 62.5f, 1.0f}, 0, -1.0f, "off the grid before a walkable step"},
        {{16.2f, 40.5f, 1.0f}, {17.5f, 40.5f, 1.0f}, 0, 0.8f, "a short pull that ends on a cell of 32"},
    };
    for (const Case &c : cases) {
        MATH_tdst_Vector marker = c.marker;
        // Starts at -1 so that both a 0 and a 1 must come from the call.
        int32_t ok = -1;
        MatrixLayout_fn_SnapMarker(combatManager, &c.centre, &marker, &ok);
        EXPECT_EQ(ok, c.ok) << c.what;
        if (c.expected < 0.0f) continue;
        EXPECT_NEAR(std::hypot(marker.x - c.centre.x, marker.y - c.centre.y), c.expected, 1e-3f) << c.what;
        EXPECT_FLOAT_EQ(marker.z, c.centre.z) << c.what;
    }
}

TEST_F(MatrixLayout, TheProbesOfTwoRingsOfFourShareOutTheSixteenFrames) {
    int32_t added = 0;
    CombatMgr_fn_bAddActor(combatManager, &added, 2, companion);
    bool used[16]{};
    // Two targets, four slots and two probes make 16 combinations for 16 frames, so no repeat also
    // means that no frame is left idle.
    for (int32_t m = 0; m < 2; ++m)
        for (int32_t i = 0; i < 4; ++i)
            for (int32_t r = 0; r < 2; ++r) {
                int32_t frame = -1;
                CombatMgr_fn_iGetSlotDebugId(combatManager, &frame, m, i, r);
                // The range is asserted before the frame indexes the array, as a value outside it
                // would write past the end.
                ASSERT_GE(frame, 0);
                ASSERT_LT(frame, 16);
                EXPECT_FALSE(used[frame]) << "frame " << frame << " twice";
                used[frame] = true;
            }
    // A wall in front of the companion's slot 0 is met only on its frame (2).
    const MATH_tdst_Vector c = {0.0f, -2.0f, 0.0f};
    // With phase 0 slot 0 looks along 45 degrees, so its probe crosses x + 1.0 at y + 1.0, well
    // inside the wall's span of -0.2 to 3.0.
    Block({c.x + 1.0f, c.y - 0.2f, -1.0f}, {c.x + 1.2f, c.y + 3.0f, 5.0f});
    for (int32_t frame = 0; frame < 16; ++frame) {
        CM::mi_FrameCycle(Mgr()) = frame;
        MatrixLayout_fn_BuildSlots(combatManager, 1, 0, 4, 2.0f, 4.0f, 0.0f);
        // The hit is stored on frame 2 and stays on the later frames, when the probe is not cast
        // again, hence the comparison with >= rather than ==.
        EXPECT_EQ(CM::mt_RayHit(Mgr(), 0, 0, 1) != 0, frame >= 2) << "frame " << frame;
    }
}

TEST_F(MatrixLayout, ATargetWithNoSlotBuiltGetsNoPlacement) {
    MatrixLayout_fn_BuildSlots(combatManager, 0, 0, 0, 2.0f, 4.0f, 0.0f);
    ResetTraces();
    EXPECT_EQ(Place(At(0.1f)), -7);
    EXPECT_EQ(CM::mi_PlaceLayout(Mgr()), -1);
    // Four slots are asked for this time, so it is the length of 0 alone that switches the layout
    // off. The trace must appear exactly once.
    MatrixLayout_fn_BuildSlots(combatManager, 0, 0, 4, 2.0f, 0.0f, 0.0f);
    EXPECT_EQ(Traces("Invalid Segment length"), 1);
    EXPECT_EQ(Place(At(0.1f)), -7) << "a layout of length 0 is off";
}

} // namespace

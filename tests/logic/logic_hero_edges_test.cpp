// The hero taking an edge from the ground: the edge entry's drops by pace,
// the stop at the brink, the steep landing, the beam step and the refusals
// that write nothing; the climb onto a ledge by its height, the wall's angle,
// the owner's kind and the wall top's rays.
#include <cmath>
#include <cstring>
#include <vector>

#include "IOListManagerLayout.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/WORld/WORstruct.h"
#include "engine/collision/COLreport.h"
#include "logic/hero/Vantor.h"
#include "logic/hero/VantorLines.h"
#include "logic/hero/VantorRows.h"
#include "logic/objects/IOListManager.h"
#include "logic/shared/AIModel.h"
#include "support/hero_test_world.h"

namespace hero_edges_test {

using HV = SlotsVantor;

constexpr uint32_t kOrientTrack = 0xbb000014, kHangTrack = 0xbb000019, kRegistryKey = 0xb60024a9;

int EdgesTrack() { return AIModel_C_TrackDone; }

// The climb tried from the hero's track 2, as the movement tries it.
int32_t g_climbMask = 0, g_climbOut = -1;
// A track function takes no arguments, so the mask comes in and the result goes out through the
// two globals. The hero is read as the current object, which is why this must run from his own
// track and not be called directly.
int ClimbFromTrack() {
    Vantor_fn_bTryClimbUp(AI_gpst_CurrentGameObject, &g_climbOut, g_climbMask);
    return AIModel_C_TrackDone;
}

class HeroEdges : public HeroTestWorld {
  protected:
    void SetUp() override {
        HeroTestWorld::SetUp();
        WidenActionKit(640); // every action number the hero plays
        orient = BindFunction(kOrientTrack, EdgesTrack);
        hang = BindFunction(kHangTrack, EdgesTrack);
        beamWalk = BindFunction(Vantor_C_BeamWalkKey, EdgesTrack);
        climbUp = BindFunction(Vantor_RowKey(389), EdgesTrack);
        climbCaller = BindFunction(0x3e00f001, ClimbFromTrack);
        // The engine's action and the hero's own copy of it are set to the same number; cases that
        // need another action change both as well.
        AI_EvalFunc_ACTActionSet_C(hero, 3);
        HV::mi_CurrentAction(Vars()) = 3;
    }
    int32_t Entry(int32_t force = 0) {
        int32_t out = -1;
        Vantor_fn_bTryEdgeEntry(hero, &out, force);
        return out;
    }
    // One frame with the climb tried from track 2; track 2 is cleared when it refuses.
    int32_t Climb(int32_t mask = 0x40103) {
        g_climbMask = mask;
        g_climbOut = -1;
        Vars()->apst_TrackFunction[2] = climbCaller;
        Vars()->apst_TrackNode[2] = AI_NativePosition();
        Frame();
        // A successful climb puts its own track in the slot. If the caller is still there the
        // climb refused, and clearing it keeps the next Frame() from trying again and lets a test
        // expect a null slot.
        if (Track2() == climbCaller) Vars()->apst_TrackFunction[2] = nullptr;
        return g_climbOut;
    }
    // The hero at the ledge's edge (Ledge), walking over it.
    void AtTheEdge(int32_t moveClass, float x = 0.0f) {
        // The edge is at y = 0. The hero stands 0.1 behind it and faces -y, out over the drop.
        PlaceHero({x, 0.1f, 0.0f}, {0.0f, -1.0f, 0.0f});
        HV::mi_MoveClass(Vars()) = moveClass;
        HV::mi_BhvClass(Vars()) = 3;
        Vars()->apst_TrackFunction[2] = nullptr;
    }
    // A copy of the hero's whole variable buffer, Words words of 4 bytes. Comparing the copies
    // from before and after a call catches a write to any variable, not just the ones a test
    // thinks of.
    std::vector<uint8_t> Block() const {
        const uint8_t *vars = Vars()->pc_VarsBuffer;
        return {vars, vars + VantorLayout::Words * 4};
    }
    void Report(int32_t flags, const MATH_tdst_Vector &normal) {
        COL_tdst_Report &row = World->dst_Reports[World->l_NbReports++];
        row = {};
        row.pst_A = hero;
        row.st_Normal = normal;
        row.ul_Flags = uint32_t(flags);
    }
    int32_t Action() const { return AI_EvalFunc_ACTCurrentActionGet_C(hero); }
    AI_tdst_Function *Track2() const { return Vars()->apst_TrackFunction[2]; }

    AI_tdst_Function *orient = nullptr, *hang = nullptr, *beamWalk = nullptr, *climbUp = nullptr;
    AI_tdst_Function *climbCaller = nullptr;
};

// In class 1 the drop needed lies between 3.09 and 3.1, in class 2 between 8.7 and 8.75, so 5.0 is
// enough for the first and too little for the second. Action 42 in class 1 is let in at 3.1 like
// the walk but plays the running entry 116.
TEST_F(HeroEdges, theDropADropNeedsDependsOnThePace) {
    OBJ_tdst_GameObject *lower = Ledge(3.1f);
    const struct {
        float drop;
        int32_t moveClass, current, out, action;
    } cases[] = {{3.1f, 1, 3, 1, 115},  {3.09f, 1, 3, 0, 3},  {5.0f, 2, 4, 0, 4},   {5.0f, 1, 3, 1, 115},
                 {8.75f, 2, 4, 1, 116}, {8.7f, 2, 4, 0, 4},   {3.1f, 1, 42, 1, 116}, {3.0f, 1, 60, 0, 60}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.drop << " m, class " << c.moveClass << ", action " << c.current);
        // One scene serves all the rows: the lower object moves to z = -drop and the edge above
        // stays where it is.
        const MATH_tdst_Vector below{0.0f, 0.0f, -c.drop};
        AI_EvalFunc_OBJPosSet_C(lower, &below);
        AtTheEdge(c.moveClass);
        AI_EvalFunc_ACTActionSet_C(hero, c.current);
        HV::mi_CurrentAction(Vars()) = c.current;
        // The copy has to be taken after all the setup and right before Entry(), or the setup's
        // own writes would count as changes.
        const std::vector<uint8_t> before = Block();
        EXPECT_EQ(Entry(), c.out);
        if (!c.out) {
            EXPECT_TRUE(Block() == before) << "a refusal writes nothing";
            EXPECT_EQ(Track2(), nullptr);
            continue;
        }
        EXPECT_EQ(Track2(), orient);
        EXPECT_EQ(HV::mt_OrientActions(Vars(), 0), c.action);
        // The entry is a chain: the orient track turns and moves the hero first, and this value
        // names the hang track that follows it.
        EXPECT_EQ(HV::mt_OrientNextBhv(Vars(), 0), AIModel_ResolveKey('\'', kHangTrack));
        EXPECT_EQ(HV::mi_BhvClass(Vars()), 7);
        EXPECT_EQ(HV::mi_BhvId(Vars()), 1073);
        EXPECT_EQ(HV::mi_HangEntryEndAction(Vars()), 123) << "the edge set for a line of flag 0x1";
        EXPECT_EQ(HV::mt_OrientEndActions(Vars(), 0), c.action == 115 ? 123 : 132)
            << "the hang idle, or the running entry's end onto a line of flag 0x1";
        // The hands (offset 0.5 ahead, 1.4 up) end on the line.
        AI_Test_ExpectVec(HV::mt_OrientPositions(Vars(), 0), {0.0f, -0.5f, -1.4f}, "below the edge, facing it");
        // He walked out facing -y and hangs turned round, facing +y. From (0, -0.5, -1.4), hands
        // 0.5 ahead and 1.4 up reach (0, 0, 0), which is on the line.
        AI_Test_ExpectVec(HV::mt_OrientDirs(Vars(), 0), {0.0f, 1.0f, 0.0f}, "facing the wall");
    }
}

// The drop of 4.0 would be enough for a walking hero, yet class 0 only stops in action 20. The
// second half repeats the same spot with an obstacle added, and there he goes into the hang
// instead.
TEST_F(HeroEdges, aStandingHeroStopsAtTheBrinkUnlessSomethingFillsTheRoomBehindIt) {
    // Away from the line owner's own ball (a unit sphere at the origin), which sphere probes meet.
    Ledge(4.0f);
    AtTheEdge(0, 3.0f);
    EXPECT_EQ(Entry(), 1);
    EXPECT_EQ(Action(), 20);
    EXPECT_EQ(Track2(), nullptr) << "no hang";
    AI_Test_ExpectVec(HV::mv_Sight(Vars()), {0.0f, -1.0f, 0.0f}, "looking over the edge");
    EXPECT_EQ(HV::mi_PrevMoveClass(Vars()), -2);
    MATH_tdst_Vector speed;
    AI_EvalFunc_DYNSpeedGet_C(hero, &speed);
    AI_Test_ExpectVec(speed, {0.0f, 0.0f, 0.0f}, "stopped");

    Obstacle({3.0f, 1.6f, 0.6f}); // in the room behind the edge, off the ray to the brink
    AtTheEdge(0, 3.0f);
    EXPECT_EQ(Entry(), 1);
    EXPECT_EQ(Track2(), orient);
    EXPECT_EQ(HV::mt_OrientActions(Vars(), 0), 115) << "the plain hang";
}

TEST_F(HeroEdges, groundOfFortyFiveDegreesBelowCountsAsADropOfTen) {
    OBJ_tdst_GameObject *lower = Ledge(2.0f);
    const MATH_tdst_Vector away{0.0f, 0.0f, -50.0f};
    AI_EvalFunc_OBJPosSet_C(lower, &away);
    // Rising towards the wall at 45 degrees, 2 m down under the point past the edge.
    Quad({-5.0f, -10.0f, -12.0f}, {5.0f, -10.0f, -12.0f}, {5.0f, 0.0f, -2.0f}, {-5.0f, 0.0f, -2.0f});
    // The slope climbs 10 m over 10 m, which is 45 degrees, and at y = -0.3 it is 2.3 m below the
    // edge. That is less than the 3.1 a walk needs, so the entry succeeds only because such steep
    // ground counts as a drop of 10.
    AtTheEdge(1);
    EXPECT_EQ(Entry(), 1) << "a drop of 10 for the walk, not the 2.3 m below";
}

TEST_F(HeroEdges, aBeamIsSteppedOntoWithTheStickWithinEightyDegrees) {
    const struct {
        float stick, degrees;
        int32_t out;
    } cases[] = {{0.25f, 0.0f, 1}, {0.24f, 0.0f, 0}, {1.0f, 75.0f, 1}, {1.0f, 85.0f, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "stick " << c.stick << ", beam " << c.degrees << " degrees off");
        const float a = c.degrees * 3.14159265f / 180.0f;
        // The beam starts 0.2 from the hero and points away from him, turned by a from his sight
        // along +y. For 75 degrees it starts at about (0.19, 0.05), so the angle changes and the
        // distance does not.
        const MATH_tdst_Vector start{0.2f * std::sin(a), 0.2f * std::cos(a), 0.0f};
        OBJ_tdst_GameObject *beam = EventLine(0x80000, start, {5.0f * std::sin(a), 5.0f * std::cos(a), 0.0f});
        PlaceHero({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
        HV::mi_BhvClass(Vars()) = 3;
        HV::mf_StickRawMagnitude(Vars()) = c.stick;
        Vars()->apst_TrackFunction[2] = nullptr;
        // Taken after the stick and the class are set, so that a refusal is compared with exactly
        // what Entry() was given.
        const std::vector<uint8_t> before = Block();
        EXPECT_EQ(Entry(), c.out);
        if (c.out) {
            EXPECT_EQ(HV::mi_BhvClass(Vars()), 15);
            EXPECT_EQ(HV::mi_BhvId(Vars()), 1501);
            EXPECT_EQ(HV::mi_MoveClass(Vars()), 323);
            EXPECT_EQ(HV::mt_OrientActions(Vars(), 0), 328);
            EXPECT_EQ(HV::mt_OrientEndActions(Vars(), 0), 323);
            EXPECT_EQ(HV::mt_OrientNextBhv(Vars(), 0), AIModel_ResolveKey('\'', Vantor_C_BeamWalkKey));
            EXPECT_FLOAT_EQ(HV::mt_OrientTimes(Vars(), 0), 0.7f);
        } else {
            EXPECT_TRUE(Block() == before) << "a refusal writes nothing";
        }
        // The beam is moved 500 down, so the next case finds only its own.
        const MATH_tdst_Vector away{0.0f, 0.0f, -500.0f};
        AI_EvalFunc_OBJPosSet_C(beam, &away);
    }
}

TEST_F(HeroEdges, theClimbsActionAndWeightFollowTheLedgesHeight) {
    EightChannels();
    const struct {
        float height;
        int32_t out, action;
        float weight;
    } cases[] = {{1.5f, 1, 366, 1.0f}, {1.51f, 1, 367, 0.01f}, {0.7f, 0, 0, 0.0f}, {2.499f, 1, 367, 0.999f},
                 {2.51f, 0, 0, 0.0f}, {1.1f, 1, 366, 0.5f}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "a ledge " << c.height << " m up");
        OBJ_tdst_GameObject *line = EventLine(0x1, {-2.0f, 0.5f, c.height}, {2.0f, 0.5f, c.height}, {0.0f, -1.0f, 0.0f});
        PlaceHero({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
        HV::mv_Sight(Vars()) = {0.0f, 1.0f, 0.0f};
        HV::mv_WantedDir(Vars()) = {0.0f, 1.0f, 0.0f};
        Vars()->apst_TrackFunction[2] = nullptr;
        // Report() appends, so the contact of the previous case has to go first; each climb then
        // sees one wall touch, with a normal pointing back at the hero.
        World->l_NbReports = 0;
        Report(0x80, {0.0f, -1.0f, 0.0f});
        // The previous case may have left the hero in a climbing action, so each one starts again
        // from action 3.
        AI_EvalFunc_ACTActionSet_C(hero, 3);
        const std::vector<uint8_t> before = Block();
        EXPECT_EQ(Climb(), c.out);
        if (c.out) {
            EXPECT_EQ(Action(), c.action);
            EXPECT_NEAR(AI_EvalFunc_ANIChannelWeightGet_C(hero, 1), c.weight, 1e-4f);
            EXPECT_EQ(Track2(), climbUp);
            EXPECT_EQ(HV::mi_BhvId(Vars()), 1033);
        } else {
            EXPECT_TRUE(Block() == before) << "a refusal writes nothing";
        }
        const MATH_tdst_Vector away{0.0f, 0.0f, -500.0f};
        AI_EvalFunc_OBJPosSet_C(line, &away);
    }
}

TEST_F(HeroEdges, theClimbRefusesAWallOffTheSightAnOwnerOfKindNineAndABlockedWallTop) {
    OBJ_tdst_GameObject *registry = ModelObject<SlotsIOListManager>(kRegistryKey);
    OBJ_tdst_GameObject *line = nullptr;
    auto attempt = [&](uint32_t flags, const MATH_tdst_Vector &normal) {
        const MATH_tdst_Vector away{0.0f, 0.0f, -500.0f};
        if (line) AI_EvalFunc_OBJPosSet_C(line, &away); // one line at a time
        line = EventLine(flags, {-2.0f, 0.5f, 1.2f}, {2.0f, 0.5f, 1.2f}, {0.0f, -1.0f, 0.0f});
        PlaceHero({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
        HV::mv_Sight(Vars()) = {0.0f, 1.0f, 0.0f};
        HV::mv_WantedDir(Vars()) = {0.0f, 1.0f, 0.0f};
        Vars()->apst_TrackFunction[2] = nullptr;
        World->l_NbReports = 0;
        Report(0x80, normal);
        return line;
    };
    const float a = 50.0f * 3.14159265f / 180.0f;
    // The normal is about (0.77, -0.64, 0) instead of (0, -1, 0), which turns the wall 50 degrees
    // from the hero's sight while the line itself stays square to him.
    attempt(0x1, {std::sin(a), -std::cos(a), 0.0f});
    EXPECT_EQ(Climb(), 0) << "a wall 50 degrees off";
    OBJ_tdst_GameObject *owner = attempt(0x1, {0.0f, -1.0f, 0.0f});
    // The same line with a square contact is climbed, so the refusals before and after it come
    // from the one thing changed each time.
    EXPECT_EQ(Climb(), 1) << "square on, unlisted";
    IOListManager::fn_RegisterObject(registry, 9, AIModel_Ref(owner));
    // The contact and the slot are renewed by hand, because attempt() would make a new line whose
    // owner is not in the registry.
    World->l_NbReports = 0;
    Report(0x80, {0.0f, -1.0f, 0.0f});
    Vars()->apst_TrackFunction[2] = nullptr;
    EXPECT_EQ(Climb(), 0) << "an owner of kind 9";
    EXPECT_EQ(Track2(), nullptr);

    // A wall top: free rays climb over it, one blocked ray refuses.
    attempt(0x40000, {0.0f, -1.0f, 0.0f});
    EXPECT_EQ(Climb(), 1);
    EXPECT_EQ(HV::mb_ClimbOverWall(Vars()), 1);
    // Put back to 0 after the successful climb, so the 0 expected at the end shows that the
    // refused climb did not set it.
    HV::mb_ClimbOverWall(Vars()) = 0;
    attempt(0x40000, {0.0f, -1.0f, 0.0f});
    Obstacle({1.5f, 1.0f, 1.4f}); // on the second ray over the wall top only
    EXPECT_EQ(Climb(), 0);
    EXPECT_EQ(HV::mb_ClimbOverWall(Vars()), 0);
}

} // namespace hero_edges_test

// Sectors, portal culling, the sight cone and the stubs, run on objects of
// the fixture's world (the current world).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "ai/AIerror.h"
#include "ai/ai_sector.h"
#include "ai/builtins/AIsector.h"
#include "collision_script_fixture.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/WORld/WORview.h"
#include "engine/animation/GRPgroup.h"
#include "graphics/display.h"
#include "sdk/MATHs/MATHmatrix.h"
#include "sdk/MATHs/MATHtables.h"

namespace {

constexpr uint32_t kOccluded = 0x20000;
constexpr int16_t kStringConst = 38;

class Sectors : public CollisionScript {
protected:
    // The sector tables are globals, so each test empties them once the base fixture stands.
    // TearDown empties them again before the base fixture frees the objects they point to.
    void SetUp() override {
        CollisionScript::SetUp();
        AI_ResetSectors();
    }
    void TearDown() override {
        AI_ResetSectors();
        std::memset(AI_gai_SectorObjectCount, 0, sizeof AI_gai_SectorObjectCount);
        CollisionScript::TearDown();
    }
    // A script object at `at` with a box of half-size h about it.
    OBJ_tdst_GameObject *Box(Vec at, float h, uint32_t identity = 0) {
        OBJ_tdst_GameObject *o = ScriptObject(Instance(), identity);
        o->pst_Matrices[0].T = at;
        o->pst_Matrices[0].lType |= MATH_Ci_Translation;
        // The box is stored twice, each time as low corner then high corner relative to the
        // object, so moving the translation moves the box.
        const float bv[12] = {-h, -h, -h, h, h, h, -h, -h, -h, h, h, h};
        std::memcpy(o->pst_BV, bv, sizeof bv);
        return o;
    }
    // The object keeps its own place: w_Id1 is its sector or -1, w_Id2 its index in
    // AI_gapst_SectorObjects for that sector. Both must follow whenever the tables shift.
    static int16_t SectorOf(const OBJ_tdst_GameObject *o) { return o->pst_Extended->w_Id1; }
    static int16_t SlotOf(const OBJ_tdst_GameObject *o) { return o->pst_Extended->w_Id2; }
    int32_t Create(OBJ_tdst_GameObject *owner) { return AI_EvalFunc_OBJSectorCreate_C(owner, 1); }
    // An owner object with a group holding the members.
    OBJ_tdst_GameObject *GroupOf(const std::vector<OBJ_tdst_GameObject *> &members) {
        OBJ_tdst_GameObject *owner = ScriptObject(Instance());
        GRP_tdst_Group *group = GRP_Create();
        for (OBJ_tdst_GameObject *m : members) GRP_AddObject(group, m);
        GRP_ObjAttachGroup(owner, group);
        owner->ul_IdentityFlags |= OBJ_C_IdentityFlag_Group;
        return owner;
    }
};

TEST_F(Sectors, simpleBuiltInsAnswerAsTheirRowsSay) {
    struct Case {
        const char *name;
        std::function<void(Builder &)> list;
        int16_t row;
        std::optional<double> pushed;
    };
    // The order of the rows matters, since they share one world: the two rows that make sectors
    // expect index 0 and then 1. The switch value is tested as raw bits, so 0.0f, all bits clear,
    // refuses and 1.0f accepts.
    const Case cases[] = {
        {"15350 with integer 0 pushes -1", [](Builder &l) { l.Int(0).Call(15350); }, AI_C_Row_Int, -1},
        {"15350 with float 0.0 pushes -1 (raw bits)", [](Builder &l) { l.Float(0.0f).Call(15350); }, AI_C_Row_Int, -1},
        {"15350 with float 1.0 makes sector 0", [](Builder &l) { l.Float(1.0f).Call(15350); }, AI_C_Row_Int, 0},
        {"15350 again makes sector 1", [](Builder &l) { l.Int(7).Call(15350); }, AI_C_Row_Int, 1},
        {"8484 takes its string, pushes 1", [](Builder &l) { l.Constant(kStringConst, 0).Call(8484); }, AI_C_Row_Int, 1},
        {"8485 pushes -1", [](Builder &l) { l.Call(8485); }, AI_C_Row_Int, -1},
        {"8163 takes two values", [](Builder &l) { l.Int(3).Float(2.0f).Call(8163); }, 0, std::nullopt},
        {"8165 a point ahead inside the cone: its distance",
         [this](Builder &l) {
             Vector(l, {0, -5, 0});
             l.Float(0.5f).Float(10.0f).Int(0).Call(8165);
         },
         AI_C_Row_Float, 5.0},
        {"8165 a point exactly at the distance", [this](Builder &l) {
             // The limit is inclusive: 10 at a limit of 10 answers 10, while 10.5 below answers 0,
             // which also stands for not seen.
             Vector(l, {0, -10, 0});
             l.Float(0.5f).Float(10.0f).Int(0).Call(8165);
         },
         AI_C_Row_Float, 10.0},
        {"8165 a point beyond the distance", [this](Builder &l) {
             Vector(l, {0, -10.5f, 0});
             l.Float(0.5f).Float(10.0f).Int(0).Call(8165);
         },
         AI_C_Row_Float, 0.0},
        {"8165 a point to the side", [this](Builder &l) {
             Vector(l, {5, 0, 0});
             l.Float(0.5f).Float(10.0f).Int(0).Call(8165);
         },
         AI_C_Row_Float, 0.0},
        {"8165 horizontal drops the height", [this](Builder &l) {
             // With the last argument 1 the height is left out and {0, -3, 50} measures 3; with 0
             // the same point is about 50.1 away and beyond the limit of 10.
             Vector(l, {0, -3, 50});
             l.Float(0.5f).Float(10.0f).Int(1).Call(8165);
         },
         AI_C_Row_Float, 3.0},
        {"8165 the same point in full 3D is too far", [this](Builder &l) {
             Vector(l, {0, -3, 50});
             l.Float(0.5f).Float(10.0f).Int(0).Call(8165);
         },
         AI_C_Row_Float, 0.0},
        {"8480 without a shape query: the zero vector", [](Builder &l) { l.Call(8480); }, AI_C_Row_Vector, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        On(Self, c.list);
        ExpectPushed(c.row, c.pushed);
    }
    EXPECT_EQ(AI_gi_NumberOfSectors, 2);
}

TEST_F(Sectors, objectsJoinTheFirstSectorTheyMeetAndKeepTheirOccludedBitWhileThere) {
    // Along x roomA covers -5 to 5 and roomB -1 to 9. An object from 2.5 to 3.5 meets both and one
    // from 7.5 to 8.5 only roomB, so the first case is settled by creation order.
    OBJ_tdst_GameObject *roomA = Box({0, 0, 0}, 5), *roomB = Box({4, 0, 0}, 5);
    ASSERT_EQ(Create(roomA), 0);
    ASSERT_EQ(Create(roomB), 1);
    OBJ_tdst_GameObject *both = Box({3, 0, 0}, 0.5f), *onlyB = Box({8, 0, 0}, 0.5f), *none = Box({50, 0, 0}, 0.5f);
    for (OBJ_tdst_GameObject *o : {both, onlyB, none}) AI_UpdateObjectSector(o);
    EXPECT_EQ(SectorOf(both), 0) << "the sector created first";
    EXPECT_EQ(SectorOf(onlyB), 1);
    EXPECT_EQ(SlotOf(onlyB), 0);
    EXPECT_EQ(SectorOf(none), -1);
    EXPECT_EQ(AI_gai_SectorObjectCount[1], 1);

    both->ul_ControlFlags |= kOccluded;
    AI_UpdateObjectSector(both);
    EXPECT_TRUE(both->ul_ControlFlags & kOccluded) << "stays in its sector";
    // At 8 the object spans 7.5 to 8.5, past roomA's edge at 5, so it changes sector; it gets slot
    // 1 because onlyB holds slot 0.
    both->pst_Matrices->T = {8, 0, 0};
    AI_UpdateObjectSector(both);
    EXPECT_EQ(SectorOf(both), 1);
    EXPECT_EQ(SlotOf(both), 1);
    EXPECT_FALSE(both->ul_ControlFlags & kOccluded) << "moved: loses the bit";
    EXPECT_EQ(AI_gai_SectorObjectCount[0], 0);

    // Leaving a sector fills the gap with its last object: both goes from slot 1 to slot 0 in the
    // table, and its own w_Id2 has to change with it.
    onlyB->ul_ControlFlags |= OBJ_C_ControlFlag_NeverInSector;
    AI_UpdateObjectSector(onlyB);
    EXPECT_EQ(SectorOf(onlyB), -1);
    EXPECT_EQ(AI_gai_SectorObjectCount[1], 1);
    EXPECT_EQ(AI_gapst_SectorObjects[1][0], both) << "the last object moved into the vacated slot";
    EXPECT_EQ(SlotOf(both), 0);

    // Removal (object freed) leaves the sector packed.
    OBJ_tdst_GameObject *gone = Box({8, 1, 0}, 0.5f);
    AI_UpdateObjectSector(gone);
    // onlyB still carries the flag that keeps it out, so this update adds nothing and the count of
    // 2 is both and gone.
    AI_UpdateObjectSector(onlyB);
    ASSERT_EQ(AI_gai_SectorObjectCount[1], 2);
    WOR_DetachObject(World, gone);
    OBJ_GameObject_Remove(gone);
    EXPECT_EQ(AI_gai_SectorObjectCount[1], 1);
    EXPECT_EQ(AI_gapst_SectorObjects[1][0], both);
}

TEST_F(Sectors, removingTheFirstOfThreeMovesTheThirdIntoIndexZero) {
    OBJ_tdst_GameObject *owners[3] = {Box({0, 0, 0}, 1), Box({10, 0, 0}, 1), Box({20, 0, 0}, 1)};
    for (OBJ_tdst_GameObject *o : owners) Create(o);
    OBJ_tdst_GameObject *inFirst = Box({0, 0, 0}, 0.5f);
    OBJ_tdst_GameObject *inThird[2] = {Box({20, 0, 0}, 0.5f), Box({20.5f, 0, 0}, 0.5f)};
    for (OBJ_tdst_GameObject *o : {inFirst, inThird[0], inThird[1]}) AI_UpdateObjectSector(o);
    inFirst->ul_ControlFlags |= kOccluded;
    // Removing sector 0 moves the last one, index 2, into its place; sector 1 keeps its index. The
    // object of sector 0 ends with -1 and without the occluded bit, and those of the moved sector
    // are renumbered from 2 to 0 while their slots stay.
    On(owners[0], [](Builder &l) { l.Call(15354); });
    EXPECT_EQ(AI_gi_NumberOfSectors, 2);
    EXPECT_EQ(AI_gapst_SectorOwners[0], owners[2]);
    EXPECT_EQ(AI_gapst_SectorOwners[2], nullptr);
    EXPECT_EQ(SectorOf(inFirst), -1);
    EXPECT_FALSE(inFirst->ul_ControlFlags & kOccluded);
    EXPECT_EQ(AI_gai_SectorObjectCount[0], 2);
    EXPECT_EQ(AI_gai_SectorObjectCount[2], 0);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(SectorOf(inThird[i]), 0);
        EXPECT_EQ(SlotOf(inThird[i]), i);
    }
    AI_EvalFunc_OBJSectorRemove_C(inFirst);
    EXPECT_EQ(AI_gi_NumberOfSectors, 2) << "not an owner: nothing";
}

// Sectors outlive a world-list switch that frees objects: a removed owner
// takes its sector along, as the removal built-in would, and leaves no owner
// behind for the next sector pass to read.
TEST_F(Sectors, aRemovedOwnerTakesItsSectorAlong) {
    OBJ_tdst_GameObject *owners[2] = {Box({0, 0, 0}, 1), Box({10, 0, 0}, 1)};
    for (OBJ_tdst_GameObject *o : owners) Create(o);
    OBJ_tdst_GameObject *inFirst = Box({0, 0, 0}, 0.5f), *inSecond = Box({10, 0, 0}, 0.5f);
    for (OBJ_tdst_GameObject *o : {inFirst, inSecond}) AI_UpdateObjectSector(o);
    // No built-in is called here: freeing the owner alone has to remove its sector. The second
    // sector moves to index 0 and inSecond follows it.
    WOR_DetachObject(World, owners[0]);
    OBJ_GameObject_Remove(owners[0]);
    ASSERT_EQ(AI_gi_NumberOfSectors, 1);
    EXPECT_EQ(AI_gapst_SectorOwners[0], owners[1]) << "the last sector moves into the freed index";
    EXPECT_EQ(SectorOf(inFirst), -1);
    EXPECT_EQ(SectorOf(inSecond), 0);
    EXPECT_EQ(SlotOf(inSecond), 0);
    // inFirst overlaps only the place of the removed owner, so a fresh update must find no sector
    // there.
    AI_UpdateObjectSector(inFirst);
    EXPECT_EQ(SectorOf(inFirst), -1) << "no sector for where the removed owner stood";
}

TEST_F(Sectors, occludedAndNoSectorBitsReachTheGroupAndTheSector) {
    // The member stands at 100, well outside the room, so the two ways a bit can arrive stay
    // apart: through the owner's group or through the sector.
    OBJ_tdst_GameObject *member = Box({100, 0, 0}, 0.5f);
    OBJ_tdst_GameObject *owner = GroupOf({member});
    OBJ_tdst_GameObject *room = Box({0, 0, 0}, 3);
    Create(room);
    OBJ_tdst_GameObject *inside = Box({1, 0, 0}, 0.5f);
    AI_UpdateObjectSector(inside);
    // The arguments are the sector and then the state; both the owner's group and the objects of
    // that sector are marked.
    On(owner, [](Builder &l) { l.Int(0).Int(1).Call(15302); });
    EXPECT_TRUE(member->ul_ControlFlags & kOccluded);
    EXPECT_TRUE(inside->ul_ControlFlags & kOccluded);
    On(owner, [](Builder &l) { l.Int(-1).Int(0).Call(15302); });
    EXPECT_FALSE(member->ul_ControlFlags & kOccluded);
    EXPECT_TRUE(inside->ul_ControlFlags & kOccluded) << "sector -1: the group only";
    AI_EvalFunc_OBJOccludedSet_C(owner, 7, 0);
    EXPECT_TRUE(inside->ul_ControlFlags & kOccluded) << "a sector that does not exist is ignored";
    On(owner, [](Builder &l) { l.Call(15353); });
    EXPECT_TRUE(member->ul_ControlFlags & OBJ_C_ControlFlag_NoSectorUpdate);
    EXPECT_FALSE(inside->ul_ControlFlags & OBJ_C_ControlFlag_NoSectorUpdate);
}

TEST_F(Sectors, tablesAreRefusedBeyondTheirSizeWithAScriptError) {
    std::vector<OBJ_tdst_GameObject *> owners;
    for (int i = 0; i < AI_C_MaxSectors; ++i) {
        // The boxes are 2 wide and 10 apart, so they never touch and the objects placed at 1000
        // below all fall into sector 0.
        owners.push_back(Box({1000.0f + 10 * i, 0, 0}, 1));
        ASSERT_EQ(Create(owners.back()), i);
    }
    uint32_t errors = AI_gul_ScriptErrorCount;
    EXPECT_EQ(Create(Self), -1) << "the 51st sector";
    EXPECT_EQ(AI_gul_ScriptErrorCount, errors + 1);
    EXPECT_EQ(AI_gi_NumberOfSectors, AI_C_MaxSectors);

    for (int i = 0; i < AI_C_MaxSectorObjects; ++i) AI_UpdateObjectSector(Box({1000, 0, 0}, 0.1f));
    EXPECT_EQ(AI_gai_SectorObjectCount[0], AI_C_MaxSectorObjects);
    OBJ_tdst_GameObject *extra = Box({1000, 0, 0}, 0.1f);
    // Read again, because the refused sector above has already raised the count.
    errors = AI_gul_ScriptErrorCount;
    AI_UpdateObjectSector(extra);
    EXPECT_EQ(AI_gul_ScriptErrorCount, errors + 1) << "the 101st object";
    EXPECT_EQ(SectorOf(extra), -1);
    EXPECT_EQ(AI_gai_SectorObjectCount[0], AI_C_MaxSectorObjects);
}

class PortalCulling : public Sectors {
protected:
    // Culling works through view 0 of the world, which therefore gets a display of known size and
    // an identity camera. The display belongs to the fixture: TearDown takes it out of the view
    // before destroying it.
    void SetUp() override {
        Sectors::SetUp();
        MATH_InitModule();
        display = Display_Create();
        display->l_Width = 800;
        display->l_Height = 600;
        World->pst_View[0].pst_Display = display;
        Matrix_SetIdentity(&World->pst_View[0].st_CameraMatrix);
    }
    void TearDown() override {
        World->pst_View[0].pst_Display = nullptr;
        Display_Destroy(display);
        Sectors::TearDown();
    }
    // The portal words in the local array, null-terminated.
    void Portals(const std::vector<OBJ_tdst_GameObject *> &portals) {
        // Writes one 32-bit word per portal and a closing 0, so the array needs one element more
        // than there are portals.
        uint32_t *e = Elements();
        for (OBJ_tdst_GameObject *p : portals) *e++ = uint32_t(Word(p));
        *e = 0;
    }
    void Cull(OBJ_tdst_GameObject *owner, int32_t sector) {
        On(owner, [&](Builder &l) {
            Array(l);
            l.Int(0).Int(sector).Call(15352);
        });
    }
    DisplayData *display = nullptr;
};

TEST_F(PortalCulling, candidatesNoPortalShowsAreMarked) {
    // The view camera looks along -y; a portal 10 ahead, 2 across.
    OBJ_tdst_GameObject *portal = Box({0, -10, 0}, 1);
    // Seen from the origin, the portal's near face at 9 with half-size 1 opens to about 3.3 at
    // distance 30. The object on the axis lies within that and the one at 20 far outside.
    OBJ_tdst_GameObject *behindPortal = Box({0, -30, 0}, 0.5f);
    OBJ_tdst_GameObject *offToTheSide = Box({20, -30, 0}, 0.5f);
    OBJ_tdst_GameObject *owner = GroupOf({behindPortal, offToTheSide});
    // Marked beforehand, so that passing needs the culling to clear the bit and not just leave it
    // alone.
    behindPortal->ul_ControlFlags |= kOccluded;

    Portals({portal});
    Cull(owner, -1);
    EXPECT_FALSE(behindPortal->ul_ControlFlags & kOccluded) << "seen through the portal";
    EXPECT_TRUE(offToTheSide->ul_ControlFlags & kOccluded) << "outside the portal's narrowed view";

    portal->ul_ControlFlags |= OBJ_C_ControlFlag_ForceInvisible;
    Cull(owner, -1);
    EXPECT_TRUE(behindPortal->ul_ControlFlags & kOccluded) << "a hidden portal shows nothing: all marked";

    // A portal seen at a grazing angle ends the culling without marking.
    OBJ_tdst_GameObject *grazing = Box({0, -1, 0}, 0.9f);
    // Cleared first, so that finding both still clear shows the culling ended before it marked
    // anything.
    behindPortal->ul_ControlFlags &= ~kOccluded;
    offToTheSide->ul_ControlFlags &= ~kOccluded;
    Portals({grazing});
    Cull(owner, -1);
    EXPECT_FALSE(behindPortal->ul_ControlFlags & kOccluded);
    EXPECT_FALSE(offToTheSide->ul_ControlFlags & kOccluded);

    uint32_t errors = AI_gul_ScriptErrorCount;
    AI_EvalFunc_OBJPortalCull_C(owner, Elements(), 5, -1);
    EXPECT_EQ(AI_gul_ScriptErrorCount, errors + 1) << "a view beyond the world's views";
}

TEST_F(PortalCulling, theFiftyFirstPortalInViewIsRefused) {
    OBJ_tdst_GameObject *owner = GroupOf({Box({0, -30, 0}, 0.5f)});
    std::vector<OBJ_tdst_GameObject *> portals;
    // The portals stand from 10 to 60 ahead on the camera's axis, so all 51 are in view. With the
    // closing 0 they take 52 elements, hence the longer array, and exactly one error is expected.
    for (int i = 0; i < 51; ++i) portals.push_back(Box({0, -10.0f - i, 0}, 1));
    SetArrayLength(60);
    Portals(portals);
    uint32_t errors = AI_gul_ScriptErrorCount;
    Cull(owner, -1);
    EXPECT_EQ(AI_gul_ScriptErrorCount, errors + 1);
}

} // namespace

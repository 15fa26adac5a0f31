// World built-ins on worlds of the world table: the fixture's world and two
// more, with the fixture's world current.
#include <gtest/gtest.h>

#include <cstring>

#include "ai/AIerror.h"
#include "ai/ai.h"
#include "ai/builtins/AIworld_builtins.h"
#include "base/memory/address32.h"
#include "collision_script_fixture.h"
#include "engine/OBJects/OBJBoundingvolume.h"
#include "engine/WORld/WORframe.h"
#include "engine/WORld/WORportal.h"
#include "engine/WORld/WORworld.h"
#include "engine/world.h"
#include "graphics/display.h"

namespace {


// Swaps in a world table holding just three worlds for each test and puts the former table back
// afterwards. The fixture's world and "third" are added active and "other" inactive, so the tests
// can tell a flag set by a call from one that was there before.
class WorldBuiltIns : public CollisionScript {
protected:
    void SetUp() override {
        CollisionScript::SetUp();
        // The whole table is copied out and emptied first, so the three indexes stored below
        // belong to this test's own entries.
        saved = WOR_gst_Universe;
        WOR_gst_Universe = {};
        other = WOR_World_Create("other", 8, true);
        third = WOR_World_Create("third", 8, true);
        mine = WOR_Universe_Add(World, true);
        first = WOR_Universe_Add(other, false);
        second = WOR_Universe_Add(third, true);
        WOR_gpst_ViewWorld = nullptr;
    }
    void TearDown() override {
        // The former table goes back before the two extra worlds are destroyed, so the live table
        // no longer names them when they go.
        WOR_gst_Universe = saved;
        WOR_gpst_ViewWorld = nullptr;
        // A global that the reinit test leaves at 1; it is cleared so that the request does not
        // reach the next test.
        ENG_gi_ResetRequest = 0;
        WOR_World_Destroy(other);
        WOR_World_Destroy(third);
        CollisionScript::TearDown();
    }
    // Passing false for resets means the called object must still be Self after the run. IntOn
    // also wants exactly one value on the stack, so a built-in that pushes nothing fails here.
    int32_t PlainInt(const std::function<void(Builder &)> &build) { return IntOn(Self, build, false); }
    void Plain(const std::function<void(Builder &)> &build) { On(Self, build, false); }
    // An object whose bounding volume is marked as a sphere, with three zeros and then 2 as its
    // floats. The portal tests use it as the door.
    OBJ_tdst_GameObject *Ball() {
        OBJ_tdst_GameObject *o = ScriptObject(Instance());
        const float bv[4] = {0, 0, 0, 2.0f};
        std::memcpy(o->pst_BV, bv, sizeof bv);
        OBJ_BV_SetMarker(o->pst_BV, OBJ_C_BV_Sphere);
        return o;
    }

    WOR_tdst_WorldTable saved{};
    WOR_tdst_World *other = nullptr, *third = nullptr;
    int mine = -1, first = -1, second = -1;
};

TEST_F(WorldBuiltIns, activatingPicksTheDisplayWorldAndDeactivatingKeepsIt) {
    // This entry was added inactive and the view world starts null, so both checks below see the
    // effect of this call.
    Plain([&](Builder &l) { l.Int(first).Call(8001); });
    EXPECT_TRUE(WOR_gst_Universe.ast_Entries[first].ul_Flags & WOR_C_EntryActive);
    EXPECT_EQ(WOR_gpst_ViewWorld, other) << "itself the first active world from its index";
    Plain([&](Builder &l) { l.Int(first).Call(8002); });
    EXPECT_FALSE(WOR_gst_Universe.ast_Entries[first].ul_Flags & WOR_C_EntryActive);
    EXPECT_EQ(WOR_gpst_ViewWorld, other) << "stays displayed";
    // Level 0 shows that the index was taken and nothing was pushed.
    EXPECT_EQ(AI_gi_StackLevel, 0);

    // One index past the entries and one negative, each through a different built-in. Each refused
    // call counts one error, hence the 2, and the view world is left alone.
    const uint32_t errors = AI_gul_ScriptErrorCount;
    Plain([](Builder &l) { l.Int(40).Call(8001); });
    Plain([](Builder &l) { l.Int(-1).Call(8002); });
    EXPECT_EQ(AI_gul_ScriptErrorCount, errors + 2) << "indexes beyond the table";
    EXPECT_EQ(WOR_gpst_ViewWorld, other);
}

TEST_F(WorldBuiltIns, indexesObjectsAndWorldWords) {
    EXPECT_EQ(PlainInt([](Builder &l) { l.Call(8012); }), mine);
    // This world is made current without being added to the table, so the call has no index to
    // give and answers with the table's end.
    WOR_gpst_CurrentWorld = WOR_World_Create("loose", 4, false);
    EXPECT_EQ(PlainInt([](Builder &l) { l.Call(8012); }), WOR_gst_Universe.i_End) << "not in the table";
    WOR_World_Destroy(WOR_gpst_CurrentWorld);
    // Put back at once: the built-ins further down have to find the fixture's world current, not
    // the one just destroyed.
    WOR_gpst_CurrentWorld = World;

    OBJ_tdst_GameObject *o = ScriptObject(Instance());
    // The object created just above sits in the last pair of the table, so slots - 1 must find it
    // and slots is the first index past the end.
    const int32_t slots = int32_t(PtrTable_EndPair(&World->st_AllWorldObjects) - PtrTable_FirstPair(&World->st_AllWorldObjects));
    EXPECT_EQ(PlainInt([&](Builder &l) { l.Int(mine).Int(slots - 1).Call(8003); }), Word(o));
    EXPECT_EQ(StackRow(), AI_C_Row_Int) << "an object word pushed as an integer";
    const uint32_t errors = AI_gul_ScriptErrorCount;
    // A slot past the end of a real world, then a world index with no world. Both still push a 0,
    // which keeps the stack balanced for the script, and both count an error.
    EXPECT_EQ(PlainInt([&](Builder &l) { l.Int(mine).Int(slots).Call(8003); }), 0);
    EXPECT_EQ(PlainInt([&](Builder &l) { l.Int(63).Int(0).Call(8003); }), 0);
    EXPECT_EQ(AI_gul_ScriptErrorCount, errors + 2);

    // Written and read back through a world that is not the current one, so the index has to be
    // what selects it.
    Plain([&](Builder &l) { l.Int(second).Int(0x1234).Call(8015); });
    EXPECT_EQ(PlainInt([&](Builder &l) { l.Int(second).Call(8016); }), 0x1234);

    // For 8005 and 8024 just the stack is checked: a forgotten argument would leave the level at 1
    // or 2.
    Plain([](Builder &l) { l.Int(1).Float(2.0f).Call(8005); });
    EXPECT_EQ(AI_gi_StackLevel, 0);
    Plain([](Builder &l) { l.Int(1).Int(2).Call(8024); });
    EXPECT_EQ(AI_gi_StackLevel, 0);

    // The key is reached through main actor 0, so the object has to be in that slot; with the slot
    // empty the answer is 0.
    AI_gpst_MainActors[0] = o;
    World->ul_WorldKey = 0x3C000001;
    EXPECT_EQ(PlainInt([](Builder &l) { l.Call(8031); }), 0x3C000001);
    AI_gpst_MainActors[0] = nullptr;
    EXPECT_EQ(PlainInt([](Builder &l) { l.Call(8031); }), 0);
}

TEST_F(WorldBuiltIns, reinitRequestsTheResetAndEndsTheRun) {
    AI_tdst_Instance *instance = Instance();
    OBJ_tdst_GameObject *me = ScriptObject(instance);
    Builder list;
    // The nodes after the call work on the integer variable at offset 0. If the run went on past
    // 8009, that word would no longer be 0.
    list.Call(8009).Var(kInt, 0).Keyword(2203);
    // RunAsTrack is used because it hands back what AI_RunFunction returned, which here is a code
    // and not a node to resume from.
    EXPECT_EQ(RunAsTrack(instance, me, list), AI_Code(AI_C_Code_Destroyed));
    EXPECT_EQ(ENG_gi_ResetRequest, 1);
    int32_t counted;
    std::memcpy(&counted, instance->pc_VarsBuffer, 4);
    EXPECT_EQ(counted, 0) << "nothing more this frame";
}

TEST_F(WorldBuiltIns, disablingSkipsBarredObjectsAndEnablingTakesEveryMatch) {
    // Two objects carry the identity flag the calls ask for and a third does not. Of the two, the
    // one with the KeepInLists flag must be passed over by the disabling call.
    OBJ_tdst_GameObject *plain = ScriptObject(Instance(), OBJ_C_IdentityFlag_Anims);
    OBJ_tdst_GameObject *kept = ScriptObject(Instance(), OBJ_C_IdentityFlag_Anims);
    kept->ul_ControlFlags |= OBJ_C_ControlFlag_KeepInLists;
    OBJ_tdst_GameObject *unmatched = ScriptObject(Instance());
    // Cleared before each call so that the 1 found afterwards was set by that call.
    World->i_BroadPhaseRebuild = 0;
    Plain([&](Builder &l) { l.Int(mine).Int(OBJ_C_IdentityFlag_Anims).Call(8010); });
    EXPECT_EQ(plain->ul_ControlFlags & (kListed | kOutOfLists), kOutOfLists);
    EXPECT_EQ(kept->ul_ControlFlags & (kListed | kOutOfLists), kListed);
    EXPECT_EQ(unmatched->ul_ControlFlags & (kListed | kOutOfLists), kListed);
    EXPECT_EQ(World->i_BroadPhaseRebuild, 1);

    // The object now has both the listed and the out-of-lists flag. Ending with the listed flag
    // alone shows that enabling clears the other one and does not skip objects barred from
    // disabling.
    kept->ul_ControlFlags |= kOutOfLists; // left alone by 8010, still matched by 8011
    World->i_BroadPhaseRebuild = 0;
    Plain([&](Builder &l) { l.Int(mine).Int(OBJ_C_IdentityFlag_Anims).Call(8011); });
    for (OBJ_tdst_GameObject *o : {plain, kept}) EXPECT_EQ(o->ul_ControlFlags & (kListed | kOutOfLists), kListed);
    EXPECT_EQ(World->i_BroadPhaseRebuild, 1);

    // The pause switches every object of world 0 off and on.
    AI_EvalFunc_WORObjectsDisable_C(mine, -1);
    // With -1 as the mask, even the object that lacks the animation flag is taken.
    EXPECT_TRUE(unmatched->ul_ControlFlags & kOutOfLists);
    AI_EvalFunc_WORObjectsEnable_C(mine, -1);
    EXPECT_EQ(unmatched->ul_ControlFlags & (kListed | kOutOfLists), kListed);
}

TEST_F(WorldBuiltIns, portalsAreAddedOnceAndRemovedWhenPresent) {
    OBJ_tdst_GameObject *door = Ball();
    OBJ_tdst_GameObject *told = ScriptObject(Instance());
    // A two-element array: the first names a real object, the second holds the empty object word.
    SetArrayLength(2);
    Elements()[0] = uint32_t(Word(told));
    Elements()[1] = 0xFFFFFFFF;
    // Calls the built-in with the door as the called object. On keeps its default here, so the
    // called pair must be back to the current pair after the call.
    auto add = [&](int32_t a, int32_t count) {
        On(door, [&](Builder &l) {
            l.Int(a).Int(7);
            Array(l);
            l.Int(count).Int(9).Call(8026);
        });
    };
    add(5, 2);
    ASSERT_EQ(World->ul_NbPortals, 1u);
    const WOR_tdst_Portal *portal = World->dpst_Portals[0];
    EXPECT_EQ(portal->i_WorldKey, 5);
    EXPECT_EQ(portal->i_NbObjects, 2);
    EXPECT_EQ(portal->dpst_Objects[0], told);
    EXPECT_EQ(portal->dpst_Objects[1], nullptr) << "the empty object word names no object";
    // A second call for the same object adds nothing and changes nothing: the count stays 1 and
    // the key stays 5, not 6.
    add(6, 1);
    ASSERT_EQ(World->ul_NbPortals, 1u) << "the first portal stays";
    EXPECT_EQ(World->dpst_Portals[0]->i_WorldKey, 5);

    // Removing from an object without a portal must leave the door's portal in place.
    OBJ_tdst_GameObject *without = ScriptObject(Instance());
    On(without, [](Builder &l) { l.Call(8030); });
    EXPECT_EQ(World->ul_NbPortals, 1u);
    On(door, [](Builder &l) { l.Call(8030); });
    EXPECT_EQ(World->ul_NbPortals, 0u);

    const uint32_t errors = AI_gul_ScriptErrorCount;
    // The array holds 2 elements, so 5000 is refused. The door's portal is already gone by now, so
    // the count staying 0 comes from the refusal and not from the rule of one portal per object.
    add(5, 5000);
    EXPECT_EQ(AI_gul_ScriptErrorCount, errors + 1) << "a count beyond the array";
    EXPECT_EQ(World->ul_NbPortals, 0u);
}

TEST_F(WorldBuiltIns, keysAddressesAndTheEffectStrength) {
    // PlainInt reads the raw word whatever its type, so the type row is checked separately: an
    // unknown key gives -1 in an object cell.
    EXPECT_EQ(PlainInt([](Builder &l) { l.Int(0x7EADBEEF).Call(8025); }), -1);
    EXPECT_EQ(StackRow(), AI_C_Row_Object);
    const uint32_t errors = AI_gul_ScriptErrorCount;
    EXPECT_EQ(PlainInt([](Builder &l) { l.Int(0x7EADBEEF).Call(8006); }), -1) << "the archive lacks the key";
    EXPECT_EQ(AI_gul_ScriptErrorCount, errors + 1);

    // Without a display, setting the strength must do nothing and reading it must give 0.
    DisplayData *saved = GFX_gpst_CurrentDisplay;
    GFX_gpst_CurrentDisplay = nullptr;
    Plain([](Builder &l) { l.Float(0.5f).Call(8028); });
    On(Self, [](Builder &l) { l.Call(8029); }, false);
    EXPECT_FLOAT_EQ(StackFloat(), 0.0f);
    DisplayData display{};
    GFX_gpst_CurrentDisplay = &display;
    Plain([](Builder &l) { l.Float(0.5f).Call(8028); });
    EXPECT_FLOAT_EQ(display.f_EffectStrength, 0.5f);
    On(Self, [](Builder &l) { l.Call(8029); }, false);
    EXPECT_FLOAT_EQ(StackFloat(), 0.5f);
    // The display above is a local of this test, so the global has to stop pointing at it before
    // the test returns.
    GFX_gpst_CurrentDisplay = saved;
}

} // namespace

namespace {

using WorldBuiltInsDeath = WorldBuiltIns;

// Calls the built-in directly, with the function level raised to look like a call from inside a
// script function. The exit happens in a child process that inherits both settings, so the parent
// has to undo them itself.
TEST_F(WorldBuiltInsDeath, reinitInsideACalledFunctionEndsTheGame) {
    setenv("VANTOR_MSGBOX_ANSWERS", "ok", 1);
    AI_gi_FunctionStackLevel = 1;
    EXPECT_EXIT(AI_EvalFunc_WORReinit(nullptr), ::testing::ExitedWithCode(255),
                "The function \\[WORReinit\\] cannot be use inside a function");
    AI_gi_FunctionStackLevel = 0;
    unsetenv("VANTOR_MSGBOX_ANSWERS");
}

} // namespace

namespace {

TEST_F(WorldBuiltIns, theHeroPutElsewhereCrossesNoPortal) {
    OBJ_tdst_GameObject *door = Ball();
    AI_EvalFunc_AddPortal_C(door, 5, 6, nullptr, 0, 0);
    OBJ_tdst_GameObject *hero = ScriptObject(Instance());
    // One unit from the door, within the 2 of its sphere, so the crossing check below records the
    // portal.
    hero->pst_Matrices->T = {0, -1, 0};
    AI_gpst_MainActors[0] = hero;
    WOR_PortalCrossing(hero, 0);
    ASSERT_NE(WOR_GetCrossedPortal(), nullptr) << "in the portal's range, not through it";
    On(hero, [this](Builder &l) {
        // The new place is 1.5 from the door, still less than the sphere's 2. The recorded portal
        // is therefore dropped because the hero was put there, not because it went out of range.
        Vector(l, {0, -1.5f, 0});
        l.Call(8102);
    });
    EXPECT_EQ(WOR_GetCrossedPortal(), nullptr);
    AI_gpst_MainActors[0] = nullptr;
}

} // namespace

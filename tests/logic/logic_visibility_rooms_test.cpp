// The room visibility scripts, the door, the distance step and the small
// level models in the level-event scene, view 0 looking along -y from the
// camera object at the origin.
#include <gtest/gtest.h>

#include "GlobalLayout.h"
#include "GlobalStateLayout.h"
#include "LevelEvent_0E001088Layout.h"
#include "VisibilityDoorLayout.h"
#include "VisibilityRoomLayout.h"
#include "ai/AIcompiled.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIrooms.h"
#include "engine/OBJects/OBJrooms.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORstruct.h"
#include "engine/WORld/WORview.h"
#include "logic/shared/AIModel.h"
#include "logic/story/VisibilityRooms.h"
#include "support/level_event_scene.h"

namespace {

using R = SlotsVisibilityRoom;
using D = SlotsVisibilityDoor;

// Writes the box twice, as minimum then maximum, into entries 0 to 5 and again into 6 to 11, so
// both halves of the array agree. A half size of 2 gives -2, -2, -2, 2, 2, 2.
void Half(OBJ_tdst_GameObject *object, const MATH_tdst_Vector &half) {
    const float bv[6] = {-half.x, -half.y, -half.z, half.x, half.y, half.z};
    for (int i = 0; i < 6; ++i) object->pst_BV[i] = object->pst_BV[i + 6] = bv[i];
}

// Tests the flag the room scripts set on a room's content. The doors below hide their content with
// ForceInvisible instead.
bool Culled(OBJ_tdst_GameObject *object) { return object->ul_ControlFlags & AI_C_RoomCulledFlag; }

// Tests build rooms, fill their lists and limits, register them with Start and then step them with
// RoomFrame. The room scripts are run by key through RunOnce, so a test decides exactly when each
// one runs. The rooms vector fixes both the order of registration and the order within a frame,
// and results are read from the flags of each room's content.
class VisibilityRooms : public LevelEventScene {
protected:
    void SetUp() override {
        LevelEventScene::SetUp();
        // The registry outlives a single test, so it is emptied first; indices then start at 0.
        OBJ_Room_Clear();
        Half(camera, {0.1f, 0.1f, 0.1f});
        ShowView();
    }
    void TearDown() override {
        // Emptied before the scene goes, so that the registry keeps no pointers to its objects.
        OBJ_Room_Clear();
        LevelEventScene::TearDown();
    }
    // A room of 4 m around the position whose content is one object there.
    OBJ_tdst_GameObject *Room(const MATH_tdst_Vector &at) {
        OBJ_tdst_GameObject *room = ModelObject<R>(0);
        Place(room, at);
        // Half sizes, so the room is 4 m wide: around the origin it spans -2 to 2 on each axis.
        Half(room, {2.0f, 2.0f, 2.0f});
        OBJ_tdst_GameObject *content = Box(at, {0.5f, 0.5f, 0.5f});
        // The room reaches its content through the group's owner, and culling acts on the group's
        // members, not on the room object.
        R::mo_GroupOwner(Vars(room)) = AIModel_Ref(Group({content}));
        m_content[room] = content;
        // The order of creation becomes the order of registration in Start.
        rooms.push_back(room);
        return room;
    }
    OBJ_tdst_GameObject *Content(OBJ_tdst_GameObject *room) { return m_content[room]; }
    OBJ_tdst_GameObject *Portal(const MATH_tdst_Vector &at) { return Box(at, {0.5f, 0.5f, 0.5f}); }
    // Fills one of a room's reference lists from entry 0. Entries beyond those given keep their
    // old value, so a list is emptied by passing nullptr for the entry.
    static void List(OBJ_tdst_GameObject *room, uint32_t &(*list)(const AI_tdst_Instance *, int32_t),
                     std::initializer_list<OBJ_tdst_GameObject *> objects) {
        int32_t i = 0;
        for (OBJ_tdst_GameObject *object : objects) list(Vars(room), i++) = AIModel_Ref(object);
    }
    void Start() {
        for (OBJ_tdst_GameObject *room : rooms) RunOnce(room, VisibilityRoom_C_StartKey);
    }
    // One frame: every room's current-room track, then every room's visibility track.
    void RoomFrame() {
        // Two full passes are needed because a room's visibility depends on which room is current.
        // In a single pass, an early room would be judged before a later one had claimed or
        // cleared that word.
        for (OBJ_tdst_GameObject *room : rooms) RunOnce(room, VisibilityRoom_C_CurrentRoomKey);
        for (OBJ_tdst_GameObject *room : rooms) RunOnce(room, VisibilityRoom_C_VisibilityKey);
    }
    // The raw reference word; 0 means that the camera is in no room.
    uint32_t CurrentRoom() const { return SlotsGlobal::mo_CurrentRoom(Vars(global)); }

    std::vector<OBJ_tdst_GameObject *> rooms;

private:
    std::map<OBJ_tdst_GameObject *, OBJ_tdst_GameObject *> m_content;
};

TEST_F(VisibilityRooms, roomsRegisterAtStartAndMarkTheirGroup) {
    OBJ_tdst_GameObject *a = Room({0, 0, 0});
    OBJ_tdst_GameObject *b = Room({0, -10, 0});
    OBJ_tdst_GameObject *loose = ModelObject<R>(0);
    // Added by hand because it was not made by Room and so has no group.
    rooms.push_back(loose);
    Start();
    EXPECT_EQ(R::mi_RoomIndex(Vars(a)), 0);
    EXPECT_EQ(R::mi_RoomIndex(Vars(b)), 1);
    // The loose room shows index 0 just as room a does, so the index alone does not prove
    // registration; the count of 2 does.
    EXPECT_EQ(R::mi_RoomIndex(Vars(loose)), 0) << "a room without a group owner does not register";
    EXPECT_EQ(OBJ_Room_Count(), 2);
    EXPECT_TRUE(Content(a)->ul_ControlFlags & AI_C_RoomGroupFlag);
    EXPECT_FALSE(a->ul_ControlFlags & AI_C_RoomGroupFlag) << "the owner is no member";

    RunOnce(a, VisibilityRoom_C_EndKey);
    EXPECT_EQ(OBJ_Room_Count(), 1);
    // Removal moves the last entry into the gap: the list a, b becomes b alone at index 0.
    EXPECT_EQ(OBJ_Room_Get(0), b) << "the last entry takes the freed place";
    // Ending a again must not remove b, which now holds the index that a had.
    RunOnce(a, VisibilityRoom_C_EndKey);
    EXPECT_EQ(OBJ_Room_Count(), 1) << "a room not registered changes nothing";
}

// Registering returns the entry's index, or -1 when there is no room left or the flag is 0.
TEST_F(VisibilityRooms, aFullRegistryAnswersMinusOne) {
    std::vector<OBJ_tdst_GameObject *> objects;
    for (int32_t i = 0; i < OBJ_C_RoomRegistrySize; ++i) {
        objects.push_back(Box({0, 0, 0}, {1, 1, 1}));
        ASSERT_EQ(AI_EvalFunc_OBJRoomRegister_C(objects.back(), 1), i);
    }
    EXPECT_EQ(AI_EvalFunc_OBJRoomRegister_C(Box({0, 0, 0}, {1, 1, 1}), 1), -1);
    // The search for an existing entry wins over the full check, so a known room gets its index 3
    // even with no place free.
    EXPECT_EQ(AI_EvalFunc_OBJRoomRegister_C(objects[3], 1), 3) << "a registered room keeps its entry";
    EXPECT_EQ(AI_EvalFunc_OBJRoomRegister_C(Box({0, 0, 0}, {1, 1, 1}), 0), -1) << "flag 0";
}

// The camera looks along -y from a. The portal at y 3 lies behind it and the one at y -3 ahead, so
// b, reached through the first, is culled and c, reached through the second, is shown.
TEST_F(VisibilityRooms, aRoomWhoseSharedPortalIsOutsideTheViewIsCulled) {
    // The camera stands in a; b shares a's portal behind the camera, c the one ahead.
    OBJ_tdst_GameObject *a = Room({0, 0, 0});
    OBJ_tdst_GameObject *b = Room({0, 10, 0});
    OBJ_tdst_GameObject *c = Room({0, -10, 0});
    OBJ_tdst_GameObject *behind = Portal({0, 3, 0}), *ahead = Portal({0, -3, 0});
    // Room a holds one portal in each of its two lists, so both lists have to be searched for a
    // match with a neighbour.
    List(a, R::ao_Portals, {behind});
    List(a, R::ao_SharedPortals, {ahead});
    List(b, R::ao_Portals, {behind});
    List(c, R::ao_Portals, {ahead});
    R::mi_FineCull(Vars(c)) = 1;
    Start();
    RoomFrame();
    EXPECT_EQ(AIModel_ResolveRef(CurrentRoom()), a);
    EXPECT_FALSE(Culled(Content(a)));
    EXPECT_TRUE(Culled(Content(b))) << "its only shared portal lies outside view 0";
    EXPECT_FALSE(Culled(Content(c))) << "seen through the portal ahead";
    // The hide count must be back at 0 after each frame, or the reasons of one frame would carry
    // into the next.
    for (OBJ_tdst_GameObject *room : rooms) EXPECT_EQ(R::mi_HideCount(Vars(room)), 0) << "counts start again";

    // A hidden portal is passed over as well; the fine cull then culls c's
    // content that lies outside the view.
    ahead->ul_ControlFlags |= OBJ_C_ControlFlag_ForceInvisible;
    RoomFrame();
    EXPECT_TRUE(Culled(Content(c)));
    ahead->ul_ControlFlags &= ~OBJ_C_ControlFlag_ForceInvisible;
    // The content moves behind the camera while the room and its portal stay ahead. The portal
    // test now passes, so what culls the content is the fine cull.
    Place(Content(c), {0, 10, 0});
    RoomFrame();
    EXPECT_TRUE(Culled(Content(c))) << "the portal is seen, the content behind the camera is not";
}

TEST_F(VisibilityRooms, aRoomWithoutPortalsIsHiddenOnlyByTheCurrentRoomsList) {
    OBJ_tdst_GameObject *a = Room({0, 0, 0});
    // At 40 m behind the camera the room is still shown: with no portal and no distance limit,
    // nothing gives a reason to hide it.
    OBJ_tdst_GameObject *free = Room({0, 40, 0}); // behind the camera, far away
    Start();
    RoomFrame();
    EXPECT_FALSE(Culled(Content(free)));
    // Filled after Start and effective in the next frame, so the list is read while running and
    // not just at registration.
    List(a, R::ao_HiddenRooms, {free});
    RoomFrame();
    EXPECT_TRUE(Culled(Content(free)));
    // The camera leaves a: a clears Global's word and hides nothing any more.
    Place(camera, {0, -20, 0});
    // At y -20 the camera is outside both rooms, which span -2 to 2 and 38 to 42.
    RoomFrame();
    EXPECT_EQ(CurrentRoom(), 0u);
    EXPECT_FALSE(Culled(Content(free)));
    // A room clears only its own word.
    OBJ_tdst_GameObject *other = Box({0, 0, 0}, {1, 1, 1});
    // The word now names an object that is not one of the rooms. With the camera still outside,
    // the rooms must leave it alone, since each clears the word just when it names that room
    // itself.
    SlotsGlobal::mo_CurrentRoom(Vars(global)) = AIModel_Ref(other);
    RoomFrame();
    EXPECT_EQ(AIModel_ResolveRef(CurrentRoom()), other);
}

// Room b has two reasons to be hidden, an unseen portal and a distance of 10 m against a limit of
// 5. The forced list of the current room overrides both.
TEST_F(VisibilityRooms, theCurrentRoomForcesListedRoomsShownForOneFrame) {
    OBJ_tdst_GameObject *a = Room({0, 0, 0});
    OBJ_tdst_GameObject *b = Room({0, 10, 0});
    OBJ_tdst_GameObject *behind = Portal({0, 3, 0});
    List(b, R::ao_Portals, {behind});
    List(a, R::ao_ForcedRooms, {b});
    R::mf_MaxDistance(Vars(b)) = 5.0f;
    Start();
    RoomFrame();
    EXPECT_FALSE(Culled(Content(b))) << "forced, though far and its portal unseen";
    // The mark is used up within the frame, so the current room has to set it again each time.
    EXPECT_EQ(R::mi_Forced(Vars(b)), 0) << "the mark lives one frame";
    // Overwrites entry 0 with nothing; b then falls back to its ordinary reasons and disappears.
    List(a, R::ao_ForcedRooms, {nullptr});
    RoomFrame();
    EXPECT_TRUE(Culled(Content(b)));
}

// The room has no portals, so distance alone decides. The camera is first 4 m from its centre,
// then 8 m, against a limit of 5, and looks towards the room both times.
TEST_F(VisibilityRooms, theDistanceLimitHidesAFarRoom) {
    OBJ_tdst_GameObject *near = Room({0, -4, 0});
    R::mf_MaxDistance(Vars(near)) = 5.0f;
    Start();
    RoomFrame();
    EXPECT_FALSE(Culled(Content(near)));
    Place(camera, {0, 4, 0});
    RoomFrame();
    EXPECT_TRUE(Culled(Content(near)));
}

// One door owns a group with a single member and watches one zone, which spans -1 to 1 around the
// origin. The door remembers whether the hero was inside and acts when he leaves: the side he
// leaves on shows or hides the group.
class VisibilityDoors : public LevelEventScene {
protected:
    void SetUp() override {
        LevelEventScene::SetUp();
        door = ModelObject<D>(0);
        content = Box({0, 0, 0}, {0.5f, 0.5f, 0.5f});
        Group({content}, door);
        zone = Box({0, 0, 0}, {1, 1, 1});
        // The zone's sight (its negated second axis) points along +x.
        MATH_tdst_Matrix &m = zone->pst_Matrices[0];
        m.Ix = 0, m.Iy = 1, m.Iz = 0;
        // The second axis is (-1, 0, 0); negated it gives the sight along +x.
        m.Jx = -1, m.Jy = 0, m.Jz = 0;
        m.Kx = 0, m.Ky = 0, m.Kz = 1;
        // The type bits must say that the matrix carries a rotation, to match the axes written
        // above.
        m.lType |= MATH_Ci_Rotation;
        D::mi_ZoneCount(Vars(door)) = 1;
        D::ao_Zones(Vars(door), 0) = AIModel_Ref(zone);
    }
    bool Hidden() const { return content->ul_ControlFlags & OBJ_C_ControlFlag_ForceInvisible; }
    // One step moves the hero and runs the exit track once. The door keeps its state between
    // steps, so their order matters.
    void Step(const MATH_tdst_Vector &at) {
        Place(hero, at);
        RunOnce(door, VisibilityDoor_C_ExitSideKey);
    }
    OBJ_tdst_GameObject *door = nullptr, *content = nullptr, *zone = nullptr;
};

TEST_F(VisibilityDoors, theSideOfLeavingDecides) {
    Step({0.5f, 0, 0});
    EXPECT_FALSE(Hidden());
    Step({0.2f, 0, 0});
    EXPECT_FALSE(Hidden()) << "inside: nothing changes";
    Step({-3, 0, 0});
    EXPECT_TRUE(Hidden()) << "left against the sight";
    Step({-4, 0, 0});
    EXPECT_TRUE(Hidden()) << "outside: nothing changes";
    // Going back inside is required before the next exit, since moving about outside changes
    // nothing.
    Step({0, 0, 0});
    Step({3, 0, 0});
    EXPECT_FALSE(Hidden()) << "left towards the sight";
}

TEST_F(VisibilityDoors, theStartShowsByItsStartFlagAndWatchesTheExits) {
    // Without collision shapes no zone holds the hero: slot 25 decides.
    for (int32_t shown : {0, 1}) {
        OBJ_tdst_GameObject *started = NativeObject({VisibilityDoor_StartTrack}, Vars(door)->pst_Model);
        OBJ_tdst_GameObject *member = Box({0, 0, 0}, {0.5f, 0.5f, 0.5f});
        Group({member}, started);
        // The member starts in the opposite state to the one expected, so in both cases the start
        // track has to change it.
        member->ul_ControlFlags |= shown ? OBJ_C_ControlFlag_ForceInvisible : 0u;
        D::mi_ShownAtStart(Vars(started)) = shown;
        // Several frames give the start track time to run and to hand over to the exit-side track.
        for (int i = 0; i < 5; ++i) Frame();
        EXPECT_EQ(bool(member->ul_ControlFlags & OBJ_C_ControlFlag_ForceInvisible), shown == 0) << shown;
        EXPECT_EQ(Vars(started)->apst_TrackFunction[0]->pfn_Native, VisibilityDoor_ExitSideTrack)
            << "now the exit-side track";
    }
}

// A count of 1000 is cut to 20 and traced. The zone in entry 0 is still examined, so the hero is
// found inside.
TEST_F(VisibilityDoors, moreThanTwentyZonesAreHeldToTwenty) {
    D::mi_ZoneCount(Vars(door)) = 1000;
    const uint32_t traces = AIModel_gul_TraceCount;
    Step({0.5f, 0, 0});
    EXPECT_EQ(D::mi_WasInside(Vars(door)), 1);
    EXPECT_GT(AIModel_gul_TraceCount, traces);
}

using Levels = LevelEventScene;

// The level is the number of thresholds passed minus one. With 5 and 10, a distance of 3 gives -1,
// 7 gives 0 and 12 gives 1.
TEST_F(Levels, theDistanceStepGivesOneLevelPerThresholdPassed) {
    using S = SlotsLevelEvent_0E001088;
    OBJ_tdst_GameObject *step = ModelObject<S>(0);
    S::mi_ElementCount(Vars(step)) = 2;
    S::af_Thresholds(Vars(step), 0) = 5.0f;
    S::af_Thresholds(Vars(step), 1) = 10.0f;
    const struct {
        float distance;
        int32_t level;
    } cases[] = {{3.0f, -1}, {7.0f, 0}, {12.0f, 1}};
    for (const auto &c : cases) {
        // The camera stays at the origin, so the object's offset along -y is the distance.
        Place(step, {0, -c.distance, 0});
        RunOnce(step, LevelEvent_0E001088_C_Key);
        EXPECT_EQ(S::mi_Level(Vars(step)), c.level) << c.distance;
    }
    // Two thresholds cannot produce 7, so the value shows whether the script wrote a level at all.
    S::mi_Level(Vars(step)) = 7;
    World->pst_View[0].pst_Father = nullptr;
    RunOnce(step, LevelEvent_0E001088_C_Key);
    EXPECT_EQ(S::mi_Level(Vars(step)), 7) << "no view-0 object: nothing";
}

TEST_F(Levels, theTinyModelsSetTheirGlobalWordsAndTheDrainEmptiesTheList) {
    for (uint32_t key : {LevelEvent_32019B5E_C_GlobalBitKey, LevelEvent_32011B10_C_Key}) {
        // Bit 4 is set beforehand to show that the script adds bit 0 and keeps the rest: 0x10
        // becomes 0x11. It is reset for each key, or the second would find the bit already set.
        SlotsGlobal::mi_FlagMask(Vars(global)) = 0x10;
        RunOnce(global, key);
        EXPECT_EQ(SlotsGlobal::mi_FlagMask(Vars(global)), 0x11) << std::hex << key;
    }
    RunOnce(global, LevelEvent_8A000707_C_Key);
    EXPECT_EQ(SlotsGlobalState::mi_StateVoiceNumber(Vars(globalState)), 8);
    OBJ_tdst_GameObject *drain = Box({0, 0, 0}, {1, 1, 1});
    // Two messages of different ids are queued, so the drain must empty the list in one run,
    // whatever the messages are.
    Inject(drain, 2, 350, 1);
    Inject(drain, 7, 1);
    RunOnce(drain, LevelEvent_32019B5E_C_DrainKey);
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(drain), 0);
}

} // namespace

// Portal zones and the portal manager: payloads, registration, removal and
// renumbering, the manager's limits, the cull of the worlds seen through a
// room's portals, and the world lists' life.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORdisplay.h"
#include "engine/WORld/WORrender.h"
#include "engine/WORld/WORsuperworld.h"
#include "engine/WORld/WORworld.h"
#include "engine/collision/GEOfrustum.h"
#include "engine/modifiers/MDFportal.h"
#include "sdk/BIGfiles/BIGio.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "support/log_capture.h"
#include "tests/engine/modifiers/mdf_fixture.h"
#include "tools/datakit/portalzone_writer.h"

namespace mdf_portal_test {

using namespace mdftest;
using datakit::ByteOrder;
using datakit::PortalZoneFields;

constexpr uint32_t kHome = 0x3D000100, kOther = 0x3D000200, kThird = 0x3D000300;
// The tests read this control bit as the cull's mark: set on an object it hides, clear on one it
// shows.
constexpr uint32_t kCulled = OBJ_C_ControlFlag_ShownByReset;
constexpr uint32_t kVisual = OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu;

// Three worlds to stand behind rooms and portals, plus one that holds the display list the cull
// works on. A cull test builds its zones, calls Bind to tie their handles to the worlds, fills
// these with Thing and then calls Cull. The manager is a global, so the destructor empties it, and
// does so before the worlds its handles lead to are destroyed.
struct PortalZones : ModifierTest {
    PortalZones() {
        home = NewWorld("home", false);
        other = NewWorld("other", false);
        third = NewWorld("third", false);
        drawn = NewWorld("drawn", true);
        // The display camera from its default, moved to the origin: it looks along +y with a 90-degree view.
        display->st_Camera.st_Matrix.T = {0.0f, 0.0f, 0.0f};
        Aim();
    }
    ~PortalZones() override {
        PortalMgr_Reset();
        for (WOR_tdst_World *w : {drawn, home, other, third}) WOR_World_Destroy(w);
    }
    WOR_tdst_World *NewWorld(const char *name, bool full) {
        WOR_tdst_World *w = WOR_World_Create(name, 16, full);
        WOR_Universe_Add(w, false);
        return w;
    }
    void Aim() {
        // The frustum is set up from the camera, so the camera has to be brought up to date first;
        // without this pair after a move the cull would test against the old view.
        Camera_Update(&display->st_Camera);
        GEO_Frustum_Setup(&display->st_Camera);
    }
    void MoveCamera(MATH_tdst_Vector at) {
        display->st_Camera.st_Matrix.T = at;
        Aim();
    }
    static void SetBox(OBJ_tdst_GameObject *o, MATH_tdst_Vector half) {
        const float bv[6] = {-half.x, -half.y, -half.z, half.x, half.y, half.z};
        std::memcpy(o->pst_BV, bv, sizeof bv);
    }
    // A zone owner (a box around at) whose stored zone is registered by its first world frame.
    MDF_tdst_Modifier *Zone(uint32_t kind, uint32_t keyA, uint32_t keyB, MATH_tdst_Vector at, MATH_tdst_Vector half) {
        OBJ_tdst_GameObject *owner = Make(kOwnerIdentity, at);
        SetBox(owner, half);
        // The last field is the flags word. With 0 there the registered bit is clear, so the call
        // of pfn_Apply below enters the zone in the manager.
        MDF_tdst_Modifier *m = Load(owner, 36, datakit::PortalZonePayload({kind, keyA, keyB, 0}));
        m->pst_Type->pfn_Apply(m, owner);
        return m;
    }
    MDF_tdst_Modifier *Room(uint32_t key, MATH_tdst_Vector at = {0, 0, 0}, float half = 5.0f) {
        return Zone(MDF_C_PortalZone_Room, key, 0, at, {half, half, half});
    }
    MDF_tdst_Modifier *Portal(uint32_t keyA, uint32_t keyB, MATH_tdst_Vector at, MATH_tdst_Vector half) {
        return Zone(MDF_C_PortalZone_Portal, keyA, keyB, at, half);
    }
    // The loaded worlds become the objects of the zones' handles (the key loader's resolve does it in the game).
    void Bind() {
        for (auto [key, world] : {std::pair{kHome, home}, std::pair{kOther, other}, std::pair{kThird, third}}) {
            LOA_tdst_Handle *h = Handle_AcquireByKey(key);
            h->p_Object = world;
            // Gives back the reference taken above, so the handle has to live on through the zones
            // that hold it; hence Bind comes after the zones.
            Handle_Release(h);
        }
    }
    // An object of a world (freed with it), a drawable one in the drawn world's display list unless told.
    OBJ_tdst_GameObject *Thing(WOR_tdst_World *world, MATH_tdst_Vector at, uint32_t identity = kVisual,
                               bool displayed = true) {
        OBJ_tdst_GameObject *o = OBJ_GameObject_Create(identity);
        o->pst_Matrices->T = at;
        o->pst_Matrices->lType |= MATH_Ci_Translation;
        SetBox(o, {0.5f, 0.5f, 0.5f});
        WOR_World_AddObject(world, o);
        if (displayed && (identity & OBJ_C_IdentityFlag_Visu)) WOR_AddObjectToDisplay(o, drawn);
        return o;
    }
    // The zone's modifier leaves its owner's chain and is destroyed.
    static void Drop(MDF_tdst_Modifier *m) {
        MDF_Unlink(m->pst_GO, m);
        MDF_Destroy(m);
    }
    void Cull() { PortalMgr_Cull(&display->st_Camera, drawn); }
    static bool Culled(const OBJ_tdst_GameObject *o) { return o->ul_ControlFlags & kCulled; }

    WOR_tdst_World *home, *other, *third, *drawn;
    PortalMgr &mgr = PortalMgr_gst;
};

TEST_F(PortalZones, payloadsInBothByteOrdersAndTheAbsentZone) {
    for (ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
        SCOPED_TRACE(order == ByteOrder::Big ? "big" : "little");
        BIG_gb_SwapBytes = order == ByteOrder::Big;
        uint32_t consumed = 0;
        MDF_tdst_Modifier *none = Load(Make(kOwnerIdentity, {0, 0, 0}), 36, datakit::NoPortalZonePayload(order), 0,
                                       &consumed);
        EXPECT_EQ(consumed, 4u);
        const auto *d = static_cast<MDF_tdst_PortalZoneData *>(none->p_Data);
        EXPECT_EQ(d->ul_Kind | d->ul_KeyA | d->ul_KeyB | d->ul_Flags, 0u) << "as Create left it";
        EXPECT_TRUE(none->ul_Flags & MDF_C_Flag_FramePass);

        MDF_tdst_Modifier *m = Load(Make(kOwnerIdentity, {0, 0, 0}), 36,
                                    datakit::PortalZonePayload({1, kHome, kOther, 0x10}, order), 0, &consumed);
        EXPECT_EQ(consumed, 20u);
        d = static_cast<MDF_tdst_PortalZoneData *>(m->p_Data);
        EXPECT_EQ(d->ul_Kind, 1u);
        EXPECT_EQ(d->ul_KeyA, kHome);
        EXPECT_EQ(d->ul_KeyB, kOther);
        EXPECT_EQ(d->ul_Flags, 0x10u);
    }
    BIG_gb_SwapBytes = false;
    EXPECT_TRUE(Refused(36, datakit::PayloadWriter().Word(1).Word(0))) << "a zone cut short";
}

TEST_F(PortalZones, zonesRegisterOnceAndAStoredRegisteredZoneNever) {
    MDF_tdst_Modifier *room = Room(kHome);
    room->pst_Type->pfn_Apply(room, nullptr);
    EXPECT_EQ(mgr.l_NbRooms, 1) << "the second frame registers nothing";
    Portal(kHome, kOther, {0, 10, 0}, {1, 0.2f, 1});
    EXPECT_EQ(mgr.l_NbPortals, 1);
    EXPECT_EQ(mgr.ast_Rooms[0].uc_NbPortals, 1);
    Zone(7, kHome, kOther, {0, 0, 0}, {1, 1, 1});
    EXPECT_EQ(mgr.l_NbRooms + mgr.l_NbPortals, 2) << "an unknown kind registers nothing";

    OBJ_tdst_GameObject *owner = Make(kOwnerIdentity, {0, 0, 0});
    SetBox(owner, {1, 1, 1});
    // Flags of 1 are the registered bit as part of the stored data. Apply takes the zone as
    // entered already and adds nothing, and dropping it must not take out the home room either.
    MDF_tdst_Modifier *stored = Load(owner, 36, datakit::PortalZonePayload({0, kThird, 0, 1}));
    stored->pst_Type->pfn_Apply(stored, owner);
    EXPECT_EQ(mgr.l_NbRooms, 1) << "stored with its registered bit";
    Drop(stored);
    EXPECT_EQ(mgr.l_NbRooms, 1);
}

TEST_F(PortalZones, destroyingZonesRenumbersTheRoomListsAndMovesTheLastRoomIn) {
    MDF_tdst_Modifier *roomA = Room(kHome);
    Room(kOther, {50, 0, 0});
    Room(kThird, {100, 0, 0});
    // Portals 0, 1 and 2 join home to other, other to third and third to home, so home lists 0 and
    // 2.
    MDF_tdst_Modifier *p0 = Portal(kHome, kOther, {0, 10, 0}, {1, 0.2f, 1});
    Portal(kOther, kThird, {75, 0, 0}, {1, 1, 1});
    Portal(kThird, kHome, {50, 50, 0}, {1, 1, 1});
    ASSERT_EQ(mgr.ast_Rooms[0].uc_NbPortals, 2);
    EXPECT_EQ(mgr.ast_Rooms[0].auc_Portals[1], 2);

    // Portal 2 fills the gap at 0 and the count falls to 2. Home loses its old entry 0 and its 2
    // becomes 0, other keeps just 1, and the third room, on both remaining portals, lists 0 and 1
    // in rising order.
    Drop(p0);
    EXPECT_EQ(mgr.l_NbPortals, 2);
    EXPECT_EQ(Handle_GetKey(mgr.ast_Portals[0].h_WorldA), kThird) << "the last portal moved into slot 0";
    ASSERT_EQ(mgr.ast_Rooms[0].uc_NbPortals, 1);
    EXPECT_EQ(mgr.ast_Rooms[0].auc_Portals[0], 0) << "the home room's portal renumbered";
    ASSERT_EQ(mgr.ast_Rooms[1].uc_NbPortals, 1);
    EXPECT_EQ(mgr.ast_Rooms[1].auc_Portals[0], 1);
    ASSERT_EQ(mgr.ast_Rooms[2].uc_NbPortals, 2);
    EXPECT_EQ(mgr.ast_Rooms[2].auc_Portals[0], 0);
    EXPECT_EQ(mgr.ast_Rooms[2].auc_Portals[1], 1);

    // Rooms close up the same way: the third room moves from slot 2 to 0 and brings its list
    // along. Its portal to home still counts, though home has no room any more.
    Drop(roomA);
    EXPECT_EQ(mgr.l_NbRooms, 2);
    EXPECT_EQ(Handle_GetKey(mgr.ast_Rooms[0].h_World), kThird) << "the last room moved into slot 0";
    EXPECT_EQ(mgr.ast_Rooms[0].uc_NbPortals, 2);
}

TEST_F(PortalZones, twoZonesOfOneWorldRemoveOnlyTheirOwnEntries) {
    Room(kHome, {0, 0, 0});
    MDF_tdst_Modifier *second = Room(kHome, {20, 0, 0});
    MDF_tdst_Modifier *door2 = Portal(kHome, kOther, {20, 10, 0}, {1, 1, 1});
    Portal(kHome, kOther, {0, 10, 0}, {1, 1, 1});
    // Both rooms have the key of one world, so removal has to go by the zone and not by the world.
    // x tells which entry is left: 0 for the first, 20 for the second. Among the portals door2
    // holds slot 0, and the later door moves into its place.
    Drop(second);
    ASSERT_EQ(mgr.l_NbRooms, 1);
    EXPECT_EQ(mgr.ast_Rooms[0].pst_Position->x, 0.0f) << "the first room's box stays";
    Drop(door2);
    ASSERT_EQ(mgr.l_NbPortals, 1);
    EXPECT_EQ(mgr.ast_Portals[0].pst_Position->x, 0.0f);
}

TEST_F(PortalZones, whatPassesTheLimitsIsLeftOutWithALoggedLine) {
    LogCapture log;
    // One room beyond the limit, each of another world; none of the keys is kHome, so the Room
    // call after the loop meets a full table.
    for (int i = 0; i < PortalMgr_C_MaxRooms + 1; ++i) Room(kThird + 1 + uint32_t(i), {float(i) * 20, 100, 0});
    EXPECT_EQ(mgr.l_NbRooms, PortalMgr_C_MaxRooms);
    Room(kHome);
    // The far sides cycle through ten worlds, and neither they nor home match a room that got in,
    // so these portals fill the table but enter no room's list.
    for (int i = 0; i < PortalMgr_C_MaxPortals + 1; ++i) Portal(kHome, kOther + uint32_t(i % 10), {0, 10, 0}, {1, 1, 1});
    EXPECT_EQ(mgr.l_NbPortals, PortalMgr_C_MaxPortals);
    EXPECT_EQ(mgr.ast_Rooms[PortalMgr_C_MaxRooms - 1].uc_NbPortals, 0) << "the home room never got in";
    PortalMgr_Reset();

    Room(kHome);
    // After the reset home has a room, so now the limits per room apply. Its list still fills up
    // to the maximum although the limit of 8 portals to one world is passed on the way.
    for (int i = 0; i < PortalMgr_C_MaxRoomPortals + 1; ++i) Portal(kHome, kOther, {0, 10, 0}, {1, 1, 1});
    EXPECT_EQ(mgr.ast_Rooms[0].uc_NbPortals, PortalMgr_C_MaxRoomPortals);
    const std::string text = log.Text();
    EXPECT_NE(text.find("more than 16 rooms"), std::string::npos) << text;
    EXPECT_NE(text.find("more than 64 portals"), std::string::npos);
    EXPECT_NE(text.find("is past the 11th"), std::string::npos);
    EXPECT_NE(text.find("more than 8 worlds or 8 portals of one"), std::string::npos) << "nine portals to one world";
}

TEST_F(PortalZones, theCullHidesTheOtherWorldButWhatIsSeenThroughThePortal) {
    Room(kHome);
    Portal(kHome, kOther, {0, 10, 0}, {1, 0.2f, 1});
    Bind();
    // The opening reaches 1 to each side at about 10 from the camera, so at 30 it shows some 3 to
    // each side. behind lies on the axis; aside at x = 15 and above at z = 10 are past that but
    // within the full view, which reaches 30 sideways there; x = -50 is outside both.
    OBJ_tdst_GameObject *inRoom = Thing(home, {3, 3, 0});
    OBJ_tdst_GameObject *behind = Thing(other, {0, 30, 0});
    OBJ_tdst_GameObject *aside = Thing(other, {15, 30, 0});
    OBJ_tdst_GameObject *outOfView = Thing(other, {-50, 30, 0});
    OBJ_tdst_GameObject *above = Thing(other, {0, 30, 10});
    // Marked beforehand, so that the check after the cull shows the bit being cleared and not
    // merely left alone.
    inRoom->ul_ControlFlags |= kCulled;

    Cull();
    EXPECT_FALSE(Culled(inRoom)) << "the room's own world is shown";
    EXPECT_FALSE(Culled(behind)) << "seen through the portal";
    EXPECT_TRUE(Culled(aside)) << "in the view but beside the portal";
    EXPECT_TRUE(Culled(above)) << "in the view but above the portal";
    EXPECT_TRUE(Culled(outOfView));
    EXPECT_EQ(mgr.h_CurrentRoom, mgr.ast_Rooms[0].h_World);

    // The room's box ends at y = 5, so the camera is now in no room.
    MoveCamera({0, 20, 0});
    Cull();
    EXPECT_EQ(mgr.h_CurrentRoom, nullptr);
    for (OBJ_tdst_GameObject *o : {inRoom, behind, aside, outOfView, above})
        EXPECT_FALSE(Culled(o)) << "leaving the last room shows the display list again";
}

TEST_F(PortalZones, aPortalOutOfViewHidesItsWorldAndAGrazingOneKeepsTheFullView) {
    Room(kHome);
    MDF_tdst_Modifier *back = Portal(kHome, kOther, {0, -10, 0}, {1, 0.2f, 1});
    Bind();
    OBJ_tdst_GameObject *behind = Thing(other, {0, 30, 0});
    OBJ_tdst_GameObject *aside = Thing(other, {15, 30, 0});
    OBJ_tdst_GameObject *outOfView = Thing(other, {-50, 30, 0});
    OBJ_tdst_GameObject *above = Thing(other, {0, 30, 10});
    Cull();
    for (OBJ_tdst_GameObject *o : {behind, aside, outOfView, above})
        EXPECT_TRUE(Culled(o)) << "the portal is behind the camera";

    Drop(back);
    // Its corners lie about 76 degrees off the view axis: the whole view stays.
    Portal(kHome, kOther, {0, 10, 0}, {40, 0.2f, 1});
    // Bound again because the handle of kOther may have gone with the dropped portal that held it.
    Bind();
    Cull();
    EXPECT_FALSE(Culled(behind));
    EXPECT_FALSE(Culled(aside));
    EXPECT_FALSE(Culled(above)) << "above the opening, but in the full view";
    EXPECT_TRUE(Culled(outOfView)) << "still out of the full view";
}

TEST_F(PortalZones, noRoomOrTwoRoomsOrTheSwitchOffHideNothing) {
    Room(kHome);
    Portal(kHome, kOther, {0, 10, 0}, {1, 0.2f, 1});
    Bind();
    OBJ_tdst_GameObject *aside = Thing(other, {15, 30, 0});
    struct Case {
        const char *name;
        MATH_tdst_Vector camera;
        bool overlapping, switchOn;
    } cases[] = {
        {"in no room", {0, -40, 0}, false, true},
        {"in two rooms", {0, 0, 0}, true, true},
        {"the switch off", {0, 0, 0}, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The second room spans x from -3 to 7 and so overlaps the first at the camera. It is
        // dropped at the end of its round, so that the next case starts with one room again.
        MDF_tdst_Modifier *overlap = c.overlapping ? Room(kThird, {2, 0, 0}) : nullptr;
        MoveCamera(c.camera);
        WOR_gb_PortalSwitch = c.switchOn;
        Cull();
        WOR_gb_PortalSwitch = true;
        EXPECT_FALSE(Culled(aside));
        EXPECT_EQ(mgr.h_CurrentRoom, nullptr);
        if (overlap) Drop(overlap);
    }
}

TEST_F(PortalZones, worldListsHoldDrawnObjectsLiveUntilTheWorldIsRemoved) {
    Room(kHome);
    Portal(kHome, kOther, {0, 10, 0}, {1, 0.2f, 1});
    Bind();
    Thing(other, {0, 30, 0});
    Thing(other, {0, 31, 0}, OBJ_C_IdentityFlag_BaseObject);
    OBJ_tdst_GameObject *copy = Thing(other, {0, 32, 0});
    // The bit is set while the first cull builds the list and taken off right after. The list is
    // not rebuilt in between, so the count of 2 stands for the first object and gone.
    copy->ul_IdentityFlags |= OBJ_C_IdentityFlag_Generated;
    OBJ_tdst_GameObject *gone = Thing(other, {0, 33, 0});
    Cull();
    copy->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Generated;
    ASSERT_NE(other->pst_PortalObjects, nullptr);
    EXPECT_EQ(other->pst_PortalObjects->ul_Count, 2u) << "no plain object and no run-time copy";
    ASSERT_NE(home->pst_PortalObjects, nullptr);
    EXPECT_EQ(third->pst_PortalObjects, nullptr) << "never needed";

    // The object leaves the display list and its world before it is freed. The cull that follows
    // would trip over a pointer left in the world's list.
    WOR_RemoveObjectFromDisplay(gone, drawn);
    WOR_LeaveWorld(other, gone);
    OBJ_GameObject_Remove(gone);
    EXPECT_EQ(other->pst_PortalObjects->ul_Count, 1u) << "a freed object leaves the list";
    Cull();

    // The portal list goes when the world is removed from the drawn one, but the world itself
    // lives on and is destroyed by the fixture.
    WOR_RemoveWorld(drawn, other);
    EXPECT_EQ(other->pst_PortalObjects, nullptr);
}

TEST_F(PortalZones, aDestroyedWorldIsNoLongerReachedThroughItsHandle) {
    Room(kHome);
    Portal(kHome, kOther, {0, 10, 0}, {1, 0.2f, 1});
    Bind();
    // Kept out of the drawn world's display list, since the object is freed with its world while
    // drawn lives on.
    Thing(other, {0, 30, 0}, kVisual, false);
    Cull();
    WOR_World_Destroy(other);
    // Starts as a non-null address, so a null afterwards must have been written by
    // Handle_GetObject.
    void *world = &other;
    Handle_GetObject(mgr.ast_Portals[0].h_WorldB, &world);
    EXPECT_EQ(world, nullptr);
    // Cleared so that the fixture's destructor does not destroy this world a second time.
    other = nullptr;
    // The portal is still registered while its handle leads to no world, and the cull has to cope
    // with that.
    Cull();
}

} // namespace mdf_portal_test

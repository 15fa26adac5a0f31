/*
 * Decides which room groups are drawn and which door groups are shown. A room that holds the actor
 * or the viewer makes itself the current room and marks other rooms through their hide counts and
 * forced flags. Each room's visibility track then adds its own distance and portal tests, turns
 * the sum into a culled state and clears the marks for the next run. Doors show or hide their
 * group by the side on which the hero leaves a zone. A few small tracks, for a distance level,
 * message draining and global values, share the registration at the end.
 */
#include "logic/story/VisibilityRooms.h"

#include <iterator>

#include "GlobalLayout.h"
#include "GlobalStateLayout.h"
#include "LevelEvent_0E001088Layout.h"
#include "VisibilityDoorLayout.h"
#include "VisibilityRoomLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIrooms.h"
#include "ai/builtins/AIview.h"
#include "engine/OBJects/OBJstruct.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/Global.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"

namespace {

using R = SlotsVisibilityRoom;
using D = SlotsVisibilityDoor;
using DistanceStep = SlotsLevelEvent_0E001088;
using VectorOps::Dot;
using VectorOps::Distance;
using VectorOps::PositionOf;
using VectorOps::Sub;
using VectorOps::Unit;

constexpr int32_t kRoomListLength = 20, kStepThresholds = 10;
constexpr uint32_t kRoomsFlag = 0x800;
constexpr int32_t kMainView = 0;
constexpr float kDoorStartWait = 0.1f;
// Marker with which the door's start track recognises that it is resumed after its wait.
constexpr int32_t kDoorWaited = 1;

// These values index the tables of g_roomRefs below, in the same order, and the last of each enum
// is the table's size. Moving an entry in one place means moving it in the other.
enum { kRoomGlobal, kRoomGlobalState, kCurrentRoomTrack, kExitSideTrack, kRoomKeys };
enum { kCurrentRoom, kStateNumber, kRoomForeign };
// The first table names two objects and two tracks by key; the second names variables, each as an
// index into the first table and a slot of that object.
RefCache<kRoomKeys, kRoomForeign> g_roomRefs({{{'(', AIModel_C_Key_Global},
                                       {'(', AIModel_C_Key_GlobalState},
                                       {'\'', VisibilityRoom_C_CurrentRoomKey},
                                       {'\'', VisibilityDoor_C_ExitSideKey}}},
                                     {{{kRoomGlobal, GlobalLayout::mo_CurrentRoom},
                                       {kRoomGlobalState, GlobalStateLayout::mi_StateVoiceNumber}}});

using RoomList = uint32_t &(*)(const AI_tdst_Instance *, int32_t);

// The block of a room a list names; null for anything but a room's block.
AI_tdst_Instance *RoomBlock(uint32_t ref) {
    OBJ_tdst_GameObject *object = AIModel_ResolveRef(ref);
    AI_tdst_Instance *room = object ? AI_InstanceOf(object) : nullptr;
    return room && R::Fits(room) ? room : nullptr;
}

// Visits a room's list up to its first 0.
template <typename F> void ForEachListed(const AI_tdst_Instance *room, RoomList list, F visit) {
    // Passes the raw references, resolved or not. In a list of A, 0, B only A is visited; a full
    // list ends at 20 entries.
    for (int32_t i = 0; i < kRoomListLength && list(room, i); ++i) visit(list(room, i));
}

bool Listed(const AI_tdst_Instance *room, RoomList list, uint32_t ref) {
    OBJ_tdst_GameObject *wanted = AIModel_ResolveRef(ref);
    bool found = false;
    // Compares the resolved objects and not the reference words.
    ForEachListed(room, list, [&](uint32_t entry) { found = found || AIModel_ResolveRef(entry) == wanted; });
    return found;
}

// Points at the variable itself, so a write through it changes the current room for all rooms.
// Callers test it for null before use.
uint32_t *CurrentRoomWord() { return g_roomRefs.Var<uint32_t>(kCurrentRoom); }

// The current room's block when it is a room other than this one.
AI_tdst_Instance *OtherCurrentRoom(OBJ_tdst_GameObject *self) {
    // Null has several causes here: no current room, this room being the current one, or a
    // reference that is not a room's block. The portal test treats them alike.
    const uint32_t *word = CurrentRoomWord();
    if (!word || !*word || AIModel_ResolveRef(*word) == self) return nullptr;
    return RoomBlock(*word);
}

// The actor of slot 27 or, failing that, the view-0 object meets the room.
bool HoldsViewer(OBJ_tdst_GameObject *self, AI_tdst_Instance *room) {
    OBJ_tdst_GameObject *actor = AIModel_ResolveRef(R::mo_Actor(room));
    if (actor && AI_EvalFunc_COLBVTest_C(self, actor)) return true;
    OBJ_tdst_GameObject *viewer = AI_EvalFunc_VIEWObjectGet_C(kMainView);
    return viewer && AI_EvalFunc_COLBVTest_C(self, viewer);
}

// The current room may name a portal in either of its two lists; both count as a link to it.
bool SharedPortal(const AI_tdst_Instance *current, uint32_t portal) {
    return Listed(current, R::ao_Portals, portal) || Listed(current, R::ao_SharedPortals, portal);
}

} // namespace

// Registers the room under its group owner, then hands over to the current-room track. The index
// got here is what the visibility track later passes with the owner to cull this room's part of
// the group; without an owner there is no registration and nothing to cull.
int VisibilityRoom_StartTrack() {
    AI_tdst_Instance *self = Self();
    if (!R::Fits(self)) return AIModel_C_TrackDone;
    g_roomRefs.Refresh();
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    if (OBJ_tdst_GameObject *owner = AIModel_ResolveRef(R::mo_GroupOwner(self))) {
        AI_EvalFunc_OBJGroupFlagSet_C(owner);
        R::mi_RoomIndex(self) = AI_EvalFunc_OBJRoomRegister_C(me, 1);
    }
    AI_EvalFunc_OBJExtFlagsSetMask_C(me, kRoomsFlag, 0);
    return AI_EvalFunc_AITrackCurChangeNow_C(g_roomRefs.Function(kCurrentRoomTrack));
}

// Claims the current room while the actor or the viewer is inside, and marks the rooms on this
// room's lists. The marks are left in the other rooms' blocks, where their own visibility tracks
// use them up.
int VisibilityRoom_CurrentRoomTrack() {
    AI_tdst_Instance *self = Self();
    if (!R::Fits(self)) return AIModel_C_TrackDone;
    g_roomRefs.Refresh();
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    uint32_t *current = CurrentRoomWord();
    if (!current) return AIModel_C_TrackDone;
    OBJ_tdst_GameObject *actor = AIModel_ResolveRef(R::mo_Actor(self));
    OBJ_tdst_GameObject *viewer = AI_EvalFunc_VIEWObjectGet_C(kMainView);
    if (!(actor && AI_EvalFunc_COLBVTest_C(me, actor)) && !(viewer && AI_EvalFunc_COLBVTest_C(me, viewer))) {
        // Clears the variable only if it still names this room. If another room has claimed it in
        // the meantime, leaving this one must not erase that claim.
        if (AIModel_ResolveRef(*current) == me) *current = 0;
        return AIModel_C_TrackDone;
    }
    *current = AIModel_Ref(me);
    ForEachListed(self, R::ao_HiddenRooms, [](uint32_t ref) {
        // A count, so marks from several sources add up; the visibility track hides at anything
        // above 0.
        if (AI_tdst_Instance *room = RoomBlock(ref)) R::mi_HideCount(room) += 1;
    });
    ForEachListed(self, R::ao_ForcedRooms, [](uint32_t ref) {
        // Outweighs any hide count, whatever its size, when that room's visibility track runs.
        if (AI_tdst_Instance *room = RoomBlock(ref)) R::mi_Forced(room) = 1;
    });
    return AIModel_C_TrackDone;
}

// Raises this room's hide count for two separate reasons: too far from the viewer, or no visible
// portal shared with the current room. It only adds; the visibility track decides.
int VisibilityRoom_PortalTest() {
    AI_tdst_Instance *self = Self();
    if (!R::Fits(self)) return AIModel_C_TrackDone;
    g_roomRefs.Refresh();
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    // A maximum distance of 0 turns this test off. The limit itself still passes: with 30, a
    // distance of 30 adds nothing and 31 adds 1.
    if (R::mf_MaxDistance(self) != 0.0f)
        if (OBJ_tdst_GameObject *viewer = AI_EvalFunc_VIEWObjectGet_C(kMainView))
            if (Distance(PositionOf(viewer), PositionOf(me)) > R::mf_MaxDistance(self)) R::mi_HideCount(self) += 1;
    // The portal test needs another room to look from, so without one the distance result stands
    // alone.
    const AI_tdst_Instance *current = OtherCurrentRoom(me);
    if (!current) return AIModel_C_TrackDone;
    int32_t walked = 0;
    for (; walked < kRoomListLength && R::ao_Portals(self, walked); ++walked) {
        OBJ_tdst_GameObject *portal = AIModel_ResolveRef(R::ao_Portals(self, walked));
        // A portal that is unresolved, forced invisible or out of view links nothing, but is still
        // counted in walked.
        if (!portal || (AI_EvalFunc_OBJControlFlagsGet_C(portal) & OBJ_C_ControlFlag_ForceInvisible) ||
            !AI_EvalFunc_VIEWObjectIsVisible_C(portal, kMainView))
            continue;
        // One visible portal shared with the current room is enough to leave the count alone.
        if (SharedPortal(current, R::ao_Portals(self, walked))) return AIModel_C_TrackDone;
    }
    // Reached when no portal qualified. A room that lists no portals has walked at 0 and is not
    // hidden for lack of one.
    if (walked > 0) R::mi_HideCount(self) += 1;
    return AIModel_C_TrackDone;
}

// Turns the marks gathered since the last run into the room's culled state. The portal test has to
// come first, because the overrides below must also cancel what it adds.
int VisibilityRoom_VisibilityTrack() {
    if (const int result = VisibilityRoom_PortalTest(); result != AIModel_C_TrackDone) return result;
    AI_tdst_Instance *self = Self();
    if (!R::Fits(self)) return AIModel_C_TrackDone;
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    const bool holdsViewer = HoldsViewer(me, self);
    // The room around the actor or viewer stays drawn even if other rooms or the distance test
    // marked it.
    if (holdsViewer) R::mi_HideCount(self) = 0;
    if (R::mi_Forced(self)) R::mi_HideCount(self) = 0;
    // Forcing lasts for one run; the room that forces has to set it again.
    R::mi_Forced(self) = 0;
    OBJ_tdst_GameObject *owner = AIModel_ResolveRef(R::mo_GroupOwner(self));
    if (owner) AI_EvalFunc_OBJGroupCulledSet_C(owner, R::mi_RoomIndex(self), R::mi_HideCount(self) > 0);
    const uint32_t *currentWord = CurrentRoomWord();
    const AI_tdst_Instance *current = currentWord && *currentWord ? RoomBlock(*currentWord) : nullptr;
    // The finer cull is for a room that is drawn but seen from outside, so that there are portals
    // to look through.
    if (owner && R::mi_HideCount(self) == 0 && !holdsViewer && current) {
        // Each list gives at most 20 entries, and a portal in both is collected twice, so up to 40
        // are filled. The extra entry stays null and closes the array, which is passed without a
        // count.
        OBJ_tdst_GameObject *portals[2 * kRoomListLength + 1] = {};
        int32_t found = 0;
        auto collect = [&](uint32_t ref) {
            // Keeps those portals of the current room that this room lists too.
            if (Listed(self, R::ao_Portals, ref)) portals[found++] = AIModel_ResolveRef(ref);
        };
        ForEachListed(current, R::ao_Portals, collect);
        ForEachListed(current, R::ao_SharedPortals, collect);
        if (found > 0 && R::mi_FineCull(self))
            AI_EvalFunc_OBJRoomPortalCull_C(owner, portals, kMainView, R::mi_RoomIndex(self));
    }
    // Without this reset the marks of earlier runs would keep the room hidden after their cause
    // was gone.
    R::mi_HideCount(self) = 0;
    return AIModel_C_TrackDone;
}

int VisibilityRoom_End() {
    AI_EvalFunc_OBJRoomUnregister_C(AI_gpst_CurrentGameObject);
    return AIModel_C_TrackDone;
}

namespace {

// The engine call takes a hidden value, hence the inversion.
void DoorShow(OBJ_tdst_GameObject *door, bool shown) { AI_EvalFunc_OBJGroupHiddenSet_C(door, shown ? 0 : 1); }

bool Collides(OBJ_tdst_GameObject *zone, OBJ_tdst_GameObject *hero) {
    return zone && hero && AI_EvalFunc_COLObjectsCollide_C(zone, hero);
}

} // namespace

// Sets the door's first state from where the hero stands, then hands over to the exit-side track.
int VisibilityDoor_StartTrack() {
    AI_tdst_Instance *self = Self();
    if (!D::Fits(self)) return AIModel_C_TrackDone;
    // The first run starts the wait and suspends with the marker; the resumed run finds the marker
    // and goes on below.
    if (TrackCtx::Marker() != kDoorWaited) {
        AI_EvalFunc_TIMEWait_C(kDoorStartWait);
        return TrackCtx::Suspend(kDoorWaited);
    }
    g_roomRefs.Refresh();
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    OBJ_tdst_GameObject *hero = AI_EvalFunc_AIGlobalGet_C(0);
    // The shown zone is tested first and wins if the hero touches both; the start setting counts
    // when he touches neither.
    if (Collides(AIModel_ResolveRef(D::mo_ShownZone(self)), hero))
        DoorShow(me, true);
    else if (Collides(AIModel_ResolveRef(D::mo_HiddenZone(self)), hero))
        DoorShow(me, false);
    else
        DoorShow(me, D::mi_ShownAtStart(self) != 0);
    AI_EvalFunc_OBJExtFlagsSetMask_C(me, kRoomsFlag, 0);
    return AI_EvalFunc_AITrackCurChangeNow_C(g_roomRefs.Function(kExitSideTrack));
}

// Waits for the hero to be in one of the zones, remembers which, and acts once on the run that
// finds him in none. While he is inside, the group keeps its state.
int VisibilityDoor_ExitSideTrack() {
    AI_tdst_Instance *self = Self();
    if (!D::Fits(self)) return AIModel_C_TrackDone;
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    OBJ_tdst_GameObject *hero = AI_EvalFunc_AIGlobalGet_C(0);
    if (!hero) return AIModel_C_TrackDone;
    int32_t zones = D::mi_ZoneCount(self);
    // Limits the count before it is used as an index into the zone list.
    if (zones > VisibilityDoor_C_MaxZones) {
        AIModel_Trace("VisibilityDoor: more than 20 zones, the first 20 are watched");
        zones = VisibilityDoor_C_MaxZones;
    }
    for (int32_t i = 0; i < zones; ++i) {
        OBJ_tdst_GameObject *zone = AIModel_ResolveRef(D::ao_Zones(self, i));
        if (zone && AI_EvalFunc_COLBVTest_C(zone, hero)) {
            // Renewed on each run inside, so after a walk through several zones the last one met
            // decides the side. Where zones overlap, the lower index wins.
            D::mo_LastZone(self) = D::ao_Zones(self, i);
            D::mi_WasInside(self) = 1;
            return AIModel_C_TrackDone;
        }
    }
    if (!D::mi_WasInside(self)) return AIModel_C_TrackDone;
    // Cleared before the zone is resolved, so the exit is spent even if the zone no longer
    // resolves; the group then stays as it was.
    D::mi_WasInside(self) = 0;
    OBJ_tdst_GameObject *zone = AIModel_ResolveRef(D::mo_LastZone(self));
    if (!zone) return AIModel_C_TrackDone;
    // With a sight of (0, 1, 0), a hero leaving towards +y gives 1 and shows the group, towards -y
    // gives -1 and hides it; exactly sideways gives 0 and shows it.
    MATH_tdst_Vector sight{};
    AI_EvalFunc_OBJSightGet_C(zone, &sight);
    // At the zone's very centre the direction is zero and the group is shown.
    DoorShow(me, Dot(Unit(Sub(PositionOf(hero), PositionOf(zone))), sight) >= 0.0f);
    return AIModel_C_TrackDone;
}

int LevelEvent_0E001088_Track() {
    AI_tdst_Instance *self = Self();
    if (!DistanceStep::Fits(self)) return AIModel_C_TrackDone;
    OBJ_tdst_GameObject *viewer = AI_EvalFunc_VIEWObjectGet_C(kMainView);
    if (!viewer) return AIModel_C_TrackDone;
    const float d = Distance(PositionOf(viewer), PositionOf(AI_gpst_CurrentGameObject));
    // Counts the leading thresholds that are not above the distance. With 10, 20, 30, 0 a distance
    // of 25 stops at index 2, so the level is 1; 30 gives 2, and 5 gives -1, nearer than the first
    // threshold. A threshold of 0 ends the list.
    int32_t i = 0;
    while (i < kStepThresholds && DistanceStep::af_Thresholds(self, i) != 0.0f && !(DistanceStep::af_Thresholds(self, i) > d)) ++i;
    // An object without elements keeps its level untouched.
    if (DistanceStep::mi_ElementCount(self) > 0) DistanceStep::mi_Level(self) = i - 1;
    return AIModel_C_TrackDone;
}

int LevelEvent_32019B5E_Drain() {
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    while (AI_EvalFunc_MSGCount_C(me) > 0) AI_EvalFunc_MSGGetLast_C(me);
    return AIModel_C_TrackDone;
}

namespace {

// Shared by two tracks registered under different keys; does nothing when the global object is not
// found.
int SetGlobalBit() {
    g_roomRefs.Refresh();
    if (OBJ_tdst_GameObject *global = g_roomRefs.Object(kRoomGlobal)) Global::fn_UpdateFlagMask(global, 1, 0);
    return AIModel_C_TrackDone;
}

} // namespace

int LevelEvent_32019B5E_GlobalBit() { return SetGlobalBit(); }
int LevelEvent_32011B10_Track() { return SetGlobalBit(); }

int LevelEvent_8A000707_Track() {
    g_roomRefs.Refresh();
    // Writes a fixed number into the global state's variable, and skips it when that does not
    // resolve.
    if (int32_t *number = g_roomRefs.Var(kStateNumber)) *number = LevelEvent_8A000707_C_StateNumber;
    return AIModel_C_TrackDone;
}

namespace {

// The start track changes to the current-room track through its key, so that row has to keep the
// key g_roomRefs uses.
const AI_tdst_CompiledRow kRoomRows[] = {
    {VisibilityRoom_C_VisibilityKey, VisibilityRoom_VisibilityTrack},
    {VisibilityRoom_C_PortalTestKey, VisibilityRoom_PortalTest},
    {VisibilityRoom_C_StartKey, VisibilityRoom_StartTrack},
    {VisibilityRoom_C_CurrentRoomKey, VisibilityRoom_CurrentRoomTrack},
    {VisibilityRoom_C_EndKey, VisibilityRoom_End},
};
// The same holds here for the exit-side key, to which the door's start track changes.
const AI_tdst_CompiledRow kDoorRows[] = {
    {VisibilityDoor_C_StartKey, VisibilityDoor_StartTrack},
    {VisibilityDoor_C_ExitSideKey, VisibilityDoor_ExitSideTrack},
};
const AI_tdst_CompiledRow kSmallRows[] = {
    {LevelEvent_0E001088_C_Key, LevelEvent_0E001088_Track},
    {LevelEvent_32019B5E_C_DrainKey, LevelEvent_32019B5E_Drain},
    {LevelEvent_32019B5E_C_GlobalBitKey, LevelEvent_32019B5E_GlobalBit},
    {LevelEvent_8A000707_C_Key, LevelEvent_8A000707_Track},
    {LevelEvent_32011B10_C_Key, LevelEvent_32011B10_Track},
};
// Registered by address, so the lists and their rows have static storage. The room and door lists
// also carry their model's word count; the small list leaves it out.
AI_tdst_CompiledList g_roomList{kRoomRows, int32_t(std::size(kRoomRows)), nullptr, R::Info().ul_Words};
AI_tdst_CompiledList g_doorList{kDoorRows, int32_t(std::size(kDoorRows)), nullptr, D::Info().ul_Words};
AI_tdst_CompiledList g_smallList{kSmallRows, int32_t(std::size(kSmallRows)), nullptr};

} // namespace

void VisibilityRooms_RegisterTracks() {
    AI_RegisterCompiledList(&g_roomList);
    AI_RegisterCompiledList(&g_doorList);
    AI_RegisterCompiledList(&g_smallList);
}

// The room visibility scripts and the small level models beside them.
//
// Each room of a level is a VisibilityRoom object whose content is the group
// of its group owner. Every frame the current-room track of each room makes
// it the current room (Global's mo_CurrentRoom) while its actor or the
// view-0 object is inside it, hiding the rooms it lists as hidden and
// forcing those it lists as shown for that frame; the visibility track then
// counts what hides the room (too far from the view-0 object, or no visible
// portal shared with the current room), culls its content while the count
// is positive, and otherwise culls it finely through the shared portals. A
// room registers in the engine's room registry when it starts and leaves it
// in its end function. Marks one room leaves on another reach it in the
// same frame or the next, as the rooms' order decides.
//
// A VisibilityDoor shows or hides its group by the side through which the
// hero leaves its zones (up to 20), the side the zone's sight points to
// showing it; the distance step (LevelEvent_0E001088) picks a level from the
// distance of the view-0 object. Three tiny models set bit 0 of the Global
// model's flag word or GlobalState word 58, and one drains the messages of
// its object. Main thread, inside the script pass.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

constexpr uint32_t VisibilityRoom_C_VisibilityKey = 0x0e001077;
constexpr uint32_t VisibilityRoom_C_PortalTestKey = 0x0e001079;
constexpr uint32_t VisibilityRoom_C_StartKey = 0x0e00107b;
constexpr uint32_t VisibilityRoom_C_CurrentRoomKey = 0x0e00107d;
constexpr uint32_t VisibilityRoom_C_EndKey = 0x0d01176b;
constexpr uint32_t VisibilityDoor_C_StartKey = 0x0e001083;
constexpr uint32_t VisibilityDoor_C_ExitSideKey = 0x0e001085;
constexpr uint32_t LevelEvent_0E001088_C_Key = 0x0e001088;
constexpr uint32_t LevelEvent_32019B5E_C_DrainKey = 0x32019b5e;
constexpr uint32_t LevelEvent_32019B5E_C_GlobalBitKey = 0x32019b62;
constexpr uint32_t LevelEvent_8A000707_C_Key = 0x8a000707;
constexpr uint32_t LevelEvent_32011B10_C_Key = 0x32011b10;

constexpr int32_t VisibilityDoor_C_MaxZones = 20;
constexpr int32_t LevelEvent_8A000707_C_StateNumber = 8;

int VisibilityRoom_VisibilityTrack();
int VisibilityRoom_PortalTest();
int VisibilityRoom_StartTrack();
int VisibilityRoom_CurrentRoomTrack();
int VisibilityRoom_End();
int VisibilityDoor_StartTrack();
int VisibilityDoor_ExitSideTrack();
// The level every element takes (the thresholds passed minus 1, -1 below
// the first) stays in the block's mi_Level; nothing is called with it.
int LevelEvent_0E001088_Track();
// Name map: the models LevelEvent_32019B5E, LevelEvent_8A000707 and LevelEvent_32011B10 are these tracks.
int LevelEvent_32019B5E_Drain();
int LevelEvent_32019B5E_GlobalBit();
int LevelEvent_8A000707_Track();
int LevelEvent_32011B10_Track();

void VisibilityRooms_RegisterTracks();

// Portal zones (modifier type 36) and the portal manager that culls the
// worlds seen through portals.
//
// A room zone is a box (its owner's bounding volume around the owner's
// position) in which the camera belongs to one world; a portal zone is a box
// through which two worlds see each other. Each zone registers its room or
// portal with the single manager on its owner's first world frame and
// unregisters it when destroyed; rooms and portals keep pointers to their
// owner's box and position, so they follow the owner, and hold their worlds
// by counted handle, so a world that is not loaded is simply skipped.
//
// PortalMgr_Cull runs first in each drawn view: when exactly one room holds
// the camera, every object of the worlds behind its portals gets the
// portal-culled control flag (OBJ_C_ControlFlag_ShownByReset, which the
// visibility pass skips while WOR_gb_PortalSwitch is set), and the objects
// that can be seen through a portal in view lose it again. A world's objects
// are listed once, at the first cull that needs them, and the list lives
// until the world is removed (PortalMgr_FreeWorldList). The limits (16 rooms,
// 64 portals, 11 portals a room, 8 other worlds a room with 8 portals each,
// 1024 objects a world list) leave out what does not fit, with a logged line.
// Main thread.
#pragma once

#include <cstdint>

#include "engine/modifiers/MDFstruct.h"
#include "sdk/MATHs/MATHmatrix.h"

struct DisplayCamera;
struct LOA_tdst_Handle;

constexpr uint32_t MDF_C_PortalZone_Room = 0;
constexpr uint32_t MDF_C_PortalZone_Portal = 1;
constexpr uint32_t MDF_C_PortalZone_Registered = 0x1;

struct MDF_tdst_PortalZoneData {
    uint32_t ul_Kind; // MDF_C_PortalZone_Room or _Portal; any other registers nothing
    uint32_t ul_KeyA; // the room's world, or the portal's first world
    uint32_t ul_KeyB; // the portal's second world
    uint32_t ul_Flags;
};

void MDF_PortalZone_Create(OBJ_tdst_GameObject *owner, MDF_tdst_Modifier *modifier, void *source);
void MDF_PortalZone_Destroy(MDF_tdst_Modifier *modifier);
void MDF_PortalZone_Apply(MDF_tdst_Modifier *modifier, void *subject);
uint32_t MDF_PortalZone_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor);

constexpr int PortalMgr_C_MaxRooms = 16;
constexpr int PortalMgr_C_MaxPortals = 64;
constexpr int PortalMgr_C_MaxRoomPortals = 11;
constexpr int PortalMgr_C_MaxOtherWorlds = 8;
constexpr int PortalMgr_C_MaxWorldPortals = 8;
constexpr uint32_t PortalMgr_C_MaxListedObjects = 1024;

struct PortalMgr_Room {
    LOA_tdst_Handle *h_World;
    const float *pf_Box; // the owner's bounding volume: minimum and maximum relative to the position
    const MATH_tdst_Vector *pst_Position;
    uint8_t uc_NbPortals;
    uint8_t auc_Portals[PortalMgr_C_MaxRoomPortals];
};

struct PortalMgr_Portal {
    LOA_tdst_Handle *h_WorldA;
    LOA_tdst_Handle *h_WorldB;
    const float *pf_Box;
    const MATH_tdst_Vector *pst_Position;
};

struct PortalMgr {
    PortalMgr_Room ast_Rooms[PortalMgr_C_MaxRooms];
    int32_t l_NbRooms;
    PortalMgr_Portal ast_Portals[PortalMgr_C_MaxPortals];
    int32_t l_NbPortals;
    LOA_tdst_Handle *h_CurrentRoom; // the room world that held the camera at the last cull
};
extern PortalMgr PortalMgr_gst;

// A world's portal object list (WOR_tdst_World::pst_PortalObjects): one block.
struct PortalMgr_WorldList {
    OBJ_tdst_GameObject **dpst_Objects;
    uint32_t ul_Count;
};

// Rooms and portals are removed by their key(s) and owner: of two zones with
// the same worlds, each removes only its own entry.
void PortalMgr_AddRoom(uint32_t key, OBJ_tdst_GameObject *owner);
void PortalMgr_RemoveRoom(uint32_t key, const OBJ_tdst_GameObject *owner);
void PortalMgr_AddPortal(uint32_t keyA, uint32_t keyB, OBJ_tdst_GameObject *owner);
void PortalMgr_RemovePortal(uint32_t keyA, uint32_t keyB, const OBJ_tdst_GameObject *owner);
// Every room's portal list: the portals that have the room's world on either side.
void PortalMgr_LinkRooms();
void PortalMgr_BuildWorldList(LOA_tdst_Handle *world);
void PortalMgr_FreeWorldList(PortalMgr_WorldList *list);
// An object being freed leaves every world's list.
void PortalMgr_ForgetObject(OBJ_tdst_GameObject *object);
// The listed objects carrying the portal-culled flag that pass the prepared view test lose it.
void PortalMgr_RevealVisible(const PortalMgr_WorldList *list);
// Prepares the view test narrowed to what the camera sees through the portal;
// the test stays as prepared when a portal corner lies too far off the view axis.
void PortalMgr_NarrowView(const PortalMgr_Portal *portal, const DisplayCamera *camera);
// The world's view is about to be drawn with the camera (its view test prepared).
void PortalMgr_Cull(const DisplayCamera *camera, WOR_tdst_World *world);
// Releases every room and portal (engine close, tests).
void PortalMgr_Reset();

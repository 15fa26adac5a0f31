// Room built-ins of the visibility scripts: a room registers its object in
// the engine's room registry (engine/OBJects/OBJrooms.h) and culls its
// group owner's group, by a flag or through the portals it sees in a view.
// The culled mark is control flag 0x20000; the group mark of a room's
// content is control flag 0x10000. A registry entry lists no objects of its
// own, so the index arguments add nothing to the owner's group.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

constexpr uint32_t AI_C_RoomCulledFlag = 0x20000;
constexpr uint32_t AI_C_RoomGroupFlag = 0x10000;

// The room's registry index, -1 when the flag is 0 or the registry is full.
int32_t AI_EvalFunc_OBJRoomRegister_C(OBJ_tdst_GameObject *room, int32_t flag);
void AI_EvalFunc_OBJRoomUnregister_C(OBJ_tdst_GameObject *room);
// Control flag 0x10000 on every member of the object's group.
void AI_EvalFunc_OBJGroupFlagSet_C(OBJ_tdst_GameObject *owner);
// The culled flag on (on non-zero) or off for every member of the owner's group.
void AI_EvalFunc_OBJGroupCulledSet_C(OBJ_tdst_GameObject *owner, int32_t index, int32_t on);
// The portals end at the first null. A member is seen through a portal when
// the portal is not hidden and both lie in view n's volume: seen members
// lose the culled flag, all others get it.
void AI_EvalFunc_OBJRoomPortalCull_C(OBJ_tdst_GameObject *owner, OBJ_tdst_GameObject *const *portals, int32_t n,
                                     int32_t index);

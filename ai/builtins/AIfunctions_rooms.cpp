// Room built-ins: the registry calls and the group culling of a room's content.
#include "ai/builtins/AIrooms.h"

#include "ai/builtins/AIview.h"
#include "engine/OBJects/OBJrooms.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/animation/GRPgroup.h"

namespace {

void RoomMark(OBJ_tdst_GameObject *object, uint32_t flag, bool on) {
    if (on)
        object->ul_ControlFlags |= flag;
    else
        object->ul_ControlFlags &= ~flag;
}

} // namespace

// A zero flag skips the registration and answers -1; otherwise the answer is whatever the registry
// returns.
int32_t AI_EvalFunc_OBJRoomRegister_C(OBJ_tdst_GameObject *room, int32_t flag) {
    return flag ? OBJ_Room_Register(room) : -1;
}

void AI_EvalFunc_OBJRoomUnregister_C(OBJ_tdst_GameObject *room) { OBJ_Room_Unregister(room); }

void AI_EvalFunc_OBJGroupFlagSet_C(OBJ_tdst_GameObject *owner) {
    GRP_ForEachMemberOf(owner, [](OBJ_tdst_GameObject *m) { RoomMark(m, AI_C_RoomGroupFlag, true); });
}

// The second argument is accepted but has no effect; any nonzero third argument sets the flag.
void AI_EvalFunc_OBJGroupCulledSet_C(OBJ_tdst_GameObject *owner, int32_t, int32_t on) {
    GRP_ForEachMemberOf(owner, [on](OBJ_tdst_GameObject *m) { RoomMark(m, AI_C_RoomCulledFlag, on != 0); });
}

void AI_EvalFunc_OBJRoomPortalCull_C(OBJ_tdst_GameObject *owner, OBJ_tdst_GameObject *const *portals, int32_t n,
                                     int32_t) {
    bool open = false;
    // The portal array ends with a null entry, and the search stops at the first portal that is
    // not forced invisible and is visible in view n. A null or empty array leaves the room closed.
    for (int32_t p = 0; portals && portals[p] && !open; ++p)
        open = !(portals[p]->ul_ControlFlags & OBJ_C_ControlFlag_ForceInvisible) &&
               AI_EvalFunc_VIEWObjectIsVisible_C(portals[p], n);
    // With no open portal all members are culled without a visibility test of their own; otherwise
    // each is culled unless it is visible itself.
    GRP_ForEachMemberOf(owner, [open, n](OBJ_tdst_GameObject *m) {
        RoomMark(m, AI_C_RoomCulledFlag, !(open && AI_EvalFunc_VIEWObjectIsVisible_C(m, n)));
    });
}

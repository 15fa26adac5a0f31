// The collision side of an object's re-initialisation; see COLreinit.h.
#include "engine/collision/COLreinit.h"

#include "engine/WORld/WORworld.h"
#include "engine/collision/COLbroadphase.h"
#include "engine/collision/COLcob.h"
#include "engine/collision/COLevent.h"
#include "engine/collision/COLobject.h"

// Clears what an object carries from earlier collision passes, in turn: broad phase entry, overlap
// list, zone set, collision map. The zone-set and map identity flags are checked against the
// pointers they stand for; a flag with no data behind it is cleared, so both agree afterwards.
void COL_ObjectReinit(OBJ_tdst_GameObject *object) {
    // With no current world there is no broad phase to leave, so only the index is reset.
    if (WOR_gpst_CurrentWorld)
        COL_BroadPhaseRemoveObject(object, WOR_gpst_CurrentWorld);
    else
        object->uw_BroadPhaseIndex = COL_C_NoBroadPhaseIndex;
    OBJ_tdst_Extended *ext = object->pst_Extended;
    OBJ_tdst_Collision *collision = ext ? ext->pst_Collision : nullptr;
    if ((object->ul_ControlFlags & OBJ_C_ControlFlag_HasDetection) && collision && collision->pst_Detection)
        collision->pst_Detection->ul_Count = 0;
    if (object->ul_IdentityFlags & OBJ_C_IdentityFlag_ZoneSets) {
        if (COL_tdst_ZoneSet *set = collision ? collision->pst_ZoneSet : nullptr) {
            set->uw_ActiveMask = 0xffff;
            set->uw_PassFlags = 0;
            COL_ZoneSetCopyMatrix(object);
        } else {
            object->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_ZoneSets;
        }
    }
    if (object->ul_IdentityFlags & OBJ_C_IdentityFlag_ColMap) {
        COL_tdst_ColMap *map = collision ? collision->pst_CobMap : nullptr;
        if (!map) {
            object->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_ColMap;
            // The map is the last step, so returning here skips no other reset.
            return;
        }
        map->uc_Active = 0xff;
        for (int i = 0; i < map->uc_NbCobs; ++i) {
            COL_tdst_Cob *cob = map->dpst_Cob[i];
            // Null slots are passed over, and only triangle cobs have points and event lines
            // restored.
            if (!cob || cob->uc_Type != COL_C_CobTriangles) continue;
            COL_CobRestorePoints(cob);
            COL_EventLinesRestore(cob->pst_EventLines);
        }
    }
}

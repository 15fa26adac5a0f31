// The collision side of an object's re-initialisation; see COLreinit.h.
#include "engine/collision/COLreinit.h"

#include "engine/WORld/WORworld.h"
#include "engine/collision/COLbroadphase.h"
#include "engine/collision/COLobject.h"

void COL_ObjectReinit(OBJ_tdst_GameObject *object) {
    if (WOR_gpst_CurrentWorld)
        COL_BroadPhaseRemoveObject(object, WOR_gpst_CurrentWorld);
    else
        object->uw_BroadPhaseIndex = COL_C_NoBroadPhaseIndex;
    OBJ_tdst_Extended *ext = object->pst_Extended;
    if ((object->ul_ControlFlags & OBJ_C_ControlFlag_HasDetection) && ext && ext->pst_Collision &&
        ext->pst_Collision->pst_Detection)
        ext->pst_Collision->pst_Detection->ul_Count = 0;
    COL_ZonesAndCobsReinit(object);
}

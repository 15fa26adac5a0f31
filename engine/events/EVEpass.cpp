// The world event pass; see EVEpass.h.
#include "engine/events/EVEpass.h"

#include "base/memory/address32.h"
#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORstruct.h"
#include "engine/events/EVEplayer.h"
#include "engine/frame_time.h"
#include "sdk/containers/ptrtable.h"

void EVE_PlayWorldTracks(WOR_tdst_World *world) {
    // Kept because list play multiplies the global: 0.02 with a time factor of 0.5 leaves 0.01.
    const float step = TIM_gf_FrameDelta;
    const PtrTable *active = &world->st_ActivObjects;
    for (PtrTable_tdst_Pair *p = PtrTable_FirstPair(active); p && p < PtrTable_EndPair(active); ++p) {
        // Free slots can lie between used ones, so they are skipped and the walk goes on.
        if (PtrTable_IsFree(p->ul_Key)) continue;
        auto *object = Mem_WordTo<OBJ_tdst_GameObject>(p->ul_Key);
        OBJ_tdst_Extended *ext = object->pst_Extended;
        if (!(object->ul_ControlFlags & OBJ_C_ControlFlag_ActiveThisFrame) || !ext || !ext->pst_Events ||
            (object->ul_ControlFlags & 0x400000) || ((ext->uw_Flags & 0x0004) && !object->uc_DisplaySize))
            continue;
        // List play reads its time factor from this owner, and tracks without an object of their
        // own use its extra matrix, so both are set before the call.
        EVE_gst_Play.pst_Owner = object;
        EVE_gst_Play.pst_ExtraMatrix = OBJ_GetExtraMatrix(object);
        // Every object starts from the frame step: list play leaves it scaled.
        EVE_gf_Step = step;
        EVE_PlayListTracks(static_cast<EVE_tdst_Data *>(ext->pst_Events), nullptr);
    }
    // Undoes the last object's scaling for whatever reads the step next.
    EVE_gf_Step = step;
    EVE_gst_Play.pst_Track = nullptr;
}

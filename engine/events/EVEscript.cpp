// Script-call events; see EVEscript.h.
#include "engine/events/EVEscript.h"

#include "engine/OBJects/OBJstruct.h"
#include "engine/animation/ANIobject.h"
#include "engine/events/EVEplay.h"
#include "engine/events/EVEplayer.h"
#include "engine/script_links.h"

#include <cstddef>
#include <cstring>

bool EVE_gb_Interpolating = false;
float EVE_gf_InterpolatingTime = 0.0f;
uint16_t EVE_guw_InterpolatingDuration = 0;

namespace {

// The run's ring fields hold the value a script call left: one 32-bit word.
static_assert(offsetof(EVE_tdst_TrackRun, uw_RingStart) == offsetof(EVE_tdst_TrackRun, uw_RingSize) + 2);
static_assert(offsetof(EVE_tdst_TrackRun, uw_RingSize) % 4 == 0);

// A script call that also claims a shared key had its data replaced by the
// link, and that data need not be a node list: it never runs.
void *Nodes(const EVE_tdst_Event *event) {
    if (EVE_EventKind(event) != EVE_C_Event_AIFunction || (event->uw_Flags & EVE_C_EventFlag_SharedKey) ||
        !event->ul_Data)
        return nullptr;
    return reinterpret_cast<void *>(event->ul_Data + 4);
}

// The object a script call runs on; null when its gizmo does not exist.
OBJ_tdst_GameObject *Target() {
    const EVE_tdst_PlayContext &play = EVE_gst_Play;
    OBJ_tdst_GameObject *object = play.pst_Track && play.pst_Track->pst_GO ? play.pst_Track->pst_GO : play.pst_Owner;
    if (!play.pst_Track || play.pst_Track->uw_Gizmo == EVE_C_Gizmo_Object) return object;
    if (!object || !(object->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims)) return nullptr;
    return ANI_GizmoObject(object, play.pst_Track->uw_Gizmo);
}

} // namespace

void EVE_ResolveAIEventNodes(EVE_tdst_Event *event) {
    // The reader keeps only lists that end with their end node, so resolution
    // stays inside the record.
    if (void *nodes = Nodes(event)) ENG_gst_ScriptLinks.pfnv_ResolveNodes(nodes);
}

uint32_t EVE_RunAIEvent(EVE_tdst_Event *event) {
    const EVE_tdst_PlayContext &play = EVE_gst_Play;
    if (play.i_AIRestrict && !(play.pst_Track && (play.pst_Track->uw_Flags & EVE_C_TrackFlag_AllowAI))) return 0;
    void *nodes = Nodes(event);
    OBJ_tdst_GameObject *target = nodes ? Target() : nullptr;
    if (!target) return 0;
    // A call may play tracks in turn: the outer event's values come back after it.
    const bool savedInterpolating = EVE_gb_Interpolating;
    const float savedTime = EVE_gf_InterpolatingTime;
    const uint16_t savedDuration = EVE_guw_InterpolatingDuration;
    EVE_gb_Interpolating = true;
    EVE_gf_InterpolatingTime = play.pst_Run ? play.pst_Run->f_Time : 0.0f;
    EVE_guw_InterpolatingDuration = event->uw_Duration;
    bool left = false;
    uint32_t value = ENG_gst_ScriptLinks.pfnul_RunNodes(nodes, target, &left);
    EVE_gb_Interpolating = savedInterpolating;
    EVE_gf_InterpolatingTime = savedTime;
    EVE_guw_InterpolatingDuration = savedDuration;
    if (left && play.pst_Run) std::memcpy(&play.pst_Run->uw_RingSize, &value, 4);
    return left ? value : 0;
}

const uint32_t *EVE_CurrentPlayValue() {
    const EVE_tdst_PlayContext &play = EVE_gst_Play;
    if (!play.pst_Track || !play.pst_Run) return nullptr;
    return reinterpret_cast<const uint32_t *>(&play.pst_Run->uw_RingSize);
}

// The choice of a zone among the camera's eight zone slots, shared by the
// zone dispatcher and the combat camera: by priority (ties keep the earlier
// slot), the zone to return to from the history, the count of used slots
// and the pruning of slots whose zone no longer holds the followed actor.
#include "CameraLayout.h"
#include "ai/AIinterp.h"
#include "logic/camera/CAM_Manager.h"
#include "logic/camera/CamZone.h"
#include "logic/camera/Camera.h"
#include "logic/camera/CameraShared.h"
#include "logic/shared/AIModel.h"

namespace {

RefCache<1> g_refs(std::array<AIModel_tdst_Key, 1>{{{'(', CAM_Manager_C_ObjectKey}}});

// The local starts at 0, so a zone whose call writes nothing ranks as priority 0.
int32_t Priority(uint32_t zone) {
    int32_t priority = 0;
    CamZone_fn_GetPriority(AIModel_ResolveRef(zone), &priority);
    return priority;
}

// The highest history entry holding the zone, or -1.
int32_t HistoryEntry(uint32_t zone) {
    OBJ_tdst_GameObject *object = AIModel_ResolveRef(zone);
    // The object test in the loop condition makes an unresolved zone give -1 without a scan.
    // Resolved objects are compared, not the stored words.
    for (int32_t i = Camera_C_ZoneHistory - 1; object && i >= 0; --i)
        if (AIModel_ResolveRef(SlotsCamera::ZoneHistory(Self(), i)) == object) return i;
    return -1;
}

} // namespace

// With Reevaluate set, a return zone wins whatever the priorities; failing that, all resolvable
// slots compete and none is emptied. Without it, a slot whose zone no longer holds the followed
// actor is emptied on the way.
void Camera_fn_ChooseZone(OBJ_tdst_GameObject *camera, uint32_t *out) {
    SlotsCamera::Procedure scope(camera);
    AI_tdst_Instance *self = Self();
    *out = 0;
    const bool reevaluate = SlotsCamera::Reevaluate(self) != 0;
    if (reevaluate) {
        Camera_fn_FindReturnZone(camera, out);
        if (*out) return;
    }
    // Starting at -1 lets a zone of priority 0 win. The strict comparison settles ties: priorities
    // 2, 5, 5 give the second slot.
    int32_t best = -1;
    for (int32_t i = 0; i < Camera_C_ZoneSlots; ++i) {
        const uint32_t zone = SlotsCamera::ZoneSlots(self, i);
        if (!zone) continue;
        if (!reevaluate && !Camera_ZoneHoldsActor(zone, SlotsCamera::FollowedActor(self))) {
            SlotsCamera::ZoneSlots(self, i) = 0;
            continue;
        }
        if (!AIModel_ResolveRef(zone)) continue;
        const int32_t priority = Priority(zone);
        if (priority > best) {
            best = priority;
            *out = zone;
        }
    }
    // The change flag drops only when no zone came out; after a successful choice it stays as it
    // was.
    if (!AIModel_ResolveRef(*out)) SlotsCamera::ZoneSlotsChanged(self) = 0;
}

// Tries three sources in turn: the slotted zone standing highest in the history, the highest
// history entry of the freecam type, then the manager's freecam zone. Slotted zones at entries 2
// and 5 give the one at 5.
void Camera_fn_FindReturnZone(OBJ_tdst_GameObject *camera, uint32_t *out) {
    SlotsCamera::Procedure scope(camera);
    g_refs.Refresh();
    AI_tdst_Instance *self = Self();
    *out = 0;
    int32_t best = -1;
    for (int32_t i = 0; i < Camera_C_ZoneSlots; ++i) {
        const uint32_t zone = SlotsCamera::ZoneSlots(self, i);
        const int32_t entry = zone ? HistoryEntry(zone) : -1;
        if (entry > best) {
            best = entry;
            *out = zone;
        }
    }
    if (*out) return;
    // This scan looks at the history alone, so the zone it returns need not be in a slot.
    for (int32_t i = Camera_C_ZoneHistory - 1; i >= 0; --i) {
        OBJ_tdst_GameObject *zone = AIModel_ResolveRef(SlotsCamera::ZoneHistory(self, i));
        int32_t type = 0;
        if (zone) fni_GetCameraParamB(zone, &type);
        if (type == CamZone_C_TypeFreecam) {
            *out = SlotsCamera::ZoneHistory(self, i);
            return;
        }
    }
    if (OBJ_tdst_GameObject *manager = g_refs.Object(0)) CAM_Manager_fn_FindFreecamZone(manager, out);
}

// Gives the first slot above the priority, not the best one: asked with 3, slots of 2, 4 and 9
// give the 4.
void Camera_fn_FindHigherPriorityZone(OBJ_tdst_GameObject *camera, uint32_t *out, int32_t priority) {
    SlotsCamera::Procedure scope(camera);
    *out = 0;
    for (int32_t i = 0; i < Camera_C_ZoneSlots; ++i) {
        const uint32_t zone = SlotsCamera::ZoneSlots(Self(), i);
        if (AIModel_ResolveRef(zone) && Priority(zone) > priority) {
            *out = zone;
            return;
        }
    }
}

void Camera_fn_CountZoneSlots(OBJ_tdst_GameObject *camera, int32_t *count) {
    SlotsCamera::Procedure scope(camera);
    *count = 0;
    // Counts non-zero words, so a slot whose zone no longer resolves still counts.
    for (int32_t i = 0; i < Camera_C_ZoneSlots; ++i) *count += SlotsCamera::ZoneSlots(Self(), i) != 0;
}

void Camera_fn_PruneZoneSlots(OBJ_tdst_GameObject *camera) {
    SlotsCamera::Procedure scope(camera);
    AI_tdst_Instance *self = Self();
    for (int32_t i = 0; i < Camera_C_ZoneSlots; ++i) {
        const uint32_t zone = SlotsCamera::ZoneSlots(self, i);
        OBJ_tdst_GameObject *object = AIModel_ResolveRef(zone);
        if (!object) continue;
        // Only volume kinds 0 and 1 are tested against the actor; the -1 start keeps a zone of
        // unknown kind in its slot.
        int32_t kind = -1;
        CamZone_fn_GetVolumeKind(object, &kind);
        if ((kind == 0 || kind == 1) && !Camera_ZoneHoldsActor(zone, SlotsCamera::FollowedActor(self)))
            SlotsCamera::ZoneSlots(self, i) = 0;
    }
}

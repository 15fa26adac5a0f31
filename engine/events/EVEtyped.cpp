// Recorder snapshot events; see EVEtyped.h.
//
// | type | recorded                                    | restored            |
// |------|---------------------------------------------|---------------------|
// | 1    | action, item, repeats, target, pending, rate | every frame         |
// | 2    | script track words and variables            | at the event's start|
// | 3    | dynamics words, zone-set and cob-map bits   | at the event's start|
// | 4, 9 | father (or none) and local matrix           | 4 at start, 9 always|
// | 7    | channel weights 1-7 of the action player    | remembered for 1    |
// | 5    | the rope's flags, turn, ramp, point kinds   | every frame         |
// | 6    | the rope bridge's positions                 | every frame, blended|
// | 8    | the partial player's action or -1           | every frame         |
// | 16   | the instances modifier's count, placements  | every frame, blended|
// | 256  | run states of the object's own tracks       | every frame         |
#include "engine/events/EVEtyped.h"

#include "base/log.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJhierarchy.h"
#include "engine/OBJects/OBJidentity.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/animation/ACTduration.h"
#include "engine/animation/ACTpartial.h"
#include "engine/animation/ACTset.h"
#include "engine/animation/ANIbones.h"
#include "engine/animation/ANIplayer.h"
#include "engine/animation/ANIstep.h"
#include "engine/animation/ANIstruct.h"
#include "engine/collision/COLstruct.h"
#include "engine/collision/COLutil.h"
#include "engine/collision/DYNobject.h"
#include "engine/collision/DYNrecord.h"
#include "engine/collision/DYNstruct.h"
#include "engine/events/EVEdata.h"
#include "engine/events/EVEkey.h"
#include "engine/events/EVEplayer.h"
#include "engine/frame_time.h"
#include "engine/modifiers/MDFrecorder.h"
#include "engine/modifiers/MDFrope.h"
#include "engine/modifiers/MDFropebridge.h"
#include "engine/time_recorder.h"
#include "engine/script_links.h"
#include "sdk/MATHs/MATHquat.h"

#include <algorithm>
#include <cstring>

// The weight snapshots to blend between and the share of the first one. EVE_PlayTypedEvent fills
// it from a blend event and EVE_ApplyBlendWeights reads it later. The pointers lead into the
// track's key buffer and are not copies, so they hold only as long as that buffer does.
EVE_tdst_BlendState EVE_gst_Blend = {nullptr, nullptr, 0.0f};

namespace {

// Seconds into an event that still count as its start, for the snapshots restored once rather than
// every frame.
constexpr float kAtStart = 0.001f;

// Gives the event's record without checking its type, so a caller must know the type already or
// test it. A packed key has no record to point at and gives null, like an empty event.
template <class T> T *TypedRecord(const EVE_tdst_Event *event) {
    return event && event->ul_Data && !EVE_IsPackedKey(event->ul_Data) ? reinterpret_cast<T *>(event->ul_Data)
                                                                        : nullptr;
}

// The checked form of TypedRecord: null unless the event holds a record of exactly this type. The
// record and play functions rely on it to ignore events of other kinds.
template <class T> T *Typed(const EVE_tdst_Event *event, uint16_t type) {
    return EVE_GetTypedEventType(event) == type ? TypedRecord<T>(event) : nullptr;
}

// Counts the runs, not the list's tracks, because the runs are what the own-tracks snapshot
// copies.
uint32_t OwnTrackCount(OBJ_tdst_GameObject *object) {
    const EVE_tdst_Data *data = EVE_ObjectData(object);
    return data ? data->uw_NumRuns : 0;
}

// One zeroed block of ring x slot bytes; slot i's event gets the kind, flags
// and record i, whose head says size and type.
uint8_t *AllocSlots(EVE_tdst_Track *track, const EVE_tdst_TrackRun *run, size_t slot, uint16_t headSize,
                    uint16_t type, uint16_t flags) {
    // The ring size is the number of events that get a slot, so pst_AllEvents must have room for
    // at least that many. Without a ring or events nothing is freed or changed.
    uint16_t ring = run->uw_RingSize;
    if (!ring || !track->pst_AllEvents) return nullptr;
    // Slots are rounded up to 8 bytes so that each record starts aligned: a size of 20 takes 24.
    // It also keeps bit 0 of the record's address clear, which is what tells a pointer from a
    // packed key.
    slot = (slot + 7) & ~size_t(7);
    // The old buffer goes first, so records the events held until now are gone. The loop below
    // gives each event of the ring its new address.
    Mem_Free(track->pc_KeyBuffer);
    track->pc_KeyBuffer = static_cast<uint8_t *>(Mem_AllocZeroed(uint32_t(ring * slot)));
    for (uint16_t i = 0; i < ring; ++i) {
        uint8_t *record = track->pc_KeyBuffer + size_t(i) * slot;
        EVE_tdst_KeyRecord head{headSize, type};
        std::memcpy(record, &head, sizeof head);
        // The whole flag word is replaced, label and wait bits included. The duration is left as
        // it was.
        track->pst_AllEvents[i].uw_Flags = flags;
        track->pst_AllEvents[i].ul_Data = reinterpret_cast<uintptr_t>(record);
    }
    return track->pc_KeyBuffer;
}

// Records that point into their own slot: the trailing part starts behind the head record.
template <class Head, class Tail, class Bind>
void AllocWithTail(EVE_tdst_Track *track, const EVE_tdst_TrackRun *run, uint16_t type, uint16_t flags, size_t tail,
                   Bind bind) {
    // Head and tail are rounded separately so that both start on 8 bytes. A head of 20 bytes with
    // a tail of 10 puts the tail at 24 and makes the slot 40 bytes. The size in the record's head
    // counts the head structure alone, without its tail.
    size_t head = (sizeof(Head) + 7) & ~size_t(7);
    size_t slot = (head + tail + 7) & ~size_t(7);
    if (!AllocSlots(track, run, slot, uint16_t(sizeof(Head)), type, flags)) return;
    for (uint16_t i = 0; i < run->uw_RingSize; ++i) {
        auto *record = reinterpret_cast<Head *>(track->pst_AllEvents[i].ul_Data);
        // bind stores the tail's address in the record itself. Such a record therefore can't be
        // copied byte for byte to another slot: the copy would still point at the first slot's
        // tail.
        bind(record, reinterpret_cast<Tail *>(reinterpret_cast<uint8_t *>(record) + head));
    }
}

// One-shot is for state put back once, at the event's start. The every-frame form leaves that flag
// out so that the snapshot is applied for as long as the event lasts.
constexpr uint16_t kOneShot = EVE_C_Event_TypedSnapshot | EVE_C_EventFlag_OneShot;
constexpr uint16_t kEveryFrame = EVE_C_Event_TypedSnapshot;

// The event after the run's current one (event 0 after the last when the track loops, else itself).
const EVE_tdst_Event *NextEvent(EVE_tdst_Event *event, const EVE_tdst_TrackRun *run) {
    // The track comes from the play context, not from a parameter, so this is valid only while the
    // event's own track is being played. Without a track the event is its own successor, and a
    // blend towards it stands still.
    EVE_tdst_Track *track = EVE_gst_Play.pst_Track;
    if (!track || !track->uw_NumEvents) return event;
    uint32_t next = run->uw_CurrentEvent + 1u;
    if (next >= track->uw_NumEvents) {
        if (!(track->uw_Flags & EVE_C_TrackFlag_Loop)) return event;
        next = 0;
    }
    return EVE_GetEvent(track, run, next);
}

// i_HasFather tells whether the object had a hierarchy record at all; the father pointer in it may
// still be null. Depending on it, the identity flag is removed or added first, and only then are
// father and matrix written.
void RestoreHierarchy(OBJ_tdst_GameObject *object, const EVE_tdst_HierarchySnapshot *s) {
    bool has = object->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy;
    if (!s->i_HasFather) {
        if (has) OBJ_ChangeIdentityFlags(object, object->ul_IdentityFlags & ~OBJ_C_IdentityFlag_Hierarchy, ~0u);
        return;
    }
    if (!has) OBJ_ChangeIdentityFlags(object, object->ul_IdentityFlags | OBJ_C_IdentityFlag_Hierarchy, ~0u);
    // Looked up again after the flag change, since the hierarchy record may still be absent; the
    // father and matrix are then skipped.
    if (!object->pst_Base || !object->pst_Base->pst_Hierarchy) return;
    object->pst_Base->pst_Hierarchy->pst_Father = static_cast<OBJ_tdst_GameObject *>(s->pst_Father);
    object->pst_Base->pst_Hierarchy->st_LocalMatrix = s->st_LocalMatrix;
}

void RestoreScript(OBJ_tdst_GameObject *object, const EVE_tdst_ScriptSnapshot *s) {
    if (!ENG_ScriptInstance(object)) return;
    ENG_gst_ScriptLinks.pfnv_RestoreScript(object, s);
    // pst_Extended is used without a test here: EVE_PlayTypedEvent checks it before calling.
    object->pst_Extended->uw_Flags &= uint16_t(~0x4000);
}

// The dynamics words a snapshot keeps, copied into the snapshot or back into
// the object: one list of fields for both ways.
template <bool Restore> void CopyDynamics(EVE_tdst_DynamicsSnapshot *s, OBJ_tdst_GameObject *object) {
    // The object must have dynamics: both callers test DYN_DynamicsOf first, and the pointer is
    // used here unchecked.
    DYN_tdst_Dynamics *dyn = DYN_DynamicsOf(object);
    auto copy = [](auto &kept, auto &live) {
        if constexpr (Restore)
            live = kept;
        else
            kept = live;
    };
    if constexpr (Restore) {
        // Flags go through DYN_SetFlags, not a plain store, and only when they differ. Both ways
        // the flags are dealt with first: when recording, the tests on s->ul_Flags below need the
        // value just stored.
        if (dyn->ul_DynFlags != s->ul_Flags) DYN_SetFlags(dyn, s->ul_Flags, dyn->ul_DynFlags);
    } else {
        s->ul_Flags = dyn->ul_DynFlags;
    }
    copy(s->st_Momentum, dyn->st_Momentum);
    copy(s->st_Force, dyn->st_Force);
    copy(s->f_InvMass, dyn->f_InvMass);
    copy(s->f_SpeedLimit, dyn->f_SpeedLimit);
    copy(s->f_GravitySpeedLimit, dyn->f_GravitySpeedLimit);
    copy(s->f_CollisionParam, dyn->f_CollisionParam);
    // The optional parts need both the recorded flag and a live record. When the flag is set but
    // the object has no such record, the part is skipped in either direction.
    if ((s->ul_Flags & DYN_C_HasForces) && dyn->pst_Forces) {
        copy(s->st_ForceB, dyn->pst_Forces->st_ForceB);
        copy(s->st_ForceC, dyn->pst_Forces->st_ForceC);
    }
    if ((s->ul_Flags & DYN_C_HasRotation) && dyn->pst_Rotation) {
        copy(s->st_Rotation, dyn->pst_Rotation->st_Rotation);
        // The snapshot keeps these flags in a byte while the live word is wider, so a 32-bit local
        // carries them in both directions. Only the low 8 bits go through: 0x105 would be kept as
        // 0x05.
        uint32_t flags = s->uc_RotationFlags;
        copy(flags, dyn->pst_Rotation->ul_Flags);
        s->uc_RotationFlags = uint8_t(flags);
    }
    if (COL_tdst_ZoneSet *set = COL_ZoneSetOf(object)) {
        copy(s->uw_ZoneActiveMask, set->uw_ActiveMask);
        copy(s->uw_ZoneFlags, set->uw_ZoneFlags);
    }
    if (COL_tdst_ColMap *map = COL_MapOf(object)) copy(s->uc_CobActive, map->uc_Active);
}

// A negative action means that the partial player was idle when recorded, so a player active now
// is stopped. Otherwise the recorded action is set and moved to the time reached in the event.
void RestorePartial(OBJ_tdst_GameObject *object, const EVE_tdst_PartialSnapshot *s, float runTime) {
    ANI_tdst_Anim *anim = ANI_ObjectAnim(object);
    if (!anim || !anim->pst_Partial) return;
    if (s->l_Action < 0) {
        if (anim->uc_Activity & ANI_C_Active_Partial) ACT_ClearActionFlag(object);
        return;
    }
    ACT_PlayerSetAction(object, s->l_Action, 1);
    float saved = TIM_gf_FrameDelta;
    // The global frame delta is replaced while the envelope and the player step, so that code
    // reading the global sees the same time as the argument. It must be put back, or the rest of
    // the frame would run with the event's time.
    TIM_gf_FrameDelta = runTime / REC_C_UnitScale;
    ACT_PlayerUpdateEnvelope(anim->pst_Partial, TIM_gf_FrameDelta);
    ACT_PlayerStep(object, anim, TIM_gf_FrameDelta);
    TIM_gf_FrameDelta = saved;
}

// The rope words a snapshot keeps, copied into the snapshot or back into the rope.
template <bool Restore> void CopyRope(EVE_tdst_RopeSnapshot *s, MDF_tdst_RopeData *rope) {
    auto copy = [](auto &kept, auto &live) {
        if constexpr (Restore)
            live = kept;
        else
            kept = live;
    };
    copy(s->ul_Flags, rope->ul_Flags);
    copy(s->f_TurnSpeed, rope->f_TurnSpeed);
    copy(s->f_TurnAccel, rope->f_TurnAccel);
    copy(s->f_TurnRampAngle, rope->f_TurnRampAngle);
    copy(s->f_TurnGain, rope->f_TurnGain);
    copy(s->f_TurnAngle, rope->f_TurnAngle);
    copy(s->f_Ramp, rope->st_Swing.m_fRamp);
    copy(s->b_Started, rope->st_Swing.m_bStarted);
    // Bounded by both the rope's points and the snapshot's fixed array. Points beyond the array
    // are neither recorded nor restored.
    const uint32_t kinds = std::min(rope->ul_NbPoints, EVE_C_RopeSnapshotKinds);
    for (uint32_t i = 0; i < kinds; ++i) copy(s->aul_Kind[i], rope->dst_Points[i].ul_Kind);
}

void RestoreOwnTracks(OBJ_tdst_GameObject *object, const EVE_tdst_OwnTracksSnapshot *s) {
    EVE_tdst_Data *data = EVE_ObjectData(object);
    if (!data || !data->pst_Runs) return;
    // The snapshot's count was fixed when its slots were allocated, and the object's runs may have
    // changed since. The smaller count keeps both arrays in bounds: 4 recorded and 6 live runs
    // restore the first 4.
    uint32_t count = std::min<uint32_t>(s->ul_Count, data->uw_NumRuns);
    for (uint32_t i = 0; i < count; ++i) {
        // Time, current event and flags are all that is put back. The ring fields stay live, so a
        // run keeps its own ring position.
        data->pst_Runs[i].f_Time = s->pst_Runs[i].f_Time;
        data->pst_Runs[i].uw_CurrentEvent = s->pst_Runs[i].uw_CurrentEvent;
        data->pst_Runs[i].uw_Flags = s->pst_Runs[i].uw_Flags;
    }
}

} // namespace

// Takes the type from the high half of a packed key or from the record's head, and gives 0 for no
// data. The event kind is not checked: on an interpolation key the result is its key flags, not a
// snapshot type.
uint16_t EVE_GetTypedEventType(const EVE_tdst_Event *event) {
    if (!event || !event->ul_Data) return 0;
    if (EVE_IsPackedKey(event->ul_Data)) return EVE_PackedKeyFlags(event->ul_Data);
    return reinterpret_cast<const EVE_tdst_KeyRecord *>(event->ul_Data)->uw_KeyFlags;
}

// Gives each event of the ring an empty record of the type, sized for this object where the type
// has a variable part. The recording functions later fill these slots without allocating. An
// unknown type leaves the track as it was.
void EVE_PreallocTypedEvents(EVE_tdst_Track *track, const EVE_tdst_TrackRun *run, uint16_t type,
                             OBJ_tdst_GameObject *object) {
    switch (type) {
    case EVE_C_Snap_Action:
        // The zeroed block is not the empty state of this type, so each slot is reset to the
        // no-action values at once.
        if (AllocSlots(track, run, sizeof(EVE_tdst_ActionSnapshot), sizeof(EVE_tdst_ActionSnapshot), type, kEveryFrame))
            for (uint16_t i = 0; i < run->uw_RingSize; ++i) EVE_ResetActionSnapshot(&track->pst_AllEvents[i]);
        break;
    case EVE_C_Snap_Script: {
        if (!ENG_ScriptInstance(object)) return;
        // The size of the variables is asked once and kept in each slot as ul_VarsSize, next to
        // the address of the tail that holds them.
        uint32_t size = ENG_gst_ScriptLinks.pfnul_ScriptVarsSize(object);
        AllocWithTail<EVE_tdst_ScriptSnapshot, uint8_t>(track, run, type, kOneShot, size,
                                                        [size](EVE_tdst_ScriptSnapshot *s, uint8_t *tail) {
                                                            s->pc_Vars = tail;
                                                            s->ul_VarsSize = size;
                                                        });
        break;
    }
    case EVE_C_Snap_Dynamics:
        AllocSlots(track, run, sizeof(EVE_tdst_DynamicsSnapshot), sizeof(EVE_tdst_DynamicsSnapshot), type, kOneShot);
        break;
    // Both types share one record layout and differ only in the one-shot flag, which is why
    // recording accepts either.
    case EVE_C_Snap_Hierarchy:
    case EVE_C_Snap_HierarchyEveryFrame:
        AllocSlots(track, run, sizeof(EVE_tdst_HierarchySnapshot), sizeof(EVE_tdst_HierarchySnapshot), type,
                   type == EVE_C_Snap_Hierarchy ? kOneShot : kEveryFrame);
        break;
    case EVE_C_Snap_Blend:
        AllocSlots(track, run, sizeof(EVE_tdst_BlendSnapshot), sizeof(EVE_tdst_BlendSnapshot), type, kOneShot);
        break;
    case EVE_C_Snap_Partial:
        AllocSlots(track, run, sizeof(EVE_tdst_PartialSnapshot), sizeof(EVE_tdst_PartialSnapshot), type, kEveryFrame);
        break;
    case EVE_C_Snap_Mdf20:
        AllocSlots(track, run, sizeof(EVE_tdst_RopeSnapshot), sizeof(EVE_tdst_RopeSnapshot), type, kEveryFrame);
        break;
    case EVE_C_Snap_Mdf29:
        EVE_RopeBridgeEvent_Prealloc(track, run, object);
        break;
    // The slot has a fixed size whatever the object's instance count is, so recording has to cap
    // the placements it copies.
    case EVE_C_Snap_Mdf31:
        AllocSlots(track, run, sizeof(EVE_tdst_InstancesSnapshot), sizeof(EVE_tdst_InstancesSnapshot), type,
                   kEveryFrame);
        break;
    default:
        break;
    }
}

// Chooses the allocation by event kind. Script calls and the two goto kinds have no record to
// allocate: they are logged and the track stays unchanged, as it does for an unknown kind.
void EVE_PreallocTrackEvent(EVE_tdst_Track *track, const EVE_tdst_TrackRun *run, uint16_t kind, uint16_t type,
                            OBJ_tdst_GameObject *object) {
    switch (kind) {
    case EVE_C_Event_InterpolationKey:
        EVE_PreallocKeyEvents(track, run, kind, type);
        return;
    case EVE_C_Event_Snapshot: {
        // The number of runs is fixed here and stored in every slot. Runs the object gains later
        // are not recorded, since both copying functions take the smaller count.
        uint32_t count = OwnTrackCount(object);
        AllocWithTail<EVE_tdst_OwnTracksSnapshot, EVE_tdst_OwnRun>(
            track, run, EVE_C_Snap_OwnTracks, EVE_C_Event_Snapshot | EVE_C_EventFlag_OneShot,
            count * sizeof(EVE_tdst_OwnRun), [count](EVE_tdst_OwnTracksSnapshot *s, EVE_tdst_OwnRun *tail) {
                s->pst_Runs = tail;
                s->ul_Count = count;
            });
        return;
    }
    case EVE_C_Event_TypedSnapshot:
        EVE_PreallocTypedEvents(track, run, type, object);
        return;
    case EVE_C_Event_AIFunction:
    case EVE_C_Event_GotoLabel:
    case EVE_C_Event_GotoListLabel:
        LOG_Printf("Assertion failed: EVEinit(319): Unsupported event type in EVE_PreallocTrackEvent\n");
        return;
    default:
        LOG_Printf("Assertion failed: EVEinit(322): Unknown Event type in EVE_PreallocTrackEvent\n");
        return;
    }
}

// Writes the empty state: no action, all-ones indices and a rate of -1. EVE_RestoreAction returns
// at once on such a record. The type is not tested, so the event must already be an action
// snapshot.
void EVE_ResetActionSnapshot(EVE_tdst_Event *event) {
    if (auto *s = TypedRecord<EVE_tdst_ActionSnapshot>(event)) {
        s->uw_Action = ACT_C_NoAction;
        s->uc_Item = 0xFF;
        s->uc_Repeat = 0xFF;
        s->uw_Target = 0xFFFF;
        s->uw_StartFrame = 0xFFFF;
        s->st_Pending = {0xFFFF, 0xFF, 0xFF};
        s->f_Frequency = -1.0f;
    }
}

void EVE_RecordAction(EVE_tdst_Event *event, OBJ_tdst_GameObject *object) {
    auto *s = Typed<EVE_tdst_ActionSnapshot>(event, EVE_C_Snap_Action);
    if (!s) return;
    const ANI_tdst_Anim *anim = ANI_ObjectAnim(object);
    const ACT_tdst_ActionPlayer *player = anim ? ANI_ActionPlayer(anim) : nullptr;
    // An object without animation gets the empty state instead of being skipped, so a reused ring
    // slot can't bring back an older action.
    if (!anim) {
        EVE_ResetActionSnapshot(event);
        return;
    }
    s->uw_Action = anim->uw_CurrentAction;
    s->uc_Item = anim->uc_CurrentItem;
    s->uc_Repeat = anim->uc_Repeat;
    s->uw_Target = anim->uw_Target;
    s->uw_StartFrame = anim->uw_StartFrame;
    s->st_Pending = anim->st_Pending;
    // Without an action player the rate is -1, which EVE_RestoreAction takes as no rate to set.
    s->f_Frequency = player ? player->st_Player.f_Frequency : -1.0f;
}

void EVE_RecordScript(EVE_tdst_Event *event, OBJ_tdst_GameObject *object, const EVE_tdst_Event *lastAction,
                      float sinceAction) {
    auto *s = Typed<EVE_tdst_ScriptSnapshot>(event, EVE_C_Snap_Script);
    if (!s || !ENG_ScriptInstance(object)) return;
    ENG_gst_ScriptLinks.pfnv_StoreScript(s, object);
    // The last action goes into the script snapshot by value, with the time since it, so it stays
    // usable after the action event's own slot is overwritten. Without animation or a valid action
    // event only the no-action mark is written, and f_SinceAction then keeps its old value.
    const auto *action = Typed<EVE_tdst_ActionSnapshot>(lastAction, EVE_C_Snap_Action);
    if ((object->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims) && action) {
        s->st_LastAction = *action;
        s->f_SinceAction = sinceAction;
    } else {
        s->st_LastAction.uw_Action = ACT_C_NoAction;
    }
}

void EVE_RecordDynamics(EVE_tdst_Event *event, OBJ_tdst_GameObject *object) {
    if (auto *s = Typed<EVE_tdst_DynamicsSnapshot>(event, EVE_C_Snap_Dynamics); s && DYN_DynamicsOf(object))
        CopyDynamics<false>(s, object);
}

void EVE_RecordHierarchy(EVE_tdst_Event *event, OBJ_tdst_GameObject *object) {
    auto *s = TypedRecord<EVE_tdst_HierarchySnapshot>(event);
    uint16_t type = EVE_GetTypedEventType(event);
    if (!s || (type != EVE_C_Snap_Hierarchy && type != EVE_C_Snap_HierarchyEveryFrame)) return;
    const OBJ_tdst_Hierarchy *h = OBJ_HierarchyOf(object);
    // An object without a hierarchy is recorded as such. Its matrix is then left unwritten, and
    // RestoreHierarchy doesn't read it in that case.
    s->i_HasFather = h ? 1 : 0;
    s->pst_Father = h ? h->pst_Father : nullptr;
    if (h) s->st_LocalMatrix = h->st_LocalMatrix;
}

// Compares whether there is a hierarchy and which father it names; a moved local matrix alone is
// no change. Without a record the answer is true, so a caller with nothing recorded yet sees a
// change.
bool EVE_HierarchyChanged(const EVE_tdst_Event *event, const OBJ_tdst_GameObject *object) {
    const auto *s = TypedRecord<EVE_tdst_HierarchySnapshot>(event);
    const OBJ_tdst_Hierarchy *h = OBJ_HierarchyOf(object);
    if (!s) return true;
    if (!h) return s->i_HasFather != 0;
    return !s->i_HasFather || s->pst_Father != h->pst_Father;
}

void EVE_RecordBlend(EVE_tdst_Event *event, OBJ_tdst_GameObject *object) {
    auto *s = Typed<EVE_tdst_BlendSnapshot>(event, EVE_C_Snap_Blend);
    const ANI_tdst_Anim *anim = ANI_ObjectAnim(object);
    const ACT_tdst_ActionPlayer *player = anim ? ANI_ActionPlayer(anim) : nullptr;
    if (!s || !player || !player->st_Player.pst_Channels) return;
    int count = ANI_ChannelCount(&player->st_Player);
    // Weights are written for channels 1 to 7, with 0 for those the player lacks, so a reused slot
    // keeps no old weight. With 3 channels, entries 1 and 2 are copied and 3 to 7 become 0. Entry
    // 0 is not written.
    for (int i = 1; i < 8; ++i) s->af_Weight[i] = i < count ? player->st_Player.pst_Channels[i].f_Weight : 0.0f;
}

void EVE_RecordPartial(EVE_tdst_Event *event, OBJ_tdst_GameObject *object) {
    auto *s = Typed<EVE_tdst_PartialSnapshot>(event, EVE_C_Snap_Partial);
    if (!s) return;
    const ANI_tdst_Anim *anim = ANI_ObjectAnim(object);
    // The action counts only while the partial player is active; a player that exists but is idle
    // gives -1, which RestorePartial takes as a stop.
    s->l_Action = anim && anim->pst_Partial && (anim->uc_Activity & ANI_C_Active_Partial) ? anim->pst_Partial->uw_Action
                                                                                          : -1;
}

void EVE_RecordOwnTracks(EVE_tdst_Event *event, OBJ_tdst_GameObject *object) {
    auto *s = TypedRecord<EVE_tdst_OwnTracksSnapshot>(event);
    const EVE_tdst_Data *data = EVE_ObjectData(object);
    if (!s || EVE_GetTypedEventType(event) != EVE_C_Snap_OwnTracks || !data || !data->pst_Runs) return;
    // Bounded by the slot's tail and the live runs, so a changed track list can't write past the
    // record.
    uint32_t count = std::min<uint32_t>(s->ul_Count, data->uw_NumRuns);
    for (uint32_t i = 0; i < count; ++i)
        s->pst_Runs[i] = {data->pst_Runs[i].f_Time, data->pst_Runs[i].uw_CurrentEvent, data->pst_Runs[i].uw_Flags};
}

void EVE_RecordRope(EVE_tdst_Event *event, OBJ_tdst_GameObject *object) {
    auto *s = Typed<EVE_tdst_RopeSnapshot>(event, EVE_C_Snap_Mdf20);
    if (MDF_tdst_RopeData *rope = static_cast<MDF_tdst_RopeData *>(MDF_FindType20(object)); s && rope)
        CopyRope<false>(s, rope);
}

void EVE_RecordInstances(EVE_tdst_Event *event, OBJ_tdst_GameObject *object) {
    auto *s = Typed<EVE_tdst_InstancesSnapshot>(event, EVE_C_Snap_Mdf31);
    const MDF_tdst_Modifier *m = MDF_Instances_Find(object);
    const auto *d = m ? static_cast<const MDF_tdst_InstancesData *>(m->p_Data) : nullptr;
    if (!s || !d) return;
    // The full count is kept even when it exceeds the placements the record can hold. Playing sets
    // this count again but moves only the placements that were kept.
    s->l_Count = d->l_NbInstances;
    const int32_t kept = d->dst_Instances ? std::min(d->l_NbInstances, int32_t(EVE_C_InstancesSnapshotRecords)) : 0;
    for (int32_t i = 0; i < kept; ++i) s->ast_Records[i] = d->dst_Instances[i];
}

namespace {

// The recorded count, then each placement the snapshot holds blended towards the next event's.
void PlayInstances(EVE_tdst_Event *event, const EVE_tdst_TrackRun *run, OBJ_tdst_GameObject *object) {
    const auto *s = Typed<EVE_tdst_InstancesSnapshot>(event, EVE_C_Snap_Mdf31);
    MDF_tdst_Modifier *m = MDF_Instances_Find(object);
    if (!s || !m) return;
    const auto *next = Typed<EVE_tdst_InstancesSnapshot>(NextEvent(event, run), EVE_C_Snap_Mdf31);
    // With no instances snapshot to follow, the event blends with itself and the placements hold
    // still.
    if (!next) next = s;
    // The count is set before p_Data and l_NbInstances are read, so the loop below is bounded by
    // the modifier's state after the change.
    MDF_Type31SetParam(m, s->l_Count);
    auto *d = static_cast<MDF_tdst_InstancesData *>(m->p_Data);
    const float length = EVE_Seconds(event->uw_Duration);
    // The share of the event already played, held within 0 and 1. A duration of 6 is 0.1 s, so at
    // 0.025 s t is 0.25. An event without length goes straight to the next placement, which also
    // avoids a division by zero.
    const float t = length > 0.0f ? std::clamp(run->f_Time / length, 0.0f, 1.0f) : 1.0f;
    const int32_t kept = d->dst_Instances ? std::min(d->l_NbInstances, int32_t(EVE_C_InstancesSnapshotRecords)) : 0;
    for (int32_t i = 0; i < kept; ++i) {
        const MDF_tdst_Instance &a = s->ast_Records[i], &b = next->ast_Records[i];
        MDF_tdst_Instance &to = d->dst_Instances[i];
        // Model and enabled state can't be blended and come from this event alone.
        to.ul_Model = a.ul_Model;
        to.l_Enabled = a.l_Enabled;
        to.st_Matrix = a.st_Matrix;
        Matrix_Interpolate(&to.st_Matrix, &a.st_Matrix, &b.st_Matrix, t, true);
        // The translation is blended on its own after the matrix, so this straight-line result is
        // the one that stands.
        Vec3_Lerp(&to.st_Matrix.T, &a.st_Matrix.T, &b.st_Matrix.T, t);
    }
}

} // namespace

void EVE_RopeBridgeEvent_Prealloc(EVE_tdst_Track *track, const EVE_tdst_TrackRun *run, OBJ_tdst_GameObject *object) {
    const auto *bridge = static_cast<const MDF_tdst_RopeBridgeData *>(MDF_FindType29(object));
    if (!bridge) return;
    // The point count is taken when the slots are allocated; saving and playing later take the
    // smaller count if the bridge differs by then.
    const uint32_t count = bridge->ul_NbPoints;
    AllocWithTail<EVE_tdst_RopeBridgeSnapshot, MATH_tdst_Vector>(
        track, run, EVE_C_Snap_Mdf29, kEveryFrame, count * sizeof(MATH_tdst_Vector),
        [count](EVE_tdst_RopeBridgeSnapshot *s, MATH_tdst_Vector *tail) {
            s->dst_Pos = tail;
            s->ul_Count = count;
        });
}

void EVE_RopeBridgeEvent_Save(EVE_tdst_Event *event, OBJ_tdst_GameObject *object) {
    auto *s = Typed<EVE_tdst_RopeBridgeSnapshot>(event, EVE_C_Snap_Mdf29);
    const auto *bridge = static_cast<const MDF_tdst_RopeBridgeData *>(MDF_FindType29(object));
    if (!s || !bridge || !bridge->dst_Pos) return;
    std::memcpy(s->dst_Pos, bridge->dst_Pos, std::min(s->ul_Count, bridge->ul_NbPoints) * sizeof(MATH_tdst_Vector));
}

void EVE_RopeBridgeEvent_Play(EVE_tdst_Event *event, const EVE_tdst_TrackRun *run, OBJ_tdst_GameObject *object) {
    const auto *s = Typed<EVE_tdst_RopeBridgeSnapshot>(event, EVE_C_Snap_Mdf29);
    auto *bridge = static_cast<MDF_tdst_RopeBridgeData *>(MDF_FindType29(object));
    if (!s || !bridge || !bridge->dst_Pos) return;
    // Each point goes in a straight line from this event's position to the next one's. If the next
    // event holds no bridge snapshot, this one serves as both ends and the recorded shape is held.
    const auto *next = Typed<EVE_tdst_RopeBridgeSnapshot>(NextEvent(event, run), EVE_C_Snap_Mdf29);
    if (!next) next = s;
    const float d = EVE_Seconds(event->uw_Duration);
    const float t = d > 0.0f ? run->f_Time / d : 1.0f;
    // Three counts can differ: the two snapshots and the live bridge. The smallest one bounds all
    // three arrays, and points beyond it keep their present positions.
    const uint32_t count = std::min({s->ul_Count, next->ul_Count, bridge->ul_NbPoints});
    for (uint32_t i = 0; i < count; ++i) Vec3_Lerp(&bridge->dst_Pos[i], &s->dst_Pos[i], &next->dst_Pos[i], t);
}

// Mixes the two snapshots held in EVE_gst_Blend. With a factor of 0.75 and weights 1.0 and 0.2, a
// channel gets 0.75 + 0.05 = 0.8. Nothing is done when either snapshot is missing, and channel 0
// is never set here.
void EVE_ApplyBlendWeights(ANI_tdst_Player *player) {
    const EVE_tdst_BlendState &b = EVE_gst_Blend;
    if (!b.pst_This || !b.pst_Next || !player->pst_Channels) return;
    for (int i = ANI_ChannelCount(player) - 1; i >= 1; --i)
        ANI_PlayerSetChannelWeight(player, i,
                                   b.f_Factor * b.pst_This->af_Weight[i] + (1.0f - b.f_Factor) * b.pst_Next->af_Weight[i]);
}

// Places the current action x time units after its start. The walk takes whole item lengths off x
// until the rest falls inside an item, then loads that item's channels and steps them by the rest.
// For items of 0.5 played twice and 1.0 played once, x = 1.2 becomes 0.7, then 0.2, and ends in
// item 1 at 0.2.
void EVE_SetActionAtTime(OBJ_tdst_GameObject *object, ANI_tdst_Anim *anim, float x) {
    ACT_tdst_Action *action = anim->pst_CurrentAction;
    ACT_tdst_ActionPlayer *player = ANI_ActionPlayer(anim);
    if (!action || !action->uc_NbItems || !player) return;
    int item = 0;
    int passed = 0; // repetitions of the current item passed
    int loops = 0;
    // Every item's length is positive or the walk stops on it: at most one
    // pass per item and repetition beyond what x covers.
    for (;;) {
        const ACT_tdst_ActionItem *it = &action->dst_Items[item];
        float length = ACT_ItemDuration(it);
        // An item without positive length ends the walk, since taking its length off x would make
        // no progress and a looping action would never finish.
        if (length <= 0.0f || x < length) break;
        if (passed + 1 < it->uc_Repeat) {
            x -= length;
            ++passed;
            continue;
        }
        if (item + 1 < action->uc_NbItems) {
            x -= length;
            ++item;
            passed = 0;
            continue;
        }
        // An action with no valid item to loop to stays at the end of its last item, however large
        // x is.
        if (action->uc_LoopItem == ACT_C_EndAction || action->uc_LoopItem >= action->uc_NbItems) {
            x = length;
            break;
        }
        x -= length;
        item = action->uc_LoopItem;
        passed = 0;
        ++loops;
    }
    const ACT_tdst_ActionItem *it = &action->dst_Items[item];
    bool same = anim->uc_CurrentItem == item;
    ANI_PlayerLoadChannels(&player->st_Player, it->apst_Lists, 0, 0, same ? 1 : 0);
    // The remembered weights go in after the channels are loaded and before the step, so the step
    // already works with them.
    if (object->pst_Extended && (object->pst_Extended->uw_Flags & 0x0080)) EVE_ApplyBlendWeights(&player->st_Player);
    anim->uc_CurrentItem = uint8_t(item);
    ANI_SetShape(object, it->pst_Shape);
    anim->uc_Repeat = 0;
    ANI_Step(object, anim, x, nullptr);
    anim->uc_Repeat = uint8_t(it->uc_Repeat - passed + loops);
    // The item's mode byte is split: bits 4 to 6 go to bits 18 to 20 of the dynamics flags, and
    // the low 4 bits to the player's mode below. A mode of 0x35 puts 3 in the dynamics flags and 5
    // in the player.
    if (DYN_tdst_Dynamics *dyn = DYN_DynamicsOf(object))
        dyn->ul_DynFlags = (dyn->ul_DynFlags & ~(0x7u << 18)) | (uint32_t(it->uc_Mode >> 4 & 0x7) << 18);
    player->uw_Mode = uint16_t((player->uw_Mode & ~ACT_C_Mode_RootMask & ~ACT_C_Mode_Finished) | (it->uc_Mode & 0xF));
}

// Sets the recorded action anew and then moves it to x, so the pose follows from the snapshot and
// the time, not from the previous frame. An empty snapshot or an object without a player is left
// alone.
void EVE_RestoreAction(OBJ_tdst_GameObject *object, const EVE_tdst_ActionSnapshot *s, float x) {
    ANI_tdst_Anim *anim = ANI_ObjectAnim(object);
    ACT_tdst_ActionPlayer *player = anim ? ANI_ActionPlayer(anim) : nullptr;
    if (s->uw_Action == ACT_C_NoAction || !player) return;
    // With no current action there is nothing to place in time, so the animation only advances by
    // the normal frame delta.
    if (!anim->pst_CurrentAction) {
        ANI_Step(object, anim, TIM_gf_FrameDelta, nullptr);
        return;
    }
    // The recorded action is taken at once: no transition blends into it.
    ACT_SetAction(object, s->uw_Action, 1, nullptr);
    ACT_ClearTransitionBlend(object);
    AI_ANIChannelsTimeSet(&player->st_Player, 0.0f);
    // A negative rate marks one that was not recorded. The rate is set only when it differs, and
    // before the action is moved to its time.
    if (s->f_Frequency >= 0.0f && player->st_Player.f_Frequency != s->f_Frequency)
        ANI_PlayerSetRate(&player->st_Player, s->f_Frequency);
    EVE_SetActionAtTime(object, anim, x);
    anim->uc_StartBits |= ANI_C_Start_FirstFrame;
    // Target, start frame and pending action are written last, so that whatever the calls above
    // did to them is replaced by the recorded values.
    anim->uw_Target = s->uw_Target;
    anim->uw_StartFrame = s->uw_StartFrame;
    anim->st_Pending = s->st_Pending;
}

// Applies the event's snapshot to the track object of the play context. The type read from the
// record picks the cast, so each unchecked TypedRecord below matches its case. An unknown type
// does nothing.
void EVE_PlayTypedEvent(EVE_tdst_Event *event, EVE_tdst_TrackRun *run) {
    OBJ_tdst_GameObject *object = EVE_gst_Play.pst_TrackObject;
    if (!object || !event->ul_Data) return;
    // Script, dynamics and one-time hierarchy snapshots are applied only near the start. Repeating
    // them through a long event would overwrite what the object did in the meantime.
    bool atStart = run->f_Time <= kAtStart;
    switch (EVE_GetTypedEventType(event)) {
    case EVE_C_Snap_Action:
        EVE_RestoreAction(object, TypedRecord<EVE_tdst_ActionSnapshot>(event), run->f_Time / REC_C_UnitScale);
        break;
    case EVE_C_Snap_Script:
        if (atStart && object->pst_Extended) RestoreScript(object, TypedRecord<EVE_tdst_ScriptSnapshot>(event));
        break;
    case EVE_C_Snap_Dynamics:
        if (atStart && DYN_DynamicsOf(object)) CopyDynamics<true>(TypedRecord<EVE_tdst_DynamicsSnapshot>(event), object);
        break;
    case EVE_C_Snap_Hierarchy:
        if (!atStart) break;
        RestoreHierarchy(object, TypedRecord<EVE_tdst_HierarchySnapshot>(event));
        run->uw_Flags |= EVE_C_RunFlag_Fired;
        break;
    case EVE_C_Snap_HierarchyEveryFrame:
        RestoreHierarchy(object, TypedRecord<EVE_tdst_HierarchySnapshot>(event));
        run->uw_Flags |= EVE_C_RunFlag_Fired;
        break;
    case EVE_C_Snap_Blend: {
        float d = EVE_Seconds(event->uw_Duration);
        // The weights are only remembered here; they reach the channels when EVE_SetActionAtTime
        // runs. The factor is this event's share and falls from 1 to 0: with a length of 0.1 s and
        // 0.025 s played it is 0.75. A next event of another type leaves pst_Next null, which
        // turns the blending off.
        EVE_gst_Blend = {TypedRecord<EVE_tdst_BlendSnapshot>(event),
                         Typed<EVE_tdst_BlendSnapshot>(NextEvent(event, run), EVE_C_Snap_Blend),
                         d > 0.0f ? (d - run->f_Time) / d : 0.0f};
        run->uw_Flags |= EVE_C_RunFlag_Fired;
        break;
    }
    case EVE_C_Snap_Partial:
        RestorePartial(object, TypedRecord<EVE_tdst_PartialSnapshot>(event), run->f_Time);
        break;
    case EVE_C_Snap_OwnTracks:
        RestoreOwnTracks(object, TypedRecord<EVE_tdst_OwnTracksSnapshot>(event));
        break;
    case EVE_C_Snap_Mdf20:
        if (auto *rope = static_cast<MDF_tdst_RopeData *>(MDF_FindType20(object)))
            CopyRope<true>(TypedRecord<EVE_tdst_RopeSnapshot>(event), rope);
        break;
    case EVE_C_Snap_Mdf29:
        EVE_RopeBridgeEvent_Play(event, run, object);
        break;
    case EVE_C_Snap_Mdf31:
        PlayInstances(event, run, object);
        break;
    default:
        break;
    }
}

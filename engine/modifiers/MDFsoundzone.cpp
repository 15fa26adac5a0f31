// Sound zones: loading, copying, the frame's zone test and the lists' starts.
#include "engine/modifiers/MDFsoundzone.h"

#include <cstring>
#include <initializer_list>

#include "base/log.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORworld.h"
#include "engine/modifiers/MDFtypehelp.h"
#include "engine/recorder_playback.h"
#include "engine/script_links.h"
#include "engine/sound/SNDITFstart.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"
#include "sdk/MATHs/MATHmatrix.h"
#include "sound/library/SNDproject.h"
#include "sound/sound_interface.h"
#include "sound/sound_managers.h"

namespace {

// Starts one list of sounds when a zone is entered and another when it is left. MDF_SoundZone_Load
// fills the zone made by MDF_SoundZone_Create, and MDF_SoundZone_Apply tests the listener and the
// first main actor against its shapes. A plane zone instead chooses its list by the side the actor
// stands on. The state bits in ul_Flags remember what was started last, so a list plays on a
// change and not on each pass; closing a world forces the leave lists of its zones.
constexpr uint32_t kZoneStates = MDF_C_SoundZone_Inside | MDF_C_SoundZone_Front | MDF_C_SoundZone_Back;
// The object position kind of the zone's centre (the sound engine's position query).
constexpr int kZonePosition = 1, kNoPosition = -1;
// A version 1 entry stores no kind; 2 is neither a state kind nor the voices kind, so StartList
// plays it among the effects.
constexpr int32_t kVoicesKind = 1, kVersion1Kind = 2;
constexpr uint32_t kHeaderBytes = 8, kBoxBytes = 24, kSphereBytes = 16;

MDF_tdst_SoundZoneData *Zone(MDF_tdst_Modifier *modifier) {
    return static_cast<MDF_tdst_SoundZoneData *>(modifier->p_Data);
}

bool SoundRuns() { return SNDITF_SoundOn && !SNDITF_SoundDisabled; }

// An entry kind that names a state of the sound-event manager.
bool IsStateKind(int32_t kind) { return kind == 0 || kind == 3 || kind == 4 || kind == 5; }

void *CopyShapeData(const MDF_tdst_SoundZoneShape &shape) {
    const size_t bytes = shape.uc_Kind == MDF_C_SoundZone_Box      ? sizeof(MDF_tdst_SoundZoneBox)
                         : shape.uc_Kind == MDF_C_SoundZone_Sphere ? sizeof(MDF_tdst_SoundZoneSphere)
                                                                   : 0;
    // A shape of no kind has no size and copies to null, as does one without data.
    if (!bytes || !shape.p_Data) return nullptr;
    void *data = Mem_Allocate(uint32_t(bytes));
    std::memcpy(data, shape.p_Data, bytes);
    return data;
}

int32_t *CopyArray(const int32_t *source, uint32_t count) {
    // An empty list has null arrays here just as after ReadEntries, so FreeZone can tell whether
    // there is one to free.
    if (!source || !count) return nullptr;
    auto *copy = static_cast<int32_t *>(Mem_Allocate(count * sizeof(int32_t)));
    std::memcpy(copy, source, count * sizeof(int32_t));
    return copy;
}

void FreeZone(MDF_tdst_SoundZoneData *zone) {
    for (int32_t *array : {zone->dl_EnterKinds, zone->dl_EnterEvents, zone->dl_LeaveKinds, zone->dl_LeaveEvents})
        if (array) Mem_Free(array);
    if (zone->st_EnterShape.p_Data) Mem_Free(zone->st_EnterShape.p_Data);
    // Without a shape of its own for leaving, the pointer leads to the enter shape inside the zone
    // block, which must not be freed separately.
    if (zone->pst_LeaveShape && zone->pst_LeaveShape != &zone->st_EnterShape) {
        if (zone->pst_LeaveShape->p_Data) Mem_Free(zone->pst_LeaveShape->p_Data);
        Mem_Free(zone->pst_LeaveShape);
    }
    Mem_Free(zone);
}

// The event the stored editor id stands for; 0 when the project does not hold it.
int32_t ResolveEvent(uint32_t editorId) {
    const SoundEvent *event = editorId ? SND_fn_hGetSoundEventHandleFromEditorId(editorId) : nullptr;
    if (!event) return 0;
    // The number kept is either the editor id or the event's address as a word, according to the
    // mode of the sound interface; the arrays hold the same type for both.
    return SNDITF_EditorIdsInUse ? int32_t(editorId) : int32_t(Mem_PtrToWord(event));
}

// A list of count entries: editor id and kind (version 1: the id alone, kind 2).
bool ReadEntries(LOA_tdst_Cursor *cursor, uint32_t version, uint32_t *count, int32_t **kinds, int32_t **events) {
    *count = LOA_ReadULong(cursor, 0);
    const uint32_t entryBytes = version == 1 ? 4 : 8;
    if (cursor->b_Failed) return false;
    // The count comes from the data, so it is checked against the bytes left before it sizes an
    // allocation.
    if (!Fits(cursor, *count, entryBytes)) {
        MDF_RefusePayload(cursor, "sound zone entries past the data");
        return false;
    }
    if (!*count) return true;
    *kinds = static_cast<int32_t *>(Mem_Allocate(*count * sizeof(int32_t)));
    *events = static_cast<int32_t *>(Mem_Allocate(*count * sizeof(int32_t)));
    // Each entry stores the event before the kind, and the two reads must keep that order.
    for (uint32_t i = 0; i < *count; ++i) {
        (*events)[i] = ResolveEvent(LOA_ReadULong(cursor, 0));
        (*kinds)[i] = version == 1 ? kVersion1Kind : int32_t(LOA_ReadULong(cursor, 0));
    }
    return true;
}

// A kind byte and the kind's data; no data for a shape of no kind.
void ReadShape(LOA_tdst_Cursor *cursor, MDF_tdst_SoundZoneShape *shape) {
    // A kind other than box or sphere takes up this one byte only.
    shape->uc_Kind = LOA_ReadUChar(cursor, 0);
    shape->p_Data = nullptr;
    if (shape->uc_Kind == MDF_C_SoundZone_Box) {
        auto *box = static_cast<MDF_tdst_SoundZoneBox *>(Mem_AllocZeroed(sizeof(MDF_tdst_SoundZoneBox)));
        LOA_ReadVector(cursor, &box->st_Min, 0);
        LOA_ReadVector(cursor, &box->st_Max, 0);
        shape->p_Data = box;
    } else if (shape->uc_Kind == MDF_C_SoundZone_Sphere) {
        auto *sphere = static_cast<MDF_tdst_SoundZoneSphere *>(Mem_AllocZeroed(sizeof(MDF_tdst_SoundZoneSphere)));
        LOA_ReadVector(cursor, &sphere->st_Centre, 0);
        sphere->f_Radius = LOA_ReadFloat(cursor, 0);
        shape->p_Data = sphere;
    }
}

bool PointIn(const MATH_tdst_Vector &p, const MATH_tdst_Matrix *m, const MDF_tdst_SoundZoneShape *shape) {
    if (shape->uc_Kind == MDF_C_SoundZone_Box) {
        const auto *box = static_cast<const MDF_tdst_SoundZoneBox *>(shape->p_Data);
        MATH_tdst_Vector local;
        // The point is brought into the owner's space, so the box turns with its owner. Points on
        // a face count as inside.
        Matrix_InvTransformVertex(&local, m, &p);
        return local.x >= box->st_Min.x && local.x <= box->st_Max.x && local.y >= box->st_Min.y &&
               local.y <= box->st_Max.y && local.z >= box->st_Min.z && local.z <= box->st_Max.z;
    }
    if (shape->uc_Kind == MDF_C_SoundZone_Sphere) {
        const auto *sphere = static_cast<const MDF_tdst_SoundZoneSphere *>(shape->p_Data);
        MATH_tdst_Vector centre;
        // For a sphere the centre goes to world space instead, and the radius is compared in world
        // units as stored.
        Matrix_TransformVertex(&centre, m, &sphere->st_Centre);
        const float dx = p.x - centre.x, dy = p.y - centre.y, dz = p.z - centre.z;
        // Compares squares and leaves out the surface: at an offset of (3, 4, 0) with radius 5, 25
        // < 25 is false.
        return dx * dx + dy * dy + dz * dz < sphere->f_Radius * sphere->f_Radius;
    }
    return false;
}

// Starts the list's entries in order; false when a play failed (the others still start).
bool StartList(const MDF_tdst_SoundZoneData *zone, OBJ_tdst_GameObject *owner, bool leave) {
    // Silence counts as success, so a caller waiting for the list to start is not held back.
    if (!SoundRuns()) return true;
    const uint32_t count = leave ? zone->ul_LeaveCount : zone->ul_EnterCount;
    const int32_t *kinds = leave ? zone->dl_LeaveKinds : zone->dl_EnterKinds;
    const int32_t *events = leave ? zone->dl_LeaveEvents : zone->dl_EnterEvents;
    const int where = zone->ul_Flags & MDF_C_SoundZone_NoPosition ? kNoPosition : kZonePosition;
    bool ok = true;
    for (uint32_t i = 0; i < count; ++i) {
        // ResolveEvent leaves 0 for an event the project does not hold; the entry is passed over
        // and does not count as failed.
        if (!events[i]) continue;
        // State kinds go to the event manager and have no effect on the result, even when there is
        // no manager.
        if (IsStateKind(kinds[i])) {
            if (CSoundEventManager *states = CSoundEventManager::GetInstance()) states->SetStateEvent(kinds[i], events[i]);
            continue;
        }
        const SoundGroup group = kinds[i] == kVoicesKind ? SNDITF_C_Voices : SNDITF_C_Effects;
        // On a failure MDF_SoundZone_Apply leaves its state bits alone, so the whole list is tried
        // again on the next pass.
        if (SNDITF_PlayEventOnObjectRef(where, owner, group, events[i], leave ? 1 : 0) == -1) ok = false;
    }
    return ok;
}

} // namespace

void MDF_SoundZone_Create(OBJ_tdst_GameObject *, MDF_tdst_Modifier *modifier, void *source) {
    auto *zone = static_cast<MDF_tdst_SoundZoneData *>(Mem_AllocZeroed(sizeof(MDF_tdst_SoundZoneData)));
    // Set from the start so that the leave test has a shape to use even when none is stored.
    zone->pst_LeaveShape = &zone->st_EnterShape;
    if (const auto *from = static_cast<const MDF_tdst_SoundZoneData *>(source)) {
        zone->ul_Flags = from->ul_Flags;
        zone->ul_EnterCount = from->ul_EnterCount;
        zone->dl_EnterKinds = CopyArray(from->dl_EnterKinds, from->ul_EnterCount);
        zone->dl_EnterEvents = CopyArray(from->dl_EnterEvents, from->ul_EnterCount);
        zone->ul_LeaveCount = from->ul_LeaveCount;
        zone->dl_LeaveKinds = CopyArray(from->dl_LeaveKinds, from->ul_LeaveCount);
        zone->dl_LeaveEvents = CopyArray(from->dl_LeaveEvents, from->ul_LeaveCount);
        zone->st_EnterShape = {from->st_EnterShape.uc_Kind, CopyShapeData(from->st_EnterShape)};
        // A shared leave shape must not be copied as a pointer, since it would lead into the
        // source; the new zone then keeps its own enter shape.
        if (from->pst_LeaveShape && from->pst_LeaveShape != &from->st_EnterShape) {
            auto *leave = static_cast<MDF_tdst_SoundZoneShape *>(Mem_AllocZeroed(sizeof(MDF_tdst_SoundZoneShape)));
            *leave = {from->pst_LeaveShape->uc_Kind, CopyShapeData(*from->pst_LeaveShape)};
            zone->pst_LeaveShape = leave;
        }
    }
    modifier->p_Data = zone;
    modifier->ul_Flags |= MDF_C_Flag_FramePass;
}

void MDF_SoundZone_Destroy(MDF_tdst_Modifier *modifier) {
    if (MDF_tdst_SoundZoneData *zone = Zone(modifier)) FreeZone(zone);
    modifier->p_Data = nullptr;
    // Replaces the whole flag word, so the frame pass bit set by Create goes too. No leave list is
    // started here.
    modifier->ul_Flags = MDF_C_Flag_Disabled;
}

uint32_t MDF_SoundZone_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor) {
    const uint8_t *start = cursor->pc_Pos;
    // The size counts the bytes after the version word. A version 3 body with one enter entry, no
    // leave entry and a box takes 4 + 12 + 4 + 25 = 45.
    const uint32_t size = LOA_ReadULong(cursor, 0);
    const uint32_t version = LOA_ReadULong(cursor, 0);
    if (cursor->b_Failed) return MDF_Consumed(cursor, start);
    if (!Fits(cursor, 1, size)) {
        MDF_RefusePayload(cursor, "sound zone body past the data");
        return MDF_Consumed(cursor, start);
    }
    if (version < 1 || version > 3) {
        LOG_Printf("MDF_SoundZone: version %u skipped (%u bytes)\n", version, size);
        // Steps over the body so the cursor stands at the next entry; the zone stays as Create
        // made it.
        LOA_ReadData(cursor, nullptr, size, 0);
        return MDF_Consumed(cursor, start);
    }
    // The arrays and shapes are written without freeing earlier ones, so the zone should come from
    // Create without a source.
    MDF_tdst_SoundZoneData *zone = Zone(modifier);
    const uint8_t *body = cursor->pc_Pos;
    zone->ul_Flags = LOA_ReadULong(cursor, 0);
    if (!ReadEntries(cursor, version, &zone->ul_EnterCount, &zone->dl_EnterKinds, &zone->dl_EnterEvents) ||
        !ReadEntries(cursor, version, &zone->ul_LeaveCount, &zone->dl_LeaveKinds, &zone->dl_LeaveEvents))
        return MDF_Consumed(cursor, start);
    // Older bodies hold extra bytes before the shapes, 8 in version 1 and 16 in version 2, which
    // are skipped.
    if (version != 3) LOA_ReadData(cursor, nullptr, version == 2 ? 16 : 8, 0);
    ReadShape(cursor, &zone->st_EnterShape);
    // Versions 1 and 2 store a leave shape in every case, version 3 only for a zone that has leave
    // entries and is not a plane.
    const bool leaveStored =
        version == 3 ? zone->ul_LeaveCount != 0 && !(zone->ul_Flags & MDF_C_SoundZone_Plane) : true;
    if (leaveStored) {
        MDF_tdst_SoundZoneShape leave{};
        ReadShape(cursor, &leave);
        // The shape had to be read to move the cursor, but without leave entries it is dropped and
        // the enter shape serves for both tests.
        if (zone->ul_LeaveCount) {
            auto *shape = static_cast<MDF_tdst_SoundZoneShape *>(Mem_AllocZeroed(sizeof(MDF_tdst_SoundZoneShape)));
            *shape = leave;
            zone->pst_LeaveShape = shape;
        } else if (leave.p_Data) {
            Mem_Free(leave.p_Data);
        }
    }
    // A body that ran past its stored size has read into the next entry.
    if (!cursor->b_Failed && MDF_Consumed(cursor, body) > size) MDF_RefusePayload(cursor, "sound zone body past its size");
    return MDF_Consumed(cursor, start);
}

void MDF_SoundZone_Reinit(MDF_tdst_Modifier *modifier) {
    // Assigned and not added, so other bits such as the owner-disabled one are dropped as well.
    // The zone's state is then cleared in silence, and the next pass can enter it again.
    modifier->ul_Flags = MDF_C_Flag_FramePass;
    if (MDF_tdst_SoundZoneData *zone = Zone(modifier)) zone->ul_Flags &= ~kZoneStates;
}

uint32_t MDF_SoundZone_ForceLeave(MDF_tdst_Modifier *modifier) {
    MDF_tdst_SoundZoneData *zone = Zone(modifier);
    if (!zone) return 0;
    // The result is the flag word as it was, unless a leave list is run; then it is 1 when the
    // list started and 0 when an entry failed.
    uint32_t result = zone->ul_Flags;
    if (zone->ul_Flags & MDF_C_SoundZone_Inside) {
        if (!(zone->ul_Flags & MDF_C_SoundZone_Plane)) result = StartList(zone, modifier->pst_GO, true) ? 1 : 0;
        // Cleared even when a play failed, unlike in MDF_SoundZone_Apply, since no later pass is
        // counted on.
        zone->ul_Flags &= ~kZoneStates;
    }
    return result;
}

void MDF_SoundZone_GetCentre(const MDF_tdst_SoundZoneData *zone, float *out) {
    // The centre is given in the owner's space. A zone without a box or sphere leaves out
    // untouched, so callers should set it beforehand.
    if (!zone || !out) return;
    const MDF_tdst_SoundZoneShape &shape = zone->st_EnterShape;
    if (shape.uc_Kind == MDF_C_SoundZone_Box && shape.p_Data) {
        const auto *box = static_cast<const MDF_tdst_SoundZoneBox *>(shape.p_Data);
        out[0] = 0.5f * (box->st_Min.x + box->st_Max.x);
        out[1] = 0.5f * (box->st_Min.y + box->st_Max.y);
        out[2] = 0.5f * (box->st_Min.z + box->st_Max.z);
    } else if (shape.uc_Kind == MDF_C_SoundZone_Sphere && shape.p_Data) {
        const auto *sphere = static_cast<const MDF_tdst_SoundZoneSphere *>(shape.p_Data);
        out[0] = sphere->st_Centre.x;
        out[1] = sphere->st_Centre.y;
        out[2] = sphere->st_Centre.z;
    }
}

void MDF_SoundZone_Apply(MDF_tdst_Modifier *modifier, void *subject) {
    MDF_tdst_SoundZoneData *zone = Zone(modifier);
    auto *owner = static_cast<OBJ_tdst_GameObject *>(subject);
    if (!zone || !owner || !SoundRuns() || (modifier->ul_Flags & MDF_C_Flag_OwnerDisabled)) return;
    MATH_tdst_Vector listener{};
    const CSoundListener *ear = CSoundListener::GetInstance();
    if (ear) ear->GetPosition(&listener.x);
    OBJ_tdst_GameObject **actors = ENG_gst_ScriptLinks.ppst_MainActors;
    // Either the listener or the first main actor may be absent; the tests below use whichever is
    // there.
    OBJ_tdst_GameObject *hero = actors ? actors[0] : nullptr;
    const MATH_tdst_Vector *h = hero ? &OBJ_pst_GetAbsoluteMatrix(hero)->T : nullptr;
    const MATH_tdst_Matrix *m = OBJ_pst_GetAbsoluteMatrix(owner);
    uint32_t &flags = zone->ul_Flags;

    if (flags & MDF_C_SoundZone_Plane) {
        if (!h) return;
        if (!PointIn(*h, m, &zone->st_EnterShape)) {
            // Stepping out forgets the side, so coming back in on the same side starts its list
            // again.
            flags &= ~(MDF_C_SoundZone_Front | MDF_C_SoundZone_Back);
            return;
        }
        // A box is divided at the owner's origin, not at its own middle; a sphere at its centre.
        MATH_tdst_Vector centre = m->T;
        if (zone->st_EnterShape.uc_Kind == MDF_C_SoundZone_Sphere)
            Matrix_TransformVertex(&centre, m,
                                   &static_cast<const MDF_tdst_SoundZoneSphere *>(zone->st_EnterShape.p_Data)->st_Centre);
        // Distance from the centre along the owner's J row, scaled by that row's length. With J =
        // (0, 1, 0), the centre at y = 2 and the actor at y = 5 it is 3, which starts the enter
        // list; zero counts as the back.
        const float side = (h->x - centre.x) * m->Jx + (h->y - centre.y) * m->Jy + (h->z - centre.z) * m->Jz;
        if (side > 0.0f) {
            if (!(flags & MDF_C_SoundZone_Front) && StartList(zone, owner, false))
                flags = (flags | MDF_C_SoundZone_Front) & ~MDF_C_SoundZone_Back;
        } else if (!(flags & MDF_C_SoundZone_Back) && StartList(zone, owner, true)) {
            flags = (flags | MDF_C_SoundZone_Back) & ~MDF_C_SoundZone_Front;
        }
        return;
    }
    const auto heard = [&](const MDF_tdst_SoundZoneShape *shape) {
        return (ear && PointIn(listener, m, shape)) || (h && PointIn(*h, m, shape));
    };
    if (flags & MDF_C_SoundZone_Inside) {
        // Leaving is judged by the leave shape, so a larger one keeps the zone from switching back
        // and forth at the edge of the enter shape.
        if (!heard(zone->pst_LeaveShape) && StartList(zone, owner, true)) flags &= ~MDF_C_SoundZone_Inside;
        return;
    }
    // During playback no new zone is entered, yet the tests above still let one be left and still
    // serve plane zones.
    if (REC_IsPlayingBack()) return;
    if (heard(&zone->st_EnterShape) && StartList(zone, owner, false)) flags |= MDF_C_SoundZone_Inside;
}

void MDF_CloseWorldSoundModifiers(int index) {
    if (index < 0 || index >= WOR_C_MaxWorlds) return;
    const WOR_tdst_WorldTableEntry &entry = WOR_gst_Universe.ast_Entries[index];
    // An unused entry or one without a world is passed over, so closing such an index does
    // nothing.
    if (!(entry.ul_Flags & WOR_C_EntryUsed) || !entry.pst_World) return;
    WOR_ForEachObject(entry.pst_World, [](OBJ_tdst_GameObject *object) {
        if (!object->pst_Extended) return;
        // An object may carry several zones in its chain; each is left, and its state is cleared
        // before the world goes.
        for (MDF_tdst_Modifier *m = MDF_GetChain(object); m; m = m->pst_Next)
            if (m->pst_Type && m->pst_Type->ul_Id == MDF_C_Type15) MDF_SoundZone_ForceLeave(m);
    });
}

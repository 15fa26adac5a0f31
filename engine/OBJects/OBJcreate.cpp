// Creation and removal of game objects; see OBJcreate.h.
#include "engine/OBJects/OBJcreate.h"
#include "engine/WORld/WORnetwork.h"
#include "engine/OBJects/OBJlive.h"

#include <cstring>

#include "base/memory/allocator.h"
#include "engine/OBJects/OBJpositionsource.h"
#include "engine/OBJects/OBJsound.h"
#include "engine/sound/SNDITFstart.h"
#include "engine/WORld/WORdestroy.h"
#include "engine/WORld/WORview.h"
#include "engine/WORld/WORworld.h"
#include "engine/animation/ANIobject.h"
#include "engine/animation/ACTkit.h"
#include "engine/animation/ANIplayer.h"
#include "engine/animation/GRPgroup.h"
#include "engine/collision/COLbroadphase.h"
#include "engine/collision/COLevent.h"
#include "engine/collision/COLfree.h"
#include "engine/collision/COLobject.h"
#include "engine/collision/COLreport.h"
#include "engine/collision/DYNrecord.h"
#include "engine/events/EVEdata.h"
#include "engine/DynamicLoading/cLoader.h"
#include "engine/modifiers/MDFobject.h"
#include "engine/modifiers/MDFportal.h"
#include "engine/script_links.h"
#include "engine/time_recorder.h"
#include "engine/world_objects_reset.h"
#include "graphics/depth_list.h"
#include "graphics/effects/particle_state.h"
#include "graphics/graphic_object.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "sound/sound_interface.h"

void *OBJ_AllocZeroed(uint32_t size) { return Mem_AllocZeroed(size); }

template <class T> static T *NewRecord() { return static_cast<T *>(OBJ_AllocZeroed(sizeof(T))); }

// The block comes zeroed, so only the fields whose default is not zero are written here.
OBJ_tdst_Extended *OBJ_NewExtended() {
    auto *ext = NewRecord<OBJ_tdst_Extended>();
    ext->uc_AIPriority = 127;
    ext->f_TimeFactor = 1.0f;
    ext->f_DisplayDistance = -1.0f;
    ext->w_Id1 = ext->w_Id2 = -1; // in no sector
    return ext;
}

OBJ_tdst_Hierarchy *OBJ_NewHierarchy() {
    auto *hierarchy = NewRecord<OBJ_tdst_Hierarchy>();
    Matrix_SetIdentity(&hierarchy->st_LocalMatrix);
    return hierarchy;
}

OBJ_tdst_Visual *OBJ_NewVisual() {
    auto *visual = NewRecord<OBJ_tdst_Visual>();
    visual->ul_VisualFlags = OBJ_C_VisualFlagsDefault;
    ParticleState_Create(visual);
    return visual;
}

// The record goes last because each step before it reads one of its fields. The table is freed
// outright, not released by use, so two visuals must not share one.
void OBJ_VisualDestroy(OBJ_tdst_Visual *visual) {
    if (!visual) return;
    ParticleState_Destroy(visual->pst_ParticleData);
    GRO_Release(visual->pst_GraphicObject);
    GRO_Release(visual->pst_Material);
    GEO_VertexDataRelease(visual->pst_VertexData);
    LIGHT_ReleasePage(visual->pst_ColourBlock);
    Mem_Free(visual->pul_Table);
    Mem_Free(visual);
}

// The returned word still shows whether the extended bit was set before the call, which the object
// itself no longer tells afterwards.
uint32_t OBJ_EnsureExtended(OBJ_tdst_GameObject *object) {
    uint32_t old = object->ul_IdentityFlags;
    if (!object->pst_Extended) object->pst_Extended = OBJ_NewExtended();
    object->ul_IdentityFlags |= OBJ_C_IdentityFlag_ExtendedObject;
    return old;
}

// The record stays owned by the extended record; callers only borrow the pointer.
OBJ_tdst_Collision *OBJ_EnsureCollision(OBJ_tdst_GameObject *object) {
    OBJ_EnsureExtended(object);
    OBJ_tdst_Extended *ext = object->pst_Extended;
    if (!ext->pst_Collision) ext->pst_Collision = NewRecord<OBJ_tdst_Collision>();
    return ext->pst_Collision;
}

void OBJ_CreateDetectionList(OBJ_tdst_GameObject *object) {
    OBJ_tdst_Collision *collision = OBJ_EnsureCollision(object);
    // An earlier list is freed first, which also clears the control bit, so the bit has to be set
    // again after the new list is stored.
    OBJ_FreeDetectionList(object);
    auto *list = NewRecord<OBJ_tdst_DetectionList>();
    list->pul_Entries = static_cast<uint32_t *>(OBJ_AllocZeroed(OBJ_C_DetectionEntries * sizeof(uint32_t)));
    collision->pst_Detection = list;
    object->ul_ControlFlags |= OBJ_C_ControlFlag_HasDetection;
}

void OBJ_FreeDetectionList(OBJ_tdst_GameObject *object) {
    OBJ_tdst_Extended *ext = object->pst_Extended;
    // Nothing changes without a list. Otherwise the pointer and the control bit are cleared
    // together, so they agree.
    if (!ext || !ext->pst_Collision || !ext->pst_Collision->pst_Detection) return;
    Mem_Free(ext->pst_Collision->pst_Detection->pul_Entries);
    Mem_Free(ext->pst_Collision->pst_Detection);
    ext->pst_Collision->pst_Detection = nullptr;
    object->ul_ControlFlags &= ~OBJ_C_ControlFlag_HasDetection;
}

COL_tdst_ColMap *OBJ_CreateCobMap(OBJ_tdst_GameObject *object) {
    OBJ_tdst_Collision *collision = OBJ_EnsureCollision(object);
    collision->pst_CobMap = COL_CreateCobMap();
    return collision->pst_CobMap;
}

void OBJ_FreeAddMatrices(OBJ_tdst_Base *base) {
    if (!base->pst_AddMatrices) return;
    Mem_Free(base->pst_AddMatrices->p_Entries);
    Mem_Free(base->pst_AddMatrices);
    base->pst_AddMatrices = nullptr;
}

void OBJ_FreeLinks(OBJ_tdst_Extended *ext) {
    NET_FreeObjectLinks(ext->pst_Links);
    ext->pst_Links = nullptr;
}

// A negative count is taken as 0, which leaves a record with no entry block. Existing entries are
// not carried over, even when the kind of entry stays the same.
void OBJ_SetAddMatrixCount(OBJ_tdst_GameObject *object, int32_t count, int vectors) {
    if (count < 0) count = 0;
    if (!object->pst_Base) object->pst_Base = NewRecord<OBJ_tdst_Base>();
    OBJ_FreeAddMatrices(object->pst_Base);
    object->ul_IdentityFlags |= OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_AdditionalMatrix;
    // This bit is the only record of which entry type the block holds. CopyBase sizes its copy by
    // it, so it must change together with the entries.
    if (vectors)
        object->ul_IdentityFlags |= OBJ_C_IdentityFlag_AddMatArePointer;
    else
        object->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_AddMatArePointer;
    auto *add = NewRecord<OBJ_tdst_AddMatrices>();
    add->l_Count = count;
    size_t entry = vectors ? sizeof(OBJ_tdst_AddMatrixRef) : sizeof(MATH_tdst_Matrix);
    // The entry type sets the size of the block: a count of 3 takes three vector references or
    // three whole matrices.
    if (count) {
        add->p_Entries = Mem_AllocateArray(size_t(count), entry);
        std::memset(add->p_Entries, 0, size_t(count) * entry);
    }
    object->pst_Base->pst_AddMatrices = add;
}

uint32_t OBJ_gul_NextSerial = 0;

// Builds the object from the header outwards: matrices, then the base and its sub-records, the
// volume, and last the extended record. Base sub-records are made only with the base bit, and
// collision, detection and message records only with the extended bit.
OBJ_tdst_GameObject *OBJ_GameObject_Create(uint32_t flags) {
    auto *object = NewRecord<OBJ_tdst_GameObject>();
    OBJ_LiveAdd(object);
    object->ul_Serial = OBJ_gul_NextSerial++;
    ENG_gst_ScriptLinks.pfnv_ForgetDestroyed(object);
    object->uw_BroadPhaseIndex = 0xFFFF;
    object->uc_Param = 16;

    // The identity word fixes the length of the block. OBJ_GetExtraMatrix computes the count again
    // to find the last matrix, so a bit that changes the count cannot be set later without
    // resizing the block.
    int matrices = OBJ_MatrixCount(flags);
    object->pst_Matrices = static_cast<MATH_tdst_Matrix *>(OBJ_AllocZeroed(matrices * sizeof(MATH_tdst_Matrix)));
    for (int i = 0; i < matrices; ++i) Matrix_SetIdentity(object->pst_Matrices + i);

    // Pointer entries imply additional matrices, so the base gets its record for them even if the
    // caller named only the pointer bit.
    if (flags & OBJ_C_IdentityFlag_AddMatArePointer) flags |= OBJ_C_IdentityFlag_AdditionalMatrix;
    // The visual and the animation record share one field: an animated object keeps only the animation.
    if (flags & OBJ_C_IdentityFlag_Anims) flags &= ~OBJ_C_IdentityFlag_Visu;
    // Stored before the sub-records are built, because DYN_Create and OBJ_CreateDetectionList are
    // handed the object itself.
    object->ul_IdentityFlags = flags;
    if (flags & OBJ_C_IdentityFlag_BaseObject) {
        OBJ_tdst_Base *base = object->pst_Base = NewRecord<OBJ_tdst_Base>();
        if (flags & OBJ_C_IdentityFlag_Visu) {
            OBJ_tdst_Visual *visual = OBJ_NewVisual();
            visual->st_RefBlock.ul_Flags |= OBJ_C_RefFlag_Recompute;
            base->pst_Visual = visual;
        }
        if (flags & OBJ_C_IdentityFlag_Anims) {
            auto *anim = ANI_Create();
            base->pst_Visual = anim;
            if (flags & OBJ_C_IdentityFlag_SecondPlayer) ANI_SetPartialPlayer(anim, 1);
        }
        if (flags & OBJ_C_IdentityFlag_Dyna) base->pst_Dynamics = DYN_Create(object);
        if (flags & OBJ_C_IdentityFlag_Hierarchy) base->pst_Hierarchy = OBJ_NewHierarchy();
        // The record starts with a count of 0 and no entries; OBJ_SetAddMatrixCount or a
        // duplication supplies them.
        if (flags & OBJ_C_IdentityFlag_AdditionalMatrix) base->pst_AddMatrices = NewRecord<OBJ_tdst_AddMatrices>();
    }
    object->pst_BV = static_cast<float *>(OBJ_AllocZeroed(OBJ_BVFloats(flags) * sizeof(float)));

    if (flags & OBJ_C_IdentityFlag_ExtendedObject) {
        // Stored in the object at once, so that OBJ_CreateDetectionList below finds this record
        // and does not make another.
        OBJ_tdst_Extended *ext = object->pst_Extended = OBJ_NewExtended();
        if (flags & (OBJ_C_IdentityFlag_ColMap | OBJ_C_IdentityFlag_ZoneSetA | OBJ_C_IdentityFlag_ZoneSetB))
            ext->pst_Collision = NewRecord<OBJ_tdst_Collision>();
        if (flags & OBJ_C_IdentityFlag_AI) OBJ_CreateDetectionList(object);
        if (flags & OBJ_C_IdentityFlag_Msg) ext->pst_Messages = NewRecord<OBJ_tdst_MessageList>();
    }
    return object;
}

// The visual's vertex data is not counted here, although OBJ_VisualDestroy drops a use of it;
// CopyVisual takes that use itself. Calling this twice for one object would leave uses that its
// removal does not give back.
void OBJ_RetainSharedRecords(OBJ_tdst_GameObject *object) {
    if ((object->ul_IdentityFlags & OBJ_C_IdentityFlag_Visu) && object->pst_Base && object->pst_Base->pst_Visual) {
        auto *visual = static_cast<OBJ_tdst_Visual *>(object->pst_Base->pst_Visual);
        GRO_AddRef(visual->pst_GraphicObject);
        GRO_AddRef(visual->pst_Material);
    }
    MDF_RetainChainMaterials(object);
    // A kit and its actions, or without a kit the lists the action players play.
    if (ANI_tdst_Anim *anim = ANI_ObjectAnim(object); anim && anim->pst_ActionKit) {
        // The kit counts one user and each action present is retained as well: a kit with three
        // action slots, one of them empty, takes one use of the kit and two of actions.
        ACT_tdst_ActionKit *kit = anim->pst_ActionKit;
        ++kit->uw_NbUsers;
        for (uint16_t i = 0; i < kit->uw_NbActions; ++i)
            if (kit->dpst_Actions[i]) ACT_RetainAction(kit->dpst_Actions[i]);
    } else if (anim) {
        for (ACT_tdst_ActionPlayer *player : anim->apst_Players)
            if (player) ANI_PlayerRetain(&player->st_Player);
    }
    if (OBJ_tdst_Extended *ext = object->pst_Extended) {
        GRO_AddRef(ext->pst_Light);
        // The group's user count is raised directly; the object gives this use up when
        // FreeExtended detaches the group.
        if (ext->pst_Group) ++static_cast<GRP_tdst_Group *>(ext->pst_Group)->l_NbUsers;
    }
}

static void CheckTimeSlice(int timeSliced) {
    if (timeSliced) ENG_LoaderCheckpoint("OBJ_GameObject_Remove");
}

// The identity bits tell which kind of record the shared visual field holds, so they must still
// match what was built. A borrowed hierarchy is left to its owner, while the base record around it
// is freed in either case.
static void FreeBase(OBJ_tdst_GameObject *object, bool borrowed) {
    OBJ_tdst_Base *base = object->pst_Base;
    if (!base) return;
    uint32_t id = object->ul_IdentityFlags;
    if (id & OBJ_C_IdentityFlag_Visu) OBJ_VisualDestroy(static_cast<OBJ_tdst_Visual *>(base->pst_Visual));
    if (id & OBJ_C_IdentityFlag_Anims) ANI_Free(static_cast<ANI_tdst_Anim *>(base->pst_Visual), 0);
    DYN_Free(base->pst_Dynamics);
    if (!borrowed) Mem_Free(base->pst_Hierarchy);
    OBJ_FreeAddMatrices(base);
    Mem_Free(base);
    object->pst_Base = nullptr;
}

static void FreeExtended(OBJ_tdst_GameObject *object) {
    OBJ_tdst_Extended *ext = object->pst_Extended;
    if (!ext) return;
    // The calls that take the object reach its records through the extended pointer, so that
    // record is freed and the pointer cleared only after them.
    if (ext->pst_Group) GRP_ObjDetachGroup(object, 0);
    ENG_gst_ScriptLinks.pfnv_FreeInstance(static_cast<AI_tdst_Instance *>(ext->pst_AI), 0);
    EVE_FreeObjectTracks(object);
    OBJ_FreeLinks(ext);
    GRO_Release(ext->pst_Light);
    Mem_Free(ext->pst_Design);
    Mem_Free(ext->pst_Messages);
    OBJ_PositionSource_Destroy(ext->pst_PositionSource);
    COL_FreeObjectCollision(object);
    MDF_DestroyChain(object);
    SNDITF_FreeSoundParam(&ext->pst_Sound);
    Mem_Free(ext);
    object->pst_Extended = nullptr;
}

// Bits of the extended uw_Flags that do not register an object with the recorder.
constexpr uint16_t kNotRecordedFlags = 0x0004 | 0x0008 | 0x0010;

// Set while a removal that defers its visual runs: removals it causes defer theirs too.
static bool s_removalInProgress = false;

// Works in stages: callbacks and services are dealt with while the object is whole, then its
// records are freed, then the remaining holders forget its address, and the header goes last. A
// new step that reads base or extended data belongs before those records are freed.
void OBJ_GameObject_Remove(OBJ_tdst_GameObject *object, int timeSliced) {
    if (!object) return;
    bool deferring = false;
    if (WOR_gb_DeferredDestroy &&
        (s_removalInProgress || (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Generated))) {
        // Runs ahead of every freeing step, while the base and its visual still exist.
        WOR_DeferVisualDestroy(object);
        // Only the outermost removal becomes the one that ends the deferral. If removing A causes
        // the removal of B, B sees the flag already set, defers its own visual and leaves the flag
        // for A to clear.
        deferring = !s_removalInProgress;
        s_removalInProgress = true;
    }
    // Both main actor slots are emptied before the removal callback, so script code run by it no
    // longer finds the object there.
    for (int i = 0; i < 2; ++i)
        if (ENG_gst_ScriptLinks.ppst_MainActors[i] == object) ENG_gst_ScriptLinks.ppst_MainActors[i] = nullptr;
    constexpr int kCallbackRemove = 6;
    ENG_gst_ScriptLinks.pfni_RunCallback(object, kCallbackRemove);
    // Its own callbacks have run: no holder's entry may run on it once freed.
    ENG_gst_ScriptLinks.pfnv_ForgetKeyedEntriesOn(object);
    CheckTimeSlice(timeSliced);

    ENG_gst_ScriptLinks.pfnv_RemoveDelayedMessagesOf(object);
    COL_RemoveObjectReports(object, WOR_gpst_CurrentWorld);
    COL_ForgetInQueries(object, nullptr, nullptr);
    SNDITF_ForgetObject(object);
    WOR_ForgetEffectOwner(object);
    // Any flag outside the three excluded bits means the recorder may know the object: 0x0014
    // leaves nothing and skips the call, 0x0024 leaves 0x0020 and makes it. The extended record is
    // needed for this test, so it comes before FreeExtended.
    if (g_pTimeRecorder && object->pst_Extended && (object->pst_Extended->uw_Flags & ~kNotRecordedFlags))
        g_pTimeRecorder->RemoveObject(object);
    // The sector ids live in the extended record, so the object leaves its sectors while that
    // record still exists.
    ENG_gst_ScriptLinks.pfnv_ObjectSectorLeave(object);
    COL_BroadPhaseForget(object);
    CheckTimeSlice(timeSliced);

    // Read once for both the matrices and the hierarchy: the two are borrowed together, and
    // freeing either would take it from the object that owns it.
    bool borrowed = object->ul_IdentityFlags & OBJ_C_IdentityFlag_BorrowedMatrices;
    if (!borrowed) Mem_Free(object->pst_Matrices);
    FreeBase(object, borrowed);
    CheckTimeSlice(timeSliced);
    FreeExtended(object);
    Mem_Free(object->pst_BV);
    // From here the base and extended records are gone and their pointers are null; these calls
    // are about the object's address.
    Handle_ForgetObject(object);
    PortalMgr_ForgetObject(object);
    WOR_View_ForgetObject(object);
    DepthList_ForgetObject(nullptr, object);
    LOA_DeleteAddress(object);
    ENG_ForgetInObjectWalks(object);
    OBJ_LiveRemove(object);
    // The header is freed after the last call that takes its address, since the allocator may hand
    // the same block to a new object.
    Mem_Free(object);
    // Uses the local flag, not the object, which no longer exists at this point.
    if (deferring) s_removalInProgress = false;
}

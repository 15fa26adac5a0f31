// Duplication of game objects; see OBJduplicate.h.
#include "engine/OBJects/OBJduplicate.h"

#include <cstring>

#include "base/memory/allocator.h"
#include "engine/OBJects/OBJBoundingvolume.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJsound.h"
#include "engine/WORld/WORdisplay.h"
#include "engine/WORld/WORload.h"
#include "engine/WORld/WORportal.h"
#include "engine/WORld/WORworld.h"
#include "engine/animation/ANIobject.h"
#include "graphics/effects/particle_state.h"
#include "engine/collision/COLobject.h"
#include "engine/events/EVEdata.h"
#include "engine/modifiers/MDFobject.h"
#include "engine/script_links.h"
#include "engine/time_recorder.h"
#include "graphics/graphic_object.h"

namespace {

// A list of what is carried over: a source control bit outside it is not inherited, apart from the
// initial states taken on request. The collision map bit belongs here because CopyExtended
// duplicates the map itself.
constexpr uint32_t kCopiedControl = 0xFF00 | 0x800000 | 0x1000000 | 0x2000000 | OBJ_C_ControlFlag_HasCobMap;
constexpr uint32_t kInitialStates = OBJ_C_ControlFlag_InitHidden | OBJ_C_ControlFlag_InitDisabled;
constexpr uint8_t kStatusNotCopied = 0x10;

// A byte copy: pointers inside the block still lead to the source's data, so it suits only flat
// records and arrays.
void *CopyBlock(const void *source, size_t size) {
    void *block = Allocator::Allocate(Mem_GetDefaultAllocator(), uint32_t(size));
    std::memcpy(block, source, size);
    return block;
}

// The copy's identity word comes from the source's, so both blocks have the initial matrix in the
// same place.
void CopySourceMatrices(OBJ_tdst_GameObject *copy, OBJ_tdst_GameObject *source, const MATH_tdst_Vector *position) {
    uint32_t id = copy->ul_IdentityFlags;
    copy->pst_Matrices[0] = source->pst_Matrices[0];
    if (id & OBJ_C_IdentityFlag_HasInitialPos) copy->pst_Matrices[1] = source->pst_Matrices[1];
    // The extra matrix is the reference placement of the copy's keys: where the source stands now.
    if (id & OBJ_C_IdentityFlag_ExtraMatrix) copy->pst_Matrices[OBJ_MatrixCount(id) - 1] = source->pst_Matrices[0];
    if (!position) return;
    // A given position replaces the translation of every matrix, the initial and extra ones
    // included, so the copy's reference placements move with it. The type bit marks each matrix as
    // having a translation.
    for (int i = 0; i < OBJ_MatrixCount(id); ++i) {
        copy->pst_Matrices[i].T = *position;
        copy->pst_Matrices[i].lType |= MATH_Ci_Translation;
    }
}

void CopyVisual(OBJ_tdst_Visual *copy, const OBJ_tdst_Visual *source) {
    // The assignment below overwrites this pointer with the source's, so it is saved first to free
    // the state that creation made for the copy.
    void *const ownParticles = copy->pst_ParticleData;
    *copy = *source;
    // The first word counts the words after it: a table starting with 3 takes (3 + 1) * 4 = 16
    // bytes. Each visual frees its own table, so the copy cannot keep the source's pointer.
    if (source->pul_Table)
        copy->pul_Table = static_cast<uint32_t *>(CopyBlock(source->pul_Table, (source->pul_Table[0] + 1) * 4u));
    // The copy's particles are its own, built afresh for the generator.
    ParticleState_Destroy(ownParticles);
    ParticleState_Create(copy);
    // Vertex data stays shared, and its use is taken here because OBJ_RetainSharedRecords leaves
    // it out.
    GEO_VertexDataAddRef(copy->pst_VertexData);
}

// Fills records that OBJ_GameObject_Create has already made and skips those either side lacks.
// Animation is left to ANI_Duplicate, and the dynamics record stays the fresh one from creation.
void CopyBase(OBJ_tdst_GameObject *copy, OBJ_tdst_GameObject *source) {
    OBJ_tdst_Base *to = copy->pst_Base, *from = source->pst_Base;
    if (!to || !from) return;
    uint32_t id = copy->ul_IdentityFlags;
    if ((id & OBJ_C_IdentityFlag_Visu) && to->pst_Visual && from->pst_Visual)
        CopyVisual(static_cast<OBJ_tdst_Visual *>(to->pst_Visual), static_cast<OBJ_tdst_Visual *>(from->pst_Visual));
    // Copied by value, so the copy has the same fathers and local matrix as its source.
    if (to->pst_Hierarchy && from->pst_Hierarchy) *to->pst_Hierarchy = *from->pst_Hierarchy;
    OBJ_tdst_AddMatrices *add = from->pst_AddMatrices;
    // With no entries in the source the copy keeps the empty record from its creation.
    if (to->pst_AddMatrices && add && add->l_Count > 0 && add->p_Entries) {
        size_t entry = (id & OBJ_C_IdentityFlag_AddMatArePointer) ? sizeof(OBJ_tdst_AddMatrixRef)
                                                                   : sizeof(MATH_tdst_Matrix);
        to->pst_AddMatrices->l_Count = add->l_Count;
        to->pst_AddMatrices->p_Entries = CopyBlock(add->p_Entries, size_t(add->l_Count) * entry);
    }
}

// Modifiers, script instance, tracks, sound, zones and design data are duplicated, while the group
// and light are shared by pointer. Their uses are counted later, when the finished copy is
// prepared or retained.
void CopyExtended(OBJ_tdst_GameObject *copy, OBJ_tdst_GameObject *source) {
    OBJ_tdst_Extended *to = copy->pst_Extended, *from = source->pst_Extended;
    if (!to || !from) return;
    to->uw_Flags = from->uw_Flags;
    // The copy has not entered any sector yet, so the source's ids must not be taken over.
    to->w_Id1 = to->w_Id2 = -1;
    to->pst_Group = from->pst_Group;
    to->uw_InitialCustomBits = from->uw_InitialCustomBits;
    to->uc_AIPriority = from->uc_AIPriority;
    MDF_DuplicateChain(copy, source);
    ENG_gst_ScriptLinks.pfnv_CopyInstance(source, copy);
    EVE_DuplicateObjectTracks(source, copy);
    if (from->pst_Sound) OBJ_CopySoundRecord(from->pst_Sound, &to->pst_Sound);
    to->pst_Light = from->pst_Light;
    if (to->pst_Collision && from->pst_Collision) {
        if (from->pst_Collision->pst_ZoneSet)
            to->pst_Collision->pst_ZoneSet = COL_DuplicateZoneSet(from->pst_Collision->pst_ZoneSet);
        if (from->pst_Collision->pst_CobMap)
            to->pst_Collision->pst_CobMap = COL_DuplicateCobMap(from->pst_Collision->pst_CobMap);
    }
    // Duplicated because FreeExtended frees the design record of each object.
    if (from->pst_Design)
        to->pst_Design = static_cast<OBJ_tdst_DesignStruct *>(CopyBlock(from->pst_Design, sizeof(OBJ_tdst_DesignStruct)));
}

} // namespace

OBJ_tdst_GameObject *OBJ_GameObject_Duplicate(WOR_tdst_World *world, OBJ_tdst_GameObject *source, int reg, int keep,
                                              const MATH_tdst_Vector *position) {
    if (!source) return nullptr;
    // The generated bit lets OBJ_GameObject_Remove defer the visual and OBJ_MoveToWorldOf change
    // the copy's lists. The links bit is dropped because CopyExtended does not copy links.
    uint32_t id = (source->ul_IdentityFlags | OBJ_C_IdentityFlag_Generated) & ~OBJ_C_IdentityFlag_Links;
    OBJ_tdst_GameObject *copy = OBJ_GameObject_Create(id);
    copy->uc_StatusFlags = source->uc_StatusFlags & uint8_t(~kStatusNotCopied);
    copy->uc_KindBits = source->uc_KindBits;
    copy->uc_Param = source->uc_Param;
    // Added to the word, not assigned, so that bits set by creation, such as the one for a new
    // detection list, survive.
    copy->ul_ControlFlags |= OBJ_C_ControlFlag_ActiveThisFrame | (source->ul_ControlFlags & kCopiedControl);
    if (keep) copy->ul_ControlFlags |= source->ul_ControlFlags & kInitialStates;

    CopySourceMatrices(copy, source, position);
    CopyBase(copy, source);
    OBJ_CopyBV(source, copy);
    CopyExtended(copy, source);
    // Follows the other copies, yet must come before the shared records are retained below: that
    // step reads the visual, modifiers, animation, group and light from the copy, and would miss
    // whatever was filled in later.
    if (copy->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims) ANI_Duplicate(world, copy, source);

    // An unregistered copy is never prepared for a world, yet its removal gives
    // back a use of every shared record: it takes them here.
    if (reg && world)
        OBJ_PrepareForWorld(world, copy, 1);
    else
        OBJ_RetainSharedRecords(copy);
    if (g_pTimeRecorder) g_pTimeRecorder->AddObject(copy);
    return copy;
}

// Does nothing when either object is null, the other has no world, or both already share one.
void OBJ_MoveToWorldOf(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *other) {
    WOR_tdst_World *to = other ? other->pst_World : nullptr;
    if (!object || !to || to == object->pst_World) return;
    // The copy's world already runs the other object (the SuperWorld runs the
    // objects of the worlds merged into it, which stay their own worlds'):
    // moving it to the other's world would take it out of the lists that run.
    WOR_tdst_World *from = object->pst_World;
    if (from && PairTable_FindEntry(&from->st_AllWorldObjects, Mem_PtrToWord(other))) return;
    if (object == ENG_gst_ScriptLinks.ppst_MainActors[0]) WOR_ForgetCrossedPortal();
    // Only generated copies change lists here; for an object without the bit just the world
    // pointer is set.
    if (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Generated) {
        // A copy run by its old world's lists is run by the new world's instead.
        bool listed = object->ul_ControlFlags & OBJ_C_ControlFlag_InActiveList;
        // The active-list bit was read before this call, so it tells how the old world ran the
        // copy.
        if (from) WOR_LeaveWorld(from, object);
        WOR_World_AddObject(to, object);
        // A copy that was not being run stays out of the new world's active lists, but it is
        // offered to the display in both cases.
        if (listed) WOR_AddObjectToLists(to, object);
        WOR_AddObjectToDisplay(object, to);
    }
    object->pst_World = to;
}

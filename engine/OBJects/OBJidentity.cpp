// Identity-flag changes; see OBJidentity.h.
#include "engine/OBJects/OBJidentity.h"

#include <cstring>

#include "base/memory/address32.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJBoundingvolume.h"
#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJorient.h"
#include "engine/OBJects/OBJsound.h"
#include "engine/sound/SNDITFstart.h"
#include "engine/WORld/WORdisplay.h"
#include "engine/WORld/WORframe.h"
#include "engine/WORld/WORworld.h"
#include "engine/animation/ANIobject.h"
#include "engine/animation/GRPgroup.h"
#include "engine/collision/COLbroadphase.h"
#include "engine/collision/COLfree.h"
#include "engine/collision/COLobject.h"
#include "engine/collision/DYNrecord.h"
#include "engine/events/EVEdata.h"
#include "engine/script_links.h"
#include "graphics/graphic_object.h"

namespace {
// Bits that only a file gives: a change can remove them, never add them.
constexpr uint32_t kFileOnly = OBJ_C_IdentityFlag_ZoneSets | OBJ_C_IdentityFlag_Group | OBJ_C_IdentityFlag_FileOnly;
// Bits whose records live in the extended record and can be asked for at run time
// (the group, which cannot, does not make one).
constexpr uint32_t kForcesExtended = OBJ_C_ForcesExtended & ~OBJ_C_IdentityFlag_Group;
// Longest chain of initial fathers followed; a longer one is a loop from bad data.
constexpr int kMaxChain = 256;

struct Change {
    uint32_t a, old;
    bool Added(uint32_t bit) const { return (a & bit) && !(old & bit); }
    bool Removed(uint32_t bit) const { return !(a & bit) && (old & bit); }
};

MATH_tdst_Matrix *NewMatrices(int count) {
    auto *block = static_cast<MATH_tdst_Matrix *>(OBJ_AllocZeroed(count * sizeof(MATH_tdst_Matrix)));
    for (int i = 0; i < count; ++i) Matrix_SetIdentity(block + i);
    return block;
}

// Rebuilds the matrix block for the new word: the global matrix stays first;
// an initial or extra matrix both words have keeps its value; a new extra
// matrix starts as identity. A new initial matrix is set from the global one
// as OBJ_SetInitMatrix sets it, for the word the block has at this step (the
// old word with the initial matrix; the extra matrix only when it was there
// before): relative to the initial father in a hierarchy, so that a reset
// puts the object back where it stands now, and copied into a kept extra
// matrix. The object's dynamics keep writing its position into the new block.
void ReshapeMatrices(OBJ_tdst_GameObject *o, uint32_t from, uint32_t to) {
    constexpr uint32_t kShape = OBJ_C_IdentityFlag_HasInitialPos | OBJ_C_IdentityFlag_ExtraMatrix;
    if ((from & kShape) == (to & kShape)) return;
    MATH_tdst_Matrix *old = o->pst_Matrices;
    MATH_tdst_Matrix *block = NewMatrices(OBJ_MatrixCount(to));
    block[0] = old[0];
    if ((to & OBJ_C_IdentityFlag_HasInitialPos) && (from & OBJ_C_IdentityFlag_HasInitialPos)) block[1] = old[1];
    if ((to & OBJ_C_IdentityFlag_ExtraMatrix) && (from & OBJ_C_IdentityFlag_ExtraMatrix))
        block[OBJ_MatrixCount(to) - 1] = old[OBJ_MatrixCount(from) - 1];
    if (!(from & OBJ_C_IdentityFlag_BorrowedMatrices)) Mem_Free(old);
    o->pst_Matrices = block;
    if (DYN_tdst_Dynamics *dyn = o->pst_Base ? o->pst_Base->pst_Dynamics : nullptr) dyn->pst_Position = &block[0].T;
    if (!(to & OBJ_C_IdentityFlag_HasInitialPos) || (from & OBJ_C_IdentityFlag_HasInitialPos)) return;
    const uint32_t word = o->ul_IdentityFlags;
    o->ul_IdentityFlags = (from | OBJ_C_IdentityFlag_HasInitialPos) & ~(OBJ_C_IdentityFlag_ExtraMatrix & ~to);
    OBJ_SetInitMatrix(o, &block[0]);
    o->ul_IdentityFlags = word;
}

// The initial matrix becomes a global one by composing it with the initial
// matrices up the chain of initial fathers.
void MakeInitialMatrixGlobal(OBJ_tdst_GameObject *o, uint32_t a) {
    OBJ_tdst_GameObject *father = OBJ_GetInitialFather(o);
    if (!(a & OBJ_C_IdentityFlag_HasInitialPos) || !father ||
        !(father->ul_IdentityFlags & OBJ_C_IdentityFlag_HasInitialPos))
        return;
    MATH_tdst_Matrix m, work;
    Matrix_Mul(&m, &o->pst_Matrices[1], OBJ_GetInitMatrix(father));
    for (int depth = 0; depth < kMaxChain; ++depth) {
        constexpr uint32_t kNeeds = OBJ_C_IdentityFlag_HasInitialPos | OBJ_C_IdentityFlag_Hierarchy;
        if ((father->ul_IdentityFlags & kNeeds) != kNeeds) break;
        OBJ_tdst_GameObject *next = OBJ_GetInitialFather(father);
        if (!next || !(next->ul_IdentityFlags & OBJ_C_IdentityFlag_HasInitialPos)) break;
        work = m;
        Matrix_Mul(&m, &work, OBJ_GetInitMatrix(next));
        father = next;
    }
    o->pst_Matrices[1] = m;
}

// A removed bit leaves the object's word at once; the world's active list
// then refreshes its value words and the bit's list drops the object.
void DropListedFlag(OBJ_tdst_GameObject *o, uint32_t bit, WOR_tdst_World *world, PtrTable WOR_tdst_World::*list) {
    o->ul_IdentityFlags &= ~bit;
    if (!world || !world->b_Full) return;
    WOR_RefreshListFlags(&world->st_ActivObjects);
    if (list) WOR_DropChangedFromList(&(world->*list), bit);
}

void ChangeHierarchy(OBJ_tdst_GameObject *o, const Change &c, WOR_tdst_World *world) {
    OBJ_tdst_Base *base = o->pst_Base;
    if (c.Added(OBJ_C_IdentityFlag_Hierarchy)) {
        base->pst_Hierarchy = OBJ_NewHierarchy();
        if (world && world->b_Full && (o->ul_ControlFlags & OBJ_C_ControlFlag_InActiveList))
            WOR_AddToList(&world->st_HierarchyObjects, o);
    } else if (c.Removed(OBJ_C_IdentityFlag_Hierarchy) && base->pst_Hierarchy) {
        WOR_RemoveFromHierarchyLists(world, o);
        MakeInitialMatrixGlobal(o, c.a);
        if (!(o->ul_IdentityFlags & OBJ_C_IdentityFlag_BorrowedMatrices)) Mem_Free(base->pst_Hierarchy);
        base->pst_Hierarchy = nullptr;
    }
}

void ChangeAddMatrices(OBJ_tdst_GameObject *o, const Change &c) {
    OBJ_tdst_Base *base = o->pst_Base;
    if (c.Added(OBJ_C_IdentityFlag_AdditionalMatrix) && !base->pst_AddMatrices)
        base->pst_AddMatrices = static_cast<OBJ_tdst_AddMatrices *>(OBJ_AllocZeroed(sizeof(OBJ_tdst_AddMatrices)));
    if (c.Removed(OBJ_C_IdentityFlag_AdditionalMatrix)) {
        OBJ_FreeAddMatrices(base);
        return;
    }
    OBJ_tdst_AddMatrices *add = base->pst_AddMatrices;
    bool toVectors = c.Added(OBJ_C_IdentityFlag_AddMatArePointer);
    if (!add || add->l_Count <= 0 || (!toVectors && !c.Removed(OBJ_C_IdentityFlag_AddMatArePointer))) return;
    // The entries change kind and keep their number.
    Mem_Free(add->p_Entries);
    size_t size = toVectors ? sizeof(OBJ_tdst_AddMatrixRef) : sizeof(MATH_tdst_Matrix);
    add->p_Entries = Mem_AllocateArray(size_t(add->l_Count), size);
    std::memset(add->p_Entries, 0, size_t(add->l_Count) * size);
    if (!toVectors)
        for (int32_t i = 0; i < add->l_Count; ++i) Matrix_SetIdentity(static_cast<MATH_tdst_Matrix *>(add->p_Entries) + i);
}

void ChangeBase(OBJ_tdst_GameObject *o, Change &c, WOR_tdst_World *world) {
    OBJ_tdst_Base *base = o->pst_Base;
    if (!base) return;
    if (c.Removed(OBJ_C_IdentityFlag_Anims)) {
        ANI_Free(static_cast<ANI_tdst_Anim *>(base->pst_Visual), 0);
        base->pst_Visual = nullptr;
        // The animation pass must not meet the object without its record.
        DropListedFlag(o, OBJ_C_IdentityFlag_Anims, world, &WOR_tdst_World::st_AnimationList);
    }
    if (c.Added(OBJ_C_IdentityFlag_Visu)) base->pst_Visual = OBJ_NewVisual();
    if (c.Removed(OBJ_C_IdentityFlag_Visu)) {
        OBJ_VisualDestroy(static_cast<OBJ_tdst_Visual *>(base->pst_Visual));
        base->pst_Visual = nullptr;
    }
    if (c.a & OBJ_C_IdentityFlag_Anims) {
        if (c.Added(OBJ_C_IdentityFlag_Anims))
            base->pst_Visual = ANI_Create();
        auto *anim = static_cast<ANI_tdst_Anim *>(base->pst_Visual);
        if (!c.Added(OBJ_C_IdentityFlag_Anims) && ((c.a ^ c.old) & OBJ_C_IdentityFlag_EightChannels))
            OBJ_SetPlayerChannels(anim, (c.a & OBJ_C_IdentityFlag_EightChannels) != 0, !anim->pst_ActionKit);
        if (c.Added(OBJ_C_IdentityFlag_SecondPlayer) || (c.Added(OBJ_C_IdentityFlag_Anims) && (c.a & OBJ_C_IdentityFlag_SecondPlayer)))
            ANI_SetPartialPlayer(anim, 1);
        if (c.Removed(OBJ_C_IdentityFlag_SecondPlayer)) ANI_SetPartialPlayer(anim, 0);
    }
    if (c.Added(OBJ_C_IdentityFlag_Dyna)) {
        base->pst_Dynamics = DYN_Create(o);
        if (world) OBJ_MarkStatusUnhandled(o, world->ul_DynCounter, OBJ_C_StatusFlag_DynDone);
        if (world && world->b_Full && (o->ul_ControlFlags & OBJ_C_ControlFlag_InActiveList))
            WOR_AddToList(&world->st_DynamicsList, o);
    } else if (c.Removed(OBJ_C_IdentityFlag_Dyna)) {
        DYN_Free(base->pst_Dynamics);
        base->pst_Dynamics = nullptr;
        DropListedFlag(o, OBJ_C_IdentityFlag_Dyna, world, nullptr);
        // Listed by an identity change, its value word may never have had the flag.
        if (world && world->b_Full) WOR_RemoveFromList(&world->st_DynamicsList, o);
    }
    ChangeHierarchy(o, c, world);
    ChangeAddMatrices(o, c);
}

void ChangeCollision(OBJ_tdst_GameObject *o, Change &c, WOR_tdst_World *world) {
    OBJ_tdst_Extended *ext = o->pst_Extended;
    if (c.Added(OBJ_C_IdentityFlag_ColMap)) {
        if (c.a & OBJ_C_IdentityFlag_Visu) {
            OBJ_CreateCobMap(o);
            o->ul_ControlFlags |= OBJ_C_ControlFlag_HasCobMap;
            COL_BroadPhaseUpdateObject(o, world ? world->pst_BroadPhase : nullptr);
            if (world) COL_BroadPhaseSortAxes(world->pst_BroadPhase, 0);
        } else {
            o->ul_ControlFlags &= ~OBJ_C_ControlFlag_HasCobMap;
            c.a &= ~OBJ_C_IdentityFlag_ColMap;
        }
    } else if (c.Removed(OBJ_C_IdentityFlag_ColMap) && ext->pst_Collision) {
        COL_FreeColMap(ext->pst_Collision->pst_CobMap);
        ext->pst_Collision->pst_CobMap = nullptr;
    }
    // The two kinds of zone set share one record and go together.
    if ((c.old & OBJ_C_IdentityFlag_ZoneSets) && (~c.a & c.old & OBJ_C_IdentityFlag_ZoneSets)) {
        if (ext->pst_Collision) {
            COL_FreeZoneSet(ext->pst_Collision->pst_ZoneSet);
            ext->pst_Collision->pst_ZoneSet = nullptr;
        }
        c.a &= ~OBJ_C_IdentityFlag_ZoneSets;
    }
}

void ChangeExtended(OBJ_tdst_GameObject *o, Change &c, WOR_tdst_World *world) {
    OBJ_tdst_Extended *ext = o->pst_Extended;
    if (!ext) return;
    if (c.Added(OBJ_C_IdentityFlag_DesignStruct))
        ext->pst_Design = static_cast<OBJ_tdst_DesignStruct *>(OBJ_AllocZeroed(sizeof(OBJ_tdst_DesignStruct)));
    if (c.Removed(OBJ_C_IdentityFlag_DesignStruct)) {
        Mem_Free(ext->pst_Design);
        ext->pst_Design = nullptr;
    }
    if (c.Added(OBJ_C_IdentityFlag_Msg))
        ext->pst_Messages = static_cast<OBJ_tdst_MessageList *>(OBJ_AllocZeroed(sizeof(OBJ_tdst_MessageList)));
    if (c.Removed(OBJ_C_IdentityFlag_Msg)) {
        ENG_gst_ScriptLinks.pfnv_RemoveDelayedMessagesOf(o);
        Mem_Free(ext->pst_Messages);
        ext->pst_Messages = nullptr;
    }
    ChangeCollision(o, c, world);
    if (c.Added(OBJ_C_IdentityFlag_AI)) {
        // A script instance cannot be made here: only its detection list is.
        OBJ_CreateDetectionList(o);
        c.a &= ~OBJ_C_IdentityFlag_AI;
    } else if (c.Removed(OBJ_C_IdentityFlag_AI)) {
        if (!(o->ul_ControlFlags & OBJ_C_ControlFlag_ForceDetectionList)) OBJ_FreeDetectionList(o);
        ENG_gst_ScriptLinks.pfnv_FreeInstance(static_cast<AI_tdst_Instance *>(ext->pst_AI), 0);
        ext->pst_AI = nullptr;
        DropListedFlag(o, OBJ_C_IdentityFlag_AI, world, &WOR_tdst_World::st_AIList);
    }
    if (c.Removed(OBJ_C_IdentityFlag_Group)) GRP_ObjDetachGroup(o, 0);
    if (c.Added(OBJ_C_IdentityFlag_Events)) ext->pst_Events = EVE_CreateObjectData(o);
    if (c.Removed(OBJ_C_IdentityFlag_Events)) {
        EVE_FreeObjectTracks(o);
        DropListedFlag(o, OBJ_C_IdentityFlag_Events, world, &WOR_tdst_World::st_EventList);
    }
    if (c.Added(OBJ_C_IdentityFlag_Sound)) OBJ_CreateSoundRecord(&ext->pst_Sound);
    if (c.Removed(OBJ_C_IdentityFlag_Sound)) SNDITF_FreeSoundParam(&ext->pst_Sound);
    if (c.Added(OBJ_C_IdentityFlag_Links))
        ext->pst_Links = static_cast<OBJ_tdst_Links *>(OBJ_AllocZeroed(sizeof(OBJ_tdst_Links)));
    if (c.Removed(OBJ_C_IdentityFlag_Links)) OBJ_FreeLinks(ext);
    if (c.Added(OBJ_C_IdentityFlag_Lights)) {
        ext->pst_Light = GRO_CreateLight();
        GRO_AddRef(ext->pst_Light);
    }
    if (c.Removed(OBJ_C_IdentityFlag_Lights)) {
        GRO_Release(ext->pst_Light);
        ext->pst_Light = nullptr;
        if (world) WOR_DropFromLightTable(o, world);
    }
}

bool ResizeVolume(OBJ_tdst_GameObject *o, const Change &c) {
    if (!c.Added(OBJ_C_IdentityFlag_LargeBV) && !c.Removed(OBJ_C_IdentityFlag_LargeBV)) return false;
    int from = OBJ_BVFloats(c.old), to = OBJ_BVFloats(c.a);
    auto *volume = static_cast<float *>(OBJ_AllocZeroed(to * sizeof(float)));
    std::memcpy(volume, o->pst_BV, (from < to ? from : to) * sizeof(float));
    Mem_Free(o->pst_BV);
    o->pst_BV = volume;
    return true;
}

} // namespace

int OBJ_ChangeIdentityFlags(OBJ_tdst_GameObject *o, uint32_t a, uint32_t old) {
    if (!o) return 0;
    if (old == 0xFFFFFFFFu) old = o->ul_IdentityFlags;
    WOR_tdst_World *world = WOR_gpst_CurrentWorld;

    if (a & OBJ_C_IdentityFlag_AddMatArePointer) a |= OBJ_C_IdentityFlag_AdditionalMatrix;
    // The visual and the animation record share one field: an animated object keeps only the animation.
    if (a & OBJ_C_IdentityFlag_Anims) a &= ~OBJ_C_IdentityFlag_Visu;
    if (a & OBJ_C_ForcesBase) a |= OBJ_C_IdentityFlag_BaseObject;
    if ((a & OBJ_C_IdentityFlag_BaseObject) && !o->pst_Base)
        o->pst_Base = static_cast<OBJ_tdst_Base *>(OBJ_AllocZeroed(sizeof(OBJ_tdst_Base)));
    if (a & kForcesExtended) a |= OBJ_C_IdentityFlag_ExtendedObject;
    if ((a & OBJ_C_IdentityFlag_ExtendedObject) && !o->pst_Extended) o->pst_Extended = OBJ_NewExtended();
    a &= ~(kFileOnly & ~old);
    if (!o->pst_Matrices) o->pst_Matrices = NewMatrices(OBJ_MatrixCount(old));

    Change c{a, old};
    ReshapeMatrices(o, old, a);
    ChangeBase(o, c, world);
    ChangeExtended(o, c, world);
    bool resized = ResizeVolume(o, c);
    o->ul_IdentityFlags = c.a;
    // A bone is drawn by its skeleton, never from the display list.
    if (world && c.Added(OBJ_C_IdentityFlag_Bone)) WOR_RemoveObjectFromDisplay(o, world);
    if (world && c.Removed(OBJ_C_IdentityFlag_Bone)) WOR_AddObjectToDisplay(o, world);
    return resized ? OBJ_ComputeBV(o, 0, OBJ_C_BV_Current) : 0;
}

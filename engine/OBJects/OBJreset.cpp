// Object resets; see OBJreset.h.
#include "engine/OBJects/OBJreset.h"

#include "base/memory/address32.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJBoundingvolume.h"
#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJidentity.h"
#include "engine/OBJects/OBJpositionsource.h"
#include "engine/WORld/WORdisplay.h"
#include "engine/WORld/WORworld.h"
#include "engine/animation/ANIobject.h"
#include "engine/collision/COLobject.h"
#include "engine/collision/COLreinit.h"
#include "engine/collision/DYNrecord.h"
#include "engine/events/EVEdata.h"
#include "engine/events/EVErun.h"
#include "engine/modifiers/MDFobject.h"
#include "engine/WORld/WORnetwork.h"
#include "engine/script_links.h"
#include "graphics/graphic_object.h"

namespace {

// Deepest chain of fathers reset first; a deeper one is a loop from bad data.
constexpr int kMaxFathers = 256;
// Initial values of status bits 0x01 and 0x02, kept two places higher.
constexpr uint8_t kStatusFromFile = 0x04 | 0x08;

constexpr uint16_t kExtFlagClearedByReset = 0x0008;

// Goes up the initial fathers before touching the object, because OBJ_RestoreInitMatrix multiplies
// by the father's global matrix, which must already be back in place. Bones do not climb, and
// father codes 1 and 2 are not followed. The depth limit ends the recursion if the fathers form a
// loop.
void ReinitVisuals(OBJ_tdst_GameObject *object, int depth) {
    OBJ_tdst_Hierarchy *h = OBJ_pst_GetHierarchy(object);
    if (h && OBJ_IsObjectAddress(h->pst_InitialFather) && !(object->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone) &&
        depth < kMaxFathers)
        ReinitVisuals(h->pst_InitialFather, depth + 1);
    OBJ_RestoreInitMatrix(object);
    if (object->pst_Base) object->pst_Base->ul_ResetWord = 0;
    // The identity flag has to be tested as well as the pointer, since pst_Visual can hold an
    // animation record instead.
    if ((object->ul_IdentityFlags & OBJ_C_IdentityFlag_Visu) && object->pst_Base && object->pst_Base->pst_Visual) {
        auto *visual = static_cast<OBJ_tdst_Visual *>(object->pst_Base->pst_Visual);
        GRO_Reinit(visual->pst_GraphicObject);
        GRO_Reinit(visual->pst_Material);
        visual->st_RefBlock.ul_Flags |= OBJ_C_RefFlag_Recompute;
    }
    MDF_ReinitAll(object);
    // A single-object source looks its zone up again here, while a two-zone source is emptied.
    if (object->pst_Extended && object->pst_Extended->pst_PositionSource)
        object->pst_Extended->pst_PositionSource->Refresh();
}

void ResetHierarchy(OBJ_tdst_GameObject *object, WOR_tdst_World *world) {
    OBJ_tdst_Hierarchy *h = OBJ_pst_GetHierarchy(object);
    if (!h) return;
    // An initial father is copied back as it stands, even when it is a reference code rather than
    // an address.
    if (h->pst_InitialFather) {
        h->pst_Father = h->pst_InitialFather;
        return;
    }
    // A father given at run time only: the object no longer hangs from anything.
    object->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Hierarchy;
    // With borrowed matrices the record is only unlinked, not freed.
    if (!(object->ul_IdentityFlags & OBJ_C_IdentityFlag_BorrowedMatrices)) Mem_Free(h);
    object->pst_Base->pst_Hierarchy = nullptr;
    WOR_RemoveFromHierarchyLists(world, object);
}

void ResetExtended(OBJ_tdst_GameObject *object) {
    OBJ_tdst_Extended *ext = object->pst_Extended;
    if (!ext) return;
    ENG_gst_ScriptLinks.pfnv_ReinitInstance(static_cast<AI_tdst_Instance *>(ext->pst_AI), 0);
    // Word 20 holds the initial value and word 19 the live one.
    if (ext->pst_Design) ext->pst_Design->aul_Words[19] = ext->pst_Design->aul_Words[20];
    EVE_ResetTracksRun(static_cast<EVE_tdst_Data *>(ext->pst_Events));
    NET_ResetLinks(ext->pst_Links);
    // Emptied through its count alone; the list itself stays allocated for later messages.
    if (ext->pst_Messages) ext->pst_Messages->ul_Count = 0;
}

} // namespace

// The destination is looked up only after the flag is set, as the block has a place for the extra
// matrix only with that flag.
void OBJ_SetExtraMatrix(OBJ_tdst_GameObject *object, const MATH_tdst_Matrix *matrix) {
    if (!(object->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtraMatrix))
        OBJ_ChangeIdentityFlags(object, object->ul_IdentityFlags | OBJ_C_IdentityFlag_ExtraMatrix, 0xFFFFFFFFu);
    *OBJ_GetExtraMatrix(object) = *matrix;
}

void OBJ_SetInitPosition(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *position) {
    const uint32_t id = object->ul_IdentityFlags;
    const bool second = id & OBJ_C_IdentityFlag_HasInitialPos;
    MATH_tdst_Matrix *init = object->pst_Matrices + (second ? 1 : 0);
    init->T = *position;
    init->lType |= MATH_Ci_Translation;
    OBJ_tdst_Hierarchy *h = (id & OBJ_C_IdentityFlag_Hierarchy) ? OBJ_pst_GetHierarchy(object) : nullptr;
    // Only a separate initial matrix is made relative; when the position went into the live
    // matrix, it stays global. The father used is the current one, not the initial one.
    if (!second || !h || !OBJ_IsObjectAddress(h->pst_Father)) return;
    // The copy is needed because init is also where the product is written.
    MATH_tdst_Matrix inverse, world = *init;
    Matrix_Invert(&inverse, h->pst_Father->pst_Matrices);
    Matrix_Mul(init, &world, &inverse);
}

// Under an initial father the local matrix is restored first and the global one derived from it: a
// local translation of (2, 0, 0) under a father only translated to (10, 0, 0) gives (12, 0, 0).
// Without an initial matrix the present local matrix is used. The father must have been restored
// beforehand, as ReinitVisuals does.
void OBJ_RestoreInitMatrix(OBJ_tdst_GameObject *object) {
    uint32_t id = object->ul_IdentityFlags;
    OBJ_tdst_Hierarchy *h = (id & OBJ_C_IdentityFlag_Hierarchy) ? OBJ_pst_GetHierarchy(object) : nullptr;
    // A father code (1 or 2) is no object to stand under.
    bool underFather = h && OBJ_IsObjectAddress(h->pst_InitialFather);
    if (underFather) {
        if (id & OBJ_C_IdentityFlag_HasInitialPos) h->st_LocalMatrix = object->pst_Matrices[1];
        Matrix_Mul(object->pst_Matrices, &h->st_LocalMatrix, h->pst_InitialFather->pst_Matrices);
    } else if (id & OBJ_C_IdentityFlag_HasInitialPos) {
        object->pst_Matrices[0] = object->pst_Matrices[1];
    }
    if (id & OBJ_C_IdentityFlag_Anims) {
        // An animated object keeps this placement in its extra matrix, local under a father and
        // global otherwise. It is passed as a local copy, so it does not depend on the matrix
        // block while OBJ_SetExtraMatrix adds the flag.
        MATH_tdst_Matrix reference = underFather ? h->st_LocalMatrix : object->pst_Matrices[0];
        OBJ_SetExtraMatrix(object, &reference);
    }
}

void OBJ_ReinitVisuals(OBJ_tdst_GameObject *object) { ReinitVisuals(object, 0); }

void OBJ_ResolveAfterLoad(OBJ_tdst_GameObject *object) {
    uint32_t id = object->ul_IdentityFlags;
    OBJ_tdst_Extended *ext = object->pst_Extended;
    // The script instance is reset only if binding it succeeded.
    if ((id & OBJ_C_IdentityFlag_AI) && ext && ext->pst_AI && ENG_gst_ScriptLinks.pfnb_BindInstance(object))
        ENG_gst_ScriptLinks.pfnv_ReinitInstance(static_cast<AI_tdst_Instance *>(ext->pst_AI), 0);
    if (id & OBJ_C_IdentityFlag_Events) EVE_AttachObjectTracks(object, 1);
    if (id & OBJ_C_IdentityFlag_Anims) ANI_LinkTrackLists(object);
}

void OBJ_Reinit(OBJ_tdst_GameObject *object, int mode) {
    if (!object) return;
    // The current world takes precedence over the object's own; with neither, the list and display
    // updates below are skipped but the flags still change.
    WOR_tdst_World *world = WOR_gpst_CurrentWorld ? WOR_gpst_CurrentWorld : object->pst_World;
    if (mode != OBJ_C_ReinitKeepPlacement) OBJ_ReinitVisuals(object);
    if (world) {
        // The done marks follow frame parity, so each is set against its own pass's counter
        // instead of simply being cleared.
        OBJ_MarkStatusUnhandled(object, world->ul_AICounter, OBJ_C_StatusFlag_AIDone);
        OBJ_MarkStatusUnhandled(object, world->ul_DynCounter, OBJ_C_StatusFlag_DynDone);
        OBJ_MarkStatusUnhandled(object, world->ul_HierarchyCounter, OBJ_C_StatusFlag_HierarchyDone);
    }
    ResetExtended(object);
    // Follows the placement reset, so the volume is computed from the restored matrices.
    OBJ_ComputeBV(object, 1, OBJ_C_BV_Current);
    COL_ObjectReinit(object);
    ResetHierarchy(object, world);
    ANI_Reset(object);
    DYN_Reinit(object);

    uint32_t &control = object->ul_ControlFlags;
    if (control & OBJ_C_ControlFlag_RemovedFromLists) {
        control &= ~OBJ_C_ControlFlag_RemovedFromLists;
        if (world) WOR_AddObjectToLists(world, object);
    }
    uint8_t fromFile = object->uc_StatusFlags & kStatusFromFile;
    // Bits 0x04 and 0x08 shift down onto 0x01 and 0x02 and stay set themselves: 0x09 keeps 0x08,
    // loses 0x01 and gains 0x02, giving 0x0A.
    object->uc_StatusFlags = uint8_t((object->uc_StatusFlags & ~0x03) | (fromFile >> 2));
    if (OBJ_tdst_Extended *ext = object->pst_Extended) {
        ext->uw_Flags &= uint16_t(~kExtFlagClearedByReset);
        ext->w_Id1 = ext->w_Id2 = -1;
    }
    object->uc_MiscFlags &= uint8_t(~OBJ_C_MiscFlag_Activated);
    control &= ~(OBJ_C_ControlFlag_KeepBoneMatrix | OBJ_C_ControlFlag_ShownByReset);

    // Acts only where the live hidden bit differs from the initial one, so an object already in
    // its initial state is not hidden or displayed a second time. Afterwards ForceInvisible
    // matches InitHidden.
    if ((control & OBJ_C_ControlFlag_InitHidden) && !(control & OBJ_C_ControlFlag_ForceInvisible)) {
        if (world) WOR_SetObjectHidden(object, world, true);
        control |= OBJ_C_ControlFlag_ForceInvisible;
    } else if ((control & OBJ_C_ControlFlag_ForceInvisible) && !(control & OBJ_C_ControlFlag_InitHidden)) {
        control &= ~(OBJ_C_ControlFlag_ForceInvisible | OBJ_C_ControlFlag_ShownByReset);
        if (world) WOR_AddObjectToDisplay(object, world);
    }
    // Same comparison for the disabled state. Disabling just sets the flag here, while enabling
    // also puts the object back in the world's lists.
    if ((control & OBJ_C_ControlFlag_InitDisabled) && !(control & OBJ_C_ControlFlag_ForceInactive)) {
        control |= OBJ_C_ControlFlag_ForceInactive;
    } else if ((control & OBJ_C_ControlFlag_ForceInactive) && !(control & OBJ_C_ControlFlag_InitDisabled)) {
        control &= ~OBJ_C_ControlFlag_ForceInactive;
        if (world) WOR_AddObjectToLists(world, object);
    }
    // Comes after the script instance's reset, so any change that made to the custom bits is
    // overwritten.
    if (object->pst_Extended) object->pst_Extended->uw_CustomBits = object->pst_Extended->uw_InitialCustomBits;
}

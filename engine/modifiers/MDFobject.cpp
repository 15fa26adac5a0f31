// The chain operations game objects call; see MDFobject.h.
#include "engine/modifiers/MDFobject.h"

#include "engine/OBJects/OBJstruct.h"
#include "engine/modifiers/MDFblades.h"
#include "engine/modifiers/MDFstruct.h"
#include "engine/modifiers/MDFtrail.h"
#include "graphics/graphic_object.h"

void MDF_DuplicateChain(OBJ_tdst_GameObject *copy, OBJ_tdst_GameObject *source) {
    MDF_Duplicate(copy, MDF_GetChain(source));
}

void MDF_ReinitAll(OBJ_tdst_GameObject *object) {
    if (!(object->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtendedObject)) return;
    for (MDF_tdst_Modifier *m = MDF_GetChain(object); m; m = m->pst_Next)
        if (m->pst_Type->pfn_Reinit) m->pst_Type->pfn_Reinit(m);
}

void MDF_DestroyChain(OBJ_tdst_GameObject *object) {
    MDF_tdst_Modifier *m = MDF_GetChain(object);
    while (m) {
        // The link is read first because m must not be touched once MDF_Destroy has had it.
        MDF_tdst_Modifier *next = m->pst_Next;
        MDF_Destroy(m);
        m = next;
    }
    // Cleared so that a later walk, such as MDF_ChainFlags, does not start at a destroyed
    // modifier.
    if (object->pst_Extended) object->pst_Extended->pst_Modifiers = nullptr;
}

// Call it once for an object: another call would take a further use for the same trail or blades
// modifier. Modifiers without data are passed over.
void MDF_RetainChainMaterials(OBJ_tdst_GameObject *object) {
    for (MDF_tdst_Modifier *m = MDF_GetChain(object); m; m = m->pst_Next)
        if (m->pst_Type->ul_Id == MDF_C_TrailType && m->p_Data)
            GRO_AddRef(static_cast<MDF_tdst_TrailData *>(m->p_Data)->pst_Material);
        else if (m->pst_Type->ul_Id == MDF_C_TypeBlades && m->p_Data)
            GRO_AddRef(static_cast<MDF_tdst_BladesData *>(m->p_Data)->pst_Material);
}

uint32_t MDF_ChainFlags(OBJ_tdst_GameObject *object) {
    uint32_t flags = 0;
    // Disabled modifiers count too; flags 0x1 on one modifier and 0x4 on another give 0x5.
    for (const MDF_tdst_Modifier *m = MDF_GetChain(object); m; m = m->pst_Next) flags |= m->ul_Flags;
    return flags;
}

void MDF_SetChainGroup(OBJ_tdst_GameObject *object, GRP_tdst_Group *group) {
    // Reaches the modifiers now in the chain; one added later needs its group set separately.
    for (MDF_tdst_Modifier *m = MDF_GetChain(object); m; m = m->pst_Next) m->pst_Group = group;
}

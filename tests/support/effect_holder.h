// Object effect modifiers (type 28) on test-world objects: the object gets an
// extended record (when it has none) and an idle dissolve with the key at the
// head of its chain, so the built-ins the models call act on a real record;
// what they did is read back from it. The object's removal frees it.
#pragma once

#include <cstdint>

#include "engine/OBJects/OBJidentity.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/modifiers/MDFeffect.h"

inline MDF_tdst_ObjectEffectData *GiveObjectEffect(OBJ_tdst_GameObject *object, uint32_t key = 0) {
    if (MDF_gast_Types[MDF_C_TypeObjectEffect].pfn_Create != MDF_ObjectEffect_Create) MDF_InitTypes();
    const uint32_t identity = object->ul_IdentityFlags;
    if (!object->pst_Extended)
        OBJ_ChangeIdentityFlags(object, identity | OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject,
                                identity);
    MDF_tdst_Modifier *m = MDF_Create(object, MDF_C_TypeObjectEffect, nullptr);
    auto *head = static_cast<MDF_tdst_Modifier *>(object->pst_Extended->pst_Modifiers);
    m->pst_Next = head;
    if (head) head->pst_Prev = m;
    object->pst_Extended->pst_Modifiers = m;
    auto *data = static_cast<MDF_tdst_ObjectEffectData *>(m->p_Data);
    data->ul_Id = key;
    return data;
}

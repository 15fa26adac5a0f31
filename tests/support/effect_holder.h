// Modifiers on test-world objects: the object gets an extended record (when it
// has none) and a fresh modifier of the type at the head of its chain, so the
// built-ins the models call act on a real record; what they did is read back
// from it. The object's removal frees it.
#pragma once

#include <cstdint>

#include "engine/OBJects/OBJidentity.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/modifiers/MDFeffect.h"
#include "engine/modifiers/MDFinstances.h"

inline MDF_tdst_Modifier *GiveModifier(OBJ_tdst_GameObject *object, uint32_t type) {
    if (MDF_gast_Types[type].pfn_Create == nullptr) MDF_InitTypes();
    const uint32_t identity = object->ul_IdentityFlags;
    if (!object->pst_Extended)
        OBJ_ChangeIdentityFlags(object, identity | OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject,
                                identity);
    MDF_tdst_Modifier *m = MDF_Create(object, type, nullptr);
    auto *head = static_cast<MDF_tdst_Modifier *>(object->pst_Extended->pst_Modifiers);
    m->pst_Next = head;
    if (head) head->pst_Prev = m;
    object->pst_Extended->pst_Modifiers = m;
    return m;
}

// An idle dissolve (type 28) with the key.
inline MDF_tdst_ObjectEffectData *GiveObjectEffect(OBJ_tdst_GameObject *object, uint32_t key = 0) {
    auto *data = static_cast<MDF_tdst_ObjectEffectData *>(GiveModifier(object, MDF_C_TypeObjectEffect)->p_Data);
    data->ul_Id = key;
    return data;
}

// An instances modifier (type 31) without models or placements.
inline MDF_tdst_InstancesData *GiveInstances(OBJ_tdst_GameObject *object) {
    return static_cast<MDF_tdst_InstancesData *>(GiveModifier(object, MDF_C_TypeInstances)->p_Data);
}

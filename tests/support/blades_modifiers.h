// Blades modifiers (type 23) on test objects, for the tests of models that
// set them through the type-23 built-ins: each is found by its key (its
// identifier) and read back.
#pragma once

#include <initializer_list>

#include "engine/OBJects/OBJidentity.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/modifiers/MDFblades.h"
#include "engine/modifiers/MDFstruct.h"

// Appends one blades modifier a key to the object's chain (giving it an
// extended record when it has none, and filling the type table when the test
// world has not), switched off when off is set.
inline void GiveBlades(OBJ_tdst_GameObject *object, std::initializer_list<int32_t> keys, bool off = false) {
    if (!MDF_gast_Types[MDF_C_TypeBlades].pfn_Create) MDF_InitTypes();
    if (!object->pst_Extended)
        OBJ_ChangeIdentityFlags(object, object->ul_IdentityFlags | OBJ_C_IdentityFlag_ExtendedObject,
                                object->ul_IdentityFlags);
    auto **link = reinterpret_cast<MDF_tdst_Modifier **>(&object->pst_Extended->pst_Modifiers);
    MDF_tdst_Modifier *prev = nullptr;
    while (*link) prev = *link, link = &(*link)->pst_Next;
    for (int32_t key : keys) {
        MDF_tdst_Modifier *m = MDF_Create(object, MDF_C_TypeBlades, nullptr);
        static_cast<MDF_tdst_BladesData *>(m->p_Data)->ul_Identifier = uint32_t(key);
        if (off) m->ul_Flags |= MDF_C_Flag_Disabled;
        m->pst_Prev = prev;
        *link = prev = m;
        link = &m->pst_Next;
    }
}

// Value number (0-12) of the blades modifier with the key; -1 when there is none.
inline float BladesValue(OBJ_tdst_GameObject *object, int32_t key, int32_t number) {
    const MDF_tdst_Modifier *m = MDF_FindModifier(object, MDF_C_TypeBlades, 0, uint32_t(key));
    return m ? static_cast<const MDF_tdst_BladesData *>(m->p_Data)->af_Params[number] : -1.0f;
}

// 1 when the blades modifier with the key is on, 0 when off, -1 when there is none.
inline int32_t BladesOn(OBJ_tdst_GameObject *object, int32_t key) {
    const MDF_tdst_Modifier *m = MDF_FindModifier(object, MDF_C_TypeBlades, 0, uint32_t(key));
    return m ? ((m->ul_Flags & MDF_C_Flag_Disabled) ? 0 : 1) : -1;
}

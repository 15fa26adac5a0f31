// The dynamics record of a game object, as the engine modules look it up.
#pragma once

#include "engine/OBJects/OBJstruct.h"
#include "engine/collision/DYNstruct.h"

// The record of an object with dynamics (identity 0x4); null otherwise.
inline DYN_tdst_Dynamics *DYN_DynamicsOf(const OBJ_tdst_GameObject *object) {
    return (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Dyna) && object->pst_Base ? object->pst_Base->pst_Dynamics
                                                                                   : nullptr;
}

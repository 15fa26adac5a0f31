// What game objects call in the modifiers: their chain of modifiers.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct GRP_tdst_Group;

// The copy's chain becomes a copy of the source's.
void MDF_DuplicateChain(OBJ_tdst_GameObject *copy, OBJ_tdst_GameObject *source);
// Every modifier's Reinit, disabled ones included (the owner is reset).
void MDF_ReinitAll(OBJ_tdst_GameObject *object);
// Destroys every modifier of the chain (the owner is removed).
void MDF_DestroyChain(OBJ_tdst_GameObject *object);
// The object (loaded and resolved, or copied) takes a use of the material each
// of its trails and blades fields draws with; the modifier gives it back when
// it is destroyed.
void MDF_RetainChainMaterials(OBJ_tdst_GameObject *object);
// The flags of every modifier of the object's chain, or-ed; 0 without one.
uint32_t MDF_ChainFlags(OBJ_tdst_GameObject *object);
// Every modifier of the chain resolves its object numbers in group from now on
// (the object's new skeleton).
void MDF_SetChainGroup(OBJ_tdst_GameObject *object, GRP_tdst_Group *group);
// After a teleport: the object's two-segment chain modifier (type 25), bound
// when not yet bound and solved once; null when it had data or there is none,
// else the modifier without data.
void *MDF_Type25Teleported(OBJ_tdst_GameObject *object);

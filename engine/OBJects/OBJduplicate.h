// Duplicating game objects at run time, and the world a copy belongs to.
//
// A copy carries identity 0x20000 (run-time copy) and no network links. It
// copies the source's own records (matrices, visual record and its table,
// hierarchy, additional matrices, volume, design record) and shares what the
// source shares (graphic object, material, vertex data, light, group): for
// each shared record the copy takes one use of its own, which its removal
// gives back, whether or not the copy is registered in a world. Registering
// prepares the copy for the world like a loaded object (OBJ_PrepareForWorld). Records of
// other subsystems are copied by those subsystems. Engine thread only.
#pragma once

#include "engine/OBJects/OBJstruct.h"

// With reg the copy joins the world's object table and lists; with keep it
// also takes the source's initially hidden and disabled bits; a position
// replaces the translation of every matrix of the copy.
OBJ_tdst_GameObject *OBJ_GameObject_Duplicate(WOR_tdst_World *world, OBJ_tdst_GameObject *source, int reg, int keep,
                                              const MATH_tdst_Vector *position);
// Name map: OBJ_ShareWorld = OBJ_MoveToWorldOf.
// Makes the object belong to the other's world; a run-time copy also leaves
// its old world's table and lists for the other world's. Other modules name
// it OBJ_ShareWorld.
void OBJ_MoveToWorldOf(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *other);

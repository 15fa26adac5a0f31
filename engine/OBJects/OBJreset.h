// Resetting game objects to the state they had when their world started.
//
// The initial state lives in the object itself: the initial matrix (identity
// 0x10000), the initial father of the hierarchy record, the initially hidden
// and initially disabled control bits, the status bits 0x04/0x08, the initial
// custom bits and design word 20. OBJ_Reinit copies each back into the live
// value and asks the other subsystems to reset their records (script
// instance, event tracks, links, animation, dynamics, collision). Engine
// thread only.
#pragma once

#include "engine/OBJects/OBJstruct.h"

constexpr int OBJ_C_ReinitKeepPlacement = 13;

// Mode 13 leaves the matrices where they are.
void OBJ_Reinit(OBJ_tdst_GameObject *object, int mode);
// The placement reset: fathers first, then the initial placement, the visual,
// the modifiers and the position source.
void OBJ_ReinitVisuals(OBJ_tdst_GameObject *object);
// Name map: OBJ_RestoreInitialPlacement = OBJ_RestoreInitMatrix.
// Local and global matrices back from the initial matrix and the initial father.
void OBJ_RestoreInitMatrix(OBJ_tdst_GameObject *object);
// The position goes into the initial matrix (the matrix without one); under
// a father the initial matrix is then expressed relative to it.
void OBJ_SetInitPosition(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *position);
// The extra matrix takes the value, created first when missing.
void OBJ_SetExtraMatrix(OBJ_tdst_GameObject *object, const MATH_tdst_Matrix *matrix);
// The post-load step of a loaded object: its script instance's post-load
// pass and reset, its event tracks' run state, its animation's track lists.
void OBJ_ResolveAfterLoad(OBJ_tdst_GameObject *object);

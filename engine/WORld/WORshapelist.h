// The shared wind-zone list: the zones that type-27 modifiers register, which
// two-shape position sources test their object against, one zone a game-time
// step in turn. One engine-wide word table (addresses as words, holes allowed),
// made at engine start and freed at engine close. Engine thread.
#pragma once

#include "sdk/MATHs/MATHvector.h"
#include "sdk/containers/ptrtable.h"

struct OBJ_tdst_GameObject;
struct MDF_tdst_WindZone;
class OBJ_PositionSource;

void MDF_Type27List_Create();
void MDF_Type27List_Free();
PtrTable *MDF_Type27List_Get();
// Appends the shape unless the list holds it.
void MDF_Type27List_Add(MDF_tdst_WindZone *shape);
void MDF_Type27List_Remove(MDF_tdst_WindZone *shape);
// A two-shape source tests the next shape of the list against the object
// (once per game-time value) and keeps or drops it; then the source's
// position goes to out and its result is returned. 0 for a null source or
// another kind than 1 or 2.
int MDF_Type27List_Test(OBJ_tdst_GameObject *object, OBJ_PositionSource *source, MATH_tdst_Vector *out);

// The actor manager's procedures other models call (not built yet: the stub table records the calls and answers no
// actor).
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHvector.h"

struct OBJ_tdst_GameObject;

// Adds the actor to the list unless full or present.
void Actor_Manager_AddActor(OBJ_tdst_GameObject *manager, int32_t list, OBJ_tdst_GameObject *actor);
// The best actor of the list within the range and cone, none when none.
void Actor_Manager_fno_GetBestActorForMultiTarget(OBJ_tdst_GameObject *manager, OBJ_tdst_GameObject **out, int32_t list,
                                                  OBJ_tdst_GameObject *from, OBJ_tdst_GameObject *excluded,
                                                  const MATH_tdst_Vector *direction, float cone, float range,
                                                  int32_t kind);
// The nearest visible actor of the category within the radius.
void Actor_Manager_fno_FindVisibleActor(OBJ_tdst_GameObject *manager, OBJ_tdst_GameObject **out, int32_t category,
                                        OBJ_tdst_GameObject *from, float radius);
// Pushes the listed actors away from the point.
void fn_Repulse_At(OBJ_tdst_GameObject *list, OBJ_tdst_GameObject *centre, const MATH_tdst_Vector *point, float radius,
                   float strength, float limit, float minimum, float maximum);

// What the geometry draw asks of the light selection: the object's ambient
// colour from its reference light, and the strongest lights of the display's
// list for the object. Main thread only.
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHvector.h"

struct LightList;
struct ObjectLights;
struct OBJ_tdst_GameObject;

// The object's ambient colour; `used` gets the object the colour was worked
// out on and `linked` the object whose visual lends its exclusion mask and fog
// light (null when none).
uint32_t Light_ObjectColor(OBJ_tdst_GameObject *object, void *referenceBlock, OBJ_tdst_GameObject *referenceObject,
                           uint32_t visualFlags, OBJ_tdst_GameObject **used, OBJ_tdst_GameObject **linked);
// Up to three lights of the list for the object (at `point` when given) into out.
void Light_SelectForObject(LightList *list, OBJ_tdst_GameObject *object, ObjectLights *out,
                           const MATH_tdst_Vector *point);

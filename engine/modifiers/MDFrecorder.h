// What the time recorder asks of the modifiers: an object's first modifier of
// types 20, 29 and 31 (null when it has none).
#pragma once

struct OBJ_tdst_GameObject;

void *MDF_FindType20(OBJ_tdst_GameObject *object);
void *MDF_FindType29(OBJ_tdst_GameObject *object);
void *MDF_FindType31(OBJ_tdst_GameObject *object);

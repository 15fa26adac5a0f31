#include "engine/modifiers/modifiers.h"

void MDF_InitTypes() {}
void MDF_Type27List_Create() {}
void MDF_Type27List_Free() {}

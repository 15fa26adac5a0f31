// What the engine start and close call in the modifiers. The modifiers are not
// built yet: these are seams whose bodies do nothing.
#pragma once

void MDF_InitTypes();
void MDF_Type27List_Create();
void MDF_Type27List_Free();

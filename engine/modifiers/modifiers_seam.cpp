/*
 * Supplies MDF_InitTypes as an empty function, so calling it changes nothing.
 */
#include "engine/modifiers/modifiers.h"

void MDF_InitTypes() {}

// What the engine start calls in the modifiers (the shared shape list is
// engine/WORld/WORshapelist.h). The modifiers are not
// built yet: these are seams whose bodies do nothing.
#pragma once

void MDF_InitTypes();

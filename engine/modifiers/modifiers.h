// What the engine start calls in the modifiers (the shared shape list is
// engine/WORld/WORshapelist.h).
#pragma once

#include "engine/modifiers/MDFstruct.h"

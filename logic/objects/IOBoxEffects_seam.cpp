// Not built: a particle generator of its own for the push box's effect copy (the built-in that gives an object's visual a private copy of its generator), until particle generators. The copy keeps sharing its source's generator.
#include "logic/objects/IOBox.h"

void IO_Box_OwnParticleGenerator(OBJ_tdst_GameObject *) {}

// Not built: the push box's effect copy gets no particle generator of its own (the built-in that gives an object's visual a private copy of its generator belongs to the particle built-ins, not filed yet), the copy keeps sharing its source's generator.
#include "logic/objects/IOBox.h"

void IO_Box_OwnParticleGenerator(OBJ_tdst_GameObject *) {}

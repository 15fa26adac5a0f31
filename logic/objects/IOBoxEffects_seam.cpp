// Not built: the push box's effects (issue 52's box effects: the dust emitter 0x870053f4 and the effect copy of 0x2e005b8b behind a moving box, the landing dust, particles and sound, and the repulse of actors under a falling box), nothing shown or played.
#include "logic/objects/IOBox.h"

void IO_Box_fn_UpdateDust(OBJ_tdst_GameObject *) {}

void IO_Box_fn_LandingEffects(OBJ_tdst_GameObject *) {}

void IO_Box_fn_RepulseActors(OBJ_tdst_GameObject *) {}

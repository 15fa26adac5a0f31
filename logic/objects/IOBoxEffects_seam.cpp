// Not built: the push box's effects (issue 52, the box's dust and landing effects: the dust emitter 0x870053f4 and the box's copy of the effect object 0x2e005b8b made at initialisation, the landing's dust and footstep particles, and fn_Repulse_At under a falling box), nothing shown, played or pushed.
#include "logic/objects/IOBox.h"

void IO_Box_fn_UpdateDust(OBJ_tdst_GameObject *) {}

void IO_Box_StopEffects(OBJ_tdst_GameObject *) {}

void IO_Box_LandingEffects(OBJ_tdst_GameObject *) {}

void IO_Box_RepulseActors(OBJ_tdst_GameObject *) {}

// Not built: sound instances (play, stop, pause and resume of events). No instance exists, so an event's unload stops nothing.
#include "sound/library/SNDres.h"

void SND_fn_vStopEventBeforeUnLoadSnd(SoundEvent *) {}

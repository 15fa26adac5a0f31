// Not built: the renderer-side microphones. No microphone is ever listed.
#include "sound/library/SNDmicro.h"

SND_tdhMicrophone SND_fn_hCreateRendererMicroSnd(const SND_tdstListener *) { return nullptr; }
void SND_fn_vSetRendererMicroDataSnd(SND_tdhMicrophone, const SND_tdstListener *) {}
void SND_fn_vDeleteRendererMicroSnd(SND_tdhMicrophone) {}
void SND_fn_vResetRendererMicrosSnd() {}

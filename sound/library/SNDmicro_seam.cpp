// Seam: the renderer-side microphone list comes with the sound voices and
// microphones; until then no microphone is ever listed.
#include "sound/library/SNDmicro.h"

SND_tdhMicrophone SND_fn_hCreateRendererMicroSnd(const SND_tdstListener *) { return nullptr; }
void SND_fn_vSetRendererMicroDataSnd(SND_tdhMicrophone, const SND_tdstListener *) {}
void SND_fn_vDeleteRendererMicroSnd(SND_tdhMicrophone) {}
void SND_fn_vResetRendererMicrosSnd() {}

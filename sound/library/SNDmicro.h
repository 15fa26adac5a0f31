// The renderer-side microphone list (position, speed and two orientations of
// each microphone) that the 3D parameters read. The tool interface creates,
// changes and deletes its entries under the tool lock.
#pragma once

#include "sound/library/SNDtool.h"

SND_tdhMicrophone SND_fn_hCreateRendererMicroSnd(const SND_tdstListener *listener);
void SND_fn_vSetRendererMicroDataSnd(SND_tdhMicrophone microphone, const SND_tdstListener *listener);
void SND_fn_vDeleteRendererMicroSnd(SND_tdhMicrophone microphone);
void SND_fn_vResetRendererMicrosSnd();

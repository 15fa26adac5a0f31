// Seam: the binary sound project comes with the banks and the project loader;
// until then there is no localised part to reload.
#include "sound/library/SNDfiles.h"

void SND_fn_vReloadLocalisedProjectSnd() {}

// Not built: theme players. None steps.
#include "sound/tool/SNDtheme.h"

void SND_fn_vStepThemePlayersSnd() {}

// Seam: theme players come with the multitracks and themes; none plays yet.
#include "sound/tool/SNDtheme.h"

void SND_fn_vStepThemePlayersSnd() {}

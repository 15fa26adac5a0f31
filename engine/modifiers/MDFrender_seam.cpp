// Not built: the ripple modifier's view passes, until sound zones, portal zones and the modifier built-ins (ripples come first). No ripple texture is stepped and no ripple disturbed.
#include "engine/modifiers/MDFrender.h"

void MDF_RippleTexture_StepAll() {}
void MDF_Ripple_Disturb(OBJ_tdst_GameObject *, void *) {}

// Not built: the fog-zone and ripple modifiers' view passes, until sound zones, portal zones and the modifier built-ins (ripples come first). No zone is applied, no ripple texture stepped and no ripple disturbed.
#include "engine/modifiers/MDFrender.h"

void MDF_FogZone_PrepareView(WOR_tdst_World *) {}
void MDF_RippleTexture_StepAll() {}
void MDF_Ripple_Disturb(OBJ_tdst_GameObject *, void *) {}

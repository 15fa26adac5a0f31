// Not built: the fog-zone, blades and ripple modifiers' view passes, until sound zones, portal zones and the modifier built-ins (blades, water and ripples come first). No zone is applied, no pass prepared and no ripple disturbed.
#include "engine/modifiers/MDFrender.h"

void MDF_FogZone_PrepareView(WOR_tdst_World *) {}
void MDF_PrepareViewPasses(WOR_tdst_World *) {}
void MDF_ViewPass(WOR_tdst_World *) {}
void MDF_Ripple_Disturb(OBJ_tdst_GameObject *, void *) {}

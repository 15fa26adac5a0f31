// Not built: the fog-zone, shadow, blades and ripple modifiers' view passes. No view is prepared, no texture marked and no ripple disturbed.
#include "engine/modifiers/MDFrender.h"

void MDF_PrepareViewFrame(WOR_tdst_World *) {}
void MDF_ViewPass(WOR_tdst_World *) {}
void MDF_Shadow_MarkTextures(uint8_t *) {}
void MDF_Ripple_Disturb(OBJ_tdst_GameObject *, void *) {}

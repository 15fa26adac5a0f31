#include "engine/modifiers/MDFrender.h"

void MDF_PrepareViewFrame(WOR_tdst_World *) {}
void MDF_ViewPass(WOR_tdst_World *) {}
void MDF_Shadow_MarkTextures(uint8_t *) {}

// Seams of the texture manager, until the display driver builds it.
#include "graphics/pc/pc_reset_seams.h"

void PCTextureMgr::CreateShadowTextures() {}
void PCTextureMgr::ReleaseShadowTextures() {}
void PCTextureMgr::ReleaseDeviceObjects() {}
void PCTextureMgr::RestoreDeviceObjects() {}

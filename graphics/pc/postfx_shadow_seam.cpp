// Seams of the post-processing and shadow managers' device reset, until the
// shadows and post-processing are built.
#include "graphics/pc/pc_reset_seams.h"

void PostFXMgr::ReleaseDeviceObjects() {}
void PostFXMgr::RestoreDeviceObjects() {}
void ShadowMgr::RestoreDevice() {}

// Seams of the post-processing, shadow and glow-mask managers, until the
// shadows and post-processing are built: no effect runs, no shadow texture is
// drawn and no glowing draw is recorded.
#include "graphics/pc/pc_reset_seams.h"

void PostFXMgr::Init(d3d::Device *, DisplayData *) {}
void PostFXMgr::Render() {}
void PostFXMgr::ReleaseDeviceObjects() {}
void PostFXMgr::RestoreDeviceObjects() {}
void ShadowMgr::Init(d3d::Device *) {}
void ShadowMgr::RestoreDevice() {}
void ShadowMgr::AddReceiver(OBJ_tdst_GameObject *) {}
void ShadowMgr::RenderShadowTexture(OBJ_tdst_GameObject *, Geometry *) {}
void PCGlowMaskRecorder::Init(d3d::Device *) {}

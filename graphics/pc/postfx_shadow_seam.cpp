// Not built: post-processing effects, the shadow manager and the glow-mask recorder. No effect runs, no shadow texture is drawn and no glowing draw is recorded.
#include "graphics/pc/pc_later_managers.h"

void PostFXMgr::Init(d3d::Device *, DisplayData *) {}
void PostFXMgr::Render() {}
void PostFXMgr::ReleaseDeviceObjects() {}
void PostFXMgr::RestoreDeviceObjects() {}
void ShadowMgr::Init(d3d::Device *) {}
void ShadowMgr::RestoreDevice() {}
void ShadowMgr::AddReceiver(OBJ_tdst_GameObject *) {}
void ShadowMgr::RenderShadowTexture(OBJ_tdst_GameObject *, Geometry *) {}
void PCGlowMaskRecorder::Init(d3d::Device *) {}

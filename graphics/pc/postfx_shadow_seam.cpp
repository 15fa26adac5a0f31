// Not built: the shadow manager. No shadow texture is drawn.
#include "graphics/pc/pc_later_managers.h"

void ShadowMgr::Init(d3d::Device *) {}
void ShadowMgr::RestoreDevice() {}
void ShadowMgr::AddReceiver(OBJ_tdst_GameObject *) {}
void ShadowMgr::RenderShadowTexture(OBJ_tdst_GameObject *, Geometry *) {}

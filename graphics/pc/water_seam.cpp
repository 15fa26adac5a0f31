// Seams of the water pass, until it is built: no water shader and no water
// target exist, so keys with the water bit draw nothing.
#include "graphics/pc/pc_render.h"
#include "graphics/pc/vertex_shader_mgr.h"

void VertexShaderMgr::CreateWaterShader() {}
void PCRender::CreateWaterTarget() {}
void PCRender::ReleaseWaterTarget() {}

#include "graphics/pc/pc_reset_seams.h"

bool PCWaterPass::IsListed(const OBJ_tdst_GameObject *) { return false; }
void PCWaterPass::AddObject(OBJ_tdst_GameObject *, const MATH_tdst_Matrix *) {}
void PCWaterPass::SetDevice(d3d::Device *) {}
void PCWaterPass::ReleaseDeviceObjects() {}
void PCWaterPass::RestoreDeviceObjects() {}
void PCOcclusionQueries::SetDevice(d3d::Device *) {}
void PCOcclusionQueries::ReleaseDeviceObjects() {}
void PCOcclusionQueries::RestoreDeviceObjects() {}

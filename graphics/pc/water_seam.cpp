// Not built: the water pass and the occlusion queries, until water surfaces and occlusion queries. No water shader or target exists, so keys with the water bit select no shader, and no object is listed.
#include "graphics/pc/pc_render.h"
#include "graphics/pc/vertex_shader_mgr.h"

void VertexShaderMgr::CreateWaterShader() {}
void PCRender::CreateWaterTarget() {}
void PCRender::ReleaseWaterTarget() {}

#include "graphics/pc/pc_later_managers.h"

bool PCWaterPass::IsListed(const OBJ_tdst_GameObject *) { return false; }
void PCWaterPass::AddObject(OBJ_tdst_GameObject *, const MATH_tdst_Matrix *) {}
void PCWaterPass::Render() {}
void PCWaterPass::SetDevice(d3d::Device *) {}
void PCWaterPass::ReleaseDeviceObjects() {}
void PCWaterPass::RestoreDeviceObjects() {}
void PCOcclusionQueries::Render() {}
void PCOcclusionQueries::SetDevice(d3d::Device *) {}
void PCOcclusionQueries::ReleaseDeviceObjects() {}
void PCOcclusionQueries::RestoreDeviceObjects() {}

#include "graphics/pc_render.h"

PCRender *PCRender::GetInstance() { return nullptr; }
bool PCRender::HasDevice() const { return false; }
uint32_t PCRender::GetBackBufferFormat() const { return 0; }
void PCRender::SetGamma(float) {}
int PCRender::ApplyDisplayMode() { return 0; }
void PCRender::CreateWaterTarget() {}
void PCRender::ReleaseWaterTarget() {}
void PCTextureMgr::CreateShadowTextures() {}
void PCTextureMgr::ReleaseShadowTextures() {}

/*
 * Defines the global render state with methods that do nothing.
 */
#include "graphics/pc/pc_render_state.h"

PCRenderState g_PCRenderState;

void PCRenderState::SetMaterial(uint32_t, uint32_t, int32_t) {}
void PCRenderState::Apply(uint32_t) {}
void PCRenderState::Invalidate() {}

// The render-state cache as far as the renderer core uses it: the material of
// the next draw and the states sent right before it. Its body is a seam until
// the display driver is built: no state is cached or sent.
#pragma once

#include <cstdint>

class PCRenderState {
public:
    void SetMaterial(uint32_t flags, uint32_t alphaReference, int32_t texture);
    void Apply(uint32_t drawFlags);
    void Invalidate();
};

extern PCRenderState g_PCRenderState;

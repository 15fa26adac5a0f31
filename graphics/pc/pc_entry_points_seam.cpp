// Per-frame passes of later issues: the shadow receivers (shadows and
// post-processing), the glow-mask replay, the occlusion queries and the water
// pass (water and occlusion) draw nothing yet.
#include "graphics/pc/pc_entry_points.h"

void PCGraphics_RenderShadowReceivers() {}
void PCGraphics_RenderOptionalPasses() {}

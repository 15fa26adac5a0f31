// Not built: the shadow receivers, glow-mask replay, occlusion queries and water pass after a view's objects. They draw nothing.
#include "graphics/pc/pc_entry_points.h"

void PCGraphics_RenderShadowReceivers() {}
void PCGraphics_RenderOptionalPasses() {}

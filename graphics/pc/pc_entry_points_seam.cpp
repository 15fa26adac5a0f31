// Not built: the shadow receivers after a view's objects. They draw nothing.
#include "graphics/pc/pc_entry_points.h"

void PCGraphics_RenderShadowReceivers() {}

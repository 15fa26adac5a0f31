// The world frame's collision passes as the world frame sees them. Not built
// yet: a seam that collides nothing.
#pragma once

struct WOR_tdst_World;

// Bounding volumes, then collision objects.
void COL_DetectionPasses(WOR_tdst_World *world);
void COL_ApplyReportResponses(WOR_tdst_World *world, int firstReport);

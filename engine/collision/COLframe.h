// The world frame's broad-phase, dynamics and collision passes as the world
// frame sees them. Not built yet: a seam that moves and collides nothing.
#pragma once

struct WOR_tdst_World;

void COL_BroadPhaseSortAxes(WOR_tdst_World *world, int axis);
void COL_BroadPhaseRebuild(WOR_tdst_World *world);
void COL_DynamicsPass(WOR_tdst_World *world);
// Bounding volumes, then collision objects.
void COL_DetectionPasses(WOR_tdst_World *world);
void COL_ApplyReportResponses(WOR_tdst_World *world, int firstReport);

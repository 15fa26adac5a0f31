// The collision passes of a world frame, in the order WOR_OneFrame runs them
// after the dynamics pass: the collision pass (COLpass.h), the ground probe
// (COLprobe.h), then the responses of the frame's reports (COLresponse.h).
#pragma once

struct WOR_tdst_World;

// Name map: COL_DetectBVPass = COL_WorldCollision, COL_DetectCobPass = COL_ProbePass.
void COL_WorldCollision(WOR_tdst_World *world);
void COL_ProbePass(WOR_tdst_World *world);
// The responses of the reports from firstReport to the end of the table.
void COL_ApplyReportResponses(WOR_tdst_World *world, int firstReport);

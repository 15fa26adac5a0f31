// The world frame's event-track pass as the world frame sees it. Event tracks
// are not built yet: a seam that plays nothing.
#pragma once

struct WOR_tdst_World;

void EVE_WorldEventPass(WOR_tdst_World *world);

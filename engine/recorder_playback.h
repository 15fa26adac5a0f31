// The time recorder's playback as the world frame sees it: the global
// recorder's, or none while no recorder exists.
#pragma once

struct WOR_tdst_World;

bool REC_IsPlayingBack();
void REC_PlaybackStep(WOR_tdst_World *world);

// The time recorder's playback as the world frame sees it. The recorder is not
// built yet: a seam that never plays back.
#pragma once

struct WOR_tdst_World;

bool REC_IsPlayingBack();
void REC_PlaybackStep(WOR_tdst_World *world);

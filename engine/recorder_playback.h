// The time recorder's playback as the world frame sees it: the global
// recorder's, or none while no recorder exists.
#pragma once

struct WOR_tdst_World;

bool REC_IsPlayingBack();
// The rate the recording plays back at (1.0 while no recorder exists).
float REC_PlaybackSpeed();
void REC_PlaybackStep(WOR_tdst_World *world);

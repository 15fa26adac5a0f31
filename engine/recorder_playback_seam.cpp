/*
 * Playback never counts as running, and a step changes nothing.
 */
#include "engine/recorder_playback.h"

bool REC_IsPlayingBack() { return false; }
void REC_PlaybackStep(WOR_tdst_World *) {}

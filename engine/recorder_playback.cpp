// The world frame's view of the recorder's playback; see recorder_playback.h.
#include "engine/recorder_playback.h"

#include "engine/time_recorder.h"

bool REC_IsPlayingBack() { return g_pTimeRecorder && g_pTimeRecorder->IsPlayingBack(); }

float REC_PlaybackSpeed() { return g_pTimeRecorder ? g_pTimeRecorder->f_PlaybackSpeed : 1.0f; }

void REC_PlaybackStep(WOR_tdst_World *) {
    if (g_pTimeRecorder) g_pTimeRecorder->PlaybackStep();
}

/*
 * Gives the time recorder bodies that record nothing: the playback answer follows g_PlayingBack,
 * and objects added or removed are listed in call order.
 */
#include "support/recorder_standin.h"

#include "engine/time_recorder.h"

namespace recorder_standin {
bool g_PlayingBack = false;
// Nothing here empties these lists, so entries stay until the test clears them.
std::vector<const OBJ_tdst_GameObject *> g_Added, g_Removed;
} // namespace recorder_standin

using namespace recorder_standin;

// Null until a test installs a recorder.
CTimeRecorder *g_pTimeRecorder = nullptr;
bool CTimeRecorder::IsRecording() const { return false; }
bool CTimeRecorder::IsPaused() const { return false; }
bool CTimeRecorder::IsPlayingBack() const { return g_PlayingBack; }
void CTimeRecorder::Pause() {}
void CTimeRecorder::Resume() {}
void CTimeRecorder::RecordStep() {}
void CTimeRecorder::PlaybackStep() {}
void CTimeRecorder::Close() {}
void CTimeRecorder::ClearHistory() {}
void CTimeRecorder::AddObject(OBJ_tdst_GameObject *object) { g_Added.push_back(object); }
void CTimeRecorder::RemoveObject(OBJ_tdst_GameObject *object) { g_Removed.push_back(object); }

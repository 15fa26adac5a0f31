/*
 * Gives the recorder empty bodies and a null global pointer: the three state queries answer false,
 * the other calls do nothing, and code that tests the pointer skips it.
 */
#include "engine/time_recorder.h"

CTimeRecorder *g_pTimeRecorder = nullptr;

bool CTimeRecorder::IsRecording() const { return false; }
bool CTimeRecorder::IsPaused() const { return false; }
bool CTimeRecorder::IsPlayingBack() const { return false; }
void CTimeRecorder::Pause() {}
void CTimeRecorder::Resume() {}
void CTimeRecorder::RecordStep() {}
void CTimeRecorder::PlaybackStep() {}
void CTimeRecorder::Close() {}
void CTimeRecorder::ClearHistory() {}
void CTimeRecorder::AddObject(OBJ_tdst_GameObject *) {}
void CTimeRecorder::RemoveObject(OBJ_tdst_GameObject *) {}

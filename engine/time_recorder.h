// The time-rewind recorder as the application shell sees it. The recorder is
// not built yet: this is a seam that never records.
#pragma once

class CTimeRecorder {
public:
    bool IsRecording() const;
    bool IsPaused() const;
    void Pause();
    void Resume();
    void RecordStep();
    void Close();
};

// The global recorder, created by the engine start from allocator 2.
extern CTimeRecorder *g_pTimeRecorder;

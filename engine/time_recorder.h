// The time-rewind recorder as the application shell sees it. The recorder is
// not built yet: this is a seam that never records.
#pragma once

struct OBJ_tdst_GameObject;

class CTimeRecorder {
public:
    bool IsRecording() const;
    bool IsPaused() const;
    void Pause();
    void Resume();
    void RecordStep();
    void Close();
    void ClearHistory();
    // Registers an object whose moves are recorded.
    void AddObject(OBJ_tdst_GameObject *object);
};

// The global recorder, created by the engine start from allocator 2.
extern CTimeRecorder *g_pTimeRecorder;

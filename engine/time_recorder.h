// The time-rewind recorder as the application shell, the world frame and the
// object lifecycle see it: one global recorder, created at engine start. The
// recorder is not built yet: this is a seam that never records, never plays
// back and keeps no objects.
#pragma once

struct OBJ_tdst_GameObject;

class CTimeRecorder {
public:
    bool IsRecording() const;
    bool IsPaused() const;
    bool IsPlayingBack() const;
    void Pause();
    void Resume();
    void RecordStep();
    // The world frame's step while playing back, in place of its normal passes.
    void PlaybackStep();
    void Close();
    void ClearHistory();
    // Registers an object whose moves are recorded.
    void AddObject(OBJ_tdst_GameObject *object);
    void RemoveObject(OBJ_tdst_GameObject *object);
    // An object's action was set; its partial player was set, ran out or stopped.
    void RecordActionChange(OBJ_tdst_GameObject *object);
    void RecordActionPlayerChange(OBJ_tdst_GameObject *object);
};

// The global recorder, created by the engine start from allocator 2.
extern CTimeRecorder *g_pTimeRecorder;

// The two engine-side managers above the sound interface, one instance each,
// made by the sound start-up and reached through GetInstance (null while the
// sound side is not up). Main thread only.
//
// CVoiceManager plays spoken lines one after another in the voices group. Its
// ring of ten entries holds, from first, the history (voices already played,
// kept 13 s for a time rewind), then the current voice and the waiting ones;
// two counts tell how many of each there are, so a ring whose ten entries are
// all waiting is never taken for an empty one. Voice lists carry the editor
// ids of one character's lines and the state of their bank "VM_%05d".
//
// CSoundEventManager runs the music: seven states with a registered event
// each, one of which plays at a time in the music group (current), the two
// played before it (kept so that their sounds can be stopped), and state 6,
// the one-shot, which plays beside the current one. A switch while something
// must end first fades the current sound over 1 s and starts the new state's
// event once nothing else plays (restartPending). Requests made while a
// blocking one-shot plays wait for it to end (pending).
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct SND_tdstBankSet;

// A music state: index 0..6 (7 none), event (0 none), play handle (-1 none).
struct SoundState {
    int i_State = 7;
    int i_Event = 0;
    int i_Handle = -1;
};
// True when the state is set and its sound still plays.
bool SNDState_IsPlaying(const SoundState &state);

struct VoiceEntry {
    OBJ_tdst_GameObject *pst_Object;
    int i_Event;      // editor id or event word, as the interface takes it
    int i_PlayHandle; // -1 until started
    float f_StartTime; // game seconds from which it may start
    float f_Delay;
    float f_QueueTime; // game seconds when it was queued
};

struct VoiceList {
    OBJ_tdst_GameObject *pst_Owner;
    int i_Id; // also the number of its bank
    int i_Count;
    int32_t *pl_Voices; // the list's own copy of its editor ids
    int i_BankState;    // CVoiceManager::BankState
    SND_tdstBankSet *p_BankRequest;
};

class CVoiceManager {
public:
    enum BankState { NoBank = 0, NotLoaded = 1, Loading = 2, Unloading = 3, Loaded = 4 };
    enum State { Idle = 0, Playing = 1, Ready = 2, Waiting = 3, Finished = 4 };
    enum Mode { Append = 0, Interrupt = 1, SkipAppend = 2, Replace = 3 };
    static constexpr int C_RingSize = 10;
    static constexpr int C_MaxLists = 19;
    static constexpr float C_VoiceFade = 0.03f; // seconds
    static constexpr float C_HistoryLife = 13.0f;

    static CVoiceManager *Create();
    static void Destroy();
    static CVoiceManager *GetInstance();

    // Frees every list, empties the ring and clears the pause (world reset).
    void Reset();
    // The new number of lists; refused (count + 1, nothing changed) at 19.
    int AddVoiceList(OBJ_tdst_GameObject *owner, int id, int count, const int32_t *voices, int noBank);
    void RemoveVoiceList(int id);
    void LoadBank(int id);
    void UnloadBank(int id);
    // Every other loaded list unloads, this one loads; the requests are committed.
    void SwitchBank(int id);
    bool IsBankReady(int id) const;
    // Queues the list's voice; a list whose bank is not ready is refused with a report.
    void PlayVoice(OBJ_tdst_GameObject *object, int id, int index, int mode, float delay);
    void QueueVoice(OBJ_tdst_GameObject *object, int event, int mode, float delay);
    int GetState() const;
    // The state; a playing voice is faded when stop is set.
    int StopCurrent(int stop);
    // Drops the waiting voices (and the current one unless it plays); the state before.
    int Skip(int stop);
    void RemoveObjectVoices(OBJ_tdst_GameObject *object);
    void Update();
    // After the recorder set game time back: later voices are forgotten, the
    // voice of the new time waits or starts again.
    void Rewind();

    // The ring as indexes: -1 for current and end while it is empty.
    int Current() const;
    int First() const { return m_First; }
    int End() const;
    int QueuedCount() const { return m_Queued; }
    int HistoryCount() const { return m_History; }
    // The current entry, null while the queue is empty.
    VoiceEntry *CurrentEntry();
    const VoiceEntry &Entry(int index) const { return m_Ring[index]; }
    int ListCount() const { return m_ListCount; }
    const VoiceList *FindList(int id) const;

    int m_Paused = 0; // set while the game pauses voices: the queue does not advance

private:
    VoiceList *List(int id);
    VoiceEntry *TakeEntry();
    void StartCurrent();
    void RemoveAt(int offset);
    void ClearRing();
    void FreeLists();
    void RequestBank(VoiceList *list, bool load, int deferred);

    int m_ListCount = 0;
    VoiceList *m_Lists[20] = {};
    int m_First = 0;
    int m_History = 0; // entries from first up to current
    int m_Queued = 0;  // the current entry and the waiting ones
    VoiceEntry m_Ring[C_RingSize] = {};
};

class CSoundEventManager {
public:
    static constexpr int C_None = 7;
    static constexpr int C_OneShot = 6;
    static constexpr float C_StateFade = 1.0f;
    // The editor id of the music that states 3, 4 and 5 do not interrupt.
    static constexpr uint32_t C_ExclusiveMusic = 0x70130;

    static CSoundEventManager *Create();
    static void Destroy();
    static CSoundEventManager *GetInstance();

    void Reset();
    int SetStateEvent(int state, int event);
    int RequestState(int state);
    void StopState(int state);
    int PlayTransient(int event);
    // The current state's sound in line with its registered event (after a resume).
    void UpdateCurrent();
    int CountPlaying() const;
    void RestartAfterRewind();
    void Update();

    int m_VoicePlaying = 0;
    int m_RestartPending = 0;
    int m_OneShotBlocking = 0;
    SoundState m_Current, m_Previous1, m_Previous2, m_OneShot;
    int m_Pending = C_None;
    int m_Events[7] = {};

private:
    void SetCurrent(int state, int event, int handle);
    void StopPrevious();
    void FadeTo(int state, int event);
    int PlayState(int state);
    int SwitchTo(int state, bool fade);
    bool CurrentIsExclusive() const;
};

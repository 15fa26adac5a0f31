// The music-state manager; see sound_managers.h. Every play goes through the
// interface without object, in the music group, unforced unless said; every
// fade is the interface's event fade.
#include "sound/sound_interface.h"
#include "sound/sound_managers.h"

#include "sound/library/SNDinstance.h"
#include "sound/library/SNDplatform.h"

#include <initializer_list>
#include <new>

namespace {

constexpr int kMusicGroup = 0;
constexpr int kStopNGoType = 5; // the information query's number of a StopNGo event

CSoundEventManager *g_pStates = nullptr;

// Gives the play handle, or -1 when nothing was started; the callers below test for -1 before they
// store the handle.
int PlayMusic(int event, int forced = 0) { return SNDITF_PlayEventOnObject(nullptr, kMusicGroup, event, forced); }

bool HandlePlays(int handle) { return handle != -1 && SNDITF_IsEventPlaying(handle); }

bool RecorderPlayingBack() { return SNDITF_gst_Links.pfnb_PlayingBack && SNDITF_gst_Links.pfnb_PlayingBack(); }

bool ValidState(int state) { return state >= 0 && state <= CSoundEventManager::C_OneShot; }

} // namespace

// An entry marked C_None never counts as playing, even while its handle still sounds;
// PlayTransient relies on this to keep its sound out of CountPlaying.
bool SNDState_IsPlaying(const SoundState &state) {
    return state.i_State < CSoundEventManager::C_None && HandlePlays(state.i_Handle);
}

// A second call returns the existing manager unchanged. The object is built by placement new in
// the sound library's memory, so Destroy has to run the destructor itself before it frees the
// block.
CSoundEventManager *CSoundEventManager::Create() {
    if (g_pStates) return g_pStates;
    void *memory = SND_fn_pvMallocSnd_Real(sizeof(CSoundEventManager), nullptr);
    if (!memory) return nullptr;
    g_pStates = new (memory) CSoundEventManager();
    return g_pStates;
}

void CSoundEventManager::Destroy() {
    if (!g_pStates) return;
    g_pStates->~CSoundEventManager();
    SND_fn_vFreeSnd(g_pStates);
    g_pStates = nullptr;
}

CSoundEventManager *CSoundEventManager::GetInstance() { return g_pStates; }

// Only forgets: no stop is issued for music that still plays, and its handles are lost here.
void CSoundEventManager::Reset() { *this = CSoundEventManager(); }

// Shifts the entries by one place: current becomes m_Previous1, and m_Previous1 becomes
// m_Previous2. The old m_Previous2 drops out without being stopped, so SetStateEvent and
// RequestState call StopPrevious beforehand.
void CSoundEventManager::SetCurrent(int state, int event, int handle) {
    m_Previous2 = m_Previous1;
    m_Previous1 = m_Current;
    // The outgoing entry takes the event now listed for its state. C_None is tested first because
    // it has no event of its own to look up.
    m_Previous1.i_Event = m_Current.i_State == C_None ? 0 : m_Events[m_Current.i_State];
    m_Current = {state, event, handle};
}

void CSoundEventManager::StopPrevious() {
    for (SoundState *previous : {&m_Previous1, &m_Previous2})
        if (HandlePlays(previous->i_Handle)) SNDITF_StopEventFade(previous->i_Handle, 0.0f);
}

// The new state becomes current at once but silent, with handle -1. Update starts it when the
// faded music, by then m_Previous1, no longer plays. The stop must come before SetCurrent, which
// replaces the current handle.
void CSoundEventManager::FadeTo(int state, int event) {
    SNDITF_StopEventFade(m_Current.i_Handle, C_StateFade);
    m_RestartPending = 1;
    SetCurrent(state, event, -1);
}

// A failed play leaves the current state as it was. On success no stop is issued for the music
// replaced; it moves to m_Previous1, where the next StopPrevious cuts it.
int CSoundEventManager::PlayState(int state) {
    const int handle = PlayMusic(m_Events[state]);
    if (handle != -1) SetCurrent(state, m_Events[state], handle);
    return handle;
}

// A fade also returns -1, so -1 here does not mean that the switch was refused.
int CSoundEventManager::SwitchTo(int state, bool fade) {
    if (!fade) return PlayState(state);
    FadeTo(state, m_Events[state]);
    return -1;
}

bool CSoundEventManager::CurrentIsExclusive() const {
    return m_Current.i_Event && SNDITF_EventEditorId(m_Current.i_Event) == C_ExclusiveMusic;
}

// Returns a handle only when something started at once. For the ordinary states -1 may also mean
// that the event was merely stored, or that it starts after a fade.
int CSoundEventManager::SetStateEvent(int state, int event) {
    if (!ValidState(state)) return -1;
    if (state == C_OneShot) {
        if (SNDState_IsPlaying(m_OneShot)) return -1;
        StopPrevious();
        m_OneShot = {C_OneShot, event, PlayMusic(event)};
        // Such a one-shot blocks the other states: until the flag falls, SetStateEvent only stores
        // events, RequestState only notes the state, and Update leaves the current music alone.
        if (SNDITF_GetEventType(event) == kStopNGoType) m_OneShotBlocking = 1;
        return m_OneShot.i_Handle;
    }
    int result = -1;
    // State 0 takes over when nothing is current, when it is current and gets a different event,
    // or, from any state, when the event is the exclusive music and not already current.
    const bool switches = m_Current.i_State == C_None || (m_Current.i_State == 0 && event != m_Events[0]) ||
                          (SNDITF_EventEditorId(event) == C_ExclusiveMusic && event != m_Current.i_Event);
    if (!m_OneShotBlocking && state == 0 && switches) {
        StopPrevious();
        // During playback the state becomes current with no sound and no pending restart;
        // RestartAfterRewind can start it later.
        if (RecorderPlayingBack()) SetCurrent(0, event, -1);
        else if (SNDState_IsPlaying(m_Current) && (m_VoicePlaying == 1 || SNDState_IsPlaying(m_OneShot))) FadeTo(0, event);
        else {
            const int handle = PlayMusic(event);
            if (handle != -1) {
                SetCurrent(0, event, handle);
                result = handle;
            }
        }
    }
    // Stored even when nothing was switched, so that a later RequestState finds it. It must follow
    // SetCurrent, which reads the old event from this slot for m_Previous1.
    m_Events[state] = event;
    return result;
}

int CSoundEventManager::RequestState(int state) {
    if (!ValidState(state)) return -1;
    const bool excludable = state >= 3 && state <= 5;
    // The request is kept for the end of the one-shot. There is one slot, so a later request
    // replaces an earlier one.
    if (m_OneShotBlocking || (SNDState_IsPlaying(m_OneShot) && excludable)) {
        m_Pending = state;
        return -1;
    }
    if (excludable && CurrentIsExclusive()) return -1;
    // States 4 and 5 are not cut short by a return to 0, while state 3 gives way to it with a fade
    // below.
    if (state == 0 && (m_Current.i_State == 4 || m_Current.i_State == 5) && HandlePlays(m_Current.i_Handle)) return -1;
    if (m_Events[state] == 0 || (m_Events[state] == m_Current.i_Event && SNDState_IsPlaying(m_Current))) return -1;
    StopPrevious();
    const bool currentPlays = SNDState_IsPlaying(m_Current);
    // With state 3 sounding, a request for 0 fades and returns -1. With a voice speaking, a
    // request for 4 starts at once, while one for 1 fades out the sounding music first.
    const bool fade = SNDState_IsPlaying(m_OneShot) || (state == 0 && m_Current.i_State == 3 && currentPlays) ||
                      (m_VoicePlaying && state != 4 && state != 5 && currentPlays);
    return SwitchTo(state, fade);
}

void CSoundEventManager::StopState(int state) {
    if (state == C_OneShot) {
        if (!SNDState_IsPlaying(m_OneShot)) return;
        SNDITF_StopEventFade(m_OneShot.i_Handle, C_StateFade);
        // The block is lifted at once, though the one-shot is still fading; its entry stays until
        // Update sees that it has ended.
        m_OneShotBlocking = 0;
    } else if (state == m_Current.i_State && SNDState_IsPlaying(m_Current)) {
        SNDITF_StopEventFade(m_Current.i_Handle, C_StateFade);
    }
}

// Plays beside the current music without touching m_Current. The sound takes the m_Previous1
// place, so the next StopPrevious can cut it if Update has not yet dropped its handle.
int CSoundEventManager::PlayTransient(int event) {
    StopPrevious();
    m_Previous2 = m_Previous1;
    m_Previous1 = {C_None, event, PlayMusic(event)};
    return m_Previous1.i_Handle;
}

// Needed after SetStateEvent has stored another event for the state that is current. The previous
// entries do not shift, and a failed play keeps the old event and handle.
void CSoundEventManager::UpdateCurrent() {
    if (m_Current.i_State == C_None || m_Current.i_Event == m_Events[m_Current.i_State]) return;
    StopPrevious();
    const int event = m_Events[m_Current.i_State];
    const int handle = PlayMusic(event);
    if (handle == -1) return;
    m_Current.i_Event = event;
    m_Current.i_Handle = handle;
}

int CSoundEventManager::CountPlaying() const {
    int count = 0;
    for (const SoundState *state : {&m_OneShot, &m_Current, &m_Previous1, &m_Previous2}) count += SNDState_IsPlaying(*state);
    return count;
}

// Applies to state 0 only, and plays the event of the entry itself, forced.
void CSoundEventManager::RestartAfterRewind() {
    if (m_Current.i_State != 0 || SNDState_IsPlaying(m_Current)) return;
    const int handle = PlayMusic(m_Current.i_Event, 1);
    if (handle != -1) m_Current.i_Handle = handle;
}

void CSoundEventManager::Update() {
    // An event with no playing handle means that the one-shot has ended or never started; both
    // clear it and release what it held back.
    if (m_OneShot.i_Event && !SNDState_IsPlaying(m_OneShot)) {
        m_OneShot = SoundState{};
        m_OneShotBlocking = 0;
        const bool currentPlays = SNDState_IsPlaying(m_Current);
        switch (m_Pending) {
        case 3:
        case 4:
            if (!CurrentIsExclusive()) SwitchTo(m_Pending, m_Pending == 3 && m_VoicePlaying && currentPlays);
            break;
        case 5:
            if (!CurrentIsExclusive()) SwitchTo(5, false);
            break;
        // Also reached when nothing is pending: state 0 resumes if 0 or 3 is current and has
        // fallen silent.
        default:
            if ((m_Current.i_State == 0 || m_Current.i_State == 3) && !currentPlays && m_Events[0]) SwitchTo(0, false);
            break;
        }
        m_Pending = C_None;
    }
    if (m_OneShotBlocking) return;
    // Handle -1 marks a state still waiting for a fade to finish. Without this test it would be
    // taken for ended and replaced before it was heard.
    const bool currentEnded = m_Current.i_Handle != -1 && !SNDITF_IsEventPlaying(m_Current.i_Handle);
    // After 3 or 4 the music falls back to state 0, while 5 leaves no current state. If the direct
    // play fails, the ended state stays current and the next Update tries again.
    if ((m_Current.i_State == 3 || m_Current.i_State == 4) && currentEnded && m_Events[0])
        SwitchTo(0, SNDState_IsPlaying(m_OneShot));
    else if (m_Current.i_State == 5 && currentEnded)
        m_Current = SoundState{};
    bool previousPlays = false;
    for (SoundState *previous : {&m_Previous1, &m_Previous2}) {
        // A C_None entry loses its handle even while it sounds, so a transient does not delay the
        // restart below.
        if (!HandlePlays(previous->i_Handle) || previous->i_State == C_None) previous->i_Handle = -1;
        previousPlays |= previous->i_Handle != -1;
    }
    if (m_RestartPending && m_Current.i_State < C_None && !previousPlays && !HandlePlays(m_Current.i_Handle)) {
        m_Current.i_Handle = PlayMusic(m_Current.i_Event);
        // Cleared whether or not the play succeeded, so a faded-in state gets one attempt.
        m_RestartPending = 0;
    }
}

void SNDITF_RefreshAfterRewind() {
    // The voices go first: Rewind counts the playing music to decide whether a voice is held, and
    // music restarted earlier would be counted too.
    if (CVoiceManager *voices = CVoiceManager::GetInstance()) voices->Rewind();
    if (CSoundEventManager *states = CSoundEventManager::GetInstance()) states->RestartAfterRewind();
}

// Gives -1 when no one-shot is playing, so 0 remains a valid time.
float SNDITF_OneShotStatePlayingTime() {
    const CSoundEventManager *states = CSoundEventManager::GetInstance();
    if (!states || !SNDState_IsPlaying(states->m_OneShot)) return -1.0f;
    return SND_fn_rGetPlayingTime(states->m_OneShot.i_Handle);
}

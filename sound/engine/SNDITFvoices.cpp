// The voice manager; see sound_managers.h. Ring positions are offsets from
// first: 0 .. m_History - 1 history, m_History the current voice, then the
// waiting ones up to m_History + m_Queued. Game time comes in microseconds
// from the interface's links and is used here in float seconds, as the
// entries keep it.
#include "sound/sound_interface.h"
#include "sound/sound_managers.h"

#include "sound/library/SNDbank.h"
#include "sound/library/SNDerror.h"
#include "sound/library/SNDinstance.h"
#include "sound/library/SNDplatform.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

constexpr int kVoicesGroup = 1;
constexpr float kRestartShare = 0.8f; // a rewind into this share of a voice plays it again

CVoiceManager *g_pVoices = nullptr;

// Scales in double and narrows once at the end: 2'500'000 µs become 2.5 s. Without a clock link
// the time stays at 0.
float NowSeconds() {
    const int64_t now = SNDITF_gst_Links.pfnll_GameTime ? SNDITF_gst_Links.pfnll_GameTime() : 0;
    return float(double(now) * 0.000001);
}

// Does not handle negative indices, unlike the effect ring's version; callers pass sums of m_First
// and a non-negative offset.
int WrapVoiceIndex(int index) { return index % CVoiceManager::C_RingSize; }

// Tells the music manager that a voice speaks, which makes it fade between states instead of
// switching directly. Does nothing if that manager does not exist.
void SetVoicePlaying(int playing) {
    if (CSoundEventManager *events = CSoundEventManager::GetInstance()) events->m_VoicePlaying = playing;
}

int MusicCountPlaying() {
    const CSoundEventManager *events = CSoundEventManager::GetInstance();
    return events ? events->CountPlaying() : 0;
}

// A voice that asks for the music to be quiet waits while more than one music sound plays.
bool HeldByMusic(int event) { return SNDITF_EventHasFlags(event) && MusicCountPlaying() > 1; }

// Builds the bank set name from the list id, padded to five digits: 42 gives VM_00042.
void BankName(int id, char (&name)[16]) { std::snprintf(name, sizeof name, "VM_%05d", id); }

} // namespace

CVoiceManager *CVoiceManager::Create() {
    if (g_pVoices) return g_pVoices;
    void *memory = SND_fn_pvMallocSnd_Real(sizeof(CVoiceManager), nullptr);
    if (!memory) return nullptr;
    g_pVoices = new (memory) CVoiceManager();
    return g_pVoices;
}

void CVoiceManager::Destroy() {
    if (!g_pVoices) return;
    // The lists are separate allocations reached only through the manager, so they must go before
    // its own memory does.
    g_pVoices->FreeLists();
    g_pVoices->~CVoiceManager();
    SND_fn_vFreeSnd(g_pVoices);
    g_pVoices = nullptr;
}

CVoiceManager *CVoiceManager::GetInstance() { return g_pVoices; }

void CVoiceManager::FreeLists() {
    for (int i = 0; i < m_ListCount; ++i) {
        SND_fn_vFreeSnd(m_Lists[i]->pl_Voices);
        SND_fn_vFreeSnd(m_Lists[i]);
        m_Lists[i] = nullptr;
    }
    m_ListCount = 0;
}

void CVoiceManager::ClearRing() {
    m_First = 0;
    m_History = m_Queued = 0;
}

// Neither stops a playing voice nor asks for a bank to be unloaded; it only drops the lists and
// the ring's counts.
void CVoiceManager::Reset() {
    FreeLists();
    ClearRing();
    m_Paused = 0;
}

// Gives a ring index, or -1 for an empty ring. With history but nothing queued it equals End and
// names no live entry, so use CurrentEntry to reach the voice itself.
int CVoiceManager::Current() const { return m_History + m_Queued ? WrapVoiceIndex(m_First + m_History) : -1; }
int CVoiceManager::End() const { return m_History + m_Queued ? WrapVoiceIndex(m_First + m_History + m_Queued) : -1; }

VoiceEntry *CVoiceManager::CurrentEntry() { return m_Queued ? &m_Ring[WrapVoiceIndex(m_First + m_History)] : nullptr; }

const VoiceList *CVoiceManager::FindList(int id) const {
    for (int i = 0; i < m_ListCount; ++i)
        if (m_Lists[i]->i_Id == id) return m_Lists[i];
    return nullptr;
}

VoiceList *CVoiceManager::List(int id) { return const_cast<VoiceList *>(FindList(id)); }

// Returns the new number of lists. A full table gives C_MaxLists + 1, while bad input or lack of
// memory returns the old count, so a caller must compare with the count before. The voice numbers
// are copied, and the caller keeps its own array.
int CVoiceManager::AddVoiceList(OBJ_tdst_GameObject *owner, int id, int count, const int32_t *voices, int noBank) {
    if (m_ListCount >= C_MaxLists) return m_ListCount + 1;
    if (count < 0 || (count > 0 && !voices)) {
        SND_fn_vDisplayError(8, "CVoiceManager::AddVoiceList: bad voice list.");
        return m_ListCount;
    }
    auto *list = static_cast<VoiceList *>(SND_fn_pvMallocSnd_Real(sizeof(VoiceList), nullptr));
    // An empty list still gets room for one number, so a null pointer here means only that memory
    // ran out.
    auto *copy = static_cast<int32_t *>(SND_fn_pvMallocSnd_Real(sizeof(int32_t) * size_t(count ? count : 1), nullptr));
    if (!list || !copy) {
        SND_fn_vFreeSnd(list);
        SND_fn_vFreeSnd(copy);
        SND_fn_vDisplayError(10, "CVoiceManager::AddVoiceList: out of memory.");
        return m_ListCount;
    }
    if (count) std::memcpy(copy, voices, sizeof(int32_t) * size_t(count));
    *list = {owner, id, count, copy, noBank ? NoBank : NotLoaded, nullptr};
    m_Lists[m_ListCount++] = list;
    return m_ListCount;
}

void CVoiceManager::RemoveVoiceList(int id) {
    for (int i = 0; i < m_ListCount; ++i) {
        if (m_Lists[i]->i_Id != id) continue;
        SND_fn_vFreeSnd(m_Lists[i]->pl_Voices);
        SND_fn_vFreeSnd(m_Lists[i]);
        // The last list fills the gap, so order is not kept: removing A from A, B, C leaves C, B.
        m_Lists[i] = m_Lists[--m_ListCount];
        m_Lists[m_ListCount] = nullptr;
        return;
    }
}

// Sends the request and marks the list as in transit; Update later polls the request kept here and
// settles the state. With deferred set, the caller must apply the requests itself, as SwitchBank
// does.
void CVoiceManager::RequestBank(VoiceList *list, bool load, int deferred) {
    char name[16];
    BankName(list->i_Id, name);
    SND_tdstBankSet *request = load ? SND_fn_hRequestBankSetLoadSnd(name, deferred) : SND_fn_hRequestBankSetUnLoadSnd(name, deferred);
    // A refused request (no such bank set) leaves the list as it was: its state could never end.
    if (!request) return;
    list->p_BankRequest = request;
    list->i_BankState = load ? Loading : Unloading;
}

void CVoiceManager::LoadBank(int id) {
    VoiceList *list = List(id);
    // A bank on its way out may be asked for again: the new request replaces the one that Update
    // polls. Lists that are loading, loaded or without a bank are left alone.
    if (list && (list->i_BankState == NotLoaded || list->i_BankState == Unloading)) RequestBank(list, true, 0);
}

void CVoiceManager::UnloadBank(int id) {
    VoiceList *list = List(id);
    if (list && list->i_BankState == Loaded) RequestBank(list, false, 0);
}

// Unloads the other loaded banks and loads this one, all deferred and then applied together. An
// unknown id still unloads the rest. Banks that are still loading are not touched.
void CVoiceManager::SwitchBank(int id) {
    VoiceList *wanted = List(id);
    for (int i = 0; i < m_ListCount; ++i)
        if (m_Lists[i] != wanted && m_Lists[i]->i_BankState == Loaded) RequestBank(m_Lists[i], false, 1);
    if (wanted && (wanted->i_BankState == NotLoaded || wanted->i_BankState == Unloading)) RequestBank(wanted, true, 1);
    SND_fn_vApplyBankSetRequestsSnd();
}

bool CVoiceManager::IsBankReady(int id) const {
    const VoiceList *list = FindList(id);
    return list && (list->i_BankState == NoBank || list->i_BankState == Loaded);
}

void CVoiceManager::PlayVoice(OBJ_tdst_GameObject *object, int id, int index, int mode, float delay) {
    for (int position = 0; position < m_ListCount; ++position) {
        const VoiceList *list = m_Lists[position];
        if (list->i_Id != id) continue;
        // A bad index or an event of 0 is dropped without a message, unlike a bank that is not
        // loaded.
        if (index < 0 || index >= list->i_Count || list->pl_Voices[index] == 0) return;
        if (list->i_BankState != NoBank && list->i_BankState != Loaded) {
            char text[64];
            std::snprintf(text, sizeof text, "CVoiceManager::PlayVoice: Bank %d is not loaded.", position);
            SND_fn_vDisplayError(8, text);
            return;
        }
        QueueVoice(object, list->pl_Voices[index], mode, delay);
        return;
    }
}

// The entry counts as queued as soon as this returns and still holds old contents, so the caller
// must fill it at once. History takes up room too: the ring is full when history and queue
// together reach C_RingSize.
VoiceEntry *CVoiceManager::TakeEntry() {
    if (m_History + m_Queued == C_RingSize) return nullptr;
    VoiceEntry *entry = &m_Ring[WrapVoiceIndex(m_First + m_History + m_Queued)];
    ++m_Queued;
    return entry;
}

void CVoiceManager::QueueVoice(OBJ_tdst_GameObject *object, int event, int mode, float delay) {
    const float now = NowSeconds();
    VoiceEntry *entry = nullptr;
    switch (mode) {
    case Append: entry = TakeEntry(); break;
    // SkipAppend fades the playing voice and Replace lets it finish; both drop the waiting ones. A
    // playing voice keeps its place until it ends, and the new one follows it.
    case SkipAppend:
        Skip(1);
        entry = TakeEntry();
        break;
    case Replace:
        Skip(0);
        entry = TakeEntry();
        break;
    // Unlike the two modes above, the waiting voices are kept and move behind the new one. If the
    // ring is full, the new voice is dropped.
    case Interrupt: {
        const int state = GetState();
        if (state == Playing) SNDITF_StopEventFade(CurrentEntry()->i_PlayHandle, C_VoiceFade);
        if (m_History + m_Queued == C_RingSize) break;
        if (!m_Queued) {
            entry = TakeEntry();
            break;
        }
        // Room at the new voice's place: the entries from there move one place back.
        const int at = m_History + (state == Playing ? 1 : 0);
        // Runs from the back so that no entry is overwritten before it is copied. With 2 in
        // history and 3 queued, the first playing, at is 3: offset 4 moves to 5, 3 moves to 4, and
        // the new voice takes 3.
        for (int offset = m_History + m_Queued; offset > at; --offset) {
            VoiceEntry &moved = m_Ring[WrapVoiceIndex(m_First + offset)];
            moved = m_Ring[WrapVoiceIndex(m_First + offset - 1)];
            moved.f_StartTime = now;
        }
        ++m_Queued;
        entry = &m_Ring[WrapVoiceIndex(m_First + at)];
        break;
    }
    default: break;
    }
    // Handle -1 marks the voice as not started. The start time set here counts for a voice that is
    // current; one further back gets a new start time when its turn comes.
    if (entry) *entry = {object, event, -1, now + delay, delay, now};
}

// Derives the state afresh from the current entry, the clock and the music, so it can change
// between calls without any write to the ring.
int CVoiceManager::GetState() const {
    if (!m_Queued) return Idle;
    const VoiceEntry &entry = m_Ring[WrapVoiceIndex(m_First + m_History)];
    if (entry.i_PlayHandle != -1) return SNDITF_IsEventPlaying(entry.i_PlayHandle) ? Playing : Finished;
    // The start time must have passed, not just been reached: a voice queued at 10.0 with a delay
    // of 0.5 still waits at 10.5.
    if (!(entry.f_StartTime < NowSeconds()) || HeldByMusic(entry.i_Event)) return Waiting;
    return Ready;
}

// Returns the state from before the stop. The entry stays current until Update finds that its
// sound has ended.
int CVoiceManager::StopCurrent(int stop) {
    const int state = GetState();
    if (state == Playing && stop) SNDITF_StopEventFade(CurrentEntry()->i_PlayHandle, C_VoiceFade);
    return state;
}

int CVoiceManager::Skip(int stop) {
    const int state = GetState();
    if (state == Playing) {
        if (stop) SNDITF_StopEventFade(CurrentEntry()->i_PlayHandle, C_VoiceFade);
        // The playing voice alone remains queued, so that Update can still see it end and move it
        // to history.
        m_Queued = 1;
    } else if (state != Idle) {
        m_Queued = 0;
    }
    return state;
}

// Needs a queued voice, as the entry is not tested. If the play gives -1, the entry still counts
// as unstarted and a later Update can try again.
void CVoiceManager::StartCurrent() {
    VoiceEntry *entry = CurrentEntry();
    entry->i_PlayHandle = SNDITF_PlayEventOnObject(entry->pst_Object, kVoicesGroup, entry->i_Event, 0);
    SetVoicePlaying(1);
}

// Closes the gap by moving later entries forward and lowers the count of the part the entry came
// from, so the border between history and queue stays right. It does not stop the sound.
void CVoiceManager::RemoveAt(int offset) {
    const int total = m_History + m_Queued;
    for (int i = offset; i + 1 < total; ++i) m_Ring[WrapVoiceIndex(m_First + i)] = m_Ring[WrapVoiceIndex(m_First + i + 1)];
    if (offset < m_History) --m_History;
    else --m_Queued;
    if (m_History + m_Queued == 0) ClearRing();
}

void CVoiceManager::RemoveObjectVoices(OBJ_tdst_GameObject *object) {
    for (int offset = 0; offset < m_History + m_Queued;) {
        // After a removal the next entry sits at the same offset, so the offset advances only when
        // nothing was removed.
        if (m_Ring[WrapVoiceIndex(m_First + offset)].pst_Object == object) RemoveAt(offset);
        else ++offset;
    }
}

void CVoiceManager::Update() {
    for (int i = 0; i < m_ListCount; ++i) {
        VoiceList *list = m_Lists[i];
        if (list->i_BankState == Loading && SND_fn_eGetBankSetLoadStatusSnd(list->p_BankRequest) == 3)
            list->i_BankState = Loaded;
        else if (list->i_BankState == Unloading && SND_fn_eGetBankSetUnloadStatusSnd(list->p_BankRequest) == 2)
            list->i_BankState = NotLoaded;
    }
    // Pausing holds back only the voices; the bank requests above are still followed, so a load
    // can complete meanwhile.
    if (m_Paused) return;
    const float now = NowSeconds();
    const int state = GetState();
    if (state == Ready) StartCurrent();
    else if (state == Finished) {
        CurrentEntry()->i_PlayHandle = -1;
        // Moving the border by one turns the finished voice into history without copying it.
        ++m_History;
        --m_Queued;
        SetVoicePlaying(0);
        if (VoiceEntry *next = CurrentEntry()) {
            // The delay runs from the end of the voice before: with 0.5, one that ends at 20.0
            // makes the next due at 20.5.
            next->f_StartTime = now + next->f_Delay;
            if (GetState() == Ready) StartCurrent();
        }
    }
    // History older than its life is forgotten, oldest first.
    while (m_History && m_Ring[m_First].f_QueueTime < now - C_HistoryLife) {
        // Both change together, so m_First + m_History still points at the same current voice.
        m_First = WrapVoiceIndex(m_First + 1);
        --m_History;
    }
    if (m_History + m_Queued == 0) ClearRing();
}

// Rebuilds the border between history and queue for the earlier time: voices queued later than now
// vanish, the rest are sorted by start time and length, and the one the rewind landed in may play
// again from its beginning.
void CVoiceManager::Rewind() {
    if (m_History + m_Queued == 0) return;
    const float now = NowSeconds();
    // Goes from the back because RemoveAt shifts only later entries, leaving the offsets still to
    // be checked valid.
    for (int offset = m_History + m_Queued - 1; offset >= 0; --offset)
        if (m_Ring[WrapVoiceIndex(m_First + offset)].f_QueueTime > now) RemoveAt(offset);
    if (m_History + m_Queued == 0) return;
    const int total = m_History + m_Queued;
    // If no entry below claims the place, all of them are history and nothing is queued.
    int current = total;
    bool restart = false;
    for (int offset = 0; offset < total; ++offset) {
        const VoiceEntry &entry = m_Ring[WrapVoiceIndex(m_First + offset)];
        if (entry.f_StartTime > now) {
            current = offset;
            break;
        }
        // A voice started at 10.0 that lasts 5 s is replayed for any time before 14.0. At 14.5 it
        // counts as heard, and the search goes on to the next entry.
        if (now < entry.f_StartTime + kRestartShare * SNDITF_GetEventLength(entry.i_Event)) {
            // One the music holds stays current unstarted: it waits (GetState) and plays when the music lets it.
            current = offset;
            restart = !HeldByMusic(entry.i_Event);
            break;
        }
    }
    m_History = current;
    m_Queued = total - current;
    for (int offset = current; offset < total; ++offset) {
        // A line still heard from before the rewind now lies ahead: it stops, and
        // one that starts again is not doubled.
        VoiceEntry &entry = m_Ring[WrapVoiceIndex(m_First + offset)];
        if (entry.i_PlayHandle != -1) SNDITF_StopEventFade(entry.i_PlayHandle, 0.0f);
        entry.i_PlayHandle = -1;
    }
    // A restart is set only together with a current entry inside the ring, so StartCurrent has a
    // voice to play.
    if (restart) StartCurrent();
}

// Ring entries keep a plain pointer to the object, and StartCurrent would pass it on. The sounds
// are stopped here because removing the entries does not do so.
void SNDITF_ForgetObject(OBJ_tdst_GameObject *object) {
    SNDITF_StopObjectSounds(object, 1);
    SNDITF_StopObjectSounds(object, 2);
    if (CVoiceManager *voices = CVoiceManager::GetInstance()) voices->RemoveObjectVoices(object);
}

// Gives -1 when there is no current voice or it is not sounding, for instance while it waits out
// its delay.
float SNDITF_VoiceEventPlayingTime() {
    CVoiceManager *voices = CVoiceManager::GetInstance();
    const VoiceEntry *entry = voices ? voices->CurrentEntry() : nullptr;
    if (!entry || !SNDITF_IsEventPlaying(entry->i_PlayHandle)) return -1.0f;
    return SND_fn_rGetPlayingTime(entry->i_PlayHandle);
}

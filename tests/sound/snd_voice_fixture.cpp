/*
 * Replaces the sound manager under the voice layer with a table of lambdas that write down what
 * they are asked to do and play nothing. SetUp points the global tool at the fixture's own,
 * registers the table and starts the resource layer, so later calls of the layer land in that
 * tool's lists. A tool handle is a position in the voice list, which is how a test gets from a
 * sound voice to its record. Records and events built here are remembered and freed in TearDown,
 * once their sounds are stopped.
 */
#include "sound/snd_voice_fixture.h"

#include "sound/library/SNDinstance.h"
#include "sound/library/SNDmicro.h"
#include "sound/library/SNDplatform.h"
#include "sound/library/SNDthread.h"

#include "base/memory/address32.h"

#include <algorithm>
#include <cstring>

namespace snd_test {

namespace {

// The lambdas capture nothing, so that they convert to plain function pointers, and reach the
// running test's tool through this pointer. It must be set before the layer can call the table.
RecordingTool *g_pTool = nullptr;

// The call is logged before the refusal is decided, so a refused play shows in m_Calls but adds no
// voice. The handle is the list size after the push: the first voice gets 1, which Voice() turns
// back into index 0.
SND_tdhToolVoice NewVoice(void *resource, const SoundPlayParams *params, bool transition) {
    auto *record = static_cast<SoundResource *>(resource);
    g_pTool->m_Calls.push_back("play " + std::to_string(record->st_Header.l_Id));
    if (g_pTool->m_FailPlays) return SND_C_NoToolVoice;
    ToolVoiceRecord voice{record->st_Header.l_Id};
    // With m_EndAtOnce the play still succeeds and returns a handle; the voice is just over at its
    // first poll.
    voice.b_Alive = !g_pTool->m_EndAtOnce;
    voice.b_Transition = transition;
    if (params) voice.st_Params = *params;
    g_pTool->m_Voices.push_back(voice);
    return reinterpret_cast<SND_tdhToolVoice>(intptr_t(g_pTool->m_Voices.size()));
}

// Built on the first call and then shared by all tests. That works because each lambda reads
// g_pTool when it is called, not when the table is made.
const SND_tdstSoundManagerOps &Manager() {
    static const SND_tdstSoundManagerOps ops = [] {
        SND_tdstSoundManagerOps m{};
        m.p_fn_Create = [](const SND_tdstOutputFormat *, const void *) { return int32_t(!g_pTool->m_RefuseCreate); };
        m.p_fn_Destroy = [] {};
        m.p_fn_SetDistanceDefaults = [](const RollOffParams *) { g_pTool->m_Calls.push_back("roll-off"); };
        m.p_fn_SetDopplerFactor = [](SND_tdstReal) { g_pTool->m_Calls.push_back("doppler"); };
        // A project loads over the tool (the bank rig's): it takes any environment block.
        m.p_fn_SetEnvironmentBlock = [](const void *) { return int32_t(1); };
        m.p_fn_ProjectLoaded = [] { return int32_t(1); };
        m.p_fn_ProjectUnloaded = [] {};
        m.p_fn_Play = [](void *resource, const SoundPlayParams *params, int32_t) { return NewVoice(resource, params, false); };
        m.p_fn_Pause = [](SND_tdhToolVoice v) { g_pTool->Voice(v).b_Paused = true; };
        m.p_fn_Resume = [](SND_tdhToolVoice v) { g_pTool->Voice(v).b_Paused = false; };
        // The voice stays in the list after a stop, so its handle remains usable and a test can
        // still read its state.
        m.p_fn_Stop = [](SND_tdhToolVoice v) {
            g_pTool->Voice(v).b_Alive = false;
            g_pTool->m_Calls.push_back("stop " + std::to_string(g_pTool->Voice(v).l_ResourceId));
        };
        m.p_fn_IsPlaying = [](SND_tdhToolVoice v) { return int32_t(g_pTool->Voice(v).b_Alive); };
        // The parameters are stored even for an ended voice; the answer 0 is what tells the layer
        // that it is over.
        m.p_fn_Update = [](SND_tdhToolVoice v, const SoundPlayParams *params) {
            g_pTool->Voice(v).st_Params = *params;
            return int32_t(g_pTool->Voice(v).b_Alive);
        };
        m.p_fn_GetPosition = [](SND_tdhToolVoice v) { return g_pTool->Voice(v).r_Position; };
        // The voice is filed under the first resource; the second is not recorded here.
        m.p_fn_TransitionPlay = [](void *first, void *, const SoundPlayParams *params, int32_t, int32_t) {
            return NewVoice(first, params, true);
        };
        m.p_fn_TransitionUpdate = [](SND_tdhToolVoice v, const SoundPlayParams *) { return int32_t(g_pTool->Voice(v).b_Alive); };
        m.p_fn_TransitionPosition = [](SND_tdhToolVoice v) { return g_pTool->Voice(v).r_Position; };
        // The voice takes the next resource's id at once, without waiting for the current part to
        // end. From then on End() and Played() know it by the new id.
        m.p_fn_TransitionSetNext = [](SND_tdhToolVoice v, void *next) {
            g_pTool->Voice(v).l_ResourceId = static_cast<SoundResource *>(next)->st_Header.l_Id;
            g_pTool->m_NextIds.push_back(g_pTool->Voice(v).l_ResourceId);
            return g_pTool->m_SetNextAnswer;
        };
        m.p_fn_TransitionStop = [](SND_tdhToolVoice v) { g_pTool->Voice(v).b_Alive = false; };
        m.p_fn_TransitionPause = [](SND_tdhToolVoice v) { g_pTool->Voice(v).b_Paused = true; };
        m.p_fn_TransitionResume = [](SND_tdhToolVoice v) { g_pTool->Voice(v).b_Paused = false; };
        // Kept so that a test can call the layer's notifications itself.
        m.p_fn_SetTransitionNotifications = [](SND_tdpfn_TransitionNotify needed, SND_tdpfn_TransitionNotify switched) {
            g_pTool->m_PartNeeded = needed;
            g_pTool->m_PartSwitched = switched;
        };
        m.p_fn_SetTrackFade = [](SND_tdstReal level, SND_tdstReal duration, int32_t curve, int32_t track, int32_t channel) {
            g_pTool->m_TrackFades.push_back({level, duration, curve, track, channel});
        };
        m.p_fn_HasRenderer = [] { return false; };
        m.p_fn_ActivateListener = [](SND_tdhMicrophone, const SND_tdstListener *) {};
        m.p_fn_SetListener = [](SND_tdhMicrophone, const SND_tdstListener *listener) {
            g_pTool->m_Listeners.push_back(*listener);
        };
        m.p_fn_FrameUpdate = [] { g_pTool->m_Calls.push_back("frame"); };
        m.p_fn_DeactivateListener = [](SND_tdhMicrophone) {};
        return m;
    }();
    return ops;
}

} // namespace

std::vector<int32_t> RecordingTool::Played() const {
    std::vector<int32_t> ids;
    for (const ToolVoiceRecord &voice : m_Voices) ids.push_back(voice.l_ResourceId);
    return ids;
}

// Only the tool's flag changes. The layer learns of the end when it next polls or updates the
// voice.
void RecordingTool::End(int32_t resourceId) {
    for (ToolVoiceRecord &voice : m_Voices)
        if (voice.l_ResourceId == resourceId) voice.b_Alive = false;
}

int32_t RecordingTool::Alive() const {
    return int32_t(std::count_if(m_Voices.begin(), m_Voices.end(), [](const ToolVoiceRecord &v) { return v.b_Alive; }));
}

void VoiceTest::SetUp() {
    g_pTool = &m_Tool;
    SND_fn_vInitThreadSnd();
    QuitCriticalSectionTool();
    SND_fn_vQuitCriticalSectionThreadSnd();
    // The table has to be in place before the next line, because starting the layer already calls
    // into it.
    SND_SetSoundManagerOps(&Manager());
    ASSERT_EQ(SND_fn_vInitResourceLayerSnd(nullptr), 1);
    // The start logs its roll-off call; dropping it lets a test expect an empty m_Calls.
    m_Tool.m_Calls.clear();
}

// The order matters: sounds and voices stop while the layer and table still work, then the layer
// ends and the table is withdrawn, and only then is the memory freed that voices and events
// pointed to.
void VoiceTest::TearDown() {
    SND_fn_vStopAllSounds();
    // Covers voices a test started directly, without an event. Stopping a free slot does nothing.
    for (int32_t i = 0; i < SND_C_VoiceCount; ++i) SND_fn_vStopVoiceSnd({i});
    SND_fn_vDesInitResourceLayerSnd();
    SND_fn_vResetRendererMicrosSnd();
    SND_SetSoundManagerOps(nullptr);
    for (SoundResource *record : m_Records) {
        // A test that hung its own arrays in a record must have cleared those pointers by now,
        // since they are not the record's to release.
        SND_fn_vUnLoadCompositeResSnd(record);
        SND_fn_vFreeSnd(record);
    }
    for (SoundEvent *event : m_Events) SND_fn_vFreeSnd(event);
    SND_fn_vDesInitThreadSnd();
    g_pTool = nullptr;
}

// Offsets are in bytes: the id is at 0 and the type at 4. Words not set here or by the caller stay
// zero.
SoundEvent *VoiceTest::Event(uint32_t id, int32_t type) {
    auto *event = static_cast<SoundEvent *>(SND_fn_pvMallocSnd_Real(SND_C_EventSize, nullptr));
    std::memset(event, 0, SND_C_EventSize);
    SND_fn_vSetEventWordSnd(event, 0, int32_t(id));
    SND_fn_vSetEventWordSnd(event, 4, type);
    SND_fn_vSetEventWordSnd(event, SND_C_EventLoaded, 1);
    m_Events.push_back(event);
    return event;
}

// Stores the pointer as one 32-bit word. The offset must be a multiple of 4: byte 8 is word 2.
void VoiceTest::Point(SoundEvent *event, uint32_t byte, const void *to) { event->aul_Word[byte / 4] = Mem_PtrToWord(to); }

// The sample gets the same id as the event, so a test can look for the event's id in Played() or
// pass it to End().
SoundEvent *VoiceTest::Play(uint32_t id, int32_t fadeOnStop, int32_t shareChannel) {
    SoundEvent *event = Event(id, EVENT_PLAY);
    Point(event, 8, Leaf(int32_t(id)));
    SND_fn_vSetEventWordSnd(event, 16, SND_C_One); // pitch ratio
    SND_fn_vSetEventWordSnd(event, SND_C_EventFadeOnStop, fadeOnStop);
    SND_fn_vSetEventWordSnd(event, 64, shareChannel);
    return event;
}

SoundEvent *VoiceTest::StopNGo(uint32_t id, SoundEvent *target, SoundEvent *go, SND_tdstReal duration, int32_t allOfObject) {
    SoundEvent *event = Event(id, EVENT_STOPNGO);
    Point(event, 8, target);
    Point(event, 12, go);
    SND_fn_vSetEventWordSnd(event, 16, duration);
    SND_fn_vSetEventWordSnd(event, 28, allOfObject);
    return event;
}

// Sets the loaded flag by hand, as nothing is read from a bank.
SoundResource *VoiceTest::Record(int32_t id, int32_t kind) {
    SoundResource *record = SND_fn_pstAllocResourcesSnd(1);
    record->st_Header.l_Id = id;
    record->st_Header.l_Kind = kind;
    record->st_Header.l_Loaded = 1;
    m_Records.push_back(record);
    return record;
}

// A sample is 25 frames at 10 Hz, which makes 2.5 seconds. Other kinds get just the header, and
// the test fills in the rest.
SoundResource *VoiceTest::Leaf(int32_t id, int32_t kind) {
    SoundResource *record = Record(id, kind);
    if (kind == TYPE_SAMPLE) {
        record->st_Sample.ul_SampleRate = 10;
        record->st_Sample.st_Part.ul_SecondLength = 25;
        record->st_Sample.uw_Channels = 1;
    }
    return record;
}

SoundPlayParams VoiceTest::Flat() {
    SoundPlayParams params{};
    params.r_Pitch = SND_C_One;
    params.uc_Pan = 64;
    params.ul_Flags = SND_C_ParamNot3D;
    return params;
}

// Valid only for a voice of a tool kind, whose h_Kind is the tool's handle.
ToolVoiceRecord &VoiceTest::ToolOf(SND_tdhSndVoice voice) {
    return m_Tool.Voice(static_cast<SND_tdhToolVoice>(SND_fn_pstGetVoiceSnd(voice)->h_Kind));
}

} // namespace snd_test

// Hardware voices: parameters on device buffers, buffer pairs and the cache,
// the direct and manager operation sets, the frame commit and the
// attack-to-loop check.
#include "sound/tool/RDvoices.h"

#include "sound/library/SNDerror.h"
#include "sound/library/SNDplatform.h"
#include "sound/tool/RDresult.h"
#include "sound/tool/RDstatic.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

using namespace plat::audio;

SoundPlayParams RD_fn_stPreprocessParams(const SND_tdstSampleRecord *record, const SoundPlayParams &params) {
    SoundPlayParams out = params;
    // A multi-channel sample has no 3D buffer, so its position is turned into pitch, volume and
    // pan here. Where the record does not allow panning, 64 puts it in the centre.
    if (!(params.ul_Flags & SND_C_ParamNot3D) && record->l_Kind == TYPE_SAMPLE && record->uw_Channels > 1) {
        SND_tdstPrivateParams converted{};
        SND_fn_vSndParToPrivSndPar(&params, &converted, 0);
        out.r_Pitch = converted.r_Pitch;
        out.r_Volume = converted.r_Volume;
        out.uc_Pan = record->l_PanAllowed ? converted.uc_Pan : 64;
    }
    // Added after the conversion, which would otherwise overwrite it. Because each call adds the
    // record's volume, the result must not be passed through this function a second time.
    out.r_Volume = SND_fn_rAddVolumeSnd(out.r_Volume, record->r_Volume);
    return out;
}

namespace {

// Read by PlayBuffer at each start, so a change affects the next play and not buffers already
// sounding.
int32_t g_lForceSoftware = 0;
int32_t g_l3DAlgorithm = 2;

// Slots of typed records: a handle is a slot's index.
template <class Record> class HandleTable {
public:
    // The lowest empty slot is reused: after handles 0, 1 and 2, removing 1 makes the next Add
    // return 1. A handle kept after its removal may therefore name a different record.
    int32_t Add(Record *record) {
        for (size_t i = 0; i < m_Slots.size(); ++i)
            if (!m_Slots[i]) {
                m_Slots[i] = record;
                return int32_t(i);
            }
        m_Slots.push_back(record);
        return int32_t(m_Slots.size() - 1);
    }
    // Returns null for -1, for numbers past the end and for emptied slots, so callers need only
    // this one test.
    Record *Get(int32_t handle) const {
        return handle >= 0 && size_t(handle) < m_Slots.size() ? m_Slots[size_t(handle)] : nullptr;
    }
    void Remove(int32_t handle) {
        if (Get(handle)) m_Slots[size_t(handle)] = nullptr;
    }
    // The callback gets a reference to the slot itself and may clear it while the walk goes on.
    template <class Each> void ForEach(Each each) {
        for (Record *&record : m_Slots)
            if (record) each(record);
    }

private:
    std::vector<Record *> m_Slots;
};

HandleTable<RD_tdstVoice> g_Voices;
HandleTable<RD_tdstVoiceHandle> g_Handles;

// Pan 0 to 128 in hundredths of a decibel, built on first use. The centre, 64, gives 0; pan 32
// gives 2000 * log10(0.5), rounded to -602, and its mirror 96 gives 602. The logarithm has no
// value at 0, so that end is set to -10000 by hand.
const std::array<int32_t, 129> &PanTable() {
    static const std::array<int32_t, 129> table = [] {
        std::array<int32_t, 129> t{};
        t[0] = -10000;
        for (int i = 1; i <= 64; ++i) t[size_t(i)] = int32_t(std::lround(2000.0 * std::log10(i / 64.0)));
        for (int i = 0; i <= 64; ++i) t[size_t(128 - i)] = -t[size_t(i)];
        return t;
    }();
    return table;
}

float Float(SND_tdstReal value) { return float(value) / 65536.0f; }
// Negating z changes the handedness of the coordinates to the left-handed system DirectSound uses.
// Positions, speeds and orientations must all pass through here to stay consistent.
Vector Flipped(const SND_tdstReal *v) { return {Float(v[0]), Float(v[1]), -Float(v[2])}; }
// From 16.16 decibels to DirectSound's hundredths: -6 dB is -393216 and becomes -600. The product
// is taken in 64 bits because it would overflow 32 bits beyond about 327 dB.
int32_t Hundredths(SND_tdstReal decibels) { return int32_t(int64_t(decibels) * 100 / 65536); }

// The buffer that is heard: the attack buffer until the voice has moved on to its loop, or the
// loop buffer from the start when there is no attack. The voice must have a pair.
RD_tdstBuffer *Current(RD_tdstVoice *voice) {
    RD_tdstBufferPair *pair = voice->p_Pair;
    return voice->l_LoopOnly || !pair->st_Attack.p_Buffer ? &pair->st_Loop : &pair->st_Attack;
}

bool BothBuffers(const RD_tdstVoice *voice) {
    return voice->p_Pair->st_Attack.p_Buffer && voice->p_Pair->st_Loop.p_Buffer;
}


void SetParameters(RDSound3D *renderer, RD_tdstBuffer *buffer, const SND_tdstSampleRecord *record,
                   const SoundPlayParams &params) {
    // Pitch is a 16.16 ratio to the sample's own rate: 98304, or 1.5, at 22050 Hz gives 33075. A
    // value out of range is reported but still passed on, with negatives raised to 0.
    double frequency = std::trunc(double(params.r_Pitch) / 65536.0 * record->ul_SampleRate);
    if (frequency < 100 || frequency > 100000)
        SND_fn_vDisplayErrorEx(29, SND_fn_szFormatStringSnd("frequency: %.0f out of range for Direct Sound", frequency), 3);
    RD_fn_bCheckResult(buffer->SetFrequency(uint32_t(std::max(frequency, 0.0))), "lpDSBuffer->SetFrequency(dwFreq)");
    if (!buffer->l_3DMode) {
        SND_tdstPrivateParams converted{};
        SND_fn_vSndParToPrivSndPar(&params, &converted, 0);
        // A buffer created for 3D has no pan control in DirectSound, even while its 3D mode is
        // off, so only the volume is set for it.
        if (!buffer->l_3D) RD_fn_bCheckResult(buffer->SetPan(RD_fn_lPanOf(converted.uc_Pan)), "lpDSBuffer->SetPan(lPan)");
        RD_fn_bCheckResult(buffer->SetVolume(std::max(-10000, Hundredths(converted.r_Volume))),
                           "lpDSBuffer->SetVolume(lVolume)");
        return;
    }
    SND_tdstReal offset[3];
    for (int i = 0; i < 3; ++i) offset[i] = params.ar_Position[i] - renderer->m_stListener.ar_Position[i];
    SND_tdstReal distance = SND_fn_rPseudoNormeVectorSnd(offset);
    RollOffParams plain = params.st_RollOff;
    plain.TransitLinear = plain.DistInaudible = SND_C_RollOffNone;
    // In 3D mode the device applies the plain distance roll-off itself. Only what the sound's own
    // curve takes away beyond that plain curve is added to the volume: -20 dB against -12 dB
    // lowers it by 800 hundredths.
    SND_tdstReal e = SND_fn_rDistanceToVolumeEx(distance, &params.st_RollOff);
    SND_tdstReal e2 = SND_fn_rDistanceToVolumeEx(distance, &plain);
    int32_t volume = Hundredths(params.r_Volume);
    if (e < e2) volume += Hundredths(e - e2);
    RD_fn_bCheckResult(buffer->SetVolume(std::max(-10000, volume)), "lpDSBuffer->SetVolume(lVolume)");
    // The volume has been set by now; the buffer keeps its previous position and velocity.
    if (params.ul_Flags & SND_C_ParamNot3D) {
        SND_fn_vDisplayErrorEx(
            29, "\nSetParam : No position specified for a 3D buffer.  Position requested for 3D buffers.\n)", 3);
        return;
    }
    // Position and velocity are deferred settings, which take effect together when CommitFrame
    // commits them.
    RD_fn_bCheckResult(buffer->p_Buffer->SetPosition(Flipped(params.ar_Position)),
                       "lpDS3DBuffer->SetPosition(x, y, -z, DS3D_DEFERRED)");
    // Without Doppler the sound is given the listener's own velocity. Their relative speed is then
    // zero and the device shifts nothing.
    Vector velocity = params.ul_Flags & SND_C_ParamNoDoppler ? renderer->m_stListenerVelocity : Flipped(params.ar_Speed);
    RD_fn_bCheckResult(buffer->p_Buffer->SetVelocity(velocity), "lpDS3DBuffer->SetVelocity(x, y, -z, DS3D_DEFERRED)");
}

// The sound's own distances, or the renderer's defaults.
void SetDistances(RDSound3D *renderer, RD_tdstBuffer *buffer, const SoundPlayParams &params) {
    float minimum = renderer->m_fMinDistance, maximum = renderer->m_fMaxDistance;
    if (params.ul_Flags & SND_C_ParamOwnRollOff) {
        minimum = Float(params.st_RollOff.DistSatur);
        // A curve without a linear end has no distance at which it becomes inaudible, so a huge
        // maximum stands for none.
        maximum = params.st_RollOff.TransitLinear == SND_C_RollOffNone ? 1.0e9f : Float(params.st_RollOff.DistInaudible);
    }
    RD_fn_bCheckResult(buffer->p_Buffer->SetMinDistance(minimum), "lpDS3DBuffer->SetMinDistance(fMin, DS3D_DEFERRED)");
    RD_fn_bCheckResult(buffer->p_Buffer->SetMaxDistance(maximum), "lpDS3DBuffer->SetMaxDistance(fMax, DS3D_DEFERRED)");
}

void Restart(RDSound3D *renderer, RD_tdstBuffer *buffer, const SND_tdstSampleRecord *record,
             const SoundPlayParams &params) {
    RD_fn_bCheckResult(buffer->SetVolume(-10000), "lpDSBuffer->SetVolume(-10000)");
    RD_fn_bCheckResult(buffer->SetVolume(0), "lpDSBuffer->SetVolume(0)");
    // Has to come last, so that the volume worked out from the parameters replaces the two values
    // set above.
    SetParameters(renderer, buffer, record, params);
}

// Volumes, parameters and distances on both buffers; 0 when there is neither.
int32_t SetUp(RDSound3D *renderer, RD_tdstVoice *voice, const SoundPlayParams &params) {
    RD_tdstBufferPair *pair = voice->p_Pair;
    RD_tdstBuffer *buffers[] = {&pair->st_Attack, &pair->st_Loop};
    RD_tdstBuffer *first = nullptr;
    // Both buffers are prepared, not just the one about to play, so the loop buffer already has
    // the voice's settings before the attack ends.
    for (RD_tdstBuffer *buffer : buffers) {
        if (!buffer->p_Buffer) continue;
        if (!first) first = buffer;
        Restart(renderer, buffer, voice->p_Resource, params);
    }
    if (!first) return 0;
    // One buffer's mode stands for both, since GetBufferPair gives the pair's 3D buffers the same
    // mode.
    if (first->l_3DMode)
        for (RD_tdstBuffer *buffer : buffers)
            if (buffer->p_Buffer && buffer->l_3D) SetDistances(renderer, buffer, params);
    return 1;
}

// Plays a buffer (looping when it is the loop buffer played on its own); 1 on success.
int32_t PlayBuffer(RDSound3D *renderer, RD_tdstBuffer *buffer, int32_t priority, bool looping) {
    // Buffers outside 3D mode are mixed in software, as are all buffers while software is forced.
    // Zero leaves the choice to the device.
    uint32_t flags = !buffer->l_3DMode || g_lForceSoftware ? DSBPLAY_LOCSOFTWARE : 0;
    // Resources are taken before the status is read, because only then does the status tell
    // whether the buffer is in hardware. Reverb is set just for 3D buffers that are.
    RD_fn_bCheckResult(buffer->AcquireResources(flags), "lpDSBuffer->AcquireResources(dwFlags, 0, NULL)");
    uint32_t status = 0;
    RD_fn_bCheckResult(buffer->GetStatus(&status), "lpDSBuffer->GetStatus(&dwStatus)");
    if (renderer->m_lReverbSupported && (status & DSBSTATUS_LOCHARDWARE) && buffer->l_3DMode) buffer->SetReverbRoom();
    // Only this result decides whether the voice counts as started; failures of the calls above
    // are reported and passed over.
    return RD_fn_bCheckResult(buffer->Play(uint32_t(priority), flags | (looping ? DSBPLAY_LOOPING : 0)),
                              "lpDSBuffer->Play(0, dwPriority, dwFlags)");
}

int32_t PlayVoice(RDSound3D *renderer, RD_tdstVoice *voice) {
    RD_tdstBuffer *buffer = Current(voice);
    // The attack buffer must not loop: its tail already holds the start of the loop, and
    // CheckAttackToLoop takes over from there.
    return PlayBuffer(renderer, buffer, voice->l_Priority, buffer == &voice->p_Pair->st_Loop);
}

// Each conditional picks the pointer to patch: the neighbour's link, or the renderer's head or
// tail when the voice is at that end.
void Unlink(RDSound3D *renderer, RD_tdstVoice *voice) {
    (voice->p_Previous ? voice->p_Previous->p_Next : renderer->m_pVoiceHead) = voice->p_Next;
    (voice->p_Next ? voice->p_Next->p_Previous : renderer->m_pVoiceTail) = voice->p_Previous;
    --renderer->m_lVoiceCount;
}

// Does not touch the voice's pair. Use EndVoice when the voice holds one, or the pair stays marked
// in use.
void FreeVoice(RDSound3D *renderer, RD_tdstVoice *voice) {
    Unlink(renderer, voice);
    g_Voices.Remove(voice->l_Handle);
    SND_fn_vFreeSnd(voice);
}

// Returns the pair and frees the voice.
void EndVoice(RDSound3D *renderer, RD_tdstVoice *voice) {
    if (voice->p_Pair) renderer->ReturnBufferPair(voice->p_Pair);
    FreeVoice(renderer, voice);
}

void CacheRemove(RD_tdstCache &cache, RD_tdstBufferPair *pair) {
    (pair->p_Previous ? pair->p_Previous->p_Next : cache.p_Head) = pair->p_Next;
    (pair->p_Next ? pair->p_Next->p_Previous : cache.p_Tail) = pair->p_Previous;
    // Cleared links show that the pair is in no list; ReturnBufferPair sets them afresh when it
    // goes back into the cache.
    pair->p_Next = pair->p_Previous = nullptr;
    cache.ul_Used -= pair->ul_Size;
}

SND_tdstReal PositionOf(RD_tdstVoice *voice) {
    uint32_t play = 0;
    if (Current(voice)->GetCurrentPosition(&play, nullptr) != DS_OK) play = 0;
    // The loop buffer begins where the attack ended, so the attack's bytes are added to give a
    // position within the whole sample.
    if (voice->l_LoopOnly && BothBuffers(voice)) play += voice->p_Resource->ul_AttackBytes;
    uint32_t perSecond = voice->p_Resource->st_Part.ul_ReadAhead;
    // ul_ReadAhead serves as bytes per second, and the result is 16.16 seconds: 44100 bytes at
    // 88200 give 32768, half a second. A rate of zero gives 0 instead of a division by zero.
    return perSecond ? SND_tdstReal((int64_t(play) << 16) / perSecond) : 0;
}

// Direct set.

int32_t DirectStart(SoundResource *resource, const SoundPlayParams *params, int32_t priority) {
    RDSound3D *renderer = RD_fn_pGetCurrentRenderer();
    if (!renderer) return -1;
    auto *voice = static_cast<RD_tdstVoice *>(SND_fn_pvMallocSnd_Real(sizeof(RD_tdstVoice), nullptr));
    if (!voice) {
        SND_fn_vDisplayError(10, "Out of Memory!");
        return -1;
    }
    *voice = {};
    // The voice joins the list and the handle table before it has a pair, so each failure from
    // here on must go through FreeVoice or EndVoice.
    voice->p_Previous = renderer->m_pVoiceTail;
    (renderer->m_pVoiceTail ? renderer->m_pVoiceTail->p_Next : renderer->m_pVoiceHead) = voice;
    renderer->m_pVoiceTail = voice;
    ++renderer->m_lVoiceCount;
    voice->l_Handle = g_Voices.Add(voice);
    voice->l_State = RD_C_VoiceIdle;
    voice->l_Priority = priority;
    voice->p_Resource = &resource->st_Sample;
    voice->p_Pair = renderer->GetBufferPair(voice->p_Resource, params);
    if (!voice->p_Pair) {
        FreeVoice(renderer, voice);
        return -1;
    }
    // Kept as received, before preprocessing. Resume and the attack-to-loop switch preprocess them
    // again, and storing the processed values would add the record's volume twice.
    voice->st_Params = *params;
    voice->l_LoopOnly = voice->p_Pair->st_Attack.p_Buffer ? 0 : 1;
    if (!SetUp(renderer, voice, RD_fn_stPreprocessParams(voice->p_Resource, *params))) {
        EndVoice(renderer, voice);
        return -1;
    }
    // Nothing sounds yet. CommitFrame starts ready voices once the deferred 3D settings have been
    // committed.
    voice->l_State = RD_C_VoiceReady;
    return voice->l_Handle;
}

// Asking also cleans up: a voice found to have ended is freed here and its handle becomes invalid.
// A ready voice counts as playing although its buffer has not started.
int32_t DirectIsPlaying(int32_t handle) {
    RDSound3D *renderer = RD_fn_pGetCurrentRenderer();
    RD_tdstVoice *voice = g_Voices.Get(handle);
    if (!renderer || !voice) return 0;
    switch (voice->l_State) {
    case RD_C_VoiceReady: return 1;
    case RD_C_VoicePlaying: {
        // Pausing stops the device buffer, so its status would look like that of a finished sound.
        if (voice->l_Paused) return 1;
        uint32_t status = 0;
        Current(voice)->GetStatus(&status);
        if (!(status & DSBSTATUS_TERMINATED) && (status & (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING))) return 1;
        EndVoice(renderer, voice);
        return 0;
    }
    // A voice is left idle when its play call failed; this is where it is given up.
    case RD_C_VoiceIdle: EndVoice(renderer, voice); return 0;
    default: FreeVoice(renderer, voice); return 0;
    }
}

int32_t DirectUpdate(int32_t handle, const SoundPlayParams *params) {
    // This may free the voice, so the voice is looked up only afterwards.
    if (!DirectIsPlaying(handle)) return 0;
    RDSound3D *renderer = RD_fn_pGetCurrentRenderer();
    RD_tdstVoice *voice = g_Voices.Get(handle);
    voice->st_Params = *params;
    SoundPlayParams ready = RD_fn_stPreprocessParams(voice->p_Resource, *params);
    for (RD_tdstBuffer *buffer : {&voice->p_Pair->st_Attack, &voice->p_Pair->st_Loop})
        if (buffer->p_Buffer) SetParameters(renderer, buffer, voice->p_Resource, ready);
    return 1;
}

void DirectPause(int32_t handle) {
    RD_tdstVoice *voice = g_Voices.Get(handle);
    if (!voice) return;
    if (voice->l_State == RD_C_VoicePlaying) {
        // Read before the buffer stops. DirectGetPosition returns this value for as long as the
        // voice is paused.
        voice->r_PausePosition = PositionOf(voice);
        RD_fn_bCheckResult(Current(voice)->Stop(), "lpDSBuffer->Stop()");
    }
    // Set for ready voices too, which makes CommitFrame pass over them until they are resumed.
    voice->l_Paused = 1;
}

int32_t DirectResumeState(int32_t handle) {
    RDSound3D *renderer = RD_fn_pGetCurrentRenderer();
    RD_tdstVoice *voice = g_Voices.Get(handle);
    if (!renderer || !voice) return 0;
    voice->l_Paused = 0;
    // A voice that had not started only needs its pause flag cleared; CommitFrame plays it.
    if (voice->l_State != RD_C_VoicePlaying) return voice->l_State;
    // Idle is set first, so if the setup or the play call fails, the next DirectIsPlaying ends the
    // voice.
    voice->l_State = RD_C_VoiceIdle;
    if (SetUp(renderer, voice, RD_fn_stPreprocessParams(voice->p_Resource, voice->st_Params)) && PlayVoice(renderer, voice))
        voice->l_State = RD_C_VoicePlaying;
    return voice->l_State;
}

void DirectResume(int32_t handle) { DirectResumeState(handle); }

void DirectStop(int32_t handle) {
    RDSound3D *renderer = RD_fn_pGetCurrentRenderer();
    RD_tdstVoice *voice = g_Voices.Get(handle);
    if (!renderer || !voice) return;
    // The buffer has to be silent before EndVoice returns the pair, since the pair may then be
    // reused for another voice or destroyed.
    if (voice->l_State == RD_C_VoicePlaying) {
        RD_tdstBuffer *buffer = Current(voice);
        RD_fn_bCheckResult(buffer->Stop(), "lpDSBuffer->Stop()");
        RD_fn_bCheckResult(buffer->SetCurrentPosition(0), "lpDSBuffer->SetCurrentPosition(0)");
    }
    EndVoice(renderer, voice);
}

SND_tdstReal DirectGetPosition(int32_t handle) {
    RD_tdstVoice *voice = g_Voices.Get(handle);
    if (!voice) return 0;
    if (voice->l_Paused) return voice->r_PausePosition;
    return voice->l_State == RD_C_VoicePlaying ? PositionOf(voice) : 0;
}

// Manager set.

RD_tdstVoiceHandle *HandleOf(int32_t handle) { return g_Handles.Get(handle); }

void FreeHandle(int32_t handle) {
    RD_tdstVoiceHandle *record = g_Handles.Get(handle);
    g_Handles.Remove(handle);
    SND_fn_vFreeSnd(record);
}

int32_t ManagerStart(SoundResource *resource, const SoundPlayParams *params, int32_t priority) {
    auto *record = static_cast<RD_tdstVoiceHandle *>(SND_fn_pvMallocSnd_Real(sizeof(RD_tdstVoiceHandle), nullptr));
    if (!record) return -1;
    *record = {0, -1, nullptr, &resource->st_Sample};
    int32_t handle = g_Handles.Add(record);
    SND_tdstSampleRecord &sample = resource->st_Sample;
    // Samples with an instance limit start through their own voice list, which can refuse them;
    // the others start a direct voice. l_Routed records the choice, and all the later calls on the
    // handle follow it.
    if (sample.l_InstanceLimit != -1 && sample.p_VoiceList) {
        record->l_Routed = 1;
        record->p_Routed = SND_fn_pstAddHwVoiceSnd(static_cast<SND_tdstHwVoiceList *>(sample.p_VoiceList), priority,
                                                   resource, params);
        if (record->p_Routed) return handle;
    } else {
        // The direct voice has a number of its own from g_Voices. Manager handles come from
        // g_Handles, so the two must not be exchanged.
        record->l_Inner = DirectStart(resource, params, priority);
        if (record->l_Inner != -1) return handle;
    }
    FreeHandle(handle);
    return -1;
}

int32_t ManagerUpdate(int32_t handle, const SoundPlayParams *params) {
    RD_tdstVoiceHandle *record = HandleOf(handle);
    if (!record) return 0;
    int32_t alive = record->l_Routed ? SND_fn_bUpdateHwVoiceSnd(record->p_Routed, params)
                                     : DirectUpdate(record->l_Inner, params);
    // A result of 0 also ends the handle, so the caller must forget it; the number may soon belong
    // to another sound.
    if (!alive) FreeHandle(handle);
    return alive;
}

void ManagerPause(int32_t handle) {
    RD_tdstVoiceHandle *record = HandleOf(handle);
    if (!record) return;
    if (record->l_Routed) SND_fn_vPauseHwVoiceSnd(record->p_Routed);
    else DirectPause(record->l_Inner);
}

void ManagerResume(int32_t handle) {
    RD_tdstVoiceHandle *record = HandleOf(handle);
    if (!record) return;
    if (record->l_Routed) SND_fn_lResumeHwVoiceSnd(record->p_Routed);
    else DirectResume(record->l_Inner);
}

void ManagerStop(int32_t handle) {
    RD_tdstVoiceHandle *record = HandleOf(handle);
    if (!record) return;
    if (record->l_Routed) SND_fn_vStopHwVoiceSnd(record->p_Routed);
    else DirectStop(record->l_Inner);
    // Freed whatever state the voice was in, as a stopped sound cannot be resumed.
    FreeHandle(handle);
}

SND_tdstReal ManagerGetPosition(int32_t handle) {
    RD_tdstVoiceHandle *record = HandleOf(handle);
    if (!record) return 0;
    return record->l_Routed ? SND_fn_rGetHwVoicePositionSnd(record->p_Routed) : DirectGetPosition(record->l_Inner);
}

int32_t ManagerIsPlaying(int32_t handle) {
    RD_tdstVoiceHandle *record = HandleOf(handle);
    if (!record) return 0;
    int32_t playing =
        record->l_Routed ? SND_fn_bIsHwVoicePlayingSnd(record->p_Routed) : DirectIsPlaying(record->l_Inner);
    // As with an update, the question itself retires the handle once the sound has ended.
    if (!playing) FreeHandle(handle);
    return playing;
}

int32_t NoGroup(SoundResource *) { return 0; }

} // namespace

// Both tables are filled by position, so the order must match the members of SND_tdstHwVoiceOps.
const SND_tdstHwVoiceOps RD_gst_ManagerVoiceOps = {ManagerStart, ManagerUpdate,      ManagerPause,    ManagerResume,
                                                   ManagerStop,  ManagerGetPosition, ManagerIsPlaying, NoGroup};
const SND_tdstHwVoiceOps RD_gst_DirectVoiceOps = {DirectStart, DirectUpdate,      DirectPause,    DirectResume,
                                                  DirectStop,  DirectGetPosition, DirectIsPlaying, nullptr};

// Values above 128 are read as 128, the last entry of the table.
int32_t RD_fn_lPanOf(uint8_t pan) { return PanTable()[std::min<size_t>(pan, 128)]; }
void RD_fn_vSetForceSoftware(int32_t on) { g_lForceSoftware = on; }
int32_t RD_fn_lGetForceSoftware() { return g_lForceSoftware; }

void RD_fn_vSet3DAlgorithm(int32_t algorithm) {
    // Other values are ignored. A new value reaches the device when buffers for a 3D sample are
    // next created.
    if (algorithm >= 0 && algorithm <= 2) g_l3DAlgorithm = algorithm;
}
int32_t RD_fn_lGet3DAlgorithm() { return g_l3DAlgorithm; }

RD_tdstVoice *RD_fn_pGetVoice(int32_t handle) { return g_Voices.Get(handle); }

void RD_fn_vDestroyBufferPair(RD_tdstBufferPair *pair) {
    if (!pair) return;
    // The device buffers are released before the memory that holds their wrappers. The pair must
    // already be out of the cache, because its links are not repaired here.
    pair->st_Attack.Release();
    pair->st_Loop.Release();
    SND_fn_vFreeSnd(pair);
}

void RD_fn_vFreeVoicesAndCache(RDSound3D *renderer) {
    while (renderer->m_pVoiceHead) EndVoice(renderer, renderer->m_pVoiceHead);
    g_Handles.ForEach([](RD_tdstVoiceHandle *&record) {
        SND_fn_vFreeSnd(record);
        record = nullptr;
    });
    // Emptied after the voices have ended, because ending them can put their pairs into this
    // cache.
    RD_tdstCache &cache = renderer->m_stCache;
    while (cache.p_Head) {
        RD_tdstBufferPair *pair = cache.p_Head;
        CacheRemove(cache, pair);
        RD_fn_vDestroyBufferPair(pair);
    }
}

RD_tdstBufferPair *RDSound3D::GetBufferPair(SND_tdstSampleRecord *record, const SoundPlayParams *params) {
    RD_tdstBufferPair *pair = nullptr;
    auto **owned = static_cast<RD_tdstBufferPair **>(record->p_BufferPairs);
    // Pairs preallocated for the record are tried first, then the cache, and only then is a new
    // pair made.
    for (int32_t i = 0; owned && i < record->l_BufferPairCount && !pair; ++i)
        if (owned[i] && !owned[i]->l_InUse) pair = owned[i];
    for (RD_tdstBufferPair *cached = m_stCache.p_Head; !pair && m_stCache.l_Enabled && cached; cached = cached->p_Next)
        if (cached->p_Resource == record) {
            pair = cached;
            // A pair in use is never in the cache, so it cannot be evicted while it plays. Its
            // link is null afterwards, which is harmless because the loop ends once a pair is
            // found.
            CacheRemove(m_stCache, pair);
        }
    // Makes and fills the whole pair within this call, however many write steps that takes.
    if (!pair) pair = RD_fn_pMakeBufferPair(this, record, 0);
    if (!pair) return nullptr;
    pair->l_InUse = 1;
    // Chosen anew for each use, since the same pair may serve a positioned sound now and an
    // unpositioned one later.
    int32_t normal = params->ul_Flags & SND_C_ParamNot3D ? 0 : 1;
    for (RD_tdstBuffer *buffer : {&pair->st_Attack, &pair->st_Loop})
        if (buffer->p_Buffer && buffer->l_3D) buffer->Set3DMode(normal);
    return pair;
}

void RDSound3D::ReturnBufferPair(RD_tdstBufferPair *pair) {
    for (RD_tdstBuffer *buffer : {&pair->st_Attack, &pair->st_Loop})
        if (buffer->p_Buffer) RD_fn_bCheckResult(buffer->SetCurrentPosition(0), "lpDSBuffer->SetCurrentPosition(0)");
    pair->l_InUse = 0;
    if (pair->l_Preallocated) return;
    // A pair larger than half the cache is not kept, as it would push out too much. With a
    // capacity of 1000000, one of 600000 bytes is destroyed.
    if (!m_stCache.l_Enabled || pair->ul_Size > m_stCache.ul_Capacity / 2) {
        RD_fn_vDestroyBufferPair(pair);
        return;
    }
    // Frees from the oldest end until the pair fits: at a capacity of 1000000 with 800000 used, a
    // pair of 400000 needs at least 200000 evicted. ul_Used thus stays within the capacity, and
    // the subtraction cannot wrap.
    while (m_stCache.p_Tail && m_stCache.ul_Capacity - m_stCache.ul_Used < pair->ul_Size) {
        RD_tdstBufferPair *oldest = m_stCache.p_Tail;
        CacheRemove(m_stCache, oldest);
        RD_fn_vDestroyBufferPair(oldest);
    }
    pair->ul_Stamp = m_ulFrameCounter;
    // The list runs from the newest stamp to the oldest, which is what makes the tail the right
    // one to evict. A pair with an equal stamp goes in front.
    RD_tdstBufferPair *at = m_stCache.p_Head;
    while (at && at->ul_Stamp > pair->ul_Stamp) at = at->p_Next;
    pair->p_Next = at;
    // With no older entry, the pair becomes the new tail; this also covers an empty cache.
    pair->p_Previous = at ? at->p_Previous : m_stCache.p_Tail;
    (pair->p_Previous ? pair->p_Previous->p_Next : m_stCache.p_Head) = pair;
    (at ? at->p_Previous : m_stCache.p_Tail) = pair;
    m_stCache.ul_Used += pair->ul_Size;
}

void RDSound3D::CommitFrame() {
    // Comes before the voices are started, so that each is heard from its new position at once.
    RD_fn_bCheckResult(m_pDevice->CommitDeferredSettings(), "m_lpListener3D->CommitDeferredSettings()");
    ReverbTransitionStep();
    for (RD_tdstVoice *voice = m_pVoiceHead; voice; voice = voice->p_Next)
        if (voice->l_State == RD_C_VoiceReady && !voice->l_Paused)
            voice->l_State = PlayVoice(this, voice) ? RD_C_VoicePlaying : RD_C_VoiceIdle;
    ReportUnderruns();
    // Advances once per frame and dates the pairs that go into the cache.
    ++m_ulFrameCounter;
}

// Has to run often enough to catch a voice inside the fifth of a second of loop data behind its
// attack. Past that, the attack buffer runs out and DirectIsPlaying would end the voice.
void RDSound3D::CheckAttackToLoop() {
    for (RD_tdstVoice *voice = m_pVoiceHead; voice; voice = voice->p_Next) {
        if (!BothBuffers(voice) || voice->l_LoopOnly) continue;
        uint32_t attack = voice->p_Resource->ul_AttackBytes, play = 0;
        RD_tdstBufferPair *pair = voice->p_Pair;
        // A voice that has not started is still at 0 and is skipped here.
        if (pair->st_Attack.GetCurrentPosition(&play, nullptr) != DS_OK || play < attack) continue;
        SoundPlayParams ready = RD_fn_stPreprocessParams(voice->p_Resource, voice->st_Params);
        voice->l_State = RD_C_VoiceIdle;
        voice->l_LoopOnly = 1;
        // The loop takes over at the same point of the sound: with 30000 attack bytes and a play
        // position of 34000 it begins at 4000, a part the attack buffer holds as well.
        RD_fn_bCheckResult(pair->st_Loop.SetCurrentPosition(play - attack), "lpDSLoopBufferEx->SetCurrentPosition(dwPos)");
        Restart(this, &pair->st_Loop, voice->p_Resource, ready);
        if (pair->st_Loop.l_3DMode) SetDistances(this, &pair->st_Loop, ready);
        if (PlayBuffer(this, &pair->st_Loop, voice->l_Priority, true)) voice->l_State = RD_C_VoicePlaying;
        // Stopped only after the loop buffer has been started, so there is no gap between the two.
        // The rewind readies the attack for the pair's next use.
        RD_fn_bCheckResult(pair->st_Attack.Stop(), "lpDSAttackBufferEx->Stop()");
        RD_fn_bCheckResult(pair->st_Attack.SetCurrentPosition(0), "lpDSAttackBufferEx->SetCurrentPosition(0)");
    }
}

// Listener.

void RDSound3D::ActivateListener(const SND_tdstListener *listener) {
    if (!m_pDevice || m_lListenerActive == 1) return;
    // Must be set before the call below, because SetListener does nothing unless the listener is
    // active.
    m_lListenerActive = 1;
    SetListener(listener);
}

void RDSound3D::DeactivateListener() { m_lListenerActive = -1; }

void RDSound3D::SetListener(const SND_tdstListener *listener) {
    if (m_lListenerActive != 1 || !m_pDevice) return;
    // Used when no listener is given: at rest in the origin, facing along x with z as top, already
    // in device coordinates.
    Vector position{0, 0, 0}, velocity{0, 0, 0}, front{1, 0, 0}, top{0, 0, 1};
    if (listener) {
        m_stListener = *listener;
        position = Flipped(listener->ar_Position);
        velocity = Flipped(listener->ar_Speed);
        front = Flipped(listener->ar_Orientation1);
        SND_tdstReal up[3];
        // The top vector is the cross product of the second and first orientations. It is formed
        // in the sound's own coordinates and flipped afterwards, like the front vector.
        SND_fn_vProduitVectorSnd(listener->ar_Orientation2, listener->ar_Orientation1, up);
        top = Flipped(up);
    } else {
        m_stListener = {};
    }
    // Kept in device coordinates, since SetParameters hands it directly to buffers without
    // Doppler. m_stListener stays unflipped, to be compared with the positions of sounds.
    m_stListenerVelocity = velocity;
    RD_fn_bCheckResult(m_pDevice->SetListener(position, velocity, front, top),
                       "m_lpListener3D->SetAllParameters(&Listener, DS3D_DEFERRED)");
}

void RDSound3D::SetDopplerFactor(SND_tdstReal factor) {
    if (!m_pDevice) return;
    // DirectSound accepts Doppler factors from 0 to 10, so others are moved to the nearer limit.
    RD_fn_bCheckResult(m_pDevice->SetDopplerFactor(std::clamp(Float(factor), 0.0f, 10.0f)),
                       "m_lpListener3D->SetDopplerFactor(fFactor, DS3D_DEFERRED)");
}

void RDSound3D::SetDistanceDefaults(const RollOffParams *rollOff) {
    // Applies to sounds without a roll-off of their own. Buffers already set up keep their
    // distances until SetDistances runs for them again.
    m_fMinDistance = Float(rollOff->DistSatur);
    m_fMaxDistance = rollOff->TransitLinear == SND_C_RollOffNone ? 1.0e9f : Float(rollOff->DistInaudible);
}

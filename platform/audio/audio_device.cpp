/*
 * Plays PCM sound through OpenAL behind calls shaped like DirectSound's, with lockable byte
 * buffers, hundredths of a decibel and deferred 3D settings. A Device owns the OpenAL device, the
 * context and one optional reverb slot; a Buffer keeps its samples in its own memory and copies
 * them to OpenAL, whole on Unlock or, for a stream, in short queued pieces. Work on sources runs
 * under the device's recursive lock with its context made current first, since the calling thread
 * may not have it. 3D changes wait until CommitDeferredSettings. Buffers use the device in their
 * destructor, so they must go before it does.
 */
#include "platform/audio/audio_device.h"

#include "platform/audio/audio_format.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace plat::audio {
namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

// Entry points of the loopback extension, which mixes into memory instead of a sound card. They
// stay null where the library lacks it, and Device::Open tests that.
struct LoopbackCalls {
    LPALCLOOPBACKOPENDEVICESOFT open = nullptr;
    LPALCRENDERSAMPLESSOFT render = nullptr;
};

// The static local runs the lookup once, on first use, and the language makes that safe between
// threads.
const LoopbackCalls &Loopback() {
    static const LoopbackCalls calls = [] {
        LoopbackCalls found;
        // The null device asks the library itself, because this is needed before a device has been
        // opened.
        if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
            found.open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
            found.render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        }
        return found;
    }();
    return calls;
}

// Null where the library has no per-thread contexts; MakeCurrent then falls back to the context of
// the whole process.
PFNALCSETTHREADCONTEXTPROC SetThreadContext() {
    static const auto call = reinterpret_cast<PFNALCSETTHREADCONTEXTPROC>(alcGetProcAddress(nullptr, "alcSetThreadContext"));
    return call;
}

// Anything but mono counts as stereo and anything but 8 bits as 16, so the format must have passed
// ValidFormat first.
ALenum FormatOf(const WaveFormat &format) {
    if (format.uw_Channels == 1) return format.uw_Bits == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    return format.uw_Bits == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

// Turns hundredths of a decibel into a linear gain, 10 to the power of value / 2000: -2000 gives
// 0.1 and -600 about 0.5. From -10000 down the result is exactly 0, and values above 0 count as 0,
// so the gain never exceeds 1.
float GainOf(int32_t hundredthsOfDb) {
    return hundredthsOfDb <= -10000 ? 0.0f : std::pow(10.0f, float(std::min(hundredthsOfDb, 0)) / 2000.0f);
}

// The EFX calls, found once.
struct EfxCalls {
    LPALGENEFFECTS genEffects = nullptr;
    LPALDELETEEFFECTS deleteEffects = nullptr;
    LPALEFFECTI effecti = nullptr;
    LPALEFFECTF effectf = nullptr;
    LPALEFFECTFV effectfv = nullptr;
    LPALGENAUXILIARYEFFECTSLOTS genSlots = nullptr;
    LPALDELETEAUXILIARYEFFECTSLOTS deleteSlots = nullptr;
    LPALAUXILIARYEFFECTSLOTI sloti = nullptr;
};

// First reached from Device::Open, once the context is current and the effects extension is known
// to be present.
const EfxCalls &Efx() {
    static const EfxCalls calls = [] {
        EfxCalls found;
        found.genEffects = reinterpret_cast<LPALGENEFFECTS>(alGetProcAddress("alGenEffects"));
        found.deleteEffects = reinterpret_cast<LPALDELETEEFFECTS>(alGetProcAddress("alDeleteEffects"));
        found.effecti = reinterpret_cast<LPALEFFECTI>(alGetProcAddress("alEffecti"));
        found.effectf = reinterpret_cast<LPALEFFECTF>(alGetProcAddress("alEffectf"));
        found.effectfv = reinterpret_cast<LPALEFFECTFV>(alGetProcAddress("alEffectfv"));
        found.genSlots = reinterpret_cast<LPALGENAUXILIARYEFFECTSLOTS>(alGetProcAddress("alGenAuxiliaryEffectSlots"));
        found.deleteSlots = reinterpret_cast<LPALDELETEAUXILIARYEFFECTSLOTS>(alGetProcAddress("alDeleteAuxiliaryEffectSlots"));
        found.sloti = reinterpret_cast<LPALAUXILIARYEFFECTSLOTI>(alGetProcAddress("alAuxiliaryEffectSloti"));
        return found;
    }();
    return calls;
}

float Clamped(float value, float low, float high) { return std::clamp(value, low, high); }

// Flips z, because DirectSound's axes are left-handed and OpenAL's right-handed. Vectors for the
// listener and the reverb pans are flipped in the same way where they are set.
void SetVector(ALuint source, ALenum parameter, Vector v) { alSource3f(source, parameter, v.x, v.y, -v.z); }

} // namespace

// Builds the device in a local pointer and hands it over only on success; on an early return its
// destructor gives back whatever was already opened. The rate binds a loopback device, while a
// real device may choose another.
Result Device::Open(std::unique_ptr<Device> *device, bool loopback, uint32_t rate) {
    std::unique_ptr<Device> made(new Device());
    ALCdevice *al = nullptr;
    if (loopback) {
        if (!Loopback().open) return DSERR_NODRIVER;
        al = Loopback().open(nullptr);
    } else {
        al = alcOpenDevice(nullptr);
    }
    if (!al) return DSERR_NODRIVER;
    made->m_pDevice = al;
    made->m_bLoopback = loopback;
    made->m_ulRate = rate;
    // The first two pairs describe the sample format and are for loopback only. An ordinary device
    // gets the list from its fifth entry, so it starts at the frequency.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                                 ALC_FREQUENCY, ALCint(rate), ALC_HRTF_SOFT, ALC_FALSE, 0};
    // A device that opens but takes no context is held by another user.
    ALCcontext *context = alcCreateContext(al, loopback ? attributes : attributes + 4);
    if (!context) return DSERR_ALLOCATED;
    made->m_pContext = context;
    if (!loopback) {
        // Reads back the rate the hardware really runs at, so that m_ulRate holds this and not the
        // wish.
        ALCint actual = 0;
        alcGetIntegerv(al, ALC_FREQUENCY, 1, &actual);
        made->m_ulRate = uint32_t(actual);
    }
    made->MakeCurrent();
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    // Reverb is optional: without the extension the slot stays 0, and the reverb calls answer
    // DSERR_CONTROLUNAVAIL.
    if (alcIsExtensionPresent(al, "ALC_EXT_EFX") && Efx().genSlots) {
        // Clears older errors, so the check below speaks only for the two objects made here.
        alGetError();
        Efx().genSlots(1, &made->m_uiSlot);
        Efx().genEffects(1, &made->m_uiEffect);
        // Both ids are zeroed together, so a slot that is not 0 also means there is an effect to
        // go with it.
        if (alGetError() != AL_NO_ERROR) made->m_uiSlot = made->m_uiEffect = 0;
        else Efx().effecti(made->m_uiEffect, AL_EFFECT_TYPE, AL_EFFECT_EAXREVERB);
    }
    *device = std::move(made);
    return DS_OK;
}

// The order matters: the slot and effect need the context current, the context must be released
// before it is destroyed, and the device can be closed only once its context is gone.
Device::~Device() {
    if (m_pContext) {
        MakeCurrent();
        if (m_uiSlot) {
            Efx().deleteSlots(1, &m_uiSlot);
            Efx().deleteEffects(1, &m_uiEffect);
        }
        if (SetThreadContext()) SetThreadContext()(nullptr);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(static_cast<ALCcontext *>(m_pContext));
    }
    if (m_pDevice) alcCloseDevice(static_cast<ALCdevice *>(m_pDevice));
}

// Takes the context off the calling thread. Without per-thread contexts it does nothing, as the
// one context is shared by the process.
void Device::LeaveThread() {
    if (SetThreadContext()) SetThreadContext()(nullptr);
}

// Repeated at the start of calls that touch OpenAL, because a context set for one thread is not
// seen by another.
void Device::MakeCurrent() {
    if (SetThreadContext())
        SetThreadContext()(static_cast<ALCcontext *>(m_pContext));
    else
        alcMakeContextCurrent(static_cast<ALCcontext *>(m_pContext));
}

namespace {

// With pieces of about 10 ms, a stream has some 40 ms queued and must be serviced within that
// time.
constexpr int kQueuedPieces = 4;

// A 3D buffer must be mono, as OpenAL does not place stereo data in space. The channel and bit
// checks come first and so keep the divisor from being 0. The size must be whole frames: 1002
// bytes of 16-bit stereo, 4 bytes a frame, are refused.
bool ValidFormat(const WaveFormat &format, uint32_t bytes, bool is3D) {
    return (format.uw_Channels == 1 || (format.uw_Channels == 2 && !is3D)) &&
           (format.uw_Bits == 8 || format.uw_Bits == 16) && format.ul_Rate > 0 && bytes > 0 &&
           bytes % (format.uw_Channels * format.uw_Bits / 8) == 0;
}

} // namespace

// The lock and the context come before the constructor, which makes OpenAL calls itself. On
// failure the half-made buffer is destroyed while the lock is held; its destructor locks again,
// which the recursive mutex allows.
Result Device::CreateStreamBuffer(const WaveFormat &format, uint32_t bytes, std::unique_ptr<Buffer> *buffer) {
    if (!ValidFormat(format, bytes, false)) return DSERR_INVALIDPARAM;
    Guard hold(m_Lock);
    MakeCurrent();
    std::unique_ptr<Buffer> made(new Buffer(this, format, bytes, false, true));
    // The constructor cannot return an error, so a missing source or an empty buffer list is how
    // it reports one.
    if (!made->m_uiSource || made->m_StreamBuffers.empty()) return DSERR_OUTOFMEMORY;
    m_Buffers.push_back(made.get());
    *buffer = std::move(made);
    return DS_OK;
}

Result Device::CreateBuffer(const WaveFormat &format, uint32_t bytes, bool is3D, std::unique_ptr<Buffer> *buffer) {
    if (!ValidFormat(format, bytes, is3D)) return DSERR_INVALIDPARAM;
    Guard hold(m_Lock);
    MakeCurrent();
    std::unique_ptr<Buffer> made(new Buffer(this, format, bytes, is3D, false));
    if (!made->m_uiSource || !made->m_uiBuffer) return DSERR_OUTOFMEMORY;
    // The list holds plain pointers and the caller owns the buffer; its destructor takes it off
    // the list.
    m_Buffers.push_back(made.get());
    *buffer = std::move(made);
    return DS_OK;
}

// Only stores the values, keeping the Doppler factor already set. OpenAL hears of them in
// CommitDeferredSettings.
Result Device::SetListener(Vector position, Vector velocity, Vector front, Vector top) {
    Guard hold(m_Lock);
    m_PendingListener = {position, velocity, front, top, m_PendingListener.doppler};
    return DS_OK;
}

Result Device::SetDopplerFactor(float factor) {
    // Written as a negation so that NaN is refused along with negative factors.
    if (!(factor >= 0)) return DSERR_INVALIDPARAM;
    Guard hold(m_Lock);
    m_PendingListener.doppler = factor;
    return DS_OK;
}

// Applies the listener and the waiting settings of the 3D buffers in one go, so a frame's moves
// take effect together.
Result Device::CommitDeferredSettings() {
    Guard hold(m_Lock);
    MakeCurrent();
    const ListenerState &l = m_PendingListener;
    alListener3f(AL_POSITION, l.position.x, l.position.y, -l.position.z);
    alListener3f(AL_VELOCITY, l.velocity.x, l.velocity.y, -l.velocity.z);
    // OpenAL wants the front vector followed by the up vector in one array of six.
    const ALfloat orientation[] = {l.front.x, l.front.y, -l.front.z, l.top.x, l.top.y, -l.top.z};
    alListenerfv(AL_ORIENTATION, orientation);
    alDopplerFactor(l.doppler);
    for (Buffer *buffer : m_Buffers) buffer->Apply3D();
    return alGetError() == AL_NO_ERROR ? DS_OK : DSERR_GENERIC;
}

// Values are clamped to the ranges OpenAL accepts, since one outside would raise an error and
// leave the old setting in place. The effect is filled in first and attached to the slot at the
// end.
Result Device::SetReverbProperties(const ReverbProperties &l) {
    if (!m_uiSlot) return DSERR_CONTROLUNAVAIL;
    Guard hold(m_Lock);
    MakeCurrent();
    const EfxCalls &efx = Efx();
    ALuint e = m_uiEffect;
    float size = Clamped(l.f_EnvironmentSize, 1.0f, 100.0f);
    // Density grows with the cube of the room size: size 1 gives 0.0625, size 2 gives 0.5, and
    // from about 2.52 on it stays at 1.
    efx.effectf(e, AL_EAXREVERB_DENSITY, Clamped(size * size * size / 16.0f, 0.0f, 1.0f));
    efx.effectf(e, AL_EAXREVERB_DIFFUSION, Clamped(l.f_EnvironmentDiffusion, 0.0f, 1.0f));
    efx.effectf(e, AL_EAXREVERB_GAIN, Clamped(GainOf(l.l_Room), 0.0f, 1.0f));
    efx.effectf(e, AL_EAXREVERB_GAINHF, Clamped(GainOf(l.l_RoomHF), 0.0f, 1.0f));
    efx.effectf(e, AL_EAXREVERB_GAINLF, Clamped(GainOf(l.l_RoomLF), 0.0f, 1.0f));
    efx.effectf(e, AL_EAXREVERB_DECAY_TIME, Clamped(l.f_DecayTime, 0.1f, 20.0f));
    efx.effectf(e, AL_EAXREVERB_DECAY_HFRATIO, Clamped(l.f_DecayHFRatio, 0.1f, 2.0f));
    efx.effectf(e, AL_EAXREVERB_DECAY_LFRATIO, Clamped(l.f_DecayLFRatio, 0.1f, 2.0f));
    // Uses the power directly because GainOf stops at 1, while reflections and late reverb may be
    // louder than that: 1000 gives 3.162, cut to 3.16.
    efx.effectf(e, AL_EAXREVERB_REFLECTIONS_GAIN, Clamped(std::pow(10.0f, float(l.l_Reflections) / 2000.0f), 0.0f, 3.16f));
    efx.effectf(e, AL_EAXREVERB_REFLECTIONS_DELAY, Clamped(l.f_ReflectionsDelay, 0.0f, 0.3f));
    const ALfloat reflectionsPan[] = {l.v_ReflectionsPan.x, l.v_ReflectionsPan.y, -l.v_ReflectionsPan.z};
    efx.effectfv(e, AL_EAXREVERB_REFLECTIONS_PAN, reflectionsPan);
    efx.effectf(e, AL_EAXREVERB_LATE_REVERB_GAIN, Clamped(std::pow(10.0f, float(l.l_Reverb) / 2000.0f), 0.0f, 10.0f));
    efx.effectf(e, AL_EAXREVERB_LATE_REVERB_DELAY, Clamped(l.f_ReverbDelay, 0.0f, 0.1f));
    const ALfloat reverbPan[] = {l.v_ReverbPan.x, l.v_ReverbPan.y, -l.v_ReverbPan.z};
    efx.effectfv(e, AL_EAXREVERB_LATE_REVERB_PAN, reverbPan);
    efx.effectf(e, AL_EAXREVERB_ECHO_TIME, Clamped(l.f_EchoTime, 0.075f, 0.25f));
    efx.effectf(e, AL_EAXREVERB_ECHO_DEPTH, Clamped(l.f_EchoDepth, 0.0f, 1.0f));
    efx.effectf(e, AL_EAXREVERB_MODULATION_TIME, Clamped(l.f_ModulationTime, 0.04f, 4.0f));
    efx.effectf(e, AL_EAXREVERB_MODULATION_DEPTH, Clamped(l.f_ModulationDepth, 0.0f, 1.0f));
    efx.effectf(e, AL_EAXREVERB_AIR_ABSORPTION_GAINHF, Clamped(std::pow(10.0f, l.f_AirAbsorptionHF / 2000.0f), 0.892f, 1.0f));
    efx.effectf(e, AL_EAXREVERB_HFREFERENCE, Clamped(l.f_HFReference, 1000.0f, 20000.0f));
    efx.effectf(e, AL_EAXREVERB_LFREFERENCE, Clamped(l.f_LFReference, 20.0f, 1000.0f));
    efx.effectf(e, AL_EAXREVERB_ROOM_ROLLOFF_FACTOR, Clamped(l.f_RoomRolloffFactor, 0.0f, 10.0f));
    efx.effecti(e, AL_EAXREVERB_DECAY_HFLIMIT, (l.ul_Flags & 0x20) ? AL_TRUE : AL_FALSE);
    // A slot copies the effect's settings when it is attached, so the changes above are not heard
    // until this call, and it must stay last.
    efx.sloti(m_uiSlot, AL_EFFECTSLOT_EFFECT, ALint(e));
    return alGetError() == AL_NO_ERROR ? DS_OK : DSERR_GENERIC;
}

// Restarts the mixing of the open device with a new rate or HRTF choice, keeping the context and
// its sources. Both callers hold the lock. The members change only after success, so a refusal
// leaves them as they were.
Result Device::Reset(uint32_t rate, bool hrtf) {
    static const auto reset = reinterpret_cast<LPALCRESETDEVICESOFT>(alcGetProcAddress(nullptr, "alcResetDeviceSOFT"));
    if (!reset) return DSERR_CONTROLUNAVAIL;
    ALCint attributes[] = {ALC_FREQUENCY, ALCint(rate), ALC_HRTF_SOFT, hrtf ? ALC_TRUE : ALC_FALSE,
                           ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT, 0};
    // A zero in the fifth place ends the list right after the frequency and HRTF pairs.
    if (!m_bLoopback) attributes[4] = 0; // the sample format is the loopback device's only
    if (!reset(static_cast<ALCdevice *>(m_pDevice), attributes)) return DSERR_GENERIC;
    if (!m_bLoopback) {
        ALCint actual = ALCint(rate);
        alcGetIntegerv(static_cast<ALCdevice *>(m_pDevice), ALC_FREQUENCY, 1, &actual);
        rate = uint32_t(actual);
    }
    m_ulRate = rate;
    m_bHrtf = hrtf;
    return DS_OK;
}

Result Device::SetHrtf(bool on) {
    // A loopback device is never switched to HRTF, so its m_bHrtf does not become true through
    // this call.
    if (m_bLoopback && on) return DSERR_CONTROLUNAVAIL;
    Guard hold(m_Lock);
    return Reset(m_ulRate, on);
}

// Only the rate of the format is used; the HRTF choice is passed along so that the reset does not
// lose it.
Result Device::SetPrimaryFormat(const WaveFormat &format) {
    if (!DeviceTakesRate(format.ul_Rate)) return DSERR_INVALIDPARAM;
    Guard hold(m_Lock);
    return Reset(format.ul_Rate, m_bHrtf);
}

// Mixes on demand into interleaved stereo, so out needs room for frames * 2 samples. Ordinary
// devices are refused, as they play by themselves.
Result Device::Render(int16_t *out, uint32_t frames) {
    if (!m_bLoopback) return DSERR_INVALIDPARAM;
    Guard hold(m_Lock);
    MakeCurrent();
    // About 10 ms, 441 frames at 44100 Hz. Mixing in such short steps lets the streams be refilled
    // in between; one long step would run their queues dry. The minimum of 1 keeps the loop moving
    // at very low rates.
    uint32_t piece = std::max<uint32_t>(m_ulRate / 100, 1);
    for (uint32_t done = 0; done < frames;) {
        for (Buffer *buffer : m_Buffers) buffer->Service();
        uint32_t now = std::min(piece, frames - done);
        Loopback().render(static_cast<ALCdevice *>(m_pDevice), out + size_t(done) * 2, ALCsizei(now));
        done += now;
    }
    return DS_OK;
}

// Needs the device's lock held and its context current. A stream only prepares its queue buffers
// here, while other buffers are uploaded at once, so that their sources have data from the start.
Buffer::Buffer(Device *device, const WaveFormat &format, uint32_t bytes, bool is3D, bool stream)
    : m_pDevice(device), m_Format(format), m_ulSize(bytes), m_pBytes(new uint8_t[bytes]()), m_b3D(is3D),
      m_bStream(stream) {
    alGetError();
    alGenSources(1, &m_uiSource);
    if (stream) {
        uint32_t frame = format.uw_Channels * format.uw_Bits / 8;
        // About 10 ms in whole frames: 44100 Hz, 16-bit stereo gives 441 * 4 = 1764 bytes. Rates
        // below 100 Hz still get one frame.
        m_ulPiece = std::max<uint32_t>(format.ul_Rate / 100, 1) * frame;
        m_StreamBuffers.resize(kQueuedPieces);
        alGenBuffers(kQueuedPieces, m_StreamBuffers.data());
        if (alGetError() != AL_NO_ERROR) m_StreamBuffers.clear();
        // Relative to the listener at the default position, the stream sounds the same wherever
        // the listener stands.
        alSourcei(m_uiSource, AL_SOURCE_RELATIVE, AL_TRUE);
        return;
    }
    alGenBuffers(1, &m_uiBuffer);
    if (!is3D) {
        // Two sources, hard left and hard right, each gets its channel's gain: the balance law of DirectSound's pan.
        alGenSources(1, &m_uiRight);
        // Stereo needs a second buffer because each channel is uploaded as mono; a mono sound lets
        // both sources share one.
        if (format.uw_Channels == 2) alGenBuffers(1, &m_uiRightBuffer);
        if (alGetError() != AL_NO_ERROR) {
            // A buffer id of 0 is the sign of failure that CreateBuffer looks for.
            m_uiBuffer = 0;
            return;
        }
        alSourcei(m_uiSource, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(m_uiSource, AL_POSITION, -1, 0, 0);
        alSourcei(m_uiRight, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(m_uiRight, AL_POSITION, 1, 0, 0);
    } else {
        if (alGetError() != AL_NO_ERROR) {
            m_uiBuffer = 0;
            return;
        }
        Apply3D();
    }
    Upload();
}

uint32_t Buffer::FrameBytes() const { return uint32_t(m_Format.uw_Channels) * m_Format.uw_Bits / 8; }

// Fills an array that must have room for two, and returns how many count: two for a 2D buffer, one
// for a 3D buffer or a stream.
int Buffer::Sources(unsigned *sources) const {
    sources[0] = m_uiSource;
    sources[1] = m_uiRight;
    return m_uiRight ? 2 : 1;
}

// The pan factors count only when there is a right source; a lone source gets the plain volume.
void Buffer::ApplyGains() {
    alSourcef(m_uiSource, AL_GAIN, m_fGain * (m_uiRight ? m_fLeft : 1.0f));
    if (m_uiRight) alSourcef(m_uiRight, AL_GAIN, m_fGain * m_fRight);
}

// A waiting position goes before the source's own, since a source that is not running would not
// report it. The left source speaks for both, which are started and moved together.
uint32_t Buffer::PlayedFrames() const {
    if (m_lPendingFrames >= 0) return uint32_t(m_lPendingFrames);
    ALint offset = 0;
    alGetSourcei(m_uiSource, AL_SAMPLE_OFFSET, &offset);
    return uint32_t(offset);
}

// A source that has not started (or has run out) keeps the position here
// until it plays: OpenAL would fade in a source started at an offset, which
// breaks a splice of two buffers, but not one moved once it plays.
void Buffer::SeekFrames(uint32_t frames) {
    ALint state = AL_INITIAL;
    alGetSourcei(m_uiSource, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING && state != AL_PAUSED) {
        m_lPendingFrames = frames;
        return;
    }
    // -1 means nothing is waiting, and PlayedFrames asks the source again.
    m_lPendingFrames = -1;
    unsigned sources[2];
    for (int i = 0, n = Sources(sources); i < n; ++i) alSourcei(sources[i], AL_SAMPLE_OFFSET, ALint(frames));
}

// Sources go first, because OpenAL refuses to delete a buffer that a source still holds. Leaving
// the device's list at the end keeps CommitDeferredSettings and Render from reaching a dead
// buffer.
Buffer::~Buffer() {
    Guard hold(m_pDevice->m_Lock);
    m_pDevice->MakeCurrent();
    alDeleteSources(1, &m_uiSource);
    if (m_uiRight) alDeleteSources(1, &m_uiRight);
    if (m_uiBuffer) alDeleteBuffers(1, &m_uiBuffer);
    if (m_uiRightBuffer) alDeleteBuffers(1, &m_uiRightBuffer);
    if (!m_StreamBuffers.empty()) alDeleteBuffers(ALsizei(m_StreamBuffers.size()), m_StreamBuffers.data());
    auto &list = m_pDevice->m_Buffers;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// OpenAL cannot refill a buffer a source holds: the source lets go of it,
// takes the new data and goes on from where it was.
void Buffer::Upload() {
    ALint state = AL_INITIAL;
    alGetSourcei(m_uiSource, AL_SOURCE_STATE, &state);
    // Read before the stop, which would put the source's offset back to 0.
    uint32_t frames = PlayedFrames();
    unsigned sources[2];
    int n = Sources(sources);
    alSourceStopv(n, sources);
    for (int i = 0; i < n; ++i) alSourcei(sources[i], AL_BUFFER, 0);
    if (m_uiRightBuffer) {
        // A stereo 2D buffer plays each channel on its own source.
        uint32_t sample = m_Format.uw_Bits / 8, count = m_ulSize / FrameBytes();
        std::vector<uint8_t> channel(size_t(count) * sample);
        ALenum mono = m_Format.uw_Bits == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
        for (unsigned c = 0; c < 2; ++c) {
            // Picks one channel out of the interleaved frames. For 16-bit stereo, frame 3 of the
            // right channel is copied from byte 3 * 4 + 2 = 14 to byte 6.
            for (uint32_t f = 0; f < count; ++f)
                std::memcpy(&channel[size_t(f) * sample], m_pBytes.get() + size_t(f) * FrameBytes() + c * sample, sample);
            alBufferData(c ? m_uiRightBuffer : m_uiBuffer, mono, channel.data(), ALsizei(channel.size()),
                         ALsizei(m_Format.ul_Rate));
        }
    } else {
        alBufferData(m_uiBuffer, FormatOf(m_Format), m_pBytes.get(), ALsizei(m_ulSize), ALsizei(m_Format.ul_Rate));
    }
    alSourcei(m_uiSource, AL_BUFFER, ALint(m_uiBuffer));
    if (m_uiRight) alSourcei(m_uiRight, AL_BUFFER, ALint(m_uiRightBuffer ? m_uiRightBuffer : m_uiBuffer));
    // Both sources start in one call, so the two channels stay in step. The position is set after
    // that: SeekFrames moves sources that are running and otherwise keeps the position for the
    // next Play.
    if (state == AL_PLAYING) alSourcePlayv(n, sources);
    SeekFrames(frames);
}

// Copies the next piece of the ring into a free OpenAL buffer and queues it. A piece never crosses
// the ring's end: with 4000 bytes and pieces of 1764, the one at 3528 is only 472 long and the
// next starts at 0. The lengths are kept so that Service can move on by the true size. Bytes
// written to the ring after this copy are not heard until the next time round.
void Buffer::QueueNext(unsigned alBuffer) {
    uint32_t length = std::min(m_ulPiece, m_ulSize - m_ulQueueEnd);
    alBufferData(alBuffer, FormatOf(m_Format), m_pBytes.get() + m_ulQueueEnd, ALsizei(length), ALsizei(m_Format.ul_Rate));
    alSourceQueueBuffers(m_uiSource, 1, &alBuffer);
    m_QueuedBytes.push_back(length);
    m_ulQueueEnd = (m_ulQueueEnd + length) % m_ulSize;
}

// Takes back the pieces played, queues the ring's next ones and restarts a
// source that ran dry.
void Buffer::Service() {
    if (!m_bStream || !m_bStreamPlaying) return;
    ALint processed = 0;
    alGetSourcei(m_uiSource, AL_BUFFERS_PROCESSED, &processed);
    // Buffers come back oldest first, so the front length belongs to the one taken off. Each is
    // refilled and queued again at once, which keeps the number in the queue constant.
    while (processed-- > 0) {
        ALuint done;
        alSourceUnqueueBuffers(m_uiSource, 1, &done);
        m_ulQueueStart = (m_ulQueueStart + m_QueuedBytes.front()) % m_ulSize;
        m_QueuedBytes.erase(m_QueuedBytes.begin());
        QueueNext(done);
    }
    ALint state;
    alGetSourcei(m_uiSource, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) return;
    // A source stops by itself only when it has played its whole queue.
    if (state == AL_STOPPED) m_ulUnderruns.fetch_add(1, std::memory_order_relaxed);
    // Reached after the refill, so a source that ran dry continues with fresh pieces.
    alSourcePlay(m_uiSource);
}

// Empties the queue and fills it again from the ring position.
void Buffer::Restart(uint32_t position) {
    // The source must be stopped before its buffer is set to 0, which is what drops the whole
    // queue.
    alSourceStop(m_uiSource);
    alSourcei(m_uiSource, AL_BUFFER, 0);
    m_QueuedBytes.clear();
    m_ulQueueStart = m_ulQueueEnd = position;
    // For a stream at rest only the position is noted; Play later starts from it.
    if (!m_bStreamPlaying) return;
    for (unsigned alBuffer : m_StreamBuffers) QueueNext(alBuffer);
    alSourcePlay(m_uiSource);
}

// Takes over the waiting settings; plain 2D buffers and streams return at once, so the device may
// call it on its whole list.
void Buffer::Apply3D() {
    if (!m_b3D) return;
    m_Applied = m_Pending;
    // With 3D off, the source is tied to the listener at distance 0, so neither distance nor
    // movement changes it.
    alSourcei(m_uiSource, AL_SOURCE_RELATIVE, m_Applied.disabled ? AL_TRUE : AL_FALSE);
    if (m_Applied.disabled) {
        alSource3f(m_uiSource, AL_POSITION, 0, 0, 0);
        alSource3f(m_uiSource, AL_VELOCITY, 0, 0, 0);
        return;
    }
    SetVector(m_uiSource, AL_POSITION, m_Applied.position);
    SetVector(m_uiSource, AL_VELOCITY, m_Applied.velocity);
    // With the clamped inverse model and a rolloff of 1, the gain is minDistance / distance: a
    // minimum of 2 heard from 8 away gives 0.25. Nearer than the minimum or beyond the maximum it
    // no longer changes.
    alSourcef(m_uiSource, AL_REFERENCE_DISTANCE, m_Applied.minDistance);
    alSourcef(m_uiSource, AL_MAX_DISTANCE, m_Applied.maxDistance);
    alSourcef(m_uiSource, AL_ROLLOFF_FACTOR, 1.0f);
}

// Gives out pointers into the buffer's own memory, in two parts when the range passes the end.
// With 1000 bytes, offset 900 and length 300, the first part is 100 bytes at 900 and the second
// 200 bytes at 0. The second pair of outputs may be null.
Result Buffer::Lock(uint32_t offset, uint32_t bytes, void **first, uint32_t *firstBytes, void **second,
                    uint32_t *secondBytes) {
    if (offset >= m_ulSize || bytes > m_ulSize) return DSERR_INVALIDPARAM;
    Guard hold(m_pDevice->m_Lock);
    uint32_t head = std::min(bytes, m_ulSize - offset);
    *first = m_pBytes.get() + offset;
    *firstBytes = head;
    if (second) *second = bytes > head ? m_pBytes.get() : nullptr;
    if (secondBytes) *secondBytes = bytes - head;
    return DS_OK;
}

// A static buffer is uploaded whole however little was written, and until then OpenAL keeps the
// old samples. A stream only tops up its queue, as the ring is read piece by piece.
Result Buffer::Unlock() {
    Guard hold(m_pDevice->m_Lock);
    m_pDevice->MakeCurrent();
    if (m_bStream)
        Service();
    else
        Upload();
    return alGetError() == AL_NO_ERROR ? DS_OK : DSERR_GENERIC;
}

Result Buffer::Play(uint32_t flags) {
    Guard hold(m_pDevice->m_Lock);
    m_pDevice->MakeCurrent();
    // Kept because GetStatus reports it.
    m_bLooping = flags & DSBPLAY_LOOPING;
    if (m_bStream) {
        // A ring always loops; playing again goes on from the play cursor.
        if (!m_bStreamPlaying) {
            // Must be set before Restart, which queues nothing for a stream that is not playing.
            m_bStreamPlaying = true;
            Restart(m_ulQueueStart);
        }
        return DS_OK;
    }
    unsigned sources[2];
    int n = Sources(sources);
    for (int i = 0; i < n; ++i) alSourcei(sources[i], AL_LOOPING, m_bLooping ? AL_TRUE : AL_FALSE);
    ALint state;
    alGetSourcei(m_uiSource, AL_SOURCE_STATE, &state);
    // On a buffer already playing, only the loop setting changes; it does not start over.
    if (state != AL_PLAYING) {
        // Play resumes from the current position, as a stopped DirectSound buffer does.
        uint32_t frames = PlayedFrames();
        alSourcePlayv(n, sources);
        // Comes after the start, since SeekFrames moves only a source that has begun, and clears
        // the waiting position.
        SeekFrames(frames);
    }
    return DS_OK;
}

// Stops in DirectSound's sense: the position is kept and Play goes on from there.
Result Buffer::Stop() {
    Guard hold(m_pDevice->m_Lock);
    m_pDevice->MakeCurrent();
    if (m_bStream) {
        uint32_t play;
        // Asked while the stream still counts as playing, so that the finished pieces are taken
        // off first. With the flag cleared, Restart then only notes the position.
        GetCurrentPosition(&play, nullptr);
        m_bStreamPlaying = false;
        Restart(play);
        return DS_OK;
    }
    unsigned sources[2];
    // Paused and not stopped, because a stopped OpenAL source forgets its offset.
    alSourcePausev(Sources(sources), sources);
    return DS_OK;
}

Result Buffer::GetStatus(uint32_t *status) {
    Guard hold(m_pDevice->m_Lock);
    m_pDevice->MakeCurrent();
    ALint state;
    alGetSourcei(m_uiSource, AL_SOURCE_STATE, &state);
    // A stream answers from its own flag and not from the source, so one that ran dry for a moment
    // still counts as playing.
    if (m_bStream)
        *status = m_bStreamPlaying ? DSBSTATUS_PLAYING | DSBSTATUS_LOOPING : 0;
    else
        *status = state == AL_PLAYING ? DSBSTATUS_PLAYING | (m_bLooping ? DSBSTATUS_LOOPING : 0) : 0;
    if (m_b3D && m_pDevice->m_uiSlot) *status |= DSBSTATUS_LOCHARDWARE;
    return DS_OK;
}

Result Buffer::GetCurrentPosition(uint32_t *play, uint32_t *write) {
    Guard hold(m_pDevice->m_Lock);
    m_pDevice->MakeCurrent();
    if (m_bStream) {
        // Brings the start of the queue up to date before the offset, which counts from there, is
        // added. With a start of 3528, an offset of 1000 and a ring of 4000 the play position is
        // 528.
        Service();
        ALint offset = 0;
        alGetSourcei(m_uiSource, AL_BYTE_OFFSET, &offset);
        if (play) *play = (m_ulQueueStart + uint32_t(offset)) % m_ulSize;
        // The first byte not yet copied to OpenAL, so writing from here on still reaches the next
        // pieces.
        if (write) *write = m_ulQueueEnd;
        return DS_OK;
    }
    uint32_t position = PlayedFrames() * FrameBytes() % m_ulSize;
    if (play) *play = position;
    // The mixer has taken about 10 ms ahead of what is heard.
    if (write) *write = (position + m_Format.ul_Rate / 100 * FrameBytes()) % m_ulSize;
    return DS_OK;
}

Result Buffer::SetCurrentPosition(uint32_t position) {
    if (position >= m_ulSize) return DSERR_INVALIDPARAM;
    Guard hold(m_pDevice->m_Lock);
    m_pDevice->MakeCurrent();
    if (m_bStream) {
        uint32_t frame = m_Format.uw_Channels * m_Format.uw_Bits / 8;
        // Rounds down to a whole frame, 1003 to 1000 with 4-byte frames, so that the channels and
        // sample halves do not get shifted.
        Restart(position - position % frame);
        return DS_OK;
    }
    SeekFrames(position / FrameBytes());
    return DS_OK;
}

// 0 is full volume and -10000 silence; values outside are refused and leave the gain as it was.
Result Buffer::SetVolume(int32_t hundredthsOfDb) {
    if (hundredthsOfDb > 0 || hundredthsOfDb < -10000) return DSERR_INVALIDPARAM;
    Guard hold(m_pDevice->m_Lock);
    m_pDevice->MakeCurrent();
    m_fGain = GainOf(hundredthsOfDb);
    ApplyGains();
    return DS_OK;
}

Result Buffer::SetPan(int32_t pan) {
    if (pan < -10000 || pan > 10000) return DSERR_INVALIDPARAM;
    // Panning needs the pair of sources, so 3D buffers and streams do not offer it.
    if (!m_uiRight) return DSERR_CONTROLUNAVAIL;
    Guard hold(m_pDevice->m_Lock);
    m_pDevice->MakeCurrent();
    // One side attenuated by the pan, the other full.
    float attenuated = GainOf(-std::abs(pan));
    // A positive pan quiets the left side and a negative one the right: 2000 gives left 0.1 and
    // right 1.
    m_fLeft = pan > 0 ? attenuated : 1.0f;
    m_fRight = pan < 0 ? attenuated : 1.0f;
    ApplyGains();
    return DS_OK;
}

// Sources and buffers are taken when the Buffer is made, so nothing is left to acquire.
Result Buffer::AcquireResources(uint32_t) { return DS_OK; }

// Changes the speed through the pitch: 22050 on a 44100 Hz sound gives 0.5, and 0 brings back the
// original rate. Both sources get the same pitch, or the channels would drift apart.
Result Buffer::SetFrequency(uint32_t rate) {
    Guard hold(m_pDevice->m_Lock);
    m_pDevice->MakeCurrent();
    unsigned sources[2];
    for (int i = 0, n = Sources(sources); i < n; ++i)
        alSourcef(sources[i], AL_PITCH, rate ? float(rate) / float(m_Format.ul_Rate) : 1.0f);
    return alGetError() == AL_NO_ERROR ? DS_OK : DSERR_INVALIDPARAM;
}

// The value works as a switch: above -10000 the sources feed the reverb slot, at or below it they
// are cut off from it.
Result Buffer::SetReverbRoom(int32_t room) {
    if (!m_pDevice->m_uiSlot) return DSERR_CONTROLUNAVAIL;
    Guard hold(m_pDevice->m_Lock);
    m_pDevice->MakeCurrent();
    ALint slot = room > -10000 ? ALint(m_pDevice->m_uiSlot) : AL_EFFECTSLOT_NULL;
    unsigned sources[2];
    for (int i = 0, n = Sources(sources); i < n; ++i) alSource3i(sources[i], AL_AUXILIARY_SEND_FILTER, slot, 0, AL_FILTER_NULL);
    return alGetError() == AL_NO_ERROR ? DS_OK : DSERR_GENERIC;
}

// Shared path of the 3D setters: it refuses buffers that are not 3D, then lets change edit the
// waiting settings under the lock. The change must test its value before writing, as a false
// result undoes nothing. No OpenAL call is made, so no context is needed.
template <class Change> Result Buffer::Defer(Change change) {
    if (!m_b3D) return DSERR_CONTROLUNAVAIL;
    Guard hold(m_pDevice->m_Lock);
    return change(m_Pending) ? DS_OK : DSERR_INVALIDPARAM;
}

Result Buffer::SetPosition(Vector position) {
    return Defer([&](Pending &pending) {
        pending.position = position;
        return true;
    });
}

Result Buffer::SetVelocity(Vector velocity) {
    return Defer([&](Pending &pending) {
        pending.velocity = velocity;
        return true;
    });
}

Result Buffer::SetMinDistance(float distance) {
    return Defer([&](Pending &pending) {
        // Refuses NaN as well as 0 and negative distances; a valid one becomes the reference
        // distance in Apply3D.
        if (!(distance > 0)) return false;
        pending.minDistance = distance;
        return true;
    });
}

Result Buffer::Set3DMode(bool normal) {
    return Defer([&](Pending &pending) {
        // The flag is stored inverted: normal mode means 3D is not disabled.
        pending.disabled = !normal;
        return true;
    });
}

// Beyond this distance the sound gets no quieter; it is not cut off.
Result Buffer::SetMaxDistance(float distance) {
    return Defer([&](Pending &pending) {
        if (!(distance > 0)) return false;
        pending.maxDistance = distance;
        return true;
    });
}

} // namespace plat::audio

// A DirectSound-shaped audio layer over OpenAL Soft. A Device is one OpenAL
// device and context (or a loopback device that renders into memory, for
// tests); a Buffer is an OpenAL source with the buffer's bytes kept in memory
// for Lock / Unlock. A 2D buffer plays on two sources, hard left and hard
// right, each channel at its own gain, so its pan follows DirectSound's
// balance law (one side attenuated, the other full); 3D buffers (mono) take
// their position, velocity and distances, and the listener its parameters,
// only when the device commits deferred settings. Positions convert to
// OpenAL's axes as (x, y, -z); volumes are hundredths of a decibel
// (-10000 silence); distances follow DirectSound's inverse law, clamped to
// the minimum and maximum distances. One lock per device serialises the game
// thread and the tick thread. Results are DirectSound's codes.
//
// Streaming buffers keep their ring and queue it to the source 10 ms at a
// time, four pieces ahead: the write cursor is the end of what is queued. 3D
// settings and the listener apply on CommitDeferredSettings; the reverb
// listener block maps to an EFX reverb on one effect slot, and a buffer's
// reverb room (0 / -10000) switches its send to that slot. A device that does not
// open (no driver) is told apart only from one whose context cannot be made
// (allocated): OpenAL has no "busy" answer of its own. Tests measure levels
// and tones with tests/support/audio_measure.h.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace plat::audio {

using Result = int32_t;
constexpr Result DS_OK = 0;
constexpr Result DSERR_GENERIC = int32_t(0x80004005);
constexpr Result DSERR_INVALIDPARAM = int32_t(0x80070057);
constexpr Result DSERR_OUTOFMEMORY = int32_t(0x8007000E);
constexpr Result DSERR_ALLOCATED = int32_t(0x8878000A);
constexpr Result DSERR_CONTROLUNAVAIL = int32_t(0x8878001E);
constexpr Result DSERR_NODRIVER = int32_t(0x88780078);
// The rest of DirectSound's answers, which the layer itself does not give.
constexpr Result DS_NO_VIRTUALIZATION = int32_t(0x0878000A);
constexpr Result DSERR_UNSUPPORTED = int32_t(0x80004001);
constexpr Result DSERR_NOINTERFACE = int32_t(0x80004002);
constexpr Result DSERR_NOAGGREGATION = int32_t(0x80040110);
constexpr Result DSERR_INVALIDCALL = int32_t(0x88780032);
constexpr Result DSERR_PRIOLEVELNEEDED = int32_t(0x88780046);
constexpr Result DSERR_BADFORMAT = int32_t(0x88780064);
constexpr Result DSERR_ALREADYINITIALIZED = int32_t(0x88780082);
constexpr Result DSERR_BUFFERLOST = int32_t(0x88780096);
constexpr Result DSERR_OTHERAPPHASPRIO = int32_t(0x887800A0);
constexpr Result DSERR_UNINITIALIZED = int32_t(0x887800AA);

constexpr uint32_t DSBPLAY_LOOPING = 1;
constexpr uint32_t DSBPLAY_LOCSOFTWARE = 4;
constexpr uint32_t DSBSTATUS_PLAYING = 1;
constexpr uint32_t DSBSTATUS_LOOPING = 4;
// A 3D buffer on a device with a reverb slot: it is mixed where its reverb send works.
constexpr uint32_t DSBSTATUS_LOCHARDWARE = 8;
constexpr uint32_t DSBSTATUS_TERMINATED = 0x20;

struct WaveFormat {
    uint16_t uw_Channels;
    uint32_t ul_Rate;
    uint16_t uw_Bits; // 8 or 16
};

struct Vector {
    float x, y, z;
};

// The reverb listener property block (112 bytes); levels in hundredths of a decibel.
struct ReverbProperties {
    uint32_t ul_Environment;
    float f_EnvironmentSize, f_EnvironmentDiffusion;
    int32_t l_Room, l_RoomHF, l_RoomLF;
    float f_DecayTime, f_DecayHFRatio, f_DecayLFRatio;
    int32_t l_Reflections;
    float f_ReflectionsDelay;
    Vector v_ReflectionsPan;
    int32_t l_Reverb;
    float f_ReverbDelay;
    Vector v_ReverbPan;
    float f_EchoTime, f_EchoDepth, f_ModulationTime, f_ModulationDepth, f_AirAbsorptionHF, f_HFReference,
        f_LFReference, f_RoomRolloffFactor;
    uint32_t ul_Flags;
};
static_assert(sizeof(ReverbProperties) == 112);

class Device;

class Buffer {
public:
    ~Buffer();
    Buffer(const Buffer &) = delete;
    Buffer &operator=(const Buffer &) = delete;

    // Two parts of the ring starting at offset (the second part empty unless it wraps).
    Result Lock(uint32_t offset, uint32_t bytes, void **first, uint32_t *firstBytes, void **second,
                uint32_t *secondBytes);
    Result Unlock();
    Result Play(uint32_t flags);
    Result Stop();
    Result GetStatus(uint32_t *status);
    Result GetCurrentPosition(uint32_t *play, uint32_t *write);
    Result SetCurrentPosition(uint32_t position);
    Result SetVolume(int32_t hundredthsOfDb);
    Result SetPan(int32_t pan);
    // 0 restores the buffer's own rate; any other rate is passed on (OpenAL clamps the pitch).
    Result SetFrequency(uint32_t rate);
    // OpenAL places every source itself: nothing to acquire.
    Result AcquireResources(uint32_t flags);
    // The buffer's reverb room: 0 sends it to the reverb, -10000 does not.
    Result SetReverbRoom(int32_t room);
    // 3D buffers only (DSERR_CONTROLUNAVAIL otherwise); applied at the device's commit.
    Result SetPosition(Vector position);
    Result SetVelocity(Vector velocity);
    Result SetMinDistance(float distance);
    Result SetMaxDistance(float distance);
    // Deferred as well: a disabled 3D buffer plays at the listener, unpositioned.
    Result Set3DMode(bool normal);
    uint32_t Size() const { return m_ulSize; }
    bool Is3D() const { return m_b3D; }
    // Streaming buffers: how often the output found the queue empty and went
    // silent until the next piece came (each is one gap in what is heard).
    uint32_t Underruns() const { return m_ulUnderruns.load(std::memory_order_relaxed); }

private:
    friend class Device;
    Buffer(Device *device, const WaveFormat &format, uint32_t bytes, bool is3D, bool stream);
    void Upload();
    void Apply3D();
    uint32_t FrameBytes() const;
    // The buffer's sources (one, or left and right for a 2D buffer); their count.
    int Sources(unsigned *sources) const;
    void ApplyGains();
    uint32_t PlayedFrames() const;
    void SeekFrames(uint32_t frames);
    // Streaming buffers: queues the ring's next piece behind what plays.
    void QueueNext(unsigned alBuffer);
    void Service();
    void Restart(uint32_t position);
    // A deferred 3D change, kept until the device's commit.
    template <class Change> Result Defer(Change change);

    Device *m_pDevice;
    WaveFormat m_Format;
    uint32_t m_ulSize;
    std::unique_ptr<uint8_t[]> m_pBytes;
    bool m_b3D;
    unsigned m_uiSource = 0; // the left source of a 2D buffer
    unsigned m_uiBuffer = 0;
    unsigned m_uiRight = 0;       // 2D buffers: the right source
    unsigned m_uiRightBuffer = 0; // stereo 2D buffers: the right channel's data
    float m_fGain = 1.0f, m_fLeft = 1.0f, m_fRight = 1.0f;
    int64_t m_lPendingFrames = -1; // a position set while the source does not play
    bool m_bLooping = false;
    // A streaming buffer keeps its ring here and feeds the source's queue from
    // it, a piece of 10 ms at a time, a few pieces ahead.
    bool m_bStream = false;
    bool m_bStreamPlaying = false;
    std::vector<unsigned> m_StreamBuffers;
    std::vector<uint32_t> m_QueuedBytes; // length of each queued piece, oldest first
    uint32_t m_ulQueueStart = 0;         // ring position of the oldest queued piece
    uint32_t m_ulQueueEnd = 0;           // ring position of the next piece to queue
    uint32_t m_ulPiece = 0;
    std::atomic<uint32_t> m_ulUnderruns{0}; // counted where the queue is fed, read by the game's frame
    struct Pending {
        Vector position{0, 0, 0};
        Vector velocity{0, 0, 0};
        float minDistance = 1.0f;
        float maxDistance = 1.0e9f;
        bool disabled = false;
    } m_Pending, m_Applied;
};

class Device {
public:
    // The default output device (at its own rate), or a loopback device
    // rendering 16-bit stereo at rate into memory. DSERR_NODRIVER when no
    // device opens, DSERR_ALLOCATED when it opens but takes no context.
    static Result Open(std::unique_ptr<Device> *device, bool loopback, uint32_t rate);
    ~Device();
    Device(const Device &) = delete;
    Device &operator=(const Device &) = delete;

    Result CreateBuffer(const WaveFormat &format, uint32_t bytes, bool is3D, std::unique_ptr<Buffer> *buffer);
    // A 2D ring played in a loop whose bytes are heard as written ahead of
    // the write cursor (the end of what is queued to the device).
    Result CreateStreamBuffer(const WaveFormat &format, uint32_t bytes, std::unique_ptr<Buffer> *buffer);
    // The primary buffer's format: the rate the device mixes at (its output
    // stays 16-bit stereo). DSERR_INVALIDPARAM for a rate it cannot take.
    Result SetPrimaryFormat(const WaveFormat &format);
    Result SetListener(Vector position, Vector velocity, Vector front, Vector top);
    // Applies every deferred 3D change of the buffers and the listener.
    Result CommitDeferredSettings();
    // Reverb (over EFX): whether the device has it; the listener's reverb.
    bool ReverbSupported() const { return m_uiSlot != 0; }
    Result SetReverbProperties(const ReverbProperties &listener);
    // The 3D algorithm: HRTF on or off (loopback devices keep it off).
    Result SetHrtf(bool on);
    bool Hrtf() const { return m_bHrtf; }
    // The listener's doppler factor, applied at the commit.
    Result SetDopplerFactor(float factor);
    // Loopback devices: renders frames of 16-bit stereo into out, feeding the
    // streaming buffers as a real device's mixer would.
    Result Render(int16_t *out, uint32_t frames);
    uint32_t Rate() const { return m_ulRate; }
    // A thread that called into a device lets go of its context before it ends.
    static void LeaveThread();

private:
    friend class Buffer;
    Device() = default;
    void MakeCurrent();
    Result Reset(uint32_t rate, bool hrtf);

    void *m_pDevice = nullptr;
    void *m_pContext = nullptr;
    bool m_bLoopback = false;
    uint32_t m_ulRate = 0;
    bool m_bHrtf = false;
    struct ListenerState {
        Vector position{0, 0, 0}, velocity{0, 0, 0}, front{0, 0, 1}, top{0, 1, 0};
        float doppler = 1.0f;
    } m_PendingListener;
    std::vector<Buffer *> m_Buffers;
    unsigned m_uiSlot = 0;
    unsigned m_uiEffect = 0;
    std::recursive_mutex m_Lock;
};

} // namespace plat::audio

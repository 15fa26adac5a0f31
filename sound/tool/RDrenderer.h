// The renderer: the end of the mixing graph and the owner of the audio
// device. RDRenderer is the operation table every renderer answers (its base
// bodies where one is given); RDSound3D, the one renderer, plays the hardware
// voices (one device buffer, or an attack and a loop buffer, per sample, with
// 3D positioning when the sample asks for it), keeps the buffers of ended
// voices in a cache for reuse, holds the 3D listener and the listener reverb
// with its smooth transitions, and fills the sample buffers in resumable
// jobs. The device comes from plat::audio (OpenAL Soft).
//
// The software mix reaches the device through a looping streaming buffer: a
// thread of the renderer ticks 10 ms after the previous tick ended (a late
// tick is not caught up), switches finished attack buffers to their loop
// buffers, pulls 1024-byte chunks of the mix into the mix ring and copies
// them ahead of the device's write cursor, then runs the sound manager's
// deferred calls. The tick takes the tool lock, and the sound lock for the
// deferred calls, by short tries that give up once the running flag is clear,
// so Stop, called under those locks, can always join the thread. The device
// never loses a buffer (OpenAL keeps them), so nothing is ever restored.
//
// The game thread reaches the renderer under the tool lock (the resource
// preparation under the sound lock only: the audio layer's own lock covers
// buffer creation, Lock and Unlock); the tick's attack-to-loop check runs
// under the tool lock too, so the voice list is never walked by two threads.
#pragma once

#include "sound/library/SNDmicro.h"
#include "sound/library/SNDparams.h"
#include "sound/library/SNDrecords.h"
#include "sound/tool/RDbuffer.h"
#include "sound/tool/SNDnode.h"

#include "platform/thread.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

class RDRenderer : public SoundAllocated {
public:
    virtual int32_t Connect(SoundNode *input) = 0;
    virtual int32_t Reconnect(SoundNode *input, int32_t connection) = 0;
    virtual int32_t Disconnect(int32_t connection) = 0;
    virtual int32_t IsInputFormatAccepted(const SND_tdstOutputFormat *format) = 0;
    virtual int32_t SetMode(int32_t mode);
    virtual int32_t IsModeSupported(int32_t mode);
    virtual int32_t GetMode();
    // The voice pools and their count.
    virtual int32_t GetVoiceCaps(const uint32_t **pools, int32_t *count) = 0;
    virtual SND_tdstReal GetLatency();
    virtual SND_tdstReal GetBufferDuration();
    virtual SND_tdstReal GetSourceBufferDuration() = 0;
    virtual int32_t GetAudibleVoices() = 0;
    virtual void SetAudibleVoices(int32_t count);
    virtual void CommitFrame();
    virtual void SetDistanceDefaults(const RollOffParams *rollOff) = 0;
    virtual void SetDopplerFactor(SND_tdstReal factor) = 0;
    virtual void ActivateListener(const SND_tdstListener *listener) = 0;
    virtual void SetListener(const SND_tdstListener *listener) = 0;
    virtual void DeactivateListener() = 0;
    virtual int32_t OnProjectLoaded() = 0;
    virtual void OnProjectUnloaded() = 0;
    virtual void SetReverbEffect(int32_t id) = 0;
    virtual int32_t SetEnvironmentBlock(const void *block, int32_t size) = 0;
    // The stored record (128 bytes) of a sample and its memory record.
    virtual int32_t PrepareResource(const void *stored, SND_tdstSampleRecord *record) = 0;
    virtual int32_t FillResourceInfo(const void *stored, SND_tdstSampleRecord *record, uint8_t *data) = 0;
    virtual void ReleaseResource(SND_tdstSampleRecord *record, int32_t freeData) = 0;
    // The record's bytes lie in its part description; a job or null.
    virtual struct RD_tdstPreparation *StartResourcePreparation(const void *stored, SND_tdstSampleRecord *record) = 0;
    // 0 for no job, else 1 failed, 2 in progress, 3 done (the job is deleted once not 2).
    virtual int32_t PollResourcePreparation(struct RD_tdstPreparation *job) = 0;
    // Tag set, 16 bits, 1 or 2 channels: the record is kept (1), else 0.
    virtual int32_t SetFormat(const SND_tdstOutputFormat *format);
    virtual ~RDRenderer();

    int32_t m_lMode = 1;
    int32_t m_lInputCount = 0;
    SND_tdstOutputFormat m_stFormat{};
};

// One sample's device buffers, filled with its data: the loop buffer is
// absent when the sample has no loop part.
struct RD_tdstBufferPair {
    int32_t l_InUse;
    int32_t l_Preallocated; // owned by the resource rather than by the cache
    uint32_t ul_Size;       // attack + loop bytes
    uint32_t ul_Stamp;
    SND_tdstSampleRecord *p_Resource;
    RD_tdstBuffer st_Attack, st_Loop;
    RD_tdstBufferPair *p_Next, *p_Previous; // in the cache
};

// Buffer pairs of ended voices, newest first.
struct RD_tdstCache {
    int32_t l_Enabled;
    uint32_t ul_Capacity, ul_Used;
    RD_tdstBufferPair *p_Head, *p_Tail;
};

enum : int32_t { RD_C_VoiceIdle = 1, RD_C_VoiceReady = 2, RD_C_VoicePlaying = 3 };

// One playing hardware sample.
struct RD_tdstVoice {
    int32_t l_State;
    int32_t l_LoopOnly; // only the loop buffer plays
    int32_t l_Paused;
    int32_t l_Priority;
    SND_tdstSampleRecord *p_Resource;
    RD_tdstBufferPair *p_Pair;
    SoundPlayParams st_Params;
    SND_tdstReal r_PausePosition;
    int32_t l_Handle; // its slot in the direct set's handle table
    RD_tdstVoice *p_Next, *p_Previous;
};

// What the manager set's handles name: a voice of the renderer, or (routed)
// a voice of the resource's own hardware voice list.
struct RD_tdstVoiceHandle {
    int32_t l_Routed;
    int32_t l_Inner; // a direct handle, or nothing when routed
    struct SND_tdstHwVoice *p_Routed;
    SND_tdstSampleRecord *p_Resource;
};

class RDSound3D : public RDRenderer {
public:
    // Constructs, formats and starts a renderer on the default output (the
    // start record is the library's SND_tdstInitStruct), then makes it the
    // current renderer and the manager's. 0, or -1 with nothing left.
    static int32_t Create(RDSound3D **out, const SND_tdstOutputFormat *format, const void *start);
    // A renderer over an opened device, set up as Create does but without the
    // thread: the caller does the tick's work. 0 or -1.
    static int32_t Adopt(RDSound3D **out, const SND_tdstOutputFormat *format,
                         std::unique_ptr<plat::audio::Device> device);
    // Ends the thread (clears the running flag, wakes and joins it, whether or
    // not it ever ticked), cancels the deferred calls left, destroys the
    // renderer and clears the pointer. Called under the tool lock.
    static void Stop(RDSound3D **renderer);
    // The renderer thread: a tick 10 ms after the previous one ended, until Stop.
    static unsigned ThreadProc(void *renderer);
    // One tick: attack-to-loop check and streaming under the tool lock and
    // the renderer mutex, then the deferred calls; nothing once the flag is clear.
    static void TimerProc(RDSound3D *renderer);

    RDSound3D();
    ~RDSound3D() override;

    // Opens the default output (or, in tests, a loopback device) and sets
    // it up, then the mix ring, the thread and the library timer. 0 or -1.
    int32_t Start(const SND_tdstOutputFormat *format, void *window, bool loopback);
    // The device at the output rate with its streaming buffer playing silence. 0 or -1 (nothing kept).
    int32_t OpenDevice(const SND_tdstOutputFormat *format, bool loopback);
    // OpenDevice, asking the driver-busy prompt after each failure: Retry tries again, Cancel or Abort give up.
    int32_t OpenDeviceWithRetry(const SND_tdstOutputFormat *format, bool loopback);
    // Releases the library timer, the streaming buffer and the device.
    void CloseDevice();
    // Logs the streaming buffer's underruns when more came (from the game's frame, which writes the log).
    void ReportUnderruns();
    // Zeroes the whole streaming buffer; 0 when its lock or unlock fails.
    int32_t ClearStreamingBuffer();
    // Streams the mix ahead of the write cursor: 1 normal, 0 when nothing moved or a device call failed.
    int32_t StreamTick();
    // Pulls n 1024-byte chunks of the input into the mix ring.
    void MixChunks(uint32_t chunks);
    std::atomic<int32_t> &Running() { return m_lRunning; }

    int32_t Connect(SoundNode *input) override;
    int32_t Reconnect(SoundNode *input, int32_t connection) override;
    int32_t Disconnect(int32_t connection) override;
    int32_t IsInputFormatAccepted(const SND_tdstOutputFormat *format) override;
    int32_t SetMode(int32_t mode) override;
    int32_t IsModeSupported(int32_t mode) override;
    int32_t GetMode() override;
    int32_t GetVoiceCaps(const uint32_t **pools, int32_t *count) override;
    SND_tdstReal GetLatency() override;
    SND_tdstReal GetBufferDuration() override;
    SND_tdstReal GetSourceBufferDuration() override;
    int32_t GetAudibleVoices() override;
    void SetAudibleVoices(int32_t count) override;
    void CommitFrame() override;
    void SetDistanceDefaults(const RollOffParams *rollOff) override;
    void SetDopplerFactor(SND_tdstReal factor) override;
    void ActivateListener(const SND_tdstListener *listener) override;
    void SetListener(const SND_tdstListener *listener) override;
    void DeactivateListener() override;
    int32_t OnProjectLoaded() override;
    void OnProjectUnloaded() override;
    void SetReverbEffect(int32_t id) override;
    int32_t SetEnvironmentBlock(const void *block, int32_t size) override;
    int32_t PrepareResource(const void *stored, SND_tdstSampleRecord *record) override;
    int32_t FillResourceInfo(const void *stored, SND_tdstSampleRecord *record, uint8_t *data) override;
    void ReleaseResource(SND_tdstSampleRecord *record, int32_t freeData) override;
    RD_tdstPreparation *StartResourcePreparation(const void *stored, SND_tdstSampleRecord *record) override;
    int32_t PollResourcePreparation(RD_tdstPreparation *job) override;
    int32_t SetFormat(const SND_tdstOutputFormat *format) override;

    // Reverb.
    int32_t IsReverbAvailable();
    // Off answers 0 after switching it off, 1 when it was already off.
    int32_t EnableReverb(int32_t on);
    // A project effect record (236 bytes), or null for none.
    void SetReverb(const void *effect);
    // One step of a running transition (from CommitFrame).
    void ReverbTransitionStep();

    // Hardware voices: the attack-to-loop check of the tick.
    void CheckAttackToLoop();
    RD_tdstBufferPair *GetBufferPair(SND_tdstSampleRecord *record, const SoundPlayParams *params);
    void ReturnBufferPair(RD_tdstBufferPair *pair);
    plat::audio::Device *GetDevice() { return m_pDevice.get(); }
    plat::audio::Buffer *GetStreamingBuffer() { return m_pStream.get(); }

    RD_tdstCache m_stCache{};
    int32_t m_lListenerActive = -1;
    SND_tdstListener m_stListener{};
    plat::audio::Vector m_stListenerVelocity{0, 0, 0};
    float m_fMinDistance = 1.0f, m_fMaxDistance = 1.0e9f;
    std::unique_ptr<plat::audio::Device> m_pDevice;
    std::unique_ptr<plat::audio::Buffer> m_pStream;
    // Streaming state: byte positions in the streaming buffer and the mix ring, which share them.
    uint32_t m_ulWritePosition = 0, m_ulLastCursor = 0;
    int32_t m_lLead = 0;
    uint32_t m_ulAdvance = 0, m_ulTicksSinceGrowth = 0;
    float m_fSmoothedAdvance = 0, m_fSmoothedJitter = 0;
    uint32_t m_ulMixPosition = 0, m_ulWrittenPosition = 0;
    uint8_t *m_pMixRing = nullptr;
    void *m_hWindow = nullptr;
    std::mutex m_RendererMutex;
    SoundNode *m_pInput = nullptr;
    uint32_t m_ulFrameBytes = 0;
    int32_t m_lDeviceCreated = 0;
    int32_t m_lReverbEnabled = 0, m_lReverbSupported = 0;
    plat::audio::ReverbProperties m_ReverbDisabledPreset{}, m_lCurrentReverb{}, m_lTargetReverb{},
        m_lTransitingReverb{};
    int32_t m_lFirstTime = 1, m_lTransitionRunning = 0, m_lTransitionRestart = 0;
    SND_tdhTimer m_hTimer = SND_C_InvalidTimer;
    uint32_t m_ulLatencyBytes = 0;
    float m_fBytesPerSecond = 0;
    uint32_t m_ulFrameCounter = 0;
    uint32_t m_ulUnderrunsReported = 0;
    uint32_t m_ulVoicePool = 0;
    RD_tdstVoice *m_pVoiceHead = nullptr, *m_pVoiceTail = nullptr;
    int32_t m_lVoiceCount = 0;

private:
    // Step 1 of a start: frame size, positions and the window.
    void ResetStreaming(const SND_tdstOutputFormat *format, void *window);
    // An opened device made the renderer's: primary format, streaming buffer, reverb. 0 or -1.
    int32_t SetUpDevice(std::unique_ptr<plat::audio::Device> device, const SND_tdstOutputFormat *format);
    // The mix ring, the thread when asked, the library timer. 0 or -1 (the device closed).
    int32_t Run(bool thread);
    // Becomes the current renderer and the manager's.
    static void Finish(RDSound3D *made, RDSound3D **out);
    // Takes a lock by short tries; false once the running flag is clear.
    bool TryLock(bool (*tryEnter)());

    std::atomic<int32_t> m_lRunning{0};
    plat::Thread m_Thread;
    std::mutex m_WakeMutex;
    std::condition_variable m_Wake;

    void ApplyReverb(const plat::audio::ReverbProperties &block, const char *call);
};

// The resource operations of the tool interface's unlocked functions, over the current renderer.
extern const SND_tdstRendererOps RD_gst_RendererOps;

// The current renderer (null without one).
RDSound3D *RD_fn_pGetCurrentRenderer();
void RD_fn_vSetCurrentRenderer(RDSound3D *renderer);

// The reverb block of a project effect record (236 bytes); environment 26.
void RD_fn_vReverbFromEffect(const void *effect, plat::audio::ReverbProperties *block);
// The block between a (ratio 0) and b (ratio 1); a field a pair cannot take
// geometrically (0 or below) is interpolated linearly.
void RD_fn_vInterpolateReverb(const plat::audio::ReverbProperties &a, const plat::audio::ReverbProperties &b,
                              float ratio, plat::audio::ReverbProperties *out);

// The renderer's device, start and stop, its thread and tick, and the
// streaming of the software mix into the device's streaming buffer.
#include "sound/tool/RDrenderer.h"

#include "sound/library/SNDerror.h"
#include "sound/library/SNDgroups.h"
#include "sound/library/SNDmaths.h"
#include "sound/library/SNDplatform.h"
#include "sound/library/SNDthread.h"
#include "sound/tool/RDresult.h"
#include "sound/tool/RDvoices.h"
#include "sound/tool/SNDdeferred.h"
#include "sound/tool/SNDmanager.h"

#include "platform/debug_output.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

using plat::audio::Buffer;
using plat::audio::Device;

namespace {

constexpr uint32_t kChunk = 1024;
constexpr auto kTickPeriod = std::chrono::milliseconds(10);
constexpr auto kLockRetry = std::chrono::milliseconds(1);

// The streaming buffer: 0.4 s rounded down to whole chunks, then up to whole frames.
uint32_t StreamingBytes(const SND_tdstOutputFormat *format) {
    uint32_t frame = uint32_t(format->uw_Channels) * (format->uw_Bits / 8);
    uint32_t perSecond = format->ul_Rate * frame;
    uint32_t bytes = uint32_t(uint64_t(perSecond) * 400 / 1000) / kChunk * kChunk;
    if (bytes % frame) bytes += frame - bytes % frame;
    return bytes;
}

// Constructs and formats a renderer, starts it with start, and makes it current.
template <class Starter> int32_t Make(RDSound3D **out, const SND_tdstOutputFormat *format, Starter start) {
    RD_fn_vSetForceSoftware(0);
    auto *made = new RDSound3D;
    if (!made) return -1;
    if (!made->SetFormat(format) || start(made) != 0) {
        RDSound3D::Stop(&made);
        return -1;
    }
    *out = made;
    return 0;
}

} // namespace

// Creation and the device.

int32_t RDSound3D::Create(RDSound3D **out, const SND_tdstOutputFormat *format, const void *start) {
    int32_t result = Make(out, format, [&](RDSound3D *made) {
        auto *record = static_cast<const SND_tdstInitStruct *>(start);
        return made->Start(format, record ? record->h_Window : nullptr, false);
    });
    if (result == 0) Finish(*out, out);
    return result;
}

int32_t RDSound3D::Adopt(RDSound3D **out, const SND_tdstOutputFormat *format, std::unique_ptr<Device> device) {
    int32_t result = Make(out, format, [&](RDSound3D *made) {
        made->ResetStreaming(format, nullptr);
        if (!device || made->SetUpDevice(std::move(device), format) != 0) return -1;
        return made->Run(false);
    });
    if (result == 0) Finish(*out, out);
    return result;
}

void RDSound3D::Finish(RDSound3D *made, RDSound3D **out) {
    *out = made;
    SND_fn_vSetManagerRendererSnd(made);
    RD_fn_vSetCurrentRenderer(made);
}

void RDSound3D::ResetStreaming(const SND_tdstOutputFormat *format, void *window) {
    m_ulFrameBytes = uint32_t(format->uw_Channels) * format->uw_Bits / 8;
    m_ulWritePosition = m_ulMixPosition = m_ulWrittenPosition = 0;
    m_hWindow = window;
}

int32_t RDSound3D::Start(const SND_tdstOutputFormat *format, void *window, bool loopback) {
    ResetStreaming(format, window);
    if (OpenDeviceWithRetry(format, loopback) != 0) return -1;
    return Run(true);
}

int32_t RDSound3D::Run(bool thread) {
    m_pMixRing = static_cast<uint8_t *>(SND_fn_pvMallocSnd_Real(m_pStream->Size(), nullptr));
    if (!m_pMixRing) return -1;
    std::memset(m_pMixRing, 0, m_pStream->Size());
    if (thread) {
        // Set before the thread starts, so a Stop at any moment finds it and the thread never sets it late.
        m_lRunning = 1;
        if (!m_Thread.Start(ThreadProc, this)) {
            m_lRunning = 0;
            return -1;
        }
    }
    m_hTimer = SND_fn_lCreateTimer();
    return 0;
}

int32_t RDSound3D::OpenDevice(const SND_tdstOutputFormat *format, bool loopback) {
    std::unique_ptr<Device> device;
    if (Device::Open(&device, loopback, format->ul_Rate) != plat::audio::DS_OK) return -1;
    return SetUpDevice(std::move(device), format);
}

int32_t RDSound3D::SetUpDevice(std::unique_ptr<Device> device, const SND_tdstOutputFormat *format) {
    m_pDevice = std::move(device);
    const plat::audio::WaveFormat wave{format->uw_Channels, format->ul_Rate, format->uw_Bits};
    // The device keeps its own rate when it cannot take the format's.
    m_pDevice->SetPrimaryFormat(wave);
    bool ready =
        RD_fn_bCheckResult(m_pDevice->CreateStreamBuffer(wave, StreamingBytes(format), &m_pStream),
                           "m_lpDSObject8->CreateSoundBuffer(&m_lDSSecondBufferDesc, &m_lpDSSecondBuff, NULL)") &&
        ClearStreamingBuffer() &&
        RD_fn_bCheckResult(m_pStream->Play(plat::audio::DSBPLAY_LOOPING), "m_lpDSSecondBuff8->Play(0, 0, DSBPLAY_LOOPING)");
    if (!ready) {
        if (m_pStream) m_pStream->Stop();
        m_pStream.reset();
        m_pDevice.reset();
        return -1;
    }
    // The streaming buffer plays centred: it has no pan control to set.
    RD_fn_bCheckResult(m_pStream->SetVolume(0), "m_lpDSSecondBuff8->SetVolume(0)");
    if (m_pDevice->ReverbSupported()) {
        m_lReverbSupported = 1;
        SetReverb(nullptr);
        m_lFirstTime = 0;
    }
    m_lDeviceCreated = 1;
    return 0;
}

int32_t RDSound3D::OpenDeviceWithRetry(const SND_tdstOutputFormat *format, bool loopback) {
    while (OpenDevice(format, loopback) != 0)
        if (SND_fn_iSoundDriverBusy(nullptr) != 2) return -1;
    return 0;
}

void RDSound3D::CloseDevice() {
    if (m_hTimer != SND_C_InvalidTimer) SND_fn_vDestroyTimer(m_hTimer);
    m_hTimer = SND_C_InvalidTimer;
    if (m_pStream) RD_fn_bCheckResult(m_pStream->Stop(), "m_lpDSSecondBuff8->Stop()");
    m_pStream.reset();
    m_pDevice.reset();
    m_lDeviceCreated = 0;
}

void RDSound3D::ReportUnderruns() {
    const uint32_t underruns = m_pStream ? m_pStream->Underruns() : 0;
    if (underruns == m_ulUnderrunsReported) return;
    // Each is a gap the player heard: a tick came later than the output's queue lasts.
    SND_fn_vLogSnd(SND_fn_szFormatStringSnd("The output ran dry %u times", underruns));
    m_ulUnderrunsReported = underruns;
}

int32_t RDSound3D::ClearStreamingBuffer() {
    void *first = nullptr, *second = nullptr;
    uint32_t firstBytes = 0, secondBytes = 0;
    // No restore and second try on a lost buffer here or in the tick: the
    // audio layer keeps its ring in our memory and never answers "buffer lost".
    if (!RD_fn_bCheckResult(m_pStream->Lock(0, m_pStream->Size(), &first, &firstBytes, &second, &secondBytes),
                            "m_lpDSSecondBuff8->Lock(0, 0, &pvAudioPtr1, &dwAudioBytes1, &pvAudioPtr2, "
                            "&dwAudioBytes2, DSBLOCK_ENTIREBUFFER)"))
        return 0;
    std::memset(first, 0, firstBytes);
    if (second) std::memset(second, 0, secondBytes);
    return RD_fn_bCheckResult(m_pStream->Unlock(), "m_lpDSSecondBuff8->Unlock(pvAudioPtr1, dwAudioBytes1, "
                                                   "pvAudioPtr2, dwAudioBytes2)");
}

// The thread and its end.

void RDSound3D::Stop(RDSound3D **renderer) {
    RDSound3D *gone = *renderer;
    if (!gone) return;
    {
        std::lock_guard hold(gone->m_WakeMutex);
        gone->m_lRunning = 0;
    }
    gone->m_Wake.notify_all();
    gone->m_Thread.Join();
    // Nothing runs them once the thread has ended; they name voices about to go.
    SND_fn_vCancelAllDeferredCallsSnd();
    delete gone;
    *renderer = nullptr;
}

unsigned RDSound3D::ThreadProc(void *argument) {
    auto *renderer = static_cast<RDSound3D *>(argument);
    if (!plat::RaiseThreadPriority()) {
        static std::once_flag logged;
        std::call_once(logged, [] {
            SND_fn_vLogSnd("The renderer thread keeps the normal priority: the system refused a higher one.");
        });
    }
    std::unique_lock hold(renderer->m_WakeMutex);
    while (!renderer->m_Wake.wait_for(hold, kTickPeriod, [renderer] { return !renderer->m_lRunning; })) {
        hold.unlock();
        TimerProc(renderer);
        hold.lock();
    }
    Device::LeaveThread();
    return 0;
}

bool RDSound3D::TryLock(bool (*tryEnter)()) {
    for (;;) {
        if (!m_lRunning) return false;
        if (tryEnter()) return true;
        std::unique_lock hold(m_WakeMutex);
        if (!m_lRunning) return false;
        m_Wake.wait_for(hold, kLockRetry);
    }
}

void RDSound3D::TimerProc(RDSound3D *renderer) {
    if (!renderer || !renderer->TryLock(TryEnterCriticalSectionTool)) return;
    MouchardThreadTool("ToolArch\\Renderers\\RDSound3D\\RDSound3D", __LINE__);
    if (renderer->m_lRunning) {
        std::lock_guard mixing(renderer->m_RendererMutex);
        renderer->CheckAttackToLoop();
        renderer->StreamTick();
    }
    QuitCriticalSectionTool();
    if (!renderer->TryLock(SND_fn_bTryEnterCriticalSectionThreadSnd)) return;
    SND_fn_vRunDeferredCallsSnd();
    SND_fn_vQuitCriticalSectionThreadSnd();
}

// Streaming.

int32_t RDSound3D::StreamTick() {
    uint32_t play = 0, write = 0;
    if (!RD_fn_bCheckResult(m_pStream->GetCurrentPosition(&play, &write),
                            "m_lpDSSecondBuff8->GetCurrentPosition(&dwPlayPos, &dwWritePos)"))
        return 0;
    const uint32_t size = m_pStream->Size();
    const uint32_t gap = (write + size - play) % size; // the part the driver owns
    if (write == m_ulLastCursor) return 0;
    m_ulAdvance = (write + size - m_ulLastCursor) % size;
    m_fSmoothedAdvance =
        m_fSmoothedAdvance == 0 ? float(m_ulAdvance) : float(m_ulAdvance) * 0.02f + m_fSmoothedAdvance * 0.98f;
    float deviation = std::fabs(float(int64_t(m_ulAdvance) - int64_t(m_fSmoothedAdvance)));
    m_fSmoothedJitter = m_fSmoothedJitter == 0 ? deviation : deviation * 0.02f + m_fSmoothedJitter * 0.98f;
    ++m_ulTicksSinceGrowth;
    // The driver passed the write position when it lies in (last cursor,
    // write], taken around the ring when the cursor wrapped. A stall longer
    // than the whole ring leaves no trace in the positions and goes unseen.
    const uint32_t last = m_ulLastCursor, at = m_ulWritePosition;
    const bool lag = last < write ? (last < at && at <= write) : (at > last || at <= write);
    m_ulLastCursor = write;
    const float need = m_fSmoothedAdvance * 3 + m_fSmoothedJitter * 5;
    if (float(m_lLead) < need) m_lLead = int32_t(need);
    if (m_lLead < int32_t(m_ulAdvance)) {
        m_lLead = int32_t(m_ulAdvance);
        m_ulTicksSinceGrowth = 0;
    }
    // The shrink comes before the floor, so the lead never drops under 75 ms.
    if (m_ulTicksSinceGrowth > 1000) {
        if (float(m_lLead) > need) m_lLead = int32_t(need);
        m_ulTicksSinceGrowth = 0;
    }
    m_lLead = std::max(m_lLead, int32_t(m_fBytesPerSecond * 0.075f));
    m_lLead = std::min(m_lLead, int32_t(size - gap));
    uint32_t ahead = 0;
    if (lag) {
        char line[96];
        std::snprintf(line, sizeof line, "Lag in RDSound3D tool buffer Driver:%d, Renderer:%d\n", int(m_ulAdvance),
                      int(m_lLead));
        plat::DebugOutput(line);
        const uint32_t restart = (write - write % kChunk) % size;
        m_ulWritePosition = m_ulMixPosition = m_ulWrittenPosition = m_ulLastCursor = restart;
    } else {
        ahead = (m_ulWrittenPosition + size - write) % size;
    }
    if (m_lLead < int32_t(ahead)) return 1;
    uint32_t chunks = std::max<uint32_t>((uint32_t(m_lLead) - ahead) / kChunk, 1);
    const int64_t room = int64_t(size) - ahead - gap;
    if (int64_t(chunks) * kChunk > room) chunks = room > 0 ? uint32_t(room) / kChunk : 0;
    if (!chunks) return 1;
    const uint32_t bytes = chunks * kChunk;
    MixChunks(chunks);
    void *first = nullptr, *second = nullptr;
    uint32_t firstBytes = 0, secondBytes = 0;
    // A lock that fails ends this tick; the layer never loses the buffer (see ClearStreamingBuffer).
    if (!RD_fn_bCheckResult(m_pStream->Lock(m_ulWritePosition, bytes, &first, &firstBytes, &second, &secondBytes),
                            "m_lpDSSecondBuff8->Lock(dwWritePos, dwBytes, &pvAudioPtr1, &dwAudioBytes1, "
                            "&pvAudioPtr2, &dwAudioBytes2, 0)"))
        return 0;
    std::memcpy(first, m_pMixRing + m_ulWritePosition, firstBytes);
    if (second && secondBytes) std::memcpy(second, m_pMixRing, secondBytes);
    m_ulWritePosition = m_ulWrittenPosition = (m_ulWritePosition + bytes) % size;
    m_ulLatencyBytes = (m_ulMixPosition + size - play) % size;
    return RD_fn_bCheckResult(m_pStream->Unlock(), "m_lpDSSecondBuff8->Unlock(pvAudioPtr1, dwAudioBytes1, "
                                                   "pvAudioPtr2, dwAudioBytes2)");
}

void RDSound3D::MixChunks(uint32_t chunks) {
    const uint32_t size = m_pStream->Size();
    for (; chunks; --chunks) {
        uint8_t *chunk = m_pMixRing + m_ulMixPosition;
        SND_tdstRequest request{kChunk / m_ulFrameBytes, chunk};
        uint32_t produced = 0;
        int32_t result = m_pInput ? m_pInput->GetData(&request, &produced, this) : SND_C_DataEnded;
        switch (result) {
        case SND_C_DataPaused:
        case SND_C_DataEnded:
        case SND_C_DataLast:
        case SND_C_DataNotReady: {
            uint32_t filled = std::min(produced * m_ulFrameBytes, kChunk);
            std::memset(chunk + filled, 0, kChunk - filled);
            break;
        }
        default: break; // the input wrote the chunk as it is
        }
        m_ulMixPosition = (m_ulMixPosition + kChunk) % size;
    }
}

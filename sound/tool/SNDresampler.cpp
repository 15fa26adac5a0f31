// The resampler: reads enough input frames for the request, keeps the last
// two as history so the next pull continues between them, and runs the
// cheapest kernel the step allows. Source counts and positions are 64-bit: a
// step near 16.0 times a long request passes 2^31.
#include "sound/tool/SNDchainnodes.h"
#include "sound/tool/SNDkernels.h"

#include <algorithm>
#include <cstring>

// Changes the rate of 16-bit sound by stepping through the input in units of 1/4096 frame. GetData
// works out how many input frames a request needs, puts the kept history in front of the newly
// pulled ones in the work buffer, and lets Produce write the output. The fraction and the history
// carry the position from one pull to the next, so they must be changed together.
SoundResampler::~SoundResampler() {
    void *work = m_pWork;
    SND_fn_vFreeBufferSnd(work, m_ulWorkCapacity);
}

void SoundResampler::Reset() {
    SoundNode::Reset();
    ClearHistory();
    m_ulFraction = 0;
}

int32_t SoundResampler::GetStep() { return m_lStep; }
uint32_t SoundResampler::GetFraction() { return m_ulFraction; }
void SoundResampler::ClearHistory() { m_lPrime = 1; }

void SoundResampler::KeepHistory(const int16_t *frames, uint32_t count) {
    size_t bytes = size_t(m_lChannels) * 2;
    if (count >= 2) {
        std::memcpy(m_aHistory[0], frames + (count - 2) * uint32_t(m_lChannels), bytes);
        std::memcpy(m_aHistory[1], frames + (count - 1) * uint32_t(m_lChannels), bytes);
    } else if (count == 1) {
        std::memcpy(m_aHistory[0], m_aHistory[1], bytes);
        std::memcpy(m_aHistory[1], frames, bytes);
    }
    m_lPrime = 0;
}

uint32_t SoundResampler::Produce(uint32_t frames, int16_t *out) {
    uint64_t end;
    uint32_t step = uint32_t(m_lStep);
    // With no fraction and a whole step, each output frame falls exactly on an input frame, so
    // nothing has to be interpolated.
    if (m_ulFraction == 0 && step % 4096 == 0 && m_lFastPath)
        end = SND_fn_ullResampleIntegerStep(m_pWork, m_lChannels, 0, step, out, frames);
    else if ((step == 2048 || step == 1024) && m_lFastPath && !m_lNearest)
        end = SND_fn_ullResampleFast(m_pWork, m_lChannels, m_ulFraction, step, out, frames);
    else
        end = SND_fn_ullResampleInterpolate(m_pWork, m_lChannels, m_ulFraction, step, out, frames, m_lNearest != 0);
    // Only the part below one frame is kept; the whole frames are accounted for by the history.
    m_ulFraction = uint32_t(end & 4095);
    return frames;
}

int32_t SoundResampler::GetData(const SND_tdstRequest *request, uint32_t *frames, void *caller) {
    *frames = 0;
    if (m_lState == SND_C_NodeEnded || m_lState == SND_C_NodePaused) return m_lState;
    if (!m_pInput || m_lStep <= 0) return SND_C_DataError;
    if (m_lStep == 4096) {
        // Frames passed straight through are not recorded, so the old history must not be used
        // when the step changes later.
        m_lPrime = 1;
        return m_pInput->GetData(request, frames, caller);
    }
    uint32_t n = request->ul_Count;
    // Counts the frames up to the position after the last output, plus a neighbour if that lies
    // between two. Step 2048, 100 frames, fraction 0: (204799 >> 12) + 2 = 51, frames 0 to 50.
    int64_t needed = ((int64_t(m_lStep) * n + m_ulFraction - 1) >> 12) + 2;
    uint32_t channels = uint32_t(m_lChannels);
    void *work = m_pWork;
    // At two 16-bit channels a frame takes 4 bytes, so this limit keeps the byte count below 2^31.
    if (needed > INT32_MAX / 4 || !SND_fn_bGrowBufferSnd(work, m_ulWorkCapacity, uint64_t(needed) * channels * 2))
        return SND_C_DataError;
    m_pWork = static_cast<int16_t *>(work);
    uint32_t c = uint32_t(needed), history = 0;
    if (!m_lPrime) {
        // A fraction means the position lies between the two kept frames, so both are needed;
        // without one it is exactly on the newer.
        if (m_ulFraction != 0) std::memcpy(m_pWork, m_aHistory[0], channels * 2), history = 1;
        std::memcpy(m_pWork + history * channels, m_aHistory[1], channels * 2);
        ++history;
    }
    // With a small step the history alone can cover the request, and then the input isn't pulled
    // at all.
    uint32_t asked = c > history ? c - history : 0, got = 0;
    SND_tdstRequest pull{asked, m_pWork + history * channels};
    int32_t code = asked ? m_pInput->GetData(&pull, &got, caller) : SND_C_Data;
    if (got > asked) got = asked;
    bool full = got == asked && (code == SND_C_Data || code == SND_C_DataNearEnd || code == SND_C_DataLast);
    if (full) {
        KeepHistory(m_pWork, c);
        *frames = Produce(n, static_cast<int16_t *>(request->p_Buffer));
        return code;
    }
    if (code != SND_C_Data && code != SND_C_DataNearEnd && code != SND_C_DataPaused && code != SND_C_DataEnded &&
        code != SND_C_DataLast && code != SND_C_DataNotReady) {
        *frames = got;
        return code;
    }
    // Nothing arrived, so the history and the fraction stay as they are for the next pull.
    if (got == 0) return code;
    // Step 2048, fraction 0 and 30 frames give 60, less one is 59: the last output then falls on
    // frame 29, not on 29.5.
    int64_t shorter = (int64_t(got) * 4096 - m_ulFraction) / m_lStep;
    if (shorter > 0) --shorter;
    // A source that filled the pull but ended or paused gives frames for more than was asked: never past the pull.
    shorter = std::clamp<int64_t>(shorter, 0, n);
    KeepHistory(m_pWork, got);
    *frames = Produce(uint32_t(shorter), static_cast<int16_t *>(request->p_Buffer));
    return code;
}

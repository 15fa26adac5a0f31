// The gain, fade, silence and output nodes of a voice chain.
#include "sound/tool/SNDchainnodes.h"

#include "sound/tool/SNDkernels.h"

#include <algorithm>
#include <cstring>

namespace {

// A true result means the caller returns m_lState directly as its data code, with no frames. On
// false the frame count is left unset, so the caller has to write it.
bool Stopped(const SoundNode *node, uint32_t *frames) {
    if (node->m_lState != SND_C_NodeEnded && node->m_lState != SND_C_NodePaused) return false;
    *frames = 0;
    return true;
}

// Seconds x rate, in frames.
int64_t SecondsToFrames(SND_tdstReal seconds, uint32_t rate) { return (int64_t(seconds) * rate) >> 16; }

} // namespace

// Gain node.

int32_t SoundGainNode::IsInputFormatAccepted(const SND_tdstOutputFormat *format) {
    // Mono is taken whatever the output's channel count, since GetData can spread it over both
    // sides. Stereo into a mono node is refused, as nothing here mixes down.
    return format->ul_Tag == m_stFormat.ul_Tag && format->uw_Bits == m_stFormat.uw_Bits &&
           format->ul_Rate == m_stFormat.ul_Rate &&
           (format->uw_Channels == m_stFormat.uw_Channels || format->uw_Channels == 1);
}

// The input must already have its format: the channel count read here sizes the work buffer and
// picks the mixing case in GetData.
int32_t SoundGainNode::Connect(SoundNode *input) {
    if (SoundSingleInputNode::Connect(input) == -1) return -1;
    SND_tdstOutputFormat format;
    input->ReadFormat(&format);
    m_lInputChannels = format.uw_Channels;
    m_ulInputFrameBytes = uint32_t(m_lInputChannels) * 2;
    return 0;
}

int32_t SoundGainNode::SetFormat(const SND_tdstOutputFormat *format) {
    if (!SoundNode::SetFormat(format)) return 0;
    // Once an input is connected its own channel count stands, and a new output format must not
    // replace it.
    if (!m_pInput) {
        m_lInputChannels = format->uw_Channels;
        m_ulInputFrameBytes = uint32_t(format->uw_Channels) * 2;
    }
    return 1;
}

SoundGainNode::~SoundGainNode() {
    void *work = m_pWork;
    SND_fn_vFreeBufferSnd(work, m_ulWorkCapacity);
}

// A fade node above calls this before each of its pulls, so a level set here directly lasts only
// until the next one.
void SoundGainNode::SetVolume(SND_tdstReal level) {
    m_rVolume = SND_fn_rDbToAmplitudeSnd(level);
    UpdateEffectiveGains();
}

void SoundGainNode::SetPosition(SND_tdstReal seconds) {
    if (m_pInput) m_pInput->SetPosition(seconds);
}

SND_tdstReal SoundGainNode::GetPosition() { return m_pInput ? m_pInput->GetPosition() : SND_C_PositionUnknown; }

void SoundGainNode::SetGains(SND_tdstReal left, SND_tdstReal right) {
    m_rLeft = left;
    m_rRight = right;
    UpdateEffectiveGains();
}

void SoundGainNode::GetGains(SND_tdstReal *left, SND_tdstReal *right) {
    *left = m_rLeft;
    *right = m_rRight;
}

void SoundGainNode::GetEffectiveGains(SND_tdstReal *left, SND_tdstReal *right) {
    *left = m_rEffectiveLeft;
    *right = m_rEffectiveRight;
}

void SoundGainNode::UpdateEffectiveGains() {
    // At unit volume the multiplication is skipped and the side gains pass through exactly.
    bool unit = m_rVolume == SND_C_One;
    m_rEffectiveLeft = unit ? m_rLeft : SND_fn_rMulRealRealSnd(m_rVolume, m_rLeft);
    m_rEffectiveRight = unit ? m_rRight : SND_fn_rMulRealRealSnd(m_rVolume, m_rRight);
    // Dividing by 4 turns 16.16 into 2.14: 65536 becomes 16384, and half gain, 32768, becomes
    // 8192.
    m_lLeftQ14 = m_rEffectiveLeft / 4;
    m_lRightQ14 = m_rEffectiveRight / 4;
}

int32_t SoundGainNode::GetData(const SND_tdstRequest *request, uint32_t *frames, void *caller) {
    if (Stopped(this, frames)) return m_lState;
    *frames = 0;
    if (!m_pInput) return SND_C_DataError;
    UpdateEffectiveGains();
    void *work = m_pWork;
    // The size is worked out in 64 bits so that a large request cannot wrap. Growth may move the
    // buffer, hence the copy back into m_pWork.
    if (!SND_fn_bGrowBufferSnd(work, m_ulWorkCapacity, uint64_t(request->ul_Count) * m_ulInputFrameBytes))
        return SND_C_DataError;
    m_pWork = static_cast<int16_t *>(work);
    SND_tdstRequest pull{request->ul_Count, m_pWork};
    uint32_t got = 0;
    int32_t code = m_pInput->GetData(&pull, &got, caller);
    // The frames that came with the last code are still scaled and delivered below; it is the next
    // pull that finds the node ended.
    if (code == SND_C_DataLast || code == SND_C_DataEnded) m_lState = SND_C_NodeEnded;
    if (got > request->ul_Count) got = request->ul_Count;
    auto *out = static_cast<int16_t *>(request->p_Buffer);
    bool unit = m_lLeftQ14 == 16384 && m_lRightQ14 == 16384;
    if (m_stFormat.uw_Channels == 2 && m_lInputChannels == 1) {
        if (unit) {
            for (uint32_t i = 0; i < got; ++i) out[2 * i] = out[2 * i + 1] = m_pWork[i];
        } else {
            SND_fn_vGainMonoToStereo(out, m_pWork, got, m_lLeftQ14, m_lRightQ14);
        }
    } else if (unit) {
        // Input and output have the same channel count on this path, so the input's frame size
        // fits both buffers.
        std::memcpy(out, m_pWork, size_t(got) * m_ulInputFrameBytes);
    } else if (m_lInputChannels == 2) {
        SND_fn_vGainStereo(out, m_pWork, got, m_lLeftQ14, m_lRightQ14);
    } else {
        // Mono output uses the left gain only. The shifts divide by 16384 but leave the low two
        // bits zero: 1001 at half gain is 8200192, which gives 125 and then 500.
        for (uint32_t i = 0; i < got; ++i) out[i] = int16_t(((int32_t(m_pWork[i]) * m_lLeftQ14) >> 16) << 2);
    }
    *frames = got;
    return code;
}

// Fade node.

SoundFadeNode *SoundFadeNode::Create(const SND_tdstOutputFormat *format) {
    auto *node = new SoundFadeNode;
    if (node && !node->SetFormat(format)) SND_fn_vReleaseNode(node);
    return node;
}

// Samples pass through unread: the input writes straight into the caller's buffer, and the fade
// acts only through the input's SetVolume.
int32_t SoundFadeNode::IsInputFormatAccepted(const SND_tdstOutputFormat *) { return 1; }

// The offset is added to the faded level at each pull, so it shifts a running fade without
// disturbing its curve.
void SoundFadeNode::SetVolume(SND_tdstReal offset) { m_rOffset = offset; }

void SoundFadeNode::StartFade(SND_tdstReal duration, int32_t curve, SND_tdstReal target) {
    // With no duration the level jumps to the target at the next pull.
    if (duration == 0) {
        m_lFading = 0;
        m_rTarget = target;
        return;
    }
    m_lCurve = curve;
    m_rDuration = duration;
    // A fade begun during another starts from the level last applied, which avoids a jump; at rest
    // the level is the old target. This has to be read before m_rTarget is replaced.
    m_rStart = m_lFading ? m_rCurrent : m_rTarget;
    int64_t frames = SecondsToFrames(duration, m_stFormat.ul_Rate);
    m_lFramesRemaining = int32_t(frames > INT32_MAX ? INT32_MAX : frames);
    m_rTarget = target;
    m_lFading = 1;
}

void SoundFadeNode::SetLevel(SND_tdstReal level) {
    m_rTarget = level;
    m_lFading = 0;
}

void SoundFadeNode::GetFadeState(SND_tdstFadeState *state) const {
    *state = {m_lFramesRemaining, m_rTarget, m_lFading, m_rCurrent};
}

void SoundFadeNode::SetFadeState(const SND_tdstFadeState *state) {
    m_lFramesRemaining = state->l_FramesRemaining;
    m_rTarget = state->r_Target;
    m_lFading = state->l_Fading;
    m_rCurrent = state->r_Current;
}

int32_t SoundFadeNode::GetData(const SND_tdstRequest *request, uint32_t *frames, void *caller) {
    if (Stopped(this, frames)) return m_lState;
    *frames = 0;
    if (!m_pInput) return SND_C_DataError;
    // One level is worked out per pull and holds for the whole request, so the request size sets
    // how fine the fade's steps are.
    SND_tdstReal level = m_rTarget;
    if (m_lFading) {
        // The position is the elapsed share in 16.16. With 6000 of 24000 frames remaining, the
        // quotient is 16384 and the position 49152, or 0.75. A duration too short for one frame
        // goes straight to the target.
        int64_t total = SecondsToFrames(m_rDuration, m_stFormat.ul_Rate);
        SND_tdstReal position =
            total > 0 ? SND_tdstReal(SND_C_One - (int64_t(m_lFramesRemaining) << 16) / total) : SND_C_One;
        // The ends are the start and the target exactly, whatever the curve's rounding.
        level = position <= 0           ? m_rStart
                : position >= SND_C_One ? m_rTarget
                                        : SND_fn_rFadeVolumeSnd(position, m_lCurve, m_rStart, m_rTarget);
        m_rCurrent = level;
        m_lFramesRemaining -= int32_t(request->ul_Count);
        // Exactly 0 remaining keeps the fade on for one more pull, which then computes the target
        // itself. After that m_rTarget alone gives the level.
        if (m_lFramesRemaining < 0) m_lFading = 0;
    }
    // The level must reach the input before the pull, because the input scales this very block
    // with it.
    m_pInput->SetVolume(SND_fn_rAddVolumeSnd(level, m_rOffset));
    int32_t code = m_pInput->GetData(request, frames, caller);
    if (code == SND_C_DataLast || code == SND_C_DataEnded) m_lState = SND_C_NodeEnded;
    return code;
}

// Silence node.

SoundSilenceNode *SoundSilenceNode::Create(const SND_tdstOutputFormat *format, uint32_t frames, uint32_t rate) {
    // A rate of 0 is refused here because the duration below is divided by it.
    if (frames == 0 || rate == 0) return nullptr;
    auto *node = new SoundSilenceNode;
    if (!node) return nullptr;
    if (!node->SetFormat(format)) {
        SND_fn_vReleaseNode(node);
        return nullptr;
    }
    // The length is kept as 16.16 seconds, not frames, so the given rate may differ from the
    // format's: 24000 frames at 48000 are 32768. Longer lengths are capped at the largest 32-bit
    // value.
    node->m_rDuration = SND_tdstReal(std::min<int64_t>((int64_t(frames) << 16) / rate, INT32_MAX));
    return node;
}

int32_t SoundSilenceNode::IsInputFormatAccepted(const SND_tdstOutputFormat *) { return 0; }
void SoundSilenceNode::SetPositionBytes(int32_t) {}
int32_t SoundSilenceNode::GetPositionBytes() { return SND_C_PositionUnknown; }
int32_t SoundSilenceNode::GetBytes(const SND_tdstRequest *, uint32_t *count, void *) {
    *count = 0;
    return SND_C_DataError;
}
int32_t SoundSilenceNode::Open(const SoundPartDesc *) { return 0; }
int32_t SoundSilenceNode::Bind(const SoundPartDesc *, SND_tdstResourceHeader *) { return 0; }

// The near-end mark is left alone, so moving back does not bring a second notice; Reset is what
// clears it.
void SoundSilenceNode::SetPosition(SND_tdstReal seconds) { m_rElapsed = seconds; }

SND_tdstReal SoundSilenceNode::GetPosition() { return m_lState == SND_C_NodeEnded ? SND_C_PositionEnded : m_rElapsed; }

void SoundSilenceNode::Reset() {
    SoundNode::Reset();
    m_rElapsed = 0;
    m_lNearEndGiven = 0;
}

void SoundSilenceNode::Start() {
    if (m_lState != SND_C_NodeEnded) m_lState = SND_C_NodePaused;
}

void SoundSilenceNode::Stop() {
    if (m_lState != SND_C_NodeEnded) m_lState = SND_C_NodeRunning;
}

void SoundSilenceNode::StartCountdown(SND_tdstReal seconds) {
    m_rCountdown = seconds;
    m_lCountdown = 1;
}

void SoundSilenceNode::StopCountdown() { m_lCountdown = 0; }

// Nothing is written to the request's buffer. The silence codes and the frame count are the whole
// answer.
int32_t SoundSilenceNode::GetData(const SND_tdstRequest *request, uint32_t *frames, void *) {
    if (Stopped(this, frames)) return m_lState;
    uint32_t rate = m_stFormat.ul_Rate;
    // The time of this request in 16.16 seconds, rounded down: 480 frames at 48000 give 655.
    int64_t t = rate ? (int64_t(request->ul_Count) << 16) / rate : 0;
    // A request that ends exactly on the duration is still plain silence, and the end comes with
    // the next pull. With 136 units left at 48000, the last pull reports 99 frames.
    if (m_rElapsed + t > m_rDuration) {
        int64_t left = SecondsToFrames(m_rDuration - m_rElapsed, rate);
        *frames = uint32_t(left < 0 ? 0 : left);
        m_lState = SND_C_NodeEnded;
        m_rElapsed = SND_C_PositionEnded;
        return SND_C_DataSilenceEnded;
    }
    m_rElapsed += SND_tdstReal(t);
    if (m_lCountdown) {
        m_rCountdown -= SND_tdstReal(t);
        if (m_rCountdown < 1) m_lCountdown = 0;
    }
    *frames = request->ul_Count;
    // The notice is given once. A silence shorter than m_rNearEnd gives it on its first pull,
    // unless that pull already ends it.
    if (!m_lNearEndGiven && m_rDuration - m_rElapsed < m_rNearEnd) {
        m_lNearEndGiven = 1;
        return SND_C_DataSilenceNearEnd;
    }
    return SND_C_DataSilence;
}

// Output node.

int32_t SoundOutputNode::IsInputFormatAccepted(const SND_tdstOutputFormat *format) {
    // The input writes directly into the output buffer, so its format must match with nothing left
    // to convert.
    return format->ul_Tag == SND_C_FormatPcm && format->uw_Bits == 16 &&
           format->uw_Channels == m_stFormat.uw_Channels && format->ul_Rate == m_stFormat.ul_Rate;
}

int64_t SoundOutputNode::LatencyFrames() const {
    return m_lNoLatency ? 0 : SecondsToFrames(m_rLatency, m_stFormat.ul_Rate);
}

int32_t SoundOutputNode::Connect(SoundNode *input) {
    if (SoundSingleInputNode::Connect(input) == -1) return -1;
    // This countdown matters only while m_lStarting is set; GetData takes the delivered frames off
    // it.
    m_llLatencyCountdown = LatencyFrames();
    return 0;
}

int32_t SoundOutputNode::SetFormat(const SND_tdstOutputFormat *format) {
    if (!SoundNode::SetFormat(format)) return 0;
    m_ulFrameBytes = uint32_t(format->uw_Channels) * 2;
    return 1;
}

SND_tdstReal SoundOutputNode::GetPosition() {
    if (m_lNoLatency || m_stFormat.ul_Rate == 0) return SND_C_PositionUnknown;
    // Played frames become 16.16 seconds: 72000 at 48000 give 98304, or 1.5 s.
    return SND_tdstReal((m_llPlayed << 16) / m_stFormat.ul_Rate);
}

void SoundOutputNode::Reset() {
    SoundNode::Reset();
    m_pInput = nullptr;
    m_lInputCount = 0;
}

void SoundOutputNode::SetCallback(int32_t which, SND_tdpfn_OutputCallback callback, void *context) {
    // The number indexes the two four-entry arrays, so anything outside them is ignored.
    if (which < SND_C_OutputEndOfData || which > SND_C_OutputSwitchHeard) return;
    m_apCallbacks[which] = callback;
    m_apContexts[which] = context;
}

// Calling this again before the transition fires restarts the count from zero.
void SoundOutputNode::SetTransition(SND_tdstReal seconds, int32_t value) {
    m_stTransition.l_Armed = 1;
    m_stTransition.ll_Counted = 0;
    m_stTransition.ll_Length = SecondsToFrames(seconds, m_stFormat.ul_Rate);
    m_stTransition.l_Value = value;
}

void SoundOutputNode::Notify(int32_t which, int32_t value) {
    if (m_apCallbacks[which]) m_apCallbacks[which](m_apContexts[which], value);
}

int32_t SoundOutputNode::GetData(const SND_tdstRequest *request, uint32_t *frames, void *caller) {
    if (Stopped(this, frames)) return m_lState;
    uint32_t n = request->ul_Count, got = 0;
    // This value stands when the loop is not entered, as when the input is missing or has already
    // ended.
    int32_t code = SND_C_DataEnded;
    auto *out = static_cast<uint8_t *>(request->p_Buffer);
    // A pull that comes back short is followed by another into the rest of the buffer, so the next
    // part can join the previous one without a gap.
    while (m_pInput && !m_lInputEnded && got < n) {
        SND_tdstRequest pull{n - got, out + size_t(got) * m_ulFrameBytes};
        uint32_t part = 0;
        code = m_pInput->GetData(&pull, &part, caller);
        got += part < pull.ul_Count ? part : pull.ul_Count;
        if (code == SND_C_DataEnded) {
            m_lInputEnded = 1;
            // While a switch is still counting down the node stays alive, and the countdown below
            // ends it once the latency has passed.
            if (!m_lSwitching) m_lState = SND_C_NodeEnded;
        } else if (code == SND_C_DataLast || code == SND_C_DataSilenceEnded) {
            // The end of data is told at once, while the listener still hears the old part. The
            // countdown measures the latency until the switch itself is heard.
            Notify(SND_C_OutputEndOfData, 0);
            m_lSwitching = 1;
            m_llSwitchCountdown = LatencyFrames();
        } else if (code == SND_C_DataNearEnd || code == SND_C_DataSilenceNearEnd) {
            // Without latency the switch counts as heard now, and it must be told before the
            // near-end of the part that follows it.
            if (m_lNoLatency) {
                if (m_lSwitching) {
                    m_lSwitching = 0;
                    Notify(SND_C_OutputSwitchHeard, 0);
                }
                Notify(SND_C_OutputNearEnd, 0);
            } else if (m_lSwitching) {
                // This near-end belongs to the next part, which is not audible yet. It is held
                // until the switch is heard, and the caller sees ordinary data instead.
                m_lDelayedNearEnd = 1;
                code = SND_C_Data;
            } else {
                Notify(SND_C_OutputNearEnd, 0);
            }
        }
        if (code == SND_C_DataError || code == SND_C_DataNotReady) break;
    }
    if (m_lStarting) {
        // Played time starts only when the latency is used up, and the overshoot counts as played:
        // with 960 frames of latency, two pulls of 700 leave -440, so 440 have been heard.
        m_llLatencyCountdown -= got;
        if (m_llLatencyCountdown <= 0) {
            m_lStarting = 0;
            m_llPlayed = -m_llLatencyCountdown;
        }
    } else if (m_lSwitching) {
        // The whole request is taken off, not just the frames received, because the old part's
        // tail keeps playing even when the input gives nothing.
        m_llSwitchCountdown -= n;
        if (m_llSwitchCountdown > 0) {
            m_llPlayed += n;
        } else {
            Notify(SND_C_OutputSwitchHeard, 0);
            if (m_lDelayedNearEnd) {
                m_lDelayedNearEnd = 0;
                Notify(SND_C_OutputNearEnd, 0);
            }
            // With nothing left to pull, the node ends here, after the tail has been heard.
            if (m_lInputEnded || !m_pInput) m_lState = SND_C_NodeEnded;
            m_lSwitching = 0;
            // The position restarts for the new part from the overshoot: 480 left less a pull of
            // 700 gives 220.
            m_llPlayed = -m_llSwitchCountdown;
        }
    } else {
        m_llPlayed += got;
    }
    if (m_stTransition.l_Armed) {
        m_stTransition.ll_Counted += n;
        // A missing input fires the transition early. The node then goes back to its starting
        // state, so the latency is counted again before the position moves.
        if (m_stTransition.ll_Counted >= m_stTransition.ll_Length || !m_pInput) {
            Notify(SND_C_OutputTransition, int32_t(m_stTransition.ll_Length));
            m_stTransition.l_Armed = 0;
            m_lSwitching = 0;
            m_lInputEnded = 0;
            m_llPlayed = 0;
            m_llLatencyCountdown = LatencyFrames();
            m_lStarting = 1;
        }
    }
    *frames = got;
    // The end is hidden as "not ready" while a switch is pending, so that the caller can keep
    // pulling until the countdown finishes.
    return code == SND_C_DataEnded && m_lSwitching ? SND_C_DataNotReady : code;
}

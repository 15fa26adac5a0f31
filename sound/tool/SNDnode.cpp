// The node bases of the mixing graph: the operations every node answers, the
// leaf base of the readers and the pitch base of the resamplers.
#include "sound/tool/SNDnode.h"

#include "sound/library/SNDerror.h"
#include "sound/library/SNDplatform.h"

#include <algorithm>
#include <cstring>

// Gives the graph's nodes their shared behaviour: library memory, format checks, growable buffers,
// the run state, the single input link and the pitch arithmetic. The pull defaults answer an
// error, so a node that delivers data overrides GetBytes or GetData. A pitch node needs its format
// before Connect, which derives the rate ratio from both formats; the step is then recomputed from
// ratio and pitch by whichever of Connect and SetDynamicPitch runs last.
void *SoundAllocated::operator new(std::size_t size) noexcept {
    return SND_fn_pvMallocSnd_Real(uint32_t(size), nullptr);
}
void SoundAllocated::operator delete(void *block) noexcept { SND_fn_vFreeSnd(block); }

bool SND_fn_bIsPcmFormatValid(const SND_tdstOutputFormat *format) {
    return format && format->ul_Tag != 0 && format->uw_Bits == 16 &&
           (format->uw_Channels == 1 || format->uw_Channels == 2);
}

// The old contents are not copied when the block grows, so callers must refill it and drop any
// pointer into it.
bool SND_fn_bGrowBufferSnd(void *&block, uint32_t &capacity, uint64_t size) {
    if (size <= capacity && block) return true;
    // The limit of about 2 GB keeps the casts to 32 bits below exact.
    if (size > UINT32_MAX / 2) return false;
    void *grown = SND_fn_pvMallocSndAligned(uint32_t(size), 8);
    if (!grown) return false;
    SND_fn_vFreeSndAligned(block, 8);
    block = grown;
    capacity = uint32_t(size);
    return true;
}

void SND_fn_vFreeBufferSnd(void *&block, uint32_t &capacity) {
    SND_fn_vFreeSndAligned(block, 8);
    block = nullptr;
    capacity = 0;
}

const char *SND_fn_szResourceFileName(const SND_tdstResourceHeader *resource) {
    const SoundPartDesc *part = nullptr;
    if (resource && resource->l_Kind == TYPE_SAMPLE)
        part = &reinterpret_cast<const SND_tdstSampleRecord *>(resource)->st_Part;
    else if (resource && resource->l_Kind == TYPE_MULTITRACK)
        part = &reinterpret_cast<const SND_tdstMultiTrackRecord *>(resource)->st_Part;
    // The name and the data pointer share their place: only a streamed part has a name.
    if (!part || !part->l_Streamed) return "unknown";
    // The stored name need not end inside its 37 characters.
    static thread_local char name[sizeof part->sz_FileName + 1];
    // The buffer is reused by each call on the same thread, so a name must be used or copied
    // before the next one is asked for.
    std::memcpy(name, part->sz_FileName, sizeof part->sz_FileName);
    name[sizeof part->sz_FileName] = 0;
    return name;
}

SoundNode::SoundNode() = default;
SoundNode::~SoundNode() = default;

int32_t SoundNode::IsFormatValid(const SND_tdstOutputFormat *format) { return SND_fn_bIsPcmFormatValid(format); }

int32_t SoundNode::SetFormat(const SND_tdstOutputFormat *format) {
    if (!IsFormatValid(format)) return 0;
    m_stFormat = *format;
    return 1;
}

void SoundNode::SetVolume(SND_tdstReal) {}
void SoundNode::SetPositionBytes(int32_t) {}
int32_t SoundNode::GetPositionBytes() { return SND_C_PositionUnknown; }
void SoundNode::SetPosition(SND_tdstReal) {}
SND_tdstReal SoundNode::GetPosition() { return SND_C_PositionUnknown; }
int32_t SoundNode::Unnamed() { return 0; }
int32_t SoundNode::HasEnded() { return m_lState == SND_C_NodeEnded; }
int32_t SoundNode::GetBytes(const SND_tdstRequest *, uint32_t *, void *) { return SND_C_DataError; }
int32_t SoundNode::GetData(const SND_tdstRequest *, uint32_t *, void *) { return SND_C_DataError; }
// Restarts an ended node too, which Resume does not.
void SoundNode::Reset() { m_lState = SND_C_NodeRunning; }

int32_t SoundNode::Pause() {
    int32_t previous = m_lState;
    // An ended node stays ended; only a running one is paused.
    if (m_lState == SND_C_NodeRunning) m_lState = SND_C_NodePaused;
    return previous;
}

void SoundNode::Resume() {
    if (m_lState == SND_C_NodePaused) m_lState = SND_C_NodeRunning;
}

void SoundNode::ReadFormat(SND_tdstOutputFormat *format) const { *format = m_stFormat; }

// The failure answers differ: Connect gives -1, because 0 is a valid connection number, while
// Reconnect and Disconnect give 0.
int32_t SoundLeafNode::Connect(SoundNode *) { return -1; }
int32_t SoundLeafNode::Reconnect(SoundNode *, int32_t) { return 0; }
int32_t SoundLeafNode::Disconnect(int32_t) { return 0; }

// Pitch node.

int32_t SoundPitchNode::IsInputFormatAccepted(const SND_tdstOutputFormat *format) {
    // Only the rates may differ, as converting them is what the ratio is for.
    return format->ul_Rate != 0 && format->ul_Tag == m_stFormat.ul_Tag && format->uw_Bits == m_stFormat.uw_Bits &&
           format->uw_Channels == m_stFormat.uw_Channels;
}

int32_t SoundSingleInputNode::Connect(SoundNode *input) {
    if (!input || m_pInput) return -1;
    SND_tdstOutputFormat format;
    input->ReadFormat(&format);
    if (!IsInputFormatAccepted(&format)) return -1;
    m_pInput = input;
    m_lInputCount = 1;
    return 0;
}

// Drops the link without destroying the input, which belongs to the graph's owner.
int32_t SoundSingleInputNode::Disconnect(int32_t connection) {
    if (connection != 0 || !m_pInput) return 0;
    m_pInput = nullptr;
    m_lInputCount = 0;
    return 1;
}

int32_t SoundSingleInputNode::Reconnect(SoundNode *input, int32_t connection) {
    SoundNode *previous = m_pInput;
    if (!Disconnect(connection)) return 0;
    // Connect is virtual, so a pitch node recomputes its ratio and step here, and again if the old
    // input is put back.
    if (Connect(input) != -1) return 1;
    Connect(previous);
    return 0;
}

int32_t SoundPitchNode::Connect(SoundNode *input) {
    // The node's rate is checked before linking because it is the divisor below; a refusal leaves
    // the node unconnected.
    if (m_stFormat.ul_Rate == 0 || SoundSingleInputNode::Connect(input) == -1) return -1;
    SND_tdstOutputFormat format;
    input->ReadFormat(&format);
    // Input rate over node rate in 16.16: 48000 into 24000 gives 0x20000, and at pitch 4096 a step
    // of 8192, two input frames per output frame. The 64-bit shift avoids overflow, and the result
    // is capped to fit 32 bits.
    m_rRatio = SND_tdstReal(std::min<int64_t>((int64_t(format.ul_Rate) << 16) / m_stFormat.ul_Rate, INT32_MAX));
    // Ratios of 0.25, 0.5 and whole numbers qualify.
    m_lFastPath = m_rRatio == 0x4000 || m_rRatio == 0x8000 || (m_rRatio & 0xFFFF) == 0;
    m_lStep = int32_t((int64_t(m_lPitch) * m_rRatio) >> 16);
    return 0;
}

int32_t SoundPitchNode::SetFormat(const SND_tdstOutputFormat *format) {
    if (!SoundNode::SetFormat(format)) return 0;
    m_lChannels = format->uw_Channels;
    // Two bytes per 16-bit sample, so 4 for stereo.
    m_ulBytesPerFrame = uint32_t(m_lChannels) * 2;
    return 1;
}

void SoundPitchNode::SetPosition(SND_tdstReal seconds) {
    if (m_pInput) m_pInput->SetPosition(seconds);
}

SND_tdstReal SoundPitchNode::GetPosition() { return m_pInput ? m_pInput->GetPosition() : SND_C_PositionUnknown; }

int32_t SoundPitchNode::SetFastPath(int32_t mode) {
    // Any mode but 1 is stored unchecked and accepted.
    if (mode != 1) {
        m_lFastPath = mode;
        return 1;
    }
    int64_t v = (int64_t(m_rRatio) * m_lStep) >> 16;
    if (v == 1024 || v == 2048 || (v > 0 && v % 4096 == 0)) {
        m_lFastPath = 1;
        return 1;
    }
    m_lFastPath = 0;
    return 0;
}

void SoundPitchNode::SetResamplerOption(int32_t option) {
    m_lOption = option;
    m_lNearest = option == 0;
}

int32_t SoundPitchNode::SetDynamicPitch(SND_tdstReal pitch) {
    double x = double(pitch) / 65536.0;
    if (x >= 128.0 || x <= 0.008) {
        SND_fn_vDisplayError(29, "Dynamic Pitch is too high or too low.");
        // An out-of-range pitch is replaced by 1.0, not clamped to the nearest limit.
        x = 1.0;
    }
    // Rounded to the nearest 4.12 value: a pitch of 1.5 (98304) gives 6144, and with a ratio of
    // 2.0 the step becomes 12288.
    m_lPitch = int32_t(x * 4096.0 + 0.5);
    m_lStep = int32_t((int64_t(m_lPitch) * m_rRatio) >> 16);
    // The fast path is only switched off here; going back to a step of 4096 does not restore it,
    // so SetFastPath must be called again.
    if (m_lStep != 4096) m_lFastPath = 0;
    return m_lStep != 4096;
}

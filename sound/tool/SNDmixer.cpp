// The mixer's input list, its three routines and the two creators of the
// graph's top (the mixer and the master resampler).
#include "sound/tool/SNDmixer.h"

#include "sound/library/SNDplatform.h"
#include "sound/tool/SNDchainnodes.h"
#include "sound/tool/SNDkernels.h"

#include <algorithm>
#include <cstring>

// Folds one input's code into the status gathered so far. The result depends on connection order:
// an error followed by a near-end reads as near-end, and a near-end followed by an error reads as
// error.
SND_tdstMixStatus SND_fn_stMixStatus(int32_t status, int32_t code) {
    switch (code) {
    case SND_C_Data:
    case SND_C_DataPaused:
        // Running data keeps an earlier near-end or error but replaces any other status, so an
        // ended input followed by a running one gives SND_C_Data.
        return {status == SND_C_DataNearEnd || status == SND_C_DataError ? status : SND_C_Data, true};
    case SND_C_DataEnded: return {status == 1 ? SND_C_DataEnded : status, true};
    // The input is still running but its frames are to be ignored, so the buffer content it left
    // must not reach the mix.
    case SND_C_DataSilence: return {SND_C_Data, false};
    case SND_C_DataLast: return {status == 1 || status == 2 ? SND_C_DataLast : status, true};
    case SND_C_DataNearEnd: return {SND_C_DataNearEnd, true};
    case SND_C_DataNotReady: return {status == 1 ? SND_C_DataNotReady : status, true};
    case SND_C_DataSilenceEnded: return {status == 1 || status == 2 ? SND_C_DataLast : status, false};
    case SND_C_DataSilenceNearEnd: return {SND_C_DataNearEnd, false};
    case SND_C_DataError: return {SND_C_DataError, true};
    default: return {status, true};
    }
}

// All four fields must match because the routines add samples as they stand, without converting. A
// voice at another rate or channel count has to convert in its own nodes first.
int32_t SoundMixer::IsInputFormatAccepted(const SND_tdstOutputFormat *format) {
    return format->ul_Tag == m_stFormat.ul_Tag && format->uw_Bits == m_stFormat.uw_Bits &&
           format->uw_Channels == m_stFormat.uw_Channels && format->ul_Rate == m_stFormat.ul_Rate;
}

// The base class judges the format first, so a refusal leaves the sizes alone. A frame counts 2
// bytes for each channel: 4 for stereo.
int32_t SoundMixer::SetFormat(const SND_tdstOutputFormat *format) {
    if (!SoundNode::SetFormat(format)) return 0;
    m_lChannels = format->uw_Channels;
    m_ulBytesPerFrame = uint32_t(m_lChannels) * 2;
    return 1;
}

// Has to follow each change of m_lCount. Mix16 adds in place and relies on there being one input
// to hold and one to add, while Mix32 takes any larger number.
void SoundMixer::ChooseRoutine() {
    m_pRoutine = m_lCount <= 1 ? &SoundMixer::MixDirect : m_lCount == 2 ? &SoundMixer::Mix16 : &SoundMixer::Mix32;
}

SND_tdstMixerInput *SoundMixer::Find(int32_t key) const {
    for (SND_tdstMixerInput *entry = m_pHead; entry; entry = entry->p_Next)
        if (entry->l_Key == key) return entry;
    return nullptr;
}

// Returns the new key, or -1 for a null node, a format that does not match or a failed allocation.
// Keys start at 1 and rise with each connection, so the key of a removed input is not handed to
// the next one. The entry does not own the node.
int32_t SoundMixer::Connect(SoundNode *input) {
    if (!input) return -1;
    SND_tdstOutputFormat format;
    input->ReadFormat(&format);
    if (!IsInputFormatAccepted(&format)) return -1;
    auto *entry = static_cast<SND_tdstMixerInput *>(SND_fn_pvMallocSnd_Real(sizeof(SND_tdstMixerInput), nullptr));
    if (!entry) return -1;
    *entry = {input, m_lNextKey++, format, nullptr, m_pTail, this};
    (m_pTail ? m_pTail->p_Next : m_pHead) = entry;
    // The previous tail, or the head of an empty list, already points at the entry. New inputs go
    // last, which keeps the pulls in connection order.
    m_pTail = entry;
    ++m_lCount;
    ++m_lInputCount;
    ChooseRoutine();
    return entry->l_Key;
}

// Swaps the node behind a key and keeps its place in the list. The count does not change, so the
// routine needs no new choice.
int32_t SoundMixer::Reconnect(SoundNode *input, int32_t key) {
    if (!input) return 0;
    SND_tdstOutputFormat format;
    input->ReadFormat(&format);
    SND_tdstMixerInput *entry = Find(key);
    if (!IsInputFormatAccepted(&format) || !entry) return 0;
    entry->p_Input = input;
    entry->st_Format = format;
    return 1;
}

// Removing the first entry moves m_pHead and removing the last moves m_pTail. The entry is freed,
// but the node stays with its owner. An unknown key returns 0 and changes nothing.
int32_t SoundMixer::Disconnect(int32_t key) {
    SND_tdstMixerInput *entry = Find(key);
    if (!entry) return 0;
    (entry->p_Previous ? entry->p_Previous->p_Next : m_pHead) = entry->p_Next;
    (entry->p_Next ? entry->p_Next->p_Previous : m_pTail) = entry->p_Previous;
    SND_fn_vFreeSnd(entry);
    --m_lCount;
    --m_lInputCount;
    ChooseRoutine();
    return 1;
}

SoundMixer::~SoundMixer() {
    while (m_pHead) Disconnect(m_pHead->l_Key);
    void *work = m_pWork, *accumulator = m_pAccumulator;
    SND_fn_vFreeBufferSnd(work, m_ulWorkCapacity);
    SND_fn_vFreeBufferSnd(accumulator, m_ulAccumulatorCapacity);
}

// With no inputs or when paused, the buffer is not written and 0 frames are reported, so the
// caller must go by the frame count. The test for an empty list also guards m_pRoutine, which is
// null until the first Connect.
int32_t SoundMixer::GetData(const SND_tdstRequest *request, uint32_t *frames, void *caller) {
    if (!m_pHead) {
        *frames = 0;
        return SND_C_DataPaused;
    }
    if (m_lState == SND_C_NodeEnded) return SND_C_DataEnded;
    if (m_lState == SND_C_NodePaused) {
        *frames = 0;
        return SND_C_DataPaused;
    }
    return (this->*m_pRoutine)(request, frames, caller);
}

bool SoundMixer::Pull(SND_tdstMixerInput *entry, uint32_t count, void *buffer, void *caller, int32_t &status,
                      uint32_t &got, bool &used) {
    if (entry->st_Format.uw_Channels != m_lChannels) return false;
    SND_tdstRequest pull{count, buffer};
    got = 0;
    SND_tdstMixStatus next = SND_fn_stMixStatus(status, entry->p_Input->GetData(&pull, &got, caller));
    status = next.l_Status;
    used = next.b_FramesUsed;
    // A node that reports more than was asked is cut to the request. Without this, 600 frames
    // reported for 512 would make the silence length 512 - 600, which wraps to a huge unsigned
    // size.
    got = std::min(got, count);
    return true;
}

// The input writes straight into the caller's buffer, so neither the work buffer nor the
// accumulator is needed.
int32_t SoundMixer::MixDirect(const SND_tdstRequest *request, uint32_t *frames, void *caller) {
    int32_t status = 1;
    uint32_t got = 0;
    bool used = false;
    SND_tdstMixerInput *entry = m_pHead;
    while (entry && !entry->p_Input) entry = entry->p_Next;
    if (entry && !Pull(entry, request->ul_Count, request->p_Buffer, caller, status, got, used)) return SND_C_DataError;
    if (!used) got = 0;
    auto *out = static_cast<int16_t *>(request->p_Buffer);
    // Fills the rest with silence. In stereo, 500 frames got of 512 clear 12 frames, or 48 bytes,
    // from sample 1000 on; when the frames do not count, the whole request is cleared.
    std::memset(out + got * uint32_t(m_lChannels), 0, (request->ul_Count - got) * m_ulBytesPerFrame);
    *frames = got;
    // Frames that do not count turn the result into SND_C_Data, so the near-end or last status of
    // a silent input is not passed on from here.
    return used ? status : SND_C_Data;
}

// The target is asked again before each pull, which lets an input without usable frames have its
// place overwritten by the next one.
template <class Target, class Take>
bool SoundMixer::PullInputs(const SND_tdstRequest *request, void *caller, Target target, int32_t &status,
                            uint32_t &produced, Take take) {
    status = 1;
    produced = 0;
    bool first = true;
    for (SND_tdstMixerInput *entry = m_pHead; entry; entry = entry->p_Next) {
        if (!entry->p_Input) continue;
        uint32_t got;
        bool used;
        if (!Pull(entry, request->ul_Count, target(first), caller, status, got, used)) return false;
        // The input's code has already changed the status, but `first` stays true, so the next
        // input is pulled as if this one had not been there.
        if (!got || !used) continue;
        take(got, first);
        first = false;
        // The longest input sets the length of the mix, and shorter ones count as silent past
        // their end.
        produced = std::max(produced, got);
    }
    return true;
}

int32_t SoundMixer::Mix16(const SND_tdstRequest *request, uint32_t *frames, void *caller) {
    // The grow function updates a void pointer, so the typed member goes through a local and is
    // stored back afterwards.
    void *work = m_pWork;
    if (!SND_fn_bGrowBufferSnd(work, m_ulWorkCapacity, uint64_t(request->ul_Count) * m_ulBytesPerFrame))
        return SND_C_DataError;
    m_pWork = static_cast<int16_t *>(work);
    m_ulWorkFrames = request->ul_Count;
    auto *out = static_cast<int16_t *>(request->p_Buffer);
    uint32_t channels = uint32_t(m_lChannels), produced;
    int32_t status;
    // The first input that counts lands in the caller's buffer; the later one goes to the work
    // buffer and is added on top.
    auto target = [&](bool first) { return first ? out : m_pWork; };
    bool matched = PullInputs(request, caller, target, status, produced, [&](uint32_t got, bool first) {
        // The padding must come before the add. If the first input gives 100 of 512 frames and the
        // second 300, frames 100 to 299 are added to silence and not to old buffer content, and
        // 300 frames are reported.
        if (first) std::memset(out + got * channels, 0, (request->ul_Count - got) * m_ulBytesPerFrame);
        else SND_fn_vAddSaturate16(out, m_pWork, got * channels);
    });
    if (!matched) return SND_C_DataError;
    // An input whose frames do not count may still have written into the output, so all of it is
    // cleared.
    if (!produced) std::memset(out, 0, request->ul_Count * m_ulBytesPerFrame);
    *frames = produced;
    return status;
}

// The work buffer holds SND_C_SumSources pulls side by side; each full set is
// summed into the accumulator in one pass. A short pull is padded with
// silence, so every pull of a set adds over the whole request, which leaves
// the sum past its frames as it was.
int32_t SoundMixer::Mix32(const SND_tdstRequest *request, uint32_t *frames, void *caller) {
    void *work = m_pWork, *accumulator = m_pAccumulator;
    uint32_t channels = uint32_t(m_lChannels), samples = request->ul_Count * channels, produced;
    uint64_t bytes = uint64_t(request->ul_Count) * m_ulBytesPerFrame;
    bool grown = SND_fn_bGrowBufferSnd(work, m_ulWorkCapacity, bytes * SND_C_SumSources);
    // Stored back before the result is tested, so a work buffer that has grown is kept even if the
    // accumulator then fails.
    m_pWork = static_cast<int16_t *>(work);
    // The accumulator holds 32-bit samples, twice the size of the 16-bit ones.
    grown = grown && SND_fn_bGrowBufferSnd(accumulator, m_ulAccumulatorCapacity, bytes * 2);
    m_pAccumulator = static_cast<int32_t *>(accumulator);
    if (!grown) return SND_C_DataError;
    m_ulWorkFrames = m_ulAccumulatorFrames = request->ul_Count;
    const int16_t *pending[SND_C_SumSources];
    uint32_t count = 0;
    bool started = false;
    // The accumulator is not cleared beforehand: `started`, false for the first set, tells the
    // kernel whether there is a sum to add to. Setting the count back to 0 frees the slots for the
    // next set.
    auto sum = [&] {
        SND_fn_vSum16To32(m_pAccumulator, pending, count, samples, started);
        started = true;
        count = 0;
    };
    int32_t status;
    // The slot follows `count`, which rises only for inputs that gave usable frames, so an unused
    // slot is written over by the next pull.
    auto target = [&](bool) { return m_pWork + size_t(count) * samples; };
    bool matched = PullInputs(request, caller, target, status, produced, [&](uint32_t got, bool) {
        int16_t *slot = target(false);
        std::memset(slot + got * channels, 0, (samples - got * channels) * sizeof *slot);
        pending[count++] = slot;
        if (count == SND_C_SumSources) sum();
    });
    if (!matched) return SND_C_DataError;
    // Sums the last set when it is not full; without this its inputs would be missing from the
    // mix.
    if (count) sum();
    auto *out = static_cast<int16_t *>(request->p_Buffer);
    // Limited to the produced frames. When no input gave any, the length is 0 and the accumulator,
    // which was not written in this call, is not read.
    SND_fn_vClamp32To16(out, m_pAccumulator, produced * channels);
    std::memset(out + produced * channels, 0, (request->ul_Count - produced) * m_ulBytesPerFrame);
    *frames = produced;
    return status;
}

// Returns 0 with *node set, or -1 with *node untouched. A node that refuses the format is deleted
// here, so the caller has nothing to release.
template <class Node> static int32_t CreateTopNode(const SND_tdstOutputFormat *format, Node **node) {
    Node *made = new Node;
    if (!made) return -1;
    if (!made->SetFormat(format)) {
        delete made;
        return -1;
    }
    *node = made;
    return 0;
}

int32_t SND_fn_lCreateMasterResampler(const SND_tdstOutputFormat *format, SoundResampler **node) {
    return CreateTopNode(format, node);
}

int32_t SND_fn_lCreateMixer(const SND_tdstOutputFormat *format, SoundMixer **node) {
    return CreateTopNode(format, node);
}

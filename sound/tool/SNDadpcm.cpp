// The library's adaptive ADPCM decoder. Stream: 8 ignored bytes, the 48-byte
// header, then a key record (52 bytes of decoder state per channel) before
// every group of K blocks, and the blocks (samples x bits / 8 + 1 bytes). In
// modes 1 and 3 the first key record loads the channel states and its words
// at offset 8 give the stream's first frame; the blocks' frames follow.
//
// A seek goes to the key record that opens the target block's group, loads
// it in every mode (key records hold the decoder's state at that point),
// decodes from there and drops the frames before the target, so a decode
// from any key record equals a straight one. A reader that cannot move (a
// disk stream) is not rewound and the seek is dropped.
#include "sound/tool/SNDdecoder.h"

#include "sound/library/SNDerror.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kSkipped = 8, kHeaderBytes = 48, kStreamStart = kSkipped + kHeaderBytes;
constexpr uint32_t kMaxSamplesPerBlock = 65536;

uint32_t HeaderWord(const uint8_t *bytes, uint32_t offset) {
    return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16 |
           uint32_t(bytes[offset + 3]) << 24;
}

} // namespace

TAdpcm::~TAdpcm() {
    void *block = m_pBlock, *codes = m_pCodes, *frames = m_pFrames;
    SND_fn_vFreeBufferSnd(block, m_ulBlockCapacity);
    SND_fn_vFreeBufferSnd(codes, m_ulCodeCapacity);
    SND_fn_vFreeBufferSnd(frames, m_ulFrameCapacity);
}

// Frames carry every channel of the data (1, 2, 4 or 6): the output format says
// how many a caller's buffer holds, and the stream must match it.
int32_t TAdpcm::IsFormatValid(const SND_tdstOutputFormat *format) {
    return format && format->ul_Tag != 0 && format->uw_Bits == 16 &&
           (format->uw_Channels == 1 || format->uw_Channels == 2 || format->uw_Channels == 4 ||
            format->uw_Channels == 6);
}

int32_t TAdpcm::SetFormat(const SND_tdstOutputFormat *format) { return SoundNode::SetFormat(format); }

uint32_t TAdpcm::GetReadSize() { return 1153; }

// Keeps the three buffers and their capacities for the next stream; the block layout and totals
// also stay until ReadHeader overwrites them.
void TAdpcm::Reset() {
    SoundNode::Reset();
    m_pInput = nullptr;
    m_lInputCount = 0;
    m_lHeaderRead = m_lRefused = m_lSeekPending = m_lEndPending = 0;
    m_ulReady = m_ulReadyAt = m_ulSkip = m_ulCarried = 0;
    m_ullHandedOut = 0;
}

uint32_t TAdpcm::LeadFrames() const { return m_stBlock.ul_Mode == 1 || m_stBlock.ul_Mode == 3 ? 1 : 0; }

// Counts samples over all channels together, so a stereo block of 2000 holds 1000 frames. The last
// block has its own count, which may be zero.
uint32_t TAdpcm::BlockSamples(uint32_t block) const {
    return block + 1 == m_ulBlockCount ? m_ulLastSamples : m_stBlock.ul_SamplesPerBlock;
}

// The division drops leftover bits and the added byte holds them: 1001 samples of 6 bits are 6006
// bits, 750 bytes and a remainder, so 751. An even fit still carries the extra byte.
uint32_t TAdpcm::BlockBytes(uint32_t block) const { return BlockSamples(block) * m_stBlock.ul_Bits / 8 + 1; }

// Only rewinds and notes the target. The byte position depends on the block layout, so the move
// itself waits for the next GetData, which reads the header again and then calls Seek.
void TAdpcm::SetPosition(SND_tdstReal seconds) {
    if (!m_pInput) return;
    m_pInput->SetPositionBytes(0);
    if (m_pInput->GetPositionBytes() != 0) return; // a reader that cannot move
    m_lSeekPending = 1;
    // Seconds are 16.16 fixed point: 1.5 s is 98304, and at 22050 Hz 98304 * 22050 >> 16 gives
    // frame 33075. Widening to 64 bits first keeps the product from overflowing; negative times
    // become 0.
    m_ullSeekTarget = uint64_t(int64_t(seconds < 0 ? 0 : seconds) * m_stFormat.ul_Rate >> 16);
    m_lHeaderRead = 0;
    m_ulReady = 0;
    m_lEndPending = 0;
    m_lState = SND_C_NodeRunning;
    m_ullHandedOut = m_ullSeekTarget;
}

SND_tdstReal TAdpcm::GetPosition() {
    if (m_lState == SND_C_NodeEnded || m_ullHandedOut > m_ulTotalFrames) return SND_C_PositionEnded;
    if (m_stFormat.ul_Rate == 0) return SND_C_PositionUnknown;
    return SND_tdstReal((int64_t(m_ullHandedOut) << 16) / m_stFormat.ul_Rate);
}

int32_t TAdpcm::ReadHeader() {
    uint8_t bytes[kStreamStart];
    SND_tdstRequest pull{kStreamStart, bytes};
    uint32_t got = 0;
    // A code outside the three data codes goes back with m_lHeaderRead still 0, so the next
    // GetData asks for the header again.
    int32_t code = m_pInput->GetBytes(&pull, &got, this);
    // A stream that ends inside its header is truncated data, not a pause.
    if (code != SND_C_Data && code != SND_C_DataNearEnd && code != SND_C_DataLast) return code;
    int32_t id = m_pResource ? m_pResource->l_Id : 0;
    const char *invalid = "TAdpcm: invalid stream header (res id 0x%x, file=%s).";
    if (got < kStreamStart) {
        SND_fn_vDisplayError(13, SND_fn_szFormatStringSnd(invalid, id, SND_fn_szResourceFileName(m_pResource)));
        m_lState = SND_C_NodeEnded;
        return SND_C_DataEnded;
    }
    if (HeaderWord(bytes, kSkipped) != 8) {
        SND_fn_vDisplayError(13, SND_fn_szFormatStringSnd("ADPCM file used by ResId %x (file=%s) is too old.\n\n "
                                                          "Please recompress the original wave file with SoundEditor",
                                                          id, SND_fn_szResourceFileName(m_pResource)));
        m_lState = SND_C_NodeEnded;
        return SND_C_DataEnded;
    }
    std::memcpy(m_aHeader, bytes + kSkipped, kHeaderBytes);
    m_ulTotalFrames = HeaderWord(m_aHeader, 4);
    m_ulBlockCount = HeaderWord(m_aHeader, 8);
    m_ulLastSamples = HeaderWord(m_aHeader, 12);
    // Filled by position: the order of these offsets must follow the field order of Block, or a
    // field would take another's value.
    m_stBlock = {HeaderWord(m_aHeader, 40), HeaderWord(m_aHeader, 44), HeaderWord(m_aHeader, 36),
                 HeaderWord(m_aHeader, 28), HeaderWord(m_aHeader, 16), HeaderWord(m_aHeader, 20)};
    const Block &b = m_stBlock;
    // Every count below sizes a buffer or a division: refused before use.
    bool bitsAgree = b.ul_Mode == 1 ? b.ul_Bits == 4 : b.ul_Bits == 6;
    // A zero block count would wrap the clamp in Seek, a zero ul_BlocksPerKey would divide by zero
    // there, and a last block longer than the others could overrun m_pBlock. Later code also
    // relies on the width being 4 or 6 bits.
    if (m_ulBlockCount == 0 || b.ul_SamplesPerBlock == 0 || b.ul_SamplesPerBlock > kMaxSamplesPerBlock ||
        b.ul_BlocksPerKey == 0 || !bitsAgree || m_ulLastSamples > b.ul_SamplesPerBlock) {
        SND_fn_vDisplayError(13, SND_fn_szFormatStringSnd(invalid, id, SND_fn_szResourceFileName(m_pResource)));
        m_lState = SND_C_NodeEnded;
        return SND_C_DataEnded;
    }
    void *block = m_pBlock, *frames = m_pFrames;
    bool sized = SND_fn_bGrowBufferSnd(block, m_ulBlockCapacity, uint64_t(b.ul_SamplesPerBlock) * 8 / 4 + 8);
    // Stored back before the result is judged, so a grown buffer stays owned by the object even if
    // the next one fails.
    m_pBlock = static_cast<uint8_t *>(block);
    // The six extra samples leave room for the lead frame, which has one sample per channel and is
    // written before a block is decoded.
    sized = sized && SND_fn_bGrowBufferSnd(frames, m_ulFrameCapacity, (uint64_t(b.ul_SamplesPerBlock) + 6) * 2);
    m_pFrames = static_cast<int16_t *>(frames);
    if (!sized) {
        SND_fn_vDisplayError(10, "Memory Full");
        m_lState = SND_C_NodeEnded;
        return SND_C_DataEnded;
    }
    // Set before the channel checks: a refused stream keeps answering SND_C_DataError from GetData
    // without reading the header again.
    m_lHeaderRead = 1;
    for (auto &state : m_astStates) state = SND_fn_stAdpcmClearedState();
    m_ulBlockIndex = m_ulKeyIn = m_ulCarried = 0;
    m_lKeyDue = 1;
    // Modes without a lead frame start from the cleared states; their key records are then read
    // only to get past them, unless a seek applies one.
    m_lApplyKey = m_lLeadFrame = LeadFrames() != 0;
    m_lRefused = 0;
    if (b.ul_Channels == 4 || b.ul_Channels == 6) {
        if (b.ul_Mode != 1 || b.ul_Separate != 0) {
            SND_fn_vDisplayError(0, "Only adpcm 4 Bits Separate work with sounds having more than 2 channels");
            m_lRefused = 1;
        }
    } else if (b.ul_Channels != 1 && b.ul_Channels != 2) {
        SND_fn_vDisplayError(0, "Adpcm allows only sound files with 1, 2, 4 and 6 channels");
        m_lRefused = 1;
    }
    if (m_lRefused) return SND_C_DataError;
    // GetData writes ul_Channels samples per frame into a buffer the caller sized by m_stFormat,
    // so a mismatch must stop here.
    if (b.ul_Channels != m_stFormat.uw_Channels) {
        SND_fn_vDisplayError(13, SND_fn_szFormatStringSnd("TAdpcm: %u channels in the stream, %u expected (res id 0x%x).",
                                                          b.ul_Channels, uint32_t(m_stFormat.uw_Channels), id));
        m_lState = SND_C_NodeEnded;
        return SND_C_DataEnded;
    }
    return SND_C_Data;
}

void TAdpcm::Seek() {
    m_lSeekPending = 0;
    uint32_t lead = LeadFrames();
    if (m_ullSeekTarget < lead) return; // the start: decode as from the beginning
    uint64_t target = m_ullSeekTarget - lead;
    uint32_t channels = m_stBlock.ul_Channels, framesPerBlock = m_stBlock.ul_SamplesPerBlock / channels;
    uint64_t c = framesPerBlock ? target / framesPerBlock : 0;
    // A target past the end falls to the last block; the large skip then drops all that is
    // decoded.
    if (c >= m_ulBlockCount) c = m_ulBlockCount - 1;
    uint32_t k = m_stBlock.ul_BlocksPerKey;
    // Example: mode 1, stereo, 2000 samples a block, 10 blocks per key, target frame 25501. Less
    // the lead frame it is 25500, in block 25, whose group opens at block 20. The byte position is
    // 56 + 2 * 2 * 52 + 20 * 1001 = 20284, and 25500 - 20000 = 5500 frames are skipped.
    uint64_t group = c - c % k;
    uint64_t position = kStreamStart + (group / k) * channels * SND_C_AdpcmStateSize +
                        group * (uint64_t(m_stBlock.ul_SamplesPerBlock) * m_stBlock.ul_Bits / 8 + 1);
    m_ulBlockIndex = uint32_t(group);
    m_ulKeyIn = 0;
    m_lKeyDue = 1;
    m_lApplyKey = 1;
    // The lead frame lies before the target, so the record must load its states without emitting
    // one.
    m_lLeadFrame = 0;
    uint64_t skip = target - group * framesPerBlock;
    m_ulSkip = uint32_t(std::min<uint64_t>(skip, UINT32_MAX));
    m_pInput->SetPositionBytes(int32_t(std::min<uint64_t>(position, INT32_MAX)));
}

// Gathers one record, which may arrive in pieces: m_ulCarried keeps the count across calls. A
// stereo record is 104 bytes; if 60 arrive, SND_C_DataNotReady is returned and the next call asks
// for the other 44.
int32_t TAdpcm::ReadKeyRecord(int32_t &last) {
    uint32_t channels = m_stBlock.ul_Channels, need = channels * SND_C_AdpcmStateSize;
    SND_tdstRequest pull{need - m_ulCarried, m_aCarry + m_ulCarried};
    uint32_t got = 0;
    int32_t code = m_pInput->GetBytes(&pull, &got, this);
    m_ulCarried += std::min(got, pull.ul_Count);
    if (code != SND_C_Data && code != SND_C_DataNearEnd) return code;
    if (code == SND_C_DataNearEnd) last = code;
    if (m_ulCarried < need) return SND_C_DataNotReady;
    m_ulCarried = 0;
    m_lKeyDue = 0;
    if (m_lApplyKey)
        for (uint32_t c = 0; c < channels; ++c)
            m_astStates[c] = SND_fn_stAdpcmLoadState(m_aCarry + c * SND_C_AdpcmStateSize, m_stBlock.ul_Bits);
    if (m_lLeadFrame) {
        for (uint32_t c = 0; c < channels; ++c) m_pFrames[c] = int16_t(HeaderWord(m_aCarry, c * SND_C_AdpcmStateSize + 8));
        m_ulReady = 1;
        m_ulReadyAt = 0;
    }
    // One-shot flags: in straight play the later records are consumed without touching the running
    // states.
    m_lApplyKey = m_lLeadFrame = 0;
    return SND_C_Data;
}

// Overwrites m_pFrames from its start, so it must run only when m_ulReady is 0; GetData ensures
// this by draining ready frames first.
bool TAdpcm::DecodeBlock(uint32_t bytes, uint32_t samples) {
    void *codes = m_pCodes, *frames = m_pFrames;
    if (!SND_fn_bGrowBufferSnd(codes, m_ulCodeCapacity, uint64_t(samples) * 4)) {
        SND_fn_vDisplayError(11, "Not enought memory (DataDisk)");
        return false;
    }
    m_pCodes = static_cast<uint32_t *>(codes);
    if (!SND_fn_bGrowBufferSnd(frames, m_ulFrameCapacity, (uint64_t(samples) + 6) * 2)) {
        SND_fn_vDisplayError(11, "Not enought memory (out)");
        return false;
    }
    m_pFrames = static_cast<int16_t *>(frames);
    uint32_t bits = m_stBlock.ul_Bits, channels = m_stBlock.ul_Channels;
    for (uint32_t i = 0; i < samples; ++i) m_pCodes[i] = SND_fn_ulAdpcmCode(m_pBlock, bytes, bits, i);
    auto decode = bits == 4 ? SND_fn_wAdpcmDecode4 : SND_fn_wAdpcmDecode6;
    uint32_t whole = samples / channels * channels;
    for (uint32_t i = 0; i < whole; ++i) m_pFrames[i] = decode(&m_astStates[i % channels], m_pCodes[i]);
    // A code left over past the last whole frame runs through channel 0 and is not heard.
    for (uint32_t i = whole; i < samples; ++i) decode(&m_astStates[0], m_pCodes[i]);
    m_ulReady = samples / channels;
    m_ulReadyAt = 0;
    return true;
}

// Each pass hands out ready frames first, then obtains a key record or one block, until the
// request is met or the end is pending. Frames left over wait in m_pFrames for the next call.
int32_t TAdpcm::GetData(const SND_tdstRequest *request, uint32_t *frames, void *) {
    *frames = 0;
    if (m_lState == SND_C_NodeEnded || m_lState == SND_C_NodePaused) return m_lState;
    if (!m_pInput) return SND_C_DataError;
    if (request->ul_Count == 0) return SND_C_Data;
    if (!m_lHeaderRead) {
        int32_t code = ReadHeader();
        if (code != SND_C_Data) return code;
    }
    if (m_lRefused) return SND_C_DataError;
    if (m_lSeekPending) Seek();
    uint32_t channels = m_stBlock.ul_Channels, n = request->ul_Count, got = 0;
    auto *out = static_cast<int16_t *>(request->p_Buffer);
    int32_t last = SND_C_Data;
    for (;;) {
        uint32_t take = std::min(m_ulReady, n - got);
        std::memcpy(out + size_t(got) * channels, m_pFrames + size_t(m_ulReadyAt) * channels,
                    size_t(take) * channels * 2);
        m_ulReady -= take;
        m_ulReadyAt += take;
        got += take;
        // Frames dropped after a seek are not added, as SetPosition already set the count to the
        // target.
        m_ullHandedOut += take;
        if (got == n || m_lEndPending) break;
        if (m_lKeyDue) {
            int32_t code = ReadKeyRecord(last);
            if (code != SND_C_Data) {
                *frames = got;
                return code;
            }
            continue;
        }
        if (m_ulBlockIndex >= m_ulBlockCount) {
            m_lEndPending = 1;
            break;
        }
        uint32_t index = m_ulBlockIndex, bytes = BlockBytes(index), samples = BlockSamples(index);
        bool lastBlock = index + 1 == m_ulBlockCount;
        SND_tdstRequest pull{bytes, m_pBlock};
        uint32_t read = 0;
        int32_t code = m_pInput->GetBytes(&pull, &read, this);
        if (code == SND_C_DataNearEnd) last = code;
        if (!lastBlock && code != SND_C_Data && code != SND_C_DataNearEnd) {
            *frames = got;
            return code;
        }
        if (lastBlock && code == SND_C_DataNotReady) {
            *frames = got;
            return code;
        }
        if (lastBlock && code == SND_C_DataEnded) {
            m_lState = SND_C_NodeEnded;
            *frames = got;
            return code;
        }
        // Clears what a short read left of the previous block, so stale bytes are not decoded as
        // codes.
        if (read < bytes) std::memset(m_pBlock + read, 0, bytes - read);
        ++m_ulBlockIndex;
        if (++m_ulKeyIn == m_stBlock.ul_BlocksPerKey) {
            m_ulKeyIn = 0;
            m_lKeyDue = 1;
        }
        if (!DecodeBlock(bytes, samples)) {
            m_lState = SND_C_NodeEnded;
            *frames = got;
            return SND_C_DataError;
        }
        // A skip of 5500 with 1000-frame blocks empties five blocks and leaves the sixth starting
        // at frame 500.
        uint32_t drop = std::min(m_ulSkip, m_ulReady);
        m_ulReadyAt += drop;
        m_ulReady -= drop;
        m_ulSkip -= drop;
        // Ends the loop before a due key record is looked for: when the block count is a multiple
        // of ul_BlocksPerKey, none is read after the final block.
        if (lastBlock || code == SND_C_DataLast) m_lEndPending = 1;
    }
    *frames = got;
    // The final frames and SND_C_DataLast come in the same answer; later calls get the ended
    // state. If decoded frames remain, the node keeps running until they are drained.
    if ((m_lEndPending && m_ulReady == 0) || got == 0) {
        m_lState = SND_C_NodeEnded;
        return SND_C_DataLast;
    }
    return last;
}

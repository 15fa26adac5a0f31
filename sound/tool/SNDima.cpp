// The IMA-ADPCM decoder of the library's own variant. It is not the standard
// IMA layout and must not be "fixed" towards it: mono bytes give their high
// nibble first, the difference is (step x (2 x (c AND 7) + 1)) >> 3, a mono
// request for an odd count decodes one sample ahead and holds it, a tail
// sample may follow the last code, and the stream cannot seek.
#include "sound/tool/SNDdecoder.h"

#include "sound/library/SNDerror.h"

#include <algorithm>
#include <cstring>

namespace {
// Turns each request for frames into one exact byte pull, made of the header if still unread, the
// raw frames still owed and the codes for the rest. The pulled bytes are then consumed in that
// same order, with a sample held from the previous call written before new codes are decoded. Raw
// frames left, channel states and the held sample carry over between calls, so requests may be cut
// anywhere. When the input reports its last data, samples that do not fit are kept back and the
// end is announced on a later call.
constexpr uint32_t kHeaderBytes = 28;
}

TImaAdpcm::~TImaAdpcm() {
    void *buffer = m_pInputBuffer;
    SND_fn_vFreeBufferSnd(buffer, m_ulInputSize);
}

int32_t TImaAdpcm::SetFormat(const SND_tdstOutputFormat *format) {
    if (!SoundNode::SetFormat(format)) return 0;
    m_ulShift = format->uw_Channels;
    m_lStereo = format->uw_Channels != 1;
    void *buffer = m_pInputBuffer;
    // A first size only; GetData grows the buffer to what each pull needs and deals with failure
    // there.
    SND_fn_bGrowBufferSnd(buffer, m_ulInputSize, (1024u << m_ulShift) / 4);
    m_pInputBuffer = static_cast<uint8_t *>(buffer);
    return 1;
}

// Channel states are not cleared, because the next header read loads them. The input is detached
// and must be connected again before the next pull.
void TImaAdpcm::Reset() {
    SoundNode::Reset();
    m_pInput = nullptr;
    m_lInputCount = 0;
    m_lHeaderRead = 0;
    m_ulRawFrames = 10;
    m_lHeld = m_lTailPending = m_lTailDone = 0;
    m_ulDecoded = 0;
}

// Counts frames handed out, so a sample decoded ahead and held is not included until it is
// written.
SND_tdstReal TImaAdpcm::GetPosition() {
    if (m_lState == SND_C_NodeEnded) return SND_C_PositionEnded;
    if (m_stFormat.ul_Rate == 0) return SND_C_PositionUnknown;
    return SND_tdstReal((int64_t(m_ulDecoded) << 16) / m_stFormat.ul_Rate);
}

bool TImaAdpcm::ReadHeader() {
    int32_t id = m_pResource ? m_pResource->l_Id : 0;
    if (m_aHeader[0] != 5) {
        SND_fn_vDisplayError(
            8, SND_fn_szFormatStringSnd("TImaAdpcm: IMA-ADPCM version seems to be too old (res id 0x%x).", id));
        return false;
    }
    // Byte 12 is nonzero for stereo and must agree with the output format, which sets how the
    // codes are split between channels.
    if ((m_aHeader[12] != 0) != (m_lStereo != 0)) {
        SND_fn_vDisplayError(
            8, SND_fn_szFormatStringSnd("TImaAdpcm: Incoherency in IMA-ADPCM resource header (res id 0x%x).", id));
        return false;
    }
    for (int c = 0; c < 2; ++c) {
        // Each channel has four bytes from offset 16: a little-endian predictor, then the step
        // index. The second channel thus reads bytes 20, 21 and 22.
        m_astState[c].w_Predictor = int16_t(m_aHeader[16 + 4 * c] | m_aHeader[17 + 4 * c] << 8);
        // The step index comes from the file: clamped before any table read.
        m_astState[c].c_Index = int8_t(std::clamp<int32_t>(int8_t(m_aHeader[18 + 4 * c]), 0, 88));
    }
    m_lHeaderRead = 1;
    return true;
}

// May be called again until it succeeds, since m_lHeld and m_lTailDone record what is already out.
// With both samples waiting and room for one frame, the held one goes now and the tail in the next
// call.
bool TImaAdpcm::FlushEnd(int16_t *out, uint32_t &written, uint32_t limit) {
    if (m_lHeld && written < limit) {
        out[written++] = m_wHeld;
        m_lHeld = 0;
    }
    if (m_aHeader[24] == 1 && !m_lTailDone) {
        if (written >= limit || m_lHeld) return false;
        out[written * (m_lStereo ? 2 : 1)] = int16_t(m_aHeader[26] | m_aHeader[27] << 8);
        // The header stores a single tail value, so both stereo channels receive it.
        if (m_lStereo) out[written * 2 + 1] = out[written * 2];
        ++written;
        m_lTailDone = 1;
    }
    return !m_lHeld;
}

int32_t TImaAdpcm::GetData(const SND_tdstRequest *request, uint32_t *frames, void *) {
    *frames = 0;
    if (m_lState == SND_C_NodeEnded || m_lState == SND_C_NodePaused) return m_lState;
    uint32_t n = request->ul_Count;
    if (n == 0) return SND_C_Data;
    if (!m_pInput) return SND_C_DataError;
    auto *out = static_cast<int16_t *>(request->p_Buffer);
    uint32_t written = 0;
    // The input has already given its last data, so it is not pulled again; only the kept-back
    // samples are written.
    if (m_lTailPending) {
        bool done = FlushEnd(out, written, n);
        *frames = written;
        m_ulDecoded += written;
        if (!done) return SND_C_Data;
        m_lTailPending = 0;
        m_lState = SND_C_NodeEnded;
        return SND_C_DataLast;
    }
    uint32_t raw = std::min(m_ulRawFrames, n);
    // What remains after the raw frames and the held sample must come from codes.
    int64_t d = int64_t(n) - raw - (m_lHeld ? 1 : 0);
    if (d < 0) d = 0;
    // A mono byte holds two samples, so the count is made even. A request for 1025 with nothing
    // held and no raw frames left reads 1016 + 10 = 1026 samples, and the surplus one serves the
    // next call.
    if (!m_lStereo && (d & 1)) ++d;
    uint32_t header = m_lHeaderRead ? 0 : kHeaderBytes;
    // A first mono request for 1024 frames takes 28 header bytes, 20 for ten raw frames and 507
    // for 1014 codes, 555 in all. In stereo each coded frame is one byte.
    uint64_t bytes = header + (uint64_t(raw) << m_ulShift) + ((uint64_t(d) << m_ulShift) >> 2);
    void *buffer = m_pInputBuffer;
    if (!SND_fn_bGrowBufferSnd(buffer, m_ulInputSize, bytes) || !buffer) {
        SND_fn_vDisplayError(10, "IMA input buffer is not valid.");
        m_lState = SND_C_NodeEnded;
        return SND_C_DataError;
    }
    m_pInputBuffer = static_cast<uint8_t *>(buffer);
    SND_tdstRequest pull{uint32_t(bytes), m_pInputBuffer};
    uint32_t got = 0;
    int32_t code = m_pInput->GetBytes(&pull, &got, this);
    // Not an end: nothing has changed here, so the next call makes its pull afresh.
    if (code == SND_C_DataNotReady) return code;
    if (code != SND_C_Data && code != SND_C_DataLast && code != SND_C_DataNearEnd) {
        m_lState = SND_C_NodeEnded;
        return code;
    }
    // Keeps the reads below inside the buffer, whatever count the input reports.
    got = std::min<uint32_t>(got, uint32_t(bytes));
    const uint8_t *in = m_pInputBuffer;
    if (!m_lHeaderRead) {
        if (got < kHeaderBytes) {
            SND_fn_vDisplayError(8, SND_fn_szFormatStringSnd("TImaAdpcm: IMA-ADPCM header is truncated (res id 0x%x).",
                                                             m_pResource ? m_pResource->l_Id : 0));
            m_lState = SND_C_NodeEnded;
            return SND_C_DataError;
        }
        std::memcpy(m_aHeader, in, kHeaderBytes);
        if (!ReadHeader()) {
            m_lState = SND_C_NodeEnded;
            return SND_C_DataError;
        }
        in += kHeaderBytes;
        got -= kHeaderBytes;
    }
    uint32_t rawCopied = std::min(raw, got >> m_ulShift);
    std::memcpy(out, in, size_t(rawCopied) << m_ulShift);
    // Short requests spread the raw frames: with four frames a call, the ten go out as 4, 4 and 2,
    // and the third call adds two coded frames.
    m_ulRawFrames -= rawCopied;
    written = rawCopied;
    in += size_t(rawCopied) << m_ulShift;
    got -= rawCopied << m_ulShift;
    // The held sample precedes the new codes in the stream, so it must be written before the loop.
    if (m_lHeld && written < n) {
        out[written++] = m_wHeld;
        m_lHeld = 0;
    }
    for (uint32_t i = 0; i < got; ++i) {
        uint8_t byte = in[i];
        if (m_lStereo) {
            if (written >= n) break;
            out[2 * written] = SND_fn_wImaDecodeNibble(&m_astState[0], byte >> 4);
            out[2 * written + 1] = SND_fn_wImaDecodeNibble(&m_astState[1], byte & 15);
            ++written;
            continue;
        }
        for (uint32_t nibble : {uint32_t(byte >> 4), uint32_t(byte & 15)}) {
            // Both nibbles are decoded even when the output is full, because each code moves the
            // predictor on which the next one builds.
            int16_t sample = SND_fn_wImaDecodeNibble(&m_astState[0], nibble);
            if (written < n) {
                out[written++] = sample;
            } else {
                m_wHeld = sample;
                m_lHeld = 1;
            }
        }
    }
    if (code == SND_C_DataLast) {
        if (FlushEnd(out, written, n)) {
            m_lState = SND_C_NodeEnded;
        } else {
            m_lTailPending = 1;
            // The end is withheld so that the caller pulls again for the samples still waiting.
            code = SND_C_Data;
        }
    }
    m_ulDecoded += written;
    *frames = written;
    return code;
}

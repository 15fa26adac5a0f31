// The decoder factory, the decoders' shared input rule and the PCM decoder.
#include "sound/tool/SNDdecoder.h"

#include "sound/library/SNDerror.h"

// Makes a decoder of the asked type, gives it its resource and output format, and hands it out
// only once the format is accepted. The PCM decoder then works by one shift: a pull counted in
// frames becomes a byte pull on its input, and the bytes that come back become frames again.
// Seeking and position reports use the same shift, so SetFormat must come before them.
int32_t TDecoder::IsInputFormatAccepted(const SND_tdstOutputFormat *format) {
    return format->ul_Tag == SND_C_FormatByteStream;
}

namespace {

template <class Decoder> TDecoder *Make() { return new Decoder; }

} // namespace

int32_t Create_TDecoder(TDecoder **decoder, const SND_tdstOutputFormat *format, int32_t type,
                        SND_tdstResourceHeader *resource) {
    TDecoder *made;
    switch (type) {
    case SND_C_DecoderPcm: made = Make<TPcm>(); break;
    case SND_C_DecoderAdpcm: made = Make<TAdpcm>(); break;
    case SND_C_DecoderIma: made = Make<TImaAdpcm>(); break;
    case SND_C_DecoderNone: return -1;
    default: SND_fn_vDisplayError(24, "Create_TDecoder : Invalid decoder type"); return -1;
    }
    if (!made) return -1;
    made->m_pResource = resource;
    if (!made->SetFormat(format)) {
        // The caller's pointer is written on success only, so a refused decoder is released here
        // and never seen outside.
        SND_fn_vReleaseNode(made);
        return -1;
    }
    *decoder = made;
    return 0;
}

namespace {

// Frames x the source buffer's duration as a 16.16 product.
uint32_t SourceBufferFrames(uint32_t rate) {
    return uint32_t((int64_t(rate) * GetSourceBufferDuration()) >> 16);
}

} // namespace

int32_t TPcm::SetFormat(const SND_tdstOutputFormat *format) {
    if (!SoundNode::SetFormat(format)) return 0;
    m_ulShift = format->uw_Channels;
    return 1;
}

void TPcm::SetPosition(SND_tdstReal seconds) {
    if (!m_pInput) return;
    // Seconds are 16.16: 1.5 s is 98304, which at 48000 Hz gives 72000 frames, or 288000 bytes in
    // stereo.
    int64_t frames = (int64_t(seconds) * m_stFormat.ul_Rate) >> 16;
    m_pInput->SetPositionBytes(int32_t(frames << m_ulShift));
}

SND_tdstReal TPcm::GetPosition() {
    if (m_lState == SND_C_NodeEnded) return SND_C_PositionEnded;
    if (!m_pInput || m_stFormat.ul_Rate == 0) return SND_C_PositionUnknown;
    int32_t bytes = m_pInput->GetPositionBytes();
    // A negative answer is a code, not an offset, and must leave before the unsigned cast below.
    if (bytes < 0) return bytes;
    return SND_tdstReal((int64_t(uint32_t(bytes) >> m_ulShift) << 16) / m_stFormat.ul_Rate);
}

int32_t TPcm::GetData(const SND_tdstRequest *request, uint32_t *frames, void *) {
    *frames = 0;
    if (m_lState == SND_C_NodeEnded || m_lState == SND_C_NodePaused) return m_lState;
    if (!m_pInput) return SND_C_DataError;
    m_stRequest = {request->ul_Count << m_ulShift, request->p_Buffer};
    uint32_t bytes = 0;
    int32_t code = m_pInput->GetBytes(&m_stRequest, &bytes, this);
    // Keeps the reported frames within the request, whatever count the input gives.
    if (bytes > m_stRequest.ul_Count) bytes = m_stRequest.ul_Count;
    *frames = bytes >> m_ulShift;
    return code;
}

uint32_t TPcm::GetReadSize() { return SourceBufferFrames(m_stFormat.ul_Rate) * m_stFormat.uw_Channels * 2; }

uint32_t TImaAdpcm::GetReadSize() {
    // Four bits a sample is a quarter of the PCM size; the added byte covers the remainder the
    // division drops.
    return SourceBufferFrames(m_stFormat.ul_Rate) * m_stFormat.uw_Channels * 2 / 4 + 1;
}

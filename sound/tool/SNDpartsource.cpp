// The sample and silence part sources.
#include "sound/library/SNDerror.h"
#include "sound/library/SNDmicro.h"
#include "sound/tool/SNDsource.h"

namespace {

// Plays one part of a sample or a silence and moves on to the next part in place. For samples, a
// reader supplies bytes to a voice chain, and commands and queries go to the chain, with fallback
// answers while there is none. PrepareNext gets the next part ready while the current one plays,
// and SwitchTo then reconnects the same chain to it, so PrepareNext has to come first for a
// streamed part. Silences need only a single node, rebuilt at each switch.
SND_tdstOutputFormat SampleInput(const SoundResource *resource) {
    const SND_tdstSampleRecord &sample = resource->st_Sample;
    return {SND_C_FormatPcm, 16, sample.uw_Channels, sample.ul_SampleRate};
}

} // namespace

// Sample part source.

SamplePartSource::~SamplePartSource() { ReleaseAll(); }

void SamplePartSource::ReleaseAll() {
    SND_fn_vReleaseNode(m_pChain);
    SND_fn_vReleaseNode(m_pReader);
    SND_fn_vReleaseNode(m_pPendingReader);
    // -1 marks that no connection exists; a successful ConnectInput stores 0.
    m_lChainToReader = -1;
}

// Makes only what is missing, then connects. SwitchTo calls it with the reader and the chain
// already in place, so there it only renews the connection.
int32_t SamplePartSource::Build() {
    if (!m_pReader && SND_fn_lCreateReaderSnd(&m_stPart, m_pResource, &m_pReader) != 0) {
        ReleaseAll();
        return 0;
    }
    SND_tdstOutputFormat input = SampleInput(m_pResource);
    if (!m_pChain) {
        m_pChain = SoundChain::Create();
        if (!m_pChain || !m_pChain->Init(&input, &m_stFormat, m_pResource->st_Sample.l_Encoding, &m_pResource->st_Header)) {
            ReleaseAll();
            return 0;
        }
    }
    m_lChainToReader = m_pChain->ConnectInput(m_pReader);
    if (m_lChainToReader != 0) {
        ReleaseAll();
        return 0;
    }
    return 1;
}

void SamplePartSource::Pause() {
    if (m_pReader) m_pReader->Pause();
    if (m_pChain) m_pChain->Pause();
}

void SamplePartSource::Resume() {
    if (m_pReader) m_pReader->Resume();
    if (m_pChain) m_pChain->Resume();
}

void SamplePartSource::SetPosition(SND_tdstReal seconds) {
    if (m_pChain) m_pChain->SetPosition(seconds);
}

void SamplePartSource::SetVolumeFade(SND_tdstReal duration, int32_t curve, SND_tdstReal target) {
    if (m_pChain) m_pChain->SetVolumeFade(duration, curve, target);
}

void SamplePartSource::SetVolume(SND_tdstReal level) {
    if (m_pChain) m_pChain->SetVolume(level);
}

SND_tdstReal SamplePartSource::GetPosition() { return m_pChain ? m_pChain->GetPosition() : SND_C_PositionUnknown; }

void SamplePartSource::GetGains(SND_tdstReal *left, SND_tdstReal *right) {
    if (m_pChain) {
        m_pChain->GetGains(left, right);
    } else {
        *left = *right = 0;
    }
}

SoundNode *SamplePartSource::GetOutputNode() { return m_pChain ? m_pChain->GetOutputNode() : nullptr; }

void SamplePartSource::GetFadeState(SND_tdstFadeState *state) {
    if (m_pChain) {
        m_pChain->GetFadeState(state);
    } else {
        *state = {};
    }
}

void SamplePartSource::SetFadeState(const SND_tdstFadeState *state) {
    if (m_pChain) m_pChain->SetFadeState(state);
}

int32_t SamplePartSource::GetSurroundAngle() { return m_pChain ? m_pChain->m_lAngle : 0; }

void SamplePartSource::SetSurroundAngle(int32_t angle) {
    if (m_pChain) m_pChain->m_lAngle = angle;
}

// The values go to the chain and are not stored here, so a call before Build has made the chain
// has no effect.
void SamplePartSource::SetParams(const SoundPlayParams *params) {
    SND_tdstPrivateParams converted{};
    SND_fn_vBestConvertionForSndParToPrivSndPar(params, &converted, SND_fn_lGetConversionTypeSnd(), m_pResource);
    // Only streamed samples are limited to their natural pitch; a sample in memory keeps a factor
    // above 1.0.
    if (m_pResource->st_Sample.st_Part.l_Streamed && converted.r_Pitch > SND_C_One) {
        SND_fn_vDisplayErrorEx(29,
                               SND_fn_szFormatStringSnd("Pitch factor cannot be greater than 1.0 for streamed resource "
                                                        "0x%x.\nPitch ratio will be clamp to 1.0)",
                                                        m_pResource->st_Header.l_Id),
                               3);
        converted.r_Pitch = SND_C_One;
    }
    // The resource's own volume is combined with the requested one here, so callers pass their
    // volume without it.
    converted.r_Volume = SND_fn_rAddVolumeSnd(converted.r_Volume, m_pResource->st_Header.r_Volume);
    if (m_pChain) m_pChain->SetParams(&converted);
}

int32_t SamplePartSource::PrepareNext(const SoundPartDesc *description, SoundResource *resource) {
    if (!m_pReader) return 0;
    // The same kind of source can reuse the playing reader: a stream starts fetching the next part
    // beside the current one, while a memory reader does nothing until Bind. A change of kind
    // needs a second reader, held as pending until SwitchTo.
    if (description->l_Streamed == m_stPart.l_Streamed) return m_pReader->Open(description);
    SND_fn_vReleaseNode(m_pPendingReader);
    return SND_fn_lCreateReaderSnd(description, resource ? resource : m_pResource, &m_pPendingReader) == 0;
}

// On any failure everything is released and the source has no output node left.
int32_t SamplePartSource::SwitchTo(const SoundPartDesc *description, SoundResource *resource) {
    // The chain must let go of the old reader before that reader is released or bound to other
    // data.
    if (!m_pChain || !m_pChain->DisconnectInput(m_lChainToReader)) {
        ReleaseAll();
        return 0;
    }
    m_lChainToReader = -1;
    // A pending reader exists only when the next part changes between disk and memory; ownership
    // moves to m_pReader, and the pointer is cleared so that it isn't released twice.
    if (m_pPendingReader) {
        SND_fn_vReleaseNode(m_pReader);
        m_pReader = m_pPendingReader;
        m_pPendingReader = nullptr;
    }
    SND_tdstOutputFormat input = SampleInput(resource);
    if (!m_pReader || !m_pReader->Bind(description, &resource->st_Header) ||
        !m_pChain->Rebuild(&input, &m_stFormat, resource->st_Sample.l_Encoding, &resource->st_Header)) {
        ReleaseAll();
        return 0;
    }
    // Stored only once the reader and the chain have accepted the new part, and before Build,
    // which reads the resource again.
    m_pResource = resource;
    m_stPart = *description;
    return Build();
}

// Silence part source.

SilencePartSource::~SilencePartSource() { SND_fn_vReleaseNode(m_pNode); }

int32_t SilencePartSource::Build() {
    SND_tdstOutputFormat format{SND_C_FormatPcm, 16, m_stFormat.uw_Channels, m_stFormat.ul_Rate};
    // Duration is 16.16 fixed point and the rate a plain integer, so the product is a plain frame
    // count: 32768 (0.5 s) at 48000 gives 24000 frames.
    uint32_t frames = uint32_t(SND_fn_rMulRealRealSnd(m_pResource->st_Silence.r_Duration, SND_tdstReal(m_stFormat.ul_Rate)));
    m_pNode = SoundSilenceNode::Create(&format, frames, m_stFormat.ul_Rate);
    return m_pNode != nullptr;
}

void SilencePartSource::Pause() {
    if (m_pNode) m_pNode->Start();
}

void SilencePartSource::Resume() {
    if (m_pNode) m_pNode->Stop();
}

void SilencePartSource::SetPosition(SND_tdstReal seconds) {
    if (m_pNode) m_pNode->SetPosition(seconds);
}

SND_tdstReal SilencePartSource::GetPosition() { return m_pNode ? m_pNode->GetPosition() : SND_C_PositionUnknown; }

// Silence has no level to fade, so the curve and the target are ignored and only the duration
// counts, as a countdown on the node.
void SilencePartSource::SetVolumeFade(SND_tdstReal duration, int32_t, SND_tdstReal) {
    if (m_pNode) m_pNode->StartCountdown(duration);
}

void SilencePartSource::SetVolume(SND_tdstReal) {
    if (m_pNode) m_pNode->StopCountdown();
}

void SilencePartSource::GetGains(SND_tdstReal *left, SND_tdstReal *right) { *left = *right = SND_C_One; }
SoundNode *SilencePartSource::GetOutputNode() { return m_pNode; }
void SilencePartSource::SetParams(const SoundPlayParams *) {}
void SilencePartSource::GetFadeState(SND_tdstFadeState *) {}
void SilencePartSource::SetFadeState(const SND_tdstFadeState *) {}
// Nothing to fetch ahead: SwitchTo builds the next silence from the resource alone.
int32_t SilencePartSource::PrepareNext(const SoundPartDesc *, SoundResource *) { return 1; }

// The node is replaced, so a pointer taken earlier from GetOutputNode no longer belongs to this
// source.
int32_t SilencePartSource::SwitchTo(const SoundPartDesc *, SoundResource *resource) {
    SND_fn_vReleaseNode(m_pNode);
    m_pResource = resource;
    return Build();
}

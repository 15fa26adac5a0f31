// Building, rebuilding and commanding a voice chain.
#include "sound/tool/SNDchain.h"

#include "sound/library/SNDmicro.h"

// The latency is read once here and kept for the chain's life, because GetPosition subtracts it
// from each decoder position. The chain has no nodes until Init succeeds.
SoundChain *SoundChain::Create() {
    auto *chain = new SoundChain;
    if (chain) chain->m_rLatency = GetLatency();
    return chain;
}

std::array<SoundNode *, 4> SoundChain::Nodes() const { return {m_pDecoder, m_pResampler, m_pGain, m_pFade}; }

SoundChain::~SoundChain() { DestroyNodes(); }

// Build and the null checks in the other methods test these pointers, so each release has to leave
// null behind. A link number of -1 means "not connected", which Rebuild relies on to skip a link.
void SoundChain::DestroyNodes() {
    SND_fn_vReleaseNode(m_pDecoder);
    SND_fn_vReleaseNode(m_pResampler);
    SND_fn_vReleaseNode(m_pGain);
    SND_fn_vReleaseNode(m_pFade);
    m_lFadeToGain = m_lResamplerToDecoder = m_lGainToResampler = -1;
}

// Both formats are checked before either is kept, so a refused one leaves the earlier pair whole.
bool SoundChain::StoreFormats(const SND_tdstOutputFormat *input, const SND_tdstOutputFormat *output) {
    for (const SND_tdstOutputFormat *format : {input, output})
        if (!format || format->ul_Tag != SND_C_FormatPcm || !SND_fn_bIsPcmFormatValid(format)) return false;
    m_stInput = *input;
    m_stOutput = *output;
    return true;
}

namespace {

template <class Node> bool MakeOrFormat(Node *&node, const SND_tdstOutputFormat *format) {
    if (!node) node = new Node;
    return node && node->SetFormat(format);
}

} // namespace

// A decoder left over from the previous part only takes the new format; otherwise one is created
// from the stored type and resource.
bool SoundChain::Build() {
    if (m_pDecoder) {
        if (!m_pDecoder->SetFormat(&m_stInput)) return false;
    } else if (Create_TDecoder(&m_pDecoder, &m_stInput, m_lDecoderType, m_pResource) != 0) {
        return false;
    }
    // The resampler changes the rate but not the channels. Mono at 22050 going to stereo at 48000
    // leaves it as mono at 48000, and the gain node makes the second channel.
    SND_tdstOutputFormat resampled = m_stOutput;
    resampled.uw_Channels = m_stInput.uw_Channels;
    if (!MakeOrFormat(m_pResampler, &resampled) || !MakeOrFormat(m_pGain, &m_stOutput) ||
        !MakeOrFormat(m_pFade, &m_stOutput))
        return false;
    // The links come after the formats because the gain node's Connect reads the channel count
    // from its input. Data is pulled the way the links point: fade, gain, resampler, decoder.
    m_lFadeToGain = m_pFade->Connect(m_pGain);
    m_lGainToResampler = m_pGain->Connect(m_pResampler);
    m_lResamplerToDecoder = m_pResampler->Connect(m_pDecoder);
    return m_lFadeToGain == 0 && m_lGainToResampler == 0 && m_lResamplerToDecoder == 0;
}

int32_t SoundChain::Init(const SND_tdstOutputFormat *input, const SND_tdstOutputFormat *output, int32_t decoderType,
                         SND_tdstResourceHeader *resource) {
    return StoreAndBuild(input, output, decoderType, resource);
}

int32_t SoundChain::StoreAndBuild(const SND_tdstOutputFormat *input, const SND_tdstOutputFormat *output,
                                  int32_t decoderType, SND_tdstResourceHeader *resource) {
    // A refused format returns before the type, the resource or any node is touched.
    if (!StoreFormats(input, output)) return 0;
    m_lDecoderType = decoderType;
    m_pResource = resource;
    if (Build()) return 1;
    DestroyNodes();
    return 0;
}

int32_t SoundChain::Rebuild(const SND_tdstOutputFormat *input, const SND_tdstOutputFormat *output,
                            int32_t decoderType, SND_tdstResourceHeader *resource) {
    struct Link {
        SoundNode *node;
        int32_t &number;
    } links[] = {{m_pFade, m_lFadeToGain}, {m_pResampler, m_lResamplerToDecoder}, {m_pGain, m_lGainToResampler}};
    // The links are undone before any node is released. Each number goes to -1 through the
    // reference as soon as its link is gone, so a later call does not undo it twice if this one
    // stops halfway.
    for (Link &link : links) {
        if (link.number == -1 || !link.node) continue;
        if (!link.node->Disconnect(link.number)) return 0;
        link.number = -1;
    }
    for (SoundNode *node : Nodes())
        if (node) node->Reset();
    // Build hands the resource only to a newly created decoder, so a kept one must be given it
    // here.
    if (m_pDecoder) m_pDecoder->m_pResource = resource;
    // These comparisons need the old type and format, so they must stay ahead of StoreAndBuild,
    // which overwrites both.
    if (decoderType != m_lDecoderType) SND_fn_vReleaseNode(m_pDecoder);
    if (input && input->uw_Channels != m_stInput.uw_Channels) SND_fn_vReleaseNode(m_pResampler);
    return StoreAndBuild(input, output, decoderType, resource);
}

int32_t SoundChain::ConnectInput(SoundNode *node) { return m_pDecoder ? m_pDecoder->Connect(node) : -1; }
int32_t SoundChain::DisconnectInput(int32_t number) { return m_pDecoder ? m_pDecoder->Disconnect(number) : 0; }

void SoundChain::SetParams(const SND_tdstPrivateParams *params) {
    SND_tdstReal left = 0, right = 0;
    if (params->l_Type == 0) {
        SND_tdstReal leftDb, rightDb;
        SND_fn_vVolPanToVolLR(params->r_Volume, params->uc_Pan, m_stInput.uw_Channels == 1, &leftDb, &rightDb);
        left = SND_fn_rDbToAmplitudeSnd(leftDb);
        right = SND_fn_rDbToAmplitudeSnd(rightDb);
    } else if (params->l_Type == 2) {
        // The stored angle goes into the new one, so the result depends on earlier calls as well
        // as on the parameters.
        m_lAngle = SND_fn_lSoundAngleToSurroundAngle(m_lAngle, params->l_Angle);
        SND_tdstReal level = SND_fn_rDbToAmplitudeSnd(params->r_Volume);
        // The coefficient is scaled to 16.16 before the multiplication: 0.5 becomes 32768.
        left = SND_fn_rMulRealRealSnd(SND_tdstReal(SND_fn_fGetSurroundLtCoef(m_lAngle) * 65536.0f), level);
        right = SND_fn_rMulRealRealSnd(SND_tdstReal(SND_fn_fGetSurroundRtCoef(m_lAngle) * 65536.0f), level);
    }
    if (m_pGain) m_pGain->SetGains(left, right);
    if (m_pResampler) m_pResampler->SetDynamicPitch(params->r_Pitch);
}

void SoundChain::SetPosition(SND_tdstReal seconds) {
    if (m_pDecoder) m_pDecoder->SetPosition(seconds);
}

SND_tdstReal SoundChain::GetPosition() {
    if (!m_pDecoder) return SND_C_PositionUnknown;
    SND_tdstReal position = m_pDecoder->GetPosition();
    // These two values are marks and not times, so they are returned before the latency is taken
    // off.
    if (position == SND_C_PositionUnknown || position == SND_C_PositionEnded) return position;
    position -= m_rLatency;
    // Until the first sound has passed through the latency the position stays at 0: 0.1 s decoded
    // with 0.25 s of latency gives 0, while 1 s gives 0.75 s.
    return position < 0 ? 0 : position;
}

void SoundChain::GetGains(SND_tdstReal *left, SND_tdstReal *right) {
    if (m_pGain) {
        m_pGain->GetEffectiveGains(left, right);
    } else {
        *left = *right = SND_C_One;
    }
}

void SoundChain::SetVolumeFade(SND_tdstReal duration, int32_t curve, SND_tdstReal target) {
    if (m_pFade) m_pFade->StartFade(duration, curve, target);
}

void SoundChain::SetVolume(SND_tdstReal level) {
    if (m_pFade) m_pFade->SetLevel(level);
}

void SoundChain::GetFadeState(SND_tdstFadeState *state) {
    if (m_pFade) {
        m_pFade->GetFadeState(state);
    } else {
        *state = {};
    }
}

void SoundChain::SetFadeState(const SND_tdstFadeState *state) {
    if (m_pFade) m_pFade->SetFadeState(state);
}

void SoundChain::Pause() {
    for (SoundNode *node : Nodes())
        if (node) node->Pause();
}

void SoundChain::Resume() {
    for (SoundNode *node : Nodes())
        if (node) node->Resume();
}

SoundNode *SoundChain::GetOutputNode() {
    if (m_pFade) return m_pFade;
    if (m_pGain) return m_pGain;
    return m_pDecoder;
}

uint32_t SoundChain::GetReadSize() { return m_pDecoder ? m_pDecoder->GetReadSize() : 0; }

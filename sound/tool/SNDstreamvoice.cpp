// The stream voice: a resource's attack part once, then its loop part for
// ever, through one output node that switches parts without a gap.
#include "sound/library/SNDerror.h"
#include "sound/tool/SNDsource.h"

namespace {

// A resource without a part description counts as not streamed, so SetParams leaves its pitch
// alone.
bool Streamed(SoundResource *resource) {
    const SoundPartDesc *part = SND_fn_pstGetPartDescSnd(resource);
    return part && part->l_Streamed;
}

} // namespace

// Returns 0 and writes *voice only when the whole voice is built; each failure gives -1 and leaves
// *voice untouched. Deleting the half-built object is enough to clean up, because the destructor
// releases whatever nodes Start had already stored.
int32_t SoundStreamVoice::Create(const SoundPartDesc *description, const SND_tdstOutputFormat *format,
                                 SoundResource *resource, const SoundPlayParams *params, SoundStreamVoice **voice) {
    if (!resource || !description) return -1;
    auto *made = new SoundStreamVoice;
    if (!made) return -1;
    if (!made->SetFormat(format)) {
        delete made;
        return -1;
    }
    SND_fn_vSplitAttackLoopSnd(resource, description, &made->m_stAttack, &made->m_stLoop);
    // The result is seconds in 16.16 fixed point: 22050 attack samples at 44100 Hz give 0x8000,
    // half a second. The shift is done in 64 bits because sample counts above 65535 would not fit
    // in 32, and the rate test keeps out a division by zero.
    if (resource->st_Header.l_Kind == TYPE_SAMPLE && resource->st_Sample.ul_SampleRate)
        made->m_rAttackDuration =
            SND_tdstReal((int64_t(resource->st_Sample.ul_AttackSamples) << 16) / resource->st_Sample.ul_SampleRate);
    // Has to be set before Start, which hands the resource to the part source.
    made->m_pResource = resource;
    if (!made->Start()) {
        delete made;
        return -1;
    }
    // Comes after Start, which fills m_stParams with its own starting values and creates the part
    // source that SetParams forwards to.
    made->SetParams(params);
    *voice = made;
    return 0;
}

// Returns 1 when the part source is connected to the output, 0 otherwise. It releases nothing on
// failure and leaves that to the destructor.
int32_t SoundStreamVoice::Start() {
    m_stParams.r_Pitch = SND_C_One;
    m_stParams.uc_Pan = 64;
    m_pOutput = new SoundOutputNode;
    if (!m_pOutput || !m_pOutput->SetFormat(&m_stFormat)) return 0;
    // The two notifications drive the loop: near the end the loop part is prepared, at the end of
    // data it is switched in. Both receive this voice as their context.
    m_pOutput->SetCallback(SND_C_OutputNearEnd, OnNearEnd, this);
    m_pOutput->SetCallback(SND_C_OutputEndOfData, OnEndOfData, this);
    // A resource with an empty attack begins directly with its loop part. m_lLooping is not set
    // here, only at the first end of data.
    const SoundPartDesc *first = m_stAttack.ul_Length ? &m_stAttack : &m_stLoop;
    if (SND_fn_lCreatePartSourceSnd(&m_pPartSource, first, &m_stFormat, m_pResource, &m_stParams) != 0) return 0;
    m_lOutputToPart = m_pOutput->Connect(m_pPartSource->GetOutputNode());
    if (m_lOutputToPart == -1) return 0;
    m_pOutput->m_lNoLatency = 1;
    return 1;
}

SoundStreamVoice::~SoundStreamVoice() {
    SND_fn_vReleaseNode(m_pPartSource);
    SND_fn_vReleaseNode(m_pOutput);
}

// m_lPrepared makes repeated near-end notifications harmless until OnEndOfData clears it. The part
// prepared is the loop part even when the loop is already playing, which is what makes it repeat
// for ever.
void SoundStreamVoice::OnNearEnd(void *context, int32_t) {
    auto *voice = static_cast<SoundStreamVoice *>(context);
    if (!voice->m_pPartSource || voice->m_lPrepared) return;
    voice->m_pPartSource->PrepareNext(&voice->m_stLoop, nullptr);
    voice->m_lPrepared = 1;
}

void SoundStreamVoice::OnEndOfData(void *context, int32_t) {
    auto *voice = static_cast<SoundStreamVoice *>(context);
    if (voice->m_pPartSource) {
        // The old connection goes before SwitchTo, and the part source is asked for its output
        // node again afterwards instead of reusing the earlier one. If the switch fails, the
        // connection stays at -1.
        voice->m_pOutput->Disconnect(voice->m_lOutputToPart);
        voice->m_lOutputToPart = -1;
        if (voice->m_pPartSource->SwitchTo(&voice->m_stLoop, voice->m_pResource)) {
            voice->m_pOutput->Reset();
            voice->m_lOutputToPart = voice->m_pOutput->Connect(voice->m_pPartSource->GetOutputNode());
        }
    }
    // Clearing the flag lets the next near-end notification prepare another pass. From here on,
    // positions are counted with the attack in front.
    voice->m_lPrepared = 0;
    voice->m_lLooping = 1;
}

// The output stops before its source, and Resume starts them in the opposite order, so the output
// is not left running over a paused source. Only a running node becomes paused and only a paused
// one runs again; other states are kept.
void SoundStreamVoice::Pause() {
    if (m_pOutput && m_pOutput->m_lState == SND_C_NodeRunning) m_pOutput->m_lState = SND_C_NodePaused;
    if (m_pPartSource) m_pPartSource->Pause();
}

void SoundStreamVoice::Resume() {
    if (m_pPartSource) m_pPartSource->Resume();
    if (m_pOutput && m_pOutput->m_lState == SND_C_NodePaused) m_pOutput->m_lState = SND_C_NodeRunning;
}

// Callers count from the start of the attack, the part source from the start of its own part. With
// a 2 s attack, a request for 5 s during the loop becomes 3 s.
void SoundStreamVoice::SetPosition(SND_tdstReal seconds) {
    if (m_pPartSource) m_pPartSource->SetPosition(m_lLooping ? seconds - m_rAttackDuration : seconds);
}

// Reverses the shift made in SetPosition: 1.5 s into the loop after a 2 s attack reads 3.5 s. The
// unknown and ended markers pass through unchanged, since adding the attack would turn them into
// ordinary times.
SND_tdstReal SoundStreamVoice::GetPosition() {
    if (!m_pPartSource) return SND_C_PositionUnknown;
    SND_tdstReal position = m_pPartSource->GetPosition();
    if (position == SND_C_PositionUnknown || position == SND_C_PositionEnded || !m_lLooping) return position;
    return position + m_rAttackDuration;
}

void SoundStreamVoice::GetGains(SND_tdstReal *left, SND_tdstReal *right) {
    if (m_pPartSource) {
        m_pPartSource->GetGains(left, right);
    } else {
        *left = *right = 0;
    }
}

SoundNode *SoundStreamVoice::GetOutputNode() { return m_pOutput; }
int32_t SoundStreamVoice::HasEnded() { return m_pOutput ? m_pOutput->HasEnded() : 0; }

// The clamp works on the voice's own copy, so the caller's structure keeps its value. A streamed
// resource asked for pitch 1.5 reports the error and plays at 1.0. m_pResource must already be
// set.
void SoundStreamVoice::SetParams(const SoundPlayParams *params) {
    m_stParams = *params;
    if (Streamed(m_pResource) && m_stParams.r_Pitch > SND_C_One) {
        SND_fn_vDisplayErrorEx(29,
                               SND_fn_szFormatStringSnd("Pitch factor cannot be greater than 1.0 for streamed resources "
                                                        "0x%x.\nPitch ratio will be clamp to 1.0)",
                                                        m_pResource->st_Header.l_Id),
                               3);
        m_stParams.r_Pitch = SND_C_One;
    }
    if (m_pPartSource) m_pPartSource->SetParams(&m_stParams);
}

void SoundStreamVoice::SetTrackVolume(SND_tdstReal level, SND_tdstReal duration, int32_t curve, int32_t track,
                                      int32_t channel) {
    // Track levels apply to multitrack resources; for other kinds the call is ignored.
    if (m_pPartSource && m_pResource->st_Header.l_Kind == TYPE_MULTITRACK)
        m_pPartSource->SetTrackVolume(level, duration, curve, track, channel);
}

void SoundStreamVoice::SetTrackFade(SND_tdstReal level, SND_tdstReal duration, int32_t curve, int32_t track,
                                    int32_t channel) {
    if (m_pPartSource && m_pResource->st_Header.l_Kind == TYPE_MULTITRACK)
        m_pPartSource->SetTrackFade(level, duration, curve, track, channel);
}

void SoundStreamVoice::SetVolumeFade(SND_tdstReal, int32_t, SND_tdstReal) {}
void SoundStreamVoice::SetVolume(SND_tdstReal) {}
void SoundStreamVoice::GetFadeState(SND_tdstFadeState *) {}
void SoundStreamVoice::SetFadeState(const SND_tdstFadeState *) {}

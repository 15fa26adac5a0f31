// The multitrack part source: building the per-track chains over the
// demultiplexer, their mix, and passing to the next multitrack in place.
#include "sound/library/SNDerror.h"
#include "sound/library/SNDmaths.h"
#include "sound/library/SNDmicro.h"
#include "sound/library/SNDtool.h"
#include "sound/tool/SNDmixer.h"
#include "sound/tool/SNDmultitrack.h"

#include <algorithm>

namespace {

// Levels are 16.16 fixed point: the value is -0x600000, and 0x60 is 96.
constexpr SND_tdstReal kSilence = SND_tdstReal(0xFFA00000); // -96 dB

// The input is described as PCM whatever the track's decoder, which the chain receives as a
// separate argument.
SND_tdstOutputFormat TrackInput(const SND_tdstTrackRecord &track) {
    return {SND_C_FormatPcm, track.uw_Bits, track.uw_Channels, track.ul_SampleRate};
}

// Keeps a node that already exists, so a hand-over gives it its format again. After a refusal the
// node stays in its member, where ReleaseAll finds it.
template <class Node> bool MakeOrFormat(Node *&node, const SND_tdstOutputFormat *format) {
    if (!node) node = new Node;
    return node && node->SetFormat(format);
}

// Disconnects a connection that exists; false when the node refuses.
bool Unlink(SoundNode *node, int32_t &number) {
    // A missing connection or node counts as done, so a partly wired graph can be unlinked. The
    // number is cleared only after the node agrees, which keeps a refused connection on record.
    if (number == -1 || !node) return true;
    if (!node->Disconnect(number)) return false;
    number = -1;
    return true;
}

// The level of a track on a multitrack channel: the channel's value, 0 dB when it has none.
SND_tdstReal ChannelLevel(int32_t channel, int32_t track) {
    // Both an unknown channel and a track past the channel's value count end in 0 dB.
    const SND_tdstMttChannel *found = SND_fn_pstFindMttChannelTool(channel);
    return found && track < found->l_ValueCount ? found->p_Values[track] : 0;
}

} // namespace

MultiTrackPartSource::~MultiTrackPartSource() { ReleaseAll(); }

// Releases the whole graph, including a reader still waiting for a hand-over. It can run twice,
// after a failed build and again from the destructor, so it relies on SND_fn_vReleaseNode clearing
// the pointers it gets.
void MultiTrackPartSource::ReleaseAll() {
    for (Track &track : m_aTracks) {
        SND_fn_vReleaseNode(track.p_Chain);
        SND_fn_vReleaseNode(track.p_Fade);
    }
    SND_fn_vReleaseNode(m_pDemux);
    SND_fn_vReleaseNode(m_pReader);
    SND_fn_vReleaseNode(m_pPendingReader);
    SND_fn_vReleaseNode(m_pMixer);
    SND_fn_vReleaseNode(m_pPitch);
    SND_fn_vReleaseNode(m_pGain);
    SND_fn_vReleaseNode(m_pFade);
}

// Visits the nodes that exist, so it also works before a build. The tracks' chains are not among
// them, which is why Pause and Resume loop over those themselves; the pending reader is not
// visited either.
template <class Visit> void MultiTrackPartSource::ForEachNode(Visit visit) {
    for (SoundNode *node : {static_cast<SoundNode *>(m_pReader), static_cast<SoundNode *>(m_pDemux),
                            static_cast<SoundNode *>(m_pMixer), static_cast<SoundNode *>(m_pPitch),
                            static_cast<SoundNode *>(m_pGain), static_cast<SoundNode *>(m_pFade)})
        if (node) visit(node);
    for (int32_t t = 0; t < m_lTracks; ++t)
        if (m_aTracks[t].p_Fade) visit(m_aTracks[t].p_Fade);
}

// Wires reader, demux, then a chain and a fade for each track, then mixer, pitch, gain and the
// final fade, each node connected to the one it reads from. Nodes that exist are reused, so this
// serves the first build and each hand-over. On false the graph is half wired and Build releases
// it.
bool MultiTrackPartSource::BuildNodes() {
    const SND_tdstMultiTrackRecord &record = Record();
    if (!m_pReader && SND_fn_lCreateReaderSnd(&m_stPart, m_pResource, &m_pReader) != 0) return false;
    if (!m_pDemux) m_pDemux = MultiTrackDemux::Create(m_lTracks);
    if (!m_pDemux) return false;
    m_lDemuxToReader = m_pDemux->Connect(m_pReader);
    // These nodes answer 0 for a good connection, while the mixer answers a key from 1 up, so its
    // result is tested against -1 further down.
    if (m_lDemuxToReader != 0) return false;
    uint32_t largest = 0;
    for (int32_t t = 0; t < m_lTracks; ++t) {
        Track &track = m_aTracks[t];
        const SND_tdstTrackRecord stored = SND_fn_stGetTrackRecordSnd(&record, t);
        const SND_tdstOutputFormat input = TrackInput(stored);
        // Each chain converts to the common mixing rate and the source's channel count, since the
        // mixer converts nothing. With tracks at 22050 and 44100 Hz, both chains deliver 44100.
        const SND_tdstOutputFormat output{SND_C_FormatPcm, stored.uw_Bits, m_stFormat.uw_Channels, m_ulMixingRate};
        // A chain that exists was given its new formats by Rebuild in SwitchTo and needs no Init
        // here.
        if (!track.p_Chain) {
            track.p_Chain = SoundChain::Create();
            if (!track.p_Chain || !track.p_Chain->Init(&input, &output, int32_t(stored.ul_Decoder), &m_pResource->st_Header))
                return false;
        }
        track.l_ChainToDemux = track.p_Chain->ConnectInput(m_pDemux);
        if (track.l_ChainToDemux != 0) return false;
        // An existing fade just takes the new format, and a missing one is created with it.
        if (track.p_Fade ? !track.p_Fade->SetFormat(&output) : !(track.p_Fade = SoundFadeNode::Create(&output)))
            return false;
        track.l_FadeToChain = track.p_Fade->Connect(track.p_Chain->GetOutputNode());
        if (track.l_FadeToChain != 0) return false;
        largest = std::max(largest, track.p_Chain->GetReadSize());
    }
    // Can be set only after the loop, since each chain's read size is known once the chain is
    // made.
    m_pDemux->m_ulLargestRequest = largest + 8;
    // Connect compares each fade's format with this one and answers -1 on a difference, which ends
    // the build.
    const SND_tdstOutputFormat mixed{SND_C_FormatPcm, 16, m_stFormat.uw_Channels, m_ulMixingRate};
    if (!m_pMixer && SND_fn_lCreateMixer(&mixed, &m_pMixer) != 0) return false;
    if (!m_pMixer->SetFormat(&mixed)) return false;
    for (int32_t t = 0; t < m_lTracks; ++t) {
        m_aTracks[t].l_MixerToFade = m_pMixer->Connect(m_aTracks[t].p_Fade);
        if (m_aTracks[t].l_MixerToFade == -1) return false;
    }
    // From the pitch node on, the graph runs in the source's own format, while the mixer before it
    // runs at m_ulMixingRate.
    if (!MakeOrFormat(m_pPitch, &m_stFormat) || !MakeOrFormat(m_pGain, &m_stFormat) ||
        !MakeOrFormat(m_pFade, &m_stFormat))
        return false;
    m_lPitchToMixer = m_pPitch->Connect(m_pMixer);
    m_lGainToPitch = m_pGain->Connect(m_pPitch);
    m_lFadeToGain = m_pFade->Connect(m_pGain);
    if (m_lPitchToMixer != 0 || m_lGainToPitch != 0 || m_lFadeToGain != 0) return false;
    // Ties each decoder to its track number in the demux. SwitchTo removes these ties before it
    // rebuilds the chains.
    for (int32_t t = 0; t < m_lTracks; ++t)
        if (!m_pDemux->Associate(m_aTracks[t].p_Chain->m_pDecoder, t)) return false;
    // New tracks start at their channel's level with the hand-over fade open;
    // each chain plays its track at the track's own volume, centred.
    for (int32_t t = 0; t < m_lTracks; ++t) {
        Track &track = m_aTracks[t];
        // l_New is set when the tracks are first sized and cleared below, so a hand-over does not
        // set the channel's level or the fade again.
        if (track.l_New) {
            track.p_Chain->SetVolume(ChannelLevel(record.l_ChannelId, t));
            track.p_Fade->SetLevel(0);
        }
        SND_tdstPrivateParams flat{};
        flat.r_Pitch = SND_C_One;
        flat.r_Volume = SND_fn_stGetTrackRecordSnd(&record, t).r_Volume;
        flat.uc_Pan = 64;
        track.p_Chain->SetParams(&flat);
        track.l_New = 0;
    }
    return true;
}

int32_t MultiTrackPartSource::Build() {
    // The first build sizes the tracks from the resource; later ones reuse them.
    if (!m_lTracks) {
        const SND_tdstMultiTrackRecord &record = Record();
        // Checked before the count is stored, because the loops index m_aTracks by it. Fewer than
        // two tracks are refused as well.
        if (record.l_TrackCount < 2 || record.l_TrackCount > MultiTrackDemux::kMaxTracks || !record.p_Tracks) return 0;
        m_lTracks = record.l_TrackCount;
        for (int32_t t = 0; t < m_lTracks; ++t) {
            // The highest track rate becomes the mixing rate: 22050, 44100 and 32000 Hz give
            // 44100.
            m_ulMixingRate = std::max(m_ulMixingRate, SND_fn_stGetTrackRecordSnd(&record, t).ul_SampleRate);
            // Starts the track as new, with no nodes and with its three connection numbers at -1,
            // the value Unlink takes for not connected.
            m_aTracks[t] = {nullptr, nullptr, 1, -1, -1, -1};
        }
    }
    if (BuildNodes()) return 1;
    ReleaseAll();
    return 0;
}

void MultiTrackPartSource::Pause() {
    ForEachNode([](SoundNode *node) { node->Pause(); });
    for (int32_t t = 0; t < m_lTracks; ++t)
        if (m_aTracks[t].p_Chain) m_aTracks[t].p_Chain->Pause();
}

void MultiTrackPartSource::Resume() {
    ForEachNode([](SoundNode *node) { node->Resume(); });
    for (int32_t t = 0; t < m_lTracks; ++t)
        if (m_aTracks[t].p_Chain) m_aTracks[t].p_Chain->Resume();
}

// A multitrack plays from its start only.
void MultiTrackPartSource::SetPosition(SND_tdstReal) {}

// Works on the last node of the graph, apart from the volume of the play parameters, which
// SetParams puts on the gain node.
void MultiTrackPartSource::SetVolumeFade(SND_tdstReal duration, int32_t curve, SND_tdstReal target) {
    if (m_pFade) m_pFade->StartFade(duration, curve, target);
}

void MultiTrackPartSource::SetVolume(SND_tdstReal level) {
    if (m_pFade) m_pFade->SetLevel(level);
}

// Track 0 stands for all of them, as they are fed from one reader. Without a chain the position is
// unknown.
SND_tdstReal MultiTrackPartSource::GetPosition() {
    return m_aTracks[0].p_Chain ? m_aTracks[0].p_Chain->GetPosition() : SND_C_PositionUnknown;
}

// Averages the tracks' gains, then applies the gain node's. Two tracks at 1.0 and 0.5 sum to
// 98304, the average is 49152 or 0.75, and a gain of 0.5 makes it 0.375. The 64-bit sums keep the
// addition from overflowing.
void MultiTrackPartSource::GetGains(SND_tdstReal *left, SND_tdstReal *right) {
    int64_t sumLeft = 0, sumRight = 0;
    for (int32_t t = 0; t < m_lTracks; ++t) {
        SND_tdstReal l = 0, r = 0;
        if (m_aTracks[t].p_Chain) m_aTracks[t].p_Chain->GetGains(&l, &r);
        sumLeft += l;
        sumRight += r;
    }
    SND_tdstReal gainLeft = 0, gainRight = 0;
    if (m_pGain) m_pGain->GetEffectiveGains(&gainLeft, &gainRight);
    // Keeps the division valid before the first build, when there are no tracks.
    const int32_t tracks = std::max(m_lTracks, 1);
    *left = SND_fn_rMulRealRealSnd(SND_tdstReal(sumLeft / tracks), gainLeft);
    *right = SND_fn_rMulRealRealSnd(SND_tdstReal(sumRight / tracks), gainRight);
}

SoundNode *MultiTrackPartSource::GetOutputNode() { return m_pFade; }

void MultiTrackPartSource::SetParams(const SoundPlayParams *params) {
    SND_tdstPrivateParams converted{};
    SND_fn_vBestConvertionForSndParToPrivSndPar(params, &converted, SND_fn_lGetConversionTypeSnd(), m_pResource);
    if (converted.r_Pitch > SND_C_One) {
        SND_fn_vDisplayErrorEx(29,
                               "Pitch factor cannot be greater than 1.0 for MultiTrack resources.\nPitch ratio will "
                               "be clamp to 1.0)",
                               3);
        converted.r_Pitch = SND_C_One;
    }
    if (m_pPitch) m_pPitch->SetDynamicPitch(converted.r_Pitch);
    if (!m_pGain) return;
    // The resource's own volume is combined with the requested one and held at -96 dB or above, so
    // a result of -110 dB would become -96.
    const SND_tdstReal level = std::max(SND_fn_rAddVolumeSnd(Record().r_Volume, converted.r_Volume), kSilence);
    // Both gains start at 0, so a parameter type other than 0 or 2 leaves the source silent.
    SND_tdstReal left = 0, right = 0;
    if (converted.l_Type == 0) {
        // The pan applies only to a resource with fewer than two channels; others stay at the
        // centre value 64.
        const uint8_t pan = SND_fn_lGetChannelCountTool(&m_pResource->st_Header) < 2 ? converted.uc_Pan : 64;
        SND_tdstReal leftDb, rightDb;
        SND_fn_vVolPanToVolLR(level, pan, m_stFormat.uw_Channels == 1, &leftDb, &rightDb);
        left = SND_fn_rDbToAmplitudeSnd(leftDb);
        right = SND_fn_rDbToAmplitudeSnd(rightDb);
    } else if (converted.l_Type == 2) {
        // The previous angle goes in with the new one, so the result depends on earlier calls and
        // m_lAngle has to be kept between them.
        m_lAngle = SND_fn_lSoundAngleToSurroundAngle(m_lAngle, converted.l_Angle);
        const SND_tdstReal amplitude = SND_fn_rDbToAmplitudeSnd(level);
        // The factor 65536 turns the coefficient into 16.16 fixed point, so 0.5 becomes 32768
        // before it is multiplied by the amplitude.
        left = SND_fn_rMulRealRealSnd(SND_tdstReal(SND_fn_fGetSurroundLtCoef(m_lAngle) * 65536.0f), amplitude);
        right = SND_fn_rMulRealRealSnd(SND_tdstReal(SND_fn_fGetSurroundRtCoef(m_lAngle) * 65536.0f), amplitude);
    }
    m_pGain->SetGains(left, right);
}

// The call is broadcast to every software source, so one with another channel id, no such track or
// no chain ignores it. A duration of 0 sets the level at once instead of starting a fade.
void MultiTrackPartSource::SetTrackVolume(SND_tdstReal level, SND_tdstReal duration, int32_t curve, int32_t track,
                                          int32_t channel) {
    if (track < 0 || track >= m_lTracks || !m_aTracks[track].p_Chain || channel != Record().l_ChannelId) return;
    if (duration == 0)
        m_aTracks[track].p_Chain->SetVolume(level);
    else
        m_aTracks[track].p_Chain->SetVolumeFade(duration, curve, level);
}

void MultiTrackPartSource::SetTrackFade(SND_tdstReal level, SND_tdstReal duration, int32_t curve, int32_t track,
                                        int32_t channel) {
    // The same filter as for the volume, but it tests the track's fade node, which is the one
    // changed here.
    if (track < 0 || track >= m_lTracks || !m_aTracks[track].p_Fade || channel != Record().l_ChannelId) return;
    if (duration == 0)
        m_aTracks[track].p_Fade->SetLevel(level);
    else
        m_aTracks[track].p_Fade->StartFade(duration, curve, level);
}

void MultiTrackPartSource::GetFadeState(SND_tdstFadeState *state) {
    if (m_pFade)
        m_pFade->GetFadeState(state);
    else
        *state = {};
}

void MultiTrackPartSource::SetFadeState(const SND_tdstFadeState *state) {
    if (m_pFade) m_pFade->SetFadeState(state);
}

// Prepares the next part while the current one still holds the graph. When both are streamed or
// both are not, the present reader opens the next part itself; otherwise a second reader is made
// and waits for SwitchTo.
int32_t MultiTrackPartSource::PrepareNext(const SoundPartDesc *description, SoundResource *resource) {
    if (!m_pReader) return 0;
    if (description->l_Streamed == m_stPart.l_Streamed) return m_pReader->Open(description);
    // Drops a reader left from an earlier call, so preparing twice keeps the latest one.
    SND_fn_vReleaseNode(m_pPendingReader);
    return SND_fn_lCreateReaderSnd(description, resource ? resource : m_pResource, &m_pPendingReader) == 0;
}

// Unlinks every connection BuildNodes made and stops at the first refusal. The nodes themselves
// stay alive for reuse. Connections already undone are marked -1, so they are passed over if this
// runs again.
bool MultiTrackPartSource::Disconnect() {
    if (!Unlink(m_pDemux, m_lDemuxToReader)) return false;
    for (int32_t t = 0; t < m_lTracks; ++t) {
        Track &track = m_aTracks[t];
        if (track.l_ChainToDemux != -1) {
            if (!track.p_Chain || !track.p_Chain->DisconnectInput(track.l_ChainToDemux)) return false;
            track.l_ChainToDemux = -1;
        }
        if (!Unlink(track.p_Fade, track.l_FadeToChain)) return false;
    }
    for (int32_t t = 0; t < m_lTracks; ++t)
        if (!Unlink(m_pMixer, m_aTracks[t].l_MixerToFade)) return false;
    return Unlink(m_pPitch, m_lPitchToMixer) && Unlink(m_pGain, m_lGainToPitch) && Unlink(m_pFade, m_lFadeToGain);
}

// Moves the graph to the next resource without making new chains, fades or a mixer. On each
// failure everything is released and 0 is returned, so the source has no output node afterwards.
int32_t MultiTrackPartSource::SwitchTo(const SoundPartDesc *description, SoundResource *resource) {
    const SND_tdstMultiTrackRecord &next = resource->st_MultiTrack;
    // The chains and fades are reused one for one, so the track counts must be equal: going from 4
    // tracks to 3 fails here.
    if (!m_pDemux || next.l_TrackCount != m_lTracks || !Disconnect()) {
        ReleaseAll();
        return 0;
    }
    // The reader and the demux are left out of this reset because Bind and Reinit prepare them
    // below.
    for (SoundNode *node : {static_cast<SoundNode *>(m_pMixer), static_cast<SoundNode *>(m_pPitch),
                            static_cast<SoundNode *>(m_pGain), static_cast<SoundNode *>(m_pFade)})
        if (node) node->Reset();
    // Has to come before Rebuild, while m_pDecoder still names the decoders the demux was given.
    for (int32_t t = 0; t < m_lTracks; ++t)
        if (m_aTracks[t].p_Chain) m_pDemux->Dissociate(m_aTracks[t].p_Chain->m_pDecoder);
    // A pending reader exists when the next part differs in streaming. The old one can go now,
    // since Disconnect has already unlinked the demux from it.
    if (m_pPendingReader) {
        SND_fn_vReleaseNode(m_pReader);
        m_pReader = m_pPendingReader;
        m_pPendingReader = nullptr;
    }
    // Worked out afresh from the next resource, so the rate can also fall, for instance from 44100
    // to 22050 Hz. Build would not do this, as it computes the rate only while m_lTracks is 0.
    uint32_t rate = 0;
    for (int32_t t = 0; t < m_lTracks; ++t) rate = std::max(rate, SND_fn_stGetTrackRecordSnd(&next, t).ul_SampleRate);
    // The checks run in order, so the demux is set up again only after the reader has taken the
    // new part.
    bool ready = m_pReader && m_pReader->Bind(description, &resource->st_Header) && m_pDemux->Reinit(m_lTracks);
    for (int32_t t = 0; ready && t < m_lTracks; ++t) {
        const SND_tdstTrackRecord stored = SND_fn_stGetTrackRecordSnd(&next, t);
        const SND_tdstOutputFormat input = TrackInput(stored);
        const SND_tdstOutputFormat output{SND_C_FormatPcm, stored.uw_Bits, m_stFormat.uw_Channels, rate};
        ready = m_aTracks[t].p_Chain &&
                m_aTracks[t].p_Chain->Rebuild(&input, &output, int32_t(stored.ul_Decoder), &resource->st_Header);
        if (ready) m_aTracks[t].p_Fade->Reset();
    }
    if (!ready) {
        ReleaseAll();
        return 0;
    }
    // The members change only once every chain is ready, and before Build, which reads the rate
    // and the resource from them to wire the kept nodes again.
    m_ulMixingRate = rate;
    m_pResource = resource;
    m_stPart = *description;
    return Build();
}

// Multitrack music in software: a stream of 2 to 8 tracks stored chunk by
// chunk, split by MultiTrackDemux into one byte stream per track decoder, and
// the part source that plays every track of a multitrack resource through one
// mix.
//
// Stream: a 32-byte header (version 4, track count, stream offset above 32,
// last chunk id, chunk header size 12 + 4 x tracks, chunk size, ring divisor,
// initial block size), the initial block (one size per track, then each
// track's first data), then chunks of the chunk size: id, a word, the marker
// 3, one byte count per track, then the tracks' bytes back to back.
// Everything read is checked before it is used: a header, initial block or
// chunk that does not hold together (track count other than 2-8 or the
// resource's, a chunk smaller than its header, initial sizes past the block
// or larger than the track's first request, byte counts past the chunk, a
// ring above 4 MB) is refused as an invalid header is: a report, the node
// ended, -1, nothing read or written past a buffer.
#pragma once

#include "sound/tool/SNDsource.h"

class MultiTrackDemux : public SoundSingleInputNode {
public:
    static constexpr int32_t kMaxTracks = 8;
    static constexpr uint32_t kRingBudget = 4u << 20;

    // Null for a track count outside 2..8 or when memory is full.
    static MultiTrackDemux *Create(int32_t tracks);
    int32_t IsInputFormatAccepted(const SND_tdstOutputFormat *format) override;
    int32_t GetPositionBytes() override;
    // The bytes of the track whose key is the caller (its decoder).
    int32_t GetBytes(const SND_tdstRequest *request, uint32_t *count, void *caller) override;
    ~MultiTrackDemux() override;
    // 1 when the index is a track and its entry free.
    int32_t Associate(void *key, int32_t track);
    void Dissociate(void *key);
    // Back to the start for a stream of this many tracks; 0 below 2 or above 8.
    int32_t Reinit(int32_t tracks);

    // The largest read of the track decoders plus 8: sizes the chunk ring.
    uint32_t m_ulLargestRequest = 0;
    int32_t m_lTracks = 0;

    // The turn counter every demultiplexer shares (changed under the tool lock).
    static int32_t s_lTurn;

private:
    struct Span {
        uint32_t start, read, end;
    };
    struct Track {
        void *key;
        int32_t slot;
        int32_t finished;
        int32_t delivered;
        const uint8_t *initial;
        uint32_t initialBytes;
    };
    int32_t Initialise();
    // The input's bytes into buffer: its code, or -1 for a short read that is not the end.
    int32_t Read(void *buffer, uint32_t bytes, uint32_t *got);
    int32_t ReadChunk(int32_t slot);
    // Ends the node as an invalid header does, with a report.
    int32_t Refuse(const char *text);
    uint32_t ChunkId(int32_t slot) const;
    Span &At(int32_t slot, int32_t track) { return m_pSpans[slot * kMaxTracks + track]; }
    void FreeBuffers();
    void FreeInitialWhenTaken();
    int32_t FindTrack(void *key) const;

    uint32_t m_aHeader[8] = {};
    Track m_aTrack[kMaxTracks] = {};
    uint8_t *m_pRing = nullptr;
    Span *m_pSpans = nullptr;
    int32_t m_lSlots = 0;
    uint8_t *m_pInitial = nullptr;
    int32_t m_lInitialised = 0, m_lFirstChunkRead = 0, m_lHeaderRead = 0, m_lHeaderInvalid = 0;
    int32_t m_lWaitingTrack = -1;
    int32_t m_lPendingNearEnd = 0;
    uint32_t m_ulBytePosition = 0;
};

class SoundMixer;

// Plays a multitrack: reader, demultiplexer, one chain and track fade node
// per track, the mixer at the highest track rate, then the pitch node, the
// gain node and the final fade node. Track volumes apply to the chain's fade
// node (the game's track volumes, kept from part to part) and to the track
// fade node (a theme's hand-over fades), and only for the resource's channel.
class MultiTrackPartSource : public SoundPartSource {
public:
    void Pause() override;
    void Resume() override;
    void SetPosition(SND_tdstReal seconds) override;
    void SetVolumeFade(SND_tdstReal duration, int32_t curve, SND_tdstReal target) override;
    void SetVolume(SND_tdstReal level) override;
    SND_tdstReal GetPosition() override;
    void GetGains(SND_tdstReal *left, SND_tdstReal *right) override;
    SoundNode *GetOutputNode() override;
    void SetParams(const SoundPlayParams *params) override;
    void SetTrackVolume(SND_tdstReal level, SND_tdstReal duration, int32_t curve, int32_t track, int32_t channel) override;
    void SetTrackFade(SND_tdstReal level, SND_tdstReal duration, int32_t curve, int32_t track, int32_t channel) override;
    void GetFadeState(SND_tdstFadeState *state) override;
    void SetFadeState(const SND_tdstFadeState *state) override;
    int32_t PrepareNext(const SoundPartDesc *description, SoundResource *resource) override;
    int32_t SwitchTo(const SoundPartDesc *description, SoundResource *resource) override;
    ~MultiTrackPartSource() override;
    // The build sequence (the first sizes the tracks from the resource: 2 to 8);
    // existing nodes are reused. 0 (everything released) or 1.
    int32_t Build();

    struct Track {
        SoundChain *p_Chain;
        SoundFadeNode *p_Fade;
        int32_t l_New;
        int32_t l_ChainToDemux, l_FadeToChain, l_MixerToFade;
    };
    SoundPartDesc m_stPart{};
    SoundLeafNode *m_pReader = nullptr;
    SoundLeafNode *m_pPendingReader = nullptr;
    MultiTrackDemux *m_pDemux = nullptr;
    int32_t m_lDemuxToReader = -1;
    Track m_aTracks[MultiTrackDemux::kMaxTracks] = {};
    int32_t m_lTracks = 0;
    SoundMixer *m_pMixer = nullptr;
    SoundResampler *m_pPitch = nullptr;
    SoundGainNode *m_pGain = nullptr;
    SoundFadeNode *m_pFade = nullptr;
    int32_t m_lPitchToMixer = -1, m_lGainToPitch = -1, m_lFadeToGain = -1;
    uint32_t m_ulMixingRate = 0;
    int32_t m_lAngle = 0;

private:
    const SND_tdstMultiTrackRecord &Record() const { return m_pResource->st_MultiTrack; }
    bool BuildNodes();
    bool Disconnect();
    void ReleaseAll();
    template <class Visit> void ForEachNode(Visit visit);
};

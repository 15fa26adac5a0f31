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

class MultiTrackDemux : public SoundNode {
public:
    static constexpr int32_t kMaxTracks = 8;
    static constexpr uint32_t kRingBudget = 4u << 20;

    // Null for a track count outside 2..8 or when memory is full.
    static MultiTrackDemux *Create(int32_t tracks);
    int32_t Connect(SoundNode *input) override;
    int32_t Reconnect(SoundNode *input, int32_t connection) override;
    int32_t Disconnect(int32_t connection) override;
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

    SoundNode *m_pInput = nullptr;
    uint32_t m_aHeader[8] = {};
    Track m_aTrack[kMaxTracks] = {};
    uint8_t *m_pRing = nullptr;
    Span *m_pSpans = nullptr;
    int32_t m_lSlots = 0;
    uint8_t *m_pInitial = nullptr;
    int32_t m_lInitialised = 0, m_lFirstChunkRead = 0, m_lHeaderRead = 0, m_lHeaderInvalid = 0;
    int32_t m_lWaitingTrack = -1;
    int32_t m_lPendingNearEnd = 0;
    int32_t m_lLastEnded = 0; // the input answered the end with the last chunk read
    uint32_t m_ulBytePosition = 0;
};

// 0 and the part source, or -1 with nothing made.
int32_t SND_fn_lCreateMultiTrackPartSourceSnd(SoundPartSource **source, const SoundPartDesc *description,
                                             const SND_tdstOutputFormat *format, SoundResource *resource,
                                             const SoundPlayParams *params);

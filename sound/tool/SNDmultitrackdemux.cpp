// The multitrack demultiplexer: one byte stream per track from the chunked
// multitrack stream.
#include "sound/library/SNDerror.h"
#include "sound/library/SNDplatform.h"
#include "sound/tool/SNDmultitrack.h"

#include <algorithm>
#include <cstring>

// Splits one chunked byte stream into a separate stream for each track decoder. Decoders register
// a key with Associate after Reinit, then pull with GetBytes; the first pulls go through
// Initialise, which loads the header and initial block and sizes a ring of whole chunks. Each
// track keeps its own slot and read offset in the ring, so tracks may advance unevenly, and the
// track that runs out first reads the next chunk for all of them. When the source is not ready,
// the pull is undone and the other tracks are held off until a chunk read succeeds.
int32_t MultiTrackDemux::s_lTurn = 0;

namespace {

// Word indices into m_aHeader. The header is read straight into that array, so this order must
// match the stream's.
enum : int32_t {
    kVersion,
    kTracks,
    kOffset,
    kLastChunk,
    kChunkHeader,
    kChunkSize,
    kRingDivisor,
    kInitialSize,
};

// Copied byte by byte because a chunk may start at an address not aligned for a direct load.
uint32_t Word(const uint8_t *at) {
    uint32_t value;
    std::memcpy(&value, at, 4);
    return value;
}

} // namespace

MultiTrackDemux *MultiTrackDemux::Create(int32_t tracks) {
    if (tracks < 2 || tracks > kMaxTracks) return nullptr;
    auto *made = new MultiTrackDemux;
    if (!made) return nullptr;
    made->m_stFormat = {SND_C_FormatByteStream, 0, 0, 0};
    made->Reinit(tracks);
    return made;
}

MultiTrackDemux::~MultiTrackDemux() { FreeBuffers(); }

void MultiTrackDemux::FreeBuffers() {
    SND_fn_vFreeSnd(m_pRing);
    SND_fn_vFreeSnd(m_pSpans);
    SND_fn_vFreeSnd(m_pInitial);
    m_pRing = nullptr;
    m_pSpans = nullptr;
    m_pInitial = nullptr;
    m_lSlots = 0;
}

// Clears the track keys as well, so every decoder must call Associate again afterwards.
// m_ulLargestRequest and the input connection are kept.
int32_t MultiTrackDemux::Reinit(int32_t tracks) {
    if (tracks < 2 || tracks > kMaxTracks) return 0;
    FreeBuffers();
    m_lTracks = tracks;
    std::memset(m_aTrack, 0, sizeof m_aTrack);
    m_lInitialised = m_lFirstChunkRead = m_lHeaderRead = m_lHeaderInvalid = 0;
    m_lWaitingTrack = -1;
    m_lPendingNearEnd = 0;
    m_ulBytePosition = 0;
    m_lState = SND_C_NodeRunning;
    return 1;
}

int32_t MultiTrackDemux::IsInputFormatAccepted(const SND_tdstOutputFormat *format) {
    return format->ul_Tag == SND_C_FormatByteStream;
}

// Counts the bytes handed to track 0, not the offset reached in the source.
int32_t MultiTrackDemux::GetPositionBytes() {
    if (m_pInput && m_pInput->GetPositionBytes() == SND_C_PositionEnded) return SND_C_PositionEnded;
    return int32_t(m_ulBytePosition);
}

int32_t MultiTrackDemux::Associate(void *key, int32_t track) {
    if (track < 0 || track >= m_lTracks || m_aTrack[track].key) return 0;
    m_aTrack[track].key = key;
    return 1;
}

void MultiTrackDemux::Dissociate(void *key) {
    for (Track &track : m_aTrack)
        if (track.key == key) track.key = nullptr;
}

// A null key never matches, since free entries hold null.
int32_t MultiTrackDemux::FindTrack(void *key) const {
    for (int32_t t = 0; t < m_lTracks; ++t)
        if (key && m_aTrack[t].key == key) return t;
    return -1;
}

// Gives the shared turn back so other demultiplexers can start. Callers test m_lHeaderInvalid
// after an error to avoid a second report.
int32_t MultiTrackDemux::Refuse(const char *text) {
    if (text) SND_fn_vDisplayError(13, text);
    m_lHeaderInvalid = 1;
    m_lState = SND_C_NodeEnded;
    s_lTurn = 0;
    return SND_C_DataError;
}

// The count is clamped to the bytes asked for, because the bounds checks of the callers rely on
// it.
int32_t MultiTrackDemux::Read(void *buffer, uint32_t bytes, uint32_t *got) {
    SND_tdstRequest request{bytes, buffer};
    *got = 0;
    int32_t code = m_pInput ? m_pInput->GetBytes(&request, got, this) : SND_C_DataError;
    *got = std::min(*got, bytes);
    return code;
}

uint32_t MultiTrackDemux::ChunkId(int32_t slot) const { return Word(m_pRing + size_t(slot) * m_aHeader[kChunkSize]); }

int32_t MultiTrackDemux::Initialise() {
    // One demultiplexer reads its header at a time: a read that is not ready
    // waits one round of the tracks pulled in the same pass.
    if (s_lTurn != 0) {
        // With 3 tracks, an attempt that left the turn at 1 makes the next two calls count to 2
        // and then 3, which wraps to 0; the call after those tries again.
        if (++s_lTurn >= m_lTracks) s_lTurn = 0;
        return SND_C_DataNotReady;
    }
    // The turn stays taken when a read below is not ready; success, errors and refusals set it
    // back to 0.
    s_lTurn = 1;
    if (m_lHeaderInvalid) return Refuse(nullptr);
    uint32_t got = 0;
    int32_t code;
    // Once the header is accepted, a retry goes straight on to the initial block.
    if (!m_lHeaderRead) {
        code = Read(m_aHeader, sizeof m_aHeader, &got);
        if (code == SND_C_DataNotReady) return code;
        if (code == SND_C_DataError) {
            s_lTurn = 0;
            SND_fn_vDisplayError(8, "Initialize : Problem getting data from source!");
            return code;
        }
        if (got < sizeof m_aHeader) return Refuse("MultiTrack header cut short!");
        const uint32_t *h = m_aHeader;
        if (h[kVersion] != 4) {
            SND_fn_vDisplayError(13, "You have an old MultiTrack version. Rebuild your MultiTrack files!");
            return Refuse(nullptr);
        }
        // The divisor must be nonzero for the division below, and the last id must be nonzero
        // because 0 marks a ring slot not yet filled. For 4 tracks the chunk header is 12 + 16 =
        // 28 bytes.
        if (h[kTracks] != uint32_t(m_lTracks) || h[kOffset] <= 32 || h[kLastChunk] == 0 ||
            h[kChunkHeader] != 12 + 4 * h[kTracks] || h[kChunkSize] == 0 || h[kRingDivisor] == 0 ||
            h[kInitialSize] == 0)
            return Refuse(nullptr);
        if (h[kChunkSize] < h[kChunkHeader]) return Refuse("MultiTrack chunk smaller than its header!");
        if (h[kInitialSize] > kRingBudget) return Refuse("MultiTrack initial block too large!");
        m_lHeaderRead = 1;
    }
    const uint32_t *h = m_aHeader;
    if (!m_pInitial) m_pInitial = static_cast<uint8_t *>(SND_fn_pvMallocSnd_Real(h[kInitialSize], nullptr));
    if (!m_pInitial) return Refuse("Not enough memory for the MultiTrack initial block!");
    code = Read(m_pInitial, h[kInitialSize], &got);
    if (code == SND_C_DataNotReady) return code;
    if (code == SND_C_DataError) {
        s_lTurn = 0;
        SND_fn_vDisplayError(8, "Initialize : Problem getting data from source!");
        return code;
    }
    if (got < h[kInitialSize]) return Refuse("MultiTrack initial block cut short!");
    // Starts with the size table, one word per track. The sum is 64-bit so that large sizes cannot
    // wrap and pass the test.
    uint64_t used = 4u * uint64_t(m_lTracks);
    for (int32_t t = 0; t < m_lTracks; ++t) used += Word(m_pInitial + 4 * t);
    if (used > h[kInitialSize]) return Refuse("MultiTrack initial sizes run past the initial block!");
    const uint32_t largest = m_ulLargestRequest, divisor = h[kRingDivisor];
    // Twice the largest request in divisor units, rounded up: 5000 over 2048 gives 2 x 2 + 2 = 6
    // slots, 4096 gives 4. A largest request of 0 gives no slots and is refused, so
    // m_ulLargestRequest must be set before the first pull.
    const uint64_t slots = 2 * uint64_t(largest / divisor) + (largest % divisor ? 2 : 0);
    if (slots < 2 || slots * h[kChunkSize] > kRingBudget) return Refuse("MultiTrack chunk ring out of range!");
    m_lSlots = int32_t(slots);
    m_pRing = static_cast<uint8_t *>(SND_fn_pvMallocSnd_Real(uint32_t(slots * h[kChunkSize]), nullptr));
    m_pSpans = static_cast<Span *>(SND_fn_pvMallocSnd_Real(uint32_t(slots * kMaxTracks * sizeof(Span)), nullptr));
    if (!m_pRing || !m_pSpans) return Refuse("Not enough memory for the MultiTrack chunk ring!");
    uint32_t offset = 4 * uint32_t(m_lTracks);
    for (int32_t t = 0; t < m_lTracks; ++t) {
        Track &track = m_aTrack[t];
        track.initialBytes = Word(m_pInitial + 4 * t);
        track.initial = track.initialBytes ? m_pInitial + offset : nullptr;
        offset += track.initialBytes;
        track.slot = 0;
        track.finished = 0;
        track.delivered = 0;
    }
    // An id of 0 is below any nonzero chunk id, so a slot never filled looks older than its
    // neighbour and gets read.
    for (int32_t slot = 0; slot < m_lSlots; ++slot)
        std::memset(m_pRing + size_t(slot) * h[kChunkSize], 0, h[kChunkHeader]);
    std::memset(m_pSpans, 0, size_t(slots) * kMaxTracks * sizeof(Span));
    m_lInitialised = 1;
    s_lTurn = 0;
    return code;
}

// The tracks all point into one block, so it stays until the last of them has copied its share.
void MultiTrackDemux::FreeInitialWhenTaken() {
    for (int32_t t = 0; t < m_lTracks; ++t)
        if (!m_aTrack[t].delivered) return;
    SND_fn_vFreeSnd(m_pInitial);
    m_pInitial = nullptr;
    for (Track &track : m_aTrack) track.initial = nullptr;
}

// Replaces the spans of all tracks in the slot, so each of them must be done with the chunk it
// held.
int32_t MultiTrackDemux::ReadChunk(int32_t slot) {
    const uint32_t *h = m_aHeader;
    uint8_t *chunk = m_pRing + size_t(slot) * h[kChunkSize];
    uint32_t got = 0;
    int32_t code = Read(chunk, h[kChunkSize], &got);
    if (code == SND_C_DataNotReady || code == SND_C_DataError) return code;
    // A chunk may come back shorter than the chunk size; the byte counts are then checked against
    // what really arrived.
    if (got < h[kChunkHeader]) return Refuse("MultiTrack chunk smaller than its header!");
    uint32_t offset = h[kChunkHeader];
    for (int32_t t = 0; t < m_lTracks; ++t) {
        uint32_t bytes = Word(chunk + 12 + 4 * t);
        // The subtraction cannot wrap: offset starts at or below got, and each accepted count
        // keeps it there. With 2 tracks and counts 100 and 60, the spans are 20 to 120 and 120 to
        // 180.
        if (bytes > got - offset) return Refuse("MultiTrack chunk byte counts run past the chunk!");
        At(slot, t) = {offset, offset, offset + bytes};
        offset += bytes;
    }
    m_lWaitingTrack = -1;
    return code;
}

int32_t MultiTrackDemux::GetBytes(const SND_tdstRequest *request, uint32_t *count, void *caller) {
    *count = 0;
    // The paused and ended states have the same numbers as SND_C_DataPaused and SND_C_DataEnded,
    // so the state serves as the answer.
    if (m_lState == SND_C_NodeEnded || m_lState == SND_C_NodePaused) return m_lState;
    if (!m_lInitialised) {
        int32_t code = Initialise();
        if (code == SND_C_DataNotReady || code == SND_C_DataError) return code;
    }
    const int32_t t = FindTrack(caller);
    if (t < 0) {
        SND_fn_vDisplayError(8, "Problem associating tracks!");
        return SND_C_DataError;
    }
    // While one track's read is pending, only that track may ask again.
    if (m_lWaitingTrack >= 0 && m_lWaitingTrack != t) return SND_C_DataNotReady;
    Track &track = m_aTrack[t];
    auto *out = static_cast<uint8_t *>(request->p_Buffer);
    const uint32_t want = request->ul_Count;
    uint32_t got = 0;
    const bool delivering = !track.delivered;
    if (delivering) {
        // The decoder's first request takes the whole initial data.
        if (track.initialBytes > want) return Refuse("MultiTrack initial data larger than its track's first request!");
        if (track.initialBytes) std::memcpy(out, track.initial, track.initialBytes);
        got = track.initialBytes;
        track.delivered = 1;
        if (got == want) {
            if (t == 0) m_ulBytePosition += got;
            FreeInitialWhenTaken();
            *count = got;
            return SND_C_Data;
        }
    }
    // The first track to get here fills slot 0, where all tracks start; the flag stops the others
    // from reading it again.
    if (!m_lFirstChunkRead) {
        int32_t code = ReadChunk(track.slot);
        if (code == SND_C_DataNotReady) {
            m_lWaitingTrack = t;
            // The initial block has not been freed on this path, so clearing the flag is enough to
            // have it copied again.
            if (delivering) track.delivered = 0;
            return code;
        }
        if (code == SND_C_DataError) {
            if (!m_lHeaderInvalid) SND_fn_vDisplayError(8, "First chunk : Problem getting data from source!");
            return code;
        }
        m_lFirstChunkRead = 1;
    }
    const uint32_t last = m_aHeader[kLastChunk], chunkSize = m_aHeader[kChunkSize];
    if (track.finished) {
        *count = got;
        return SND_C_DataLast;
    }
    // Kept so that a read that is not ready can put the track back where this call found it.
    const int32_t firstSlot = track.slot;
    const uint32_t firstRead = At(firstSlot, t).read;
    int32_t result = SND_C_Data;
    while (got < want) {
        Span &span = At(track.slot, t);
        // A request may span chunks: with 1000 wanted and 300 left in this slot, 300 are copied
        // here and 700 from the next.
        uint32_t take = std::min(span.end - span.read, want - got);
        std::memcpy(out + got, m_pRing + size_t(track.slot) * chunkSize + span.read, take);
        span.read += take;
        got += take;
        // Tested before the last chunk id, so a request filled exactly by the final bytes answers
        // plain data, and the next pull answers SND_C_DataLast with no bytes.
        if (got == want) break;
        if (ChunkId(track.slot) == last) {
            track.finished = 1;
            bool all = true;
            for (int32_t other = 0; other < m_lTracks; ++other) all = all && m_aTrack[other].finished;
            // The node ends only when every track has drained the last chunk, since an ended node
            // answers no more pulls.
            if (all) m_lState = SND_C_NodeEnded;
            result = SND_C_DataLast;
            break;
        }
        const int32_t next = (track.slot + 1) % m_lSlots;
        // Ids are expected to rise along the ring. With ids 5, 6, 3, 4 in four slots, a track
        // leaving 6 finds the older 3 and reads over it, while a track leaving 5 finds 6 already
        // there.
        if (ChunkId(next) <= ChunkId(track.slot) || m_lWaitingTrack == t) {
            int32_t code = ReadChunk(next);
            if (code == SND_C_DataNotReady) {
                // This call takes back what it moved: the next pull of the track starts over.
                At(firstSlot, t).read = firstRead;
                // Slots entered during this call were entered at their start, so they go back to
                // it. From slot 2 to slot 0 of four, that resets 3 and 0.
                for (int32_t slot = firstSlot; slot != track.slot;) {
                    slot = (slot + 1) % m_lSlots;
                    At(slot, t).read = At(slot, t).start;
                }
                track.slot = firstSlot;
                if (delivering) track.delivered = 0;
                m_lWaitingTrack = t;
                return code;
            }
            if (code == SND_C_DataError) {
                if (!m_lHeaderInvalid) SND_fn_vDisplayError(8, "GetDataByte : Problem getting data from source!");
                // Bytes moved before the error are still reported in the count.
                result = code;
                break;
            }
            // Held in the node because this call may still end with SND_C_DataLast or an error; a
            // later pull that ends in plain data then reports it.
            if (code == SND_C_DataNearEnd) m_lPendingNearEnd = 1;
            // The chunk id alone decides the end; a source code that disagrees is only reported.
            const bool isLast = ChunkId(next) == last;
            if (isLast && code != SND_C_DataLast)
                SND_fn_vDisplayError(8, "Problem found with stream source, C_END_OF_STREAM never returned!!");
            if (!isLast && code == SND_C_DataLast)
                SND_fn_vDisplayError(8, "Incoherency found with Last Chunk ID when getting C_END_OF_STREAM from source");
        }
        track.slot = next;
    }
    // The initial bytes count with the chunks' in the position of track 0.
    if (t == 0) m_ulBytePosition += got;
    *count = got;
    FreeInitialWhenTaken();
    if (result == SND_C_Data && m_lPendingNearEnd) {
        m_lPendingNearEnd = 0;
        return SND_C_DataNearEnd;
    }
    return result;
}

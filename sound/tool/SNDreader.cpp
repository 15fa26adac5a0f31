// The two readers and the streaming register.
#include "sound/tool/SNDreader.h"

#include "sound/library/SNDerror.h"
#include "sound/library/SNDfiles.h"
#include "sound/library/SNDthread.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Feeds sound bytes to a voice chain from disk or from memory, and counts the streams that are
// still fetching. A disk reader holds up to two streams: Open starts the next one, GetBytes drains
// the current one first, and a next stream becomes current once its last read is done, which also
// gives its place in the count back. A memory reader copies from the bound block and tracks a
// position. Both answer a near-end code ahead of the last data, which leaves time to prepare the
// following part.
int32_t g_lStreamingCount = 0;
// Streams beyond the table's size are still counted, but their ids are not kept.
int32_t g_alStreamingIds[SND_C_StreamIdTable] = {};

int32_t ResourceIdOf(const SND_tdstResourceHeader *resource) { return resource ? resource->l_Id : 0; }

// Appends when the text and its terminating zero still fit.
void Append(char *buffer, size_t size, const char *text) {
    size_t used = std::strlen(buffer), length = std::strlen(text);
    if (used + length + 1 <= size) std::memcpy(buffer + used, text, length + 1);
}

} // namespace

int32_t SND_fn_lGetStreamingCountSnd() {
    SND_tdstToolLock lock(__LINE__);
    return g_lStreamingCount;
}

// Only tests and reserves nothing: the caller must hold the tool lock from here until it enters
// the stream. With a maximum of 4, a count of 3 passes and a count of 4 is refused.
int32_t SND_fn_bCheckStreamingLimitSnd(int32_t id) {
    SND_tdstToolLock lock(__LINE__);
    int32_t maximum = SND_fn_lGetMaxStreamsTool();
    if (g_lStreamingCount < maximum) return 1;
    char text[1024];
    std::snprintf(text, sizeof text,
                  "There are currently more than %d Streaming Source playing at the same time !\n->Res 0x%x cannot be "
                  "started because ",
                  maximum, uint32_t(id));
    int32_t recorded = std::min(g_lStreamingCount, SND_C_StreamIdTable);
    for (int32_t i = 0; i < recorded; ++i) {
        char one[32];
        // The first id is tested before the last, so a single id gets no "and"; three ids read
        // "0xa, 0xb and 0xc".
        const char *shape = i == 0 ? "0x%x" : i == recorded - 1 ? " and 0x%x" : ", 0x%x";
        std::snprintf(one, sizeof one, shape, uint32_t(g_alStreamingIds[i]));
        Append(text, sizeof text, one);
    }
    if (g_lStreamingCount > 0) Append(text, sizeof text, " are already being streamed.\n");
    SND_fn_vDisplayErrorEx(8, text, 3);
    return 0;
}

void SND_fn_vEnterStreamingSnd(int32_t id) {
    SND_tdstToolLock lock(__LINE__);
    if (g_lStreamingCount >= 0 && g_lStreamingCount < SND_C_StreamIdTable) g_alStreamingIds[g_lStreamingCount] = id;
    ++g_lStreamingCount;
}

void SND_fn_vLeaveStreamingSnd() {
    SND_tdstToolLock lock(__LINE__);
    if (g_lStreamingCount > 0) --g_lStreamingCount;
}

int32_t SND_fn_bStartStreamTableSnd() {
    SND_tdstToolLock lock(__LINE__);
    // The read-ahead is 16.16 fixed point and is passed on as a float: 32768 becomes 0.5.
    return SND_fn_bInitStreamAsyncSnd(SND_fn_lGetMaxStreamsTool(),
                                      float(SND_fn_rGetStreamReadAheadTool()) / 65536.0f);
}

void SND_fn_vStopStreamTableSnd() {}

// Disk stream reader.

int32_t SStream::Create(const SoundPartDesc *description, SND_tdstResourceHeader *resource, SStream **reader) {
    auto *made = new SStream;
    if (!made) {
        SND_fn_vDisplayError(0, "SStream Error: Not enough memory to create streaming source.");
        return -1;
    }
    made->m_stFormat.ul_Tag = SND_C_FormatByteStream;
    // Must be set before Open, which enters the stream in the register under this resource's id.
    made->m_pResource = resource;
    if (!made->Open(description)) {
        SND_fn_vReleaseNode(made);
        return -1;
    }
    *reader = made;
    return 0;
}

int32_t SStream::IsInputFormatAccepted(const SND_tdstOutputFormat *) { return 0; }
// A stream is read only forwards, so a requested position is ignored.
void SStream::SetPositionBytes(int32_t) {}

int32_t SStream::GetPositionBytes() {
    return m_lState == SND_C_NodeEnded ? SND_C_PositionEnded : int32_t(m_ulBytePosition);
}

// The data was already requested by Open, so this only takes over the resource, and fails when no
// next stream is waiting.
int32_t SStream::Bind(const SoundPartDesc *, SND_tdstResourceHeader *resource) {
    m_pResource = resource;
    return m_hNext != SND_C_InvalidStream;
}

// Clears the caller's handle, so closing it a second time does nothing.
void SStream::Close(SND_tdhStreamAsync &stream) {
    if (stream == SND_C_InvalidStream) return;
    SND_fn_vAbortLastStreamAsyncSnd(stream);
    SND_fn_vDestroyStreamAsyncSnd(stream);
    stream = SND_C_InvalidStream;
}

// The flag lets a reader give back its place once only, whether its stream finished fetching or
// the reader is destroyed first.
void SStream::Leave() {
    if (!m_lCounted) return;
    m_lCounted = 0;
    SND_fn_vLeaveStreamingSnd();
}

SStream::~SStream() {
    SND_tdstToolLock lock(__LINE__);
    Close(m_hNext);
    Close(m_hCurrent);
    Leave();
}

int32_t SStream::Open(const SoundPartDesc *description) {
    // Only a streamed part's description holds a file name.
    if (!description || !description->l_Streamed) return 0;
    // Held over both the limit check and the entry, so two threads can't take the same last place.
    // The functions called take the lock again, so it has to be re-entrant.
    SND_tdstToolLock lock(__LINE__);
    if (!SND_fn_bCheckStreamingLimitSnd(ResourceIdOf(m_pResource))) return 0;
    // One byte longer than the field and zero-filled, so a name that fills the whole field still
    // ends in a zero.
    char name[sizeof description->sz_FileName + 1] = {};
    std::memcpy(name, description->sz_FileName, sizeof description->sz_FileName);
    char path[256];
    SND_fn_vResolveFileName(name, path, sizeof path);
    SND_tdhStreamAsync stream = SND_fn_hCreateStreamAsyncSnd(path, int32_t(description->ul_ReadAhead));
    if (stream == SND_C_InvalidStream || !stream) return 0;
    // Only a waiting next stream is replaced, and only after the new one has opened; the current
    // stream plays on.
    Close(m_hNext);
    m_hNext = stream;
    SND_fn_vStartStreamAsyncSnd(m_hNext, description->ul_FileOffset, description->ul_Length);
    m_ulNextLength = m_ulNextRemaining = description->ul_Length;
    // A reader holds at most one place, even when a next stream is replaced before it was played.
    if (!m_lCounted) {
        SND_fn_vEnterStreamingSnd(ResourceIdOf(m_pResource));
        m_lCounted = 1;
    }
    return 1;
}

void SStream::EndCurrent() {
    SND_fn_vDestroyStreamAsyncSnd(m_hCurrent);
    m_hCurrent = SND_C_InvalidStream;
    // The byte position is reset at the next GetBytes, not here, so the position at the end of
    // this part can still be read until then.
    m_lRestart = 1;
    m_ulCurrentLength = 0;
}

int32_t SStream::ReadCurrent(const SND_tdstRequest *request, uint32_t *count) {
    // Never asks past the part's end: with 1000 bytes left, a request for 4096 becomes 1000.
    uint32_t n = std::min(request->ul_Count, m_ulCurrentRemaining), got = 0;
    int32_t result = SND_fn_eSynchStreamAsyncSnd(m_hCurrent, n, request->p_Buffer, &got);
    // Keeps the subtraction below from wrapping round zero.
    got = std::min(got, n);
    m_ulCurrentRemaining -= got;
    m_ulBytePosition += got;
    *count = got;
    const char *file = SND_fn_szResourceFileName(m_pResource);
    switch (result) {
    case 0: return SND_C_Data;
    case 4:
        // Not ready is a temporary answer only while bytes of the part remain; with none left,
        // waiting would never end, so the stream is closed as finished.
        if (m_ulCurrentRemaining > 0) return SND_C_DataNotReady;
        SND_fn_vDisplayError(13, SND_fn_szFormatStringSnd("GetData requested too many data while streaming %s.", file));
        [[fallthrough]];
    case 3:
        if (n != got)
            SND_fn_vDisplayError(13, SND_fn_szFormatStringSnd("Size of file %s size was lower than expected.", file));
        [[fallthrough]];
    case 1: EndCurrent(); return SND_C_DataLast;
    default:
        SND_fn_vDisplayError(
            13, SND_fn_szFormatStringSnd("Unexpected return value %d for SND_fn_eSynchStreamAsyncSnd.", result));
        return SND_C_DataError;
    }
}

// Reads from a stream that may still be fetching. Once its last read is done it becomes the
// current stream, which frees the next slot for another Open.
int32_t SStream::ReadNext(const SND_tdstRequest *request, uint32_t *count) {
    uint32_t got = 0;
    const char *file = SND_fn_szResourceFileName(m_pResource);
    if (SND_fn_bIsLastStreamAsyncDoneSnd(m_hNext)) {
        uint32_t n = std::min(request->ul_Count, m_ulNextRemaining);
        SND_fn_eSynchStreamAsyncSnd(m_hNext, n, request->p_Buffer, &got);
        got = std::min(got, n);
        m_hCurrent = m_hNext;
        m_ulCurrentLength = m_ulNextLength;
        // What was already read while it was the next stream stays counted: with 3000 bytes left
        // and 1000 read now, 2000 remain.
        m_ulCurrentRemaining = m_ulNextRemaining - got;
        m_hNext = SND_C_InvalidStream;
        m_ulNextLength = m_ulNextRemaining = 0;
        // The place is given back before the near-end answer, so a part opened in response to it
        // can use that place.
        Leave();
        m_ulBytePosition += got;
        *count = got;
        return SND_C_DataNearEnd;
    }
    uint32_t n = std::min(request->ul_Count, m_ulNextRemaining);
    int32_t result = SND_fn_eSynchStreamAsyncSnd(m_hNext, n, request->p_Buffer, &got);
    got = std::min(got, n);
    m_ulNextRemaining -= got;
    m_ulBytePosition += got;
    *count = got;
    switch (result) {
    case 0: return SND_C_Data;
    case 4: return SND_C_DataNotReady;
    // The last read wasn't done when this call began, so an end here means that the file is
    // shorter than the part.
    case 1:
    case 3:
        SND_fn_vDisplayError(
            13, SND_fn_szFormatStringSnd("End of file %s occured too soon (file is probably not big enough).", file));
        return SND_C_DataLast;
    default:
        SND_fn_vDisplayError(13, SND_fn_szFormatStringSnd("Unexpected error %d while streaming %s.", result, file));
        return SND_C_DataLast;
    }
}

int32_t SStream::GetBytes(const SND_tdstRequest *request, uint32_t *count, void *) {
    // The previous stream ended in an earlier call, so the position starts again from 0 for the
    // part that follows.
    if (m_lRestart) {
        m_lRestart = 0;
        m_ulBytePosition = 0;
    }
    *count = 0;
    if (m_lState == SND_C_NodeEnded || m_lState == SND_C_NodePaused) return m_lState;
    SND_tdstToolLock lock(__LINE__);
    // The current stream always goes first; a next stream opened meanwhile waits until the current
    // one is drained.
    if (m_hCurrent != SND_C_InvalidStream) return ReadCurrent(request, count);
    if (m_hNext != SND_C_InvalidStream) return ReadNext(request, count);
    return SND_C_DataLast;
}

// Memory reader.

int32_t SMemory::Create(const SoundPartDesc *description, SND_tdstResourceHeader *resource, SMemory **reader) {
    auto *made = new SMemory;
    if (!made) return -1;
    made->m_stFormat.ul_Tag = SND_C_FormatByteStream;
    made->m_pResource = resource;
    if (!made->Bind(description, resource)) {
        SND_fn_vReleaseNode(made);
        return -1;
    }
    *reader = made;
    return 0;
}

int32_t SMemory::IsInputFormatAccepted(const SND_tdstOutputFormat *) { return 0; }
// Memory needs no fetching ahead; Bind does the work at the switch.
int32_t SMemory::Open(const SoundPartDesc *) { return 1; }

int32_t SMemory::Bind(const SoundPartDesc *description, SND_tdstResourceHeader *resource) {
    // A streamed part's description holds a file name where the data pointer would be.
    if (!description || description->l_Streamed || (!description->p_Data && description->ul_Length)) return 0;
    Reset();
    m_pResource = resource;
    m_stDescription = *description;
    m_stFormat.ul_Tag = SND_C_FormatByteStream;
    m_ulPosition = 0;
    m_lNearEnd = 0;
    // Half the read-ahead, as 0x8000 is 0.5 in 16.16 fixed point: 8192 bytes give a threshold of
    // 4096.
    m_ulNearEndThreshold = uint32_t(SND_fn_rMulRealRealSnd(int32_t(description->ul_ReadAhead), 0x8000));
    return 1;
}

int32_t SMemory::GetPositionBytes() { return m_lState == SND_C_NodeEnded ? SND_C_PositionEnded : int32_t(m_ulPosition); }

void SMemory::SetPositionBytes(int32_t bytes) { SetPosByte(bytes); }

// For a length of 1000, positions 0 to 1000 are taken and set the reader running, 1001 to 1500 are
// pulled back to 1000 with the state unchanged, and others are reported and leave the position
// alone.
void SMemory::SetPosByte(int32_t position) {
    uint32_t length = m_stDescription.ul_Length;
    if (position >= 0 && uint32_t(position) <= length) {
        m_ulPosition = uint32_t(position);
        m_lState = SND_C_NodeRunning;
    } else if (position >= 0 && uint64_t(position) <= uint64_t(length) + 500) {
        m_ulPosition = length;
    } else {
        SND_fn_vDisplayErrorEx(
            0, "SMemory::SetPosByte() -> A position is requested that is out of memory resource range.", 3);
    }
}

int32_t SMemory::GetBytes(const SND_tdstRequest *request, uint32_t *count, void *) {
    *count = 0;
    if (m_lState == SND_C_NodeEnded || m_lState == SND_C_NodePaused) return m_lState;
    uint32_t length = m_stDescription.ul_Length;
    // Cannot wrap, since the position is never moved past the length.
    uint32_t n = std::min(request->ul_Count, length - m_ulPosition);
    if (n) std::memcpy(request->p_Buffer, m_stDescription.p_Data + m_ulPosition, n);
    m_ulPosition += n;
    *count = n;
    // Reaching the end exactly counts as last too: at 900 of 1000, a request for 100 returns its
    // bytes with the last code, and the next call answers ended.
    if (n < request->ul_Count || m_ulPosition == length) {
        m_lState = SND_C_NodeEnded;
        return SND_C_DataLast;
    }
    // Told once for each Bind. A part that ends in this same pull has already answered last and
    // never gives the near-end code.
    if (!m_lNearEnd && length - m_ulPosition <= m_ulNearEndThreshold) {
        m_lNearEnd = 1;
        return SND_C_DataNearEnd;
    }
    return SND_C_Data;
}

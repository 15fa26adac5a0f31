// The unlocked resource functions of the tool: filling and releasing the
// memory records of samples, multitracks and silences, and the per-kind
// answers the voice layer asks of them. Stored records are read by byte
// offset, checked against their size.
#include "sound/library/SNDerror.h"
#include "sound/library/SNDtool.h"
#include "sound/tool/RDrenderer.h"

#include <algorithm>
#include <cstring>

namespace {

// Starts at the tool layer's own table, and SND_SetRendererOps turns null back into that table
// instead of storing it.
const SND_tdstRendererOps *g_pRenderer = &RD_gst_RendererOps;

constexpr uint32_t kMultiTrackStored = 104; // the last word read is at byte 100
constexpr uint32_t kSilenceStored = 28;
constexpr uint32_t kFileNameLength = 37;

// Copies the four bytes out because a stored record carries no promise of alignment. The offset is
// not checked here, so the caller must first make sure that offset + 4 lies within the stored
// size.
int32_t Word(const void *stored, uint32_t offset) {
    int32_t value;
    std::memcpy(&value, static_cast<const uint8_t *>(stored) + offset, sizeof value);
    return value;
}

// The cast checks nothing: callers test l_Kind for TYPE_SAMPLE before they read through the
// result.
const SND_tdstSampleRecord *Sample(const SND_tdstResourceHeader *record) {
    return reinterpret_cast<const SND_tdstSampleRecord *>(record);
}

const SND_tdstMultiTrackRecord *MultiTrack(const SND_tdstResourceHeader *record) {
    return reinterpret_cast<const SND_tdstMultiTrackRecord *>(record);
}

} // namespace

void SND_SetRendererOps(const SND_tdstRendererOps *ops) { g_pRenderer = ops ? ops : &RD_gst_RendererOps; }

// Returns a copy, since the track records sit in the bank's data block at byte offsets that may be
// unaligned. The index is not checked: it must be from 0 to l_TrackCount - 1, and the data block
// must still be in memory.
SND_tdstTrackRecord SND_fn_stGetTrackRecordSnd(const SND_tdstMultiTrackRecord *record, int32_t track) {
    SND_tdstTrackRecord out;
    std::memcpy(&out, record->p_Tracks + size_t(track) * SND_C_TrackRecordSize, sizeof out);
    return out;
}

int32_t SND_fn_bStartResourcePreparationTool(SND_tdstSampleRecord *record, const void *stored) {
    return g_pRenderer ? g_pRenderer->p_fn_StartResourcePreparation(record, stored) : 0;
}

int32_t SND_fn_bPollResourcePreparationTool(SND_tdstSampleRecord *record) {
    return g_pRenderer ? g_pRenderer->p_fn_PollResourcePreparation(record) : 0;
}

int32_t SND_fn_bFillSampleRecordTool(SND_tdstSampleRecord *record, const void *stored) {
    return g_pRenderer ? g_pRenderer->p_fn_FillResourceInfo(record, stored) : 0;
}

// Builds the record in a local and assigns it whole at the end, so a refused record leaves the
// caller's untouched. The result points into data, which must therefore outlive it.
int32_t SND_fn_bFillMultiTrackRecordTool(SND_tdstMultiTrackRecord *record, const void *stored, uint32_t storedSize,
                                         const uint8_t *data, uint32_t dataSize) {
    if (storedSize < kMultiTrackStored) return 0;
    int32_t tracks = Word(stored, 32);
    uint32_t first = uint32_t(Word(stored, 12));
    // The order of the tests matters: first is compared with dataSize before the subtraction,
    // which is unsigned and would wrap. With dataSize 1000 and first 1200, dataSize - first would
    // be 4294967096 and nearly any count would pass. A negative stored offset becomes a huge
    // unsigned one and fails the same test, and the 64-bit product keeps a large track count from
    // wrapping.
    if (tracks <= 0 || first > dataSize || uint64_t(tracks) * SND_C_TrackRecordSize > dataSize - first) {
        SND_fn_vDisplayErrorEx(13, SND_fn_szFormatStringSnd("The track records of multitrack %d lie outside its data",
                                                            Word(stored, 0)), 3);
        return 0;
    }
    SND_tdstMultiTrackRecord filled{};
    filled.l_Id = Word(stored, 0);
    filled.l_Kind = Word(stored, 4);
    filled.r_Volume = Word(stored, 20);
    // Carried over from the old record, as the whole assignment below would otherwise reset it to
    // zero.
    filled.l_Loaded = record->l_Loaded;
    filled.l_ChannelId = Word(stored, 24);
    filled.ul_ReadAhead = uint32_t(Word(stored, 28));
    filled.l_TrackCount = tracks;
    filled.l_Word36 = Word(stored, 36);
    filled.l_Looping = Word(stored, 40);
    filled.st_Part.l_Streamed = Word(stored, 44);
    if (filled.st_Part.l_Streamed) {
        // The name takes bytes 48 to 84 and the next word read is at 88. The last of the 37 bytes
        // is forced to zero, so a name that fills the field is cut to 36 characters.
        std::memcpy(filled.st_Part.sz_FileName, static_cast<const uint8_t *>(stored) + 48, kFileNameLength);
        filled.st_Part.sz_FileName[kFileNameLength - 1] = 0;
        filled.st_Part.ul_FileOffset = uint32_t(Word(stored, 88));
    } else {
        // No copy is made: the part refers to the bank's block itself, and releasing the record
        // only clears this pointer.
        filled.st_Part.p_Data = const_cast<uint8_t *>(data);
    }
    filled.st_Part.ul_ReadAhead = filled.ul_ReadAhead;
    filled.st_Part.ul_Length = uint32_t(Word(stored, 96));
    filled.st_Part.ul_SecondLength = uint32_t(Word(stored, 100));
    // Set for a streamed multitrack too: its sound comes from a file, but its track records are
    // still read from the data block.
    filled.p_Tracks = data + first;
    filled.l_TrackCount2 = tracks;
    *record = filled;
    return 1;
}

// Writes straight into the record, which is safe to do only after the size test, as a short record
// must change nothing. l_Loaded is left as the caller had it.
int32_t SND_fn_bFillSilenceRecordTool(SND_tdstSilenceRecord *record, const void *stored, uint32_t storedSize) {
    if (storedSize < kSilenceStored) return 0;
    record->l_Id = Word(stored, 0);
    record->l_Kind = Word(stored, 4);
    record->r_Volume = Word(stored, 20);
    record->r_Duration = Word(stored, 24);
    return 1;
}

// Works by kind: a sample goes through the renderer, while multitracks and silences own nothing to
// free here and are only marked empty by a zero kind.
void SND_fn_vReleaseRecordTool(SND_tdstResourceHeader *record) {
    switch (record->l_Kind) {
    case TYPE_SAMPLE: {
        auto *sample = reinterpret_cast<SND_tdstSampleRecord *>(record);
        // Called before p_Data is cleared, so the renderer still finds the data pointer in the
        // record.
        if (g_pRenderer) g_pRenderer->p_fn_ReleaseResource(sample, 0);
        if (!sample->st_Part.l_Streamed) sample->st_Part.p_Data = nullptr;
        break;
    }
    case TYPE_MULTITRACK: {
        auto *multiTrack = reinterpret_cast<SND_tdstMultiTrackRecord *>(record);
        if (!multiTrack->st_Part.l_Streamed) multiTrack->st_Part.p_Data = nullptr;
        multiTrack->l_Kind = 0;
        break;
    }
    case TYPE_SILENCE: record->l_Kind = 0; break;
    default: break;
    }
}

// Only adds bits, so the caller must give *flags a starting value. A loaded silence adds none.
void SND_fn_vGetRendererFlagsTool(const SND_tdstResourceHeader *record, uint32_t *flags) {
    bool known = record->l_Kind == TYPE_SAMPLE || record->l_Kind == TYPE_MULTITRACK || record->l_Kind == TYPE_SILENCE;
    if (!known || !record->l_Loaded) {
        // The error is shown only for a record that is not loaded; a loaded record of another kind
        // gets the flag without a message.
        if (!record->l_Loaded)
            SND_fn_vDisplayErrorEx(20, SND_fn_szFormatStringSnd("The resource %d is not currently loaded in the project",
                                                                record->l_Id), 3);
        *flags |= SND_C_RendererFlagNotLoaded;
        return;
    }
    if (record->l_Kind == TYPE_SAMPLE) {
        const SND_tdstSampleRecord *sample = Sample(record);
        *flags |= sample->st_Part.l_Streamed ? (sample->l_SoftwareMixed ? 1u : 2u) : 4u;
    } else if (record->l_Kind == TYPE_MULTITRACK) {
        *flags |= MultiTrack(record)->st_Part.l_Streamed ? 1u : 4u;
    }
}

// 2 for a looping sample or multitrack, 1 for everything else, silences and unknown kinds
// included.
int32_t SND_fn_lGetLengthClassTool(const SND_tdstResourceHeader *record) {
    if (record->l_Kind == TYPE_SAMPLE) return Sample(record)->l_Looping ? 2 : 1;
    if (record->l_Kind == TYPE_MULTITRACK) return MultiTrack(record)->l_Looping ? 2 : 1;
    return 1;
}

// A multitrack answers its widest track, not the sum: tracks of 1, 2 and 1 channels give 2. Kinds
// other than sample and multitrack give 0.
int32_t SND_fn_lGetChannelCountTool(const SND_tdstResourceHeader *record) {
    if (record->l_Kind == TYPE_SAMPLE) return Sample(record)->uw_Channels;
    if (record->l_Kind != TYPE_MULTITRACK) return 0;
    const SND_tdstMultiTrackRecord *multiTrack = MultiTrack(record);
    int32_t channels = 0;
    for (int32_t i = 0; i < multiTrack->l_TrackCount; ++i)
        channels = std::max<int32_t>(channels, SND_fn_stGetTrackRecordSnd(multiTrack, i).uw_Channels);
    return channels;
}

int32_t SND_fn_lGetVoiceCostTool(const SND_tdstResourceHeader *) { return 1; }

// Works on the stored form, before any memory record is filled. A sample answers its raw word at
// byte 36, so test the result for non-zero, not for 1; a sample record under 40 bytes answers 0. A
// multitrack answers 1 from its kind alone.
int32_t SND_fn_bIsStoredStreamedTool(const void *stored, uint32_t storedSize) {
    if (storedSize < 8) return 0;
    int32_t kind = Word(stored, 4);
    if (kind == TYPE_SAMPLE) return storedSize >= 40 ? Word(stored, 36) : 0;
    return kind == TYPE_MULTITRACK ? 1 : 0;
}

int32_t SND_fn_bIsSampleLoopingTool(const SND_tdstSampleRecord *record) { return record->l_Looping; }

int32_t SND_fn_lGetMultiTrackChannelTool(const SND_tdstMultiTrackRecord *record) { return record->l_ChannelId; }

// Takes the first track as the measure for the whole: 96000 samples at a rate of 48000 give 2.
// Track 0 exists in any record filled above, since a track count of zero or less is refused there.
SND_tdstReal SND_fn_rGetMultiTrackDurationTool(const SND_tdstMultiTrackRecord *record) {
    SND_tdstTrackRecord first = SND_fn_stGetTrackRecordSnd(record, 0);
    return SND_fn_rDivRealRealSnd(SND_tdstReal(first.ul_Samples), SND_tdstReal(first.ul_SampleRate));
}

// A sample answers its own field; for the other kinds the answer follows from the kind alone.
int32_t SND_fn_bIsSoftwareMixedTool(const SND_tdstResourceHeader *record) {
    if (record->l_Kind == TYPE_SAMPLE) return Sample(record)->l_SoftwareMixed;
    return record->l_Kind == TYPE_THEME || record->l_Kind == TYPE_MULTITRACK || record->l_Kind == TYPE_SILENCE;
}

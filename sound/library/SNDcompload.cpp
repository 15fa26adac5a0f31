// Loaders of the composite resources: stored record and data block to memory
// record, every array checked against the block and copied into memory the
// record owns.
#include "sound/library/SNDbytes.h"
#include "sound/library/SNDcomposite.h"
#include "sound/library/SNDerror.h"
#include "sound/library/SNDplatform.h"
#include "sound/library/SNDproject.h"

#include <cstring>

namespace {

// Turns stored composite resources into memory records. A loader reads counts and settings with
// Word, lets Array check the stored array against the data block, takes memory and converts the
// elements one by one, turning part ids into resource pointers. The record is written after those
// checks, so a refusal there leaves it untouched; the theme loader alone fills its record first
// and then has SND_fn_bCheckThemeSnd judge it. A return of 1 hands the new memory to the record,
// and a return of 0 leaves nothing allocated. The accessors show the same record storage to the
// plays as typed records.
template <class Record>
Record *As(SoundResource *resource) {
    static_assert(sizeof(Record) <= sizeof(SoundResource));
    return reinterpret_cast<Record *>(resource->auc_Composite);
}

// The offset counts bytes, not words, so stored word 3 is read with 12. The stored record must
// reach at least 4 bytes past it.
int32_t Word(const SND_tdstResourceSource *source, uint32_t offset) { return SND_fn_lStoredWordSnd(source->p_Stored, offset); }

// The id is taken from the stored record's first word, because the memory record may not be filled
// yet. This only logs; the caller still has to return 0.
void Refuse(const SND_tdstResourceSource *source, const char *what) {
    SND_fn_vDisplayErrorEx(13, SND_fn_szFormatStringSnd("Composite resource 0x%x stays unloaded: %s",
                                                        uint32_t(Word(source, 0)), what), 3);
}

// The array of count records of size bytes at the stored word 3's offset; false (refused) outside the block.
bool Array(const SND_tdstResourceSource *source, int32_t count, uint32_t size, const uint8_t **array) {
    uint32_t offset = uint32_t(Word(source, 12));
    // A negative count is caught before the cast to unsigned would make it huge. The range test
    // also runs for a count of 0, so even an empty array needs an offset no greater than the block
    // size. Example: 3 records of 12 bytes at offset 100 need a block of at least 136 bytes.
    if (count < 0 || (count > 0 && !source->p_Data) || !SND_fn_bRangeInsideSnd(offset, uint32_t(count), size, source->ul_DataSize)) {
        Refuse(source, "its array lies outside the data block");
        return false;
    }
    *array = count ? source->p_Data + offset : nullptr;
    return true;
}

// Owned memory for count records (one block at least, so a loaded record always owns one).
template <class Item>
Item *Own(int32_t count) {
    // Computed in 64 bits so that a large count is caught by the next test instead of wrapping in
    // the allocator's 32-bit size. The count must not be negative; the loaders call Array first,
    // which settles that.
    uint64_t size = uint64_t(count ? count : 1) * sizeof(Item);
    if (size > UINT32_MAX) return nullptr;
    auto *items = static_cast<Item *>(SND_fn_pvMallocSnd_Real(uint32_t(size), nullptr));
    // For a count of 0 no loader loop writes the single item, so this fill is what gives it
    // defined contents.
    if (items) std::memset(items, 0, size_t(size));
    return items;
}

// The id is resolved once, at load time, and the plays use the stored pointer without another
// lookup.
SoundResource *Part(const uint8_t *at) { return SND_fn_pGetBinRes(SND_fn_lStoredWordSnd(at, 0)); }

// Byte 8 is where r_Volume sits in the composite record layouts, after the id and the kind. The
// stored record keeps that word at byte 20.
void CopyHeaderWord(const SND_tdstResourceSource *source, SoundResource *record) {
    SND_fn_vSetStoredWordSnd(record, 8, Word(source, 20));
}

// The kinds a theme may have as parts. Composite kinds are not among them, so a theme cannot hold
// a sequence or another theme.
bool PlayedByTool(const SoundResource *resource) {
    int32_t kind = resource->st_Header.l_Kind;
    return kind == TYPE_SAMPLE || kind == TYPE_MULTITRACK || kind == TYPE_SILENCE;
}

}

// Expects the counts, the loop-back, the part array and the special pointer to be filled in
// already. It changes nothing in the record, so the caller has to undo the load when it gets 0.
int32_t SND_fn_bCheckThemeSnd(const SND_tdstThemeRecord *theme) {
    if (theme->l_PartCount == 0) {
        SND_fn_vDisplayErrorEx(29, "\nThe Theme have no part\n", 3);
        return 0;
    }
    // The loop-back is a part index: with 4 parts it may be 0 to 3. Both copies of the part count
    // have to agree.
    if (theme->l_LoopBack < 0 || theme->l_LoopBack >= theme->l_PartCount || theme->l_PartCount != theme->l_PartCount2)
        return 0;
    // Number of blocks open at the current part. It may only be 0 or 1, because blocks do not
    // nest.
    int32_t depth = 0;
    for (int32_t i = 0; i < theme->l_PartCount; ++i) {
        const SND_tdstThemePart &part = theme->p_Parts[i];
        // The kind of a missing or unloaded part is not judged here, and its block marks are not
        // counted either. SND_fn_pvPlayThemeSnd asks for every part to be loaded before it plays.
        if (!part.p_Resource || !part.p_Resource->st_Header.l_Loaded) continue;
        if (!PlayedByTool(part.p_Resource)) {
            SND_fn_vDisplayErrorEx(29, "\nTheme resource only accept TYPE_SAMPLE, TYPE_MULTITRACK or TYPE_SILENCE as a part.", 3);
            return 0;
        }
        // The start is counted before the end, so a part carrying both marks is a block of its
        // own: depth goes to 1 and back to 0. A second start inside an open block gives 2 and
        // fails, and an end without a start gives -1 and fails.
        if (part.l_BlockStart && ++depth > 1) return 0;
        if (part.l_BlockEnd && --depth < 0) return 0;
    }
    // A block still open after the last part is refused too.
    if (depth != 0) return 0;
    const SND_tdstThemePart *special = theme->p_Special;
    // A special part of another kind is logged, but it does not make the theme fail.
    if (special && special->p_Resource && special->p_Resource->st_Header.l_Loaded && !PlayedByTool(special->p_Resource))
        SND_fn_vDisplayErrorEx(29, "\nTheme resource only accept TYPE_SAMPLE, TYPE_MULTITRACK or TYPE_SILENCE as a part.", 3);
    return 1;
}

const SND_tdstSequenceRecord *SND_fn_pstSequenceSnd(const SoundResource *resource) {
    return reinterpret_cast<const SND_tdstSequenceRecord *>(resource->auc_Composite);
}
const SND_tdstSwitchRecord *SND_fn_pstSwitchSnd(const SoundResource *resource) {
    return reinterpret_cast<const SND_tdstSwitchRecord *>(resource->auc_Composite);
}
// Not const, unlike its neighbours, because each draw writes the last outcome into the record.
SND_tdstRandomRecord *SND_fn_pstRandomSnd(SoundResource *resource) { return As<SND_tdstRandomRecord>(resource); }
const SND_tdstThemeRecord *SND_fn_pstThemeSnd(const SoundResource *resource) {
    return reinterpret_cast<const SND_tdstThemeRecord *>(resource->auc_Composite);
}
const SND_tdstMultiLayerRecord *SND_fn_pstMultiLayerSnd(const SoundResource *resource) {
    return reinterpret_cast<const SND_tdstMultiLayerRecord *>(resource->auc_Composite);
}

// Stored elements are plain 4-byte ids, while the memory array holds pointers, so the array cannot
// be copied as one block.
int32_t SND_fn_bLoadSequenceSnd(const SND_tdstResourceSource *source, SoundResource *record) {
    auto *sequence = As<SND_tdstSequenceRecord>(record);
    int32_t count = Word(source, 40);
    int32_t loopFlag = Word(source, 24), loopStart = Word(source, 28), loopEnd = Word(source, 32);
    // Both bounds are element indexes and the end is included: with 4 elements, 1 to 3 is valid
    // and 1 to 4 is not. The unsigned comparison also catches negative bounds. A negative count
    // passes as a huge one here, but Array refuses it next. Without a loop flag the bounds are not
    // looked at.
    if (loopFlag && (uint32_t(loopStart) >= uint32_t(count) || uint32_t(loopEnd) >= uint32_t(count) || loopStart > loopEnd)) {
        Refuse(source, "its loop does not lie inside its elements");
        return 0;
    }
    const uint8_t *array;
    if (!Array(source, count, 4, &array)) return 0;
    SoundResource **elements = Own<SoundResource *>(count);
    if (!elements) return 0;
    for (int32_t i = 0; i < count; ++i) elements[i] = Part(array + 4 * i);
    CopyHeaderWord(source, record);
    sequence->l_LoopFlag = loopFlag;
    sequence->l_LoopStart = loopStart;
    sequence->l_LoopEnd = loopEnd;
    sequence->l_LoopCount = Word(source, 36);
    sequence->l_ElementCount = count;
    sequence->r_Duration = Word(source, 44);
    sequence->pp_Elements = elements;
    return 1;
}

// A stored case is 8 bytes, the resource id followed by the selector value that picks it.
int32_t SND_fn_bLoadSwitchSnd(const SND_tdstResourceSource *source, SoundResource *record) {
    auto *switchRecord = As<SND_tdstSwitchRecord>(record);
    int32_t count = Word(source, 24), slot = Word(source, 28);
    // The slot later indexes the variables of the play parameters in Choose, without another check
    // there.
    if (slot != 0 && slot != 1) {
        Refuse(source, "its parameter slot is neither 0 nor 1");
        return 0;
    }
    const uint8_t *array;
    if (!Array(source, count, 8, &array)) return 0;
    SND_tdstSwitchCase *cases = Own<SND_tdstSwitchCase>(count);
    if (!cases) return 0;
    for (int32_t i = 0; i < count; ++i) cases[i] = {Part(array + 8 * i), SND_fn_lStoredWordSnd(array, 8 * i + 4)};
    CopyHeaderWord(source, record);
    switchRecord->p_Cases = cases;
    switchRecord->l_CaseCount = switchRecord->l_CaseCount2 = count;
    switchRecord->l_Slot = slot;
    switchRecord->l_Default = Word(source, 32);
    switchRecord->l_Follow = Word(source, 36);
    return 1;
}

// A stored entry is 12 bytes: resource id, weight and the word that allows an immediate repeat.
int32_t SND_fn_bLoadRandomSnd(const SND_tdstResourceSource *source, SoundResource *record) {
    auto *random = As<SND_tdstRandomRecord>(record);
    int32_t count = Word(source, 24);
    const uint8_t *array;
    if (!Array(source, count, 12, &array)) return 0;
    SND_tdstRandomEntry *entries = Own<SND_tdstRandomEntry>(count);
    if (!entries) return 0;
    for (int32_t i = 0; i < count; ++i)
        entries[i] = {Part(array + 12 * i), SND_fn_lStoredWordSnd(array, 12 * i + 4), SND_fn_lStoredWordSnd(array, 12 * i + 8)};
    CopyHeaderWord(source, record);
    random->p_Entries = entries;
    random->l_EntryCount = random->l_EntryCount2 = count;
    random->l_SilenceWeight = Word(source, 28);
    random->l_SilenceAfterSilence = Word(source, 32);
    // No outcome yet, so the first draw has neither an entry nor a silence to avoid repeating.
    random->l_Previous = random->l_LastEntry = -2;
    return 1;
}

// The special part is stored as a byte offset into the part array, or -1 for none.
int32_t SND_fn_bLoadThemeSnd(const SND_tdstResourceSource *source, SoundResource *record) {
    auto *theme = As<SND_tdstThemeRecord>(record);
    int32_t count = Word(source, 40), special = Word(source, 44);
    constexpr uint32_t kPartSize = 20;
    // Example with 3 parts: 40 is part 2, while 30 is off the step and 60 is past the end. A
    // negative count looks huge in this comparison and is left for Array to refuse.
    if (special != -1 && (special < 0 || uint32_t(special) % kPartSize != 0 || uint32_t(special) / kPartSize >= uint32_t(count))) {
        Refuse(source, "its special part is not one of its parts");
        return 0;
    }
    const uint8_t *array;
    if (!Array(source, count, kPartSize, &array)) return 0;
    SND_tdstThemePart *parts = Own<SND_tdstThemePart>(count);
    if (!parts) return 0;
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t *at = array + kPartSize * i;
        parts[i] = {Part(at), SND_fn_lStoredWordSnd(at, 4), SND_fn_lStoredWordSnd(at, 8), SND_fn_lStoredWordSnd(at, 12),
                    SND_fn_lStoredWordSnd(at, 16)};
    }
    CopyHeaderWord(source, record);
    theme->l_LoopBack = Word(source, 24);
    theme->l_PartCount = theme->l_PartCount2 = count;
    theme->l_NoLoop = Word(source, 28);
    theme->r_Duration = Word(source, 32);
    theme->l_ImmediateFade = Word(source, 64);
    theme->l_SwitchMode = Word(source, 72);
    theme->l_TrackMask = Word(source, 68);
    theme->r_FadeIn = Word(source, 48);
    theme->l_FadeInCurve = Word(source, 52);
    // A stored duration of -SND_C_One asks for the default fade. The curve is then replaced as
    // well, so a stored curve counts only beside a stored duration. Index 0 selects the fade-in
    // defaults and 1 the fade-out ones.
    if (theme->r_FadeIn == -SND_C_One) {
        theme->r_FadeIn = SND_fn_rGetFadeDefaultDurationSnd(0);
        theme->l_FadeInCurve = SND_fn_lGetFadeDefaultCurveSnd(0);
    }
    theme->r_FadeOut = Word(source, 56);
    theme->l_FadeOutCurve = Word(source, 60);
    if (theme->r_FadeOut == -SND_C_One) {
        theme->r_FadeOut = SND_fn_rGetFadeDefaultDurationSnd(1);
        theme->l_FadeOutCurve = SND_fn_lGetFadeDefaultCurveSnd(1);
    }
    theme->p_Parts = parts;
    // Points into the parts array and owns nothing, so it must be cleared whenever that array is
    // freed.
    theme->p_Special = special == -1 ? nullptr : parts + special / int32_t(kPartSize);
    if (SND_fn_bCheckThemeSnd(theme)) return 1;
    // The record was filled before the check, so both pointers into the freed array are reset
    // here.
    SND_fn_vFreeSnd(parts);
    theme->p_Parts = nullptr;
    theme->p_Special = nullptr;
    return 0;
}

// Works in two passes: the first checks and counts, the second copies into a single allocation of
// exactly the counted size. Both passes must walk the same layers, curves and points, or the copy
// would run past its memory.
int32_t SND_fn_bLoadMultiLayerSnd(const SND_tdstResourceSource *source, SoundResource *record) {
    constexpr uint32_t kLayerSize = 28, kCurveSize = 24, kPointSize = 8;
    auto *multiLayer = As<SND_tdstMultiLayerRecord>(record);
    int32_t count = Word(source, 24);
    const uint8_t *layers;
    if (!Array(source, count, kLayerSize, &layers)) return 0;
    // First pass: every curve and point array inside the block, points in increasing x; sizes counted.
    uint64_t curves = 0, points = 0;
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t *layer = layers + kLayerSize * i;
        uint32_t curveCount = uint32_t(SND_fn_lStoredWordSnd(layer, 4)), curveOffset = uint32_t(SND_fn_lStoredWordSnd(layer, 8));
        // Reading p_Data below is possible because Array has refused a missing data block for a
        // count above 0.
        if (!SND_fn_bRangeInsideSnd(curveOffset, curveCount, kCurveSize, source->ul_DataSize)) {
            Refuse(source, "a layer's curves lie outside the data block");
            return 0;
        }
        curves += curveCount;
        for (uint32_t c = 0; c < curveCount; ++c) {
            const uint8_t *curve = source->p_Data + curveOffset + kCurveSize * c;
            uint32_t pointCount = uint32_t(SND_fn_lStoredWordSnd(curve, 8)), pointOffset = uint32_t(SND_fn_lStoredWordSnd(curve, 12));
            if (!SND_fn_bRangeInsideSnd(pointOffset, pointCount, kPointSize, source->ul_DataSize)) {
                Refuse(source, "a curve's points lie outside the data block");
                return 0;
            }
            // Strictly increasing x lets the play search the points in order and divide by an x
            // step that is never 0.
            for (uint32_t p = 1; p < pointCount; ++p)
                if (SND_fn_lStoredWordSnd(source->p_Data, pointOffset + kPointSize * p) <=
                    SND_fn_lStoredWordSnd(source->p_Data, pointOffset + kPointSize * (p - 1))) {
                    Refuse(source, "a curve's points are not in increasing x");
                    return 0;
                }
            points += pointCount;
        }
    }
    // Curves or points shared by several layers in the stored data are counted for each use, since
    // each use gets its own copy.
    uint64_t size = uint64_t(count) * sizeof(SND_tdstLayer) + curves * sizeof(SND_tdstLayerCurve) + points * sizeof(SND_tdstLayerPoint);
    if (size == 0) size = sizeof(SND_tdstLayer);
    if (size > UINT32_MAX) return 0;
    auto *memory = static_cast<uint8_t *>(SND_fn_pvMallocSnd_Real(uint32_t(size), nullptr));
    if (!memory) return 0;
    // Layers come first, then all curves, then all points. The two types that hold pointers stand
    // before the points, which need only the alignment of an int32_t.
    auto *layerOut = reinterpret_cast<SND_tdstLayer *>(memory);
    auto *curveOut = reinterpret_cast<SND_tdstLayerCurve *>(layerOut + count);
    auto *pointOut = reinterpret_cast<SND_tdstLayerPoint *>(curveOut + curves);
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t *layer = layers + kLayerSize * i;
        int32_t curveCount = SND_fn_lStoredWordSnd(layer, 4);
        uint32_t curveOffset = uint32_t(SND_fn_lStoredWordSnd(layer, 8));
        // curveOut is the place of this layer's first curve, which the loop below is about to
        // fill. A layer without curves gets the same pointer with a count of 0, so the count has
        // to be read first.
        layerOut[i] = {Part(layer), SND_fn_lStoredWordSnd(layer, 12), SND_fn_lStoredWordSnd(layer, 16), curveOut, curveCount};
        for (int32_t c = 0; c < curveCount; ++c) {
            const uint8_t *curve = source->p_Data + curveOffset + kCurveSize * c;
            int32_t pointCount = SND_fn_lStoredWordSnd(curve, 8);
            uint32_t pointOffset = uint32_t(SND_fn_lStoredWordSnd(curve, 12));
            *curveOut = {SND_fn_lStoredWordSnd(curve, 0), SND_fn_lStoredWordSnd(curve, 4), pointOut, pointCount};
            for (int32_t p = 0; p < pointCount; ++p, ++pointOut)
                *pointOut = {SND_fn_lStoredWordSnd(source->p_Data, pointOffset + kPointSize * p),
                             SND_fn_lStoredWordSnd(source->p_Data, pointOffset + kPointSize * p + 4)};
            ++curveOut;
        }
    }
    CopyHeaderWord(source, record);
    // This pointer owns the whole allocation; the curve and point pointers lie inside it and must
    // not be freed on their own.
    multiLayer->p_Layers = reinterpret_cast<SND_tdstLayer *>(memory);
    multiLayer->l_LayerCount = multiLayer->l_LayerCount2 = count;
    return 1;
}

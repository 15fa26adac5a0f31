// Queries on resources by kind (duration, length class, renderer flags) and
// the composite loaders' dispatch. Queries over composite parts stop at the
// play depth, so a composite that contains itself answers instead of looping,
// and after SND_C_MaxQueryParts parts, since one that holds itself several
// times unfolds into a tree as wide as its fan-out to the power of the depth:
// the query reports once and answers from the parts it saw.
#include "sound/library/SNDcomposite.h"
#include "sound/library/SNDerror.h"
#include "sound/library/SNDplatform.h"

namespace {

// The parts one query may still visit (-1 once it reported) and its resource.
struct Query {
    // Counts down from SND_C_MaxQueryParts and is shared by the whole recursion, so the limit
    // covers the entire tree and not each level.
    int32_t l_Left;
    // Read only for the id in the report. It cannot be null there, since a null top resource ends
    // the query before any part is taken.
    const SoundResource *p_Top;
} g_Query;

// Refills the budget. The length class and flags entry points call it first; without that a query
// would go on with what the last one left.
void StartQuery(const SoundResource *resource) { g_Query = {SND_C_MaxQueryParts, resource}; }

// Asks for one part from the budget. With 2 left, four calls give true, true, false with a report,
// then false in silence.
bool TakePart() {
    if (g_Query.l_Left > 0) {
        --g_Query.l_Left;
        return true;
    }
    if (g_Query.l_Left == 0) {
        // Moving from 0 to -1 makes neither test above match again, which keeps the report to one
        // per query.
        g_Query.l_Left = -1;
        SND_fn_vDisplayErrorEx(29, SND_fn_szFormatStringSnd("Resource 0x%x holds more than %d parts: query stopped",
                                                            uint32_t(g_Query.p_Top->st_Header.l_Id), SND_C_MaxQueryParts), 3);
    }
    return false;
}

// Declared ahead because the templates below call these two, and their bodies call the templates
// back for nested composites.
int32_t LengthClassAt(const SoundResource *resource, int32_t depth);
void FlagsAt(const SoundResource *resource, uint32_t *flags, int32_t depth);

// Length class of parts: 2 as soon as one gives 2, 1 when all give 1, else 0.
template <class Each>
int32_t CombinedClass(int32_t count, int32_t depth, Each part) {
    // Starting from 1 means that a composite without parts is of class 1.
    int32_t combined = 1;
    for (int32_t i = 0; i < count; ++i) {
        const SoundResource *resource = part(i);
        // A missing part counts as 0 and costs no budget, because TakePart is asked only for a
        // real resource. Once the budget is spent, each remaining part counts as 0 too.
        int32_t lengthClass = resource && TakePart() ? LengthClassAt(resource, depth + 1) : 0;
        if (lengthClass == 2) return 2;
        // A 0 must not end the loop, since a later part may still give 2: classes 1, 0, 2 answer
        // 2, while 1, 0, 1 answer 0.
        if (lengthClass != 1) combined = 0;
    }
    return combined;
}

// Hands the same flags word to each part, so the results gather there. Missing parts and those
// past the budget are skipped without marking anything.
template <class Each>
void CombinedFlags(int32_t count, uint32_t *flags, int32_t depth, Each part) {
    for (int32_t i = 0; i < count; ++i)
        if (const SoundResource *resource = part(i); resource && TakePart()) FlagsAt(resource, flags, depth + 1);
}

// Gives -SND_C_One where no single duration is known. It follows at most one part per level, so
// the depth limit alone ends it and no part budget is needed.
SND_tdstReal DurationAt(const SoundResource *resource, int32_t depth) {
    // The top resource is at depth 0 and a part at exactly SND_C_MaxPlayDepth is still answered;
    // only the next level down is cut off.
    if (!resource || depth > SND_C_MaxPlayDepth) return -SND_C_One;
    switch (resource->st_Header.l_Kind) {
    case TYPE_SAMPLE: return SND_fn_rGetSampleDurationTool(&resource->st_Sample);
    case TYPE_MULTITRACK: return SND_fn_rGetMultiTrackDurationTool(&resource->st_MultiTrack);
    case TYPE_SEQUENCE: return SND_fn_pstSequenceSnd(resource)->r_Duration;
    case TYPE_SWITCH:
    case TYPE_RANDOM: return -SND_C_One;
    case TYPE_THEME: return SND_fn_pstThemeSnd(resource)->r_Duration;
    case TYPE_MULTILAYER: {
        const SND_tdstMultiLayerRecord *multiLayer = SND_fn_pstMultiLayerSnd(resource);
        // Only a lone layer lends its duration to the whole; with none or several the answer is
        // -SND_C_One.
        return multiLayer->l_LayerCount == 1 ? DurationAt(multiLayer->p_Layers[0].p_Resource, depth + 1)
                                             : -SND_C_One;
    }
    case TYPE_SILENCE: return resource->st_Silence.r_Duration;
    // Of the three queries only this one reports an unknown kind. The length class answers 0 and
    // the flags query sets SND_C_RendererFlagNotLoaded.
    default: SND_fn_vDisplayError(24, ""); return -SND_C_One;
    }
}

int32_t LengthClassAt(const SoundResource *resource, int32_t depth) {
    if (!resource || depth > SND_C_MaxPlayDepth) return 0;
    switch (resource->st_Header.l_Kind) {
    case TYPE_SAMPLE:
    case TYPE_MULTITRACK:
    case TYPE_SILENCE: return SND_fn_lGetLengthClassTool(&resource->st_Header);
    // The sequence's own loop flag decides; its elements are not visited, so they cost no budget
    // here.
    case TYPE_SEQUENCE: return SND_fn_pstSequenceSnd(resource)->l_LoopFlag ? 2 : 1;
    // The field has the opposite sense to the sequence's flag: nonzero gives 1, zero gives 2.
    case TYPE_THEME: return SND_fn_pstThemeSnd(resource)->l_NoLoop ? 1 : 2;
    case TYPE_SWITCH: {
        const SND_tdstSwitchRecord *record = SND_fn_pstSwitchSnd(resource);
        return CombinedClass(record->l_CaseCount, depth, [&](int32_t i) { return record->p_Cases[i].p_Resource; });
    }
    case TYPE_RANDOM: {
        // The accessor is called with a non-const pointer, hence the cast; the query only reads
        // through the record.
        const SND_tdstRandomRecord *record = SND_fn_pstRandomSnd(const_cast<SoundResource *>(resource));
        return CombinedClass(record->l_EntryCount, depth, [&](int32_t i) { return record->p_Entries[i].p_Resource; });
    }
    case TYPE_MULTILAYER: {
        const SND_tdstMultiLayerRecord *record = SND_fn_pstMultiLayerSnd(resource);
        return CombinedClass(record->l_LayerCount, depth, [&](int32_t i) { return record->p_Layers[i].p_Resource; });
    }
    default: return 0;
    }
}

void FlagsAt(const SoundResource *resource, uint32_t *flags, int32_t depth) {
    if (!resource || depth > SND_C_MaxPlayDepth) return;
    switch (resource->st_Header.l_Kind) {
    case TYPE_SAMPLE:
    case TYPE_MULTITRACK:
    case TYPE_SILENCE: SND_fn_vGetRendererFlagsTool(&resource->st_Header, flags); return;
    // Unlike the length class, the flags query does go through the parts of sequences and themes,
    // so these can use up the budget.
    case TYPE_SEQUENCE: {
        const SND_tdstSequenceRecord *record = SND_fn_pstSequenceSnd(resource);
        CombinedFlags(record->l_ElementCount, flags, depth, [&](int32_t i) { return record->pp_Elements[i]; });
        return;
    }
    case TYPE_SWITCH: {
        const SND_tdstSwitchRecord *record = SND_fn_pstSwitchSnd(resource);
        CombinedFlags(record->l_CaseCount, flags, depth, [&](int32_t i) { return record->p_Cases[i].p_Resource; });
        return;
    }
    case TYPE_RANDOM: {
        const SND_tdstRandomRecord *record = SND_fn_pstRandomSnd(const_cast<SoundResource *>(resource));
        CombinedFlags(record->l_EntryCount, flags, depth, [&](int32_t i) { return record->p_Entries[i].p_Resource; });
        return;
    }
    case TYPE_THEME: {
        const SND_tdstThemeRecord *record = SND_fn_pstThemeSnd(resource);
        CombinedFlags(record->l_PartCount, flags, depth, [&](int32_t i) { return record->p_Parts[i].p_Resource; });
        return;
    }
    case TYPE_MULTILAYER: {
        const SND_tdstMultiLayerRecord *record = SND_fn_pstMultiLayerSnd(resource);
        CombinedFlags(record->l_LayerCount, flags, depth, [&](int32_t i) { return record->p_Layers[i].p_Resource; });
        return;
    }
    default: *flags |= SND_C_RendererFlagNotLoaded; return;
    }
}

} // namespace

// Needs no StartQuery, as DurationAt never calls TakePart.
SND_tdstReal SND_fn_rGetResDurationSnd(const SoundResource *resource) { return DurationAt(resource, 0); }
int32_t SND_fn_lGetResLengthClassSnd(const SoundResource *resource) {
    StartQuery(resource);
    return LengthClassAt(resource, 0);
}
void SND_fn_vGetResRendererFlagsSnd(const SoundResource *resource, uint32_t *flags) {
    // FlagsAt returns on null without touching the word, so a null top resource has to be marked
    // here. The bit is added to those the caller's word already holds.
    if (!resource) {
        *flags |= SND_C_RendererFlagNotLoaded;
        return;
    }
    StartQuery(resource);
    FlagsAt(resource, flags, 0);
}

int32_t SND_fn_bLoadCompositeResSnd(const SND_tdstResourceSource *source, SoundResource *record) {
    switch (record->st_Header.l_Kind) {
    case TYPE_SEQUENCE: return SND_fn_bLoadSequenceSnd(source, record);
    case TYPE_SWITCH: return SND_fn_bLoadSwitchSnd(source, record);
    case TYPE_RANDOM: return SND_fn_bLoadRandomSnd(source, record);
    case TYPE_THEME: return SND_fn_bLoadThemeSnd(source, record);
    case TYPE_MULTILAYER: return SND_fn_bLoadMultiLayerSnd(source, record);
    default: SND_fn_vDisplayError(24, ""); return 0;
    }
}

// Frees the one array a composite record owns and clears the record. The parts that array refers
// to are not unloaded here.
void SND_fn_vUnLoadCompositeResSnd(SoundResource *record) {
    void *owned = nullptr;
    switch (record->st_Header.l_Kind) {
    case TYPE_SEQUENCE: owned = SND_fn_pstSequenceSnd(record)->pp_Elements; break;
    case TYPE_SWITCH: owned = SND_fn_pstSwitchSnd(record)->p_Cases; break;
    case TYPE_RANDOM: owned = SND_fn_pstRandomSnd(record)->p_Entries; break;
    case TYPE_THEME: owned = SND_fn_pstThemeSnd(record)->p_Parts; break;
    case TYPE_MULTILAYER: owned = SND_fn_pstMultiLayerSnd(record)->p_Layers; break;
    // A record of another kind is left exactly as it was, not even cleared.
    default: return;
    }
    if (owned) SND_fn_vFreeSnd(owned);
    // Clearing the record wipes its header too, so id and kind are kept aside and put back: the
    // record stays identifiable.
    int32_t id = record->st_Header.l_Id, kind = record->st_Header.l_Kind;
    *record = {};
    record->st_Header.l_Id = id;
    record->st_Header.l_Kind = kind;
}

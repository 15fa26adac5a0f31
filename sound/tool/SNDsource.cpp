// The source base, the part descriptions of a resource and the part source
// and reader factories.
#include "sound/tool/SNDsource.h"

#include "sound/tool/SNDmultitrack.h"
#include "sound/tool/SNDreader.h"

#include <algorithm>

// Makes the source that fits a resource's kind and the reader that fits a part's storage, and cuts
// a sample's part into attack and loop. A part source is set up in a fixed order: description,
// resource, format, build, then parameters, as each step uses what the earlier ones stored. On
// failure the factories leave the caller's pointer untouched.
SoundSource::~SoundSource() = default;

int32_t SoundSource::IsFormatValid(const SND_tdstOutputFormat *format) {
    // The tests run left to right, so the null check protects the reads after it.
    return format && format->ul_Tag == SND_C_FormatPcm && SND_fn_bIsPcmFormatValid(format);
}

int32_t SoundSource::SetFormat(const SND_tdstOutputFormat *format) {
    if (!IsFormatValid(format)) return 0;
    m_stFormat = *format;
    return 1;
}

int32_t SoundSource::HasEnded() {
    SoundNode *output = GetOutputNode();
    return output ? output->HasEnded() : 0;
}

void SoundSource::SetTrackVolume(SND_tdstReal, SND_tdstReal, int32_t, int32_t, int32_t) {}
void SoundSource::SetTrackFade(SND_tdstReal, SND_tdstReal, int32_t, int32_t, int32_t) {}

const SoundPartDesc *SND_fn_pstGetPartDescSnd(SoundResource *resource) {
    if (!resource) return nullptr;
    if (resource->st_Header.l_Kind == TYPE_SAMPLE) return &resource->st_Sample.st_Part;
    if (resource->st_Header.l_Kind == TYPE_MULTITRACK) return &resource->st_MultiTrack.st_Part;
    return nullptr;
}

void SND_fn_vSplitAttackLoopSnd(const SoundResource *resource, const SoundPartDesc *description,
                                SoundPartDesc *attack, SoundPartDesc *loop) {
    *attack = *description;
    *loop = *description;
    if (resource->st_Header.l_Kind != TYPE_SAMPLE) {
        attack->ul_Length = attack->ul_SecondLength = 0;
        return;
    }
    const SND_tdstSampleRecord &sample = resource->st_Sample;
    // Limited to the part, so the loop length below can't wrap. With 400 attack bytes in a part of
    // 1000, the loop gets 600 bytes starting at 400; with 1500, the attack takes all 1000 and the
    // loop is empty.
    uint32_t startBytes = std::min(sample.ul_AttackBytes, description->ul_Length);
    uint32_t startFrames = std::min(sample.ul_AttackSamples, description->ul_SecondLength);
    attack->ul_Length = startBytes;
    attack->ul_SecondLength = startFrames;
    // The file name and the data pointer share their place, so a streamed part must move its file
    // offset and leave the pointer alone.
    if (description->l_Streamed) loop->ul_FileOffset += startBytes;
    else if (loop->p_Data) loop->p_Data += startBytes;
    loop->ul_Length = description->ul_Length - startBytes;
    loop->ul_SecondLength = description->ul_SecondLength - startFrames;
}

namespace {

// Construct, format, take the resource, build, apply the parameters; -1 with nothing left on any failure.
template <class Source, class... Before>
int32_t MakePartSource(SoundPartSource **out, const SND_tdstOutputFormat *format, SoundResource *resource,
                       const SoundPlayParams *params, Before... before) {
    auto *source = new Source;
    if (!source) return -1;
    (before(source), ...);
    source->m_pResource = resource;
    // An unsuitable format is refused before anything is built. Build relies on the resource and,
    // for samples, on the description set above.
    if (!source->SetFormat(format) || !source->Build()) {
        delete source;
        return -1;
    }
    // Has to follow Build: a sample source hands the parameters to its chain and drops them when
    // there is none.
    source->SetParams(params);
    *out = source;
    return 0;
}

} // namespace

int32_t SND_fn_lCreatePartSourceSnd(SoundPartSource **source, const SoundPartDesc *description,
                                    const SND_tdstOutputFormat *format, SoundResource *resource,
                                    const SoundPlayParams *params) {
    if (!resource) return -1;
    // Samples and multitracks need a description; a silence takes its duration from the resource,
    // so a null description is accepted for it.
    switch (resource->st_Header.l_Kind) {
    case TYPE_SAMPLE:
        if (!description) return -1;
        return MakePartSource<SamplePartSource>(source, format, resource, params,
                                                [&](SamplePartSource *made) { made->m_stPart = *description; });
    case TYPE_SILENCE: return MakePartSource<SilencePartSource>(source, format, resource, params);
    case TYPE_MULTITRACK:
        if (!description) return -1;
        return MakePartSource<MultiTrackPartSource>(source, format, resource, params,
                                                    [&](MultiTrackPartSource *made) { made->m_stPart = *description; });
    default: return -1;
    }
}

// The result goes through a pointer of the exact reader type and is copied out only on success, so
// a caller's reader pointer keeps its value when this fails.
int32_t SND_fn_lCreateReaderSnd(const SoundPartDesc *description, SoundResource *resource, SoundLeafNode **reader) {
    if (description->l_Streamed) {
        SStream *stream = nullptr;
        if (SStream::Create(description, &resource->st_Header, &stream) != 0) return -1;
        *reader = stream;
        return 0;
    }
    SMemory *memory = nullptr;
    if (SMemory::Create(description, &resource->st_Header, &memory) != 0) return -1;
    *reader = memory;
    return 0;
}

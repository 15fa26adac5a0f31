// The software sources of manager voices: memory sources, stream voices and
// transition sources, their attachment to the mixer, and the broadcasts of
// track volumes and fades to every software source.
#include "sound/library/SNDerror.h"
#include "sound/tool/SNDmanvoice.h"
#include "sound/tool/SNDmixer.h"
#include "sound/tool/SNDtransition.h"

namespace {

// The cast is unchecked: p_Source must hold an object derived from SoundSource, or null, which
// comes back as null.
SoundSource *SourceOf(SND_tdst_ManagerVoice *voice) { return static_cast<SoundSource *>(voice->p_Source); }

// A null resource or one of another kind gives false, so the device counts as the player just for
// a sample without l_SoftwareMixed.
bool PlayedByDevice(const SoundResource *resource) {
    return resource && resource->st_Header.l_Kind == TYPE_SAMPLE && !resource->st_Sample.l_SoftwareMixed;
}

// A sample the device plays cannot take part in a transition: reported with
// error 32 (the first resource's message has no space before "(resource").
bool Refused(const SoundResource *resource, bool spaced) {
    if (!PlayedByDevice(resource)) return false;
    // The id packs two numbers: the group in the high 16 bits and the resource in the low 16. An
    // id of 0x00030005 is reported as resource 5 from the group 3.
    int32_t id = resource->st_Header.l_Id;
    SND_fn_vDisplayError(32, SND_fn_szFormatStringSnd("Theme only support resource part using tool software mixing, "
                                                      "hardware resources are not supported.%s(resource %d from the "
                                                      "group %d)",
                                                      spaced ? " " : "", id & 0xFFFF, id >> 16));
    return true;
}

// Skips voices without l_Software and voices that have no source yet. p_Next is read after the
// call, so `each` must not free the voice it is given.
template <class Each> void ForEachSource(SND_tdstSoundManager *manager, Each each) {
    for (SND_tdst_ManagerVoice *voice = manager->p_Head; voice; voice = voice->p_Next)
        if (voice->l_Software && voice->p_Source) each(SourceOf(voice));
}

} // namespace

// Returns 1 once the mixer has given a key. A missing source, output node or mixer returns 0
// before l_Key is touched, while a refused connection leaves l_Key at -1.
int32_t SND_fn_bAttachSourceSnd(SND_tdstSoundManager *manager, SND_tdst_ManagerVoice *voice) {
    SoundNode *output = voice->p_Source ? SourceOf(voice)->GetOutputNode() : nullptr;
    if (!output || !manager->p_Mixer) return 0;
    voice->l_Key = manager->p_Mixer->Connect(output);
    return voice->l_Key != -1;
}

// An l_Key of -1 means not connected, so a second call does nothing. With a live key the source is
// asked for its node, so this has to run before SND_fn_vDestroySourceSnd.
void SND_fn_vDetachSourceSnd(SND_tdstSoundManager *manager, SND_tdst_ManagerVoice *voice) {
    if (voice->l_Key != -1 && manager->p_Mixer && SourceOf(voice)->GetOutputNode()) manager->p_Mixer->Disconnect(voice->l_Key);
    voice->l_Key = -1;
}

// Leaves l_Key as it is. A connected voice has to be detached first, because the mixer's entry
// holds a plain pointer to the source's output node.
void SND_fn_vDestroySourceSnd(SND_tdst_ManagerVoice *voice) {
    delete SourceOf(voice);
    voice->p_Source = nullptr;
    voice->l_Started = 0;
}

// Returns 0 on success and -1 on failure. After a failure the voice has no source but is still
// allocated, and freeing it is left to the caller.
int32_t SND_fn_bCreateSoftwareSourceSnd(SND_tdstSoundManager *manager, SND_tdst_ManagerVoice *voice,
                                        SoundResource *resource, const SoundPlayParams *params, int32_t) {
    const SoundPartDesc *description = SND_fn_pstGetPartDescSnd(resource);
    int32_t made;
    // Both creators answer 0 for success, the reverse of the attach function below.
    if (voice->l_SourceKind == SND_C_StreamVoice) {
        SoundStreamVoice *stream = nullptr;
        made = SoundStreamVoice::Create(description, &manager->st_Format, resource, params, &stream);
        voice->p_Source = stream;
    } else {
        SoundPartSource *part = nullptr;
        made = SND_fn_lCreatePartSourceSnd(&part, description, &manager->st_Format, resource, params);
        voice->p_Source = part;
    }
    if (made != 0) {
        // Drops whatever the creator may have written, so later tests of p_Source see a voice
        // without a source.
        voice->p_Source = nullptr;
        return -1;
    }
    // Set before the attachment; if that fails, SND_fn_vDestroySourceSnd puts it back to 0.
    voice->l_Started = 1;
    if (SND_fn_bAttachSourceSnd(manager, voice)) return 0;
    SND_fn_vDestroySourceSnd(voice);
    return -1;
}

int32_t SND_fn_bIsSourcePlayingSnd(void *source) { return !static_cast<SoundSource *>(source)->HasEnded(); }

int32_t SND_fn_bSetSourceParamsSnd(void *source, const SoundPlayParams *params) {
    static_cast<SoundSource *>(source)->SetParams(params);
    return 1;
}

// Reads back the value SND_fn_hTransitionPlaySnd stored. The cast is unchecked, so the source must
// be a transition source.
int32_t SND_fn_lGetTransitionContextSnd(void *source) { return static_cast<SoundTransitionSource *>(source)->m_lContext; }

// The handle returned is the manager voice itself, or SND_C_NoToolVoice on failure. Both resources
// are checked before a voice is allocated, so a refusal has nothing to undo.
SND_tdhToolVoice SND_fn_hTransitionPlaySnd(SND_tdstSoundManager *manager, SoundResource *first, SoundResource *next,
                                          const SoundPlayParams *params, int32_t context) {
    if (Refused(first, false) || Refused(next, true)) return SND_C_NoToolVoice;
    SND_tdst_ManagerVoice *voice = SND_fn_pstAllocManagerVoiceSnd(manager, 1, SND_C_TransitionSource, nullptr);
    if (!voice) {
        SND_fn_vDisplayError(10, "Out of Memory!");
        return SND_C_NoToolVoice;
    }
    SoundTransitionSource *source = nullptr;
    if (SoundTransitionSource::Create(&manager->st_Format, first, next, params, &source) == 0) {
        source->m_lContext = context;
        voice->p_Source = source;
        voice->l_Started = 1;
        if (SND_fn_bAttachSourceSnd(manager, voice)) return voice;
        SND_fn_vDestroySourceSnd(voice);
    }
    // Reached when the source could not be made or could not be attached; by now the voice holds
    // no source and goes back to the manager.
    SND_fn_vFreeManagerVoiceSnd(manager, voice);
    return SND_C_NoToolVoice;
}

int32_t SND_fn_bTransitionSetNextSnd(SND_tdst_ManagerVoice *voice, SoundResource *resource) {
    if (!voice || voice == SND_C_NoToolVoice) return 0;
    // A null resource is not refused here and goes on to SetNext.
    if (Refused(resource, true)) return 0;
    return voice->p_Source ? static_cast<SoundTransitionSource *>(voice->p_Source)->SetNext(resource) : 0;
}

// No voice is chosen here: each source receives the track and channel and decides for itself. A
// multitrack source, for one, ignores a channel other than its resource's own.
void SND_fn_vBroadcastTrackVolumeSnd(SND_tdstSoundManager *manager, SND_tdstReal level, SND_tdstReal duration,
                                     int32_t curve, int32_t track, int32_t channel) {
    ForEachSource(manager, [&](SoundSource *source) { source->SetTrackVolume(level, duration, curve, track, channel); });
}

// Kept apart from the track volume: a multitrack source applies this to a separate fade node
// behind the track's chain, so one does not overwrite the other.
void SND_fn_vBroadcastTrackFadeSnd(SND_tdstSoundManager *manager, SND_tdstReal level, SND_tdstReal duration,
                                   int32_t curve, int32_t track, int32_t channel) {
    ForEachSource(manager, [&](SoundSource *source) { source->SetTrackFade(level, duration, curve, track, channel); });
}

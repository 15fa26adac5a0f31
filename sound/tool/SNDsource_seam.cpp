// Not built: software sources (memory sources, stream voices, transition sources). No source is made (-1), none plays, detaching and destroying do nothing, a context is 0.
#include "sound/tool/SNDmanvoice.h"

int32_t SND_fn_bCreateSoftwareSourceSnd(SND_tdstSoundManager *, SND_tdst_ManagerVoice *, SoundResource *,
                                        const SoundPlayParams *, int32_t) {
    return -1;
}
int32_t SND_fn_bIsSourcePlayingSnd(void *) { return 0; }
int32_t SND_fn_bSetSourceParamsSnd(void *, const SoundPlayParams *) { return 0; }
void SND_fn_vDetachSourceSnd(SND_tdstSoundManager *, SND_tdst_ManagerVoice *) {}
void SND_fn_vDestroySourceSnd(SND_tdst_ManagerVoice *) {}
int32_t SND_fn_lGetTransitionContextSnd(void *) { return 0; }

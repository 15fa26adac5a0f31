// Not built: sound voices, composite resources and instances. A resource has no duration (-1) or length class (0), nothing is stopped and a composite stays unloaded with a logged line.
#include "sound/library/SNDerror.h"
#include "sound/library/SNDres.h"

#include <cstring>

SND_tdstReal SND_fn_rGetResDurationSnd(const SoundResource *) { return -SND_C_One; }
int32_t SND_fn_lGetResLengthClassSnd(const SoundResource *) { return 0; }
void SND_fn_vGetResRendererFlagsSnd(const SoundResource *, uint32_t *) {}
int32_t SND_fn_vStopBeforeUnLoadResSnd(SoundResource *) { return 1; }
void SND_fn_vStopEventBeforeUnLoadSnd(SoundEvent *) {}

int32_t SND_fn_bLoadCompositeResSnd(const SND_tdstResourceSource *source, SoundResource *) {
    int32_t id;
    std::memcpy(&id, source->p_Stored, sizeof id);
    SND_fn_vDisplayError(24, SND_fn_szFormatStringSnd("Composite resource %d stays unloaded: composites are not read yet", id));
    return 0;
}
void SND_fn_vUnLoadCompositeResSnd(SoundResource *) {}

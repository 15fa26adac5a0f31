// Not built: the multitrack part source (the multitrack and theme issue), no source is made (-1).
#include "sound/tool/SNDmultitrack.h"

int32_t SND_fn_lCreateMultiTrackPartSourceSnd(SoundPartSource **, const SoundPartDesc *, const SND_tdstOutputFormat *,
                                             SoundResource *, const SoundPlayParams *) {
    return -1;
}

// Multitrack music in software: the part source that plays every track of a
// multitrack resource (2 to 8 tracks) through one mix.
#pragma once

#include "sound/tool/SNDsource.h"

// 0 and the part source, or -1 with nothing made.
int32_t SND_fn_lCreateMultiTrackPartSourceSnd(SoundPartSource **source, const SoundPartDesc *description,
                                             const SND_tdstOutputFormat *format, SoundResource *resource,
                                             const SoundPlayParams *params);

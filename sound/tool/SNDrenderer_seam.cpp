// Not built: the renderer's latency and source buffer duration, until the renderer. Latency 0 s; a source buffer lasts 0.4 s.
#include "sound/tool/SNDnode.h"

SND_tdstReal SND_fn_rGetRendererLatency() { return 0; }
SND_tdstReal SND_fn_rGetSourceBufferDuration() { return 26214; }

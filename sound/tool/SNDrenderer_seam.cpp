// Not built: the renderer's latency and source buffer duration, until the renderer. Latency 0 s; a source buffer lasts 0.4 s.
#include "sound/tool/SNDnode.h"

SND_tdstReal GetLatency() { return 0; }
SND_tdstReal GetSourceBufferDuration() { return 26214; }

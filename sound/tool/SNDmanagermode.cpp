// The sound manager layer's renderer and its mode bookkeeping.
#include "sound/tool/SNDmanager.h"
#include "sound/tool/RDrenderer.h"
#include "sound/tool/SNDsource.h"

namespace {

// Holds the renderer pointer and the mode state shared by the manager and the software sources,
// and answers the nodes' questions about latency and buffer length. The requested mode is only
// remembered; the effective mode and the conversion type are set together so that they always
// agree.
int32_t g_lRequestedMode = 1;
int32_t g_lEffectiveMode = 1;
int32_t g_lConversionType = 0;
RDSound3D *g_pRenderer = nullptr;

} // namespace

// For example, 3 records type 2 and answers 1, while 2 falls back to mode 1 with type 0 and
// answers 0.
int32_t SND_fn_bRecordRendererModeSnd(int32_t effective) {
    if (effective == 1 || effective == 3) {
        g_lEffectiveMode = effective;
        g_lConversionType = effective == 3 ? 2 : 0;
        return 1;
    }
    g_lEffectiveMode = 1;
    g_lConversionType = 0;
    return 0;
}

int32_t SND_fn_lGetEffectiveRendererModeSnd() { return g_lEffectiveMode; }
int32_t SND_fn_lGetRequestedRendererModeSnd() { return g_lRequestedMode; }
void SND_fn_vSetRequestedRendererModeSnd(int32_t mode) { g_lRequestedMode = mode; }
int32_t SND_fn_lGetConversionTypeSnd() { return g_lConversionType; }

void SND_fn_vResetRendererModeSnd() {
    g_lRequestedMode = g_lEffectiveMode = 1;
    g_lConversionType = 0;
}

RDSound3D *SND_fn_pGetManagerRendererSnd() { return g_pRenderer; }
void SND_fn_vSetManagerRendererSnd(RDSound3D *renderer) { g_pRenderer = renderer; }

// The renderer's answers for the nodes; without a renderer no latency and a source buffer of 0.4 s.
SND_tdstReal GetLatency() {
    RDSound3D *renderer = g_pRenderer;
    return renderer ? renderer->GetLatency() : 0;
}

SND_tdstReal GetSourceBufferDuration() {
    RDSound3D *renderer = g_pRenderer;
    // 0.4 in 16.16 fixed point: 0.4 x 65536 = 26214.4, cut to 26214.
    return renderer ? renderer->GetSourceBufferDuration() : 26214;
}

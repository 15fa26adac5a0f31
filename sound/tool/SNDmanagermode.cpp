// The renderer mode bookkeeping of the sound manager's layer.
#include "sound/tool/SNDmanager.h"
#include "sound/tool/SNDsource.h"

namespace {

int32_t g_lRequestedMode = 1;
int32_t g_lEffectiveMode = 1;
int32_t g_lConversionType = 0;

} // namespace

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

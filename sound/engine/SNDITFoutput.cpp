// The options pages' and the movie player's entry points to the renderer:
// software buffers, the 3D algorithm, the reverb and the output device.
#include "sound/library/SNDthread.h"
#include "sound/sound_interface.h"
#include "sound/tool/RDvoices.h"

void SNDITF_SetSoftwareBuffers(int value) { RD_fn_vSetForceSoftware(value); }
int SNDITF_GetSoftwareBuffers() { return RD_fn_lGetForceSoftware(); }
void SNDITF_Set3DAlgorithm(int algorithm) { RD_fn_vSet3DAlgorithm(algorithm); }
int SNDITF_Get3DAlgorithm() { return RD_fn_lGet3DAlgorithm(); }

bool SNDITF_IsReverbSupported() {
    SND_tdstToolLock hold(__LINE__);
    RDSound3D *renderer = RD_fn_pGetCurrentRenderer();
    return renderer && renderer->IsReverbAvailable();
}

bool SNDITF_EnableReverb(bool on) {
    SND_tdstToolLock hold(__LINE__);
    RDSound3D *renderer = RD_fn_pGetCurrentRenderer();
    return renderer && renderer->EnableReverb(on ? 1 : 0);
}

void *SNDITF_GetOutputDevice() {
    SND_tdstToolLock hold(__LINE__);
    RDSound3D *renderer = RD_fn_pGetCurrentRenderer();
    return renderer ? renderer->GetDevice() : nullptr;
}

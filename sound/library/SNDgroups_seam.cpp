// Not built: groups and the sound parameter computation. No group exists (count 0), variables read 0, level changes and removals do nothing, a fresh record is flat (flags 3, pitch 1.0, 0 dB, no microphone) and a leaf adds nothing.
#include "sound/library/SNDgroups.h"

#include "sound/library/SNDparams.h"

int32_t SND_fn_lGetGroupCountSnd() { return 0; }
void SND_fn_vSetGroupLastEventSnd(int32_t, SoundEvent *) {}
void SND_fn_vForgetGroupEventSnd(const SoundEvent *) {}
int32_t SND_fn_lGetGroupVariableSnd(int32_t, int32_t, int32_t) { return 0; }
void SND_fn_vRemoveObjectVolumeSnd(int32_t, int32_t) {}
void SND_fn_vResetGroupLevelSnd(int32_t) {}
void ChangeVolumeForGroupWithFade(int32_t, SND_tdstReal, float, int32_t) {}
void ChangeVolumeForObjectWithFade(int32_t, int32_t, SND_tdstReal, float, int32_t) {}
void SND_fn_vCompute3DParamsSnd(SoundPlayParams *params, int32_t, int32_t, int32_t) {
    params->ul_Flags = SND_C_ParamNot3D | SND_C_ParamNoDoppler;
    params->r_Pitch = SND_C_One;
    params->r_Volume = 0;
    params->l_MicrophoneCount = 0;
}
void SND_fn_vComputeLeafParamsSnd(SoundInstance *, SoundPlayParams *, SND_tdstLayerValues *) {}

// What the instance layer asks of the group layer and the parameter layer:
// groups (volume levels and fades, the variable callback, the last event),
// the 3D part of a fresh parameter record and a leaf's own parameters. Runs
// under the sound lock.
#pragma once

#include "sound/library/SNDmaths.h"

#include <cstdint>

struct SoundEvent;
struct SoundPlayParams;
struct SND_tdstLayerValues;
struct SoundInstance;

int32_t SND_fn_lGetGroupCountSnd();
void SND_fn_vSetGroupLastEventSnd(int32_t group, SoundEvent *event);
// Every group whose last event this is forgets it.
void SND_fn_vForgetGroupEventSnd(const SoundEvent *event);
int32_t SND_fn_lGetGroupVariableSnd(int32_t group, int32_t object, int32_t variable);
void SND_fn_vRemoveObjectVolumeSnd(int32_t group, int32_t object);
// Cancels the group's level fade and sets its level to 0 dB.
void SND_fn_vResetGroupLevelSnd(int32_t group);
void ChangeVolumeForGroupWithFade(int32_t group, SND_tdstReal target, float seconds, int32_t curve);
void ChangeVolumeForObjectWithFade(int32_t group, int32_t object, SND_tdstReal target, float seconds, int32_t curve);
void SND_fn_vCompute3DParamsSnd(SoundPlayParams *params, int32_t object, int32_t referenceKind, int32_t group);
void SND_fn_vComputeLeafParamsSnd(SoundInstance *instance, SoundPlayParams *params, SND_tdstLayerValues *values);

// The theme manager's per-frame step of every theme player.
#pragma once

void SND_fn_vStepThemePlayersSnd();

// The theme manager: made at the resource layer's start, emptied and freed at
// its stop; it plays themes on theme players keyed by channel.
#include "sound/library/SNDvoice.h"

void SND_fn_vCreateThemeManagerSnd();
void SND_fn_vDestroyThemeManagerSnd();
// The player's state, or SND_C_NoKindVoice.
SND_tdhKindVoice SND_fn_pvThemeManagerPlaySnd(int32_t channel, SoundResource *theme, const SoundPlayParams *params,
                                              int32_t extra);
void SND_fn_vThemeManagerPauseSnd(SND_tdhKindVoice voice);
void SND_fn_vThemeManagerResumeSnd(SND_tdhKindVoice voice);
int32_t SND_fn_bThemeManagerUpdateSnd(SND_tdhKindVoice voice, const SoundPlayParams *params);
void SND_fn_vThemeManagerStopSnd(SND_tdhKindVoice voice);
SND_tdstReal SND_fn_rThemeManagerPositionSnd(SND_tdhKindVoice voice);
int32_t SND_fn_bThemeManagerIsPlayingSnd(SND_tdhKindVoice voice);

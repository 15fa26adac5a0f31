// Not built: theme players and the theme manager. None steps, no theme plays (-1), positions are -1.0, nothing is playing.
#include "sound/tool/SNDtheme.h"

void SND_fn_vStepThemePlayersSnd() {}
void SND_fn_vCreateThemeManagerSnd() {}
void SND_fn_vDestroyThemeManagerSnd() {}
SND_tdhKindVoice SND_fn_pvThemeManagerPlaySnd(int32_t, SoundResource *, const SoundPlayParams *, int32_t) {
    return SND_C_NoKindVoice;
}
void SND_fn_vThemeManagerPauseSnd(SND_tdhKindVoice) {}
void SND_fn_vThemeManagerResumeSnd(SND_tdhKindVoice) {}
int32_t SND_fn_bThemeManagerUpdateSnd(SND_tdhKindVoice, const SoundPlayParams *) { return 0; }
void SND_fn_vThemeManagerStopSnd(SND_tdhKindVoice) {}
SND_tdstReal SND_fn_rThemeManagerPositionSnd(SND_tdhKindVoice) { return -SND_C_One; }
int32_t SND_fn_bThemeManagerIsPlayingSnd(SND_tdhKindVoice) { return 0; }

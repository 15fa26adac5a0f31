// Not built: movie sound on the sound renderer's device (issue 73), movies play silent.
#include "app/video_env.h"

void VIDEOENV_StartSound(plat::video::Movie *, int, float) {}
void VIDEOENV_StopSound() {}

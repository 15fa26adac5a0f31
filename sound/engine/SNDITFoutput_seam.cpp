// Not built: the output renderer's reverb and device. The reverb is unsupported and stays off; there is no output device.
#include "sound/sound_interface.h"

bool SNDITF_IsReverbSupported() { return false; }
bool SNDITF_EnableReverb(bool) { return false; }
void *SNDITF_GetOutputDevice() { return nullptr; }

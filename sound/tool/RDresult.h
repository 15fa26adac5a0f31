// The result check every audio-device call of the renderer goes through: a
// failed call becomes one readable report (error 8) naming the call.
#pragma once

#include "platform/audio/audio_device.h"

// 1 for success (0 and "no virtualisation"); else reports the result's
// message, "\non calling\n" and the call's text, and answers 0. Every other
// value fails, success codes included.
int32_t RD_fn_bCheckResult(plat::audio::Result result, const char *call);

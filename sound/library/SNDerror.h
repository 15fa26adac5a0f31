// Reports of the sound library: numbered errors, asserts, the driver-busy
// prompt and the shared format buffer. Nothing is shown and nothing stops:
// every report and assert becomes one line of "QOR.LOG" (written under a lock
// of its own, as the game thread and the renderer's tick both report) and is
// handed to the error sink when one is set (tests read reports from it).
#pragma once

#include <cstdint>

void SND_fn_vDisplayErrorEx(int32_t code, const char *text, int32_t level);
void SND_fn_vDisplayError(int32_t code, const char *text);
void SND_fn_vInitErrorSnd(void *unused);
void SND_fn_vDesInitErrorSnd();
void _snd_assert(const char *expression, const char *file, uint32_t line);
void _snd_assert_message(const char *expression, const char *file, uint32_t line, const char *message);
// 2 Retry, 4 Abort, 3 any other answer. Cancel is the default button, so a
// headless run without scripted answers starts without sound.
int SND_fn_iSoundDriverBusy(void *unused);
// Formats into a 2,048-byte buffer of the calling thread, always terminated.
char *SND_fn_szFormatStringSnd(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Receives every report (assert code -1).
using SND_tdpfn_ErrorSink = void (*)(int32_t code, const char *text);
void SND_SetErrorSink(SND_tdpfn_ErrorSink sink);

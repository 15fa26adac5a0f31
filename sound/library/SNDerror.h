// Reports of the sound library: numbered errors, asserts, the driver-busy
// prompt and the shared format buffer. Nothing is shown and nothing stops:
// every report and assert becomes one line of "QOR.LOG" (written under a lock
// of its own, as the game thread and the renderer's tick both report) and is
// handed to the error sink when one is set (tests read reports from it).
//
// The sound library as a whole (sound/library/, prefix SND_): SND_SetErrorSink
// lets tests read the reports. The file layer reaches the disks "sound/sound"
// and "sound/soundlocal" through one table of disk operations (SNDdisk.h):
// pack files by default, an in-memory disk in tests and the fuzzer
// (tests/support/snd_memory_disk.h). File names are folded on a copy, never in
// the caller's text; a failure to open the main disk reports error 12 and
// every open answers -1. Handles keep -1 / -2 as typed constants
// (SND_C_InvalidFile, SND_C_InvalidTimer...). Timers read an injectable tick
// source (SND_SetTickSource); random draws come from MATH_rand, seeded by
// SND_fn_vSeedRandomSnd. The quick and exact quotients never divide by zero (a
// divisor 0 gives the largest value of the dividend's sign). Lock order: sound
// lock, tool lock, renderer mutex; both are recursive zyl::CriticalSections.
// The sound manager and the renderer are reached through
// SND_SetSoundManagerOps / SND_SetRendererOps. "VOSK.INI" lies in the soft
// directory (the game folder); "SUPERVISATER_ON_OFF" = "ON" is only logged: no
// debugging library is ever loaded. An "Output frequency" outside 8000..192000
// keeps 44100.
//
// Stored images are parsed by byte offset and every count, offset, size and
// name is checked against its file or block before anything is allocated or
// read (a refused file logs a line and leaves nothing allocated). Event
// records stay in the engine arena: an event's address is its handle, and the
// resources, events and switch tables it names are kept in its 32-bit words
// through Mem_PtrToWord; headers, descriptor lists and sub-block tables become
// native records. An in-memory sample's bytes start at its stored word 16
// inside the memory its loader hands over (a bank's sub-block, or a submap's
// sub-block from the reference's offset); the resource layer checks them
// against that memory and puts their address in the record's part description
// before the renderer prepares the sample. A bank set whose bank failed keeps
// status 4 but answers "failed" until its next load request; the language
// reload gives the localised half fresh memory and frees the old. The
// synchronous bank-set calls yield between passes. tools/datakit's BuildSndToc
// writes table-of-contents images, and sound_writer.h every sound data file
// (events, stored resource records, banks, the project, the maps files) and
// the two sound disks.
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
// One "[SND] " line of "QOR.LOG" that is not a report (no code, not handed to the sink).
void SND_fn_vLogSnd(const char *text);
// Formats into a 2,048-byte buffer of the calling thread, always terminated.
char *SND_fn_szFormatStringSnd(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Receives every report (assert code -1).
using SND_tdpfn_ErrorSink = void (*)(int32_t code, const char *text);
void SND_SetErrorSink(SND_tdpfn_ErrorSink sink);

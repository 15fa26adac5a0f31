// The sound library's two locks: the sound lock, held by the library core on
// the game thread, and the tool lock, held by every tool function and by the
// renderer's tick. Both are recursive; lock order: sound lock, then tool lock,
// then the renderer's own mutex. Each keeps a record of its last taker (file,
// line, thread), written by the holder only, for the diagnostics.
#pragma once

#include <cstdint>

namespace zyl {
class CriticalSection;
}

struct SND_tdstLockRecord {
    char sz_Text[257]; // the sound lock: the file name (128 at most); the tool lock: "Enter: %s Line %d\n"
    int32_t l_Line;
    uint64_t ull_Thread;
};

extern zyl::CriticalSection *g_hMutexSnd;
extern zyl::CriticalSection *g_hMutexTool;

// Creates both locks held by the caller (the library start releases them).
void SND_fn_vInitThreadSnd();
// Releases the sound lock once and closes it; the tool lock stays.
void SND_fn_vDesInitThreadSnd();
void SND_fn_vEnterCriticalSectionThreadSnd_();
void SND_fn_vQuitCriticalSectionThreadSnd();
void SND_fn_vMouchardThreadsnd(const char *file, int32_t line);
void EnterCriticalSectionTool_();
void QuitCriticalSectionTool();
void MouchardThreadTool(const char *file, int32_t line);
// Enter without waiting: false when another thread holds the lock or it does not exist.
bool SND_fn_bTryEnterCriticalSectionThreadSnd();
bool TryEnterCriticalSectionTool();
const SND_tdstLockRecord *SND_fn_pstGetSoundLockRecord();
const SND_tdstLockRecord *SND_fn_pstGetToolLockRecord();

// String functions.
// Difference of the first differing bytes, A..Z folded to a..z only; 0 when equal.
int32_t SND_fn_lStriCmp(const char *a, const char *b);
char *SND_fn_lStrLwr(char *text);
// Copies at most n - 1 characters and terminates; a longer source reports error 8.
void SND_fn_vStrncpy(char *destination, const char *source, uint32_t n);
// An optional minus and the digits up to the first other character; 0 for an empty text.
int32_t SND_fn_lAtoiSnd(const char *text);

// Holds the tool lock for a scope and records the taker's line.
class SND_tdstToolLock {
public:
    explicit SND_tdstToolLock(int32_t line);
    ~SND_tdstToolLock();
    SND_tdstToolLock(const SND_tdstToolLock &) = delete;
    SND_tdstToolLock &operator=(const SND_tdstToolLock &) = delete;
};

// Holds the sound lock for a scope and records the taker's file and line.
class SND_tdstSoundLock {
public:
    explicit SND_tdstSoundLock(const char *file = __builtin_FILE(), int32_t line = __builtin_LINE());
    ~SND_tdstSoundLock();
    SND_tdstSoundLock(const SND_tdstSoundLock &) = delete;
    SND_tdstSoundLock &operator=(const SND_tdstSoundLock &) = delete;
};

/*
 * Keeps two locks as pointers to static sections, where a null pointer means that the lock is
 * closed. Starting opens and enters both, and the starter has to leave each once before other
 * threads can get in. The scope classes enter, then write the taker's record, and leave in their
 * destructor. Entering a closed lock reports an error and goes on without it; leaving one does
 * nothing.
 */
#include "sound/library/SNDthread.h"

#include "sound/library/SNDerror.h"

#include "base/criticalsection.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>

zyl::CriticalSection *g_hMutexSnd = nullptr;
zyl::CriticalSection *g_hMutexTool = nullptr;

namespace {

// The sections live as long as the program; opening and closing only moves the pointers above.
zyl::CriticalSection g_SoundSection;
zyl::CriticalSection g_ToolSection;
bool g_bInitialised = false;
SND_tdstLockRecord g_SoundRecord;
SND_tdstLockRecord g_ToolRecord;

uint64_t ThreadId() { return std::hash<std::thread::id>()(std::this_thread::get_id()); }

// A call before the first start reports error 4 and then, with the pointer still null, error 31 as
// well.
void Enter(zyl::CriticalSection *section, const char *missing) {
    if (!g_bInitialised) SND_fn_vDisplayError(4, "");
    if (!section) {
        SND_fn_vDisplayError(31, missing);
        return;
    }
    section->Enter();
}

} // namespace

void SND_fn_vInitThreadSnd() {
    g_hMutexSnd = &g_SoundSection;
    g_hMutexTool = &g_ToolSection;
    g_hMutexSnd->Enter();
    g_hMutexTool->Enter();
    g_bInitialised = true;
}

void SND_fn_vDesInitThreadSnd() {
    zyl::CriticalSection *section = g_hMutexSnd;
    // Cleared before leaving, so a thread that reads the pointer from here on finds the lock
    // closed.
    g_hMutexSnd = nullptr;
    if (section) section->Leave();
}

void SND_fn_vEnterCriticalSectionThreadSnd_() {
    Enter(g_hMutexSnd, "g_hMutexSnd is NULL; maybe VOSK is currenlty not initialized.");
}

void SND_fn_vQuitCriticalSectionThreadSnd() {
    if (g_hMutexSnd) g_hMutexSnd->Leave();
}

void SND_fn_vMouchardThreadsnd(const char *file, int32_t line) {
    // 129 counts the terminator, which leaves 128 characters of the name.
    std::snprintf(g_SoundRecord.sz_Text, 129, "%s", file ? file : "");
    g_SoundRecord.l_Line = line;
    g_SoundRecord.ull_Thread = ThreadId();
}

void EnterCriticalSectionTool_() {
    Enter(g_hMutexTool, "g_hMutexTool is NULL; maybe VOSK is currenlty not initialized.");
}

void QuitCriticalSectionTool() {
    if (g_hMutexTool) g_hMutexTool->Leave();
}

void MouchardThreadTool(const char *file, int32_t line) {
    std::snprintf(g_ToolRecord.sz_Text, sizeof g_ToolRecord.sz_Text, "Enter: %s Line %d\n", file ? file : "", line);
    g_ToolRecord.l_Line = line;
    g_ToolRecord.ull_Thread = ThreadId();
}

// The null test comes first, so a closed lock answers false without a report, unlike the waiting
// form.
bool SND_fn_bTryEnterCriticalSectionThreadSnd() { return g_hMutexSnd && g_hMutexSnd->TryEnter(); }
bool TryEnterCriticalSectionTool() { return g_hMutexTool && g_hMutexTool->TryEnter(); }

const SND_tdstLockRecord *SND_fn_pstGetSoundLockRecord() { return &g_SoundRecord; }
const SND_tdstLockRecord *SND_fn_pstGetToolLockRecord() { return &g_ToolRecord; }

SND_tdstToolLock::SND_tdstToolLock(int32_t line) {
    EnterCriticalSectionTool_();
    MouchardThreadTool("ToolArch\\sndxdtool", line);
}

SND_tdstToolLock::~SND_tdstToolLock() { QuitCriticalSectionTool(); }

SND_tdstSoundLock::SND_tdstSoundLock(const char *file, int32_t line) {
    SND_fn_vEnterCriticalSectionThreadSnd_();
    SND_fn_vMouchardThreadsnd(file, line);
}

SND_tdstSoundLock::~SND_tdstSoundLock() { SND_fn_vQuitCriticalSectionThreadSnd(); }

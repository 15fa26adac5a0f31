/*
 * Sends the sound library's errors, failed assertions and messages to the log, and passes errors
 * and assertions on to an optional sink. The public error and assert calls all end in Report,
 * while SND_fn_vLogSnd writes to the log alone. It also holds the message box for a busy sound
 * driver and the formatter that callers use to build error texts.
 */
#include "sound/library/SNDerror.h"

#include "base/log.h"
#include "platform/msgbox.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {

std::mutex g_LogLock;
std::atomic<SND_tdpfn_ErrorSink> g_pfnSink{nullptr};

void Report(int32_t code, const char *text) {
    {
        std::lock_guard<std::mutex> hold(g_LogLock);
        // A negative code marks a text without an error number; Assert passes -1.
        if (code < 0)
            LOG_Printf("[SND] %s\n", text);
        else
            LOG_Printf("[SND] Error %d: %s\n", code, text);
    }
    // The sink runs after the log lock is released, so it may call SND_fn_vLogSnd without
    // deadlocking. It is loaded once, so the pointer tested is the pointer called.
    if (SND_tdpfn_ErrorSink sink = g_pfnSink.load()) sink(code, text);
}

void Assert(const char *expression, const char *file, uint32_t line) {
    char text[1024];
    // Null strings are replaced because %s needs a valid pointer; a longer text is cut at 1023
    // characters.
    std::snprintf(text, sizeof text, "Sound Error : \"%s\"\nFile : %s\nLine : %u", expression ? expression : "",
                  file ? file : "", line);
    Report(-1, text);
}

} // namespace

void SND_fn_vDisplayErrorEx(int32_t code, const char *text, int32_t) { Report(code, text ? text : ""); }
void SND_fn_vDisplayError(int32_t code, const char *text) { Report(code, text ? text : ""); }
void SND_fn_vLogSnd(const char *text) {
    std::lock_guard<std::mutex> hold(g_LogLock);
    LOG_Printf("[SND] %s\n", text ? text : "");
}
void SND_fn_vInitErrorSnd(void *) {}
void SND_fn_vDesInitErrorSnd() {}
void _snd_assert(const char *expression, const char *file, uint32_t line) { Assert(expression, file, line); }
void _snd_assert_message(const char *expression, const char *file, uint32_t line, const char *) {
    Assert(expression, file, line);
}

int SND_fn_iSoundDriverBusy(void *) {
    int answer = plat::MessageBox(
        "Your Sound-Driver is currently used by an other application.\nClose any application using your "
        "Sound-Driver and try again ...\nelse you'll not be able to hear any sounds or musics.",
        "Cannot initialize Sound Driver", plat::MB_RETRYCANCEL | plat::MB_ICONINFORMATION | plat::MB_TOPMOST | plat::MB_DEFBUTTON2);
    // Retry gives 2 and abort 4; cancel and any other answer give 3.
    if (answer == plat::IDRETRY) return 2;
    return answer == plat::IDABORT ? 4 : 3;
}

char *SND_fn_szFormatStringSnd(const char *format, ...) {
    // One buffer per thread: the next call on the same thread overwrites the text, which is cut at
    // 2047 characters and must not be freed. A sink that keeps such a text has to copy it.
    static thread_local char buffer[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

void SND_SetErrorSink(SND_tdpfn_ErrorSink sink) { g_pfnSink.store(sink); }

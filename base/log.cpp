/*
 * Formats messages into fixed buffers and sends them to the log file, the debugger output or the
 * fatal box. LOG_Restart opens the file and routes message box lines into it; before that, and
 * after LOG_Close, LOG_Printf returns 0 and writes nothing. The fatal path ends in ERR_EndProcess
 * and does not return.
 */
#include "base/log.h"

#include "platform/debug_output.h"
#include "platform/msgbox.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// Includes the terminating zero, so longer text is cut at 2047 characters and loses its final line
// feed.
constexpr int kBufferSize = 2048;
FILE *g_log = nullptr;
std::string g_folder;

std::string PathOf(const char *name) { return g_folder.empty() ? std::string(name) : g_folder + "/" + name; }

// Writes text with line feeds turned into carriage return + line feed, as the
// log has always been written.
int WriteText(const char *text) {
    for (const char *p = text; *p; ++p) {
        if (*p == '\n') std::fputc('\r', g_log);
        std::fputc(*p, g_log);
    }
    return std::fflush(g_log);
}

void BoxToLog(const char *line) {
    if (g_log) LOG_Printf("[MessageBox] %s\n", line);
}

} // namespace

// Takes effect at the next LOG_Restart; a log already open stays where it is.
void LOG_SetFolder(const char *folder) { g_folder = folder ? folder : ""; }

void LOG_Restart() {
    std::remove(PathOf("ERRasser.log").c_str());
    if (g_log) std::fclose(g_log);
    g_log = std::fopen(PathOf("QOR.LOG").c_str(), "wb");
    plat::SetMessageBoxSink(BoxToLog);
    if (!g_log) return;
    LOG_Printf("*************************************************************************\n");
    std::time_t now = std::time(nullptr);
    char stamp[32];
    ctime_r(&now, stamp); // fixed 24-character form followed by its line feed
    // The format has no line feed because stamp brings its own.
    LOG_Printf("Engine v%d-%d  Start - %s", 4386, 37, stamp);
}

int LOG_VPrintf(const char *format, va_list args) {
    if (!g_log) return 0;
    char buffer[kBufferSize];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    // Gives the result of fflush, 0 on success, not a character count.
    return WriteText(buffer);
}

int LOG_Printf(const char *format, ...) {
    va_list args;
    va_start(args, format);
    int result = LOG_VPrintf(format, args);
    va_end(args);
    return result;
}

void LOG_Close() {
    if (g_log) std::fclose(g_log);
    g_log = nullptr;
}

bool LOG_IsOpen() { return g_log != nullptr; }

void DBG_Printf(const char *format, ...) {
    char buffer[kBufferSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    plat::DebugOutput(buffer);
}

void ERR_AssertFailed(int kind, const char *, int, const char *, const char *message, const char *detail,
                      int showBox) {
    std::string text;
    // Message "Bad" with detail "x" gives "Bad (x)"; with neither, the text stays empty.
    if (message && detail) text = std::string(message) + " (" + detail + ")";
    else if (message) text = message;
    else if (detail) text = detail;
    if (text.size() > kBufferSize - 1) text.resize(kBufferSize - 1);
    const char *caption = kind ? "Assertion failed (Press Shift + OK For A Breakpoint);" : "Error detected";
    if (showBox) plat::MessageBox(text.c_str(), caption, plat::MB_OK | plat::MB_ICONERROR);
    ERR_EndProcess(-1);
}

void ERR_EndProcess(int code) {
    // Must come first: _Exit need not flush, so buffered output could be lost.
    std::fflush(nullptr);
    std::_Exit(code);
}

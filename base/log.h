// The main log "QOR.LOG", the debugger output and the fatal error box.
//
// The log is one text file in the game folder, truncated at every start, each
// line flushed at once so it survives a crash. It has no lock: the main thread
// and the world loader thread, which never run at the same time, write it.
#pragma once

#include <cstdarg>

// Folder that holds "QOR.LOG" and "ERRasser.log"; empty means the working directory.
void LOG_SetFolder(const char *folder);
void LOG_Restart();
int LOG_Printf(const char *format, ...) __attribute__((format(printf, 1, 2)));
int LOG_VPrintf(const char *format, va_list args);
void LOG_Close();
bool LOG_IsOpen();

void DBG_Printf(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Shows the fatal box (when showBox) and ends the process with exit code -1.
[[noreturn]] void ERR_AssertFailed(int kind, const char *file, int line, const char *expression, const char *message,
                                   const char *detail, int showBox);

// Ends the process at once with the code, every fatal path's end: the standard
// streams (the log among them) are flushed, then no exit handler and no static
// destructor runs. The sound renderer, loader and movie threads may still be
// running, and what those handlers free is what they are using.
[[noreturn]] void ERR_EndProcess(int code);

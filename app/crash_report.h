// The crash reporter: when the game faults in a way nothing handles, it writes
// "Crash.log" (header, description, registers, memory status, modules, stack
// walk) in the current folder and ends the process with the fault's signal.
// Installed by a static initialiser of the game before its entry, with the
// report named by its path next to the executable.
//
// Everything here runs inside a signal handler: no allocation and no stdio,
// hence its own small formatter.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

namespace plat {
struct CrashInfo;
struct CrashTime;
} // namespace plat

void CRASH_Install(const char *applicationTitle, const char *reportName);
// Writes the report and ends the process; never returns.
[[noreturn]] void CRASH_ExceptionFilter(const plat::CrashInfo &info);
// One line into a 256-byte buffer (longer lines are cut), then "\r\n", to the report.
void CRASH_WriteLine(const char *format, ...) __attribute__((format(printf, 1, 2)));
// NUMBER with a comma before every group of three digits from the right.
void CRASH_FormatNumber(int64_t number, char *buffer, size_t size);
// "%02d/%02d/%d %02d:%02d:%02d": month, day, year, hour, minute, second.
void CRASH_FormatDate(const plat::CrashTime &time, char *buffer, size_t size);
// The C library's 24-character time form and its line feed ("Wed Jun 30 21:49:08 1993\n").
void CRASH_FormatCTime(const plat::CrashTime &time, char *buffer, size_t size);
[[noreturn]] void CRASH_Terminate();

// A printf subset for the report: flags '-' and '0', a width, the lengths l
// and ll, and the conversions s, c, d, u, x, X and %. The text is cut to fit
// and always ends with a zero; answers its length.
size_t CRASH_Format(char *buffer, size_t size, const char *format, ...) __attribute__((format(printf, 3, 4)));
size_t CRASH_FormatV(char *buffer, size_t size, const char *format, va_list args);

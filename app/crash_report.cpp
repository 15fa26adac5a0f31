// The crash report's sections, written by the faulting thread.
#include "app/crash_report.h"
#include "base/memory/pagemanagernative.h"
#include "base/singleton.h"
#include "platform/crash.h"
#include "platform/files.h"

namespace {

constexpr size_t kTextSize = 128;
// The report's name holds a whole path.
constexpr size_t kNameSize = 4096;
constexpr size_t kLineSize = 256;
constexpr const char *kStars = "************************************************";

// Fixed storage, filled when the reporter is installed, so the signal handler needs no allocation
// to reach the names.
char g_title[kTextSize] = "Crash Report";
char g_reportName[kNameSize] = "Crash.log";
// Negative means that no report is open; CRASH_WriteLine then drops its text and CRASH_Terminate
// has nothing to close.
int g_report = -1;

void StoreText(char *target, size_t size, const char *text) { CRASH_Format(target, size, "%s", text ? text : ""); }

void WriteHeader() {
    CRASH_WriteLine("%s", kStars);
    CRASH_WriteLine("**");
    CRASH_WriteLine("**  Crash Report for: %s ", g_title);
    char text[64];
    CRASH_FormatDate(plat::CrashLocalTime(plat::CrashNow()), text, sizeof text);
    CRASH_WriteLine("**  Date:             %s", text);
    uint64_t size = 0;
    int64_t modified = 0;
    // Without the executable's status both of its lines are left out, so zeros never pass for a
    // real size or date.
    if (plat::CrashExecutableStatus(&size, &modified)) {
        CRASH_FormatNumber(int64_t(size), text, sizeof text);
        CRASH_WriteLine("**  Executable Size:  %s", text);
        CRASH_FormatCTime(plat::CrashLocalTime(modified), text, sizeof text);
        // The C time form brings its own line feed, so the two stars after it start a new line of
        // the report.
        CRASH_WriteLine("**  Executable Time:  %s**", text);
    }
    CRASH_WriteLine("%s", kStars);
}

void WriteDescription(const plat::CrashInfo &info) {
    CRASH_WriteLine("\r\n-- DESCRIPTION --\r\n");
    struct Known {
        uint32_t code;
        const char *line;
    };
    // The codes follow the Windows exception numbering. Access violation, 0xC0000005, is handled
    // apart because its line also needs the direction and the address.
    static const Known kKnown[] = {
        {0x80000002, "Data type misalignment"},   {0xC0000006, "Page fault: read error"},
        {0xC000001D, "Illegal instruction"},      {0xC000008C, "Array bounds exceeded"},
        {0xC000008E, "Float Division by zero"},   {0xC0000091, "Float overflow"},
        {0xC0000094, "Integer Division by zero"}, {0xC0000095, "Integer overflow"},
        {0xC00000FD, "Stack overflow"},
    };
    const char *line = nullptr;
    for (const Known &known : kKnown)
        if (known.code == info.code) line = known.line;
    if (info.code == 0xC0000005)
        CRASH_WriteLine("Access Violation: Attempt to %s data at 0x%016llX", info.write ? "write" : "read",
                        static_cast<unsigned long long>(info.address));
    else if (line)
        CRASH_WriteLine("%s", line);
    else
        CRASH_WriteLine("Exception error 0x%08X", info.code);
    CRASH_WriteLine("Error occured in thread: 0x%08X (%d)", info.threadId, int(info.threadId));
}

using ULL = unsigned long long;

void WriteRegisters(const plat::CrashInfo &info) {
    CRASH_WriteLine("\r\n-- EXCEPTION --\r\n");
    CRASH_WriteLine("Exception at:         0x%016llX", ULL(info.rip));
    CRASH_WriteLine("Integer Registers:    RDI=%016llX    RSI=%016llX    RAX=%016llX    RBX   =%016llX    "
                    "RCX  =%016llX   RDX  =%016llX",
                    ULL(info.rdi), ULL(info.rsi), ULL(info.rax), ULL(info.rbx), ULL(info.rcx), ULL(info.rdx));
    CRASH_WriteLine("Control Registers:    RBP=%016llX    RIP=%016llX    RSP=%016llX    EFlags=%016llX    "
                    "SegCS=%016llX   SegSS=%016llX",
                    ULL(info.rbp), ULL(info.rip), ULL(info.rsp), ULL(info.eflags), ULL(info.cs), ULL(info.ss));
    const uint64_t *r = info.r8_15;
    // The widest register line: 22 characters of heading, 8 registers of 20 and 7 gaps of 4 make
    // 210, within the 255 that CRASH_WriteLine keeps. One more register would fit with 234, two
    // would not with 258.
    CRASH_WriteLine("Extended Registers:   R8 =%016llX    R9 =%016llX    R10=%016llX    R11=%016llX    "
                    "R12=%016llX    R13=%016llX    R14=%016llX    R15=%016llX",
                    ULL(r[0]), ULL(r[1]), ULL(r[2]), ULL(r[3]), ULL(r[4]), ULL(r[5]), ULL(r[6]), ULL(r[7]));
}

void WriteMemory() {
    CRASH_WriteLine("\r\n-- MEMORY STATUS --\r\n");
    plat::CrashMemory memory = plat::CrashMemoryStatus();
    // Virtual memory is the engine's arena: its size and its uncommitted part.
    uint64_t totalVirtual = 0, availableVirtual = 0;
    // Without an arena both virtual figures stay 0 and the physical ones are still written.
    if (const PageManagerNative *arena = zyl::Singleton<PageManagerNative>::Peek()) {
        uint8_t *lowest = nullptr, *highest = nullptr;
        arena->GetAddressRange(&lowest, &highest);
        totalVirtual = uint64_t(highest - lowest);
        uint64_t committed = arena->GetCommittedBytes();
        // The test keeps the unsigned subtraction from wrapping to a huge number: a span of 1000
        // with 300 committed leaves 700.
        availableVirtual = totalVirtual > committed ? totalVirtual - committed : 0;
    }
    // The longest 64-bit number takes 19 digits, 6 commas, a sign and the closing zero, 27 bytes
    // in all.
    char load[32], totalPhysical[32], availablePhysical[32], total[32], available[32];
    CRASH_FormatNumber(int64_t(memory.loadPercent), load, sizeof load);
    CRASH_FormatNumber(int64_t(memory.totalPhysical), totalPhysical, sizeof totalPhysical);
    CRASH_FormatNumber(int64_t(memory.availablePhysical), availablePhysical, sizeof availablePhysical);
    CRASH_FormatNumber(int64_t(totalVirtual), total, sizeof total);
    CRASH_FormatNumber(int64_t(availableVirtual), available, sizeof available);
    CRASH_WriteLine("Load          = %15s  Total Physical    = %15s  Available Physical = %15s", load, totalPhysical,
                    availablePhysical);
    CRASH_WriteLine("Total Virtual = %15s  Available Virtual = %15s", total, available);
}

// The unnamed parameter is the context, passed as null. The width of 48 pads short paths but does
// not cut long ones, so a very long path pushes the base address past the line's limit.
void WriteModule(void *, const char *path, uint64_t base, uint64_t size) {
    char sizeText[32];
    CRASH_FormatNumber(int64_t(size), sizeText, sizeof sizeText);
    CRASH_WriteLine("Module: %-48s  Size: %10s   Base Adress: 0x%016llX", path, sizeText, ULL(base));
}

void WriteFrame(void *, uint64_t pc, uint64_t returnAddress, uint64_t frame, uint64_t stack) {
    CRASH_WriteLine("Address: 0x%016llX   Return : 0x%016llX   Frame : 0x%016llX   Stack : 0x%016llX", ULL(pc),
                    ULL(returnAddress), ULL(frame), ULL(stack));
}

} // namespace

// The names are copied because the filter reads them after the caller's strings may be gone.
// Deleting an earlier report keeps it from being taken for one of this run, and the handler goes
// in last, once the name it opens is set.
void CRASH_Install(const char *applicationTitle, const char *reportName) {
    StoreText(g_title, sizeof g_title, applicationTitle);
    StoreText(g_reportName, sizeof g_reportName, reportName);
    plat::DeleteFileIfPresent(g_reportName);
    plat::CrashInstall(CRASH_ExceptionFilter);
}

// Each line is handed to the file as soon as it is formatted, so finished sections do not depend
// on later ones. The stack walk follows memory that the fault may have damaged, and its place at
// the end puts all other sections ahead of it.
void CRASH_ExceptionFilter(const plat::CrashInfo &info) {
    g_report = plat::CrashCreateFile(g_reportName);
    if (g_report < 0) CRASH_Terminate();
    WriteHeader();
    WriteDescription(info);
    WriteRegisters(info);
    WriteMemory();
    CRASH_WriteLine("\r\n-- MODULES LIST --\r\n");
    plat::CrashForEachModule(WriteModule, nullptr);
    CRASH_WriteLine("\r\n-- STACK WALK --\r\n");
    plat::CrashWalkStack(info, WriteFrame, nullptr);
    CRASH_Terminate();
}

void CRASH_WriteLine(const char *format, ...) {
    // The formatter counts its closing zero within kLineSize, so length is at most 255. The
    // carriage return overwrites that zero and the line feed follows: 257 bytes at most, written
    // by length and without a terminator.
    char line[kLineSize + 2];
    va_list args;
    va_start(args, format);
    size_t length = CRASH_FormatV(line, kLineSize, format, args);
    va_end(args);
    line[length++] = '\r';
    line[length++] = '\n';
    if (g_report >= 0) plat::CrashWrite(g_report, line, length);
}

void CRASH_Terminate() {
    if (g_report >= 0) plat::CrashCloseFile(g_report);
    // Clearing the descriptor turns a later CRASH_WriteLine into a no-op instead of a write to a
    // closed file.
    g_report = -1;
    plat::CrashEnd();
}

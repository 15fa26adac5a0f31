// Faults nothing handles: SIGSEGV, SIGBUS, SIGFPE and SIGILL (on an alternate
// stack) and the terminate handler (uncaught C++ exceptions) call one report
// function on the faulting thread, then end the process by raising the signal
// again with its default action (SIGABRT for terminate). The first faulting
// thread reports; later ones wait for the end; a fault inside the report goes
// straight to the end.
//
// The report function runs inside a signal handler: it may allocate nothing
// and use no stdio. The helpers below are safe there; the time zone and the
// unwinder are readied by CrashInstall.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat {

// The faulting thread's state and the fault, with the code the game's reports
// use (0xC0000005 access violation, 0xC0000094 integer division by zero,
// 0xE06D7363 an uncaught C++ exception...).
struct CrashInfo {
    uint32_t code;
    bool write;          // access violations: a write rather than a read
    uint64_t address;    // access violations: the address accessed
    uint32_t threadId;
    uint64_t rdi, rsi, rax, rbx, rcx, rdx;
    uint64_t rbp, rip, rsp, eflags, cs, ss;
    uint64_t r8_15[8];
};

using CrashReporter = void (*)(const CrashInfo &info);

// Installs the handlers on the calling thread's alternate stack. Sanitizer
// builds install nothing: the sanitizers report faults themselves.
void CrashInstall(CrashReporter reporter);
// False where CrashInstall installs nothing.
bool CrashHandlersAvailable();
// The alternate stack of a thread the game starts (the handlers are
// process-wide, alternate stacks per thread), for the thread's lifetime.
class CrashThreadStack {
public:
    CrashThreadStack();
    ~CrashThreadStack();
    CrashThreadStack(const CrashThreadStack &) = delete;
    CrashThreadStack &operator=(const CrashThreadStack &) = delete;

private:
    void *m_stack = nullptr;
};
// Ends the process with the signal being reported.
[[noreturn]] void CrashEnd();

// A new report file (others may write to it), or -1.
int CrashCreateFile(const char *name);
void CrashWrite(int fd, const char *text, size_t size);
void CrashCloseFile(int fd);

// Broken-down local time.
struct CrashTime {
    int year, month, day, hour, minute, second, weekday; // month 1-12, weekday 0 = Sunday
};
int64_t CrashNow();
CrashTime CrashLocalTime(int64_t seconds);
// The running executable's size and modification time; false when its file
// status cannot be read.
bool CrashExecutableStatus(uint64_t *size, int64_t *modified);

struct CrashMemory {
    uint64_t loadPercent, totalPhysical, availablePhysical;
};
CrashMemory CrashMemoryStatus();

// Each mapped file of the process once, lowest address first: its path, the
// lowest address mapped and the size up to the end of its last mapping.
using CrashModuleFn = void (*)(void *user, const char *path, uint64_t base, uint64_t size);
void CrashForEachModule(CrashModuleFn fn, void *user);

// The faulting thread's frames from the faulting one outwards: program
// counter, return address, frame pointer and stack (the frame's canonical
// frame address). Call only from the report function.
using CrashFrameFn = void (*)(void *user, uint64_t pc, uint64_t returnAddress, uint64_t frame, uint64_t stack);
void CrashWalkStack(const CrashInfo &info, CrashFrameFn fn, void *user);

} // namespace plat

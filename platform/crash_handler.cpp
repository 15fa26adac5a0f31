// The signal and terminate handlers of platform/crash.h.
#include "platform/crash.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <exception>

#include <sys/mman.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>
#include <unwind.h>

namespace plat {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
// A fault this close below or above the stack pointer hit the stack's guard page.
constexpr uint64_t kStackReach = 0x10000;
constexpr size_t kAltStackSize = 0x10000;

CrashReporter g_reporter = nullptr;
// The thread writing the report (0 while none is); its signal ends the process.
std::atomic<pid_t> g_owner{0};
std::atomic<int> g_endSignal{0};
alignas(16) char g_altStack[kAltStackSize];

void UseAltStack(void *stack) {
    stack_t alt{};
    alt.ss_sp = stack;
    alt.ss_size = kAltStackSize;
    sigaltstack(&alt, nullptr);
}

uint32_t ThreadId() { return uint32_t(syscall(SYS_gettid)); }

uint32_t SegvCode(const siginfo_t *si, uint64_t rsp) {
    uint64_t address = uint64_t(si->si_addr);
    if (si->si_code > 0 && address + kStackReach >= rsp && address < rsp + kStackReach) return 0xC00000FD;
    return 0xC0000005;
}

uint32_t CodeOf(int sig, const siginfo_t *si, uint64_t rsp) {
    switch (sig) {
    case SIGSEGV: return SegvCode(si, rsp);
    case SIGBUS: return si->si_code == BUS_ADRALN ? 0x80000002 : 0xC0000006;
    case SIGILL: return 0xC000001D;
    default: break;
    }
    switch (si->si_code) {
    case FPE_INTDIV: return 0xC0000094;
    case FPE_INTOVF: return 0xC0000095;
    case FPE_FLTDIV: return 0xC000008E;
    case FPE_FLTOVF: return 0xC0000091;
    case FPE_FLTUND: return 0xC0000093;
    case FPE_FLTRES: return 0xC000008F;
    case FPE_FLTINV: return 0xC0000090;
    case FPE_FLTSUB: return 0xC000008C;
    default: return 0xC0000090;
    }
}

void FillRegisters(const mcontext_t &m, CrashInfo &info) {
    const greg_t *g = m.gregs;
    info.rdi = uint64_t(g[REG_RDI]);
    info.rsi = uint64_t(g[REG_RSI]);
    info.rax = uint64_t(g[REG_RAX]);
    info.rbx = uint64_t(g[REG_RBX]);
    info.rcx = uint64_t(g[REG_RCX]);
    info.rdx = uint64_t(g[REG_RDX]);
    info.rbp = uint64_t(g[REG_RBP]);
    info.rip = uint64_t(g[REG_RIP]);
    info.rsp = uint64_t(g[REG_RSP]);
    info.eflags = uint64_t(g[REG_EFL]);
    // CSGSFS packs cs, gs, fs and ss in 16-bit fields.
    info.cs = uint64_t(g[REG_CSGSFS]) & 0xFFFF;
    info.ss = uint64_t(g[REG_CSGSFS]) >> 48 & 0xFFFF;
    const int extended[8] = {REG_R8, REG_R9, REG_R10, REG_R11, REG_R12, REG_R13, REG_R14, REG_R15};
    for (int i = 0; i < 8; ++i) info.r8_15[i] = uint64_t(g[extended[i]]);
}

// Claims the report for this thread. A thread that faults while another
// reports waits for the end; a fault inside this thread's own report ends at once.
void Claim(int endSignal) {
    pid_t self = pid_t(ThreadId());
    pid_t expected = 0;
    if (g_owner.compare_exchange_strong(expected, self)) {
        g_endSignal.store(endSignal);
        return;
    }
    if (expected == self) CrashEnd();
    for (;;) pause();
}

void OnSignal(int sig, siginfo_t *si, void *context) {
    Claim(sig);
    const ucontext_t *uc = static_cast<const ucontext_t *>(context);
    CrashInfo info{};
    FillRegisters(uc->uc_mcontext, info);
    info.code = CodeOf(sig, si, info.rsp);
    // Bit 1 of the page-fault error code: the access was a write.
    info.write = sig == SIGSEGV && si->si_code > 0 && (uc->uc_mcontext.gregs[REG_ERR] & 2) != 0;
    info.address = si->si_code > 0 ? uint64_t(si->si_addr) : 0;
    info.threadId = ThreadId();
    g_reporter(info);
    CrashEnd();
}

[[gnu::noinline]] void OnTerminate() {
    Claim(SIGABRT);
    ucontext_t uc;
    getcontext(&uc);
    CrashInfo info{};
    FillRegisters(uc.uc_mcontext, info);
    // The frame that called this handler is where the walk starts.
    info.rip = uint64_t(__builtin_return_address(0));
    info.code = 0xE06D7363;
    info.threadId = ThreadId();
    g_reporter(info);
    CrashEnd();
}

_Unwind_Reason_Code CountFrame(_Unwind_Context *, void *count) {
    ++*static_cast<int *>(count);
    return _URC_NO_REASON;
}

} // namespace

bool CrashHandlersAvailable() {
#if defined(VANTOR_SANITIZE) || defined(VANTOR_TSAN)
    return false;
#else
    return true;
#endif
}

void CrashInstall(CrashReporter reporter) {
    if (!CrashHandlersAvailable()) return;
    g_reporter = reporter;
    // The handler must not read the time zone files or load the unwinder.
    tzset();
    int frames = 0;
    _Unwind_Backtrace(CountFrame, &frames);

    UseAltStack(g_altStack);
    struct sigaction action{};
    action.sa_sigaction = OnSignal;
    // NODEFER: a fault inside the report enters the handler again and ends the process.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (int sig : kSignals) sigaction(sig, &action, nullptr);
    std::set_terminate(OnTerminate);
}

CrashThreadStack::CrashThreadStack() {
    if (!CrashHandlersAvailable()) return;
    void *stack = mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (stack == MAP_FAILED) return;
    m_stack = stack;
    UseAltStack(m_stack);
}

CrashThreadStack::~CrashThreadStack() {
    if (!m_stack) return;
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    sigaltstack(&off, nullptr);
    munmap(m_stack, kAltStackSize);
}

void CrashEnd() {
    int sig = g_endSignal.load();
    if (sig == 0) sig = SIGABRT;
    struct sigaction action{};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    _exit(128 + sig);
}

} // namespace plat

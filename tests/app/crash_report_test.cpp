// The crash reporter in forked children that fault, and its text forms.
#include "app/crash_report.h"
#include "base/exceptions.h"
#include "platform/crash.h"
#include "platform/thread.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// A file that can't be opened gives an empty string, so a missing report shows up as failed
// searches in the caller.
std::string ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The search resumes one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
int Count(const std::string &text, const std::string &needle) {
    int n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

// Runs BODY in a child inside FOLDER with the reporter installed; answers the wait status.
int RunChild(const std::string &folder, const char *reportName, const std::function<void()> &body) {
    // The body runs in the child's copy of memory, so nothing it changes reaches the parent; only
    // the wait status and the files in the folder come back.
    pid_t pid = fork();
    if (pid == 0) {
        // The report name is relative, so the child must change folder before it installs the
        // reporter. Exit code 90 is a normal exit, which DeathSignal turns into 0.
        if (chdir(folder.c_str()) != 0) _exit(90);
        CRASH_Install("Vantor of Quellar", reportName);
        // An exception must not reach the test framework's handlers in the child.
        [&]() noexcept { body(); }();
        // _exit skips the exit handlers and stream buffers the child copied from the test process,
        // so they don't run or get written twice.
        _exit(0);
    }
    int status = 0;
    // Blocks until the child has ended, so callers read the report only after its last write.
    waitpid(pid, &status, 0);
    return status;
}

// A normal exit gives 0, which is no signal's number and so can't match an expected signal.
int DeathSignal(int status) { return WIFSIGNALED(status) ? WTERMSIG(status) : 0; }

// Recursion without end (the flag is never cleared): every frame keeps a kilobyte.
volatile bool g_deeper = true;
// The addition after the recursive call needs this frame's array, which keeps the call from being
// turned into a loop. At a kilobyte or more per frame, an 8 MiB stack is used up within 8192
// calls.
int Deeper(int depth) {
    if (!g_deeper) return 0;
    volatile char frame[1024];
    frame[0] = char(depth);
    return Deeper(depth + 1) + frame[0];
}

// The address is read from a volatile, so the compiler can't see a constant null pointer and drop
// the write or replace it with a trap, which would end in another signal.
void WriteToZero() {
    volatile uintptr_t zero = 0;
    *reinterpret_cast<volatile int *>(zero) = 1;
}

class CrashReport : public testing::Test {
protected:
    // A skip in SetUp also keeps the test body from running. The CrashText tests don't use this
    // fixture and run in every build.
    void SetUp() override {
        if (!plat::CrashHandlersAvailable()) GTEST_SKIP() << "sanitizer builds report faults themselves";
    }
    TempFolder m_dir;
};

TEST_F(CrashReport, shouldWriteSixSectionsForAWriteToAddressZeroAndDieBySigsegv) {
    int status = RunChild(m_dir.Path(), "Crash.log", WriteToZero);
    EXPECT_EQ(DeathSignal(status), SIGSEGV);
    std::string report = ReadFile(m_dir / "Crash.log");
    const char *lines[] = {
        "************************************************\r\n**\r\n**  Crash Report for: Vantor of Quellar \r\n",
        "**  Date:             ",
        "**  Executable Size:  ",
        "**  Executable Time:  ",
        "\r\n\r\n-- DESCRIPTION --\r\n\r\n",
        "Access Violation: Attempt to write data at 0x0000000000000000\r\n",
        "\r\n\r\n-- EXCEPTION --\r\n\r\nException at:         0x",
        "Integer Registers:    RDI=",
        "Control Registers:    RBP=",
        "Extended Registers:   R8 =",
        "\r\n\r\n-- MEMORY STATUS --\r\n\r\nLoad          = ",
        "Total Virtual = ",
        "\r\n\r\n-- MODULES LIST --\r\n\r\nModule: ",
        "\r\n\r\n-- STACK WALK --\r\n\r\nAddress: 0x",
    };
    // Each search starts where the previous match began, so the entries must appear in the listed
    // order, with other text allowed between them.
    size_t at = 0;
    for (const char *line : lines) {
        size_t found = report.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << report;
        at = found;
    }
    EXPECT_EQ(Count(report, "Error occured in thread: 0x"), 1);
    // Counted over the whole report, so the name must not turn up in the header or the stack walk
    // either.
    EXPECT_EQ(Count(report, "test_app_crash"), 1) << "the test program is one module\n" << report;
}

// A stack overflow and a bad write both die by SIGSEGV, so the signal alone does not tell the
// kinds apart; the description line has to.
TEST_F(CrashReport, shouldNameEachFaultByItsKind) {
    struct Case {
        const char *name;
        std::function<void()> body;
        // The uncaught exception ends in SIGABRT because it can't leave the noexcept lambda in
        // RunChild and so reaches std::terminate.
        int signal;
        const char *line;
    } cases[] = {
        {"integer division by zero",
         [] {
             // Volatile operands keep the division from being folded away at compile time, so the
             // processor really performs it.
             volatile int one = 1, zero = 0;
             volatile int result = one / zero;
             (void)result;
         },
         SIGFPE, "Integer Division by zero\r\n"},
        {"uncaught exception", [] { throw zyl::MemoryException(); }, SIGABRT, "Exception error 0xE06D7363\r\n"},
        {"illegal instruction", [] { __builtin_trap(); }, SIGILL, "Illegal instruction\r\n"},
        {"stack overflow", [] { Deeper(0); }, SIGSEGV, "Stack overflow\r\n"},
        {"stack overflow on a started thread",
         [] {
             // An alternate signal stack belongs to a single thread, so the overflow on the main
             // thread doesn't cover this case. Join is not expected to return, since the signal
             // ends the whole process.
             plat::Thread thread;
             thread.Start([](void *) { return unsigned(Deeper(0)); }, nullptr);
             thread.Join();
         },
         SIGSEGV, "Stack overflow\r\n"},
        {"signal sent to the process", [] { raise(SIGSEGV); }, SIGSEGV,
         "Access Violation: Attempt to read data at 0x0000000000000000\r\n"},
    };
    for (const Case &c : cases) {
        // A new folder for each case, so a report left by the previous one can't satisfy the
        // checks.
        TempFolder dir;
        int status = RunChild(dir.Path(), "Crash.log", c.body);
        EXPECT_EQ(DeathSignal(status), c.signal) << c.name;
        std::string report = ReadFile(dir / "Crash.log");
        EXPECT_EQ(Count(report, c.line), 1) << c.name << "\n" << report;
        EXPECT_EQ(Count(report, "-- STACK WALK --"), 1) << c.name;
    }
}

TEST_F(CrashReport, shouldDeleteAnOldReportAtInstall) {
    // The temporary stream closes at the end of the statement, so the old report is on disk before
    // the fork.
    std::ofstream(m_dir / "Crash.log") << "an old report";
    // With an empty body, installing the reporter is the only step that can remove the file.
    int status = RunChild(m_dir.Path(), "Crash.log", [] {});
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(std::ifstream(m_dir / "Crash.log").good());
}

TEST_F(CrashReport, shouldStillDieByTheSignalWhenNoReportCanBeCreated) {
    // The folder "missing" is never made, so creating the report fails while the fault itself
    // stays the same.
    int status = RunChild(m_dir.Path(), "missing/Crash.log", WriteToZero);
    EXPECT_EQ(DeathSignal(status), SIGSEGV);
    EXPECT_FALSE(std::ifstream(m_dir / "missing/Crash.log").good());
}

TEST_F(CrashReport, shouldWriteOneReportWhenTwoThreadsFault) {
    int status = RunChild(m_dir.Path(), "Crash.log", [] {
        // The threads hold this counter by reference; the joins below keep it alive while they
        // run.
        std::atomic<int> ready{0};
        auto fault = [&] {
            ++ready;
            // Spinning until both have arrived releases the threads almost together, so their
            // faults can overlap inside the reporter.
            while (ready < 2) {
            }
            WriteToZero();
        };
        std::thread a(fault), b(fault);
        a.join();
        b.join();
    });
    EXPECT_EQ(DeathSignal(status), SIGSEGV);
    std::string report = ReadFile(m_dir / "Crash.log");
    EXPECT_EQ(Count(report, "-- DESCRIPTION --"), 1) << report;
    EXPECT_EQ(Count(report, "Crash Report for:"), 1);
    EXPECT_EQ(Count(report, "-- STACK WALK --"), 1);
}

TEST(CrashText, shouldGroupNumbersAndFormatDatesAsTheReportShowsThem) {
    struct Case {
        int64_t number;
        const char *grouped;
    } cases[] = {{0, "0"}, {999, "999"}, {1000, "1,000"}, {1234567, "1,234,567"}, {-1234, "-1,234"},
                 {1073741824, "1,073,741,824"}};
    for (const Case &c : cases) {
        // The old content shows that the formatter overwrites and terminates the text itself, for
        // "0" as well.
        char text[32] = "junk";
        CRASH_FormatNumber(c.number, text, sizeof text);
        EXPECT_STREQ(text, c.grouped);
    }
    char number[32], line[64];
    CRASH_FormatNumber(1073741824, number, sizeof number);
    // The grouped number has 13 characters, so a width of 15 puts two spaces before it.
    CRASH_Format(line, sizeof line, "[%15s]", number);
    EXPECT_STREQ(line, "[  1,073,741,824]");

    // Months count from 1: the 3 becomes "03" and "Mar". The day is padded with a zero in the
    // first form and with a space in the second.
    plat::CrashTime time{2004, 3, 5, 14, 7, 9, 5};
    CRASH_FormatDate(time, line, sizeof line);
    EXPECT_STREQ(line, "03/05/2004 14:07:09");
    CRASH_FormatCTime(time, line, sizeof line);
    EXPECT_STREQ(line, "Fri Mar  5 14:07:09 2004\n");
}

TEST(CrashText, shouldFormatThePrintfSubsetAndCutToTheBuffer) {
    struct Case {
        std::string expected, actual;
    };
    // One buffer per call, because the results are compared only after all the calls are done.
    char b[6][64];
    CRASH_Format(b[0], 64, "%-6s|%6s|%c|%%", "ab", "cd", 'x');
    // The sign counts towards the width, so -42 in %05d gives "-0042". 4000000000 doesn't fit a
    // signed 32-bit integer and so checks that %u is read as unsigned.
    CRASH_Format(b[1], 64, "%d %05d %-4d| %u", -42, -42, 7, 4000000000u);
    CRASH_Format(b[2], 64, "0x%08X 0x%016llX %x", 0xBEEFu, 0x123456789ABCDEFull, 255u);
    // The volatile pointer hides the null from the compiler's format checks; the formatter is
    // expected to print "(null)" for it.
    const char *volatile none = nullptr;
    CRASH_Format(b[3], 64, "%lld %s", -9000000000ll, none);
    // Eight bytes hold seven characters and the terminator. The result is the length written, 7,
    // not the 10 that snprintf would return for the uncut text.
    size_t cut = CRASH_Format(b[4], 8, "%s", "0123456789");
    CRASH_Format(b[5], 64, "%02d/%d", 3, 2004);
    Case cases[] = {{"ab    |    cd|x|%", b[0]},
                    {"-42 -0042 7   | 4000000000", b[1]},
                    {"0x0000BEEF 0x0123456789ABCDEF ff", b[2]},
                    {"-9000000000 (null)", b[3]},
                    {"0123456", b[4]},
                    {"03/2004", b[5]}};
    for (const Case &c : cases) EXPECT_EQ(c.actual, c.expected);
    EXPECT_EQ(cut, 7u);
}

} // namespace

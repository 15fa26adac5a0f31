// The system facts a crash report reads, each safe inside a signal handler.
#include "platform/crash.h"
#include "platform/files.h"

#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <unistd.h>
#include <unwind.h>

namespace plat {

int CrashCreateFile(const char *name) { return open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644); }

void CrashWrite(int fd, const char *text, size_t size) { WriteAll(fd, text, size); }

void CrashCloseFile(int fd) { close(fd); }

int64_t CrashNow() { return int64_t(time(nullptr)); }

CrashTime CrashLocalTime(int64_t seconds) {
    time_t t = time_t(seconds);
    struct tm local{};
    localtime_r(&t, &local);
    // struct tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
            local.tm_wday};
}

// Leaves both outputs untouched when it returns false.
bool CrashExecutableStatus(uint64_t *size, int64_t *modified) {
    struct stat status{};
    if (stat("/proc/self/exe", &status) != 0) return false;
    *size = uint64_t(status.st_size);
    *modified = int64_t(status.st_mtime);
    return true;
}

CrashMemory CrashMemoryStatus() {
    struct sysinfo info{};
    // A zero total would divide by zero below, so it is answered like a failed call, with every
    // field 0.
    if (sysinfo(&info) != 0 || info.totalram == 0) return {};
    uint64_t unit = info.mem_unit ? info.mem_unit : 1;
    uint64_t total = uint64_t(info.totalram) * unit;
    uint64_t available = (uint64_t(info.freeram) + uint64_t(info.bufferram)) * unit;
    // The percentage rounds down: 1000 in total with 335 available gives 66.
    return {(total - available) * 100 / total, total, available};
}

namespace {

// One line of /proc/self/maps: "start-end perms offset dev inode   path".
struct MapLine {
    uint64_t start = 0, end = 0;
    // Points into the parsed line, so it is valid only until that buffer is refilled.
    const char *path = nullptr;
};

// Leaves p on the first character that is not a lower-case hex digit: "7f-" gives 127 and stops at
// the '-'.
uint64_t ParseHex(const char *&p) {
    uint64_t value = 0;
    for (;; ++p) {
        char c = *p;
        if (c >= '0' && c <= '9') value = value << 4 | uint64_t(c - '0');
        else if (c >= 'a' && c <= 'f') value = value << 4 | uint64_t(c - 'a' + 10);
        else return value;
    }
}

MapLine ParseMapLine(const char *line) {
    MapLine map;
    const char *p = line;
    map.start = ParseHex(p);
    if (*p == '-') ++p;
    map.end = ParseHex(p);
    // The path is the sixth field; mappings without a file have none.
    for (int field = 1; field < 6 && *p; ++field) {
        while (*p && *p != ' ') ++p;
        while (*p == ' ') ++p;
    }
    // Kernel names such as [stack] do not start with '/', so path stays null for them.
    if (*p == '/') map.path = p;
    return map;
}

struct ModuleRun {
    char path[256] = {};
    uint64_t base = 0, end = 0;
};

void Flush(ModuleRun &run, CrashModuleFn fn, void *user) {
    if (run.path[0]) fn(user, run.path, run.base, run.end - run.base);
    run.path[0] = 0;
}

// Mappings 0x1000-0x2000 and 0x3000-0x5000 of one path become base 0x1000, size 0x4000. Lines
// without a path are passed over and do not end the run.
void TakeLine(const char *line, ModuleRun &run, CrashModuleFn fn, void *user) {
    MapLine map = ParseMapLine(line);
    if (!map.path) return;
    // Compares only the 255 characters run.path can hold, so a path cut there still matches its
    // next line.
    if (run.path[0] && std::strncmp(run.path, map.path, sizeof run.path - 1) == 0) {
        if (map.end > run.end) run.end = map.end;
        return;
    }
    Flush(run, fn, user);
    std::strncpy(run.path, map.path, sizeof run.path - 1);
    run.path[sizeof run.path - 1] = 0;
    run.base = map.start;
    run.end = map.end;
}

constexpr int kMaxFrames = 128;
struct Frame {
    uint64_t pc, frame, stack;
};
// Static, to keep 3 KB off the handler's 64 KB alternate stack; the walk belongs to the one thread
// that claimed the report.
Frame g_frames[kMaxFrames];

struct Walk {
    int count = 0;
};

_Unwind_Reason_Code TakeFrame(_Unwind_Context *context, void *data) {
    Walk *walk = static_cast<Walk *>(data);
    if (walk->count == kMaxFrames) return _URC_END_OF_STACK;
    // Register 6 is rbp in the x86-64 DWARF numbering.
    g_frames[walk->count++] = {uint64_t(_Unwind_GetIP(context)), uint64_t(_Unwind_GetGR(context, 6)),
                               uint64_t(_Unwind_GetCFA(context))};
    return _URC_NO_REASON;
}

} // namespace

void CrashForEachModule(CrashModuleFn fn, void *user) {
    int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    static char chunk[4096];
    static char line[512];
    static ModuleRun run;
    run = ModuleRun{};
    // Kept across reads, so a line split between two chunks is put together again.
    size_t length = 0;
    for (;;) {
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i) {
            if (chunk[i] != '\n') {
                // Longer lines are cut; their path is still the module's name.
                if (length < sizeof line - 1) line[length++] = chunk[i];
                continue;
            }
            line[length] = 0;
            TakeLine(line, run, fn, user);
            length = 0;
        }
    }
    close(fd);
    // No later line follows the last module to push it out.
    Flush(run, fn, user);
}

void CrashWalkStack(const CrashInfo &info, CrashFrameFn fn, void *user) {
    Walk walk;
    _Unwind_Backtrace(TakeFrame, &walk);
    // The walk starts inside the handler: the faulting frame is the one at
    // the faulting instruction; without it every frame is listed.
    int first = 0;
    // For an uncaught exception OnTerminate stores its own return address in rip, which is the pc
    // the unwinder gives for its caller, so the same search works.
    for (int i = 0; i < walk.count; ++i)
        if (g_frames[i].pc == info.rip) {
            first = i;
            break;
        }
    for (int i = first; i < walk.count; ++i) {
        uint64_t returnAddress = i + 1 < walk.count ? g_frames[i + 1].pc : 0;
        fn(user, g_frames[i].pc, returnAddress, g_frames[i].frame, g_frames[i].stack);
    }
}

} // namespace plat

// The game executable. Before main, the crash reporter is installed and the
// watchdog events shared with the launcher are created.
#include "app/crash_report.h"
#include "app/startup.h"
#include "app/watchdog.h"
#include "platform/files.h"

#include <string>

namespace {

struct CrashReporter {
    // The report lies next to the executable, whatever the current folder is before start-up sets it.
    CrashReporter() {
        std::string report = plat::FolderOf(plat::ProgramPath()) + "/Crash.log";
        CRASH_Install("Vantor of Quellar", report.c_str());
    }
} g_crashReporter;

Watchdog g_watchdog("QOR_Watchdog");

} // namespace

int main(int argc, char **argv) {
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    return WinMain(plat::StartedPath(argv[0]).c_str(), commandLine.c_str());
}

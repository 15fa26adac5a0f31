// The game executable. Before main, the crash reporter is installed; main
// reads the command line (--help or -h shows the usage, an option other than
// -safe is refused with status 2, before anything is written), creates the
// watchdog events shared with the launcher and starts the game.
#include "app/crash_report.h"
#include "app/startup.h"
#include "app/watchdog.h"
#include "platform/command_words.h"
#include "platform/files.h"

#include <cstdio>
#include <cstring>

#include <string>

namespace {

struct CrashReporter {
    // The report lies next to the executable, whatever the current folder is before start-up sets it.
    CrashReporter() {
        std::string report = plat::FolderOf(plat::ProgramPath()) + "/Crash.log";
        CRASH_Install("Vantor of Quellar", report.c_str());
    }
} g_crashReporter;

constexpr const char *kUsage = "usage: vantor [-safe]\n"
                               "Runs the game from the folder it lies in (start it through vantor-launcher).\n"
                               "  -safe       start with the safe-mode profile\n"
                               "  -h, --help  show this usage\n";

} // namespace

int main(int argc, char **argv) {
    for (int i = 1; i < argc; ++i) {
        const plat::CommandWord kind = plat::ClassifyCommandWord(argv[i]);
        if (kind == plat::CommandWord::Help) return plat::ShowUsage(kUsage);
        // The game looks for "-safe" anywhere in its command line.
        if (kind == plat::CommandWord::Option && !std::strstr(argv[i], "-safe"))
            return plat::RefuseOption("vantor", argv[i]);
    }
    Watchdog watchdog("QOR_Watchdog");
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    return WinMain(plat::StartedPath(argv[0]).c_str(), commandLine.c_str());
}

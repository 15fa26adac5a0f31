#include "tools/launcher/watch.h"

#include "platform/files.h"
#include "platform/named_object.h"
#include "tools/launcher/error_codes.h"
#include "tools/launcher/hardware_ini.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

pid_t StartGame(const std::string &program, const std::vector<std::string> &args) {
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const std::string &arg : args) argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        execv(program.c_str(), argv.data());
        std::fprintf(stderr, "vantor-launcher: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
        _exit(127);
    }
    return pid;
}

// Watches the heartbeat until the game ends; answers its wait status.
int Watch(pid_t game, plat::NamedEvent &heartbeat, plat::NamedEvent &pause) {
    Clock::time_point lastBeat = Clock::now();
    bool reported = false;
    for (;;) {
        int status = 0;
        pid_t done = waitpid(game, &status, WNOHANG);
        if (done == game) return status;
        if (done < 0 && errno != EINTR) return -1;
        bool beat = heartbeat.Wait(100);
        if (pause.Wait(0) || beat) {
            if (beat) heartbeat.Reset();
            if (reported && beat) std::fprintf(stderr, "vantor-launcher: the game beats again\n");
            reported = false;
            lastBeat = Clock::now();
            continue;
        }
        auto silent = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - lastBeat).count();
        if (!reported && silent >= kStallSeconds) {
            std::fprintf(stderr, "vantor-launcher: the game stopped beating (no heartbeat for %lld s)\n",
                         static_cast<long long>(silent));
            reported = true;
        }
    }
}

// The code in GAME_DIR/QORError.DAT: true with the code when the file holds
// one; false with reason set when the file is absent or short.
bool ReadErrorCode(const std::string &gameDir, int32_t &code, bool &present) {
    std::ifstream in(plat::ResolveGamePath((gameDir + "/QORError.DAT").c_str()), std::ios::binary);
    present = bool(in);
    unsigned char bytes[4];
    if (!in.read(reinterpret_cast<char *>(bytes), 4)) return false;
    code = int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24);
    return true;
}

} // namespace

int RunAndWatch(const std::string &gameDir, const std::vector<std::string> &args) {
    plat::NamedMutex launcher;
    if (!launcher.Create("QOR_Launcher")) {
        std::fprintf(stderr, "vantor-launcher: cannot create the launcher mutex (error %d)\n", launcher.LastError());
        return 1;
    }
    plat::NamedEvent heartbeat, pause;
    // Until the game takes over, a missing heartbeat is expected: pause starts set.
    if (!heartbeat.Create("QOR_Watchdog", true) || !pause.Create("QOR_Watchdog_PAUSE", true)) {
        std::fprintf(stderr, "vantor-launcher: cannot create the watchdog events\n");
        return 1;
    }
    plat::DeleteFile((gameDir + "/QORError.DAT").c_str()); // never read a code of an earlier run
    EnsureHardwareIni(gameDir);

    std::string program = gameDir + "/vantor";
    pid_t game = StartGame(program, args);
    if (game < 0) {
        std::fprintf(stderr, "vantor-launcher: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
        return 1;
    }
    int status = Watch(game, heartbeat, pause);

    int32_t code = 0;
    bool present = false;
    if (ReadErrorCode(gameDir, code, present)) {
        std::printf("vantor-launcher: the game ended with error %d: %s\n", code, LauncherErrorText(code));
        return 1;
    }
    if (present) {
        std::printf("vantor-launcher: QORError.DAT is unreadable\n");
        return 1;
    }
    if (status < 0 || WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0)) {
        // No code, yet the game did not end well: a crash, a kill or a fatal error.
        if (status >= 0 && WIFSIGNALED(status))
            std::printf("vantor-launcher: the game was ended by signal %d\n", WTERMSIG(status));
        else
            std::printf("vantor-launcher: the game failed without an error code (exit status %d)\n",
                        status < 0 ? -1 : WEXITSTATUS(status));
        return 1;
    }
    std::printf("vantor-launcher: the game ended normally\n");
    return 0;
}

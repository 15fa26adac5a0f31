#include "tools/launcher/watch.h"

#include "platform/files.h"
#include "platform/named_object.h"
#include "platform/process.h"
#include "tools/launcher/error_codes.h"
#include "tools/launcher/game_output.h"
#include "tools/launcher/hardware_ini.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

using Clock = std::chrono::steady_clock;

// The game and its standard error: passed on to the launcher's own as it
// comes, its last part kept for the verdict.
class Game {
public:
    bool OpenErrors() { return m_process.OpenErrorPipe(); }
    bool Start(const std::string &program, const std::vector<std::string> &args) {
        return m_process.Start(program, args);
    }
    // Reads what is there without waiting; false once the game's end closed it.
    bool Pump() {
        bool open = m_process.PumpErrors(m_text);
        if (m_text.size() > kKept) m_text.erase(0, m_text.size() - kKept);
        return open;
    }
    bool HasEnded(plat::ChildEnd &end) { return m_process.HasEnded(end); }
    const std::string &Text() const { return m_text; }

private:
    static constexpr size_t kKept = 256 * 1024;
    plat::ChildProcess m_process;
    std::string m_text;
};

// Watches the heartbeat until the game ends; answers how it ended.
plat::ChildEnd Watch(Game &game, plat::NamedEvent &heartbeat, plat::NamedEvent &pause) {
    Clock::time_point lastBeat = Clock::now();
    bool reported = false;
    for (;;) {
        game.Pump();
        plat::ChildEnd end;
        if (game.HasEnded(end)) return end;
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

std::string ReadText(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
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
    // Never read a code or a log of an earlier run; a log that cannot be
    // deleted can prove nothing about this one.
    bool oldCodeStays = !plat::DeleteFileIfPresent((gameDir + "/QORError.DAT").c_str());
    std::string logPath = plat::ResolveGamePath((gameDir + "/QOR.LOG").c_str());
    bool oldLogStays = !plat::DeleteFileIfPresent(logPath.c_str());
    EnsureHardwareIni(gameDir);

    Game game;
    if (!game.OpenErrors()) {
        std::fprintf(stderr, "vantor-launcher: cannot make a pipe for the game's output: %s\n", std::strerror(errno));
        return 1;
    }
    std::string program = gameDir + "/vantor";
    if (!game.Start(program, args)) {
        std::fprintf(stderr, "vantor-launcher: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
        return 1;
    }
    plat::ChildEnd end = Watch(game, heartbeat, pause);
    // What the game wrote last; a process it left behind may hold the pipe open.
    for (int waited = 0; waited < 2000 && game.Pump(); ++waited) plat::SleepMilliseconds(1);
    std::fflush(stdout);

    // The code the game wrote on standard error is this run's even where the
    // folder still holds an earlier "QORError.DAT".
    int32_t code = 0;
    bool present = false;
    if (LastErrorCode(game.Text(), code) || (!oldCodeStays && ReadErrorCode(gameDir, code, present))) {
        std::printf("vantor-launcher: the game ended with error %d: %s\n", code, LauncherErrorText(code));
        return 1;
    }
    if (present) {
        std::printf("vantor-launcher: QORError.DAT is unreadable\n");
        return 1;
    }
    std::string log = oldLogStays ? std::string() : ReadText(logPath);
    if (end.b_Signalled || end.i_ExitStatus != 0) {
        // No code, yet the game did not end well: a crash, a kill or a fatal error.
        std::string message = LastMessageBox(game.Text());
        if (message.empty()) message = LastMessageBox(log);
        if (end.b_Signalled)
            std::printf("vantor-launcher: the game was ended by signal %d\n", end.i_Signal);
        else if (!message.empty())
            std::printf("vantor-launcher: the game failed: %s (exit status %d)\n", message.c_str(), end.i_ExitStatus);
        else
            std::printf("vantor-launcher: the game failed without an error code (exit status %d)\n",
                        end.i_ExitStatus);
        return 1;
    }
    if (oldLogStays || !plat::FileExists(logPath.c_str())) {
        std::printf("vantor-launcher: the game ended without writing its log QOR.LOG in %s: this is not a normal "
                    "end\n",
                    gameDir.c_str());
        return 1;
    }
    std::printf("vantor-launcher: the game ended normally\n");
    return 0;
}

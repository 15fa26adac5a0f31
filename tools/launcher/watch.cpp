#include "tools/launcher/watch.h"

#include "platform/files.h"
#include "platform/named_object.h"
#include "tools/launcher/error_codes.h"
#include "tools/launcher/game_output.h"
#include "tools/launcher/hardware_ini.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// The game's standard error: passed on to the launcher's own as it comes,
// its last part kept for the verdict.
class GameStderr {
public:
    bool Open() {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return false;
        m_read = fds[0];
        m_write = fds[1];
        fcntl(m_read, F_SETFL, O_NONBLOCK);
        return true;
    }
    ~GameStderr() {
        if (m_read >= 0) close(m_read);
        CloseWriteEnd();
    }
    int WriteEnd() const { return m_write; }
    void CloseWriteEnd() {
        if (m_write >= 0) close(m_write);
        m_write = -1;
    }
    // Reads what is there without waiting; false once the game's end closed it.
    bool Pump() {
        char buffer[4096];
        for (;;) {
            ssize_t n = read(m_read, buffer, sizeof buffer);
            if (n > 0) {
                if (write(STDERR_FILENO, buffer, size_t(n)) < 0) {
                    // The launcher's own standard error is gone: the text is still kept.
                }
                m_text.append(buffer, size_t(n));
                if (m_text.size() > kKept) m_text.erase(0, m_text.size() - kKept);
                continue;
            }
            return n < 0 && (errno == EAGAIN || errno == EINTR);
        }
    }
    const std::string &Text() const { return m_text; }

private:
    static constexpr size_t kKept = 256 * 1024;
    int m_read = -1, m_write = -1;
    std::string m_text;
};

pid_t StartGame(const std::string &program, const std::vector<std::string> &args, int stderrFd) {
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const std::string &arg : args) argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        if (stderrFd >= 0) dup2(stderrFd, STDERR_FILENO);
        execv(program.c_str(), argv.data());
        std::fprintf(stderr, "vantor-launcher: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
        _exit(127);
    }
    return pid;
}

// Watches the heartbeat until the game ends; answers its wait status.
int Watch(pid_t game, plat::NamedEvent &heartbeat, plat::NamedEvent &pause, GameStderr &output) {
    Clock::time_point lastBeat = Clock::now();
    bool reported = false;
    for (;;) {
        int status = 0;
        output.Pump();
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

    GameStderr output;
    if (!output.Open()) {
        std::fprintf(stderr, "vantor-launcher: cannot make a pipe for the game's output: %s\n", std::strerror(errno));
        return 1;
    }
    std::string program = gameDir + "/vantor";
    pid_t game = StartGame(program, args, output.WriteEnd());
    output.CloseWriteEnd();
    if (game < 0) {
        std::fprintf(stderr, "vantor-launcher: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
        return 1;
    }
    int status = Watch(game, heartbeat, pause, output);
    // What the game wrote last; a process it left behind may hold the pipe open.
    for (int waited = 0; waited < 2000 && output.Pump(); ++waited) usleep(1000);
    std::fflush(stdout);

    // The code the game wrote on standard error is this run's even where the
    // folder still holds an earlier "QORError.DAT".
    int32_t code = 0;
    bool present = false;
    if (LastErrorCode(output.Text(), code) || (!oldCodeStays && ReadErrorCode(gameDir, code, present))) {
        std::printf("vantor-launcher: the game ended with error %d: %s\n", code, LauncherErrorText(code));
        return 1;
    }
    if (present) {
        std::printf("vantor-launcher: QORError.DAT is unreadable\n");
        return 1;
    }
    std::string log = oldLogStays ? std::string() : ReadText(logPath);
    if (status < 0 || WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0)) {
        // No code, yet the game did not end well: a crash, a kill or a fatal error.
        std::string message = LastMessageBox(output.Text());
        if (message.empty()) message = LastMessageBox(log);
        if (status >= 0 && WIFSIGNALED(status))
            std::printf("vantor-launcher: the game was ended by signal %d\n", WTERMSIG(status));
        else if (!message.empty())
            std::printf("vantor-launcher: the game failed: %s (exit status %d)\n", message.c_str(),
                        status < 0 ? -1 : WEXITSTATUS(status));
        else
            std::printf("vantor-launcher: the game failed without an error code (exit status %d)\n",
                        status < 0 ? -1 : WEXITSTATUS(status));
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

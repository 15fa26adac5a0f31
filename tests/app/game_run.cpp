#include "game_run.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>

namespace {

// The demo folder of each display, written once per test program: a copy
// costs far less than writing the archives again for every game.
const std::string &DemoFolderOf(const mkdemo::DemoDisplay &display) {
    static std::map<std::tuple<int32_t, int32_t, int32_t>, TempFolder> folders;
    const auto key = std::tuple(display.width, display.height, display.effects);
    auto found = folders.find(key);
    if (found == folders.end()) {
        found = folders.try_emplace(key).first;
        std::string error;
        if (!mkdemo::WriteDemoFolder(found->second.Path(), error, display)) {
            folders.erase(found);
            throw std::runtime_error(error);
        }
    }
    return found->second.Path();
}

} // namespace

GameFolder::GameFolder(const mkdemo::DemoDisplay &display) {
    std::filesystem::copy(DemoFolderOf(display), m_dir.Path(), std::filesystem::copy_options::recursive);
    std::filesystem::create_symlink(VANTOR_GAME_BIN, m_dir / "vantor");
}

std::string GameFolder::Read(const std::string &name) const {
    std::ifstream in(m_dir / name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

bool GameFolder::Exists(const std::string &name) const { return std::filesystem::exists(m_dir / name); }
void GameFolder::Touch(const std::string &name) const { std::ofstream(m_dir / name).flush(); }
void GameFolder::Remove(const std::string &name) const { std::filesystem::remove(m_dir / name); }

pid_t GameFolder::Spawn(const std::vector<std::string> &argv, const Env &env) const {
    std::string out = m_dir / "out.txt", err = m_dir / "err.txt";
    pid_t pid = fork();
    if (pid != 0) return pid;
    setenv("VANTOR_NAMESPACE", Namespace().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // Mesa's software rasteriser on the game's own thread: the tests run side
    // by side on every core, where a thread per core only adds hand-overs.
    setenv("LP_NUM_THREADS", "0", 1);
    unsetenv("VANTOR_MSGBOX_ANSWERS");
    unsetenv("VANTOR_EXIT_AFTER_FRAMES");
    for (const auto &[key, value] : env) setenv(key.c_str(), value.c_str(), 1);
    int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(outFd, 1);
    dup2(errFd, 2);
    if (chdir("/") != 0) _exit(126); // the game must find its folder by itself
    std::vector<char *> args;
    for (const std::string &arg : argv) args.push_back(const_cast<char *>(arg.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
}

int GameFolder::Run(const std::vector<std::string> &argv, const Env &env) const { return WaitFor(Spawn(argv, env)); }

int WaitFor(pid_t pid) {
    // Only a hung game is stopped: a run of a thousand frames (the front
    // end's, with the movie thread) takes 15 s alone but over a minute under
    // the sanitizers or beside a CI leg's other builds and games.
    constexpr auto kLimit = std::chrono::seconds(240);
    auto deadline = std::chrono::steady_clock::now() + kLimit;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status;
}

pid_t FirstChildOf(pid_t pid) {
    std::string path = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children";
    std::ifstream in(path);
    pid_t child = -1;
    return (in >> child) ? child : -1;
}

int CountLines(const std::string &text, const std::string &needle) {
    std::istringstream lines(text);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) count += line.find(needle) != std::string::npos;
    return count;
}

bool LauncherStandIn::Create(const GameFolder &game) {
    setenv("VANTOR_NAMESPACE", game.Namespace().c_str(), 1);
    bool made = launcher.Create("QOR_Launcher") && heartbeat.Create("QOR_Watchdog", true) &&
                pause.Create("QOR_Watchdog_PAUSE", true);
    unsetenv("VANTOR_NAMESPACE");
    return made;
}

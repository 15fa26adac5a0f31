// Damaged copies of the demo's game folder, each started through the launcher
// and run headless for a few frames: one record of the main archive damaged
// per copy (a record of every key family, cut short, emptied, given a huge
// count, or with bytes flipped), and every other file of the folder damaged
// the same ways. A run may refuse the data in any way the game chooses (a
// logged error, an error code, the fatal box and its exit code); it fails on
// a signal, a sanitizer report or a hang. The cases come from a fixed seed,
// so a failure names its case and reproduces alone with the same settings
// (VANTOR_DAMAGE_ONLY=<case number>). Runs go side by side
// (VANTOR_DAMAGE_JOBS, 4 by default); VANTOR_DAMAGE_PICKS=N damages N
// records of each family each way instead of one, for a wider sweep.
#include "game_run.h"

#include "tools/datakit/archive_writer.h"
#include "tools/mkdemo/demo_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kSeed = 0x7d5eed;
constexpr int kFrames = 8;
// Far above a damaged run's few seconds (half a minute under the sanitizers
// on a busy machine): only a hang reaches it.
constexpr auto kRunLimit = std::chrono::seconds(90);

// The four ways a file or record is damaged, each from the case's own generator.
struct Damage {
    const char *name;
    Bytes (*apply)(Bytes bytes, std::mt19937 &random);
};

size_t Below(std::mt19937 &random, size_t bound) { return bound ? size_t(random() % bound) : 0; }

const Damage kDamages[] = {
    {"truncated", [](Bytes b, std::mt19937 &r) { return b.resize(Below(r, b.size())), b; }},
    {"emptied", [](Bytes, std::mt19937 &) { return Bytes(); }},
    // A count or size word far past the file: one aligned word among the first 64 bytes.
    {"huge count",
     [](Bytes b, std::mt19937 &r) {
         if (b.size() < 4) return b;
         const size_t at = Below(r, std::min<size_t>(b.size() / 4, 16)) * 4;
         const uint32_t word = r() % 2 ? 0x7FFFFFFFu : 0xFFFFFFF0u;
         for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(word >> (8 * i));
         return b;
     }},
    {"flipped bytes",
     [](Bytes b, std::mt19937 &r) {
         for (int i = 0; i < 8 && !b.empty(); ++i) b[Below(r, b.size())] ^= uint8_t(1u << (r() % 8));
         return b;
     }},
};

struct Case {
    std::string name;
    std::function<void(const std::string &folder)> write; // damages the copy of the folder
};

Bytes ReadBytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string &path, const Bytes &bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

// The demo's main archive in the speed layout the game reads.
const datakit::ArchiveWriter &DemoArchive() {
    static const datakit::ArchiveWriter archive = mkdemo::DemoArchive(datakit::ScriptLayout::Speed);
    return archive;
}

// The main archive with the record of KEY damaged.
Case RecordCase(uint32_t serial, uint32_t key, const Damage &damage, std::mt19937 random) {
    char name[80];
    std::snprintf(name, sizeof name, "case %u: Vantor.BF record %08x %s", serial, key, damage.name);
    return {name, [key, &damage, random](const std::string &folder) mutable {
                datakit::ArchiveWriter copy = DemoArchive();
                for (const datakit::ArchiveWriter::KeyedFile &file : copy.Files())
                    if (file.key == key) {
                        copy.ReplaceFile(key, damage.apply(*file.data, random));
                        break;
                    }
                copy.Write(folder + "/Vantor.BF");
            }};
}

// PICKS cases for each key family (the key's top byte) of the main archive
// and each damage, each on a record of the family the seed picks; one for
// each other file of the folder and each damage.
std::vector<Case> Cases(const std::string &demo, int picks) {
    std::map<uint32_t, std::vector<uint32_t>> families;
    for (const datakit::ArchiveWriter::KeyedFile &file : DemoArchive().Files())
        families[file.key >> 24].push_back(file.key);
    std::vector<Case> cases;
    uint32_t serial = 0;
    for (const auto &[family, keys] : families) {
        for (int pick = 0; pick < picks; ++pick) {
            for (const Damage &damage : kDamages) {
                std::mt19937 random(kSeed + serial);
                const uint32_t key = keys[Below(random, keys.size())];
                cases.push_back(RecordCase(serial++, key, damage, random));
            }
        }
    }
    // Damage that once crashed the game and that one pick per family misses,
    // with the seed that damaged it: the camera manager's stop callback
    // emptied (a zone then called the manager its world had removed); a
    // network root's record with flipped bytes (a root whose block held no
    // root's words).
    constexpr struct {
        uint32_t key;
        int damage;
        uint32_t seed;
    } kAlways[] = {{0x32002F96, 1, 0}, {0x3E002065, 3, 255}};
    for (const auto &[key, damage, seed] : kAlways)
        cases.push_back(RecordCase(serial++, key, kDamages[damage], std::mt19937(kSeed + seed)));
    std::vector<std::string> files;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(demo))
        if (!entry.is_symlink() && entry.is_regular_file())
            files.push_back(std::filesystem::relative(entry.path(), demo).string());
    std::sort(files.begin(), files.end());
    for (const std::string &file : files) {
        for (const Damage &damage : kDamages) {
            std::mt19937 random(kSeed + serial);
            const std::string name = "case " + std::to_string(serial++) + ": " + file + " " + damage.name;
            cases.push_back({name, [file, &damage, random](const std::string &folder) mutable {
                                 const std::string path = folder + "/" + file;
                                 WriteBytes(path, damage.apply(ReadBytes(path), random));
                             }});
        }
    }
    return cases;
}

// How one run ended: empty when the game ended without a crash, a sanitizer
// report or a hang.
std::string RunCase(const Case &c) {
    GameFolder game;
    c.write(game.Path());
    // Everything the child needs is made before the fork: other runs' threads
    // may hold the allocator's lock at that moment.
    const std::string out = game / "out.txt", launcher = VANTOR_LAUNCHER_BIN;
    const std::map<std::string, std::string> set = {
        {"VANTOR_NAMESPACE", game.Namespace()}, {"SDL_VIDEODRIVER", "offscreen"}, {"ALSOFT_DRIVERS", "null"},
        {"LP_NUM_THREADS", "0"}, {"VANTOR_EXIT_AFTER_FRAMES", std::to_string(kFrames)},
        {"VANTOR_FRAME_TIME_US", "33333"}};
    std::vector<std::string> environment;
    for (char **e = environ; *e; ++e) {
        const std::string entry = *e, key = entry.substr(0, entry.find('='));
        if (!set.count(key) && key != "VANTOR_MSGBOX_ANSWERS") environment.push_back(entry);
    }
    for (const auto &[key, value] : set) environment.push_back(key + "=" + value);
    std::vector<char *> envp,
        argv = {const_cast<char *>(launcher.c_str()), const_cast<char *>(game.Path().c_str()), nullptr};
    for (std::string &entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0); // the game joins the launcher's group, so a hang stops both
        const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        dup2(fd, 2);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + kRunLimit;
    int status = 0;
    bool hung = false;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(-pid, SIGKILL);
            waitpid(pid, &status, 0);
            hung = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const std::string text = game.Read("out.txt");
    const char *fault = hung                                                ? "hung"
                        : !WIFEXITED(status)                                ? "the launcher was ended by a signal"
                        : CountLines(text, "the game was ended by signal")  ? "crashed"
                        : CountLines(text, "Sanitizer") || CountLines(text, "runtime error:") ? "sanitizer report"
                                                                                            : nullptr;
    if (!fault) return "";
    // The log's refusals, then its end, and the crash report's stack walk.
    std::istringstream lines(game.Read("QOR.LOG"));
    std::string log, line;
    while (std::getline(lines, line))
        if (line.find("refus") != std::string::npos || line.find("runs no script") != std::string::npos ||
            line.find("rror") != std::string::npos)
            log += line + "\n";
    const std::string crash = game.Read("Crash.log");
    const size_t walk = crash.find("-- STACK WALK --");
    return c.name + ": " + fault + "\n" + text + "\n-- QOR.LOG's errors --\n" + log.substr(0, 4000) +
           "\n-- Crash.log --\n" + (walk == std::string::npos ? crash : crash.substr(walk));
}

TEST(DamagedGameFolder, shouldNeverCrashOrHangOnAnyDamagedFile) {
    const GameFolder demo; // writes the demo folder the runs copy before they run side by side
    const char *picksText = std::getenv("VANTOR_DAMAGE_PICKS");
    std::vector<Case> cases = Cases(demo.Path(), std::max(1, picksText ? std::atoi(picksText) : 1));
    if (const char *only = std::getenv("VANTOR_DAMAGE_ONLY"))
        std::erase_if(cases, [only](const Case &c) { return c.name.rfind("case " + std::string(only) + ":", 0); });
    ASSERT_FALSE(cases.empty());
    const char *jobsText = std::getenv("VANTOR_DAMAGE_JOBS");
    const int jobs = std::max(1, jobsText ? std::atoi(jobsText) : 4);
    std::atomic<size_t> next{0};
    std::mutex lock;
    std::vector<std::string> faults;
    std::vector<std::thread> workers;
    for (int j = 0; j < jobs; ++j)
        workers.emplace_back([&] {
            for (size_t i; (i = next++) < cases.size();) {
                std::string fault = RunCase(cases[i]);
                std::lock_guard<std::mutex> hold(lock);
                if (!fault.empty()) faults.push_back(std::move(fault));
            }
        });
    for (std::thread &worker : workers) worker.join();
    std::printf("%zu damaged folders run\n", cases.size());
    for (const std::string &fault : faults) ADD_FAILURE() << fault;
}

} // namespace

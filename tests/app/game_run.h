// Runs the real game and launcher binaries in a temporary game folder: the
// demo folder of tools/mkdemo, the game linked in as "vantor",
// and a private namespace for the named objects. VANTOR_GAME_BIN and
// VANTOR_LAUNCHER_BIN come from the program's "test_paths.h".
#pragma once

#include "platform/named_object.h"
#include "tools/mkdemo/demo_folder.h"
#include "tools/mkdemo/demo_profiles.h"
#include "support/temp_folder.h"
#include "test_paths.h"

#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

using Env = std::vector<std::pair<std::string, std::string>>;

// The window the games draw by default: software rendering costs by the
// pixel. Every special effect is off, the soft focus too: the soft focus, the
// glow, the motion effects and the lightmaps cost most of a software-rendered
// frame, and only a test that looks at the picture needs them
// (kTestWindowFullEffects).
constexpr mkdemo::DemoDisplay kTestWindow{320, 240, mkdemo::kDemoNoEffects};
constexpr mkdemo::DemoDisplay kTestWindowFullEffects{320, 240, 2};

class GameFolder {
public:
    // A copy of the demo folder whose profiles ask for DISPLAY (the
    // full-screen default for the tests of display modes), which the program
    // writes once for each display.
    explicit GameFolder(const mkdemo::DemoDisplay &display = kTestWindow);
    const std::string &Path() const { return m_dir.Path(); }
    std::string operator/(const std::string &name) const { return m_dir / name; }
    std::string Namespace() const { return m_dir / ".ns"; }
    std::string Read(const std::string &name) const;
    bool Exists(const std::string &name) const;
    void Touch(const std::string &name) const;
    void Remove(const std::string &name) const;

    // Starts ARGV with the folder's namespace and ENV; output goes to out.txt and err.txt.
    pid_t Spawn(const std::vector<std::string> &argv, const Env &env = {}) const;
    // Runs to the end; answers the wait status.
    int Run(const std::vector<std::string> &argv, const Env &env = {}) const;

private:
    TempFolder m_dir;
};

// The named objects the launcher holds while the game runs: its mutex, the
// heartbeat and the pause event, made in the folder's namespace, so that a
// test can start the game directly and watch it as the launcher would.
struct LauncherStandIn {
    plat::NamedMutex launcher;
    plat::NamedEvent heartbeat, pause;
    // False when any of the three could not be made.
    bool Create(const GameFolder &game);
};

// Waits at most 240 s for the process (killed after that); answers the wait
// status.
int WaitFor(pid_t pid);
// The first child of a process, or -1.
pid_t FirstChildOf(pid_t pid);
// Counts the lines of TEXT that contain NEEDLE.
int CountLines(const std::string &text, const std::string &needle);

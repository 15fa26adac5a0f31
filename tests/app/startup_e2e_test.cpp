// The game and the launcher as built, run in temporary game folders.
#include "game_run.h"

#include "platform/crash.h"
#include "platform/named_object.h"
#include "logic/demo/demo_scripts.h"
#include "logic/shared/WellKnown.h"
#include "tools/datakit/datapack_writer.h"
#include "tools/datakit/worldlist_writer.h"
#include "tools/datakit/wow_start_world.h"
#include "tools/launcher/hardware_ini.h"
#include "tools/mkdemo/demo_folder.h"
#include "tools/mkdemo/demo_level_flow.h"
#include "tools/launcher/watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <thread>

namespace {

// Runs the built game and launcher as separate processes in temporary game folders and judges them
// by what they leave behind: the exit status, the log, the code in QORError.DAT, the VantorSM
// marker and the captured output. Most tests go through the launcher. Those that need the game's
// process id or its events hold the launcher's named objects themselves through LauncherStandIn,
// or look up the launcher's child. Named objects live in a namespace per game folder, so a test
// that shares them must set VANTOR_NAMESPACE before creating one.
const std::string kCode101("\x65\0\0\0", 4);

// A process ended by a signal has no exit code and gives -1, which matches none of the codes
// expected here.
int ExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

TEST(GameStart, shouldRefuseADirectStartLeaveCode101AndCleanAnOldCrashMarker) {
    GameFolder game;
    game.Touch("VantorSM");
    // An old error file is put in place, so the check below also shows that the new code replaces
    // earlier contents.
    game.Touch("QORError.DAT");
    int status = game.Run({game / "vantor"});
    EXPECT_EQ(ExitCode(status), 101);
    // The code is stored as four bytes, low byte first: 101 is 65 00 00 00. The constant is built
    // with an explicit length because a plain C string would end at the first zero byte.
    EXPECT_EQ(game.Read("QORError.DAT"), kCode101);
    std::string log = game.Read("QOR.LOG");
    EXPECT_EQ(CountLines(log, "[MessageBox] Vantor of Quellar: You must start the game with VantorOfQuellar.EXE"), 1)
        << log;
    EXPECT_EQ(CountLines(log, "Engine v4386-37  Start - "), 1);
    EXPECT_EQ(CountLines(log, "- Vantor Of Quellar : The Vells of Time started on "), 1);
    EXPECT_FALSE(game.Exists("VantorSM")) << "shutdown deletes the marker of an earlier crash";
}

TEST(GameStart, shouldReportEachMissingArchiveThroughTheLauncher) {
    struct Case {
        std::vector<const char *> missing;
        int code;
        const char *meaning;
    } cases[] = {
        {{"QORData.BF", "Sound/Sound.BIG", "Sound/Sound.FAT", "Sound/SoundLocal.BIG", "Sound/SoundLocal.FAT"}, 300,
         "the data pack QORData.BF is missing"},
        {{"Sound/Sound.FAT"}, 400, "the sound archive Sound/Sound.BIG or Sound/Sound.FAT is missing"},
        {{"Sound/Sound.BIG", "Sound/SoundLocal.FAT"}, 400, "the sound archive"},
        {{"Sound/SoundLocal.FAT"}, 401, "the localised sound archive"},
        {{"Vantor.BF"}, 200, "the main archive Vantor.BF is missing"},
    };
    // Where several archives are missing, one code is reported, and the cases fix the order: the
    // data pack (300) comes before the sound archives, and the main sound archive (400) before the
    // localised one (401). The launcher itself exits with 1 each time and puts the game's code
    // into its message.
    for (const Case &c : cases) {
        GameFolder game;
        for (const char *name : c.missing) game.Remove(name);
        int status = game.Run({VANTOR_LAUNCHER_BIN, game.Path()});
        EXPECT_EQ(ExitCode(status), 1) << c.code;
        // 300 is 0x012C, so the expected bytes are 2C 01 00 00.
        const unsigned char bytes[4] = {uint8_t(c.code), uint8_t(c.code >> 8), 0, 0};
        EXPECT_EQ(game.Read("QORError.DAT"), std::string(reinterpret_cast<const char *>(bytes), 4)) << c.code;
        std::string out = game.Read("out.txt");
        EXPECT_EQ(CountLines(out, "the game ended with error " + std::to_string(c.code) + ": " + c.meaning), 1) << out;
        EXPECT_FALSE(game.Exists("VantorSM"));
    }
}

// The front end's Common and MainMenu packages load at start: a data pack
// without them ends the game with 302 after one logged line each.
TEST(GameStart, shouldEndWith302WhenTheMenuPackagesAreMissing) {
    GameFolder game;
    // The pack still holds the local settings and the pad layouts. Without the settings the start
    // would already end with 1000 and never reach the menu packages.
    ASSERT_TRUE(datakit::WriteDataPackSingle(game / "QORData", {{"qor4pclocal.dat", mkdemo::DemoLocalSettings()},
                                                                {"gamepads.dat", mkdemo::DemoPadLayouts()}}));
    int status = game.Run({VANTOR_LAUNCHER_BIN, game.Path()}, {{"VANTOR_EXIT_AFTER_FRAMES", "30"}});
    EXPECT_EQ(ExitCode(status), 1) << game.Read("out.txt");
    EXPECT_EQ(game.Read("QORError.DAT"), std::string("\x2E\x01\0\0", 4));
    const std::string log = game.Read("QOR.LOG");
    for (const char *package : {"QOR4Common.KQX", "QOR4MainMenu.KQX"})
        EXPECT_EQ(CountLines(log, std::string("[Error] PCMenuManager::GetPackage() - Unable to load package '") + package + "'"),
                  1)
            << log;
    EXPECT_EQ(CountLines(game.Read("out.txt"), "the game ended with error 302: a menu package or a menu page cannot be loaded"), 1);
}

TEST(GameStart, shouldFindArchivesWhateverTheCaseOfTheirNames) {
    GameFolder game;
    // Linux file names are case-sensitive, so after these renames the game can find the archives
    // only by comparing names without case. One rename changes a folder and the other a file, as
    // both parts of a path need this.
    std::filesystem::rename(game / "Sound", game / "SOUND");
    std::filesystem::rename(game / "SOUND/SoundLocal.FAT", game / "SOUND/soundlocal.fat");
    int status = game.Run({VANTOR_LAUNCHER_BIN, game.Path()}, {{"VANTOR_EXIT_AFTER_FRAMES", "3"}});
    EXPECT_EQ(ExitCode(status), 0) << game.Read("out.txt");
}

TEST(GameStart, shouldStopASecondInstanceWhileTheFirstHoldsItsMutex) {
    GameFolder game;
    // The mutex is created in the test's own process, which must use the game folder's namespace
    // for the game to meet it. The variable is removed again so that it does not leak into later
    // tests.
    setenv("VANTOR_NAMESPACE", game.Namespace().c_str(), 1);
    plat::NamedMutex first;
    ASSERT_TRUE(first.Create("QOR_Game"));
    int status = game.Run({VANTOR_LAUNCHER_BIN, game.Path()}, {{"VANTOR_EXIT_AFTER_FRAMES", "3"}});
    unsetenv("VANTOR_NAMESPACE");
    EXPECT_EQ(ExitCode(status), 1);
    EXPECT_EQ(game.Read("QORError.DAT"), std::string("\x64\0\0\0", 4));
    EXPECT_EQ(CountLines(game.Read("out.txt"), "error 100: the game is already running"), 1);
    EXPECT_EQ(CountLines(game.Read("QOR.LOG"), "[MessageBox] Vantor of Quellar: The game is already running"), 1);
}

TEST(GameStart, shouldDecideSafeModeFromTheCommandLineOrTheCrashMarker) {
    struct Case {
        const char *name;
        std::vector<std::string> args;
        bool marker;
        const char *answers;
        std::vector<const char *> logged, absent;
    } cases[] = {
        {"-safe inside a word", {"x-safey"}, true, "",
         {"Running with the -safe command line"}, {"[MessageBox]", "Last execution crashed"}},
        {"crash, answered yes", {}, true, "yes",
         {"Last execution crashed: ", "User choosed to load the safe mode profile"}, {"-safe command line"}},
        {"crash, answered no", {}, true, "no",
         {"User choosed not to load the safe mode profile"}, {"User choosed to load"}},
        {"clean last run", {}, false, "yes", {}, {"[MessageBox]", "Last execution crashed", "-safe command line"}},
    };
    // The first case has both a crash marker and "-safe", here in the middle of a word: the
    // command line decides, so no box appears. The last case has an answer waiting but no marker,
    // which shows that the question depends on the marker alone.
    for (const Case &c : cases) {
        GameFolder game;
        if (c.marker) game.Touch("VantorSM");
        // The extra words go to the launcher, not to the game, so the first case also covers their
        // being passed on.
        std::vector<std::string> argv = {VANTOR_LAUNCHER_BIN, game.Path()};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        int status = game.Run(argv, {{"VANTOR_EXIT_AFTER_FRAMES", "3"}, {"VANTOR_MSGBOX_ANSWERS", c.answers}});
        EXPECT_EQ(ExitCode(status), 0) << c.name << "\n" << game.Read("out.txt");
        std::string log = game.Read("QOR.LOG");
        for (const char *line : c.logged) EXPECT_EQ(CountLines(log, line), 1) << c.name << ": " << line << "\n" << log;
        for (const char *line : c.absent) EXPECT_EQ(CountLines(log, line), 0) << c.name << ": " << line;
        EXPECT_LE(CountLines(log, "[MessageBox] answer:"), 1) << c.name << ": asked once";
        // A run that ends normally removes the marker whatever was answered. If it stayed, the
        // next start would report a crash that did not happen.
        EXPECT_FALSE(game.Exists("VantorSM")) << c.name;
        EXPECT_FALSE(game.Exists("QORError.DAT")) << c.name;
    }
}

// A fault in the running game leaves its report and the crash marker; the
// next start offers safe mode and deletes the old report.
TEST(GameCrash, shouldLeaveAReportAndTheMarkerSoTheNextStartOffersSafeMode) {
    if (!plat::CrashHandlersAvailable()) GTEST_SKIP() << "sanitizer builds report faults themselves";
    GameFolder game;
    {
        LauncherStandIn standIn;
        ASSERT_TRUE(standIn.Create(game));
        // With the launcher out of play, the test has to provide the Hardware.INI that the
        // launcher would have written.
        EnsureHardwareIni(game.Path());
        pid_t pid = game.Spawn({game / "vantor"});
        auto start = std::chrono::steady_clock::now();
        // The pause event is set during start-up and cleared once the game runs. Waiting for that
        // puts the fault in the running game; the 20 seconds keep a start that hangs from blocking
        // the test.
        while (standIn.pause.Wait(0) && std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_FALSE(standIn.pause.Wait(0)) << "start-up clears the pause event";
        kill(pid, SIGSEGV);
        int status = WaitFor(pid);
        // After writing its report the game must still die of the signal itself. A handler that
        // ended with an ordinary exit would hide the crash from the parent process.
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    }
    const std::string report = game.Read("Crash.log");
    EXPECT_EQ(CountLines(report, "**  Crash Report for: Vantor of Quellar "), 1) << report;
    EXPECT_EQ(CountLines(report, "-- STACK WALK --"), 1);
    EXPECT_TRUE(game.Exists("VantorSM"));

    int status = game.Run({VANTOR_LAUNCHER_BIN, game.Path()},
                          {{"VANTOR_EXIT_AFTER_FRAMES", "3"}, {"VANTOR_MSGBOX_ANSWERS", "yes"}});
    EXPECT_EQ(ExitCode(status), 0) << game.Read("out.txt");
    const std::string log = game.Read("QOR.LOG");
    EXPECT_EQ(CountLines(log, "Last execution crashed: "), 1) << log;
    EXPECT_EQ(CountLines(log, "User choosed to load the safe mode profile"), 1);
    EXPECT_FALSE(game.Exists("Crash.log"));
    EXPECT_FALSE(game.Exists("VantorSM"));
}

// The test plays the launcher: it holds "QOR_Launcher" and watches the events.
TEST(GameHeartbeat, shouldBeatAboutOnceASecondAndEndCleanlyOnAQuitSignal) {
    GameFolder game;
    LauncherStandIn standIn;
    ASSERT_TRUE(standIn.Create(game));
    plat::NamedEvent &heartbeat = standIn.heartbeat, &pause = standIn.pause;
    EnsureHardwareIni(game.Path());
    pid_t pid = game.Spawn({game / "vantor"});

    auto start = std::chrono::steady_clock::now();
    while (pause.Wait(0) && std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_FALSE(pause.Wait(0)) << "start-up clears the pause event";

    // The event stays set after a beat, so it is reset before each wait; otherwise the wait would
    // return at once on an old beat.
    heartbeat.Reset();
    // The first beat may wait for a slow start (sanitizers, a loaded machine).
    ASSERT_TRUE(heartbeat.Wait(10000));
    // Timing starts at the first beat, not at the reset, because the reset falls at an arbitrary
    // point between two beats. From beat to beat about one second is expected, and 0.7 to 2.5
    // seconds leaves room for a loaded machine.
    auto first = std::chrono::steady_clock::now();
    heartbeat.Reset();
    ASSERT_TRUE(heartbeat.Wait(3000));
    auto interval = std::chrono::steady_clock::now() - first;
    EXPECT_GT(interval, std::chrono::milliseconds(700));
    EXPECT_LT(interval, std::chrono::milliseconds(2500));

    // SIGTERM must lead through the normal shutdown: exit code 0, no error file, no crash marker
    // and the pause event set again, so that a watcher does not take the silence that follows for
    // a stall.
    kill(pid, SIGTERM);
    int status = WaitFor(pid);
    EXPECT_EQ(ExitCode(status), 0);
    EXPECT_TRUE(pause.Wait(0)) << "shutdown sets the pause event";
    EXPECT_FALSE(game.Exists("QORError.DAT"));
    EXPECT_FALSE(game.Exists("VantorSM"));
}

// Waits at most SECONDS for CONDITION.
template <typename Condition> bool Eventually(int seconds, Condition condition) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // The condition is tested before the deadline, so it gets at least one try even with a limit
    // of zero. It may run many times and must not mind being repeated.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

TEST(GameHeartbeat, shouldLetTheLauncherReportAGameStuckInAFrame) {
    GameFolder game;
    pid_t launcherPid = game.Spawn({VANTOR_LAUNCHER_BIN, game.Path()});
    pid_t gamePid = -1;
    // The condition also stores the process id it finds. The launcher needs a moment to start the
    // game, so the first tries may find no child.
    ASSERT_TRUE(Eventually(60, [&] { return (gamePid = FirstChildOf(launcherPid)) > 0; }));
    // The test joins the launcher's namespace to reach the pause event that the launcher and the
    // game share. An event created outside it would be a separate object that the game never
    // clears.
    setenv("VANTOR_NAMESPACE", game.Namespace().c_str(), 1);
    plat::NamedEvent pause;
    ASSERT_TRUE(pause.Create("QOR_Watchdog_PAUSE", true));
    unsetenv("VANTOR_NAMESPACE");
    ASSERT_TRUE(Eventually(60, [&] { return !pause.Wait(0); })) << "start-up ends";
    // One and a half seconds is longer than the interval of about one second between beats, so a
    // game that had failed to beat would have had time to miss one.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(CountLines(game.Read("err.txt"), "stopped beating"), 0) << "a running game beats";

    kill(gamePid, SIGSTOP); // the main thread stops inside whatever it was doing
    // The launcher reports after kStallSeconds of silence, and the extra 30 seconds allow for a
    // slow machine. The count must be exactly 1, so a message repeated for the same stall is
    // likely to fail the check.
    EXPECT_TRUE(Eventually(kStallSeconds + 30, [&] { return CountLines(game.Read("err.txt"), "the game stopped beating") == 1; }))
        << game.Read("err.txt");
    kill(gamePid, SIGCONT);
    EXPECT_TRUE(Eventually(30, [&] { return CountLines(game.Read("err.txt"), "the game beats again") == 1; }))
        << game.Read("err.txt");

    // The signal goes to the game, but the wait is for the launcher: the game is the launcher's
    // child, and a process can wait only for its own children.
    kill(gamePid, SIGTERM);
    EXPECT_EQ(ExitCode(WaitFor(launcherPid)), 0);
    EXPECT_EQ(CountLines(game.Read("out.txt"), "the game ended normally"), 1);
}

// Demo archives whose file table points one key at the record of another: the
// game refuses what it must with a logged line, never takes a record for
// another kind of file nor frees one twice, and ends normally.
TEST(GameStart, shouldRunDemoArchivesWhoseKeysReachOneRecord) {
    // The logged keys follow from these: the start world is 0x3E000000, the object list 0x3E000001
    // and the first object 0x3E000010, so root + 1 appears in the log as 0x3E000011.
    constexpr uint32_t world = datakit::kStartWorldKey, list = world + 1, root = world + 0x10;
    struct Case {
        const char *name;
        uint32_t key, target;
        const char *logged;
    } cases[] = {
        {"an object key reaches the world", root + 1, world, "LOA: key 0x3E000011 reaches the record of key 0x3E000000"},
        {"two object keys reach one object", root + 2, root + 1, "is listed twice: second entry skipped"},
        {"the object-list key reaches the world", list, world, "LOA: key 0x3E000001 reaches the record of key 0x3E000000"},
        {"the start world key reaches an object", world, root, "WOR: world file refused: no \".wow\" magic"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GameFolder game;
        // In the layout the game reads, where the level flow runs and loads the start world.
        datakit::ArchiveWriter archive = mkdemo::DemoArchive(datakit::ScriptLayout::Speed);
        // After this both keys lead to the same stored record. The loader gets valid bytes of the
        // wrong kind, or the same object twice, instead of broken data.
        archive.PointKeyAt(c.key, c.target);
        ASSERT_TRUE(archive.Write(game / "Vantor.BF"));
        int status = game.Run({VANTOR_LAUNCHER_BIN, game.Path()}, {{"VANTOR_EXIT_AFTER_FRAMES", "30"}});
        EXPECT_EQ(ExitCode(status), 0) << game.Read("out.txt") << game.Read("err.txt");
        std::string log = game.Read("QOR.LOG");
        EXPECT_GE(CountLines(log, c.logged), 1) << log;
        // A refusal must also leave memory ownership in order. The allocator's complaint about a
        // block without an owner must not appear, even when two keys led to one record.
        EXPECT_EQ(CountLines(log, "Unable to find an allocator owner"), 0) << log;
    }
}

// Damaged start-up movies (the logo cut short, the closing movie a text file):
// each is refused with a line naming it and why when it should play, and the
// game runs on into the front end and ends normally.
TEST(GameStart, shouldRefuseDamagedStartUpMoviesAndRunOn) {
    GameFolder game;
    const std::string logo = game.Read("Video/qorlogo.int");
    // The logo must be longer than 100 bytes, or the shortened copy below would be the complete
    // movie and nothing would be damaged.
    ASSERT_GT(logo.size(), 100u);
    std::ofstream(game / "Video/qorlogo.int", std::ios::binary) << logo.substr(0, 100);
    std::ofstream(game / "Video/qor_out.int", std::ios::binary) << "not a movie\n";
    const int frames = DEMO_C_FrontEndTriggerRun + 20;
    int status = game.Run({VANTOR_LAUNCHER_BIN, game.Path()}, {{"VANTOR_EXIT_AFTER_FRAMES", std::to_string(frames)}});
    EXPECT_EQ(ExitCode(status), 0) << game.Read("out.txt") << game.Read("err.txt");
    const std::string log = game.Read("QOR.LOG");
    EXPECT_EQ(CountLines(log, "[Error] VIDEO_Load() - Unable to open the movie \"Video\\qorlogo.int\": "), 1) << log;
    EXPECT_EQ(CountLines(log, "[Error] VIDEO_Load() - Unable to open the movie \"Video\\qor_out.int\": "), 1) << log;
    // The total is checked as well as the two lines: one error per movie and no others, so the
    // refusals cause no further errors later in the run.
    EXPECT_EQ(CountLines(log, "[Error]"), 2) << log;
    EXPECT_GE(CountLines(log, "Level flow: entering map 0E00016C"), 1) << log;
}

// Damaged copies of the start map's world list, which then names no world
// that loads: the list is refused with a line naming it and why, the worlds
// already there (the persistent world, which holds the level flow's own
// objects) stay, and the game runs on and ends normally.
TEST(GameStart, shouldRefuseAStartMapWhoseWorldListNamesNoWorldThatLoads) {
    std::vector<uint8_t> garbled =
        datakit::WriteWorldList({{mkdemo::kDemoPersistentWorldKey, ".wow"}, {datakit::kStartWorldKey, ".wow"}});
    // XOR with a value other than zero changes each byte, so neither a key nor an extension of the
    // list survives.
    for (uint8_t &byte : garbled) byte ^= 0xA5;
    std::vector<uint8_t> cut = datakit::WriteWorldList({{datakit::kStartWorldKey, ".wow"}});
    // Seven bytes end inside the first entry, so the reader must stop without reading past the end
    // and treat the list as naming no world.
    cut.resize(7);
    struct Case {
        const char *name;
        std::vector<uint8_t> list;
        const char *why;
    } cases[] = {
        {"an empty list", {}, "it names no world"},
        {"unknown keys", datakit::WriteWorldList({{0x3E00BEEF, ".wow"}, {0x3E00DEAD, ".wow"}}),
         "no world it names loads (3E00BEEF: not in the archive; 1 more)"},
        {"keys of the wrong kind: an object named as a world, a world named as an object",
         datakit::WriteWorldList({{AIModel_C_Key_GlobalState, ".wow"}, {datakit::kStartWorldKey, ".gao"}}),
         "no world it names loads (CC00008E: no \".wow\" magic; 0 more)"},
        {"every byte damaged", garbled, "it names no world"},
        {"cut inside its first entry", cut, "it names no world"},
    };
    // The message describes the first world that failed and counts the rest: two unknown keys give
    // one reason and "1 more". In the case of the wrong kinds the count is 0, because the entry
    // with the extension ".gao" is not taken as a world at all.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GameFolder game;
        datakit::ArchiveWriter archive = mkdemo::DemoArchive(datakit::ScriptLayout::Speed);
        archive.ReplaceFile(mkdemo::kDemoStartMapKey, c.list);
        ASSERT_TRUE(archive.Write(game / "Vantor.BF"));
        int status = game.Run({VANTOR_LAUNCHER_BIN, game.Path()}, {{"VANTOR_EXIT_AFTER_FRAMES", "30"}});
        EXPECT_EQ(ExitCode(status), 0) << game.Read("out.txt") << game.Read("err.txt");
        EXPECT_EQ(CountLines(game.Read("out.txt"), "the game ended normally"), 1) << game.Read("out.txt");
        std::string log = game.Read("QOR.LOG");
        EXPECT_EQ(CountLines(log, std::string("WOR: world list 0B015CEA refused: ") + c.why + "; the worlds loaded stay"), 1)
            << log;
        // The run lasts 30 frames, so a level flow that tried the refused map again each frame
        // would log this line many times.
        EXPECT_EQ(CountLines(log, "Level flow: map 0B015CEA cannot be entered: the game goes on in the worlds it has"), 1)
            << "refused once, not again every frame: " << log;
        EXPECT_EQ(CountLines(log, "Loading WOL: "), 1) << log;
    }
}

// A damaged main archive ends the game through the fatal box, which leaves no
// code file: the launcher prints what the box said.
TEST(Launcher, shouldPrintTheFatalMessageOfAGameThatLeftNoCode) {
    GameFolder game;
    // Sixty bytes keep the beginning of the archive but not the files it announces, so the count
    // read from the header cannot fit the file's real length.
    std::filesystem::resize_file(game / "Vantor.BF", 60);
    EXPECT_EQ(ExitCode(game.Run({VANTOR_LAUNCHER_BIN, game.Path()})), 1);
    EXPECT_FALSE(game.Exists("QORError.DAT"));
    std::string out = game.Read("out.txt");
    EXPECT_EQ(CountLines(out, "the game failed: Error detected: Big file corrupt (file count larger than the file) "
                              "(exit status 255)"),
              1)
        << out;
}

// The game folder is mounted read-only in a mount namespace of the test's own;
// the game's named objects live elsewhere.
TEST(Launcher, shouldExplainAGameFolderTheGameCannotWriteTo) {
    // Not every system lets an ordinary user create such a namespace. Trying it on a harmless
    // command first turns that into a skipped test instead of a failed one.
    if (std::system("unshare -rm true 2>/dev/null") != 0) GTEST_SKIP() << "no mount namespace to make a read-only folder";
    GameFolder game;
    TempFolder names;
    Env env = {{"VANTOR_EXIT_AFTER_FRAMES", "2"}, {"VANTOR_NAMESPACE", names / "ns"}};
    // This run shows that the folder works while it is writable, so the later failure must come
    // from the read-only mount. It also leaves the log that is compared at the end.
    ASSERT_EQ(ExitCode(game.Run({VANTOR_LAUNCHER_BIN, game.Path()}, env)), 0) << "a first run writes its log";
    std::string oldLog = game.Read("QOR.LOG");
    // An earlier run's code, which the read-only folder keeps: it is not this run's.
    std::ofstream(game / "QORError.DAT", std::ios::binary).write("\x2c\x01\0\0", 4);
    // In the shell, $0 is the game folder and $1 the launcher. The folder is first bound onto
    // itself, because the read-only option is applied by remounting that bind and leaves the rest
    // of the file system writable. With exec the launcher replaces the shell, so its exit status
    // is the one checked.
    int status = game.Run({"/usr/bin/unshare", "-rm", "sh", "-c",
                           "mount --bind \"$0\" \"$0\" && mount -o remount,bind,ro \"$0\" \"$0\" && exec \"$1\" \"$0\"",
                           game.Path(), VANTOR_LAUNCHER_BIN},
                          env);
    EXPECT_EQ(ExitCode(status), 1);
    std::string out = game.Read("out.txt"), err = game.Read("err.txt");
    // The stale file holds 2C 01 00 00, which is code 300, and the game cannot overwrite it. The
    // launcher must still report 102 and not the old code.
    EXPECT_EQ(CountLines(out, "the game ended with error 102: the game cannot write to its folder"), 1) << out << err;
    EXPECT_EQ(CountLines(err, "[MessageBox] Vantor of Quellar: Vantor cannot write to the game folder " + game.Path() +
                                  " (Read-only file system)"),
              1)
        << err;
    EXPECT_EQ(game.Read("QOR.LOG"), oldLog);
}

// A game that ends well without having written anything has not run.
TEST(Launcher, shouldNotCallARunThatWroteNothingASuccess) {
    GameFolder game;
    game.Remove("vantor");
    // /bin/true exits with 0 and writes nothing, so the exit status alone looks like success. The
    // missing log is what gives it away. The real program is removed first because a link cannot
    // be created over an existing file.
    std::filesystem::create_symlink("/bin/true", game / "vantor");
    EXPECT_EQ(ExitCode(game.Run({VANTOR_LAUNCHER_BIN, game.Path()})), 1);
    EXPECT_EQ(CountLines(game.Read("out.txt"), "the game ended without writing its log QOR.LOG in " + game.Path()), 1);
}

TEST(Launcher, shouldReportAGameThatDiesWithoutACode) {
    GameFolder game;
    game.Remove("vantor");
    std::filesystem::create_symlink("/bin/false", game / "vantor");
    EXPECT_EQ(ExitCode(game.Run({VANTOR_LAUNCHER_BIN, game.Path()})), 1);
    EXPECT_EQ(CountLines(game.Read("out.txt"), "the game failed without an error code (exit status 1)"), 1);
    // Without a game folder argument the launcher answers 2, which keeps wrong usage apart from
    // the 1 it returns for a game that failed.
    EXPECT_EQ(ExitCode(game.Run({VANTOR_LAUNCHER_BIN})), 2) << "usage";
}

} // namespace

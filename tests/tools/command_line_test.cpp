// The command lines of the demo maker, the archive dumper, the launcher and
// the game: each shows its usage on --help and -h (status 0), refuses an
// unknown option with one line (status 2), and takes no word starting with
// '-' for a folder or file name; none of these writes a file, in its current
// folder, in the folder it names or among the named objects.
#include "support/temp_folder.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

namespace {

std::string Read(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

size_t Entries(const std::string &folder) {
    return size_t(std::distance(std::filesystem::directory_iterator(folder), {}));
}

struct Outcome {
    int status = -1;
    std::string out, err;
};

// Runs PROGRAM ARGS in the folder HERE (ARGS may name "DIR", the folder
// HERE/DIR made empty beforehand), its named objects in HERE/names; its
// outputs go to LOGS.
Outcome RunIn(const TempFolder &here, const TempFolder &logs, const std::string &program, const std::string &args) {
    std::filesystem::create_directory(here / "DIR");
    std::filesystem::create_directory(here / "names");
    const std::string command = "cd '" + here.Path() + "' && VANTOR_NAMESPACE='" + here / "names" + "' '" + program +
                                "' " + args + " > '" + logs / "out.txt' 2> '" + logs / "err.txt'";
    Outcome run;
    const int status = std::system(command.c_str());
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = Read(logs / "out.txt");
    run.err = Read(logs / "err.txt");
    return run;
}

TEST(CommandLine, shouldAnswerHelpAndRefuseUnknownOptionsWritingNothing) {
    const struct Program {
        const char *name;
        std::string path;
        const char *usage;
    } programs[] = {
        {"mkdemo", MKDEMO_PATH, "usage: mkdemo "},
        {"bigdump", BIGDUMP_PATH, "usage: bigdump "},
        {"vantor-launcher", LAUNCHER_PATH, "usage: vantor-launcher "},
        {"vantor", GAME_PATH, "usage: vantor "},
    };
    const struct Case {
        const char *what, *args;
        int status;
        bool usage; // the usage on standard output, else one line on standard error
    } cases[] = {
        {"--help", "--help", 0, true},
        {"-h", "-h", 0, true},
        {"an unknown option before a name", "--bogus DIR", 2, false},
        {"a name starting with '-'", "-DIR", 2, false},
    };
    for (const Program &p : programs)
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(p.name) + " " + c.args + " (" + c.what + ")");
            TempFolder folder, logs;
            const Outcome run = RunIn(folder, logs, p.path, c.args);
            EXPECT_EQ(run.status, c.status) << run.err;
            if (c.usage) {
                EXPECT_EQ(run.out.rfind(p.usage, 0), 0u) << run.out;
                EXPECT_EQ(run.err, "");
            } else {
                EXPECT_EQ(run.out, "");
                EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
                EXPECT_NE(run.err.find(std::string(p.name) + ": unknown option \"-"), std::string::npos) << run.err;
            }
            EXPECT_EQ(Entries(folder.Path()), 2u) << "only DIR and names";
            EXPECT_EQ(Entries(folder / "DIR"), 0u) << "nothing written into the folder named";
            EXPECT_EQ(Entries(folder / "names"), 0u) << "no named object made";
        }
}

} // namespace

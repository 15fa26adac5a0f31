// vantor-launcher GAME_DIR [ARGS...]: writes GAME_DIR/Hardware.INI when it is
// missing or lists no display mode the game can use, starts the game
// GAME_DIR/vantor, watches its heartbeat and reports how it ended: exit
// status 0 when the game left no error code, 1 otherwise.
//
// The game's folder is the folder of the path it was started with (a symlink
// named vantor in a game folder works); the launcher runs GAME_DIR/vantor and
// reads "QORError.DAT" rather than the exit status (8 bits on Linux). The game
// also writes each error code as "[ErrorCode] N" on standard error, which the
// launcher reads through a pipe (passing the text on), so a code that could
// not be stored arrives whole; a game that fails without a code is reported
// with its last message box (from standard error, else from this run's
// "QOR.LOG") and exit status, and a run that wrote no "QOR.LOG" is never
// called a success. A game folder the game cannot write to (a file of the
// earlier run cannot be deleted, the log or "VantorSM" cannot be created) ends
// start-up with the box "... cannot write to the game folder PATH (REASON)"
// and code 102, which the launcher explains.
// --help or -h before GAME_DIR shows the usage; any other option there is
// refused (status 2), as a GAME_DIR starting with '-' would be one.
#include "platform/command_words.h"
#include "tools/launcher/watch.h"

#include <cstdio>

namespace {

constexpr const char *kUsage = "usage: vantor-launcher GAME_DIR [ARGS...]\n"
                               "Starts GAME_DIR/vantor with ARGS (e.g. -safe), watches it and reports how it ended.\n"
                               "  -h, --help  show this usage\n";

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    switch (plat::ClassifyCommandWord(argv[1])) {
    case plat::CommandWord::Help:
        return plat::ShowUsage(kUsage);
    case plat::CommandWord::Option:
        return plat::RefuseOption("vantor-launcher", argv[1]);
    case plat::CommandWord::Name:
        break;
    }
    return RunAndWatch(argv[1], std::vector<std::string>(argv + 2, argv + argc));
}

// vantor-launcher GAME_DIR [ARGS...]: writes GAME_DIR/Hardware.INI when it is
// missing, starts the game GAME_DIR/vantor, watches its heartbeat and reports
// how it ended: exit status 0 when the game left no error code, 1 otherwise.
#include "tools/launcher/watch.h"

#include <cstdio>

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: vantor-launcher GAME_DIR [ARGS...]\n");
        return 2;
    }
    return RunAndWatch(argv[1], std::vector<std::string>(argv + 2, argv + argc));
}

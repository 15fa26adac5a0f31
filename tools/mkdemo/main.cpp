// mkdemo [--window WIDTHxHEIGHT] FOLDER: writes a complete demo game folder
// (see demo_folder.h); with --window its profiles ask for a window of that
// size instead of the default full-screen mode.
#include "tools/mkdemo/demo_folder.h"
#include "tools/mkdemo/demo_profiles.h"

#include <cstdio>
#include <cstring>

int main(int argc, char **argv) {
    mkdemo::DemoDisplay display;
    int at = 1;
    if (argc == 4 && std::strcmp(argv[1], "--window") == 0) {
        char end = 0;
        if (std::sscanf(argv[2], "%dx%d%c", &display.width, &display.height, &end) != 2 || display.width < 1 ||
            display.height < 1) {
            std::fprintf(stderr, "mkdemo: the window size \"%s\" is not WIDTHxHEIGHT\n", argv[2]);
            return 2;
        }
        at = 3;
    }
    if (argc != at + 1) {
        std::fprintf(stderr, "usage: mkdemo [--window WIDTHxHEIGHT] FOLDER\n");
        return 2;
    }
    std::string error;
    if (!mkdemo::WriteDemoFolder(argv[at], error, display)) {
        std::fprintf(stderr, "mkdemo: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

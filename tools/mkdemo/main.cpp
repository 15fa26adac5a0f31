// mkdemo [--window WIDTHxHEIGHT] [--effects LEVEL] [--start title] FOLDER:
// writes a complete demo game folder (see demo_folder.h); with --window its
// profiles ask for a window of that size instead of the default full-screen
// mode; with --effects their special-effects level is LEVEL (0..2, or 3 for
// no effect at all: demo_profiles.h) instead of the full 2; with --start
// title the game starts in its own order (start-up sequence, title page, new
// game: demo_title.h) instead of the default start world.
#include "tools/mkdemo/demo_folder.h"
#include "tools/mkdemo/demo_profiles.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr const char *kUsage = "usage: mkdemo [--window WIDTHxHEIGHT] [--effects LEVEL] [--start title] FOLDER\n";

} // namespace

int main(int argc, char **argv) {
    mkdemo::DemoDisplay display;
    mkdemo::DemoStart start = mkdemo::DemoStart::Default;
    int at = 1;
    for (; at + 1 < argc; at += 2) {
        if (std::strcmp(argv[at], "--window") == 0) {
            char end = 0;
            if (std::sscanf(argv[at + 1], "%dx%d%c", &display.width, &display.height, &end) != 2 ||
                display.width < 1 || display.height < 1) {
                std::fprintf(stderr, "mkdemo: the window size \"%s\" is not WIDTHxHEIGHT\n", argv[at + 1]);
                return 2;
            }
        } else if (std::strcmp(argv[at], "--effects") == 0) {
            char end = 0;
            if (std::sscanf(argv[at + 1], "%d%c", &display.effects, &end) != 1 || display.effects < 0 ||
                display.effects > mkdemo::kDemoNoEffects) {
                std::fprintf(stderr, "mkdemo: the special-effects level \"%s\" is not 0, 1, 2 or 3\n", argv[at + 1]);
                return 2;
            }
        } else if (std::strcmp(argv[at], "--start") == 0) {
            if (std::strcmp(argv[at + 1], "title") != 0) {
                std::fprintf(stderr, "mkdemo: the start \"%s\" is not \"title\"\n", argv[at + 1]);
                return 2;
            }
            start = mkdemo::DemoStart::Title;
        } else {
            break;
        }
    }
    if (argc != at + 1) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::string error;
    if (!mkdemo::WriteDemoFolder(argv[at], error, display, start)) {
        std::fprintf(stderr, "mkdemo: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

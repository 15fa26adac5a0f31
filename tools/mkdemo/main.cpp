// mkdemo [--window WIDTHxHEIGHT] [--effects LEVEL] [--start title|boss] FOLDER:
// writes a complete demo game folder (see demo_folder.h); with --window its
// profiles ask for a window of that size instead of the default full-screen
// mode; with --effects their special-effects level is LEVEL (0..2, or 3 for
// no effect at all: demo_profiles.h) instead of the full 2; with --start
// title the game starts in its own order (start-up sequence, title page, new
// game: demo_title.h) instead of the default start world; with --start boss
// it starts in the start world's boss arena (demo_boss.h). --help or -h shows
// the usage; an unknown option is refused (status 2) before anything is
// written. mkdemo --controls shows the player's controls (demo_controls.h).
#include "platform/command_words.h"
#include "tools/mkdemo/demo_controls.h"
#include "tools/mkdemo/demo_folder.h"
#include "tools/mkdemo/demo_profiles.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr const char *kUsage =
    "usage: mkdemo [--window WIDTHxHEIGHT] [--effects LEVEL] [--start title|boss] FOLDER\n"
    "       mkdemo --controls\n"
    "Writes a demo game folder into FOLDER (which must exist), or shows the player's controls.\n"
    "  --window WIDTHxHEIGHT  the profiles ask for a window of that size\n"
    "  --effects LEVEL        special-effects level 0..2, 3 for none (default 2)\n"
    "  --start title          start in the game's own order (title page, new game)\n"
    "  --start boss           start in the boss arena against the antagonist\n"
    "  -h, --help             show this usage\n";

int Misused() {
    std::fputs(kUsage, stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    mkdemo::DemoDisplay display;
    mkdemo::DemoStart start = mkdemo::DemoStart::Default;
    const char *folder = nullptr;
    for (int at = 1; at < argc; ++at) {
        const plat::CommandWord kind = plat::ClassifyCommandWord(argv[at]);
        if (kind == plat::CommandWord::Help) return plat::ShowUsage(kUsage);
        if (std::strcmp(argv[at], "--controls") == 0) {
            if (argc != 2) return Misused();
            std::fputs(mkdemo::DemoControlsText().c_str(), stdout);
            return 0;
        }
        if (kind == plat::CommandWord::Name) {
            if (folder) return Misused();
            folder = argv[at];
            continue;
        }
        const bool known = std::strcmp(argv[at], "--window") == 0 || std::strcmp(argv[at], "--effects") == 0 ||
                           std::strcmp(argv[at], "--start") == 0;
        if (!known) return plat::RefuseOption("mkdemo", argv[at]);
        if (at + 1 >= argc) return Misused();
        const char *value = argv[++at];
        if (std::strcmp(argv[at - 1], "--window") == 0) {
            char end = 0;
            if (std::sscanf(value, "%dx%d%c", &display.width, &display.height, &end) != 2 || display.width < 1 ||
                display.height < 1) {
                std::fprintf(stderr, "mkdemo: the window size \"%s\" is not WIDTHxHEIGHT\n", value);
                return 2;
            }
        } else if (std::strcmp(argv[at - 1], "--effects") == 0) {
            char end = 0;
            if (std::sscanf(value, "%d%c", &display.effects, &end) != 1 || display.effects < 0 ||
                display.effects > mkdemo::kDemoNoEffects) {
                std::fprintf(stderr, "mkdemo: the special-effects level \"%s\" is not 0, 1, 2 or 3\n", value);
                return 2;
            }
        } else if (std::strcmp(value, "title") == 0) {
            start = mkdemo::DemoStart::Title;
        } else if (std::strcmp(value, "boss") == 0) {
            start = mkdemo::DemoStart::Boss;
        } else {
            std::fprintf(stderr, "mkdemo: the start \"%s\" is not \"title\" or \"boss\"\n", value);
            return 2;
        }
    }
    if (!folder) return Misused();
    std::string error;
    if (!mkdemo::WriteDemoFolder(folder, error, display, start)) {
        std::fprintf(stderr, "mkdemo: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

/*
 * Starts SDL's video subsystem just long enough to read the first display's desktop mode and
 * distinct full-screen modes, then stops it. If it cannot start, the caller gets the default,
 * empty result.
 */
#include "platform/display_modes.h"

#include "platform/driver_allocations.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace plat {

namespace {

DisplayMode FromSdl(const SDL_DisplayMode &mode) {
    return {mode.w, mode.h, int(SDL_BITSPERPIXEL(mode.format))};
}

} // namespace

DisplayInfo QueryDisplay() {
    DisplayInfo info;
    bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    const char *forced = std::getenv("SDL_VIDEODRIVER");
    // Must come before the subsystem starts, because SDL chooses its driver then.
    if (!(forced && *forced) && !display) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    [[maybe_unused]] DriverAllocations loading;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return info;
    const char *driver = SDL_GetCurrentVideoDriver();
    info.headless = !driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        info.available = true;
        info.desktop = FromSdl(mode);
    }
    // SDL reports an error as a negative count, which skips the loop.
    for (int i = 0, n = SDL_GetNumDisplayModes(0); i < n; ++i) {
        if (SDL_GetDisplayMode(0, i, &mode) != 0) continue;
        DisplayMode found = FromSdl(mode);
        // SDL lists refresh rates separately, so 1920x1080 at 60 and 75 Hz becomes one entry.
        bool known = std::any_of(info.modes.begin(), info.modes.end(), [&](const DisplayMode &m) {
            return m.width == found.width && m.height == found.height && m.bitsPerPixel == found.bitsPerPixel;
        });
        if (!known) info.modes.push_back(found);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return info;
}

} // namespace plat

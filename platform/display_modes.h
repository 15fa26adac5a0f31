// The display as the video driver reports it: the desktop mode and the full-
// screen modes of the first display. A headless driver (offscreen, dummy) has
// no monitor, so its modes say nothing about what a full-screen window could use.
#pragma once

#include <vector>

namespace plat {

struct DisplayMode {
    int width = 0, height = 0, bitsPerPixel = 0;
};

struct DisplayInfo {
    bool available = false; // the video driver started and reported a desktop mode
    bool headless = false;
    DisplayMode desktop;
    std::vector<DisplayMode> modes; // as the driver lists them, duplicates removed
};

DisplayInfo QueryDisplay();

} // namespace plat

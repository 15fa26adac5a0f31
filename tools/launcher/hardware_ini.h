// "Hardware.INI", the game's view of the machine's display, written by the
// launcher before it starts the game when the game folder has none, or has one
// that lists no display mode the game can use.
//
// The facts come from the platform layer: the display modes the video driver
// lists (a mode counts for the 16-bit adapter format at 16 bits per pixel and
// for the 32-bit one at 24 or 32), and the formats and caps of the Direct3D
// adapter over OpenGL. A window can take any size up to the desktop's, so
// the common sizes up to the desktop size follow the driver's modes (a
// headless driver, which has no monitor, lists only those). Without OpenGL only the modes are written; the game
// then reads no formats and no capability switches.
#pragma once

#include "platform/display_modes.h"

#include <string>
#include <vector>

struct HardwareMode {
    int width, height, depth; // depth 16 or 32
};

struct HardwareFacts {
    std::vector<HardwareMode> modes;
    bool adapterKnown = false; // OpenGL answered: the sections below are filled
    // Per adapter format (index 0 16-bit, 1 32-bit): the format names found usable.
    std::vector<std::string> textureFormats[2], renderTargets[2], bufferDepths[2];
    std::vector<std::pair<std::string, int>> caps; // "CAPS" keys and values
};

// The modes written for a display: the driver's own (none headless), then
// the common sizes up to the desktop size, then the desktop size.
std::vector<HardwareMode> HardwareModesOf(const plat::DisplayInfo &display);
// What this machine offers, asked of the platform layer.
HardwareFacts ProbeHardware();
// Writes the facts as the INI file PATH (replacing it); false when it cannot be written.
bool WriteHardwareIni(const std::string &path, const HardwareFacts &facts);
// True when the INI file PATH lists a display mode the game can use full
// screen (hwini::UsableModes); an empty or broken file lists none.
bool ListsUsableMode(const std::string &path);
// Probes and writes GAME_DIR/Hardware.INI unless it exists and lists a
// usable mode (a damaged one would end every start with error 1001); says
// what it did on standard error.
void EnsureHardwareIni(const std::string &gameDir);

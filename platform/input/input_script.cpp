// Test hook: a script of timed input events, read from the file named by
// VANTOR_INPUT_SCRIPT (off when unset). Each line is "<frame> <event> [args]":
//   keydown NAME | keyup NAME      NAME is SDL's scancode name ("Space", "Left Shift")
//   buttondown N | buttonup N      SDL's button number (1 left, 2 middle, 3 right)
//   motion DX DY | wheel N | focuslost | focusgained
// Frames count the calls of InputSystem::BeginFrame from 0. The events of a frame
// are handed to the devices as SDL events when that frame begins; a key's
// release also reaches the window as a real one does (typed text), and the
// Shift keys set SDL's modifier state as real ones do. Blank lines and
// lines starting with '#' are skipped; a malformed line is reported and skipped.
#include "platform/input/input_system.h"

#include "platform/debug_output.h"
#include "platform/input/input_events.h"
#include "platform/window.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace plat {
namespace {

struct ScriptedEvent {
    uint32_t frame;
    SDL_Event event;
};

bool ParseEvent(const std::string &kind, std::istringstream &args, SDL_Event &event) {
    event = {};
    if (kind == "keydown" || kind == "keyup") {
        std::string name;
        std::getline(args >> std::ws, name);
        SDL_Scancode scancode = SDL_GetScancodeFromName(name.c_str());
        if (scancode == SDL_SCANCODE_UNKNOWN) return false;
        event.type = kind == "keydown" ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = kind == "keydown" ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = scancode;
        event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
        return true;
    }
    if (kind == "buttondown" || kind == "buttonup") {
        int button = 0;
        if (!(args >> button) || button < 1 || button > 255) return false;
        event.type = kind == "buttondown" ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = static_cast<Uint8>(button);
        event.button.state = kind == "buttondown" ? SDL_PRESSED : SDL_RELEASED;
        return true;
    }
    if (kind == "motion") {
        event.type = SDL_MOUSEMOTION;
        return static_cast<bool>(args >> event.motion.xrel >> event.motion.yrel);
    }
    if (kind == "wheel") {
        event.type = SDL_MOUSEWHEEL;
        return static_cast<bool>(args >> event.wheel.y);
    }
    if (kind == "focuslost" || kind == "focusgained") {
        event.type = SDL_WINDOWEVENT;
        event.window.event = kind == "focuslost" ? SDL_WINDOWEVENT_FOCUS_LOST : SDL_WINDOWEVENT_FOCUS_GAINED;
        return true;
    }
    return false;
}

void KeepModifiers(const SDL_Event &event) {
    SDL_Keymod bit = KMOD_NONE;
    if (event.key.keysym.scancode == SDL_SCANCODE_LSHIFT) bit = KMOD_LSHIFT;
    if (event.key.keysym.scancode == SDL_SCANCODE_RSHIFT) bit = KMOD_RSHIFT;
    if (bit == KMOD_NONE) return;
    const int mods = event.type == SDL_KEYDOWN ? SDL_GetModState() | bit : SDL_GetModState() & ~bit;
    SDL_SetModState(SDL_Keymod(mods));
}

std::vector<ScriptedEvent> LoadScript(const char *path) {
    std::vector<ScriptedEvent> script;
    std::ifstream file(path);
    if (!file) {
        DebugOutput(("input script: cannot open " + std::string(path) + "\n").c_str());
        return script;
    }
    std::string line;
    for (int number = 1; std::getline(file, line); ++number) {
        std::istringstream fields(line);
        std::string kind;
        ScriptedEvent entry{};
        if (!(fields >> std::ws) || fields.peek() == '#' || fields.peek() == EOF) continue;
        if (fields >> entry.frame >> kind && ParseEvent(kind, fields, entry.event))
            script.push_back(entry);
        else
            DebugOutput(("input script: line " + std::to_string(number) + " skipped: " + line + "\n").c_str());
    }
    return script;
}

const std::vector<ScriptedEvent> &Script() {
    static const std::vector<ScriptedEvent> script = [] {
        const char *path = std::getenv("VANTOR_INPUT_SCRIPT");
        return path && *path ? LoadScript(path) : std::vector<ScriptedEvent>{};
    }();
    return script;
}

} // namespace

void InputSystem::BeginFrame() {
    for (const ScriptedEvent &entry : Script()) {
        if (entry.frame != m_frame) continue;
        HandleInputEvent(entry.event);
        if (entry.event.type == SDL_KEYDOWN || entry.event.type == SDL_KEYUP) KeepModifiers(entry.event);
        DeliverScriptedKey(entry.event);
    }
    ++m_frame;
}

} // namespace plat

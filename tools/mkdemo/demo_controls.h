// The demo player's controls as the game binds them by default, for
// scripts/run-demo to show at start: one line for each action the demo
// plays with, its name the one the controls page shows (the "Actions"
// texts), its keys and buttons the default binding table's, named as the
// game names them (keys by the keyboard's names, mouse buttons by the
// "KeysLong" texts); then the look stick, which the mouse drives, and the
// screenshot key, which no binding moves.
#pragma once

#include <span>
#include <string>

#include "app/input/input_defaults.h"

namespace mkdemo {

// The controls under the bindings given (keyboard codes and mouse codes);
// the game's own tables by default.
std::string DemoControlsText(std::span<const InputDefaultBinding> keys = kInputKeyboardDefaults,
                             std::span<const InputDefaultBinding> mouse = kInputMouseDefaults);

} // namespace mkdemo

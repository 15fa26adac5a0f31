// The keyboard's key-code space: DirectInput key codes (0..255), the codes that
// profiles store and the bindings name. SDL scancodes are translated through one
// explicit table; key names are SDL's names for the key the code stands for.
#pragma once

#include <cstdint>
#include <string>

namespace plat {

constexpr int kDikCount = 256;

// The code of an SDL scancode; 0 when the table has none.
uint8_t DikFromScancode(int scancode);
// The SDL scancode of a code; 0 (SDL's unknown scancode) when the table has none.
int ScancodeFromDik(uint8_t code);
// SDL's name for the key in the current layout; empty for codes without a key.
std::string DikKeyName(uint8_t code);

} // namespace plat

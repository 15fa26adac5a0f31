// What the game's error codes in "QORError.DAT" mean.
#pragma once

#include <cstdint>

const char *LauncherErrorText(int32_t code);

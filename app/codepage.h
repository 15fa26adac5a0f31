// The single-byte Western code page (Windows-1252) in which the game's data
// stores its texts: local-settings texts, key names and profile folder names.
// Bytes stay in that code page inside the game; these conversions run only
// where a text leaves for the host (UTF-8 paths and UTF-16 wide texts).
#pragma once

#include <string>

std::u16string CP1252_ToUtf16(const std::string &bytes);
std::string CP1252_ToUtf8(const std::string &bytes);
// A host (UTF-8) text as UTF-16; false for bytes that are not UTF-8 of the basic plane.
bool UTF8_ToUtf16(const std::string &text, std::u16string &wide);
// One byte per character; false when a character has no byte in the code page.
bool CP1252_FromUtf16(const std::u16string &text, std::string &bytes);

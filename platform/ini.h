// Private-profile INI files, with the behaviour of the Windows functions that
// the game's settings code relies on:
// - sections "[name]" and lines "key=value"; names match without regard to
//   case and around them blanks are ignored; lines starting with ';' are
//   comments; the first matching section and key win;
// - a value loses its surrounding blanks and one pair of matching quotes;
// - a missing key gives the default (null means ""), without trailing blanks;
// - results are cut to the buffer (size - 1 characters and a terminating 0)
//   and the count copied is returned;
// - a null section lists the section names, a null key the keys of a section,
//   each name 0-terminated and the list ended by one more 0; a list that does
//   not fit is cut and the answer is size - 2;
// - writing creates the file and the section when missing, replaces a value
//   in place and keeps every other line; a null key deletes the section, a
//   null value deletes the key. Lines are written with CR LF.
// File names are game names (see platform/files.h). One lock serialises every
// call, so threads can share files.
#pragma once

#include <cstdint>

namespace plat {

uint32_t GetPrivateProfileString(const char *section, const char *key, const char *defaultValue, char *out,
                                 uint32_t size, const char *file);
// The leading decimal number of the value (optional sign); 0 when the value has
// no digits; the default when the key is missing.
int GetPrivateProfileInt(const char *section, const char *key, int defaultValue, const char *file);
bool WritePrivateProfileString(const char *section, const char *key, const char *value, const char *file);

} // namespace plat

// Small text routines of the base library.
#pragma once

#include <cstdarg>
#include <cstddef>

// Copies source to destination through the lower-case table until the source's
// zero or until capacity characters are written; the zero is written only when
// room is left. Returns the number of source characters consumed. The table
// lowers A-Z and the Latin-1 capitals 0xC0-0xDE except 0xD7.
size_t Str_LowerCopy(char *destination, const char *source, size_t capacity);

// Formats into buffer; returns the characters written, or size when the text
// did not fit (it is then cut and terminated).
int Str_Printf(char *buffer, size_t size, const char *format, ...) __attribute__((format(printf, 3, 4)));
int Str_VPrintf(char *buffer, size_t size, const char *format, va_list args);

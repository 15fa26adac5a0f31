/*
 * Lower-cases and formats text into caller buffers without writing past the given size.
 */
#include "base/text.h"

#include <cstdio>

namespace {

unsigned char Lower(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c + 0x20;
    // 0xD7 is the multiplication sign, which has no lower case; 0xC9 becomes 0xE9.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    return c;
}

} // namespace

size_t Str_LowerCopy(char *destination, const char *source, size_t capacity) {
    size_t n = 0;
    while (n < capacity && source[n]) {
        destination[n] = static_cast<char>(Lower(static_cast<unsigned char>(source[n])));
        ++n;
    }
    if (n < capacity) destination[n] = 0;
    return n;
}

int Str_VPrintf(char *buffer, size_t size, const char *format, va_list args) {
    if (!size) return 0;
    int n = std::vsnprintf(buffer, size, format, args);
    if (n < 0) {
        buffer[0] = 0;
        return 0;
    }
    // vsnprintf returns the full length: 10 characters for a size of 8 give 8, though only 7 and
    // the zero were stored.
    return static_cast<size_t>(n) >= size ? static_cast<int>(size) : n;
}

int Str_Printf(char *buffer, size_t size, const char *format, ...) {
    va_list args;
    va_start(args, format);
    int n = Str_VPrintf(buffer, size, format, args);
    va_end(args);
    return n;
}

/*
 * Compares, copies and converts path text without depending on the locale. The copying helpers
 * always terminate what they write, and Path_NativeToVirtual reports a result that does not fit
 * through Path_Copy.
 */
#include "base/file/path.h"

#include <cstring>
#include <string>

namespace zyl {

int Path_Compare(const char *a, const char *b, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        // Signed order puts bytes from 0x80 up before ASCII: 0xC3 is -61, below 'a' at 97.
        // Path_CompareNoCase compares unsigned and puts them after, so one sorted table must not
        // mix the two.
        signed char ca = static_cast<signed char>(a[i]);
        signed char cb = static_cast<signed char>(b[i]);
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
    return 0;
}

char Path_LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

int Path_CompareNoCase(const char *a, const char *b) {
    for (;; ++a, ++b) {
        unsigned char ca = static_cast<unsigned char>(Path_LowerAscii(*a));
        unsigned char cb = static_cast<unsigned char>(Path_LowerAscii(*b));
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
}

bool Path_Copy(char *destination, const char *source, size_t capacity) {
    size_t length = std::strlen(source);
    if (length + 1 > capacity) {
        if (capacity) destination[0] = 0;
        return false;
    }
    std::memcpy(destination, source, length + 1);
    return true;
}

void Path_CopyCut(char *destination, const char *source, size_t capacity) {
    // Capacity must be at least 1, or the subtraction wraps around.
    size_t length = strnlen(source, capacity - 1);
    std::memcpy(destination, source, length);
    destination[length] = 0;
}

void Path_ToSlashes(char *path) {
    for (; *path; ++path)
        if (*path == '\\') *path = '/';
}

bool Path_NativeToVirtual(const char *native, char *buffer, size_t size) {
    std::string result;
    bool keepCase = false;
    if (native[0] && native[1] == ':') {
        result = "/";
        result += Path_LowerAscii(native[0]);
        native += 2;
    } else if (native[0] == '/') {
        result = "/z";
        keepCase = true;
    }
    for (; *native; ++native) {
        char c = *native == '\\' ? '/' : *native;
        result += keepCase ? c : Path_LowerAscii(c);
    }
    // When the result does not fit, the buffer is left empty rather than cut.
    return Path_Copy(buffer, result.c_str(), size);
}

} // namespace zyl

/*
 * Compares, lowers, copies and parses C strings byte by byte, folding ASCII letters only, so
 * results do not depend on the locale.
 */
#include "sound/library/SNDerror.h"
#include "sound/library/SNDthread.h"

namespace {

int Fold(char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

} // namespace

int32_t SND_fn_lStriCmp(const char *a, const char *b) {
    for (;; ++a, ++b) {
        int ca = Fold(*a), cb = Fold(*b);
        // Bytes are compared as signed, so those from 0x80 up sort before ASCII whether or not the
        // platform's char is signed.
        if (ca != cb) return int32_t(static_cast<signed char>(ca)) - int32_t(static_cast<signed char>(cb));
        if (!ca) return 0;
    }
}

char *SND_fn_lStrLwr(char *text) {
    for (char *c = text; *c; ++c) *c = char(Fold(*c));
    return text;
}

void SND_fn_vStrncpy(char *destination, const char *source, uint32_t n) {
    if (n == 0) return;
    uint32_t i = 0;
    for (; i + 1 < n && source[i]; ++i) destination[i] = source[i];
    destination[i] = 0;
    if (i + 1 == n && source[i]) SND_fn_vDisplayErrorEx(8, "Could not copy entirely source into destination string.", 3);
}

int32_t SND_fn_lAtoiSnd(const char *text) {
    bool negative = *text == '-';
    if (negative) ++text;
    uint32_t value = 0;
    // Unsigned arithmetic makes overlong numbers wrap instead of overflowing a signed value.
    for (; *text >= '0' && *text <= '9'; ++text) value = value * 10 + uint32_t(*text - '0');
    return int32_t(negative ? 0u - value : value);
}

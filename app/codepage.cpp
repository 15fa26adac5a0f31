/*
 * Converts text between the single-byte code page, UTF-16 and UTF-8. The conversions from the code
 * page send each byte through CodePoint and cannot fail, while the way back searches the same
 * table and reports a character without a byte. The two functions that can fail clear their output
 * first and leave in it what was converted before the failure.
 */
#include "app/codepage.h"

#include <cstdint>

namespace {

// The code points of the bytes 0x80..0x9F; 0 marks the five bytes the code page leaves undefined.
constexpr char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Undefined bytes map to the replacement character.
char16_t CodePoint(unsigned char byte) {
    // Outside 0x80..0x9F the byte value is already the code point.
    if (byte < 0x80 || byte >= 0xA0) return byte;
    return kHigh[byte - 0x80] ? kHigh[byte - 0x80] : u'\uFFFD';
}

} // namespace

std::u16string CP1252_ToUtf16(const std::string &bytes) {
    std::u16string text;
    for (unsigned char byte : bytes) text += CodePoint(byte);
    return text;
}

std::string CP1252_ToUtf8(const std::string &bytes) {
    std::string text;
    for (unsigned char byte : bytes) {
        char16_t c = CodePoint(byte);
        if (c < 0x80) {
            text += char(c);
        } else if (c < 0x800) {
            // Two-byte form: 0xE9 gives 0xC3 0xA9.
            text += char(0xC0 | (c >> 6));
            text += char(0x80 | (c & 0x3F));
        } else {
            // Three-byte form: byte 0x80 becomes U+20AC and gives 0xE2 0x82 0xAC.
            text += char(0xE0 | (c >> 12));
            text += char(0x80 | ((c >> 6) & 0x3F));
            text += char(0x80 | (c & 0x3F));
        }
    }
    return text;
}

bool CP1252_FromUtf16(const std::u16string &text, std::string &bytes) {
    bytes.clear();
    for (char16_t c : text) {
        int byte = -1;
        // Code 0 is taken here, so it never matches the table's 0 entries.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) byte = c;
        for (int i = 0; i < 32 && byte < 0; ++i)
            if (kHigh[i] == c) byte = 0x80 + i;
        if (byte < 0) return false;
        bytes += char(byte);
    }
    return true;
}

bool UTF8_ToUtf16(const std::string &text, std::u16string &wide) {
    wide.clear();
    for (size_t i = 0; i < text.size();) {
        unsigned char lead = text[i];
        int extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : -1;
        // The last continuation byte must lie inside the text: a lone 0xC3 gives 0 + 1 >= 1 and
        // fails. Four-byte leads have extra -1 and fail too.
        if (extra < 0 || i + extra >= text.size() + (extra ? 0 : 1)) return false;
        uint32_t c = extra == 0 ? lead : extra == 1 ? lead & 0x1F : lead & 0x0F;
        for (int k = 1; k <= extra; ++k) {
            unsigned char next = text[i + k];
            if ((next & 0xC0) != 0x80) return false;
            c = (c << 6) | (next & 0x3F);
        }
        // Rejects overlong forms, such as 0xC0 0x80 for 0, and surrogates.
        if ((extra == 1 && c < 0x80) || (extra == 2 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF)))) return false;
        wide += char16_t(c);
        i += extra + 1;
    }
    return true;
}

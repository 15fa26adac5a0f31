// The text markup: a C string into letters (TextObj_ParseString) and the
// number of letters it may need (TextObj_CountLetters). Escapes never read
// past the string's end.
#include <cstring>

#include "graphics/display_links.h"
#include "graphics/text/text_object.h"

namespace {

constexpr uint8_t kBoxGlyph = 0xF7;

// Answers an empty string when the link is not set or gives no name, so callers can take its
// length or walk it without a null test.
const char *KeyName(char letter) {
    const char *name = GFX_gst_AppLinks.pfnpsz_KeyPromptText ? GFX_gst_AppLinks.pfnpsz_KeyPromptText(letter) : nullptr;
    return name ? name : "";
}

// The text \d<digit> inserts: slot <digit>, the movement keys for 2, nothing
// for a digit beyond the slots or another character.
const char *SlotText(char digit) {
    // The digit 2 is taken before the slots are looked at, so \d2 inserts the movement keys
    // whatever slot 2 holds. Digits 8 and 9 reach TextObj_GetSlot, which refuses them, and insert
    // nothing.
    if (digit == '2') return KeyName('M');
    const char *slot = digit >= '0' && digit <= '9' ? TextObj_GetSlot(digit - '0') : nullptr;
    return slot ? slot : "";
}

// The body of a numeric escape from `at` up to the next backslash (which
// belongs to the escape) or the end: the index after it.
size_t EscapeEnd(const char *s, size_t at, size_t length) {
    while (at < length && s[at] != '\\') ++at;
    // In \m3\A the body starts at index 2 and the closing backslash is at 3, so the answer is 4,
    // the index of the A. An unclosed body runs to the string's end.
    return at < length ? at + 1 : at;
}

// Stops at the first character that is not a digit, and a body without digits gives 0. Large
// numbers wrap in 32 bits; the callers keep just the low bits they need.
uint32_t Decimal(const char *s, size_t at, size_t end) {
    uint32_t value = 0;
    while (at < end && s[at] >= '0' && s[at] <= '9') value = value * 10 + uint32_t(s[at++] - '0');
    return value;
}

// Takes digits of either case and stops at any other character. Each digit shifts the value by
// four bits, so with more than eight digits the last eight remain.
uint32_t Hex(const char *s, size_t at, size_t end) {
    uint32_t value = 0;
    for (; at < end; ++at) {
        const char c = s[at];
        if (c >= '0' && c <= '9') value = value * 16 + uint32_t(c - '0');
        else if (c >= 'a' && c <= 'f') value = value * 16 + uint32_t(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') value = value * 16 + uint32_t(c - 'A' + 10);
        else break;
    }
    return value;
}

// Reads an unsigned decimal number. A weight of 0 means the dot has not been met: 0.25 gives 0,
// then the dot sets the weight to 0.1, then 0.1 * 2 and 0.01 * 5 are added. A sign or a second dot
// ends the number, so a body starting with a minus gives 0.
float Fraction(const char *s, size_t at, size_t end) {
    float value = 0.0f, weight = 0.0f;
    for (; at < end; ++at) {
        const char c = s[at];
        if (c == '.' && weight == 0.0f) {
            weight = 0.1f;
        } else if (c >= '0' && c <= '9') {
            if (weight == 0.0f) {
                value = value * 10.0f + float(c - '0');
            } else {
                value += weight * float(c - '0');
                weight *= 0.1f;
            }
        } else {
            break;
        }
    }
    return value;
}

// The writing state of one parse. Position, size, colour and font stay in force until another
// escape changes them, while `pending` is used up by the next letter or insertion.
struct Parser {
    TextObj_tdst_Data *text;
    int first, maximum, written = 0;
    uint32_t pending = 0; // per-letter flags of the next letter
    // Set by \x and not by \y; from then on each letter written carries the positioned flag.
    bool positioned = false;
    // A line break that had no letter to mark and waits for the next letter to be written as a
    // space.
    bool pendingSpace = false;
    float x = 0.0f, y = 0.0f, w, h;
    uint32_t colour, font = 0;

    bool Full() const { return written >= maximum; }
    // Looks at letters of this parse alone: when parsing starts in the middle of the array, the
    // letter before `first` is not marked by a leading newline.
    TextObj_tdst_Letter *Previous() { return written ? &text->dst_Letter[first + written - 1] : nullptr; }

    // The one place that stores letters, so the test for a full range here bounds all of them;
    // what does not fit is dropped silently.
    void Write(uint8_t code, uint32_t flags) {
        if (Full()) return;
        TextObj_tdst_Letter &letter = text->dst_Letter[first + written++];
        letter.ul_Flags = flags | (positioned ? TextObj_C_Positioned : 0) | code | (font << TextObj_C_FontShift);
        // Fractions of the reference size are cut to whole units: a width of 0.05 on a reference
        // of 640 is 32.
        letter.w_X = int16_t(int(float(text->uw_RefWidth) * x));
        letter.w_Y = int16_t(int(float(text->uw_RefHeight) * y));
        letter.w_W = int16_t(int(float(text->uw_RefWidth) * w));
        letter.w_H = int16_t(int(float(text->uw_RefHeight) * h));
        letter.ul_Color = colour;
    }
    void WriteSpaceIfPending() {
        if (!pendingSpace) return;
        pendingSpace = false;
        Write(' ', TextObj_C_LineBreak);
    }
    // A letter of the string; the per-letter flags go with it.
    void Letter(uint8_t code) {
        WriteSpaceIfPending();
        Write(code, pending);
        pending = 0;
    }
    // The inserted characters are written as they are, so a backslash in a slot starts no escape.
    // They all share the pending flags, which are used up even by an empty insertion.
    void Insert(const char *inserted) {
        WriteSpaceIfPending();
        for (; *inserted && !Full(); ++inserted) Write(uint8_t(*inserted), pending);
        pending = 0;
    }
    // A break normally becomes a flag on the letter before it and takes no letter of its own. If
    // there is no such letter, or it already ends a line, a space carries the break: at once for
    // the \n escape, before the next letter for a newline character. In A, newline, newline, B the
    // first newline marks A and the second puts a flagged space before B. A space still waiting
    // when the string ends is not written.
    void LineBreak(bool atOnce) {
        TextObj_tdst_Letter *previous = Previous();
        if (previous && !(previous->ul_Flags & TextObj_C_LineBreak) && !pendingSpace) {
            previous->ul_Flags |= TextObj_C_LineBreak;
        } else if (atOnce) {
            // The space written here also stands for the one that was waiting, so the two do not
            // add up.
            pendingSpace = false;
            Write(' ', TextObj_C_LineBreak);
        } else {
            pendingSpace = true;
        }
    }
};

} // namespace

// Walks the string once, turning characters into letters and escapes into parser state. It writes
// to the letter array alone: the string records, with their first letter and count, are left to
// the caller.
int TextObj_ParseString(TextObj_tdst_Data *text, int first, const char *s, int maximum, float widthFactor,
                        float heightFactor, uint32_t colour) {
    if (!text || !s || first < 0 || first >= text->l_LetterCapacity) return 0;
    // Keeps the writes inside the letter array whatever the caller asks for. A maximum of 0 or
    // less makes the parser full from the start, and nothing is written.
    if (maximum > text->l_LetterCapacity - first) maximum = text->l_LetterCapacity - first;
    Parser p{.text = text, .first = first, .maximum = maximum, .w = widthFactor, .h = heightFactor, .colour = colour};
    const size_t length = std::strlen(s);
    size_t i = 0;
    while (i < length && !p.Full()) {
        const char c = s[i];
        if (c == '\r') {
            ++i;
        } else if (c == '\n') {
            p.LineBreak(false);
            ++i;
        } else if (c != '\\') {
            p.Letter(uint8_t(c));
            ++i;
        } else if (i + 1 >= length) {
            ++i; // a lone backslash at the end is dropped
        } else {
            const char kind = s[i + 1];
            const size_t body = i + 2;
            const size_t end = EscapeEnd(s, body, length);
            switch (kind) {
            case 'n':
                p.LineBreak(true);
                i = body;
                break;
            case '-':
                p.pending |= TextObj_C_LeftOfLine;
                i = body;
                break;
            case 'm':
                p.pending |= (Decimal(s, body, end) & 15) << TextObj_C_GroupShift;
                i = end;
                break;
            case 'P':
                p.font = Decimal(s, body, end) & 255;
                i = end;
                break;
            case 'a':
                p.Letter(uint8_t(Decimal(s, body, end)));
                i = end;
                break;
            case 'c':
                p.colour = Hex(s, body, end);
                i = end;
                break;
            case 'x':
                p.x = Fraction(s, body, end);
                p.positioned = true;
                i = end;
                break;
            case 'y':
                p.y = Fraction(s, body, end);
                i = end;
                break;
            case 'w':
                p.w = Fraction(s, body, end);
                i = end;
                break;
            case 'h':
                p.h = Fraction(s, body, end);
                i = end;
                break;
            case 'd':
                if (body < length) p.Insert(SlotText(s[body]));
                i = body < length ? body + 1 : length;
                break;
            case 'p':
                // \p<digit><letter>: the key name of the action the letter names.
                if (body + 1 < length) p.Insert(KeyName(s[body + 1]));
                i = body + 2 < length ? body + 2 : length;
                break;
            case 'u': {
                p.Letter(kBoxGlyph);
                if (body >= length) {
                    i = length;
                    break;
                }
                const uint8_t skip = uint8_t(s[body]);
                i = body + 1 + (skip & 1) + ((skip >> 1) & 1);
                if (i > length) i = length;
                break;
            }
            default:
                // The character after it is read again as ordinary text, so \q gives the letter q.
                // After a doubled backslash the second one starts an escape of its own.
                ++i; // the backslash alone is dropped
                break;
            }
        }
    }
    return p.written;
}

// Walks the markup as the parser does but writes nothing, so room can be made before parsing.
// Slots and key names are read here and again in the parse, so they must not change between the
// two calls.
int TextObj_CountLetters(const char *s) {
    if (!s) return 0;
    const size_t length = std::strlen(s);
    int count = 0;
    char previous = 0;
    for (size_t i = 0; i < length;) {
        const char c = s[i];
        if (c == '\r') {
            // `previous` is left alone, so newlines separated by a carriage return still count as
            // following one another.
            ++i;
            continue;
        }
        if (c == '\n') {
            // A newline needs a space letter only where it cannot mark the letter before it.
            if (previous == '\n' || count == 0) ++count;
        } else if (c != '\\' || i + 1 >= length) {
            if (c != '\\') ++count;
        } else {
            const char kind = s[i + 1];
            const size_t body = i + 2;
            switch (kind) {
            // Counts a letter even where the parser will just flag the one before: A\nB counts 3
            // and is written as 2 letters. Callers give back the difference after parsing.
            case 'n': ++count; i = body; break;
            case 'a': ++count; i = EscapeEnd(s, body, length); break;
            case 'u': ++count; i = body; break;
            case 'd':
                if (body < length) count += int(std::strlen(SlotText(s[body])));
                i = body < length ? body + 1 : length;
                break;
            case 'p':
                if (body + 1 < length) count += int(std::strlen(KeyName(s[body + 1])));
                i = body + 1 < length ? body + 1 : length; // the letter counts as a plain one
                break;
            case 'm': case 'P': case 'c': case 'x': case 'y': case 'w': case 'h': i = EscapeEnd(s, body, length); break;
            case '-': i = body; break;
            default: ++i; break;
            }
            previous = kind;
            continue;
        }
        previous = c;
        ++i;
    }
    return count;
}

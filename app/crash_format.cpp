// The crash report's text forms: the printf subset, grouped numbers, dates.
#include "app/crash_report.h"
#include "platform/crash.h"

namespace {

// Bounded output that keeps one byte back for the terminator. Characters that do not fit are
// dropped without notice, and with size 0 nothing is stored.
struct Out {
    char *buffer;
    size_t size, length = 0;
    void Put(char c) {
        if (length + 1 < size) buffer[length++] = c;
    }
};

struct Spec {
    bool left = false, zero = false;
    int width = 0;
};

// Width is a minimum: longer text is written whole. Left alignment overrides zero fill, since
// zeros after a number would change its value.
void PutPadded(Out &out, const Spec &spec, const char *text, size_t length) {
    size_t pad = spec.width > 0 && size_t(spec.width) > length ? size_t(spec.width) - length : 0;
    char fill = spec.zero && !spec.left ? '0' : ' ';
    if (!spec.left)
        for (size_t i = 0; i < pad; ++i) out.Put(fill);
    for (size_t i = 0; i < length; ++i) out.Put(text[i]);
    if (spec.left)
        for (size_t i = 0; i < pad; ++i) out.Put(' ');
}

// Digits of VALUE in BASE, written backwards from the end of DIGITS; answers the first.
char *Digits(uint64_t value, unsigned base, bool upper, char *end) {
    const char *alphabet = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char *p = end;
    // The body runs at least once, so 0 gives the digit "0".
    do {
        *--p = alphabet[value % base];
        value /= base;
    } while (value);
    return p;
}

// With zero fill the sign must come before the zeros: -5 in width 3 puts '-', then pads "5" to
// width 2, giving "-05". With spaces the sign joins the digits first, giving " -5".
void PutNumber(Out &out, const Spec &spec, uint64_t magnitude, bool negative, unsigned base, bool upper) {
    // Room for the 20 decimal digits of the largest 64-bit value and a sign.
    char digits[24];
    char *end = digits + sizeof digits;
    char *first = Digits(magnitude, base, upper, end);
    if (negative) {
        if (spec.zero && !spec.left) {
            out.Put('-');
            Spec rest = spec;
            rest.width = spec.width > 0 ? spec.width - 1 : 0;
            PutPadded(out, rest, first, size_t(end - first));
            return;
        }
        *--first = '-';
    }
    PutPadded(out, spec, first, size_t(end - first));
}

size_t StringLength(const char *text) {
    size_t n = 0;
    while (text[n]) ++n;
    return n;
}

} // namespace

// Handles s, c, d, u, x, X and %% with the flags '-' and '0', a width and 'l'; there is no
// precision. Answers the characters stored, not the length the full text would have had as
// snprintf does.
size_t CRASH_FormatV(char *buffer, size_t size, const char *format, va_list args) {
    Out out{buffer, size};
    for (const char *p = format; *p; ++p) {
        if (*p != '%') {
            out.Put(*p);
            continue;
        }
        ++p;
        Spec spec;
        // Flags are read before the width, so in "%02d" the 0 is a flag and the 2 the width.
        for (;; ++p) {
            if (*p == '-') spec.left = true;
            else if (*p == '0') spec.zero = true;
            else break;
        }
        for (; *p >= '0' && *p <= '9'; ++p) spec.width = spec.width * 10 + (*p - '0');
        int longs = 0;
        for (; *p == 'l'; ++p) ++longs;
        switch (*p) {
        case 's': {
            const char *text = va_arg(args, const char *);
            if (!text) text = "(null)";
            PutPadded(out, spec, text, StringLength(text));
            break;
        }
        case 'c': {
            char c = char(va_arg(args, int));
            PutPadded(out, spec, &c, 1);
            break;
        }
        case 'd': {
            int64_t value = longs ? va_arg(args, long long) : va_arg(args, int);
            // Negating as unsigned keeps the smallest int64_t from overflowing.
            uint64_t magnitude = value < 0 ? 0 - uint64_t(value) : uint64_t(value);
            PutNumber(out, spec, magnitude, value < 0, 10, false);
            break;
        }
        case 'u':
        case 'x':
        case 'X': {
            uint64_t value = longs ? va_arg(args, unsigned long long) : va_arg(args, unsigned);
            PutNumber(out, spec, value, false, *p == 'u' ? 10 : 16, *p == 'X');
            break;
        }
        case '%': out.Put('%'); break;
        // The format ended after '%': stepping back lets the loop's increment land on the
        // terminator and stop there.
        case 0: --p; break;
        // An unknown letter is printed as it is and takes no argument, so the arguments after it
        // would be read by the wrong conversions.
        default: out.Put(*p); break;
        }
    }
    if (size) buffer[out.length] = 0;
    return out.length;
}

size_t CRASH_Format(char *buffer, size_t size, const char *format, ...) {
    va_list args;
    va_start(args, format);
    size_t length = CRASH_FormatV(buffer, size, format, args);
    va_end(args);
    return length;
}

void CRASH_FormatNumber(int64_t number, char *buffer, size_t size) {
    if (!size) return;
    buffer[0] = 0;
    // The longest result, 19 digits with 6 commas, a sign and the terminator, takes 27 bytes.
    char grouped[32];
    char *end = grouped + sizeof grouped;
    char *p = end;
    *--p = 0;
    uint64_t magnitude = number < 0 ? 0 - uint64_t(number) : uint64_t(number);
    int count = 0;
    do {
        // Digits are written from the right, with a comma before each further group of three:
        // 1234567 becomes "1,234,567". Testing count first avoids a comma after the last digit.
        if (count && count % 3 == 0) *--p = ',';
        *--p = char('0' + magnitude % 10);
        magnitude /= 10;
        ++count;
    } while (magnitude);
    if (number < 0) *--p = '-';
    CRASH_Format(buffer, size, "%s", p);
}

// Month comes before day, and the year is not padded.
void CRASH_FormatDate(const plat::CrashTime &time, char *buffer, size_t size) {
    CRASH_Format(buffer, size, "%02d/%02d/%d %02d:%02d:%02d", time.month, time.day, time.year, time.hour, time.minute,
                 time.second);
}

void CRASH_FormatCTime(const plat::CrashTime &time, char *buffer, size_t size) {
    static const char *const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char *const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const char *day = time.weekday >= 0 && time.weekday < 7 ? kDays[time.weekday] : "???";
    const char *month = time.month >= 1 && time.month <= 12 ? kMonths[time.month - 1] : "???";
    CRASH_Format(buffer, size, "%s %s %2d %02d:%02d:%02d %d\n", day, month, time.day, time.hour, time.minute,
                 time.second, time.year);
}

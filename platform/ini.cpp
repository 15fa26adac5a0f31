/*
 * Reads and changes INI settings by loading the file afresh into a vector of lines, with nothing
 * kept between calls. The public functions take the lock, then find the section header and the key
 * line by index, where -1 means not found. Reads parse the found line and hand back a copy of its
 * value; writes edit the vector and put the whole file back. Lines are kept untrimmed, so comments
 * and unusual lines survive a change made elsewhere in the file.
 */
#include "platform/ini.h"

#include "platform/files.h"

#include <cctype>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <strings.h>
#include <vector>

namespace plat {
namespace {

// A change holds this from its read to its write, so two threads setting different keys can't undo
// each other. It isn't recursive: code holding it must not call the public functions.
std::mutex g_iniLock;

std::string Trim(const std::string &text) {
    size_t first = 0, last = text.size();
    while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
    return text.substr(first, last - first);
}

std::vector<std::string> ReadLines(const char *file) {
    std::vector<std::string> lines;
    // Binary mode leaves line ends alone, so the CR is dropped by hand below and LF and CR LF
    // files read alike. A file that can't be opened gives no lines.
    std::ifstream in(ResolveGamePath(file), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

bool IsComment(const std::string &trimmed) { return !trimmed.empty() && trimmed[0] == ';'; }

// The section name of a "[name]" line, or false.
bool SectionOf(const std::string &line, std::string &name) {
    std::string trimmed = Trim(line);
    if (trimmed.size() < 2 || trimmed[0] != '[') return false;
    size_t close = trimmed.find(']');
    if (close == std::string::npos) return false;
    name = Trim(trimmed.substr(1, close - 1));
    return true;
}

// Splits a "key=value" line; a line without '=' is a key with an empty value.
bool KeyOf(const std::string &line, std::string &key, std::string &value) {
    std::string trimmed = Trim(line);
    if (trimmed.empty() || IsComment(trimmed)) return false;
    size_t eq = trimmed.find('=');
    // Only the first '=' splits: "a=b=c" gives key "a" and value "b=c". Without one, eq is npos
    // and substr takes the whole line as the key.
    key = Trim(trimmed.substr(0, eq));
    value = eq == std::string::npos ? std::string() : Trim(trimmed.substr(eq + 1));
    return true;
}

bool Same(const std::string &a, const char *b) { return strcasecmp(a.c_str(), b) == 0; }

// Index of the first "[section]" line, or -1.
long FindSection(const std::vector<std::string> &lines, const char *section) {
    std::string name;
    for (size_t i = 0; i < lines.size(); ++i)
        if (SectionOf(lines[i], name) && Same(name, section)) return long(i);
    return -1;
}

// One past the last line of the section starting at index start.
size_t SectionEnd(const std::vector<std::string> &lines, size_t start) {
    std::string name;
    size_t end = start + 1;
    while (end < lines.size() && !SectionOf(lines[end], name)) ++end;
    return end;
}

// Searches only up to the next header, so keys in a later section of the same name are not found.
// A section of -1 gives -1, which lets callers pass FindSection's answer in unchecked.
long FindKey(const std::vector<std::string> &lines, long section, const char *key) {
    if (section < 0) return -1;
    std::string name, value;
    size_t end = SectionEnd(lines, size_t(section));
    for (size_t i = size_t(section) + 1; i < end; ++i)
        if (KeyOf(lines[i], name, value) && Same(name, key)) return long(i);
    return -1;
}

std::string Unquote(const std::string &value) {
    // The length check keeps a lone quote from matching itself. Blanks inside the quotes survive,
    // since the trimming was done before.
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
        return value.substr(1, value.size() - 2);
    return value;
}

// The unquoted value of the key; false when the section or the key is missing.
bool LookupValue(const std::vector<std::string> &lines, const char *section, const char *key, std::string &value) {
    long line = FindKey(lines, FindSection(lines, section), key);
    if (line < 0) return false;
    std::string name;
    KeyOf(lines[size_t(line)], name, value);
    value = Unquote(value);
    return true;
}

uint32_t CopyOut(const std::string &text, char *out, uint32_t size) {
    // size must be at least 1, or size - 1 wraps round to a huge limit. "Hello" with size 4 copies
    // "Hel" and a 0 and returns 3.
    uint32_t count = text.size() < size - 1 ? uint32_t(text.size()) : size - 1;
    std::memcpy(out, text.data(), count);
    out[count] = 0;
    return count;
}

// Copies 0-terminated names followed by a final 0; cut lists answer size - 2.
uint32_t CopyList(const std::vector<std::string> &names, char *out, uint32_t size) {
    if (size < 2) {
        out[0] = 0;
        return 0;
    }
    uint32_t pos = 0;
    for (const std::string &name : names) {
        // One byte is held back for the final 0. Take "ab" and "cd" with size 6: "ab" moves pos to
        // 3, then 3 + 2 + 1 exceeds 5, so room is 2 and "cd" lands at 3 and 4. The zeros at 4 and
        // 5 leave "c", and the answer is 4. A name that doesn't fit has at least room bytes, so
        // the copy stays inside it.
        if (pos + name.size() + 1 > size - 1) {
            uint32_t room = size - 1 - pos;
            std::memcpy(out + pos, name.data(), room);
            out[size - 2] = 0;
            out[size - 1] = 0;
            return size - 2;
        }
        std::memcpy(out + pos, name.c_str(), name.size() + 1);
        pos += uint32_t(name.size()) + 1;
    }
    out[pos] = 0;
    return pos;
}

bool WriteLines(const char *file, const std::vector<std::string> &lines) {
    std::string text;
    for (const std::string &line : lines) text += line + "\r\n";
    return WriteWholeFile(file, text.data(), text.size());
}

} // namespace

uint32_t GetPrivateProfileString(const char *section, const char *key, const char *defaultValue, char *out,
                                 uint32_t size, const char *file) {
    if (!out || size == 0) return 0;
    std::lock_guard<std::mutex> hold(g_iniLock);
    std::vector<std::string> lines = ReadLines(file);
    std::vector<std::string> names;
    std::string name, value;
    if (!section) {
        for (const std::string &line : lines)
            if (SectionOf(line, name)) names.push_back(name);
        return CopyList(names, out, size);
    }
    long start = FindSection(lines, section);
    if (!key) {
        if (start >= 0) {
            size_t end = SectionEnd(lines, size_t(start));
            for (size_t i = size_t(start) + 1; i < end; ++i)
                if (KeyOf(lines[i], name, value)) names.push_back(name);
        }
        return CopyList(names, out, size);
    }
    if (LookupValue(lines, section, key, value)) return CopyOut(value, out, size);
    // Unlike a value from the file, the default keeps its leading blanks and its quotes.
    std::string fallback = defaultValue ? defaultValue : "";
    while (!fallback.empty() && std::isspace(static_cast<unsigned char>(fallback.back()))) fallback.pop_back();
    return CopyOut(fallback, out, size);
}

int GetPrivateProfileInt(const char *section, const char *key, int defaultValue, const char *file) {
    if (!section || !key) return defaultValue;
    std::string value;
    {
        std::lock_guard<std::mutex> hold(g_iniLock);
        if (!LookupValue(ReadLines(file), section, key, value)) return defaultValue;
    }
    const char *p = value.c_str();
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    // The loop stops once number passes 0xFFFFFFFF, so a long run of digits can't overflow the
    // 64-bit total. The cast then keeps the low 32 bits: "4294967295" gives -1.
    long long number = 0;
    while (std::isdigit(static_cast<unsigned char>(*p)) && number <= 0xFFFFFFFFll) number = number * 10 + (*p++ - '0');
    return int(negative ? -number : number);
}

bool WritePrivateProfileString(const char *section, const char *key, const char *value, const char *file) {
    if (!section) return false;
    std::lock_guard<std::mutex> hold(g_iniLock);
    std::vector<std::string> lines = ReadLines(file);
    long start = FindSection(lines, section);
    if (!key) {
        if (start < 0) return true;
        // The range runs to the next header, so the section's comments and blank lines go with it.
        lines.erase(lines.begin() + start, lines.begin() + long(SectionEnd(lines, size_t(start))));
        return WriteLines(file, lines);
    }
    long line = FindKey(lines, start, key);
    if (!value) {
        if (line < 0) return true;
        lines.erase(lines.begin() + line);
        return WriteLines(file, lines);
    }
    std::string entry = std::string(key) + "=" + value;
    if (line >= 0) {
        lines[size_t(line)] = entry;
    } else if (start >= 0) {
        // With "[a]", "x=1", "" and "[b]", end starts at 3 and steps back to 2, so the entry goes
        // below "x=1" and the blank line still parts the sections. Stopping at start + 1 keeps it
        // below its header.
        size_t end = SectionEnd(lines, size_t(start));
        while (end > size_t(start) + 1 && Trim(lines[end - 1]).empty()) --end; // before trailing blank lines
        lines.insert(lines.begin() + long(end), entry);
    } else {
        lines.push_back(std::string("[") + section + "]");
        lines.push_back(entry);
    }
    return WriteLines(file, lines);
}

} // namespace plat

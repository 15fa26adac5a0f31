/*
 * Turns sections into lines of text, checking each finished line before it is appended. A refused
 * text throws out of BuildLocalSettings, so the caller gets no partial result.
 */
#include "tools/datakit/localsettings_writer.h"

#include <stdexcept>

namespace datakit {

namespace {

// A text that would break the line syntax is refused rather than written.
void CheckText(const std::string &text) {
    // A break inside a name, key or value would split one entry into two lines.
    if (text.find_first_of("\r\n") != std::string::npos)
        throw std::invalid_argument("local settings text holds a line break: " + text);
}

void PutLine(std::vector<uint8_t> &out, const std::string &line) {
    CheckText(line);
    out.insert(out.end(), line.begin(), line.end());
    out.push_back('\r');
    out.push_back('\n');
}

} // namespace

std::vector<uint8_t> BuildLocalSettings(const std::vector<LocalSettingsSection> &sections) {
    std::vector<uint8_t> text;
    for (const LocalSettingsSection &section : sections) {
        PutLine(text, "[" + section.name + "]");
        for (const auto &[key, value] : section.keys) {
            // The first '=' ends the key, so a key may not hold one, while a value may. The empty
            // test must come first, as key[0] is read last.
            if (key.empty() || key.find('=') != std::string::npos || key[0] == ';')
                throw std::invalid_argument("local settings key cannot be written: " + key);
            PutLine(text, key + "=" + value);
        }
    }
    return text;
}

} // namespace datakit

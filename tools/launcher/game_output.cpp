/*
 * Scans captured game output line by line for tagged lines and keeps the last match, so later
 * messages replace earlier ones. Both functions work only on the text passed in and share no
 * state.
 */
#include "tools/launcher/game_output.h"

#include <cstdlib>
#include <sstream>

namespace {

constexpr const char *kBox = "[MessageBox] ";
constexpr const char *kAnswer = "[MessageBox] answer:";
constexpr const char *kCode = "[ErrorCode] ";

bool StartsWith(const std::string &line, const char *prefix) { return line.rfind(prefix, 0) == 0; }

} // namespace

std::string LastMessageBox(const std::string &text) {
    std::istringstream in(text);
    std::string line, box, last;
    bool open = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Must be tested before kBox, which is also a prefix of every answer line; otherwise an
        // answer would open a new box.
        if (StartsWith(line, kAnswer)) {
            if (open) last = box;
            open = false;
        } else if (StartsWith(line, kBox)) {
            box = line.substr(std::string(kBox).size());
            open = true;
        } else if (open && !line.empty()) {
            // Continuation lines join with one space: "A: x" then "y" becomes "A: x y".
            box += (box.empty() || box.back() == ' ' ? "" : " ") + line;
        }
    }
    // A box whose answer never came (the game died showing it) is the last.
    return open ? box : last;
}

bool LastErrorCode(const std::string &text, int32_t &code) {
    std::istringstream in(text);
    std::string line;
    bool found = false;
    while (std::getline(in, line)) {
        if (!StartsWith(line, kCode)) continue;
        char *end = nullptr;
        long value = std::strtol(line.c_str() + std::string(kCode).size(), &end, 10);
        // No digits after the tag: the line is skipped and an earlier code stands.
        if (end == line.c_str() + std::string(kCode).size()) continue;
        code = int32_t(value);
        found = true;
    }
    return found;
}

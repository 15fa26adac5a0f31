// The front end's side of the in-game pages and messages, recorded: test
// programs that link this file get these in place of the menus' own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace overlaytest {

struct ToldMessage {
    uint16_t id;
    std::string title;
    int answers;
    bool operator==(const ToldMessage &) const = default;
};

struct FrontEndRecord {
    std::vector<int> openedPages;
    std::vector<std::pair<std::string, int>> pageKinds; // title, page
    std::vector<ToldMessage> messages;
    int result = 0;
};

// Cleared by each test that uses it.
extern FrontEndRecord g_frontEnd;

} // namespace overlaytest

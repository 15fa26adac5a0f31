// Collects the sound library's reports for the life of a test.
#pragma once

#include "sound/library/SNDerror.h"

#include <string>
#include <utility>
#include <vector>

namespace snd_test {

// Routes the library's error sink into m_List for as long as one object lives. The sink is a
// lambda without captures, so it finds its object through Current(); the destructor removes the
// sink before it clears that pointer. Only one object may live at a time, because Current() holds
// a single pointer.
class Reports {
public:
    Reports() {
        Current() = this;
        SND_SetErrorSink([](int32_t code, const char *text) { Current()->m_List.emplace_back(code, text); });
    }
    ~Reports() {
        SND_SetErrorSink(nullptr);
        Current() = nullptr;
    }
    std::vector<int32_t> Codes() const {
        std::vector<int32_t> codes;
        for (auto &report : m_List) codes.push_back(report.first);
        return codes;
    }
    bool Has(int32_t code, const std::string &text) const {
        for (auto &report : m_List)
            if (report.first == code && report.second == text) return true;
        return false;
    }
    void Clear() { m_List.clear(); }
    std::vector<std::pair<int32_t, std::string>> m_List;

private:
    static Reports *&Current() {
        static Reports *current = nullptr;
        return current;
    }
};

} // namespace snd_test

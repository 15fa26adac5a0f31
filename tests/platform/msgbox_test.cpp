#include "platform/msgbox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {
std::vector<std::string> g_lines;
void Collect(const char *line) { g_lines.push_back(line); }
} // namespace

// Scripted answers are consumed in order; an answer the box does not offer
// falls back to its default button; an exhausted script gives defaults.
TEST(MessageBox, ScriptedAnswersThenDefaults) {
    setenv("VANTOR_MSGBOX_ANSWERS", "no,retry,yes", 1);
    plat::SetMessageBoxSink(Collect);
    g_lines.clear();
    struct Case { unsigned type; int expected; } cases[] = {
        {plat::MB_YESNO | plat::MB_ICONQUESTION, plat::IDNO},
        {plat::MB_YESNO, plat::IDYES},                       // "retry" not offered: default
        {plat::MB_YESNOCANCEL | plat::MB_DEFBUTTON3, plat::IDYES},
        {plat::MB_YESNOCANCEL | plat::MB_DEFBUTTON3, plat::IDCANCEL}, // script used up
        {plat::MB_OK, plat::IDOK},
    };
    for (const Case &c : cases) EXPECT_EQ(plat::MessageBox("text", "caption", c.type), c.expected);
    ASSERT_EQ(g_lines.size(), 10u);
    EXPECT_EQ(g_lines[0], "caption: text");
    EXPECT_EQ(g_lines[1], "answer: no");
    plat::SetMessageBoxSink(nullptr);
    unsetenv("VANTOR_MSGBOX_ANSWERS");
}

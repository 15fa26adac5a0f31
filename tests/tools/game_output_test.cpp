// The launcher reads the game's last message box and error code from its
// standard error or its log.
#include "tools/launcher/game_output.h"

#include <gtest/gtest.h>

namespace {

// A box runs from its tag to the answer line, or to the end of the text when no answer came. Its
// lines are joined by single spaces, with carriage returns and blank lines dropped, so "Memory: "
// and "Fatal Error" give "Memory: Fatal Error".
TEST(GameOutput, shouldFindTheLastMessageBoxWhateverItsLines) {
    struct Case {
        const char *name, *text, *box;
    } cases[] = {
        {"nothing", "SDL: no audio\n", ""},
        {"one box", "[MessageBox] Error detected: Big file corrupt\n[MessageBox] answer: ok\n",
         "Error detected: Big file corrupt"},
        {"the last of two", "[MessageBox] A: first\n[MessageBox] answer: yes\n[MessageBox] B: second\n"
                            "[MessageBox] answer: ok\nshutdown\n",
         "B: second"},
        {"a box over several lines, CR LF ends",
         "[MessageBox] Memory: \r\nFatal Error\r\n\r\nMessage: Unable to find an allocator owner\r\n"
         "[MessageBox] answer: no\r\n",
         "Memory: Fatal Error Message: Unable to find an allocator owner"},
        {"a box the game died showing", "[MessageBox] A: first\n[MessageBox] answer: ok\n[MessageBox] C: cut",
         "C: cut"},
    };
    for (const Case &c : cases) EXPECT_EQ(LastMessageBox(c.text), c.box) << c.name;
}

TEST(GameOutput, shouldReadTheLastErrorCodeWhole) {
    int32_t code = 0;
    // A tag without a number is no code. The return value alone tells whether one was found, which
    // leaves -1 free to be a real code, as below.
    EXPECT_FALSE(LastErrorCode("[ErrorCode] \n[MessageBox] x: y\n", code));
    ASSERT_TRUE(LastErrorCode("[ErrorCode] 300\nmore\n[ErrorCode] 1001\n", code));
    EXPECT_EQ(code, 1001) << "a code beyond 8 bits arrives whole";
    ASSERT_TRUE(LastErrorCode("[ErrorCode] -1\n", code));
    EXPECT_EQ(code, -1);
}

} // namespace

/*
 * Tests warnings, fatal errors, text formatting, message box mapping and the debugger stream.
 * `ScriptedBoxes` answers the dialogs from a queue and records them, while a `RecordingSink` keeps
 * the text written to a channel. The error manager is a single shared object, so the fixture adds
 * a fresh channel under Base for each test and detaches its sink afterwards. Reports that end the
 * process run in a child. The debugger stream test depends on an environment variable that an
 * initializer at the end sets before any test runs.
 */
#include "base/errormanager.h"

#include "base/debuggerstream.h"
#include "boxes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

class RecordingSink final : public zyl::LogSink {
public:
    void Write(const char *text) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

// A channel of its own with a recording sink for each test.
class ErrorManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager = ErrorManager::GetInstance();
        channel = manager->CreateChannel(ErrorManager::kBaseChannel, "Test");
        // A failed assertion here also keeps the test body from running, so no test works with a
        // negative channel.
        ASSERT_GE(channel, 0);
        sink = new RecordingSink();
        manager->SetChannelSink(channel, sink);
    }
    void TearDown() override {
        // Detached before the release, since the manager and the channel outlive this test and
        // must not go on writing to the sink.
        manager->SetChannelSink(channel, nullptr);
        sink->Release();
    }
    ErrorManager *manager = nullptr;
    int channel = -1;
    RecordingSink *sink = nullptr;
};

TEST_F(ErrorManagerTest, StartsWithRootDefaultAndBase) {
    EXPECT_STREQ(manager->GetChannelName(0), "Root");
    EXPECT_EQ(manager->GetChannelParent(0), -1);
    EXPECT_STREQ(manager->GetChannelName(1), "Default");
    EXPECT_STREQ(manager->GetChannelName(2), "Base");
    EXPECT_EQ(manager->GetChannelParent(2), 0);
    EXPECT_EQ(manager->GetChannelParent(channel), 2);
}

TEST_F(ErrorManagerTest, WarningWithSiteFlagOnlyWritesTheSink) {
    ScriptedBoxes boxes;
    // A set flag means the site was silenced: no box appears and the result is Ignore, but the
    // text still reaches the sink.
    bool flag = true;
    EXPECT_EQ(manager->ReportWarning(channel, &flag, "Low on pages", "pool.cpp", 12), MBX_RESULT_IGNORE);
    EXPECT_TRUE(boxes.Shown().empty());
    ASSERT_EQ(sink->texts.size(), 1u);
    EXPECT_EQ(sink->texts[0], "Low on pages\n\nFilename: pool.cpp\nLineNo: 12\n\nPress 'Retry' to debug\n");
}

TEST_F(ErrorManagerTest, IgnoreThenNoSilencesTheSite) {
    // Ignore on the first box leads to a second one asking whether to show the warning again. No
    // sets the flag, so the later call shows nothing and the count stays at two boxes.
    ScriptedBoxes boxes({plat::IDIGNORE, plat::IDNO});
    bool flag = false;
    EXPECT_EQ(manager->ReportWarning(channel, &flag, nullptr, "a.cpp", 1), MBX_RESULT_NO);
    EXPECT_TRUE(flag);
    EXPECT_EQ(manager->ReportWarning(channel, &flag, "again", "a.cpp", 1), MBX_RESULT_IGNORE);
    auto shown = boxes.Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].caption, "Warning");
    EXPECT_EQ(shown[0].text, "\n\nFilename: a.cpp\nLineNo: 1\n\nPress 'Retry' to debug\n");
    EXPECT_EQ(shown[0].type & plat::MB_BUTTONS_MASK, plat::MB_ABORTRETRYIGNORE);
    EXPECT_TRUE(shown[0].type & plat::MB_DEFBUTTON3);
    EXPECT_EQ(shown[1].text, "Do you want to see again any new occurence of this warning ?");
    EXPECT_EQ(shown[1].type & plat::MB_BUTTONS_MASK, plat::MB_YESNO);
}

TEST_F(ErrorManagerTest, RetryAndIgnoreThenYesKeepTheSiteShowing) {
    // Retry returns at once without the second question, so the first call uses one answer and the
    // second call uses two. Yes leaves the flag clear.
    ScriptedBoxes boxes({plat::IDRETRY, plat::IDIGNORE, plat::IDYES});
    bool flag = false;
    EXPECT_EQ(manager->ReportWarning(channel, &flag, "m", "f", 2), MBX_RESULT_RETRY);
    EXPECT_EQ(manager->ReportWarning(channel, &flag, "m", "f", 2), MBX_RESULT_YES);
    EXPECT_FALSE(flag);
}

TEST_F(ErrorManagerTest, FatalAnsweredYesReturnsAndUnknownChannelIsDefault) {
    // One answer for each of the two reports. Yes returns to the caller; No would end the process,
    // as the death test below shows.
    ScriptedBoxes boxes({plat::IDYES, plat::IDYES});
    EXPECT_EQ(manager->ReportFatal(channel, nullptr, "x.cpp", 9), MBX_RESULT_YES);
    const std::string want = "\nFatal Error\n\nMessage: None\n\nFilename: x.cpp\nLineNo: 9\n\nDo you want to debug ?\n";
    ASSERT_EQ(sink->texts.size(), 1u);
    EXPECT_EQ(sink->texts[0], want);
    auto shown = boxes.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Error");
    EXPECT_EQ(shown[0].text, want);
    EXPECT_EQ(shown[0].type & plat::MB_ICON_MASK, plat::MB_ICONERROR);
    EXPECT_TRUE(shown[0].type & plat::MB_DEFBUTTON2);

    manager->SetChannelSink(ErrorManager::kDefaultChannel, sink);
    // No channel has this number, so the report goes to Default, where the same sink was just
    // attached to catch it.
    EXPECT_EQ(manager->ReportFatal(70, "far", "y.cpp", 1), MBX_RESULT_YES);
    EXPECT_EQ(sink->texts.size(), 2u);
    EXPECT_NE(sink->texts[1].find("Message: far"), std::string::npos);
    // Default is not replaced between tests, so the sink must come off here; TearDown detaches it
    // only from the test's own channel.
    manager->SetChannelSink(ErrorManager::kDefaultChannel, nullptr);
}

TEST_F(ErrorManagerTest, FormatTextCutsToTheBuffer) {
    std::string big(3000, 'q');
    EXPECT_EQ(std::string(manager->FormatText("%s", big.c_str())).size(), 2047u);
    EXPECT_STREQ(manager->FormatText(nullptr), "");
    EXPECT_STREQ(manager->FormatText("%u-%s", 5u, "x"), "5-x");
}

TEST(ErrorManagerDeathTest, FatalAnsweredNoEndsWithMinusOne) {
    // The script is set up inside the statement because it is the child that shows the box. An
    // exit status keeps only its low eight bits, so -1 is seen as 255.
    EXPECT_EXIT(
        {
            ScriptedBoxes boxes({plat::IDNO});
            ErrorManager::GetInstance()->ReportFatal(2, "broken", "z.cpp", 3);
        },
        testing::ExitedWithCode(255), "Error: \nFatal Error\n\nMessage: broken");
}

TEST(ErrorManagerDeathTest, WarningAnsweredAbortEndsWithMinusOne) {
    EXPECT_EXIT(
        {
            ScriptedBoxes boxes({plat::IDABORT});
            bool flag = false;
            ErrorManager::GetInstance()->ReportWarning(2, &flag, "careful", "z.cpp", 3);
        },
        testing::ExitedWithCode(255), "Warning: careful");
}

TEST(ShowMessageBox, MapsTypeCodesAndAnswers) {
    // Where `answer` is 0 no button was chosen and the default one counts: the second of Yes/No is
    // No, the third of Yes/No/Cancel is Cancel. The last row has an unknown type, which becomes a
    // plain OK box.
    struct Case {
        uint32_t type;
        int answer;
        unsigned platformButtons;
        int result;
    } cases[] = {
        {MBX_OK, plat::IDOK, plat::MB_OK, MBX_RESULT_OK},
        {MBX_OKCANCEL, plat::IDCANCEL, plat::MB_OKCANCEL, MBX_RESULT_CANCEL},
        {MBX_RETRYCANCEL, plat::IDRETRY, plat::MB_RETRYCANCEL, MBX_RESULT_RETRY},
        {MBX_ABORTRETRYIGNORE, plat::IDABORT, plat::MB_ABORTRETRYIGNORE, MBX_RESULT_ABORT},
        {MBX_YESNO | MBX_DEFBUTTON2, 0, plat::MB_YESNO, MBX_RESULT_NO},
        {MBX_YESNOCANCEL | MBX_DEFBUTTON3, 0, plat::MB_YESNOCANCEL, MBX_RESULT_CANCEL},
        {0x77, 0, plat::MB_OK, MBX_RESULT_OK},
    };
    for (const Case &c : cases) {
        // A new script for each case clears the record, so exactly one box must be found below.
        ScriptedBoxes boxes({c.answer});
        EXPECT_EQ(ShowMessageBox(c.type, "T", "text"), c.result) << std::hex << c.type;
        auto shown = boxes.Shown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].type & plat::MB_BUTTONS_MASK, c.platformButtons);
        EXPECT_TRUE(shown[0].type & plat::MB_TOPMOST);
    }
}

TEST(DebuggerStream, TextLeavesInChunksOfAtMost1023) {
    ASSERT_NE(std::getenv("VANTOR_DEBUG_OUTPUT"), nullptr);
    zyl::DebuggerStream *stream = zyl::DebuggerStream::GetInstance();
    // Empties whatever earlier tests left in the buffer, which would otherwise shift the point
    // where the first chunk leaves.
    stream->Flush();
    testing::internal::CaptureStderr();
    std::string almost(1022, 'a');
    stream->Write(almost.data(), 1022);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    testing::internal::CaptureStderr();
    // 1022 characters stay in the buffer. These two make 1024, so a chunk of 1023 leaves, ending
    // in "b", and "c" waits for the Flush.
    stream->Write("bc", 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), almost + "b");
    testing::internal::CaptureStderr();
    stream->Flush();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "c");
}

// The debugger output reads its switch once; turn it on before any test runs.
const bool g_debugOutputOn = [] { return setenv("VANTOR_DEBUG_OUTPUT", "1", 1) == 0; }();

} // namespace

// Movie requests, front-end built-ins, the text accumulator and the options
// word, run as scripts run them, with the shell's side recorded.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "ai/AIinterp.h"
#include "ai/builtins/AIfrontend.h"
#include "ai/builtins/AImovies.h"
#include "ai/builtins/AIoverlay.h"
#include "script_fixture.h"
#include "support/movie_links.h"
#include "tools/datakit/nodelist_builder.h"

namespace {

using datakit::NodeListBuilder;

// Some calls go through a node list by built-in id and others straight to the C functions. Both
// reach the same recorder, so a test can mix the two and check a single record.
class FrontEndBuiltIns : public ScriptFixture {
protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        m_links.emplace(); // after the fixture's links are set
        // The accumulator is a global that outlives the test, so it is emptied here as well as in
        // TearDown. A text left behind would use up room that the length cases count on.
        AI_gac_TextAccumulator[0] = '\0';
    }
    void TearDown() override {
        AI_gac_TextAccumulator[0] = '\0';
        // The reverse of SetUp: the links laid over the fixture's go first, while what the fixture
        // set is still in place.
        m_links.reset();
        ScriptFixture::TearDown();
    }
    // Runs one call of the built-in on integer arguments; the stack level after.
    int RunCall(int16_t id, std::initializer_list<int32_t> args) {
        NodeListBuilder list;
        // Arguments are pushed in the order written, so the last one ends on top of the stack. For
        // 16502, {1, 7} pushes 1 and then 7.
        for (int32_t a : args) list.Int(a);
        list.Call(id);
        Run(list);
        return AI_gi_StackLevel;
    }
    // Optional because the links can only be set once the base SetUp has run. A plain member would
    // be built before that.
    std::optional<MovieLinks> m_links;
};

// The position depends on the code without its 0x1000 bit: 111 and 0x1000 | 111 both give 3. An
// unlisted code such as 999 is still reported, as position 0, rather than dropped.
TEST_F(FrontEndBuiltIns, shouldGiveTheShellTheSavePointsPosition) {
    struct Case {
        int32_t code;
        uint32_t position;
    } cases[] = {{11, 1}, {111, 3}, {0x1000 | 111, 3}, {821, 42}, {999, 0}};
    for (const Case &c : cases) {
        // Clears the record of the case before, so that a size of 1 below proves one report for
        // this code alone.
        MovieLinks::Reset();
        EXPECT_EQ(RunCall(16500, {c.code}), 0) << "nothing pushed";
        ASSERT_EQ(MovieLinks::savePoints.size(), 1u) << c.code;
        EXPECT_EQ(MovieLinks::savePoints[0], c.position) << c.code;
    }
}

TEST_F(FrontEndBuiltIns, shouldStartTheMovieThreadAndNameItsNextMovie) {
    EXPECT_EQ(RunCall(16501, {}), 0);
    EXPECT_EQ(MovieLinks::threadStarts, 1);
    EXPECT_EQ(RunCall(16502, {1, 7}), 0);
    EXPECT_EQ(RunCall(16502, {2, 3}), 0);
    AI_EvalFunc_VIDClosingSet_C(0, 12);
    // Each pair keeps the order of the arguments, and the direct call with (0, 12) lands in the
    // same list after the two that scripts made.
    EXPECT_EQ(MovieLinks::nextMovies, (std::vector<std::pair<int, int>>{{1, 7}, {2, 3}, {0, 12}}));
}

TEST_F(FrontEndBuiltIns, shouldPushTheResultStepsRealTimeAndTheOptionsWord) {
    MovieLinks::realTime = 12.5f;
    MovieLinks::optionWord = 0x0F0A0206;
    ASSERT_EQ(RunCall(16505, {}), 1);
    EXPECT_EQ(StackRow(), AI_C_Row_Float);
    EXPECT_EQ(StackFloat(), 12.5f);
    ASSERT_EQ(RunCall(16311, {}), 1);
    EXPECT_EQ(StackRow(), AI_C_Row_Int);
    EXPECT_EQ(StackInt(), 0x0F0A0206);
    EXPECT_EQ(AI_EvalFunc_FEOptionWordGet_C(), 0x0F0A0206) << "the compiled scripts' twin reads the same word";
    // Until the menu manager's result steps exist they answer done.
    ASSERT_EQ(RunCall(16503, {0x102}), 1);
    EXPECT_EQ(StackRow(), AI_C_Row_Int);
    ASSERT_EQ(RunCall(16504, {}), 1);
    EXPECT_EQ(StackRow(), AI_C_Row_Int);
}

TEST_F(FrontEndBuiltIns, shouldReadZeroAndAskNothingBeforeTheShellIsLinked) {
    // The copy is put back before the checks on the record. The checks in between are all EXPECT,
    // which do not return, so a failing one cannot leave the links empty for later tests.
    ENG_tdst_AppLinks saved = ENG_gst_AppLinks;
    ENG_gst_AppLinks = {};
    EXPECT_EQ(AI_EvalFunc_FEOptionWordGet_C(), 0);
    EXPECT_EQ(AI_EvalFunc_FERealTimeGet_C(), 0.0f);
    AI_EvalFunc_FESavePointSet_C(111);
    AI_EvalFunc_FELoadingMovieStart_C();
    EXPECT_EQ(AI_EvalFunc_VIDPlayNumbered_C(1, 7, 1, 0), 0) << "no movie requested";
    EXPECT_EQ(AI_EvalFunc_VIDPlayFile_C("Cine_001.int", 1, 0), 0);
    ENG_gst_AppLinks = saved;
    EXPECT_TRUE(MovieLinks::requests.empty());
    EXPECT_TRUE(MovieLinks::savePoints.empty());
    EXPECT_EQ(MovieLinks::threadStarts, 0);
}

TEST_F(FrontEndBuiltIns, shouldHandTheShellEachMovieRequestAndPushItsAnswer) {
    struct Case {
        int32_t kind, number, skippable, looping;
        int32_t answer;
        // The request as the shell gets it: file name, kind, number, skippable, looping. A
        // numbered movie has an empty name, a movie named by file has -1 for both kind and number,
        // and the integer flags arrive as bools.
        MovieRequest request;
    } cases[] = {
        {0, 5, 0, 0, 1, {"", 0, 5, false, false}},
        {1, 7, 1, 0, 1, {"", 1, 7, true, false}},
        {2, 3, 0, 1, 1, {"", 2, 3, false, true}},
        {3, 1, 1, 0, 0, {"", 3, 1, true, false}},
    };
    for (const Case &c : cases) {
        MovieLinks::Reset();
        MovieLinks::requestAnswer = c.answer;
        EXPECT_EQ(AI_EvalFunc_VIDPlayNumbered_C(c.kind, c.number, c.skippable, c.looping), c.answer) << c.kind;
        ASSERT_EQ(MovieLinks::requests.size(), 1u) << c.kind;
        EXPECT_EQ(MovieLinks::requests[0], c.request) << c.kind;
    }

    // Reset also has to put the answer back to 1: the last case left it at 0, and the call below
    // expects 1 without setting it.
    MovieLinks::Reset();
    EXPECT_EQ(AI_EvalFunc_VIDPlayFile_C("e3_end.int", 0, 1), 1);
    ASSERT_EQ(MovieLinks::requests.size(), 1u);
    EXPECT_EQ(MovieLinks::requests[0], (MovieRequest{"e3_end.int", -1, -1, false, true}));

    for (int32_t answer : {1, 0}) {
        MovieLinks::Reset();
        MovieLinks::requestAnswer = answer;
        ASSERT_EQ(RunCall(16201, {1, 9, 0, 0}), 1);
        EXPECT_EQ(StackInt(), answer);
        ASSERT_EQ(MovieLinks::requests.size(), 1u);
        EXPECT_EQ(MovieLinks::requests[0], (MovieRequest{"", 1, 9, false, false}));
    }
}

// An append is all or nothing. 100 + 155 gives 255 characters, which with the terminator fill 256
// bytes. 100 + 156 is one too many, so the second text is dropped whole and the length stays 100,
// not cut to 255.
TEST_F(FrontEndBuiltIns, shouldAppendToTheAccumulatorOnlyWhatFitsBelow256) {
    struct Case {
        size_t first, second;
        size_t length; // after both
    } cases[] = {{200, 60, 200}, {100, 200, 100}, {100, 155, 255}, {100, 156, 100}, {0, 0, 0}};
    for (const Case &c : cases) {
        AI_gac_TextAccumulator[0] = '\0';
        AI_EvalFunc_TXTAppend_C(std::string(c.first, 'a').c_str());
        AI_EvalFunc_TXTAppend_C(std::string(c.second, 'b').c_str());
        EXPECT_EQ(std::strlen(AI_gac_TextAccumulator), c.length) << c.first << " + " << c.second;
    }
    AI_gac_TextAccumulator[0] = '\0';
    AI_EvalFunc_TXTAppend_C("Key ");
    AI_EvalFunc_TXTAppend_C("ring");
    EXPECT_STREQ(AI_gac_TextAccumulator, "Key ring");
}

} // namespace

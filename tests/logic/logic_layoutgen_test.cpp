// The layout generator: the defaults and header words its sample table's
// Defaults() writes, headerless tables, and the faulty tables it refuses
// (run as the build runs it, on tables in a temporary folder).
#include <cstdio>
#include <fstream>

#include "LayoutSampleLayout.h"
#include "test_paths.h"
#include "ai/script_fixture.h"
#include "support/temp_folder.h"

namespace {

using Sample = SlotsLayoutSample;

// Lays an instance over a plain word array, lets the generated Defaults() fill it, and reads the
// result both through the accessors and as raw words at the generated offsets. A separate test
// starts the generator itself on three-line tables and judges it by exit status and printed
// message.
class LayoutSample : public testing::Test {
protected:
    // Each test gets a new fixture, so Defaults() writes into a freshly zeroed block every time.
    void SetUp() override { Sample::Defaults(In()); }
    const AI_tdst_Instance *In() { return &loose.st_Instance; }
    uint32_t block[LayoutSampleLayout::Words] = {};
    // Holds the address of block and its size in bytes, so accessors called with In() and direct
    // indexing of block see the same words.
    AIModel_tdst_LooseBlock loose{block, sizeof block};
};

TEST_F(LayoutSample, defaultsGiveEachElementItsValue) {
    EXPECT_EQ(Sample::mi_Plain(In()), -7);
    EXPECT_EQ(Sample::mf_Plain(In()), 2.5f);
    EXPECT_EQ(Sample::mo_Plain(In()), 0xFFFFFFFFu);
    AI_Test_ExpectVec(Sample::mv_Plain(In()), {1, 2, 3}, "a vector's three numbers", 0.0f);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(Sample::ai_Filled(In(), i), 9) << "one value fills element " << i;
    // The expected values count up in memory order: (0,0) is 0, (1,0) is 1, (0,1) is 2, and the
    // last, (1,2), is 1 + 2 * 2 = 5.
    for (int32_t j = 0; j < 3; ++j)
        for (int32_t i = 0; i < 2; ++i)
            EXPECT_EQ(Sample::af_Each(In(), i, j), float(i + 2 * j)) << "element order runs the first index fastest";
    AI_Test_ExpectVec(Sample::av_Bare(In(), 0), {1, 0, 0}, "vector element 0", 0.0f);
    AI_Test_ExpectVec(Sample::av_Bare(In(), 1), {0, 1, 0}, "vector element 1", 0.0f);
    EXPECT_EQ(Sample::ao_Bare(In(), 2), 0x30u);
    for (uint32_t w = LayoutSampleLayout::mm_Message; w < LayoutSampleLayout::mm_Message + 13; ++w)
        EXPECT_EQ(block[w], 0u) << "a message starts empty";
}

TEST_F(LayoutSample, headerWordsHoldTheExtentsSlowestFirstAndBareTablesHaveNone) {
    struct Case {
        const char *row;
        uint32_t first;                   // first element
        std::vector<uint32_t> header;     // the words in front, lowest first
    } cases[] = {
        {"ai_Filled", LayoutSampleLayout::ai_Filled, {4}},
        {"af_Each 2x3", LayoutSampleLayout::af_Each, {3, 2}},
        {"ai_Cube 2x3x4", LayoutSampleLayout::ai_Cube, {4, 3, 2}},
    };
    // The header ends right before the first element. For af_Each the word two in front holds 3
    // and the word one in front holds 2.
    for (const Case &c : cases)
        for (size_t d = 0; d < c.header.size(); ++d)
            EXPECT_EQ(block[c.first - c.header.size() + d], c.header[d]) << c.row << " header word " << d;
    // The headerless tables follow their neighbours with no gap: the word in
    // front of each is the row before's last element.
    EXPECT_EQ(reinterpret_cast<uint32_t *>(&Sample::av_Bare(In(), 0)), block + LayoutSampleLayout::af_Each + 6);
    EXPECT_EQ(block[LayoutSampleLayout::av_Bare - 1], 0x40a00000u) << "af_Each's last element, 5.0f";
    // The cube has 2 * 3 * 4 = 24 one-word elements, so the next row starts 24 words after its
    // first.
    EXPECT_EQ(reinterpret_cast<uint32_t *>(&Sample::ao_Bare(In(), 0)), block + LayoutSampleLayout::ai_Cube + 24);
}

TEST(LayoutGenerator, faultyTablesStopItWithTheLineAndTheFault) {
    struct Case {
        // A row gives name, number of extents, type and options; "a 2 i32 ext=2x2 hdr=1" has two
        // extents but one header word.
        const char *row;
        const char *want;
    } cases[] = {
        {"m 0 msg def=0", "a msg row takes no default"},
        {"v 0 vec def=1,2", "def= gives 2 numbers; the row takes 3\n"},
        {"a 1 i32 ext=3 def=1,2", "the row takes 1 (one value for all) or 3 (one per element)"},
        {"f 0 f32 def=1.5x", "bad float default 1.5x"},
        {"i 0 i32 def=4294967296", "bad integer default 4294967296"},
        {"i 0 i32 def=1,,2", "bad integer default"},
        {"i 0 i32 hdr=0", "hdr= on a row that is not an array"},
        {"a 2 i32 ext=2x2 hdr=1", "one header word per extent, or none"},
        {"a 1 i32 ext=0", "bad extent 0"},
        {"o 0 i32 owner=Hero", "unknown field owner"},
    };
    TempFolder dir;
    for (const Case &c : cases) {
        const std::string table = dir / "Faulty.layout";
        // The stream is a temporary, closed at the end of this statement, so the table is complete
        // on disk before the command reads it. The row lands on the third line, hence the ":3:"
        // expected below.
        std::ofstream(table) << "model Faulty\nwords 8\n" << c.row << "\n";
        // Standard error is joined to standard output, because the pipe carries only the latter.
        const std::string command = std::string(LAYOUTGEN_PATH) + " " + table + " " + dir.Path() + " 2>&1";
        FILE *pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string output;
        char chunk[256];
        while (size_t n = std::fread(chunk, 1, sizeof chunk, pipe)) output.append(chunk, n);
        // pclose waits for the process and returns its status. A command that cannot start fails
        // here too, so the message checks below are what prove the refusal.
        EXPECT_NE(pclose(pipe), 0) << c.row;
        EXPECT_NE(output.find("Faulty.layout:3: "), std::string::npos) << c.row << ": " << output;
        EXPECT_NE(output.find(c.want), std::string::npos) << c.row << ": " << output;
    }
}

} // namespace

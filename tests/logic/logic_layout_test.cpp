// The layout checks every generated layout test runs, on faulty tables, and
// binding's refusal of a block smaller than its layout.
#include "ai/AIstruct.h"
#include "logic/shared/Slots.h"

namespace {

// Hands literal row tables to AIModel_LayoutProblems and matches the report it returns, then asks
// AIModel_LayoutFits whether variable blocks of 39 and 40 bytes hold ten words. Both tests work on
// local data alone, so they need no scene and no order between them.
TEST(LayoutChecks, faultyTablesAreNamed) {
    struct Case {
        const char *what;
        // A row reads name, first word, word count, header words in front and the row it aliases.
        // In the sound table v takes words 1 to 3, the headers of arr words 4 and 5, and arr
        // itself 6 to 9, which ends exactly at the 10-word block.
        std::vector<AIModel_tdst_LayoutRow> rows;
        uint32_t words;
        const char *want; // a piece of the report, or "" for a sound table
    } cases[] = {
        {"sound", {{"a", 0, 1, 0, nullptr}, {"v", 1, 3, 0, nullptr}, {"arr", 6, 4, 2, nullptr}}, 10, ""},
        {"unintended overlap", {{"a", 0, 3, 0, nullptr}, {"b", 2, 1, 0, nullptr}}, 10, "a and b share words"},
        {"header words overlap the row before", {{"a", 0, 2, 0, nullptr}, {"arr", 3, 2, 2, nullptr}}, 10,
         "a and arr share words"},
        {"declared alias", {{"a", 0, 1, 0, nullptr}, {"b", 0, 1, 0, "a"}}, 10, ""},
        {"two aliases of one row overlap", {{"v", 0, 3, 0, nullptr}, {"x", 0, 1, 0, "v"}, {"vx", 0, 3, 0, "v"}}, 10, ""},
        {"aliases of different rows", {{"a", 0, 2, 0, nullptr}, {"b", 2, 2, 0, nullptr}, {"x", 1, 1, 0, "a"},
                                       {"y", 1, 2, 0, "b"}}, 10, "x and y share words"},
        {"an alias past its row", {{"a", 0, 1, 0, nullptr}, {"b", 1, 1, 0, nullptr}, {"x", 0, 2, 0, "a"}}, 10,
         "b and x share words"},
        {"four header words", {{"arr", 4, 2, 4, nullptr}}, 10, "arr: 4 header words"},
        {"past the block", {{"a", 9, 3, 0, nullptr}}, 10, "outside the block"},
    };
    for (const Case &c : cases) {
        std::string problems = AIModel_LayoutProblems(c.rows.data(), int32_t(c.rows.size()), c.words);
        // A sound table must give an empty report; for a faulty one a fragment is enough, so
        // further text around it is allowed.
        if (*c.want == 0)
            EXPECT_EQ(problems, "") << c.what;
        else
            EXPECT_NE(problems.find(c.want), std::string::npos) << c.what << ": " << problems;
    }
}

TEST(LayoutChecks, bindingRefusesAShortVariableBlock) {
    AI_tdst_VarsDesc desc{};
    AI_tdst_Model model{};
    model.pst_VarsDesc = &desc;
    AI_tdst_Instance instance{};
    instance.pst_Model = &model;
    // Ten words of four bytes need 40 bytes, so 39 is the largest size that must fail.
    desc.ul_Size = 39;
    EXPECT_FALSE(AIModel_LayoutFits(&instance, 10, "Short"));
    desc.ul_Size = 40;
    EXPECT_TRUE(AIModel_LayoutFits(&instance, 10, "Exact"));
    // A null instance is refused even for a single word.
    EXPECT_FALSE(AIModel_LayoutFits(nullptr, 1, "None"));
}

} // namespace

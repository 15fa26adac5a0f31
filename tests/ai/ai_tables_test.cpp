// The node-kind tables and the ID-to-row lookup.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ai/AItables.h"
#include "script_fixture.h"
#include "support/log_capture.h"

namespace {

// Expands a list such as "32-34, 37" into 32, 33, 34, 37. Order and repeats are kept, because the
// tests compare row order as well as content. A part that starts with no number adds nothing.
std::vector<int> Ranges(const std::string &text) {
    std::vector<int> ids;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ',')) {
        int a = 0, b = 0;
        // The range form has to be tried first: a plain %d would also accept "32-34" and yield
        // just 32. For "50" this scan converts one number, not two, and the second form takes
        // over.
        if (sscanf(part.c_str(), " %d-%d", &a, &b) == 2)
            for (int id = a; id <= b; ++id) ids.push_back(id);
        else if (sscanf(part.c_str(), " %d", &a) == 1)
            ids.push_back(a);
    }
    return ids;
}

// The built-in IDs in the order resolution numbers them.
const char *kFunctionIds =
    "4096-4122, 6000, 6016-6038, 6040-6046, 6100-6148, 6151-6166, 6500-6510, 7000-7023, 7099-7110, 8000-8003, "
    "8005-8006, 8009-8013, 8015-8017, 8024-8031, 8050-8069, 8100-8145, 8150-8173, 8175, 8177-8194, 8250-8265, "
    "8350-8360, 8364-8397, 8400-8404, 8406-8409, 8450-8460, 8470-8471, 8475-8476, 8478-8485, 8500-8504, 8507-8508, "
    "8514, 9500-9515, 10000-10043, 10045-10058, 10500-10502, 10504-10525, 11000-11002, 11004-11018, 11020-11030, "
    "11131-11136, 11037-11051, 11100-11117, 11150-11182, 11184, 11183, 11185-11190, 11201-11207, 11300-11305, 12000, "
    "12002, 12004-12011, 12013-12034, 12036-12041, 12045-12084, 12500-12502, 12504-12513, 12516-12522, 12650-12667, "
    "13000-13005, 13007-13011, 13013-13023, 13100-13110, 13150-13158, 13200-13221, 13501-13507, 13600-13602, "
    "14000-14001, 15000-15013, 15050-15056, 15100-15107, 15200-15216, 15300-15303, 15350, 15352-15354, 15400-15403, "
    "15410, 15412, 15414-15425, 15444-15456, 15459, 15461-15465, 15514-15516, 15600-15606, 15700-15749, "
    "15758-15764, 15750-15757, 15785-15795, 15800, 15803-15812, 15815-15858, 15900-15902, 16000-16016, "
    "16100-16103, 16105-16106, 16110-16116, 16120, 16130-16132, 16134-16135, 16140-16143, 16149-16152, "
    "16160-16162, 16164-16166, 16169-16170, 16180-16185, 16200-16208, 16212-16242, 16290-16304, 16308-16311, "
    "16500-16505";

// The ID is the low 16 bits of a row's key, and the bits above are masked off. IDs come out in
// table order, so an index into the result is also the row number.
template <typename Row, size_t N> std::vector<int> Ids(const Row (&table)[N]) {
    std::vector<int> ids;
    for (const Row &row : table) ids.push_back(int(row.ul_Key & 0xFFFF));
    return ids;
}

class NodeTables : public testing::Test {
protected:
    void SetUp() override { AI_InitNodeTables(); }
};

// Row numbers start again at 0 in each table: ID 1, ID 32 and ID 4096 all give row 0. A row alone
// therefore does not tell which table it belongs to.
TEST_F(NodeTables, shouldMapEveryIdOfTheFiveTablesToItsRow) {
    const std::vector<std::vector<int>> tables = {Ids(AI_gast_CategoryTable), Ids(AI_gast_TypeTable),
                                                  Ids(AI_gast_KeywordTable), Ids(AI_gast_FunctionTable),
                                                  Ids(AI_gast_FieldTable)};
    for (const std::vector<int> &ids : tables)
        for (size_t row = 0; row < ids.size(); ++row) EXPECT_EQ(AI_IdToRow(ids[row]), row) << "ID " << ids[row];
}

// Vectors compare element by element, so a row added, dropped or swapped fails. Numeric order is
// not the rule: 11184 stands before 11183, and 15758-15764 before 15750-15757.
TEST_F(NodeTables, shouldHoldTheTablesInTheirOrderWithEachBuiltInOnce) {
    EXPECT_EQ(Ids(AI_gast_CategoryTable),
              (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 20, 21, 22, 23, 24, 25, 26, 27, 16, 17, 18, 28, 29, 31}));
    EXPECT_EQ(Ids(AI_gast_TypeTable), Ranges("32-34, 37-48, 50, 124-133"));
    EXPECT_EQ(Ids(AI_gast_KeywordTable),
              Ranges("2048-2057, 2100-2110, 2200-2230, 2300-2302, 2304-2306, 2400-2412, 2500, 2550-2551, 2600"));
    EXPECT_EQ(Ids(AI_gast_FieldTable), Ranges("512-523, 550-564"));
    std::vector<int> functions = Ids(AI_gast_FunctionTable);
    EXPECT_EQ(functions, Ranges(kFunctionIds));
    // A set drops repeats, so the sizes agree only when no ID occurs twice. This also covers an ID
    // repeated in both the table and kFunctionIds, which the comparison above would let through.
    EXPECT_EQ(std::set<int>(functions.begin(), functions.end()).size(), functions.size());
}

// Sizes are asked for by row, not by ID, hence the lookup first. The row constants have to follow
// the table's order: 32 is row 0, so Int (33) is 1, Float (34) is 2 and Vector (37) is 3, as 35
// and 36 take no row.
TEST_F(NodeTables, shouldGiveTypeSizesAndFixedRows) {
    const struct {
        int id;
        uint32_t size;
    } cases[] = {{32, 4}, {33, 4}, {34, 4}, {37, 12}, {41, 52}, {44, 8}, {50, 8}, {124, 12}, {132, 4}, {133, 12}};
    for (const auto &c : cases) EXPECT_EQ(AI_TypeSize(AI_IdToRow(c.id)), c.size) << "type " << c.id;
    EXPECT_EQ(AI_IdToRow(33), AI_C_Row_Int);
    EXPECT_EQ(AI_IdToRow(34), AI_C_Row_Float);
    EXPECT_EQ(AI_IdToRow(37), AI_C_Row_Vector);
    // These three hold rows as well, and must move with the type table: 40 is row 6, 38 is row 4
    // and 43 is row 9.
    EXPECT_EQ(AI_gw_TypeRowObject, AI_IdToRow(40));
    EXPECT_EQ(AI_gw_TypeRowString, AI_IdToRow(38));
    EXPECT_EQ(AI_gw_TypeRowFile, AI_IdToRow(43));
}

// The IDs tried are gaps inside tables (9, 2303, 8004), neighbours of a table's ends (4095, 16506)
// and numbers outside 16 bits (-1, 70000). Zero is also the row of each table's first ID, so a
// caller can't tell the two apart by the result.
TEST_F(NodeTables, shouldReadZeroForIdsNoTableHolds) {
    for (int id : {0, 9, 19, 30, 35, 49, 600, 2058, 2303, 4095, 6001, 8004, 15351, 16506, -1, 70000})
        EXPECT_EQ(AI_IdToRow(id), 0) << "ID " << id;
}

} // namespace

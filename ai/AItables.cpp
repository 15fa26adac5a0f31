/*
 * Holds the tables that pair script IDs with their handlers or copy functions, and builds the
 * reverse map from ID to row. Resolved nodes carry row numbers, so a handler is found by indexing
 * and the order of rows matters as much as their content. AI_InitNodeTables must run before
 * AI_gaw_IdToRow is used. One map serves all five tables, so an ID may appear in only one of them.
 */
#include "ai/AItables.h"

#include <cstring>

#include "ai/AIinterp.h"
#include "ai/AIkeywords.h"
#include "ai/AIref32.h"
#include "ai/builtins/AIfields.h"

namespace {

// The size is a template argument because the copy signature has no room for one. memcpy also lets
// either address be unaligned.
template <uint32_t Size> void CopyBytes(const void *source, void *destination) {
    std::memcpy(destination, source, Size);
}

// Object values: reference codes 1 and 2 become the main actors' words.
void AI_Type_CopyObject(const void *source, void *destination) {
    // The word is read whole into a local before anything is written, so source and destination
    // may be the same cell. The copy holds the actor's word as of now, not the code, and does not
    // follow a later change of main actor.
    uint32_t word;
    std::memcpy(&word, source, 4);
    word = AI_ResolveObjectWord(word);
    std::memcpy(destination, &word, 4);
}

// Packs the size above the ID: Key(37, 12) is 0x000C0025. The ID must stay below 0x10000 or it
// would run into the size.
constexpr uint32_t Key(uint32_t id, uint32_t size) { return size << 16 | id; }

} // namespace

// Rows do not follow the IDs: ID 20 is row 8, and ID 28 is row 19. The last entry, ID 31, is row
// 21, but an end node keeps 31 itself in uc_Category; as that is above every row listed here, the
// runners can test for it without confusing it with a row.
const AI_tdst_NodeKind AI_gast_CategoryTable[AI_C_NbCategories] = {
    {1, AI_Categ_Constant},          {2, AI_Categ_Keyword},          {3, AI_Categ_Function},
    {4, AI_Categ_Field},             {5, AI_Categ_Local},            {6, AI_Categ_LocalArray1D},
    {7, AI_Categ_LocalArray2D},      {8, AI_Categ_LocalArray3D},     {20, AI_Categ_InstanceVar},
    {21, AI_Categ_InstanceArray1D},  {22, AI_Categ_InstanceArray2D}, {23, AI_Categ_InstanceArray3D},
    {24, AI_Categ_TextConstant},     {25, AI_Categ_LocalFill},       {26, AI_Categ_EventValue},
    {27, AI_Categ_CallDynFunction},  {16, AI_Categ_NotCalled},       {17, AI_Node_Skip},
    {18, AI_Node_Skip},              {28, AI_Categ_NotCalled},       {29, AI_Categ_NotCalled},
    {31, AI_Node_Skip},
};

// Type 132 keeps its 4-byte size for its copy too: variable files lay it out as 4 bytes.
const AI_tdst_TypeKind AI_gast_TypeTable[AI_C_NbTypes] = {
    {Key(32, 4), CopyBytes<4>},   {Key(33, 4), CopyBytes<4>},   {Key(34, 4), CopyBytes<4>},
    {Key(37, 12), CopyBytes<12>}, {Key(38, 4), CopyBytes<4>},   {Key(39, 4), CopyBytes<4>},
    {Key(40, 4), AI_Type_CopyObject}, {Key(41, 52), CopyBytes<52>}, {Key(42, 4), CopyBytes<4>},
    {Key(43, 4), CopyBytes<4>},   {Key(44, 8), CopyBytes<8>},   {Key(45, 4), CopyBytes<4>},
    {Key(46, 4), CopyBytes<4>},   {Key(47, 4), CopyBytes<4>},   {Key(48, 4), CopyBytes<4>},
    {Key(50, 8), CopyBytes<8>},   {Key(124, 12), CopyBytes<12>}, {Key(125, 12), CopyBytes<12>},
    {Key(126, 12), CopyBytes<12>}, {Key(127, 12), CopyBytes<12>}, {Key(128, 12), CopyBytes<12>},
    {Key(129, 12), CopyBytes<12>}, {Key(130, 12), CopyBytes<12>}, {Key(131, 12), CopyBytes<12>},
    {Key(132, 4), CopyBytes<4>},  {Key(133, 12), CopyBytes<12>},
};

// The table is constexpr so that the row checks below can read it while compiling. A handler
// receives only the node, which holds a row and not an ID, so handlers shared by several keywords
// get the ID as a template argument; it must equal the ID in the same entry. Inserting an entry
// shifts the rows of all that follow.
constexpr AI_tdst_NodeKind AI_gast_KeywordTable[AI_C_NbKeywords] = {
    {2048, AI_Node_Skip},
    {2049, AI_Node_Skip},
    {2050, AI_Node_Skip},
    {2051, AI_Node_Skip},
    {2052, AI_Node_Skip},
    {2053, AI_Kw_Suspend},
    {2054, AI_Kw_SelectTarget},
    {2055, AI_Kw_WaitTest},
    {2056, AI_Kw_WaitStart},
    {2057, AI_Node_Skip},
    {2100, AI_Kw_Return},
    {2101, AI_Node_Skip},
    {2102, AI_Kw_ParamPush},
    {2103, AI_Kw_ParamTake},
    {2104, AI_Kw_ParamPeek},
    {2105, AI_Kw_ParamDrop},
    {2106, AI_Kw_Stop},
    {2107, AI_Kw_ReturnTrack},
    {2108, AI_Kw_ParamPush},
    {2109, AI_Node_Skip},
    {2110, AI_Node_Skip},
    {2200, AI_Kw_Assign<2200>},
    {2201, AI_Kw_Assign<2201>},
    {2202, AI_Kw_Assign<2202>},
    {2203, AI_Kw_Increment<1>},
    {2204, AI_Kw_Increment<-1>},
    {2205, AI_Kw_Assign<2205>},
    {2206, AI_Kw_Assign<2206>},
    {2207, AI_Kw_Not},
    {2208, AI_Kw_Negate},
    {2209, AI_Kw_Compare<2209>},
    {2210, AI_Kw_Compare<2210>},
    {2211, AI_Kw_Compare<2211>},
    {2212, AI_Kw_Compare<2212>},
    {2213, AI_Kw_Compare<2213>},
    {2214, AI_Kw_Compare<2214>},
    {2215, AI_Kw_Arith<2215>},
    {2216, AI_Kw_Arith<2216>},
    {2217, AI_Kw_Arith<2217>},
    {2218, AI_Kw_Arith<2218>},
    {2219, AI_Kw_Assign<2219>},
    {2220, AI_Kw_Assign<2220>},
    {2221, AI_Kw_Assign<2221>},
    {2222, AI_Kw_Arith<2222>},
    {2223, AI_Kw_Arith<2223>},
    {2224, AI_Kw_Arith<2224>},
    {2225, AI_Kw_Arith<2225>},
    {2226, AI_Kw_Arith<2226>},
    {2227, AI_Kw_Assign<2227>},
    {2228, AI_Kw_Assign<2228>},
    {2229, AI_Kw_Complement},
    {2230, AI_Kw_SameObject},
    {2300, AI_Kw_Jump<2300>},
    {2301, AI_Kw_Jump<2301>},
    {2302, AI_Kw_Jump<2302>},
    {2304, AI_Kw_Jump<2304>},
    {2305, AI_Kw_Jump<2305>},
    {2306, AI_Kw_Jump<2306>},
    {2400, AI_Kw_Vector<2400>},
    {2401, AI_Kw_Vector<2401>},
    {2402, AI_Kw_Vector<2402>},
    {2403, AI_Kw_Vector<2403>},
    {2404, AI_Kw_Vector<2404>},
    {2405, AI_Kw_Vector<2405>},
    {2406, AI_Kw_Vector<2406>},
    {2407, AI_Kw_Vector<2407>},
    {2408, AI_Kw_Vector<2408>},
    {2409, AI_Kw_Vector<2409>},
    {2410, AI_Kw_Vector<2410>},
    {2411, AI_Kw_Vector<2411>},
    {2412, AI_Kw_Vector<2412>},
    {2500, AI_Kw_AssignWhole},
    {2550, AI_Kw_AssignWhole},
    {2551, AI_Kw_TextRefAdd},
    {2600, AI_Kw_AssignFirstWord},
};

// The keyword rows the inline runner names must hold their IDs.
constexpr bool KeywordRun(uint16_t row, uint32_t firstId, uint32_t count) {
    // The whole key is compared, so keyword keys must keep their upper 16 bits zero. A row past
    // the table's end is not a constant expression and stops the build as well.
    for (uint32_t i = 0; i < count; ++i)
        if (AI_gast_KeywordTable[row + i].ul_Key != firstId + i) return false;
    return true;
}
// ID 2303 has no row, so 2304 directly follows 2302. The jump keywords are therefore checked as
// two runs of three, the second starting at row AI_C_KwRow_Jump + 3 with ID 2304.
static_assert(KeywordRun(AI_C_KwRow_ParamPush, 2102, 2) && KeywordRun(AI_C_KwRow_Assign, 2200, 19) &&
              KeywordRun(AI_C_KwRow_Jump, 2300, 3) && KeywordRun(AI_C_KwRow_Jump + 3, 2304, 3) &&
              KeywordRun(AI_C_KwRow_Vector, 2400, 13));

// Row numbers repeat from table to table: ID 550 is row 12 here, and row 12 of the keyword table
// is 2102. A row therefore means something only together with the node's category.
const AI_tdst_NodeKind AI_gast_FieldTable[AI_C_NbFields] = {
    {512, AI_Field_VecX}, {513, AI_Field_VecY}, {514, AI_Field_VecZ},
    {515, AI_Field_MsgSender}, {516, AI_Field_MsgId}, {517, AI_Field_MsgVec1},
    {518, AI_Field_MsgVec2}, {519, AI_Field_MsgFloat1}, {520, AI_Field_MsgFloat2},
    {521, AI_Field_MsgObject2}, {522, AI_Field_MsgInt1}, {523, AI_Field_MsgInt2},
    {550, AI_Field_DesignFlags1}, {551, AI_Field_DesignInt1}, {552, AI_Field_DesignInt2},
    {553, AI_Field_DesignFloat1}, {554, AI_Field_DesignFloat2}, {555, AI_Field_DesignVec1},
    {556, AI_Field_DesignVec2}, {557, AI_Field_DesignObject1}, {558, AI_Field_DesignObject2},
    {559, AI_Field_DesignRef1}, {560, AI_Field_DesignRef2}, {561, AI_Field_DesignText1},
    {562, AI_Field_DesignText2}, {563, AI_Field_DesignInt3}, {564, AI_Field_DesignFlags2},
};

// Indexed by ID. An ID that is in no table reads 0, which is also a real row in each table, so 0
// alone does not show that the ID was found.
uint16_t AI_gaw_IdToRow[AI_C_MaxId + 1];
// The 9 is the row of type 43 in the type table; AI_InitNodeTables works all three out again from
// the map.
int16_t AI_gw_TypeRowString = AI_C_Row_String, AI_gw_TypeRowObject = AI_C_Row_Object, AI_gw_TypeRowFile = 9;

// N comes from the array itself, so the row count cannot drift from the table. The mask drops the
// size in type keys: 0x0004002B gives ID 43, stored as row 9. Every ID must be at most AI_C_MaxId,
// since the map has no entry beyond it.
template <typename Row, size_t N> static void Fill(const Row (&table)[N]) {
    for (size_t i = 0; i < N; ++i) AI_gaw_IdToRow[table[i].ul_Key & 0xFFFF] = uint16_t(i);
}

// The map is cleared before any table is entered, so running this again gives the same result. If
// two tables shared an ID, the one filled later would win.
void AI_InitNodeTables() {
    std::memset(AI_gaw_IdToRow, 0, sizeof AI_gaw_IdToRow);
    Fill(AI_gast_CategoryTable);
    Fill(AI_gast_TypeTable);
    Fill(AI_gast_KeywordTable);
    Fill(AI_gast_FunctionTable);
    Fill(AI_gast_FieldTable);
    // Read only after the type table has been entered; before that these IDs would give row 0.
    AI_gw_TypeRowString = int16_t(AI_gaw_IdToRow[38]);
    AI_gw_TypeRowObject = int16_t(AI_gaw_IdToRow[40]);
    AI_gw_TypeRowFile = int16_t(AI_gaw_IdToRow[43]);
}

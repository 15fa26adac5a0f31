// The five node-kind tables and the ID-to-row lookup.
//
// Every numeric script ID belongs to one table: categories, value types,
// keywords, built-ins (the function table) and fields. Resolution turns an ID
// into its row once, so running a node costs one indexed call. The tables are
// constant; the lookup is filled once at engine start.
//
// The interpreter as a whole: the context globals, the value stack (cells of
// 64 bytes, 4096 entries), the parameter stack and the 10024-byte local stack
// are plain globals (AIinterp.h) that compiled scripts may reach; running past
// any capacity is a fatal report naming the stack. A bad local offset, array
// index, variable offset, target or text is a script error (AI_ScriptError,
// logged once per text and function) and the access goes to a zeroed scratch
// cell; AI_ArrayBounds gives the block an array lies in for the built-ins that
// read arrays. Integer division by 0 gives 0 and INT_MIN / -1 gives INT_MIN.
// Words scripts see for addresses go through Ref32 (AIref32.h); debug and
// sanitizer builds also check that an object word names a live game object
// (engine/OBJects/OBJlive.h). The script pass walks the world's active table
// (ScriptObjects in ai_frame.cpp, the one place to switch to a sorted AI
// list). The ai and engine libraries depend on each other; the frame step
// reaches the interpreter through ENG_gst_AppLinks.pf_FrameDelta. Tests build
// node lists with the data kit's NodeListBuilder
// (tools/datakit/nodelist_builder.h).
#pragma once

#include <cstdint>

#include "ai/AIstruct.h"

constexpr int AI_C_NbCategories = 22;
constexpr int AI_C_NbTypes = 26;
constexpr int AI_C_NbKeywords = 75;
constexpr int AI_C_NbFunctions = 1173;
constexpr int AI_C_NbFields = 27;
constexpr int AI_C_MaxId = 16505;

extern const AI_tdst_NodeKind AI_gast_CategoryTable[AI_C_NbCategories];
extern const AI_tdst_TypeKind AI_gast_TypeTable[AI_C_NbTypes];
extern const AI_tdst_NodeKind AI_gast_KeywordTable[AI_C_NbKeywords];
extern const AI_tdst_NodeKind AI_gast_FunctionTable[AI_C_NbFunctions];
extern const AI_tdst_NodeKind AI_gast_FieldTable[AI_C_NbFields];

// Row of every ID 0 to 16505 within its own table; 0 for IDs no table holds.
extern uint16_t AI_gaw_IdToRow[AI_C_MaxId + 1];
// Rows of the string, object and loaded-file types, recorded by AI_InitNodeTables.
extern int16_t AI_gw_TypeRowString, AI_gw_TypeRowObject, AI_gw_TypeRowFile;

void AI_InitNodeTables();
// Row of an ID (0 outside the lookup's range).
inline uint16_t AI_IdToRow(int id) { return id >= 0 && id <= AI_C_MaxId ? AI_gaw_IdToRow[id] : 0; }

// Size in bytes of a value of the type row (0 for a row outside the table).
inline uint32_t AI_TypeSize(int row) {
    return row >= 0 && row < AI_C_NbTypes ? AI_gast_TypeTable[row].ul_Key >> 16 : 0;
}
inline int AI_TypeId(int row) { return row >= 0 && row < AI_C_NbTypes ? int(AI_gast_TypeTable[row].ul_Key & 0xFFFF) : 0; }
// Copies one value of the type row (nothing for a row outside the table).
// Inline: every push, take and assignment goes through it, and the
// boolean, integer and float rows need no call.
inline void AI_CopyTyped(int row, const void *source, void *destination) {
    if (uint32_t(row) <= 2) {
        __builtin_memcpy(destination, source, 4);
        return;
    }
    if (uint32_t(row) < uint32_t(AI_C_NbTypes)) AI_gast_TypeTable[row].pfn_Handler(source, destination);
}

// Category handlers, for the category table and the loops that call them.
AI_tdst_Node *AI_Node_Skip(AI_tdst_Node *node);
AI_tdst_Node *AI_Categ_Constant(AI_tdst_Node *node);
AI_tdst_Node *AI_Categ_Keyword(AI_tdst_Node *node);
AI_tdst_Node *AI_Categ_Function(AI_tdst_Node *node);
AI_tdst_Node *AI_Categ_Field(AI_tdst_Node *node);
AI_tdst_Node *AI_Categ_Local(AI_tdst_Node *node);
AI_tdst_Node *AI_Categ_LocalArray1D(AI_tdst_Node *node);
AI_tdst_Node *AI_Categ_LocalArray2D(AI_tdst_Node *node);
AI_tdst_Node *AI_Categ_LocalArray3D(AI_tdst_Node *node);
AI_tdst_Node *AI_Categ_InstanceVar(AI_tdst_Node *node);
AI_tdst_Node *AI_Categ_InstanceArray1D(AI_tdst_Node *node);
AI_tdst_Node *AI_Categ_InstanceArray2D(AI_tdst_Node *node);
AI_tdst_Node *AI_Categ_InstanceArray3D(AI_tdst_Node *node);
AI_tdst_Node *AI_Categ_TextConstant(AI_tdst_Node *node);
AI_tdst_Node *AI_Categ_LocalFill(AI_tdst_Node *node);
AI_tdst_Node *AI_Categ_EventValue(AI_tdst_Node *node);
AI_tdst_Node *AI_Categ_CallDynFunction(AI_tdst_Node *node);
// The call at node with its arguments in the decoded list caller (null: none).
AI_tdst_Node *AI_CallDynFunction(AI_tdst_Node *node, const AI_tdst_Decoded *caller);
AI_tdst_Node *AI_Categ_NotCalled(AI_tdst_Node *node);

// A node whose category or table row lies outside its table: a script
// error that leaves the track.
AI_tdst_Node *AI_BadNode(AI_tdst_Node *node);

// Runs one node: keyword and built-in nodes go straight to their evaluator.
// Every loop over nodes runs them through here.
inline AI_tdst_Node *AI_RunNode(AI_tdst_Node *node) {
    uint8_t category = node->uc_Category;
    uint16_t row = uint16_t(node->w_Param);
    if (category == 1) return row < AI_C_NbKeywords ? AI_gast_KeywordTable[row].pfn_Handler(node) : AI_BadNode(node);
    if (category == 2) return row < AI_C_NbFunctions ? AI_gast_FunctionTable[row].pfn_Handler(node) : AI_BadNode(node);
    return category < AI_C_NbCategories ? AI_gast_CategoryTable[category].pfn_Handler(node) : AI_BadNode(node);
}

// Category rows the loops test.
constexpr uint8_t AI_C_CategRow_Constant = 0;
constexpr uint8_t AI_C_CategRow_Keyword = 1;
constexpr uint8_t AI_C_CategRow_Local = 4;
constexpr uint8_t AI_C_CategRow_CallDynFunction = 15;
constexpr uint8_t AI_C_CategRow_EndOfArgs = 16;
constexpr uint8_t AI_C_CategRow_BodyStart = 19;
constexpr uint8_t AI_C_CategRow_BodyEnd = 20;

// Keyword rows the inline runner handles itself: the parameter push and
// take (2102, 2103), the run 2200-2218, the jumps 2300-2302 and 2304-2306
// and the vector run 2400-2412.
constexpr uint16_t AI_C_KwRow_ParamPush = 12;
constexpr uint16_t AI_C_KwRow_ParamTake = 13;
constexpr uint16_t AI_C_KwRow_Assign = 21;
constexpr uint16_t AI_C_KwRow_Jump = 52;
constexpr uint16_t AI_C_KwRow_Vector = 58;


// Script records: nodes, functions, models, variable descriptions, instances,
// the value-stack entry, the node-kind table row and the track result codes.
//
// A script function is a list of 8-byte nodes ending with a node of category
// 31; the interpreter walks it by calling the handler of each node's category
// row. Models are shared by every instance of a model and counted by use; an
// instance holds the five tracks (function, next node, wait timer) and the two
// variable blocks of one game object. Addresses the scripts themselves see
// (node constants, variable blocks, value cells) are 32-bit words (Ref32);
// every other pointer here is native. Records come from the default
// allocator and belong to the main thread.
#pragma once

#include <cstdint>

#include "ai/AIref32.h"
#include "engine/OBJects/OBJmessages.h"

struct OBJ_tdst_GameObject;
struct AI_tdst_FactoryData;
struct AI_tdst_Decoded;

struct AI_tdst_Node {
    int32_t l_Value;     // constant, variable offset, jump distance or archive key
    int16_t w_Param;     // type, keyword, built-in or field row after resolution
    uint8_t uc_Flags;    // 0x04 on a first node: the list is resolved
    uint8_t uc_Category; // category row after resolution; the end node keeps 31
};
static_assert(sizeof(AI_tdst_Node) == 8);

constexpr uint8_t AI_C_Category_End = 31;
constexpr uint8_t AI_C_NodeFlag_Resolved = 0x04;

// What a handler returns: the next node, or a track code below 7.
constexpr uintptr_t AI_C_Code_Suspend = 0;
constexpr uintptr_t AI_C_Code_Stop = 1;
constexpr uintptr_t AI_C_Code_LeaveTrack = 2;
constexpr uintptr_t AI_C_Code_Destroyed = 3;
constexpr uintptr_t AI_C_Code_ReturnTrack = 4;
constexpr uintptr_t AI_C_Code_Rerun = 5;
constexpr uintptr_t AI_C_Code_Abort = 6;
constexpr uintptr_t AI_C_Code_Limit = 7;
// What a native track function returns when it ran to its end.
constexpr int AI_C_Native_Done = 1000;

inline AI_tdst_Node *AI_Code(uintptr_t code) { return reinterpret_cast<AI_tdst_Node *>(code); }
inline bool AI_IsCode(const AI_tdst_Node *node) { return reinterpret_cast<uintptr_t>(node) < AI_C_Code_Limit; }
// A track position while its function runs natively.
inline AI_tdst_Node *AI_NativePosition() { return reinterpret_cast<AI_tdst_Node *>(~uintptr_t(0)); }

using AI_tdpfn_Node = AI_tdst_Node *(*)(AI_tdst_Node *node);
using AI_tdpfn_Copy = void (*)(const void *source, void *destination);
// A native track function: 1000 at its end, or a track code.
using AI_tdpfn_Native = int (*)();

// One row of a node-kind table: low 16 bits of the key the ID, high 16 bits
// a size in bytes (type table only).
struct AI_tdst_NodeKind {
    uint32_t ul_Key;
    AI_tdpfn_Node pfn_Handler;
};
struct AI_tdst_TypeKind {
    uint32_t ul_Key;
    AI_tdpfn_Copy pfn_Handler;
};

struct AI_tdst_Function {
    AI_tdst_Node *pst_Nodes; // null when not loaded
    uint32_t ul_Identifier;
    uint32_t ul_LocalSize; // bytes of locals its own nodes use
    char *pc_Data;         // string data of its string constants, zero-terminated
    uint32_t ul_DataSize;  // bytes of pc_Data before the terminator
    int16_t w_UseCount;
    AI_tdpfn_Native pfn_Native;
    uint32_t ul_Stamp;
    AI_tdst_Decoded *pst_Decoded; // its nodes decoded for the inline runner, or null
    uint32_t ul_BlockWords;       // words of its instance's block the native twin reads (0: none known)
};

// Variable descriptor, 12 bytes as stored.
struct AI_tdst_VarDescriptor {
    uint32_t ul_Offset;
    uint32_t ul_Shape; // bits 30-31: dimension words in front; bits 0-29: elements
    int16_t w_Type;    // type row after loading
    uint16_t uw_Flags;
};
static_assert(sizeof(AI_tdst_VarDescriptor) == 12);

constexpr uint16_t AI_C_VarFlag_Saved = 0x10;
constexpr uint16_t AI_C_VarFlag_ResetWithWorld = 0x20;
constexpr int AI_C_NbTracks = 5;

struct AI_tdst_VarsDesc {
    uint8_t *pc_InitValues;
    uint32_t ul_Size;
    AI_tdst_VarDescriptor *pst_Descriptors;
    uint32_t ul_Count;
    uint32_t ul_FirstWord;
    uint32_t *pul_Identifiers; // two words per variable: name checksum, 0
    AI_tdst_Function *apst_TrackFunctions[AI_C_NbTracks];
    int32_t i_NbCallbacks;
    AI_tdst_Function **ppst_Callbacks; // by callback kind; null entries allowed
};

struct AI_tdst_Model {
    AI_tdst_VarsDesc *pst_VarsDesc;
    AI_tdst_Function **ppst_Functions;
    int32_t l_NbFunctions;
    uint16_t uw_UseCount;
    uint8_t uc_Resolved;
    uint8_t uc_ListsVars; // its file names a variable file, whether or not that file loaded
};

struct AI_tdst_Callback {
    AI_tdst_Function *pst_Function; // null: a free entry
    int32_t i_Kind;
    OBJ_tdst_GameObject *pst_Object;
};

struct AI_tdst_Instance {
    AI_tdst_Model *pst_Model;
    AI_tdst_Node *apst_TrackNode[AI_C_NbTracks]; // next node; AI_NativePosition(); null
    AI_tdst_Function *apst_TrackFunction[AI_C_NbTracks];
    float af_TrackTimer[AI_C_NbTracks];
    uint8_t *pc_VarsBufferInit;
    uint8_t *pc_VarsBuffer;
    int32_t i_NbCallbacks;
    AI_tdst_Callback *pst_Callbacks;
    AI_tdst_VarsDesc *pst_VarsDesc; // own stored values, until merged
    AI_tdst_FactoryData *pst_FactoryData; // the live factory record it works on
};

// A value-stack entry: the type row and where the value lies (the cell, or
// the variable a reference designates).
struct AI_tdst_StackEntry {
    int16_t w_TypeRow;
    void *p_Value;
};

// A callable script-defined function, indexed by a category-27 node's w_Param.
using AI_tdpfn_DynNative = AI_tdst_Node *(*)();
struct AI_tdst_DynAIFunction {
    uint32_t ul_Index;
    uint32_t ul_FunctionId;
    uint32_t ul_ModelKey;
    uint32_t ul_FileKey;
    AI_tdst_Node *pst_Nodes; // starts with the category-28 start marker
    int32_t i_NbParams;
    int32_t i_ReturnType;
    int32_t ai_ParamTypes[16];
    AI_tdpfn_DynNative pfn_Native; // always null: script-defined functions run their nodes
    const AI_tdst_Decoded *pst_Decoded; // the decoded list holding its nodes, as of the stamp
    uint32_t ul_DecodedStamp;
};

// The script message record, AI_tdst_Message, is in engine/OBJects/OBJmessages.h.

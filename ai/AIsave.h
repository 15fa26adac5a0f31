// The saved-game block: the script state a save file carries behind the
// shell's own header. Its header names the save point, the play time and
// the caller's value; then the world instance's variables marked 0x10, the
// factory pool's byte count and the pool itself, which lives here for good
// (live factory records link into it). Save built-ins 6500-6509 fill, write,
// read and restore it through the shell's save files. Main thread only.
//
// The factory pool (AIfactory.h) lives inside this block and live records link
// to it by its 32-bit word. Saved variables of reference types (strings,
// files, objects, messages, sound events) are stored as zeros and never
// restored, so no address goes to disk or comes back from one; saved variables
// passing the 200-byte room log an error and the next save is recorded as
// failed without writing. The save built-ins call the shell's PCHD_SaveGame /
// PCHD_LoadGame and record results with PCHD_SetOperationResult (save kind 0,
// load kind 3), all through ENG_gst_AppLinks, which the shell fills at start
// (PCHD_LinkScriptSaves): before that nothing is saved or loaded.
//
// The interface scripts name these built-ins otherwise:
// | scripts' name                      | here                               |
// |------------------------------------|------------------------------------|
// | AI_EvalFunc_SAVEGameWrite_C        | AI_EvalFunc_SAVESave_C             |
// | AI_EvalFunc_SAVEGameRead_C         | AI_EvalFunc_SAVELoad_C             |
// | AI_EvalFunc_SAVEVarsStore_C        | AI_StoreSaveBlock                  |
// | AI_EvalFunc_SAVEVarsRestore_C      | AI_RestoreSaveBlock                |
// | AI_EvalFunc_SAVEPointSet_C         | AI_EvalFunc_FESavePointSet_C       |
// | AI_EvalFunc_OVLSaveResultShow_C    | AI_EvalFunc_FESaveResult_C         |
// | AI_EvalFunc_OVLLoadResultShow_C    | AI_EvalFunc_FELoadResult_C         |
// AI_EvalFunc_SAVESlotInfoGet_C takes the kind alone.
#pragma once

#include <cstdint>

#include "ai/AIfactory.h"

constexpr uint32_t AI_C_SaveVarsRoom = 200;
constexpr uint32_t AI_C_SaveVersion = 327880;
constexpr int AI_C_SaveResult_Save = 0;
constexpr int AI_C_SaveResult_Load = 3;

// 36220 bytes, little-endian like the machine.
struct AI_tdst_SaveBlock {
    uint32_t ul_SavePoint;
    uint32_t ul_PlayTime; // seconds
    uint32_t ul_CallerValue;
    uint32_t ul_Version; // AI_C_SaveVersion, not checked on load
    uint8_t auc_Vars[AI_C_SaveVarsRoom];
    uint32_t ul_PoolBytes;
    AI_tdst_FactoryData ast_Pool[AI_C_FactoryPoolSize];
};
static_assert(sizeof(AI_tdst_SaveBlock) == 36220);
extern AI_tdst_SaveBlock AI_gst_SaveBlock;

struct AI_tdst_SavePoint {
    uint16_t uw_Code;
    uint16_t uw_Percent;
};
constexpr int AI_C_NbSavePoints = 42;
extern const AI_tdst_SavePoint AI_gast_SavePoints[AI_C_NbSavePoints];

// The row of the code's low 12 bits, or -1.
int AI_GetSavePointRow(uint32_t code);
// The position the shell stores for a save point: its row, one more from
// row 2 on, 0 for a code without a row.
uint32_t AI_GetSavePointPosition(uint32_t code);
// Fills the variable part from the instance's saved variables (null: the
// world-level instance's) and the pool byte count. A model whose saved
// variables pass the 200 bytes logs, stores what fits and answers false.
bool AI_StoreSaveBlock(const AI_tdst_Instance *instance = nullptr);
// Puts the play time, the instance's saved variables (null: the world-level
// instance's) and the factory pool back.
void AI_RestoreSaveBlock(AI_tdst_Instance *instance = nullptr);

void AI_EvalFunc_SAVESave_C(int32_t slot, int32_t code, int32_t value);
void AI_EvalFunc_SAVELoad_C(int32_t slot);
// A loaded block the scripts cannot continue from (it names no map): logs
// why and records the load as failed on invalid data, so that the front end
// shows its invalid-data box as for any damaged save.
void AI_RefuseLoadedGame(const char *why);
int AI_EvalFunc_SAVESlotInfoGet_C(int32_t kind);
const char *AI_EvalFunc_SAVESlotNameGet_C(int32_t a, int32_t b);
int AI_EvalFunc_SAVEStatusGet_C(int32_t kind);

AI_tdst_Node *AI_EvalFunc_SAVEStore(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_SAVESave(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_SAVELoad(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_SAVERestore(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_SAVESlotInfoGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_SAVESlotNameGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_SAVEAvailable(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_SAVEStatusGet(AI_tdst_Node *node);

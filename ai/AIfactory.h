// Factory data: a small persistent state of script objects (a position, a
// sight direction, an integer and free word slots) filed under the object's
// owner key. Live records sit in an ordered key map; each links to a record
// of the fixed pool of 1000 inside the saved-game block, which checkpoints
// fill, world resets read back and saved games carry. An instance works on
// the live record its pst_FactoryData designates. Misuse (no record, a value
// never set, an offset outside 0-6, key -1) is a fatal report. Main thread only.
#pragma once

#include <cstdint>

#include "ai/AIstruct.h"

struct MATH_tdst_Vector;
struct OBJ_tdst_GameObject;

// 36 bytes, stored byte for byte in saved games.
struct AI_tdst_FactoryData {
    uint32_t ul_Link; // live: the pool record's word (0: none); pool: the key
    uint32_t aul_Slots[7]; // position 0-2, sight 3-5, integer 6
    uint8_t uc_Flag;
    uint8_t auc_Zero[3];
};
static_assert(sizeof(AI_tdst_FactoryData) == 36);

constexpr uint8_t AI_C_Factory_Checkpointed = 0x02;
constexpr uint8_t AI_C_Factory_Position = 0x08;
constexpr uint8_t AI_C_Factory_Sight = 0x10;
constexpr uint8_t AI_C_Factory_Integer = 0x20;
constexpr uint32_t AI_C_FactoryPoolSize = 1000;

extern AI_tdst_FactoryData (&AI_gast_FactoryPool)[AI_C_FactoryPoolSize];
extern uint32_t AI_gul_FactoryPoolCount;

void AI_Factory_SetPosition(AI_tdst_FactoryData *data, const MATH_tdst_Vector *position);
void AI_Factory_SetSight(AI_tdst_FactoryData *data, const MATH_tdst_Vector *sight);
void AI_Factory_SetInteger(AI_tdst_FactoryData *data, int32_t value);
void AI_Factory_SetOffsetInt(AI_tdst_FactoryData *data, int32_t offset, int32_t value);
void AI_Factory_SetOffsetFloat(AI_tdst_FactoryData *data, int32_t offset, float value);
void AI_Factory_GetPosition(const AI_tdst_FactoryData *data, MATH_tdst_Vector *position);
void AI_Factory_GetSight(const AI_tdst_FactoryData *data, MATH_tdst_Vector *sight);
int32_t AI_Factory_GetInteger(const AI_tdst_FactoryData *data);
int32_t AI_Factory_GetOffsetInt(const AI_tdst_FactoryData *data, int32_t offset);
float AI_Factory_GetOffsetFloat(const AI_tdst_FactoryData *data, int32_t offset);

// 1 when a live or pooled record of the key existed; the record (or null) in *data.
int AI_Factory_GetOrCreate(uint32_t key, AI_tdst_FactoryData **data, int create);
int AI_Factory_Create(uint32_t key, AI_tdst_FactoryData **data);
int AI_Factory_Find(uint32_t key, AI_tdst_FactoryData **data);
// Frees every live record (a reset flag also empties the pool) and detaches
// the records of the current world's instances.
void AI_Factory_ClearKeyMap(int reset);
// Every live record back to its checkpoint copy.
void AI_Factory_ResetKeyMap();
void AI_Factory_CheckpointAll();
void AI_Factory_CheckpointCalled();
// Live records in the map.
uint32_t AI_Factory_LiveCount();

// The C twin of 15900: moves the object and its chain to the position, then
// lets its two-segment chain modifier follow (null, or a modifier without data).
void *AI_EvalFunc_OBJTeleport_C(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *position);

// The C twins of the factory built-ins 16000-16016 (on the called instance's record).
void AI_EvalFunc_FACTPositionSet_C(const MATH_tdst_Vector *position);
void AI_EvalFunc_FACTSightSet_C(const MATH_tdst_Vector *sight);
void AI_EvalFunc_FACTIntegerSet_C(int32_t value);
void AI_EvalFunc_FACTPositionGet_C(MATH_tdst_Vector *position);
void AI_EvalFunc_FACTSightGet_C(MATH_tdst_Vector *sight);
int32_t AI_EvalFunc_FACTIntegerGet_C();
int AI_EvalFunc_FACTFlagTest_C(int32_t bits);
void AI_EvalFunc_FACTCreate_C(int32_t key);
void AI_EvalFunc_FACTKeyMapClear_C();
int AI_EvalFunc_FACTFind_C(int32_t key);
// The key-map test and set under the names the models call them by.
inline int AI_EvalFunc_FACTIntGet_C(int32_t key) { return AI_EvalFunc_FACTFind_C(key); }
inline void AI_EvalFunc_FACTIntSet_C(int32_t key) { AI_EvalFunc_FACTCreate_C(key); }
// Name map: AI_EvalFunc_FACTCommit_C = AI_EvalFunc_FACTCheckpointAll_C.
void AI_EvalFunc_FACTCheckpointAll_C();
void AI_EvalFunc_FACTOffsetIntSet_C(int32_t offset, int32_t value);
int32_t AI_EvalFunc_FACTOffsetIntGet_C(int32_t offset);
void AI_EvalFunc_FACTOffsetFloatSet_C(int32_t offset, float value);
float AI_EvalFunc_FACTOffsetFloatGet_C(int32_t offset);

AI_tdst_Node *AI_EvalFunc_FACTPositionSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_FACTSightSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_FACTIntegerSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_FACTPositionGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_FACTSightGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_FACTIntegerGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_FACTFlagTest(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_FACTCreate(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_FACTKeyMapClear(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_FACTFind(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_FACTCheckpointAll(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_FACTOffsetIntSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_FACTOffsetIntGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_FACTOffsetFloatSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_FACTOffsetFloatGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_FACTKeyMapClearAll(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_FACTCheckpoint(AI_tdst_Node *node);

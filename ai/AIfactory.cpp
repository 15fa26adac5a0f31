// Factory data: the key map of live records and the pool they link to.
// The map's nodes and the live records come from the default allocator; the
// pool is the saved-game block's. A live record links to its pool record by
// the pool record's word (the block is a global below 4 GB).
#include "ai/AIfactory.h"

#include <cstring>
#include <functional>
#include <map>

#include "ai/AIinterp.h"
#include "ai/AIsave.h"
#include "ai/ai_objects.h"
#include "ai/ai_world.h"
#include "ai/builtins/AIevaluator.h"
#include "base/log.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJhierarchy.h"
#include "engine/WORld/WORworld.h"
#include "engine/modifiers/MDFobject.h"
#include "sdk/MATHs/MATHvector.h"

// A reference, not a copy: writing a pool record changes the saved-game block directly.
AI_tdst_FactoryData (&AI_gast_FactoryPool)[AI_C_FactoryPoolSize] = AI_gst_SaveBlock.ast_Pool;
// Lookups scan only this many entries, so setting it to 0 empties the pool without touching the
// records.
uint32_t AI_gul_FactoryPoolCount = 0;

namespace {

// The live records by key, in ascending key order. Never destroyed: its
// nodes come from the engine's allocator, which a program may close before
// the static destructors run.
using FactoryKeyMap = std::map<uint32_t, AI_tdst_FactoryData *, std::less<uint32_t>,
                               MemAllocator<std::pair<const uint32_t, AI_tdst_FactoryData *>>>;
FactoryKeyMap &AI_gst_FactoryKeyMap = *new FactoryKeyMap;

// Being noreturn, it lets callers use the checked pointer or offset right after the check.
[[noreturn]] void Fatal(int line, const char *expression, const char *message) {
    ERR_AssertFailed(0, "AIfactory", line, expression, message, nullptr, 1);
}

void NeedRecord(const AI_tdst_FactoryData *data) {
    if (!data) Fatal(__LINE__, "_pst_FactoryData", "No Factory Data allocated. See an engineer");
}

// The offsets address the same seven words as the typed values: offset 4 is the second component
// of the sight.
void NeedOffset(int32_t offset) {
    if (offset < 0 || offset > 6) Fatal(__LINE__, "((_i_Offset >= 0) && (_i_Offset <= 6))", "Incorrect offset");
}

// Only for live records; in a pool record ul_Link holds the key, which is no address.
AI_tdst_FactoryData *PoolRecord(const AI_tdst_FactoryData *live) { return Mem_WordTo<AI_tdst_FactoryData>(live->ul_Link); }

// Copies raw 4-byte words, so floats keep their bit pattern. first + count must not exceed 7.
void StoreSlots(AI_tdst_FactoryData *data, int first, const void *words, int count) {
    std::memcpy(&data->aul_Slots[first], words, size_t(count) * 4);
}

void Checkpoint(uint32_t key, AI_tdst_FactoryData *live) {
    // Set before the copy so that the pool record carries the flag too and a live record rebuilt
    // from it counts as checkpointed.
    live->uc_Flag |= AI_C_Factory_Checkpointed;
    if (AI_tdst_FactoryData *pool = PoolRecord(live)) {
        *pool = *live;
        // The struct copy brought the live record's link along; without the key put back,
        // GetOrCreate would no longer find this pool record.
        pool->ul_Link = key;
    }
}

// The called instance's record; a fatal report without one.
AI_tdst_FactoryData *CalledRecord() {
    AI_tdst_FactoryData *data = AI_gpst_CalledInstance ? AI_gpst_CalledInstance->pst_FactoryData : nullptr;
    if (!data) Fatal(__LINE__, "pst_Instance->pst_FactoryData != 0L", "Factory Not initialize");
    return data;
}

// Hands out the address of the instance's field, so Create and Find replace its record directly;
// the field may still be null.
AI_tdst_FactoryData **CalledSlot() {
    if (!AI_gpst_CalledInstance) Fatal(__LINE__, "pst_Instance->pst_FactoryData != 0L", "Factory Not initialize");
    return &AI_gpst_CalledInstance->pst_FactoryData;
}

// Checked by Create and Find; GetOrCreate itself takes any key.
void CheckKey(uint32_t key) {
    if (key == 0xFFFFFFFFu) Fatal(__LINE__, "ul_Key != -1", "Invalid Key used");
}

} // namespace

void AI_Factory_SetPosition(AI_tdst_FactoryData *data, const MATH_tdst_Vector *position) {
    NeedRecord(data);
    if (!position) Fatal(__LINE__, "_pst_Position", "Invalid Position to save");
    StoreSlots(data, 0, position, 3);
    // The getter refuses to read until this bit is set, which tells a stored zero vector from one
    // never stored.
    data->uc_Flag |= AI_C_Factory_Position;
}

void AI_Factory_SetSight(AI_tdst_FactoryData *data, const MATH_tdst_Vector *sight) {
    NeedRecord(data);
    if (!sight) Fatal(__LINE__, "_pst_Sight", "Invalid Sighting to save");
    StoreSlots(data, 3, sight, 3);
    data->uc_Flag |= AI_C_Factory_Sight;
}

void AI_Factory_SetInteger(AI_tdst_FactoryData *data, int32_t value) {
    NeedRecord(data);
    StoreSlots(data, 6, &value, 1);
    data->uc_Flag |= AI_C_Factory_Integer;
}

// Sets no flag: after writing offset 6 on a fresh record, AI_Factory_GetInteger still ends in a
// fatal report, while the offset getter returns the value.
void AI_Factory_SetOffsetInt(AI_tdst_FactoryData *data, int32_t offset, int32_t value) {
    NeedRecord(data);
    NeedOffset(offset);
    StoreSlots(data, offset, &value, 1);
}

void AI_Factory_SetOffsetFloat(AI_tdst_FactoryData *data, int32_t offset, float value) {
    NeedRecord(data);
    NeedOffset(offset);
    // The bits are stored unconverted: 1.0f read back through the integer getter gives 0x3F800000.
    StoreSlots(data, offset, &value, 1);
}

void AI_Factory_GetPosition(const AI_tdst_FactoryData *data, MATH_tdst_Vector *position) {
    NeedRecord(data);
    if (!(data->uc_Flag & AI_C_Factory_Position)) Fatal(__LINE__, nullptr, "No position available in the factory");
    std::memcpy(position, &data->aul_Slots[0], 12);
}

void AI_Factory_GetSight(const AI_tdst_FactoryData *data, MATH_tdst_Vector *sight) {
    NeedRecord(data);
    if (!(data->uc_Flag & AI_C_Factory_Sight)) Fatal(__LINE__, nullptr, "No sight available in the factory");
    std::memcpy(sight, &data->aul_Slots[3], 12);
}

int32_t AI_Factory_GetInteger(const AI_tdst_FactoryData *data) {
    NeedRecord(data);
    if (!(data->uc_Flag & AI_C_Factory_Integer)) Fatal(__LINE__, nullptr, "No Integer available in the factory");
    return int32_t(data->aul_Slots[6]);
}

// No flag is checked here; a slot never written reads 0, because new records are zeroed.
int32_t AI_Factory_GetOffsetInt(const AI_tdst_FactoryData *data, int32_t offset) {
    NeedRecord(data);
    NeedOffset(offset);
    return int32_t(data->aul_Slots[offset]);
}

float AI_Factory_GetOffsetFloat(const AI_tdst_FactoryData *data, int32_t offset) {
    NeedRecord(data);
    NeedOffset(offset);
    float value;
    std::memcpy(&value, &data->aul_Slots[offset], 4);
    return value;
}

// Looks among the live records, then in the pool, and last makes a new record if create is set.
// The result tells whether the key was known, not whether a record was delivered: a newly created
// one returns 0 with *data set.
int AI_Factory_GetOrCreate(uint32_t key, AI_tdst_FactoryData **data, int create) {
    *data = nullptr;
    // One lookup both searches and reserves the entry. Its null value must be filled or erased
    // before returning, since the loops over the map dereference every record.
    auto [entry, inserted] = AI_gst_FactoryKeyMap.emplace(key, nullptr);
    if (!inserted) {
        *data = entry->second;
        return 1;
    }
    AI_tdst_FactoryData *pooled = nullptr;
    // Reached when no live record exists, for example after a clear that kept the pool.
    for (uint32_t i = 0; i < AI_gul_FactoryPoolCount && !pooled; ++i)
        if (AI_gast_FactoryPool[i].ul_Link == key) pooled = &AI_gast_FactoryPool[i];
    if (!create && !pooled) {
        AI_gst_FactoryKeyMap.erase(entry);
        return 0;
    }
    auto *live = static_cast<AI_tdst_FactoryData *>(Allocator::Allocate(Mem_GetDefaultAllocator(), sizeof(AI_tdst_FactoryData)));
    entry->second = *data = live;
    if (pooled) {
        *live = *pooled;
        // The copied link is the key; a live record needs the word of its pool record instead.
        live->ul_Link = Ref32::Of(pooled).ul_Word;
        return 1;
    }
    std::memset(live, 0, sizeof *live);
    // With all 1000 pool records taken, the new live record still works but keeps link 0, so a
    // checkpoint has nowhere to store it.
    if (AI_gul_FactoryPoolCount < AI_C_FactoryPoolSize) {
        AI_tdst_FactoryData *pool = &AI_gast_FactoryPool[AI_gul_FactoryPoolCount++];
        std::memset(pool, 0, sizeof *pool);
        pool->ul_Link = key;
        live->ul_Link = Ref32::Of(pool).ul_Word;
    }
    return 0;
}

int AI_Factory_Create(uint32_t key, AI_tdst_FactoryData **data) {
    CheckKey(key);
    return AI_Factory_GetOrCreate(key, data, 1);
}

// Not a pure query: a key found only in the pool gets a live record allocated here.
int AI_Factory_Find(uint32_t key, AI_tdst_FactoryData **data) {
    CheckKey(key);
    return AI_Factory_GetOrCreate(key, data, 0);
}

// Without reset the pool keeps its checkpoints, and a later Find or Create rebuilds the live
// records from them. Pointers to live records are invalid afterwards, hence the detaching below.
void AI_Factory_ClearKeyMap(int reset) {
    for (auto &[key, live] : AI_gst_FactoryKeyMap) Mem_Free(live);
    AI_gst_FactoryKeyMap.clear();
    if (reset) AI_gul_FactoryPoolCount = 0;
    // Done before the return below, so the world-level instance lets go of its record even when
    // there is no current world.
    if (WOR_gpst_WorldAIInstance) WOR_gpst_WorldAIInstance->pst_FactoryData = nullptr;
    if (!WOR_gpst_CurrentWorld) return;
    WOR_ForEachObject(WOR_gpst_CurrentWorld, [](OBJ_tdst_GameObject *object) {
        AI_DetachInstance(AI_InstanceOf(object));
    });
}

// Works in place: map entries and allocations stay, so the pointers held by instances remain
// valid.
void AI_Factory_ResetKeyMap() {
    for (auto &[key, live] : AI_gst_FactoryKeyMap) {
        // Both values are read first, because the steps below overwrite them.
        uint8_t flags = live->uc_Flag;
        uint32_t link = live->ul_Link;
        // Keeps the bits 0x07 and drops position, sight and integer: 0x2A becomes 0x02. This lasts
        // only for a checkpointed record without a pool record, whose slots also stay; the other
        // two cases replace the flags entirely.
        live->uc_Flag &= 0x01 | AI_C_Factory_Checkpointed | 0x04;
        if (!(flags & AI_C_Factory_Checkpointed)) {
            // Never checkpointed, so there is no state to return to and the record starts empty.
            std::memset(live, 0, sizeof *live);
        } else if (AI_tdst_FactoryData *pool = PoolRecord(live)) {
            *live = *pool;
        }
        // Zeroing cleared the link and the pool copy set it to the key; either would cut the live
        // record off from its pool record.
        live->ul_Link = link;
    }
}

// Saves first, then frees the live records and keeps the pool. Instances have to fetch their
// record again by Find or Create; a record without a pool link is lost.
void AI_Factory_CheckpointAll() {
    for (auto &[key, live] : AI_gst_FactoryKeyMap) Checkpoint(key, live);
    AI_Factory_ClearKeyMap(0);
}

// Searches the map by pointer because a live record does not hold its key, which the pool copy
// needs. Unlike AI_Factory_CheckpointAll, it leaves the record live.
void AI_Factory_CheckpointCalled() {
    AI_tdst_FactoryData *data = CalledRecord();
    for (auto &[key, live] : AI_gst_FactoryKeyMap)
        if (live == data) Checkpoint(key, live);
}

uint32_t AI_Factory_LiveCount() { return uint32_t(AI_gst_FactoryKeyMap.size()); }

void *AI_EvalFunc_OBJTeleport_C(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *position) {
    OBJ_HierarchyUpdateChain(object);
    OBJ_SetTranslation(object, position);
    OBJ_HierarchyComputeLocal(object);
    return MDF_Type25Teleported(object);
}

// In these twins CalledRecord reports a missing record before the setter or getter runs.
void AI_EvalFunc_FACTPositionSet_C(const MATH_tdst_Vector *position) { AI_Factory_SetPosition(CalledRecord(), position); }
void AI_EvalFunc_FACTSightSet_C(const MATH_tdst_Vector *sight) { AI_Factory_SetSight(CalledRecord(), sight); }
void AI_EvalFunc_FACTIntegerSet_C(int32_t value) { AI_Factory_SetInteger(CalledRecord(), value); }
void AI_EvalFunc_FACTPositionGet_C(MATH_tdst_Vector *position) { AI_Factory_GetPosition(CalledRecord(), position); }
void AI_EvalFunc_FACTSightGet_C(MATH_tdst_Vector *sight) { AI_Factory_GetSight(CalledRecord(), sight); }
int32_t AI_EvalFunc_FACTIntegerGet_C() { return AI_Factory_GetInteger(CalledRecord()); }
// Unlike the getters, it answers 0 without an instance or record, so scripts can ask before
// reading. One matching bit is enough: 0x18 is true when only the position is set.
int AI_EvalFunc_FACTFlagTest_C(int32_t bits) {
    const AI_tdst_FactoryData *data = AI_gpst_CalledInstance ? AI_gpst_CalledInstance->pst_FactoryData : nullptr;
    return data && (data->uc_Flag & bits) != 0;
}
void AI_EvalFunc_FACTCreate_C(int32_t key) { AI_Factory_Create(uint32_t(key), CalledSlot()); }
// Passes 1, so the checkpoints in the pool are given up along with the live records.
void AI_EvalFunc_FACTKeyMapClear_C() { AI_Factory_ClearKeyMap(1); }
// A failed search writes null into the called instance, which thereby loses the record it had.
int AI_EvalFunc_FACTFind_C(int32_t key) { return AI_Factory_Find(uint32_t(key), CalledSlot()); }
void AI_EvalFunc_FACTCheckpointAll_C() { AI_Factory_CheckpointAll(); }
void AI_EvalFunc_FACTOffsetIntSet_C(int32_t offset, int32_t value) {
    AI_Factory_SetOffsetInt(CalledRecord(), offset, value);
}
int32_t AI_EvalFunc_FACTOffsetIntGet_C(int32_t offset) { return AI_Factory_GetOffsetInt(CalledRecord(), offset); }
void AI_EvalFunc_FACTOffsetFloatSet_C(int32_t offset, float value) {
    AI_Factory_SetOffsetFloat(CalledRecord(), offset, value);
}
float AI_EvalFunc_FACTOffsetFloatGet_C(int32_t offset) { return AI_Factory_GetOffsetFloat(CalledRecord(), offset); }

// The evaluators name a C twin and its argument kinds in parameter order; a changed twin signature
// needs the matching change here.
AI_tdst_Node *AI_EvalFunc_FACTPositionSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_FACTPositionSet_C, AI_ArgVector>(node);
}
AI_tdst_Node *AI_EvalFunc_FACTSightSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_FACTSightSet_C, AI_ArgVector>(node);
}
AI_tdst_Node *AI_EvalFunc_FACTIntegerSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_FACTIntegerSet_C, AI_ArgInt>(node);
}
// The twin delivers its vector through a pointer instead of a return value, hence the separate
// vector evaluator.
AI_tdst_Node *AI_EvalFunc_FACTPositionGet(AI_tdst_Node *node) {
    return MakeVectorEvaluator<&AI_EvalFunc_FACTPositionGet_C>(node);
}
AI_tdst_Node *AI_EvalFunc_FACTSightGet(AI_tdst_Node *node) {
    return MakeVectorEvaluator<&AI_EvalFunc_FACTSightGet_C>(node);
}
AI_tdst_Node *AI_EvalFunc_FACTIntegerGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_FACTIntegerGet_C>(node);
}
AI_tdst_Node *AI_EvalFunc_FACTFlagTest(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_FACTFlagTest_C, AI_ArgInt>(node);
}
AI_tdst_Node *AI_EvalFunc_FACTCreate(AI_tdst_Node *node) { return MakeEvaluator<&AI_EvalFunc_FACTCreate_C, AI_ArgInt>(node); }
AI_tdst_Node *AI_EvalFunc_FACTKeyMapClear(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_FACTKeyMapClear_C>(node);
}
AI_tdst_Node *AI_EvalFunc_FACTFind(AI_tdst_Node *node) { return MakeEvaluator<&AI_EvalFunc_FACTFind_C, AI_ArgInt>(node); }
AI_tdst_Node *AI_EvalFunc_FACTCheckpointAll(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_FACTCheckpointAll_C>(node);
}
AI_tdst_Node *AI_EvalFunc_FACTOffsetIntSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_FACTOffsetIntSet_C, AI_ArgInt, AI_ArgInt>(node);
}
AI_tdst_Node *AI_EvalFunc_FACTOffsetIntGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_FACTOffsetIntGet_C, AI_ArgInt>(node);
}
// The offset comes first, then the value, as in the twin.
AI_tdst_Node *AI_EvalFunc_FACTOffsetFloatSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_FACTOffsetFloatSet_C, AI_ArgInt, AI_ArgFloat>(node);
}
AI_tdst_Node *AI_EvalFunc_FACTOffsetFloatGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_FACTOffsetFloatGet_C, AI_ArgInt>(node);
}
// A second name for the same evaluator, so it empties the pool as well.
AI_tdst_Node *AI_EvalFunc_FACTKeyMapClearAll(AI_tdst_Node *node) { return AI_EvalFunc_FACTKeyMapClear(node); }
// Binds the factory function directly, as it takes no arguments and finds the record through the
// called instance.
AI_tdst_Node *AI_EvalFunc_FACTCheckpoint(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_Factory_CheckpointCalled>(node);
}

// The saved-game block and the save built-ins. Saved variables are stored
// as their dimension words and elements, packed in descriptor order; values
// that hold addresses or handles (strings, files, objects, messages, sound
// events) are stored as zeros and never read back, so a save on disk never
// plants an address. The variable part has 200 bytes: a world model whose
// saved variables need more logs, and the save is recorded as failed.
#include "ai/AIsave.h"

#include <cstring>

#include "ai/AIinterp.h"
#include "ai/AItables.h"
#include "ai/ai_world.h"
#include "ai/builtins/AIevaluator.h"
#include "base/log.h"
#include "engine/WORld/WORworld.h"
#include "engine/world_change.h"

const AI_tdst_SavePoint AI_gast_SavePoints[AI_C_NbSavePoints] = {
    {0, 0},    {11, 2},   {111, 5},  {112, 7},  {121, 10}, {131, 12}, {141, 14}, {151, 17}, {211, 19},
    {212, 21}, {213, 24}, {221, 28}, {223, 28}, {222, 33}, {241, 33}, {242, 33}, {243, 33}, {244, 40},
    {251, 43}, {252, 46}, {253, 46}, {261, 50}, {312, 52}, {321, 55}, {322, 57}, {331, 60}, {341, 62},
    {351, 65}, {352, 65}, {511, 69}, {513, 71}, {611, 75}, {614, 75}, {621, 79}, {721, 81}, {731, 83},
    {761, 83}, {811, 90}, {812, 90}, {813, 93}, {814, 95}, {821, 98},
};

namespace {

// Set by a store that did not fit: the next save is refused.
bool g_storeOverflow = false;

// The shell's save files, results and play time through its links; before the
// shell fills them nothing is saved or loaded and the play time reads 0.
const ENG_tdst_AppLinks &Shell() { return ENG_gst_AppLinks; }

void SetResult(int kind, bool ok) {
    if (Shell().pfnv_SetOperationResult) Shell().pfnv_SetOperationResult(kind, ok);
}

bool IsReferenceType(int row) {
    switch (AI_TypeId(row)) {
    case 38: case 39: case 40: case 41: case 42: case 43: case 47: return true;
    default: return false;
    }
}

// Walks the instance's saved variables (null: the world instance's) in
// descriptor order: visit(at, dims bytes, element bytes, reference) for each
// one that lies inside the variable block. False when they pass the block's room.
template <class F> bool ForEachSaved(const AI_tdst_Instance *instance, F visit) {
    const AI_tdst_Instance *world = instance ? instance : WOR_gpst_WorldAIInstance;
    const AI_tdst_VarsDesc *desc = world && world->pst_Model ? world->pst_Model->pst_VarsDesc : nullptr;
    if (!desc || !world->pc_VarsBuffer) return true;
    uint32_t used = 0;
    for (uint32_t i = 0; i < desc->ul_Count; ++i) {
        const AI_tdst_VarDescriptor &d = desc->pst_Descriptors[i];
        if (!(d.uw_Flags & AI_C_VarFlag_Saved)) continue;
        uint64_t dims = uint64_t(d.ul_Shape >> 30) * 4;
        uint64_t elements = uint64_t(d.ul_Shape & 0x3FFFFFFF) * AI_TypeSize(d.w_Type);
        if (uint64_t(d.ul_Offset) + dims + elements > desc->ul_Size) continue;
        if (used + dims + elements > AI_C_SaveVarsRoom) return false;
        visit(world->pc_VarsBuffer + d.ul_Offset, AI_gst_SaveBlock.auc_Vars + used, uint32_t(dims),
              uint32_t(elements), IsReferenceType(d.w_Type));
        used += uint32_t(dims + elements);
    }
    return true;
}

} // namespace

int AI_GetSavePointRow(uint32_t code) {
    uint32_t low = code & 0xFFF;
    for (int row = 0; row < AI_C_NbSavePoints; ++row)
        if (AI_gast_SavePoints[row].uw_Code == low) return row;
    return -1;
}

uint32_t AI_GetSavePointPosition(uint32_t code) {
    int row = AI_GetSavePointRow(code);
    return row < 0 ? 0 : row < 2 ? uint32_t(row) : uint32_t(row) + 1;
}

bool AI_StoreSaveBlock(const AI_tdst_Instance *instance) {
    std::memset(AI_gst_SaveBlock.auc_Vars, 0, sizeof AI_gst_SaveBlock.auc_Vars);
    g_storeOverflow = !ForEachSaved(instance, [](const uint8_t *variable, uint8_t *stored, uint32_t dims, uint32_t elements,
                                       bool reference) {
        std::memcpy(stored, variable, dims);
        if (!reference) std::memcpy(stored + dims, variable + dims, elements);
    });
    if (g_storeOverflow) LOG_Printf("[Error] AI_StoreSaveBlock() - the saved variables pass %u bytes\n", AI_C_SaveVarsRoom);
    AI_gst_SaveBlock.ul_PoolBytes = AI_gul_FactoryPoolCount * sizeof(AI_tdst_FactoryData);
    return !g_storeOverflow;
}

void AI_RestoreSaveBlock(AI_tdst_Instance *instance) {
    if (Shell().pfnv_SetPlayTimeSeconds) Shell().pfnv_SetPlayTimeSeconds(AI_gst_SaveBlock.ul_PlayTime);
    ForEachSaved(instance, [](uint8_t *variable, const uint8_t *stored, uint32_t dims, uint32_t elements, bool reference) {
        std::memcpy(variable, stored, dims);
        if (!reference) std::memcpy(variable + dims, stored + dims, elements);
    });
    AI_Factory_ClearKeyMap(1);
    uint32_t bytes = AI_gst_SaveBlock.ul_PoolBytes;
    bool whole = bytes % sizeof(AI_tdst_FactoryData) == 0 && bytes <= sizeof AI_gst_SaveBlock.ast_Pool;
    AI_gul_FactoryPoolCount = whole ? bytes / sizeof(AI_tdst_FactoryData) : 0;
}

void AI_EvalFunc_SAVESave_C(int32_t slot, int32_t code, int32_t value) {
    AI_gst_SaveBlock.ul_SavePoint = uint32_t(code);
    AI_gst_SaveBlock.ul_PlayTime =
        uint32_t(Shell().pfnll_GetPlayTimeSeconds ? Shell().pfnll_GetPlayTimeSeconds() : 0);
    AI_gst_SaveBlock.ul_CallerValue = uint32_t(value);
    AI_gst_SaveBlock.ul_Version = AI_C_SaveVersion;
    if (g_storeOverflow) {
        SetResult(AI_C_SaveResult_Save, false);
        return;
    }
    bool ok = Shell().pfnb_SaveGame && Shell().pfnb_SaveGame(slot, AI_GetSavePointPosition(uint32_t(code)), &AI_gst_SaveBlock, sizeof AI_gst_SaveBlock);
    SetResult(AI_C_SaveResult_Save, ok);
}

void AI_EvalFunc_SAVELoad_C(int32_t slot) {
    bool ok = Shell().pfnb_LoadGame && Shell().pfnb_LoadGame(slot, &AI_gst_SaveBlock, sizeof AI_gst_SaveBlock);
    SetResult(AI_C_SaveResult_Load, ok);
}

void AI_RefuseLoadedGame(const char *why) {
    LOG_Printf("[Error] The loaded game is refused: %s\n", why);
    if (Shell().pfnv_RefuseLoadedGame) Shell().pfnv_RefuseLoadedGame();
}

int AI_EvalFunc_SAVESlotInfoGet_C(int32_t kind) { return kind == 6 || kind == 8; }
const char *AI_EvalFunc_SAVESlotNameGet_C(int32_t, int32_t) { return ""; }
int AI_EvalFunc_SAVEStatusGet_C(int32_t kind) {
    return Shell().pfni_GetOperationResult ? Shell().pfni_GetOperationResult(kind) : 0;
}

namespace {
void Store() { AI_StoreSaveBlock(); }
void Restore() { AI_RestoreSaveBlock(); }
} // namespace

AI_tdst_Node *AI_EvalFunc_SAVEStore(AI_tdst_Node *node) { return MakeEvaluator<&Store>(node); }
AI_tdst_Node *AI_EvalFunc_SAVESave(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_SAVESave_C, AI_ArgInt, AI_ArgInt, AI_ArgInt>(node);
}
AI_tdst_Node *AI_EvalFunc_SAVELoad(AI_tdst_Node *node) { return MakeEvaluator<&AI_EvalFunc_SAVELoad_C, AI_ArgInt>(node); }
AI_tdst_Node *AI_EvalFunc_SAVERestore(AI_tdst_Node *node) { return MakeEvaluator<&Restore>(node); }
AI_tdst_Node *AI_EvalFunc_SAVESlotInfoGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_SAVESlotInfoGet_C, AI_ArgInt>(node);
}
AI_tdst_Node *AI_EvalFunc_SAVESlotNameGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_SAVESlotNameGet_C, AI_ArgInt, AI_ArgInt>(node);
}
AI_tdst_Node *AI_EvalFunc_SAVEAvailable(AI_tdst_Node *node) {
    AI_DropValues(1);
    AI_PushInt(1);
    return node + 1;
}
AI_tdst_Node *AI_EvalFunc_SAVEStatusGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_SAVEStatusGet_C, AI_ArgInt>(node);
}

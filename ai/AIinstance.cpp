// Instances, models and variable descriptions: reset, copy and release.
// Records come from the default allocator; addresses the key loader knows
// leave its table before they are freed. An instance reset or freed stops
// being the home of the current bit array.
#include <cstring>

#include "ai/AIdecode.h"
#include "ai/AIinterp.h"
#include "ai/AIrun.h"
#include "ai/AItables.h"
#include "ai/ai.h"
#include "ai/ai_objects.h"
#include "ai/ai_world.h"
#include "ai/builtins/AIarrays.h"
#include "base/log.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORworld.h"
#include "engine/DynamicLoading/cLoader.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"

namespace {

void *Allocate(uint32_t size) { return Allocator::Allocate(Mem_GetDefaultAllocator(), size); }

// A null source or a size of zero gives null, so an absent table stays absent in the copy.
void *Duplicate(const void *source, uint32_t size) {
    if (!source || !size) return nullptr;
    void *copy = Allocate(size);
    std::memcpy(copy, source, size);
    return copy;
}

void YieldPoint(int yield, const char *label, uint32_t step) {
    if (yield) ENG_LoaderCheckpoint(label, step);
}

// Bytes of a variable: its dimension words, then its elements.
uint64_t VariableBytes(const AI_tdst_VarDescriptor &d) {
    // The top two bits of the shape count the dimension words, the low 30 bits the elements:
    // 0x40000005 with a 4-byte type gives 1 * 4 + 5 * 4 = 24 bytes. The 64-bit sum cannot wrap,
    // which the bounds check in AI_ReinitInstance relies on.
    return uint64_t(d.ul_Shape >> 30) * 4 + uint64_t(d.ul_Shape & 0x3FFFFFFF) * AI_TypeSize(d.w_Type);
}

} // namespace

// The factory record is not freed: the key map owns it.
void AI_DetachInstance(void *instance) {
    if (instance) static_cast<AI_tdst_Instance *>(instance)->pst_FactoryData = nullptr;
}

// Puts the tracks back at their start nodes with timers at zero, then copies the initial values
// over the variables. The world's instance keeps its tracks and keyed entries, and unless force is
// set it also keeps the variables without the reset flag.
void AI_ReinitInstance(AI_tdst_Instance *instance, int force) {
    if (!instance || !instance->pst_Model) return;
    AI_ForgetCurrentBitArray(instance);
    AI_DetachInstance(instance);
    const AI_tdst_VarsDesc *desc = instance->pst_Model->pst_VarsDesc;
    bool world = instance == WOR_gpst_WorldAIInstance;
    if (!world) {
        for (int t = 0; t < AI_C_NbTracks; ++t) {
            AI_tdst_Function *function = desc ? desc->apst_TrackFunctions[t] : nullptr;
            instance->apst_TrackFunction[t] = function;
            instance->apst_TrackNode[t] = AI_StartNode(function);
            instance->af_TrackTimer[t] = 0.0f;
        }
        AI_FreeKeyedEntries(instance);
    }
    if (!desc || !instance->pc_VarsBuffer) return;
    // The instance's own initial values win over the model's. The model's descriptors give the
    // offsets into either block, so both must share one layout.
    const uint8_t *source = instance->pc_VarsBufferInit ? instance->pc_VarsBufferInit : desc->pc_InitValues;
    if (!source) return;
    for (uint32_t i = 0; i < desc->ul_Count; ++i) {
        const AI_tdst_VarDescriptor &d = desc->pst_Descriptors[i];
        if (world && !force && !(d.uw_Flags & AI_C_VarFlag_ResetWithWorld)) continue;
        uint64_t bytes = VariableBytes(d);
        // A variable reaching past the block is logged and skipped, and the rest are still
        // restored: offset 96 with 8 bytes fails in a block of 100, since 104 > 100.
        if (uint64_t(d.ul_Offset) + bytes > desc->ul_Size) {
            LOG_Printf("AI script error: variable %u lies beyond its block of %u bytes\n", i, desc->ul_Size);
            continue;
        }
        std::memcpy(instance->pc_VarsBuffer + d.ul_Offset, source + d.ul_Offset, size_t(bytes));
    }
}

void AI_ReinitWorldInstance() {
    AI_ClearStackCounters();
    AI_ReinitInstance(WOR_gpst_WorldAIInstance, 1);
}

// Force is 0 here, so world variables without AI_C_VarFlag_ResetWithWorld keep their values;
// AI_ReinitWorldInstance resets those too.
void AI_ResetWorldInstance() {
    AI_ClearStackCounters();
    AI_ReinitInstance(WOR_gpst_WorldAIInstance, 0);
}

void AI_CopyInstance(OBJ_tdst_GameObject *source, OBJ_tdst_GameObject *destination) {
    AI_tdst_Instance *from = AI_InstanceOf(source);
    if (!from || !destination->pst_Extended) return;
    auto *copy = static_cast<AI_tdst_Instance *>(Allocate(sizeof(AI_tdst_Instance)));
    *copy = *from;
    copy->i_NbCallbacks = 0;
    copy->pst_Callbacks = nullptr;
    // The struct assignment above copied the source's pointers. Left in place, AI_FreeInstance
    // would free the same buffers and description once for each instance.
    copy->pc_VarsBuffer = copy->pc_VarsBufferInit = nullptr;
    copy->pst_VarsDesc = nullptr;
    destination->pst_Extended->pst_AI = copy;
    AI_tdst_Model *model = from->pst_Model;
    uint32_t size = model && model->pst_VarsDesc ? model->pst_VarsDesc->ul_Size : 0;
    if (size) {
        if (!from->pc_VarsBufferInit)
            ERR_AssertFailed(0, __FILE__, __LINE__, "pst_SrcInst->pc_VarsBufferInit", "Invalid Instance Variable buffer",
                             nullptr, 1);
        copy->pc_VarsBuffer = static_cast<uint8_t *>(Allocate(size));
        // AI_ReinitInstance writes only the ranges its descriptors cover, so clearing first gives
        // the bytes between them a defined value.
        std::memset(copy->pc_VarsBuffer, 0, size);
        copy->pc_VarsBufferInit = static_cast<uint8_t *>(Duplicate(from->pc_VarsBufferInit, size));
    }
    if (const AI_tdst_VarsDesc *own = from->pst_VarsDesc) {
        // The tables are copied because AI_FreeVarsDesc frees them with their description. The
        // functions stay shared, so each reference is counted below and dropped there.
        auto *desc = static_cast<AI_tdst_VarsDesc *>(Duplicate(own, sizeof(AI_tdst_VarsDesc)));
        desc->pc_InitValues = static_cast<uint8_t *>(Duplicate(own->pc_InitValues, own->ul_Size));
        desc->pst_Descriptors = static_cast<AI_tdst_VarDescriptor *>(
            Duplicate(own->pst_Descriptors, own->ul_Count * sizeof(AI_tdst_VarDescriptor)));
        desc->pul_Identifiers = static_cast<uint32_t *>(Duplicate(own->pul_Identifiers, own->ul_Count * 8));
        desc->ppst_Callbacks = static_cast<AI_tdst_Function **>(
            Duplicate(own->ppst_Callbacks, uint32_t(own->i_NbCallbacks) * sizeof(AI_tdst_Function *)));
        for (AI_tdst_Function *function : desc->apst_TrackFunctions) AI_RetainFunction(function);
        for (int32_t i = 0; desc->ppst_Callbacks && i < desc->i_NbCallbacks; ++i)
            AI_RetainFunction(desc->ppst_Callbacks[i]);
        copy->pst_VarsDesc = desc;
    }
    // Balances the decrement in AI_FreeInstance; without it, freeing one instance could free the
    // model under the other.
    if (model) model->uw_UseCount += 1;
    // Comes last because it reads the model and the buffers set up above. The copy is not the
    // world's instance, so force 0 holds no variable back.
    AI_ReinitInstance(copy, 0);
}

void AI_RetainFunction(AI_tdst_Function *function) {
    if (function) function->w_UseCount += 1;
}

// Drops one reference: from a count of 2 the first call leaves 1 and returns, the second reaches 0
// and frees the record with its nodes and data.
void AI_ReleaseFunction(AI_tdst_Function *function) {
    if (!function || --function->w_UseCount > 0) return;
    // The interpreter keeps the function it ran last as the caller of the next execute.
    if (AI_gpst_CurrentFunction == function) AI_gpst_CurrentFunction = nullptr;
    LOA_DeleteAddress(function);
    AI_FreeDecoded(function->pst_Decoded);
    Mem_Free(function->pst_Nodes);
    Mem_Free(function->pc_Data);
    Mem_Free(function);
}

void AI_FreeVarsDesc(AI_tdst_VarsDesc *desc) {
    if (!desc) return;
    LOA_DeleteAddress(desc);
    for (AI_tdst_Function *function : desc->apst_TrackFunctions) AI_ReleaseFunction(function);
    for (int32_t i = 0; desc->ppst_Callbacks && i < desc->i_NbCallbacks; ++i) AI_ReleaseFunction(desc->ppst_Callbacks[i]);
    Mem_Free(desc->pc_InitValues);
    Mem_Free(desc->pst_Descriptors);
    Mem_Free(desc->pul_Identifiers);
    Mem_Free(desc->ppst_Callbacks);
    Mem_Free(desc);
}

void AI_FreeModel(AI_tdst_Model *model, int yield) {
    if (!model) return;
    // The function addresses leave the loader's table before any function is released, including
    // those of functions that another holder keeps alive.
    for (int32_t i = 0; i < model->l_NbFunctions; ++i) {
        LOA_DeleteAddress(model->ppst_Functions[i]);
        YieldPoint(yield, "AI_FreeModel", uint32_t(i));
    }
    LOA_DeleteAddress(model);
    AI_FreeVarsDesc(model->pst_VarsDesc);
    YieldPoint(yield, "AI_FreeModel", 1);
    // AI_FreeVarsDesc has already dropped its own references, so the entries of this list must
    // have been counted separately; otherwise the loop would touch freed functions.
    for (int32_t i = 0; i < model->l_NbFunctions; ++i) AI_ReleaseFunction(model->ppst_Functions[i]);
    Mem_Free(model->ppst_Functions);
    Mem_Free(model);
}

void AI_FreeInstance(AI_tdst_Instance *instance, int yield) {
    if (!instance) return;
    AI_ForgetCurrentBitArray(instance);
    YieldPoint(yield, "AI_FreeInstance", 0);
    if (!instance->pst_Model) return;
    if (--instance->pst_Model->uw_UseCount == 0) {
        AI_FreeModel(instance->pst_Model, yield);
        instance->pst_Model = nullptr;
    }
    YieldPoint(yield, "AI_FreeInstance", 1);
    LOA_DeleteAddress(instance);
    AI_FreeKeyedEntries(instance);
    AI_FreeVarsDesc(instance->pst_VarsDesc);
    YieldPoint(yield, "AI_FreeInstance", 2);
    Mem_Free(instance->pc_VarsBuffer);
    Mem_Free(instance->pc_VarsBufferInit);
    Mem_Free(instance);
}

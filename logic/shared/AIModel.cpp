/*
 * Turns archive keys and reference codes into the objects, instances and variable addresses that
 * compiled models work with, and holds their small shared services for traces, resume markers,
 * scratch arrays and message dropping. A RefCache reaches AIModel_ResolveKeys when the reference
 * generation has changed; that resolves each key through AIModel_ResolveKey, then finds foreign
 * variables through AIModel_GetRefInstance. The trace text, the counters and the top of the
 * scratch arrays are global state shared by all models.
 */
#include "logic/shared/AIModel.h"

#include <cstdio>
#include <cstring>

#include "ai/AIcompiled.h"
#include "ai/AIerror.h"
#include "ai/AIinterp.h"
#include "ai/ai_messages.h"
#include "base/log.h"
#include "engine/OBJects/OBJlive.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORworld.h"
#include "engine/world_change.h"
#include "logic/shared/Slots.h"
#include "logic/shared/WellKnown.h"

uint32_t AIModel_gul_TraceCount = 0;
uint32_t AIModel_gul_KeysResolved = 0;

namespace {

// Starts zeroed and its last byte is never written, so a trace cut at 159 characters still ends
// properly. The log line gets the full text.
char g_lastTrace[160];

} // namespace

OBJ_tdst_GameObject *AIModel_ResolveRef(uint32_t ref) {
    return Mem_WordTo<OBJ_tdst_GameObject>(AI_ResolveObjectWord(ref));
}

AI_tdst_Instance *AIModel_GetRefInstance(uint32_t ref) {
    if (OBJ_gb_LiveCheck && ref == 0) {
        AI_ScriptError("an instance asked of reference 0");
        return nullptr;
    }
    // Tested before resolving, because this word names an instance and must not be read as a game
    // object.
    if (WOR_gpst_WorldAIInstance && ref == Ref32::Of(WOR_gpst_WorldAIInstance).ul_Word) return WOR_gpst_WorldAIInstance;
    return AI_InstanceOf(AIModel_ResolveRef(ref));
}

// Equal infinities also count as different, since their difference is NaN.
int AIModel_VecEqual(const MATH_tdst_Vector *a, const MATH_tdst_Vector *b) {
    // A difference that is not zero, NaN included, ends the test.
    if (!(a->x - b->x == 0.0f)) return 0;
    if (!(a->y - b->y == 0.0f)) return 0;
    if (!(a->z - b->z == 0.0f)) return 0;
    return 1;
}

uint32_t AIModel_Ref(const OBJ_tdst_GameObject *object) { return Ref32::Of(object).ul_Word; }

int32_t AIModel_FloatSwitch(float word) { return AI_RoundToInt(word); }

void AIModel_Trace(const char *text) {
    ++AIModel_gul_TraceCount;
    std::strncpy(g_lastTrace, text, sizeof g_lastTrace - 1);
    LOG_Printf("%s\n", text);
}

const char *AIModel_LastTrace() { return g_lastTrace; }

int32_t TrackCtx::Marker() {
    return AI_gpul_CurrentTrack ? int32_t(reinterpret_cast<intptr_t>(*AI_gpul_CurrentTrack)) : AIModel_C_NoResume;
}

// The slot normally holds a node pointer; the marker is stored in its place as a plain number, so
// Suspend(1) makes the next Marker() read 1. With no current track nothing is stored, yet the
// result is the same.
int TrackCtx::Suspend(int32_t marker) {
    if (AI_gpul_CurrentTrack) *AI_gpul_CurrentTrack = reinterpret_cast<AI_tdst_Node *>(intptr_t(marker));
    return AIModel_C_TrackSuspended;
}

uint32_t AIModel_Generation() { return ENG_gul_ReferenceGeneration; }

namespace {

// A script object that binding left without its instance (AI_BindInstance):
// no model's object, so no compiled model meets it through a key.
bool LeftWithoutScript(char type, uint32_t word) {
    // Only object references above the main-actor codes are examined. Those codes are mapped at
    // each use, so their object may differ later.
    if (type != '(' || word <= AI_C_Ref_MainActor1) return false;
    if (WOR_gpst_WorldAIInstance && word == Ref32::Of(WOR_gpst_WorldAIInstance).ul_Word) return false;
    const OBJ_tdst_GameObject *object = AIModel_ResolveRef(word);
    return object && (object->ul_IdentityFlags & OBJ_C_IdentityFlag_AI) && !AI_InstanceOf(object);
}

} // namespace

uint32_t AIModel_ResolveKey(char type, uint32_t key) {
    // A well-known word skips the archive but still has to pass the instance test at the end.
    uint32_t value = AIModel_WellKnownWord(key);
    if (!value) {
        // For example, key 1 of type 40 coming back as 1 is kept as a main-actor code, while key 1
        // of type 39 coming back as 1 gives 0.
        value = AI_ResolveReference(type, key);
        // A key the archive lacks comes back unchanged: for a compiled model it names nothing.
        if (value == AI_C_RefNotLoaded || (value == key && !(type == '(' && key <= AI_C_Ref_MainActor1))) return 0;
    }
    return LeftWithoutScript(type, value) ? 0 : value;
}

void AIModel_ResolveKeys(const AIModel_tdst_Key *keys, int32_t count, uint32_t *values,
                         const AIModel_tdst_Foreign *foreign, int32_t foreignCount, uint32_t **addresses) {
    // All the values are filled in first, because each foreign entry picks its owner by row from
    // this list.
    for (int32_t i = 0; i < count; ++i) {
        values[i] = AIModel_ResolveKey(keys[i].c_Type, keys[i].ul_Key);
        ++AIModel_gul_KeysResolved;
    }
    for (int32_t i = 0; i < foreignCount; ++i) {
        uint32_t ref = values[foreign[i].i_KeyRow];
        AI_tdst_Instance *instance = ref ? AIModel_GetRefInstance(ref) : nullptr;
        // Without an instance or a variable block the address is null, so a caller of Var() has to
        // test it.
        if (!instance || !instance->pc_VarsBuffer) {
            addresses[i] = nullptr;
            continue;
        }
        if constexpr (AIModel_gb_CheckedWords) {
            char owner[40];
            std::snprintf(owner, sizeof owner, "of the object of key %08X", keys[foreign[i].i_KeyRow].ul_Key);
            AIModel_CheckWords({owner, UINT32_MAX, nullptr, 0}, instance, foreign[i].ul_Word, 1);
        }
        // The index counts 4-byte words, so word 120 lies at byte 480.
        addresses[i] = reinterpret_cast<uint32_t *>(instance->pc_VarsBuffer) + foreign[i].ul_Word;
    }
}

void AIModel_KeepThroughReset(AI_tdst_Instance *instance) {
    const AI_tdst_VarsDesc *desc = instance && instance->pst_Model ? instance->pst_Model->pst_VarsDesc : nullptr;
    if (!desc || !instance->pc_VarsBuffer || !instance->pc_VarsBufferInit) return;
    // Copies the whole block, so every variable of the instance is kept and the former reset
    // values are lost.
    std::memcpy(instance->pc_VarsBufferInit, instance->pc_VarsBuffer, desc->ul_Size);
}

namespace {
uint32_t g_localArrayTop = 0; // bytes of the local stack the living arrays take
} // namespace

// Begins at the higher of the frame's end and the living arrays' top, rounded up to 4 bytes. With
// a frame end of 101, a top of 40 and length 5, the length word lies at 104, the elements start at
// 108 and the new top is 128.
AIModel_LocalArray::AIModel_LocalArray(int32_t length) : m_previousTop(g_localArrayTop) {
    const uint32_t frameEnd = AI_gul_SizeLocalStack + AI_gul_SizeLocalFrame;
    const uint32_t at = ((frameEnd > g_localArrayTop ? frameEnd : g_localArrayTop) + 3u) & ~3u;
    // Summed in 64 bits so that a huge length cannot wrap round and seem to fit. A refused array
    // leaves the top unchanged.
    const uint64_t end = uint64_t(at) + 4u * (uint64_t(length < 0 ? 0 : length) + 1u);
    if (length <= 0 || end > AI_C_LocalStackSize) return;
    auto *words = reinterpret_cast<uint32_t *>(AI_gac_LocalStack + at);
    words[0] = uint32_t(length);
    m_elements = words + 1;
    g_localArrayTop = uint32_t(end);
}

// Arrays must end in the reverse order of their creation, as locals in nested scopes do; otherwise
// the top would drop below one still alive.
AIModel_LocalArray::~AIModel_LocalArray() { g_localArrayTop = m_previousTop; }

int AIModel_MessageSinkTrack() {
    OBJ_tdst_GameObject *object = AI_gpst_CurrentGameObject;
    while (AI_EvalFunc_MSGCount_C(object) > 0) AI_EvalFunc_MSGGetLast_C(object);
    return AIModel_C_TrackDone;
}

namespace {

const AI_tdst_CompiledRow kSharedRows[] = {
    {0x0b00460f, AIModel_MessageSinkTrack},
    {0x32019b5e, AIModel_MessageSinkTrack},
    {0x70000478, AIModel_MessageSinkTrack},
    {0x330008a4, AIModel_MessageSinkTrack},
};
// No word count is given here, as the sink uses none of the instance's variables.
AI_tdst_CompiledList g_sharedList{kSharedRows, int32_t(std::size(kSharedRows)), nullptr};

} // namespace

void AIModel_RegisterShared() { AI_RegisterCompiledList(&g_sharedList); }

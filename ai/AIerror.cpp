/*
 * Reports script errors and decides whether addresses and object words coming from scripts may be
 * used. Address checks try the local stack and then the variable buffers of up to three instances,
 * and a refused access is reported through AI_ScriptError. Reports are counted each time but
 * logged once per text and function, using a small table of places.
 */
#include "ai/AIerror.h"

#include <cstring>
#include <initializer_list>

#include "ai/AIinterp.h"
#include "ai/AIref32.h"
#include "ai/ai.h"
#include "base/log.h"
#include "engine/OBJects/OBJlive.h"
#include "engine/WORld/WORworld.h"

uint32_t AI_gul_ScriptErrorCount = 0;

namespace {
// Places already logged: the text and the function it was met in.
struct Place {
    // Compared by address and kept, so callers should pass string literals.
    const char *what;
    const AI_tdst_Function *function;
};
constexpr int kPlaces = 256;
Place g_places[kPlaces];
int g_placeCount = 0;

bool AlreadyLogged(const char *what, const AI_tdst_Function *function) {
    for (int i = 0; i < g_placeCount; ++i)
        if (g_places[i].what == what && g_places[i].function == function) return true;
    // Once the table is full, new places are no longer remembered and are logged every time they
    // occur.
    if (g_placeCount < kPlaces) g_places[g_placeCount++] = {what, function};
    return false;
}

alignas(16) uint8_t g_scratch[AI_C_StackCellSize];
} // namespace

void AI_ScriptError(const char *what) {
    ++AI_gul_ScriptErrorCount;
    const AI_tdst_Function *function = AI_gpst_CurrentFunction;
    if (AlreadyLogged(what, function)) return;
    LOG_Printf("AI script error: %s (function %08X, object %p)\n", what, function ? function->ul_Identifier : 0u,
               static_cast<void *>(AI_gpst_CurrentGameObject));
}

// There is one shared cell: the next call zeroes it again, and earlier pointers see that.
void *AI_ScratchCell() {
    std::memset(g_scratch, 0, sizeof g_scratch);
    return g_scratch;
}

static bool Inside(const void *address, uint8_t *begin, uint32_t size, AI_tdst_Bounds *bounds) {
    auto *a = static_cast<const uint8_t *>(address);
    // The end is exclusive: with 16 bytes, offset 15 is inside and offset 16 is not. A size of 0
    // holds no address.
    if (!begin || a < begin || a >= begin + size) return false;
    *bounds = {begin, begin + size};
    return true;
}

static uint32_t VarsSize(const AI_tdst_Instance *instance) {
    if (!instance || !instance->pst_Model || !instance->pst_Model->pst_VarsDesc) return 0;
    return instance->pst_Model->pst_VarsDesc->ul_Size;
}

static AI_tdst_Instance *Owner(const void *address, AI_tdst_Bounds *bounds) {
    for (AI_tdst_Instance *instance : {AI_gpst_CurrentInstance, AI_gpst_CalledInstance, WOR_gpst_WorldAIInstance})
        if (instance && Inside(address, instance->pc_VarsBuffer, VarsSize(instance), bounds)) return instance;
    return nullptr;
}

bool AI_ArrayBounds(const void *address, AI_tdst_Bounds *bounds) {
    *bounds = {nullptr, nullptr};
    // Inside writes the bounds only on a hit, so a miss leaves them null.
    return Inside(address, AI_gac_LocalStack, AI_C_LocalStackSize, bounds) || Owner(address, bounds);
}

AI_tdst_Instance *AI_ArrayOwner(const void *address) {
    AI_tdst_Bounds bounds;
    return Owner(address, &bounds);
}

bool AI_CheckArrayAccess(const void *address, uint32_t size, const char *what) {
    AI_tdst_Bounds bounds;
    // The last byte counts too: in a 16-byte block, 4 bytes at offset 12 pass, at offset 14 they
    // fail.
    if (AI_ArrayBounds(address, &bounds) && static_cast<const uint8_t *>(address) + size <= bounds.pc_End) return true;
    AI_ScriptError(what);
    return false;
}

uint32_t AI_ResolveObjectWord(uint32_t word) {
    // These two words stand for whichever actors are set at the moment; the distance from the
    // first is the array index.
    if (word == AI_C_Ref_MainActor0 || word == AI_C_Ref_MainActor1)
        return Ref32::Of(AI_gpst_MainActors[word - AI_C_Ref_MainActor0]).ul_Word;
    return word;
}

OBJ_tdst_GameObject *AI_ObjectFromWord(uint32_t word) {
    auto *object = Mem_WordTo<OBJ_tdst_GameObject>(AI_ResolveObjectWord(word));
    // A word that converts to null gives null without a script error; only a non-null pointer to
    // something not live is reported.
    if (object && !OBJ_IsLive(object)) {
        AI_ScriptError("a word that names no live game object");
        return nullptr;
    }
    return object;
}

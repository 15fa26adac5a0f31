// World built-ins: loading worlds and world lists, switching worlds on and
// off, the reset request, disabling and enabling classes of objects, portals,
// archive keys as addresses and the display's effect strength.
#include <vector>

#include "ai/AIerror.h"
#include "ai/ai.h"
#include "ai/builtins/AIevaluator.h"
#include "ai/builtins/AIobjlife.h"
#include "ai/builtins/AIworld_builtins.h"
#include "base/log.h"
#include "base/memory/address32.h"
#include "engine/OBJects/OBJBoundingvolume.h"
#include "engine/WORld/WORframe.h"
#include "engine/WORld/WORload.h"
#include "engine/WORld/WORportal.h"
#include "engine/WORld/WORsuperworld.h"
#include "engine/WORld/WORworld.h"
#include "engine/modifiers/MDFstruct.h"
#include "engine/world.h"
#include "engine/world_change.h"
#include "graphics/display.h"
#include "sdk/BIGfiles/BIGopen.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"

namespace {
// Line numbers the fatal reports name, as the error boxes have always shown them.
constexpr int kReportLine_ReinitInFunction = 405;
constexpr int kReportLine_PortalNeedsSphere = 665;

using Int = AI_ArgInt;
using Float = AI_ArgFloat;
using Obj = AI_ArgCalledObject;

// Both archive lookups used here, by position and by index, are compared with this value to tell
// that a key was not found.
constexpr uint32_t kNoPosition = 0xFFFFFFFF;

WOR_tdst_WorldTableEntry *EntryAt(int32_t n) {
    // The range is tested before the flags are read. A slot inside the range but not in use is
    // refused with the same script error as an index outside it.
    if (n >= 0 && n < WOR_gst_Universe.i_End && (WOR_gst_Universe.ast_Entries[n].ul_Flags & WOR_C_EntryUsed))
        return &WOR_gst_Universe.ast_Entries[n];
    AI_ScriptError("no world at this index of the world table");
    return nullptr;
}

WOR_tdst_World *WorldAt(int32_t n) {
    WOR_tdst_WorldTableEntry *entry = EntryAt(n);
    // A used entry whose world pointer is null gives null without a script error, so callers test
    // the world itself.
    return entry ? entry->pst_World : nullptr;
}

int32_t Load(int32_t key) {
    WOR_tdst_World *world = WOR_LoadAndRegister(uint32_t(key), 0, 1);
    // Answers the index of the world in the table, which the other built-ins take as their n, or
    // -1 when nothing was loaded.
    return world ? WOR_GetWorldIndex(world) : -1;
}

void Deactivate(int32_t n) {
    // Only the active bit is cleared here; the entry stays in use and keeps its world, so its
    // index remains valid.
    if (WOR_tdst_WorldTableEntry *entry = EntryAt(n)) entry->ul_Flags &= ~WOR_C_EntryActive;
}

// The object word of slot i of world n's table, 0 outside it.
int32_t ObjectGet(int32_t n, int32_t i) {
    WOR_tdst_World *world = WorldAt(n);
    if (!world) return 0;
    const PtrTable &table = world->st_AllWorldObjects;
    // The table's base is tested before its pairs are measured. The number of slots is the
    // distance between the first and the end pair, so with 10 pairs the last valid i is 9.
    if (i < 0 || !table.pul_Base || i >= PtrTable_EndPair(&table) - PtrTable_FirstPair(&table)) {
        AI_ScriptError("an index beyond the world's object table");
        return 0;
    }
    return int32_t(PtrTable_FirstPair(&table)[i].ul_Key);
}

int32_t CurrentIndex() {
    const int index = WOR_GetWorldIndex(WOR_gpst_CurrentWorld);
    // When the current world has no index the answer is i_End, one past the last entry, which
    // EntryAt refuses if a script passes it back.
    return index < 0 ? WOR_gst_Universe.i_End : index;
}

void WordSet(int32_t n, int32_t value) {
    // The 32 bits are stored as they are and WordGet casts them back, so a negative value such as
    // -1 survives the round trip.
    if (WOR_tdst_World *world = WorldAt(n)) world->ul_FileSettingA = uint32_t(value);
}
int32_t WordGet(int32_t n) {
    WOR_tdst_World *world = WorldAt(n);
    return world ? int32_t(world->ul_FileSettingA) : 0;
}

int32_t MainActorWorldKey() {
    OBJ_tdst_GameObject *actor = AI_gpst_MainActors[0];
    return actor && actor->pst_World ? int32_t(actor->pst_World->ul_WorldKey) : 0;
}

} // namespace

void AI_EvalFunc_WORActivate_C(int32_t n) {
    // EntryAt serves only as the check here, so a bad index is logged and never reaches the
    // universe.
    if (EntryAt(n)) WOR_Universe_Activate(n);
}

int32_t AI_EvalFunc_WORListLoad_C(int32_t key) {
    // The key is looked up before anything is touched, so an unknown key leaves the caches and the
    // loading movie alone.
    if (BIG_FindKeyPosition(uint32_t(key)) == kNoPosition) {
        AI_ScriptError("a world-list key the archive lacks");
        return -1;
    }
    // Done before the load, while the pointer still names the world that was current when the
    // script called.
    if (WOR_gpst_CurrentWorld) WOR_ClearVisualCaches(&WOR_gpst_CurrentWorld->st_AllWorldObjects);
    // A list whose worlds none loads is refused (and logged) by the loader; the worlds there stay.
    const bool loaded = WOR_LoadWOL(uint32_t(key), 0);
    // The loading movie ends either way; the movie it announced plays next.
    if (ENG_gst_AppLinks.pfnv_EndMovieThread) ENG_gst_AppLinks.pfnv_EndMovieThread();
    return loaded ? 0 : -1;
}

// Only raises the request; no world is reset during this call.
void AI_EvalFunc_WORReinit_C() { ENG_gi_ResetRequest = 1; }

void AI_EvalFunc_WORObjectsDisable_C(int world, int mask) {
    WOR_tdst_World *w = WorldAt(world);
    if (!w) return;
    // Leaving the lists changes the listed table: walk a copy.
    std::vector<OBJ_tdst_GameObject *> listed;
    WOR_ForEachListed(&w->st_ActivObjects, [&](OBJ_tdst_GameObject *o) { listed.push_back(o); });
    // One shared bit is enough: a mask of 6 picks an object whose flags hold 2. The owner is
    // marked disabled only if the object really left the lists.
    for (OBJ_tdst_GameObject *o : listed)
        if ((o->ul_IdentityFlags & uint32_t(mask)) && AI_LeaveWorldLists(w, o)) MDF_SetOwnerDisabled(o, 1);
    // The rebuild is requested even when no object matched the mask.
    w->i_BroadPhaseRebuild = 1;
}

void AI_EvalFunc_WORObjectsEnable_C(int world, int mask) {
    WOR_tdst_World *w = WorldAt(world);
    if (!w) return;
    // Walks the table of all objects, because those disabled earlier are no longer in the active
    // list. Each match goes back into the lists and then loses the disabled mark that
    // WORObjectsDisable gave it.
    WOR_ForEachListed(&w->st_AllWorldObjects, [&](OBJ_tdst_GameObject *o) {
        if (!(o->ul_IdentityFlags & uint32_t(mask))) return;
        AI_ReturnToWorldLists(w, o);
        MDF_ClearOwnerDisabled(o, 1);
    });
    w->i_BroadPhaseRebuild = 1;
    // The list is sorted once, after every object is back, and the request is cleared so that the
    // same sort is not done again.
    if (w->i_AISortRequest) {
        WOR_SortAIList(&w->st_AIList);
        w->i_AISortRequest = 0;
    }
}

int32_t AI_EvalFunc_LOAKeyToAddress_C(int32_t key) {
    // Goes from key to archive index to loaded address. An unknown key and a key with no address
    // both end as -1.
    const uint32_t position = BIG_FindKeyIndex(uint32_t(key));
    void *address = position == kNoPosition ? nullptr : LOA_FindAddress(position);
    return address ? int32_t(Mem_PtrToWord(address)) : -1;
}

void AI_EvalFunc_AddPortal_C(OBJ_tdst_GameObject *object, int32_t worldKey, int32_t listKey, const uint32_t *words,
                             int32_t count, int32_t loaderValue) {
    if (!object) return;
    // The missing volume is tested first, so the type is read only from one that exists.
    if (!object->pst_BV || OBJ_BV_GetType(object->pst_BV) != OBJ_C_BV_Sphere)
        ERR_AssertFailed(0, "AIfunctions_wor", kReportLine_PortalNeedsSphere, "OBJ_BV_IsSphere(pst_GO->pst_BV)",
                         "AddPortal: Object must have a spherical BV", nullptr, 1);
    // The check is on bytes, so 3 words need 12. A count of 0 skips it and leads to a portal with
    // no objects, while a negative count is refused.
    if (count < 0 || (count && !AI_CheckArrayAccess(words, uint32_t(count) * 4, "AddPortal: a count beyond its array")))
        return;
    std::vector<OBJ_tdst_GameObject *> objects(size_t(count), nullptr);
    // The words 0 and 0xFFFFFFFF stand for no object and leave their slot null. Slots keep their
    // positions, so the words of A, none and B become A, null, B.
    for (int32_t i = 0; i < count; ++i)
        if (words[i] && words[i] != 0xFFFFFFFF) objects[size_t(i)] = AI_ObjectFromWord(words[i]);
    WOR_AddPortal(object, worldKey, listKey, objects.data(), count, loaderValue);
}

void AI_EvalFunc_WORPortalRemove_C(OBJ_tdst_GameObject *object) {
    if (object) WOR_RemovePortal(object);
}

void AI_EvalFunc_CAMCurrentParamSet_C(float value) {
    // Without a current display the value is dropped, and the getter answers 0.
    if (GFX_gpst_CurrentDisplay) GFX_gpst_CurrentDisplay->f_EffectStrength = value;
}

float AI_EvalFunc_CAMCurrentParamGet_C() {
    return GFX_gpst_CurrentDisplay ? GFX_gpst_CurrentDisplay->f_EffectStrength : 0.0f;
}

AI_tdst_Node *AI_EvalFunc_WORLoad(AI_tdst_Node *node) { return MakePlainEvaluator<&Load, Int>(node); }
AI_tdst_Node *AI_EvalFunc_WORActivate(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_WORActivate_C, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_WORDeactivate(AI_tdst_Node *node) { return MakePlainEvaluator<&Deactivate, Int>(node); }
AI_tdst_Node *AI_EvalFunc_WORObjectGet(AI_tdst_Node *node) { return MakePlainEvaluator<&ObjectGet, Int, Int>(node); }
AI_tdst_Node *AI_EvalFunc_WORCurrentIndex(AI_tdst_Node *node) { return MakePlainEvaluator<&CurrentIndex>(node); }
AI_tdst_Node *AI_EvalFunc_WORListLoad(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_WORListLoad_C, Int>(node);
}

AI_tdst_Node *AI_EvalFunc_WORReinit(AI_tdst_Node *node) {
    (void)node;
    // Written out by hand rather than through an evaluator template, because it checks the
    // function stack level and answers a code instead of the next node.
    if (AI_gi_FunctionStackLevel != 0)
        ERR_AssertFailed(0, "AIfunctions_wor", kReportLine_ReinitInFunction, "AI_gi_FunctionStackLevel == 0",
                         "The function [WORReinit] cannot be use inside a function", nullptr, 1);
    AI_EvalFunc_WORReinit_C();
    return AI_Code(AI_C_Code_Destroyed);
}

AI_tdst_Node *AI_EvalFunc_WORObjectsDisable(AI_tdst_Node *node) {
    // The lambda puts an int32_t signature, like that of the other built-ins here, around a
    // function declared with int.
    return MakePlainEvaluator<[](int32_t n, int32_t mask) { AI_EvalFunc_WORObjectsDisable_C(n, mask); }, Int, Int>(
        node);
}
AI_tdst_Node *AI_EvalFunc_WORObjectsEnable(AI_tdst_Node *node) {
    return MakePlainEvaluator<[](int32_t n, int32_t mask) { AI_EvalFunc_WORObjectsEnable_C(n, mask); }, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_WORWordSet(AI_tdst_Node *node) { return MakePlainEvaluator<&WordSet, Int, Int>(node); }
AI_tdst_Node *AI_EvalFunc_WORWordGet(AI_tdst_Node *node) { return MakePlainEvaluator<&WordGet, Int>(node); }
// The address goes out with the object row; -1 is the empty object word, never an object.
AI_tdst_Node *AI_EvalFunc_LOAKeyToAddress(AI_tdst_Node *node) {
    // The key is taken off before the answer is pushed.
    const uint32_t word = uint32_t(AI_EvalFunc_LOAKeyToAddress_C(AI_TakeNumber()));
    AI_PushValue(&word, AI_C_Row_Object);
    return node + 1;
}
AI_tdst_Node *AI_EvalFunc_AddPortal(AI_tdst_Node *node) {
    // The array argument supplies only the pointer to the words; their count is a separate integer
    // from the script, which is why AddPortal checks it against the array.
    return MakeEvaluator<&AI_EvalFunc_AddPortal_C, Obj, Int, Int, AI_ArgArray, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_WORPortalRemove(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_WORPortalRemove_C, Obj>(node);
}
AI_tdst_Node *AI_EvalFunc_CAMCurrentParamSet(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_CAMCurrentParamSet_C, Float>(node);
}
AI_tdst_Node *AI_EvalFunc_CAMCurrentParamGet(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_CAMCurrentParamGet_C>(node);
}
AI_tdst_Node *AI_EvalFunc_WORMainActorWorldKey(AI_tdst_Node *node) {
    return MakePlainEvaluator<&MainActorWorldKey>(node);
}

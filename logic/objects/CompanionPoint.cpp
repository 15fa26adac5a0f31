/*
 * Files an object with the registry when it starts and undoes this when it goes. The register row
 * adds the list entry and the keyed value, hooks up the removal row as a callback and then clears
 * its own track. The removal row takes both entries back and has the companion drop its reference.
 * Both rows leave at once if the instance doesn't fit the layout, and both refresh the shared
 * reference cache before reading from it.
 */
#include "logic/objects/CompanionPoint.h"

#include <iterator>

#include "IO_CompanionPointLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "logic/companion/Talise.h"
#include "logic/objects/IOListManager.h"
#include "logic/objects/LevelEvents.h"
#include "logic/shared/WellKnown.h"

namespace {

using CP = SlotsIO_CompanionPoint;

// These values index the key list just below, so both must keep the same order.
enum { kPointRegistry, kPointRemovalRow, kPointKeys };
RefCache<kPointKeys> g_companionPointRefs({{{'(', AIModel_C_Key_IOListManager},
                                            {'\'', IO_CompanionPoint_C_RemovalKey}}});

constexpr int32_t kPointList = 13, kPointRemovalCallback = 6;
constexpr uint32_t kPointCompanion = 2;

} // namespace

int IO_CompanionPoint_RegisterTrack() {
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    if (!CP::Fits(Self())) return AIModel_C_TrackDone;
    g_companionPointRefs.Refresh();
    OBJ_tdst_GameObject *registry = g_companionPointRefs.Object(kPointRegistry);
    if (IO_ListsEnabled() && registry) {
        IOListManager::fn_RegisterObject(registry, kPointList, AIModel_Ref(me));
        IOListManager::fn_SetKeyedValue(registry, AIModel_Ref(me), CP::mi_KeyedValue(Self()));
    }
    // Done outside the check above, so the removal row is hooked up even when nothing was listed:
    // the companion may still have to forget this object.
    AI_EvalFunc_AIKeyedEntryAdd_C(me, me, kPointRemovalCallback, g_companionPointRefs.Function(kPointRemovalRow));
    AI_EvalFunc_AITrackCurClear_C();
    return AIModel_C_TrackDone;
}

int IO_CompanionPoint_RemovalTrack() {
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    if (!CP::Fits(Self())) return AIModel_C_TrackDone;
    g_companionPointRefs.Refresh();
    OBJ_tdst_GameObject *registry = g_companionPointRefs.Object(kPointRegistry);
    if (IO_ListsEnabled() && registry) {
        IOListManager::fn_UnregisterObject(registry, kPointList, AIModel_Ref(me));
        IOListManager::fn_ClearKeyedValue(registry, AIModel_Ref(me));
    }
    // Needs neither the registry nor enabled lists, unlike the two removals above.
    if (OBJ_tdst_GameObject *companion = AIModel_ResolveRef(kPointCompanion))
        Talise_fn_ForgetObject(companion, AIModel_Ref(me));
    return AIModel_C_TrackDone;
}

namespace {

const AI_tdst_CompiledRow kCompanionPointRows[] = {
    {IO_CompanionPoint_C_RemovalKey, IO_CompanionPoint_RemovalTrack},
    {IO_CompanionPoint_C_RegisterKey, IO_CompanionPoint_RegisterTrack},
};
AI_tdst_CompiledList g_companionPointList{kCompanionPointRows, int32_t(std::size(kCompanionPointRows)), nullptr,
                                          CP::Info().ul_Words};

} // namespace

void IO_CompanionPoint_RegisterTracks() { AI_RegisterCompiledList(&g_companionPointList); }

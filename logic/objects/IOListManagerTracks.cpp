/*
 * Supplies the compiled tracks the object registry runs on and hands them to the interpreter as
 * one keyed list. Start-up clears the stored entries, sets the removal callback and then gives its
 * track over to the relay, which empties the message queue when it runs. The level state's
 * registration flag goes to 1 at start-up and back to 0 on removal.
 */
#include "logic/objects/IOListManagerTracks.h"

#include <iterator>

#include "GlobalStateLayout.h"
#include "IOListManagerLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjflags.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/objects/IOListManager.h"
#include "logic/objects/LevelFlow.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"

namespace registry_tracks {

using L = SlotsIOListManager;

constexpr int32_t kRemovalKind = 6, kBroadcast = 352, kRunning = 0x4000;

enum { kKeyRelay, kKeyRemoval, kKeyRegistry, kKeys };
// The rows stand in the order of the enum above, since Object and Function look them up by that
// index.
RefCache<kKeys> g_registryRefs(std::array<AIModel_tdst_Key, kKeys>{{{'\'', IOListManager_C_RelayKey},
                                                                    {'\'', IOListManager_C_RemovalKey},
                                                                    {'(', AIModel_C_Key_IOListManager}}});

// Without a level state nothing is written and nothing is traced.
void SetListsEnabled(int32_t on) {
    if (AI_tdst_Instance *state = LevelFlow_State()) SlotsGlobalState::mi_ListsEnabled(state) = on;
}

// When the instance does not fit the layout, this stops before touching a slot, and neither the
// removal callback nor the relay is set.
int StartUp() {
    g_registryRefs.Refresh();
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!L::Fits(self)) return AIModel_C_TrackDone;
    AI_EvalFunc_MSGEnable_C(me);
    AI_EvalFunc_OBJFlagsSetMask_C(me, kRunning, 0);
    for (int32_t n = 0; n < IOListManager::C_MaxObjects; ++n) {
        L::ai_Type(self, n) = 0;
        L::ao_Object(self, n) = 0;
    }
    L::mi_Count(self) = 0;
    // Running on another object is only traced; the rest of the start-up still goes ahead.
    if (me != g_registryRefs.Object(kKeyRegistry)) AIModel_Trace("IOListManager: start-up runs on another object");
    SetListsEnabled(1);
    AI_EvalFunc_AIKeyedEntryAdd_C(me, me, kRemovalKind, g_registryRefs.Function(kKeyRemoval));
    AI_EvalFunc_AITrackChange_C(0, g_registryRefs.Function(kKeyRelay));
    AI_EvalFunc_AITrackClear_C(2);
    return AIModel_C_TrackDone;
}

int Relay() {
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    while (AI_EvalFunc_MSGCount_C(me) > 0) {
        // The message is copied to a local before the listeners get it, and the loop depends on
        // each fetch lowering the count. Other codes are fetched and dropped.
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(me);
        if (message.i_Int1 == kBroadcast) IOListManager::fn_NotifyListeners(me, &message);
    }
    AI_EvalFunc_OBJFlagsSetMask_C(me, kRunning, 0);
    return AIModel_C_TrackDone;
}

int Removal() {
    SetListsEnabled(0);
    return AIModel_C_TrackDone;
}

const AI_tdst_CompiledRow kRows[] = {
    {IOListManager_C_StartUpKey, ::IOListManager_StartUpTrack},
    {IOListManager_C_RelayKey, ::IOListManager_RelayTrack},
    {IOListManager_C_RemovalKey, ::IOListManager_RemovalCallback},
};
AI_tdst_CompiledList g_list{kRows, int32_t(std::size(kRows)), nullptr, L::Info().ul_Words};

} // namespace registry_tracks

int IOListManager_StartUpTrack() { return registry_tracks::StartUp(); }
int IOListManager_RelayTrack() { return registry_tracks::Relay(); }
int IOListManager_RemovalCallback() { return registry_tracks::Removal(); }
void IOListManager_RegisterTracks() { AI_RegisterCompiledList(&registry_tracks::g_list); }

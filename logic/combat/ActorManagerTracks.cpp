// The actor manager's small tracks: its set-up (message track, removal
// callback, the restored flag word), the save on a save request, the removal
// callback and a timed wait.
#include <iterator>

#include "Actor_ManagerLayout.h"
#include "GlobalStateLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/combat/ActorManager.h"
#include "logic/objects/LevelFlow.h"
#include "logic/shared/AIModel.h"

namespace {

using S = SlotsActor_Manager;

constexpr int32_t kRemovalCallback = 6, kSaveRequest = 7;

enum { kKeyMessages, kKeyRemoval, kKeyWaitTest };
RefCache<3> g_actorManagerTracksRefs({{{'\'', Actor_Manager_C_MessageKey},
                     {'\'', Actor_Manager_C_RemovalKey},
                     {'\'', Actor_Manager_C_WaitTestKey}}});

} // namespace

int Actor_Manager_MessageTrack() {
    OBJ_tdst_GameObject *manager = AI_gpst_CurrentGameObject;
    bool save = false;
    while (AI_EvalFunc_MSGCount_C(manager) > 0) {
        const AI_tdst_Message &message = *AI_EvalFunc_MSGGetLast_C(manager);
        save |= message.i_Id == kSaveRequest && message.i_Int1 == 1 && message.st_Sender.As<void>() != manager;
    }
    if (save) Actor_Manager_fn_SaveFlags(manager);
    return AIModel_C_TrackDone;
}

int Actor_Manager_SetUpTrack() {
    g_actorManagerTracksRefs.Refresh();
    OBJ_tdst_GameObject *manager = AI_gpst_CurrentGameObject;
    AI_EvalFunc_AITrackChange_C(0, g_actorManagerTracksRefs.Function(kKeyMessages));
    AI_EvalFunc_AIKeyedEntryAdd_C(manager, manager, kRemovalCallback, g_actorManagerTracksRefs.Function(kKeyRemoval));
    Actor_Manager_fn_RestoreFlags(manager);
    return AIModel_C_TrackDone;
}

int Actor_Manager_RemovalCallback() {
    if (AI_tdst_Instance *state = LevelFlow_State()) SlotsGlobalState::mi_ActorManager(state) = 0;
    Actor_Manager_fn_SaveFlags(AI_gpst_CurrentGameObject);
    return AIModel_C_TrackDone;
}

int Actor_Manager_WaitStartTrack() {
    g_actorManagerTracksRefs.Refresh();
    S::mf_WaitStart(AI_gpst_CurrentInstance) = AI_EvalFunc_TIMEGet_C();
    AI_EvalFunc_AITrackCurChange_C(g_actorManagerTracksRefs.Function(kKeyWaitTest));
    return AIModel_C_TrackDone;
}

// The end of the wait changes nothing: the track only holds the manager's track until another replaces it.
int Actor_Manager_WaitTestTrack() { return AIModel_C_TrackDone; }

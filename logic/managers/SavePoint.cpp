/*
 * Runs a scripted save in steps, spread over several frames by a state word in the object's block.
 * The start track installs the trigger track on track 0; a matching message there installs the
 * sequence on track 2, which stays idle until SavePoint_fn_Start has set the state to 1. The
 * message and the start may therefore come in either order. The sequence then re-arms the linked
 * sector, waits, opens the save box and removes itself.
 */
#include "logic/managers/SavePoint.h"

#include <iterator>

#include "SavePointLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjlife.h"
#include "logic/interface/MenusSaveFlows.h"
#include "logic/managers/SectorManager.h"
#include "logic/objects/VCRManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/Global.h"
#include "logic/shared/WellKnown.h"

namespace {

// The order must match the key list below, since these values index it.
enum { kRewind, kSavePointGlobal, kMenus, kTriggerTrack, kSequence, kSavePointKeys };
RefCache<kSavePointKeys> g_savePointRefs({{{'(', AIModel_C_Key_RewindManager},
                         {'(', AIModel_C_Key_Global},
                         {'(', AIModel_C_Key_Interface},
                         {'\'', SavePoint_C_TriggerTrackKey},
                         {'\'', SavePoint_C_SequenceKey}}});

constexpr int32_t kSequenceTrack = 2, kTriggerTrackIndex = 0;

// The trigger word's test of a message.
bool Triggers(const AI_tdst_Message &message, int32_t trigger) {
    // The low 16 bits of the trigger word are the message id and the high 16 the expected first
    // integer. 0x00CE0002 accepts id 2 only with 206, while 0x00000002 accepts id 2 with any
    // integer.
    if (message.i_Id != (trigger & 0xffff)) return false;
    return uint32_t(trigger) < 0x10000u || message.i_Int1 == int32_t(uint32_t(trigger) >> 16);
}

} // namespace

void SavePoint_fn_Start(OBJ_tdst_GameObject *savePoint) { SlotsSavePoint::mi_State(AI_InstanceOf(savePoint)) = 1; }

void SavePoint_fn_IsDone(OBJ_tdst_GameObject *savePoint, int32_t *out) {
    // The scope makes Self() the save point's block, whichever object is calling.
    SlotsSavePoint::Procedure scope(savePoint);
    *out = SlotsSavePoint::mi_State(Self()) == SavePoint_C_Done;
}

void SavePoint_fn_BeginSave(OBJ_tdst_GameObject *savePoint) {
    SlotsSavePoint::Procedure scope(savePoint);
    OBJ_tdst_GameObject *sector = AIModel_ResolveRef(SlotsSavePoint::mo_Sector(Self()));
    if (!sector) return;
    // A sector in another world is only reported; it is re-armed all the same.
    if (AI_EvalFunc_OBJSameWorld_C(savePoint, sector) != 1)
        AIModel_Trace("AI Error: The Checkpoint in the vision is not part of the same world as the VellVision");
    Sector_fn_Rearm(sector);
}

void SavePoint_fn_RequestSave(OBJ_tdst_GameObject *savePoint) {
    SlotsSavePoint::Procedure scope(savePoint);
    g_savePointRefs.Refresh();
    SaveGameMessageBox_fn_Open(g_savePointRefs.Object(kMenus), SlotsSavePoint::mi_IdTens(Self()), SlotsSavePoint::mi_IdUnits(Self()));
}

int SavePoint_Start() {
    if (!SlotsSavePoint::Fits(Self())) return AIModel_C_TrackDone;
    g_savePointRefs.Refresh();
    AI_EvalFunc_AITrackChange_C(kTriggerTrackIndex, g_savePointRefs.Function(kTriggerTrack));
    return AIModel_C_TrackDone;
}

// Runs once: the object then keeps its message list and flag.
int SavePoint_SetUp() {
    OBJ_tdst_GameObject *savePoint = AI_gpst_CurrentGameObject;
    if (!SlotsSavePoint::Fits(Self())) return AIModel_C_TrackDone;
    AI_EvalFunc_MSGEnable_C(savePoint);
    AI_EvalFunc_OBJFlagsSetMask_C(savePoint, SavePoint_C_DoneFlag, 0);
    AI_EvalFunc_AITrackCurClear_C();
    return AIModel_C_TrackDone;
}

int SavePoint_TriggerTrack() {
    OBJ_tdst_GameObject *savePoint = AI_gpst_CurrentGameObject;
    if (!SlotsSavePoint::Fits(Self())) return AIModel_C_TrackDone;
    g_savePointRefs.Refresh();
    while (AI_EvalFunc_MSGCount_C(savePoint) > 0) {
        // Copied by value, so the test does not depend on the queue's storage.
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(savePoint);
        // The state is not touched here. After a completed save it is 9, so another trigger
        // message installs a sequence that does nothing until the state is set to 1 again.
        if (Triggers(message, SlotsSavePoint::mi_Trigger(Self())))
            AI_EvalFunc_AITrackChange_C(kSequenceTrack, g_savePointRefs.Function(kSequence));
    }
    return AIModel_C_TrackDone;
}

// One step per run: state 1 does the work, runs two to four only move 2 to 3, 3 to 4 and 4 to 8,
// and the fifth run is the earliest that can open the box.
int SavePoint_Sequence() {
    OBJ_tdst_GameObject *savePoint = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!SlotsSavePoint::Fits(self)) return AIModel_C_TrackDone;
    g_savePointRefs.Refresh();
    int32_t &state = SlotsSavePoint::mi_State(self);
    switch (state) {
    case 1:
        SavePoint_fn_BeginSave(savePoint);
        VCR_Manager_fn_DrainRewindBudget(g_savePointRefs.Object(kRewind), 1.0f);
        state = 2;
        break;
    case 2:
    case 3: ++state; break;
    case 4: state = 8; break;
    case 8: {
        // Starting from 0 means that without the global object the sequence keeps waiting in state
        // 8 and does not save.
        int32_t idle = 0;
        if (OBJ_tdst_GameObject *global = g_savePointRefs.Object(kSavePointGlobal)) Global::Global_fni_IsSlot140Negative(global, &idle);
        if (!idle) break;
        SavePoint_fn_RequestSave(savePoint);
        // The state is set to done before the track is cleared, so SavePoint_fn_IsDone reports it
        // from this frame on.
        state = SavePoint_C_Done;
        AI_EvalFunc_OBJFlagsSetMask_C(savePoint, SavePoint_C_DoneFlag, 0);
        AI_EvalFunc_AITrackClear_C(kSequenceTrack);
        break;
    }
    default: break;
    }
    return AIModel_C_TrackDone;
}

namespace {

const AI_tdst_CompiledRow kSavePointRows[] = {
    {SavePoint_C_StartKey, SavePoint_Start},
    {SavePoint_C_SetUpKey, SavePoint_SetUp},
    {SavePoint_C_TriggerTrackKey, SavePoint_TriggerTrack},
    {SavePoint_C_SequenceKey, SavePoint_Sequence},
};
AI_tdst_CompiledList g_savePointList{kSavePointRows, int32_t(std::size(kSavePointRows)), nullptr, SlotsSavePoint::Info().ul_Words};

} // namespace

void SavePoint_RegisterTracks() { AI_RegisterCompiledList(&g_savePointList); }

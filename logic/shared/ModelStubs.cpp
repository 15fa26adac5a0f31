#include "logic/shared/ModelStubs.h"

#include "ai/builtins/AIseamcalls.h"
#include "base/log.h"
#include "logic/hero/Vantor.h"
#include "logic/interface/Interface.h"
#include "logic/story/StoryScripts.h"
#include "logic/combat/CombatManager.h"
#include "logic/interface/GameInterfaceManager.h"
#include "logic/objects/IOBox.h"
#include "logic/objects/VCR_Manager.h"
#include "logic/camera/Camera.h"
#include "logic/camera/ScriptedPath.h"
#include "ai/AIinterp.h"
#include "logic/shared/AIModel.h"

AIModel_tdst_Stub AIModel_gast_Stubs[AIModel_Stub_Count] = {
// Not built: Vantor_fn_EnableControls, until the hero model. Does nothing.
    {"Vantor_fn_EnableControls", "nothing", "the hero model", 0, nullptr, 0, 0.0f, 0, {}},
// Not built: Interface_fn_RequestPause, until the in-game interface model. Does nothing.
    {"Interface_fn_RequestPause", "nothing", "the in-game interface model", 0, nullptr, 0, 0.0f, 0, {}},
// Not built: StoryScript_fni_AnswerListenerQuery, until the story-script models. Answers 0.
    {"StoryScript_fni_AnswerListenerQuery", "0", "the story-script models", 0, nullptr, 0, 0.0f, 0, {}},
// Not built: Vantor_fn_Reset, until the hero model. Does nothing.
    {"Vantor_fn_Reset", "nothing", "the hero model", 0, nullptr, 0, 0.0f, 0, {}},
// Not built: Vantor_fn_CopyTargetList, until the hero model. Does nothing.
    {"Vantor_fn_CopyTargetList", "nothing", "the hero model", 0, nullptr, 0, 0.0f, 0, {}},
// Not built: GameInterfaceManager_fn_Deactivate, until the in-game interface model. Does nothing.
    {"GameInterfaceManager_fn_Deactivate", "nothing", "the in-game interface model", 0, nullptr, 0, 0.0f, 0, {}},
// Not built: CombatManager_fn_GetState, until the combat manager model. Answers 0.
    {"CombatManager_fn_GetState", "0", "the combat manager model", 0, nullptr, 0, 0.0f, 0, {}},
// Not built: PCVideoIntro::StartThread, the loading movie, until the movies. Does nothing.
    {"PCVideoIntro::StartThread", "nothing", "the movies", 0, nullptr, 0, 0.0f, 0, {}},
// Not built: IO_Box_fn_StartPush, until the level objects. Does nothing.
    {"IO_Box_fn_StartPush", "nothing", "the level objects", 0, nullptr, 0, 0.0f, 0, {}},
// Not built: Vantor_fn_SetWeaponModifiers, until the hero's weapon procedures. Does nothing.
    {"Vantor_fn_SetWeaponModifiers", "nothing", "the hero's weapon procedures", 0, nullptr, 0, 0.0f, 0, {}},
// Not built: Vantor_fn_SetWeaponActivation, until the hero's weapon procedures. Does nothing.
    {"Vantor_fn_SetWeaponActivation", "nothing", "the hero's weapon procedures", 0, nullptr, 0, 0.0f, 0, {}},
// Not built: Vantor_fn_SetAnimAndTrack, until the hero's behaviour switching. Does nothing.
    {"Vantor_fn_SetAnimAndTrack", "nothing", "the hero's behaviour switching", 0, nullptr, 0, 0.0f, 0, {}},
// Not built: Vantor_fn_SetBehaviour, until the hero's behaviour switching. Does nothing.
    {"Vantor_fn_SetBehaviour", "nothing", "the hero's behaviour switching", 0, nullptr, 0, 0.0f, 0, {}},
// Not built: Vantor_fn_SetHangType, until the hero's behaviour switching. Does nothing.
    {"Vantor_fn_SetHangType", "nothing", "the hero's behaviour switching", 0, nullptr, 0, 0.0f, 0, {}},
// Not built: Vantor_fn_SetClimbSubtype, until the hero's behaviour switching. Does nothing.
    {"Vantor_fn_SetClimbSubtype", "nothing", "the hero's behaviour switching", 0, nullptr, 0, 0.0f, 0, {}},
// Not built: Vantor_fn_KnockOffHold, until the hero's service procedures. Does nothing.
    {"Vantor_fn_KnockOffHold", "nothing", "the hero's service procedures", 0, nullptr, 0, 0.0f, 0, {}},
// Not built: Vantor_fn_SheatheSword, until the hero's weapon procedures. Does nothing.
    {"Vantor_fn_SheatheSword", "nothing", "the hero's weapon procedures", 0, nullptr, 0, 0.0f, 0, {}},
// Not built: Vantor_fn_ResetLinkedObject, until the hero's message behaviours. Does nothing.
    {"Vantor_fn_ResetLinkedObject", "nothing", "the hero's message behaviours", 0, nullptr, 0, 0.0f, 0, {}},
// Not built: Vantor_fn_DropLinkedObject, until the hero's message behaviours. Does nothing.
    {"Vantor_fn_DropLinkedObject", "nothing", "the hero's message behaviours", 0, nullptr, 0, 0.0f, 0, {}},
// Not built: Vantor_fn_bTryEdgeEntry, until the hero's edge entry. Answers 0.
    {"Vantor_fn_bTryEdgeEntry", "0 (i_Answer)", "the hero's edge entry", 0, nullptr, 0, 0.0f, 0, {}},
// Not built: Vantor_fn_DebugTrace, until the hero's input behaviour. Does nothing.
    {"Vantor_fn_DebugTrace", "nothing", "the hero's input behaviour", 0, nullptr, 0, 0.0f, 0, {}},
// Not built: Vantor_fn_ResetBlendState, until the hero's time and blend procedures. Does nothing.
    {"Vantor_fn_ResetBlendState", "nothing", "the hero's time and blend procedures", 0, nullptr, 0, 0.0f, 0, {}},
// Not built: Vantor_fn_GetReferencePoint, until the hero's time and blend procedures. Answers (0, 0, 0).
    {"Vantor_fn_GetReferencePoint", "(0, 0, 0)", "the hero's time and blend procedures", 0, nullptr, 0, 0.0f, 0, {}},
// Not built: CombatManager_fn_SetOwner, until the combat manager model. Does nothing.
    {"CombatManager_fn_SetOwner", "nothing", "the combat manager model", 0, nullptr, 0, 0.0f, 0, {}},
// Not built: VCR_Manager_fn_DrainRewindBudget, until the rewind manager model. Does nothing.
    {"VCR_Manager_fn_DrainRewindBudget", "nothing", "the rewind manager model", 0, nullptr, 0, 0.0f, 0, {}},
// Not built: ScriptedPath_fn_IsRunning, until the scripted paths. Answers 0.
    {"ScriptedPath_fn_IsRunning", "0 (i_Answer)", "the scripted paths", 0, nullptr, 0, 0.0f, 0, {}},
// Not built: Camera_fn_PlaceForMode, until the camera placement procedures. Answers 0.
    {"Camera_fn_PlaceForMode", "0", "the camera placement procedures", 0, nullptr, 0, 0.0f, 0, {}},
// Not built: Camera_fn_SetInsertFrequency, until the camera requests. Does nothing.
    {"Camera_fn_SetInsertFrequency", "nothing", "the camera requests", 0, nullptr, 0, 0.0f, 0, {}},
// Not built: Camera_MessageTrack, until the camera message track. Records its run and stays.
    {"Camera_MessageTrack", "stays", "the camera message track", 0, nullptr, 0, 0.0f, 0, {}},
// Not built: Camera_ZoneTransitionTrack, until the camera message track. Records its run and stays.
    {"Camera_ZoneTransitionTrack", "stays", "the camera message track", 0, nullptr, 0, 0.0f, 0, {}},
// Not built: Camera_ScriptedPathTrack, until the camera message track. Records its run and stays.
    {"Camera_ScriptedPathTrack", "stays", "the camera message track", 0, nullptr, 0, 0.0f, 0, {}},
// Not built: Camera_FollowTrack, until the camera follow track. Records its run and stays.
    {"Camera_FollowTrack", "stays", "the camera follow track", 0, nullptr, 0, 0.0f, 0, {}},
// Not built: Camera_State2Track, until the camera's state-2 track. Records its run and stays.
    {"Camera_State2Track", "stays", "the camera's state-2 track", 0, nullptr, 0, 0.0f, 0, {}},
// Not built: Camera_PadFreeModeTrack, until the camera's pad free mode. Records its run and stays.
    {"Camera_PadFreeModeTrack", "stays", "the camera's pad free mode", 0, nullptr, 0, 0.0f, 0, {}},
// Not built: Camera_StateTrack, until the camera state track. Records its run and stays.
    {"Camera_StateTrack", "stays", "the camera state track", 0, nullptr, 0, 0.0f, 0, {}},
// Not built: Camera_RailTrack, until the camera's rail and target tracks. Records its run and stays.
    {"Camera_RailTrack", "stays", "the camera's rail and target tracks", 0, nullptr, 0, 0.0f, 0, {}},
// Not built: Camera_TargetTrack, until the camera's rail and target tracks. Records its run and stays.
    {"Camera_TargetTrack", "stays", "the camera's rail and target tracks", 0, nullptr, 0, 0.0f, 0, {}},
// Not built: Camera_FramingTrack, until the camera's framing track. Records its run and stays.
    {"Camera_FramingTrack", "stays", "the camera's framing track", 0, nullptr, 0, 0.0f, 0, {}},
// Not built: Camera_BehaviourModeTrack, until the camera's behaviour-mode track. Records its run and stays.
    {"Camera_BehaviourModeTrack", "stays", "the camera's behaviour-mode track", 0, nullptr, 0, 0.0f, 0, {}},
};

void AIModel_StubRecord(AIModel_tdeStub stub, OBJ_tdst_GameObject *object, int32_t i, float f) {
    AIModel_tdst_Stub &row = AIModel_gast_Stubs[stub];
    ++row.ul_Calls;
    row.pst_LastObject = object;
    row.i_LastInt = i;
    row.f_LastFloat = f;
}

void AIModel_StubRecordVector(AIModel_tdeStub stub, OBJ_tdst_GameObject *object, const MATH_tdst_Vector &v) {
    AIModel_StubRecord(stub, object);
    AIModel_gast_Stubs[stub].st_LastVector = v;
}

void AIModel_ResetStubs() {
    AI_ResetSeamCalls();
    for (AIModel_tdst_Stub &row : AIModel_gast_Stubs) {
        row.ul_Calls = 0;
        row.pst_LastObject = nullptr;
        row.i_LastInt = 0;
        row.f_LastFloat = 0.0f;
        row.i_Answer = 0;
        row.st_LastVector = {};
    }
}

void AIModel_LogOpenStubs() {
    for (const AIModel_tdst_Stub &row : AIModel_gast_Stubs)
        LOG_Printf("AI: open stub %s answers %s until %s\n", row.psz_Name, row.psz_Neutral, row.psz_Owner);
}

void Vantor_fn_EnableControls(OBJ_tdst_GameObject *hero, int32_t enable) {
    AIModel_StubRecord(AIModel_Stub_EnableControls, hero, enable);
}

void Interface_fn_RequestPause(OBJ_tdst_GameObject *interface) {
    AIModel_StubRecord(AIModel_Stub_InterfacePause, interface);
}

int32_t StoryScript_fni_AnswerListenerQuery(OBJ_tdst_GameObject *listener, int32_t modelRow) {
    AIModel_StubRecord(AIModel_Stub_ListenerQuery, listener, modelRow);
    return AIModel_gast_Stubs[AIModel_Stub_ListenerQuery].i_Answer;
}

void Vantor_fn_Reset(OBJ_tdst_GameObject *hero) { AIModel_StubRecord(AIModel_Stub_HeroReset, hero); }

void Vantor_fn_CopyTargetList(OBJ_tdst_GameObject *hero, OBJ_tdst_GameObject *, int32_t index) {
    AIModel_StubRecord(AIModel_Stub_HeroTargetList, hero, index);
}

void GameInterfaceManager_fn_Deactivate(OBJ_tdst_GameObject *hud) { AIModel_StubRecord(AIModel_Stub_HudDeactivate, hud); }

void CombatManager_fn_GetState(OBJ_tdst_GameObject *manager, int32_t *out) {
    AIModel_StubRecord(AIModel_Stub_CombatState, manager);
    *out = AIModel_gast_Stubs[AIModel_Stub_CombatState].i_Answer;
}

void PCVideoIntro_StartThread() { AIModel_StubRecord(AIModel_Stub_LoadingMovie, nullptr); }


void IO_Box_fn_StartPush(OBJ_tdst_GameObject *box, const MATH_tdst_Vector *direction) {
    AIModel_StubRecordVector(AIModel_Stub_BoxStartPush, box, *direction);
}

void Vantor_fn_SetWeaponModifiers(OBJ_tdst_GameObject *hero, int32_t slot, int32_t on) {
    AIModel_StubRecord(AIModel_Stub_WeaponModifiers, hero, slot, float(on));
}

void Vantor_fn_SetWeaponActivation(OBJ_tdst_GameObject *hero, int32_t slot, int32_t on) {
    AIModel_StubRecord(AIModel_Stub_WeaponActivation, hero, slot, float(on));
}

void Vantor_fn_SetAnimAndTrack(OBJ_tdst_GameObject *hero, uint32_t, int32_t action, int32_t, int32_t state) {
    AIModel_StubRecord(AIModel_Stub_AnimAndTrack, hero, action, float(state));
}

void Vantor_fn_SetBehaviour(OBJ_tdst_GameObject *hero, int32_t action, int32_t, int32_t, int32_t, int32_t, int32_t,
                            int32_t flags) {
    AIModel_StubRecord(AIModel_Stub_SetBehaviour, hero, action, float(flags));
}

void Vantor_fn_SetHangType(OBJ_tdst_GameObject *hero, int32_t type) {
    AIModel_StubRecord(AIModel_Stub_SetHangType, hero, type);
}

void Vantor_fn_SetClimbSubtype(OBJ_tdst_GameObject *hero, int32_t subtype) {
    AIModel_StubRecord(AIModel_Stub_SetClimbSubtype, hero, subtype);
}

void Vantor_fn_KnockOffHold(OBJ_tdst_GameObject *hero, int32_t damage) {
    AIModel_StubRecord(AIModel_Stub_KnockOffHold, hero, damage);
}

void Vantor_fn_SheatheSword(OBJ_tdst_GameObject *hero, int32_t playerAction) {
    AIModel_StubRecord(AIModel_Stub_SheatheSword, hero, playerAction);
}

void Vantor_fn_ResetLinkedObject(OBJ_tdst_GameObject *hero) {
    AIModel_StubRecord(AIModel_Stub_ResetLinkedObject, hero);
}

void Vantor_fn_DropLinkedObject(OBJ_tdst_GameObject *hero) {
    AIModel_StubRecord(AIModel_Stub_DropLinkedObject, hero);
}

void Vantor_fn_bTryEdgeEntry(OBJ_tdst_GameObject *hero, int32_t *out, int32_t force) {
    AIModel_StubRecord(AIModel_Stub_TryEdgeEntry, hero, force);
    *out = AIModel_gast_Stubs[AIModel_Stub_TryEdgeEntry].i_Answer;
}

void Vantor_fn_DebugTrace(OBJ_tdst_GameObject *hero) {
    AIModel_StubRecord(AIModel_Stub_DebugTrace, hero);
}

void Vantor_fn_ResetBlendState(OBJ_tdst_GameObject *hero, int32_t keepBlend) {
    AIModel_StubRecord(AIModel_Stub_ResetBlendState, hero, keepBlend);
}

void Vantor_fn_GetReferencePoint(OBJ_tdst_GameObject *hero, MATH_tdst_Vector *out) {
    AIModel_StubRecord(AIModel_Stub_ReferencePoint, hero);
    *out = {0.0f, 0.0f, 0.0f};
}

// Records the owner as the object, the flag as the integer.
void CombatManager_fn_SetOwner(OBJ_tdst_GameObject *, OBJ_tdst_GameObject *owner, int32_t flag) {
    AIModel_StubRecord(AIModel_Stub_CombatOwner, owner, flag);
}

void VCR_Manager_fn_DrainRewindBudget(OBJ_tdst_GameObject *manager, float time) {
    AIModel_StubRecord(AIModel_Stub_DrainRewind, manager, 0, time);
}

void ScriptedPath_fn_IsRunning(OBJ_tdst_GameObject *path, int32_t *out) {
    AIModel_StubRecord(AIModel_Stub_PathRunning, path);
    *out = AIModel_gast_Stubs[AIModel_Stub_PathRunning].i_Answer;
}

void Camera_fn_PlaceForMode(OBJ_tdst_GameObject *camera, int32_t *out, float mode) {
    AIModel_StubRecord(AIModel_Stub_PlaceForMode, camera, 0, mode);
    *out = 0;
}

void Camera_fn_SetInsertFrequency(OBJ_tdst_GameObject *camera, int32_t frequency) {
    AIModel_StubRecord(AIModel_Stub_InsertFrequency, camera, frequency);
}

namespace {

int StubTrack(AIModel_tdeStub stub) {
    AIModel_StubRecord(stub, AI_gpst_CurrentGameObject);
    return AIModel_C_TrackDone;
}

} // namespace

int Camera_MessageTrack() { return StubTrack(AIModel_Stub_CamMessageTrack); }
int Camera_ZoneTransitionTrack() { return StubTrack(AIModel_Stub_CamTransitionTrack); }
int Camera_ScriptedPathTrack() { return StubTrack(AIModel_Stub_CamPathTrack); }
int Camera_FollowTrack() { return StubTrack(AIModel_Stub_CamFollowTrack); }
int Camera_State2Track() { return StubTrack(AIModel_Stub_CamState2Track); }
int Camera_PadFreeModeTrack() { return StubTrack(AIModel_Stub_CamPadFreeTrack); }
int Camera_StateTrack() { return StubTrack(AIModel_Stub_CamStateTrack); }
int Camera_RailTrack() { return StubTrack(AIModel_Stub_CamRailTrack); }
int Camera_TargetTrack() { return StubTrack(AIModel_Stub_CamTargetTrack); }
int Camera_FramingTrack() { return StubTrack(AIModel_Stub_CamFramingTrack); }
int Camera_BehaviourModeTrack() { return StubTrack(AIModel_Stub_CamBehaviourTrack); }

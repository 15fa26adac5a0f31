#include "logic/shared/ModelStubs.h"

#include "ai/builtins/AIseamcalls.h"
#include "base/log.h"
#include "logic/hero/Vantor.h"
#include "logic/interface/Interface.h"
#include "logic/story/StoryScripts.h"
#include "logic/combat/CombatManager.h"
#include "logic/interface/GameInterfaceManager.h"
#include "logic/objects/IOBox.h"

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

#include "logic/shared/ModelStubs.h"

#include "engine/OBJects/OBJmessages.h"

#include <cstring>

#include "base/log.h"
#include "logic/camera/CameraRequests.h"
#include "logic/combat/ActorManager.h"
#include "logic/combat/ActorModel.h"
#include "logic/combat/CombatManager.h"
#include "logic/combat/CombatOrder.h"
#include "logic/combat/EnemyBehaviour.h"
#include "logic/combat/Enemy.h"
#include "logic/combat/HoverFlyer.h"
#include "logic/combat/Projectile.h"
#include "logic/combat/Spawner.h"
#include "logic/combat/VellMan.h"
#include "logic/companion/FastForward.h"
#include "logic/hero/Vantor.h"
#include "logic/hero/VantorCombat.h"
#include "logic/hero/VantorEffects.h"
#include "logic/hero/VantorGrabs.h"
#include "logic/hero/VantorHealth.h"
#include "logic/hero/VantorIdle.h"
#include "logic/hero/VantorLines.h"
#include "logic/hero/VantorMessages.h"
#include "logic/hero/VantorSwitching.h"
#include "logic/objects/IOListManager.h"
#include "logic/objects/RotatingLever.h"
#include "logic/shared/Global.h"
#include "logic/story/StoryScripts.h"
#include "CameraLayout.h"
#include "logic/camera/Camera.h"
#include "logic/camera/ScriptedPath.h"
#include "ai/AIinterp.h"
#include "ai/builtins/AIbuiltins.h"
#include "logic/shared/AIModel.h"

AIModel_tdst_Stub AIModel_gast_Stubs[AIModel_Stub_Count] = {
// Not built: Vantor_fn_bMayPlaceBeside, no rule given: its answer would be the teleport-attack rule (the appearing
// soldier is the teleport, and the step it takes once accepted stamps the times that rule reads), but an accepted
// soldier is then moved to the place beside its target that VellEnemy_fn_PlaceBeside computes, and with no rule for
// that place it would land on its target. Answers 0: no appearing soldier is placed beside its target.
    {"Vantor_fn_bMayPlaceBeside", "0 (i_Answer)", "no rule given", 0, nullptr, 0, 0.0f, 0, {}},
// Not built: Vantor_fn_bWantsHUD, no rule given: the HUD manager asks it every frame, but nothing says when the hero
// wants the HUD. Answers 0.
    {"Vantor_fn_bWantsHUD", "0 (i_Answer)", "no rule given", 0, nullptr, 0, 0.0f, 0, {}},
// Not built: CombatManager_fn_BeforePathSearch, no rule given: a soldier tells the combat manager before each path
// search and before each teleport beside its target, but nothing says what the manager records. Does nothing.
    {"CombatManager_fn_BeforePathSearch", "nothing", "no rule given", 0, nullptr, 0, 0.0f, 0, {}},
// Not built: VellMan_fn_GetDispatchObject, no rule given: the combat manager asks a soldier for it, but nothing says
// which object a soldier dispatches. Answers no object.
    {"VellMan_fn_GetDispatchObject", "no object", "no rule given", 0, nullptr, 0, 0.0f, 0, {}},
// Not built: Enemy_fn_PlayRecoil (the light or heavy recoil of a hurt soldier), no rule given: a hurt soldier asks
// for a light or heavy recoil, but nothing says what either plays. Records the direction and the weight (the
// dissolving-death word: above 0 heavy).
    {"Enemy_fn_PlayRecoil", "nothing", "no rule given", 0, nullptr, 0, 0.0f, 0, {}},
// Not built: VellMan_fn_FastForwardOff, no rule given: the hero's fast-forward switch hands soldiers to it, but
// nothing says what a soldier turns off. Does nothing.
    {"VellMan_fn_FastForwardOff", "nothing", "no rule given", 0, nullptr, 0, 0.0f, 0, {}},
// Not built: RadiusZone_fn_FindPlace, no rule given: a move order asks a radius zone for a place in it, but nothing
// says how the place is chosen. Answers the zero vector.
    {"RadiusZone_fn_FindPlace", "the zero vector (st_Answer)", "no rule given", 0, nullptr, 0, 0.0f, 0, {}},
// Not built: CombatMgr_fn_bMustKeepOut, no rule given: the melee decision asks it, but nothing says when the combat
// manager keeps a soldier out. Answers 1 (must keep out), so the melee decisions go on to the layout, the approach
// order and the chooser: a soldier that need not keep out ends every decision at the way check, the taunt or the
// hero's order, and never strikes.
    {"CombatMgr_fn_bMustKeepOut", "1 (i_Answer)", "no rule given", 0,
      nullptr, 0, 0.0f, 1, {}, 1},
// Not built: Enemy_fn_IdleReactions (the downed soldier's two idle reactions), no rule given: a downed soldier's
// track asks for two idle reactions, but nothing says what they play. Does nothing.
    {"Enemy_fn_IdleReactions", "nothing", "no rule given", 0, nullptr, 0, 0.0f, 0, {}},
// Not built: Enemy_fn_ResetChannel (the channel reset of a restarted action 88), no rule given: a restarted downed
// action asks for it, but nothing says which channel it resets or how. Does nothing.
    {"Enemy_fn_ResetChannel", "nothing", "no rule given", 0, nullptr, 0, 0.0f, 0, {}},
// Not built: CombatActor_fn_bIsInMotion, no rule given: the soldier's turn factor asks it, but nothing says what
// counts as motion. Answers 0.
    {"CombatActor_fn_bIsInMotion", "0 (i_Answer)", "no rule given", 0, nullptr, 0, 0.0f, 0, {}},
// Not built: CombatMgr_fn_bTestLayoutSlot, no rule given: the soldier's turn factor asks it, but nothing says what
// the slot test tests. Answers 0.
    {"CombatMgr_fn_bTestLayoutSlot", "0 (i_Answer)", "no rule given", 0, nullptr, 0, 0.0f, 0, {}},
// Not built: Enemy_fn_HitBody, no rule given: the combat orders hit the bodies in reach with it, but nothing says
// what a hit does to a body. Does nothing.
    {"Enemy_fn_HitBody", "nothing", "no rule given", 0, nullptr, 0, 0.0f, 0, {}},
// Not built: VellEnemy_fn_GetIdleMode, no rule given: an appearing soldier asks it, but nothing says which idle modes
// there are. Answers 0 (idle).
    {"VellEnemy_fn_GetIdleMode", "0 (i_Answer)", "no rule given", 0, nullptr, 0, 0.0f, 0, {}},
// Not built: VellEnemy_fn_PlaceBeside, no rule given: an appearance and a side step ask for it, but nothing says
// where beside its target a soldier goes. Leaves the target position as it is.
    {"VellEnemy_fn_PlaceBeside", "nothing", "no rule given", 0, nullptr, 0, 0.0f, 0, {}},
// Not built: CombatMgr_fn_NoteSliced, no rule given: a sliced soldier tells the combat manager, but nothing says what
// the manager notes. Does nothing.
    {"CombatMgr_fn_NoteSliced", "nothing", "no rule given", 0, nullptr, 0, 0.0f, 0, {}},
// Not built: VellEnemy_fn_EngageTarget, no rule given: the combat orders call it after each engagement, but nothing
// says what engaging changes. Does nothing.
    {"VellEnemy_fn_EngageTarget", "nothing", "no rule given", 0, nullptr, 0, 0.0f, 0, {}},
};

namespace {
uint32_t g_stubOrder = 0;
}

void AIModel_StubRecord(AIModel_tdeStub stub, OBJ_tdst_GameObject *object, int32_t i, float f) {
    AIModel_tdst_Stub &row = AIModel_gast_Stubs[stub];
    ++row.ul_Calls;
    row.ul_LastOrder = ++g_stubOrder;
    row.pst_LastObject = object;
    row.i_LastInt = i;
    row.f_LastFloat = f;
}

void AIModel_StubRecordVector(AIModel_tdeStub stub, OBJ_tdst_GameObject *object, const MATH_tdst_Vector *v, int32_t i,
                              float f) {
    AIModel_StubRecord(stub, object, i, f);
    AIModel_gast_Stubs[stub].st_LastVector = v ? *v : MATH_tdst_Vector{};
}

AIModel_tdst_Stub *AIModel_FindStub(const char *name) {
    for (AIModel_tdst_Stub &row : AIModel_gast_Stubs)
        if (std::strcmp(row.psz_Name, name) == 0) return &row;
    return nullptr;
}

void AIModel_ResetStubs() {
    g_stubOrder = 0;
    for (AIModel_tdst_Stub &row : AIModel_gast_Stubs) {
        row.ul_Calls = 0;
        row.pst_LastObject = nullptr;
        row.i_LastInt = 0;
        row.f_LastFloat = 0.0f;
        row.i_Answer = row.i_Neutral;
        row.f_Answer = row.f_Neutral;
        row.st_Answer = row.st_Neutral;
        row.st_LastVector = {};
        row.ul_LastOrder = 0;
    }
}

void AIModel_LogOpenStubs() {
    for (const AIModel_tdst_Stub &row : AIModel_gast_Stubs)
        LOG_Printf("AI: open stub %s answers %s until %s\n", row.psz_Name, row.psz_Neutral, row.psz_Owner);
}

void Vantor_fn_bMayPlaceBeside(OBJ_tdst_GameObject *manager, int32_t *out, uint32_t, uint32_t actor) {
    AIModel_StubRecord(AIModel_Stub_Vantor_fn_bMayPlaceBeside, manager, int32_t(actor));
    *out = AIModel_gast_Stubs[AIModel_Stub_Vantor_fn_bMayPlaceBeside].i_Answer;
}

void Vantor_fn_bWantsHUD(OBJ_tdst_GameObject *hero, int32_t *out) {
    AIModel_StubRecord(AIModel_Stub_Vantor_fn_bWantsHUD, hero);
    *out = AIModel_gast_Stubs[AIModel_Stub_Vantor_fn_bWantsHUD].i_Answer;
}

void CombatManager_fn_BeforePathSearch(OBJ_tdst_GameObject *manager, uint32_t soldier) {
    AIModel_StubRecord(AIModel_Stub_CombatManager_fn_BeforePathSearch, manager, int32_t(soldier));
}

void VellMan_fn_GetDispatchObject(OBJ_tdst_GameObject *actor, OBJ_tdst_GameObject **out) {
    AIModel_StubRecord(AIModel_Stub_VellMan_fn_GetDispatchObject, actor);
    *out = nullptr;
}

void Enemy_fn_PlayRecoil(OBJ_tdst_GameObject *soldier, int32_t direction, float weight) {
    AIModel_StubRecord(AIModel_Stub_Enemy_fn_PlayRecoil, soldier, direction, weight);
}

void VellMan_fn_FastForwardOff(OBJ_tdst_GameObject *soldier) {
    AIModel_StubRecord(AIModel_Stub_VellMan_fn_FastForwardOff, soldier);
}

// Records the reference, the argument its callers choose.

void RadiusZone_fn_FindPlace(OBJ_tdst_GameObject *zone, MATH_tdst_Vector *out, const MATH_tdst_Vector *position) {
    AIModel_StubRecordVector(AIModel_Stub_RadiusZone_fn_FindPlace, zone, position);
    *out = AIModel_gast_Stubs[AIModel_Stub_RadiusZone_fn_FindPlace].st_Answer;
}

void VellEnemy_fn_EngageTarget(OBJ_tdst_GameObject *soldier, OBJ_tdst_GameObject *) {
    AIModel_StubRecord(AIModel_Stub_VellEnemy_fn_EngageTarget, soldier);
}

void CombatMgr_fn_bMustKeepOut(OBJ_tdst_GameObject *actor, int32_t *out, uint32_t) {
    AIModel_StubRecord(AIModel_Stub_CombatMgr_fn_bMustKeepOut, actor);
    *out = AIModel_gast_Stubs[AIModel_Stub_CombatMgr_fn_bMustKeepOut].i_Answer;
}

void Enemy_fn_IdleReactions(OBJ_tdst_GameObject *actor) { AIModel_StubRecord(AIModel_Stub_Enemy_fn_IdleReactions, actor); }

void Enemy_fn_ResetChannel(OBJ_tdst_GameObject *actor) { AIModel_StubRecord(AIModel_Stub_Enemy_fn_ResetChannel, actor); }

void Enemy_fn_HitBody(OBJ_tdst_GameObject *actor, OBJ_tdst_GameObject *, int32_t damage, float range) {
    AIModel_StubRecord(AIModel_Stub_Enemy_fn_HitBody, actor, damage, range);
}

void VellEnemy_fn_GetIdleMode(OBJ_tdst_GameObject *soldier, int32_t *out) {
    AIModel_StubRecord(AIModel_Stub_VellEnemy_fn_GetIdleMode, soldier);
    *out = AIModel_gast_Stubs[AIModel_Stub_VellEnemy_fn_GetIdleMode].i_Answer;
}

void VellEnemy_fn_PlaceBeside(OBJ_tdst_GameObject *soldier, uint32_t target, const int32_t (&)[5], float value, float,
                              const MATH_tdst_Vector *vector, float) {
    AIModel_StubRecordVector(AIModel_Stub_VellEnemy_fn_PlaceBeside, soldier, vector, int32_t(target), value);
}

void CombatMgr_fn_NoteSliced(OBJ_tdst_GameObject *manager) {
    AIModel_StubRecord(AIModel_Stub_CombatMgr_fn_NoteSliced, manager);
}

void CombatActor_fn_bIsInMotion(OBJ_tdst_GameObject *actor, int32_t *out) {
    AIModel_StubRecord(AIModel_Stub_CombatActor_fn_bIsInMotion, actor);
    *out = AIModel_gast_Stubs[AIModel_Stub_CombatActor_fn_bIsInMotion].i_Answer;
}

void CombatMgr_fn_bTestLayoutSlot(OBJ_tdst_GameObject *manager, int32_t *out, uint32_t, int32_t slot) {
    AIModel_StubRecord(AIModel_Stub_CombatMgr_fn_bTestLayoutSlot, manager, slot);
    *out = AIModel_gast_Stubs[AIModel_Stub_CombatMgr_fn_bTestLayoutSlot].i_Answer;
}

// The soldier's stop track and scripted-action track. The scripted action
// waits for its time, plays at its place with its own animation rate (the
// soldier's rate saved until it ends), and gives way to the guard stance
// when it finishes; a release ends it at once.
#include "logic/combat/VellManShortTracks.h"

#include <array>
#include <iterator>

#include "VellManLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/combat/Enemy.h"
#include "logic/combat/VellMan.h"
#include "logic/combat/VellManDecisions.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/CombatActor.h"
#include "logic/shared/Global.h"
#include "logic/shared/WellKnown.h"

namespace {

using S = SlotsVellMan;

constexpr int32_t kNoAction = -1, kHeld = 3, kGuardStance = 16, kKeepsFlags = 0x10000, kReplaceable = 0x8000000;

enum { kKeyGlobal, kKeys };
RefCache<kKeys> g_refs(std::array<AIModel_tdst_Key, kKeys>{{{'(', AIModel_C_Key_Global}}});

AI_tdst_Instance *Self() { return AI_gpst_CurrentInstance; }

bool Paused() {
    int32_t positive = 0;
    if (OBJ_tdst_GameObject *global = g_refs.Object(kKeyGlobal)) Global::fni_IsCounterPositive(global, &positive);
    return positive != 0;
}

// The soldier's own animation rate comes back once the scripted action no longer needs its rate.
void RestoreRate(OBJ_tdst_GameObject *soldier) {
    AI_tdst_Instance *self = Self();
    if (S::mf_SavedRate(self) == 0.0f) return;
    AI_EvalFunc_ANIPlayerRateSet_C(soldier, 0, S::mf_SavedRate(self));
    S::mf_SavedRate(self) = 0.0f;
}

} // namespace

int VellMan_StopTrack() {
    OBJ_tdst_GameObject *soldier = AI_gpst_CurrentGameObject;
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    int32_t listed = 0;
    CombatActor::fni_IsActionInList(soldier, &listed, S::mi_RequestedAction(Self()));
    if (!S::mi_Stopped(Self()) || !listed) return AIModel_C_TrackDone;
    const MATH_tdst_Vector still{};
    AI_EvalFunc_DYNSpeedSet_C(soldier, &still);
    AI_EvalFunc_ANIPlayerModeSet_C(soldier, 0, kHeld);
    return AIModel_C_TrackDone;
}

int VellMan_ScriptedActionTrack() {
    OBJ_tdst_GameObject *soldier = AI_gpst_CurrentGameObject;
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    AI_tdst_Instance *self = Self();
    g_refs.Refresh();
    S::mi_BehaviourDone(self) = 0;
    const bool releasing = S::mi_ScriptedReleasePending(self) != 0;
    if (!S::mi_ScriptRunning(self)) {
        if (releasing || Paused()) return AIModel_C_TrackDone;
        S::mi_BehaviourDone(self) = 1;
        S::mi_ScriptedStarted(self) = 1;
        if (S::mi_ResumeAction(self) != kNoAction) Enemy_fn_SetAnimChannelMode(soldier, S::mi_ResumeAction(self));
        S::mi_ResumeAction(self) = kNoAction;
        if (!(S::mi_WaveComboByte(self) & kKeepsFlags)) S::mi_WaveComboByte(self) = kReplaceable;
        S::mi_PathIndex(self) = -1;
        VellMan_fn_MarkDefendReady(soldier);
        return AIModel_C_TrackDone;
    }
    if (releasing) {
        VellMan_fn_EndScriptedAction(soldier);
        RestoreRate(soldier);
        S::mi_ScriptedStarted(self) = 1;
        S::mi_ScriptedAction(self) = kNoAction;
        return AIModel_C_TrackDone;
    }
    if (!S::mi_ScriptedStarted(self)) {
        if (AI_EvalFunc_TIMEGet_C() < S::mf_ScriptedStart(self)) return AIModel_C_TrackDone;
        CombatActor::fn_SetAction(soldier, S::mi_ScriptedAction(self));
        S::mi_ScriptedStarted(self) = 1;
        const MATH_tdst_Vector place = S::mv_ScriptedPosition(self);
        AI_EvalFunc_OBJPosSet_C(soldier, &place);
        AI_EvalFunc_COLZoneOffsetSet_C(soldier, &place);
        if (S::mf_ScriptedRate(self) != 0.0f) {
            S::mf_SavedRate(self) = AI_EvalFunc_ANIPlayerRateGet_C(soldier, 0);
            AI_EvalFunc_ANIPlayerRateSet_C(soldier, 0, S::mf_ScriptedRate(self));
        }
    }
    if (!AI_EvalFunc_ACTActionFinished_C(soldier)) return AIModel_C_TrackDone;
    CombatActor::fn_SetAction(soldier, kGuardStance);
    S::mi_WaveComboByte(self) = kReplaceable;
    RestoreRate(soldier);
    return AIModel_C_TrackDone;
}

namespace {

const AI_tdst_CompiledRow kRows[] = {{VellMan_C_StopTrackKey, VellMan_StopTrack},
                                     {VellMan_C_ScriptedActionTrackKey, VellMan_ScriptedActionTrack}};
AI_tdst_CompiledList g_list{kRows, int32_t(std::size(kRows)), nullptr};

} // namespace

void VellManShortTracks_Register() { AI_RegisterCompiledList(&g_list); }

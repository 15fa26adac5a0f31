// The health upgrade's three timed phases on track 2 (class 24, ids 2401 to
// 2403), each timed from mf_UpgradeTime, which every phase change restarts.
// The HUD is refreshed at once when the health fills and its timer shows the
// raise; the rewind manager gives half a second of rewind at the end, so the
// player cannot rewind into the upgrade.
#include "logic/hero/VantorUpgrade.h"

#include <algorithm>
#include <array>

#include "ai/AItime.h"
#include "ai/builtins/AIbuiltins.h"
#include "logic/hero/Vantor.h"
#include "logic/hero/VantorRows.h"
#include "logic/hero/VantorShared.h"
#include "logic/hero/VantorSwitching.h"
#include "logic/interface/GameInterfaceManager.h"
#include "logic/objects/VCRManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"

using namespace Vantor;

namespace {

constexpr int32_t kRefill = 2401, kRaise = 2402, kHandBack = 2403;
constexpr int32_t kRaiseStep = 15, kHealthCeiling = 250, kInstantRefresh = 1;
constexpr float kRefillDelay = 1.0f, kRaiseDelay = 2.0f, kHandBackDelay = 1.5f, kHudTimer = 0.5f, kRewindGiven = 0.5f;

enum Ref { R_Hud, R_Rewind, R_Count };
RefCache<R_Count> g_upgradeRefs(std::array<AIModel_tdst_Key, R_Count>{
    {{'(', AIModel_C_Key_Hud}, {'(', AIModel_C_Key_RewindManager}}});

} // namespace

int Vantor_bhv_HealthUpgrade() {
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    g_upgradeRefs.Refresh();
    const float start = S::mf_UpgradeTime(self);
    switch (S::mi_BhvId(self)) {
    case kRefill:
        if (!AI_EvalFunc_TIMEElapsed_C(start, kRefillDelay)) break;
        S::mf_UpgradeTime(self) = AI_EvalFunc_TIMEGet_C();
        S::mi_Health(self) = S::mi_MaxHealth(self);
        GameInterfaceManager_fn_RefreshHUD(g_upgradeRefs.Object(R_Hud), kInstantRefresh);
        GameInterfaceManager_fn_StartTimer(g_upgradeRefs.Object(R_Hud), kHudTimer);
        S::mi_BhvId(self) = kRaise;
        break;
    case kRaise:
        if (!AI_EvalFunc_TIMEElapsed_C(start, kRaiseDelay)) break;
        S::mi_MaxHealth(self) = std::min(S::mi_MaxHealth(self) + kRaiseStep, kHealthCeiling);
        S::mi_Health(self) = S::mi_MaxHealth(self);
        S::mf_UpgradeTime(self) = AI_EvalFunc_TIMEGet_C();
        S::mi_BhvId(self) = kHandBack;
        break;
    case kHandBack:
        if (!AI_EvalFunc_TIMEElapsed_C(start, kHandBackDelay)) break;
        VCR_Manager_fn_SetNegativeTimeAvailable(g_upgradeRefs.Object(R_Rewind), kRewindGiven);
        Vantor_fn_EnableControls(hero, 1);
        Vantor_fn_TransitionToMovement(hero, 0, C_NoAction, 0, 0);
        break;
    default:
        break;
    }
    return AIModel_C_TrackDone;
}

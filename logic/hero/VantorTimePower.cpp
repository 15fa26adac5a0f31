// The combat time power's frames and its end. The power lasts 15 seconds
// from its start, kept as a whole second, or until the sheathe button; in it
// the attack button throws the hero at one frozen enemy after another. The
// end is one procedure the cinematics and the sword-away event call too.
#include <array>

#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIgfxeffects.h"
#include "ai/builtins/AIsound.h"
#include "logic/combat/CombatManager.h"
#include "logic/hero/VantorCombat.h"
#include "logic/hero/VantorEffects.h"
#include "logic/hero/VantorHealth.h"
#include "logic/hero/VantorMessages.h"
#include "logic/hero/VantorPad.h"
#include "logic/hero/VantorShared.h"
#include "logic/hero/VantorStance.h"
#include "logic/hero/VantorSwitching.h"
#include "logic/objects/VCRManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/Slots.h"
#include "logic/shared/WellKnown.h"

using namespace Vantor;

namespace {

constexpr int TimePowerDone = AIModel_C_TrackDone;
constexpr int32_t kPowerClass = 23, kEffectPhase = 26100, kPhaseEnding = 2, kEndSoundGroup = 2;
constexpr int32_t kSheatheButton = 1, kSwordButton = 2, kLoop = 528, kEndAction = 527;
constexpr int32_t kManyHitsNotice = 345, kManyHits = 2, kHudPowerWord = 3;
constexpr float kDuration = 15.0f, kStrikeGap = 0.3f, kRewindCost = 1.0f;

enum Ref { R_CombatManager, R_Hud, R_Rewind, R_EndSound, R_Count };
RefCache<R_Count> g_timePowerRefs(std::array<AIModel_tdst_Key, R_Count>{{{'(', AIModel_C_Key_CombatManager},
                                                                {'(', 0x0e00027f},
                                                                {'(', AIModel_C_Key_RewindManager},
                                                                {'/', 0xf00e0009}}});

bool TimePowerPressed(OBJ_tdst_GameObject *hero, int32_t button) {
    int32_t out = 0;
    Vantor_fn_bJoyButton(hero, &out, S::mi_PadIndex(Self()), button);
    return out != 0;
}

// The power's own end: the notice of a good run, the rewind it cost, the
// HUD's power word, then the end every caller shares.
void End(OBJ_tdst_GameObject *hero) {
    AI_tdst_Instance *self = Self();
    if (S::mi_PowerHits(self) > kManyHits) Vantor_fn_NotifyGlobalActor(hero, kManyHitsNotice, nullptr);
    VCR_Manager_fn_DrainRewindBudget(g_timePowerRefs.Object(R_Rewind), kRewindCost);
    if (OBJ_tdst_GameObject *hud = g_timePowerRefs.Object(R_Hud))
        if (AI_tdst_Instance *words = AI_InstanceOf(hud)) AIModel_UnlaidWords::i32(words, kHudPowerWord) = 0;
    Vantor_fn_EndTimePower(hero, 1);
}

} // namespace

int Vantor_bhv_CombatTimePower() {
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return TimePowerDone;
    g_timePowerRefs.Refresh();
    const bool expired = AI_EvalFunc_TIMEElapsed_C(float(S::mi_PowerStartTime(self)), kDuration) != 0;
    if (!AI_EvalFunc_ACTActionFlagTest_C(hero, 1) || AI_EvalFunc_ACTActionFinished_C(hero)) {
        if (expired) {
            End(hero);
            return TimePowerDone;
        }
        AI_EvalFunc_ACTActionSet_C(hero, kLoop);
    }
    if (TimePowerPressed(hero, kSheatheButton)) {
        End(hero);
        return TimePowerDone;
    }
    Vantor_fn_FadePowerGlow(hero);
    if (!expired && AI_EvalFunc_TIMEElapsed_C(S::mf_MoveClassTime(self), kStrikeGap) && TimePowerPressed(hero, kSwordButton)) {
        int32_t started = 0;
        Vantor_fn_SelectMultiTarget(hero, &started);
    }
    return TimePowerDone;
}

void Vantor_fn_EndTimePower(OBJ_tdst_GameObject *hero, int32_t reset) {
    S::Procedure scope(hero);
    g_timePowerRefs.Refresh();
    AI_tdst_Instance *self = Self();
    if (S::mi_BhvClass(self) != kPowerClass) return;
    // One account of leaving the time power tells the combat manager (its freeze word, which every soldier reads
    // as it decides); another hands a 0 to the actor manager's mode-23 setter (ActorModel_fn_SetMode23), a word
    // no actor reads and a walk of its groups that does nothing given. The freeze's release is the one step, for
    // both.
    CombatMgr_fn_SetTimeFreeze(g_timePowerRefs.Object(R_CombatManager), 0);
    AI_EvalFunc_GFXEffectIntSet_C(hero, S::mi_CombatPowerEffectKey(self), kEffectPhase, kPhaseEnding);
    AI_EvalFunc_SNDCall_C(hero, kEndSoundGroup, g_timePowerRefs.Value(R_EndSound));
    // The glow's type-23 modifiers go off, as the body effect's reset does:
    // the switch read as "on (index 0)" is the built-in MDFEnable with
    // (23, 0), whose last argument 1 disables; left on, the glow would stay.
    Vantor_fn_ClearPowerGlow(hero);
    if (reset) Vantor_fn_ResetState(hero, kEndAction);
}

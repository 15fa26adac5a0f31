// The combat music, driven through the sound-state request: state 3 starts
// it when an engaged fighter appears, 4 ends it on request, 0 stops it once
// no fighter has been engaged for 10 s and it has played 10 s. The stop
// countdown stands still while the pause counter is positive.
#include "ai/AItime.h"
#include "ai/builtins/AIsound.h"
#include "logic/combat/CombatMgr.h"
#include "logic/combat/CombatMgrWords.h"
#include "logic/combat/Enemy.h"
#include "logic/combat/VellMan.h"
#include "logic/hero/VantorHealth.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/Global.h"

namespace {

using namespace CombatMgrWords;

constexpr int32_t kStart = 3, kEnd = 4, kStop = 0;
constexpr int32_t kMusicSpecialBits = 0x18;
constexpr float kShortest = 10.0f;

// Shared ending for both ways of switching off; the caller has entered the manager's context and
// checked that music is on. Clearing the mirror as well keeps CombatMgr_ResetTrack from starting
// it again.
void MusicOff(int32_t state) {
    AI_EvalFunc_SNDStateRequest_C(state);
    SlotsCombatMgr::mi_MusicOn(Self()) = 0;
    SlotsCombatMgr::mi_MusicOnMirror(Self()) = 0;
    SlotsCombatMgr::mi_MusicHeld(Self()) = 0;
    SlotsCombatMgr::mi_MusicEndRequest(Self()) = 0;
    SlotsCombatMgr::mi_MusicFlag(Self()) = 0;
    SlotsCombatMgr::mf_MusicCountdown(Self()) = 0.0f;
}

// No hero counts as not hittable, which keeps the music from starting.
bool HeroHittable() {
    OBJ_tdst_GameObject *hero = Hero();
    int32_t hittable = 0;
    if (hero) Vantor_fn_bIsHittable(hero, &hittable);
    return hittable != 0;
}

} // namespace

// Takes the first match in list order, not the nearest. For a bird, out receives its opponent and
// not the bird, and a null opponent lets the search go on. The music code only tests the result
// for null.
void CombatMgr_fn_FindEngagedActor(OBJ_tdst_GameObject *manager, OBJ_tdst_GameObject **out) {
    SlotsCombatMgr::Procedure scope(manager);
    *out = nullptr;
    for (int32_t i = 0; i < kFighters && !*out; ++i) {
        OBJ_tdst_GameObject *fighter = AIModel_ResolveRef(SlotsCombatMgr::mt_Actors(Self(), i));
        if (!Active(fighter)) continue;
        if (IsSoldier(fighter)) {
            int32_t engaged = 0;
            VellMan_fn_bIsEngaged(fighter, &engaged);
            if (engaged) *out = fighter;
        } else if (IsBird(fighter)) {
            VellBird_fn_GetEngagedOpponent(fighter, out);
        }
    }
}

void CombatMgr_fn_StartCombatMusic(OBJ_tdst_GameObject *manager) {
    SlotsCombatMgr::Procedure scope(manager);
    // Music already on keeps its start time, so repeated calls cannot prolong it.
    if (SlotsCombatMgr::mi_MusicOn(Self())) return;
    AI_EvalFunc_SNDStateRequest_C(kStart);
    SlotsCombatMgr::mi_MusicOn(Self()) = 1;
    SlotsCombatMgr::mi_MusicOnMirror(Self()) = 1;
    SlotsCombatMgr::mf_MusicStart(Self()) = AI_EvalFunc_TIMEGet_C();
    SlotsCombatMgr::mf_MusicCountdown(Self()) = 0.0f;
    SlotsCombatMgr::mi_MusicHeld(Self()) = 0;
    SlotsCombatMgr::mi_MusicEndRequest(Self()) = 0;
}

void CombatMgr_fn_EndCombatMusic(OBJ_tdst_GameObject *manager) {
    SlotsCombatMgr::Procedure scope(manager);
    if (SlotsCombatMgr::mi_MusicOn(Self()) && SlotsCombatMgr::mi_MusicEndRequest(Self())) MusicOff(kEnd);
}

void CombatMgr_fn_StopCombatMusic(OBJ_tdst_GameObject *manager) {
    SlotsCombatMgr::Procedure scope(manager);
    if (SlotsCombatMgr::mi_MusicOn(Self())) MusicOff(kStop);
}

void CombatMgr_fn_UpdateCombatMusic(OBJ_tdst_GameObject *manager) {
    SlotsCombatMgr::Procedure scope(manager);
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *engaged = nullptr;
    if (!SlotsCombatMgr::mi_MusicOn(self)) {
        // While the sound state is still 4, the requested ending, new music is held off.
        if (!HeroHittable() || SlotsCombatMgr::mi_Remaining(self) <= 0 || AI_EvalFunc_SNDStateGet_C() == kEnd) return;
        // Both bits must be set to prevent the start: a cell value of 0x08 gives 0x08, not 0x18,
        // and lets it through.
        if ((SlotsCombatMgr::mi_TargetCellValue(self, 0) & kMusicSpecialBits) == kMusicSpecialBits || Global::fn_IsPaused()) return;
        CombatMgr_fn_FindEngagedActor(manager, &engaged);
        if (engaged) CombatMgr_fn_StartCombatMusic(manager);
        return;
    }
    // Tested before the held mark, so a request ends held music too.
    if (SlotsCombatMgr::mi_MusicEndRequest(self)) {
        CombatMgr_fn_EndCombatMusic(manager);
        return;
    }
    if (SlotsCombatMgr::mi_MusicHeld(self)) return;
    CombatMgr_fn_FindEngagedActor(manager, &engaged);
    // Despite its name this is the time at which the quiet began; 0 means it is not running.
    float &countdown = SlotsCombatMgr::mf_MusicCountdown(self);
    // Once the remaining count is 0, the quiet runs even if a fighter still reports an engagement.
    if (engaged && SlotsCombatMgr::mi_Remaining(self) != 0) {
        countdown = 0.0f;
        return;
    }
    // While paused, the stamp moves forward with the clock: quiet from 100 with a 3 s pause
    // becomes 103, so the 10 s are over at 113 instead of 110.
    if (countdown == 0.0f)
        countdown = AI_EvalFunc_TIMEGet_C();
    else if (Global::fn_IsPaused())
        countdown += AI_EvalFunc_TIMEGetDt_C();
    if (AI_EvalFunc_TIMEElapsed_C(countdown, kShortest) && AI_EvalFunc_TIMEElapsed_C(SlotsCombatMgr::mf_MusicStart(self), kShortest))
        CombatMgr_fn_StopCombatMusic(manager);
}

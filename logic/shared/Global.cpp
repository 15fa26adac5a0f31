/*
 * Keeps the game-wide state held in the Global object's slots and acts on it: masks, press times,
 * countdowns, the cinematic count and the controls lock. Procedures open a scope on the object and
 * then reach its slots through Self(). The stepping functions move their slot on by one step per
 * call, while the setters only store values for them to consume. GlobalState, the hero, the
 * interface object and the spark generator are found through one shared cache, which is refreshed
 * before it is read.
 */
#include "logic/shared/Global.h"

#include "ai/AIfactory.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIparticles.h"
#include "ai/builtins/AIgfxeffects.h"
#include "ai/builtins/AIworld_builtins.h"
#include "ai/builtins/AIinput.h"
#include "logic/hero/Vantor.h"
#include "logic/interface/Menus.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"
#include "GlobalLayout.h"
#include "GlobalStateLayout.h"

namespace Global {

namespace {

constexpr uint32_t kSparkGenerator = 0x2e005836;

// Keys: GlobalState, the hero, the interface object, the spark generator;
// the foreign word is GlobalState's flag word.
enum { kKeyGlobalState, kKeyHero, kKeyInterface, kKeySpark };
// The rows must stay in the order of the enum above, since its values index them.
RefCache<4, 1> g_globalRefs({{{'(', AIModel_C_Key_GlobalState},
                        {'(', AIModel_C_Key_Hero},
                        {'(', AIModel_C_Key_Interface},
                        {'(', kSparkGenerator}}},
                      {{{kKeyGlobalState, GlobalStateLayout::mi_Flags}}});

// The pointer may be null, and both callers check it before use.
int32_t *GlobalStateFlags() {
    g_globalRefs.Refresh();
    return g_globalRefs.Var(0);
}

OBJ_tdst_GameObject *GlobalHero() {
    g_globalRefs.Refresh();
    return g_globalRefs.Object(kKeyHero);
}

// Runs the action when the countdown was exactly 1; the countdown ends at -1.
void StepCountdown(int32_t &countdown, void (*action)()) {
    // Starting from 3, the calls leave 2, then 1, then run the action and leave -1. A value of 0
    // or below is idle and never fires.
    if (countdown <= 0) return;
    if (--countdown == 0) {
        action();
        // During the action the countdown still reads 0; only afterwards does it become -1, which
        // fni_IsFactoryCommitDone takes as done.
        --countdown;
    }
}

const MATH_tdst_Vector kUp{0.0f, 0.0f, 1.0f};

void GlobalEmit(uint32_t generator, const MATH_tdst_Vector *position, const MATH_tdst_Vector &a,
          const MATH_tdst_Vector &b, const MATH_tdst_Vector &c) {
    // A generator reference that resolves to no object emits nothing.
    if (OBJ_tdst_GameObject *object = AIModel_ResolveRef(generator))
        AI_EvalFunc_GFXParticleAddInstance_C(object, position, &a, &b, &c, nullptr);
}

} // namespace

void fn_UpdateFlagMask(OBJ_tdst_GameObject *global, int32_t set, int32_t clear) {
    SlotsGlobal::Procedure scope(global);
    // Setting comes before clearing, so a bit in both arguments ends up clear. Mask 0101 with set
    // 0010 and clear 0011 gives 0100.
    SlotsGlobal::mi_FlagMask(Self()) = (SlotsGlobal::mi_FlagMask(Self()) | set) & ~clear;
}

void fni_TestFlagMask(OBJ_tdst_GameObject *global, int32_t *out, int32_t mask) {
    SlotsGlobal::Procedure scope(global);
    *out = (SlotsGlobal::mi_FlagMask(Self()) & mask) != 0;
}

void Global_fn_TestOptionBits(OBJ_tdst_GameObject *global, int32_t *out, int32_t mask) {
    SlotsGlobal::Procedure scope(global);
    *out = (SlotsGlobal::mi_OptionBits(Self()) & mask) != 0;
}

void fni_TestDebugFlag(OBJ_tdst_GameObject *global, int32_t *out, int32_t mask) {
    SlotsGlobal::Procedure scope(global);
    *out = (SlotsGlobal::mi_DebugFlags(Self()) & mask) != 0;
}

void fni_TestGlobalStateBit(OBJ_tdst_GameObject *global, int32_t *out, int32_t bit) {
    SlotsGlobal::Procedure scope(global);
    // The bit number wraps at 32, so 33 tests bit 1. Bit 5 answers 32 and bit 31 a negative
    // number, so callers should compare with zero, not with 1. Without GlobalState the answer is
    // 0.
    int32_t *flags = GlobalStateFlags();
    *out = flags ? *flags & int32_t(1u << (uint32_t(bit) & 31)) : 0;
}

void fn_SetGlobalStateBit(OBJ_tdst_GameObject *global, int32_t bit, int32_t on) {
    SlotsGlobal::Procedure scope(global);
    int32_t *flags = GlobalStateFlags();
    // Without GlobalState the request is dropped silently.
    if (!flags) return;
    int32_t mask = int32_t(1u << (uint32_t(bit) & 31));
    *flags = on ? *flags | mask : *flags & ~mask;
}

void fn_fGetButtonPressTime(OBJ_tdst_GameObject *global, float *out, int32_t pad, int32_t button) {
    SlotsGlobal::Procedure scope(global);
    *out = 0.0f;
    // The bounds are checked before the slot is indexed; a negative button is refused with the
    // same trace, and the 0 stored above stands.
    if (button >= C_Max_Buttons || button < 0 || pad < 0 || pad >= C_Max_Pads) {
        AIModel_Trace("Global->fn_fGetButtonPressTime : Button ID is greater than C_Max_Buttons");
        return;
    }
    *out = SlotsGlobal::mf_ButtonPressTime(Self(), button, pad);
}

void fn_IncCinematicCount(OBJ_tdst_GameObject *global) {
    SlotsGlobal::Procedure scope(global);
    // A count rather than a flag, so overlapping cinematics can nest: after two increments, two
    // decrements are needed to reach 0.
    ++SlotsGlobal::mi_CinematicCount(Self());
}

void fn_DecCinematicCount(OBJ_tdst_GameObject *global) {
    SlotsGlobal::Procedure scope(global);
    // Stops at 0, so a surplus decrement cannot cancel a later increment.
    if (SlotsGlobal::mi_CinematicCount(Self()) > 0) --SlotsGlobal::mi_CinematicCount(Self());
}

void fni_IsCounterPositive(OBJ_tdst_GameObject *global, int32_t *out) {
    SlotsGlobal::Procedure scope(global);
    *out = SlotsGlobal::mi_CinematicCount(Self()) > 0;
}

bool fn_IsPaused() {
    // Callers pass no object here, so the function keeps its own cached reference to Global across
    // calls.
    static RefCache<1> refs(std::array<AIModel_tdst_Key, 1>{{{'(', AIModel_C_Key_Global}}});
    refs.Refresh();
    int32_t positive = 0;
    if (OBJ_tdst_GameObject *global = refs.Object(0)) fni_IsCounterPositive(global, &positive);
    return positive != 0;
}

void fn_SetFactoryCommitCountdown(OBJ_tdst_GameObject *global, int32_t frames) {
    // A count of 2 commits on the second call of fn_StepFactoryCommitCountdown. The object is
    // resolved directly, without opening a scope.
    SlotsGlobal::mi_FactoryCommitCountdown(AI_InstanceOf(AI_ObjectFromReference(global))) = frames;
}

void fni_IsFactoryCommitDone(OBJ_tdst_GameObject *global, int32_t *out) {
    // Strictly below 0: a countdown that is pending, or whose action is still running, is not
    // done.
    SlotsGlobal::Procedure scope(global);
    *out = SlotsGlobal::mi_FactoryCommitCountdown(Self()) < 0;
}

void fn_StepFactoryCommitCountdown(OBJ_tdst_GameObject *global) {
    SlotsGlobal::Procedure scope(global);
    StepCountdown(SlotsGlobal::mi_FactoryCommitCountdown(Self()), AI_EvalFunc_FACTCheckpointAll_C);
}

void fn_StepKeyMapClearCountdown(OBJ_tdst_GameObject *global) {
    SlotsGlobal::Procedure scope(global);
    StepCountdown(SlotsGlobal::mi_KeyMapClearCountdown(Self()), AI_EvalFunc_FACTKeyMapClear_C);
}

void fn_StepStepState(OBJ_tdst_GameObject *global) {
    SlotsGlobal::Procedure scope(global);
    int32_t &state = SlotsGlobal::mi_StepState(Self());
    // While enabled the state goes 0, 1, 2 and stays at 2, so 1 lasts a single step and marks the
    // first one after enabling. Disabling returns it to 0 at once.
    state = SlotsGlobal::mi_StepEnable(Self()) ? (state < 2 ? state + 1 : 2) : 0;
}

void Global_fn_LockControlsUntil(OBJ_tdst_GameObject *global, float time) {
    SlotsGlobal::Procedure scope(global);
    // The time is a remaining duration, as fn_StepControlsLock subtracts frame time from it. With
    // 2.0 left, a request for 1.5 or 2.0 changes nothing, while 3.0 replaces it.
    if (!(SlotsGlobal::mf_ControlsLockTime(Self()) < time)) return;
    Vantor_fn_EnableControls(GlobalHero(), 0);
    SlotsGlobal::mf_ControlsLockTime(Self()) = time;
}

void fn_StepControlsLock(OBJ_tdst_GameObject *global) {
    SlotsGlobal::Procedure scope(global);
    float &lock = SlotsGlobal::mf_ControlsLockTime(Self());
    // With no lock running the controls are not touched, so a state set elsewhere is not
    // overridden each step.
    if (lock <= 0.0f) return;
    int32_t cinematic;
    fni_IsCounterPositive(global, &cinematic);
    // A cinematic or a nonzero camera parameter ends the lock early without a call to
    // Vantor_fn_EnableControls, so the controls stay as they are.
    if (cinematic || AI_EvalFunc_CAMCurrentParamGet_C() != 0.0f) {
        lock = 0.0f;
        return;
    }
    lock -= AI_EvalFunc_TIMEGetDt_C();
    // Clamping to exactly 0 makes the equality test below reliable. With 0.01 left and a 0.02
    // step, the lock becomes 0 and the controls are enabled once; the next call returns early.
    if (lock < 0.0f) lock = 0.0f;
    Vantor_fn_EnableControls(GlobalHero(), lock == 0.0f ? 1 : 0);
}

void Global_fn_ResetInputData(OBJ_tdst_GameObject *global) {
    SlotsGlobal::Procedure scope(global);
    AI_tdst_Instance *self = Self();
    const MATH_tdst_Vector zero{0.0f, 0.0f, 0.0f};
    for (int32_t pad = 0; pad < C_Max_Pads; ++pad) {
        // The list holds accessor functions, each called with the instance and the pad to reach
        // that pad's slot.
        for (auto vector : {&SlotsGlobal::mv_Stick2, &SlotsGlobal::mv_Stick1Prev, &SlotsGlobal::mv_Stick1Settled, &SlotsGlobal::mv_Stick1SettledPrev,
                            &SlotsGlobal::mv_Stick1, &SlotsGlobal::mv_Stick2Prev})
            vector(self, pad) = zero;
        for (auto length : {&SlotsGlobal::mf_Stick1NormPrev, &SlotsGlobal::mf_Stick1SettledNorm, &SlotsGlobal::mf_Stick1SettledNormPrev,
                            &SlotsGlobal::mf_Stick1MoveStart, &SlotsGlobal::mf_Stick1Norm, &SlotsGlobal::mf_Stick2Norm, &SlotsGlobal::mf_Stick2NormPrev})
            length(self, pad) = 0.0f;
        SlotsGlobal::mi_Stick1Moving(self, pad) = 0;
        for (int32_t button = 0; button < C_Max_Buttons; ++button)
            SlotsGlobal::mf_ButtonPressTime(self, button, pad) = SlotsGlobal::mf_ButtonReleaseTime(self, button, pad) = 0.0f;
    }
    // Flushed after the stored values are zeroed, with the wait flag raised last.
    AI_EvalFunc_INOFlush_C(-1);
    SlotsGlobal::mi_InputWait(self) = 1;
}

void fn_SavegameRequestTrace(OBJ_tdst_GameObject *) { AIModel_Trace("AI Warning: Savegame request"); }

void fn_RequestPauseMenu(OBJ_tdst_GameObject *global) {
    SlotsGlobal::Procedure scope(global);
    g_globalRefs.Refresh();
    Menus_fn_OpenStatePage(g_globalRefs.Object(kKeyInterface));
}

// The material index packs two 4-bit numbers: the footstep kind in the low four bits and the
// weapon-hit kind in the next four. 0x43 means footstep 3 and weapon hit 4.
void fn_GenerateFootStepParticles(OBJ_tdst_GameObject *global, int32_t type, int32_t materialIndex,
                                  const MATH_tdst_Vector *position, const MATH_tdst_Vector *direction) {
    SlotsGlobal::Procedure scope(global);
    // Index 0 is a material without particles, so it returns without a trace.
    if (materialIndex == 0) return;
    AI_tdst_Instance *self = Self();
    const int32_t footstep = materialIndex & 0xF, weapon = (materialIndex >> 4) & 0xF;
    const MATH_tdst_Vector &dir = *direction;
    // Cross product of the direction and up: a direction of (1,0,0) gives (0,-1,0). A vertical
    // direction gives a zero vector.
    const MATH_tdst_Vector side{dir.y * kUp.z - dir.z * kUp.y, dir.z * kUp.x - dir.x * kUp.z,
                                dir.x * kUp.y - dir.y * kUp.x};
    // Tested only after the weapon branch, so a material such as 0x20, with no footstep kind,
    // still works for weapon hits.
    const bool footstepValid = footstep >= 1 && footstep <= 5;
    if (type == 1) {
        if (weapon < 1 || weapon > 6) {
            AIModel_Trace("Global->fn_GenerateEnvironmentParticles : Invalid WeaponHit index set in material");
            return;
        }
        GlobalEmit(SlotsGlobal::mo_WeaponHitGenerator(self, weapon), position, side, dir, kUp);
        // Weapon kind 4 adds a spark burst on top of its own generator.
        if (weapon == 4) {
            g_globalRefs.Refresh();
            GlobalEmit(g_globalRefs.Value(kKeySpark), position, side, dir, kUp);
        }
        return;
    }
    if (type < 0 || type > 3) {
        AIModel_Trace("Global->fn_GenerateFootStepParticles() : Invalid particle type.");
        return;
    }
    if (!footstepValid) {
        AIModel_Trace("Global->fn_GenerateEnvironmentParticles : Invalid FootStep index set in material");
        return;
    }
    if (type == 0) {
        // Both generator rows are emitted. Kind 5 is oriented by the side and up vectors, the
        // other kinds by fixed world axes around the direction.
        for (int32_t row = 0; row < 2; ++row) {
            uint32_t generator = SlotsGlobal::mo_FootStepGenerator(self, footstep, row);
            if (footstep == 5)
                GlobalEmit(generator, position, side, dir, kUp);
            else
                GlobalEmit(generator, position, {0.0f, 1.0f, 0.0f}, dir, {1.0f, 0.0f, 0.0f});
        }
    } else if (type == 2) {
        // The direction argument is ignored here: splashes use fixed axes.
        GlobalEmit(SlotsGlobal::mo_SplashGenerator(self, footstep), position, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f},
             {0.0f, 1.0f, 0.0f});
    } else {
        for (int32_t row = 0; row < 2; ++row) GlobalEmit(SlotsGlobal::mo_LandingGenerator(self, footstep, row), position, side, dir, kUp);
    }
}

} // namespace Global

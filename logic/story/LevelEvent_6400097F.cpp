/*
 * Steers the companion through a scene by clearing her orders and giving new ones straight from
 * set, reset and trigger messages. Choices rest on three things: the recorded triggers, the latch
 * of event 0, and the sign of the hero's speed along x. Triggers mostly walk her to one of two
 * spots, with trigger 2 switching the destination from the first to the second; resets send her on
 * or back to the hero. Without a companion no order is given. Nothing runs per frame.
 */
#include "logic/story/LevelEvent_6400097F.h"

#include <iterator>

#include "LevelEvent_6400097FLayout.h"
#include "ai/AIinterp.h"
#include "ai/builtins/AIdynamics.h"
#include "logic/companion/Talise.h"
#include "logic/shared/AIModel.h"

namespace {

using S97F = SlotsLevelEvent_6400097F;
using L97F = LevelEvent_6400097FLayout;

constexpr int32_t k97FBank = 720101;

OBJ_tdst_GameObject *Companion97F() { return AIModel_ResolveRef(S97F::mo_Companion(Self())); }
bool Triggered97F(OBJ_tdst_GameObject *object, int32_t n) {
    int32_t on = 0;
    LevelFlagsE_fn_bIsFlagSet(object, &on, n);
    return on != 0;
}
// Reads the latch word through the same function the member table names as pfn_LatchTest.
bool Latched97F(OBJ_tdst_GameObject *object, int32_t n) {
    int32_t on = 0;
    fno_TestStateBitB(object, &on, n);
    return on != 0;
}
// The hero's speed has a component along +x.
bool HeadingRight97F() {
    // Zeroed first, so a missing hero reads as not heading right, just like one standing still or
    // moving along -x. The resets then send the companion to the hero.
    MATH_tdst_Vector speed{};
    if (OBJ_tdst_GameObject *hero = AIModel_ResolveRef(S97F::mo_Hero(Self()))) AI_EvalFunc_DYNSpeedGet_C(hero, &speed);
    return speed.x > 0.0f;
}
// The companion walks to the second spot once trigger 2 came, else to the first.
void WalkToSpot97F(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *companion) {
    Talise_fn_ClearOrders(companion);
    Talise_fn_OrderWalkTo(companion, Triggered97F(object, 2) ? S97F::mo_SecondSpot(Self()) : S97F::mo_FirstSpot(Self()));
}

void LevelEvent_6400097F_fn_OnSetEvent00(OBJ_tdst_GameObject *) { LevelEvent_Say(Companion97F(), k97FBank, 0, 0.1f); }

// Stands in the every-set column, so a set that comes before trigger 0 does nothing but a later
// one can still raise the bit.
void LevelEvent_6400097F_fn_OnEverySetEvent01(OBJ_tdst_GameObject *object) {
    if (Companion97F() && Triggered97F(object, 0)) Script177_fn_SetFlagBit(object, 0, 1);
}

// The direction alone decides here; whether trigger 2 came is not asked, unlike in WalkToSpot97F.
void LevelEvent_6400097F_fn_OnResetEvent02(OBJ_tdst_GameObject *) {
    OBJ_tdst_GameObject *companion = Companion97F();
    if (!companion) return;
    Talise_fn_ClearOrders(companion);
    if (HeadingRight97F())
        Talise_fn_OrderWalkTo(companion, S97F::mo_SecondSpot(Self()));
    else
        Talise_fn_OrderRunToMainActor(companion);
}

// Teleports her only while event 0 has not latched, so once that event has been set she is left
// where she is.
void LevelEvent_6400097F_fn_OnSetEvent03(OBJ_tdst_GameObject *object) {
    OBJ_tdst_GameObject *companion = Companion97F();
    if (!companion || Latched97F(object, 0)) return;
    Talise_fn_ClearOrders(companion);
    Talise_fn_OrderTeleportTo(companion, S97F::mo_TeleportSpot(Self()));
    Talise_fn_SetStateWord(companion, 1);
}

void LevelEvent_6400097F_fn_OnResetEvent04(OBJ_tdst_GameObject *) {
    OBJ_tdst_GameObject *companion = Companion97F();
    if (!companion) return;
    Talise_fn_ClearOrders(companion);
    // Heading right leaves her with cleared orders and state word 1; otherwise the word goes back
    // to 0 and she runs to the hero.
    if (HeadingRight97F()) {
        Talise_fn_SetStateWord(companion, 1);
        return;
    }
    Talise_fn_SetStateWord(companion, 0);
    Talise_fn_OrderRunToMainActor(companion);
}

// The columns are first set, every set and reset, so each handler's place decides how often it
// runs.
constexpr LevelEvent_tdst_Event k97FEvents[] = {
    {0, LevelEvent_6400097F_fn_OnSetEvent00, nullptr, nullptr},
    {1, nullptr, LevelEvent_6400097F_fn_OnEverySetEvent01, nullptr},
    {2, nullptr, nullptr, LevelEvent_6400097F_fn_OnResetEvent02},
    {3, LevelEvent_6400097F_fn_OnSetEvent03, nullptr, nullptr},
    {4, nullptr, nullptr, LevelEvent_6400097F_fn_OnResetEvent04},
};
constexpr LevelEvent_tdst_SaveRow k97FSaveRows[] = {{0, L97F::mi_LatchWord, LevelEvent_Save_Int},
                                                    {1, L97F::mi_TriggerWord, LevelEvent_Save_Int},
                                                    {2, L97F::mi_Progress, LevelEvent_Save_Int}};
constexpr int32_t k97FReserved[] = {L97F::mo_FirstSpot, L97F::mo_SecondSpot, L97F::mo_TeleportSpot};
constexpr LevelEvent_tdeStep k97FSteps[] = {LevelEvent_Step_Actors, LevelEvent_Step_Watcher, LevelEvent_Step_Listener,
                                            LevelEvent_Step_GlobalFlag, LevelEvent_Step_Restore};

} // namespace

// A trigger's code is i_Base plus its number, so the gate trigger 3 is 7200 + 3 = 7203.
const LevelEvent_tdst_Member LevelEvent_6400097F_Member = {
    .psz_Name = "LevelEvent_6400097F",
    .st_Layout = S97F::Info(),
    .ul_MessageKey = LevelEvent_6400097F_C_MessageKey,
    .ul_DispatchKey = 0,
    .ul_DeactivateKey = LevelEvent_6400097F_C_DeactivateKey,
    .ul_DefaultKey = LevelEvent_6400097F_C_DefaultKey,
    .ul_ActivateKey = LevelEvent_6400097F_C_ActivateKey,
    .ul_SaveKey = LevelEvent_6400097F_C_SaveKey,
    .i_Base = 7200,
    .i_SetCount = 5,
    .i_TriggerCount = 4,
    .st_SetWord = {L97F::mi_SetWord, fn_SetStateBit},
    .st_LatchWord = {L97F::mi_LatchWord, LevelFlagsH_fn_SetFlag},
    .st_TriggerWord = {L97F::mi_TriggerWord, LevelFlagsA_fn_SetFlag},
    .st_ActiveWord = {-1, nullptr},
    .pfn_LatchTest = fno_TestStateBitB,
    .i_HeroSlot = L97F::mo_Hero,
    .i_CompanionSlot = L97F::mo_Companion,
    .st_SaveMap = LevelEvent_Map(L97F::mi_OwnerKey, k97FSaveRows),
    .pi_Reserved = k97FReserved,
    .i_Reserved = int32_t(std::size(k97FReserved)),
    .pst_PerFrame = nullptr,
    .i_PerFrame = 0,
    .pe_Steps = k97FSteps,
    .i_Steps = int32_t(std::size(k97FSteps)),
    .i_StateNumber = 0,
    .pfn_SetEvent = LevelEvent_6400097F_fn_SetEvent,
    .pfn_Trigger = LevelEvent_6400097F_fn_TriggerEvent,
    .pfn_Save = LevelEvent_6400097F_fn_SaveState,
    .pfn_Restore = LevelEvent_6400097F_fn_RestoreState,
    .b_RefreshCompanion = true,
    .i_GateBit = LevelEvent_6400097F_C_GateBit,
    .i_GateClearBit = LevelEvent_6400097F_C_GateClearBit,
    .i_GateTrigger = 3,
};

void LevelEvent_6400097F_fn_SetEvent(OBJ_tdst_GameObject *object, int32_t n, int32_t on) {
    S97F::Procedure scope(object);
    LevelEvent_RunSetEvent(LevelEvent_6400097F_Member, object, n, on, k97FEvents, int32_t(std::size(k97FEvents)));
}

// After trigger 3, trigger 1 walks her to the first spot; once trigger 2 is recorded as well, the
// same trigger 1 walks her to the second.
void LevelEvent_6400097F_fn_TriggerEvent(OBJ_tdst_GameObject *object, int32_t n) {
    S97F::Procedure scope(object);
    OBJ_tdst_GameObject *companion = Companion97F();
    if (!companion) return;
    switch (n) {
    case 0:
    case 3: WalkToSpot97F(object, companion); break;
    case 1:
        // Trigger 1 has no effect until trigger 3 is recorded.
        if (Triggered97F(object, 3)) WalkToSpot97F(object, companion);
        break;
    case 2:
        // This relies on the trigger's bit being recorded after the call: the first trigger 2 must
        // find it clear to speak and give the order, and repeats then stop here.
        if (Triggered97F(object, 2)) break;
        LevelEvent_Say(companion, k97FBank, 2, 1.5f);
        Talise_fn_ClearOrders(companion);
        Talise_fn_OrderWalkTo(companion, S97F::mo_SecondSpot(Self()));
        break;
    default: break;
    }
}

void LevelEvent_6400097F_fn_SaveState(OBJ_tdst_GameObject *object) {
    LevelEvent_SaveState(LevelEvent_6400097F_Member, object);
}

void LevelEvent_6400097F_fn_RestoreState(OBJ_tdst_GameObject *object) {
    LevelEvent_RestoreState(LevelEvent_6400097F_Member, object);
}

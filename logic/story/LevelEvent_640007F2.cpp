/*
 * Drives one story scene: numbered set events, resets and triggers become spoken lines and
 * movement orders for a companion, mostly guarded by bits so that a step happens once. The two
 * dispatchers open a Procedure scope and pick a handler from a table; handlers read the scene's
 * slots through Self(), so they need that scope. Work that must wait switches on a bit of the
 * active or state word, and a per-frame procedure polls until it can finish and switch the bit
 * off. Trigger, latch and progress bits are the shared memory between the steps, and two progress
 * bits mark steps to be replayed after a load.
 */
#include "logic/story/LevelEvent_640007F2.h"

#include <iterator>

#include "GlobalStateLayout.h"
#include "LevelEvent_640007F2Layout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIsound.h"
#include "logic/combat/ActorManager.h"
#include "logic/companion/Talise.h"
#include "logic/objects/IOListManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/Global.h"
#include "logic/story/StoryScripts.h"

namespace {

using S7F2 = SlotsLevelEvent_640007F2;
using L7F2 = LevelEvent_640007F2Layout;

// Progress bits: the pending resumes, and the plates A, B and C.
constexpr int32_t k7F2ResumeSlot16 = 22, k7F2ResumeKeyed = 0;
// Press7F2 sets the bit of its plate and the release triggers clear it, so the three bits follow
// what is down now, unlike the remark bits 9 to 12, which stay on once set.
constexpr int32_t k7F2PlateA = 13, k7F2PlateB = 14, k7F2PlateC = 15;

// The reference is resolved afresh on each call through Self(), so a Procedure scope must be open,
// and the result can be null. Handlers that go on to give orders mostly test it first.
OBJ_tdst_GameObject *C7F2() { return AIModel_ResolveRef(S7F2::mo_Companion(Self())); }
OBJ_tdst_GameObject *H7F2() { return AIModel_ResolveRef(S7F2::mo_Hero(Self())); }
OBJ_tdst_GameObject *Camera7F2() { return LevelEvent_Object(LevelEvent_Object_Camera); }
// Callers pass the layout slot number, as in Place7F2(24); subtracting the first place slot gives
// the array index. The slot must lie within the place array, since nothing here checks it.
uint32_t Place7F2(int32_t slot) { return S7F2::ao_Places(Self(), slot - L7F2::ao_Places); }
bool Test7F2(LevelFlags_tdpfn_Test test, OBJ_tdst_GameObject *object, int32_t n) {
    // The test reports through a pointer. Starting from 0 makes a test that writes nothing read as
    // an off bit.
    int32_t on = 0;
    test(object, &on, n);
    return on != 0;
}
// Trig, Latch and Prog read three different words, so the same number means different things in
// each: trigger 27, latch 27 and progress 27 are unrelated. Check which helper is used before
// reusing a bit number.
bool Trig7F2(OBJ_tdst_GameObject *object, int32_t n) { return Test7F2(LevelFlagsC_fn_bIsFlagSet, object, n); }
bool Latch7F2(OBJ_tdst_GameObject *object, int32_t n) { return Test7F2(fno_TestStateBitE, object, n); }
bool Prog7F2(OBJ_tdst_GameObject *object, int32_t n) { return Test7F2(LevelFlagsB_fn_bIsFlagSet, object, n); }
void SetProg7F2(OBJ_tdst_GameObject *object, int32_t n, bool on) { LevelFlagsD_fn_SetFlag(object, n, on ? 1 : 0); }
void Active7F2(OBJ_tdst_GameObject *object, int32_t n, int32_t on) { LevelFlagsG_fn_SetFlag(object, n, on); }
void Say7F2(OBJ_tdst_GameObject *speaker, int32_t bank, int32_t line, float delay) {
    LevelEvent_Say(speaker, bank, line, delay);
}
// The object registered under the key with the object registry, or 0.
uint32_t Keyed7F2(int32_t key) {
    // The value stays 0 when there is no registry. A value that no longer resolves to an object is
    // also turned into 0, so callers need a single test for zero.
    uint32_t value = 0;
    if (OBJ_tdst_GameObject *registry = LevelEvent_Object(LevelEvent_Object_Registry))
        IOListManager::fni_GetKeyedValue(registry, &value, key);
    return AIModel_ResolveRef(value) ? value : 0;
}
void Walk7F2(OBJ_tdst_GameObject *c, uint32_t target) {
    // Earlier orders are dropped first, so the new target replaces what she was doing instead of
    // following it. The three helpers below keep the same order of calls.
    Talise_fn_ClearOrders(c);
    Talise_fn_OrderWalkTo(c, target);
}
void Teleport7F2(OBJ_tdst_GameObject *c, uint32_t target) {
    Talise_fn_ClearOrders(c);
    Talise_fn_OrderTeleportTo(c, target);
}
void Interact7F2(OBJ_tdst_GameObject *c, uint32_t target) {
    Talise_fn_ClearOrders(c);
    Talise_fn_RequestInteraction(c, target);
}
void RunToHero7F2(OBJ_tdst_GameObject *c) {
    Talise_fn_ClearOrders(c);
    Talise_fn_OrderRunToMainActor(c);
}
MATH_tdst_Vector HeroSpeed7F2() {
    // Without a hero the speed stays zero. The callers then take the branch for a hero standing
    // still, which differs between them because some compare with > and others with >=.
    MATH_tdst_Vector speed{};
    if (OBJ_tdst_GameObject *hero = H7F2()) AI_EvalFunc_DYNSpeedGet_C(hero, &speed);
    return speed;
}
int32_t HeroAction7F2() {
    OBJ_tdst_GameObject *hero = H7F2();
    // The -1 matches neither of the action numbers tested in this scene, so a hero who vanishes
    // during a watched action counts as having left it.
    return hero ? AI_EvalFunc_ACTCurrentActionGet_C(hero) : -1;
}
// Global-state word 59, or -1 without the GlobalState object.
int32_t Word59_7F2() {
    AI_tdst_Instance *state = AI_InstanceOf(LevelEvent_Object(LevelEvent_Object_GlobalState));
    // The layout is checked with Fits before the word is read. The -1 fallback equals none of the
    // values the callers look for, so they stay silent.
    return state && SlotsGlobalState::Fits(state) ? SlotsGlobalState::mi_IntroCounter(state) : -1;
}
// There is one shared stamp for three waits: 30 seconds after event 3, 20 after event 13 and 60
// after trigger 8. A later stamp restarts a wait that is still running; for example, event 13
// arriving 50 seconds after trigger 8 puts its remark off by a further 60 seconds.
void Stamp7F2() { S7F2::mf_Timer(Self()) = AI_EvalFunc_TIMEGet_C(); }
bool Elapsed7F2(float seconds) { return AI_EvalFunc_TIMEElapsed_C(S7F2::mf_Timer(Self()), seconds) != 0; }
int32_t Plates7F2(OBJ_tdst_GameObject *object) {
    int32_t count = 0;
    Script212_fn_iCountFlags(object, &count);
    return count;
}
// Counts how often the hero leaves the action while the progress bit marks
// it in it; true once the counter is above 1.
bool LeftTwice7F2(OBJ_tdst_GameObject *object, int32_t action, int32_t inBit, int32_t &counter) {
    // The progress bit remembers that the action was seen on an earlier frame, so a leave is
    // counted once, on the first frame outside it. Enter, leave gives 1 and false; enter, leave
    // again gives 2 and true. The result then stays true on later frames, so callers need their
    // own bit to act once.
    if (HeroAction7F2() == action)
        SetProg7F2(object, inBit, true);
    else if (Prog7F2(object, inBit)) {
        SetProg7F2(object, inBit, false);
        ++counter;
    }
    return counter > 1;
}

} // namespace

// Set events.

void LevelEvent_640007F2_fn_OnSetEvent00(OBJ_tdst_GameObject *) {
    OBJ_tdst_GameObject *c = C7F2();
    if (!c) return;
    Talise_fn_SetStateWord(c, 1);
    RunToHero7F2(c);
}

void LevelEvent_640007F2_fn_OnEverySetEvent01(OBJ_tdst_GameObject *object) {
    // The line needs triggers 9, 10, 15 and 19 all on, in whatever order they came. Progress 2
    // keeps later sets silent.
    if (!Trig7F2(object, 9) || !Trig7F2(object, 10) || Prog7F2(object, 2) || !Trig7F2(object, 19) ||
        !Trig7F2(object, 15))
        return;
    Say7F2(C7F2(), 240202, 12, 0.1f);
    SetProg7F2(object, 2, true);
}

void LevelEvent_640007F2_fn_OnResetEvent01(OBJ_tdst_GameObject *object) {
    OBJ_tdst_GameObject *c = C7F2();
    // Trigger 5 may have sent her to keyed object 2402, and she is left there until event 29 has
    // called her back (progress 6).
    if (!c || !Trig7F2(object, 19) || (Trig7F2(object, 5) && !Prog7F2(object, 6))) return;
    // Likewise progress 19 means trigger 9 or 10 sent her to place 17; she is left alone until
    // event 6 or the reset of event 21 has recalled her (progress 8).
    if (Prog7F2(object, 19) && !Prog7F2(object, 8)) return;
    // Once event 20 has sent her on to place 21, this reset must not pull her back.
    if (Latch7F2(object, 20)) return;
    // The hero's direction along x decides. A speed of exactly 0 takes the second branch, so a
    // hero standing still sends her to place 24.
    if (HeroSpeed7F2().x > 0.0f)
        RunToHero7F2(c);
    else
        Walk7F2(c, Place7F2(24));
}

void LevelEvent_640007F2_fn_OnSetEvent02(OBJ_tdst_GameObject *object) { Active7F2(object, 2, 1); }

// The follow-up runs on active bit 3, which the first set starts and the
// per-frame procedure stops: the state word's bit 3 has no reader.
void LevelEvent_640007F2_fn_OnSetEvent03(OBJ_tdst_GameObject *object) {
    OBJ_tdst_GameObject *c = C7F2();
    // Progress 27 is set when the interaction of event 24 starts. From then on this earlier part
    // of the scene must not give her new orders.
    if (!c || Prog7F2(object, 27)) return;
    Say7F2(c, 240102, 2, 2.0f);
    Walk7F2(c, Place7F2(14));
    // Gives UpdateEvent03 the start of its 30 second wait; without it the wait would count from
    // whichever step stamped last.
    Stamp7F2();
    Active7F2(object, 3, 1);
}

void LevelEvent_640007F2_fn_OnRepeatSetEvent03(OBJ_tdst_GameObject *object) {
    // Sends her again without speaking or stamping, so repeated sets do not postpone the hero's
    // line.
    if (!Prog7F2(object, 27)) Walk7F2(C7F2(), Place7F2(14));
}

void LevelEvent_640007F2_fn_OnEverySetEvent04(OBJ_tdst_GameObject *object) {
    OBJ_tdst_GameObject *c = C7F2();
    if (!c) return;
    if (Trig7F2(object, 0) || Prog7F2(object, 31)) {
        // Progress 24 is switched on by trigger 1 and off by trigger 22. While it is on the hero's
        // line is held back without setting progress 30, so a later set can still play it.
        if (Prog7F2(object, 24) || Prog7F2(object, 30)) return;
        Say7F2(H7F2(), 240201, AI_EvalFunc_MATHRandFloat_C(0.0f, 1.0f) < 0.5f ? 3 : 4, 1.0f);
        SetProg7F2(object, 30, true);
        return;
    }
    Say7F2(c, 240201, 0, 1.0f);
    Say7F2(H7F2(), 240201, 1, 0.1f);
    SetProg7F2(object, 31, true);
}

void LevelEvent_640007F2_fn_OnEverySetEvent05(OBJ_tdst_GameObject *object) {
    OBJ_tdst_GameObject *c = C7F2();
    // The exchange belongs to the stretch after trigger 19 and before event 27, and progress 29
    // limits it to one playing.
    if (!c || Latch7F2(object, 27) || !Trig7F2(object, 19) || Prog7F2(object, 29)) return;
    Say7F2(c, 240202, 2, 0.5f);
    Say7F2(H7F2(), 240202, 3, 0.5f);
    SetProg7F2(object, 29, true);
}

void LevelEvent_640007F2_fn_OnEverySetEvent06(OBJ_tdst_GameObject *object) {
    OBJ_tdst_GameObject *c = C7F2();
    // Valid between event 27 and event 20, tested by their latch bits. Progress 8 then records the
    // recall, which lets the resets of events 1 and 21 move her again.
    if (!c || !Latch7F2(object, 27) || Latch7F2(object, 20)) return;
    RunToHero7F2(c);
    SetProg7F2(object, 8, true);
}

void LevelEvent_640007F2_fn_OnEverySetEvent07(OBJ_tdst_GameObject *object) {
    OBJ_tdst_GameObject *c = C7F2();
    if (!c || !Trig7F2(object, 9) || !Trig7F2(object, 10) || Prog7F2(object, 23)) return;
    Say7F2(c, 240202, 11, 0.1f);
    SetProg7F2(object, 23, true);
}

// Bank 2 as the data names it: silent unless such a bank is registered.
void LevelEvent_640007F2_fn_OnSetEvent08(OBJ_tdst_GameObject *) { Say7F2(C7F2(), 2, 5, 0.1f); }

void LevelEvent_640007F2_fn_OnSetEvent09(OBJ_tdst_GameObject *object) {
    // Trigger 19 selects the line: 14 once it is on, 15 before that.
    if (OBJ_tdst_GameObject *c = C7F2()) Say7F2(c, 240202, Trig7F2(object, 19) ? 14 : 15, 0.1f);
}

void LevelEvent_640007F2_fn_OnSetEvent10(OBJ_tdst_GameObject *) {
    OBJ_tdst_GameObject *c = C7F2();
    if (!c) return;
    Say7F2(H7F2(), 240202, 16, 2.0f);
    Say7F2(c, 240202, 17, 0.1f);
}

void LevelEvent_640007F2_fn_OnSetEvent11(OBJ_tdst_GameObject *) {
    OBJ_tdst_GameObject *c = C7F2();
    if (!c) return;
    Say7F2(c, 240301, 0, 1.0f);
    Say7F2(H7F2(), 240301, 1, 0.1f);
}

void LevelEvent_640007F2_fn_OnEverySetEvent11(OBJ_tdst_GameObject *object) {
    // Catches her up when trigger 11 has come but trigger 12 has not: she is teleported to place
    // 25, where trigger 12 would have made her walk.
    if (!Trig7F2(object, 11) || Trig7F2(object, 12)) return;
    Teleport7F2(C7F2(), Place7F2(25));
    // Marks trigger 12 as done without dispatching it, so its walk is not started from here and
    // this step does not repeat.
    fn_SetStateBit(object, 12, 1);
}

void LevelEvent_640007F2_fn_OnSetEvent12(OBJ_tdst_GameObject *) {
    if (OBJ_tdst_GameObject *c = C7F2()) Say7F2(c, 240302, 0, 3.5f);
}

void LevelEvent_640007F2_fn_OnSetEvent13(OBJ_tdst_GameObject *object) {
    OBJ_tdst_GameObject *c = C7F2();
    if (!c) return;
    // The same catch-up as in event 11, for a hero who gets here first. It comes before the walk
    // to place 20, which is the order that should remain in force.
    if (!Trig7F2(object, 12)) {
        Teleport7F2(c, Place7F2(25));
        fn_SetStateBit(object, 12, 1);
    }
    Walk7F2(c, Place7F2(20));
    Say7F2(c, 240302, 2, 1.5f);
    Say7F2(H7F2(), 240302, 4, 0.1f);
    // Starts the 20 second wait of UpdateEvent13; event 14 calls it off by clearing the same bit.
    Active7F2(object, 13, 1);
    Stamp7F2();
}

void LevelEvent_640007F2_fn_OnSetEvent14(OBJ_tdst_GameObject *object) { Active7F2(object, 13, 0); }

void LevelEvent_640007F2_fn_OnSetEvent15(OBJ_tdst_GameObject *object) {
    OBJ_tdst_GameObject *c = C7F2();
    if (!c) return;
    Walk7F2(c, Place7F2(22));
    // The rest waits in UpdateEvent15, because triggers 13 and 26 may not have come yet.
    Active7F2(object, 15, 1);
}

void LevelEvent_640007F2_fn_OnSetEvent16(OBJ_tdst_GameObject *) {
    OBJ_tdst_GameObject *c = C7F2();
    if (!c) return;
    Say7F2(c, 240303, 3, 1.5f);
    if (OBJ_tdst_GameObject *global = LevelEvent_Object(LevelEvent_Object_Global))
        Global::Global_fn_LockControlsUntil(global, 5.0f);
    Walk7F2(c, Place7F2(26));
    // Event 19 puts this word back to 0, and UpdateEvent24 also clears it on the frames it runs.
    Talise_fn_SetStateWord2(c, 1);
}

void LevelEvent_640007F2_fn_OnResetEvent17(OBJ_tdst_GameObject *object) {
    OBJ_tdst_GameObject *c = C7F2();
    // After event 15 she is on her way to place 22, so neither this reset nor that of event 19 may
    // redirect her.
    if (!c || Latch7F2(object, 15)) return;
    Talise_fn_ClearOrders(c);
    // True for x of 0 or below, so a hero standing still makes her run to him. With x = 2 the test
    // is -2 >= 0, which fails, and she walks to place 28.
    if (-HeroSpeed7F2().x >= 0.0f)
        Talise_fn_OrderRunToMainActor(c);
    else
        Talise_fn_OrderWalkTo(c, Place7F2(28));
}

void LevelEvent_640007F2_fn_OnSetEvent18(OBJ_tdst_GameObject *) {
    if (OBJ_tdst_GameObject *c = C7F2()) Say7F2(c, 240202, 0, 3.5f);
}

void LevelEvent_640007F2_fn_OnSetEvent19(OBJ_tdst_GameObject *) {
    OBJ_tdst_GameObject *c = C7F2();
    Say7F2(c, 240302, 5, 0.1f);
    Talise_fn_SetStateWord2(c, 0);
}

void LevelEvent_640007F2_fn_OnResetEvent19(OBJ_tdst_GameObject *object) {
    OBJ_tdst_GameObject *c = C7F2();
    if (!c || Latch7F2(object, 15)) return;
    Talise_fn_ClearOrders(c);
    // True for x strictly below 0: at x = -2 she walks to place 20. Standing still falls to the
    // other branch, as it does in event 17.
    if (-HeroSpeed7F2().x > 0.0f)
        Talise_fn_OrderWalkTo(c, Place7F2(20));
    else
        Talise_fn_OrderRunToMainActor(c);
}

void LevelEvent_640007F2_fn_OnSetEvent20(OBJ_tdst_GameObject *) {
    if (OBJ_tdst_GameObject *c = C7F2()) Walk7F2(c, Place7F2(21));
}

void LevelEvent_640007F2_fn_OnResetEvent21(OBJ_tdst_GameObject *object) {
    OBJ_tdst_GameObject *c = C7F2();
    if (!c || !Latch7F2(object, 27) || Latch7F2(object, 20)) return;
    // Here the y axis decides, and a speed of 0 counts as coming her way. With y below 0 she goes
    // to place 23 if she was recalled before (progress 8); otherwise her present orders stand.
    if (HeroSpeed7F2().y >= 0.0f) {
        RunToHero7F2(c);
        SetProg7F2(object, 20, true);
        SetProg7F2(object, 8, true);
    } else if (Prog7F2(object, 8)) {
        Walk7F2(c, Place7F2(23));
    }
}

void LevelEvent_640007F2_fn_OnEverySetEvent22(OBJ_tdst_GameObject *object) {
    // Silent before trigger 18 and after the interaction of event 24 has begun; progress 16 lets
    // the exchange play once.
    if (Prog7F2(object, 27) || !Trig7F2(object, 18) || Prog7F2(object, 16)) return;
    Say7F2(H7F2(), 240102, 6, 0.1f);
    Say7F2(C7F2(), 240102, 7, 0.6f);
    SetProg7F2(object, 16, true);
}

void LevelEvent_640007F2_fn_OnSetEvent23(OBJ_tdst_GameObject *) { Say7F2(Camera7F2(), 240101, 0, 2.5f); }

void LevelEvent_640007F2_fn_OnSetEvent24(OBJ_tdst_GameObject *object) { Active7F2(object, 24, 1); }

void LevelEvent_640007F2_fn_OnSetEvent25(OBJ_tdst_GameObject *) {
    // A missing global state gives -1, not 0, so it is not taken for the value that calls for this
    // line.
    if (Word59_7F2() == 0) Say7F2(H7F2(), 450101, 0, 0.1f);
}

void LevelEvent_640007F2_fn_OnSetEvent26(OBJ_tdst_GameObject *object) { Active7F2(object, 26, 1); }

void LevelEvent_640007F2_fn_OnSetEvent27(OBJ_tdst_GameObject *) {
    OBJ_tdst_GameObject *c = C7F2();
    if (!c) return;
    if (const uint32_t keyed = Keyed7F2(2402)) Teleport7F2(c, keyed);
}

void LevelEvent_640007F2_fn_OnResetEvent28(OBJ_tdst_GameObject *) {
    OBJ_tdst_GameObject *c = C7F2();
    if (!c) return;
    // The tests mirror those of event 17 from the other side: x above 0 walks her to place 26,
    // while 0 or below brings her to the hero.
    if (HeroSpeed7F2().x > 0.0f)
        Walk7F2(c, Place7F2(26));
    else
        RunToHero7F2(c);
}

void LevelEvent_640007F2_fn_OnEverySetEvent29(OBJ_tdst_GameObject *object) {
    // Needs trigger 8. Progress 6 both stops a second call and lifts the hold that trigger 5
    // places on the reset of event 1.
    if (!Trig7F2(object, 8) || Prog7F2(object, 6)) return;
    OBJ_tdst_GameObject *c = C7F2();
    RunToHero7F2(c);
    Say7F2(c, 240202, 8, 1.0f);
    SetProg7F2(object, 6, true);
}

namespace {

// A row holds the event number, then the procedures for a set, for every set and for a reset; a
// null field does nothing. Events 11 and 23 fill two fields. Event 30 lies within the member's
// count of 31 but has no row.
constexpr LevelEvent_tdst_Event k7F2Events[] = {
    {0, LevelEvent_640007F2_fn_OnSetEvent00, nullptr, nullptr},
    {1, nullptr, LevelEvent_640007F2_fn_OnEverySetEvent01, LevelEvent_640007F2_fn_OnResetEvent01},
    {2, LevelEvent_640007F2_fn_OnSetEvent02, nullptr, nullptr},
    {3, LevelEvent_640007F2_fn_OnSetEvent03, nullptr, nullptr},
    {4, nullptr, LevelEvent_640007F2_fn_OnEverySetEvent04, nullptr},
    {5, nullptr, LevelEvent_640007F2_fn_OnEverySetEvent05, nullptr},
    {6, nullptr, LevelEvent_640007F2_fn_OnEverySetEvent06, nullptr},
    {7, nullptr, LevelEvent_640007F2_fn_OnEverySetEvent07, nullptr},
    {8, LevelEvent_640007F2_fn_OnSetEvent08, nullptr, nullptr},
    {9, LevelEvent_640007F2_fn_OnSetEvent09, nullptr, nullptr},
    {10, LevelEvent_640007F2_fn_OnSetEvent10, nullptr, nullptr},
    {11, LevelEvent_640007F2_fn_OnSetEvent11, LevelEvent_640007F2_fn_OnEverySetEvent11, nullptr},
    {12, LevelEvent_640007F2_fn_OnSetEvent12, nullptr, nullptr},
    {13, LevelEvent_640007F2_fn_OnSetEvent13, nullptr, nullptr},
    {14, LevelEvent_640007F2_fn_OnSetEvent14, nullptr, nullptr},
    {15, LevelEvent_640007F2_fn_OnSetEvent15, nullptr, nullptr},
    {16, LevelEvent_640007F2_fn_OnSetEvent16, nullptr, nullptr},
    {17, nullptr, nullptr, LevelEvent_640007F2_fn_OnResetEvent17},
    {18, LevelEvent_640007F2_fn_OnSetEvent18, nullptr, nullptr},
    {19, LevelEvent_640007F2_fn_OnSetEvent19, nullptr, LevelEvent_640007F2_fn_OnResetEvent19},
    {20, LevelEvent_640007F2_fn_OnSetEvent20, nullptr, nullptr},
    {21, nullptr, nullptr, LevelEvent_640007F2_fn_OnResetEvent21},
    {22, nullptr, LevelEvent_640007F2_fn_OnEverySetEvent22, nullptr},
    {23, LevelEvent_640007F2_fn_OnSetEvent23, LevelEvent_640007F2_fn_ReplayTrigger17, nullptr},
    {24, LevelEvent_640007F2_fn_OnSetEvent24, nullptr, nullptr},
    {25, LevelEvent_640007F2_fn_OnSetEvent25, nullptr, nullptr},
    {26, LevelEvent_640007F2_fn_OnSetEvent26, nullptr, nullptr},
    {27, LevelEvent_640007F2_fn_OnSetEvent27, nullptr, nullptr},
    {28, nullptr, nullptr, LevelEvent_640007F2_fn_OnResetEvent28},
    {29, nullptr, LevelEvent_640007F2_fn_OnEverySetEvent29, nullptr},
};
// The active word's bits in increasing order (3 and 13 run whatever the set
// word holds), then the state word's bit 8.
constexpr LevelEvent_tdst_PerFrame k7F2PerFrame[] = {
    {2, LevelEvent_640007F2_fn_UpdateEvent02, true},
    {3, LevelEvent_640007F2_fn_UpdateEvent03, false},
    {13, LevelEvent_640007F2_fn_UpdateEvent13, false},
    {15, LevelEvent_640007F2_fn_UpdateEvent15, true},
    {24, LevelEvent_640007F2_fn_UpdateEvent24, true},
    {26, LevelEvent_640007F2_fn_UpdateEvent26, true},
    {8, LevelEvent_640007F2_fn_UpdateState08, false, L7F2::mi_StateWord}};
// The pending resume bits travel inside the progress word of row 4. The set word and the two leave
// counters have no row, so this map does not carry them.
constexpr LevelEvent_tdst_SaveRow k7F2SaveRows[] = {
    {0, L7F2::mi_LatchWord, LevelEvent_Save_Int},   {1, L7F2::mi_ActiveWord, LevelEvent_Save_Int},
    {2, L7F2::mi_StateWord, LevelEvent_Save_Int},   {3, L7F2::mi_TriggerWord, LevelEvent_Save_Int},
    {4, L7F2::mi_Progress, LevelEvent_Save_Int},    {5, L7F2::mf_Timer, LevelEvent_Save_Timer},
    {6, L7F2::mf_SecondTimer, LevelEvent_Save_Timer}};
constexpr int32_t k7F2Reserved[] = {14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
                                    24, 25, 26, 27, 28, 29, 30, 31, 32, 33};
constexpr LevelEvent_tdeStep k7F2Steps[] = {LevelEvent_Step_Actors, LevelEvent_Step_Watcher, LevelEvent_Step_Listener,
                                            LevelEvent_Step_GlobalFlag, LevelEvent_Step_Restore};

} // namespace

// Ties the tables and procedures above to the shared level event code. Designated initialisers
// must keep the order in which the structure declares its fields. The counts are one above the
// highest number: events run from 0 to 30 and triggers from 0 to 29.
const LevelEvent_tdst_Member LevelEvent_640007F2_Member = {
    .psz_Name = "LevelEvent_640007F2",
    .st_Layout = S7F2::Info(),
    .ul_MessageKey = LevelEvent_640007F2_C_MessageKey,
    .ul_DispatchKey = LevelEvent_640007F2_C_DispatchKey,
    .ul_DeactivateKey = LevelEvent_640007F2_C_DeactivateKey,
    .ul_DefaultKey = LevelEvent_640007F2_C_DefaultKey,
    .ul_ActivateKey = LevelEvent_640007F2_C_ActivateKey,
    .ul_SaveKey = LevelEvent_640007F2_C_SaveKey,
    .i_Base = 2400,
    .i_SetCount = 31,
    .i_TriggerCount = 30,
    .st_SetWord = {L7F2::mi_SetWord, Script177_fn_SetFlagBit},
    .st_LatchWord = {L7F2::mi_LatchWord, Script201_fn_SetFlagBit},
    .st_TriggerWord = {L7F2::mi_TriggerWord, fn_SetStateBit},
    .st_ActiveWord = {L7F2::mi_ActiveWord, LevelFlagsG_fn_SetFlag},
    .pfn_LatchTest = fno_TestStateBitE,
    .i_HeroSlot = L7F2::mo_Hero,
    .i_CompanionSlot = L7F2::mo_Companion,
    .st_SaveMap = LevelEvent_Map(L7F2::mi_OwnerKey, k7F2SaveRows),
    .pi_Reserved = k7F2Reserved,
    .i_Reserved = int32_t(std::size(k7F2Reserved)),
    .pst_PerFrame = k7F2PerFrame,
    .i_PerFrame = int32_t(std::size(k7F2PerFrame)),
    .pe_Steps = k7F2Steps,
    .i_Steps = int32_t(std::size(k7F2Steps)),
    .i_StateNumber = 0,
    .pfn_SetEvent = LevelEvent_640007F2_fn_DispatchSetEvent,
    .pfn_Trigger = LevelEvent_640007F2_fn_DispatchTriggerEvent,
    .pfn_Save = LevelEvent_640007F2_fn_SaveState,
    .pfn_Restore = LevelEvent_640007F2_fn_LoadState,
    .b_RefreshCompanion = true,
    .i_PendingSlot = L7F2::mi_PendingResume,
    .pfn_Resume = LevelEvent_640007F2_fn_ResumeAfterLoad,
    .i_GateBit = LevelEvent_640007F2_C_GateBit,
    .i_CodeBand = 100,
};

// A later set of event 3 (its latch bit on) takes the repeat procedure only.
void LevelEvent_640007F2_fn_DispatchSetEvent(OBJ_tdst_GameObject *object, int32_t n, int32_t on) {
    // The set and reset handlers open no scope of their own, with ReplayTrigger17 the exception,
    // so calling one from elsewhere needs a scope first.
    S7F2::Procedure scope(object);
    // The test of on lets a reset pass to the shared code. A first set finds the latch off and
    // runs the table row; the second finds it on and just repeats the walk.
    if (n == 3 && on && Latch7F2(object, 3)) {
        LevelEvent_640007F2_fn_OnRepeatSetEvent03(object);
        return;
    }
    LevelEvent_RunSetEvent(LevelEvent_640007F2_Member, object, n, on, k7F2Events, int32_t(std::size(k7F2Events)));
}

// Triggers: each does nothing without the companion, but 1, 15, 22, 25 and 27.

void LevelEvent_640007F2_fn_OnTriggerEvent01(OBJ_tdst_GameObject *object) { SetProg7F2(object, 24, true); }

namespace {

// A plate pressed: the first press of any plate remarks once (bit 9), then
// two plates down once (bit 10) and three once (bit 12).
void Press7F2(OBJ_tdst_GameObject *object, int32_t trigger, int32_t plate) {
    OBJ_tdst_GameObject *c = C7F2();
    if (!c) return;
    // Set before the count below so that the plate just pressed is included in it.
    SetProg7F2(object, plate, true);
    if (!Trig7F2(object, trigger) && !Prog7F2(object, 9)) {
        Say7F2(c, 240202, 4, 4.0f);
        SetProg7F2(object, 9, true);
        return;
    }
    const int32_t count = Plates7F2(object);
    if (count == 2 && !Prog7F2(object, 10)) {
        Say7F2(c, 240202, 5, 4.0f);
        SetProg7F2(object, 10, true);
    } else if (count == 3 && !Prog7F2(object, 12)) {
        Say7F2(c, 240202, 7, 4.0f);
        SetProg7F2(object, 12, true);
    }
}

// One plate left down: the remark once (bit 11), whichever plate rose.
void OnePlateLeft7F2(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *c) {
    // The callers clear the plate's bit first, so the count describes the plates after the
    // release: going from 2 to 1 speaks, going from 3 to 2 does not.
    if (Plates7F2(object) != 1 || Prog7F2(object, 11)) return;
    Say7F2(c, 240202, 6, 0.1f);
    SetProg7F2(object, 11, true);
}

void Release7F2(OBJ_tdst_GameObject *object, int32_t plate) {
    OBJ_tdst_GameObject *c = C7F2();
    if (!c) return;
    SetProg7F2(object, plate, false);
    OnePlateLeft7F2(object, c);
}

} // namespace

void LevelEvent_640007F2_fn_OnTriggerEvent02(OBJ_tdst_GameObject *object) { Press7F2(object, 2, k7F2PlateA); }
void LevelEvent_640007F2_fn_OnTriggerEvent03(OBJ_tdst_GameObject *object) { Press7F2(object, 3, k7F2PlateB); }
void LevelEvent_640007F2_fn_OnTriggerEvent04(OBJ_tdst_GameObject *object) { Press7F2(object, 4, k7F2PlateC); }

void LevelEvent_640007F2_fn_OnTriggerEvent05(OBJ_tdst_GameObject *object) {
    OBJ_tdst_GameObject *c = C7F2();
    if (!c) return;
    // Cleared before the tests, since the plate is up whether or not the companion reacts to it.
    SetProg7F2(object, k7F2PlateA, false);
    // She reacts between trigger 19 and trigger 8. Unlike the other two releases, this one also
    // sends her to keyed object 2402, if it is registered.
    if (Trig7F2(object, 8) || !Trig7F2(object, 19)) return;
    OnePlateLeft7F2(object, c);
    if (const uint32_t keyed = Keyed7F2(2402)) Walk7F2(c, keyed);
}

void LevelEvent_640007F2_fn_OnTriggerEvent06(OBJ_tdst_GameObject *object) { Release7F2(object, k7F2PlateB); }
void LevelEvent_640007F2_fn_OnTriggerEvent07(OBJ_tdst_GameObject *object) { Release7F2(object, k7F2PlateC); }

void LevelEvent_640007F2_fn_OnTriggerEvent08(OBJ_tdst_GameObject *object) {
    // A repeat of the trigger must not restart the 60 second wait, so it ends here once the bit is
    // on.
    if (!C7F2() || Trig7F2(object, 8)) return;
    Stamp7F2();
    // Switches on bit 8 of the state word, which makes UpdateState08 run each frame until it
    // clears the bit again.
    Script186_fn_SetFlagBit(object, 8, 1);
}

void LevelEvent_640007F2_fn_OnTriggerEvent09(OBJ_tdst_GameObject *object) {
    OBJ_tdst_GameObject *c = C7F2();
    if (!c) return;
    if (Prog7F2(object, 19)) {
        Say7F2(c, 240202, 23, 0.6f);
        return;
    }
    Say7F2(c, 240202, 10, 5.0f);
    Walk7F2(c, Place7F2(17));
    SetProg7F2(object, 19, true);
}

void LevelEvent_640007F2_fn_OnTriggerEvent11(OBJ_tdst_GameObject *) {
    OBJ_tdst_GameObject *c = C7F2();
    if (!c) return;
    Say7F2(c, 240302, 1, 1.0f);
    // The line above is spoken even when object 2412 is not registered; the interaction is then
    // left out.
    if (const uint32_t keyed = Keyed7F2(2412)) Interact7F2(c, keyed);
}

void LevelEvent_640007F2_fn_OnTriggerEvent12(OBJ_tdst_GameObject *) {
    if (OBJ_tdst_GameObject *c = C7F2()) Walk7F2(c, Place7F2(25));
}

void LevelEvent_640007F2_fn_SendCompanionToKeyed2425(OBJ_tdst_GameObject *object) {
    // Opens its own scope because ResumeAfterLoad calls it as well as the trigger table.
    S7F2::Procedure scope(object);
    OBJ_tdst_GameObject *c = C7F2();
    if (!c) return;
    const uint32_t keyed = Keyed7F2(2425);
    // With no object there is neither walk nor line.
    if (!keyed) return;
    Walk7F2(c, keyed);
    Say7F2(c, 240303, 6, 1.0f);
}

void LevelEvent_640007F2_fn_OnTriggerEvent15(OBJ_tdst_GameObject *) { Say7F2(H7F2(), 240202, 24, 5.0f); }

void LevelEvent_640007F2_fn_OnTriggerEvent16(OBJ_tdst_GameObject *) {
    if (OBJ_tdst_GameObject *c = C7F2()) RunToHero7F2(c);
}

void LevelEvent_640007F2_fn_PlaceCompanionAtSlot16(OBJ_tdst_GameObject *object) {
    // Reached from trigger 17, from ReplayTrigger17 and from the resume after a load. It does not
    // set trigger bit 17, so the last two do that themselves.
    S7F2::Procedure scope(object);
    OBJ_tdst_GameObject *c = C7F2();
    if (!c) return;
    Teleport7F2(c, Place7F2(16));
    Talise_fn_SetStateWord(c, 1);
}

void LevelEvent_640007F2_fn_OnTriggerEvent19(OBJ_tdst_GameObject *) {
    OBJ_tdst_GameObject *c = C7F2();
    if (!c) return;
    RunToHero7F2(c);
    Say7F2(c, 240202, 1, 10.0f);
}

void LevelEvent_640007F2_fn_OnTriggerEvent21(OBJ_tdst_GameObject *object) {
    OBJ_tdst_GameObject *c = C7F2();
    if (!c || Prog7F2(object, 27)) return;
    // Stops the current voice before the new lines are requested; the other way round it could cut
    // them off.
    AI_EvalFunc_SNDVoiceStop_C();
    // The two lines belong to the first run of the trigger, while the run to the hero is ordered
    // on repeats too.
    if (!Trig7F2(object, 21)) {
        Say7F2(Camera7F2(), 240102, 8, 1.5f);
        Say7F2(Camera7F2(), 240102, 9, 0.1f);
    }
    RunToHero7F2(c);
}

void LevelEvent_640007F2_fn_OnTriggerEvent22(OBJ_tdst_GameObject *object) { SetProg7F2(object, 24, false); }

void LevelEvent_640007F2_fn_OnTriggerEvent23(OBJ_tdst_GameObject *) {
    if (OBJ_tdst_GameObject *c = C7F2()) Say7F2(c, 240202, 19, 0.1f);
}

void LevelEvent_640007F2_fn_OnTriggerEvent24(OBJ_tdst_GameObject *) {
    if (OBJ_tdst_GameObject *c = C7F2()) Say7F2(c, 240202, 18, 1.0f);
}

void LevelEvent_640007F2_fn_OnTriggerEvent25(OBJ_tdst_GameObject *object) {
    // Plays the exchange on the first run, before the trigger's own bit is on.
    if (Trig7F2(object, 25)) return;
    Say7F2(C7F2(), 240303, 1, 3.0f);
    Say7F2(H7F2(), 240303, 2, 1.0f);
}

void LevelEvent_640007F2_fn_OnTriggerEvent27(OBJ_tdst_GameObject *) {
    const int32_t word = Word59_7F2();
    if (word == 0 || word == 1) Say7F2(H7F2(), 450101, 1 + word, 0.1f);
}

void LevelEvent_640007F2_fn_ReplayTrigger17(OBJ_tdst_GameObject *object) {
    S7F2::Procedure scope(object);
    // Called on the sets of event 23. It catches up when the interaction of event 24 has begun but
    // trigger 17 has not come; setting bit 17 afterwards keeps it from happening twice.
    if (!Prog7F2(object, 27) || Trig7F2(object, 17)) return;
    LevelEvent_640007F2_fn_PlaceCompanionAtSlot16(object);
    fn_SetStateBit(object, 17, 1);
}

// The array index is the trigger number, so null entries must stay in place or later triggers
// would run the wrong procedure.
void LevelEvent_640007F2_fn_DispatchTriggerEvent(OBJ_tdst_GameObject *object, int32_t n) {
    using Trigger = void (*)(OBJ_tdst_GameObject *);
    // Triggers 0, 13, 18, 20, 26, 28 and 29 run nothing.
    static constexpr Trigger kTriggers[28] = {
        nullptr,
        LevelEvent_640007F2_fn_OnTriggerEvent01,
        LevelEvent_640007F2_fn_OnTriggerEvent02,
        LevelEvent_640007F2_fn_OnTriggerEvent03,
        LevelEvent_640007F2_fn_OnTriggerEvent04,
        LevelEvent_640007F2_fn_OnTriggerEvent05,
        LevelEvent_640007F2_fn_OnTriggerEvent06,
        LevelEvent_640007F2_fn_OnTriggerEvent07,
        LevelEvent_640007F2_fn_OnTriggerEvent08,
        LevelEvent_640007F2_fn_OnTriggerEvent09,
        LevelEvent_640007F2_fn_OnTriggerEvent09,
        LevelEvent_640007F2_fn_OnTriggerEvent11,
        LevelEvent_640007F2_fn_OnTriggerEvent12,
        nullptr,
        LevelEvent_640007F2_fn_SendCompanionToKeyed2425,
        LevelEvent_640007F2_fn_OnTriggerEvent15,
        LevelEvent_640007F2_fn_OnTriggerEvent16,
        LevelEvent_640007F2_fn_PlaceCompanionAtSlot16,
        nullptr,
        LevelEvent_640007F2_fn_OnTriggerEvent19,
        nullptr,
        LevelEvent_640007F2_fn_OnTriggerEvent21,
        LevelEvent_640007F2_fn_OnTriggerEvent22,
        LevelEvent_640007F2_fn_OnTriggerEvent23,
        LevelEvent_640007F2_fn_OnTriggerEvent24,
        LevelEvent_640007F2_fn_OnTriggerEvent25,
        nullptr,
        LevelEvent_640007F2_fn_OnTriggerEvent27,
    };
    // Triggers 28 and 29 are legal numbers for the member but lie past the 28 entries, so the
    // range test turns them away along with negative numbers.
    if (n < 0 || n >= int32_t(std::size(kTriggers)) || !kTriggers[n]) return;
    S7F2::Procedure scope(object);
    kTriggers[n](object);
}

// Per-frame procedures.

void LevelEvent_640007F2_fn_UpdateEvent02(OBJ_tdst_GameObject *object) {
    S7F2::Procedure scope(object);
    if (!Trig7F2(object, 18)) return;
    // Trigger 0 ends the watch for good reason: the exchange below belongs to the time before it.
    if (Trig7F2(object, 0)) {
        Active7F2(object, 2, 0);
        return;
    }
    // The counter is passed by reference to its slot, so it survives between frames. The hero has
    // to leave action 88 twice after trigger 18, with progress 1 marking that he is in it;
    // progress 21 prevents a second exchange.
    if (!LeftTwice7F2(object, 88, 1, S7F2::mi_Event02Count(Self())) || Prog7F2(object, 21)) return;
    Say7F2(C7F2(), 240102, 0, 0.1f);
    Say7F2(H7F2(), 240102, 1, 0.1f);
    Active7F2(object, 2, 0);
    SetProg7F2(object, 21, true);
}

void LevelEvent_640007F2_fn_UpdateEvent03(OBJ_tdst_GameObject *object) {
    S7F2::Procedure scope(object);
    // Trigger 0 holds the line back without ending the watch; the active bit is cleared when the
    // line is spoken.
    if (!Elapsed7F2(30.0f) || Trig7F2(object, 0)) return;
    Say7F2(H7F2(), 240102, 3, 0.1f);
    Active7F2(object, 3, 0);
}

void LevelEvent_640007F2_fn_UpdateEvent13(OBJ_tdst_GameObject *object) {
    S7F2::Procedure scope(object);
    // Reached when event 14 has not cleared the bit within 20 seconds of event 13.
    if (!Elapsed7F2(20.0f)) return;
    Say7F2(C7F2(), 240302, 3, 0.1f);
    Active7F2(object, 13, 0);
}

void LevelEvent_640007F2_fn_UpdateEvent15(OBJ_tdst_GameObject *object) {
    S7F2::Procedure scope(object);
    OBJ_tdst_GameObject *c = C7F2();
    // The triggers may come in either order, and the check is repeated each frame until both are
    // on and the companion exists.
    if (!Trig7F2(object, 26) || !Trig7F2(object, 13) || Prog7F2(object, 28) || !c) return;
    const uint32_t keyed = Keyed7F2(2414);
    // Comes before the line and the flag changes, so while object 2414 is missing nothing is
    // spoken and the step is tried again on the next frame.
    if (!keyed) return;
    Interact7F2(c, keyed);
    Say7F2(c, 240303, 0, 1.0f);
    Active7F2(object, 15, 0);
    // Records that the interaction has begun. UpdateSaveFlags compares this bit with trigger 14 to
    // tell whether it was finished.
    SetProg7F2(object, 28, true);
}

// While keyed object 2417 is missing the two lines and the other member's
// gate are taken again on every frame.
void LevelEvent_640007F2_fn_UpdateEvent24(OBJ_tdst_GameObject *object) {
    S7F2::Procedure scope(object);
    OBJ_tdst_GameObject *c = C7F2();
    // Done ahead of the tests, so it takes effect on each frame this runs, even while trigger 0 is
    // still awaited.
    Talise_fn_SetStateWord2(c, 0);
    if (!Trig7F2(object, 0) || Prog7F2(object, 27)) return;
    Say7F2(c, 240102, 4, 1.0f);
    Say7F2(c, 240102, 5, 3.0f);
    if (OBJ_tdst_GameObject *manager = LevelEvent_Object(LevelEvent_Object_ActorManager))
        EnemyBase_fn_SetFlagBit(manager, LevelEvent_640007F2_C_OtherGateBit, 0);
    const uint32_t keyed = Keyed7F2(2417);
    if (!keyed) return;
    Interact7F2(c, keyed);
    Active7F2(object, 24, 0);
    // This bit closes off the earlier part of the scene: events 3 and 22 and trigger 21 test it,
    // as do the replay of trigger 17 and the save preparation.
    SetProg7F2(object, 27, true);
}

void LevelEvent_640007F2_fn_UpdateEvent26(OBJ_tdst_GameObject *object) {
    S7F2::Procedure scope(object);
    // Event 27 ends the watch, and the hero's line is then dropped.
    if (Latch7F2(object, 27)) {
        Active7F2(object, 26, 0);
        return;
    }
    // The same count as in UpdateEvent02, here for action 593 with progress 25 as the marker. Two
    // departures are needed before the line is spoken.
    if (!LeftTwice7F2(object, 593, 25, S7F2::mi_Event26Count(Self())) || Prog7F2(object, 26)) return;
    Say7F2(H7F2(), 240202, 22, 0.1f);
    SetProg7F2(object, 26, true);
    Active7F2(object, 26, 0);
}

// Runs every frame, silent, while trigger 9 or 10 is on.
void LevelEvent_640007F2_fn_UpdateState08(OBJ_tdst_GameObject *object) {
    S7F2::Procedure scope(object);
    if (!C7F2() || !Elapsed7F2(60.0f)) return;
    if (Trig7F2(object, 9) || Trig7F2(object, 10)) return;
    Say7F2(C7F2(), 240202, 9, 0.1f);
    // Ends the per-frame calls after one reminder; trigger 8 cannot start them again once its own
    // bit is on.
    Script186_fn_SetFlagBit(object, 8, 0);
}

// Saved state and the resume after a reload.

// A pending resume is a step begun and not finished: the interaction of
// event 24 before trigger 17 came, that of event 15 before trigger 14.
void LevelEvent_640007F2_fn_UpdateSaveFlags(OBJ_tdst_GameObject *object) {
    S7F2::Procedure scope(object);
    // Both bits are worked out anew, so a stale one is cleared as well as a new one set. With
    // progress 27 on and trigger 17 off, bit 22 becomes 1; once trigger 17 is on, it becomes 0.
    SetProg7F2(object, k7F2ResumeSlot16, Prog7F2(object, 27) && !Trig7F2(object, 17));
    SetProg7F2(object, k7F2ResumeKeyed, Prog7F2(object, 28) && !Trig7F2(object, 14));
}

void LevelEvent_640007F2_fn_ResumeAfterLoad(OBJ_tdst_GameObject *object) {
    S7F2::Procedure scope(object);
    if (Prog7F2(object, k7F2ResumeSlot16)) {
        LevelEvent_640007F2_fn_PlaceCompanionAtSlot16(object);
        // Setting the trigger bit by hand makes the step count as finished, so the next save
        // preparation gives 0 for this resume.
        fn_SetStateBit(object, 17, 1);
        SetProg7F2(object, k7F2ResumeSlot16, false);
    }
    // The two resumes are independent, and both can be carried out in a single call.
    if (!Prog7F2(object, k7F2ResumeKeyed)) return;
    const uint32_t keyed = Keyed7F2(2425);
    // Leaves the pending bit on, so a later call can still complete the resume once object 2425 is
    // registered.
    if (!keyed) return;
    Teleport7F2(C7F2(), keyed);
    // Runs trigger 14's procedure after the teleport, so its line is heard again along with the
    // order to walk to the object.
    LevelEvent_640007F2_fn_SendCompanionToKeyed2425(object);
    fn_SetStateBit(object, 14, 1);
    SetProg7F2(object, k7F2ResumeKeyed, false);
}

void LevelEvent_640007F2_fn_bQueryListenerFlag(OBJ_tdst_GameObject *object, int32_t *out) {
    // Answers for the resume at slot 16 alone; the pending resume at object 2425 does not affect
    // the result.
    S7F2::Procedure scope(object);
    *out = Prog7F2(object, k7F2ResumeSlot16) ? 1 : 0;
}

void LevelEvent_640007F2_fn_SaveState(OBJ_tdst_GameObject *object) {
    // The preparation is handed over because the resume bits are part of the progress word: they
    // have to be current before that word is written.
    LevelEvent_SaveState(LevelEvent_640007F2_Member, object, LevelEvent_640007F2_fn_UpdateSaveFlags);
}

void LevelEvent_640007F2_fn_LoadState(OBJ_tdst_GameObject *object) {
    // Brings back the saved words and stamps through the member's map. Moving the companion is
    // left to ResumeAfterLoad, which the member registers separately.
    LevelEvent_RestoreState(LevelEvent_640007F2_Member, object);
}

/*
 * Scripts one level's story: set, reset and trigger handlers make the companion walk, run,
 * teleport or interact, and queue spoken lines for him, the hero and the narrator. The dispatchers
 * pick handlers from tables, and the shared LevelEvent code gets those tables through
 * LevelEvent_64000882_Member. Handlers cooperate through bit words: triggers and latches tell how
 * far the scene has come, progress bits keep remarks from repeating, and active and state bits
 * switch on per-frame procedures that wait on a time stamp. Handlers that use the helpers open an
 * S882::Procedure scope first, because the helpers work on Self() and the current object.
 */
#include "logic/story/LevelEvent_64000882.h"

#include <cmath>
#include <iterator>

#include "GlobalStateLayout.h"
#include "LevelEvent_64000882Layout.h"
#include "VantorLayout.h"
#include "ai/AIfactory.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIsound.h"
#include "base/log.h"
#include "logic/companion/Talise.h"
#include "logic/managers/HintConditions.h"
#include "logic/objects/IOListManager.h"
#include "logic/objects/SavedState.h"
#include "logic/shared/AIModel.h"

namespace {

using S882 = SlotsLevelEvent_64000882;
using L882 = LevelEvent_64000882Layout;

// Sizes the trigger dispatch table, fills the member's trigger count and bounds the trigger bits
// accepted from a save. It is also used as a shift count on a 32-bit word, so it has to stay below
// 32.
constexpr int32_t k882Triggers = 30;
// Below this health the hero is told he is hurt (state 13).
constexpr int32_t k882HurtHealth = 75;
// The message the narrator gets on event 5.
constexpr int32_t k882CameraMessage = 116;

// Resolves the stored reference anew on each call, so the pointer is not kept between procedures.
// A null result means there is no companion to order, which is why many handlers return at once on
// it.
OBJ_tdst_GameObject *C882() { return AIModel_ResolveRef(S882::mo_Companion(Self())); }
OBJ_tdst_GameObject *H882() { return AIModel_ResolveRef(S882::mo_Hero(Self())); }
OBJ_tdst_GameObject *Camera882() { return LevelEvent_Object(LevelEvent_Object_Camera); }
OBJ_tdst_GameObject *Me882() { return AI_gpst_CurrentGameObject; }
// Takes the member slot number, not an array index: the layout's first place slot is subtracted to
// get the index. The numbers 18 to 34 passed by the handlers are therefore slots and have to lie
// inside the places array.
uint32_t Place882(int32_t slot) { return S882::ao_Places(Self(), slot - int32_t(L882::ao_Places)); }
// The result starts at 0, so a test that writes nothing reads as a clear bit.
bool Test882(LevelFlags_tdpfn_Test test, int32_t n) {
    int32_t on = 0;
    test(Me882(), &on, n);
    return on != 0;
}
bool Trig882(int32_t n) { return Test882(fni_TestStateBitA, n); }
// The number at the end of the accessor names does not pair readers with writers: latches are read
// through GetFlagBit2 but written through SetFlagBit3, while SetFlagBit2 writes progress bits. Use
// these wrappers instead of matching the names.
bool Latch882(int32_t n) { return Test882(Script200_fn_GetFlagBit2, n); }
bool Prog882(int32_t n) { return Test882(Script200_fn_GetFlagBit, n); }
void SetProg882(int32_t n, int32_t on) { Script200_fn_SetFlagBit2(Me882(), n, on); }
// Switches a per-frame procedure of the active word on or off. Bit n belongs to the row for n in
// k882PerFrame that names no other word, such as 9 for UpdateEvent09.
void Active882(int32_t n, int32_t on) { Script201_fn_SetFlagBit(Me882(), n, on); }
// Switches a timed step of the state word. Its numbers overlap those of the active word: bit 9
// here runs UpdateState09, while bit 9 of the active word runs UpdateEvent09.
void Step882(int32_t n, int32_t on) { Script200_fn_SetFlagBit(Me882(), n, on); }
float Now882() { return AI_EvalFunc_TIMEGet_C(); }
bool Elapsed882(float stamp, float seconds) { return AI_EvalFunc_TIMEElapsed_C(stamp, seconds) != 0; }
// The object registered under the key with the object registry, or 0.
uint32_t Keyed882(int32_t key) {
    uint32_t value = 0;
    if (OBJ_tdst_GameObject *registry = LevelEvent_Object(LevelEvent_Object_Registry))
        IOListManager::fni_GetKeyedValue(registry, &value, key);
    // The reference is handed out only if it resolves to an object now, so a nonzero result can be
    // given straight to an order. A key whose object is gone looks the same to callers as one that
    // was never registered.
    return AIModel_ResolveRef(value) ? value : 0;
}
// Clears the companion's orders before giving the new one, so the walk takes the place of what he
// was told earlier. Run882 and Interact882 follow the same order.
void Walk882(OBJ_tdst_GameObject *c, uint32_t target) {
    Talise_fn_ClearOrders(c);
    Talise_fn_OrderWalkTo(c, target);
}
void Run882(OBJ_tdst_GameObject *c) {
    Talise_fn_ClearOrders(c);
    Talise_fn_OrderRunToMainActor(c);
}
void Interact882(OBJ_tdst_GameObject *c, uint32_t target) {
    Talise_fn_ClearOrders(c);
    Talise_fn_RequestInteraction(c, target);
}
// Whether the hero moves towards +x.
bool HeroHeadsPositiveX882() {
    // The speed starts at zero, so a missing hero and one who stands still both give false.
    // Callers then take their other branch, which sends the companion running to the hero.
    MATH_tdst_Vector speed{};
    if (OBJ_tdst_GameObject *hero = H882()) AI_EvalFunc_DYNSpeedGet_C(hero, &speed);
    return speed.x > 0.0f;
}
// GlobalState word 59, -1 without the object.
int32_t Choice882() {
    OBJ_tdst_GameObject *state = LevelEvent_Object(LevelEvent_Object_GlobalState);
    AI_tdst_Instance *block = state ? AI_InstanceOf(state) : nullptr;
    // The block is checked against the expected layout before the word is read. The -1 matches
    // neither choice 0 nor choice 1, so event 7 and trigger 23 stay silent without the object.
    return block && SlotsGlobalState::Fits(block) ? SlotsGlobalState::mi_PromptChoice(block) : -1;
}
// The hint manager's answer; no manager answers no.
bool HeroInAction382Or383() {
    int32_t out = 0;
    if (OBJ_tdst_GameObject *hints = LevelEvent_Object(LevelEvent_Object_HintManager))
        fni_IsMainActorInAction382Or383(hints, &out);
    return out != 0;
}
// The hero's health (his word 103); a hero without his block counts as unhurt.
int32_t HeroHealth882() {
    OBJ_tdst_GameObject *hero = H882();
    AI_tdst_Instance *block = hero ? AI_InstanceOf(hero) : nullptr;
    return block && SlotsVantor::Fits(block) ? SlotsVantor::mi_Health(block) : k882HurtHealth;
}
// The narrator's line, then the walk to the keyed object when it is registered.
void NarrateAndWalk882(int32_t line, int32_t key) {
    OBJ_tdst_GameObject *c = C882();
    if (!c) return;
    LevelEvent_Say(Camera882(), 210401, line, 2.0f);
    if (const uint32_t keyed = Keyed882(key)) Walk882(c, keyed);
}
// A timed step of the state word started now.
void StartStep882(int32_t step) {
    Step882(step, 1);
    S882::mf_StepStamp(Self()) = Now882();
}
// A timed step's keyed interaction once its time has come: the step ends
// only when the object is registered, else it tries again next frame.
void TimedInteraction882(int32_t step, float seconds, int32_t key, int32_t line, float delay) {
    OBJ_tdst_GameObject *c = C882();
    if (!c || !Elapsed882(S882::mf_StepStamp(Self()), seconds)) return;
    const uint32_t keyed = Keyed882(key);
    // Returning with the step bit still on is what makes the retry work. The line is said below
    // this test, so waiting for the object does not repeat it.
    if (!keyed) return;
    if (line >= 0) LevelEvent_Say(Camera882(), 210401, line, delay);
    Interact882(c, keyed);
    Step882(step, 0);
}

} // namespace

// Set and reset procedures.

void LevelEvent_64000882_fn_OnSetEvent00(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    OBJ_tdst_GameObject *c = C882();
    if (!c) return;
    Walk882(c, Place882(18));
    Talise_fn_SetStateWord(c, 0);
}

void LevelEvent_64000882_fn_OnSetEvent01(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    LevelEvent_Say(H882(), 210101, 5, 4.0f);
}

void LevelEvent_64000882_fn_OnSetEvent02(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    OBJ_tdst_GameObject *c = C882();
    if (!c) return;
    Talise_fn_SetStateWord(c, 1);
    LevelEvent_Say(c, 210101, 3, 0.1f);
    LevelEvent_Say(H882(), 210101, 4, 0.1f);
}

// Before trigger 13 the companion goes back to a waiting place, slot 19 once trigger 15 has fired
// and slot 18 until then. After trigger 13 the hero's direction decides: towards +x he walks to
// slot 19, otherwise he runs to the hero.
void LevelEvent_64000882_fn_OnResetEvent02(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    OBJ_tdst_GameObject *c = C882();
    if (!c) return;
    if (!Trig882(13))
        Walk882(c, Place882(Trig882(15) ? 19 : 18));
    else if (HeroHeadsPositiveX882())
        Walk882(c, Place882(19));
    else
        Run882(c);
}

// Trigger 13 splits the scene: once it has fired he is sent to slot 21 and his state word is left
// alone, while before it the word is reset to 0 and he goes to slot 34.
void LevelEvent_64000882_fn_OnEverySetEvent03(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    OBJ_tdst_GameObject *c = C882();
    if (!c) return;
    Talise_fn_ClearOrders(c);
    if (Trig882(13)) {
        Talise_fn_OrderWalkTo(c, Place882(21));
        return;
    }
    Talise_fn_SetStateWord(c, 0);
    Talise_fn_OrderWalkTo(c, Place882(34));
}

void LevelEvent_64000882_fn_OnSetEvent04(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    OBJ_tdst_GameObject *c = C882();
    if (!c) return;
    if (Trig882(13)) {
        LevelEvent_Say(c, 210102, 14, 1.0f);
        Walk882(c, Place882(22));
    } else {
        Talise_fn_SetTimerRunning(c, 1);
    }
    LevelEvent_Say(H882(), 210102, 15, 0.1f);
}

// Its tests of triggers 1 and 13 lead to nothing.
void LevelEvent_64000882_fn_OnResetEvent04(OBJ_tdst_GameObject *) {}

void LevelEvent_64000882_fn_OnSetEvent05(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    OBJ_tdst_GameObject *c = C882();
    if (!c || !Trig882(13)) return;
    LevelEvent_Say(c, 210201, 2, 0.1f);
    LevelEvent_Notify(Camera882(), object, k882CameraMessage);
}

void LevelEvent_64000882_fn_OnSetEvent06(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    if (Trig882(13)) LevelEvent_Say(H882(), 210201, 1, 1.5f);
}

void LevelEvent_64000882_fn_OnSetEvent07(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    // Only choice 0 is answered here; trigger 23 answers both 0 and 1 with later lines of the same
    // bank.
    if (Choice882() == 0) LevelEvent_Say(H882(), 450101, 0, 0.1f);
}

void LevelEvent_64000882_fn_OnSetEvent08(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    OBJ_tdst_GameObject *c = C882();
    if (!c) return;
    Talise_fn_ClearOrders(c);
    Talise_fn_OrderTeleportTo(c, Place882(20));
    LevelEvent_Say(c, 210301, 0, 0.1f);
}

// Acts once, on the first set of event 8 that finds trigger 1 fired. Sets that come earlier change
// nothing here and leave the chance open for a later one.
void LevelEvent_64000882_fn_OnEverySetEvent08(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    if (!Trig882(1) || Prog882(9)) return;
    // Progress 9 is written before the lookup of key 2, so the line is not repeated on later sets
    // whether or not the object was found. It also stops the reset of event 10 from moving the
    // companion.
    SetProg882(9, 1);
    SetProg882(10, 1);
    // Ends the waiting remarks of events 9 and 10, which would otherwise still come up to 20
    // seconds later.
    Active882(9, 0);
    Active882(10, 0);
    OBJ_tdst_GameObject *c = C882();
    LevelEvent_Say(c, 210301, 8, 0.1f);
    const uint32_t keyed = Keyed882(2);
    if (!keyed) return;
    Interact882(c, keyed);
    Active882(12, 0);
    LevelEvent_Notify(AIModel_ResolveRef(S882::mo_Event08Receiver(Self())), object);
}

void LevelEvent_64000882_fn_OnSetEvent09(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    Active882(9, 1);
}

// Starts the 20 second wait that UpdateEvent09 watches, but only when event 10 has already been
// latched and trigger 1 has not fired. Each such set stamps the time again, so the wait counts
// from the latest one.
void LevelEvent_64000882_fn_OnEverySetEvent09(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    OBJ_tdst_GameObject *c = C882();
    if (!c) return;
    if (Latch882(10) && !Trig882(1)) {
        // Progress 8 limits the remark to one time, while the stamp and progress 15 below are
        // renewed on every qualifying set.
        if (!Prog882(8)) {
            LevelEvent_Say(c, 210301, 3, 0.1f);
            SetProg882(8, 1);
        }
        S882::mf_Event09Stamp(Self()) = Now882();
        SetProg882(15, 1);
    }
    // Stands outside the condition so that each set of event 9 clears it. Progress 6 tells which
    // of events 9 and 10 was set last: off lets UpdateEvent09 speak, on lets UpdateEvent10 speak.
    SetProg882(6, 0);
}

void LevelEvent_64000882_fn_OnSetEvent10(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    OBJ_tdst_GameObject *c = C882();
    if (!c) return;
    LevelEvent_Say(c, 210301, 1, 0.1f);
    Active882(10, 1);
}

// Marks event 10 as the latest of the pair and restarts its 20 seconds on each set. If event 9 is
// set before they run out, progress 6 goes off and the remark of UpdateEvent10 is held back.
void LevelEvent_64000882_fn_OnEverySetEvent10(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    SetProg882(6, 1);
    S882::mf_Event10Stamp(Self()) = Now882();
}

// Moves the companion only between trigger 1 and whichever comes first of trigger 18, the
// interaction of event 8 (progress 9) and the latch of event 13. Outside that stretch his current
// orders are left as they are.
void LevelEvent_64000882_fn_OnResetEvent10(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    if (Trig882(18) || !Trig882(1) || Prog882(9) || Latch882(13)) return;
    OBJ_tdst_GameObject *c = C882();
    const bool on = HeroHeadsPositiveX882();
    Talise_fn_ClearOrders(c);
    if (on) {
        Talise_fn_OrderWalkTo(c, Place882(33));
        return;
    }
    Talise_fn_OrderRunToMainActor(c);
    Talise_fn_SetStateWord2(c, 1);
}

// Speaks once, by progress 7, and only after triggers 1 and 18 and before event 13 is latched. A
// set that fails a condition does not use up the remark.
void LevelEvent_64000882_fn_OnEverySetEvent11(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    OBJ_tdst_GameObject *c = C882();
    if (!c || Latch882(13) || !Trig882(1) || !Trig882(18) || Prog882(7)) return;
    LevelEvent_Say(c, 210301, 7, 1.0f);
    SetProg882(7, 1);
}

void LevelEvent_64000882_fn_OnSetEvent12(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    if (!Trig882(18) || Latch882(13) || !Trig882(1)) return;
    Walk882(C882(), Place882(24));
}

void LevelEvent_64000882_fn_OnSetEvent13(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    OBJ_tdst_GameObject *c = C882();
    if (!c) return;
    LevelEvent_Say(Camera882(), 210401, 0, 2.0f);
    LevelEvent_Say(Camera882(), 210401, 1, 0.1f);
    Talise_fn_SetStateWord2(c, 0);
}

// Sets after the first (the latch bit is written after the set's procedures).
void LevelEvent_64000882_fn_OnRepeatSetEvent13(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    OBJ_tdst_GameObject *c = C882();
    // On the first set the latch is still off, so this returns and only OnSetEvent13 speaks. Later
    // sets pass once trigger 19 has fired, and progress 11 then lets the exchange through a single
    // time.
    if (!Latch882(13) || !c || !Trig882(19) || Prog882(11)) return;
    LevelEvent_Say(c, 210401, 6, 0.1f);
    LevelEvent_Say(H882(), 210401, 7, 0.1f);
    S882::mf_Event13Stamp(Self()) = Now882();
    Active882(13, 1);
    SetProg882(11, 1);
}

void LevelEvent_64000882_fn_OnSetEvent14(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    OBJ_tdst_GameObject *c = C882();
    if (!c) return;
    LevelEvent_Say(c, 210401, 2, 1.0f);
    LevelEvent_Say(H882(), 210401, 3, 0.1f);
    Walk882(c, Place882(24));
    Talise_fn_SetStateWord(c, 0);
}

// The companion follows the hero's direction: ahead to slot 30 when the hero moves towards +x,
// otherwise back to the hero at a run.
void LevelEvent_64000882_fn_OnResetEvent15(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    if (HeroHeadsPositiveX882())
        Walk882(C882(), Place882(30));
    else
        Run882(C882());
}

void LevelEvent_64000882_fn_OnSetEvent17(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    Talise_fn_SetStateWord(C882(), 1);
}

void LevelEvent_64000882_fn_OnSetEvent18(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    OBJ_tdst_GameObject *c = C882();
    if (!c || Prog882(1)) return;
    LevelEvent_Say(c, 210101, 0, 0.1f);
    SetProg882(1, 1);
}

void LevelEvent_64000882_fn_OnSetEvent19(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    if (OBJ_tdst_GameObject *c = C882(); c && !Trig882(13)) LevelEvent_Say(c, 210102, 2, 0.1f);
}

void LevelEvent_64000882_fn_OnEverySetEvent20(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    OBJ_tdst_GameObject *c = C882();
    if (!c || !Trig882(13) || Prog882(2)) return;
    LevelEvent_Say(c, 210102, 8, 0.1f);
    SetProg882(2, 1);
}

// The two lines are skipped once trigger 14 has fired, but the walk to slot 27 and the state word
// are given in either case.
void LevelEvent_64000882_fn_OnSetEvent21(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    OBJ_tdst_GameObject *c = C882();
    if (!c) return;
    if (!Trig882(14)) {
        LevelEvent_Say(c, 210401, 28, 1.5f);
        LevelEvent_Say(H882(), 210401, 13, 1.0f);
    }
    Walk882(c, Place882(27));
    Talise_fn_SetStateWord(c, 1);
}

void LevelEvent_64000882_fn_OnEverySetEvent21(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    OBJ_tdst_GameObject *c = C882();
    if (!c || Trig882(12) || !Trig882(14) || Prog882(3)) return;
    LevelEvent_Say(c, 210401, 16, 0.1f);
    SetProg882(3, 1);
    Active882(21, 1);
    // This is the same stamp that steps 3, 5, 7 and 9 use, so starting one of those also pushes
    // back this 30 second wait.
    S882::mf_StepStamp(Self()) = Now882();
}

void LevelEvent_64000882_fn_OnSetEvent23(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    OBJ_tdst_GameObject *c = C882();
    // Triggers 14, 21 and 22 must all have fired, in whatever order, before the remark is given.
    if (!c || !Trig882(21) || !Trig882(22) || !Trig882(14) || Prog882(22)) return;
    LevelEvent_Say(c, 210401, 15, 0.6f);
    SetProg882(22, 1);
}

void LevelEvent_64000882_fn_OnEverySetEvent24(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    OBJ_tdst_GameObject *c = C882();
    if (!c || !Trig882(13) || Prog882(16)) return;
    LevelEvent_Say(c, 210102, 3, 0.1f);
    SetProg882(16, 1);
    if (Prog882(17)) return;
    Active882(24, 1);
    SetProg882(17, 1);
    S882::mf_Event24Stamp(Self()) = Now882();
}

void LevelEvent_64000882_fn_OnEverySetEvent25(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    if (!Trig882(13) || Prog882(19)) return;
    OBJ_tdst_GameObject *c = C882();
    Run882(c);
    LevelEvent_Say(c, 210102, 4, 0.1f);
    SetProg882(19, 1);
}

void LevelEvent_64000882_fn_OnSetEvent26(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    LevelEvent_Say(C882(), 210201, 0, 1.0f);
}

void LevelEvent_64000882_fn_OnSetEvent27(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    // The two lines are dropped, not postponed, when another voice is playing. The active bit
    // below is set regardless, so UpdateEvent27 still watches for the hero's action.
    if (AI_EvalFunc_SNDVoiceIdle_C()) {
        LevelEvent_Say(C882(), 210001, 0, 0.1f);
        LevelEvent_Say(C882(), 210001, 1, 0.1f);
    }
    Active882(27, 1);
}

// Until the hero is found in the action, each set repeats the first two lines and stops there. The
// set that finds him in it adds the three replies and turns progress 20 on, which silences this
// event and UpdateEvent27 for good.
void LevelEvent_64000882_fn_OnEverySetEvent28(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    if (Prog882(20)) return;
    OBJ_tdst_GameObject *c = C882();
    LevelEvent_Say(c, 210001, 0, 0.1f);
    LevelEvent_Say(c, 210001, 1, 1.0f);
    if (!HeroInAction382Or383()) return;
    LevelEvent_Say(c, 210001, 2, 0.1f);
    LevelEvent_Say(H882(), 210001, 3, 0.1f);
    LevelEvent_Say(H882(), 210001, 4, 3.0f);
    SetProg882(20, 1);
}

void LevelEvent_64000882_fn_OnSetEvent29(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    LevelEvent_Say(Camera882(), 210401, 19, 0.1f);
    S882::mf_Event29Stamp(Self()) = Now882();
}

// Sets after the first.
void LevelEvent_64000882_fn_OnRepeatSetEvent29(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    // The 25 seconds are checked only when event 29 is set again, not per frame: a set after 10
    // seconds does nothing, one after 30 seconds brings the narrator's line. The latch of event 30
    // cancels it, and progress 23 keeps it to one time.
    if (!Latch882(29) || Latch882(30) || Prog882(23) || !Elapsed882(S882::mf_Event29Stamp(Self()), 25.0f)) return;
    LevelEvent_Say(Camera882(), 210401, 25, 0.1f);
    SetProg882(23, 1);
}

void LevelEvent_64000882_fn_OnEverySetEvent31(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    if (!Trig882(13)) Run882(C882());
}

namespace {

// Repeat procedures stand in the every-set column and test the latch themselves.
constexpr LevelEvent_tdst_Event k882Events[] = {
    {0, LevelEvent_64000882_fn_OnSetEvent00, nullptr, nullptr},
    {1, LevelEvent_64000882_fn_OnSetEvent01, nullptr, nullptr},
    {2, LevelEvent_64000882_fn_OnSetEvent02, nullptr, LevelEvent_64000882_fn_OnResetEvent02},
    {3, nullptr, LevelEvent_64000882_fn_OnEverySetEvent03, nullptr},
    {4, LevelEvent_64000882_fn_OnSetEvent04, nullptr, LevelEvent_64000882_fn_OnResetEvent04},
    {5, LevelEvent_64000882_fn_OnSetEvent05, nullptr, nullptr},
    {6, LevelEvent_64000882_fn_OnSetEvent06, nullptr, nullptr},
    {7, LevelEvent_64000882_fn_OnSetEvent07, nullptr, nullptr},
    {8, LevelEvent_64000882_fn_OnSetEvent08, LevelEvent_64000882_fn_OnEverySetEvent08, nullptr},
    {9, LevelEvent_64000882_fn_OnSetEvent09, LevelEvent_64000882_fn_OnEverySetEvent09, nullptr},
    {10, LevelEvent_64000882_fn_OnSetEvent10, LevelEvent_64000882_fn_OnEverySetEvent10,
     LevelEvent_64000882_fn_OnResetEvent10},
    {11, nullptr, LevelEvent_64000882_fn_OnEverySetEvent11, nullptr},
    {12, LevelEvent_64000882_fn_OnSetEvent12, nullptr, nullptr},
    {13, LevelEvent_64000882_fn_OnSetEvent13, LevelEvent_64000882_fn_OnRepeatSetEvent13, nullptr},
    {14, LevelEvent_64000882_fn_OnSetEvent14, nullptr, nullptr},
    {15, nullptr, nullptr, LevelEvent_64000882_fn_OnResetEvent15},
    {17, LevelEvent_64000882_fn_OnSetEvent17, nullptr, nullptr},
    {18, LevelEvent_64000882_fn_OnSetEvent18, nullptr, nullptr},
    {19, LevelEvent_64000882_fn_OnSetEvent19, nullptr, nullptr},
    {20, nullptr, LevelEvent_64000882_fn_OnEverySetEvent20, nullptr},
    {21, LevelEvent_64000882_fn_OnSetEvent21, LevelEvent_64000882_fn_OnEverySetEvent21, nullptr},
    {23, LevelEvent_64000882_fn_OnSetEvent23, nullptr, nullptr},
    {24, nullptr, LevelEvent_64000882_fn_OnEverySetEvent24, nullptr},
    {25, nullptr, LevelEvent_64000882_fn_OnEverySetEvent25, nullptr},
    {26, LevelEvent_64000882_fn_OnSetEvent26, nullptr, nullptr},
    {27, LevelEvent_64000882_fn_OnSetEvent27, nullptr, nullptr},
    {28, nullptr, LevelEvent_64000882_fn_OnEverySetEvent28, nullptr},
    {29, LevelEvent_64000882_fn_OnSetEvent29, LevelEvent_64000882_fn_OnRepeatSetEvent29, nullptr},
    {31, nullptr, LevelEvent_64000882_fn_OnEverySetEvent31, nullptr},
};
// The active word's procedures (27 only while event 27 is set), then the
// state word's timed steps (its bit 20 runs nothing).
constexpr LevelEvent_tdst_PerFrame k882PerFrame[] = {
    {9, LevelEvent_64000882_fn_UpdateEvent09, false},
    {10, LevelEvent_64000882_fn_UpdateEvent10, false},
    {13, LevelEvent_64000882_fn_UpdateEvent13, false},
    {21, LevelEvent_64000882_fn_UpdateEvent21, false},
    {24, LevelEvent_64000882_fn_UpdateEvent24, false},
    {27, LevelEvent_64000882_fn_UpdateEvent27, true},
    {3, LevelEvent_64000882_fn_UpdateState03, false, L882::mi_StateWord},
    {5, LevelEvent_64000882_fn_UpdateState05, false, L882::mi_StateWord},
    {7, LevelEvent_64000882_fn_UpdateState07, false, L882::mi_StateWord},
    {9, LevelEvent_64000882_fn_UpdateState09, false, L882::mi_StateWord},
    {13, LevelEvent_64000882_fn_UpdateState13, false, L882::mi_StateWord},
    {15, LevelEvent_64000882_fn_UpdateState15, false, L882::mi_StateWord},
};
// The first number of each row is its offset in the saved record, and SavedStateSound882 reads the
// record by these offsets. The words are stored as integers and two stamps as timers; the set word
// and the other stamps have no row.
constexpr LevelEvent_tdst_SaveRow k882SaveRows[] = {
    {0, L882::mi_LatchWord, LevelEvent_Save_Int},      {1, L882::mi_ActiveWord, LevelEvent_Save_Int},
    {2, L882::mi_StateWord, LevelEvent_Save_Int},      {3, L882::mi_TriggerWord, LevelEvent_Save_Int},
    {4, L882::mi_Progress, LevelEvent_Save_Int},       {5, L882::mf_Event10Stamp, LevelEvent_Save_Timer},
    {6, L882::mf_StepStamp, LevelEvent_Save_Timer}};
// These have to agree with k882SaveRows: offset 3 holds the trigger word, and offsets 5 and 6 hold
// the timers. A row that is moved or a timer that is added there needs a change here too, or the
// check reads the wrong values.
constexpr int32_t k882TriggerOffset = 3, k882FirstTimerOffset = 5, k882LastTimerOffset = 6;
constexpr LevelEvent_tdeStep k882Steps[] = {LevelEvent_Step_Actors,      LevelEvent_Step_Watcher,
                                            LevelEvent_Step_Listener,    LevelEvent_Step_StateNumber,
                                            LevelEvent_Step_GlobalFlag,  LevelEvent_Step_Restore};

} // namespace

// Ties each bit word to the function that writes it, and names the tables, the dispatchers and the
// save map for the shared LevelEvent code. Saving and restoring both take this description, so
// they use the same rows.
const LevelEvent_tdst_Member LevelEvent_64000882_Member = {
    .psz_Name = "LevelEvent_64000882",
    .st_Layout = S882::Info(),
    .ul_MessageKey = LevelEvent_64000882_C_MessageKey,
    .ul_DispatchKey = LevelEvent_64000882_C_DispatchKey,
    .ul_DeactivateKey = LevelEvent_64000882_C_DeactivateKey,
    .ul_DefaultKey = LevelEvent_64000882_C_DefaultKey,
    .ul_ActivateKey = LevelEvent_64000882_C_ActivateKey,
    .ul_SaveKey = LevelEvent_64000882_C_SaveKey,
    .i_Base = 0,
    .i_SetCount = 35,
    .i_TriggerCount = k882Triggers,
    .st_SetWord = {L882::mi_SetWord, Script186_fn_SetFlagBit},
    .st_LatchWord = {L882::mi_LatchWord, Script200_fn_SetFlagBit3},
    .st_TriggerWord = {L882::mi_TriggerWord, Script177_fn_SetFlagBit},
    .st_ActiveWord = {L882::mi_ActiveWord, Script201_fn_SetFlagBit},
    .pfn_LatchTest = Script200_fn_GetFlagBit2,
    .i_HeroSlot = L882::mo_Hero,
    .i_CompanionSlot = L882::mo_Companion,
    .st_SaveMap = LevelEvent_Map(L882::mi_OwnerKey, k882SaveRows),
    .pi_Reserved = nullptr,
    .i_Reserved = 0,
    .pst_PerFrame = k882PerFrame,
    .i_PerFrame = int32_t(std::size(k882PerFrame)),
    .pe_Steps = k882Steps,
    .i_Steps = int32_t(std::size(k882Steps)),
    .i_StateNumber = 8,
    .pfn_SetEvent = LevelEvent_64000882_fn_DispatchSetEvent,
    .pfn_Trigger = LevelEvent_64000882_fn_DispatchTriggerEvent,
    .pfn_Save = LevelEvent_64000882_fn_SaveState,
    .pfn_Restore = LevelEvent_64000882_fn_LoadState,
    .b_RefreshCompanion = true,
    .i_GateBit = LevelEvent_64000882_C_GateBit,
    .i_EventBits = 32,
};

// Hands the row table to the shared runner, which chooses among the first-set, every-set and reset
// procedures of event n. Events without a row, such as 16, 22 and 30, have no procedure of their
// own here.
void LevelEvent_64000882_fn_DispatchSetEvent(OBJ_tdst_GameObject *object, int32_t n, int32_t on) {
    S882::Procedure scope(object);
    LevelEvent_RunSetEvent(LevelEvent_64000882_Member, object, n, on, k882Events, int32_t(std::size(k882Events)));
}

// Trigger procedures.

void LevelEvent_64000882_fn_OnTriggerEvent01(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    OBJ_tdst_GameObject *c = C882();
    // The work is done only while trigger bit 1 is still off, so firing the trigger again changes
    // neither lines nor orders.
    if (!c || Trig882(1)) return;
    if (Prog882(5)) {
        LevelEvent_Say(c, 210301, 6, 0.1f);
    } else {
        LevelEvent_Say(c, 210301, 5, 0.1f);
        SetProg882(5, 1);
    }
    if (!Prog882(21)) {
        LevelEvent_Say(c, 210301, 11, 2.0f);
        LevelEvent_Say(H882(), 210301, 10, 0.1f);
        SetProg882(21, 1);
    }
    Walk882(c, Place882(33));
    Talise_fn_SetStateWord2(c, 0);
    // Stops the waits of events 9 and 10, since their remarks belong to the time before this
    // trigger.
    Active882(9, 0);
    Active882(10, 0);
}

// The hero's line depends on the object: if key 18 is not registered or there is no companion,
// nothing is said and no order is given.
void LevelEvent_64000882_fn_OnTriggerEvent02(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    OBJ_tdst_GameObject *c = C882();
    const uint32_t keyed = c ? Keyed882(18) : 0;
    if (!keyed) return;
    Interact882(c, keyed);
    LevelEvent_Say(H882(), 210301, 9, 0.3f);
}

// The interaction does not happen here. Step 3 lets UpdateState03 order it with the object of key
// 4 once two seconds have passed.
void LevelEvent_64000882_fn_OnTriggerEvent03(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    LevelEvent_Say(Camera882(), 210401, 5, 5.0f);
    StartStep882(3);
}

void LevelEvent_64000882_fn_OnTriggerEvent04(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    OBJ_tdst_GameObject *c = C882();
    if (const uint32_t keyed = c ? Keyed882(4) : 0) Walk882(c, keyed);
}

void LevelEvent_64000882_fn_OnTriggerEvent05(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    StartStep882(5);
    // Ends the 15 second reminder of event 13, which is pointless once this trigger has come.
    Active882(13, 0);
    LevelEvent_Say(Camera882(), 210401, 9, 5.0f);
}

void LevelEvent_64000882_fn_OnTriggerEvent06(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    NarrateAndWalk882(10, 6);
}

void LevelEvent_64000882_fn_OnTriggerEvent07(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    StartStep882(7);
}

void LevelEvent_64000882_fn_OnTriggerEvent08(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    NarrateAndWalk882(27, 8);
}

void LevelEvent_64000882_fn_OnTriggerEvent09(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    StartStep882(9);
}

void LevelEvent_64000882_fn_OnTriggerEvent10(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    NarrateAndWalk882(10, 10);
}

void LevelEvent_64000882_fn_OnTriggerEvent11(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    if (OBJ_tdst_GameObject *c = C882()) Walk882(c, Place882(26));
}

void LevelEvent_64000882_fn_OnTriggerEvent12(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    OBJ_tdst_GameObject *c = C882();
    // A repeated firing must not pull the companion back to slot 30, so everything is skipped once
    // the bit is on. The first firing also ends the 30 second reminder of event 21.
    if (!c || Trig882(12)) return;
    Walk882(c, Place882(30));
    Talise_fn_SetStateWord(c, 0);
    Active882(21, 0);
}

// Has no test of its own trigger bit, so each firing calls the companion back and restarts the 5
// seconds before the health remark of UpdateState13.
void LevelEvent_64000882_fn_OnTriggerEvent13(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    OBJ_tdst_GameObject *c = C882();
    if (!c) return;
    Run882(c);
    Step882(13, 1);
    S882::mf_Trigger13Stamp(Self()) = Now882();
}

// Holds the companion's state word at 0 for the opening of the exchange; step 15 puts it back to 1
// in UpdateState15 after 8 seconds. A repeated firing is ignored, so it cannot prolong the wait.
void LevelEvent_64000882_fn_OnTriggerEvent15(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    OBJ_tdst_GameObject *c = C882();
    if (!c || Trig882(15)) return;
    Walk882(c, Place882(19));
    Talise_fn_SetStateWord(c, 0);
    LevelEvent_Say(H882(), 210102, 0, 6.7f);
    LevelEvent_Say(c, 210102, 1, 0.1f);
    S882::mf_Trigger15Stamp(Self()) = Now882();
    Step882(15, 1);
}

void LevelEvent_64000882_fn_OnTriggerEvent16(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    OBJ_tdst_GameObject *c = C882();
    if (!c || Trig882(16)) return;
    OBJ_tdst_GameObject *h = H882();
    LevelEvent_Say(h, 210102, 9, 0.1f);
    LevelEvent_Say(c, 210102, 10, 0.6f);
    LevelEvent_Say(h, 210102, 11, 1.0f);
    LevelEvent_Say(c, 210102, 12, 0.6f);
    LevelEvent_Say(h, 210102, 13, 0.6f);
    Run882(c);
}

void LevelEvent_64000882_fn_OnTriggerEvent17(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    OBJ_tdst_GameObject *c = C882();
    if (!c) return;
    // Stands before the test of the trigger bit, so every firing with a companion present cuts the
    // current voice, while the two lines are queued only the first time.
    AI_EvalFunc_SNDVoiceStop_C();
    if (Trig882(17)) return;
    LevelEvent_Say(H882(), 210401, 29, 2.0f);
    LevelEvent_Say(c, 210401, 17, 1.0f);
}

void LevelEvent_64000882_fn_OnTriggerEvent18(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    OBJ_tdst_GameObject *c = C882();
    if (const uint32_t keyed = c ? Keyed882(18) : 0) Walk882(c, keyed);
}

void LevelEvent_64000882_fn_OnTriggerEvent23(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    const int32_t choice = Choice882();
    if (choice == 0 || choice == 1) LevelEvent_Say(H882(), 450101, 1 + choice, 0.1f);
}

// Writes null when the stored reference does not resolve, so the receiver has to test the result.
// The out pointer itself must be valid.
void LevelEvent_64000882_fno_GetCompanion(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject **out) {
    S882::Procedure scope(object);
    *out = C882();
}

void LevelEvent_64000882_fn_DispatchTriggerEvent(OBJ_tdst_GameObject *object, int32_t n) {
    using Trigger = void (*)(OBJ_tdst_GameObject *);
    // Triggers 0, 14, 20 and 26-29 run nothing; 19, 21, 22, 24 and 25 only
    // look the companion up, which changes nothing.
    static constexpr Trigger kTriggers[k882Triggers] = {
        nullptr,
        LevelEvent_64000882_fn_OnTriggerEvent01,
        LevelEvent_64000882_fn_OnTriggerEvent02,
        LevelEvent_64000882_fn_OnTriggerEvent03,
        LevelEvent_64000882_fn_OnTriggerEvent04,
        LevelEvent_64000882_fn_OnTriggerEvent05,
        LevelEvent_64000882_fn_OnTriggerEvent06,
        LevelEvent_64000882_fn_OnTriggerEvent07,
        LevelEvent_64000882_fn_OnTriggerEvent08,
        LevelEvent_64000882_fn_OnTriggerEvent09,
        LevelEvent_64000882_fn_OnTriggerEvent10,
        LevelEvent_64000882_fn_OnTriggerEvent11,
        LevelEvent_64000882_fn_OnTriggerEvent12,
        LevelEvent_64000882_fn_OnTriggerEvent13,
        nullptr,
        LevelEvent_64000882_fn_OnTriggerEvent15,
        LevelEvent_64000882_fn_OnTriggerEvent16,
        LevelEvent_64000882_fn_OnTriggerEvent17,
        LevelEvent_64000882_fn_OnTriggerEvent18,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        LevelEvent_64000882_fn_OnTriggerEvent23,
    };
    // The range is tested before the table is indexed. The list above ends at trigger 23, and C++
    // fills the entries up to 29 with null, so those numbers are accepted and run nothing.
    if (n < 0 || n >= k882Triggers || !kTriggers[n]) return;
    S882::Procedure scope(object);
    kTriggers[n](object);
}

// Per-frame procedures of the active word.

void LevelEvent_64000882_fn_UpdateEvent09(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    OBJ_tdst_GameObject *c = C882();
    if (!c || Prog882(6) || !Prog882(15) || !Elapsed882(S882::mf_Event09Stamp(Self()), 20.0f) || Prog882(5)) return;
    LevelEvent_Say(c, 210301, 4, 0.1f);
    Active882(9, 0);
    SetProg882(5, 1);
}

void LevelEvent_64000882_fn_UpdateEvent10(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    OBJ_tdst_GameObject *c = C882();
    // While event 9 is the latest of the pair this returns with the active bit still on, so a
    // later set of event 10 can start the 20 seconds again.
    if (!c || !Prog882(6) || !Elapsed882(S882::mf_Event10Stamp(Self()), 20.0f)) return;
    LevelEvent_Say(c, 210301, 2, 0.1f);
    Active882(10, 0);
}

void LevelEvent_64000882_fn_UpdateEvent13(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    if (!C882() || !Elapsed882(S882::mf_Event13Stamp(Self()), 15.0f)) return;
    // The wait ends either way; the narrator's line is only left out when trigger 5 has already
    // fired.
    if (!Trig882(5)) LevelEvent_Say(Camera882(), 210401, 8, 0.1f);
    Active882(13, 0);
}

void LevelEvent_64000882_fn_UpdateEvent21(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    if (!Elapsed882(S882::mf_StepStamp(Self()), 30.0f) || Trig882(12)) return;
    LevelEvent_Say(C882(), 210401, 30, 0.1f);
    Active882(21, 0);
}

void LevelEvent_64000882_fn_UpdateEvent24(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    if (!Elapsed882(S882::mf_Event24Stamp(Self()), 3.0f) || Prog882(18) || Trig882(20)) return;
    LevelEvent_Say(C882(), 210102, 7, 0.1f);
    SetProg882(18, 1);
    Active882(24, 0);
}

// Runs only while event 27 is set, as its table row asks, and waits for the hero to enter the
// action.
void LevelEvent_64000882_fn_UpdateEvent27(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    if (Prog882(20) || !HeroInAction382Or383()) return;
    // If a voice is playing at that moment the reply is lost, because progress 20 and the active
    // bit are settled below in both cases. That also closes the remarks of event 28, which tests
    // the same progress bit.
    if (AI_EvalFunc_SNDVoiceIdle_C()) {
        LevelEvent_Say(C882(), 210001, 2, 0.1f);
        LevelEvent_Say(H882(), 210001, 3, 2.5f);
    }
    SetProg882(20, 1);
    Active882(27, 0);
}

// Timed steps of the state word.

void LevelEvent_64000882_fn_UpdateState03(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    TimedInteraction882(3, 2.0f, 4, -1, 0.0f);
}

void LevelEvent_64000882_fn_UpdateState05(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    TimedInteraction882(5, 3.5f, 6, -1, 0.0f);
}

void LevelEvent_64000882_fn_UpdateState07(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    TimedInteraction882(7, 4.0f, 8, 26, 4.5f);
}

void LevelEvent_64000882_fn_UpdateState09(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    TimedInteraction882(9, 2.0f, 10, 5, 3.0f);
}

void LevelEvent_64000882_fn_UpdateState13(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    OBJ_tdst_GameObject *c = C882();
    if (!c || !Elapsed882(S882::mf_Trigger13Stamp(Self()), 5.0f)) return;
    // The remark is skipped when a voice is playing, and the step still ends below, so it is not
    // tried again until trigger 13 fires once more.
    if (AI_EvalFunc_SNDVoiceIdle_C()) LevelEvent_Say(c, 210102, HeroHealth882() < k882HurtHealth ? 5 : 6, 0.1f);
    Step882(13, 0);
}

// Second half of trigger 15: gives the companion state word 1 again after the 8 seconds and ends
// the step, so it happens once per start.
void LevelEvent_64000882_fn_UpdateState15(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    OBJ_tdst_GameObject *c = C882();
    if (!c || !Elapsed882(S882::mf_Trigger15Stamp(Self()), 8.0f)) return;
    Talise_fn_SetStateWord(c, 1);
    Step882(15, 0);
}

// Saved state.

void LevelEvent_64000882_fn_SaveState(OBJ_tdst_GameObject *object) {
    LevelEvent_SaveState(LevelEvent_64000882_Member, object);
}

namespace {

// Whether the selected record holds what a save of this scene can write: no
// trigger past the last, timers that are numbers.
bool SavedStateSound882() {
    const uint32_t triggers = uint32_t(AI_EvalFunc_FACTOffsetIntGet_C(k882TriggerOffset));
    // Bits 0 to 29 are allowed. A word with only bit 29 set shifts down to 0 and passes, while one
    // with bit 30 set gives 1 and the whole record is refused.
    if (triggers >> k882Triggers) return false;
    for (int32_t offset = k882FirstTimerOffset; offset <= k882LastTimerOffset; ++offset)
        if (!std::isfinite(AI_EvalFunc_FACTOffsetFloatGet_C(offset))) return false;
    return true;
}

} // namespace

void LevelEvent_64000882_fn_LoadState(OBJ_tdst_GameObject *object) {
    S882::Procedure scope(object);
    const int32_t key = S882::mi_OwnerKey(Self());
    // An object without an owner key, or one with no record under it, keeps its present state. The
    // find also selects the record, so it has to come before the check below reads any offset.
    if (key == IO_C_OwnerKeyNotSet || !AI_EvalFunc_FACTFind_C(key)) return;
    // The check runs before the restore so that a refused record leaves no word half changed: the
    // refusal is logged and the scene goes on with the state it has.
    if (!SavedStateSound882()) {
        LOG_Printf("AI: LevelEvent_64000882 refused the saved state of key %08X\n", uint32_t(key));
        return;
    }
    LevelEvent_RestoreState(LevelEvent_64000882_Member, object);
}

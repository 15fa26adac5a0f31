/*
 * Runs the story script of one level: it has the companion and the hero speak, and it sends her to
 * places, to objects and back to him. Shared level-event code is driven by the tables in the
 * member record; set and reset changes arrive through one dispatcher and triggers through another.
 * A procedure either acts at once or notes the time and turns on an active or state bit, which a
 * per-frame procedure polls until its wait and conditions are met. Latch, trigger and progress
 * bits record what has already happened and so decide which steps may still run. Helpers that read
 * Self() take no object, so their callers open a Procedure scope on it first.
 */
#include "logic/story/LevelEvent_64000748.h"

#include <iterator>

#include "LevelEvent_64000748Layout.h"
#include "VantorLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/combat/ActorManager.h"
#include "logic/companion/Talise.h"
#include "logic/objects/IOListManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/Global.h"
#include "logic/story/StoryScripts.h"
#include "sdk/MATHs/MATHvector.h"

namespace {

using S748 = SlotsLevelEvent_64000748;
using L748 = LevelEvent_64000748Layout;

// A bit of the progress word. Bit 21 of the latch word is a different thing: it belongs to event
// 21 and is also set by trigger 20.
constexpr int32_t k748Resume = 21;
// The message of events 12 and 20.
constexpr int32_t k748MessageId = 206;
// Event 20's watch of the hero's state: 1071 to 1073 within, 1070 and 1074 neither.
constexpr int32_t k748WithinLow = 1071, k748WithinHigh = 1073, k748OutsideLow = 1070, k748OutsideHigh = 1074;

// The slot holds a reference, so the pointer is resolved afresh on each call instead of being kept
// between frames.
OBJ_tdst_GameObject *C748() { return AIModel_ResolveRef(S748::mo_Companion(Self())); }
OBJ_tdst_GameObject *H748() { return AIModel_ResolveRef(S748::mo_Hero(Self())); }
OBJ_tdst_GameObject *Camera748() { return LevelEvent_Object(LevelEvent_Object_Camera); }
// Takes the absolute slot number, not an index into the array: the base is subtracted here, so
// Place748(23) reads slot 23. A number below ao_Places would index before the array.
uint32_t Place748(int32_t slot) { return S748::ao_Places(Self(), slot - L748::ao_Places); }

// The test functions answer through a pointer. The result starts at 0, so a test that writes
// nothing counts as off.
bool Test748(LevelFlags_tdpfn_Test test, OBJ_tdst_GameObject *object, int32_t n) {
    int32_t on = 0;
    test(object, &on, n);
    return on != 0;
}
// Asks for a trigger's bit. A trigger without a procedure can still matter through it, as trigger
// 16 does for event 4 and for the reset of event 36.
bool Trig748(OBJ_tdst_GameObject *object, int32_t n) { return Test748(fno_TestStateBit64, object, n); }
// Asks whether event n has been set before, while IsSet748 asks whether it is set now. Conditions
// such as "until event 39" need the latch, because the set bit goes off again on a reset.
bool Latch748(OBJ_tdst_GameObject *object, int32_t n) { return Test748(fni_TestStateBit64, object, n); }
// Progress bits are this script's own notes, and their numbers need not match an event: bits 10
// and 11, for example, are two steps of event 16. Check every use of a number before taking it for
// something new.
bool Prog748(OBJ_tdst_GameObject *object, int32_t n) { return Test748(fni_TestStateBit64B, object, n); }
bool IsSet748(OBJ_tdst_GameObject *object, int32_t n) { return Test748(fni_TestStateBit64D, object, n); }
// The letters of setters and testers do not pair up: what fn_SetStateBit64A writes is read by
// fni_TestStateBit64B, and the active word goes with setter B and tester C.
void Progress748(OBJ_tdst_GameObject *object, int32_t n, bool on) { fn_SetStateBit64A(object, n, on ? 1 : 0); }
void Active748(OBJ_tdst_GameObject *object, int32_t n, bool on) { fn_SetStateBit64B(object, n, on ? 1 : 0); }
// State bits lie in the low word: the procedures write it directly.
void State748(int32_t n, bool on) {
    // Only n from 0 to 31 fits this word; the states in use run from 1 to 19. The per-frame rows
    // that name mi_StateLow poll the same word.
    int32_t &word = S748::mi_StateLow(Self());
    word = on ? int32_t(uint32_t(word) | LevelFlags_Mask(n)) : int32_t(uint32_t(word) & ~LevelFlags_Mask(n));
}

void Say748(OBJ_tdst_GameObject *speaker, int32_t bank, int32_t line, float delay) {
    LevelEvent_Say(speaker, bank, line, delay);
}
// The object registered under the key with the object registry, or 0.
uint32_t Keyed748(int32_t key) {
    // Stays 0 when there is no registry or the key gives nothing.
    uint32_t value = 0;
    if (OBJ_tdst_GameObject *registry = LevelEvent_Object(LevelEvent_Object_Registry))
        IOListManager::fni_GetKeyedValue(registry, &value, key);
    // A reference that no longer resolves is turned into 0 as well, so callers need a single
    // check. Many of them return on 0 before they set their progress bit or clear their active
    // bit, which leaves the step open for another try.
    return AIModel_ResolveRef(value) ? value : 0;
}
// Drops her earlier orders first, so the walk replaces them. Code that wants to keep what was
// ordered before calls Talise_fn_OrderWalkTo directly, as triggers 7 and 12 and state 5 do.
void Walk748(uint32_t target) {
    OBJ_tdst_GameObject *c = C748();
    Talise_fn_ClearOrders(c);
    Talise_fn_OrderWalkTo(c, target);
}
// Clears her orders too, so anything that should follow the teleport has to be ordered after this
// call and without another clear.
void Teleport748(uint32_t target) {
    OBJ_tdst_GameObject *c = C748();
    Talise_fn_ClearOrders(c);
    Talise_fn_OrderTeleportTo(c, target);
}
void RunToHero748() {
    OBJ_tdst_GameObject *c = C748();
    Talise_fn_ClearOrders(c);
    Talise_fn_OrderRunToMainActor(c);
}
// The clearing variant of an interaction request. Events 14, 16, 20 and 32 call
// Talise_fn_RequestInteraction themselves and leave her orders alone.
void Interact748(uint32_t target) {
    OBJ_tdst_GameObject *c = C748();
    Talise_fn_ClearOrders(c);
    Talise_fn_RequestInteraction(c, target);
}
// Without a hero the speed is zero. The callers compare strictly with 0, so a missing hero and one
// standing still both take the branch for "not moving that way".
MATH_tdst_Vector HeroSpeed748() {
    MATH_tdst_Vector speed{};
    if (OBJ_tdst_GameObject *hero = H748()) AI_EvalFunc_DYNSpeedGet_C(hero, &speed);
    return speed;
}
float Now748() { return AI_EvalFunc_TIMEGet_C(); }
// True once the given seconds have passed since the stamp: a wait of 5 seconds begun at time 20
// ends at about 25. The stamp is not changed, so one stamp can time several steps, such as the 3
// and 10 seconds of state 19.
bool After748(float stamp, float seconds) { return AI_EvalFunc_TIMEElapsed_C(stamp, seconds) != 0; }
void Message748(uint32_t receiver, OBJ_tdst_GameObject *object) {
    LevelEvent_Notify(AIModel_ResolveRef(receiver), object, k748MessageId);
}

} // namespace

// Set, every-set and reset procedures.

void LevelEvent_64000748_fn_OnSetEvent00(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    Walk748(Place748(23));
}

void LevelEvent_64000748_fn_OnSetEvent01(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    // Bit 9 of the actor manager lets level event 640007F2 take its messages.
    if (OBJ_tdst_GameObject *manager = LevelEvent_Object(LevelEvent_Object_ActorManager))
        EnemyBase_fn_SetFlagBit(manager, 9, 0);
    Say748(H748(), 250102, 0, 0.1f);
    Walk748(Place748(22));
    // Events 1 and 39 and triggers 3 and 4 put this second word to 0; events 21 and 35 and trigger
    // 5 put it to 1. The word behind Talise_fn_SetStateWord is separate and is switched by other
    // events.
    Talise_fn_SetStateWord2(C748(), 0);
}

void LevelEvent_64000748_fn_OnSetEvent02(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    Say748(H748(), 250105, 2, 0.1f);
}

void LevelEvent_64000748_fn_OnSetEvent03(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    Walk748(Place748(36));
}

void LevelEvent_64000748_fn_OnSetEvent04(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    // Trigger 16 runs no procedure of its own; its bit alone decides whether this line is heard.
    if (Trig748(object, 16)) Say748(C748(), 250103, 1, 0.1f);
}

// Event 5's first set has no effect: it only reads trigger bit 16.
void LevelEvent_64000748_fn_OnSetEvent05(OBJ_tdst_GameObject *) {}

void LevelEvent_64000748_fn_OnEverySetEvent05(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    // Called on each set, but progress 5 lets the exchange play once. A set that comes before
    // event 4 has been latched does nothing and uses nothing up, so a later set can still play it;
    // trigger 20 closes the chance for good.
    if (Trig748(object, 20) || Prog748(object, 5) || !Latch748(object, 4)) return;
    Say748(C748(), 250103, 2, 1.0f);
    Say748(H748(), 250103, 3, 0.1f);
    Progress748(object, 5, true);
}

void LevelEvent_64000748_fn_OnSetEvent06(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    Say748(C748(), 250104, 0, 0.1f);
}

void LevelEvent_64000748_fn_OnResetEvent06(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    // Has an effect only after trigger 3 and before event 21 is latched. Progress 16 holds it back
    // while event 16's interaction is under way, so that she is not sent elsewhere; trigger 5
    // clears that bit again.
    if (!Trig748(object, 3) || Prog748(object, 16) || Latch748(object, 21)) return;
    const bool t4 = Trig748(object, 4), t5 = Trig748(object, 5);
    // Between triggers 4 and 5 she is left with the orders she has.
    if (t4 && !t5) return;
    // Heading one way she follows the hero only after trigger 5; the other way only before it.
    const bool follow = -HeroSpeed748().y > 0.0f ? !t5 : t5;
    // With a y speed of -2 she runs to the hero before trigger 5 and walks to place 25 after it.
    // With +2 it is the reverse: place 25 before, the hero after. A y speed of 0 counts as the
    // second direction.
    if (follow)
        RunToHero748();
    else
        Walk748(Place748(25));
}

void LevelEvent_64000748_fn_OnResetEvent07(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    // Once event 1 has been latched, leaving event 7 no longer moves her.
    if (Latch748(object, 1)) return;
    // Only a positive x speed sends her on to place 47; moving back or standing still brings her
    // to the hero.
    if (HeroSpeed748().x > 0.0f)
        Walk748(Place748(47));
    else
        RunToHero748();
}

void LevelEvent_64000748_fn_OnSetEvent08(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    Say748(C748(), 250302, 0, 3.0f);
    Walk748(Place748(46));
}

void LevelEvent_64000748_fn_OnSetEvent09(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    Say748(C748(), 250302, 3, 0.1f);
    // This stamp is shared by events 9, 11 and 19 and triggers 1, 3, 4, 6, 7, 9 and 19. Starting
    // any of them moves the starting point of every wait still running on it, so a new timed step
    // must be checked against all of these.
    S748::mf_Stamp(Self()) = Now748();
    Active748(object, 9, true);
}

void LevelEvent_64000748_fn_OnSetEvent11(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    Say748(C748(), 250302, 8, 0.1f);
    S748::mf_Stamp(Self()) = Now748();
    Active748(object, 11, true);
}

void LevelEvent_64000748_fn_OnSetEvent12(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    // Trigger 9 has to come first. The line is spoken before the lookup, while the interaction and
    // the message both depend on object 2508 being registered.
    if (!Trig748(object, 9)) return;
    Say748(C748(), 250302, 10, 0.5f);
    const uint32_t keyed = Keyed748(2508);
    if (!keyed) return;
    Interact748(keyed);
    Message748(S748::mo_Event12Receiver(Self()), object);
}

void LevelEvent_64000748_fn_OnEverySetEvent14(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    // Progress 9 is set only after the request has been made. A set that finds no object 2513
    // therefore leaves the whole step, lines included, to the next set.
    if (!Trig748(object, 10) || Prog748(object, 9)) return;
    Say748(H748(), 250302, 13, 0.1f);
    Say748(H748(), 250302, 14, 3.5f);
    const uint32_t keyed = Keyed748(2513);
    if (!keyed) return;
    Talise_fn_RequestInteraction(C748(), keyed);
    Active748(object, 14, false);
    Progress748(object, 9, true);
}

// Starts only with the companion within 5 m of the hero and 1 m of his height.
void LevelEvent_64000748_fn_OnEverySetEvent16(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    // The window lies between triggers 3 and 5, and progress 16 keeps later sets from starting the
    // step again.
    if (!Trig748(object, 3) || Trig748(object, 5) || Prog748(object, 16)) return;
    OBJ_tdst_GameObject *c = C748(), *h = H748();
    if (!c || !h) return;
    MATH_tdst_Vector her{}, him{};
    AI_EvalFunc_OBJPosGet_C(c, &her);
    AI_EvalFunc_OBJPosGet_C(h, &him);
    const MATH_tdst_Vector between{her.x - him.x, her.y - him.y, her.z - him.z};
    // Both limits are strict. An offset of (3, 3, 0.5) is about 4.3 long and passes; (3, 4, 0) is
    // exactly 5 long and fails, as does any height difference of 1 or more. A set that fails
    // changes nothing, so the next one measures again.
    if (!(between.z < 1.0f && between.z > -1.0f) || !(Vec3_Length(&between) < 5.0f)) return;
    S748::mf_Event16Time(Self()) = Now748();
    // The active bit hands the rest to UpdateEvent16. Progress 16 also silences the resets of
    // events 6 and 37, which would otherwise replace her orders while the interaction is pending.
    Active748(object, 16, true);
    Progress748(object, 16, true);
}

void LevelEvent_64000748_fn_OnSetEvent17(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    Teleport748(Place748(24));
}

void LevelEvent_64000748_fn_OnEverySetEvent17(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    // Has the same window as event 16, but its own progress bit 22, so the two steps do not block
    // each other.
    if (!Trig748(object, 3) || Trig748(object, 5) || Prog748(object, 22)) return;
    Say748(H748(), 250105, 2, 1.5f);
    Progress748(object, 22, true);
}

void LevelEvent_64000748_fn_OnEverySetEvent18(OBJ_tdst_GameObject *object) { Progress748(object, 14, true); }

void LevelEvent_64000748_fn_OnSetEvent19(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    Active748(object, 19, true);
    // UpdateEvent19 counts its two seconds from here.
    S748::mf_Stamp(Self()) = Now748();
}

void LevelEvent_64000748_fn_OnSetEvent20(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    Active748(object, 20, true);
    // Zero means that message 206 has not been sent. The watch sends only while this is zero and
    // the follow-up waits until it is not, so both rely on this reset.
    S748::mf_Event20Time(Self()) = 0.0f;
}

void LevelEvent_64000748_fn_OnSetEvent21(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    Talise_fn_SetStateWord2(C748(), 1);
}

void LevelEvent_64000748_fn_OnResetEvent22(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    // Open from trigger 5 until event 21 is latched. Trigger 20 sets that latch as well, so its
    // teleport also ends this steering.
    if (!Trig748(object, 5) || Latch748(object, 21)) return;
    // A negative y speed sends her to place 34; a positive or zero one brings her to the hero.
    if (-HeroSpeed748().y > 0.0f)
        Walk748(Place748(34));
    else
        RunToHero748();
}

void LevelEvent_64000748_fn_OnResetEvent23(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    if (!Trig748(object, 5) || Latch748(object, 39)) return;
    const bool ahead = HeroSpeed748().x > 0.0f;
    if (ahead)
        Walk748(Place748(32));
    else
        RunToHero748();
    // Written in both directions: leaving with a positive x speed records that she was sent ahead,
    // and leaving the other way cancels it. Trigger 20 reads the bit to decide whether a second
    // teleport is needed.
    Progress748(object, 23, ahead);
}

// Once event 21 was set and until event 39 is, she runs back to the hero.
void LevelEvent_64000748_fn_OnEverySetEvent27(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    if (Latch748(object, 39) || !Latch748(object, 21)) return;
    RunToHero748();
    // She is on her way to the hero again, so the note that she was sent ahead is withdrawn and
    // trigger 20 has no reason to teleport her once more.
    Progress748(object, 23, false);
}

void LevelEvent_64000748_fn_OnSetEvent29(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    RunToHero748();
}

void LevelEvent_64000748_fn_OnSetEvent30(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    // Starts the half second after which UpdateEvent30 sends her to place 39. It uses the second
    // stamp, which triggers 5, 8 and 10 write too.
    S748::mf_SecondStamp(Self()) = Now748();
    Active748(object, 30, true);
    Talise_fn_SetStateWord(C748(), 0);
    Say748(H748(), 260101, 0, 2.5f);
}

void LevelEvent_64000748_fn_OnSetEvent31(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    Say748(C748(), 260101, 1, 0.1f);
    Talise_fn_SetStateWord(C748(), 0);
}

void LevelEvent_64000748_fn_OnEverySetEvent32(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    // Done on every set, even after the interaction below has been requested.
    Talise_fn_SetStateWord(C748(), 0);
    if (Prog748(object, 18)) return;
    const uint32_t keyed = Keyed748(2519);
    if (!keyed) return;
    Talise_fn_RequestInteraction(C748(), keyed);
    // Besides preventing a second request, this bit marks the stretch in which a save has to
    // record a resume: from here until trigger 19 has run.
    Progress748(object, 18, true);
}

void LevelEvent_64000748_fn_OnSetEvent33(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    Walk748(Place748(39));
}

void LevelEvent_64000748_fn_OnSetEvent34(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    Talise_fn_SetStateWord(C748(), 1);
}

// The camera's line once a game (global-state bit 15); her word 401 on every first set.
void LevelEvent_64000748_fn_OnSetEvent35(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    OBJ_tdst_GameObject *global = LevelEvent_Object(LevelEvent_Object_Global);
    // Without the global object this stays 0, so the line is spoken and nothing is recorded.
    int32_t said = 0;
    if (global) Global::fni_TestGlobalStateBit(global, &said, 15);
    if (!said) {
        Say748(Camera748(), 250103, 0, 2.0f);
        if (global) Global::fn_SetGlobalStateBit(global, 15, 1);
    }
    Talise_fn_SetStateWord2(C748(), 1);
}

void LevelEvent_64000748_fn_OnResetEvent36(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    if (Trig748(object, 16)) return;
    // Until trigger 16 the timer runs only if the hero left with a negative x speed: -1 starts it,
    // while 0 or 2 stops it.
    Talise_fn_SetTimerRunning(C748(), -HeroSpeed748().x > 0.0f ? 1 : 0);
}

void LevelEvent_64000748_fn_OnResetEvent37(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    // Narrower than event 6's reset: either of triggers 4 and 5 is enough to end it, so it works
    // only in the stretch after trigger 3 and before both.
    if (!Trig748(object, 3) || Prog748(object, 16) || Latch748(object, 21) || Trig748(object, 4) || Trig748(object, 5))
        return;
    if (HeroSpeed748().y > 0.0f)
        RunToHero748();
    else
        Walk748(Place748(44));
}

void LevelEvent_64000748_fn_OnResetEvent38(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    // Event 8 sends her on to place 46, and from then on leaving event 38 must not call her back.
    if (Latch748(object, 8)) return;
    if (HeroSpeed748().y > 0.0f)
        RunToHero748();
    else
        Walk748(Place748(45));
}

void LevelEvent_64000748_fn_OnSetEvent39(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    // The latch of event 39 also shuts off the reset of event 23 and the every-set procedure that
    // events 27 and 40 share, so those no longer pull her away from this place.
    Walk748(Place748(45));
    Talise_fn_SetStateWord(C748(), 0);
    Talise_fn_SetStateWord2(C748(), 0);
}

void LevelEvent_64000748_fn_OnEverySetEvent40(OBJ_tdst_GameObject *object) {
    LevelEvent_64000748_fn_OnEverySetEvent27(object);
}

namespace {

// The columns are the event number, then the procedures for its first set, for every set and for
// its reset; a null does nothing. Events 5 and 17 have both a first-set and an every-set
// procedure. An event without a row can still count through its bits: event 10 has none, yet its
// latch decides whether state 8 speaks.
constexpr LevelEvent_tdst_Event k748Events[] = {
    {0, LevelEvent_64000748_fn_OnSetEvent00, nullptr, nullptr},
    {1, LevelEvent_64000748_fn_OnSetEvent01, nullptr, nullptr},
    {2, LevelEvent_64000748_fn_OnSetEvent02, nullptr, nullptr},
    {3, LevelEvent_64000748_fn_OnSetEvent03, nullptr, nullptr},
    {4, LevelEvent_64000748_fn_OnSetEvent04, nullptr, nullptr},
    {5, LevelEvent_64000748_fn_OnSetEvent05, LevelEvent_64000748_fn_OnEverySetEvent05, nullptr},
    {6, LevelEvent_64000748_fn_OnSetEvent06, nullptr, LevelEvent_64000748_fn_OnResetEvent06},
    {7, nullptr, nullptr, LevelEvent_64000748_fn_OnResetEvent07},
    {8, LevelEvent_64000748_fn_OnSetEvent08, nullptr, nullptr},
    {9, LevelEvent_64000748_fn_OnSetEvent09, nullptr, nullptr},
    {11, LevelEvent_64000748_fn_OnSetEvent11, nullptr, nullptr},
    {12, LevelEvent_64000748_fn_OnSetEvent12, nullptr, nullptr},
    {14, nullptr, LevelEvent_64000748_fn_OnEverySetEvent14, nullptr},
    {16, nullptr, LevelEvent_64000748_fn_OnEverySetEvent16, nullptr},
    {17, LevelEvent_64000748_fn_OnSetEvent17, LevelEvent_64000748_fn_OnEverySetEvent17, nullptr},
    {18, nullptr, LevelEvent_64000748_fn_OnEverySetEvent18, nullptr},
    {19, LevelEvent_64000748_fn_OnSetEvent19, nullptr, nullptr},
    {20, LevelEvent_64000748_fn_OnSetEvent20, nullptr, nullptr},
    {21, LevelEvent_64000748_fn_OnSetEvent21, nullptr, nullptr},
    {22, nullptr, nullptr, LevelEvent_64000748_fn_OnResetEvent22},
    {23, nullptr, nullptr, LevelEvent_64000748_fn_OnResetEvent23},
    {27, nullptr, LevelEvent_64000748_fn_OnEverySetEvent27, nullptr},
    {29, LevelEvent_64000748_fn_OnSetEvent29, nullptr, nullptr},
    {30, LevelEvent_64000748_fn_OnSetEvent30, nullptr, nullptr},
    {31, LevelEvent_64000748_fn_OnSetEvent31, nullptr, nullptr},
    {32, nullptr, LevelEvent_64000748_fn_OnEverySetEvent32, nullptr},
    {33, LevelEvent_64000748_fn_OnSetEvent33, nullptr, nullptr},
    {34, LevelEvent_64000748_fn_OnSetEvent34, nullptr, nullptr},
    {35, LevelEvent_64000748_fn_OnSetEvent35, nullptr, nullptr},
    {36, nullptr, nullptr, LevelEvent_64000748_fn_OnResetEvent36},
    {37, nullptr, nullptr, LevelEvent_64000748_fn_OnResetEvent37},
    {38, nullptr, nullptr, LevelEvent_64000748_fn_OnResetEvent38},
    {39, LevelEvent_64000748_fn_OnSetEvent39, nullptr, nullptr},
    {40, nullptr, LevelEvent_64000748_fn_OnEverySetEvent40, nullptr},
};
// The active bits' procedures (event 20's watch only while its set bit is
// on, its follow-up in any case), then the timed procedures of the state
// bits (slot 8).
constexpr LevelEvent_tdst_PerFrame k748PerFrame[] = {
    {9, LevelEvent_64000748_fn_UpdateEvent09, false},
    {11, LevelEvent_64000748_fn_UpdateEvent11, false},
    {16, LevelEvent_64000748_fn_UpdateEvent16, false},
    {19, LevelEvent_64000748_fn_UpdateEvent19, false},
    {20, LevelEvent_64000748_fn_UpdateEvent20, true},
    {20, LevelEvent_64000748_fn_UpdateEvent20Follow, false},
    {30, LevelEvent_64000748_fn_UpdateEvent30, false},
    {1, LevelEvent_64000748_fn_UpdateState01, false, L748::mi_StateLow},
    {3, LevelEvent_64000748_fn_UpdateState03, false, L748::mi_StateLow},
    {4, LevelEvent_64000748_fn_UpdateState04, false, L748::mi_StateLow},
    {5, LevelEvent_64000748_fn_UpdateState05, false, L748::mi_StateLow},
    {6, LevelEvent_64000748_fn_UpdateState06, false, L748::mi_StateLow},
    {7, LevelEvent_64000748_fn_UpdateState07, false, L748::mi_StateLow},
    {8, LevelEvent_64000748_fn_UpdateState08, false, L748::mi_StateLow},
    {9, LevelEvent_64000748_fn_UpdateState09, false, L748::mi_StateLow},
    {10, LevelEvent_64000748_fn_UpdateState10, false, L748::mi_StateLow},
    {14, LevelEvent_64000748_fn_UpdateState14, false, L748::mi_StateLow},
    {19, LevelEvent_64000748_fn_UpdateState19, false, L748::mi_StateLow},
};
// Each pair is the low and high half of one 64-bit set of flags. Events run past 31, so their bits
// spill into the high half: event 39 is bit 39 - 32 = 7 there.
constexpr LevelEvent_tdst_Pair k748Pairs[] = {
    {L748::mi_SetLow, L748::mi_SetHigh},         {L748::mi_LatchLow, L748::mi_LatchHigh},
    {L748::mi_TriggerLow, L748::mi_TriggerHigh}, {L748::mi_ActiveLow, L748::mi_ActiveHigh},
    {L748::mi_StateLow, L748::mi_StateHigh},     {L748::mi_ProgressLow, L748::mi_ProgressHigh}};
// The own entry keeps the low words, the store's the high ones.
constexpr LevelEvent_tdst_SaveRow k748SaveRows[] = {
    {0, L748::mi_LatchLow, LevelEvent_Save_Int},    {1, L748::mi_ActiveLow, LevelEvent_Save_Int},
    {2, L748::mi_StateLow, LevelEvent_Save_Int},    {3, L748::mi_TriggerLow, LevelEvent_Save_Int},
    {4, L748::mi_ProgressLow, LevelEvent_Save_Int}, {5, L748::mf_Stamp, LevelEvent_Save_Timer},
    {6, L748::mf_SecondStamp, LevelEvent_Save_Timer}};
// Rows 0 to 4 hold the high halves of the same rows in the list above, so a flag word added to one
// list needs its partner in the other. Rows 5 and 6 are two further timers. The words of currently
// set events are in neither list.
constexpr LevelEvent_tdst_SaveRow k748StoreRows[] = {
    {0, L748::mi_LatchHigh, LevelEvent_Save_Int},    {1, L748::mi_ActiveHigh, LevelEvent_Save_Int},
    {2, L748::mi_StateHigh, LevelEvent_Save_Int},    {3, L748::mi_TriggerHigh, LevelEvent_Save_Int},
    {4, L748::mi_ProgressHigh, LevelEvent_Save_Int}, {5, L748::mf_Event16Time, LevelEvent_Save_Timer},
    {6, L748::mf_Event20Time, LevelEvent_Save_Timer}};
constexpr int32_t k748Reserved[] = {21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35,
                                    36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50};
constexpr LevelEvent_tdeStep k748Steps[] = {LevelEvent_Step_Actors,     LevelEvent_Step_Watcher,
                                            LevelEvent_Step_Listener,   LevelEvent_Step_GlobalFlag,
                                            LevelEvent_Step_Store,      LevelEvent_Step_Restore};

} // namespace

// Designated initialisers have to keep the order in which the struct declares its fields, so a new
// entry goes in its declared position. The set count of 45 is larger than the last event row, 40,
// and the trigger count of 25 is larger than the dispatcher's 21 entries; the surplus numbers have
// bits but no procedure.
const LevelEvent_tdst_Member LevelEvent_64000748_Member = {
    .psz_Name = "LevelEvent_64000748",
    .st_Layout = S748::Info(),
    .ul_MessageKey = LevelEvent_64000748_C_MessageKey,
    .ul_DispatchKey = LevelEvent_64000748_C_DispatchKey,
    .ul_DeactivateKey = LevelEvent_64000748_C_DeactivateKey,
    .ul_DefaultKey = LevelEvent_64000748_C_DefaultKey,
    .ul_ActivateKey = LevelEvent_64000748_C_ActivateKey,
    .ul_SaveKey = LevelEvent_64000748_C_SaveKey,
    .i_Base = 2500,
    .i_SetCount = 45,
    .i_TriggerCount = 25,
    .st_SetWord = {L748::mi_SetLow, fn_SetStateBit64C},
    .st_LatchWord = {L748::mi_LatchLow, fn_SetStateBit64E},
    .st_TriggerWord = {L748::mi_TriggerLow, fn_SetStateBit64D},
    .st_ActiveWord = {L748::mi_ActiveLow, fn_SetStateBit64B, fni_TestStateBit64C},
    .pfn_LatchTest = fni_TestStateBit64,
    .i_HeroSlot = L748::mo_Hero,
    .i_CompanionSlot = L748::mo_Companion,
    .st_SaveMap = LevelEvent_Map(L748::mi_OwnerKey, k748SaveRows),
    .pi_Reserved = k748Reserved,
    .i_Reserved = int32_t(std::size(k748Reserved)),
    .pst_PerFrame = k748PerFrame,
    .i_PerFrame = int32_t(std::size(k748PerFrame)),
    .pe_Steps = k748Steps,
    .i_Steps = int32_t(std::size(k748Steps)),
    .i_StateNumber = 0,
    .pfn_SetEvent = LevelEvent_64000748_fn_DispatchSetEvent,
    .pfn_Trigger = LevelEvent_64000748_fn_DispatchTriggerEvent,
    .pfn_Save = LevelEvent_64000748_fn_SaveState,
    .pfn_Restore = LevelEvent_64000748_fn_LoadState,
    .b_RefreshCompanion = true,
    .i_PendingSlot = L748::mi_PendingResume,
    .pfn_Resume = LevelEvent_64000748_fn_ResumeAfterLoad,
    .pst_Pairs = k748Pairs,
    .i_Pairs = int32_t(std::size(k748Pairs)),
    .i_StoreSlot = L748::mo_Store,
    .pst_StoreRows = k748StoreRows,
    .i_StoreRows = int32_t(std::size(k748StoreRows)),
};

void LevelEvent_64000748_fn_DispatchSetEvent(OBJ_tdst_GameObject *object, int32_t n, int32_t on) {
    // Procedures reached from here open a scope of their own on the same object, so scopes nest.
    S748::Procedure scope(object);
    LevelEvent_RunSetEvent(LevelEvent_64000748_Member, object, n, on, k748Events, int32_t(std::size(k748Events)));
}

// Trigger procedures.

void LevelEvent_64000748_fn_OnTriggerEvent00(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    Say748(C748(), 250101, 0, 0.1f);
}

void LevelEvent_64000748_fn_OnTriggerEvent01(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    // The bit stands for an earlier run, so a repeat neither speaks again nor restarts the
    // 5.5-second wait.
    if (Trig748(object, 1)) return;
    Walk748(Place748(23));
    Say748(C748(), 250201, 1, 0.1f);
    Say748(H748(), 250201, 2, 0.1f);
    // Held at 0 only for the length of state 1; UpdateState01 puts it back to 1.
    Talise_fn_SetStateWord(C748(), 0);
    S748::mf_Stamp(Self()) = Now748();
    State748(1, true);
}

void LevelEvent_64000748_fn_OnTriggerEvent03(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    Talise_fn_SetStateWord2(C748(), 0);
    Say748(C748(), 250104, 1, 13.0f);
    Say748(H748(), 250104, 2, 1.0f);
    // The walk that belongs to this trigger is not ordered here: UpdateState03 sends her to place
    // 44 after 3.5 seconds.
    S748::mf_Stamp(Self()) = Now748();
    State748(3, true);
}

void LevelEvent_64000748_fn_OnTriggerEvent04(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    // A repeat must not restart state 4, which waits five seconds and then for event 18.
    if (Trig748(object, 4)) return;
    State748(4, true);
    S748::mf_Stamp(Self()) = Now748();
    Talise_fn_SetStateWord2(C748(), 0);
}

void LevelEvent_64000748_fn_OnTriggerEvent05(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    State748(5, true);
    // State 5 is timed by the second stamp, so triggers that write the first one do not disturb
    // its steps at 5 and 10 seconds.
    S748::mf_SecondStamp(Self()) = Now748();
    Talise_fn_SetStateWord2(C748(), 1);
    // Releases the hold that event 16 put on her. In practice this reopens the reset of event 6;
    // the reset of event 37 and event 16 itself stay closed because they also test trigger 5.
    Progress748(object, 16, false);
}

void LevelEvent_64000748_fn_OnTriggerEvent06(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    const uint32_t keyed = Keyed748(2506);
    // Nothing is started when the object is missing: no walk, no stamp and no state bit, so
    // UpdateState06 cannot send her on from a walk that never began.
    if (!keyed) return;
    Walk748(keyed);
    State748(6, true);
    S748::mf_Stamp(Self()) = Now748();
}

void LevelEvent_64000748_fn_OnTriggerEvent07(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    const uint32_t keyed = Keyed748(2506);
    if (!keyed) return;
    Teleport748(Place748(46));
    // Has to be the plain order after the teleport. Walk748 would clear her orders first and take
    // the teleport with them.
    Talise_fn_OrderWalkTo(C748(), keyed);
    State748(7, true);
    S748::mf_Stamp(Self()) = Now748();
}

void LevelEvent_64000748_fn_OnTriggerEvent08(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    const uint32_t keyed = Keyed748(2508);
    if (!keyed) return;
    Walk748(keyed);
    // State 8 counts fifteen seconds from here before the companion speaks, unless event 10 is
    // latched by then.
    S748::mf_SecondStamp(Self()) = Now748();
    State748(8, true);
}

void LevelEvent_64000748_fn_OnTriggerEvent09(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    S748::mf_Stamp(Self()) = Now748();
    State748(9, true);
}

void LevelEvent_64000748_fn_OnTriggerEvent10(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    Say748(C748(), 250302, 12, 0.1f);
    S748::mf_SecondStamp(Self()) = Now748();
    State748(10, true);
}

void LevelEvent_64000748_fn_OnTriggerEvent12(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    Say748(H748(), 250104, 4, 0.1f);
    // Adds the walk without clearing what she has been told before.
    if (const uint32_t keyed = Keyed748(2504)) Talise_fn_OrderWalkTo(C748(), keyed);
}

void LevelEvent_64000748_fn_OnTriggerEvent13(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    if (const uint32_t keyed = Keyed748(2511)) Walk748(keyed);
}

void LevelEvent_64000748_fn_OnTriggerEvent14(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    Say748(C748(), 250302, 5, 3.5f);
    Say748(C748(), 250302, 6, 15.0f);
    // The stamp is shared with event 20. Trigger 14's bit stops that event's watch, so the watch
    // does not write over this time; state 14 then counts its five seconds from it.
    S748::mf_Event20Time(Self()) = Now748();
    State748(14, true);
}

void LevelEvent_64000748_fn_OnTriggerEvent17(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    if (const uint32_t keyed = Keyed748(2508)) Walk748(keyed);
}

void LevelEvent_64000748_fn_OnTriggerEvent19(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    Walk748(Place748(40));
    // Times both steps of state 19: the walk on to place 41 after 3 seconds and the end after 10.
    S748::mf_Stamp(Self()) = Now748();
    OBJ_tdst_GameObject *c = C748(), *h = H748();
    Say748(c, 260101, 3, 3.0f);
    Say748(h, 260101, 4, 0.1f);
    Say748(c, 260101, 5, 0.1f);
    Say748(h, 260101, 6, 5.0f);
    Say748(c, 260101, 7, 0.1f);
    State748(19, true);
}

// After trigger 5 she is teleported once, and again only when event 23's
// reset sent her ahead meanwhile (progress 23).
void LevelEvent_64000748_fn_OnTriggerEvent20(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    // The first run finds latch 21 off and goes on. Later runs pass only with progress 23 on,
    // which means that she was sent ahead since the last teleport.
    if (Latch748(object, 21) && !Prog748(object, 23)) return;
    if (!Trig748(object, 5)) return;
    Teleport748(Place748(33));
    // Uses up the permission, so another teleport needs another reset of event 23 that sends her
    // ahead.
    Progress748(object, 23, false);
    // Sets event 21's latch by hand, so other procedures behave as if that event had happened: the
    // resets of events 6, 22 and 37 stop, and events 27 and 40 may call her back to the hero.
    fn_SetStateBit64E(object, 21, 1);
}

void LevelEvent_64000748_fn_DispatchTriggerEvent(OBJ_tdst_GameObject *object, int32_t n) {
    using Trigger = void (*)(OBJ_tdst_GameObject *);
    // Triggers 2, 11, 15, 16, 18 and 21 to 24 run nothing.
    static constexpr Trigger kTriggers[21] = {
        LevelEvent_64000748_fn_OnTriggerEvent00,
        LevelEvent_64000748_fn_OnTriggerEvent01,
        nullptr,
        LevelEvent_64000748_fn_OnTriggerEvent03,
        LevelEvent_64000748_fn_OnTriggerEvent04,
        LevelEvent_64000748_fn_OnTriggerEvent05,
        LevelEvent_64000748_fn_OnTriggerEvent06,
        LevelEvent_64000748_fn_OnTriggerEvent07,
        LevelEvent_64000748_fn_OnTriggerEvent08,
        LevelEvent_64000748_fn_OnTriggerEvent09,
        LevelEvent_64000748_fn_OnTriggerEvent10,
        nullptr,
        LevelEvent_64000748_fn_OnTriggerEvent12,
        LevelEvent_64000748_fn_OnTriggerEvent13,
        LevelEvent_64000748_fn_OnTriggerEvent14,
        nullptr,
        nullptr,
        LevelEvent_64000748_fn_OnTriggerEvent17,
        nullptr,
        LevelEvent_64000748_fn_OnTriggerEvent19,
        LevelEvent_64000748_fn_OnTriggerEvent20,
    };
    // The range is checked before the table is read, so numbers 21 to 24 and negative ones end
    // here, as do the null entries. A procedure for trigger 21 or above needs a longer array as
    // well as its entry.
    if (n < 0 || n >= int32_t(std::size(kTriggers)) || !kTriggers[n]) return;
    kTriggers[n](object);
}

// Per-frame procedures of the active bits.

void LevelEvent_64000748_fn_UpdateEvent09(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    // The line is a reminder: it is heard only if ten seconds go by before trigger 7. Clearing the
    // active bit afterwards keeps it from repeating each frame.
    if (!After748(S748::mf_Stamp(Self()), 10.0f) || Trig748(object, 7)) return;
    Say748(C748(), 250104, 4, 0.1f);
    Active748(object, 9, false);
}

void LevelEvent_64000748_fn_UpdateEvent11(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    // Works like event 9's reminder, with trigger 9 as the step that makes it needless.
    if (!After748(S748::mf_Stamp(Self()), 10.0f) || Trig748(object, 9)) return;
    Say748(C748(), 250302, 9, 0.1f);
    Active748(object, 11, false);
}

void LevelEvent_64000748_fn_UpdateEvent16(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    if (!After748(S748::mf_Event16Time(Self()), 0.0f)) return;
    // The line and the request have separate progress bits. If object 2512 is not registered yet,
    // later frames look for it again without repeating the line.
    if (!Prog748(object, 10)) {
        Say748(H748(), 250104, 3, 0.1f);
        Progress748(object, 10, true);
    }
    if (Prog748(object, 11)) return;
    const uint32_t keyed = Keyed748(2512);
    if (!keyed) return;
    Talise_fn_RequestInteraction(C748(), keyed);
    Progress748(object, 11, true);
    // Cleared only once the request has gone out, which is what keeps the search going until then.
    Active748(object, 16, false);
}

void LevelEvent_64000748_fn_UpdateEvent19(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    // Two seconds are not enough: event 14 must also be set at this moment. Its latch would not
    // do, since that stays on after she or he has left.
    if (!After748(S748::mf_Stamp(Self()), 2.0f) || !IsSet748(object, 14)) return;
    Say748(C748(), 250104, 0, 0.1f);
    Active748(object, 19, false);
}

// The hero's state leaves 1070-1074, enters 1071-1073 and leaves again:
// then message 206 goes once to the receiver and the follow-up starts.
void LevelEvent_64000748_fn_UpdateEvent20(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    AI_tdst_Instance *heroBlock = AI_InstanceOf(H748());
    // The state is read from the hero's own block, so the block must exist and have the expected
    // layout before the slot is touched.
    if (!heroBlock || !SlotsVantor::Fits(heroBlock)) return;
    const int32_t state = SlotsVantor::i_BehaviourState(heroBlock);
    // States 1070 and 1074 are neither outside nor within, so hovering at the border advances
    // nothing.
    const bool outside = state < k748OutsideLow || state > k748OutsideHigh;
    const bool within = state >= k748WithinLow && state <= k748WithinHigh;
    // The watch counts only after trigger 7 and before trigger 14.
    if (!Trig748(object, 7) || Trig748(object, 14)) return;
    const bool left = Prog748(object, 17), entered = Prog748(object, 20);
    // At most one step is taken per frame. For the states 1000, 1072, 1074 and 1080 in turn, 1000
    // sets progress 17, 1072 sets progress 20, 1074 changes nothing, and 1080 stamps the time and
    // sends the message.
    if (!left && outside) {
        Progress748(object, 17, true);
    } else if (left && !entered && within) {
        Progress748(object, 20, true);
    } else if (left && entered && outside && S748::mf_Event20Time(Self()) == 0.0f) {
        // A non-zero stamp makes the condition above fail from now on, which is why the message
        // goes out once; it also starts the follow-up.
        S748::mf_Event20Time(Self()) = Now748();
        Message748(S748::mo_Event20Receiver(Self()), object);
    }
}

void LevelEvent_64000748_fn_UpdateEvent20Follow(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    const float sent = S748::mf_Event20Time(Self());
    if (sent == 0.0f) return;
    // Two steps hang on one stamp: the hero's line after 2.5 seconds, kept single by progress 15,
    // and the interaction after 6.
    if (After748(sent, 2.5f) && !Prog748(object, 15)) {
        Say748(H748(), 250302, 2, 0.1f);
        Progress748(object, 15, true);
    }
    if (!After748(sent, 6.0f)) return;
    const uint32_t keyed = Keyed748(2506);
    if (!keyed) return;
    Talise_fn_RequestInteraction(C748(), keyed);
    // Reached only when object 2506 was found; until then each frame tries again. The watch is
    // tied to the same active bit, so this ends both.
    Active748(object, 20, false);
}

void LevelEvent_64000748_fn_UpdateEvent30(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    if (!After748(S748::mf_SecondStamp(Self()), 0.5f)) return;
    Walk748(Place748(39));
    Active748(object, 30, false);
}

// Timed procedures of the state bits: each waits for its time, and some for
// a bit, before it ends its state.

void LevelEvent_64000748_fn_UpdateState01(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    if (!After748(S748::mf_Stamp(Self()), 5.5f)) return;
    // The line is left out if event 35 has already been latched, but her state word is restored
    // either way.
    if (!Latch748(object, 35)) Say748(C748(), 250102, 1, 0.1f);
    Talise_fn_SetStateWord(C748(), 1);
    State748(1, false);
}

void LevelEvent_64000748_fn_UpdateState03(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    if (!After748(S748::mf_Stamp(Self()), 3.5f)) return;
    Walk748(Place748(44));
    State748(3, false);
}

void LevelEvent_64000748_fn_UpdateState04(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    // Five seconds alone do not end this state; it also waits until event 18 has been latched.
    if (!After748(S748::mf_Stamp(Self()), 5.0f) || Prog748(object, 1) || !Latch748(object, 18)) return;
    Progress748(object, 1, true);
    State748(4, false);
}

void LevelEvent_64000748_fn_UpdateState05(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    const float stamp = S748::mf_SecondStamp(Self());
    // Progress 2 is needed because the state stays on after this step: without it the camera's
    // line and the walk would be repeated every frame from the fifth second.
    if (After748(stamp, 5.0f) && !Prog748(object, 2)) {
        Say748(Camera748(), 250105, 0, 0.1f);
        Talise_fn_OrderWalkTo(C748(), Place748(25));
        Progress748(object, 2, true);
    }
    // Ends after ten seconds only if event 16 is set at that moment; otherwise the state stays on
    // and asks again each frame.
    if (After748(stamp, 10.0f) && IsSet748(object, 16)) State748(5, false);
}

void LevelEvent_64000748_fn_UpdateState06(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    if (!After748(S748::mf_Stamp(Self()), 5.0f) || Prog748(object, 3)) return;
    Walk748(Place748(37));
    Progress748(object, 3, true);
    State748(6, false);
}

void LevelEvent_64000748_fn_UpdateState07(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    if (!After748(S748::mf_Stamp(Self()), 6.0f)) return;
    Say748(C748(), 250302, 1, 0.1f);
    State748(7, false);
}

void LevelEvent_64000748_fn_UpdateState08(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    // If event 10 is latched before the fifteen seconds are over, the line is not spoken.
    if (!After748(S748::mf_SecondStamp(Self()), 15.0f) || Latch748(object, 10)) return;
    Say748(C748(), 250302, 7, 0.1f);
    State748(8, false);
}

void LevelEvent_64000748_fn_UpdateState09(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    if (After748(S748::mf_Stamp(Self()), 10.0f) && !Latch748(object, 12)) State748(9, false);
}

void LevelEvent_64000748_fn_UpdateState10(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    if (!After748(S748::mf_SecondStamp(Self()), 1.5f)) return;
    Walk748(Place748(43));
    State748(10, false);
}

void LevelEvent_64000748_fn_UpdateState14(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    if (!After748(S748::mf_Event20Time(Self()), 5.0f)) return;
    const uint32_t keyed = Keyed748(2508);
    // Once the five seconds are over the lookup is repeated each frame until object 2508 is
    // registered, because the state is cleared only after the request.
    if (!keyed) return;
    Interact748(keyed);
    State748(14, false);
}

void LevelEvent_64000748_fn_UpdateState19(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    const float stamp = S748::mf_Stamp(Self());
    // The state lasts until the tenth second, so progress 19 keeps the walk from being ordered
    // again on every frame after the third.
    if (After748(stamp, 3.0f) && !Prog748(object, 19)) {
        Walk748(Place748(41));
        Progress748(object, 19, true);
    }
    if (After748(stamp, 10.0f)) State748(19, false);
}

// Saved state and the resume after a reload.

// A pending resume is trigger 19's sequence not yet run once progress 18 is on.
void LevelEvent_64000748_fn_UpdateSaveFlags(OBJ_tdst_GameObject *object) {
    // Computed afresh each time, so an outdated flag is also cleared. With progress 18 on and
    // trigger 19 off it becomes 1; once trigger 19 has run it becomes 0.
    Progress748(object, k748Resume, Prog748(object, 18) && !Trig748(object, 19));
}

void LevelEvent_64000748_fn_ResumeAfterLoad(OBJ_tdst_GameObject *object) {
    S748::Procedure scope(object);
    if (!Prog748(object, k748Resume)) return;
    Teleport748(Place748(40));
    LevelEvent_64000748_fn_OnTriggerEvent19(object);
    // The procedure was called directly and not as a trigger, so its bit is set here. Without it
    // the next save would again find progress 18 on and trigger 19 off, and would record another
    // resume.
    fn_SetStateBit64D(object, 19, 1);
    // Ends the pending state, so a second call does nothing and the listener query answers 0.
    Progress748(object, k748Resume, false);
}

void LevelEvent_64000748_fn_bQueryListenerFlag(OBJ_tdst_GameObject *object, int32_t *out) {
    *out = Prog748(object, k748Resume) ? 1 : 0;
}

void LevelEvent_64000748_fn_SaveState(OBJ_tdst_GameObject *object) {
    // The flag procedure is handed over because the resume bit is part of the progress word being
    // saved, so it has to be brought up to date before that word is written.
    LevelEvent_SaveState(LevelEvent_64000748_Member, object, LevelEvent_64000748_fn_UpdateSaveFlags);
}

void LevelEvent_64000748_fn_LoadState(OBJ_tdst_GameObject *object) {
    LevelEvent_RestoreState(LevelEvent_64000748_Member, object);
}

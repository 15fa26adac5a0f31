/*
 * Scripts a stretch of a level in which the companion talks, walks, teleports and interacts as set
 * events and triggers arrive. The member table gives the shared LevelEvent code this level's
 * slots, flag setters and callbacks; set events then run through k5EBEvents, triggers through the
 * table in the trigger dispatcher, and timed work through k5EBPerFrame. Handlers cooperate through
 * flag words: trigger bits tell what has come in, and progress bits mostly tell what has been
 * done, so that the same step can be reached in more than one order without running twice.
 */
#include "logic/story/LevelEvent_640005EB.h"

#include <cmath>
#include <iterator>

#include "LevelEvent_640005EBLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIsound.h"
#include "logic/combat/ActorManager.h"
#include "logic/companion/Talise.h"
#include "logic/objects/IOListManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/Global.h"
#include "logic/story/StoryScripts.h"

namespace {

using S5EB = SlotsLevelEvent_640005EB;
using L5EB = LevelEvent_640005EBLayout;

// Progress bit that marks a resume as pending: written by the save-flag update, read and cleared
// by the resume after a load.
constexpr int32_t k5EBResume = 27;
constexpr int32_t k5EBInteractionId = 119, k5EBCameraId = 116;

// This and the other slot accessors read the current instance through Self(). Most handlers open
// no scope of their own and rely on the one opened by the dispatcher that calls them.
OBJ_tdst_GameObject *C5EB() { return AIModel_ResolveRef(S5EB::mo_Companion(Self())); }
OBJ_tdst_GameObject *H5EB() { return AIModel_ResolveRef(S5EB::mo_Hero(Self())); }
OBJ_tdst_GameObject *Camera5EB() { return LevelEvent_Object(LevelEvent_Object_Camera); }
// Callers pass a slot number counted over the whole instance, and the subtraction turns it into an
// index into the places array. If the array began at slot 18, for example, slot 23 would be index
// 5.
uint32_t Place5EB(int32_t slot) { return S5EB::ao_Places(Self(), slot - L5EB::ao_Places); }
bool Test5EB(LevelFlags_tdpfn_Test test, OBJ_tdst_GameObject *object, int32_t n) {
    // Starts at zero so that a test which writes nothing reads as a clear bit.
    int32_t on = 0;
    test(object, &on, n);
    return on != 0;
}
// The three readers below look at separate words, so equal numbers are unrelated: progress bit 16
// means the interaction with 2212 was requested, while trigger bit 16 is marked when event 20
// catches up on trigger 16.
bool Trig5EB(OBJ_tdst_GameObject *object, int32_t n) { return Test5EB(fno_TestStateBitB, object, n); }
bool Latch5EB(OBJ_tdst_GameObject *object, int32_t n) { return Test5EB(LevelFlagsI_fn_bIsFlagSet, object, n); }
bool Prog5EB(OBJ_tdst_GameObject *object, int32_t n) { return Test5EB(LevelFlagsF_fn_bIsFlagSet, object, n); }
void SetProg5EB(OBJ_tdst_GameObject *object, int32_t n, bool on) { LevelFlagsF_fn_SetFlag(object, n, on ? 1 : 0); }
// An active bit switches the per-frame procedure of the same number in k5EBPerFrame on or off.
void Active5EB(OBJ_tdst_GameObject *object, int32_t n, int32_t on) { Script201_fn_SetFlagBit(object, n, on); }
void Say5EB(OBJ_tdst_GameObject *speaker, int32_t bank, int32_t line, float delay) {
    LevelEvent_Say(speaker, bank, line, delay);
}
// The object registered under the key with the object registry, or 0.
uint32_t Keyed5EB(int32_t key) {
    uint32_t value = 0;
    if (OBJ_tdst_GameObject *registry = LevelEvent_Object(LevelEvent_Object_Registry))
        IOListManager::fni_GetKeyedValue(registry, &value, key);
    // A value that does not resolve counts as absent, so callers need to test only for zero before
    // they use the result.
    return AIModel_ResolveRef(value) ? value : 0;
}
// Clears the earlier orders first, as the next two helpers do. Handlers that call
// Talise_fn_OrderWalkTo directly leave out that step.
void Walk5EB(OBJ_tdst_GameObject *c, uint32_t target) {
    Talise_fn_ClearOrders(c);
    Talise_fn_OrderWalkTo(c, target);
}
void Teleport5EB(OBJ_tdst_GameObject *c, uint32_t target) {
    Talise_fn_ClearOrders(c);
    Talise_fn_OrderTeleportTo(c, target);
}
void RunToHero5EB(OBJ_tdst_GameObject *c) {
    Talise_fn_ClearOrders(c);
    Talise_fn_OrderRunToMainActor(c);
}
// A message of the id, this object its sender and second object, all else 0.
void Message5EB(OBJ_tdst_GameObject *receiver, int32_t id, OBJ_tdst_GameObject *object) {
    const MATH_tdst_Vector zero{};
    if (receiver) AI_EvalFunc_MSGSendFull_C(receiver, id, object, object, &zero, &zero, 0.0f, 0.0f, 0, 0);
}
MATH_tdst_Vector HeroSpeed5EB() {
    // Without a hero the speed stays zero, so the direction tests in the reset handlers take their
    // "not moving that way" branch.
    MATH_tdst_Vector speed{};
    if (OBJ_tdst_GameObject *hero = H5EB()) AI_EvalFunc_DYNSpeedGet_C(hero, &speed);
    return speed;
}
MATH_tdst_Vector Pos5EB(OBJ_tdst_GameObject *object) {
    // A missing object counts as standing at the origin, and Gap5EB and Distance5EB then measure
    // from there.
    MATH_tdst_Vector at{};
    if (object) AI_EvalFunc_OBJPosGet_C(object, &at);
    return at;
}
// The companion's offset from the hero.
MATH_tdst_Vector Gap5EB() {
    const MATH_tdst_Vector c = Pos5EB(C5EB()), h = Pos5EB(H5EB());
    return {c.x - h.x, c.y - h.y, c.z - h.z};
}
float Distance5EB() {
    const MATH_tdst_Vector gap = Gap5EB();
    return std::sqrt(gap.x * gap.x + gap.y * gap.y + gap.z * gap.z);
}
bool GlobalBit5EB(int32_t n) {
    // Starts at one, so without the global object the bit reads as set and the narrator's line is
    // left out rather than repeated.
    int32_t on = 1;
    if (OBJ_tdst_GameObject *global = LevelEvent_Object(LevelEvent_Object_Global))
        Global::fni_TestGlobalStateBit(global, &on, n);
    return on != 0;
}
void SetGlobalBit5EB(int32_t n) {
    if (OBJ_tdst_GameObject *global = LevelEvent_Object(LevelEvent_Object_Global)) Global::fn_SetGlobalStateBit(global, n, 1);
}
// Event 8, event 19 and state 16 measure from this one stamp, so starting any of them also
// restarts the time the others see.
void Stamp5EB() { S5EB::mf_Timer(Self()) = AI_EvalFunc_TIMEGet_C(); }
bool Elapsed5EB(float seconds) { return AI_EvalFunc_TIMEElapsed_C(S5EB::mf_Timer(Self()), seconds) != 0; }
// The interaction with keyed object 2216 that trigger 11, trigger 19 and
// event 22 share through progress bit 19; its line by progress bit 11.
void Interact2216_5EB(OBJ_tdst_GameObject *object, uint32_t keyed) {
    OBJ_tdst_GameObject *c = C5EB();
    Say5EB(c, 220201, Prog5EB(object, 11) ? 1 : 2, 0.1f);
    Talise_fn_RequestInteraction(c, keyed);
    // This bit is set here but not tested here: the three callers check it first, and that check
    // is what keeps the interaction from being requested twice.
    SetProg5EB(object, 19, true);
}

} // namespace

// Set events.

void LevelEvent_640005EB_fn_OnSetEvent00(OBJ_tdst_GameObject *) {
    OBJ_tdst_GameObject *c = C5EB();
    Say5EB(c, 220101, 0, 1.0f);
    Say5EB(H5EB(), 220101, 1, 0.1f);
    Talise_fn_SetStateWord(c, 1);
    RunToHero5EB(c);
}

void LevelEvent_640005EB_fn_OnEverySetEvent01(OBJ_tdst_GameObject *object) {
    // Catches up when the interaction with 2212 was requested but trigger 14 has not come: the
    // companion is put at slot 23 and the work of trigger 14 is done from here.
    if (!Prog5EB(object, 16) || Trig5EB(object, 14)) return;
    Teleport5EB(C5EB(), Place5EB(23));
    // Marking trigger 14 makes the next set of event 1 return early, and it also keeps the
    // save-flag update from recording a pending resume.
    LevelFlagsH_fn_SetFlag(object, 14, 1);
    if (const uint32_t keyed = Keyed5EB(2201)) {
        Message5EB(AIModel_ResolveRef(keyed), k5EBInteractionId, object);
        LevelEvent_640005EB_fn_SendCompanionToSlot23(object);
    }
}

void LevelEvent_640005EB_fn_OnResetEvent01(OBJ_tdst_GameObject *object) {
    if (Latch5EB(object, 9)) return;
    OBJ_tdst_GameObject *c = C5EB();
    // A hero moving toward negative x sends the companion to slot 18. Standing still or moving the
    // other way calls the companion to the hero.
    if (-HeroSpeed5EB().x > 0.0f)
        Walk5EB(c, Place5EB(18));
    else
        RunToHero5EB(c);
}

// At most two remarks: the first an exchange, the second the hero's alone.
void LevelEvent_640005EB_fn_OnEverySetEvent02(OBJ_tdst_GameObject *object) {
    if (!Trig5EB(object, 17)) return;
    OBJ_tdst_GameObject *c = C5EB();
    // Event 7 arms this line through progress bit 4, and it is spoken only while trigger 0 has not
    // come.
    if (Prog5EB(object, 4) && !Trig5EB(object, 0)) Say5EB(c, 220101, 7, 0.1f);
    int32_t &count = S5EB::mi_Event02Count(Self());
    if (!Latch5EB(object, 7) && count < 2) {
        if (count == 0) {
            Say5EB(c, 220101, 3, 0.1f);
            Say5EB(H5EB(), 220101, 4, 0.1f);
        } else {
            Say5EB(H5EB(), 220101, 5, 0.1f);
        }
        ++count;
    }
    SetProg5EB(object, 4, false);
}

void LevelEvent_640005EB_fn_OnEverySetEvent03(OBJ_tdst_GameObject *) { Talise_fn_SetStateWord(C5EB(), 1); }

void LevelEvent_640005EB_fn_OnResetEvent03(OBJ_tdst_GameObject *) {
    OBJ_tdst_GameObject *c = C5EB();
    // The sign is the opposite of event 1's: only a hero moving toward positive x is followed, and
    // one standing still sends the companion to slot 30.
    if (HeroSpeed5EB().x > 0.0f)
        RunToHero5EB(c);
    else
        Walk5EB(c, Place5EB(30));
}

void LevelEvent_640005EB_fn_OnSetEvent04(OBJ_tdst_GameObject *) {
    OBJ_tdst_GameObject *c = C5EB();
    Say5EB(c, 220301, 11, 0.1f);
    Talise_fn_SetStateWord(c, 0);
}

void LevelEvent_640005EB_fn_OnEverySetEvent07(OBJ_tdst_GameObject *object) { SetProg5EB(object, 4, true); }

void LevelEvent_640005EB_fn_OnSetEvent08(OBJ_tdst_GameObject *object) {
    if (Trig5EB(object, 17)) Say5EB(C5EB(), 220101, 11, 1.0f);
}

void LevelEvent_640005EB_fn_StartEvent08Timer(OBJ_tdst_GameObject *object) {
    // Progress bit 28 lets the timer start once only; later sets of event 8 must not move the
    // stamp while the 15 and 30 second remarks are counted from it.
    if (Prog5EB(object, 28) || !Trig5EB(object, 17)) return;
    // Stamped before the active bit goes on, so that the per-frame procedure counts from now and
    // not from an older stamp.
    Stamp5EB();
    Active5EB(object, 8, 1);
    SetProg5EB(object, 28, true);
}

void LevelEvent_640005EB_fn_OnSetEvent09(OBJ_tdst_GameObject *) {
    if (OBJ_tdst_GameObject *manager = LevelEvent_Object(LevelEvent_Object_ActorManager))
        EnemyBase_fn_SetFlagBit(manager, LevelEvent_640005EB_C_Event09Bit, 0);
    OBJ_tdst_GameObject *c = C5EB();
    Talise_fn_SetStateWord(c, 1);
    Say5EB(c, 220101, 17, 0.1f);
    Say5EB(H5EB(), 220101, 18, 0.1f);
    Say5EB(c, 220101, 19, 0.1f);
}

void LevelEvent_640005EB_fn_OnEverySetEvent10(OBJ_tdst_GameObject *object) {
    if (Prog5EB(object, 23) || Trig5EB(object, 1) || Prog5EB(object, 16) || !Trig5EB(object, 23)) return;
    Say5EB(C5EB(), 220101, 22, 0.1f);
    SetProg5EB(object, 23, true);
}

void LevelEvent_640005EB_fn_OnEverySetEvent11(OBJ_tdst_GameObject *object) {
    if (!Trig5EB(object, 23) || !Latch5EB(object, 9) || Prog5EB(object, 16)) return;
    OBJ_tdst_GameObject *c = C5EB();
    // Until trigger 10 comes the companion is only sent to slot 22. Nothing is marked done, so the
    // order is given again at the next set of event 11.
    if (!Trig5EB(object, 10)) {
        Talise_fn_OrderWalkTo(c, Place5EB(22));
        return;
    }
    const uint32_t keyed = Keyed5EB(2212);
    // Returning before bit 16 is set leaves the interaction open, so a later event 11 or trigger
    // 10 can still request it once 2212 is registered.
    if (!keyed) return;
    Say5EB(c, 220101, 21, 0.1f);
    Talise_fn_RequestInteraction(c, keyed);
    SetProg5EB(object, 16, true);
}

// The narrator's remark belongs to the game, not to this level's state.
void LevelEvent_640005EB_fn_OnSetEvent14(OBJ_tdst_GameObject *) {
    if (GlobalBit5EB(12)) return;
    Say5EB(Camera5EB(), 220101, 6, 2.0f);
    SetGlobalBit5EB(12);
}

void LevelEvent_640005EB_fn_OnEverySetEvent15(OBJ_tdst_GameObject *object) {
    if (Prog5EB(object, 8) || Trig5EB(object, 3)) return;
    Say5EB(H5EB(), 220101, 16, 0.1f);
    SetProg5EB(object, 8, true);
}

void LevelEvent_640005EB_fn_OnSetEvent17(OBJ_tdst_GameObject *) { Walk5EB(C5EB(), Place5EB(24)); }

void LevelEvent_640005EB_fn_OnEverySetEvent18(OBJ_tdst_GameObject *object) {
    if (Prog5EB(object, 24) || !Latch5EB(object, 12)) return;
    Say5EB(C5EB(), 220101, 30, 0.1f);
    SetProg5EB(object, 24, true);
}

void LevelEvent_640005EB_fn_OnSetEvent19(OBJ_tdst_GameObject *object) {
    // Starts the 20 second wait that the per-frame procedure of event 19 checks. Trigger 3 ends
    // the wait by clearing the active bit.
    Stamp5EB();
    Active5EB(object, 19, 1);
}

void LevelEvent_640005EB_fn_OnSetEvent20(OBJ_tdst_GameObject *object) {
    // Remembers that event 20 came before trigger 3, which later chooses the companion's line at
    // the interaction with 2216.
    if (!Trig5EB(object, 3)) SetProg5EB(object, 11, true);
}

void LevelEvent_640005EB_fn_OnEverySetEvent20(OBJ_tdst_GameObject *object) {
    if (Trig5EB(object, 3) && !Prog5EB(object, 9)) {
        // The global bit decides whether the line is spoken, but progress bit 9 is set either way,
        // so this block is entered only once.
        if (!GlobalBit5EB(13)) {
            Say5EB(Camera5EB(), 220102, 2, 0.1f);
            SetGlobalBit5EB(13);
        }
        SetProg5EB(object, 9, true);
    }
    // The second part is independent of the first. If the interaction with 2216 was requested and
    // trigger 16 has not come, the companion is moved to slot 26 and the trigger's handler is run
    // directly; the flag set afterwards stops a repeat.
    if (!Prog5EB(object, 19) || Trig5EB(object, 16)) return;
    Teleport5EB(C5EB(), Place5EB(26));
    LevelEvent_640005EB_fn_OnTriggerEvent16(object);
    LevelFlagsH_fn_SetFlag(object, 16, 1);
}

void LevelEvent_640005EB_fn_OnResetEvent20(OBJ_tdst_GameObject *object) {
    if (!Trig5EB(object, 3) || Prog5EB(object, 19)) return;
    OBJ_tdst_GameObject *c = C5EB();
    Talise_fn_ClearOrders(c);
    // A hero moving toward negative y sends the companion to slot 20; otherwise it runs to the
    // hero. The orders were already cleared above for both cases.
    if (-HeroSpeed5EB().y > 0.0f)
        Talise_fn_OrderWalkTo(c, Place5EB(20));
    else
        Talise_fn_OrderRunToMainActor(c);
}

void LevelEvent_640005EB_fn_OnSetEvent21(OBJ_tdst_GameObject *object) {
    if (!Trig5EB(object, 3)) Say5EB(C5EB(), 220102, 1, 0.1f);
}

void LevelEvent_640005EB_fn_OnEverySetEvent22(OBJ_tdst_GameObject *object) {
    // The branches below need trigger 3 and trigger 19. With 11 as well, the interaction is tried;
    // without 4, a line is spoken; with 4 but not 11, the companion walks to slot 25.
    const bool t3 = Trig5EB(object, 3), t4 = Trig5EB(object, 4), t11 = Trig5EB(object, 11), t19 = Trig5EB(object, 19);
    if (t3 && t11 && t19) {
        const uint32_t keyed = Keyed5EB(2216);
        // Height is tested apart from distance: an offset of (3, 3, 0.2) is about 4.25 long and
        // passes, while (1, 1, 0.8) is nearer but fails on height.
        if (keyed && !Prog5EB(object, 19) && std::fabs(Gap5EB().z) < 0.5f && Distance5EB() < 5.0f)
            Interact2216_5EB(object, keyed);
    } else if (t3 && t19 && !t4) {
        // Trigger 19 speaks the same line under the same bit 10, so whichever handler gets there
        // first uses it up.
        if (Prog5EB(object, 10)) return;
        Say5EB(C5EB(), 220201, 0, 7.0f);
        SetProg5EB(object, 10, true);
    } else if (t3 && t19 && t4 && !t11) {
        Walk5EB(C5EB(), Place5EB(25));
    }
}

void LevelEvent_640005EB_fn_OnSetEvent23(OBJ_tdst_GameObject *) { Say5EB(C5EB(), 220301, 2, 1.0f); }

void LevelEvent_640005EB_fn_OnResetEvent23(OBJ_tdst_GameObject *object) {
    const float ratio = S5EB::mf_TriggerFloat1(Self());
    // The remark needs a hero moving toward positive y, trigger 6, and a ratio strictly between
    // 0.05 and 0.95: 0.5 passes, while 0.95 itself does not. Bit 30 allows it once.
    if (HeroSpeed5EB().y <= 0.0f || !Trig5EB(object, 6) || Prog5EB(object, 30) || ratio <= 0.05f || ratio >= 0.95f)
        return;
    Say5EB(C5EB(), 220301, 5, 1.0f);
    SetProg5EB(object, 30, true);
}

void LevelEvent_640005EB_fn_OnSetEvent24(OBJ_tdst_GameObject *object) {
    OBJ_tdst_GameObject *c = C5EB();
    Say5EB(c, 220202, 0, 0.1f);
    Say5EB(H5EB(), 220202, 1, 0.1f);
    Teleport5EB(c, Place5EB(26));
    // Event 25 tests this bit before its exchange, so that exchange cannot come unless event 24
    // ran earlier.
    SetProg5EB(object, 12, true);
    LevelEvent_Notify(AIModel_ResolveRef(S5EB::mo_Event24Receiver(Self())), object);
}

void LevelEvent_640005EB_fn_OnSetEvent25(OBJ_tdst_GameObject *object) {
    if (!Trig5EB(object, 6) && Prog5EB(object, 12)) {
        Say5EB(H5EB(), 220301, 4, 0.1f);
        Say5EB(C5EB(), 220301, 3, 0.1f);
        SetProg5EB(object, 13, true);
    }
    // Set even when the exchange above is skipped, because the swing remarks of the per-frame
    // procedure do not depend on it.
    Active5EB(object, 25, 1);
}

void LevelEvent_640005EB_fn_OnSetEvent26(OBJ_tdst_GameObject *) { Talise_fn_OrderWalkTo(C5EB(), Place5EB(28)); }

void LevelEvent_640005EB_fn_OnSetEvent27(OBJ_tdst_GameObject *object) { Active5EB(object, 27, 1); }

void LevelEvent_640005EB_fn_PlaceCompanionEvent27(OBJ_tdst_GameObject *) {
    Talise_fn_OrderTeleportTo(C5EB(), Place5EB(27));
}

void LevelEvent_640005EB_fn_OnEverySetEvent28(OBJ_tdst_GameObject *object) {
    if (!Trig5EB(object, 17) || Prog5EB(object, 29)) return;
    Say5EB(C5EB(), 220101, 10, 0.1f);
    SetProg5EB(object, 29, true);
}

void LevelEvent_640005EB_fn_OnSetEvent29(OBJ_tdst_GameObject *) { Say5EB(C5EB(), 220303, 0, 1.0f); }

void LevelEvent_640005EB_fn_OnSetEvent30(OBJ_tdst_GameObject *) { Say5EB(C5EB(), 220302, 3, 0.1f); }

namespace {

// Each row gives an event number and up to three handlers, named for set, every set and reset;
// null leaves that case empty. Events 5, 6, 12, 13 and 16 have no row, so they run nothing from
// this table.
constexpr LevelEvent_tdst_Event k5EBEvents[] = {
    {0, LevelEvent_640005EB_fn_OnSetEvent00, nullptr, nullptr},
    {1, nullptr, LevelEvent_640005EB_fn_OnEverySetEvent01, LevelEvent_640005EB_fn_OnResetEvent01},
    {2, nullptr, LevelEvent_640005EB_fn_OnEverySetEvent02, nullptr},
    {3, nullptr, LevelEvent_640005EB_fn_OnEverySetEvent03, LevelEvent_640005EB_fn_OnResetEvent03},
    {4, LevelEvent_640005EB_fn_OnSetEvent04, nullptr, nullptr},
    {7, nullptr, LevelEvent_640005EB_fn_OnEverySetEvent07, nullptr},
    {8, LevelEvent_640005EB_fn_OnSetEvent08, LevelEvent_640005EB_fn_StartEvent08Timer, nullptr},
    {9, LevelEvent_640005EB_fn_OnSetEvent09, nullptr, nullptr},
    {10, nullptr, LevelEvent_640005EB_fn_OnEverySetEvent10, nullptr},
    {11, nullptr, LevelEvent_640005EB_fn_OnEverySetEvent11, nullptr},
    {14, LevelEvent_640005EB_fn_OnSetEvent14, nullptr, nullptr},
    {15, nullptr, LevelEvent_640005EB_fn_OnEverySetEvent15, nullptr},
    {17, LevelEvent_640005EB_fn_OnSetEvent17, nullptr, nullptr},
    {18, nullptr, LevelEvent_640005EB_fn_OnEverySetEvent18, nullptr},
    {19, LevelEvent_640005EB_fn_OnSetEvent19, nullptr, nullptr},
    {20, LevelEvent_640005EB_fn_OnSetEvent20, LevelEvent_640005EB_fn_OnEverySetEvent20,
     LevelEvent_640005EB_fn_OnResetEvent20},
    {21, LevelEvent_640005EB_fn_OnSetEvent21, nullptr, nullptr},
    {22, nullptr, LevelEvent_640005EB_fn_OnEverySetEvent22, nullptr},
    {23, LevelEvent_640005EB_fn_OnSetEvent23, nullptr, LevelEvent_640005EB_fn_OnResetEvent23},
    {24, LevelEvent_640005EB_fn_OnSetEvent24, nullptr, nullptr},
    {25, LevelEvent_640005EB_fn_OnSetEvent25, nullptr, nullptr},
    {26, LevelEvent_640005EB_fn_OnSetEvent26, nullptr, nullptr},
    {27, LevelEvent_640005EB_fn_OnSetEvent27, LevelEvent_640005EB_fn_PlaceCompanionEvent27, nullptr},
    {28, nullptr, LevelEvent_640005EB_fn_OnEverySetEvent28, nullptr},
    {29, LevelEvent_640005EB_fn_OnSetEvent29, nullptr, nullptr},
    {30, LevelEvent_640005EB_fn_OnSetEvent30, nullptr, nullptr},
};
// The active word's bits in increasing order (8 runs whatever the set word
// holds), then the state word's bit 16.
constexpr LevelEvent_tdst_PerFrame k5EBPerFrame[] = {
    {8, LevelEvent_640005EB_fn_UpdateEvent08, false},
    {19, LevelEvent_640005EB_fn_UpdateEvent19, true},
    {25, LevelEvent_640005EB_fn_UpdateEvent25, true},
    {16, LevelEvent_640005EB_fn_UpdateState16, false, L5EB::mi_StateWord}};
// Row 4, the progress word, is what carries resume bit 27 across a reload. The remark counters and
// the swing stamp have no row here.
constexpr LevelEvent_tdst_SaveRow k5EBSaveRows[] = {
    {0, L5EB::mi_LatchWord, LevelEvent_Save_Int},  {1, L5EB::mi_ActiveWord, LevelEvent_Save_Int},
    {2, L5EB::mi_StateWord, LevelEvent_Save_Int},  {3, L5EB::mi_TriggerWord, LevelEvent_Save_Int},
    {4, L5EB::mi_Progress, LevelEvent_Save_Int},   {5, L5EB::mf_Timer, LevelEvent_Save_Timer},
    {6, L5EB::mf_SecondTimer, LevelEvent_Save_Timer}};
constexpr int32_t k5EBReserved[] = {17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};
constexpr LevelEvent_tdeStep k5EBSteps[] = {LevelEvent_Step_Actors,      LevelEvent_Step_Watcher,
                                            LevelEvent_Step_Listener,    LevelEvent_Step_GlobalFlag,
                                            LevelEvent_Step_StateNumber, LevelEvent_Step_Restore};

} // namespace

// Designated initializers must follow the order in which the structure declares its members, so a
// new entry has to go in its declared place. The counts 31 and 25 cover set events 0 to 30 and
// triggers 0 to 24, and the array lengths are taken with std::size so that they follow the tables.
const LevelEvent_tdst_Member LevelEvent_640005EB_Member = {
    .psz_Name = "LevelEvent_640005EB",
    .st_Layout = S5EB::Info(),
    .ul_MessageKey = LevelEvent_640005EB_C_MessageKey,
    .ul_DispatchKey = LevelEvent_640005EB_C_DispatchKey,
    .ul_DeactivateKey = LevelEvent_640005EB_C_DeactivateKey,
    .ul_DefaultKey = LevelEvent_640005EB_C_DefaultKey,
    .ul_ActivateKey = LevelEvent_640005EB_C_ActivateKey,
    .ul_SaveKey = LevelEvent_640005EB_C_SaveKey,
    .i_Base = 2200,
    .i_SetCount = 31,
    .i_TriggerCount = 25,
    .st_SetWord = {L5EB::mi_SetWord, LevelFlagsG_fn_SetFlag},
    .st_LatchWord = {L5EB::mi_LatchWord, LevelFlagsI_fn_SetFlag},
    .st_TriggerWord = {L5EB::mi_TriggerWord, LevelFlagsH_fn_SetFlag},
    .st_ActiveWord = {L5EB::mi_ActiveWord, Script201_fn_SetFlagBit},
    .pfn_LatchTest = LevelFlagsI_fn_bIsFlagSet,
    .i_HeroSlot = L5EB::mo_Hero,
    .i_CompanionSlot = L5EB::mo_Companion,
    .st_SaveMap = LevelEvent_Map(L5EB::mi_OwnerKey, k5EBSaveRows),
    .pi_Reserved = k5EBReserved,
    .i_Reserved = int32_t(std::size(k5EBReserved)),
    .pst_PerFrame = k5EBPerFrame,
    .i_PerFrame = int32_t(std::size(k5EBPerFrame)),
    .pe_Steps = k5EBSteps,
    .i_Steps = int32_t(std::size(k5EBSteps)),
    .i_StateNumber = 9,
    .pfn_SetEvent = LevelEvent_640005EB_fn_DispatchSetEvent,
    .pfn_Trigger = LevelEvent_640005EB_fn_DispatchTriggerEvent,
    .pfn_Save = LevelEvent_640005EB_fn_SaveState,
    .pfn_Restore = LevelEvent_640005EB_fn_LoadState,
    .i_PendingSlot = L5EB::mi_PendingResume,
    .pfn_Resume = LevelEvent_640005EB_fn_ResumeAfterLoad,
    .i_GateBit = LevelEvent_640005EB_C_GateBit,
    .i_CodeBand = 100,
    .i_TriggerFloat1Slot = L5EB::mf_TriggerFloat1,
    .i_TriggerFloat2Slot = L5EB::mf_TriggerFloat2,
};

void LevelEvent_640005EB_fn_DispatchSetEvent(OBJ_tdst_GameObject *object, int32_t n, int32_t on) {
    // The event handlers read slots through Self(), so the scope on this object has to be open
    // before the table is run.
    S5EB::Procedure scope(object);
    LevelEvent_RunSetEvent(LevelEvent_640005EB_Member, object, n, on, k5EBEvents, int32_t(std::size(k5EBEvents)));
}

// Triggers.

void LevelEvent_640005EB_fn_OnTriggerEvent00(OBJ_tdst_GameObject *object) {
    if (Trig5EB(object, 17) && !Latch5EB(object, 9)) Talise_fn_OrderWalkTo(C5EB(), Place5EB(21));
}

void LevelEvent_640005EB_fn_OnTriggerEvent01(OBJ_tdst_GameObject *) {
    const uint32_t keyed = Keyed5EB(2214);
    // Without a registered 2214 the line is dropped together with the interaction, so the
    // companion does not speak of something it will not do.
    if (!keyed) return;
    Talise_fn_RequestInteraction(C5EB(), keyed);
    Say5EB(C5EB(), 220101, 26, 1.0f);
}

void LevelEvent_640005EB_fn_OnTriggerEvent02(OBJ_tdst_GameObject *object) {
    Say5EB(C5EB(), 220101, 28, 0.1f);
    if (!Trig5EB(object, 3)) Talise_fn_OrderWalkTo(C5EB(), Place5EB(24));
}

void LevelEvent_640005EB_fn_OnTriggerEvent03(OBJ_tdst_GameObject *object) {
    OBJ_tdst_GameObject *c = C5EB();
    // Ends the 20 second wait of event 19, whose reminder has no use once trigger 3 has come.
    Active5EB(object, 19, 0);
    // If event 20 was already latched, the hero has a line too. The hero's call is written first
    // but carries the longer delay, 3.5 against 0.1 for the companion's.
    if (Latch5EB(object, 20)) {
        Say5EB(H5EB(), 220101, 33, 3.5f);
        Say5EB(c, 220101, 32, 0.1f);
    } else {
        Say5EB(c, 220101, 31, 3.5f);
    }
    Script200_fn_SetFlagBit(object, 3, 0);
    SetProg5EB(object, 15, true);
    Walk5EB(c, Place5EB(20));
}

void LevelEvent_640005EB_fn_OnTriggerEvent04(OBJ_tdst_GameObject *object) {
    // Given trigger 3, this condition matches the walk in trigger 19, so the companion is sent to
    // slot 25 whichever of triggers 4 and 19 comes second.
    if (!Trig5EB(object, 3) || !Trig5EB(object, 19) || !Trig5EB(object, 4) || Trig5EB(object, 11) ||
        Prog5EB(object, 19))
        return;
    Walk5EB(C5EB(), Place5EB(25));
}

// A full swing: its stamp waits for event 25's remark.
void LevelEvent_640005EB_fn_OnTriggerEvent06(OBJ_tdst_GameObject *) {
    // A nonzero stamp is the sign that a full swing is waiting for its remark; the per-frame
    // procedure of event 25 tests it and sets it back to zero.
    if (S5EB::mf_TriggerFloat1(Self()) > 0.9999f) S5EB::mf_SwingTime(Self()) = AI_EvalFunc_TIMEGet_C();
}

void LevelEvent_640005EB_fn_OnTriggerEvent09(OBJ_tdst_GameObject *) {
    OBJ_tdst_GameObject *c = C5EB();
    Talise_fn_OrderWalkTo(c, Place5EB(30));
    Say5EB(c, 220302, 0, 0.1f);
    Talise_fn_SetStateWord(c, 0);
}

void LevelEvent_640005EB_fn_OnTriggerEvent10(OBJ_tdst_GameObject *object) {
    // The counterpart of event 11: if the event comes first, this trigger requests the
    // interaction, and if the trigger comes first, the event does. Bit 16, shared by both, stops
    // the second request.
    if (!Trig5EB(object, 23) || !Latch5EB(object, 9) || Prog5EB(object, 16)) return;
    const uint32_t keyed = Keyed5EB(2212);
    if (!keyed) return;
    Say5EB(C5EB(), 220101, 21, 0.1f);
    Talise_fn_RequestInteraction(C5EB(), keyed);
    SetProg5EB(object, 16, true);
}

void LevelEvent_640005EB_fn_OnTriggerEvent11(OBJ_tdst_GameObject *object) {
    // Trigger 19 handles the other order of arrival. Unlike event 22, neither trigger checks how
    // near the companion is to the hero.
    if (!Trig5EB(object, 3) || !Trig5EB(object, 19) || Prog5EB(object, 19)) return;
    if (const uint32_t keyed = Keyed5EB(2216)) Interact2216_5EB(object, keyed);
}

void LevelEvent_640005EB_fn_OnTriggerEvent12(OBJ_tdst_GameObject *object) {
    const uint32_t keyed = Keyed5EB(2201);
    // An unregistered 2201 skips the line and the camera message as well as the interaction.
    if (!keyed) return;
    Talise_fn_RequestInteraction(C5EB(), keyed);
    Say5EB(C5EB(), 220101, 25, 0.1f);
    Message5EB(Camera5EB(), k5EBCameraId, object);
}

// Runs for trigger 14 and is also called by event 1 and by the resume after a load, both of which
// mark trigger 14 before they call it.
void LevelEvent_640005EB_fn_SendCompanionToSlot23(OBJ_tdst_GameObject *object) {
    S5EB::Procedure scope(object);
    OBJ_tdst_GameObject *c = C5EB();
    Say5EB(c, 220101, 27, 0.1f);
    Message5EB(Camera5EB(), k5EBCameraId, object);
    Walk5EB(c, Place5EB(23));
}

void LevelEvent_640005EB_fn_OnTriggerEvent16(OBJ_tdst_GameObject *object) {
    S5EB::Procedure scope(object);
    OBJ_tdst_GameObject *c = C5EB();
    Say5EB(c, 220201, 3, 0.1f);
    // State bit 16 makes UpdateState16 run each frame, and the stamp on the next line is the zero
    // point of its schedule, so the two belong together.
    Script200_fn_SetFlagBit(object, 16, 1);
    Stamp5EB();
    Talise_fn_OrderWalkTo(c, Place5EB(26));
}

void LevelEvent_640005EB_fn_OnTriggerEvent17(OBJ_tdst_GameObject *) { Walk5EB(C5EB(), Place5EB(18)); }

void LevelEvent_640005EB_fn_OnTriggerEvent18(OBJ_tdst_GameObject *object) {
    // The running voice is stopped on every call, but the two new lines are left out if trigger
    // bit 18 is already set.
    AI_EvalFunc_SNDVoiceStop_C();
    if (Trig5EB(object, 18)) return;
    Say5EB(C5EB(), 220101, 24, 1.0f);
    Say5EB(H5EB(), 220101, 12, 0.1f);
}

void LevelEvent_640005EB_fn_OnTriggerEvent19(OBJ_tdst_GameObject *object) {
    const bool t3 = Trig5EB(object, 3);
    if (t3 && Trig5EB(object, 11)) {
        const uint32_t keyed = Keyed5EB(2216);
        if (keyed && !Prog5EB(object, 19)) Interact2216_5EB(object, keyed);
    } else if (!t3 || Trig5EB(object, 4)) {
        if (t3 && Trig5EB(object, 19) && !Trig5EB(object, 11) && !Prog5EB(object, 19)) Walk5EB(C5EB(), Place5EB(25));
    } else if (!Prog5EB(object, 10)) {
        Say5EB(C5EB(), 220201, 0, 2.0f);
        SetProg5EB(object, 10, true);
    }
}

void LevelEvent_640005EB_fn_OnTriggerEvent21(OBJ_tdst_GameObject *object) {
    AI_EvalFunc_SNDVoiceStop_C();
    if (!Trig5EB(object, 21)) Say5EB(C5EB(), 220302, 0, 1.0f);
}

void LevelEvent_640005EB_fn_DispatchTriggerEvent(OBJ_tdst_GameObject *object, int32_t n) {
    using Trigger = void (*)(OBJ_tdst_GameObject *);
    // Triggers 5, 7, 8, 13, 15, 20, 22, 23 and 24 run nothing.
    static constexpr Trigger kTriggers[22] = {
        LevelEvent_640005EB_fn_OnTriggerEvent00,
        LevelEvent_640005EB_fn_OnTriggerEvent01,
        LevelEvent_640005EB_fn_OnTriggerEvent02,
        LevelEvent_640005EB_fn_OnTriggerEvent03,
        LevelEvent_640005EB_fn_OnTriggerEvent04,
        nullptr,
        LevelEvent_640005EB_fn_OnTriggerEvent06,
        nullptr,
        nullptr,
        LevelEvent_640005EB_fn_OnTriggerEvent09,
        LevelEvent_640005EB_fn_OnTriggerEvent10,
        LevelEvent_640005EB_fn_OnTriggerEvent11,
        LevelEvent_640005EB_fn_OnTriggerEvent12,
        nullptr,
        LevelEvent_640005EB_fn_SendCompanionToSlot23,
        nullptr,
        LevelEvent_640005EB_fn_OnTriggerEvent16,
        LevelEvent_640005EB_fn_OnTriggerEvent17,
        LevelEvent_640005EB_fn_OnTriggerEvent18,
        LevelEvent_640005EB_fn_OnTriggerEvent19,
        nullptr,
        LevelEvent_640005EB_fn_OnTriggerEvent21,
    };
    // The bound is the table's 22 entries, not the member's 25 triggers, so 22 to 24 are turned
    // away here. The range is checked before the table is read, and a number such as 5 then stops
    // at its null entry.
    if (n < 0 || n >= int32_t(std::size(kTriggers)) || !kTriggers[n]) return;
    // Opened here because most of the handlers use Self() without a scope of their own.
    S5EB::Procedure scope(object);
    kTriggers[n](object);
}

// Per-frame procedures.

void LevelEvent_640005EB_fn_UpdateEvent08(OBJ_tdst_GameObject *object) {
    S5EB::Procedure scope(object);
    // Only stops later frames: the rest of this call still runs, so a remark that is already due
    // can be spoken once more.
    if (Latch5EB(object, 9)) Active5EB(object, 8, 0);
    if (Elapsed5EB(15.0f) && !Prog5EB(object, 5)) {
        Say5EB(C5EB(), 220101, 8, 0.1f);
        SetProg5EB(object, 5, true);
    } else if (Elapsed5EB(30.0f) && !Prog5EB(object, 6)) {
        Say5EB(C5EB(), 220101, 9, 0.1f);
        SetProg5EB(object, 6, true);
        SetProg5EB(object, 22, true);
        Active5EB(object, 8, 0);
    }
}

void LevelEvent_640005EB_fn_UpdateEvent19(OBJ_tdst_GameObject *object) {
    S5EB::Procedure scope(object);
    if (Trig5EB(object, 3) || !Elapsed5EB(20.0f)) return;
    Say5EB(C5EB(), 220101, 29, 0.1f);
    // Turns itself off after the reminder, so it is given once for each time event 19 starts the
    // wait.
    Active5EB(object, 19, 0);
}

// A swing back (the ratio at or below 0.1) after a full one gives the next
// remark; the procedure runs on as long as event 25 stays set.
void LevelEvent_640005EB_fn_UpdateEvent25(OBJ_tdst_GameObject *object) {
    S5EB::Procedure scope(object);
    AI_tdst_Instance *self = Self();
    // Waits for both halves of a swing: a stamp left by a ratio above 0.9999 and a present ratio
    // of 0.1 or less. Swings that turn back before the full mark leave no stamp and get no remark.
    if (S5EB::mf_TriggerFloat1(self) > 0.1f || S5EB::mf_SwingTime(self) == 0.0f) return;
    int32_t &remarks = S5EB::mi_SwingRemarks(self);
    if (remarks == 0) {
        Say5EB(C5EB(), 220301, 7, 0.1f);
        Say5EB(H5EB(), 220301, 8, 0.1f);
    } else {
        Say5EB(H5EB(), 220301, remarks == 1 ? 9 : 10, 0.1f);
    }
    // Without this reset a remark would be given in every frame while the ratio stays low. A new
    // full swing is needed to set the stamp again.
    S5EB::mf_SwingTime(self) = 0.0f;
    ++remarks;
}

void LevelEvent_640005EB_fn_UpdateState16(OBJ_tdst_GameObject *object) {
    S5EB::Procedure scope(object);
    OBJ_tdst_GameObject *c = C5EB();
    // Seconds since trigger 16 stamped the timer. The steps below test "at least", not an exact
    // moment, so a long frame delays a step but does not lose it.
    const float t = AI_EvalFunc_TIMEGet_C() - S5EB::mf_Timer(Self());
    // The order to slot 26 is given again in every frame of the first 1.5 seconds, then once more
    // with the companion's line at 2 seconds.
    if (t >= 0.0f && t < 1.5f) Talise_fn_OrderWalkTo(c, Place5EB(26));
    if (t >= 2.0f && !Prog5EB(object, 17)) {
        Say5EB(c, 220201, Distance5EB() < 25.0f ? 4 : 5, 0.1f);
        Talise_fn_OrderWalkTo(c, Place5EB(26));
        SetProg5EB(object, 17, true);
    }
    if (t >= 4.5f && !Prog5EB(object, 18)) {
        // Measured afresh for the hero's answer, so it need not match the companion's line if the
        // two have moved nearer or apart since then.
        Say5EB(H5EB(), 220201, Distance5EB() < 25.0f ? 6 : 7, 0.1f);
        SetProg5EB(object, 18, true);
    }
    if (t < 7.0f) return;
    // The sequence ends only when 2205 is found. Until then the state bit stays on and the lookup
    // is tried again in each frame after 7 seconds.
    if (const uint32_t keyed = Keyed5EB(2205)) {
        Talise_fn_OrderWalkTo(c, keyed);
        Script200_fn_SetFlagBit(object, 16, 0);
    }
}

// Saved state and the resume after a reload.

// A pending resume: the interaction of trigger 10 or event 11 done before
// trigger 14 came.
void LevelEvent_640005EB_fn_UpdateSaveFlags(OBJ_tdst_GameObject *object) {
    S5EB::Procedure scope(object);
    // Writes the bit both ways, so a mark left from an earlier save is cleared when nothing is
    // pending any more.
    SetProg5EB(object, k5EBResume, Prog5EB(object, 16) && !Trig5EB(object, 14));
}

void LevelEvent_640005EB_fn_ResumeAfterLoad(OBJ_tdst_GameObject *object) {
    S5EB::Procedure scope(object);
    if (!Prog5EB(object, k5EBResume)) return;
    // Takes the same steps as the catch-up in event 1: teleport to slot 23, mark trigger 14,
    // message 2201, then run the handler of trigger 14.
    Teleport5EB(C5EB(), Place5EB(23));
    LevelFlagsH_fn_SetFlag(object, 14, 1);
    const uint32_t keyed = Keyed5EB(2201);
    if (!keyed) return;
    Message5EB(AIModel_ResolveRef(keyed), k5EBInteractionId, object);
    LevelEvent_640005EB_fn_SendCompanionToSlot23(object);
    // Cleared last, after the message and the walk order. If 2201 is not registered, the return
    // above leaves the bit set.
    SetProg5EB(object, k5EBResume, false);
}

void LevelEvent_640005EB_fn_bQueryListenerFlag(OBJ_tdst_GameObject *object, int32_t *out) {
    // Reports whether a resume is still pending, which is all that progress bit 27 tells.
    S5EB::Procedure scope(object);
    *out = Prog5EB(object, k5EBResume) ? 1 : 0;
}

void LevelEvent_640005EB_fn_SaveState(OBJ_tdst_GameObject *object) {
    // The shared save code gets the flag update as a callback, so bit 27 can be worked out from
    // the current progress and trigger words.
    LevelEvent_SaveState(LevelEvent_640005EB_Member, object, LevelEvent_640005EB_fn_UpdateSaveFlags);
}

void LevelEvent_640005EB_fn_LoadState(OBJ_tdst_GameObject *object) {
    // Puts the saved slots back only. The steps that move the companion are in the resume
    // function, which the member table registers separately.
    LevelEvent_RestoreState(LevelEvent_640005EB_Member, object);
}

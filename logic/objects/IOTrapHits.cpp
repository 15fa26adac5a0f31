/*
 * Gives a trap its parts and effects, moves it through an attack and hurts what it touches, with
 * the details chosen by the trap type. SetUp comes first, StartAttack records the start position
 * and arms, AttackDone steps the slide and tells when the attack is over, and CheckHit turns
 * overlaps into hurt messages. A two-entry victim memory keeps one touch from hurting again until
 * ExpireHits or ClearHits frees the entry. The state lives in the slots of the instance Self()
 * returns, so these calls need the trap's own instance to be current.
 */
#include <algorithm>
#include <cmath>

#include "GlobalLayout.h"
#include "IO_TrapsLayout.h"
#include "VantorLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIparticles.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIgfxeffects.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AImaterials.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjlife.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/hero/VantorHealth.h"
#include "logic/objects/IOTrapParts.h"
#include "logic/objects/IOTraps.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"

namespace TrapParts {

namespace {

enum {
    kTrapHitsHero,
    kTrapHitsGlobal,
    kTemplate3A,
    kTemplate3B,
    kTemplate4,
    kTemplate6,
    kTemplate8,
    kTemplate12,
    kEffect5A,
    kEffect5B,
    kEffect5C,
    kEffect9,
    kWarmUp1A,
    kWarmUp1B,
    kWarmUp8,
    kStrike3A,
    kStrike3B,
    kStrike6Far,
    kStrike6Near,
    kStrike4,
    kTrapHitsKeys
};
enum { kHeroMoveClass, kHeroBhvClass, kGlobalInputWait };
// Rows follow the enum order, so a new template or effect needs its enumerator at the same place.
// The second table names, for each variable, the row of its owning object and the slot inside it.
RefCache<kTrapHitsKeys, 3> g_trapHitsRefs({{{'(', AIModel_C_Key_Hero},
                            {'(', AIModel_C_Key_Global},
                            {'(', 0x32001d1e},
                            {'(', 0x32001d17},
                            {'(', 0x32001d29},
                            {'(', 0x32001d1b},
                            {'(', 0x32001d26},
                            {'(', 0x3200317e},
                            {'(', 0x87004b5d},
                            {'(', 0x87004b61},
                            {'(', 0x87004b68},
                            {'(', 0x87004b6b},
                            {'(', 0x87004b6d},
                            {'(', 0x87004b6f},
                            {'(', 0x87004b71},
                            {'(', 0x870050e2},
                            {'(', 0x870050e4},
                            {'(', 0x870050eb},
                            {'(', 0x870050e8},
                            {'(', 0x87004b73}}},
                          {{{kTrapHitsHero, VantorLayout::mi_MoveClass},
                            {kTrapHitsHero, VantorLayout::mi_BhvClass},
                            {kTrapHitsGlobal, GlobalLayout::mi_InputWait}}});

constexpr int32_t kSlots = 3, kHitSlots = 2, kMaxOverlaps = 32;
// The arm flag and the guard tag share the value 8 but go to different calls. The victim mask 0x43
// is 64 + 2 + 1, and one matching bit is enough to make a victim.
constexpr int32_t kArmFlag = 8, kGuardTag = 8, kVictimTags = 0x43, kTrapHitsAllCollision = 255;
constexpr int32_t kParticleOn = 64, kParticleOff = 0x40000;
// kHeroReach is compared with a squared distance, so 9 means 3 units, while kHeightReach is a
// plain height difference.
constexpr float kHeightReach = 10.0f, kHeroReach = 9.0f, kSpikeAttackTime = 0.5f, kSideProbe = 4.0f;

int32_t Type() { return SlotsIO_Traps::mi_TrapType(Self()); }

MATH_tdst_Vector Sight(OBJ_tdst_GameObject *o) { return VectorOps::SightOf(o); }
// The slide runs along this axis, and the hit direction of types 3, 4 and 6 is taken from it.
MATH_tdst_Vector SecondAxis(OBJ_tdst_GameObject *o) {
    MATH_tdst_Vector v{};
    AI_EvalFunc_OBJAxisGetC_C(o, &v);
    return v;
}

// Each the three part slots and the three effect-object words.
uint32_t &Part(int32_t slot) { return SlotsIO_Traps::mo_Part(Self(), slot); }
// Returns the slot itself so that callers can write it. There is no range check: an n other than 0
// or 1 gives the third word.
uint32_t &Effect(int32_t n) {
    return n == 0 ? SlotsIO_Traps::mo_Effect1(Self()) : n == 1 ? SlotsIO_Traps::mo_Effect2(Self()) : SlotsIO_Traps::mo_Effect3(Self());
}

// A copy of the template hung on the weapon channel; 0 when either is missing.
uint32_t Weapon(OBJ_tdst_GameObject *trap, int32_t channelNumber, int templateRow) {
    OBJ_tdst_GameObject *channel = AI_EvalFunc_FindEntry_C(trap, channelNumber);
    OBJ_tdst_GameObject *source = g_trapHitsRefs.Object(templateRow);
    // A missing template is traced here but returns only after the channel check, so a trap
    // lacking both reports both.
    if (!source) AIModel_Trace("Invalid Weapon Template");
    if (!channel) {
        AIModel_Trace("Invalid Weapon Shape ID");
        AIModel_Trace("Invalid WEAPON CHANNEL to attach the weapon to");
        return 0;
    }
    if (!source) return 0;
    const MATH_tdst_Vector at = VectorOps::PositionOf(channel), sight = Sight(channel);
    MATH_tdst_Vector banking{};
    AI_EvalFunc_OBJAxisGetA_C(channel, &banking);
    OBJ_tdst_GameObject *copy = AI_EvalFunc_OBJDuplicate_C(source, &at, trap);
    if (!copy) return 0;
    AI_EvalFunc_OBJSightBankingSet_C(copy, &sight, &banking);
    AI_EvalFunc_OBJHierarchyAttach_C(copy, channel);
    // Clears the arm flag on the new copy, so the part starts disarmed until SetArmed sets it.
    AI_EvalFunc_COLCobFlagsSetMask_C(copy, 0, kArmFlag);
    AI_EvalFunc_COLZoneTagSet_C(copy, 3, kGuardTag);
    return AIModel_Ref(copy);
}

// An effect object duplicated from its generator onto the trap, switched off.
uint32_t EffectObject(OBJ_tdst_GameObject *trap, int generatorRow) {
    OBJ_tdst_GameObject *generator = g_trapHitsRefs.Object(generatorRow);
    if (!generator) return 0;
    const MATH_tdst_Vector at = VectorOps::PositionOf(trap);
    OBJ_tdst_GameObject *copy = AI_EvalFunc_OBJDuplicate_C(generator, &at, trap);
    if (!copy) return 0;
    AI_EvalFunc_OBJHierarchyAttach_C(copy, trap);
    AI_EvalFunc_GFXParticleFlagsSetMask_C(copy, kParticleOff, 0);
    return AIModel_Ref(copy);
}

// An effect object's emission running or stopped.
void TrapHitsEmit(OBJ_tdst_GameObject *effect, bool on) {
    // Switching on sets one flag and clears the other; switching off only sets the off flag and
    // leaves the on flag as it is.
    AI_EvalFunc_GFXParticleFlagsSetMask_C(effect, on ? kParticleOn : kParticleOff, on ? kParticleOff : 0);
}

// An occupied slot is kept, so a second SetUp does not hang a second weapon on the channel. A slot
// left at 0 by a failed copy is tried again.
void FillPart(OBJ_tdst_GameObject *trap, int32_t slot, int32_t channel, int templateRow) {
    if (!Part(slot)) Part(slot) = Weapon(trap, channel, templateRow);
}
void FillEffect(OBJ_tdst_GameObject *trap, int32_t n, int generatorRow) {
    if (!Effect(n)) Effect(n) = EffectObject(trap, generatorRow);
}

void Particle(int generatorRow, const MATH_tdst_Vector &at) {
    static const MATH_tdst_Vector x{1.0f, 0.0f, 0.0f}, minusZ{0.0f, 0.0f, -1.0f}, y{0.0f, 1.0f, 0.0f};
    if (OBJ_tdst_GameObject *generator = g_trapHitsRefs.Object(generatorRow))
        AI_EvalFunc_GFXParticleAddInstance_C(generator, &at, &x, &minusZ, &y, nullptr);
}

// The squared horizontal reach of the type.
float Reach(int32_t type) {
    // Compared with dx * dx + dy * dy in CheckHit: 4 stands for 2 units, 9 for 3, 16 for 4 and 100
    // for 10. A new value has to be squared as well.
    switch (type) {
    case 1:
    case 9: return 4.0f;
    case 5: return 9.0f;
    case 8: return 16.0f;
    default: return 100.0f;
    }
}

float Damage(int32_t type) {
    switch (type) {
    case 1:
    case 9: return 30.0f;
    case 3: return 40.0f;
    case 4:
    case 8: return 50.0f;
    case 5: return 20.0f;
    case 6: return 75.0f;
    default: return 0.0f;
    }
}

// New when not remembered yet; a full memory hurts without remembering.
bool Remember(uint32_t victim) {
    if (!victim) {
        AIModel_Trace("Invalid Actor");
        return false;
    }
    OBJ_tdst_GameObject *object = AIModel_ResolveRef(victim);
    // Both sides are resolved before comparing, so two words for one object count as the same
    // victim. The whole memory is searched before a free entry is taken, because entry 0 may have
    // expired while entry 1 still holds this victim.
    for (int32_t s = 0; s < kHitSlots; ++s)
        if (SlotsIO_Traps::mo_HitActor(Self(), s) && AIModel_ResolveRef(SlotsIO_Traps::mo_HitActor(Self(), s)) == object) return false;
    for (int32_t s = 0; s < kHitSlots; ++s)
        if (!SlotsIO_Traps::mo_HitActor(Self(), s)) {
            SlotsIO_Traps::mo_HitActor(Self(), s) = victim;
            SlotsIO_Traps::mf_HitTime(Self(), s) = AI_EvalFunc_TIMEGet_C();
            return true;
        }
    // With both entries taken, a third victim is hurt again on every check that touches it, until
    // an entry becomes free.
    AIModel_Trace("No more place in the array");
    return true;
}

// Picks the hit's position and direction by trap type, then sends one message with them, the
// damage and a packed code. A type without a case still sends, with a zero position and direction.
void Hurt(OBJ_tdst_GameObject *trap, OBJ_tdst_GameObject *victim, OBJ_tdst_GameObject *hitter) {
    AI_tdst_Instance *self = Self();
    const int32_t type = Type();
    MATH_tdst_Vector position{}, direction{};
    int32_t second = 0;
    switch (type) {
    case 1:
    case 9:
        position = VectorOps::PositionOf(trap);
        direction = Sight(trap);
        break;
    case 3: {
        position = VectorOps::PositionOf(hitter);
        direction = SecondAxis(trap);
        // The part in slot 0 hits along the trap's axis and another part hits the opposite way.
        if (AIModel_Ref(hitter) != Part(0)) direction = VectorOps::Negated(direction);
        second = SlotsIO_Traps::mi_HurtParam(self);
        break;
    }
    case 4: {
        position = VectorOps::PositionOf(hitter);
        direction = SecondAxis(hitter);
        const float frames = float(AI_EvalFunc_ANIPlayerFrameCountGet_C(trap, 0));
        // The direction turns round past the middle of the animation. With 40 frames, frame 20
        // still keeps it and frame 21 reverses it.
        if (AI_EvalFunc_ANIPlayerFrameGet_C(trap, 0) > frames * 0.5f) direction = VectorOps::Negated(direction);
        break;
    }
    case 5:
        position = VectorOps::PositionOf(hitter);
        direction = Sight(hitter);
        break;
    case 6:
        position = VectorOps::PositionOf(hitter);
        direction = SecondAxis(hitter);
        // Has to be stored before the code is packed below, which reads it back: 1 for the right
        // side, 2 otherwise.
        SlotsIO_Traps::mi_HurtSubKind(self) = SlotsIO_Traps::mi_RightSide(self) ? 1 : 2;
        break;
    case 8:
        position = VectorOps::PositionOf(trap);
        direction = Sight(trap);
        second = SlotsIO_Traps::mi_HurtParam(self);
        break;
    default: break;
    }
    // Packs three fields: 1 in the low four bits, the hurt kind from bit 4 and 512 plus the
    // sub-kind from bit 12. A blade wall of kind 4 on the right side gives 1 + 64 + 4096 * 513 =
    // 2101313. The kind must stay below 256 or it runs into the upper field.
    const int32_t code = 1 + 16 * SlotsIO_Traps::mi_HurtKind(self) + 4096 * (512 + SlotsIO_Traps::mi_HurtSubKind(self));
    AI_EvalFunc_MSGSendFull_C(victim, 1, trap, hitter, &position, &direction, Damage(type), 0.0f, code, second);
}

// Each overlapping object with a victim tag is hurt once while remembered.
void HurtOverlaps(OBJ_tdst_GameObject *trap, OBJ_tdst_GameObject *hitter, const uint32_t *list, int32_t count,
                  bool hold) {
    for (int32_t i = 0; i < count; ++i) {
        OBJ_tdst_GameObject *victim = AIModel_ResolveRef(list[i]);
        if (!victim) {
            AIModel_Trace("Invalid object");
            continue;
        }
        if (!(AI_EvalFunc_COLZoneTagGet_C(victim, 2) & kVictimTags)) continue;
        // Attaching comes before the memory test, so it also happens to a victim that was already
        // hurt. The victim hangs on the trap, not on the part that touched it.
        if (hold && SlotsIO_Traps::mi_HoldVictims(Self())) AI_EvalFunc_OBJHierarchyAttach_C(victim, trap);
        if (Remember(list[i])) Hurt(trap, victim, hitter);
    }
}

// The side a point sees the activator on: the third component of sight x direction.
float SideFrom(const MATH_tdst_Vector &from, const MATH_tdst_Vector &sight, const MATH_tdst_Vector &target) {
    // Callers use only the sign. With sight (0, 1, 0), a target at x = -3 from the point gives 0 *
    // 0 - 1 * -1 = 1, and one at x = +3 gives -1. A target exactly on the point skips the division
    // and gives 0.
    MATH_tdst_Vector d{target.x - from.x, target.y - from.y, target.z - from.z};
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (length > 0.0f) d = {d.x / length, d.y / length, d.z / length};
    return sight.x * d.y - sight.y * d.x;
}

} // namespace

// Trap and parts switch together, and both state words follow, so the collision flags and the
// stored state agree. Part slots that resolve to nothing are skipped.
void SetArmed(OBJ_tdst_GameObject *trap, bool armed) {
    const int32_t set = armed ? kArmFlag : 0, clear = armed ? 0 : kArmFlag;
    AI_EvalFunc_COLCobFlagsSetMask_C(trap, set, clear);
    for (int32_t s = 0; s < kSlots; ++s)
        if (OBJ_tdst_GameObject *part = AIModel_ResolveRef(Part(s))) AI_EvalFunc_COLCobFlagsSetMask_C(part, set, clear);
    SlotsIO_Traps::mi_Armed(Self()) = SlotsIO_Traps::mi_ArmedCopy(Self()) = armed ? 1 : 0;
}

// Stores the hurt kind that Hurt later packs into its message code, then tags the trap and fills
// its parts or effects as the type needs. An unknown type is traced and keeps the hurt kind it
// had.
void SetUp(OBJ_tdst_GameObject *trap) {
    g_trapHitsRefs.Refresh();
    AI_tdst_Instance *self = Self();
    switch (Type()) {
    case 1:
        SlotsIO_Traps::mi_HurtKind(self) = 2;
        // The guard tag 8 shares no bit with the victim mask 0x43, so this tag does not make the
        // trap a victim in HurtOverlaps, which tests the same zone number 2.
        AI_EvalFunc_COLZoneTagSet_C(trap, 2, kGuardTag);
        AI_EvalFunc_COLZoneTagSet_C(trap, 3, kGuardTag);
        break;
    case 2:
        SlotsIO_Traps::mi_HurtKind(self) = 2;
        AI_EvalFunc_COLZoneTagSet_C(trap, 3, kGuardTag);
        break;
    case 3:
        SlotsIO_Traps::mi_HurtKind(self) = 5;
        FillPart(trap, 0, IO_Traps_C_FirstChannel, kTemplate3A);
        FillPart(trap, 2, IO_Traps_C_SecondChannel, kTemplate3B);
        break;
    case 4:
        SlotsIO_Traps::mi_HurtKind(self) = 8;
        FillPart(trap, 0, IO_Traps_C_FirstChannel, kTemplate4);
        break;
    case 5:
        SlotsIO_Traps::mi_HurtKind(self) = 6;
        // While this is 1, FollowEffects keeps the emission stopped; StartAttack sets it back to
        // 0.
        SlotsIO_Traps::mi_Modifier15On(self) = 1;
        AI_EvalFunc_COLZoneTagSet_C(trap, 2, kGuardTag);
        AI_EvalFunc_COLZoneTagSet_C(trap, 3, kGuardTag);
        // StartAttack makes the same call with the two masks swapped, which undoes this for the
        // attack.
        AI_EvalFunc_COLInstanceFlags_C(trap, 0, kTrapHitsAllCollision);
        FillEffect(trap, 0, kEffect5A);
        FillEffect(trap, 1, kEffect5B);
        FillEffect(trap, 2, kEffect5C);
        break;
    case 6:
    case 12:
        SlotsIO_Traps::mi_HurtKind(self) = 4;
        // ChooseSide needs an activator to find the side, so a trap that starts by itself is given
        // the hero.
        if (SlotsIO_Traps::mi_AutoStart(self)) SlotsIO_Traps::mo_Activator(self) = g_trapHitsRefs.Value(kTrapHitsHero);
        FillPart(trap, 0, IO_Traps_C_FirstChannel, Type() == 6 ? kTemplate6 : kTemplate12);
        FillPart(trap, 2, IO_Traps_C_SecondChannel, Type() == 6 ? kTemplate6 : kTemplate12);
        // The type is rewritten only after both parts are filled, because the template choice
        // above still reads whether it was 6 or 12.
        SlotsIO_Traps::mi_TrapType(self) = C_BladeWall;
        break;
    case 8:
        SlotsIO_Traps::mi_HurtKind(self) = 3;
        FillPart(trap, 0, IO_Traps_C_FirstChannel, kTemplate8);
        AI_EvalFunc_COLInstanceFlags_C(trap, 0, kTrapHitsAllCollision);
        break;
    case 9:
        SlotsIO_Traps::mi_HurtKind(self) = 11;
        AI_EvalFunc_COLZoneTagSet_C(trap, 3, kGuardTag);
        FillEffect(trap, 0, kEffect9);
        break;
    default: AIModel_Trace("IO Traps: unknown trap type, the trap keeps no parts"); break;
    }
}

// Sets the slide to run from 0 out to its full length. The start position stored here is the point
// SlideStep measures from and ResetSlide goes back to, so both depend on this having run.
void Record(OBJ_tdst_GameObject *trap) {
    AI_tdst_Instance *self = Self();
    SlotsIO_Traps::mf_SlideTarget(self) = SlotsIO_Traps::mf_SlideDistance(self) = 0.0f;
    SlotsIO_Traps::mf_SlideTarget(self) = SlotsIO_Traps::mf_SlideLength(self);
    SlotsIO_Traps::mv_StartPosition(self) = SlotsIO_Traps::mv_CurrentPosition(self) = VectorOps::PositionOf(trap);
    SlotsIO_Traps::mv_StartSight(self) = Sight(trap);
}

void StartAttack(OBJ_tdst_GameObject *trap) {
    g_trapHitsRefs.Refresh();
    AI_tdst_Instance *self = Self();
    switch (Type()) {
    case 1:
        Record(trap);
        // Type 1 is not armed here; its start time is what AttackDone measures the attack against.
        SlotsIO_Traps::mf_AttackStart(self) = AI_EvalFunc_TIMEGet_C();
        break;
    case 3:
        Record(trap);
        SlotsIO_Traps::mi_HurtParam(self) = 1;
        SetArmed(trap, true);
        break;
    case 4:
        Record(trap);
        SetArmed(trap, true);
        break;
    case 5:
        Record(trap);
        SlotsIO_Traps::mi_Modifier15On(self) = 0;
        AI_EvalFunc_COLInstanceFlags_C(trap, kTrapHitsAllCollision, 0);
        SetArmed(trap, true);
        break;
    case 6:
        Record(trap);
        // The side is settled before arming, since Hurt reads it for the sub-kind of the hit.
        ChooseSide(trap);
        SetArmed(trap, true);
        break;
    case 8:
        Record(trap);
        AI_EvalFunc_COLInstanceFlags_C(trap, kTrapHitsAllCollision, 0);
        SetArmed(trap, true);
        break;
    case 9:
        Record(trap);
        SlotsIO_Traps::mi_Modifier15On(self) = 0;
        if (OBJ_tdst_GameObject *effect = AIModel_ResolveRef(Effect(0))) TrapHitsEmit(effect, true);
        SetArmed(trap, true);
        break;
    default: break;
    }
}

// One frame of the slide; true once it is back at 0 with a stop pending.
bool SlideStep(OBJ_tdst_GameObject *trap) {
    // Works as a there-and-back cycle. With length 4, speed 2 and a frame time of 0.1 the distance
    // grows by 0.2 a frame up to 4, the target then becomes 0 and the distance shrinks again. Back
    // at 0 it either reports the end or sets out once more.
    AI_tdst_Instance *self = Self();
    float &distance = SlotsIO_Traps::mf_SlideDistance(self), &target = SlotsIO_Traps::mf_SlideTarget(self);
    if (distance != target) {
        const float step = AI_EvalFunc_TIMEGetDt_C() * SlotsIO_Traps::mf_SlideSpeed(self);
        // The clamps make the distance land exactly on the target, which the exact comparisons
        // before and after need. Without them a step could jump past the target and the slide
        // would not settle.
        distance = target < distance ? std::max(distance - step, 0.0f) : std::min(distance + step, target);
        // The position is worked out from the start position each time rather than from the last
        // one, so rounding errors do not add up.
        SlotsIO_Traps::mv_CurrentPosition(self) = VectorOps::AddScaled(SlotsIO_Traps::mv_StartPosition(self), SecondAxis(trap), -distance);
        AI_EvalFunc_OBJPosSet_C(trap, &SlotsIO_Traps::mv_CurrentPosition(self));
    }
    if (distance != target) return false;
    // At the outer end a pending stop is not looked at yet; the trap first travels back, so it
    // ends at its start position.
    if (target > 0.0f) {
        target = 0.0f;
        return false;
    }
    if (SlotsIO_Traps::mi_StopPending(self)) return true;
    target = SlotsIO_Traps::mf_SlideLength(self);
    return false;
}

// Has effects besides its answer: types 5, 8 and 9 move one slide step per call, so it should be
// called once a frame, and type 1 goes through HeroInReach, which may set the input wait. Types 3,
// 4 and 6 do not end here, and an unknown type is done at once.
bool AttackDone(OBJ_tdst_GameObject *trap) {
    g_trapHitsRefs.Refresh();
    switch (Type()) {
    case 1: return !HeroInReach(trap) || AI_EvalFunc_TIMEElapsed_C(SlotsIO_Traps::mf_AttackStart(Self()), kSpikeAttackTime);
    case 3:
    case 4:
    case 6: return false;
    case 5:
    case 8:
    case 9: return SlideStep(trap);
    default: return true;
    }
}

void WarmUp(OBJ_tdst_GameObject *trap) {
    g_trapHitsRefs.Refresh();
    switch (Type()) {
    case 1:
        Particle(kWarmUp1A, VectorOps::PositionOf(trap));
        Particle(kWarmUp1B, VectorOps::PositionOf(trap));
        break;
    case 8: Particle(kWarmUp8, VectorOps::PositionOf(trap)); break;
    // Type 4 is already armed during its warm-up, before StartAttack arms it again.
    case 4: SetArmed(trap, true); break;
    default: AIModel_Trace("IO Traps: warm-up"); break;
    }
}

void ShowEffects(bool on) {
    for (int32_t n = 0; n < kSlots; ++n)
        if (OBJ_tdst_GameObject *effect = AIModel_ResolveRef(Effect(n))) TrapHitsEmit(effect, on);
}

void FollowEffects(OBJ_tdst_GameObject *trap, bool switchEmission) {
    // The counts match what SetUp creates: one effect for type 9, three for type 5 and none for
    // the others.
    const int32_t count = Type() == 9 ? 1 : Type() == 5 ? kSlots : 0;
    const MATH_tdst_Vector at = VectorOps::PositionOf(trap);
    const bool stopped = SlotsIO_Traps::mi_Modifier15On(Self()) != 0;
    for (int32_t n = 0; n < count; ++n)
        if (OBJ_tdst_GameObject *effect = AIModel_ResolveRef(Effect(n))) {
            AI_EvalFunc_OBJPosSet_C(effect, &at);
            if (switchEmission) TrapHitsEmit(effect, !stopped);
        }
}

// Distance and target both at 0 is the slide's resting state. Needs a start position from Record,
// as the trap is moved there.
void ResetSlide(OBJ_tdst_GameObject *trap) {
    AI_tdst_Instance *self = Self();
    SlotsIO_Traps::mf_SlideTarget(self) = SlotsIO_Traps::mf_SlideDistance(self) = 0.0f;
    SlotsIO_Traps::mv_CurrentPosition(self) = SlotsIO_Traps::mv_StartPosition(self);
    AI_EvalFunc_OBJPosSet_C(trap, &SlotsIO_Traps::mv_StartPosition(self));
}

// Tests run from cheap to costly: squared distance, then the overlap query, then the hero's state.
// A missing hero, missing list storage or missing hero variables all give false.
bool HeroInReach(OBJ_tdst_GameObject *trap) {
    g_trapHitsRefs.Refresh();
    OBJ_tdst_GameObject *hero = g_trapHitsRefs.Object(kTrapHitsHero);
    if (!hero || AI_EvalFunc_OBJDistSquared_C(trap, hero) >= kHeroReach) return false;
    AIModel_LocalArray list(kMaxOverlaps);
    if (!list.Elements() || AI_EvalFunc_COLBVOverlapList_C(trap, list.Elements(), kMaxOverlaps, 2, 2, 3, 0, 1) <= 0)
        return false;
    // Set as soon as the query finds an overlap, so it also happens when the tests below answer
    // false.
    if (int32_t *wait = g_trapHitsRefs.Var(kGlobalInputWait)) *wait = 1;
    const int32_t *moveClass = g_trapHitsRefs.Var(kHeroMoveClass), *bhvClass = g_trapHitsRefs.Var(kHeroBhvClass);
    // Fails only when the move class is not 2 and the behaviour class is 3; the other combinations
    // go on to the counter.
    if (!moveClass || !bhvClass || !(*moveClass == 2 || *bhvClass != 3)) return false;
    int32_t counter = 0;
    Vantor_fn_iGetCounter(hero, &counter);
    return counter > 0;
}

// Compares the activator's side from the trap's centre and from a point 4 units along the trap's
// axis. With sight (0, 1, 0) and axis (-1, 0, 0), an activator at x = -5 is on the positive side
// of both and selects left; at x = -3 the two disagree and the configured sides stay. A missing
// activator also leaves them alone.
void ChooseSide(OBJ_tdst_GameObject *trap) {
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *activator = AIModel_ResolveRef(SlotsIO_Traps::mo_Activator(self));
    if (!activator) {
        AIModel_Trace("The Trigger Actor is invalid");
        return;
    }
    if (!SlotsIO_Traps::mi_LeftSide(self) && !SlotsIO_Traps::mi_RightSide(self)) AIModel_Trace("Bad configuration used for the BladeWall");
    const MATH_tdst_Vector at = VectorOps::PositionOf(trap), sight = Sight(trap), target = VectorOps::PositionOf(activator);
    MATH_tdst_Vector x{};
    AI_EvalFunc_OBJAxisGetB_C(trap, &x);
    if (SideFrom(at, sight, target) > 0.0f) {
        if (SideFrom(VectorOps::AddScaled(at, x, kSideProbe), sight, target) > 0.0f) {
            SlotsIO_Traps::mi_LeftSide(self) = 1;
            SlotsIO_Traps::mi_RightSide(self) = 0;
        }
    } else if (SideFrom(VectorOps::AddScaled(at, x, -kSideProbe), sight, target) <= 0.0f) {
        SlotsIO_Traps::mi_LeftSide(self) = 0;
        SlotsIO_Traps::mi_RightSide(self) = 1;
    }
}

// Finds the held actors through the victim memory, so it must run before ClearHits empties it. An
// actor whose father is neither the trap nor one of its parts stays attached where it is.
void ReleaseHeld(OBJ_tdst_GameObject *trap) {
    for (int32_t s = 0; s < kHitSlots; ++s) {
        OBJ_tdst_GameObject *actor = AIModel_ResolveRef(SlotsIO_Traps::mo_HitActor(Self(), s));
        if (!actor) continue;
        OBJ_tdst_GameObject *father = AI_EvalFunc_OBJFatherGet_C(actor);
        bool held = father && father == trap;
        // The father test matters because an empty part slot resolves to null, which would
        // otherwise match an actor that has no father.
        for (int32_t p = 0; p < kSlots && !held; ++p) held = father && father == AIModel_ResolveRef(Part(p));
        if (held) AI_EvalFunc_OBJHierarchyDetach_C(actor);
    }
}

// Detaches nobody; it only lets the next touch hurt again.
void ClearHits() {
    for (int32_t s = 0; s < kHitSlots; ++s) {
        SlotsIO_Traps::mo_HitActor(Self(), s) = 0;
        SlotsIO_Traps::mf_HitTime(Self(), s) = 0.0f;
    }
}

// The time counts from the first hurt, as Remember does not renew it for a known victim. Hurt at
// 10.0 with a memory of 1.5, a victim still touching can be hurt again from about 11.5.
void ExpireHits() {
    for (int32_t s = 0; s < kHitSlots; ++s)
        if (SlotsIO_Traps::mo_HitActor(Self(), s) && AI_EvalFunc_TIMEElapsed_C(SlotsIO_Traps::mf_HitTime(Self(), s), SlotsIO_Traps::mf_HitMemory(Self()))) {
            SlotsIO_Traps::mo_HitActor(Self(), s) = 0;
            SlotsIO_Traps::mf_HitTime(Self(), s) = 0.0f;
        }
}

void StrikeEffects(OBJ_tdst_GameObject *trap, int32_t channelChoice) {
    g_trapHitsRefs.Refresh();
    switch (Type()) {
    case 3: {
        const MATH_tdst_Vector at = VectorOps::AddScaled(VectorOps::PositionOf(trap), Sight(trap), 2.0f);
        Particle(kStrike3A, at);
        Particle(kStrike3B, at);
        break;
    }
    case 6: {
        // Only a choice of 1 takes the first channel; other values take the second.
        const int32_t number = channelChoice == 1 ? IO_Traps_C_FirstChannel : IO_Traps_C_SecondChannel;
        OBJ_tdst_GameObject *channel = AI_EvalFunc_FindEntry_C(trap, number);
        if (!channel) break;
        const MATH_tdst_Vector at = VectorOps::PositionOf(channel), sight = Sight(channel);
        Particle(kStrike6Far, VectorOps::AddScaled(at, sight, 2.0f));
        Particle(kStrike6Near, VectorOps::AddScaled(at, sight, 0.5f));
        break;
    }
    case 4: {
        OBJ_tdst_GameObject *channel = AI_EvalFunc_FindEntry_C(trap, IO_Traps_C_SecondChannel);
        if (!channel) break;
        MATH_tdst_Vector third{};
        AI_EvalFunc_OBJAxisGetA_C(channel, &third);
        Particle(kStrike4, VectorOps::AddScaled(VectorOps::AddScaled(VectorOps::PositionOf(channel), SecondAxis(channel), 2.5f), third, 6.0f));
        break;
    }
    default: break;
    }
}

// Stops at the first destroy that does not return TrackDone and passes that result up. Each word
// is zeroed before the early return, so a later call carries on with the remaining objects instead
// of destroying the same one twice.
int32_t Destroy() {
    int32_t result = AIModel_C_TrackDone;
    for (int32_t n = 0; n < kSlots; ++n) {
        if (OBJ_tdst_GameObject *effect = AIModel_ResolveRef(Effect(n))) result = OBJ_Destroy_C(effect);
        Effect(n) = 0;
        if (result != AIModel_C_TrackDone) return result;
    }
    for (int32_t s = 0; s < kSlots; ++s) {
        if (OBJ_tdst_GameObject *part = AIModel_ResolveRef(Part(s))) {
            AI_EvalFunc_OBJHierarchyDetach_C(part);
            result = OBJ_Destroy_C(part);
        }
        Part(s) = 0;
        if (result != AIModel_C_TrackDone) return result;
    }
    return result;
}

// The hero's distance decides whether the trap checks at all, so other victims are hurt only while
// the hero is near. For type 5, offsets of 2 and 2 give 8, which is below 9 and passes; 3 and 0
// give 9 and do not.
void CheckHit(OBJ_tdst_GameObject *trap) {
    g_trapHitsRefs.Refresh();
    OBJ_tdst_GameObject *hero = g_trapHitsRefs.Object(kTrapHitsHero);
    if (!hero) return;
    const MATH_tdst_Vector a = VectorOps::PositionOf(trap), b = VectorOps::PositionOf(hero);
    const float dx = a.x - b.x, dy = a.y - b.y;
    if (!(dx * dx + dy * dy < Reach(Type())) || !(std::fabs(a.z - b.z) < kHeightReach)) return;
    AIModel_LocalArray list(kMaxOverlaps);
    if (!list.Elements()) return;
    const int32_t count = AI_EvalFunc_COLBVOverlapList_C(trap, list.Elements(), kMaxOverlaps, 3, 2, 3, 0, 1);
    // An overlap with the trap itself ends the check here, so the parts are tested only when the
    // trap's own query finds nothing.
    if (count > 0) {
        HurtOverlaps(trap, trap, list.Elements(), count, false);
        return;
    }
    for (int32_t s = 0; s < kSlots; ++s) {
        OBJ_tdst_GameObject *part = AIModel_ResolveRef(Part(s));
        if (!part) continue;
        const int32_t touching = AI_EvalFunc_COLBVOverlapList_C(part, list.Elements(), kMaxOverlaps, 3, 2, -1, 0, 0);
        // The part is passed as the hitter, so Hurt takes position or direction from it where the
        // type asks for that. Parts may also hold their victims, unlike the trap's own body above.
        // A count of 0 or less does nothing.
        HurtOverlaps(trap, part, list.Elements(), touching, true);
    }
}

} // namespace TrapParts

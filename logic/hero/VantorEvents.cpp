// The hero's event messages (id 2): the timed events of his actions
// (footfalls, the dangerous frames of a blow, grabbing and dropping a carried
// object, sheathing the sword) and the notifications of level objects and
// scripts, each turned into one small effect.
#include <array>

#include "ai/AItime.h"
#include "ai/builtins/AIparticles.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIgfxeffects.h"
#include "ai/builtins/AImaterials.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjlife.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIsound.h"
#include "ai/ai_messages.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/hero/Vantor.h"
#include "logic/hero/VantorCombat.h"
#include "logic/hero/VantorEffects.h"
#include "logic/hero/VantorHealth.h"
#include "logic/hero/VantorHits.h"
#include "logic/hero/VantorMessages.h"
#include "logic/hero/VantorProbes.h"
#include "logic/hero/VantorRig.h"
#include "logic/hero/VantorShared.h"
#include "logic/hero/VantorSwitching.h"
#include "logic/hero/VantorSwords.h"
#include "logic/hero/VantorZones.h"
#include "logic/interface/GameInterfaceManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/Global.h"
#include "logic/shared/WellKnown.h"

using namespace Vantor;

namespace {

// kScriptDestroyed is the result of OBJ_Destroy_C on which event 216 leaves the handler at once,
// before it writes to the instance again.
constexpr int32_t kEventId = 2, kScriptDestroyed = 6;
constexpr int32_t kGroundReports = 64, kWallReports = 128, kLastCast = 0xffff, kWaterSurface = 53;
// These kinds go unchanged to Global::fn_GenerateFootStepParticles as its type. kEventsSplash is
// not tied to water: hanging feet and hands use it too, with a zero direction.
constexpr int32_t kEventsFootstep = 0, kWeaponHit = 1, kEventsSplash = 2, kLanding = 3;
// The two fours are unrelated: one is an object flag tested on the ground's object, the other a
// hierarchy entry of the hero.
constexpr int32_t kEventsMarkedFlag = 4, kCarryHandEntry = 4, kVisualEntry = 22;
// Eight pickups make one more tank, up to ten tanks. PowerPickUp counts them in mi_TankProgress,
// so the progress between two events stays in the range 0 to 7.
constexpr int32_t kMaxHealthCap = 250, kTankLevels = 10, kTanksPerLevel = 8;
// Same bit in two different flag words: kPulseFlag belongs to the hero's dynamics flags,
// kBubblesFlag to the particle flags of an emitter.
constexpr uint32_t kPulseFlag = 0x40000, kBubblesFlag = 0x40000;
constexpr MATH_tdst_Vector kEventsDown{0.0f, 0.0f, -1.0f}, kEventsZero{0.0f, 0.0f, 0.0f};

// The order must match the key table below, because each name is used as an index into it.
// R_EventsCount sizes that table.
enum EventsRef {
    R_Hud,
    R_PickUpSound,
    R_Global,
    R_PoleDust,
    R_MarkedDust,
    R_Washing,
    R_SecondWeaponFx,
    R_Bubbles,
    R_WaterSplash,
    R_BoneDust,
    R_EventsCount
};
RefCache<R_EventsCount> g_eventsRefs(std::array<AIModel_tdst_Key, R_EventsCount>{{{'(', 0x0e00027f},
                                                                 {'/', 0xf00300ed},
                                                                 {'(', AIModel_C_Key_Global},
                                                                 {'(', 0x2e004f22},
                                                                 {'(', 0x2e010ecf},
                                                                 {'(', 0x2e005b3a},
                                                                 {'(', 0x2e010f40},
                                                                 {'(', 0x2e005825},
                                                                 {'(', 0x2e004efd},
                                                                 {'(', 0x8700536e}}});

// Links in the instance and in messages are plain words and are resolved at each use. The result
// can be null, so a caller that needs a position falls back on the hero's own.
OBJ_tdst_GameObject *EventsRef(uint32_t word) { return AIModel_ResolveRef(word); }

// Without the Global object the effect is dropped silently. Callers filter out surface -1 first,
// since it stands for no surface.
void Particles(int32_t type, int32_t surface, const MATH_tdst_Vector &at, const MATH_tdst_Vector &direction) {
    if (OBJ_tdst_GameObject *global = g_eventsRefs.Object(R_Global))
        Global::fn_GenerateFootStepParticles(global, type, surface, &at, &direction);
}

// The three extra vectors default to zero. Callers that care pass unit axes, as the pole dust and
// the washing effect do.
void Instance(int ref, const MATH_tdst_Vector &at, const MATH_tdst_Vector &a = kEventsZero,
              const MATH_tdst_Vector &b = kEventsZero, const MATH_tdst_Vector &c = kEventsZero) {
    if (OBJ_tdst_GameObject *particles = g_eventsRefs.Object(ref)) AI_EvalFunc_GFXParticleAddInstance_C(particles, &at, &a, &b, &c, nullptr);
}

// The weapon an event parameter names: 1 and 2 the feet, 3 the second weapon, others the index itself.
int32_t WeaponOf(int32_t p) { return p == 1 || p == 2 ? 2 : p == 3 ? 1 : p; }

// A footfall on the ground at the point; bit is the water flag of the foot (0 for none).
void GroundFootfall(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self, const MATH_tdst_Vector &at, int32_t bit) {
    // The report must exist before its surface byte or its other object is read. The dust for a
    // marked object does not depend on the surface byte, so it can appear even when that byte is
    // -1.
    if (AI_EvalFunc_COLReportExists_C(hero, kGroundReports)) {
        const int32_t surface = AI_EvalFunc_COLReportSurfaceByteGet_C(hero, kGroundReports);
        if (surface != -1) Particles(kEventsFootstep, surface, at, kEventsDown);
        OBJ_tdst_GameObject *other = AI_EvalFunc_COLReportOtherGet_C(hero, kGroundReports);
        if (other && AI_EvalFunc_OBJFlagsTest_C(other, kEventsMarkedFlag)) Instance(R_MarkedDust, Plus(at, kEventsDown, 0.5f));
    }
    // A foot leaves a water event only while the hero is out of the water and his last contact is
    // under 10 seconds old. Vantor_bhv_FrameControl clears the bits just before it handles
    // messages, so they describe the footfalls of one frame.
    if (!S::mb_InWater(self) && !AI_EvalFunc_TIMEElapsed_C(S::mf_WaterContactTime(self), 10.0f))
        S::mi_WaterEventBits(self) |= bit;
}

// The behaviour class decides where the surface comes from: a stored ground or hang surface, a
// live ground report or a live wall report. Code 218 takes foot A and 219 foot B, and an
// unresolved foot is replaced by the hero's position.
void Footfall(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self, int32_t code) {
    OBJ_tdst_GameObject *foot = EventsRef(code == 218 ? S::o_FootA(self) : S::o_FootB(self));
    const MATH_tdst_Vector at = Position(foot ? foot : hero);
    const MATH_tdst_Vector sight = Sight(hero);
    switch (S::mi_BhvClass(self)) {
    case 7:
        if (S::mi_GroundSurface(self) != -1) Particles(kLanding, S::mi_GroundSurface(self), at, sight);
        break;
    case 9:
        if (S::mi_PoleCounter(self) == 2) Instance(R_PoleDust, at, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
        break;
    case 8:
        if (S::mi_HangSurface(self) != -1) {
            Particles(kEventsFootstep, S::mi_HangSurface(self), at, kEventsDown);
            // The second effect sits a quarter unit behind the foot, against the line of sight.
            Particles(kEventsSplash, S::mi_HangSurface(self), Plus(at, sight, -0.25f), kEventsZero);
        }
        break;
    case 15:
        if (AI_EvalFunc_COLReportExists_C(hero, kGroundReports)) {
            const int32_t surface = AI_EvalFunc_COLReportSurfaceByteGet_C(hero, kGroundReports);
            // This break leaves the whole switch, so neither of the two effects appears without a
            // surface.
            if (surface == -1) break;
            Particles(kEventsFootstep, surface, at, kEventsDown);
            MATH_tdst_Vector second;
            AI_EvalFunc_OBJAxisGetC_C(hero, &second);
            // A draw of 0 puts the second effect 0.15 to one side of the foot along the hero's
            // axis, any other draw puts it 0.15 to the other side.
            Particles(kEventsSplash, surface, Plus(at, second, AI_EvalFunc_MATHRandInt_C(0, 2) ? 0.15f : -0.15f), kEventsZero);
        }
        break;
    case 5:
        if (AI_EvalFunc_COLReportExists_C(hero, kWallReports)) {
            const int32_t surface = AI_EvalFunc_COLReportSurfaceByteGet_C(hero, kWallReports);
            // Behaviour 1056 sends the particles along the stored previous wall normal, other
            // behaviours of this class along the hero's sight.
            if (surface != -1)
                Particles(kLanding, surface, at, S::mi_BhvId(self) == 1056 ? S::v_WallNormalPrev(self) : sight);
        }
        break;
    // Foot A sets water bit 1 and foot B bit 2, so both can be recorded in the same frame.
    default: GroundFootfall(hero, self, at, code == 218 ? 1 : 2); break;
    }
}

void PowerPickUp(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self) {
    // Despite its prefix the field is compared with 2, not used as a yes or no. With another value
    // nothing happens at all, and the link object is kept as well.
    if (S::mb_UnlimitedSource(self) != 2) return;
    // At the cap of ten tanks the pickup is a plain refill: no progress is counted and no HUD
    // event is played, but the sound and the message to the link still follow.
    if (S::mi_MaxRewindTanks(self) >= kTankLevels) {
        S::mi_RewindTanks(self) = S::mi_MaxRewindTanks(self);
        S::mi_Vell(self) = S::mi_MaxVell(self);
    } else if (++S::mi_TankProgress(self) < kTanksPerLevel) {
        S::mi_RewindTanks(self) = S::mi_MaxRewindTanks(self);
        S::mi_Vell(self) = S::mi_MaxVell(self);
        GameInterfaceManager_fn_PlayHUDEvent(g_eventsRefs.Object(R_Hud), 1);
    } else {
        // The eighth pickup arrives here: progress 7 is raised to 8, which is no longer below 8. A
        // maximum of 3 tanks becomes 4, the tanks are filled to the new maximum and the count
        // restarts at 0.
        S::mi_MaxRewindTanks(self) += 1;
        S::mi_RewindTanks(self) = S::mi_MaxRewindTanks(self);
        S::mi_TankProgress(self) = 0;
        S::mi_Vell(self) = S::mi_MaxVell(self);
        GameInterfaceManager_fn_PlayHUDEvent(g_eventsRefs.Object(R_Hud), 2);
    }
    AI_EvalFunc_SNDCall_C(hero, 2, g_eventsRefs.Value(R_PickUpSound));
    // The link object is told before the reference is cleared, because afterwards it could not be
    // found. Code 215 is read here by that object, not by the hero's own case 215.
    if (OBJ_tdst_GameObject *link = EventsRef(S::mo_LinkObject(self))) AI_EvalFunc_MSGSendSimple_C(link, kEventId, 215);
    S::mo_LinkObject(self) = 0;
}

void SwordAway(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self) {
    Vantor_fn_EndTimePower(hero, 1);
    const float now = AI_EvalFunc_TIMEGet_C();
    // Classes 3 and 10 get their own way back to an unarmed stance. Any other class has its time
    // power ended and its idle counters reset, nothing more.
    if (S::mi_BhvClass(self) == 3) {
        AI_EvalFunc_ACTPlayerActionSet_C(hero, 437);
        S::mb_WeaponDrawn(self) = 0;
        S::mf_WeaponToggleTime(self) = now;
        // The idle start is backdated by the whole delay, so the delay counts as already run out:
        // at time 100 with a delay of 5 the start becomes 95.
        S::mf_IdleStartTime(self) = now - S::mf_IdleDelay(self);
        S::b_IdleLowHealthChecked(self) = 0;
        S::mi_Posture(self) = S::mb_InWater(self) ? 2 : 0;
        const int32_t moveClass = S::mi_MoveClass(self), posture = S::mi_Posture(self);
        // The move class is the first index into the action table, so values outside 0 to 2 must
        // not reach it. The posture is 0 or 2 here, as set just above.
        if (moveClass >= 0 && moveClass < 3) AI_EvalFunc_ACTActionSet_C(hero, S::mt_MoveActions(self, moveClass, posture));
    } else if (S::mi_BhvClass(self) == 10) {
        // The combat target and action object are dropped before the change to movement, so that
        // the transition does not start with them still set.
        S::mo_CombatTarget(self) = 0;
        S::mo_ActionObject(self) = 0;
        S::mi_MoveClass(self) = 0;
        Vantor_fn_TransitionToMovement(hero, 0, 23, 16, 10);
    }
    S::mi_IdleStep(self) = 0;
    S::mi_IdleRepeat(self) = 0;
}

void SwordOnGround(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self) {
    OBJ_tdst_GameObject *sword = EventsRef(S::mo_Sword(self));
    if (!sword) return;
    // The ray starts half a unit along the sword's first axis and runs half a unit straight down.
    // If it meets nothing, there is no effect.
    const MATH_tdst_Vector start = Plus(Position(sword), FirstAxis(sword), 0.5f), reach{0.0f, 0.0f, -0.5f};
    if (!WorldRayObject(hero, start, reach)) return;
    MATH_tdst_Vector hit;
    AI_EvalFunc_COLRayHitPointGet_C(hero, &hit);
    // Water is tested first and returns, so a blade over water gives the splash alone and not the
    // surface particles as well.
    if (AI_EvalFunc_COLReportSurfaceIdGet_C(hero, kLastCast) == kWaterSurface) {
        Instance(R_WaterSplash, Plus(hit, C_Up, 0.25f));
        return;
    }
    const int32_t surface = AI_EvalFunc_COLReportSurfaceByteGet_C(hero, kLastCast);
    if (surface != -1) Particles(kWeaponHit, surface, hit, Sight(hero));
}

} // namespace

// Vantor_bhv_ProcessMessages calls this once for each event message. The scope and the refreshed
// references come first, since the cases and their helpers read both. An unknown code does
// nothing.
void Vantor_ProcessEventMessages(OBJ_tdst_GameObject *hero, const AI_tdst_Message *message) {
    S::Procedure scope(hero);
    g_eventsRefs.Refresh();
    AI_tdst_Instance *self = Self();
    if (message->i_Id != kEventId) AIModel_Trace("Vantor->ProcessEventMessages : Message ID is not Event type.");
    // The meaning of these values depends on the code: p may be a weapon, a side, an on or off
    // switch or a set of flags, and f a blend value or an amount.
    const int32_t p = message->i_Int2;
    const float f = message->f_Float1;
    const MATH_tdst_Vector second{message->af_Vector2[0], message->af_Vector2[1], message->af_Vector2[2]};
    switch (message->i_Int1) {
    case 202: Vantor_fn_ResetLinkedObject(hero); break;
    case 213:
        if (S::mi_BhvId(self) == 1140) break;
        // Feet are snapped before their weapon is switched on. The parameter is translated by
        // WeaponOf: 1 and 2 both give weapon 2, while 3 gives weapon 1.
        if (p == 1 || p == 2) Vantor_fn_SnapFootZDE(hero, p);
        Vantor_fn_ClearHistory(hero);
        Vantor_fn_SetWeaponActivation(hero, WeaponOf(p), 1);
        break;
    case 214:
        // Counterpart of 213 for the end of the dangerous frames. It has no test for behaviour
        // 1140, so a weapon can be switched off in that behaviour too.
        if (S::mi_HitCount(self) == 0) S::mb_NoRecoverAction(self) = 0;
        Vantor_fn_ClearHistory(hero);
        Vantor_fn_SetWeaponActivation(hero, WeaponOf(p), 0);
        break;
    case 215:
        AttachAt(EventsRef(S::mo_LinkObject(self)), AI_EvalFunc_FindEntry_C(hero, kCarryHandEntry), {0.0409f, 0.0377f, 0.27f},
                 {1, 0, 0}, {0, 1, 0}, {0, 0, -1});
        break;
    case 216:
        // The object leaves the hero's hierarchy before it is destroyed. The link word is cleared
        // last, and the early return skips that.
        if (OBJ_tdst_GameObject *link = EventsRef(S::mo_LinkObject(self))) {
            AI_EvalFunc_OBJHierarchyDetach_C(link);
            // The carried object may be the one whose script runs: nothing of it is touched afterwards.
            if (OBJ_Destroy_C(link) == kScriptDestroyed) return;
        }
        S::mo_LinkObject(self) = 0;
        break;
    case 217: PowerPickUp(hero, self); break;
    case 218:
    case 219: Footfall(hero, self, message->i_Int1); break;
    case 224:
    case 225: Vantor_fn_SetWeaponModifiers(hero, p, message->i_Int1 == 224); break;
    case 226: Vantor_fn_ClearHistory(hero); break;
    case 229:
    case 230: Vantor_fn_SnapSword(hero, message->i_Int1 == 230, p); break;
    case 232: Vantor_fn_StartModeBlend(hero, p, f, 0.0f); break;
    case 233: Vantor_fn_StartHandIkBlend(hero, p, f); break;
    case 234: Vantor_fn_EnableControls(hero, p); break;
    case 235:
        // The action is tested after Vantor_SetupZde, so bits 0, 1 and 4 (0x13) are added on top
        // of the new setup. In the reverse order the setup could undo them.
        Vantor_SetupZde(hero, p);
        // The body zones come back after the roll (the collision-element flags are the zones' active mask).
        if (AI_EvalFunc_ACTCurrentActionGet_C(hero) == 42) AI_EvalFunc_COLZoneActiveMaskSetMask_C(hero, 0x13, 0);
        break;
    case 236: S::mi_AttackCount(self) = p; break;
    case 237: S::f_EventTime496(self) = AI_EvalFunc_TIMEGet_C(); break;
    case 238:
        // The remaining resets make the next deflection count as new: with the quadrant back at 0,
        // ReadStick sees a change whichever way the stick goes.
        if (S::mf_StickDirectLevel(self) > C_StickDeadZone) S::mf_StickReleaseTime(self) = AI_EvalFunc_TIMEGet_C();
        S::mi_StickTap(self) = 0;
        S::mi_StickQuadrant(self) = 0;
        S::mi_StickScreenDir(self) = 0;
        break;
    case 241: {
        // In class 25 the old link must be let go before mo_LinkObject is overwritten further
        // down, otherwise the reference to it would be lost.
        if (S::mi_BhvClass(self) == 25) {
            if (S::mi_BhvId(self) == 2501 || S::mi_BhvId(self) == 2502) Vantor_fn_ResetLinkedObject(hero);
            if (S::mi_BhvId(self) == 2503) Vantor_fn_DropLinkedObject(hero);
        }
        S::mb_MoveToActive(self) = 1;
        S::mb_MoveToDone(self) = 0;
        S::mi_MoveToFlags(self) = p;
        // Bit 4 asks for an immediate change to movement: p = 5 has it, p = 3 does not.
        if (p & 4) Vantor_fn_TransitionToMovement(hero, -1, C_NoAction, 0, 0);
        OBJ_tdst_GameObject *goal = EventsRef(message->st_Second.ul_Word);
        S::mo_LinkObject(self) = message->st_Second.ul_Word;
        // Without a resolvable goal the wanted direction keeps its former value, but the move is
        // still started.
        if (goal) S::mv_WantedDir(self) = FlatDirection(Position(hero), Position(goal), Sight(hero));
        S::mv_MoveToSight(self) = second;
        // From here Vantor_bhv_FrameControl zeroes the stick instead of reading it. As messages
        // are handled before the stick, this holds from the same frame on.
        S::mb_ControlsEnabled(self) = 0;
        break;
    }
    case 242:
        // Both words are resolved so that objects are compared and not their references. The
        // action object is dropped only if the sender is that object.
        if (EventsRef(message->st_Sender.ul_Word) == EventsRef(S::mo_ActionObject(self))) S::mo_ActionObject(self) = 0;
        break;
    case 243: {
        OBJ_tdst_GameObject *source = EventsRef(message->st_Second.ul_Word);
        // A source named by the message wins. The one stored by event 244 is the fallback.
        Vantor_fn_CopyTargetList(hero, source ? source : EventsRef(S::mo_TargetListSource(self)), 0);
        break;
    }
    case 244: S::mo_TargetListSource(self) = message->st_Second.ul_Word; break;
    case 245: {
        OBJ_tdst_GameObject *hand = EventsRef(p == 0 || p == 3 ? S::mo_HandRight(self) : S::mo_HandLeft(self));
        const MATH_tdst_Vector at = hand ? Position(hand) : Position(hero);
        // Levels cleaned for each parameter, with -1 as an unused place: p = 0 cleans levels 2 and
        // 4, p = 2 cleans level 5 alone. A parameter outside 0 to 3 cleans nothing, though the
        // effect still appears.
        static constexpr int32_t kLevels[4][2] = {{2, 4}, {0, 3}, {5, -1}, {1, -1}};
        if (p >= 0 && p < 4)
            for (int32_t level : kLevels[p])
                if (level >= 0) Vantor_fn_CleanClothes(hero, level, f);
        Instance(R_Washing, at, {1, 0, 0}, {0, 0, 1}, {0, 1, 0});
        break;
    }
    case 246: AI_EvalFunc_OBJBoneGroupSet_C(hero, kVisualEntry, nullptr); break;
    case 247:
        if (p == 0) Vantor_fn_StoreReferenceVectors(hero, &kEventsZero, 0.2f);
        if (p == 1) {
            const MATH_tdst_Vector raised{0.0f, 0.3f, 0.0f};
            Vantor_fn_StoreReferenceVectors(hero, &raised, 0.2f);
        }
        break;
    case 249:
        // The maximum grows by 15 up to 250: 200 becomes 215, 240 becomes 250. Health is then
        // filled to the new maximum.
        S::mi_MaxHealth(self) = S::mi_MaxHealth(self) + 15 > kMaxHealthCap ? kMaxHealthCap : S::mi_MaxHealth(self) + 15;
        S::mi_Health(self) = S::mi_MaxHealth(self);
        GameInterfaceManager_fn_PlayHUDEvent(g_eventsRefs.Object(R_Hud), 0);
        break;
    case 254:
        S::mb_SecondWeapon(self) = p;
        AI_EvalFunc_OBJHiddenSet_C(EventsRef(S::mo_SecondWeapon(self)), p == 0);
        AI_EvalFunc_OBJHiddenSet_C(g_eventsRefs.Object(R_SecondWeaponFx), p == 0);
        break;
    case 255: S::i_PushFieldMode(self) = 2; break;
    case 256: S::i_PushFieldMode(self) = 0; break;
    // Bit 0 leaves the water event bits as they are, because no particular foot is meant.
    case 257: GroundFootfall(hero, self, Position(hero), 0); break;
    case 258:
    case 259:
        if (S::mi_BhvClass(self) == 7 && S::mi_HangSurface(self) != -1) {
            OBJ_tdst_GameObject *hand = EventsRef(message->i_Int1 == 258 ? S::mo_HandRight(self) : S::mo_HandLeft(self));
            const MATH_tdst_Vector at = hand ? Position(hand) : Position(hero);
            Particles(kEventsFootstep, S::mi_HangSurface(self), at, kEventsDown);
            Particles(kEventsSplash, S::mi_HangSurface(self), at, kEventsZero);
        }
        break;
    case 262: {
        const MATH_tdst_Vector at = Position(hero), sight = Sight(hero);
        Vantor_fn_QueryBetween(hero, &at, &sight, 1);
        if (S::mi_GroundSurface(self) != -1) Particles(kLanding, S::mi_GroundSurface(self), at, sight);
        break;
    }
    case 263: SwordAway(hero, self); break;
    case 264: Vantor_fn_SwordGlint(hero); break;
    case 265:
        if (OBJ_tdst_GameObject *bubbles = g_eventsRefs.Object(R_Bubbles)) {
            // This is the emitter whose same flag Vantor_bhv_ProcessMessages clears when a hurt
            // message is taken. Clearing it here also sets parameter 23 to a height above the
            // hero, 0.3 in water and 0.65 outside it.
            if (p == 1) {
                AI_EvalFunc_GFXParticleFlagsSetMask_C(bubbles, int32_t(kBubblesFlag), 0);
            } else {
                AI_EvalFunc_GFXParticleFlagsSetMask_C(bubbles, 0, int32_t(kBubblesFlag));
                AI_EvalFunc_GFXParticleParamSet_C(bubbles, 23, Position(hero).z + (S::mb_InWater(self) ? 0.3f : 0.65f));
            }
        }
        break;
    case 266: S::i_PulseState(self) = 1; break;
    // The bit goes into exactly one of the two masks: a nonzero p sets it, zero clears it.
    case 267: AI_EvalFunc_DYNFlagsSetMask_C(hero, p ? int32_t(kPulseFlag) : 0, p ? 0 : int32_t(kPulseFlag)); break;
    case 268: SwordOnGround(hero, self); break;
    case 269:
        if (OBJ_tdst_GameObject *dust = g_eventsRefs.Object(R_BoneDust)) {
            OBJ_tdst_GameObject *bone = EventsRef(p ? S::mo_Bone14(self) : S::mo_Bone13(self));
            const MATH_tdst_Vector at = bone ? Position(bone) : Position(hero);
            // Both parameters are written before the instance is added, so the new dust starts
            // with the height of this bone.
            AI_EvalFunc_GFXParticleParamSet_C(dust, 23, at.z + 0.3f);
            AI_EvalFunc_GFXParticleParamSet_C(dust, 1, 0.15f);
            Instance(R_BoneDust, at);
        }
        break;
    case 270: Vantor_fn_LandingEffects(hero, 4.0f); break;
    case 700: S::mb_BalanceLandAlt(self) = 1; break;
    default: break;
    }
}

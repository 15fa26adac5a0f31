// What follows a heavy hit: the throw back onto the feet (class 18, entries
// 1801 and 1802) and the knock-down (1803 to 1806): falling, lying, blocking
// and striking from the ground, getting up. A throw over a ledge falls on;
// while he lies the hero pushes the enemies off himself.
#include "logic/hero/VantorKnocks.h"

#include <array>
#include <cmath>

#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AImaths.h"
#include "logic/combat/ActorManager.h"
#include "logic/hero/VantorCombat.h"
#include "logic/hero/VantorIdle.h"
#include "logic/hero/VantorLines.h"
#include "logic/hero/VantorPad.h"
#include "logic/hero/VantorShared.h"
#include "logic/hero/VantorSwitching.h"
#include "logic/hero/VantorZones.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"

using namespace Vantor;

namespace {

// Runs the two knock behaviours as small state machines on mi_BhvId, one entry per call. Each call
// refreshes the shared references, tests the ground once and hands hero and instance to the
// helpers in a Frame. A new entry written during a call is acted on in the next one. Losing the
// ground in the throw, the landing or the falling entry leads out into a fall, and a caught line
// ends the call before any further change. From the lying entry the hero leaves by a strike, by
// getting up or through the block entry, which returns to it.
constexpr int Done = AIModel_C_TrackDone;
constexpr int32_t kGroundReports = 64, kWallReports = 128, kRepulsingSurface = 32;
constexpr int32_t kJumpButton = 0, kSwordButton = 2, kSecondButton = 3, kBlockButton = 5;
constexpr int32_t kFall = 59, kFallDown = 399, kFallingDown = 419, kLie = 422, kBlock = 423, kStrikeAttempt = 442,
                  kGroundStrike = 551, kGroundSecondStrike = 555, kGetUp = 421, kGuard = 450;
constexpr int32_t kThrown = 1801, kLanded = 1802, kFalling = 1803, kLying = 1804, kRising = 1805, kBlocking = 1806;
constexpr int32_t kCombatClass = 10, kGroundStrikeEntry = 1808, kLyingZones = 5;
constexpr uint32_t kNoGroundProbe = 0x40000000;
constexpr float kPressAge = 0.2f, kStrikeCone = 3.141593f, kStrikeRange = 4.5f, kBlockBlendRate = 7.0f;
constexpr int32_t kEnemies = 1, kStrikeSelection = 5;

// The order has to match the keys in g_refs, as these values index them.
enum Ref { R_ActorManager, R_Combat, R_Grab, R_Count };
RefCache<R_Count> g_refs(std::array<AIModel_tdst_Key, R_Count>{
    {{'(', AIModel_C_Key_ActorManager}, {'\'', 0x057ccb4d}, {'\'', 0x0a000529}}});

struct Frame {
    OBJ_tdst_GameObject *hero;
    AI_tdst_Instance *self;
};

bool OnGround(const Frame &f) { return AI_EvalFunc_COLReportExists_C(f.hero, kGroundReports) != 0; }
bool Finished(const Frame &f) { return AI_EvalFunc_ACTActionFinished_C(f.hero) != 0; }
// The result starts at 0, so a button that isn't reported counts as not held.
bool KnocksHeld(const Frame &f, int32_t button) {
    int32_t out = 0;
    Vantor_fn_iJoyButtonValue(f.hero, &out, S::mi_PadIndex(f.self), button);
    return out != 0;
}
bool KnocksPressedWithin(const Frame &f, int32_t button) {
    int32_t out = 0;
    Vantor_fn_bButtonPressedRecently(f.hero, &out, S::mi_PadIndex(f.self), button, kPressAge);
    return out != 0;
}
bool CaughtLine(const Frame &f) {
    int32_t caught = 0;
    Vantor_fn_bCatchLineInReachBhv(f.hero, &caught);
    return caught != 0;
}

// Into the fall with the action; a throw keeps the fall start it stored.
void KnocksFall(const Frame &f, int32_t action, int32_t item, int32_t value1, int32_t value2) {
    // The wanted direction is cleared after the change, so the fall doesn't begin with the
    // steering of the knock.
    Vantor_fn_SetBehaviour(f.hero, action, 0, 0, item, value1, value2, 1);
    S::mv_WantedDir(f.self) = {0.0f, 0.0f, 0.0f};
}
void ThrownFall(const Frame &f) { KnocksFall(f, kFall, kFall, 16, 4); }

// The landing that ends each throw; other actions keep theirs.
int32_t Landing(int32_t throwAction) {
    // Each landing is the throw's number plus one, 409 to 410 for example. The -1 tells the caller
    // to let the current action run on.
    switch (throwAction) {
    case 409: return 410;
    case 411: return 412;
    case 413: return 414;
    case 415: return 416;
    default: return -1;
    }
}

// The throw has played its share (item 1, the blow's strength of its frames).
bool ThrowPlayed(const Frame &f) {
    // With 40 frames and a strength of 0.5 the throw counts as played from frame 20, provided the
    // action has reached item 1.
    return AI_EvalFunc_ACTItemGet_C(f.hero) == 1 &&
           AI_EvalFunc_ANIPlayerFrameGet_C(f.hero, 0) >=
               float(AI_EvalFunc_ANIPlayerFrameCountGet_C(f.hero, 0)) * S::mf_HitStrength(f.self);
}

// A strike from the ground hands over to the stance.
void IntoStance(const Frame &f) {
    AI_tdst_Instance *self = f.self;
    Vantor_fn_ResetCombatState(f.hero);
    S::mf_AnimBlendValue(self) = 15.0f;
    S::mb_LockOn(self) = 0;
    S::mf_Button3Charge(self) = 0.0f;
    // Row 0 as filled by Vantor_fn_InitReactionTables has a single entry, so this draw gives
    // action 5.
    Vantor_fn_PlayRandomReaction(f.hero, 0, 1.0f);
    // Class and entry are written before the track changes, so they are in place for the combat
    // function that takes over.
    S::mi_BhvClass(self) = kCombatClass;
    S::mi_BhvId(self) = kGroundStrikeEntry;
    AI_EvalFunc_DYNFlagsSetMask_C(f.hero, kNoGroundProbe, 0);
    const MATH_tdst_Vector down{0.0f, 0.0f, -1.0f};
    AI_EvalFunc_DYNVectorSet_C(f.hero, &down);
    AI_EvalFunc_AITrackCurChange_C(g_refs.Function(R_Combat));
}

// Entry 1804's strike with the sword drawn; true when one started.
bool GroundStrike(const Frame &f) {
    AI_tdst_Instance *self = f.self;
    int32_t directed = 0;
    Vantor_fn_bChooseDirectedAttack(f.hero, &directed);
    if (directed) {
        // With the grab function on track 2 the stance isn't set up over it; the caller still
        // learns that a move started.
        if (f.self->apst_TrackFunction[2] == g_refs.Function(R_Grab)) return true;
        IntoStance(f);
        return true;
    }
    int32_t action = 0;
    // The sword button is asked first and wins when both were pressed; the second button counts
    // only with a second weapon.
    if (KnocksPressedWithin(f, kSwordButton))
        action = kGroundStrike;
    else if (S::mb_SecondWeapon(self) && KnocksPressedWithin(f, kSecondButton))
        action = kGroundSecondStrike;
    if (!action) return false;
    const MATH_tdst_Vector sight = Sight(f.hero);
    OBJ_tdst_GameObject *best = nullptr;
    Actor_Manager_fno_GetBestActorForMultiTarget(g_refs.Object(R_ActorManager), &best, kEnemies, f.hero, nullptr,
                                                 &sight, kStrikeCone, kStrikeRange, kStrikeSelection);
    // A strike needs no target: when none is found the field is cleared and the action starts all
    // the same.
    S::mo_CombatTarget(self) = best ? AIModel_Ref(best) : 0;
    AI_EvalFunc_ACTActionSet_C(f.hero, action);
    IntoStance(f);
    return true;
}

// Entry 1804: block, strike, get up or lie on; true when a move started.
bool KnocksLying(const Frame &f) {
    AI_tdst_Instance *self = f.self;
    const bool drawn = S::mb_WeaponDrawn(self) != 0, shown = S::mb_SwordShown(self) != 0;
    // Blocking comes before striking and getting up, so a held block button wins over a recent
    // press of the others.
    if (shown && !AI_EvalFunc_ACTActionFlagTest_C(f.hero, 1) && KnocksHeld(f, kBlockButton)) {
        S::mf_KnockStrafeBlend(self) = 0.0f;
        if (drawn)
            AI_EvalFunc_ACTActionSet_C(f.hero, kBlock);
        else
            AI_EvalFunc_ACTActionSetEx_C(f.hero, kBlock, 441, 64, 6);
        // Also set when the block began with the sword undrawn, so back in the lying entry a press
        // goes to GroundStrike().
        S::mb_WeaponDrawn(self) = 1;
        S::mi_BhvId(self) = kBlocking;
        return true;
    }
    if (drawn) {
        if (GroundStrike(f)) return true;
    } else if (shown && (KnocksPressedWithin(f, kSwordButton) ||
                         (S::mb_SecondWeapon(self) && KnocksPressedWithin(f, kSecondButton)))) {
        // The entry stays 1804 and the drawn flag isn't changed here, so the next call comes
        // through the same tests again.
        AI_EvalFunc_ACTActionSetEx_C(f.hero, kStrikeAttempt, 441, 16, 6);
        return true;
    }
    // A recent sword press gets this far only when the sword is neither drawn nor shown; otherwise
    // a strike has already used it.
    if (KnocksPressedWithin(f, kJumpButton) || KnocksPressedWithin(f, kSwordButton)) {
        S::mo_CombatTarget(self) = 0;
        S::mo_ActionObject(self) = 0;
        if (drawn) {
            Vantor_fn_ResetState(f.hero, kGuard);
        } else {
            Vantor_fn_TransitionToMovement(f.hero, 0, C_NoAction, 0, 0);
            // The transition is given no action of its own, and the get-up is set after it.
            AI_EvalFunc_ACTActionSetEx_C(f.hero, kGetUp, 80, 12, 0);
        }
        Vantor_fn_PlayRandomReaction(f.hero, 0, 1.0f);
        return true;
    }
    // Starts the lying action again each time one ends, and reports this as a move too.
    if (Finished(f)) {
        AI_EvalFunc_ACTActionSet_C(f.hero, kLie);
        return true;
    }
    return false;
}

// Entry 1806: the block from the ground, leaning with the stick.
void Blocking(const Frame &f) {
    AI_tdst_Instance *self = f.self;
    // The block is left only when the button is up and both the action flag and the state bit are
    // clear.
    if (!AI_EvalFunc_ACTActionFlagTest_C(f.hero, 1) && !AI_EvalFunc_ANIStateBitGet_C(f.hero) &&
        !KnocksHeld(f, kBlockButton)) {
        AI_EvalFunc_ACTActionSet_C(f.hero, kLie);
        S::mi_BhvId(self) = kLying;
        return;
    }
    if (!AI_EvalFunc_ANIChannelIsUsed_C(f.hero, 1)) return;
    const float target = S::mf_StickRawMagnitude(self) > C_StickDeadZone
                             ? -AI_EvalFunc_MATHSign_C(S::mf_StickAngle(self))
                             : 0.0f;
    float &blend = S::mf_KnockStrafeBlend(self);
    // At a frame time of 0.02 the factor is 0.14, so a lean from 0 towards 1 reads 0.14 and then
    // about 0.26.
    blend = AI_EvalFunc_MATHLerp_C(blend, target, kBlockBlendRate * AI_EvalFunc_TIMEGetDt_C());
    AI_EvalFunc_ANIPlayerReset_C(f.hero);
    // The sign picks the channel and the weight is never negative: 0.3 puts 0.3 on channel 1, -0.3
    // puts 0.3 on channel 2.
    if (blend >= 0.0f)
        SetChannelWeight(f.hero, 1, blend);
    else
        SetChannelWeight(f.hero, 2, -blend);
}

} // namespace

int Vantor_bhv_KnockBack() {
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return Done;
    g_refs.Refresh();
    const Frame f{hero, self};
    const bool ground = OnGround(f);
    switch (S::mi_BhvId(self)) {
    case kThrown:
        if (ground && CaughtLine(f)) return Done;
        if (!ThrowPlayed(f)) return Done;
        // The ground matters only once the throw has played its share; until then the hero may be
        // in the air without falling.
        if (!ground) {
            ThrownFall(f);
            return Done;
        }
        if (const int32_t landing = Landing(S::mi_CurrentAction(self)); landing >= 0)
            AI_EvalFunc_ACTActionSet_C(hero, landing);
        // Entered even when no landing matched; the next entry then waits for the action already
        // running.
        S::mi_BhvId(self) = kLanded;
        return Done;
    case kLanded:
        // Tested before the finish, so a hero who slides off an edge while landing falls at once.
        if (!ground) {
            ThrownFall(f);
            return Done;
        }
        if (CaughtLine(f) || !Finished(f)) return Done;
        if (S::mb_WeaponDrawn(self))
            Vantor_fn_ResetState(hero, kGuard);
        else
            Vantor_fn_TransitionToMovement(hero, 0, C_NoAction, 0, 0);
        return Done;
    default: return Done;
    }
}

int Vantor_bhv_KnockedDown() {
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return Done;
    g_refs.Refresh();
    const Frame f{hero, self};
    const int32_t entry = S::mi_BhvId(self);
    const bool ground = OnGround(f);
    if (entry != kFalling) {
        // Off the ground the wall reports are searched instead, so a repulsing surface at his side
        // still counts.
        const int32_t reports = ground ? kGroundReports : kWallReports;
        if (AI_EvalFunc_COLReportFindBySurfaceFlags_C(hero, reports, kRepulsingSurface) != -1) {
            const MATH_tdst_Vector at = Position(hero);
            fn_Repulse_At(g_refs.Object(R_ActorManager), hero, &at, 1.3f, 0.1f, 100.0f, -3.0f, 3.0f);
        }
    }
    switch (entry) {
    case kFalling:
        // Action 419 may go over into the fall once past frame 4; the other actions wait for item
        // 1 below.
        if (S::mi_CurrentAction(self) == kFallingDown && AI_EvalFunc_ANIPlayerFrameGet_C(hero, 0) > 4.0f && !ground) {
            KnocksFall(f, kFallDown, C_NoAction, 0, 0);
            return Done;
        }
        if (AI_EvalFunc_ACTItemGet_C(hero) != 1) return Done;
        if (!ground) {
            KnocksFall(f, kFallDown, C_NoAction, 0, 0);
            return Done;
        }
        // A caught line leaves before the zones, the down time and the entry are set for lying.
        if (CaughtLine(f)) return Done;
        Vantor_SetupZde(hero, kLyingZones);
        S::mf_DownTime(self) = AI_EvalFunc_TIMEGet_C();
        S::mi_BhvId(self) = kLying;
        return Done;
    case kLying:
        // KnocksLying() has to stand first, as it must run in the dry too. In water each started
        // move renews the splash time, the restarted lying action included.
        if (KnocksLying(f) && S::mb_InWater(self)) S::mf_WaterSplashTime(self) = AI_EvalFunc_TIMEGet_C();
        return Done;
    case kBlocking: Blocking(f); return Done;
    case kRising:
        // This entry ends in lying, and entry 1804 then decides about getting up.
        if (Finished(f)) {
            AI_EvalFunc_ACTActionSet_C(hero, kLie);
            S::mi_BhvId(self) = kLying;
        }
        return Done;
    default: return Done;
    }
}

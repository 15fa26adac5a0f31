// The hero's hit points and power reserve, and the small queries other
// models make of him. The HUD reads the words directly, so each procedure
// only changes the words and plays the HUD's event. Hit points and power
// units computed with floats are rounded to the nearest integer, halves to
// even (lrintf under the default rounding mode).
#include "logic/hero/VantorHealth.h"

#include "GlobalStateLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIgfxeffects.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIsound.h"
#include "base/memory/address32.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/combat/CombatManager.h"
#include "logic/hero/VantorShared.h"
#include "logic/interface/GameInterfaceManager.h"
#include "logic/objects/HealthSource.h"
#include "logic/objects/IOListManager.h"
#include "logic/shared/AIModel.h"
#include "logic/camera/CameraRequests.h"
#include "logic/shared/WellKnown.h"

using namespace Vantor;

namespace {

constexpr uint32_t kHealthHud = 0x0e00027f, kCombatManager = 0x08002717, kMainCamera = 0xcc000403;
constexpr uint32_t kTimePowerEndSound = 0xf00e0009;
constexpr int32_t kNoEffect = -1, kEffectEndParameter = 26100, kEffectEnding = 2, kEndSoundGroup = 2;
constexpr float kFullSoundLevel = 1.0f, kSoundLevelSeconds = 0.5f;
constexpr float kHealDraw = 30.0f, kRegenInterval = 1.0f;
// Sixteen clouds raise the unit maximum by 2, until it reaches twice the tank maximum.
constexpr int32_t kCloudsPerUpgrade = 16, kUnitsPerUpgrade = 2;
constexpr int32_t kEventTank = 4, kEventCloud = 5, kEventUpgrade = 6, kEventUnit = 8;
// The 20 units are twice the 10 tanks, which is the ceiling in Vantor_fn_AddPowerCloud. After a
// boost, clouds only refill and no longer count towards an upgrade.
constexpr int32_t kHealthBoostedHealth = 250, kHealthBoostedTanks = 10, kBoostedUnits = 20;
constexpr int32_t kGlobalActorSlot = 1, kLevelEventId = 2;
constexpr int32_t kFirstStartMode = 1, kLastStartMode = 10;
// A drinkable source near: within 3 m, from 0.5 below to 2 above the hero's feet.
constexpr float kDrinkReach = 3.0f, kDrinkBelow = 0.5f, kDrinkAbove = 2.0f;
constexpr int32_t kSourceOpen = 1;
// The heal sources are the power orbs, which list themselves in the
// registry's list 12 while they can be used. The search asks that list with
// the filter word 38 that every search of the registry passes: the height
// band (2) and the distance (4); 32 means nothing to the registry. Nothing
// lists itself under 38, so asked the other way round (list 38, filters 12)
// the search would never find a source, and the height limits handed to it
// would go unused. The hero's sight and a cone of 0 go with the call, as in
// the registry's other searches, but 38 asks for no sight filter: a source
// behind the hero, within the band and the reach, is found as well.
constexpr int32_t kHealSourceList = 12, kHealSourceFilters = 38;
constexpr float kHealSourceCone = 0.0f;

// A half goes to the even neighbour: 62.5 gives 62 and 63.5 gives 64.
int32_t RoundHalfEven(float value) { return int32_t(std::lrintf(value)); }

// Full tanks and units of the boosted reserve.
void BoostTanks(AI_tdst_Instance *self) {
    S::i_PowerTanksMax(self) = S::i_PowerTanks(self) = kHealthBoostedTanks;
    S::i_PowerUnitsMax(self) = S::i_PowerUnits(self) = kBoostedUnits;
    S::i_PowerCloudCount(self) = 0;
    S::i_PowerValue2220(self) = 0;
}

// The hero's state code for one rule: the state's row, else other.
struct StateCode {
    // One row serves two queries: codeA for Vantor_fn_iGetStateCodeA, codeB for
    // Vantor_fn_iGetStateCodeB. A state known to only one of them has kUnlisted in the other
    // column.
    int32_t state, codeA, codeB;
};
// Must not be 0, because 0 is a listed answer: state 1106 has it as code B.
constexpr int32_t kUnlisted = -1;
constexpr StateCode kStateCodes[] = {
    {1101, 50, 50},         {1136, 50, 50},         {1808, 50, 50},         {1128, 50, 110},
    {1129, 50, 110},        {1132, 50, kUnlisted},  {1126, kUnlisted, 50},  {1103, 70, 70},
    {1107, 70, 70},         {1120, 70, 70},         {1106, kUnlisted, 0},   {1110, 110, 110},
    {1111, 110, 110},       {1112, 110, kUnlisted}, {1131, 110, kUnlisted}, {1124, 190, 190},
    {1125, kUnlisted, 190}, {1140, 156, 156},       {1143, kUnlisted, 211}, {1144, kUnlisted, 211},
    {1145, kUnlisted, 211}, {1603, kUnlisted, 211}, {1803, 220, 220},       {1804, 220, 220},
    {1805, 220, 220},       {1807, 220, 220},       {1806, 230, 230},
};

// The member pointer picks the column: state 1128 gives 50 for codeA and 110 for codeB. A missing
// row and an unlisted column give the same result. The first matching row wins, so a state should
// stand in the table once.
int32_t ListedCode(int32_t state, int32_t StateCode::*code) {
    for (const StateCode &row : kStateCodes)
        if (row.state == state) return row.*code;
    return kUnlisted;
}

} // namespace

void Vantor_fn_Heal(OBJ_tdst_GameObject *hero, int32_t *empty) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    S::i_HealValue3248(self) = 0;
    float gain = kHealDraw;
    *empty = 0;
    // With the word set, the gain stays at the full 30 and *empty stays 0, so this call never
    // reports a dry source.
    if (!S::b_HealNoSource(self)) {
        OBJ_tdst_GameObject *source = AIModel_ResolveRef(S::o_LinkedObject(self));
        // Starts at 0 so that a missing source comes out as empty below.
        float reserve = 0.0f;
        if (source) {
            // The source writes what it gave into gain. The reserve is asked for after the take,
            // so *empty tells whether anything is left for the next draw, not whether this one
            // gave something.
            IO_HealSource_fn_fTake(source, &gain, kHealDraw);
            IO_HealSource_fn_fGetReserve(source, &reserve);
        } else {
            // Nothing linked to drink from: nothing gained, and the loop ends as on a dry source.
            AIModel_Trace("Vantor->fn_Heal : no linked source.");
            gain = 0.0f;
        }
        *empty = reserve == 0.0f ? 1 : 0;
    }
    // At 90 of 100 a gain of 30 ends at 100. The limit is applied before rounding, and health that
    // already stood above the maximum is brought down to it.
    const float health = std::min(float(S::i_Health(self)) + gain, float(S::i_HealthMax(self)));
    S::i_Health(self) = RoundHalfEven(health);
}

void Vantor_fn_Regenerate(OBJ_tdst_GameObject *hero) {
    static RefCache<1, 1> refs({{{'(', AIModel_C_Key_GlobalState}}}, {{{0, GlobalStateLayout::mi_RegenSwitch}}});
    S::Procedure scope(hero);
    refs.Refresh();
    AI_tdst_Instance *self = Self();
    const int32_t *regen = refs.Var(0);
    // An unresolved switch counts as off. The time is not stamped while it is off, so the first
    // call after switching on can heal at once if a second has passed since the last stamp.
    if (!regen || *regen == 0) return;
    const float now = AI_EvalFunc_TIMEGet_C();
    if (now - S::f_RegenTime(self) < kRegenInterval) return;
    // Stamped even at full health, so a new wound waits out the rest of the interval. The stamp is
    // the present time, not the old one plus a second: a gap of 5 s gives one point, not five.
    S::f_RegenTime(self) = now;
    if (S::i_Health(self) < S::i_HealthMax(self)) S::i_Health(self) += 1;
}

// A cloud does two separate things: it refills the reserve, tanks first and then units, and it
// counts towards a larger unit maximum. One call can therefore play two HUD events.
void Vantor_fn_AddPowerCloud(OBJ_tdst_GameObject *hero) {
    static RefCache<1> refs(std::array<AIModel_tdst_Key, 1>{{{'(', kHealthHud}}});
    S::Procedure scope(hero);
    refs.Refresh();
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *hud = refs.Object(0);
    const int32_t tanks = S::i_PowerTanks(self), tanksMax = S::i_PowerTanksMax(self);
    if (tanks < tanksMax) {
        S::i_PowerTanks(self) = tanks + 1;
        GameInterfaceManager_fn_PlayHUDEvent(hud, kEventTank);
    } else if (tanks == tanksMax) {
        S::i_PowerUnits(self) = std::min(S::i_PowerUnits(self) + 1, S::i_PowerUnitsMax(self));
        GameInterfaceManager_fn_PlayHUDEvent(hud, kEventUnit);
    }
    // At the ceiling the cloud count is left as it is. With 5 tanks, a unit maximum of 10 stops
    // here (10 / 2 = 5); 9 goes on, since integer division gives 4.
    if (S::i_PowerUnitsMax(self) / 2 >= tanksMax) return;
    S::i_PowerCloudCount(self) += 1;
    // At (or, on a corrupt count, past) the sixteenth cloud the units grow.
    if (S::i_PowerCloudCount(self) < kCloudsPerUpgrade) {
        GameInterfaceManager_fn_PlayHUDEvent(hud, kEventCloud);
        return;
    }
    S::i_PowerCloudCount(self) = 0;
    // The upgrade also fills the units. The minimum keeps an odd maximum within the ceiling: with
    // 5 tanks, 9 + 2 = 11 becomes 10.
    S::i_PowerUnitsMax(self) = S::i_PowerUnits(self) =
        std::min(S::i_PowerUnitsMax(self) + kUnitsPerUpgrade, 2 * tanksMax);
    GameInterfaceManager_fn_PlayHUDEvent(hud, kEventUpgrade);
}

void Vantor_fn_ResetTimePower(OBJ_tdst_GameObject *hero, int32_t keepLevels) {
    static RefCache<3> refs(
        std::array<AIModel_tdst_Key, 3>{{{'(', kHealthHud}, {'(', kCombatManager}, {'/', kTimePowerEndSound}}});
    S::Procedure scope(hero);
    refs.Refresh();
    AI_tdst_Instance *self = Self();
    S::i_TimePowerValue3272(self) = 0;
    S::f_TimePowerValue3320(self) = 1.0f;
    S::i_TimePowerValue3276(self) = 0;
    S::i_TimePowerValue1912(self) = 0;
    GameInterfaceManager_fn_SetGaugeMode(refs.Object(0), 0);
    CombatManager_fn_SetOwner(refs.Object(1), hero, 0);
    AI_EvalFunc_TIMEFactorSet_C(1.0f);
    // The handle doubles as the mark that the effect is running. The sound and the effect's ending
    // are given only then, and clearing the handle afterwards keeps a second reset from playing
    // them again.
    if (S::h_TimePowerEffect(self) != kNoEffect) {
        AI_EvalFunc_SNDCall_C(hero, kEndSoundGroup, refs.Value(2));
        AI_EvalFunc_GFXEffectIntSet_C(hero, S::h_TimePowerEffect(self), kEffectEndParameter, kEffectEnding);
        S::h_TimePowerEffect(self) = kNoEffect;
    }
    // A nonzero keepLevels leaves the global sound level as it is, for a caller that controls it
    // itself.
    if (keepLevels == 0) AI_EvalFunc_SNDGlobalLevelSet_C(kFullSoundLevel, kSoundLevelSeconds);
}

// Commands 0 and 1 refill health and power, 2 and 3 boost them, and 4 boosts both. The power
// commands need the second attack unlocked, and *done is 0 when they are refused.
void Vantor_fn_bApplyStatsCommand(OBJ_tdst_GameObject *hero, int32_t *done, int32_t command) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    const bool unlocked = S::b_SecondAttackUnlocked(self) != 0;
    *done = 1;
    switch (command) {
    case 0:
        S::i_Health(self) = S::i_HealthMax(self);
        break;
    case 1:
        if (!unlocked) {
            *done = 0;
            break;
        }
        S::i_PowerTanks(self) = S::i_PowerTanksMax(self);
        S::i_PowerUnits(self) = S::i_PowerUnitsMax(self);
        break;
    case 2:
        // The boost sets a fixed value rather than adding to the old one, so a maximum above 250
        // would be lowered by it.
        S::i_HealthMax(self) = S::i_Health(self) = kHealthBoostedHealth;
        break;
    case 3:
        if (unlocked)
            BoostTanks(self);
        else
            *done = 0;
        break;
    case 4:
        S::i_HealthMax(self) = S::i_Health(self) = kHealthBoostedHealth;
        // Unlike command 3, a locked second attack is no refusal here: the health has been
        // boosted, so *done stays 1.
        if (unlocked) BoostTanks(self);
        break;
    default:
        // An unknown command did nothing, so it is not reported as done.
        *done = 0;
        break;
    }
}

void Vantor_fn_bIsHittable(OBJ_tdst_GameObject *hero, int32_t *out) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    // The hero cannot be hit in mode 4 or 21, during action 59, or with no hit points left.
    const int32_t mode = S::i_BehaviourMode(self);
    *out = (mode == 4 || mode == 21 || S::i_CurrentAction(self) == 59 || S::i_Health(self) < 1) ? 0 : 1;
}

void Vantor_fn_bCanEnterVision(OBJ_tdst_GameObject *hero, int32_t *out) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    const int32_t action = S::i_CurrentAction(self);
    *out = (S::i_BehaviourMode(self) == 4 || action == 523 || action == 524) ? 0 : 1;
}

void Vantor_fn_iGetHealth(OBJ_tdst_GameObject *hero, int32_t *out) {
    S::Procedure scope(hero);
    *out = S::i_Health(Self());
}

void Vantor_fn_iGetStateKind(OBJ_tdst_GameObject *hero, int32_t *out) {
    // The answer is the mi_DeathCause word, passed on as it is.
    S::Procedure scope(hero);
    *out = S::mi_DeathCause(Self());
}

void Vantor_fn_SetStartMode(OBJ_tdst_GameObject *hero, int32_t mode) {
    // A mode outside 1 to 10 is ignored and the earlier one stays, with no sign to the caller.
    if (mode < kFirstStartMode || mode > kLastStartMode) return;
    S::Procedure scope(hero);
    S::mi_StartMode(Self()) = mode;
}

void Vantor_fn_bIsSwordReady(OBJ_tdst_GameObject *hero, int32_t *out) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    const int32_t mode = S::i_BehaviourMode(self);
    // The player action is read apart from the current action, and both must allow it. Action 437
    // is the one VantorHealSource.cpp passes to Vantor_fn_SheatheSword, so the sword is not ready
    // while it plays.
    const int32_t second = AI_EvalFunc_ACTPlayerActionGet_C(hero);
    *out = ((mode == 3 || mode == 10) && S::b_CombatStance(self) && second != 437 && second != 438 &&
            S::i_CurrentAction(self) != 243)
               ? 1
               : 0;
}

void Vantor_fn_bNotInAction89(OBJ_tdst_GameObject *hero, int32_t *out) {
    S::Procedure scope(hero);
    *out = S::i_CurrentAction(Self()) == 89 ? 0 : 1;
}

void Vantor_fn_iGetStateCodeA(OBJ_tdst_GameObject *hero, int32_t *out) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    // The table goes first; the actions are only looked at when the state has no code A. State
    // 1120 gives 70 even during action 523.
    const int32_t listed = ListedCode(S::i_BehaviourState(self), &StateCode::codeA);
    if (listed != kUnlisted) {
        *out = listed;
        return;
    }
    const int32_t action = S::i_CurrentAction(self), second = AI_EvalFunc_ACTPlayerActionGet_C(hero);
    // The first match wins: during action 523 the code is 131, but with player action 99 or 100 at
    // the same time it is 50.
    if (action == 481 || action == 482 || action == 524 || second == 99 || second == 100)
        *out = 50;
    else
        *out = action == 523 ? 131 : 0;
}

void Vantor_fn_iGetStateCodeB(OBJ_tdst_GameObject *hero, int32_t *out) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    // Mode 9 overrides the table: even a listed state gives 20. Code A has no such rule, so the
    // two queries can differ for the same state.
    if (S::i_BehaviourMode(self) == 9) {
        *out = 20;
        return;
    }
    const int32_t listed = ListedCode(S::i_BehaviourState(self), &StateCode::codeB);
    *out = listed == kUnlisted ? 0 : listed;
}

void Vantor_fn_GetVar1788(OBJ_tdst_GameObject *hero, int32_t *out) {
    S::Procedure scope(hero);
    *out = S::i_Var1788(Self());
}

void Vantor_fn_GetBodyPointPos(OBJ_tdst_GameObject *hero, MATH_tdst_Vector *out) {
    S::Procedure scope(hero);
    OBJ_tdst_GameObject *point = AIModel_ResolveRef(S::o_BodyPoint3228(Self()));
    // The caller gets a defined value even without a body point, but cannot tell this zero vector
    // from a point at the world's origin.
    if (!point) {
        AIModel_Trace("Vantor->fn_GetBodyPointPos : no body point.");
        *out = {0.0f, 0.0f, 0.0f};
        return;
    }
    *out = Position(point);
}

void Vantor_fn_SetCameraHint(OBJ_tdst_GameObject *hero, const MATH_tdst_Vector *hint) {
    static RefCache<1> refs(std::array<AIModel_tdst_Key, 1>{{{'(', kMainCamera}}});
    S::Procedure scope(hero);
    refs.Refresh();
    // The zero vector means no hint: it switches the camera's hint off and is stored too, so
    // Vantor_fn_GetCameraHint then returns zero. One component other than 0 is enough to switch it
    // on.
    const bool set = hint->x != 0.0f || hint->y != 0.0f || hint->z != 0.0f;
    Camera_fn_SetHintActive(refs.Object(0), set ? 1 : 0);
    S::v_CameraHint(Self()) = *hint;
}

void Vantor_fn_GetCameraHint(OBJ_tdst_GameObject *hero, MATH_tdst_Vector *out) {
    S::Procedure scope(hero);
    *out = S::v_CameraHint(Self());
}

void Vantor_fn_TraceGlobalFlags(OBJ_tdst_GameObject *hero) {
    static RefCache<1, 1> refs({{{'(', AIModel_C_Key_GlobalState}}}, {{{0, GlobalStateLayout::mi_ProgressBits}}});
    S::Procedure scope(hero);
    refs.Refresh();
    const int32_t *bits = refs.Var(0);
    const int32_t word = bits ? *bits : 0;
    char line[64];
    // Prints the three lowest bits, lowest first: a word of 5 gives 1 0 1. An unresolved word
    // prints as three zeros.
    std::snprintf(line, sizeof line, "Vantor->GlobalFlags : %d %d %d", word & 1, (word >> 1) & 1, (word >> 2) & 1);
    AIModel_Trace(line);
}

void Vantor_fn_bCanDrinkAhead(OBJ_tdst_GameObject *hero, int32_t *out) {
    static RefCache<1> refs(std::array<AIModel_tdst_Key, 1>{{{'(', AIModel_C_Key_IOListManager}}});
    S::Procedure scope(hero);
    refs.Refresh();
    *out = 0;
    // In water the answer is yes at once, with no search for a source.
    if (S::b_InWater(Self())) {
        *out = 1;
        return;
    }
    OBJ_tdst_GameObject *source =
        AIModel_ResolveRef(Vantor_FindHealSource(hero, refs.Object(0), kDrinkReach, kDrinkBelow, kDrinkAbove));
    // A registry that does not resolve ends here as well, since the search then returns 0.
    if (!source) return;
    float state = 0.0f;
    IO_HealSource_fn_fGetState(source, &state);
    *out = AIModel_FloatSwitch(state) == kSourceOpen ? 1 : 0;
}

// Returns a reference, not a pointer; callers resolve it, and 0 means none. It changes nothing on
// the hero, so both the walk-up and Vantor_fn_bCanDrinkAhead can use it with limits of their own.
uint32_t Vantor_FindHealSource(OBJ_tdst_GameObject *hero, OBJ_tdst_GameObject *registry, float reach, float below,
                               float above) {
    if (!hero || !registry) return 0;
    const MATH_tdst_Vector at = Position(hero), sight = Sight(hero);
    uint32_t found = 0;
    // The registry takes world heights, so the limits are added to the feet's height: at z = 10,
    // with 0.5 below and 2 above, the band runs from 9.5 to 12.
    IOListManager::IOList_fn_FindObject(registry, &found, kHealSourceFilters, kHealSourceList, &at, &sight, reach,
                                        kHealSourceCone, at.z - below, at.z + above);
    return found;
}

void Vantor_fn_NotifyGlobalActor(OBJ_tdst_GameObject *hero, int32_t code, OBJ_tdst_GameObject *object) {
    S::Procedure scope(hero);
    OBJ_tdst_GameObject *actor = AI_EvalFunc_AIGlobalGet_C(kGlobalActorSlot);
    if (!actor) return;
    AI_tdst_Message message{};
    // Without an object the message carries an empty reference. No sender is filled in, unlike
    // LevelEvent in VantorHealSource.cpp, which uses the same global entry 1 and message id 2.
    message.st_Second = object ? Ref32::Of(object) : Ref32{};
    message.i_Int1 = code;
    message.i_Id = kLevelEventId;
    AI_EvalFunc_MSGSend_C(actor, &message);
}

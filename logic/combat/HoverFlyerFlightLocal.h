// What the bird's flight procedures and tracks share: the cache of keys,
// the numbers of the model, the hero's state and the steering steps.
#pragma once

#include "HoverFlyerLayout.h"
#include "VantorLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "base/memory/address32.h"
#include "logic/combat/FlightSteering.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"

struct NET_tdst_Network;

namespace BirdFlight {

using B = SlotsHoverFlyer;

// Flight modes (word 18) and codes (word 45).
constexpr int32_t kNetworkMode = 2, kFightMode = 3;
constexpr int32_t kFlyCode = 200, kHoverCode = 300, kDiveCode = 301, kAttackCode = 302, kLandedCode = 402;
// Attack modes (word 44): split, able to attack; on the ground.
constexpr int32_t kSplitMode = 64, kReadyMode = 128, kGroundBody = 2;
// Actions.
constexpr int32_t kStandAction = 0, kFlapAction = 2, kFallenAction = 7, kStrikeAction = 9, kHoverAction = 11,
                  kRestAction = 12, kClimbAction = 13, kRiseAction = 14, kAttackRepulsionAction = 17,
                  kDiveRepulsionAction = 24, kReadyAction = 25, kSplitAction = 27, kLowStrikeAction = 31;
// The hero's states (his word 302) and behaviour codes.
constexpr int32_t kHeroHang = 7, kHeroClimb = 8, kHeroHangLow = 9, kHeroLedge = 15, kHeroUntouchable = 21;
constexpr int32_t kHangingCode = 20, kBlockCode = 70, kCounterCode = 230;
constexpr int32_t kAttackZoneFlag = 32, kBeakCobFlag = 8, kLandedCobFlag = 4, kFallingDynamics = 0x1004;
constexpr int32_t kGroundQuery = 64, kHitQuery = 128, kLayoutFlags = 63, kHurtId = 1, kEventId = 2;
constexpr int32_t kMostHits = 3, kSplitCode = 554;
constexpr uint32_t kRepulseSound = 0xf0030024;

enum {
    kKeyHero, kKeyCombat, kKeyFlyNetwork, kKeyReturn, kKeyDive, kKeyHover, kKeySwoop, kKeyFaceHero, kKeyReady,
    kKeyAttackWait, kKeyRepulsionEnd, kKeyTakeOffWait, kKeyCloseChase, kKeyFollowHanging, kKeyAfterSplit, kKeyIdle,
    kKeys
};
extern RefCache<kKeys> g_birdFlightRefs;
inline RefCache<kKeys> &Refs() { return g_birdFlightRefs; }
inline AI_tdst_Function *Track(int key) { return g_birdFlightRefs.Function(key); }
inline float Now() { return AI_EvalFunc_TIMEGet_C(); }
inline float Dt() { return AI_EvalFunc_TIMEGetDt_C(); }

// The hero's state word, 0 without a hero of the hero's block.
int32_t HeroState();
// States 7, 8 and 9: hanging or climbing.
bool Hanging(int32_t state);
NET_tdst_Network *Network(AI_tdst_Instance *self);
// The horizontal unit direction from the bird to the hero (null without him).
MATH_tdst_Vector FlatTowardsHero(AI_tdst_Instance *self);
MATH_tdst_Vector Blend(const MATH_tdst_Vector &from, const MATH_tdst_Vector &to, float t);
// The previous velocity kept, the velocity steered to the flight target and made the dynamics speed.
void Steer(OBJ_tdst_GameObject *bird, AI_tdst_Instance *self);
// The bank eased by t towards the turn from the previous to the current
// velocity times the gain; the bird faces the sight with the banked up axis.
void BankAndFace(OBJ_tdst_GameObject *bird, AI_tdst_Instance *self, float gain, float t, const MATH_tdst_Vector &sight);
// An attack step: hit list emptied, its times stamped, mode 3, code 302, the action and the current track.
void StartAttackStep(OBJ_tdst_GameObject *bird, AI_tdst_Instance *self, int32_t action, int key);

} // namespace BirdFlight

// The attacks that carry the hero through the air to his target: the
// walling attack (a jump at an enemy, struck from one of four quarters), the
// wall attack (a jump off the wall the stick points at) and the multi-target
// attack of the time power, which puts him beside an enemy at once and
// strikes it. Each sets the jump or the place, the quarter's action, the
// class and the behaviour that plays the rest.
#include <array>
#include <cmath>

#include "GlobalStateLayout.h"
#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIgfxeffects.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIsound.h"
#include "engine/OBJects/OBJmessages.h"
#include "engine/collision/COLreportquery.h"
#include "logic/combat/ActorManager.h"
#include "logic/combat/ActorModel.h"
#include "logic/hero/Vantor.h"
#include "logic/hero/VantorCombat.h"
#include "logic/hero/VantorEffects.h"
#include "logic/hero/VantorHits.h"
#include "logic/hero/VantorRig.h"
#include "logic/hero/VantorRows.h"
#include "logic/hero/VantorShared.h"
#include "logic/objects/IOListManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/HurtWord.h"
#include "logic/shared/WellKnown.h"

using namespace Vantor;

namespace {

constexpr int32_t kAllWeapons = -1, kWallingClass = 16, kWallingEntry = 1601, kWallClass = 22, kWallEntry = 2201;
// This bit goes into the second mask argument of AI_EvalFunc_DYNFlagsSetMask_C, just before each
// jump is started.
constexpr uint32_t kLeapsNoGroundProbe = 0x40000000;
constexpr uint32_t kNoWallAttackMap = 0x0e00016c;
constexpr int32_t kSlipperyWall = 0x20, kSearchZone = 512, kLeapsEnemies = 1, kMultiTargetKind = 1;
constexpr int32_t kUnreachable = 0xc0, kFrozen = 256;
constexpr float kApex = 0.6f, kOvershoot = 0.5f, kModeBlendTime = 10.0f;
// The last two are cosines. 0.866025 lets the wall lean up to 30 degrees from upright, and
// -0.707107 asks that the stick point within 45 degrees of straight into the wall.
constexpr float kWallRayHeight = 0.9f, kWallReach = 2.5f, kSteepWall = 0.866025f, kFacedWall = -0.707107f;
constexpr float kHalfPi = 1.570796f;
constexpr float kSearchCone = 0.785398f, kSearchRange = 15.0f, kCloseTarget = 2.0f;
constexpr float kBeside = 1.25f, kGroundProbeHeight = 1.5f, kGroundProbeDepth = 2.5f, kAboveGround = 0.2f;
constexpr float kGlowStretch = 1.3f, kTrailBack = 10.0f, kTrailHeight = 0.75f, kStrikeDamage = 20.0f;
constexpr int32_t kFrozenStrike = 532, kStrike = 531, kFrozenEffect = 4, kStrikeEffect = 3;
constexpr int32_t kEffectPhase = 26100, kSoundGroup = 2;
constexpr uint32_t kLeapsRestart = 0x80000000u;

// The order must match the key table below, because each name is used as an index into it;
// R_LeapsCount gives the table its size.
enum LeapsRef {
    R_LeapsActorManager,
    R_CombatManager,
    R_Registry,
    R_GlobalState,
    R_Trail,
    R_StrikeSound,
    R_WallingTrack,
    R_WallFinishTrack,
    R_LeapsCount
};
// The last entry binds variable 0 to the current map in the global state, which the wall attack
// reads with Var<int32_t>(0). The three entry procedures call Refresh before they read anything
// from here.
RefCache<R_LeapsCount, 1> g_leapsRefs(std::array<AIModel_tdst_Key, R_LeapsCount>{{{'(', AIModel_C_Key_ActorManager},
                                                                   {'(', AIModel_C_Key_CombatManager},
                                                                   {'(', AIModel_C_Key_IOListManager},
                                                                   {'(', AIModel_C_Key_GlobalState},
                                                                   {'(', 0x13006c13},
                                                                   {'/', 0xf0030109},
                                                                   {'\'', 0x33000166},
                                                                   {'\'', Vantor_RowKey(412)}}},
                            {{{R_GlobalState, GlobalStateLayout::mi_CurrentMap}}});

// Turns the vector about the up axis. Callers pass the sight and the negated stick angle to get
// the stick's direction in the world.
MATH_tdst_Vector LeapsTurned(const MATH_tdst_Vector &v, float angle) {
    MATH_tdst_Vector up = C_Up, out;
    AI_EvalFunc_MATHVecRotate_C(&v, &up, angle, &out);
    return out;
}

// The horizontal part of the vector lengthened by the overshoot; zero stays zero.
MATH_tdst_Vector Overshot(MATH_tdst_Vector v) {
    // Height is dropped before measuring, so a target above or below doesn't lengthen the jump.
    // With (3, 4, 2) the length is 5, the scale 5.5 / 5 = 1.1 and the result (3.3, 4.4, 0). The
    // zero test keeps the division from a null length.
    v.z = 0.0f;
    const float length = std::hypot(v.x, v.y);
    if (length == 0.0f) return v;
    const float scale = (length + kOvershoot) / length;
    return {v.x * scale, v.y * scale, 0.0f};
}

// The jump's start common to both attacks: the weapons' trails off, the
// blend back to mode 0 and the ground probe off.
void TakeOff(OBJ_tdst_GameObject *hero) {
    // Only the weapons and the mode blend are handled here. Both callers change the ground probe's
    // dynamics flag themselves, after this call and before the jump.
    Vantor_fn_SetWeaponModifiers(hero, kAllWeapons, 0);
    Vantor_fn_StartModeBlend(hero, 0, kModeBlendTime, 0.0f);
}
// The jump is given as an offset from where the hero stands, so a null offset makes him come down
// on the same spot.
void LeapsJump(OBJ_tdst_GameObject *hero, const MATH_tdst_Vector &by) {
    const MATH_tdst_Vector to = Plus(Position(hero), by);
    AI_EvalFunc_DYNJumpTo_C(hero, &to, kApex);
}

// The answer comes back through the pointer and starts at 0, so an actor for whom nothing is
// written counts as having no state bits.
int32_t StateOf(OBJ_tdst_GameObject *actor) {
    int32_t state = 0;
    ActorModel_fn_Dispatch2(g_leapsRefs.Object(R_CombatManager), &state, AIModel_Ref(actor));
    return state;
}

// Step 1 of the multi-target attack: the enemy the stick points at, searched
// with the zone flag 512 that the hero's flags keep otherwise, else a close target.
OBJ_tdst_GameObject *MultiTarget(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self) {
    // A tilted stick decides alone: if the search finds nobody, the result is null and the current
    // combat target is not tried instead.
    if (S::mf_StickRawMagnitude(self) > C_StickDeadZone) {
        const MATH_tdst_Vector direction = LeapsTurned(Sight(hero), -S::mf_StickAngle(self));
        // The flags are saved because the search needs bit 512 set for its duration.
        const int32_t zones = AI_EvalFunc_COLZoneFlagsGet_C(hero);
        AI_EvalFunc_COLZoneFlagsSetMask_C(hero, kSearchZone, 0);
        OBJ_tdst_GameObject *best = nullptr;
        Actor_Manager_fno_GetBestActorForMultiTarget(g_leapsRefs.Object(R_LeapsActorManager), &best, kLeapsEnemies, hero, nullptr,
                                                     &direction, kSearchCone, kSearchRange, kMultiTargetKind);
        // The saved bits and their complement cover the whole word, so bit 512 stays set if it was
        // set before the search and is cleared otherwise.
        AI_EvalFunc_COLZoneFlagsSetMask_C(hero, zones, ~zones);
        return best;
    }
    OBJ_tdst_GameObject *target = AIModel_ResolveRef(S::mo_CombatTarget(self));
    if (!target) return nullptr;
    const MATH_tdst_Vector d = Minus(Position(target), Position(hero));
    // The distance includes height: an enemy 1.5 away on the ground and 1.5 higher is about 2.12
    // off and is refused.
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) < kCloseTarget ? target : nullptr;
}

} // namespace

// Takes a quarter from 1 to 4; a value outside that range is traced and refused before anything on
// the hero changes.
void Vantor_fn_StartWallingAttack(OBJ_tdst_GameObject *hero, int32_t quarter) {
    S::Procedure scope(hero);
    g_leapsRefs.Refresh();
    AI_tdst_Instance *self = Self();
    if (quarter < 1 || quarter > 4) {
        AIModel_Trace("Invalid quarter for walling attack");
        return;
    }
    // Stored from zero, as it also indexes the action table: quarter 3 is kept as 2.
    S::mi_WallAttackQuarter(self) = quarter - 1;
    TakeOff(hero);
    AI_EvalFunc_DYNFlagsSetMask_C(hero, 0, kLeapsNoGroundProbe);
    AI_EvalFunc_ACTActionSet_C(hero, S::mt_WallingActions(self, 0, quarter - 1));
    OBJ_tdst_GameObject *target = AIModel_ResolveRef(S::mo_CombatTarget(self));
    // The target's place is taken once, at the start. Without a target the offset is null and he
    // jumps on the spot.
    LeapsJump(hero, target ? Overshot(Minus(Position(target), Position(hero))) : MATH_tdst_Vector{0.0f, 0.0f, 0.0f});
    S::mi_BhvClass(self) = kWallingClass;
    S::mi_BhvId(self) = kWallingEntry;
    // Both queue slots are emptied with -1, so button presses from before the jump don't carry
    // over into this attack.
    S::mt_QueuedButtons(self, 0) = S::mt_QueuedButtons(self, 1) = -1;
    S::mv_FallStartPos(self) = Position(hero);
    AI_EvalFunc_AITrackCurChange_C(g_leapsRefs.Function(R_WallingTrack));
}

// All refusals come before TakeOff, so a result of 0 leaves the hero's action, rotation and
// behaviour as they were.
void Vantor_fn_bTryWallAttack(OBJ_tdst_GameObject *hero, int32_t *result) {
    S::Procedure scope(hero);
    g_leapsRefs.Refresh();
    AI_tdst_Instance *self = Self();
    *result = 0;
    const int32_t *map = g_leapsRefs.Var<int32_t>(0);
    // An unavailable map variable doesn't block the attack. Quadrant 0 has to be refused here
    // because the quarter is computed below as the quadrant minus 1.
    if ((map && uint32_t(*map) == kNoWallAttackMap) || S::mi_StickQuadrant(self) == 0) return;
    const MATH_tdst_Vector g = LeapsTurned(Sight(hero), -S::mf_StickAngle(self));
    const MATH_tdst_Vector from = Plus(Position(hero), {0.0f, 0.0f, kWallRayHeight});
    const MATH_tdst_Vector reach{g.x * kWallReach, g.y * kWallReach, g.z * kWallReach};
    // The surface flags, the normal and the hit point read below all belong to this ray, so no
    // other cast may come between them.
    if (!WorldRayObject(hero, from, reach) ||
        (AI_EvalFunc_COLReportSurfaceFlagsGet_C(hero, COL_C_LastCastMaterial) & kSlipperyWall))
        return;
    MATH_tdst_Vector n, hit;
    AI_EvalFunc_COLRayHitNormalGet_C(hero, &n);
    AI_EvalFunc_COLRayHitPointGet_C(hero, &hit);
    MATH_tdst_Vector h{n.x, n.y, 0.0f}, unitG = g;
    if (h.x == 0.0f && h.y == 0.0f) return; // a floor or ceiling is no wall
    AI_EvalFunc_MATHVecHorizNormalize_C(&h);
    AI_EvalFunc_MATHVecNormalize_C(&g, &unitG);
    // The first test compares the normal with its own horizontal part, the second the stick with
    // the wall. For a wall normal (-1, 0, 0), a stick direction (1, 0, 0) gives -1 and passes,
    // while (0.6, 0.8, 0) gives -0.6 and is refused. The negated form also refuses values that
    // aren't numbers.
    if (!(Vec3_Dot(&n, &h) > kSteepWall) || !(Vec3_Dot(&unitG, &h) < kFacedWall)) return;

    TakeOff(hero);
    const int32_t quarter = S::mi_WallAttackQuarter(self) = S::mi_StickQuadrant(self) - 1;
    // Turns him so that the stick's direction, and with it the wall, lies exactly ahead, behind or
    // a quarter turn to one side, which is what the quarter's action expects.
    const MATH_tdst_Vector facing = quarter == 0   ? g
                                    : quarter == 1 ? MATH_tdst_Vector{-g.x, -g.y, -g.z}
                                    : quarter == 2 ? LeapsTurned(g, -kHalfPi)
                                                   : LeapsTurned(g, kHalfPi);
    AI_EvalFunc_OBJRotationSet_C(hero, &facing, &C_Up);
    AI_EvalFunc_DYNFlagsSetMask_C(hero, 0, kLeapsNoGroundProbe);
    AI_EvalFunc_ACTActionSet_C(hero, S::mt_WallAttackActions(self, 0, quarter));
    // Both points lie on the ray, so their difference is the distance still to go. A wall hit 2
    // units ahead gives a jump of 2.5.
    LeapsJump(hero, Overshot(Minus(hit, from)));
    S::mv_FallStartPos(self) = Position(hero);
    // The attack's progress is cleared before the track starts, so that nothing is left over from
    // an earlier attack.
    S::mb_AttackButtonSeen(self) = 0;
    S::mb_AttackJump(self) = 0;
    S::mi_AttackStep(self) = 0;
    S::mi_BhvClass(self) = kWallClass;
    S::mi_BhvId(self) = kWallEntry;
    AI_EvalFunc_AITrackCurChange_C(g_leapsRefs.Function(R_WallFinishTrack));
    *result = 1;
}

// Picks an enemy, checks his state and the ground beside him, and only then moves the hero and
// strikes. The three refusals leave his place and behaviour alone.
void Vantor_fn_SelectMultiTarget(OBJ_tdst_GameObject *hero, int32_t *result) {
    S::Procedure scope(hero);
    g_leapsRefs.Refresh();
    AI_tdst_Instance *self = Self();
    *result = 0;
    OBJ_tdst_GameObject *target = MultiTarget(hero, self);
    if (!target) return;
    const int32_t state = StateOf(target);
    // Either of the two bits in 0xc0 is enough to refuse the enemy.
    if (state & kUnreachable) return;
    const MATH_tdst_Vector start = Position(hero), sight = Sight(hero), at = Position(target);
    // Points from the enemy back towards the hero, so he arrives on the side he came from, 1.25
    // from the enemy.
    const MATH_tdst_Vector back = FlatDirection(at, start, {-sight.x, -sight.y, 0.0f});
    MATH_tdst_Vector p = Plus(at, back, kBeside);
    const MATH_tdst_Vector probe{0.0f, 0.0f, -kGroundProbeDepth};
    // The ray runs from 1.5 above the enemy's height to 1 below it. For an enemy at height 10 it
    // covers 11.5 down to 9; with no ground in that span the attack is refused, so he isn't put
    // over a drop.
    if (!WorldRayObject(hero, Plus(p, {0.0f, 0.0f, kGroundProbeHeight}), probe)) return;
    MATH_tdst_Vector ground;
    AI_EvalFunc_COLRayHitPointGet_C(hero, &ground);
    p.z = ground.z + kAboveGround;

    S::mv_PowerStartPos(self) = start;
    // He is placed at once and passes through nothing on the way, so the registry is given the
    // whole segment he skips.
    if (OBJ_tdst_GameObject *registry = g_leapsRefs.Object(R_Registry)) IOList_fn_BreakAlongSegment(registry, &start, &p);
    AI_EvalFunc_OBJPosSet_C(hero, &p);
    Face(hero, FlatDirection(p, at, sight));
    const MATH_tdst_Vector span = Minus(at, start);
    // The glow is stretched past the enemy: a distance of 10 gives 13.
    const float length = kGlowStretch * std::sqrt(span.x * span.x + span.y * span.y + span.z * span.z);
    if (OBJ_tdst_GameObject *trail = g_leapsRefs.Object(R_Trail)) {
        // The negative factor leads forwards, past the enemy. The trail object lands 10 from the
        // hero's new place, which is 8.75 beyond the enemy.
        const MATH_tdst_Vector behind = Plus(Plus(p, back, -kTrailBack), {0.0f, 0.0f, kTrailHeight});
        AI_EvalFunc_OBJPosSet_C(trail, &behind);
    }
    LightPowerGlow(hero, length);
    S::mf_MoveClassTime(self) = AI_EvalFunc_TIMEGet_C();

    // This compares the whole state, not one bit: 256 together with another bit takes the ordinary
    // strike.
    const bool frozen = state == kFrozen;
    AI_tdst_Message hurt{};
    hurt.st_Sender = Ref32::Of(hero);
    hurt.i_Id = 1;
    hurt.af_Vector1[0] = p.x;
    hurt.af_Vector1[1] = p.y;
    hurt.af_Vector1[2] = p.z;
    // Read again because Face has just turned him; the earlier sight is the one from before the
    // move.
    const MATH_tdst_Vector facing = Sight(hero);
    hurt.af_Vector2[0] = facing.x;
    hurt.af_Vector2[1] = facing.y;
    hurt.af_Vector2[2] = facing.z;
    hurt.f_Float1 = kStrikeDamage;
    Hurt_tdst_Word word;
    word.i_Type = 4;
    word.i_SubCode = 1;
    word.i_Strength = frozen ? 7 : 6;
    word.i_Direction = 5;
    hurt.i_Int1 = Hurt_WordPack(word);
    // A frozen enemy is dropped as the combat target. Any other is kept, so the next call with the
    // stick at rest can find him again as the close target.
    S::mo_CombatTarget(self) = frozen ? 0 : AIModel_Ref(target);
    AI_EvalFunc_GFXEffectIntSet_C(hero, S::mi_CombatPowerEffectKey(self), kEffectPhase,
                                  frozen ? kFrozenEffect : kStrikeEffect);
    int32_t delivered = 0;
    ActorModel_fn_DeliverHurt(g_leapsRefs.Object(R_CombatManager), &delivered, AIModel_Ref(target), &hurt);
    AI_EvalFunc_SNDCall_C(hero, kSoundGroup, g_leapsRefs.Value(R_StrikeSound));
    // The restart bit is the top bit of the word, so the two are joined as unsigned and then cast
    // back.
    AI_EvalFunc_ACTActionSet_C(hero, int32_t(uint32_t(frozen ? kFrozenStrike : kStrike) | kLeapsRestart));
    *result = 1;
}

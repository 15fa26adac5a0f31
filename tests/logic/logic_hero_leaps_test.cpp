// The attacks that carry the hero to his target: the walling attack's jump
// by quarter, the wall attack's wall tests and facing, and the multi-target
// attack's refusals, placing and hurt message.
#include <gtest/gtest.h>

#include <cmath>

#include "Actor_ManagerLayout.h"
#include "BreakableLayout.h"
#include "CombatMgrLayout.h"
#include "GlobalStateLayout.h"
#include "IOListManagerLayout.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/OBJects/OBJmessages.h"
#include "engine/collision/COLstruct.h"
#include "logic/combat/ActorManager.h"
#include "logic/hero/VantorCombat.h"
#include "logic/objects/Breakable.h"
#include "logic/hero/VantorRows.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "logic/shared/WellKnown.h"
#include "support/hero_test_world.h"
#include "support/soldier_answers.h"
#include "support/world_effects.h"

namespace hero_leaps_test {

using HV = SlotsVantor;

// Starts the attacks that carry the hero to a target or a wall, and checks the action, speed,
// facing, place and track 2 procedure they leave behind. The tests call the attack functions
// directly, without running a frame, so the fixture first makes the hero the current instance and
// 2 the current track. Enemies go through the actor manager, and breakables through the object
// registry. The cases of a test share one world, so walls, floors and enemies that could affect a
// later case are moved away or taken off the list.
constexpr float kPi = 3.141593f;
constexpr uint32_t kSoldierKey = 0x320007af, kWallingKey = 0x33000166;

// No frame is run in these tests, so this serves as a function to bind: walling and wallFinish get
// separate pointers, and Track2 is compared with them.
int OtherTrack() { return AIModel_C_TrackDone; }

class HeroLeaps : public HeroTestWorld {
protected:
    void SetUp() override {
        HeroTestWorld::SetUp();
        GameTime = 20.0f;
        WidenActionKit(640);
        ModelObject<SlotsCombatMgr>(AIModel_C_Key_CombatManager);
        actorManager = ModelObject<SlotsActor_Manager>(AIModel_C_Key_ActorManager);
        registry = ModelObject<SlotsIOListManager>(AIModel_C_Key_IOListManager);
        soldier = WordModel(SoldierBlockBytes());
        BindModel(kSoldierKey, soldier);
        walling = BindFunction(kWallingKey, OtherTrack);
        wallFinish = BindFunction(Vantor_RowKey(412), OtherTrack);
        PlaceHero({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
        HV::mi_BhvClass(Vars()) = 10;
        // Entry 1101 and action 1 are the state before an attack. A refused attack must leave them
        // as they are, and the refusal tests check for these values.
        HV::mi_BhvId(Vars()) = 1101;
        AI_EvalFunc_ACTActionSet_C(hero, 1);
        AIModel_ResetStubs();
        // The procedures run from the hero's track 2.
        AI_gpst_CurrentInstance = Vars();
        AI_gi_CurrentTrackIndex = 2;
    }
    // Without a model the enemy is a soldier. A combat mode is set for soldiers alone; an enemy of
    // another model gets none and has to be handled by the attack without it.
    OBJ_tdst_GameObject *Enemy(const MATH_tdst_Vector &at, AI_tdst_Model *model = nullptr) {
        OBJ_tdst_GameObject *o = SolidActor(at, model ? model : soldier, 0);
        Actor_Manager_AddActor(actorManager, 1, o);
        if (!model || model == soldier) SetSoldierCombatMode(o, 0);
        return o;
    }
    void Target(OBJ_tdst_GameObject *target) const { HV::mo_CombatTarget(Vars()) = target ? AIModel_Ref(target) : 0; }
    AI_tdst_Function *Track2() const { return Vars()->apst_TrackFunction[2]; }
    int32_t Action() const { return AI_EvalFunc_ACTCurrentActionGet_C(hero); }
    MATH_tdst_Vector Speed() const {
        MATH_tdst_Vector v;
        AI_EvalFunc_DYNSpeedGet_C(hero, &v);
        return v;
    }
    MATH_tdst_Vector Where(OBJ_tdst_GameObject *o) const {
        MATH_tdst_Vector p;
        AI_EvalFunc_OBJPosGet_C(o, &p);
        return p;
    }

    OBJ_tdst_GameObject *actorManager = nullptr, *registry = nullptr;
    AI_tdst_Model *soldier = nullptr;
    AI_tdst_Function *walling = nullptr, *wallFinish = nullptr;
};

// Quarters count from 1 in the call but are stored from 0, and the action is 483 plus the quarter:
// quarter 3 is stored as 2 and plays 486. The third target has no horizontal distance from the
// hero, so the jump has upward speed and none along the ground.
TEST_F(HeroLeaps, theWallingAttackJumpsPastTheTargetInTheQuarter) {
    struct Case {
        const char *what;
        MATH_tdst_Vector target;
        int32_t quarter;
        int32_t action;
        bool moves;
    } cases[] = {
        {"a target ahead, the front", {0.0f, 3.0f, 0.0f}, 1, 484, true},
        {"a target ahead, the left", {0.0f, 3.0f, 0.0f}, 3, 486, true},
        {"a target straight above: a jump in place", {0.0f, 0.0f, 2.0f}, 4, 487, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PlaceHero({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
        const MATH_tdst_Vector still{0.0f, 0.0f, 0.0f};
        // The case before leaves the hero moving. Without this, the forward speed expected to be
        // absent in the jump in place could be left over from it.
        AI_EvalFunc_DYNSpeedSet_C(hero, &still);
        Target(Enemy(c.target));
        // A waiting button has to be dropped when the attack starts, which shows below as -1.
        HV::mt_QueuedButtons(Vars(), 0) = 2;
        Vantor_fn_StartWallingAttack(hero, c.quarter);
        EXPECT_EQ(Action(), c.action);
        EXPECT_EQ(HV::mi_WallAttackQuarter(Vars()), c.quarter - 1);
        EXPECT_EQ(HV::mi_BhvClass(Vars()), 16);
        EXPECT_EQ(HV::mi_BhvId(Vars()), 1601);
        EXPECT_EQ(HV::mt_QueuedButtons(Vars(), 0), -1);
        EXPECT_EQ(Track2(), walling);
        const MATH_tdst_Vector v = Speed();
        EXPECT_EQ(v.x, 0.0f);
        EXPECT_EQ(v.y > 0.0f, c.moves);
        EXPECT_GT(v.z, 0.0f) << "a jump";
        EXPECT_FALSE(AI_EvalFunc_DYNFlagsGet_C(hero) & 0x40000000);
    }
}

TEST_F(HeroLeaps, aWallingAttackOutsideTheQuartersIsOnlyTraced) {
    // These are the values on either side of the valid range 1 to 4. Both must be refused before
    // anything on the hero is touched.
    for (int32_t quarter : {0, 5}) {
        SCOPED_TRACE(quarter);
        const uint32_t traces = AIModel_gul_TraceCount;
        Vantor_fn_StartWallingAttack(hero, quarter);
        EXPECT_EQ(AIModel_gul_TraceCount, traces + 1);
        EXPECT_STREQ(AIModel_LastTrace(), "Invalid quarter for walling attack");
        EXPECT_EQ(Action(), 1);
        EXPECT_EQ(HV::mi_BhvId(Vars()), 1101);
    }
}

// The wall attack's walls: a square 20 across through the point 1.5 ahead
// of the hero (+y) and 1 up, its normal turned about z by the angle and
// leaning back (upwards) by the lean (radians).
class HeroWallAttack : public HeroLeaps {
protected:
    OBJ_tdst_GameObject *WallAhead(float turn, float lean) {
        // With no turn and no lean this is (0, -1, 0), straight back at the hero. A lean of 29
        // degrees gives about (0, -0.875, 0.485), still of length 1.
        const MATH_tdst_Vector n{std::sin(turn) * std::cos(lean), -std::cos(turn) * std::cos(lean), std::sin(lean)};
        // Dividing by the cosine undoes the shortening that the lean causes, so this vector has
        // length 1 as well. It needs a lean short of 90 degrees, where the cosine would reach
        // zero.
        const MATH_tdst_Vector side{-n.y / std::cos(lean), n.x / std::cos(lean), 0.0f}; // horizontal, n x up
        // The cross product of normal and side. For an upright wall, (0, -1, 0) and (1, 0, 0) give
        // (0, 0, 1).
        const MATH_tdst_Vector up{n.y * side.z - n.z * side.y, n.z * side.x - n.x * side.z,
                                  n.x * side.y - n.y * side.x};
        const MATH_tdst_Vector c{0.0f, 1.5f, 1.0f};
        auto at = [&](float s, float u) {
            return MATH_tdst_Vector{c.x + s * side.x + u * up.x, c.y + s * side.y + u * up.y, c.z + s * side.z + u * up.z};
        };
        // In this order the corners run counterclockwise when seen from the side the normal points
        // to, so by the right-hand rule the face looks towards the hero. Reversing the order would
        // turn it away from him.
        return Quad(at(-10.0f, -10.0f), at(10.0f, -10.0f), at(10.0f, 10.0f), at(-10.0f, 10.0f));
    }
    void Stick(int32_t quadrant, float angle) const {
        HV::mi_StickQuadrant(Vars()) = quadrant;
        HV::mf_StickAngle(Vars()) = angle;
    }
};

// Each refused case changes one thing from the first. The lean limit lies between 29 and 31
// degrees, and the turn limit is above 44 and no higher than 45, since 45 itself is refused.
TEST_F(HeroWallAttack, theWallMustBeHitSteepAndFacedOffTheExcludedMap) {
    struct Case {
        const char *what;
        bool wall;
        float turn, lean;
        int32_t quadrant;
        uint32_t map;
        int32_t result;
    } cases[] = {
        {"a wall square ahead", true, 0.0f, 0.0f, 1, 0, 1},
        {"the excluded map", true, 0.0f, 0.0f, 1, 0x0e00016c, 0},
        {"the stick at rest", true, 0.0f, 0.0f, 0, 0, 0},
        {"no wall", false, 0.0f, 0.0f, 1, 0, 0},
        {"leaning back 29 degrees", true, 0.0f, 0.506145f, 1, 0, 1},
        {"leaning back 31 degrees", true, 0.0f, 0.541052f, 1, 0, 0},
        {"turned 44 degrees", true, 0.767945f, 0.0f, 1, 0, 1},
        {"turned 45 degrees", true, 0.785398f, 0.0f, 1, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PlaceHero({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
        OBJ_tdst_GameObject *wall = c.wall ? WallAhead(c.turn, c.lean) : nullptr;
        // Written for every case, so the excluded map of the second does not carry over into those
        // after it.
        SlotsGlobalState::mi_CurrentMap(AI_InstanceOf(globalState)) = int32_t(c.map);
        Stick(c.quadrant, 0.0f);
        // An accepted attack leaves class 22 behind, so 10 is put back; otherwise a later refusal
        // could not be told from a success.
        HV::mi_BhvClass(Vars()) = 10;
        // The value -1 is neither answer, so a call that wrote no result would fail the check.
        int32_t result = -1;
        Vantor_fn_bTryWallAttack(hero, &result);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(HV::mi_BhvClass(Vars()), c.result ? 22 : 10);
        if (wall) {
            // The wall stays in the world after its case. Left in place, it would be found by the
            // next one, including the case that needs no wall at all.
            const MATH_tdst_Vector away{0.0f, 0.0f, -500.0f};
            AI_EvalFunc_OBJPosSet_C(wall, &away);
        }
    }
}

TEST_F(HeroWallAttack, theStickDirectionSetsTheQuarterAndTheFacing) {
    struct Case {
        const char *what;
        int32_t quadrant;
        float stickAngle;
        int32_t action;
        MATH_tdst_Vector facing;
    } cases[] = {
        {"forward: towards the wall", 1, 0.0f, 512, {0.0f, 1.0f, 0.0f}},
        {"back: away from the wall behind", 2, kPi, 513, {0.0f, 1.0f, 0.0f}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PlaceHero({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
        // The wall stands 1.5 away on the side the stick points to, its normal towards the hero.
        // He ends up facing +y both times: into the wall ahead, or with his back to the wall
        // behind.
        OBJ_tdst_GameObject *wall = c.quadrant == 2 ? Wall({0.0f, -1.5f, 1.0f}, {0.0f, 1.0f, 0.0f})
                                                    : Wall({0.0f, 1.5f, 1.0f}, {0.0f, -1.0f, 0.0f});
        Stick(c.quadrant, c.stickAngle);
        HV::mb_AttackButtonSeen(Vars()) = 1;
        int32_t result = -1;
        Vantor_fn_bTryWallAttack(hero, &result);
        ASSERT_EQ(result, 1);
        EXPECT_EQ(Action(), c.action);
        EXPECT_EQ(HV::mi_WallAttackQuarter(Vars()), c.quadrant - 1);
        EXPECT_EQ(HV::mi_BhvId(Vars()), 2201);
        EXPECT_EQ(HV::mb_AttackButtonSeen(Vars()), 0);
        EXPECT_EQ(Track2(), wallFinish);
        MATH_tdst_Vector sight;
        AI_EvalFunc_OBJSightGet_C(hero, &sight);
        EXPECT_NEAR(sight.x, c.facing.x, 1e-4f);
        EXPECT_NEAR(sight.y, c.facing.y, 1e-4f);
        const MATH_tdst_Vector away{0.0f, 0.0f, -500.0f};
        AI_EvalFunc_OBJPosSet_C(wall, &away);
    }
}

TEST_F(HeroLeaps, aMultiTargetAttackIsRefusedWithNothingChanged) {
    struct Case {
        const char *what;
        bool floor, stick;
        int32_t state;
    } cases[] = {
        {"an unreachable state (0x40)", true, true, 0x40},
        {"an unreachable state (0x80)", true, false, 0x80},
        {"no ground beside the target", false, true, 0},
        {"no target near", true, false, -1},
    };
    OBJ_tdst_GameObject *floor = nullptr;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // One floor is shared by the cases that need it. The third case moves it away and forgets
        // it, so the fourth makes a new one.
        if (c.floor && !floor) floor = Floor();
        if (!c.floor && floor) {
            const MATH_tdst_Vector away{0.0f, 0.0f, -500.0f};
            AI_EvalFunc_OBJPosSet_C(floor, &away);
            floor = nullptr;
        }
        // A state of -1 stands for distance rather than a mode: the soldier gets mode 0 but is
        // placed 2.5 away. With the stick at rest that is too far, while 1.5 is accepted in the
        // next test.
        OBJ_tdst_GameObject *enemy = Enemy({0.0f, c.state == -1 ? 2.5f : 1.5f, 0.0f});
        Target(enemy);
        SetSoldierCombatMode(enemy, c.state < 0 ? 0 : c.state);
        HV::mf_StickRawMagnitude(Vars()) = c.stick ? 1.0f : 0.0f;
        HV::mf_StickAngle(Vars()) = 0.0f;
        // An attack that goes through stores the hero's starting place here. The value 7 matches
        // no place he stands at, so a write before the refusal would show.
        HV::mv_PowerStartPos(Vars()) = {7.0f, 7.0f, 7.0f};
        const int32_t zones = AI_EvalFunc_COLZoneFlagsGet_C(hero);
        int32_t result = -1;
        Vantor_fn_SelectMultiTarget(hero, &result);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(AI_EvalFunc_COLZoneFlagsGet_C(hero), zones) << "the zone flags restored";
        EXPECT_EQ(HV::mv_PowerStartPos(Vars()).x, 7.0f);
        EXPECT_EQ(Where(hero).y, 0.0f);
        EXPECT_EQ(Action(), 1);
        Actor_Manager_RemoveActor(actorManager, 1, enemy);
    }
}

TEST_F(HeroLeaps, aMultiTargetAttackPutsTheHeroBesideTheTargetAndHurtsIt) {
    Floor();
    AI_tdst_Model *plain = WordModel(64);
    // A breakable on the way (kind 10 in the registry), one beside it.
    AI_tdst_Model *breakable = AI_InstanceOf(ModelObject<SlotsBreakable>(0))->pst_Model;
    // The way runs from the origin to (4, 10), and (2, 5) is exactly its middle. The second
    // breakable lies about 5.6 to the side of that line and must stay whole.
    OBJ_tdst_GameObject *onTheWay = Obstacle({2.0f, 5.0f, 0.0f}, breakable),
                        *aside = Obstacle({-4.0f, 5.0f, 0.0f}, breakable);
    SlotsIOListManager::mi_ObjectCount(AI_InstanceOf(registry)) = 2;
    SlotsIOListManager::mt_Objects(AI_InstanceOf(registry), 0) = AIModel_Ref(onTheWay);
    SlotsIOListManager::mt_ObjectKinds(AI_InstanceOf(registry), 0) = 10;
    SlotsIOListManager::mt_Objects(AI_InstanceOf(registry), 1) = AIModel_Ref(aside);
    SlotsIOListManager::mt_ObjectKinds(AI_InstanceOf(registry), 1) = 10;
    struct Case {
        const char *what;
        bool soldierTarget, stick;
        MATH_tdst_Vector at;
        int32_t state;
        int32_t action, effect;
        bool keepsTarget;
    } cases[] = {
        {"an enemy the stick points at", false, true, {4.0f, 10.0f, 0.0f}, 0, 531, 3, true},
        {"the frozen soldier close by", true, false, {0.0f, 1.5f, 0.0f}, 256, 532, 4, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PlaceHero({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
        AIModel_ResetStubs();
        OBJ_tdst_GameObject *enemy = Enemy(c.at, c.soldierTarget ? soldier : plain);
        Target(enemy);
        if (c.soldierTarget) SetSoldierCombatMode(enemy, c.state);
        HV::mf_StickRawMagnitude(Vars()) = c.stick ? 1.0f : 0.0f;
        // The angle is 0 towards +y and grows to the left, hence the minus sign: the target at (4,
        // 10) lies to the right, at about -0.38 radians.
        HV::mf_StickAngle(Vars()) = -std::atan2(c.at.x, c.at.y);
        const int32_t key = AI_EvalFunc_GFXEffectCreateAuto_C(nullptr, 26);
        ASSERT_GE(key, 1024);
        HV::mi_CombatPowerEffectKey(Vars()) = key;
        int32_t result = -1;
        Vantor_fn_SelectMultiTarget(hero, &result);
        ASSERT_EQ(result, 1);
        const float d = std::hypot(c.at.x, c.at.y);
        const MATH_tdst_Vector p = Where(hero);
        // The hero stops 1.25 short of the target on the straight line to it. For (4, 10) the
        // distance is about 10.77, which puts him near (3.54, 8.84); for (0, 1.5) he moves to (0,
        // 0.25).
        EXPECT_NEAR(p.x, c.at.x - 1.25f * c.at.x / d, 1e-4f);
        EXPECT_NEAR(p.y, c.at.y - 1.25f * c.at.y / d, 1e-4f);
        EXPECT_NEAR(p.z, 0.2f, 1e-4f) << "0.2 above the ground";
        // This is where the hero stood before the move, not where he was placed.
        EXPECT_EQ(HV::mv_PowerStartPos(Vars()).y, 0.0f);
        EXPECT_FLOAT_EQ(HV::mf_PowerGlow(Vars()), 1.0f);
        EXPECT_EQ(Action(), c.action);
        EXPECT_EQ(AIModel_ResolveRef(HV::mo_CombatTarget(Vars())), c.keepsTarget ? enemy : nullptr);
        EXPECT_EQ(WorldScreenCommand(key), c.effect);
        int32_t broken = -1, besideBroken = -1;
        Breakable_fn_bIsBroken(onTheWay, &broken);
        Breakable_fn_bIsBroken(aside, &besideBroken);
        EXPECT_EQ(broken, c.stick ? 1 : 0) << "only the long way breaks what lies on it";
        EXPECT_EQ(besideBroken, 0);
        // The breakable is made whole again. Otherwise the short second attack would find it still
        // broken from the first.
        SlotsBreakable::mf_BreakTime(AI_InstanceOf(onTheWay)) = 0.0f;
        if (c.soldierTarget) {
            EXPECT_EQ(AI_EvalFunc_MSGCount_C(enemy), 0) << "handed to its model, not sent";
        } else {
            ASSERT_EQ(AI_EvalFunc_MSGCount_C(enemy), 1);
            const AI_tdst_Message *hurt = AI_EvalFunc_MSGGetLast_C(enemy);
            EXPECT_EQ(hurt->i_Id, 1);
            EXPECT_EQ(hurt->i_Int1, 0x5614);
            EXPECT_EQ(hurt->f_Float1, 20.0f);
            EXPECT_EQ(hurt->st_Sender.As<OBJ_tdst_GameObject>(), hero);
            // The message carries the hero's new position, so it has to be filled in after he has
            // been moved.
            EXPECT_NEAR(hurt->af_Vector1[1], p.y, 1e-4f);
        }
        Actor_Manager_RemoveActor(actorManager, 1, enemy);
    }
}

} // namespace hero_leaps_test

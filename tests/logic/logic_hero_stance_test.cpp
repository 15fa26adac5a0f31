// The hero's sword stance and the combat time power, run as the hero's
// track 2 over soldier stand-ins listed with the actor manager (their state
// and defence from the words of the soldier's block, their other answers from
// the soldier's stub rows): the target kept,
// replaced or found, the marker, the lock-on, the strafe channels, the
// facing, the guard's slowing idle, the power's start, refusal and end, and
// the way back to movement.
#include <gtest/gtest.h>

#include <cmath>

#include "Actor_ManagerLayout.h"
#include "CombatMgrLayout.h"
#include "GameInterfaceManagerLayout.h"
#include "GlobalLayout.h"
#include "VCR_ManagerLayout.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIgfxeffects.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AImodifiers.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/ai_messages.h"
#include "engine/OBJects/OBJmessages.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORstruct.h"
#include "engine/WORld/WORworld.h"
#include "engine/animation/ANIstruct.h"
#include "engine/collision/COLreport.h"
#include "logic/combat/ActorManager.h"
#include "logic/hero/VantorHealth.h"
#include "logic/interface/GameInterfaceManager.h"
#include "logic/hero/VantorRows.h"
#include "logic/hero/VantorStance.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "logic/shared/WellKnown.h"
#include "sdk/INOut/INOjoystick.h"
#include "support/blades_modifiers.h"
#include "support/hero_test_world.h"
#include "support/soldier_answers.h"
#include "support/world_effects.h"

namespace hero_stance_test {

using HV = SlotsVantor;
using CM = SlotsCombatMgr;

constexpr float kHalfPi = 1.570796f;
constexpr uint8_t kHeldSurface = 54;
constexpr uint32_t kMarkerKey = 0xbb0000dd, kDecoyKey = 0x057ccbb3, kSoldierKey = 0x320007af;
// The stance's own key. Cases that end on another track bind it again before their next frame.
constexpr uint32_t kCombatKey = 0x057ccb4d;

// The body does nothing but report itself done: the tests only compare which function stands on
// track 2, so the track arrived at needs no behaviour.
int OtherTrack() { return AIModel_C_TrackDone; }

// Each test sets the hero's words, runs one or more frames of the combat track and reads back the
// action, the words and the track that result. Enemies stay in the world and in the manager's list
// between the cases of a loop, so a case that must not influence the next dismisses its own.
class HeroStance : public HeroTestWorld {
protected:
    void SetUp() override {
        HeroTestWorld::SetUp();
        // The world is the universe's only one, for the messages sent to every object.
        universe = WOR_gst_Universe;
        // The table was copied just above and TearDown puts it back; emptied here, it holds
        // nothing but this test's world.
        WOR_gst_Universe = {};
        WOR_Universe_Add(World, true);
        // A frame moves GameTime on by this before the tracks run. A time meant to be some age
        // inside the frame is therefore written as GameTime + RealStep - age.
        RealStep = 0.1f;
        GameTime = 100.0f;
        // The action numbers played below go up to 600, so the kit has to reach past them.
        WidenActionKit(640);
        EightChannels();
        combatManager = ModelObject<CM>(AIModel_C_Key_CombatManager);
        actorManager = ModelObject<SlotsActor_Manager>(AIModel_C_Key_ActorManager);
        rewind = ModelObject<SlotsVCR_Manager>(AIModel_C_Key_RewindManager);
        marker = NativeObject({});
        ASSERT_TRUE(AIModel_BindKey(kMarkerKey, AIModel_Ref(marker)));
        decoy = NativeObject({});
        ASSERT_TRUE(AIModel_BindKey(kDecoyKey, AIModel_Ref(decoy)));
        soldier = WordModel(SoldierBlockBytes());
        BindModel(kSoldierKey, soldier);
        // Bound to a known function so that leaving the stance shows as this pointer on track 2.
        movement = BindFunction(0xbb000013, OtherTrack);
        Floor();
        PlaceHero({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
        AimCamera({0.0f, -1.0f, 0.0f}); // the camera's axes are the world's: the stick reads as it is
        AI_tdst_Instance *v = Vars();
        HV::mb_ControlsEnabled(v) = 1;
        HV::mi_PadIndex(v) = 0;
        // Class 10 with entry 1106 is the plain guard with action 450; the time power changes the
        // class to 23.
        HV::mi_BhvClass(v) = 10;
        HV::mi_BhvId(v) = 1106;
        HV::mb_WeaponDrawn(v) = 1;
        HV::mf_CombatStartTime(v) = GameTime;
        HV::mf_WeaponToggleTime(v) = GameTime - 1.0f;
        // The guard begins now, because four seconds of it without a target make the hero leave
        // the stance.
        HV::mf_GuardStartTime(v) = GameTime;
        // The top of the guard idle's range from 5 to 15.
        HV::mf_AnimBlendValue(v) = 15.0f;
        Play(450, 1);
        // Global actor 1 starts empty, so no companion receives notices until a test calls
        // Listener.
        AI_EvalFunc_AIGlobalSet_C(nullptr, 1);
        AIModel_ResetStubs();
        // The stance goes on track 2 directly, so the first Frame of a test already runs it,
        // without the way in from movement.
        Vars()->apst_TrackFunction[2] = BindFunction(kCombatKey, Vantor_bhv_Combat);
        Vars()->apst_TrackNode[2] = AI_NativePosition();
        power = BindFunction(Vantor_RowKey(415), Vantor_bhv_CombatTimePower);
    }
    void TearDown() override {
        // The button mask and the universe are globals that outlive the fixture, so both are put
        // back before the base class tears its world down.
        INO_ButtonMask = {0x0, 0x0};
        WOR_gst_Universe = universe;
        HeroTestWorld::TearDown();
    }
    // A soldier stand-in at the angle (anticlockwise from +y, the hero's
    // sight) and distance, its surface held by the stance's sight ray.
    OBJ_tdst_GameObject *Enemy(float angle, float distance, uint8_t surface = kHeldSurface, float height = 0.0f) {
        // Angle 0 is straight ahead on +y, and a positive angle goes towards -x: a quarter turn at
        // distance 3 gives about (-3, 0).
        OBJ_tdst_GameObject *o =
            SolidActor({-std::sin(angle) * distance, std::cos(angle) * distance, height}, soldier, surface);
        o->ul_ControlFlags |= OBJ_C_ControlFlag_ActiveThisFrame; // what the world's pass marks of a running actor
        // The same list, 1, is named in Dismiss; the two must agree for the enemy to come out
        // again.
        Actor_Manager_AddActor(actorManager, 1, o);
        // State 0 is one the stance accepts for a target; the cases set other bits afterwards.
        SetSoldierCombatMode(o, 0);
        return o;
    }
    // Out of the manager's lists and out of the way of the sight rays (null: nothing).
    void Dismiss(OBJ_tdst_GameObject *enemy) const {
        // Cases without an enemy pass null here, which spares each loop its own check.
        if (!enemy) return;
        Actor_Manager_RemoveActor(actorManager, 1, enemy);
        const MATH_tdst_Vector away{0.0f, 0.0f, -100.0f};
        AI_EvalFunc_OBJPosSet_C(enemy, &away);
    }
    // The action playing with the flags on its item, not finished.
    void Play(int32_t action, uint8_t flags) {
        SetItemFlags(action, flags);
        AI_EvalFunc_ACTActionSet_C(hero, action);
        // The hero's own record of the action is set along with the engine's, so that the stance
        // does not start from two different answers.
        HV::mi_CurrentAction(Vars()) = action;
        // Play clears the finished mark, so a case that needs a finished action calls
        // SetActionFinished(true) after it.
        SetActionFinished(false);
    }
    // This writes the recorded press time and leaves the button mask alone. Inside the next frame
    // the press is one RealStep old.
    void Press(int32_t button) const { SlotsGlobal::mf_ButtonPressTime(AI_InstanceOf(global), button, 0) = GameTime; }
    // Buttons down this frame (pressed when they were up the last).
    static void Buttons(uint32_t down, uint32_t before = 0) { INO_ButtonMask = {down, before}; }
    void Target(OBJ_tdst_GameObject *target) const { HV::mo_CombatTarget(Vars()) = target ? AIModel_Ref(target) : 0; }
    OBJ_tdst_GameObject *Target() const { return AIModel_ResolveRef(HV::mo_CombatTarget(Vars())); }
    AI_tdst_Function *Track2() const { return Vars()->apst_TrackFunction[2]; }
    int32_t Action() const { return AI_EvalFunc_ACTCurrentActionGet_C(hero); }
    // The angle the hero has turned from +y, anticlockwise.
    float Heading() const {
        MATH_tdst_Vector sight;
        AI_EvalFunc_OBJSightGet_C(hero, &sight);
        const MATH_tdst_Vector start{0.0f, 1.0f, 0.0f}, up{0.0f, 0.0f, 1.0f};
        // The angle is signed about the up axis, so a turn towards -x is positive, as in Enemy.
        return AI_EvalFunc_MATHVecAngle_C(&start, &sight, &up);
    }
    // The parameter of the newest screen effect, or -1 without one.
    static int32_t EffectInt(int32_t number) { return NewestScreenEffectInt(number); }
    int32_t FreezeWord() const { return CM::mi_TimeFreeze(AI_InstanceOf(combatManager)); }
    // A companion as global actor 1, receiving the hero's notices.
    OBJ_tdst_GameObject *Listener() {
        OBJ_tdst_GameObject *companion = NativeObject({});
        AI_EvalFunc_AIGlobalSet_C(companion, 1);
        return companion;
    }
    static int32_t LastNotice(OBJ_tdst_GameObject *listener) {
        // Without a message the answer is 0, which differs from the notice numbers the tests look
        // for, 341 and 345.
        return AI_EvalFunc_MSGCount_C(listener) ? AI_EvalFunc_MSGGetLast_C(listener)->i_Int1 : 0;
    }

    // The objects of the world standing at the point.
    int ObjectsAt(const MATH_tdst_Vector &at) const {
        int n = 0;
        WOR_ForEachObject(World, [&](OBJ_tdst_GameObject *object) {
            MATH_tdst_Vector p;
            AI_EvalFunc_OBJPosGet_C(object, &p);
            // The comparison is exact, without a tolerance, so it counts only objects given the
            // very same coordinates.
            n += p.x == at.x && p.y == at.y && p.z == at.z;
        });
        return n;
    }

    WOR_tdst_WorldTable universe{};
    OBJ_tdst_GameObject *combatManager = nullptr, *actorManager = nullptr, *rewind = nullptr;
    OBJ_tdst_GameObject *marker = nullptr, *decoy = nullptr;
    AI_tdst_Model *soldier = nullptr;
    AI_tdst_Function *movement = nullptr, *power = nullptr;
};

// The limit of 6 is inclusive. State bits 4 and 0x40 make a target unavailable, but the combat
// hold keeps one with bit 4. In the failing cases the lone enemy is not found again either, so the
// target ends up null.
TEST_F(HeroStance, theTargetIsKeptWithinSixAndInAnAvailableStateElseReplacedByTheNearestVisible) {
    struct Case {
        const char *what;
        float distance;
        int32_t state, hold;
        bool kept;
    } cases[] = {
        {"exactly 6.0 away", 6.0f, 0, 0, true},
        {"6.01 away", 6.01f, 0, 0, false},
        {"state bit 4", 3.0f, 4, 0, false},
        {"state bit 0x40", 3.0f, 0x40, 0, false},
        {"state bit 4 with the hold", 3.0f, 4, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        OBJ_tdst_GameObject *enemy = Enemy(0.0f, c.distance);
        Target(enemy);
        SetSoldierCombatMode(enemy, c.state);
        HV::mb_CombatHold(Vars()) = c.hold;
        // Cleared before each frame, so a value equal to GameTime afterwards must come from that
        // frame.
        HV::mf_TargetLostTime(Vars()) = 0.0f;
        Frame();
        MATH_tdst_Vector at;
        AI_EvalFunc_OBJPosGet_C(marker, &at);
        if (c.kept) {
            EXPECT_EQ(Target(), enemy);
            EXPECT_EQ(HV::mb_HasTarget(Vars()), 1);
            EXPECT_FLOAT_EQ(at.y, c.distance);
            // The marker floats 2 above the target's position, which is at height 0 here.
            EXPECT_FLOAT_EQ(at.z, 2.0f);
            EXPECT_EQ(HV::mf_TargetLostTime(Vars()), 0.0f);
        } else {
            EXPECT_EQ(Target(), nullptr);
            // Without a target the marker is parked far off at 100000 instead of being hidden
            // where it was.
            EXPECT_FLOAT_EQ(at.x, 100000.0f);
            EXPECT_FLOAT_EQ(at.z, 100000.0f);
            EXPECT_FLOAT_EQ(HV::mf_TargetLostTime(Vars()), GameTime) << "a lost target is stamped";
        }
        // Left in the world, this enemy could be found as the next case's target.
        Dismiss(enemy);
    }
    Target(nullptr);
    HV::mf_TargetLostTime(Vars()) = 0.0f;
    Frame();
    EXPECT_EQ(HV::mf_TargetLostTime(Vars()), 0.0f) << "no target before, none lost";

    OBJ_tdst_GameObject *near = Enemy(0.5f, 5.0f);
    // This one is straight ahead but beyond 6, so the enemy at 5, off to the side, must win.
    Enemy(0.0f, 6.5f);
    Frame();
    EXPECT_EQ(Target(), near) << "without a target the nearest visible actor within 6";
}

TEST_F(HeroStance, aSightRayMeetingAnotherSurfaceRetargetsToTheBestMultiTarget) {
    struct Case {
        const char *what;
        uint8_t surface;
        bool kept;
    } cases[] = {{"the held surface", kHeldSurface, true}, {"any other surface", 0, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        OBJ_tdst_GameObject *target = Enemy(0.0f, 4.0f, c.surface);
        // It is nearer than the target, 3 against 4, so the first case also shows that a target in
        // clear sight is not given up for a closer enemy.
        OBJ_tdst_GameObject *other = Enemy(2.5f, 3.0f); // well behind the hero's side
        Target(target);
        Frame();
        EXPECT_EQ(Target(), c.kept ? target : other);
        Dismiss(target);
        Dismiss(other);
    }
}

// Entry 1112 is an attack that finishes in the air. Without ground under him the hero goes to the
// airborne track with action 59; with ground and the jump button held he plays one of the landings
// 465 and 466; with ground alone he does neither.
TEST_F(HeroStance, anAttackEndingInTheAirFallsLandsOrBlendsBack) {
    AI_tdst_Function *airborne = BindFunction(0xbb000016, OtherTrack);
    HV::mf_CombatStartTime(Vars()) = GameTime + 1.0f; // the stance's own ground check waits
    struct Case {
        const char *what;
        bool ground, jumpHeld;
        bool falls, lands;
    } cases[] = {
        {"no ground", false, false, true, false},
        {"ground, the jump button held", true, true, false, true},
        {"ground", true, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The falling case leaves the airborne track here, so the stance is put back for each
        // case.
        Vars()->apst_TrackFunction[2] = BindFunction(kCombatKey, Vantor_bhv_Combat);
        HV::mi_BhvId(Vars()) = 1112;
        Play(540, 1);
        SetActionFinished(true);
        if (c.ground) {
            // Ground is given as a collision report with the hero as its first object and flag 64,
            // appended to the world's list for this one frame.
            COL_tdst_Report &row = World->dst_Reports[World->l_NbReports++];
            row = {};
            row.pst_A = hero;
            row.ul_Flags = 64;
        }
        // The button is in both masks, so it reads as held and not as a fresh press.
        Buttons(c.jumpHeld ? 1u : 0u, c.jumpHeld ? 1u : 0u);
        Frame();
        // The row must go, or the next case would still stand on the ground.
        World->l_NbReports = 0;
        EXPECT_EQ(Track2() == airborne, c.falls);
        if (c.falls) {
            EXPECT_EQ(Action(), 59);
        }
        EXPECT_EQ(Action() == 465 || Action() == 466, c.lands);
    }
}

// A press chains in two ways: after action 523 or 524 has finished, or while an action is in its
// item 1. Button 2 leads to 462, button 3 to 463 and only with the second weapon. A press 0.3 s
// old counts, one 0.6 s old does not.
TEST_F(HeroStance, aFollowUpBlowChainsOnAPressWithinHalfASecond) {
    Target(Enemy(0.0f, 3.0f));
    struct Case {
        const char *what;
        int32_t action, item;
        bool finished;
        int32_t button, second;
        float age;
        int32_t chained;
    } cases[] = {
        {"523 finished, button 2", 523, 0, true, 2, 0, 0.3f, 462},
        {"524 finished, button 2 too long ago", 524, 0, true, 2, 0, 0.6f, 0},
        {"523 still playing", 523, 0, false, 2, 0, 0.3f, 0},
        {"item 1, button 2", 540, 1, false, 2, 0, 0.3f, 462},
        {"item 1, button 3 with the second weapon", 540, 1, false, 3, 1, 0.3f, 463},
        {"item 1, button 3 without it", 540, 1, false, 3, 0, 0.3f, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        HV::mi_BhvId(Vars()) = 1131;
        // A step other than 0, so that the reset by a chained blow can be seen.
        HV::mi_AttackStep(Vars()) = 3;
        HV::mb_SecondWeapon(Vars()) = c.second;
        Play(c.action, 1);
        // The item is set after Play, since it belongs to the action Play has just started.
        ANI_ObjectAnim(hero)->uc_CurrentItem = uint8_t(c.item);
        SetActionFinished(c.finished);
        // Both presses are cleared first, or the button of an earlier case could chain in this
        // one.
        for (int32_t button : {2, 3}) SlotsGlobal::mf_ButtonPressTime(AI_InstanceOf(global), button, 0) = 0.0f;
        // With the clock at 100 and a step of 0.1, an age of 0.3 gives 99.8, which is 0.3 s ago
        // when the frame runs at 100.1.
        SlotsGlobal::mf_ButtonPressTime(AI_InstanceOf(global), c.button, 0) = GameTime + RealStep - c.age;
        Frame();
        if (c.chained) {
            EXPECT_EQ(Action(), c.chained);
            EXPECT_EQ(HV::mi_BhvId(Vars()), 1132);
            EXPECT_EQ(HV::mi_AttackStep(Vars()), 0);
        } else {
            // An unchained blow may still end in some other way, so only the chained entry and its
            // two actions are ruled out.
            EXPECT_NE(HV::mi_BhvId(Vars()), 1132);
            EXPECT_NE(Action(), 462);
            EXPECT_NE(Action(), 463);
        }
    }
}

TEST_F(HeroStance, theLockButtonLocksOnlyWithATarget) {
    Play(450, 0);
    Buttons(1u << 5, 1u << 5);
    Frame();
    EXPECT_EQ(HV::mb_LockOn(Vars()), 0) << "no target";
    EXPECT_EQ(HV::mi_BhvId(Vars()), 1106);

    // A charge left over from button 3 is put in to show that locking on drops it.
    HV::mf_Button3Charge(Vars()) = 0.5f;
    Target(Enemy(0.0f, 3.0f));
    // The button mask is still the one set above: the same held button now locks because there is
    // a target.
    Frame();
    EXPECT_EQ(HV::mb_LockOn(Vars()), 1);
    EXPECT_EQ(HV::mi_BhvId(Vars()), 1107);
    EXPECT_EQ(Action(), 451);
    EXPECT_EQ(HV::mf_Button3Charge(Vars()), 0.0f);
}

// The stick's length w is shared out by angle and channel 4 gets 1 - w. At S 2.0 and w 0.4 the
// angle lies 0.273 of the way from the side to straight behind: channel 1 gets 0.109, channel 3
// gets 0.291 and channel 4 gets 0.6.
TEST_F(HeroStance, theStrafeChannelsFollowTheStickAngleFromTheSight) {
    // S from the sight (+y) to the stick, w the stick's length: channel 2
    // takes the left half, 3 the right, 1 what lies behind, 4 standing.
    struct Case {
        float s, w;
        float weights[4]; // channels 1 to 4
    } cases[] = {
        {-3.0f, 1.0f, {(3.0f - kHalfPi) / kHalfPi, 1.0f - (3.0f - kHalfPi) / kHalfPi, 0.0f, 0.0f}},
        {-kHalfPi, 1.0f, {0.0f, 1.0f, 0.0f, 0.0f}},
        {-0.5f, 0.4f, {0.0f, 0.5f / kHalfPi * 0.4f, 0.0f, 0.6f}},
        {0.0f, 0.4f, {0.0f, 0.0f, 0.0f, 0.6f}},
        {kHalfPi, 1.0f, {0.0f, 0.0f, 1.0f, 0.0f}},
        {2.0f, 0.4f, {(2.0f - kHalfPi) / kHalfPi * 0.4f, 0.0f, (1.0f - (2.0f - kHalfPi) / kHalfPi) * 0.4f, 0.6f}},
    };
    Target(Enemy(0.0f, 5.0f));
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "S " << c.s << ", w " << c.w);
        // The same turn from angle to vector as in Enemy; the camera's axes are the world's, so
        // the stance reads S back unchanged.
        const MATH_tdst_Vector stick{-std::sin(c.s) * c.w, std::cos(c.s) * c.w, 0.0f};
        HV::mi_BhvId(Vars()) = 1102;
        Play(452, 0);
        // The strafe direction starts equal to the stick, so the weights can be compared after a
        // single frame.
        HV::mv_StrafeDir(Vars()) = stick;
        HV::mv_StickRaw(Vars()) = stick;
        HV::mf_StickRawMagnitude(Vars()) = c.w;
        Frame();
        // In any other entry the channel weights would say nothing about strafing, so the case
        // stops here.
        ASSERT_EQ(HV::mi_BhvId(Vars()), 1102);
        for (int32_t channel = 1; channel <= 4; ++channel)
            EXPECT_NEAR(AI_EvalFunc_ANIChannelWeightGet_C(hero, channel), c.weights[channel - 1], 1e-4f)
                << "channel " << channel;
        // The blend's goal is 0 at w 0.25 and 1 at w 1. For w 0.4 the goal is 0.2, and one step of
        // 0.1 from 0 gives 0.02.
        EXPECT_NEAR(HV::mf_WalkBlend(Vars()), 0.1f * (c.w - 0.25f) / 0.75f, 1e-5f) << "moved by dt towards it";
        // Back to 0, because the expected value above is a first step from there.
        HV::mf_WalkBlend(Vars()) = 0.0f;
    }
}

// One frame turns by the angle left times the rate, but at least by the minimum step and not past
// the goal. Towards a target with dt 0.02 the rate is 0.2 and the step 0.08: 1.0 away turns 0.2,
// 0.3 away turns 0.08 instead of 0.06, and 0.05 away turns just 0.05.
TEST_F(HeroStance, theFacingTurnsByTheStickOrTowardsTheAimWithItsMinimumStep) {
    // By the stick the rate and the step are 2 dt; towards an aim object the
    // rate is 10 dt (a spherical blend by it) and the step 4 dt.
    struct Case {
        const char *what;
        int32_t entry, action;
        float dt, stickAngle, targetAngle; // targetAngle NAN: no target
        float turned;
    } cases[] = {
        {"quarter-turn left by the stick", 1110, 1, 0.1f, 0.0f, NAN, -kHalfPi * 0.2f},
        {"quarter-turn right by the stick", 1111, 1, 0.1f, 0.0f, NAN, kHalfPi * 0.2f},
        {"ending in the air: away from the stick", 1112, 1, 0.1f, -kHalfPi, NAN, -kHalfPi * 0.2f},
        {"a combo blow, the minimum step", 1101, 600, 0.1f, -0.5f, NAN, 0.2f},
        {"a combo blow within the step", 1101, 600, 0.1f, -0.1f, NAN, 0.1f},
        {"any other entry holds", 1131, 1, 0.1f, -1.0f, NAN, 0.0f},
        {"towards the target", 1131, 1, 0.1f, 0.0f, 1.0f, 1.0f},
        {"towards the target by the rate", 1131, 1, 0.02f, 0.0f, 1.0f, 0.2f},
        {"towards the target by the minimum step", 1131, 1, 0.02f, 0.0f, 0.3f, 0.08f},
        {"towards the target within the step", 1131, 1, 0.02f, 0.0f, 0.05f, 0.05f},
        {"a quarter-turn attack turns at once", 1110, 1, 0.02f, 0.0f, 2.5f, 2.5f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RealStep = c.dt;
        // The previous case has turned the hero, and the headings are measured from +y.
        PlaceHero({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
        // NAN marks a case without a target. It is unequal even to itself, so it has to be asked
        // for with isnan.
        OBJ_tdst_GameObject *enemy = std::isnan(c.targetAngle) ? nullptr : Enemy(c.targetAngle, 3.0f);
        Target(enemy);
        HV::mi_BhvId(Vars()) = c.entry;
        Play(c.action, 1);
        HV::mf_StickMagnitude(Vars()) = 1.0f;
        HV::mf_StickAngleFiltered(Vars()) = c.stickAngle;
        Frame();
        EXPECT_NEAR(Heading(), c.turned, 1e-4f);
        Dismiss(enemy);
    }
}

// A frame of 0.1 s takes off 0.3 and then the range is applied: 5.1 would become 4.8 and stops at
// 5, while 20 would become 19.7 and is brought down to 15.
TEST_F(HeroStance, theGuardIdleSlowsByThreePerSecondBetweenFiveAndFifteen) {
    const struct {
        float before, after;
    } cases[] = {{15.0f, 14.7f}, {10.0f, 9.7f}, {5.1f, 5.0f}, {5.0f, 5.0f}, {20.0f, 15.0f}};
    Target(Enemy(0.0f, 3.0f));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.before);
        HV::mf_AnimBlendValue(Vars()) = c.before;
        Frame();
        EXPECT_NEAR(HV::mf_AnimBlendValue(Vars()), c.after, 1e-5f);
        // The same value is handed on as the playing rate of channel 0.
        EXPECT_NEAR(AI_EvalFunc_ANIPlayerRateGet_C(hero, 0), c.after, 1e-5f);
    }
}

// The power armed: locked on at a target with the second weapon, button 4 pressed.
class HeroTimePower : public HeroStance {
protected:
    void SetUp() override {
        HeroStance::SetUp();
        enemy = Enemy(0.0f, 3.0f);
        Target(enemy);
        HV::mb_SecondWeapon(Vars()) = 1;
        HV::mi_MaxRewindTanks(Vars()) = 4;
        // The tanks are at their maximum and the Vell is exactly two for each, which is what the
        // power asks for.
        HV::mi_RewindTanks(Vars()) = 4;
        HV::mi_Vell(Vars()) = 8;
        // Entry 1107 with action 451 is the locked-on guard, the state
        // theLockButtonLocksOnlyWithATarget arrives at.
        HV::mi_BhvId(Vars()) = 1107;
        Play(451, 0);
        hud = ModelObject<SlotsGameInterfaceManager>(GameInterfaceManager_C_ObjectKey);
    }
    OBJ_tdst_GameObject *hud = nullptr;
    void PressPower() {
        // Button 5 stays held to keep the lock while button 4 is newly pressed. Both are let go
        // after the frame, so later frames do not see the press again.
        Buttons(1u << 5 | 1u << 4, 1u << 5);
        Frame();
        Buttons(0);
    }
    OBJ_tdst_GameObject *enemy = nullptr;
};

TEST_F(HeroTimePower, fullTanksAndVellFreezeEveryEnemyAndStartThePower) {
    // Emptied so that the message read below is the one the power sends.
    AI_EvalFunc_MSGClearAll_C(enemy);
    RealStep = 0.5f;
    GameTime = 100.0f; // the frame's 100.5 is kept as 100, half to even
    const MATH_tdst_Vector at{0.0f, 0.0f, 0.0f}, above{0.0f, 3.0f, 2.0f};
    // The marker was created at the origin, where the hero stands. Left there it would be in the
    // count before and gone from the count after, hiding the decoy's copy.
    AI_EvalFunc_OBJPosSet_C(marker, &above); // where the frame puts it
    const int before = ObjectsAt(at);
    PressPower();
    ASSERT_EQ(Track2(), power);
    // The whole supply is spent, 8 to 0.
    EXPECT_EQ(HV::mi_Vell(Vars()), 0);
    ASSERT_GE(AI_EvalFunc_MSGCount_C(enemy), 1);
    const AI_tdst_Message *message = AI_EvalFunc_MSGGetLast_C(enemy);
    EXPECT_EQ(message->i_Id, 1);
    EXPECT_EQ(message->i_Int1, 0x200012);
    EXPECT_EQ(message->f_Float1, 0.0f);
    EXPECT_EQ(message->st_Sender.As<OBJ_tdst_GameObject>(), hero);
    EXPECT_EQ(FreezeWord(), 1);
    EXPECT_EQ(HV::mi_BhvClass(Vars()), 23);
    EXPECT_EQ(HV::mi_BhvId(Vars()), 2301);
    EXPECT_EQ(Action(), 526);
    EXPECT_EQ(HV::mi_PowerStartTime(Vars()), 100);
    EXPECT_EQ(HV::mi_PowerHits(Vars()), 0);
    EXPECT_EQ(EffectInt(26101), 2);
    EXPECT_EQ(EffectInt(26100), 1);
    EXPECT_NE(HV::mi_CombatPowerEffectKey(Vars()), -1);
    EXPECT_EQ(SlotsGameInterfaceManager::mi_GaugeMode(AI_InstanceOf(hud)), 3) << "the HUD's gauge shows the power";
    EXPECT_EQ(ObjectsAt(at), before + 1) << "the decoy's copy stands where the hero does";
}

// The amounts must match exactly: 9 Vell with 4 tanks is refused just like 7. A refusal costs
// nothing and freezes nobody; effect 26100 then carries 5, where a start gives it 1.
TEST_F(HeroTimePower, oneVellShortOnlyRefuses) {
    const struct {
        const char *what;
        int32_t tanks, vell;
    } cases[] = {{"one Vell short", 4, 7}, {"one tank short", 3, 8}, {"Vell over the tanks", 4, 9}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        HV::mi_RewindTanks(Vars()) = c.tanks;
        HV::mi_Vell(Vars()) = c.vell;
        HV::mi_BhvId(Vars()) = 1107;
        PressPower();
        EXPECT_NE(Track2(), power);
        EXPECT_EQ(HV::mi_Vell(Vars()), c.vell);
        EXPECT_EQ(HV::mi_BhvClass(Vars()), 10);
        EXPECT_EQ(FreezeWord(), 0);
        EXPECT_EQ(EffectInt(26100), 5);
        EXPECT_EQ(EffectInt(26101), 2);
    }
}

// The age is counted from the rounded start. A start at 100.5 is kept as 100, so 14.5 s later the
// clock reads 115 and the 15 s are up; a start at 101.5 is kept as 102, so 15 s later the clock
// reads 116.5 and only 14.5 have passed.
TEST_F(HeroTimePower, thePowerEndsFifteenSecondsAfterItsWholeSecondStartOrOnTheSheatheButton) {
    OBJ_tdst_GameObject *listener = Listener();
    RealStep = 0.5f; // the times below are exact
    struct Case {
        const char *what;
        float start;
        int32_t hits;
        bool button;
        float age;
        bool ends, notice;
    } cases[] = {
        {"14.5 s after a whole-second start", 100.0f, 3, false, 14.5f, false, false},
        {"15 s after a whole-second start", 100.0f, 3, false, 15.0f, true, true},
        {"started at 100.5 (kept as 100): 14.5 s later", 100.5f, 0, false, 14.5f, true, false},
        {"started at 101.5 (kept as 102): 15 s later", 101.5f, 0, false, 15.0f, false, false},
        {"started at 101.5 (kept as 102): 15.5 s later", 101.5f, 0, false, 15.5f, true, false},
        {"the sheathe button, two hits", 100.0f, 2, true, 1.0f, true, false},
        {"the sheathe button, three hits", 100.0f, 3, true, 1.0f, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // One step early, because the frame inside PressPower moves the clock on to c.start before
        // it starts the power.
        GameTime = c.start - RealStep;
        // A case may leave the power running or ended and its Vell spent, so everything the start
        // asks for is set again.
        HV::mi_BhvClass(Vars()) = 10;
        HV::mi_BhvId(Vars()) = 1107;
        HV::mi_RewindTanks(Vars()) = 4;
        HV::mi_Vell(Vars()) = 8;
        Vars()->apst_TrackFunction[2] = BindFunction(kCombatKey, Vantor_bhv_Combat);
        PressPower();
        ASSERT_EQ(Track2(), power);
        // Written after the start, which sets the hits to 0 itself.
        HV::mi_PowerHits(Vars()) = c.hits;
        SlotsVCR_Manager::mf_LockOutTime(AI_InstanceOf(rewind)) = 0.0f;
        // Emptied after the start, so only a notice from the frame under test can be the last one.
        AI_EvalFunc_MSGClearAll_C(listener);
        Play(528, 1);
        SetActionFinished(true);
        // The clock jumps straight to the age wanted, again one step early.
        GameTime = c.start + c.age - RealStep;
        Buttons(c.button ? 1u << 1 : 0);
        Frame();
        Buttons(0);
        EXPECT_EQ(HV::mi_BhvClass(Vars()) == 23, !c.ends);
        if (!c.ends) {
            EXPECT_EQ(Action(), 528) << "the loop plays on";
            EXPECT_EQ(FreezeWord(), 1);
            continue;
        }
        EXPECT_EQ(Action(), 527);
        EXPECT_EQ(FreezeWord(), 0);
        // Ending the power also sets the rewind manager's lock-out time to 1.
        EXPECT_FLOAT_EQ(SlotsVCR_Manager::mf_LockOutTime(AI_InstanceOf(rewind)), 1.0f);
        EXPECT_EQ(EffectInt(26100), 2);
        // The notice depends on the hits and not on the way the power ends: three bring it by time
        // or by button, two or none do not.
        EXPECT_EQ(LastNotice(listener) == 345, c.notice);
    }
}

// The power's end (here by the sheathe button) switches the type-23
// modifiers of the four fade objects off, their value 10 to 0.
TEST_F(HeroTimePower, thePowersEndSwitchesTheGlowModifiersOff) {
    OBJ_tdst_GameObject *parts[4];
    uint32_t *slots[4] = {&HV::o_Body(Vars()), &HV::o_BodyPart4592(Vars()), &HV::o_BodyPart3348(Vars()),
                          &HV::o_BodyPart1908(Vars())};
    for (int i = 0; i < 4; ++i) {
        parts[i] = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0.0f, 0.0f, 0.0f});
        GiveBlades(parts[i], {0});
        *slots[i] = AIModel_Ref(parts[i]);
    }
    PressPower();
    ASSERT_EQ(Track2(), power);
    for (OBJ_tdst_GameObject *part : parts) {
        // Set once the power is running, so that its end has modifiers that are on and a value
        // other than 0 to clear.
        AI_EvalFunc_MDFType23ParamSet_C(part, 0, 10, 1.0f);
        ASSERT_EQ(BladesOn(part, 0), 1);
    }
    HV::f_BodyFade(Vars()) = 1.0f;
    Buttons(1u << 1);
    Frame();
    Buttons(0);
    // The checks below mean something only if the button really ended the power.
    ASSERT_NE(HV::mi_BhvClass(Vars()), 23);
    for (OBJ_tdst_GameObject *part : parts) {
        EXPECT_EQ(BladesOn(part, 0), 0);
        EXPECT_EQ(BladesValue(part, 0, 10), 0.0f);
    }
    EXPECT_EQ(HV::f_BodyFade(Vars()), 0.0f);
}

TEST_F(HeroTimePower, endingOutsideThePowerDoesNothing) {
    HV::mi_BhvClass(Vars()) = 10;
    // The freeze is set by hand, so that a call which went ahead in spite of class 10 would show
    // by clearing it.
    CM::mi_TimeFreeze(AI_InstanceOf(combatManager)) = 1;
    Vantor_fn_EndTimePower(hero, 1);
    EXPECT_EQ(FreezeWord(), 1);
    EXPECT_EQ(EffectInt(26100), -1);
    EXPECT_EQ(Action(), 451);
}

// The two ways out differ: the guard's timeout leaves with the weapon still drawn, the button also
// sheathes it and plays action 437. Notice 341 goes out only in the case with the button and a
// target of kind 0.
TEST_F(HeroStance, theStanceIsLeftAfterFourSecondsOfGuardWithoutATargetOrOnTheSheatheButton) {
    OBJ_tdst_GameObject *listener = Listener();
    struct Case {
        const char *what;
        bool target, button;
        float guarded;
        int32_t kind;
        bool leaves, sheathes, notice;
    } cases[] = {
        {"3.9 s of guard", false, false, 3.8f, 0, false, false, false},
        {"4 s of guard", false, false, 4.0f, 0, true, false, false},
        {"4 s of guard at a target", true, false, 4.0f, 0, false, false, false},
        {"the sheathe button at a target", true, true, 0.0f, 0, true, true, true},
        {"the sheathe button at a target of kind 2", true, true, 0.0f, 2, true, true, false},
        {"the sheathe button at a target of kind 3", true, true, 0.0f, 3, true, true, false},
        {"the sheathe button alone", false, true, 0.0f, 0, true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A case that left the stance has movement on track 2, so the stance is put back.
        Vars()->apst_TrackFunction[2] = BindFunction(kCombatKey, Vantor_bhv_Combat);
        HV::mb_WeaponDrawn(Vars()) = 1;
        HV::mi_BhvId(Vars()) = 1106;
        Play(450, 0);
        OBJ_tdst_GameObject *enemy = c.target ? Enemy(0.0f, 3.0f) : nullptr;
        Target(enemy);
        if (enemy) SlotsVellMan::mi_DefenceState(AI_InstanceOf(enemy)) = c.kind;
        // The 0.1 is the step the frame adds, which makes the guard exactly c.guarded old when the
        // stance looks at it.
        HV::mf_GuardStartTime(Vars()) = GameTime + 0.1f - c.guarded;
        // Cleared so that a 437 from an earlier case is not taken for this one's.
        AI_EvalFunc_ACTPlayerActionSet_C(hero, 0);
        AI_EvalFunc_MSGClearAll_C(listener);
        if (c.button) Press(1);
        Frame();
        EXPECT_EQ(Track2() == movement, c.leaves);
        EXPECT_EQ(HV::mb_WeaponDrawn(Vars()), c.sheathes ? 0 : 1);
        EXPECT_EQ(AI_EvalFunc_ACTPlayerActionGet_C(hero) == 437, c.sheathes);
        EXPECT_EQ(LastNotice(listener) == 341, c.notice);
        if (c.leaves) {
            EXPECT_EQ(Target(), nullptr);
        }
        // Otherwise the press would be only a step old in the next case and could sheathe there as
        // well.
        SlotsGlobal::mf_ButtonPressTime(AI_InstanceOf(global), 1, 0) = 0.0f;
        Dismiss(enemy);
    }
}

} // namespace hero_stance_test

// The camera's state track: the enemy target list and the combat values it
// copies, the re-evaluation, the special view, the recentre button and view,
// the zone-target toggle, placement requests, slow-motion requests and the
// level's slow motion, the entry to combat, the occlusion test, the second
// pad's free camera, the no-zone track and the re-applied camera state.
#include <cmath>
#include <functional>

#include "Actor_ManagerLayout.h"
#include "CamZoneLayout.h"
#include "CameraLayout.h"
#include "GlobalLayout.h"
#include "GlobalStateLayout.h"
#include "VantorLayout.h"
#include "ai/AIreference.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/WORld/WORstruct.h"
#include "engine/WORld/WORworld.h"
#include "engine/collision/COLreport.h"
#include "logic/camera/CamZone.h"
#include "logic/camera/Camera.h"
#include "logic/camera/CameraRequests.h"
#include "logic/camera/CameraShared.h"
#include "logic/camera/CameraStateTrack.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "support/camera_scene.h"

namespace {

using CS = SlotsCamera;
using ZS = SlotsCamZone;

// Gives the mask of one pad button, numbered from 0: Bit(10) is 0x400. The one is unsigned, so
// button 31 shifts without overflow; 32 and above would be undefined.
constexpr uint32_t Bit(int button) { return 1u << button; }

// Fixture that calls the state track directly instead of running whole frames. Run never executes
// track 2, so the function the state track leaves there can be compared afterwards. SetUp gives
// each test an active zone and a camera already following; a test then changes only the conditions
// it is about.
class CameraState : public CameraScene {
protected:
    void SetUp() override {
        CameraScene::SetUp();
        zone = Zone({});
        AI_tdst_Instance *c = CamVars();
        CS::ActiveZone(c) = Ref(zone);
        // The follow track is the neutral start: a handover shows as a different function on track
        // 2. Tests that go through several handovers bind it again before each one.
        c->apst_TrackFunction[2] = Bound(Camera_C_FollowTrackKey);
        const MATH_tdst_Vector at{0.0f, -8.0f, 2.0f}, north{0.0f, 1.0f, 0.0f}, up{0.0f, 0.0f, 1.0f};
        AI_EvalFunc_OBJPosSet_C(camera, &at);
        // The camera stands 8 behind the origin and 2 up, looking along +y. The placement and
        // occlusion tests count on this position for their rays.
        AI_EvalFunc_OBJRotationSet_C(camera, &north, &up);
    }
    // One run of the state track, the pad-0 buttons pressed this frame.
    void Run(uint32_t pressed = 0) {
        // The buttons are written anew on each run, so a plain Run() also releases what the
        // previous run pressed.
        Buttons(0, pressed);
        // Camera_StateTrack takes no object argument; the scope makes the camera the current
        // object for the length of the call.
        ContextScope scope(camera);
        EXPECT_EQ(Camera_StateTrack(), AIModel_C_TrackDone);
    }
    AI_tdst_Function *Track2() const { return TrackOf(camera, 2); }
    // Counts the hero's queued messages with id 2 and the integers 234 and 1, which he gets when
    // his move ends the recentre view. The queue is only read, so the count covers everything
    // still waiting in it.
    int32_t Events234() const {
        int32_t count = 0;
        for (int32_t i = 0; i < AI_EvalFunc_MSGCount_C(hero); ++i) {
            const AI_tdst_Message *m = AI_EvalFunc_MSGGet_C(hero, i);
            // The whole comparison is a bool, so each message adds 0 or 1.
            count += m->i_Id == 2 && m->i_Int1 == 234 && m->i_Int2 == 1;
        }
        return count;
    }
    OBJ_tdst_GameObject *zone = nullptr;
};

// Checks the two limits of the list separately: the cap of eight entries, then the distance. The
// later steps break entries of the manager's list and check that the others are still taken.
TEST_F(CameraState, theTargetListTakesTheFirstEightEnemiesStrictlyWithinSix) {
    AI_tdst_Instance *c = CamVars();
    // The farthest of the nine stands at (4, 1), about 4.12 from the reference position, so all
    // are in range and only the cap can drop the ninth.
    for (int i = 0; i < 9; ++i) Enemy({float(i) * 0.5f, 1.0f, 0.0f});
    Enemy({6.0f, 0.0f, 0.0f});
    Enemy({0.0f, -5.99f, 30.0f}); // only the horizontal distance counts
    CS::ReferencePos(c) = {0.0f, 0.0f, 0.0f};
    fnv_UpdateTargetList(camera);
    EXPECT_EQ(CS::TargetCount(c), 8) << "a ninth is dropped";
    // The list keeps the manager's order: the last target is the manager's entry 7, not the
    // nearest or farthest actor.
    EXPECT_EQ(CS::Targets(c, 7), SlotsActor_Manager::mo_ActiveActors(Vars(actors), 7, 1));

    // Setting the count to 0 empties the manager's enemy row, so the next two enemies become its
    // entries 0 and 1 and the cap no longer hides the distance test.
    SlotsActor_Manager::mi_ActiveCount(Vars(actors), 1) = 0;
    Enemy({6.0f, 0.0f, 0.0f});
    Enemy({0.0f, -5.99f, 30.0f});
    fnv_UpdateTargetList(camera);
    EXPECT_EQ(CS::TargetCount(c), 1) << "6.0 exactly is not a target";
    EXPECT_EQ(CS::Targets(c, 0), SlotsActor_Manager::mo_ActiveActors(Vars(actors), 1, 1));
    // The pass before filled this place; it must be zeroed so that no old target stays behind the
    // count.
    EXPECT_EQ(CS::Targets(c, 1), 0u);

    // Empties entry 0 but leaves the count at 2, so the loop has to step over a hole to reach the
    // valid enemy in entry 1.
    SlotsActor_Manager::mo_ActiveActors(Vars(actors), 0, 1) = 0;
    // The trace counter runs on across calls, so the checks compare it with its value from before
    // the call.
    const uint32_t traces = AIModel_gul_TraceCount;
    fnv_UpdateTargetList(camera);
    EXPECT_EQ(AIModel_gul_TraceCount, traces + 1);
    EXPECT_STREQ(AIModel_LastTrace(), "Invalid gao in fnv_UpdateTargetList() of Camera, enemy list not valid");
    EXPECT_EQ(CS::TargetCount(c), 1) << "the empty entry is skipped";

    // The actor is detached from the world while the manager still lists it. At distance 1 it
    // would otherwise count as a target.
    OBJ_tdst_GameObject *gone = Enemy({1.0f, 0.0f, 0.0f});
    ASSERT_TRUE(WOR_DetachObject(World, gone));
    fnv_UpdateTargetList(camera);
    // One trace came from the previous call; this call adds two, one for each bad entry.
    EXPECT_EQ(AIModel_gul_TraceCount, traces + 3) << "the empty entry and the actor out of the world";
    EXPECT_EQ(CS::TargetCount(c), 1);
    // The object is no longer in the world, so the test removes it itself.
    OBJ_GameObject_Remove(gone);
}

// Follows one set of combat values through its sources: the zone's own, the defaults, and the hero
// states in which nothing is written. The changed flag must rise only when a value really differs.
TEST_F(CameraState, theCombatValuesComeFromTheZoneOrTheDefaults) {
    AI_tdst_Instance *c = CamVars(), *z = Vars(zone);
    Enemy({1.0f, 0.0f, 0.0f});
    ZS::mi_HasCombatParams(z) = ZS::mi_CombatValues(z) = 1;
    // The maximum is deliberately below the minimum: -2 and 3 must arrive in the camera as minimum
    // -2 and maximum 3, with a trace.
    ZS::mf_Combat_TrajMax(z) = -2.0f;
    ZS::mf_Combat_TrajMin(z) = 3.0f;
    ZS::mf_CombatBlendTop(z) = 0.7f;
    ZS::mv_CombatOffset(z) = {0.0f, 0.0f, 1.0f};
    fnv_UpdateTargetList(camera);
    EXPECT_EQ(CS::CombatTrajMax(c), 3.0f) << "swapped";
    EXPECT_EQ(CS::CombatTrajMin(c), -2.0f);
    EXPECT_STREQ(AIModel_LastTrace(), "=====> Error in cam zone, mf_Combat_TrajMax < mf_Combat_TrajMin. Inverting but "
                                      "may crash soon or have strange behavior <");
    EXPECT_EQ(CS::mf_CombatBlendTop(c), 0.7f);
    EXPECT_EQ(CS::mv_CombatOffset(c).z, 1.0f);
    EXPECT_EQ(CS::CombatParamsChanged(c), 1);
    EXPECT_EQ(CS::KeepShift(c), 1);

    // mi_HasCombatParams stays 1: clearing mi_CombatValues alone is enough to bring the defaults
    // back.
    ZS::mi_CombatValues(z) = 0;
    // Lowered by hand, so that a 1 afterwards can only come from the next call.
    CS::CombatParamsChanged(c) = 0;
    fnv_UpdateTargetList(camera);
    EXPECT_EQ(CS::CombatTrajMax(c), 4.0f) << "a zone without combat values: the defaults";
    EXPECT_EQ(CS::CombatTrajMin(c), -4.0f);
    EXPECT_EQ(CS::mf_CombatZShiftExponent(c), 1.5f);
    EXPECT_EQ(CS::mf_CombatZShiftLinear(c), 0.2f);
    EXPECT_EQ(CS::mf_CombatBlendTop(c), 1.2f);
    EXPECT_EQ(CS::mf_CombatBlendBottom(c), 3.0f);
    EXPECT_EQ(CS::mv_CombatOffset(c).z, 2.0f);
    EXPECT_EQ(CS::CombatParamsChanged(c), 1);
    CS::CombatParamsChanged(c) = 0;
    fnv_UpdateTargetList(camera);
    EXPECT_EQ(CS::CombatParamsChanged(c), 0) << "already the defaults";

    SlotsVantor::mi_BhvId(Vars(hero)) = 1602;
    // 9 is neither the zone's 3 nor the default 4, so finding it again proves that the call wrote
    // nothing.
    CS::CombatTrajMax(c) = 9.0f;
    fnv_UpdateTargetList(camera);
    EXPECT_EQ(CS::CombatTrajMax(c), 9.0f) << "held in the hero's states 1601..1603";
}

// Gives the state track several things to do at once: a request to re-evaluate, an enemy and a
// pressed button. Only the re-evaluation may have an effect in that run.
TEST_F(CameraState, aReevaluationDoesOnlyTheReset) {
    AI_tdst_Instance *c = CamVars();
    Enemy({1.0f, 0.0f, 0.0f});
    CS::Reevaluate(c) = 1;
    CS::ViewMode(c) = 2;
    // A zone left in a later slot, to show that the reset clears the slots as well as the active
    // zone. Slot 0 is filled again within the same run.
    CS::ZoneSlots(c, 3) = Ref(zone);
    Run(Bit(10));
    EXPECT_EQ(CS::ViewMode(c), 0);
    EXPECT_EQ(CS::ActiveZone(c), 0u);
    EXPECT_EQ(CS::ZoneSlots(c, 3), 0u);
    EXPECT_EQ(CS::ZoneSlots(c, 0), Ref(zone)) << "the manager's scan offers the zone again";
    EXPECT_EQ(Track2(), Bound(Camera_C_ZoneDispatcherKey));
    EXPECT_EQ(CS::TargetCount(c), 0) << "no target list this frame";
    EXPECT_NE(CS::Mode(c), 16) << "no recentre button";
}

// The special view comes before the pad: button 10, which normally hands over with mode 16, is
// pressed and must change nothing.
TEST_F(CameraState, aSpecialViewHoldsTheCameraAndThePadIsNotRead) {
    AI_tdst_Instance *c = CamVars();
    CS::SpecialViewActive(c) = 1;
    CS::SpecialViewKind(c) = 10;
    Run(Bit(10));
    EXPECT_EQ(Track2(), Bound(Camera_C_SpecialViewTrackKey));
    EXPECT_EQ(CS::Mode(c), 0) << "the recentre button is not read";
    // Run calls only the state track; a whole frame lets the special view's own track execute.
    Frame();
    EXPECT_EQ(CS::SpecialViewActive(c), 1) << "kind 10 holds until it is lowered elsewhere";
    EXPECT_EQ(CS::SpecialViewPhase(c), 2);
}

TEST_F(CameraState, theRecentreButtonHandsOverWithModeSixteen) {
    AI_tdst_Instance *c = CamVars();
    Run(Bit(10));
    EXPECT_EQ(CS::Mode(c), 16);
    EXPECT_EQ(CS::ModeChanged(c), 1);
    EXPECT_EQ(CS::mi_Mode16Started(c), 1);
    EXPECT_EQ(Track2(), Bound(Camera_C_BehaviourModeTrackKey));
    // With this switch on, button 10 no longer recentres. The mode and the track are put back
    // first, because the handover above has already changed both.
    SlotsGlobalState::mi_DebugSwitch(Vars(globalState)) = 1;
    CS::Mode(c) = 0;
    c->apst_TrackFunction[2] = Bound(Camera_C_FollowTrackKey);
    Run(Bit(10));
    EXPECT_EQ(CS::Mode(c), 0) << "the second pad's free camera keeps the button";
}

// The button waits for the camera's insert word, not for the Global counter:
// during a combat insert it changes nothing, so the insert's end still runs.
TEST_F(CameraState, theRecentreButtonLeavesACombatInsertAloneAndActsWhateverTheGlobalCounter) {
    // Each case starts in mode 3 on the combat track, values the handover would replace, so an
    // ignored button and an accepted one look different in all four checks. The pair with insert 0
    // varies only the counter and must act both times.
    AI_tdst_Instance *c = CamVars();
    const struct {
        int32_t insert, counter;
        bool acts;
    } cases[] = {{2, 0, false}, {4, 1, false}, {0, 1, true}, {0, 0, true}};
    for (const auto &k : cases) {
        SCOPED_TRACE(testing::Message() << "insert " << k.insert << ", counter " << k.counter);
        CS::InsertKind(c) = k.insert;
        SlotsGlobal::mi_CinematicCount(Vars(global)) = k.counter;
        CS::Mode(c) = 3;
        CS::ModeChanged(c) = 0;
        CS::mi_Mode16Started(c) = 0;
        c->apst_TrackFunction[2] = Bound(Camera_C_CombatTrackKey);
        Run(Bit(10));
        EXPECT_EQ(CS::Mode(c), k.acts ? 16 : 3);
        EXPECT_EQ(CS::ModeChanged(c), k.acts ? 1 : 0);
        EXPECT_EQ(CS::mi_Mode16Started(c), k.acts ? 1 : 0);
        EXPECT_EQ(Track2(), Bound(k.acts ? Camera_C_BehaviourModeTrackKey : Camera_C_CombatTrackKey));
    }
}

// Goes through the whole recentre view: button 7 opens it, the stick ends it with mode 3 and one
// event to the hero, and a hero without controls keeps it from opening.
TEST_F(CameraState, buttonSevenStartsTheRecentreViewAndTheHerosFirstMoveEndsIt) {
    AI_tdst_Instance *c = CamVars();
    HeroAction(1); // free control: none of the blocked actions, controls on
    Run();
    Run(Bit(7));
    EXPECT_EQ(CS::ViewMode(c), 1);
    EXPECT_EQ(CS::Mode(c), 0);
    EXPECT_EQ(CS::ModeChanged(c), 1);
    EXPECT_EQ(Track2(), Bound(Camera_C_BehaviourModeTrackKey));
    // The test binds the view's own track itself, since the handover track that the button left
    // there is not executed by Run.
    c->apst_TrackFunction[2] = Bound(Camera_C_RecentreViewTrackKey);
    Run();
    EXPECT_EQ(CS::ViewMode(c), 1) << "the hero stands still";
    // Just under the limit of 0.3, which itself already counts as a move in the next step;
    // together the two values fix the comparison as inclusive.
    Sticks(0, {0.0f, 0.2999f, 0.0f}, {});
    Run();
    EXPECT_EQ(CS::ViewMode(c), 1) << "a stick below 0.3 is still";
    Sticks(0, {0.0f, 0.3f, 0.0f}, {});
    Run();
    EXPECT_EQ(CS::ViewMode(c), 0) << "a stick at 0.3 is a move";
    EXPECT_EQ(CS::Mode(c), 3);
    EXPECT_EQ(Events234(), 1);
    EXPECT_EQ(Track2(), Bound(Camera_C_BehaviourModeTrackKey));

    // The stick is released, so that the refusal below comes from the disabled controls and not
    // from a move.
    Sticks(0, {}, {});
    SlotsVantor::b_ControlsEnabled(Vars(hero)) = 0;
    c->apst_TrackFunction[2] = Bound(Camera_C_FollowTrackKey);
    Run(Bit(7));
    EXPECT_EQ(CS::ViewMode(c), 0) << "the hero refuses";
}

// Button 6 switches between view modes 0 and 2. Leaving the view, the mode depends on the
// situation: 2 normally, 13 in a type-2 zone, 16 for the hanging hero.
TEST_F(CameraState, buttonSixTogglesTheZoneTargetView) {
    AI_tdst_Instance *c = CamVars();
    // The target is not registered; the camera reaches it through the active zone's link, set
    // after the first press.
    OBJ_tdst_GameObject *target = Zone({.registered = false});
    Run(Bit(6));
    EXPECT_EQ(CS::ViewMode(c), 0) << "no target zone";
    ZS::mo_AlternativeZone(Vars(zone)) = Ref(target);
    Run(Bit(6));
    EXPECT_EQ(CS::ViewMode(c), 2);
    EXPECT_EQ(CS::Mode(c), 5);
    c->apst_TrackFunction[2] = Bound(Camera_C_FollowTrackKey);
    Run(Bit(6));
    EXPECT_EQ(CS::ViewMode(c), 0);
    EXPECT_EQ(CS::Mode(c), 2);
    ZS::mi_ZoneType(Vars(zone)) = CamZone_C_TypeReference;
    CS::ViewMode(c) = 2;
    c->apst_TrackFunction[2] = Bound(Camera_C_FollowTrackKey);
    Run(Bit(6));
    EXPECT_EQ(CS::Mode(c), 13) << "back to following in a type-2 zone";
    // The zone is still of type 2 here, so mode 16 instead of 13 shows that the hero's class is
    // decided before the zone's type.
    SlotsVantor::mi_BhvClass(Vars(hero)) = 7;
    CS::ViewMode(c) = 2;
    c->apst_TrackFunction[2] = Bound(Camera_C_FollowTrackKey);
    Run(Bit(6));
    EXPECT_EQ(CS::Mode(c), 16) << "the hanging hero";
}

// A request is used up by the run that reads it. If both rays are free, it becomes mode 9 with a
// point beside the requested position and a sideways look whose sign follows the direction.
TEST_F(CameraState, aPlacementRequestWithBothRaysFreeHandsOverWithModeNine) {
    AI_tdst_Instance *c = CamVars();
    struct Case {
        MATH_tdst_Vector dir;
        float aside;
    };
    // Mirrored directions: +x must give -30 and -x must give 30, while the height and distance of
    // the point stay the same.
    const Case cases[] = {{{1.0f, 0.0f, 0.0f}, -30.0f}, {{-1.0f, 0.0f, 0.0f}, 30.0f}};
    for (const Case &k : cases) {
        CS::PlacementRequest(c) = 1;
        CS::PlacementDir(c) = k.dir;
        CS::PlacementPos(c) = {0.0f, 0.0f, 0.0f};
        CS::Mode(c) = 0;
        c->apst_TrackFunction[2] = Bound(Camera_C_FollowTrackKey);
        Run();
        EXPECT_EQ(CS::PlacementRequest(c), 0);
        EXPECT_EQ(CS::Mode(c), 9);
        EXPECT_EQ(CS::LookAside(c).z, k.aside) << "by the angle's sign";
        EXPECT_NEAR(CS::PlacementPoint(c).z, 0.75f, 1e-5f);
        // The requested position is the origin, so the length of the point's x and y is its
        // horizontal distance from that position: 0.8, with the point 0.75 up.
        EXPECT_NEAR(std::hypot(CS::PlacementPoint(c).x, CS::PlacementPoint(c).y), 0.8f, 1e-5f);
        EXPECT_EQ(Track2(), Bound(Camera_C_BehaviourModeTrackKey));
    }
    // The ball stands halfway between the camera at y = -8 and the point near the origin.
    // Direction and position are still those of the last case, so the ball is the only difference.
    Ball({0.0f, -4.0f, 0.75f});
    CS::PlacementRequest(c) = 1;
    CS::Mode(c) = 0;
    c->apst_TrackFunction[2] = Bound(Camera_C_FollowTrackKey);
    Run();
    EXPECT_EQ(CS::Mode(c), 0) << "the camera does not see the point";
}

// The request and the level flag are both needed, and both are used up: a request without the flag
// is lost, and a granted one lowers the flag so that the next request finds it off.
TEST_F(CameraState, heroRequestABecomesOneSlowMotionPerLevelFlag) {
    AI_tdst_Instance *c = CamVars(), *state = Vars(globalState);
    // The hero's requests are reached only while no slow motion may run; otherwise the check would
    // end earlier.
    CS::SlowMotionStopped(c) = 1; // none may run
    auto slowMotions = [&] {
        int32_t n = 0;
        // The camera's queue is not emptied between runs, so this is a running total: the last
        // check still expects 1, not 0.
        for (int32_t i = 0; i < AI_EvalFunc_MSGCount_C(camera); ++i) {
            const AI_tdst_Message *m = AI_EvalFunc_MSGGet_C(camera, i);
            if (m->i_Id == 117) {
                EXPECT_EQ(m->f_Float1, 5.0f);
                ++n;
            }
        }
        return n;
    };
    CS::SlowMotionRequestA(c) = 1;
    Run();
    EXPECT_EQ(slowMotions(), 0) << "the level flag is off";
    EXPECT_EQ(CS::SlowMotionRequestA(c), 0) << "the request is cleared anyway";
    SlotsGlobalState::mi_SlowMotionAllowedA(state) = 1;
    CS::SlowMotionRequestA(c) = 1;
    Run();
    EXPECT_EQ(slowMotions(), 1);
    EXPECT_EQ(SlotsGlobalState::mi_SlowMotionAllowedA(state), 0);
    CS::SlowMotionRequestA(c) = 1;
    Run();
    EXPECT_EQ(slowMotions(), 1) << "once per flag";
}

// Starts from a state in which combat is entered and changes one condition at a time, then goes
// through the tracks and hero states. A new condition in the function needs its starting value in
// ready, or one case would leak into the next.
TEST_F(CameraState, combatStartsOnlyBehindAFollowingCameraWithAFightingHero) {
    AI_tdst_Instance *c = CamVars(), *h = Vars(hero), *z = Vars(zone);
    auto enters = [&] {
        // The result starts at -1, which matches no expected value, so a call that writes nothing
        // fails the check.
        int32_t out = -1;
        Camera_fn_ShouldEnterCombat(camera, &out);
        return out;
    };
    auto ready = [&] {
        // Puts back every value that a case or a loop below changes, including track 2 and the
        // hero state.
        SlotsVantor::mb_WeaponDrawn(h) = 1;
        SlotsVantor::mi_BhvId(h) = 1101;
        CS::TargetCount(c) = 1;
        CS::ActiveZone(c) = Ref(zone);
        CS::ViewMode(c) = 0;
        CS::ActorAction(c) = 0;
        ZS::mi_HasCombatParams(z) = ZS::mi_EndsCombat(z) = 0;
        c->apst_TrackFunction[2] = Bound(Camera_C_FollowTrackKey);
    };
    struct Case {
        const char *what;
        std::function<void()> change;
        int32_t enters;
    };
    // The two zone flags block combat only together: each alone still enters. Action 140 lets the
    // hero in from state 1109, which is refused otherwise.
    const Case cases[] = {
        {"ready", [] {}, 1},
        {"no combat stance", [&] { SlotsVantor::mb_WeaponDrawn(h) = 0; }, 0},
        {"no targets", [&] { CS::TargetCount(c) = 0; }, 0},
        {"no active zone", [&] { CS::ActiveZone(c) = 0; }, 0},
        {"a zone with combat parameters", [&] { ZS::mi_HasCombatParams(z) = ZS::mi_EndsCombat(z) = 1; }, 0},
        {"slot 34 without slot 4", [&] { ZS::mi_HasCombatParams(z) = 1; }, 1},
        {"slot 4 without slot 34", [&] { ZS::mi_EndsCombat(z) = 1; }, 1},
        {"the recentre view", [&] { CS::ViewMode(c) = 1; }, 0},
        {"the zone-target view", [&] { CS::ViewMode(c) = 2; }, 0},
        {"no active zone's view", [&] { CS::ViewMode(c) = 3; }, 1},
        {"a state outside the list", [&] { SlotsVantor::mi_BhvId(h) = 1109; }, 0},
        {"a state outside the list, action 140", [&] {
             SlotsVantor::mi_BhvId(h) = 1109;
             CS::ActorAction(c) = 140;
         }, 1},
    };
    for (const Case &k : cases) {
        ready();
        k.change();
        EXPECT_EQ(enters(), k.enters) << k.what;
    }
    // Each of these tracks refuses the entry although all other conditions hold.
    for (uint32_t key : {Camera_C_CombatTrackKey, Camera_C_PadFreeModeTrackKey, Camera_C_State2TrackKey,
                         Camera_C_BehaviourModeTrackKey, Camera_C_ZoneTransitionTrackKey, Camera_C_ZoneDispatcherKey,
                         Camera_C_ScriptedPathTrackKey, Camera_C_RailTrackKey}) {
        ready();
        c->apst_TrackFunction[2] = Bound(key);
        EXPECT_EQ(enters(), 0) << "track 2 runs " << std::hex << key;
    }
    struct State {
        int32_t state, enters;
    };
    // Samples of the accepted states with refused neighbours: 1110 and 1113 enter but 1114 does
    // not, and 1502 enters between the refused 1501 and 1503.
    const State states[] = {{1101, 1}, {1100, 0}, {1102, 0}, {1110, 1}, {1113, 1}, {1114, 0}, {1120, 1},
                            {1121, 1}, {1122, 0}, {1123, 0}, {1124, 1}, {1132, 1}, {1133, 0}, {1136, 1},
                            {1137, 0}, {1138, 0}, {1139, 1}, {1145, 1}, {1146, 0}, {1502, 1}, {1501, 0},
                            {1503, 0}, {1601, 1}, {1603, 1}, {1604, 0}};
    for (const State &k : states) {
        ready();
        SlotsVantor::mi_BhvId(h) = k.state;
        EXPECT_EQ(enters(), k.enters) << "hero state " << k.state;
    }
}

// The answer is 1 only when a fitting collision report, a blocked ray and an occlusion time that
// has reached 0 come together. The cases break one of these at a time; the steps after them follow
// the time and the latch over several calls.
TEST_F(CameraState, theOcclusionTestCastsFromAboveTheActorInAFollowingFreecamView) {
    AI_tdst_Instance *c = CamVars();
    COL_tdst_Material material{};
    // This frame's collision report of the camera under the flag.
    auto report = [&](uint32_t flags) {
        // Starts the report list over, so that it holds exactly the one row written here.
        World->l_NbReports = 0;
        COL_tdst_Report &row = World->dst_Reports[World->l_NbReports++];
        row = {};
        row.pst_A = camera;
        row.pst_Material = &material;
        row.ul_Flags = flags;
    };
    auto occluded = [&] {
        int32_t out = -1;
        Camera_fn_CheckOcclusion(camera, &out);
        return out;
    };
    // The ray runs from 1.5 above the reference position (0, 0, 0) to the camera at (0, -8, 2).
    OBJ_tdst_GameObject *ball = Ball({0.0f, -4.0f, 0.85f});
    auto ready = [&] {
        report(0x80);
        PlaceAt(ball, {0.0f, -4.0f, 0.85f});
        CS::ReferencePos(c) = {0.0f, 0.0f, 0.0f};
        CS::ViewMode(c) = 0;
        CS::ActorAction(c) = 0;
        // Just below 0, so that a single frame's time lifts it over the limit. This needs a step
        // longer than 0.05, which is asserted before the cases run.
        CS::OcclusionTime(c) = -0.05f;
        CS::OcclusionToggle(c) = 0;
        ZS::mi_ZoneType(Vars(zone)) = CamZone_C_TypeFreecam;
        SlotsVantor::mi_BhvId(Vars(hero)) = 0;
        c->apst_TrackFunction[2] = Bound(Camera_C_FollowTrackKey);
    };
    float dt = 0.0f;
    fnf_GetTimeScale(camera, &dt);
    ASSERT_GT(dt, 0.05f);
    struct Case {
        const char *what;
        std::function<void()> change;
        int32_t occluded;
    };
    const Case cases[] = {
        {"a wall report and a blocked ray", [] {}, 1},
        {"a report of flag 0x100000", [&] { report(0x100000); }, 1},
        {"a report of flag 64", [&] { report(64); }, 1},
        {"no collision report", [&] { World->l_NbReports = 0; }, 0},
        {"a type-2 zone", [&] { ZS::mi_ZoneType(Vars(zone)) = CamZone_C_TypeReference; }, 0},
        {"the recentre view", [&] { CS::ViewMode(c) = 1; }, 0},
        {"a free ray", [&] { PlaceAt(ball, {30.0f, 30.0f, 30.0f}); }, 0},
        {"climbing: from 2.5 above, over the ball", [&] { CS::ActorAction(c) = 150; }, 0},
        // A ball beside the first metre of the ray: hit from 0.1 along it, not from 1.0.
        {"close beside the start", [&] { PlaceAt(ball, {0.95f, -0.5f, 1.53f}); }, 1},
        {"close beside the start, hero state 1091", [&] {
             // The ball's centre lies about 0.5 along the ray and 0.95 to its side. In this hero
             // state the ray begins beyond it, and the same ball no longer blocks.
             PlaceAt(ball, {0.95f, -0.5f, 1.53f});
             SlotsVantor::mi_BhvId(Vars(hero)) = 1091;
         }, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        ready();
        k.change();
        EXPECT_EQ(occluded(), k.occluded);
        // ready sets the toggle to 0, so after one call it equals the answer: 1 after an
        // occlusion, unchanged otherwise.
        EXPECT_EQ(CS::OcclusionToggle(c), k.occluded) << "flips with each report";
        if (k.occluded) {
            EXPECT_NEAR(CS::OcclusionTime(c), dt - 0.05f, 1e-6f) << "the frame's time added";
            EXPECT_EQ(CS::mo_LastHitObject(c), Ref(ball));
        } else {
            // Every refused case also drops the time gathered so far, so an occlusion has to build
            // up again from 0.
            EXPECT_EQ(CS::OcclusionTime(c), 0.0f);
        }
    }

    ready();
    // Far enough below 0 that one step does not reach it: the blocked ray is recorded and the time
    // grows, but the answer stays 0.
    CS::OcclusionTime(c) = -1.0f;
    EXPECT_EQ(occluded(), 0) << "not before the time reaches 0";
    EXPECT_EQ(CS::OcclusionTime(c), -1.0f + dt);
    EXPECT_EQ(CS::mo_LastHitObject(c), Ref(ball)) << "the hit is kept";
    PlaceAt(ball, {30.0f, 30.0f, 30.0f});
    EXPECT_EQ(occluded(), 0);
    EXPECT_EQ(CS::OcclusionTime(c), 0.0f) << "a free ray resets the time";
    EXPECT_EQ(CS::mo_LastHitObject(c), 0u);
    EXPECT_EQ(CS::mi_LastSurfaceFlags(c), 0);

    // The latch answers first, whatever else holds; a combat insert and the behaviour-mode track answer 0.
    ready();
    CS::InsertKind(c) = 2;
    EXPECT_EQ(occluded(), 0) << "a combat insert";
    // The insert is still set, so the 1 can only come from the latch. It is lowered by the answer
    // and works once.
    CS::ForceOcclusion(c) = 1;
    EXPECT_EQ(occluded(), 1) << "the latch";
    EXPECT_EQ(CS::ForceOcclusion(c), 0);
    EXPECT_EQ(CS::OcclusionToggle(c), 1);
    // The insert is taken away again, so that the next 0 is due to the track alone.
    CS::InsertKind(c) = 0;
    c->apst_TrackFunction[2] = Bound(Camera_C_BehaviourModeTrackKey);
    EXPECT_EQ(occluded(), 0) << "the behaviour-mode track";
    // The report points to this test's local material, so the list must be empty before the test
    // returns.
    World->l_NbReports = 0;
}

// The level's request is held at 1 and the outcome depends on the hero's class, his slot 18 and
// whether a slow motion may run. Stopping uses up the level's request; starting or holding one
// keeps it.
TEST_F(CameraState, theLevelsSlowMotionRequestStopsStartsOrWaits) {
    AI_tdst_Instance *c = CamVars(), *h = Vars(hero), *state = Vars(globalState);
    struct Case {
        const char *what;
        int32_t heroMode, heroSlot18, stopped;
        int32_t result, levelAfter;
        std::vector<int32_t> messages; // ids sent to the camera
        bool requestHandled;           // the step on to the hero's requests
    };
    // In the case without mode 5 and with none running, the result is 0 and the hero's request is
    // read and cleared. No message follows, because the level flag that request needs is off.
    const Case cases[] = {
        {"a slow motion may run: stop it", 0, 0, 0, 1, 0, {118}, false},
        {"mode 5 with slot 18: stop it", 5, 1, 0, 1, 0, {118}, false},
        {"none may run: the hero's requests", 0, 0, 1, 0, 1, {}, true},
        {"mode 5 holds it while one may run", 5, 0, 0, 1, 1, {}, false},
        {"mode 5 starts one for 10 s", 5, 0, 1, 1, 1, {117}, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        SlotsGlobalState::mi_SlowMotionLevel(state) = 1;
        SlotsVantor::mi_BhvClass(h) = k.heroMode;
        SlotsVantor::mb_WallCheckAbove(h) = k.heroSlot18;
        CS::SlowMotionStopped(c) = k.stopped;
        CS::SlowMotionRequestA(c) = 1;
        // The queue keeps the messages of earlier cases; only those behind this index belong to
        // the current one.
        const int32_t before = AI_EvalFunc_MSGCount_C(camera);
        int32_t result = -1;
        Camera_fn_CheckSlowMotionRequests(camera, &result);
        EXPECT_EQ(result, k.result);
        EXPECT_EQ(SlotsGlobalState::mi_SlowMotionLevel(state), k.levelAfter);
        std::vector<int32_t> ids;
        for (int32_t i = before; i < AI_EvalFunc_MSGCount_C(camera); ++i) ids.push_back(AI_EvalFunc_MSGGet_C(camera, i)->i_Id);
        EXPECT_EQ(ids, k.messages);
        if (!ids.empty() && ids[0] == 117) {
            EXPECT_EQ(AI_EvalFunc_MSGGet_C(camera, before)->f_Float1, 10.0f);
            EXPECT_EQ(AI_EvalFunc_MSGGet_C(camera, before)->f_Float2, 0.0f);
        }
        // The hero's request, raised before each call, is cleared only if the check went on that
        // far, so it shows which way the call took.
        EXPECT_EQ(CS::SlowMotionRequestA(c), k.requestHandled ? 0 : 1);
    }
}

// First the test function by itself, then the state track acting on its answer. Asking is not free
// of effects: each call adds one step to the time, so the number of calls matters here.
TEST_F(CameraState, aSlowMotionEndsWhenItsTimeIsReachedOrAStopWasAsked) {
    AI_tdst_Instance *c = CamVars();
    float dt = 0.0f;
    fnf_GetTimeScale(camera, &dt);
    ASSERT_GT(dt, 0.0f);
    auto over = [&] {
        int32_t out = -1;
        Camera_fn_IsSlowMotionOver(camera, &out);
        return out;
    };
    EXPECT_EQ(over(), 1) << "a new camera's slow motion is stopped";
    CS::SlowMotionStopped(c) = 0;
    // Two steps long: the first call brings the time to dt and answers 0, the second to 2 dt and
    // answers 1.
    CS::SlowMotionDuration(c) = 2.0f * dt;
    EXPECT_EQ(over(), 0);
    EXPECT_EQ(CS::SlowMotionTime(c), dt) << "the time grows with each test";
    EXPECT_EQ(over(), 1) << "reached exactly";
    // The time is far past the duration of 0 and still nothing is over; only the stop flag, set
    // next, ends it.
    CS::SlowMotionDuration(c) = 0.0f;
    CS::SlowMotionTime(c) = 5.0f;
    EXPECT_EQ(over(), 0) << "no slow motion without a duration";
    CS::SlowMotionStopped(c) = 1;
    EXPECT_EQ(over(), 1) << "a stop was asked";

    // The state track stops a running one once it is over.
    CS::SlowMotionStopped(c) = 0;
    CS::SlowMotionTime(c) = 0.0f;
    CS::SlowMotionDuration(c) = 2.0f * dt;
    AI_EvalFunc_TIMEFactorSet_C(0.25f);
    // The step is read again because the factor of 0.25 changes it. The duration must be two of
    // the new steps for the second run, not the first, to reach the end.
    fnf_GetTimeScale(camera, &dt);
    CS::SlowMotionDuration(c) = 2.0f * dt;
    SlotsVantor::f_TimePowerValue3320(Vars(hero)) = 0.5f; // the hero's blend word: only his reset writes it
    Run();
    EXPECT_EQ(CS::SlowMotionStopped(c), 0);
    Run();
    EXPECT_EQ(CS::SlowMotionStopped(c), 1);
    EXPECT_EQ(CS::SlowMotionDuration(c), 0.0f);
    EXPECT_EQ(SlotsVantor::f_TimePowerValue3320(Vars(hero)), 1.0f) << "time runs again";
}

// Button 6 of the second pad works only with the level's switch, and only on the frame it goes
// down. The same press leaves the free camera again and restores the follow track.
TEST_F(CameraState, theSecondPadsButtonSixTogglesThePadFreeCamera) {
    AI_tdst_Instance *c = CamVars(), *state = Vars(globalState);
    Buttons(1, Bit(6));
    Run();
    EXPECT_EQ(CS::PlayerIndex(c), 0) << "without the level's switch";
    EXPECT_EQ(Track2(), Bound(Camera_C_FollowTrackKey));
    SlotsGlobalState::mi_DebugSwitch(state) = 1;
    // The third argument marks the button as already down before, so it is held and not newly
    // pressed.
    Buttons(1, Bit(6), Bit(6));
    Run();
    EXPECT_EQ(CS::PlayerIndex(c), 0) << "held, not pressed";
    Buttons(1, Bit(6));
    Run();
    EXPECT_EQ(CS::PlayerIndex(c), 1) << "the second pad steers";
    EXPECT_EQ(Track2(), Bound(Camera_C_PadFreeModeTrackKey));
    // Still holding the button in the free camera must not switch it back off.
    Buttons(1, Bit(6), Bit(6));
    Run();
    EXPECT_EQ(CS::PlayerIndex(c), 1);
    Buttons(1, Bit(6));
    // Lowered first, so that the 1 checked below comes from leaving the free camera.
    CS::ZoneEntry(c) = 0;
    Run();
    EXPECT_EQ(CS::PlayerIndex(c), 0) << "back to the first pad";
    EXPECT_EQ(CS::ZoneEntry(c), 1) << "placed afresh";
    EXPECT_EQ(CS::AppliedCameraState(c), 1) << "the camera state applied again";
    EXPECT_EQ(Track2(), Bound(Camera_C_FollowTrackKey));
}

// Only the active zone is taken away; the view mode, the flag and the track must all follow from
// that in a single run.
TEST_F(CameraState, withoutAnActiveZoneTheStateTwoTrackRuns) {
    AI_tdst_Instance *c = CamVars();
    CS::ActiveZone(c) = 0;
    Run();
    EXPECT_EQ(CS::ViewMode(c), 3);
    EXPECT_EQ(CS::mi_NoZoneFlag(c), 1);
    EXPECT_EQ(Track2(), Bound(Camera_C_State2TrackKey));
}

} // namespace

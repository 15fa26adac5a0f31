// The camera's state track: the enemy target list and the combat values it
// copies, the re-evaluation, the special view, the recentre button and view,
// the zone-target toggle, placement requests, slow-motion requests, the
// no-zone track and the re-applied camera state.
#include <cmath>

#include "Actor_ManagerLayout.h"
#include "CamZoneLayout.h"
#include "CameraLayout.h"
#include "GlobalStateLayout.h"
#include "VantorLayout.h"
#include "ai/AIreference.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/WORld/WORworld.h"
#include "logic/camera/CamZone.h"
#include "logic/camera/Camera.h"
#include "logic/camera/CameraStateTrack.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "support/camera_scene.h"

namespace {

using CS = SlotsCamera;
using ZS = SlotsCamZone;

constexpr uint32_t Bit(int button) { return 1u << button; }

class CameraState : public CameraScene {
protected:
    void SetUp() override {
        CameraScene::SetUp();
        zone = Zone({});
        AI_tdst_Instance *c = CamVars();
        CS::ActiveZone(c) = Ref(zone);
        c->apst_TrackFunction[2] = Bound(Camera_C_FollowTrackKey);
        const MATH_tdst_Vector at{0.0f, -8.0f, 2.0f}, north{0.0f, 1.0f, 0.0f}, up{0.0f, 0.0f, 1.0f};
        AI_EvalFunc_OBJPosSet_C(camera, &at);
        AI_EvalFunc_OBJRotationSet_C(camera, &north, &up);
    }
    // One run of the state track, the pad-0 buttons pressed this frame.
    void Run(uint32_t pressed = 0) {
        Buttons(0, pressed);
        ContextScope scope(camera);
        EXPECT_EQ(Camera_StateTrack(), AIModel_C_TrackDone);
    }
    AI_tdst_Function *Track2() const { return TrackOf(camera, 2); }
    int32_t Events234() const {
        int32_t count = 0;
        for (int32_t i = 0; i < AI_EvalFunc_MSGCount_C(hero); ++i) {
            const AI_tdst_Message *m = AI_EvalFunc_MSGGet_C(hero, i);
            count += m->i_Id == 2 && m->i_Int1 == 234 && m->i_Int2 == 1;
        }
        return count;
    }
    OBJ_tdst_GameObject *zone = nullptr;
};

TEST_F(CameraState, theTargetListTakesTheFirstEightEnemiesStrictlyWithinSix) {
    AI_tdst_Instance *c = CamVars();
    for (int i = 0; i < 9; ++i) Enemy({float(i) * 0.5f, 1.0f, 0.0f});
    Enemy({6.0f, 0.0f, 0.0f});
    Enemy({0.0f, -5.99f, 30.0f}); // only the horizontal distance counts
    CS::ReferencePos(c) = {0.0f, 0.0f, 0.0f};
    fnv_UpdateTargetList(camera);
    EXPECT_EQ(CS::TargetCount(c), 8) << "a ninth is dropped";
    EXPECT_EQ(CS::Targets(c, 7), SlotsActor_Manager::mo_ActiveActors(Vars(actors), 7, 1));

    SlotsActor_Manager::mi_ActiveCount(Vars(actors), 1) = 0;
    Enemy({6.0f, 0.0f, 0.0f});
    Enemy({0.0f, -5.99f, 30.0f});
    fnv_UpdateTargetList(camera);
    EXPECT_EQ(CS::TargetCount(c), 1) << "6.0 exactly is not a target";
    EXPECT_EQ(CS::Targets(c, 0), SlotsActor_Manager::mo_ActiveActors(Vars(actors), 1, 1));
    EXPECT_EQ(CS::Targets(c, 1), 0u);

    SlotsActor_Manager::mo_ActiveActors(Vars(actors), 0, 1) = 0;
    const uint32_t traces = AIModel_gul_TraceCount;
    fnv_UpdateTargetList(camera);
    EXPECT_EQ(AIModel_gul_TraceCount, traces + 1);
    EXPECT_STREQ(AIModel_LastTrace(), "Invalid gao in fnv_UpdateTargetList() of Camera, enemy list not valid");
    EXPECT_EQ(CS::TargetCount(c), 1) << "the empty entry is skipped";

    OBJ_tdst_GameObject *gone = Enemy({1.0f, 0.0f, 0.0f});
    ASSERT_TRUE(WOR_DetachObject(World, gone));
    fnv_UpdateTargetList(camera);
    EXPECT_EQ(AIModel_gul_TraceCount, traces + 3) << "the empty entry and the actor out of the world";
    EXPECT_EQ(CS::TargetCount(c), 1);
    OBJ_GameObject_Remove(gone);
}

TEST_F(CameraState, theCombatValuesComeFromTheZoneOrTheDefaults) {
    AI_tdst_Instance *c = CamVars(), *z = Vars(zone);
    Enemy({1.0f, 0.0f, 0.0f});
    ZS::mi_HasCombatParams(z) = ZS::mi_CombatValues(z) = 1;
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

    ZS::mi_CombatValues(z) = 0;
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
    CS::CombatTrajMax(c) = 9.0f;
    fnv_UpdateTargetList(camera);
    EXPECT_EQ(CS::CombatTrajMax(c), 9.0f) << "held in the hero's states 1601..1603";
}

TEST_F(CameraState, aReevaluationDoesOnlyTheReset) {
    AI_tdst_Instance *c = CamVars();
    Enemy({1.0f, 0.0f, 0.0f});
    CS::Reevaluate(c) = 1;
    CS::ViewMode(c) = 2;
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

TEST_F(CameraState, aSpecialViewHoldsTheCameraAndThePadIsNotRead) {
    AI_tdst_Instance *c = CamVars();
    CS::SpecialViewActive(c) = 1;
    CS::SpecialViewKind(c) = 10;
    Run(Bit(10));
    EXPECT_EQ(Track2(), Bound(Camera_C_SpecialViewTrackKey));
    EXPECT_EQ(CS::Mode(c), 0) << "the recentre button is not read";
    Frame(); // the special view's stand-in lowers the request and clears its track
    EXPECT_EQ(CS::SpecialViewActive(c), 0);
    EXPECT_EQ(AIModel_gast_Stubs[AIModel_Stub_Camera_SpecialViewTrack].i_LastInt, 10);
    Run();
    EXPECT_EQ(Track2(), Bound(Camera_C_FollowTrackKey)) << "an empty track 2 re-applies the camera state";
}

TEST_F(CameraState, theRecentreButtonHandsOverWithModeSixteen) {
    AI_tdst_Instance *c = CamVars();
    Run(Bit(10));
    EXPECT_EQ(CS::Mode(c), 16);
    EXPECT_EQ(CS::ModeChanged(c), 1);
    EXPECT_EQ(CS::mi_Mode16Started(c), 1);
    EXPECT_EQ(Track2(), Bound(Camera_C_BehaviourModeTrackKey));
    SlotsGlobalState::mi_DebugSwitch(Vars(globalState)) = 1;
    CS::Mode(c) = 0;
    c->apst_TrackFunction[2] = Bound(Camera_C_FollowTrackKey);
    Run(Bit(10));
    EXPECT_EQ(CS::Mode(c), 0) << "the second pad's free camera keeps the button";
}

TEST_F(CameraState, buttonSevenStartsTheRecentreViewAndTheHerosFirstMoveEndsIt) {
    AI_tdst_Instance *c = CamVars();
    AIModel_gast_Stubs[AIModel_Stub_Vantor_fn_CanRecentre].i_Answer = 1;
    Run();
    Run(Bit(7));
    EXPECT_EQ(CS::ViewMode(c), 1);
    EXPECT_EQ(CS::Mode(c), 0);
    EXPECT_EQ(CS::ModeChanged(c), 1);
    EXPECT_EQ(Track2(), Bound(Camera_C_BehaviourModeTrackKey));
    c->apst_TrackFunction[2] = Bound(Camera_C_RecentreViewTrackKey);
    Run();
    EXPECT_EQ(CS::ViewMode(c), 1) << "the hero stands still";
    Sticks(0, {0.0f, 0.2999f, 0.0f}, {});
    Run();
    EXPECT_EQ(CS::ViewMode(c), 1) << "a stick below 0.3 is still";
    Sticks(0, {0.0f, 0.3f, 0.0f}, {});
    Run();
    EXPECT_EQ(CS::ViewMode(c), 0) << "a stick at 0.3 is a move";
    EXPECT_EQ(CS::Mode(c), 3);
    EXPECT_EQ(Events234(), 1);
    EXPECT_EQ(Track2(), Bound(Camera_C_BehaviourModeTrackKey));

    Sticks(0, {}, {});
    AIModel_gast_Stubs[AIModel_Stub_Vantor_fn_CanRecentre].i_Answer = 0;
    c->apst_TrackFunction[2] = Bound(Camera_C_FollowTrackKey);
    Run(Bit(7));
    EXPECT_EQ(CS::ViewMode(c), 0) << "the hero refuses";
}

TEST_F(CameraState, buttonSixTogglesTheZoneTargetView) {
    AI_tdst_Instance *c = CamVars();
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
    SlotsVantor::mi_BhvClass(Vars(hero)) = 7;
    CS::ViewMode(c) = 2;
    c->apst_TrackFunction[2] = Bound(Camera_C_FollowTrackKey);
    Run(Bit(6));
    EXPECT_EQ(CS::Mode(c), 16) << "the hanging hero";
}

TEST_F(CameraState, aPlacementRequestWithBothRaysFreeHandsOverWithModeNine) {
    AI_tdst_Instance *c = CamVars();
    struct Case {
        MATH_tdst_Vector dir;
        float aside;
    };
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
        EXPECT_NEAR(std::hypot(CS::PlacementPoint(c).x, CS::PlacementPoint(c).y), 0.8f, 1e-5f);
        EXPECT_EQ(Track2(), Bound(Camera_C_BehaviourModeTrackKey));
    }
    Ball({0.0f, -4.0f, 0.75f});
    CS::PlacementRequest(c) = 1;
    CS::Mode(c) = 0;
    c->apst_TrackFunction[2] = Bound(Camera_C_FollowTrackKey);
    Run();
    EXPECT_EQ(CS::Mode(c), 0) << "the camera does not see the point";
}

TEST_F(CameraState, heroRequestABecomesOneSlowMotionPerLevelFlag) {
    AI_tdst_Instance *c = CamVars(), *state = Vars(globalState);
    CS::SlowMotionStopped(c) = 1; // none may run
    auto slowMotions = [&] {
        int32_t n = 0;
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

TEST_F(CameraState, withoutAnActiveZoneTheStateTwoTrackRuns) {
    AI_tdst_Instance *c = CamVars();
    CS::ActiveZone(c) = 0;
    Run();
    EXPECT_EQ(CS::ViewMode(c), 3);
    EXPECT_EQ(CS::mi_NoZoneFlag(c), 1);
    EXPECT_EQ(Track2(), Bound(Camera_C_State2TrackKey));
}

} // namespace

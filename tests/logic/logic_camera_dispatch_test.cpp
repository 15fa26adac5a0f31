// The main camera's states, zone slots and history, the zone dispatcher on
// a walk through overlapping zones, and the zone choice among the slots.
#include "GlobalStateLayout.h"
#include "ScriptedPathLayout.h"
#include "VantorLayout.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/camera/CAM_Manager.h"
#include "logic/camera/CamZone.h"
#include "logic/camera/Camera.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "support/camera_scene.h"

namespace {

using ZS = SlotsCamZone;
using MS = SlotsCAM_Manager;
using CS = SlotsCamera;

// Exercises how the main camera picks a zone and what it then runs. The tests build zones in the
// CameraScene world, write the camera's and manager's variables directly, then either run frames
// so the dispatcher acts or call one Camera_fn_ function alone. The results are read from the same
// variables: the active zone, eight zone slots, a ten-entry history and the function bound to
// track 2, which carries the current behaviour. Since this state persists within a test, cases
// that share a fixture put back or overwrite what the previous one left.
class CameraDispatch : public CameraScene {
protected:
    // A: x -10..2, priority 1; B: x 0..10, priority 2, three seconds' minimum stay.
    void TwoZones() {
        // The boxes overlap for x 0..2, so a hero at x = 1 is in both and one at x = -5 only in A.
        // B starts as a copy of A, so the two differ only in x range, priority and minimum stay.
        ZoneSpec a;
        a.min = {-10.0f, -5.0f, -1.0f};
        a.max = {2.0f, 5.0f, 4.0f};
        ZoneSpec b = a;
        b.min.x = 0.0f;
        b.max.x = 10.0f;
        b.priority = 2;
        b.minStay = 3.0f;
        zoneA = Zone(a);
        zoneB = Zone(b);
    }
    uint32_t Active() { return CS::ActiveZone(CamVars()); }
    uint32_t History(int i) { return CS::ZoneHistory(CamVars(), i); }
    // Zones not in the manager's list, of the types, in the camera's slots in order.
    std::vector<OBJ_tdst_GameObject *> Slotted(std::vector<int32_t> priorities) {
        // The index in the result is also the slot index. Slots past the given priorities keep
        // their old content, so a test that calls this a second time has to clear the slots first.
        std::vector<OBJ_tdst_GameObject *> out;
        for (size_t i = 0; i < priorities.size(); ++i) {
            ZoneSpec spec;
            spec.priority = priorities[i];
            spec.registered = false;
            out.push_back(Zone(spec));
            CS::ZoneSlots(CamVars(), int(i)) = Ref(out.back());
        }
        return out;
    }
    OBJ_tdst_GameObject *zoneA = nullptr, *zoneB = nullptr;
};

TEST_F(CameraDispatch, walkingIntoAHigherZoneAndBackAfterItsMinimumStay) {
    TwoZones();
    Relate(zoneA, 0, zoneB, CamZone_C_RelationNormal);
    PlaceHero({-5.0f, 0.0f, 0.0f});
    Step();
    ASSERT_EQ(Active(), Ref(zoneA));
    EXPECT_EQ(TrackOf(camera, 2), Bound(Camera_C_FollowTrackKey)) << "a Freecam zone's follow track";
    EXPECT_EQ(CS::ZoneChanged(CamVars()), 1);
    Step();
    EXPECT_EQ(TrackOf(camera, 2), Bound(Camera_C_FollowTrackKey))
        << "still in the active zone and nothing higher: the dispatcher hands track 2 to the zone's track";

    // x = 1 is still inside A, so leaving A cannot explain the change; B wins on priority alone.
    Walk({{1.0f, 0.0f, 0.0f}});
    ASSERT_EQ(Active(), Ref(zoneB)) << "the zone of higher priority";
    EXPECT_EQ(CS::PreviousZone(CamVars()), Ref(zoneA));
    EXPECT_EQ(History(0), Ref(zoneA));
    EXPECT_EQ(History(1), Ref(zoneB));
    EXPECT_EQ(History(2), 0u);
    EXPECT_EQ(TrackOf(camera, 2), Bound(Camera_C_FollowTrackKey));
    EXPECT_EQ(MS::SelectedZone(MgrVars()), 1) << "the manager selects the active zone";
    // The minimum stay is measured from this moment, so every later time check is taken relative
    // to it.
    const float entered = CS::ZoneEnterTime(CamVars());
    EXPECT_GT(entered, 0.0f);
    EXPECT_LE(entered, GameTime);

    Walk({{-5.0f, 0.0f, 0.0f}});
    // Guards the next check: if the walk back had already used up the three seconds, finding B
    // still active would prove nothing.
    ASSERT_LT(GameTime - entered, 3.0f);
    EXPECT_EQ(Active(), Ref(zoneB)) << "back to the zone just left only after B's minimum stay";
    // The time is tested before the step, so the last check inside the loop happens up to one
    // frame after 2.85 s. Frames must stay shorter than 0.15 s for that to fall before B's limit
    // of 3 s, and the three steps after the loop must carry the time past it.
    while (GameTime - entered < 2.85f) {
        Step();
        ASSERT_EQ(Active(), Ref(zoneB)) << "at " << GameTime - entered << " s";
    }
    for (int i = 0; i < 3; ++i) Step();
    EXPECT_EQ(Active(), Ref(zoneA));
    // The history now reads A, B, A: returning to a zone appends it and leaves its older entry in
    // place.
    EXPECT_EQ(History(2), Ref(zoneA)) << "a zone already in the history is stored again";
}

TEST_F(CameraDispatch, theRelationChoosesTheBehaviour) {
    OBJ_tdst_GameObject *path = ModelObject<SlotsScriptedPath>(0);
    struct Case {
        int32_t relation;
        uint32_t track; // 0: left as it was
        int32_t managerState;
    };
    // The last row is a relation value without a behaviour of its own. The zone still changes and
    // the camera model is still reset, but the manager stays in state 1 and traces are expected.
    const Case cases[] = {
        {CamZone_C_RelationCut, Camera_C_ZoneTransitionTrackKey, 1},
        {CamZone_C_RelationScriptedPath, Camera_C_ScriptedPathTrackKey, 4},
        {4, 0, 1},
    };
    for (const Case &k : cases) {
        // Each case gets a fresh pair of zones; the pair before it was unregistered at the end of
        // the loop, so the manager lists only the current two.
        TwoZones();
        Relate(zoneA, 0, zoneB, k.relation);
        ZS::mo_PathOnLeave(Vars(zoneA)) = Ref(path);
        AI_tdst_Instance *c = CamVars(), *m = MgrVars();
        // Being in A with B waiting in a slot is written by hand instead of walked, so the single
        // step below performs exactly one change, from A to B.
        CS::ActiveZone(c) = Ref(zoneA);
        CS::ZoneSlots(c, 0) = Ref(zoneB);
        // This flag and track 3 are given non-empty values so that their clearing during the step
        // can be observed.
        CS::TransitionActive(c) = 1;
        c->apst_TrackFunction[3] = Bound(Camera_C_FramingTrackKey);
        PlaceHero({1.0f, 0.0f, 0.0f});
        // The trace counter is global and keeps growing, so only the difference across the step
        // counts.
        const uint32_t traces = AIModel_gul_TraceCount;
        Step();
        const std::string what = "relation " + std::to_string(k.relation);
        EXPECT_EQ(Active(), Ref(zoneB)) << what;
        EXPECT_EQ(CS::TransitionActive(c), 0) << what << ": the camera model is reset";
        EXPECT_EQ(MS::State(m), k.managerState) << what;
        if (k.track) {
            EXPECT_EQ(TrackOf(camera, 2), Bound(k.track)) << what;
            EXPECT_EQ(TrackOf(camera, 3), nullptr) << what;
        } else {
            EXPECT_GE(AIModel_gul_TraceCount - traces, 2u) << what << ": the relation and the dispatcher trace";
        }
        if (k.managerState == 4) {
            EXPECT_EQ(MS::ScriptedPath(m), Ref(path)) << "the path of the zone left";
        }
        // The scripted-path case leaves the manager in state 4 with a path set. Without this reset
        // the next case, which expects state 1, would start from the wrong state.
        MS::State(m) = 1;
        MS::ScriptedPath(m) = 0;
        for (OBJ_tdst_GameObject *zone : {zoneA, zoneB}) CAM_Manager_fn_UnregisterZone(manager, Ref(zone));
        CS::PreviousZone(c) = 0;
    }
}

TEST_F(CameraDispatch, aLedgeActionHoldsTheZoneAndAForcedZoneStopsTheDispatcher) {
    TwoZones();
    PlaceHero({-5.0f, 0.0f, 0.0f});
    Step();
    ASSERT_EQ(Active(), Ref(zoneA));
    // Only the action changes between the two halves of the test. The behaviour id stays 1092 when
    // B is finally taken, so going from action 254 to 256 is what releases the zone.
    SlotsVantor::mi_BhvId(Vars(hero)) = 1092;
    CS::ActorAction(CamVars()) = 254;
    Walk({{1.0f, 0.0f, 0.0f}});
    EXPECT_EQ(Active(), Ref(zoneA)) << "no change while the hero hangs on a ledge";
    CS::ActorAction(CamVars()) = 256;
    Step();
    EXPECT_EQ(Active(), Ref(zoneB));

    MS::ZoneForced(MgrVars()) = 1;
    // Bound beforehand so that the null expected after the frame means the track was cleared, not
    // that it was empty all along.
    CamVars()->apst_TrackFunction[2] = Bound(Camera_C_ZoneDispatcherKey);
    Frame();
    EXPECT_EQ(TrackOf(camera, 2), nullptr) << "a forced zone: the dispatcher clears its track";
}

TEST_F(CameraDispatch, reevaluationReturnsToTheZoneOfTheHistory) {
    // Priority alone would pick slot 0 with its 9; the history entry set below names the zone of
    // priority 1 instead.
    std::vector<OBJ_tdst_GameObject *> z = Slotted({9, 1});
    AI_tdst_Instance *c = CamVars();
    CS::ZoneHistory(c, 0) = Ref(z[1]);
    CS::Reevaluate(c) = 1;
    Step();
    EXPECT_EQ(Active(), Ref(z[1])) << "the return zone wins over priority";
    EXPECT_EQ(CS::Reevaluate(c), 0);

    // The return-zone choice: slots in the history, then Freecam zones of the history, then the manager's.
    for (int i = 0; i < 8; ++i) CS::ZoneSlots(c, i) = 0;
    for (int i = 0; i < 10; ++i) CS::ZoneHistory(c, i) = 0;
    std::vector<OBJ_tdst_GameObject *> s = Slotted({1, 1, 1});
    // Slot 0 is found at entry 1, slot 2 at entries 0 and 2, and slot 1 nowhere. The highest entry
    // is 2, so slot 2 wins although slot 0 comes first in slot order.
    CS::ZoneHistory(c, 0) = Ref(s[2]);
    CS::ZoneHistory(c, 1) = Ref(s[0]);
    CS::ZoneHistory(c, 2) = Ref(s[2]);
    uint32_t out = 0;
    Camera_fn_FindReturnZone(camera, &out);
    EXPECT_EQ(out, Ref(s[2])) << "the slot at the highest history entry";

    ZoneSpec target;
    target.type = 3;
    target.registered = false;
    // Creation order matters: freecam is registered before newest, which makes it the manager's
    // first Freecam zone in the last check. The fixed zone is not registered at all.
    OBJ_tdst_GameObject *freecam = Zone({}), *fixed = Zone(target), *newest = Zone({});
    ZS::mi_ZoneUsedAs(Vars(fixed)) = 0;
    for (int i = 0; i < 8; ++i) CS::ZoneSlots(c, i) = 0;
    // The only filled slot holds a zone that is absent from the history, so the slot search finds
    // nothing and the choice falls through to the history itself.
    CS::ZoneSlots(c, 0) = Ref(s[1]);
    const uint32_t history[] = {Ref(freecam), Ref(newest), Ref(fixed)};
    // Higher entries are newer. Entry 2 is the fixed zone and is passed over, so entry 1 is the
    // answer.
    for (int i = 0; i < 10; ++i) CS::ZoneHistory(c, i) = i < 3 ? history[i] : 0;
    Camera_fn_FindReturnZone(camera, &out);
    EXPECT_EQ(out, Ref(newest)) << "the newest Freecam zone of the history";
    // Entry 2 already holds the fixed zone, so now the history has no Freecam zone left and the
    // manager's list decides.
    CS::ZoneHistory(c, 0) = CS::ZoneHistory(c, 1) = Ref(fixed);
    Camera_fn_FindReturnZone(camera, &out);
    EXPECT_EQ(out, Ref(freecam)) << "the manager's first Freecam zone";
}

TEST_F(CameraDispatch, zoneChoiceByPriorityAndContainment) {
    std::vector<OBJ_tdst_GameObject *> z = Slotted({2, 5, 5, 3});
    uint32_t out = 0;
    Camera_fn_ChooseZone(camera, &out);
    EXPECT_EQ(out, Ref(z[1])) << "equal priorities keep the earlier slot";
    // The comparison is strict: above 2 the first match is slot 1 with 5, while above 5 there is
    // none and the result is written as 0.
    Camera_fn_FindHigherPriorityZone(camera, &out, 2);
    EXPECT_EQ(out, Ref(z[1])) << "the first slot above the priority";
    Camera_fn_FindHigherPriorityZone(camera, &out, 5);
    EXPECT_EQ(out, 0u);
    int32_t count = 0;
    Camera_fn_CountZoneSlots(camera, &count);
    EXPECT_EQ(count, 4);

    // The two zones of priority 5 are spoiled in different ways: slot 1 gets another volume kind,
    // slot 2 is moved away from the actor. Pruning removes only slot 2, the choice then removes
    // slot 1, and of the remaining priorities 2 and 3 the zone in slot 3 wins.
    ZS::mi_VolumeKind(Vars(z[1])) = 2;
    z[2]->pst_Matrices[0].T = {50.0f, 0.0f, 0.0f};
    Camera_fn_PruneZoneSlots(camera);
    EXPECT_EQ(CS::ZoneSlots(CamVars(), 1), Ref(z[1])) << "pruning keeps a zone of another kind";
    EXPECT_EQ(CS::ZoneSlots(CamVars(), 2), 0u) << "pruning drops a zone without the actor";
    Camera_fn_ChooseZone(camera, &out);
    EXPECT_EQ(out, Ref(z[3]));
    EXPECT_EQ(CS::ZoneSlots(CamVars(), 1), 0u) << "the choice drops a zone of another kind";

    for (int i = 0; i < 8; ++i) CS::ZoneSlots(CamVars(), i) = 0;
    // The result still holds the zone of slot 3, so the 0 below shows that an empty choice is
    // written out. The changed flag is cleared even when there is nothing to choose.
    CS::ZoneSlotsChanged(CamVars()) = 1;
    Camera_fn_ChooseZone(camera, &out);
    EXPECT_EQ(out, 0u);
    EXPECT_EQ(CS::ZoneSlotsChanged(CamVars()), 0);
}

TEST_F(CameraDispatch, slotsAndHistoryKeepTheirLimits) {
    std::vector<OBJ_tdst_GameObject *> z;
    // Eleven zones cover each role: 0 to 7 fill the slots, 8 is refused, 9 takes the freed slot
    // and 10 is the active zone. They are also one more than the history can hold.
    for (int i = 0; i < 11; ++i) {
        ZoneSpec spec;
        spec.registered = false;
        z.push_back(Zone(spec));
    }
    AI_tdst_Instance *c = CamVars();
    CS::ActiveZone(c) = Ref(z[10]);
    int32_t added = 0;
    for (int i = 0; i < 8; ++i) {
        Camera_fn_AddZoneSlot(camera, &added, Ref(z[i]));
        EXPECT_EQ(added, 1) << "zone " << i;
    }
    Camera_fn_AddZoneSlot(camera, &added, Ref(z[8]));
    EXPECT_EQ(added, 0) << "a ninth zone is refused";
    // With a slot free, the next two refusals must come from the zone itself and not from a lack
    // of room.
    CS::ZoneSlots(c, 3) = 0;
    Camera_fn_AddZoneSlot(camera, &added, Ref(z[5]));
    EXPECT_EQ(added, 0) << "a zone already slotted";
    Camera_fn_AddZoneSlot(camera, &added, Ref(z[10]));
    EXPECT_EQ(added, 0) << "the active zone";
    Camera_fn_AddZoneSlot(camera, &added, Ref(z[9]));
    EXPECT_EQ(added, 1);
    EXPECT_EQ(CS::ZoneSlots(c, 3), Ref(z[9])) << "the first free slot";
    int32_t any = 0;
    fni_HasActiveZone(camera, &any);
    EXPECT_EQ(any, 1);

    // The eleventh entry pushes out the oldest, z[0], and the rest move down by one, so entry 0
    // holds z[1] and entry 9 holds z[10].
    for (int i = 0; i < 11; ++i) Camera_fn_SetActiveZone(camera, Ref(z[i]));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(CS::ZoneHistory(c, i), Ref(z[i + 1])) << "entry " << i;
    // Had the 0 been stored, the entries would have shifted again and entry 9 would no longer name
    // z[10].
    Camera_fn_PushZoneHistory(camera, 0);
    EXPECT_EQ(CS::ZoneHistory(c, 9), Ref(z[10])) << "a zone that names nothing is not stored";
}

TEST_F(CameraDispatch, cameraStatesSwitchTrackTwo) {
    OBJ_tdst_GameObject *path = ModelObject<SlotsScriptedPath>(0);
    ZoneSpec rail;
    rail.type = 2;
    rail.registered = false;
    OBJ_tdst_GameObject *freecam = Zone({}), *other = Zone(rail);
    // Each row gives the requested state, the active zone, track 2 before and after, the scripted
    // path's two settings, and the expected applied state and entry flags.
    struct Case {
        int32_t requested;
        uint32_t zone;
        uint32_t track2Before, track2After;
        int32_t pathMode, pathFlag;
        int32_t applied, zoneEntry, placePending, replace;
    };
    const uint32_t none = 0;
    // For state 1 the active zone's type chooses the new track, while the track being replaced and
    // the path's settings choose the flags. Leaving a scripted path of mode 0 asks for a zone
    // entry; mode 1 with a flag of 0 asks for a placement instead, but only in the Freecam zone.
    // Leaving the combat track also raises the replace request.
    const Case cases[] = {
        {0, 0, Camera_C_FollowTrackKey, none, 0, 0, 0, 0, 0, 0},
        {1, Ref(freecam), Camera_C_ScriptedPathTrackKey, Camera_C_FollowTrackKey, 0, 0, 1, 1, 0, 0},
        {1, Ref(freecam), Camera_C_ScriptedPathTrackKey, Camera_C_FollowTrackKey, 1, 0, 1, 0, 1, 0},
        {1, Ref(freecam), Camera_C_ScriptedPathTrackKey, Camera_C_FollowTrackKey, 1, 1, 1, 1, 0, 0},
        {1, Ref(freecam), Camera_C_CombatTrackKey, Camera_C_FollowTrackKey, 0, 0, 1, 0, 1, 1},
        {1, Ref(other), Camera_C_ScriptedPathTrackKey, Camera_C_RailTrackKey, 0, 0, 1, 1, 0, 0},
        {1, Ref(other), Camera_C_ScriptedPathTrackKey, Camera_C_RailTrackKey, 1, 0, 1, 0, 0, 0},
        {2, 0, none, Camera_C_State2TrackKey, 0, 0, 2, 0, 0, 0},
        {3, 0, none, Camera_C_PadFreeModeTrackKey, 0, 0, 3, 0, 0, 0},
        {4, 0, none, Camera_C_ScriptedPathTrackKey, 0, 0, 4, 0, 0, 0},
        {7, 0, Camera_C_FollowTrackKey, Camera_C_FollowTrackKey, 0, 0, 9, 0, 0, 0},
    };
    for (const Case &k : cases) {
        AI_tdst_Instance *c = CamVars();
        // No row requests 9, so each request counts as a change. In the row for state 7 the 9
        // survives, which shows that an unhandled request is not recorded as applied.
        CS::AppliedCameraState(c) = 9;
        CS::ActiveZone(c) = k.zone;
        CS::ZoneEntry(c) = CS::PlacePending(c) = CS::ReplaceRequest(c) = 0;
        // Both flags start at 1, so their sum below is 2 when they are left alone and 0 when state
        // 4 clears them.
        CS::SpecialViewActive(c) = CS::mi_SpecialViewFlag(c) = 1;
        CS::mi_NoZoneFlag(c) = 0;
        c->apst_TrackFunction[2] = k.track2Before ? Bound(k.track2Before) : nullptr;
        c->apst_TrackFunction[3] = Bound(Camera_C_FramingTrackKey);
        MS::ScriptedPath(MgrVars()) = Ref(path);
        SlotsScriptedPath::mi_CameraMode(Vars(path)) = k.pathMode;
        SlotsScriptedPath::mi_Skipped(Vars(path)) = k.pathFlag;
        Camera_fn_SetRequestedState(camera, k.requested);
        const std::string what = "state " + std::to_string(k.requested) + " mode " + std::to_string(k.pathMode);
        EXPECT_EQ(CS::AppliedCameraState(c), k.applied) << what;
        EXPECT_EQ(TrackOf(camera, 2), k.track2After ? Bound(k.track2After) : nullptr) << what;
        EXPECT_EQ(CS::ZoneEntry(c), k.zoneEntry) << what;
        EXPECT_EQ(CS::PlacePending(c), k.placePending) << what;
        EXPECT_EQ(CS::ReplaceRequest(c), k.replace) << what;
        const bool clearsTrack3 = k.requested == 0 || (k.requested >= 2 && k.requested <= 4);
        EXPECT_EQ(TrackOf(camera, 3) == nullptr, clearsTrack3) << what << ": track 3";
        EXPECT_EQ(CS::mi_NoZoneFlag(c), k.requested == 2 ? 1 : 0) << what;
        EXPECT_EQ(CS::SpecialViewActive(c) + CS::mi_SpecialViewFlag(c), k.requested == 4 ? 0 : 2) << what;
    }

    AI_tdst_Instance *c = CamVars();
    // Requested and applied agree, so the update has nothing to do and the emptied track 2 must
    // stay empty.
    CS::AppliedCameraState(c) = CS::RequestedCameraState(c) = 1;
    c->apst_TrackFunction[2] = nullptr;
    fn_UpdateCameraState(camera, 2);
    EXPECT_EQ(TrackOf(camera, 2), nullptr) << "the applied state is not applied again";
}

TEST_F(CameraDispatch, initAndZoneSwitchRequests) {
    AI_tdst_Instance *c = CamVars();
    SlotsGlobalState::mi_InsertFrequency(Vars(globalState)) = 3;
    // The hero's reference serves merely as a non-zero value here, so that the zeros after
    // Camera_Init prove the slots, the last history entry and the active zone were cleared.
    CS::ZoneSlots(c, 2) = CS::ZoneHistory(c, 9) = Ref(hero);
    CS::ActiveZone(c) = Ref(hero);
    CS::ai_RayResult(c, 4) = 1;
    CS::ZoneEntry(c) = 0;
    CS::AppliedCameraState(c) = 1;
    const MATH_tdst_Vector north{0.0f, 1.0f, 0.0f}, up{0.0f, 0.0f, 1.0f};
    AI_EvalFunc_OBJRotationSet_C(camera, &north, &up);
    // The expected sight is read back from the camera after the rotation is set, so the comparison
    // uses the orientation the engine actually holds.
    MATH_tdst_Vector sight{};
    AI_EvalFunc_OBJSightGet_C(camera, &sight);
    c->apst_TrackFunction[0] = nullptr;
    {
        // Camera_Init takes no argument and works on the current object, so the scope makes that
        // the camera for this call only.
        ContextScope scope(camera);
        EXPECT_EQ(Camera_Init(), AIModel_C_TrackDone);
    }
    EXPECT_EQ(CS::ZoneSlots(c, 2), 0u);
    EXPECT_EQ(CS::ZoneHistory(c, 9), 0u);
    EXPECT_EQ(CS::ActiveZone(c), 0u);
    EXPECT_EQ(CS::ai_RayResult(c, 4), 0) << "the ray cache is reset";
    EXPECT_EQ(CS::ZoneEntry(c), 1);
    EXPECT_EQ(CS::AppliedCameraState(c), 0);
    AI_Test_ExpectVec(CS::Sight(c), sight, "the sight");
    AI_Test_ExpectVec(CS::mv_InitialSight2(c), sight, "the second sight copy");
    EXPECT_EQ(CS::InsertFactorA(c), 0.85f) << "the insert factors of GlobalState's level 3";
    EXPECT_EQ(TrackOf(camera, 0), Bound(Camera_C_MessageTrackKey));

    TwoZones();
    // The relation is stored on A towards B only. The request from A to B therefore cuts at once,
    // while the opposite request finds no such entry, leaves B active and puts the dispatcher on
    // track 2.
    Relate(zoneA, 2, zoneB, CamZone_C_RelationCut);
    c->apst_TrackFunction[3] = Bound(Camera_C_FramingTrackKey);
    Camera_fn_RequestZoneSwitch(camera, Ref(zoneB), Ref(zoneA), 0);
    EXPECT_EQ(CS::ActiveZone(c), Ref(zoneB)) << "relation 1 cuts";
    EXPECT_EQ(CS::SwitchFromZone(c), Ref(zoneA));
    EXPECT_EQ(CS::mi_ZoneSwitchRequested(c), 1);
    EXPECT_EQ(MS::SelectedZone(MgrVars()), 1);
    EXPECT_EQ(TrackOf(camera, 2), Bound(Camera_C_ZoneTransitionTrackKey));
    EXPECT_EQ(TrackOf(camera, 3), nullptr);
    Camera_fn_RequestZoneSwitch(camera, Ref(zoneA), Ref(zoneB), 0);
    EXPECT_EQ(CS::ActiveZone(c), Ref(zoneB)) << "relation 3 leaves the choice to the dispatcher";
    EXPECT_EQ(TrackOf(camera, 2), Bound(Camera_C_ZoneDispatcherKey));
    Camera_fn_RequestZoneSwitch(camera, Ref(zoneA), 0, 1);
    EXPECT_EQ(TrackOf(camera, 2), Bound(Camera_C_ZoneDispatcherKey)) << "without a zone left: the dispatcher";
}

} // namespace

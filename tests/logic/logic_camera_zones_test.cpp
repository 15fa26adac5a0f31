// Camera zones: registration in the manager's list (alternative zones, a
// zone twice, the full list), removal and what the camera forgets, the zone's
// message track (register, unregister, scene notices 3, 5 and 6, level events
// 206 and 207), its init by zone type and its box.
#include <cstring>

#include "CineTriggerLayout.h"
#include "GlobalStateLayout.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/camera/CAM_Manager.h"
#include "logic/camera/CamZone.h"
#include "logic/camera/Camera.h"
#include "logic/shared/AIModel.h"
#include "support/camera_scene.h"

namespace {

using ZS = SlotsCamZone;
using MS = SlotsCAM_Manager;
using CS = SlotsCamera;

// An injected message takes effect when the next Frame runs the zone's message track, while
// RunTrack calls a track function at once. Count and Entry read the manager's list directly, so
// the checks do not depend on the camera's choice of zone.
class CameraZones : public CameraScene {
protected:
    // The zone runs its message track on track 0.
    OBJ_tdst_GameObject *ListeningZone(ZoneSpec spec = {}) {
        spec.registered = false;
        OBJ_tdst_GameObject *zone = Zone(spec);
        Vars(zone)->apst_TrackFunction[0] = Bound(CamZone_C_MessageTrackKey);
        Vars(zone)->apst_TrackNode[0] = AI_NativePosition();
        return zone;
    }
    int32_t Count() { return MS::ZoneCount(MgrVars()); }
    uint32_t Entry(int i) { return MS::Zones(MgrVars(), i); }
    static int RunTrack(OBJ_tdst_GameObject *object, AI_tdpfn_Native track) {
        // The track function takes no argument and gets its object from the context, so the scope
        // must stay open during the call.
        ContextScope scope(object);
        return track();
    }
};

TEST_F(CameraZones, registrationRefusesAlternativeZonesRepeatsAndAFullList) {
    OBJ_tdst_GameObject *alternative = ListeningZone();
    ZS::mi_ZoneUsedAs(Vars(alternative)) = CamZone_C_UsedAsAlternative;
    Inject(alternative, 110);
    Frame();
    EXPECT_EQ(Count(), 0) << "an alternative zone stays out";

    OBJ_tdst_GameObject *zone = ListeningZone();
    Inject(zone, 110);
    Frame();
    Inject(zone, 110);
    Frame();
    CAM_Manager_fn_RegisterZone(manager, Ref(zone));
    ASSERT_EQ(Count(), 1) << "one entry for the same zone registered three times";
    EXPECT_EQ(Entry(0), Ref(zone));

    // Slot 0 keeps the registered zone, the others get a reference to another object, and the
    // count is set by hand. The next registration so meets a full list without that many zones
    // being created.
    for (int i = 1; i < CAM_Manager_C_MaxZones; ++i) MS::Zones(MgrVars(), i) = Ref(vcr);
    MS::ZoneCount(MgrVars()) = CAM_Manager_C_MaxZones;
    const uint32_t traces = AIModel_gul_TraceCount;
    OBJ_tdst_GameObject *late = Zone({});
    EXPECT_EQ(Count(), CAM_Manager_C_MaxZones);
    EXPECT_EQ(AIModel_gul_TraceCount, traces + 1);
    EXPECT_STREQ(AIModel_LastTrace(), "Zone array is full. Resize the array for more zones, and set the mi_ZoneUsedAs "
                                      "to 'Alternative' for zones used as alternative cams");
    for (int i = 0; i < CAM_Manager_C_MaxZones; ++i) EXPECT_NE(Entry(i), Ref(late));
}

// Removal does not keep the list's order: a, b, c becomes c, b. An index held across a removal can
// therefore mean another zone afterwards.
TEST_F(CameraZones, unregisteringMovesTheLastEntryInAndTheCameraForgetsTheZone) {
    OBJ_tdst_GameObject *a = Zone({}), *b = Zone({}), *c = Zone({});
    AI_tdst_Instance *cam = CamVars();
    CS::ActiveZone(cam) = CS::PreviousZone(cam) = CS::SwitchFromZone(cam) = Ref(a);
    CS::ZoneSlots(cam, 3) = Ref(a);
    CS::ZoneSlots(cam, 4) = Ref(b);
    // Zone a stands twice in the history. Only its first entry goes and the later ones move up: b,
    // a, c, a, b becomes b, c, a, b.
    const OBJ_tdst_GameObject *history[] = {b, a, c, a, b};
    for (int i = 0; i < 5; ++i) CS::ZoneHistory(cam, i) = Ref(const_cast<OBJ_tdst_GameObject *>(history[i]));
    MS::ReturnZone(MgrVars()) = Ref(a);

    CAM_Manager_fn_UnregisterZone(manager, Ref(a));
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(Entry(0), Ref(c)) << "the last entry fills the hole";
    EXPECT_EQ(Entry(1), Ref(b));
    EXPECT_EQ(Entry(2), 0u);
    EXPECT_EQ(MS::ReturnZone(MgrVars()), 0u);
    EXPECT_EQ(CS::ActiveZone(cam), 0u);
    EXPECT_EQ(CS::PreviousZone(cam), 0u);
    EXPECT_EQ(CS::SwitchFromZone(cam), 0u);
    EXPECT_EQ(CS::ZoneSlots(cam, 3), 0u);
    EXPECT_EQ(CS::ZoneSlots(cam, 4), Ref(b)) << "other slots stay";
    const uint32_t want[10] = {Ref(b), Ref(c), Ref(a), Ref(b), 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(CS::ZoneHistory(cam, i), want[i]) << "history entry " << i;

    // The full history b, c, b, c and so on ends with c at 9. Taking out entry 0 moves that c to
    // 8; nothing follows to fill 9, so it must be cleared or c would stand there twice.
    for (int i = 0; i < 10; ++i) CS::ZoneHistory(cam, i) = Ref(i % 2 ? c : b);
    CAM_Manager_fn_UnregisterZone(manager, Ref(b));
    EXPECT_EQ(CS::ZoneHistory(cam, 0), Ref(c)) << "the first entry of the zone leaves";
    EXPECT_EQ(CS::ZoneHistory(cam, 1), Ref(b)) << "later entries of the zone stay";
    EXPECT_EQ(CS::ZoneHistory(cam, 8), Ref(c));
    EXPECT_EQ(CS::ZoneHistory(cam, 9), 0u) << "the last entry is cleared";

    CAM_Manager_fn_UnregisterZone(manager, Ref(b));
    EXPECT_EQ(Count(), 1) << "an unlisted zone changes nothing";
}

// Two states decide what 7/6 does: the scene code stored before it, which has to be 5, and the
// registered switch, which 111 turns off. 7/5 takes the zone out of the list but leaves the switch
// on, so 7/6 can bring it back.
TEST_F(CameraZones, messagesRegisterUnregisterAndTheSceneNotices) {
    OBJ_tdst_GameObject *zone = ListeningZone();
    Inject(zone, 7, 6);
    Frame();
    EXPECT_EQ(Count(), 0) << "7/6 without a 7/5 before it";
    EXPECT_EQ(ZS::mi_SceneCode(Vars(zone)), 6);

    Inject(zone, 110);
    Frame();
    ASSERT_EQ(Count(), 1);
    Inject(zone, 7, 5);
    Frame();
    EXPECT_EQ(Count(), 0) << "7/5 runs the stop function";
    EXPECT_EQ(ZS::mi_SceneCode(Vars(zone)), 5);
    Inject(zone, 7, 6);
    Frame();
    EXPECT_EQ(Count(), 1) << "7/6 after 7/5 registers again";

    Inject(zone, 111);
    Frame();
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(ZS::mi_Registered(Vars(zone)), 0);
    Inject(zone, 7, 5);
    Inject(zone, 7, 6);
    Frame();
    EXPECT_EQ(Count(), 0) << "after 111 the register function does nothing";

    OBJ_tdst_GameObject *other = ListeningZone();
    Inject(other, 110);
    // The 110 injected first counts as the message behind 7/3, so it never registers the zone. The
    // empty queue shows that it was dropped, not left for the next frame.
    Inject(other, 7, 3);
    Frame();
    EXPECT_EQ(Count(), 0) << "7/3 drops the message pending behind it";
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(other), 0);
    Inject(other, 110);
    Frame();
    EXPECT_EQ(Count(), 1);
}

TEST_F(CameraZones, levelEventsForceTheZoneAndReleaseIt) {
    OBJ_tdst_GameObject *home = Zone({}), *forced = ListeningZone();
    CAM_Manager_fn_RegisterZone(manager, Ref(forced));
    CAM_Manager_fn_SetSelectedZone(manager, Ref(home));
    Inject(forced, 2, 206);
    Frame();
    EXPECT_EQ(MS::ZoneForced(MgrVars()), 1);
    EXPECT_EQ(CS::ActiveZone(CamVars()), Ref(forced));
    EXPECT_EQ(MS::ReturnZone(MgrVars()), Ref(home));
    EXPECT_EQ(TrackOf(camera, 2), Bound(Camera_C_ZoneTransitionTrackKey));
    Inject(forced, 2, 207);
    Frame();
    EXPECT_EQ(MS::ZoneForced(MgrVars()), 0);
    // ReturnZone holds a reference, but SelectedZone holds an index into the list: home was
    // registered first, so its index is 0.
    EXPECT_EQ(MS::SelectedZone(MgrVars()), 0) << "the return zone is selected again";
}

// Activation by kind 1 or 3 sets the flag, and kind 2 leaves it at 0. On release with the keep
// argument at 1, kind 0 copies the trigger's keep word into the flag; with the argument at 0, kind
// 2 clears the flag and kind 1 leaves it.
TEST_F(CameraZones, aTriggerSetsAndClearsTheEngineParameterFlag) {
    OBJ_tdst_GameObject *zone = Zone({});
    OBJ_tdst_GameObject *trigger = ModelObject<SlotsCineTrigger>(0);
    struct Case {
        int32_t kind, keepWord, keepFlag, before, after;
    };
    const Case activations[] = {{1, 0, 0, 0, 1}, {3, 0, 0, 0, 1}, {2, 0, 0, 0, 0}};
    for (const Case &k : activations) {
        SlotsCineTrigger::mi_Kind(Vars(trigger)) = k.kind;
        ZS::mi_EngineParamFlag(Vars(zone)) = k.before;
        CamZone_fn_Activate(zone, Ref(trigger), 1);
        EXPECT_EQ(ZS::mi_EngineParamFlag(Vars(zone)), k.after) << "activation by kind " << k.kind;
    }
    const Case releases[] = {{0, 1, 1, 0, 1}, {0, 0, 1, 1, 0}, {2, 0, 0, 1, 0}, {1, 0, 0, 1, 1}};
    for (const Case &k : releases) {
        SlotsCineTrigger::mi_Kind(Vars(trigger)) = k.kind;
        SlotsCineTrigger::mi_KeepEngineParam(Vars(trigger)) = k.keepWord;
        ZS::mi_EngineParamFlag(Vars(zone)) = k.before;
        CamZone_fn_Deactivate(zone, Ref(trigger), k.keepFlag, 1);
        EXPECT_EQ(ZS::mi_EngineParamFlag(Vars(zone)), k.after)
            << "release kind " << k.kind << " keep " << k.keepFlag << " word " << k.keepWord;
    }
}

// The look-at-actor answer is a flag: any word but 0 answers 1, whatever the word holds.
TEST_F(CameraZones, theLookAtActorAnswerIsOneForAnyWordButZero) {
    struct Case {
        int32_t word, answer;
    };
    for (const Case &k : {Case{0, 0}, Case{1, 1}, Case{5, 1}, Case{-1, 1}}) {
        ZoneSpec spec;
        spec.registered = false;
        OBJ_tdst_GameObject *zone = Zone(spec);
        ZS::mi_LookAtActor(Vars(zone)) = k.word;
        // Starts at a value that is no valid answer, so a call that writes nothing fails for every
        // word.
        int32_t answer = -7;
        CamZone_fn_bLookAtActor(zone, &answer);
        EXPECT_EQ(answer, k.answer) << "word " << k.word;
    }
}

// The init stores the reference's sight for types 2 and 3 and traces once if they have no
// reference. Type 4 does without one, and type 5 traces even with one. In each case the message
// track ends up on track 0 and track 2 is empty.
TEST_F(CameraZones, initByTypeAndTheBox) {
    OBJ_tdst_GameObject *reference = NativeObject({}, nullptr, OBJ_C_IdentityFlag_BaseObject);
    reference->pst_Matrices[0].T = {3.0f, 4.0f, 5.0f};
    reference->pst_Matrices[0].lType |= MATH_Ci_Translation;
    const MATH_tdst_Vector east{1.0f, 0.0f, 0.0f}, up{0.0f, 0.0f, 1.0f};
    AI_EvalFunc_OBJRotationSet_C(reference, &east, &up);
    MATH_tdst_Vector sight{};
    AI_EvalFunc_OBJSightGet_C(reference, &sight);
    // A sight near zero would look like the zero vector expected when nothing is stored, and the
    // comparison below could not tell the two apart.
    ASSERT_GT(Vec3_Length(&sight), 0.5f);
    struct Case {
        int32_t type;
        bool withReference;
        bool traced;
    };
    const Case cases[] = {{2, true, false}, {2, false, true}, {3, true, false}, {3, false, true}, {4, false, false},
                          {5, true, true}};
    for (const Case &k : cases) {
        ZoneSpec spec;
        spec.type = k.type;
        spec.registered = false;
        OBJ_tdst_GameObject *zone = Zone(spec);
        ZS::mo_Reference(Vars(zone)) = k.withReference ? Ref(reference) : 0;
        // Track 2 gets a function first, so the null expected below proves that the init cleared
        // it.
        Vars(zone)->apst_TrackFunction[2] = Bound(CamZone_C_RegisterKey);
        const uint32_t traces = AIModel_gul_TraceCount;
        EXPECT_EQ(RunTrack(zone, CamZone_Init), AIModel_C_TrackDone);
        EXPECT_EQ(AIModel_gul_TraceCount - traces, k.traced ? 1u : 0u) << "type " << k.type;
        EXPECT_EQ(TrackOf(zone, 0), Bound(CamZone_C_MessageTrackKey)) << "type " << k.type;
        EXPECT_EQ(TrackOf(zone, 2), nullptr) << "type " << k.type;
        const bool stored = k.withReference && (k.type == 2 || k.type == 3);
        AI_Test_ExpectVec(ZS::mv_ReferenceSight(Vars(zone)), stored ? sight : MATH_tdst_Vector{0, 0, 0},
                          "the reference's sight");
    }

    ZoneSpec spec;
    spec.min = {-1.0f, -2.0f, 0.0f};
    spec.max = {1.0f, 2.0f, 3.0f};
    spec.registered = false;
    OBJ_tdst_GameObject *zone = Zone(spec);
    // The zone moves after its creation, and the box track adds the position to the local corners:
    // on x, -1 + 10 = 9 and 1 + 10 = 11; on z, 0 + 1 = 1 and 3 + 1 = 4.
    zone->pst_Matrices[0].T = {10.0f, 0.0f, 1.0f};
    RunTrack(zone, CamZone_SetupBox);
    AI_Test_ExpectVec(ZS::mv_BoxMin(Vars(zone)), {9.0f, -2.0f, 1.0f}, "box minimum");
    AI_Test_ExpectVec(ZS::mv_BoxMax(Vars(zone)), {11.0f, 2.0f, 4.0f}, "box maximum");
    RunTrack(zone, CamZone_Register);
    EXPECT_EQ(Count(), 1) << "the register function with the switch on";
    // The unregister function obeys the switch too: once it is 0, the zone stays in the list, so
    // it has to be taken out before the switch goes off.
    ZS::mi_Registered(Vars(zone)) = 0;
    RunTrack(zone, CamZone_Unregister);
    EXPECT_EQ(Count(), 1) << "the switch off: nothing";
    ZS::mi_Registered(Vars(zone)) = 1;
    // The manager object still exists; only the global flag says that none runs. The stop function
    // heeds that flag and leaves the list alone, while the unregister function called after it
    // takes the zone out all the same.
    SlotsGlobalState::mi_CameraManagerPresent(Vars(globalState)) = 0;
    RunTrack(zone, CamZone_Stop);
    EXPECT_EQ(Count(), 1) << "the stop function while no manager runs";
    RunTrack(zone, CamZone_Unregister);
    EXPECT_EQ(Count(), 0);
}

} // namespace

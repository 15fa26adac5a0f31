// The hero's push-pull grab and hold: the room the grab needs (one blocked
// ray refuses it), a lever refused when already held, the pull object's and
// the unknown kind's grab, the hold state the stick's angle chooses with the
// still bands between, letting go of button 5, and the box grab snap.
#include <cmath>
#include <cstring>
#include <vector>

#include "IOListManagerLayout.h"
#include "GlobalStateLayout.h"
#include "IO_BoxLayout.h"
#include "LevelEvent_320031F3Layout.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/OBJects/OBJaccess.h"
#include "engine/animation/ANIstruct.h"
#include "engine/collision/COLevent.h"
#include "engine/collision/COLutil.h"
#include "logic/hero/Vantor.h"
#include "logic/hero/VantorGrabs.h"
#include "logic/hero/VantorPushPull.h"
#include "logic/objects/IOBox.h"
#include "logic/objects/RotatingLever.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"
#include "sdk/INOut/INOjoystick.h"
#include "sound/library/SNDevent.h"
#include "sound/library/SNDplatform.h"
#include "sound/sound_interface.h"
#include "support/hero_test_world.h"
#include "support/level_object_scene.h"
#include "tests/engine/collision/col_event_lines.h"

namespace hero_push_pull_test {

using HV = SlotsVantor;
using IOS = SlotsIOListManager;

class HeroPushPull : public LevelObjectScene {
  protected:
    void SetUp() override {
        LevelObjectScene::SetUp();
        INO_ButtonMask = {1u << 5, 1u << 5};
        WidenActionKit(400);
        movement = BindFunction(0xbb000013, StayingTrack);
        holdLever = BindFunction(0xbb00001a, StayingTrack);
        pushPull = BindFunction(0x057cc71e, Vantor_bhv_PushPull);
        snap = BindFunction(0x0a0007b9, Vantor_bhv_BoxGrabSnap);
        PlaceHero({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
        AIModel_ResetStubs();
    }
    void TearDown() override {
        INO_ButtonMask = {0, 0};
        LevelObjectScene::TearDown();
    }
    // An edge of the flags across the sight 0.5 m ahead at arm height, its
    // owner listed in the registry with the kind.
    OBJ_tdst_GameObject *Grabbable(uint32_t flags, int32_t kind) {
        OBJ_tdst_GameObject *owner = EventLine(flags, {-0.5f, 0.5f, 1.0f}, {0.5f, 0.5f, 1.0f}, {0.0f, -1.0f, 0.0f});
        AI_tdst_Instance *list = AI_InstanceOf(registry);
        const int32_t n = IOS::mi_ObjectCount(list);
        IOS::mt_Objects(list, n) = AIModel_Ref(owner);
        IOS::mt_ObjectKinds(list, n) = kind;
        IOS::mi_ObjectCount(list) = n + 1;
        return owner;
    }
    // The grab as the movement track (track 2) asks for it, in a frame.
    static int GrabTrack() {
        Vantor_fn_bStartPushPull(AI_gpst_CurrentGameObject, &g_started);
        return AIModel_C_TrackDone;
    }
    int32_t Start() {
        g_started = -1;
        Run(BindFunction(0x33000001, GrabTrack));
        Frame();
        return g_started;
    }
    // The snap as the hero's keyed entry would run it, on track 3 in a frame.
    void Snap() {
        Vars()->apst_TrackFunction[3] = snap;
        Vars()->apst_TrackNode[3] = AI_NativePosition();
        Frame();
        Vars()->apst_TrackFunction[3] = nullptr;
    }
    static inline int32_t g_started = -1;
    // A push box of the box model, 1 m deep from y = 0.5 ahead of the hero,
    // its grab line of flags 0x100100 across its near face at arm height
    // (its vector towards the hero), its initialisation run: it lists itself
    // in the registry as kind 1. Its near side is 1 long, its other 2.
    OBJ_tdst_GameObject *PushBoxAhead() {
        SlotsGlobalState::mi_ListsEnabled(AI_InstanceOf(globalState)) = 1;
        OBJ_tdst_GameObject *box = ModelObject<SlotsIO_Box>(0, {IO_Box_InitTrack}, OBJ_C_IdentityFlag_ColMap);
        BindModel(0xb6002471, AI_InstanceOf(box)->pst_Model);
        const float bv[6] = {-0.5f, 0.5f, 0.0f, 0.5f, 1.5f, 1.5f};
        std::memcpy(box->pst_BV, bv, sizeof bv);
        // The box's set-up switches its first cobs off (its sliding
        // collision): the grab line sits on the third, which stays on.
        const Line grab{{-0.5f, 0.5f, 1.0f}, {0.5f, 0.5f, 1.0f}, 0x100100};
        AddLineCobs(box, {{grab}, {}, {grab}});
        for (COL_tdst_Cob *cob : {COL_MapOf(box)->dpst_Cob[0], COL_MapOf(box)->dpst_Cob[2]})
            cob->pst_EventLines->dpst_Lines[0]->st_Up = cob->pst_EventLines->dpst_Lines[0]->st_SavedUp = {0.0f, -1.0f, 0.0f};
        AI_tdst_Instance *b = AI_InstanceOf(box);
        SlotsIO_Box::mf_EventObject_Length_A(b) = 1.0f;
        SlotsIO_Box::mf_EventObject_Length_B(b) = 2.0f;
        Frame();
        PlaceHero({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}); // where the frame's fall took him from
        return box;
    }
    bool RoomAt(const MATH_tdst_Vector &point, const MATH_tdst_Vector &direction) {
        int32_t out = -1;
        Vantor_fn_bPushPullRoomFree(hero, &out, &point, &direction);
        return out == 1;
    }
    void Run(AI_tdst_Function *track) {
        Vars()->apst_TrackFunction[2] = track;
        Vars()->apst_TrackNode[2] = AI_NativePosition();
    }
    AI_tdst_Function *Track2() const { return Vars()->apst_TrackFunction[2]; }
    int32_t Action() const { return AI_EvalFunc_ACTCurrentActionGet_C(hero); }

    AI_tdst_Function *movement = nullptr, *holdLever = nullptr, *pushPull = nullptr,
                     *snap = nullptr;
};

TEST_F(HeroPushPull, aSingleBlockedClearanceRayRefusesTheRoom) {
    const MATH_tdst_Vector at{0.0f, 0.0f, 0.0f}, along{0.0f, 1.0f, 0.0f};
    EXPECT_TRUE(RoomAt(at, along));
    // A small panel across one ray only (the rays run along -y at x = -0.4 and 0.4, 0.5 up).
    for (const float x : {0.4f, -0.4f}) {
        SCOPED_TRACE(x);
        Quad({x - 0.1f, 0.3f, 0.0f}, {x + 0.1f, 0.3f, 0.0f}, {x + 0.1f, 0.3f, 1.0f}, {x - 0.1f, 0.3f, 1.0f});
        EXPECT_FALSE(RoomAt(at, along));
    }
    EXPECT_TRUE(RoomAt({5.0f, 0.0f, 0.0f}, along)) << "the panels are elsewhere";
}

TEST_F(HeroPushPull, aLeverAlreadyHeldIsNotGrabbedAndAFreeOneGoesToTheLeverHold) {
    OBJ_tdst_GameObject *lever = Grabbable(0x80, 2);
    AIModel_FindStub("IO_RotatingLever_fn_bTakeHold")->i_Answer = 0;
    EXPECT_EQ(Start(), 0);
    EXPECT_EQ(HV::o_LinkedObject(Vars()), 0u);
    AIModel_FindStub("IO_RotatingLever_fn_bTakeHold")->i_Answer = 1;
    EXPECT_EQ(Start(), 1);
    EXPECT_EQ(HV::o_LinkedObject(Vars()), AIModel_Ref(lever));
    EXPECT_EQ(HV::i_BehaviourMode(Vars()), 25);
    EXPECT_EQ(HV::i_BehaviourState(Vars()), 2503);
    EXPECT_EQ(Track2(), holdLever);
    EXPECT_FLOAT_EQ(HV::i_LeverGrabValue(Vars()), 1.2f) << "the lever's type factor, kept whole";
}

// The test world's line owners stand in the clearance rays, so these grabs
// are refused for room: what they read first and the trace still happen, and
// the hero stays in the class and state he grabbed from (the hold's class on
// a hero left in his movement would have it play the hold's cases).
TEST_F(HeroPushPull, aPullObjectIsReadBeforeTheRoomTest) {
    Grabbable(0x100000, 9);
    AIModel_FindStub("IO_Object_fn_GetValue284")->i_Answer = 7;
    HV::i_BehaviourMode(Vars()) = 3;
    HV::i_BehaviourState(Vars()) = 1031;
    EXPECT_EQ(Start(), 0) << "no room";
    EXPECT_EQ(HV::o_LinkedObject(Vars()), 0u) << "a refused grab keeps no object";
    EXPECT_EQ(HV::i_BehaviourMode(Vars()), 3);
    EXPECT_EQ(HV::i_BehaviourState(Vars()), 1031);
    EXPECT_FLOAT_EQ(HV::i_PushPullValue(Vars()), 7.0f);
    EXPECT_EQ(HV::i_LeverPushDir(Vars()), -1);
    EXPECT_FLOAT_EQ(HV::f_LeverHoldFactor(Vars()), 1.0f);
}

TEST_F(HeroPushPull, anUnknownKindIsTracedAndHeldWithoutAnObject) {
    Grabbable(0x100000, 14);
    HV::i_BehaviourMode(Vars()) = 3;
    HV::i_BehaviourState(Vars()) = 1031;
    const uint32_t traces = AIModel_gul_TraceCount;
    EXPECT_EQ(Start(), 0) << "no room";
    EXPECT_EQ(AIModel_gul_TraceCount, traces + 1);
    EXPECT_STREQ(AIModel_LastTrace(), "Unknown Pushpull type.");
    EXPECT_EQ(HV::o_LinkedObject(Vars()), 0u);
    EXPECT_EQ(HV::i_BehaviourMode(Vars()), 3) << "refused for room: the class he grabbed from";
    EXPECT_EQ(HV::i_BehaviourState(Vars()), 1031) << "the state is left as it was";
}

TEST_F(HeroPushPull, theStickAngleChoosesTheHoldStateWithStillBandsBetween) {
    const struct {
        float angle, magnitude;
        int32_t state, action;
    } cases[] = {
        {0.5f, 1.0f, 4, 278},   {0.75f, 1.0f, 6, 277},  {1.5f, 1.0f, 3, 282},  {-1.5f, 1.0f, 2, 281},
        {2.35f, 1.0f, 6, 277},  {2.6f, 1.0f, 5, 279},   {0.5f, 0.2f, 6, 277},  {-2.6f, 1.0f, 5, 279},
    };
    HV::mi_HoldKind(Vars()) = 14; // held only: no object to ask
    Run(pushPull);
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle << " " << c.magnitude);
        HV::mi_PushState(Vars()) = 0;
        HV::mf_StickAngleFiltered(Vars()) = c.angle;
        HV::mf_StickMagnitude(Vars()) = c.magnitude;
        Frame();
        EXPECT_EQ(HV::mi_PushState(Vars()), c.state);
        EXPECT_EQ(Action(), c.action);
        EXPECT_EQ(Track2(), pushPull);
    }
    INO_ButtonMask = {0, 0};
    Frame();
    EXPECT_EQ(Track2(), movement) << "button 5 let go ends the hold at once";
}

TEST_F(HeroPushPull, theSnapPutsTheHeroOnTheGrabLineAtHisHeightOrLetsGoWithoutOne) {
    OBJ_tdst_GameObject *box = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0.0f, 1.0f, 0.0f});
    HV::mo_LinkObject(Vars()) = AIModel_Ref(box);
    HV::mi_BhvClass(Vars()) = 25;
    Run(pushPull);
    // A grab line 0.5 ahead at the box's grip height: the target is its
    // middle plus 0.6 along its vector, at the hero's own height.
    EventLine(0x100100, {-0.5f, 0.5f, 0.75f}, {0.5f, 0.5f, 0.75f}, {0.0f, -1.0f, 0.0f});
    Snap();
    const MATH_tdst_Vector at = VectorOps::PositionOf(hero);
    EXPECT_NEAR(at.x, 0.0f, 1e-5f);
    EXPECT_NEAR(at.y, -0.1f, 1e-5f);
    EXPECT_EQ(at.z, 0.0f) << "only x and y move";
    EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(box), hero) << "the box is the hero's child";
    EXPECT_EQ(HV::mo_LinkObject(Vars()), AIModel_Ref(box));
}

TEST_F(HeroPushPull, withoutAGrabLineTheSnapLetsGoWhateverTheClass) {
    OBJ_tdst_GameObject *box = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0.0f, 1.0f, 0.0f});
    HV::mo_LinkObject(Vars()) = AIModel_Ref(box);
    HV::mi_BhvClass(Vars()) = 25;
    Run(pushPull);
    Snap();
    EXPECT_EQ(HV::mo_LinkObject(Vars()), 0u);
    EXPECT_EQ(Track2(), movement);
    HV::mo_LinkObject(Vars()) = AIModel_Ref(box);
    HV::mi_BhvClass(Vars()) = 3;
    Run(movement);
    Snap();
    EXPECT_EQ(HV::mo_LinkObject(Vars()), AIModel_Ref(box)) << "outside the hold the snap does nothing";
}

TEST_F(HeroPushPull, aBoxGrabStopsItsPushAndRegistersTheSnapEntry) {
    OBJ_tdst_GameObject *box = PushBoxAhead();
    AI_tdst_Instance *b = AI_InstanceOf(box);
    SlotsIO_Box::mi_Value288(b) = 3;
    // A step under way when the hero takes hold.
    const MATH_tdst_Vector ahead{0.0f, 1.0f, 0.0f};
    IO_Box_fn_StartPush(box, &ahead);
    ASSERT_EQ(SlotsIO_Box::mi_Pushed(b), 1);
    EXPECT_EQ(Start(), 1);
    EXPECT_EQ(HV::o_LinkedObject(Vars()), AIModel_Ref(box));
    EXPECT_EQ(HV::i_PushPullType(Vars()), 1) << "the kind the box listed itself with";
    EXPECT_EQ(HV::i_BehaviourMode(Vars()), 25);
    EXPECT_EQ(HV::i_BehaviourState(Vars()), 2501);
    EXPECT_EQ(SlotsIO_Box::mi_Pushed(b), 0) << "the box's step is stopped";
    EXPECT_EQ(SlotsIO_Box::mi_BoxState(b), IO_Box_C_AtRest);
    EXPECT_FLOAT_EQ(HV::i_BoxPushResult(Vars()), 1.0f) << "the held side's length";
    EXPECT_FLOAT_EQ(HV::i_PushPullValue(Vars()), 3.0f) << "the box's word 72";
    int entries = 0;
    for (int32_t i = 0; i < Vars()->i_NbCallbacks; ++i) {
        const AI_tdst_Callback &entry = Vars()->pst_Callbacks[i];
        if (entry.pst_Function == snap && entry.i_Kind == 2 && entry.pst_Object == hero) ++entries;
    }
    EXPECT_EQ(entries, 1) << "the snap registered once on the hero, kind 2";
    // Letting go takes the entry out again and releases the box.
    Vantor_fn_ResetLinkedObject(hero);
    entries = 0;
    for (int32_t i = 0; i < Vars()->i_NbCallbacks; ++i)
        if (Vars()->pst_Callbacks[i].pst_Function == snap) ++entries;
    EXPECT_EQ(entries, 0);
    EXPECT_EQ(HV::o_LinkedObject(Vars()), 0u);
}

TEST_F(HeroPushPull, aPullObjectIsToldOfTheGrabWithMessage213) {
    OBJ_tdst_GameObject *pull = Grabbable(0x100000, 9);
    HV::i_PadIndex(Vars()) = 1;
    while (AI_EvalFunc_MSGCount_C(pull) > 0) AI_EvalFunc_MSGGetLast_C(pull);
    Start();
    std::vector<AI_tdst_Message> got;
    while (AI_EvalFunc_MSGCount_C(pull) > 0) got.push_back(*AI_EvalFunc_MSGGetLast_C(pull));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].i_Id, 213);
    EXPECT_EQ(got[0].st_Second.ul_Word, AIModel_Ref(hero)) << "the hero who grabs";
    EXPECT_EQ(got[0].i_Int1, 1) << "his pad";
}

TEST_F(HeroPushPull, aBoxThatRefusesTheMoveHoldsStillWithThePushSoundStopped) {
    OBJ_tdst_GameObject *box = PushBoxAhead(), *wall = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0.0f, 2.0f, 0.0f});
    AI_tdst_Instance *b = AI_InstanceOf(box);
    HV::mo_LinkObject(Vars()) = AIModel_Ref(box);
    HV::mi_HoldKind(Vars()) = 1;
    HV::mi_PushState(Vars()) = 4;
    HV::h_PushSound(Vars()) = 7; // the drag loop playing
    HV::mf_StickAngleFiltered(Vars()) = 0.3f;
    HV::mf_StickMagnitude(Vars()) = 1.0f;
    Run(pushPull);
    for (int32_t face = 0; face < 6; ++face) SlotsIO_Box::mo_Blocked(b, face) = AIModel_Ref(wall);
    Frame();
    EXPECT_EQ(HV::mi_PushState(Vars()), 6);
    EXPECT_EQ(Action(), 277);
    EXPECT_EQ(HV::h_PushSound(Vars()), -2) << "the push sound stopped";
    EXPECT_EQ(Track2(), pushPull) << "still holding";
    for (int32_t face = 0; face < 6; ++face) SlotsIO_Box::mo_Blocked(b, face) = 0;
    Frame();
    EXPECT_EQ(HV::mi_PushState(Vars()), 4) << "the box may move now";
    EXPECT_EQ(Action(), 278);
    EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(box), hero) << "the held box goes with the hero";
}

// The strain sound (a loaded event behind its key, counted as effects
// played) and the pad's rumble through the level-event object.
TEST_F(HeroPushPull, aMoveAfterHalfASecondStillStrainsAndEveryMovingFrameRumbles) {
    auto *strain = static_cast<SoundEvent *>(SND_fn_pvMallocSnd_Real(SND_C_EventSize, nullptr));
    std::memset(strain, 0, SND_C_EventSize);
    SND_fn_vSetEventWordSnd(strain, SND_C_EventEditorId, 0x7001);
    SND_fn_vSetEventWordSnd(strain, SND_C_EventType, EVENT_PLAY);
    SND_fn_vSetEventWordSnd(strain, SND_C_EventLoaded, 1);
    ASSERT_TRUE(AIModel_BindKey(0xf00f0018, Mem_PtrToWord(strain)));
    SNDITF_SoundOn = 1;
    OBJ_tdst_GameObject *pad = ModelObject<SlotsLevelEvent_320031F3>(0x320031fa);
    AI_tdst_Instance *queue = AI_InstanceOf(pad);
    using Q = SlotsLevelEvent_320031F3;
    HV::mi_HoldKind(Vars()) = 14;
    HV::mf_StickMagnitude(Vars()) = 1.0f;
    Run(pushPull);
    const struct {
        const char *what;
        float angle, sinceChange;
        int32_t stateBefore, state, sounds;
        float effort;
    } cases[] = {
        {"a move 1 s after the change strains", 0.3f, 1.0f, 6, 4, 1, 1.0f},
        {"a move 0.4 s after it does not", 0.3f, 0.4f, 6, 4, 0, 0.25f},
        {"a move from another move does not", 2.6f, 1.0f, 4, 5, 0, 0.25f},
        {"holding still neither strains nor rumbles", 0.75f, 1.0f, 6, 6, 0, 0.25f},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        HV::mi_PushState(Vars()) = c.stateBefore;
        HV::mf_PushEffort(Vars()) = 0.25f;
        HV::mf_StickAngleFiltered(Vars()) = c.angle;
        Q::mi_QueueCount(queue) = 0;
        // The frame's clock runs from GameTime to GameTime + the frame's step.
        HV::mf_PushStateTime(Vars()) = GameTime + RealStep - c.sinceChange;
        const int effects = SNDITF_EffectCount();
        Frame();
        const float dt = AI_EvalFunc_TIMEGetDt_C();
        EXPECT_EQ(HV::mi_PushState(Vars()), c.state);
        EXPECT_EQ(SNDITF_EffectCount() - effects, c.sounds);
        if (c.state == 6) {
            EXPECT_EQ(Q::mi_QueueCount(queue), 0);
            EXPECT_FLOAT_EQ(HV::mf_PushEffort(Vars()), c.effort) << "no fade while still";
            continue;
        }
        ASSERT_EQ(Q::mi_QueueCount(queue), 1) << "one rumble a moving frame";
        EXPECT_FLOAT_EQ(Q::af_QueueFirst(queue, 0), 85.0f * c.effort);
        EXPECT_FLOAT_EQ(Q::af_QueueSecond(queue, 0), 85.0f * c.effort);
        EXPECT_FLOAT_EQ(HV::mf_PushEffort(Vars()), c.effort - 0.05f * dt) << "the effort fades by 0.05 a second";
    }
    SNDITF_SoundOn = 0;
    SND_fn_vFreeSnd(strain);
}

// Letting go of an object that is no box: message 103; a pull object (kind
// 9) is put back on its line, where the line along its sight meets the
// plane across that sight through its first place, at its first height.
TEST_F(HeroPushPull, lettingGoTellsTheObjectAndPutsAPullObjectBackOnItsLine) {
    const struct {
        int32_t kind;
        MATH_tdst_Vector after;
    } cases[] = {
        {9, {3.0f, 2.0f, 0.5f}},
        {2, {3.0f, 5.0f, 0.8f}}, // a lever stays where it is
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        OBJ_tdst_GameObject *object = NativeObject({}, nullptr, OBJ_C_IdentityFlag_HasInitialPos);
        MATH_tdst_Matrix *first = OBJ_GetInitMatrix(object);
        ASSERT_NE(first, &object->pst_Matrices[0]);
        first->T = {1.0f, 2.0f, 0.5f};
        // Its sight is -y, as at its start; the hero dragged it aside and up.
        const MATH_tdst_Vector moved{3.0f, 5.0f, 0.8f};
        AI_EvalFunc_OBJPosSet_C(object, &moved);
        AI_EvalFunc_OBJHierarchyAttach_C(object, hero);
        HV::o_LinkedObject(Vars()) = AIModel_Ref(object);
        HV::i_PushPullType(Vars()) = c.kind;
        Vantor_fn_ResetLinkedObject(hero);
        EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(object), nullptr) << "it leaves the hero";
        const MATH_tdst_Vector at = VectorOps::PositionOf(object);
        EXPECT_NEAR(at.x, c.after.x, 1e-5f);
        EXPECT_NEAR(at.y, c.after.y, 1e-5f);
        EXPECT_NEAR(at.z, c.after.z, 1e-5f);
        std::vector<int32_t> ids;
        while (AI_EvalFunc_MSGCount_C(object) > 0) ids.push_back(AI_EvalFunc_MSGGetLast_C(object)->i_Id);
        EXPECT_EQ(ids, std::vector<int32_t>{103});
        EXPECT_EQ(HV::o_LinkedObject(Vars()), 0u);
        EXPECT_EQ(HV::i_LeverPushDir(Vars()), -1);
    }
}

// The hold's blend and rate, one 0.1 s frame in a held state: a free move
// eases channel 1 towards (m - 0.25) / 0.75, capped at 1 - the blend limit,
// by 0.7 x dt, its rate 10..50 by that weight; a side step against an
// obstacle eases both weights towards 1 by 3 x dt, channel 2 carrying the
// effort, rate 15; a box held by a short side (travel below 1.1, the other
// end above 2.9) drops the weight, rate 3.
TEST_F(HeroPushPull, theHoldsBlendAndRateFollowTheMove) {
    EightChannels();
    OBJ_tdst_GameObject *box = PushBoxAhead();
    SlotsIO_Box::mf_EventObject_Length_B(AI_InstanceOf(box)) = 3.0f;
    OBJ_tdst_GameObject *ball = Obstacle({0.0f, 0.0f, -50.0f});
    const struct {
        const char *what;
        int32_t kind, state;
        float angle, magnitude, limit, travel;
        MATH_tdst_Vector ball;
        float walk, effort, channel1, channel2, rate;
    } cases[] = {
        {"full push", 14, 4, 0.3f, 1.0f, 0.0f, 1.0f, {0, 0, -50}, 0.07f, 0.0f, 0.07f, 0.0f, 12.8f},
        {"half stick", 14, 4, 0.3f, 0.625f, 0.3f, 1.0f, {0, 0, -50}, 0.035f, 0.0f, 0.035f, 0.0f, 11.4f},
        {"the blend limit caps it", 14, 4, 0.3f, 1.0f, 0.6f, 1.0f, {0, 0, -50}, 0.028f, 0.0f, 0.028f, 0.0f, 11.12f},
        {"a side step against a ball", 14, 3, 1.5f, 1.0f, 0.0f, 1.0f, {1.5f, 0.0f, 0.5f}, 0.3f, 0.3f, 0.0f, 0.3f, 15.0f},
        {"a box held by its short side", 1, 4, 0.3f, 1.0f, 0.0f, 1.0f, {0, 0, -50}, 0.0f, 0.0f, 0.0f, 0.0f, 3.0f},
        {"a box held by its long side", 1, 4, 0.3f, 1.0f, 0.0f, 3.0f, {0, 0, -50}, 0.07f, 0.0f, 0.07f, 0.0f, 12.8f},
    };
    Run(pushPull);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        AI_EvalFunc_OBJPosSet_C(ball, &c.ball);
        PlaceHero({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
        HV::mo_LinkObject(Vars()) = c.kind == 1 ? AIModel_Ref(box) : 0u;
        HV::mi_HoldKind(Vars()) = c.kind;
        HV::mi_PushState(Vars()) = c.state; // no change of state this frame
        HV::mf_StickAngleFiltered(Vars()) = c.angle;
        HV::mf_StickMagnitude(Vars()) = c.magnitude;
        HV::mf_PushBlendLimit(Vars()) = c.limit;
        HV::mf_BoxTravel(Vars()) = c.travel;
        HV::mf_WalkBlend(Vars()) = 0.0f;
        HV::mf_AnimBlendValue(Vars()) = 0.0f;
        ANI_tdst_Channel *channels = ANI_ActionPlayer(ANI_ObjectAnim(hero))->st_Player.pst_Channels;
        channels[1].st_Data = channels[0].st_Data; // the move's animation on channel 1
        Frame();
        ASSERT_EQ(HV::mi_PushState(Vars()), c.state);
        EXPECT_NEAR(HV::mf_WalkBlend(Vars()), c.walk, 1e-5f);
        EXPECT_NEAR(HV::mf_AnimBlendValue(Vars()), c.effort, 1e-5f);
        EXPECT_NEAR(AI_EvalFunc_ANIChannelWeightGet_C(hero, 1), c.channel1, 1e-5f);
        EXPECT_NEAR(AI_EvalFunc_ANIChannelWeightGet_C(hero, 2), c.channel2, 1e-5f);
        EXPECT_NEAR(AI_EvalFunc_ANIPlayerRateGet_C(hero, 0), c.rate, 1e-4f);
    }
}

// A level without the object registry: the grab finds nothing.
class HeroWithoutRegistry : public HeroTestWorld {};

TEST_F(HeroWithoutRegistry, theGrabFindsNothing) {
    HV::o_LinkedObject(Vars()) = AIModel_Ref(hero);
    int32_t out = -1;
    Vantor_fn_bStartPushPull(hero, &out);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(HV::o_LinkedObject(Vars()), 0u);
}

} // namespace hero_push_pull_test

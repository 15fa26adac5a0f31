// The gates, the angle relay, the voice counter and the exit point in the
// level-event scene: the real hero, menus object, save point and voice
// manager around them.
#include <algorithm>
#include <cstring>

#include "GlobalStateLayout.h"
#include "LevelEvent_3200E5DCLayout.h"
#include "LevelEvent_3200E601Layout.h"
#include "LevelEvent_330027FFLayout.h"
#include "LevelEvent_7B01FA85Layout.h"
#include "LevelEvent_8A000480Layout.h"
#include "MenusLayout.h"
#include "SavePointLayout.h"
#include "VantorLayout.h"
#include "ai/AIcompiled.h"
#include "engine/world_change.h"
#include "base/memory/allocator.h"
#include "ai/AIrun.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIbuiltins.h"
#include "engine/animation/ACTstruct.h"
#include "engine/animation/ANIstruct.h"
#include "engine/OBJects/OBJstruct.h"
#include "logic/shared/AIModel.h"
#include "logic/managers/SavePoint.h"
#include "logic/shared/WellKnown.h"
#include "logic/story/LevelEvent_3200E5DC.h"
#include "logic/story/LevelEvent_3200E601.h"
#include "logic/story/LevelEvent_330027FF.h"
#include "logic/story/LevelEvent_7B01FA85.h"
#include "logic/story/LevelEvent_8A000480.h"
#include "sdk/INOut/INOjoystick.h"
#include "support/level_event_scene.h"
#include "support/log_capture.h"
#include "tests/engine/action_kits.h"

namespace gates_exit_test {

// Keys of the tracks that tests put on an object or compare with one. A key left out has no entry
// in the map: OnTrack would throw from at(), while functions[key] would quietly give null and so
// equal an empty track.
constexpr uint32_t kKeys[] = {
    LevelEvent_3200E5DC_C_MessageKey,      LevelEvent_3200E5DC_C_RunKey,          LevelEvent_3200E601_C_MessageKey,
    LevelEvent_7B01FA85_C_ExitTriggerKey,  LevelEvent_7B01FA85_C_AfterFirstKey,   LevelEvent_7B01FA85_C_AfterOtherKey,
    LevelEvent_7B01FA85_C_AnswerWaitKey,   LevelEvent_7B01FA85_C_SavePointWaitKey, LevelEvent_7B01FA85_C_ClosingKey,
    LevelEvent_8A000480_C_MessageKey};

// Base of the scenes below. Tests drive an object by putting messages in its queue and running
// frames, then read its state slot, its current action and the function on each track.
class StoryMechanisms : public LevelEventScene {
protected:
    void SetUp() override {
        LevelEventScene::SetUp();
        for (uint32_t key : kKeys) functions[key] = BindFunction(key, AI_FindCompiledFunction(key));
    }
    void TearDown() override {
        // The button mask is global, so buttons left down by one test would still be down in the
        // next.
        INO_ButtonMask = {0, 0};
        LevelEventScene::TearDown();
    }
    // An object of the layout's model that plays actions (a kit of 8 one-item ones).
    template <typename S> OBJ_tdst_GameObject *Mechanism(int32_t ownerKey) {
        // No tracks are given here: Start runs the object's start track later, after the test has
        // filled in the slots that it reads.
        OBJ_tdst_GameObject *object = ModelObject<S>(0, {}, OBJ_C_IdentityFlag_Anims);
        const int items[8] = {1, 1, 1, 1, 1, 1, 1, 1};
        // Eight actions, 0 to 7, leave room for the gates' states, which double as action numbers.
        ANI_ObjectAnim(object)->pst_ActionKit = RootLineKit(items, 8);
        S::mi_OwnerKey(Vars(object)) = ownerKey;
        return object;
    }
    static void Finish(OBJ_tdst_GameObject *object) {
        // Marks the current action as finished by hand, so a test decides on which frame the run
        // track sees the end instead of waiting for the animation.
        ANI_ActionPlayer(ANI_ObjectAnim(object))->uw_Mode |= ACT_C_Mode_Finished;
    }
    static int32_t Action(OBJ_tdst_GameObject *object) { return AI_EvalFunc_ACTCurrentActionGet_C(object); }
    // Starts the object with the start track of the key (message track on track 0).
    void Start(OBJ_tdst_GameObject *object, uint32_t startKey) {
        // The start track runs once and two frames follow, after which the message track is on
        // track 0. Slots such as the wake message must be set before this.
        RunOnce(object, startKey);
        Frame();
        Frame();
    }
    void OnTrack(OBJ_tdst_GameObject *object, int track, uint32_t key) {
        // The track change takes no object and acts on the current one, hence the scope. at()
        // makes an unbound key fail here instead of clearing the track.
        ContextScope scope(object);
        AI_EvalFunc_AITrackChange_C(track, functions.at(key));
    }
    AI_tdst_Function *TrackOf(OBJ_tdst_GameObject *object, int track) const {
        return Vars(object)->apst_TrackFunction[track];
    }
    // The newest waiting message's first integer, -1 when none waits.
    static int32_t Newest(OBJ_tdst_GameObject *object) {
        // Reads without removing, so asking twice gives the same answer. A 0 means a message is
        // waiting whose first integer is 0, which is not the same as the -1 for an empty queue.
        return AI_EvalFunc_MSGCount_C(object) ? AI_EvalFunc_MSGGet_C(object, AI_EvalFunc_MSGCount_C(object) - 1)->i_Int1
                                              : -1;
    }
    std::map<uint32_t, AI_tdst_Function *> functions;
};

// The wake gate.

using WakeGate = StoryMechanisms;
using G5DC = SlotsLevelEvent_3200E5DC;

// The gate moves through its states in two stages: the first wake takes it through 1 to rest at 2,
// the second to rest at 4. At each stop the action number equals the state and track 2 becomes
// empty.
TEST_F(WakeGate, theFirstWakeRunsTo2TheSecondTo4AndLaterOnesNothing) {
    OBJ_tdst_GameObject *gate = Mechanism<G5DC>(-1);
    G5DC::mi_WakeMessage(Vars(gate)) = 40;
    Start(gate, LevelEvent_3200E5DC_C_StartKey);
    EXPECT_EQ(TrackOf(gate, 0), functions[LevelEvent_3200E5DC_C_MessageKey]);
    Inject(gate, 41);
    Frame();
    EXPECT_EQ(TrackOf(gate, 2), nullptr) << "another id does not wake it";
    // The wake message 40 has nothing in its high half, so the first integer 77 doesn't matter.
    // One frame reads the message and the next lets the run track begin.
    Inject(gate, 40, 77);
    Frame();
    Frame();
    EXPECT_EQ(G5DC::mi_State(Vars(gate)), 1);
    EXPECT_EQ(Action(gate), 1);
    Frame();
    EXPECT_EQ(G5DC::mi_State(Vars(gate)), 1) << "it runs until the action finishes";
    Finish(gate);
    Frame();
    EXPECT_EQ(G5DC::mi_State(Vars(gate)), 2);
    EXPECT_EQ(Action(gate), 2);
    EXPECT_EQ(TrackOf(gate, 2), nullptr);
    Inject(gate, 40);
    Frame();
    Frame();
    Finish(gate);
    Frame();
    EXPECT_EQ(G5DC::mi_State(Vars(gate)), 4);
    EXPECT_EQ(Action(gate), 4);
    Frame();
    EXPECT_EQ(TrackOf(gate, 2), nullptr);
    Inject(gate, 40);
    Frame();
    Frame();
    EXPECT_EQ(G5DC::mi_State(Vars(gate)), 4) << "a third wake changes nothing";
    EXPECT_EQ(Action(gate), 4);
}

TEST_F(WakeGate, aSelectorWithAHighHalfWantsThatFirstInteger) {
    OBJ_tdst_GameObject *gate = Mechanism<G5DC>(-1);
    // The low 16 bits hold the message id and the high 16 the first integer wanted: (5 << 16) | 40
    // = 327720. An id of 40 with 4 is therefore refused, and with 5 accepted.
    G5DC::mi_WakeMessage(Vars(gate)) = (5 << 16) | 40;
    Start(gate, LevelEvent_3200E5DC_C_StartKey);
    Inject(gate, 40, 4);
    Frame();
    EXPECT_EQ(TrackOf(gate, 2), nullptr);
    Inject(gate, 40, 5);
    Frame();
    EXPECT_EQ(TrackOf(gate, 2), functions[LevelEvent_3200E5DC_C_RunKey]);
}

TEST_F(WakeGate, savedWhileRunningItComesBackWhereItWasGoingAndKeepsRunning) {
    OBJ_tdst_GameObject *gate = Mechanism<G5DC>(0x5dc);
    G5DC::mi_WakeMessage(Vars(gate)) = 40;
    Start(gate, LevelEvent_3200E5DC_C_StartKey);
    Inject(gate, 40);
    Frame();
    Frame();
    ASSERT_EQ(G5DC::mi_State(Vars(gate)), 1);
    // The save request arrives in state 1, in the middle of a run. What gets stored is the state
    // the run leads to, 2, while the live gate stays at 1; the reloaded gate below shows the
    // stored value.
    Inject(gate, 7, 1);
    Frame();
    EXPECT_EQ(G5DC::mi_State(Vars(gate)), 1) << "the running gate keeps its state";
    Finish(gate);
    Frame();
    // One frame more than the finish needs, to show that the gate rests at 2 and doesn't go on by
    // itself.
    Frame();
    EXPECT_EQ(G5DC::mi_State(Vars(gate)), 2) << "and stops at 2, not running on";

    // A second gate with the same owner key stands in for the first after a reload; it finds the
    // stored state in its start track.
    OBJ_tdst_GameObject *reloaded = Mechanism<G5DC>(0x5dc);
    Start(reloaded, LevelEvent_3200E5DC_C_StartKey);
    EXPECT_EQ(G5DC::mi_State(Vars(reloaded)), 2);
    EXPECT_EQ(Action(reloaded), 2);
}

TEST_F(WakeGate, aDamagedSaveIsRefusedWithALoggedLine) {
    LogCapture log;
    OBJ_tdst_GameObject *gate = Mechanism<G5DC>(0x5dd);
    // 7 lies beyond the last state, 4. Calling the save function directly stores it, and the
    // reloaded gate has to fall back to state 0 and action 0. The log capture must already exist
    // when that gate starts.
    G5DC::mi_State(Vars(gate)) = 7;
    LevelEvent_3200E5DC_fn_SaveState(gate);
    OBJ_tdst_GameObject *reloaded = Mechanism<G5DC>(0x5dd);
    Start(reloaded, LevelEvent_3200E5DC_C_StartKey);
    EXPECT_EQ(G5DC::mi_State(Vars(reloaded)), 0);
    EXPECT_EQ(Action(reloaded), 0);
    EXPECT_NE(log.Text().find("LevelEvent_3200E5DC refused the saved state 7"), std::string::npos) << log.Text();
}

// The two-message gate.

using TwoWayGate = StoryMechanisms;
using G601 = SlotsLevelEvent_3200E601;

// The states are 0 closed, 1 opening, 2 closing and 3 open. An open is obeyed from 0 and 2, a
// close from 1 and 3; in the other states the gate already goes that way or is there, and nothing
// changes.
TEST_F(TwoWayGate, openAndCloseAreIgnoredWhileAlreadyGoingThatWay) {
    OBJ_tdst_GameObject *gate = Mechanism<G601>(-1);
    // The close selector wants id 30 with first integer 1, so (1 << 16) | 30 = 65566. The open
    // selector 31 has an empty high half and takes any first integer, which is why the case with 9
    // still opens.
    G601::mi_CloseMessage(Vars(gate)) = (1 << 16) | 30;
    G601::mi_OpenMessage(Vars(gate)) = 31;
    Start(gate, LevelEvent_3200E601_C_StartKey);
    struct Case {
        int32_t state, id, int1, want;
        const char *name;
    } cases[] = {
        {0, 30, 1, 0, "close while closed"},  {2, 30, 1, 2, "close while closing"},
        {1, 30, 1, 2, "close while opening"}, {3, 30, 1, 2, "close while open"},
        {1, 31, 0, 1, "open while opening"},  {3, 31, 0, 3, "open while open"},
        {0, 31, 0, 1, "open while closed"},   {2, 31, 9, 1, "open while closing"},
        {0, 30, 2, 0, "the close id with another first integer is not an open"},
    };
    for (const Case &c : cases) {
        // State and action are both forced to the case's start, so a wrong action afterwards comes
        // from this message and not from the case before.
        G601::mi_State(Vars(gate)) = c.state;
        AI_EvalFunc_ACTActionSet_C(gate, c.state);
        Inject(gate, c.id, c.int1);
        Frame();
        EXPECT_EQ(G601::mi_State(Vars(gate)), c.want) << c.name;
        EXPECT_EQ(Action(gate), c.want) << c.name;
    }
}

// Both selectors use id 30. A first integer of 4 fails the close selector, which wants 1, and
// would pass the open one. The id alone decides which selector is tried, so the gate stays closed.
TEST_F(TwoWayGate, aCloseIdIsNeverTestedAgainstTheOpenSelector) {
    OBJ_tdst_GameObject *gate = Mechanism<G601>(-1);
    G601::mi_CloseMessage(Vars(gate)) = (1 << 16) | 30;
    G601::mi_OpenMessage(Vars(gate)) = 30;
    Start(gate, LevelEvent_3200E601_C_StartKey);
    Inject(gate, 30, 4);
    Frame();
    EXPECT_EQ(G601::mi_State(Vars(gate)), 0) << "the open selector matches, but the id is the close one";
}

TEST_F(TwoWayGate, savedWhileOpeningItComesBackOpenAndADamagedSaveIsRefused) {
    OBJ_tdst_GameObject *gate = Mechanism<G601>(0x601);
    G601::mi_OpenMessage(Vars(gate)) = 31;
    Start(gate, LevelEvent_3200E601_C_StartKey);
    Inject(gate, 31);
    Frame();
    ASSERT_EQ(G601::mi_State(Vars(gate)), 1);
    // This gate's save also writes the end state back: opening, 1, becomes open, 3, in the live
    // gate. The wake gate keeps its state in the same situation.
    RunOnce(gate, LevelEvent_3200E601_C_SaveKey);
    EXPECT_EQ(G601::mi_State(Vars(gate)), 3) << "written back";
    OBJ_tdst_GameObject *reloaded = Mechanism<G601>(0x601);
    Start(reloaded, LevelEvent_3200E601_C_StartKey);
    EXPECT_EQ(G601::mi_State(Vars(reloaded)), 3);
    EXPECT_EQ(Action(reloaded), 3);

    LogCapture log;
    // 4 is one past the last state, 3. It is saved under the same owner key and replaces the 3
    // stored before, so the next gate to start reads it.
    G601::mi_State(Vars(gate)) = 4;
    LevelEvent_3200E601_fn_SaveState(gate);
    OBJ_tdst_GameObject *damaged = Mechanism<G601>(0x601);
    Start(damaged, LevelEvent_3200E601_C_StartKey);
    EXPECT_EQ(G601::mi_State(Vars(damaged)), 0);
    EXPECT_NE(log.Text().find("LevelEvent_3200E601 refused the saved state 4"), std::string::npos);
}

// The angle relay.

class AngleRelay : public StoryMechanisms {
protected:
    using R = SlotsLevelEvent_330027FF;
    // The sender has to be set, since the relay listens to nobody else. Three plain objects serve
    // as targets, and the messages stay in their queues for Received to read.
    void SetUp() override {
        StoryMechanisms::SetUp();
        relay = ModelObject<R>(0, {AI_FindCompiledFunction(LevelEvent_330027FF_C_RelayKey)});
        Place(hero, {20, 0, 0}); // the exit trigger the relay arms waits for him
        sender = NativeObject({});
        R::mo_Sender(Vars(relay)) = AIModel_Ref(sender);
        for (int i = 0; i < 3; ++i) {
            targets[i] = NativeObject({});
            R::ao_Targets(Vars(relay), i) = AIModel_Ref(targets[i]);
        }
        Frame();
        Frame();
    }
    // Sends what a turning object would report: message 2, first integer 206, with the angle in
    // the first float. The parameters let a test get the sender or the code wrong.
    void Angle(float angle, OBJ_tdst_GameObject *from, int32_t int1 = 206) {
        AI_tdst_Message message{};
        message.st_Sender.ul_Word = AIModel_Ref(from);
        message.i_Id = 2;
        message.i_Int1 = int1;
        message.f_Float1 = angle;
        AI_EvalFunc_MSGSend_C(relay, &message);
        Frame();
    }
    // The first integers each target received, in order.
    std::vector<int32_t> Received(int i) const {
        std::vector<int32_t> got;
        for (int32_t m = 0; m < AI_EvalFunc_MSGCount_C(targets[i]); ++m) {
            const AI_tdst_Message *message = AI_EvalFunc_MSGGet_C(targets[i], m);
            EXPECT_EQ(AIModel_ResolveRef(message->st_Sender.ul_Word), relay);
            EXPECT_EQ(message->i_Id, 2);
            got.push_back(message->i_Int1);
        }
        return got;
    }
    OBJ_tdst_GameObject *relay = nullptr, *sender = nullptr, *targets[3] = {};
};

TEST_F(AngleRelay, anglesSwitchTheTargetsInAngularOrder) {
    using V = std::vector<int32_t>;
    struct Case {
        float angle;
        V want[3];
        bool exit;
    } cases[] = {
        {-0.1f, {{206}, {207}, {}}, false},
        {6.4f, {{206}, {207}, {}}, false},
        {1.0f, {{}, {}, {}}, false},
        {1.5708f, {{207}, {206}, {207}}, false},
        {3.0f, {{}, {207}, {206}}, true},
        {-3.2f, {{}, {207}, {206}}, true},
    };
    for (const Case &c : cases) {
        for (OBJ_tdst_GameObject *t : targets) AI_EvalFunc_MSGClearAll_C(t);
        // An exit armed by an earlier case would stay on track 2 and pass for the present one, so
        // the track is cleared along with the queues.
        Vars(relay)->apst_TrackFunction[2] = nullptr;
        Angle(c.angle, sender);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(Received(i), c.want[i]) << "angle " << c.angle << " target " << i;
        EXPECT_EQ(TrackOf(relay, 2) == functions[LevelEvent_7B01FA85_C_ExitTriggerKey], c.exit) << c.angle;
    }
}

TEST_F(AngleRelay, onlyItsSendersAngleMessagesCountAndTheStartArmsTheExit) {
    // Angle 0 would switch the first two targets, so the empty queues show that a foreign sender
    // and the code 207 are both ignored.
    Angle(0.0f, NativeObject({}));
    Angle(0.0f, sender, 207);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Received(i).empty());
    RunOnce(relay, LevelEvent_330027FF_C_StartKey);
    EXPECT_EQ(TrackOf(relay, 2), functions[LevelEvent_7B01FA85_C_ExitTriggerKey]);
}

// The voice counter.

class VoiceCounter : public StoryMechanisms {
protected:
    void SetUp() override {
        StoryMechanisms::SetUp();
        // The lines belong to this bank, so it is registered before any counter object speaks.
        RegisterBank(LevelEvent_8A000480_C_Bank);
    }
    // Each call activates a new object with its own set and latch arrays, while the introduction
    // counter lives in the global state and carries over from one to the next.
    OBJ_tdst_GameObject *Counter() {
        OBJ_tdst_GameObject *object = Member(LevelEvent_8A000480_Member);
        RunOnce(object, LevelEvent_8A000480_C_ActivateKey);
        Frame();
        return object;
    }
    // Kind 350 sets an event and 351 clears it. The second integer is 4000 plus the event number.
    void Send(OBJ_tdst_GameObject *object, int32_t kind, int32_t n) {
        Inject(object, 2, kind, 4000 + n);
        Frame();
    }
    // Keeps only lines of this bank spoken by the hero, in the order given by Lines().
    std::vector<int32_t> HeroLines() const {
        std::vector<int32_t> lines;
        for (const Line &l : Lines())
            if (l.i_Bank == LevelEvent_8A000480_C_Bank && l.pst_Speaker == hero) lines.push_back(l.i_Line);
        return lines;
    }
    int32_t Counted() const { return SlotsGlobalState::mi_IntroCounter(Vars(globalState)); }
};

TEST_F(VoiceCounter, theIntroductionPlaysOnceAndLaterEventsSpeakOnlyAtCount0) {
    ASSERT_EQ(Counted(), -1) << "the counter's initial value";
    OBJ_tdst_GameObject *first = Counter();
    Send(first, 350, 0);
    EXPECT_EQ(HeroLines(), std::vector<int32_t>{0});
    EXPECT_EQ(Counted(), 0);
    for (int32_t n : {1, 2, 4}) Send(first, 350, n);
    Send(first, 350, 1);
    EXPECT_EQ(HeroLines(), (std::vector<int32_t>{0, 1, 8, 3})) << "each on its first set only";
    EXPECT_EQ(SlotsLevelEvent_8A000480::ai_Set(Vars(first), 4), 1);
    // Clearing event 4 resets its set flag but not its latch. The latch is what remembers that the
    // event was already set once.
    Send(first, 351, 4);
    EXPECT_EQ(SlotsLevelEvent_8A000480::ai_Set(Vars(first), 4), 0);
    EXPECT_EQ(SlotsLevelEvent_8A000480::ai_Latch(Vars(first), 4), 1);

    OBJ_tdst_GameObject *second = Counter();
    Send(second, 350, 0);
    EXPECT_EQ(HeroLines().back(), 6);
    EXPECT_EQ(Counted(), 1);
    const size_t said = HeroLines().size();
    for (int32_t n : {1, 2, 3, 4}) Send(second, 350, n);
    Send(second, 350, 7);
    Inject(second, 7, 1);
    Frame();
    EXPECT_EQ(HeroLines().size(), said) << "past the introduction they stay silent";
    EXPECT_EQ(SlotsLevelEvent_8A000480::ai_Latch(Vars(second), 6), 0) << "id 7 is past the events";
}

// The exit point.

class ExitPoint : public StoryMechanisms {
protected:
    using X = SlotsLevelEvent_7B01FA85;
    // The hero is put at x 20 before the exit point exists, because BindModelWords already runs
    // frames with the trigger on track 2. The targets come last, since V() needs the exit point.
    void SetUp() override {
        StoryMechanisms::SetUp();
        MenusObject();
        hero->ul_ControlFlags |= OBJ_C_ControlFlag_KeepInLists;
        Place(hero, {20, 0, 0});
        BindModelWords();
        first = Box({5, 0, 0}, {0.1f, 0.1f, 0.1f});
        other = Box({-5, 0, 0}, {0.1f, 0.1f, 0.1f});
        X::mo_FirstTarget(V()) = AIModel_Ref(first);
        X::mo_OtherTarget(V()) = AIModel_Ref(other);
    }
    // The exit point's object gets a block of its layout.
    void BindModelWords() {
        exitPoint = ModelObject<X>(0);
        exitPoint->ul_ControlFlags |= OBJ_C_ControlFlag_KeepInLists;
        // Two pairs of corners, (-1, -1, -1) and (1, 1, 1), so the exit point's box holds the hero
        // at the origin but not at x 20.
        const float bv[12] = {-1, -1, -1, 1, 1, 1, -1, -1, -1, 1, 1, 1};
        std::memcpy(exitPoint->pst_BV, bv, sizeof bv);
        Place(exitPoint, {0, 0, 0});
        OnTrack(exitPoint, 2, LevelEvent_7B01FA85_C_ExitTriggerKey);
        Frame();
        Frame();
    }
    AI_tdst_Instance *V() const { return Vars(exitPoint); }
    AI_tdst_Instance *M() const { return Vars(menus); }
    AI_tdst_Function *Track2() const { return TrackOf(exitPoint, 2); }
    // The hero's newest move command: {second integer, target}.
    std::pair<int32_t, OBJ_tdst_GameObject *> Move() const {
        // Goes from newest to oldest and skips other messages, so it finds the last move command
        // even when something else was sent after it. {-1, nullptr} means that there was none.
        for (int32_t m = AI_EvalFunc_MSGCount_C(hero) - 1; m >= 0; --m) {
            const AI_tdst_Message *message = AI_EvalFunc_MSGGet_C(hero, m);
            if (message->i_Id == 2 && message->i_Int1 == LevelEvent_7B01FA85_C_MoveMessage)
                return {message->i_Int2, AIModel_ResolveRef(message->st_Second.ul_Word)};
        }
        return {-1, nullptr};
    }
    void Arrive() {
        Place(hero, {0, 0, 0});
        Frame();
    }
    void Wait(float seconds) {
        // Runs whole frames until the sum of the steps reaches the time, so it waits at least
        // about that long and rounds up to a frame.
        for (float t = 0.0f; t < seconds; t += RealStep) Frame();
    }
    OBJ_tdst_GameObject *exitPoint = nullptr, *first = nullptr, *other = nullptr;
};

TEST_F(ExitPoint, nothingWhileTheHeroIsOutsideThenTheBoxAndItsAnswers) {
    Wait(0.5f);
    EXPECT_EQ(Track2(), functions[LevelEvent_7B01FA85_C_ExitTriggerKey]);
    EXPECT_EQ(X::mi_Box(V()), 0);

    // Answer 1 sends the hero to the first target with second integer 2. Answers 2 and 3 do the
    // same as each other: the other target with 0, and the other track afterwards.
    struct Case {
        int answer;
        int32_t int2;
        OBJ_tdst_GameObject *const *target;
        uint32_t next;
    } cases[] = {{1, 2, &first, LevelEvent_7B01FA85_C_AfterFirstKey},
                 {2, 0, &other, LevelEvent_7B01FA85_C_AfterOtherKey},
                 {3, 0, &other, LevelEvent_7B01FA85_C_AfterOtherKey}};
    for (const Case &c : cases) {
        // Puts the trigger back and clears the last answer and the hero's messages, so a case
        // can't pass on what the previous one left.
        OnTrack(exitPoint, 2, LevelEvent_7B01FA85_C_ExitTriggerKey);
        AI_EvalFunc_MSGClearAll_C(hero);
        Answer(0);
        Arrive();
        EXPECT_NE(X::mi_Box(V()), 0) << "the exit box is shown";
        EXPECT_GT(AI_gi_TimePauseCount, 0) << "the game is paused";
        EXPECT_EQ(Track2(), functions[LevelEvent_7B01FA85_C_AnswerWaitKey]);
        Frame();
        EXPECT_EQ(Track2(), functions[LevelEvent_7B01FA85_C_AnswerWaitKey]) << "no answer yet";
        Answer(c.answer);
        Frame();
        EXPECT_EQ(X::mi_Box(V()), 0);
        EXPECT_EQ(AI_gi_TimePauseCount, 0) << "the game resumed";
        EXPECT_EQ(Move(), std::make_pair(c.int2, *c.target)) << "answer " << c.answer;
        EXPECT_EQ(Track2(), functions[c.next]);
        EXPECT_EQ(SlotsVantor::mb_ControlsEnabled(Vars(hero)), 0);
        // Takes the hero out of the box again, so that a returning trigger does not open another
        // one at once.
        Place(hero, {20, 0, 0});
        Wait(0.3f); // the track waits 0.2 s after the answer
    }
    // After another answer the controls come back once the hero is ready.
    Wait(0.5f);
    EXPECT_EQ(Track2(), functions[LevelEvent_7B01FA85_C_AfterOtherKey]);
    SlotsVantor::mb_MoveToDone(Vars(hero)) = 1;
    Frame();
    EXPECT_EQ(SlotsVantor::mb_ControlsEnabled(Vars(hero)), 1);
    EXPECT_EQ(Track2(), functions[LevelEvent_7B01FA85_C_ExitTriggerKey]);
}

// Global because the movie hook is a plain function pointer: a lambda that captured a local list
// could not be converted to one.
std::vector<std::string> g_movies;

TEST_F(ExitPoint, afterAnswer1ElevenPressesWithTheHoldButtonsPlayTheMovieAndReadyEndsTheTrack) {
    // Kept so that the replaced hook can be put back; otherwise later tests would still call this
    // test's lambda.
    const ENG_tdst_AppLinks links = ENG_gst_AppLinks;
    g_movies.clear();
    ENG_gst_AppLinks.pfni_RequestMovieFile = [](const char *file, bool, bool) {
        g_movies.push_back(file);
        return 1;
    };
    auto *name = static_cast<char *>(Mem_AllocZeroed(8));
    // Copies the six letters and the closing zero; the data size set below counts the letters
    // only.
    std::memcpy(name, "Secret", 7);
    functions[LevelEvent_7B01FA85_C_AfterFirstKey]->pc_Data = name;
    functions[LevelEvent_7B01FA85_C_AfterFirstKey]->ul_DataSize = 6;
    OnTrack(exitPoint, 2, LevelEvent_7B01FA85_C_AfterFirstKey);
    Frame();
    // Buttons 14 and 15 have to stay down while button 0 is pressed. In the mask pair the first
    // value is this frame's buttons and the second the previous frame's, so each press takes two
    // frames: one with button 0 newly down and one with it newly up.
    const uint32_t held = (1u << 14) | (1u << 15);
    for (int press = 0; press < 10; ++press) {
        INO_ButtonMask = {held | 1u, held};
        Frame();
        INO_ButtonMask = {held, held | 1u};
        Frame();
    }
    EXPECT_EQ(X::mi_Presses(V()), 10);
    // Button 0 goes down here without the two hold buttons. It does not count as a press and also
    // wipes out the ten before it, so the next loop needs all eleven again.
    INO_ButtonMask = {1u, 0};
    Frame();
    EXPECT_EQ(X::mi_Presses(V()), 0) << "a hold button up starts the count again";
    for (int press = 0; press < 11; ++press) {
        INO_ButtonMask = {held | 1u, held};
        Frame();
        INO_ButtonMask = {held, held | 1u};
        Frame();
    }
    EXPECT_EQ(X::mi_Presses(V()), 0) << "the eleventh press plays the movie and resets";
    EXPECT_EQ(g_movies, std::vector<std::string>{"Secret"});
    ENG_gst_AppLinks = links;
    EXPECT_EQ(Track2(), functions[LevelEvent_7B01FA85_C_AfterFirstKey]);
    // Once the hero is ready the track ends and leaves track 2 empty, whereas after another answer
    // the exit trigger returns.
    SlotsVantor::mb_MoveToDone(Vars(hero)) = 1;
    Frame();
    EXPECT_EQ(Track2(), nullptr);
}

TEST_F(ExitPoint, theSavePointPathWaitsForItsEndThenGoesByTheSaveStage) {
    // Save stage 2 leads to the exit box, 0 and 3 send the hero straight to the other target, and
    // 1 keeps the track waiting.
    struct Case {
        int32_t stage;
        bool box;
        const char *name;
    } cases[] = {{0, false, "no save"}, {3, false, "a failed save"}, {2, true, "saved"}, {1, false, "still saving"}};
    for (const Case &c : cases) {
        OBJ_tdst_GameObject *savePoint = SavePoint();
        X::mo_SavePoint(V()) = AIModel_Ref(savePoint);
        OnTrack(exitPoint, 2, LevelEvent_7B01FA85_C_ExitTriggerKey);
        AI_EvalFunc_MSGClearAll_C(hero);
        SlotsMenus::mi_SaveStage(M()) = c.stage;
        SlotsMenus::mi_BoxState(M()) = 0;
        Answer(0);
        Arrive();
        // Newest gives the first integer, which is 0 here; an empty queue would give -1.
        EXPECT_EQ(Newest(savePoint), 0) << "the save point is told (110): " << c.name;
        EXPECT_EQ(Track2(), functions[LevelEvent_7B01FA85_C_SavePointWaitKey]) << c.name;
        AI_EvalFunc_MSGClearAll_C(savePoint);
        Frame();
        EXPECT_EQ(Track2(), functions[LevelEvent_7B01FA85_C_SavePointWaitKey]) << "waits for the save point";
        // Two conditions have to be met, one after the other: the save point is done, and the
        // menus' box state is back to 0. The 5 set here keeps the second one open for a frame.
        SlotsSavePoint::mi_State(Vars(savePoint)) = SavePoint_C_Done;
        SlotsMenus::mi_BoxState(M()) = 5;
        Frame();
        EXPECT_EQ(X::mi_SavePointDone(V()), 1);
        EXPECT_EQ(Track2(), functions[LevelEvent_7B01FA85_C_SavePointWaitKey]) << "and for the box to close";
        SlotsMenus::mi_BoxState(M()) = 0;
        Frame();
        EXPECT_EQ(SlotsSavePoint::mi_State(Vars(savePoint)), 1) << "started again: " << c.name;
        if (c.box) {
            EXPECT_EQ(Track2(), functions[LevelEvent_7B01FA85_C_AnswerWaitKey]) << c.name;
            EXPECT_NE(X::mi_Box(V()), 0);
            EXPECT_EQ(X::mi_SavePointDone(V()), 0);
            // Answers the box, so that it is closed before the next case begins.
            Answer(2);
            Frame();
        } else if (c.stage == 1) {
            EXPECT_EQ(Track2(), functions[LevelEvent_7B01FA85_C_SavePointWaitKey]) << c.name;
            EXPECT_EQ(Move().second, nullptr);
        } else {
            EXPECT_EQ(Track2(), functions[LevelEvent_7B01FA85_C_AfterOtherKey]) << c.name;
            EXPECT_EQ(Move(), std::make_pair(0, other)) << c.name;
        }
        Place(hero, {20, 0, 0});
        Wait(0.3f);
    }
}

TEST_F(ExitPoint, theLevelsEndSendsItsNoticesAroundTheClosingMessage) {
    // The closing buttons start at characters 0, 3 and 4 of the function's data.
    auto *buttons = static_cast<char *>(Mem_AllocZeroed(8));
    // The letters of Ok are at 0 and 1, zeros at 2 and 3, and Go starts at 4. The seventh byte
    // copied is the closing zero.
    std::memcpy(buttons, "Ok\0\0Go", 7);
    functions[LevelEvent_7B01FA85_C_ClosingKey]->pc_Data = buttons;
    functions[LevelEvent_7B01FA85_C_ClosingKey]->ul_DataSize = 6;
    OBJ_tdst_GameObject *receiver = NativeObject({});
    X::mo_EndReceiver(V()) = AIModel_Ref(receiver);
    X::mf_CloseDelay(V()) = 0.5f;
    // The box is at x 30 and the hero at x 20, so the end is reported on the next frame without
    // his touching it. Receiver and delay have to be set before that frame.
    X::mo_EndObject(V()) = AIModel_Ref(Box({30, 0, 0}, {1, 1, 1}));
    Frame();
    EXPECT_NE(SlotsGlobalState::mi_ProgressWord(Vars(globalState)) & LevelEvent_7B01FA85_C_LevelEndBit, 0);
    EXPECT_EQ(Newest(receiver), 0);
    EXPECT_EQ(AI_EvalFunc_MSGGet_C(receiver, 0)->i_Id, 110);
    EXPECT_EQ(Track2(), functions[LevelEvent_7B01FA85_C_ClosingKey]);
    // With a delay of 0.5 s, the message is still absent after 0.3 s and present after 0.8 s.
    Wait(0.3f);
    EXPECT_EQ(X::mi_Box(V()), 0) << "the closing message waits for its delay";
    Wait(0.5f);
    EXPECT_NE(X::mi_Box(V()), 0);
    Answer(1);
    Frame();
    EXPECT_EQ(AI_EvalFunc_MSGGet_C(receiver, AI_EvalFunc_MSGCount_C(receiver) - 1)->i_Id, 111);
    EXPECT_EQ(Track2(), functions[LevelEvent_7B01FA85_C_ExitTriggerKey]);
    // Taken after the 110 and the 111 have both arrived. The trigger is running again with the end
    // object still set, so a second report would raise this count.
    const int32_t count = AI_EvalFunc_MSGCount_C(receiver);
    Wait(0.3f);
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(receiver), count) << "the end is reached once";
}

} // namespace gates_exit_test

namespace gates_exit_test {

// Three keys resolve to one and the same function, so a change to that track affects all three
// mechanisms.
TEST_F(StoryMechanisms, theEnableKeysShareOneMessageEnableTrack) {
    for (uint32_t key : {LevelEvent_3200E5DC_C_EnableKey, LevelEvent_3200E601_C_EnableKey, LevelEvent_330027FF_C_EnableKey})
        EXPECT_EQ(AI_FindCompiledFunction(key), LevelEvent_MessageEnableTrack) << std::hex << key;
}

} // namespace gates_exit_test

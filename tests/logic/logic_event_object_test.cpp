// The event-object mover in the level-object scene: presses while opening
// and closing, holding while pressed, waiting for the switch, lever drives,
// reversal by 110, the saved flags and the footprint line in a grid.
#include <cmath>
#include <memory>
#include <vector>

#include "EventObjectLayout.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIgrid.h"
#include "engine/GRId/GRI_compute.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/objects/EventObject.h"
#include "logic/objects/SavedState.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIsound.h"
#include "engine/collision/COLcob.h"
#include "logic/shared/AIModel.h"
#include "sound/library/SNDinstance.h"
#include "sound/library/SNDmaths.h"
#include "sound/sound_interface.h"
#include "support/level_object_scene.h"
#include "support/sound_script_rig.h"
#include "tests/engine/gri_grid_fixture.h"

namespace {

using E = SlotsEventObject;

// Binds the mover's message, motion, start-up and resync tracks, then lets each test press a door
// and step frames. The button is the sender of every press, so the door's answers land in its
// queue, where Codes picks them up.
class EventObjects : public LevelObjectScene {
protected:
    void SetUp() override {
        LevelObjectScene::SetUp();
        BindFunction(EventObject_C_MessageKey, EventObject_MessageTrack);
        motion = BindFunction(EventObject_C_MotionKey, EventObject_MotionTrack);
        BindFunction(EventObject_C_StartUpKey, EventObject_StartUpTrack);
        BindFunction(EventObject_C_ResyncKey, EventObject_ResyncTrack);
        button = NativeObject({});
    }
    // A door sliding 2 m along +x in 1 s, open for 1 s, closing in 1 s.
    OBJ_tdst_GameObject *Door() {
        OBJ_tdst_GameObject *door = ModelObject<SlotsEventObject>(0, {EventObject_GeometryTrack});
        E::mv_WorldOffset(AI_InstanceOf(door)) = {2.0f, 0.0f, 0.0f};
        E::mf_OpenTime(AI_InstanceOf(door)) = 1.0f;
        return door;
    }
    void Press(OBJ_tdst_GameObject *door, int32_t code = 206) {
        AI_tdst_Message m{};
        m.st_Sender.ul_Word = AIModel_Ref(button);
        m.i_Id = 2;
        m.i_Int1 = code;
        AI_EvalFunc_MSGSend_C(door, &m);
    }
    static float X(OBJ_tdst_GameObject *door) { return door->pst_Matrices[0].T.x; }
    static int32_t State(OBJ_tdst_GameObject *door) { return E::mi_MoverState(AI_InstanceOf(door)); }
    // The loop can end only because taking a message removes it from the button's queue, so a
    // second call returns just what has arrived since the first. Each message goes in at the
    // front, which turns newest-first taking back into the order of sending.
    std::vector<int32_t> Codes() {
        std::vector<int32_t> codes;
        while (AI_EvalFunc_MSGCount_C(button) > 0) {
            const AI_tdst_Message m = *AI_EvalFunc_MSGGetLast_C(button);
            codes.insert(codes.begin(), m.i_Int1);
        }
        return codes;
    }
    // The margin of 1e-4 absorbs rounding in the summed steps: if the sum for 1.0 s came to
    // 0.99999, the loop would otherwise run one frame too many. A time that is no multiple of
    // RealStep is rounded up to a whole frame.
    void Run(float seconds) {
        for (float t = 0.0f; t < seconds - 1e-4f; t += RealStep) Frame();
    }
    AI_tdst_Function *motion = nullptr;
    OBJ_tdst_GameObject *button = nullptr;
};

TEST_F(EventObjects, pressesWhileOpeningChangeNothingAndWhileClosingReopenFromWhereItIs) {
    OBJ_tdst_GameObject *door = Door();
    Frame();
    Frame();
    Press(door);
    Run(0.5f);
    const float halfway = X(door);
    EXPECT_GT(halfway, 0.3f);
    // A press that restarted the opening would drop x back towards 0, and the comparison with the
    // halfway position after the next frame would fail.
    Press(door);
    Frame();
    EXPECT_GT(X(door), halfway) << "no restart";
    Run(1.0f);
    EXPECT_EQ(State(door), 6);
    EXPECT_FLOAT_EQ(X(door), 2.0f);
    Run(1.0f); // open time
    Run(0.5f); // half closed
    // An assertion that ends the test, because the reopening checks below mean nothing unless the
    // door is in its closing move here.
    ASSERT_EQ(State(door), 2);
    const float closing = X(door);
    Press(door);
    Frame();
    Frame();
    // The two bounds work together. With the door at 1.0 m when pressed, x may be between 0.9999
    // and 1.45 after two frames: a snap to either end is over the upper tolerance, and further
    // closing is under the lower bound.
    EXPECT_NEAR(X(door), closing, 0.45f) << "no jump";
    EXPECT_GE(X(door), closing - 1e-4f) << "opening again";
    Run(1.0f);
    EXPECT_EQ(State(door), 6);
}

TEST_F(EventObjects, holdWhilePressedStaysOpenUntilReleased) {
    OBJ_tdst_GameObject *door = Door();
    E::mi_HoldWhilePressed(AI_InstanceOf(door)) = 1;
    Frame();
    Frame();
    Press(door);
    Run(5.0f);
    EXPECT_EQ(State(door), 6) << "held open";
    Press(door, 250);
    // The wait below also ends after 3 s, so a door that stays open fails the check on 1.0 s
    // instead of hanging the test. Two frames of tolerance cover the whole-frame steps in which
    // the message is handled and the state is read.
    const float released = GameTime;
    while (State(door) == 6 && GameTime - released < 3.0f) Frame();
    EXPECT_NEAR(GameTime - released, 1.0f, 2 * RealStep) << "closes the open time later";
}

TEST_F(EventObjects, waitForSwitchAnswersOnceAndStaysOpenUntil207Or251) {
    for (int32_t close : {207, 251}) {
        SCOPED_TRACE(close);
        OBJ_tdst_GameObject *door = Door();
        E::mi_WaitForSwitch(AI_InstanceOf(door)) = 1;
        Frame();
        Frame();
        Press(door);
        // Four seconds is well past the open time of 1 s that Door sets, so state 6 here shows
        // that the timed closing is suspended. Reading the codes also empties the queue, which is
        // why the later check sees 207 alone.
        Run(4.0f);
        EXPECT_EQ(State(door), 6);
        EXPECT_EQ(Codes(), std::vector<int32_t>{252}) << "once";
        Press(door, close);
        Run(1.5f);
        EXPECT_EQ(State(door), 0);
        EXPECT_EQ(Codes(), std::vector<int32_t>{207}) << "closed";
        // The used door stays in the scene, so it is moved far along y before the next pass builds
        // another one.
        door->pst_Matrices[0].T.y = 50.0f;
    }
}

TEST_F(EventObjects, aDriveSetsThePoseAndANonNumberIsIgnored) {
    OBJ_tdst_GameObject *door = Door();
    Frame();
    Frame();
    AI_tdst_Message m{};
    m.i_Id = 213;
    m.i_Int1 = 1;
    // The float is the fraction of the offset to take: 0.5 of 2 m puts x at 1.0 one frame later.
    m.f_Float1 = 0.5f;
    AI_EvalFunc_MSGSend_C(door, &m);
    Frame();
    EXPECT_FLOAT_EQ(X(door), 1.0f) << "half way";
    // If the value reached the pose, x would itself be no number and would compare unequal to 1.0.
    // The check also fails if the door falls back to 0.
    m.f_Float1 = std::nanf("");
    AI_EvalFunc_MSGSend_C(door, &m);
    Frame();
    EXPECT_FLOAT_EQ(X(door), 1.0f);
}

TEST_F(EventObjects, aStartWhileClosingReversesASlider) {
    OBJ_tdst_GameObject *door = Door();
    Frame();
    Frame();
    Press(door);
    Run(2.0f);
    Run(1.0f);
    Run(0.3f);
    ASSERT_EQ(State(door), 2);
    const float closing = X(door);
    // Here the reversal is asked for by message id 110, not by a press code under id 2. State 5
    // shows the door is opening again, and the position check shows it continues from where it
    // was.
    Inject(door, 110);
    Frame();
    Frame();
    EXPECT_EQ(State(door), 5);
    EXPECT_GE(X(door), closing - 1e-4f);
}

TEST_F(EventObjects, savedModesComeBackWhereTheyEndAndSetBooleansStay) {
    // A save in the middle of a move comes back at that move's end: 1 and 2 are closing and give
    // 3, while 4 and 5 are opening and give 6. The resting states 0 and 6 come back as they were.
    struct Case {
        int32_t saved, restored;
    } cases[] = {{1, 3}, {2, 3}, {4, 6}, {5, 6}, {6, 6}, {0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.saved);
        OBJ_tdst_GameObject *door = Door();
        AI_tdst_Instance *d = AI_InstanceOf(door);
        E::mi_OwnerKey(d) = 90;
        E::mi_MoverState(d) = c.saved;
        E::mi_Released(d) = 1;
        EventObject_fn_SaveFlags(door);
        // State and released flag are wiped between saving and loading, so the values found
        // afterwards can only come from the saved flags.
        E::mi_MoverState(d) = 0;
        E::mi_Released(d) = 0;
        E::mi_Disabled(d) = 1; // not saved set: stays set
        EventObject_fn_LoadFlags(door);
        EXPECT_EQ(E::mi_MoverState(d), c.restored);
        EXPECT_EQ(E::mi_Released(d), 1);
        EXPECT_EQ(E::mi_Disabled(d), 1) << "never cleared";
        EXPECT_EQ(d->apst_TrackFunction[2], c.restored ? motion : nullptr);
        d->apst_TrackFunction[2] = nullptr;
    }
}

TEST_F(EventObjects, aFootprintLineSetsACellEveryFifthOfAMetre) {
    std::vector<GridCells> blocks(16, GridCells(256, 0));
    MemoryGrid grid(4, 4, 2, 2, 16, blocks);
    GRI_tdst_Grid *grids[1] = {grid.grid};
    GRI_tdst_GridList list{grids, 1};
    // The grid lives on this test's stack, so it has to be taken out of the world again at the
    // end, or the world would keep pointing at dead memory.
    GRI_AddWorldGrids(&list);
    OBJ_tdst_GameObject *door = Door();
    E::mi_FootprintKind(AI_InstanceOf(door)) = 1;
    struct Case {
        float start;
        // From 10.55 the points are 10.55, 10.75 and 10.95, all in cell 10. From 10.75 the last
        // one is 11.15, which reaches cell 11. A further point at the extent's end, 11.05 in the
        // first case, would set cell 11 and fail.
        int32_t cell11;
    } cases[] = {{10.55f, 0}, {10.75f, 3}}; // points at +0, +0.2, +0.4 only
    for (const Case &c : cases) {
        SCOPED_TRACE(c.start);
        const MATH_tdst_Vector clear{10.5f, 5.5f, 0.0f}, next{11.5f, 5.5f, 0.0f};
        AI_EvalFunc_GRIDCellSet_C(&clear, 0);
        AI_EvalFunc_GRIDCellSet_C(&next, 0);
        const MATH_tdst_Vector start{c.start, 5.5f, 0.0f}, extent{0.5f, 0.0f, 0.0f};
        EventObject_fn_GridLine(door, &start, &extent, 3);
        EXPECT_EQ(AI_EvalFunc_GRIDCellGet_C(&clear), 3);
        EXPECT_EQ(AI_EvalFunc_GRIDCellGet_C(&next), c.cell11);
    }
    GRI_RemoveGrid(grid.grid, 0);
}

// The resynchronisation on a door with six playing sounds and collision
// switching: per state, which handles it silences (their level to silence,
// the others keep theirs) and which variable it sets the collision from.
class EventObjectResync : public EventObjects {
protected:
    void SetUp() override {
        EventObjects::SetUp();
        rig.Start();
        door = ModelObject<SlotsEventObject>(0, {}, OBJ_C_IdentityFlag_ColMap);
        const MATH_tdst_Vector centre{0.0f, 0.0f, 0.0f};
        COL_CobAdd(door, COL_C_CobSphere, nullptr, nullptr, &centre);
        E::mi_CollisionSwitching(AI_InstanceOf(door)) = 1;
        const uint32_t word = SoundScriptRig::Word(rig.Play(0x51));
        for (int i = 0; i < 6; ++i) {
            // Six separate instances of the same sound, so that each handle's level can be checked
            // on its own.
            handles[i] = AI_EvalFunc_SNDCall_C(door, 2, word);
            ASSERT_NE(handles[i], -1);
        }
        AI_tdst_Instance *self = AI_InstanceOf(door);
        int32_t *slots[6] = {&E::h_StartSound(self),  &E::h_OpeningMoveSound(self), &E::h_OpenedSound(self),
                             &E::h_CloseSound(self), &E::h_ClosingMoveSound(self), &E::h_ClosedSound(self)};
        for (int i = 0; i < 6; ++i) *slots[i] = handles[i];
    }
    void TearDown() override {
        rig.Stop();
        EventObjects::TearDown();
    }
    // A handle whose instance is gone counts as not silenced, so an expected silence is met only
    // by a sound that still exists at the silence level, not by one that was stopped.
    bool Silenced(int i) const {
        const SoundInstance *instance = SND_fn_pstFindInstanceSnd(handles[i]);
        return instance && instance->r_EventLevel == SND_C_SilenceDb;
    }
    void Resync() {
        // The track function is called directly here, outside the frame, so the scope object makes
        // the door its current object until the helper returns.
        SlotsEventObject::Procedure scope(door);
        EventObject_ResyncTrack();
    }

    SoundScriptRig rig;
    OBJ_tdst_GameObject *door = nullptr;
    int32_t handles[6] = {};
};

TEST_F(EventObjectResync, eachStateSilencesItsHandlesAndTakesItsCollisionVariable) {
    // The order matters: an enumerator is the index of its variable in the sources array below.
    enum Source { kClosed, kOpening, kOpen, kClosing };
    // Handles in order: start, first move, opened, close, second move, closed.
    struct Case {
        int32_t state;
        bool silenced[6];
        Source source;
    } cases[] = {
        {0, {true, true, true, true, true, true}, kClosed},
        {4, {false, true, true, true, true, true}, kOpening},
        {5, {false, false, true, true, true, true}, kOpening},
        {6, {true, true, true, true, true, true}, kOpen},
        {1, {false, true, true, false, false, true}, kClosing},
        {2, {false, false, true, false, false, true}, kClosing},
        {3, {true, true, true, true, true, false}, kClosed},
    };
    AI_tdst_Instance *self = AI_InstanceOf(door);
    int32_t *sources[4] = {&E::mi_CollisionClosed(self), &E::mi_CollisionOpening(self), &E::mi_CollisionOpen(self),
                           &E::mi_CollisionClosing(self)};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.state);
        E::mi_MoverState(self) = c.state;
        for (int on = 0; on < 4; ++on) {
            for (int i = 0; i < 6; ++i) SNDITF_SetEventLevel(handles[i], 1.0f);
            for (int v = 0; v < 4; ++v) *sources[v] = v == on ? 1 : 0;
            // The flags start opposite to what is expected: cleared when the variable that is on
            // belongs to the state, set when it does not. A resync that wrote nothing, or read
            // another state's variable, would therefore fail.
            AI_EvalFunc_COLInstanceFlags_C(door, on == c.source ? 0 : 0xFF, on == c.source ? 0xFF : 0);
            Resync();
            EXPECT_EQ(AI_EvalFunc_COLInstanceFlagsGet_C(door), on == c.source ? 0xFF : 0) << "variable " << on;
            for (int i = 0; i < 6; ++i) EXPECT_EQ(Silenced(i), c.silenced[i]) << "handle " << i;
        }
    }
    // State 0 with its closed variable at 0 would clear the flags if switching were on, so flags
    // still at 0xFF show that the step is skipped.
    E::mi_CollisionSwitching(self) = 0;
    AI_EvalFunc_COLInstanceFlags_C(door, 0xFF, 0);
    *sources[0] = 0;
    E::mi_MoverState(self) = 0;
    Resync();
    EXPECT_EQ(AI_EvalFunc_COLInstanceFlagsGet_C(door), 0xFF) << "without collision switching the flags stay";
}

} // namespace

// The rotating lever in the level-object scene: limits and quarter turns,
// turn notices and the stop watch, levers driving levers, locking, the saved
// state, a lever whose limits are equal, and taking hold and letting go.
#include <cmath>
#include <vector>

#include "IO_RotatingLeverLayout.h"
#include "ai/ai_messages.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/objects/RotatingLever.h"
#include "logic/shared/AIModel.h"
#include "support/level_object_scene.h"

namespace {

using L = SlotsIO_RotatingLever;
// A quarter turn in radians, used for the quarter-turn lever's stop angle. One test compares it
// with EXPECT_FLOAT_EQ, which allows only four units in the last place, so fewer digits would not
// do.
constexpr float kHalfPi = 1.570796f;

// Tests build levers with Lever, set further fields, and run one Frame so that the init track
// reads them. After that Apply, Hold and LetGo call the lever's functions directly, and Codes
// shows what reached the linked receiver. Since Codes empties the list it reads, each check covers
// only what arrived since the previous one.
class RotatingLever : public LevelObjectScene {
protected:
    void SetUp() override {
        LevelObjectScene::SetUp();
        // The bound pointers are kept so that tests can compare them with a lever's track slots.
        // The deactivation track is bound too, but no test compares it, so its result is dropped.
        messageTrack = BindFunction(IO_RotatingLever_C_MessageKey, IO_RotatingLever_MessageTrack);
        stopWatch = BindFunction(IO_RotatingLever_C_StopWatchKey, IO_RotatingLever_StopWatchTrack);
        BindFunction(IO_RotatingLever_C_DeactivationKey, IO_RotatingLever_DeactivationTrack);
    }
    // A lever with its limits in degrees, linked to a receiver that gets 206
    // at the forward limit, 207 at the backward one and 207 when it stops.
    OBJ_tdst_GameObject *Lever(float forward, float backward, int32_t kind = 0) {
        // The fields below are written before the init track has run. It runs in the test's first
        // Frame, so limits are in degrees until then and in radians afterwards.
        OBJ_tdst_GameObject *lever = ModelObject<SlotsIO_RotatingLever>(0, {IO_RotatingLever_InitTrack});
        AI_tdst_Instance *l = AI_InstanceOf(lever);
        L::mf_ForwardLimit(l) = forward;
        L::mf_BackwardLimit(l) = backward;
        L::mi_LeverKind(l) = kind;
        // Each call replaces this member, so a test that builds several levers can only read the
        // codes of the last one.
        receiver = NativeObject({});
        L::mo_Linked(l, 0) = AIModel_Ref(receiver);
        // Value 1 arrives at the receiver as code 206 and value 2 as 207. The backward limit and
        // the stop share 207, so the code alone does not tell them apart.
        L::mi_ForwardValues(l, 0) = 1;
        L::mi_BackwardValues(l, 0) = 2;
        L::mi_StopValues(l, 0) = 2;
        return lever;
    }
    // Returns the part of the step the lever really turned through, which is smaller than the step
    // when a limit cuts it short and 0 when the lever is already held there.
    static float Apply(OBJ_tdst_GameObject *lever, float step, int32_t drive = 1) {
        float applied = 0.0f;
        IO_RotatingLever_fn_ApplyRotation(lever, &applied, step, drive);
        return applied;
    }
    // The level-event codes waiting at the object, oldest first, taken out.
    static std::vector<int32_t> Codes(OBJ_tdst_GameObject *object, int32_t id = 2) {
        std::vector<int32_t> codes;
        // The loop ends because each get takes a message out of the list. The newest comes out
        // first, so inserting at the front restores the order of arrival.
        while (AI_EvalFunc_MSGCount_C(object) > 0) {
            const AI_tdst_Message m = *AI_EvalFunc_MSGGetLast_C(object);
            // Messages with another id are taken out and dropped, so a call for id 2 also loses
            // any waiting message of a different kind.
            if (m.i_Id == id) codes.insert(codes.begin(), m.i_Int1);
        }
        return codes;
    }
    static int32_t Hold(OBJ_tdst_GameObject *lever) {
        // Starts at -1 so that a call that writes no answer cannot pass for either 0 or 1.
        int32_t out = -1;
        IO_RotatingLever_fn_bTakeHold(lever, &out);
        return out;
    }
    static int32_t LetGo(OBJ_tdst_GameObject *lever) {
        int32_t out = -1;
        IO_RotatingLever_fn_LetGo(lever, &out);
        return out;
    }
    OBJ_tdst_GameObject *receiver = nullptr;
    // grabNotice stays null until a test binds the grab-notice track itself.
    AI_tdst_Function *messageTrack = nullptr, *stopWatch = nullptr, *grabNotice = nullptr;
};

TEST_F(RotatingLever, aFreeLeverStopsAtItsForwardLimitAndIsClampedBackAtZero) {
    OBJ_tdst_GameObject *lever = Lever(90.0f, 0.0f);
    AI_tdst_Instance *l = AI_InstanceOf(lever);
    Frame(); // initialisation
    // The factor is rounded, so the limit is about 1.57077 rather than kHalfPi. The expectations
    // below therefore use the stored limit.
    EXPECT_FLOAT_EQ(L::mf_ForwardLimit(l), 90.0f * 0.017453f) << "degrees become radians";
    EXPECT_EQ(AI_InstanceOf(lever)->apst_TrackFunction[0], messageTrack);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(Apply(lever, 0.5f), 0.5f);
    // Three pushes brought the angle to 1.5. A fourth would reach 2.0, which is 0.42923 past the
    // limit, so only about 0.07077 of it is applied.
    EXPECT_NEAR(Apply(lever, 0.5f), 0.5f + (L::mf_ForwardLimit(l) - 2.0f), 1e-5f) << "reduced by the overshoot";
    EXPECT_FLOAT_EQ(L::mf_Angle(l), L::mf_ForwardLimit(l));
    EXPECT_TRUE(L::mi_LeverFlags(l) & IO_Lever_C_AtForward);
    EXPECT_FLOAT_EQ(Apply(lever, 0.5f), 0.0f) << "held at the limit";
    Frame();
    // Event type 0 once; the push that applied nothing ends the turn (type 2).
    EXPECT_EQ(Codes(receiver), (std::vector<int32_t>{206, 207}));

    // From 1.57077 this step would end near -1.42923, well past the backward limit.
    Apply(lever, -3.0f);
    EXPECT_FLOAT_EQ(L::mf_Angle(l), 0.0f) << "the backward limit of 0 holds";
    EXPECT_FALSE(L::mi_LeverFlags(l) & IO_Lever_C_AtForward);
    EXPECT_TRUE(L::mi_LeverFlags(l) & IO_Lever_C_AtBackward);
}

// Kind 1 moves in quarter turns although both limits are 0. The push's sign picks the side of the
// stop: three pushes reach -1.5, and the fourth would reach -2.0, so it is cut to about -0.0708.
TEST_F(RotatingLever, aQuarterTurnPushedBackwardStopsAQuarterTurnOn) {
    OBJ_tdst_GameObject *lever = Lever(0.0f, 0.0f, 1);
    AI_tdst_Instance *l = AI_InstanceOf(lever);
    Frame();
    for (int i = 0; i < 3; ++i) Apply(lever, -0.5f);
    EXPECT_NEAR(L::mf_StopAngle(l), -kHalfPi, 1e-6f);
    EXPECT_NEAR(Apply(lever, -0.5f), -0.5f + (2.0f - kHalfPi), 1e-5f);
    EXPECT_NEAR(L::mf_Angle(l), -kHalfPi, 1e-6f);
    int32_t atStop = 0;
    IO_RotatingLever_fn_bIsAtStop(lever, &atStop);
    EXPECT_NE(atStop, 0);
}

TEST_F(RotatingLever, turningStartsOnceAndEndsInTheFirstFrameWithoutAPush) {
    OBJ_tdst_GameObject *lever = Lever(0.0f, 0.0f);
    AI_tdst_Instance *l = AI_InstanceOf(lever);
    // With this field set the start of a turn is notified as well, here as code 239. Levers that
    // leave it unset send only their limit and stop codes.
    L::mi_TurnValuesOn(l) = 1;
    L::mi_DriveByStep(l) = 1;
    Frame();
    for (int i = 0; i < 2; ++i) {
        // A push before every frame keeps the stop watch from ending the turn.
        Apply(lever, 0.1f);
        Frame();
    }
    EXPECT_EQ(Codes(receiver), std::vector<int32_t>{239}) << "one start";
    EXPECT_TRUE(L::mi_LeverFlags(l) & IO_Lever_C_Turning);
    EXPECT_EQ(l->apst_TrackFunction[2], stopWatch);
    // The first frame without a push ends the turn. The second shows that the stop is not sent
    // again.
    Frame();
    Frame();
    EXPECT_EQ(Codes(receiver), std::vector<int32_t>{207}) << "event type 2";
    EXPECT_FALSE(L::mi_LeverFlags(l) & IO_Lever_C_Turning);
    EXPECT_EQ(l->apst_TrackFunction[2], nullptr);
}

TEST_F(RotatingLever, aDrivenLeverTurnsByTheGearedStepAndDrivesNothing) {
    OBJ_tdst_GameObject *third = Lever(0.0f, 0.0f), *driven = Lever(0.0f, 0.0f), *driver = Lever(0.0f, 0.0f);
    L::mo_DriveTargets(AI_InstanceOf(driver), 0) = AIModel_Ref(driven);
    L::mi_DriveByStep(AI_InstanceOf(driver)) = 1;
    L::mf_GearRatio(AI_InstanceOf(driver)) = 2.0f;
    // The driven lever gets a target of its own, so that a step passed along the chain would show
    // up as a turn of the third lever.
    L::mo_DriveTargets(AI_InstanceOf(driven), 0) = AIModel_Ref(third);
    L::mi_DriveByStep(AI_InstanceOf(driven)) = 1;
    Frame();
    EXPECT_EQ(L::mi_DriveTargetCount(AI_InstanceOf(driver)), 1);
    Apply(driver, 0.1f);
    Frame();
    // The driver's step of 0.1 times its gear ratio of 2 gives 0.2.
    EXPECT_FLOAT_EQ(L::mf_Angle(AI_InstanceOf(driven)), 0.2f);
    Frame();
    EXPECT_FLOAT_EQ(L::mf_Angle(AI_InstanceOf(third)), 0.0f) << "a driven lever drives nothing further";
}

TEST_F(RotatingLever, messagesAndAutoLockLockTheLever) {
    // Ten degrees is about 0.1745 radians, so the pushes of -1 and 2 below each run into a limit.
    OBJ_tdst_GameObject *lever = Lever(10.0f, -10.0f);
    AI_tdst_Instance *l = AI_InstanceOf(lever);
    L::mi_AutoLock(l) = 1;
    Frame();
    Apply(lever, -1.0f);
    EXPECT_TRUE(L::mi_LeverFlags(l) & IO_Lever_C_AtBackward);
    EXPECT_FALSE(L::mi_LeverFlags(l) & IO_Lever_C_Locked) << "auto-lock 1 ignores the backward limit";
    Apply(lever, 2.0f);
    EXPECT_TRUE(L::mi_LeverFlags(l) & IO_Lever_C_Locked) << "and locks at the forward one";

    Inject(lever, 110);
    Frame();
    float step = -1.0f;
    IO_RotatingLever_fn_fGetPushStep(lever, &step, hero, 1);
    EXPECT_NE(step, 0.0f) << "unlocked by 110";
    Inject(lever, 111);
    Frame();
    // The step still holds the non-zero value from the call above, so the 0 has to be written by
    // this call.
    IO_RotatingLever_fn_fGetPushStep(lever, &step, hero, 1);
    EXPECT_FLOAT_EQ(step, 0.0f) << "locked by 111";
    int32_t can = 1;
    const MATH_tdst_Vector sight{0.0f, 1.0f, 0.0f};
    IO_RotatingLever_fn_bCanTurn(lever, &can, &sight);
    EXPECT_EQ(can, 0);
}

TEST_F(RotatingLever, flagsAngleAndStopAngleSurviveSaveAndRestore) {
    OBJ_tdst_GameObject *lever = Lever(0.0f, 0.0f, 1), *again = Lever(0.0f, 0.0f, 1);
    // Both levers share one owner key, which lets the second find the state saved by the first.
    L::mi_OwnerKey(AI_InstanceOf(lever)) = L::mi_OwnerKey(AI_InstanceOf(again)) = 77;
    Frame();
    Apply(lever, 0.4f);
    Inject(lever, 7, 1);
    const int32_t saved = L::mi_LeverFlags(AI_InstanceOf(lever));
    // If the saved flags were 0, the last comparison would also hold for a lever that restored
    // nothing.
    ASSERT_NE(saved, 0);
    Frame();
    AI_tdst_Instance *a = AI_InstanceOf(again);
    // The second lever already initialised itself in the first frame, before anything was saved.
    // Putting the init track back in slot 0, with its node, makes it run again and pick up the
    // saved state.
    a->apst_TrackFunction[0] = NativeFunction(IO_RotatingLever_InitTrack);
    a->apst_TrackNode[0] = AI_NativePosition();
    Frame();
    EXPECT_FLOAT_EQ(L::mf_Angle(a), L::mf_Angle(AI_InstanceOf(lever)));
    EXPECT_FLOAT_EQ(L::mf_StopAngle(a), kHalfPi);
    EXPECT_EQ(L::mi_LeverFlags(a), saved);
}

// A lever that does not drive by step sends its position between the limits as a fraction in
// message 213. With equal limits that would divide by zero, so nothing is sent and a trace is
// written instead.
TEST_F(RotatingLever, aLeverWithEqualLimitsDrivesNoFraction) {
    OBJ_tdst_GameObject *target = NativeObject({});
    OBJ_tdst_GameObject *lever = Lever(0.0f, 0.0f);
    L::mo_DriveTargets(AI_InstanceOf(lever), 0) = AIModel_Ref(target);
    Frame();
    const uint32_t traces = AIModel_gul_TraceCount;
    const float applied = Apply(lever, 0.3f);
    EXPECT_TRUE(std::isfinite(applied));
    EXPECT_TRUE(Codes(target, 213).empty()) << "no 0/0 fraction sent";
    EXPECT_GT(AIModel_gul_TraceCount, traces);
}

TEST_F(RotatingLever, takingHoldTellsTheLinkedObjectsAtOnceOrAfterTheNoticeDelayAndOnlyOnce) {
    grabNotice = BindFunction(IO_RotatingLever_C_GrabNoticeKey, IO_RotatingLever_GrabNoticeTrack);
    OBJ_tdst_GameObject *lever = Lever(90.0f, -90.0f);
    AI_tdst_Instance *l = AI_InstanceOf(lever);
    L::mi_GrabNotice(l) = 1;
    Frame();
    // The turning flag is set by hand so that the check below shows taking hold clears it.
    L::mi_LeverFlags(l) |= IO_Lever_C_Turning;
    EXPECT_EQ(Hold(lever), 1);
    EXPECT_EQ(L::mi_LeverFlags(l) & (IO_Lever_C_Held | IO_Lever_C_Turning), IO_Lever_C_Held)
        << "held, and not moved yet";
    EXPECT_EQ(Codes(receiver), std::vector<int32_t>{260}) << "no notice delay: at once";
    EXPECT_EQ(Hold(lever), 0) << "a held lever is not taken again";
    EXPECT_TRUE(Codes(receiver).empty());
    EXPECT_EQ(LetGo(lever), 1);
    EXPECT_EQ(Codes(receiver), std::vector<int32_t>{261}) << "let go without a move";
    EXPECT_EQ(L::mi_LeverFlags(l) & IO_Lever_C_Held, 0);

    L::mf_GrabNoticeDelay(l) = 0.5f;
    EXPECT_EQ(Hold(lever), 1);
    EXPECT_EQ(l->apst_TrackFunction[3], grabNotice);
    Frame();
    EXPECT_TRUE(Codes(receiver).empty()) << "the notice waits its delay";
    // One frame was too short for the delay of 0.5; seven in all are enough.
    for (int i = 0; i < 6; ++i) Frame();
    EXPECT_EQ(Codes(receiver), std::vector<int32_t>{260});
    EXPECT_EQ(l->apst_TrackFunction[3], nullptr);
    LetGo(lever);
    Codes(receiver);

    // No frame runs between the two calls, so the notice is still waiting when the lever is let
    // go. As the grab was never announced, the release is not announced either.
    EXPECT_EQ(Hold(lever), 1);
    EXPECT_EQ(LetGo(lever), 1);
    EXPECT_EQ(l->apst_TrackFunction[3], nullptr) << "a waiting notice is dropped";
    EXPECT_TRUE(Codes(receiver).empty()) << "and nothing is sent in its place";
}

TEST_F(RotatingLever, lettingGoAfterAMoveNotifiesTheStopBeforeTheRelease) {
    OBJ_tdst_GameObject *lever = Lever(90.0f, -90.0f);
    // Built without Lever, because that helper always links a receiver. Letting go has to clear
    // the same flags when there is nobody to tell.
    OBJ_tdst_GameObject *unlinked = ModelObject<SlotsIO_RotatingLever>(0, {IO_RotatingLever_InitTrack});
    L::mi_GrabNotice(AI_InstanceOf(lever)) = L::mi_GrabNotice(AI_InstanceOf(unlinked)) = 1;
    Frame();
    for (OBJ_tdst_GameObject *o : {lever, unlinked}) Hold(o);
    Codes(receiver);
    // No frame follows these pushes, so the stop watch has not ended the turns and LetGo has to do
    // it.
    Apply(lever, 0.2f);
    Apply(unlinked, 0.2f);
    ASSERT_TRUE(L::mi_LeverFlags(AI_InstanceOf(lever)) & IO_Lever_C_Turning);
    EXPECT_EQ(LetGo(lever), 1);
    EXPECT_EQ(Codes(receiver), (std::vector<int32_t>{207, 261})) << "the stop (type 2) then the release";
    EXPECT_EQ(L::mi_LeverFlags(AI_InstanceOf(lever)) & (IO_Lever_C_Held | IO_Lever_C_Turning), 0);
    EXPECT_EQ(LetGo(unlinked), 1);
    EXPECT_EQ(L::mi_LeverFlags(AI_InstanceOf(unlinked)) & (IO_Lever_C_Held | IO_Lever_C_Turning), 0);
}

// Codes 260 and 261 only when the data asks for them; a stop is notified whatever the notice.
TEST_F(RotatingLever, aLinkedLeverWithoutTheGrabNoticeSendsNothingOnGrabOrRelease) {
    grabNotice = BindFunction(IO_RotatingLever_C_GrabNoticeKey, IO_RotatingLever_GrabNoticeTrack);
    const struct {
        float delay;
        bool moved;
        std::vector<int32_t> released;
    } cases[] = {{0.0f, false, {}}, {0.5f, false, {}}, {0.0f, true, {207}}, {0.5f, true, {207}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "delay " << c.delay << (c.moved ? ", moved" : ""));
        // A new lever brings a new receiver, so no codes carry over from the previous case.
        OBJ_tdst_GameObject *lever = Lever(90.0f, -90.0f);
        AI_tdst_Instance *l = AI_InstanceOf(lever);
        L::mf_GrabNoticeDelay(l) = c.delay;
        Frame();
        EXPECT_EQ(Hold(lever), 1);
        EXPECT_EQ(l->apst_TrackFunction[3], nullptr) << "no notice timer";
        // As many frames as the delayed notice needed in the test above, so a notice sent by
        // mistake would have arrived.
        for (int i = 0; i < 7; ++i) Frame();
        EXPECT_TRUE(Codes(receiver).empty()) << "nothing on grab, at once or after the delay";
        if (c.moved) Apply(lever, 0.2f); // still pushed as it is let go
        EXPECT_EQ(LetGo(lever), 1);
        EXPECT_EQ(Codes(receiver), c.released) << "nothing but the stop on release";
        EXPECT_EQ(L::mi_LeverFlags(l) & IO_Lever_C_Held, 0);
    }
}

} // namespace

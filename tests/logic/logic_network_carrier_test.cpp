// The network carrier on the arena's network (nodes 0, 1, 2 along y = 10,
// links 0 -> 1 -> 2): its placement, its notification and save messages,
// its speed phases and turn rate, the travel with its carried objects, and
// the pause at a flagged link.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "NetworkMoverLayout.h"
#include "ai/AIinterp.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIobjmove.h"
#include "base/memory/address32.h"
#include "engine/OBJects/OBJstruct.h"
#include "logic/combat/NetworkMover.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"
#include "support/combat_arena.h"

namespace {

using N = SlotsNetworkMover;

// Bound under the track keys so that a switch of track can be seen in the function slot without
// the real messages or travel code running and changing the state under test.
int CarrierHold() { return AIModel_C_TrackDone; }

// Tests run one carrier function at a time and check which function each track holds afterwards.
// Every key that OnTrack is asked about must be bound in SetUp, since the lookup throws on an
// unknown key.
class NetworkCarrierTracks : public CombatArena {
protected:
    void SetUp() override {
        CombatArena::SetUp();
        MakeNetwork();
        for (uint32_t key : {NetworkCarrier_C_MessagesKey, NetworkCarrier_C_TravelKey, NetworkCarrier_C_BeginTravelKey})
            bound[key] = BindFunction(key, CarrierHold);
        // The clean-up key gets its real function, unlike the three above, because the save test
        // needs the copies to be destroyed.
        BindFunction(NetworkMover_C_CleanUpKey, NetworkMover_CleanUpTrack);
    }
    // A carrier running the track on track 2 (the start on track 0 when none), starting on node 0.
    OBJ_tdst_GameObject *Make(AI_tdpfn_Native track = nullptr) {
        // Without an argument the start function goes on track 0 and track 2 is empty; with one,
        // track 0 is empty and the given function runs on track 2.
        carrier = ModelObject<SlotsNetworkMover>(0, {track ? nullptr : NetworkCarrier_Start, nullptr, track});
        // The origin lies 10 units from node 0, so a start that failed to place the carrier would
        // show in its position.
        Place(carrier, {0.0f, 0.0f, 0.0f});
        N::mo_Network(C()) = int32_t(Ref32::Of(network).ul_Word);
        N::mo_StartNode(C()) = AIModel_Ref(nodes[0]);
        return carrier;
    }
    // Travelling from node 0 toward node 1 at a steady speed, facing it.
    void Travelling(float speed) {
        Make(NetworkCarrier_Travel);
        Place(carrier, VectorOps::PositionOf(nodes[0]));
        const MATH_tdst_Vector sight{1.0f, 0.0f, 0.0f}, up{0.0f, 0.0f, 1.0f};
        AI_EvalFunc_OBJRotationSet_C(carrier, &sight, &up);
        // Current and next node are both node 0, the same state the start function leaves. The
        // first travel frame then has to choose node 1 itself.
        N::mo_CurrentNode(C()) = N::mo_NextNode(C()) = AIModel_Ref(nodes[0]);
        // Equal speed and target mean there is nothing to accelerate toward, and the long phase
        // timer keeps a new phase from being drawn during the test.
        N::mf_Speed(C()) = N::mf_TargetSpeed(C()) = speed;
        N::mf_PhaseTimer(C()) = 1000.0f;
    }
    AI_tdst_Instance *C() const { return Vars(carrier); }
    bool OnTrack(int track, uint32_t key) const { return Vars(carrier)->apst_TrackFunction[track] == bound.at(key); }
    std::map<uint32_t, AI_tdst_Function *> bound;
    OBJ_tdst_GameObject *carrier = nullptr;
};

TEST_F(NetworkCarrierTracks, TheStartPlacesItOnItsStartNodeFacingTheNextAndARestoredCarrierTravels) {
    for (int32_t started : {0, 1}) {
        SCOPED_TRACE(started);
        // The test framework has already run SetUp once, so each case tears that arena down and
        // builds a new one. The last one built is left for the framework's own TearDown.
        TearDown();
        SetUp();
        Make();
        // Written before the first frame, because the start function reads it: 0 leaves the
        // carrier waiting for a notification, and 1 makes it begin travelling again.
        N::mi_Started(C()) = started;
        Frame();
        EXPECT_NEAR(VectorOps::Distance(VectorOps::PositionOf(carrier), VectorOps::PositionOf(nodes[0])), 0.0f, 1e-5f);
        MATH_tdst_Vector sight{};
        AI_EvalFunc_OBJSightGet_C(carrier, &sight);
        EXPECT_NEAR(sight.x, 1.0f, 1e-5f) << "toward node 1";
        EXPECT_EQ(N::mo_CurrentNode(C()), AIModel_Ref(nodes[0]));
        EXPECT_EQ(N::mo_NextNode(C()), AIModel_Ref(nodes[0]));
        EXPECT_TRUE(OnTrack(0, NetworkCarrier_C_MessagesKey));
        EXPECT_EQ(OnTrack(2, NetworkCarrier_C_BeginTravelKey), started == 1);
    }
    TearDown();
    SetUp();
    Make();
    N::mo_StartNode(C()) = 0;
    ResetTraces();
    Frame();
    EXPECT_EQ(Traces("no start node"), 1);
    EXPECT_FALSE(OnTrack(0, NetworkCarrier_C_MessagesKey)) << "nothing else happens";
}

TEST_F(NetworkCarrierTracks, OnlyTheFirstNotificationStartsItAndASaveRequestDestroysTheCopiesAtOnce) {
    Make();
    // The message function replaces the start function before any frame runs, so the test covers
    // message handling alone, with the started word still unset.
    Vars(carrier)->apst_TrackFunction[0] = NativeFunction(NetworkCarrier_Messages);
    Send(carrier, 110, 0);
    Frame();
    EXPECT_EQ(N::mi_Started(C()), 1);
    EXPECT_TRUE(OnTrack(2, NetworkCarrier_C_BeginTravelKey));
    // Puts the travel function on track 2 by hand. A restart would replace it with the
    // begin-travel function, which the next check would detect.
    Vars(carrier)->apst_TrackFunction[2] = bound[NetworkCarrier_C_TravelKey];
    Send(carrier, 110, 0);
    Frame();
    EXPECT_TRUE(OnTrack(2, NetworkCarrier_C_TravelKey)) << "a second notification does not restart the travel";

    // A requested save makes the copies of the templates; the save command destroys them.
    OBJ_tdst_GameObject *templ = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {50.0f, 50.0f, 0.0f});
    // Only entry 2 has a template, and its copy is expected in the carried entry with the same
    // index.
    N::ao_Templates(C(), 2) = AIModel_Ref(templ);
    N::mi_SaveRequested(C()) = 1;
    Frame();
    EXPECT_EQ(N::mi_SaveRequested(C()), 0);
    OBJ_tdst_GameObject *copy = AIModel_ResolveRef(N::mo_Carried(C(), 2));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, templ);
    Send(carrier, 7, 5);
    Frame();
    EXPECT_EQ(N::mo_Carried(C(), 2), 0u) << "destroyed, its word cleared";
}

// The rate is the smaller of the square root of the speed and 1.5. Speed 4 has root 2 and is cut
// to 1.5, while speed 2 keeps about 1.414.
TEST_F(NetworkCarrierTracks, TheTurnRateIsTheSpeedsRootAtMostOneAndAHalf) {
    const struct {
        float speed, rate;
    } cases[] = {{4.0f, 1.5f}, {1.0f, 1.0f}, {2.0f, std::sqrt(2.0f)}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.speed);
        TearDown();
        SetUp();
        Travelling(c.speed);
        Frame();
        EXPECT_FLOAT_EQ(N::mf_TurnRate(C()), c.rate);
        EXPECT_FLOAT_EQ(N::mf_LastSpeed(C()), c.speed);
    }
}

TEST_F(NetworkCarrierTracks, ANewPhaseDrawsItsTargetAndTheSpeedFollowsOnlyAfterItsAccelerationIsDrawn) {
    Travelling(0.0f);
    // Shorter than one 0.1 s step, so the phase runs out in the first frame. The ranges below have
    // equal ends, which makes the random draws exact.
    N::mf_PhaseTimer(C()) = 0.05f;
    N::mi_SpeedingUp(C()) = 0;
    N::mf_FastTimeMin(C()) = N::mf_FastTimeMax(C()) = 30.0f;
    N::mf_FastSpeedMin(C()) = N::mf_FastSpeedMax(C()) = 2.0f;
    N::mf_FastAccelMin(C()) = N::mf_FastAccelMax(C()) = 4.0f;
    Frame();
    EXPECT_EQ(N::mi_SpeedingUp(C()), 1);
    EXPECT_FLOAT_EQ(N::mf_TargetSpeed(C()), 2.0f);
    EXPECT_FLOAT_EQ(N::mf_PhaseTimer(C()), 30.0f);
    EXPECT_FLOAT_EQ(N::mf_Accel(C()), 4.0f) << "drawn";
    EXPECT_FLOAT_EQ(N::mf_Speed(C()), 0.0f) << "no change in the frame it is drawn";
    Frame();
    EXPECT_FLOAT_EQ(N::mf_AccelRamp(C()), 0.4f) << "ramps by dt x acceleration";
    // The ramp of 0.4 is itself multiplied by the 0.1 s step, so the speed rises by 0.04 in this
    // frame and by more in each following one until the ramp is full.
    EXPECT_FLOAT_EQ(N::mf_Speed(C()), 0.04f);
    // Ten accelerating frames suffice: the ramp reaches its limit of 4.0 and the speed, 1.8 after
    // nine, would become 2.2 but is held at 2.0. The rest show that both stay there, well within
    // the 30 s phase.
    for (int i = 0; i < 40; ++i) Frame();
    EXPECT_FLOAT_EQ(N::mf_Speed(C()), 2.0f) << "never past the target";
    EXPECT_FLOAT_EQ(N::mf_AccelRamp(C()), 4.0f);

    N::mf_PhaseTimer(C()) = 0.05f;
    N::mf_SlowTimeMin(C()) = N::mf_SlowTimeMax(C()) = 2.0f;
    N::mf_SlowSpeedMin(C()) = N::mf_SlowSpeedMax(C()) = 0.5f;
    N::mf_SlowAccelMin(C()) = N::mf_SlowAccelMax(C()) = 1.0f;
    Frame();
    EXPECT_EQ(N::mi_SpeedingUp(C()), 0);
    EXPECT_FLOAT_EQ(N::mf_TargetSpeed(C()), 0.5f);
    EXPECT_FLOAT_EQ(N::mf_Accel(C()), 1.0f) << "the slow range: the target is below the speed";
}

TEST_F(NetworkCarrierTracks, ItTravelsWithItsCarriedObjectsAndPausesAfterAFlaggedLink) {
    SetLinkFlags(0, 1);
    Travelling(5.0f);
    OBJ_tdst_GameObject *carried = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0.0f, 12.0f, 0.0f});
    const MATH_tdst_Vector sight{1.0f, 0.0f, 0.0f}, up{0.0f, 0.0f, 1.0f};
    AI_EvalFunc_OBJRotationSet_C(carried, &sight, &up);
    // Using an entry in the middle shows that the empty ones are skipped and do not end the loop.
    N::mo_Carried(C(), 3) = AIModel_Ref(carried); // entries 0-2 and 4 empty
    Frame();
    EXPECT_EQ(N::mo_NextNode(C()), AIModel_Ref(nodes[1]));
    EXPECT_NEAR(VectorOps::PositionOf(carrier).x, 0.5f, 1e-4f) << "5 units a second along its sight";
    EXPECT_NEAR(VectorOps::PositionOf(carried).x, 0.5f, 1e-4f) << "the carried object alike";
    EXPECT_NEAR(VectorOps::PositionOf(carried).y, 12.0f, 1e-4f);
    int frames = 1;
    // The limit of 20 frames makes a carrier that never arrives fail the count below instead of
    // looping forever.
    while (N::mo_CurrentNode(C()) != AIModel_Ref(nodes[1]) && frames < 20) {
        Frame();
        ++frames;
    }
    // At 0.5 units a frame, eight frames, counting the one before the loop, bring it from x = 0 to
    // 4.0. Node 1 is at x = 5, so arrival happens at a distance and not on the node itself.
    EXPECT_EQ(frames, 8) << "within 1.0 of node 1 at x = 4.0";
    EXPECT_FLOAT_EQ(N::mf_WaitDuration(C()), 5.0f) << "the link 0 -> 1 is flagged";
    const float pausedAt = VectorOps::PositionOf(carrier).x;
    // The 5 s pause is 50 frames long. After 45 the carrier must not have moved, and ten more take
    // it past the end, so it must be under way again.
    for (int i = 0; i < 45; ++i) Frame();
    EXPECT_FLOAT_EQ(VectorOps::PositionOf(carrier).x, pausedAt) << "still within the pause";
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_GT(VectorOps::PositionOf(carrier).x, pausedAt) << "on to node 2";
    EXPECT_EQ(N::mo_NextNode(C()), AIModel_Ref(nodes[2]));
}

} // namespace

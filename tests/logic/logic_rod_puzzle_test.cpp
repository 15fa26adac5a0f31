// The rod puzzle in a scene of its own: a carrier with its rider, four arms
// on it lined up with four socket pieces, rods, sockets, targets and the
// notified objects, zone objects whose zone-2 tag tells where a rod hangs,
// two real rotating levers that tell the puzzle of their turns and release,
// and the companion speaking through the real voice manager (bank 130101:
// line n is editor id 5000 + n). The carrier's moves, the hand-overs, the
// lever limits, the saved state and the scripted sequences.
#include <cmath>
#include <vector>

#include "CameraLayout.h"
#include "IO_RotatingLeverLayout.h"
#include "LevelEvent_320031F3Layout.h"
#include "RodPuzzleLayout.h"
#include "VCR_ManagerLayout.h"
#include "VantorLayout.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIsound.h"
#include "logic/objects/RodPuzzle.h"
#include "logic/objects/RotatingLever.h"
#include "logic/objects/SavedState.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"
#include "sound/sound_managers.h"
#include "engine/WORld/WORworld.h"
#include "support/level_object_scene.h"
#include "support/material_rig.h"
#include "support/sound_script_rig.h"
#include "tests/engine/action_kits.h"
#include "tests/engine/collision/col_zone_fixture.h"
#include "support/world_effects.h"

namespace {

using RP = SlotsRodPuzzle;
using R = SlotsIO_RotatingLever;
// Pi / 2 in radians: the turn that lever B gives the carrier, and the travel a lever has in a
// direction that is allowed.
constexpr float kQuarter = 1.5707964f;
// Both are unit vectors in the horizontal plane at right angles to each other, so turning one part
// to kEast while its partner faces kNorth is enough to break their alignment.
const MATH_tdst_Vector kNorth{0.0f, 1.0f, 0.0f}, kEast{1.0f, 0.0f, 0.0f};

// The scene starts in play (state 2) with the four rods in their sockets and the carrier lined up.
// Only the message track runs from the start; track 2 (moves and sequences), track 3 (gestures or
// skip) and track 4 (hints) are filled by the puzzle's own code or by a test. A test usually
// queues a message or turns a lever, runs Frame() or RunMove(), then reads what was spoken and
// sent with Heard() and Got().
class RodPuzzleScene : public LevelObjectScene {
protected:
    void SetUp() override {
        LevelObjectScene::SetUp();
        // The sound rig starts after the base scene is up and stops before it goes down, so
        // TearDown mirrors this order.
        rig.Start();
        const struct {
            uint32_t key;
            AI_tdpfn_Native track;
        } rows[] = {{RodPuzzle_C_MovesKey, RodPuzzle_MovesTrack},
                    {RodPuzzle_C_IntroductionKey, RodPuzzle_IntroductionTrack},
                    {RodPuzzle_C_SolutionKey, RodPuzzle_SolutionTrack},
                    {RodPuzzle_C_SuccessKey, RodPuzzle_SuccessTrack},
                    {RodPuzzle_C_GesturesKey, RodPuzzle_GesturesTrack},
                    {RodPuzzle_C_SkipKey, RodPuzzle_SkipTrack},
                    {RodPuzzle_C_HintKey, RodPuzzle_HintTrack}};
        // The row order is fixed, because tests compare track pointers by index: 0 moves, 1
        // introduction, 2 solution, 3 success, 4 gestures, 5 skip, 6 hints. Add new rows at the
        // end.
        for (const auto &row : rows)
            functions.push_back(BindFunction(row.key, row.track));
        rewind = ModelObject<SlotsVCR_Manager>(AIModel_C_Key_RewindManager);
        // The feedback shakes the camera and pushes a timed event: the scene's camera is a camera here.
        ModelObject<SlotsCamera>(AIModel_C_Key_Camera);
        relay = ModelObject<SlotsLevelEvent_320031F3>(AIModel_C_Key_FeedbackRelay);
        puzzle = ModelObject<RP>(0, {RodPuzzle_MessageTrack});
        p = AI_InstanceOf(puzzle);
        carrier = Thing({35.0f, 44.0f, -60.0f});
        RP::mo_Carrier(p) = AIModel_Ref(carrier);
        rider = Thing({35.0f, 44.0f, -58.0f});
        RP::mo_CarrierRider(p) = AIModel_Ref(rider);
        // Arm i stands at x = 30 + 3i, so the arms are at 30, 33, 36 and 39. Piece, rod and socket
        // share the arm's x and y and differ only in height, which lets a single vertical carrier
        // move line them up or part them.
        for (int i = 0; i < 4; ++i) {
            const MATH_tdst_Vector at{30.0f + 3.0f * float(i), 40.0f, -60.0f};
            arms[i] = Thing(at);
            // Attached after it is placed, the arm follows the carrier; a rod hung on the arm then
            // moves with both.
            AI_EvalFunc_OBJHierarchyAttach_C(arms[i], carrier);
            pieces[i] = Thing({at.x, at.y, at.z - 0.5f}); // lined up: less than 1.0 below
            rods[i] = Thing({at.x, at.y, at.z - 0.25f});
            sockets[i] = Thing({at.x, at.y, -70.0f});
            targets[i] = Thing({at.x + 1.0f, at.y + 20.0f, -40.0f});
            notified[i] = Thing({});
            RP::mo_Arms(p, i) = AIModel_Ref(arms[i]);
            RP::mo_SocketPieces(p, i) = AIModel_Ref(pieces[i]);
            RP::mo_Rods(p, i) = AIModel_Ref(rods[i]);
            RP::mo_Sockets(p, i) = AIModel_Ref(sockets[i]);
            RP::mo_Targets(p, i) = AIModel_Ref(targets[i]);
            RP::mo_Notified(p, i) = AIModel_Ref(notified[i]);
            // The flag and the rod's father have to agree: 1 goes with the socket piece as father,
            // 0 with the arm. Tests that change one change the other as well wherever the father
            // matters.
            RP::mb_InSocket(p, i) = 1;
            AI_EvalFunc_OBJHierarchyAttach_C(rods[i], pieces[i]);
        }
        for (int n = 0; n < 2; ++n) {
            levers[n] = ModelObject<R>(0);
            AI_tdst_Instance *l = AI_InstanceOf(levers[n]);
            R::mi_LinkCount(l) = 1;
            R::mo_Linked(l, 0) = AIModel_Ref(puzzle);
            R::mi_LinkByMessage(l) = 0; // the puzzle's notice
            // With turn values on, a turned lever tells the puzzle which way it went; TurnLever()
            // depends on this.
            R::mi_TurnValuesOn(l) = 1;
        }
        RP::mo_LeverA(p) = AIModel_Ref(levers[0]);
        RP::mo_LeverB(p) = AIModel_Ref(levers[1]);
        speaker = Thing({}, OBJ_C_IdentityFlag_Anims);
        GiveSkeleton(speaker, {1});
        // Fourteen actions give indices 0 to 13, enough for action 13, the highest one the gesture
        // steps play.
        ANI_ObjectAnim(speaker)->pst_ActionKit = RootLineKit({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
        RP::mo_Speaker(p) = AIModel_Ref(speaker);
        RP::mi_SocketValue(p) = 90;
        // State 2 is play. Setting it here spares the tests the init and introduction tracks, so
        // whatever those would have set up has to be set by hand.
        RP::mi_State(p) = 2;
        // Forty lines with editor ids 5000 to 5039; Heard() takes the 5000 off again, so tests
        // compare plain line numbers.
        std::vector<int32_t> lines(40);
        for (size_t i = 0; i < lines.size(); ++i)
            lines[i] = 5000 + int32_t(i);
        CVoiceManager::GetInstance()->AddVoiceList(speaker, RodPuzzle_C_HintBank, int(lines.size()), lines.data(), 1);
    }
    void TearDown() override {
        rig.Stop();
        LevelObjectScene::TearDown();
    }
    // A script object (messages on) at the point facing north.
    OBJ_tdst_GameObject *Thing(const MATH_tdst_Vector &at, uint32_t identity = 0) {
        // Each object faces north, so arms and pieces agree in direction until a test turns one of
        // them.
        OBJ_tdst_GameObject *o = NativeObject({}, nullptr, OBJ_C_IdentityFlag_BaseObject | identity);
        AI_EvalFunc_OBJPosSet_C(o, &at);
        AI_EvalFunc_OBJSightSet_C(o, &kNorth);
        return o;
    }
    // Rod i hangs on arm i, its zone object (a box round the rod, zone 2) tagged.
    OBJ_tdst_GameObject *OnCarrier(int i, int32_t tag) {
        // Keeps the flag, the father and the rod count in step, as a finished hand-over would. The
        // count goes up on each call, even for a rod already on the carrier, so repeated calls
        // need the count reset.
        RP::mb_InSocket(p, i) = 0;
        AI_EvalFunc_OBJHierarchyAttach_C(rods[i], arms[i]);
        OBJ_tdst_GameObject *zone = NativeObject({}, nullptr, OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ZoneSetB);
        // The zone object gets the rod's present place and is not attached to it. After a carrier
        // move it would be left behind and no longer hold the rod.
        const MATH_tdst_Vector at = VectorOps::PositionOf(rods[i]);
        AI_EvalFunc_OBJPosSet_C(zone, &at);
        // The first two entries fill indices 0 and 1, so that the box, half a unit each way,
        // becomes index 2, the zone whose tag is set below.
        ZoneFixture::GiveZones(zone, {{2, {0.0f, 0.0f, 0.0f, 0.1f}},
                                      {2, {0.0f, 0.0f, 0.0f, 0.1f}},
                                      {1, {0.5f, 0.5f, 0.5f, -0.5f, -0.5f, -0.5f}}});
        ZoneFixture::MakeOwn(zone, 2);
        AI_EvalFunc_COLZoneTagSet_C(zone, 2, tag);
        ++RP::mi_RodsOnCarrier(p);
        return zone;
    }
    // A message to the puzzle from the sender: id, +40.
    void From(OBJ_tdst_GameObject *sender, int32_t id, int32_t code = 0) {
        AI_tdst_Message m{};
        m.i_Id = id;
        m.i_Int1 = code;
        m.st_Sender.ul_Word = AIModel_Ref(sender);
        AI_EvalFunc_MSGSend_C(puzzle, &m);
    }
    // The hero turns lever n a step (forward: 239, else 240) and lets it go.
    void TurnLever(int n, bool forward, bool letGo = true) {
        // The Frame() between turning and letting go gives the puzzle time to start its move. That
        // frame is also the move's first, so a count from RunMove() is one short of the full
        // length.
        float applied = 0.0f;
        IO_RotatingLever_fn_ApplyRotation(levers[n], &applied, forward ? 0.1f : -0.1f, 1);
        Frame();
        if (letGo) {
            int32_t done = 0;
            IO_RotatingLever_fn_LetGo(levers[n], &done);
        }
    }
    // Frames until track 2 is empty; the frames run.
    int RunMove(int most = 200) {
        // The cap turns a move that never ends into a failed expectation instead of a hanging
        // test; in that case the result equals the cap.
        int frames = 0;
        while (p->apst_TrackFunction[2] && frames < most) {
            Frame();
            ++frames;
        }
        return frames;
    }
    // The lines queued since the last call, then the voices made idle.
    std::vector<int32_t> Heard() {
        // The ring holds the history entries first and the queued ones after them, so reading
        // starts at HistoryCount() and wraps at C_RingSize. The skip at the end idles the voices,
        // so the next call reports only newer lines, and a test that needs quiet can call this to
        // get it.
        CVoiceManager *voices = CVoiceManager::GetInstance();
        std::vector<int32_t> heard;
        for (int k = voices->HistoryCount(); k < voices->HistoryCount() + voices->QueuedCount(); ++k)
            heard.push_back(voices->Entry((voices->First() + k) % CVoiceManager::C_RingSize).i_Event - 5000);
        voices->Skip(1);
        return heard;
    }
    // The ids (and +40) the object got from the puzzle, oldest first, taken out.
    std::vector<std::pair<int32_t, int32_t>> Got(OBJ_tdst_GameObject *object) {
        // Messages come out newest first, so each is inserted at the front to give the order of
        // sending. The loop empties the whole queue: messages from other senders are dropped
        // without being reported.
        std::vector<std::pair<int32_t, int32_t>> got;
        while (AI_EvalFunc_MSGCount_C(object) > 0) {
            const AI_tdst_Message m = *AI_EvalFunc_MSGGetLast_C(object);
            if (m.st_Sender.ul_Word == AIModel_Ref(puzzle))
                got.insert(got.begin(), {m.i_Id, m.i_Int1});
        }
        return got;
    }
    // The lever's limits relative to its angle: +-quarter allowed, 0 locked that way.
    std::pair<float, float> Limits(int n) {
        // Both values are distances from the present angle, so they do not depend on how far
        // earlier turns have moved the lever.
        AI_tdst_Instance *l = AI_InstanceOf(levers[n]);
        return {R::mf_ForwardLimit(l) - R::mf_Angle(l), R::mf_Angle(l) - R::mf_BackwardLimit(l)};
    }
    // The lever rule as the puzzle's tracks run it, in the world's pass.
    void UpdateLevers() {
        // The rule looks for the zones round the rods, so it needs a current world. Outside
        // Frame() that has to be set by hand, and the old value is put back so later code finds
        // what it had.
        WOR_tdst_World *was = WOR_gpst_CurrentWorld;
        WOR_gpst_CurrentWorld = World;
        RodPuzzle_fn_UpdateLevers(puzzle);
        WOR_gpst_CurrentWorld = was;
    }
    // Tells the lock flag apart from the limits: a lever can be unlocked and still have no travel
    // either way, as lever B at level 5.
    bool Locked(int n) { return (R::mi_LeverFlags(AI_InstanceOf(levers[n])) & IO_Lever_C_Locked) != 0; }
    static float Z(OBJ_tdst_GameObject *o) { return VectorOps::PositionOf(o).z; }

    SoundScriptRig rig;
    std::vector<AI_tdst_Function *> functions;
    // The rewind budget drained: the rewind manager's lock-out.
    float Drained() { return SlotsVCR_Manager::mf_LockOutTime(AI_InstanceOf(rewind)); }

    OBJ_tdst_GameObject *rewind = nullptr, *relay = nullptr, *puzzle = nullptr, *carrier = nullptr, *rider = nullptr, *speaker = nullptr;
    OBJ_tdst_GameObject *arms[4] = {}, *pieces[4] = {}, *rods[4] = {}, *sockets[4] = {}, *targets[4] = {},
                        *notified[4] = {}, *levers[2] = {};
    AI_tdst_Instance *p = nullptr;
};

// One level is 5 units. Level 4 is no stopping place: a raise from 3 covers 10 units to 5, and the
// lowering from 5 goes back the same 10. The last part lowers from 3 to 2 to show the plain single
// step.
TEST_F(RodPuzzleScene, fromLevel3OneRaiseReachesLevel5AndOneLowerReturnsToLevel3) {
    RP::mi_Level(p) = 3;
    const float z0 = Z(carrier), rider0 = Z(rider);
    TurnLever(0, true);
    EXPECT_EQ(RP::mi_Step(p), 0) << "lever A forward raises";
    EXPECT_EQ(RP::mb_CarrierMoving(p), 1);
    EXPECT_EQ(RP::mb_LeverTurned(p), 0) << "the let-go cleared it";
    // The lever was already let go, so the locks seen here belong to the running move and not to
    // the turn.
    EXPECT_TRUE(Locked(0) && Locked(1)) << "locked while the carrier moves";
    EXPECT_EQ(SlotsLevelEvent_320031F3::mi_QueueCount(AI_InstanceOf(relay)), 1) << "the feedback's timed event";
    // 10 units at 2.5 / (pi/2) x 2.0 a second, 0.1 s a frame: 32 frames, the turn's among them.
    const int frames = RunMove();
    // The speed is about 3.183 units a second, or 0.318 a frame; 10 / 0.318 is about 31.4, which
    // rounds up to 32. TurnLever() ran the first of them.
    EXPECT_EQ(frames + 1, 32);
    EXPECT_EQ(RP::mi_Level(p), 5);
    // 32 full frames would cover about 10.19 units, so the exact 10 shows that the last step is
    // cut to what is left.
    EXPECT_NEAR(Z(carrier), z0 + 10.0f, 1e-3f);
    EXPECT_NEAR(Z(rider), rider0 + 10.0f, 1e-3f);
    EXPECT_NEAR(Z(arms[2]), -50.0f, 1e-3f) << "the arms ride on the carrier";
    EXPECT_EQ(RP::mb_CarrierMoving(p), 0);
    EXPECT_FLOAT_EQ(RP::mf_Distance(p), 0.0f);
    EXPECT_FALSE(Locked(0) || Locked(1)) << "unlocked at the end";
    EXPECT_FLOAT_EQ(Limits(1).first, 0.0f) << "at level 5 with rods in their sockets lever B is locked";
    EXPECT_FLOAT_EQ(Limits(1).second, 0.0f);
    EXPECT_FLOAT_EQ(Limits(0).first, 0.0f) << "and lever A may only go back";
    EXPECT_NEAR(Limits(0).second, kQuarter, 1e-4f);

    TurnLever(0, false);
    EXPECT_EQ(RP::mi_Step(p), 1);
    RunMove();
    EXPECT_EQ(RP::mi_Level(p), 3);
    EXPECT_NEAR(Z(carrier), z0, 1e-3f);

    TurnLever(0, false);
    RunMove();
    EXPECT_EQ(RP::mi_Level(p), 2) << "other steps go by one level";
    EXPECT_NEAR(Z(carrier), z0 - 5.0f, 1e-3f);
}

// The second pass starts from where the first one ended, so the sight is read again before each
// turn and only the difference is compared.
TEST_F(RodPuzzleScene, leverBTurnsTheCarrierAQuarterTurnTheWayOfItsTurn) {
    RP::mi_Level(p) = 2;
    for (const bool forward : {true, false}) {
        SCOPED_TRACE(forward);
        MATH_tdst_Vector before{}, after{};
        AI_EvalFunc_OBJSightGet_C(carrier, &before);
        TurnLever(1, forward);
        EXPECT_EQ(RP::mi_Step(p), forward ? 3 : 2);
        RunMove();
        AI_EvalFunc_OBJSightGet_C(carrier, &after);
        // Cross product over dot product gives the signed angle about the vertical. For the
        // forward turn from north (0, 1) to east (1, 0) the cross is -1 and the dot 0, so the
        // result is -pi / 2; a turn the other way comes out positive.
        const float turned = std::atan2(before.x * after.y - before.y * after.x, before.x * after.x + before.y * after.y);
        EXPECT_NEAR(turned, forward ? -kQuarter : kQuarter, 1e-3f);
        EXPECT_EQ(RP::mi_Level(p), 2);
        EXPECT_FLOAT_EQ(RP::mf_Angle(p), 0.0f);
    }
}

TEST_F(RodPuzzleScene, anUnalignedSocketSpeaksLine25OnlyForARodOnTheCarrierInQuietAndStartsNoMove) {
    const struct {
        bool onCarrier, busy;
        std::vector<int32_t> heard;
    } cases[] = {{true, false, {25}}, {false, false, {}}, {true, true, {0}}};
    // Piece 1 now faces east while arm 1 still faces north. Their distance is unchanged, so the
    // direction alone makes them unaligned.
    AI_EvalFunc_OBJSightSet_C(pieces[1], &kEast);
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.onCarrier << c.busy);
        RP::mb_InSocket(p, 1) = c.onCarrier ? 0 : 1;
        // Cleared in each case, so the 1 expected below was set by this message and not left from
        // the case before.
        RP::mb_ReleaseOwed(p) = 0;
        if (c.busy)
            AI_EvalFunc_SNDPlayVoice_C(speaker, RodPuzzle_C_HintBank, 0, 2, 0.0f);
        // The pair 2 and 206 sent by a socket is the request to move its rod; the index of the
        // sender among the sockets selects the rod.
        From(sockets[1], 2, 206);
        Frame();
        EXPECT_EQ(Heard(), c.heard);
        EXPECT_EQ(p->apst_TrackFunction[2], nullptr) << "no move";
        EXPECT_EQ(RP::mb_ReleaseOwed(p), 1);
        EXPECT_TRUE(Got(notified[1]).empty());
    }
}

TEST_F(RodPuzzleScene, aReleaseDuringAHandOverIsAnsweredAtItsEndAndOneDuringACarrierMoveIsDropped) {
    // The rod has to be on the carrier for the request to put it into its socket; with the flag at
    // 1 the same message would take it onto the arm.
    OnCarrier(1, 15);
    RP::mi_Level(p) = 2;
    const MATH_tdst_Vector piece0 = VectorOps::PositionOf(pieces[1]);
    From(sockets[1], 2, 206);
    Frame();
    EXPECT_EQ(RP::mi_Step(p), 4) << "put the rod into its socket";
    EXPECT_EQ(RP::mi_CurrentRod(p), 1);
    EXPECT_TRUE(Locked(0) && Locked(1));
    // The 250 comes while track 2 is still handing the rod over. It is only noted in the flag, and
    // the 207 that answers it is sent when the move ends.
    From(sockets[1], 2, 250);
    Frame();
    EXPECT_EQ(RP::mb_ReleaseArrived(p), 1);
    EXPECT_TRUE(Got(sockets[1]).empty()) << "not answered during the hand-over";
    RunMove();
    using Msg = std::vector<std::pair<int32_t, int32_t>>;
    EXPECT_EQ(Got(sockets[1]), (Msg{{207, 0}})) << "answered at the end";
    // The notified object gets 110 when the hand-over begins and 111 when it is done.
    EXPECT_EQ(Got(notified[1]), (Msg{{110, 0}, {111, 0}}));
    EXPECT_EQ(RP::mb_ReleaseArrived(p), 0);
    EXPECT_EQ(RP::mb_ReleaseOwed(p), 0);
    EXPECT_EQ(RP::mb_InSocket(p, 1), 1);
    EXPECT_EQ(RP::mi_RodsOnCarrier(p), 0);
    EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(rods[1]), pieces[1]);
    // The arm takes part in the hand-over, so its father is checked to make sure it ends up on the
    // carrier again.
    EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(arms[1]), carrier);
    EXPECT_NEAR(VectorOps::Distance(VectorOps::PositionOf(pieces[1]), piece0), 0.0f, 1e-3f) << "dipped and risen again";
    EXPECT_FALSE(Locked(0) || Locked(1));

    // A carrier move: the release is dropped.
    TurnLever(0, true);
    // Letting go of the lever does not end the move, so this release arrives while the carrier
    // travels and leaves no flag behind to be answered later.
    From(sockets[1], 2, 250);
    Frame();
    EXPECT_EQ(RP::mb_ReleaseArrived(p), 0);
    RunMove();
}

// The same request from a socket works both ways: it takes the rod when its flag is 1 and puts it
// back when 0. The test uses this to go through take 0, take 2, put 2 back, put 0 back and take 0
// again.
TEST_F(RodPuzzleScene, takingARodSaysItsHintOnceAndLine28OnceInThePlay) {
    RP::mi_Level(p) = 0;
    // Rod 0 with none on the carrier: line 22 the first time, then line 28.
    From(sockets[0], 2, 206);
    Frame();
    EXPECT_EQ(RP::mi_Step(p), 5) << "take it onto the arm";
    EXPECT_EQ(Heard(), (std::vector<int32_t>{22, 28}));
    RunMove();
    EXPECT_EQ(RP::mi_RodsOnCarrier(p), 1);
    EXPECT_EQ(RP::mb_InSocket(p, 0), 0);
    EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(rods[0]), arms[0]);
    // Rod 2 with one on the carrier: line 26; rod 1 fits its number 1? no: rod 0's line is for one.
    RP::mb_ReleaseOwed(p) = RP::mb_ReleaseArrived(p) = 0;
    From(sockets[2], 2, 206);
    Frame();
    EXPECT_EQ(Heard(), (std::vector<int32_t>{26}));
    RunMove();
    From(sockets[2], 2, 206);
    Frame();
    RunMove();
    // The result is dropped on purpose, so that nothing said while rod 2 went back reaches the
    // last check.
    Heard();
    // Back in: rod 2 taken again with one on the carrier, then rod 0 put back and taken with none there.
    From(sockets[0], 2, 206);
    Frame();
    RunMove();
    From(sockets[0], 2, 206);
    Frame();
    EXPECT_EQ(Heard(), (std::vector<int32_t>{})) << "line 22 and line 28 only once";
    RunMove();
}

// The raise takes the carrier from level 2 to 3 and the lowering brings it back. Arm and piece are
// 0.5 apart at level 2 and 5.5 at level 3, so they line up only after the return.
TEST_F(RodPuzzleScene, theFirstLeverTurnsRemarkIsSaidOnce) {
    RP::mi_Level(p) = 2;
    TurnLever(0, true);
    EXPECT_EQ(Heard(), (std::vector<int32_t>{5}));
    RunMove();
    TurnLever(0, false);
    EXPECT_EQ(Heard(), (std::vector<int32_t>{}));
    RunMove();
    using Msg = std::vector<std::pair<int32_t, int32_t>>;
    EXPECT_EQ(Got(sockets[0]), (Msg{{111, 0}, {111, 0}, {110, 0}}))
        << "stopped at each turn, started once lined up again at level 2";
    // The other three pieces are level with their arms too, yet their sockets get no 110 here: the
    // start goes to socket 0 alone.
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(Got(sockets[i]), (Msg{{111, 0}, {111, 0}})) << i;
    }
}

// A tag is a mask of allowed turns: 2 is lever A forward, 1 lever A back, 4 lever B forward, 8
// lever B back. The tags of the rods on the carrier are combined by AND, so for 7 and 13 the
// result is 5, which leaves A back and B forward. With no rod on the carrier nothing is masked
// out, and at level 0 lever A loses its way back whatever the tags say.
TEST_F(RodPuzzleScene, theRodsTagsSetTheLeverLimitsBelowLevel5) {
    const float q = kQuarter;
    const struct {
        int32_t level;
        std::vector<int32_t> tags; // rods 0.. on the carrier
        float a[2], b[2];
    } cases[] = {
        {2, {3}, {q, q}, {0, 0}},      {2, {1}, {0, q}, {0, 0}},   {2, {2}, {q, 0}, {0, 0}},
        {2, {0}, {0, 0}, {0, 0}},      {2, {12}, {0, 0}, {q, q}},  {2, {4}, {0, 0}, {q, 0}},
        {2, {8}, {0, 0}, {0, q}},      {2, {7, 13}, {0, q}, {q, 0}}, {0, {}, {q, 0}, {q, q}},
        {2, {}, {q, q}, {q, q}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " tags " << c.tags.size());
        std::vector<OBJ_tdst_GameObject *> zones;
        // Each case starts with all rods in their sockets, in flag and in father, and with a count
        // of zero, because OnCarrier() counts up from what it finds.
        for (int i = 0; i < 4; ++i) {
            RP::mb_InSocket(p, i) = 1;
            AI_EvalFunc_OBJHierarchyAttach_C(rods[i], pieces[i]);
        }
        RP::mi_RodsOnCarrier(p) = 0;
        for (size_t i = 0; i < c.tags.size(); ++i)
            zones.push_back(OnCarrier(int(i), c.tags[i]));
        RP::mi_Level(p) = c.level;
        Frame(); // the zones join the frame's active objects
        UpdateLevers();
        EXPECT_NEAR(Limits(0).first, c.a[0], 1e-4f);
        EXPECT_NEAR(Limits(0).second, c.a[1], 1e-4f);
        EXPECT_NEAR(Limits(1).first, c.b[0], 1e-4f);
        EXPECT_NEAR(Limits(1).second, c.b[1], 1e-4f);
        // kEast serves as a place here, the point (1, 0, 0), far from the rods near x = 30. A zone
        // left in place would still hold its rod in the next case and add its old tag.
        for (OBJ_tdst_GameObject *zone : zones)
            AI_EvalFunc_OBJPosSet_C(zone, &kEast); // out of the way
    }
}

TEST_F(RodPuzzleScene, aRodNoZoneHoldsIsTracedAndAddsNothingToTheMask) {
    OnCarrier(0, 2);
    // Done by hand and not with OnCarrier(), which would also create the zone that this test needs
    // to be absent.
    RP::mb_InSocket(p, 3) = 0; // on the carrier, no zone round it
    AI_EvalFunc_OBJHierarchyAttach_C(rods[3], arms[3]);
    RP::mi_Level(p) = 2;
    Frame();
    UpdateLevers();
    EXPECT_STREQ(AIModel_LastTrace(), "RodPuzzle : no collision zone holds rod 3, load the rod's collision zone");
    EXPECT_NEAR(Limits(0).first, kQuarter, 1e-4f) << "rod 0's tag 2 alone decides";
    EXPECT_NEAR(Limits(0).second, 0.0f, 1e-4f);
}

// Solving needs both conditions at level 5. The two cases that lack one come first and must leave
// state 2; the solving case is last because it changes the state and starts the solution.
TEST_F(RodPuzzleScene, atLevel5AllRodsOnAndArm0OverTarget0ThePuzzleIsSolved) {
    // Tag 15 allows every turn, so the zero limits checked below come from level 5 and from the
    // solving, not from the rods' zones.
    for (int i = 0; i < 4; ++i)
        OnCarrier(i, 15);
    OBJ_tdst_GameObject *solution = Thing({});
    RP::mo_SolutionObject(p) = AIModel_Ref(solution);
    RP::mi_Level(p) = 5;
    const struct {
        bool aligned, allOn, solved;
    } cases[] = {{false, true, false}, {true, false, false}, {true, true, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.aligned << c.allOn);
        // One rod back in its socket is enough to hold the solution off, even with arm 0 over its
        // target.
        RP::mb_InSocket(p, 2) = c.allOn ? 0 : 1;
        MATH_tdst_Vector at = VectorOps::PositionOf(arms[0]);
        // A height difference of 0.5 counts as over the target and 3.0 does not. The place is
        // taken from the arm each time, so x and y match exactly and height alone decides.
        at.z += c.aligned ? 0.5f : 3.0f;
        AI_EvalFunc_OBJPosSet_C(targets[0], &at);
        UpdateLevers();
        EXPECT_EQ(RP::mi_State(p), c.solved ? 3 : 2);
        EXPECT_FLOAT_EQ(Limits(1).first, 0.0f);
        EXPECT_FLOAT_EQ(Limits(1).second, 0.0f);
        EXPECT_FLOAT_EQ(Limits(0).first, 0.0f);
        // Before the solution lever A keeps its way back, so the player can leave level 5. Once
        // solved that is closed too, and both levers are locked.
        EXPECT_NEAR(Limits(0).second, c.solved ? 0.0f : kQuarter, 1e-4f);
        EXPECT_EQ(Locked(0) && Locked(1), c.solved);
    }
    EXPECT_EQ(RP::mi_Step(p), 30);
    EXPECT_EQ(p->apst_TrackFunction[2], functions[2]) << "the solution runs";
    EXPECT_EQ(Got(solution), (std::vector<std::pair<int32_t, int32_t>>{{110, 0}}));
    EXPECT_EQ(Heard(), (std::vector<int32_t>{11}));
    EXPECT_EQ(RP::mi_GestureStep(p), 5);
}

// The handler is called directly, without a frame, so all that is checked here is the effect of
// this one call and no track has had a chance to add to it.
TEST_F(RodPuzzleScene, aLeverLetGoLocksTheLeversDuringACarrierMoveAndOtherwiseLightsTheLinedUpSocket) {
    OBJ_tdst_GameObject *second = Thing({});
    RP::mo_AlignNotified(p, 0) = AIModel_Ref(second);
    RP::mi_Level(p) = 2;
    for (int32_t moving : {1, 0}) {
        SCOPED_TRACE(moving);
        RP::mb_CarrierMoving(p) = moving;
        RP::mb_LeverTurned(p) = 1;
        // Both levers are unlocked first, so a lock seen afterwards was set by the handler and not
        // left by the previous pass.
        IO_RotatingLever_fn_SetLocked(levers[0], 0);
        IO_RotatingLever_fn_SetLocked(levers[1], 0);
        RodPuzzle_fn_OnLeverChanged(puzzle, levers[0]);
        EXPECT_EQ(RP::mb_LeverTurned(p), 0);
        EXPECT_EQ(Locked(0) && Locked(1), moving == 1);
        EXPECT_EQ(Got(sockets[0]).size(), moving ? 0u : 1u) << "socket 0 is lined up and started";
        EXPECT_EQ(Got(second).size(), moving ? 0u : 1u) << "rod 0 in its socket: the second object too";
        EXPECT_EQ(SlotsVantor::mb_ControlsEnabled(Vars()), moving ? 1 : 0);
    }
}

TEST_F(RodPuzzleScene, theStateIsSavedAndRestoredByKeyAndADamagedStateIsRefused) {
    // The owner key is the key of the saved record: it has to be the same for saving and loading,
    // and -1 means none is set.
    RP::mi_OwnerKey(p) = 77;
    RP::mi_State(p) = 2;
    // The save happens in answer to this message, so the round trip covers the message path as
    // well as the saving itself.
    From(sockets[0], 7, 1);
    Frame();
    // Overwritten so that the 2 read back can only have come from the record.
    RP::mi_State(p) = 0;
    RodPuzzle_fn_LoadState(puzzle);
    EXPECT_EQ(RP::mi_State(p), 2) << "round trip";

    {
        ContextScope scope(puzzle);
        // Writes 9 straight into the record under the puzzle's key, past the puzzle's own save, to
        // get a value outside its states.
        IO_SaveState(77, "", 9);
    }
    // A value different from both the good record (2) and the bad one (9) shows that a refused
    // load leaves the state as it was.
    RP::mi_State(p) = 1;
    RodPuzzle_fn_LoadState(puzzle);
    EXPECT_EQ(RP::mi_State(p), 1) << "a state outside 0-5 is refused";
    EXPECT_STREQ(AIModel_LastTrace(), "RodPuzzle : the saved state is not a rod puzzle's, the puzzle starts from its beginning");

    // Without a key both calls only trace. The state is still 1 afterwards, so the failed load has
    // not reset it either.
    RP::mi_OwnerKey(p) = -1;
    RodPuzzle_fn_SaveState(puzzle);
    EXPECT_STREQ(AIModel_LastTrace(), "RodPuzzle : the owner key is not set, the puzzle state cannot be saved");
    RodPuzzle_fn_LoadState(puzzle);
    EXPECT_STREQ(AIModel_LastTrace(), "RodPuzzle : the owner key is not set, the puzzle state cannot be loaded");
    EXPECT_EQ(RP::mi_State(p), 1);
}

// State 4 was saved before the final scene was built, so the success show runs from its start and
// drains the rewind budget. State 5 was saved after it, so the scene is built at once, beams
// included, and nothing is drained.
TEST_F(RodPuzzleScene, theInitRestoresASolvedPuzzleIntoTheSuccessShowOrTheFinishedScene) {
    OBJ_tdst_GameObject *door = Thing({}), *marker = Thing({});
    RP::mo_Door(p) = AIModel_Ref(door);
    RP::mo_Marker(p) = AIModel_Ref(marker);
    RP::mi_OwnerKey(p) = 78;
    for (int32_t state : {4, 5}) {
        SCOPED_TRACE(state);
        RP::mi_State(p) = state;
        RodPuzzle_fn_SaveState(puzzle);
        // State and step are cleared after saving, so what is found after the init comes from the
        // record.
        RP::mi_State(p) = 0;
        RP::mi_Step(p) = 0;
        // Zeroed in each round; otherwise the 1.0 drained in the state 4 round would still be
        // there when state 5 expects 0.
        SlotsVCR_Manager::mf_LockOutTime(AI_InstanceOf(rewind)) = 0.0f;
        // Each beam created takes the next high key, so the difference in the counter after the
        // init is the number of beams.
        const int32_t firstKey = Effect_guw_NextHighKey;
        {
            ContextScope scope(puzzle); // a reload starts the puzzle's script again: its init restores
            RodPuzzle_InitTrack();
        }
        EXPECT_EQ(RP::mi_State(p), state);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(rods[i]), targets[i]) << "the solved layout, rod " << i;
        // The init uses its own layout here: in SetUp target 0 stands at x = 31, which could not
        // give 46.8571. Only the height is compared with the target's.
        EXPECT_NEAR(VectorOps::PositionOf(rods[0]).x, 46.8571f, 1e-3f);
        EXPECT_NEAR(VectorOps::PositionOf(rods[3]).y, 55.8905f, 1e-3f);
        EXPECT_NEAR(Z(rods[2]), Z(targets[2]), 1e-3f);
        const int32_t beams = Effect_guw_NextHighKey - firstKey;
        if (state == 4) {
            EXPECT_EQ(RP::mi_Step(p), 40);
            EXPECT_EQ(p->apst_TrackFunction[2], functions[3]) << "the success show";
            EXPECT_EQ(beams, 0);
            EXPECT_EQ(RP::mb_SceneBuilt(p), 0);
            EXPECT_FLOAT_EQ(Drained(), 1.0f) << "1.0 drained from the rewind budget";
        } else {
            EXPECT_EQ(RP::mi_Step(p), 51);
            EXPECT_EQ(RP::mb_SceneBuilt(p), 1);
            EXPECT_EQ(beams, 12) << "the finished beams";
            EXPECT_FLOAT_EQ(Drained(), 0.0f);
            EXPECT_EQ(Got(door), (std::vector<std::pair<int32_t, int32_t>>{{2, 207}}));
        }
        AI_EvalFunc_OBJSightSet_C(rods[0], &kNorth);
    }
}

// The skip works over two frames: in the first it puts carrier, hero and rods in place and removes
// itself from track 3, in the second the introduction sees this and enters play.
TEST_F(RodPuzzleScene, aSkipInTheIntroductionEntersPlayAtLevel0WithEveryRodInItsSocket) {
    RP::mi_State(p) = 1;
    RP::mi_Step(p) = 102;
    // Set by hand because the init track, which notes the carrier's sight, does not run in this
    // test.
    RP::mv_CarrierSight(p) = kNorth;
    p->apst_TrackFunction[2] = functions[1];
    p->apst_TrackFunction[3] = functions[5];
    // This field is the word 449 named below; the skip track stays in place and does nothing while
    // it is 0.
    SlotsVantor::mb_ControlsEnabled(Vars()) = 0;
    Frame();
    EXPECT_EQ(RP::mi_Step(p), 102) << "no skip while word 449 is 0";
    EXPECT_NE(p->apst_TrackFunction[3], nullptr);
    SlotsVantor::mb_ControlsEnabled(Vars()) = 1;
    Frame();
    EXPECT_EQ(p->apst_TrackFunction[3], nullptr) << "the skip clears itself";
    EXPECT_NEAR(Z(carrier), -86.6422f, 1e-3f);
    EXPECT_NEAR(Z(hero), -64.3993f, 1e-3f);
    EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(rods[1]), pieces[1]);
    // Play is entered only in this second frame, and the gestures then take the place on track 3
    // that the skip has left free.
    Frame();
    EXPECT_EQ(RP::mi_State(p), 2);
    EXPECT_FLOAT_EQ(Drained(), 1.0f);
    EXPECT_EQ(RP::mi_Level(p), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(RP::mb_InSocket(p, i), 1) << i;
    EXPECT_EQ(p->apst_TrackFunction[2], nullptr);
    EXPECT_EQ(p->apst_TrackFunction[3], functions[4]) << "the gestures";
    EXPECT_FALSE(Locked(0) || Locked(1));
    // The same limits as for level 0 with no rod on the carrier: up is open, further down is not.
    EXPECT_NEAR(Limits(0).first, kQuarter, 1e-4f) << "lever A forward only";
    EXPECT_FLOAT_EQ(Limits(0).second, 0.0f);
}

TEST_F(RodPuzzleScene, aSkipInTheSuccessShowBuildsTheFinishedSceneAndStateFiveFollowsAfterTheFinalDelay) {
    OBJ_tdst_GameObject *exits[2] = {Thing({}), Thing({})};
    RP::mo_Exits(p, 0) = AIModel_Ref(exits[0]);
    RP::mo_Exits(p, 1) = AIModel_Ref(exits[1]);
    RP::mf_FinalDelay(p) = 3.0f;
    RP::mi_State(p) = 4;
    RP::mi_Step(p) = 43;
    p->apst_TrackFunction[2] = functions[3];
    p->apst_TrackFunction[3] = functions[5];
    SlotsVantor::mb_ControlsEnabled(Vars()) = 1;
    // The clock is set to 2.0 with a final delay of 3.0, and state 5 is expected just after the
    // clock passes 3.0 and not 5.0: the delay is not counted from the moment of the skip.
    GameTime = 2.0f;
    Frame();
    EXPECT_EQ(RP::mb_SceneBuilt(p), 1);
    EXPECT_EQ(RP::mi_Step(p), 51);
    EXPECT_EQ(RP::mi_State(p), 4) << "not before the final delay";
    while (GameTime <= 3.0f)
        Frame();
    // One more frame after the loop: the step sees a time past the delay only on its next run.
    Frame();
    EXPECT_EQ(RP::mi_State(p), 5);
    EXPECT_EQ(Got(exits[0]).size(), 1u);
    EXPECT_EQ(Got(exits[1]).size(), 1u);
    EXPECT_EQ(p->apst_TrackFunction[2], nullptr);
}

// At 0.1 s a frame the interval of 0.5 s is 5 frames, so each rod should start about 5 frames
// after the one before it.
TEST_F(RodPuzzleScene, theSolutionRaisesTheRodsOneIntervalApartThenStartsTheDoor) {
    OBJ_tdst_GameObject *door = Thing({});
    RP::mo_Door(p) = AIModel_Ref(door);
    RP::mi_State(p) = 3;
    RP::mi_Step(p) = 30;
    RP::mf_StepTime(p) = GameTime;
    RP::mf_SolutionDelay(p) = 0.25f;
    RP::mf_RiseInterval(p) = 0.5f;
    p->apst_TrackFunction[2] = functions[2];
    MATH_tdst_Vector start[4];
    // -1 marks a rod that has not moved yet, so only its first moving frame is noted.
    int began[4] = {-1, -1, -1, -1};
    for (int i = 0; i < 4; ++i)
        start[i] = VectorOps::PositionOf(rods[i]);
    int frame = 0;
    // Step 33 is reached when all four rods are up. The frame cap keeps a solution that gets stuck
    // from hanging the test.
    while (RP::mi_Step(p) < 33 && frame < 200) {
        Frame();
        ++frame;
        for (int i = 0; i < 4; ++i)
            if (began[i] < 0 && VectorOps::Distance(VectorOps::PositionOf(rods[i]), start[i]) > 1e-4f)
                began[i] = frame;
    }
    // One frame of tolerance covers the rounding when 0.1 s steps are summed and compared with the
    // interval.
    for (int i = 1; i < 4; ++i)
        EXPECT_NEAR(began[i] - began[i - 1], 5, 1) << "one interval (5 frames) after rod " << i - 1;
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(VectorOps::Distance(VectorOps::PositionOf(rods[i]), start[i]), 1.9f, 1e-3f) << "1.9 along its sight";
    EXPECT_TRUE(Got(door).empty()) << "the door waits for all four";
    // The door's message comes one frame after step 33 is reached, and state 4 one frame after
    // that, so these frames are run singly.
    Frame();
    EXPECT_EQ(Got(door), (std::vector<std::pair<int32_t, int32_t>>{{2, 206}}));
    Frame();
    EXPECT_EQ(RP::mi_State(p), 4);
    EXPECT_EQ(RP::mi_Step(p), 40);
    EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(rods[3]), targets[3]);
    EXPECT_EQ(Heard(), (std::vector<int32_t>{12}));
}

// Each case sets one step alone. A step either goes on to the next with a new wait or ends the
// gestures by clearing track 3, keeping its own number. A wait of -1 in the table means the
// duration is not checked. Step 1 has no row of its own.
TEST_F(RodPuzzleScene, theGestureStepsPlayTheirActionsAndWaitOrEnd) {
    const struct {
        int32_t step, action, next;
        float wait;
        bool ends;
    } cases[] = {{0, 4, 1, -1.0f, false}, {2, 5, 2, -1.0f, true},  {3, 6, 3, -1.0f, true},
                 {4, 7, 4, -1.0f, true},  {5, 8, 5, -1.0f, true},  {6, 9, 7, 10.0f, false},
                 {7, 10, 7, -1.0f, true}, {8, 11, 9, 3.0f, false}, {9, 12, 10, 10.0f, false},
                 {10, 13, 10, -1.0f, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.step);
        p->apst_TrackFunction[3] = functions[4];
        RP::mi_GestureStep(p) = c.step;
        RP::mf_GestureTime(p) = GameTime;
        // 0.25 s lies between one frame and three: after the first frame the gesture must still be
        // waiting, and the three that follow bring the time to 0.4 s, past the timer.
        RP::mf_GestureDuration(p) = 0.25f;
        // Action 0 is played by none of the listed steps, so it stands for no gesture yet and
        // clears the one from the case before.
        AI_EvalFunc_ACTActionSet_C(speaker, 0);
        Frame();
        EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(speaker), 0) << "waits for its timer";
        Frame();
        Frame();
        Frame();
        EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(speaker), c.action);
        EXPECT_EQ(RP::mi_GestureStep(p), c.next);
        EXPECT_EQ(p->apst_TrackFunction[3] == nullptr, c.ends);
        if (c.wait > 0.0f) {
            EXPECT_FLOAT_EQ(RP::mf_GestureDuration(p), c.wait);
        }
    }
}

// The same queue is read differently in each state: state 0 answers only 110, state 1 answers the
// remark object, and state 5 just drops one message a frame.
TEST_F(RodPuzzleScene, theMessagesAreReadByState) {
    OBJ_tdst_GameObject *trigger = Thing({});
    RP::mi_State(p) = 0;
    From(trigger, 111);
    Frame();
    EXPECT_EQ(RP::mi_State(p), 0) << "waiting: only a start message";
    From(trigger, 110);
    Frame();
    EXPECT_EQ(RP::mi_State(p), 1);
    // The message track runs before track 2 within a frame, so the introduction it installs has
    // already done its step 0 when the frame ends.
    EXPECT_EQ(RP::mi_Step(p), 1) << "the introduction's step 0 ran in the same pass";
    EXPECT_EQ(p->apst_TrackFunction[2], functions[1]) << "the introduction";
    EXPECT_EQ(p->apst_TrackFunction[4], functions[6]) << "the hints";

    OBJ_tdst_GameObject *remark = Thing({});
    RP::mo_RemarkObject(p) = AIModel_Ref(remark);
    // Discards what the introduction has said, so that only the remark is left for the next check.
    Heard();
    From(remark, 2, 206);
    Frame();
    EXPECT_EQ(Heard(), (std::vector<int32_t>{29}));

    RP::mi_State(p) = 5;
    // Two messages are needed: with one, dropping a single message a frame would look the same as
    // emptying the queue.
    From(trigger, 2, 206);
    From(trigger, 2, 206);
    Frame();
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(puzzle), 1) << "finished: one message a frame is dropped";
    Frame();
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(puzzle), 0);
}

// The levers ask for no grab notice: a grab and a release send the puzzle no
// code it would stop its frame's reading at.
TEST_F(RodPuzzleScene, takingHoldOfALeverAndLettingGoLeaveTheFramesOtherMessagesToBeRead) {
    // Queued ahead of the lever's grab and release, so all of them fall into one frame's reading,
    // and a lever code that stopped it could leave the socket's release unread.
    From(sockets[2], 2, 250);
    int32_t done = 0;
    IO_RotatingLever_fn_bTakeHold(levers[0], &done);
    ASSERT_EQ(done, 1);
    IO_RotatingLever_fn_LetGo(levers[0], &done);
    Frame();
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(puzzle), 0);
    EXPECT_EQ(RP::mb_ReleaseArrived(p), 1) << "the socket's release is read in the same frame";
}

TEST_F(RodPuzzleScene, theIntroductionHandsRods1And2OverMovesTheCarrierAndEntersPlay) {
    // The introduction hands over rods 1 and 2, so they have to hang on their arms when it begins.
    for (int i : {1, 2}) {
        RP::mb_InSocket(p, i) = 0;
        AI_EvalFunc_OBJHierarchyAttach_C(rods[i], arms[i]);
    }
    OBJ_tdst_GameObject *tags[3];
    for (int t = 0; t < 3; ++t) {
        // Three calls for the same rod are made just for the zone objects they return. They also
        // raise the count by three, which is why it is set back to 0 after the loop.
        tags[t] = OnCarrier(2, 15); // zone objects only: rod 2 is put back on its arm below
        // The tag objects lie three to a rod, so those of rod 2 start at index 6.
        RP::mo_TagObjects(p, 6 + t) = AIModel_Ref(tags[t]);
    }
    RP::mi_RodsOnCarrier(p) = 0;
    const float z0 = Z(carrier);
    RP::mi_State(p) = 1;
    RP::mi_Step(p) = 100;
    p->apst_TrackFunction[2] = functions[1];
    std::vector<int32_t> heard, steps;
    for (int frame = 0; frame < 600 && RP::mi_State(p) == 1; ++frame) {
        Frame();
        // Read every frame, so the voices are idle again each time and lines from different frames
        // cannot hide one another.
        for (int32_t line : Heard())
            heard.push_back(line);
        // Notes a step only when it changes. The list starts at 101 because step 100 finishes
        // within the first frame.
        if (steps.empty() || steps.back() != RP::mi_Step(p))
            steps.push_back(RP::mi_Step(p));
    }
    EXPECT_EQ(steps, (std::vector<int32_t>{101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113}));
    EXPECT_EQ(heard, (std::vector<int32_t>{4})) << "lines 2, 3 and 4 in mode 2: each skips the one before";
    EXPECT_EQ(RP::mi_State(p), 2);
    EXPECT_EQ(RP::mi_Level(p), 0);
    // The moves add up as -10 - 5 + 5 - 15 = -25 units.
    EXPECT_NEAR(Z(carrier), z0 - 25.0f, 1e-3f) << "down 10, down 5, up 5, down 15";
    for (int i : {1, 2})
        EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(rods[i]), pieces[i]) << "rod " << i << " handed into its socket";
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(RP::mb_InSocket(p, i), 1);
        EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(arms[i]), carrier);
    }
    EXPECT_EQ(p->apst_TrackFunction[3], functions[4]) << "the gestures follow";
    // When rod 2 goes into its socket its three tag objects get new tags, here 0, 11 and 7 in
    // place of the 15 they started with.
    const int32_t inSocket[3] = {0, 11, 7};
    for (int t = 0; t < 3; ++t)
        EXPECT_EQ(AI_EvalFunc_COLZoneTagGet_C(tags[t], 2), inSocket[t]) << "rod 2's tag object " << t;
    EXPECT_EQ(Got(sockets[3]), (std::vector<std::pair<int32_t, int32_t>>{{110, 0}}));
}

TEST_F(RodPuzzleScene, theSuccessShowRunsItsBeamsAndLightsAndEndsFinished) {
    OBJ_tdst_GameObject *dial = Thing({35.0f, 44.0f, -90.0f}), *beacon = Thing({35.0f, 60.0f, -60.0f}),
                        *door = Thing({}), *column = Thing({}), *exits[2] = {Thing({}), Thing({})};
    // The layer counts follow the highest layer checked at the end: layers 0 to 7 on the dial, 25
    // on the beacon, and 59 and 60 on the sockets.
    GiveLayeredMaterial(dial, 1, 8);
    GiveLayeredMaterial(beacon, 1, 26);
    for (OBJ_tdst_GameObject *socket : sockets) GiveLayeredMaterial(socket, 1, 61);
    RP::mo_Dial(p) = AIModel_Ref(dial);
    RP::mo_Beacon(p) = AIModel_Ref(beacon);
    RP::mo_Door(p) = AIModel_Ref(door);
    RP::mo_Column(p) = AIModel_Ref(column);
    for (int i = 0; i < 3; ++i)
        RP::mo_Relays(p, i) = AIModel_Ref(Thing({20.0f + 10.0f * float(i), 30.0f, -60.0f}));
    RP::mo_Exits(p, 0) = AIModel_Ref(exits[0]);
    RP::mo_Exits(p, 1) = AIModel_Ref(exits[1]);
    // At 100 a second the dial gets to its limit of 200 in about two seconds, well within the
    // show, so the final check sees the limit itself.
    RP::mf_DialSpeed(p) = 100.0f;
    RP::mf_DialLimit(p) = 200.0f;
    RP::mi_BeaconLit(p) = 77;
    RP::mf_FinalDelay(p) = 1.0f;
    RP::mi_State(p) = 4;
    RP::mi_Step(p) = 40;
    p->apst_TrackFunction[2] = functions[3];
    // With this at 0 the show cannot be skipped, so each step has to run.
    SlotsVantor::mb_ControlsEnabled(Vars()) = 0; // no skip
    std::vector<int32_t> steps;
    int doorStops = 0;
    for (int frame = 0; frame < 1000 && RP::mi_State(p) == 4; ++frame) {
        Frame();
        // The door's queue is emptied every frame, so each repeated stop is counted as it comes.
        for (const auto &m : Got(door))
            doorStops += m == std::pair<int32_t, int32_t>{2, 207};
        if (steps.empty() || steps.back() != RP::mi_Step(p))
            steps.push_back(RP::mi_Step(p));
    }
    EXPECT_EQ(steps, (std::vector<int32_t>{41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51}));
    EXPECT_EQ(RP::mi_State(p), 5);
    // 2.5 s are 25 frames of 0.1 s, and the frame at exactly 2.5 s still counts as waiting, which
    // makes 26.
    EXPECT_EQ(doorStops, 26) << "a stop every frame until strictly past the 2.5 s wait";
    EXPECT_EQ(Got(exits[0]).size(), 1u);
    EXPECT_EQ(Got(exits[1]).size(), 1u);
    for (int n = 0; n < 13; ++n)
        EXPECT_GE(RP::mi_EffectKeys(p, n), 2048) << "beam " << n << " drawn";
    // Layer alphas go in steps of 8.
    for (int32_t layer = 0; layer < 8; ++layer)
        EXPECT_EQ(TestLayerAlpha(dial, 0, layer), 200) << "the dial's light at its limit, layer " << layer;
    // The beacon was given 77; rounded down to a step of 8 that is 9 x 8 = 72.
    EXPECT_EQ(TestLayerAlpha(beacon, 0, 25), 72);
    EXPECT_EQ(TestLayerAlpha(sockets[0], 0, 60), 248);
    EXPECT_EQ(TestLayerAlpha(sockets[2], 0, 59), 88);
    EXPECT_NE(speaker->ul_ControlFlags & OBJ_C_ControlFlag_ForceInvisible, 0u) << "the companion is hidden";
}

TEST_F(RodPuzzleScene, theInitTracesMissingReferencesFindsTheTargetsAndSetsThePartsInPlace) {
    OBJ_tdst_GameObject *reference = Thing({}, OBJ_C_IdentityFlag_Anims), *dial = Thing({});
    GiveLayeredMaterial(dial, 1, 8);
    GiveSkeleton(reference, {10, 11, 12, 13});
    RP::mo_Reference(p) = AIModel_Ref(reference);
    RP::mo_Dial(p) = AIModel_Ref(dial);
    RP::mi_DialStart(p) = 40;
    // State 3, two rods counted and rods 0 and 3 on their arms are left-overs that the init has to
    // clear.
    RP::mi_State(p) = 3;
    RP::mi_RodsOnCarrier(p) = 2;
    for (int i : {0, 3})
        AI_EvalFunc_OBJHierarchyAttach_C(rods[i], arms[i]);
    const MATH_tdst_Vector east = kEast;
    AI_EvalFunc_OBJSightSet_C(carrier, &east);
    RP::mi_OwnerKey(p) = 79; // no record: the restore keeps the first places, without a trace
    // The trace counter is never reset here, so only the difference is used; a trace for the
    // missing record would make it 4.
    const uint32_t traces = AIModel_gul_TraceCount;
    {
        ContextScope scope(puzzle);
        RodPuzzle_InitTrack();
    }
    EXPECT_EQ(AIModel_gul_TraceCount - traces, 3u) << "beacon, marker and door missing: one trace each";
    // The last trace kept is the door's, so the door is the last of the three references to be
    // looked at.
    EXPECT_STREQ(AIModel_LastTrace(), "RodPuzzle : the door object is not set");
    EXPECT_EQ(RP::mi_State(p), 0);
    EXPECT_EQ(RP::mi_RodsOnCarrier(p), 0);
    // The last two entries are crossed: rod 2 goes to entry 13 and rod 3 to entry 12.
    const int entries[4] = {10, 11, 13, 12};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(RP::mo_Targets(p, i), AIModel_Ref(AI_EvalFunc_FindEntry_C(reference, entries[i]))) << i;
    EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(rods[0]), pieces[0]);
    EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(rods[3]), pieces[3]);
    EXPECT_NEAR(RP::mv_CarrierSight(p).x, 1.0f, 1e-4f) << "the carrier's sight is noted";
    EXPECT_TRUE(Locked(0) && Locked(1));
    for (int32_t layer = 0; layer < 8; ++layer) EXPECT_EQ(TestLayerAlpha(dial, 0, layer), 40) << layer;

    {
        ContextScope scope(puzzle);
        RodPuzzle_ReferencesTrack();
    }
    // 0.2 / pi is the same as 0.1 / (pi / 2): one frame's 0.1 s over a quarter turn, about 0.0637.
    EXPECT_NEAR(RP::mf_MoveConstant(p), 0.2f / 3.14159265f, 1e-6f);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Got(sockets[i]), (std::vector<std::pair<int32_t, int32_t>>{{111, 0}})) << i;
}

} // namespace

// The small logic objects in the level-object scene: the relay that
// forwards when its sources agree, the collapse chain, the event sequencer
// that plays its players once, the companion request point and the curve
// display.
#include <vector>

#include "CurveDisplayLayout.h"
#include "GlobalStateLayout.h"
#include "IOListManagerLayout.h"
#include "IO_CollapseChainLayout.h"
#include "IO_CompanionPointLayout.h"
#include "IO_EventSequencerLayout.h"
#include "IO_RelayLayout.h"
#include "TaliseLayout.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/events/EVEdata.h"
#include "logic/objects/CollapseChain.h"
#include "logic/objects/CompanionPoint.h"
#include "logic/objects/CurveDisplay.h"
#include "logic/objects/EventSequencer.h"
#include "logic/objects/Relay.h"
#include "logic/objects/SavedState.h"
#include "logic/shared/AIModel.h"
#include "support/event_player.h"
#include "support/level_object_scene.h"

namespace {

using RL = SlotsIO_Relay;
using CC = SlotsIO_CollapseChain;
using SQ = SlotsIO_EventSequencer;
using IOS = SlotsIOListManager;

// Small logic objects are run here through whole frames: a test fills an object's variables, lets
// its start tracks run with Settle, sends it messages, and then checks its variables, its track
// slots or the messages it passed on. SetUp binds the follow-up tracks to their function keys, so
// that a start track can install them and a test can recognise them in the slots. Variables have
// to be written before Settle, because the start tracks run there. Tell and Got are the two ends
// of the message traffic, and Relay builds the one object that needs sources and targets.
class SmallLogic : public LevelObjectScene {
protected:
    void SetUp() override {
        LevelObjectScene::SetUp();
        SlotsGlobalState::mi_ListsEnabled(AI_InstanceOf(globalState)) = 1;
        // Bindings whose function pointer a test compares with a track slot are kept in members;
        // the removal tracks are bound without being kept.
        relayMessages = BindFunction(IO_Relay_C_MessageKey, IO_Relay_MessageTrack);
        BindFunction(IO_Relay_C_RemovalKey, IO_Relay_RemovalTrack);
        sequencerMessages = BindFunction(IO_EventSequencer_C_MessageKey, IO_EventSequencer_MessageTrack);
        play = BindFunction(IO_EventSequencer_C_PlayKey, IO_EventSequencer_PlayTrack);
        BindFunction(IO_CompanionPoint_C_RemovalKey, IO_CompanionPoint_RemovalTrack);
        draw = BindFunction(CurveDisplay_C_DrawKey, CurveDisplay_DrawTrack);
    }
    // The script pass takes a new object in the first or the second frame after it was made.
    void Settle() {
        Frame();
        Frame();
    }
    // Messages waiting at the object as (id, code), oldest first, taken out.
    static std::vector<std::pair<int32_t, int32_t>> Got(OBJ_tdst_GameObject *object) {
        // The newest message comes out first, so each one is inserted at the front. For 110
        // followed by 2 with code 206 the result is (110, 0), (2, 206). The code is reported for
        // id 2 only and reads 0 for other ids. Since the queue is emptied, a later call sees only
        // what arrived in between.
        std::vector<std::pair<int32_t, int32_t>> got;
        while (AI_EvalFunc_MSGCount_C(object) > 0) {
            const AI_tdst_Message m = *AI_EvalFunc_MSGGetLast_C(object);
            got.insert(got.begin(), {m.i_Id, m.i_Id == 2 ? m.i_Int1 : 0});
        }
        return got;
    }
    // The sender word matters: the relay tells its listed sources from strangers by it.
    static void Tell(OBJ_tdst_GameObject *to, OBJ_tdst_GameObject *from, int32_t id, int32_t code = 0) {
        AI_tdst_Message m{};
        m.i_Id = id;
        m.i_Int1 = code;
        m.st_Sender.ul_Word = AIModel_Ref(from);
        AI_EvalFunc_MSGSend_C(to, &m);
    }
    // A relay with two sources and two targets (on kinds 0 and 2, off kinds 1 and 3).
    OBJ_tdst_GameObject *Relay(int32_t oneShot = 0) {
        OBJ_tdst_GameObject *relay =
            ModelObject<RL>(0, {IO_Relay_StartTrack, IO_Relay_InitTrack}, OBJ_C_IdentityFlag_BaseObject);
        AI_tdst_Instance *r = AI_InstanceOf(relay);
        // The objects made here stay reachable through the members, so a second call in one test
        // would replace the first relay's sources and targets there.
        for (int32_t i = 0; i < 2; ++i) {
            sources[size_t(i)] = NativeObject({});
            targets[size_t(i)] = NativeObject({});
            RL::mo_Source(r, i) = AIModel_Ref(sources[size_t(i)]);
            RL::mo_Target(r, i) = AIModel_Ref(targets[size_t(i)]);
        }
        // The kinds choose what a target is sent, as the forwards below show: kind 0 is message
        // 110 and kind 1 message 111, while kind 2 is message 2 with code 206 and kind 3 message 2
        // with code 207. The first target thus gets the plain form and the second the coded one.
        RL::mi_OnKind(r, 0) = 0;
        RL::mi_OnKind(r, 1) = 2;
        RL::mi_OffKind(r, 0) = 1;
        RL::mi_OffKind(r, 1) = 3;
        RL::mi_OneShot(r) = oneShot;
        return relay;
    }
    OBJ_tdst_GameObject *sources[2]{}, *targets[2]{};
    AI_tdst_Function *relayMessages = nullptr, *sequencerMessages = nullptr, *play = nullptr, *draw = nullptr;
};

using Forwarded = std::vector<std::pair<int32_t, int32_t>>;

// The gate opens when both sources are on and closes only when both are off again, so a single
// change in either direction forwards nothing. The sources deliberately use different forms of
// "on", 110 and 2 with 206, which count alike.
TEST_F(SmallLogic, aRelayForwardsOnlyWhenEveryListedSourceAgreesAndNeverForAStranger) {
    OBJ_tdst_GameObject *relay = Relay();
    Settle();
    // The start and init tracks have handed slot 0 to the message track; before that the relay
    // would not handle the messages below.
    ASSERT_EQ(AI_InstanceOf(relay)->apst_TrackFunction[0], relayMessages);
    OBJ_tdst_GameObject *stranger = NativeObject({});
    Tell(relay, sources[0], 110);
    // If a stranger's message counted as a second source, the gate would already open in this
    // frame.
    Tell(relay, stranger, 2, 206);
    Frame();
    EXPECT_TRUE(Got(targets[0]).empty()) << "one source of two, and a stranger";
    Tell(relay, sources[1], 2, 206);
    Frame();
    EXPECT_EQ(Got(targets[0]), (Forwarded{{110, 0}}));
    EXPECT_EQ(Got(targets[1]), (Forwarded{{2, 206}}));
    EXPECT_EQ(RL::mi_GateOn(AI_InstanceOf(relay)), 1);
    Tell(relay, sources[0], 2, 207);
    Frame();
    EXPECT_TRUE(Got(targets[0]).empty()) << "one source still on";
    Tell(relay, sources[1], 2, 207);
    Frame();
    EXPECT_EQ(Got(targets[0]), (Forwarded{{111, 0}}));
    EXPECT_EQ(Got(targets[1]), (Forwarded{{2, 207}}));
    EXPECT_EQ(RL::mi_GateOn(AI_InstanceOf(relay)), 0);
}

// After its single forward the relay saves its state and clears track 0. Both sources then switch
// off, which would make an ordinary relay forward 111, and nothing arrives.
TEST_F(SmallLogic, aOneShotRelayStopsListeningAfterItsForward) {
    OBJ_tdst_GameObject *relay = Relay(1);
    Settle();
    Tell(relay, sources[0], 110);
    Tell(relay, sources[1], 110);
    Frame();
    EXPECT_EQ(Got(targets[0]), (Forwarded{{110, 0}}));
    EXPECT_STREQ(AIModel_LastTrace(), "Saving Memory Data");
    EXPECT_EQ(AI_InstanceOf(relay)->apst_TrackFunction[0], nullptr);
    Tell(relay, sources[0], 2, 207);
    Tell(relay, sources[1], 2, 207);
    Frame();
    EXPECT_TRUE(Got(targets[0]).empty());
}

// Piece 1 is hit and passes the collapse to pieces 0 and 2. Piece 2 already has state 4, so it
// does not pass it on and piece 3 stays at 0, giving 4, 4, 4, 0. Presetting piece 2 is what makes
// the stop visible.
TEST_F(SmallLogic, aMatchingHurtCollapsesAChainPieceAndTheCollapseSpreadsUntilACollapsedPiece) {
    std::vector<OBJ_tdst_GameObject *> pieces;
    for (int i = 0; i < 4; ++i) {
        pieces.push_back(ModelObject<CC>(0, {IO_CollapseChain_MessageTrack}, OBJ_C_IdentityFlag_BaseObject));
        CC::mi_CollapseAction(AI_InstanceOf(pieces.back()), 0) = 3;
    }
    // 0 - 1 - 2 - 3 in a row, each telling both neighbours; 2 already down.
    for (int i = 0; i < 4; ++i) {
        AI_tdst_Instance *p = AI_InstanceOf(pieces[size_t(i)]);
        // The end pieces have one neighbour only, so their other slot stays empty and the spread
        // has to cope with that.
        if (i > 0) CC::mo_Neighbour(p, 0, 0) = AIModel_Ref(pieces[size_t(i - 1)]);
        if (i < 3) CC::mo_Neighbour(p, 1, 1) = AIModel_Ref(pieces[size_t(i + 1)]);
    }
    CC::mi_ChainState(AI_InstanceOf(pieces[2])) = 4;
    Settle();
    // The kind is compared by its hex digits, and 0x114 matches with 4, 1 and 1 from the lowest
    // up. Each of these three misses in one digit: 0x14 has 0 and 0x214 has 2 in the third, 0x124
    // has 2 in the second.
    for (int32_t kind : {0x14, 0x214, 0x124}) Inject(pieces[1], 1, kind);
    Frame();
    EXPECT_EQ(CC::mi_ChainState(AI_InstanceOf(pieces[1])), 0) << "not 4, 1 and 1";
    Inject(pieces[1], 1, 0x114);
    Frame();
    const int32_t want[] = {4, 4, 4, 0};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(CC::mi_ChainState(AI_InstanceOf(pieces[size_t(i)])), want[i]) << i;
}

// The run state goes to 16 while the player's tracks run and to 8 once they are done. The 8 is
// also what gets saved under the owner key, and a new sequencer with the same key that restores it
// gives up its message track.
TEST_F(SmallLogic, theSequencerPlaysItsPlayersOnceSavesEightAndRestoresInert) {
    OBJ_tdst_GameObject *player = NativeObject({}, nullptr, OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject);
    EVE_tdst_Data *data = GiveEventTracks(player);

    OBJ_tdst_GameObject *sequencer = ModelObject<SQ>(0, {IO_EventSequencer_StartTrack}, OBJ_C_IdentityFlag_BaseObject);
    AI_tdst_Instance *s = AI_InstanceOf(sequencer);
    SQ::mo_Player(s, 0) = AIModel_Ref(player);
    // With this set, the sequencer starts both event tracks of the player, which is why two runs
    // are checked below.
    SQ::mi_TwoTracks(s, 0) = 1;
    SQ::OwnerKey(s) = 51;
    Settle();
    ASSERT_EQ(s->apst_TrackFunction[0], sequencerMessages);
    Inject(sequencer, 110);
    Frame();
    // The message only installs the play track in slot 2; the track first runs in the following
    // frame, so two frames pass before the state is 16.
    EXPECT_EQ(s->apst_TrackFunction[2], play);
    Frame();
    EXPECT_EQ(SQ::mi_RunState(s), 16);
    EXPECT_TRUE(data->pst_Runs[0].uw_Flags & EVE_C_RunFlag_Running) << "its two tracks started";
    EXPECT_TRUE(data->pst_Runs[1].uw_Flags & EVE_C_RunFlag_Running);
    Frame();
    EXPECT_EQ(SQ::mi_RunState(s), 16) << "waits while a track runs";
    // Clearing the flags by hand ends both event tracks, which is the condition the play track is
    // waiting for.
    data->pst_Runs[0].uw_Flags = data->pst_Runs[1].uw_Flags = 0;
    Frame();
    EXPECT_EQ(SQ::mi_RunState(s), 8);
    EXPECT_EQ(SQ::mi_SavedState(s), 8);
    EXPECT_EQ(s->apst_TrackFunction[2], nullptr);
    Inject(sequencer, 110);
    Frame();
    EXPECT_EQ(s->apst_TrackFunction[2], nullptr) << "it plays once";
    EXPECT_FALSE(data->pst_Runs[0].uw_Flags & EVE_C_RunFlag_Running);

    Inject(sequencer, 7, 1);
    Frame();
    {
        // The restore call is made in the sequencer's own script context, and the scope ends
        // before the next object is created.
        ContextScope scope(sequencer);
        EXPECT_EQ(IO_RestoreState(51, "").i_Integer, 8);
    }
    // The second object shares only the key 51 with the first, so its saved state of 8 can come
    // only from the store.
    OBJ_tdst_GameObject *again = ModelObject<SQ>(0, {IO_EventSequencer_StartTrack}, OBJ_C_IdentityFlag_BaseObject);
    SQ::OwnerKey(AI_InstanceOf(again)) = 51;
    Settle();
    EXPECT_EQ(SQ::mi_SavedState(AI_InstanceOf(again)), 8);
    EXPECT_EQ(AI_InstanceOf(again)->apst_TrackFunction[0], nullptr) << "inert";
}

// The companion is found through global slot 1, so it has to be set before the removal runs. Its
// goal and its interaction target both name the point, and the removal must clear both or the
// companion would keep pointing at an object that is gone.
TEST_F(SmallLogic, theCompanionPointIsListedInList13AndItsRemovalMakesTheCompanionForgetIt) {
    OBJ_tdst_GameObject *companion = ModelObject<SlotsTalise>(0);
    AI_EvalFunc_AIGlobalSet_C(companion, 1);
    OBJ_tdst_GameObject *point =
        ModelObject<SlotsIO_CompanionPoint>(0, {IO_CompanionPoint_RegisterTrack}, OBJ_C_IdentityFlag_BaseObject);
    SlotsIO_CompanionPoint::mi_KeyedValue(AI_InstanceOf(point)) = 77;
    Settle();
    AI_tdst_Instance *list = AI_InstanceOf(registry);
    // The point is expected as the newest entry, so its index is taken from the count instead of
    // being assumed to be 0. The assertion after it keeps a negative index from being used.
    const int32_t n = IOS::mi_ObjectCount(list) - 1;
    ASSERT_GE(n, 0);
    EXPECT_EQ(IOS::mt_Objects(list, n), AIModel_Ref(point));
    EXPECT_EQ(IOS::mt_ObjectKinds(list, n), 13);
    EXPECT_EQ(AI_InstanceOf(point)->apst_TrackFunction[0], nullptr);
    SlotsTalise::mo_Goal(AI_InstanceOf(companion)) = AIModel_Ref(point);
    SlotsTalise::mo_InteractionTarget(AI_InstanceOf(companion)) = AIModel_Ref(point);
    {
        // The track is called directly, with the point as its context, in place of a removal by
        // the engine.
        ContextScope scope(point);
        IO_CompanionPoint_RemovalTrack();
    }
    EXPECT_EQ(IOS::mi_ObjectCount(list), n);
    EXPECT_EQ(SlotsTalise::mo_Goal(AI_InstanceOf(companion)), 0u);
    EXPECT_EQ(SlotsTalise::mo_InteractionTarget(AI_InstanceOf(companion)), 0u);
    // The global slot is emptied again so that it does not keep naming this test's companion.
    AI_EvalFunc_AIGlobalSet_C(nullptr, 1);
}

// Both displays run the same set-up track and differ only in mi_ShowCurve. The quiet one ends with
// slot 0 empty too, so the set-up track finishes whether or not it installs the drawing.
TEST_F(SmallLogic, theCurveDisplayRunsItsDrawingOnTrack4OnlyWhenAsked) {
    OBJ_tdst_GameObject *shown = ModelObject<SlotsCurveDisplay>(0, {CurveDisplay_SetUpTrack});
    OBJ_tdst_GameObject *quiet = ModelObject<SlotsCurveDisplay>(0, {CurveDisplay_SetUpTrack});
    SlotsCurveDisplay::mi_ShowCurve(AI_InstanceOf(shown)) = 1;
    Settle();
    EXPECT_EQ(AI_InstanceOf(shown)->apst_TrackFunction[4], draw);
    EXPECT_EQ(AI_InstanceOf(quiet)->apst_TrackFunction[4], nullptr);
    EXPECT_EQ(AI_InstanceOf(quiet)->apst_TrackFunction[0], nullptr);
}

} // namespace

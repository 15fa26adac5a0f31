// The companion cue: each trigger within its limit sends the companion the
// order of its kind after the delay; a stop goes to the release function;
// the release makes the companion forget it.
#include <gtest/gtest.h>

#include "CompanionCueLayout.h"
#include "ai/AIinterp.h"
#include "ai/ai_messages.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/combat/CompanionCue.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "support/combat_arena.h"

namespace {

using CC = SlotsCompanionCue;

// The fixture gives one cue the message track and lets the send key run the real send track, while
// the stop key gets a stub that ends at once. A test injects a trigger into the cue, runs frames,
// and reads what arrived in the companion's own message queue, so the whole path from trigger to
// order is covered.
class CompanionCueTracks : public CombatArena {
protected:
    void SetUp() override {
        CombatArena::SetUp();
        BindFunction(CompanionCue_C_SendKey, CompanionCue_SendTrack);
        // The stub does no work. Its pointer is kept so that a test can tell by comparison that
        // the cue handed a stop to the function under this key.
        stop = BindFunction(CompanionCue_C_StopKey, [] { return AIModel_C_TrackDone; });
        cue = ModelObject<SlotsCompanionCue>(0, {CompanionCue_MessageTrack});
        AI_EvalFunc_MSGEnable_C(companion);
        CC::mf_Delay(Vars(cue)) = 0.25f;
        // The sender and the object are two different objects, so a swap of the two in an order
        // would show.
        CC::mo_OrderSender(Vars(cue)) = AIModel_Ref(hero);
        CC::mo_OrderObject(Vars(cue)) = AIModel_Ref(global);
    }
    // Frames until the order's delay has passed; the orders the companion holds then.
    int32_t Orders() {
        // Four frames cover the 0.25 s delay. The count is read without emptying the queue, so a
        // caller that wants only new orders must clear it itself.
        for (int i = 0; i < 4; ++i) Frame();
        return AI_EvalFunc_MSGCount_C(companion);
    }
    AI_tdst_Function *stop = nullptr;
    OBJ_tdst_GameObject *cue = nullptr;
};

TEST_F(CompanionCueTracks, EachKindSendsItsOrderAfterTheDelay) {
    struct Case {
        int32_t kind;
        bool fromCue, withObject;
        // Kinds 0 and 1 share code 300 and differ only in whether the order carries the object.
        // Kinds 3 and 4 name the cue as the sender, and the other four name the hero.
        int32_t code;
    } cases[] = {{0, false, false, 300}, {1, false, true, 300}, {2, false, false, 301},
                 {3, true, false, 110},  {4, true, false, 111}, {5, false, false, 303}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        AI_EvalFunc_MSGClearAll_C(companion);
        CC::mi_OrderKind(Vars(cue)) = c.kind;
        Inject(cue, 2, 206);
        Frame();
        // One frame is shorter than the delay, so an order found here would have been sent at the
        // trigger.
        EXPECT_EQ(AI_EvalFunc_MSGCount_C(companion), 0) << "not before the delay";
        ASSERT_EQ(Orders(), 1);
        const AI_tdst_Message &order = *AI_EvalFunc_MSGGet_C(companion, 0);
        EXPECT_EQ(order.i_Id, 2);
        EXPECT_EQ(order.i_Int1, c.code);
        EXPECT_EQ(order.st_Sender.As<OBJ_tdst_GameObject>(), c.fromCue ? cue : hero);
        EXPECT_EQ(order.st_Second.As<OBJ_tdst_GameObject>(), c.withObject ? global : nullptr);
        EXPECT_EQ(Vars(cue)->apst_TrackFunction[2], nullptr) << "the send track ends";
    }
}

TEST_F(CompanionCueTracks, TheTriggerLimitCountsTriggers) {
    struct Case {
        // -1 sets no limit, so three triggers give three orders. A limit of 2 lets two through,
        // and 0 lets none through.
        int32_t limit, orders;
    } cases[] = {{-1, 3}, {2, 2}, {0, 0}};
    for (const Case &c : cases) {
        CC::mi_TriggerLimit(Vars(cue)) = c.limit;
        // The count lives in the cue and outlasts a case. Without the reset the second case would
        // start at 3, already past its limit of 2.
        CC::mi_TriggerCount(Vars(cue)) = 0;
        AI_EvalFunc_MSGClearAll_C(companion);
        int32_t sent = 0;
        for (int i = 0; i < 3; ++i) {
            Inject(cue, i == 1 ? 110 : 2, 206); // the start notice counts as a trigger
            sent += Orders();
            AI_EvalFunc_MSGClearAll_C(companion);
        }
        EXPECT_EQ(sent, c.orders) << c.limit;
        // A refused trigger is not counted: with limit 2 the third one leaves the count at 2.
        EXPECT_EQ(CC::mi_TriggerCount(Vars(cue)), c.orders);
    }
}

TEST_F(CompanionCueTracks, AStopGoesToTheReleaseFunctionAndTheReleaseMakesHerForgetTheCue) {
    Inject(cue, 2, 207);
    Frame();
    EXPECT_EQ(Vars(cue)->apst_TrackFunction[2], stop);
    Inject(cue, 111);
    Frame();
    EXPECT_EQ(Vars(cue)->apst_TrackFunction[2], stop);
    // The cue is planted in one of her slots first, so that the release has an entry to clear.
    SlotsTalise::mo_InteractionSlots(Vars(companion), 2) = AIModel_Ref(cue);
    {
        // The release takes no argument and works on the current object, so the cue is made
        // current around the direct call.
        ContextScope scope(cue);
        CompanionCue_ReleaseTrack();
    }
    EXPECT_EQ(SlotsTalise::mo_InteractionSlots(Vars(companion), 2), 0u) << "the companion forgot the cue";
    Inject(cue, 2, 300);
    Frame();
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(cue), 0) << "other messages are dropped";
}

} // namespace

#include <gtest/gtest.h>

#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/ai_module.h"
#include "engine/world_change.h"
#include "script_fixture.h"

namespace {

class Messages : public ScriptFixture {
protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        AI_InitModule();
        ENG_gst_AppLinks.pull_GameTime = &m_now;
        AI_gull_ClockOffset = 0;
        Receiver = ScriptObject(Instance(), OBJ_C_IdentityFlag_Msg);
    }
    void TearDown() override {
        AI_CloseModule();
        ScriptFixture::TearDown();
    }
    void At(double seconds) { m_now = uint64_t(seconds * 1e6); }
    std::vector<int32_t> Ids() const {
        std::vector<int32_t> ids;
        const OBJ_tdst_MessageList *list = Receiver->pst_Extended->pst_Messages;
        for (uint32_t i = 0; i < list->ul_Count; ++i) ids.push_back(list->ast_Messages[i].i_Id);
        return ids;
    }
    void Send(int32_t id, int32_t int1 = 0) { AI_EvalFunc_MSGSendSimple_C(Receiver, id, int1); }
    uint64_t m_now = 0;
    OBJ_tdst_GameObject *Receiver = nullptr;
};

TEST_F(Messages, aFullListPassesTheSixthOnOnceASlotFreesAndGivesUpAfterFiveSeconds) {
    for (bool drain : {true, false}) {
        SCOPED_TRACE(drain ? "slot freed" : "list stays full");
        AI_EvalFunc_MSGClearAll_C(Receiver);
        At(1.0);
        for (int32_t id = 1; id <= 6; ++id) Send(id);
        EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 2, 3, 4, 5}));
        EXPECT_EQ(AI_gpst_DelayedMessages->ul_Count, 1u);
        if (drain) {
            EXPECT_EQ(AI_EvalFunc_MSGGetLast_C(Receiver)->i_Id, 5);
            At(1.1);
            AI_ProcessDelayedMessages();
            EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 2, 3, 4, 6}));
            At(20.0);
            AI_ProcessDelayedMessages();
        } else {
            At(5.9);
            AI_ProcessDelayedMessages();
            EXPECT_EQ(AI_gpst_DelayedMessages->ul_Count, 1u) << "waits for a slot";
            At(6.2);
            AI_ProcessDelayedMessages();
            EXPECT_EQ(Ids().size(), 5u);
        }
        EXPECT_EQ(AI_gpst_DelayedMessages->ul_Count, 0u);
    }
}

TEST_F(Messages, readingAndTakingFollowTheListRules) {
    EXPECT_EQ(AI_EvalFunc_MSGGetLast_C(Receiver), &Receiver->pst_Extended->pst_Messages->ast_Messages[0]);
    EXPECT_EQ(AI_EvalFunc_MSGGetLast_C(Receiver)->i_Id, 0);
    Send(10, 1), Send(20, 6), Send(30, 2);
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(Receiver), 3);
    EXPECT_EQ(AI_EvalFunc_MSGFind_C(Receiver, 20, -1), 1);
    EXPECT_EQ(AI_EvalFunc_MSGFind_C(Receiver, 20, 5), -1);
    EXPECT_EQ(AI_EvalFunc_MSGExists_C(Receiver, 20, 4), 1);
    EXPECT_EQ(AI_EvalFunc_MSGExists_C(Receiver, 20, 1), 0);
    EXPECT_EQ(AI_EvalFunc_MSGGet_C(Receiver, 3), &AI_gst_EmptyMessage);
    EXPECT_EQ(AI_EvalFunc_MSGGet_C(Receiver, 3)->i_Id, 0);
    AI_tdst_Message *taken = AI_EvalFunc_MSGTakeAt_C(Receiver, 1);
    EXPECT_EQ(taken->i_Id, 20);
    EXPECT_EQ(Ids(), (std::vector<int32_t>{10, 30}));
    Send(20);
    EXPECT_EQ(AI_EvalFunc_MSGTakeById_C(Receiver, 10)->i_Id, 10);
    EXPECT_EQ(Ids(), (std::vector<int32_t>{20, 30})) << "the last message takes the removed one's place";
    EXPECT_EQ(AI_EvalFunc_MSGTakeById_C(Receiver, 99)->i_Id, 0);
    EXPECT_EQ(AI_EvalFunc_MSGGet_C(Receiver, 0)->st_Sender, Ref32{}) << "no current object: no sender";
    AI_gpst_CurrentGameObject = Receiver;
    Send(40);
    EXPECT_EQ(AI_EvalFunc_MSGGet_C(Receiver, 2)->st_Sender, Ref32::Of(Receiver));
    OBJ_tdst_GameObject *deaf = ScriptObject(Instance());
    AI_EvalFunc_MSGSendSimple_C(deaf, 1, 0);
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(deaf), 0) << "an object without a list hears nothing";
}

TEST_F(Messages, delayedMessagesFollowTheClockBackAndForth) {
    AI_tdst_Message message{};
    message.i_Id = 7;
    At(10.0);
    AI_PostDelayedMessage(Receiver, &message, 2.0f);
    At(11.9);
    AI_ProcessDelayedMessages();
    EXPECT_TRUE(Ids().empty());
    At(12.0);
    AI_ProcessDelayedMessages();
    EXPECT_EQ(Ids(), std::vector<int32_t>{7});
    AI_EvalFunc_MSGClearAll_C(Receiver);
    At(11.0); // a rewind of 1 s
    AI_ProcessDelayedMessages();
    EXPECT_TRUE(Ids().empty());
    At(12.0);
    AI_ProcessDelayedMessages();
    EXPECT_EQ(Ids(), std::vector<int32_t>{7}) << "delivered again";
    At(9.0); // before the posting
    AI_ProcessDelayedMessages();
    EXPECT_EQ(AI_gpst_DelayedMessages->ul_Count, 0u);

    OBJ_tdst_GameObject *about = ScriptObject(Instance());
    message.st_Second = Ref32::Of(about);
    AI_PostDelayedMessage(Receiver, &message, 1.0f);
    AI_tdst_Message plain{};
    AI_PostDelayedMessage(Receiver, &plain, 1.0f);
    AI_RemoveDelayedMessagesOf(about);
    EXPECT_EQ(AI_gpst_DelayedMessages->ul_Count, 1u);
    AI_RemoveDelayedMessagesOf(Receiver);
    EXPECT_EQ(AI_gpst_DelayedMessages->ul_Count, 0u);
}

TEST_F(Messages, evaluatorsActOnTheCalledObjectAndPushMessageReferences) {
    AI_gpst_CurrentGameObject = AI_gpst_CalledGameObject = Receiver;
    Run(datakit::NodeListBuilder().Int(5).Int(9).Call(8054).Int(6).Int(1).Int(2).Call(8067).Call(8060));
    EXPECT_EQ(StackInt(), 2);
    EXPECT_EQ(Ids(), (std::vector<int32_t>{5, 6}));
    Run(datakit::NodeListBuilder().Int(6).Call(8059));
    EXPECT_EQ(StackRow(), AI_C_Row_Message);
    EXPECT_EQ(AI_gast_StackTypes[AI_gi_StackLevel - 1].p_Value,
              &Receiver->pst_Extended->pst_Messages->ast_Messages[1]) << "a reference to the slot itself";
    Run(datakit::NodeListBuilder().Int(6).Int(-1).Call(8068).Int(5).Int(8).Call(8057));
    EXPECT_EQ(StackInt(2), 1);
    EXPECT_EQ(StackInt(1), 1);
    Run(datakit::NodeListBuilder().Int(0).Call(8069));
    EXPECT_EQ(AI_gast_StackTypes[AI_gi_StackLevel - 1].p_Value, &AI_gst_EmptyMessage);
    EXPECT_EQ(AI_gst_EmptyMessage.i_Int1, 9);
    EXPECT_EQ(Ids(), std::vector<int32_t>{6});
    Run(datakit::NodeListBuilder().Call(8052).Call(8060).Call(8062));
    EXPECT_EQ(StackInt(), 0);
    EXPECT_EQ(AI_gpst_MessageOwner, Receiver);
    OBJ_tdst_GameObject *mute = ScriptObject(Instance());
    AI_gpst_CurrentGameObject = AI_gpst_CalledGameObject = mute;
    Run(datakit::NodeListBuilder().Call(8053).Int(3).Int(0).Call(8054).Call(8060));
    EXPECT_EQ(StackInt(), 1) << "8053 gave the object a message list";
    AI_gpst_MessageOwner = nullptr;
}

} // namespace

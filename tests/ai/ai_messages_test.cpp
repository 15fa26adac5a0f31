/*
 * Runs the script message calls against one receiving object, both as direct C calls and as node
 * lists that go through the script stack. Sent messages land in the receiver's own list, and those
 * that find it full or carry a delay wait in the shared AI_gpst_DelayedMessages queue. Time stands
 * still unless a test moves the fake clock, and the queue acts on the new time when
 * AI_ProcessDelayedMessages is called, so the two go in pairs. The sender of a simple message
 * comes from the global current object, which a test must set before sending if it checks the
 * sender.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/ai_module.h"
#include "engine/world_change.h"
#include "engine/WORld/WORworld.h"
#include "sound/sound_interface.h"
#include "script_fixture.h"

namespace {

class Messages : public ScriptFixture {
protected:
    // The base fixture comes first because Instance and ScriptObject build on it. The message flag
    // on Receiver is what gives it a list, and Ids and the tests dereference that list without a
    // null check.
    void SetUp() override {
        ScriptFixture::SetUp();
        AI_InitModule();
        // The link holds the address of the fixture's own counter, so a call of At is enough to
        // change the time the engine reads.
        ENG_gst_AppLinks.pull_GameTime = &m_now;
        // The offset is a global, so it is zeroed here to keep a value left by another test out of
        // the times below.
        AI_gull_ClockOffset = 0;
        Receiver = ScriptObject(Instance(), OBJ_C_IdentityFlag_Msg);
    }
    // Undoes SetUp in reverse: the message module closes while the objects of the base fixture
    // still exist.
    void TearDown() override {
        AI_CloseModule();
        ScriptFixture::TearDown();
    }
    // The clock counts whole microseconds, so 1.1 becomes 1100000. The counter is unsigned, so
    // seconds must not be negative.
    void At(double seconds) { m_now = uint64_t(seconds * 1e6); }
    // Copies the ids in slot order and stops at ul_Count, because slots past the count may still
    // hold messages that were taken or cleared. Comparing the whole vector therefore checks the
    // count and the order together.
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

// The list holds five messages, so the sixth send goes to the delayed queue. It is delivered by
// the first processing that finds a free slot, or dropped once it has waited more than five
// seconds.
TEST_F(Messages, aFullListPassesTheSixthOnOnceASlotFreesAndGivesUpAfterFiveSeconds) {
    for (bool drain : {true, false}) {
        SCOPED_TRACE(drain ? "slot freed" : "list stays full");
        // The first pass leaves five messages behind, and the second needs an empty list to fill
        // again.
        AI_EvalFunc_MSGClearAll_C(Receiver);
        At(1.0);
        for (int32_t id = 1; id <= 6; ++id) Send(id);
        EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 2, 3, 4, 5}));
        EXPECT_EQ(AI_gpst_DelayedMessages->ul_Count, 1u);
        if (drain) {
            // Reading the last message also takes it off the list, which frees the slot that
            // message 6 gets below.
            EXPECT_EQ(AI_EvalFunc_MSGGetLast_C(Receiver)->i_Id, 5);
            At(1.1);
            AI_ProcessDelayedMessages();
            EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 2, 3, 4, 6}));
            // A delivered message can stay queued so that a rewind delivers it again, so the clock
            // jumps far ahead to let it expire before the count is checked.
            At(20.0);
            AI_ProcessDelayedMessages();
        } else {
            // This is 4.9 s after the send at 1.0, still within the five seconds.
            At(5.9);
            AI_ProcessDelayedMessages();
            EXPECT_EQ(AI_gpst_DelayedMessages->ul_Count, 1u) << "waits for a slot";
            // Now 5.2 s have passed: the waiting message is dropped, and the five in the list
            // stay.
            At(6.2);
            AI_ProcessDelayedMessages();
            EXPECT_EQ(Ids().size(), 5u);
        }
        EXPECT_EQ(AI_gpst_DelayedMessages->ul_Count, 0u);
    }
}

TEST_F(Messages, readingAndTakingFollowTheListRules) {
    // On an empty list the call returns the address of slot 0, neither null nor the shared empty
    // message. The slot is still blank here, so its id reads 0.
    EXPECT_EQ(AI_EvalFunc_MSGGetLast_C(Receiver), &Receiver->pst_Extended->pst_Messages->ast_Messages[0]);
    EXPECT_EQ(AI_EvalFunc_MSGGetLast_C(Receiver)->i_Id, 0);
    Send(10, 1), Send(20, 6), Send(30, 2);
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(Receiver), 3);
    // Find compares the integer whole, with -1 for any value: 5 misses the stored 6 although they
    // share a bit. Exists tests bits: 6 & 4 is not zero, 6 & 1 is.
    EXPECT_EQ(AI_EvalFunc_MSGFind_C(Receiver, 20, -1), 1);
    EXPECT_EQ(AI_EvalFunc_MSGFind_C(Receiver, 20, 5), -1);
    EXPECT_EQ(AI_EvalFunc_MSGExists_C(Receiver, 20, 4), 1);
    EXPECT_EQ(AI_EvalFunc_MSGExists_C(Receiver, 20, 1), 0);
    // Three messages fill indexes 0 to 2, so index 3 is out of range and gives the shared empty
    // message.
    EXPECT_EQ(AI_EvalFunc_MSGGet_C(Receiver, 3), &AI_gst_EmptyMessage);
    EXPECT_EQ(AI_EvalFunc_MSGGet_C(Receiver, 3)->i_Id, 0);
    // Message 30 moves from the end into slot 1, yet the result still reads 20, so it does not
    // point at the old slot.
    AI_tdst_Message *taken = AI_EvalFunc_MSGTakeAt_C(Receiver, 1);
    EXPECT_EQ(taken->i_Id, 20);
    EXPECT_EQ(Ids(), (std::vector<int32_t>{10, 30}));
    // The list is now 10, 30, 20. Taking 10 moves the final 20 into slot 0, so the order of
    // arrival is not kept.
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

// A message posted at 10.0 with a delay of 2 is due at exactly 12.0. Delivery leaves it in the
// queue, so going back before the due time arms it again, while going back before the posting
// removes it.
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
    // Only this message mentions the second object. Removing by that object must leave the plain
    // one, which then goes when its receiver is removed.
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
    // The sends give message 5 the integer 9 and message 6 the integer 1. The final call pushes
    // the count, 2.
    Run(datakit::NodeListBuilder().Int(5).Int(9).Call(8054).Int(6).Int(1).Int(2).Call(8067).Call(8060));
    EXPECT_EQ(StackInt(), 2);
    EXPECT_EQ(Ids(), (std::vector<int32_t>{5, 6}));
    Run(datakit::NodeListBuilder().Int(6).Call(8059));
    EXPECT_EQ(StackRow(), AI_C_Row_Message);
    EXPECT_EQ(AI_gast_StackTypes[AI_gi_StackLevel - 1].p_Value,
              &Receiver->pst_Extended->pst_Messages->ast_Messages[1]) << "a reference to the slot itself";
    // StackInt(2) is the earlier result: message 6 is at index 1. The later one is 1 because
    // message 5 carries 9, and 9 & 8 is not zero.
    Run(datakit::NodeListBuilder().Int(6).Int(-1).Call(8068).Int(5).Int(8).Call(8057));
    EXPECT_EQ(StackInt(2), 1);
    EXPECT_EQ(StackInt(1), 1);
    // Taking index 0 moves message 6 into that slot, so the pushed reference goes to
    // AI_gst_EmptyMessage, which now holds the taken message with its integer 9.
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
    // The owner is a global and would otherwise still point at an object of this test afterwards.
    AI_gpst_MessageOwner = nullptr;
}

TEST_F(Messages, sendFullFillsEveryFieldInScriptOrder) {
    constexpr int16_t kObject = 40, kVector = 37;
    OBJ_tdst_GameObject *sender = ScriptObject(Instance());
    OBJ_tdst_GameObject *second = ScriptObject(Instance());
    const float v1[3] = {1, 2, 3}, v2[3] = {4, 5, 6};
    // The two Local nodes below read their vectors from these offsets, 16 and 32, so the numbers
    // must match. Twelve bytes are three floats.
    std::memcpy(AI_gac_LocalStack + 16, v1, 12);
    std::memcpy(AI_gac_LocalStack + 32, v2, 12);
    AI_gpst_CurrentGameObject = AI_gpst_CalledGameObject = Receiver;
    // The nine arguments go in the order id, sender, second object, two vectors, two floats, two
    // integers. Object constants are 32-bit words, hence the conversion of the pointers.
    Run(datakit::NodeListBuilder()
            .Int(77)
            .Constant(kObject, int32_t(Mem_PtrToWord(sender)))
            .Constant(kObject, int32_t(Mem_PtrToWord(second)))
            .Local(kVector, 16)
            .Local(kVector, 32)
            .Float(0.5f)
            .Float(-2.0f)
            .Int(11)
            .Int(12)
            .Call(8056));
    EXPECT_EQ(AI_gi_StackLevel, 0);
    ASSERT_EQ(Ids(), std::vector<int32_t>{77});
    const AI_tdst_Message &m = Receiver->pst_Extended->pst_Messages->ast_Messages[0];
    EXPECT_EQ(m.st_Sender, Ref32::Of(sender));
    EXPECT_EQ(m.st_Second, Ref32::Of(second));
    EXPECT_EQ(std::memcmp(m.af_Vector1, v1, 12), 0);
    EXPECT_EQ(std::memcmp(m.af_Vector2, v2, 12), 0);
    EXPECT_EQ(m.f_Float1, 0.5f);
    EXPECT_EQ(m.f_Float2, -2.0f);
    EXPECT_EQ(m.i_Int1, 11);
    EXPECT_EQ(m.i_Int2, 12);

    // The null sender is replaced by the current object, which is still Receiver. Message 77 holds
    // slot 0, so this one is read from slot 1.
    AI_EvalFunc_MSGSendFull_C(Receiver, 78, nullptr, nullptr, reinterpret_cast<const MATH_tdst_Vector *>(v2),
                              reinterpret_cast<const MATH_tdst_Vector *>(v1), 0, 0, 0, 0);
    EXPECT_EQ(AI_EvalFunc_MSGGet_C(Receiver, 1)->st_Sender, Ref32::Of(Receiver)) << "a sender of 0 is the sender";
}

// The last two arguments are the message id and its integer. The message must arrive even when no
// sound starts and the direct call returns -1.
TEST_F(Messages, sendWithSoundSendsWhileTheSoundInterfaceIsOff) {
    AI_gpst_CurrentGameObject = AI_gpst_CalledGameObject = Receiver;
    Run(datakit::NodeListBuilder().Int(2).Int(4321).Int(9).Int(3).Call(8064));
    EXPECT_EQ(AI_gi_StackLevel, 0) << "pushes nothing";
    ASSERT_EQ(Ids(), std::vector<int32_t>{9});
    EXPECT_EQ(AI_EvalFunc_MSGGet_C(Receiver, 0)->i_Int1, 3);
    EXPECT_EQ(AI_EvalFunc_MSGGet_C(Receiver, 0)->st_Sender, Ref32::Of(Receiver));
    EXPECT_EQ(AI_EvalFunc_MSGSendWithSound_C(Receiver, 1, 5, 10, 0), -1) << "nothing plays";
    EXPECT_EQ(Ids(), (std::vector<int32_t>{9, 10}));
}

TEST_F(Messages, sendAllReachesTheListeningObjectsOfEveryLoadedWorld) {
    WOR_tdst_World *other = WOR_World_Create("other", 4, true);
    ASSERT_GE(WOR_Universe_Add(World, true), 0);
    ASSERT_GE(WOR_Universe_Add(other, false), 0);
    struct Case {
        const char *name;
        uint32_t identity, controlOn, controlOff;
        bool hears;
    };
    const Case cases[] = {
        {"listening", OBJ_C_IdentityFlag_Msg, 0, 0, true},
        {"no message list", 0, 0, 0, false},
        {"forced inactive", OBJ_C_IdentityFlag_Msg, OBJ_C_ControlFlag_ForceInactive, 0, false},
        {"not running this frame", OBJ_C_IdentityFlag_Msg, 0, OBJ_C_ControlFlag_ActiveThisFrame, false},
    };
    std::vector<OBJ_tdst_GameObject *> objects;
    for (const Case &c : cases) {
        OBJ_tdst_GameObject *object = ScriptObject(Instance(), c.identity);
        // Switches on the bits of controlOn and off those of controlOff, so a case differs from a
        // fresh object only in the flags it names.
        object->ul_ControlFlags = (object->ul_ControlFlags | c.controlOn) & ~c.controlOff;
        objects.push_back(object);
    }
    OBJ_tdst_GameObject *away = ScriptObject(Instance(), OBJ_C_IdentityFlag_Msg);
    // The object leaves its first world before it joins the other, so the broadcast cannot meet it
    // twice.
    WOR_LeaveWorld(World, away);
    WOR_World_AddObject(other, away);
    AI_gpst_CurrentGameObject = Receiver;
    AI_tdst_Message message{};
    message.i_Id = 111;
    // The call writes the sender into the caller's own message, and the sender itself is among the
    // objects reached.
    AI_EvalFunc_MSGSendAll_C(&message);
    EXPECT_EQ(message.st_Sender, Ref32::Of(Receiver));
    EXPECT_EQ(Ids(), std::vector<int32_t>{111});
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(away), 1) << "a world that is loaded but not active";
    for (size_t i = 0; i < std::size(cases); ++i) {
        objects[i]->ul_IdentityFlags |= OBJ_C_IdentityFlag_Msg; // so the count reads the list
        EXPECT_EQ(AI_EvalFunc_MSGCount_C(objects[i]), cases[i].hears ? 1 : 0) << cases[i].name;
    }
    // Moves the object back first, so that the other world no longer holds it when it is
    // destroyed.
    WOR_LeaveWorld(other, away);
    WOR_World_AddObject(World, away);
    WOR_Universe_Remove(World);
    WOR_World_Destroy(other);
}

TEST_F(Messages, sendAllOwnerStopsOnlyWhenTheOwnerHearsMessages) {
    AI_gpst_MessageOwner = nullptr;
    Run(datakit::NodeListBuilder().Int(5).Call(8061));
    EXPECT_EQ(StackInt(), 5) << "takes nothing off the stack";
    AI_gpst_MessageOwner = ScriptObject(Instance());
    Run(datakit::NodeListBuilder().Call(8061));
    AI_gpst_MessageOwner = Receiver;
    // The death test runs the call in a child process, so this process goes on afterwards. The
    // text is matched against what the call prints and must keep its spelling.
    EXPECT_DEATH(Run(datakit::NodeListBuilder().Call(8061)),
                 "The function AI_EvalFunc_MSGSendAllOwner doesn't have a C implemantation.");
    AI_gpst_MessageOwner = nullptr;
}

} // namespace

// The actor manager's small tracks: the set-up restores the flag word under
// the owner key and installs the message track, which saves it on a save
// request from another object; the removal callback saves it and tells
// GlobalState the manager is gone; the timed wait records its start.
#include <gtest/gtest.h>

#include "Actor_ManagerLayout.h"
#include "GlobalStateLayout.h"
#include "ai/AIinterp.h"
#include "ai/ai_messages.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/combat/ActorManager.h"
#include "logic/shared/AIModel.h"
#include "support/combat_arena.h"

namespace {

using AMT = SlotsActor_Manager;

class ActorManagerTracks : public CombatArena {
protected:
    void SetUp() override {
        CombatArena::SetUp();
        BindFunction(Actor_Manager_C_MessageKey, Actor_Manager_MessageTrack);
        removal = BindFunction(Actor_Manager_C_RemovalKey, Actor_Manager_RemovalCallback);
        waitTest = BindFunction(Actor_Manager_C_WaitTestKey, Actor_Manager_WaitTestTrack);
        manager = ModelObject<SlotsActor_Manager>(0, {Actor_Manager_SetUpTrack});
        AMT::mi_OwnerKey(Vars(manager)) = 0x4411;
    }
    // Saves the word under the owner key through the message track.
    void SaveRequest(OBJ_tdst_GameObject *sender, int32_t first = 1) {
        AI_tdst_Message message{};
        message.st_Sender = Ref32::Of(sender);
        message.i_Id = 7;
        message.i_Int1 = first;
        AI_EvalFunc_MSGSend_C(manager, &message);
        Frame();
    }
    int32_t Restored() {
        AMT::mi_StoryFlags(Vars(manager)) = 0;
        Actor_Manager_fn_RestoreFlags(manager);
        return AMT::mi_StoryFlags(Vars(manager));
    }
    OBJ_tdst_GameObject *manager = nullptr;
    AI_tdst_Function *removal = nullptr, *waitTest = nullptr;
};

TEST_F(ActorManagerTracks, TheSetUpRestoresAndTheMessageTrackSavesOnAnotherObjectsRequest) {
    AMT::mi_StoryFlags(Vars(manager)) = 0x30;
    Actor_Manager_fn_SaveFlags(manager);
    AMT::mi_StoryFlags(Vars(manager)) = 0;
    Frame();
    EXPECT_EQ(AMT::mi_StoryFlags(Vars(manager)), 0x30) << "restored at set-up";
    EXPECT_EQ(Vars(manager)->apst_TrackFunction[0]->pfn_Native, Actor_Manager_MessageTrack);

    AMT::mi_StoryFlags(Vars(manager)) = 0x41;
    SaveRequest(manager);
    EXPECT_EQ(Restored(), 0x30) << "its own request saves nothing";
    AMT::mi_StoryFlags(Vars(manager)) = 0x41;
    SaveRequest(hero, 2);
    EXPECT_EQ(Restored(), 0x30) << "not a save";
    AMT::mi_StoryFlags(Vars(manager)) = 0x41;
    SaveRequest(hero);
    EXPECT_EQ(Restored(), 0x41);
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(manager), 0);
}

TEST_F(ActorManagerTracks, TheRemovalCallbackSavesAndClearsThePresenceWord) {
    Frame();
    SlotsGlobalState::mi_ActorManager(Vars(globalState)) = 1;
    AMT::mi_StoryFlags(Vars(manager)) = 0x7;
    {
        ContextScope scope(manager);
        Actor_Manager_RemovalCallback();
    }
    EXPECT_EQ(SlotsGlobalState::mi_ActorManager(Vars(globalState)), 0);
    EXPECT_EQ(Restored(), 0x7);
}

TEST_F(ActorManagerTracks, TheTimedWaitRecordsItsStartAndHoldsTheTrack) {
    OBJ_tdst_GameObject *waiting = ModelObject<SlotsActor_Manager>(0, {Actor_Manager_WaitStartTrack});
    Frame();
    Frame();
    EXPECT_FLOAT_EQ(AMT::mf_WaitStart(Vars(waiting)), RealStep);
    EXPECT_EQ(Vars(waiting)->apst_TrackFunction[0], waitTest);
}

} // namespace

// The save point on the menus world with a checkpoint sector, the rewind
// manager and the Global object's factory countdown: its trigger selector,
// the start it waits for, the sector re-armed, the frames it waits and the
// save-point box it opens.
#include <gtest/gtest.h>

#include <cstdint>

#include "GlobalLayout.h"
#include "MenusLayout.h"
#include "SavePointLayout.h"
#include "SectorLayout.h"
#include "VCR_ManagerLayout.h"
#include "ai/AIinterp.h"
#include "ai/builtins/AIobjflags.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORstruct.h"
#include "logic/managers/SavePoint.h"
#include "logic/managers/SectorManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"
#include "support/menus_world.h"

namespace save_point_test {

using P = SlotsSavePoint;

// Sets up a save point linked to a sector and runs its start frame, so each test begins with the
// trigger track armed. From there a matching message puts the sequence on track 2,
// SavePoint_fn_Start lets that sequence leave its idle state, and later frames carry it to the
// save box. One test skips this path and calls SavePoint_fn_BeginSave directly.
class SavePoint : public MenusWorld {
protected:
    void SetUp() override {
        MenusWorld::SetUp();
        trigger = BindFunction(SavePoint_C_TriggerTrackKey, SavePoint_TriggerTrack);
        sequence = BindFunction(SavePoint_C_SequenceKey, SavePoint_Sequence);
        rewind = ModelObject<SlotsVCR_Manager>(AIModel_C_Key_RewindManager);
        sector = ModelObject<SlotsSector>(0);
        // Both flags are set beforehand, so that finding 0 later proves the sector was re-armed.
        SlotsSector::mi_Flags(AI_InstanceOf(sector)) = Sector_C_Disabled | Sector_C_Triggered;
        point = ModelObject<P>(0, {SavePoint_Start, SavePoint_SetUp});
        // The low 16 bits select the message id and the high bits its first integer, so this point
        // answers to message 2 with integer 7.
        P::mi_Trigger(S()) = 2 | (7 << 16);
        P::mi_IdTens(S()) = 24;
        P::mi_IdUnits(S()) = 4;
        P::mo_Sector(S()) = AIModel_Ref(sector);
        // A value of -1 means no commit is pending, so the sequence does not have to wait for one.
        SlotsGlobal::mi_FactoryCommitCountdown(AI_InstanceOf(global)) = -1;
        Frame(); // the start: the trigger track on track 0, the message list and flag
    }
    AI_tdst_Instance *S() const { return AI_InstanceOf(point); }
    AI_tdst_Function *PointTrack(int track) const { return S()->apst_TrackFunction[track]; }
    bool DoneFlag() const { return AI_EvalFunc_OBJFlagsTest_C(point, SavePoint_C_DoneFlag) != 0; }

    OBJ_tdst_GameObject *point = nullptr, *sector = nullptr, *rewind = nullptr;
    AI_tdst_Function *trigger = nullptr, *sequence = nullptr;
};

TEST_F(SavePoint, theStartArmsTheTriggerTrackAndSetsTheFlagOnce) {
    EXPECT_EQ(PointTrack(0), trigger);
    EXPECT_EQ(PointTrack(1), nullptr) << "the set-up runs once";
    EXPECT_TRUE(DoneFlag());
}

TEST_F(SavePoint, onlyTheSelectedMessageWithItsFirstIntegerTriggers) {
    struct Case {
        int32_t id, int1;
        // The third case swaps the two numbers of the matching message, which catches a selector
        // that reads its halves the wrong way round.
        bool triggers;
    } cases[] = {{2, 5, false}, {3, 7, false}, {7, 2, false}, {2, 7, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " " << c.int1);
        // Emptied before each case, because a sequence started by an earlier case would look like
        // a trigger in this one.
        S()->apst_TrackFunction[2] = nullptr;
        Inject(point, c.id, c.int1);
        Frame();
        EXPECT_EQ(PointTrack(2) == sequence, c.triggers);
    }
    P::mi_Trigger(S()) = 5;
    S()->apst_TrackFunction[2] = nullptr;
    Inject(point, 5, 99);
    Frame();
    EXPECT_EQ(PointTrack(2), sequence) << "below 0x10000 any first integer";
}

TEST_F(SavePoint, aTriggeredPointWaitsForItsStartThenSavesAfterTheFactoryCommit) {
    Inject(point, 2, 7);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(PointTrack(2), sequence);
    // The message only puts the sequence on its track. It stays in state 0, and IsDone answers 0,
    // until SavePoint_fn_Start is called.
    EXPECT_EQ(P::mi_State(S()), 0) << "idle until started";
    int32_t done = -1;
    SavePoint_fn_IsDone(point, &done);
    EXPECT_EQ(done, 0);

    // Nothing in this scene lowers the countdown, so the sequence stays in state 8 until the test
    // sets it to -1.
    SlotsGlobal::mi_FactoryCommitCountdown(AI_InstanceOf(global)) = 2;
    SavePoint_fn_Start(point);
    Frame();
    EXPECT_EQ(P::mi_State(S()), 2);
    EXPECT_EQ(SlotsSector::mi_Flags(AI_InstanceOf(sector)), 0) << "the sector re-armed";
    EXPECT_FLOAT_EQ(SlotsVCR_Manager::mf_LockOutTime(AI_InstanceOf(rewind)), 1.0f) << "the rewind budget drained";
    Frame();
    Frame();
    Frame();
    EXPECT_EQ(P::mi_State(S()), 8) << "three frames";
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_EQ(P::mi_State(S()), 8) << "the factory's commit still counts down";
    EXPECT_EQ(SlotsMenus::mi_SaveStage(M()), 0);
    SlotsGlobal::mi_FactoryCommitCountdown(AI_InstanceOf(global)) = -1;
    // The start already set this flag in SetUp. It is cleared here so that finding it set
    // afterwards shows the finished save sets it too.
    AI_EvalFunc_OBJFlagsSetMask_C(point, 0, SavePoint_C_DoneFlag);
    Frame();
    EXPECT_EQ(P::mi_State(S()), SavePoint_C_Done);
    SavePoint_fn_IsDone(point, &done);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(DoneFlag());
    EXPECT_EQ(PointTrack(2), nullptr);
    EXPECT_EQ(SlotsMenus::mi_SavePointId(M()), 244) << "10 x 24 + 4";
    EXPECT_EQ(SlotsMenus::mi_SaveStage(M()), 1) << "the save-point box's sequence runs";
}

TEST_F(SavePoint, aSectorOfAnotherWorldIsTracedAndReArmedAnyway) {
    WOR_tdst_World *own = sector->pst_World;
    WOR_tdst_World other{};
    sector->pst_World = &other;
    SavePoint_fn_BeginSave(point);
    sector->pst_World = own;
    EXPECT_STREQ(AIModel_LastTrace(),
                 "AI Error: The Checkpoint in the vision is not part of the same world as the VellVision");
    EXPECT_EQ(SlotsSector::mi_Flags(AI_InstanceOf(sector)), 0);

    // Reference 0 means the point has no sector, and the save then begins without a trace.
    P::mo_Sector(S()) = 0;
    const uint32_t traces = AIModel_gul_TraceCount;
    SavePoint_fn_BeginSave(point);
    EXPECT_EQ(AIModel_gul_TraceCount, traces) << "no sector: nothing";
}

} // namespace save_point_test

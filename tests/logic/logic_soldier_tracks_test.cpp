// The soldier's start-up and message tracks and its short tracks: the grid
// cell it marks, the life it starts with, the messages it drops, holds,
// swallows or queues, getting up and lying down.
#include <gtest/gtest.h>

#include "CombatActorLayout.h"
#include "ScriptedPathLayout.h"
#include "VCR_ManagerLayout.h"
#include "VellManLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIgrid.h"
#include "engine/OBJects/OBJmessages.h"
#include "engine/animation/ANIstruct.h"
#include "logic/camera/ScriptedPath.h"
#include "logic/combat/CombatOrder.h"
#include "logic/combat/VellManChoice.h"
#include "logic/combat/VellManTracks.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/CombatActor.h"
#include "logic/shared/ModelStubs.h"
#include "logic/shared/WellKnown.h"
#include "support/combat_arena.h"

namespace {

using VM = SlotsVellMan;

class SoldierTracks : public CombatArena {
protected:
    void SetUp() override {
        CombatArena::SetUp();
        soldier = Soldier({2.5f, 1.5f, 0.0f});
        vars = Vars(soldier);
        VM::mv_Position(vars) = {2.5f, 1.5f, 0.0f};
    }
    int Run(int (*track)()) {
        ContextScope scope(soldier);
        return track();
    }
    void Send(int32_t id, int32_t int1 = 0, int32_t int2 = 0, float float1 = 0.0f) {
        AI_tdst_Message message{};
        message.i_Id = id;
        message.i_Int1 = int1;
        message.i_Int2 = int2;
        message.f_Float1 = float1;
        AI_EvalFunc_MSGSend_C(soldier, &message);
    }
    OBJ_tdst_GameObject *soldier = nullptr;
    AI_tdst_Instance *vars = nullptr;
};

TEST_F(SoldierTracks, StartUpMarksTheCellOnceTakesItsLifeAndInstallsTheMessageTrack) {
    MakeGrid();
    AI_tdst_Function *messages = BindFunction(VellMan_C_MessageTrackKey, VellMan_MessageTrack);
    VM::mi_LifeMax(vars) = 7;
    VM::ai_ListedActions(vars, 2) = 40;
    VM::af_ComboDistance(vars, 2) = 2.5f;
    VM::af_ComboDistance(vars, 3) = 9.0f; // no action there: not counted
    ResetTraces();
    Run(VellMan_StartUpTrack);
    const MATH_tdst_Vector at{2.5f, 1.5f, 0.0f};
    EXPECT_EQ(AI_EvalFunc_GRIDCellGet_C(&at), 32);
    EXPECT_EQ(VM::mi_GridMarked(vars), 1);
    EXPECT_EQ(VM::mi_Life(vars), 7);
    EXPECT_EQ(VM::mi_PresenceState(vars), 2);
    EXPECT_FLOAT_EQ(VM::mf_AttackReach(vars), 2.0f);
    EXPECT_EQ(VM::mi_DefenceMask(vars), 0x110B);
    EXPECT_EQ(vars->apst_TrackFunction[1], messages);
    EXPECT_EQ(Traces("AI Error: The soldier's life maximum is 0"), 0);
    EXPECT_EQ(Traces("AI Error: Pelvis not found"), 1) << "the arena's soldier has no skeleton";

    // A cell already 32 is left alone and not marked as the soldier's.
    VM::mi_LifeMax(vars) = 0;
    Run(VellMan_StartUpTrack);
    EXPECT_EQ(VM::mi_GridMarked(vars), 0);
    EXPECT_EQ(Traces("AI Error: The soldier's life maximum is 0"), 1);
    EXPECT_EQ(VM::mi_Life(vars), 0);
}

TEST_F(SoldierTracks, IgnoredMessagesAreAllDroppedEvenCombatOrders) {
    VM::mi_IgnoreMessages(vars) = 1;
    AI_tdst_Message order{};
    CombatOrder_fn_BuildKind2(soldier, &order, AIModel_Ref(hero));
    AI_EvalFunc_MSGSend_C(soldier, &order);
    Send(2, 556, 0, 9.0f);
    Run(VellMan_MessageTrack);
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(soldier), 0);
    EXPECT_EQ(VM::mi_OrderCount(vars), 0);
    EXPECT_EQ(VM::mi_Life(vars), 0);

    VM::mi_IgnoreMessages(vars) = 0;
    AI_EvalFunc_MSGSend_C(soldier, &order);
    Send(2, 556, 0, 9.0f);
    Run(VellMan_MessageTrack);
    EXPECT_EQ(VM::mi_OrderCount(vars) + (SlotsCombatActor::mm_NextOrder(vars).i_Id == CombatOrder_C_Id ? 1 : 0), 1)
        << "the order is queued";
    EXPECT_EQ(VM::mi_Life(vars), 9);
    EXPECT_EQ(VM::mi_LifeMax(vars), 9);
}

TEST_F(SoldierTracks, AWeaponMessageWaitsOnlyForAPartnerThatIsThere) {
    VM::mo_TakenTargets(vars, 0) = AIModel_Ref(hero);
    Send(2, 213);
    Run(VellMan_MessageTrack);
    EXPECT_EQ(VM::mo_TakenTargets(vars, 0), 0u) << "the combat slots cleared";
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(soldier), 0) << "and the message dropped";

    Send(2, 214);
    Send(2, 213);
    Run(VellMan_MessageTrack);
    ASSERT_EQ(AI_EvalFunc_MSGCount_C(soldier), 1) << "the later one is held and sent back";
    EXPECT_EQ(AI_EvalFunc_MSGGet_C(soldier, 0)->i_Int1, 213);
}

TEST_F(SoldierTracks, ScriptedActionsAreStoredStartedAndEndedOrDeferred) {
    OBJ_tdst_GameObject *path = ModelObject<SlotsScriptedPath>(0);
    BindModel(ScriptedPath_C_ModelKey, AI_InstanceOf(path)->pst_Model);
    SlotsScriptedPath::ao_PointActors(Vars(path), 0) = AIModel_Ref(soldier);
    VellMan_fn_RegisterActions(soldier);
    auto script = [&](int32_t code, int32_t parameter = -1) {
        AI_tdst_Message message{};
        message.i_Id = 7;
        message.i_Int1 = code;
        message.i_Int2 = parameter;
        message.af_Vector1[0] = 41.0f;
        message.st_Sender.ul_Word = AIModel_Ref(path);
        AI_EvalFunc_MSGSend_C(soldier, &message);
        Run(VellMan_MessageTrack);
    };
    script(10);
    EXPECT_EQ(VM::mi_ScriptRunning(vars), 0) << "nothing stored yet";
    script(9, 4);
    EXPECT_EQ(VM::mi_ScriptStored(vars), 1);
    script(2);
    EXPECT_EQ(VM::mi_ScriptRunning(vars), 1) << "a listing path starts it";
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(soldier), 41);
    script(3);
    EXPECT_EQ(VM::mi_ScriptRunning(vars), 1) << "its parameter defers the end";
    EXPECT_EQ(VM::mi_ScriptedReleasePending(vars), 1);
    Run(VellMan_MessageTrack);
    EXPECT_EQ(VM::mi_ScriptedReleasePending(vars), 0) << "cleared each frame";
    VM::mi_ScriptParameter(vars) = -1;
    script(3);
    EXPECT_EQ(VM::mi_ScriptRunning(vars), 0);
}

TEST_F(SoldierTracks, AShakeIsSwallowedByAHitThatHolds70) {
    VM::mo_HitList(vars, 1) = 70;
    VM::mo_HitList(vars, 3) = 70;
    VM::mo_HitList(vars, 4) = 5;
    Send(115);
    Run(VellMan_MessageTrack);
    EXPECT_EQ(VM::mo_HitList(vars, 1), 0u);
    EXPECT_EQ(VM::mo_HitList(vars, 3), 0u);
    EXPECT_EQ(VM::mo_HitList(vars, 4), 5u);
}

TEST_F(SoldierTracks, GettingUpGivesHalfTheLifeByIntegerDivision) {
    AI_EvalFunc_ACTActionSet_C(soldier, 39);
    ANI_ActionPlayer(ANI_ObjectAnim(soldier))->uw_Mode &= uint16_t(~ACT_C_Mode_Finished);
    VM::mi_LifeMax(vars) = 5;
    CombatActor::fn_RegisterAction(soldier, 0x08020010); // the stance it recovers into, class 8
    Run(VellMan_RecoveryTrack);
    EXPECT_EQ(VM::mi_BehaviourDone(vars), 0) << "still getting up";
    EXPECT_EQ(VM::mi_Life(vars), 0);
    ANI_ActionPlayer(ANI_ObjectAnim(soldier))->uw_Mode |= ACT_C_Mode_Finished;
    Run(VellMan_RecoveryTrack);
    EXPECT_EQ(VM::mi_BehaviourDone(vars), 1);
    EXPECT_EQ(VM::mi_Life(vars), 2);
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(soldier), 16) << "the registered stance 16 started";
    EXPECT_EQ(VM::mi_ActionFlags(vars), 0x08) << "its class byte kept";

    ANI_ActionPlayer(ANI_ObjectAnim(soldier))->uw_Mode |= ACT_C_Mode_Finished; // the stance played out
    Run(VellMan_WaitTrack);
    EXPECT_EQ(VM::mi_BehaviourDone(vars), 1);
    ANI_ActionPlayer(ANI_ObjectAnim(soldier))->uw_Mode &= uint16_t(~ACT_C_Mode_Finished);
    Run(VellMan_WaitTrack);
    EXPECT_EQ(VM::mi_BehaviourDone(vars), 0);
}

TEST_F(SoldierTracks, LyingSevenSecondsAfterTheLastHitTheSoldierDies) {
    OBJ_tdst_GameObject *rewind = ModelObject<SlotsVCR_Manager>(AIModel_C_Key_RewindManager);
    struct Case {
        float dissolve;
        int32_t death;
    } const cases[] = {{0.0f, 87}, {1.0f, 95}};
    for (const Case &k : cases) {
        SlotsVCR_Manager::mf_LockOutTime(Vars(rewind)) = 0.0f;
        AIModel_FindStub("VellEnemy_fn_Reset")->ul_Calls = 0;
        VM::mf_DissolveDeath(vars) = k.dissolve;
        VM::mf_LastHitTime(vars) = AI_EvalFunc_TIMEGet_C();
        RealStep = 1.0f;
        for (int i = 0; i < 7; ++i) Frame();
        Run(VellMan_LyingDownTrack);
        EXPECT_EQ(AIModel_FindStub("VellEnemy_fn_Reset")->ul_Calls, 0u) << "7 s are not yet past";
        Frame();
        Run(VellMan_LyingDownTrack);
        EXPECT_FLOAT_EQ(SlotsVCR_Manager::mf_LockOutTime(Vars(rewind)), 0.3f) << "the rewind budget drained";
        EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(soldier), k.death);
        EXPECT_EQ(AIModel_FindStub("VellEnemy_fn_Reset")->ul_Calls, 1u);
    }
}

} // namespace

// The soldier model's life cycle: the spawn order and its options, the
// registration with the two managers, the attacker slot of level events,
// scripted actions, destinations, death and the hand-back to the spawner.
#include <gtest/gtest.h>

#include "Actor_ManagerLayout.h"
#include "CombatMgrLayout.h"
#include "GlobalStateLayout.h"
#include "ScriptedPathLayout.h"
#include "SpawnerLayout.h"
#include "CombatActorLayout.h"
#include "VellManLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaterials.h"
#include "ai/builtins/AImodifiers.h"
#include "ai/builtins/AIobjflags.h"
#include "engine/OBJects/OBJmessages.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORworld.h"
#include "logic/camera/ScriptedPath.h"
#include "logic/combat/ActorManager.h"
#include "logic/combat/CombatManager.h"
#include "logic/combat/CombatMgr.h"
#include "logic/combat/CombatOrder.h"
#include "logic/combat/VellMan.h"
#include "logic/combat/VellManChoice.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "support/blades_modifiers.h"
#include "support/combat_arena.h"

namespace {

using VM = SlotsVellMan;
using CM = SlotsCombatMgr;

// Fixture for all the tests below: one soldier at (20, 10, 0), a spawner whose first child is that
// soldier, and a small network. The tests call the model's functions directly and read the results
// from the soldier's variables, its message list and the managers' blocks.
class SoldierModel : public CombatArena {
protected:
    // The order matters: the soldier has to exist before its reference can be written into the
    // spawner's child list, and the flag 1 put on link 0 is the value the first test reads back
    // from the soldier as its path step flags.
    void SetUp() override {
        CombatArena::SetUp();
        soldier = Soldier({20.0f, 10.0f, 0.0f});
        vars = Vars(soldier);
        VellMan_fn_RegisterActions(soldier);
        // A spawner's block listing the soldier as its first child (what its death reports to).
        spawner = NativeObject({}, WordModel(SpawnerLayout::Words * 4));
        SlotsSpawner::ao_Children(Vars(spawner), 0) = AIModel_Ref(soldier);
        MakeNetwork();
        SetLinkFlags(0, 1);
    }
    static AIModel_tdst_Stub &Stub(const char *name) { return *AIModel_FindStub(name); }
    // Builds the message a spawner would send. The number ends up as the soldier's event number,
    // the sender as its spawner, and the second reference as the network node it starts from; the
    // float selects how the order is handled.
    AI_tdst_Message SpawnOrder(float kind, int32_t number = 7) {
        AI_tdst_Message order{};
        order.i_Id = 2;
        order.i_Int1 = 550;
        order.i_Int2 = number;
        order.f_Float1 = kind;
        order.st_Sender.ul_Word = AIModel_Ref(spawner);
        order.st_Second.ul_Word = AIModel_Ref(nodes[0]);
        return order;
    }
    // The last message the soldier received (taken from its list), an empty one when none.
    AI_tdst_Message TakeLast() {
        // The count is checked first because the last message is dereferenced. It is returned as a
        // copy, so a test can clear the soldier's list and still look at what it took.
        return AI_EvalFunc_MSGCount_C(soldier) ? *AI_EvalFunc_MSGGetLast_C(soldier) : AI_tdst_Message{};
    }
    // Reads the object's own control flag, so it tells the result whichever function did the
    // hiding or showing.
    static bool Hidden(OBJ_tdst_GameObject *object) { return (object->ul_ControlFlags & OBJ_C_ControlFlag_ForceInvisible) != 0; }
    OBJ_tdst_GameObject *soldier = nullptr, *spawner = nullptr;
    AI_tdst_Instance *vars = nullptr;
};

// Sends three orders to the same soldier, with the floats 1.0, 2.0 and 0.0. The first moves it on
// to the next node, the second keeps it on the given one, and each ends in a posted combat order
// whose first integer is the kind chosen.
TEST_F(SoldierModel, ASpawnOrderHandsTheNetworkOnAndOrdersTheSoldierByItsFloat) {
    VM::mi_ApproachKind1(vars) = 1;
    VM::mi_ApproachKind2(vars) = 1;
    VM::mi_ApproachKind3(vars) = 1;
    VM::mo_Target(vars) = AIModel_Ref(hero);

    ResetTraces();
    AI_tdst_Message order = SpawnOrder(1.0f, 7);
    VellMan_fn_OnSpawnOrder(soldier, &order);
    EXPECT_EQ(AIModel_ResolveRef(VM::mo_ZoneReference(vars)), nodes[1]) << "the root's next node";
    EXPECT_EQ(AIModel_ResolveRef(VM::mo_Spawner(vars)), spawner);
    EXPECT_EQ(VM::mi_EventNumber(vars), 7);
    EXPECT_EQ(VM::mi_PathStepFlags(vars), 1) << "the link taken";
    // Nobody has been added to the combat manager in this test, so the slot request finds no entry
    // and leaves its trace. That failure is also why the order falls back to kind 1 below.
    EXPECT_EQ(Traces("Invalid actor. Not found in MAtrixLayout"), 1) << "kind 3 asks for an attack slot first";
    AI_tdst_Message posted = TakeLast();
    EXPECT_EQ(posted.i_Id, CombatOrder_C_Id);
    EXPECT_EQ(posted.i_Int1, 1) << "no attack slot: a move along the network";
    // Emptied between orders, so that the next message taken can only come from the next order.
    AI_EvalFunc_MSGClearAll_C(soldier);

    order = SpawnOrder(2.0f);
    VellMan_fn_OnSpawnOrder(soldier, &order);
    EXPECT_EQ(AIModel_ResolveRef(VM::mo_ZoneReference(vars)), nodes[0]) << "2.0 stays on the given node";
    posted = TakeLast();
    EXPECT_EQ(posted.i_Id, CombatOrder_C_Id);
    EXPECT_EQ(posted.i_Int1, 2);
    EXPECT_EQ(posted.st_Second.ul_Word, AIModel_Ref(hero));
    AI_EvalFunc_MSGClearAll_C(soldier);

    // Only kind 1 stays enabled. The traces are reset as well, so the count of 0 at the end shows
    // that this order asked for no attack slot.
    VM::mi_ApproachKind2(vars) = 0;
    VM::mi_ApproachKind3(vars) = 0;
    ResetTraces();
    order = SpawnOrder(0.0f);
    VellMan_fn_OnSpawnOrder(soldier, &order);
    posted = TakeLast();
    EXPECT_EQ(posted.i_Id, CombatOrder_C_Id);
    EXPECT_EQ(posted.i_Int1, 1) << "any other float: kind 1";
    EXPECT_EQ(Traces("Invalid actor. Not found in MAtrixLayout"), 0);
}

// Covers the option bits a spawn order reads from the actor flags: first the three weight bits,
// then the hiding and placing bits with and without the teleport switch.
TEST_F(SoldierModel, TheSpawnOptionsAndWeights) {
    // The weights of the set bits add up: 0x60000000 is 0x40000000 plus 0x20000000, so 3 + 2 = 5,
    // and 0xe0000000 holds all three, so 5 + 3 + 2 = 10.
    struct Case {
        uint32_t bits;
        float weight;
    } const cases[] = {{0x20000000u, 2.0f}, {0x40000000u, 3.0f}, {0x80000000u, 5.0f}, {0xe0000000u, 10.0f},
                       {0x60000000u, 5.0f}};
    for (const Case &k : cases) {
        // Reset to a value no sum of weights can give, so a result left over from the previous
        // case cannot pass for a new one.
        VM::mf_SpawnWeight(vars) = -1.0f;
        // The variable is a signed 32-bit word, so the top weight bit makes it negative; what
        // counts is the bit pattern, not the number.
        VM::mi_ActorFlags(vars) = int32_t(k.bits);
        AI_tdst_Message order = SpawnOrder(0.0f);
        VellMan_fn_OnSpawnOrder(soldier, &order);
        EXPECT_FLOAT_EQ(VM::mf_SpawnWeight(vars), k.weight) << std::hex << k.bits;
    }
    VM::mf_SpawnWeight(vars) = -1.0f;
    VM::mi_ActorFlags(vars) = 0;
    AI_tdst_Message order = SpawnOrder(0.0f);
    VellMan_fn_OnSpawnOrder(soldier, &order);
    EXPECT_FLOAT_EQ(VM::mf_SpawnWeight(vars), -1.0f) << "no weight bit: unchanged";

    // Hiding and placing need the teleport switch; without it the bits are dropped.
    VM::mi_ActorFlags(vars) = 0x4000 | 0x8000 | 0x800;
    VellMan_fn_OnSpawnOrder(soldier, &order);
    // 0x4000 and 0x8000 are cleared while 0x800 stays, so the dropping is selective and other
    // options in the same word survive.
    EXPECT_EQ(VM::mi_ActorFlags(vars), 0x800);
    EXPECT_EQ(VM::mi_Options1535(vars) & 0x400, 0x400);
    EXPECT_FALSE(Hidden(soldier));

    VM::mi_ActorFlags(vars) = 0x4000;
    VM::mi_TeleportAllowed(vars) = 1;
    VellMan_fn_OnSpawnOrder(soldier, &order);
    EXPECT_TRUE(Hidden(soldier));
    // This step relies on the one before it: the soldier is still hidden from the 0x4000 order,
    // which is what makes being shown again visible to the test.
    VM::mi_ActorFlags(vars) = 0x8000;
    // The height 3 differs from the soldier's starting height 0 and its x of 20 from the network's
    // 0, so the point (0, 10, 3) shows which coordinates came from where.
    VM::mv_Position(vars) = {20.0f, 10.0f, 3.0f};
    VellMan_fn_OnSpawnOrder(soldier, &order);
    EXPECT_FALSE(Hidden(soldier)) << "brought in: shown";
    const MATH_tdst_Vector point = VM::mv_OrderPoint(vars);
    EXPECT_FLOAT_EQ(point.x, 0.0f);
    EXPECT_FLOAT_EQ(point.y, 10.0f);
    EXPECT_FLOAT_EQ(point.z, 3.0f) << "the network's place at the soldier's own height";
    // With the teleport switch on the placing bit is kept, unlike in the run without it.
    EXPECT_EQ(VM::mi_ActorFlags(vars), 0x8000);
}

// Runs the registration track twice, without and with combat music, and looks for the soldier in
// both managers and for its keyed callback.
TEST_F(SoldierModel, TheRegistrationJoinsBothManagersAndNamesTheRemovalCallback) {
    // Bound before the track runs, so that the function found among the soldier's callbacks can be
    // compared with this pointer.
    AI_tdst_Function *removal = BindFunction(VellMan_C_RemovalCallbackKey, VellMan_RemovalCallback);
    {
        // The track takes no arguments; the scope makes the soldier the object it runs for, and
        // ends before the checks.
        ContextScope scope(soldier);
        VellMan_RegistrationTrack();
    }
    AI_tdst_Instance *actors = Vars(actorManager);
    EXPECT_EQ(SlotsActor_Manager::mi_ActiveCount(actors, 1), 1);
    EXPECT_EQ(AIModel_ResolveRef(SlotsActor_Manager::mo_ActiveActors(actors, 0, 1)), soldier);
    bool fighter = false;
    // Searches 20 entries because the test does not depend on which one the soldier was given.
    for (int i = 0; i < 20; ++i) fighter |= AIModel_ResolveRef(CM::mt_Actors(Vars(combatManager), i)) == soldier;
    EXPECT_TRUE(fighter) << "type 1 from the soldier's actor type";
    bool keyed = false;
    // Function and kind must match in the same entry; the removal callback is entered as kind 6,
    // and the clean-up at the end has to name that same kind.
    for (int32_t i = 0; i < vars->i_NbCallbacks; ++i)
        keyed |= vars->pst_Callbacks[i].pst_Function == removal && vars->pst_Callbacks[i].i_Kind == 6;
    EXPECT_TRUE(keyed);
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(soldier), 0) << "no combat music: idle";

    CM::mi_MusicOn(Vars(combatManager)) = 1;
    {
        ContextScope scope(soldier);
        VellMan_RegistrationTrack();
    }
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(soldier), 16) << "combat music: the guard stance";
    // The world's teardown destroys the managers first: the callback would find them gone.
    for (int i = 0; i < 2; ++i) AI_EvalFunc_AIKeyedEntryRemove_C(soldier, soldier, 6, removal);
}

// Grants and releases carry a number and act only when it equals the soldier's event number, here
// 5; the calls with 4 must change nothing.
TEST_F(SoldierModel, TheAttackerSlotOfLevelEvents) {
    VM::mi_EventNumber(vars) = 5;
    VellMan_fn_GrantAttackerSlot(soldier, 4);
    EXPECT_EQ(VM::mi_Disengaged(vars), 0) << "another number";
    // Raised by hand before the matching grant, so that its clearing can be seen.
    VM::mi_HurtAwaitingSlot(vars) = 1;
    VellMan_fn_GrantAttackerSlot(soldier, 5);
    EXPECT_EQ(VM::mi_Disengaged(vars), 1);
    EXPECT_EQ(VM::mi_HurtAwaitingSlot(vars), 0);
    EXPECT_FLOAT_EQ(VM::mf_AttackerSlotTime(vars), AI_EvalFunc_TIMEGet_C());

    int32_t added = 0;
    CombatMgr_fn_bAddActor(combatManager, &added, 2, hero);
    // The test writes the soldier into the attackers table itself and makes the hero its target,
    // which gives the release an entry to clear.
    CM::mt_Attackers(Vars(combatManager), 1, 0, 0) = AIModel_Ref(soldier);
    VM::mo_Target(vars) = AIModel_Ref(hero);
    VellMan_fn_ReleaseAttackerSlot(soldier, 4);
    EXPECT_EQ(VM::mi_Disengaged(vars), 1);
    VellMan_fn_ReleaseAttackerSlot(soldier, 5);
    EXPECT_EQ(VM::mi_Disengaged(vars), 0);
    EXPECT_EQ(CM::mt_Attackers(Vars(combatManager), 1, 0, 0), 0u) << "out of the hero's attackers";

    // The withdraw-all value hides and kills the soldier whatever its number.
    VellMan_fn_GrantAttackerSlot(soldier, VellMan_C_WithdrawAll);
    EXPECT_TRUE(Hidden(soldier));
    EXPECT_EQ(VM::mi_Busy(vars), 1);
    EXPECT_EQ(VM::mi_SpecialState(vars), 6);
}

// Follows a script from storing through starting to ending, then ends once more with nothing left
// to resume.
TEST_F(SoldierModel, ScriptedActionsStartAndEnd) {
    AI_tdst_Message script{};
    script.i_Id = 7;
    script.i_Int1 = 9;
    script.i_Int2 = -1;
    // Float 1 is a duration: starting the script turns it into an end time, the current time plus
    // 2. The second vector is the scripted position, and the first vector's x of 41.4 is stored as
    // action 41.
    script.f_Float1 = 2.0f;
    script.f_Float2 = 0.5f;
    script.af_Vector1[0] = 41.4f;
    script.af_Vector2[0] = 1.0f;
    script.af_Vector2[1] = 2.0f;
    script.af_Vector2[2] = 3.0f;
    VellMan_fn_StoreScriptedAction(soldier, &script);
    EXPECT_EQ(VM::mi_ScriptStored(vars), 1);
    EXPECT_EQ(VM::mi_ScriptedAction(vars), 41);
    EXPECT_EQ(VM::mi_ScriptParameter(vars), -1);
    EXPECT_FLOAT_EQ(VM::mf_ScriptFloat(vars), 0.5f);
    EXPECT_FLOAT_EQ(VM::mv_ScriptedPosition(vars).z, 3.0f);

    int32_t idle = 0;
    // Storing a script does not make the soldier busy; it counts as idle until the script is
    // started.
    VellMan_fn_IsScriptIdle(soldier, &idle);
    EXPECT_EQ(idle, 1);
    // Set before the start, which saves it as the action to resume; ending the script requests it
    // again and puts the saved value back to -1.
    VM::mi_RequestedAction(vars) = 3;
    VellMan_fn_StartScriptedAction(soldier);
    VellMan_fn_IsScriptIdle(soldier, &idle);
    EXPECT_EQ(idle, 0);
    EXPECT_FLOAT_EQ(VM::mf_ScriptedStart(vars), AI_EvalFunc_TIMEGet_C() + 2.0f) << "its end time";
    EXPECT_EQ(VM::mi_ResumeAction(vars), 3);
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(soldier), 41);
    // Only the low 16 bits hold the action number compared here, so the mask leaves the upper half
    // out of the check.
    EXPECT_EQ(VM::mi_RequestedAction(vars) & 0xffff, 130) << "the scripted behaviour";

    VM::mi_AttackTimerEnabled(vars) = 1;
    // A stamp that differs from the current time, so a restarted timer can be told from an
    // untouched one.
    SlotsCombatActor::mf_AttackDecisionTime(vars) = -5.0f;
    VellMan_fn_EndScriptedAction(soldier);
    VellMan_fn_IsScriptIdle(soldier, &idle);
    EXPECT_EQ(idle, 1);
    EXPECT_EQ(VM::mi_ActionReplaceable(vars), 1);
    EXPECT_FLOAT_EQ(SlotsCombatActor::mf_AttackDecisionTime(vars), AI_EvalFunc_TIMEGet_C()) << "the attack timer starts again";
    EXPECT_EQ(VM::mi_RequestedAction(vars) & 0xffff, 3) << "the remembered action resumes";
    EXPECT_EQ(VM::mi_ResumeAction(vars), -1);

    VM::mi_AttackTimerEnabled(vars) = 0;
    SlotsCombatActor::mf_AttackDecisionTime(vars) = -5.0f;
    // The first end already used up the remembered action, so this one finds -1 and requests
    // action 0.
    VellMan_fn_EndScriptedAction(soldier);
    EXPECT_EQ(VM::mi_RequestedAction(vars) & 0xffff, 0) << "nothing remembered: idle out of combat";
    EXPECT_FLOAT_EQ(SlotsCombatActor::mf_AttackDecisionTime(vars), -5.0f) << "no attack timer: no stamp";
    EXPECT_EQ(VM::mi_WaveComboByte(vars), 0x8000000);
}

TEST_F(SoldierModel, OnlyAScriptedPathListsActors) {
    OBJ_tdst_GameObject *path = ModelObject<SlotsScriptedPath>(0);
    // Ties the key to this object's model, by which the function can tell a scripted path from
    // other objects such as the spawner.
    BindModel(ScriptedPath_C_ModelKey, AI_InstanceOf(path)->pst_Model);
    SlotsScriptedPath::ao_PointActors(Vars(path), 9) = AIModel_Ref(soldier);
    int32_t listed = 0;
    ScriptedPath_fn_IsActorListed(path, &listed, AIModel_Ref(soldier));
    EXPECT_EQ(listed, 1);
    // The variable still holds 1 from the call before, so reading 0 proves that a miss is written
    // out too.
    ScriptedPath_fn_IsActorListed(path, &listed, AIModel_Ref(hero));
    EXPECT_EQ(listed, 0);
    ScriptedPath_fn_IsActorListed(spawner, &listed, AIModel_Ref(soldier));
    EXPECT_EQ(listed, 0) << "another model's object lists nobody";
}

TEST_F(SoldierModel, DestinationsAreReachedWithinAToleranceAndIgnoredInASpecialState) {
    AI_tdst_Message destination{};
    destination.i_Id = 9345;
    destination.i_Int1 = 6235;
    destination.af_Vector1[0] = 4.0f;
    destination.af_Vector1[1] = 5.0f;
    VM::mi_SpecialState(vars) = 2;
    VellMan_fn_OnDestinationMessage(soldier, &destination);
    EXPECT_EQ(VM::mi_DestinationPending(vars), 0) << "a special state ignores it";
    VM::mi_SpecialState(vars) = 0;
    VellMan_fn_OnDestinationMessage(soldier, &destination);
    EXPECT_EQ(VM::mi_DestinationPending(vars), 1);
    VM::mi_Strafing(vars) = 1;
    // The destination is (4, 5, 0). Being 0.2 off in x or in z alone is too far, while 0.1 off on
    // all three axes arrives, so height counts as well. The arriving case comes last because
    // arrival clears the pending flag.
    struct Case {
        MATH_tdst_Vector at;
        int32_t arrived;
    } const cases[] = {{{4.2f, 5.0f, 0.0f}, 0}, {{4.0f, 5.0f, 0.2f}, 0}, {{3.9f, 5.1f, -0.1f}, 1}};
    for (const Case &k : cases) {
        VM::mv_Position(vars) = k.at;
        VellMan_fn_CheckDestination(soldier);
        EXPECT_EQ(VM::mi_DestinationPending(vars), 1 - k.arrived) << k.at.x << " " << k.at.z;
    }
    // Arrival also ends the strafing and empties the stored message.
    EXPECT_EQ(VM::mi_Strafing(vars), 0);
    EXPECT_EQ(VM::mm_Destination(vars).i_Id, 0);
}

// Puts the soldier into both managers, the hero's attackers and the spawner's list, then checks
// that one death takes it out of all of them.
TEST_F(SoldierModel, DeathLeavesTheManagersOnceAndStampsAnImmediateDeathBack) {
    SlotsGlobalState::mi_CompanionFights(Vars(globalState)) = 1;
    SlotsGlobalState::mi_ActorManager(Vars(globalState)) = 1;
    int32_t added = 0;
    CombatMgr_fn_bAddActor(combatManager, &added, 2, hero);
    CombatMgr_fn_bAddActor(combatManager, &added, 1, soldier);
    Actor_Manager_AddActor(actorManager, 1, soldier);
    CM::mt_Attackers(Vars(combatManager), 0, 0, 0) = AIModel_Ref(soldier);
    VM::mo_Target(vars) = AIModel_Ref(hero);
    VM::mo_Spawner(vars) = AIModel_Ref(spawner);
    AI_tdst_Function *dead = BindFunction(VellMan_C_DeadTrackKey, nullptr);

    // Twenty frames move the clock on first, because an immediate death is stamped 15 earlier than
    // the current time.
    RealStep = 1.0f;
    for (int i = 0; i < 20; ++i) Frame();
    VellEnemy_fn_Die(soldier, 1);
    EXPECT_FLOAT_EQ(VM::mf_DeathTime(vars), AI_EvalFunc_TIMEGet_C() - 15.0f);
    EXPECT_EQ(VM::mi_Busy(vars), 1);
    EXPECT_EQ(VM::mi_BehaviourNumber(vars), 64);
    EXPECT_EQ(vars->apst_TrackFunction[2], dead);
    EXPECT_FALSE(Hidden(soldier)) << "an immediate death is not hidden here";
    EXPECT_EQ(VM::mo_Target(vars), 0u);
    bool fighter = false;
    for (int i = 0; i < 20; ++i) fighter |= AIModel_ResolveRef(CM::mt_Actors(Vars(combatManager), i)) == soldier;
    EXPECT_FALSE(fighter) << "out of the combat manager";
    EXPECT_EQ(CM::mt_Attackers(Vars(combatManager), 0, 0, 0), 0u) << "out of the hero's attackers";
    EXPECT_EQ(SlotsActor_Manager::mi_ActiveCount(Vars(actorManager), 1), 0) << "out of the actor manager";
    EXPECT_EQ(SlotsSpawner::mi_Killed(Vars(spawner)), 1) << "the spawner counts the death";
    EXPECT_EQ(SlotsSpawner::ao_Children(Vars(spawner), 0), 0u) << "and lets the child go";

    // The child entry is restored first, so the count staying at 1 cannot be explained by an empty
    // child list.
    SlotsSpawner::ao_Children(Vars(spawner), 0) = AIModel_Ref(soldier);
    VellMan_fn_ReleaseSpawner(soldier, AIModel_Ref(spawner));
    EXPECT_EQ(SlotsSpawner::mi_Killed(Vars(spawner)), 1) << "a second hand-over does nothing";

    // A second soldier dies with the argument 0: its body is hidden at once and its death time is
    // the current time, not one set back.
    OBJ_tdst_GameObject *other = Soldier({30.0f, 0.0f, 0.0f});
    VellEnemy_fn_Die(other, 0);
    EXPECT_TRUE(Hidden(other)) << "a plain death hides the body";
    EXPECT_FLOAT_EQ(VM::mf_DeathTime(Vars(other)), AI_EvalFunc_TIMEGet_C());
}

// A closing world may remove the managers before the soldier, whose removal callback then dies at once.
TEST_F(SoldierModel, DeathAfterTheManagersLeftTheWorldLeavesThemAlone) {
    SlotsGlobalState::mi_ActorManager(Vars(globalState)) = 1;
    Actor_Manager_AddActor(actorManager, 1, soldier);
    CM::mt_Attackers(Vars(combatManager), 0, 0, 0) = AIModel_Ref(soldier);
    // Detaching takes the managers out of the world but leaves the objects themselves, so their
    // blocks can still be read below to show that nothing was changed.
    for (OBJ_tdst_GameObject *manager : {combatManager, actorManager}) ASSERT_TRUE(WOR_DetachObject(World, manager));
    VellEnemy_fn_Die(soldier, 1);
    EXPECT_EQ(CM::mt_Attackers(Vars(combatManager), 0, 0, 0), AIModel_Ref(soldier)) << "the combat manager is not read";
    EXPECT_EQ(SlotsActor_Manager::mi_ActiveCount(Vars(actorManager), 1), 1) << "nor the actor manager";
    // Both managers go back into the world before the arena is torn down.
    for (OBJ_tdst_GameObject *manager : {combatManager, actorManager}) WOR_World_AddObject(World, manager);
}

// First the removal callback kills the soldier, which leaves the dead function on track 2; then
// the switch track runs three times, for dead, dead but kept visible, and alive.
TEST_F(SoldierModel, TheRemovalCallbackAndTheDeadStateSwitch) {
    AI_tdst_Function *dead = BindFunction(VellMan_C_DeadTrackKey, nullptr);
    VM::mo_Spawner(vars) = AIModel_Ref(spawner);
    VM::mi_PostEffectUsed(vars) = 1;
    VM::mf_PostEffect(vars) = 0.2f;
    // A second entry naming the soldier shows whether the spawner's list is searched again.
    SlotsSpawner::ao_Children(Vars(spawner), 1) = AIModel_Ref(soldier);
    {
        ContextScope scope(soldier);
        VellMan_RemovalCallback();
    }
    EXPECT_EQ(VM::mi_Busy(vars), 1) << "an immediate death";
    EXPECT_EQ(SlotsSpawner::mi_Killed(Vars(spawner)), 1) << "the spawner counts the death";
    EXPECT_EQ(AIModel_ResolveRef(SlotsSpawner::ao_Children(Vars(spawner), 1)), soldier)
        << "the spawner was told already";
    EXPECT_FLOAT_EQ(VM::mf_PostEffect(vars), 0.5f) << "the flash ended";

    // On the dead track the body is hidden, still and out of collisions; back alive it is shown with gravity.
    ASSERT_EQ(vars->apst_TrackFunction[2], dead);
    {
        ContextScope scope(soldier);
        VellMan_DeadSwitchTrack();
    }
    EXPECT_TRUE(Hidden(soldier));
    VM::mi_KeepVisibleDead(vars) = 1;
    // Shown by hand after the first run hid it, so that another hiding by the switch would be
    // noticed.
    AI_EvalFunc_OBJHiddenSet_C(soldier, 0);
    {
        ContextScope scope(soldier);
        VellMan_DeadSwitchTrack();
    }
    EXPECT_FALSE(Hidden(soldier)) << "kept visible";
    // Hidden again, so that being shown afterwards must be the work of the switch. An empty track
    // 2 no longer matches the dead function, which is what makes the soldier count as alive.
    AI_EvalFunc_OBJHiddenSet_C(soldier, 1);
    vars->apst_TrackFunction[2] = nullptr;
    VM::ai_WeaponFlags(vars, 1) = 2;
    VM::mi_WoundChannel(vars, 2) = 3; // a wound glowing
    OBJ_tdst_GameObject *glow = NativeObject({});
    GiveBlades(glow, {0});
    VM::mo_AppearModifierOwner(vars) = AIModel_Ref(glow);
    AI_EvalFunc_MDFType23ParamSet_C(glow, 0, 10, 0.5f);
    AI_EvalFunc_MDFType23ParamSet_C(glow, 0, 0, 5.0f);
    // Parameter 3 is the control value: it is set like the other two but must come through
    // unchanged.
    AI_EvalFunc_MDFType23ParamSet_C(glow, 0, 3, 0.3f);
    {
        ContextScope scope(soldier);
        VellMan_DeadSwitchTrack();
    }
    EXPECT_FALSE(Hidden(soldier));
    EXPECT_EQ(VM::ai_WeaponFlags(vars, 1), 0);
    EXPECT_EQ(VM::mi_WoundChannel(vars, 2), 5) << "the pelvis's channels reset";
    EXPECT_EQ(BladesValue(glow, 0, 10), 0.0f) << "the appearance glow put out";
    EXPECT_EQ(BladesValue(glow, 0, 0), 0.0f);
    EXPECT_EQ(BladesValue(glow, 0, 3), 0.3f) << "only its parameters 10 and 0";
}

} // namespace

// The soldier's start-up and message tracks and its short tracks: the grid
// cell it marks, the life it starts with, the messages it drops, holds,
// swallows or queues, getting up (turning with its target), lying down,
// falling, lying in action 88, stopping and the scripted action.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "CombatActorLayout.h"
#include "GlobalLayout.h"
#include "ScriptedPathLayout.h"
#include "VCR_ManagerLayout.h"
#include "VellManLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIgrid.h"
#include "engine/OBJects/OBJmessages.h"
#include "engine/animation/ANIstruct.h"
#include "logic/camera/ScriptedPath.h"
#include "logic/combat/CombatOrder.h"
#include "logic/combat/VellManChoice.h"
#include "logic/combat/VellManShortTracks.h"
#include "logic/combat/VellManTracks.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/CombatActor.h"
#include "logic/shared/ModelStubs.h"
#include "logic/shared/WellKnown.h"
#include "support/combat_arena.h"
#include "support/effect_holder.h"
#include "support/particle_holder.h"

namespace {

using VM = SlotsVellMan;

// Runs the soldier's tracks one call at a time. A test sets variables, messages or the animation's
// finished bit, calls Run for one pass of a track, and reads what changed in the variables, the
// current action or the message queue. Time moves on only through Frame, so several passes can
// share the same moment.
class SoldierTracks : public CombatArena {
protected:
    // The soldier's own record of its position, mv_Position, is written beside the object's place,
    // so that both agree before the first track runs.
    void SetUp() override {
        CombatArena::SetUp();
        soldier = Soldier({2.5f, 1.5f, 0.0f});
        vars = Vars(soldier);
        VM::mv_Position(vars) = {2.5f, 1.5f, 0.0f};
    }
    // A track takes no argument and works on the object of the current context, so the scope makes
    // the soldier current for the length of the call.
    int Run(int (*track)()) {
        ContextScope scope(soldier);
        return track();
    }
    // Queues a message for the soldier with every field not given left at zero. Nothing handles it
    // until VellMan_MessageTrack is run.
    void Send(int32_t id, int32_t int1 = 0, int32_t int2 = 0, float float1 = 0.0f) {
        AI_tdst_Message message{};
        message.i_Id = id;
        message.i_Int1 = int1;
        message.i_Int2 = int2;
        message.f_Float1 = float1;
        AI_EvalFunc_MSGSend_C(soldier, &message);
    }
    // Switches the finished bit of the action player and keeps its other mode bits. The player
    // must exist, so an action has to be set before this is called. The casts are needed because
    // the bit operations widen to int.
    void Finish(bool finished) {
        uint16_t &mode = ANI_ActionPlayer(ANI_ObjectAnim(soldier))->uw_Mode;
        mode = finished ? uint16_t(mode | ACT_C_Mode_Finished) : uint16_t(mode & ~ACT_C_Mode_Finished);
    }
    OBJ_tdst_GameObject *soldier = nullptr;
    AI_tdst_Instance *vars = nullptr;
};

TEST_F(SoldierTracks, StartUpMarksTheCellOnceTakesItsLifeAndInstallsTheMessageTrack) {
    // The grid must exist before the track runs, because start-up writes the soldier's cell into
    // it.
    MakeGrid();
    // The message track is bound under its key beforehand so that start-up can find it and install
    // it in track slot 1.
    AI_tdst_Function *messages = BindFunction(VellMan_C_MessageTrackKey, VellMan_MessageTrack);
    VM::mi_LifeMax(vars) = 7;
    // Slot 2 pairs an action with a distance. Slot 3 has the larger distance but no action, so the
    // reach stays at 2.0 instead of following the 9.0.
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
    // The order and the life message are sent twice, first while ignoring and then not. The second
    // round proves that both messages do work, so the empty result of the first comes from the
    // flag.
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
    // The track may leave the order in the queue or already have moved it to the next-order slot.
    // Either place counts, but the sum must be 1, so a lost order and a doubled one both fail.
    EXPECT_EQ(VM::mi_OrderCount(vars) + (SlotsCombatActor::mm_NextOrder(vars).i_Id == CombatOrder_C_Id ? 1 : 0), 1)
        << "the order is queued";
    EXPECT_EQ(VM::mi_Life(vars), 9);
    EXPECT_EQ(VM::mi_LifeMax(vars), 9);
}

TEST_F(SoldierTracks, AWeaponMessageWaitsOnlyForAPartnerThatIsThere) {
    // A filled slot gives the clearing something to remove. With 213 alone there is no partner to
    // wait for, so the message is used up in the same pass.
    VM::mo_TakenTargets(vars, 0) = AIModel_Ref(hero);
    Send(2, 213);
    Run(VellMan_MessageTrack);
    EXPECT_EQ(VM::mo_TakenTargets(vars, 0), 0u) << "the combat slots cleared";
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(soldier), 0) << "and the message dropped";

    // With two weapon messages in one pass, 214 is handled and 213 goes back into the soldier's
    // own queue for the next pass.
    Send(2, 214);
    Send(2, 213);
    Run(VellMan_MessageTrack);
    ASSERT_EQ(AI_EvalFunc_MSGCount_C(soldier), 1) << "the later one is held and sent back";
    EXPECT_EQ(AI_EvalFunc_MSGGet_C(soldier, 0)->i_Int1, 213);
}

TEST_F(SoldierTracks, ScriptedActionsAreStoredStartedAndEndedOrDeferred) {
    // The sender must be an object of the scripted path model that lists the soldier among its
    // point actors, so the model is bound under its key and the soldier entered before any message
    // is sent.
    OBJ_tdst_GameObject *path = ModelObject<SlotsScriptedPath>(0);
    BindModel(ScriptedPath_C_ModelKey, AI_InstanceOf(path)->pst_Model);
    SlotsScriptedPath::ao_PointActors(Vars(path), 0) = AIModel_Ref(soldier);
    VellMan_fn_RegisterActions(soldier);
    // Sends one script message and handles it at once. The code goes in the first integer and the
    // parameter in the second; the first vector component carries the action number, here 41.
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
    // Code 10 finds nothing to start, code 9 stores the script, code 2 starts the stored one and
    // code 3 ends it. The order matters, since a start depends on an earlier store.
    script(10);
    EXPECT_EQ(VM::mi_ScriptRunning(vars), 0) << "nothing stored yet";
    script(9, 4);
    EXPECT_EQ(VM::mi_ScriptStored(vars), 1);
    script(2);
    EXPECT_EQ(VM::mi_ScriptRunning(vars), 1) << "a listing path starts it";
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(soldier), 41);
    // The parameter 4 stored by code 9 is still in force, so code 3 raises the pending release
    // instead of ending the script.
    script(3);
    EXPECT_EQ(VM::mi_ScriptRunning(vars), 1) << "its parameter defers the end";
    EXPECT_EQ(VM::mi_ScriptedReleasePending(vars), 1);
    // A pass without any message still clears the pending release, so other tracks have to read it
    // before the next message pass.
    Run(VellMan_MessageTrack);
    EXPECT_EQ(VM::mi_ScriptedReleasePending(vars), 0) << "cleared each frame";
    // With the parameter at -1 nothing holds the script back, and the same code 3 now ends it
    // directly.
    VM::mi_ScriptParameter(vars) = -1;
    script(3);
    EXPECT_EQ(VM::mi_ScriptRunning(vars), 0);
}

TEST_F(SoldierTracks, AShakeIsSwallowedByAHitThatHolds70) {
    // Two entries hold 70 with other slots between them, so the clearing has to go through the
    // list and not stop at the first match. The 5 shows that other hits are kept.
    VM::mo_HitList(vars, 1) = 70;
    VM::mo_HitList(vars, 3) = 70;
    VM::mo_HitList(vars, 4) = 5;
    Send(115);
    Run(VellMan_MessageTrack);
    EXPECT_EQ(VM::mo_HitList(vars, 1), 0u);
    EXPECT_EQ(VM::mo_HitList(vars, 3), 0u);
    EXPECT_EQ(VM::mo_HitList(vars, 4), 5u);
}

// The track waits while the action is unfinished and gives life only on the pass that completes
// it. With a maximum of 5 the division yields 2, not 2.5.
TEST_F(SoldierTracks, GettingUpGivesHalfTheLifeByIntegerDivision) {
    AI_EvalFunc_ACTActionSet_C(soldier, 39);
    ANI_ActionPlayer(ANI_ObjectAnim(soldier))->uw_Mode &= uint16_t(~ACT_C_Mode_Finished);
    VM::mi_LifeMax(vars) = 5;
    // The registered word packs several values: its low half 0x0010 is action 16 and its top byte
    // 0x08 is the class that ends up in mi_ActionFlags.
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

    // The wait track rewrites mi_BehaviourDone from the finished bit on each of these passes, so a
    // done behaviour goes back to 0 once the bit is cleared.
    ANI_ActionPlayer(ANI_ObjectAnim(soldier))->uw_Mode |= ACT_C_Mode_Finished; // the stance played out
    Run(VellMan_WaitTrack);
    EXPECT_EQ(VM::mi_BehaviourDone(vars), 1);
    ANI_ActionPlayer(ANI_ObjectAnim(soldier))->uw_Mode &= uint16_t(~ACT_C_Mode_Finished);
    Run(VellMan_WaitTrack);
    EXPECT_EQ(VM::mi_BehaviourDone(vars), 0);
}

TEST_F(SoldierTracks, GettingUpTheSoldierAimsAtAMovingTargetEveryFifthFrameAndAtNothingWithout) {
    AI_EvalFunc_ACTActionSet_C(soldier, 39);
    Finish(false);
    const MATH_tdst_Vector untouched{-7.0f, -7.0f, -7.0f}, facing{1.0f, 0.0f, 0.0f};
    // An aim is noticed by the face point no longer being the marker (-7, -7, -7). The hero's
    // circle, with radius 3 round (2.5, 1.5), never reaches that point, so a real aim cannot be
    // taken for none.
    auto aimed = [&] { return !AIModel_VecEqual(&VM::mv_FacePoint(vars), &untouched); };

    VM::mv_WantedDirection(vars) = facing;
    // Ten frames cover two full turns of the five-frame cycle, so a frame on which the soldier
    // would aim is certainly among them.
    for (int frame = 0; frame < 10; ++frame) {
        AI_guc_FrameCounter = uint8_t(frame);
        VM::mv_FacePoint(vars) = untouched;
        Run(VellMan_RecoveryTrack);
        EXPECT_FALSE(aimed()) << "no target, frame " << frame;
    }
    EXPECT_TRUE(AIModel_VecEqual(&VM::mv_WantedDirection(vars), &facing));

    // The hero circles the soldier; each aim follows him where he stands that frame.
    VM::mo_Target(vars) = AIModel_Ref(hero);
    const MATH_tdst_Vector centre = VM::mv_Position(vars);
    int aims = 0;
    // Over 15 consecutive frame counts a five-frame cycle gives three aims, whichever frame it
    // falls on. The test does not depend on that choice.
    for (int frame = 0; frame < 15; ++frame) {
        const float a = 0.4f * float(frame);
        const MATH_tdst_Vector at{centre.x + 3.0f * std::cos(a), centre.y + 3.0f * std::sin(a), 0.0f};
        // The hero moves before the track runs, so an aim taken from an earlier frame's place
        // would miss the expected point. The wanted direction must be the unit vector towards him,
        // (cos a, sin a).
        Place(hero, at);
        AI_guc_FrameCounter = uint8_t(frame);
        VM::mv_FacePoint(vars) = untouched;
        Run(VellMan_RecoveryTrack);
        EXPECT_EQ(VM::mi_BehaviourDone(vars), 0) << "still getting up";
        if (!aimed()) continue;
        ++aims;
        EXPECT_FLOAT_EQ(VM::mv_FacePoint(vars).x, at.x) << "frame " << frame;
        EXPECT_FLOAT_EQ(VM::mv_FacePoint(vars).y, at.y) << "frame " << frame;
        EXPECT_NEAR(VM::mv_WantedDirection(vars).x, std::cos(a), 1e-4f) << "frame " << frame;
        EXPECT_NEAR(VM::mv_WantedDirection(vars).y, std::sin(a), 1e-4f) << "frame " << frame;
    }
    EXPECT_EQ(aims, 3) << "once in five frames";
}

// The death is the respawn's: a dissolving one sets the pelvis's dissolve going, with its no-placement flag.
TEST_F(SoldierTracks, LyingSevenSecondsAfterTheLastHitTheSoldierDies) {
    // The death writes its lock-out time into the rewind manager and its dissolve into the
    // pelvis's effect, so both objects have to be there.
    OBJ_tdst_GameObject *rewind = ModelObject<SlotsVCR_Manager>(AIModel_C_Key_RewindManager);
    OBJ_tdst_GameObject *pelvis = NativeObject({});
    VM::mo_Pelvis(vars) = AIModel_Ref(pelvis);
    VM::mi_BoneEffect(vars) = 1;
    MDF_tdst_EffectDissolve &effect = GiveObjectEffect(pelvis)->st_Dissolve;
    struct Case {
        float dissolve;
        int32_t death;
    } const cases[] = {{0.0f, 87}, {1.0f, 95}};
    for (const Case &k : cases) {
        // Both rows use the same pelvis and the same manager, so what the first death left in them
        // is wiped before the second.
        effect.ul_Flags = effect.ul_State = 0;
        SlotsVCR_Manager::mf_LockOutTime(Vars(rewind)) = 0.0f;
        VM::mi_SpecialState(vars) = 0;
        VM::mf_DissolveDeath(vars) = k.dissolve;
        VM::mi_WeaponGlowEnabled(vars) = 1;
        VM::mi_WeaponGlowMode(vars, 0) = 0;
        VM::mf_LastHitTime(vars) = AI_EvalFunc_TIMEGet_C();
        RealStep = 1.0f;
        // Seven frames of 1 s bring the soldier to exactly 7 s, which is not enough; the limit has
        // to be passed, and the eighth frame does that.
        for (int i = 0; i < 7; ++i) Frame();
        Run(VellMan_LyingDownTrack);
        EXPECT_EQ(VM::mi_SpecialState(vars), 0) << "7 s are not yet past";
        Frame();
        Run(VellMan_LyingDownTrack);
        EXPECT_FLOAT_EQ(SlotsVCR_Manager::mf_LockOutTime(Vars(rewind)), 0.3f) << "the rewind budget drained";
        // A dissolve value of 0 leads to action 87 and a positive one to action 95. Only the
        // second touches the weapon glow and the pelvis's effect.
        EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(soldier), k.death);
        EXPECT_EQ(VM::mi_WeaponGlowMode(vars, 0), k.dissolve > 0.0f ? 2 : 0) << "a dissolving death ends the dissolve";
        EXPECT_EQ(effect.ul_Flags, k.dissolve > 0.0f ? MDF_C_Effect_NoPlacement : 0u) << "the death effects";
        EXPECT_EQ(effect.ul_State, k.dissolve > 0.0f ? 1u : 0u) << "the dissolve requested";
        EXPECT_EQ(VM::mi_SpecialState(vars), 6) << "the reset: it dies";
    }
}

TEST_F(SoldierTracks, AFallingSoldierLandsWithDustAfterALongFallAndHandsBackOnceLanded) {
    OBJ_tdst_GameObject *dust = FootstepGenerator(1);
    ParticleGenerator *bursts = GiveParticleGenerator(dust);
    // Landing needs both a long enough fall and a hit at this very moment. The second row shortens
    // the fall and the third ages the hit by 0.1 s, so each condition is seen to refuse by itself.
    struct Case {
        const char *what;
        float fall, sinceHit;
        bool lands;
    } const cases[] = {{"a long fall just hit", 1.0f, 0.0f, true},
                       {"a short fall", 0.5f, 0.0f, false},
                       {"hit too long ago", 1.0f, 0.1f, false}};
    for (const Case &c : cases) {
        OnGround(soldier, 1);
        ++bursts->l_ChangeStamp; // a fresh state: no instance yet
        CombatActor::fn_SetAction(soldier, 4);
        // The soldier stands at height 0, so the start height is the distance fallen.
        VM::mv_FallStart(vars) = {2.5f, 1.5f, c.fall};
        VM::mf_LastHitTime(vars) = AI_EvalFunc_TIMEGet_C() - c.sinceHit;
        Run(VellMan_FallingTrack);
        EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(soldier), c.lands ? 5 : 4) << c.what;
        // Dust of strength 2: a burst where it stands and two round it.
        EXPECT_EQ(AddedInstances(dust).size(), c.lands ? 3u : 0u) << c.what;
        // Empties the world's reports, so that the next row and the steps after the loop do not
        // work with those of this row.
        World->l_NbReports = 0;
    }

    CombatActor::fn_SetAction(soldier, 5);
    // Once the landing action is finished, the old behaviour flags are replaced by 0x2 and the
    // path is let go. Until then the track leaves the behaviour running.
    VM::mi_BehaviourFlags(vars) = 0x400000;
    VM::mi_OnPath(vars) = 1;
    Finish(false);
    Run(VellMan_FallingTrack);
    EXPECT_EQ(VM::mi_BehaviourDone(vars), 0) << "still landing";
    Finish(true);
    Run(VellMan_FallingTrack);
    EXPECT_EQ(VM::mi_BehaviourFlags(vars), 0x2);
    EXPECT_EQ(VM::mi_BehaviourDone(vars), 1);
    EXPECT_EQ(VM::mi_OnPath(vars), 0);

    // Still falling 7 s after the last hit, the soldier dies as when lying down.
    CombatActor::fn_SetAction(soldier, 4);
    // Starting the fall at the present position makes its length 0, so no landing can come before
    // the death. The last hit is 7.5 s old, past the 7 s limit.
    VM::mv_FallStart(vars) = VM::mv_Position(vars);
    VM::mf_LastHitTime(vars) = AI_EvalFunc_TIMEGet_C() - 7.5f;
    Run(VellMan_FallingTrack);
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(soldier), 87);
    EXPECT_EQ(VM::mi_SpecialState(vars), 6) << "the reset: it dies";
}

TEST_F(SoldierTracks, DownInAction88TheSoldierShowsItsEffectsInItsLastSecondsThenTakesItsMode) {
    // The duration is 10 s. After 5 s there are 5 left and nothing shows; after 8.5 s the
    // remaining 1.5 s lie within the last 2 and the effects appear; after 10.5 s the soldier
    // changes to its mode, unless flag 0x40000 keeps it in 88.
    struct Case {
        const char *what;
        float elapsed;
        int32_t altStance, flags;
        bool placed;
        int32_t mode; // the channel mode (action) taken, 0 none
    } const cases[] = {
        {"early", 5.0f, 0, 0, false, 0},
        {"in its last 2 s", 8.5f, 0, 0, true, 0},
        {"past its duration", 10.5f, 0, 0, false, 44},
        {"past it in the other stance", 10.5f, 1, 0, false, 240}, // mode 90, the behaviour switch's other stance
        {"past it keeping its mode", 10.5f, 0, 0x40000, false, 0},
    };
    for (const Case &c : cases) {
        AIModel_ResetStubs();
        VM::mi_EffectActive(vars) = 0;
        // The other stance is off while 88 is started and set afterwards, so it affects only the
        // mode chosen at the end and not the start of 88.
        VM::mi_AltStance(vars) = 0;
        CombatActor::fn_SetAction(soldier, 88);
        Finish(false);
        VM::mi_AltStance(vars) = c.altStance; // taken while down
        VM::mi_BehaviourFlags(vars) = c.flags;
        VM::mf_Action88Duration(vars) = 10.0f;
        VM::mf_Action88Start(vars) = AI_EvalFunc_TIMEGet_C() - c.elapsed;
        Run(VellMan_Action88Track);
        EXPECT_EQ(VM::mi_EffectActive(vars), c.placed ? 1 : 0) << c.what;
        EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(soldier), c.mode ? c.mode : 88) << c.what;
    }
}

TEST_F(SoldierTracks, Action88StartsOverWithDustAsTheSoldierLandsAndReplaysOrIdlesWhenAsked) {
    OBJ_tdst_GameObject *dust = FootstepGenerator(1);
    GiveParticleGenerator(dust);
    OnGround(soldier, 1);
    CombatActor::fn_SetAction(soldier, 16);
    // A finished action makes the track start 88 itself. It also stamps the start time and leaves
    // the dust pending for the landing checked below.
    Finish(true);
    Run(VellMan_Action88Track);
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(soldier), 88) << "a finished action gives way to 88";
    EXPECT_FLOAT_EQ(VM::mf_Action88Start(vars), AI_EvalFunc_TIMEGet_C());
    EXPECT_EQ(VM::mi_DustPending(vars), 1);

    // Landing in another action: the dust once, at 70 % of its frames; the weapons every frame.
    CombatActor::fn_SetAction(soldier, 16);
    Finish(false);
    // A blade left striking: the weapon step gives it the action's flags (none) every frame.
    OBJ_tdst_GameObject *blade = Enemy({2.5f, 1.5f, 0.0f});
    // Takes the blade off the arena's list of enemies again, as it serves here as the soldier's
    // weapon.
    enemies.pop_back();
    VM::mo_Weapons(vars, 0) = AIModel_Ref(blade);
    SlotsCombatActor::mi_WeaponHitActive(vars, 0) = 1;
    Run(VellMan_Action88Track);
    EXPECT_TRUE(AddedInstances(dust).empty()) << "not yet landed";
    const int32_t frames = AI_EvalFunc_ANIPlayerFrameCountGet_C(soldier, 0);
    // The shares below are multiplied by the frame count; with 0 frames they would all mean frame
    // 0 and test nothing.
    ASSERT_GT(frames, 0);
    // Dust of strength 6: a burst where it stands and four round it.
    for (const auto &[share, raised] : {std::pair{0.65f, 0u}, {0.75f, 5u}, {0.85f, 5u}}) {
        // At 0.65 the dust is still due, at 0.75 it has been raised with 5 bursts, and at 0.85 the
        // count is still 5 because the pending dust was used up.
        AI_EvalFunc_ANIPlayerFrameSet_C(soldier, 0, share * float(frames), 0);
        Run(VellMan_Action88Track);
        EXPECT_EQ(AddedInstances(dust).size(), raised) << share << " of the frames";
    }
    EXPECT_EQ(SlotsCombatActor::mi_WeaponHitActive(vars, 0), 0) << "the weapon step ran";

    // Asked to replay: the replay bits go and 88 restarts with its channel reset.
    CombatActor::fn_SetAction(soldier, 88);
    // 0x100 and 0x800 are the two bits taken away by the replay. 0x2 is set as well to show that
    // the other flags survive.
    VM::mi_BehaviourFlags(vars) = 0x100 | 0x800 | 0x2;
    VM::mi_EffectActive(vars) = 1;
    VM::mf_EffectDuration(vars) = 4.0f;
    // The effects begin now and last 4 s. Expiring them means moving their start back by that
    // duration, so the expected stamp is the present time less 4.
    VM::mf_EffectTime(vars) = AI_EvalFunc_TIMEGet_C();
    Run(VellMan_Action88Track);
    EXPECT_EQ(VM::mi_BehaviourFlags(vars), 0x2);
    EXPECT_EQ(AIModel_FindStub("Enemy_fn_ResetChannel")->ul_Calls, 1u);
    EXPECT_FLOAT_EQ(VM::mf_EffectTime(vars), AI_EvalFunc_TIMEGet_C() - 4.0f) << "no camera answers: its effects expire";

    // Asked for its idle reactions: once, then not again within 3 s.
    AIModel_tdst_Stub &idle = *AIModel_FindStub("Enemy_fn_IdleReactions");
    // The last reaction is 5 s old, so the first ask goes through and restamps it. The second
    // comes at the same moment, 0 s later, so it is not answered and its flag 0x400 stays up.
    VM::mf_IdleReactionTime(vars) = AI_EvalFunc_TIMEGet_C() - 5.0f;
    for (int i = 0; i < 2; ++i) {
        VM::mi_BehaviourFlags(vars) = 0x400;
        Run(VellMan_Action88Track);
    }
    EXPECT_EQ(idle.ul_Calls, 1u);
    EXPECT_EQ(VM::mi_BehaviourFlags(vars), 0x400) << "the second ask waits for its 3 s";
}

TEST_F(SoldierTracks, AStoppedSoldierIsHeldOnlyInItsListedActions) {
    // Both conditions are needed: the stop itself and a requested action from the list. The
    // current action is 40 throughout, so the second row shows that the requested action is the
    // one compared.
    struct Case {
        const char *what;
        int32_t stopped, action;
        bool held;
    } const cases[] = {{"stopped in a listed action", 1, 40, true},
                       {"stopped in another action", 1, 16, false},
                       {"not stopped", 0, 40, false}};
    VM::ai_ListedActions(vars, 0) = 40;
    CombatActor::fn_SetAction(soldier, 40); // the action player comes with the first action
    uint16_t &mode = ANI_ActionPlayer(ANI_ObjectAnim(soldier))->uw_Mode;
    for (const Case &c : cases) {
        // Clears the low four bits, so a hold set by an earlier row cannot be read as this row's
        // result.
        mode &= 0xFFF0;
        VM::mi_Stopped(vars) = c.stopped;
        VM::mi_RequestedAction(vars) = c.action;
        Run(VellMan_StopTrack);
        // Bits 1 to 3 of the mode are compared, with bit 0 shifted out; held means they read 3.
        EXPECT_EQ((mode & 0xF) >> 1, c.held ? 3 : 0) << c.what;
    }
}

TEST_F(SoldierTracks, TheScriptedActionPlaysAtItsTimeAndPlaceAtItsRateThenGivesWayToTheGuardStance) {
    VM::mi_ScriptRunning(vars) = 1;
    VM::mi_ScriptedStarted(vars) = 0;
    VM::mi_ScriptedAction(vars) = 40;
    // The start lies 0.5 s ahead, so the first pass must leave action 16 alone. One frame of 0.6 s
    // then carries the clock past it.
    VM::mf_ScriptedStart(vars) = AI_EvalFunc_TIMEGet_C() + 0.5f;
    VM::mv_ScriptedPosition(vars) = {6.0f, 7.0f, 0.0f};
    VM::mf_ScriptedRate(vars) = 0.5f;
    CombatActor::fn_SetAction(soldier, 16);
    Finish(false);
    Run(VellMan_ScriptedActionTrack);
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(soldier), 16) << "its time has not come";
    RealStep = 0.6f;
    Frame();
    Run(VellMan_ScriptedActionTrack);
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(soldier), 40);
    EXPECT_EQ(VM::mi_ScriptedStarted(vars), 1);
    MATH_tdst_Vector at{};
    AI_EvalFunc_OBJPosGet_C(soldier, &at);
    EXPECT_FLOAT_EQ(at.x, 6.0f);
    EXPECT_FLOAT_EQ(at.y, 7.0f);
    EXPECT_FLOAT_EQ(AI_EvalFunc_ANIPlayerRateGet_C(soldier, 0), 0.5f);
    // Starting the action brings its own rate, which the track saves before setting the scripted
    // 0.5. The saved value is what has to come back when the action is over.
    const float own = VM::mf_SavedRate(vars);
    EXPECT_GT(own, 0.5f) << "the rate the action came with is kept";

    // Finishing restores the saved rate and sets the saved slot to 0, but the script still counts
    // as running until the release below.
    Finish(true);
    Run(VellMan_ScriptedActionTrack);
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(soldier), 16) << "finished: the guard stance";
    EXPECT_EQ(VM::mi_WaveComboByte(vars), 0x8000000);
    EXPECT_FLOAT_EQ(AI_EvalFunc_ANIPlayerRateGet_C(soldier, 0), own) << "the soldier's rate is back";
    EXPECT_EQ(VM::mf_SavedRate(vars), 0.0f);

    // A release ends the scripted action at once.
    VM::mi_ScriptedReleasePending(vars) = 1;
    Run(VellMan_ScriptedActionTrack);
    EXPECT_EQ(VM::mi_ScriptRunning(vars), 0);
    EXPECT_EQ(VM::mi_ScriptedAction(vars), -1);

    // With none running, the remembered action resumes and the behaviour is let go (not while paused).
    VM::mi_ScriptedReleasePending(vars) = 0;
    VM::mi_ResumeAction(vars) = 25;
    VM::mi_PathIndex(vars) = 3;
    VM::mi_WaveComboByte(vars) = 0;
    // While a cinematic runs, the pass must neither end the behaviour nor use up the remembered
    // action; both happen on the first pass after it.
    SlotsGlobal::mi_CinematicCount(Vars(global)) = 1;
    Run(VellMan_ScriptedActionTrack);
    EXPECT_EQ(VM::mi_BehaviourDone(vars), 0) << "paused";
    EXPECT_EQ(VM::mi_ResumeAction(vars), 25);
    SlotsGlobal::mi_CinematicCount(Vars(global)) = 0;
    Run(VellMan_ScriptedActionTrack);
    EXPECT_EQ(VM::mi_BehaviourDone(vars), 1);
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(soldier), 25) << "the remembered action resumed";
    // The remembered action and the path index go to -1 once used, so a later pass cannot resume
    // the same action a second time.
    EXPECT_EQ(VM::mi_ResumeAction(vars), -1);
    EXPECT_EQ(VM::mi_WaveComboByte(vars), 0x8000000);
    EXPECT_EQ(VM::mi_PathIndex(vars), -1);
}

} // namespace

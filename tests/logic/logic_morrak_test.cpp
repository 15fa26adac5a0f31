// The antagonist in his boss fight: set-up and scene messages, hurts through
// the dispatcher, summons and presence, the stage and phase tracks, the
// effects and the defeat, with the real combat manager, rewind manager,
// hero and doubles. Tracks run directly under the antagonist's context.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ActionCyclerLayout.h"
#include "VCR_ManagerLayout.h"
#include "ai/AIinterp.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AImaterials.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIparticles.h"
#include "engine/OBJects/OBJmessages.h"
#include "engine/OBJects/OBJstruct.h"
#include "logic/combat/ActorModel.h"
#include "logic/combat/CombatManager.h"
#include "logic/combat/CombatMgr.h"
#include "logic/combat/Morrak.h"
#include "logic/combat/MorrakBoss.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/HurtWord.h"
#include "logic/shared/ModelStubs.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"
#include "sdk/INOut/INOjoystick.h"
#include "support/blades_modifiers.h"
#include "support/combat_arena.h"
#include "support/material_rig.h"
#include "support/particle_holder.h"
#include "support/sound_script_rig.h"
#include "sound/sound_managers.h"

namespace {

using MK = SlotsMorrak;
using MKB = SlotsMorrak_Boss;
using MKC = SlotsCombatMgr;

// Fixture that puts the antagonist beside the arena's hero, partner and combat manager. Tests
// preset his slots through v, run a track once per call with Run or RunDone, and read back the
// slots, the action and the installed tracks.
class MorrakFight : public CombatArena {
protected:
    void SetUp() override {
        CombatArena::SetUp();
        AIModel_ResetStubs();
        rewind = ModelObject<SlotsVCR_Manager>(AIModel_C_Key_RewindManager);
        morrak = Antagonist({8.0f, 0.0f, 0.0f}); // off the origin, where the doubles are made
        v = Vars(morrak);
    }
    // Runs the track once on the antagonist.
    int Run(int (*track)()) {
        // A track takes no arguments and works on the object of the current context, so the scope
        // has to stay open until the track has returned.
        ContextScope scope(morrak);
        return track();
    }
    // Runs it with his current action finished.
    int RunDone(int (*track)()) {
        // Many steps wait for the current action to end. Marking it finished first lets one call
        // pass such a wait.
        SetActionFinished(morrak);
        return Run(track);
    }
    int32_t Action() const { return AI_EvalFunc_ACTCurrentActionGet_C(morrak); }
    bool Hidden(OBJ_tdst_GameObject *o) const { return (o->ul_ControlFlags & OBJ_C_ControlFlag_ForceInvisible) != 0; }
    int32_t Remaining() {
        int32_t n = 0;
        CombatMgr_fn_GetRemaining(combatManager, &n);
        return n;
    }
    AI_tdst_Function *Track(int track) const { return AI_InstanceOf(morrak)->apst_TrackFunction[track]; }
    // Builds a hurt message as an attacker would send it: id 1, the packed word in i_Int1 and the
    // attacker's reference as sender. The result starts at -1, so a 0 (the blow did not count) or
    // a 1 (it did) must come from the delivery.
    int32_t Hurt(int32_t word, OBJ_tdst_GameObject *from) {
        AI_tdst_Message message{};
        message.i_Id = 1;
        message.i_Int1 = word;
        message.st_Sender.ul_Word = AIModel_Ref(from);
        int32_t out = -1;
        ActorModel_fn_DeliverHurt(combatManager, &out, AIModel_Ref(morrak), &message);
        return out;
    }
    OBJ_tdst_GameObject *rewind = nullptr, *morrak = nullptr;
    AI_tdst_Instance *v = nullptr;
};

TEST_F(MorrakFight, equipHangsTheWeaponsOnceAndFreezesAndTheStartMessagesRunInTurn) {
    Run(Morrak_SetupTrack);
    EXPECT_TRUE(Hidden(sceneObject)) << "hidden at set-up";
    EXPECT_EQ(MK::mo_Partner(v), AIModel_Ref(partner));
    // Scene message 2 equips and freezes him, and message 3 starts the fight. Equipping copies the
    // sword but hangs the weapon object and the partner's object themselves on the hands.
    Morrak_fn_OnScene(morrak, 2);
    OBJ_tdst_GameObject *sword = AIModel_ResolveRef(MK::mo_Sword(v));
    ASSERT_NE(sword, nullptr);
    EXPECT_NE(sword, swordTemplate) << "a copy";
    EXPECT_EQ(AIModel_ResolveRef(MK::mo_Weapon(v)), firstCopyTemplate) << "the weapon object itself";
    EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(firstCopyTemplate), AIModel_ResolveRef(MK::mo_OwnHand(v)));
    EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(sword), AIModel_ResolveRef(MK::mo_SwordHand(v)));
    EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(partnerObject), AIModel_ResolveRef(MK::mo_PartnerHand(v)));
    EXPECT_NE(MK::mo_PartnerHand(v), 0u);
    EXPECT_EQ(AI_EvalFunc_DYNFlagsGet_C(morrak) & 0x40000000, 0) << "frozen";
    // The same reference in mo_Sword shows that no second copy of the sword was made.
    Morrak_fn_OnScene(morrak, 2);
    EXPECT_EQ(AIModel_ResolveRef(MK::mo_Sword(v)), sword) << "a second equip only freezes";

    // The first start installs the per-frame track and the introduction while the scene object
    // stays hidden. It takes the second start to show that object and arm the defeat track.
    Morrak_fn_OnScene(morrak, 3);
    EXPECT_EQ(MK::mi_Starts(v), 1);
    EXPECT_EQ(MK::mi_Stage(v), 0);
    EXPECT_NE(Track(1), nullptr) << "the per-frame track";
    EXPECT_NE(Track(3), nullptr) << "the introduction";
    EXPECT_EQ(Track(2), nullptr);
    Morrak_fn_OnScene(morrak, 3);
    EXPECT_EQ(MK::mi_Starts(v), 2);
    EXPECT_FALSE(Hidden(sceneObject));
    EXPECT_NE(Track(2), nullptr) << "the defeat track armed";
    // Kept for comparison, because a third start must leave the running defeat track alone and not
    // install it anew.
    AI_tdst_Function *defeat = Track(2);
    Morrak_fn_OnScene(morrak, 3);
    EXPECT_EQ(MK::mi_Starts(v), 2) << "a third start does nothing";
    EXPECT_EQ(Track(2), defeat);
}

TEST_F(MorrakFight, blowsCountOnlyWhileVulnerableAndTheFourthDefeatsHim) {
    MK::mv_Sight(v) = {0.0f, -1.0f, 0.0f};
    // The attacker's side is worked out from these slots and not from where he stands. Seen from
    // his real place at x = 8, both left and right would lie towards -x and could not be told
    // apart.
    MK::mv_OwnPosition(v) = {0.0f, 0.0f, 0.0f};
    OBJ_tdst_GameObject *front = NativeObject({}), *left = NativeObject({}), *right = NativeObject({}),
                        *behind = NativeObject({});
    Place(front, {0.0f, -2.0f, 0.0f});
    Place(left, {2.0f, 0.0f, 0.0f});   // +90 degrees from -y about +z
    Place(right, {-2.0f, 0.0f, 0.0f}); // -90 degrees
    Place(behind, {0.0f, 2.0f, 0.0f});
    const int32_t blow = Hurt_WordPack({4, 0, 0, 0, 0}), blowSide1 = Hurt_WordPack({4, 0, 0, 1, 0});

    EXPECT_EQ(Hurt(blow, front), 0);
    EXPECT_EQ(MK::mi_Blows(v), 0) << "not vulnerable: sparks only";
    EXPECT_EQ(MK::mi_EffectK(v), 1);

    MK::mi_Vulnerable(v) = 1;
    // For an attacker in front the side field of the word picks the action, 41 for 0 and 42 for 1.
    // From the left it is 41 even with side 1, and from the right or behind it is 42 with side 0.
    // The mode becomes 8 at the third blow, and the fourth sets the defeat, which later blows
    // leave set.
    struct Case {
        OBJ_tdst_GameObject *from;
        int32_t word, action, mode, defeated;
    } cases[] = {
        {front, blow, 41, 0, 0},
        {front, blowSide1, 42, 0, 0},
        {left, blow, 41, 8, 0},
        {front, blow, 41, 8, 1},
        {right, blow, 42, 8, 1},
        {behind, blow, 42, 8, 1},
        {left, blowSide1, 41, 8, 1},
    };
    for (const Case &c : cases) {
        // Several neighbouring cases expect the same action, so it is reset to show that each blow
        // sets its own.
        AI_EvalFunc_ACTActionSet_C(morrak, 0);
        EXPECT_EQ(Hurt(c.word, c.from), 1);
        EXPECT_EQ(Action(), c.action) << "blow " << MK::mi_Blows(v);
        EXPECT_EQ(MK::mi_MorrakMode(v), c.mode) << "blow " << MK::mi_Blows(v);
        EXPECT_EQ(MK::mi_Defeated(v), c.defeated) << "blow " << MK::mi_Blows(v);
    }
    EXPECT_EQ(SlotsVantor::mb_ControlsEnabled(Vars(hero)), 0) << "the fourth blow takes the hero's controls";

    // At stage 6 the counter is not needed: the blow defeats him at once and mi_Blows stays at the
    // 7 reached above.
    MK::mi_Defeated(v) = 0;
    MK::mi_Stage(v) = 6;
    EXPECT_EQ(Hurt(blow, front), 1);
    EXPECT_EQ(MK::mi_Blows(v), 7) << "stage 6 does not count";
    EXPECT_EQ(MK::mi_Defeated(v), 1);
}

TEST_F(MorrakFight, summonsDuplicateTheTemplateAndMaterialisingBringsItToThePoint) {
    Place(hero, {0.0f, 10.0f, 0.0f});
    // The top of this block is the floor at z = 0 that the summoning ray finds.
    Block({-20.0f, -20.0f, -1.0f}, {20.0f, 20.0f, 0.0f});
    // A copy's spawn value is the summon count before it is raised, and the count stops at 3.
    // Summons 1 to 4 therefore give the values 0, 1, 2, 3 and leave the counts 1, 2, 3, 3.
    for (int n = 1; n <= 4; ++n) {
        Morrak_fn_OnCommand(morrak, 4);
        OBJ_tdst_GameObject *copy = AIModel_ResolveRef(MK::mo_Double(v));
        ASSERT_NE(copy, nullptr) << "summon " << n;
        EXPECT_NE(copy, doubleTemplate);
        EXPECT_EQ(AIModel_ResolveRef(MKB::mo_Spawner(Vars(copy))), morrak);
        EXPECT_EQ(MKB::mi_SpawnValue(Vars(copy)), n - 1 < 3 ? n - 1 : 3);
        EXPECT_EQ(MK::mi_Summoned(v), n < 3 ? n : 3) << "at most 3";
        EXPECT_NEAR(VectorOps::PositionOf(copy).z, 0.0f, 1e-4f) << "dropped by the ray";
        Place(copy, {-15.0f + 3.0f * float(n), 15.0f, 0.0f}); // out of the next copy's ray
    }
    // A new summon has to clear the death of the previous double, or the stage tracks would take
    // the new one for dead.
    MK::mi_DoubleDied(v) = 1;
    Morrak_fn_OnCommand(morrak, 4);
    EXPECT_EQ(MK::mi_DoubleDied(v), 0);

    // Fetched again because the summon above replaced the double. Command 5 then moves this one,
    // passes its reference to the partner and starts effect B on its body, entry 3.
    OBJ_tdst_GameObject *copy = AIModel_ResolveRef(MK::mo_Double(v));
    Morrak_fn_OnCommand(morrak, 5);
    const MATH_tdst_Vector at = VectorOps::PositionOf(copy);
    EXPECT_NEAR(at.y, 4.0f, 1e-4f) << "at the summoning point";
    EXPECT_EQ(AIModel_UnlaidWords::i32(Vars(partner), 9), int32_t(AIModel_Ref(copy)));
    EXPECT_EQ(MK::mi_EffectB(v), 1);
    EXPECT_EQ(MK::mo_EffectBody(v), AIModel_Ref(AI_EvalFunc_FindEntry_C(copy, 3)));
}

TEST_F(MorrakFight, theHiddenTrackLowersTheRemainingCountOnceAndPresenceEnrols) {
    CombatMgr_fn_AddRemaining(combatManager, 2);
    // He starts out present, so the first run takes him from the count, 2 to 1, and the other four
    // find him absent and leave it alone. Without that check the count would go on falling with
    // each frame.
    for (int i = 0; i < 5; ++i) Run(Morrak_HiddenTrack);
    EXPECT_EQ(Remaining(), 1) << "lowered while he was present only";
    EXPECT_TRUE(Hidden(morrak));
    EXPECT_EQ(MK::mi_Vulnerable(v), 0);
    Morrak_fn_SetPresent(morrak, 1);
    EXPECT_FALSE(Hidden(morrak));
    EXPECT_EQ(Remaining(), 2);
    // Becoming present again earns one more decrement, and again the second run adds none.
    Run(Morrak_HiddenTrack);
    Run(Morrak_HiddenTrack);
    EXPECT_EQ(Remaining(), 1);
}

TEST_F(MorrakFight, theTargetFlagIsSetOnlyForATargetOfTheManager) {
    int32_t out = -1;
    CombatManager_fn_SetTargetFlag(combatManager, &out, AIModel_Ref(morrak), 1);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(MKC::mi_ActorReport(Vars(combatManager)), 0) << "not listed";
    // The report needs the actor both in the actor list and among the targets. The list alone is
    // not enough, as the next call shows.
    MKC::mt_ActorList5(Vars(combatManager), 0) = AIModel_Ref(hero);
    CombatManager_fn_SetTargetFlag(combatManager, &out, AIModel_Ref(hero), 1);
    EXPECT_EQ(MKC::mi_ActorReport(Vars(combatManager)), 0) << "an entry without its place among the targets";
    MKC::mt_Targets(Vars(combatManager), 1) = AIModel_Ref(hero);
    CombatManager_fn_SetTargetFlag(combatManager, &out, AIModel_Ref(hero), 1);
    EXPECT_EQ(MKC::mi_ActorReport(Vars(combatManager)), 1);
}

TEST_F(MorrakFight, effectBEngagesTheDoubleOnceAtPhase3AndItsRampReachesItsTargets) {
    OBJ_tdst_GameObject *boss = Double({0.0f, 3.0f, 0.0f});
    MK::mo_Double(v) = AIModel_Ref(boss);
    // The body needs a material with a second layer, since the effect writes its alpha reference
    // there.
    GiveLayeredMaterial(AI_EvalFunc_FindEntry_C(boss, 3), 1, 2);
    Morrak_fn_MaterialiseDouble(morrak);
    int sent = 0;
    float top = 0.0f;
    // The bound of 60 keeps the test from hanging if the effect should never switch itself off.
    for (int frame = 0; frame < 60 && MK::mi_EffectB(v); ++frame) {
        Run(Morrak_EffectsTrack);
        // The parameter climbs to 2 and is back at 0 by the end, so the peak has to be caught
        // along the way.
        top = std::max(top, MK::mf_BParam0(v));
        // Reading the last message must also take it out of the queue, as nothing else in the loop
        // lowers the count. Messages with another id are dropped.
        while (AI_EvalFunc_MSGCount_C(boss) > 0) {
            if (AI_EvalFunc_MSGGetLast_C(boss)->i_Id != 110) continue;
            ++sent;
            // The message goes out in phase 3 and the same run moves on, so the phase already
            // reads 4 when the queue is looked at.
            EXPECT_EQ(MK::mi_EffectBPhase(v), 4) << "sent at phase 3";
        }
    }
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(MK::mi_EffectB(v), 0) << "switched off";
    EXPECT_FLOAT_EQ(top, 2.0f);
    EXPECT_FLOAT_EQ(MK::mf_BParam0(v), 0.0f);
    EXPECT_FLOAT_EQ(MK::mf_BLayer2(v), 255.0f);
    const MaterialLayer *second = TestLayer(AI_EvalFunc_FindEntry_C(boss, 3), 0, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->ul_Anim >> MAT_C_Anim_AlphaRefShift, 255u) << "the layer's alpha reference";

    // F fades the dead double and hides it only after its ramp.
    Morrak_fn_OnDoubleDeath(morrak, boss);
    EXPECT_EQ(MK::mi_DoubleDied(v), 1);
    int frames = 0;
    // The double may disappear only once the phase has reached 100. Hiding it earlier would cut
    // the fade short.
    while (MK::mi_EffectF(v) && frames < 40) {
        if (MK::mi_EffectFPhase(v) < 100) {
            EXPECT_FALSE(Hidden(boss)) << "frame " << frames;
        }
        Run(Morrak_EffectsTrack);
        ++frames;
    }
    EXPECT_TRUE(Hidden(boss));
    // The slot is emptied when the fade ends, so the check of the hidden object has to use the
    // test's own pointer.
    EXPECT_EQ(MK::mo_Double(v), 0u);
    EXPECT_GT(frames, 5) << "a ramp of one second";
}

TEST_F(MorrakFight, oneShotEffectsActOnceAndARestartBeginsAtPhase0) {
    // A one-shot effect acts in its first run and jumps to phase 100 with its flag still up. The
    // second run clears the flag, so the flag lasts one frame longer than the act.
    Morrak_fn_StartEffectK(morrak);
    Run(Morrak_EffectsTrack);
    EXPECT_EQ(MK::mi_EffectKPhase(v), 100);
    EXPECT_EQ(MK::mi_EffectK(v), 1);
    Run(Morrak_EffectsTrack);
    EXPECT_EQ(MK::mi_EffectK(v), 0) << "cleared the next frame";

    Morrak_fn_StartEffectA(morrak);
    // Effect A advances its progress towards this distance. A restart midway must reset both the
    // phase and the progress, or the second run would begin part of the way along.
    MK::mf_EntryDistance(v) = 1.0f;
    for (int i = 0; i < 3; ++i) Run(Morrak_EffectsTrack);
    EXPECT_GT(MK::mi_EffectAPhase(v), 0);
    Morrak_fn_StartEffectA(morrak);
    EXPECT_EQ(MK::mi_EffectAPhase(v), 0);
    EXPECT_EQ(MK::mf_AProgress(v), 0.0f);
}

TEST_F(MorrakFight, stageOneWaitsForAStrikeAndADeathSkipsTheDialogue) {
    MK::mi_Stage(v) = 1;
    // With the action finished, one run goes straight to sub-state 2, which holds the casting pose
    // until the double lands a strike.
    SetActionFinished(morrak);
    Run(Morrak_Stage1Track);
    EXPECT_EQ(MK::mi_SubState(v), 2);
    EXPECT_EQ(MK::mi_CastingPose(v), 1);
    Run(Morrak_Stage1Track);
    EXPECT_EQ(MK::mi_SubState(v), 2) << "no strike yet";
    Morrak_fn_OnDoubleStrike(morrak);
    Run(Morrak_Stage1Track);
    Run(Morrak_Stage1Track);
    Run(Morrak_Stage1Track);
    EXPECT_EQ(MK::mi_SubState(v), 5);
    EXPECT_EQ(MK::mi_HeroLine(v), 1);
    // The death arrives in the middle of the dialogue, at sub-state 5. The next run jumps to 16,
    // passing over the lines between, and the run after it hands over to stage 2 and drops the
    // casting pose.
    MK::mi_DoubleDied(v) = 1;
    Run(Morrak_Stage1Track);
    EXPECT_EQ(MK::mi_SubState(v), 16) << "to the closing sub-state";
    Run(Morrak_Stage1Track);
    EXPECT_EQ(MK::mi_Stage(v), 2);
    EXPECT_EQ(MK::mi_SubState(v), 0);
    EXPECT_EQ(MK::mi_CastingPose(v), 0);
    EXPECT_EQ(Action(), 68);
}

TEST_F(MorrakFight, stageThreesUnreachedSubStatesRunWhenEnteredAndAWrongStageTraces) {
    MK::mi_Stage(v) = 3;
    // The sub-state is set by hand to enter the sequence at 2. Four runs with finished actions
    // lead to 6, starting effect H on the partner and alerting it on the way.
    MK::mi_SubState(v) = 2;
    ResetTraces();
    for (int i = 0; i < 4; ++i) RunDone(Morrak_Stage3Track);
    EXPECT_EQ(MK::mi_SubState(v), 6);
    EXPECT_EQ(MK::mi_EffectH(v), 1);
    EXPECT_EQ(AIModel_ResolveRef(MK::mo_EffectHTarget(v)), partner);
    EXPECT_EQ(SlotsActionCycler::mi_Alerted(Vars(partner)), 1) << "the partner alerted";
    EXPECT_EQ(Traces("stage 3 expected"), 0);
    // A stage that does not match is reported but does not stop the track: the sub-state still
    // goes from 6 to 7.
    MK::mi_Stage(v) = 2;
    Run(Morrak_Stage3Track);
    EXPECT_EQ(Traces("stage 3 expected"), 1) << "traced, and it carries on";
    EXPECT_EQ(MK::mi_SubState(v), 7);
}

TEST_F(MorrakFight, theIntroductionPlacesShowsEnrolsAndLeadsToPhase1) {
    // Taking him out first makes the enrolment visible: the introduction must add exactly one to
    // the remaining count read below.
    Morrak_fn_SetPresent(morrak, 0);
    int32_t added = 0;
    // The report checked at the end is made only for an actor the manager holds as a target, so
    // the hero has to be added beforehand.
    CombatMgr_fn_bAddActor(combatManager, &added, 2, hero); // the hero as the manager's target
    ASSERT_EQ(added, 1);
    const int32_t remaining = Remaining();
    std::vector<int32_t> actions;
    // The loop ends as soon as the phase changes, so the last action recorded is the one set on
    // the way into phase 1.
    for (int i = 0; i < 8 && MK::mi_Phase(v) == 0; ++i) {
        RunDone(Morrak_Phase_Intro);
        actions.push_back(Action());
    }
    EXPECT_EQ(MK::mi_Phase(v), 1);
    EXPECT_EQ(MK::mi_PhaseStep(v), 0);
    EXPECT_NEAR(VectorOps::PositionOf(morrak).y, -5.0f, 1e-4f) << "spawn point 0";
    EXPECT_FALSE(Hidden(morrak));
    EXPECT_EQ(Remaining(), remaining + 1);
    EXPECT_EQ(MK::mi_MorrakMode(v), 128);
    EXPECT_EQ(MK::mi_IntroDone(v), 1);
    EXPECT_EQ(MK::mi_EffectI(v), 1) << "ResetAttack";
    EXPECT_EQ(MKC::mi_ActorReport(Vars(combatManager)), 1);
    EXPECT_EQ(actions.back(), 84);
}

TEST_F(MorrakFight, theVulnerablePhaseTauntsTimesOutAndAFinalBlowWinsOverTheTimeout) {
    // With no blow the timeout moves on to step 3 of the same phase. With a blow pending the phase
    // becomes 7 and starts at step 0.
    struct Case {
        bool blow;
        int32_t phase, step;
    } cases[] = {{false, 6, 3}, {true, 7, 0}};
    for (const Case &c : cases) {
        MK::mi_Phase(v) = 6;
        MK::mi_PhaseStep(v) = 0;
        RunDone(Morrak_Phase_Vulnerable);
        EXPECT_EQ(MK::mi_Vulnerable(v), 1);
        RunDone(Morrak_Phase_Vulnerable);
        EXPECT_EQ(MK::mi_PhaseStep(v), 2);
        EXPECT_EQ(Action(), 43);
        int taunts = 0;
        // These 149 frames stay just inside the 15 s. Taunts 3 s apart would fall at 2, 5, 8, 11
        // and 14 s, five of them, and 4 s apart at 2, 6, 10 and 14 s, four of them.
        for (int i = 0; i < 149; ++i) {
            Frame();
            RunDone(Morrak_Phase_Vulnerable);
            taunts += Action() == 44;
            // Going back to action 43 makes each taunt count once, since 44 would otherwise still
            // be read in the next frame.
            if (Action() == 44) AI_EvalFunc_ACTActionSet_C(morrak, 43);
        }
        EXPECT_GE(taunts, 3) << "2 s, then 3 or 4 s apart within 15 s";
        EXPECT_LE(taunts, 5);
        // The blow is set before the last frames, so the following run finds both the blow and the
        // timeout due and has to choose. The flag is cleared in either case.
        MK::mi_FinalBlow(v) = c.blow;
        for (int i = 0; i < 5; ++i) Frame(); // the 15 s are over as well
        RunDone(Morrak_Phase_Vulnerable);
        EXPECT_EQ(MK::mi_Phase(v), c.phase);
        EXPECT_EQ(MK::mi_PhaseStep(v), c.step);
        EXPECT_EQ(MK::mi_FinalBlow(v), 0);
    }
    EXPECT_EQ(SlotsVantor::mb_ControlsEnabled(Vars(hero)), 0);
}

TEST_F(MorrakFight, theDefeatTrackPlaysItsActionThenTellsTheReceiverAndEndsTheFight) {
    OBJ_tdst_GameObject *receiver = NativeObject({});
    MK::mo_DefeatReceiver(v) = AIModel_Ref(receiver);
    MK::mi_Stage(v) = 7;
    // The action is left unfinished so that the wait in the first run can only be for the defeat
    // flag.
    SetActionFinished(morrak, false);
    Run(Morrak_DefeatTrack);
    EXPECT_EQ(MK::mi_SubState(v), 0) << "waits for word 19";
    MK::mi_Defeated(v) = 1;
    Run(Morrak_DefeatTrack);
    EXPECT_EQ(Action(), 45);
    // From here each run takes one step: the first tells the receiver once the action has ended,
    // the next closes the fight by moving to stage 8.
    SetActionFinished(morrak);
    Run(Morrak_DefeatTrack);
    ASSERT_EQ(AI_EvalFunc_MSGCount_C(receiver), 1);
    EXPECT_EQ(AI_EvalFunc_MSGGetLast_C(receiver)->i_Id, 110);
    Run(Morrak_DefeatTrack);
    EXPECT_EQ(MK::mi_Stage(v), 8);
    EXPECT_EQ(MK::mi_SubState(v), 0);
}

TEST_F(MorrakFight, theStartButtonPostsTheNotificationAndStartsThePerFrameTrack) {
    Run(Morrak_WaitForStart);
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(morrak), 0) << "no press";
    // Bit 12 is the button the track waits for. The mask is global and is cleared at the end so
    // that the press does not reach other tests.
    INO_ButtonMask = {1u << 12, 0};
    Run(Morrak_WaitForStart);
    ASSERT_EQ(AI_EvalFunc_MSGCount_C(morrak), 1);
    const AI_tdst_Message posted = *AI_EvalFunc_MSGGetLast_C(morrak);
    EXPECT_EQ(posted.i_Id, 110);
    EXPECT_EQ(AIModel_ResolveRef(posted.st_Sender.ul_Word), morrak);
    EXPECT_NE(Track(1), nullptr);
    INO_ButtonMask = {0, 0};
}

TEST_F(MorrakFight, thePerFrameTrackSendsGesturesAndPhasesToTrack3AndKeepsTheHeadObjectsAbove) {
    OBJ_tdst_GameObject *headA = PlacedObject(0, {}), *headB = PlacedObject(0, {});
    MK::mo_HeadObjectA(v) = AIModel_Ref(headA);
    MK::mo_HeadObjectB(v) = AIModel_Ref(headB);
    MK::mi_PhaseActive(v) = 1;
    // For each phase: the step that the trigger leads to, the action played after the gesture, and
    // the track that returns to slot 3.
    struct Case {
        int32_t phase, step, transition;
        AI_tdpfn_Native behaviour;
    } cases[] = {{1, 16, 94, Morrak_Stage1Track}, {3, 10, 95, Morrak_Stage3Track}, {5, 1, 96, Morrak_Phase_Waiting}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.phase);
        MK::mi_Phase(v) = c.phase;
        MK::mi_PhaseStep(v) = 0;
        MK::mi_PhaseTrigger(v) = 0;
        // A request makes the per-frame track swap the phase's track for the gesture track. The
        // gesture leaves a transition pending, and only when its action has ended does the
        // per-frame track play the transition and put the phase's own track back.
        MK::mi_GestureCounter(v) = 1;
        Run(Morrak_Main);
        ASSERT_NE(Track(3), nullptr);
        EXPECT_EQ(Track(3)->pfn_Native, Morrak_GestureTrack) << "a gesture request first";
        RunDone(Morrak_GestureTrack);
        EXPECT_EQ(Action(), c.phase == 1 ? 80 : c.phase == 3 ? 81 : 82);
        EXPECT_EQ(MK::mi_GestureCounter(v), 0);
        EXPECT_EQ(MK::mi_TransitionPending(v), 1);
        SetActionFinished(morrak, false);
        Run(Morrak_Main);
        EXPECT_EQ(MK::mi_TransitionPending(v), 1) << "waits for the gesture to end";
        RunDone(Morrak_Main);
        EXPECT_EQ(Action(), c.transition);
        EXPECT_EQ(Track(3)->pfn_Native, c.behaviour);
        EXPECT_EQ(MK::mi_TransitionPending(v), 0);
        // The trigger skips ahead inside the phase, for example to step 16 in phase 1, without
        // changing the track in slot 3.
        MK::mi_PhaseTrigger(v) = 1;
        Run(Morrak_Main);
        EXPECT_EQ(MK::mi_PhaseStep(v), c.step);
        EXPECT_EQ(Track(3)->pfn_Native, c.behaviour);
    }
    const MATH_tdst_Vector own = VectorOps::PositionOf(morrak);
    // The head objects were made at the origin, so matching his x and standing 1.5 above him shows
    // that the per-frame track moved them.
    EXPECT_NEAR(VectorOps::PositionOf(headA).z, own.z + 1.5f, 1e-4f);
    EXPECT_NEAR(VectorOps::PositionOf(headB).x, own.x, 1e-4f);
}

TEST_F(MorrakFight, theWaitingPhaseSwitchesOnOnlyAfterItsActionAndTheTriggerOpensTheVulnerablePhase) {
    MK::mi_Phase(v) = 5;
    // While the action runs the phase stays inactive, and the per-frame track relies on
    // mi_PhaseActive. Setting it belongs to the run that finds the action finished.
    SetActionFinished(morrak, false);
    Run(Morrak_Phase_Waiting);
    EXPECT_EQ(MK::mi_PhaseActive(v), 0);
    RunDone(Morrak_Phase_Waiting);
    EXPECT_EQ(MK::mi_PhaseActive(v), 1);
    EXPECT_EQ(Action(), 96);
    Run(Morrak_Phase_Waiting);
    EXPECT_EQ(MK::mi_Phase(v), 5) << "waits for the trigger";
    // The trigger closes the wait: the phase goes to 6, the active flag drops again and slot 3
    // receives the vulnerable phase's track.
    MK::mi_PhaseTrigger(v) = 1;
    Run(Morrak_Phase_Waiting);
    EXPECT_EQ(MK::mi_Phase(v), 6);
    EXPECT_EQ(MK::mi_MorrakMode(v), 8);
    EXPECT_EQ(MK::mi_PhaseActive(v), 0);
    EXPECT_EQ(Action(), 58);
    EXPECT_EQ(Track(3)->pfn_Native, Morrak_Phase_Vulnerable);
}

TEST_F(MorrakFight, setUpStopsTheContinuousEmittersAndEffectsAAndLRampToTheirTargets) {
    OBJ_tdst_GameObject *carrier = AI_EvalFunc_FindEntry_C(morrak, 3);
    // The emitters are switched on before the set-up, so finding none left on either key is the
    // work of the set-up track.
    GiveBlades(carrier, {0, 1});
    Run(Morrak_SetupTrack);
    EXPECT_EQ(AIModel_ResolveRef(MK::mo_EffectCarrier(v)), carrier);
    for (int32_t key : {0, 1}) EXPECT_EQ(BladesOn(carrier, key), 0) << "all its type-23 modifiers off";

    MK::mf_EntryDistance(v) = 1.0f;
    Morrak_fn_StartEffectA(morrak);
    float top = 0.0f;
    // The progress falls back to 0 when the effect ends, so its highest value is recorded to show
    // that it stops at the distance of 1 and does not overshoot.
    for (int i = 0; i < 80 && MK::mi_EffectA(v); ++i) {
        Frame();
        Run(Morrak_EffectsTrack);
        top = std::max(top, MK::mf_AProgress(v));
    }
    EXPECT_EQ(MK::mi_EffectA(v), 0);
    EXPECT_FLOAT_EQ(top, 1.0f) << "the progress stops at the distance";
    EXPECT_FLOAT_EQ(MK::mf_AProgress(v), 0.0f);

    OBJ_tdst_GameObject *boss = Double({0.0f, 3.0f, 0.0f});
    MK::mo_Double(v) = AIModel_Ref(boss);
    // Materialising normally fills this slot. It is set by hand because the double here was not
    // summoned, and effect L works on that body.
    MK::mo_EffectBody(v) = AIModel_Ref(AI_EvalFunc_FindEntry_C(boss, 3));
    Morrak_fn_OnDoubleHurt(morrak, boss);
    float peak = 0.0f;
    for (int i = 0; i < 40 && MK::mi_EffectL(v); ++i) {
        Run(Morrak_EffectsTrack);
        peak = std::max(peak, MK::mf_LParam0(v));
        // The clock is advanced in phase 3 alone, where the effect waits for time to pass. In the
        // other phases each run of the track moves it on by itself.
        if (MK::mi_EffectLPhase(v) == 3) Frame();
    }
    EXPECT_EQ(MK::mi_EffectL(v), 0);
    EXPECT_FLOAT_EQ(peak, 1.0f);
    EXPECT_FLOAT_EQ(MK::mf_LParam0(v), 0.0f);
    EXPECT_FLOAT_EQ(MK::mf_LLayer2(v), 255.0f);
    EXPECT_EQ(MK::mi_GestureHurt(v), 1);
}

TEST_F(MorrakFight, stageTwoIgnoresTheDoublesDeathAndHandsOverToStageThree) {
    MK::mi_Stage(v) = 2;
    // In stage 1 this flag jumps to the closing sub-state. Here the four actions must still play
    // in full order, and the fifth run hands over to stage 3.
    MK::mi_DoubleDied(v) = 1;
    const int32_t expected[] = {91, 65, 71, 85};
    for (int32_t action : expected) {
        RunDone(Morrak_Stage2Track);
        EXPECT_EQ(Action(), action);
    }
    EXPECT_EQ(MK::mi_Stage(v), 2);
    Run(Morrak_Stage2Track);
    EXPECT_EQ(MK::mi_Stage(v), 3);
    EXPECT_EQ(MK::mi_SubState(v), 0);
    EXPECT_EQ(Track(3)->pfn_Native, Morrak_Stage3Track);
}

TEST_F(MorrakFight, teleportPointsMoveHimAndAnotherIndexIsTracedAndMovesNothing) {
    ResetTraces();
    // The trace counts are running totals: index 4 adds the first and -1 the second, both leaving
    // him at x = 10, and the valid index 3 adds none.
    struct Case {
        int32_t index;
        float x;
        int traces;
    } cases[] = {{2, 10.0f, 0}, {4, 10.0f, 1}, {-1, 10.0f, 2}, {3, 15.0f, 2}};
    for (const Case &c : cases) {
        Morrak_fn_TeleportToPoint(morrak, c.index);
        EXPECT_NEAR(VectorOps::PositionOf(morrak).x, c.x, 1e-4f) << "index " << c.index;
        EXPECT_EQ(Traces("no such teleport point"), c.traces) << "index " << c.index;
    }
    // An index in range whose slot is empty must not move him either, so he stays at the 15 from
    // the last case.
    MK::ao_TeleportPoints(v, 1) = 0;
    Morrak_fn_TeleportToPoint(morrak, 1);
    EXPECT_NEAR(VectorOps::PositionOf(morrak).x, 15.0f, 1e-4f) << "an empty point";
}

TEST_F(MorrakFight, theOneShotEffectsBurstAtTheirPointsAndIAndJStartAndStopTheContinuousEmitters) {
    // Each emitter is bound to its key before the set-up track runs, because that track already
    // has to find i and j to stop them.
    auto emitter = [&](uint32_t key) {
        OBJ_tdst_GameObject *o = PlacedObject(0, {});
        GiveParticleGenerator(o);
        AIModel_BindKey(key, AIModel_Ref(o));
        return o;
    };
    OBJ_tdst_GameObject *g = emitter(0x2e005831), *k = emitter(0x87004e1d), *i = emitter(0x87007e1c),
                        *j = emitter(0x87007e1e);
    Run(Morrak_SetupTrack);
    for (OBJ_tdst_GameObject *o : {i, j}) EXPECT_NE(AI_EvalFunc_GFXParticleFlagsGet_C(o) & 0x40000, 0u) << "stopped";
    Place(hero, {0.0f, 10.0f, 0.0f});
    OBJ_tdst_GameObject *boss = Double({0.0f, 3.0f, 0.0f});
    MK::mo_Double(v) = AIModel_Ref(boss);
    Morrak_fn_StartEffectK(morrak);
    Morrak_fn_StartEffectG(morrak);
    // Three runs for a one-shot effect: exactly one added instance per emitter shows that the
    // later runs do not burst again.
    for (int n = 0; n < 3; ++n) Run(Morrak_EffectsTrack);
    const std::vector<MATH_tdst_Vector> sparks = AddedInstances(k), guard = AddedInstances(g);
    ASSERT_EQ(sparks.size(), 1u) << "once";
    ASSERT_EQ(guard.size(), 1u) << "once";
    // He stands at (8, 0) and the hero at (0, 10), so 0.7 of the way is (2.4, 7). The guard's
    // point lies between the hero at y = 10 and the double at y = 3, which gives 7.2. Both are
    // raised to 1.2.
    EXPECT_NEAR(sparks[0].x, 8.0f - 8.0f * 0.7f, 1e-4f) << "0.7 of the way to the hero";
    EXPECT_NEAR(sparks[0].y, 7.0f, 1e-4f);
    EXPECT_NEAR(sparks[0].z, 1.2f, 1e-4f);
    EXPECT_NEAR(guard[0].y, 10.0f - 7.0f * 0.4f, 1e-4f) << "0.4 of the way from the hero to the double";
    EXPECT_NEAR(guard[0].z, 1.2f, 1e-4f);

    // Resetting the attack starts the pair of continuous emitters and resetting the defence stops
    // it. The flag changes when the effects track next runs, not in the call itself.
    Morrak_fn_ResetAttack(morrak);
    Run(Morrak_EffectsTrack);
    for (OBJ_tdst_GameObject *o : {i, j}) EXPECT_EQ(AI_EvalFunc_GFXParticleFlagsGet_C(o) & 0x40000, 0u) << "started";
    Morrak_fn_ResetDefense(morrak);
    Run(Morrak_EffectsTrack);
    for (OBJ_tdst_GameObject *o : {i, j}) EXPECT_NE(AI_EvalFunc_GFXParticleFlagsGet_C(o) & 0x40000, 0u) << "stopped";
}

TEST_F(MorrakFight, waitingStagesAndBlowsDrainTheRewindBudgetOnlyWhileTheCombatManagerIsCalm) {
    // blowDrain is the total after both steps: the waiting stage adds 1 and the blow another 1. In
    // fight state 3 neither adds anything.
    struct Case {
        int32_t fightState;
        float stageDrain, blowDrain;
    } cases[] = {{0, 1.0f, 2.0f}, {3, 0.0f, 0.0f}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fightState);
        MKC::mi_FightState(Vars(combatManager)) = c.fightState;
        SlotsVCR_Manager::mf_LockOutTime(Vars(rewind)) = 0.0f;
        MK::mi_Stage(v) = 1;
        MK::mi_SubState(v) = 0;
        // An unfinished action keeps the stage in sub-state 0, which is the waiting that drains
        // the budget.
        SetActionFinished(morrak, false);
        Run(Morrak_Stage1Track);
        EXPECT_EQ(MK::mi_SubState(v), 0) << "waits for the action";
        EXPECT_EQ(SlotsVCR_Manager::mf_LockOutTime(Vars(rewind)), c.stageDrain);
        MK::mi_Stage(v) = 6;
        MK::mi_Vulnerable(v) = 1;
        EXPECT_EQ(Hurt(Hurt_WordPack({4, 0, 0, 0, 0}), hero), 1);
        EXPECT_EQ(SlotsVCR_Manager::mf_LockOutTime(Vars(rewind)), c.blowDrain);
    }
}

TEST_F(MorrakFight, theGestureTrackPlaysTheRequestsGestureForTheStageAndClearsIt) {
    // An attack request comes before a counter and a counter before a hurt, so with all three set
    // stage 1 plays 76. Without a request it plays 72. At stages 0 and 6 there is no gesture,
    // marked by -1.
    struct Case {
        int32_t stage, attack, counter, hurt, action;
    } cases[] = {
        {1, 1, 1, 1, 76}, {3, 1, 0, 0, 77}, {5, 1, 0, 1, 78}, {1, 0, 1, 1, 80}, {3, 0, 1, 0, 81},
        {5, 0, 0, 1, 74},  {3, 0, 0, 1, 73}, {1, 0, 0, 0, 72}, {0, 1, 0, 0, -1}, {6, 0, 0, 1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "stage " << c.stage << " action " << c.action);
        AI_EvalFunc_ACTActionSet_C(morrak, 0);
        MK::mi_Stage(v) = c.stage;
        MK::mi_GestureAttack(v) = c.attack;
        MK::mi_GestureCounter(v) = c.counter;
        MK::mi_GestureHurt(v) = c.hurt;
        MK::mi_GesturePlayed(v) = 0;
        Run(Morrak_GestureTrack);
        EXPECT_EQ(Action(), c.action < 0 ? 0 : c.action);
        EXPECT_EQ(MK::mi_GesturePlayed(v), 1);
        // One run takes a single request and leaves the rest: three requests leave two. The
        // request is used up even at a stage that has no gesture for it.
        const int32_t left = MK::mi_GestureAttack(v) + MK::mi_GestureCounter(v) + MK::mi_GestureHurt(v);
        EXPECT_EQ(left, c.attack + c.counter + c.hurt - (c.attack || c.counter || c.hurt ? 1 : 0)) << "one request taken";
    }
}

// The fight's lines through the real voice manager: bank 910100 is a list of editor ids 5000 + index without a
// bank to load, and each step's queued lines are read off the ring (speaker and line), then skipped so the
// voices are idle again.
class MorrakVoices : public MorrakFight {
protected:
    void SetUp() override {
        MorrakFight::SetUp();
        rig.Start();
        std::vector<int32_t> lines(40);
        // The offset of 5000 lets Heard() turn a queued event back into its line index by
        // subtraction.
        for (size_t i = 0; i < lines.size(); ++i) lines[i] = 5000 + int32_t(i);
        CVoiceManager::GetInstance()->AddVoiceList(morrak, Morrak_C_VoiceBank, int(lines.size()), lines.data(), 1);
    }
    void TearDown() override {
        // Taken down in the reverse order of set-up: the sound rig stops while the objects of the
        // fight still exist.
        rig.Stop();
        MorrakFight::TearDown();
    }
    struct Line {
        OBJ_tdst_GameObject *speaker;
        int32_t index;
        // Comparing speaker and index lets the tests match whole lists of lines at once.
        bool operator==(const Line &) const = default;
    };
    // The lines queued since the last call.
    std::vector<Line> Heard() {
        CVoiceManager *voices = CVoiceManager::GetInstance();
        std::vector<Line> heard;
        // The ring holds lines already played before those still queued, so reading starts after
        // the history. The modulo brings a slot past the end of the ring back to its beginning.
        for (int k = voices->HistoryCount(); k < voices->HistoryCount() + voices->QueuedCount(); ++k) {
            const VoiceEntry &entry = voices->Entry((voices->First() + k) % CVoiceManager::C_RingSize);
            heard.push_back({entry.pst_Object, entry.i_Event - 5000});
        }
        // Skipping comes after the reading. It also lets the next step of a dialogue go on, as
        // that waits for the voices to fall silent.
        voices->Skip(1);
        return heard;
    }
    SoundScriptRig rig;
};

TEST_F(MorrakVoices, stageOnesDialogueGoesInOrderOnItsSpeakers) {
    MK::mi_Stage(v) = 1;
    RunDone(Morrak_Stage1Track);
    // The strike flag is set directly to release the wait in sub-state 2. The double stays alive,
    // so the dialogue runs its full course and not the shortcut to 16.
    MK::mi_StrikeLanded(v) = 1;
    std::vector<Line> heard;
    for (int i = 0; i < 20 && MK::mi_SubState(v) != 16; ++i) {
        Run(Morrak_Stage1Track);
        // Lines are gathered after each run, so the order across steps is kept. A run that queues
        // nothing adds nothing.
        for (const Line &line : Heard()) heard.push_back(line);
    }
    const std::vector<Line> expected = {{partner, 4}, {morrak, 5}, {hero, 6},  {hero, 7},
                                        {morrak, 8},  {hero, 11},  {hero, 12}, {hero, 13}};
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(MK::mi_SubState(v), 16);
    EXPECT_EQ(MK::mi_HeroLine(v), 0) << "no hero line left playing";
}

TEST_F(MorrakVoices, stageFourPlaysItsSoundOnlyWhenItHasOne) {
    constexpr int32_t kId = 0x7123;
    for (bool sound : {false, true}) {
        SCOPED_TRACE(sound);
        MK::mi_Stage(v) = 4;
        MK::mi_SubState(v) = 0;
        // The slot holds the word of a playing sound, and 0 stands for none.
        MK::mi_Stage4Sound(v) = sound ? int32_t(SoundScriptRig::Word(rig.Play(kId))) : 0;
        RunDone(Morrak_Stage4Track);
        int plays = 0;
        // Counting this one id keeps other sounds out of the number. The action and the two lines
        // must be the same with and without the sound.
        for (int32_t id : rig.m_Tool.Played()) plays += id == kId;
        EXPECT_EQ(plays, sound ? 1 : 0);
        EXPECT_EQ(Action(), 92);
        EXPECT_EQ(Heard(), (std::vector<Line>{{morrak, 28}, {hero, 29}}));
    }
}

} // namespace

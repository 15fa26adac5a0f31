// The soldier's action tracks: what each writes while its action plays and
// at its end, the action it chains, when it lets the action be replaced and
// when it clears track 3; the weapon step; the tracks back to fighting and
// approaching after an order; the dead track's crumbling and destruction.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "CombatActorLayout.h"
#include "CombatMgrLayout.h"
#include "VCR_ManagerLayout.h"
#include "VantorLayout.h"
#include "VellManLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/OBJects/OBJmessages.h"
#include "engine/animation/ANIstruct.h"
#include "engine/frame_time.h"
#include "logic/combat/VellMan.h"
#include "logic/combat/VellManActionTracks.h"
#include "logic/combat/VellManChoice.h"
#include "logic/combat/VellManDecisions.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/CombatActor.h"
#include "logic/shared/CombatOrders.h"
#include "logic/shared/WellKnown.h"
#include "support/combat_arena.h"
#include "support/particle_holder.h"

namespace {

using VM = SlotsVellMan;
using CA = SlotsCombatActor;
using CM = SlotsCombatMgr;

// The low sixteen bits, 0x0010, are the action number 16, and the bits above say what kind of
// action it is. SetUp registers the word, and the tests expect 16 to follow the ended 114 in
// VellMan_Track584 and the ended 89 in VellMan_Track605.
constexpr int32_t kGuardWord = 0x08000010; // action 16 as an attack action

// The soldier stands at (2, 0, 0) and the hero 3 units away along +y. The tests run one track at a
// time through Run instead of advancing frames, so the state a track reads is what the test wrote
// just before, and vars points at the soldier's variables throughout.
class SoldierActionTracks : public CombatArena {
protected:
    void SetUp() override {
        CombatArena::SetUp();
        soldier = Soldier({2.0f, 0.0f, 0.0f});
        vars = Vars(soldier);
        VM::mv_Position(vars) = {2.0f, 0.0f, 0.0f};
        VellMan_fn_RegisterActions(soldier);
        CombatActor::fn_RegisterAction(soldier, kGuardWord);
        Place(hero, {2.0f, 3.0f, 0.0f});
        // The clock starts at 100 so that times set up to 30 s in the past remain positive. It
        // also makes Now() - 100 equal to 0, which one of the tables below uses to express a
        // cleared timer.
        GameTime = 100.0f;
    }
    int Run(int (*track)()) {
        ContextScope scope(soldier);
        return track();
    }
    // The soldier (or another) plays the action (its own number), finished or not.
    static void PlayOn(OBJ_tdst_GameObject *object, int32_t action, bool finished) {
        // The action is set first and the finished bit of the player's mode is changed afterwards,
        // leaving the other mode bits alone. A track can thus be shown the end of an action
        // without playing its frames.
        CombatActor::fn_SetAction(object, action);
        uint16_t &mode = ANI_ActionPlayer(ANI_ObjectAnim(object))->uw_Mode;
        mode = finished ? uint16_t(mode | ACT_C_Mode_Finished) : uint16_t(mode & ~ACT_C_Mode_Finished);
    }
    void Play(int32_t action, bool finished = false) { PlayOn(soldier, action, finished); }
    int32_t Action() const { return AI_EvalFunc_ACTCurrentActionGet_C(soldier); }
    int32_t Replaceable() const { return VM::mi_ActionReplaceable(vars); }
    float Now() const { return AI_EvalFunc_TIMEGet_C(); }
    AI_tdst_Instance *Manager() const { return Vars(combatManager); }
    // The hero is the manager's first target, the soldier in its first ring slot.
    void InLayout() {
        // Both sides of the link are written: the soldier names the hero as its target, and the
        // manager lists the hero as target 0 with the soldier in ring 0, slot 0. SlotAttacking and
        // the SlotFlag resets use these same indices.
        VM::mo_Target(vars) = AIModel_Ref(hero);
        CM::mt_Targets(Manager(), 0) = AIModel_Ref(hero);
        CM::mt_RingSlotCount(Manager(), 0, 0) = 4;
        CM::mt_Attackers(Manager(), 0, 0, 0) = AIModel_Ref(soldier);
    }
    // The soldier can block the hero with the margin: in reach, on layout row 0, inside its zone's band.
    void CanBlockHero() {
        InLayout();
        // The zone is made once per test, since the tests call this function in loops. Its entry
        // is taken off the arena's enemy list again because it serves as a reference point and not
        // as an opponent.
        if (!zone) {
            zone = Enemy({2.0f, 5.0f, 0.0f});
            enemies.pop_back();
        }
        VM::mo_ZoneReference(vars) = AIModel_Ref(zone);
        VM::mf_HeightBelow(vars) = -1.0f;
        VM::mf_HeightAbove(vars) = 1.0f;
        VM::mf_AttackReach(vars) = 3.0f;
        VM::mf_TargetDistance(vars) = 1.0f;
        VM::mi_LayoutRow(vars) = 0;
    }
    int32_t SlotAttacking() const { return CM::mt_SlotFlag(Manager(), 0, 0, 0); }
    AI_tdst_Function *Bound(uint32_t key, AI_tdpfn_Native native) { return BindFunction(key, native); }

public:
    OBJ_tdst_GameObject *soldier = nullptr, *zone = nullptr;
    AI_tdst_Instance *vars = nullptr;
};

TEST_F(SoldierActionTracks, TheWeaponStepScansWithTheBladesItsActionActivates) {
    OBJ_tdst_GameObject *blade = Enemy({2.0f, 0.0f, 0.0f});
    enemies.pop_back();
    VM::mo_Weapons(vars, 0) = AIModel_Ref(blade);
    CA::mi_WeaponHitActive(vars, 0) = 1;
    CA::mi_WeaponHitActive(vars, 1) = 1; // no weapon there: left alone
    Play(140);
    // The step receives the soldier as an argument but is also run with the soldier as the current
    // object, as it would be from inside one of its tracks.
    ContextScope scope(soldier);
    VellMan_fn_WeaponStep(soldier);
    EXPECT_EQ(CA::mi_WeaponHitActive(vars, 0), 0) << "the action's flags switch the blade off";
    EXPECT_EQ(CA::mi_WeaponHitActive(vars, 1), 1);
}

TEST_F(SoldierActionTracks, AComboEndsWithItsStrikeCompletedTheTargetStampedItsTokenBackAndTrack3Cleared) {
    AI_tdst_Function *combo = Bound(VellMan_C_ComboTrackKey, VellMan_Track577);
    InLayout();
    Play(140);
    vars->apst_TrackFunction[3] = combo;
    // Replaceable starts at 1, so the 0 expected afterwards must have been written by the track.
    // While the action plays, the track refreshes the item flags and leaves its own slot 3 in
    // place.
    VM::mi_ActionReplaceable(vars) = 1;
    Run(VellMan_Track577);
    EXPECT_EQ(Replaceable(), 0);
    EXPECT_EQ(VM::mi_ItemFlags(vars), AI_EvalFunc_ACTItemFlagsGet_C(soldier));
    EXPECT_EQ(VM::mi_NextItemFlags(vars), AI_EvalFunc_ACTNextItemGet_C(soldier));
    EXPECT_EQ(vars->apst_TrackFunction[3], combo) << "still playing";

    struct Case {
        const char *what;
        bool target, attacking, flagged;
    } const cases[] = {{"with a target, a pending strike and the attacking flag", true, true, true},
                       {"with a target only", true, false, false},
                       {"without a target", false, true, false}};
    for (const Case &c : cases) {
        // The earlier cases leave their results behind, so each one rebuilds the layout and resets
        // what the track may write. Without this, a token given back in the first case would look
        // like one given back in the second.
        InLayout();
        if (!c.target) VM::mo_Target(vars) = 0;
        CM::mt_SlotFlag(Manager(), 0, 0, 0) = 0;
        // 0 means that the right to attack this target is taken. The track returns it through the
        // soldier's target, so in the case without a target it stays at 0 and the engage time is
        // not stamped either.
        CM::mt_MayAttack(Manager(), 0) = 0;
        CM::mt_EngageTime(Manager(), 0) = 0.0f;
        VM::mo_TakenTargets(vars, 3) = AIModel_Ref(hero);
        VM::mi_Attacking(vars) = c.attacking;
        // The strike starts as parried and not landed. If an attack was pending, the track
        // completes it, turning landed to 1 and parried to 0. If none was pending, both words keep
        // these values, while the attacking word is 0 in either case.
        VM::mi_AttackParried(vars) = 1;
        VM::mi_AttackLanded(vars) = 0;
        VM::mi_CombatFlags(vars) = c.flagged ? 0x1000 : 0;
        Play(140, true);
        vars->apst_TrackFunction[3] = combo;
        Run(VellMan_Track577);
        EXPECT_EQ(Replaceable(), 1) << c.what;
        EXPECT_EQ(VM::mo_TakenTargets(vars, 3), 0u) << c.what << ": the combat slots cleared";
        EXPECT_EQ(VM::mi_AttackLanded(vars), c.attacking ? 1 : 0) << c.what;
        EXPECT_EQ(VM::mi_AttackParried(vars), c.attacking ? 0 : 1) << c.what;
        EXPECT_EQ(VM::mi_Attacking(vars), 0) << c.what;
        EXPECT_EQ(CM::mt_MayAttack(Manager(), 0), c.target ? 1 : 0) << c.what << ": the token given back";
        EXPECT_EQ(CM::mt_EngageTime(Manager(), 0), c.target ? Now() : 0.0f) << c.what << ": the hero within 10";
        EXPECT_EQ(vars->apst_TrackFunction[3], nullptr) << c.what;
    }
}

// With hold and lead both at 1 s, action 30 is held when the block began less than 1 s ago and the
// block timer is more than 1 s old. 0.5 and 2.0 hold it, 1.5 and 2.0 are past the window, and with
// 0.5 and 0.5 the lead is still running. Outside the window the track lets go and sets action 30
// anew, as it does when the block action 59 ends; 58, still playing, is let go but not changed.
TEST_F(SoldierActionTracks, ABlockHoldsInItsWindowAndRestartsThirtyWhenAnotherBlockActionEnds) {
    struct Case {
        const char *what;
        int32_t action;
        bool finished;
        float sinceBlock, sinceTimer;
        int32_t replaceable, playing, flags;
    } const cases[] = {
        {"another block action ends", 59, true, 5.0f, 5.0f, 1, 30, 0x8010000},
        {"held inside the window", 30, false, 0.5f, 2.0f, 0, 30, 7},
        {"the window is past", 30, false, 1.5f, 2.0f, 1, 30, 0x8010000},
        {"the lead has not passed", 30, false, 0.5f, 0.5f, 1, 30, 0x8010000},
        {"another block action plays on", 58, false, 5.0f, 5.0f, 1, 58, 7},
    };
    for (const Case &c : cases) {
        Play(c.action, c.finished);
        VM::mf_BlockHold(vars) = 1.0f;
        VM::mf_BlockLead(vars) = 1.0f;
        VM::mf_BlockStart(vars) = Now() - c.sinceBlock;
        VM::mf_BlockTimer(vars) = Now() - c.sinceTimer;
        // 7 is a marker: it survives where the track sets no action, and becomes 0x8010000 where
        // action 30 is set again.
        VM::mi_ActionFlags(vars) = 7;
        Run(VellMan_Track578);
        EXPECT_EQ(Replaceable(), c.replaceable) << c.what;
        EXPECT_EQ(Action(), c.playing) << c.what;
        EXPECT_EQ(VM::mi_ActionFlags(vars), c.flags) << c.what;
    }
}

// The reach is 3 and a distance of 1 passes, yet 2.6 already counts as out of reach. The check
// therefore keeps a margin below the reach and does not compare the two directly. Guarding or a
// missing 0x1000 flag also prevents the mark, and the three tracks are expected to agree on each
// case.
TEST_F(SoldierActionTracks, IdlePlainAttackAndBlockMarkTheSlotAttackingOnlyWhenTheSoldierCanBlock) {
    struct Case {
        const char *what;
        std::function<void(SoldierActionTracks &)> arrange;
        int32_t marked;
    } const cases[] = {
        {"ready", [](SoldierActionTracks &) {}, 1},
        {"guarding", [](SoldierActionTracks &t) { VM::mi_Guarding(t.vars) = 1; }, 0},
        {"without the attacking flag", [](SoldierActionTracks &t) { VM::mi_CombatFlags(t.vars) = 0; }, 0},
        {"out of reach", [](SoldierActionTracks &t) { VM::mf_TargetDistance(t.vars) = 2.6f; }, 0},
    };
    struct Track {
        int (*run)();
        int32_t action;
    } const tracks[] = {{VellMan_Track595, 0}, {VellMan_Track584, 145}, {VellMan_Track578, 30}};
    for (const Track &t : tracks)
        for (const Case &c : cases) {
            // The common state is restored before arrange runs, because arrange spoils one
            // condition of it. In the reverse order the spoiled value would be overwritten and
            // each case would behave like the ready one.
            CanBlockHero();
            VM::mi_Guarding(vars) = 0;
            VM::mi_CombatFlags(vars) = 0x1000;
            CM::mt_SlotFlag(Manager(), 0, 0, 0) = 0;
            c.arrange(*this);
            Play(t.action);
            Run(t.run);
            EXPECT_EQ(SlotAttacking(), c.marked) << c.what << " in action " << t.action;
        }
}

// Actions 113 and 114 are held: both tracks leave them not replaceable, even when 114 has ended.
// What follows differs, as the idle track stays on the ended 114 while the plain attack track goes
// on to action 16, also not replaceable at first.
TEST_F(SoldierActionTracks, IdleAndPlainAttackLetTheActionGoExceptTheHeldActions) {
    struct Case {
        int (*track)();
        int32_t action;
        bool finished;
        int32_t replaceable, playing;
    } const cases[] = {
        {VellMan_Track595, 0, false, 1, 0},     {VellMan_Track595, 113, false, 0, 113},
        {VellMan_Track595, 114, true, 0, 114},  {VellMan_Track584, 145, false, 1, 145},
        {VellMan_Track584, 113, false, 0, 113}, {VellMan_Track584, 114, true, 0, 16},
    };
    for (const Case &c : cases) {
        // 7 is neither of the values the tracks write, so a track that left the word alone would
        // fail the check for 0 as well as the one for 1.
        VM::mi_ActionReplaceable(vars) = 7;
        Play(c.action, c.finished);
        Run(c.track);
        EXPECT_EQ(Replaceable(), c.replaceable) << c.action;
        EXPECT_EQ(Action(), c.playing) << c.action;
    }
}

// A plain attack and a combo alike keep the flags of the item playing and of
// the next one, which the blow their strike sends is described by.
TEST_F(SoldierActionTracks, BothStrikesKeepTheItemFlagsTheirBlowIsDescribedBy) {
    struct Case {
        int (*track)();
        int32_t action;
    } const cases[] = {{VellMan_Track584, 145}, {VellMan_Track577, 140}};
    // The stale value makes sure that the flags are written by this run, and not left over from
    // the previous case.
    constexpr int32_t kStale = -12345;
    for (const Case &c : cases) {
        VM::mi_ItemFlags(vars) = kStale;
        VM::mi_NextItemFlags(vars) = kStale;
        Play(c.action);
        Run(c.track);
        EXPECT_EQ(VM::mi_ItemFlags(vars), AI_EvalFunc_ACTItemFlagsGet_C(soldier)) << c.action;
        EXPECT_EQ(VM::mi_NextItemFlags(vars), AI_EvalFunc_ACTNextItemGet_C(soldier)) << c.action;
    }
}

// Action 128 is held for 1.25 s: at 1.2 it is still kept, at 1.3 it is let go and its timer is
// cleared, which the table writes as 100 s before a clock of 100. The end of 121 chains the fall
// 88 and takes the soldier's life, but leaves the replaceable word at its marker 7. The other
// cases keep their life of 5.
TEST_F(SoldierActionTracks, TimedActionsTurnHoldAndEndInTheFallAfter121) {
    struct Case {
        const char *what;
        int32_t action;
        bool finished;
        float since;
        int32_t replaceable, playing;
        float timer; // slot 83 afterwards, as a time before now
    } const cases[] = {
        {"121 ends in the fall", 121, true, 3.0f, 7, 88, 3.0f},
        {"25 ends", 25, true, 3.0f, 1, 25, 3.0f},
        {"128 within 1.25 s", 128, false, 1.2f, 0, 128, 1.2f},
        {"128 past 1.25 s", 128, false, 1.3f, 1, 128, 100.0f},
        {"46 plays", 46, false, 0.2f, 0, 46, 0.2f},
    };
    for (const Case &c : cases) {
        VM::mi_Life(vars) = 5;
        VM::mi_ActionReplaceable(vars) = 7;
        Play(c.action, c.finished);
        // The start time is written after the action is set, so that the track sees exactly the
        // age the case asks for.
        VM::mf_TimedActionTime(vars) = Now() - c.since;
        Run(VellMan_Track580);
        EXPECT_EQ(Replaceable(), c.replaceable) << c.what;
        EXPECT_EQ(Action(), c.playing) << c.what;
        EXPECT_FLOAT_EQ(VM::mf_TimedActionTime(vars), Now() - c.timer) << c.what;
        EXPECT_EQ(VM::mi_Life(vars), c.playing == 88 ? 0 : 5) << c.what;
    }
}

TEST_F(SoldierActionTracks, Action39TurnsTowardsTheTargetOnlyInItsFirstHalfSecond) {
    // The hero is straight along +y while the soldier faces +x, a quarter turn away. After 0.25 s,
    // half of the turning time, the sight must have a clear part in both directions. At 0.6 s the
    // turning time is over and the sight stays on +x.
    Place(hero, {2.0f, 5.0f, 0.0f});
    VM::mo_Target(vars) = AIModel_Ref(hero);
    for (const auto &[since, turns] : {std::pair{0.25f, true}, {0.6f, false}}) {
        const MATH_tdst_Vector away{1.0f, 0.0f, 0.0f};
        AI_EvalFunc_OBJSightSet_C(soldier, &away);
        VM::mv_Facing(vars) = away;
        Play(39);
        VM::mf_TimedActionTime(vars) = Now() - since;
        Run(VellMan_Track580);
        MATH_tdst_Vector sight{};
        AI_EvalFunc_OBJSightGet_C(soldier, &sight);
        if (turns) {
            EXPECT_GT(sight.y, 0.1f) << "half way round towards the hero";
            EXPECT_GT(sight.x, 0.1f);
        } else {
            EXPECT_NEAR(sight.x, 1.0f, 1e-5f);
        }
    }
}

TEST_F(SoldierActionTracks, AnEvasionEndsClearingItsDestinationAndTrack3AndBlendsAction19sTurn) {
    AI_tdst_Function *evasion = Bound(VellMan_C_EvasionTrackKey, VellMan_Track581);
    vars->apst_TrackFunction[3] = evasion;
    // A destination is left pending with a message id of 9, so that its removal at the end of the
    // evasion can be seen. A destination that survived would still be waiting for the soldier
    // after the evasion.
    VM::mi_DestinationPending(vars) = 1;
    VM::mm_Destination(vars).i_Id = 9;
    Play(18, true);
    Run(VellMan_Track581);
    EXPECT_EQ(VM::mi_DestinationPending(vars), 0);
    EXPECT_EQ(VM::mm_Destination(vars).i_Id, 0);
    EXPECT_EQ(Replaceable(), 1);
    EXPECT_EQ(vars->apst_TrackFunction[3], nullptr);

    // Eight channels, so that channels 1 and 2 exist.
    Play(19);
    ANI_tdst_Player &player = ANI_ActionPlayer(ANI_ObjectAnim(soldier))->st_Player;
    // The player's single channel is replaced by a local array, whose first entry copies the
    // original and carries the flag for eight channels. The old pointer is kept because the array
    // ends with this function; the player must have its own channel back before then.
    ANI_tdst_Channel *single = player.pst_Channels, channels[8]{};
    channels[0] = *single;
    channels[0].uw_Flags |= ANI_C_ChannelFlag_Eight;
    player.pst_Channels = channels;
    const float step = TIM_gf_FrameDelta;
    // A fixed frame time of 0.1 makes the weights predictable, as a channel moves by the frame
    // time on each run. The global value is saved above and restored after the loop.
    TIM_gf_FrameDelta = 0.1f;
    struct Case {
        const char *what;
        int32_t blend;
        float angle, one, two;   // before
        float wantOne, wantTwo;  // after
    } const cases[] = {
        {"a small turn: channel 1 rises by the frame time", 1, 0.6f, 0.0f, 0.5f, 0.1f, 0.4f},
        {"channel 1 stops at the turn's share", 1, 0.35f, 0.45f, 0.0f, 0.35f / 0.707107f, 0.0f},
        {"a wide turn is a whole one", 1, 1.2f, 0.95f, 0.0f, 1.0f, 0.0f},
        {"channel 1 leaves room for channel 2", 1, 1.2f, 0.7f, 0.5f, 0.6f, 0.4f},
        {"a negative turn takes channel 2", 1, -0.5f, 0.5f, 0.0f, 0.4f, 0.0f},
        {"without the turn blend nothing moves", 0, 0.6f, 0.0f, 0.5f, 0.0f, 0.5f},
    };
    // Channel 1 aims at the angle divided by 0.707107, at most 1. For 0.6 the aim is about 0.85,
    // so one step takes it from 0 to 0.1, while channel 2 falls from 0.5 to 0.4. For 0.35 the aim
    // is about 0.495, which stops the step from 0.45 to 0.55. From 0.7 and 0.5 the step gives 0.8
    // and 0.4; together that is above 1, so channel 1 is cut to 0.6.
    for (const Case &c : cases) {
        VM::mi_TurnBlend(vars) = c.blend;
        VM::mf_WantedAngle(vars) = c.angle;
        channels[1].f_Weight = c.one;
        channels[2].f_Weight = c.two;
        Run(VellMan_Track581);
        EXPECT_NEAR(channels[1].f_Weight, c.wantOne, 1e-5f) << c.what;
        EXPECT_NEAR(channels[2].f_Weight, c.wantTwo, 1e-5f) << c.what;
    }
    TIM_gf_FrameDelta = step;
    player.pst_Channels = single;
}

TEST_F(SoldierActionTracks, AHurtReactionEndsClearingItsCountersAndBlocksBackAtASwingingBlade) {
    VM::mi_BlockCount(vars) = VM::mi_BlockHits(vars) = 3;
    // The extra bit 0x1 shows that the end of the reaction takes 0x2000 away without wiping the
    // other combat flags.
    VM::mi_CombatFlags(vars) = 0x2000 | 0x1;
    VM::mi_AttackTimerEnabled(vars) = 1;
    SlotsCombatActor::mf_AttackDecisionTime(vars) = -5.0f;
    Play(24, true);
    Run(VellMan_Track582);
    EXPECT_EQ(VM::mi_BlockCount(vars) + VM::mi_BlockHits(vars), 0);
    EXPECT_EQ(VM::mi_CombatFlags(vars), 0x1);
    EXPECT_EQ(Replaceable(), 1);
    EXPECT_FLOAT_EQ(SlotsCombatActor::mf_AttackDecisionTime(vars), AI_EvalFunc_TIMEGet_C()) << "the attack timer starts again";

    // Past 35 % of the reaction, the hero swinging (code 50) with his blade on the soldier: the block.
    AI_tdst_Function *block = Bound(VellMan_C_BlockTrackKey, VellMan_Track578);
    // Like the other helper objects, the blade is made as an enemy and then taken off the arena's
    // list, so that it acts as the hero's weapon and not as an opponent.
    OBJ_tdst_GameObject *blade = Enemy({2.0f, 0.0f, -0.5f}); // the soldier's feet inside its volume
    enemies.pop_back();
    struct Case {
        const char *what;
        float share;
        int32_t code, ready;
        bool blocks;
    } const cases[] = {
        {"swinging and ready", 0.5f, 50, 1, true},
        {"too early in the reaction", 0.3f, 50, 1, false},
        {"not swinging", 0.5f, 70, 1, false},
        {"not ready to parry", 0.5f, 50, 0, false},
    };
    // Four conditions have to meet for the block: more than 35 % of the reaction played, behaviour
    // code 50, the blade on the soldier, and the ready bit 0x1000000. Three cases each remove one
    // of them, while the blade stays in place in all four.
    for (const Case &c : cases) {
        VM::mo_Target(vars) = AIModel_Ref(hero);
        HeroAnswers(c.code);
        SlotsVantor::mt_WeaponCob(Vars(hero), 0) = AIModel_Ref(blade);
        VM::mi_SpecialFlags(vars) = c.ready ? 0x1000000 : 0;
        VM::mi_SpecialAction(vars) = 39;
        VM::mi_ActionFlags(vars) = 0;
        vars->apst_TrackFunction[3] = nullptr;
        Play(24);
        const int32_t frames = AI_EvalFunc_ANIPlayerFrameCountGet_C(soldier, 0);
        ASSERT_GT(frames, 0);
        // The share is turned into a frame of the reaction actually playing. The check on the
        // frame count comes first, because with no frames each share would give frame 0.
        AI_EvalFunc_ANIPlayerFrameSet_C(soldier, 0, c.share * float(frames), 0);
        Run(VellMan_Track582);
        // The hero's behaviour is read after the 35 % mark: at 0.3 the word stays 0 although the
        // hero is swinging, and at 0.5 it holds his code even when no block follows.
        EXPECT_EQ(VM::mi_TargetBehaviour(vars), c.share > 0.35f ? c.code : 0) << c.what;
        EXPECT_EQ(vars->apst_TrackFunction[3], c.blocks ? block : nullptr) << c.what;
        EXPECT_EQ(VM::mi_ActionFlags(vars), c.blocks ? 0x08 : 0) << c.what << ": the block's class";
        // The block action depends on the soldier's blend kind, so the expected number is asked
        // from the same chooser. Its answer carries flags in the upper half, and the low sixteen
        // bits are the action.
        int32_t side = 0;
        VellMan_fn_GetBlockAction(soldier, &side, VM::mi_BlendKind(vars));
        if (c.blocks) {
            EXPECT_EQ(Action(), side & 0xffff) << c.what;
        }
        // The behaviour word is cleared for the next case, which may expect 0 and would otherwise
        // read the code found in this one.
        VM::mi_TargetBehaviour(vars) = 0;
    }
}

TEST_F(SoldierActionTracks, AHurtReactionFreeToActLetsTheActionGo) {
    VM::mi_ReactEnabled(vars) = 1;
    VM::mi_CombatFlags(vars) = 0x800000; // free unless already hit
    // Action 24 is not finished in either round, so a 1 here comes from the soldier being free to
    // act and not from the end of the reaction. Kind 150 leaves it free, while 13 counts as
    // already hit and keeps the action.
    for (const auto &[kind, free] : {std::pair{150, 1}, {13, 0}}) {
        VM::mi_BehaviourKind(vars) = kind;
        VM::mi_ActionReplaceable(vars) = 7;
        Play(24);
        Run(VellMan_Track582);
        EXPECT_EQ(Replaceable(), free ? 1 : 0) << kind;
    }
}

TEST_F(SoldierActionTracks, ALandingFromHighIsFatalThenLandsThroughFortyThreeAndSix) {
    AI_tdst_Function *fatal = Bound(VellMan_C_FatalTrackKey, VellMan_Track608);
    // Dust of strength 4 on a known surface: a burst where it lands and two round it.
    OBJ_tdst_GameObject *dust = FootstepGenerator(1);
    ParticleGenerator *bursts = GiveParticleGenerator(dust);
    OnGround(soldier, 1);
    struct Case {
        const char *what;
        float height, since;
        int32_t life, playing, dust;
        bool switched;
    } const cases[] = {
        {"more than 5 above", 5.5f, 0.01f, 0, 43, 1, true},
        {"5 above lands", 5.0f, 0.01f, 9, 43, 1, false},
        {"a small step", 0.2f, 0.01f, 9, 7, 0, false},
        {"past the landing window", 3.0f, 0.03f, 9, 7, 0, false},
        {"falling for over 10 s", 0.0f, 10.5f, 0, 43, 1, true},
    };
    // The height is that of the stored point above the soldier, who stands at 0. 5.5 is fatal
    // while exactly 5.0 is a normal landing, and a step of 0.2 leaves action 7 playing without
    // dust. The landing must also be recent: 0.01 s counts and 0.03 s does not. Falling for 10.5 s
    // is fatal even without any height.
    for (const Case &c : cases) {
        ++bursts->l_ChangeStamp; // a fresh state: no instance yet
        vars->apst_TrackFunction[3] = nullptr;
        VM::mi_Life(vars) = 9;
        VM::mi_TurnReactions(vars) = 2;
        Play(7);
        VM::mv_StoredPoint(vars) = {2.0f, 0.0f, c.height};
        VM::mf_LandingTime(vars) = Now() - c.since;
        Run(VellMan_Track592);
        EXPECT_EQ(VM::mi_Life(vars), c.life) << c.what;
        EXPECT_EQ(VM::mi_TurnReactions(vars), c.life ? 2 : 0) << c.what;
        EXPECT_EQ(Action(), c.playing) << c.what;
        // A landing adds three instances, one where the soldier lands and two round it, so the
        // expected number is 3 or 0.
        EXPECT_EQ(AddedInstances(dust).size(), 3u * uint32_t(c.dust)) << c.what;
        EXPECT_EQ(vars->apst_TrackFunction[3], c.switched ? fatal : nullptr) << c.what;
        EXPECT_EQ(Replaceable(), 0) << c.what;
    }

    // No fresh state is made before this run, so the three instances of the last case are still
    // there and the second burst brings them to 6.
    Play(43, true);
    Run(VellMan_Track592);
    EXPECT_EQ(Action(), 6);
    EXPECT_EQ(AddedInstances(dust).size(), 6u) << "the landing raises its dust again";
    // The dynamics flag and the strafing word are set by hand, so that their removal at the end of
    // action 6 can be seen. The landing time is set to now as well, and with that the soldier may
    // act again.
    AI_EvalFunc_DYNFlagsSetMask_C(soldier, 0x40000000, 0);
    VM::mi_Strafing(vars) = 1;
    Play(6, true);
    Run(VellMan_Track592);
    EXPECT_EQ(AI_EvalFunc_DYNFlagsGet_C(soldier) & 0x40000000, 0);
    EXPECT_EQ(VM::mi_Strafing(vars), 0);
    EXPECT_FLOAT_EQ(VM::mf_LandingTime(vars), Now());
    EXPECT_EQ(Replaceable(), 1);
}

TEST_F(SoldierActionTracks, TheWaitTracksLetGoAtTheActionsEndAndClearTrack3) {
    struct Case {
        int (*track)();
        bool timer;
    } const cases[] = {{VellMan_Track585, true}, {VellMan_Track602, false}};
    VM::mi_AttackTimerEnabled(vars) = 1;
    for (const Case &c : cases) {
        // The track under test is placed in slot 3 itself, because at the action's end it clears
        // that slot if it finds itself there. While action 41 plays, the slot has to stay as it
        // is.
        AI_tdst_Function *self = NativeFunction(c.track);
        vars->apst_TrackFunction[3] = self;
        CA::mf_AttackDecisionTime(vars) = 0.0f;
        Play(41);
        Run(c.track);
        EXPECT_EQ(Replaceable(), 0);
        EXPECT_EQ(vars->apst_TrackFunction[3], self);
        Play(41, true);
        Run(c.track);
        EXPECT_EQ(Replaceable(), 1);
        EXPECT_EQ(vars->apst_TrackFunction[3], nullptr);
        // This is the difference between the two tracks: with the attack timer enabled,
        // VellMan_Track585 starts it again at the end, while VellMan_Track602 leaves it at the 0
        // written above.
        EXPECT_FLOAT_EQ(CA::mf_AttackDecisionTime(vars), c.timer ? Now() : 0.0f) << "the action timer";
    }
    VM::mi_ActionReplaceable(vars) = 0;
    Run(VellMan_Track587);
    EXPECT_EQ(Replaceable(), 1);
    Run(VellMan_Track603);
}

TEST_F(SoldierActionTracks, KnockedDownTheSoldierChains89AndGetsUpWithAThirdOfItsLife) {
    for (int32_t knocked : {124, 125}) {
        Play(knocked, true);
        Run(VellMan_Track605);
        EXPECT_EQ(Action(), 89) << knocked;
        EXPECT_EQ(Replaceable(), 0);
    }
    // The path runs along the free row y = 0 of the grid to the best target position: the target's position
    // with a target, its home without one.
    MakeGrid();
    const MATH_tdst_Vector targetAt{6.5f, 0.5f, 0.0f}, home{9.5f, 0.5f, 0.0f};
    VM::mv_HomePosition(vars) = home;
    struct Case {
        const char *what;
        int32_t lifeMax, life;
        bool target;
        int traces;
    } const cases[] = {{"with a target", 10, 3, true, 0},
                       {"without one", 7, 2, false, 0},
                       {"too little life", 2, 0, true, 1}};
    // The new life is a whole-number third of the maximum: 10 gives 3, 7 gives 2, and 2 gives 0.
    // The last one is reported by a trace, but the soldier still gets up and goes on to action 16
    // like the others.
    for (const Case &c : cases) {
        ResetTraces();
        InLayout();
        if (!c.target) VM::mo_Target(vars) = 0;
        VM::mf_TargetPosX(vars) = targetAt.x;
        VM::mf_TargetPosY(vars) = targetAt.y;
        // The path index starts at -1 and the first point is emptied, so an index of 0 or more
        // with the expected x proves that a path was planned in this case and not in an earlier
        // one.
        VM::mi_PathIndex(vars) = -1;
        VM::av_PathPoints(vars, 0) = {};
        VM::mi_LifeMax(vars) = c.lifeMax;
        VM::mi_ReserveMax(vars) = 4;
        VM::mi_SpecialState(vars) = 1;
        VM::mi_Strafing(vars) = 1;
        // 0xf01 becomes 0x1: getting up clears the four bits of 0xf00 and keeps the lowest one.
        VM::mi_CombatFlags(vars) = 0xf01;
        Play(89, true);
        Run(VellMan_Track605);
        EXPECT_EQ(VM::mi_Life(vars), c.life) << c.what;
        EXPECT_EQ(VM::mi_ReservePoints(vars), 4) << c.what;
        EXPECT_EQ(VM::mi_SpecialState(vars) + VM::mi_Strafing(vars), 0) << c.what;
        EXPECT_EQ(VM::mi_CombatFlags(vars), 0x1) << c.what;
        EXPECT_EQ(Replaceable(), 1) << c.what;
        EXPECT_EQ(Action(), 16) << c.what;
        EXPECT_EQ(Traces("AI Error: The soldier gets up without life"), c.traces) << c.what;
        // Without a target the path is set up only when the combat manager is available.
        EXPECT_GE(VM::mi_PathIndex(vars), 0) << c.what << ": a path planned";
        EXPECT_FLOAT_EQ(VM::av_PathPoints(vars, 0).x, c.target ? targetAt.x : home.x) << c.what;
    }
}

TEST_F(SoldierActionTracks, KnockedDownTheSoldierStandsWhenFreeAndLiesStillUnderAPinningHero) {
    VM::mi_ReactEnabled(vars) = 1;
    VM::mi_CombatFlags(vars) = 0x800000;
    VM::mi_BehaviourKind(vars) = 150;
    // Action 124 has not ended here. The soldier gets up early because it is free to act, and goes
    // to action 7 instead of the 89 that follows a finished 124.
    Play(124);
    Run(VellMan_Track605);
    EXPECT_EQ(Action(), 7) << "the registered action 7";

    // A target playing 450 or 451 holds the knocked-down soldier's animation.
    VM::mi_ReactEnabled(vars) = 0;
    OBJ_tdst_GameObject *pinner = Soldier({2.0f, 1.0f, 0.0f});
    VM::mo_Target(vars) = AIModel_Ref(pinner);
    for (const auto &[theirs, held] : {std::pair{450, true}, {451, true}, {452, false}}) {
        // The pinner's action number is written directly, without playing anything, because the
        // number is what the test varies. The soldier's player mode starts at 0, so the 3
        // afterwards is the hold that 450 and 451 cause; 452 leaves it at 0.
        ANI_ObjectAnim(pinner)->uw_CurrentAction = uint16_t(theirs);
        Play(125);
        AI_EvalFunc_ANIPlayerModeSet_C(soldier, 0, 0);
        Run(VellMan_Track605);
        EXPECT_EQ(AI_EvalFunc_ANIPlayerModeGet_C(soldier, 0), held ? 3 : 0) << theirs;
    }
}

TEST_F(SoldierActionTracks, OffTheWorldTheHerosLayoutsHold25SecondsThenTheSoldierFallsOutOfTheRecording) {
    OBJ_tdst_GameObject *rewind = ModelObject<SlotsVCR_Manager>(AIModel_C_Key_RewindManager);
    InLayout();
    CM::mf_AttackWindow(Manager()) = 1.0f;
    VM::mi_SpecialState(vars) = 8;
    VM::mi_CombatFlags(vars) = 0x40000 | 0x30000;
    VM::mf_FallTime(vars) = Now() - 24.0f;
    Play(84, true);
    Run(VellMan_Track607);
    // The layout timers are set ahead so that, together with the attack window of 1 s, they run
    // out 2.5 s from now: 100 + 2.5 - 1 = 101.5.
    EXPECT_FLOAT_EQ(CM::mt_AttackStamps(Manager(), 0, 3), Now() + 2.5f - 1.0f) << "the hero's layout timers";
    EXPECT_EQ(VM::mi_CombatFlags(vars) & 0x48000, 0x40000) << "the fall bits stay";
    EXPECT_EQ(VM::mi_OutOfWorld(vars), 0);

    // Past 25 s the fall bits are cleared, so the soldier leaves the recording while the action still plays:
    // 2 s of rewind drained; held bits go first, the fall (90) comes on the next frame.
    VM::mf_FallTime(vars) = Now() - 26.0f;
    Play(84);
    Run(VellMan_Track607);
    EXPECT_EQ(VM::mi_CombatFlags(vars) & 0x48000, 0) << "the fall bits cleared";
    EXPECT_FLOAT_EQ(SlotsVCR_Manager::mf_LockOutTime(Vars(rewind)), 2.0f);
    EXPECT_EQ(VM::mi_OutOfWorld(vars), 1);
    EXPECT_EQ(VM::mi_CombatFlags(vars), 0) << "the held bits go";
    EXPECT_EQ(Action(), 84);
    // Leaving the world takes two runs. The first one marks the soldier and drops its held bits
    // but stays in action 84; the second one finds no bits set and moves on to 90, which may be
    // replaced.
    VM::mi_CombatFlags(vars) = 0;
    Run(VellMan_Track607);
    EXPECT_EQ(Action(), 90);
    EXPECT_EQ(Replaceable(), 1);

    // State 11 is another branch of the same track: the end of 96 chains 97 and clears 0x80000.
    // The bit 0x1 stays, and 97 may not be replaced yet.
    VM::mi_SpecialState(vars) = 11;
    VM::mi_CombatFlags(vars) = 0x80000 | 0x1;
    Play(96, true);
    Run(VellMan_Track607);
    EXPECT_EQ(Action(), 97);
    EXPECT_EQ(VM::mi_CombatFlags(vars), 0x1);
    EXPECT_EQ(Replaceable(), 0);
}

TEST_F(SoldierActionTracks, FatalActionsEndInDeathAndTheFatalFallInEightyEight) {
    AI_tdst_Function *dead = Bound(VellMan_C_DeadTrackKey, VellMan_Track611);
    Play(95, true);
    Run(VellMan_Track609);
    EXPECT_EQ(Action(), 88);
    Play(43);
    Run(VellMan_Track608);
    // The death state, the death time and the dead track in slot 2 have to wait for the end of
    // action 43. An earlier switch would cut the fatal action off while it is still on screen.
    EXPECT_NE(vars->apst_TrackFunction[2], dead) << "alive while it plays";
    EXPECT_NE(VM::mi_SpecialState(vars), 6);
    Play(43, true);
    Run(VellMan_Track608);
    EXPECT_EQ(VM::mi_SpecialState(vars), 6);
    EXPECT_FLOAT_EQ(VM::mf_DeathTime(vars), Now());
    EXPECT_EQ(vars->apst_TrackFunction[2], dead);
}

// There are two ways to destruction. A finished death action with rewind time stored destroys the
// body at once, even one marked to stay. Otherwise more than 15 s must have passed since the
// death: 15.5 is enough and exactly 15.0 is not, and a body marked to stay is kept even after 30
// s.
TEST_F(SoldierActionTracks, TheDeadTrackDestroysTheBodyOnlyOnceNothingCanBringItBack) {
    OBJ_tdst_GameObject *rewind = ModelObject<SlotsVCR_Manager>(AIModel_C_Key_RewindManager);
    struct Case {
        const char *what;
        bool finished;
        float stored, dead;
        int32_t stays;
        bool destroyed;
    } const cases[] = {
        {"the death action ended with rewind time stored", true, 1.0f, 1.0f, 1, true},
        {"ended without rewind time", true, 0.0f, 1.0f, 0, false},
        {"rewind time but still dying", false, 1.0f, 1.0f, 0, false},
        {"15 s after death", false, 0.0f, 15.5f, 0, true},
        {"just 15 s after death", false, 0.0f, 15.0f, 0, false},
        {"15 s after death, kept", false, 0.0f, 30.0f, 1, false},
    };
    for (const Case &c : cases) {
        // Each case gets a body of its own, as the track may destroy it. The fixture's soldier
        // cannot serve here, because the fixture keeps using its variables, and so the context
        // below is opened on the body and not through Run.
        OBJ_tdst_GameObject *body = Soldier({4.0f, 0.0f, 0.0f});
        AI_tdst_Instance *v = Vars(body);
        PlayOn(body, 88, c.finished);
        SlotsVCR_Manager::mf_LockOutTime(Vars(rewind)) = c.stored;
        VM::mf_DeathTime(v) = Now() - c.dead;
        VM::mi_BodyStays(v) = c.stays;
        Send(body, 3, 4);
        int result = 0;
        {
            ContextScope scope(body);
            result = VellMan_Track611();
        }
        if (c.destroyed) {
            EXPECT_EQ(result, 6) << c.what << ": the destruction's result for the running object (its script stops)";
            // The body is gone in this case, so its message queue must not be read and the
            // remaining checks are skipped.
            continue;
        }
        EXPECT_EQ(result, AIModel_C_TrackDone) << c.what;
        EXPECT_EQ(AI_EvalFunc_MSGCount_C(body), 0) << c.what << ": its messages dropped";
    }
}

TEST_F(SoldierActionTracks, BackToFightingTheSoldierTakesTheOrderedTargetAndItsPoint) {
    AI_tdst_Function *fighting = Bound(VellMan_C_MeleeDecisionKey, VellMan_MeleeDecisionTrack);
    Place(hero, {2.0f, 6.0f, 0.0f});
    OBJ_tdst_GameObject *old = Enemy({8.0f, 0.0f, 0.0f});
    enemies.pop_back();
    // The history starts at 9 on each axis, a value the standing hero cannot produce, so that the
    // 0 found below shows it was refilled from the new target's speed.
    CA::mv_VectorBAverage(vars) = {9.0f, 9.0f, 9.0f};
    VM::mi_Mode(vars) = 2;
    VM::mi_ActionReplaceable(vars) = 1;
    VM::mi_ActionFlags(vars) = 0x08;
    VM::mo_Target(vars) = AIModel_Ref(old);
    VM::mo_OrderTarget(vars) = AIModel_Ref(hero);
    VM::mi_StateBits(vars) = 0x10000000 | 0x1;
    CA::mm_CurrentOrder(vars).i_Id = CombatActor::C_CombatOrderId;
    // The current order is of kind 3 and the previous one of kind 1. This change of kind is what
    // sets the bits 0x6 in the move options; the second half of the test makes the two equal.
    CA::mm_CurrentOrder(vars).i_Int1 = 3;
    CA::mm_PreviousOrder(vars).i_Int1 = 1;
    VM::mi_ClearMoveBits(vars) = 0;
    VM::mo_TakenTargets(vars, 0) = AIModel_Ref(hero);
    vars->apst_TrackFunction[4] = NativeFunction(VellMan_Track598);
    // A path to follow: the soldier walks on and aims at its point.
    const MATH_tdst_Vector pathPoint{8.0f, 8.0f, 0.0f};
    VM::mi_PathIndex(vars) = 0;
    VM::av_PathPoints(vars, 0) = pathPoint;
    Play(16);
    Run(VellMan_Track598);
    EXPECT_EQ(VM::mi_WeaponsReady(vars), 1);
    EXPECT_EQ(VM::mi_StateBits(vars), 0x1);
    EXPECT_EQ(AIModel_ResolveRef(VM::mo_Target(vars)), hero);
    EXPECT_EQ(AIModel_ResolveRef(VM::mo_PreviousTarget(vars)), old);
    EXPECT_EQ(VM::mo_OrderTarget(vars), 0u);
    EXPECT_EQ(VM::mi_OrderTargetTaken(vars), 1);
    EXPECT_FLOAT_EQ(CA::mv_VectorBAverage(vars).x, 0.0f) << "the hero's speed (still) is the speed history";
    EXPECT_EQ(VM::mi_MoveOptions(vars) & 0x6, 0x6) << "a new order kind";
    EXPECT_FLOAT_EQ(VM::mv_OrderPoint(vars).y, 6.0f) << "the target's position";
    // The hero is at y = 6 and the soldier at y = 0, so the difference is (0, 6). The move
    // direction keeps it as the unit vector (0, 1), while the move history takes the full 6.
    EXPECT_FLOAT_EQ(VM::mv_MoveDirection(vars).y, 1.0f);
    EXPECT_FLOAT_EQ(CA::mv_VectorAAverage(vars).y, 6.0f) << "the move history takes the whole direction";
    EXPECT_EQ(VM::mo_TakenTargets(vars, 0), 0u);
    EXPECT_EQ(VM::mi_Fighting(vars), 1);
    EXPECT_EQ(Replaceable(), 1);
    EXPECT_EQ(vars->apst_TrackFunction[2], fighting);
    EXPECT_EQ(vars->apst_TrackFunction[4], nullptr);
    EXPECT_EQ(VM::mi_OnPath(vars), 1) << "it follows its path";
    EXPECT_FLOAT_EQ(VM::mv_FacePoint(vars).x, pathPoint.x) << "towards the path's point";
    EXPECT_FLOAT_EQ(VM::mv_FacePoint(vars).y, pathPoint.y) << "towards the path's point";

    // The same order kind again and the same target: the held point is the target's place.
    CA::mm_PreviousOrder(vars).i_Int1 = 3;
    VM::mo_OrderTarget(vars) = AIModel_Ref(hero);
    VM::mf_TargetPosX(vars) = 1.0f;
    VM::mf_TargetPosY(vars) = 2.0f;
    VM::mf_ReferenceHeight(vars) = 3.0f;
    VM::mi_ActionFlags(vars) = 0x02;
    VM::mi_ActionReplaceable(vars) = 1;
    Run(VellMan_Track598);
    EXPECT_EQ(VM::mi_PointLocked(vars), 1);
    EXPECT_FLOAT_EQ(VM::mv_LockedPoint(vars).z, 3.0f);
    EXPECT_FLOAT_EQ(VM::mv_PointAxes(vars).x, 1.0f);
    EXPECT_FLOAT_EQ(VM::mv_PointAxes(vars).z, 0.0f);
    // The previous target must still be the old enemy. Had the unchanged target been taken again
    // as a new one, the hero would have become his own predecessor.
    EXPECT_EQ(AIModel_ResolveRef(VM::mo_PreviousTarget(vars)), old) << "the same target is kept";
}

TEST_F(SoldierActionTracks, TheReturnTracksWaitForTheActionToLetThemGo) {
    struct Case {
        const char *what;
        int32_t mode, action, flags, replaceable;
        bool finished, paused, goes;
    } const cases[] = {
        {"replaceable", 2, 16, 0x08, 1, false, false, true},
        {"not replaceable", 2, 16, 0x08, 0, true, false, false},
        {"class 4 waits for the end", 2, 16, 0x04, 1, false, false, false},
        {"class 4 at the end", 2, 16, 0x04, 0, true, false, true},
        {"paused", 2, 16, 0x08, 1, false, true, false},
        {"falling waits for the word only", 0, 4, 0x04, 1, false, true, true},
        {"falling, not replaceable", 2, 5, 0x08, 0, true, false, false},
    };
    // Both return tracks pass through the same gate, so they share the table. Normally the action
    // must be replaceable and the game not paused. Flag 0x04 makes the end of the action decide
    // instead, even when the word is 1. In the falling actions 4 and 5 the word alone counts, and
    // a pause does not matter.
    for (int (*track)() : {VellMan_Track598, VellMan_Track599})
        for (const Case &c : cases) {
            // The weapons-ready word is the sign that the track got past the gate, so it is reset
            // for each case. The mode is set to 2 whether or not the track goes on, even from 0.
            VM::mi_WeaponsReady(vars) = 0;
            VM::mi_Mode(vars) = c.mode;
            VM::mi_ActionFlags(vars) = c.flags;
            VM::mi_ActionReplaceable(vars) = c.replaceable;
            SlotsGlobal::mi_CinematicCount(Vars(global)) = c.paused ? 1 : 0;
            Play(c.action, c.finished);
            Run(track);
            EXPECT_EQ(VM::mi_WeaponsReady(vars), c.goes ? 1 : 0) << c.what;
            EXPECT_EQ(VM::mi_Mode(vars), 2) << c.what << ": back in mode 2";
        }
    // The global's count is put back to 0 after the loop, so that no pause remains set when the
    // test ends.
    SlotsGlobal::mi_CinematicCount(Vars(global)) = 0;
}

TEST_F(SoldierActionTracks, BackToApproachingTheSoldierTakesTheOrdersNetworkAndPoint) {
    AI_tdst_Function *approach = Bound(0x320007cf, AIModel_MessageSinkTrack);
    MakeNetwork();
    InLayout();
    CM::mt_SlotFlag(Manager(), 0, 0, 0) = 1;
    VM::mi_Mode(vars) = 2;
    VM::mi_ActionReplaceable(vars) = 1;
    VM::mi_ActionFlags(vars) = 0x08;
    VM::mo_OrderTarget(vars) = AIModel_Ref(hero);
    VM::mi_MoveOptions(vars) = 0x7;
    VM::mi_PointLocked(vars) = 1;
    VM::mi_JoinBlocked(vars) = 1;
    VM::mi_Fighting(vars) = 1;
    // The soldier starts on nodes[0] and the order comes from nodes[1], so taking the order shows
    // as a change of node.
    VM::mo_ZoneReference(vars) = AIModel_Ref(nodes[0]);
    AI_tdst_Message &order = CA::mm_CurrentOrder(vars);
    order.i_Id = CombatActor::C_CombatOrderId;
    order.i_Int1 = 1;
    order.st_Sender.ul_Word = AIModel_Ref(nodes[1]);
    order.af_Vector1[0] = 5.0f;
    order.af_Vector1[1] = 10.0f;
    vars->apst_TrackFunction[4] = NativeFunction(VellMan_Track599);
    // Without a target and with the order's node on the network, the best position is its home, on the grid's
    // free row y = 0.
    MakeGrid();
    VM::mv_HomePosition(vars) = {9.5f, 0.5f, 0.0f};
    VM::mi_PathIndex(vars) = -1;
    Play(16);
    Run(VellMan_Track599);
    EXPECT_EQ(AIModel_ResolveRef(VM::mo_ZoneReference(vars)), nodes[1]);
    EXPECT_FLOAT_EQ(VM::mv_OrderPoint(vars).x, 5.0f);
    EXPECT_FLOAT_EQ(VM::mv_OrderPoint(vars).y, 10.0f);
    EXPECT_EQ(VM::mi_PointLocked(vars), 0);
    EXPECT_EQ(VM::mi_ActionFlags(vars), 0);
    // 0x7 becomes 0x5: the track clears 0x2 and leaves the bits on either side of it.
    EXPECT_EQ(VM::mi_MoveOptions(vars), 0x5);
    EXPECT_EQ(vars->apst_TrackFunction[2], approach);
    EXPECT_EQ(vars->apst_TrackFunction[4], nullptr);
    EXPECT_EQ(VM::mi_JoinBlocked(vars) + VM::mi_Fighting(vars), 0);
    EXPECT_EQ(SlotAttacking(), 0);
    EXPECT_EQ(VM::mo_OrderTarget(vars), 0u);
    EXPECT_GE(VM::mi_PathIndex(vars), 0) << "a path planned to its home";
    EXPECT_FLOAT_EQ(VM::av_PathPoints(vars, 0).x, 9.5f);
    EXPECT_EQ(Traces("AI Error: Approach order without"), 0);

    // With the combat manager busy the soldier plays its own attack once its action ends, and waits.
    CM::mi_FrameFlag(Manager()) = 1;
    vars->apst_TrackFunction[2] = nullptr;
    VM::mi_ActionReplaceable(vars) = 1;
    VM::mo_ZoneReference(vars) = AIModel_Ref(nodes[0]);
    Play(16);
    Run(VellMan_Track599);
    EXPECT_EQ(Action(), 16) << "still playing";
    Play(16, true);
    // Waiting does not freeze the soldier: once action 16 has ended the track picks another
    // action, but leaves the node and slot 2 untouched, so the order can still be taken on a later
    // pass.
    Run(VellMan_Track599);
    EXPECT_EQ(Action(), 0) << "the chosen attack (out of combat the registered 0)";
    EXPECT_EQ(AIModel_ResolveRef(VM::mo_ZoneReference(vars)), nodes[0]) << "the order waits";
    EXPECT_EQ(vars->apst_TrackFunction[2], nullptr);
}

} // namespace

// The trap controller in the level-object scene: the run-mode cycle per
// type, triggers and stops at each stage, the type-1 re-arming, the hurt
// messages and the hit memory, the reach, the slide, the blade wall's side
// the saved run mode, and the follow and save rows.
#include <algorithm>
#include <vector>

#include "ai/builtins/AIparticles.h"
#include "ai/AIfactory.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AImaterials.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/objects/IOTraps.h"
#include "logic/objects/SavedState.h"
#include "logic/shared/AIModel.h"
#include "support/level_object_scene.h"
#include "support/particle_holder.h"

namespace {

using T = SlotsIO_Traps;

// Scene for the trap controller. ReadyTrap yields a sleeping trap that is already set up; tests
// then drive it by messages or by direct calls and watch its run mode, its fields and the victims'
// queues.
class Traps : public LevelObjectScene {
protected:
    // A trap of the type beside the hero (its zone 2 touching his) with short delays, set up.
    OBJ_tdst_GameObject *ReadyTrap(int32_t type, const MATH_tdst_Vector &at = {0.8f, 0.0f, 0.0f}) {
        // The delays are written between creation and the first frame, so the initialisation and
        // set-up already run with them. They are short enough for a full cycle to fit in the
        // bounded loops of the tests.
        OBJ_tdst_GameObject *trap = Trap(type, at);
        AI_tdst_Instance *t = TrapVars(trap);
        T::mf_WarmUpDelay(t) = 0.2f;
        T::mf_AttackDelay(t) = 0.1f;
        T::mf_CoolDown(t) = 0.2f;
        T::mf_ResetDelay(t) = 0.1f;
        T::mf_RearmDelay(t) = 0.5f;
        T::mf_SlideLength(t) = 1.0f;
        T::mf_SlideSpeed(t) = 5.0f;
        T::mf_HitMemory(t) = 1.0f;
        if (type == 6) T::mi_LeftSide(t) = 1;
        for (int i = 0; i < 4; ++i) Frame(); // initialisation, start, set-up
        return trap;
    }
    static int32_t Mode(OBJ_tdst_GameObject *trap) { return T::mi_RunMode(TrapVars(trap)); }
};

// The distinct run modes a trap goes through, in order.
void AddTrapMode(std::vector<int32_t> &modes, int32_t mode) {
    // Drops repeats of the current mode: samples 1, 1, 4, 5, 5 become 1, 4, 5. A mode that comes
    // back later is added again, which keeps the blade wall's repeated attacks visible.
    if (modes.empty() || modes.back() != mode) modes.push_back(mode);
}
// True when the modes appear in this order (others may come between).
bool TrapModesInOrder(const std::vector<int32_t> &seen, const std::vector<int32_t> &wanted) {
    // Index of the next wanted mode. With seen 1, 4, 5, 6, 5, 7, 0 and wanted 1, 4, 5, 7, 0 it
    // passes over the 6 and the second 5 and ends at 5, the size of wanted. An empty wanted list
    // gives true.
    size_t w = 0;
    for (int32_t mode : seen)
        if (w < wanted.size() && mode == wanted[w]) ++w;
    return w == wanted.size();
}

// Samples the mode once per frame, so a mode entered and left within one frame never shows in the
// list. The expectations therefore name only modes that last at least until the end of a frame.
TEST_F(Traps, eachTypeWarmsUpAttacksCoolsDownAndResets) {
    for (int32_t type : {1, 5, 6, 9}) {
        SCOPED_TRACE(type);
        OBJ_tdst_GameObject *trap = ReadyTrap(type);
        EXPECT_EQ(Mode(trap), 0) << "asleep until triggered";
        Inject(trap, 110);
        std::vector<int32_t> modes;
        int inAttack = 0, coolDowns = 0;
        bool stopped = false;
        // Mode 0 ends the loop only after the stop was sent. The limit of 400 frames turns a trap
        // that never sleeps into a failed expectation and not a hang.
        for (int i = 0; i < 400 && !(stopped && Mode(trap) == 0); ++i) {
            // Taken before the frame so that a cool-down counts once, on entry, however many
            // frames it lasts.
            const int32_t before = Mode(trap);
            // Reported every frame, so no mode that waits for an action holds up the cycle.
            SetActionFinished(trap, true);
            Frame();
            AddTrapMode(modes, Mode(trap));
            // Adds up every frame sampled in mode 5, across repeated attacks too. It provides the
            // stop for a slide, whose attack does not reach a cool-down by itself.
            inAttack += Mode(trap) == 5;
            coolDowns += Mode(trap) == 6 && before != 6;
            // Stop at the blade wall's second cool-down, at another type's
            // first, or once a slide's attack has run a while.
            if (!stopped && (coolDowns == (type == 6 ? 2 : 1) || inAttack > 30)) {
                // The flag lets the stop go out once; a second one could reach the trap during its
                // reset.
                Inject(trap, 111);
                stopped = true;
            }
        }
        // Modes 2, 3, 8 and 9 pass within a frame here (no arm or reset action).
        EXPECT_TRUE(TrapModesInOrder(modes, {1, 4, 5, 7, 0})) << testing::PrintToString(modes);
        // Neighbours in the list always differ, so each step must go up, drop to 0, or be the 6 to
        // 5 return of a repeated attack. A jump such as 7 to 4 would fail.
        for (size_t i = 1; i < modes.size(); ++i)
            EXPECT_TRUE(modes[i] > modes[i - 1] || modes[i] == 0 || (modes[i] == 5 && modes[i - 1] == 6))
                << "the cycle only goes forward: " << testing::PrintToString(modes);
        // The stop came at the second cool-down, so a first cool-down followed by a new attack
        // must be on record.
        if (type == 6) {
            EXPECT_TRUE(TrapModesInOrder(modes, {5, 6, 5})) << "the attack repeats after its cool-down";
        }
        // The stop has been used up by the time the trap sleeps, so it cannot cut short the next
        // trigger.
        EXPECT_EQ(T::mi_StopPending(TrapVars(trap)), 0);
        EXPECT_EQ(T::mi_Armed(TrapVars(trap)), 0) << "a sleeping trap is disarmed";
        EXPECT_EQ(TrapVars(trap)->apst_TrackFunction[2], nullptr);
    }
}

// Follows the restart count and the pending stop through direct calls, so each effect can be
// checked right after the call without a frame in between.
TEST_F(Traps, aTriggerWhileRunningChangesNothingAndAStopIsCancelledOrQueued) {
    OBJ_tdst_GameObject *trap = ReadyTrap(6);
    AI_tdst_Instance *t = TrapVars(trap);
    // From sleep the trigger starts the warm-up at once and raises the count from 0 to 1.
    IO_Traps_fn_Trigger(trap, 0);
    EXPECT_EQ(Mode(trap), 1);
    EXPECT_EQ(T::mi_RestartCount(t), 1);
    IO_Traps_fn_Trigger(trap, 0);
    EXPECT_EQ(T::mi_RestartCount(t), 1) << "running without a stop: not even the count";

    ASSERT_TRUE(RunUntilMode(trap, 5));
    // In the attack a stop only marks itself pending and takes the count back from 1 to 0; the
    // mode changes later, in the track.
    IO_Traps_fn_Stop(trap);
    EXPECT_EQ(T::mi_StopPending(t), 1);
    EXPECT_EQ(T::mi_RestartCount(t), 0);
    // Withdrawing the pending stop is enough to keep the trap running, so this trigger adds
    // nothing to the count.
    IO_Traps_fn_Trigger(trap, 0);
    EXPECT_EQ(T::mi_StopPending(t), 0) << "the attack goes on";
    EXPECT_EQ(T::mi_RestartCount(t), 0);

    IO_Traps_fn_Stop(trap);
    ASSERT_TRUE(RunUntilMode(trap, 7));
    // By mode 7 the stop can no longer be withdrawn, so the trigger is counted and the count is
    // spent when the trap returns to mode 1.
    IO_Traps_fn_Trigger(trap, 0);
    EXPECT_EQ(T::mi_RestartCount(t), 1) << "a trigger during the reset queues a restart";
    ASSERT_TRUE(RunUntilMode(trap, 1)) << "the trap restarts after its reset";
    EXPECT_EQ(T::mi_RestartCount(t), 0);
}

TEST_F(Traps, aStopDuringTheWarmUpGoesToTheResetWithoutAttacking) {
    OBJ_tdst_GameObject *trap = ReadyTrap(5);
    // Makes the trap wait in mode 2 for its arm action, which gives the stop a steady point to
    // land on.
    T::mi_UseArmAction(TrapVars(trap)) = 1;
    IO_Traps_fn_Trigger(trap, 0);
    // The action is deliberately not reported finished in this loop, otherwise mode 2 could pass
    // within a frame and never be sampled.
    for (int i = 0; i < 50 && Mode(trap) != 2; ++i) Frame();
    ASSERT_EQ(Mode(trap), 2) << "waiting for the arm action";
    Inject(trap, 111);
    // Starts after the stop was sent, so the list covers only the way from there to sleep.
    std::vector<int32_t> modes;
    for (int i = 0; i < 50 && Mode(trap) != 0; ++i) {
        SetActionFinished(trap, true);
        Frame();
        AddTrapMode(modes, Mode(trap));
    }
    EXPECT_TRUE(TrapModesInOrder(modes, {7, 0})) << testing::PrintToString(modes);
    // Mode 4 comes before mode 5 in the cycle, so its absence shows that the trap turned away
    // before the attack.
    EXPECT_EQ(std::count(modes.begin(), modes.end(), 4), 0) << "no attack";
}

TEST_F(Traps, aStoppedSpikeTrapSleepsAndAnUnstoppedOneRearms) {
    OBJ_tdst_GameObject *trap = ReadyTrap(1);
    IO_Traps_fn_Trigger(trap, 0);
    ASSERT_TRUE(RunUntilMode(trap, 7));
    // Taken on entry to mode 7, while the trap still has to pass mode 9 before it starts over.
    const float reset = GameTime;
    ASSERT_TRUE(RunUntilMode(trap, 9));
    ASSERT_TRUE(RunUntilMode(trap, 1)) << "re-armed without a stop";
    // 0.5 is the re-arm delay from ReadyTrap; the small allowance absorbs rounding in the summed
    // frame times. The shorter reset delay of 0.1 runs inside this span and is not added to it.
    EXPECT_GE(GameTime - reset, 0.5f - 1e-3f) << "the re-arm delay counts from the reset's start";

    IO_Traps_fn_Stop(trap);
    ASSERT_TRUE(RunUntilMode(trap, 0)) << "a stopped trap sleeps";
    // Twenty frames last well beyond the 0.5 s re-arm delay, so a late re-arm would show up here.
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_EQ(Mode(trap), 0);
}

// Every type hits one victim placed exactly on the trap, and the message is compared field by
// field with the table.
TEST_F(Traps, hurtMessagesCarryTheTypesValues) {
    struct Case {
        int32_t type, kind, sub;
        float damage;
        int32_t second;
    } cases[] = {{1, 2, 0, 30.0f, 0}, {5, 6, 0, 20.0f, 0}, {6, 4, 2, 75.0f, 0}, {8, 3, 0, 50.0f, 2}, {9, 11, 0, 30.0f, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        // Spreads the types along x in steps of 3 per type number: type 1 stands at 4, type 5 at
        // 16, type 9 at 28. The trap is set up at x = 1 first and then moved there.
        const MATH_tdst_Vector at{1.0f + 3.0f * float(c.type), 0.0f, 0.0f};
        OBJ_tdst_GameObject *trap = ReadyTrap(c.type, {1.0f, 0.0f, 0.0f});
        trap->pst_Matrices[0].T = at;
        // The hero within every reach: beside the trap but not touching it.
        PlaceHero({at.x - 1.1f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
        OBJ_tdst_GameObject *victim = Victim(at);
        Frame();
        Trap_fn_CheckHit(trap);
        const std::vector<AI_tdst_Message> hurts = Hurts(victim);
        ASSERT_EQ(hurts.size(), 1u);
        const AI_tdst_Message &m = hurts[0];
        // The kind is scaled by 16 and 512 plus the sub-kind by 4096, on top of a constant 1. Type
        // 6 with kind 4 and sub-kind 2 gives 1 + 64 + 4096 * 514 = 2105409.
        EXPECT_EQ(m.i_Int1, 1 + 16 * c.kind + 4096 * (512 + c.sub));
        EXPECT_FLOAT_EQ(m.f_Float1, c.damage);
        EXPECT_EQ(m.i_Int2, c.second);
        EXPECT_EQ(m.st_Sender.ul_Word, AIModel_Ref(trap));
        // The two vectors are checked for these types only; the table makes no statement about
        // them for types 5 and 6.
        if (c.type == 1 || c.type == 8 || c.type == 9) {
            EXPECT_FLOAT_EQ(m.af_Vector1[0], at.x) << "the trap's position";
            EXPECT_FLOAT_EQ(m.af_Vector2[1], -1.0f) << "the trap's sight";
        }
        EXPECT_TRUE(Hurts(hero).empty()) << "the hero does not touch the trap";
        // Trap and victim are parked at different places far from the row, so they neither meet
        // each other nor take part in the next type's check.
        trap->pst_Matrices[0].T = {-50.0f, 0.0f, 0.0f};
        victim->pst_Matrices[0].T = {-60.0f, 0.0f, 0.0f};
    }
}

TEST_F(Traps, setUpHangsThePartsOnTheChannelsAndTheMessagesArmAndRelease) {
    OBJ_tdst_GameObject *trap = ReadyTrap(6, {1.0f, 0.0f, 0.0f});
    AI_tdst_Instance *t = TrapVars(trap);
    // The two parts sit at indices 0 and 2; index 1 stays empty and must read as 0.
    OBJ_tdst_GameObject *first = AIModel_ResolveRef(T::mo_Part(t, 0)), *second = AIModel_ResolveRef(T::mo_Part(t, 2));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(T::mo_Part(t, 1), 0u);
    EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(first), Entry(trap, IO_Traps_C_FirstChannel));
    EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(second), Entry(trap, IO_Traps_C_SecondChannel));
    EXPECT_EQ(T::mi_HurtKind(t), 4);
    EXPECT_EQ(T::mi_Armed(t), 0) << "set-up disarms";
    EXPECT_EQ(TrapVars(trap)->apst_TrackFunction[4], nullptr) << "and leaves its track";

    // Level events 213 and 214 switch the armed word and its copy together; the follow row
    // compares such a pair to notice a change made from outside.
    Inject(trap, 2, 213);
    Frame();
    EXPECT_EQ(T::mi_Armed(t), 1);
    EXPECT_EQ(T::mi_ArmedCopy(t), 1);
    Inject(trap, 2, 214);
    Frame();
    EXPECT_EQ(T::mi_Armed(t), 0);
    // Message 751 carries its value in the second integer, after the code.
    AI_EvalFunc_MSGSendInts_C(trap, 2, 751, 7);
    Frame();
    EXPECT_EQ(T::mi_HurtParam(t), 7);

    // A held victim is let go; a forgotten one can be hurt again at once.
    T::mi_HoldVictims(t) = 1;
    OBJ_tdst_GameObject *victim = Victim({1.0f, 0.0f, 0.0f});
    // Memory entry and attachment are made by hand, so letting go and forgetting can be tested
    // without a real hit. The time is set to now, so the entry does not simply run out.
    T::mo_HitActor(t, 0) = AIModel_Ref(victim);
    T::mf_HitTime(t, 0) = GameTime;
    AI_EvalFunc_OBJHierarchyAttach_C(victim, first);
    // Message 750 detaches the held victim and 752 empties the memory, so each is checked by its
    // own effect.
    Inject(trap, 2, 750);
    Frame();
    EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(victim), nullptr);
    Inject(trap, 2, 752);
    Frame();
    EXPECT_EQ(T::mo_HitActor(t, 0), 0u);
}

// The memory has two places, which the victims a and b fill; c then shows what happens when a hit
// finds no free one.
TEST_F(Traps, aVictimIsHurtOnceWhileRememberedAndAThirdIsNotRemembered) {
    OBJ_tdst_GameObject *trap = ReadyTrap(6, {1.0f, 0.0f, 0.0f}); // clear of the hero
    AI_tdst_Instance *t = TrapVars(trap);
    OBJ_tdst_GameObject *a = Victim({1.0f, 0.0f, 0.0f}), *b = Victim({1.1f, 0.0f, 0.0f});
    Frame();
    Trap_fn_CheckHit(trap);
    EXPECT_EQ(Hurts(a).size(), 1u);
    EXPECT_EQ(Hurts(b).size(), 1u);
    Frame();
    // The second check falls within the 1 s hit memory set by ReadyTrap, while a still stands in
    // the trap.
    Trap_fn_CheckHit(trap);
    EXPECT_TRUE(Hurts(a).empty()) << "remembered";

    OBJ_tdst_GameObject *c = Victim({0.9f, 0.0f, 0.0f});
    Frame();
    // The last trace text could be left from earlier; the count shows that this check wrote it.
    const uint32_t traces = AIModel_gul_TraceCount;
    Trap_fn_CheckHit(trap);
    EXPECT_EQ(Hurts(c).size(), 1u) << "hurt though the memory is full";
    EXPECT_STREQ(AIModel_LastTrace(), "No more place in the array");
    EXPECT_GT(AIModel_gul_TraceCount, traces);
    Frame();
    Trap_fn_CheckHit(trap);
    EXPECT_EQ(Hurts(c).size(), 1u) << "not remembered: hurt again";

    for (int i = 0; i < 12; ++i) Frame(); // past the memory of 1 s
    // The entry empties through the passing frames alone, before another hit check is made.
    EXPECT_EQ(T::mo_HitActor(t, 0), 0u);
    Trap_fn_CheckHit(trap);
    EXPECT_EQ(Hurts(a).size(), 1u) << "forgotten: hurt again";
}

// The victim stands in the trap throughout and only the hero moves, so the difference between the
// two checks comes from the hero's distance, not from contact.
TEST_F(Traps, withTheHeroBeyondReachNothingIsTested) {
    OBJ_tdst_GameObject *trap = ReadyTrap(9, {1.0f, 0.0f, 0.0f});
    OBJ_tdst_GameObject *victim = Victim({1.0f, 0.0f, 0.0f});
    PlaceHero({3.5f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}); // 2.5 away: beyond type 9's 2
    Frame();
    Trap_fn_CheckHit(trap);
    EXPECT_TRUE(Hurts(victim).empty());
    // Now 1.5 from the trap, inside the reach of 2.
    PlaceHero({2.5f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    Frame();
    Trap_fn_CheckHit(trap);
    EXPECT_EQ(Hurts(victim).size(), 1u);
}

// Counts turning points, not positions, because the frame step need not land on either end of the
// slide.
TEST_F(Traps, aSlideTrapSlidesOutAndBackUntilStoppedThenEndsAtZero) {
    OBJ_tdst_GameObject *trap = ReadyTrap(5);
    AI_tdst_Instance *t = TrapVars(trap);
    IO_Traps_fn_Trigger(trap, 0);
    ASSERT_TRUE(RunUntilMode(trap, 5));
    int outs = 0, backs = 0;
    float previous = 0.0f;
    bool rising = true;
    for (int i = 0; i < 60; ++i) {
        Frame();
        const float d = T::mf_SlideDistance(t);
        // A drop while rising is a turn at the far end, and a rise while falling a turn at the
        // near end. Distances 0, 0.5, 1, 0.5 count one out. The two tests cannot both hold in one
        // frame, since each needs the opposite change of d.
        if (rising && d < previous) ++outs, rising = false;
        if (!rising && d > previous) ++backs, rising = true;
        previous = d;
        EXPECT_LE(d, 1.0f);
        EXPECT_GE(d, 0.0f);
        EXPECT_NEAR(trap->pst_Matrices[0].T.y, -d, 1e-4f) << "along the local minus-Y axis";
    }
    // At length 1 and speed 5 one way takes about 0.2 s, so sixty frames leave room for several
    // turns.
    EXPECT_GE(outs, 2);
    EXPECT_GE(backs, 2);
    Inject(trap, 111);
    // A stop given at any distance must still bring the trap home before it sleeps, so distance
    // and position are both back at 0.
    ASSERT_TRUE(RunUntilMode(trap, 0));
    EXPECT_FLOAT_EQ(T::mf_SlideDistance(t), 0.0f);
    EXPECT_FLOAT_EQ(trap->pst_Matrices[0].T.y, 0.0f);
}

TEST_F(Traps, aBladeWallActivatorBetweenTheTestPointsKeepsTheSide) {
    // A value of -1 stands for a side that must keep what it had before.
    struct Case {
        MATH_tdst_Vector activator;
        int32_t left, right;
    } cases[] = {{{10.0f, 5.0f, 0.0f}, 1, 0}, {{-10.0f, 5.0f, 0.0f}, 0, 1}, {{1.0f, 5.0f, 0.0f}, -1, -1}};
    OBJ_tdst_GameObject *trap = ReadyTrap(6);
    AI_tdst_Instance *t = TrapVars(trap);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.activator.x);
        OBJ_tdst_GameObject *activator = Victim(c.activator);
        // Both starting sides are tried: with only one, a kept side could not be told from one
        // chosen by default.
        for (int32_t before : {0, 1}) {
            T::mi_LeftSide(t) = before;
            T::mi_RightSide(t) = 1 - before;
            T::mo_Activator(t) = AIModel_Ref(activator);
            // Puts the trap straight into mode 3 with the warm-up row on track 2, so a single
            // frame makes the choice of side without going through the whole cycle.
            T::mi_RunMode(t) = 3;
            T::mi_StopPending(t) = 0;
            TrapVars(trap)->apst_TrackFunction[2] = warmUpRow;
            Frame();
            EXPECT_EQ(T::mi_LeftSide(t), c.left < 0 ? before : c.left);
            EXPECT_EQ(T::mi_RightSide(t), c.right < 0 ? 1 - before : c.right);
            // Puts the trap back to sleep, since the same trap serves every case.
            IO_Traps_fn_SetRunMode(trap, 0);
        }
    }
}

// Two traps share an owner key, so what one files the other finds when it initialises. That stands
// in for a reload without tearing down the scene.
TEST_F(Traps, aRunningTrapSavedStartsAgainFromItsWarmUp) {
    OBJ_tdst_GameObject *trap = ReadyTrap(6), *other = ReadyTrap(6, {-3.0f, 0.0f, 0.0f});
    T::OwnerKey(TrapVars(trap)) = T::OwnerKey(TrapVars(other)) = 4711;
    // The other trap of the same key starts again as a reload starts it.
    auto reload = [&] {
        // Putting the trap to sleep first makes sure that any mode seen afterwards comes from the
        // saved state. The track node is replaced along with the function so the initialisation
        // begins at its start.
        IO_Traps_fn_SetRunMode(other, 0);
        TrapVars(other)->apst_TrackFunction[0] = NativeFunction(IO_Traps_InitTrack);
        TrapVars(other)->apst_TrackNode[0] = AI_NativePosition();
        Frame();
        Frame();
    };
    IO_Traps_fn_Trigger(trap, 0);
    ASSERT_TRUE(RunUntilMode(trap, 5));
    Inject(trap, 7, 1);
    Frame();
    ASSERT_EQ(AI_Factory_LiveCount(), 1u) << "saved";
    reload();
    // The save was made in mode 5, yet the trap comes back in mode 1: a running trap is started
    // again and not resumed mid-attack.
    EXPECT_EQ(Mode(other), 1) << "restored as a trigger";

    // A stop pending at the save files 0: the trap comes back asleep.
    IO_Traps_fn_Stop(trap);
    Inject(trap, 7, 1);
    Frame();
    reload();
    EXPECT_EQ(Mode(other), 0);

    // A saved mode the trap does not have is refused: the trap starts afresh.
    {
        ContextScope scope(trap);
        // Uses the same key, so the reload meets this value in place of the earlier valid one.
        IO_SaveState(4711, "", 12);
    }
    reload();
    EXPECT_EQ(Mode(other), 0);
    EXPECT_STREQ(AIModel_LastTrace(), "IO Traps: the saved run mode is not one of the trap's, the trap starts afresh");
}

// The follow row, every frame: the effect objects of types 9 (one) and 5
// (three) keep to the trap; a change of the wanted type-15 state switches
// their emission (stopped while wanted on) and is then applied; an armed
// word changed behind the trap's back arms or disarms it.
TEST_F(Traps, theFollowRowKeepsTheEffectsOnTheTrapAndAppliesTheWantedStates) {
    // Exactly one of the two bits is expected once the effects run again; while stopped only the
    // stopped bit is checked.
    constexpr int32_t kEmitting = 64, kStopped = 0x40000; // the effect objects' particle flags
    struct Case {
        int32_t type;
        int effects;
    } cases[] = {{9, 1}, {5, 3}, {6, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        OBJ_tdst_GameObject *trap = ReadyTrap(c.type, {3.0f, 0.0f, 0.0f});
        AI_tdst_Instance *t = TrapVars(trap);
        std::vector<OBJ_tdst_GameObject *> effects;
        // An empty reference resolves to null and is skipped, so the list holds just the effects
        // the set-up made: none for type 6.
        for (uint32_t word : {T::mo_Effect1(t), T::mo_Effect2(t), T::mo_Effect3(t)})
            if (OBJ_tdst_GameObject *effect = AIModel_ResolveRef(word)) effects.push_back(effect);
        ASSERT_EQ(effects.size(), size_t(c.effects)) << "the set-up's effect objects";
        for (OBJ_tdst_GameObject *effect : effects) GiveParticleGenerator(effect);
        // Installed by hand on track 3, so the row under test is known to run in the next frame.
        t->apst_TrackFunction[3] = NativeFunction(IO_Traps_FollowTrack);
        EXPECT_EQ(T::mi_Modifier15On(t), c.effects ? 1 : 0) << "types 5 and 9 start wanting it on";
        EXPECT_EQ(T::mi_Modifier15Shown(t), 0);
        // Changes something only for type 6, which starts with 0; the wanted state must be applied
        // even where there is no effect to switch.
        T::mi_Modifier15On(t) = 1;
        const MATH_tdst_Vector moved{4.0f, 2.0f, 0.5f};
        trap->pst_Matrices[0].T = moved;
        Frame();
        EXPECT_EQ(T::mi_Modifier15Shown(t), 1) << "applied";
        for (size_t n = 0; n < effects.size(); ++n) {
            const MATH_tdst_Vector at = effects[n]->pst_Matrices[0].T;
            EXPECT_TRUE(at.x == moved.x && at.y == moved.y && at.z == moved.z) << "effect " << n;
            EXPECT_NE(AI_EvalFunc_GFXParticleFlagsGet_C(effects[n]) & kStopped, 0) << "stopped, effect " << n;
        }
        T::mi_Modifier15On(t) = 0;
        Frame();
        EXPECT_EQ(T::mi_Modifier15Shown(t), 0);
        for (size_t n = 0; n < effects.size(); ++n)
            EXPECT_EQ(AI_EvalFunc_GFXParticleFlagsGet_C(effects[n]) & (kEmitting | kStopped), kEmitting)
                << "emitting again, effect " << n;
        // The trap is disarmed after its set-up, so 1 and then 0 are both real changes. The copy
        // shows that the row noticed them, because the test writes only the armed word.
        for (int32_t armed : {1, 0}) {
            T::mi_Armed(t) = armed;
            Frame();
            EXPECT_EQ(T::mi_Armed(t), armed);
            EXPECT_EQ(T::mi_ArmedCopy(t), armed) << "the trap took it";
        }
    }
}

// The save row files the run mode as the save message does.
TEST_F(Traps, theSaveRowFilesTheRunMode) {
    OBJ_tdst_GameObject *trap = ReadyTrap(6), *other = ReadyTrap(6, {-3.0f, 0.0f, 0.0f});
    T::OwnerKey(TrapVars(trap)) = T::OwnerKey(TrapVars(other)) = 4712;
    IO_Traps_fn_Trigger(trap, 0);
    ASSERT_TRUE(RunUntilMode(trap, 5));
    // Nothing is filed yet, so the count of 1 after the frame must come from the save row.
    ASSERT_EQ(AI_Factory_LiveCount(), 0u);
    TrapVars(trap)->apst_TrackFunction[1] = NativeFunction(IO_Traps_SaveRow);
    Frame();
    ASSERT_EQ(AI_Factory_LiveCount(), 1u) << "saved";
    IO_Traps_fn_SetRunMode(other, 0);
    // Calls the restore directly, without the initialisation, so the result depends on the filed
    // mode alone.
    IO_Traps_fn_RestoreState(other);
    EXPECT_EQ(Mode(other), 1) << "restored as a trigger";
}

} // namespace

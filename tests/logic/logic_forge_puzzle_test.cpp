// The forge puzzle on objects with real particle generators: the init's
// valves and emitters, the lit pipes switched off once, on the first pass
// strictly later than one second after the turn; and the flow steered by
// four real rotating levers, turned and let go as the hero does, their
// events reaching the puzzle as level-event messages.
#include <string>

#include "ForgePuzzleLayout.h"
#include "IO_RotatingLeverLayout.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIparticles.h"
#include "logic/objects/ForgePuzzle.h"
#include "logic/objects/RotatingLever.h"
#include "logic/shared/AIModel.h"
#include "support/particle_holder.h"
#include "support/script_world.h"

namespace {

using F = SlotsForgePuzzle;
using R = SlotsIO_RotatingLever;

// Puts a particle generator on bare native objects and stores references to them in the puzzle's
// variable words, so that the puzzle's effect can be read back from each object's particle flags.
// Two bits matter throughout: 0x40 is set while an object emits and 0x40000 while it is suspended.
// Tests fill the words first, then run a frame or a pass, then look at the flags.
class ForgePuzzle : public ScriptWorld {
protected:
    OBJ_tdst_GameObject *Emitter() {
        OBJ_tdst_GameObject *emitter = NativeObject({});
        GiveParticleGenerator(emitter);
        return emitter;
    }
    // Takes the reference as it stands in a variable word, so a check can go from word number to
    // flags without keeping the object pointer.
    static uint32_t Flags(uint32_t ref) { return AI_EvalFunc_GFXParticleFlagsGet_C(AIModel_ResolveRef(ref)); }
};

TEST_F(ForgePuzzle, theInitSetsTheValvesAndLightsOnlyTheFirstPosition) {
    OBJ_tdst_GameObject *forge = ModelObject<F>(0, {ForgePuzzle_InitTrack});
    AI_tdst_Instance *f = AI_InstanceOf(forge);
    // The seventeen words that hold the network's emitters. Each gets an object of its own, so a
    // flag changed on the wrong word shows up under that word's number.
    const int words[] = {12, 13, 21, 64, 41, 0, 23, 62, 44, 65, 42, 55, 47, 63, 45, 53, 48};
    for (int w : words)
        reinterpret_cast<uint32_t *>(f->pc_VarsBuffer)[w] = AIModel_Ref(Emitter());
    // The init is the one track here and works on the emitters' flags, so the words must be filled
    // before this frame.
    Frame();
    EXPECT_EQ(F::mi_FlowPosition(f), 1);
    EXPECT_EQ(F::mi_PendingTurns(f), 0);
    // The two rows differ for every valve, so a mix-up between settings and values fails. The
    // values 2, 4, 3, 1 are also the settings that solve the puzzle in the later test.
    const int32_t settings[] = {3, 3, 2, 2}, values[] = {2, 4, 3, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(F::mi_ValveSetting(f, i), settings[i]);
        EXPECT_EQ(F::mi_PreviousSetting(f, i), settings[i]);
        EXPECT_EQ(F::mi_InitValues(f, i), values[i]);
    }
    // Maps a flow position to the word of its emitter: position 1 is word 13, position 8 is word
    // 48. The eight words of the network that are absent here belong to branches, not to
    // positions.
    const int positions[] = {12, 13, 41, 0, 44, 65, 47, 63, 48};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(F::mo_FlowEmitters(f, i), reinterpret_cast<uint32_t *>(f->pc_VarsBuffer)[positions[i]]) << i;
    for (int w : words) {
        const uint32_t flags = Flags(reinterpret_cast<uint32_t *>(f->pc_VarsBuffer)[w]);
        SCOPED_TRACE(w);
        if (w == 13) {
            // The mask covers both bits, so this needs 0x40 on and 0x40000 off at once; an emitter
            // that is switched on but still suspended would fail.
            EXPECT_EQ(flags & 0x40040, 0x40u) << "position 1 emits";
        } else {
            EXPECT_EQ(flags & 0x40000, 0x40000u) << "suspended";
        }
    }
}

TEST_F(ForgePuzzle, theTimedPipesGoOffOnceOnTheFirstPassStrictlyAfterOneSecond) {
    OBJ_tdst_GameObject *forge = ModelObject<F>(0, {ForgePuzzle_TimedPipesTrack});
    AI_tdst_Instance *f = AI_InstanceOf(forge);
    OBJ_tdst_GameObject *lit[3] = {Emitter(), Emitter(), Emitter()};
    OBJ_tdst_GameObject *beyond = Emitter();
    F::mo_TimedPipes(f, 0) = AIModel_Ref(lit[0]);
    F::mo_TimedPipes(f, 1) = AIModel_Ref(lit[1]);
    F::mo_TimedPipes(f, 2) = AIModel_Ref(lit[2]);
    // Slot 3 stays 0, which ends the list, so this reference in slot 4 must not be reached.
    F::mo_TimedPipes(f, 4) = AIModel_Ref(beyond); // past the list's end
    // 10 minus 9 is exactly one second, and both numbers are exact in a float, so this pass tests
    // the boundary itself. At 10.01 the difference has just passed it.
    GameTime = 10.0f;
    F::mf_LastTurn(f) = 9.0f;
    Pass();
    EXPECT_EQ(AI_EvalFunc_GFXParticleFlagsGet_C(lit[0]) & 0x40000, 0u) << "exactly one second: not yet";
    EXPECT_NE(f->apst_TrackFunction[0], nullptr);
    GameTime = 10.01f;
    Pass();
    for (OBJ_tdst_GameObject *pipe : lit)
        EXPECT_EQ(AI_EvalFunc_GFXParticleFlagsGet_C(pipe) & 0x40000, 0x40000u);
    EXPECT_EQ(AI_EvalFunc_GFXParticleFlagsGet_C(beyond) & 0x40000, 0u) << "the list ends at the first 0";
    EXPECT_EQ(f->apst_TrackFunction[0], nullptr) << "the track removes itself";
}

// A whole forge: the network's seventeen emitters, four real levers that tell
// the puzzle of their turns and releases, a companion object per valve and
// the two objects started at the end. The init has run; the message track
// runs every frame.
class ForgeFlow : public ForgePuzzle {
protected:
    void SetUp() override {
        ForgePuzzle::SetUp();
        // The timed-pipes function is bound under its key instead of being placed among the
        // tracks, so a test can tell from track slot 4 whether the puzzle has started it.
        BindFunction(ForgePuzzle_C_TimedPipesKey, ForgePuzzle_TimedPipesTrack);
        forge = ModelObject<F>(0, {ForgePuzzle_InitTrack, ForgePuzzle_MessageTrack});
        f = AI_InstanceOf(forge);
        for (int w : kNetwork)
            Word(w) = AIModel_Ref(Emitter());
        // Word numbers by valve, as they follow no regular step: valve 0 has its lever in word 51
        // and its companion in word 22, valve 3 has them in 61 and 46.
        const int leverWords[] = {51, 52, 54, 61}, companionWords[] = {22, 40, 43, 46};
        for (int v = 0; v < 4; ++v) {
            levers[v] = ModelObject<R>(0);
            AI_tdst_Instance *l = AI_InstanceOf(levers[v]);
            R::mi_LinkCount(l) = 1;
            // The link is needed in both directions: the lever sends its events to the forge, and
            // the forge finds the valve by comparing the sender with its lever words.
            R::mo_Linked(l, 0) = AIModel_Ref(forge);
            R::mi_TurnValuesOn(l) = 1;
            R::mi_StopValues(l, 0) = 2; // let go: 207
            Word(leverWords[v]) = AIModel_Ref(levers[v]);
            companions[v] = NativeObject({});
            Word(companionWords[v]) = AIModel_Ref(companions[v]);
        }
        for (int i = 0; i < 2; ++i) {
            solved[i] = NativeObject({});
            Word(i == 0 ? 15 : 50) = AIModel_Ref(solved[i]);
        }
        // Runs the init with all words in place. Its track is then taken out, because a second run
        // would put the settings back to 3, 3, 2, 2 and the flow to position 1 in the middle of a
        // test.
        Frame();
        f->apst_TrackFunction[0] = nullptr; // the init runs once
    }
    // Returns a reference, so the same call reads and writes a word. It goes through f and can't
    // be used before SetUp has set that.
    uint32_t &Word(int w) { return reinterpret_cast<uint32_t *>(f->pc_VarsBuffer)[w]; }
    // The hero turns the lever one step (up: 239, else 240) or lets it go (207).
    void Turn(int valve, bool up) {
        // The sign of the angle picks the direction. The amount applied is not read, since what
        // counts is the event, which the forge handles in the next Frame().
        float applied = 0.0f;
        IO_RotatingLever_fn_ApplyRotation(levers[valve], &applied, up ? 0.2f : -0.2f, 1);
    }
    void Release(int valve) {
        int32_t done = 0;
        IO_RotatingLever_fn_LetGo(levers[valve], &done);
    }
    bool Emits(int word) {
        // Both bits decide: an object with 0x40 set counts as dark while it is suspended.
        const uint32_t flags = Flags(Word(word));
        return (flags & 0x40) && !(flags & 0x40000);
    }
    // The words of the emitting objects among the network's.
    std::string Lit() {
        std::string lit;
        // The words come out in the order of kNetwork, not by size, so an expected string must
        // follow that table: 41 would stand before 0.
        for (int w : kNetwork)
            if (Emits(w))
                lit += (lit.empty() ? "" : " ") + std::to_string(w);
        return lit;
    }
    // The ids the object got from the forge, oldest first, taken out.
    std::string Got(OBJ_tdst_GameObject *object) {
        std::string ids;
        // Each read takes the latest message out, which ends the loop, and its id goes in front:
        // reading 111 and then 110 gives "110 111". Messages from other senders are taken out as
        // well and lost, so a second call sees only what came later.
        while (AI_EvalFunc_MSGCount_C(object) > 0) {
            const AI_tdst_Message m = *AI_EvalFunc_MSGGetLast_C(object);
            if (m.st_Sender.ul_Word == AIModel_Ref(forge) && m.i_Int1 == 0)
                ids = std::to_string(m.i_Id) + (ids.empty() ? "" : " ") + ids;
        }
        return ids;
    }
    // Sets the valves as if turned there from the init's, with no turn pending.
    void Settings(const int32_t (&settings)[4]) {
        // The flow position is left as it was, so a test that needs one matching these settings
        // writes it too.
        for (int v = 0; v < 4; ++v)
            F::mi_ValveSetting(f, v) = settings[v];
    }
    static constexpr int kNetwork[] = {12, 13, 21, 64, 41, 0, 23, 62, 44, 65, 42, 55, 47, 63, 45, 53, 48};
    OBJ_tdst_GameObject *forge = nullptr, *levers[4] = {}, *companions[4] = {}, *solved[2] = {};
    AI_tdst_Instance *f = nullptr;
};

TEST_F(ForgeFlow, aTurnOfValve0BackAndItsReleaseEndTheFlowAtPosition3) {
    // Code 240 takes valve 0 from 3 to 2. The pipes that light belong to setting 3, the one being
    // left, so they are opened before the valve steps.
    Turn(0, false);
    Frame();
    EXPECT_EQ(Got(companions[0]), "110") << "the valve's companion is started";
    EXPECT_EQ(F::mi_ValveSetting(f, 0), 2);
    EXPECT_EQ(F::mi_PreviousSetting(f, 0), 3);
    EXPECT_EQ(F::mi_PendingTurns(f), 1);
    EXPECT_EQ(F::mi_FlowPosition(f), 0) << "cut back to the source";
    EXPECT_EQ(Lit(), "12 13 21") << "position 0 and the branch of setting 3";
    EXPECT_EQ(F::mo_TimedPipes(f, 0), Word(13));
    EXPECT_EQ(F::mo_TimedPipes(f, 1), Word(21));
    EXPECT_EQ(F::mo_TimedPipes(f, 2), 0u);
    EXPECT_FLOAT_EQ(F::mf_LastTurn(f), GameTime);
    EXPECT_EQ(f->apst_TrackFunction[4], nullptr) << "one turn pending keeps no timer";

    Release(0);
    Frame();
    EXPECT_EQ(Got(companions[0]), "111");
    EXPECT_EQ(F::mi_PendingTurns(f), 0);
    // The release traces the route anew with 2, 3, 2, 2: valve 0 at 2 passes the flow on and valve
    // 1 at 3 ends it at position 3.
    EXPECT_EQ(F::mi_FlowPosition(f), 3);
    EXPECT_TRUE(Emits(0)) << "position 3's emitter";
    EXPECT_FALSE(Emits(12)) << "position 0's is off again";
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(F::mo_TimedPipes(f, i), 0u) << i;
}

// Valve v sits at position 2v. A flow beyond that is cut back to it and may light a branch; a flow
// at or short of it is left alone. So valve 1 with the flow at 7 gives 2, while valve 3 with the
// flow at 2 changes nothing.
TEST_F(ForgeFlow, eachValveCutsTheFlowOnlyWhenItRunsPastAndLightsItsBranchBySetting) {
    const struct {
        int valve;
        int32_t flow, setting;
        int32_t newFlow;
        std::vector<int> pipes; // stored and lit, in slot order
    } cases[] = {
        {0, 1, 4, 0, {}},           {0, 5, 2, 0, {13, 21, 64}}, {1, 2, 3, 2, {}},
        {1, 3, 3, 2, {0, 23}},      {1, 7, 4, 2, {0, 23, 62}},  {1, 5, 1, 2, {}},
        {2, 4, 3, 4, {}},           {2, 5, 2, 4, {65, 42}},     {2, 8, 3, 4, {65, 42, 55}},
        {3, 6, 1, 6, {}},           {3, 8, 2, 6, {63, 45}},     {3, 7, 1, 6, {63, 45, 53}},
        {3, 2, 2, 2, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "valve " << c.valve << " flow " << c.flow << " setting " << c.setting);
        // Darkens the network again, so that light from an earlier case can't satisfy this one.
        // The list is emptied for the same reason: new pipes go into the free slots after the old
        // ones.
        for (int w : kNetwork)
            AI_EvalFunc_GFXParticleFlagsSetMask_C(AIModel_ResolveRef(Word(w)), 0x40000, 0x40);
        for (int i = 0; i < 10; ++i)
            F::mo_TimedPipes(f, i) = 0;
        F::mi_PendingTurns(f) = 0;
        F::mi_FlowPosition(f) = c.flow;
        F::mi_ValveSetting(f, c.valve) = c.setting;
        // Called without a lever, so the valve doesn't step and the setting written above is the
        // one whose branch is lit.
        Forge_fn_OpenTimedPipes(forge, c.valve);
        EXPECT_EQ(F::mi_PendingTurns(f), 1) << "a turn that lights nothing still counts";
        EXPECT_EQ(F::mi_FlowPosition(f), c.newFlow);
        const int positionWords[] = {12, 13, 41, 0, 44, 65, 47, 63, 48};
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(F::mo_TimedPipes(f, i), i < int(c.pipes.size()) ? Word(c.pipes[i]) : 0u) << i;
        for (int w : c.pipes)
            EXPECT_TRUE(Emits(w)) << w;
        if (c.newFlow != c.flow) {
            EXPECT_TRUE(Emits(positionWords[c.newFlow])) << "the cut flow's end";
        }
    }
}

TEST_F(ForgeFlow, valve3TurnedWithTheFlowShortOfItLightsNothingButWaitsForItsRelease) {
    // The rest means something only if the flow is short of valve 3, which sits at position 6.
    ASSERT_EQ(F::mi_FlowPosition(f), 1);
    Turn(3, true);
    Frame();
    EXPECT_EQ(Lit(), "13") << "nothing more lights";
    EXPECT_EQ(F::mi_FlowPosition(f), 1);
    EXPECT_EQ(F::mi_PendingTurns(f), 1);
    EXPECT_EQ(F::mi_ValveSetting(f, 3), 3);
    EXPECT_EQ(Got(companions[3]), "110");
    Release(3);
    Frame();
    EXPECT_EQ(F::mi_PendingTurns(f), 0);
    EXPECT_EQ(Lit(), "13") << "valve 0 at 3 ends the flow at position 1";
}

TEST_F(ForgeFlow, twoTurnsBeforeAReleaseTraceTheRouteOnceAtTheSecondRelease) {
    Settings({2, 3, 2, 2});
    // Position 3 is where 2, 3, 2, 2 end the flow, so the first turn has something to cut: valve 1
    // brings it from 3 to 2.
    F::mi_FlowPosition(f) = 3;
    Turn(1, true); // 3 -> 4: on to valve 2
    Frame();
    Turn(2, true); // 2 -> 3: on to valve 3
    Frame();
    EXPECT_EQ(Got(companions[1]), "110");
    EXPECT_EQ(Got(companions[2]), "") << "a turn pending already: no second start";
    EXPECT_EQ(F::mi_PendingTurns(f), 2);
    EXPECT_NE(f->apst_TrackFunction[4], nullptr) << "the timed pipes wait for the turns";
    EXPECT_EQ(F::mi_FlowPosition(f), 2) << "cut back to valve 1 by the first turn, valve 2 lies past it";
    EXPECT_EQ(F::mo_TimedPipes(f, 0), Word(0)) << "valve 1 at 3 lit its two pipes";
    EXPECT_EQ(F::mo_TimedPipes(f, 1), Word(23));
    EXPECT_EQ(F::mo_TimedPipes(f, 2), 0u);

    Release(1);
    Frame();
    EXPECT_EQ(Got(companions[1]), "111");
    EXPECT_EQ(F::mi_PendingTurns(f), 1);
    EXPECT_EQ(F::mi_FlowPosition(f), 2) << "not traced yet";
    EXPECT_EQ(F::mo_TimedPipes(f, 0), Word(0)) << "the list is kept until the last release";

    Release(2);
    Frame();
    EXPECT_EQ(F::mi_PendingTurns(f), 0);
    EXPECT_EQ(F::mi_FlowPosition(f), 7) << "valves 2, 4, 3, 2: through valves 1 and 2 to valve 3 at 2";
    EXPECT_TRUE(Emits(63));
    EXPECT_FALSE(Emits(41)) << "position 2's emitter is off again";
}

TEST_F(ForgeFlow, theSolvingSettingsLightTheEndStopTheLeversAndStartTheTwoObjects) {
    // These settings end the flow at position 7, so one step of valve 3 from 2 to 1 completes 2,
    // 4, 3, 1.
    Settings({2, 4, 3, 2});
    F::mi_FlowPosition(f) = 7;
    Turn(3, false); // 2 -> 1
    Frame();
    Release(3);
    Frame();
    EXPECT_EQ(F::mi_FlowPosition(f), 8);
    EXPECT_TRUE(Emits(48)) << "position 8's emitter";
    EXPECT_FALSE(Emits(47)) << "position 6, where the turn cut the flow, is off again";
    for (int v = 0; v < 4; ++v)
        EXPECT_EQ(Got(levers[v]), "111") << "lever " << v << " is stopped";
    EXPECT_EQ(Got(solved[0]), "110");
    EXPECT_EQ(Got(solved[1]), "110");
}

TEST_F(ForgeFlow, aFullTimedPipesListTracesAndStoresNothingPastItsLastSlot) {
    OBJ_tdst_GameObject *old[10];
    for (int i = 0; i < 10; ++i) {
        old[i] = Emitter();
        F::mo_TimedPipes(f, i) = AIModel_Ref(old[i]);
    }
    F::mi_FlowPosition(f) = 5;
    // Valve 0 at 2 with the flow at 5 asks for three slots, for words 13, 21 and 64, and none is
    // free.
    F::mi_ValveSetting(f, 0) = 2;
    Forge_fn_OpenTimedPipes(forge, 0);
    EXPECT_STREQ(AIModel_LastTrace(), "Out of space in TimedPipes");
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(F::mo_TimedPipes(f, i), AIModel_Ref(old[i])) << i;
    EXPECT_EQ(F::mo_SolvedTarget1(f), AIModel_Ref(solved[1])) << "the word past the list is untouched";
    EXPECT_TRUE(Emits(21)) << "the turn's pipes light all the same";
    EXPECT_TRUE(Emits(64));

    // Room for one: the first pipe is stored, the rest only lit.
    F::mo_TimedPipes(f, 9) = 0;
    // The first call cut the flow to 0, so it is set past valve 0 again; otherwise the second call
    // would have no pipes to open.
    F::mi_FlowPosition(f) = 5;
    Forge_fn_OpenTimedPipes(forge, 0);
    EXPECT_EQ(F::mo_TimedPipes(f, 9), Word(13));
    EXPECT_EQ(F::mo_SolvedTarget1(f), AIModel_Ref(solved[1]));
}

TEST_F(ForgeFlow, eventsFromOtherSendersAndOtherMessagesAreIgnored) {
    OBJ_tdst_GameObject *stranger = NativeObject({});
    // A clock away from 0 makes a wrongly stamped turn visible, since the stamp is still 0 here.
    GameTime = 4.0f;
    fn_ForgePuzzleEvent(forge, stranger, 239);
    fn_ForgePuzzleEvent(forge, nullptr, 240);
    Inject(forge, 110, 239);
    Frame();
    EXPECT_EQ(F::mi_PendingTurns(f), 0);
    EXPECT_EQ(F::mf_LastTurn(f), 0.0f) << "a stranger's turn is not stamped";
    EXPECT_EQ(Lit(), "13");
    for (int v = 0; v < 4; ++v)
        EXPECT_EQ(F::mi_ValveSetting(f, v), v < 2 ? 3 : 2);
}

// If the count fell to -1 on the stray release, the next turn would bring it only to 0 and would
// not pass for the first one pending.
TEST_F(ForgeFlow, aReleaseNoTurnBeganLeavesNoDebtForTheNextTurn) {
    fn_ForgePuzzleEvent(forge, levers[2], 207);
    EXPECT_EQ(F::mi_PendingTurns(f), 0);
    // Empties the companion's messages, so that the check below sees only what the turn sends.
    Got(companions[2]);
    Turn(2, true);
    Frame();
    EXPECT_EQ(Got(companions[2]), "110") << "the next turn starts its companion";
    EXPECT_EQ(F::mi_PendingTurns(f), 1);
}

TEST_F(ForgeFlow, theValveStepsRoundItsFourSettings) {
    const struct {
        // Code 239 steps up and wraps from 4 to 1; 240 steps down and wraps from 1 to 4. Another
        // code such as 111 leaves the setting but still copies it to the previous one, which held
        // 3 from the case before.
        int32_t from, code, to;
    } cases[] = {{1, 239, 2}, {4, 239, 1}, {1, 240, 4}, {3, 240, 2}, {2, 111, 2}};
    for (const auto &c : cases) {
        F::mi_ValveSetting(f, 1) = c.from;
        Forge_fn_TurnValve(forge, 1, c.code);
        EXPECT_EQ(F::mi_ValveSetting(f, 1), c.to) << c.from << " " << c.code;
        EXPECT_EQ(F::mi_PreviousSetting(f, 1), c.from);
    }
}

} // namespace

// The action cycler's transition table: each action track plays its action,
// waits for its end or hold, then sets the state and hands track 2 on; the
// restart command and the hero's word.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "ActionCyclerLayout.h"
#include "ai/AIinterp.h"
#include "ai/builtins/AIactions.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/animation/ANIstruct.h"
#include "logic/combat/ActionCycler.h"
#include "logic/shared/AIModel.h"
#include "support/combat_arena.h"
#include "support/hero_test_world.h"
#include "tests/engine/action_kits.h"

namespace {

using AC = SlotsActionCycler;

int Hold() { return AIModel_C_TrackDone; }

class ActionCyclerTracks : public CombatArena {
protected:
    // A cycler running the track on track 2, the cycle's other tracks bound to keys.
    void Make(AI_tdpfn_Native track) {
        for (uint32_t key : {0x70001af0u, 0x70001af1u, 0x70001af2u, 0x70001af7u, 0x70001af8u, 0x70001af9u})
            next[key] = BindFunction(key, Hold);
        cycler = ModelObject<SlotsActionCycler>(0, {nullptr, nullptr, track}, OBJ_C_IdentityFlag_Anims);
        std::vector<int> items(10, 1);
        ANI_ObjectAnim(cycler)->pst_ActionKit = RootLineKit(items.data(), uint16_t(items.size()));
        AI_EvalFunc_ACTActionSet_C(cycler, 0);
    }
    AI_tdst_Instance *Cyc() const { return Vars(cycler); }
    std::map<uint32_t, AI_tdst_Function *> next;
    OBJ_tdst_GameObject *cycler = nullptr;
};

TEST_F(ActionCyclerTracks, EachActionTrackHandsOnByTheTable) {
    struct Case {
        const char *what;
        AI_tdpfn_Native track;
        int32_t open, action;
        bool timed; // ends by its hold, not by its action's end
        int32_t state;
        uint32_t next;
    } cases[] = {
        {"opening, open", ActionCycler_OpeningTrack, 1, 4, false, 4, 0x70001af0},
        {"opening, closed", ActionCycler_OpeningTrack, 0, 4, false, 1, 0x70001af8},
        {"open, open", ActionCycler_OpenTrack, 1, 2, false, 5, 0x70001af1},
        {"open, closed", ActionCycler_OpenTrack, 0, 2, false, 0, 0x70001af7},
        {"closing", ActionCycler_ClosingTrack, 1, 8, false, 2, 0x70001af9},
        {"hold open", ActionCycler_HoldOpenTrack, 1, 6, true, 6, 0x70001af2},
        {"hold closed", ActionCycler_HoldClosedTrack, 0, 4, true, 6, 0x70001af2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Make(c.track);
        AC::mi_Open(Cyc()) = c.open;
        AC::mf_HoldOpen(Cyc()) = 0.5f;
        AC::mf_HoldClosed(Cyc()) = 0.5f;
        Frame();
        EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(cycler), c.action);
        EXPECT_EQ(AC::mi_Step(Cyc()), 1);
        Frame();
        EXPECT_EQ(AC::mi_Step(Cyc()), 1) << "still waiting";
        if (c.timed) {
            for (int i = 0; i < 5; ++i) Frame();
        } else {
            HeroTestWorld::SetActionFinished(cycler, true);
            Frame();
        }
        EXPECT_EQ(AC::mi_State(Cyc()), c.state);
        EXPECT_EQ(AC::mi_Step(Cyc()), 0);
        EXPECT_EQ(Vars(cycler)->apst_TrackFunction[2], next[c.next]);
    }
}

TEST_F(ActionCyclerTracks, ClosingWaitsForItsDelayAndClearsTheOpenFlag) {
    Make(ActionCycler_ClosingTrack);
    AC::mi_Open(Cyc()) = 1;
    AC::mf_Delay(Cyc()) = 0.35f;
    Frame();
    Frame();
    EXPECT_EQ(AC::mi_Step(Cyc()), 0);
    EXPECT_EQ(AC::mi_Open(Cyc()), 1);
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(AC::mi_Step(Cyc()), 1);
    EXPECT_EQ(AC::mi_Open(Cyc()), 0);
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(cycler), 8);
}

TEST_F(ActionCyclerTracks, TheRestartCommandAndTheHeroTrack) {
    Make(ActionCycler_OpenTrack);
    Vars(cycler)->apst_TrackFunction[0] = NativeFunction(ActionCycler_MessageTrack);
    Vars(cycler)->apst_TrackFunction[1] = NativeFunction(ActionCycler_HeroTrack);
    AC::mi_State(Cyc()) = 5;
    Frame();
    EXPECT_EQ(AC::mo_Hero(Cyc()), AIModel_Ref(hero));
    Inject(cycler, 7, 2);
    Frame();
    EXPECT_EQ(AC::mi_State(Cyc()), 5) << "command 2 is ignored";
    Inject(cycler, 7, 3);
    Frame();
    EXPECT_EQ(AC::mi_State(Cyc()), 0);
    EXPECT_EQ(Vars(cycler)->apst_TrackFunction[2], next[0x70001af7]);
}

} // namespace

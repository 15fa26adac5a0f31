// The Global model's procedures on a Global object and a GlobalState object
// of the test world with the hero's block (his controls word); the particles
// through the stub recorders.
#include "GlobalLayout.h"
#include "VantorLayout.h"
#include "MenusLayout.h"
#include "ai/AIfactory.h"
#include "logic/interface/Menus.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/Global.h"
#include "logic/shared/ModelStubs.h"
#include "logic/shared/WellKnown.h"
#include "support/particle_holder.h"
#include "support/script_world.h"

namespace {

using S = SlotsGlobal;

// The procedures under test are handed just the Global object. They reach the state object and the
// hero's controls word through the bound keys, so both must be bound before the first call. The
// accessors return references into the instances' variable blocks, so a test can plant a value and
// read back what a procedure wrote.
class GlobalProcedures : public ScriptWorld {
protected:
    void SetUp() override {
        ScriptWorld::SetUp();
        global = ModelObject<SlotsGlobal>(AIModel_C_Key_Global);
        state = NativeObject({});
        BindKey(AIModel_C_Key_GlobalState, state);
        hero = ModelObject<SlotsVantor>(AIModel_C_Key_Hero);
    }
    int32_t &Controls() const { return SlotsVantor::b_ControlsEnabled(AI_InstanceOf(hero)); }
    AI_tdst_Instance *Self() const { return AI_InstanceOf(global); }
    // The state object has no slot layout here, so its flag word is addressed directly: word 37 of
    // the block, byte 148.
    int32_t &StateFlags() const { return *reinterpret_cast<int32_t *>(AI_InstanceOf(state)->pc_VarsBuffer + 37 * 4); }

    OBJ_tdst_GameObject *global = nullptr;
    OBJ_tdst_GameObject *state = nullptr;
    OBJ_tdst_GameObject *hero = nullptr;
};

TEST_F(GlobalProcedures, flagMasksAndGlobalStateBits) {
    S::mi_FlagMask(Self()) = 0x1;
    // The first mask sets and the second clears, in that order: 0x1 | 0x6 = 0x7, then without 0x4
    // leaves 0x3. Clearing first would end at 0x7.
    Global::fn_UpdateFlagMask(global, 0x6, 0x4);
    EXPECT_EQ(S::mi_FlagMask(Self()), 0x3) << "a bit in both masks ends clear";
    int32_t out = -1;
    Global::fni_TestFlagMask(global, &out, 0x10);
    EXPECT_EQ(out, 0);
    // One shared bit is enough, and the answer is reduced to 0 or 1: 0x12 & 0x3 is 2, yet the
    // result is 1.
    Global::fni_TestFlagMask(global, &out, 0x12);
    EXPECT_EQ(out, 1);
    S::mi_DebugFlags(Self()) = 0x20;
    Global::fni_TestDebugFlag(global, &out, 0x28);
    EXPECT_EQ(out, 1);

    Global::fn_SetGlobalStateBit(global, 5, 1);
    // 33 mod 32 is bit 1, so this adds 0x2 to the 0x20 of bit 5 and the word reads 0x22.
    Global::fn_SetGlobalStateBit(global, 32 + 1, 1); // bit n mod 32
    EXPECT_EQ(StateFlags(), 0x22);
    Global::fni_TestGlobalStateBit(global, &out, 5);
    EXPECT_EQ(out, 32) << "the bit in place, not 1";
    Global::fn_SetGlobalStateBit(global, 5, 0);
    Global::fni_TestGlobalStateBit(global, &out, 5);
    EXPECT_EQ(out, 0);
}

TEST_F(GlobalProcedures, controlsLockNeverShortensAndStepsDownToRelease) {
    Global::Global_fn_LockControlsUntil(global, 5.0f);
    EXPECT_EQ(Controls(), 0);
    Controls() = 7; // a word no call writes: a call that touches the controls shows
    // The later of the two end times wins, so 2.0 against a stored 5.0 leaves both the time and
    // the controls word alone.
    Global::Global_fn_LockControlsUntil(global, 2.0f);
    EXPECT_FLOAT_EQ(S::mf_ControlsLockTime(Self()), 5.0f);
    EXPECT_EQ(Controls(), 7) << "a shorter lock changes nothing";
    Global::Global_fn_LockControlsUntil(global, 7.0f);
    EXPECT_FLOAT_EQ(S::mf_ControlsLockTime(Self()), 7.0f);
    EXPECT_EQ(Controls(), 0) << "disabled again";

    // Two steps of 0.1 run out a lock of 0.15. The first leaves about 0.05 and the controls stay
    // off; the second would pass zero, so the time is held at 0 and the controls come back on.
    S::mf_ControlsLockTime(Self()) = 0.15f;
    FrameStep = 0.1f;
    Global::fn_StepControlsLock(global);
    EXPECT_EQ(Controls(), 0);
    Global::fn_StepControlsLock(global);
    EXPECT_FLOAT_EQ(S::mf_ControlsLockTime(Self()), 0.0f);
    EXPECT_EQ(Controls(), 1) << "enabled when the lock runs out";

    Controls() = 7;
    S::mf_ControlsLockTime(Self()) = 3.0f;
    // With a cinematic counted, a step zeroes the lock but skips the enabling write, which is why
    // the planted 7 survives.
    Global::fn_IncCinematicCount(global);
    Global::fn_StepControlsLock(global);
    EXPECT_FLOAT_EQ(S::mf_ControlsLockTime(Self()), 0.0f) << "a cinematic drops the lock";
    EXPECT_EQ(Controls(), 7) << "without touching the controls";
}

TEST_F(GlobalProcedures, countdownsFireOncePerArming) {
    struct Case {
        int32_t armed;
        // Arming with 1 fires on the first step. 0 means idle and never moves, while -1 marks a
        // countdown that has fired and stays there, so further steps cannot fire it again.
        std::vector<int32_t> values; // after each step
    } cases[] = {{1, {-1, -1, -1}}, {0, {0, 0, 0}}, {3, {2, 1, -1}}};
    for (const Case &c : cases) {
        // The cases share one Global object, so arming must also overwrite the -1 or 0 left by the
        // case before.
        Global::fn_SetFactoryCommitCountdown(global, c.armed);
        for (int32_t want : c.values) {
            Global::fn_StepFactoryCommitCountdown(global);
            EXPECT_EQ(S::mi_FactoryCommitCountdown(Self()), want) << "armed with " << c.armed;
        }
        int32_t done = -1;
        Global::fni_IsFactoryCommitDone(global, &done);
        // Done means the countdown has fired, not that nothing is pending: a countdown armed with
        // 0 reports 0.
        EXPECT_EQ(done, c.armed == 0 ? 0 : 1) << "armed with " << c.armed;
    }
    AI_tdst_FactoryData *data = nullptr;
    // A live factory entry is needed first, or the zero count at the end would prove nothing.
    AI_Factory_Create(0x1234, &data);
    ASSERT_GT(AI_Factory_LiveCount(), 0u);
    // From 2 the first step leaves 1 and keeps the entry; the second fires, clears the map and
    // stores -1.
    S::mi_KeyMapClearCountdown(Self()) = 2;
    Global::fn_StepKeyMapClearCountdown(global);
    EXPECT_GT(AI_Factory_LiveCount(), 0u);
    Global::fn_StepKeyMapClearCountdown(global);
    EXPECT_EQ(AI_Factory_LiveCount(), 0u) << "the key map is cleared when the countdown fires";
    EXPECT_EQ(S::mi_KeyMapClearCountdown(Self()), -1);
}

TEST_F(GlobalProcedures, cinematicCountAndStepState) {
    Global::fn_DecCinematicCount(global);
    EXPECT_EQ(S::mi_CinematicCount(Self()), 0) << "stays at 0";
    Global::fn_IncCinematicCount(global);
    int32_t out = 0;
    Global::fni_IsCounterPositive(global, &out);
    EXPECT_EQ(out, 1);
    // The free functions work on the same counter as the Global members: this raises 1 to 2, and
    // the two decrements below bring it to 0.
    Global_fn_IncrementCounter(global);
    EXPECT_EQ(S::mi_CinematicCount(Self()), 2) << "the scripted path's name counts the same";
    Global_fn_DecrementCounter(global);
    Global_fn_DecrementCounter(global);
    Global::fni_IsCounterPositive(global, &out);
    EXPECT_EQ(out, 0);
    Global::fn_IncCinematicCount(global);
    S::mi_StepEnable(Self()) = 1;
    std::vector<int32_t> states;
    for (int i = 0; i < 3; ++i) {
        // While enabled the step state climbs from 0 to 1 to 2 and then holds at 2; the step after
        // disabling drops it straight back to 0.
        Global::fn_StepStepState(global);
        states.push_back(S::mi_StepState(Self()));
    }
    S::mi_StepEnable(Self()) = 0;
    Global::fn_StepStepState(global);
    states.push_back(S::mi_StepState(Self()));
    EXPECT_EQ(states, (std::vector<int32_t>{1, 2, 2, 0}));
}

TEST_F(GlobalProcedures, pressTimesByPadAndButtonNeverReadOutsideTheTable) {
    // The slot accessor takes button then pad, while the procedure takes pad then button. The
    // first two cases tell the orders apart: button 3 holds 4.5 on pad 1 and 0 on pad 0.
    S::mf_ButtonPressTime(Self(), 3, 1) = 4.5f;
    S::mf_ButtonPressTime(Self(), 15, 0) = 2.5f;
    struct Case {
        int32_t pad, button;
        float want;
        bool traced;
    } cases[] = {{1, 3, 4.5f, false}, {0, 3, 0.0f, false}, {0, 15, 2.5f, false},
                 {0, 16, 0.0f, true},  {2, 3, 0.0f, true},  {-1, 0, 0.0f, true}};
    for (const Case &c : cases) {
        uint32_t traces = AIModel_gul_TraceCount;
        float out = -1.0f;
        Global::fn_fGetButtonPressTime(global, &out, c.pad, c.button);
        EXPECT_FLOAT_EQ(out, c.want) << "pad " << c.pad << " button " << c.button;
        EXPECT_EQ(AIModel_gul_TraceCount, traces + (c.traced ? 1 : 0)) << "pad " << c.pad << " button " << c.button;
    }
    // The last case has a bad pad, not a bad button, so this shows that both errors share one
    // message.
    EXPECT_STREQ(AIModel_LastTrace(), "Global->fn_fGetButtonPressTime : Button ID is greater than C_Max_Buttons");
    // The hero reads byte 284 as [pad][button]: pad 1, button 3 is word 71 + 16 + 3.
    float atByte;
    // Reading the raw bytes checks the memory layout independently of the accessor: 284 + 19 * 4
    // is byte 360.
    std::memcpy(&atByte, Self()->pc_VarsBuffer + 284 + (16 + 3) * 4, 4);
    EXPECT_FLOAT_EQ(atByte, 4.5f);
}

TEST_F(GlobalProcedures, inputResetClearsEveryPadAndWaits) {
    for (int pad = 0; pad < 2; ++pad) {
        S::mv_Stick1(Self(), pad) = {1, 2, 3};
        S::mf_Stick1Norm(Self(), pad) = 0.5f;
        S::mi_Stick1Moving(Self(), pad) = 1;
        // Button 15 is the last of its row, so a reset that stops short of the table's end shows
        // up here.
        S::mf_ButtonReleaseTime(Self(), 15, pad) = 9.0f;
    }
    Global::Global_fn_ResetInputData(global);
    for (int pad = 0; pad < 2; ++pad) {
        EXPECT_FLOAT_EQ(S::mv_Stick1(Self(), pad).z, 0.0f);
        EXPECT_FLOAT_EQ(S::mf_Stick1Norm(Self(), pad), 0.0f);
        EXPECT_EQ(S::mi_Stick1Moving(Self(), pad), 0);
        EXPECT_FLOAT_EQ(S::mf_ButtonReleaseTime(Self(), 15, pad), 0.0f);
    }
    // Besides clearing, the reset raises the wait flag.
    EXPECT_EQ(S::mi_InputWait(Self()), 1);
}

TEST_F(GlobalProcedures, footstepAndWeaponHitParticlesFollowTheMaterialIndexWord) {
    OBJ_tdst_GameObject *footstep5 = NativeObject({});
    OBJ_tdst_GameObject *weapon2 = NativeObject({});
    S::mo_FootStepGenerator(Self(), 5, 0) = AIModel_Ref(footstep5);
    S::mo_WeaponHitGenerator(Self(), 2) = AIModel_Ref(weapon2);
    ParticleGenerator *generators[2] = {GiveParticleGenerator(footstep5), GiveParticleGenerator(weapon2)};
    const MATH_tdst_Vector position{0, 0, 0}, direction{0, 1, 0};
    struct Case {
        int32_t type, index;
        OBJ_tdst_GameObject *want; // null: nothing emitted
        bool traced;
    } cases[] = {
        {0, 0x25, footstep5, false}, {1, 0x25, weapon2, false}, {0, 0x00, nullptr, false},
        {0, 0x26, nullptr, true},    {1, 0x75, nullptr, true},  {4, 0x25, nullptr, true},
        {2, 0x25, nullptr, false}, // no splash generator 5 set
    };
    for (const Case &c : cases) {
        AIModel_ResetStubs();
        for (ParticleGenerator *g : generators) ++g->l_ChangeStamp; // fresh states: no instance yet
        uint32_t traces = AIModel_gul_TraceCount;
        Global::fn_GenerateFootStepParticles(global, c.type, c.index, &position, &direction);
        // Both objects are checked in each case, so particles sent to the wrong generator fail as
        // well as missing ones.
        for (OBJ_tdst_GameObject *o : {footstep5, weapon2})
            EXPECT_EQ(AddedInstances(o).size(), o == c.want ? 1u : 0u) << "type " << c.type << " index " << c.index;
        EXPECT_EQ(AIModel_gul_TraceCount, traces + (c.traced ? 1 : 0)) << "type " << c.type << " index " << c.index;
    }
}

TEST_F(GlobalProcedures, proceduresLeaveTheCallersContext) {
    OBJ_tdst_GameObject *menus = ModelObject<SlotsMenus>(AIModel_C_Key_Interface);
    // The hero is made the current object and instance, as if his script were the caller. A
    // procedure that switches to another object to do its work has to put both back before it
    // returns.
    AI_gpst_CurrentGameObject = hero;
    AI_gpst_CurrentInstance = AI_InstanceOf(hero);
    int32_t out;
    Global::fni_TestGlobalStateBit(global, &out, 1);
    Global::fn_RequestPauseMenu(global);
    Global::fn_SavegameRequestTrace(global);
    EXPECT_EQ(AI_gpst_CurrentGameObject, hero);
    EXPECT_EQ(AI_gpst_CurrentInstance, AI_InstanceOf(hero));
    // This proves the pause request really reached the menus object, so the context checks above
    // cover a call that did work.
    EXPECT_EQ(SlotsMenus::mi_PauseDisabled(AI_InstanceOf(menus)), 1) << "the state page opened";
    Interface_fn_ResumeGame(menus);
    // Resuming the game adds no trace of its own, so the savegame request is still the last one.
    EXPECT_STREQ(AIModel_LastTrace(), "AI Warning: Savegame request");
}

} // namespace

// The hero's frame control: the message dispatch, the stick taps, and the two
// time powers of button 4; the Global's restart of a hero out of the world.
#include <cmath>

#include "GameInterfaceManagerLayout.h"
#include "GlobalLayout.h"
#include "GlobalStateLayout.h"
#include "MenusLayout.h"
#include "VCR_ManagerLayout.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "engine/OBJects/OBJmessages.h"
#include "engine/WORld/WORstruct.h"
#include "engine/collision/COLreport.h"
#include "engine/collision/COLstruct.h"
#include "engine/time_recorder.h"
#include "engine/world_change.h"
#include "logic/hero/VantorControl.h"
#include "logic/interface/GameInterfaceManager.h"
#include "logic/interface/Menus.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/Global.h"
#include "logic/shared/ModelStubs.h"
#include "logic/shared/WellKnown.h"
#include "sdk/INOut/INOjoystick.h"
#include "support/hero_test_world.h"
#include "support/hud_parts.h"
#include "support/world_effects.h"

namespace {

using HV = SlotsVantor;
using GSV = SlotsGlobalState;
using VR = SlotsVCR_Manager;
// The first word of INO_ButtonMask is this frame's buttons and the second the frame before, so
// {bit, 0} is a press, {bit, bit} a hold and {0, bit} a release. The tests write both words by
// hand before each Frame().
constexpr uint32_t kControlPowerBit = 1u << 4;

class HeroFrameControl : public HeroTestWorld {
  protected:
    void SetUp() override {
        HeroTestWorld::SetUp();
        // The frame control runs as track 0 of the hero, so the tests drive it through Frame() and
        // see it with messages, clock and stick as a game frame gives them.
        Vars()->apst_TrackFunction[0] = NativeFunction(Vantor_bhv_FrameControl);
        Vars()->apst_TrackNode[0] = AI_NativePosition();
        rewind = ModelObject<SlotsVCR_Manager>(AIModel_C_Key_RewindManager);
        hud = ModelObject<SlotsGameInterfaceManager>(GameInterfaceManager_C_ObjectKey);
        HudParts_Attach(hud);
        AIModel_ResetStubs();
    }
    // The time factor and the button mask are global and outlive the fixture. Tests here end with
    // a factor of 0 or 0.5, or with button 4 still down, and the next test would start from that.
    void TearDown() override {
        AI_EvalFunc_TIMEFactorSet_C(1.0f);
        INO_ButtonMask = {0, 0};
        HeroTestWorld::TearDown();
    }
    AI_tdst_Instance *RewindVars() const { return AI_InstanceOf(rewind); }
    int32_t GaugeMode() const { return SlotsGameInterfaceManager::mi_GaugeMode(AI_InstanceOf(hud)); }
    // Rewinds the manager started since the last call: the hero asks for 0 s
    // (the manager's 10) under stick control.
    int Rewinds() const {
        // The result is 0 or 1, not a count: two requests between calls would read as one.
        const int started = VR::mf_RewindTime(RewindVars()) == 10.0f && VR::mi_StickControl(RewindVars()) == 1;
        // Zeroing the time consumes the request. HoldForRewind also stops on a time other than 0,
        // so a request left standing would end its loop after the press frame.
        VR::mf_RewindTime(RewindVars()) = 0.0f;
        return started;
    }
    // The level loses its rewind manager: every request is refused.
    void RemoveRewindManager() {
        // Only the binding goes. The object itself stays in the fixture, so Rewinds() can still
        // read its variables and show that nothing was asked of it.
        AIModel_BindWellKnown(AIModel_C_Key_RewindManager, nullptr);
        ++ENG_gul_ReferenceGeneration;
    }
    // The message waits in the hero's list until the next Frame() dispatches it, so several sends
    // before one frame are handled together. Only the id, the sender and the first integer vary;
    // the rest of the payload is zero.
    void Send(int32_t id, OBJ_tdst_GameObject *sender, int32_t int1) const {
        const MATH_tdst_Vector zero{0.0f, 0.0f, 0.0f};
        AI_EvalFunc_MSGSendFull_C(hero, id, sender, nullptr, &zero, &zero, 0.0f, 0.0f, int1, 0);
    }
    // Button 4 down for the frames (the first a press), then up.
    void Tap(int frames) {
        // The release comes as many frames after the press as the argument says. At 0.1 s a frame
        // Tap(2) lets go after 0.2 s and Tap(3) after 0.3 s, the two sides of the tap limit.
        INO_ButtonMask = {kControlPowerBit, 0};
        Frame();
        for (int i = 1; i < frames; ++i) {
            INO_ButtonMask = {kControlPowerBit, kControlPowerBit};
            Frame();
        }
        // The release needs a frame of its own, since a tap is decided when the button comes up.
        // The mask is then cleared so that later frames see no second release.
        INO_ButtonMask = {0, kControlPowerBit};
        Frame();
        INO_ButtonMask = {0, 0};
    }
    // Sets the state in which both powers are open: the second weapon, behaviour class 3 and id
    // 1031. Vell pays for slow motion, 2 units a time, and a tank pays for one rewind, so a test
    // picks which power can be afforded.
    void ReadyForPowers(int32_t vell, int32_t tanks) const {
        HV::mb_SecondWeapon(Vars()) = 1;
        HV::mi_Vell(Vars()) = vell;
        HV::mi_RewindTanks(Vars()) = tanks;
        HV::mi_BhvClass(Vars()) = 3;
        HV::mi_BhvId(Vars()) = 1031;
    }
    // The parameter of the newest screen effect, or -1 without one.
    static int32_t EffectInt(int32_t number) { return NewestScreenEffectInt(number); }
    OBJ_tdst_GameObject *rewind = nullptr, *hud = nullptr;
};

TEST_F(HeroFrameControl, aPairedCinematicMessageLetsTheWaitingEventGoFirst) {
    // The event (241, a scripted walk) takes the controls, the cinematic's
    // end (3) gives them back: whichever runs last decides.
    OBJ_tdst_GameObject *sender = NativeObject({}), *other = NativeObject({});
    struct Case {
        const char *what;
        OBJ_tdst_GameObject *eventSender;
        int32_t code;
        bool eventFirst;
    } cases[] = {{"same sender, code 3", sender, 3, true},
                 {"another sender", other, 3, false},
                 {"code other than 3", sender, 4, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one hero and each runs the event, which switches the controls off, so
        // controls and depth are set anew for each.
        HV::mb_ControlsEnabled(Vars()) = 1;
        HV::mi_CinematicDepth(Vars()) = 0;
        // The event is sent before the cinematic message because the list is read from the newest.
        // Read plainly, message 7 would run first and the event last, which is the order the
        // pairing has to turn round.
        Send(2, c.eventSender, 241);
        Send(7, sender, c.code); // the newest: read first
        Frame();
        EXPECT_EQ(HV::mb_MoveToActive(Vars()), 1) << "the event ran";
        // With the same sender and code 3 the event switches the controls off, then the
        // cinematic's end switches them on: 1. With another sender the end runs first and the
        // event has the last word: 0.
        EXPECT_EQ(HV::mb_ControlsEnabled(Vars()), c.eventFirst ? 1 : 0);
        EXPECT_EQ(AI_EvalFunc_MSGCount_C(hero), 0) << "the list is drained";
    }
}

TEST_F(HeroFrameControl, aRefusedHurtGoesToTheEventHandlerATakenOneReleasesTheLink) {
    OBJ_tdst_GameObject *link = NativeObject({});
    HV::mo_LinkObject(Vars()) = AIModel_Ref(link);
    HV::mi_BhvClass(Vars()) = 3;
    HV::mb_ControlsEnabled(Vars()) = 1;
    // The trace count shows how far a message travelled: each handler that refuses it writes one
    // line, so two lines mean it was passed on and refused again.
    const uint32_t before = AIModel_gul_TraceCount;
    Send(1, link, 0); // hurt type 0: not handled
    Frame();
    EXPECT_EQ(AIModel_gul_TraceCount, before + 2) << "the hurt handler's refusal, then the event handler's";
    EXPECT_STREQ(AIModel_LastTrace(), "Vantor->ProcessEventMessages : Message ID is not Event type.");
    EXPECT_NE(HV::mo_LinkObject(Vars()), 0u);

    // The same message is now taken in class 1. No trace is added, so the event handler was not
    // reached, and the link to the sender is cleared, where the refusal above had kept it.
    HV::mi_BhvClass(Vars()) = 1; // absorbs every hurt
    const uint32_t traces = AIModel_gul_TraceCount;
    Send(1, link, 0);
    Frame();
    EXPECT_EQ(AIModel_gul_TraceCount, traces) << "a taken hurt stops there";
    EXPECT_EQ(HV::mo_LinkObject(Vars()), 0u);
}

TEST_F(HeroFrameControl, aStickTapShiftsTheTapTimesOnceAndControlsOffZeroTheStick) {
    SetStick(0, 0, {0.0f, -0.26f, 0.0f}); // just past the dead zone
    // A recognisable old time in slot 0. The tap has to move it to slot 1 before writing the
    // current time, so finding -5 there proves the shift and its order.
    HV::mt_StickTapTime(Vars(), 0) = -5.0f;
    Frame();
    const float tapped = HV::mt_StickTapTime(Vars(), 0);
    EXPECT_FLOAT_EQ(tapped, AI_EvalFunc_TIMEGet_C());
    EXPECT_FLOAT_EQ(HV::mt_StickTapTime(Vars(), 1), -5.0f);
    EXPECT_NE(HV::mi_StickQuadrant(Vars()), 0);
    EXPECT_EQ(HV::mi_StickTap(Vars()), HV::mi_StickQuadrant(Vars()));
    EXPECT_NEAR(HV::mf_StickRawMagnitude(Vars()), 0.26f, 1e-5f);
    // The clock moves on for three frames with the stick held. A tap counted per frame instead of
    // per change of quadrant would overwrite slot 0 with a later time.
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_FLOAT_EQ(HV::mt_StickTapTime(Vars(), 0), tapped) << "the same quadrant shifts nothing";

    // With 0.26 outside and 0.24 inside, the dead zone's edge lies between them. Falling back
    // inside clears the quadrant but is not a tap, so the times stay.
    SetStick(0, 0, {0.0f, -0.24f, 0.0f});
    Frame();
    EXPECT_EQ(HV::mi_StickQuadrant(Vars()), 0) << "inside the dead zone";
    EXPECT_FLOAT_EQ(HV::mt_StickTapTime(Vars(), 0), tapped);

    // A full push with the controls on first fills the stick values, so the zeros after the next
    // frame come from switching the controls off and not from an idle stick.
    SetStick(0, 0, {0.0f, -1.0f, 0.0f});
    Frame();
    HV::mb_ControlsEnabled(Vars()) = 0;
    Frame();
    EXPECT_FLOAT_EQ(HV::mf_StickRawMagnitude(Vars()), 0.0f);
    EXPECT_FLOAT_EQ(HV::mf_StickMagnitude(Vars()), 0.0f);
    EXPECT_FLOAT_EQ(HV::mv_StickDir(Vars()).y, 0.0f);
    // The three values are joined with a bitwise or, which is 0 only if each of them is 0.
    EXPECT_EQ(HV::mi_StickQuadrant(Vars()) | HV::mi_StickScreenDir(Vars()) | HV::mi_StickTap(Vars()), 0);
}

TEST_F(HeroFrameControl, aQuickTapStartsSlowMotionThatRampsDownAndEndsAtTenSeconds) {
    ReadyForPowers(4, 0);
    // Too long for a tap, and with no tanks there is no rewind either, so neither the power starts
    // nor any Vell is spent.
    Tap(3);
    EXPECT_EQ(HV::mb_SlowMotion(Vars()), 0) << "released 0.3 s after the press: no tap";
    EXPECT_EQ(HV::mi_Vell(Vars()), 4);
    Tap(2);
    ASSERT_EQ(HV::mb_SlowMotion(Vars()), 1);
    EXPECT_EQ(HV::mi_Vell(Vars()), 2);
    EXPECT_EQ(EffectInt(26100), 1);
    EXPECT_EQ(EffectInt(26101), 1);
    EXPECT_EQ(GaugeMode(), 1) << "the HUD's gauge shows the slow motion";
    // 0.99 to 0.4 at 2 per real second: about 0.3 s.
    int frames = 0;
    // Frames are counted in real time, because the slowed clock would stretch the measured ramp.
    // The ramp needs (0.99 - 0.4) / 2 = 0.295 s, about three frames; the limit of 100 only keeps a
    // failure from looping for ever.
    while (HV::mf_TimeFactor(Vars()) > 0.4f && frames < 100) {
        Frame();
        ++frames;
    }
    EXPECT_NEAR(frames * RealStep, 0.3f, 2.0f * RealStep);
    EXPECT_FLOAT_EQ(AI_EvalFunc_TIMEFactorGet_C(), 0.4f);
    // The count carries on from the ramp, so the ten seconds include it: about 100 frames of 0.1 s
    // in all. The tolerance of two frames covers the frame of the start and the one of the end.
    while (HV::mb_SlowMotion(Vars()) && frames < 2000) {
        Frame();
        ++frames;
    }
    EXPECT_NEAR(frames * RealStep, 10.0f, 2.0f * RealStep) << "ten real seconds, button untouched";
    EXPECT_EQ(EffectInt(26100), 2) << "the effect ends";
    EXPECT_EQ(HV::mi_PowerEffectKey(Vars()), -1);
    EXPECT_FLOAT_EQ(VR::mf_LockOutTime(RewindVars()), 0.65f) << "the slow motion is locked out of the rewind";
    // Three seconds for the factor to come back to 1. The hero's own factor and the engine's are
    // checked separately, since the control keeps the first and writes the second.
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_FLOAT_EQ(HV::mf_TimeFactor(Vars()), 1.0f);
    EXPECT_FLOAT_EQ(AI_EvalFunc_TIMEFactorGet_C(), 1.0f);
}

TEST_F(HeroFrameControl, holdingDuringSlowMotionAsksARewindAndSpendsATankWhenAccepted) {
    ReadyForPowers(4, 2);
    Tap(2);
    ASSERT_EQ(HV::mb_SlowMotion(Vars()), 1);
    // A second press while slow motion runs. The button then stays down, which makes it a hold,
    // and the loop ends when the hold has turned slow motion into a rewind.
    INO_ButtonMask = {kControlPowerBit, 0};
    Frame();
    int frames = 1;
    while (HV::mb_SlowMotion(Vars()) && frames < 100) {
        INO_ButtonMask = {kControlPowerBit, kControlPowerBit};
        Frame();
        ++frames;
    }
    EXPECT_EQ(Rewinds(), 1);
    EXPECT_EQ(HV::mi_RewindTanks(Vars()), 1);
    EXPECT_EQ(HudParts_Restarted(), 0u) << "a spent tank flashes no HUD part";
    // No frame runs between the end of slow motion and these checks, so the rewind puts the factor
    // back to 1 at once; the end by time is given frames to get there.
    EXPECT_FLOAT_EQ(HV::mf_TimeFactor(Vars()), 1.0f);
    EXPECT_FLOAT_EQ(AI_EvalFunc_TIMEFactorGet_C(), 1.0f);
}

TEST_F(HeroFrameControl, exclusionsBlockThePowersAndTooLittleVellIsRefused) {
    struct Case {
        const char *what;
        uint32_t map;
        int32_t id, vell;
        // The expected slow motion flag, and the expected parameter 26101 when the power does not
        // start. Here -1 means no screen effect at all: an excluded map or behaviour blocks
        // silently, while too little Vell is answered with a refusal effect.
        int32_t slow, refused;
    } cases[] = {{"allowed", 0, 1031, 4, 1, -1},
                 {"excluded map", 0x0e00016c, 1031, 4, 0, -1},
                 {"behaviour 2103", 0, 2103, 4, 0, -1},
                 {"one Vell unit", 0, 1031, 1, 0, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        AIModel_ResetStubs();
        AI_EvalFunc_GFXEffectsClearAuto_C(); // the last case's screen effect
        ReadyForPowers(c.vell, 0);
        HV::mb_SlowMotion(Vars()) = 0;
        HV::mi_BhvId(Vars()) = c.id;
        GSV::mi_CurrentMap(AI_InstanceOf(globalState)) = c.map;
        Tap(2);
        EXPECT_EQ(HV::mb_SlowMotion(Vars()), c.slow);
        // Parameter 26101 tells the powers apart and 26100 the kind of effect. A start gives 1 and
        // 1, a refused slow motion 5 and 1, a refused rewind 5 and 0.
        EXPECT_EQ(EffectInt(26101), c.slow ? 1 : c.refused);
        if (c.refused >= 0) {
            EXPECT_EQ(EffectInt(26100), 5);
        }
        // Leave the power as it was for the next case.
        HV::mb_SlowMotion(Vars()) = 0;
        AI_EvalFunc_TIMEFactorSet_C(1.0f);
        HV::mf_TimeFactor(Vars()) = 1.0f;
    }
}

// The frame control with a recorder holding its full budget.
class HeroFrameControlRecording : public HeroFrameControl {
  protected:
    // The recorder is set after the base set-up and with its full budget, so in these tests a
    // refused rewind comes from the tank, the manager or the playback and not from too little
    // recorded time.
    void SetUp() override {
        HeroFrameControl::SetUp();
        recorder.ll_Budget = REC_C_MaxBudget;
        g_pTimeRecorder = &recorder;
    }
    void TearDown() override {
        // The global pointer refers to a member of this fixture, so it is cleared before the base
        // tears the world down and before the member is destroyed.
        g_pTimeRecorder = nullptr;
        HeroFrameControl::TearDown();
    }
    // Button 4 pressed, then held until the rewind is asked for (at most 2 s).
    int HoldForRewind() {
        INO_ButtonMask = {kControlPowerBit, 0};
        Frame();
        int frames = 1;
        // Three things end the hold: the request is made, the control disarms because it refused,
        // or 20 frames pass. The request time must be 0 on entry, so Rewinds() is called between
        // two holds.
        while (VR::mf_RewindTime(RewindVars()) == 0.0f && HV::mb_PowerArmed(Vars()) && frames < 20) {
            INO_ButtonMask = {kControlPowerBit, kControlPowerBit};
            Frame();
            ++frames;
        }
        return frames;
    }
    CTimeRecorder recorder;
};

TEST_F(HeroFrameControlRecording, aHoldWithATankRewindsAndWithoutOneIsRefused) {
    ReadyForPowers(4, 1);
    const int frames = HoldForRewind();
    // The press is frame 1 at 0 s, and frames 2, 3 and 4 come at 0.1, 0.2 and 0.3 s. The hold
    // begins exactly where the tap ends, so one press cannot count as both.
    EXPECT_EQ(frames, 4) << "the first frame 0.3 s after the press";
    EXPECT_EQ(Rewinds(), 1);
    EXPECT_EQ(HV::mi_RewindTanks(Vars()), 0) << "the tank is spent";
    EXPECT_EQ(HudParts_Restarted(), 0u) << "a spent tank flashes no HUD part";
    EXPECT_EQ(HV::mb_PowerArmed(Vars()), 0);
    EXPECT_EQ(HV::mb_SlowMotion(Vars()), 0) << "a hold is no tap";

    AIModel_ResetStubs();
    // The first hold ended with the button still down. A frame with the release lets the control
    // see the next press as a new one.
    INO_ButtonMask = {0, kControlPowerBit};
    Frame();
    INO_ButtonMask = {0, 0};
    Frame();
    HoldForRewind();
    EXPECT_EQ(Rewinds(), 0) << "no tank, nothing asked";
    EXPECT_EQ(EffectInt(26100), 5);
    EXPECT_EQ(EffectInt(26101), 0);

    AIModel_ResetStubs();
    // The tank is given back so that the missing manager is the only reason left to refuse. The
    // tank must still be there afterwards: it is paid only once the manager has accepted.
    HV::mi_RewindTanks(Vars()) = 1;
    RemoveRewindManager();
    INO_ButtonMask = {0, 0};
    Frame();
    HoldForRewind();
    EXPECT_EQ(Rewinds(), 0);
    EXPECT_EQ(HV::mi_RewindTanks(Vars()), 1) << "a refused rewind only disarms";
    EXPECT_EQ(HV::mb_PowerArmed(Vars()), 0);
}

TEST_F(HeroFrameControlRecording, playbackBlocksBothPowers) {
    ReadyForPowers(4, 1);
    recorder.i_State = REC_C_PlayingBack;
    // The hold and the tap after it are both tried with the tank and the Vell to pay for them, so
    // the playback state alone keeps the powers from starting.
    HoldForRewind();
    INO_ButtonMask = {0, kControlPowerBit};
    Frame();
    Tap(2);
    EXPECT_EQ(Rewinds(), 0);
    EXPECT_EQ(HV::mb_SlowMotion(Vars()), 0);
    recorder.i_State = REC_C_Idle;
}

TEST_F(HeroFrameControl, theDebugTraceCountsPassesAndTracesEveryTenthWithItsSwitch) {
    HV::mi_DebugTraceCount(Vars()) = 0;
    uint32_t traces = AIModel_gul_TraceCount;
    // The function is called directly, without a frame. It counts passes even with the switch off,
    // so switching it on does not restart the rhythm.
    for (int i = 0; i < 10; ++i) Vantor_fn_DebugTrace(hero);
    EXPECT_EQ(HV::mi_DebugTraceCount(Vars()), 10);
    EXPECT_EQ(AIModel_gul_TraceCount, traces) << "the switch is off";
    HV::mb_DebugTraceSwitch(Vars()) = 1;
    // The count stands at 10, so these nine passes bring it to 19 and stay silent. The next makes
    // it 20, a multiple of ten, and writes two lines.
    for (int i = 0; i < 9; ++i) Vantor_fn_DebugTrace(hero);
    EXPECT_EQ(AIModel_gul_TraceCount, traces);
    Vantor_fn_DebugTrace(hero);
    EXPECT_EQ(AIModel_gul_TraceCount, traces + 2);
    EXPECT_STREQ(AIModel_LastTrace(), "Sticking is set");
}

// Button 8 under the debug switch pauses through the in-game interface
// model, which opens its pause menu; the model's resume undoes the pause.
TEST_F(HeroFrameControl, theDebugPauseButtonPausesThroughTheInterfaceModel) {
    OBJ_tdst_GameObject *menus = ModelObject<SlotsMenus>(AIModel_C_Key_Interface);
    constexpr uint32_t kPauseBit = 1u << 8;
    // A factor other than 1, so that the pause's normal speed and the later return to the game's
    // own value can be told apart.
    AI_EvalFunc_TIMEFactorSet_C(0.5f);
    const int pauses = AI_gi_TimePauseCount;
    INO_ButtonMask = {kPauseBit, 0};
    Frame();
    EXPECT_EQ(SlotsMenus::mi_PauseMenuOpen(AI_InstanceOf(menus)), 0) << "the debug switch is off";
    EXPECT_EQ(AI_gi_TimePauseCount, pauses);
    // The switch belongs to the global state model, not to the hero. The same press is repeated,
    // so the switch is the only difference between the two frames.
    GSV::mi_DebugSwitch(AI_InstanceOf(globalState)) = 1;
    INO_ButtonMask = {kPauseBit, 0};
    Frame();
    INO_ButtonMask = {0, 0};
    EXPECT_EQ(SlotsMenus::mi_PauseMenuOpen(AI_InstanceOf(menus)), 1);
    EXPECT_EQ(AI_gi_TimePauseCount, pauses + 1);
    EXPECT_FLOAT_EQ(AI_EvalFunc_TIMEFactorGet_C(), 1.0f) << "the pause runs at normal speed";
    EXPECT_EQ(SlotsGameInterfaceManager::mi_Deactivations(AI_InstanceOf(hud)), 1) << "the HUD is hidden";
    // Closing comes before resuming, as in the game. The resume then takes back each thing the
    // pause did: the pause count, the time factor and the HUD's deactivation.
    Interface_fn_ClosePauseMenu(menus);
    Interface_fn_ResumeGame(menus); // what the menu's fade-out ends with (no overlay here)
    EXPECT_EQ(SlotsMenus::mi_PauseMenuOpen(AI_InstanceOf(menus)), 0);
    EXPECT_EQ(AI_gi_TimePauseCount, pauses);
    EXPECT_FLOAT_EQ(AI_EvalFunc_TIMEFactorGet_C(), 0.5f) << "the game's time factor is back";
    EXPECT_EQ(SlotsGameInterfaceManager::mi_Deactivations(AI_InstanceOf(hud)), 0);
}

TEST_F(HeroFrameControl, aStoppedClockLeavesTheTimeFactor) {
    // The hero's factor and the engine's differ on purpose. A ramp would move 0.5 towards 1 and
    // write it to the engine, which would set a stopped clock going again.
    HV::mf_TimeFactor(Vars()) = 0.5f;
    AI_EvalFunc_TIMEFactorSet_C(0.0f);
    Frame();
    EXPECT_FLOAT_EQ(HV::mf_TimeFactor(Vars()), 0.5f) << "no real time to ramp by";
    EXPECT_FLOAT_EQ(AI_EvalFunc_TIMEFactorGet_C(), 0.0f);
}

TEST_F(HeroFrameControl, standingOnSurface53MarksTheWaterContact) {
    // The world may already have a report table. Only one made here is freed at the end, so the
    // owner of an existing table keeps it.
    const bool ownTable = World->dst_Reports == nullptr;
    if (ownTable) World->dst_Reports = COL_CreateReportTable();
    COL_tdst_Material water{};
    water.uw_Id = 53;
    COL_tdst_Report &row = World->dst_Reports[0];
    row = {};
    row.pst_A = hero;
    // The row keeps a pointer to a local material, so changing the id below changes what the next
    // frame reads. The count goes back to 0 before the test returns, so that no live row points to
    // the dead local.
    row.pst_Material = &water;
    row.ul_Flags = 64;
    World->l_NbReports = 1;
    // An old contact time, so that the equality with the current time shows a stamp made in this
    // frame.
    HV::mf_WaterContactTime(Vars()) = -15.0f;
    Frame();
    EXPECT_EQ(HV::mb_InWater(Vars()), 1);
    EXPECT_FLOAT_EQ(HV::mf_WaterContactTime(Vars()), AI_EvalFunc_TIMEGet_C());
    water.uw_Id = 52;
    Frame();
    EXPECT_EQ(HV::mb_InWater(Vars()), 0) << "other ground";
    World->l_NbReports = 0;
    if (ownTable) COL_FreeReportTable(World);
}

TEST_F(HeroFrameControl, leavingTheWorldRestartsAtTheCheckpointOnce) {
    ASSERT_EQ(RestartFade(), nullptr);
    Global::fn_KillOutOfWorld(global);
    ASSERT_NE(RestartFade(), nullptr) << "the restart's fade";
    EXPECT_GE(SlotsGlobal::mf_DeathFadeStart(AI_InstanceOf(global)), 0.0f);
    // The running fade is marked, and five more calls must leave the mark in place. A restart
    // begun again would replace the fade and lose it.
    RestartFadeMark();
    for (int i = 0; i < 5; ++i) Global::fn_KillOutOfWorld(global);
    EXPECT_TRUE(RestartFadeMarked()) << "no second restart while one runs";
    // A null Global must be tolerated; the test passes if the call returns.
    Global::fn_KillOutOfWorld(nullptr);
}

} // namespace

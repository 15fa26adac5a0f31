// The hero's health upgrade: its start takes the controls and puts the
// upgrade on track 2; then the three timed phases refill the health (the
// HUD refreshed and its timer started), raise the maximum by 15 up to 250,
// and hand back with rewind time and the controls. The HUD's timer is its
// fade-in: a second start while one runs changes nothing.
#include "GameInterfaceManagerLayout.h"
#include "VCR_ManagerLayout.h"
#include "logic/hero/Vantor.h"
#include "logic/hero/VantorRows.h"
#include "logic/hero/VantorSwitching.h"
#include "logic/hero/VantorUpgrade.h"
#include "logic/interface/GameInterfaceManager.h"
#include "logic/objects/VCRManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"
#include "support/hero_test_world.h"
#include "support/hud_parts.h"

namespace hero_upgrade_test {

using HV = SlotsVantor;
using HUD = SlotsGameInterfaceManager;

// Does no work; the tests only compare its address with what track 2 holds after the upgrade.
int MovementTrack() { return AIModel_C_TrackDone; }

// Runs the upgrade through whole frames, with the HUD and the rewind manager present as objects
// whose variables show what each phase did to them.
class HeroUpgrade : public HeroTestWorld {
  protected:
    void SetUp() override {
        HeroTestWorld::SetUp();
        GameTime = 30.0f;
        // Each frame is a tenth of a second, so a phase can end up to one frame late; that is
        // where the tolerance of 0.11 in the tests comes from.
        RealStep = 0.1f;
        // The functions are bound to their keys, so whatever the hero's code puts on track 2 can
        // be compared with these pointers.
        movement = BindFunction(0xbb000013, MovementTrack);
        upgrade = BindFunction(0x33001341, Vantor_bhv_HealthUpgrade);
        hud = ModelObject<HUD>(AIModel_C_Key_Hud);
        HudParts_Attach(hud);
        rewind = ModelObject<SlotsVCR_Manager>(AIModel_C_Key_RewindManager);
    }
    AI_tdst_Function *Track2() const { return Vars()->apst_TrackFunction[2]; }
    // Frames until the phase id changes (at most the seconds); the seconds it took.
    float UntilPhaseChanges(float limit) {
        // The limit keeps a stuck phase from looping forever: the function then returns about the
        // limit, and the caller's duration check fails.
        const int32_t id = HV::mi_BhvId(Vars());
        const float start = GameTime;
        while (HV::mi_BhvId(Vars()) == id && GameTime - start < limit) Frame();
        return GameTime - start;
    }
    AI_tdst_Function *movement = nullptr, *upgrade = nullptr;
    OBJ_tdst_GameObject *hud = nullptr, *rewind = nullptr;
};

TEST_F(HeroUpgrade, theThreePhasesRefillRaiseAndHandBack) {
    // 100 + 15 gives 115; 240 + 15 would be 255 and is cut to 250; 250 is already at the limit and
    // stays.
    const struct {
        int32_t max, raised;
    } cases[] = {{100, 115}, {240, 250}, {250, 250}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.max);
        // Everything the previous case changed is put back: health is below the maximum, the
        // controls are on and the rewind time is 0.
        HV::mi_MaxHealth(Vars()) = c.max;
        HV::mi_Health(Vars()) = 20;
        HV::b_ControlsEnabled(Vars()) = 1;
        // -1 means that no timer runs. Left over from the case before, a running timer would make
        // the new start do nothing.
        HUD::mf_TimerStart(AI_InstanceOf(hud)) = -1.0f;
        SlotsVCR_Manager::mf_LockOutTime(AI_InstanceOf(rewind)) = 0.0f;
        Vantor_fn_StartHealthUpgrade(hero);
        EXPECT_EQ(HV::b_ControlsEnabled(Vars()), 0);
        EXPECT_EQ(HV::mi_BhvClass(Vars()), 24);
        EXPECT_EQ(HV::mi_BhvId(Vars()), 2401);
        EXPECT_EQ(HV::mf_UpgradeTime(Vars()), GameTime);
        ASSERT_EQ(Track2(), upgrade);
        // Set after the start has put the upgrade on the track and before the first frame runs it.
        Vars()->apst_TrackNode[2] = AI_NativePosition();

        // The first phase lasts one second and fills the health from 20 to the old maximum, which
        // is not raised yet.
        EXPECT_NEAR(UntilPhaseChanges(3.0f), 1.0f, 0.11f);
        EXPECT_EQ(HV::mi_BhvId(Vars()), 2402);
        EXPECT_EQ(HV::mi_Health(Vars()), c.max) << "health full";
        EXPECT_EQ(HUD::mi_Life(AI_InstanceOf(hud)), c.max) << "the HUD refreshed";
        EXPECT_EQ(HUD::mf_TimerDuration(AI_InstanceOf(hud)), 0.5f);
        EXPECT_GE(HUD::mf_TimerStart(AI_InstanceOf(hud)), 0.0f) << "the HUD's timer runs";

        // The second phase lasts two seconds; at its end the health follows the raised maximum, so
        // the hero is full again.
        EXPECT_NEAR(UntilPhaseChanges(4.0f), 2.0f, 0.11f);
        EXPECT_EQ(HV::mi_BhvId(Vars()), 2403);
        EXPECT_EQ(HV::mi_MaxHealth(Vars()), c.raised);
        EXPECT_EQ(HV::mi_Health(Vars()), c.raised);
        EXPECT_EQ(HV::b_ControlsEnabled(Vars()), 0) << "still no control";

        // The last phase ends by leaving track 2, not by a new phase id, so the loop watches the
        // track's function instead.
        const float start = GameTime;
        while (Track2() == upgrade && GameTime - start < 3.0f) Frame();
        EXPECT_NEAR(GameTime - start, 1.5f, 0.11f);
        EXPECT_EQ(Track2(), movement) << "back to standing movement";
        EXPECT_EQ(HV::b_ControlsEnabled(Vars()), 1);
        EXPECT_EQ(SlotsVCR_Manager::mf_LockOutTime(AI_InstanceOf(rewind)), 0.5f) << "half a second of rewind";
    }
}

TEST_F(HeroUpgrade, aSecondTimerStartWhileOneRunsChangesNothing) {
    AI_tdst_Instance *h = AI_InstanceOf(hud);
    HUD::mf_TimerStart(h) = -1.0f;
    GameInterfaceManager_fn_StartTimer(hud, 0.5f);
    EXPECT_EQ(HUD::mf_TimerStart(h), GameTime);
    EXPECT_EQ(HUD::mf_TimerDuration(h), 0.5f);
    const float first = GameTime;
    // Only 0.2 of the 0.5 seconds have passed, so the first timer still runs. An accepted second
    // start would show a later start time and a duration of 3.
    GameTime += 0.2f;
    GameInterfaceManager_fn_StartTimer(hud, 3.0f);
    EXPECT_EQ(HUD::mf_TimerStart(h), first);
    EXPECT_EQ(HUD::mf_TimerDuration(h), 0.5f);
}

TEST_F(HeroUpgrade, anUnknownPhaseDoesNothing) {
    // One past the last phase, 2403. With the upgrade time at 0 and the clock at 30, every phase's
    // duration is long over, so only the unknown id can keep the health and the track unchanged.
    HV::mi_BhvId(Vars()) = 2404;
    HV::mf_UpgradeTime(Vars()) = 0.0f;
    HV::mi_Health(Vars()) = 10;
    Vars()->apst_TrackFunction[2] = upgrade;
    Vars()->apst_TrackNode[2] = AI_NativePosition();
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(HV::mi_Health(Vars()), 10);
    EXPECT_EQ(Track2(), upgrade);
}

} // namespace hero_upgrade_test

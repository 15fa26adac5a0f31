// The hero's event messages on the hero test world.
#include <gtest/gtest.h>

#include <cstdint>

#include "GameInterfaceManagerLayout.h"

#include "ai/ai_messages.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjlife.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/hero/VantorMessages.h"
#include "logic/interface/GameInterfaceManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "support/hero_test_world.h"
#include "support/hud_parts.h"

namespace {

using HV = SlotsVantor;

class HeroEvents : public HeroTestWorld {
protected:
    void SetUp() override {
        HeroTestWorld::SetUp();
        HudParts_Attach(ModelObject<SlotsGameInterfaceManager>(GameInterfaceManager_C_ObjectKey));
    }
    void Event(int32_t code, int32_t p = 0, OBJ_tdst_GameObject *second = nullptr) {
        AI_tdst_Message m{};
        m.i_Id = 2;
        m.i_Int1 = code;
        m.i_Int2 = p;
        if (second) m.st_Second = Ref32::Of(second);
        Vantor_ProcessEventMessages(hero, &m);
    }
    int32_t Active(int n) const { return HV::mt_WeaponActive(Vars(), n); }
};

TEST_F(HeroEvents, weaponEventsSwitchTheWeaponTheParameterNames) {
    struct Case {
        int32_t p;
        int32_t on[3];
        int foot; // the foot the zone carrier snaps to (0: none)
    } cases[] = {
        {0, {1, 0, 0}, 0}, {3, {0, 1, 0}, 0}, {2, {0, 0, 1}, 2}, {1, {0, 0, 1}, 1}, {-1, {1, 1, 1}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.p);
        HV::mi_HitCount(Vars()) = 3;
        AI_EvalFunc_OBJHierarchyDetach_C(footCarrier);
        Event(213, c.p);
        for (int n = 0; n < 3; ++n) {
            EXPECT_EQ(Active(n), c.on[n]) << n;
            EXPECT_EQ((BladeFlags(n) & 8) != 0, c.on[n] != 0) << n;
        }
        EXPECT_EQ(HV::mi_HitCount(Vars()), 0) << "a new swing";
        OBJ_tdst_GameObject *father = AI_EvalFunc_OBJFatherGet_C(footCarrier);
        EXPECT_EQ(father, c.foot == 1 ? foot1 : c.foot == 2 ? foot2 : nullptr);
        HV::mb_NoRecoverAction(Vars()) = 1;
        HV::mi_HitCount(Vars()) = 1;
        Event(214, c.p);
        for (int n = 0; n < 3; ++n) EXPECT_EQ(Active(n), 0) << n;
        EXPECT_EQ(HV::mb_NoRecoverAction(Vars()), 1) << "kept when something was hit";
    }
    HV::mi_HitCount(Vars()) = 0;
    Event(214, 0);
    EXPECT_EQ(HV::mb_NoRecoverAction(Vars()), 0);
    HV::mi_BhvId(Vars()) = 1140;
    Event(213, 0);
    EXPECT_EQ(Active(0), 0) << "not in behaviour 1140";

    Event(224, 1);
    EXPECT_TRUE(TrailOn(1));
    EXPECT_FALSE(TrailOn(0));
    Event(225, -1);
    EXPECT_FALSE(TrailOn(1));
}

TEST_F(HeroEvents, healthUpgradesStopAt250AndStillRefill) {
    struct Case {
        int32_t max, health, newMax;
    } cases[] = {{100, 50, 115}, {240, 10, 250}, {250, 3, 250}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.max);
        AIModel_ResetStubs();
        HV::mi_MaxHealth(Vars()) = c.max;
        HV::mi_Health(Vars()) = c.health;
        Event(249);
        EXPECT_EQ(HV::mi_MaxHealth(Vars()), c.newMax);
        EXPECT_EQ(HV::mi_Health(Vars()), c.newMax);
        EXPECT_EQ(HudParts_Restarted(), 0u) << "the upgrade's HUD event only sounds";
    }
}

TEST_F(HeroEvents, powerPickUpsCountOnlyFromAnUnlimitedSourceAndRaiseTheTanksAtTheEighth) {
    OBJ_tdst_GameObject *source = NativeObject({});
    AI_EvalFunc_MSGEnable_C(source);
    HV::mb_UnlimitedSource(Vars()) = 1;
    HV::mo_LinkObject(Vars()) = AIModel_Ref(source);
    HV::mi_MaxRewindTanks(Vars()) = 4;
    HV::mi_RewindTanks(Vars()) = 1;
    Event(217);
    EXPECT_EQ(HV::mi_TankProgress(Vars()), 0);
    EXPECT_EQ(HV::mi_RewindTanks(Vars()), 1);
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(source), 0) << "no message";
    EXPECT_EQ(HV::mo_LinkObject(Vars()), AIModel_Ref(source));

    HV::mb_UnlimitedSource(Vars()) = 2;
    HV::mi_MaxVell(Vars()) = 6;
    for (int i = 1; i <= 8; ++i) {
        SCOPED_TRACE(i);
        AIModel_ResetStubs();
        HV::mi_RewindTanks(Vars()) = 0;
        HV::mi_Vell(Vars()) = 0;
        HV::mo_LinkObject(Vars()) = AIModel_Ref(source);
        Event(217);
        EXPECT_EQ(HV::mi_MaxRewindTanks(Vars()), i < 8 ? 4 : 5);
        EXPECT_EQ(HV::mi_RewindTanks(Vars()), HV::mi_MaxRewindTanks(Vars()));
        EXPECT_EQ(HV::mi_TankProgress(Vars()), i < 8 ? i : 0);
        EXPECT_EQ(HV::mi_Vell(Vars()), 6);
        // A pick-up flashes the progress marker; the eighth, a new segment.
        EXPECT_EQ(HudParts_Restarted(), i < 8 ? uint64_t(1) << 3 : uint64_t(0x1f) << 4);
        HudParts_ClearRestarts();
        EXPECT_EQ(HV::mo_LinkObject(Vars()), 0u);
        ASSERT_EQ(AI_EvalFunc_MSGCount_C(source), 1);
        EXPECT_EQ(AI_EvalFunc_MSGGetLast_C(source)->i_Int1, 215);
        AI_EvalFunc_MSGClearAll_C(source);
    }
    AIModel_ResetStubs();
    HV::mi_MaxRewindTanks(Vars()) = 10;
    HV::mi_RewindTanks(Vars()) = 2;
    Event(217);
    EXPECT_EQ(HV::mi_TankProgress(Vars()), 0) << "at ten levels nothing is counted";
    EXPECT_EQ(HV::mi_RewindTanks(Vars()), 10);
    EXPECT_EQ(HudParts_Restarted(), 0u);
}

TEST_F(HeroEvents, theCarriedObjectIsDestroyedAndTheSecondWeaponShownOrHidden) {
    OBJ_tdst_GameObject *carried = PlacedObject(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Hierarchy, {0, 0, 1});
    HV::mo_LinkObject(Vars()) = AIModel_Ref(carried);
    Event(215);
    EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(carried), Entry(hero, 4));
    Event(216);
    EXPECT_EQ(HV::mo_LinkObject(Vars()), 0u);
    EXPECT_TRUE(AI_WasDestroyed(carried));

    OBJ_tdst_GameObject *second = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0, 0, 0});
    HV::mo_SecondWeapon(Vars()) = AIModel_Ref(second);
    Event(254, 0);
    EXPECT_EQ(HV::mb_SecondWeapon(Vars()), 0);
    EXPECT_TRUE(Hidden(second));
    Event(254, 1);
    EXPECT_EQ(HV::mb_SecondWeapon(Vars()), 1);
    EXPECT_FALSE(Hidden(second));

    const uint32_t traces = AIModel_gul_TraceCount;
    AI_tdst_Message wrong{};
    wrong.i_Id = 1;
    wrong.i_Int1 = 236;
    wrong.i_Int2 = 4;
    Vantor_ProcessEventMessages(hero, &wrong);
    EXPECT_EQ(AIModel_gul_TraceCount, traces + 1);
    EXPECT_EQ(HV::mi_AttackCount(Vars()), 4) << "handled all the same";
}

} // namespace

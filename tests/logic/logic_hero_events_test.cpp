// The hero's event messages on the hero test world: the weapon events, the
// health upgrade, the power pick-ups, the carried object and the second
// weapon; and the effect events: the footfalls by behaviour class, the hand
// contacts, washing, the surface probe ahead, sheathing the sword, the sword
// striking the ground and the bone dust.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "GameInterfaceManagerLayout.h"
#include "GlobalLayout.h"

#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIparticles.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjlife.h"
#include "engine/OBJects/OBJmessages.h"
#include "engine/collision/COLstruct.h"
#include "graphics/effects/particle_state.h"
#include "logic/hero/VantorMessages.h"
#include "logic/interface/GameInterfaceManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "support/hero_test_world.h"
#include "support/hud_parts.h"
#include "support/particle_holder.h"

namespace {

using HV = SlotsVantor;

// Fixture that hands event messages straight to the hero's handler and reads the hero's variables
// afterwards. No message queue lies between, so an event's results can be checked as soon as Event
// returns.
class HeroEvents : public HeroTestWorld {
protected:
    void SetUp() override {
        HeroTestWorld::SetUp();
        // With the HUD parts attached to the interface manager's object, a test can ask which of
        // them an event restarted.
        HudParts_Attach(ModelObject<SlotsGameInterfaceManager>(GameInterfaceManager_C_ObjectKey));
    }
    // Builds a message of id 2 with the event code in the first integer and its parameter in the
    // second. The second object stays zero unless one is given. Tests that need a float or another
    // id build their own message.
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

// Event 213 switches weapons on and 214 switches them off. The parameter is not the weapon's
// index: 0 means weapon 0, 3 means weapon 1, 1 and 2 both mean weapon 2 on the first or second
// foot, and -1 means all three.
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
        // A count other than 0 shows that the event resets it.
        HV::mi_HitCount(Vars()) = 3;
        // The carrier is detached before each row, so a father found afterwards was set by this
        // event and not by the row before.
        AI_EvalFunc_OBJHierarchyDetach_C(footCarrier);
        Event(213, c.p);
        for (int n = 0; n < 3; ++n) {
            EXPECT_EQ(Active(n), c.on[n]) << n;
            // The active entry and bit 8 of the blade's flags must agree; checking one alone would
            // miss a weapon that is only half switched.
            EXPECT_EQ((BladeFlags(n) & 8) != 0, c.on[n] != 0) << n;
        }
        EXPECT_EQ(HV::mi_HitCount(Vars()), 0) << "a new swing";
        OBJ_tdst_GameObject *father = AI_EvalFunc_OBJFatherGet_C(footCarrier);
        EXPECT_EQ(father, c.foot == 1 ? foot1 : c.foot == 2 ? foot2 : nullptr);
        // With one hit counted, switching off must leave this flag at 1. After the loop the count
        // is 0 and the same event clears it.
        HV::mb_NoRecoverAction(Vars()) = 1;
        HV::mi_HitCount(Vars()) = 1;
        Event(214, c.p);
        for (int n = 0; n < 3; ++n) EXPECT_EQ(Active(n), 0) << n;
        EXPECT_EQ(HV::mb_NoRecoverAction(Vars()), 1) << "kept when something was hit";
    }
    HV::mi_HitCount(Vars()) = 0;
    Event(214, 0);
    EXPECT_EQ(HV::mb_NoRecoverAction(Vars()), 0);
    // Event 214 has just switched the weapons off, so weapon 0 staying off shows that 213 was
    // refused in this behaviour.
    HV::mi_BhvId(Vars()) = 1140;
    Event(213, 0);
    EXPECT_EQ(Active(0), 0) << "not in behaviour 1140";

    // The trails have their own pair of events, 224 on and 225 off, with -1 again meaning all.
    // Behaviour 1140 is still set here and doesn't stop them.
    Event(224, 1);
    EXPECT_TRUE(TrailOn(1));
    EXPECT_FALSE(TrailOn(0));
    Event(225, -1);
    EXPECT_FALSE(TrailOn(1));
}

TEST_F(HeroEvents, healthUpgradesStopAt250AndStillRefill) {
    // Each upgrade adds 15 up to 250: 100 becomes 115, and 240 would become 255 but is held at
    // 250. At 250 the maximum can't grow, yet health still goes from 3 to 250.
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

// Event 235 sets the zone mode and, in the roll (action 42) only, brings the
// body zones back in the zones' active mask; the cobs keep their flags.
TEST_F(HeroEvents, theZoneEventBringsTheBodyZonesBackOnlyInTheRoll) {
    WidenActionKit(64);
    const COL_tdst_Cob *cob = GiveHeroCob(0x0A);
    for (const int32_t action : {42, 1}) {
        SCOPED_TRACE(action);
        AI_EvalFunc_ACTActionSet_C(hero, action);
        // The mask is reset to just 0x04 for each action, so the bits found later come from the
        // event.
        AI_EvalFunc_COLZoneActiveMaskSetMask_C(hero, 0x04, -1);
        Event(235, 1);
        EXPECT_EQ(HV::i_ZdeMode(Vars()), 1);
        // In the roll the mask becomes 0x17, which is the 0x04 already there plus 0x13. In the
        // other action it stays at 0x04, although the zone mode is set in both.
        EXPECT_EQ(ZoneMask(), action == 42 ? 0x17 : 0x04);
        EXPECT_EQ(cob->uc_Flags, 0x0A);
    }
}

TEST_F(HeroEvents, powerPickUpsCountOnlyFromAnUnlimitedSourceAndRaiseTheTanksAtTheEighth) {
    OBJ_tdst_GameObject *source = NativeObject({});
    // The source must accept messages, or the count of 0 below would prove nothing.
    AI_EvalFunc_MSGEnable_C(source);
    // With this value at 1 the event must change nothing: progress, tanks and link stay and no
    // message is sent. With 2, further down, it counts. The tanks start below their maximum so
    // that a refill would show.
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
    // Progress runs from 1 to 7, and the eighth pick-up sets it back to 0 while the maximum goes
    // from 4 to 5. Each pick-up also fills the tanks to the current maximum, so the eighth fills
    // them to 5.
    for (int i = 1; i <= 8; ++i) {
        SCOPED_TRACE(i);
        AIModel_ResetStubs();
        // Tanks, the second supply and the link are set again each time, because the pick-up
        // before filled the first two and cleared the link.
        HV::mi_RewindTanks(Vars()) = 0;
        HV::mi_Vell(Vars()) = 0;
        HV::mo_LinkObject(Vars()) = AIModel_Ref(source);
        Event(217);
        EXPECT_EQ(HV::mi_MaxRewindTanks(Vars()), i < 8 ? 4 : 5);
        EXPECT_EQ(HV::mi_RewindTanks(Vars()), HV::mi_MaxRewindTanks(Vars()));
        EXPECT_EQ(HV::mi_TankProgress(Vars()), i < 8 ? i : 0);
        // The pick-up also fills this from 0 to the maximum of 6 set above.
        EXPECT_EQ(HV::mi_Vell(Vars()), 6);
        // A pick-up flashes the progress marker; the eighth, a new segment.
        EXPECT_EQ(HudParts_Restarted(), i < 8 ? uint64_t(1) << 3 : uint64_t(0x1f) << 4);
        HudParts_ClearRestarts();
        EXPECT_EQ(HV::mo_LinkObject(Vars()), 0u);
        ASSERT_EQ(AI_EvalFunc_MSGCount_C(source), 1);
        // The source is told by an event 215 that it has been used. Its messages are cleared
        // afterwards so that the next round again finds exactly one.
        EXPECT_EQ(AI_EvalFunc_MSGGetLast_C(source)->i_Int1, 215);
        AI_EvalFunc_MSGClearAll_C(source);
    }
    AIModel_ResetStubs();
    // Ten is the upper limit: progress stays at 0 and no HUD part restarts, but the tanks are
    // still filled from 2 to 10.
    HV::mi_MaxRewindTanks(Vars()) = 10;
    HV::mi_RewindTanks(Vars()) = 2;
    Event(217);
    EXPECT_EQ(HV::mi_TankProgress(Vars()), 0) << "at ten levels nothing is counted";
    EXPECT_EQ(HV::mi_RewindTanks(Vars()), 10);
    EXPECT_EQ(HudParts_Restarted(), 0u);
}

TEST_F(HeroEvents, theCarriedObjectIsDestroyedAndTheSecondWeaponShownOrHidden) {
    // The hierarchy flag goes with the attaching tested next: event 215 makes the object a child
    // of the hero's entry 4.
    OBJ_tdst_GameObject *carried = PlacedObject(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Hierarchy, {0, 0, 1});
    HV::mo_LinkObject(Vars()) = AIModel_Ref(carried);
    Event(215);
    EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(carried), Entry(hero, 4));
    Event(216);
    // The link is cleared along with the destruction, so the hero keeps no reference to an object
    // that is gone.
    EXPECT_EQ(HV::mo_LinkObject(Vars()), 0u);
    EXPECT_TRUE(AI_WasDestroyed(carried));

    OBJ_tdst_GameObject *second = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0, 0, 0});
    HV::mo_SecondWeapon(Vars()) = AIModel_Ref(second);
    // The parameter is the wanted state. The flag and the object's visibility must change
    // together, both ways.
    Event(254, 0);
    EXPECT_EQ(HV::mb_SecondWeapon(Vars()), 0);
    EXPECT_TRUE(Hidden(second));
    Event(254, 1);
    EXPECT_EQ(HV::mb_SecondWeapon(Vars()), 1);
    EXPECT_FALSE(Hidden(second));

    const uint32_t traces = AIModel_gul_TraceCount;
    // Written out by hand because Event sends id 2. The wrong id costs one trace but doesn't stop
    // the event: code 236 still stores its parameter 4 as the attack count.
    AI_tdst_Message wrong{};
    wrong.i_Id = 1;
    wrong.i_Int1 = 236;
    wrong.i_Int2 = 4;
    Vantor_ProcessEventMessages(hero, &wrong);
    EXPECT_EQ(AIModel_gul_TraceCount, traces + 1);
    EXPECT_EQ(HV::mi_AttackCount(Vars()), 4) << "handled all the same";
}

// The effect events' particles. Surface byte 0x11 is footstep kind 1 and
// weapon-hit kind 1: the Global object's generators of those kinds, and the
// keyed emitters, each hold a generator whose instances are read back.
class HeroEventEffects : public HeroEvents {
protected:
    // These values index the emitters, the generators and the keys, so the three arrays must keep
    // this order. Whos is the count and has to stay last.
    enum Who { Footstep, Splash, Landing, WeaponHit, PoleDust, MarkedDust, Washing, WaterSplash, BoneDust, Whos };
    static constexpr uint8_t kSurface = 0x11;
    // In the order of the enum above. The first four are 0 because those emitters are reached
    // through the Global object's slots and not by key.
    static constexpr uint32_t kKeys[Whos] = {0, 0, 0, 0, 0x2e004f22, 0x2e010ecf, 0x2e005b3a, 0x2e004efd, 0x8700536e};
    struct Emission {
        Who who;
        MATH_tdst_Vector at, second; // the position and the instance's second axis
    };

    void SetUp() override {
        HeroEvents::SetUp();
        for (int w = 0; w < Whos; ++w) {
            // The emitters stand 50 below the hero, so an instance left at its emitter's own place
            // can't pass for one at a foot or a hand.
            emitters[w] = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0.0f, 0.0f, -50.0f});
            generators[w] = GiveParticleGenerator(emitters[w]);
            if (kKeys[w]) AIModel_BindKey(kKeys[w], AIModel_Ref(emitters[w]));
        }
        AI_tdst_Instance *g = AI_InstanceOf(global);
        SlotsGlobal::mo_FootStepGenerator(g, 1, 0) = AIModel_Ref(emitters[Footstep]);
        SlotsGlobal::mo_SplashGenerator(g, 1) = AIModel_Ref(emitters[Splash]);
        SlotsGlobal::mo_LandingGenerator(g, 1, 0) = AIModel_Ref(emitters[Landing]);
        SlotsGlobal::mo_WeaponHitGenerator(g, 1) = AIModel_Ref(emitters[WeaponHit]);
        // The hero at the origin looking along y fixes the directions in the tables: ahead is +y
        // and behind is -y.
        PlaceHero(kHero, kSight);
        footA = PlacedObject(OBJ_C_IdentityFlag_BaseObject, kFootA);
        footB = PlacedObject(OBJ_C_IdentityFlag_BaseObject, kFootB);
        HV::o_FootA(Vars()) = AIModel_Ref(footA);
        HV::o_FootB(Vars()) = AIModel_Ref(footB);
    }
    // Every instance added since the last call, in the order added; the states start afresh.
    std::vector<Emission> Emitted() {
        struct Added {
            int32_t id;
            Emission e;
        };
        std::vector<Added> added;
        // An emitter that has no state yet is skipped. Instance 0 is not counted as an emission,
        // so reading starts at 1.
        for (int w = 0; w < Whos; ++w) {
            const ParticleState *state = Particle_GetState(emitters[w]);
            for (int i = 1; state && i < state->l_NumInstances; ++i) {
                const MATH_tdst_Matrix &m = state->pst_Instances[i].st_Matrix;
                added.push_back({state->pst_Instances[i].l_Id, {Who(w), m.T, {m.Jx, m.Jy, m.Jz}}});
            }
            // Raised after the reading, so the state is rebuilt empty and the next call returns
            // only newer instances. Calling this and ignoring the result is therefore a way to
            // discard leftovers.
            ++generators[w]->l_ChangeStamp;
        }
        // The instances were gathered emitter by emitter; sorting by id puts them in the order
        // they were added, which the expected lists rely on.
        std::sort(added.begin(), added.end(), [](const Added &a, const Added &b) { return a.id < b.id; });
        std::vector<Emission> out;
        for (const Added &a : added) out.push_back(a.e);
        return out;
    }
    // The hero's one report of the query (64 ground, 128 wall) on a surface of the byte and id.
    void Touching(uint32_t query, uint8_t byte, OBJ_tdst_GameObject *other = nullptr, uint16_t id = 0) {
        ClearReports();
        COL_tdst_Material surface{};
        surface.uc_Byte = byte;
        surface.uw_Id = id;
        HeroReport(query, surface, other);
    }
    // A solid ball (a solid actor's) whose surface, as rays meet it, has the byte and the id.
    void SurfaceBall(const MATH_tdst_Vector &feet, uint8_t byte, uint16_t id) {
        // The ball's collision data is changed in place. The id is written both to the material
        // list and to the shape, so the two agree on which material a ray has met.
        COL_tdst_Cob *cob = SolidActor(feet, nullptr, 0)->pst_Extended->pst_Collision->pst_CobMap->dpst_Cob[0];
        cob->pst_MaterialList->dst_Materials[0].uc_Byte = byte;
        cob->pst_MaterialList->pul_Ids[0] = id;
        static_cast<COL_tdst_Shape *>(cob->p_Geometry)->ul_MaterialId = id;
    }
    static void ExpectNear(const MATH_tdst_Vector &got, const MATH_tdst_Vector &want, const char *what) {
        EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
        EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
        EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
    }
    // The emissions are exactly these: who, where and (when given) the second axis.
    struct Want {
        Who who;
        MATH_tdst_Vector at;
        bool axis = false;
        MATH_tdst_Vector second{};
    };
    // Reads and uses up the emissions, so a second call in the same row would find none. The size
    // check leaves only this helper when it fails, which protects the indexing but lets the
    // calling test go on.
    void ExpectEmitted(const std::vector<Want> &want) {
        const std::vector<Emission> got = Emitted();
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].who, want[i].who);
            ExpectNear(got[i].at, want[i].at, "position");
            if (want[i].axis) ExpectNear(got[i].second, want[i].second, "second axis");
        }
    }

    static constexpr MATH_tdst_Vector kHero{0.0f, 0.0f, 0.0f}, kSight{0.0f, 1.0f, 0.0f};
    static constexpr MATH_tdst_Vector kDown{0.0f, 0.0f, -1.0f};
    static constexpr MATH_tdst_Vector kFootA{0.2f, 0.1f, 0.05f}, kFootB{-0.2f, -0.1f, 0.05f};
    OBJ_tdst_GameObject *emitters[Whos]{}, *footA = nullptr, *footB = nullptr;
    ParticleGenerator *generators[Whos]{};
};

// Each footfall row: the behaviour class and what it reads, the event, what
// is emitted and the water bits left.
TEST_F(HeroEventEffects, footfallsEmitByTheBehaviourClass) {
    OBJ_tdst_GameObject *plainGround = PlacedObject(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject,
                                                    {0.0f, 0.0f, 0.0f});
    OBJ_tdst_GameObject *markedGround = PlacedObject(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject,
                                                     {0.0f, 0.0f, 0.0f});
    AI_EvalFunc_OBJFlagsSetMask_C(markedGround, 4, 0);
    const MATH_tdst_Vector wallNormal{1.0f, 0.0f, 0.0f};
    // A quarter of a metre behind the foot, against the hero's sight.
    const MATH_tdst_Vector hangBack{kFootA.x, kFootA.y - 0.25f, kFootA.z};
    const MATH_tdst_Vector markA{kFootA.x, kFootA.y, kFootA.z - 0.5f}, markHero{0.0f, 0.0f, -0.5f};
    const float now = 20.0f;
    GameTime = now;
    Frame();
    // The time is read back after the frame, as the contact times in the rows are measured from
    // what the code under test will see.
    const float time = AI_EvalFunc_TIMEGet_C();
    // Several rows carry decoys. Class 7 without a ground surface still has a hang surface and a
    // ground report, and class 5 with a ground report has both surfaces but no wall. Each shows
    // that the class reads only its own source. The water bit counts a contact 9.9 s old as wet
    // and one 10 s old as dry, and it needs no ground report.
    const struct {
        const char *what;
        int32_t bhvClass, bhvId, code;
        int32_t groundSurface, hangSurface, poleCounter;
        uint32_t query; // the report the hero has (0 none)
        OBJ_tdst_GameObject *other;
        int32_t inWater;
        float contactAgo;
        std::vector<Want> want;
        int32_t waterBits;
    } cases[] = {
        {"class 7 on ground: landing dust along the sight", 7, 0, 218, kSurface, -1, 0, 0, nullptr, 0, 60.0f,
         {{Landing, kFootA, true, kSight}}, 0},
        {"class 7, foot B", 7, 0, 219, kSurface, -1, 0, 0, nullptr, 0, 60.0f, {{Landing, kFootB, true, kSight}}, 0},
        {"class 7 without a ground surface", 7, 0, 218, -1, kSurface, 0, 64, plainGround, 0, 60.0f, {}, 0},
        {"class 9 at pole counter 2: pole dust", 9, 0, 218, kSurface, -1, 2, 0, nullptr, 0, 60.0f,
         {{PoleDust, kFootA, true, {0.0f, 1.0f, 0.0f}}}, 0},
        {"class 9 at another count", 9, 0, 218, kSurface, -1, 1, 0, nullptr, 0, 60.0f, {}, 0},
        {"class 8 hanging: a footstep down and a splash behind", 8, 0, 218, -1, kSurface, 0, 0, nullptr, 0, 60.0f,
         {{Footstep, kFootA, true, kDown}, {Splash, hangBack}}, 0},
        {"class 8 without a hang surface", 8, 0, 218, kSurface, -1, 0, 64, plainGround, 0, 60.0f, {}, 0},
        {"class 5 on a wall: landing dust along the sight", 5, 0, 218, -1, -1, 0, 128, nullptr, 0, 60.0f,
         {{Landing, kFootA, true, kSight}}, 0},
        {"class 5 in behaviour 1056: along the wall's normal", 5, 1056, 218, -1, -1, 0, 128, nullptr, 0, 60.0f,
         {{Landing, kFootA, true, wallNormal}}, 0},
        {"class 5 with a ground report only", 5, 0, 218, kSurface, kSurface, 0, 64, plainGround, 0, 60.0f, {}, 0},
        {"another class: a footstep", 3, 0, 218, -1, -1, 0, 64, plainGround, 0, 60.0f,
         {{Footstep, kFootA, true, kDown}}, 0},
        {"another class on marked ground: and the mark", 3, 0, 219, -1, -1, 0, 64, markedGround, 0, 60.0f,
         {{Footstep, kFootB, true, kDown}, {MarkedDust, {kFootB.x, kFootB.y, kFootB.z - 0.5f}}}, 0},
        {"another class, wet feet: foot A's water bit", 3, 0, 218, -1, -1, 0, 64, plainGround, 0, 9.9f,
         {{Footstep, kFootA, true, kDown}}, 1},
        {"another class, wet feet: foot B's water bit", 3, 0, 219, -1, -1, 0, 0, nullptr, 0, 5.0f, {}, 2},
        {"another class, dry again after 10 s", 3, 0, 219, -1, -1, 0, 0, nullptr, 0, 10.0f, {}, 0},
        {"another class in the water: no bit", 3, 0, 218, -1, -1, 0, 64, markedGround, 1, 1.0f,
         {{Footstep, kFootA, true, kDown}, {MarkedDust, markA}}, 0},
        {"the own footfall: as another class, at the hero, no bit", 7, 0, 257, kSurface, kSurface, 0, 64, markedGround,
         0, 1.0f, {{Footstep, kHero, true, kDown}, {MarkedDust, markHero}}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Everything a class may read is set again for each row, so the rows don't depend on one
        // another.
        HV::mi_BhvClass(Vars()) = c.bhvClass;
        HV::mi_BhvId(Vars()) = c.bhvId;
        HV::mi_GroundSurface(Vars()) = c.groundSurface;
        HV::mi_HangSurface(Vars()) = c.hangSurface;
        HV::mi_PoleCounter(Vars()) = c.poleCounter;
        HV::v_WallNormalPrev(Vars()) = wallNormal;
        HV::mb_InWater(Vars()) = c.inWater;
        HV::mf_WaterContactTime(Vars()) = time - c.contactAgo;
        HV::mi_WaterEventBits(Vars()) = 0;
        ClearReports();
        if (c.query) Touching(c.query, kSurface, c.other);
        // Discards what may have been added before the event, so only its own emissions are
        // compared.
        Emitted();
        Event(c.code);
        ExpectEmitted(c.want);
        EXPECT_EQ(HV::mi_WaterEventBits(Vars()), c.waterBits);
    }
}

// A class-15 footfall (wading) on the ground: the footstep at the foot and a
// splash 0.15 m from it along the hero's second axis, either way.
TEST_F(HeroEventEffects, aWadingFootfallSplashesBesideTheFootEitherWay) {
    HV::mi_BhvClass(Vars()) = 15;
    Touching(64, kSurface);
    // The side is random, so the seed is fixed and the event repeated until both sides have had a
    // fair chance to turn up.
    Seed(3);
    bool ahead = false, behind = false;
    for (int i = 0; i < 20; ++i) {
        Event(218);
        const std::vector<Emission> got = Emitted();
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0].who, Footstep);
        ExpectNear(got[0].at, kFootA, "the footstep at the foot");
        EXPECT_EQ(got[1].who, Splash);
        EXPECT_NEAR(got[1].at.x, kFootA.x, 1e-5f);
        EXPECT_NEAR(got[1].at.z, kFootA.z, 1e-5f);
        // Picks which of the two flags to set from the side the splash fell on.
        EXPECT_NEAR(std::fabs(got[1].at.y - kFootA.y), 0.15f, 1e-5f);
        (got[1].at.y > kFootA.y ? ahead : behind) = true;
    }
    EXPECT_TRUE(ahead && behind);
    // Without a ground report even the splash is missing, although the behaviour class is
    // unchanged.
    ClearReports();
    Event(218);
    EXPECT_TRUE(Emitted().empty()) << "no ground report";
}

TEST_F(HeroEventEffects, handContactsWhileHangingEmitAtTheHandOnlyInClassSeven) {
    OBJ_tdst_GameObject *right = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0.3f, 0.2f, 1.8f});
    OBJ_tdst_GameObject *left = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {-0.3f, 0.2f, 1.8f});
    HV::mo_HandRight(Vars()) = AIModel_Ref(right);
    HV::mo_HandLeft(Vars()) = AIModel_Ref(left);
    const MATH_tdst_Vector r{0.3f, 0.2f, 1.8f}, l{-0.3f, 0.2f, 1.8f};
    // Event 258 is the right hand and 259 the left. The last two rows each take away one
    // condition, first the hang surface and then class 7, and nothing may be emitted.
    const struct {
        int32_t bhvClass, hangSurface, code;
        std::vector<Want> want;
    } cases[] = {
        {7, kSurface, 258, {{Footstep, r, true, kDown}, {Splash, r}}},
        {7, kSurface, 259, {{Footstep, l, true, kDown}, {Splash, l}}},
        {7, -1, 258, {}},
        {8, kSurface, 259, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.bhvClass << " " << c.hangSurface << " " << c.code);
        HV::mi_BhvClass(Vars()) = c.bhvClass;
        HV::mi_HangSurface(Vars()) = c.hangSurface;
        Event(c.code);
        ExpectEmitted(c.want);
    }
}

TEST_F(HeroEventEffects, washingCleansTheLevelsOfItsParameterAtItsHand) {
    OBJ_tdst_GameObject *right = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0.3f, 0.2f, 1.0f});
    OBJ_tdst_GameObject *left = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {-0.3f, 0.2f, 1.0f});
    HV::mo_HandRight(Vars()) = AIModel_Ref(right);
    HV::mo_HandLeft(Vars()) = AIModel_Ref(left);
    const MATH_tdst_Vector r{0.3f, 0.2f, 1.0f}, l{-0.3f, 0.2f, 1.0f}, up{0.0f, 0.0f, 1.0f};
    // The parameter picks both the hand and the body levels to clean: 0 and 3 the right hand, the
    // others the left. Values outside 0 to 3 clean nothing, yet the washing particles still appear
    // at the left hand.
    const struct {
        int32_t p;
        MATH_tdst_Vector at;
        std::vector<int> cleaned;
    } cases[] = {{0, r, {2, 4}}, {1, l, {0, 3}}, {2, l, {5}}, {3, r, {1}}, {4, l, {}}, {-1, l, {}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.p);
        for (int i = 0; i < 6; ++i) HV::af_LayerLevels(Vars(), i) = 100.0f;
        // Built by hand because the amount travels in the float, which Event doesn't fill. Each
        // chosen level drops by it: 100 - 30 = 70.
        AI_tdst_Message m{};
        m.i_Id = 2;
        m.i_Int1 = 245;
        m.i_Int2 = c.p;
        m.f_Float1 = 30.0f;
        Vantor_ProcessEventMessages(hero, &m);
        for (int i = 0; i < 6; ++i) {
            const bool cleaned = std::find(c.cleaned.begin(), c.cleaned.end(), i) != c.cleaned.end();
            EXPECT_FLOAT_EQ(HV::af_LayerLevels(Vars(), i), cleaned ? 70.0f : 100.0f) << "level " << i;
        }
        ExpectEmitted({{Washing, c.at, true, up}});
    }
}

// The probe ahead (262) and the sword on the ground (268) read the surfaces
// of what their rays meet: a solid ball of the test's surface.
TEST_F(HeroEventEffects, theProbeAheadAndTheSwordOnTheGroundEmitByTheSurfaceTheirRaysMeet) {
    const struct {
        const char *what;
        int32_t code;
        bool ball;
        uint16_t id;
    } cases[] = {
        {"the probe ahead meets a surface", 262, true, 0},
        {"the probe ahead meets nothing", 262, false, 0},
        {"the sword strikes a surface", 268, true, 0},
        {"the sword strikes water (53)", 268, true, 53},
        {"the sword strikes nothing", 268, false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The world is rebuilt for each row, since a ball left from an earlier row could be met by
        // this row's ray.
        TearDown();
        SetUp();
        std::vector<Want> want;
        if (c.code == 262) {
            // A ball whose near side lies 0.5 m ahead of the hero at his height.
            if (c.ball) SurfaceBall({0.0f, 1.5f, -1.2f}, kSurface, 0);
            // The 7 is a stale surface. The probe must replace it in either case, with the surface
            // it meets or with -1.
            HV::mi_GroundSurface(Vars()) = 7;
            Event(262);
            EXPECT_EQ(HV::mi_GroundSurface(Vars()), c.ball ? kSurface : -1) << "the probe's surface";
            // The dust appears at the hero, not at the point the ray met.
            if (c.ball) want.push_back({Landing, kHero, true, kSight});
        } else {
            // The sword 2.5 m up along x: its tip (0.5 m along its first axis) 0.3 m above the ball.
            OBJ_tdst_GameObject *sword = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0.0f, 0.0f, 2.5f});
            HV::mo_Sword(Vars()) = AIModel_Ref(sword);
            if (c.ball) SurfaceBall({0.5f, 0.0f, 0.0f}, kSurface, c.id);
            Event(268);
            // The ball's top lies 0.3 below the tip at 2.5, so the ray meets it at 2.2. Water, id
            // 53, gives a splash 0.25 higher at 2.45 in place of the weapon-hit particles, never
            // both.
            const MATH_tdst_Vector hit{0.5f, 0.0f, 2.2f};
            if (c.ball && c.id == 53) want.push_back({WaterSplash, {hit.x, hit.y, hit.z + 0.25f}});
            if (c.ball && c.id != 53) want.push_back({WeaponHit, hit, true, kSight});
        }
        ExpectEmitted(want);
    }
}

TEST_F(HeroEventEffects, theBoneDustRisesFromTheBoneItsParameterNames) {
    OBJ_tdst_GameObject *bone13 = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0.1f, 0.0f, 0.4f});
    OBJ_tdst_GameObject *bone14 = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {-0.1f, 0.0f, 0.6f});
    HV::mo_Bone13(Vars()) = AIModel_Ref(bone13);
    HV::mo_Bone14(Vars()) = AIModel_Ref(bone14);
    // Parameter 0 names bone 13; any other value tried here falls to bone 14, as the row with 2
    // shows.
    const struct {
        int32_t p;
        MATH_tdst_Vector at;
    } cases[] = {{0, {0.1f, 0.0f, 0.4f}}, {1, {-0.1f, 0.0f, 0.6f}}, {2, {-0.1f, 0.0f, 0.6f}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.p);
        Event(269, c.p);
        // The emitter's height parameter is set 0.3 above the bone, 0.7 for bone 13 and 0.9 for
        // bone 14, while the particle itself starts at the bone.
        EXPECT_NEAR(AI_EvalFunc_GFXParticleParamGet_C(emitters[BoneDust], 23), c.at.z + 0.3f, 1e-5f);
        EXPECT_FLOAT_EQ(AI_EvalFunc_GFXParticleParamGet_C(emitters[BoneDust], 1), 0.15f);
        ExpectEmitted({{BoneDust, c.at}});
    }
}

TEST_F(HeroEventEffects, puttingTheSwordAwayEndsTheDrawnStanceByClass) {
    GameTime = 30.0f;
    Frame();
    const float now = AI_EvalFunc_TIMEGet_C();
    OBJ_tdst_GameObject *target = NativeObject({});
    // Entries for move class 1 at postures 0 and 2. Class 3 takes posture 0 on the ground and 2 in
    // the water, which leads to actions 5 and 6.
    HV::mt_MoveActions(Vars(), 1, 0) = 5;
    HV::mt_MoveActions(Vars(), 1, 2) = 6;
    HV::mf_IdleDelay(Vars()) = 4.0f;
    // Only class 3 puts the weapon away. Class 10 keeps it drawn, drops its targets and goes to
    // move class 0 with action 23. Any other class keeps weapon, posture 7 and action 3 as they
    // were.
    const struct {
        const char *what;
        int32_t bhvClass, inWater;
        int32_t drawn, posture, action, moveClass;
        bool targetKept;
    } cases[] = {
        {"class 3 on the ground", 3, 0, 0, 0, 5, 1, true},
        {"class 3 in the water", 3, 1, 0, 2, 6, 1, true},
        {"class 10: the fight left for movement", 10, 0, 1, 0, 23, 0, false},
        {"another class", 5, 0, 1, 7, 3, 1, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        HV::mi_BhvClass(Vars()) = c.bhvClass;
        HV::mb_InWater(Vars()) = c.inWater;
        HV::mb_WeaponDrawn(Vars()) = 1;
        // Posture 7 and the times of -1 below are values the event would not write, so an
        // untouched field can be told from a changed one.
        HV::mi_Posture(Vars()) = 7;
        HV::mi_MoveClass(Vars()) = 1;
        HV::mo_CombatTarget(Vars()) = HV::mo_ActionObject(Vars()) = AIModel_Ref(target);
        HV::mi_IdleStep(Vars()) = HV::mi_IdleRepeat(Vars()) = 3;
        HV::mf_WeaponToggleTime(Vars()) = HV::mf_IdleStartTime(Vars()) = -1.0f;
        AI_EvalFunc_ACTActionSet_C(hero, 3);
        Event(263);
        EXPECT_EQ(HV::mb_WeaponDrawn(Vars()), c.drawn);
        EXPECT_EQ(HV::mi_Posture(Vars()), c.posture);
        EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(hero), c.action) << "the movement table's or the transition's";
        EXPECT_FLOAT_EQ(HV::mf_WeaponToggleTime(Vars()), c.bhvClass == 3 ? now : -1.0f);
        // The idle start is set back by the delay of 4 s, so the wait counts as already over.
        EXPECT_FLOAT_EQ(HV::mf_IdleStartTime(Vars()), c.bhvClass == 3 ? now - 4.0f : -1.0f) << "idle at once";
        EXPECT_EQ(HV::mi_MoveClass(Vars()), c.moveClass);
        EXPECT_EQ(HV::mo_CombatTarget(Vars()), c.targetKept ? AIModel_Ref(target) : 0u);
        EXPECT_EQ(HV::mo_ActionObject(Vars()), c.targetKept ? AIModel_Ref(target) : 0u);
        // The two idle counters are cleared in every row, even where nothing else changes.
        EXPECT_EQ(HV::mi_IdleStep(Vars()), 0);
        EXPECT_EQ(HV::mi_IdleRepeat(Vars()), 0);
    }
}

} // namespace

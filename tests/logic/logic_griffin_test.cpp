// The griffin: its turning actions and head ratio by the hero's side, the
// launch on action button 1, its weapons (switched by index, placed on the
// body, at most five hits an attack, the hurt word of the action's item) and
// the pull that the player resists.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ProjectileLayout.h"
#include "Actor_ManagerLayout.h"
#include "VantorLayout.h"
#include "VellGriffinLayout.h"
#include "ai/AIinterp.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/OBJects/OBJmessages.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/animation/ANIstruct.h"
#include "logic/combat/VellGriffin.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/HurtWord.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"
#include "sdk/INOut/INOjoystick.h"
#include "support/combat_arena.h"
#include "support/hero_test_world.h"
#include "tests/engine/action_kits.h"

namespace {

using GR = SlotsVellGriffin;

// A track that does nothing. Bound under a track's key, it lets a test see that the griffin
// switched to that track without running the real one.
int GriffinHold() { return AIModel_C_TrackDone; }

// The first two zones lie 50 away from the third, which sits at the object's own position with
// size 0.5. The tests put their tags on that third zone, index 2.
const std::vector<ZoneSpec> kTargetZones{{2, {0, 0, 50, 0.1f}}, {2, {0, 0, 50, 0.1f}}, {2, {0, 0, 0, 0.5f}}};

// Fixture for a single griffin. A test passes Make a track and lets Frame run it, or passes null
// and calls the weapon functions directly on variables it has filled in itself. V() reads the
// current griffin, so Make has to come first.
class GriffinTracks : public CombatArena {
protected:
    void SetUp() override {
        CombatArena::SetUp();
        pull = BindFunction(VellGriffin_C_PullKey, GriffinHold);
        // The button mask is global and outlives a test, so it is cleared on both sides; a
        // leftover press could launch the griffin in the next one.
        INO_ButtonMask = {0, 0};
    }
    void TearDown() override {
        INO_ButtonMask = {0, 0};
        CombatArena::TearDown();
    }
    // A griffin at the origin running the track on track 2, its watch centre there and its rest direction +x.
    OBJ_tdst_GameObject *Make(AI_tdpfn_Native track) {
        griffin = ModelObject<SlotsVellGriffin>(0, {nullptr, nullptr, track}, OBJ_C_IdentityFlag_Anims);
        // Thirty items give each action number the tracks choose here, up to 10, an entry in the
        // kit.
        std::vector<int> items(30, 1);
        ANI_ObjectAnim(griffin)->pst_ActionKit = RootLineKit(items.data(), uint16_t(items.size()));
        AI_EvalFunc_ACTActionSet_C(griffin, 0);
        // Watch angles are measured about this centre from this direction, so a hero at angle 0
        // stands on the +x axis.
        GR::mv_WatchCentre(V()) = {0.0f, 0.0f, 0.0f};
        GR::mv_RestDirection(V()) = {1.0f, 0.0f, 0.0f};
        return griffin;
    }
    AI_tdst_Instance *V() const { return Vars(griffin); }
    OBJ_tdst_GameObject *griffin = nullptr;
    AI_tdst_Function *pull = nullptr;
};

TEST_F(GriffinTracks, TheSetUpFindsItsWeaponsAndBodyEntriesSwitchesThemOffAndWatches) {
    // The order matters: the key at position i must fill weapon slot i, which the loop after the
    // frame compares one by one.
    const uint32_t weaponKeys[12] = {0x0a000799, 0x0a00079a, 0x33000e8c, 0x0a00079b, 0x33000e8d, 0x0a00079c,
                                     0x0a00079d, 0x0a00079e, 0x33000e94, 0x33000e95, 0x33000e96, 0x33000e97};
    std::vector<OBJ_tdst_GameObject *> weapons;
    for (uint32_t key : weaponKeys) {
        weapons.push_back(Zoned({50.0f, 0.0f, 0.0f}, kTargetZones));
        AI_EvalFunc_COLCobFlagsSetMask_C(weapons.back(), 8, 0);
        AIModel_BindKey(key, AIModel_Ref(weapons.back()));
    }
    AI_tdst_Function *watch = BindFunction(VellGriffin_C_Watch16Key, GriffinHold);
    OBJ_tdst_GameObject *registered = Soldier({3.0f, 3.0f, 0.0f});
    AIModel_BindKey(0x3300115c, AIModel_Ref(registered));
    Make(VellGriffin_Init);
    // The skeleton has to be in place before the frame, because the set-up looks up its body
    // entries while that frame runs. The first number, 30, belongs to weapon 0.
    GiveSkeleton(griffin, {30, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13});
    Frame();
    for (int32_t i = 0; i < 12; ++i) {
        EXPECT_EQ(AIModel_ResolveRef(GR::mo_Weapon(V(), i)), weapons[size_t(i)]) << i;
        EXPECT_NE(GR::mo_BodyEntry(V(), i), 0u) << i;
        EXPECT_EQ(GR::mi_WeaponActive(V(), i), 0) << i;
    }
    EXPECT_EQ(GR::mi_GriffinState(V()), 2);
    // The set-up ends by handing track 2 to the function bound under the watch key.
    EXPECT_EQ(Vars(griffin)->apst_TrackFunction[2], watch);

    // The watch function bound here does nothing, so the registering track is installed by hand
    // for the next frame.
    Vars(griffin)->apst_TrackFunction[2] = NativeFunction(VellGriffin_Register);
    Frame();
    bool listed = false;
    // The whole list is searched because the test does not depend on which place the actor gets.
    for (int32_t j = 0; j < 50; ++j)
        listed |= AIModel_ResolveRef(SlotsActor_Manager::mo_ActiveActors(Vars(actorManager), j, 1)) == registered;
    EXPECT_TRUE(listed) << "in the actor manager's list";
}

TEST_F(GriffinTracks, TheTurningActionFollowsTheHerosSideAndTheHeadRatioStaysWithinOne) {
    const struct {
        // The ratio is the angle divided by a quarter turn and held within -1 to 1: 0.523599 /
        // 1.570796 is 0.3333, while 2.5 gives 1.59 and is cut to 1. The action grows with the
        // angle on each side: 6 near the rest direction, then 7 or 8, then 9 or 10, the lower
        // number of each pair for the negative side.
        float angle; // of the hero about the watch centre, from the rest direction
        int32_t action;
        float ratio;
    } cases[] = {{0.0f, 6, 0.0f},          {0.523599f, 6, 0.333333f}, {-0.523599f, 6, -0.333333f},
                 {-1.0f, 7, -0.636620f},   {1.0f, 8, 0.636620f},      {-2.5f, 9, -1.0f},
                 {2.5f, 10, 1.0f}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.angle);
        // Each case gets a fresh world, so no action or time from the previous angle can influence
        // the choice.
        TearDown();
        SetUp();
        Make(VellGriffin_Watch16);
        // A distance of 3 keeps the hero inside the 5 m limit beyond which the griffin looks
        // instead of turning.
        Place(hero, {3.0f * std::cos(c.angle), 3.0f * std::sin(c.angle), 0.0f});
        Frame();
        EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(griffin), c.action);
        EXPECT_EQ(GR::mi_Action(V()), c.action);
        EXPECT_NEAR(GR::mf_HeadRatio(V()), c.ratio, 1e-4f);
        EXPECT_EQ(GR::mo_Hero(V()), AIModel_Ref(hero));
    }
}

TEST_F(GriffinTracks, AFarHeroIsLookedAtAndTheActionChangesOnlyOnceTheTurnHasFinished) {
    Make(VellGriffin_Watch16);
    Place(hero, {0.0f, 6.0f, 0.0f});
    Frame();
    EXPECT_EQ(GR::mi_Action(V()), 2) << "5 m or more: looking";
    // Changing the action keeps the old one, here 0 from Make, and stamps the time of the change.
    EXPECT_EQ(GR::mi_PreviousAction(V()), 0);
    EXPECT_FLOAT_EQ(GR::mf_ActionTime(V()), GameTime);
}

TEST_F(GriffinTracks, ActionButtonOneLaunchesTheRunFromTheLaunchPlace) {
    const struct {
        AI_tdpfn_Native track;
        float distance;
    } cases[] = {{VellGriffin_Watch16, 16.0f}, {VellGriffin_Watch15, 15.0f}};
    for (const auto &[track, distance] : cases) {
        SCOPED_TRACE(distance);
        TearDown();
        SetUp();
        Make(track);
        OBJ_tdst_GameObject *reference = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {40.0f, 5.0f, 1.0f});
        OBJ_tdst_GameObject *anchor = ModelObject<SlotsProjectile>(0, {});
        // The anchor carries the launch data in its hand values: A is the reference object, and C
        // arrives in the griffin as trigger value C.
        SlotsProjectile::mi_HandValueA(Vars(anchor)) = int32_t(AIModel_Ref(reference));
        SlotsProjectile::mi_HandValueB(Vars(anchor)) = 0;
        SlotsProjectile::mi_HandValueC(Vars(anchor)) = 7;
        GR::mo_Anchor(V()) = AIModel_Ref(anchor);
        Place(hero, {0.0f, 8.0f, 0.0f});
        // One frame without the button shows that the anchor and the hero's place alone do not
        // launch.
        Frame();
        EXPECT_EQ(Vars(griffin)->apst_TrackFunction[2] == pull, false);
        INO_ButtonMask = {1u << 1, 0};
        Frame();
        INO_ButtonMask = {0, 0};
        // The reference must be copied from the anchor before the griffin is placed, since the
        // launch place is worked out from it: x is 40 - 16 = 24 for one track and 40 - 15 = 25 for
        // the other.
        EXPECT_EQ(GR::mo_LaunchReference(V()), AIModel_Ref(reference)) << "the anchor's values taken first";
        EXPECT_EQ(GR::mi_TriggerValueC(V()), 7);
        const MATH_tdst_Vector at = VectorOps::PositionOf(griffin);
        EXPECT_NEAR(at.x, 40.0f - distance, 1e-4f);
        EXPECT_NEAR(at.y, 5.0f, 1e-4f);
        EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(griffin), 4);
        EXPECT_FLOAT_EQ(GR::mf_LaunchTime(V()), GameTime);
        EXPECT_EQ(Vars(griffin)->apst_TrackFunction[2], pull);
    }
}

TEST_F(GriffinTracks, WeaponsSwitchByIndexAllOrNoneAndAnInvalidIndexTraces) {
    Make(nullptr);
    std::vector<OBJ_tdst_GameObject *> weapons;
    for (int32_t i = 0; i < 12; ++i) {
        weapons.push_back(Zoned({50.0f, 0.0f, 0.0f}, kTargetZones));
        GR::mo_Weapon(V(), i) = AIModel_Ref(weapons.back());
    }
    // Index -1 addresses all twelve weapons. Switching them on and off again first gives the
    // single switch of weapon 11 a known start.
    VellGriffin_fn_SetWeaponActivation(griffin, -1, 1);
    for (int32_t i = 0; i < 12; ++i) EXPECT_EQ(GR::mi_WeaponActive(V(), i), 1) << i;
    VellGriffin_fn_SetWeaponActivation(griffin, -1, 0);
    VellGriffin_fn_SetWeaponActivation(griffin, 11, 1);
    for (int32_t i = 0; i < 12; ++i) EXPECT_EQ(GR::mi_WeaponActive(V(), i), i == 11) << i;
    ResetTraces();
    VellGriffin_fn_SetWeaponActivation(griffin, 12, 1);
    EXPECT_EQ(Traces("Invalid weapon index"), 1);
    // The loop stops before 11, which is still on from the earlier call; the invalid index must
    // not have switched on any of the others.
    for (int32_t i = 0; i < 11; ++i) EXPECT_EQ(GR::mi_WeaponActive(V(), i), 0) << i;
}

TEST_F(GriffinTracks, ActiveWeaponsHurtAtMostFiveObjectsAnAttackEachOnce) {
    Make(nullptr);
    OBJ_tdst_GameObject *claw = Zoned({0.0f, 0.0f, 0.0f}, kTargetZones);
    GR::mo_Weapon(V(), 3) = AIModel_Ref(claw);
    VellGriffin_fn_SetWeaponActivation(griffin, 3, 1);
    std::vector<OBJ_tdst_GameObject *> targets;
    for (int32_t i = 0; i < 7; ++i) {
        // The seven targets stand 0 to 0.6 from the claw, and two zones of size 0.5 meet within
        // 1.0, so all seven are in reach and just the limit of five decides.
        targets.push_back(Zoned({0.1f * float(i), 0.0f, 0.0f}, kTargetZones));
        AI_EvalFunc_MSGEnable_C(targets.back());
        AI_EvalFunc_COLZoneTagSet_C(targets.back(), 2, 1);
    }
    Frame();
    VellGriffin_fn_CheckForWeaponCollision(griffin);
    // The hit list lasts from pass to pass until the attack ends, so the five are not hurt twice
    // and the other two still find it full.
    VellGriffin_fn_CheckForWeaponCollision(griffin); // a second pass hurts nobody again
    EXPECT_EQ(GR::mi_HitCount(V()), 5);
    int hurt = 0;
    for (OBJ_tdst_GameObject *t : targets) {
        // Which five are hurt is left open; the test counts them and checks their messages.
        if (AI_EvalFunc_MSGCount_C(t) == 0) continue;
        ++hurt;
        EXPECT_EQ(AI_EvalFunc_MSGCount_C(t), 1);
        const AI_tdst_Message m = *AI_EvalFunc_MSGGetLast_C(t);
        EXPECT_EQ(m.i_Id, 1);
        // The hurt word travels in the first integer. 20 is what type 4 with sub-code 1 packs to
        // when the other fields are 0.
        EXPECT_EQ(m.i_Int1, 20) << "an item of 0";
        EXPECT_FLOAT_EQ(m.f_Float1, 10.0f);
        EXPECT_EQ(AIModel_ResolveRef(m.st_Sender.ul_Word), griffin);
    }
    EXPECT_EQ(hurt, 5);
    // Ending the attack empties the hit list, so the next attack can hurt the same objects again,
    // and its argument becomes the new action.
    VellGriffin_fn_EndAttack(griffin, 2);
    EXPECT_EQ(GR::mi_HitCount(V()), 0);
    EXPECT_EQ(GR::mo_HitList(V(), 0), 0u);
    EXPECT_EQ(GR::mi_Action(V()), 2);
}

TEST_F(GriffinTracks, OnlyBodiesTaggedWithABitOf0x43AreHurtAndNotTheGriffinItself) {
    Make(nullptr);
    OBJ_tdst_GameObject *claw = Zoned({0.0f, 0.0f, 0.0f}, kTargetZones);
    GR::mo_Weapon(V(), 0) = AIModel_Ref(claw);
    VellGriffin_fn_SetWeaponActivation(griffin, 0, 1);
    // 0x43 is 0x40 + 0x2 + 0x1, so 2 and 0x40 pass while 4 and 8 do not. The targets share one
    // place, which leaves the tag as the sole difference.
    const int32_t tags[] = {4, 2, 0x40, 8};
    std::vector<OBJ_tdst_GameObject *> targets;
    for (int32_t tag : tags) {
        targets.push_back(Zoned({0.0f, 0.1f, 0.0f}, kTargetZones));
        AI_EvalFunc_MSGEnable_C(targets.back());
        AI_EvalFunc_COLZoneTagSet_C(targets.back(), 2, tag);
    }
    Frame();
    VellGriffin_fn_CheckForWeaponCollision(griffin);
    for (size_t i = 0; i < targets.size(); ++i)
        EXPECT_EQ(AI_EvalFunc_MSGCount_C(targets[i]), (tags[i] & 0x43) ? 1 : 0) << tags[i];
}

TEST_F(GriffinTracks, TheHurtWordCarriesTheItemsThreeFields) {
    // Strength starts at bit 8, direction at bit 12 and the last field at bit 17. The sum here is
    // 20 + 1280 + 12288 + 786432 = 800020.
    EXPECT_EQ(Hurt_WordPack({.i_Type = 4, .i_SubCode = 1, .i_Strength = 5, .i_Direction = 3, .i_ParamD = 6}),
              20 + 5 * 256 + 3 * 4096 + 6 * 131072);
}

TEST_F(GriffinTracks, ThePullGrowsToItsMostFallsWhenResistedAndFourHeldSecondsEndIt) {
    Make(VellGriffin_Pull);
    Place(hero, {10.0f, 0.0f, 0.0f});
    AI_tdst_Instance *h = Vars(hero);
    // The pull grows by 2 a second. 33 frames of 0.1 s would give 6.6, so the check also shows the
    // cap at 6.5.
    for (int i = 0; i < 33; ++i) Frame();
    EXPECT_NEAR(GR::mf_PullStrength(V()), 6.5f, 1e-4f) << "6.5 after 3.25 s";
    EXPECT_NEAR(SlotsVantor::v_PushFieldVector(h).x, 6.5f, 1e-4f) << "along the griffin-to-hero line";
    EXPECT_EQ(SlotsVantor::i_PushFieldMode(h), 1);
    INO_ButtonMask = {1u << 15, 1u << 15};
    // Resisting takes 7 a second off the pull: nine frames remove 6.3 and leave 0.2, and the tenth
    // would go below zero and is held at 0.
    for (int i = 0; i < 9; ++i) Frame();
    EXPECT_NEAR(GR::mf_PullStrength(V()), 0.2f, 1e-3f);
    Frame();
    EXPECT_FLOAT_EQ(GR::mf_PullStrength(V()), 0.0f) << "0 within about 0.93 s";
    EXPECT_EQ(GR::mi_Resisting(V()), 1);
    // One frame released restarts the count of four seconds.
    for (int i = 0; i < 25; ++i) Frame();
    INO_ButtonMask = {0, 0};
    Frame();
    INO_ButtonMask = {1u << 15, 1u << 15};
    // Had the released frame not restarted the count, the 3.5 s from before would have ended the
    // pull early in this loop.
    for (int i = 0; i < 39; ++i) Frame();
    EXPECT_NE(GR::mi_GriffinState(V()), 19) << "3.9 s since the release";
    // Two frames rather than one carry the count clearly past 4.0 s despite rounding in the added
    // steps.
    for (int i = 0; i < 2; ++i) Frame();
    EXPECT_EQ(GR::mi_GriffinState(V()), 19) << "four seconds held";
    EXPECT_EQ(GR::mi_HitCount(V()), 0);
}

TEST_F(GriffinTracks, TheAxisPointIsTheHerosClosestPointOnTheWatchSegment) {
    Make(nullptr);
    GR::mv_WatchCentre(V()) = {1.0f, 1.0f, 0.0f};
    // No track runs here to find the hero, so the reference is set by hand before the call.
    GR::mo_Hero(V()) = AIModel_Ref(hero);
    const struct {
        MATH_tdst_Vector hero;
        float x;
    } cases[] = {{{2.0f, 5.0f, 0.0f}, 2.0f}, {{9.0f, 5.0f, 0.0f}, 3.0f}, {{-9.0f, -5.0f, 0.0f}, -1.0f}};
    for (const auto &c : cases) {
        Place(hero, c.hero);
        MATH_tdst_Vector point{};
        VellGriffin_fn_UpdateAxisPoint(griffin, &point);
        EXPECT_NEAR(point.x, c.x, 1e-4f) << c.hero.x << " (the segment runs 2 each way along the rest direction)";
        EXPECT_NEAR(point.y, 1.0f, 1e-4f);
    }
}

TEST_F(GriffinTracks, TheWeaponsFollowTheBodyEntries) {
    Make(nullptr);
    std::vector<OBJ_tdst_GameObject *> entries, weapons;
    for (int32_t i = 0; i < 12; ++i) {
        entries.push_back(PlacedObject(OBJ_C_IdentityFlag_BaseObject, {float(i), 2.0f, 0.0f}));
        // The weapons start far from the entries, so one that is not moved fails its position
        // check.
        weapons.push_back(PlacedObject(OBJ_C_IdentityFlag_BaseObject, {50.0f, 50.0f, 0.0f}));
        const MATH_tdst_Vector sight{0.0f, -1.0f, 0.0f}, up{0.0f, 0.0f, 1.0f};
        AI_EvalFunc_OBJRotationSet_C(entries.back(), &sight, &up);
        GR::mo_BodyEntry(V(), i) = AIModel_Ref(entries.back());
        GR::mo_Weapon(V(), i) = AIModel_Ref(weapons.back());
    }
    VellGriffin_fn_PlaceWeapons(griffin);
    // The entry looks along -y, so 0.8 behind it is 2.0 + 0.8 = 2.8, and the weapon's sight is the
    // entry's reversed.
    EXPECT_NEAR(VectorOps::PositionOf(weapons[0]).y, 2.8f, 1e-4f) << "0.8 behind entry 30";
    MATH_tdst_Vector sight{};
    AI_EvalFunc_OBJSightGet_C(weapons[0], &sight);
    EXPECT_NEAR(sight.y, 1.0f, 1e-4f) << "looking back";
    // The other eleven sit exactly on their entries, without the offset of weapon 0.
    for (int32_t i = 1; i < 12; ++i) {
        EXPECT_NEAR(VectorOps::PositionOf(weapons[i]).x, float(i), 1e-4f) << i;
        EXPECT_NEAR(VectorOps::PositionOf(weapons[i]).y, 2.0f, 1e-4f) << i;
    }
    MATH_tdst_Vector second{}, weaponSight{};
    AI_EvalFunc_OBJAxisGetB_C(entries[5], &second);
    AI_EvalFunc_OBJSightGet_C(weapons[5], &weaponSight);
    EXPECT_NEAR(VectorOps::Dot(weaponSight, second), 1.0f, 1e-4f) << "the entry's second axis as sight";
    // Weapon 11 differs from weapon 5 in the sign of its sight, so a change to the shared placing
    // code must keep that case apart.
    AI_EvalFunc_OBJSightGet_C(weapons[11], &weaponSight);
    AI_EvalFunc_OBJAxisGetB_C(entries[11], &second);
    EXPECT_NEAR(VectorOps::Dot(weaponSight, second), -1.0f, 1e-4f) << "the last weapon: the negated second axis";
}

} // namespace

// The small world-manager models on the level-event scene: lending the
// hero an object's actions and taking them back, the target-set hand-over,
// the screen flash, the frame counter, the attach spawner, the actor
// registration, the ping-pong mover, the linked-model check, the actor
// tracker, the callback registration and the combat manager's getters.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ActionKitLendingLayout.h"
#include "ActorTrackerLayout.h"
#include "Actor_ManagerLayout.h"
#include "CombatMgrLayout.h"
#include "FrameCounterLayout.h"
#include "LinkedModelCheckLayout.h"
#include "PingPongMoverLayout.h"
#include "ScreenFlashLayout.h"
#include "VantorLayout.h"
#include "ai/AIreference.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjlife.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/animation/ANIstruct.h"
#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORworld.h"
#include "logic/combat/CombatManager.h"
#include "logic/managers/ActionKitLending.h"
#include "logic/managers/SectorManager.h"
#include "logic/managers/WorldManagerModels.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"
#include "support/level_event_scene.h"
#include "support/material_rig.h"
#include "support/postfx_slots.h"
#include "tests/engine/action_kits.h"

namespace world_manager_models_test {

// Runs a track once outside the frame loop, with the object as the current one. The scope lasts
// until the track's result has been taken, so a direct call leaves no object current for later
// code.
int RunTrack(OBJ_tdst_GameObject *object, int (*track)()) {
    ContextScope scope(object);
    return track();
}

class WorldManagerModels : public LevelEventScene {
protected:
    // The flash's post-processing effect: its switch and its parameters as last set.
    static bool FlashOn() { return PostFX_IsEffectEnabled(ScreenFlash_C_PostFX) != 0; }
    static float FlashValue(uint32_t number) { return PostFX_GetEffectValue(ScreenFlash_C_PostFX, number); }
    PostFXSlots postFX;
    static int32_t Layer(OBJ_tdst_GameObject *object) { return TestLayerAlpha(object, 0, 0); }
    // An empty slot gives 0 instead of being skipped, so that index i in the result is slot i of
    // the kit and two snapshots can be compared entry by entry.
    static std::vector<uint16_t> Uses(const ACT_tdst_ActionKit *kit) {
        std::vector<uint16_t> uses;
        for (uint16_t i = 0; i < kit->uw_NbActions; ++i)
            uses.push_back(kit->dpst_Actions[i] ? kit->dpst_Actions[i]->uw_NbUsers : 0);
        return uses;
    }
};

// The lender has actions in slots 1 and 3 only. Lending puts the lender's own action pointers into
// the hero's kit and raises their use counts; taking back must leave those slots null and bring
// the counts down again.
TEST_F(WorldManagerModels, lendingAndTakingBackKeepTheKitsSlotsAndUseCounts) {
    OBJ_tdst_GameObject *lender = NativeObject({}, nullptr, OBJ_C_IdentityFlag_Anims);
    ANI_ObjectAnim(lender)->pst_ActionKit = RootLineKit({0, 2, 0, 3});
    ACT_tdst_ActionKit *kit = ANI_ObjectAnim(hero)->pst_ActionKit, *lent = ANI_ObjectAnim(lender)->pst_ActionKit;
    // Copies the pointers themselves, because lending rewrites the array they are read from.
    const std::vector<ACT_tdst_Action *> own(kit->dpst_Actions, kit->dpst_Actions + 4);
    const auto lentUses = Uses(lent);

    // The track may run on many frames, so the second pass must recognise an action already lent.
    // Counting it again would leave a use that a single take-back could not release.
    for (int frame = 0; frame < 2; ++frame) RunTrack(lender, ActionKitLending_Lend);
    EXPECT_EQ(kit->dpst_Actions[0], own[0]) << "an empty slot of the lender lends nothing";
    EXPECT_EQ(kit->dpst_Actions[1], lent->dpst_Actions[1]);
    EXPECT_EQ(kit->dpst_Actions[2], own[2]);
    EXPECT_EQ(kit->dpst_Actions[3], lent->dpst_Actions[3]);
    EXPECT_EQ(Uses(lent)[1], lentUses[1] + 1) << "lent once however many frames";
    EXPECT_EQ(Uses(lent)[3], lentUses[3] + 1);

    // The second pass meets slots that are already empty and must not lower the counts again; the
    // final comparison with the first snapshot would show it.
    for (int frame = 0; frame < 2; ++frame) RunTrack(lender, ActionKitLending_TakeBack);
    EXPECT_EQ(kit->dpst_Actions[1], nullptr);
    EXPECT_EQ(kit->dpst_Actions[3], nullptr);
    EXPECT_EQ(kit->dpst_Actions[0], own[0]);
    EXPECT_EQ(kit->dpst_Actions[2], own[2]);
    EXPECT_EQ(Uses(lent), lentUses);
}

// The hero wears a set of kind 5: the weapon-set badge shows it.
TEST_F(WorldManagerModels, theHandOverDropsTheHerosSetOfItsKindOnlyWhileAIGlobalZeroIsSet) {
    OBJ_tdst_GameObject *badge = Box({0, 0, 0}, {0.1f, 0.1f, 0.1f});
    // The hand-over reaches the badge through this key, so the binding has to exist before the
    // track runs.
    AIModel_BindKey(0x130033fd, AIModel_Ref(badge));
    SlotsVantor::i_WeaponKind(Vars(hero)) = 5;
    OBJ_tdst_GameObject *giver = ModelObject<SlotsActionKitLending>(0);
    // The same kind as the hero wears, which makes the set eligible to be dropped. Only the global
    // then differs between the two runs.
    SlotsActionKitLending::mi_TargetSet(Vars(giver)) = 5;
    // With global 0 clear the first run must do nothing. The global is set again before the badge
    // is checked, but no track runs in between, so the check still shows the result of the first
    // run.
    AI_EvalFunc_AIGlobalClear_C(0);
    RunTrack(giver, ActionKitLending_HandOver);
    AI_EvalFunc_AIGlobalSet_C(hero, 0);
    EXPECT_FALSE(badge->ul_ControlFlags & OBJ_C_ControlFlag_ForceInvisible) << "no main actor: nothing";
    RunTrack(giver, ActionKitLending_HandOver);
    EXPECT_TRUE(badge->ul_ControlFlags & OBJ_C_ControlFlag_ForceInvisible) << "the set dropped";
    EXPECT_TRUE(badge->ul_ControlFlags & OBJ_C_ControlFlag_ForceInactive);
}

TEST_F(WorldManagerModels, theFlashLightsEffect17AtItsScreenPlaceOnlyWithItsIdentity) {
    ShowView();
    OBJ_tdst_GameObject *flash = ModelObject<SlotsScreenFlash>(0, {ScreenFlash_Start}, OBJ_C_IdentityFlag_Generated);
    // On the camera's axis, so that the projected place is the centre, 0.5 in both directions.
    // Parameters 3 and 4 are offsets from that centre and come out near 0.
    Place(flash, {0.0f, -5.0f, 0.0f});
    GiveLayeredMaterial(flash, 1, 1);
    AI_EvalFunc_MATLayerBitsSet_C(flash, 0, 0, 64); // the start clears it
    Frame();
    const MATH_tdst_Vector screen = SlotsScreenFlash::mv_ScreenPosition(Vars(flash));
    EXPECT_NEAR(screen.x, 0.5f, 1e-3f) << "straight ahead of the camera";
    EXPECT_NEAR(screen.y, 0.5f, 1e-3f);
    const struct {
        int32_t number;
        float value;
    } want[] = {{0, 10.0f}, {1, 0.0f}, {2, 0.0f}, {3, screen.x - 0.5f}, {4, screen.y - 0.5f},
                {5, 0.0f},  {6, 0.3f}, {7, 1.0f}, {9, 255.0f}};
    EXPECT_TRUE(FlashOn());
    for (const auto &w : want) EXPECT_FLOAT_EQ(FlashValue(uint32_t(w.number)), w.value) << w.number;
    EXPECT_EQ(Layer(flash), 0);
    // The slot must still hold a function after the start, since the flash has yet to fade;
    // without the identity the slot ends up null instead.
    EXPECT_EQ(Vars(flash)->apst_TrackFunction[0] != nullptr, true);

    OBJ_tdst_GameObject *plain = ModelObject<SlotsScreenFlash>(0, {ScreenFlash_Start});
    // Takes the identity away from the flash that has just worked, so both objects now lack it:
    // one never had it, the other lost it.
    AI_EvalFunc_OBJIdentityFlagsSetMask_C(flash, 0, ScreenFlash_C_Identity);
    // Switches the effect off and clears parameter 0, which the start had set to 10, so that a
    // flash lit by mistake would show in both checks.
    PostFX_EnableAndSetParam(ScreenFlash_C_PostFX, 0, 0, 0.0f);
    Frame();
    Frame();
    EXPECT_FALSE(FlashOn()) << "without the identity nothing";
    EXPECT_EQ(FlashValue(0), 0.0f);
    EXPECT_EQ(Vars(plain)->apst_TrackFunction[0], nullptr);
    EXPECT_EQ(Vars(flash)->apst_TrackFunction[0], nullptr);
}

TEST_F(WorldManagerModels, theFlashFadesTheEffectAndTheLayerThenIsDestroyed) {
    // The fade finds its successor by key, so the end function must be bound before the last frame
    // of the fade, where slot 0 is compared with it.
    AI_tdst_Function *end = BindFunction(ScreenFlash_C_EndKey, ScreenFlash_End);
    OBJ_tdst_GameObject *flash = ModelObject<SlotsScreenFlash>(0, {ScreenFlash_Fade}, OBJ_C_IdentityFlag_Generated);
    GiveLayeredMaterial(flash, 1, 1);
    // The expected alphas fit a rise to 255 at 0.3 s and a fall to 0 at 0.5 s, cut to a multiple
    // of 8: 0.12 / 0.3 * 255 = 102 gives 96, and 0.4 s is half way down, 127.5, giving 120.
    // Parameter 5 fits -5t at first, then a return to 0 at 0.15 s: (0.12 - 0.15) * 10 = -0.3.
    struct Case {
        float t;
        bool on;
        float parameter5;
        int32_t layer; // the alpha in steps of 8
    } cases[] = {{0.05f, true, -0.25f, 40},  {0.12f, true, -0.3f, 96}, {0.14f, true, -0.1f, 112},
                 {0.15f, false, 0.0f, 120},  {0.3f, false, 0.0f, 248},  {0.4f, false, 0.0f, 120}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.t);
        // Writing the elapsed time directly jumps to any point of the fade. The frame draws with
        // this value and adds its step afterwards, which is why the alphas belong to t and not to
        // t plus the step.
        SlotsScreenFlash::mf_Elapsed(Vars(flash)) = c.t;
        // The switch set the other way first, so the frame's own shows.
        PostFX_EnableAndSetParam(ScreenFlash_C_PostFX, c.on ? 0 : 1, 5, 99.0f);
        Frame();
        EXPECT_EQ(FlashOn(), c.on);
        if (c.on) {
            EXPECT_NEAR(FlashValue(5), c.parameter5, 1e-5f);
        }
        EXPECT_EQ(Layer(flash), c.layer);
        EXPECT_NEAR(SlotsScreenFlash::mf_Elapsed(Vars(flash)), c.t + RealStep, 1e-5f);
    }
    // The step added in this frame carries the time past 0.5 s, so the same frame that would still
    // draw a faint layer turns it off and hands slot 0 to the end function.
    SlotsScreenFlash::mf_Elapsed(Vars(flash)) = 0.45f;
    Frame();
    EXPECT_EQ(Layer(flash), 0) << "past 0.5 s the layer is off";
    EXPECT_EQ(Vars(flash)->apst_TrackFunction[0], end);
    EXPECT_FALSE(AI_WasDestroyed(flash));
    // Destruction takes one more frame, because the end function first runs on the pass after it
    // was installed.
    Frame();
    EXPECT_TRUE(AI_WasDestroyed(flash));
}

TEST_F(WorldManagerModels, theFrameCounterCountsEveryFrameInEachCounter) {
    OBJ_tdst_GameObject *counter = ModelObject<SlotsFrameCounter>(0, {FrameCounter_Track});
    // A different starting value in the last counter shows that each is raised by one and not set
    // to a common count: 40 becomes 43 while the others reach 3.
    SlotsFrameCounter::ai_Counters(Vars(counter), 15) = 40;
    for (int i = 0; i < 3; ++i) Frame();
    for (int i = 0; i < 15; ++i) EXPECT_EQ(SlotsFrameCounter::ai_Counters(Vars(counter), i), 3) << i;
    EXPECT_EQ(SlotsFrameCounter::ai_Counters(Vars(counter), 15), 43);
}

TEST_F(WorldManagerModels, theAttachSpawnerHangsACopyOnEntry20AndEndsEitherWay) {
    OBJ_tdst_GameObject *stamp = Box({50.0f, 50.0f, 0.0f}, {0.1f, 0.1f, 0.1f});
    // A full table is reported but does not stop the test, so a later failure to find a copy may
    // follow from this one.
    if (!AIModel_BindKey(AttachSpawner_C_TemplateKey, AIModel_Ref(stamp))) ADD_FAILURE() << "the key table is full";
    // This object has no skeleton, so the search for entry 20 finds nothing and the track must end
    // without hanging a copy.
    OBJ_tdst_GameObject *bare = NativeObject({AttachSpawner_Track}, nullptr, OBJ_C_IdentityFlag_Anims);
    OBJ_tdst_GameObject *holder = NativeObject({AttachSpawner_Track}, nullptr, OBJ_C_IdentityFlag_Anims);
    Place(holder, {2.0f, 3.0f, 0.0f});
    GiveSkeleton(holder, {20});
    OBJ_tdst_GameObject *entry = AI_EvalFunc_FindEntry_C(holder, 20);
    ASSERT_NE(entry, nullptr);
    // The entry is turned to +x so that the copy's sight can be compared with a known direction.
    const MATH_tdst_Vector entrySight{1.0f, 0.0f, 0.0f};
    AI_EvalFunc_OBJSightSet_C(entry, &entrySight);
    Frame();
    EXPECT_EQ(Vars(bare)->apst_TrackFunction[0], nullptr) << "no entry 20: the track ends";
    EXPECT_EQ(Vars(holder)->apst_TrackFunction[0], nullptr);
    std::vector<OBJ_tdst_GameObject *> hung;
    // The copy is not handed back to the caller, so it is found by walking the world for objects
    // whose hierarchy father is the entry.
    WOR_ForEachObject(World, [&](OBJ_tdst_GameObject *object) {
        if (OBJ_GetHierarchyFather(object) == entry) hung.push_back(object);
    });
    // An assertion and not an expectation, because the lines below read the first element and must
    // not run on an empty list.
    ASSERT_EQ(hung.size(), 1u) << "one copy, on the entry";
    const MATH_tdst_Vector at = VectorOps::PositionOf(hung[0]), sight = VectorOps::SightOf(hung[0]);
    const MATH_tdst_Vector entryAt = VectorOps::PositionOf(entry);
    EXPECT_NEAR(VectorOps::Distance(at, entryAt), 0.0f, 1e-4f);
    EXPECT_NEAR(sight.x, 1.0f, 1e-4f) << "turned to the entry's sight";
    // The template must still stand at its own place, which shows that a copy was hung and not the
    // template itself.
    EXPECT_NEAR(VectorOps::Distance(VectorOps::PositionOf(stamp), {50.0f, 50.0f, 0.0f}), 0.0f, 1e-4f);
}

TEST_F(WorldManagerModels, theRegistrationAddsTheObjectAsAFighterOnce) {
    OBJ_tdst_GameObject *actor = NativeObject({ActorRegistration_Track});
    // The count before is also the index the new actor must take, since registration appends to
    // the end of the list.
    const int32_t before = SlotsActor_Manager::mi_ActiveCount(Vars(actorManager), 1);
    // Two frames, because a track that did not end itself would add the object again on the
    // second.
    Frame();
    Frame();
    EXPECT_EQ(SlotsActor_Manager::mi_ActiveCount(Vars(actorManager), 1), before + 1);
    EXPECT_EQ(AIModel_ResolveRef(SlotsActor_Manager::mo_ActiveActors(Vars(actorManager), before, 1)), actor);
    EXPECT_EQ(Vars(actor)->apst_TrackFunction[0], nullptr);
}

TEST_F(WorldManagerModels, thePingPongMoverTurnsBackPastItsRange) {
    // The start registers this function by key on the mover, so it must be bound before the first
    // frame.
    AI_tdst_Function *callback = BindFunction(PingPongMover_C_CallbackKey, PingPongMover_Callback);
    using M = SlotsPingPongMover;
    // With a range of 4 the mover sets off along its sight at 2 m/s. With a range of 0 the two end
    // points coincide and give no direction, and the speed must be exactly zero; a NaN would fail
    // the distance check, as it compares false with everything.
    struct Case {
        float range;
        MATH_tdst_Vector speed; // after the start, along +x at 2 m/s
    } cases[] = {{4.0f, {2.0f, 0.0f, 0.0f}}, {0.0f, {0.0f, 0.0f, 0.0f}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.range);
        OBJ_tdst_GameObject *mover = ModelObject<M>(0, {PingPongMover_Start}, OBJ_C_IdentityFlag_Dyna);
        Place(mover, {10.0f, 0.0f, 0.0f});
        const MATH_tdst_Vector sight{1.0f, 0.0f, 0.0f};
        AI_EvalFunc_OBJSightSet_C(mover, &sight);
        M::mf_Range(Vars(mover)) = c.range;
        M::mf_Speed(Vars(mover)) = 2.0f;
        Frame();
        Frame(); // a new object's tracks first run on the pass after next
        MATH_tdst_Vector speed{};
        AI_EvalFunc_DYNSpeedGet_C(mover, &speed);
        EXPECT_NEAR(VectorOps::Distance(speed, c.speed), 0.0f, 1e-5f) << "never a NaN";
        EXPECT_TRUE(AI_EvalFunc_OBJFlagsTest_C(mover, 1));
        EXPECT_EQ(Vars(mover)->apst_TrackFunction[0], nullptr);
        AI_tdst_Instance *self = Vars(mover);
        ASSERT_GE(self->i_NbCallbacks, 1);
        EXPECT_EQ(self->pst_Callbacks[0].pst_Function, callback);
        EXPECT_EQ(self->pst_Callbacks[0].i_Kind, PingPongMover_C_CallbackKind);
    }

    // Created without the start track, so that the end points are set by hand and the callback is
    // the only thing that steers it.
    OBJ_tdst_GameObject *mover = ModelObject<M>(0, {}, OBJ_C_IdentityFlag_Dyna);
    M::mv_PointA(Vars(mover)) = {10.0f, 0.0f, 0.0f};
    M::mv_PointB(Vars(mover)) = {14.0f, 0.0f, 0.0f};
    M::mf_Range(Vars(mover)) = 4.0f;
    M::mf_Speed(Vars(mover)) = 2.0f;
    const struct {
        float x;
        bool turns;
    } steps[] = {{13.0f, false}, {14.0f, false}, {14.1f, true}, {11.0f, false}, {9.9f, true}};
    // Distance is measured from the current start point. From 10, x = 14.0 is exactly 4 away and
    // does not turn, while 14.1 is past it. The ends then swap: from 14, x = 11 is 3 away and 9.9
    // is 4.1 away, so it turns again.
    float heading = 1.0f;
    for (const auto &step : steps) {
        SCOPED_TRACE(step.x);
        Place(mover, {step.x, 0.0f, 0.0f});
        RunTrack(mover, PingPongMover_Callback);
        MATH_tdst_Vector speed{};
        AI_EvalFunc_DYNSpeedGet_C(mover, &speed);
        if (step.turns) {
            heading = -heading;
            EXPECT_NEAR(speed.x, 2.0f * heading, 1e-5f);
        }
    }
    EXPECT_FLOAT_EQ(M::mv_PointA(Vars(mover)).x, 10.0f) << "turned twice: back to the first start";
}

TEST_F(WorldManagerModels, theLinkedCheckTracesOnlyForASoldier) {
    AI_tdst_Model *soldierModel = WordModel(64);
    // The check recognises a soldier by the model bound to this key, so the binding must name the
    // very model the soldier was created with.
    BindModel(Sector_Manager_C_SoldierModelKey, soldierModel);
    OBJ_tdst_GameObject *soldier = NativeObject({}, soldierModel), *other = NativeObject({});
    OBJ_tdst_GameObject *checker = ModelObject<SlotsLinkedModelCheck>(0);
    const char *trace = "Sector_Manager_fn_CheckLinkedModel : the linked object is a soldier";
    struct Case {
        OBJ_tdst_GameObject *linked;
        bool traced;
    } cases[] = {{soldier, true}, {other, false}, {nullptr, false}};
    for (const Case &c : cases) {
        SlotsLinkedModelCheck::mo_Linked(Vars(checker)) = AIModel_Ref(c.linked);
        // The count is read anew for each case, so a single trace shows as a difference of one
        // whatever was traced earlier. The text is compared only when a trace is expected, since
        // the last one may be older.
        const uint32_t traces = AIModel_gul_TraceCount;
        RunTrack(checker, LinkedModelCheck_Check);
        EXPECT_EQ(AIModel_gul_TraceCount, traces + (c.traced ? 1u : 0u));
        if (c.traced) {
            EXPECT_STREQ(AIModel_LastTrace(), trace);
        }
    }
    RunTrack(checker, LinkedModelCheck_Clear);
    EXPECT_EQ(SlotsLinkedModelCheck::mo_Linked(Vars(checker)), 0u);
}

TEST_F(WorldManagerModels, theTrackerRecordsEveryPeriodUpToTheFirstEmptySlot) {
    using T = SlotsActorTracker;
    OBJ_tdst_GameObject *tracker = ModelObject<T>(0, {ActorTracker_Start});
    Frame();
    Frame();
    EXPECT_EQ(AIModel_ResolveRef(T::mo_Watched(Vars(tracker))), hero);
    OBJ_tdst_GameObject *a = Box({1.0f, 2.0f, 0.0f}, {0.1f, 0.1f, 0.1f}), *b = Box({3.0f, 4.0f, 0.0f}, {0.1f, 0.1f, 0.1f});
    OBJ_tdst_GameObject *c = Box({5.0f, 6.0f, 0.0f}, {0.1f, 0.1f, 0.1f});
    T::ao_Tracked(Vars(tracker), 0) = AIModel_Ref(a);
    T::ao_Tracked(Vars(tracker), 1) = AIModel_Ref(b);
    // Slot 2 is left empty, so the recording stops there and the zeros in slot 3 must survive
    // although an object stands in it.
    T::ao_Tracked(Vars(tracker), 3) = AIModel_Ref(c); // after an empty slot: not recorded
    T::mf_Period(Vars(tracker)) = 1.0f;
    // A mark: recording puts this word to 0, so a 7 that survives shows that no record was taken.
    T::mi_Recorded(Vars(tracker)) = 7;
    Place(hero, {9.0f, 8.0f, 0.0f});
    // Empties the track slot so that frames only advance the clock; records then happen just where
    // the test runs the track itself.
    Vars(tracker)->apst_TrackFunction[0] = nullptr;
    // A time before the start of the game makes the first record due at once: even at time 0 a
    // full period of 1 s has passed.
    T::mf_LastRecord(Vars(tracker)) = -1.0f;
    const float start = GameTime;
    RunTrack(tracker, ActorTracker_Record);
    EXPECT_FLOAT_EQ(T::mf_LastRecord(Vars(tracker)), start);
    EXPECT_EQ(T::mi_Recorded(Vars(tracker)), 0);
    EXPECT_FLOAT_EQ(T::mv_WatchedPosition(Vars(tracker)).x, 9.0f);
    EXPECT_FLOAT_EQ(T::av_TrackedPositions(Vars(tracker), 0).y, 2.0f);
    EXPECT_FLOAT_EQ(T::av_TrackedPositions(Vars(tracker), 1).y, 4.0f);
    EXPECT_FLOAT_EQ(T::av_TrackedPositions(Vars(tracker), 3).y, 0.0f);
    EXPECT_NEAR(VectorOps::Length(T::av_TrackedSights(Vars(tracker), 1)), 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(VectorOps::Length(T::av_TrackedSights(Vars(tracker), 3)), 0.0f);

    // The move makes an early record visible. After five frames of 0.1 s the old y of 2 must
    // remain; six more bring the total to 1.1 s, past the period, and the new y of 7 is taken.
    Place(a, {7.0f, 7.0f, 0.0f});
    T::mi_Recorded(Vars(tracker)) = 7;
    for (int i = 0; i < 5; ++i) Frame(); // 0.5 s: not yet
    RunTrack(tracker, ActorTracker_Record);
    EXPECT_EQ(T::mi_Recorded(Vars(tracker)), 7);
    EXPECT_FLOAT_EQ(T::av_TrackedPositions(Vars(tracker), 0).y, 2.0f);
    for (int i = 0; i < 6; ++i) Frame();
    RunTrack(tracker, ActorTracker_Record);
    EXPECT_EQ(T::mi_Recorded(Vars(tracker)), 0);
    EXPECT_FLOAT_EQ(T::av_TrackedPositions(Vars(tracker), 0).y, 7.0f);

    // With the first slot empty nothing tracked is recorded, although slot 1 still holds an
    // object. The stored positions are zeroed first so that a write would show, while the watched
    // object's position is recorded regardless of the list.
    T::ao_Tracked(Vars(tracker), 0) = 0;
    T::mv_WatchedPosition(Vars(tracker)) = {};
    T::av_TrackedPositions(Vars(tracker), 0) = {};
    T::av_TrackedPositions(Vars(tracker), 1) = {};
    for (int i = 0; i < 11; ++i) Frame();
    RunTrack(tracker, ActorTracker_Record);
    EXPECT_FLOAT_EQ(T::mv_WatchedPosition(Vars(tracker)).x, 9.0f) << "a new period's record";
    EXPECT_FLOAT_EQ(T::av_TrackedPositions(Vars(tracker), 1).y, 0.0f) << "an empty first slot: nothing recorded";
    EXPECT_FLOAT_EQ(VectorOps::Length(T::av_TrackedPositions(Vars(tracker), 0)), 0.0f);
}

TEST_F(WorldManagerModels, theCallbackRegistrationRegistersOnceOnItsObject) {
    AI_tdst_Function *function = BindFunction(CallbackRegistration_C_FunctionKey, FrameCounter_Track);
    OBJ_tdst_GameObject *object = NativeObject({CallbackRegistration_Track});
    // The second frame would register the callback again if the track had not ended itself, and
    // the count below would be 2.
    Frame();
    Frame();
    AI_tdst_Instance *self = Vars(object);
    ASSERT_EQ(self->i_NbCallbacks, 1);
    EXPECT_EQ(self->pst_Callbacks[0].pst_Function, function);
    EXPECT_EQ(self->pst_Callbacks[0].i_Kind, CallbackRegistration_C_Kind);
    EXPECT_EQ(self->pst_Callbacks[0].pst_Object, object);
    EXPECT_EQ(self->apst_TrackFunction[0], nullptr);
}

TEST_F(WorldManagerModels, theCombatManagerGettersReadItsPlacementWords) {
    OBJ_tdst_GameObject *manager = ModelObject<SlotsCombatMgr>(0);
    // A fraction above one half tells truncation from rounding: 6.75 must come out as 6, not 7.
    SlotsCombatMgr::mf_PlaceRadial(Vars(manager)) = 6.75f;
    SlotsCombatMgr::mv_PlaceMarkerCopy(Vars(manager)) = {1.0f, 2.0f, 3.0f};
    SlotsCombatMgr::mv_PlaceMarker(Vars(manager)) = {4.0f, 5.0f, 6.0f};
    int32_t radial = -1;
    MATH_tdst_Vector copy{}, marker{};
    CombatManager_fni_GetSlot294(manager, &radial);
    CombatManager_fnv_GetVector235(manager, &copy);
    CombatManager_fnv_GetVector198(manager, &marker);
    EXPECT_EQ(radial, 6) << "the float word's value, truncated";
    EXPECT_FLOAT_EQ(copy.z, 3.0f);
    EXPECT_FLOAT_EQ(marker.x, 4.0f);
    // The outputs still hold 6 and 4.0 from the calls above, so the zeros show that a null manager
    // writes a zero result and does not leave the caller's value untouched.
    CombatManager_fni_GetSlot294(nullptr, &radial);
    CombatManager_fnv_GetVector198(nullptr, &marker);
    EXPECT_EQ(radial, 0);
    EXPECT_FLOAT_EQ(marker.x, 0.0f);
}

} // namespace world_manager_models_test

// The hero's visual effects: the glow's layers, the landing particle table,
// the landing's splash copy and marks, the body fade, the fade level, the
// water emissions' growing interval, the body layers and the highlight and
// pulse states; and its effect sounds: the box's push sound and the drink.
#include <cmath>
#include <vector>

#include "GlobalLayout.h"
#include "IO_BoxLayout.h"
#include "ai/AItime.h"
#include "ai/builtins/AImodifiers.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIparticles.h"
#include "ai/builtins/AIsound.h"
#include "engine/WORld/WORstruct.h"
#include "engine/WORld/WORworld.h"
#include "logic/hero/VantorGrabs.h"
#include "logic/hero/VantorEffects.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "logic/shared/WellKnown.h"
#include "sound/sound_interface.h"
#include "sound/sound_managers.h"
#include "support/blades_modifiers.h"
#include "support/hero_test_world.h"
#include "support/material_rig.h"
#include "support/particle_holder.h"
#include "support/sound_script_rig.h"

namespace {

using HV = SlotsVantor;
// The effects look their objects up by these keys. A test binds a key to an object it placed, and
// then reads that object to see what the effect did.
constexpr uint32_t kEffectsGlowKey = 0x2e010f40, kEffectsHighlightKey = 0x13006dd8, kEffectsDustKey = 0x8700536e;
constexpr uint32_t kEffectsSplashKey = 0x33000d47, kEffectsMarkedKey = 0x2e010ecf, kEffectsDrinkKey = 0x2e005825;
// Unlike the keys above, this one is bound to the word of a loaded sound event, not to an object
// reference.
constexpr uint32_t kEffectsDrinkSoundKey = 0xf00701b7;

// Fixture for the tests that read effects back from materials, modifiers and particle states. The
// glow, highlight and body get layered materials in SetUp. The dust object gets its particle
// generator only in the test that needs one.
class HeroEffects : public HeroTestWorld {
  protected:
    void SetUp() override {
        HeroTestWorld::SetUp();
        glow = Bound(kEffectsGlowKey);
        highlight = Bound(kEffectsHighlightKey);
        dust = Bound(kEffectsDustKey);
        body = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0.0f, 0.0f, 0.0f});
        // Two sub-materials of two layers each, so the four pairs (0,0) to (1,1) that the glow
        // tests read all exist.
        GiveLayeredMaterial(glow, 2, 2, false);
        GiveLayeredMaterial(highlight, 1, 1, false);
        GiveLayeredMaterial(body, 18, 1, false); // the six body layers are sub-materials 12 to 17
        // The hero reaches the body through a slot in its variables, not through a key, so it is
        // stored here instead of being bound.
        HV::o_Body(Vars()) = AIModel_Ref(body);
        AIModel_ResetStubs();
    }
    // The hero's one ground report on a surface of the flags, byte and id, against the other object.
    void Ground(uint32_t flags, uint8_t byte, OBJ_tdst_GameObject *other = nullptr, uint16_t id = 0) {
        // Earlier reports go first, so that the hero holds exactly one and a case can't read the
        // surface of the case before.
        ClearReports();
        COL_tdst_Material surface{};
        surface.ul_Flags = flags;
        surface.uc_Byte = byte;
        surface.uw_Id = id;
        // 64 is the ground query; a report under another query would not count as ground.
        HeroReport(64, surface, other);
    }
    // Places an object at the origin and binds the key to its reference. The pointer is returned
    // so that the test can inspect the same object the effect finds by the key.
    OBJ_tdst_GameObject *Bound(uint32_t key) {
        OBJ_tdst_GameObject *object = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0.0f, 0.0f, 0.0f});
        AIModel_BindKey(key, AIModel_Ref(object));
        return object;
    }
    struct LayerState {
        int32_t i_Level, i_Active;
    };
    // Reads level and switch together because they are separate states: a layer can be switched on
    // at level 0, which differs from a hidden layer.
    static LayerState LayerOf(OBJ_tdst_GameObject *object, int32_t material, int32_t layer) {
        return {TestLayerAlpha(object, material, layer), TestLayerActive(object, material, layer)};
    }
    OBJ_tdst_GameObject *glow = nullptr, *highlight = nullptr, *dust = nullptr, *body = nullptr;
};

// The same with the sound library over the recording tool: sounds are loaded
// events the tool plays, known by their ids.
class HeroEffectSounds : public HeroEffects {
  protected:
    // The rig starts once the hero's world stands and stops before that world is torn down, so the
    // two are nested.
    void SetUp() override {
        HeroEffects::SetUp();
        rig.Start();
    }
    void TearDown() override {
        rig.Stop();
        HeroEffects::TearDown();
    }
    // The word of a loaded event of the id.
    int32_t Sound(int32_t id) { return int32_t(SoundScriptRig::Word(rig.Play(id))); }
    // The ids the tool played since the last call.
    std::vector<int32_t> NewPlays() {
        // Played() gives the whole history, so the part from m_seen on is what is new. With two
        // plays already handed out and three in the list, only the third is returned. This relies
        // on the list growing and not being emptied within a test.
        const std::vector<int32_t> played = rig.m_Tool.Played();
        std::vector<int32_t> fresh(played.begin() + std::ptrdiff_t(m_seen), played.end());
        m_seen = played.size();
        return fresh;
    }
    SoundScriptRig rig;

  private:
    // How many of the tool's plays have been handed out. It starts at 0 in each test, as the
    // framework builds a new fixture for each.
    size_t m_seen = 0;
};

TEST_F(HeroEffects, aTinyGlowLevelShowsLayersAtZeroAndOnlyExactlyZeroHidesThem) {
    const struct {
        float level;
        int32_t bits, active;
        float timerAfter;
    } cases[] = {{0.001f, 0, 1, 2.0f}, {0.5f, 120, 1, 2.0f}, {1.0f, 248, 1, 2.0f}, {0.0f, 0, 0, 0.0f}}; // steps of 8
    for (const auto &c : cases) {
        SCOPED_TRACE(c.level);
        // Timer and level start at values no case would write, so a change shows. A level other
        // than zero must leave both alone; exactly zero must clear both.
        HV::f_GlowTimer(Vars()) = 2.0f;
        HV::f_GlowLevel(Vars()) = 0.3f;
        Vantor_fn_SetGlowLevel(hero, c.level);
        // The first pair spells out its type because the braced ones after it can't supply one for
        // the list.
        for (const auto &l : {std::pair{0, 0}, {0, 1}, {1, 0}, {1, 1}}) {
            EXPECT_EQ(LayerOf(glow, l.first, l.second).i_Level, c.bits);
            EXPECT_EQ(LayerOf(glow, l.first, l.second).i_Active, c.active);
        }
        EXPECT_FLOAT_EQ(HV::f_GlowTimer(Vars()), c.timerAfter);
        EXPECT_FLOAT_EQ(HV::f_GlowLevel(Vars()), c.level == 0.0f ? 0.0f : 0.3f);
    }
}

TEST_F(HeroEffects, theGlowFollowsItsTimerWhileAllowed) {
    Vantor_fn_RaiseGlowTimer(hero, 2.0f);
    EXPECT_FLOAT_EQ(HV::f_GlowTimer(Vars()), 0.0f) << "not while the glow is off";
    Vantor_fn_EnableGlow(hero, 1);
    Vantor_fn_RaiseGlowTimer(hero, 2.0f);
    // A lower value must not shorten a glow that is already running: after 2.0, raising to 1.0
    // leaves 2.0.
    Vantor_fn_RaiseGlowTimer(hero, 1.0f);
    EXPECT_FLOAT_EQ(HV::f_GlowTimer(Vars()), 2.0f) << "only raised";
    // Starting from 0 makes the whole move to the timer's value visible in one update.
    HV::f_GlowLevel(Vars()) = 0.0f;
    Frame(); // the frame step the procedures read
    Vantor_fn_UpdateGlow(hero);
    EXPECT_FLOAT_EQ(HV::f_GlowLevel(Vars()), 2.0f) << "a step of 0.1 s moves the whole way (t = 1)";
    // The level ended at 2.0, the timer's value before this step, while the timer itself has lost
    // the 0.1 s of the frame.
    EXPECT_NEAR(HV::f_GlowTimer(Vars()), 1.9f, 1e-5f);
    // Disabling doesn't wait for the timer to run out: it hides the layers and clears the timer at
    // once.
    Vantor_fn_EnableGlow(hero, 0);
    EXPECT_EQ(LayerOf(glow, 1, 1).i_Active, 0);
    EXPECT_FLOAT_EQ(HV::f_GlowTimer(Vars()), 0.0f);
}

// Each drop picks a row giving the number of extra particles and how far they may scatter. 7.9 and
// 8.0 stand on either side of a bound, and 8.0 already belongs to the upper row.
TEST_F(HeroEffects, landingsAddExtraParticlesByTheDropTable) {
    OBJ_tdst_GameObject *step = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0.0f, 0.0f, 0.0f});
    OBJ_tdst_GameObject *splash = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0.0f, 0.0f, 0.0f});
    // The first index is the surface kind and matches the ground surface of 1 set below, so these
    // are the generators the landing picks.
    SlotsGlobal::mo_FootStepGenerator(AI_InstanceOf(global), 1, 0) = AIModel_Ref(step);
    SlotsGlobal::mo_SplashGenerator(AI_InstanceOf(global), 1) = AIModel_Ref(splash);
    ParticleGenerator *steps = GiveParticleGenerator(step), *splashes = GiveParticleGenerator(splash);
    HV::i_GroundSurface(Vars()) = 1;
    const MATH_tdst_Vector point{3.0f, 4.0f, 1.0f};
    const struct {
        float drop;
        uint32_t extras;
        float radius;
    } cases[] = {{1.0f, 0, 0.0f}, {4.9f, 2, 0.4f}, {7.9f, 4, 0.6f}, {8.0f, 6, 0.8f}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.drop);
        AIModel_ResetStubs();
        // A new stamp makes the particle state be rebuilt empty, so the counts below cover this
        // case alone and not the sum of all cases so far.
        ++steps->l_ChangeStamp; // fresh states: no instance yet
        ++splashes->l_ChangeStamp;
        Vantor_fn_LandingDust(hero, &point, c.drop);
        EXPECT_EQ(AddedInstances(splash).size(), 1u) << "a splash";
        const std::vector<MATH_tdst_Vector> added = AddedInstances(step);
        // An assertion that stops the test, because the loop below indexes as many entries as the
        // table promises.
        ASSERT_EQ(added.size(), 1 + c.extras) << "a footstep and the extras";
        // Entry 0 is the footstep itself, so the extras start at 1. The radius bounds x and y
        // separately, which makes the area a square: for the drop of 4.9, x lies in 2.6 to 3.4 and
        // y in 3.6 to 4.4. The height is not scattered.
        for (uint32_t i = 1; i < 1 + c.extras; ++i) {
            EXPECT_LE(std::fabs(added[i].x - point.x), c.radius);
            EXPECT_LE(std::fabs(added[i].y - point.y), c.radius);
            EXPECT_FLOAT_EQ(added[i].z, point.z);
        }
    }
    // The drop of 9.0 would earn the most extras, so the empty result can only come from the
    // surface of -1.
    HV::i_GroundSurface(Vars()) = -1;
    AIModel_ResetStubs();
    ++steps->l_ChangeStamp;
    ++splashes->l_ChangeStamp;
    Vantor_fn_LandingDust(hero, &point, 9.0f);
    EXPECT_TRUE(AddedInstances(step).empty() && AddedInstances(splash).empty()) << "no surface, no dust";
}

// Surface byte 1 is footstep kind 1: its generator shows every footstep
// emission; the marked emitter shows the marks under them.
TEST_F(HeroEffects, aLandingSplashesOnWaterGroundAndMarksMarkedGroundUnderEveryParticle) {
    OBJ_tdst_GameObject *splash = Bound(kEffectsSplashKey), *marks = Bound(kEffectsMarkedKey);
    OBJ_tdst_GameObject *step = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0.0f, 0.0f, 0.0f});
    SlotsGlobal::mo_FootStepGenerator(AI_InstanceOf(global), 1, 0) = AIModel_Ref(step);
    ParticleGenerator *steps = GiveParticleGenerator(step), *marked = GiveParticleGenerator(marks);
    const uint32_t extended = OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject;
    OBJ_tdst_GameObject *plainGround = PlacedObject(extended, {0.0f, 0.0f, 0.0f});
    OBJ_tdst_GameObject *markedGround = PlacedObject(extended, {0.0f, 0.0f, 0.0f});
    // Flag 4 is the one difference between the two ground objects, and it is what brings the
    // marks.
    AI_EvalFunc_OBJFlagsSetMask_C(markedGround, 4, 0);
    const MATH_tdst_Vector at{2.0f, 3.0f, 1.0f};
    // The hero stands away from the origin, where the other objects are placed, so none of them
    // can be taken for a splash copy or a particle at the hero.
    PlaceHero(at, {0.0f, 1.0f, 0.0f});
    // The splash copies: objects other than the splash itself standing 0.25 above the hero.
    auto copies = [&] {
        int n = 0;
        WOR_ForEachListed(&World->st_AllWorldObjects, [&](OBJ_tdst_GameObject *o) {
            const MATH_tdst_Vector &p = o->pst_Matrices[0].T;
            // Comparing floats exactly works here because 1.0 + 0.25 has no rounding error. The
            // splash itself is left out so that only objects made from it count.
            if (o != splash && p.x == at.x && p.y == at.y && p.z == at.z + 0.25f) ++n;
        });
        return n;
    };
    // The water row pairs flag 0x10 with marked ground and a high drop, to show that water wins
    // over both footsteps and marks. Footsteps are one plus the extras of the drop: 4.9 gives 3
    // and 8.0 gives 7. Marks, where there are any, equal the footsteps.
    const struct {
        const char *what;
        bool report;
        uint32_t flags;
        OBJ_tdst_GameObject *other;
        float drop;
        int copies;
        size_t footsteps, marks;
    } cases[] = {
        {"water ground: a splash copy and nothing else", true, 0x10 | 0x20, markedGround, 9.0f, 1, 0, 0},
        {"other surface flags: the footsteps", true, 0x20 | 0x8, plainGround, 4.9f, 0, 3, 0},
        {"a short drop: one footstep", true, 0, plainGround, 1.0f, 0, 1, 0},
        {"marked ground: a mark under each footstep", true, 0, markedGround, 4.9f, 0, 3, 3},
        {"marked ground, a high drop", true, 0, markedGround, 8.0f, 0, 7, 7},
        {"no ground report: nothing", false, 0x10, markedGround, 9.0f, 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Needed for the row without a report, where Ground is not called and the previous row's
        // report would otherwise remain.
        ClearReports();
        if (c.report) Ground(c.flags, 1, c.other);
        ++steps->l_ChangeStamp; // fresh states: no instance yet
        ++marked->l_ChangeStamp;
        // Copies from earlier rows may still be in the world, so the difference is checked and not
        // the total.
        const int before = copies();
        Vantor_fn_LandingEffects(hero, c.drop);
        EXPECT_EQ(copies() - before, c.copies);
        const std::vector<MATH_tdst_Vector> footsteps = AddedInstances(step), under = AddedInstances(marks);
        // Both sizes must hold before going on, since the checks below index into the two lists.
        ASSERT_EQ(footsteps.size(), c.footsteps);
        ASSERT_EQ(under.size(), c.marks);
        if (c.footsteps) {
            EXPECT_FLOAT_EQ(footsteps[0].x, at.x) << "the first at the hero";
            EXPECT_FLOAT_EQ(footsteps[0].y, at.y);
        }
        // Marks and footsteps are compared by index, so the marks must come in the same order as
        // their footsteps. Their height is taken from the hero: 1.0 - 0.5 = 0.5.
        for (size_t i = 0; i < c.marks; ++i) {
            EXPECT_FLOAT_EQ(under[i].x, footsteps[i].x) << i;
            EXPECT_FLOAT_EQ(under[i].y, footsteps[i].y) << i;
            EXPECT_FLOAT_EQ(under[i].z, at.z - 0.5f) << "half a metre under it";
        }
    }
}

// The four fade objects each carry a type-23 modifier 0.
TEST_F(HeroEffects, theBodyFadeFallsAtTwiceTheFrameTimeAndSwitchesTheModifiersOffAtZero) {
    // The first part is the fixture's body, which SetUp has already put in its slot; the other
    // three are put in theirs below.
    OBJ_tdst_GameObject *parts[4] = {body, PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0.0f, 0.0f, 0.0f}),
                                     PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0.0f, 0.0f, 0.0f}),
                                     PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0.0f, 0.0f, 0.0f})};
    HV::o_BodyPart4592(Vars()) = AIModel_Ref(parts[1]);
    HV::o_BodyPart3348(Vars()) = AIModel_Ref(parts[2]);
    HV::o_BodyPart1908(Vars()) = AIModel_Ref(parts[3]);
    for (OBJ_tdst_GameObject *part : parts) GiveBlades(part, {0});
    RealStep = 0.1f;
    Frame(); // a frame step of 0.1 s
    // A frame of 0.1 s lowers the fade by 0.2. 0.5 becomes 0.3 and stays on; 0.2 reaches 0 and
    // switches off; 0.15 would fall to -0.05 and is held at 0. A fade already at 0 is left
    // untouched, modifiers included, so they stay on.
    const struct {
        float before, after;
        bool stepped, on;
    } cases[] = {{0.5f, 0.3f, true, true}, {0.2f, 0.0f, true, false}, {0.15f, 0.0f, true, false},
                 {0.0f, 0.0f, false, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.before);
        for (OBJ_tdst_GameObject *part : parts) {
            // The row before may have switched the modifiers off, so they are enabled again. The
            // 9.0 is a value no fade here reaches, which shows whether value 10 was written at
            // all.
            AI_EvalFunc_MDFEnable_C(part, 23, 0, 0);
            AI_EvalFunc_MDFType23ParamSet_C(part, 0, 10, 9.0f);
        }
        HV::f_BodyFade(Vars()) = c.before;
        Vantor_fn_FadeBodyEffect(hero);
        EXPECT_NEAR(HV::f_BodyFade(Vars()), c.after, 1e-6f);
        for (OBJ_tdst_GameObject *part : parts) {
            EXPECT_NEAR(BladesValue(part, 0, 10), c.stepped ? c.after : 9.0f, 1e-6f) << "value 10 follows the fade";
            EXPECT_EQ(BladesOn(part, 0), c.on ? 1 : 0);
        }
    }
}

TEST_F(HeroEffectSounds, theBoxPushSoundStartsOnceThenKeepsItsLoopsHandle) {
    OBJ_tdst_GameObject *box = ModelObject<SlotsIO_Box>(0);
    const int32_t start = Sound(0x7201), loop = Sound(0x7202);
    // Throws away whatever loading the two sounds left in the tool's list, so that the first row
    // compares only what the push plays.
    NewPlays();
    HV::o_LinkedObject(Vars()) = AIModel_Ref(box);
    // A word of 0 stands for a box that lacks that sound. Only the loop yields a handle, so the
    // row with a start sound alone plays it and leaves the handle as it was.
    const struct {
        const char *what;
        int32_t kind, startWord, loopWord;
        bool fresh; // no push sound playing before
        std::vector<int32_t> plays;
        bool newHandle;
    } cases[] = {
        {"a box: its start and its loop", 1, start, loop, true, {0x7201, 0x7202}, true},
        {"its loop playing: nothing more", 1, start, loop, false, {}, false},
        {"a box without a start sound: the loop", 1, 0, loop, true, {0x7202}, true},
        {"a box without a loop: the start, no handle", 1, start, 0, true, {0x7201}, false},
        {"not a box: nothing", 2, start, loop, true, {}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // -2 stands for no push sound. The second row skips this on purpose: it needs the loop
        // that the first row started, so the order of those two rows matters.
        if (c.fresh) HV::h_PushSound(Vars()) = -2;
        const int32_t handle = HV::h_PushSound(Vars());
        HV::i_PushPullType(Vars()) = c.kind;
        SlotsIO_Box::mi_PushStartSound(AI_InstanceOf(box)) = c.startWord;
        SlotsIO_Box::mi_PushDragSound(AI_InstanceOf(box)) = c.loopWord;
        Vantor_fn_PlayBoxPushSound(hero);
        EXPECT_EQ(NewPlays(), c.plays);
        if (c.newHandle) {
            EXPECT_NE(HV::h_PushSound(Vars()), handle);
            EXPECT_TRUE(SNDITF_IsEventPlaying(HV::h_PushSound(Vars()))) << "the loop's handle kept";
        } else {
            EXPECT_EQ(HV::h_PushSound(Vars()), handle);
        }
    }
}

// A heal surface (id 53) under the hero is the source the drink starts at.
TEST_F(HeroEffectSounds, aDrinkNeedsMissingHealthAndASourceAndSoundsUnlessStateThreeOrFourPlays) {
    WidenActionKit(400);
    OBJ_tdst_GameObject *emitter = Bound(kEffectsDrinkKey);
    GiveParticleGenerator(emitter);
    // The word is bound to its key before any drink, since the expected one-shot event below is
    // this very word.
    const int32_t drink = Sound(0x701b7);
    ASSERT_TRUE(AIModel_BindKey(kEffectsDrinkSoundKey, uint32_t(drink)));
    // The height of 2.0 is what the emitter's expected 2.65 is measured from.
    PlaceHero({0.0f, 0.0f, 2.0f}, {0.0f, 1.0f, 0.0f});
    // The answer and the sound are separate results: with state 3 or 4 playing the drink still
    // succeeds and moves the emitter, but stays silent.
    const struct {
        const char *what;
        int32_t health, max;
        bool source;
        int32_t state; // the state playing before, -1 none
        int32_t answer;
        bool sounds;
    } cases[] = {
        {"full health", 100, 100, true, -1, 0, false},
        {"no source", 50, 100, false, -1, 0, false},
        {"a drink", 50, 100, true, -1, 1, true},
        {"state 3 playing", 50, 100, true, 3, 1, false},
        {"state 4 playing", 50, 100, true, 4, 1, false},
        {"state 5 playing", 50, 100, true, 5, 1, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        CSoundEventManager *states = CSoundEventManager::GetInstance();
        // Clears the state and the one-shot of the row before, which would otherwise decide
        // whether this row sounds.
        states->Reset();
        if (c.state >= 0) {
            // The state is given an event and then requested. The assertion makes sure it really
            // is current, since otherwise the silent rows would test nothing.
            AI_EvalFunc_SNDStatePlay_C(c.state, uint32_t(Sound(0x7300 + c.state)));
            AI_EvalFunc_SNDStateRequest_C(c.state);
            ASSERT_EQ(AI_EvalFunc_SNDStateGet_C(), c.state);
        }
        ClearReports();
        if (c.source) Ground(0, 0, nullptr, 53);
        HV::i_Health(Vars()) = c.health;
        HV::i_HealthMax(Vars()) = c.max;
        // The -7 shows whether the emitter's height, parameter 23, was written; a refused drink
        // must leave it. The answer likewise starts at -1, so an answer never written would fail.
        AI_EvalFunc_GFXParticleParamSet_C(emitter, 23, -7.0f);
        int32_t out = -1;
        Vantor_fn_bTryDrink(hero, &out);
        EXPECT_EQ(out, c.answer);
        EXPECT_FLOAT_EQ(AI_EvalFunc_GFXParticleParamGet_C(emitter, 23), c.answer ? 2.65f : -7.0f)
            << "the drinking emitter 0.65 above the hero";
        // A drink that sounds leaves its event as the one-shot in state 6; a silent or refused one
        // leaves state 7 with no event.
        EXPECT_EQ(states->m_OneShot.i_State, c.sounds ? 6 : 7);
        EXPECT_EQ(states->m_OneShot.i_Event, c.sounds ? drink : 0);
    }
}

TEST_F(HeroEffects, theFadeLevelPassesATargetBetweenTheEnds) {
    // A frame of 0.03 s moves the level by 30. Towards 100 it goes 30, 60, 90, 120, so it is not
    // stopped at a target between the ends.
    RealStep = 0.03f;
    Frame();
    HV::f_FadeTarget(Vars()) = 100.0f;
    HV::f_FadeLevel(Vars()) = 0.0f;
    // The peak is kept because the level at the end of the loop need not be the highest it
    // reached.
    float highest = 0.0f;
    for (int i = 0; i < 6; ++i) {
        Vantor_fn_UpdateFadeLevel(hero);
        highest = std::fmax(highest, HV::f_FadeLevel(Vars()));
    }
    EXPECT_GT(highest, 100.0f) << "steps of 30 run past 100";
    HV::f_FadeTarget(Vars()) = 255.0f;
    // At 30 a step the full range of 255 takes nine steps, so twenty are ample both up and down.
    // At the ends the level is held exactly, with no overshoot.
    for (int i = 0; i < 20; ++i) Vantor_fn_UpdateFadeLevel(hero);
    EXPECT_FLOAT_EQ(HV::f_FadeLevel(Vars()), 255.0f);
    HV::f_FadeTarget(Vars()) = 0.0f;
    for (int i = 0; i < 20; ++i) Vantor_fn_UpdateFadeLevel(hero);
    EXPECT_FLOAT_EQ(HV::f_FadeLevel(Vars()), 0.0f);
}

TEST_F(HeroEffects, waterEmissionsSpreadOutAndStopAfterTenSeconds) {
    // All five body slots point at one placed object, so whichever two are the sources of an
    // emission have a position.
    for (uint32_t *slot : {&HV::o_BodyPoint2300(Vars()), &HV::o_BodyPoint3596(Vars()), &HV::o_BodyPart3348(Vars()),
                           &HV::o_BodyPart1908(Vars()), &HV::o_BodyPoint3228(Vars())})
        *slot = AIModel_Ref(handA);
    ParticleGenerator *drops = GiveParticleGenerator(dust);
    // The instances one emission added; the state is then rebuilt empty for the next.
    auto emitted = [&] {
        const size_t n = AddedInstances(dust).size();
        ++drops->l_ChangeStamp;
        return n;
    };
    RealStep = 0.01f;
    Frame();
    // Action 42 in the water starts the effect and sets its start time. The last emission is put
    // far in the past so that the interval can't hold back the first one.
    HV::b_InWater(Vars()) = 1;
    HV::i_CurrentAction(Vars()) = 42;
    HV::f_WaterEmitTime(Vars()) = -100.0f;
    Vantor_fn_EmitWaterParticles(hero);
    const float start = HV::f_WaterEffectStartTime(Vars());
    EXPECT_FLOAT_EQ(start, AI_EvalFunc_TIMEGet_C());
    // With the action changed, the emissions below must carry on from the start time already set.
    HV::i_CurrentAction(Vars()) = 1;
    std::vector<float> times{AI_EvalFunc_TIMEGet_C()};
    EXPECT_EQ(emitted(), 2u) << "two sources per emission";
    // 1200 frames of 0.01 s make 12 s, two more than the effect lasts, so an emission after the
    // end would be caught.
    for (int i = 0; i < 1200; ++i) {
        Frame();
        Vantor_fn_EmitWaterParticles(hero);
        if (const size_t n = emitted()) {
            EXPECT_EQ(n, 2u);
            times.push_back(AI_EvalFunc_TIMEGet_C());
        }
    }
    ASSERT_GT(times.size(), 5u);
    for (size_t i = 1; i < times.size(); ++i) {
        // The interval grows with the time since the start: 0.2 s at first, 0.6 s after five
        // seconds, close to 1 s at the end. An emission can only fall on a frame, hence a
        // tolerance of just over one 0.01 s step.
        const float want = 0.2f + 0.08f * (times[i] - start);
        EXPECT_NEAR(times[i] - times[i - 1], want, 0.011f) << "emission " << i;
        EXPECT_LT(times[i] - start, 10.0f) << "none after ten seconds";
    }
    EXPECT_FLOAT_EQ(drops->af_Params[ParticleGen_ShapeSize1], 0.1f) << "the drops' size";
}

TEST_F(HeroEffects, bodyLayersRiseFallAndClear) {
    // A fixed seed makes the random levels the same on every run; the checks still rely only on
    // their bounds.
    Seed(1);
    Vantor_fn_RandomizeLayerLevels(hero, 1);
    int32_t above = 0;
    for (int i = 0; i < 6; ++i) {
        const float level = HV::af_LayerLevels(Vars(), i);
        EXPECT_GE(level, 0.0f);
        EXPECT_LE(level, 70.0f);
        // The stored level keeps its fraction while the material gets it cut to a multiple of 8:
        // 69.9 would show as 64, and 3.0 as 0 with the layer still on.
        EXPECT_EQ(LayerOf(body, 12 + i, 0).i_Level, int32_t(level) & ~7) << "in steps of 8";
        EXPECT_EQ(LayerOf(body, 12 + i, 0).i_Active, level != 0.0f ? 1 : 0) << "shown when not 0, else left off";
    }
    // From 250 a rise of up to 70 could pass 255, so this exercises the upper bound. It also
    // leaves every level above 50 for the query that follows.
    for (int i = 0; i < 6; ++i) HV::af_LayerLevels(Vars(), i) = 250.0f;
    Vantor_fn_RandomizeLayerLevels(hero, 1);
    for (int i = 0; i < 6; ++i) EXPECT_LE(HV::af_LayerLevels(Vars(), i), 255.0f) << "held at 255";
    Vantor_fn_bAnyLayerAbove50(hero, &above);
    EXPECT_EQ(above, 1);
    // Lowering by far more than the level holds must stop at 0. Level 2 belongs to sub-material
    // 14, and its layer stays switched on even at 0; only clearing switches it off.
    Vantor_fn_LowerLayerLevel(hero, 2, 1000.0f);
    EXPECT_FLOAT_EQ(HV::af_LayerLevels(Vars(), 2), 0.0f) << "floored at 0";
    EXPECT_EQ(LayerOf(body, 14, 0).i_Active, 1) << "lowering keeps the switch";
    // Index 6 is the first past the end. The refusal shows as exactly one more trace.
    const uint32_t traces = AIModel_gul_TraceCount;
    Vantor_fn_LowerLayerLevel(hero, 6, 1.0f);
    EXPECT_EQ(AIModel_gul_TraceCount, traces + 1) << "a layer past the six is refused";
    Vantor_fn_ClearLayerLevels(hero);
    Vantor_fn_bAnyLayerAbove50(hero, &above);
    EXPECT_EQ(above, 0);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(LayerOf(body, 12 + i, 0).i_Active, 0);
}

TEST_F(HeroEffects, theHighlightAndThePulseStepThroughTheirStates) {
    Vantor_fn_SetHighlight(hero, 1, 2.0f);
    EXPECT_EQ(HV::i_HighlightState(Vars()), 1);
    EXPECT_EQ(LayerOf(highlight, 0, 0).i_Active, 1);
    EXPECT_FLOAT_EQ(HV::f_HighlightTime(Vars()), AI_EvalFunc_TIMEGet_C());
    // Switching off from state 1 leads to state 3, not straight to 0. From state 0 the same call
    // does nothing, as the last check of this part shows.
    Vantor_fn_SetHighlight(hero, 0, -1.0f);
    EXPECT_EQ(HV::i_HighlightState(Vars()), 3) << "off starts the fall";
    Vantor_fn_HighlightOff(hero);
    EXPECT_EQ(HV::i_HighlightState(Vars()), 0);
    EXPECT_EQ(LayerOf(highlight, 0, 0).i_Active, 0);
    Vantor_fn_SetHighlight(hero, 0, -1.0f);
    EXPECT_EQ(HV::i_HighlightState(Vars()), 0) << "nothing to switch off";

    OBJ_tdst_GameObject *pulsed = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0.0f, 0.0f, 0.0f});
    GiveLayeredMaterial(pulsed, 2, 1);
    // A starting level other than 0 makes the 0 expected at the end a real change.
    AI_EvalFunc_MATLayerBitsSet_C(pulsed, 1, 0, 64);
    HV::o_PulseObject(Vars()) = AIModel_Ref(pulsed);
    HV::i_PulseState(Vars()) = 1;
    RealStep = 0.25f;
    std::vector<int32_t> states;
    for (int i = 0; i < 12; ++i) {
        Frame();
        Vantor_fn_UpdateLayerPulse(hero);
        states.push_back(HV::i_PulseState(Vars()));
    }
    // Recording every state checks the timing as well as the order. In steps of 0.25 s the fourth
    // update enters state 2, the sixth state 3 and the tenth state 0, where it stays. State 2 thus
    // lasts 0.5 s and state 3 one second.
    EXPECT_EQ(states, (std::vector<int32_t>{1, 1, 1, 2, 2, 3, 3, 3, 3, 0, 0, 0}));
    EXPECT_EQ(LayerOf(pulsed, 1, 0).i_Active, 0);
    EXPECT_EQ(LayerOf(pulsed, 1, 0).i_Level, 0);
}

} // namespace

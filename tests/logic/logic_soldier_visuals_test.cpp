// What is seen of a soldier: its wound channels (the list by hit type, the
// rise and fall of a strong or plain channel, the reset and the clearing),
// its stance marks, the weapon glow's mode table and fade, the screen flash
// only where the camera looks, the sway, the hit particles and the effect
// objects placed at its feet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "VellManLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AImaterials.h"
#include "ai/builtins/AImodifiers.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/combat/VellManVisuals.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"
#include "support/blades_modifiers.h"
#include "support/combat_arena.h"
#include "support/material_rig.h"
#include "support/particle_holder.h"
#include "support/postfx_slots.h"

namespace {

using VM = SlotsVellMan;

// A layer alpha the glow never sets: the mark of a layer left alone.
constexpr int32_t kUntouched = 8;

// Fixture for a soldier and a separate pelvis object tied to it only by the reference in
// mo_Pelvis. Wound channel i owns blade key 2 + i and material layer 2 + i of that pelvis, so
// channel 1 is read at key 3, and keys 9 and 10 carry the stance marks. The tests write the
// soldier's slots directly, set GameTime by hand, call one function and read the pelvis back.
class SoldierVisuals : public CombatArena {
protected:
    // The arena has to be up first, since the soldier and the pelvis are made in it. The position
    // slot is written by hand because the visuals read the slot, not only the object's own place.
    void SetUp() override {
        CombatArena::SetUp();
        soldier = Soldier({20.0f, 10.0f, 0.0f});
        vars = Vars(soldier);
        VM::mv_Position(vars) = {20.0f, 10.0f, 0.0f};
        pelvis = NativeObject({});
        GiveBlades(pelvis, {1, 2, 3, 4, 5, 6, 7, 8, 9}, true); // wound glows and the alternative stance's mark, off
        GiveBlades(pelvis, {10});                             // the plain stance's mark, on
        // Eight layers, so that the six wound layers 2 to 7 exist beside layers 0 and 1.
        GiveLayeredMaterial(pelvis, 1, 8);
        VM::mo_Pelvis(vars) = AIModel_Ref(pelvis);
        VM::mi_WoundsEnabled(vars) = 1;
        // A round start well above zero: tests write earlier stamps such as 50 or 99 and can tell
        // them from a stamp taken now.
        GameTime = 100.0f;
    }
    // The channel word packs several things: the low three bits are the phase (0 idle, 1 to be
    // started, 2 rising, 3 falling, 5 done), 0x10 is the strong mark, and higher bits must
    // survive. 0x55, for example, is phase 5, marked, with 0x40 kept.
    int32_t Phase(int32_t i) const { return VM::mi_WoundChannel(vars, i) & 7; }
    bool Marked(int32_t i) const { return VM::mi_WoundChannel(vars, i) & 0x10; }
    float Value(int32_t key, int32_t number) const { return BladesValue(pelvis, key, number); }
    int32_t KeyOn(int32_t key) const { return BladesOn(pelvis, key); }
    OBJ_tdst_GameObject *soldier = nullptr, *pelvis = nullptr;
    AI_tdst_Instance *vars = nullptr;
};

// Each row gives the channels already marked and the one the type must pick next, which pins the
// order of its list. Type 1 starts with 4, goes to 0 when 4 is taken, and reaches 2 once 4, 0 and
// 1 are. Type 3 finds nothing when 0, 1, 4 and 5 are marked although 2 and 3 are free, so those
// two are not in its list. Type 7 marks nothing.
TEST_F(SoldierVisuals, AWoundMarksTheFirstFreeChannelOfItsTypesListAndRestartsAllSix) {
    struct Case {
        int32_t type;
        std::vector<int32_t> marked;
        int32_t want; // the channel newly marked, -1 none
    } const cases[] = {
        {1, {}, 4},           {1, {4}, 0},          {1, {4, 0, 1}, 2},    {2, {}, 5},
        {2, {5, 0}, 1},       {3, {}, 0},           {4, {0}, 1},          {5, {0, 1}, 4},
        {3, {0, 1, 4, 5}, -1}, {6, {}, 2},          {6, {2, 3, 4}, 5},    {7, {}, -1},
    };
    for (const Case &c : cases) {
        // Every row starts from the same word, 0x45, so marks left by the row before cannot take
        // part in the choice.
        for (int32_t i = 0; i < 6; ++i) VM::mi_WoundChannel(vars, i) = 5 | 0x40; // done, a kept high bit
        for (int32_t m : c.marked) VM::mi_WoundChannel(vars, m) |= 0x10;
        // With the six wound layers off beforehand, a layer found active later can only have been
        // switched on by this wound. Channels marked by the row itself therefore stay dark.
        for (int32_t layer = 2; layer < 8; ++layer) AI_EvalFunc_MATLayerActiveSet_C(pelvis, 0, layer, 0);
        // The request is used up by the opening, so it has to be made again for each row.
        Enemy_fn_RequestWound(soldier);
        Enemy_fn_OpenWound(soldier, c.type);
        for (int32_t i = 0; i < 6; ++i) {
            const bool wasMarked = std::find(c.marked.begin(), c.marked.end(), i) != c.marked.end();
            EXPECT_EQ(Marked(i), wasMarked || i == c.want) << "type " << c.type << " channel " << i;
            // The restart does not depend on a channel being found: it is expected for type 7 and
            // for the full list of type 3 as well.
            EXPECT_EQ(Phase(i), 1) << "every channel restarts; type " << c.type << " channel " << i;
            EXPECT_TRUE(VM::mi_WoundChannel(vars, i) & 0x40) << "high bits kept";
        }
        for (int32_t i = 0; i < 6; ++i)
            EXPECT_EQ(TestLayerActive(pelvis, 0, 2 + i), i == c.want ? 1 : 0) << "type " << c.type << " channel " << i;
        // Spent even when no channel was marked, so a wound that finds no place does not wait for
        // the next hit.
        EXPECT_EQ(VM::mi_WoundRequest(vars), 0);
    }
    // An idle, unmarked word: either a restart (phase 1) or a mark (0x10) would show as a value
    // other than 0.
    VM::mi_WoundChannel(vars, 0) = 0;
    Enemy_fn_OpenWound(soldier, 3);
    EXPECT_EQ(VM::mi_WoundChannel(vars, 0), 0) << "no wound without a request";
    // This request is valid, so only the switched-off wounds can be what stops the next opening.
    Enemy_fn_RequestWound(soldier);
    VM::mi_WoundsEnabled(vars) = 0;
    Enemy_fn_OpenWound(soldier, 3);
    EXPECT_EQ(VM::mi_WoundChannel(vars, 0), 0) << "nor without wounds";
}

// Follows channel 1 through one whole life by moving the clock. The rise lasts 0.3 s and the fall
// is measured against 0.75 s; the mark 0x10 changes the heights, not the times. Number 0 of the
// key is the length and number 10 the glow.
TEST_F(SoldierVisuals, AStrongChannelPeaksAt2point5And0point6APlainOneAt2And0point3) {
    struct Case {
        bool strong;
        float peak, glow;
    } const cases[] = {{true, 2.5f, 0.6f}, {false, 2.0f, 0.3f}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.strong);
        // The phase is written straight to 1, which is what an opened wound leaves behind. The
        // first update turns it to 2 and takes the current time as the start of the rise.
        VM::mi_WoundChannel(vars, 1) = 1 | (c.strong ? 0x10 : 0);
        // Set back for the second case, because the first one leaves the clock past 100.86.
        GameTime = 100.0f;
        Enemy_fn_UpdateWounds(soldier);
        EXPECT_EQ(KeyOn(3), 1) << "key 2 + 1 switched on";
        EXPECT_EQ(Phase(1), 2);
        EXPECT_FLOAT_EQ(Value(3, 0), 0.0f);
        // 0.075 / 0.3 = 0.25, so the strong length is 0.625. The glow is already at half its
        // height here, 0.3 for the strong channel: it runs ahead of the length.
        GameTime = 100.075f; // a quarter of the rise
        Enemy_fn_UpdateWounds(soldier);
        EXPECT_NEAR(Value(3, 0), 0.25f * c.peak, 1e-4f);
        EXPECT_NEAR(Value(3, 10), 0.5f * c.glow, 1e-4f);
        // Just short of 0.3 s, so the channel is still rising. The length lacks about 2.5 * 0.0001
        // / 0.3 = 0.0008 of its peak, hence the wider tolerance of 1e-3.
        GameTime = 100.2999f; // the rise's end
        Enemy_fn_UpdateWounds(soldier);
        EXPECT_NEAR(Value(3, 0), c.peak, 1e-3f);
        EXPECT_NEAR(Value(3, 10), c.glow, 1e-4f);
        // On entering the fall the length drops at once to three quarters of the peak, 1.875
        // strong or 1.5 plain, while the glow is still full.
        GameTime = 100.3f; // the fall starts in the same frame
        Enemy_fn_UpdateWounds(soldier);
        EXPECT_EQ(Phase(1), 3);
        EXPECT_NEAR(Value(3, 0), 0.75f * c.peak, 1e-4f);
        EXPECT_NEAR(Value(3, 10), c.glow, 1e-4f);
        // 0.5625 / 0.75 = 0.75. The length has run out at this point, before the whole 0.75 s are
        // over, and that is what ends the channel.
        GameTime = 100.3f + 0.5625f; // 0.75 of the way down
        Enemy_fn_UpdateWounds(soldier);
        EXPECT_NEAR(Value(3, 0), 0.0f, 1e-4f);
        EXPECT_EQ(Phase(1), 5) << "off and done in the frame the fall ends";
        EXPECT_EQ(KeyOn(3), 0);
        EXPECT_FLOAT_EQ(Value(3, 10), 0.0f);
    }
}

// The six channels stand in six different phases, all marked. The reset sends phases 1 to 4 to
// done and leaves 0 and 5 as they are; the clearing then takes 5 to 0. Nothing but the phase bits
// may change on the way.
TEST_F(SoldierVisuals, TheResetEndsGlowingChannelsAndClearingIdlesTheDoneOnes) {
    const int32_t phases[] = {0, 1, 2, 3, 4, 5};
    for (int32_t i = 0; i < 6; ++i) VM::mi_WoundChannel(vars, i) = phases[i] | 0x10;
    Enemy_fn_ResetPelvisChannels(soldier);
    const int32_t after[] = {0, 5, 5, 5, 5, 5};
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(Phase(i), after[i]) << i;
        EXPECT_TRUE(Marked(i)) << "the mark is kept";
    }
    EXPECT_FLOAT_EQ(Value(3, 0), 0.0f);
    EXPECT_FLOAT_EQ(Value(2, 0), 1.0f) << "an idle channel is left alone: its first length";
    Enemy_fn_ClearFinishedWounds(soldier);
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(Phase(i), 0) << i;

    // A zero reference resolves to no object. The update has to report it once for the whole call,
    // not once per channel.
    VM::mo_Pelvis(vars) = 0;
    ResetTraces();
    Enemy_fn_UpdateWounds(soldier);
    EXPECT_EQ(Traces("Graphic object (Pelvis) is invalid"), 1);
}

TEST_F(SoldierVisuals, TheStanceMarksFollowTheStance) {
    VM::mi_MarksEnabled(vars) = 1;
    VM::mi_AltStance(vars) = 1;
    // The fixture starts with key 9 off and key 10 on, the opposite of what this stance wants, so
    // both keys have to be switched.
    Enemy_fn_UpdateStanceMarks(soldier);
    EXPECT_EQ(KeyOn(9), 1);
    EXPECT_EQ(KeyOn(10), 0);
    VM::mi_AltStance(vars) = 0;
    Enemy_fn_UpdateStanceMarks(soldier);
    EXPECT_EQ(KeyOn(9), 0);
    EXPECT_EQ(KeyOn(10), 1);
    Enemy_fn_HideStanceMarks(soldier);
    EXPECT_EQ(KeyOn(10), 0);
}

// Drives weapon 1 through the changes of mode. The stamp is the start time of a fade: 100 if the
// change took it from GameTime, 50 if it was left. Going from 0 to 2 changes only the number, and
// going to 0 stamps but does not touch the layer.
TEST_F(SoldierVisuals, TheWeaponGlowModeTable) {
    OBJ_tdst_GameObject *weapon = NativeObject({});
    GiveLayeredMaterial(weapon, 1, 1);
    VM::mo_Weapons(vars, 1) = AIModel_Ref(weapon);
    VM::mi_WeaponGlowEnabled(vars) = 1;
    VM::mi_WeaponGlowReady(vars) = 1;
    struct Case {
        const char *what;
        int32_t from, to;
        bool stamped;
        int32_t layer; // the layer alpha, kUntouched: not set
    } const cases[] = {
        {"to 1: the layer to 0", 0, 1, true, 0},          {"to 1 from 2", 2, 1, true, 0},
        {"to 2 from 0: set only", 0, 2, false, kUntouched}, {"to 2 from 1: the layer full", 1, 2, true, 248},
        {"to 0 from 2", 2, 0, true, kUntouched},            {"unchanged", 1, 1, false, kUntouched},
    };
    for (const Case &c : cases) {
        // Rows leave 0 or 248 behind, so the layer gets its neutral value again before each one.
        AI_EvalFunc_MATLayerBitsSet_C(weapon, 0, 0, kUntouched);
        VM::mi_WeaponGlowMode(vars, 1) = c.from;
        VM::mf_WeaponGlowTime(vars, 1) = 50.0f;
        Enemy_fn_SetWeaponGlowMode(soldier, 1, c.to);
        EXPECT_EQ(VM::mi_WeaponGlowMode(vars, 1), c.to) << c.what;
        EXPECT_FLOAT_EQ(VM::mf_WeaponGlowTime(vars, 1), c.stamped ? 100.0f : 50.0f) << c.what;
        EXPECT_EQ(TestLayerAlpha(weapon, 0, 0), c.layer) << c.what;
    }
    // The glow is still enabled and 0 to 1 is a real change, so only the ready word can hold it
    // back.
    VM::mi_WeaponGlowReady(vars) = 0;
    VM::mi_WeaponGlowMode(vars, 1) = 0;
    Enemy_fn_SetWeaponGlowMode(soldier, 1, 1);
    EXPECT_EQ(VM::mi_WeaponGlowMode(vars, 1), 0) << "not ready: no change";
}

// The expected levels are shares of 128 over 0.2 s. At 0.0625 s the share is 0.3125: mode 2 climbs
// to 0.3125 * 128 = 40 and mode 1 sinks to 0.6875 * 128 = 88. Past 0.2 s the layer is no longer
// written; mode 2 then drops to 0, while mode 1 stays 1.
TEST_F(SoldierVisuals, TheWeaponGlowFadesOverAFifthOfASecondAndAFadeInSteadies) {
    OBJ_tdst_GameObject *weapon = NativeObject({});
    GiveLayeredMaterial(weapon, 1, 1);
    VM::mo_Weapons(vars, 0) = AIModel_Ref(weapon);
    VM::mi_WeaponGlowEnabled(vars) = 1;
    struct Case {
        int32_t mode;
        float after;
        int32_t level, modeAfter;
    } const cases[] = {
        {1, 0.0625f, 88, 1}, {2, 0.0625f, 40, 2}, {2, 0.125f, 80, 2}, {2, 0.25f, kUntouched, 0}, {1, 0.25f, kUntouched, 1}};
    for (const Case &c : cases) {
        AI_EvalFunc_MATLayerBitsSet_C(weapon, 0, 0, kUntouched);
        VM::mi_WeaponGlowMode(vars, 0) = c.mode;
        VM::mf_WeaponGlowTime(vars, 0) = 100.0f;
        GameTime = 100.0f + c.after;
        Enemy_fn_UpdateWeaponGlow(soldier);
        EXPECT_EQ(TestLayerAlpha(weapon, 0, 0), c.level) << c.mode << " " << c.after;
        EXPECT_EQ(VM::mi_WeaponGlowMode(vars, 0), c.modeAfter) << c.mode << " " << c.after;
    }
    VM::mi_WeaponGlowMode(vars, 0) = 1;
    VM::mi_WeaponGlowBlocked(vars) = 1;
    // Half way through a fade, when an unblocked update would write the layer.
    GameTime = 100.1f;
    AI_EvalFunc_MATLayerBitsSet_C(weapon, 0, 0, kUntouched);
    Enemy_fn_UpdateWeaponGlow(soldier);
    EXPECT_EQ(TestLayerAlpha(weapon, 0, 0), kUntouched) << "blocked: no fade";

    // The block set above is still on, so the reset does not heed it. It also puts the mode of the
    // three weapons to 2, though this test gave an object only to weapon 0.
    Enemy_fn_ResetWeaponGlow(soldier);
    EXPECT_EQ(TestLayerAlpha(weapon, 0, 0), 248) << "full: 255 in steps of 8";
    for (int32_t w = 0; w < 3; ++w) EXPECT_EQ(VM::mi_WeaponGlowMode(vars, w), 2);
}

// Progress counts seconds from 0, and a flash past 0.15 is over. 0.5 is the resting value, far
// enough beyond the end that an update has nothing to show.
TEST_F(SoldierVisuals, TheFlashStartsOnlyWhereTheCameraLooksAndFadesByItsProgress) {
    PostFXSlots postFX;
    VM::mi_FlashEnabled(vars) = 1;
    VM::mv_FlashScreenPoint(vars) = {0.75f, 0.25f, 0.5f};
    Place(pelvis, {20.0f, 10.0f, 1.0f});
    // The camera stands at y = 0 and the pelvis at y = 10, so a sight along -y has the pelvis
    // straight behind it.
    MainCamera({20.0f, 0.0f, 1.0f}, {0.0f, -1.0f, 0.0f}); // looking away
    Enemy_fn_StartFlash(soldier);
    EXPECT_FLOAT_EQ(VM::mf_FlashProgress(vars), 0.5f) << "unseen: no flash";
    EXPECT_EQ(PostFX_IsEffectEnabled(17), 0);

    const MATH_tdst_Vector towards{0.0f, 1.0f, 0.0f};
    AI_EvalFunc_OBJSightSet_C(mainCamera, &towards);
    Enemy_fn_StartFlash(soldier);
    EXPECT_FLOAT_EQ(VM::mf_FlashProgress(vars), 0.0f);
    EXPECT_EQ(PostFX_IsEffectEnabled(17), 1) << "the distortion";
    EXPECT_FLOAT_EQ(PostFX_GetEffectValue(17, 3), 0.25f) << "the screen point less a half";
    EXPECT_FLOAT_EQ(PostFX_GetEffectValue(17, 4), -0.25f);

    FrameStep = 0.05f;
    Enemy_fn_UpdateFlash(soldier);
    EXPECT_FLOAT_EQ(VM::mf_FlashProgress(vars), 0.05f);
    EXPECT_FLOAT_EQ(PostFX_GetEffectValue(17, 5), -0.25f) << "half way up";
    // The progress passes 0.10 and 0.15 and would reach 0.20. The flash ends on the way and the
    // progress jumps to its resting 0.5, which a further update must leave alone.
    for (int i = 0; i < 3; ++i) Enemy_fn_UpdateFlash(soldier);
    EXPECT_FLOAT_EQ(VM::mf_FlashProgress(vars), 0.5f) << "past 0.15 the flash ends";
    EXPECT_EQ(PostFX_IsEffectEnabled(17), 0);
}

// The speed is per millisecond: 0.001 over a frame of 0.1 s is a step of 0.1. The offset is held
// within a quarter, and a single step within 0.22, so a long frame cannot throw the body across.
TEST_F(SoldierVisuals, TheSwayTurnsBackAtAQuarter) {
    GiveSkeleton(soldier, {64});
    VM::mi_MarksEnabled(vars) = 1;
    VM::mi_AltStance(vars) = 1;
    VM::mf_SwaySpeed(vars) = 0.001f;
    VM::mf_SwayOffset(vars) = 0.2f;
    FrameStep = 0.1f; // a step of 0.1, past the quarter: only what is left
    Enemy_fn_Sway(soldier);
    EXPECT_FLOAT_EQ(VM::mf_SwayOffset(vars), 0.25f);
    EXPECT_FLOAT_EQ(VM::mf_SwaySpeed(vars), -0.001f) << "the speed turns at the end";
    // 0.25 - 0.22 = 0.03 lies inside the range, so the speed keeps its sign this time.
    FrameStep = 1.0f; // a step of 1 is held to 0.22
    Enemy_fn_Sway(soldier);
    EXPECT_FLOAT_EQ(VM::mf_SwayOffset(vars), 0.03f);
    EXPECT_FLOAT_EQ(VM::mf_SwaySpeed(vars), -0.001f);
    VM::mi_AltStance(vars) = 0;
    // The frame step is still 1, so the sway would move visibly if the stance were not looked at.
    Enemy_fn_Sway(soldier);
    EXPECT_FLOAT_EQ(VM::mf_SwayOffset(vars), 0.03f) << "only in the alternative stance";
}

TEST_F(SoldierVisuals, TheEffectObjectsAreMadeOnceThenBroughtBack) {
    OBJ_tdst_GameObject *source = NativeObject({});
    OBJ_tdst_GameObject *follow = NativeObject({});
    VM::mo_EffectSource(vars) = AIModel_Ref(source);
    VM::mo_FollowObject(vars) = AIModel_Ref(follow);
    VM::mv_Position(vars) = {20.0f, 10.0f, 0.5f};
    Enemy_fn_PlaceEffectObjects(soldier);
    EXPECT_EQ(VM::mi_EffectActive(vars), 1);
    EXPECT_FLOAT_EQ(VM::mf_EffectTime(vars), 100.0f);
    OBJ_tdst_GameObject *effect = AIModel_ResolveRef(VM::mo_EffectObject(vars));
    // Must stop the test on null, because the object's position is read below.
    ASSERT_NE(effect, nullptr) << "duplicated from the source";
    EXPECT_NE(effect, source);
    MATH_tdst_Vector at{};
    AI_EvalFunc_OBJPosGet_C(effect, &at);
    EXPECT_FLOAT_EQ(at.x, 20.0f);
    AI_EvalFunc_OBJPosGet_C(follow, &at);
    EXPECT_FLOAT_EQ(at.z, 0.5f) << "the follow object placed too";

    VM::mv_Position(vars) = {25.0f, 10.0f, 0.5f};
    // A later call from another place: the stored reference is reused and moved, so repeated
    // effects do not pile up duplicates.
    GameTime = 101.0f;
    Enemy_fn_PlaceEffectObjects(soldier);
    EXPECT_EQ(AIModel_ResolveRef(VM::mo_EffectObject(vars)), effect) << "the same object brought back";
    AI_EvalFunc_OBJPosGet_C(effect, &at);
    EXPECT_FLOAT_EQ(at.x, 25.0f);

    VM::mf_EffectDuration(vars) = 3.0f;
    GameTime = 102.0f;
    // The timer is ended by moving its start back: 102 - 3 = 99, so the time passed equals the
    // duration and the usual check finds it over.
    Enemy_fn_ExpireEffectTimer(soldier);
    EXPECT_FLOAT_EQ(VM::mf_EffectTime(vars), 99.0f) << "its time made to have passed";
}

TEST_F(SoldierVisuals, HitParticlesTurnByTheReaction) {
    OBJ_tdst_GameObject *one = NativeObject({});
    GiveParticleGenerator(one);
    // The spawn finds its generator by this key rather than through a slot of the soldier, so the
    // object has to be bound to it first.
    AIModel_BindKey(0x33000baa, AIModel_Ref(one));
    VM::mv_Facing(vars) = {0.0f, 1.0f, 0.0f};
    VM::mv_Position(vars) = {20.0f, 10.0f, 0.0f};
    // The checks cover the number of instances and the height, z = 0 + 1, for this one reaction.
    Enemy_fn_SpawnHitParticle(soldier, 24);
    const std::vector<MATH_tdst_Vector> added = AddedInstances(one);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_FLOAT_EQ(added[0].z, 1.0f) << "a metre above";
}

TEST_F(SoldierVisuals, TheSliceGlowIsPutOut) {
    OBJ_tdst_GameObject *beam = NativeObject({});
    GiveBlades(beam, {0, 1});
    VM::mo_SliceBeam(vars) = AIModel_Ref(beam);
    VM::mf_SliceBeamTime(vars) = 99.0f;
    // A glow other than zero, like the length the key starts with, so that the zeros below prove a
    // write.
    AI_EvalFunc_MDFType23ParamSet_C(beam, 0, 10, 0.25f);
    Enemy_fn_ResetSliceGlow(soldier);
    EXPECT_FLOAT_EQ(BladesValue(beam, 0, 10), 0.0f);
    EXPECT_FLOAT_EQ(BladesValue(beam, 0, 0), 0.0f);
    for (int32_t key : {0, 1}) EXPECT_EQ(BladesOn(beam, key), 0) << "every key off";
    EXPECT_FLOAT_EQ(VM::mf_SliceBeamTime(vars), 0.0f);
}

// The strength picks the number of bursts at the bounds 2, 5 and 8, each bound belonging to the
// higher step: 1, 3, 5 or 7. The first lands exactly at the soldier and the others are scattered.
// With a radius of 2, a spread of 0.4 keeps them within 0.8 on each axis.
TEST_F(SoldierVisuals, DustBurstsByTheLandingsStrengthWhereTheSoldierTouchesGround) {
    OBJ_tdst_GameObject *dust = FootstepGenerator(1);
    ParticleGenerator *generator = GiveParticleGenerator(dust);
    struct Case {
        float strength;
        uint32_t bursts;
        float spread; // of the extra bursts, in radii
    } const cases[] = {
        {1.9f, 1, 0.0f}, {2.0f, 3, 0.4f}, {4.9f, 3, 0.4f}, {5.0f, 5, 0.6f}, {7.9f, 5, 0.6f}, {8.0f, 7, 0.8f}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.strength);
        OnGround(soldier, 1);
        ++generator->l_ChangeStamp; // a fresh state: no instance yet
        Enemy_fn_RaiseDust(soldier, c.strength, 2.0f);
        const std::vector<MATH_tdst_Vector> bursts = AddedInstances(dust);
        ASSERT_EQ(bursts.size(), c.bursts);
        EXPECT_FLOAT_EQ(bursts[0].x, 20.0f) << "the first where it stands";
        for (uint32_t i = 1; i < c.bursts; ++i) {
            EXPECT_LE(std::fabs(bursts[i].x - 20.0f), c.spread * 2.0f + 1e-5f);
            EXPECT_LE(std::fabs(bursts[i].y - 10.0f), c.spread * 2.0f + 1e-5f);
        }
        // Drops the ground contact of this round. The next round reports its own, and after the
        // last one the soldier is left in the air for the final check.
        World->l_NbReports = 0;
    }
    ++generator->l_ChangeStamp;
    // A strength that gave seven bursts on the ground, so it is the lack of contact that yields
    // none.
    Enemy_fn_RaiseDust(soldier, 8.0f, 2.0f);
    EXPECT_TRUE(AddedInstances(dust).empty()) << "in the air: no dust";
}

} // namespace

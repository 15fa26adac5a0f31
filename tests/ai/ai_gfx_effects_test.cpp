// Effect, screen-fill and post-processing built-ins run as node lists on the
// fixture's world, which is the current world: what they leave is read from
// the world's three effect lists, the renderer's post-processing slots and a
// recording display driver.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "ai/builtins/AIgfxeffects.h"
#include "collision_script_fixture.h"
#include "graphics/effects/effect.h"
#include "graphics/effects/effect_flare.h"
#include "graphics/effects/effect_minimap.h"
#include "graphics/effects/effect_element.h"
#include "graphics/effects/effect_screen.h"
#include "graphics/graphic_object.h"
#include "graphics/material.h"
#include "support/log_capture.h"
#include "support/material_rig.h"
#include "support/postfx_slots.h"
#include "support/recording_driver.h"
#include "support/world_effects.h"

namespace {

// Effect types as the create built-ins take them and as c_Type stores them. The parameter numbers
// used below start with the type they belong to: 25001 and 25100 go with type 25, 26301 with type
// 26, 24200 with type 24. A number can therefore only be paired with an effect of its own type.
constexpr int kFade = 25, kScreen = 26, kElements = 24, kEmitter = 13;

// Fixture for tests that run one or more built-ins as a node list on Self and then read the result
// behind the script's back: from the effect lists, the renderer or the value stack. The effects
// live in the current world and the key counters are globals, so SetUp puts the counters back, and
// a test with a table of cases also empties the lists between cases.
class EffectBuiltins : public CollisionScript {
protected:
    void SetUp() override {
        CollisionScript::SetUp();
        // The type table is global and outlives a test. A Retain function in the geometry entry
        // tells that it is already filled, so it is set up at most once here.
        if (!GFX_gast_TypeTable[GRO_C_TypeGeometry].pfn_Retain) GFX_InitTypeTable();
        // Automatic keys are handed out from global counters. Without this reset the expected
        // first keys, 1024 and 2048, would depend on which tests ran earlier.
        Effect_guw_NextAutoKey = Effect_C_FirstAutoKey;
        Effect_guw_NextHighKey = Effect_C_FirstHighKey;
    }
    // Gives the address of the list's head pointer rather than the first effect, so that a callee
    // such as Effect_DestroyList can change the head itself.
    static SpecialEffect **List(int list) { return Effect_WorldList(WOR_gpst_CurrentWorld, list); }
    // The number of effects of the type in a list.
    static int Count(int list, int type) { return WorldEffectCount(list, type); }
    // An element effect at the key with a bar gauge in slot 3.
    static void Gauge(int32_t key) {
        // Creation returns the key on success and -1 on refusal, so a key still in use stops the
        // helper here. An ASSERT leaves only this function: the calling test goes on with the
        // failure recorded.
        ASSERT_EQ(AI_EvalFunc_GFXEffectCreate_C(nullptr, kElements, key), key);
        // After key, slot and kind come the flags 0x11, the rectangle's x, y, width and height,
        // and the body and fill materials. The slot table below relies on the flags being 0x11 and
        // on the value not being set.
        AI_EvalFunc_GFXElementAttach_C(nullptr, key, 3, 'D', 0x11, 0.1f, 0.2f, 0.3f, 0.4f, 1, 2);
        ASSERT_NE(WorldEffectSlot(key, 3), nullptr);
    }
    // Pushes the object's address as a constant word. A null object is a legal argument and is
    // used to test a missing source.
    static void Object(Builder &l, const OBJ_tdst_GameObject *o) { l.Constant(kObject, Word(o)); }
};

// One row of a table test: prepare, run the list on Self, compare the pushed value, then look at
// the world. Only the first table's loop calls before; the slot table's loop does not, so a
// preparation given there would have no effect.
struct EffectCase {
    const char *name;
    std::function<void()> before; // null: nothing to prepare
    std::function<void(datakit::NodeListBuilder &)> list;
    int16_t row; // what is pushed (0: nothing)
    std::optional<double> pushed;
    // Called without a null check, unlike before, so a row with nothing more to look at passes a
    // function that returns true.
    std::function<bool()> after;
    bool resets = true; // the built-in addresses the called object
};

// Keys choose the list: below 1024 the keyed one, from 1024 the auto one and from 2048 the high
// one. Each row starts from empty lists, and its after function looks in the list where the effect
// should be.
TEST_F(EffectBuiltins, eachEffectBuiltInWorksOnTheListItsKeyRoutesTo) {
    using B = datakit::NodeListBuilder;
    const auto none = [] { return true; };
    // The inner function captures the key by value because it is stored in the table and runs long
    // after fadeAt has returned.
    const auto fadeAt = [](int32_t key) { return [key] { AI_EvalFunc_GFXEffectCreate_C(nullptr, kFade, key); }; };
    // Auto and high effects made by their own counters at 1500 and 3000.
    const auto routed = [] {
        // Keys well inside the two ranges show that routing goes by range, not by the first key:
        // 1500 lies between 1024 and 2048 and reaches the auto list, 3000 lies above 2048 and
        // reaches the high list.
        Effect_guw_NextAutoKey = 1500;
        Effect_guw_NextHighKey = 3000;
        AI_EvalFunc_GFXEffectCreateAuto_C(nullptr, kFade);
        AI_EvalFunc_GFXEffectCreateAutoHigh_C(nullptr, kFade);
    };
    // In the creation rows a pushed -1 means refused: key 1024 belongs to the auto range, key 5 is
    // already taken, and type 3 cannot be made. Reading from a missing effect is no failure and
    // gives 0 in the type of the reader.
    const EffectCase cases[] = {
        {"15403 makes a keyed effect", nullptr, [](B &l) { l.Int(kFade).Int(5).Call(15403); }, AI_C_Row_Int, 5,
         [] { return WorldEffect(5) && WorldEffect(5)->c_Type == kFade && Count(Effect_C_KeyedList, kFade) == 1; }},
        {"15403 with key 1024", nullptr, [](B &l) { l.Int(kFade).Int(1024).Call(15403); }, AI_C_Row_Int, -1,
         [] { return Count(Effect_C_KeyedList, kFade) + Count(Effect_C_AutoList, kFade) == 0; }},
        {"15403 with a used key", fadeAt(5), [](B &l) { l.Int(kScreen).Int(5).Call(15403); }, AI_C_Row_Int, -1,
         [] { return WorldEffect(5)->c_Type == kFade && Count(Effect_C_KeyedList, kScreen) == 0; }},
        {"15403 with a refused type", nullptr, [](B &l) { l.Int(3).Int(6).Call(15403); }, AI_C_Row_Int, -1,
         [] { return !WorldEffect(6); }},
        {"15400 the auto list", nullptr, [](B &l) { l.Int(kFade).Call(15400); }, AI_C_Row_Int, 1024,
         [] { return Count(Effect_C_AutoList, kFade) == 1; }},
        {"15423 the high list", nullptr, [](B &l) { l.Int(kFade).Call(15423); }, AI_C_Row_Int, 2048,
         [] { return Count(Effect_C_HighList, kFade) == 1; }},
        {"15418 on key 1500 reaches the auto list", routed,
         [](B &l) { l.Int(1500).Int(25100).Int(77).Call(15418); }, 0, std::nullopt,
         [] { return Effect_GetIntParam(List(Effect_C_AutoList), 1500, 25100) == 77; }},
        {"15417 on key 3000 reads the high list", [routed] {
             routed();
             // Writes straight into the high list, so that reading 88 through the built-in proves
             // which list it searched.
             Effect_SetIntParam(List(Effect_C_HighList), 3000, 25100, 88);
         },
         [](B &l) { l.Int(3000).Int(25100).Call(15417); }, AI_C_Row_Int, 88, none},
        {"15417 without the effect", nullptr, [](B &l) { l.Int(9).Int(25100).Call(15417); }, AI_C_Row_Int, 0, none},
        {"15416 then 15415", fadeAt(9), [](B &l) { l.Int(9).Int(25001).Float(2.5f).Call(15416).Int(9).Int(25001).Call(15415); },
         AI_C_Row_Float, 2.5, none},
        {"15415 without the effect", nullptr, [](B &l) { l.Int(9).Int(25001).Call(15415); }, AI_C_Row_Float, 0.0,
         none},
        {"15410 switches a state bit", fadeAt(9), [](B &l) { l.Int(9).Int(6).Int(1).Call(15410); }, 0, std::nullopt,
         [] { return WorldEffectBit(9, 6); }},
        {"15422 sets the lifetime", fadeAt(9), [](B &l) { l.Int(9).Float(0.75f).Call(15422); }, 0, std::nullopt,
         [] { return WorldEffect(9)->f_Lifetime == 0.75f; }},
        {"15422 without the effect does nothing", nullptr, [](B &l) { l.Int(9).Float(0.75f).Call(15422); }, 0,
         std::nullopt, none},
        {"15401 frees the effect", fadeAt(9), [](B &l) { l.Int(9).Call(15401).Int(9).Call(15401); }, 0, std::nullopt,
         [] { return !WorldEffect(9); }},
        {"15401 on a flare that fades when destroyed starts its fade and finds it again",
         [] {
             AI_EvalFunc_GFXEffectCreate_C(nullptr, 4, 8);
             // With the fade flag set, destroying only starts the fade. The list destroys key 8
             // twice, so the second call meets a flare that is already fading and must leave it in
             // the list.
             AI_EvalFunc_GFXEffectIntSet_C(nullptr, 8, 4100, int32_t(EffectFlare_C_FadeOnDestroy | EffectFlare_C_TestVisibility));
         },
         [](B &l) { l.Int(8).Call(15401).Int(8).Call(15401); }, 0, std::nullopt,
         [] {
             // p_Data points to a record whose layout depends on the effect's type; this cast is
             // valid only because key 8 was created as type 4, a flare.
             const SpecialEffect *flare = WorldEffect(8);
             return flare && (static_cast<const EffectFlare *>(flare->p_Data)->st_Core.ul_Flags & EffectFlare_C_Fading);
         }},
        {"15414 pushes 0", nullptr, [](B &l) { l.Int(1).Int(2).Int(3).Int(4).Call(15414); }, AI_C_Row_Int, 0, none,
         false},
        {"15419 without the effect: the zero vector", nullptr, [](B &l) { l.Int(9).Int(24200).Call(15419); },
         AI_C_Row_Vector, 0.0, none},
        {"15424 an object parameter", [] { AI_EvalFunc_GFXEffectCreate_C(nullptr, kScreen, 9); },
         [this](B &l) {
             // Parameter 26301 is the second entry of the screen effect's object array, hence the
             // check of apst_Objects[1]. The object is pushed last, after key and parameter.
             l.Int(9).Int(26301);
             Object(l, Self);
             l.Call(15424);
         },
         0, std::nullopt,
         [this] { return static_cast<const ScreenEffect *>(WorldEffect(9)->p_Data)->apst_Objects[1] == Self; }},
    };
    for (const EffectCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The keyed list has to fall within this range of list numbers: the first row leaves a
        // fade at key 5, and the row after it expects no fade in the keyed list.
        for (int list = Effect_C_AutoList; list <= Effect_C_HighList; ++list) Effect_DestroyList(List(list), 0);
        // Rewound for every row, since 15400 must push 1024 and 15423 must push 2048 wherever they
        // stand in the table. This has to come before the row's preparation, which may set the
        // counters itself.
        Effect_guw_NextAutoKey = Effect_C_FirstAutoKey;
        Effect_guw_NextHighKey = Effect_C_FirstHighKey;
        if (c.before) c.before();
        On(Self, c.list, c.resets);
        // The pushed value is checked while it is still on the stack; the drop at the end of the
        // loop then empties the stack, so that no row sees values of an earlier one.
        ExpectPushed(c.row, c.pushed);
        EXPECT_TRUE(c.after());
        AI_DropValues(AI_gi_StackLevel);
    }
}

// Sends a vector through the setter and back through the getter, with three different components,
// one of them negative, so that swapped or lost components show up.
TEST_F(EffectBuiltins, vectorsGoInAndComeBackOut) {
    Gauge(7);
    const Vec at{1.0f, -2.0f, 3.5f};
    On(Self, [&](Builder &l) {
        l.Int(7).Int(24200);
        Vector(l, at);
        l.Call(15420);
    });
    // The stored vector is compared directly before the getter is tried, so a failure tells
    // whether writing or reading went wrong.
    ExpectVec(*WorldEffectVector(7, 24200), at);
    ExpectVec(VectorOn(Self, [](Builder &l) { l.Int(7).Int(24200).Call(15419); }), at);
}

// 15412: the source's visual material, a sub-material of a multi-material
// taken modulo its count, the multi-material itself for a negative number.
TEST_F(EffectBuiltins, theMaterialComesFromTheSourcesVisual) {
    OBJ_tdst_GameObject *source = ScriptObject(Instance());
    MultiMaterial *multi = GiveLayeredMaterial(source, 3, 1);
    OBJ_tdst_GameObject *bare = ScriptObject(Instance());
    ASSERT_EQ(AI_EvalFunc_GFXEffectCreate_C(nullptr, kFade, 9), 9);
    // With three sub-materials, number 4 wraps to 4 % 3 = 1 and number 2 stays 2. The order of the
    // rows matters: the -1 row leaves the multi-material's header on the effect, and the last two
    // rows expect to find exactly that, untouched.
    const struct {
        OBJ_tdst_GameObject *source;
        int32_t sub;
        GraphicObject *want;
    } cases[] = {{source, 4, multi->dpst_SubMaterials[1]},
                 {source, 2, multi->dpst_SubMaterials[2]},
                 {source, -1, &multi->st_Header},
                 {bare, 0, &multi->st_Header}, // no visual: nothing changes
                 {nullptr, 0, &multi->st_Header}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sub);
        On(Self, [&](Builder &l) {
            l.Int(9);
            Object(l, c.source);
            l.Int(c.sub).Call(15412);
        });
        // The pointers are compared, not the contents: the effect must refer to the source's own
        // material and not to an equal one.
        EXPECT_EQ(WorldEffect(9)->pst_Material, c.want);
    }
}

// 15425 takes the screen effects of the auto and high lists only, and
// switches post-processing effects 17 and 4 off.
TEST_F(EffectBuiltins, clearingTheAutoListsRemovesOnlyTheirScreenEffects) {
    PostFXSlots postFX;
    // Effect 1 is the control: it is switched on with 17 and 4 and must still be on afterwards,
    // which rules out that everything is switched off.
    for (uint32_t n : {17u, 4u, 1u}) PostFX_SetEffectEnabled(n, 1);
    AI_EvalFunc_GFXEffectCreate_C(nullptr, kScreen, 3);
    // The number exceeds 32 so that a removal working through a batch of that size would leave
    // some behind and fail the count of 0.
    for (int i = 0; i < 40; ++i) AI_EvalFunc_GFXEffectCreateAuto_C(nullptr, kScreen); // more than 32
    // A fade in the same auto list, behind the screen effects, shows that the removal goes by type
    // and does not empty the list.
    AI_EvalFunc_GFXEffectCreateAuto_C(nullptr, kFade);
    for (int i = 0; i < 3; ++i) AI_EvalFunc_GFXEffectCreateAutoHigh_C(nullptr, kScreen);
    On(Self, [](Builder &l) { l.Call(15425); }, false);
    EXPECT_EQ(Count(Effect_C_AutoList, kScreen), 0);
    EXPECT_EQ(Count(Effect_C_HighList, kScreen), 0);
    EXPECT_EQ(Count(Effect_C_AutoList, kFade), 1) << "other types stay";
    EXPECT_EQ(Count(Effect_C_KeyedList, kScreen), 1) << "the keyed list is not touched";
    EXPECT_EQ(PostFX_IsEffectEnabled(17), 0);
    EXPECT_EQ(PostFX_IsEffectEnabled(4), 0);
    EXPECT_EQ(PostFX_IsEffectEnabled(1), 1);
}

TEST_F(EffectBuiltins, theScreenFadeRestartLeavesOneFadeWithTheLastValues) {
    // Builds the list for one restart. The arguments are captured by value because the returned
    // function runs after this one has ended.
    const auto restart = [](int32_t colour, float in, float hold, float out) {
        return [=](Builder &l) { l.Int(colour).Float(in).Float(hold).Float(out).Call(15516); };
    };
    On(Self, restart(0x11223344, 1.0f, 2.0f, 3.0f), false);
    // The second run differs from the first in all four values, so any value kept from the first
    // fade fails one of the checks below.
    On(Self, restart(int32_t(0xff000000), 0.5f, 4.0f, 0.25f), false);
    EXPECT_EQ(Count(Effect_C_KeyedList, kFade), 1);
    // 1023 is the last key of the keyed range. The script does not pass it: the built-in uses it
    // for its own fade, which is why a second restart finds the first.
    ASSERT_NE(WorldEffect(1023), nullptr);
    // The list runs on Self, yet the fade has no owner: it is not tied to the object that asked
    // for it.
    EXPECT_EQ(WorldEffect(1023)->pst_Owner, nullptr);
    // The colour travels as a signed 32-bit integer. 0xff000000 is above the largest positive one,
    // so both sides are cast and the same 32 bits are compared.
    EXPECT_EQ(AI_EvalFunc_GFXEffectIntGet_C(nullptr, 1023, 25100), int32_t(0xff000000));
    // Parameters 25000, 25001 and 25002 hold the in, hold and out times in the order of the
    // script's arguments. The values are exact binary fractions, so plain equality is enough.
    EXPECT_EQ(AI_EvalFunc_GFXEffectFloatGet_C(nullptr, 1023, 25000), 0.5f);
    EXPECT_EQ(AI_EvalFunc_GFXEffectFloatGet_C(nullptr, 1023, 25001), 4.0f);
    EXPECT_EQ(AI_EvalFunc_GFXEffectFloatGet_C(nullptr, 1023, 25002), 0.25f);
}

// The slot built-ins over a bar gauge in slot 3 of element effect 7; a slot
// or effect that is missing changes nothing and reads 0.
TEST_F(EffectBuiltins, eachSlotBuiltInReachesTheSlotsObject) {
    using B = datakit::NodeListBuilder;
    // Looked up anew at each call, because the loop destroys and rebuilds effect 7 for each row
    // and a kept pointer would dangle. It gives null when slot 3 holds another class.
    const auto gauge = [] { return dynamic_cast<const EffectElement *>(WorldEffectSlot(7, 3)); };
    const auto none = [] { return true; };
    // The flags start at 0x11. For 15445, clearing 0x13 leaves 0 and setting 0x102 then gives
    // 0x102; had the clearing come last, 0x113 without 0x13 would have left 0x100.
    const EffectCase cases[] = {
        {"15444 the flags", nullptr, [](B &l) { l.Int(7).Int(3).Call(15444); }, AI_C_Row_Int, 0x11, none},
        {"15445 set wins over clear", nullptr, [](B &l) { l.Int(7).Int(3).Int(0x102).Int(0x13).Call(15445); }, 0,
         std::nullopt, [&] { return gauge()->ul_Flags == 0x102u; }},
        {"15447 then 15446", nullptr, [](B &l) { l.Int(7).Int(3).Float(0.25f).Call(15447).Int(7).Int(3).Call(15446); },
         AI_C_Row_Float, 0.25, none},
        {"15449 then 15448", nullptr, [](B &l) { l.Int(7).Int(3).Float(8.0f).Call(15449).Int(7).Int(3).Call(15448); },
         AI_C_Row_Float, 8.0, none},
        {"15459 truncates and clamps", nullptr,
         [](B &l) { l.Int(7).Int(3).Float(257.9f).Float(300.0f).Float(-1.5f).Call(15459); }, 0, std::nullopt,
         [&] {
             // The two materials are cut to a byte and only the colour is clamped. 257.9 becomes
             // 257 and its low byte is 1; -1.5 becomes -1, which is 255 as a byte; 300 is limited
             // to 255, where its low byte would have been 44.
             return gauge()->uc_HighlightMaterial == 1 && gauge()->uc_FlashColor == 255 &&
                    gauge()->uc_FlashMaterial == 255;
         }},
        {"15461 restarts the flash", nullptr, [](B &l) { l.Int(7).Int(3).Call(15461); }, 0, std::nullopt,
         [&] { return gauge()->st_FlashTimer.b_Running; }},
        {"15463 then 15462", nullptr, [](B &l) { l.Int(7).Int(3).Float(0.6f).Call(15463).Int(7).Int(3).Call(15462); },
         AI_C_Row_Float, 0.6, none},
        {"15465 the rectangle", nullptr,
         [](B &l) { l.Int(7).Int(3).Float(1).Float(2).Float(3).Float(4).Int(5).Int(6).Call(15465); }, 0, std::nullopt,
         [&] {
             // Six different numbers, one per argument, so that two swapped fields cannot pass
             // unnoticed.
             const EffectElement *g = gauge();
             return g->f_X == 1 && g->f_Y == 2 && g->f_W == 3 && g->f_H == 4 && g->uc_BodyMaterial == 5 &&
                    g->uc_FillMaterial == 6;
         }},
        {"15456 an image, then 15464 its window", nullptr,
         [](B &l) {
             // Fills slot 4, which is empty until then, and leaves the gauge in slot 3 alone. Both
             // materials are -1, stored in a byte as 255.
             l.Int(7).Int(4).Int(1).Float(0).Float(0).Float(1).Float(1).Int(-1).Int(-1).Call(15456);
             l.Int(7).Int(4).Float(0.5f).Float(0).Float(1).Float(1).Call(15464);
         },
         0, std::nullopt,
         [] {
             // The window's four numbers are kept in af_Class, so its first number, 0.5, is
             // expected at index 0. The cast gives null if the slot holds anything but an image.
             const auto *image = dynamic_cast<const ImageElement *>(WorldEffectSlot(7, 4));
             return image && image->af_Class[0] == 0.5f && image->uc_BodyMaterial == 255;
         }},
        {"15453 a radial gauge replaces the bar", nullptr,
         [](B &l) { l.Int(7).Int(3).Int(0).Float(0).Float(0).Float(1).Float(1).Int(0).Int(0).Call(15453); }, 0,
         std::nullopt, [] { return dynamic_cast<const RadialGauge *>(WorldEffectSlot(7, 3)) != nullptr; }},
        {"15455 an icon", nullptr,
         [](B &l) { l.Int(7).Int(5).Int(0).Float(0).Float(0).Float(1).Float(1).Int(0).Int(0).Call(15455); }, 0,
         std::nullopt, [] { return dynamic_cast<const IconElement *>(WorldEffectSlot(7, 5)) != nullptr; }},
        {"15454 a bar gauge", nullptr,
         [](B &l) { l.Int(7).Int(5).Int(0).Float(0).Float(0).Float(1).Float(1).Int(0).Int(0).Call(15454); }, 0,
         std::nullopt, [] { return dynamic_cast<const BarGaugeB *>(WorldEffectSlot(7, 5)) != nullptr; }},
        {"15452 a scrolling animator of the called object", nullptr,
         [](B &l) { l.Int(7).Int(6).Int(0x100).Float(0.1f).Float(0.9f).Call(15452); }, 0, std::nullopt,
         [this] {
             // The script passes no object: the animator takes the one the list runs on. The two
             // limits are stored unchanged, so comparing them with the same float literals is
             // exact.
             const auto *a = dynamic_cast<const ObjectAnimatorScroll *>(WorldEffectSlot(7, 6));
             return a && a->pst_Object == Self && a->f_From == 0.1f && a->f_To == 0.9f && a->ul_Flags == 0x100u;
         }},
        {"15451 a fading animator", nullptr, [](B &l) { l.Int(7).Int(6).Int(1).Call(15451); }, 0, std::nullopt,
         [] { return dynamic_cast<const ObjectAnimatorFade *>(WorldEffectSlot(7, 6)) != nullptr; }},
        {"15450 a plain animator", nullptr, [](B &l) { l.Int(7).Int(6).Int(1).Call(15450); }, 0, std::nullopt,
         [] {
             // A cast to ObjectAnimator also accepts classes derived from it, so it cannot tell a
             // plain animator from a fading one by itself; the fading class is ruled out first.
             const EffectAnimator *a = WorldEffectSlot(7, 6);
             return a && !dynamic_cast<const ObjectAnimatorFade *>(a) && dynamic_cast<const ObjectAnimator *>(a);
         }},
        {"15444 on an empty slot", nullptr, [](B &l) { l.Int(7).Int(9).Call(15444); }, AI_C_Row_Int, 0, none},
        {"15446 on a missing effect", nullptr, [](B &l) { l.Int(8).Int(3).Call(15446); }, AI_C_Row_Float, 0.0, none},
        {"15447 on a slot past the last", nullptr, [](B &l) { l.Int(7).Int(64).Float(0.5f).Call(15447); }, 0,
         std::nullopt, [&] { return gauge()->f_Value == 0.0f; }},
        {"15454 on a missing effect makes nothing", nullptr,
         [](B &l) { l.Int(8).Int(3).Int(0).Float(0).Float(0).Float(1).Float(1).Int(0).Int(0).Call(15454); }, 0,
         std::nullopt, [] { return !WorldEffect(8); }},
    };
    for (const EffectCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Only the keyed list is emptied, since the rows work on keys 7 and 8. It must happen
        // before the gauge is made: key 7 would still be taken and creation would return -1.
        Effect_DestroyList(List(Effect_C_KeyedList), 0);
        Gauge(7);
        On(Self, c.list, c.resets);
        ExpectPushed(c.row, c.pushed);
        EXPECT_TRUE(c.after());
        AI_DropValues(AI_gi_StackLevel);
    }
}

// 15514: four emitters in the auto list when the source has a visual material.
TEST_F(EffectBuiltins, anExplosionNeedsItsSourcesMaterial) {
    // The bare object has no visual and so no material to give. It is tried first, while the auto
    // list is empty, so the later count of 4 comes from the second call alone.
    OBJ_tdst_GameObject *bare = ScriptObject(Instance()), *source = ScriptObject(Instance());
    GiveLayeredMaterial(source, 1, 1);
    // Runs 15514 with two numbers, a position and the source object, in that order. The list runs
    // on Self, so caller and source are different objects.
    const auto spawn = [&](OBJ_tdst_GameObject *from) {
        On(Self, [&](Builder &l) {
            l.Float(2.0f).Float(1.0f);
            Vector(l, {1, 2, 3});
            Object(l, from);
            l.Call(15514);
        });
    };
    spawn(bare);
    EXPECT_EQ(Count(Effect_C_AutoList, kEmitter), 0);
    spawn(source);
    EXPECT_EQ(Count(Effect_C_AutoList, kEmitter), 4);
    // Walks the whole auto list without looking at types, which works because the four emitters
    // are all it holds. The owner is the calling object while the material is the source's.
    for (SpecialEffect *e = *List(Effect_C_AutoList); e; e = e->pst_Next) {
        EXPECT_EQ(e->pst_Owner, Self);
        EXPECT_EQ(e->pst_Material, OBJ_pst_GetVisual(source)->pst_Material);
    }
}

TEST_F(EffectBuiltins, postProcessingIsSwitchedSetAndReadByIndex) {
    PostFXSlots postFX;
    // The four arguments are the effect, its switch, a parameter index and the value: one call
    // both enables effect 17 and sets its parameter 6 to 0.3.
    On(Self, [](Builder &l) { l.Int(17).Int(1).Int(6).Float(0.3f).Call(15600); }, false);
    EXPECT_EQ(PostFX_IsEffectEnabled(17), 1);
    On(Self, [](Builder &l) { l.Int(17).Int(6).Call(15601); }, false);
    ExpectPushed(AI_C_Row_Float, 0.3);
    AI_DropValues(1);
    // Effect 24 is enabled past the script, so that 15602 has a 1 to read. Its neighbour 23 stays
    // off and reads 0, which shows that the index is not shifted by one.
    PostFX_SetEffectEnabled(24, 1);
    EXPECT_EQ(IntOn(Self, [](Builder &l) { l.Int(24).Call(15602); }, false), 1);
    AI_DropValues(1);
    EXPECT_EQ(IntOn(Self, [](Builder &l) { l.Int(23).Call(15602); }, false), 0);
    AI_DropValues(1);
    // An unknown effect reads 0 just like one that is switched off, so the log message is what
    // tells them apart. Capturing starts only now, after the valid reads.
    LogCapture log;
    EXPECT_EQ(IntOn(Self, [](Builder &l) { l.Int(25).Call(15602); }, false), 0) << "no effect 25";
    AI_DropValues(1);
    EXPECT_NE(log.Text().find("no post-processing effect 25"), std::string::npos);
}

// 15402 through the display that last rendered a world: the screen camera,
// the identity matrix, two fill requests and the depth-only clear.
// The fill requests the driver got: their ids and records.
std::vector<std::pair<uint32_t, DRV_tdst_ScreenFill>> g_fills;

TEST_F(EffectBuiltins, theScreenFillDrawsThroughTheLastWorldDisplay) {
    // Without a world display the built-in must return before touching a driver. It returns -1
    // here and also after drawing, so the result does not tell whether anything was drawn; the
    // recorded calls do.
    GFX_gpst_WorldDisplay = nullptr;
    EXPECT_EQ(AI_EvalFunc_GFXScreenFill_C(0, 128), -1) << "no world rendered: nothing drawn";
    DisplayData *display = Display_Create();
    RecordingDriver driver;
    driver.Install(display);
    g_fills.clear();
    // Set after Install, so that it replaces whatever the recorder put there. The function
    // captures nothing and therefore writes to the file-level g_fills, which is cleared just
    // before.
    display->st_Driver.Request = [](uint32_t id, intptr_t argument) -> intptr_t {
        // Copies the record at once, because the driver only gets a pointer to it and the caller
        // may reuse or drop the record after the request.
        g_fills.emplace_back(id, *reinterpret_cast<const DRV_tdst_ScreenFill *>(argument));
        return 0;
    };
    // Remembered to check that the built-in draws on the world display without leaving it behind
    // as the current one.
    DisplayData *saved = GFX_gpst_CurrentDisplay;
    GFX_gpst_WorldDisplay = display;
    // Sets up the screen camera before the fill, which hands it to the driver; its values are
    // checked below.
    Camera_InitScreenCamera();
    EXPECT_EQ(IntOn(Self, [](Builder &l) { l.Int(7).Int(128).Call(15402); }, false), -1);
    AI_DropValues(1);
    EXPECT_EQ(driver.Calls("SetCamera").size(), 1u);
    ASSERT_EQ(driver.cameras.size(), 1u);
    const DisplayCamera &camera = driver.cameras[0];
    EXPECT_EQ(camera.ul_Flags, 2u);
    EXPECT_EQ(camera.f_Near, 1.0f);
    EXPECT_EQ(camera.f_Far, 0.0f);
    EXPECT_EQ(camera.f_AspectFactor, 1.0f);
    EXPECT_EQ(camera.f_OrthoSize, 80.0f);
    ASSERT_EQ(driver.matrices.size(), 1u);
    EXPECT_EQ(driver.matrices[0].Ix, 1.0f);
    EXPECT_EQ(driver.matrices[0].T.x, 0.0f);
    // An ASSERT, because the loop below indexes both entries and would read past the end if a
    // request were missing.
    ASSERT_EQ(g_fills.size(), 2u) << "request 23 twice";
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const auto &[id, fill] = g_fills[i];
        EXPECT_EQ(id, 23u);
        for (int corner = 0; corner < 4; ++corner) {
            // Alpha 128 is 0x80 and lands in the top byte: 0x80000000. The first argument, 7,
            // leaves no trace in the colour.
            EXPECT_EQ(fill.aul_Colors[corner], 0x80000000u) << "black at alpha 128";
            // The same rectangle is sent at both depths, first at -1 and then at 1. Only the size
            // of x and y is checked, so the order of the corners is left open.
            EXPECT_EQ(fill.ast_Corners[corner].z, i == 0 ? -1.0f : 1.0f);
            EXPECT_EQ(std::fabs(fill.ast_Corners[corner].x), 1.0f);
            EXPECT_EQ(std::fabs(fill.ast_Corners[corner].y), 1.0f);
        }
    }
    EXPECT_NE(display->ul_State & GFX_C_State_ClearDepthOnly, 0u);
    EXPECT_EQ(GFX_gpst_CurrentDisplay, saved) << "the current display is left as it was";
    // Restores the current display even if the check above has failed, so that the display
    // destroyed next cannot remain current.
    GFX_gpst_CurrentDisplay = saved;
    Display_Destroy(display);
    EXPECT_EQ(GFX_gpst_WorldDisplay, nullptr) << "forgotten with its display";
}

// 15515 edits the markers of the minimap of the key: mode 0 sets the tracked
// one, 1 appends, -1 removes the marker equal to the object; a key without a
// minimap changes nothing.
TEST_F(EffectBuiltins, theMarkerEditReachesTheMinimapsMarkers) {
    constexpr int32_t kMinimap = 16, kMap = 9;
    ASSERT_EQ(AI_EvalFunc_GFXEffectCreate_C(nullptr, kMinimap, kMap), kMap);
    OBJ_tdst_GameObject *a = ScriptObject(Instance()), *b = ScriptObject(Instance());
    // Makes the list for one edit: key, object, mode and icon, in that order. The values are
    // captured by copy, since the list is built later.
    const auto edit = [](int32_t key, const OBJ_tdst_GameObject *o, int32_t mode, int32_t icon) {
        return [=](Builder &l) {
            l.Int(key);
            Object(l, o);
            l.Int(mode).Int(icon).Call(15515);
        };
    };
    // Read once and used after each edit, which holds as long as the edits change the effect's
    // record in place.
    const auto *map = static_cast<const EffectMinimap *>(WorldEffect(kMap)->p_Data);
    On(Self, edit(kMap, a, 0, 3), false);
    On(Self, edit(kMap, b, 1, 0x12), false);
    EXPECT_EQ(AI_gi_StackLevel, 0);
    ASSERT_EQ(map->l_MarkerCount, 2);
    EXPECT_EQ(map->apst_Markers[0], a);
    EXPECT_EQ(map->apst_Markers[1], b);
    EXPECT_EQ(map->aul_MarkerIcons[1], 0x12u);
    // Removing the first of two markers tells moving the last one into the gap from merely
    // shortening the count: the count falls from 2 to 1 and b must move from index 1 to index 0.
    On(Self, edit(kMap, a, -1, 0), false);
    ASSERT_EQ(map->l_MarkerCount, 1);
    EXPECT_EQ(map->apst_Markers[0], b) << "the last marker takes the removed one's place";
    // Mode 1 would append, so an edit that ignored the key would raise the count to 2.
    On(Self, edit(kMap + 1, a, 1, 0), false);
    EXPECT_EQ(map->l_MarkerCount, 1) << "no minimap at that key";
}

} // namespace

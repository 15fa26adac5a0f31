// Light built-ins run as node lists on light objects of the fixture's world.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "ai/ai_objects.h"
#include "ai/builtins/AIlight.h"
#include "engine/OBJects/OBJidentity.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/render/object_lights.h"
#include "graphics/display.h"
#include "graphics/light.h"
#include "collision_script_fixture.h"

namespace {

class LightBuiltins : public CollisionScript {
protected:
    // The type table is started afresh before the light type is registered, and both come before
    // the world is set up, because creating a light object needs its type.
    void SetUp() override {
        GFX_InitTypeTable();
        Light_Register();
        CollisionScript::SetUp();
    }
    // The world goes first, while the light type is still registered. Resetting the table
    // afterwards keeps the type out of other tests.
    void TearDown() override {
        CollisionScript::TearDown();
        GFX_InitTypeTable();
    }
    // A light object of the given kind: near 2, far 5, flags 0x200100 | kind.
    OBJ_tdst_GameObject *LightObject(uint32_t kind) {
        OBJ_tdst_GameObject *o = ScriptObject(Instance());
        // Adding the identity flag is what gives the object its light. The kind then goes into the
        // low bits of the light's flags, which start at 0.
        OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags | OBJ_C_IdentityFlag_Lights, o->ul_IdentityFlags);
        Light_OfObject(o)->ul_Flags |= kind;
        return o;
    }
};

// One built-in call on a fresh light. pushed is empty when the call must push nothing, and after
// checks the light itself once the list has run.
struct Case {
    const char *name;
    uint32_t kind;
    std::function<void(datakit::NodeListBuilder &)> list;
    int16_t row; // what is pushed (0: nothing)
    std::optional<double> pushed;
    std::function<bool(const Light &)> after;
};

TEST_F(LightBuiltins, eachBuiltInReadsAndWritesItsLight) {
    using B = datakit::NodeListBuilder;
    // Shifting by 4 drops the kind, so 0x200103 still compares as 0x20010 and one check serves
    // lights of different kinds.
    const auto same = [](const Light &l) { return l.f_Near == 2.0f && l.f_Far == 5.0f && l.ul_Flags >> 4 == 0x20010; };
    // The kind decides whether near and far exist for a script: kinds 2 and 3 read their values,
    // kinds 1 and 4 read 0, and 8502 leaves kind 1 alone. A negative distance means keep the old
    // one, and near and far are not put in order. Bit numbers count modulo 32: 33 is bit 1, mask
    // 0x2, and 40 is bit 8, which is set from the start. Bit 21 is 0x200000, so clearing it leaves
    // 0x100.
    const Case cases[] = {
        {"8500 the colour", 0, [](B &l) { l.Call(8500); }, AI_C_Row_Int, 0xFFFFFF, same},
        {"8501 a new colour", 0, [](B &l) { l.Int(0x123456).Call(8501); }, 0, std::nullopt,
         [](const Light &l) { return l.ul_Color == 0x123456u; }},
        {"8502 (-1, 10) on kind 0 keeps near", 0, [](B &l) { l.Float(-1.0f).Float(10.0f).Call(8502); }, 0,
         std::nullopt, [](const Light &l) { return l.f_Near == 2.0f && l.f_Far == 10.0f; }},
        {"8502 (3, -2) on kind 3 keeps far", 3, [](B &l) { l.Float(3.0f).Float(-2.0f).Call(8502); }, 0,
         std::nullopt, [](const Light &l) { return l.f_Near == 3.0f && l.f_Far == 5.0f; }},
        {"8502 on kind 1 changes nothing", 1, [](B &l) { l.Float(3.0f).Float(9.0f).Call(8502); }, 0, std::nullopt,
         same},
        {"8502 stores near above far unchanged", 2, [](B &l) { l.Float(9.0f).Float(1.0f).Call(8502); }, 0,
         std::nullopt, [](const Light &l) { return l.f_Near == 9.0f && l.f_Far == 1.0f; }},
        {"8503 kind 2", 2, [](B &l) { l.Call(8503); }, AI_C_Row_Float, 2.0, same},
        {"8503 kind 1 reads 0", 1, [](B &l) { l.Call(8503); }, AI_C_Row_Float, 0.0, same},
        {"8504 kind 3", 3, [](B &l) { l.Call(8504); }, AI_C_Row_Float, 5.0, same},
        {"8504 kind 4 reads 0", 4, [](B &l) { l.Call(8504); }, AI_C_Row_Float, 0.0, same},
        {"8507 n = 33 sets bit 0x2", 0, [](B &l) { l.Int(33).Int(1).Call(8507); }, 0, std::nullopt,
         [](const Light &l) { return l.ul_Flags == 0x200102u; }},
        {"8507 clears bit 21", 0, [](B &l) { l.Int(21).Int(0).Call(8507); }, 0, std::nullopt,
         [](const Light &l) { return l.ul_Flags == 0x100u; }},
        {"8508 bit 8", 0, [](B &l) { l.Int(8).Call(8508); }, AI_C_Row_Int, 1, same},
        {"8508 bit 40 is bit 8", 0, [](B &l) { l.Int(40).Call(8508); }, AI_C_Row_Int, 1, same},
        {"8508 bit 9", 0, [](B &l) { l.Int(9).Call(8508); }, AI_C_Row_Int, 0, same},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new light for each case keeps one case's writes out of the next.
        OBJ_tdst_GameObject *o = LightObject(c.kind);
        On(o, c.list);
        ExpectPushed(c.row, c.pushed);
        EXPECT_TRUE(c.after(*Light_OfObject(o)));
    }
}

TEST_F(LightBuiltins, objectsThatAreNotLightsReadZeroAndChangeNothing) {
    OBJ_tdst_GameObject *plain = Self;
    ASSERT_EQ(Light_OfObject(plain), nullptr);
    for (int16_t id : {8500, 8503, 8504}) {
        SCOPED_TRACE(id);
        On(plain, [id](datakit::NodeListBuilder &l) { l.Call(id); });
        // Even without a light a reader pushes a value of its usual row, so a script that expects
        // one keeps its stack balanced.
        ExpectPushed(id == 8500 ? AI_C_Row_Int : AI_C_Row_Float, 0.0);
        AI_gi_StackLevel = 0;
    }
    On(plain, [](datakit::NodeListBuilder &l) { l.Int(3).Call(8508); });
    ExpectPushed(AI_C_Row_Int, 0);
    AI_gi_StackLevel = 0;
    // The setter must still consume its two arguments and push nothing.
    On(plain, [](datakit::NodeListBuilder &l) { l.Int(3).Int(1).Call(8507); });
    ExpectPushed(0, std::nullopt);
}

TEST_F(LightBuiltins, theDisplayOptionBitFollowsValuesOneAndZeroOnly) {
    On(Self, [](datakit::NodeListBuilder &l) { l.Int(1).Call(8514); }, false);
    ExpectPushed(AI_C_Row_Int, 0); // no display: nothing, 0
    AI_gi_StackLevel = 0;
    DisplayData *display = Display_Create();
    GFX_gpst_CurrentDisplay = display;
    EXPECT_TRUE(display->st_TextureOptions[0] & 0x4000) << "set at creation";
    struct Step {
        int32_t value;
        int32_t before;
        bool after;
    };
    // The call returns the state before the change, so each step's answer shows what the previous
    // step left. 2 and 5 only report it, 0 clears the bit and 1 sets it again.
    for (const Step &s : {Step{2, 1, true}, Step{0, 1, false}, Step{5, 0, false}, Step{1, 0, true}}) {
        SCOPED_TRACE(s.value);
        On(Self, [&s](datakit::NodeListBuilder &l) { l.Int(s.value).Call(8514); }, false);
        ExpectPushed(AI_C_Row_Int, s.before);
        AI_gi_StackLevel = 0;
        EXPECT_EQ(bool(display->st_TextureOptions[0] & 0x4000), s.after);
    }
    // The global is cleared before the display is destroyed so that it does not point to freed
    // memory.
    GFX_gpst_CurrentDisplay = nullptr;
    Display_Destroy(display);
}

} // namespace

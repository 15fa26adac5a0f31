// Text object built-ins run as node lists on a script object of the
// fixture's world whose visual holds a text of 64 letters: the edge cases of
// both halves of the group in one table, the calls on an object without a
// text, and the built-ins that address no called object.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include "base/memory/address32.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJidentity.h"
#include "engine/OBJects/OBJstruct.h"
#include "graphics/geometry.h"
#include "graphics/graphic_object.h"
#include "graphics/material.h"
#include "graphics/text/text_ops.h"
#include "collision_script_fixture.h"

namespace {

// The ID whose row AI_gw_TypeRowString holds; Str tags its constants with it.
constexpr int16_t kTextStringType = 38;

// Runs node lists against text objects. Results stay on the global script stack until Reset, so a
// test that runs several lists has to check and then reset after each list that pushes a value.
class TextObjectBuiltins : public CollisionScript {
protected:
    void SetUp() override {
        GFX_InitTypeTable();
        CollisionScript::SetUp();
        TextObj_InitModule();
        // The key list belongs to the module and not to an object. Emptying it makes positions
        // count from 0, which the key test relies on when it expects 77 at 0 and 78 at 1.
        TextObj_ClearKeys();
    }
    // The world comes down while the text module is still open, since its objects can have texts
    // on their visuals.
    void TearDown() override {
        CollisionScript::TearDown();
        TextObj_CloseModule();
        GFX_InitTypeTable();
    }
    // A script object whose visual holds a new text of `letters` letters.
    OBJ_tdst_GameObject *TextObject(int32_t letters = 64) {
        OBJ_tdst_GameObject *o = ScriptObject(Instance());
        // The second argument is the new set of flags and the third the set before the change.
        // This comes before OBJ_pst_GetVisual(o), whose result is dereferenced below without a
        // check.
        OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags | OBJ_C_IdentityFlag_Visu | OBJ_C_IdentityFlag_BaseObject,
                                o->ul_IdentityFlags);
        TextObj_tdst_Data *text = TextObj_Create();
        text->l_LetterCapacity = letters;
        // The array must have exactly l_LetterCapacity records, so both are set from `letters`;
        // change them together.
        text->dst_Letter =
            static_cast<TextObj_tdst_Letter *>(Mem_AllocZeroed(uint32_t(letters) * sizeof(TextObj_tdst_Letter)));
        // The visual's pointer is assigned directly, which counts nothing, so the reference it
        // holds is taken by hand.
        GRO_AddRef(text);
        OBJ_pst_GetVisual(o)->pst_GraphicObject = text;
        return o;
    }
    // A string value: the address word of a string of the program's constants.
    static void Str(Builder &l, const char *text) { l.Constant(kTextStringType, int32_t(Mem_PtrToWord(text))); }
    // All strings of a text share one letter array, and a string is the range of uw_Count letters
    // from uw_First. The character is the low byte of the flags; the mask drops the other bits, so
    // a letter stored as 0x0241 reads as 'A' here.
    static std::string Chars(OBJ_tdst_GameObject *o, int string) {
        TextObj_tdst_Data *text = TextObj_GetData(o);
        const TextObj_tdst_String &s = text->dst_String[string];
        std::string out;
        for (int i = 0; i < s.uw_Count; ++i) out += char(text->dst_Letter[s.uw_First + i].ul_Flags & 0xFF);
        return out;
    }
    // Drops whatever the last list pushed, so that the next ExpectPushed doesn't see an old value.
    void Reset() { AI_gi_StackLevel = 0; }
};

// One run of a list. `row` is the type row of the value left on the stack, and row 0 with no
// `pushed` value means that the list leaves nothing. `after` inspects the text itself, for effects
// that the stack doesn't show.
struct TextCase {
    const char *name;
    std::function<void(datakit::NodeListBuilder &)> list; // on string 0 holding kTextStart
    int16_t row;
    // A double holds every int32_t exactly, so integer and float results can share this field.
    // Colours are cast to int32_t first, which makes 0xFFFFFFFF come out as -1.
    std::optional<double> pushed;
    std::function<bool(OBJ_tdst_GameObject *)> after;
};

// Two lines, "ab" and "cd ef", the c of class 1.
const char kTextStart[] = "ab\n\\m1\\cd ef";
// A list carries only the address of its string, so the characters must outlive the run; arrays at
// namespace scope do.
const char kTextHello[] = "hello";
const char kTextAb1[] = "ab1";

// Each case starts from a new object whose string 0 holds kTextStart, runs its list, then checks
// the stack and the text. Where a built-in only writes, the list often ends with a reading one, so
// that the effect arrives as a pushed value.
TEST_F(TextObjectBuiltins, eachBuiltInFillsAndReadsItsText) {
    using B = Builder;
    auto chars = [](const char *want) {
        return [want](OBJ_tdst_GameObject *o) { return Chars(o, 0) == want; };
    };
    // For cases where the pushed value alone decides.
    auto any = [](OBJ_tdst_GameObject *) { return true; };
    const TextCase cases[] = {
        {"8350 then 8357 the length", [](B &l) { l.Int(0); Str(l, kTextHello); l.Call(8350).Int(0).Call(8357); },
         AI_C_Row_Int, 5, chars("hello")},
        {"8352 -2/-2 colours the selection, the whole string",
         [](B &l) { l.Int(0).Int(-2).Int(-2).Int(0x11223344).Call(8352).Int(0).Int(5).Int(0).Call(8388); }, AI_C_Row_Int,
         0x11223344, any},
        {"8353 -10, -11: after the first of class 0 up to the first of class 1",
         [](B &l) { l.Int(0).Int(-10).Int(-11).Call(8353); }, 0, std::nullopt, chars("acd ef")},
        {"8374 two decimals", [](B &l) { l.Int(1).Float(3.14159f).Int(2).Call(8374).Int(1).Call(8357); }, AI_C_Row_Int,
         4, any},
        {"8374 no decimals", [](B &l) { l.Int(0).Float(3.14159f).Int(0).Call(8374); }, 0, std::nullopt, chars("3")},
        {"8375 inserts a float", [](B &l) { l.Int(0).Int(1).Float(0.5f).Int(1).Call(8375); }, 0, std::nullopt,
         chars("a0.5bcd ef")},
        {"8397 inserts an integer", [](B &l) { l.Int(0).Int(0).Int(-7).Call(8397); }, 0, std::nullopt, chars("-7abcd ef")},
        {"8364 line 1", [](B &l) { l.Int(0).Int(1).Call(8364); }, AI_C_Row_Int, 5, any},
        {"8364 line -1: the longest", [](B &l) { l.Int(0).Int(-1).Call(8364); }, AI_C_Row_Int, 5, any},
        {"8364 line 5", [](B &l) { l.Int(0).Int(5).Call(8364); }, AI_C_Row_Int, 0, any},
        {"8387 a, b, 1", [](B &l) { l.Int(2); Str(l, kTextAb1); l.Call(8350).Int(2).Int(0).Int(0).Call(8387).Int(2).Int(1).Call(8381); },
         AI_C_Row_Int, 'B', any},
        {"8389 sets bits 16-23 only",
         [](B &l) { l.Int(0).Int(0).Int(0).Int(0x00FF0000).Int(0x00FF0000).Call(8389).Int(0).Int(0).Int(99).Call(8388); },
         AI_C_Row_Int, int32_t(0xFFFFFFFF), any},
        {"8388 any third value", [](B &l) { l.Int(0).Int(0).Int(-123).Call(8388); }, AI_C_Row_Int, int32_t(0xFFFFFFFF), any},
        {"8376 line 1, then 8357 of the selection's letters by 8379", [](B &l) { l.Int(0).Int(1).Int(1).Call(8376).Int(0).Int(-2).Int(-2).Call(8379); },
         AI_C_Row_Int, 1, [](OBJ_tdst_GameObject *o) {
             const TextObj_tdst_String &s = TextObj_GetData(o)->dst_String[0];
             return s.w_VisibleStart == 2 && s.w_VisibleCount == 5;
         }},
        {"8376 line 5 leaves the selection", [](B &l) { l.Int(0).Int(5).Int(1).Call(8376); }, 0, std::nullopt,
         [](OBJ_tdst_GameObject *o) { return TextObj_GetData(o)->dst_String[0].w_VisibleCount == 7; }},
        {"8379 over the whole string", [](B &l) { l.Int(0).Int(0).Int(0).Call(8379); }, AI_C_Row_Int, 2, any},
        {"8380 class 1", [](B &l) { l.Int(0).Int(0).Int(0).Int(1).Call(8380); }, AI_C_Row_Int, 2, any},
        {"8380 class 15", [](B &l) { l.Int(0).Int(0).Int(0).Int(15).Call(8380); }, AI_C_Row_Int, 1, any},
        {"8378 selects letters", [](B &l) { l.Int(0).Int(1).Int(2).Call(8378).Int(0).Int(-2).Int(-2).Call(8379); },
         AI_C_Row_Int, 2, any},
        {"8366 beyond the records: the zero vector", [](B &l) { l.Int(64).Call(8366); }, AI_C_Row_Vector, 0.0, any},
        {"8367 then 8368", [](B &l) { l.Int(3).Int(0x210).Call(8367).Int(3).Call(8368); }, AI_C_Row_Int, 0x210, any},
        {"8357 beyond the records", [](B &l) { l.Int(64).Call(8357); }, AI_C_Row_Int, -1, any},
        {"8382 font 3 for letters not of font 0", [](B &l) { l.Int(0).Int(0).Int(0).Int(3).Int(256).Call(8382).Int(0).Int(0).Call(8381); },
         AI_C_Row_Int, 'a', any},
        {"8384 then 8385", [](B &l) { l.Int(0).Int(1).Int(1).Int(0x1FF).Call(8384).Int(0).Int(1).Call(8385); },
         AI_C_Row_Int, 0xFF, any},
        {"8351 then 8381", [](B &l) { l.Int(0).Int(0).Int(0x0241).Call(8351).Int(0).Int(0).Call(8381); }, AI_C_Row_Int,
         0x241, any},
        {"8386 alpha", [](B &l) { l.Int(0).Int(0).Int(1).Int(0x180).Call(8386).Int(0).Int(0).Int(0).Call(8388); },
         AI_C_Row_Int, int32_t(0x80FFFFFF), any},
        {"8396 clears every string", [](B &l) { l.Call(8396).Int(0).Call(8357); }, AI_C_Row_Int, 0, any},
        {"8360 the size of the first line", [](B &l) { l.Int(0).Int(0).Int(2).Call(8360); }, AI_C_Row_Vector, 0.1, any},
    };
    for (const TextCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each case keeps one case's edits, selection and colours out of the
        // next.
        OBJ_tdst_GameObject *o = TextObject();
        TextObj_SetString(o, 0, kTextStart);
        ASSERT_EQ(Chars(o, 0), "abcd ef");
        // The text's object runs the list, so a call after a setter still addresses it.
        AI_gpst_CurrentGameObject = o;
        On(o, c.list);
        // The current object is a global, so it goes back to Self before the next case builds its
        // own.
        AI_gpst_CurrentGameObject = Self;
        ExpectPushed(c.row, c.pushed);
        EXPECT_TRUE(c.after(o)) << Chars(o, 0);
        Reset();
    }
}

// Self has no text here. The reading built-ins must still push a value of their usual type,
// because the script that called them will take one off the stack.
TEST_F(TextObjectBuiltins, objectsWithoutATextReadZeroOrMinusOneAndChangeNothing) {
    struct TextRead {
        int16_t id;
        std::function<void(Builder &)> args;
        int16_t row;
        double pushed;
    };
    // 8357, 8364 and 8390 answer -1, where 0 could be a real length or ID; the others answer 0 or
    // the zero vector.
    const TextRead reads[] = {
        {8357, [](Builder &l) { l.Int(0); }, AI_C_Row_Int, -1},
        {8364, [](Builder &l) { l.Int(0).Int(0); }, AI_C_Row_Int, -1},
        {8366, [](Builder &l) { l.Int(0); }, AI_C_Row_Vector, 0.0},
        {8368, [](Builder &l) { l.Int(0); }, AI_C_Row_Int, 0},
        {8379, [](Builder &l) { l.Int(0).Int(0).Int(0); }, AI_C_Row_Int, 0},
        {8381, [](Builder &l) { l.Int(0).Int(0); }, AI_C_Row_Int, 0},
        {8390, [](Builder &l) { l.Int(1).Int(0).Int(0).Int(0); }, AI_C_Row_Int, -1},
        {8358, [](Builder &l) { l.Int(0).Int(0).Int(0); }, AI_C_Row_Vector, 0.0},
    };
    for (const TextRead &r : reads) {
        SCOPED_TRACE(r.id);
        On(Self, [&r](Builder &l) {
            r.args(l);
            l.Call(r.id);
        });
        ExpectPushed(r.row, r.pushed);
        Reset();
    }
    // Three writing calls in one list: each must take its own arguments off the stack even with no
    // text to change, or the final check would find a leftover.
    On(Self, [](Builder &l) { l.Int(0); Str(l, kTextHello); l.Call(8350).Call(8396).Int(3).Call(8391); });
    ExpectPushed(0, std::nullopt);
}

// A text stores at most 32 effects, while the IDs come from one counter shared by all texts. The
// first ID is therefore read from the first call and not assumed, and later IDs are written
// relative to it.
TEST_F(TextObjectBuiltins, letterEffectsAreStoredUpToThirtyTwoWithGrowingIds) {
    OBJ_tdst_GameObject *a = TextObject(), *b = TextObject();
    int32_t first = -1, last = -1;
    for (int i = 0; i < 33; ++i) {
        const int32_t id = IntOn(a, [i](Builder &l) { l.Int(1).Int(i % 3).Int(0).Int(0).Call(8390); });
        Reset();
        if (i == 0) first = id;
        if (i < 32) {
            EXPECT_EQ(id, first + i);
            last = id;
        } else {
            EXPECT_EQ(id, -1) << "the 33rd";
        }
    }
    // The refused 33rd effect used up no ID: the other text gets the number right after the last
    // one stored.
    EXPECT_EQ(IntOn(b, [](Builder &l) { l.Int(2).Int(0).Int(0).Int(0).Call(8390); }), last + 1) << "ids grow across texts";
    Reset();
    // 8392 -1 with id 1 removes every effect that names the string the value
    // gives (effect i names string i % 3), not an effect by its id; 8393 sets floats.
    On(a, [first](Builder &l) { l.Int(1).Int(-1).Int(first + 4).Call(8392); });
    EXPECT_EQ(TextObj_GetData(a)->uc_EffectCount, 32) << "no string of that number (the effect of that id stays)";
    // Effects 2, 5, 8 and so on up to 29 name string 2, since i % 3 is 2 for them. That makes ten,
    // and 32 - 10 = 22.
    On(a, [](Builder &l) { l.Int(1).Int(-1).Int(2).Call(8392); });
    EXPECT_EQ(TextObj_GetData(a)->uc_EffectCount, 22) << "the ten effects of string 2 are gone";
    EXPECT_EQ(TextObj_FindLetterEffect(TextObj_GetData(a), first + 2), nullptr);
    // Effect 4 names string 1 (4 % 3), so it survived the removal above and can still be addressed
    // by its ID.
    On(a, [first](Builder &l) { l.Int(first + 4).Int(552).Float(1.5f).Call(8393); });
    const TextObj_tdst_LetterEffect *fifth = TextObj_FindLetterEffect(TextObj_GetData(a), first + 4);
    ASSERT_NE(fifth, nullptr);
    // Parameters are stored as raw 32-bit words. Copying the bytes recovers the float, where a
    // cast of the word would convert its integer value instead.
    float p7;
    std::memcpy(&p7, &fifth->aul_Param[2], 4);
    EXPECT_EQ(p7, 1.5f);
    // With -5 the whole list of the called text is emptied; the single effect of b shows that
    // other texts are left alone.
    On(a, [](Builder &l) { l.Int(-5).Call(8391); });
    EXPECT_EQ(TextObj_GetData(a)->uc_EffectCount, 0);
    EXPECT_EQ(TextObj_GetData(b)->uc_EffectCount, 1);
}

TEST_F(TextObjectBuiltins, slotsKeysAndGeometryTextNeedNoCalledObject) {
    TextObj_SetSlotString(0, "keep");
    On(Self, [](Builder &l) { l.Int(9); Str(l, kTextHello); l.Call(8394).Int(0).Int(40).Int('x').Call(8395); }, false);
    EXPECT_STREQ(TextObj_GetSlot(0), "keep") << "slot 9 ignored; position 40 writes only the terminator";
    // The J replaces the h in the slot's own copy; kTextHello is constant and can't be written.
    On(Self, [](Builder &l) { l.Int(1); Str(l, kTextHello); l.Call(8394).Int(1).Int(0).Int('J').Call(8395); }, false);
    EXPECT_STREQ(TextObj_GetSlot(1), "Jello");

    On(Self, [](Builder &l) { l.Int(77).Call(8452).Int(77).Call(8452).Int(78).Call(8452); }, false);
    EXPECT_EQ(TextObj_KeyIndex(77), 0) << "a key already in the list changes nothing";
    EXPECT_EQ(TextObj_KeyIndex(78), 1);

    // 8451 with length 0 clears every triangle pair of the first element.
    OBJ_tdst_GameObject *mesh = ScriptObject(Instance());
    OBJ_ChangeIdentityFlags(mesh, mesh->ul_IdentityFlags | OBJ_C_IdentityFlag_Visu | OBJ_C_IdentityFlag_BaseObject,
                            mesh->ul_IdentityFlags);
    GEO_Register();
    Geometry *geometry = Geometry_Create(3, 6, 1, 0);
    // The count has to be set first: Element_AllocTriangles receives only the element and takes
    // the number of triangles from it.
    geometry->dst_Element[0].l_NbTriangles = 2;
    Element_AllocTriangles(&geometry->dst_Element[0]);
    // Each corner gets a UV index of its own, t * 3 + c: triangle 0 uses 0 to 2 and triangle 1
    // uses 3 to 5. No UV is shared, so checking all six covers every corner.
    for (int t = 0; t < 2; ++t)
        for (int c = 0; c < 3; ++c) geometry->dst_Element[0].dst_Triangle[t].auw_UV[c] = uint16_t(t * 3 + c);
    // 5 is a marker: neither the clearing, which writes 0, nor the glyph value of 1 checked at the
    // end can be mistaken for it.
    for (int i = 0; i < 6; ++i) geometry->dst_UV[i] = {5.0f, 5.0f};
    GRO_AddRef(geometry);
    OBJ_pst_GetVisual(mesh)->pst_GraphicObject = geometry;
    // Without a font record for font 0 (no material) nothing is written.
    On(Self, [mesh](Builder &l) { l.Constant(kObject, Word(mesh)); Str(l, kTextHello); l.Int(0).Call(8451); }, false);
    EXPECT_EQ(geometry->dst_UV[0].fU, 5.0f);
    // The same call is repeated with a material in place, so the material alone accounts for the
    // different outcome.
    Material *material = Material_Create(GRO_C_TypeMaterial);
    GRO_AddRef(material);
    OBJ_pst_GetVisual(mesh)->pst_Material = material; // a default font record
    // Length 0 places no letters, so both triangles count as unused and all six UVs drop from 5 to
    // 0.
    On(Self, [mesh](Builder &l) { l.Constant(kObject, Word(mesh)); Str(l, kTextHello); l.Int(0).Call(8451); }, false);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(geometry->dst_UV[i].fU, 0.0f) << i;
    // 8450 takes no length. The element has one pair of triangles, room for a single letter, so
    // the h is the one whose glyph is checked.
    On(Self, [mesh](Builder &l) { l.Constant(kObject, Word(mesh)); Str(l, kTextHello); l.Call(8450); }, false);
    EXPECT_EQ(geometry->dst_UV[0].fV, 1.0f) << "a default glyph's bottom";
}

} // namespace

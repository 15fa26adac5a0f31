// Materials: files of every version through the graphic-object loader, the
// render-flag derivation, packed UV words and the animated UV transform,
// sub-material queries, copies, texture marking and the forwarding of uses
// from a multi-material to its sub-materials.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "base/memory/allocator.h"
#include "engine/frame_time.h"
#include "engine/time_recorder.h"
#include "graphics/display.h"
#include "graphics/material.h"
#include "graphics/textures.h"
#include "graphics/textures/texture_list.h"
#include "sdk/BIGfiles/BIGio.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "tools/datakit/material_writer.h"

namespace {

using datakit::ByteOrder;
using datakit::MaterialLayerRecord;
using datakit::MaterialRecord;

// Common ground for the tests below. GoogleTest builds a new fixture for each test, so tests start
// with their own display and a freshly initialised texture list, and one test's textures cannot
// turn up in the counts of the next.
struct Materials : testing::Test {
    // This initialiser runs before the constructor body, so the display already exists when the
    // body makes it the current one.
    DisplayData *display = Display_Create();

    // The order matters: the type table is initialised first and the material types are registered
    // into it afterwards. Loading a file depends on both steps and on the loader's own start.
    Materials() {
        GFX_gpst_CurrentDisplay = display;
        GFX_InitTypeTable();
        MAT_Register();
        TEX_List_Init();
        LOA_Init();
    }
    // Runs even when an ASSERT has ended the test early. Besides closing what the constructor
    // opened, it puts back the two globals that tests change, the byte-swap switch and the frame
    // time, so no later test inherits them.
    ~Materials() override {
        LOA_Close();
        TEX_List_Close();
        GFX_InitTypeTable();
        Display_Destroy(display);
        BIG_gb_SwapBytes = false;
        TIM_gf_FrameDelta = 0.0f;
    }
    // The swap switch is a global, so it is set for this one load and cleared before returning. A
    // refused file comes back as nullptr, which callers have to check.
    GraphicObject *Load(const std::vector<uint8_t> &file, ByteOrder order = ByteOrder::Little) {
        BIG_gb_SwapBytes = order == ByteOrder::Big;
        GraphicObject *object = GFX_LoadGraphicObjectData(file.data(), uint32_t(file.size()), nullptr);
        BIG_gb_SwapBytes = false;
        return object;
    }
    // Writes and reads the record in the same byte order. The type check is an EXPECT because
    // GoogleTest's ASSERT macros cannot be used in a function that returns a value, so callers
    // assert on the pointer themselves. The cast relies on the object header standing at the start
    // of Material.
    Material *LoadSingle(uint32_t version, const MaterialRecord &record, ByteOrder order = ByteOrder::Little) {
        GraphicObject *object = Load(datakit::WriteMaterial(version, record, order), order);
        EXPECT_EQ(GRO_GetType(object), GRO_C_TypeMaterial);
        return reinterpret_cast<Material *>(object);
    }
    // Masks off the bits of ul_Use that are not part of the count. The index must belong to an
    // existing texture; for one that may be gone the tests ask TEX_List_TextureExists.
    static uint32_t Uses(int16_t texture) { return TEX_List_GetTexture(texture)->ul_Use & TEX_UseCountMask; }
    // Appends at the end, so layers keep the order of the calls. The layer takes its own use of
    // the texture, which the release of the material gives back. Render flags are not recomputed
    // here; a test that needs them calls Material_ComputeRenderFlags after its last layer.
    static MaterialLayer *AddLayer(Material *material, uint32_t flags, int16_t texture = -1) {
        // Zeroed memory leaves pst_Next null, which is what ends the list walk below.
        auto *layer = static_cast<MaterialLayer *>(Mem_AllocZeroed(sizeof(MaterialLayer)));
        layer->ul_Flags = flags;
        layer->w_Texture = texture;
        TEX_List_IncRef(texture);
        // Walking the address of the link rather than the layer lets one assignment serve both
        // cases: an empty list, where pst_FirstLayer is written, and a longer one, where the last
        // pst_Next is.
        MaterialLayer **tail = &material->pst_FirstLayer;
        while (*tail) tail = &(*tail)->pst_Next;
        *tail = layer;
        return layer;
    }
    // A multi-material of count single materials, retained once by a holder.
    MultiMaterial *MakeMulti(int count) {
        MultiMaterial *multi = MultiMaterial_CreateEmpty();
        MultiMaterial_SetCount(multi, count);
        for (int i = 0; i < count; ++i) {
            Material *single = Material_Create(GRO_C_TypeMaterial);
            // The index doubles as the colour, so a test can tell which sub-material a query
            // answered: a diffuse of 2 means entry 2.
            single->ul_Diffuse = uint32_t(i);
            multi->dpst_SubMaterials[i] = &single->st_Header;
        }
        // Has to follow the loop, because the retain is passed on to the entries present at that
        // moment. Here it takes the multi-material and its singles from 0 uses to 1; done earlier,
        // the singles would stay at 0.
        GRO_AddRef(multi);
        return multi;
    }
};

// The four bytes differ, so a swapped order shows, and they are even, so halving is exact: 0x80,
// 0x40, 0x20, 0x10 become 0x40, 0x20, 0x10, 0x08, the 0x40201008 expected of the oldest versions.
constexpr uint32_t kColour = 0x80402010;
constexpr uint32_t kTextureKey = 0x0A000001;
// Colour mode field 9 (bits 12-15), blend mode 3, alpha-reference bits 252.
constexpr uint32_t kOldLayerFlags = (9u << 12) | (3u << 16) | (0xFCu << 22);

// Writes one and the same record in five versions and two byte orders, so a difference in the
// loaded material comes from the version's conversion alone.
TEST_F(Materials, shouldConvertEveryVersionInBothByteOrders) {
    // Apart from the version, these are the values expected after loading, not the ones put in the
    // file.
    struct Case {
        uint32_t version;
        uint32_t colour, flags, colourMode, blendMode, alphaRef;
    };
    // Read down the columns to see where the conversion changes: the colour is halved in versions
    // 1 and 3, the material flags are replaced in version 1, the layer's colour and blend modes
    // come out as 4 and 3 from version 5 on, and the current version alone takes the alpha
    // reference from the file's animation word.
    const Case cases[] = {
        {1, 0x40201008, MAT_C_OldFlags, 7, 2, 254},
        {3, 0x40201008, MAT_C_NoDepthWrite, 7, 2, 254},
        {4, kColour, MAT_C_NoDepthWrite, 7, 2, 254},
        {5, kColour, MAT_C_NoDepthWrite, 4, 3, 254},
        {MAT_C_CurrentVersion, kColour, MAT_C_NoDepthWrite, 4, 3, 0x12},
    };
    for (ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << "version " << c.version << (order == ByteOrder::Big ? " big" : ""));
            MaterialRecord record{.colour = kColour, .flags = MAT_C_NoDepthWrite, .renderFlags = 0xDEAD, .layers = {}};
            // The animation word is built to be checked in pieces: its top byte 0x12 is the alpha
            // reference expected in the current version, and its low half 0x8E10 has to survive
            // from version 3 on.
            record.layers.push_back(
                {.params = 0x1234, .flags = kOldLayerFlags, .uWord = 0x40000002, .vWord = 7, .anim = 0x120F8E10,
                 .textureKey = kTextureKey});
            Material *material = LoadSingle(c.version, record, order);
            ASSERT_NE(material, nullptr);
            EXPECT_EQ(material->ul_Diffuse, c.colour);
            EXPECT_EQ(material->ul_Flags, c.flags);
            const MaterialLayer *layer = material->pst_FirstLayer;
            ASSERT_NE(layer, nullptr);
            EXPECT_EQ(layer->pst_Next, nullptr);
            EXPECT_EQ(layer->uw_Params, 0x1234);
            EXPECT_EQ((layer->ul_Flags >> MAT_C_Layer_ColorModeShift) & 7, c.colourMode);
            EXPECT_EQ((layer->ul_Flags >> MAT_C_Layer_BlendModeShift) & 0xF, c.blendMode);
            EXPECT_EQ(layer->ul_Anim >> MAT_C_Anim_AlphaRefShift, c.alphaRef);
            EXPECT_EQ(layer->ul_Anim & MAT_C_Anim_FrameMask, 0u) << "the frame stamp is cleared";
            // The version 1 case expects no animation at all, so the low half is 0 there although
            // the record given to the writer has one.
            EXPECT_EQ(layer->ul_Anim & 0xFFFF, c.version >= 3 ? 0x8E10u : 0u);
            // The loader has to carry the material's depth-write setting down to the layer. The
            // comparison uses the expected flags, since version 1 does not keep the record's.
            EXPECT_EQ(bool(layer->ul_Flags & MAT_C_Layer_NoDepthWrite), bool(c.flags & MAT_C_NoDepthWrite));
            EXPECT_EQ(layer->ul_UWord, 0x40000002u);
            EXPECT_EQ(layer->ul_VWord, 7u);
            ASSERT_GE(layer->w_Texture, 0);
            EXPECT_EQ(TEX_List_GetTexture(layer->w_Texture)->ul_Key, kTextureKey);
            EXPECT_EQ(Uses(layer->w_Texture), 1u);
            EXPECT_NE(material->ul_RenderFlags, 0xDEADu) << "render flags are computed, not read";
            // Copied out first, because the layer goes away with the material on the next line and
            // the index is still needed afterwards.
            const int16_t texture = layer->w_Texture;
            // A loaded material starts with no uses, and releasing it in that state frees it, so
            // no GRO_AddRef is needed before.
            GRO_Release(material);
            EXPECT_FALSE(TEX_List_TextureExists(texture)) << "the last layer's release frees the texture";
        }
    }
}

// Covers a key already in the list, a new key, a key repeated within the file and the key
// 0xFFFFFFFF, which stands for no texture and loads as index -1.
TEST_F(Materials, shouldShareTexturesAndReadEveryLayer) {
    const int16_t known = TEX_List_AddTexture(kTextureKey, false);
    // Plays a holder outside the material. With layers 0 and 2 it makes the 3 uses checked below,
    // and it keeps the texture alive when the material goes.
    TEX_List_IncRef(known);
    MaterialRecord record;
    for (uint32_t key : {kTextureKey, 0x0A000002u, kTextureKey, 0xFFFFFFFFu}) record.layers.push_back({.textureKey = key});
    Material *material = LoadSingle(MAT_C_CurrentVersion, record);
    ASSERT_NE(material, nullptr);
    MaterialLayer *layers[4];
    for (int i = 0; i < 4; ++i) ASSERT_NE(layers[i] = Material_GetLayer(&material->st_Header, 0, i), nullptr);
    EXPECT_EQ(Material_GetLayer(&material->st_Header, 0, 4), nullptr) << "a layer number beyond the list";
    EXPECT_EQ(layers[0]->w_Texture, known);
    EXPECT_EQ(layers[2]->w_Texture, known);
    EXPECT_EQ(layers[3]->w_Texture, -1);
    EXPECT_EQ(Uses(known), 3u);
    EXPECT_EQ(Uses(layers[1]->w_Texture), 1u);
    const int16_t added = layers[1]->w_Texture;
    // Takes the count from 0 to 1 and back to 0, the usual life of a held object. The material is
    // freed, and its layers give their texture uses back.
    GRO_AddRef(material);
    GRO_Release(material);
    EXPECT_EQ(Uses(known), 1u) << "only the holder's use is left";
    EXPECT_FALSE(TEX_List_TextureExists(added));
}

// The file size decides how version 1 is read: a file of exactly 64 bytes has an extra word and a
// longer one does not. A wrong choice would shift whatever is read after it, so the colour mode of
// the last layer serves as the check.
TEST_F(Materials, shouldReadTheVersion1ReservedWordOnlyInA64ByteFile) {
    MaterialRecord one;
    one.layers.push_back({.flags = 2u << 12, .textureKey = kTextureKey}); // old colour-mode field
    const std::vector<uint8_t> file = datakit::WriteMaterial(1, one);
    ASSERT_EQ(file.size(), 64u);
    Material *material = LoadSingle(1, one);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ((material->pst_FirstLayer->ul_Flags >> MAT_C_Layer_ColorModeShift) & 7, 2u);
    GRO_Release(material);
    MaterialRecord two = one;
    // The second layer makes the file longer than 64 bytes. Its mode 4 differs from the first
    // layer's 2, so reading the wrong layer would show.
    two.layers.push_back({.flags = 4u << 12});
    material = LoadSingle(1, two);
    ASSERT_NE(material, nullptr);
    ASSERT_NE(material->pst_FirstLayer->pst_Next, nullptr);
    EXPECT_EQ((material->pst_FirstLayer->pst_Next->ul_Flags >> MAT_C_Layer_ColorModeShift) & 7, 4u);
    GRO_Release(material);
}

// Cuts a valid two-layer file at several places. The loader may already have added a texture for
// the first layer when the data runs out, so the test also checks that the list is empty again
// after each refusal.
TEST_F(Materials, shouldRefuseFilesThatEndEarly) {
    MaterialRecord record;
    record.layers.push_back({.textureKey = kTextureKey});
    record.layers.push_back({.textureKey = 0x0A000002});
    std::vector<uint8_t> file = datakit::WriteMaterial(MAT_C_CurrentVersion, record);
    // These are bytes taken off the end. The last value leaves just the first 20 bytes of the
    // file.
    for (size_t cut : {size_t(1), size_t(4), size_t(25), file.size() - 20}) {
        SCOPED_TRACE(cut);
        std::vector<uint8_t> shorter(file.begin(), file.end() - ptrdiff_t(cut));
        EXPECT_EQ(Load(shorter), nullptr);
        EXPECT_EQ(TEX_gst_GlobalTexList.l_NumberOfTextures, 0) << "a refused file keeps no texture";
    }
    // A multi-material with more keys than the file holds.
    std::vector<uint8_t> multi = datakit::WriteMultiMaterial({1, 2, 3});
    // Four bytes are one 32-bit key, so the file announces three sub-materials and has room for
    // two.
    multi.resize(multi.size() - 4);
    EXPECT_EQ(Load(multi), nullptr);
}

// An entry with key 0xFFFFFFFF still counts towards the size but stays null. A count over 255 is
// not an error: the 300 keys give a valid object with no sub-materials.
TEST_F(Materials, shouldLoadMultiMaterialsWithEmptyEntriesAndLimitTheCount) {
    GraphicObject *object = Load(datakit::WriteMultiMaterial({0xFFFFFFFF, 0xFFFFFFFF}, ByteOrder::Big), ByteOrder::Big);
    ASSERT_EQ(GRO_GetType(object), GRO_C_TypeMultiMaterial);
    auto *multi = reinterpret_cast<MultiMaterial *>(object);
    EXPECT_EQ(multi->l_NumberOfSubMaterials, 2);
    EXPECT_EQ(multi->dpst_SubMaterials[0], nullptr);
    EXPECT_EQ(multi->dpst_SubMaterials[1], nullptr);
    GRO_Release(object);
    std::vector<uint32_t> many(300, 0xFFFFFFFF);
    object = Load(datakit::WriteMultiMaterial(many));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(reinterpret_cast<MultiMaterial *>(object)->l_NumberOfSubMaterials, 0) << "above 255 gives none";
    GRO_Release(object);
    // Unlike MultiMaterial_CreateEmpty, this starts with one null entry, which gives the next call
    // an array to get rid of.
    MultiMaterial *made = MultiMaterial_Create(GRO_C_TypeMultiMaterial);
    EXPECT_EQ(made->l_NumberOfSubMaterials, 1);
    EXPECT_EQ(made->dpst_SubMaterials[0], nullptr);
    // One above the limit. The existing array is dropped as well, leaving a null pointer to match
    // the count of 0.
    MultiMaterial_SetCount(made, 256);
    EXPECT_EQ(made->l_NumberOfSubMaterials, 0);
    EXPECT_EQ(made->dpst_SubMaterials, nullptr);
    GRO_Release(made);
}

// Each row builds a material by hand, computes its flags and compares the whole word, so a bit too
// many fails just like a missing one.
TEST_F(Materials, shouldDeriveRenderFlags) {
    EXPECT_EQ(MAT_gst_DefaultMaterial.ul_RenderFlags, 0x10u);
    EXPECT_EQ(MAT_gst_DefaultMaterial.ul_Diffuse, 0xFFFFFFFFu);
    EXPECT_EQ(GRO_GetType(&MAT_gst_DefaultMaterial), GRO_C_TypeMaterial);
    // These helpers shift a small number into its field of the layer flags, so that a row can be
    // read as modes instead of hex.
    auto mode = [](uint32_t m) { return m << MAT_C_Layer_ColorModeShift; };
    auto blend = [](uint32_t b) { return b << MAT_C_Layer_BlendModeShift; };
    auto source = [](uint32_t s) { return s << MAT_C_Layer_UVSourceShift; };
    struct Case {
        const char *what;
        uint32_t materialFlags;
        std::vector<uint32_t> layers;
        uint32_t expected;
    };
    // Rows are easiest to read in pairs. "No layer" and "lit, opaque" differ by 0x01, the share of
    // colour mode 0. The two depth-flag rows differ in own alpha alone, which takes 0x10 away:
    // 0xD0 becomes 0xC0. "No depth write" is the lit row plus 0x600. The two rows for transparency
    // show that it counts on the first layer and not on a later one.
    const Case cases[] = {
        {"no layer", 0, {}, 0x10},
        {"lit, opaque", 0, {mode(0)}, 0x11},
        {"light data", 0, {mode(1)}, 0x32},
        {"material colour, blend 2 on the first layer", 0, {mode(2) | blend(2)}, 0xC4},
        {"vertex colours, own alpha", 0, {mode(3) | blend(2) | MAT_C_Layer_OwnAlpha}, 0xD0},
        {"grey, own alpha, blend 0", 0, {mode(4) | MAT_C_Layer_OwnAlpha}, 0x8},
        {"modes 5 and 6 are lit", 0, {mode(5) | blend(1), mode(6) | blend(4)}, 0xD1},
        {"mode 7 adds nothing, blend 1 writes depth", 0, {mode(7) | blend(1)}, 0xD0},
        {"depth flag without own alpha", 0, {mode(7) | blend(5) | MAT_C_Layer_WritesDepth}, 0xD0},
        {"depth flag with own alpha", 0, {mode(7) | blend(5) | MAT_C_Layer_WritesDepth | MAT_C_Layer_OwnAlpha}, 0xC0},
        {"transparent first layer", 0, {mode(7) | MAT_C_Layer_Transparent}, 0xD0},
        {"a later transparent layer", 0, {mode(7), mode(7) | blend(3) | MAT_C_Layer_Transparent}, 0x10},
        {"UV sources 3 and 4", 0, {mode(7) | source(3), mode(7) | source(4) | blend(2)}, 0x30},
        {"UV source 2", 0, {mode(7) | source(2)}, 0x10},
        {"layer flag 8", 0, {mode(7) | MAT_C_Layer_RenderFlag100}, 0x110},
        {"no depth write", MAT_C_NoDepthWrite, {mode(0)}, 0x611},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Material *material = Material_Create(GRO_C_TypeMaterial);
        material->ul_Flags = c.materialFlags;
        for (uint32_t flags : c.layers) AddLayer(material, flags);
        // Has to come after the material flags and the last layer are set, since the stored word
        // is derived from them and does not follow later changes.
        Material_ComputeRenderFlags(material);
        EXPECT_EQ(material->ul_RenderFlags, c.expected);
        // A single material has no sub-materials, so the index 3 makes no difference to the
        // answer.
        EXPECT_EQ(Material_GetRenderFlags(&material->st_Header, 3, nullptr), c.expected);
        // Either of the bits 0x40 and 0x80 makes a material transparent: 0xD0 & 0xC0 is not zero
        // and gives 1, while 0x32 & 0xC0 is 0.
        EXPECT_EQ(Material_IsTransparent(&material->st_Header, 0, nullptr), (c.expected & 0xC0) ? 1 : 0);
        GRO_Release(material);
    }
    // Without a material the answer is the same word as in the "lit, opaque" row, so a missing
    // material counts as opaque.
    EXPECT_EQ(Material_GetRenderFlags(nullptr, 0, nullptr), 0x11u);
    EXPECT_EQ(Material_IsTransparent(nullptr, 0, nullptr), 0);
}

// Pins down the index rules: beyond the count means the last entry, a negative index finds
// nothing, and -1 has a meaning of its own for MultiMaterial_GetFlags alone.
TEST_F(Materials, shouldAnswerSubMaterialsAndRefuseIndicesOutsideTheArray) {
    MultiMaterial *multi = MakeMulti(3);
    GraphicObject *object = &multi->st_Header;
    // The two transparency bits go to different entries, so the checks below show that one of them
    // is enough.
    reinterpret_cast<Material *>(multi->dpst_SubMaterials[2])->ul_RenderFlags = 0x80;
    reinterpret_cast<Material *>(multi->dpst_SubMaterials[1])->ul_RenderFlags = 0x40;
    multi->ul_MultiFlags = 0x1234;
    // Only the last entry gets a layer, so finding one through index 9 proves that the index was
    // brought back to 2.
    AddLayer(reinterpret_cast<Material *>(multi->dpst_SubMaterials[2]), 0);
    EXPECT_EQ(Material_GetSubMaterialData(object, 1)->ul_Diffuse, 1u);
    EXPECT_EQ(Material_GetSubMaterialData(object, 7)->ul_Diffuse, 2u) << "beyond the count: the last";
    EXPECT_EQ(Material_GetSubMaterialData(object, -2), nullptr);
    EXPECT_EQ(Material_GetSubMaterialData(object, -1), nullptr);
    EXPECT_NE(Material_GetLayer(object, 9, 0), nullptr);
    EXPECT_EQ(Material_GetLayer(object, 9, 1), nullptr);
    EXPECT_EQ(Material_GetLayer(object, -5, 0), nullptr);
    // Here -1 asks for the flags of the multi-material itself. Other negative values, such as the
    // -3 below, give 0.
    EXPECT_EQ(MultiMaterial_GetFlags(object, -1), 0x1234u);
    EXPECT_EQ(MultiMaterial_GetFlags(object, 99), 0x80u);
    EXPECT_EQ(MultiMaterial_GetFlags(object, -3), 0u);
    EXPECT_EQ(Material_GetRenderFlags(object, 1, nullptr), 0x40u);
    EXPECT_EQ(Material_IsTransparent(object, 1, nullptr), 1);
    EXPECT_EQ(Material_IsTransparent(object, 2, nullptr), 1);
    EXPECT_EQ(Material_IsTransparent(object, 0, nullptr), 0);
    // The entry is released before it is cleared, which gives back the use passed on by MakeMulti.
    // Clearing it first would lose the last pointer to the material.
    GRO_Release(multi->dpst_SubMaterials[0]);
    multi->dpst_SubMaterials[0] = nullptr;
    EXPECT_EQ(Material_GetSubMaterialData(object, 0), nullptr) << "a null entry";
    EXPECT_EQ(MultiMaterial_GetFlags(object, 0), 0u);
    GRO_Release(object);

    // With a count of 0 there is no last entry to fall back on, so queries have to answer null or
    // 0 instead of reading the array.
    MultiMaterial *empty = MultiMaterial_CreateEmpty();
    EXPECT_EQ(Material_GetSubMaterialData(&empty->st_Header, 0), nullptr);
    EXPECT_EQ(Material_GetLayer(&empty->st_Header, 3, 0), nullptr);
    EXPECT_EQ(MultiMaterial_GetFlags(&empty->st_Header, 0), 0u);
    GRO_Release(empty);
}

// Follows the counts by hand. Entry a has 1 use from MakeMulti, 2 with its other holder and 3 once
// the multi-material is retained again, while b stays one behind it throughout.
TEST_F(Materials, shouldForwardRetainsAndReleasesToSubMaterials) {
    MultiMaterial *multi = MakeMulti(2); // the holder's use reached both sub-materials
    GraphicObject *a = multi->dpst_SubMaterials[0], *b = multi->dpst_SubMaterials[1];
    GRO_AddRef(a); // another holder of a
    EXPECT_EQ(a->l_UseCount, 2);
    EXPECT_EQ(b->l_UseCount, 1);
    GRO_AddRef(multi);
    EXPECT_EQ(multi->st_Header.l_UseCount, 2);
    EXPECT_EQ(a->l_UseCount, 3);
    EXPECT_EQ(b->l_UseCount, 2);
    GRO_Release(multi);
    EXPECT_EQ(multi->st_Header.l_UseCount, 1);
    EXPECT_EQ(a->l_UseCount, 2);
    EXPECT_EQ(b->l_UseCount, 1);
    GRO_Release(multi); // frees the multi-material and b; a keeps its other holder
    EXPECT_EQ(a->l_UseCount, 1);
    // The answer 0 means the last use has ended, so a must not be touched after this line.
    EXPECT_EQ(Material_Release(a), 0);
    // The release of one kind leaves another kind's objects alone.
    Material *single = Material_Create(GRO_C_TypeMaterial);
    // Both objects below are given exactly one use. An answer of 1 from the wrong kind's release
    // therefore shows that nothing was taken, and the proper GRO_Release calls at the end can
    // still free them.
    GRO_AddRef(single);
    EXPECT_EQ(MultiMaterial_Release(&single->st_Header), 1);
    MultiMaterial *other = MultiMaterial_CreateEmpty();
    GRO_AddRef(other);
    EXPECT_EQ(Material_Release(&other->st_Header), 1);
    GRO_Release(other);
    GRO_Release(single);
}

// A duplicate is deep: it has its own sub-materials and layers, while textures are shared through
// an additional use. Null entries stay null.
TEST_F(Materials, shouldDuplicateAndCopyWithTheirOwnTextureUses) {
    const int16_t texture = TEX_List_AddTexture(kTextureKey, false);
    MultiMaterial *multi = MakeMulti(3);
    multi->ul_MultiFlags = 0x55;
    auto *first = reinterpret_cast<Material *>(multi->dpst_SubMaterials[0]);
    first->ul_Flags = 0x12;
    // A value the computation would hardly give for these layers. Finding it in the copy shows
    // that the render flags are copied and not derived again.
    first->ul_RenderFlags = 0x99;
    AddLayer(first, 0x2000, texture)->ul_UWord = 0x40000000;
    AddLayer(first, 0x4000, -1);
    // Leaves a gap in the middle, which the duplication has to pass over without losing entry 2 or
    // the count of 3.
    GRO_Release(multi->dpst_SubMaterials[1]);
    multi->dpst_SubMaterials[1] = nullptr;
    EXPECT_EQ(Uses(texture), 1u);

    GraphicObject *copy = Material_Duplicate(&multi->st_Header);
    ASSERT_EQ(GRO_GetType(copy), GRO_C_TypeMultiMaterial);
    auto *copied = reinterpret_cast<MultiMaterial *>(copy);
    EXPECT_EQ(copied->l_NumberOfSubMaterials, 3);
    EXPECT_EQ(copied->ul_MultiFlags, 0x55u);
    EXPECT_EQ(copied->dpst_SubMaterials[1], nullptr);
    auto *own = reinterpret_cast<Material *>(copied->dpst_SubMaterials[0]);
    ASSERT_NE(own, first);
    EXPECT_EQ(own->ul_Flags, 0x12u | MAT_C_PrivateCopy);
    EXPECT_EQ(own->ul_RenderFlags, 0x99u);
    // The copy belongs to nobody yet. Whoever keeps it has to retain it, and that retain is then
    // passed on to its sub-materials.
    EXPECT_EQ(own->st_Header.l_UseCount, 0);
    ASSERT_NE(own->pst_FirstLayer, first->pst_FirstLayer);
    EXPECT_EQ(own->pst_FirstLayer->ul_UWord, 0x40000000u);
    ASSERT_NE(own->pst_FirstLayer->pst_Next, nullptr);
    EXPECT_EQ(own->pst_FirstLayer->pst_Next->ul_Flags, 0x4000u);
    EXPECT_EQ(Uses(texture), 2u) << "the copied layer takes a use of its texture";
    GRO_AddRef(copy);
    GRO_Release(copy);
    EXPECT_EQ(Uses(texture), 1u);
    EXPECT_EQ(Material_Duplicate(nullptr), nullptr);
    GRO_Release(multi);
    EXPECT_FALSE(TEX_List_TextureExists(texture));
}

// A layer names a single texture, but a paletted one is linked to another that holds its pixels,
// and both have to be marked. No layer here names the pixel texture, so its mark can only come
// through the link.
TEST_F(Materials, shouldMarkTheTexturesOfLayersAndTheirPixelTextures) {
    const int16_t pixels = TEX_List_AddTexture(0x100, false);
    const int16_t paletted = TEX_List_AddTexture(0x101, false);
    const int16_t plain = TEX_List_AddTexture(0x102, false);
    const int16_t inner = TEX_List_AddTexture(0x103, false);
    TEX_List_GetTexture(paletted)->uw_Flags |= TEX_C_Paletted;
    TEX_List_SetPalette(paletted, TEX_List_AddPalette(0x200, false));
    TEX_List_Link(paletted, pixels);
    MultiMaterial *multi = MakeMulti(2);
    AddLayer(reinterpret_cast<Material *>(multi->dpst_SubMaterials[0]), 0, paletted);
    // The layer without a texture comes first on purpose: -1 must not be used as an index into the
    // marks, and it must not end the walk before the next layer is reached.
    AddLayer(reinterpret_cast<Material *>(multi->dpst_SubMaterials[1]), 0, -1);
    AddLayer(reinterpret_cast<Material *>(multi->dpst_SubMaterials[1]), 0, plain);
    MultiMaterial *nested = MakeMulti(1);
    AddLayer(reinterpret_cast<Material *>(nested->dpst_SubMaterials[0]), 0, inner);
    // Put together without retaining anything: both entries are borrowed from the other two
    // multi-materials, which keep the uses.
    MultiMaterial *outer = MultiMaterial_CreateEmpty();
    MultiMaterial_SetCount(outer, 2);
    outer->dpst_SubMaterials[0] = &nested->st_Header;
    outer->dpst_SubMaterials[1] = multi->dpst_SubMaterials[1];
    // One byte for each possible texture index. The call sets marks and does not clear old ones,
    // so the array is zeroed again before the second pass.
    std::vector<uint8_t> used(TEX_C_MaxTextures, 0);
    Material_MarkTexturesUsed(&multi->st_Header, used.data());
    EXPECT_EQ(used[pixels], 1);
    EXPECT_EQ(used[paletted], 1);
    EXPECT_EQ(used[plain], 1);
    EXPECT_EQ(used[inner], 0);
    std::fill(used.begin(), used.end(), 0);
    Material_MarkTexturesUsed(&outer->st_Header, used.data());
    EXPECT_EQ(used[inner], 0) << "a multi-material inside a multi-material is skipped";
    EXPECT_EQ(used[plain], 1);
    Material_MarkTexturesUsed(nullptr, used.data());
    // Frees just the array and the object. A GRO_Release would be forwarded to the borrowed
    // entries and take uses that belong to nested and multi.
    Mem_Free(outer->dpst_SubMaterials);
    Mem_Free(outer);
    GRO_Release(nested);
    GRO_Release(multi);
}

// A UV word holds a scale and an offset, and the rotation is spread over the low bits of the U and
// V words together. The test sets the three in turn and checks that none disturbs the others.
TEST_F(Materials, shouldPackScaleOffsetAndRotationInTheUVWords) {
    EXPECT_EQ(MaterialLayer_GetScale(MAT_C_UVIdentity), 1.0f);
    EXPECT_EQ(MaterialLayer_GetScale(MAT_C_UVIdentityOld), 1.0f);
    EXPECT_EQ(MaterialLayer_GetOffset(MAT_C_UVIdentity), 0.0f);
    EXPECT_EQ(MaterialLayer_GetOffset(MAT_C_UVIdentityOld), 0.0f);
    // The scales and offsets are short binary fractions and the turns are multiples of 1/16, for
    // example 0.5625 = 9/16, so they fit the packed form and can be compared exactly.
    for (float scale : {2.0f, 0.5f, -3.0f, 1.25f}) {
        for (float offset : {0.5f, -0.25f, 3.0f}) {
            for (float turn : {0.0f, 0.25f, 0.5625f, 0.9375f}) {
                // Starting from words full of other bits shows that the setters replace old
                // contents instead of merging with them.
                uint32_t u = 0x12345678, v = 0x9ABCDEF0;
                MaterialLayer_SetScale(&u, scale);
                MaterialLayer_SetScale(&v, scale * 2);
                MaterialLayer_SetOffset(&u, offset);
                MaterialLayer_SetOffset(&v, -offset);
                // The rotation goes in last because it shares bit 0 with the offset; an offset
                // written afterwards could change it.
                MaterialLayer_SetPacked(&u, &v, turn);
                EXPECT_EQ(MaterialLayer_GetScale(u), scale);
                EXPECT_EQ(MaterialLayer_GetScale(v), scale * 2);
                // Bit 0 is the rotation's: exact without it, within the kept precision with it.
                EXPECT_EQ(MaterialLayer_GetOffset(u & ~1u), offset);
                EXPECT_EQ(MaterialLayer_GetOffset(v & ~1u), -offset);
                EXPECT_NEAR(MaterialLayer_GetOffset(u), offset, std::fabs(offset) / 64);
                EXPECT_NEAR(MaterialLayer_GetOffset(v), -offset, std::fabs(offset) / 64);
                EXPECT_EQ(MaterialLayer_GetPacked(u, v), turn);
            }
        }
    }
    uint32_t u = 0, v = 0;
    MaterialLayer_SetPacked(&u, &v, 0.3f); // 77/256, cut to 4/16 of a turn
    EXPECT_EQ(MaterialLayer_GetPacked(u, v), 0.25f);
}

TEST_F(Materials, shouldTransformWithTheStaticRotationScaleAndOffset) {
    Material *material = Material_Create(GRO_C_TypeMaterial);
    MaterialLayer *layer = AddLayer(material, 0);
    layer->ul_UWord = layer->ul_VWord = MAT_C_UVOne;
    // Called for its side effect on the UV words, not for the flags.
    Material_ComputeRenderFlags(material);
    EXPECT_EQ(layer->ul_UWord, 0u) << "two words of 1.0 are stored as the identity";
    MaterialUVTransform t;
    MaterialLayer_UpdateUVTransform(layer, &t);
    EXPECT_EQ(t.a, 1.0f);
    EXPECT_EQ(t.b, 0.0f);
    EXPECT_EQ(t.c, 0.0f);
    EXPECT_EQ(t.d, 1.0f);
    EXPECT_EQ(t.e, 0.0f);
    EXPECT_EQ(t.f, 0.0f);

    MaterialLayer_SetScale(&layer->ul_UWord, 2.0f);
    MaterialLayer_SetScale(&layer->ul_VWord, 4.0f);
    MaterialLayer_SetOffset(&layer->ul_UWord, 0.5f);
    MaterialLayer_SetOffset(&layer->ul_VWord, 0.25f);
    // With scales 2 and 4, a quarter turn (cosine 0, sine 1) empties a and d and leaves b = -4,
    // the V scale, and c = 2, the U scale. The offsets are scaled too: 2 * 0.5 = 1 and 4 * 0.25 =
    // 1.
    MaterialLayer_SetPacked(&layer->ul_UWord, &layer->ul_VWord, 0.25f); // a quarter turn
    MaterialLayer_UpdateUVTransform(layer, &t);
    EXPECT_NEAR(t.a, 0.0f, 1e-6);
    EXPECT_NEAR(t.b, -4.0f, 1e-6);
    EXPECT_NEAR(t.c, 2.0f, 1e-6);
    EXPECT_NEAR(t.d, 0.0f, 1e-6);
    // The quarter turn sets U bit 0, the lowest bit of U's offset.
    EXPECT_EQ(t.e, 2.0f * MaterialLayer_GetOffset(layer->ul_UWord)) << "the offset is scaled";
    EXPECT_NEAR(t.e, 1.0f, 0.01f);
    // Can be exact where U's cannot, because this rotation leaves bit 0 of the V word clear.
    EXPECT_EQ(t.f, 1.0f);
    GRO_Release(material);
}

// The layer remembers the frame in which it last moved, so several draws in one frame advance it
// once. Motion depends on the frame time and not on the number of calls.
TEST_F(Materials, shouldTurnAndScrollOncePerDisplayFrame) {
    Material *material = Material_Create(GRO_C_TypeMaterial);
    MaterialLayer *layer = AddLayer(material, MAT_C_Layer_UScroll | MAT_C_Layer_VScroll);
    // The speed is in tenths of a degree per second: 3600 is one turn a second, so a frame of 1/60
    // s adds 6 degrees and 30 frames make half a turn.
    layer->ul_Anim = MAT_C_Anim_Rotating | 3600;
    // With the scroll flags set, the offsets act as speeds per second: after half a second U
    // stands at 0.75 * 0.5 = 0.375 and V at -0.5 * 0.5 = -0.25.
    MaterialLayer_SetOffset(&layer->ul_UWord, 0.75f);
    MaterialLayer_SetScale(&layer->ul_UWord, 1.0f);
    MaterialLayer_SetOffset(&layer->ul_VWord, -0.5f);
    MaterialLayer_SetScale(&layer->ul_VWord, 1.0f);
    TIM_gf_FrameDelta = 1.0f / 60.0f;
    MaterialUVTransform t;
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            // The counter has to move before the update, or the layer would take the call for
            // another draw of the same frame and stand still.
            ++display->ul_FrameCounter;
            MaterialLayer_UpdateUVTransform(layer, &t);
            MaterialLayer_UpdateUVTransform(layer, &t); // a second draw in the same frame moves nothing
        }
    };
    frames(30);
    EXPECT_NEAR(layer->f_Rotation, std::numbers::pi, 1e-3) << "half a turn in half a second";
    EXPECT_NEAR(t.a, -1.0f, 1e-3);
    EXPECT_NEAR(layer->f_UScroll, 0.375f, 1e-4);
    EXPECT_NEAR(layer->f_VScroll, -0.25f, 1e-4);
    // The accumulated scroll takes the place of the fixed offset in the transform; with a scale of
    // 1 it arrives unchanged.
    EXPECT_EQ(t.e, layer->f_UScroll);
    EXPECT_EQ(t.f, layer->f_VScroll);
    frames(30);
    // Sine and cosine are compared because the angle itself may stand near 0 or near a whole turn
    // at this point, and both are right.
    EXPECT_NEAR(std::sin(layer->f_Rotation), 0.0f, 1e-3) << "a whole turn in one second";
    EXPECT_NEAR(std::cos(layer->f_Rotation), 1.0f, 1e-3);
    EXPECT_NEAR(layer->f_UScroll, 0.75f, 1e-4);
    EXPECT_NEAR(layer->f_VScroll, -0.5f, 1e-4);
    frames(60);
    // One frame turns about 0.105 radians, so the margin of 0.2 allows for an angle that passes
    // the full turn by a step. Without wrapping it would be near 12.57 after these two seconds.
    EXPECT_LT(std::fabs(layer->f_Rotation), 6.2831855f + 0.2f) << "the angle stays within a turn";
    // Two seconds at 0.75 would add up to 1.5, so staying between -1 and 1 shows that the scroll
    // wraps as well.
    EXPECT_GT(layer->f_UScroll, -1.0f);
    EXPECT_LT(layer->f_UScroll, 1.0f);
    // The stamp keeps the low four bits of the counter, so it repeats after 16 frames; the runs
    // above go past that point.
    EXPECT_EQ((layer->ul_Anim & MAT_C_Anim_FrameMask) >> MAT_C_Anim_FrameShift, display->ul_FrameCounter & 0xF);
    GRO_Release(material);
}

// Twenty frames forward reach 120 degrees and a scroll of 0.25. Fifteen back take off 90 degrees
// and 15/60 * 0.75 = 0.1875, which ends above zero, so wrapping does not enter into the
// comparison.
TEST_F(Materials, shouldTurnAndScrollBackwardsWhileTheRecorderPlaysBack) {
    Material *material = Material_Create(GRO_C_TypeMaterial);
    MaterialLayer *layer = AddLayer(material, MAT_C_Layer_UScroll);
    layer->ul_Anim = MAT_C_Anim_Rotating | 3600;
    MaterialLayer_SetOffset(&layer->ul_UWord, 0.75f);
    MaterialLayer_SetScale(&layer->ul_UWord, 1.0f);
    TIM_gf_FrameDelta = 1.0f / 60.0f;
    CTimeRecorder recorder;
    g_pTimeRecorder = &recorder;
    MaterialUVTransform t;
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            ++display->ul_FrameCounter;
            MaterialLayer_UpdateUVTransform(layer, &t);
        }
    };
    frames(20);
    const float rotation = layer->f_Rotation, scroll = layer->f_UScroll;
    // The frame time stays positive; the recorder's state alone turns the motion round.
    recorder.i_State = REC_C_PlayingBack;
    frames(15);
    EXPECT_NEAR(layer->f_Rotation, rotation - std::numbers::pi / 2, 1e-3) << "a quarter turn back";
    EXPECT_NEAR(layer->f_UScroll, scroll - 0.1875f, 1e-4);
    // The recorder is a local object, so the global pointer has to be cleared before the test
    // ends. The checks above are EXPECTs, which do not return early, so this line is reached even
    // when one fails.
    g_pTimeRecorder = nullptr;
    GRO_Release(material);
}

} // namespace

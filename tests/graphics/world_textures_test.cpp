// The world texture set-up against the recording driver: a fixture world
// uploads exactly the textures its objects use, in key order, unused
// textures wait, palette pairs without full palette support draw their
// alternative texture, animated textures upload their frames, and in the
// compact streamed layout the set-up reads on to the stream's marker.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORworld.h"
#include "graphics/display.h"
#include "graphics/graphic_object.h"
#include "graphics/textures.h"
#include "graphics/textures/texture_file.h"
#include "graphics/textures/texture_list.h"
#include "sdk/BIGfiles/BIGcomp.h"
#include "sdk/MATHs/MATHtables.h"
#include "tests/support/recording_driver.h"
#include "texture_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The textures each test graphic object uses.
std::map<const GraphicObject *, std::vector<int16_t>> g_uses;

// SetUp leaves this count alone, so a test that reads it must zero it first.
int g_marks = 0; // graphic objects asked for their textures

// Each index sets one byte, so two objects sharing a texture still mark it once. Looking up a
// graphic with no entry in g_uses adds an empty list and marks nothing.
void MarkUses(GraphicObject *graphic, uint8_t *used, GraphicObject *) {
    ++g_marks;
    for (int16_t index : g_uses[graphic]) used[index] = 1;
}

struct WorldTextures : textest::TextureArchiveTest {
    RecordingDriver driver;
    DisplayData *display = nullptr;
    WOR_tdst_World *world = nullptr;

    void SetUp() override {
        TextureArchiveTest::SetUp();
        MATH_InitModule();
        GFX_InitTypeTable();
        // The override comes after GFX_InitTypeTable because that call sets up the table. It makes
        // g_uses, not real geometry data, decide what a geometry object uses.
        GFX_gast_TypeTable[GRO_C_TypeGeometry].pfn_MarkTextures = MarkUses;
        display = Display_Create();
        driver.Install(display);
        GFX_gpst_CurrentDisplay = display;
        world = WOR_World_Create("textures", 16, true);
    }
    // The world goes while the display is still current, and the global pointer is cleared before
    // the display it points to is destroyed. g_uses is keyed by address, so a stale entry could
    // match a new graphic object in a later test.
    void TearDown() override {
        WOR_World_Destroy(world);
        GFX_gpst_CurrentDisplay = nullptr;
        Display_Destroy(display);
        GFX_InitTypeTable();
        g_uses.clear();
        TextureArchiveTest::TearDown();
    }
    // A texture registered by key with one use, as a loader registers it.
    static int16_t Register(uint32_t key) {
        // The returned value is the texture's index in the list, not its key. Tests compare
        // uploads by index and look textures up by key.
        const int16_t index = TEX_List_AddTexture(key, false);
        TEX_List_IncRef(index);
        return index;
    }
    // An object of the world whose visual uses the textures.
    void UseInWorld(std::vector<int16_t> textures) {
        OBJ_tdst_GameObject *o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
        // Created bare, then initialised as geometry, so that the geometry entry of the type
        // table, where MarkUses sits, applies to it.
        GraphicObject *graphic = GraphicObject_Init(GraphicObject_CreateByType(GRO_C_TypeBare), GRO_C_TypeGeometry);
        // The pointer is stored straight into the visual below, so the reference that the visual
        // holds is counted by hand here.
        GRO_AddRef(graphic);
        g_uses[graphic] = std::move(textures);
        OBJ_pst_GetVisual(o)->pst_GraphicObject = graphic;
        GraphicObject *material = GraphicObject_Init(GraphicObject_CreateByType(GRO_C_TypeBare), GRO_C_TypeMaterial);
        GRO_AddRef(material);
        OBJ_pst_GetVisual(o)->pst_Material = material;
        WOR_World_AddObject(world, o);
    }
    std::vector<std::string> Loads() const { return driver.Calls("LoadTexture"); }
    static std::string Load(int16_t index) { return "LoadTexture(" + std::to_string(index) + ")"; }
    // Walks the textures still to be loaded from a null cursor until the list returns null. The
    // result is a set, so it says which keys wait but not in what order.
    static std::set<uint32_t> Waiting() {
        std::set<uint32_t> keys;
        List_tdst_Node *cursor = nullptr;
        while (TEX_tdst_Texture *texture = TEX_List_NextTextureToLoad(&cursor)) keys.insert(texture->ul_Key);
        return keys;
    }
    // Sixteen bytes: 2 x 2 pixels of 4 bytes, matching the 2, 2 in the headers the tests write.
    static Bytes Pixels(uint8_t value) { return Bytes(2 * 2 * 4, value); }
};

TEST_F(WorldTextures, shouldUploadExactlyTheUsedTexturesInKeyOrderWhileUnusedOnesWait) {
    datakit::ArchiveWriter writer;
    for (uint32_t key : {0x30u, 0x10u, 0x20u}) writer.AddFile(key, datakit::WriteTextureFile(textest::Header(6, 0x10, 2, 2), Pixels(uint8_t(key))));
    Open(writer);
    // 0x30 is registered and used before 0x10, so neither order can produce the expected uploads
    // by accident: only sorting by key puts first ahead of third.
    const int16_t third = Register(0x30), first = Register(0x10);
    Register(0x20);
    UseInWorld({third});
    UseInWorld({first});
    Display_LoadWorldTextures(display, world);
    EXPECT_EQ(Loads(), (std::vector<std::string>{Load(first), Load(third)})) << "the load list is in key order";
    EXPECT_EQ(Waiting(), std::set<uint32_t>{0x20}) << "the unused texture waits";
    EXPECT_EQ(display->l_TexturesLoaded, 2);
    EXPECT_EQ(TEX_List_GetTexture(first)->l_DeviceSize, 2 * 2 * 4);
    EXPECT_TRUE(TEX_List_HasNewTextures()) << "a waiting texture keeps the new-textures mark";

    // Once the world uses it, the next set-up uploads it alone.
    driver.Clear();
    // The objects using 0x10 and 0x30 are still in the world, so this also shows that textures
    // already loaded are not uploaded again.
    UseInWorld({TEX_List_FindByKey(0x20)->w_Index});
    Display_LoadWorldTextures(display, world);
    EXPECT_EQ(Loads(), (std::vector<std::string>{Load(TEX_List_FindByKey(0x20)->w_Index)}));
    EXPECT_TRUE(Waiting().empty());
    EXPECT_FALSE(TEX_List_HasNewTextures());

    // Nothing new to load: the set-up does not even look at the world's objects.
    driver.Clear();
    g_marks = 0;
    Display_LoadWorldTextures(display, world);
    EXPECT_EQ(g_marks, 0);
    EXPECT_TRUE(Loads().empty());
}

TEST_F(WorldTextures, shouldDrawAPalettePairsAlternativeTextureWithoutFullPaletteSupport) {
    const uint32_t alternative = 0x40;
    datakit::ArchiveWriter writer;
    // The pair names 0x60 and 0x70, but the archive holds no files for them; only the alternative
    // can be read.
    writer.AddFile(0x50, datakit::WriteTextureFile(textest::Header(7), datakit::WritePalettePair(0x60, 0x70, &alternative)));
    writer.AddFile(alternative, datakit::WriteTextureFile(textest::Header(6, 0x10, 2, 2), Pixels(9)));
    Open(writer);
    // The option has to be cleared before the set-up runs, since that is when the choice between
    // the pair and its alternative is made.
    display->st_TextureOptions[0] &= ~TEX_C_OptionFullPalette;
    const int16_t pair = Register(0x50);
    UseInWorld({pair});
    Display_LoadWorldTextures(display, world);
    const TEX_tdst_Texture *alt = TEX_List_FindByKey(alternative);
    ASSERT_NE(alt, nullptr);
    EXPECT_EQ(Loads(), (std::vector<std::string>{Load(alt->w_Index)})) << "the alternative, unconverted; not the pair";
    // After the set-up the pair refers to its alternative by list index in w_Param2, while
    // w_Param1 stays at -1, no texture.
    EXPECT_EQ(TEX_List_GetTexture(pair)->w_Param2, alt->w_Index);
    EXPECT_EQ(TEX_List_GetTexture(pair)->w_Param1, -1);
    EXPECT_EQ(TEX_List_FindByKey(0x60), nullptr) << "its pixel texture is never registered";
    EXPECT_TRUE(driver.Calls("LoadPalette").empty());
}

TEST_F(WorldTextures, shouldUploadTheFramesOfAnAnimatedTextureButNotTheTextureItself) {
    datakit::ArchiveWriter writer;
    writer.AddFile(0x90, datakit::WriteTextureFile(textest::Header(9), datakit::WriteAnimated(3, {{0x91, 10}, {0x92, 20}})));
    writer.AddFile(0x91, datakit::WriteTextureFile(textest::Header(6, 0x10, 2, 2), Pixels(1)));
    writer.AddFile(0x92, datakit::WriteTextureFile(textest::Header(6, 0x10, 2, 2), Pixels(2)));
    Open(writer);
    // Only the animated texture is registered and used here. Its frames 0x91 and 0x92 enter the
    // list through the set-up, which is why they are looked up afterwards.
    const int16_t animated = Register(0x90);
    UseInWorld({animated});
    Display_LoadWorldTextures(display, world);
    const int16_t frame1 = TEX_List_FindByKey(0x91)->w_Index, frame2 = TEX_List_FindByKey(0x92)->w_Index;
    EXPECT_EQ(Loads(), (std::vector<std::string>{Load(frame1), Load(frame2)}));
    EXPECT_TRUE(TEX_List_GetTexture(animated)->uw_Flags & TEX_C_Animated);
    EXPECT_EQ(TEX_List_GetTexture(animated)->w_Param2, frame1) << "it shows its first frame";
    // The count shares ul_Use with other bits, so it is masked out before comparing.
    EXPECT_EQ(TEX_List_GetTexture(frame1)->ul_Use & TEX_UseCountMask, 1u) << "each frame takes a use";
    EXPECT_EQ(display->l_TexturesLoaded, 2);
}

TEST_F(WorldTextures, shouldReadTheCompactStreamOnToItsMarker) {
    // The marker file is eight bytes: the marker word in the first four, zeros in the rest.
    Bytes marker(8, 0);
    const uint32_t word = LOA_C_StreamMarker;
    std::memcpy(marker.data(), &word, 4);
    const Bytes after = {0xAB, 0xCD, 0xEF, 0x01};
    // The stream holds the files in the order the set-up reads them: the
    // header pass, the pixel pass, then the marker.
    const Bytes texture = datakit::WriteCompactTextureFile(0x10, textest::Header(6, 0x10, 2, 2), Pixels(5));
    // The texture appears twice because a stream is read forwards: the header pass consumes the
    // first copy and the pixel pass needs another. The file after the marker has bytes of its own,
    // so reading one file too few or too many shows up.
    OpenStream({{0x10, texture}, {0x10, texture}, {0x11, marker},
                {0x12, after}});
    const int16_t used = Register(0x10);
    UseInWorld({used});
    Display_LoadWorldTextures(display, world);
    EXPECT_EQ(Loads(), (std::vector<std::string>{Load(used)}));
    // The flag is raised just for this direct read and lowered before the assertions, so an early
    // return from ASSERT_NE cannot leave it set for the next test.
    LOA_SetLoadFlag(1);
    uint32_t length = 0;
    const auto *next = static_cast<const uint8_t *>(BIG_ReadFileAtPos(0, &length, 1));
    LOA_SetLoadFlag(0);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(Bytes(next, next + length), after) << "the stream goes on after the marker";
}

} // namespace

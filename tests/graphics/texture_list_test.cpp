// The global texture list: uses, load lists in key order, paletted and
// self-linked releases, slot reuse, cloning and the full-list report.
#include <gtest/gtest.h>

#include <vector>

#include "base/memory/allocator.h"
#include "graphics/display.h"
#include "graphics/textures.h"
#include "graphics/textures/texture_list.h"
#include "tests/support/recording_driver.h"

namespace {

// A reference to the one program-wide list, so the tests read its counts, free-slot hints and load
// lists directly. Nothing in it is private to a test: each test starts from an empty list only
// because the fixture initialises it before the body and closes it afterwards.
TEX_tdst_List &L = TEX_gst_GlobalTexList;

// Surrounds each test with a recording driver, a current display and a fresh texture list. The
// driver logs the calls the list makes, so a test can tell an entry that was merely freed from one
// that was also unloaded from the device.
struct TextureList : testing::Test {
    RecordingDriver driver;
    DisplayData *display = Display_Create();

    TextureList() {
        driver.Install(display);
        GFX_gpst_CurrentDisplay = display;
        TEX_List_Init();
    }
    // Undoes the constructor in reverse. The list closes while the display and its driver are
    // still current, and the global pointer is cleared before the display is destroyed so that it
    // never points at a dead object.
    ~TextureList() override {
        TEX_List_Close();
        GFX_gpst_CurrentDisplay = nullptr;
        Display_Destroy(display);
    }
    // The use count shares its word with state bits such as TEX_OnDevice and TEX_Prepared, hence
    // the mask. The index must name a slot in use, since the lookup returns null for others and is
    // not checked here.
    uint32_t Count(int16_t index) { return TEX_List_GetTexture(index)->ul_Use & TEX_UseCountMask; }
    std::vector<uint32_t> TextureLoadKeys() {
        std::vector<uint32_t> keys;
        // A null cursor starts at the head of the load list. Walking only moves the cursor, so the
        // entries stay listed until they are loaded or released.
        List_tdst_Node *cursor = nullptr;
        while (TEX_tdst_Texture *texture = TEX_List_NextTextureToLoad(&cursor)) keys.push_back(texture->ul_Key);
        return keys;
    }
    // A paletted texture at a new slot using a new palette and a pixel texture.
    int16_t MakePaletted(uint32_t key, int16_t pixels, bool withColours = false) {
        // The texture comes back with one use, so a single release by the test frees it and sets
        // off the release of its palette and its pixel texture.
        int16_t texture = TEX_List_AddTexture(key, false);
        TEX_List_IncRef(texture);
        // The flag makes the entry's two parameters mean a palette index (w_Param1) and a linked
        // texture index (w_Param2); an ordinary texture keeps its width and height there after
        // upload.
        TEX_List_GetTexture(texture)->uw_Flags |= TEX_C_Paletted;
        int16_t palette = TEX_List_AddPalette(key + 1000, false);
        if (withColours) {
            TEX_tdst_Palette *entry = TEX_List_GetPalette(palette);
            entry->uc_Flags = TEX_C_Palette16 | TEX_C_PaletteFromFile | TEX_C_PaletteOwnsColors;
            // Sixteen colours of four bytes make 64 bytes. The buffer comes from the engine's
            // allocator because the flags above hand its ownership to the palette entry. Colour 15
            // becomes 0xFF00000F, which the clone test looks for.
            entry->p_Colors = static_cast<uint32_t *>(Mem_AllocZeroed(64));
            for (int i = 0; i < 16; ++i) entry->p_Colors[i] = 0xFF000000u | uint32_t(i);
        }
        // Adding a palette takes no use; attaching it here does, just as the link below takes one
        // on the pixel texture. Those uses are what the texture's release gives back.
        TEX_List_SetPalette(texture, palette);
        TEX_List_Link(texture, pixels);
        return texture;
    }
};

// A key is shared only between adds that go through the load list. With the second argument true
// no lookup takes place, so equal keys get separate slots.
TEST_F(TextureList, shouldShareAKeyUnlessOutsideTheLoadList) {
    int16_t a = TEX_List_AddTexture(7, false);
    EXPECT_TRUE(TEX_List_HasNewTextures());
    TEX_List_ClearNewTextures();
    EXPECT_EQ(TEX_List_AddTexture(7, false), a);
    EXPECT_EQ(Count(a), 0u) << "a known key takes no use";
    EXPECT_EQ(L.l_NumberOfTextures, 1);
    EXPECT_EQ(L.st_TexturesToLoad.ul_Count, 1u);
    // Cleared again so that the flag checked below can only reflect the two adds outside the load
    // list.
    TEX_List_ClearNewTextures();

    int16_t b = TEX_List_AddTexture(7, true);
    int16_t c = TEX_List_AddTexture(7, true);
    EXPECT_NE(b, a);
    EXPECT_NE(c, b);
    EXPECT_EQ(L.l_NumberOfTextures, 3);
    EXPECT_EQ(L.st_TexturesToLoad.ul_Count, 1u) << "entries outside the load list";
    EXPECT_FALSE(TEX_List_HasNewTextures()) << "noLoadList adds leave the new-texture flag";

    // Palettes follow the same rule. Both comparisons hold whichever of the two calls is evaluated
    // first.
    EXPECT_EQ(TEX_List_AddPalette(9, false), TEX_List_AddPalette(9, false));
    EXPECT_NE(TEX_List_AddPalette(9, true), TEX_List_AddPalette(9, true));
}

// The key 0xFFFFFFFF means no texture: the add returns index -1, takes no slot and leaves the flag
// and load list alone. Key 0, by contrast, is an ordinary key, as the next test shows.
TEST_F(TextureList, shouldIgnoreKeyMinusOne) {
    EXPECT_EQ(TEX_List_AddTexture(0xFFFFFFFF, false), -1);
    EXPECT_EQ(TEX_List_AddPalette(0xFFFFFFFF, false), -1);
    EXPECT_EQ(L.l_NumberOfTextures, 0);
    EXPECT_EQ(L.l_NumberOfPalettes, 0);
    EXPECT_FALSE(TEX_List_HasNewTextures());
    EXPECT_EQ(L.st_TexturesToLoad.ul_Count, 0u);
}

TEST_F(TextureList, shouldListEntriesToLoadInKeyOrder) {
    // Seven adds give six entries, because the second 3 finds the first.
    for (uint32_t key : {50u, 3u, 900u, 3u, 12u, 0u, 77u}) TEX_List_AddTexture(key, false);
    EXPECT_EQ(TextureLoadKeys(), (std::vector<uint32_t>{0, 3, 12, 50, 77, 900}));
    // Entries of one key stay in the order they were added.
    int16_t first = TEX_List_AddTexture(40, true), second = TEX_List_AddTexture(40, true);
    // The two entries of key 40 were made outside the load list to get separate slots, so they are
    // inserted by hand. The insert sorts by key and puts an equal key after those already there.
    List_Insert(&L.st_TexturesToLoad, TEX_List_GetTexture(first));
    List_Insert(&L.st_TexturesToLoad, TEX_List_GetTexture(second));
    List_tdst_Node *cursor = nullptr;
    std::vector<int16_t> forty;
    while (TEX_tdst_Texture *texture = TEX_List_NextTextureToLoad(&cursor))
        if (texture->ul_Key == 40) forty.push_back(texture->w_Index);
    EXPECT_EQ(forty, (std::vector<int16_t>{first, second}));

    for (uint32_t key : {8u, 2u, 5u}) TEX_List_AddPalette(key, false);
    std::vector<uint32_t> palettes;
    List_tdst_Node *paletteCursor = nullptr;
    while (TEX_tdst_Palette *palette = TEX_List_NextPaletteToLoad(&paletteCursor)) palettes.push_back(palette->ul_Key);
    EXPECT_EQ(palettes, (std::vector<uint32_t>{2, 5, 8}));

    // Loaded entries leave the list.
    TEX_List_MarkTextureLoaded(TEX_List_FindByKey(12)->w_Index);
    // Being prepared only sets a bit. Key 0 therefore stays in the expected list below, while key
    // 12, marked loaded, is gone.
    TEX_List_MarkTexturePrepared(TEX_List_FindByKey(0)->w_Index);
    EXPECT_EQ(TextureLoadKeys(), (std::vector<uint32_t>{0, 3, 40, 40, 50, 77, 900}));
    EXPECT_TRUE(TEX_List_FindByKey(12)->ul_Use & TEX_OnDevice);
    EXPECT_TRUE(TEX_List_FindByKey(0)->ul_Use & TEX_Prepared);
}

TEST_F(TextureList, shouldFreeOnTheLastReleaseAndUnloadWhatIsOnTheDevice) {
    // Entry a takes two uses and never reaches the device; b takes one and is marked loaded. The
    // single unload call expected below must therefore come from b.
    int16_t a = TEX_List_AddTexture(1, false), b = TEX_List_AddTexture(2, false);
    TEX_List_IncRef(a);
    TEX_List_IncRef(a);
    TEX_List_IncRef(b);
    TEX_List_MarkTextureLoaded(b);
    TEX_List_Release(a);
    EXPECT_TRUE(TEX_List_TextureExists(a));
    TEX_List_Release(a);
    EXPECT_FALSE(TEX_List_TextureExists(a));
    EXPECT_TRUE(TextureLoadKeys().empty()) << "b is on the device, a left the load list";
    TEX_List_Release(b);
    EXPECT_EQ(driver.Calls("UnloadTexture"), (std::vector<std::string>{"UnloadTexture(" + std::to_string(b) + ")"}));
    EXPECT_EQ(L.l_NumberOfTextures, 0);
    // A release at count 0 and of a free slot changes nothing.
    int16_t c = TEX_List_AddTexture(3, false);
    // Nothing has taken a use of c, so its count is 0. The release must neither wrap the count
    // below zero nor free the entry.
    TEX_List_Release(c);
    TEX_List_Release(a);
    EXPECT_TRUE(TEX_List_TextureExists(c));
    EXPECT_EQ(L.l_NumberOfTextures, 1);
}

TEST_F(TextureList, shouldReleaseThePaletteAndLinkedTextureOfAPalettedTexture) {
    int16_t pixels = TEX_List_AddTexture(500, false);
    int16_t paletted = MakePaletted(100, pixels, true);
    // The palette index has to be read before the release, because the texture's slot can no
    // longer be looked up afterwards.
    int16_t palette = TEX_List_GetTexture(paletted)->w_Param1;
    // Marked as on the device so that freeing the palette has to go through the driver and shows
    // in its log.
    TEX_List_MarkPaletteLoaded(palette);
    EXPECT_EQ(Count(pixels), 1u);
    EXPECT_EQ(L.l_NumberOfTextures, 2);
    EXPECT_EQ(L.l_NumberOfPalettes, 1);

    TEX_List_Release(paletted);
    EXPECT_FALSE(TEX_List_TextureExists(paletted));
    EXPECT_FALSE(TEX_List_TextureExists(pixels));
    EXPECT_EQ(TEX_List_GetPalette(palette), nullptr);
    EXPECT_EQ(L.l_NumberOfTextures, 0);
    EXPECT_EQ(L.l_NumberOfPalettes, 0);
    EXPECT_EQ(driver.Calls("UnloadPalette"), (std::vector<std::string>{"UnloadPalette(" + std::to_string(palette) + ")"}));
    EXPECT_EQ(L.st_TexturesToLoad.ul_Count, 0u);
}

// A texture linked to itself holds one of its own uses, so its count can never reach 0 through
// outside releases. Here one use and one link make 2, and the release to 1 has to free it. The
// other texture brings the total to 2, so a single free leaves 1 and a double one would leave 0.
TEST_F(TextureList, shouldFreeASelfLinkedTextureOnceWhenItsCountDropsToOne) {
    int16_t other = TEX_List_AddTexture(1, false);
    TEX_List_IncRef(other);
    int16_t self = TEX_List_AddTexture(2, false);
    TEX_List_IncRef(self);
    TEX_List_GetTexture(self)->uw_Flags |= TEX_C_Paletted;
    TEX_List_SetPalette(self, TEX_List_AddPalette(3, false));
    TEX_List_Link(self, self);
    ASSERT_EQ(Count(self), 2u);
    ASSERT_EQ(L.l_NumberOfTextures, 2);

    TEX_List_Release(self);
    EXPECT_FALSE(TEX_List_TextureExists(self));
    EXPECT_EQ(L.l_NumberOfTextures, 1) << "counted out exactly once";
    EXPECT_EQ(L.l_NumberOfPalettes, 0);
    EXPECT_TRUE(TEX_List_TextureExists(other));
}

TEST_F(TextureList, shouldReuseAReleasedSlotBelowTheHint) {
    // The list is empty, so key and slot are equal here: keys 0 to 9 fill slots 0 to 9 and the
    // hint points at 10. Each entry needs a use, since a release at count 0 would not free slot 3.
    for (uint32_t key = 0; key < 10; ++key) TEX_List_IncRef(TEX_List_AddTexture(key, false));
    ASSERT_EQ(L.l_FirstFreeTexture, 10);
    TEX_List_Release(3);
    EXPECT_EQ(L.l_FirstFreeTexture, 3);
    EXPECT_EQ(TEX_List_AddTexture(99, false), 3);
    EXPECT_EQ(TEX_List_GetTexture(3)->ul_Key, 99u);
    EXPECT_EQ(L.l_FirstFreeTexture, 10) << "the hint moves to the next free slot";
    EXPECT_EQ(TEX_List_AddTexture(100, false), 10);
}

TEST_F(TextureList, shouldFindEntriesByIndexAndIterateInUseSlots) {
    int16_t a = TEX_List_AddTexture(5, false), b = TEX_List_AddTexture(6, false);
    EXPECT_EQ(TEX_List_GetTexture(-1), nullptr);
    // The three lookups cover a negative index, the first index past the end, and a free slot
    // within range; each gives null.
    EXPECT_EQ(TEX_List_GetTexture(int16_t(TEX_C_MaxTextures)), nullptr);
    EXPECT_EQ(TEX_List_GetTexture(7), nullptr);
    EXPECT_EQ(TEX_List_GetPalette(0), nullptr);
    EXPECT_EQ(TEX_List_IncRef(7), nullptr);
    EXPECT_EQ(TEX_List_Link(a, 7), nullptr);
    // Palette slot 4 is empty, so the call must leave the texture's palette index at its initial
    // 0.
    TEX_List_SetPalette(a, 4);
    EXPECT_EQ(TEX_List_GetTexture(a)->w_Param1, 0);
    // The cursor starts beyond both used slots, so the walk can find them only if the reset really
    // rewinds it.
    int16_t cursor = 99;
    TEX_List_ResetIterator(&cursor);
    std::vector<int16_t> seen;
    while (TEX_tdst_Texture *texture = TEX_List_NextTexture(&cursor)) seen.push_back(texture->w_Index);
    EXPECT_EQ(seen, (std::vector<int16_t>{a, b}));
    EXPECT_EQ(TEX_List_GetMaxTextures(), 500);
    EXPECT_EQ(TEX_List_GetMaxPalettes(), 150);
}

// Bit 0x01 selects 16 colours instead of 256, at four bytes each: 64 or 1024 bytes. Bit 0x40 adds
// 128 bytes to either, giving 192 or 1152. The remaining bits in the cases do not change the size.
TEST_F(TextureList, shouldSizePaletteDataByItsFlags) {
    struct Case {
        uint8_t flags;
        uint32_t size;
    } cases[] = {{0x00, 1024}, {0x40, 1152}, {0x41, 192}, {0x01, 64}, {0x1B, 64}, {0x12, 1024}};
    for (const Case &c : cases) {
        TEX_tdst_Palette palette{};
        palette.uc_Flags = c.flags;
        EXPECT_EQ(TEX_List_PaletteDataSize(&palette), c.size) << int(c.flags);
    }
}

TEST_F(TextureList, shouldClonePalettedTexturesWithTheirOwnColours) {
    int16_t pixels = TEX_List_AddTexture(500, false);
    int16_t source = MakePaletted(100, pixels, true);
    TEX_tdst_Palette *sourcePalette = TEX_List_GetPalette(TEX_List_GetTexture(source)->w_Param1);
    // Drops what the setup logged, so the exact comparison of the log below covers the clone
    // alone.
    driver.Clear();

    int16_t clone = TEX_List_ClonePaletted(source);
    ASSERT_NE(clone, source);
    TEX_tdst_Texture *e = TEX_List_GetTexture(clone);
    EXPECT_EQ(e->uw_Flags, TEX_C_Paletted | TEX_C_PaletteClone);
    EXPECT_EQ(e->ul_Key, 100u);
    // The clone has a pixel entry and a palette of its own, reached through its two parameters.
    // They share keys with nothing by lookup, being made outside the load lists.
    TEX_tdst_Texture *f = TEX_List_GetTexture(e->w_Param2);
    TEX_tdst_Palette *h = TEX_List_GetPalette(e->w_Param1);
    ASSERT_TRUE(f && h);
    EXPECT_EQ(h->ul_Key, sourcePalette->ul_Key);
    EXPECT_NE(h->p_Colors, sourcePalette->p_Colors);
    EXPECT_EQ(h->p_Colors[15], 0xFF00000Fu);
    EXPECT_TRUE(h->ul_Use & TEX_OnDevice);
    EXPECT_TRUE(f->ul_Use & TEX_OnDevice);
    EXPECT_EQ(L.st_TexturesToLoad.ul_Count, 2u) << "clones stay outside the load lists";
    // The clone loads its own palette and attaches it, without a LoadTexture call: both new
    // entries are already marked as on the device.
    EXPECT_EQ(driver.log, (std::vector<std::string>{"LoadPalette(" + std::to_string(h->w_Index) + ")",
                                                     "SetTexturePalette"}));

    // Releasing the clone frees its palette, colours and pixel entry.
    TEX_List_IncRef(clone);
    int32_t textures = L.l_NumberOfTextures, palettes = L.l_NumberOfPalettes;
    TEX_List_Release(clone);
    EXPECT_EQ(L.l_NumberOfTextures, textures - 2);
    EXPECT_EQ(L.l_NumberOfPalettes, palettes - 1);
    EXPECT_TRUE(TEX_List_TextureExists(source));

    EXPECT_EQ(TEX_List_ClonePaletted(pixels), pixels) << "not paletted";
    EXPECT_EQ(TEX_List_ClonePaletted(77), 77) << "no entry";
}

TEST_F(TextureList, shouldRefuseACloneWithoutThreeTextureOrTwoPaletteSlots) {
    int16_t pixels = TEX_List_AddTexture(500, false);
    int16_t source = MakePaletted(100, pixels);
    // A clone needs three free texture slots and two free palette slots. This fills the textures
    // to two below the maximum; adding outside the load list makes every pass take a new slot,
    // even for a repeated key.
    for (uint32_t key = 0; L.l_NumberOfTextures + 2 < L.l_NumberMaxOfTextures; ++key) TEX_List_AddTexture(key, true);
    EXPECT_EQ(TEX_List_ClonePaletted(source), source) << "two texture slots left";
    int32_t textures = L.l_NumberOfTextures;
    // The slots are filled without gaps, so the last entry sits at the count minus one. It takes a
    // use first because a release at 0 does nothing; freeing it leaves exactly three slots.
    TEX_List_Release(TEX_List_IncRef(int16_t(textures - 1))->w_Index);
    ASSERT_EQ(L.l_NumberOfTextures + 3, L.l_NumberMaxOfTextures);

    for (uint32_t key = 0; L.l_NumberOfPalettes + 1 < L.l_NumberMaxOfPalettes; ++key) TEX_List_AddPalette(key, true);
    EXPECT_EQ(TEX_List_ClonePaletted(source), source) << "one palette slot left";
    int16_t last = int16_t(L.l_NumberOfPalettes - 1);
    // Attaching the last palette gives it the use that the next line releases, which frees it. Two
    // palette slots are then open beside the three texture slots, the smallest room in which the
    // clone succeeds.
    TEX_List_SetPalette(pixels, last);
    TEX_List_ReleasePalette(last);
    EXPECT_EQ(L.l_NumberOfPalettes + 2, L.l_NumberMaxOfPalettes);
    EXPECT_NE(TEX_List_ClonePaletted(source), source);
}

using TextureListDeathTest = TextureList;

// Each EXPECT_EXIT runs its block in a child process, so the adds and the exit do not touch the
// list of this process. Keys 0 to 500 are 501 textures, one more than the 500 slots.
TEST_F(TextureListDeathTest, shouldEndTheProgramOnTheFiveHundredAndFirstTexture) {
    const char *text = "Too many referenced textures, check your multi-materials for unused textures";
    EXPECT_EXIT(
        {
            for (uint32_t key = 0; key <= 500; ++key) TEX_List_AddTexture(key, false);
        },
        testing::ExitedWithCode(255), text);
    // Keys 0 to 150 are 151 palettes for 150 slots. The palette overflow ends the program with the
    // same text and exit code as the texture overflow.
    EXPECT_EXIT(
        {
            for (uint32_t key = 0; key <= 150; ++key) TEX_List_AddPalette(key, false);
        },
        testing::ExitedWithCode(255), text);
}

} // namespace

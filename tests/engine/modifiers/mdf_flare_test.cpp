// The flare modifier (type 32): its stored forms, the direct draw after the
// owner, the faded draw the occlusion queries ask for, its brightness bounds,
// and copies.
#include <memory>
#include <set>

#include "engine/OBJects/OBJstruct.h"
#include "engine/modifiers/MDFflare.h"
#include "engine/modifiers/MDFnoise.h"
#include "graphics/material.h"
#include "graphics/pc/occlusion_queries.h"
#include "graphics/pc/pc_links.h"
#include "sdk/BIGfiles/BIGio.h"
#include "tests/engine/modifiers/mdf_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_driver.h"
#include "tools/datakit/water_writer.h"

namespace {

// Kept at file scope because ReadFlareSettings, the function the render links get, has no argument
// through which it could reach a fixture.
PCRenderSettings g_flareSettings;
void ReadFlareSettings(PCRenderSettings &out) { out = g_flareSettings; }

// The flare-test switch: the occlusion option and the device's queries.
void SetFlareTest(bool on) {
    // Cleared first, so no option or capability from an earlier test stays on. PCOPT_Occlusion is
    // a bit number and gets shifted, while PCCAPS_OcclusionQueries is used as a mask.
    g_flareSettings = {};
    g_flareSettings.options = on ? 1u << PCOPT_Occlusion : 0;
    g_flareSettings.caps = on ? PCCAPS_OcclusionQueries : 0;
}

// The material colour each sprite draw saw.
std::vector<uint32_t> &Colours() {
    // A function static, since the DrawSprites hook captures nothing and cannot reach the fixture.
    // It outlives each test, so the constructor has to empty it.
    static std::vector<uint32_t> colours;
    return colours;
}

// Owner, material and layer are plain members that the modifier points to. The destructor's body
// removes the owner while they still exist.
struct FlareTest : mdftest::ModifierTest {
    RecordingDriver driver;
    std::unique_ptr<DisplayWorkBuffer> work{new DisplayWorkBuffer{}};
    Material material{};
    MaterialLayer layer{};
    OBJ_tdst_GameObject *owner = nullptr;

    FlareTest() {
        MAT_Register();
        SetFlareTest(false);
        PCRender_gst_Links.ReadSettings = ReadFlareSettings;
        driver.Install(display.get());
        // Set after Install, so this hook is the one the display ends up with. It reads the colour
        // during the draw, when the flare has its temporary colour in the material; afterwards the
        // stored colour is back.
        display->st_Driver.DrawSprites = [](void *, const MATH_tdst_Vector *, int) {
            Colours().push_back(static_cast<Material *>(GFX_gpst_CurrentDisplay->pst_Material)->ul_Diffuse);
        };
        display->pst_WorkBuffer = work.get();
        MatrixStack_Init(&display->st_MatrixStack);
        Colours().clear();
        GraphicObject_Init(&material.st_Header, GRO_C_TypeMaterial);
        material.ul_Diffuse = 0x80C86432u; // alpha 0x80, blue 200, green 100, red 50
        layer.w_Texture = -1;
        // A marker value: the tests look for 7 again after a draw to see that the layer was put
        // back.
        layer.ul_Anim = 7;
        material.pst_FirstLayer = &layer;
        owner = Owner();
        owner->pst_Matrices[0] = MATH_IdentityMatrix;
    }
    // The owner comes from Owner() and not from Make(), so the base fixture does not know it and
    // it must be removed here. The query sets and the matrix stack go here too, before the base
    // destructor compares the allocator counts.
    ~FlareTest() override {
        PCOcclusionQueries::ReleaseAll();
        OBJ_GameObject_Remove(owner);
        MatrixStack_Free(&display->st_MatrixStack);
    }
    // The material is plugged in after the load, so no material file is needed. Whatever the
    // stored key gave is overwritten, which is why the missing key test calls Load directly.
    MDF_tdst_Modifier *Flare(const datakit::FlareSettings &s = {}, uint32_t *consumed = nullptr) {
        MDF_tdst_Modifier *m = Load(owner, 32, datakit::FlarePayload(s), 0, consumed);
        static_cast<MDF_tdst_FlareData *>(m->p_Data)->pst_Material = &material.st_Header;
        return m;
    }
    static MDF_tdst_FlareData *Data(MDF_tdst_Modifier *m) { return static_cast<MDF_tdst_FlareData *>(m->p_Data); }
    // The owner drawn: the at-draw modifiers around it.
    void Drawn() {
        // With the flare test off, this pair ends in one direct draw. With it on, the apply pass
        // asks for a query set and the unapply pass draws nothing.
        MDF_ApplyMasked(owner, MDF_C_Flag_ApplyAtDraw);
        MDF_UnapplyFlagged(owner);
    }
};

TEST_F(FlareTest, payloadsOf48And40BytesInBothByteOrders) {
    for (datakit::ByteOrder order : {datakit::ByteOrder::Little, datakit::ByteOrder::Big})
        for (uint32_t version : {2u, 3u}) {
            SCOPED_TRACE(version);
            datakit::FlareSettings s;
            s.version = version;
            s.querySize = 0.5f, s.size = 6.0f, s.cameraPull = 2.0f, s.offset = {1, 2, 3};
            s.minBrightness = 10.0f, s.maxBrightness = 20.0f;
            // The reader's swap flag must match the order the bytes were written in. It goes back
            // to false before the first ASSERT, because a failing ASSERT leaves the function and
            // would hand the flag to later tests.
            BIG_gb_SwapBytes = order == datakit::ByteOrder::Big;
            std::vector<uint8_t> bytes = datakit::ModifierListBuilder(order).Add(32, 0, datakit::FlarePayload(s, order)).Bytes();
            LOA_tdst_Cursor c = LOA_Cursor(bytes.data(), uint32_t(bytes.size()));
            auto **head = reinterpret_cast<MDF_tdst_Modifier **>(&owner->pst_Extended->pst_Modifiers);
            const uint32_t n = MDF_LoadList(head, &c, 1, owner);
            BIG_gb_SwapBytes = false;
            ASSERT_FALSE(c.b_Failed);
            // n also counts the entry's type and flags words, 8 bytes in all, so 8 is taken off to
            // get the payload. Version 2 stores 8 bytes more than version 3.
            EXPECT_EQ(n - 8, version <= 2 ? 48u : 40u);
            const MDF_tdst_FlareData *f = Data(*head);
            EXPECT_FLOAT_EQ(f->f_QuerySize, 0.5f);
            EXPECT_FLOAT_EQ(f->f_Size, 6.0f);
            EXPECT_FLOAT_EQ(f->f_CameraPull, 2.0f);
            mdftest::ExpectNear(f->st_Offset, {1, 2, 3});
            EXPECT_FLOAT_EQ(f->f_MaxBrightness, 20.0f);
            EXPECT_EQ(f->l_MaterialKey, -1);
            // The entry was stored with flags 0, so this bit comes from the type itself.
            EXPECT_EQ((*head)->ul_Flags & MDF_C_Flag_ApplyAtDraw, MDF_C_Flag_ApplyAtDraw);
            // The next round loads onto the same owner, so the chain is emptied by hand. The head
            // is set to null so that removing the owner does not reach the destroyed modifier.
            MDF_Destroy(*head);
            *head = nullptr;
        }
}

TEST_F(FlareTest, aMaterialKeyThatNamesNoFileLeavesTheFlareWithoutMaterial) {
    LogCapture log;
    datakit::FlareSettings s;
    s.materialKey = 0x12345678u;
    MDF_tdst_Modifier *m = Load(owner, 32, datakit::FlarePayload(s));
    EXPECT_EQ(Data(m)->pst_Material, nullptr);
    // The key is kept even though it could not be resolved.
    EXPECT_EQ(Data(m)->l_MaterialKey, 0x12345678);
    EXPECT_NE(log.Text().find("material key 12345678 names no file"), std::string::npos) << log.Text();
}

TEST_F(FlareTest, steadyBoundsOf255DrawTheColourAsItIsAndPutItBack) {
    MDF_tdst_Modifier *m = Flare();
    Drawn();
    ASSERT_EQ(Colours().size(), 1u);
    EXPECT_EQ(Colours()[0], 0x00C86432u) << "b = 1; the top byte cleared";
    EXPECT_EQ(material.ul_Diffuse, 0x80C86432u);
    EXPECT_EQ(layer.ul_Anim, 7u);
    // The direct draw: half the size, pulled toward the camera by f_CameraPull.
    EXPECT_FLOAT_EQ(MDF_Flare_SpriteSize(Data(m)), 2.0f);
    // The owner stands at the origin, so the camera's position is also the direction towards it.
    MATH_tdst_Vector toCamera = display->st_Camera.st_Matrix.T;
    Vec3_NormalizeOrZero(&toCamera, &toCamera);
    mdftest::ExpectNear(Data(m)->st_Sprite.dst_Point[0], toCamera);
}

TEST_F(FlareTest, withTheFlareTestOnOnlyTheRendererDrawsWithRaisedBounds) {
    MDF_tdst_Modifier *m = Flare();
    // Equal bounds leave the flicker no room, which makes the colour exact.
    Data(m)->f_MinBrightness = Data(m)->f_MaxBrightness = 100.0f;
    SetFlareTest(true);
    Drawn();
    EXPECT_TRUE(Colours().empty()) << "Unapply draws nothing";
    EXPECT_NE(PCOcclusionQueries::Find(m), nullptr) << "Apply asked for a query set";
    // Integer division drops the fraction: 200 * 150 / 255 gives 117, 100 gives 58 and 50 gives
    // 29.
    MDF_Flare_DrawFaded(m, 1.0f);
    ASSERT_EQ(Colours().size(), 1u);
    // Bounds 150: each byte x 150 / 255.
    EXPECT_EQ(Colours()[0], (uint32_t(200 * 150 / 255) << 16) | (uint32_t(100 * 150 / 255) << 8) | uint32_t(50 * 150 / 255));
    Data(m)->f_MinBrightness = Data(m)->f_MaxBrightness = 255.0f;
    MDF_Flare_DrawFaded(m, 1.0f);
    EXPECT_EQ(Colours()[1], 0x00C86432u) << "raised bounds are capped at 255";
    Data(m)->ul_Enabled = 0;
    // The sets from the first pass are dropped, so a set found after Drawn could only come from
    // the disabled flare.
    PCOcclusionQueries::ReleaseAll();
    Drawn();
    EXPECT_EQ(PCOcclusionQueries::Find(m), nullptr);
}

TEST_F(FlareTest, visibilityZeroDrawsBlackAndTheMaterialComesBack) {
    MDF_tdst_Modifier *m = Flare();
    MDF_Flare_DrawFaded(m, 0.0f);
    ASSERT_EQ(Colours().size(), 1u);
    EXPECT_EQ(Colours()[0], 0u);
    EXPECT_EQ(material.ul_Diffuse, 0x80C86432u);
    EXPECT_EQ(layer.ul_Anim, 7u);
    // The faded draw puts the sprite at the offset itself, without the pull towards the camera
    // that the direct draw adds.
    mdftest::ExpectNear(Data(m)->st_Sprite.dst_Point[0], Data(m)->st_Offset);
}

TEST_F(FlareTest, theBrightnessFlickersBetweenItsBounds) {
    MDF_tdst_Modifier *m = Flare();
    Data(m)->f_MinBrightness = 0.0f;
    Data(m)->f_MaxBrightness = 255.0f;
    for (int n = 0; n < 20; ++n) Drawn();
    std::set<uint32_t> seen(Colours().begin(), Colours().end());
    // Not all 20 draws need to differ, since two brightness values can round to the same colour.
    EXPECT_GT(seen.size(), 10u);
    // 0x32 is the material's own lowest byte, so brightness may only darken it.
    for (uint32_t c : Colours()) EXPECT_LE(c & 0xFF, 0x32u);
}

TEST_F(FlareTest, aCopyBuildsItsOwnSpriteAndSharesTheMaterial) {
    MDF_tdst_Modifier *m = Flare();
    // The source is drawn first so that its sprite has points. Otherwise the null check on the
    // copy would prove nothing.
    Drawn();
    ASSERT_NE(Data(m)->st_Sprite.dst_Point, nullptr);
    OBJ_tdst_GameObject *other = Owner();
    other->pst_Matrices[0] = MATH_IdentityMatrix;
    MDF_Duplicate(other, MDF_GetChain(owner));
    MDF_tdst_Modifier *copy = MDF_GetChain(other);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Data(copy)->pst_Material, &material.st_Header);
    EXPECT_EQ(Data(copy)->st_Sprite.dst_Point, nullptr);
    MDF_Flare_DrawFaded(copy, 1.0f);
    EXPECT_NE(Data(copy)->st_Sprite.dst_Point, Data(m)->st_Sprite.dst_Point);
    OBJ_GameObject_Remove(other);
}

TEST_F(FlareTest, withoutMaterialTheDefaultMaterialDrawsUnchanged) {
    MDF_tdst_Modifier *m = Flare();
    Data(m)->pst_Material = nullptr;
    const uint32_t before = MAT_gst_DefaultMaterial.ul_Diffuse;
    Drawn();
    // The default material is shared, so even a draw at visibility 0 must leave its colour as it
    // was.
    MDF_Flare_DrawFaded(m, 0.0f);
    EXPECT_EQ(MAT_gst_DefaultMaterial.ul_Diffuse, before);
    uint8_t used[4] = {};
    MDF_MarkUsedTexturesAll(m, used);
    EXPECT_EQ(used[0] | used[1], 0);
}

} // namespace

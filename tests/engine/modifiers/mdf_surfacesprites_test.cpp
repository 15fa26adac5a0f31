// The surface-sprites modifier (type 11): its stored payload at every
// version in both byte orders, the fade and level limits, shared edges, the
// element mask, the depth-sorted pass, the batches of 256 points, the path
// over a network and the textures it marks. Sprites are seen through a
// driver that keeps each sprite list it is given with the points and
// colours it names.
#include "mdf_fixture.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORnetwork.h"
#include "engine/modifiers/MDFsurfacesprites.h"
#include "graphics/depth_list.h"
#include "graphics/engine_links.h"
#include "graphics/graphic_object.h"
#include "graphics/material.h"
#include "sdk/MATHs/MATHmatrix.h"
#include "sdk/BIGfiles/BIGio.h"
#include "sdk/MATHs/MATHrand.h"
#include "tools/datakit/surface_sprites_writer.h"

namespace mdftest {
namespace {

// Draws surface sprites over a flat square of side 4 and checks the sprite lists handed to the
// display's driver. The fixture's DrawSprites hook copies every list into g_lists, and Draw()
// empties that before it runs the modifier, so a test sees its latest draw. Loaded() attaches the
// modifier and returns its data, whose fields the tests change between draws. A derived fixture
// adds a network of three nodes for the path tests.
struct DrawnList {
    uint32_t sprites;
    int32_t material;
    float size, second;
    std::vector<MATH_tdst_Vector> points;
    std::vector<uint32_t> colours;
};
// Global because the driver hooks are lambdas that capture nothing and so cannot reach the
// fixture.
std::vector<DrawnList> g_lists;
// Counts over a whole test: the constructor resets it, Draw() does not.
int g_queuedDraws = 0;

using Settings = datakit::SurfaceSpritesSettings;

// Geometry, material and work buffer are plain members, and the display and the owner merely point
// at them. The destructor therefore takes those pointers back before the members go.
struct SurfaceSprites : ModifierTest {
    std::unique_ptr<DisplayWorkBuffer> work{new DisplayWorkBuffer{}};
    MaterialLayer layer{};
    Material material{};
    MATH_tdst_Vector points[4] = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {4, 4, 0}};
    MATH_tdst_Vector normals[4] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    // The first word is the number of colours, so the colour of vertex i is at i + 1.
    uint32_t colours[5] = {4, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    // The two triangles share the diagonal from point 1 to point 2. The entry after the last
    // triangle in use carries ~0u, and OneTriangle moves it up by one.
    GeometryTriangle triangles[3] = {{{0, 1, 2}, {0, 1, 2}, 0}, {{1, 3, 2}, {1, 3, 2}, 0}, {{0, 0, 0}, {0, 0, 0}, ~0u}};
    GeometryElement element{2, 0, triangles, nullptr, nullptr};
    Geometry geometry{};
    OBJ_tdst_GameObject *owner = Make(B | E | OBJ_C_IdentityFlag_Visu, {0, 0, 0});

    SurfaceSprites() {
        g_lists.clear();
        g_queuedDraws = 0;
        display->pst_WorkBuffer = work.get();
        MatrixStack_Init(&display->st_MatrixStack);
        MatrixStack_Reset(&display->st_MatrixStack, nullptr);
        Matrix_SetIdentity(&display->st_Camera.st_Matrix);
        display->pst_CurrentMatrix = display->st_MatrixStack.pst_Top;
        // The modifier draws over a geometry only if the pass has drawn it, and with these flags
        // at 0 it draws nothing.
        display->ul_RenderFlags = 0x8;
        display->pst_Vertices = points;
        display->st_Driver.SetRenderFlags = [](int32_t, uint32_t, uint32_t) {};
        // Points and colours are copied during the call, so nothing written to the buffers
        // afterwards can change what was recorded.
        display->st_Driver.DrawSprites = [](void *sprites, const MATH_tdst_Vector *positions, int) {
            const auto *list = static_cast<const GeometrySpriteList *>(sprites);
            const DisplayWorkBuffer *w = GFX_gpst_CurrentDisplay->pst_WorkBuffer;
            DrawnList drawn{list->ul_NbSprites, list->l_MaterialId, list->f_SizeScale, list->f_Stretch, {}, {}};
            for (uint32_t i = 0; i < list->ul_NbSprites; ++i) {
                const uint32_t centre = GEO_WordIndex(list->pul_Sprites[i]);
                drawn.points.push_back(positions[centre]);
                // Without a colour array the whole list has the display's single colour.
                drawn.colours.push_back(w->pul_DrawColors ? w->pul_DrawColors[centre] : w->ul_Color);
            }
            g_lists.push_back(drawn);
        };
        DepthList_Init();
        GFX_gst_EngineLinks.pfnv_DrawQueuedObject = [](DisplayData *, DL_tdst_ObjectEntry *, uint32_t) {
            ++g_queuedDraws;
        };
        GraphicObject_Init(&geometry.st_Header, GRO_C_TypeGeometry);
        geometry.l_NbPoints = 4;
        geometry.dst_Point = points;
        geometry.dst_Normal = normals;
        geometry.dul_Colors = colours;
        geometry.l_NbElements = 1;
        geometry.dst_Element = &element;
        GraphicObject_Init(&material.st_Header, GRO_C_TypeMaterial);
        material.pst_FirstLayer = &layer;
        owner->uc_DisplaySize = 255;
        OBJ_pst_GetVisual(owner)->pst_GraphicObject = &geometry.st_Header;
    }
    ~SurfaceSprites() override {
        OBJ_pst_GetVisual(owner)->pst_GraphicObject = nullptr;
        GFX_gst_EngineLinks.pfnv_DrawQueuedObject = nullptr;
        // Drops whatever a test left in the queue, since the objects named there are about to go.
        DepthList_Init();
        MatrixStack_Free(&display->st_MatrixStack);
        display->pst_WorkBuffer = nullptr;
    }
    // Adds a modifier to the owner on every call, so a test calls it once and then edits the data.
    // The data belongs to the modifier.
    MDF_tdst_SurfaceSpritesData *Loaded(const Settings &s = Settings()) {
        MDF_tdst_Modifier *m = Load(owner, MDF_C_TypeSurfaceSprites, datakit::SurfaceSpritesPayload(s));
        auto *d = static_cast<MDF_tdst_SurfaceSpritesData *>(m->p_Data);
        // The owner's visual has no material of its own in these tests. The override gives the
        // sprites one whose layer a test can set and read.
        d->pst_MaterialOverride = &material.st_Header;
        return d;
    }
    // The sprites are drawn when the modifier is undone, that is, after the owner's own geometry
    // in a real pass.
    void Draw() {
        g_lists.clear();
        MDF_UnapplyAll(owner);
    }
    uint32_t Sprites() const {
        uint32_t n = 0;
        for (const DrawnList &l : g_lists) n += l.sprites;
        return n;
    }
    std::vector<uint32_t> Counts() const {
        std::vector<uint32_t> out;
        for (const DrawnList &l : g_lists) out.push_back(l.sprites);
        return out;
    }
    // The order of the points decides which edges get sprites. An edge is filled by the triangle
    // that runs along it from the higher point number to the lower: 0, 1, 2 fills just the edge
    // from 2 back to 0, while 2, 1, 0 fills 2 to 1 and 1 to 0. A neighbour runs along a shared
    // edge the other way, so its points come once.
    void OneTriangle(uint16_t a, uint16_t b, uint16_t c) {
        triangles[0] = {{a, b, c}, {a, b, c}, 0};
        triangles[1] = {{0, 0, 0}, {0, 0, 0}, ~0u};
        element.l_NbTriangles = 1;
    }
};

// Points of one triangle at level S: the interior, plus n - 1 on each edge its flags fill.
uint32_t Expected(int level, int edges) {
    // An edge is cut into n parts and the corners get no sprite. Level 2 with one edge has n = 4:
    // 3 x 2 / 2 = 3 points inside and 3 on the edge, 6 in all. At level 0 both terms are zero.
    const uint32_t n = 1u << level;
    return (n - 1) * (n - 2) / 2 + uint32_t(edges) * (n - 1);
}

// The values differ from the defaults, so a field read in the wrong version, or not read at all,
// shows up. Fields a version does not store must keep what SetDefaults gives.
TEST_F(SurfaceSprites, eachVersionReadsItsOwnFieldsInBothByteOrders) {
    Settings all;
    all.size = 0.5f, all.secondScale = 2.0f, all.height = 0.25f, all.edgeLength = 3.0f, all.maxLevel = 5;
    all.elementMask = 0x0000F0F0u, all.jitter = 0.75f, all.colours[2][7] = 0x9A;
    all.layers[3] = {0x105, 2.5f, 0.5f, 3.5f};
    all.fadeFactor = 0.5f, all.flags = 0x4, all.offsetAmount = 1.5f;
    all.pathAlphaNear = 0.1f, all.pathAlphaFar = 0.9f, all.pathMode = 1, all.waveAmplitude = 2.0f;
    all.wavePhase = 0.3f, all.phaseStep = 0.05f, all.waveFrequency = 4.0f, all.stored[1] = 7.0f;
    all.secondPhaseStep = 0.2f;
    // Bytes read at versions 0 to 10. The steps match the fields added: 12 at version 1 for three
    // words, 32 at version 4 for the colours, 64 at version 5 for four layers of four words, 28 at
    // version 9 for seven words.
    const uint32_t sizes[] = {20, 32, 36, 40, 72, 136, 140, 144, 148, 176, 188};
    for (datakit::ByteOrder order : {datakit::ByteOrder::Little, datakit::ByteOrder::Big}) {
        for (uint32_t v = 0; v <= 10; ++v) {
            Settings s = all;
            s.version = v;
            OBJ_tdst_GameObject *o = Make(B | E, {0, 0, 0});
            // Set around the load alone, so that the checks and the next object start with it off.
            BIG_gb_SwapBytes = order == datakit::ByteOrder::Big;
            uint32_t consumed = 0;
            MDF_tdst_Modifier *m =
                Load(o, MDF_C_TypeSurfaceSprites, datakit::SurfaceSpritesPayload(s, order), 0, &consumed);
            BIG_gb_SwapBytes = false;
            const auto &d = *static_cast<MDF_tdst_SurfaceSpritesData *>(m->p_Data);
            MDF_tdst_SurfaceSpritesData fresh;
            MDF_SurfaceSprites_SetDefaults(&fresh);
            EXPECT_EQ(consumed, sizes[v]) << v;
            EXPECT_EQ(d.f_Size, 0.5f);
            EXPECT_EQ(d.f_SecondScale, 2.0f);
            EXPECT_EQ(d.f_Height, v >= 1 ? 0.25f : fresh.f_Height) << v;
            EXPECT_EQ(d.l_MaxLevel, v >= 1 ? 5 : fresh.l_MaxLevel) << v;
            EXPECT_EQ(d.ul_ElementMask, v >= 2 ? 0x0000F0F0u : fresh.ul_ElementMask) << v;
            EXPECT_EQ(d.f_Jitter, v >= 3 ? 0.75f : fresh.f_Jitter) << v;
            EXPECT_EQ(d.aauc_Colours[2][7], v >= 4 ? 0x9A : 0) << v;
            EXPECT_EQ(d.ast_Layers[3].ul_Material, v >= 5 ? 0x105u : 0u) << v;
            EXPECT_EQ(d.ast_Layers[3].f_Second, v >= 5 ? 3.5f : 1.0f) << v;
            EXPECT_EQ(d.f_FadeFactor, v >= 6 ? 0.5f : 1.0f) << v;
            // Payloads from before version 7 hold no flags and come out sorted, so old data goes
            // through the depth list.
            EXPECT_EQ(d.ul_Flags, v >= 7 ? 0x4u : MDF_C_SurfaceSprites_Sorted) << v;
            EXPECT_EQ(d.f_OffsetAmount, v >= 8 ? 1.5f : 0.0f) << v;
            EXPECT_EQ(d.ul_PathMode, v >= 9 ? 1u : 0u) << v;
            EXPECT_EQ(d.f_WaveFrequency, v >= 9 ? 4.0f : 0.0f) << v;
            EXPECT_EQ(d.af_Stored[1], v >= 10 ? 7.0f : 0.0f) << v;
            EXPECT_EQ(d.f_SecondPhaseStep, v >= 10 ? 0.2f : 0.0f) << v;
            // -1 means that no path has been built yet. It differs from 0, which means one was
            // tried and none was found.
            EXPECT_EQ(d.l_PathCount, -1);
            if (v == 0) {
                // Version 0 sets only the size and the second scale.
                MDF_tdst_SurfaceSpritesData expected = fresh;
                expected.f_Size = 0.5f, expected.f_SecondScale = 2.0f;
                // Compares raw memory, so SetDefaults must fill the whole struct, padding
                // included, or two equal sets could differ.
                EXPECT_EQ(std::memcmp(&expected, &d, sizeof d), 0);
            }
        }
    }
}

// The versions tried are ones where the amount of data changes. Each is refused when short and
// accepted when whole, so the refusal comes from the length.
TEST_F(SurfaceSprites, aPayloadShorterThanItsVersionIsRefused) {
    for (uint32_t v : {0u, 1u, 4u, 5u, 9u, 10u}) {
        Settings s;
        s.version = v;
        EXPECT_TRUE(Refused(MDF_C_TypeSurfaceSprites, datakit::SurfaceSpritesPayload(s, datakit::ByteOrder::Little, 1)))
            << v;
        EXPECT_FALSE(Refused(MDF_C_TypeSurfaceSprites, datakit::SurfaceSpritesPayload(s))) << v;
    }
    datakit::PayloadWriter tiny;
    // Six bytes, where even version 0 needs 20.
    tiny.Word(0).Half(3);
    EXPECT_TRUE(Refused(MDF_C_TypeSurfaceSprites, tiny));
}

TEST_F(SurfaceSprites, theFadeSquaredMustReachOneHalf) {
    // Detail byte 64: f = the fade factor.
    owner->uc_DisplaySize = 64;
    struct Case {
        float factor;
        bool draws;
    } cases[] = {{0.7f, false}, {0.71f, true}, {1.0f, true}, {0.0f, false}};
    MDF_tdst_SurfaceSpritesData *d = Loaded();
    for (const Case &k : cases) {
        d->f_FadeFactor = k.factor;
        d->ul_Flags = 0;
        Draw();
        EXPECT_EQ(Sprites() > 0, k.draws) << k.factor;
    }
    // The size carries f².
    d->f_FadeFactor = 0.8f;
    Draw();
    ASSERT_FALSE(g_lists.empty());
    EXPECT_NEAR(g_lists[0].size, 0.01f * 0.64f, 1e-6f);
}

// Levels outside 0 to 8 are clamped: 9 draws as many points as 8, and -3 as few as 0. At level 8
// an edge has 256 parts, which makes 255 x 254 / 2 + 255 = 32640 sprites.
TEST_F(SurfaceSprites, theMaximumLevelRunsFromNothingToEightHalvings) {
    MDF_tdst_SurfaceSpritesData *d = Loaded();
    d->ul_Flags = 0;
    OneTriangle(0, 1, 2); // fills its edge P0-P2 only
    struct Case {
        int32_t level;
        uint32_t points;
    } cases[] = {{0, 0}, {1, Expected(1, 1)}, {2, Expected(2, 1)}, {8, Expected(8, 1)}, {9, Expected(8, 1)}, {-3, 0}};
    for (const Case &k : cases) {
        d->l_MaxLevel = k.level;
        Draw();
        EXPECT_EQ(Sprites(), k.points) << k.level;
    }
    // An edge length longer than every edge draws nothing; a shorter one halves until it fits.
    d->l_MaxLevel = 8;
    // The level limit is back at 8 after the loop left it at -3, so the edge length is what
    // decides here.
    d->f_EdgeLength = 5.0f;
    Draw();
    EXPECT_EQ(Sprites(), 0u);
    d->f_EdgeLength = 1.0f; // 16 -> 4 -> 1: two halvings
    // Halving an edge quarters its squared length. The side of 4 goes from 16 to 4 to 1, which no
    // longer exceeds the limit, so the level is 2 and 6 points are drawn.
    Draw();
    EXPECT_EQ(Sprites(), Expected(2, 1));
}

// The first triangle gives 3 points inside and one edge, the second 3 inside and two edges, with 3
// points to an edge: 6 + 9 = 15. The set would come out smaller if the diagonal were filled from
// both sides.
TEST_F(SurfaceSprites, twoTrianglesSharingAnEdgeEmitItsPointsOnce) {
    MDF_tdst_SurfaceSpritesData *d = Loaded();
    d->ul_Flags = 0;
    Draw();
    std::vector<MATH_tdst_Vector> all;
    for (const DrawnList &l : g_lists) all.insert(all.end(), l.points.begin(), l.points.end());
    // The 5 x 5 grid of the square less its corners and its two edges from corner 1.
    ASSERT_EQ(all.size(), 15u);
    std::set<std::tuple<float, float, float>> unique;
    for (const MATH_tdst_Vector &p : all) unique.insert({p.x, p.y, p.z});
    EXPECT_EQ(unique.size(), 15u);
    EXPECT_EQ(unique.count({2.0f, 2.0f, 0.0f}), 1u); // the middle of the shared diagonal
    EXPECT_EQ(unique.count({2.0f, 0.0f, 0.0f}), 0u); // edge 0-1 is filled by nobody
}

TEST_F(SurfaceSprites, pointsTakeTheVertexColoursInterpolatedAndTheLift) {
    MDF_tdst_SurfaceSpritesData *d = Loaded();
    d->ul_Flags = 0;
    d->l_MaxLevel = 1;
    d->f_Height = 0.5f;
    // These are the colours of vertices 0, 1 and 2, because the first word is the count.
    colours[1] = 0x00000000u, colours[2] = 0xFF2040FFu, colours[3] = 0x80808080u;
    OneTriangle(2, 1, 0); // edges P0-P1 and P1-P2: their midpoints
    // The layer's lit and geometry colour modes both show the batch's colours.
    for (uint32_t mode : {0u, 3u}) {
        layer.ul_Flags = mode << MAT_C_Layer_ColorModeShift;
        Draw();
        std::vector<std::pair<MATH_tdst_Vector, uint32_t>> drawn;
        for (const DrawnList &l : g_lists)
            for (size_t i = 0; i < l.points.size(); ++i) drawn.push_back({l.points[i], l.colours[i]});
        ASSERT_EQ(drawn.size(), 2u);
        // Midway from vertex 2 (0x80 each) to vertex 1, then from vertex 1 to black vertex 0.
        ExpectNear(drawn[0].first, {2, 2, 0.5f});
        // Each byte is averaged on its own and the half is dropped: 0x80 and 0xFF are 128 and 255,
        // whose mean of 191.5 becomes 0xBF. In the same way 0x80 and 0x20 give 0x50, and 0x80 and
        // 0x40 give 0x60.
        EXPECT_EQ(drawn[0].second, 0xBF5060BFu) << mode;
        ExpectNear(drawn[1].first, {2, 0, 0.5f});
        EXPECT_EQ(drawn[1].second, 0x7F10207Fu) << mode;
    }
    // The display's own points are back after the draw.
    EXPECT_EQ(display->pst_Vertices, points);
}

TEST_F(SurfaceSprites, theOffsetMovesThePointsAlongTheViewAxis) {
    MDF_tdst_SurfaceSpritesData *d = Loaded();
    d->ul_Flags = 0;
    d->l_MaxLevel = 1;
    d->f_OffsetAmount = 2.0f;
    Matrix_SetIdentity(&display->st_Camera.st_Matrix);
    const MATH_tdst_Vector k{0.0f, 0.6f, 0.8f};
    // Row 2 of the camera matrix is the view axis that the offset follows.
    Matrix_SetRow(&display->st_Camera.st_Matrix, 2, &k);
    OneTriangle(2, 1, 0);
    Draw();
    ASSERT_FALSE(g_lists.empty());
    // The midpoint (2, 2, 0) moves by 2 x (0, 0.6, 0.8), which is (0, 1.2, 1.6).
    ExpectNear(g_lists[0].points[0], {2, 2 + 1.2f, 1.6f});
}

TEST_F(SurfaceSprites, aGeometryThePassDidNotDrawGetsNoSprites) {
    MDF_tdst_SurfaceSpritesData *d = Loaded();
    d->ul_Flags = 0;
    // The display's points are still set here, so the missing sprites are due to the flags and not
    // to a null pointer.
    display->ul_RenderFlags = 0; // apply and unapply back to back, the display's points another's
    Draw();
    EXPECT_TRUE(g_lists.empty());
    display->ul_RenderFlags = 0x8;
    Draw();
    EXPECT_FALSE(g_lists.empty());
}

TEST_F(SurfaceSprites, anElementIsCoveredWhenTheMaskHasTheBitOfItsMaterialNumberModulo32) {
    MDF_tdst_SurfaceSpritesData *d = Loaded();
    d->ul_Flags = 0;
    // 37 modulo 32 is 5, so bit 5 of the mask decides. The second case has every bit but that one.
    element.l_MaterialId = 37;
    struct Case {
        uint32_t mask;
        bool draws;
    } cases[] = {{1u << 5, true}, {~(1u << 5), false}, {0xFFFFFFFFu, true}, {0, false}};
    for (const Case &k : cases) {
        d->ul_ElementMask = k.mask;
        Draw();
        EXPECT_EQ(Sprites() > 0, k.draws) << std::hex << k.mask;
    }
}

// A sorted modifier puts its object in the depth list during the ordinary pass and draws when the
// sorted pass comes back to it. An unsorted one does the opposite, so in either setting the
// sprites appear in one of the two passes.
TEST_F(SurfaceSprites, theSortedFlagQueuesTheObjectOncePerPassAndDrawsOnlyThere) {
    MDF_tdst_SurfaceSpritesData *d = Loaded();
    ASSERT_EQ(d->ul_Flags, MDF_C_SurfaceSprites_Sorted);
    Draw();
    Draw(); // a second draw of the same object in the same pass
    EXPECT_TRUE(g_lists.empty());
    DepthList_DrawAll();
    EXPECT_EQ(g_queuedDraws, 1);

    // The queued-object hook just counts, so the test sets the flag itself to draw as if from
    // inside the sorted pass.
    display->ul_DrawFlags |= GFX_C_DrawFlag_DepthList;
    Draw();
    EXPECT_GT(Sprites(), 0u);
    DepthList_DrawAll();
    // The first DrawAll emptied the list, and a draw inside the pass must not fill it again, or
    // the object would be queued without end.
    EXPECT_EQ(g_queuedDraws, 1); // not queued from inside the pass

    // Without the flag: drawn at once, never in the sorted pass.
    d->ul_Flags = 0;
    Draw();
    EXPECT_TRUE(g_lists.empty());
    // Both flags go, so the next draw starts as a fresh ordinary pass.
    display->ul_DrawFlags &= ~(GFX_C_DrawFlag_DepthList | GFX_C_DrawFlag_Queued);
    Draw();
    EXPECT_GT(Sprites(), 0u);
    DepthList_DrawAll();
    EXPECT_EQ(g_queuedDraws, 1);
}

// Points are collected up to 256 and then handed out to the four layers in turn, so a full batch
// gives 64 to each. The remaining 240 are flushed at the end as 60 each.
TEST_F(SurfaceSprites, aBatchIsDrawnAfterIts256thPointAndTheRestSharedAtTheEnd) {
    MDF_tdst_SurfaceSpritesData *d = Loaded();
    d->ul_Flags = 0;
    for (int j = 0; j < 4; ++j) d->ast_Layers[j] = {uint32_t(j), 1.0f + float(j), 0.0f, 2.0f};
    d->f_SecondScale = 0.5f;
    OneTriangle(0, 1, 2);
    d->l_MaxLevel = 5; // 465 inside + 31 on an edge = 496: one full batch and 240 more
    Draw();
    EXPECT_EQ(Counts(), (std::vector<uint32_t>{64, 64, 64, 64, 60, 60, 60, 60}));
    for (size_t i = 0; i < g_lists.size(); ++i) {
        EXPECT_EQ(g_lists[i].material, int32_t(i % 4));
        EXPECT_FLOAT_EQ(g_lists[i].size, (1.0f + float(i % 4)) * 0.01f);
        // The layer's own second value of 2 times the modifier's second scale of 0.5.
        EXPECT_FLOAT_EQ(g_lists[i].second, 1.0f);
    }
    // Layer j draws points 4k + j of the batch: the lists together hold each point once.
    std::set<std::tuple<float, float, float>> first;
    for (int j = 0; j < 4; ++j)
        for (const MATH_tdst_Vector &p : g_lists[size_t(j)].points) first.insert({p.x, p.y, p.z});
    EXPECT_EQ(first.size(), 256u);

    OneTriangle(2, 1, 0); // level 2 with two edges: 3 + 6 = 9 points, one over 4 x 2
    d->l_MaxLevel = 2;
    Draw();
    // Layer 0 takes points 0, 4 and 8. The other three layers take two each.
    EXPECT_EQ(Counts(), (std::vector<uint32_t>{3, 2, 2, 2}));
    d->ul_PathMode = 1; // the last flush leaves the second layer out
    Draw();
    // The list that is gone would have held points 1 and 5, so 7 of the 9 points are drawn.
    EXPECT_EQ(Counts(), (std::vector<uint32_t>{3, 2, 2}));
}

TEST_F(SurfaceSprites, theOwnersScaleDividesTheSizeUnderFlag4) {
    MDF_tdst_SurfaceSpritesData *d = Loaded();
    d->ul_Flags = MDF_C_SurfaceSprites_UnscaledSize;
    // The owner's matrix would enlarge the sprites by 4. Dividing by that scale gives 0.0025 and
    // cancels it, while without the flag the size stays at 0.01.
    Matrix_SetUniformScale(owner->pst_Matrices, 4.0f);
    Draw();
    ASSERT_FALSE(g_lists.empty());
    EXPECT_FLOAT_EQ(g_lists[0].size, 0.01f / 4.0f);
    d->ul_Flags = 0;
    Draw();
    EXPECT_FLOAT_EQ(g_lists[0].size, 0.01f);
}

// Nodes at (0,0,0), (10,0,2), (20,0,2), each linked to the next in the network.
struct SurfaceSpritePath : SurfaceSprites {
    NET_tdst_Network network{};
    NET_tdst_Link links[2]{};
    NET_tdst_Entry entries[2]{};
    OBJ_tdst_Links tables[2]{};
    OBJ_tdst_GameObject *nodes[3] = {Make(B | E, {0, 0, 0}), Make(B | E, {10, 0, 2}), Make(B | E, {20, 0, 2})};

    SurfaceSpritePath() {
        network.pst_Root = nodes[0];
        // Node i gets a table with one entry for this network, and that entry holds one link to
        // node i + 1. The last node gets no table, which ends the path.
        for (int i = 0; i < 2; ++i) {
            links[i].pst_Target = nodes[i + 1];
            entries[i] = {&network, &links[i], 1};
            tables[i] = {&entries[i], 1};
            nodes[i]->pst_Extended->pst_Links = &tables[i];
        }
    }
    ~SurfaceSpritePath() override {
        // The tables are members of this fixture, so the nodes must let go of them before the base
        // class removes the objects.
        for (OBJ_tdst_GameObject *n : nodes) n->pst_Extended->pst_Links = nullptr;
    }
};

// The path is found by following links from the network's root. A point over a segment takes the
// height along it, so x = 5 on the climb from 0 to 2 gives 1, and a distance to the side does not
// matter. A point beyond all segments takes the height of the nearest node.
TEST_F(SurfaceSpritePath, thePathFollowsTheNetworkAndGivesTheHeightUnderAPoint) {
    MDF_tdst_SurfaceSpritesData *d = Loaded();
    MDF_SurfaceSprites_SetPathNetwork(MDF_GetChain(owner), &network);
    MDF_SurfaceSprites_BuildPath(d);
    ASSERT_EQ(d->l_PathCount, 3);
    EXPECT_EQ(d->apst_PathNodes[2], nodes[2]);
    // The spare places repeat the last node, so code that reads a little past the end finds the
    // same position.
    ExpectNear(d->ast_PathPoints[4], {20, 0, 2}); // padded to 4 + 1
    EXPECT_EQ(d->ul_PathNotFlat, 1u);
    ExpectNear(d->ast_PathDirections[1], {1, 0, 0});
    struct Case {
        MATH_tdst_Vector p;
        float height;
    } cases[] = {
        {{15, 3, 2}, 2.0f},   // over the second segment only
        {{-5, 0, 0}, 0.0f},   // beyond every segment: the nearest node
        {{25, 0, 9}, 2.0f},   // past the end: the nearest node
        {{10, 0, 2}, 2.0f},   // both ends count
        {{5, 0, 1}, 1.0f},    // on the climbing segment
    };
    for (const Case &k : cases) EXPECT_NEAR(MDF_SurfaceSprites_PathHeight(d, &k.p), k.height, 1e-4f) << k.p.x;

    // One node reachable is no path: the height is the point's own.
    links[0].pst_Target = nullptr;
    // The network is set again before the rebuild, because the path already built still holds the
    // old nodes.
    MDF_SurfaceSprites_SetPathNetwork(MDF_GetChain(owner), &network);
    MDF_SurfaceSprites_BuildPath(d);
    EXPECT_EQ(d->l_PathCount, 0);
    const MATH_tdst_Vector p{15, 3, 7};
    // The point's own z comes back, so without a path the sprites stay where the surface puts
    // them.
    EXPECT_EQ(MDF_SurfaceSprites_PathHeight(d, &p), 7.0f);
}

TEST_F(SurfaceSpritePath, inPathModeThePointsRideTheWaveOverThePath) {
    // A flat square over the second segment (x 12 to 16).
    for (MATH_tdst_Vector &p : points) p.x += 12.0f;
    Settings s;
    s.flags = 0, s.pathMode = 1, s.pathAlphaNear = 0.0f, s.pathAlphaFar = 0.5f;
    // With the frequency at 0 the position has no part in the wave, so every point gets the same
    // height and one number can be checked.
    s.waveAmplitude = 1.0f, s.waveFrequency = 0.0f, s.wavePhase = 0.0f, s.phaseStep = 0.25f;
    s.secondPhaseStep = 0.5f;
    MDF_tdst_SurfaceSpritesData *d = Loaded(s);
    MDF_SurfaceSprites_SetPathNetwork(MDF_GetChain(owner), &network);
    // No BuildPath call is needed before this: the first draw in path mode builds the path itself,
    // as the count of 3 shows.
    Draw();
    EXPECT_EQ(d->l_PathCount, 3);
    ASSERT_GT(Sprites(), 0u);
    // cos(0) x 1 over the path's height 2.
    for (const DrawnList &l : g_lists)
        for (const MATH_tdst_Vector &p : l.points) EXPECT_NEAR(p.z, 3.0f, 1e-3f);
    // Looking straight down the object's z axis: the far transparency, 5 bits at bit 11.
    EXPECT_EQ(layer.uw_Params >> 11, uint32_t(0.5f * 31.0f));
    // One draw moves each phase on by its own step, from 0 to 0.25 and from 0 to 0.5. The phases
    // are kept in the modifier's data, so the wave advances with the number of draws.
    EXPECT_FLOAT_EQ(d->f_WavePhase, 0.25f);
    EXPECT_FLOAT_EQ(d->f_SecondPhase, 0.5f);
}

// Making a modifier refills a table of 256 random numbers. It must leave the engine's generator
// where it was, or adding one would change every later random result in the game.
TEST_F(SurfaceSprites, createRefillsTheTableWithoutMovingTheEngineGenerator) {
    MATH_srand(77);
    // Values in a braced list are evaluated from left to right, so these are the first three
    // numbers after the seed, in order.
    const int expected[3] = {MATH_rand(), MATH_rand(), MATH_rand()};
    MATH_srand(77);
    Loaded();
    // Copied at once, because the table is shared and the next modifier made overwrites it.
    const std::vector<float> first(MDF_SurfaceSprites_RandomTable(), MDF_SurfaceSprites_RandomTable() + 256);
    Make(B | E, {0, 0, 0});
    // Duplicating creates a modifier too, so it refills the table just as loading does.
    MDF_Duplicate(made.back(), MDF_GetChain(owner));
    const std::vector<float> second(MDF_SurfaceSprites_RandomTable(), MDF_SurfaceSprites_RandomTable() + 256);
    for (int e : expected) EXPECT_EQ(MATH_rand(), e);
    EXPECT_NE(first, second);
    for (float r : second) {
        EXPECT_GE(r, -0.5f);
        EXPECT_LT(r, 0.5f);
    }
}

TEST_F(SurfaceSprites, theLayersNameTheSubMaterialsWhoseTexturesAreMarked) {
    MaterialLayer textured[3] = {};
    Material subs[3] = {};
    GraphicObject *list[3];
    for (int i = 0; i < 3; ++i) {
        GraphicObject_Init(&subs[i].st_Header, GRO_C_TypeMaterial);
        textured[i].w_Texture = int16_t(10 + i);
        subs[i].pst_FirstLayer = &textured[i];
        list[i] = &subs[i].st_Header;
    }
    MultiMaterial multi{};
    GraphicObject_Init(&multi.st_Header, GRO_C_TypeMultiMaterial);
    multi.l_NumberOfSubMaterials = 3;
    multi.dpst_SubMaterials = list;
    OBJ_tdst_GameObject *shown = Make(B | E | OBJ_C_IdentityFlag_Visu, {0, 0, 0});
    OBJ_pst_GetVisual(shown)->pst_Material = &multi.st_Header;
    Settings s;
    // Only the low byte picks the sub-material, so 0x200 names number 0 and marks texture 10.
    // Texture 11 stays unmarked because no layer names sub-material 1.
    s.layers[0].material = 0x200; // low byte 0
    s.layers[1].material = 2;
    s.layers[2].material = 2;
    s.layers[3].material = 7; // beyond the count: nothing
    MDF_tdst_Modifier *m = Load(shown, MDF_C_TypeSurfaceSprites, datakit::SurfaceSpritesPayload(s));
    uint8_t used[16] = {};
    MDF_MarkUsedTexturesAll(m, used);
    EXPECT_EQ(used[10], 1);
    EXPECT_EQ(used[11], 0);
    EXPECT_EQ(used[12], 1);
    // The multi-material is a local variable, while the object lives until the fixture is torn
    // down.
    OBJ_pst_GetVisual(shown)->pst_Material = nullptr;
}

} // namespace
} // namespace mdftest

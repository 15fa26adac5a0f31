// The surface sprite renderer against a driver that keeps every request and
// quad: the request trace of a triangle, the grid limits without repeat, the
// colour and stretch skips, the cuts at 0.01 and far, the fade band and the
// per-cell jitter and size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "graphics/display.h"
#include "graphics/geometry.h"
#include "graphics/graphic_object.h"
#include "graphics/material.h"
#include "graphics/textures.h"
#include "graphics/textures/surface_sprite_draw.h"
#include "graphics/textures/texture_list.h"
#include "graphics/textures/texture_sprite.h"
#include "sdk/MATHs/MATHtables.h"

namespace {

// Filled by the driver hook, a plain function pointer without access to the fixture. Requests keep
// their order of arrival, and quads are kept as copies.
std::vector<uint32_t> g_requests;
std::vector<GFX_tdst_SpriteQuad> g_quads;

constexpr float kCell = 1.0f / 32.0f; // one grid step in object units: texture coordinates are positions
constexpr float kPi = 3.14159265f;

// The mean of the four corners. The quads are symmetric about their anchor, so this gives back the
// point a cell was drawn at.
MATH_tdst_Vector Centre(const GFX_tdst_SpriteQuad &q) {
    MATH_tdst_Vector c{0, 0, 0};
    for (const MATH_tdst_Vector &p : q.ast_Corners) c = {c.x + p.x / 4, c.y + p.y / 4, c.z + p.z / 4};
    return c;
}

// Grid coordinates (u, v) of a triangle and how its corners lie in camera
// space: x = u k + x0, and along y or depth by v.
struct Corner {
    float u, v;
};

// The display, the geometry and the texture entry all point into this object's own arrays. A test
// changes a member and calls Draw again, with nothing to rebuild.
struct SurfaceSprites : testing::Test {
    DisplayData *display = Display_Create();
    TEX_tdst_SpriteRecord record{};
    MaterialLayer layer{};
    MATH_tdst_Vector positions[3]{}, normals[3] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    GEO_tdst_UV uvs[3]{};
    uint32_t colours[3] = {0xFF402010u, 0xFF402010u, 0xFF402010u};
    GeometryTriangle triangles[2] = {{{0, 1, 2}, {0, 1, 2}, 0}, {{0, 0, 0}, {0, 0, 0}, 0xFFFFFFFFu}};
    GeometryElement element{1, 0, triangles, nullptr, nullptr};
    Geometry geometry{};

    SurfaceSprites() {
        MATH_InitModule();
        GFX_InitTypeTable();
        TEX_List_Init();
        GFX_gpst_CurrentDisplay = display;
        g_requests.clear();
        g_quads.clear();
        display->st_Driver.SetRenderFlags = [](int32_t, uint32_t, uint32_t) {};
        display->st_Driver.Request = [](uint32_t id, intptr_t argument) -> intptr_t {
            g_requests.push_back(id);
            // The argument is a pointer to the quad, passed as an integer. The quad is copied
            // because the pointer is only sure to be good during the request.
            if (id == DRV_C_Request_SpriteQuad) g_quads.push_back(*reinterpret_cast<GFX_tdst_SpriteQuad *>(argument));
            return 0;
        };
        // Half of the angle is 45 degrees, whose tangent is 1, so at depth 0.5 the view reaches
        // from -0.5 to 0.5 on both axes.
        display->st_Camera.f_FieldOfView = kPi / 2; // sides at |x| = z and |y| = z
        MatrixStack_Reset(&display->st_MatrixStack, nullptr); // object space is camera space
        display->pst_Vertices = positions;
        display->pul_GeometryColors = colours;
        display->pst_WorkBuffer->pst_DrawUV = uvs;
        geometry.st_Header.pst_Type = &GFX_gast_TypeTable[GRO_C_TypeGeometry];
        geometry.l_NbPoints = 3;
        geometry.dst_Point = positions;
        geometry.dst_Normal = normals;
        geometry.l_NbUVs = 3;
        geometry.dst_UV = uvs;
        // A copy of the defaults, so a test can change fields without touching the shared record.
        // The texture's p_Data points at this copy.
        record = *TEX_Sprite_GetRecord(0x0C000001, nullptr, 0); // the defaults
        int16_t texture = TEX_List_AddTexture(0x0C000002, true);
        TEX_List_GetTexture(texture)->uw_Flags |= TEX_C_SurfaceSprite;
        TEX_List_GetTexture(texture)->p_Data = &record;
        layer.w_Texture = texture;
    }
    // The texture list is closed while the record it points to still exists, and the current
    // display is cleared once its display is gone.
    ~SurfaceSprites() override {
        TEX_List_Close();
        Display_Destroy(display);
        GFX_gpst_CurrentDisplay = nullptr;
    }
    // A triangle facing the camera at depth z: grid (u, v) at (u k + x0, v k + y0, z).
    void Facing(const Corner (&c)[3], float z = 0.5f, float x0 = 0.0f, float y0 = 0.0f, float stretchU = 1.0f) {
        for (int i = 0; i < 3; ++i) {
            // Grid 10.25 becomes x = 10.25 / 32 = 0.32 and the same texture coordinate. stretchU
            // lengthens the position only, which pulls the cells apart along x without changing
            // their number.
            positions[i] = {c[i].u * kCell * stretchU + x0, c[i].v * kCell + y0, z};
            uvs[i] = {c[i].u / 32.0f, c[i].v / 32.0f};
        }
    }
    // A triangle lying along the view: grid v runs in depth from z0.
    void AlongView(const Corner (&c)[3], float z0) {
        for (int i = 0; i < 3; ++i) {
            // Grid u 16 falls on the middle of the view and y is 0 throughout, so only v decides a
            // cell's depth: z0 + v / 32.
            positions[i] = {(c[i].u - 16.0f) * kCell, 0.0f, z0 + c[i].v * kCell};
            uvs[i] = {c[i].u / 32.0f, c[i].v / 32.0f};
        }
    }
    // Both records are emptied first, so what a test reads belongs to the last draw alone.
    void Draw() {
        g_requests.clear();
        g_quads.clear();
        GFX_DrawSurfaceSprites(&geometry, &element, &layer);
    }
};

// The corners avoid whole numbers so that no grid line runs through one. The long edge is u + v =
// 10.75, so row 1 holds cells 1 to 9, row 9 holds one and row 10 none: 45 in all.
constexpr Corner kSmall[3] = {{0.5f, 0.5f}, {10.25f, 0.5f}, {0.5f, 10.25f}};

TEST_F(SurfaceSprites, aTriangleSendsOneQuadPerCellBetweenTheBeginAndEndRequests) {
    Facing(kSmall);
    Draw();
    // Rows 1..10; row r holds the cells 1 .. 9 - r + 1 below the edge v = 10.75 - r.
    ASSERT_EQ(g_quads.size(), 45u);
    ASSERT_EQ(g_requests.size(), 47u);
    EXPECT_EQ(g_requests.front(), DRV_C_Request_SpritesBegin);
    EXPECT_EQ(g_requests.back(), DRV_C_Request_SpritesEnd);
    EXPECT_TRUE(std::all_of(g_requests.begin() + 1, g_requests.end() - 1,
                            [](uint32_t id) { return id == DRV_C_Request_SpriteQuad; }));

    // Camera-facing corners at the cell's key, Q = size x 0.01 x 200 x cell apart;
    // colour bytes b x 0.9 + 0.05, truncated.
    const float q = 0.01f * 200.0f * kCell;
    // 255 x 0.9 + 0.05 = 229.55 gives 229; in the same way 0x40 gives 57, 0x20 gives 28 and 0x10
    // gives 14.
    const uint32_t colour = (229u << 24) | (57u << 16) | (28u << 8) | 14u;
    std::map<std::pair<int, int>, int> cells;
    for (const GFX_tdst_SpriteQuad &quad : g_quads) {
        const MATH_tdst_Vector c = Centre(quad);
        // Rows run along u, which is x here, and cells along v, which is y. Rounding finds the
        // cell because this record leaves the centres on the grid.
        const int row = int(std::lround(c.x / kCell)), cell = int(std::lround(c.y / kCell));
        ++cells[{row, cell}];
        EXPECT_NEAR(c.x, row * kCell, 1e-3f);
        EXPECT_NEAR(c.y, cell * kCell, 1e-3f);
        EXPECT_NEAR(c.z, 0.5f, 1e-5f);
        const float expected[4][2] = {{1, -1}, {-1, -1}, {-1, 1}, {1, 1}};
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(quad.ast_Corners[k].x - c.x, expected[k][0] * q, 1e-3f);
            EXPECT_NEAR(quad.ast_Corners[k].y - c.y, expected[k][1] * q, 1e-3f);
        }
        EXPECT_EQ(quad.ul_Color, colour);
    }
    // A cell that was never drawn reads as 0 from the map and fails. Together with the total of 45
    // this leaves no room for a double or a stray cell.
    for (int row = 1; row <= 10; ++row)
        for (int cell = 1; cell <= 10 - row; ++cell) EXPECT_EQ((cells[{row, cell}]), 1) << row << "," << cell;
}

TEST_F(SurfaceSprites, inSurfaceQuadsSpanTheCellEdges) {
    record.uw_Flags = TEX_C_Sprite_InSurface | TEX_C_Sprite_AbsoluteSize;
    // The size is taken as hundredths, so 50 makes each corner offset half a cell, 0.5 / 32 =
    // 0.0156.
    record.f_Size = 50.0f; // 0.5
    Facing(kSmall);
    Draw();
    ASSERT_FALSE(g_quads.empty());
    const GFX_tdst_SpriteQuad &quad = g_quads[0];
    const MATH_tdst_Vector c = Centre(quad);
    // E_v + E_u, E_v - E_u, -E_u - E_v, E_u - E_v, with both edges one cell long.
    const float expected[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(quad.ast_Corners[k].x - c.x, expected[k][0] * 0.5f * kCell, 1e-4f);
        EXPECT_NEAR(quad.ast_Corners[k].y - c.y, expected[k][1] * 0.5f * kCell, 1e-4f);
    }
}

TEST_F(SurfaceSprites, withoutRepeatRowsAndCellsStayOnTheGrid) {
    // Grid coordinates from -10 to 50 at a depth that keeps them in view.
    const Corner wide[3] = {{-10.5f, -10.5f}, {50.25f, -10.5f}, {-10.5f, 50.25f}};
    struct Case {
        uint32_t flags;
        // Bit 0 of the layer flags frees the rows from the range 0 to 32 and bit 1 frees the
        // cells; the four cases check that neither bit affects the other direction.
        bool rowsBeyond, cellsBeyond;
    } cases[] = {{0x0, false, false}, {0x1, true, false}, {0x2, false, true}, {0x3, true, true}};
    for (const Case &k : cases) {
        layer.ul_Flags = k.flags;
        // At depth 3 the view reaches 3 units to each side and the triangle only 50.25 / 32 =
        // 1.57, so a missing row or cell comes from the grid limits and not from the view's sides.
        Facing(wide, 3.0f);
        Draw();
        ASSERT_FALSE(g_quads.empty());
        // The start values lie outside anything the triangle can give, so the first quad replaces
        // all four.
        int lowRow = 99, highRow = -99, lowCell = 99, highCell = -99;
        for (const GFX_tdst_SpriteQuad &quad : g_quads) {
            const MATH_tdst_Vector c = Centre(quad);
            const int row = int(std::lround(c.x / kCell)), cell = int(std::lround(c.y / kCell));
            lowRow = std::min(lowRow, row), highRow = std::max(highRow, row);
            lowCell = std::min(lowCell, cell), highCell = std::max(highCell, cell);
        }
        EXPECT_EQ(lowRow < 0 || highRow > 32, k.rowsBeyond) << k.flags;
        EXPECT_EQ(lowCell < 0 || highCell > 32, k.cellsBeyond) << k.flags;
        EXPECT_GE(lowRow, k.rowsBeyond ? -10 : 0);
        EXPECT_LE(highRow, k.rowsBeyond ? 50 : 32);
    }
}

TEST_F(SurfaceSprites, coloursThatAreAllDarkOrAllClearSkipTheTriangle) {
    // Which bytes count depends on the blend mode and the record. With mode 4 the triangle is
    // skipped when red, green and blue are all 3 or less, and one byte of 4 saves it. With mode 1
    // dark colours draw, and the alpha has the same limit only under certain record flags, of
    // which Fade alone is not one.
    constexpr uint32_t kBlend4 = 4u << MAT_C_Layer_BlendModeShift, kBlend1 = 1u << MAT_C_Layer_BlendModeShift;
    struct Case {
        uint32_t colour, layerFlags;
        uint16_t recordFlags;
        bool draws;
    } cases[] = {
        {0xFF030303u, kBlend4, 0, false},
        {0xFF030304u, kBlend4, 0, true},
        {0xFF030303u, kBlend1, 0, true},
        {0x03FFFFFFu, kBlend1, TEX_C_Sprite_SizeByAlpha, false},
        {0x03FFFFFFu, kBlend1, TEX_C_Sprite_Premultiplied, false},
        {0x03FFFFFFu, kBlend1, 0x0020, false},
        {0x04FFFFFFu, kBlend1, 0x0020, true},
        {0x03FFFFFFu, kBlend1, TEX_C_Sprite_Fade, true},
    };
    Facing(kSmall);
    for (const Case &k : cases) {
        std::fill(std::begin(colours), std::end(colours), k.colour);
        layer.ul_Flags = k.layerFlags;
        record.uw_Flags = k.recordFlags;
        Draw();
        EXPECT_EQ(!g_quads.empty(), k.draws) << std::hex << k.colour << " " << k.recordFlags;
        // The begin and end requests bracket the draw even when its only triangle is skipped.
        EXPECT_EQ(g_requests.front(), DRV_C_Request_SpritesBegin);
        EXPECT_EQ(g_requests.back(), DRV_C_Request_SpritesEnd);
    }
}

TEST_F(SurfaceSprites, premultipliedColoursWeighRedGreenAndBlueByTheAlpha) {
    std::fill(std::begin(colours), std::end(colours), 0x80FF8040u);
    layer.ul_Flags = 4u << MAT_C_Layer_BlendModeShift;
    record.uw_Flags = TEX_C_Sprite_Premultiplied;
    Facing(kSmall);
    Draw();
    ASSERT_FALSE(g_quads.empty());
    // a' = 128 x 0.9 + 0.05 = 115.25; b x a' / 255 x 0.9 + 0.05.
    const float a = 115.25f;
    const auto byte = [a](float b) { return uint32_t(b * (a / 255.0f) * 0.9f + 0.05f); };
    // The bytes come out as alpha 115, red 103, green 52 and blue 26. Alpha itself is scaled once
    // only, while the colours are scaled by it and then by 0.9.
    EXPECT_EQ(g_quads[0].ul_Color, (115u << 24) | (byte(255) << 16) | (byte(128) << 8) | byte(64));
}

TEST_F(SurfaceSprites, quadsStartAtTheNearCutAndEndAtFar) {
    // Depth from -0.1 (behind the eye) to 0.9; far = 0.1 x 200 k x 0.8 = 0.5.
    record.f_LodDistance = 0.1f;
    const Corner along[3] = {{12.5f, 0.5f}, {20.25f, 0.5f}, {16.5f, 31.25f}};
    AlongView(along, -0.1f);
    Draw();
    ASSERT_FALSE(g_quads.empty());
    float nearest = 1e9f, farthest = -1e9f;
    for (const GFX_tdst_SpriteQuad &quad : g_quads) {
        nearest = std::min(nearest, Centre(quad).z);
        farthest = std::max(farthest, Centre(quad).z);
    }
    // Cells lie k apart in depth, at -0.1 + v k.
    EXPECT_GE(nearest, 0.01f);
    // The first depth at or past 0.01 is v = 4, -0.1 + 4 / 32 = 0.025, and the last one within 0.5
    // is v = 19, 0.494. Allowing one cell of slack shows that no row next to either cut is lost.
    EXPECT_LT(nearest, 0.01f + kCell);
    EXPECT_LE(farthest, 0.5f);
    EXPECT_GT(farthest, 0.5f - kCell);

    // Nothing at all once the whole triangle lies beyond far.
    AlongView(along, 0.6f);
    Draw();
    EXPECT_TRUE(g_quads.empty());
    // Just the begin and end requests remain.
    EXPECT_EQ(g_requests.size(), 2u);
}

TEST_F(SurfaceSprites, theFadeFlagPullsTheAlphaTowardTheFloorAcrossTheFarBand) {
    record.f_LodDistance = 0.1f; // near = 0.078, far = 0.5
    const Corner along[3] = {{12.5f, 0.5f}, {20.25f, 0.5f}, {16.5f, 31.25f}};
    AlongView(along, 0.02f);
    // The fade begins at an eighth of 0.1 x 200 / 32 = 0.625, which is 0.078, and ends where the
    // quads do, at 0.8 of it, 0.5.
    const float nearDistance = 0.1f * 200.0f * kCell * 0.125f, farDistance = 0.5f;
    for (bool fade : {false, true}) {
        record.uw_Flags = fade ? TEX_C_Sprite_Fade | TEX_C_Sprite_SizeByFade : 0;
        Draw();
        ASSERT_FALSE(g_quads.empty());
        for (const GFX_tdst_SpriteQuad &quad : g_quads) {
            const float z = Centre(quad).z, alpha = float(quad.ul_Color >> 24);
            const float size = quad.ast_Corners[0].x - Centre(quad).x;
            // Without the flags every quad, and with them each one nearer than the band, must keep
            // full alpha and full size.
            if (!fade || z <= nearDistance) {
                EXPECT_EQ(quad.ul_Color >> 24, 229u) << z;
                EXPECT_NEAR(size, 0.01f * 200.0f * kCell, 1e-4f);
                continue;
            }
            // Fade 1 at near, 0 at far; the alpha is pulled toward 0.05 by it.
            const float f = (farDistance - z) / (farDistance - nearDistance);
            // Halfway through the band, at z 0.289, f is 0.5: the alpha falls from 229 to about
            // 115 and the corner offset from 0.0625 to 0.031.
            EXPECT_NEAR(alpha, (229.55f - 0.05f) * f + 0.05f, 4.0f) << z;
            EXPECT_NEAR(size, 0.01f * 200.0f * kCell * f, 2e-3f) << z;
        }
        const auto deepest = std::max_element(g_quads.begin(), g_quads.end(), [](const auto &a, const auto &b) {
            return Centre(a).z < Centre(b).z;
        });
        if (fade) {
            // The deepest row, v = 15, lies at 0.02 + 15 / 32 = 0.489, where f is under 0.03 and
            // the alpha about 6.
            EXPECT_LT(deepest->ul_Color >> 24, 30u);
        }
    }
}

TEST_F(SurfaceSprites, aCellDrawsTheSameJitterAndSizeWhicheverTriangleCoversIt) {
    record.f_Jitter = 1.0f;
    record.f_SizeVariation = 0.5f;
    record.f_Height = 2.0f;
    // (row, cell) -> offset of the centre from the cell and the quad size.
    using Drawn = std::map<std::pair<int, int>, std::vector<float>>;
    // Rounding recovers the cell only while the jitter stays under half a cell; beyond that a quad
    // would be filed under its neighbour. The later check for 45 entries shows that no two quads
    // of the small triangle fell on one key.
    const auto cells = [] {
        Drawn out;
        for (const GFX_tdst_SpriteQuad &quad : g_quads) {
            const MATH_tdst_Vector c = Centre(quad);
            const int row = int(std::lround(c.x / kCell)), cell = int(std::lround(c.y / kCell));
            out[{row, cell}] = {c.x - row * kCell, c.y - cell * kCell, c.z, quad.ast_Corners[0].x - c.x};
        }
        return out;
    };
    Facing(kSmall);
    Draw();
    const Drawn small = cells();
    // Shares the corner at (0.5, 0.5) and covers the whole small triangle, so each of the 45 cells
    // is drawn again as part of a different triangle.
    const Corner larger[3] = {{0.5f, 0.5f}, {20.25f, 0.5f}, {0.5f, 20.25f}};
    Facing(larger);
    Draw();
    const Drawn large = cells();
    ASSERT_EQ(small.size(), 45u);
    std::vector<float> sizes;
    for (const auto &[cell, values] : small) {
        ASSERT_TRUE(large.count(cell));
        for (size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(values[i], large.at(cell)[i], 1e-4f);
        sizes.push_back(values[3]);
    }
    // The tables do vary the quads, and lift them off the surface toward the normal's side.
    EXPECT_GT(*std::max_element(sizes.begin(), sizes.end()) - *std::min_element(sizes.begin(), sizes.end()), 1e-3f);
    // The normals point along -z, to the viewer, so a lifted quad can only come nearer than the
    // surface's 0.5.
    EXPECT_TRUE(std::all_of(small.begin(), small.end(), [](const auto &e) { return e.second[2] <= 0.5f; }));
}

// Stretch compares a cell's longer edge with the square root of its area. At 1.4 that is 1.4 /
// sqrt(1.4) = 1.18, which passes by default; at 2 it is 1.41, which does not. At 0 the triangle
// has no area at all.
TEST_F(SurfaceSprites, anOverStretchedOrFlatTriangleEmitsNothing) {
    struct Case {
        float stretch;
        bool draws;
    } cases[] = {{1.0f, true}, {1.4f, true}, {2.0f, false}, {0.0f, false}};
    for (const Case &k : cases) {
        Facing(kSmall, 0.5f, 0.0f, 0.0f, k.stretch);
        Draw();
        EXPECT_EQ(!g_quads.empty(), k.draws) << k.stretch;
    }
    // Twice as long in u: the longer edge is sqrt(2) times the mean one.
    record.f_MaxStretch = 1.4f;
    Facing(kSmall, 0.5f, 0.0f, 0.0f, 2.0f);
    Draw();
    EXPECT_TRUE(g_quads.empty());
    record.f_MaxStretch = 1.45f;
    Draw();
    EXPECT_FALSE(g_quads.empty());
}

TEST_F(SurfaceSprites, repeatedCoordinatesTooLargeToStepByOneDrawNothing) {
    // Both repeat bits are on; with the grid limits in force the far coordinates would draw
    // nothing for that reason alone.
    layer.ul_Flags = 0x3;
    for (float offset : {0.0f, 1.0e7f}) {
        Facing(kSmall);
        // The offset adds 312500 to the texture coordinates, where neighbouring floats are 1/32
        // apart, a whole grid cell. Facing rewrites the coordinates on each turn, so offsets do
        // not add up, and the positions stay in view.
        for (GEO_tdst_UV &uv : uvs) uv.fU += offset / 32.0f, uv.fV += offset / 32.0f;
        Draw();
        EXPECT_EQ(g_quads.empty(), offset != 0.0f) << offset;
    }
}

TEST_F(SurfaceSprites, aTriangleOutsideTheSidesOrAGeometryWithoutNormalsDrawsNothing) {
    Facing(kSmall, 0.5f, 3.0f); // x beyond 0.5 + margin
    Draw();
    EXPECT_TRUE(g_quads.empty());
    EXPECT_EQ(g_requests, (std::vector<uint32_t>{DRV_C_Request_SpritesBegin, DRV_C_Request_SpritesEnd}));
    Facing(kSmall);
    // Without normals the draw ends before the begin request, unlike the triangle out of view
    // above, which still sends the pair.
    geometry.dst_Normal = nullptr;
    Draw();
    EXPECT_TRUE(g_requests.empty());
}

TEST_F(SurfaceSprites, stripsGiveOneTrianglePerRunOfThree) {
    Facing(kSmall);
    GeometryStripPair pairs[3] = {{0, 0}, {1, 1}, {2, 2}};
    GeometryStrip strip{3, pairs};
    GeometryStripData strips{GEO_C_StripsPresent, 1, &strip, pairs, {}};
    element.pst_Strips = &strips;
    // With the triangle list gone the 45 quads can only come from the strip, whose three pairs
    // repeat the same corners.
    element.dst_Triangle = nullptr;
    Draw();
    EXPECT_EQ(g_quads.size(), 45u);
}

TEST(SurfaceSpriteTables, theSecondHalfMirrorsTheFirst) {
    MATH_InitModule();
    DisplayData *display = Display_Create();
    GFX_gpst_CurrentDisplay = display;
    TEX_List_Init();
    // Any draw builds the tables, even one that draws nothing.
    TEX_tdst_SpriteRecord record = *TEX_Sprite_GetRecord(0x0C000003, nullptr, 0);
    MaterialLayer layer{};
    layer.w_Texture = TEX_List_AddTexture(0x0C000004, true);
    TEX_List_GetTexture(layer.w_Texture)->p_Data = &record;
    // Stands in for the normals, the vertices and the coordinates alike: the element has no
    // triangles, so the pointers only have to be non-null.
    MATH_tdst_Vector normal{0, 0, 1};
    Geometry geometry{};
    geometry.dst_Normal = &normal;
    GeometryElement element{};
    display->pst_Vertices = &normal;
    display->pst_WorkBuffer->pst_DrawUV = &normal;
    MatrixStack_Reset(&display->st_MatrixStack, nullptr);
    display->st_Driver.SetRenderFlags = [](int32_t, uint32_t, uint32_t) {};
    display->st_Driver.Request = [](uint32_t, intptr_t) -> intptr_t { return 0; };
    GFX_DrawSurfaceSprites(&geometry, &element, &layer);
    // Entry 128 must equal entry 127, and 255 must equal 0. The size limits are checked on the
    // first half, and the mirror carries them over to the second.
    for (int k = 0; k < 128; ++k) {
        EXPECT_EQ(GFX_gaf_SpriteJitterU[128 + k], GFX_gaf_SpriteJitterU[127 - k]);
        EXPECT_EQ(GFX_gaf_SpriteJitterV[128 + k], GFX_gaf_SpriteJitterV[127 - k]);
        EXPECT_EQ(GFX_gaf_SpriteScale[128 + k], GFX_gaf_SpriteScale[127 - k]);
        EXPECT_LE(std::fabs(GFX_gaf_SpriteJitterU[k]), 0.05f);
        EXPECT_LE(std::fabs(GFX_gaf_SpriteScale[k]), 0.5f);
    }
    TEX_List_Close();
    Display_Destroy(display);
    GFX_gpst_CurrentDisplay = nullptr;
}

} // namespace

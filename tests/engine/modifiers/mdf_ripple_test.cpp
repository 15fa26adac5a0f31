// The ripple-texture modifier (type 17): its stored payload and mask, the
// active list, the field's step and picture, the request that hands the
// picture to the driver, splashes from drawn geometry, and copies.
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/OBJects/OBJidentity.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/modifiers/MDFrender.h"
#include "engine/modifiers/MDFripple.h"
#include "graphics/layer.h"
#include "graphics/material.h"
#include "graphics/textures.h"
#include "graphics/textures/texture_list.h"
#include "sdk/BIGfiles/BIGio.h"
#include "tests/engine/modifiers/mdf_fixture.h"
#include "tests/support/log_capture.h"
#include "tools/datakit/ripple_writer.h"

namespace {

using datakit::ByteOrder;
using datakit::RippleMask;
using datakit::RippleTexturePayload;

// Surface() writes a material through the object's visual without testing the pointer, so this
// identity has to yield an object that owns one.
constexpr uint32_t kSurfaceIdentity = mdftest::kOwnerIdentity | OBJ_C_IdentityFlag_Visu;
// The splash test ignores an object with the bare owner identity; this added flag is one of the
// two that make a drawer count.
constexpr uint32_t kDrawerIdentity = mdftest::kOwnerIdentity | OBJ_C_IdentityFlag_Dyna;
// Unequal sides expose a swapped width and height. They also turn a position in the unit square
// into a cell: (0.5, 0.25) is column 0.5 x 16 = 8, row 0.25 x 12 = 3.
constexpr int32_t kW = 16, kH = 12;

// Requests in the order the driver received them. The structure is copied, but its pixel pointer
// still refers to the record's own buffer, so compare it while that record lives.
std::vector<std::pair<uint32_t, MDF_tdst_RipplePicture>> g_pictures;

// Takes the place of the display driver's request entry. The argument is a pointer carried as an
// integer; copying what it points to lets a test look at the request after the call has returned.
intptr_t RecordPicture(uint32_t id, intptr_t argument) {
    g_pictures.emplace_back(id, *reinterpret_cast<const MDF_tdst_RipplePicture *>(argument));
    return 0;
}

// A surface object whose one-layer material maps the texture in planar mode
// onto its first two axes: with the identity matrix the unit square at z = 0.
struct Ripple : mdftest::ModifierTest {
    Material material{};
    MaterialLayer layer{};
    int16_t texture = -1;

    // The texture list has to exist before a texture is added, and the layer needs that texture's
    // index. The display's request entry is replaced here too, and pictures left by an earlier
    // test are dropped.
    Ripple() {
        TEX_List_Init();
        texture = NewTexture(0x0B000100, kW, kH);
        GraphicObject_Init(&material.st_Header, GRO_C_TypeMaterial);
        material.pst_FirstLayer = &layer;
        layer.w_Texture = texture;
        layer.ul_Flags = UV_C_Planar << MAT_C_Layer_UVSourceShift;
        layer.uw_Params = 2 << 4; // u along the first axis, v along the second
        display->st_Driver.Request = RecordPicture;
        g_pictures.clear();
    }
    ~Ripple() override {
        while (!made.empty()) Remove(made.back());
        // Checked after the objects are gone and before the texture list closes: removing an owner
        // has to unlink its record, or the global list would point at freed memory.
        EXPECT_EQ(MDF_gpst_RippleTextureList, nullptr) << "a record stayed listed after its owner went";
        TEX_List_Close();
        // The byte order test ends with swapping on, and the flag is global, so it is put back for
        // whatever runs next.
        BIG_gb_SwapBytes = false;
    }
    // The fixture's material is not the visual's to release.
    void Remove(OBJ_tdst_GameObject *o) {
        if (OBJ_tdst_Visual *v = OBJ_pst_GetVisual(o)) v->pst_Material = nullptr;
        OBJ_GameObject_Remove(o);
        // Taking the object out of the list is what lets the destructor's loop end, and it keeps
        // an object a test removed itself from being removed twice.
        std::erase(made, o);
    }
    // For a plain texture the two parameters are width and height. A paletted entry uses the
    // second one differently, as the index of the texture holding its pixels.
    static int16_t NewTexture(uint32_t key, int16_t width, int16_t height) {
        const int16_t t = TEX_List_AddTexture(key, false);
        TEX_List_GetTexture(t)->w_Param1 = width;
        TEX_List_GetTexture(t)->w_Param2 = height;
        return t;
    }
    // Makes a fresh owner at the origin, gives it the shared material and loads the modifier.
    // Nothing is drawn yet, so the record has no field and is in no list. A null mask gives the
    // payload without one.
    MDF_tdst_Modifier *Surface(const RippleMask *mask = nullptr) {
        OBJ_tdst_GameObject *o = Make(kSurfaceIdentity, {0, 0, 0});
        OBJ_pst_GetVisual(o)->pst_Material = &material.st_Header;
        return Load(o, MDF_C_TypeRippleTexture, RippleTexturePayload(mask));
    }
    static MDF_tdst_RippleTextureData *Data(const MDF_tdst_Modifier *m) {
        return static_cast<MDF_tdst_RippleTextureData *>(m->p_Data);
    }
    // The owner drawn (its geometry pass), then the view's step.
    static MDF_tdst_RippleTextureData *Frame(MDF_tdst_Modifier *m) {
        // The draw has to come first: a step drops a surface that was not drawn since the step
        // before, leaving its heights as they were.
        MDF_UnapplyAll(m->pst_GO);
        MDF_RippleTexture_StepAll();
        return Data(m);
    }
    // A geometry of these points drawn by `drawer` (the display's vertices).
    void Draw(OBJ_tdst_GameObject *drawer, std::vector<MATH_tdst_Vector> points) {
        // The geometry supplies just the point count; the positions are read from the display. The
        // pointer is cleared afterwards because the vector is this call's own and dies with it.
        Geometry g{};
        g.l_NbPoints = int32_t(points.size());
        display->pst_Vertices = points.data();
        MDF_RippleTexture_SplashTest(drawer, &g);
        display->pst_Vertices = nullptr;
    }
    // Both height arrays are stored row by row, so cell (y 3, x 5) of a 16 wide field is entry 53.
    // The arrays are null until a first step has built them.
    static int16_t Older(const MDF_tdst_RippleTextureData *d, int y, int x) { return d->pw_Older[y * d->l_Width + x]; }
    static int16_t Newer(const MDF_tdst_RippleTextureData *d, int y, int x) { return d->pw_Newer[y * d->l_Width + x]; }
    // Joins both arrays into one snapshot, so a comparison notices a change in either. The field
    // has to be built already.
    static std::vector<int16_t> Field(const MDF_tdst_RippleTextureData *d) {
        const size_t n = size_t(d->l_Width) * size_t(d->l_Height);
        std::vector<int16_t> out(d->pw_Older, d->pw_Older + n);
        out.insert(out.end(), d->pw_Newer, d->pw_Newer + n);
        return out;
    }
};

TEST_F(Ripple, payloadWithAndWithoutAMaskInBothByteOrders) {
    const RippleMask mask{{0, 2, 1}, {3, 5, 7}};
    for (ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
        BIG_gb_SwapBytes = order == ByteOrder::Big;
        uint32_t consumed = 0;
        const auto *plain = Data(Load(Owner(), 17, RippleTexturePayload(nullptr, order), 0, &consumed));
        // Two words make up a payload without a mask.
        EXPECT_EQ(consumed, 8u);
        EXPECT_EQ(plain->puc_MaskRows, nullptr);
        const auto *masked = Data(Load(Owner(), 17, RippleTexturePayload(&mask, order), 0, &consumed));
        // With a mask there are four words, the last two being the row and cell counts, and a byte
        // for each row and cell: 16 + 3 + 3 = 22.
        EXPECT_EQ(consumed, 16u + 3u + 3u);
        ASSERT_EQ(masked->ul_MaskRowCount, 3u);
        ASSERT_EQ(masked->ul_MaskCellCount, 3u);
        EXPECT_EQ(std::vector<uint8_t>(masked->puc_MaskRows, masked->puc_MaskRows + 3), mask.rows);
        EXPECT_EQ(std::vector<uint8_t>(masked->puc_MaskColumns, masked->puc_MaskColumns + 3), mask.columns);
        EXPECT_EQ(masked->ul_State, 0u);
        EXPECT_EQ(MDF_gpst_RippleTextureList, nullptr) << "loading joins no list";
        for (const MDF_tdst_RippleTextureData *d : {plain, masked}) OBJ_GameObject_Remove(d->pst_Owner);
    }
}

TEST_F(Ripple, payloadsShortOfTheirCountsAreRefusedNamingTheType) {
    LogCapture log;
    datakit::PayloadWriter rowsPast, columnsPast, tooShort;
    // A hundred rows are promised and two bytes follow.
    rowsPast.Word(0).Word(1).Word(100).Byte(1).Byte(2);
    // Here the single row is present, but nine cells are promised and one byte follows. The third
    // payload ends after its first word.
    columnsPast.Word(0).Word(1).Word(1).Byte(1).Word(9).Byte(3);
    tooShort.Word(0);
    for (const datakit::PayloadWriter *p : {&rowsPast, &columnsPast, &tooShort}) EXPECT_TRUE(Refused(17, *p));
    EXPECT_NE(log.Text().find("17 (MDF_RippleTexture)"), std::string::npos);
}

TEST_F(Ripple, drawingJoinsTheListAndUndrawnSurfacesLeaveItKeepingTheirField) {
    MDF_tdst_Modifier *m = Surface();
    MDF_tdst_RippleTextureData *d = Data(m);
    MDF_UnapplyAll(m->pst_GO);
    EXPECT_EQ(MDF_gpst_RippleTextureList, d);
    EXPECT_EQ(d->ul_State, MDF_C_Ripple_Active | MDF_C_Ripple_Drawn | MDF_C_Ripple_TextureFound);
    MDF_UnapplyAll(m->pst_GO);
    EXPECT_EQ(d->pst_NextActive, nullptr) << "listed once however often drawn";
    // The step turns the drawn mark into the stepped one and builds the arrays at the texture's
    // size.
    MDF_RippleTexture_StepAll();
    ASSERT_NE(d->pw_Older, nullptr);
    EXPECT_EQ(d->l_Width, kW);
    EXPECT_EQ(d->l_Height, kH);
    EXPECT_EQ(d->ul_State, MDF_C_Ripple_Active | MDF_C_Ripple_Stepped | MDF_C_Ripple_TextureFound);
    // A height planted by hand, to tell a kept field from one that was stepped or rebuilt.
    d->pw_Newer[3 * kW + 5] = 1000;
    MDF_RippleTexture_StepAll(); // not drawn since
    EXPECT_EQ(MDF_gpst_RippleTextureList, nullptr);
    EXPECT_FALSE(d->ul_State & MDF_C_Ripple_Active);
    EXPECT_EQ(Newer(d, 3, 5), 1000) << "the field is kept, not stepped";
    Frame(m);
    EXPECT_EQ(MDF_gpst_RippleTextureList, d);
    // A step exchanges the arrays' roles: the planted height was in the newer one and is now found
    // in the older.
    EXPECT_EQ(Older(d, 3, 5), 1000) << "drawn again, it steps on from the kept field";
    // Half the neighbour's 1000 is 500, the cell's own older height is 0, and the damping takes
    // 500 >> 8 = 1, leaving 499.
    EXPECT_EQ(Newer(d, 3, 4), 499) << "(1000 >> 1) - 0, less its 256th";
}

TEST_F(Ripple, theViewPreparationStepsTheSurfaces) {
    MDF_tdst_Modifier *m = Surface();
    MDF_UnapplyAll(m->pst_GO);
    // Nothing here calls the step itself, so the stepped mark and the arrays can only come from
    // the view's preparation.
    MDF_PrepareViewFrame(nullptr);
    EXPECT_TRUE(Data(m)->ul_State & MDF_C_Ripple_Stepped);
    EXPECT_NE(Data(m)->pw_Older, nullptr);
}

TEST_F(Ripple, bordersOfBothArraysAreZeroAfterEveryStep) {
    MDF_tdst_Modifier *m = Surface();
    MDF_tdst_RippleTextureData *d = Frame(m);
    // A fixed seed makes the same heights on each run. The remainder by 4001 less 2000 gives -2000
    // to 2000, and the fill covers the border cells too, so the step has something to clear there.
    uint32_t seed = 12345;
    for (int32_t i = 0; i < kW * kH; ++i) {
        seed = seed * 1103515245u + 12345u;
        d->pw_Older[i] = int16_t((seed >> 16) % 4001) - 2000;
        d->pw_Newer[i] = int16_t((seed >> 8) % 4001) - 2000;
    }
    // Repeated steps let either array take both roles, so clearing just one of them would show.
    for (int step = 0; step < 4; ++step) {
        SCOPED_TRACE(step);
        d = Frame(m);
        for (const int16_t *a : {d->pw_Older, d->pw_Newer}) {
            for (int x = 0; x < kW; ++x) EXPECT_TRUE(a[x] == 0 && a[(kH - 1) * kW + x] == 0) << "column " << x;
            for (int y = 0; y < kH; ++y) EXPECT_TRUE(a[y * kW] == 0 && a[y * kW + kW - 1] == 0) << "row " << y;
        }
        // (1, 0), as a splash near the corner leaves it: cleared with the
        // border, though no row end reaches it, so it cannot keep the corner rippling.
        d->pw_Older[kW] += 700;
        // The last cell of row 1, on the right edge. The next pass of the loop expects it to be
        // zero again.
        d->pw_Newer[2 * kW - 1] -= 300;
    }
}

// The planar layer's axis choice picks two rows of the owner's scaled matrix;
// choice 3 (without a projection space) and other UV sources keep the last
// rectangle; a UV scale and offset on the layer are undone. Bit 2 of `axes`
// is bit 6 of the layer's parameters (a projection space).
TEST_F(Ripple, theRectangleFollowsTheLayersPlanarAxesAndUndoesItsUVScale) {
    // A marker written into the record before drawing. Cases that must leave the rectangle alone
    // expect to find it unchanged.
    const MATH_tdst_Vector kept{9, 9, 9};
    // The owner's scaled rows are (2,0,0), (0,3,0) and (0,0,4). For the offset case the edge is 2
    // / 2 = 1 and the origin moves back by 0.25 x 2, from 5 to 4.5. Projected, axes 2 gives 2 x 2
    // = 4 and 3 x 3 = 9. Projected, axes 3 gives (row 0 - row 1) / sqrt(2) and (row 2 - row 0 -
    // row 1) / sqrt(3).
    struct Case {
        const char *what;
        uint32_t uvSource, axes;
        float uScale, uOffset;
        MATH_tdst_Vector origin, u, v;
    } cases[] = {
        {"axes 0", UV_C_Planar, 0, 1, 0, {5, 6, 7}, {0, 3, 0}, {0, 0, 4}},
        {"axes 1", UV_C_Planar, 1, 1, 0, {5, 6, 7}, {2, 0, 0}, {0, 0, 4}},
        {"axes 2", UV_C_Planar, 2, 1, 0, {5, 6, 7}, {2, 0, 0}, {0, 3, 0}},
        {"axes 3", UV_C_Planar, 3, 1, 0, kept, kept, kept},
        {"not planar", UV_C_Object, 2, 1, 0, kept, kept, kept},
        {"u scaled 2 and offset 0.25", UV_C_Planar, 2, 2, 0.25f, {4.5f, 6, 7}, {1, 0, 0}, {0, 3, 0}},
        // Projection space 1: the kit's projection Q is the owner's scaled world matrix M.
        // Rows of M x Q for axes 0 to 2; Q's own rows, diagonally, for axes 3.
        {"projected, axes 2", UV_C_Planar, 4 | 2, 1, 0, {5, 6, 7}, {4, 0, 0}, {0, 9, 0}},
        {"projected, axes 3", UV_C_Planar, 4 | 3, 1, 0, {5, 6, 7}, {1.4142135f, -2.1213203f, 0},
         {-1.1547005f, -1.7320508f, 2.3094010f}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        layer.ul_Flags = c.uvSource << MAT_C_Layer_UVSourceShift;
        layer.uw_Params = uint16_t(c.axes << 4);
        // The layer is shared by the cases, so both UV words go back to one before the scale and
        // offset are set; otherwise the previous case's would remain.
        layer.ul_UWord = layer.ul_VWord = MAT_C_UVOne;
        MaterialLayer_SetScale(&layer.ul_UWord, c.uScale);
        MaterialLayer_SetOffset(&layer.ul_UWord, c.uOffset);
        MDF_tdst_Modifier *m = Surface();
        OBJ_tdst_GameObject *owner = m->pst_GO;
        owner->pst_Matrices->T = {5, 6, 7};
        const MATH_tdst_Vector scale{2, 3, 4};
        Matrix_SetScale(owner->pst_Matrices, &scale);
        MDF_tdst_RippleTextureData *d = Data(m);
        d->st_Origin = d->st_EdgeU = d->st_EdgeV = kept;
        MDF_UnapplyAll(owner);
        mdftest::ExpectNear(d->st_Origin, c.origin);
        mdftest::ExpectNear(d->st_EdgeU, c.u);
        mdftest::ExpectNear(d->st_EdgeV, c.v);
        // A second draw has to give the same edges: the UV scale is undone from the owner's matrix
        // again, not from the rectangle already corrected.
        MDF_UnapplyAll(owner);
        mdftest::ExpectNear(d->st_EdgeU, c.u, 1e-4f);
        MDF_RippleTexture_StepAll();
        Remove(owner);
    }
}

TEST_F(Ripple, slopesPaintTheColourTableAndTheDriverGetsThePicture) {
    const int16_t pixels = NewTexture(0x0B000101, kW, kH);
    const int16_t paletted = TEX_List_AddTexture(0x0B000102, false);
    TEX_tdst_Texture *p = TEX_List_GetTexture(paletted);
    p->uw_Flags |= TEX_C_Paletted;
    // A paletted entry has no size of its own here; its second parameter leads to the texture with
    // the pixels.
    p->w_Param2 = pixels;
    struct Case {
        const char *what;
        int16_t layerTexture;
        int16_t worked, named;
    } cases[] = {{"plain", texture, texture, texture}, {"paletted", paletted, pixels, paletted}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        layer.w_Texture = c.layerTexture;
        g_pictures.clear();
        MDF_tdst_Modifier *m = Surface();
        MDF_tdst_RippleTextureData *d = Frame(m);
        // The size and field come from the pixel texture, while the request further down names the
        // texture the layer holds. For a plain texture the two are the same.
        EXPECT_EQ(d->l_Texture, c.worked);
        for (int32_t i = 0; i < kW * kH; ++i) ASSERT_EQ(d->pul_Pixels[i], 0u) << "flat: entry 128 everywhere";
        d->pw_Newer[4 * kW + 6] = 2048;
        Frame(m);
        // The slopes fit 128 plus a 64th of the cell's height less its right neighbour's: 2048 /
        // 64 = 32 gives 160 here, the cell to the left gets 128 - 32 = 96, and the one to the
        // right stays at 128.
        EXPECT_EQ(d->puc_Slopes[4 * kW + 6], 160);
        EXPECT_EQ(d->pul_Pixels[4 * kW + 6], 0xFF808080u) << "slope 160: full alpha, grey 128";
        EXPECT_EQ(d->puc_Slopes[4 * kW + 5], 96);
        EXPECT_EQ(d->pul_Pixels[4 * kW + 5], 0xFF000000u) << "slope 96: full alpha, no grey below 129";
        EXPECT_EQ(d->pul_Pixels[4 * kW + 7], 0u);
        // The two frames of this case give two requests; the list was emptied when the case began.
        ASSERT_EQ(g_pictures.size(), 2u) << "one request a step";
        EXPECT_EQ(g_pictures[1].first, MDF_C_Request_RipplePicture);
        EXPECT_EQ(g_pictures[1].second.pul_Pixels, d->pul_Pixels);
        EXPECT_EQ(g_pictures[1].second.w_Texture, c.named);
        Remove(m->pst_GO);
    }
}

TEST_F(Ripple, noFieldWithoutAFoundTextureOfAtLeastThreeByThree) {
    // Three cells a side is the least that leaves an interior cell inside the zero border. The
    // last size is 8192 x 4097 = 33562624 cells, past the limit of 16777216.
    struct Case {
        const char *what;
        int16_t width, height;
        bool field;
    } cases[] = {{"2 wide", 2, 8, false},
                 {"2 high", 8, 2, false},
                 {"3 x 3", 3, 3, true},
                 {"0 x 0", 0, 0, false},
                 {"past 4096 x 4096 cells", 8192, 4097, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        TEX_tdst_Texture *t = TEX_List_GetTexture(texture);
        t->w_Param1 = c.width;
        t->w_Param2 = c.height;
        MDF_tdst_Modifier *m = Surface();
        MDF_tdst_RippleTextureData *d = Frame(m);
        EXPECT_EQ(d->pw_Older != nullptr, c.field);
        EXPECT_EQ(d->pul_Pixels != nullptr, c.field);
        // A second draw and step on a surface that may have no arrays must get through as well.
        Frame(m);
        // Just the oversized case is wider than 4096, so this also checks that sizes below the
        // minimum are passed over without that message.
        EXPECT_EQ(log.Text().find("too large to ripple") != std::string::npos, c.width > 4096) << log.Text();
        Remove(m->pst_GO);
    }
    layer.w_Texture = 77; // no entry
    MDF_tdst_Modifier *m = Surface();
    EXPECT_FALSE(Frame(m)->ul_State & MDF_C_Ripple_TextureFound);
    EXPECT_EQ(Data(m)->pw_Older, nullptr);
}

TEST_F(Ripple, aNewTextureOnTheLayerRebuildsTheFieldAtItsSize) {
    MDF_tdst_Modifier *m = Surface();
    MDF_tdst_RippleTextureData *d = Frame(m);
    ASSERT_EQ(d->l_Width, kW);
    layer.w_Texture = NewTexture(0x0B000103, 4, 5);
    // The draw alone, before any step, notices the changed texture and drops the old arrays, so a
    // step cannot run on a field of the wrong size.
    MDF_UnapplyAll(m->pst_GO);
    EXPECT_EQ(d->pw_Older, nullptr);
    EXPECT_EQ(d->pul_Pixels, nullptr) << "the picture goes with the field";
    MDF_RippleTexture_StepAll();
    EXPECT_EQ(d->l_Width, 4);
    EXPECT_EQ(d->l_Height, 5);
}

// With the interior of the older heights at 1000 and the newer at 0, a step
// writes 0 into a masked cell and -996 into any other.
TEST_F(Ripple, maskHoldsItsCellsAtRestAndIsCutAtABadEntry) {
    // Builds one count for each of the field's rows, zero where none is named. The columns form a
    // single run shared out in row order: counts of 2 in row 1 and 1 in row 3 with columns 3, 5, 9
    // mask (1,3), (1,5) and (3,9).
    auto rows = [](std::initializer_list<std::pair<int, uint8_t>> counts) {
        std::vector<uint8_t> r(kH, 0);
        for (auto [y, n] : counts) r[size_t(y)] = n;
        return r;
    };
    // A bad entry ends the mask but keeps the cells before it: column 200 stops the third case
    // after (2,3), so the 5 behind it is not masked. A row count that differs from the height
    // drops the whole mask without a message.
    struct Case {
        const char *what;
        RippleMask mask;
        std::vector<std::pair<int, int>> masked;
        bool logged;
    } cases[] = {
        {"two rows", {rows({{1, 2}, {3, 1}}), {3, 5, 9}}, {{1, 3}, {1, 5}, {3, 9}}, false},
        {"rows naming more cells than stored", {rows({{1, 2}, {2, 2}}), {3, 5, 4}}, {{1, 3}, {1, 5}, {2, 4}}, true},
        {"a column past the field", {rows({{2, 3}}), {3, 200, 5}}, {{2, 3}}, true},
        {"a row count not the field's height", {std::vector<uint8_t>(kH - 1, 1), std::vector<uint8_t>(kH - 1, 4)},
         {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        MDF_tdst_Modifier *m = Surface(&c.mask);
        MDF_tdst_RippleTextureData *d = Frame(m);
        for (int y = 1; y < kH - 1; ++y)
            for (int x = 1; x < kW - 1; ++x) d->pw_Older[y * kW + x] = 1000, d->pw_Newer[y * kW + x] = 0;
        Frame(m);
        for (int y = 1; y < kH - 1; ++y)
            for (int x = 1; x < kW - 1; ++x) {
                const bool masked = std::find(c.masked.begin(), c.masked.end(), std::pair{y, x}) != c.masked.end();
                // With the neighbours at 0 a cell becomes 0 - 1000, less its 256th rounded down,
                // -4, which is -996.
                EXPECT_EQ(Newer(d, y, x), masked ? 0 : -996) << y << ", " << x;
            }
        EXPECT_EQ(log.Text().find("cut there") != std::string::npos, c.logged) << log.Text();
        Remove(m->pst_GO);
    }
}

TEST_F(Ripple, clearingTheMaskedCellsAnswersTheOlderHeights) {
    std::vector<uint8_t> counts(kH, 0);
    counts[2] = 1;
    const RippleMask mask{counts, {7}};
    MDF_tdst_Modifier *plain = Surface(), *masked = Surface(&mask);
    EXPECT_EQ(MDF_ClearMaskedCells(Data(masked)), nullptr) << "no field yet";
    MDF_tdst_RippleTextureData *d = Frame(masked);
    // Two neighbouring cells get the same height, and just the first is masked, so clearing too
    // much would show as well.
    d->pw_Older[2 * kW + 7] = d->pw_Older[2 * kW + 8] = 500;
    EXPECT_EQ(MDF_ClearMaskedCells(d), d->pw_Older);
    EXPECT_EQ(Older(d, 2, 7), 0);
    EXPECT_EQ(Older(d, 2, 8), 500);
    // This surface does have a field by now; the null answer comes from the missing mask.
    EXPECT_EQ(MDF_ClearMaskedCells(Frame(plain)), nullptr) << "no mask";
}

TEST_F(Ripple, pointsInThePlaneSplashRingsAroundTheirMean) {
    MDF_tdst_RippleTextureData *d = Frame(Surface());
    OBJ_tdst_GameObject *drawer = Make(kDrawerIdentity, {0, 0, 0});
    // Mean (0.5, 0.25): cell (X 8, Y 3); the height off the plane is inside sqrt(0.02).
    Draw(drawer, {{0.25f, 0.2f, 0.1f}, {0.75f, 0.3f, -0.1f}, {0.5f, 0.25f, 0.5f}});
    // The ring is the larger of the two distances, so (1, 1) still counts as ring 1. The gain is
    // 1024 up to ring 1 and falls by 256 a ring to nothing at ring 5. It is added to the older
    // heights and taken from the newer.
    struct Ring {
        int dx, dy, gain;
    } rings[] = {{0, 0, 1024}, {1, 1, 1024}, {-2, 0, 768}, {3, -1, 512}, {0, 4, 256}, {5, 0, 0}};
    for (const Ring &r : rings) {
        const int y = 3 + r.dy, x = 8 + r.dx;
        EXPECT_EQ(Older(d, y, x), r.gain) << r.dx << ", " << r.dy;
        EXPECT_EQ(Newer(d, y, x), -r.gain) << r.dx << ", " << r.dy;
    }
}

TEST_F(Ripple, aSplashNearTheEdgeWrapsToTheOtherSide) {
    MDF_tdst_RippleTextureData *d = Frame(Surface());
    Draw(Make(kDrawerIdentity, {0, 0, 0}), {{0.01f, 0.99f, 0.0f}}); // cell (X 0, Y 11)
    // 0.01 x 16 = 0.16 falls in column 0 and 0.99 x 12 = 11.88 in row 11. Rows and columns wrap
    // separately: four rows on is 15, which wraps to row 3.
    EXPECT_EQ(Older(d, 11, 0), 1024);
    EXPECT_EQ(Older(d, 0, 15), 1024) << "one row on and one column back wraps to the first row's last cell";
    EXPECT_EQ(Older(d, 7, 12), 256) << "four rows back, four columns back";
    EXPECT_EQ(Older(d, 3, 4), 256) << "four rows on, four columns on";
    EXPECT_EQ(Older(d, 6, 5), 0);
}

TEST_F(Ripple, onlyPointsStrictlyInsideTheRectangleAndNearItsPlaneCount) {
    struct Case {
        const char *what;
        MATH_tdst_Vector point;
        bool splashes;
    } cases[] = {
        {"inside", {0.5f, 0.5f, 0.0f}, true},
        {"on the near u edge", {0.0f, 0.5f, 0.0f}, false},
        {"on the far u edge", {1.0f, 0.5f, 0.0f}, false},
        {"on the near v edge", {0.5f, 0.0f, 0.0f}, false},
        {"on the far v edge", {0.5f, 1.0f, 0.0f}, false},
        {"0.14 off the plane", {0.5f, 0.5f, 0.14f}, true},
        {"0.15 off the plane", {0.5f, 0.5f, 0.15f}, false},
    };
    MDF_tdst_RippleTextureData *d = Frame(Surface());
    OBJ_tdst_GameObject *drawer = Make(kDrawerIdentity, {0, 0, 0});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Splashes add up in the one field, so the snapshot is taken anew for each case. The limit
        // is on the squared distance: 0.14 gives 0.0196, below 0.02, and 0.15 gives 0.0225.
        const std::vector<int16_t> before = Field(d);
        Draw(drawer, {c.point});
        EXPECT_EQ(Field(d) != before, c.splashes);
    }
}

TEST_F(Ripple, theOwnerScaledDrawersAndOtherKindsNeverSplash) {
    MDF_tdst_Modifier *m = Surface();
    MDF_tdst_RippleTextureData *d = Frame(m);
    OBJ_tdst_GameObject *owner = m->pst_GO;
    // With the drawer flag added, the owner can be turned away just for being the owner, not for
    // its kind.
    OBJ_ChangeIdentityFlags(owner, owner->ul_IdentityFlags | OBJ_C_IdentityFlag_Dyna, owner->ul_IdentityFlags);
    OBJ_tdst_GameObject *scaled = Make(kDrawerIdentity, {0, 0, 0});
    const MATH_tdst_Vector twice{2, 2, 2};
    Matrix_SetScale(scaled->pst_Matrices, &twice);
    OBJ_tdst_GameObject *plain = Make(mdftest::kOwnerIdentity, {0, 0, 0});
    OBJ_tdst_GameObject *bone = Make(mdftest::kOwnerIdentity | OBJ_C_IdentityFlag_Bone, {0, 0, 0});
    const std::vector<int16_t> before = Field(d);
    for (OBJ_tdst_GameObject *drawer : {owner, scaled, plain}) Draw(drawer, {{0.5f, 0.5f, 0.0f}});
    EXPECT_EQ(Field(d), before);
    // The counterpart to the refusals: the same point from an accepted kind changes the field, so
    // the point itself was good.
    Draw(bone, {{0.5f, 0.5f, 0.0f}});
    EXPECT_NE(Field(d), before) << "identity flag 0x1 splashes too";
}

TEST_F(Ripple, aDrawerElsewhereSplashesThroughItsMatrix) {
    MDF_tdst_RippleTextureData *d = Frame(Surface());
    OBJ_tdst_GameObject *drawer = Make(kDrawerIdentity, {10, 20, 0});
    Draw(drawer, {{-9.5f, -19.75f, 0.0f}}); // world (0.5, 0.25)
    // Adding the drawer's position (10, 20, 0) brings the point to (0.5, 0.25), cell (8, 3).
    // Without its matrix the point would lie far outside the rectangle.
    EXPECT_EQ(Older(d, 3, 8), 1024);
}

TEST_F(Ripple, aCopyOwnsItsMaskAndStartsWithoutFieldPictureOrListPlace) {
    const RippleMask mask{std::vector<uint8_t>(kH, 1), std::vector<uint8_t>(kH, 2)};
    MDF_tdst_Modifier *source = Surface(&mask);
    // The source is drawn and stepped first, so it has arrays, a picture and a place in the list
    // that a plain memory copy would carry over.
    Frame(source);
    OBJ_tdst_GameObject *target = Make(kSurfaceIdentity, {0, 0, 0});
    MDF_Duplicate(target, MDF_GetChain(source->pst_GO));
    const MDF_tdst_RippleTextureData *copy = Data(MDF_GetChain(target));
    EXPECT_EQ(copy->pst_Owner, target);
    EXPECT_EQ(copy->pw_Older, nullptr);
    EXPECT_EQ(copy->pw_Newer, nullptr);
    EXPECT_EQ(copy->pul_Pixels, nullptr);
    EXPECT_EQ(copy->ul_State, 0u);
    EXPECT_EQ(copy->pst_NextActive, nullptr);
    EXPECT_EQ(MDF_gpst_RippleTextureList, Data(source)) << "the source alone is listed";
    // This stops the test on failure, because the source is removed next and the copy's mask is
    // read after that.
    ASSERT_NE(copy->puc_MaskRows, Data(source)->puc_MaskRows);
    Remove(source->pst_GO);
    EXPECT_EQ(MDF_gpst_RippleTextureList, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(copy->puc_MaskRows, copy->puc_MaskRows + kH), mask.rows);
    EXPECT_EQ(std::vector<uint8_t>(copy->puc_MaskColumns, copy->puc_MaskColumns + kH), mask.columns);
    // The target was made without the test's material, so its layer has to be set before a draw
    // can find a texture.
    OBJ_pst_GetVisual(target)->pst_Material = &material.st_Header;
    EXPECT_NE(Frame(MDF_GetChain(target))->pw_Older, nullptr) << "its own draws build its field";
}

} // namespace

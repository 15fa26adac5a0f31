// The water-surface modifier (type 21) and the wake (type 24): stored forms,
// the cells built from the owner's grid, the step (rest, freezing, far mode,
// rain, disturbances, shared lines), the cells' geometry and draw, and the
// wake's points and strengths.
#include <cmath>
#include <memory>

#include "engine/OBJects/OBJstruct.h"
#include "engine/animation/GRPgroup.h"
#include "engine/collision/DYNstruct.h"
#include "engine/frame_time.h"
#include "engine/modifiers/MDFwake.h"
#include "engine/modifiers/MDFwater.h"
#include "engine/time_recorder.h"
#include "graphics/pc/pc_links.h"
#include "sdk/BIGfiles/BIGio.h"
#include "sdk/MATHs/MATHrand.h"
#include "tests/engine/modifiers/mdf_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/mesh_geometry.h"
#include "tests/support/recording_driver.h"
#include "tools/datakit/water_writer.h"

namespace {

using datakit::ByteOrder;
using mdftest::ExpectNear;

// Drives the water and wake modifiers from payloads built in memory and compares their records,
// cells and recorded draw calls with values worked out by hand. A surface is loaded onto an owner,
// its first Apply builds the cells from the owner's grid, later Applies step them, and a draw then
// sends what was stepped. Disturbances wait in a cell until a step takes them up. The tests share
// global state: the render settings, the list of water records, the byte-order flag, the frame
// time and the random sequence, so whatever a test changes there has to be put back or set afresh
// by the fixture.
constexpr uint32_t kVisualOwner = mdftest::kOwnerIdentity | OBJ_C_IdentityFlag_Visu;

PCRenderSettings g_settings;
// Hooked into the renderer's links by the fixture, so a later SetWaterSwitch changes what the
// engine reads without installing anything again.
void ReadSettings(PCRenderSettings &out) { out = g_settings; }

// The water switch of the game settings.
void SetWaterSwitch(bool on) {
    // Clearing the whole struct first keeps options or caps from an earlier call from surviving
    // into the off state.
    g_settings = {};
    g_settings.water = on;
    // The switch is spread over the plain flag, an option bit and the two shader caps; they are
    // set and cleared together so that the settings stay consistent.
    g_settings.options = on ? 1u << PCOPT_Water : 0;
    g_settings.caps = on ? PCCAPS_PixelShader11 | PCCAPS_VertexShader11 : 0;
}

// A grid of columns x rows quads of the given size, at height z, corner (0, 0).
std::unique_ptr<MeshGeometry> Grid(int columns, int rows, float size, float z = 10.0f) {
    std::vector<MATH_tdst_Vector> points;
    // Rows run outermost, so x varies fastest, and the bounds are inclusive because n quads need n
    // + 1 points: a 3 x 2 grid gives 4 x 3 = 12 points. No triangles are added, so the cells must
    // come from the points alone.
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= columns; ++c) points.push_back({float(c) * size, float(r) * size, z});
    return std::make_unique<MeshGeometry>(points, std::vector<MeshTriangles>{});
}

// Holds what the records point to for the length of a test. The water data itself belongs to its
// modifier, and goes when that modifier or its owner goes.
struct WaterTest : mdftest::ModifierTest {
    std::unique_ptr<MeshGeometry> mesh;
    std::vector<OBJ_tdst_GameObject *> owners;
    MATH_tdst_Matrix objectToCamera = MATH_IdentityMatrix;
    RecordingDriver driver;

    WaterTest() {
        SetWaterSwitch(false);
        PCRender_gst_Links.ReadSettings = ReadSettings;
        driver.Install(display.get());
        // With an identity matrix the camera sits at the origin, so a cell's distance follows
        // directly from its coordinates.
        display->pst_CurrentMatrix = &objectToCamera;
        // The expected velocities, heights and rain clocks below are computed from this step of
        // 1/30 s.
        TIM_gf_FrameDelta = 1.0f / 30.0f;
        MATH_srand(1);
    }
    ~WaterTest() override {
        // The destructor body runs before the members are destroyed, so the mesh and the driver
        // still exist while the owners are removed. The list is global: a record left in it would
        // reach into the next test.
        for (OBJ_tdst_GameObject *o : owners) OBJ_GameObject_Remove(o);
        EXPECT_EQ(MDF_gpst_WaterList, nullptr) << "a record stayed listed after its owner went";
    }
    OBJ_tdst_GameObject *NewOwner(uint32_t identity = kVisualOwner) {
        OBJ_tdst_GameObject *o = Owner(identity);
        o->pst_Matrices[0] = MATH_IdentityMatrix;
        o->ul_ControlFlags |= OBJ_C_ControlFlag_InDisplayList;
        // Registration here is what gets the owner removed at the end; an owner made without this
        // helper would not be.
        owners.push_back(o);
        return o;
    }
    MDF_tdst_WaterData *Water(const datakit::WaterSettings &settings = {}, uint32_t *consumed = nullptr,
                              ByteOrder order = ByteOrder::Little) {
        // The byte order only shapes the payload. A caller asking for big-endian data must set
        // BIG_gb_SwapBytes itself around the call.
        OBJ_tdst_GameObject *o = NewOwner();
        return static_cast<MDF_tdst_WaterData *>(Load(o, 21, datakit::WaterPayload(settings, order), 0, consumed)->p_Data);
    }
    // A surface of columns x rows quads built by its first Apply.
    // Near mode everywhere (the camera is about 10 from the cells).
    MDF_tdst_WaterData *Built(int columns, int rows, float size, float z = 10.0f) {
        MDF_tdst_WaterData *w = Water();
        // A near distance of zero switches far mode off, as the first case of the far-mode test
        // shows. Tests that want far mode set the distance again after this helper returns.
        w->f_NearDistance = 0.0f;
        mesh = Grid(columns, rows, size, z);
        OBJ_pst_GetVisual(w->pst_Owner)->pst_GraphicObject = &mesh->get()->st_Header;
        // The visual's pointer was set by hand, so the reference that goes with it is taken by
        // hand too.
        GRO_AddRef(&mesh->get()->st_Header);
        // This first Apply builds and does not step, so a new surface has its cells at rest.
        MDF_ApplyAll(w->pst_Owner);
        return w;
    }
    static MDF_tdst_WaterCell *Cell(MDF_tdst_WaterData *w, int k, int i) {
        // Cells are stored row by row, with k the column and i the row: Cell(w, 2, 1) of a
        // three-column surface is entry 1 x 3 + 2 = 5. The entry is null where no cell was built.
        return w->dpst_Cells[i * w->ul_NbCellColumns + k];
    }
    // One view: the frame begins, the surface steps (its modifiers applied).
    void View(MDF_tdst_WaterData *w) {
        MDF_Water_BeginFrame();
        MDF_ApplyAll(w->pst_Owner);
    }
    void Disturb(float x, float y, float z, float strength) {
        const MATH_tdst_Vector p{x, y, z};
        // The call writes back into the strengths it is given (the merging test sees 0.8 return as
        // 1000.8), so it gets a local copy.
        float s = strength;
        MDF_Water_AddRipples(nullptr, &p, &s, 1);
    }
    static float MaxAbs(const MDF_tdst_WaterCell *c) {
        float m = 0.0f;
        // Runs over the whole sample buffer, border included, so a result of zero means that no
        // sample is displaced.
        for (uint32_t i = 0; i < uint32_t(c->uw_W) * c->uw_H; ++i) m = std::max(m, std::fabs(c->pf_Heights[i]));
        return m;
    }
};

TEST_F(WaterTest, payloadKeepsOnlyTheRainSwitchGainDistancesAndTextureMatrix) {
    // Version 4 carries one more word than versions 2 and 3, hence 120 bytes against 116. Both
    // byte orders and both states of the rain switch occur among the cases.
    struct Case {
        uint32_t version;
        int32_t rain;
        ByteOrder order;
        uint32_t bytes;
    } cases[] = {{2, 0, ByteOrder::Little, 116}, {3, 5, ByteOrder::Big, 116}, {4, 1, ByteOrder::Little, 120},
                 {4, 0, ByteOrder::Big, 120}};
    for (const Case &c : cases) {
        datakit::WaterSettings s;
        s.version = c.version;
        s.rainDrops = c.rain;
        s.textureMatrix.T = {1, 2, 3};
        // The stored values differ on purpose from the ones expected after loading: damping 0.5
        // must come back as 0.97 and stiffness 9 as 3.5, which proves that the stored ones are
        // dropped.
        s.damping = 0.5f, s.stiffness = 9.0f, s.rippleGain = 2.5f, s.rippleScale = 7.0f, s.rainStrength = 4.0f;
        s.samplesPer100 = 50, s.nearDistance = 12.0f, s.farDamping = 0.8f, s.farNoRain = 1, s.freezeDistance = 30.0f;
        s.storedE = 77;
        uint32_t consumed = 0;
        // The flag is global, so it matches the payload just for this load and is cleared before
        // anything else can read data.
        BIG_gb_SwapBytes = c.order == ByteOrder::Big;
        const MDF_tdst_WaterData *w = Water(s, &consumed, c.order);
        BIG_gb_SwapBytes = false;
        SCOPED_TRACE(c.version);
        EXPECT_EQ(consumed, c.bytes);
        EXPECT_FLOAT_EQ(w->st_TextureMatrix.T.y, 2.0f);
        EXPECT_FLOAT_EQ(w->f_RippleGain, 2.5f);
        EXPECT_FLOAT_EQ(w->f_Damping, 0.97f);
        EXPECT_FLOAT_EQ(w->f_Stiffness, 3.5f);
        EXPECT_FLOAT_EQ(w->f_RainStrength, -0.2f);
        EXPECT_EQ(w->l_SamplesPer100, 300);
        // The stored count acts as a mere switch: 5 and 1 both become 8, and the ripple scale
        // follows the same switch.
        EXPECT_EQ(w->l_RainDrops, c.rain ? 8 : 0);
        EXPECT_FLOAT_EQ(w->f_RippleScale, c.rain ? 1.5f : 1.0f);
        // Version 2 has no use for the far-mode fields written above, so near distance, far
        // damping, rain switch and freeze distance fall back to fixed values.
        EXPECT_FLOAT_EQ(w->f_NearDistance, c.version < 3 ? 0.0f : 12.0f);
        EXPECT_FLOAT_EQ(w->f_FarDamping, c.version < 3 ? 0.5f : 0.8f);
        EXPECT_EQ(w->b_FarNoRain, c.version < 3 ? 0 : 1);
        EXPECT_FLOAT_EQ(w->f_FreezeDistance, c.version < 3 ? 0.0f : 30.0f);
        EXPECT_EQ(w->l_StoredE, c.version > 3 ? 77 : 0);
        EXPECT_EQ(w->pst_Owner, owners.back());
    }
}

TEST_F(WaterTest, payloadsShorterThanTheirVersionAreRefusedNamingTheType) {
    LogCapture log;
    // The data ends one word inside the payload.
    auto refused = [this](uint32_t type, const datakit::PayloadWriter &p) {
        std::vector<uint8_t> bytes = datakit::ModifierListBuilder().Add(type, 0, p).Bytes();
        bytes.resize(bytes.size() - 8);
        OBJ_tdst_GameObject *o = NewOwner();
        LOA_tdst_Cursor c = LOA_Cursor(bytes.data(), uint32_t(bytes.size()));
        MDF_LoadList(reinterpret_cast<MDF_tdst_Modifier **>(&o->pst_Extended->pst_Modifiers), &c, 1, o);
        // The refusal is read from the cursor, which keeps the failure after the list loader has
        // returned.
        return c.b_Failed;
    };
    EXPECT_TRUE(refused(21, datakit::WaterPayload({})));
    EXPECT_TRUE(refused(24, datakit::WakePayload({})));
    EXPECT_TRUE(refused(32, datakit::FlarePayload({})));
    for (const char *name : {"21 (MDF_Water)", "24 (MDF_Wake)", "32 (MDF_Flare)"})
        EXPECT_NE(log.Text().find(name), std::string::npos) << log.Text();
}

TEST_F(WaterTest, firstApplyMarksTheVisualListsTheRecordAndBuildsACellPerQuad) {
    MDF_tdst_WaterData *w = Water();
    mesh = Grid(3, 2, 1.0f);
    OBJ_tdst_Visual *visual = OBJ_pst_GetVisual(w->pst_Owner);
    // The second quad of the first row is hidden by a transparent vertex colour.
    uint32_t colours[1 + 12];
    // The first word is the number of colours, so the colour of vertex n sits at index n + 1.
    colours[0] = 12;
    for (int i = 1; i <= 12; ++i) colours[i] = 0xFF000000u;
    // Vertex 1 is the lowest corner of quad (1, 0), at x = 1 and y = 0. Its alpha of zero is why
    // that entry of the cell table is expected to be null below.
    colours[1 + 1] = 0x00FFFFFFu;
    visual->pul_Table = colours;
    MDF_Water_Apply(MDF_GetChain(w->pst_Owner), mesh->get());
    // The colours are a local array, so the visual must let go of them before the fixture removes
    // the owner.
    visual->pul_Table = nullptr;
    EXPECT_EQ(visual->uc_DrawOptions & 0x1, 0x1);
    EXPECT_EQ(MDF_gpst_WaterList, w);
    ASSERT_EQ(w->b_Built, 1u);
    EXPECT_EQ(w->ul_NbCellColumns, 3);
    EXPECT_EQ(w->ul_NbCellRows, 2);
    EXPECT_EQ(Cell(w, 1, 0), nullptr);
    const MDF_tdst_WaterCell *c = Cell(w, 2, 1);
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(c->x0, 2.0f);
    EXPECT_FLOAT_EQ(c->x1, 3.0f);
    EXPECT_FLOAT_EQ(c->y0, 1.0f);
    EXPECT_FLOAT_EQ(c->y1, 2.0f);
    EXPECT_EQ(c->uw_W, 5); // 300 samples per 100 units of a 1-unit quad, plus 2
    EXPECT_EQ(c->uw_H, 5);
    EXPECT_EQ(c->ul_Flags, MDF_C_WaterCell_Rest);
    EXPECT_EQ(c->c_DropSign, 1);
    // A second Apply steps instead of building again.
    MDF_Water_Apply(MDF_GetChain(w->pst_Owner), mesh->get());
    EXPECT_EQ(w->b_Stepped, 1u);
    EXPECT_EQ(Cell(w, 2, 1), c);
}

TEST_F(WaterTest, gridsWithoutAShapeBuildNoCell) {
    LogCapture log;
    // Each of the three lacks something a grid needs: the first has a single column of points, in
    // the second no x occurs twice and so no second row lines up, and in the third both rows lie
    // on y = 0, leaving the quad without height.
    const MeshGeometry column({{0, 0, 0}, {0, 1, 0}, {0, 2, 0}}, {});
    const MeshGeometry noRepeat({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 1, 0}}, {});
    const MeshGeometry flatQuad({{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {1, 0, 0}}, {});
    for (const MeshGeometry *g : {&column, &noRepeat, &flatQuad}) {
        MDF_tdst_WaterData *w = Water();
        MDF_Water_Apply(MDF_GetChain(w->pst_Owner), g->get());
        // A surface without cells still counts as built. The loop below also holds when the table
        // has no entries at all.
        EXPECT_EQ(w->b_Built, 1u);
        for (int i = 0; i < w->ul_NbCellColumns * w->ul_NbCellRows; ++i) EXPECT_EQ(w->dpst_Cells[i], nullptr);
    }
    EXPECT_NE(log.Text().find("no cell built"), std::string::npos);
}

TEST_F(WaterTest, largeQuadsAreMadeCoarserUnderTheMaximumWithCountsAbove255) {
    MDF_tdst_WaterData *square = Built(2, 1, 100.0f);
    // At 300 samples per 100 units a side would need 300 + 2 = 302 samples. It comes out at 64
    // instead, and 64 x 64 = 4096 samples is also what the thin strip below ends with, as 1024 x
    // 4.
    EXPECT_EQ(Cell(square, 0, 0)->uw_W, 64);
    EXPECT_EQ(Cell(square, 0, 0)->uw_H, 64);
    EXPECT_EQ(Cell(square, 1, 0)->uw_H, 64) << "a row shares its height";
    EXPECT_EQ(Cell(square, 1, 0)->uw_W, 64);
    // A long thin quad: 1202 columns would wrap an 8-bit count; it ends at 1024 x 4.
    MDF_tdst_WaterData *thin = Water();
    const MeshGeometry strip({{0, 0, 0}, {400, 0, 0}, {0, 0.3f, 0}, {400, 0.3f, 0}}, {});
    MDF_Water_Apply(MDF_GetChain(thin->pst_Owner), strip.get());
    EXPECT_EQ(Cell(thin, 0, 0)->uw_W, 1024);
    EXPECT_EQ(Cell(thin, 0, 0)->uw_H, 4);
}

TEST_F(WaterTest, restingCellWithNothingToDoEndsItsStepAtOnce) {
    MDF_tdst_WaterData *w = Built(1, 1, 1.0f);
    MDF_tdst_WaterCell *c = Cell(w, 0, 0);
    View(w);
    View(w);
    // An untouched f_Time is the sign that the step returned before it reached its rain part.
    EXPECT_EQ(c->f_Time, 0.0f) << "the rain clock never ran";
    EXPECT_TRUE(c->ul_Flags & MDF_C_WaterCell_Rest);
}

TEST_F(WaterTest, aDisturbanceWakesACellAndSpreadsAcrossTheSharedLine) {
    MDF_tdst_WaterData *w = Built(2, 1, 1.0f);
    // The point lies in the left cell, 0.2 from the shared line x = 1, and at z = 9 under the
    // surface at 10, since positions above the surface are not recorded.
    Disturb(0.8f, 0.5f, 9.0f, 0.5f);
    EXPECT_EQ(Cell(w, 0, 0)->uc_NbRipples, 1);
    EXPECT_EQ(Cell(w, 1, 0)->uc_NbRipples, 0);
    View(w);
    EXPECT_FALSE(Cell(w, 0, 0)->ul_Flags & MDF_C_WaterCell_Rest);
    // The step has taken the disturbance out of the queue; from here on it lives in the heights
    // and velocities.
    EXPECT_EQ(Cell(w, 0, 0)->uc_NbRipples, 0);
    // The bound of 30 views is one second of game time, and makes a wave that does not cross fail
    // the test rather than hang it.
    for (int n = 0; n < 30 && (Cell(w, 1, 0)->ul_Flags & MDF_C_WaterCell_Rest); ++n) View(w);
    EXPECT_FALSE(Cell(w, 1, 0)->ul_Flags & MDF_C_WaterCell_Rest) << "the wave never reached the right cell";
    EXPECT_GT(MaxAbs(Cell(w, 1, 0)), 0.0f);
    // Left alone, the water settles back to rest.
    for (int n = 0; n < 2000 && !(Cell(w, 0, 0)->ul_Flags & MDF_C_WaterCell_Rest); ++n) View(w);
    EXPECT_TRUE(Cell(w, 0, 0)->ul_Flags & MDF_C_WaterCell_Rest);
    // The comparison is exact: going to rest has to leave the heights at zero, not merely small.
    EXPECT_EQ(MaxAbs(Cell(w, 0, 0)), 0.0f);
}

TEST_F(WaterTest, aCellBeyondTheFreezeDistanceIsFlatWithItsDisturbancesPending) {
    MDF_tdst_WaterData *w = Built(1, 1, 1.0f);
    // Set after the build and before the first step, so the cell is already frozen when its
    // disturbance could be taken up.
    w->f_FreezeDistance = 5.0f; // the cell's centre is 10 from the camera
    Disturb(0.5f, 0.5f, 9.0f, 0.5f);
    View(w);
    const MDF_tdst_WaterCell *c = Cell(w, 0, 0);
    EXPECT_TRUE(c->ul_Flags & MDF_C_WaterCell_Rest);
    EXPECT_EQ(MaxAbs(c), 0.0f);
    // An ordinary step empties the queue; a frozen one leaves the entry for the time the camera
    // comes near.
    EXPECT_EQ(c->uc_NbRipples, 1);
}

TEST_F(WaterTest, farCellsDampByNearOverDistanceAndFadeTowardTheFreezeDistance) {
    const float d = std::sqrt(0.25f + 0.25f + 100.0f); // the cell centre from the camera
    // With d = 10.025 the second and third cases damp by 5 / 10.025 x 0.9 = 0.449 instead of 0.97.
    // The third also fades, by 1 - 0.5 x 5.025 / 15 = 0.83, falling with distance between the near
    // and the freeze distance.
    struct Case {
        float nearDistance, freezeDistance, damping, fade;
    } cases[] = {
        {0.0f, 0.0f, 0.97f, 1.0f},
        {5.0f, 0.0f, 5.0f / d * 0.9f, 1.0f},
        {5.0f, 20.0f, 5.0f / d * 0.9f, 1.0f - 0.5f * (d - 5.0f) / 15.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nearDistance + c.freezeDistance);
        MDF_tdst_WaterData *w = Built(1, 1, 1.0f);
        // Built has just set the near distance to zero, so the case's values must be written after
        // it.
        w->f_NearDistance = c.nearDistance;
        w->f_FreezeDistance = c.freezeDistance;
        w->f_FarDamping = 0.9f;
        Disturb(0.5f, 0.5f, 9.0f, 0.5f);
        View(w);
        MDF_tdst_WaterCell *cell = Cell(w, 0, 0);
        // The disturbance lands on samples (2, 2) .. (3, 3): one step from rest.
        const float k = TIM_gf_FrameDelta * 3.5f, s = 0.5f;
        // One step turns strength 0.5 into a velocity of k x s, with k = 3.5 / 30 = 0.1167, and
        // then damps it.
        EXPECT_NEAR(cell->pf_Velocities[2 * cell->uw_W + 2], k * s * c.damping, 1e-6f);
        // No damping factor appears here, so the height moves by the velocity before that is
        // damped: 0.1167 x 0.1167 x 0.5 = 0.0068, times the fade.
        EXPECT_NEAR(MDF_Water_Height(cell, 2, 2), k * k * s * c.fade, 1e-6f);
        OBJ_tdst_GameObject *owner = w->pst_Owner; // the data goes with its modifier
        MDF_Destroy(MDF_GetChain(owner));
        // The chain's head would still point to the destroyed modifier when the fixture removes
        // the owner, so it is cleared.
        owner->pst_Extended->pst_Modifiers = nullptr;
    }
}

TEST_F(WaterTest, rainDropsEightPerWholeSixthOfASecondAlternatingInSign) {
    // Gives the number that follows a count of draws from seed 1. Comparing it with the next
    // number after a step tells how many the step drew. It reseeds the generator, so the step's
    // own next number must be fetched before the call.
    auto numberAfter = [](int draws) {
        MATH_srand(1);
        for (int n = 0; n < draws; ++n) MATH_rand();
        return MATH_rand();
    };
    MDF_tdst_WaterData *w = Built(1, 1, 1.0f);
    w->l_RainDrops = 8;
    MDF_tdst_WaterCell *c = Cell(w, 0, 0);
    MATH_srand(1);
    View(w); // 1/30 s: no whole period
    int next = MATH_rand();
    EXPECT_EQ(next, numberAfter(0)) << "a drop fell in a short step";
    EXPECT_TRUE(c->ul_Flags & MDF_C_WaterCell_Rest);
    // 0.15 + 1/30 = 0.1833 passes one period of 0.16666 s, so one batch of drops falls and about
    // 0.0167 stays on the clock.
    c->f_Time = 0.15f;
    MATH_srand(1);
    View(w);
    next = MATH_rand();
    EXPECT_EQ(next, numberAfter(16)) << "eight drops draw two numbers each";
    EXPECT_EQ(c->c_DropSign, 1) << "the sign turned eight times";
    EXPECT_NEAR(c->f_Time, 0.15f + TIM_gf_FrameDelta - 0.16666f, 1e-5f);
    EXPECT_FALSE(c->ul_Flags & MDF_C_WaterCell_Rest);
    // Eight drops bring the sign back to where it began, so a single drop per period is needed to
    // see it turn: from 1 to -1 and back.
    w->l_RainDrops = 1;
    for (int8_t sign : {-1, 1}) {
        c->f_Time = 0.16f;
        View(w);
        EXPECT_EQ(c->c_DropSign, sign);
    }
}

TEST_F(WaterTest, aDisturbanceDuringPlaybackIsNegated) {
    CTimeRecorder recorder;
    for (bool playing : {false, true}) {
        MDF_tdst_WaterData *w = Built(1, 1, 1.0f);
        // The recorder stays set through both the recording and the step, so the test does not
        // tell which of the two turns the sign.
        recorder.i_State = playing ? REC_C_PlayingBack : 0;
        g_pTimeRecorder = &recorder;
        Disturb(0.5f, 0.5f, 9.0f, 0.5f);
        View(w);
        // The recorder is a local object, and the global pointer must not outlive it.
        g_pTimeRecorder = nullptr;
        const MDF_tdst_WaterCell *c = Cell(w, 0, 0);
        EXPECT_EQ(c->pf_Velocities[2 * c->uw_W + 2] > 0, !playing);
        OBJ_tdst_GameObject *owner = w->pst_Owner; // the data goes with its modifier
        MDF_Destroy(MDF_GetChain(owner));
        owner->pst_Extended->pst_Modifiers = nullptr;
    }
}

TEST_F(WaterTest, recordingTakesPositionsBelowTheSurfaceMergesSameSpotsAndStopsAtTwenty) {
    MDF_tdst_WaterData *w = Built(1, 1, 1.0f);
    w->f_RippleScale = 1.5f;
    MDF_tdst_WaterCell *c = Cell(w, 0, 0);
    Disturb(0.5f, 0.5f, 10.5f, 0.5f);
    EXPECT_EQ(c->uc_NbRipples, 0) << "above z00";
    const MATH_tdst_Vector same[2] = {{0.5f, 0.5f, 9.0f}, {0.5f, 0.5f, 9.0f}};
    float strengths[2] = {0.8f, 0.8f};
    MDF_Water_AddRipples(nullptr, same, strengths, 2);
    ASSERT_EQ(c->uc_NbRipples, 1);
    // 0.8 x 1.5 = 1.2 recorded; the second: clamp(1.2 + 1.2) x 1.5.
    EXPECT_FLOAT_EQ(c->ast_Ripples[0].f_Strength, 1.5f);
    // The caller's own strength comes back with 1000 added to it once the position has been taken.
    EXPECT_FLOAT_EQ(strengths[0], 1000.8f);
    EXPECT_EQ(c->ul_Flags, 0u) << "awake and visible";
    // The merged entry holds slot 0, so the spots n = 0 to 18 fill slots 1 to 19 and the last six
    // are dropped. The largest x is 0.34, which keeps them clear of the entry at 0.5.
    for (int n = 0; n < 25; ++n) Disturb(0.1f + 0.01f * float(n), 0.5f, 9.0f, 0.1f);
    EXPECT_EQ(c->uc_NbRipples, MDF_C_WaterMaxRipples);
    EXPECT_FLOAT_EQ(c->ast_Ripples[19].x, 0.1f + 0.01f * 18.0f);
}

TEST_F(WaterTest, culledCellsGoToRestAndAreNotDrawn) {
    MDF_tdst_WaterData *w = Built(1, 1, 1.0f);
    Disturb(0.5f, 0.5f, 9.0f, 0.5f);
    // Moved after the disturbance, so the cell is awake with an entry pending when the view finds
    // it out of sight.
    w->pst_Owner->pst_Matrices->T.x = 1000.0f; // far to the right of the view
    View(w);
    const MDF_tdst_WaterCell *c = Cell(w, 0, 0);
    EXPECT_EQ(c->ul_Flags, MDF_C_WaterCell_Culled | MDF_C_WaterCell_Rest);
    driver.Clear();
    MDF_Water_Draw(w->pst_Owner);
    EXPECT_TRUE(driver.Calls("DrawElement").empty());
}

TEST_F(WaterTest, aSurfaceDrawsOnceAViewOnlyAfterItsStep) {
    MDF_tdst_WaterData *w = Built(1, 1, 1.0f);
    MDF_Water_BeginFrame();
    MDF_Water_Draw(w->pst_Owner);
    EXPECT_TRUE(driver.Calls("DrawElement").empty()) << "not stepped in this view";
    MDF_ApplyAll(w->pst_Owner);
    MDF_Water_Draw(w->pst_Owner);
    MDF_Water_Draw(w->pst_Owner);
    EXPECT_EQ(driver.Calls("DrawElement").size(), 1u);
    EXPECT_EQ(MDF_Water_Find(w->pst_Owner), w);
    // The mark is what stopped the second draw; clearing it lets the same step be drawn again
    // without a new view.
    w->b_Drawn = 0;
    MDF_Water_Draw(w->pst_Owner);
    EXPECT_EQ(driver.Calls("DrawElement").size(), 2u);
}

TEST_F(WaterTest, restingCellsDrawTheirFlatQuadWhileTheWaterSwitchIsOn) {
    MDF_tdst_WaterData *w = Built(1, 1, 1.0f);
    // The same resting cell is tried with the switch on and then off, since it decides which of
    // two paths draws the quad.
    SetWaterSwitch(true);
    View(w);
    MDF_Water_Draw(w->pst_Owner);
    EXPECT_TRUE(driver.Calls("DrawElement").empty()) << "the flat quad goes to the water pass";
    SetWaterSwitch(false);
    View(w);
    MDF_Water_Draw(w->pst_Owner);
    EXPECT_EQ(driver.Calls("DrawElement").size(), 1u);
    for (int n = 0; n < 9; ++n) EXPECT_FLOAT_EQ(Cell(w, 0, 0)->st_Geometry.dst_Point[n].z, 10.0f);
}

TEST_F(WaterTest, cellGeometryHeightsAndNormals) {
    // A 4 x 4 cell: four vertices and one strip of four entries.
    MDF_tdst_WaterData *small = Built(1, 1, 0.5f);
    const MDF_tdst_WaterCell *tiny = Cell(small, 0, 0);
    ASSERT_EQ(tiny->uw_W, 4);
    const Geometry &g = tiny->st_Geometry;
    EXPECT_EQ(g.l_NbPoints, 4);
    const GeometryStripData *strips = g.dst_Element[0].pst_Strips;
    ASSERT_EQ(strips->ul_NbStrips, 1u);
    ASSERT_EQ(strips->pst_Strips[0].ul_NbVertices, 4u);
    // The 4 x 4 samples include a border of one on each side, which leaves 2 x 2 vertices. The
    // strip alternates between the second row (2, 3) and the first (0, 1).
    const uint16_t order[4] = {2, 0, 3, 1};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(strips->pst_Strips[0].pst_Pairs[i].uw_Vertex, order[i]);
    // The cell's normals point to a common buffer, so they have to be read right after the draw
    // they belong to.
    EXPECT_EQ(g.dst_Normal, MDF_Water_NormalBuffer());

    // A sloped quad: corner heights interpolated, plus the simulated heights.
    MDF_tdst_WaterData *w = Water();
    const MeshGeometry slope({{0, 0, 10}, {1, 0, 12}, {0, 1, 11}, {1, 1, 15}}, {});
    MDF_Water_Apply(MDF_GetChain(w->pst_Owner), slope.get());
    MDF_tdst_WaterCell *c = Cell(w, 0, 0);
    ASSERT_EQ(c->uw_W, 5);
    // The arguments are column, then row, counted with the border: sample (2, 3) is vertex column
    // 1, row 2, which is point 2 x 3 + 1.
    MDF_Water_Height(c, 2, 3) = 0.25f;
    MDF_Water_Height(c, 1, 2) = 0.5f;
    // Marked as stepped by hand, because a real step would alter the two heights just written.
    w->b_Stepped = 1;
    MDF_Water_Draw(w->pst_Owner);
    const MATH_tdst_Vector *p = c->st_Geometry.dst_Point;
    // Interpolates the corners 10, 12, 11 and 15 over two intervals a side. For column 1, row 2 it
    // gives 10 + 1 + 1 x (1 + 1) = 13, halfway between 11 and 15.
    auto expected = [](float i, float j) {
        const float a = 2.0f / 2, b = 4.0f / 2, e = 1.0f / 2;
        return 10.0f + j * e + i * (a + j * (b - a) / 2);
    };
    EXPECT_FLOAT_EQ(p[0].z, 10.0f);
    EXPECT_FLOAT_EQ(p[8].z, 15.0f);
    EXPECT_FLOAT_EQ(p[2 * 3 + 1].z, expected(1, 2) + 0.25f);
    EXPECT_FLOAT_EQ(p[1 * 3 + 0].z, expected(0, 1) + 0.5f);
    // Normal of sample (2, 2): ((h(2,3) - h(2,1)) x 4, (h(1,2) - h(3,2)) x 4, 1).
    const MATH_tdst_Vector n = MDF_Water_NormalBuffer()[1 * 3 + 1];
    // 0.25 x 4 = 1 and 0.5 x 4 = 2: the simulated heights alone enter, not the slope of the quad,
    // and the vector is not brought to unit length.
    EXPECT_FLOAT_EQ(n.x, 1.0f);
    EXPECT_FLOAT_EQ(n.y, 2.0f);
    EXPECT_FLOAT_EQ(n.z, 1.0f);
}

// --- The wake ---

struct WakeTest : WaterTest {
    MDF_tdst_WakeData *Wake(OBJ_tdst_GameObject *o, const datakit::WakeSettings &s = {}, uint32_t *consumed = nullptr) {
        return static_cast<MDF_tdst_WakeData *>(Load(o, 24, datakit::WakePayload(s), 0, consumed)->p_Data);
    }
    // One frame of the owner drawn: Apply before, Unapply after.
    static void Drawn(OBJ_tdst_GameObject *o) {
        // The order matters: Apply works with points left by an earlier frame, and Unapply
        // prepares them after the draw, so a new wake needs one full frame before it can send.
        MDF_ApplyMasked(o, MDF_C_Flag_ApplyAtDraw);
        MDF_UnapplyFlagged(o);
    }
};

TEST_F(WakeTest, payloadsOf8And60BytesAndTheStrengthAfterLoad) {
    for (uint32_t version : {1u, 2u}) {
        datakit::WakeSettings s;
        s.version = version;
        s.randomMode = 1, s.randomAmplitude = 0.4f, s.randomPeriod = 0.2f;
        uint32_t consumed = 0;
        const MDF_tdst_WakeData *w = Wake(NewOwner(), s, &consumed);
        // Version 1 ends after 8 bytes, so the random settings filled in above are not in its data
        // and must read as zero.
        EXPECT_EQ(consumed, version < 2 ? 8u : 60u);
        EXPECT_FLOAT_EQ(w->f_Strength, 1.8f);
        EXPECT_EQ(w->b_RandomMode, version < 2 ? 0u : 1u);
        EXPECT_FLOAT_EQ(w->f_RandomPeriod, version < 2 ? 0.0f : 0.2f);
        EXPECT_EQ(w->b_Ready, 0u);
    }
}

TEST_F(WakeTest, theFirstFrameMeasuresFromTheOriginAndAPlungeAddsTheSplash) {
    OBJ_tdst_GameObject *o = NewOwner();
    o->pst_Matrices->T = {3, 4, 0};
    MDF_tdst_WakeData *w = Wake(o);
    Drawn(o); // Apply before the points exist sends nothing; Unapply makes them
    ASSERT_EQ(w->b_Ready, 1u);
    ASSERT_EQ(w->ul_NbPoints, 1u);
    Drawn(o);
    // The owner has not moved, but its previous position starts at zero: the length of (3, 4, 0)
    // is 5, giving a strength of 9.
    EXPECT_FLOAT_EQ(w->df_Strengths[0], 5.0f * 1.8f);
    o->pst_Matrices->T = {3, 4, -1};
    Drawn(o);
    // The drop of 1 gives 1 x 1.8, and the splash of a single point adds 1.8 x 5 = 9, for 10.8 in
    // all.
    EXPECT_FLOAT_EQ(w->df_Strengths[0], 1.8f + 1.8f * 5.0f);
    ExpectNear(w->dst_Points[0], {3, 4, -1});
}

TEST_F(WakeTest, randomModeWithPeriodZeroSendsEveryFrame) {
    MDF_tdst_WaterData *water = Built(1, 1, 1.0f);
    OBJ_tdst_GameObject *o = NewOwner();
    o->pst_Matrices->T = {0.5f, 0.5f, 9.0f};
    datakit::WakeSettings s;
    s.randomMode = 1, s.randomAmplitude = 0.5f;
    Wake(o, s);
    // This frame just creates the point, so the counting below starts from an empty queue. No view
    // is stepped, which lets the entries pile up.
    Drawn(o);
    for (int frame = 1; frame <= 3; ++frame) {
        Drawn(o);
        EXPECT_EQ(Cell(water, 0, 0)->uc_NbRipples, frame);
        EXPECT_LE(std::fabs(Cell(water, 0, 0)->ast_Ripples[frame - 1].f_Strength), 0.5f);
        // The wake sends from the same spot in each frame, and equal spots merge into one entry,
        // so the recorded one is shifted aside before the next arrives.
        Cell(water, 0, 0)->ast_Ripples[frame - 1].x += 0.01f * float(frame); // keep each its own
    }
}

TEST_F(WakeTest, threePointsForAnAnimatedOwnerWithDynamicsAndASkeleton) {
    OBJ_tdst_GameObject *bone = NewOwner();
    OBJ_tdst_GameObject *o = NewOwner(kVisualOwner | OBJ_C_IdentityFlag_Anims | OBJ_C_IdentityFlag_Dyna);
    o->pst_Matrices->T = {1, 1, 0};
    ANI_tdst_Anim *anim = ANI_ObjectAnim(o);
    ASSERT_NE(anim, nullptr);
    GRP_tdst_Group *skeleton = GRP_Create();
    GRP_AddObject(skeleton, bone);
    anim->pst_Skeleton = skeleton;
    MDF_tdst_WakeData *w = Wake(o);
    Drawn(o);
    ASSERT_EQ(w->ul_NbPoints, 3u);
    // Uses up the jump from the origin, so the next frame measures the plunge alone.
    Drawn(o); // from the origin
    o->pst_Matrices->T = {1, 1, -1};
    Drawn(o);
    // The group is freed here while the owner lives on until the fixture goes, so the animation
    // must drop its pointer first.
    anim->pst_Skeleton = nullptr;
    GRP_Free(skeleton);
    ExpectNear(w->dst_Points[1], {0.95f, 0.95f, -1.0f});
    ExpectNear(w->dst_Points[2], {1.05f, 0.95f, -1.0f});
    // A vertical plunge of 1: the distance and the three-point splash.
    EXPECT_FLOAT_EQ(w->df_Strengths[0], 1.8f + (1.8f + 1.0f) * 50.0f);
    EXPECT_TRUE(w->df_Strengths[1] == w->df_Strengths[0] && w->df_Strengths[2] == w->df_Strengths[0]);
}

TEST_F(WakeTest, aRigidBodysContactPointLiesBelowAlongItsMostVerticalAxis) {
    OBJ_tdst_GameObject *o = NewOwner(kVisualOwner | OBJ_C_IdentityFlag_Dyna);
    ASSERT_NE(o->pst_Base->pst_Dynamics, nullptr);
    DYN_tdst_Rotation body{};
    body.st_Inertia = MATH_IdentityMatrix;
    body.st_Inertia.Ix = 2, body.st_Inertia.Jy = 2, body.st_Inertia.Kz = 1;
    body.st_CentreOfMass = {0, 0, 0.5f};
    DYN_tdst_Rotation *saved = o->pst_Base->pst_Dynamics->pst_Rotation;
    // The body is a local object put in place of the real one, which is restored at the end so
    // that the owner's removal meets its own data.
    o->pst_Base->pst_Dynamics->pst_Rotation = &body;
    o->pst_Base->pst_Dynamics->f_InvMass = 2.0f;
    o->pst_Matrices->T = {4, 5, 6};
    // E = 0.5 sqrt(1.5 x 2 x (2 + 2 - 1)) = 1.5, down along z.
    ExpectNear(MDF_Wake_ContactPoint(o), {4, 5, 6 + 0.5f - 1.5f});
    // The sum of the inertia terms becomes -5, whose root does not exist. The distance then counts
    // as zero and the point stays at the centre of mass, 6 + 0.5.
    body.st_Inertia.Kz = 9; // 2 + 2 - 9 < 0: no distance, never NaN
    ExpectNear(MDF_Wake_ContactPoint(o), {4, 5, 6.5f});
    o->pst_Base->pst_Dynamics->pst_Rotation = saved;
}

} // namespace

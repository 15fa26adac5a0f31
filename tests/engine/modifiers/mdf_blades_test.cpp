// The blades modifier (type 23): its payload, the layout kinds, the field's
// vertices and ground quads, the frame table, the wind clock and the draw.
#include <algorithm>
#include <set>
#include <tuple>

#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/frame_time.h"
#include "engine/modifiers/MDFblades.h"
#include "engine/modifiers/MDFobject.h"
#include "graphics/color.h"
#include "graphics/material.h"
#include "graphics/visual.h"
#include "sdk/BIGfiles/BIGio.h"
#include "support/log_capture.h"
#include "tests/engine/modifiers/mdf_fixture.h"
#include "tests/support/recording_driver.h"
#include "tools/datakit/blades_writer.h"

namespace {

using datakit::BladesPayload;
using datakit::BladesSettings;
using mdftest::ExpectNear;

// The counter is a function-local static because the DrawElement hook is a captureless lambda with
// no fixture to reach. It outlives a test, so the fixture's constructor sets it back to 0.
int &DrawCount() {
    static int draws;
    return draws;
}

// Fixture for one owner object standing on a seven-point geometry. Tests append fields with Add,
// build and record them with Draw, and send the recorded ones to the driver with
// MDF_Blades_DrawFrame. The frame table and the wind clock live outside the fixture, so its
// constructor and destructor both end the frame to keep one test's records from reaching the next.
struct Blades : mdftest::ModifierTest {
    // Base parallelogram on vertices 0, 1, 2 (the unit square at z = 0), tip
    // parallelogram on 4, 5, 6 (the same square at z = 1).
    MATH_tdst_Vector points[7] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}};
    // Belongs to the fixture, not to the engine: the owner's visual merely points at it, and that
    // pointer has to be cleared before the fixture goes away.
    Geometry geometry{};
    OBJ_tdst_GameObject *owner;
    // The eye at (0.5, -10, 0.5) in the owner's frame.
    MATH_tdst_Matrix current = MATH_IdentityMatrix;
    RecordingDriver driver;
    std::unique_ptr<DisplayWorkBuffer> work{new DisplayWorkBuffer{}};

    Blades() {
        GraphicObject_Init(&geometry.st_Header, GRO_C_TypeGeometry);
        geometry.l_NbPoints = 7;
        geometry.dst_Point = points;
        owner = Make(mdftest::kOwnerIdentity | OBJ_C_IdentityFlag_Visu, {0, 0, 0});
        OBJ_pst_GetVisual(owner)->pst_GraphicObject = &geometry.st_Header;
        // With an identity rotation the eye lies at minus the translation: -(-0.5, 10, -0.5) =
        // (0.5, -10, 0.5).
        current.T = {-0.5f, 10.0f, -0.5f};
        driver.Install(display.get());
        // Set after Install, so that this counter is the entry in place whatever Install put
        // there.
        display->st_Driver.DrawElement = [](void *, const MATH_tdst_Vector *, const void *, int) { ++DrawCount(); };
        display->pst_WorkBuffer = work.get();
        display->pst_CurrentMatrix = &current;
        DrawCount() = 0;
        // Half a second is exact in binary, so the wind clock's sums (0.5, 1.0, 1.5) carry no
        // rounding error.
        TIM_gf_FrameDelta = 0.5f;
        EndFrame();
    }
    // The frame is ended first, while the recorded fields, the matrix and the work buffer still
    // exist. The visual then lets go of the geometry, because the fixture's members are destroyed
    // before the base class tears down.
    ~Blades() override {
        EndFrame();
        OBJ_pst_GetVisual(owner)->pst_GraphicObject = nullptr;
    }
    // A frame's end with the table emptied and the wind clock at 0.
    void EndFrame() {
        // The draw comes before the reset: a frame with recorded fields advances the clock, so
        // setting it to 0 first would leave one frame's delta on it.
        MDF_Blades_DrawFrame();
        MDF_Blades_SetWindClock(0.0f);
    }
    // One stored entry read and appended to the owner's chain.
    MDF_tdst_Modifier *Add(const datakit::PayloadWriter &payload, uint32_t *consumed = nullptr) {
        // The list is written in the payload's own byte order. For a big-endian payload the caller
        // must already have set BIG_gb_SwapBytes, since this helper doesn't touch it.
        const std::vector<uint8_t> bytes =
            datakit::ModifierListBuilder(payload.Order()).Add(MDF_C_TypeBlades, 0, payload).Bytes();
        LOA_tdst_Cursor c = LOA_Cursor(bytes.data(), uint32_t(bytes.size()));
        MDF_tdst_Modifier *m = nullptr;
        // The return value counts the bytes read for the whole list, 8 more than the payload
        // alone, so a list of 108 bytes reports 100 consumed.
        const uint32_t n = MDF_LoadList(&m, &c, 1, owner);
        EXPECT_FALSE(c.b_Failed);
        if (consumed) *consumed = n - 8;
        // The entry is loaded into a chain of its own, then hung on the owner's by walking the
        // links to the last null one. On an empty chain that link is the head itself and prev
        // stays null. Appending keeps the fields in the order the test added them.
        auto **head = reinterpret_cast<MDF_tdst_Modifier **>(&owner->pst_Extended->pst_Modifiers);
        MDF_tdst_Modifier **link = head, *prev = nullptr;
        while (*link) prev = *link, link = &(*link)->pst_Next;
        *link = m;
        m->pst_Prev = prev;
        return m;
    }
    MDF_tdst_Modifier *Add(const BladesSettings &s) { return Add(BladesPayload(s)); }
    static MDF_tdst_BladesData *Data(const MDF_tdst_Modifier *m) {
        return static_cast<MDF_tdst_BladesData *>(m->p_Data);
    }
    // The owner drawn: its fields laid out, built and recorded.
    void Draw(OBJ_tdst_GameObject *o = nullptr) {
        // MDF_UnapplyAll is the pass in which fields are built and recorded. Nothing reaches
        // DrawElement until MDF_Blades_DrawFrame runs, which lets tests look at the geometry and
        // the table in between.
        display->pst_Object = o ? o : owner;
        MDF_UnapplyAll(o ? o : owner);
    }
    // Collects the x and y of the blade bases as a set, which ignores their order and merges
    // blades sharing a place. A size below ul_NbBlades therefore means coinciding bases. The
    // floats are not rounded, so two sets are equal only when the positions match exactly.
    static std::set<std::pair<float, float>> Bases(const MDF_tdst_BladesData *d) {
        std::set<std::pair<float, float>> bases;
        for (uint32_t i = 0; i < d->ul_NbBlades; ++i)
            bases.emplace(d->dst_Blades[i].st_Base.x, d->dst_Blades[i].st_Base.y);
        return bases;
    }
};

TEST_F(Blades, theLayoutKindsPlaceTheirBlades) {
    using Points = std::set<std::pair<float, float>>;
    // Kind 0 spaces its grid at 1 / (n + 1), off the edges: b = 3 gives 0.25, 0.5 and 0.75. Kind 2
    // runs from edge to edge and keeps what lies within 0.5 of the centre, so a 3 x 3 grid loses
    // its four corners (distance 0.71) and keeps 5. Kind 5 takes kind 0's places in a checkerboard
    // starting with the first one: 5 of 9, or just u = 1/3 of a 2 x 1 grid. A zero count gives an
    // empty field, not an error.
    const struct Case {
        uint32_t kind, a, b;
        Points bases;
    } cases[] = {
        {0, 1, 1, {{0.5f, 0.5f}}},
        {0, 1, 3, {{0.5f, 0.25f}, {0.5f, 0.5f}, {0.5f, 0.75f}}},
        {2, 3, 3, {{0.5f, 0.0f}, {0.0f, 0.5f}, {0.5f, 0.5f}, {1.0f, 0.5f}, {0.5f, 1.0f}}},
        {5, 3, 3, {{0.25f, 0.25f}, {0.75f, 0.25f}, {0.5f, 0.5f}, {0.25f, 0.75f}, {0.75f, 0.75f}}},
        {5, 2, 1, {{1.0f / 3.0f, 0.5f}}},
        {0, 0, 4, {}},
    };
    for (const Case &c : cases) {
        BladesSettings s;
        s.kind = c.kind, s.a = c.a, s.b = c.b;
        MDF_tdst_Modifier *m = Add(s);
        Draw();
        const MDF_tdst_BladesData *d = Data(m);
        // The count is checked apart from the set of places, which would hide two blades on one
        // spot.
        ASSERT_EQ(d->ul_NbBlades, c.bases.size()) << "kind " << c.kind << " " << c.a << " x " << c.b;
        Points bases;
        for (uint32_t i = 0; i < d->ul_NbBlades; ++i) {
            const MDF_tdst_Blade &blade = d->dst_Blades[i];
            ExpectNear(blade.st_Direction, {0, 0, 1}); // tip coordinates follow the base's
            EXPECT_FLOAT_EQ(blade.f_Size, 1.0f);
            // Set comparison is exact, so both sides are rounded to five decimals; 1/3 becomes
            // 0.33333 whichever way it was computed.
            bases.emplace(std::round(blade.st_Base.x * 1e5f) / 1e5f, std::round(blade.st_Base.y * 1e5f) / 1e5f);
        }
        Points expected;
        for (auto [u, v] : c.bases) expected.emplace(std::round(u * 1e5f) / 1e5f, std::round(v * 1e5f) / 1e5f);
        EXPECT_EQ(bases, expected) << "kind " << c.kind;
        // The field is removed so that the next case's Draw meets its own field alone.
        MDF_Unlink(owner, m);
        MDF_Destroy(m);
        EndFrame();
    }
}

TEST_F(Blades, aScatterDependsOnItsSeedOnly) {
    BladesSettings s;
    // For the scatter a is the seed and b the number of blades, not the two sides of a grid.
    s.kind = 1, s.a = 7, s.b = 6;
    // Both fields are laid out in the same Draw, one after the other, so equal places also show
    // that no random state runs on from one field to the next.
    const MDF_tdst_BladesData *first = Data(Add(s)), *second = Data(Add(s));
    s.a = 8;
    const MDF_tdst_BladesData *other = Data(Add(s));
    Draw();
    ASSERT_EQ(first->ul_NbBlades, 6u);
    EXPECT_EQ(Bases(first), Bases(second));
    EXPECT_EQ(Bases(first).size(), 6u) << "six places";
    EXPECT_NE(Bases(first), Bases(other));
}

// The running coordinates carry the jitter from blade to blade; the disc
// never places more blades than its counting pass found.
TEST_F(Blades, jitterMovesTheBladesAndTheDiscKeepsItsCount) {
    BladesSettings s;
    s.kind = 2, s.a = 9, s.b = 9;
    s.params[MDF_Blades_BaseJitterAmp] = 0.4f, s.params[MDF_Blades_BaseJitterFreq] = 3.1f;
    s.params[MDF_Blades_LengthNoiseAmp] = 2.0f, s.params[MDF_Blades_LengthNoiseFreq] = 1.7f;
    const MDF_tdst_BladesData *jittered = Data(Add(s));
    // Zeroing the amplitudes is enough to switch the noise off; the frequencies stay set. This
    // field is the control for the jittered one.
    s.params[MDF_Blades_BaseJitterAmp] = 0.0f, s.params[MDF_Blades_LengthNoiseAmp] = 0.0f;
    const MDF_tdst_BladesData *plain = Data(Add(s));
    Draw();
    EXPECT_GT(plain->ul_NbBlades, 0u);
    EXPECT_LE(jittered->ul_NbBlades, plain->ul_NbBlades);
    EXPECT_NE(Bases(jittered), Bases(plain));
    // Without this flag the lower bound in the loop would also hold if the length noise did
    // nothing at all.
    bool longer = false;
    for (uint32_t i = 0; i < jittered->ul_NbBlades; ++i) {
        EXPECT_GE(jittered->dst_Blades[i].f_Size, 1.0f) << "without flag 0x40 the noise only adds";
        longer |= jittered->dst_Blades[i].f_Size > 1.0f;
    }
    EXPECT_TRUE(longer);
}

TEST_F(Blades, storedVersionsUpToThreeHalveTheColours) {
    for (uint32_t version = 0; version <= 7; ++version) {
        BladesSettings s;
        s.version = version;
        s.colours[0] = 0xFF8040FFu, s.colours[1] = 0x80FF2000u, s.colours[2] = 0x10203040u;
        const MDF_tdst_BladesData *d = Data(Add(s));
        for (int c = 0; c < 3; ++c) {
            // Version 0 stores nothing but its version: the defaults are halved.
            const uint32_t stored = version == 0 ? (c < 2 ? 0xFFFFFFFFu : 0u) : s.colours[c];
            // Halving is a blend halfway to 0 over the whole colour, alpha included, done once at
            // load for versions 0 to 3. From version 4 on the stored value is kept as it is.
            EXPECT_EQ(d->aul_Colours[c], version <= 3 ? Color_Lerp(stored, 0, 0.5f) : stored)
                << "version " << version << " colour " << c;
        }
        // The identifier is read from version 2 on; earlier payloads leave it 0.
        EXPECT_EQ(d->ul_Identifier, version >= 2 ? s.id : 0u);
    }
}

TEST_F(Blades, payloadsReadTheSameInBothByteOrders) {
    BladesSettings list;
    list.kind = 3, list.id = 12, list.flags = 0x0201, list.materialKey = 0;
    list.list = {{{1, 2, 3}, {0, 0, 2}}, {{-1, 0, 0.5f}, {0.5f, 0, 1}}};
    list.params[MDF_Blades_Width] = 0.25f;
    BladesSettings skinned;
    skinned.kind = 4, skinned.value = -3, skinned.referenceFlags = 2, skinned.bone = 9;
    skinned.entries = {{{1, 2, 3}, {0, 1, 2, 3}, {255, 0, 0, 0}}, {{4, 5, 6}, {7, 0, 0, 0}, {128, 127, 0, 0}}};
    // Same content in an older version, which has neither the bone (from version 6) nor kept
    // entries (from version 7).
    BladesSettings old = skinned;
    old.version = 5;
    for (datakit::ByteOrder order : {datakit::ByteOrder::Little, datakit::ByteOrder::Big}) {
        // The reader's swap switch is global, so it has to match the payload before Add and must
        // be off again when the test ends, or later loads would read swapped words.
        BIG_gb_SwapBytes = order == datakit::ByteOrder::Big;
        for (const BladesSettings *s : {&list, &skinned, &old}) {
            const datakit::PayloadWriter payload = BladesPayload(*s, order);
            uint32_t consumed = 0;
            MDF_tdst_Modifier *m = Add(payload, &consumed);
            // Holds for the old version too: its entries are stepped over byte for byte though
            // none are kept, otherwise whatever follows in the list would be read from the wrong
            // place.
            EXPECT_EQ(consumed, payload.Data().size()) << "kind " << s->kind << " version " << s->version;
            const MDF_tdst_BladesData *d = Data(m);
            EXPECT_EQ(d->ul_Kind, s->kind);
            EXPECT_EQ(d->ul_Identifier, s->id);
            EXPECT_EQ(d->ul_Flags, s->flags);
            EXPECT_EQ(d->pst_Material, nullptr) << "key 0 is none";
            if (s->kind == 3) {
                ASSERT_EQ(d->ul_NbBlades, 2u);
                // The second element is the one checked, which tests the step between elements as
                // well as the swapping of their floats.
                ExpectNear(d->dst_Blades[1].st_Base, {-1, 0, 0.5f});
                ExpectNear(d->dst_Blades[1].st_Direction, {0.5f, 0, 1});
                EXPECT_FLOAT_EQ(d->af_Params[MDF_Blades_Width], 0.25f);
            } else {
                EXPECT_EQ(d->l_A, -3) << "sign-extended";
                // l_B packs two values: the reference flags in the low half and, from version 6,
                // the bone in the high half. Here 2 | 9 << 16 = 589826; version 5 gives plain 2.
                EXPECT_EQ(d->l_B, int32_t(2 | (s->version >= 6 ? 9 << 16 : 0)));
                ASSERT_EQ(d->ul_NbEntries, s->version >= 7 ? 2u : 0u);
                if (s->version >= 7) {
                    ExpectNear(d->dst_Entries[1].st_Position, {4, 5, 6});
                    EXPECT_EQ(d->dst_Entries[1].auc_Bones[0], 7);
                    EXPECT_EQ(d->dst_Entries[1].auc_Weights[1], 127);
                }
            }
            MDF_DestroyChain(owner);
        }
    }
    BIG_gb_SwapBytes = false;
}

// The streamed layout leaves out the skipped words: the list's leading word,
// and kind 4's ignored float, skipped word and (before version 7) its entries' words.
TEST_F(Blades, speedModeLeavesOutTheSkippedFields) {
    // Each case compares the ordinary layout with the streamed one and expects a fixed number of
    // bytes between them. The list loses its leading word, 4 bytes. Kind 4 at version 5 loses the
    // float, the skipped word and one word for each of two entries: 4 + 4 + 2 x 4 = 16. Version 2
    // leaves out one byte more.
    BladesSettings list;
    list.kind = 3;
    list.list = {{{0, 0, 0}, {0, 0, 1}}};
    BladesSettings skinned;
    skinned.kind = 4, skinned.version = 5;
    skinned.entries.resize(2);
    BladesSettings early = skinned;
    early.version = 2;
    const struct Case {
        const BladesSettings *settings;
        size_t left;
    } cases[] = {{&list, 4}, {&skinned, 16}, {&early, 17}};
    for (const Case &c : cases)
        EXPECT_EQ(BladesPayload(*c.settings).Data().size(),
                  BladesPayload(*c.settings, datakit::ByteOrder::Little, true).Data().size() + c.left);
}

TEST_F(Blades, payloadsThatRunPastTheirBytesAreRefusedNamingTheType) {
    BladesSettings list;
    list.kind = 3;
    list.list = {{{0, 0, 0}, {0, 0, 1}}};
    BladesSettings skinned;
    skinned.kind = 4;
    skinned.entries = {{{0, 0, 0}, {0, 0, 0, 0}, {255, 0, 0, 0}}};
    BladesSettings old = skinned;
    old.version = 6;
    datakit::PayloadWriter shortOne;
    shortOne.Word(1).Word(0).Word(0).Word(1);
    // The last argument replaces the stored count while the payload still holds one element. A
    // count of 1000 simply runs past the end. The others aim at a size computed in 32 bits:
    // 0x0AAAAAAB x 24 is 2^32 + 8, which wraps to 8 and would seem to fit the 24 bytes present,
    // and 0x40000001 words of 4 bytes wrap to 4, exactly the one word an old entry takes. The size
    // check has to hold without that wrap.
    const std::vector<datakit::PayloadWriter> bad = {
        shortOne,
        BladesPayload(list, datakit::ByteOrder::Little, false, 1000),
        BladesPayload(list, datakit::ByteOrder::Big, false, 0x0AAAAAAB), // x 24 wraps in 32 bits
        BladesPayload(skinned, datakit::ByteOrder::Little, false, 0x7FFFFFFF),
        BladesPayload(old, datakit::ByteOrder::Little, false, 0x40000001),
    };
    for (const datakit::PayloadWriter &payload : bad) {
        // A fresh capture for each payload, so one refusal's message can't satisfy the check for
        // the next.
        LogCapture log;
        BIG_gb_SwapBytes = payload.Order() == datakit::ByteOrder::Big;
        EXPECT_TRUE(Refused(MDF_C_TypeBlades, payload));
        BIG_gb_SwapBytes = false;
        EXPECT_NE(log.Text().find("MDF_Blades"), std::string::npos) << log.Text();
    }
}

TEST_F(Blades, groundQuadsComePerBladeOrOnceForTheField) {
    // Three blades take 3 x 4 = 12 vertices. A ground quad for each adds 12 more and 3 x 2 = 6
    // triangles; one quad for the whole field adds 4 vertices and 2 triangles, making 16. Ground
    // quads go into a second element so that they can have a material index of their own.
    const struct Case {
        uint32_t flags;
        int32_t vertices, elements, groundTriangles;
    } cases[] = {
        {0, 12, 1, 0}, {MDF_C_Blades_Ground, 24, 2, 6}, {MDF_C_Blades_Ground | MDF_C_Blades_OneGround, 16, 2, 2}};
    for (const Case &c : cases) {
        BladesSettings s;
        s.kind = 0, s.a = 3, s.b = 1, s.flags = c.flags;
        s.colours[2] = 0xFF00FF00u;
        MDF_tdst_Modifier *m = Add(s);
        Draw();
        const Geometry *g = Data(m)->pst_Geometry;
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->l_NbPoints, c.vertices) << std::hex << c.flags;
        ASSERT_EQ(g->l_NbElements, c.elements);
        EXPECT_EQ(g->dst_Element[0].l_NbTriangles, 6);
        EXPECT_EQ(g->dst_Element[0].l_MaterialId, 0);
        // Blade 1's quad: vertices 4 to 7, two triangles with UVs (0, 1, 2) and (1, 2, 3).
        const GeometryTriangle &t = g->dst_Element[0].dst_Triangle[3];
        // Triangle 3 is blade 1's second one: corners 1, 2, 3 shifted by that blade's first
        // vertex, 4, while the UV indices restart for every blade.
        EXPECT_EQ(std::make_tuple(t.auw_Index[0], t.auw_Index[1], t.auw_Index[2]), std::make_tuple(5, 6, 7));
        EXPECT_EQ(std::make_tuple(t.auw_UV[0], t.auw_UV[1], t.auw_UV[2]), std::make_tuple(1, 2, 3));
        if (c.elements > 1) {
            EXPECT_EQ(g->dst_Element[1].l_NbTriangles, c.groundTriangles);
            EXPECT_EQ(g->dst_Element[1].l_MaterialId, 1);
            // Ground vertices follow those of the blades, so the first one is 3 x 4 = 12.
            EXPECT_EQ(g->dst_Element[1].dst_Triangle[0].auw_Index[0], 12);
            // The colour array has one entry ahead of vertex 0, hence the 1 + in front of each
            // vertex number.
            EXPECT_EQ(g->dul_Colors[1 + 12], 0xFF00FF00u) << "the ground colour";
            // The first ground quad lies along the base edges, width 0.1 each way.
            const MATH_tdst_Vector centre =
                (c.flags & MDF_C_Blades_OneGround) ? MATH_tdst_Vector{0, 0, 0} : MATH_tdst_Vector{0.25f, 0.5f, 0};
            // Per blade, the first quad is centred on blade 0's base at u = 1/4, v = 1/2 and runs
            // from (0.15, 0.4) to (0.35, 0.6). The single quad is centred on the base's first
            // point instead, from (-0.1, -0.1) to (0.1, 0.1).
            ExpectNear(g->dst_Point[12], {centre.x - 0.1f, centre.y - 0.1f, 0});
            ExpectNear(g->dst_Point[15], {centre.x + 0.1f, centre.y + 0.1f, 0});
        }
        MDF_Unlink(owner, m);
        MDF_Destroy(m);
        EndFrame();
    }
}

// A blade at (0.5, 0.5) seen from (0.5, -10, 0.5): its quad spans x, base
// colours at z = 0 and tip colours at z = 1.
TEST_F(Blades, aBladeFacesTheEyeAndShadesFromBaseToTip) {
    BladesSettings s;
    s.colours[0] = 0xFF102030u, s.colours[1] = 0xFFA0B0C0u;
    s.params[MDF_Blades_Shade] = 1.5f; // held to 1
    MDF_tdst_Modifier *m = Add(s);
    Draw();
    const Geometry *g = Data(m)->pst_Geometry;
    ASSERT_NE(g, nullptr);
    const float xs[4] = {g->dst_Point[0].x, g->dst_Point[1].x, g->dst_Point[2].x, g->dst_Point[3].x};
    // A width of 0.1 to each side makes 0.2 across. The absolute value leaves open which corner is
    // on the left.
    EXPECT_NEAR(std::fabs(xs[0] - xs[1]), 0.2f, 1e-5f);
    EXPECT_NEAR(std::fabs(xs[2] - xs[3]), 0.2f, 1e-5f);
    for (int i = 0; i < 4; ++i) {
        // The eye differs from the blade only along y at this height, so the width has to run
        // along x and y stays at the base's 0.5.
        EXPECT_NEAR(g->dst_Point[i].y, 0.5f, 1e-5f);
        EXPECT_NEAR(g->dst_Point[i].z, i < 2 ? 0.0f : 1.0f, 1e-5f);
        EXPECT_EQ(g->dul_Colors[1 + i], i < 2 ? 0xFF102030u : 0xFFA0B0C0u);
    }
    // Seen along its axis, a fading blade goes dark.
    Data(m)->ul_Flags |= MDF_C_Blades_FadeAlongAxis;
    // Puts the eye at (0.5, 0.5, 20), straight above the blade and looking down its length.
    current.T = {-0.5f, -0.5f, -20.0f};
    EndFrame();
    Draw();
    // The pointer taken before the flag changed is still good, because this flag is not among
    // those that rebuild the arrays; the colours are rewritten in place. Alpha goes to 0 with the
    // rest.
    EXPECT_EQ(g->dul_Colors[1], 0u);
}

TEST_F(Blades, oneDrawPerRecordedFieldAndNoneWithoutAMaterial) {
    Material *material = Material_Create(GRO_C_TypeMaterial);
    BladesSettings s;
    s.flags = MDF_C_Blades_Ground;
    s.colours[0] = 0xFF112233u;
    MDF_tdst_BladesData *first = Data(Add(s));
    Data(Add(s))->pst_Material = nullptr;
    MDF_tdst_BladesData *third = Data(Add(s));
    // The pointers are planted directly, past the loader, so the two uses they stand for are added
    // by hand; the fields give them back when they are destroyed.
    first->pst_Material = third->pst_Material = &material->st_Header;
    GRO_AddRef(material);
    GRO_AddRef(material);
    Draw();
    EXPECT_EQ(MDF_Blades_Recorded(), 3u) << "a field without material is still built and recorded";
    // Drops the calls logged so far, so that the SetMatrix count below covers this one frame.
    driver.Clear();
    MDF_Blades_DrawFrame();
    // Two fields with two elements each, blades and ground. The field without a material draws
    // nothing, though its matrix is still set.
    EXPECT_EQ(DrawCount(), 4) << "blade and ground elements of the two fields with a material";
    EXPECT_EQ(driver.Calls("SetMatrix").size(), 3u) << "each recorded field's matrix";
    EXPECT_EQ(MDF_Blades_Recorded(), 0u);
    EXPECT_EQ(display->pst_CurrentMatrix, &current) << "the display's own matrix back";
    EXPECT_EQ(work->aul_Colors[0], 0xFF112233u) << "the field's colours in the kit's colour array";
    EXPECT_EQ(display->pul_GeometryColors, nullptr) << "and the display's own arrays back";
    EXPECT_EQ(material->st_Header.l_UseCount, 2) << "each field's use, given back with it";
}

TEST_F(Blades, theWindClockRunsWhileFieldsDrawAndRestartsAfterAFrameWithout) {
    Add(BladesSettings{});
    for (int frame = 1; frame <= 3; ++frame) {
        Draw();
        MDF_Blades_DrawFrame();
        EXPECT_FLOAT_EQ(MDF_Blades_WindClock(), 0.5f * float(frame));
    }
    // No Draw came before this frame, so the table is empty, and that is what sends the clock back
    // to 0.
    MDF_Blades_DrawFrame();
    EXPECT_EQ(MDF_Blades_WindClock(), 0.0f);
    // 3599.9 + 0.5 = 3600.4, which wraps to 0.4. Floats near 3600 lie about 0.00024 apart, hence
    // the tolerance of 0.001.
    MDF_Blades_SetWindClock(3599.9f);
    Draw();
    MDF_Blades_DrawFrame();
    EXPECT_NEAR(MDF_Blades_WindClock(), 0.4f, 1e-3f) << "wraps at an hour";
}

TEST_F(Blades, theTableHoldsAHundredAndTwentyEightFieldsAFrame) {
    // One field more than the table holds, all on one owner, so a single Draw fills it and finds
    // no place for the last.
    for (uint32_t i = 0; i < MDF_C_Blades_FrameTable + 1; ++i) Add(BladesSettings{});
    LogCapture log;
    Draw();
    EXPECT_EQ(MDF_Blades_Recorded(), MDF_C_Blades_FrameTable);
    const std::string text = log.Text();
    EXPECT_NE(text.find("MDF_Blades: more than 128 fields"), std::string::npos) << text;
    // Drawn again without ending the frame: the table is still full, yet the message must not be
    // repeated.
    Draw();
    const std::string again = log.Text();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), std::count(again.begin(), again.end(), '\n'))
        << "logged once a frame";
}

TEST_F(Blades, nothingGrowsBelowTheLeastLengthOrBeyondTheKitsColourArray) {
    BladesSettings s;
    s.params[MDF_Blades_Length] = 0.0001f;
    MDF_tdst_BladesData *shortField = Data(Add(s));
    // The settings are reused from field to field, so the length goes back to normal before the
    // fields that test the vertex limit.
    s.params[MDF_Blades_Length] = 1.0f;
    // Exactly at the limit, which is inclusive: 3750 x 4 = 15000. Ground quads double that for the
    // next field, which is refused.
    s.a = 50, s.b = 75; // 3750 blades: 15000 vertices
    MDF_tdst_BladesData *largest = Data(Add(s));
    s.flags = MDF_C_Blades_Ground; // 30000 vertices
    MDF_tdst_BladesData *tooLarge = Data(Add(s));
    // The product is 2^32 + 65536, so a 32-bit count would come out as 65536 blades.
    s.flags = 0, s.a = 0x10001, s.b = 0x10000; // past 32 bits
    MDF_tdst_BladesData *huge = Data(Add(s));
    LogCapture log;
    Draw();
    EXPECT_EQ(shortField->pst_Geometry, nullptr);
    ASSERT_NE(largest->pst_Geometry, nullptr);
    EXPECT_EQ(largest->pst_Geometry->l_NbPoints, 15000);
    EXPECT_EQ(tooLarge->pst_Geometry, nullptr);
    EXPECT_EQ(huge->pst_Geometry, nullptr);
    EXPECT_EQ(MDF_Blades_Recorded(), 1u);
    const std::string text = log.Text();
    EXPECT_NE(text.find("MDF_Blades: a field of 3750 blades needs more than 15000 vertices"), std::string::npos) << text;
    // A refused field is met again in the next frame, and its refusal has to be remembered or the
    // log would gain a line per frame.
    EndFrame();
    Draw();
    EXPECT_EQ(log.Text(), text) << "logged once";
}

// Disc grids past 16 bits a side are refused at once, and a large disc stops
// counting as soon as it cannot be drawn; a stored list too large is never built.
TEST_F(Blades, largeDiscsAndListsAreRefusedWithoutWalkingThem) {
    BladesSettings s;
    // One side alone is past 16 bits, though the product, 210000, is small enough to be named in
    // the message.
    s.kind = 2, s.a = 70000, s.b = 3;
    MDF_tdst_BladesData *wide = Data(Add(s));
    // 65536 x 65536 is 2^32, which is 0 in 32 bits: a wrapped product would pass for an empty
    // field.
    s.a = 65536, s.b = 65536;
    MDF_tdst_BladesData *large = Data(Add(s));
    BladesSettings list;
    list.kind = 3;
    // One blade past the limit: 3751 x 4 = 15004 vertices.
    list.list.resize(3751, {{0, 0, 0}, {0, 0, 1}});
    MDF_tdst_BladesData *stored = Data(Add(list));
    LogCapture log;
    Draw();
    for (const MDF_tdst_BladesData *d : {wide, large, stored}) EXPECT_EQ(d->pst_Geometry, nullptr);
    EXPECT_EQ(MDF_Blades_Recorded(), 0u);
    const std::string text = log.Text();
    EXPECT_NE(text.find("a field of 210000 blades"), std::string::npos) << text;
    EXPECT_NE(text.find("a field of 3751 blades"), std::string::npos) << text;
    EndFrame();
    Draw();
    EXPECT_EQ(log.Text(), text) << "logged once a build";
}

// Counts, kind or ground bits changed after the first build rebuild the
// arrays; anything else keeps them.
TEST_F(Blades, aChangedCountRebuildsTheArrays) {
    // The default settings give one blade of kind 0. The changes below are made on the live data,
    // as there is no call to announce them; the next Draw has to notice them itself.
    MDF_tdst_BladesData *d = Data(Add(BladesSettings{}));
    Draw();
    const Geometry *first = d->pst_Geometry;
    EndFrame();
    Draw();
    EXPECT_EQ(d->pst_Geometry, first) << "reused";
    d->l_A = 4, d->l_B = 3;
    EndFrame();
    Draw();
    EXPECT_EQ(d->ul_NbBlades, 12u);
    EXPECT_EQ(d->pst_Geometry->l_NbPoints, 48);
    d->ul_Flags |= MDF_C_Blades_Ground;
    EndFrame();
    Draw();
    EXPECT_EQ(d->pst_Geometry->l_NbPoints, 96);
    // The checkerboard keeps half of the 4 x 3 grid, 6 of 12 blades.
    d->ul_Kind = 5;
    EndFrame();
    Draw();
    EXPECT_EQ(d->ul_NbBlades, 6u);
}

TEST_F(Blades, copiesOwnTheirArraysAndTheirMaterialUse) {
    Material *material = Material_Create(GRO_C_TypeMaterial);
    BladesSettings s;
    s.kind = 3, s.id = 5;
    s.list = {{{0.5f, 0.5f, 0}, {0, 0, 1}}, {{0.2f, 0.2f, 0}, {0, 0, 2}}};
    MDF_tdst_Modifier *source = Add(s);
    // Set without adding a use; OBJ_RetainSharedRecords below takes it, which brings the count
    // from 0 to 1.
    Data(source)->pst_Material = &material->st_Header;
    OBJ_RetainSharedRecords(owner); // as the world registers the object
    EXPECT_EQ(material->st_Header.l_UseCount, 1);
    // Builds the source's geometry before the copy is made, so that the copy's null geometry shows
    // it was not carried over.
    Draw();
    OBJ_tdst_GameObject *other = Make(mdftest::kOwnerIdentity | OBJ_C_IdentityFlag_Visu, {0, 0, 0});
    OBJ_pst_GetVisual(other)->pst_GraphicObject = &geometry.st_Header;
    MDF_Duplicate(other, MDF_GetChain(owner));
    MDF_tdst_BladesData *copy = Data(MDF_GetChain(other));
    EXPECT_EQ(material->st_Header.l_UseCount, 2);
    EXPECT_NE(copy->dst_Blades, Data(source)->dst_Blades);
    EXPECT_EQ(copy->pst_Geometry, nullptr) << "built at its first draw";
    // The last argument is the identifier, copied along with the field: 5 finds the copy and 6
    // finds nothing.
    EXPECT_EQ(MDF_FindModifier(other, MDF_C_TypeBlades, 0, 5)->p_Data, copy);
    EXPECT_EQ(MDF_FindModifier(other, MDF_C_TypeBlades, 0, 6), nullptr);
    // The source goes first, so the copy's later draw would fail if it still leaned on the
    // source's arrays or on its material use.
    MDF_DestroyChain(owner);
    EXPECT_EQ(material->st_Header.l_UseCount, 1);
    Draw(other);
    ASSERT_NE(copy->pst_Geometry, nullptr);
    ExpectNear(copy->dst_Blades[1].st_Base, {0.2f, 0.2f, 0});
    // The fixture's destructor detaches the geometry from its own owner only, so this second
    // object is cleaned up here: frame ended, geometry detached, chain destroyed.
    EndFrame();
    OBJ_pst_GetVisual(other)->pst_GraphicObject = nullptr;
    MDF_DestroyChain(other);
}

} // namespace

namespace {

// Kind 4 on a skin whose bones 0 and 1 have no skeleton (identity matrices):
// each entry's blade grows at its weighted position, pointing away from the
// reference object; a bone the skin does not move adds nothing.
TEST_F(Blades, skinnedBladesPointAwayFromTheReference) {
    uint32_t weight = 0;
    GEO_tdst_Bone bone0{0, MATH_IdentityMatrix, 1, &weight}, bone1{1, MATH_IdentityMatrix, 1, &weight};
    GEO_tdst_Bone *bones[2] = {&bone0, &bone1};
    GEO_tdst_Skin skin{0, 2, bones};
    // The skin and its bones are locals of this test, so the fixture's geometry must not keep
    // pointing at them once the test returns.
    geometry.pst_Skin = &skin;
    OBJ_tdst_GameObject *reference = Make(mdftest::kOwnerIdentity, {0, 0, -1});
    owner->pst_Matrices->T = {0, 0, 0};
    BladesSettings s;
    s.kind = 4, s.referenceFlags = MDF_C_Blades_RefObject, s.flags = MDF_C_Blades_Ground;
    s.params[MDF_Blades_Length] = 2.0f;
    // Weights are bytes out of 255. In the second entry 51 and 204 are 0.2 and 0.8, which with
    // identity bones give back (0, 2, 0). In the third, bone 7 is absent and bone 1 contributes
    // 0.2 x (0, 0, 5) = (0, 0, 1); the remaining weight is not scaled up to 1.
    s.entries = {{{1, 0, 0}, {0, 0, 0, 0}, {255, 0, 0, 0}},
                 {{0, 2, 0}, {0, 1, 0, 0}, {51, 204, 0, 0}},
                 {{0, 0, 5}, {7, 1, 0, 0}, {255, 51, 0, 0}}};
    MDF_tdst_BladesData *d = Data(Add(s));
    d->pst_Reference = reference; // as the key's reference resolves it
    Draw();
    EXPECT_EQ(d->ul_Flags & MDF_C_Blades_Ground, 0u) << "never ground quads for kind 4";
    ASSERT_EQ(d->ul_NbBlades, 3u);
    ExpectNear(d->dst_Blades[0].st_Base, {1, 0, 0});
    // From the reference at (0, 0, -1) to the base at (1, 0, 0) is (1, 0, 1), normalised to 0.7071
    // on x and z.
    ExpectNear(d->dst_Blades[0].st_Direction, {0.70710678f, 0, 0.70710678f});
    ExpectNear(d->dst_Blades[1].st_Base, {0, 2, 0});
    ExpectNear(d->dst_Blades[2].st_Base, {0, 0, 1}); // bone 7 is not in the skin
    ExpectNear(d->dst_Blades[2].st_Direction, {0, 0, 1});
    EXPECT_FLOAT_EQ(d->dst_Blades[2].f_Size, 2.0f);
    ASSERT_NE(d->pst_Geometry, nullptr);
    EXPECT_EQ(d->pst_Geometry->l_NbPoints, 12);

    // Only the header's type changes, with the skin still attached, so it is the type alone that
    // stops the blades. The next step restores the type and removes the skin to test the other
    // condition.
    GraphicObject_Init(&geometry.st_Header, GRO_C_TypeFaceSet);
    EndFrame();
    Draw();
    EXPECT_EQ(d->ul_NbBlades, 0u) << "a face set grows none";
    GraphicObject_Init(&geometry.st_Header, GRO_C_TypeGeometry);
    geometry.pst_Skin = nullptr;
    EndFrame();
    Draw();
    EXPECT_EQ(d->ul_NbBlades, 0u) << "nor does a geometry without skin";
}

} // namespace

namespace {

// A field marks its own material's textures, or without one its owner's.
TEST_F(Blades, texturesInUseAreTheFieldsMaterialsOrElseTheOwners) {
    // Two textures with different indices, 2 and 3, so the used table shows which material was
    // consulted.
    MaterialLayer own{}, owners{};
    own.w_Texture = 2, owners.w_Texture = 3;
    Material field{}, visual{};
    GraphicObject_Init(&field.st_Header, GRO_C_TypeMaterial);
    GraphicObject_Init(&visual.st_Header, GRO_C_TypeMaterial);
    field.pst_FirstLayer = &own, visual.pst_FirstLayer = &owners;
    OBJ_pst_GetVisual(owner)->pst_Material = &visual.st_Header;
    MDF_tdst_Modifier *m = Add(BladesSettings{});
    // The null pass comes last, so the field no longer points at a local material when the fixture
    // destroys it.
    for (GraphicObject *material : {&field.st_Header, static_cast<GraphicObject *>(nullptr)}) {
        Data(m)->pst_Material = material;
        uint8_t used[4] = {};
        MDF_MarkUsedTexturesAll(m, used);
        EXPECT_EQ(used[2], material ? 1 : 0);
        EXPECT_EQ(used[3], material ? 0 : 1);
    }
    // The visual's material is a local too and is detached before it goes out of scope.
    OBJ_pst_GetVisual(owner)->pst_Material = nullptr;
}

} // namespace

// The vertex deformers (types 0, 1 and 12): their stored forms, the link onto
// another object's vertices, the wave's modes, range and phase, the mirror and
// its normals, and two deformers on one draw.
#include <cmath>
#include <memory>

#include "engine/OBJects/OBJidentity.h"
#include "engine/frame_time.h"
#include "engine/modifiers/MDFdeformers.h"
#include "sdk/BIGfiles/BIGio.h"
#include "tests/engine/modifiers/mdf_fixture.h"
#include "sdk/MATHs/MATHscalar.h"
#include "tools/datakit/deformer_writer.h"

namespace {

using mdftest::ExpectNear;

// Runs the vertex deformers as a draw would and compares the vertices that would be drawn with the
// geometry's own. Add loads a modifier from payload bytes and hangs it at the end of the owner's
// chain; Begin, Apply and Unapply then stand for the start of the draw, the pass before it and the
// pass after it. The passes go through the chain from head to tail, so a later deformer works on
// what an earlier one produced. The display holds the state they share: the vertex pointer, the
// flag that says the vertices have been moved, and the work buffer.
struct Deformers : mdftest::ModifierTest {
    std::unique_ptr<DisplayWorkBuffer> work{new DisplayWorkBuffer{}};
    MATH_tdst_Vector points[4] = {{0.5f, 0, 0}, {1, 2, 3}, {-1, 0.5f, 2}, {0, 0, 1}};
    MATH_tdst_Vector normals[4] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.6f, 0.8f, 0}};
    Geometry geometry{};
    OBJ_tdst_GameObject *owner = nullptr;

    Deformers() {
        display->pst_WorkBuffer = work.get();
        GraphicObject_Init(&geometry.st_Header, GRO_C_TypeGeometry);
        geometry.l_NbPoints = 4;
        geometry.dst_Point = points;
        geometry.dst_Normal = normals;
        owner = Make(mdftest::kOwnerIdentity, {0, 0, 0});
        // With no time passing the wave's phase stands still, so a test sees movement of the phase
        // only if it sets a delta itself.
        TIM_gf_FrameDelta = 0.0f;
    }
    ~Deformers() override {
        // The buffer belongs to this fixture and is freed with it, so the display has to drop it
        // first.
        display->pst_WorkBuffer = nullptr;
        TIM_gf_FrameDelta = 0.0f;
    }
    // A modifier of the type read from its payload, put at the tail of the owner's chain.
    MDF_tdst_Modifier *Add(uint32_t type, const datakit::PayloadWriter &p) {
        LOA_tdst_Cursor c = LOA_Cursor(p.Data().data(), uint32_t(p.Data().size()));
        MDF_tdst_Modifier *m = MDF_Create(owner, type, nullptr);
        // The load returns the number of bytes it read, which must be the whole payload: a field
        // too many or too few shows up here before any value is compared.
        EXPECT_EQ(m->pst_Type->pfn_Load(m, &c), p.Data().size());
        EXPECT_FALSE(c.b_Failed);
        // The object keeps its chain under another pointer type, so its field is viewed as a
        // modifier slot. The loop below moves from slot to slot until it finds an empty one, which
        // also covers an empty chain.
        auto **at = reinterpret_cast<MDF_tdst_Modifier **>(&owner->pst_Extended->pst_Modifiers);
        MDF_tdst_Modifier *prev = nullptr;
        while (*at) prev = *at, at = &(*at)->pst_Next;
        m->pst_Prev = prev;
        *at = m;
        return m;
    }
    template <class T> static T *Data(MDF_tdst_Modifier *m) { return static_cast<T *>(m->p_Data); }
    // The draw's start as the geometry render makes it, then the passes over the chain.
    void Begin() {
        // With the flag clear and the pointer on the geometry's own points, the first deformer
        // finds an untouched draw. Calling Apply again without this would deform vertices that are
        // already deformed.
        display->ul_DrawFlags &= ~GFX_C_DrawFlag_VerticesMoved;
        display->pst_Vertices = points;
        display->pst_Object = nullptr;
    }
    void Apply() {
        for (MDF_tdst_Modifier *m = MDF_GetChain(owner); m; m = m->pst_Next) m->pst_Type->pfn_Apply(m, &geometry);
    }
    void Unapply() {
        // Not all types have something to undo, so the pointer is tested before the call.
        for (MDF_tdst_Modifier *m = MDF_GetChain(owner); m; m = m->pst_Next)
            if (m->pst_Type->pfn_Unapply) m->pst_Type->pfn_Unapply(m, &geometry);
    }
    // Reads through the display, so it yields the work buffer once a deformer has written there
    // and the geometry's own points before that.
    const MATH_tdst_Vector &Drawn(int i) const { return display->pst_Vertices[i]; }
};

TEST_F(Deformers, StoredFormsReadTheirSizesAndDefaults) {
    struct Case {
        uint32_t type;
        datakit::PayloadWriter payload;
        size_t bytes;
    } const cases[] = {
        {MDF_C_TypeVertexLink, datakit::VertexLinkPayload({0xFFFFFFFFu, {{1, 2}, {3, 4}}}), 28},
        {MDF_C_TypeVertexWave, datakit::VertexWavePayload({}), 28},
        {MDF_C_TypeMirror, datakit::MirrorPayload({}), 12},
        {MDF_C_TypeVertexLink, datakit::VertexLinkPayload({0xFFFFFFFFu, {{1, 2}}}, datakit::ByteOrder::Little, true), 16},
        {MDF_C_TypeMirror, datakit::MirrorPayload({}, datakit::ByteOrder::Little, true), 8},
    };
    // A link payload is 12 bytes and 8 for each link, so two links take 28. The speed layout drops
    // the leading word: one link takes 16 instead of 20, and a mirror 8 instead of 12.
    for (const Case &c : cases) EXPECT_EQ(c.payload.Data().size(), c.bytes) << c.type;
    // Added in the order link, wave, mirror, which is the order in which the chain is walked
    // below.
    for (int i = 0; i < 3; ++i) Add(cases[i].type, cases[i].payload);
    MDF_tdst_Modifier *m = MDF_GetChain(owner);
    const auto *link = Data<MDF_tdst_VertexLinkData>(m);
    EXPECT_EQ(link->l_NbLinks, 2);
    EXPECT_EQ(link->dst_Links[1].ul_SourceVertex, 4u);
    EXPECT_EQ(link->pst_Source, nullptr) << "key -1: no source";
    const auto *wave = Data<MDF_tdst_VertexWaveData>(m->pst_Next);
    EXPECT_EQ(wave->f_Speed, 0.1f);
    EXPECT_EQ(wave->l_ElementId, -1);
    EXPECT_EQ(Data<MDF_tdst_MirrorData>(m->pst_Next->pst_Next)->ul_Flags, 1u);
    // Created without data to copy and never put in the chain, so it has to be destroyed directly.
    MDF_tdst_Modifier *fresh = MDF_Create(owner, MDF_C_TypeMirror, nullptr);
    EXPECT_EQ(Data<MDF_tdst_MirrorData>(fresh)->ul_Flags, 1u) << "created with the defaults";
    EXPECT_EQ(Data<MDF_tdst_MirrorData>(fresh)->f_Plane, 0.0f);
    MDF_Destroy(fresh);

    datakit::VertexWaveSettings small;
    // The identifier 7 is set but the shorter record has no room for it, so the load must supply
    // -1.
    small.size = 24, small.elementId = 7;
    BIG_gb_SwapBytes = true;
    MDF_tdst_Modifier *w = Add(MDF_C_TypeVertexWave, datakit::VertexWavePayload(small, datakit::ByteOrder::Big));
    BIG_gb_SwapBytes = false;
    EXPECT_EQ(Data<MDF_tdst_VertexWaveData>(w)->l_ElementId, -1) << "a 24-byte record has no element";
}

TEST_F(Deformers, DamagedLinkPayloadsAreRefused) {
    std::vector<uint8_t> bytes = datakit::VertexLinkPayload({0xFFFFFFFFu, {{1, 2}}}).Data();
    // Byte 11 is the high byte of the count, so one link becomes 0x20000001. At 8 bytes a link
    // that is 0x100000008, which cut to 32 bits is 8, exactly what the payload holds; a check on a
    // 32-bit product would let it pass.
    bytes[8 + 3] = 0x20; // a link count of about half a billion
    datakit::PayloadWriter huge;
    huge.Bytes(bytes);
    EXPECT_TRUE(Refused(MDF_C_TypeVertexLink, huge));
    std::vector<uint8_t> cut = datakit::VertexWavePayload({}).Data();
    // The smallest wave record in these tests has 24 bytes, so 20 end inside the required fields.
    cut.resize(20);
    datakit::PayloadWriter shortWave;
    shortWave.Bytes(cut);
    EXPECT_TRUE(Refused(MDF_C_TypeVertexWave, shortWave));
}

TEST_F(Deformers, TheMirrorReflectsAboutItsPlaneAndTurnsTheNormalsForTheDraw) {
    struct Case {
        uint32_t flags;
        float plane;
        MATH_tdst_Vector first;
        MATH_tdst_Vector normal;
    } const cases[] = {
        {1, 0.0f, {-0.5f, 0, 0}, {-1, 0, 0}},
        {1, 2.0f, {3.5f, 0, 0}, {-1, 0, 0}},
        {2, 1.0f, {0.5f, 2, 0}, {1, 0, 0}},
        {4, 0.0f, {0.5f, 0, 0}, {1, 0, 0}},
    };
    // A coordinate c becomes 2 * plane - c: with the plane at 2, x goes from 0.5 to 3.5, and with
    // the plane at 1, y goes from 0 to 2. The flag picks the axis: 1 for x, 2 for y, 4 for z.
    for (const Case &c : cases) {
        MDF_tdst_Modifier *m = Add(MDF_C_TypeMirror, datakit::MirrorPayload({c.flags, c.plane}));
        Begin();
        Apply();
        ExpectNear(Drawn(0), c.first);
        // The normals, unlike the vertices, are changed in place in the geometry's array, so the
        // pass after the draw has to turn them back.
        ExpectNear(normals[0], c.normal);
        ExpectNear(points[0], {0.5f, 0, 0}); // the geometry's own vertices stay
        Unapply();
        ExpectNear(normals[0], {1, 0, 0});
        ExpectNear(normals[3], {0.6f, 0.8f, 0});
        // Taken out of the chain before it is destroyed, so that the next case runs with its own
        // mirror alone.
        MDF_Unlink(owner, m);
        MDF_Destroy(m);
    }
    // A geometry may have no normals, and both passes then have to do without them.
    geometry.dst_Normal = nullptr;
    Add(MDF_C_TypeMirror, datakit::MirrorPayload({1, 0.0f}));
    Begin();
    Apply();
    // without normals the coordinates still mirror
    ExpectNear(Drawn(1), {-1, 2, 3});
    Unapply();
}

TEST_F(Deformers, AMirrorAfterAWaveMirrorsTheWavedVertices) {
    datakit::VertexWaveSettings s;
    // With frequency and phase at zero each vertex has the angle 0, so sine adds 0 to y and cosine
    // adds 1 to z.
    s.flags = MDF_C_Wave_X, s.amplitude = 1.0f, s.frequency = 0.0f, s.phase = 0.0f;
    Add(MDF_C_TypeVertexWave, datakit::VertexWavePayload(s)); // orbit about X: y += 0, z += 1
    Add(MDF_C_TypeMirror, datakit::MirrorPayload({4, 0.0f}));
    Begin();
    Apply();
    // The wave takes z from 3 to 4 and the mirror makes it -4. In the other order it would be -3 +
    // 1 = -2.
    ExpectNear(Drawn(1), {1, 2, -4});
    ExpectNear(points[1], {1, 2, 3});
}

TEST_F(Deformers, ThePhaseAdvancesWithTheFrameAndWrapsOnce) {
    datakit::VertexWaveSettings s;
    s.flags = MDF_C_Wave_X, s.phase = 6.2f, s.speed = 0.1f;
    MDF_tdst_Modifier *m = Add(MDF_C_TypeVertexWave, datakit::VertexWavePayload(s));
    TIM_gf_FrameDelta = 0.05f;
    Begin();
    Apply();
    // The phase moves by speed * delta * 30, here 0.1 * 0.05 * 30 = 0.15. That gives 6.35, and one
    // full turn less leaves 0.0668.
    EXPECT_NEAR(Data<MDF_tdst_VertexWaveData>(m)->f_Phase, 0.0668f, 1e-4f);
    Data<MDF_tdst_VertexWaveData>(m)->f_Speed = -1.0f;
    Data<MDF_tdst_VertexWaveData>(m)->f_Phase = 0.5f;
    // The speed is now negative, so the phase falls by 1.5 to -1 and gains one turn, ending near
    // 5.283. Only the phase is read, so no new Begin is needed.
    Apply();
    EXPECT_NEAR(Data<MDF_tdst_VertexWaveData>(m)->f_Phase, 0.5f - 1.5f + 6.2831855f, 1e-4f);
}

TEST_F(Deformers, TheWaveModesMoveTheirCoordinates) {
    // The expected values use the engine's own fast sine and cosine, so their approximation error
    // cancels out. For the X wave the angle is 0.5 * 1 + 0.3 = 0.8, which adds about 1.43 to y and
    // 1.39 to z. With sway, X and Y move their own coordinate by two sines of the other two, while
    // Z multiplies its sines by the sine of the phase.
    const float k = 0.5f, p = 0.3f, w = 2.0f;
    const MATH_tdst_Vector v = points[1];
    struct Case {
        uint32_t flags;
        MATH_tdst_Vector moved;
    } const cases[] = {
        {MDF_C_Wave_X, {v.x, v.y + w * Math_FastSin(k * v.x + p), v.z + w * Math_FastCos(k * v.x + p)}},
        {MDF_C_Wave_Y, {v.x + w * Math_FastSin(k * v.y + p), v.y, v.z + w * Math_FastCos(k * v.y + p)}},
        {MDF_C_Wave_Z, {v.x + w * Math_FastSin(k * v.z + p), v.y + w * Math_FastCos(k * v.z + p), v.z}},
        {MDF_C_Wave_X | MDF_C_Wave_Sway,
         {v.x + w * Math_FastSin(k * v.y + p) + w * Math_FastSin(k * v.z + p), v.y, v.z}},
        {MDF_C_Wave_Y | MDF_C_Wave_Sway,
         {v.x, v.y + w * Math_FastSin(k * v.x + p) + w * Math_FastSin(k * v.z + p), v.z}},
        {MDF_C_Wave_Z | MDF_C_Wave_Sway,
         {v.x, v.y, v.z + (Math_FastSin(k * v.x) + Math_FastSin(k * v.y)) * 2.0f * w * Math_FastSin(p)}},
        {0, v},
    };
    for (const Case &c : cases) {
        datakit::VertexWaveSettings s;
        // The zero speed holds the phase at 0.3 whatever the frame delta is.
        s.flags = c.flags, s.phase = p, s.amplitude = w, s.frequency = k, s.speed = 0.0f;
        MDF_tdst_Modifier *m = Add(MDF_C_TypeVertexWave, datakit::VertexWavePayload(s));
        Begin();
        Apply();
        SCOPED_TRACE(testing::Message() << "flags " << c.flags);
        ExpectNear(Drawn(1), c.moved);
        MDF_Unlink(owner, m);
        MDF_Destroy(m);
    }
}

TEST_F(Deformers, TheStandingWaveRestsAtSinZeroAndPeaksAtSinOne) {
    datakit::VertexWaveSettings s;
    s.flags = MDF_C_Wave_Z | MDF_C_Wave_Sway, s.amplitude = 1.0f, s.frequency = 3.14159265f, s.speed = 0.0f;
    MDF_tdst_Modifier *m = Add(MDF_C_TypeVertexWave, datakit::VertexWavePayload(s));
    // Half a unit times a frequency of pi gives a quarter turn, the peak of the sine. Both sines
    // are then 1, and only the phase decides the height.
    points[1] = {0.5f, 0.5f, 0}; // sin(k x) = sin(k y) = 1
    Begin();
    Apply();
    EXPECT_NEAR(Drawn(1).z, 0.0f, 1e-3f) << "phase 0";
    Data<MDF_tdst_VertexWaveData>(m)->f_Phase = 3.14159265f / 2.0f;
    Begin();
    Apply();
    // At a phase of a quarter turn the height is (1 + 1) * 2 * 1 * 1 = 4.
    EXPECT_NEAR(Drawn(1).z, 4.0f, 1e-2f) << "twice the amplitude per sine";
}

TEST_F(Deformers, TheWaveMovesOneElementsVerticesOrAllForAnUnknownId) {
    // Vertices 1 and 2 are used by both triangles, and vertex 0 by neither.
    GeometryTriangle first{{1, 2, 1}, {0, 0, 0}, 0}, second{{3, 1, 2}, {0, 0, 0}, 0};
    GeometryElement elements[2] = {{1, 5, &first, nullptr, nullptr}, {1, 8, &second, nullptr, nullptr}};
    geometry.l_NbElements = 2;
    geometry.dst_Element = elements;
    struct Case {
        int32_t id;
        bool moved[4];
    } const cases[] = {{5, {false, true, true, false}}, {8, {false, false, false, true}}, {9, {true, true, true, true}}};
    // A shared vertex counts for the first element that uses it, so id 8 moves vertex 3 alone
    // although its triangle also names 1 and 2. Id 9 matches no element, and then all vertices
    // move, vertex 0 included.
    for (const Case &c : cases) {
        datakit::VertexWaveSettings s;
        s.flags = MDF_C_Wave_X, s.frequency = 0.0f, s.speed = 0.0f, s.elementId = c.id;
        MDF_tdst_Modifier *m = Add(MDF_C_TypeVertexWave, datakit::VertexWavePayload(s));
        Begin();
        Apply();
        for (int i = 0; i < 4; ++i) EXPECT_EQ(Drawn(i).z != points[i].z, c.moved[i]) << "id " << c.id << " vertex " << i;
        MDF_Unlink(owner, m);
        MDF_Destroy(m);
    }
    // The elements are locals, so the geometry lets go of them before the test ends.
    geometry.dst_Element = nullptr;
    geometry.l_NbElements = 0;
}

TEST_F(Deformers, ColourWeightingScalesByTheTopByte) {
    // The first entry is the number of colours; those of the vertices follow, so vertex 0 has 0x80
    // in its top byte and vertex 1 has 0x40.
    uint32_t colours[5] = {4, 0x80000000u, 0x40000000u, 0, 0xFF000000u};
    // The colours are put on a copy that hangs on the owner's visual, while Apply passes the
    // geometry without colours. The weights can therefore come only from the visual.
    Geometry own = geometry;
    own.dul_Colors = colours;
    OBJ_ChangeIdentityFlags(owner, owner->ul_IdentityFlags | OBJ_C_IdentityFlag_Visu, owner->ul_IdentityFlags);
    OBJ_pst_GetVisual(owner)->pst_GraphicObject = &own.st_Header;
    for (bool inverted : {false, true}) {
        datakit::VertexWaveSettings s;
        s.flags = MDF_C_Wave_X | MDF_C_Wave_ColourWeight | (inverted ? MDF_C_Wave_InvertWeight : 0);
        s.frequency = 0.0f, s.speed = 0.0f, s.amplitude = 2.0f;
        MDF_tdst_Modifier *m = Add(MDF_C_TypeVertexWave, datakit::VertexWavePayload(s));
        Begin();
        Apply();
        EXPECT_NEAR(Drawn(0).z - points[0].z, inverted ? 1.0f : 1.0f, 1e-5f) << "0x80: half";
        // The weight is the top byte over 256: 0x40 gives 0.25, and an amplitude of 2 makes that
        // 0.5. Inverted, the weight is 0.75 and the movement 1.5. A byte of 0x80 gives half either
        // way.
        EXPECT_NEAR(Drawn(1).z - points[1].z, inverted ? 1.5f : 0.5f, 1e-5f);
        MDF_Unlink(owner, m);
        MDF_Destroy(m);
    }
    OBJ_pst_GetVisual(owner)->pst_GraphicObject = nullptr;
}

TEST_F(Deformers, ALinkJoinsVerticesToTheSourcesAndRestoresTheGeometry) {
    MATH_tdst_Vector sourcePoints[2] = {{1, 1, 1}, {2, 0, 0}};
    Geometry sourceGeometry{};
    GraphicObject_Init(&sourceGeometry.st_Header, GRO_C_TypeGeometry);
    sourceGeometry.l_NbPoints = 2;
    sourceGeometry.dst_Point = sourcePoints;
    OBJ_tdst_GameObject *source = Make(mdftest::kOwnerIdentity | OBJ_C_IdentityFlag_Visu, {10, 0, 0});
    OBJ_pst_GetVisual(source)->pst_GraphicObject = &sourceGeometry.st_Header;
    owner->pst_Matrices->T = {4, 0, 0};
    // Each pair names a vertex of the owner, then one of the source. The owner has 4 vertices and
    // the source 2, so 9 and 7 are out of range and just the first pair takes effect.
    MDF_tdst_Modifier *m = Add(MDF_C_TypeVertexLink, datakit::VertexLinkPayload({0xFFFFFFFFu, {{2, 1}, {9, 0}, {0, 7}}}));
    // The payload's key names no source, so the test sets it by hand.
    Data<MDF_tdst_VertexLinkData>(m)->pst_Source = source;

    Begin(); // no deformer before it: the link edits the geometry's own vertices
    Apply();
    // the source's (12, 0, 0) in the owner's frame
    ExpectNear(points[2], {8, 0, 0});
    // links past either geometry are skipped
    ExpectNear(points[0], {0.5f, 0, 0});
    Unapply();
    // Compared for equality, since the old coordinates have to come back as they were and not be
    // worked out again from the joined position.
    EXPECT_EQ(points[2].x, -1.0f);
    EXPECT_EQ(points[2].y, 0.5f);
    EXPECT_EQ(points[2].z, 2.0f) << "restored exactly";

    Add(MDF_C_TypeMirror, datakit::MirrorPayload({4, 0.0f}));
    // Moves the link behind the mirror, leaving the mirror as the head of the chain. The link's
    // own pointers are cleared by hand before it is hung on again.
    MDF_Unlink(owner, m);
    m->pst_Prev = nullptr;
    m->pst_Next = nullptr;
    auto **tail = reinterpret_cast<MDF_tdst_Modifier **>(&owner->pst_Extended->pst_Modifiers);
    (*tail)->pst_Next = m;
    m->pst_Prev = *tail;
    Begin(); // after the mirror: the link writes into the buffer
    Apply();
    ExpectNear(Drawn(2), {8, 0, 0});
    // The vertices were already in the work buffer when the link ran, so the geometry keeps its
    // own values during the draw as well as after it.
    ExpectNear(points[2], {-1, 0.5f, 2});
    Unapply();
    ExpectNear(points[2], {-1, 0.5f, 2});

    // Passing existing data makes a copy: it gets its own array of links, but points at the same
    // source object.
    MDF_tdst_Modifier *copy = MDF_Create(owner, MDF_C_TypeVertexLink, m->p_Data);
    EXPECT_NE(Data<MDF_tdst_VertexLinkData>(copy)->dst_Links, Data<MDF_tdst_VertexLinkData>(m)->dst_Links);
    EXPECT_EQ(Data<MDF_tdst_VertexLinkData>(copy)->dst_Links[0].ul_SourceVertex, 1u);
    EXPECT_EQ(Data<MDF_tdst_VertexLinkData>(copy)->pst_Source, source);
    MDF_Destroy(copy);
    // The source geometry is a local, so the visual must not hold it when the fixture removes the
    // object.
    OBJ_pst_GetVisual(source)->pst_GraphicObject = nullptr;
}

} // namespace

// The trail modifier (type 9): its payload, the sampling into the ring, the
// ribbon's pairs, coordinates and triangles, and the draw queue of a pass.
#include <algorithm>
#include <set>

#include "engine/OBJects/OBJduplicate.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/frame_time.h"
#include "engine/modifiers/MDFobject.h"
#include "engine/modifiers/MDFtrail.h"
#include "graphics/material.h"
#include "sdk/BIGfiles/BIGio.h"
#include "tests/engine/modifiers/mdf_fixture.h"
#include "tests/support/recording_driver.h"

namespace {

using datakit::PayloadWriter;
using mdftest::ExpectNear;

// Writes a trail payload as the given version stores it. Each version appends to the one before,
// so a field beyond the chosen version is dropped even when the caller passes a value for it:
// Trail(0, ..., mode 3) holds no mode. A test must therefore ask for at least version 1 to set a
// mode and version 2 to set a period.
PayloadWriter Trail(uint32_t version, uint32_t flags, std::vector<std::pair<uint32_t, float>> elements, uint32_t mode = 0,
                    float period = 0, uint32_t id = 0, MATH_tdst_Vector offset = {0, 0, 0}, uint32_t material = 0xFFFFFFFF,
                    datakit::ByteOrder order = datakit::ByteOrder::Little) {
    PayloadWriter p(order);
    p.Word(0, true).Word(version).Word(flags).Word(uint32_t(elements.size()));
    for (auto [index, width] : elements) p.Word(index).Float(width);
    p.Key(material);
    if (version >= 1) p.Word(mode);
    if (version >= 2) p.Float(period);
    if (version >= 3) p.Word(id);
    if (version >= 4) p.Vector(offset);
    return p;
}

// The vertex counts handed to the device, one a draw.
std::vector<int> &Draws() {
    // A function-local static, because the draw callback below captures nothing and has no other
    // way to reach the list. It outlives each fixture, so the constructor has to empty it.
    static std::vector<int> draws;
    return draws;
}

struct TrailTest : mdftest::ModifierTest {
    RecordingDriver driver;
    std::unique_ptr<DisplayWorkBuffer> work{new DisplayWorkBuffer{}};
    std::vector<OBJ_tdst_GameObject *> owners;

    TrailTest() {
        driver.Install(display.get());
        // Set after Install, so that this counter is the callback in place when the trails draw.
        display->st_Driver.DrawElement = [](void *, const MATH_tdst_Vector *, const void *, int count) {
            Draws().push_back(count);
        };
        display->pst_WorkBuffer = work.get();
        MatrixStack_Init(&display->st_MatrixStack);
        Draws().clear();
        // A tenth of a second a frame; the period test counts its frames against this value.
        TIM_gf_FrameDelta = 0.1f;
    }
    // Removes whatever is still in owners. A test that removes an owner itself must also take it
    // out of the list, or it would be removed twice here.
    ~TrailTest() override {
        for (OBJ_tdst_GameObject *o : owners) OBJ_GameObject_Remove(o);
        MatrixStack_Free(&display->st_MatrixStack);
        MDF_CloseTypes();
    }
    // Every call adds an owner and keeps the earlier ones, so a test that loops over cases has to
    // move owners.back(), not owners[0]. The returned data belongs to the modifier on that owner.
    MDF_tdst_TrailData *Make(const PayloadWriter &payload, uint32_t *consumed = nullptr) {
        owners.push_back(Owner());
        owners.back()->pst_Matrices[0] = MATH_IdentityMatrix;
        return static_cast<MDF_tdst_TrailData *>(Load(owners.back(), 9, payload, 0, consumed)->p_Data);
    }
    // One frame: the owner drawn (its trail queued) at x, then the trail pass.
    void Frame(OBJ_tdst_GameObject *o, MATH_tdst_Vector at, bool drawn = true) {
        o->pst_Matrices[0].T = at;
        // With drawn false the pass still runs, only without this trail in its queue; that is how
        // a test makes a gap of one frame.
        if (drawn) MDF_ApplyMasked(o, MDF_C_Flag_ApplyAtDraw);
        MDF_Trail_DrawQueued();
    }
    // The distinct first-side positions in the ring. Slots that share a position count once, so a
    // ring collapsed at 1 gives {1}, and the set says nothing about order.
    static std::set<float> Xs(const MDF_tdst_TrailData *d) {
        std::set<float> xs;
        for (uint32_t s = 0; s < MDF_C_TrailSlots; ++s) xs.insert(d->dst_Ring[s].A.x);
        return xs;
    }
    static const MDF_tdst_TrailSlot &Newest(const MDF_tdst_TrailData *d) {
        // The head names the oldest slot after a draw, so the newest is the one before it. Adding
        // the slot count first keeps the unsigned subtraction from going below zero: with eight
        // slots, head 0 gives (0 + 8 - 1) % 8 = 7.
        return d->dst_Ring[(d->ul_Head + MDF_C_TrailSlots - 1) % MDF_C_TrailSlots];
    }
};

TEST_F(TrailTest, payloadVersionsReadTheirOptionalFields) {
    for (datakit::ByteOrder order : {datakit::ByteOrder::Little, datakit::ByteOrder::Big}) {
        // Must agree with the order the payload is written in, as the loader reads through this
        // global.
        BIG_gb_SwapBytes = order == datakit::ByteOrder::Big;
        for (uint32_t v = 0; v <= 4; ++v) {
            SCOPED_TRACE(v);
            uint32_t consumed = 0;
            MDF_tdst_TrailData *d =
                Make(Trail(v, 0x3F, {{2, 0.5f}, {5, 1.5f}}, 3, 0.25f, 7, {1, 2, 3}, 0xFFFFFFFF, order), &consumed);
            // Running totals by version: the mode, period and identifier add 4 bytes each and the
            // offset vector 12, hence 12 + 12 = 24 for version 4.
            const uint32_t optional[5] = {0, 4, 8, 12, 24};
            // The leading word, then version, flags and count, then two elements of 8 bytes, then
            // the material key: 36 bytes, or 60 with everything version 4 adds.
            EXPECT_EQ(consumed, 4 + 12 + 16 + 4 + optional[v]);
            // 0x3F without bit 0x08.
            EXPECT_EQ(d->ul_Flags, 0x37u) << "the reference bit is not taken from the file";
            EXPECT_EQ(d->ul_NbElements, 2u);
            EXPECT_EQ(d->dst_Element[1].ul_Index, 5u);
            EXPECT_EQ(d->dst_Element[1].f_Width, 1.5f);
            EXPECT_EQ(d->ul_MaterialKey, 0xFFFFFFFFu);
            EXPECT_EQ(d->pst_Material, nullptr);
            // From here on, a field the version does not store must read as zero.
            EXPECT_EQ(d->ul_Mode, v >= 1 ? 3u : 0u);
            EXPECT_EQ(d->f_Period, v >= 2 ? 0.25f : 0.0f);
            EXPECT_EQ(d->ul_Identifier, v >= 3 ? 7u : 0u);
            ExpectNear(d->st_Offset, v >= 4 ? MATH_tdst_Vector{1, 2, 3} : MATH_tdst_Vector{0, 0, 0}, 0.0f);
            EXPECT_EQ(d->pst_Owner, owners.back());
        }
    }
    // The flag is global and would otherwise stay set from the big-endian round for later tests.
    BIG_gb_SwapBytes = false;
}

// A material only a trail draws with lives as long as the trails that use it:
// the object and its copy each take a use, each trail gives its use back, and
// the last one frees it (the fixture counts every block left behind).
TEST_F(TrailTest, aTrailsMaterialLivesAsLongAsTheTrailsThatDrawWithIt) {
    MDF_tdst_TrailData *d = Make(Trail(4, 0, {{0, 1.0f}}));
    Material *material = Material_Create(GRO_C_TypeMaterial);
    d->pst_Material = &material->st_Header; // as the key's reference resolves it
    OBJ_RetainSharedRecords(owners[0]);     // the object prepared for its world
    EXPECT_EQ(material->st_Header.l_UseCount, 1);
    OBJ_tdst_GameObject *copy = OBJ_GameObject_Duplicate(nullptr, owners[0], 0, 0, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(static_cast<MDF_tdst_TrailData *>(MDF_GetChain(copy)->p_Data)->pst_Material, &material->st_Header);
    EXPECT_EQ(material->st_Header.l_UseCount, 2);
    OBJ_GameObject_Remove(owners[0]);
    // The owner is already gone; the destructor must not remove it again.
    owners.clear();
    EXPECT_EQ(material->st_Header.l_UseCount, 1) << "the copy's trail still draws with it";
    // This gives back the last use, so the material must not be read afterwards.
    OBJ_GameObject_Remove(copy);
}

TEST_F(TrailTest, elementCountPastThePayloadIsRefusedBeforeAllocating) {
    PayloadWriter p;
    // The payload ends right after a count of 0x10000000. At 8 bytes an element that would claim 2
    // GiB, so the count has to be checked against the bytes left.
    p.Word(0).Word(0).Word(0).Word(0x10000000);
    EXPECT_TRUE(Refused(9, p));
}

TEST_F(TrailTest, periodZeroSamplesEveryFrameAndTheRibbonCoversTheLastEight) {
    MDF_tdst_TrailData *d = Make(Trail(4, MDF_C_Trail_World, {{0, 1.0f}}));
    for (int frame = 1; frame <= 10; ++frame) Frame(owners[0], {float(frame), 0, 0});
    // Ten samples into eight slots: 1 and 2 have been overwritten.
    EXPECT_EQ(Xs(d), (std::set<float>{3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(d->dst_Ring[d->ul_Head].A.x, 3.0f) << "the head names the oldest after a draw";
    EXPECT_EQ(Newest(d).A.x, 10.0f);
    ExpectNear(Newest(d).B, {10, 0, 1}); // mode 0: the third axis, the whole width on one side
    EXPECT_EQ(Draws().size(), 10u);
    // Eight pairs of two vertices.
    EXPECT_EQ(Draws().back(), 16);
}

TEST_F(TrailTest, aLongerPeriodMovesTheNewestSlotUntilTheTimeIsReached) {
    MDF_tdst_TrailData *d = Make(Trail(2, MDF_C_Trail_World, {{0, 1.0f}}, 0, 0.25f));
    Frame(owners[0], {1, 0, 0}); // collapsed at 1
    // Frame 2 opens a new slot, which frames 3 and 4 only move, as 0.1 s and 0.2 s are short of
    // the 0.25 s period. That is why 2 and 3 leave no trace in the set.
    for (int frame = 2; frame <= 4; ++frame) Frame(owners[0], {float(frame), 0, 0});
    EXPECT_EQ(Newest(d).A.x, 4.0f) << "the newest slot follows the point";
    EXPECT_EQ(Xs(d), (std::set<float>{1, 4}));
    Frame(owners[0], {5, 0, 0}); // 0.3 s since the last new slot
    EXPECT_EQ(Xs(d), (std::set<float>{1, 4, 5}));
}

TEST_F(TrailTest, aTrailNotDrawnForAFrameRestartsCollapsedAtItsPoint) {
    MDF_tdst_TrailData *d = Make(Trail(0, MDF_C_Trail_World, {{0, 1.0f}}));
    for (int frame = 1; frame <= 5; ++frame) Frame(owners[0], {float(frame), 0, 0});
    Frame(owners[0], {6, 0, 0}, false); // disabled: not queued
    Frame(owners[0], {7, 0, 0});
    // A trail that simply carried on would still hold the points up to 5 and stretch a ribbon
    // across the gap.
    EXPECT_EQ(Xs(d), (std::set<float>{7}));
    EXPECT_EQ(d->ul_Head, 0u);
}

TEST_F(TrailTest, ribbonsOfFourteenOrFiftySixTrianglesFromOldestToNewest) {
    struct Case {
        uint32_t flags;
        // Each step between neighbouring pairs is two triangles. Plain: 8 pairs, 7 steps, 14.
        // Smoothed: four pairs a slot make 32, but nothing follows the newest slot, so 28 steps,
        // 56.
        int triangles, pairs;
    } cases[] = {{0, 14, 8}, {MDF_C_Trail_Smooth, 56, 32}, {MDF_C_Trail_SwapUV, 14, 8}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        MDF_tdst_TrailData *d = Make(Trail(0, c.flags | MDF_C_Trail_World, {{0, 1.0f}}));
        // More frames than slots, so the ring has wrapped and the oldest pair is not pair 0.
        for (int frame = 1; frame <= 11; ++frame) Frame(owners.back(), {float(frame), 0, 0});
        // The geometry is shared by all trails and holds the last one drawn; Frame queues only
        // this case's trail.
        const Geometry *g = MDF_Trail_SharedGeometry();
        const GeometryElement &e = g->dst_Element[0];
        EXPECT_EQ(e.l_NbTriangles, c.triangles);
        EXPECT_EQ(g->l_NbPoints, 2 * c.pairs);
        // Turns slots into pairs. With head 2, plain gives first 2 and newest (2 + 8 - 1) % 8 = 1;
        // smoothed gives first 8 and newest (8 + 32 - 4) % 32 = 4.
        const uint32_t first = d->ul_Head * uint32_t(c.pairs) / 8, newest = (first + c.pairs - c.pairs / 8) % c.pairs;
        const bool swap = c.flags & MDF_C_Trail_SwapUV;
        const GEO_tdst_UV &oldestA = g->dst_UV[2 * first], &newestB = g->dst_UV[2 * newest + 1];
        EXPECT_EQ(swap ? oldestA.fU : oldestA.fV, 0.0f);
        EXPECT_EQ(swap ? oldestA.fV : oldestA.fU, 0.0f);
        EXPECT_NEAR(swap ? newestB.fU : newestB.fV, 1.0f, 1e-5f);
        EXPECT_EQ(swap ? newestB.fV : newestB.fU, 1.0f);
        // Every pair in between: t grows by one step a pair from the oldest (1/7 plain, 1/28 smooth).
        const float step = 1.0f / float(c.pairs - c.pairs / 8);
        for (int pair = 0; pair < c.pairs; ++pair) {
            SCOPED_TRACE(testing::Message() << "pair " << pair);
            // The pair's distance from the oldest, wrapped round the ring. When smoothed, the
            // three pairs past the newest sample are checked too, and their t runs on above 1, up
            // to 31/28.
            const float t = float((pair - int(first) + c.pairs) % c.pairs) * step;
            const GEO_tdst_UV &a = g->dst_UV[2 * pair], &b = g->dst_UV[2 * pair + 1];
            EXPECT_NEAR(swap ? a.fU : a.fV, t, 1e-5f);
            EXPECT_EQ(swap ? a.fV : a.fU, 0.0f);
            EXPECT_NEAR(swap ? b.fU : b.fV, t, 1e-5f);
            EXPECT_EQ(swap ? b.fV : b.fU, 1.0f);
        }
        // No triangle joins the newest pair to the oldest one.
        for (int t = 0; t < e.l_NbTriangles; ++t) {
            std::set<uint16_t> pairs;
            // Vertices 2p and 2p + 1 are the two sides of pair p, so halving an index gives its
            // pair.
            for (uint16_t v : e.dst_Triangle[t].auw_Index) pairs.insert(uint16_t(v / 2));
            // The pair just before the oldest in the ring is where a strip closed into a loop
            // would show. Plain, it is the newest pair; smoothed, it is the last of the newest
            // slot's four.
            EXPECT_FALSE(pairs.count(uint16_t(first)) && pairs.count(uint16_t((first + c.pairs - 1) % c.pairs))) << t;
        }
        // The smoothing keeps the samples: the newest pair is the newest slot.
        ExpectNear(g->dst_Point[2 * newest], Newest(d).A);
        ExpectNear(g->dst_Point[2 * first], d->dst_Ring[d->ul_Head].A);
    }
}

TEST_F(TrailTest, modesChooseTheSideOfEachSample) {
    // The width is 2 in each case. Uncentred, a stays on the point and b lies the full width along
    // the side: mode 5 gives (4, 0, 0) + 2 * (0, 0, -1) = (4, 0, -2). Centred, each lies half the
    // width away, on opposite sides.
    struct Case {
        uint32_t mode, flags;
        MATH_tdst_Vector a, b; // of the newest sample at (4, 0, 0), moving along +x
    } cases[] = {
        {0, 0, {4, 0, 0}, {4, 0, 2}},
        {1, 0, {4, 0, 0}, {4, 2, 0}},
        {2, 0, {4, 0, 0}, {6, 0, 0}},
        {4, 0, {4, 0, 0}, {4, 0, 0}},  // first axis x motion: zero
        {5, 0, {4, 0, 0}, {4, 0, -2}}, // (0, 1, 0) x (1, 0, 0) = (0, 0, -1)
        {6, 0, {4, 0, 0}, {4, 2, 0}},  // (0, 0, 1) x (1, 0, 0) = (0, 1, 0)
        {0, MDF_C_Trail_Centred, {4, 0, -1}, {4, 0, 1}},
        {3, 0, {4, 0, 0}, {4, 0, -2}}, // camera third axis (0, 1, 0) x (1, 0, 0)
        {3, MDF_C_Trail_Centred, {4, 0, 1}, {4, 0, -1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " flags " << c.flags);
        MDF_tdst_TrailData *d = Make(Trail(1, c.flags | MDF_C_Trail_World, {{0, 2.0f}}, c.mode));
        // Several frames along +x, because modes 3 to 6 take the side from the motion and a first
        // sample has none.
        for (int frame = 1; frame <= 4; ++frame) Frame(owners.back(), {float(frame), 0, 0});
        ExpectNear(Newest(d).A, c.a);
        ExpectNear(Newest(d).B, c.b);
    }
}

TEST_F(TrailTest, theQueueDrawsAtMost32AndEachTrailOnce) {
    std::vector<MDF_tdst_TrailData *> trails;
    // One trail more than the queue holds.
    for (int i = 0; i < 33; ++i) trails.push_back(Make(Trail(0, MDF_C_Trail_World, {{0, 1.0f}})));
    for (OBJ_tdst_GameObject *o : owners) MDF_ApplyMasked(o, MDF_C_Flag_ApplyAtDraw);
    MDF_Trail_DrawQueued();
    EXPECT_EQ(Draws().size(), 32u);
    // Trails drawn in the same pass carry the same ul_LastDrawn, so the stamps show which trail
    // was left out.
    EXPECT_NE(trails[0]->ul_LastDrawn, trails[32]->ul_LastDrawn) << "the 33rd took the first entry's place";
    EXPECT_EQ(trails[1]->ul_LastDrawn, trails[32]->ul_LastDrawn);

    Draws().clear();
    MDF_ApplyMasked(owners[5], MDF_C_Flag_ApplyAtDraw);
    MDF_ApplyMasked(owners[6], MDF_C_Flag_ApplyAtDraw);
    MDF_ApplyMasked(owners[5], MDF_C_Flag_ApplyAtDraw);
    MDF_Trail_DrawQueued();
    EXPECT_EQ(Draws().size(), 2u) << "queued twice, drawn once";

    Draws().clear();
    MDF_ApplyMasked(owners[0], MDF_C_Flag_ApplyAtDraw);
    MDF_ApplyMasked(owners[1], MDF_C_Flag_ApplyAtDraw);
    // Its queue entry must go with the chain, or the pass would draw from freed data; only the
    // trail of owners[0] is left.
    MDF_DestroyChain(owners[1]); // after its Apply
    MDF_Trail_DrawQueued();
    EXPECT_EQ(Draws().size(), 1u);
}

} // namespace

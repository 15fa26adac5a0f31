// The morph modifier (type 4): its stored forms, the blend of a channel's
// targets by position, the channel wave, the automatic sequence, the frame
// step caps, copies and damaged payloads.
#include <memory>

#include "engine/frame_time.h"
#include "engine/modifiers/MDFmorph.h"
#include "sdk/BIGfiles/BIGio.h"
#include "tests/engine/modifiers/mdf_fixture.h"
#include "tools/datakit/deformer_writer.h"

namespace {

using datakit::MorphSettings;

// Gives the display a work buffer and a geometry of two vertices, and holds the frame step at 0 so
// that time stands still unless a test sets it. Tests build a modifier with Morph, draw it with
// Drawn and read where vertex 0 went.
struct Morphs : mdftest::ModifierTest {
    std::unique_ptr<DisplayWorkBuffer> work{new DisplayWorkBuffer{}};
    // Vertex 1 is the control: no target in these tests moves it, so it must stay at (5, 5, 5).
    MATH_tdst_Vector points[2] = {{0, 0, 0}, {5, 5, 5}};
    Geometry geometry{};
    OBJ_tdst_GameObject *owner = nullptr;

    Morphs() {
        display->pst_WorkBuffer = work.get();
        geometry.l_NbPoints = 2;
        geometry.dst_Point = points;
        owner = Owner();
        TIM_gf_FrameDelta = 0.0f;
    }
    // The display's pointer is cleared here because the buffer is freed with the members, right
    // after this body. Removing the owner also frees the morphs on its chain.
    ~Morphs() override {
        display->pst_WorkBuffer = nullptr;
        TIM_gf_FrameDelta = 0.0f;
        OBJ_GameObject_Remove(owner);
    }
    // Targets 0, 1 and 2 move vertex 0 along x, y and z by 1.
    static MorphSettings ThreeTargets(std::vector<int32_t> entries, float position) {
        MorphSettings s;
        s.vertexCount = 2;
        // Each target is a list of vertex indices and a matching list of offsets. One axis per
        // target lets a blend be read straight from the result: x is the share of target 0, y of
        // target 1 and z of target 2.
        s.targets = {{{0}, {{1, 0, 0}}}, {{0}, {{0, 1, 0}}}, {{0}, {{0, 0, 1}}}};
        s.channels = {{1.0f, position, std::move(entries)}};
        return s;
    }
    // A morph read from its payload, put at the head of the owner's chain (which frees it).
    MDF_tdst_Modifier *Morph(const MorphSettings &s) {
        const datakit::PayloadWriter p = datakit::MorphPayload(s);
        LOA_tdst_Cursor c = LOA_Cursor(p.Data().data(), uint32_t(p.Data().size()));
        MDF_tdst_Modifier *m = MDF_Create(owner, MDF_C_TypeMorph, nullptr);
        EXPECT_EQ(m->pst_Type->pfn_Load(m, &c), p.Data().size());
        EXPECT_FALSE(c.b_Failed);
        // The new morph goes in front of the chain, and both directions are linked. A test that
        // makes several morphs therefore has the latest one first.
        auto *head = static_cast<MDF_tdst_Modifier *>(owner->pst_Extended->pst_Modifiers);
        m->pst_Next = head;
        if (head) head->pst_Prev = m;
        owner->pst_Extended->pst_Modifiers = m;
        return m;
    }
    static MDF_tdst_MorphData *Data(MDF_tdst_Modifier *m) { return static_cast<MDF_tdst_MorphData *>(m->p_Data); }
    // One draw: the buffer reset as the geometry render does, then Apply.
    MATH_tdst_Vector Drawn(MDF_tdst_Modifier *m) {
        // Without this reset a second draw would start from vertices that the previous one had
        // already moved, and the offsets would add up.
        display->ul_DrawFlags &= ~GFX_C_DrawFlag_VerticesMoved;
        display->pst_Vertices = points;
        m->pst_Type->pfn_Apply(m, &geometry);
        return display->pst_Vertices[0];
    }
};

TEST_F(Morphs, AChannelBlendsItsTargetsByPosition) {
    // Position 0 is the unmoved shape and position n is entry n - 1 in full, so 1.5 mixes entries
    // 0 and 1 half and half, and 4 holds the last of three. An entry of -1 is passed over: with
    // {0, -1, 2}, position 1.5 lies a quarter of the way from 1 to 3, which gives 0.75 of target 0
    // and 0.25 of target 2.
    struct Case {
        std::vector<int32_t> entries;
        float position;
        MATH_tdst_Vector moved;
    } const cases[] = {
        {{0, 1, 2}, 1.5f, {0.5f, 0.5f, 0}}, {{0, 1, 2}, 1.0f, {1, 0, 0}}, {{0, 1, 2}, 0.25f, {0.25f, 0, 0}},
        {{0, 1, 2}, 3.0f, {0, 0, 1}},       {{0, 1, 2}, 4.0f, {0, 0, 1}}, {{0, -1, 2}, 1.5f, {0.75f, 0, 0.25f}},
        {{0, 1, 2}, 0.0f, {0, 0, 0}},       {{-1, -1, -1}, 2.0f, {0, 0, 0}},
    };
    for (const Case &c : cases) {
        MDF_tdst_Modifier *m = Morph(ThreeTargets(c.entries, c.position));
        SCOPED_TRACE(testing::Message() << "position " << c.position << " entries " << c.entries[1]);
        mdftest::ExpectNear(Drawn(m), c.moved);
        // The flag is set even when the blend adds nothing, as at position 0 or with only -1
        // entries.
        EXPECT_TRUE(display->ul_DrawFlags & GFX_C_DrawFlag_VerticesMoved);
        mdftest::ExpectNear(points[0], {0, 0, 0}); // the geometry itself never moves
        mdftest::ExpectNear(display->pst_Vertices[1], {5, 5, 5});
    }
}

TEST_F(Morphs, TheWeightScalesAndAZeroWeightOrVertexCountAddsNothing) {
    MorphSettings s = ThreeTargets({0, 1, 2}, 1.0f);
    // At position 1 the first target applies in full, so a weight of 2 doubles its offset of 1.
    s.channels[0].weight = 2.0f;
    mdftest::ExpectNear(Drawn(Morph(s)), {2, 0, 0});
    s.channels[0].weight = 0.0f;
    mdftest::ExpectNear(Drawn(Morph(s)), {0, 0, 0});
    s.channels[0].weight = 1.0f;
    // A vertex count of 0 turns the morph off: unlike a blend that comes to nothing, it leaves the
    // moved flag clear.
    s.vertexCount = 0;
    s.targets.clear(); // no target vertex may lie past a stored count of 0
    s.channels[0].targets = {0};
    MDF_tdst_Modifier *off = Morph(s);
    Drawn(off);
    EXPECT_FALSE(display->ul_DrawFlags & GFX_C_DrawFlag_VerticesMoved) << "never morphed";
}

TEST_F(Morphs, ATargetVertexPastTheDrawnGeometryIsSkipped) {
    MorphSettings s = ThreeTargets({0, 1, 2}, 1.0f);
    // The stored count of 10 lets index 7 through the loader, but the drawn geometry has just two
    // points. The draw has to check against the geometry as well, skip that offset and still apply
    // the one for vertex 0.
    s.vertexCount = 10;
    s.targets[0] = {{7, 0}, {{9, 9, 9}, {1, 0, 0}}};
    mdftest::ExpectNear(Drawn(Morph(s)), {1, 0, 0});
}

TEST_F(Morphs, TheWaveRunsThroughTheChannels) {
    MorphSettings s;
    s.mode = 2, s.vertexCount = 2, s.wavePeriod = 2.0f, s.waveWidth = 0.5f;
    s.targets = {{{0}, {{1, 0, 0}}}};
    // The stored positions are 0 for both channels; in mode 2 the draw writes its own positions
    // over them.
    s.channels = {{1.0f, 0.0f, {0}}, {1.0f, 0.0f, {0}}};
    MDF_tdst_Modifier *m = Morph(s);
    MDF_tdst_MorphData *d = Data(m);
    // With a period of 2 the two times lie half a period apart, which mirrors the wave about 0.5.
    // The two positions of each channel therefore add up to 1: 1 and 0 for the first, 0.25 and
    // 0.75 for the second.
    struct Case {
        float time, first, second;
    } const cases[] = {{0.5f, 1.0f, 0.25f}, {1.5f, 0.0f, 0.75f}};
    for (const Case &c : cases) {
        // The time is set by hand, and the frame step of 0 keeps the draw from moving it on.
        d->f_Time = c.time;
        Drawn(m);
        EXPECT_NEAR(d->dst_Channels[0].f_Position, c.first, 1e-5f) << c.time;
        EXPECT_NEAR(d->dst_Channels[1].f_Position, c.second, 1e-5f) << c.time;
    }
}

TEST_F(Morphs, TheSequenceStartsAtItsShortestRunAndStaysWithinItsBounds) {
    MorphSettings s = ThreeTargets({0, 1, 2}, 0.0f);
    // The noise amplitude of 3 is larger than the gap of 2 between the shortest and longest run,
    // which puts the bounds to the test.
    s.mode = 3, s.minDuration = 2.0f, s.maxDuration = 4.0f, s.noiseFrequency = 0.7f, s.noiseAmplitude = 3.0f;
    MDF_tdst_Modifier *m = Morph(s);
    MDF_tdst_MorphData *d = Data(m);
    TIM_gf_FrameDelta = 0.02f;
    Drawn(m);
    EXPECT_EQ(d->f_Duration, 2.0f);
    // A run takes the position from 0 up to the number of entries: after 0.02 of a 2 second run it
    // is 3 * 0.02 / 2 = 0.03.
    EXPECT_NEAR(d->dst_Channels[0].f_Position, 3.0f * 0.02f / 2.0f, 1e-6f);
    bool passed = false;
    // 2000 frames of 0.02 make 40 seconds. No run lasts longer than 4, so several must end, each
    // seen as a position lower than the frame before.
    for (int frame = 0; frame < 2000; ++frame) {
        const float before = d->dst_Channels[0].f_Position;
        Drawn(m);
        passed |= d->dst_Channels[0].f_Position < before;
        EXPECT_GE(d->f_Duration, 2.0f);
        EXPECT_LE(d->f_Duration, 4.0f);
        EXPECT_LE(d->dst_Channels[0].f_Position, 3.0f);
    }
    EXPECT_TRUE(passed) << "runs ended and started again";
}

TEST_F(Morphs, ALongFrameCountsAs33MsForTheWaveAnd33Point3ForTheSequence) {
    MorphSettings wave;
    wave.mode = 2, wave.vertexCount = 2, wave.wavePeriod = 100.0f, wave.waveWidth = 0.5f;
    wave.channels = {{1.0f, 0.0f, {0}}};
    MorphSettings sequence = ThreeTargets({0}, 0.0f);
    // Equal bounds pin the run to 50 seconds. Like the wave's period of 100, this is far longer
    // than the test, so neither time can wrap.
    sequence.mode = 3, sequence.minDuration = sequence.maxDuration = 50.0f;
    MDF_tdst_MorphData *w = Data(Morph(wave));
    MDF_tdst_MorphData *q = Data(Morph(sequence));
    TIM_gf_FrameDelta = 0.05f;
    // Both morphs hang on the same owner, so one walk along its chain draws each of them once.
    for (MDF_tdst_Modifier *m = MDF_GetChain(owner); m; m = m->pst_Next) Drawn(m);
    EXPECT_FLOAT_EQ(w->f_Time, 0.033f);
    EXPECT_FLOAT_EQ(q->f_Time, 0.0333f);
    TIM_gf_FrameDelta = 0.02f;
    for (MDF_tdst_Modifier *m = MDF_GetChain(owner); m; m = m->pst_Next) Drawn(m);
    // The wave's time is now 0.033 from the capped frame plus the whole 0.02.
    EXPECT_FLOAT_EQ(w->f_Time, 0.053f) << "a short frame counts whole";
}

TEST_F(Morphs, StoredFormsOfEveryModeInBothByteOrdersAndSpeedMode) {
    for (datakit::ByteOrder order : {datakit::ByteOrder::Little, datakit::ByteOrder::Big})
        for (bool speed : {false, true})
            for (uint32_t mode : {0u, 2u, 3u}) {
                // The loader takes its byte order from this global, so it has to match the order
                // the payload is written in. It is put back after the loops, since other tests
                // expect it off.
                BIG_gb_SwapBytes = order == datakit::ByteOrder::Big;
                MorphSettings s = ThreeTargets({2, -1}, 1.25f);
                s.mode = mode, s.wavePeriod = 2.0f, s.waveWidth = 0.25f, s.minDuration = 1.0f, s.maxDuration = 3.0f;
                s.channels.push_back({0.5f, 0.0f, {}});
                const datakit::PayloadWriter p = datakit::MorphPayload(s, order, speed);
                LOA_tdst_Cursor c = LOA_Cursor(p.Data().data(), uint32_t(p.Data().size()));
                MDF_tdst_Modifier *m = MDF_Create(owner, MDF_C_TypeMorph, nullptr);
                // Speed mode payloads are never given to the loader here; only their length is
                // compared with the normal form.
                const uint32_t consumed = speed ? 0 : m->pst_Type->pfn_Load(m, &c);
                if (!speed) {
                    EXPECT_FALSE(c.b_Failed);
                    EXPECT_EQ(consumed, p.Data().size()) << mode;
                    const MDF_tdst_MorphData *d = Data(m);
                    EXPECT_EQ(d->l_NbTargets, 3);
                    ASSERT_EQ(d->l_NbChannels, 2);
                    EXPECT_EQ(d->dst_Channels[0].dl_Targets[0], 2);
                    EXPECT_EQ(d->dst_Channels[0].dl_Targets[1], -1);
                    EXPECT_EQ(d->dst_Channels[0].f_Position, 1.25f);
                    EXPECT_EQ(d->dst_Channels[1].dl_Targets, nullptr) << "no entries, no list";
                    // The wave's fields are stored from mode 2 on and the run lengths in mode 3
                    // only. In the other modes they stay 0, although the settings hold values.
                    EXPECT_EQ(d->f_WavePeriod, mode >= 2 ? 2.0f : 0.0f);
                    EXPECT_EQ(d->f_MaxDuration, mode == 3 ? 3.0f : 0.0f);
                    mdftest::ExpectNear(d->dst_Targets[1].dst_Offsets[0], {0, 1, 0});
                } else {
                    // Five names are left out, of three targets and two channels, at 64 bytes
                    // each.
                    EXPECT_EQ(p.Data().size(), datakit::MorphPayload(s, order).Data().size() - 5 * 64)
                        << "no names in speed mode";
                }
                // These morphs were never put on the owner's chain, so each pass frees its own.
                MDF_Destroy(m);
            }
    BIG_gb_SwapBytes = false;
}

TEST_F(Morphs, DamagedPayloadsAreRefused) {
    MorphSettings past = ThreeTargets({0}, 0.0f);
    // The stored vertex count is 2, so index 2 is the first one out of range.
    past.targets[1].vertices = {2};
    EXPECT_TRUE(Refused(MDF_C_TypeMorph, datakit::MorphPayload(past))) << "a target vertex at the stored count";
    std::vector<uint8_t> bytes = datakit::MorphPayload(ThreeTargets({0}, 0.0f)).Data();
    // The target count is at offset 12 and the channel count at 16. With the low byte first,
    // offset + 3 is the top byte of each.
    for (size_t at : {size_t(12), size_t(16)}) {
        std::vector<uint8_t> huge = bytes;
        huge[at + 3] = 0x40; // a target or channel count of about a billion
        datakit::PayloadWriter w;
        w.Bytes(huge);
        EXPECT_TRUE(Refused(MDF_C_TypeMorph, w)) << at;
    }
    // Here the counts are left intact and the data itself ends two bytes early.
    bytes.resize(bytes.size() - 2);
    datakit::PayloadWriter cut;
    cut.Bytes(bytes);
    EXPECT_TRUE(Refused(MDF_C_TypeMorph, cut));
}

TEST_F(Morphs, ACopyOwnsEveryArrayAndTheLookUpFindsTheFirst) {
    MDF_tdst_MorphData *d = Data(Morph(ThreeTargets({0, 1, 2}, 1.5f)));
    OBJ_tdst_GameObject *other = Owner();
    MDF_tdst_Modifier *copy = MDF_Create(other, MDF_C_TypeMorph, d);
    const MDF_tdst_MorphData *c = Data(copy);
    // The copy must own every level, down to the lists inside each target and channel. With a
    // shared array, destroying the copy would take it away from the original, which is still in
    // use.
    EXPECT_NE(c->dst_Targets, d->dst_Targets);
    EXPECT_NE(c->dst_Targets[2].dul_Vertices, d->dst_Targets[2].dul_Vertices);
    EXPECT_NE(c->dst_Targets[2].dst_Offsets, d->dst_Targets[2].dst_Offsets);
    EXPECT_NE(c->dst_Channels, d->dst_Channels);
    EXPECT_NE(c->dst_Channels[0].dl_Targets, d->dst_Channels[0].dl_Targets);
    EXPECT_EQ(c->dst_Channels[0].dl_Targets[2], 2);
    mdftest::ExpectNear(c->dst_Targets[2].dst_Offsets[0], {0, 0, 1});
    MDF_Destroy(copy);
    EXPECT_EQ(MDF_GetType4ModifierData(owner), d);
    // The copy was made for this object but never linked to its chain, so the look-up finds
    // nothing there.
    EXPECT_EQ(MDF_GetType4ModifierData(other), nullptr);
    EXPECT_EQ(MDF_GetType4ModifierData(nullptr), nullptr);
    // The fixture removes just its own owner; this second one has to go here.
    OBJ_GameObject_Remove(other);
}

} // namespace

// The stored modifier lists the data kit writes: hand-checked bytes of the
// payload writer's fields in both byte orders and both layouts, and the list
// builder's entries and end word.
#include <gtest/gtest.h>

#include <vector>

#include "tools/datakit/blades_writer.h"
#include "tools/datakit/general_writer.h"
#include "tools/datakit/modifier_writer.h"
#include "tools/datakit/ripple_writer.h"
#include "tools/datakit/water_writer.h"

namespace {

using datakit::ByteOrder;
using datakit::ModifierListBuilder;
using datakit::PayloadWriter;
using Bytes = std::vector<uint8_t>;

TEST(DatakitModifierList, payloadFieldsInBothOrdersAndTheSpeedLayout) {
    struct Case {
        ByteOrder order;
        bool speed;
        Bytes want;
    } cases[] = {
        {ByteOrder::Little, false, {0x78, 0x56, 0x34, 0x12, 0xAA, 0, 0, 0, 0, 0, 0x80, 0x3F, 0x34, 0x12, 0x7F}},
        {ByteOrder::Big, false, {0x12, 0x34, 0x56, 0x78, 0, 0, 0, 0xAA, 0x3F, 0x80, 0, 0, 0x12, 0x34, 0x7F}},
        {ByteOrder::Little, true, {0x78, 0x56, 0x34, 0x12, 0, 0, 0x80, 0x3F, 0x34, 0x12, 0x7F}},
    };
    for (const Case &c : cases) {
        PayloadWriter p(c.order, c.speed);
        p.Key(0x12345678).Word(0xAA, true).Float(1.0f).Half(0x1234).Byte(0x7F);
        EXPECT_EQ(p.Data(), c.want);
    }
}

TEST(DatakitModifierList, matricesTakeTheir68ByteFormAndFieldsNeedNoAlignment) {
    MATH_tdst_Matrix m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, {7, 8, 9}, 1, 0x6};
    PayloadWriter p(ByteOrder::Big);
    p.Byte(1).Matrix(m).Vector({1, 2, 3});
    const Bytes &d = p.Data();
    ASSERT_EQ(d.size(), 1u + 68u + 12u);
    EXPECT_EQ(Bytes(d.begin() + 1, d.begin() + 5), (Bytes{0x3F, 0x80, 0, 0})) << "unaligned after one byte";
    EXPECT_EQ(Bytes(d.begin() + 65, d.begin() + 69), (Bytes{0, 0, 0, 6})) << "the type word last";
    EXPECT_EQ(PayloadWriter(ByteOrder::Little, true).Matrix(m, true).Data().size(), 0u) << "absent in speed mode";
}

TEST(DatakitModifierList, entriesOfTypeFlagsAndPayloadThenTheEndWord) {
    ModifierListBuilder list(ByteOrder::Big);
    list.Add(9, 0x02000000, Bytes{0xAB}).Add(36, 0, PayloadWriter(ByteOrder::Big).Word(5));
    EXPECT_EQ(list.EntriesLength(), 9u + 12u);
    const Bytes want = {0, 0, 0, 9, 2, 0, 0, 0, 0xAB, 0, 0, 0, 36, 0, 0, 0, 0, 0, 0, 0, 5, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(list.Bytes(), want);
}

TEST(DatakitModifierList, waterWakeAndFlarePayloadsByVersion) {
    struct Case {
        const char *what;
        PayloadWriter payload;
        size_t size;
    } cases[] = {
        {"water 3", datakit::WaterPayload({.version = 3}), 116},
        {"water 4", datakit::WaterPayload({.version = 4}, ByteOrder::Big), 120},
        {"wake 1", datakit::WakePayload({.version = 1}), 8},
        {"wake 2", datakit::WakePayload({.version = 2}, ByteOrder::Big), 60},
        {"flare 2", datakit::FlarePayload({.version = 2}), 48},
        {"flare 3", datakit::FlarePayload({.version = 3}, ByteOrder::Big), 40},
    };
    for (const Case &c : cases) EXPECT_EQ(c.payload.Data().size(), c.size) << c.what;
    // The water's version first, its matrix next; the stored E last from version 4.
    const Bytes water = datakit::WaterPayload({.version = 4, .rainDrops = 2, .storedE = 9}, ByteOrder::Big).Data();
    EXPECT_EQ(Bytes(water.begin(), water.begin() + 8), (Bytes{0, 0, 0, 4, 0x3F, 0x80, 0, 0}));
    EXPECT_EQ(Bytes(water.begin() + 92, water.begin() + 96), (Bytes{0, 0, 0, 2})) << "rain drops after five floats";
    EXPECT_EQ(Bytes(water.end() - 4, water.end()), (Bytes{0, 0, 0, 9}));
    // The flare's material key last; versions up to 2 a spare word after each size.
    const Bytes flare = datakit::FlarePayload({.version = 2, .querySize = 1.0f, .materialKey = 0x0A0B0C0D}).Data();
    EXPECT_EQ(Bytes(flare.begin() + 4, flare.begin() + 12), (Bytes{0, 0, 0x80, 0x3F, 0, 0, 0, 0}));
    EXPECT_EQ(Bytes(flare.end() - 4, flare.end()), (Bytes{0x0D, 0x0C, 0x0B, 0x0A}));
    // The wake's three object keys at offsets 28, 40 and 52.
    const Bytes wake = datakit::WakePayload({.objectKeys = {1, 2, 3}}).Data();
    for (uint8_t k = 1; k <= 3; ++k) EXPECT_EQ(wake[size_t(16 + 12 * k)], k);
}

// A kind-4 blades payload's head: version, flags, kind, then the signed
// value (16 bits), the ignored float (absent when streamed) and the
// reference key; the count and colours sit at their fixed places.
TEST(DatakitModifierList, bladesPayloadHeadsInBothOrders) {
    datakit::BladesSettings s;
    s.version = 7, s.flags = 0x201, s.kind = 4, s.value = -2, s.referenceKey = 0x11223344;
    const Bytes little = datakit::BladesPayload(s).Data();
    const Bytes big = datakit::BladesPayload(s, ByteOrder::Big).Data();
    const Bytes speed = datakit::BladesPayload(s, ByteOrder::Little, true).Data();
    EXPECT_EQ(Bytes(little.begin(), little.begin() + 18),
              (Bytes{7, 0, 0, 0, 0x01, 0x02, 0, 0, 4, 0, 0, 0, 0xFE, 0xFF, 0, 0, 0, 0}));
    EXPECT_EQ(Bytes(big.begin(), big.begin() + 18),
              (Bytes{0, 0, 0, 7, 0, 0, 0x02, 0x01, 0, 0, 0, 4, 0xFF, 0xFE, 0, 0, 0, 0}));
    EXPECT_EQ(Bytes(speed.begin() + 14, speed.begin() + 18), (Bytes{0x44, 0x33, 0x22, 0x11}));
    // Version, flags and kind; the kind-4 part without entries; 13 floats, 3 colours, material key, identifier.
    EXPECT_EQ(little.size(), 12u + 22u + 52u + 12u + 4u + 4u);
    EXPECT_EQ(speed.size(), little.size() - 8);
}

// The ripple texture's unread word and mask switch; with a mask, each count
// before its bytes.
TEST(DatakitModifierList, rippleTexturePayloadsWithAndWithoutAMaskInBothOrders) {
    const datakit::RippleMask mask{{2, 0}, {7, 9}};
    EXPECT_EQ(datakit::RippleTexturePayload().Data(), (Bytes{0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(datakit::RippleTexturePayload(nullptr, ByteOrder::Big).Data(), (Bytes{0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(datakit::RippleTexturePayload(&mask).Data(),
              (Bytes{0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 2, 0, 2, 0, 0, 0, 7, 9}));
    EXPECT_EQ(datakit::RippleTexturePayload(&mask, ByteOrder::Big).Data(),
              (Bytes{0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 2, 0, 0, 0, 0, 2, 7, 9}));
}

// The sound payload: its version first, 192 bytes or 108 in speed mode. The
// parameter block: 296 bytes at version 256 (40 in speed mode), else the version alone.
TEST(DatakitModifierList, soundAndParameterBlockPayloadsByLayoutAndVersion) {
    for (ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
        EXPECT_EQ(datakit::SoundModifierPayload(266, 0xAB, order).Data().size(), 192u);
        EXPECT_EQ(datakit::SoundModifierPayload(266, 0xAB, order, true).Data().size(), 108u);
        datakit::ParamBlockSettings block;
        EXPECT_EQ(datakit::ParamBlockPayload(block, order).Data().size(), 296u);
        EXPECT_EQ(datakit::ParamBlockPayload(block, order, true).Data().size(), 40u);
        block.version = 7;
        EXPECT_EQ(datakit::ParamBlockPayload(block, order).Data().size(), 4u);
    }
    const Bytes sound = datakit::SoundModifierPayload(266, 0xAB, ByteOrder::Big).Data();
    EXPECT_EQ(Bytes(sound.begin(), sound.begin() + 5), (Bytes{0, 0, 1, 0x0A, 0xAB}));
    datakit::ParamBlockSettings block;
    block.words[0] = 0x01020304;
    block.words[8] = 0x0A0B0C0D;
    const Bytes little = datakit::ParamBlockPayload(block).Data();
    EXPECT_EQ(Bytes(little.begin(), little.begin() + 8), (Bytes{0, 1, 0, 0, 4, 3, 2, 1}));
    const Bytes big = datakit::ParamBlockPayload(block, ByteOrder::Big, true).Data();
    EXPECT_EQ(Bytes(big.begin(), big.begin() + 8), (Bytes{0, 0, 1, 0, 1, 2, 3, 4}));
    EXPECT_EQ(Bytes(big.end() - 4, big.end()), (Bytes{0x0A, 0x0B, 0x0C, 0x0D})) << "the ninth word last when streamed";
}

} // namespace

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/events/EVEkey.h"
#include "engine/events/EVEplayer.h"

namespace {

// A key record in memory: head, then the payload words.
struct Record {
    std::vector<uint8_t> bytes;
    Record(uint16_t flags, const std::vector<uint8_t> &payload) {
        uint16_t size = uint16_t(4 + payload.size());
        bytes.resize(size);
        std::memcpy(bytes.data(), &size, 2);
        std::memcpy(bytes.data() + 2, &flags, 2);
        std::memcpy(bytes.data() + 4, payload.data(), payload.size());
    }
    EVE_tdst_Event Event() { return {6, EVE_C_Event_InterpolationKey, reinterpret_cast<uintptr_t>(bytes.data())}; }
};

std::vector<uint8_t> Floats(std::vector<float> values) {
    std::vector<uint8_t> out(values.size() * 4);
    std::memcpy(out.data(), values.data(), out.size());
    return out;
}

TEST(KeyItems, storedQuaternionFormsDecode) {
    struct Case {
        const char *name;
        uint16_t flags;
        std::vector<uint8_t> payload;
        float expect[4];
    };
    std::vector<uint8_t> shorts(8);
    int16_t s[4] = {16384, -16384, 0, 32767};
    std::memcpy(shorts.data(), s, 8);
    const Case cases[] = {
        {"floats", 0x0010, Floats({0.1f, 0.2f, 0.3f, 0.9f}), {0.1f, 0.2f, 0.3f, 0.9f}},
        {"signed bytes", 0x0810, {127, 0x81, 0, 64}, {1.0f, -1.0f, 0.0f, 64 / 127.0f}},
        {"16-bit", 0x1010, shorts, {0.5f, -0.5f, 0.0f, 32767 / 32768.0f}},
        {"24-bit", 0x2010, {0x80, 0x00, 0x01, 0, 0, 0, 0x00, 0x00, 0x02, 0x7F, 0xFF, 0xFF},
         {-1.1920930e-7f, 0.0f, 2.3841858e-7f, 0.99999988f}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Record record(c.flags, c.payload);
        EVE_tdst_Event event = record.Event();
        float q[4];
        EVE_GetKeyQuaternion(q, &event);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(q[i], c.expect[i], 1e-6f) << i;
        // Only a float key takes four floats back; a compressed one keeps its form.
        float other[4] = {0.25f, 0.25f, 0.25f, 0.25f};
        std::vector<uint8_t> kept = record.bytes;
        EVE_SetKeyQuaternion(&event, other);
        if (c.flags == 0x0010)
            EXPECT_EQ(std::memcmp(record.bytes.data() + 4, other, 16), 0);
        else
            EXPECT_EQ(record.bytes, kept);
    }
}

TEST(KeyItems, slotsFollowTheFlagsAndPackedKeysTheirTrack) {
    // Two points, a quaternion, then a time curve of n = 2.
    std::vector<float> words{1, 2, 3, 4, 5, 6, 0, 0, 0, 1};
    uint32_t two = 2;
    std::vector<uint8_t> payload = Floats(words);
    payload.insert(payload.end(), reinterpret_cast<uint8_t *>(&two), reinterpret_cast<uint8_t *>(&two) + 4);
    std::vector<uint8_t> curve = Floats({2.0f, 0.5f, 1.0f});
    payload.insert(payload.end(), curve.begin(), curve.end());
    Record record(0x0002 | 0x0010 | 0x0008, payload);
    EVE_tdst_Event event = record.Event();
    EXPECT_EQ(EVE_KeyTranslationSlot(&event)[3], 4.0f);
    EXPECT_EQ(EVE_KeyMatrixSlot(&event), nullptr);
    EXPECT_EQ(static_cast<float *>(EVE_KeyQuaternionSlot(&event))[3], 1.0f);
    EXPECT_EQ(EVE_KeySecondRotationSlot(&event), nullptr);
    EXPECT_FLOAT_EQ(EVE_EvalTimeCurve(&event, 0.25f), 0.5f);
    EXPECT_FLOAT_EQ(EVE_EvalTimeCurve(&event, 1.0f), 1.5f);
    float set[4] = {0, 1, 0, 0};
    EVE_SetKeyQuaternion(&event, set);
    float got[4];
    EVE_GetKeyQuaternion(got, &event);
    EXPECT_EQ(got[1], 1.0f);

    // A curve of no steps leaves time alone.
    uint32_t none = 0;
    Record empty(0x0001 | 0x0008, [&] {
        auto p = Floats({0, 0, 0});
        p.insert(p.end(), reinterpret_cast<uint8_t *>(&none), reinterpret_cast<uint8_t *>(&none) + 4);
        return p;
    }());
    EVE_tdst_Event flat = empty.Event();
    EXPECT_EQ(EVE_EvalTimeCurve(&flat, 0.7f), 0.7f);

    // Packed keys: slot 1 of a buffer of 12-byte strides.
    std::vector<uint8_t> buffer = Floats({1, 2, 3, 7, 8, 9});
    EVE_tdst_Event events[2] = {{6, 0x0080, EVE_PackKey(16, 1)}, {6, 0x0080, EVE_PackKey(16, 1)}};
    EVE_tdst_Track track{nullptr, events, buffer.data(), 2, 0, 0xFFFF, 0};
    EVE_gst_Play.pst_Track = &track;
    EXPECT_EQ(EVE_KeyTranslationSlot(&events[1])[0], 7.0f);
    EVE_gst_Play.pst_Track = nullptr;
    EXPECT_EQ(EVE_KeyTranslationSlot(&events[1]), nullptr);
    EVE_tdst_Event nothing{6, 0x0080, 0};
    EXPECT_EQ(EVE_KeyFlags(&nothing), EVE_C_NoKey);
    EXPECT_EQ(EVE_KeyTranslationSlot(&nothing), nullptr);
}

} // namespace

// Interpolation-key items; see EVEkey.h.
#include "engine/events/EVEkey.h"

#include "engine/events/EVEkeycodec.h"
#include "engine/events/EVEplayer.h"

#include <cstring>

namespace {

constexpr uint16_t kMatrix = 0x0004, kCurve = 0x0008, kQuaternion = 0x0010, kSecond = 0x0040;

uint8_t *Payload(const EVE_tdst_Event *event) {
    uintptr_t data = event->ul_Data;
    if (!data) return nullptr;
    if (!EVE_IsPackedKey(data)) return reinterpret_cast<uint8_t *>(data) + 4;
    const EVE_tdst_Track *track = EVE_gst_Play.pst_Track;
    if (!track || !track->pc_KeyBuffer || event < track->pst_AllEvents ||
        event >= track->pst_AllEvents + track->uw_NumEvents)
        return nullptr;
    return track->pc_KeyBuffer + size_t(EVE_PackedKeySize(data) - 4) * size_t(event - track->pst_AllEvents);
}

uint8_t *Slot(const EVE_tdst_Event *event, uint16_t need, uint32_t offset) {
    uint16_t flags = EVE_KeyFlags(event);
    if (flags == EVE_C_NoKey || !(flags & need)) return nullptr;
    uint8_t *payload = Payload(event);
    return payload ? payload + offset : nullptr;
}

uint32_t VectorBytes(uint16_t flags) { return 12u * (flags & 3); }

} // namespace

uint16_t EVE_KeyFlags(const EVE_tdst_Event *event) {
    uintptr_t data = event->ul_Data;
    if (!data) return EVE_C_NoKey;
    if (EVE_IsPackedKey(data)) return EVE_PackedKeyFlags(data);
    return reinterpret_cast<const EVE_tdst_KeyRecord *>(data)->uw_KeyFlags;
}

float *EVE_KeyTranslationSlot(const EVE_tdst_Event *event) {
    return reinterpret_cast<float *>(Slot(event, 3, 0));
}

void *EVE_KeyMatrixSlot(const EVE_tdst_Event *event) { return Slot(event, kMatrix, VectorBytes(EVE_KeyFlags(event))); }

void *EVE_KeyQuaternionSlot(const EVE_tdst_Event *event) {
    uint16_t flags = EVE_KeyFlags(event);
    return Slot(event, kQuaternion, VectorBytes(flags) + (flags & kMatrix ? 68 : 0));
}

void *EVE_KeySecondRotationSlot(const EVE_tdst_Event *event) {
    uint16_t flags = EVE_KeyFlags(event);
    uint32_t at = (flags & 3) ? VectorBytes(flags) : (flags & kMatrix) ? 68 : 16;
    return Slot(event, kSecond, at);
}

uint32_t *EVE_KeyTimeCurveSlot(const EVE_tdst_Event *event) {
    uint16_t flags = EVE_KeyFlags(event);
    uint32_t at = VectorBytes(flags) + (flags & kMatrix ? 68 : 0) + (flags & kQuaternion ? 16 : 0);
    return reinterpret_cast<uint32_t *>(Slot(event, kCurve, at));
}

void EVE_GetKeyQuaternion(float out[4], const EVE_tdst_Event *event) {
    const uint8_t *slot = static_cast<const uint8_t *>(EVE_KeyQuaternionSlot(event));
    if (!slot) {
        out[0] = out[1] = out[2] = 0.0f;
        out[3] = 1.0f;
        return;
    }
    uint16_t flags = EVE_KeyFlags(event);
    if (flags & 0x0800) {
        for (int i = 0; i < 4; ++i) out[i] = float(int8_t(slot[i])) * 0.007874016f;
    } else if (flags & 0x1000) {
        int16_t v[4];
        std::memcpy(v, slot, 8);
        EVE_QuatFrom16(v, out);
    } else if (flags & 0x2000) {
        for (int i = 0; i < 4; ++i) {
            const uint8_t *b = slot + 3 * i;
            float magnitude = float(uint32_t(b[0] & 0x7F) << 16 | uint32_t(b[1]) << 8 | b[2]) * 1.1920930e-7f;
            out[i] = b[0] & 0x80 ? -magnitude : magnitude;
        }
    } else {
        std::memcpy(out, slot, 16);
    }
}

void EVE_SetKeyQuaternion(const EVE_tdst_Event *event, const float q[4]) {
    // A compressed form has no room for four floats.
    if (EVE_KeyFlags(event) & 0x3800) return;
    if (void *slot = EVE_KeyQuaternionSlot(event)) std::memcpy(slot, q, 16);
}

float EVE_EvalTimeCurve(const EVE_tdst_Event *event, float time) {
    const uint32_t *slot = EVE_KeyTimeCurveSlot(event);
    if (!slot) return time;
    uint32_t n;
    std::memcpy(&n, slot, 4);
    if (!n) return time;
    // Words after the count: s0, t1, s1, ..., t(n-1), s(n-1); t0 is 0.
    auto word = [&](uint32_t i) {
        float f;
        std::memcpy(&f, slot + 1 + i, 4);
        return f;
    };
    auto slope = [&](uint32_t k) { return word(2 * k); };
    auto start = [&](uint32_t k) { return k ? word(2 * k - 1) : 0.0f; };
    float sum = 0.0f;
    uint32_t k = 0;
    while (k + 1 < n && start(k + 1) <= time) {
        sum += (start(k + 1) - start(k)) * slope(k);
        ++k;
    }
    return sum + (time - start(k)) * slope(k);
}

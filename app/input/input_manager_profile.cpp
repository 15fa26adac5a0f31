// The input chunk of the profile file: version 256, the count of bound pairs,
// one 8-byte record per pair (action, slot, device kind, the joystick's vendor
// and product ids, code) and the sensitivity. Joysticks are stored by their ids,
// so a profile finds its pad again whatever the enumeration order.
#include "app/input/input_manager_pc.h"

#include "app/input/pc_device_joystick.h"
#include "app/profile_bytes.h"
#include "base/log.h"

#include <cmath>

namespace {

constexpr uint8_t kKindJoystick = 2;

} // namespace

void InputManagerPC::SaveData(ByteBuffer &buffer) const {
    uint32_t count = 0;
    for (const Pair &pair : m_bindings)
        if (pair.device != kInputUnbound) ++count;
    buffer.WriteU16(kInputChunkVersion);
    buffer.WriteU32(count);
    for (int action = 0; action < kInputActionCount; ++action)
        for (int slot = 0; slot < kInputSlotCount; ++slot) {
            const Pair &pair = m_bindings[action * kInputSlotCount + slot];
            if (pair.device == kInputUnbound) continue;
            uint16_t vendor = 0, product = 0;
            uint8_t kind = pair.device;
            if (pair.device >= kInputFirstJoystick) {
                size_t index = pair.device - kInputFirstJoystick;
                kind = kKindJoystick;
                if (index < m_joysticks.size()) {
                    vendor = m_joysticks[index]->GetVendor();
                    product = m_joysticks[index]->GetProduct();
                }
            }
            buffer.WriteU8(static_cast<uint8_t>(action));
            buffer.WriteU8(static_cast<uint8_t>(slot));
            buffer.WriteU8(kind);
            buffer.WriteU16(vendor);
            buffer.WriteU16(product);
            buffer.WriteU8(pair.code);
        }
    buffer.WriteF32(m_sensitivity);
}

void InputManagerPC::LoadData(ByteReader &reader) {
    for (Pair &pair : m_bindings) pair.device = kInputUnbound;
    uint16_t version = 0;
    uint32_t count = 0;
    bool complete = reader.ReadU16(version);
    if (complete && version != kInputChunkVersion) {
        DBG_Printf("[Warning] InputManagerPC::LoadData() - Unknown data version %hu\n", version);
        SetDefaultBindings();
        return;
    }
    complete = complete && reader.ReadU32(count);
    for (uint32_t i = 0; complete && i < count; ++i) {
        uint8_t action, slot, kind, code;
        uint16_t vendor, product;
        complete = reader.ReadU8(action) && reader.ReadU8(slot) && reader.ReadU8(kind) && reader.ReadU16(vendor) &&
                   reader.ReadU16(product) && reader.ReadU8(code);
        if (!complete) break;
        if (kind == kInputKeyboard || kind == kInputMouse) {
            SetBinding(slot, action, kind, code);
            continue;
        }
        if (kind != kKindJoystick) continue;
        for (size_t j = 0; j < m_joysticks.size(); ++j) {
            if (m_joysticks[j]->GetVendor() != vendor || m_joysticks[j]->GetProduct() != product) continue;
            SetBinding(slot, action, static_cast<uint8_t>(kInputFirstJoystick + j), code);
            break;
        }
    }
    // A sensitivity that is not a number counts as unreadable; any other value is kept as stored.
    float sensitivity = 0.0f;
    if (complete && reader.ReadF32(sensitivity) && std::isfinite(sensitivity)) {
        m_sensitivity = sensitivity;
        return;
    }
    DBG_Printf("[Error] InputManagerPC::LoadData() - Unable to read the input manager information\n");
    SetDefaultBindings();
}

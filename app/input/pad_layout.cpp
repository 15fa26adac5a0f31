/*
 * Turns the bytes of the gamepad entry into layout records and maps a record's code positions to
 * action numbers, so codes[i] goes with ActionOfCode(i).
 */
#include "app/input/pad_layout.h"

#include "app/profile_bytes.h"
#include "base/log.h"

#include <cmath>

int PadLayout::ActionOfCode(int index) {
    // Offsets 8..15 are actions 0..7, 16 and 17 are not used, then 9, 12..15,
    // the move stick (39, 38, 40, 37) and the look stick (43, 42, 44, 41).
    static const int8_t kAction[kCodeCount] = {0, 1, 2, 3, 4, 5, 6, 7, -1, -1, 9, 12,
                                               13, 14, 15, 39, 38, 40, 37, 43, 42, 44, 41};
    // A bad index gives -1 just as the two unused bytes do; index 10, which is offset 18, gives
    // action 9.
    return index >= 0 && index < kCodeCount ? kAction[index] : -1;
}

std::vector<PadLayout> PadLayout_Parse(const std::vector<uint8_t> &bytes) {
    std::vector<PadLayout> layouts;
    uint32_t size = static_cast<uint32_t>(bytes.size());
    if (size % PadLayout::kRecordSize)
        DBG_Printf("[Warning] InputManagerPC::Init() - gamepads.dat: %u trailing bytes ignored\n",
                   size % PadLayout::kRecordSize);
    ByteReader reader(bytes.data(), size);
    for (uint32_t i = 0; i < size / PadLayout::kRecordSize; ++i) {
        PadLayout layout{};
        // The reads run on without a seek, so their order and sizes must add up to the record: 2 +
        // 2 + 4 + 23 = 31.
        reader.ReadU16(layout.vendor);
        reader.ReadU16(layout.product);
        reader.ReadF32(layout.axisScale);
        reader.ReadBytes(layout.codes, PadLayout::kCodeCount);
        if (!std::isfinite(layout.axisScale)) {
            DBG_Printf("[Warning] InputManagerPC::Init() - gamepads.dat: record %u has no usable axis scale\n", i);
            // The record is kept with a neutral scale, so its codes stay usable.
            layout.axisScale = 1.0f;
        }
        layouts.push_back(layout);
    }
    return layouts;
}

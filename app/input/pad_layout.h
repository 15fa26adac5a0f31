// Pad layouts: the records of the data-pack entry "gamepads.dat" that give a pad,
// known by its vendor and product ids, an axis scale for its X and Y codes and
// the joystick codes of the actions it binds by default (255: not bound). A
// record is 31 bytes, little-endian; the entry holds whole records.
#pragma once

#include <cstdint>
#include <vector>

struct PadLayout {
    static constexpr uint32_t kRecordSize = 31;
    static constexpr int kCodeCount = 23; // the code bytes at offsets 8..30

    uint16_t vendor;
    uint16_t product;
    float axisScale;
    uint8_t codes[kCodeCount];

    // The action a code byte binds; -1 for the bytes that bind nothing.
    static int ActionOfCode(int index);
};

// Every whole record of an entry, in file order. Trailing bytes that do not make
// a record, and a scale that is not a finite number, are reported and dropped.
std::vector<PadLayout> PadLayout_Parse(const std::vector<uint8_t> &bytes);

// The kit's colour words keep red in the low byte (A-B-G-R); the device's keep
// blue there (A-R-G-B). Every colour handed to the device goes through this swap.
#pragma once

#include <cstdint>

inline uint32_t PC_ABGRToARGB(uint32_t colour) {
    return (colour & 0xFF00FF00u) | ((colour & 0xFF) << 16) | ((colour >> 16) & 0xFF);
}

// The kit's colour words keep red in the low byte (A-B-G-R); the device's keep
// blue there (A-R-G-B). Every colour handed to the device goes through this swap.
#pragma once

#include <cstdint>

// Channel INDEX (0 the lowest byte) of a packed colour, from 0 to 1.
inline float PC_ColourChannel(uint32_t colour, int index) { return float((colour >> (8 * index)) & 0xFF) / 255.0f; }

inline uint32_t PC_ABGRToARGB(uint32_t colour) {
    return (colour & 0xFF00FF00u) | ((colour & 0xFF) << 16) | ((colour >> 16) & 0xFF);
}

// What the input layer needs of its neighbours, gathered in one table of
// functions: the menus' page stack and the PC menu manager, the renderer's
// screenshot request, the local settings, the data pack, the frame clock and the
// application error code. The table starts with the real entry points; tests put
// their own in place to watch the menus or to drive time.
#pragma once

#include <cstdint>
#include <vector>

struct InputServices {
    uint32_t (*pageCount)();
    void (*keyDown)(uint32_t key, uint32_t character);
    void (*keyUp)(uint32_t key, uint32_t character);
    void (*mouseDown)(uint32_t kind, uint32_t position);
    void (*mouseUp)(uint32_t kind, uint32_t position);
    void (*doubleClick)(uint32_t kind, uint32_t position);
    void (*mouseMove)(uint32_t buttons, uint32_t position);
    void (*setCursor)(uint32_t position);
    uint32_t (*getCursor)();
    bool (*isInMenu)();

    void (*requestScreenshot)();
    void (*setLocalText)(const char *section, const char *key, const char *value);
    int (*getRegion)();
    // The whole entry; false when there is no data pack or no such entry.
    bool (*readDataPackEntry)(const char *name, std::vector<uint8_t> &bytes);
    // The frame clock's time in seconds.
    float (*clockSeconds)();
    void (*setErrorCode)(int code);
};

InputServices &Input_Services();
const InputServices &Input_DefaultServices();

// A menu position word: x in the low, y in the high 16 bits.
inline uint32_t Input_PositionWord(int x, int y) {
    return (static_cast<uint32_t>(x) & 0xFFFF) | (static_cast<uint32_t>(y) & 0xFFFF) << 16;
}
inline int Input_PositionX(uint32_t word) { return static_cast<int16_t>(word & 0xFFFF); }
inline int Input_PositionY(uint32_t word) { return static_cast<int16_t>(word >> 16); }

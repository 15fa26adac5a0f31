// The root of the menu library's class tree and the small records every part
// of it shares: page rectangles and points (signed 16-bit, y growing
// downwards), the key and mouse events in page coordinates, the page size,
// the truncations from float that the interpolations use, and the handler
// walk shared by every handler list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class MNU_CVisitor;

struct MNU_Rect {
    int16_t left = 0, right = 0, top = 0, bottom = 0;
};
struct MNU_Point {
    int16_t x = 0, y = 0;
};

// A key event: code 0 is a typed character; other codes are key numbers
// (8 backspace, 13 enter, 27 escape, 37 to 40 the arrows ...).
struct MNU_KeyEvent {
    int code = 0;
    uint16_t character = 0;
};
constexpr int MNU_kKeyEnter = 13, MNU_kKeyUp = 38, MNU_kKeyDown = 40;
// A mouse event: for presses, releases and double clicks the button concerned
// (1 left, 2 right); for moves the set of held buttons (bit 0 left, bit 1 right).
struct MNU_MouseEvent {
    int buttons = 0;
    int16_t x = 0, y = 0;
};
constexpr int MNU_kMouseLeft = 1;

// Edges included.
inline bool MNU_RectContains(const MNU_Rect &r, MNU_Point p) {
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

// Grows rect to cover other too.
inline void MNU_MergeRect(MNU_Rect &rect, const MNU_Rect &other) {
    if (other.left < rect.left) rect.left = other.left;
    if (other.right > rect.right) rect.right = other.right;
    if (other.top < rect.top) rect.top = other.top;
    if (other.bottom > rect.bottom) rect.bottom = other.bottom;
}

// The current package's page size; 640 x 480 until a package sets it.
struct MNU_Size {
    int16_t width, height;
};
extern MNU_Size MNU_PageSize;

class MNU_CObject {
public:
    virtual ~MNU_CObject() = default;
    virtual void Accept(MNU_CVisitor &visitor) = 0;
};

// Truncation toward zero that never overflows: NaN gives 0, values outside
// the 32-bit range saturate. The narrower results wrap as a C cast does.
int32_t MNU_TruncInt(float value);
inline int16_t MNU_TruncInt16(float value) { return static_cast<int16_t>(MNU_TruncInt(value)); }
inline int8_t MNU_TruncInt8(float value) { return static_cast<int8_t>(MNU_TruncInt(value)); }
inline uint8_t MNU_TruncByte(float value) { return static_cast<uint8_t>(MNU_TruncInt(value)); }

// Asks the handlers from the last added to the first, skipping disabled ones,
// until one answers true; answers whether one did.
template <class Handler, class Call>
bool MNU_NotifyHandlers(const std::vector<Handler *> &handlers, Call call) {
    for (size_t i = handlers.size(); i-- > 0;)
        if (handlers[i]->m_bEnabled && call(*handlers[i])) return true;
    return false;
}

// Rippling water: two grids of heights (current and previous) propagate
// waves; drops fall at random or wander, and the slope towards the right
// neighbour picks each pixel's colour. The wandering drops and the frame
// counter are shared by all water textures.
#include "graphics/textures/texture_procedural.h"

#include "base/memory/allocator.h"
#include "sdk/MATHs/MATHrand.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Simulates each texture's surface in three stages: creation builds zeroed grids and a colour
// table, the drop step disturbs both grids, and the compute step advances the wave and writes
// pixels. The grids exchange roles after every computed step, so their pointers must be read
// afresh from the state each time. The counter here advances once per drop call, hence several
// times a frame with several water textures.
int g_frame = 0;
// Heading and position of the two wandering drops. Positions grow without limit and are wrapped
// only when used.
float g_angle[2] = {0.0f, 0.0f};
float g_x[2] = {0.0f, 0.0f};
float g_y[2] = {0.0f, 0.0f};

// Below this size a drop's cells would leave the grid.
constexpr int kMinDropSize = 9;

} // namespace

void *TEX_Water_Create(const uint8_t *, uint32_t, uint16_t width, uint16_t height) {
    auto *state = static_cast<TEX_tdst_WaterState *>(Mem_AllocZeroed(sizeof(TEX_tdst_WaterState)));
    const uint32_t cells = uint32_t(width) * height;
    state->pw_Current = static_cast<int16_t *>(Mem_AllocZeroed(cells * 2));
    state->pw_Previous = static_cast<int16_t *>(Mem_AllocZeroed(cells * 2));
    for (int n = 0; n < 256; n++) {
        // Two full sine periods span the 256 entries. Entry 128, a flat surface, comes out fully
        // transparent; entry 160 is opaque mid-grey (0xFF808080), while entry 96 is opaque black
        // because grey is given only above 128.
        const float x = float(n) * 12.566371f / 256.0f;
        const float s = std::sin(x);
        const auto alpha = uint32_t(int(std::fabs(s) * 255.0f));
        const auto grey = n > 128 ? uint32_t(int(s * s * s * s * 128.0f)) : 0u;
        state->aul_Colours[n] = alpha << 24 | grey << 16 | grey << 8 | grey;
    }
    return state;
}

void TEX_Proc_FreeBuffers(TEX_tdst_Procedural *entry) {
    // Both states start with their two grid pointers.
    auto *grids = static_cast<void **>(entry->p_State);
    if (!grids)
        return;
    Mem_Free(grids[0]);
    Mem_Free(grids[1]);
    Mem_Free(grids);
    entry->p_State = nullptr;
}

void TEX_Water_AddDrops(TEX_tdst_Procedural *entry) {
    auto *state = static_cast<TEX_tdst_WaterState *>(entry->p_State);
    g_frame++;
    const int c = MATH_rand() % 100;
    const int w = entry->w_Width, h = entry->w_Height;
    // With at least 9 cells a side, the divisors w - 8 and h - 8 below are never zero.
    if (!state || w < kMinDropSize || h < kMinDropSize)
        return;
    int x[4], y[4];
    for (int d = 0; d < 2; d++) {
        x[d] = MATH_rand() % (w - 8) + 4;
        y[d] = MATH_rand() % (h - 8) + 4;
    }
    for (int d = 0; d < 2; d++) {
        g_angle[d] += float(50 - MATH_rand() % 100) / 200.0f;
        g_x[d] += std::sin(g_angle[d]) * float(c) * 0.02f;
        g_y[d] += std::cos(g_angle[d]) * float(c) * 0.02f;
        // The unsigned remainder keeps negative positions in range: at width 64, -1 becomes 63,
        // which the limit below lowers to 56, leaving room for the drop's second column.
        x[2 + d] = int(unsigned(int(g_x[d])) % unsigned(w));
        y[2 + d] = int(unsigned(int(g_y[d])) % unsigned(h));
        x[2 + d] = std::min(x[2 + d], w - 8);
        y[2 + d] = std::min(y[2 + d], h - 8);
    }
    // Swings between -200 and 200 about every 31 calls, so drops alternately push up and pull
    // down.
    const auto amplitude = int(std::sin(double(g_frame) * 0.2) * 200.0);
    for (int d = 0; d < 4; d++)
        for (int16_t *grid : {state->pw_Current, state->pw_Previous})
            for (const int cell : {(y[d] + 1) * w + x[d], (y[d] + 1) * w + x[d] + 1, (y[d] + 2) * w + x[d],
                                   (y[d] + 2) * w + x[d] + 1})
                grid[cell] = int16_t(grid[cell] + amplitude);
}

int TEX_Water_Compute(TEX_tdst_Procedural *entry) {
    auto *state = static_cast<TEX_tdst_WaterState *>(entry->p_State);
    const int w = entry->w_Width, h = entry->w_Height;
    if (!state || w < 2 || h < 2)
        return 0;
    int16_t *a = state->pw_Current, *b = state->pw_Previous;
    // Zeroed top and bottom rows act as fixed edges for the neighbour sums.
    std::fill(a, a + w, 0);
    std::fill(b, b + w, 0);
    std::fill(a + (h - 1) * w, a + h * w, 0);
    std::fill(b + (h - 1) * w, b + h * w, 0);
    for (int r = 1; r < h - 1; r++) {
        for (int c = 1; c < w - 1; c++) {
            const int cell = r * w + c;
            // Here a is the older grid and b the newer, so a can be overwritten in place.
            // Neighbours 100, 100, 0 and 0 with an old height of 20 give 100 - 20 = 80.
            int v = ((b[cell - w] + b[cell + w] + b[cell - 1] + b[cell + 1]) >> 1) - a[cell];
            v -= v >> 8;
            a[cell] = int16_t(std::clamp(v, -8192, 8192));
        }
        a[r * w + w - 1] = b[r * w + w - 1] = 0;
        a[(r + 1) * w] = b[(r + 1) * w] = 0;
    }
    const int cells = w * h;
    for (int i = 0; i < cells; i++) {
        // Further damping of about 1/64: 640 becomes 630, while positive heights below 64 stay as
        // they are.
        a[i] = int16_t(a[i] - (a[i] >> 6));
        b[i] = int16_t(b[i] - (b[i] >> 6));
    }
    // The newest heights are now in pw_Previous; the drawn grid is one step older and is
    // overwritten next time.
    std::swap(state->pw_Current, state->pw_Previous);
    const int16_t *shown = state->pw_Current;
    for (int i = 0; i < cells; i++) {
        const int right = i + 1 < cells ? shown[i + 1] : 0;
        // The signed byte keeps the index within 0 to 255. A height difference of 640 gives 10,
        // hence colour 138.
        const auto slope = int8_t(uint8_t(((shown[i] - right) >> 6) & 0xFF));
        entry->p_Pixels[i] = state->aul_Colours[128 + slope];
    }
    return 1;
}

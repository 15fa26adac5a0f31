// Fire: two grids of heat values; each frame heat rises (mode 0, into the
// other grid) or spreads in place (mode 1), and a palette from black through
// white gives each cell's colour. Fires start in mode 0.
#include "graphics/textures/texture_procedural.h"

#include "base/memory/allocator.h"

#include <utility>

namespace {

// Nothing is masked here, so an argument above 255 would spill into the channel above it.
uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

} // namespace

void *TEX_Fire_Create(const uint8_t *, uint32_t, uint16_t width, uint16_t height) {
    auto *state = static_cast<TEX_tdst_FireState *>(Mem_AllocZeroed(sizeof(TEX_tdst_FireState)));
    const uint32_t cells = uint32_t(width) * height;
    state->puc_Current = static_cast<uint8_t *>(Mem_AllocZeroed(cells));
    state->puc_Previous = static_cast<uint8_t *>(Mem_AllocZeroed(cells));
    // Four ramps of 64 entries: yellow fading in, yellow to white, solid white, then everything
    // fading out. Heat 32 gives (128, 128, 128, 0); heat 255 gives fade 0, so the coldest and the
    // hottest cells both have alpha 0.
    for (uint32_t d = 0; d < 64; d++) {
        state->aul_Palette[d] = Argb(4 * d, 4 * d, 4 * d, 0);
        state->aul_Palette[64 + d] = Argb(255, 255, 255, 4 * d);
        state->aul_Palette[128 + d] = Argb(255, 255, 255, 255);
        const uint32_t fade = 4 * (63 - d);
        state->aul_Palette[192 + d] = Argb(fade, fade, fade, fade);
    }
    return state;
}

int TEX_Fire_Compute(TEX_tdst_Procedural *entry) {
    auto *state = static_cast<TEX_tdst_FireState *>(entry->p_State);
    const int w = entry->w_Width, h = entry->w_Height;
    if (!state || w < 3 || h < 3)
        return 0;
    if (state->l_Mode == 0) {
        uint8_t *a = state->puc_Current;
        const uint8_t *b = state->puc_Previous;
        // Row r feeds row r + 2, so stopping at h - 4 puts the last write on row h - 2. Four
        // neighbours of 160 give 160 - 10 = 150.
        for (int r = 1; r <= h - 4; r++)
            for (int c = 1; c <= w - 2; c++) {
                const int s = (b[(r - 1) * w + c] + b[(r + 1) * w + c] + b[r * w + c + 1] + b[r * w + c - 1]) >> 2;
                a[(r + 2) * w + c] = uint8_t(s - (s >> 4));
            }
        // The new grid becomes the next frame's source, and the palette pass below reads the grid
        // that was the source this time.
        std::swap(state->puc_Current, state->puc_Previous);
    } else {
        uint8_t *a = state->puc_Current;
        // Going down from the last cell, the reads hit lower cells not yet overwritten; the lowest
        // p is 2 * w, so p - 2 * w stays in the grid.
        for (int p = w * h - 1, n = 0; n < (h - 2) * w; p--, n++)
            a[p] = uint8_t((a[p - w] + a[p - w - 1] + a[p - 2 * w] + a[p - w + 1]) >> 2);
    }
    const uint8_t *heat = state->puc_Current;
    for (int i = 0; i < w * h; i++)
        entry->p_Pixels[i] = state->aul_Palette[heat[i]];
    return 1;
}

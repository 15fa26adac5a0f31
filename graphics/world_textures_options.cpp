// The display's texture options and budgets; see textures.h.
#include "graphics/textures.h"

void TextureOptions_Init(uint32_t *options) {
    constexpr uint32_t kInitial[8] = {0x0090710D, 1024, 0x1000000, 0, 0, 0x80000, 0, 0};
    for (int i = 0; i < 8; ++i) options[i] = kInitial[i];
}

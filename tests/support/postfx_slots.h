// The renderer's post-processing slots filled with their effects (without a
// device nothing draws) and every effect switched off, for the tests of the
// models that switch and tune them: what a model sent reads back through
// PostFX_IsEffectEnabled and PostFX_GetEffectValue. The slots are emptied
// and the effects switched off again when it goes.
#pragma once

#include "graphics/pc/postfx_mgr.h"

class PostFXSlots {
public:
    PostFXSlots() {
        g_PostFXMgr.Init(nullptr, nullptr);
        AllOff();
    }
    ~PostFXSlots() {
        AllOff();
        g_PostFXMgr.Destroy();
    }
    PostFXSlots(const PostFXSlots &) = delete;
    PostFXSlots &operator=(const PostFXSlots &) = delete;

private:
    static void AllOff() {
        for (uint32_t n = 0; n < kPostFXEffects; ++n) PostFX_SetEffectEnabled(n, 0);
    }
};

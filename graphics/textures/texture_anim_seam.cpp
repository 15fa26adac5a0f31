/*
 * Stub that leaves the texture passed to it untouched.
 */
#include "graphics/textures/texture_anim.h"

void TEX_Anim_Release(TEX_tdst_Texture *) {}

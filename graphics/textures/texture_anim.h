// Animated textures: a texture whose frames are other textures of the list.
#pragma once

struct TEX_tdst_Texture;

// Releases the animation record of an animated texture and its frames' uses.
void TEX_Anim_Release(TEX_tdst_Texture *texture);

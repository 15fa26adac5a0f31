// Not built: procedural textures. No procedural state or pixels are made.
#include "graphics/textures.h"

#include "graphics/textures/texture_file.h"

void TEX_Proc_Init() {}
void TEX_Proc_FreeAll() {}
void *TEX_Proc_CreateState(uint16_t, const uint8_t *, uint32_t, uint16_t, uint16_t) { return nullptr; }

void TEX_Proc_Add(int16_t, TEX_tdst_FileInfo *) {}
void TEX_Proc_AllocPixels() {}

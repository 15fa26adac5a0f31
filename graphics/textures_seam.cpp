// Not built: procedural textures and font records. No procedural state or pixels are made and no font record is kept.
#include "graphics/textures.h"

#include "graphics/textures/texture_file.h"

void TEX_Proc_Init() {}
void TEX_Proc_FreeAll() {}
void *TEX_Proc_CreateState(uint16_t, const uint8_t *, uint32_t, uint16_t, uint16_t) { return nullptr; }

void TEX_Proc_Add(int16_t, TEX_tdst_FileInfo *) {}
void TEX_Proc_AllocPixels() {}

void TEX_Font_Load(uint32_t, TEX_tdst_FileInfo *) {}
void TEX_Font_QueueKeyChange(uint32_t, uint32_t) {}
void TEX_Font_ApplyPendingKeys() {}

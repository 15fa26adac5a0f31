// What the kit's display and start-up call in the texture list, the
// procedural textures and the world texture set-up.
#pragma once

#include <cstdint>

struct DisplayData;
struct WOR_tdst_World;

void TEX_List_Init();
void TEX_List_Close();
void TEX_Proc_Init();
// Frees the procedural textures of the current display.
void TEX_Proc_FreeAll();
// The state a procedural type's create operation makes from the file's data.
void *TEX_Proc_CreateState(uint16_t type, const uint8_t *data, uint32_t size, uint16_t width, uint16_t height);

struct TEX_tdst_FileInfo;
// The font record of a texture read with its pixels whose header has the font flag.
void TEX_Font_Load(uint32_t textureKey, TEX_tdst_FileInfo *info);
// Uploads the textures the world uses to the display's device.
void Display_LoadWorldTextures(DisplayData *display, WOR_tdst_World *world);

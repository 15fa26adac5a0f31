// What the kit's display and start-up call in the texture list, the
// procedural textures and the world texture set-up.
#pragma once

#include <cstdint>

struct DisplayData;
struct WOR_tdst_World;
struct TEX_tdst_FileInfo;

void TEX_List_Init();
void TEX_List_Close();
// Frees the procedural textures of the current display.
void TEX_Proc_FreeAll();
// The state a procedural type's create operation makes from the file's data.
void *TEX_Proc_CreateState(uint16_t type, const uint8_t *data, uint32_t size, uint16_t width, uint16_t height);
// Frees a state a texture file's read made and no procedural entry took (null: nothing).
void TEX_Proc_FreeState(uint32_t type, void *state);

// The display's texture options at creation: option flags 0x0090710D, the
// normal budget of 16 MB and the second-class budget of 512 KB.
void TextureOptions_Init(uint32_t *options);
// Uploads the textures the world uses to the display's device (see
// world_textures.cpp); the engine says which (Display_CollectWorldTextures,
// engine/render/object_draw.h, through GFX_gst_EngineLinks). Only when a
// texture was added for loading since the last set-up (TEX_List_HasNewTextures).
void Display_LoadWorldTextures(DisplayData *display, WOR_tdst_World *world);
struct TEX_tdst_Texture;
// The header pass of one texture and what it depends on (arrays: the set-up's working arrays).
void Display_PrepareTexture(DisplayData *display, TEX_tdst_Texture *texture, TEX_tdst_FileInfo *info, void *arrays);
// A palette pair drawn as true colour: the pixel texture's indices expanded through the palette.
void Display_ConvertPalettedTexture(DisplayData *display, TEX_tdst_Texture *texture, TEX_tdst_FileInfo *info,
                                    TEX_tdst_FileInfo *pixels);
bool IntArray_Contains(const int16_t *array, int count, int16_t value);
// Device bytes of the textures on the device, as the last set-up counted them.
extern int64_t TEX_gl_DeviceBytes;
// A procedural texture of the world and the pixel buffers of all of them.
void TEX_Proc_Add(int16_t texture, TEX_tdst_FileInfo *info);
void TEX_Proc_AllocPixels();

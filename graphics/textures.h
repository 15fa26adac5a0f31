// What the kit's display and start-up call in the texture list, the
// procedural textures and the world texture set-up.
#pragma once

struct DisplayData;
struct WOR_tdst_World;

void TEX_List_Init();
void TEX_List_Close();
void TEX_Proc_Init();
// Frees the procedural textures of the current display.
void TEX_Proc_FreeAll();
// Uploads the textures the world uses to the display's device.
void Display_LoadWorldTextures(DisplayData *display, WOR_tdst_World *world);

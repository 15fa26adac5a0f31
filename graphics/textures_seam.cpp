#include "graphics/textures.h"

void TEX_List_Init() {}
void TEX_List_Close() {}
void TEX_Proc_Init() {}
void TEX_Proc_FreeAll() {}

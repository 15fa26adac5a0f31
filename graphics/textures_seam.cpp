#include "graphics/textures.h"

void TEX_Proc_Init() {}
void TEX_Proc_FreeAll() {}

/*
 * Gives the shader key's reset entry point an empty body.
 */
#include "graphics/pc/pc_entry_points.h"

void PCShaderState_ResetKey() {}

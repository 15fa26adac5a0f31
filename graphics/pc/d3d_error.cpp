/*
 * Turns Direct3D result and format codes into readable names; D3DError passes on what LOG_Printf
 * returns.
 */
#include "graphics/pc/d3d_error.h"

#include "base/log.h"
#include "platform/d3d/d3dx_names.h"

int D3DError(const char *function, const char *call, int32_t result) {
    return LOG_Printf("[D3DError] %s() - Call to %s() failed [%s]\n", function, call, d3d::ResultName(result));
}

const char *D3DFMT_Name(uint32_t format) { return d3d::FormatName(format); }

// The renderer's error line for a failed Direct3D or D3DX call, and the
// Direct3D 9 names of pixel formats for the device log. The renderer never
// stops on such a failure: each caller decides what happens next.
#pragma once

#include <cstdint>

// Writes "[D3DError] func() - Call to call() failed [RESULT_NAME]" to the main log.
int D3DError(const char *function, const char *call, int32_t result);
// "D3DFMT_A8R8G8B8", "D3DFMT_DXT1", ...; "<Unknown>" for a value that is no format.
const char *D3DFMT_Name(uint32_t format);

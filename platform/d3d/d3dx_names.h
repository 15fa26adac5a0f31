// Names for the renderer's log: result codes as the error library spells them
// and pixel formats by their Direct3D 9 enumerator names.
#pragma once

#include <cstdint>

namespace d3d {

// "D3DERR_INVALIDCALL", "E_OUTOFMEMORY", ...; "Unknown" for any other code.
const char *ResultName(int32_t result);
// "D3DFMT_A8R8G8B8", "D3DFMT_DXT1", ...; "<Unknown>" for a value that is no format.
const char *FormatName(uint32_t format);

} // namespace d3d

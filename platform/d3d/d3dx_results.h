// The result code of the D3DX-shaped utilities beside the device's own
// (d3d_types.h): data that cannot be read as what the call expects.
#pragma once

#include "platform/d3d/d3d_types.h"

namespace d3d {

constexpr Result D3DXERR_INVALIDDATA = int32_t(0x88760B59);

} // namespace d3d

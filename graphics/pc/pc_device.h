// The renderer's one Direct3D device, published by PCRender for every manager
// (null while there is none, and between a failed reset and the next good one).
#pragma once

namespace d3d {
class Device;
}

extern d3d::Device *g_pD3DDevice;

// The Direct3D formats "Hardware.INI" speaks of, with the names it gives them:
// the launcher writes the ones the adapter supports, the game reads them back
// by their names. Depth index 0 is the 16-bit adapter format, 1 the 32-bit
// one; an adapter format's name is also the section of its format lists.
#pragma once

#include "platform/d3d/d3d_types.h"

namespace hwini {

struct Format {
    d3d::Format code;
    const char *name;
};

constexpr Format kAdapterFormats[2] = {{d3d::FMT_R5G6B5, "D3DFMT_R5G6B5"}, {d3d::FMT_X8R8G8B8, "D3DFMT_X8R8G8B8"}};
constexpr Format kTextureFormats[] = {
    {d3d::FMT_A8R8G8B8, "D3DFMT_A8R8G8B8"}, {d3d::FMT_X8R8G8B8, "D3DFMT_X8R8G8B8"},
    {d3d::FMT_R5G6B5, "D3DFMT_R5G6B5"},     {d3d::FMT_A1R5G5B5, "D3DFMT_A1R5G5B5"},
    {d3d::FMT_X1R5G5B5, "D3DFMT_X1R5G5B5"}, {d3d::FMT_P8, "D3DFMT_P8"},
    {d3d::FMT_DXT1, "D3DFMT_DXT1"},         {d3d::FMT_DXT3, "D3DFMT_DXT3"},
    {d3d::FMT_DXT5, "D3DFMT_DXT5"},
};
constexpr Format kRenderTargets[] = {{d3d::FMT_A8R8G8B8, "D3DFMT_A8R8G8B8"}, {d3d::FMT_R5G6B5, "D3DFMT_R5G6B5"}};
constexpr Format kDepthFormats[] = {{d3d::FMT_D16, "D3DFMT_D16"},
                                    {d3d::Format(77), "D3DFMT_D24X8"},
                                    {d3d::FMT_D24S8, "D3DFMT_D24S8"},
                                    {d3d::Format(71), "D3DFMT_D32"}};

} // namespace hwini

// The Direct3D formats "Hardware.INI" speaks of, with the names it gives them:
// the launcher writes the ones the adapter supports, the game reads them back
// by their names. Depth index 0 is the 16-bit adapter format, 1 the 32-bit
// one; an adapter format's name is also the section of its format lists.
#pragma once

#include "platform/d3d/d3d_types.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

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

// The full-screen sizes the game offers; 640 x 480 is not one of them.
constexpr uint32_t kAcceptedSizes[][2] = {{800, 600},   {1024, 768},  {1280, 960},
                                          {1440, 1152}, {1600, 1200}, {2048, 1536}};

using Sizes = std::vector<std::pair<int32_t, int32_t>>;

// The usable modes of "VIDEO"/"Resolutions" and "VIDEO"/"AdapterFormats", per
// depth index, as the game reads them: the accepted sizes at 16 or 32 bits
// ("width,height,depth,..."; the walk ends where a comma is missing or
// nothing follows the comma after a depth), each depth's list emptied when
// its adapter format is not named. The launcher asks the same of a file it
// finds, so it never keeps one the game would find no mode in.
inline void UsableModes(const std::string &resolutions, const std::string &adapters, Sizes (&modes)[2]) {
    size_t at = 0;
    auto number = [&resolutions, &at] { // an unsigned decimal (none reads as 0), clamped to 32 bits
        uint64_t value = 0;
        while (at < resolutions.size() && resolutions[at] >= '0' && resolutions[at] <= '9')
            value = std::min<uint64_t>(value * 10 + uint32_t(resolutions[at++] - '0'), 0xFFFFFFFFu);
        return uint32_t(value);
    };
    for (bool more = true; more;) {
        uint32_t triple[3];
        for (int i = 0; i < 3 && more; ++i) {
            triple[i] = number();
            more = i == 2 || (at < resolutions.size() && resolutions[at++] == ',');
        }
        if (!more) break;
        for (const auto &size : kAcceptedSizes)
            if (size[0] == triple[0] && size[1] == triple[1] && (triple[2] == 16 || triple[2] == 32))
                modes[triple[2] == 16 ? 0 : 1].emplace_back(int32_t(triple[0]), int32_t(triple[1]));
        more = at < resolutions.size() && resolutions[at++] == ',' && at < resolutions.size();
    }
    for (int depth = 0; depth < 2; ++depth)
        if (adapters.find(kAdapterFormats[depth].name) == std::string::npos) modes[depth].clear();
}

} // namespace hwini

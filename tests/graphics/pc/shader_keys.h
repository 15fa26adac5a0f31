// Feature keys shared by the shader tests.
#pragma once

#include "graphics/pc/pc_shader_state.h"

#include <cstdint>
#include <vector>

inline uint32_t KeyLight(uint32_t slot, uint32_t type) { return type << PCKey_LightShift(slot); }

// Every fragment in some key: each light kind in each slot, skinning, both
// generations, depth push, point size, shadow map, both fogs, 0-4 texture sets
// and swapped streams. Each text must assemble.
inline std::vector<uint32_t> EveryFragmentKeys() {
    std::vector<uint32_t> keys;
    for (uint32_t slot = 0; slot < 4; ++slot)
        for (uint32_t type = 1; type <= 4; ++type)
            keys.push_back(0x140000 | PCKEY_Normals | PCKEY_Lighting | KeyLight(0, slot ? 1 : 0) | KeyLight(slot, type));
    keys.push_back(PCKEY_Transformed | PCKEY_Normals | PCKEY_Skinning | PCKEY_Lighting | KeyLight(0, PCLIGHT_Omni) |
                   (1u << PCKEY_TextureSetShift));
    keys.push_back(0x140000 | PCKEY_Normals | PCKEY_TexGen0 | PCKEY_TexGen1 | PCKEY_DepthPush);
    keys.push_back(PCKEY_Transformed | PCKEY_VertexColour | PCKEY_PointSprites);
    keys.push_back(0x140000 | PCKEY_VertexColour | PCKEY_ShadowMap);
    for (uint32_t sets = 0; sets <= 4; ++sets) keys.push_back(PCKEY_Transformed | (sets << PCKEY_TextureSetShift));
    keys.push_back(PCKEY_Transformed | PCKEY_VertexColour | (2u << PCKEY_TextureSetShift) | PCKEY_SwappedStreams);
    keys.push_back(PCKEY_VertexColour | (1u << PCKEY_TextureSetShift));
    return keys;
}


// The vertex-shader generator. The renderer has no shader files: for every
// feature key PCShaderState asks for, VertexShaderMgr (one global,
// g_VertexShaderMgr) writes a vs_1_1 text from fixed fragments, assembles it,
// keeps the shader in a cache keyed by the key and sets it. The cache empties
// only at a device reset or at close. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>

namespace d3d {
class Device;
class Shader;
} // namespace d3d
class PCShaderText;

class VertexShaderMgr {
public:
    void Init(d3d::Device *device);
    // Sets the shader for the key, building it on first use. False when the
    // key has no usable shader (its creation failed), so its draws are skipped.
    bool Set(uint32_t key, uint32_t word2);
    void CreateWaterShader();
    void Release();

    // The text for a key; `invertFogRange` picks the second fog variant.
    static void BuildText(uint32_t key, bool invertFogRange, PCShaderText &text);
    // The fixed water shader's text (key bit 23), made only with the water
    // option and both shader models; without them keys with the bit draw nothing.
    static void BuildWaterText(PCShaderText &text);
    bool HasWaterShader() const { return m_water != nullptr; }
    size_t CachedCount() const { return m_cache.size(); }

private:
    struct Entry {
        d3d::Shader *shader = nullptr; // null when creation failed after a good assembly
    };
    d3d::Device *m_device = nullptr;
    std::map<std::pair<uint32_t, uint32_t>, Entry> m_cache;
    d3d::Shader *m_water = nullptr;
    bool m_waterCreated = false;
};

extern VertexShaderMgr g_VertexShaderMgr;

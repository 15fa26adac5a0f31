// The vertex-shader cache (see vertex_shader_mgr.h).
#include "graphics/pc/vertex_shader_mgr.h"

#include "graphics/pc/d3d_error.h"
#include "graphics/pc/pc_links.h"
#include "graphics/pc/pc_shader_state.h"
#include "graphics/pc/pc_shader_text.h"
#include "platform/d3d/d3dx_shader.h"
#include "platform/d3d/device.h"

// Turns feature keys into vertex shaders on demand: the text is built, assembled, created on the
// device and kept in a map, so a repeated key costs one lookup. Water keys go round the map to a
// single separate shader with its own created flag. Init must come before Set, which refuses
// without a device; Release drops the shaders together with the device pointer, so Init is then
// needed again.
VertexShaderMgr g_VertexShaderMgr;

void VertexShaderMgr::Init(d3d::Device *device) {
    m_device = device;
    m_waterCreated = false;
    CreateWaterShader();
}

bool VertexShaderMgr::Set(uint32_t key, uint32_t word2) {
    if (!m_device) return false;
    if (key & PCKEY_Water) {
        // CreateWaterShader binds what it makes, so only the other branch has to set the shader
        // itself.
        if (!m_waterCreated) CreateWaterShader();
        else m_device->SetVertexShader(m_water);
        return m_water != nullptr;
    }
    auto found = m_cache.find({key, word2});
    if (found != m_cache.end()) {
        m_device->SetVertexShader(found->second.shader);
        return found->second.shader != nullptr;
    }
    PCShaderText text;
    BuildText(key, (PCRender_ReadSettings().caps & PCCAPS_InvertFogRange) != 0, text);
    d3d::D3DXBuffer *code = nullptr;
    d3d::Result result = d3d::D3DXAssembleShader(text.Text(), text.Length(), nullptr, nullptr, 0, &code, nullptr);
    // A text that fails to assemble is not cached: the next Set with this key builds and reports
    // it again.
    if (result != d3d::OK) {
        D3DError("VertexShaderMgr::Set", "D3DXAssembleShader", result);
        return false;
    }
    Entry entry;
    result = m_device->CreateVertexShader(static_cast<const uint32_t *>(code->GetBufferPointer()), &entry.shader);
    code->Release();
    if (result != d3d::OK) {
        entry.shader = nullptr;
        D3DError("VertexShaderMgr::Set", "IDirect3DDevice9::CreateVertexShader", result);
    }
    // A failed creation is stored too, as null, so later calls return false from the lookup
    // without trying again.
    m_cache[{key, word2}] = entry;
    m_device->SetVertexShader(entry.shader);
    return entry.shader != nullptr;
}

void VertexShaderMgr::CreateWaterShader() {
    const PCRenderSettings settings = PCRender_ReadSettings();
    // Leaving here keeps m_waterCreated false, so the next water key reads the settings again;
    // past this point one attempt counts even if it fails.
    if (!m_device || !PCRender_Option(settings, PCOPT_Water) || !(settings.caps & PCCAPS_PixelShader11) ||
        !(settings.caps & PCCAPS_VertexShader11))
        return;
    if (m_water) m_water->Release();
    m_water = nullptr;
    PCShaderText text;
    BuildWaterText(text);
    d3d::D3DXBuffer *code = nullptr;
    d3d::Result result = d3d::D3DXAssembleShader(text.Text(), text.Length(), nullptr, nullptr, 0, &code, nullptr);
    if (result != d3d::OK) {
        D3DError("VertexShaderMgr::CreateWaterShader", "D3DXAssembleShader", result);
    } else {
        result = m_device->CreateVertexShader(static_cast<const uint32_t *>(code->GetBufferPointer()), &m_water);
        code->Release();
        if (result != d3d::OK) {
            m_water = nullptr;
            D3DError("VertexShaderMgr::CreateWaterShader", "IDirect3DDevice9::CreateVertexShader", result);
        }
    }
    m_device->SetVertexShader(m_water);
    m_waterCreated = true;
}

void VertexShaderMgr::Release() {
    for (auto &entry : m_cache)
        if (entry.second.shader) entry.second.shader->Release();
    m_cache.clear();
    if (m_water) m_water->Release();
    m_water = nullptr;
    m_waterCreated = false;
    m_device = nullptr;
}

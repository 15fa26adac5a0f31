// Fixture of the shader draw tests: a device (d3d_fixture.h) plus helpers that
// assemble texts into the device's shader objects, bind one-texel textures and
// draw a full-target quad or a single point whose vertex data the test gives.
#pragma once

#include "d3d_fixture.h"
#include "platform/d3d/shader_program.h"

#include <string>
#include <utility>
#include <vector>

namespace shadertest {

using namespace d3d;

struct Rgba {
    float r, g, b, a;
};

// The colour a byte-per-channel texel or target stores for v (rounded).
Color ToColor(Rgba v);
// v as it comes back from a byte-per-channel texel.
Rgba Quantised(Rgba v);

class ShaderDeviceTest : public d3dtest::DeviceTest {
protected:
    void TearDown() override;

    // Assembled and created; released at the end of the test. Null (and a
    // failed expectation) when the text does not assemble.
    Shader *VertexShader(const std::string &text);
    Shader *PixelShader(const std::string &text);
    // A texture of one row of texels on `stage`, point-sampled.
    void BindTexels(uint32_t stage, const std::vector<Rgba> &texels);
    // Vertex elements, all FLOAT4, at 16-byte steps, with these usages.
    void DeclareFloat4Inputs(const std::vector<std::pair<uint8_t, uint8_t>> &usages);
    void SetVertexConstant(uint32_t reg, Rgba v) { m_device->SetVertexShaderConstantF(reg, &v.r, 1); }
    void SetPixelConstant(uint32_t reg, Rgba v) { m_device->SetPixelShaderConstantF(reg, &v.r, 1); }

    // Clears to black, draws and answers the colour of the centre pixel; the
    // quad's v0 holds the clip position of its corners.
    Color DrawQuad();
    // Clears to black, draws one point from `vertex` (FLOAT4 inputs, as
    // declared) and answers the pixels whose red is above one half.
    std::vector<std::pair<int, int>> DrawPoint(const std::vector<Rgba> &vertex);

private:
    std::vector<Resource *> m_owned;
};

// Clip position of the centre of pixel (x, y): Direct3D puts pixel centres on
// integer screen coordinates, row 0 at the top.
Rgba PixelCentre(int x, int y, float z = 0.5f);

} // namespace shadertest

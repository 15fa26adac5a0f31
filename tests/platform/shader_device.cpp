// Shader draw test fixture (see shader_device.h).
#include "shader_device.h"

#include "platform/d3d/shader_asm.h"

#include <algorithm>
#include <cmath>

namespace shadertest {

namespace {

// Clamping keeps the result within 0 to 255, so ToColor's shifted channels cannot spill into each
// other. Halves round up: 0.5 becomes 127.5, then 128.
uint32_t Byte(float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

} // namespace

// Alpha goes in the top byte, then red, green and blue: opaque half red is 0xFF800000.
Color ToColor(Rgba v) {
    return Byte(v.a) << 24 | Byte(v.r) << 16 | Byte(v.g) << 8 | Byte(v.b);
}

Rgba Quantised(Rgba v) {
    return {Byte(v.r) / 255.0f, Byte(v.g) / 255.0f, Byte(v.b) / 255.0f, Byte(v.a) / 255.0f};
}

// Pixel columns 0 to kSize map to -1 to 1, and rows are flipped because clip space points up. No
// half pixel is added, as Direct3D 9 puts pixel centres at whole coordinates.
Rgba PixelCentre(int x, int y, float z) {
    return {2.0f * x / d3dtest::kSize - 1.0f, 1.0f - 2.0f * y / d3dtest::kSize, z, 1.0f};
}

// Unbinds first, then drops the test's own references, and lets the base class finish last, while
// the device is still there for the releases.
void ShaderDeviceTest::TearDown() {
    if (m_device != nullptr) {
        m_device->SetVertexShader(nullptr);
        m_device->SetPixelShader(nullptr);
        m_device->SetVertexDeclaration(nullptr);
        for (uint32_t stage = 0; stage < 4; ++stage)
            m_device->SetTexture(stage, nullptr);
    }
    for (Resource *r : m_owned)
        r->Release();
    m_owned.clear();
    DeviceTest::TearDown();
}

// Returns null when assembly or creation fails. The checks are EXPECT because gtest's ASSERT
// macros cannot be used in a function that returns a value.
Shader *ShaderDeviceTest::VertexShader(const std::string &text) {
    std::vector<uint8_t> blob;
    std::string errors;
    EXPECT_TRUE(AssembleShader(text, blob, errors)) << errors << "in:\n" << text;
    Shader *shader = nullptr;
    if (!blob.empty()) {
        EXPECT_EQ(m_device->CreateVertexShader(reinterpret_cast<const uint32_t *>(blob.data()), &shader), OK);
    }
    if (shader != nullptr)
        m_owned.push_back(shader);
    return shader;
}

Shader *ShaderDeviceTest::PixelShader(const std::string &text) {
    std::vector<uint8_t> blob;
    std::string errors;
    EXPECT_TRUE(AssembleShader(text, blob, errors)) << errors << "in:\n" << text;
    Shader *shader = nullptr;
    if (!blob.empty()) {
        EXPECT_EQ(m_device->CreatePixelShader(reinterpret_cast<const uint32_t *>(blob.data()), &shader), OK);
    }
    if (shader != nullptr)
        m_owned.push_back(shader);
    return shader;
}

void ShaderDeviceTest::BindTexels(uint32_t stage, const std::vector<Rgba> &texels) {
    std::vector<Color> words;
    for (const Rgba &t : texels)
        words.push_back(ToColor(t));
    Texture *texture = MakeTexture(FMT_A8R8G8B8, uint32_t(words.size()), 1, words.data(), words.size() * 4);
    ASSERT_NE(texture, nullptr);
    // Recorded before the next ASSERT can return, so TearDown releases the texture even if binding
    // fails.
    m_owned.push_back(texture);
    ASSERT_EQ(m_device->SetTexture(stage, texture), OK);
    // Point sampling returns one texel unblended, so results can be compared exactly.
    m_device->SetSamplerState(stage, SAMP_MINFILTER, TEXF_POINT);
    m_device->SetSamplerState(stage, SAMP_MAGFILTER, TEXF_POINT);
}

void ShaderDeviceTest::DeclareFloat4Inputs(const std::vector<std::pair<uint8_t, uint8_t>> &usages) {
    std::vector<VertexElement> elements;
    // Packs the inputs in stream 0 at 16 bytes each, the third at offset 32; a draw's stride must
    // be 16 times the number of usages.
    for (size_t i = 0; i < usages.size(); ++i)
        elements.push_back({0, uint16_t(16 * i), DECLTYPE_FLOAT4, 0, usages[i].first, usages[i].second});
    elements.push_back(DECL_END);
    VertexDeclaration *decl = nullptr;
    ASSERT_EQ(m_device->CreateVertexDeclaration(elements.data(), &decl), OK);
    m_owned.push_back(decl);
    ASSERT_EQ(m_device->SetVertexDeclaration(decl), OK);
}

Color ShaderDeviceTest::DrawQuad() {
    // Each corner is one float4, hence the stride of 16; the strip covers the whole target.
    const float corners[] = {-1, 1, 0, 1, 1, 1, 0, 1, -1, -1, 0, 1, 1, -1, 0, 1};
    EXPECT_EQ(m_device->Clear(0, nullptr, CLEAR_TARGET, 0, 1.0f, 0), OK);
    EXPECT_EQ(m_device->DrawPrimitiveUP(PT_TRIANGLESTRIP, 2, corners, 16), OK);
    return PixelAt(d3dtest::kSize / 2, d3dtest::kSize / 2);
}

// The vector is a single vertex with one Rgba per input, so its full size is the stride. A pixel
// counts as lit when its red byte is above 128.
std::vector<std::pair<int, int>> ShaderDeviceTest::DrawPoint(const std::vector<Rgba> &vertex) {
    EXPECT_EQ(m_device->Clear(0, nullptr, CLEAR_TARGET, 0, 1.0f, 0), OK);
    EXPECT_EQ(m_device->DrawPrimitiveUP(PT_POINTLIST, 1, vertex.data(), uint32_t(16 * vertex.size())), OK);
    std::vector<Color> pixels = ReadBack();
    std::vector<std::pair<int, int>> lit;
    for (uint32_t y = 0; y < d3dtest::kSize; ++y)
        for (uint32_t x = 0; x < d3dtest::kSize; ++x)
            if (((pixels[y * d3dtest::kSize + x] >> 16) & 0xFF) > 0x80)
                lit.emplace_back(int(x), int(y));
    return lit;
}

} // namespace shadertest

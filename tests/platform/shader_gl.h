// Test fixture: a hidden SDL window with an OpenGL compatibility context, and a
// stand-in for the device's side of the shader contract (its prelude, its
// main(), the attribute and uniform bindings) so that assembled programs can be
// linked and drawn into a small target whose pixels the tests read back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace shadertest {

struct Rgba {
    float r, g, b, a;
};

class GlContext {
public:
    static constexpr int kSize = 16;
    GlContext(); // the program's one context, made current on first use
    bool Ok() const { return m_context != nullptr; }
    const std::string &Error() const { return m_error; }

private:
    void *m_context = nullptr;
    std::string m_error;
};

// A linked program built from a vertex and a pixel blob the way the device does.
class LinkedProgram {
public:
    LinkedProgram(const std::vector<uint8_t> &vertexBlob, const std::vector<uint8_t> &pixelBlob);
    ~LinkedProgram();
    bool Ok() const { return m_program != 0; }
    const std::string &Log() const { return m_log; }
    void Use() const;
    void SetVertexConstant(int reg, Rgba v) const;
    void SetPixelConstant(int reg, Rgba v) const;
    void SetProjected(int stage, bool on) const;
    void ShowFog(bool on) const; // the pixel colour becomes (fog factor, 0, 0, 1)

private:
    unsigned m_program = 0;
    std::string m_log;
};

// One-texel textures bound to stages 0..3 for the lifetime of the object.
class StageTextures {
public:
    explicit StageTextures(const std::vector<std::vector<Rgba>> &rows); // one row of texels per stage
    ~StageTextures();

private:
    std::vector<unsigned> m_names;
};

// Assembles or fails the test with the assembler's errors.
std::vector<uint8_t> MustAssemble(const std::string &text);

// Draws a full-target quad (vertex input v0 = clip position) and reads its centre pixel.
Rgba DrawQuad(const LinkedProgram &program);
// Draws one point whose v0 is `input` and answers the pixels whose red is above
// one half (the target is cleared to black first).
std::vector<std::pair<int, int>> DrawPointPixels(const LinkedProgram &program, Rgba input);
Rgba ReadPixel(int x, int y);
// Sets the value a vertex input register holds when no array feeds it.
void SetInput(int reg, Rgba v);

} // namespace shadertest

// The shader assembler: vs_1_1 and ps.1.1 texts to ShaderProgram blobs.
//
// Assembly runs on whichever thread asks (it touches no GL state); the device
// compiles the blob's GLSL later on the render thread.
#pragma once

#include "platform/d3d/shader_program.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace d3d {

// Assembles `text` (which may end with its terminating zero) into a blob laid
// out as shader_program.h describes. On failure answers false, leaves the blob
// empty and writes one "line N: ..." line per fault into `errors`.
bool AssembleShader(std::string_view text, std::vector<uint8_t> &blob, std::string &errors);

// A checked view of a blob: false when it is too short, has the wrong magic or
// kind, or its counts run past its end.
struct ShaderProgramView {
    ShaderHeader header;
    const ShaderInput *inputs;
    std::string_view glsl;
};
bool ReadShaderProgram(const void *data, size_t size, ShaderProgramView &view);

} // namespace d3d

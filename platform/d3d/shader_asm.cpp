// Assembly entry point and blob layout.
//
// A blob is built in one std::vector: the header, the input records of the
// vertex declarations, then the GLSL bytes padded with zeros to 4 bytes. The
// caller owns the vector; nothing is kept between calls.
#include "platform/d3d/shader_asm.h"

#include "platform/d3d/shader_asm_ir.h"

#include <cstring>

namespace d3d {

bool AssembleShader(std::string_view text, std::vector<uint8_t> &blob, std::string &errors) {
    blob.clear();
    asmir::Program program;
    if (!asmir::Parse(text, program, errors))
        return false;
    std::string glsl = asmir::EmitGlsl(program);

    ShaderHeader header{};
    header.magic = kShaderMagic;
    header.kind = program.kind;
    header.version = 0x0101;
    header.inputCount = uint32_t(program.decls.size());
    header.sourceLength = uint32_t(glsl.size());
    header.usesFlags = program.uses;

    size_t inputsSize = program.decls.size() * sizeof(ShaderInput);
    size_t padded = (glsl.size() + 3) & ~size_t(3);
    blob.assign(sizeof header + inputsSize + padded, 0);
    memcpy(blob.data(), &header, sizeof header);
    for (size_t i = 0; i < program.decls.size(); ++i) {
        const asmir::Decl &d = program.decls[i];
        ShaderInput input{uint8_t(d.reg), d.usage, uint8_t(d.usageIndex), 0};
        memcpy(blob.data() + sizeof header + i * sizeof input, &input, sizeof input);
    }
    memcpy(blob.data() + sizeof header + inputsSize, glsl.data(), glsl.size());
    return true;
}

bool ReadShaderProgram(const void *data, size_t size, ShaderProgramView &view) {
    if (data == nullptr || size < sizeof(ShaderHeader))
        return false;
    memcpy(&view.header, data, sizeof view.header);
    const ShaderHeader &h = view.header;
    if (h.magic != kShaderMagic || (h.kind != ShaderKind::Vertex && h.kind != ShaderKind::Pixel))
        return false;
    size_t remaining = size - sizeof h;
    if (h.inputCount > remaining / sizeof(ShaderInput))
        return false;
    remaining -= h.inputCount * sizeof(ShaderInput);
    if (h.sourceLength > remaining)
        return false;
    const uint8_t *bytes = static_cast<const uint8_t *>(data);
    view.inputs = reinterpret_cast<const ShaderInput *>(bytes + sizeof h);
    view.glsl = std::string_view(reinterpret_cast<const char *>(bytes + sizeof h + h.inputCount * sizeof(ShaderInput)),
                                 h.sourceLength);
    return true;
}

} // namespace d3d

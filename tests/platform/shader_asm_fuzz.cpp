// Fuzz target: any text either assembles into a blob the reader accepts, or
// fails with at least one error line; nothing reads out of bounds.
#include "platform/d3d/shader_asm.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::vector<uint8_t> blob;
    std::string errors;
    std::string_view text(reinterpret_cast<const char *>(data), size);
    if (d3d::AssembleShader(text, blob, errors)) {
        d3d::ShaderProgramView view;
        if (!d3d::ReadShaderProgram(blob.data(), blob.size(), view))
            abort();
    } else if (errors.find("line ") != 0 || !blob.empty()) {
        abort();
    }
    return 0;
}

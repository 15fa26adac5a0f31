// D3DX-shaped assembly calls over the shader assembler (see d3dx_shader.h).
#include "platform/d3d/d3dx_shader.h"

#include "platform/d3d/d3dx_results.h"
#include "platform/d3d/shader_asm.h"
#include "platform/files.h"

#include <fstream>
#include <iterator>
#include <string>

namespace d3d {
namespace {

// Shared tail of both entry points, which have already nulled the outputs; *shader therefore stays
// null when assembly fails. The error text is handed over whenever there is some, whatever the
// outcome, and the + 1 copies its terminating zero into the buffer.
Result Assemble(std::string_view text, D3DXBuffer **shader, D3DXBuffer **errors) {
    std::vector<uint8_t> blob;
    std::string errorText;
    bool ok = AssembleShader(text, blob, errorText);
    if (ok)
        *shader = new D3DXBuffer(std::move(blob));
    if (errors != nullptr && !errorText.empty())
        *errors = new D3DXBuffer(std::vector<uint8_t>(errorText.c_str(), errorText.c_str() + errorText.size() + 1));
    return ok ? OK : D3DXERR_INVALIDDATA;
}

} // namespace

// The count is kept in a local because m_refs no longer exists after the delete. The destructor is
// private, so buffers must be made with new.
uint32_t D3DXBuffer::Release() {
    uint32_t left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

Result D3DXAssembleShader(const char *source, uint32_t length, const void *defines, void *include, uint32_t,
                          D3DXBuffer **shader, D3DXBuffer **errors) {
    // Cleared before the argument check, so even a refused call leaves no stale error pointer for
    // the caller to release.
    if (errors != nullptr)
        *errors = nullptr;
    if (shader == nullptr || source == nullptr || defines != nullptr || include != nullptr)
        return ERR_INVALIDCALL;
    *shader = nullptr;
    return Assemble(std::string_view(source, length), shader, errors);
}

Result D3DXAssembleShaderFromFile(const char *path, const void *defines, void *include, uint32_t,
                                  D3DXBuffer **shader, D3DXBuffer **errors) {
    if (errors != nullptr)
        *errors = nullptr;
    if (shader == nullptr || path == nullptr || defines != nullptr || include != nullptr)
        return ERR_INVALIDCALL;
    *shader = nullptr;
    std::ifstream file(plat::ResolveGamePath(path), std::ios::binary);
    if (!file) {
        if (errors != nullptr) {
            std::string text = std::string("cannot open \"") + path + "\"";
            *errors = new D3DXBuffer(std::vector<uint8_t>(text.c_str(), text.c_str() + text.size() + 1));
        }
        return D3DXERR_INVALIDDATA;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return Assemble(text, shader, errors);
}

} // namespace d3d

// D3DX-shaped shader assembly: the calls the renderer makes to turn vs_1_1 and
// ps.1.1 texts into the blobs that the device's CreateVertexShader and
// CreatePixelShader take (see shader_program.h), with the error text in a
// second buffer.
#pragma once

#include "platform/d3d/d3d_types.h"

#include <cstdint>
#include <vector>

namespace d3d {

// A reference-counted block of bytes (D3DX's buffer object). Created with one
// reference; the last Release frees it.
class D3DXBuffer {
public:
    explicit D3DXBuffer(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    void *GetBufferPointer() { return m_bytes.data(); }
    uint32_t GetBufferSize() const { return uint32_t(m_bytes.size()); }
    uint32_t AddRef() { return ++m_refs; }
    uint32_t Release();

private:
    ~D3DXBuffer() = default;
    std::vector<uint8_t> m_bytes;
    uint32_t m_refs = 1;
};

// Assembles `length` bytes of `source` (a terminating zero may be counted).
// Macros and include handlers are not supported: `defines` and `include` must
// be null. On success *shader holds the blob; on failure the result is
// D3DXERR_INVALIDDATA and *errors (when asked for) holds the text, one
// "line N: ..." line per fault, zero-terminated.
Result D3DXAssembleShader(const char *source, uint32_t length, const void *defines, void *include, uint32_t flags,
                          D3DXBuffer **shader, D3DXBuffer **errors);
// The same for a file of the game folder (a game path, backslashes allowed).
Result D3DXAssembleShaderFromFile(const char *path, const void *defines, void *include, uint32_t flags,
                                  D3DXBuffer **shader, D3DXBuffer **errors);

} // namespace d3d

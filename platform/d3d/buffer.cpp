// Vertex and index buffers.
//
// A buffer's bytes live in its CPU copy; Lock hands out a pointer into it and
// Unlock widens the byte range waiting for upload. On the render thread,
// PrepareForDraw sends that range with one sub-data call. A DISCARD lock lets
// the upload invalidate OpenGL's store first (Direct3D's contents outside what
// is written after a discard are undefined), so a dynamic buffer refilled
// every frame never waits for draws still reading the old store; NOOVERWRITE
// only promises the range is not in use, which the plain range upload honours.
// Invalidating, not re-specifying the store: a driver without invalidation
// ignores it, where a new store costs Mesa's software drivers an allocation
// and a clear of the whole buffer (the renderer's 1.6 MB one every frame) for
// the few kilobytes written.
#include "platform/d3d/device.h"
#include "platform/d3d/gl_api.h"
#include "platform/d3d/resource.h"

#include <algorithm>

namespace d3d {

Buffer::Buffer(Device *device, uint32_t size, uint32_t usage, Pool pool)
    : Resource(device, pool == POOL_DEFAULT), m_usage(usage), m_pool(pool), m_bytes(size, 0), m_dirtyEnd(size) {}

Buffer::~Buffer() { m_link->DeleteGl(DeviceLink::BUFFER, m_gl); }

Result Buffer::Lock(uint32_t offset, uint32_t size, void **data, uint32_t flags) {
    if (data == nullptr || m_locked || offset > m_bytes.size()) return ERR_INVALIDCALL;
    if (size == 0) size = uint32_t(m_bytes.size()) - offset; // 0 locks to the end
    if (size > m_bytes.size() - offset) return ERR_INVALIDCALL;
    m_locked = true;
    if (!(flags & LOCK_READONLY)) {
        if (flags & LOCK_DISCARD) m_discard = true;
        if (m_dirtyBegin == m_dirtyEnd) {
            m_dirtyBegin = offset;
            m_dirtyEnd = offset + size;
        } else {
            m_dirtyBegin = std::min(m_dirtyBegin, offset);
            m_dirtyEnd = std::max(m_dirtyEnd, offset + size);
        }
    }
    *data = m_bytes.data() + offset;
    return OK;
}

Result Buffer::Unlock() {
    if (!m_locked) return ERR_INVALIDCALL;
    m_locked = false;
    return OK;
}

uint32_t Buffer::PrepareForDraw(uint32_t) {
    GLenum hint = (m_usage & USAGE_DYNAMIC) ? GL_STREAM_DRAW : GL_STATIC_DRAW;
    if (m_gl == 0) {
        glCreateBuffers(1, &m_gl);
        glNamedBufferData(m_gl, GLsizeiptr(m_bytes.size()), m_bytes.data(), hint);
        m_dirtyBegin = m_dirtyEnd = 0;
        m_discard = false;
    } else if (m_dirtyBegin != m_dirtyEnd) {
        if (m_discard) glInvalidateBufferData(m_gl);
        glNamedBufferSubData(m_gl, GLintptr(m_dirtyBegin), GLsizeiptr(m_dirtyEnd - m_dirtyBegin),
                             m_bytes.data() + m_dirtyBegin);
        m_dirtyBegin = m_dirtyEnd = 0;
        m_discard = false;
    }
    return m_gl;
}

VertexBuffer::VertexBuffer(Device *device, uint32_t size, uint32_t usage, uint32_t fvf, Pool pool)
    : Buffer(device, size, usage, pool), m_fvf(fvf) {}

IndexBuffer::IndexBuffer(Device *device, uint32_t size, uint32_t usage, Format format, Pool pool)
    : Buffer(device, size, usage, pool), m_format(format) {}

} // namespace d3d

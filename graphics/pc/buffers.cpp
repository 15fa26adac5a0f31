// Vertex and index buffers with C-heap copies (see buffers.h).
#include "graphics/pc/buffers.h"

#include "graphics/pc/d3d_error.h"
#include "graphics/pc/pc_links.h"
#include "graphics/pc/pc_render_state.h"
#include "graphics/pc/pc_shader_state.h"
#include "graphics/pc/pc_stream.h"
#include "platform/d3d/device.h"

#include <cstring>

namespace {
constexpr int32_t kBufferErrorCode = 1002;

void CreationFailed(const char *function, const char *call, d3d::Result result) {
    PCRender_gst_Links.SetErrorCode(kBufferErrorCode);
    D3DError(function, call, result);
}
} // namespace

// Allocates and zeroes the copy, count x stride bytes; the device buffer waits for Init, so Data()
// can be filled before any device exists.
PCVertexBufferBase::PCVertexBufferBase(uint32_t count, uint32_t stride, uint32_t fvf)
    : m_copy(size_t(count) * stride), m_count(count), m_stride(stride), m_fvf(fvf) {}

PCVertexBufferBase::~PCVertexBufferBase() { ReleaseDevice(); }

void PCVertexBufferBase::Init(bool upload) {
    if (m_buffer) return;
    d3d::Device *device = g_BufferMgr.Device();
    if (!device) return;
    d3d::Result result =
        device->CreateVertexBuffer(m_count * m_stride, Usage(), m_fvf, d3d::POOL_DEFAULT, &m_buffer);
    if (result != d3d::OK) {
        // Null is how the other methods know there is no device buffer, so a failed creation must
        // leave null; a later Init then tries again.
        m_buffer = nullptr;
        CreationFailed(InitName(), "IDirect3DDevice9::CreateVertexBuffer", result);
        return;
    }
    // A new device buffer holds none of the data yet, so even a copy that was clean has to be sent
    // again.
    m_dirty = true;
    if (upload) Upload();
}

void PCVertexBufferBase::ReleaseDevice() {
    if (m_buffer) m_buffer->Release();
    m_buffer = nullptr;
}

void PCVertexBufferBase::Release() {
    if (--m_refs == 0) g_BufferMgr.OnReleased(this);
}

bool PCVertexBufferBase::CopyToDevice(uint32_t offset, uint32_t size, uint32_t flags) {
    void *bits = nullptr;
    if (!m_buffer || m_buffer->Lock(offset, size, &bits, flags) != d3d::OK) return false;
    std::memcpy(bits, m_copy.data() + offset, size);
    m_buffer->Unlock();
    return true;
}

void PCVertexBuffer::Upload() {
    // The flag is cleared only after a successful copy, so a failed upload is tried again at the
    // next call.
    if (m_dirty && CopyToDevice(0, uint32_t(m_copy.size()), d3d::LOCK_NOSYSLOCK)) m_dirty = false;
}

// A discarding lock lets the driver hand out fresh memory while earlier draws still read the old;
// no-overwrite promises that vertices uploaded since then stay untouched, which writing from the
// cursor onwards ensures.
uint32_t PCDynVertexBuffer::PendingLockFlags() const {
    return d3d::LOCK_NOSYSLOCK | (m_start == 0 ? d3d::LOCK_DISCARD : d3d::LOCK_NOOVERWRITE);
}

void PCDynVertexBuffer::Upload() {
    if (!m_dirty) return;
    if (!CopyToDevice(m_start * m_stride, m_pending * m_stride, PendingLockFlags())) return;
    // The cursor moves only here, so a second Reserve before a successful upload starts from the
    // same cursor and replaces the first.
    m_cursor += m_pending;
    m_dirty = false;
}

// With room for 100 vertices, Reserve(60) and an upload leave the cursor at 60; Reserve(30) then
// starts at 60, while Reserve(50) would reach 110 and so wraps to 0. Growing replaces the copy's
// contents, so addresses returned earlier must not be used afterwards.
uint8_t *PCDynVertexBuffer::Reserve(uint32_t n) {
    if (m_count < n) {
        ReleaseDevice();
        m_copy.assign(size_t(n) * m_stride, 0);
        m_count = n;
        Restart();
        Init(false);
    }
    if (m_cursor + n > m_count) m_cursor = 0;
    m_start = m_cursor;
    m_pending = n;
    m_dirty = true;
    return m_copy.data() + size_t(m_start) * m_stride;
}

PCIndexBuffer::PCIndexBuffer(uint32_t count) : m_copy(count), m_count(count) {}

PCIndexBuffer::~PCIndexBuffer() { ReleaseDevice(); }

void PCIndexBuffer::Init(bool upload) {
    if (m_buffer) return;
    d3d::Device *device = g_BufferMgr.Device();
    if (!device) return;
    d3d::Result result =
        device->CreateIndexBuffer(m_count * 2, d3d::USAGE_WRITEONLY, d3d::FMT_INDEX16, d3d::POOL_DEFAULT, &m_buffer);
    if (result != d3d::OK) {
        m_buffer = nullptr;
        CreationFailed("PCIndexBuffer::Init", "IDirect3DDevice9::CreateIndexBuffer", result);
        return;
    }
    m_dirty = true;
    if (upload) Upload();
}

void PCIndexBuffer::ReleaseDevice() {
    if (m_buffer) m_buffer->Release();
    m_buffer = nullptr;
}

void PCIndexBuffer::Upload() {
    void *bits = nullptr;
    if (!m_dirty || !m_buffer || m_buffer->Lock(0, m_count * 2, &bits, d3d::LOCK_NOSYSLOCK) != d3d::OK) return;
    std::memcpy(bits, m_copy.data(), size_t(m_count) * 2);
    m_buffer->Unlock();
    m_dirty = false;
}

void PCIndexBuffer::Release() {
    if (--m_refs == 0) g_BufferMgr.OnReleased(this);
}

bool PCIndexBuffer::Grow(uint32_t n) {
    if (m_count >= n) return false;
    ReleaseDevice();
    m_copy.assign(n, 0);
    m_count = n;
    Init(false);
    // Init sets the flag only when it creates a device buffer; setting it here covers a missing
    // device or a failed creation too.
    m_dirty = true;
    return true;
}

void PCElementIndices::Create(uint32_t triangles, const uint16_t *indices) {
    m_triangles = triangles;
    if (triangles == 0) return;
    m_buffer = g_BufferMgr.CreateIndexBuffer(triangles * 3);
    std::memcpy(m_buffer->Data(), indices, size_t(triangles) * 3 * sizeof(uint16_t));
    // Data() hands out a bare pointer, so the write has to be announced or Upload could skip it.
    m_buffer->MarkDirty();
    m_buffer->Upload();
}

bool PCElementIndices::Draw(d3d::Device *device) {
    if (m_triangles == 0) return true;
    if (!m_buffer || !device) return false;
    if (!g_PCShaderState.CanDraw()) return false; // the key has no shader: nothing is drawn
    m_buffer->Upload();
    device->SetIndices(m_buffer->DeviceBuffer());
    PCVertexBufferBase *vertices = g_PCStream.Stream0();
    // The draw is given the whole capacity of stream 0 as its vertex range, not the number of
    // vertices the indices really use.
    uint32_t vertexCount = vertices ? vertices->Capacity() : 0;
    return device->DrawIndexedPrimitive(d3d::PT_TRIANGLELIST, 0, 0, vertexCount, 0, m_triangles) == d3d::OK;
}

bool PCElementIndices::FlushAndDraw(uint32_t drawFlags) {
    g_PCShaderState.Flush();
    g_PCRenderState.Apply(drawFlags);
    return Draw(g_BufferMgr.Device());
}

void PCElementIndices::Release() {
    if (m_buffer) m_buffer->Release();
    // m_triangles stays as it was, so a later Draw of a non-empty list returns false.
    m_buffer = nullptr;
}

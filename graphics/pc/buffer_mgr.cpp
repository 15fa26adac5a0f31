// The buffer manager: creation, the shared dynamic and quad buffers, deferred
// frees and the device reset (see buffers.h).
#include "graphics/pc/buffers.h"

#include "base/log.h"

#include <algorithm>

// Owns the index, static vertex and dynamic vertex buffers and keeps the live ones of each kind
// apart from the released ones. A buffer given to OnReleased changes sides and is deleted later,
// by FlushReleased. NewFrame does this for index and static buffers; released dynamic ones wait
// for a device reset or Destroy. A reset calls ReleaseDeviceObjects, then RestoreDeviceObjects,
// which sets the live buffers up again.
BufferMgr g_BufferMgr;

BufferMgr::~BufferMgr() { Destroy(); }

void BufferMgr::Init(d3d::Device *device) {
    // A second call keeps the first device until Destroy clears the flag.
    if (m_initialised) return;
    m_device = device;
    m_initialised = true;
}

PCIndexBuffer *BufferMgr::CreateIndexBuffer(uint32_t count) {
    auto *buffer = new PCIndexBuffer(count);
    buffer->Init(false);
    m_index.push_back(buffer);
    return buffer;
}

PCVertexBuffer *BufferMgr::CreateVertexBuffer(uint32_t count, uint32_t stride, uint32_t fvf) {
    auto *buffer = new PCVertexBuffer(count, stride, fvf);
    buffer->Init(false);
    m_static.push_back(buffer);
    return buffer;
}

PCDynVertexBuffer *BufferMgr::GetDynamicVertexBuffer(uint32_t count, uint32_t stride, uint32_t fvf) {
    // There is one live buffer per vertex format; a repeated request takes another use of it.
    auto found = m_dynamic.find(fvf);
    if (found != m_dynamic.end()) {
        found->second->AddRef();
        return found->second;
    }
    auto *buffer = new PCDynVertexBuffer(count, stride, fvf);
    buffer->Init(false);
    m_dynamic[fvf] = buffer;
    return buffer;
}

void BufferMgr::FillQuads(PCIndexBuffer *buffer) {
    buffer->MarkDirty();
    uint16_t *out = buffer->Data();
    for (uint32_t quad = 0; quad < buffer->Count() / 6; ++quad) {
        uint16_t first = uint16_t(quad * 4);
        // Two triangles share the edge from the first to the third corner: quad 1 gives 4, 5, 6
        // and 4, 6, 7.
        const uint16_t indices[6] = {first, uint16_t(first + 1), uint16_t(first + 2),
                                     first, uint16_t(first + 2), uint16_t(first + 3)};
        std::copy(indices, indices + 6, out + quad * 6);
    }
}

PCIndexBuffer *BufferMgr::GetQuadIndexBuffer(uint32_t quads) {
    if (quads > kMaxQuads) {
        LOG_Printf("[BufferMgr] %u quads asked of the quad index buffer, at most %u\n", quads, kMaxQuads);
        return nullptr;
    }
    uint32_t count = quads * 6;
    if (!m_quads) {
        m_quads = CreateIndexBuffer(count);
        m_quads->AddRef();
        FillQuads(m_quads);
    } else if (m_quads->Grow(count)) {
        // When the buffer grows, the whole pattern is written anew.
        FillQuads(m_quads);
    }
    return m_quads;
}

void BufferMgr::OnReleased(PCIndexBuffer *buffer) {
    m_index.remove(buffer);
    m_releasedIndex.push_back(buffer);
}

void BufferMgr::OnReleased(PCVertexBufferBase *buffer) {
    if (auto *dynamic = dynamic_cast<PCDynVertexBuffer *>(buffer)) {
        // Taken out of the map at once, so a new request for this format makes a new buffer
        // instead of finding a released one.
        std::erase_if(m_dynamic, [dynamic](const auto &entry) { return entry.second == dynamic; });
        m_releasedDynamic.push_back(dynamic);
        return;
    }
    auto *fixed = static_cast<PCVertexBuffer *>(buffer);
    m_static.remove(fixed);
    m_releasedStatic.push_back(fixed);
}

namespace {
template <class T> void DeleteAll(std::list<T *> &buffers) {
    for (T *buffer : buffers) delete buffer;
    buffers.clear();
}
} // namespace

void BufferMgr::FlushReleased(bool dynamic) {
    DeleteAll(m_releasedStatic);
    DeleteAll(m_releasedIndex);
    if (dynamic) DeleteAll(m_releasedDynamic);
}

void BufferMgr::NewFrame() {
    for (auto &entry : m_dynamic) entry.second->Restart();
    FlushReleased(false);
}

void BufferMgr::ReleaseDeviceObjects() {
    if (!m_initialised) return;
    // Comes before the flush, so that the buffer is deleted with it if this puts it among the
    // released ones. The next request builds a new one.
    if (m_quads) m_quads->Release();
    m_quads = nullptr;
    FlushReleased(true);
    for (PCIndexBuffer *buffer : m_index) buffer->ReleaseDevice();
    for (PCVertexBuffer *buffer : m_static) buffer->ReleaseDevice();
    for (auto &entry : m_dynamic) entry.second->ReleaseDevice();
}

void BufferMgr::RestoreDeviceObjects() {
    if (!m_initialised) return;
    for (PCIndexBuffer *buffer : m_index) {
        buffer->MarkDirty();
        buffer->Init(true);
    }
    for (PCVertexBuffer *buffer : m_static) {
        buffer->MarkDirty();
        buffer->Init(true);
    }
    // Dynamic buffers are set up just as at their creation, with no dirty mark.
    for (auto &entry : m_dynamic) entry.second->Init(false);
}

void BufferMgr::Destroy() {
    // Destroy also runs from the destructor; a second run finds nothing left to delete.
    if (m_quads) m_quads->Release();
    m_quads = nullptr;
    FlushReleased(true);
    DeleteAll(m_index);
    DeleteAll(m_static);
    for (auto &entry : m_dynamic) delete entry.second;
    m_dynamic.clear();
    m_device = nullptr;
    m_initialised = false;
}

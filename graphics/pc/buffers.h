// Vertex and index buffers that keep a C-heap copy of their data next to the
// device buffer, so the device buffer can be dropped before a device reset and
// rebuilt and refilled after it, and the buffer manager that owns them all.
//
// BufferMgr (one global, g_BufferMgr) creates every buffer, shares one dynamic
// vertex buffer per vertex format and one index buffer of quads, and frees a
// released buffer only at the next frame, when no draw of the current frame
// can still use it. The buffers are made on the main thread or by the world
// loader while it holds control (never both at once), so the lists take no
// lock; the device layer defers its own GL work to the render thread.
#pragma once

#include "platform/d3d/d3d_types.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <vector>

namespace d3d {
class Device;
class VertexBuffer;
class IndexBuffer;
} // namespace d3d

// Vertex formats of the renderer (flexible-vertex-format codes), each also the
// key of its shared dynamic buffer.
constexpr uint32_t PCFVF_ScreenColour = 0x44;       // pre-transformed position, colour: 20 bytes
constexpr uint32_t PCFVF_PointSprite = 0x62;        // position, point size, colour: 20 bytes
constexpr uint32_t PCFVF_Sprite = 0x142;            // position, colour, one texcoord: 24 bytes
constexpr uint32_t PCFVF_ScreenTextured = 0x144;    // pre-transformed position, colour, one texcoord: 28 bytes
constexpr uint32_t PCFVF_Element = 0x152;           // position, normal, colour, one texcoord: 36 bytes
constexpr uint32_t PCFVF_ScreenFourTextures = 0x444; // pre-transformed position, colour, four texcoords: 52 bytes

// The quad index buffer holds 16-bit indices: 4 vertices a quad.
constexpr uint32_t kMaxQuads = 16384;

class PCVertexBufferBase {
public:
    PCVertexBufferBase(uint32_t count, uint32_t stride, uint32_t fvf);
    virtual ~PCVertexBufferBase();
    PCVertexBufferBase(const PCVertexBufferBase &) = delete;
    PCVertexBufferBase &operator=(const PCVertexBufferBase &) = delete;

    // Creates the device buffer when there is none; uploads when asked.
    virtual void Init(bool upload);
    virtual void ReleaseDevice();
    virtual void Upload() = 0;
    // One reference less; at 0 the manager moves the buffer to its released list.
    virtual void Release();

    void AddRef() { ++m_refs; }
    int32_t References() const { return m_refs; }
    d3d::VertexBuffer *DeviceBuffer() const { return m_buffer; }
    uint8_t *Data() { return m_copy.data(); }
    uint32_t Capacity() const { return m_count; }
    uint32_t Stride() const { return m_stride; }
    uint32_t Format() const { return m_fvf; }
    bool IsDirty() const { return m_dirty; }
    void MarkDirty() { m_dirty = true; }

protected:
    virtual uint32_t Usage() const = 0;
    virtual const char *InitName() const = 0;
    // Locks [offset, offset + size) of the device buffer, copies those bytes of
    // the copy and unlocks; false when there is no device buffer or the lock fails.
    bool CopyToDevice(uint32_t offset, uint32_t size, uint32_t flags);

    d3d::VertexBuffer *m_buffer = nullptr;
    std::vector<uint8_t> m_copy;
    uint32_t m_count;
    uint32_t m_stride;
    uint32_t m_fvf;
    bool m_dirty = true;
    int32_t m_refs = 1;
};

// A static buffer: written once, uploaded whole when dirty.
class PCVertexBuffer final : public PCVertexBufferBase {
public:
    using PCVertexBufferBase::PCVertexBufferBase;
    void Upload() override;

protected:
    uint32_t Usage() const override { return d3d::USAGE_WRITEONLY; }
    const char *InitName() const override { return "PCVertexBuffer::Init"; }
};

// The shared buffer of one vertex format, written from a cursor onwards and
// restarted with a discarding lock when full and at every frame.
class PCDynVertexBuffer final : public PCVertexBufferBase {
public:
    using PCVertexBufferBase::PCVertexBufferBase;
    void Upload() override;
    // Room for n vertices: the copy's address where they go; grows or wraps as needed.
    uint8_t *Reserve(uint32_t n);
    void Restart() { m_start = m_cursor = m_pending = 0; }
    uint32_t Start() const { return m_start; }
    uint32_t Cursor() const { return m_cursor; }
    uint32_t Pending() const { return m_pending; }
    // The lock flags the next upload uses: discard from vertex 0, else no-overwrite.
    uint32_t PendingLockFlags() const;

protected:
    uint32_t Usage() const override { return d3d::USAGE_DYNAMIC | d3d::USAGE_WRITEONLY; }
    const char *InitName() const override { return "PCDynVertexBuffer::Init"; }

private:
    uint32_t m_start = 0, m_cursor = 0, m_pending = 0;
};

class PCIndexBuffer {
public:
    explicit PCIndexBuffer(uint32_t count);
    ~PCIndexBuffer();
    PCIndexBuffer(const PCIndexBuffer &) = delete;
    PCIndexBuffer &operator=(const PCIndexBuffer &) = delete;

    void Init(bool upload);
    void ReleaseDevice();
    void Upload();
    void Release();
    // Makes room for n indices (contents lost); false when it already had room.
    bool Grow(uint32_t n);

    void AddRef() { ++m_refs; }
    int32_t References() const { return m_refs; }
    d3d::IndexBuffer *DeviceBuffer() const { return m_buffer; }
    uint16_t *Data() { return m_copy.data(); }
    uint32_t Count() const { return m_count; }
    bool IsDirty() const { return m_dirty; }
    void MarkDirty() { m_dirty = true; }

private:
    d3d::IndexBuffer *m_buffer = nullptr;
    std::vector<uint16_t> m_copy;
    uint32_t m_count;
    bool m_dirty = true;
    int32_t m_refs = 1;
};

// A geometry element's own triangles (three indices each).
class PCElementIndices {
public:
    void Create(uint32_t triangles, const uint16_t *indices);
    // True with no triangles, else whether the indexed draw succeeded.
    bool Draw(d3d::Device *device);
    // Sends the shader constants and the render states for the display's draw flags, then draws.
    bool FlushAndDraw(uint32_t drawFlags);
    void Release();
    uint32_t Triangles() const { return m_triangles; }
    PCIndexBuffer *Buffer() const { return m_buffer; }

private:
    uint32_t m_triangles = 0;
    PCIndexBuffer *m_buffer = nullptr;
};

class BufferMgr {
public:
    ~BufferMgr();
    void Init(d3d::Device *device);
    bool IsInitialised() const { return m_initialised; }

    PCIndexBuffer *CreateIndexBuffer(uint32_t count);
    PCVertexBuffer *CreateVertexBuffer(uint32_t count, uint32_t stride, uint32_t fvf);
    PCDynVertexBuffer *GetDynamicVertexBuffer(uint32_t count, uint32_t stride, uint32_t fvf);
    // The shared quad buffer with at least 6 x quads indices; null (and a log
    // line) beyond kMaxQuads.
    PCIndexBuffer *GetQuadIndexBuffer(uint32_t quads);

    void NewFrame();
    void FlushReleased(bool dynamic);
    void ReleaseDeviceObjects();
    void RestoreDeviceObjects();
    void Destroy();

    // Called by the buffers' Release at reference 0.
    void OnReleased(PCIndexBuffer *buffer);
    void OnReleased(PCVertexBufferBase *buffer);

    d3d::Device *Device() const { return m_device; }
    size_t ReleasedCount() const { return m_releasedIndex.size() + m_releasedStatic.size() + m_releasedDynamic.size(); }

private:
    static void FillQuads(PCIndexBuffer *buffer);

    d3d::Device *m_device = nullptr;
    bool m_initialised = false;
    std::list<PCIndexBuffer *> m_index;
    std::list<PCIndexBuffer *> m_releasedIndex;
    PCIndexBuffer *m_quads = nullptr;
    std::list<PCVertexBuffer *> m_static;
    std::list<PCVertexBuffer *> m_releasedStatic;
    std::map<uint32_t, PCDynVertexBuffer *> m_dynamic;
    std::list<PCDynVertexBuffer *> m_releasedDynamic;
};

extern BufferMgr g_BufferMgr;

// Reference-counted device resources: textures and their level surfaces,
// stand-alone surfaces (render targets, depth surfaces, plain system-memory
// surfaces), vertex and index buffers, vertex declarations, shaders, queries.
//
// Every resource made by a Device holds one reference on it. A resource that
// the CPU can write keeps its bytes in a CPU copy and records what changed;
// its OpenGL object is created and filled only on the device's render thread,
// the first time a draw or copy needs it. So resources may be created, locked
// and filled on any thread (the world loader does), while OpenGL is touched
// only by the thread that owns the context. Render-target colour surfaces and
// depth surfaces live only in OpenGL, as Direct3D's default pool does.
#pragma once

#include "platform/d3d/d3d_types.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

namespace d3d {

class Device;
class Resource;

// What resources share with their device, and outlives it: the registry of
// default-pool resources (Reset refuses while any is alive) and the OpenGL
// names released off the render thread, deleted there at the next chance.
struct DeviceLink {
    enum GlKind : uint32_t { TEXTURE, BUFFER, RENDERBUFFER, QUERY };
    std::mutex lock;
    Device *device = nullptr; // null once the device is gone (its context with it)
    std::unordered_set<Resource *> defaultPool;
    std::vector<std::pair<GlKind, uint32_t>> graveyard;
    std::vector<uint32_t> forgottenShaders; // serials of shaders whose programs can go
    std::atomic<bool> graveyardFull{false};
    void DeleteGl(GlKind kind, uint32_t name);
    // Render thread: deletes the queued names; answers the forgotten shaders.
    std::vector<uint32_t> DrainGraveyard();
};

class Resource {
public:
    Resource(const Resource &) = delete;
    Resource &operator=(const Resource &) = delete;
    virtual uint32_t AddRef();
    virtual uint32_t Release();
    Device *GetDevice() const { return m_device; }
    uint32_t references() const { return m_refs; }

protected:
    // A default-pool resource is counted until it is destroyed.
    Resource(Device *device, bool defaultPool);
    virtual ~Resource();
    Device *m_device;
    std::shared_ptr<DeviceLink> m_link;
    std::atomic<uint32_t> m_refs{1};
};

// One image: a texture level or a stand-alone surface. Row 0 is the top row
// everywhere, in the CPU copy and in OpenGL.
struct Image {
    uint32_t width = 0, height = 0;
    Format format = FMT_UNKNOWN;
    std::vector<uint8_t> bytes; // CPU copy (empty for GL-only images)
    bool dirty = false;         // the CPU copy changed since the last upload
    bool locked = false;
};

class Texture;

class Surface final : public Resource {
public:
    uint32_t AddRef() override;
    uint32_t Release() override;
    Result GetDesc(SurfaceDesc *desc) const;
    Result LockRect(LockedRect *locked, const Rect *rect, uint32_t flags);
    Result UnlockRect();

    // Layer internals.
    enum class Kind { TextureLevel, Color, Depth, Plain, BackBuffer };
    Surface(Device *device, Kind kind, uint32_t width, uint32_t height, Format format, Pool pool, uint32_t usage);
    Surface(Texture *parent, uint32_t level);
    ~Surface() override;
    Kind kind() const { return m_kind; }
    Image &image();
    const Image &image() const;
    Texture *parent() const { return m_parent; }
    uint32_t level() const { return m_level; }
    Pool pool() const { return m_pool; }
    uint32_t glTexture();           // render thread: the OpenGL texture of a colour image, made on demand
    uint32_t glRenderbuffer() const { return m_glRenderbuffer; }
    void SetGlTexture(uint32_t name) { m_glTexture = name; }
    bool CreateGl();                // render thread: makes the GL object of a Color/Depth/BackBuffer surface

private:
    Kind m_kind;
    Texture *m_parent = nullptr;
    uint32_t m_level = 0;
    Pool m_pool = POOL_DEFAULT;
    uint32_t m_usage = 0;
    Image m_image;
    uint32_t m_glTexture = 0;
    uint32_t m_glRenderbuffer = 0;
};

class Texture final : public Resource {
public:
    uint32_t GetLevelCount() const { return uint32_t(m_levels.size()); }
    Result GetLevelDesc(uint32_t level, SurfaceDesc *desc) const;
    Result GetSurfaceLevel(uint32_t level, Surface **surface);
    Result LockRect(uint32_t level, LockedRect *locked, const Rect *rect, uint32_t flags);
    Result UnlockRect(uint32_t level);

    // Layer internals.
    Texture(Device *device, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format, Pool pool);
    ~Texture() override;
    Format format() const { return m_format; }
    Pool pool() const { return m_pool; }
    uint32_t usage() const { return m_usage; }
    bool isRenderTarget() const { return (m_usage & USAGE_RENDERTARGET) != 0; }
    Image &level(uint32_t n) { return m_levels[n]; }
    uint32_t glName() const { return m_gl; }
    uint32_t PrepareForDraw(); // render thread: creates the GL texture and uploads changed levels
    void MarkAllDirty();

private:
    uint32_t m_usage;
    Format m_format;
    Pool m_pool;
    std::vector<Image> m_levels;
    std::vector<std::unique_ptr<Surface>> m_surfaces;
    uint32_t m_gl = 0;
    std::atomic<bool> m_dirty{true};
};

// Vertex and index buffers share the CPU copy and the range upload.
class Buffer : public Resource {
public:
    Result Lock(uint32_t offset, uint32_t size, void **data, uint32_t flags);
    Result Unlock();

    // Layer internals.
    uint32_t size() const { return uint32_t(m_bytes.size()); }
    uint32_t usage() const { return m_usage; }
    Pool pool() const { return m_pool; }
    const uint8_t *bytes() const { return m_bytes.data(); }
    uint32_t PrepareForDraw(uint32_t target); // render thread: GL buffer with every change uploaded

protected:
    Buffer(Device *device, uint32_t size, uint32_t usage, Pool pool);
    ~Buffer() override;

private:
    uint32_t m_usage;
    Pool m_pool;
    std::vector<uint8_t> m_bytes;
    uint32_t m_gl = 0;
    uint32_t m_dirtyBegin = 0, m_dirtyEnd = 0; // byte range changed since the last upload
    bool m_discard = false;                    // the GL store may be dropped before the upload
    bool m_locked = false;
};

class VertexBuffer final : public Buffer {
public:
    VertexBuffer(Device *device, uint32_t size, uint32_t usage, uint32_t fvf, Pool pool);
    uint32_t fvf() const { return m_fvf; }

private:
    uint32_t m_fvf;
};

class IndexBuffer final : public Buffer {
public:
    IndexBuffer(Device *device, uint32_t size, uint32_t usage, Format format, Pool pool);
    Format format() const { return m_format; }

private:
    Format m_format;
};

class VertexDeclaration final : public Resource {
public:
    VertexDeclaration(Device *device, std::vector<VertexElement> elements);
    const std::vector<VertexElement> &elements() const { return m_elements; }
    bool pretransformed() const { return m_pretransformed; }
    bool Has(uint8_t usage, uint8_t index) const;
    uint32_t serial() const { return m_serial; }

private:
    std::vector<VertexElement> m_elements;
    bool m_pretransformed = false;
    uint32_t m_serial;
};

// A vertex or pixel program from the assembler's blob (shader_program.h).
class Shader final : public Resource {
public:
    struct Input {
        uint8_t reg, usage, usageIndex;
    };
    Shader(Device *device, uint32_t kind, std::vector<Input> inputs, std::string source, uint32_t uses);
    ~Shader() override;
    uint32_t kind() const { return m_kind; }
    const std::vector<Input> &inputs() const { return m_inputs; }
    const std::string &source() const { return m_source; }
    uint32_t uses() const { return m_uses; }
    uint32_t serial() const { return m_serial; }

private:
    uint32_t m_kind;
    std::vector<Input> m_inputs;
    std::string m_source;
    uint32_t m_uses;
    uint32_t m_serial;
};
using VertexShader = Shader;
using PixelShader = Shader;

class Query final : public Resource {
public:
    Query(Device *device, QueryType type);
    ~Query() override;
    QueryType GetType() const { return m_type; }
    uint32_t GetDataSize() const { return sizeof(uint32_t); }
    Result Issue(uint32_t flags);
    Result GetData(void *data, uint32_t size, uint32_t flags);

private:
    QueryType m_type;
    uint32_t m_gl = 0;
    bool m_issued = false;
};

// Shared by Surface and Texture: bytes per row and rows of an image as
// Direct3D's LockRect reports them (block rows for DXT formats).
uint32_t ImagePitch(Format format, uint32_t width);
uint32_t ImageRows(Format format, uint32_t height);
bool IsCompressed(Format format);
uint32_t BytesPerPixel(Format format);

} // namespace d3d
